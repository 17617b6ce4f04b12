// The map view's painting: a range of cells with the layers of the edit kind,
// the cursor, the marks of places that carry events or parameters, and the
// monsters' areas. Two techniques with the same inputs: cached (each cell
// composed off-screen from the elements' cached renderings, then copied) and
// direct (everything drawn straight onto the canvas).
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <cstdint>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "dataset.h"
#include "gdirect.h"
#include "mapblockcache.h"
#include "mappalette.h"
#include "tmap.h"
#include "tmapevents.h"

namespace {
using namespace MapPaintColors;

QColor Col(uint32_t value) { return ColorOfValue(value); }

// The range clipped to the map.
struct TClip {
  int X0, X1, Y0, Y1;
  bool Empty() const { return X0 > X1 || Y0 > Y1; }
  int Width() const { return X1 - X0 + 1; }
  int Height() const { return Y1 - Y0 + 1; }
};

TClip ClipTo(const TCellRange &r, int sizeX, int sizeY) {
  return TClip{std::max(0, r.FirstX), std::min(sizeX - 1, r.LastX), std::max(0, r.FirstY), std::min(sizeY - 1, r.LastY)};
}

// The element a cell byte refers to; none for 0 and for a byte beyond the end
// of the library (a stale reference left by a removed element).
TListedItem *LayerElement(const TListedList *library, uint8_t value) {
  if (value == 0 || !library || value > library->Count()) return nullptr;
  return library->Item(value - 1);
}

bool ValidSide(int side) { return side >= 0 && side < 4; }

// A side mark rectangle of the cell whose top-left pixel is (ox, oy).
void SideMark(QPainter &p, int side, int zoom, int ox, int oy) {
  const TStepRect &r = SideMarkSteps[side];
  GdiRectangle(p, ox + r.Left * zoom, oy + r.Top * zoom, ox + r.Right * zoom, oy + r.Bottom * zoom);
}

// Events alone hatch backwards, parameters alone forwards, both cross.
Qt::BrushStyle MarkHatch(bool events, bool params) {
  if (events && params) return Qt::DiagCrossPattern;
  return events ? Qt::BDiagPattern : Qt::FDiagPattern;
}

// A pixel coordinate of a monster area: the area comes from parameters and may
// hold any 32-bit value; far outside the view it only needs to stay outside.
int AreaCoord(int64_t v) { return int(std::clamp<int64_t>(v, -(int64_t(1) << 24), int64_t(1) << 24)); }

// The part of the painter's logical plane that can receive pixels: its device,
// narrowed by its clip. Empty when unknown (nothing may be left out then).
QRectF ReachableArea(const QPainter &canvas) {
  const QPaintDevice *device = canvas.device();
  if (!device) return QRectF();
  bool invertible = false;
  const QTransform toLogical = canvas.combinedTransform().inverted(&invertible);
  if (!invertible) return QRectF();
  // The transform reaches device pixels, the device's size is in logical ones
  // (a widget on a high-density screen): scale it up; too large only means
  // some areas are drawn that cannot show.
  const qreal ratio = std::max<qreal>(1, device->devicePixelRatioF());
  QRectF area = toLogical.mapRect(QRectF(0, 0, device->width() * ratio, device->height() * ratio));
  if (canvas.hasClipping()) area &= canvas.clipBoundingRect();
  // A pixel of margin against rounding of the mapped rectangle.
  return area.adjusted(-1, -1, 1, 1);
}

// Every monster's area in list order (an area covering no pixel is left out:
// it draws nothing).
std::vector<TAreaRect> MonsterAreaRects(const TMap &map, int c) {
  std::vector<TAreaRect> rects;
  if (!map.Monsters) return rects;
  rects.reserve(size_t(map.Monsters->Count()));
  const int64_t cell = c, sizeY = map.SizeY;
  const int n = map.Monsters->Count();
  for (int i = 0; i < n; ++i) {
    // Every paint reads every monster, each one a separate allocation: ask for
    // those ahead early, so that their memory is fetched side by side.
    if (i + 8 < n) __builtin_prefetch(&map.Monsters->Monster(i + 8)->Area);
    const TArea &a = map.Monsters->Monster(i)->Area;
    // Rows count upwards, so Top (the lower row) gives the bottom edge.
    const TAreaRect r{AreaCoord(a.Left * cell + 2), AreaCoord((sizeY - a.Top) * cell - 2),
                      AreaCoord((int64_t(a.Right) + 1) * cell - 2), AreaCoord((sizeY - a.Bottom - 1) * cell + 2)};
    if (r.X1 != r.X2 && r.Y1 != r.Y2) rects.push_back(r);
  }
  return rects;
}

void MonsterAreaPen(QPainter &p) {
  p.setBrush(QBrush(Col(White), Qt::FDiagPattern));
  p.setPen(Col(Yellow));
}

// Monster areas onto the canvas. Areas wholly outside the reachable part of
// the canvas would draw nothing and are left out (a big map has thousands), and
// so are those wholly inside `skip`, already drawn there.
void PaintMonsterAreas(QPainter &canvas, const std::vector<TAreaRect> &rects, const QRect &skip = QRect()) {
  if (rects.empty()) return;
  const QRectF reachF = ReachableArea(canvas);
  const QRect reach = reachF.isEmpty() ? QRect() : reachF.toAlignedRect();
  bool clipped = false;
  MonsterAreaPen(canvas);
  for (const TAreaRect &r : rects) {
    const QRect covered = r.Covered();
    if (!reach.isEmpty() && !covered.intersects(reach)) continue;
    if (!skip.isEmpty() && skip.contains(covered)) continue;
    if (!skip.isEmpty() && !clipped && covered.intersects(skip)) {
      // Where the blocks already hold the areas, drawing them again would put
      // earlier areas over later ones.
      const int far = 1 << 25;  // beyond every area coordinate
      const QRegion everywhere(QRect(QPoint(-far, -far), QPoint(far, far)));
      canvas.setClipRegion(everywhere.subtracted(QRegion(skip)), Qt::IntersectClip);
      clipped = true;
    }
    GdiRectangle(canvas, r.X1, r.Y1, r.X2, r.Y2);
  }
}

// Both techniques end with this, whatever the range: the whole map's monsters.
void PaintMonsterAreas(const TMap &map, QPainter &canvas, int kind, int c, TLayerSet hidden) {
  if (kind == kiMonsters && !(hidden & vlMonsters)) PaintMonsterAreas(canvas, MonsterAreaRects(map, c));
}

// A place number as CellPlace writes it: decimal digits, no leading zero.
// Numbers of more than six digits lie outside every map.
const char *PlaceNumber(const char *p, const char *end, int &value) {
  if (p == end || *p < '0' || *p > '9') return nullptr;
  if (*p == '0') {
    value = 0;
    return p + 1;  // "01" then fails on the separator, as the text search does
  }
  value = 0;
  for (int digits = 0; p != end && *p >= '0' && *p <= '9'; ++p) {
    if (++digits > 6) return nullptr;
    value = value * 10 + (*p - '0');
  }
  return p;
}

// Copies a cached pattern rendering into the opaque 32-bit image `bits` at
// (x, y), as drawing it with a painter clipped to `clip` does: its transparent
// pixels (the colour key, alpha 0) leave the image alone. False, having drawn
// nothing, for a rendering in a format this does not handle.
bool CopyRendering(uchar *bits, qsizetype bpl, const QRect &clip, const QImage &pic, int x, int y) {
  if (pic.format() != QImage::Format_ARGB32 && pic.format() != QImage::Format_ARGB32_Premultiplied) return false;
  const bool premultiplied = pic.format() == QImage::Format_ARGB32_Premultiplied;
  const int x0 = std::max(clip.left(), x), x1 = std::min(clip.right() + 1, x + pic.width());
  const int y0 = std::max(clip.top(), y), y1 = std::min(clip.bottom() + 1, y + pic.height());
  for (int row = y0; row < y1; ++row) {
    const QRgb *src = reinterpret_cast<const QRgb *>(pic.constScanLine(row - y)) + (x0 - x);
    QRgb *dst = reinterpret_cast<QRgb *>(bits + row * bpl) + x0;
    for (int i = 0, n = x1 - x0; i < n; ++i) {
      const QRgb v = src[i];
      const int a = qAlpha(v);
      if (a == 255) {
        dst[i] = v;
      } else if (a != 0) {
        // Pattern renderings are opaque or keyed; anything else is blended.
        const QRgb p = premultiplied ? v : qPremultiply(v);
        const QRgb d = dst[i];
        dst[i] = qRgb(qRed(p) + qRed(d) * (255 - a) / 255, qGreen(p) + qGreen(d) * (255 - a) / 255,
                      qBlue(p) + qBlue(d) * (255 - a) / 255);
      }
    }
  }
  return true;
}

// Walls, floors, ceilings and objects as the cells refer to them.
struct TLayerLibraries {
  const TListedList *Walls = LayerLibrary(clWalls);
  const TListedList *Floors = LayerLibrary(clFloors);
  const TListedList *Ceilings = LayerLibrary(clCeilings);
  const TListedList *Objects = LayerLibrary(clObjects);
};

// The cached rendering a layer element is drawn from: its pattern picture, or
// for a wall the strip of one side. Null when there is none.
const QImage *Rendering(const TListedItem *e, int side, int zoom) {
  const int index = TListedItem::PictureIndex(zoom);
  const QImage *pic = nullptr;
  if (typeid(*e) == typeid(TWall)) {
    if (side >= 0 && side < 4) pic = static_cast<const TWall *>(e)->SidePictures[size_t(index)][size_t(side)].get();
  } else {
    pic = e->PatternPictures[size_t(index)].get();
  }
  return pic && !pic->isNull() ? pic : nullptr;
}

// The plain element classes draw nothing but their cached rendering, so their
// pixels follow from that picture alone; any other class (or direct drawing)
// may draw what it likes.
bool DrawsItsRendering(const TListedItem *e) {
  const std::type_info &type = typeid(*e);
  return !DirectDraw && (type == typeid(TFloor) || type == typeid(TMObject) || type == typeid(TWall));
}

// Marks a look whose pixels cannot be told from it: such a cell is composed at
// every paint.
constexpr uint64_t Unknowable = ~uint64_t(0);

// What the cached painting draws for one cell, and the drawing itself, into an
// opaque image at any cell-sized place of it (a block of the cache).
class TCellComposer {
public:
  TCellComposer(const TMap &map, int kind, bool noFloors, TLayerSet hidden, int zoom, const TPlaceMarks &events,
                const TPlaceMarks &params, const TFirstItems &firstItems)
      : FMap(map), FKind(kind), FNoFloors(noFloors), FHidden(hidden), FZoom(zoom), FC(13 * zoom), FEvents(events),
        FParams(params), FFirstItems(firstItems) {
    FKeys.fill(NotLooked);
  }

