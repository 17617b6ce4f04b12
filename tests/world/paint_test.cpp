// Map painting, checked pixel by pixel on QImage for both techniques.
#include <QImage>
#include <QPainter>
#include <cstring>
#include <set>

#include "world/tmap.h"
#include "world/tmapevents.h"
#include "worldfixture.h"

namespace {

// Cached paints through PaintCached. Direct paints through PaintDirect with DirectDraw on. Where
// the two differ, tests assert each one separately.
enum Tech { Cached, Direct };
const char *TechName(Tech t) { return t == Cached ? "cached" : "direct"; }

// A pixel still this colour after painting was never touched by the painter.
const QRgb Magenta = qRgb(255, 0, 255);  // the canvas before painting
const QRgb GridRgb = qRgb(0xBF, 0xB4, 0xA4);
const QRgb Red = qRgb(255, 0, 0);
const QRgb Aqua = qRgb(0, 255, 255);
const QRgb Lime = qRgb(0, 255, 0);
const QRgb Yellow = qRgb(255, 255, 0);
const QRgb White = qRgb(255, 255, 255);
// Computed at each call rather than held as a constant, so it always matches the colour the
// painter uses for ButtonFaceValue.
QRgb Face() { return ColorOfValue(ButtonFaceValue).rgb(); }
// The RGB that painting gives palette index v. Tests compare pixels against it.
QRgb Pal(int v) { return ColorOfValue(MapPalette[size_t(v)]).rgb(); }

// Pattern colours of the fixture's elements.
constexpr int WallColor = 13;     // blue
constexpr int FloorColor = 5;     // navy
constexpr int CeilingColor = 4;   // olive
constexpr int ObjectColor = 3;    // green
constexpr int ItemColor = 6;      // purple
constexpr int Item2Color = 7;     // teal

// Which way the pixels of `colour` inside `r` run: '/' (lines of constant x + y),
// '\\' (constant x - y), 'X' both, '-' none.
char Hatch(const QImage &img, const QRect &r, QRgb colour) {
  // Only the residues mod 8 are kept, so lines of a hatch that repeats every 8 pixels fall into
  // one class. The & keeps negative differences in 0..7, since -1 & 7 is 7.
  std::set<int> sums, diffs;
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (img.pixel(x, y) == colour) {
        // Example: pixels (3, 0), (2, 1) and (1, 2) all give sum 3 and diffs 3, 1 and 7, so Hatch
        // returns '/'.
        sums.insert((x + y) & 7);
        diffs.insert((x - y) & 7);
      }
  if (sums.empty()) return '-';
  // Sums are tested first, so a single matching pixel reads as '/'.
  if (sums.size() == 1) return '/';
  // Reached only when the pixels lie on more than one '/' line.
  if (diffs.size() == 1) return '\\';
  return 'X';
}

// One wall, floor, ceiling and object, each of one colour; an object covering
// only the top-left 3 x 3 steps of the inner area so the floor shows beside it;
// two item definitions with plain pictures; a 3 x 2 map.
class PaintTest : public WorldTest {
protected:
  void SetUp() override {
    WorldTest::SetUp();
    LoadingShared = false;
    NewLibraries();
    // A fresh map list, so the map created below goes into it.
    Maps = std::make_shared<TMapList>();
    auto *wall = Walls->Add(Walls->NewItem());
    auto *floor = Floors->Add(Floors->NewItem());
    auto *ceiling = Ceilings->Add(Ceilings->NewItem());
    auto *object = Objects->Add(Objects->NewItem());
    for (int r = 0; r < 11; ++r)
      for (int c = 0; c < 11; ++c) {
        // The wall's pattern uses only rows 0..3, and the object only the top-left 3 x 3.
        // Everything else keeps its initial pattern value.
        if (r < 4) static_cast<TListedItem *>(wall)->Pattern[r][c] = WallColor;
        static_cast<TListedItem *>(floor)->Pattern[r][c] = FloorColor;
        static_cast<TListedItem *>(ceiling)->Pattern[r][c] = CeilingColor;
        if (r < 3 && c < 3) static_cast<TListedItem *>(object)->Pattern[r][c] = ObjectColor;
      }
    for (int color : {ItemColor, Item2Color}) {
      auto *def = static_cast<TItemDef *>(ItemDefs->Add(ItemDefs->NewItem()));
      def->Image = std::make_unique<QImage>(8, 8, QImage::Format_RGB32);
      // Items are filled with palette colours, so their pixels can be checked with Pal.
      def->Image->fill(ColorOfValue(MapPalette[size_t(color)]));
    }
    MonsterDefs->Add(MonsterDefs->NewItem());
    // Zoom 2 makes a cell 26 pixels, so the 3 x 2 map is 78 x 52 pixels.
    SetZoom(2);
    map = TMap::CreateNew("m", Maps.get(), 3, 2);
  }

