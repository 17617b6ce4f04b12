// Copying and pasting a region of a map: a 128 x 128 region holding 2,000 placed
// things and 500 events out of a full 256 x 256 map, through the clipboard's
// binary form, onto another full map; and a cut with its undo.
#include <QGuiApplication>
#include <QMimeData>
#include <benchmark/benchmark.h>

#include "defs/startupglobals.h"
#include "world/dataset.h"
#include "world/regionclipboard.h"
#include "world/regionedit.h"
#include "world/tmap.h"
#include "world/tmapevents.h"

namespace {
// Cells 64 to 191 on both axes, 128 x 128; the generator's inside() draws from exactly this span.
constexpr TCellRange Selection{64, 191, 64, 191};

// Builds each library one by one, including the NPC definitions and the placed-NPC list that the
// NPCs below join, then two full maps that differ only in their seeds.
struct Setup {
  Setup() {
    ResetDataSet();
    LoadingShared = false;
    Walls = std::make_unique<TWalls>();
    Floors = std::make_unique<TFloors>();
    Ceilings = std::make_unique<TCeilings>();
    Objects = std::make_unique<TObjects>();
    ItemDefs = std::make_unique<TItemsDef>();
    MonsterDefs = std::make_unique<TMonstersDef>();
    NPCDefs = std::make_unique<TNPCsDef>();
    Maps = std::make_shared<TMapList>();
    PlacedNPCs = std::make_shared<TNPCsList>();
    for (int i = 0; i < 250; ++i) {
      Walls->Add(Walls->NewItem())->Name = "Wall " + std::to_string(i);
      Floors->Add(Floors->NewItem())->Name = "Floor " + std::to_string(i);
      Ceilings->Add(Ceilings->NewItem())->Name = "Ceiling " + std::to_string(i);
      Objects->Add(Objects->NewItem())->Name = "Object " + std::to_string(i);
      ItemDefs->Add(ItemDefs->NewItem())->Name = "Item " + std::to_string(i);
      MonsterDefs->Add(MonsterDefs->NewItem())->Name = "Monster " + std::to_string(i);
    }
    source = Full("source", 7);
    target = Full("target", 11);
  }

  // A full map; the selection holds 1,500 items, 400 monsters, 100 NPCs and
  // 500 events, and as many again lie outside it.
  std::unique_ptr<TMap> Full(const std::string &name, unsigned seed) {
    auto map = TMap::CreateNew(name, Maps.get(), 256, 256);
    unsigned r = seed;
    // next(n) steps r and returns its bits from 16 up, modulo n, so 0 to n - 1.
    auto next = [&r](unsigned n) { return r = r * 1103515245u + 12345u, (r >> 16) % n; };
    for (int x = 0; x < 256; ++x)
      for (int y = 0; y < 256; ++y) {
        TMapCell &c = map->CellRef(x, y);
        c.Floor = uint8_t(1 + next(250));
        // Draws of 0 to 249: under 60 gives about 24% of cells a wall, under 20 about 8% an
        // object, and under 100 about 40% a ceiling.
        if (next(250) < 60) c.Wall[next(4)] = uint8_t(1 + next(250));
        if (next(250) < 20) c.Object = uint8_t(1 + next(250)), c.Orientation = uint8_t(next(4));
        if (next(250) < 100) c.Ceiling = uint8_t(1 + next(250));
      }
    // inside() gives 64 to 191, within Selection; outside() gives 0 to 63, below it on both axes,
    // so nothing from the second half falls in the region.
    auto inside = [&] { return 64 + int(next(128)); };
    auto outside = [&] { return int(next(64)); };
    for (int half = 0; half < 2; ++half) {
      // Reads half on each call: 0 places inside the selection, 1 outside it.
      auto at = [&] { return half ? outside() : inside(); };
      for (int i = 0; i < 1500; ++i) {
        TItem *item = map->AddItem(ItemDefs->Element(int(next(250))), at(), at());
        item->Params->SetValue("count", std::to_string(i));
      }
      for (int i = 0; i < 400; ++i) {
        TMonster *m = map->AddMonster(MonsterDefs->Element(int(next(250))), at(), at());
        m->Params->SetValue("sizeX", std::to_string(next(4)));
        m->Params->SetValue("sizeY", std::to_string(next(4)));
        m->ApplyParams();
      }
      for (int i = 0; i < 100; ++i) {
        // NPCs join the shared PlacedNPCs rather than the map, tied to it by their map, x and y
        // parameters; half * 100 + i keeps their names distinct within one map.
        auto npc = std::make_unique<TNPC>("NPC", PlacedNPCs.get());
        npc->Name = name + " person " + std::to_string(half * 100 + i);
        npc->Params->SetValue("map", name);
        npc->Params->SetValue("x", std::to_string(at()));
        npc->Params->SetValue("y", std::to_string(at()));
        npc->ApplyParams();
        PlacedNPCs->Add(std::move(npc));
      }
      for (int i = 0; i < 500; ++i) {
        const std::string code = "game.say(\"step " + std::to_string(i) + "\");\nmap.light(3);";
        // Odd i gives a cell event and even i a side event, 250 of each per half; the names repeat
        // between the two halves.
        if (i % 2) map->Events->AddPar("onStep" + std::to_string(i), code, CellPlace(at(), at()));
        else map->Events->AddPar("onPush" + std::to_string(i), code, SidePlace(at(), at(), int(next(4))));
      }
    }
    return map;
  }