  // The look of cell (x, y); `knowable` false when it does not decide the pixels.
  TCellLook Look(int x, int y, bool &knowable) {
    TCellLook look;
    const TMapCell &cell = FMap.Cell(x, y);
    const uint8_t bytes[9] = {cell.Wall[0], cell.Wall[1], cell.Wall[2], cell.Wall[3], cell.Floor,
                              cell.Ceiling, cell.Object,  cell.Orientation, cell.ItemCount};
    std::memcpy(look.Bytes, bytes, sizeof bytes);
    uint64_t unknown = 0;
    auto put = [&](int slot, uint64_t key) {
      look.Pictures[slot] = key;
      unknown |= key == Unknowable;
    };
    if (FKind == kiCeilings) {
      if (Shown(vlCeilings)) put(0, Key(2, cell.Ceiling, 0));
    } else {
      if (Shown(vlFloors)) put(0, Key(1, cell.Floor, 0));
      if (FKind != kiFloors && Shown(vlObjects)) put(1, Key(3, cell.Object, 0));
      if (FKind == kiItems && cell.ItemCount > 0 && Shown(vlItems)) put(6, ItemKey(FFirstItems.At(x, y)));
    }
    if (Shown(vlWalls))
      for (int s = 0; s < 4; ++s) put(2 + s, Key(0, cell.Wall[s], s));
    if (x == FMap.CursorX && y == FMap.CursorY)
      look.Cursor = uint8_t(1 + (ValidSide(FMap.CursorSide) ? FMap.CursorSide : 4));
    look.Marks = uint16_t(MarkBits(Marks(FEvents, x, y)) | MarkBits(Marks(FParams, x, y)) << 5);
    knowable = unknown == 0;
    return look;
  }

