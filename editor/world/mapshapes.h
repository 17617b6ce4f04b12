#pragma once
#include <QPoint>
#include <QRect>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "tmap.h"
#include "tmapcell.h"

// The cells and sides the map's drawing tools reach, and the bookkeeping of
// what a drawn shape changed. Nothing here knows about widgets: the tools in
// the main window plan with these and write through TCellChanges.

// One wall side of one cell (0 top, 1 right, 2 bottom, 3 left). Rows count
// upwards, so the top side faces y + 1.
struct TCellSide {
  int X = 0, Y = 0, Side = 0;
  bool operator==(const TCellSide &) const = default;
};

// The neighbour of (x, y) across `side`.
QPoint AcrossSide(int x, int y, int side);
// The side of the neighbour that faces back.
constexpr int FacingSide(int side) { return (side + 2) & 3; }

// The cells from `a` to `b` inclusive, where a straight segment between the
// cells' centres passes: each step goes to one of the eight neighbours, so
// the line has no gaps.
std::vector<QPoint> LineCells(QPoint a, QPoint b);

// The rectangle of cells with corners `a` and `b` (in either order), clipped
// to the map's size; empty when nothing of it lies on the map.
QRect CellSpan(QPoint a, QPoint b, int sizeX, int sizeY);

// The outer sides of the border cells of `area`: top sides of its top row,
// right sides of its right column and so on, each side once.
std::vector<TCellSide> OutlineSides(const QRect &area);

// A wall stands between (x, y) and its neighbour across `side`: on that side
// of the cell or on the facing side of the neighbour (each cell stores its
// own four sides).
bool WallBetween(const TMap &map, int x, int y, int side);

// The cells connected to `start` that hold the same byte as it in `layer`
// (a kind index: kiFloors, kiCeilings or kiObjects), stepping only to the four neighbours
// with no wall between. `start` first; empty when it is not on the map.
std::vector<QPoint> FloodRegion(const TMap &map, int layer, QPoint start);

// The cells are equal in every stored byte (the item count is derived).
inline bool SameCellBytes(const TMapCell &a, const TMapCell &b) {
  static_assert(offsetof(TMapCell, Orientation) == 7, "the stored bytes lead the cell");
  return std::memcmp(&a, &b, 8) == 0;
}

// The cells of one drawn shape as they were before it: each cell is noted
// before its first change, so that the step undoes byte for byte.
class TCellChanges {
public:
  explicit TCellChanges(TMap &map);
  ~TCellChanges();
  TCellChanges(const TCellChanges &) = delete;
  TCellChanges &operator=(const TCellChanges &) = delete;

  struct TChange {
    int X, Y;
    TMapCell Before, After;
  };
  // Room for `cells` touched cells (a hint).
  void Reserve(size_t cells) { FTouched->reserve(cells); }
  // The cells touched so far, changed or not.
  size_t Touched() const { return FTouched->size(); }

  // Puts `value` into `layer` (a kind index: kiFloors, kiCeilings or kiObjects) of (x, y); an
  // object other than none also takes `orientation` (0..3; -1 keeps it).
  void Put(int x, int y, int layer, uint8_t value, int orientation = -1);
  void PutWall(int x, int y, int side, uint8_t value);
  // The cells whose bytes differ from before (walls, floor, ceiling, object,
  // orientation), in the order they were first touched; `visit` sees each.
  template <class F>
  void EachChanged(F &&visit) const {
    for (const TTouched &t : *FTouched)
      if (const TMapCell &now = Now(t.X, t.Y); !SameCellBytes(t.Before, now)) visit(int(t.X), int(t.Y), t.Before, now);
  }
  std::vector<TChange> Changed() const;

private:
  struct TTouched {
    uint8_t X, Y;  // maps are at most 256 cells each way
    TMapCell Before;
  };
  TMapCell &Touch(int x, int y);
  const TMapCell &Now(int x, int y) const { return FMap.Cell(x, y); }
  TMap &FMap;
  // Per cell (x * 256 + y) the mark of the changes that touched it last: a
  // table shared by all, so that a shape allocates no table of its own.
  uint32_t FMark;
  uint32_t *FTable;
  std::vector<uint32_t> FOwn;
  // The touched cells; a buffer shared like the table, so that a shape over a
  // whole map does not write to fresh memory each time.
  static std::vector<TTouched> &SharedTouched();
  std::vector<TTouched> FOwnTouched;
  std::vector<TTouched> *FTouched;
};

