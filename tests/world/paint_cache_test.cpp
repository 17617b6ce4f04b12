// What cached map painting keeps between paints (composed blocks, the places
// marked by events and parameters, the first item of each cell) must never
// show once it is out of date: after any change, a repaint with everything
// kept gives exactly the picture of a paint that starts from nothing.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <functional>

#include "world/gdirect.h"
#include "world/mapblockcache.h"
#include "world/tmap.h"
#include "world/tmapevents.h"
#include "worldfixture.h"

namespace {

// Two elements of each layer kind, two item definitions, one monster
// definition, and a 40 x 24 map (more than one block at every zoom) whose cells
// use all of them, with events, parameters, items and monsters.
class PaintCacheTest : public WorldTest {
protected:
  void SetUp() override {
    WorldTest::SetUp();
    LoadingShared = false;
    NewLibraries();
    for (int i = 0; i < 2; ++i)
      for (TListedList *lib : {static_cast<TListedList *>(Walls.get()), static_cast<TListedList *>(Floors.get()),
                               static_cast<TListedList *>(Ceilings.get()), static_cast<TListedList *>(Objects.get())}) {
        auto *e = static_cast<TListedItem *>(lib->Add(lib->NewItem()));
        for (int r = 0; r < 11; ++r)
          for (int c = 0; c < 11; ++c)
            e->Pattern[r][c] = uint8_t(lib == Objects.get() && (r + c) % 3 != 0 ? 0 : 1 + (r * 11 + c + 5 * i) % 16);
      }
    for (int i = 0; i < 2; ++i) {
      auto *def = static_cast<TItemDef *>(ItemDefs->Add(ItemDefs->NewItem()));
      def->Image = std::make_unique<QImage>(8, 8, QImage::Format_RGB32);
      def->Image->fill(i ? Qt::darkCyan : Qt::darkMagenta);
    }
    MonsterDefs->Add(MonsterDefs->NewItem());
    SetZoom(1);
    map = TMap::CreateNew("m", nullptr, 40, 24);
    for (int x = 0; x < 40; ++x)
      for (int y = 0; y < 24; ++y) {
        TMapCell &c = map->CellRef(x, y);
        c.Floor = uint8_t(1 + (x + y) % 2);
        c.Ceiling = uint8_t(1 + x % 2);
        c.Object = (x * 7 + y) % 5 == 0 ? uint8_t(1 + y % 2) : 0;
        c.Wall[(x + y) % 4] = uint8_t(1 + x % 2);
        if ((x * 3 + y) % 11 == 0) map->AddItem(ItemDefs->Element((x + y) % 2), x, y);
      }
    map->MapEvents().AddPar("onEnter", "x()", CellPlace(3, 4));
    map->MapEvents().AddPar("onHit", "x()", SidePlace(20, 10, 1));
    map->MapParams().AddPar("dark", "T", CellPlace(17, 18));
    map->MapParams().AddPar("trap", "T", SidePlace(5, 5, 3));
    map->AddMonster(MonsterDefs->Element(0), 18, 9)->Area = TArea{18, 9, 21, 12};
    map->CursorX = 17;
    map->CursorY = 9;
    map->CursorSide = 1;
  }

  static void SetZoom(int zoom) {
    MapZoom = uint8_t(zoom);
    RenderAll(*Walls);
    RenderAll(*Floors);
    RenderAll(*Ceilings);
    RenderAll(*Objects);
  }

  // Cached painting of `range` (the whole map by default) onto a fresh canvas,
  // keeping whatever the cache holds.
  QImage Paint(int kind, bool noFloors = false, const TCellRange *range = nullptr) const {
    const int c = 13 * MapZoom;
    QImage img(map->SizeX * c, map->SizeY * c, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::magenta);
    QPainter p(&img);
    map->PaintCached(p, kind, range ? *range : TCellRange::Whole(map->SizeX, map->SizeY), noFloors);
    return img;
  }
  // The same from nothing kept.
  QImage Fresh(int kind, bool noFloors = false, const TCellRange *range = nullptr) const {
    MapBlocks().Clear();
    return Paint(kind, noFloors, range);
  }