  // Cell (x, y) into `image` (whose bits are `bits`, a painter `wp` active on
  // it) with its top-left corner at (ox, oy): exactly the pixels a c x c work
  // bitmap of its own would get.
  void Compose(uchar *bits, qsizetype bpl, QPainter &wp, int ox, int oy, int x, int y) {
    const int c = FC, zoom = FZoom;
    const QImage &blank = Blank();
    for (int row = 0; row < c; ++row)
      std::memcpy(bits + size_t(oy + row) * size_t(bpl) + size_t(ox) * 4, blank.constScanLine(row), size_t(c) * 4);
    const QRect cellRect(ox, oy, c, c);
    wp.setTransform(QTransform::fromTranslate(ox, oy));
    // Nothing may spill into the neighbours, as nothing leaves a bitmap of its own.
    wp.setClipRect(0, 0, c, c);
    // Hatches start at the cell's corner, as on a bitmap of its own.
    wp.setBrushOrigin(0, 0);

    const TCellMarks ev = Marks(FEvents, x, y), pa = Marks(FParams, x, y);
    const TMapCell &cell = FMap.Cell(x, y);
    const bool atCursor = x == FMap.CursorX && y == FMap.CursorY;
    auto layer = [&](TListedItem *e, int at, int orientation) {
      if (!e) return;
      if (!DirectDraw) {
        const std::type_info &type = typeid(*e);
        if (type == typeid(TFloor) || type == typeid(TMObject)) {
          const QImage *pic = Rendering(e, orientation, zoom);
          if (!pic) return;
          if (CopyRendering(bits, bpl, cellRect, *pic, ox + at + zoom - 2, oy + at + zoom - 2)) return;
        } else if (type == typeid(TWall)) {
          if (orientation < 0 || orientation > 3) return;
          int sx, sy, dx, dy;
          TWall::SideGeometry(orientation, sx, sy, dx, dy);
          const QImage *pic = Rendering(e, orientation, zoom);
          if (!pic) return;
          if (CopyRendering(bits, bpl, cellRect, *pic, ox + at + zoom * sx, oy + at + zoom * sy)) return;
        }
      }
      e->DrawAt(wp, at, at, orientation, zoom);
    };

    if (FKind == kiCeilings) {
      if (Shown(vlCeilings)) layer(LayerElement(FLib.Ceilings, cell.Ceiling), 2, 0);
    } else {
      if (Shown(vlFloors)) layer(LayerElement(FLib.Floors, cell.Floor), 2, 0);
      if (FKind != kiFloors && Shown(vlObjects)) layer(LayerElement(FLib.Objects, cell.Object), 2, cell.Orientation);
      // A count left stale with no item on the cell draws nothing.
      if (FKind == kiItems && cell.ItemCount > 0 && Shown(vlItems))
        if (TItem *item = FFirstItems.At(x, y)) item->DrawAt(wp, 1, 1, 0, zoom);
    }

    if (ev.Cell || pa.Cell) {
      wp.setPen(atCursor ? FCursorColor : FAqua);
      wp.setBrush(QBrush(FLime, MarkHatch(ev.Cell, pa.Cell)));
      GdiRectangle(wp, 0, 0, c, c);
    } else if (FKind != kiMaps && atCursor) {
      wp.setPen(FCursorColor);
      wp.setBrush(Qt::NoBrush);
      if (FKind != kiWalls) GdiRectangle(wp, 0, 0, c, c);
      else if (ValidSide(FMap.CursorSide)) SideMark(wp, FMap.CursorSide, zoom, 0, 0);
    }

    for (int s = 0; s < 4; ++s) {
      if (FKind == kiWalls && (ev.Side[s] || pa.Side[s])) {
        // A side marked by parameters alone is outlined like one with events.
        wp.setPen(atCursor && s == FMap.CursorSide ? FCursorColor : FAqua);
        wp.setBrush(QBrush(FLime, MarkHatch(ev.Side[s], pa.Side[s])));
        SideMark(wp, s, zoom, 0, 0);
      }
      if (Shown(vlWalls)) layer(LayerElement(FLib.Walls, cell.Wall[s]), 0, s);
    }
  }

private:
  // Floors and ceilings also go with the "Paint floors" switch.
  bool Shown(TLayerSet layer) const {
    if ((layer & (vlFloors | vlCeilings)) && FNoFloors) return false;
    return !(FHidden & layer);
  }
  TCellMarks Marks(const TPlaceMarks &marks, int x, int y) const {
    return FHidden & vlEventMarks ? TCellMarks{} : marks.At(x, y, FKind);
  }

