/*
 * Geometry helpers for the map drawing tools, and the undo record of one drawn shape. LineCells,
 * CellSpan and OutlineSides plan which cells or sides a tool reaches, while WallBetween and
 * FloodRegion read the walls of both cells that share a side. TCellChanges writes cells through
 * Touch, which saves a cell's bytes before its first change using a per-cell mark table.
 * EachChanged and Changed later report before and after for the cells that really differ.
 */
#include "mapshapes.h"

#include <algorithm>
#include <cstdlib>

#include "elementkinds.h"
#include "tmap.h"

QPoint AcrossSide(int x, int y, int side) {
  // Only the low two bits count, so side 5 acts as 1 and side -1 as 3.
  switch (side & 3) {
    case 0: return QPoint(x, y + 1);
    case 1: return QPoint(x + 1, y);
    case 2: return QPoint(x, y - 1);
    default: return QPoint(x - 1, y);
  }
}

std::vector<QPoint> LineCells(QPoint a, QPoint b) {
  // Bresenham's walk: the cell nearest the segment in every column (or row,
  // when it is steeper), stepping diagonally where both change.
  std::vector<QPoint> out;
  // dy is kept negative so that err = dx + dy weighs both axes. From (0,0) to (3,1): dx is 3, dy
  // is -1 and err starts at 2, giving the cells (0,0), (1,0), (2,1) and (3,1).
  const int dx = std::abs(b.x() - a.x()), dy = -std::abs(b.y() - a.y());
  const int sx = a.x() < b.x() ? 1 : -1, sy = a.y() < b.y() ? 1 : -1;
  out.reserve(size_t(std::max(dx, -dy)) + 1);
  int x = a.x(), y = a.y(), err = dx + dy;
  out.emplace_back(x, y);
  while (x != b.x() || y != b.y()) {
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
    out.emplace_back(x, y);
  }
  return out;
}

