#pragma once
#include <cstdint>
#include <string>
#include <unordered_set>

#include "defs/parlist.h"

class TMap;
class TPropertiesTable;

// Places: where on a map a parameter or event applies, carried as a suffix of
// its stored name. "[x,y]" is a cell, "[x,y,side]" one wall side, "" the whole map.
std::string CellPlace(int x, int y);
std::string SidePlace(int x, int y, int side);

// The current edit kind of the main window (kind index: 0 maps .. 8 names). The
// map parameter list shows the "#orientation" row only while objects are edited,
// so the model needs to see it; the main window keeps it up to date.
extern int EditKind;

// A map's events. Entries bound to a place carry it as a name suffix; the table
// shows the entries of one place without it and stores them back with it.
class TMapEventsList : public TEventList {
public:
  explicit TMapEventsList(std::string typeName = "map") : TEventList(std::move(typeName)) {}
  void AddPar(const std::string &name, const std::string &value, const std::string &place) override;
  // Empty place: entries of the whole map (name not ending in "]"); otherwise
  // entries whose name ends with the place, at its first occurrence.
  bool Accepts(const std::string &name, const std::string &place) const override;
  std::string DisplayName(const std::string &name, const std::string &place) const override;
};

// A map's parameters: described by the parameters section although it shares the
// place handling of the events. Always holds "sizeX" and "sizeY".
class TMapParList : public TMapEventsList {
public:
  explicit TMapParList(std::string typeName = "map") : TMapEventsList(std::move(typeName)) {}
  int DefSection() const override { return 0; }
  // The base rows, then (objects being edited) "#orientation" of the owner map's
  // cursor cell, which is shown but never stored.
  void ToTableAt(TPropertiesTable &table, const std::string &place) override;

  TMap *OwnerMap = nullptr;  // not owned
};

// Which cells and wall sides carry entries of one list: every "[x,y]" and
// "[x,y,s]" occurring anywhere in a name counts, as the map drawing marks them.
// Built once per paint so that marking a cell is a lookup, not a scan of the list.
class TMapMarks {
public:
  TMapMarks() = default;
  explicit TMapMarks(const TParList &list) { Build(list); }
  void Build(const TParList &list);
  bool Empty() const { return FEmpty; }
  bool CellMarked(int x, int y) const { return FCells.count(Key(x, y, 7)) != 0; }
  bool SideMarked(int x, int y, int side) const { return FSides.count(Key(x, y, side)) != 0; }
  // Adds the places found in one name.
  void AddName(const std::string &name);

private:
  static uint64_t Key(int64_t x, int64_t y, int side) {
    return (uint64_t(uint32_t(x)) << 32) | (uint64_t(uint32_t(y) & 0x1FFFFFFF) << 3) | uint64_t(side & 7);
  }
  bool FEmpty = true;
  std::unordered_set<uint64_t> FCells;
  std::unordered_set<uint64_t> FSides;
};

// The marks of one cell for the map drawing: in the wall kind (1) the four side
// flags, in kinds 0, 2, 3, 4 the cell flag; nothing from kind 5 on or for an
// empty list.
struct TCellMarks {
  bool Cell = false;
  bool Side[4] = {false, false, false, false};
};
TCellMarks CellMarks(const TMapMarks &marks, int x, int y, int kind);
// The same straight from a list (scans it; for single cells and tests).
TCellMarks CellMarks(const TParList &list, int x, int y, int kind);
