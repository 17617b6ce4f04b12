// The overview of a map: one small square per cell in the colours of its
// elements, drawn straight into the picture's bits.
#include "minimappaint.h"

#include <algorithm>

#include "dataset.h"
#include "elementkinds.h"
#include "mappalette.h"
#include "tmap.h"
#include "tmapevents.h"

namespace {
// None doubles as LayerColor's answer for "no colour here", which is why Paint falls through from
// an object to its floor and then to the button-face colour.
constexpr QRgb None = 0;  // no colour (alpha 0): nothing drawn
// Turns a stored colour value into a packed QRgb through ColorOfValue; Paint uses it only for the
// button-face fill of empty cells.
QRgb Rgb(uint32_t value) { return ColorOfValue(value).rgb(); }
// Items and monster areas in the map view's yellow, event marks in its lime.
constexpr QRgb ItemMark = 0xFFFFFF00u, AreaLine = 0xFFFFFF00u, MarkMark = 0xFF00FF00u, NPCMark = 0xFFFF00FFu;
}  // namespace

// The largest whole pixel edge at which both sides fit. Example: a 64 x 40 map in 300 x 100 pixels
// gives min(4, 2) = 2. A 300-wide map in 200 pixels gives 0, which is raised to 1, so the picture
// overflows rather than vanishing. A size of zero or less gives 1.
int MinimapScale(int sizeX, int sizeY, int width, int height) {
  if (sizeX <= 0 || sizeY <= 0) return 1;
  return std::clamp(std::min(width / sizeX, height / sizeY), 1, 4);
}

QColor ElementMapColor(const TListedItem &element) {
  int w = 0, h = 0;
  element.GetPatternSize(w, h);
  // Only a wall's first line shows on maps.
  if (dynamic_cast<const TWall *>(&element)) h = std::min(h, 1);
  int counts[256] = {};
  for (int r = 0; r < std::min(h, PatternMax); ++r)
    for (int c = 0; c < std::min(w, PatternMax); ++c) ++counts[element.Pattern[r][c]];
  // 0 is transparent, and values past the palette draw nothing: neither is the colour.
  int best = 0;
  // best starts at 0, so a value needs a count above zero to win. Ties keep the lower value,
  // because only a strictly larger count replaces the current one: counts of 3 for 5 and 3 for 9
  // choose 5.
  for (int v = 1; v < PaletteSize; ++v)
    if (counts[v] > (best ? counts[best] : 0)) best = v;
  // An invalid QColor, which LayerColor stores as None, so such an element never hides the floor
  // under it.
  if (best == 0) return QColor();
  return ColorOfValue(TListedItem::PatternColor(uint8_t(best)));
}

// Only the known flags are cleared; the old colours stay in FColors, but each byte is looked up
// afresh on its next LayerColor call.
void TMinimapPainter::ForgetColors() {
  for (auto &k : FKnown) k.fill(false);
}

// Memoised per library and cell byte: the first lookup finds the element and its colour, and later
// ones read the cache until ForgetColors. Byte 0 is the empty cell, is never cached and gives
// None.
QRgb TMinimapPainter::LayerColor(TCellLayer library, uint8_t value) {
  if (value == 0) return None;
  if (FKnown[size_t(library)][value]) return FColors[size_t(library)][value];
  QRgb colour = None;
  const TListedList *list = LayerLibrary(library);
  // A byte beyond the library (a stale reference) draws nothing, as on the map.
  if (list && value <= list->Count())
    if (const TListedItem *e = list->Item(value - 1)) {
      const QColor c = ElementMapColor(*e);
      // With alpha forced to 255, any found colour, black included, differs from None, so it is
      // drawn rather than skipped.
      if (c.isValid()) colour = c.rgb() | 0xFF000000u;
    }
  // Misses are cached too, so an empty slot or a transparent element is not searched again on
  // every cell.
  FColors[size_t(library)][value] = colour;
  FKnown[size_t(library)][value] = true;
  return colour;
}