QRect CellSpan(QPoint a, QPoint b, int sizeX, int sizeY) {
  const QRect span(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                   QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
  // The span holds both corner cells. Intersecting it with the map keeps only cells on the map,
  // and a span wholly off the map comes back empty.
  return span.intersected(QRect(0, 0, sizeX, sizeY));
}

std::vector<TCellSide> OutlineSides(const QRect &area) {
  std::vector<TCellSide> out;
  if (area.isEmpty()) return out;
  out.reserve(size_t(2 * (area.width() + area.height())));
  // In a one-cell-wide area, each border cell gets both opposite sides, so a 1x1 area yields all
  // four of its sides.
  for (int x = area.left(); x <= area.right(); ++x) {
    out.push_back({x, area.bottom(), 0});  // the top row has the largest y
    out.push_back({x, area.top(), 2});
  }
  for (int y = area.top(); y <= area.bottom(); ++y) {
    out.push_back({area.right(), y, 1});
    out.push_back({area.left(), y, 3});
  }
  return out;
}

bool WallBetween(const TMap &map, int x, int y, int side) {
  // A wall stored on either cell counts. The cell's own side is tried first, then the neighbour's
  // facing side, for example side 1 of (x,y) and then side 3 of (x+1,y).
  if (map.Cell(x, y).Wall[side & 3] != 0) return true;
  const QPoint n = AcrossSide(x, y, side);
  return map.Cell(n.x(), n.y()).Wall[FacingSide(side)] != 0;
}

namespace {
uint8_t LayerByte(const TMapCell &c, int layer) {
  switch (layer) {
    case kiFloors: return c.Floor;
    case kiCeilings: return c.Ceiling;
    default: return c.Object;
  }
}
}  // namespace

std::vector<QPoint> FloodRegion(const TMap &map, int layer, QPoint start) {
  std::vector<QPoint> out;
  if (!map.Inside(start.x(), start.y()) || layer < kiFloors || layer > kiObjects) return out;
  const int w = map.SizeX, h = map.SizeY;
  const uint8_t match = LayerByte(map.Cell(start.x(), start.y()), layer);
  std::vector<uint8_t> seen(size_t(w) * size_t(h), 0);
  // A whole map is the common large case: no growing on the way there.
  out.reserve(seen.size());
  // The neighbour across each side, in the order of AcrossSide.
  constexpr int dx[4] = {0, 1, 0, -1}, dy[4] = {1, 0, -1, 0};
  // The found cells are the queue: the walk reads them in the order they came.
  out.push_back(start);
  seen[size_t(start.x()) * size_t(h) + size_t(start.y())] = 1;
  // The walk is breadth-first: next moves along while neighbours are appended. A cell is marked as
  // seen when it is queued, so no cell is queued twice.
  for (size_t next = 0; next < out.size(); ++next) {
    const int x = out[next].x(), y = out[next].y();
    const TMapCell &here = map.Cell(x, y);
    for (int side = 0; side < 4; ++side) {
      const int nx = x + dx[side], ny = y + dy[side];
      // The unsigned casts turn -1 into a huge value, so one comparison rejects both the negative
      // edge and the far edge.
      if (unsigned(nx) >= unsigned(w) || unsigned(ny) >= unsigned(h)) continue;
      uint8_t &done = seen[size_t(nx) * size_t(h) + size_t(ny)];
      if (done) continue;
      const TMapCell &there = map.Cell(nx, ny);
      // A step needs the same byte and no wall on either cell's side of the shared edge, the same
      // test as WallBetween.
      if (LayerByte(there, layer) != match || here.Wall[side] != 0 || there.Wall[FacingSide(side)] != 0) continue;
      done = 1;
      out.emplace_back(nx, ny);
    }
  }
  return out;
}

namespace {
// The shared table of TCellChanges (the editor's one thread draws one shape at a time).
struct TMarks {
  // There is one mark per cell of the largest map. A cell counts as touched when its mark equals
  // the current number, so starting new changes only increments Last instead of clearing the
  // table.
  std::vector<uint32_t> Mark = std::vector<uint32_t>(size_t(MaxMapSize) * MaxMapSize, 0);
  uint32_t Last = 0;
  bool InUse = false;
};
thread_local TMarks Marks;
}  // namespace

std::vector<TCellChanges::TTouched> &TCellChanges::SharedTouched() {
  thread_local std::vector<TTouched> touched;
  return touched;
}

TCellChanges::TCellChanges(TMap &map) : FMap(map) {
  // While another TCellChanges holds the shared table, this one gets a private zeroed table and
  // its own touched list. Mark 1 differs from every zero in it.
  if (Marks.InUse) {
    // A second set of changes at the same time keeps a table of its own.
    FOwn.assign(size_t(MaxMapSize) * MaxMapSize, 0);
    FTable = FOwn.data();
    FMark = 1;
    FTouched = &FOwnTouched;
    return;
  }
  FTouched = &SharedTouched();
  FTouched->clear();
  // When Last wraps to 0, old marks could match new numbers, so the table is cleared once and
  // counting restarts at 1.
  if (++Marks.Last == 0) {
    std::fill(Marks.Mark.begin(), Marks.Mark.end(), 0);
    Marks.Last = 1;
  }
  Marks.InUse = true;
  FTable = Marks.Mark.data();
  FMark = Marks.Last;
}

TCellChanges::~TCellChanges() {
  // Only the holder of the shared table releases it.
  if (FOwn.empty()) Marks.InUse = false;
}

TMapCell &TCellChanges::Touch(int x, int y) {
  // The first touch of a cell records its bytes before the caller writes through the returned
  // reference.
  uint32_t &mark = FTable[size_t(x) * MaxMapSize + size_t(y)];
  TMapCell &cell = FMap.CellRef(x, y);
  if (mark != FMark) {
    mark = FMark;
    FTouched->push_back(TTouched{uint8_t(x), uint8_t(y), cell});
  }
  return cell;
}

void TCellChanges::Put(int x, int y, int layer, uint8_t value, int orientation) {
  if (!FMap.Inside(x, y)) return;
  TMapCell &c = Touch(x, y);
  switch (layer) {
    case kiFloors: c.Floor = value; break;
    case kiCeilings: c.Ceiling = value; break;
    case kiObjects:
      c.Object = value;
      // The orientation changes only for a real object with an orientation given, and & 3 keeps it
      // in 0..3.
      if (value != 0 && orientation >= 0) c.Orientation = uint8_t(orientation & 3);
      break;
    default: break;
  }
}

void TCellChanges::PutWall(int x, int y, int side, uint8_t value) {
  if (!FMap.Inside(x, y)) return;
  Touch(x, y).Wall[side & 3] = value;
}

std::vector<TCellChanges::TChange> TCellChanges::Changed() const {
  std::vector<TChange> out;
  EachChanged([&](int x, int y, const TMapCell &before, const TMapCell &after) { out.push_back({x, y, before, after}); });
  return out;
}
