// Map painting: repainting a 1920 x 1080 view of a 256 x 256 map full of walls,
// floors, objects, items, events and monsters at zoom 3, cached and direct, for
// the kinds that paint the most (0 maps, 1 walls, 5 items, 6 monsters), beside a
// plain fill of the same pixels; and one cell, what a drag step costs.
// The cached full view should stay within 5x of the plain fill.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include "defs/startupglobals.h"
#include "world/dataset.h"
#include "world/tmap.h"
#include "world/tmapevents.h"

namespace {
constexpr int ViewW = 1920, ViewH = 1080, Zoom = 3;

struct Setup {
  Setup() {
    ResetDataSet();
    LoadingShared = false;
    NewLibraries();
    Maps = std::make_shared<TMapList>();
    unsigned r = 11;
    auto next = [&r](unsigned n) { return r = r * 1103515245u + 12345u, (r >> 16) % n; };
    for (int i = 0; i < 40; ++i) {
      TListedList *libs[] = {Walls.get(), Floors.get(), Ceilings.get(), Objects.get()};
      for (TListedList *lib : libs) {
        auto *e = static_cast<TListedItem *>(lib->Add(lib->NewItem()));
        e->Name = "e" + std::to_string(i);
        for (int y = 0; y < 11; ++y)
          for (int x = 0; x < 11; ++x)
            // Objects are mostly transparent, like real ones.
            e->Pattern[y][x] = uint8_t(lib == Objects.get() && next(3) != 0 ? 0 : 1 + next(16));
      }
      auto *def = static_cast<TItemDef *>(ItemDefs->Add(ItemDefs->NewItem()));
      def->Name = "item" + std::to_string(i);
      def->Image = std::make_unique<QImage>(16, 16, QImage::Format_ARGB32);
      def->Image->fill(QColor::fromHsv(int(next(360)), 200, 200));
      MonsterDefs->Add(MonsterDefs->NewItem())->Name = "monster" + std::to_string(i);
    }
    MapZoom = Zoom;
    RenderAll(*Walls);
    RenderAll(*Floors);
    RenderAll(*Ceilings);
    RenderAll(*Objects);

    map = TMap::CreateNew("big", Maps.get(), 256, 256);
    for (int x = 0; x < 256; ++x)
      for (int y = 0; y < 256; ++y) {
        TMapCell &c = map->CellRef(x, y);
        c.Floor = uint8_t(1 + next(40));
        c.Ceiling = uint8_t(1 + next(40));
        for (int s = 0; s < 4; ++s)
          if (next(3) == 0) c.Wall[s] = uint8_t(1 + next(40));
        if (next(3) == 0) c.Object = uint8_t(1 + next(40)), c.Orientation = uint8_t(next(4));
        if (next(4) == 0) map->AddItem(ItemDefs->Element(int(next(40))), x, y);
        if (next(8) == 0) map->MapEvents().AddPar("onEnter", "game.say(\"here\");", CellPlace(x, y));
        if (next(8) == 0) map->MapEvents().AddPar("onHit", "game.say(\"wall\");", SidePlace(x, y, int(next(4))));
        if (next(8) == 0) map->MapParams().AddPar("dark", "T", CellPlace(x, y));
        if (next(16) == 0) map->MapParams().AddPar("locked", "T", SidePlace(x, y, int(next(4))));
      }
    for (int i = 0; i < 2000; ++i) {
      TMonster *m = map->AddMonster(MonsterDefs->Element(int(next(40))), int(next(255)), int(next(255)));
      m->Area.Right = m->Area.Left + int(next(2));
      m->Area.Bottom = m->Area.Top + int(next(2));
    }
    map->CursorX = 10;
    map->CursorY = 250;
  }
  std::unique_ptr<TMap> map;
};

Setup &S() {
  static Setup s;
  return s;
}

// The cells a 1920 x 1080 view at the top-left of the map shows.
TCellRange ViewRange(const TMap &map) {
  const int c = 13 * Zoom;
  return TCellRange{0, (ViewW - 1) / c, map.SizeY - 1 - (ViewH - 1) / c, map.SizeY - 1};
}

void BM_PlainFill(benchmark::State &state) {
  QImage view(ViewW, ViewH, QImage::Format_RGB32);
  QPainter p(&view);
  int i = 0;
  for (auto _ : state) {
    p.fillRect(0, 0, ViewW, ViewH, QColor::fromRgb(QRgb(0x404040 + (++i & 0xFF))));
    benchmark::DoNotOptimize(view.constBits());
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * ViewW * ViewH);
}

// Arguments: kind, direct (0 or 1).
void BM_PaintView(benchmark::State &state) {
  const TMap &map = *S().map;
  const int kind = int(state.range(0));
  const bool direct = state.range(1) != 0;
  QImage view(ViewW, ViewH, QImage::Format_RGB32);
  QPainter p(&view);
  // Row y is drawn at (SizeY - 1 - y) * c, so the top rows already start at y = 0.
  const TCellRange range = ViewRange(map);
  DirectDraw = direct;
  for (auto _ : state) {
    if (direct) map.PaintDirect(p, kind, range);
    else map.PaintCached(p, kind, range);
    benchmark::DoNotOptimize(view.constBits());
  }
  DirectDraw = false;
  state.SetItemsProcessed(int64_t(state.iterations()) * ViewW * ViewH);
  state.SetLabel(std::string(direct ? "direct" : "cached") + " kind " + std::to_string(kind));
}

// One cell, as a drag step repaints it. Arguments: kind, direct.
void BM_PaintCell(benchmark::State &state) {
  const TMap &map = *S().map;
  const int kind = int(state.range(0));
  const bool direct = state.range(1) != 0;
  QImage view(ViewW, ViewH, QImage::Format_RGB32);
  QPainter p(&view);
  const TCellRange one{10, 10, 250, 250};  // inside the view, as in BM_PaintView
  DirectDraw = direct;
  for (auto _ : state) {
    if (direct) map.PaintDirect(p, kind, one);
    else map.PaintCached(p, kind, one);
    benchmark::DoNotOptimize(view.constBits());
  }
  DirectDraw = false;
  state.SetLabel(std::string(direct ? "direct" : "cached") + " kind " + std::to_string(kind));
}

BENCHMARK(BM_PlainFill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintView)->ArgsProduct({{0, 1, 5, 6}, {0, 1}})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintCell)->ArgsProduct({{0, 1, 5, 6}, {0, 1}})->Unit(benchmark::kMicrosecond);
}  // namespace

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  S();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  S().map.reset();
  ResetDataSet();
  return 0;
}
