// The overview's picture of a small map, and the view layers left out of the
// map painting.
#include <QImage>
#include <QPainter>

#include "world/minimappaint.h"
#include "world/mappalette.h"
#include "world/tmappaint.h"
#include "world/tmap.h"
#include "world/tmapevents.h"
#include "world/viewlayers.h"
#include "worldfixture.h"

namespace {
const QRgb Magenta = qRgb(255, 0, 255);
const QRgb Yellow = qRgb(255, 255, 0);
const QRgb Lime = qRgb(0, 255, 0);
const QRgb GridRgb = qRgb(0xBF, 0xB4, 0xA4);
QRgb Face() { return ColorOfValue(ButtonFaceValue).rgb(); }
QRgb Pal(int v) { return ColorOfValue(MapPalette[size_t(v)]).rgb(); }

constexpr int WallColor = 13, FloorColor = 5, CeilingColor = 4, ObjectColor = 3;

// One element of each layer library, each mostly of one colour (the floor has
// a few pixels of another, which the overview must not take), and a 3 x 2 map.
class MinimapTest : public WorldTest {
protected:
  void SetUp() override {
    WorldTest::SetUp();
    LoadingShared = false;
    NewLibraries();
    Maps = std::make_shared<TMapList>();
    auto *wall = static_cast<TListedItem *>(Walls->Add(Walls->NewItem()));
    auto *floor = static_cast<TListedItem *>(Floors->Add(Floors->NewItem()));
    auto *ceiling = static_cast<TListedItem *>(Ceilings->Add(Ceilings->NewItem()));
    auto *object = static_cast<TListedItem *>(Objects->Add(Objects->NewItem()));
    for (int r = 0; r < 11; ++r)
      for (int c = 0; c < 11; ++c) {
        // Lines 1..3 of a wall never show on maps: their colour must not count.
        wall->Pattern[r][c] = r == 0 ? WallColor : 9;
        floor->Pattern[r][c] = r < 2 ? 8 : FloorColor;
        ceiling->Pattern[r][c] = CeilingColor;
        if (r < 3 && c < 3) object->Pattern[r][c] = ObjectColor;  // the rest transparent
      }
    auto *def = static_cast<TItemDef *>(ItemDefs->Add(ItemDefs->NewItem()));
    def->Image = std::make_unique<QImage>(8, 8, QImage::Format_RGB32);
    def->Image->fill(Qt::black);
    MonsterDefs->Add(MonsterDefs->NewItem());
    MapZoom = 2;
    DirectDraw = false;
    for (TListedList *l : {static_cast<TListedList *>(Walls.get()), static_cast<TListedList *>(Floors.get()),
                           static_cast<TListedList *>(Ceilings.get()), static_cast<TListedList *>(Objects.get())})
      RenderAll(*l);
    map = TMap::CreateNew("m", Maps.get(), 3, 2);
  }
  QImage Mini(int scale, int kind = 0, TLayerSet hidden = 0) const {
    return MinimapImage(*map, TMinimapLook{kind, false, hidden, scale});
  }
  // Top-left pixel of a cell on an overview of that scale.
  QPoint At(int x, int y, int scale) const { return QPoint(x * scale, (map->SizeY - 1 - y) * scale); }
  std::unique_ptr<TMap> map;
};

TEST_F(MinimapTest, ElementColourIsTheMostUsedPaletteColourOfWhatShowsOnMaps) {
  EXPECT_EQ(ElementMapColor(*Floors->Item(0)).rgb(), Pal(FloorColor));
  EXPECT_EQ(ElementMapColor(*Walls->Item(0)).rgb(), Pal(WallColor)) << "only a wall's first line shows";
  EXPECT_EQ(ElementMapColor(*Objects->Item(0)).rgb(), Pal(ObjectColor)) << "transparent pixels do not count";
  auto *empty = static_cast<TListedItem *>(Objects->Add(Objects->NewItem()));
  EXPECT_FALSE(ElementMapColor(*empty).isValid());
}

TEST_F(MinimapTest, PixelsOfASmallMapAtEveryScale) {
  map->CellRef(0, 0).Floor = 1;
  map->CellRef(1, 0).Floor = 1;
  map->CellRef(1, 0).Object = 1;  // the object stands over the floor
  map->CellRef(2, 1).Floor = 1;
  map->CellRef(2, 1).Wall[0] = 1;
  map->CellRef(2, 1).Wall[1] = 1;
  map->CellRef(2, 0).Ceiling = 1;  // not shown outside the ceilings kind
  for (int s = 1; s <= 4; ++s) {
    SCOPED_TRACE("scale " + std::to_string(s));
    const QImage img = Mini(s);
    ASSERT_EQ(img.size(), QSize(3 * s, 2 * s));
    EXPECT_EQ(img.pixel(At(0, 0, s)), Pal(FloorColor));
    EXPECT_EQ(img.pixel(At(1, 0, s)), Pal(ObjectColor));
    EXPECT_EQ(img.pixel(At(2, 0, s)), Face());
    EXPECT_EQ(img.pixel(At(0, 1, s)), Face());
    const QPoint w = At(2, 1, s);
    if (s == 1) {
      EXPECT_EQ(img.pixel(w), Pal(FloorColor)) << "no walls at one pixel a cell";
      continue;
    }
    // From 2 pixels up: the top and the right edge in the wall's colour.
    for (int i = 0; i < s; ++i) {
      EXPECT_EQ(img.pixel(w.x() + i, w.y()), Pal(WallColor)) << "top " << i;
      EXPECT_EQ(img.pixel(w.x() + s - 1, w.y() + i), Pal(WallColor)) << "right " << i;
    }
    EXPECT_EQ(img.pixel(w.x(), w.y() + s - 1), Pal(FloorColor)) << "bottom left keeps the floor";
  }
}

TEST_F(MinimapTest, CeilingsKindShowsCeilingsInsteadOfFloorsAndObjects) {
  map->CellRef(0, 0).Floor = 1;
  map->CellRef(0, 0).Ceiling = 1;
  map->CellRef(1, 0).Object = 1;
  const QImage img = Mini(2, kiCeilings);
  EXPECT_EQ(img.pixel(At(0, 0, 2)), Pal(CeilingColor));
  EXPECT_EQ(img.pixel(At(1, 0, 2)), Face());
  // The floors kind hides objects, as the view does.
  EXPECT_EQ(Mini(2, kiFloors).pixel(At(1, 0, 2)), Face());
}

TEST_F(MinimapTest, ItemsEventsAndMonsterAreasAreMarked) {
  map->AddItem(static_cast<TItemDef *>(ItemDefs->Item(0)), 0, 1);
  map->Events->AddPar("open", "x", "[1,1]");
  map->Params->AddPar("note", "y", "[2,0,3]");  // a wall side counts for its cell
  const QImage img = Mini(4);
  // A mark fills the inside of a cell of 3 pixels and more, not its edge.
  EXPECT_EQ(img.pixel(At(0, 1, 4) + QPoint(1, 1)), Yellow);
  EXPECT_EQ(img.pixel(At(0, 1, 4) + QPoint(2, 2)), Yellow);
  EXPECT_EQ(img.pixel(At(0, 1, 4)), Face());
  EXPECT_EQ(img.pixel(At(1, 1, 4) + QPoint(1, 2)), Lime);
  EXPECT_EQ(img.pixel(At(2, 0, 4) + QPoint(2, 1)), Lime);
  EXPECT_EQ(img.pixel(At(1, 0, 4) + QPoint(1, 1)), Face());
  // A monster over cells (1, 0)..(2, 1): its outline at 2 pixels a cell.
  TMonster *m = map->AddMonster(static_cast<TMonsterDef *>(MonsterDefs->Item(0)), 1, 0);
  m->Area = TArea{1, 0, 2, 1};
  const QImage two = Mini(2);
  for (int x = 2; x < 6; ++x) {
    EXPECT_EQ(two.pixel(x, 0), Yellow) << x;
    EXPECT_EQ(two.pixel(x, 3), Yellow) << x;
  }
  for (int y = 0; y < 4; ++y) {
    EXPECT_EQ(two.pixel(2, y), Yellow) << y;
    EXPECT_EQ(two.pixel(5, y), Yellow) << y;
  }
  EXPECT_NE(two.pixel(3, 1), Yellow);
  EXPECT_EQ(two.pixel(1, 3), Face());
}

TEST_F(MinimapTest, HiddenLayersAreLeftOut) {
  map->CellRef(0, 0).Floor = 1;
  map->CellRef(1, 0).Floor = 1;
  map->CellRef(1, 0).Object = 1;
  map->CellRef(2, 0).Wall[0] = 1;
  map->AddItem(static_cast<TItemDef *>(ItemDefs->Item(0)), 0, 1);
  map->Events->AddPar("open", "x", "[2,1]");
  struct Case {
    TLayerSet hidden;
    QPoint cell;
    QPoint offset;
    QRgb shown, hidden_;
  } cases[] = {
      {vlFloors, {0, 0}, {1, 1}, Pal(FloorColor), Face()},
      {vlObjects, {1, 0}, {1, 1}, Pal(ObjectColor), Pal(FloorColor)},
      {vlWalls, {2, 0}, {1, 0}, Pal(WallColor), Face()},
      {vlItems, {0, 1}, {1, 1}, Yellow, Face()},
      {vlEventMarks, {2, 1}, {1, 1}, Lime, Face()},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(HiddenLayersText(c.hidden));
    const QPoint p = At(c.cell.x(), c.cell.y(), 4) + c.offset;
    EXPECT_EQ(Mini(4, 0, 0).pixel(p), c.shown);
    EXPECT_EQ(Mini(4, 0, c.hidden).pixel(p), c.hidden_);
  }
}

TEST_F(MinimapTest, PaintingARangeTouchesOnlyItsCells) {
  for (int x = 0; x < 3; ++x)
    for (int y = 0; y < 2; ++y) map->CellRef(x, y).Floor = 1;
  TMonster *m = map->AddMonster(static_cast<TMonsterDef *>(MonsterDefs->Item(0)), 0, 0);
  m->Area = TArea{0, 0, 2, 1};
  QImage img(12, 8, QImage::Format_RGB32);
  img.fill(Magenta);
  TMinimapPainter painter;
  painter.Paint(img, *map, TCellRange{1, 1, 0, 0}, TMinimapLook{0, false, 0, 4});
  const QRect cell(At(1, 0, 4), QSize(4, 4));
  for (int y = 0; y < img.height(); ++y)
    for (int x = 0; x < img.width(); ++x) ASSERT_EQ(img.pixel(x, y) != Magenta, cell.contains(x, y)) << x << "," << y;
  EXPECT_EQ(img.pixel(cell.left(), cell.bottom()), Yellow) << "the area's bottom edge";
  EXPECT_EQ(img.pixel(cell.left() + 1, cell.top() + 1), Pal(FloorColor));
  EXPECT_EQ(painter.CellsDrawn(), 1u);
}

TEST_F(MinimapTest, AStaleWallOrFloorByteDrawsNothing) {
  map->CellRef(0, 0).Floor = 7;
  map->CellRef(0, 0).Wall[0] = 9;
  const QImage img = Mini(2);
  EXPECT_EQ(img.pixel(At(0, 0, 2)), Face());
  EXPECT_EQ(img.pixel(At(0, 0, 2) + QPoint(1, 0)), Face());
}

TEST(MinimapScale, FitsTheMapBetweenOneAndFourPixelsACell) {
  struct Case {
    int sx, sy, w, h, scale;
  } cases[] = {{256, 256, 260, 260, 1}, {256, 256, 600, 900, 2}, {64, 32, 1000, 1000, 4},
               {256, 256, 100, 100, 1}, {10, 10, 35, 35, 3},     {0, 0, 100, 100, 1}};
  for (const Case &c : cases) EXPECT_EQ(MinimapScale(c.sx, c.sy, c.w, c.h), c.scale) << c.sx << " " << c.w;
}

TEST(ViewLayers, HiddenSetsReadBackAndSkipUnknownWords) {
  const TLayerSet s = vlCeilings | vlGrid | vlNPCs;
  EXPECT_EQ(HiddenLayersText(s), "ceilings,npcs,grid");
  EXPECT_EQ(HiddenLayersFromText(HiddenLayersText(s)), s);
  EXPECT_EQ(HiddenLayersFromText(" walls , lava,marks"), vlWalls | vlEventMarks);
  EXPECT_EQ(HiddenLayersFromText(""), 0);
  EXPECT_EQ(HiddenLayerCaptions(vlCeilings | vlEventMarks), "Ceilings, Event marks");
  EXPECT_EQ(LayerOfKind(3), vlCeilings);
  EXPECT_EQ(LayerOfKind(0), 0);
}

// Pixels of a mark's colours inside cell (0, 0) of a 3 x 2 map.
int MarkPixels(const QImage &img, int c) {
  int n = 0;
  for (int y = c + 1; y < 2 * c - 1; ++y)
    for (int x = 1; x < c - 1; ++x) n += img.pixel(x, y) == Lime || img.pixel(x, y) == qRgb(0, 255, 255);
  return n;
}

// The map view leaves hidden layers out, in both techniques, and the cached
// blocks of one set of layers never show for another.
TEST_F(MinimapTest, MapPaintingLeavesHiddenLayersOut) {
  map->CellRef(1, 0).Ceiling = 1;
  map->CellRef(1, 0).Floor = 1;
  map->CellRef(1, 0).Wall[0] = 1;
  map->Events->AddPar("open", "x", "[0,0]");
  map->CursorX = 2;
  map->CursorY = 1;
  const int c = 26;
  const QPoint cell(c, c);  // cell (1, 0)
  auto paint = [&](bool direct, int kind, TLayerSet hidden) {
    QImage img(3 * c, 2 * c, QImage::Format_ARGB32_Premultiplied);
    img.fill(Face());
    DirectDraw = direct;
    QPainter p(&img);
    if (direct) map->PaintDirect(p, kind, TCellRange::Whole(3, 2), false, hidden);
    else map->PaintCached(p, kind, TCellRange::Whole(3, 2), false, hidden);
    p.end();
    DirectDraw = false;
    return img;
  };
  for (bool direct : {false, true}) {
    SCOPED_TRACE(direct ? "direct" : "cached");
    // A ceiling in the ceilings kind, a floor in the maps kind, a wall, a mark, the grid.
    EXPECT_EQ(paint(direct, kiCeilings, 0).pixel(cell + QPoint(10, 10)), Pal(CeilingColor));
    EXPECT_EQ(paint(direct, kiCeilings, vlCeilings).pixel(cell + QPoint(10, 10)), Face());
    EXPECT_EQ(paint(direct, kiMaps, 0).pixel(cell + QPoint(10, 10)), Pal(FloorColor));
    EXPECT_EQ(paint(direct, kiMaps, vlFloors).pixel(cell + QPoint(10, 10)), Face());
    EXPECT_EQ(paint(direct, kiMaps, 0).pixel(cell + QPoint(10, 1)), Pal(WallColor));
    EXPECT_EQ(paint(direct, kiMaps, vlWalls).pixel(cell + QPoint(10, 1)), Face());
    EXPECT_GT(MarkPixels(paint(direct, kiMaps, 0), c), 0) << "the event's hatch";
    EXPECT_EQ(MarkPixels(paint(direct, kiMaps, vlEventMarks), c), 0);
    EXPECT_EQ(paint(direct, kiMaps, 0).pixel(2 * c + 5, c), GridRgb);
    EXPECT_EQ(paint(direct, kiMaps, vlGrid).pixel(2 * c + 5, c), Face());
    // Shown again, the cached blocks hold the layer again.
    EXPECT_EQ(paint(direct, kiCeilings, 0).pixel(cell + QPoint(10, 10)), Pal(CeilingColor));
  }
}

// A cell holding items is outlined in the items kind only while the items show.
TEST_F(MinimapTest, DirectDrawingOutlinesItemCellsOnlyWhileItemsShow) {
  map->CellRef(1, 0).ItemCount = 2;
  map->CursorX = 2;
  map->CursorY = 1;
  const int c = 26;
  const QPoint edge(c + 10, c);  // the top edge of cell (1, 0)
  auto paint = [&](TLayerSet hidden) {
    QImage img(3 * c, 2 * c, QImage::Format_ARGB32_Premultiplied);
    img.fill(Face());
    DirectDraw = true;
    QPainter p(&img);
    map->PaintDirect(p, kiItems, TCellRange::Whole(3, 2), false, hidden);
    p.end();
    DirectDraw = false;
    return img;
  };
  const QRgb yellow = ColorOfValue(MapPaintColors::Yellow).rgb();
  EXPECT_EQ(paint(0).pixel(edge), yellow);
  EXPECT_NE(paint(vlItems).pixel(edge), yellow);
  EXPECT_EQ(paint(vlItems).pixel(edge), GridRgb);
}
}  // namespace
