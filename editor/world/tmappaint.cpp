// The map view's painting: a range of cells with the layers of the edit kind,
// the cursor, the marks of places that carry events or parameters, and the
// monsters' areas. Two techniques with the same inputs: cached (each cell
// composed off-screen from the elements' cached renderings, then copied) and
// direct (everything drawn straight onto the canvas).
#include <QImage>
#include <QPainter>
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <typeinfo>
#include <vector>

#include "dataset.h"
#include "gdirect.h"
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

// The first item (in list order) lying on each cell of the range: one pass over
// the items per paint instead of one per painted cell.
class TFirstItems {
public:
  TFirstItems(const TMap &map, const TClip &clip, bool wanted) : FClip(clip) {
    if (!wanted || clip.Empty() || !map.Items) return;
    FSlots.assign(size_t(clip.Width()) * size_t(clip.Height()), nullptr);
    for (int i = 0; i < map.Items->Count(); ++i) {
      TItem *item = map.Items->Item(i);
      if (item->X < clip.X0 || item->X > clip.X1 || item->Y < clip.Y0 || item->Y > clip.Y1) continue;
      TItem *&slot = FSlots[Index(item->X, item->Y)];
      if (!slot) slot = item;
    }
  }
  TItem *At(int x, int y) const { return FSlots.empty() ? nullptr : FSlots[Index(x, y)]; }

private:
  size_t Index(int x, int y) const { return size_t(x - FClip.X0) * size_t(FClip.Height()) + size_t(y - FClip.Y0); }
  TClip FClip;
  std::vector<TItem *> FSlots;
};

// A pixel coordinate of a monster area: the area comes from parameters and may
// hold any 32-bit value; far outside the view it only needs to stay outside.
int AreaCoord(int64_t v) { return int(std::clamp<int64_t>(v, -(int64_t(1) << 24), int64_t(1) << 24)); }

