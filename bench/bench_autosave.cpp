// The pause an autosave causes on the interface thread, in the editor started
// on the large generated project (100 maps of 256 x 256) with one map changed:
// the snapshot of the unsaved state taken there, the files written by a
// helper thread. The helper's write is timed too, as what the disk costs.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

#include "defs/startupglobals.h"
#include "mainwindow/tautosave.h"
#include "mainwindow/tform1.h"
#include "startup/editorwindows.h"
#include "world/dataset.h"
#include "world/recovery.h"
#include "world/tmap.h"
#include "tools/zq7gen/samplegen.h"

#include "editorsupport/starteditor.h"
#include "support/benchgame.h"

namespace {
// One more change to the same map before each autosave, as a designer's would be.
void ChangeOneMap(int i) {
  TMap *map = Maps->Map(Maps->Count() / 2);
  map->CellRef(i % map->SizeX, (i / map->SizeX) % map->SizeY).Floor = uint8_t(1 + i % 3);
  map->Modified = true;
  Form1->MarkOutsideEdit();
}

void BM_AutosavePause(benchmark::State &state) {
  TAutosave &autosave = *Form1->FAutosave;
  double written = 0;
  int i = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ChangeOneMap(i++);
    state.ResumeTiming();
    // What the interface thread spends: the snapshot and starting the write.
    if (!autosave.AutosaveNow()) state.SkipWithError("no autosave was started");
    state.PauseTiming();
    QElapsedTimer wait;
    wait.start();
    autosave.WaitForWrite();
    written += double(wait.nsecsElapsed()) / 1e6;
    if (!autosave.LastError().isEmpty()) state.SkipWithError(autosave.LastError().toUtf8().constData());
    state.ResumeTiming();
  }
  state.counters["write_after_ms"] = written / double(std::max<int64_t>(state.iterations(), 1));
  state.counters["files"] = double(QDir(autosave.Recovery()->Own() + "maps").entryList(QDir::Files).size() +
                                   QDir(autosave.Recovery()->Own() + "def").entryList(QDir::Files).size());
}
}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tarnvale game editor");
  benchmark::Initialize(&argc, argv);
  QTemporaryDir dir;
  // The autosaves and the lock stay in the run's folder.
  qputenv("XDG_STATE_HOME", (dir.path() + "/state").toLocal8Bit());
  const QString sample = PrepareSampleGame(dir.path(), QStringLiteral(ZQ7_SOURCE_DIR "/sample-game"));
  const QString large = dir.path() + "/large";
  TLargeProjectOptions options;
  if (qEnvironmentVariableIsSet("ZQ7_BENCH_MAPS")) options.Maps = qEnvironmentVariableIntValue("ZQ7_BENCH_MAPS");
  std::fprintf(stderr, "generating %d maps of %d x %d ...\n", options.Maps, options.MapSize, options.MapSize);
  WriteLargeGame(large, "big", sample + "/zq7game.def", options);
  ResetDataSet();
  ResetStartupGlobals();
  CopyTree(sample + "/zq7lang", large + "/zq7lang");
  if (!StartEditorOn(large + "/big.game")) return 1;
  QApplication::processEvents();
  benchmark::RegisterBenchmark("Autosave/pause/large-one-map-changed", BM_AutosavePause)
      ->Unit(benchmark::kMillisecond)
      ->Iterations(20);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  DestroyEditorWindows();
  ResetDataSet();
  return 0;
}