  static constexpr uint64_t NotLooked = Unknowable - 1;

  static uint16_t MarkBits(const TCellMarks &m) {
    return uint16_t(m.Side[0] | m.Side[1] << 1 | m.Side[2] << 2 | m.Side[3] << 3 | m.Cell << 4);
  }

  // The key of what layer kind `k` (0 walls, 1 floors, 2 ceilings, 3 objects)
  // draws for cell byte `value` (and wall side `side`): 0 for nothing, the
  // rendering's cache key, or Unknowable. Looked up once per paint.
  uint64_t Key(int k, uint8_t value, int side) {
    uint64_t &key = FKeys[size_t(k == 0 ? side : 3 + k) * 256 + value];
    if (key != NotLooked) return key;
    const TListedList *libs[4] = {FLib.Walls, FLib.Floors, FLib.Ceilings, FLib.Objects};
    const TListedItem *e = LayerElement(libs[k], value);
    if (!e) key = 0;
    else if (!DrawsItsRendering(e)) key = Unknowable;
    else if (const QImage *pic = Rendering(e, side, FZoom)) key = uint64_t(pic->cacheKey());
    else key = 0;
    return key;
  }

  // An item draws its definition's picture; anything else is Unknowable.
  static uint64_t ItemKey(const TItem *item) {
    if (!item) return 0;
    if (typeid(*item) != typeid(TItem) || DirectDraw) return Unknowable;
    const TItemDef *def = item->Def;
    if (!def) return 0;
    if (typeid(*def) != typeid(TItemDef)) return Unknowable;
    return def->Image && !def->Image->isNull() ? uint64_t(def->Image->cacheKey()) : 0;
  }