// Both techniques end with this, whatever the range: the whole map's monsters.
void PaintMonsterAreas(const TMap &map, QPainter &canvas, int kind, int c) {
  if (kind != kiMonsters || !map.Monsters || map.Monsters->Count() == 0) return;
  canvas.setBrush(QBrush(Col(White), Qt::FDiagPattern));
  canvas.setPen(Col(Yellow));
  const int64_t cell = c, sizeY = map.SizeY;
  for (int i = 0; i < map.Monsters->Count(); ++i) {
    const TArea &a = map.Monsters->Monster(i)->Area;
    // Rows count upwards, so Top (the lower row) gives the bottom edge.
    GdiRectangle(canvas, AreaCoord(a.Left * cell + 2), AreaCoord((sizeY - a.Top) * cell - 2),
                 AreaCoord((int64_t(a.Right) + 1) * cell - 2), AreaCoord((sizeY - a.Bottom - 1) * cell + 2));
  }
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
// (x, y), as drawing it with a painter does: its transparent pixels (the colour
// key, alpha 0) leave the image alone. False, having drawn nothing, for a
// rendering in a format this does not handle.
bool CopyRendering(uchar *bits, qsizetype bpl, int width, int height, const QImage &pic, int x, int y) {
  if (pic.format() != QImage::Format_ARGB32 && pic.format() != QImage::Format_ARGB32_Premultiplied) return false;
  const bool premultiplied = pic.format() == QImage::Format_ARGB32_Premultiplied;
  const int x0 = std::max(0, x), x1 = std::min(width, x + pic.width());
  const int y0 = std::max(0, y), y1 = std::min(height, y + pic.height());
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

// One column of cells being composed (see PaintCached).
struct TStrip {
  TStrip(int width, int height) : Image(width, height, QImage::Format_RGB32) {
    Bits = Image.bits();  // taken before a painter holds the image
    Bpl = Image.bytesPerLine();
  }

  // DrawAt (wp, at, at, orientation, zoom) of a floor, ceiling or object (at 2)
  // or a wall (at 0, orientation the side), for the cell whose top row in the
  // strip is `oy`. The plain element classes
  // draw their cached rendering, which is copied here without a painter; any
  // other drawing (direct drawing switched on, a class of its own) goes through
  // DrawAt with the painter `wp` placed on the cell.
  void Layer(QPainter &wp, TListedItem *e, int at, int oy, int orientation, int zoom) {
    if (!e) return;
    if (!DirectDraw) {
      const std::type_info &type = typeid(*e);
      const int index = TListedItem::PictureIndex(zoom);
      if (type == typeid(TFloor) || type == typeid(TMObject)) {
        const QImage *pic = e->PatternPictures[size_t(index)].get();
        if (!pic || pic->isNull()) return;
        if (CopyRendering(Bits, Bpl, Image.width(), Image.height(), *pic, at + zoom - 2, oy + at + zoom - 2)) return;
      } else if (type == typeid(TWall)) {
        if (orientation < 0 || orientation > 3) return;
        int sx, sy, dx, dy;
        TWall::SideGeometry(orientation, sx, sy, dx, dy);
        const QImage *pic = static_cast<TWall *>(e)->SidePictures[size_t(index)][size_t(orientation)].get();
        if (!pic || pic->isNull()) return;
        if (CopyRendering(Bits, Bpl, Image.width(), Image.height(), *pic, at + zoom * sx, oy + at + zoom * sy)) return;
      }
    }
    e->DrawAt(wp, at, at, orientation, zoom);
  }

  QImage Image;
  uchar *Bits = nullptr;
  qsizetype Bpl = 0;
};

// Walls, floors, ceilings and objects as the cells refer to them.
struct TLayerLibraries {
  const TListedList *Walls = LayerLibrary(0);
  const TListedList *Floors = LayerLibrary(1);
  const TListedList *Ceilings = LayerLibrary(2);
  const TListedList *Objects = LayerLibrary(3);
};
}  // namespace

TPlaceMarks::TPlaceMarks(const TParList &list, const TCellRange &range)
    : FEmpty(list.Count() == 0), FRange(range) {
  if (FEmpty || range.LastX < range.FirstX || range.LastY < range.FirstY) return;
  FHeight = range.LastY - range.FirstY + 1;
  FFlags.assign(size_t(range.LastX - range.FirstX + 1) * size_t(FHeight), 0);
  for (int i = 0; i < list.Count(); ++i) AddName(list.Par(i)->Name);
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

void TMap::PaintCached(QPainter &canvas, int kind, const TCellRange &range, bool noFloors) const {
  const int zoom = MapZoom, c = 13 * zoom;
  if (c <= 0) return;
  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing, false);
  const TClip clip = ClipTo(range, SizeX, SizeY);
  if (!clip.Empty()) {
    // The blank cell: a button-face square with a one-pixel grid outline.
    QImage blank(c, c, QImage::Format_RGB32);
    {
      QPainter b(&blank);
      b.setBrush(Col(ButtonFaceValue));
      b.setPen(Col(Grid));
      GdiRectangle(b, 0, 0, c, c);
    }
    // Each cell is composed in its own c x c part of a column strip (the work
    // bitmap of that cell), and the finished column is copied to the canvas at
    // once: the same pixels as copying cell by cell, at a fraction of the cost.
    // The strip is opaque, so the copy needs no blending.
    TStrip strip(c, clip.Height() * c);
    QPainter wp(&strip.Image);
    wp.setRenderHint(QPainter::Antialiasing, false);

    const TCellRange clipped{clip.X0, clip.X1, clip.Y0, clip.Y1};
    const TPlaceMarks events(MapEvents(), clipped), params(MapParams(), clipped);
    const TFirstItems firstItems(*this, clip, kind == kiItems);
    const TLayerLibraries lib;
    const QColor cursorColor = Col(Cursor), aqua = Col(Aqua), lime = Col(Lime);
    const size_t cellBytes = size_t(blank.sizeInBytes());

    for (int x = clip.X0; x <= clip.X1; ++x) {
      for (int y = clip.Y0; y <= clip.Y1; ++y) {
        const TCellMarks ev = events.At(x, y, kind), pa = params.At(x, y, kind);
        const TMapCell &cell = Cell(x, y);
        const bool atCursor = x == CursorX && y == CursorY;
        const int oy = (clip.Y1 - y) * c;  // the cell's top row in the strip
        std::memcpy(strip.Bits + size_t(oy) * size_t(strip.Bpl), blank.constBits(), cellBytes);
        wp.setTransform(QTransform::fromTranslate(0, oy));
        // Hatches start at the cell's corner, as on a bitmap of its own.
        wp.setBrushOrigin(0, 0);

        if (kind == kiCeilings) {
          if (!noFloors) strip.Layer(wp, LayerElement(lib.Ceilings, cell.Ceiling), 2, oy, 0, zoom);
        } else {
          if (!noFloors) strip.Layer(wp, LayerElement(lib.Floors, cell.Floor), 2, oy, 0, zoom);
          if (kind != kiFloors) strip.Layer(wp, LayerElement(lib.Objects, cell.Object), 2, oy, cell.Orientation, zoom);
          // A count left stale with no item on the cell draws nothing.
          if (kind == kiItems && cell.ItemCount > 0)
            if (TItem *item = firstItems.At(x, y)) item->DrawAt(wp, 1, 1, 0, zoom);
        }

        if (ev.Cell || pa.Cell) {
          wp.setPen(atCursor ? cursorColor : aqua);
          wp.setBrush(QBrush(lime, MarkHatch(ev.Cell, pa.Cell)));
          GdiRectangle(wp, 0, 0, c, c);
        } else if (kind != kiMaps && atCursor) {
          wp.setPen(cursorColor);
          wp.setBrush(Qt::NoBrush);
          if (kind != kiWalls) GdiRectangle(wp, 0, 0, c, c);
          else if (ValidSide(CursorSide)) SideMark(wp, CursorSide, zoom, 0, 0);
        }

        for (int s = 0; s < 4; ++s) {
          if (kind == kiWalls && (ev.Side[s] || pa.Side[s])) {
            // A side marked by parameters alone is outlined like one with events.
            wp.setPen(atCursor && s == CursorSide ? cursorColor : aqua);
            wp.setBrush(QBrush(lime, MarkHatch(ev.Side[s], pa.Side[s])));
            SideMark(wp, s, zoom, 0, 0);
          }
          strip.Layer(wp, LayerElement(lib.Walls, cell.Wall[s]), 0, oy, s, zoom);
        }
      }
      canvas.drawImage(x * c, (SizeY - clip.Y1 - 1) * c, strip.Image);
    }
  }
  PaintMonsterAreas(*this, canvas, kind, c);
  canvas.restore();
}

void TMap::PaintDirect(QPainter &canvas, int kind, const TCellRange &range, bool noFloors) const {
  const int zoom = MapZoom, c = 13 * zoom;
  if (c <= 0) return;
  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing, false);
  const TClip clip = ClipTo(range, SizeX, SizeY);
  if (!clip.Empty()) {
    // Only events mark cells here; parameters show in cached painting.
    const TPlaceMarks events(MapEvents(), TCellRange{clip.X0, clip.X1, clip.Y0, clip.Y1});
    const TFirstItems firstItems(*this, clip, kind == kiItems && !noFloors);
    const TLayerLibraries lib;
    const QColor face = Col(ButtonFaceValue), grid = Col(Grid), cursorColor = Col(Cursor), aqua = Col(Aqua),
                 lime = Col(Lime), yellow = Col(Yellow);
    // The end of each border line, in cell units: top, right, bottom, left.
    static const int cornerU[4] = {1, 1, 0, 0}, cornerV[4] = {0, 1, 1, 0};

    for (int x = clip.X0; x <= clip.X1; ++x) {
      for (int y = clip.Y0; y <= clip.Y1; ++y) {
        const TCellMarks ev = events.At(x, y, kind);
        const TMapCell &cell = Cell(x, y);
        const bool atCursor = x == CursorX && y == CursorY;
        const int px = x * c, py = (SizeY - y - 1) * c, px2 = px + c, py2 = py + c;

        canvas.setBrush(face);
        canvas.setPen(face);
        GdiRectangle(canvas, px + 1, py + 1, px2 - 1, py2 - 1);
        if (kind == kiCeilings || noFloors) {
          TListedItem *ceiling = noFloors ? nullptr : LayerElement(lib.Ceilings, cell.Ceiling);
          if (ceiling) {
            ceiling->DrawAt(canvas, px + 2, py + 2, 0, zoom);
          } else {
            canvas.setBrush(face);
            canvas.setPen(face);
            GdiRectangle(canvas, px + 1, py + 1, px2 - 1, py2 - 1);
          }
        } else {
          if (TListedItem *e = LayerElement(lib.Floors, cell.Floor)) e->DrawAt(canvas, px + 2, py + 2, 0, zoom);
          if (TListedItem *e = LayerElement(lib.Objects, cell.Object))
            e->DrawAt(canvas, px + 2, py + 2, cell.Orientation, zoom);
          if (kind == kiItems && cell.ItemCount > 0)
            if (TItem *item = firstItems.At(x, y)) item->DrawAt(canvas, px + 1, py + 1, 0, zoom);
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
          else if (cell.ItemCount > 0 && (kind == kiItems || kind == kiObjects)) pen = yellow;
          else if (ev.Cell || (kind == kiWalls && ev.Side[s])) pen = lime;
          canvas.setPen(pen);
          const int tx = px + cornerU[s] * c - cornerU[s], ty = py + cornerV[s] * c - cornerV[s];
          GdiLineTo(canvas, penX, penY, tx, ty);
          penX = tx;
          penY = ty;
          if (kind == kiWalls && ev.Side[s]) {
            canvas.setBrush(QBrush(lime, Qt::DiagCrossPattern));
            SideMark(canvas, s, zoom, px, py);
          }
          if (TListedItem *wall = LayerElement(lib.Walls, cell.Wall[s])) wall->DrawAt(canvas, px, py, s, zoom);
        }
      }
    }
  }
  PaintMonsterAreas(*this, canvas, kind, c);
  canvas.restore();
}
