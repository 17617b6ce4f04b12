// The editor's start, from the main window's show handler to ready (project
// loaded, windows set up, code editor docked, window shown), on the sample
// project and on a large generated one, each beside reading the same files
// plainly and, for the large project, beside the data set load alone.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

#include "defs/startupglobals.h"
#include "mainwindow/tform1.h"
#include "startup/editorwindows.h"
#include "world/dataset.h"
#include "world/mappalette.h"
#include "samplegen.h"
#include "support/benchgame.h"

namespace {
struct TGame {
  QString Project;              // the .game folder
  std::vector<QString> Files;   // every file the start reads (library, project, help)
};
TGame GSample, GLarge;
QString GDef;

void StartEditor(const TGame &game) {
  ResetStartupGlobals();
  ResetDataSet();
  ResetPaletteGlobals();
  CreateEditorWindows();
  Form1->FArguments = {game.Project};
  Form1->show();
  Form1->FormShow();
  QApplication::processEvents();  // the window and its first paint
  if (!Form1->FReady) std::fprintf(stderr, "the editor did not become ready\n");
}

// From the show handler until the project check the start began is done too.
void BM_EditorStartAndCheck(benchmark::State &state, const TGame *game) {
  for (auto _ : state) {
    StartEditor(*game);
    while (Form1->Checking()) QApplication::processEvents();
    state.PauseTiming();
    DestroyEditorWindows();
    state.ResumeTiming();
  }
}

void BM_EditorStart(benchmark::State &state, const TGame *game) {
  for (auto _ : state) {
    StartEditor(*game);
    state.PauseTiming();
    DestroyEditorWindows();
    state.ResumeTiming();
  }
}

void BM_PlainRead(benchmark::State &state, const TGame *game) {
  for (auto _ : state) {
    int64_t total = 0;
    for (const QString &f : game->Files) {
      QFile file(f);
      file.open(QIODevice::ReadOnly);
      total += file.readAll().size();
    }
    benchmark::DoNotOptimize(total);
  }
}

// The data set load of the large project, as the project benchmark times it.
void BM_ProjectLoad(benchmark::State &state, const TGame *game) {
  for (auto _ : state) {
    state.PauseTiming();
    ResetDataSet();
    ResetStartupGlobals();
    state.ResumeTiming();
    ProjectDir = game->Project + "/";
    DataDir = QDir::cleanPath(game->Project + "/../data") + "/";
    LoadGameLibrary(DataDir + "def/", GDef);
    LoadProjectDefs(ProjectDir + "def/");
    ScanMaps(ProjectDir + "maps/");
  }
}
}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tarnvale game editor");
  benchmark::Initialize(&argc, argv);
  QTemporaryDir dir;
  const QString sample = PrepareSampleGame(dir.path(), QStringLiteral(ZQ7_SOURCE_DIR "/sample-game"));
  GDef = sample + "/zq7game.def";
  GSample.Project = sample + "/quest.game";
  for (const QString &sub : {"/data", "/quest.game", "/zq7lang"})
    for (const QString &f : FilesUnder(sample + sub)) GSample.Files.push_back(f);
  GSample.Files.push_back(GDef);

  const QString large = dir.path() + "/large";
  TLargeProjectOptions options;
  if (qEnvironmentVariableIsSet("ZQ7_BENCH_MAPS")) options.Maps = qEnvironmentVariableIntValue("ZQ7_BENCH_MAPS");
  std::fprintf(stderr, "generating %d maps of %d x %d ...\n", options.Maps, options.MapSize, options.MapSize);
  WriteLargeGame(large, "big", GDef, options);
  ResetDataSet();
  ResetStartupGlobals();
  CopyTree(sample + "/zq7lang", large + "/zq7lang");
  GLarge.Project = large + "/big.game";
  GLarge.Files = FilesUnder(large);
  GLarge.Files.push_back(GDef);

  benchmark::RegisterBenchmark("EditorStart/sample", BM_EditorStart, &GSample)->Unit(benchmark::kMillisecond)->Iterations(10);
  benchmark::RegisterBenchmark("PlainRead/sample", BM_PlainRead, &GSample)->Unit(benchmark::kMillisecond)->Iterations(10);
  benchmark::RegisterBenchmark("EditorStart/large", BM_EditorStart, &GLarge)->Unit(benchmark::kMillisecond)->Iterations(3);
  benchmark::RegisterBenchmark("EditorStartAndCheck/large", BM_EditorStartAndCheck, &GLarge)->Unit(benchmark::kMillisecond)->Iterations(3);
  benchmark::RegisterBenchmark("ProjectLoad/large", BM_ProjectLoad, &GLarge)->Unit(benchmark::kMillisecond)->Iterations(3);
  benchmark::RegisterBenchmark("PlainRead/large", BM_PlainRead, &GLarge)->Unit(benchmark::kMillisecond)->Iterations(3);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  ResetDataSet();
  return 0;
}
