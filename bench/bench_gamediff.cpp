// The diff of two versions of the generated 100-map project (one map changed
// in 50 cells) beside a plain read of both projects' files, and a three-way
// merge of a 256 x 256 map with 1,000 changed cells on each side.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

#include "defs/startupglobals.h"
#include "samplegen.h"
#include "support/benchgame.h"
#include "world/dataset.h"
#include "world/gamediff.h"
#include "world/gamemerge.h"
#include "world/gamewrite.h"

namespace {

QString GBefore, GAfter;
std::vector<QString> GFiles;
std::string GBase, GOurs, GTheirs;

void BM_ProjectDiff(benchmark::State &state) {
  size_t n = 0;
  for (auto _ : state) n = DiffProjects(GBefore, GAfter).size();
  state.counters["changes"] = double(n);
}

void BM_PlainReadBoth(benchmark::State &state) {
  for (auto _ : state) {
    int64_t total = 0;
    for (const QString &f : GFiles) {
      QFile file(f);
      file.open(QIODevice::ReadOnly);
      total += file.readAll().size();
    }
    benchmark::DoNotOptimize(total);
  }
}

// As the merge driver does after reading the three files: parse, merge, write.
void BM_Merge256(benchmark::State &state) {
  size_t conflicts = 0;
  for (auto _ : state) {
    const TDataFile b = ReadDataFile(GBase, TDataFileKind::Map, "Big.map");
    const TDataFile o = ReadDataFile(GOurs, TDataFileKind::Map, "Big.map");
    const TDataFile t = ReadDataFile(GTheirs, TDataFileKind::Map, "Big.map");
    const TMergeResult r = MergeDataFiles(b, o, t);
    benchmark::DoNotOptimize(WriteDataFileBytes(r.Merged, "Big.map"));
    conflicts = r.Conflicts.size();
  }
  state.counters["conflicts"] = double(conflicts);
}

// The floor of `count` cells, every `step`-th cell from `first` on, made the
// `floor`-th name of the map's floor table (a full table takes no new name).
std::string Changed(const std::string &bytes, int first, int step, int count, int floor) {
  TDataFile f = ReadDataFile(bytes, TDataFileKind::Map, "Big.map");
  const int n = int(f.Map.Names[1].size()) - 1;
  for (int i = 0; i < count; ++i) {
    auto &cell = f.Map.Cells[size_t(first + i * step) % f.Map.Cells.size()];
    cell[cfFloor] = uint8_t(cell[cfFloor] == floor ? floor % n + 1 : floor);
  }
  return WriteDataFileBytes(f, "Big.map");
}

}  // namespace

int main(int argc, char **argv) {
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  QTemporaryDir dir;
  const QString def = QStringLiteral(ZQ7_SOURCE_DIR "/sample-game/zq7game.def");
  TLargeProjectOptions options;
  if (qEnvironmentVariableIsSet("ZQ7_BENCH_MAPS")) options.Maps = qEnvironmentVariableIntValue("ZQ7_BENCH_MAPS");
  std::fprintf(stderr, "generating %d maps of %d x %d twice ...\n", options.Maps, options.MapSize, options.MapSize);
  WriteLargeGame(dir.path() + "/a", "big", def, options);
  WriteLargeGame(dir.path() + "/b", "big", def, options);
  ResetDataSet();
  ResetStartupGlobals();
  GBefore = dir.path() + "/a/big.game";
  GAfter = dir.path() + "/b/big.game";
  const auto maps = ProjectDataFiles(GAfter);
  for (const auto &[name, path] : maps)
    if (name.endsWith(".map")) {
      QFile f(path);
      f.open(QIODevice::ReadOnly);
      const std::string changed = Changed(f.readAll().toStdString(), 1000, 977, 50, 1);
      f.close();
      QFile w(path);
      w.open(QIODevice::WriteOnly | QIODevice::Truncate);
      w.write(changed.data(), qint64(changed.size()));
      break;
    }
  for (const QString &p : {GBefore, GAfter})
    for (const auto &[name, path] : ProjectDataFiles(p)) GFiles.push_back(path);

  // The base: the generator's first map (256 x 256); 1,000 cells on each side.
  {
    QFile f(maps.back().second);
    for (const auto &[name, path] : ProjectDataFiles(GBefore))
      if (name.endsWith(".map")) {
        f.setFileName(path);
        break;
      }
    f.open(QIODevice::ReadOnly);
    GBase = f.readAll().toStdString();
  }
  GOurs = Changed(GBase, 0, 61, 1000, 1);
  GTheirs = Changed(GBase, 30, 61, 1000, 2);

  benchmark::RegisterBenchmark("ProjectDiff/large", BM_ProjectDiff)->Unit(benchmark::kMillisecond)->Iterations(5);
  benchmark::RegisterBenchmark("PlainReadBoth/large", BM_PlainReadBoth)->Unit(benchmark::kMillisecond)->Iterations(5);
  benchmark::RegisterBenchmark("Merge/256x256", BM_Merge256)->Unit(benchmark::kMillisecond)->Iterations(20);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