  std::unique_ptr<TMap> map;
};

struct Change {
  const char *name;
  int kind;
  std::function<void(TMap &)> apply;
};

// Every kind of change a view can go through between two paints.
TEST_F(PaintCacheTest, ARepaintAfterAChangeEqualsAPaintFromNothing) {
  const Change changes[] = {
      {"floor byte", 0, [](TMap &m) { m.CellRef(2, 3).Floor = 0; }},
      {"wall byte", 1, [](TMap &m) { m.CellRef(30, 20).Wall[2] = 2; }},
      {"object byte", 4, [](TMap &m) { m.CellRef(0, 0).Object = 2; }},
      {"ceiling byte", 3, [](TMap &m) { m.CellRef(39, 23).Ceiling = 0; }},
      {"event added", 0, [](TMap &m) { m.MapEvents().AddPar("onLeave", "y()", CellPlace(25, 2)); }},
      {"parameters removed", 2, [](TMap &m) {
         m.MapParams().Delete(m.MapParams().Count() - 1);
         m.MapParams().Delete(m.MapParams().Count() - 1);
       }},
      {"event renamed to another side", 1, [](TMap &m) {
         m.MapEvents().Rename(1, "onHit" + SidePlace(20, 10, 2));
       }},
      {"event named in the middle", 0, [](TMap &m) { m.MapEvents().AddPar("a[12,13]b", "z()", ""); }},
      {"events cleared", 0, [](TMap &m) { m.MapEvents().Clear(); }},
      {"events replaced", 0, [](TMap &m) {
         m.Events = std::make_unique<TMapEventsList>();
         m.MapEvents().AddPar("e", "1", CellPlace(9, 9));
       }},
      {"cursor moved", 2, [](TMap &m) { m.CursorX = 3; m.CursorY = 4; }},
      {"cursor side", 1, [](TMap &m) { m.CursorSide = 3; }},
      {"cursor moved onto a marked cell", 0, [](TMap &m) { m.CursorX = 17; m.CursorY = 18; }},
      {"floor pattern edited", 0, [](TMap &) {
         Floors->Item(0)->Pattern[5][5] = 16;
         Floors->Item(0)->RenderPattern();
       }},
      {"wall pattern edited", 1, [](TMap &) {
         Walls->Item(1)->Pattern[0][4] = 9;
         Walls->Item(1)->RenderPattern();
       }},
      {"wall removed from the library", 0, [](TMap &) { Walls->Delete(1); }},
      {"floors swapped in the library", 0, [](TMap &) { Floors->Exchange(0, 1); }},
      {"byte changed and a pattern edited between paints of the same cells", 4, [](TMap &m) {
         m.CellRef(5, 5).Object = 1;
         Objects->Item(0)->Pattern[2][2] = 7;
         Objects->Item(0)->RenderPattern();
       }},
      {"palette colour re-rendered", 0, [](TMap &) {
         MapPalette[3] = 0x102030;
         RenderAll(*Floors);
       }},
      {"item added", 5, [](TMap &m) { m.AddItem(ItemDefs->Element(1), 1, 1); }},
      {"item moved", 5, [](TMap &m) { m.MoveItem(m.Items->Item(0), 38, 22); }},
      {"item placed directly, then counted again", 5, [](TMap &m) {
         m.Items->Item(0)->X = 39;
         m.Items->Item(0)->Y = 23;
         m.RecountItems();
       }},
      {"item picture changed", 5, [](TMap &) { ItemDefs->Element(0)->Image->fill(Qt::yellow); }},
      {"item definition changed", 5, [](TMap &m) { m.Items->Item(0)->Def = ItemDefs->Element(1); }},
      {"monster area changed", 6, [](TMap &m) { m.Monsters->Monster(0)->Area = TArea{0, 0, 2, 2}; }},
  };
  for (const Change &k : changes) {
    SCOPED_TRACE(k.name);
    SetUp();
    const QImage before = Paint(k.kind);
    EXPECT_EQ(Paint(k.kind), before) << "a repaint with nothing changed";
    k.apply(*map);
    const QImage after = Paint(k.kind);
    EXPECT_NE(after, before) << "the change shows";
    EXPECT_EQ(after, Fresh(k.kind));
    TearDown();
  }
}

TEST_F(PaintCacheTest, KindZoomAndFloorSwitchEachPaintTheirOwnPicture) {
  for (int kind = 0; kind <= 8; ++kind) Paint(kind);
  Paint(0, true);
  for (int zoom : {1, 2, 4, 6}) {
    SetZoom(zoom);
    for (int kind = 0; kind <= 8; ++kind)
      for (bool noFloors : {false, true}) {
        SCOPED_TRACE("zoom " + std::to_string(zoom) + " kind " + std::to_string(kind) + (noFloors ? " no floors" : ""));
        const QImage kept = Paint(kind, noFloors);
        EXPECT_EQ(kept, Fresh(kind, noFloors));
        Paint(kind, !noFloors);
      }
  }
}

TEST_F(PaintCacheTest, PartsOfTheViewMatchTheWholePicture) {
  const TCellRange parts[] = {{0, 0, 0, 0}, {15, 17, 14, 17}, {-3, 5, 20, 40}, {30, 39, 0, 23}, {16, 16, 0, 23}};
  const int c = 13 * MapZoom;
  for (int kind : {0, 1, 5, 6}) {
    const QImage whole = Fresh(kind);
    for (const TCellRange &r : parts) {
      SCOPED_TRACE("kind " + std::to_string(kind) + " columns " + std::to_string(r.FirstX) + ".." +
                   std::to_string(r.LastX));
      map->CellRef(16, 15).Floor = 2;  // changed between paints, then back
      Paint(kind, false, &r);
      map->CellRef(16, 15).Floor = 1 + (16 + 15) % 2;
      const QImage part = Paint(kind, false, &r);
      const QRect px(std::max(0, r.FirstX) * c, (map->SizeY - 1 - std::min(map->SizeY - 1, r.LastY)) * c,
                     (std::min(map->SizeX - 1, r.LastX) - std::max(0, r.FirstX) + 1) * c,
                     (std::min(map->SizeY - 1, r.LastY) - std::max(0, r.FirstY) + 1) * c);
      EXPECT_EQ(part.copy(px), whole.copy(px));
      EXPECT_EQ(part, Fresh(kind, false, &r)) << "nothing outside the range (but monster areas) is painted";
    }
  }
}

TEST_F(PaintCacheTest, TheButtonFaceColourOfThePaletteIsFollowed) {
  map->CellRef(4, 4).Floor = 0;  // the face shows where nothing covers it
  const QPalette old = QGuiApplication::palette();
  const QImage before = Paint(0);
  QPalette changed = old;
  changed.setColor(QPalette::Button, QColor(10, 200, 30));
  QGuiApplication::setPalette(changed);
  const QImage after = Paint(0);
  const QImage fresh = Fresh(0);
  QGuiApplication::setPalette(old);
  EXPECT_NE(after, before);
  EXPECT_EQ(after, fresh);
}

TEST_F(PaintCacheTest, TheCacheStaysWithinItsBudgetAndDropsADestroyedMap) {
  const QImage expected = Fresh(0);
  // Room for about two blocks at zoom 1: the view is composed again and again,
  // yet never wrong.
  const size_t block = size_t(16 * 13) * (16 * 13) * 4;
  MapBlocks().SetBudget(2 * block + block / 2);
  EXPECT_LE(MapBlocks().Bytes(), MapBlocks().Budget());
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(Paint(0), expected);
    EXPECT_LE(MapBlocks().Bytes(), MapBlocks().Budget());
    EXPECT_GT(MapBlocks().BlockCount(), 0u);
  }
  map.reset();
  EXPECT_EQ(MapBlocks().BlockCount(), 0u);
  EXPECT_EQ(MapBlocks().Bytes(), 0u);
}

