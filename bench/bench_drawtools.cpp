// The drawing tools on a 256 x 256 map at zoom 3: a flood fill of the whole
// map and a 256 x 256 rectangle, each with its undo step and the repaint of
// the view (and the overview) it causes, beside one repaint of the view from
// the cached blocks, the same repaint after every cell in sight changed, and
// the plain fill of a view of the same size; with the overview shown (as on
// any map larger than the view) and hidden.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <cstdio>
#include <string>

#include "defs/startupglobals.h"
#include "mainwindow/tform1.h"
#include "mainwindow/tmapcanvas.h"
#include "mainwindow/tminimapdock.h"
#include "startup/editorwindows.h"
#include "world/dataset.h"
#include "world/elementkinds.h"
#include "world/tmap.h"

#include "editorsupport/fillview.h"
#include "editorsupport/starteditor.h"
#include "support/benchgame.h"

namespace {
TMap *GMap = nullptr;

// One floor everywhere and no walls, so that a fill reaches every cell; an
// object on every fifth diagonal so that the view has more than floors to draw.
void PrepareMap(TMap &map) {
  const int objects = std::min(Objects->Count(), 250);
  for (int x = 0; x < map.SizeX; ++x)
    for (int y = 0; y < map.SizeY; ++y) {
      TMapCell &c = map.CellRef(x, y);
      c = TMapCell();
      c.Floor = 1;
      c.Object = (x + y) % 5 == 0 ? uint8_t(1 + x % objects) : 0;
    }
}

void ShowOverview(bool shown) {
  Form1->FOverviewChoice = shown ? 1 : 0;
  Form1->FOverview->setVisible(shown);
  QApplication::processEvents();
}

void ShowFloors() {
  Form1->SelectKind(kiFloors);
  if (Form1->FMap != GMap) Form1->ShowMap(GMap);
  QScrollBar *v = Form1->ScrollBox2->verticalScrollBar();
  v->setValue(v->maximum() / 2);
  QApplication::processEvents();
}

QPoint CanvasPointOf(int x, int y) {
  const int c = 13 * MapZoom;
  return QPoint(x * c + c / 2, (GMap->SizeY - 1 - y) * c + c / 2);
}

void BM_RepaintView(benchmark::State &state) {
  ShowFloors();
  ShowOverview(true);
  for (auto _ : state) {
    Form1->Image1->update(Form1->VisibleCanvasRect());
    QApplication::processEvents();
  }
}

// The same repaint when every cell in sight changed its floor (written
// straight into the map, no step): the part of a large shape's cost that is
// composing the cells it changed again.
void BM_RepaintViewAllChanged(benchmark::State &state) {
  PrepareMap(*GMap);
  ShowFloors();
  ShowOverview(false);
  uint8_t floor = 1;
  for (auto _ : state) {
    floor = floor == 1 ? 2 : 1;
    state.PauseTiming();
    for (int x = 0; x < GMap->SizeX; ++x)
      for (int y = 0; y < GMap->SizeY; ++y) GMap->CellRef(x, y).Floor = floor;
    state.ResumeTiming();
    Form1->Image1->update(Form1->VisibleCanvasRect());
    QApplication::processEvents();
  }
}

// Floors 1 and 2 take turns, so every fill changes all 65536 cells.
void BM_FloodFillWholeMap(benchmark::State &state, bool overview) {
  PrepareMap(*GMap);
  ShowFloors();
  ShowOverview(overview);
  Form1->SelectTool(TForm1::tiFill);
  const QPoint at = Form1->VisibleCanvasRect().center();
  int floor = 1;
  for (auto _ : state) {
    floor = floor == 1 ? 2 : 1;
    state.PauseTiming();
    Form1->SelectNodeByIndex(floor - 1);
    QApplication::processEvents();  // the browser shows the choice outside the timing
    state.ResumeTiming();
    Form1->CanvasPressed(Qt::LeftButton, at);
    Form1->CanvasReleased(Qt::LeftButton, Qt::NoButton, at);
    QApplication::processEvents();
  }
  state.counters["cellsChanged"] = GMap->Cell(0, 0).Floor == uint8_t(floor) ? 65536 : 0;
  Form1->SelectTool(TForm1::tiPencil);
}

void BM_Rectangle256(benchmark::State &state, bool overview) {
  PrepareMap(*GMap);
  ShowFloors();
  ShowOverview(overview);
  Form1->SelectTool(TForm1::tiRectangle);
  const QPoint from = CanvasPointOf(0, 0), to = CanvasPointOf(255, 255);
  int floor = 1;
  for (auto _ : state) {
    floor = floor == 1 ? 2 : 1;
    state.PauseTiming();
    Form1->SelectNodeByIndex(floor - 1);
    QApplication::processEvents();  // the browser shows the choice outside the timing
    state.ResumeTiming();
    Form1->CanvasPressed(Qt::LeftButton, from);
    Form1->CanvasMoved(Qt::LeftButton, to);
    Form1->CanvasReleased(Qt::LeftButton, Qt::NoButton, to);
    QApplication::processEvents();
  }
  state.counters["cellsChanged"] = GMap->Cell(255, 0).Floor == uint8_t(floor) ? 65536 : 0;
  Form1->SelectTool(TForm1::tiPencil);
}

// A drag step of the rectangle's other end across the whole map: the preview's repaint.
void BM_RectanglePreviewStep(benchmark::State &state) {
  PrepareMap(*GMap);
  ShowFloors();
  Form1->SelectTool(TForm1::tiRectangle);
  Form1->SelectNodeByIndex(1);
  const QPoint from = CanvasPointOf(0, 0);
  Form1->CanvasPressed(Qt::LeftButton, from);
  bool far = false;
  for (auto _ : state) {
    far = !far;
    Form1->CanvasMoved(Qt::LeftButton, CanvasPointOf(far ? 255 : 254, far ? 255 : 254));
    QApplication::processEvents();
  }
  Form1->CanvasPressed(Qt::RightButton, from);  // dropped: nothing drawn
  Form1->CanvasReleased(Qt::LeftButton, Qt::NoButton, from);
  Form1->SelectTool(TForm1::tiPencil);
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
  PrepareMap(*GMap);
  Form1->RefreshMapList();
  ShowFloors();
  std::fprintf(stderr, "view %d x %d pixels, overview %s\n", Form1->ScrollBox2->viewport()->width(),
               Form1->ScrollBox2->viewport()->height(), Form1->FOverview && Form1->FOverview->isVisible() ? "shown" : "hidden");

  using benchmark::kMicrosecond;
  benchmark::RegisterBenchmark("Draw/FillView", PlainFillOfTheView)->Unit(kMicrosecond);
  benchmark::RegisterBenchmark("Draw/RepaintView/cached", BM_RepaintView)->Unit(kMicrosecond);
  benchmark::RegisterBenchmark("Draw/RepaintView/everyCellChanged", BM_RepaintViewAllChanged)->Unit(kMicrosecond);
  for (bool overview : {true, false}) {
    const std::string with = overview ? "/withOverview" : "/withoutOverview";
    benchmark::RegisterBenchmark(("Draw/FloodFillWholeMap" + with).c_str(), BM_FloodFillWholeMap, overview)
        ->Unit(kMicrosecond);
    benchmark::RegisterBenchmark(("Draw/Rectangle256" + with).c_str(), BM_Rectangle256, overview)->Unit(kMicrosecond);
  }
  benchmark::RegisterBenchmark("Draw/RectanglePreviewStep", BM_RectanglePreviewStep)->Unit(kMicrosecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  DestroyEditorWindows();
  ResetDataSet();
  return 0;
}
