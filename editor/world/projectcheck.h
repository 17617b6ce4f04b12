#pragma once
#include <QString>
#include <memory>
#include <string>
#include <vector>

class TFunctionCatalogue;
class TListedItem;
class TMap;
class TParList;

// Where a problem, a usage or a search hit is: what owns it, and the spot
// inside. Things are named, not pointed at, so a place stays harmless after
// the project changed; the editor looks them up again when it jumps there.
struct TProblemPlace {
  enum TOwner { Lists, Library, OnMap, Placed };
  enum TSpot { Whole, AtParam, AtCell, AtEvent };
  TOwner Owner = Lists;
  TSpot Spot = Whole;
  std::string File;      // as zq7tool names it: "maps/Village.map", "def/walls.zq7"
  int Kind = -1;         // library kind 1..7; placed: 5 item, 6 monster, 7 NPC; 0 a map
  std::string Element;   // library element, or the placed thing's name
  std::string Map;       // the map of a map, cell, placed thing or map event
  int Index = -1;        // placed thing: position in its map's list (NPCs: in the placed NPCs)
  int X = -1, Y = -1, Side = -1;  // a cell, and a wall side; for map entries the place in their name
  std::string Param;     // the parameter's stored name
  std::string Event;     // the event's stored name
  bool KeyWords = false; // the event is one of an NPC's key words
  int Line = 0, Column = 0;  // in the event's code, from 1; 0: the event as a whole

  // One line for the problems list: "Village [3,4,1]", "Walls: Stone wall",
  // "Village: item 1 (Torch)", each followed by the parameter or event.
  std::string Text() const;
};

struct TProblem {
  bool Error = true;  // false: a warning
  std::string Message;
  TProblemPlace Place;
  // What the check unit is: problems of one unit are replaced together when
  // that unit is checked again ("map:Village", "lib:1:Stone wall", "npcs", "lists").
  std::string Unit;
  // zq7tool check's line: file, element, parameter, what is wrong.
  std::string Line;
};

// The project check shared by the editor's problems list and zq7tool check:
// every parameter value against its field kind, every library name that maps,
// items, monsters and NPCs refer to, map sizes and item counts, and the event
// scripts against the function catalogue and the names lists. It reads the
// data set globals as they are in memory; the catalogue is handed in (the
// editor's help window owns one, zq7tool reads its own).
class TProjectChecker {
public:
  explicit TProjectChecker(const TFunctionCatalogue *catalogue);

  // Also report texts whose bytes the chosen code page does not define.
  bool CheckCodePage = false;

  // The whole project, libraries first, then the names and game parameters,
  // the maps and the placed NPCs (zq7tool's order).
  std::vector<TProblem> CheckAll();
  // One unit again, after an edit of it.
  std::vector<TProblem> CheckLibraryElement(int kind, TListedItem &element);
  std::vector<TProblem> CheckMap(TMap &map);
  std::vector<TProblem> CheckPlacedNPCs();
  std::vector<TProblem> CheckLists();

  static std::string MapUnit(const std::string &mapName) { return "map:" + mapName; }
  static std::string LibraryUnit(int kind, const std::string &name) {
    return "lib:" + std::to_string(kind) + ":" + name;
  }

private:
  friend class TProjectCheckRun;
  struct TRun;
  const TFunctionCatalogue *FCatalogue;
};

// The whole check taken a piece at a time (one library kind, the lists, one
// map, the placed NPCs), in CheckAll's order, so that the editor can take
// events between the pieces. Nothing is held across pieces that an edit in
// between could leave dangling: maps are looked up again, names indexes are
// built per piece, and choice lists are rebuilt again once a library changed.
class TProjectCheckRun {
public:
  explicit TProjectCheckRun(const TProjectChecker &checker);
  ~TProjectCheckRun();
  TProjectCheckRun(const TProjectCheckRun &) = delete;
  TProjectCheckRun &operator=(const TProjectCheckRun &) = delete;

  // Checks the first piece waiting; false when none was left.
  bool CheckNext();
  bool Done() const;
  int PieceCount() const { return int(FPieces.size()); }
  int PiecesWaiting() const;

  // A map changed while the run goes on: its piece waits again if it was
  // checked already (a map the run did not know is added).
  void MapChanged(TMap *map);
  // The same for a library kind (1..7), the lists and the placed NPCs.
  void LibraryChanged(int kind);
  void ListsChanged();
  void NPCsChanged();

  // The problems of every piece checked, in CheckAll's order.
  std::vector<TProblem> Problems() const;

private:
  struct TPiece {
    enum TWhat { Library, Lists, OneMap, NPCs } What = Lists;
    int Kind = 0;
    TMap *Map = nullptr;  // compared only: looked up in Maps before it is read
    bool Waiting = true;
    std::vector<TProblem> Problems;
  };
  void Again(TPiece::TWhat what, int kind, TMap *map);
  TProjectChecker FChecker;  // a copy: the run may outlive the one it was given
  std::unique_ptr<TProjectChecker::TRun> FRun;
  std::vector<TPiece> FPieces;
};

// Library kind (1 walls .. 7 NPC definitions) of an element of the libraries, or -1.
int LibraryKindOf(const TListedItem *element);
// The place a map entry's name ends with: [x,y] or [x,y,side]; false without one.
bool ParsePlaceSuffix(const std::string &name, int &x, int &y, int &side);
