// Editing on the map canvas of a full 256 x 256 map at zoom 3: one drag step
// (the press handling, the model change and the repaint of the cells it
// touches) and scrolling the view by one screen, beside the plain fill of a
// view of the same size in the same run.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <cstdio>

#include "defs/startupglobals.h"
#include "mainwindow/tform1.h"
#include "mainwindow/tmapcanvas.h"
#include "startup/editorwindows.h"
#include "world/dataset.h"
#include "world/elementkinds.h"
#include "world/mappalette.h"
#include "world/tmap.h"

#include "editorsupport/fillview.h"
#include "editorsupport/starteditor.h"
#include "support/benchgame.h"

namespace {
TMap *GMap = nullptr;

// Every cell with walls on all sides, a floor and an object, so that every
// cell draws every layer.
void FillMap(TMap &map) {
  const int walls = std::min(Walls->Count(), 250), floors = std::min(Floors->Count(), 250),
            objects = std::min(Objects->Count(), 250);
  for (int x = 0; x < map.SizeX; ++x)
    for (int y = 0; y < map.SizeY; ++y) {
      TMapCell &c = map.CellRef(x, y);
      for (int s = 0; s < 4; ++s) c.Wall[s] = uint8_t(1 + (x + y + s) % walls);
      c.Floor = uint8_t(1 + (x * 7 + y) % floors);
      c.Object = (x + y) % 5 == 0 ? uint8_t(1 + x % objects) : 0;
    }
}

// The middle of the visible part of the canvas, in canvas pixels.
QPoint VisibleMiddle() {
  const QRect seen = Form1->Image1->visibleRegion().boundingRect();
  return seen.center();
}

void BM_DragStep(benchmark::State &state) {
  Form1->SelectKind(kiFloors);
  Form1->ShowMap(GMap);
  Form1->SelectNodeByIndex(1);
  const int c = 13 * MapZoom;
  const QPoint a = VisibleMiddle(), b = a + QPoint(c, 0);
  Form1->Image1MouseDown(Qt::LeftButton, a);
  QApplication::processEvents();
  bool toB = true;
  for (auto _ : state) {
    // A new cell each step, painted with the floor, and its repaint.
    Form1->Image1MouseMove(Qt::LeftButton, toB ? b : a);
    QApplication::processEvents();
    toB = !toB;
  }
  Form1->Image1MouseUp();
}

void BM_ScrollOneScreen(benchmark::State &state) {
  Form1->SelectKind(kiFloors);
  Form1->ShowMap(GMap);
  QScrollBar *v = Form1->ScrollBox2->verticalScrollBar();
  const int page = Form1->ScrollBox2->viewport()->height();
  v->setValue(v->maximum() / 2);
  QApplication::processEvents();
  int direction = 1;
  for (auto _ : state) {
    v->setValue(v->value() + direction * page);
    QApplication::processEvents();
    direction = -direction;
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
  FillMap(*GMap);
  Form1->RefreshMapList();
  QApplication::processEvents();
  std::fprintf(stderr, "view %d x %d pixels\n", Form1->ScrollBox2->viewport()->width(),
               Form1->ScrollBox2->viewport()->height());

  benchmark::RegisterBenchmark("Canvas/FillView", PlainFillOfTheView)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Canvas/DragStep", BM_DragStep)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("Canvas/ScrollOneScreen", BM_ScrollOneScreen)->Unit(benchmark::kMicrosecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  DestroyEditorWindows();
  ResetDataSet();
  return 0;
}
