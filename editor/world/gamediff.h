#pragma once
#include <QString>
#include <string>
#include <vector>

#include "gamedata.h"

// The difference of two versions of game data, by names: cells per layer and
// wall side (names, never library positions), placed things matched by
// definition and place (a thing that moved reads as moved where that is
// unambiguous), entries bound to places, parameters, events (with a line diff
// of their code), library elements (added, removed, renamed, changed).

enum class TChangeKind { Added, Removed, Changed, Moved, Renamed };
const char *ChangeKindName(TChangeKind kind);

struct TDataChange {
  QString File;         // the report's name of the file: a map's name, "walls.zq7"
  TDataFileKind FileKind = TDataFileKind::Unknown;
  std::string Place;    // "(3,4)", "(3,4,1)" or "" (the whole file or map)
  std::string Subject;  // "floor", "wall", "item Torch", "event onEnter", an element's name, ...
  std::string Unit;     // within the subject: a parameter's name, "pattern", ... ("" for the subject itself)
  TChangeKind Kind = TChangeKind::Changed;
  bool HasBefore = false, HasAfter = false;
  std::string Before, After;
  std::vector<std::string> Lines;  // "- old line" / "+ new line" of code or pattern changes
  int X = -1, Y = -1;              // the cell on the new map (-1: none)
  std::string Text;                // the readable line
};

// Placed things of two versions matched: for every thing of `b` the index of
// the same thing in `a`, or -1 for a new one. Same definition (or an NPC's
// name) at the same place first, in list order; then one left of a
// definition on each side is that thing moved.
enum class TPlacedKind { Item, Monster, NPC };
std::vector<int> MatchPlaced(const std::vector<TPlacedData> &a, const std::vector<TPlacedData> &b, TPlacedKind kind);
// The definition a placed thing names and its place ("itemDef" / "1monsterDef",
// position; NPCs: the name and the "x", "y" parameters).
std::string PlacedDefinition(const TPlacedData &p, TPlacedKind kind);
void PlacedPlace(const TPlacedData &p, TPlacedKind kind, int &x, int &y);

// Both files of one kind. Files of identical bytes should not be read at all:
// DiffFileBytes does that.
std::vector<TDataChange> DiffDataFiles(const TDataFile &before, const TDataFile &after);
// Reads and diffs two versions of one file; equal bytes are equal unread.
// `label`: the file's name in the report. Errors throw EFileError.
std::vector<TDataChange> DiffFiles(const QString &before, const QString &after, TDataFileKind kind,
                                   const QString &label);

// Two project folders (GAME/PROJECT.game), with their games' shared libraries
// (GAME/data/def/), files matched by name. A file on one side only is one
// change "added" or "removed".
std::vector<TDataChange> DiffProjects(const QString &before, const QString &after);
// The data files of a project folder: report name -> path. Shared libraries
// are named "data/def/walls.zq7"; the project's own "def/walls.zq7",
// "maps/Tarn.map", "maps/defined.npcs".
std::vector<std::pair<QString, QString>> ProjectDataFiles(const QString &projectDir);

// Lines of code that changed between two texts, "- " and "+ " in front.
std::vector<std::string> LineDiff(const std::string &before, const std::string &after);
// A data text in a report: control bytes as \r, \n, \t, \xHH; "none" when absent.
std::string ShownValue(bool present, const std::string &value);
