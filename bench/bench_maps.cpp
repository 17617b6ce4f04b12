// Map files: reading and writing one large map against reading and writing the
// same bytes plainly, and the memory a project of many small maps holds.
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "defs/startupglobals.h"
#include "world/dataset.h"
#include "world/tmap.h"

namespace {
// Built once, on the first call of S(): the libraries, a 256 x 256 map drawn from a seeded
// generator, that map saved under the temporary directory, and the saved bytes, which the plain
// runs and the byte counts use.
struct Setup {
  Setup() {
    ResetDataSet();
    LoadingShared = false;
    NewLibraries();
    Maps = std::make_shared<TMapList>();
    // 250 elements per library; the indices drawn below for items and monsters run from 0 to 249,
    // so each one names one of these.
    for (int i = 0; i < 250; ++i) {
      Walls->Add(Walls->NewItem())->Name = "Wall " + std::to_string(i);
      Floors->Add(Floors->NewItem())->Name = "Floor " + std::to_string(i);
      Ceilings->Add(Ceilings->NewItem())->Name = "Ceiling " + std::to_string(i);
      Objects->Add(Objects->NewItem())->Name = "Object " + std::to_string(i);
      ItemDefs->Add(ItemDefs->NewItem())->Name = "Item " + std::to_string(i);
      MonsterDefs->Add(MonsterDefs->NewItem())->Name = "Monster " + std::to_string(i);
    }
    map = TMap::CreateNew("big", Maps.get(), 256, 256);
    unsigned r = 7;
    // A linear congruential generator with the fixed seed 7, so every run builds the same map; the
    // comma expression steps r and then yields its bits from 16 up, modulo 250, giving 0 to 249.
    auto next = [&r] { return r = r * 1103515245u + 12345u, (r >> 16) % 250u; };
    for (int x = 0; x < 256; ++x)
      for (int y = 0; y < 256; ++y) {
        TMapCell &c = map->CellRef(x, y);
        c.Floor = uint8_t(1 + next());
        // Draws run from 0 to 249: under 60 gives about 24% of cells a wall on one side, under 20
        // about 8% an object with its orientation (both set by the one comma expression), and
        // under 100 about 40% a ceiling. Every draw advances the same generator, so reordering
        // them changes the whole map.
        if (next() < 60) c.Wall[next() % 4] = uint8_t(1 + next());
        if (next() < 20) c.Object = uint8_t(1 + next()), c.Orientation = uint8_t(next() % 4);
        if (next() < 100) c.Ceiling = uint8_t(1 + next());
      }
    for (int i = 0; i < 200; ++i) map->AddItem(ItemDefs->Element(int(next())), int(next()), int(next()));
    for (int i = 0; i < 60; ++i) map->AddMonster(MonsterDefs->Element(int(next())), int(next()), int(next()));
    for (int i = 0; i < 100; ++i) {
      map->MapEvents().AddPar("onStep", "game.say(\"step " + std::to_string(i) + "\");", CellPlace(int(next()), int(next())));
      map->MapParams().AddPar("locked", "T", SidePlace(int(next()), int(next()), int(next() % 4)));
    }
    // Saves go to plain.map, so BM_MapSave and BM_PlainWrite never overwrite big.map, which the
    // load and the plain read measure.
    path = dir.filePath("big.map");
    plain = dir.filePath("plain.map");
    map->SaveToFile(path);
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    bytes = f.readAll();
  }
  QTemporaryDir dir;
  std::unique_ptr<TMap> map;
  QString path, plain;
  QByteArray bytes;
};

Setup &S() {
  static Setup s;
  return s;
}

void BM_MapLoad(benchmark::State &state) {
  for (auto _ : state) {
    // A fresh map each iteration, so its destruction is timed along with the load.
    TMap m(Maps.get());
    m.LoadFromFile(S().path);
    benchmark::DoNotOptimize(m.SizeX);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * S().bytes.size());
}

void BM_PlainRead(benchmark::State &state) {
  for (auto _ : state) {
    QFile f(S().path);
    f.open(QIODevice::ReadOnly);
    QByteArray b = f.readAll();
    benchmark::DoNotOptimize(b.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * S().bytes.size());
}

void BM_MapSave(benchmark::State &state) {
  for (auto _ : state) S().map->SaveToFile(S().plain);
  state.SetBytesProcessed(int64_t(state.iterations()) * S().bytes.size());
}

void BM_PlainWrite(benchmark::State &state) {
  for (auto _ : state) {
    QFile f(S().plain);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(S().bytes);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * S().bytes.size());
}

// Cell memory of 300 maps of 16 x 16, and of one 256 x 256 map, in bytes.
void BM_SmallMapsMemory(benchmark::State &state) {
  // Reset on each iteration; the counter reports the last one, and Iterations(1) makes that the
  // only one.
  size_t small = 0;
  for (auto _ : state) {
    std::vector<std::unique_ptr<TMap>> maps;
    small = 0;
    for (int i = 0; i < 300; ++i) {
      maps.push_back(TMap::CreateNew("m" + std::to_string(i), Maps.get(), 16, 16));
      for (int x = 0; x < 16; ++x)
        for (int y = 0; y < 16; ++y) maps.back()->CellRef(x, y).Floor = 1;
      small += maps.back()->MemoryBytes();
    }
  }
  state.counters["bytes_300_maps_16x16"] = double(small);
  state.counters["bytes_one_map_256x256"] = double(S().map->MemoryBytes());
}

BENCHMARK(BM_MapLoad)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapSave)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SmallMapsMemory)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace

int main(int argc, char **argv) {
  QGuiApplication app(argc, argv);
  // Built before any benchmark runs, so no benchmark's time includes the setup.
  S();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // The map is released before ResetDataSet, while the data set it was made in still exists; the
  // static Setup outlives main holding an empty pointer.
  S().map.reset();
  ResetDataSet();
  return 0;
}