  // Renderings depend on the zoom, so every library is rendered again after it changes. DirectDraw
  // is reset to cached.
  static void SetZoom(int zoom) {
    MapZoom = uint8_t(zoom);
    DirectDraw = false;
    RenderAll(*Walls);
    RenderAll(*Floors);
    RenderAll(*Ceilings);
    RenderAll(*Objects);
  }
  // A cell is 13 steps of MapZoom pixels each, for example 26 at zoom 2.
  static int C() { return 13 * MapZoom; }
  // Top-left pixel of a cell.
  QPoint Origin(int x, int y) const { return QPoint(x * C(), (map->SizeY - y - 1) * C()); }

  // Paints `range` (the whole map by default) onto a magenta canvas as large as
  // the map plus `extra` pixels on the right and bottom. Direct painting runs
  // with DirectDraw on, as the editor runs it.
  QImage Paint(Tech tech, int kind, bool noFloors = false, const TCellRange *range = nullptr, int extra = 0) const {
    // extra adds canvas beyond the map, so tests can see that those pixels stay magenta.
    QImage img(map->SizeX * C() + extra, map->SizeY * C() + extra, QImage::Format_ARGB32_Premultiplied);
    img.fill(Magenta);
    const TCellRange r = range ? *range : TCellRange::Whole(map->SizeX, map->SizeY);
    // DirectDraw is on only for this one paint. A later cached paint or SetZoom finds it off.
    DirectDraw = tech == Direct;
    {
      // The painter lives in its own scope, so painting has ended before the image is returned.
      QPainter p(&img);
      if (tech == Cached) map->PaintCached(p, kind, r, noFloors);
      else map->PaintDirect(p, kind, r, noFloors);
    }
    DirectDraw = false;
    return img;
  }

