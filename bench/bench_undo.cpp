// The undo history on a full 256 x 256 map: the memory 1,000 paint strokes
// of 50 cells each keep, recording them, and undoing (redoing) one stroke,
// each through the editor's real mouse handlers and undo entries.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QUndoStack>
#include <cstdio>
#include <fstream>

#include "defs/startupglobals.h"
#include "mainwindow/tedithistory.h"
#include "mainwindow/tform1.h"
#include "mainwindow/tmapcommands.h"
#include "startup/editorwindows.h"
#include "world/dataset.h"
#include "world/elementkinds.h"
#include "world/mappalette.h"
#include "world/tmap.h"

#include "editorsupport/starteditor.h"
#include "support/benchgame.h"

namespace {
TMap *GMap = nullptr;
constexpr int Strokes = 1000, CellsPerStroke = 50;

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return 0;
}

// The canvas point of a cell's middle.
QPoint At(int x, int y) {
  const int c = 13 * MapZoom;
  return QPoint(x * c + c / 2, (GMap->SizeY - 1 - y) * c + c / 2);
}

// One press-drag-release over 50 cells of row y, in three mouse samples.
void Stroke(int i) {
  // Strokes never overlap: each of the 50 cells changes.
  const int y = i % GMap->SizeY, x0 = (i / GMap->SizeY) * CellsPerStroke;
  Form1->SelectNodeByIndex(1 + i % 2);
  Form1->Image1MouseDown(Qt::LeftButton, At(x0, y));
  Form1->Image1MouseMove(Qt::LeftButton, At(x0 + CellsPerStroke / 2, y));
  Form1->Image1MouseMove(Qt::LeftButton, At(x0 + CellsPerStroke - 1, y));
  Form1->Image1MouseUp();
}

void BM_RecordStrokes(benchmark::State &state) {
  for (auto _ : state) {
    state.PauseTiming();
    // Every run paints the same empty floors afresh.
    Form1->FHistory->Clear();
    for (int x = 0; x < GMap->SizeX; ++x)
      for (int y = 0; y < GMap->SizeY; ++y) GMap->CellRef(x, y).Floor = 0;
    QApplication::processEvents();
    const long before = ResidentKiB();
    state.ResumeTiming();
    for (int i = 0; i < Strokes; ++i) Stroke(i);
    state.PauseTiming();
    QApplication::processEvents();
    state.counters["history_KiB"] = double(Form1->FHistory->Bytes()) / 1024.0;
    state.counters["rss_growth_KiB"] = double(ResidentKiB() - before);
    state.counters["steps"] = Form1->FHistory->Stack()->count();
    int cells = 0;
    for (int i = 0; i < Form1->FHistory->Stack()->count(); ++i)
      if (auto *c = dynamic_cast<const TCellsCommand *>(Form1->FHistory->Stack()->command(i))) cells += c->Count();
    state.counters["cells"] = cells;
    state.ResumeTiming();
  }
}

void BM_UndoOneStroke(benchmark::State &state) {
  if (Form1->FHistory->Stack()->count() < Strokes) {
    Form1->FHistory->Clear();
    for (int i = 0; i < Strokes; ++i) Stroke(i);
  }
  QApplication::processEvents();
  for (auto _ : state) {
    // The undo, and the repaint of the cells it put back.
    Form1->UndoClick();
    QApplication::processEvents();
    state.PauseTiming();
    Form1->RedoClick();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}

void BM_RedoOneStroke(benchmark::State &state) {
  QApplication::processEvents();
  for (auto _ : state) {
    state.PauseTiming();
    Form1->UndoClick();
    QApplication::processEvents();
    state.ResumeTiming();
    Form1->RedoClick();
    QApplication::processEvents();
  }
}
}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tarnvale game editor");
  benchmark::Initialize(&argc, argv);
  QTemporaryDir dir;
  GMap = StartEditorWithFullMap(dir.path());
  if (!GMap) return 1;
  Form1->RefreshMapList();
  Form1->SelectKind(kiFloors);
  Form1->ShowMap(GMap);
  QApplication::processEvents();

  benchmark::RegisterBenchmark("Undo/Record1000Strokes", BM_RecordStrokes)->Unit(benchmark::kMillisecond)->Iterations(3);
  benchmark::RegisterBenchmark("Undo/UndoOneStroke", BM_UndoOneStroke)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Undo/RedoOneStroke", BM_RedoOneStroke)->Unit(benchmark::kMicrosecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  DestroyEditorWindows();
  ResetDataSet();
  return 0;
}