// The kept index of marked places answers as scanning the names does, after
// every way the list changes.
TEST_F(PaintCacheTest, KeptPlaceMarksFollowTheList) {
  TMapEventsList list;
  TPlaceMarks kept;
  const std::function<void()> steps[] = {
      [&] { list.AddPar("a", "1", CellPlace(1, 2)); },
      [&] { list.AddPar("b[0,0]c[3,1,2]", "1", ""); },
      [&] { list.SetValue("x" + SidePlace(2, 2, 0), "1"); },
      [&] { list.Rename(0, "a" + CellPlace(4, 4)); },
      [&] { list.Insert(0, std::make_unique<TPar>("i" + SidePlace(1, 2, 3), "1")); },
      [&] { list.Exchange(0, 1); },
      [&] { list.Delete(1); },
      [&] { list.SortByName(); },
      [&] { list.Clear(); },
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    steps[i]();
    kept.Refresh(list);
    for (int kind : {0, 1})
      for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 6; ++y) {
          const TCellMarks a = kept.At(x, y, kind), b = CellMarks(list, x, y, kind);
          EXPECT_EQ(a.Cell, b.Cell) << "step " << i << " kind " << kind << " " << x << "," << y;
          for (int s = 0; s < 4; ++s)
            EXPECT_EQ(a.Side[s], b.Side[s]) << "step " << i << " " << x << "," << y << "," << s;
        }
  }
}

