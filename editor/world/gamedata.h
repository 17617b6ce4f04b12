#pragma once
#include <QString>
#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Game data files read into plain values of their own, by names: a map's cells
// hold the names of their elements (through the map's own name tables), placed
// things and library elements their parameter and event lists. Reading one
// touches none of the data-set globals and asks no "Select replace" question,
// so a diff or a merge can read any version of a file, inside the editor as
// well as in the tool, without a project or its libraries.

// Which file a body belongs to; decided by its name, since git hands the
// versions over as temporary files named after the real one.
enum class TDataFileKind { Unknown, Map, Walls, Floors, Ceilings, Objects, Items, Monsters, NPCDefs, Npcs, ParFile, Colors };

// The kind of a file by its name ("Tarn.map", "walls.zq7", "defined.npcs",
// "names.zq7", "game.zq7", "mapColors.zq7"; letter case ignored; a prefix
// such as git's "XXXXXX_" before a library's name is allowed).
TDataFileKind DataFileKindOf(const QString &fileName);
// "map", "walls library", ...: for messages.
const char *DataFileKindName(TDataFileKind kind);

using TPairs = std::vector<std::pair<std::string, std::string>>;

// A placed item, monster or NPC. X, Y: an item's cell (monsters keep theirs
// in the parameters); Name: an NPC's own name.
struct TPlacedData {
  int X = 0;
  int Y = 0;
  std::string Name;
  TPairs Params;
  TPairs Events;
  TPairs KeyWords;  // NPCs only
  bool operator==(const TPlacedData &) const = default;
};

// Cell layers of TMapData::Cells, in this order: walls by side 0..3, floor,
// ceiling, object, then the object's orientation.
enum TCellField : int { cfWall0 = 0, cfFloor = 4, cfCeiling = 5, cfObject = 6, cfOrientation = 7 };
// The name table (0 walls .. 3 objects) a cell field's numbers refer to.
inline int TableOfField(int field) { return field < 4 ? 0 : field - 3; }

struct TMapData {
  std::string Name;  // the map's name: its file name without ".map"
  uint8_t Version = 2;
  int SizeX = 0;
  int SizeY = 0;
  // Per layer the names of the file's name table: entry 0 is none (""),
  // entry i the i-th name.
  std::array<std::vector<std::string>, 4> Names;
  // SizeX * SizeY cells, x outer, y inner (the file's order); each the local
  // numbers of the 7 layers and the orientation, in TCellField order.
  std::vector<std::array<uint8_t, 8>> Cells;
  TPairs Events;
  std::vector<TPlacedData> Items;
  TPairs Params;
  std::vector<TPlacedData> Monsters;

  const std::array<uint8_t, 8> &Cell(int x, int y) const { return Cells[size_t(x) * size_t(SizeY) + size_t(y)]; }
  // The element name of a cell field ("" for none).
  const std::string &NameAt(int x, int y, int field) const;
};

struct TElementData {
  std::string Name;
  int PatternHeight = 0;
  int PatternWidth = 0;
  std::array<std::array<uint8_t, 11>, 11> Pattern{};
  TPairs Params;
  TPairs Events;
  TPairs KeyWords;  // NPC definitions only
  bool operator==(const TElementData &) const = default;
  // Pattern line r as the library file writes it ("#" and one character per column).
  std::string PatternLine(int r) const;
};

// One data file of any kind: the part its kind uses is filled.
struct TDataFile {
  TDataFileKind Kind = TDataFileKind::Unknown;
  QString Label;  // the name reports use: a map's name, a library's file name
  TMapData Map;
  std::vector<TElementData> Elements;  // libraries
  std::vector<TPlacedData> Npcs;       // defined.npcs
  TPairs Pars;                         // names.zq7, game.zq7
  std::array<uint32_t, 17> Colors{};   // mapColors.zq7: user colours 17..33
};

// Reads a file's bytes as `kind`. `fileName` names the file in errors and
// gives a map its name. A damaged body throws EFileError naming the file.
TDataFile ReadDataFile(const std::string &bytes, TDataFileKind kind, const QString &fileName);
// The same from disk; a file that cannot be read throws EFileError. `label`,
// when given, is the real file's name (a merge driver's versions are temporary
// copies): it names the map and the reports, errors name `path`.
TDataFile ReadDataFile(const QString &path, TDataFileKind kind, const QString &label = QString());
std::string ReadFileBytes(const QString &path);

// Pattern size of a library kind (walls 11 x 4, floors, ceilings, objects 11 x 11).
void PatternSizeOfKind(TDataFileKind kind, int &width, int &height);
bool IsLibraryKind(TDataFileKind kind);