// Clips the range to the map and requires an RGB32 image at least SizeX*s by SizeY*s; otherwise it
// returns without drawing. Pixel positions come from absolute cell coordinates and the map height,
// so these size checks bound every raw write below, even for a small range.
void TMinimapPainter::Paint(QImage &image, const TMap &map, const TCellRange &range, const TMinimapLook &look) {
  const int s = std::clamp(look.Scale, 1, 4);
  const int x0 = std::max(0, range.FirstX), x1 = std::min(map.SizeX - 1, range.LastX);
  const int y0 = std::max(0, range.FirstY), y1 = std::min(map.SizeY - 1, range.LastY);
  if (x0 > x1 || y0 > y1 || image.format() != QImage::Format_RGB32) return;
  if (image.width() < map.SizeX * s || image.height() < map.SizeY * s) return;
  // A layer shows unless Hidden has its bit; NoFloors hides floors and ceilings whatever Hidden
  // says.
  auto shown = [&](TLayerSet layer) {
    if ((layer & (vlFloors | vlCeilings)) && look.NoFloors) return false;
    return !(look.Hidden & layer);
  };
  // The event and parameter places are refreshed only when marks show, and marked is consulted
  // only under the same condition.
  const bool marks = shown(vlEventMarks);
  if (marks) {
    FEvents.Refresh(map.MapEvents());
    FParams.Refresh(map.MapParams());
  }
  auto marked = [&](int x, int y) { return FEvents.Any(x, y) || FParams.Any(x, y); };
  const QRgb face = Rgb(ButtonFaceValue);
  // Walls need at least 2 pixels, since at 1 a wall's edge line would cover the whole cell.
  const bool items = shown(vlItems), walls = shown(vlWalls) && s >= 2;
  uchar *const bits = image.bits();
  const qsizetype bpl = image.bytesPerLine();
  // Rows are addressed through bytesPerLine, not width*4, so padded lines are respected.
  auto row = [&](int py) { return reinterpret_cast<QRgb *>(bits + qsizetype(py) * bpl); };
  // A mark fills the cell up to 2 pixels, its inside from 3.
  const int in0 = s >= 3 ? 1 : 0, in1 = s >= 3 ? s - 1 : s;
  // Fills the inner square: with s = 4 that is pixels 1 to 2 both ways (2 x 2 inside a one-pixel
  // border), with s = 3 the single middle pixel, and with s = 2 the whole 2 x 2 cell.
  auto mark = [&](int x, int y, QRgb colour) {
    // Row 0 lies at the bottom: with SizeY 10 and s 2, cell row 0 takes pixel rows 18 and 19.
    const int px = x * s, py = (map.SizeY - 1 - y) * s;
    for (int j = in0; j < in1; ++j) std::fill_n(row(py + j) + px + in0, in1 - in0, colour);
  };

  for (int x = x0; x <= x1; ++x) {
    for (int y = y0; y <= y1; ++y) {
      const TMapCell &cell = map.Cell(x, y);
      QRgb colour = None;
      // The ceilings kind shows only ceilings. The floors kind skips objects, and any other kind
      // shows an object over the floor.
      if (look.Kind == kiCeilings) {
        if (shown(vlCeilings)) colour = LayerColor(clCeilings, cell.Ceiling);
      } else {
        if (look.Kind != kiFloors && shown(vlObjects)) colour = LayerColor(clObjects, cell.Object);
        if (colour == None && shown(vlFloors)) colour = LayerColor(clFloors, cell.Floor);
      }
      if (colour == None) colour = face;
      const int px = x * s, py = (map.SizeY - 1 - y) * s;
      for (int j = 0; j < s; ++j) std::fill_n(row(py + j) + px, s, colour);
      if (walls) {
        // Side 0 draws the cell's top pixel row, 2 its bottom row, 1 its right column and 3 its
        // left column. Shared corner pixels keep the colour of the side drawn last.
        for (int side = 0; side < 4; ++side) {
          const QRgb w = LayerColor(clWalls, cell.Wall[side]);
          if (w == None) continue;
          switch (side) {
            case 0: std::fill_n(row(py) + px, s, w); break;
            case 2: std::fill_n(row(py + s - 1) + px, s, w); break;
            case 1:
            case 3:
              for (int j = 0; j < s; ++j) row(py + j)[px + (side == 1 ? s - 1 : 0)] = w;
              break;
          }
        }
      }
      // Items win over events: a cell with both shows only the item mark.
      if (items && cell.ItemCount > 0) mark(x, y, ItemMark);
      else if (marks && marked(x, y)) mark(x, y, MarkMark);
    }
  }
  // Counts cells of the clipped range, not pixels: a whole 256 x 256 map adds 65536.
  FCellsDrawn += uint64_t(x1 - x0 + 1) * uint64_t(y1 - y0 + 1);

  // Each NPC is marked on its area's Left/Top cell, and only when its "map" parameter equals this
  // map's name. NPC marks are drawn after all cells, so they cover item and event marks.
  if (shown(vlNPCs) && PlacedNPCs) {
    for (int i = 0; i < PlacedNPCs->Count(); ++i) {
      const TNPC *n = PlacedNPCs->NPC(i);
      const int x = n->Area.Left, y = n->Area.Top;
      if (x < x0 || x > x1 || y < y0 || y > y1) continue;
      if (n->Params->GetValue("map") == map.Name) mark(x, y, NPCMark);
    }
  }
  if (shown(vlMonsters) && map.Monsters) {
    // Outlines of the areas, only the pixels inside the range's cells.
    const QRect clip(x0 * s, (map.SizeY - 1 - y1) * s, (x1 - x0 + 1) * s, (y1 - y0 + 1) * s);
    auto put = [&](int px, int py) {
      if (clip.contains(px, py)) row(py)[px] = AreaLine;
    };
    for (int i = 0; i < map.Monsters->Count(); ++i) {
      const TArea &a = map.Monsters->Monster(i)->Area;
      // 64-bit edges keep large or odd areas from overflowing. Example with SizeY 10, s 2, Top 3,
      // Bottom 5: t = (9 - 5) * 2 = 8 and b = (10 - 3) * 2 - 1 = 13.
      const int64_t l = int64_t(a.Left) * s, r = (int64_t(a.Right) + 1) * s - 1;
      const int64_t t = (int64_t(map.SizeY) - 1 - a.Bottom) * s, b = (int64_t(map.SizeY) - a.Top) * s - 1;
      // Areas wholly outside the box, or inverted ones, draw nothing.
      if (r < clip.left() || l > clip.right() || b < clip.top() || t > clip.bottom() || l > r || t > b) continue;
      const int cl = int(std::max<int64_t>(l, clip.left())), cr = int(std::min<int64_t>(r, clip.right()));
      const int ct = int(std::max<int64_t>(t, clip.top())), cb = int(std::min<int64_t>(b, clip.bottom()));
      // An edge is drawn only where the clipped box still reaches the area's own edge, so an area
      // cut by the range gets no line along the cut.
      for (int px = cl; px <= cr; ++px) {
        if (t == ct) put(px, int(t));
        if (b == cb) put(px, int(b));
      }
      for (int py = ct; py <= cb; ++py) {
        if (l == cl) put(int(l), py);
        if (r == cr) put(int(r), py);
      }
    }
  }
}

// A new painter per picture, so element colours are always looked up afresh. The 1 x 1 minimum
// keeps an empty map's image valid, and Paint then leaves it button-face, because its range is
// empty.
QImage MinimapImage(const TMap &map, const TMinimapLook &look) {
  const int s = std::clamp(look.Scale, 1, 4);
  QImage image(std::max(1, map.SizeX * s), std::max(1, map.SizeY * s), QImage::Format_RGB32);
  image.fill(ColorOfValue(ButtonFaceValue));
  TMinimapPainter painter;
  painter.Paint(image, map, TCellRange::Whole(map.SizeX, map.SizeY), look);
  return image;
}