  // The blank cell: a button-face square with a one-pixel grid outline.
  const QImage &Blank() {
    if (FBlank.isNull()) {
      FBlank = QImage(FC, FC, QImage::Format_RGB32);
      QPainter b(&FBlank);
      b.setBrush(Col(ButtonFaceValue));
      b.setPen(Col(FHidden & vlGrid ? ButtonFaceValue : Grid));
      GdiRectangle(b, 0, 0, FC, FC);
    }
    return FBlank;
  }

  const TMap &FMap;
  const int FKind;
  const bool FNoFloors;
  const TLayerSet FHidden;
  const int FZoom, FC;
  const TPlaceMarks &FEvents, &FParams;
  const TFirstItems &FFirstItems;
  const TLayerLibraries FLib;
  const QColor FCursorColor = Col(Cursor), FAqua = Col(Aqua), FLime = Col(Lime);
  // Walls by side (4 x 256), then floors, ceilings, objects (256 each).
  std::array<uint64_t, 7 * 256> FKeys;
  QImage FBlank;
};

// Cells per block edge: blocks of about 600 pixels, at most 16 cells.
int BlockEdge(int c) { return std::clamp(640 / c, 1, 16); }
}  // namespace

TPlaceMarks::TPlaceMarks(const TParList &list, const TCellRange &range) { Build(list, range); }

void TPlaceMarks::Build(const TParList &list, const TCellRange &range) {
  FEmpty = list.Count() == 0;
  FRange = range;
  FHeight = 0;
  FFlags.clear();
  FRevision = 0;
  if (FEmpty || range.LastX < range.FirstX || range.LastY < range.FirstY) return;
  FHeight = range.LastY - range.FirstY + 1;
  FFlags.assign(size_t(range.LastX - range.FirstX + 1) * size_t(FHeight), 0);
  for (int i = 0; i < list.Count(); ++i) AddName(list.Par(i)->Name);
}

void TPlaceMarks::Refresh(const TParList &list) {
  if (FRevision == list.Revision()) return;
  Build(list, TCellRange::Whole(MaxMapSize, MaxMapSize));
  FRevision = list.Revision();
}

void TPlaceMarks::AddName(const std::string &name) {
  const char *const end = name.data() + name.size();
  for (const char *open = name.data(); (open = static_cast<const char *>(std::memchr(open, '[', size_t(end - open))));
       ++open) {
    int x = 0, y = 0;
    const char *p = PlaceNumber(open + 1, end, x);
    if (!p || p == end || *p != ',') continue;
    p = PlaceNumber(p + 1, end, y);
    if (!p || p == end) continue;
    if (x < FRange.FirstX || x > FRange.LastX || y < FRange.FirstY || y > FRange.LastY) continue;
    uint8_t &flags = FFlags[size_t(x - FRange.FirstX) * size_t(FHeight) + size_t(y - FRange.FirstY)];
    if (*p == ']') {
      flags |= 0x10;
    } else if (*p == ',' && end - p >= 3 && p[1] >= '0' && p[1] <= '3' && p[2] == ']') {
      flags |= uint8_t(1u << (p[1] - '0'));
    }
  }
}

TCellMarks TPlaceMarks::At(int x, int y, int kind) const {
  TCellMarks m;
  if (FEmpty || kind >= kiItems || FFlags.empty()) return m;
  if (x < FRange.FirstX || x > FRange.LastX || y < FRange.FirstY || y > FRange.LastY) return m;
  const uint8_t flags = FFlags[size_t(x - FRange.FirstX) * size_t(FHeight) + size_t(y - FRange.FirstY)];
  if (kind == kiWalls) {
    for (int s = 0; s < 4; ++s) m.Side[s] = (flags >> s) & 1;
  } else {
    m.Cell = (flags & 0x10) != 0;
  }
  return m;
}

void TFirstItems::Refresh(const TItemList *items, uint64_t moves) {
  if (!items) {
    FItems = nullptr;
    FFirst.clear();
    return;
  }
  if (FItems == items && FRevision == items->Revision() && FMoves == moves) return;
  FItems = items;
  FRevision = items->Revision();
  FMoves = moves;
  FFirst.assign(size_t(MaxMapSize) * MaxMapSize, -1);
  for (int i = items->Count() - 1; i >= 0; --i) {
    const TItem *item = items->Item(i);
    if (item->X >= 0 && item->X < MaxMapSize && item->Y >= 0 && item->Y < MaxMapSize)
      FFirst[size_t(item->X) * MaxMapSize + size_t(item->Y)] = i;
  }
}

