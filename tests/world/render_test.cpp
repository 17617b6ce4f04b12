#include <QPainter>
#include <memory>

#include "world/elementkinds.h"
#include "worldfixture.h"

namespace {

using RenderTest = WorldTest;

QRgb Px(const QImage &img, int x, int y) { return img.pixel(x, y); }
// Turns a palette index into the RGB its current MapPalette entry gives through ColorOfValue, so
// expectations follow whatever the test wrote into the palette.
QRgb Palette(int v) { return ColorOfValue(MapPalette[size_t(v)]).rgb(); }

TEST_F(RenderTest, FloorPatternRendersAtZoomOneAndAtTheMapZoom) {
  // With the map zoom at 3 the map-zoom picture is 33 by 33; slot 1 holds the zoom-1 picture and
  // slot 0 the map-zoom one, as the size checks below show.
  MapZoom = 3;
  TFloors floors;
  auto *f = static_cast<TListedItem *>(floors.Add(floors.NewItem()));
  f->Pattern[0][0] = 10;  // red
  f->Pattern[0][1] = 17;  // first user colour
  f->Pattern[10][10] = 16;
  // The palette entry is set after the pattern but before RenderPattern, and the expected colour
  // below shows rendering reads it at that point.
  MapPalette[17] = 0x123456;
  f->RenderPattern();
  ASSERT_TRUE(f->PatternPictures[1]);
  ASSERT_TRUE(f->PatternPictures[0]);
  const QImage &z1 = *f->PatternPictures[1];
  const QImage &z3 = *f->PatternPictures[0];
  EXPECT_EQ(z1.size(), QSize(11, 11));
  EXPECT_EQ(z3.size(), QSize(33, 33));
  EXPECT_EQ(Px(z1, 0, 0), Palette(10));
  // 0x123456 comes out as red 0x56, green 0x34, blue 0x12: the stored value holds red in its
  // lowest byte.
  EXPECT_EQ(Px(z1, 1, 0), qRgb(0x56, 0x34, 0x12));
  EXPECT_EQ(qAlpha(Px(z1, 2, 0)), 0) << "value 0 is transparent";
  EXPECT_EQ(Px(z1, 10, 10), Palette(16));
  // At zoom 3 each pattern cell becomes a 3 by 3 block, so cell (0,1) covers x 3 to 5 and the
  // untouched cell (0,2) covers x 6 to 8.
  for (int dx = 0; dx < 3; ++dx)
    for (int dy = 0; dy < 3; ++dy) {
      EXPECT_EQ(Px(z3, dx, dy), Palette(10));
      EXPECT_EQ(Px(z3, 3 + dx, dy), qRgb(0x56, 0x34, 0x12));
      EXPECT_EQ(qAlpha(Px(z3, 6 + dx, dy)), 0);
    }

  // Drawn one zoom step inside the cell corner; transparent cells leave the canvas alone.
  QImage canvas(60, 60, QImage::Format_ARGB32);
  canvas.fill(Qt::white);
  {
    QPainter p(&canvas);
    f->DrawAt(p, 2 + 10, 2 + 10, 0, 3);
  }
  // The first picture pixel lands at (13,13) while (12,12) keeps the white fill; 6 pixels further
  // right lies cell (0,2), whose value 0 leaves the canvas white.
  EXPECT_EQ(Px(canvas, 13, 13), Palette(10));
  EXPECT_EQ(Px(canvas, 12, 12), qRgb(255, 255, 255));
  EXPECT_EQ(Px(canvas, 13 + 6, 13), qRgb(255, 255, 255));
}

TEST_F(RenderTest, PatternValuesBeyondThePaletteAreARangeError) {
  TObjects objects;
  auto *o = static_cast<TListedItem *>(objects.Add(objects.NewItem()));
  // 34 lies beyond the palette, so RenderPattern must throw instead of rendering the cell.
  o->Pattern[3][3] = 34;
  EXPECT_THROW(o->RenderPattern(), std::out_of_range);
}

TEST_F(RenderTest, WallShowsLineZeroOnlyAlongEachSide) {
  MapZoom = 2;
  TWalls walls;
  auto *w = static_cast<TWall *>(walls.Add(walls.NewItem()));
  for (int c = 0; c < 11; ++c) w->Pattern[0][c] = uint8_t(c % 2 ? 10 : 13);
  w->RenderPattern();
  const QImage top = *w->SidePictures[0][0];
  const QImage right = *w->SidePictures[0][1];
  // The first index picks the zoom slot and the second the side: sides 0 and 2 lie flat, sides 1
  // and 3 stand upright, slot 0 at zoom 2 and slot 1 at zoom 1.
  EXPECT_EQ(top.size(), QSize(22, 2));
  EXPECT_EQ(right.size(), QSize(2, 22));
  EXPECT_EQ(w->SidePictures[1][2]->size(), QSize(11, 1));
  EXPECT_EQ(w->SidePictures[1][3]->size(), QSize(1, 11));
  EXPECT_EQ(Px(top, 0, 0), Palette(13));
  EXPECT_EQ(Px(top, 2, 1), Palette(10));
  EXPECT_EQ(Px(right, 1, 2), Palette(10));

  // Line 2 is stored but not drawn: the renderings stay the same.
  for (int c = 0; c < 11; ++c) w->Pattern[2][c] = 16;
  w->RenderPattern();
  EXPECT_EQ(*w->SidePictures[0][0], top);
  EXPECT_EQ(*w->SidePictures[0][1], right);

  // Placement within a cell of 13 zoom steps: side 1 starts at step (12, 1).
  QImage canvas(40, 40, QImage::Format_ARGB32);
  canvas.fill(Qt::white);
  {
    QPainter p(&canvas);
    // At zoom 2 side 1 begins at step (12,1), pixel (24,2), and side 2 at step (1,12), pixel
    // (2,24); both start with column 0's colour 13, and the pixel just before each stays white.
    w->DrawAt(p, 0, 0, 1, 2);
    w->DrawAt(p, 0, 0, 2, 2);
  }
  EXPECT_EQ(Px(canvas, 24, 2), Palette(13));
  EXPECT_EQ(Px(canvas, 23, 2), qRgb(255, 255, 255));
  EXPECT_EQ(Px(canvas, 2, 24), Palette(13));
  EXPECT_EQ(Px(canvas, 2, 23), qRgb(255, 255, 255));
}

TEST_F(RenderTest, DirectDrawPlacesAWallByTheIntegerDivisionOfTheOrigin) {
  // No RenderPattern call precedes the drawing, so the wall is drawn from its pattern.
  DirectDraw = true;
  TWalls walls;
  auto *w = static_cast<TWall *>(walls.Add(walls.NewItem()));
  for (int c = 0; c < 11; ++c) w->Pattern[0][c] = 10;
  QImage canvas(60, 60, QImage::Format_ARGB32);
  canvas.fill(Qt::white);
  {
    QPainter p(&canvas);
    w->DrawAt(p, 7, 7, 0, 3);  // 7 div 3 = 2 steps: the strip starts at step (3, 2)
  }
  EXPECT_EQ(Px(canvas, 9, 6), Palette(10));
  EXPECT_EQ(Px(canvas, 8, 6), qRgb(255, 255, 255));
  EXPECT_EQ(Px(canvas, 9, 5), qRgb(255, 255, 255));
  // The strip is 11 cells of 3 pixels starting at x 9, so it ends at x 41, and its three rows end
  // at y 8.
  EXPECT_EQ(Px(canvas, 41, 8), Palette(10));
  EXPECT_EQ(Px(canvas, 42, 8), qRgb(255, 255, 255));
}

TEST_F(RenderTest, DirectDrawSkipsTransparentCells) {
  DirectDraw = true;
  TFloors floors;
  auto *f = static_cast<TListedItem *>(floors.Add(floors.NewItem()));
  f->Pattern[0][0] = 1;
  QImage canvas(40, 40, QImage::Format_ARGB32);
  canvas.fill(Qt::white);
  {
    QPainter p(&canvas);
    f->DrawAt(p, 2, 2, 0, 2);
  }
  // Origin 2 at zoom 2 is step 1, so cell (0,0) fills pixels 2 to 3 in black, while cell (0,1) at
  // x 4 is skipped and stays white.
  EXPECT_EQ(Px(canvas, 2, 2), qRgb(0, 0, 0));
  EXPECT_EQ(Px(canvas, 3, 3), qRgb(0, 0, 0));
  EXPECT_EQ(Px(canvas, 4, 2), qRgb(255, 255, 255));
}

TEST_F(RenderTest, RenderAllRendersEveryElementOfTheList) {
  TCeilings ceilings;
  for (int i = 0; i < 3; ++i) ceilings.Add(ceilings.NewItem());
  RenderAll(ceilings);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(ceilings.Item(i)->PatternPictures[0]);
    EXPECT_TRUE(ceilings.Item(i)->PatternPictures[1]);
  }
  // The type name shows the ceiling list creates ceiling items.
  EXPECT_EQ(ceilings.Item(0)->TypeName, "CeilingDef");
}

}  // namespace

