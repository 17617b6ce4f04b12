// Copy and paste of a 128 x 128 region of a full 256 x 256 map through the
// editor's window: the Edit menu's commands, the clipboard, the undo step and
// the repaint of the view they cause. The region holds 1,600 items, 400
// monsters and 500 events.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTemporaryDir>
#include <string>

#include "defs/startupglobals.h"
#include "mainwindow/tform1.h"
#include "mainwindow/tmapcanvas.h"
#include "mainwindow/tselecttool.h"
#include "startup/editorwindows.h"
#include "world/dataset.h"
#include "world/elementkinds.h"
#include "world/regionclipboard.h"
#include "world/tmap.h"
#include "world/tplaced.h"

#include "editorsupport/starteditor.h"
#include "support/benchgame.h"

namespace {
TMap *GMap = nullptr;

void Fill(TMap &map) {
  unsigned r = 7;
  auto next = [&r](unsigned n) { return r = r * 1103515245u + 12345u, (r >> 16) % n; };
  auto of = [&](TListedList &list) { return int(next(unsigned(list.Count()))); };
  for (int x = 0; x < 256; ++x)
    for (int y = 0; y < 256; ++y) {
      TMapCell &c = map.CellRef(x, y);
      c.Floor = uint8_t(1 + of(*Floors));
      if (next(250) < 60) c.Wall[next(4)] = uint8_t(1 + of(*Walls));
      if (next(250) < 20) c.Object = uint8_t(1 + of(*Objects)), c.Orientation = uint8_t(next(4));
    }
  // Everything placed lies in the copied quarter (x and y below 128).
  for (int i = 0; i < 1600; ++i) map.AddItem(ItemDefs->Element(of(*ItemDefs)), int(next(128)), int(next(128)));
  for (int i = 0; i < 400; ++i) map.AddMonster(MonsterDefs->Element(of(*MonsterDefs)), int(next(128)), int(next(128)));
  for (int i = 0; i < 500; ++i)
    map.Events->AddPar("onStep" + std::to_string(i), "game.say(\"step\");",
                       "[" + std::to_string(next(128)) + "," + std::to_string(next(128)) + "]");
}

void ShowQuarter() {
  if (Form1->FMap != GMap) Form1->ShowMap(GMap);
  // The view shows the pasted quarter's top-left corner.
  Form1->ScrollBox2->verticalScrollBar()->setValue(0);
  Form1->ScrollBox2->horizontalScrollBar()->setValue(Form1->ScrollBox2->horizontalScrollBar()->maximum() / 2);
  QApplication::processEvents();
}

TSelectTool *Tool() { return Form1->SelectionTool(); }

void BM_Copy128(benchmark::State &state) {
  ShowQuarter();
  Form1->SelectTool(TForm1::tiSelect);
  for (auto _ : state) {
    Tool()->select(GMap, QRect(0, 0, 128, 128));
    Form1->Copy1->trigger();
    QApplication::processEvents();
  }
  state.counters["bytes"] = double(QGuiApplication::clipboard()->mimeData()->data(RegionMimeType).size());
}

// Paste from the clipboard onto the empty quarter (x and y from 128), placed
// with Enter; undone between the runs, outside the timing.
void BM_Paste128(benchmark::State &state) {
  ShowQuarter();
  Form1->SelectTool(TForm1::tiSelect);
  Tool()->select(GMap, QRect(0, 0, 128, 128));
  Form1->Copy1->trigger();
  GMap->CursorX = 128;
  GMap->CursorY = 255;
  const int items = GMap->Items->Count();
  for (auto _ : state) {
    Form1->Paste1->trigger();
    Tool()->moveStamp(QPoint(128, 255));
    Form1->CanvasKey(Qt::Key_Return, Qt::NoModifier);
    QApplication::processEvents();
    state.PauseTiming();
    state.counters["itemsPasted"] = double(GMap->Items->Count() - items);
    Form1->UndoClick();
    QApplication::processEvents();
    state.ResumeTiming();
  }
}

// The stamp's step with the mouse: the repaint of what it leaves and covers.
void BM_StampStep(benchmark::State &state) {
  ShowQuarter();
  Form1->SelectTool(TForm1::tiSelect);
  Tool()->select(GMap, QRect(0, 0, 128, 128));
  Form1->Copy1->trigger();
  Form1->Paste1->trigger();
  bool far = false;
  for (auto _ : state) {
    far = !far;
    Tool()->moveStamp(QPoint(far ? 129 : 128, 255));
    QApplication::processEvents();
  }
  Tool()->dropStamp();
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
  Form1->SelectKind(kiFloors);
  Fill(*GMap);
  Form1->RefreshMapList();
  ShowQuarter();
  using benchmark::kMillisecond;
  benchmark::RegisterBenchmark("Region/Copy128", BM_Copy128)->Unit(kMillisecond);
  benchmark::RegisterBenchmark("Region/Paste128", BM_Paste128)->Unit(kMillisecond);
  benchmark::RegisterBenchmark("Region/StampStep128", BM_StampStep)->Unit(kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  DestroyEditorWindows();
  ResetDataSet();
  return 0;
}
