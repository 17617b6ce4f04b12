#pragma once
#include <cstddef>
#include <vector>

#include "tmapcell.h"

// The cells of one map. Logically a 256 x 256 grid in which cells outside the
// map's current size keep what they held (a map shrunk and grown again before
// saving shows its old cells). Only the extent the map has ever covered is
// allocated, so a project of many small maps does not pay 256 x 256 cells each.
// Stored column by column (x outer, y inner), the order of the map files.
class TMapGrid {
public:
  int ExtentX() const { return FExtX; }
  int ExtentY() const { return FExtY; }

  // Reading never allocates: cells never touched are empty.
  const TMapCell &Cell(int x, int y) const {
    if (x < 0 || y < 0 || x >= FExtX || y >= FExtY) return Empty();
    return FCells[size_t(x) * size_t(FExtY) + size_t(y)];
  }
  // Writable cell; grows the allocated extent when needed. 0 <= x, y < 256.
  TMapCell &CellRef(int x, int y) {
    if (unsigned(x) < unsigned(FExtX) && unsigned(y) < unsigned(FExtY)) return FCells[size_t(x) * size_t(FExtY) + size_t(y)];
    return GrownCellRef(x, y);
  }
  // Makes sure the extent covers sx x sy (keeps every cell).
  void Reserve(int sx, int sy);
  // A whole column of the allocated extent, for bulk reads of map files.
  TMapCell *Column(int x) { return FCells.data() + size_t(x) * size_t(FExtY); }
  const TMapCell *Column(int x) const { return FCells.data() + size_t(x) * size_t(FExtY); }
  void Clear() { FCells.clear(); FCells.shrink_to_fit(); FExtX = FExtY = 0; }
  size_t MemoryBytes() const { return FCells.capacity() * sizeof(TMapCell); }

private:
  static const TMapCell &Empty();
  TMapCell &GrownCellRef(int x, int y);
  std::vector<TMapCell> FCells;
  int FExtX = 0;
  int FExtY = 0;
};