// Monster areas that cannot reach the canvas are left out; those that can are
// drawn as before, whatever part of the map the canvas shows.
TEST_F(PaintCacheTest, MonsterAreasOnACanvasShowingPartOfTheMap) {
  for (int i = 0; i < 30; ++i) {
    TMonster *m = map->AddMonster(MonsterDefs->Element(0), (i * 7) % 40, (i * 5) % 24);
    m->Area.Right = m->Area.Left + i % 4;
    m->Area.Bottom = m->Area.Top + i % 3;
  }
  const QImage whole = Fresh(6);
  const int c = 13 * MapZoom;
  struct View {
    QRect part;   // of the whole picture
    bool clip;    // shown through a clip instead of a smaller canvas
  };
  for (const View &v : {View{QRect(100, 60, 150, 90), false}, View{QRect(7, 3, 61, 45), false},
                        View{QRect(200, 100, 120, 80), true}, View{QRect(5 * c, 0, c, c), false}}) {
    SCOPED_TRACE(std::to_string(v.part.x()) + "," + std::to_string(v.part.y()) + (v.clip ? " clipped" : ""));
    QImage img(v.clip ? whole.size() : v.part.size(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::magenta);
    {
      QPainter p(&img);
      if (v.clip) p.setClipRect(v.part);
      else p.translate(-v.part.topLeft());
      map->PaintCached(p, 6, TCellRange::Whole(map->SizeX, map->SizeY));
    }
    EXPECT_EQ(v.clip ? img.copy(v.part) : img, whole.copy(v.part));
  }
}


// The monsters kind shows what kinds 7 and 8 show, with every monster's area
// drawn over it on the canvas. The areas may be kept with the cells; whatever
// the range, the canvas's offset and its hatch origin, the picture is the same
// as drawing them afresh.
TEST_F(PaintCacheTest, MonsterAreasOverTheCellsAsIfDrawnOnTheCanvas) {
  for (int i = 0; i < 12; ++i) {
    TMonster *m = map->AddMonster(MonsterDefs->Element(0), (i * 7) % 40, (i * 5) % 24);
    m->Area.Right = m->Area.Left + i % 4;
    m->Area.Bottom = m->Area.Top + i % 3;
  }
  struct View {
    TCellRange range;
    QPoint offset, hatchOrigin;
  };
  const View views[] = {{TCellRange::Whole(40, 24), {0, 0}, {0, 0}},    {TCellRange::Whole(40, 24), {-37, 11}, {0, 0}},
                        {TCellRange::Whole(40, 24), {5, 3}, {3, 6}},    {{10, 25, 5, 15}, {0, 0}, {0, 0}},
                        {{17, 19, 9, 11}, {-20, -30}, {1, 2}},          {{0, 0, 0, 0}, {0, 0}, {0, 0}}};
  const int c = 13 * MapZoom;
  auto paint = [&](const View &v, bool oracle) {
    QImage img(map->SizeX * c, map->SizeY * c, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::magenta);
    QPainter p(&img);
    p.translate(v.offset);
    p.setBrushOrigin(v.hatchOrigin);
    if (!oracle) {
      map->PaintCached(p, 6, v.range);
      return img;
    }
    map->PaintCached(p, 7, v.range);
    p.setBrush(QBrush(Qt::white, Qt::FDiagPattern));
    p.setPen(QColor(Qt::yellow));
    for (int i = 0; i < map->Monsters->Count(); ++i) {
      const TArea &a = map->Monsters->Monster(i)->Area;
      GdiRectangle(p, a.Left * c + 2, (map->SizeY - a.Top) * c - 2, (a.Right + 1) * c - 2,
                   (map->SizeY - a.Bottom - 1) * c + 2);
    }
    return img;
  };
  for (int round = 0; round < 2; ++round)
    for (const View &v : views) {
      SCOPED_TRACE("round " + std::to_string(round) + " columns " + std::to_string(v.range.FirstX) + ".." +
                   std::to_string(v.range.LastX) + " offset " + std::to_string(v.offset.x()) + " hatch " +
                   std::to_string(v.hatchOrigin.x()));
      EXPECT_EQ(paint(v, false), paint(v, true));
    }
}

}  // namespace

