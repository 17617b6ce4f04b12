#pragma once
#include <QColor>
#include <cstdint>
#include <string>
#include <vector>

class TItem;
class TItemList;
class TParList;
struct TCellMarks;

// The map view's painting (TMap::PaintCached and TMap::PaintDirect, tmappaint.cpp):
// which cells to paint and the colours of everything that is not an element.

// First and last column, first and last row (inclusive). Painting clips it to
// the map, so a range reaching beyond the map, or one covering nothing, is fine.
struct TCellRange {
  int FirstX = 0;
  int LastX = -1;
  int FirstY = 0;
  int LastY = -1;
  // Every cell of a map of that size.
  static TCellRange Whole(int sizeX, int sizeY) { return TCellRange{0, sizeX - 1, 0, sizeY - 1}; }
};

// Colours of the map drawing, as 0x00BBGGRR values like every colour of the data.
namespace MapPaintColors {
// The empty cell's background is ButtonFaceValue (mappalette.h): ColorOfValue
// turns it into the button colour of the current widget palette, the one place
// that choice is made, for pattern colour 0 and for the map drawing alike.
constexpr uint32_t Grid = 0xA4B4BF;    // cell outlines
constexpr uint32_t Cursor = 0x0000FF;  // red
constexpr uint32_t Aqua = 0xFFFF00;    // mark outlines (cached), mark fill (direct)
constexpr uint32_t Lime = 0x00FF00;    // mark fill (cached), mark outlines and lines (direct)
constexpr uint32_t Yellow = 0x00FFFF;  // cells with items (direct), monster outlines
constexpr uint32_t White = 0xFFFFFF;   // monster hatching
}  // namespace MapPaintColors

// Side mark rectangles in zoom steps relative to the cell's top-left corner
// (left, top, right, bottom), by side 0 top, 1 right, 2 bottom, 3 left.
struct TStepRect {
  int Left, Top, Right, Bottom;
};
constexpr TStepRect SideMarkSteps[4] = {{0, 0, 13, 3}, {10, 0, 13, 13}, {0, 10, 13, 13}, {0, 0, 3, 13}};

// Which cells and wall sides carry entries of one list (a map's events or
// parameters): a name marks every "[x,y]" and "[x,y,s]" it holds, anywhere in
// it, exactly as searching the name for the place's text would. Built in one
// pass over the names, so marking a cell is an array lookup.
class TPlaceMarks {
public:
  TPlaceMarks() = default;
  // The places inside `range` only.
  TPlaceMarks(const TParList &list, const TCellRange &range);
  // Every place of a map, built again only when the list changed since (its
  // Revision): a map holds tens of thousands of names, far too many to read at
  // every paint.
  void Refresh(const TParList &list);
  // The marks of one cell for edit kind `kind`: in the wall kind (1) the side
  // flags, in kinds 0, 2, 3, 4 the cell flag, nothing from kind 5 on or for an
  // empty list. Cells outside the range are unmarked.
  TCellMarks At(int x, int y, int kind) const;
  // Whether anything marks the cell or one of its sides.
  bool Any(int x, int y) const {
    if (FEmpty || FFlags.empty() || x < FRange.FirstX || x > FRange.LastX || y < FRange.FirstY || y > FRange.LastY)
      return false;
    return FFlags[size_t(x - FRange.FirstX) * size_t(FHeight) + size_t(y - FRange.FirstY)] != 0;
  }

private:
  void Build(const TParList &list, const TCellRange &range);
  void AddName(const std::string &name);
  bool FEmpty = true;
  TCellRange FRange;
  int FHeight = 0;
  std::vector<uint8_t> FFlags;  // bit s: side s, bit 4: the cell
  uint64_t FRevision = 0;       // of the list a whole map was built from; 0: none
};

// The first item (in list order) lying on each cell of a map, so that drawing
// a cell's item is a lookup rather than a pass over every item of the map.
class TFirstItems {
public:
  // Found again only when the list changed (its Revision) or `moves`, the
  // map's count of item moves, did. No list: no items.
  void Refresh(const TItemList *items, uint64_t moves);
  TItem *At(int x, int y) const;

private:
  const TItemList *FItems = nullptr;
  uint64_t FRevision = 0, FMoves = 0;
  std::vector<int32_t> FFirst;  // list position by x * 256 + y; -1 for none
};
