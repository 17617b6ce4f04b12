#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tmappaint.h"  // TCellRange
#include "tplaced.h"    // TArea

class TMap;

// A rectangle of a map taken out of its project: what Copy and Cut put on the
// clipboard and Paste stamps onto a map, possibly of another project.
//
// Coordinates inside a region are relative to its bottom-left cell and run as
// the map's do: x to the right, y upwards (row 0 at the bottom). Library
// elements are held by NAME, never by position, so that a paste into another
// project (or after the library changed) finds them again or asks for them.
//
// What a region holds, for every cell of the rectangle:
// - the cell layers: four wall sides, floor, ceiling, object and the object's
//   orientation;
// - the items lying on it, the monsters and the placed NPCs of the map whose
//   position (left, top corner of the area) is on it, with their whole area;
// - the map's events and map parameters bound to the cell ("name[x,y]") or to
//   one of its sides ("name[x,y,side]"), held without their place.

// Cell layers of a region: local numbers into the region's name tables (0 for
// none), and the object's orientation.
struct TRegionCell {
  uint8_t Wall[4] = {0, 0, 0, 0};  // by side: 0 top, 1 right, 2 bottom, 3 left
  uint8_t Floor = 0;
  uint8_t Ceiling = 0;
  uint8_t Object = 0;
  uint8_t Orientation = 0;  // 0..3, the side the object faces (as wall sides)
  bool operator==(const TRegionCell &) const = default;
};

// One parameter or event of a placed thing, as its list holds it.
struct TRegionPar {
  std::string Name;
  std::string Value;
  bool operator==(const TRegionPar &) const = default;
};

// An item, monster or placed NPC with its own parameters and events.
// Area is relative to the region: an item's is its cell (Left = Right = column,
// Top = Bottom = row); a monster's and an NPC's may reach beyond the region.
struct TRegionThing {
  std::string Name;  // an NPC's own name; unused for items and monsters
  TArea Area;
  std::vector<TRegionPar> Params;
  std::vector<TRegionPar> Events;
  std::vector<TRegionPar> KeyWords;  // NPCs only
  bool operator==(const TRegionThing &) const = default;
};

// A map event or map parameter bound to a cell (Side -1) or a wall side (0..3),
// held by its name without the place.
struct TRegionEntry {
  std::string Base;
  int X = 0;
  int Y = 0;
  int Side = -1;
  std::string Value;
  bool operator==(const TRegionEntry &) const = default;
  // Base + the place at (x, y): "[x,y]" or "[x,y,side]".
  std::string NameAt(int x, int y) const;
};

// Layer kinds of the name tables: the kinds of TMap::RemoveElementRefs.
enum TRegionLayer { rlWalls = 0, rlFloors = 1, rlCeilings = 2, rlObjects = 3 };

class TMapRegion {
public:
  // Largest region: a whole map.
  static constexpr int MaxSize = 256;

  int Width = 0;
  int Height = 0;
  // Per layer kind (walls, floors, ceilings, objects): local number i (1..n)
  // stands for Names[kind][i - 1]. At most 255 names each.
  std::array<std::vector<std::string>, 4> Names;
  // Width x Height cells, column by column (x outer, y inner), like the maps.
  std::vector<TRegionCell> Cells;
  std::vector<TRegionThing> Items;
  std::vector<TRegionThing> Monsters;
  std::vector<TRegionThing> NPCs;
  std::vector<TRegionEntry> Events;
  std::vector<TRegionEntry> Params;
  // Where the region came from, for people (the readable form).
  std::string SourceMap;

  bool Empty() const { return Width <= 0 || Height <= 0; }
  const TRegionCell &Cell(int x, int y) const { return Cells[size_t(x) * size_t(Height) + size_t(y)]; }
  TRegionCell &CellRef(int x, int y) { return Cells[size_t(x) * size_t(Height) + size_t(y)]; }
  // The name a cell layer refers to ("" for none). kind: TRegionLayer.
  const std::string &LayerName(int kind, uint8_t local) const;

  // Turns on the screen (row 0 at the bottom): clockwise the top edge becomes
  // the right edge. Wall sides, object orientations, monster and NPC areas and
  // the sides of events move with the cells; Width and Height swap.
  void RotateClockwise();
  void RotateCounterClockwise();
  // Mirrors: left-right swaps sides 1 and 3, top-bottom swaps sides 0 and 2.
  void FlipLeftRight();
  void FlipTopBottom();

  bool operator==(const TMapRegion &) const = default;
};

// The region of `map` under `range` (clipped to the map). Placed NPCs are
// taken from PlacedNPCs: those whose "map" names this map. Throws
// std::out_of_range when the range holds no cell of the map.
TMapRegion CopyRegion(const TMap &map, const TCellRange &range);

// The place suffix of a name that ends in one ("[x,y]" or "[x,y,side]",
// decimal without signs or leading zeros); false otherwise. `base` is the
// name without it.
bool SplitPlace(const std::string &name, std::string &base, int &x, int &y, int &side);