  std::unique_ptr<TMap> map;
};

const Tech Techs[] = {Cached, Direct};

TEST_F(PaintTest, RowZeroIsAtTheBottomOfThePicture) {
  map->CellRef(0, 0).Floor = 1;
  map->CellRef(2, 1).Floor = 1;
  for (Tech t : Techs) {
    SCOPED_TRACE(TechName(t));
    const QImage img = Paint(t, 0);
    // 3 cells of 26 pixels across and 2 down.
    ASSERT_EQ(img.size(), QSize(78, 52));
    // Rows count upward: row 0 of a 2-row map starts at pixel row 26, and row 1 at pixel row 0.
    EXPECT_EQ(Origin(0, 0), QPoint(0, 26));
    EXPECT_EQ(Origin(2, 1), QPoint(52, 0));
    EXPECT_EQ(img.pixel(0, 26), GridRgb);
    EXPECT_EQ(img.pixel(2, 28), Pal(FloorColor));  // one zoom step inside
    EXPECT_EQ(img.pixel(52, 0), GridRgb);
    EXPECT_EQ(img.pixel(54, 2), Pal(FloorColor));
    EXPECT_EQ(img.pixel(2, 2), Face()) << "cell (0, 1) has no floor";
    EXPECT_EQ(img.pixel(54, 28), Face()) << "cell (2, 0) has no floor";
  }
}

TEST_F(PaintTest, BlankCellIsAButtonFaceSquareWithAOnePixelGridOutline) {
  map->CursorX = 2;  // keep the cursor away from cell (1, 0)
  map->CursorY = 1;
  for (Tech t : Techs) {
    SCOPED_TRACE(TechName(t));
    const QImage img = Paint(t, 0);
    const QPoint o = Origin(1, 0);
    const int c = C();
    // Each of the 26 pixels along all four edges is the grid colour.
    for (int i = 0; i < c; ++i) {
      EXPECT_EQ(img.pixel(o.x() + i, o.y()), GridRgb) << "top " << i;
      EXPECT_EQ(img.pixel(o.x() + i, o.y() + c - 1), GridRgb) << "bottom " << i;
      EXPECT_EQ(img.pixel(o.x(), o.y() + i), GridRgb) << "left " << i;
      EXPECT_EQ(img.pixel(o.x() + c - 1, o.y() + i), GridRgb) << "right " << i;
    }
    // The ring just inside the outline is the face colour, so the grid is exactly one pixel wide.
    for (int i = 1; i < c - 1; ++i) {
      EXPECT_EQ(img.pixel(o.x() + i, o.y() + 1), Face()) << i;
      EXPECT_EQ(img.pixel(o.x() + c - 2, o.y() + i), Face()) << i;
    }
  }
}

TEST_F(PaintTest, FloorPatternFillsTheInnerElevenStepsOfItsCell) {
  // At zoom 3 a cell is 39 pixels.
  SetZoom(3);
  map->CellRef(1, 1).Floor = 1;
  for (Tech t : Techs) {
    SCOPED_TRACE(TechName(t));
    const QImage img = Paint(t, 0);
    const QPoint o = Origin(1, 1);
    // Steps 1..11 are pixels 3..35 at zoom 3; steps 0 and 12 stay blank.
    for (int i : {3, 20, 35}) {
      EXPECT_EQ(img.pixel(o.x() + i, o.y() + 3), Pal(FloorColor)) << i;
      EXPECT_EQ(img.pixel(o.x() + 3, o.y() + i), Pal(FloorColor)) << i;
    }
    for (int i : {1, 2, 36, 37}) {
      EXPECT_EQ(img.pixel(o.x() + i, o.y() + 20), Face()) << i;
      EXPECT_EQ(img.pixel(o.x() + 20, o.y() + i), Face()) << i;
    }
  }
}

TEST_F(PaintTest, EachWallSideIsAStripAlongItsEdgeBetweenTheCorners) {
  SetZoom(3);
  // Strip of each side in pixels relative to the cell at zoom 3: x, y, width, height.
  const QRect strips[4] = {QRect(3, 0, 33, 3), QRect(36, 3, 3, 33), QRect(3, 36, 33, 3), QRect(0, 3, 3, 33)};
  for (Tech t : Techs)
    for (int s = 0; s < 4; ++s) {
      SCOPED_TRACE(std::string(TechName(t)) + " side " + std::to_string(s));
      // The cell is reset before each side, so only side s carries a wall.
      map->CellRef(1, 0) = TMapCell{};
      map->CellRef(1, 0).Wall[s] = 1;
      const QImage img = Paint(t, 0);
      const QPoint o = Origin(1, 0);
      const QRect strip = strips[s].translated(o);
      for (int y = o.y(); y < o.y() + C(); ++y)
        for (int x = o.x(); x < o.x() + C(); ++x)
          ASSERT_EQ(img.pixel(x, y) == Pal(WallColor), strip.contains(x, y)) << x - o.x() << "," << y - o.y();
    }
}

TEST_F(PaintTest, WallKindOutlinesTheCursorSideInRed) {
  map->CursorX = 1;
  map->CursorY = 0;
  map->CursorSide = 2;
  const QPoint o = Origin(1, 0);
  // Side 2 is the bottom. Its rectangle spans steps 10..13, so at zoom 2 its top edge is pixel row
  // 20 of the cell.
  const int c = C(), z = MapZoom;
  {
    const QImage img = Paint(Cached, 1);
    // The rectangle (0, 10)-(13, 13) in steps, outline only.
    EXPECT_EQ(img.pixel(o.x() + 5, o.y() + 10 * z), Red);
    EXPECT_EQ(img.pixel(o.x(), o.y() + 11 * z), Red);
    EXPECT_EQ(img.pixel(o.x() + c - 1, o.y() + 11 * z), Red);
    EXPECT_EQ(img.pixel(o.x() + 5, o.y() + c - 1), Red);
    // The pixels one row below and one row above the top edge are the face colour, so only the
    // outline is red.
    EXPECT_EQ(img.pixel(o.x() + 5, o.y() + 10 * z + 1), Face());
    EXPECT_EQ(img.pixel(o.x() + 5, o.y() + 10 * z - 1), Face());
    EXPECT_EQ(img.pixel(o.x() + 5, o.y()), GridRgb) << "the other sides keep the grid";
  }
  {
    const QImage img = Paint(Direct, 1);
    EXPECT_EQ(img.pixel(o.x() + 5, o.y() + 10 * z), Red);
    EXPECT_EQ(img.pixel(o.x() + 5, o.y() + c - 1), Red) << "the cursor side's border line";
    // The left and right border lines are drawn after the cursor in the grid colour.
    EXPECT_EQ(img.pixel(o.x(), o.y() + 11 * z), GridRgb);
    EXPECT_EQ(img.pixel(o.x() + c - 1, o.y() + 11 * z), GridRgb);
    EXPECT_EQ(img.pixel(o.x() + 5, o.y()), GridRgb);
  }
  // Other kinds outline the whole cursor cell; the maps kind shows no cursor.
  for (Tech t : Techs) {
    SCOPED_TRACE(TechName(t));
    // Pixel (5, 0) lies on the cell's top border. It is red in the floors kind and the grid colour
    // in the maps kind.
    EXPECT_EQ(Paint(t, 2).pixel(o.x() + 5, o.y()), Red);
    EXPECT_EQ(Paint(t, 0).pixel(o.x() + 5, o.y()), GridRgb);
  }
}

TEST_F(PaintTest, CellMarksHatchByWhatMarksTheCell) {
  struct Case {
    Tech tech;
    bool event, param;
    char hatch;     // of the fill colour
    QRgb fill, outline;
  };
  // Cached painting fills lime and outlines aqua; direct painting swaps the two colours. In cached
  // painting the hatch tells events ('/'), parameters ('\\') and both ('X') apart.
  const Case cases[] = {
      {Cached, true, false, '/', Lime, Aqua},   {Cached, false, true, '\\', Lime, Aqua},
      {Cached, true, true, 'X', Lime, Aqua},    {Direct, true, false, '/', Aqua, Lime},
      {Direct, false, true, '-', Aqua, GridRgb}, // parameters do not mark cells in direct painting
      {Direct, true, true, '/', Aqua, Lime},
  };
  map->CursorX = 0;
  map->CursorY = 0;
  for (const Case &k : cases) {
    SCOPED_TRACE(std::string(TechName(k.tech)) + (k.event ? " event" : "") + (k.param ? " param" : ""));
    // Both lists are emptied for each case, so marks from the previous case cannot show.
    map->MapEvents().Clear();
    map->MapParams().Clear();
    if (k.event) map->MapEvents().AddPar("onEnter", "x()", "[1,1]");
    if (k.param) map->MapParams().AddPar("dark", "T", "[1,1]");
    const QImage img = Paint(k.tech, 2);
    const QPoint o = Origin(1, 1);
    // The rectangle leaves out the one-pixel outline, so only the fill is read.
    EXPECT_EQ(Hatch(img, QRect(o.x() + 1, o.y() + 1, C() - 2, C() - 2), k.fill), k.hatch);
    EXPECT_EQ(img.pixel(o.x() + 5, o.y()), k.outline);
    EXPECT_EQ(img.pixel(o.x(), o.y() + 5), k.outline);
  }
}

TEST_F(PaintTest, MarkedCursorCellIsOutlinedInRedEvenInTheMapsKind) {
  map->MapEvents().AddPar("onEnter", "x()", "[1,1]");
  map->CursorX = 1;
  map->CursorY = 1;
  const QImage img = Paint(Cached, 0);
  // Row 1 is the top row, so the marked cursor cell's top border is pixel row 0.
  EXPECT_EQ(img.pixel(Origin(1, 1).x() + 5, 0), Red);
}

TEST_F(PaintTest, MarksFindPlacesInTheMiddleOfNames) {
  // Places inside names count as well: "on[2,0]Enter" marks cell (2, 0), and "a[0,1,3]b" marks
  // side 3 of cell (0, 1).
  map->MapEvents().AddPar("on[2,0]Enter", "x()", "");
  map->MapParams().AddPar("a[0,1,3]b", "1", "");
  const QImage cells = Paint(Cached, 2);
  EXPECT_EQ(Hatch(cells, QRect(Origin(2, 0) + QPoint(1, 1), QSize(C() - 2, C() - 2)), Lime), '/');
  const QImage sides = Paint(Cached, 1);
  const QPoint o = Origin(0, 1);
  // Side 3 is the left strip, 3 steps wide and 13 high. The rectangle keeps one pixel inside its
  // outline.
  EXPECT_EQ(Hatch(sides, QRect(o.x() + 1, o.y() + 1, 3 * MapZoom - 2, 13 * MapZoom - 2), Lime), '\\');
}

TEST_F(PaintTest, SideMarksInTheWallKind) {
  map->MapEvents().AddPar("onHit", "x()", "[1,0,2]");
  map->CursorX = 1;
  map->CursorY = 0;
  const QPoint o = Origin(1, 0);
  const int z = MapZoom;
  // The bottom side's strip spans steps 10..13 of the cell, less its one-pixel outline.
  const QRect inner(o.x() + 1, o.y() + 10 * z + 1, 13 * z - 2, 3 * z - 2);
  for (int cursorSide : {2, 0}) {
    SCOPED_TRACE(cursorSide);
    map->CursorSide = cursorSide;
    const QImage img = Paint(Cached, 1);
    // The strip's top edge is red while the cursor is on that side. With the cursor elsewhere, the
    // side mark's aqua outline shows.
    EXPECT_EQ(img.pixel(o.x() + 5, o.y() + 10 * z), cursorSide == 2 ? Red : Aqua);
    EXPECT_EQ(Hatch(img, inner, Lime), '/');
  }
  // Direct painting cross-hatches a marked side whatever marks it.
  map->CursorSide = 0;
  const QImage img = Paint(Direct, 1);
  EXPECT_EQ(Hatch(img, inner, Lime), 'X');
  // The bottom border line of the marked side is lime in direct painting.
  EXPECT_EQ(img.pixel(o.x() + 5, o.y() + C() - 1), Lime);
  EXPECT_EQ(img.pixel(o.x() + 5, o.y()), Red) << "the cursor side's border";
  // Parameters mark sides in cached painting only, hatched forwards.
  map->MapEvents().Clear();
  map->MapParams().AddPar("trap", "1", "[1,0,2]");
  EXPECT_EQ(Hatch(Paint(Cached, 1), inner, Lime), '\\');
  // The same parameter draws a '\\' hatch when cached and no hatch at all when direct.
  EXPECT_EQ(Hatch(Paint(Direct, 1), inner, Lime), '-');
}

TEST_F(PaintTest, FloorsAndCeilingsByKindAndTheFloorSwitch) {
  TMapCell &cell = map->CellRef(1, 0);
  cell.Floor = 1;
  cell.Ceiling = 1;
  cell.Object = 1;
  struct Case {
    Tech tech;
    int kind;
    bool noFloors;
    // At zoom 2, pixel (20, 20) lies in step 10, in the floor only. Pixel (3, 3) lies in step 1,
    // inside the object's 3 x 3 steps at pixels 2..7.
    QRgb inner, object;  // a floor pixel, an object pixel
  };
  const Case cases[] = {
      {Cached, 0, false, Pal(FloorColor), Pal(ObjectColor)},
      {Cached, 3, false, Pal(CeilingColor), Pal(CeilingColor)},
      {Cached, 0, true, Face(), Pal(ObjectColor)},  // the object stays in cached painting
      {Cached, 3, true, Face(), Face()},
      {Direct, 0, false, Pal(FloorColor), Pal(ObjectColor)},
      {Direct, 3, false, Pal(CeilingColor), Pal(CeilingColor)},
      {Direct, 0, true, Face(), Face()},
      {Direct, 3, true, Face(), Face()},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(std::string(TechName(k.tech)) + " kind " + std::to_string(k.kind) + (k.noFloors ? " no floors" : ""));
    const QImage img = Paint(k.tech, k.kind, k.noFloors);
    const QPoint o = Origin(1, 0);
    // Both pixels are read from each case's own paint, because the kind and the floor switch
    // decide which layers show.
    EXPECT_EQ(img.pixel(o.x() + 20, o.y() + 20), k.inner);
    EXPECT_EQ(img.pixel(o.x() + 3, o.y() + 3), k.object);
  }
}

TEST_F(PaintTest, FloorsKindHidesObjectsInCachedPaintingOnly) {
  map->CellRef(0, 0).Floor = 1;
  map->CellRef(0, 0).Object = 1;
  const QPoint o = Origin(0, 0);
  // The floors kind shows the floor over the object's place in cached painting only. The objects
  // kind shows the object.
  EXPECT_EQ(Paint(Cached, 2).pixel(o.x() + 3, o.y() + 3), Pal(FloorColor));
  EXPECT_EQ(Paint(Direct, 2).pixel(o.x() + 3, o.y() + 3), Pal(ObjectColor));
  EXPECT_EQ(Paint(Cached, 4).pixel(o.x() + 3, o.y() + 3), Pal(ObjectColor));
}

TEST_F(PaintTest, StaleReferencesAreNotDrawn) {
  TMapCell &cell = map->CellRef(1, 1);
  // Every value here is past the library's end: there is one element of each kind, and 9 and 200
  // name none.
  cell.Wall[0] = 2;  // the library holds one wall
  cell.Floor = 9;
  cell.Ceiling = 9;
  cell.Object = 200;
  for (Tech t : Techs)
    for (int kind : {0, 1, 3}) {
      SCOPED_TRACE(std::string(TechName(t)) + " kind " + std::to_string(kind));
      const QImage img = Paint(t, kind);
      const QPoint o = Origin(1, 1);
      // Pixel (5, 1) would be in the top wall strip, and (3, 3) in the floor or object. Both stay
      // the face colour.
      EXPECT_EQ(img.pixel(o.x() + 5, o.y() + 1), Face()) << "no wall strip";
      EXPECT_EQ(img.pixel(o.x() + 3, o.y() + 3), Face());
    }
}

TEST_F(PaintTest, SingleCellMonsterIsOutlinedTwoPixelsInsideItsCell) {
  map->AddMonster(MonsterDefs->Element(0), 1, 0);
  // A newly added monster's area is just its own cell.
  ASSERT_EQ(map->Monsters->Monster(0)->Area, (TArea{1, 0, 1, 0}));
  const QPoint o = Origin(1, 0);
  const int c = C();
  for (Tech t : Techs) {
    SCOPED_TRACE(TechName(t));
    const QImage img = Paint(t, 6);
    // The yellow outline runs 2 pixels inside the cell, from 2 to c - 3 (23 at zoom 2).
    for (int i = 2; i <= c - 3; ++i) {
      EXPECT_EQ(img.pixel(o.x() + i, o.y() + 2), Yellow) << i;
      EXPECT_EQ(img.pixel(o.x() + i, o.y() + c - 3), Yellow) << i;
      EXPECT_EQ(img.pixel(o.x() + 2, o.y() + i), Yellow) << i;
      EXPECT_EQ(img.pixel(o.x() + c - 3, o.y() + i), Yellow) << i;
    }
    // The pixels one further out, at 1 and c - 2, carry no outline.
    EXPECT_NE(img.pixel(o.x() + 1, o.y() + 10), Yellow);
    EXPECT_NE(img.pixel(o.x() + c - 2, o.y() + 10), Yellow);
    EXPECT_NE(img.pixel(o.x() + 10, o.y() + 1), Yellow);
    EXPECT_NE(img.pixel(o.x() + 10, o.y() + c - 2), Yellow);
    // Inside the outline the area is hatched in white along '\\' lines.
    EXPECT_EQ(Hatch(img, QRect(o.x() + 3, o.y() + 3, c - 6, c - 6), White), '\\');
    EXPECT_EQ(Hatch(Paint(t, 5), QRect(o, QSize(c, c)), Yellow), '-') << "only the monsters kind shows areas";
  }
}

TEST_F(PaintTest, MonsterAreaSpansItsCellsWithRowsCountingUp) {
  TMonster *m = map->AddMonster(MonsterDefs->Element(0), 0, 0);
  // The map has only 2 rows, so this area covers the two left columns full height.
  m->Area = TArea{0, 0, 1, 1};  // columns 0..1, rows 0..1
  const QImage img = Paint(Cached, 6);
  const int c = C();
  // Row 1 is at the top, so (2, 2) is the area's top-left corner and (49, 49) its bottom-right one
  // at zoom 2.
  EXPECT_EQ(img.pixel(2, 2), Yellow);
  EXPECT_EQ(img.pixel(2 * c - 3, 2 * c - 3), Yellow);
  // Pixel column 50 is one past the right edge of the outline.
  EXPECT_NE(img.pixel(2 * c - 2, c), Yellow);
}

TEST_F(PaintTest, RangeBeyondTheMapPaintsOnlyTheCellsInside) {
  map->AddMonster(MonsterDefs->Element(0), 2, 1);
  const int c = C();
  for (Tech t : Techs) {
    SCOPED_TRACE(TechName(t));
    // The range runs past the map on every side. Only the 3 x 2 cells are painted, and the 10
    // extra pixels stay magenta.
    const TCellRange wide{-4, 9, -3, 7};
    const QImage img = Paint(t, 6, false, &wide, 10);
    // (77, 51) is the last pixel of the map at zoom 2, on the grid outline.
    EXPECT_EQ(img.pixel(3 * c - 1, 2 * c - 1), GridRgb);
    EXPECT_EQ(img.pixel(3 * c, 5), Magenta);
    EXPECT_EQ(img.pixel(5, 2 * c), Magenta);
    // Only column 1 of row 0: the rest stays untouched, monsters are drawn all the same.
    const TCellRange one{1, 1, 0, 0};
    const QImage part = Paint(t, 6, false, &one);
    // (31, 31) lies in cell (1, 0). The pixels checked next, in cells (0, 0) and (1, 1), stay
    // untouched.
    EXPECT_EQ(part.pixel(c + 5, c + 5), Face());
    EXPECT_EQ(part.pixel(5, c + 5), Magenta);
    EXPECT_EQ(part.pixel(c + 5, 5), Magenta);
    // (54, 5) is the outline of the monster at (2, 1), drawn although its cell is outside the
    // range.
    EXPECT_EQ(part.pixel(2 * c + 2, 5), Yellow);
    // No cell at all: nothing but the monster areas.
    const TCellRange none{5, 9, 0, 1};
    const QImage empty = Paint(t, 6, false, &none);
    EXPECT_EQ(empty.pixel(c + 5, c + 5), Magenta);
    EXPECT_EQ(empty.pixel(2 * c + 2, 5), Yellow);
  }
}

TEST_F(PaintTest, ItemsKindDrawsTheFirstItemOfACell) {
  map->CellRef(2, 1).Object = 1;
  // Both items share one cell. Only the first, with ItemColor, is expected.
  map->AddItem(ItemDefs->Element(0), 2, 1);
  map->AddItem(ItemDefs->Element(1), 2, 1);
  const QPoint o = Origin(2, 1);
  const int z = MapZoom;
  for (Tech t : Techs) {
    SCOPED_TRACE(TechName(t));
    const QImage img = Paint(t, 5);
    // Stretched over 12 steps from pixel (1, 1).
    EXPECT_EQ(img.pixel(o.x() + 1, o.y() + 1), Pal(ItemColor));
    // Twelve steps from pixel 1 end at pixel 24 at zoom 2.
    EXPECT_EQ(img.pixel(o.x() + 12 * z, o.y() + 12 * z), Pal(ItemColor));
    // Pixel (20, 20) lies outside the object's top-left 3 x 3 steps, so without the item it shows
    // no ItemColor.
    EXPECT_NE(Paint(t, 4).pixel(o.x() + 20, o.y() + 20), Pal(ItemColor)) << "items show in their kind only";
  }
  // Direct painting borders a cell with items in yellow in the items and objects kinds.
  EXPECT_EQ(Paint(Direct, 4).pixel(o.x() + 5, o.y()), Yellow);
  EXPECT_EQ(Paint(Direct, 2).pixel(o.x() + 5, o.y()), GridRgb);
}

TEST_F(PaintTest, AStaleItemCountDrawsNothing) {
  // The cell claims three items while the map holds none, so the items kind must draw nothing
  // there.
  map->CellRef(0, 0).ItemCount = 3;
  for (Tech t : Techs) EXPECT_EQ(Paint(t, 5).pixel(Origin(0, 0).x() + 6, Origin(0, 0).y() + 6), Face()) << TechName(t);
}

// A floor class of its own draws through DrawAt; the plain classes' cached
// renderings are copied without a painter. Both must give the same picture.
class TOtherFloor : public TFloor {
public:
  using TFloor::TFloor;
};

TEST_F(PaintTest, CopiedRenderingsMatchDrawingThroughDrawAt) {
  auto *other = static_cast<TListedItem *>(Floors->Add(std::make_unique<TOtherFloor>("FloorDef", Floors.get())));
  for (int r = 0; r < 11; ++r)
    for (int c = 0; c < 11; ++c) other->Pattern[r][c] = uint8_t((r * 3 + c) % 3 == 0 ? 0 : FloorColor);
  auto *plain = static_cast<TListedItem *>(Floors->Item(0));
  // The plain floor gets the identical pattern, so only the way of drawing differs between the two
  // paints.
  std::memcpy(plain->Pattern, other->Pattern, sizeof plain->Pattern);
  SetZoom(3);
  // An event, an object and a wall share the cell, so the floor is drawn among the other layers.
  map->MapEvents().AddPar("e", "x", "[0,0]");
  map->CellRef(0, 0).Object = 1;
  map->CellRef(0, 0).Wall[1] = 1;
  map->CellRef(0, 0).Floor = 1;
  // Floor 1 is the plain class, copied from its rendering. Floor 2 is TOtherFloor, drawn through
  // DrawAt.
  const QImage viaCopy = Paint(Cached, 0);
  map->CellRef(0, 0).Floor = 2;
  const QImage viaDrawAt = Paint(Cached, 0);
  EXPECT_EQ(viaCopy, viaDrawAt);
}

// The index of places built per paint must mark exactly what scanning the
// names marks, for names holding places anywhere and in odd forms.
TEST(PlaceMarks, AgreesWithTheScanOfTheNames) {
  TMapEventsList list;
  const char *names[] = {"a[1,2]",       "x[0,0]y",    "[3,1,2]",     "q[2,2,0]r[1,0]", "[01,1]",      "[1,01]",
                         "[1,1,4]",      "[1,1,-1]",   "[[2,0]",      "[2,0",           "[-1,0]",      "[ 1,1]",
                         "[0,0]x[0,0,3]", "[1,2,3,4]", "[999999999999,1]", "[3,3]]",    "zz[2,1,1]][0,2]",
                         "[4,4,3]",   "[0,0,",      "[2,2,3",      "[1,",            "[",           "[1,1,3]x[1,1,0]"};
  // Each name holds places in odd forms or none at all. The index must agree with CellMarks on
  // every one.
  for (const char *n : names) list.AddPar(n, "v", "");
  // Covers cells 0..4 in both directions, and every kind 0..8 below is checked against the scan.
  const TPlaceMarks marks(list, TCellRange{0, 4, 0, 4});
  for (int kind = 0; kind <= 8; ++kind)
    for (int x = 0; x < 5; ++x)
      for (int y = 0; y < 5; ++y) {
        const TCellMarks a = marks.At(x, y, kind), b = CellMarks(list, x, y, kind);
        EXPECT_EQ(a.Cell, b.Cell) << kind << " " << x << "," << y;
        for (int s = 0; s < 4; ++s) EXPECT_EQ(a.Side[s], b.Side[s]) << kind << " " << x << "," << y << " side " << s;
      }
  // An index of part of the map answers inside it as the scan does, and marks nothing outside.
  const TPlaceMarks part(list, TCellRange{1, 2, 1, 3});
  for (int kind : {0, 1})
    for (int x = 0; x < 5; ++x)
      for (int y = 0; y < 5; ++y) {
        const bool inside = x >= 1 && x <= 2 && y >= 1 && y <= 3;
        const TCellMarks a = part.At(x, y, kind), b = CellMarks(list, x, y, kind);
        // Outside its range the index marks nothing, even where the scan finds a mark.
        EXPECT_EQ(a.Cell, inside && b.Cell) << kind << " " << x << "," << y;
        for (int s = 0; s < 4; ++s) EXPECT_EQ(a.Side[s], inside && b.Side[s]) << kind << " " << x << "," << y;
      }
}

}  // namespace
