// The project check, a check again after one map edit, and the text search, on
// the large generated project (250 elements per library, 100 maps of 256 x 256
// with items, monsters, events and parameters), checked against the sample
// game's script help pages.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <cstdio>

#include "defs/startupglobals.h"
#include "script/lang/functioncatalogue.h"
#include "world/dataset.h"
#include "world/projectcheck.h"
#include "world/projectsearch.h"
#include "world/tmap.h"
#include "samplegen.h"

namespace {

TFunctionCatalogue GCatalogue;

TProjectChecker Checker() { return TProjectChecker(&GCatalogue); }

void BM_CheckWholeProject(benchmark::State &state) {
  size_t problems = 0;
  for (auto _ : state) problems = Checker().CheckAll().size();
  state.counters["problems"] = double(problems);
}

// The same in the pieces the editor takes between events: the longest piece
// is how long the window may wait for one.
void BM_CheckInPieces(benchmark::State &state) {
  double longest = 0;
  int pieces = 0;
  for (auto _ : state) {
    TProjectCheckRun run(Checker());
    pieces = run.PieceCount();
    while (true) {
      const auto start = std::chrono::steady_clock::now();
      if (!run.CheckNext()) break;
      longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    benchmark::DoNotOptimize(run.Problems());
  }
  state.counters["pieces"] = pieces;
  state.counters["longest_piece_ms"] = longest;
}

// One cell of the first map painted, then that map checked again: what the
// editor does after an edit.
void BM_CheckOneMapAfterAnEdit(benchmark::State &state) {
  TMap *map = Maps->Map(0);
  int step = 0;
  for (auto _ : state) {
    TMapCell &c = map->CellRef(step % map->SizeX, (step / map->SizeX) % map->SizeY);
    c.Floor = uint8_t(1 + step % 5);
    ++step;
    benchmark::DoNotOptimize(Checker().CheckMap(*map));
  }
}

// A rare text (every name, value and line of code is read) and a common one
// (the result limit is reached).
void BM_SearchProject(benchmark::State &state) {
  const char *text = state.range(0) == 0 ? "no such text anywhere" : "on";
  TSearchOptions o;
  o.WholeWord = state.range(1) != 0;
  size_t found = 0;
  for (auto _ : state) found = SearchProject(text, o).size();
  state.counters["found"] = double(found);
}

void BM_FindUsagesOfAFloor(benchmark::State &state) {
  size_t found = 0;
  for (auto _ : state) found = FindUsages(2, *Floors->Item(0)).size();
  state.counters["found"] = double(found);
}

}  // namespace

BENCHMARK(BM_CheckWholeProject)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CheckInPieces)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_CheckOneMapAfterAnEdit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchProject)->Args({0, 0})->Args({0, 1})->Args({1, 0})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindUsagesOfAFloor)->Unit(benchmark::kMillisecond);

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  QTemporaryDir dir;
  const QString game = dir.path();
  const QString def = ProgramDir() + "zq7game.def";  // the build places it beside the programs
  TLargeProjectOptions options;
  if (qEnvironmentVariableIsSet("ZQ7_BENCH_MAPS")) options.Maps = qEnvironmentVariableIntValue("ZQ7_BENCH_MAPS");
  std::fprintf(stderr, "generating %d maps of %d x %d ...\n", options.Maps, options.MapSize, options.MapSize);
  WriteLargeGame(game, "big", def, options);
  ResetDataSet();
  ResetStartupGlobals();
  DataDir = game + "/data/";
  ProjectDir = game + "/big.game/";
  LoadGameLibrary(DataDir + "def/", def);
  LoadProjectDefs(ProjectDir + "def/");
  ScanMaps(ProjectDir + "maps/");
  GCatalogue.LoadCatalogue(QStringLiteral(ZQ7_SOURCE_DIR "/sample-game/zq7lang"));
  std::fprintf(stderr, "%d catalogue entries, %d maps loaded\n", GCatalogue.Count(), Maps ? Maps->Count() : 0);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ResetDataSet();
  return 0;
}