// The pictures are written pixel by pixel; they must be what painting the
// pattern cell by cell gives, the marker colour (transparent) included.
TEST_F(RenderTest, RenderingsAreWhatPaintingThePatternGives) {
  MapZoom = 4;
  MapPalette[20] = MapPalette[0];  // a user colour equal to the marker turns transparent too
  TFloors floors;
  auto *f = static_cast<TListedItem *>(floors.Add(floors.NewItem()));
  TWalls walls;
  auto *w = static_cast<TWall *>(walls.Add(walls.NewItem()));
  for (int r = 0; r < 11; ++r)
    for (int c = 0; c < 11; ++c) f->Pattern[r][c] = w->Pattern[r][c] = uint8_t((r * 7 + c * 3) % 21);
  f->RenderPattern();
  w->RenderPattern();
  // Builds the reference image: a fresh picture from PreparePatternPicture, painted by
  // DrawPattern, then the marker made transparent. The painter lives in its own block so painting
  // ends before ApplyTransparentMarker edits the pixels.
  auto painted = [](QSize size, auto paint) {
    std::unique_ptr<QImage> pic;
    PreparePatternPicture(pic, size.width(), size.height());
    {
      QPainter p(pic.get());
      paint(p);
    }
    ApplyTransparentMarker(*pic);
    return *pic;
  };
  for (int zoom : {1, 4}) {
    SCOPED_TRACE(zoom);
    // PictureIndex gives the slot holding the picture for this zoom, so both the zoom-1 and the
    // map-zoom slot are compared.
    const int at = TListedItem::PictureIndex(zoom);
    EXPECT_EQ(*f->PatternPictures[size_t(at)],
              painted(QSize(11 * zoom, 11 * zoom), [&](QPainter &p) { f->DrawPattern(p, 0, 0, 0, zoom); }));
    for (int side = 0; side < 4; ++side) {
      // Sides 1 and 3 are one zoom wide and 11 zooms tall; sides 0 and 2 the reverse.
      const bool upright = side == 1 || side == 3;
      EXPECT_EQ(*w->SidePictures[size_t(at)][size_t(side)],
                painted(upright ? QSize(zoom, 11 * zoom) : QSize(11 * zoom, zoom),
                        [&](QPainter &p) { w->DrawPattern(p, 0, 0, side, zoom); }))
          << "side " << side;
    }
  }
}
