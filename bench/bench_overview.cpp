// The overview and the map view on a 256 x 256 map of the large generated
// project: a Pencil drag step with the overview shown beside the same step
// without it, the overview's first drawing of the whole map, and scrolling
// the view by one screen at zoom 1 and 6 (from the cached blocks, and with
// the cache emptied first) beside the plain fill of a view of the same size.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <cstdio>

#include "defs/startupglobals.h"
#include "mainwindow/tform1.h"
#include "mainwindow/tmapcanvas.h"
#include "mainwindow/tminimapdock.h"
#include "startup/editorwindows.h"
#include "world/dataset.h"
#include "world/elementkinds.h"
#include "world/mapblockcache.h"
#include "world/minimappaint.h"
#include "world/tmap.h"

#include "editorsupport/fillview.h"
#include "editorsupport/starteditor.h"
#include "samplegen.h"
#include "support/benchgame.h"

namespace {
// The first map of the project opened in main; every benchmark shows or draws this one map.
TMap *GMap = nullptr;

// Goes through the zoom spin box as a user would; processEvents lets the change and its repaints
// finish before returning, so they fall into the caller's timing or setup.
void SetZoom(int zoom) {
  Form1->SpinEdit1->setValue(zoom);
  QApplication::processEvents();
}

// Sets the choice and the dock's visibility together, then lets the resulting layout and painting
// run.
void ShowOverview(bool shown) {
  Form1->FOverviewChoice = shown ? 1 : 0;
  Form1->FOverview->setVisible(shown);
  QApplication::processEvents();
}

QPoint VisibleMiddle() { return Form1->VisibleCanvasRect().center(); }

void BM_DragStep(benchmark::State &state, bool overview) {
  SetZoom(3);
  Form1->SelectKind(kiFloors);
  Form1->ShowMap(GMap);
  ShowOverview(overview);
  Form1->SelectNodeByIndex(1);
  // c is one cell's width in pixels at the current zoom, 39 at zoom 3, so a and b lie in
  // neighbouring cells and each move paints the cell it reaches.
  const int c = 13 * MapZoom;
  const QPoint a = VisibleMiddle(), b = a + QPoint(c, 0);
  Form1->Image1MouseDown(Qt::LeftButton, a);
  QApplication::processEvents();
  // Read after the mouse-down, so only the moves count; the difference divided by the iteration
  // count gives the overview cells drawn per step.
  const uint64_t cellsBefore = Form1->FOverview->View()->Painter().CellsDrawn();
  bool toB = true;
  for (auto _ : state) {
    Form1->Image1MouseMove(Qt::LeftButton, toB ? b : a);
    QApplication::processEvents();
    toB = !toB;
  }
  // Ends the drag, so the next benchmark starts with none in progress.
  Form1->Image1MouseUp();
  state.counters["overviewCellsPerStep"] =
      double(Form1->FOverview->View()->Painter().CellsDrawn() - cellsBefore) / double(state.iterations());
}

// The painting alone, with no colour known yet: what a new map costs.
void BM_OverviewFirstDrawing(benchmark::State &state) {
  const int scale = int(state.range(0));
  // The argument scales the image: 1 gives 256 x 256 pixels for this map, and 4 gives 1024 x 1024.
  QImage image(GMap->SizeX * scale, GMap->SizeY * scale, QImage::Format_RGB32);
  for (auto _ : state) {
    // A new painter on each iteration, so no colours carry over from the one before.
    TMinimapPainter painter;
    painter.Paint(image, *GMap, TCellRange::Whole(GMap->SizeX, GMap->SizeY), TMinimapLook{kiFloors, false, 0, scale});
    benchmark::DoNotOptimize(image.constBits());
  }
}

// The dock drawn whole on the screen: the map shown anew.
void BM_OverviewDockRedraw(benchmark::State &state) {
  SetZoom(3);
  Form1->ShowMap(GMap);
  ShowOverview(true);
  Form1->FOverview->resize(int(state.range(0)), int(state.range(0)));
  QApplication::processEvents();
  for (auto _ : state) {
    // The following processEvents runs the dock's redraw of the whole map.
    Form1->FOverview->View()->MapChanged();
    QApplication::processEvents();
  }
  // The picture's width over the map's width; for example, a 256-pixel picture of the 256-cell map
  // gives scale 1.
  state.counters["scale"] = Form1->FOverview->View()->Picture().width() / GMap->SizeX;
}

void BM_ScrollOneScreen(benchmark::State &state, bool cold) {
  SetZoom(int(state.range(0)));
  Form1->SelectKind(kiFloors);
  Form1->ShowMap(GMap);
  ShowOverview(true);
  QScrollBar *v = Form1->ScrollBox2->verticalScrollBar();
  // One viewport height, so each step scrolls exactly one screen; starting from the middle and
  // reversing on every iteration keeps the view moving between two positions.
  const int page = Form1->ScrollBox2->viewport()->height();
  v->setValue(v->maximum() / 2);
  QApplication::processEvents();
  int direction = 1;
  for (auto _ : state) {
    if (cold) {
      // Emptying the block cache is not timed; only the scroll that must rebuild the blocks is.
      state.PauseTiming();
      MapBlocks().Clear();
      state.ResumeTiming();
    }
    v->setValue(v->value() + direction * page);
    QApplication::processEvents();
    direction = -direction;
  }
}

// The view painted again from the cached blocks, without the scroll area's
// own work (moving the canvas, the scroll bars): the map drawing's share.
void BM_RepaintView(benchmark::State &state) {
  SetZoom(int(state.range(0)));
  Form1->SelectKind(kiFloors);
  Form1->ShowMap(GMap);
  ShowOverview(true);
  QScrollBar *v = Form1->ScrollBox2->verticalScrollBar();
  v->setValue(v->maximum() / 2);
  QApplication::processEvents();
  for (auto _ : state) {
    // Only the visible part of the canvas is invalidated; processEvents then performs the paint.
    Form1->Image1->update(Form1->VisibleCanvasRect());
    QApplication::processEvents();
  }
}

void BM_ZoomChange(benchmark::State &state) {
  Form1->SelectKind(kiFloors);
  Form1->ShowMap(GMap);
  int zoom = 3;
  for (auto _ : state) {
    // Alternates between 4 and 3, with the first iteration going to 4, so each step is a real
    // change of zoom.
    zoom = zoom == 3 ? 4 : 3;
    SetZoom(zoom);
  }
}

}  // namespace