TItem *TFirstItems::At(int x, int y) const {
  if (FFirst.empty() || x < 0 || x >= MaxMapSize || y < 0 || y >= MaxMapSize) return nullptr;
  const int32_t i = FFirst[size_t(x) * MaxMapSize + size_t(y)];
  return i < 0 ? nullptr : FItems->Item(i);
}

void TMap::PaintCached(QPainter &canvas, int kind, const TCellRange &range, bool noFloors, TLayerSet hidden) const {
  const int zoom = MapZoom, c = 13 * zoom;
  if (c <= 0) return;
  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing, false);
  const TClip clip = ClipTo(range, SizeX, SizeY);
  if (!clip.Empty()) {
    FEventMarks.Refresh(MapEvents());
    FParamMarks.Refresh(MapParams());
    if (kind == kiItems) FFirstItems.Refresh(Items.get(), FItemMoves);
    TCellComposer composer(*this, kind, noFloors, hidden, zoom, FEventMarks, FParamMarks, FFirstItems);
    const QRgb face = Col(ButtonFaceValue).rgb();
    const int edge = BlockEdge(c);
    TMapBlockCache &cache = MapBlocks();
    const int bx0 = clip.X0 / edge, bx1 = clip.X1 / edge, by0 = clip.Y0 / edge, by1 = clip.Y1 / edge;

    // Monster areas are kept in the blocks as well, where copying them gives
    // the pixels drawing them on the canvas would: the canvas shifts by whole
    // pixels and draws plainly. The areas touching each block are compared,
    // like the cells' looks.
    const QTransform &toDevice = canvas.combinedTransform();
    const bool withAreas = kind == kiMonsters && !(hidden & vlMonsters) && toDevice.type() <= QTransform::TxTranslate &&
                           toDevice.dx() == std::floor(toDevice.dx()) && toDevice.dy() == std::floor(toDevice.dy()) &&
                           canvas.compositionMode() == QPainter::CompositionMode_SourceOver && canvas.opacity() == 1.0;
    std::vector<TAreaRect> areaRects;
    std::vector<std::vector<TAreaRect>> blockAreas;
    const QPoint hatchOrigin = canvas.brushOrigin();
    auto blockIndex = [&](int bx, int by) { return size_t(bx - bx0) * size_t(by1 - by0 + 1) + size_t(by - by0); };
    // A block's top-left pixel on the canvas; its top row of cells is its highest y.
    auto blockAt = [&](int bx, int by) { return QPoint(bx * edge * c, (SizeY - (by + 1) * edge) * c); };
    if (withAreas) {
      areaRects = MonsterAreaRects(*this, c);
      blockAreas.resize(size_t(bx1 - bx0 + 1) * size_t(by1 - by0 + 1));
      const QRect allBlocks = QRect(blockAt(bx0, by1), QSize(edge * c, edge * c))
                                  .united(QRect(blockAt(bx1, by0), QSize(edge * c, edge * c)));
      for (const TAreaRect &r : areaRects) {
        const QRect covered = r.Covered();
        if (!allBlocks.intersects(covered)) continue;
        for (int bx = bx0; bx <= bx1; ++bx)
          for (int by = by0; by <= by1; ++by)
            if (QRect(blockAt(bx, by), QSize(edge * c, edge * c)).intersects(covered))
              blockAreas[blockIndex(bx, by)].push_back(r);
      }
    }

    // A cell whose look was found at an earlier paint is current without
    // finding it again while its bytes are the same and nothing else that
    // decides looks changed: not the libraries or their pictures, the lists
    // marking places, the map's size, nor (for the cells it leaves or enters)
    // the cursor. The items' pictures are not followed this way: the items
    // kind looks at every cell.
    TBlockInputs inputs{SizeX, SizeY, MapEvents().Revision(), MapParams().Revision()};
    for (TCellLayer k : CellLayers)
      if (const TListedList *library = LayerLibrary(k)) inputs.Libraries[k] = library->Revision();
    inputs.Pictures = PatternPicturesRevision();
    inputs.Direct = DirectDraw;
    const bool verify = kind != kiItems;

    // Each block's cells inside the range are brought up to date (composed
    // again where their look changed), then that part of the block is copied
    // to the canvas at once. Blocks are opaque, so the copy needs no blending.
    for (int bx = bx0; bx <= bx1; ++bx) {
      for (int by = by0; by <= by1; ++by) {
        TMapBlockCache::TBlock &block = cache.Block({this, kind, zoom, noFloors, withAreas, bx, by, hidden}, edge, c);
        const std::vector<TAreaRect> *areas = withAreas ? &blockAreas[blockIndex(bx, by)] : nullptr;
        // Areas are kept in canvas coordinates: a block that moved on the canvas
        // (the map's height changed) holds its hatch at another phase.
        const QPoint origin = blockAt(bx, by);
        if (block.Face != face ||
            (areas && (block.Areas != *areas || block.HatchOrigin != hatchOrigin || block.Origin != origin))) {
          std::fill(block.Composed.begin(), block.Composed.end(), 0);
          std::fill(block.Verified.begin(), block.Verified.end(), 0);
          block.Face = face;
          if (areas) {
            block.Areas = *areas;
            block.HatchOrigin = hatchOrigin;
            block.Origin = origin;
          }
        }
        const int x0 = std::max(clip.X0, bx * edge), x1 = std::min(clip.X1, bx * edge + edge - 1);
        const int y0 = std::max(clip.Y0, by * edge), y1 = std::min(clip.Y1, by * edge + edge - 1);
        const int top = by * edge + edge - 1;
        const QPoint at0 = blockAt(bx, by);
        auto cellIndex = [&](int x, int y) { return size_t(x - bx * edge) * size_t(edge) + size_t(y - by * edge); };
        auto inBlock = [&](int x, int y) {
          return x >= bx * edge && x < bx * edge + edge && y >= by * edge && y < by * edge + edge;
        };
        if (!(block.Inputs == inputs)) {
          std::fill(block.Verified.begin(), block.Verified.end(), 0);
          block.Inputs = inputs;
        }
        if (block.CursorX != CursorX || block.CursorY != CursorY || block.CursorSide != CursorSide) {
          if (inBlock(block.CursorX, block.CursorY)) block.Verified[cellIndex(block.CursorX, block.CursorY)] = 0;
          if (inBlock(CursorX, CursorY)) block.Verified[cellIndex(CursorX, CursorY)] = 0;
          block.CursorX = CursorX;
          block.CursorY = CursorY;
          block.CursorSide = CursorSide;
        }
        uchar *bits = nullptr;
        qsizetype bpl = 0;
        std::optional<QPainter> wp;
        for (int x = x0; x <= x1; ++x) {
          for (int y = y0; y <= y1; ++y) {
            const size_t at = cellIndex(x, y);
            const TMapCell &cell = Cell(x, y);
            if (verify && block.Verified[at] && std::memcmp(&block.Cells[at], &cell, sizeof cell) == 0) continue;
            bool knowable = true;
            const TCellLook look = composer.Look(x, y, knowable);
            block.Cells[at] = cell;
            if (block.Composed[at] && block.Looks[at] == look) {
              block.Verified[at] = 1;
              continue;
            }
            if (!wp) {
              bits = block.Image.bits();  // taken before a painter holds the image
              bpl = block.Image.bytesPerLine();
              wp.emplace(&block.Image);
              wp->setRenderHint(QPainter::Antialiasing, false);
            }
            composer.Compose(bits, bpl, *wp, (x - bx * edge) * c, (top - y) * c, x, y);
            if (areas && !areas->empty()) {
              // The areas over this cell, in the canvas's coordinates and hatch.
              const QRect cellRect(x * c, (SizeY - 1 - y) * c, c, c);
              wp->setTransform(QTransform::fromTranslate(-at0.x(), -at0.y()));
              wp->setClipRect(cellRect);
              wp->setBrushOrigin(hatchOrigin);
              MonsterAreaPen(*wp);
              for (const TAreaRect &r : *areas)
                if (r.Covered().intersects(cellRect)) GdiRectangle(*wp, r.X1, r.Y1, r.X2, r.Y2);
            }
            block.Looks[at] = look;
            block.Composed[at] = knowable;
            block.Verified[at] = knowable;
          }
        }
        wp.reset();
        canvas.drawImage(QPoint(x0 * c, (SizeY - 1 - y1) * c), block.Image,
                         QRect((x0 - bx * edge) * c, (top - y1) * c, (x1 - x0 + 1) * c, (y1 - y0 + 1) * c));
      }
    }
    if (withAreas) {
      // Only what lies outside the painted cells is left to draw.
      PaintMonsterAreas(canvas, areaRects,
                        QRect(clip.X0 * c, (SizeY - 1 - clip.Y1) * c, clip.Width() * c, clip.Height() * c));
      canvas.restore();
      return;
    }
  }
  PaintMonsterAreas(*this, canvas, kind, c, hidden);
  canvas.restore();
}

