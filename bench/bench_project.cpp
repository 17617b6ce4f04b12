// Loading and saving a large project (250 elements per library, 100 maps of
// 256 x 256 with items, monsters, events and parameters), each beside reading
// or writing the same bytes plainly, and the memory of the loaded project.
#include <benchmark/benchmark.h>

#include <QDirIterator>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <malloc.h>
#include <string>
#include <vector>

#include "defs/startupglobals.h"
#include "defs/valuedefs.h"
#include "world/dataset.h"
#include "world/tmap.h"
#include "world/tplaced.h"
#include "platform/atomicfile.h"
#include "samplegen.h"

namespace {

QTemporaryDir *GDir = nullptr;
QString GGame, GDef;
std::vector<std::pair<QString, QByteArray>> GFiles;  // every file of the game, for the plain runs

// Bytes of the heap in use: what the loaded data set holds, unlike the resident
// size, which keeps memory freed by an earlier load.
size_t HeapInUse() { return mallinfo2().uordblks + mallinfo2().hblkhd; }

void LoadProject() {
  ResetDataSet();
  ResetStartupGlobals();
  DataDir = GGame + "/data/";
  ProjectDir = GGame + "/big.game/";
  LoadGameLibrary(DataDir + "def/", GDef);
  LoadProjectDefs(ProjectDir + "def/");
  ScanMaps(ProjectDir + "maps/");
}

// The load alone: dropping the previously loaded project is not timed.
void BM_LoadProject(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    ResetDataSet();
    ResetStartupGlobals();
    state.ResumeTiming();
    LoadProject();
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * [] {
    int64_t n = 0;
    for (auto &f : GFiles) n += f.second.size();
    return n;
  }());
}

// The parts of the load: libraries and definitions, then the maps and NPCs.
void BM_LoadLibraries(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    ResetDataSet();
    state.ResumeTiming();
    DataDir = GGame + "/data/";
    ProjectDir = GGame + "/big.game/";
    LoadGameLibrary(DataDir + "def/", GDef);
    LoadProjectDefs(ProjectDir + "def/");
  }
}

void BM_ScanMaps(benchmark::State &state) {
  LoadProject();
  for (auto _ : state) {
    state.PauseTiming();
    Maps.reset();
    PlacedNPCs.reset();
    state.ResumeTiming();
    ScanMaps(ProjectDir + "maps/");
  }
}

void BM_PlainRead(benchmark::State &state) {
  for (auto _ : state) {
    int64_t total = 0;
    for (auto &f : GFiles) {
      QFile file(f.first);
      file.open(QIODevice::ReadOnly);
      QByteArray b = file.readAll();
      total += b.size();
      benchmark::DoNotOptimize(b.data());
    }
    benchmark::DoNotOptimize(total);
  }
}

void SaveProject() {
  // As the editor's save and zq7tool resave: one batch, one sync.
  TSaveBatch batch;
  SaveDefs(ProjectDir + "def/");
  SaveMaps(ProjectDir + "maps/");
  batch.Commit();
}

// Saving the project as loaded: every file is composed and compared, and none
// needs replacing.
void BM_SaveProject(benchmark::State &state) {
  LoadProject();
  for (auto _ : state) SaveProject();
}

// Saving after a change to every map: every map file is replaced.
void BM_SaveProjectAllMapsChanged(benchmark::State &state) {
  LoadProject();
  for (auto _ : state) {
    state.PauseTiming();
    for (int i = 0; i < Maps->Count(); ++i) Maps->Map(i)->CellRef(0, 0).Orientation ^= 1;
    state.ResumeTiming();
    SaveProject();
  }
}

void BM_PlainWrite(benchmark::State &state) {
  // The project's files only, as the save writes them (the shared library is not saved).
  const QString project = GGame + "/big.game/";
  for (auto _ : state)
    for (auto &f : GFiles) {
      if (!f.first.startsWith(project)) continue;
      QFile file(f.first + ".plain");
      file.open(QIODevice::WriteOnly | QIODevice::Truncate);
      file.write(f.second);
    }
}

// The plain write made durable as the save is: the same files, then one sync of
// their file system. The save's own goal is set against the plain write above;
// this shows how much of the save is the disk's time.
void BM_PlainWriteSynced(benchmark::State &state) {
  const QString project = GGame + "/big.game/";
  for (auto _ : state) {
    for (auto &f : GFiles) {
      if (!f.first.startsWith(project)) continue;
      QFile file(f.first + ".plain");
      file.open(QIODevice::WriteOnly | QIODevice::Truncate);
      file.write(f.second);
    }
    const int fd = ::open(QFile::encodeName(project).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    ::syncfs(fd);
    ::close(fd);
  }
}

void BM_ProjectMemory(benchmark::State &state) {
  size_t before = 0, after = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ResetDataSet();
    ValList.reset();
    before = HeapInUse();
    state.ResumeTiming();
    LoadProject();
    after = HeapInUse();
  }
  size_t cells = 0;
  for (int i = 0; i < Maps->Count(); ++i) cells += Maps->Map(i)->MemoryBytes();
  state.counters["heap_MiB"] = double(after - before) / (1024.0 * 1024.0);
  state.counters["maps_MiB"] = double(cells) / (1024.0 * 1024.0);
  state.counters["maps"] = Maps->Count();
}

}  // namespace

BENCHMARK(BM_LoadProject)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_LoadLibraries)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScanMaps)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveProject)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_SaveProjectAllMapsChanged)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainWrite)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlainWriteSynced)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ProjectMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  QTemporaryDir dir;
  GDir = &dir;
  GGame = dir.path();
  GDef = ProgramDir() + "zq7game.def";  // the build places it beside the programs
  TLargeProjectOptions options;
  if (qEnvironmentVariableIsSet("ZQ7_BENCH_MAPS")) options.Maps = qEnvironmentVariableIntValue("ZQ7_BENCH_MAPS");
  std::fprintf(stderr, "generating %d maps of %d x %d ...\n", options.Maps, options.MapSize, options.MapSize);
  WriteLargeGame(GGame, "big", GDef, options);
  QDirIterator it(GGame, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString f = it.next();
    QFile file(f);
    file.open(QIODevice::ReadOnly);
    GFiles.emplace_back(f, file.readAll());
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ResetDataSet();
  return 0;
}