  std::unique_ptr<TMap> source, target;
};

Setup &S() {
  static Setup s;
  return s;
}

// Copy: the region out of the map and onto the clipboard (both forms).
void BM_RegionCopy(benchmark::State &state) {
  // The counters show the last iteration.
  size_t bytes = 0, things = 0, events = 0;
  for (auto _ : state) {
    const TMapRegion region = CopyRegion(*S().source, Selection);
    std::unique_ptr<QMimeData> data(RegionMimeData(region));
    // Only the binary form's size is counted.
    bytes = size_t(data->data(RegionMimeType).size());
    things = region.Items.size() + region.Monsters.size() + region.NPCs.size();
    events = region.Events.size();
    benchmark::DoNotOptimize(data.get());
  }
  state.counters["clipboard_bytes"] = double(bytes);
  state.counters["placed"] = double(things);
  state.counters["events"] = double(events);
}

// Paste: the clipboard's bytes read back and stamped onto the other full map;
// the undo runs outside the timing.
void BM_RegionPaste(benchmark::State &state) {
  // The clipboard data is built once; each iteration decodes it, pastes at 40, 200 and then undoes
  // the paste untimed, so the next paste meets the same target.
  std::unique_ptr<QMimeData> data(RegionMimeData(CopyRegion(*S().source, Selection)));
  for (auto _ : state) {
    const TMapRegion region = RegionFromMimeData(data.get());
    TPasteResult r = PasteRegion(region, *S().target, 40, 200, TNameClash::KeepBoth, nullptr);
    state.PauseTiming();
    r.Change->Undo();
    state.ResumeTiming();
  }
}

void BM_RegionPasteUndo(benchmark::State &state) {
  const TMapRegion region = CopyRegion(*S().source, Selection);
  for (auto _ : state) {
    state.PauseTiming();
    // Here the paste is untimed, with Replace, and only its undo is measured.
    TPasteResult r = PasteRegion(region, *S().target, 40, 200, TNameClash::Replace, nullptr);
    state.ResumeTiming();
    r.Change->Undo();
  }
}

// Cut: copy, then clear the selection; the undo outside the timing.
void BM_RegionCut(benchmark::State &state) {
  for (auto _ : state) {
    std::unique_ptr<QMimeData> data(RegionMimeData(CopyRegion(*S().source, Selection)));
    // The undo restores the source, so each iteration and each later benchmark copies the same
    // content.
    std::unique_ptr<TRegionChange> change = ClearRegion(*S().source, Selection);
    state.PauseTiming();
    change->Undo();
    state.ResumeTiming();
  }
}

// The binary form alone, both ways.
void BM_RegionSerialise(benchmark::State &state) {
  const TMapRegion region = CopyRegion(*S().source, Selection);
  for (auto _ : state) {
    const std::string bytes = RegionToBytes(region);
    // Reading the round-tripped region's Width keeps the decode from being optimised away.
    benchmark::DoNotOptimize(RegionFromBytes(bytes).Width);
  }
}

BENCHMARK(BM_RegionCopy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionPaste)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionPasteUndo)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionCut)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RegionSerialise)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  // Setup is built before Initialize, so no benchmark times it.
  S();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // Both maps are released before ResetDataSet, while the data set they were built in still
  // exists.
  S().source.reset();
  S().target.reset();
  ResetDataSet();
  return 0;
}
