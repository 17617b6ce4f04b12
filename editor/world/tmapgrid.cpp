/*
 * Keeps a map's cells in one column-major vector covering only the extent written so far; a write
 * outside it grows it, while a read outside returns one shared empty cell. With extent 10 x 10, a
 * write at (3, 20) reserves 10 x 21.
 */
#include "tmapgrid.h"

#include <algorithm>
#include <stdexcept>

const TMapCell &TMapGrid::Empty() {
  static const TMapCell empty;
  return empty;
}

TMapCell &TMapGrid::GrownCellRef(int x, int y) {
  if (x < 0 || y < 0 || x >= MaxMapSize || y >= MaxMapSize)
    throw std::out_of_range("Map cell outside 0..255: " + std::to_string(x) + "," + std::to_string(y));
  if (x >= FExtX || y >= FExtY) Reserve(std::max(FExtX, x + 1), std::max(FExtY, y + 1));
  return FCells[size_t(x) * size_t(FExtY) + size_t(y)];
}

void TMapGrid::Reserve(int sx, int sy) {
  sx = std::clamp(sx, 0, MaxMapSize);
  sy = std::clamp(sy, 0, MaxMapSize);
  if (sx <= FExtX && sy <= FExtY) return;
  const int nx = std::max(sx, FExtX), ny = std::max(sy, FExtY);
  // Adding columns at the same height leaves each index x * FExtY + y in place; a new height
  // changes the stride, so every column is copied.
  if (ny == FExtY) {
    FCells.resize(size_t(nx) * size_t(ny));
  } else {
    std::vector<TMapCell> cells(size_t(nx) * size_t(ny));
    for (int x = 0; x < FExtX; ++x)
      std::copy_n(FCells.begin() + ptrdiff_t(size_t(x) * size_t(FExtY)), FExtY,
                  cells.begin() + ptrdiff_t(size_t(x) * size_t(ny)));
    FCells.swap(cells);
  }
  FExtX = nx;
  FExtY = ny;
}
