#pragma once
#include <QImage>
#include <QPoint>
#include <QRect>
#include <array>
#include <cstdint>

#include "tmapcell.h"
#include "tmappaint.h"
#include "viewlayers.h"

class TMap;
class TListedItem;

// How the overview draws a map: the edit kind decides between floors and
// objects or ceilings, as in the map view.
struct TMinimapLook {
  int Kind = 0;
  bool NoFloors = false;  // "Paint floors" off: no floors or ceilings
  TLayerSet Hidden = 0;
  int Scale = 1;  // pixels per cell edge, 1 to 4
  bool operator==(const TMinimapLook &) const = default;
};

// The overview's pixels per cell edge that fit a map of sizeX x sizeY into
// width x height pixels: 1 to 4, 1 when even that does not fit.
int MinimapScale(int sizeX, int sizeY, int width, int height);

// The colour an element stands for on the overview: the palette colour its
// pattern uses most (for a wall, the strip that shows on maps); invalid for a
// pattern that is all transparent.
QColor ElementMapColor(const TListedItem &element);

// Draws maps into an overview picture of one pixel square per cell (Scale
// pixels a side), row 0 at the bottom, straight into the image's bits: a whole
// 256 x 256 map takes a few milliseconds, and a changed cell is drawn alone.
// Per cell: the ceiling (ceilings kind) or the object over the floor, in their
// colours; from 2 pixels up the walls as a line of their colour along the
// cell's edge; a yellow mark for items, a lime one for events or parameters
// and a magenta one for NPCs; in the monsters kind the monsters' areas
// outlined in yellow.
class TMinimapPainter {
public:
  // The cells of `range` (clipped to the map) into `image` (Format_RGB32,
  // SizeX x SizeY cells at look.Scale), with what lies over them.
  void Paint(QImage &image, const TMap &map, const TCellRange &range, const TMinimapLook &look);
  // Element colours are found again (after a pattern or the palette changed).
  void ForgetColors();
  // Cells drawn since made (what a test counts).
  uint64_t CellsDrawn() const { return FCellsDrawn; }

private:
  QRgb LayerColor(TCellLayer library, uint8_t value);
  // Known colour by library (walls, floors, ceilings, objects) and cell byte.
  std::array<std::array<QRgb, 256>, 4> FColors{};
  std::array<std::array<bool, 256>, 4> FKnown{};
  TPlaceMarks FEvents, FParams;
  uint64_t FCellsDrawn = 0;
};

// A picture of a map for its overview, made whole.
QImage MinimapImage(const TMap &map, const TMinimapLook &look);