void TMap::PaintDirect(QPainter &canvas, int kind, const TCellRange &range, bool noFloors, TLayerSet hidden) const {
  const int zoom = MapZoom, c = 13 * zoom;
  if (c <= 0) return;
  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing, false);
  const TClip clip = ClipTo(range, SizeX, SizeY);
  if (!clip.Empty()) {
    // Only events mark cells here; parameters show in cached painting.
    FEventMarks.Refresh(MapEvents());
    const TPlaceMarks &events = FEventMarks;
    if (kind == kiItems && !noFloors) FFirstItems.Refresh(Items.get(), FItemMoves);
    const TLayerLibraries lib;
    const QColor face = Col(ButtonFaceValue), grid = Col(Grid), cursorColor = Col(Cursor), aqua = Col(Aqua),
                 lime = Col(Lime), yellow = Col(Yellow);
    // The end of each border line, in cell units: top, right, bottom, left.
    static const int cornerU[4] = {1, 1, 0, 0}, cornerV[4] = {0, 1, 1, 0};

    for (int x = clip.X0; x <= clip.X1; ++x) {
      for (int y = clip.Y0; y <= clip.Y1; ++y) {
        const TCellMarks ev = hidden & vlEventMarks ? TCellMarks{} : events.At(x, y, kind);
        const TMapCell &cell = Cell(x, y);
        const bool atCursor = x == CursorX && y == CursorY;
        const int px = x * c, py = (SizeY - y - 1) * c, px2 = px + c, py2 = py + c;

        canvas.setBrush(face);
        canvas.setPen(face);
        GdiRectangle(canvas, px + 1, py + 1, px2 - 1, py2 - 1);
        if (kind == kiCeilings || noFloors) {
          TListedItem *ceiling = noFloors || (hidden & vlCeilings) ? nullptr : LayerElement(lib.Ceilings, cell.Ceiling);
          if (ceiling) {
            ceiling->DrawAt(canvas, px + 2, py + 2, 0, zoom);
          } else {
            canvas.setBrush(face);
            canvas.setPen(face);
            GdiRectangle(canvas, px + 1, py + 1, px2 - 1, py2 - 1);
          }
        } else {
          if (TListedItem *e = hidden & vlFloors ? nullptr : LayerElement(lib.Floors, cell.Floor))
            e->DrawAt(canvas, px + 2, py + 2, 0, zoom);
          if (TListedItem *e = hidden & vlObjects ? nullptr : LayerElement(lib.Objects, cell.Object))
            e->DrawAt(canvas, px + 2, py + 2, cell.Orientation, zoom);
          if (kind == kiItems && cell.ItemCount > 0 && !(hidden & vlItems))
            if (TItem *item = FFirstItems.At(x, y)) item->DrawAt(canvas, px + 1, py + 1, 0, zoom);
        }

        if (kind == kiWalls && atCursor && ValidSide(CursorSide)) {
          canvas.setPen(cursorColor);
          canvas.setBrush(Qt::NoBrush);
          SideMark(canvas, CursorSide, zoom, px, py);
        }

        int penX = px, penY = py;
        if (ev.Cell) {
          canvas.setPen(lime);
          canvas.setBrush(QBrush(aqua, Qt::BDiagPattern));
          GdiRectangle(canvas, px, py, px2, py2);
        }

        for (int s = 0; s < 4; ++s) {
          QColor pen = grid;
          if (kind != kiMaps && atCursor && (kind != kiWalls || s == CursorSide)) pen = cursorColor;
          else if (cell.ItemCount > 0 && (kind == kiItems || kind == kiObjects) && !(hidden & vlItems)) pen = yellow;
          else if (ev.Cell || (kind == kiWalls && ev.Side[s])) pen = lime;
          else if (hidden & vlGrid) pen = face;
          canvas.setPen(pen);
          const int tx = px + cornerU[s] * c - cornerU[s], ty = py + cornerV[s] * c - cornerV[s];
          GdiLineTo(canvas, penX, penY, tx, ty);
          penX = tx;
          penY = ty;
          if (kind == kiWalls && ev.Side[s]) {
            canvas.setBrush(QBrush(lime, Qt::DiagCrossPattern));
            SideMark(canvas, s, zoom, px, py);
          }
          if (TListedItem *wall = hidden & vlWalls ? nullptr : LayerElement(lib.Walls, cell.Wall[s]))
            wall->DrawAt(canvas, px, py, s, zoom);
        }
      }
    }
  }
  PaintMonsterAreas(*this, canvas, kind, c, hidden);
  canvas.restore();
}