int main(int argc, char **argv) {
  // Uses offscreen unless a platform is already chosen, so the benchmark runs without a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  QApplication::setApplicationName("Tarnvale game editor");
  benchmark::Initialize(&argc, argv);
  QTemporaryDir dir;
  const QString sample = PrepareSampleGame(dir.path(), QStringLiteral(ZQ7_SOURCE_DIR "/sample-game"));
  const QString large = dir.path() + "/large";
  TLargeProjectOptions options;
  options.Maps = qEnvironmentVariableIsSet("ZQ7_BENCH_MAPS") ? qEnvironmentVariableIntValue("ZQ7_BENCH_MAPS") : 3;
  std::fprintf(stderr, "generating %d maps of %d x %d ...\n", options.Maps, options.MapSize, options.MapSize);
  WriteLargeGame(large, "big", sample + "/zq7game.def", options);
  CopyTree(sample + "/zq7lang", large + "/zq7lang");
  // Exits with status 1 when the editor cannot open the project, before any benchmark is
  // registered.
  if (!StartEditorOn(large + "/big.game")) return 1;
  GMap = Maps->Map(0);
  QApplication::processEvents();
  std::fprintf(stderr, "map %s %d x %d, view %d x %d pixels\n", GMap->Name.c_str(), GMap->SizeX, GMap->SizeY,
               Form1->ScrollBox2->viewport()->width(), Form1->ScrollBox2->viewport()->height());

  using benchmark::kMicrosecond;
  benchmark::RegisterBenchmark("Overview/FillView", PlainFillOfTheView)->Unit(kMicrosecond);
  benchmark::RegisterBenchmark("Overview/DragStep/withoutOverview", BM_DragStep, false)->Unit(kMicrosecond);
  benchmark::RegisterBenchmark("Overview/DragStep/withOverview", BM_DragStep, true)->Unit(kMicrosecond);
  benchmark::RegisterBenchmark("Overview/FirstDrawing", BM_OverviewFirstDrawing)->Arg(1)->Arg(4)->Unit(kMicrosecond);
  benchmark::RegisterBenchmark("Overview/DockRedraw", BM_OverviewDockRedraw)->Arg(300)->Unit(kMicrosecond);
  benchmark::RegisterBenchmark("Overview/ScrollOneScreen/cached", BM_ScrollOneScreen, false)
      ->Arg(1)->Arg(6)->Unit(kMicrosecond);
  benchmark::RegisterBenchmark("Overview/ScrollOneScreen/emptyCache", BM_ScrollOneScreen, true)
      ->Arg(1)->Arg(6)->Unit(kMicrosecond);
  benchmark::RegisterBenchmark("Overview/RepaintView/cached", BM_RepaintView)->Arg(1)->Arg(6)->Unit(kMicrosecond);
  benchmark::RegisterBenchmark("Overview/ZoomChange3to4", BM_ZoomChange)->Unit(kMicrosecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // The windows are destroyed before ResetDataSet, while the data they show still exists.
  DestroyEditorWindows();
  ResetDataSet();
  return 0;
}