// A widget on a high-density screen: its size is in logical pixels while the
// painter's transform reaches device pixels. Painting through such a device
// must equal painting straight onto the image it stands for.
class TLogicalDevice : public QPaintDevice {
public:
  explicit TLogicalDevice(QImage &image) : FImage(image) {}
  QPaintEngine *paintEngine() const override { return FImage.paintEngine(); }

protected:
  int metric(PaintDeviceMetric m) const override {
    switch (m) {
      case PdmWidth: return FImage.width() / 2;
      case PdmHeight: return FImage.height() / 2;
      case PdmWidthMM: return FImage.width() / 2 * 254 / 960;
      case PdmHeightMM: return FImage.height() / 2 * 254 / 960;
      case PdmDepth: return 32;
      case PdmDpiX:
      case PdmDpiY:
      case PdmPhysicalDpiX:
      case PdmPhysicalDpiY: return 96;
      case PdmDevicePixelRatio: return 2;
      case PdmDevicePixelRatioScaled: return int(2 * devicePixelRatioFScale());
      default: return 0;
    }
  }
  QPaintDevice *redirected(QPoint *offset) const override {
    if (offset) *offset = QPoint();
    return &FImage;
  }

private:
  QImage &FImage;
};

TEST_F(PaintCacheTest, MonsterAreasReachTheWholeCanvasOfAHighDensityScreen) {
  map->AddMonster(MonsterDefs->Element(0), 35, 2)->Area = TArea{35, 2, 37, 3};
  const int c = 13 * MapZoom;
  auto paint = [&](bool throughLogicalDevice, bool direct) {
    QImage img(map->SizeX * c * 2, map->SizeY * c * 2, QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(2);
    img.fill(Qt::magenta);
    TLogicalDevice logical(img);
    {
      QPainter p;
      if (throughLogicalDevice) p.begin(&logical);
      else p.begin(&img);
      const TCellRange all = TCellRange::Whole(map->SizeX, map->SizeY);
      if (direct) map->PaintDirect(p, 6, all, false);
      else map->PaintCached(p, 6, all, false);
    }
    return img;
  };
  for (bool direct : {false, true}) {
    SCOPED_TRACE(direct ? "direct" : "cached");
    EXPECT_EQ(paint(true, direct), paint(false, direct));
  }
}

// An area reaching far beyond the map keeps the same canvas rectangle when the
// map grows taller, but the blocks under it move: they must be drawn again.
TEST_F(PaintCacheTest, AFarReachingAreaAfterTheMapGrowsTaller) {
  map->Monsters->Monster(0)->Area = TArea{18, -2000000, 18, 2000000};
  Paint(6);
  map->Resize(40, 25);
  const QImage after = Paint(6);
  EXPECT_EQ(after, Fresh(6));
}
