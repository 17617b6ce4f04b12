// Rebuilding the element browser for a library of 5,000 elements (the kind
// change's tree step), by group and by parent, beside filling a tree widget
// with the same names plainly.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <QTreeWidget>

#include "defs/startupglobals.h"
#include "mainwindow/tform1.h"
#include "startup/editorwindows.h"
#include "world/dataset.h"
#include "world/mappalette.h"
#include "world/tmapevents.h"

namespace {
constexpr int kElements = 5000;

void FillLibraries() {
  ResetDataSet();
  NewLibraries();
  for (int i = 0; i < kElements; ++i) {
    auto wall = Walls->NewItem();
    auto *w = static_cast<TListedItem *>(wall.get());
    w->Name = "Wall " + std::to_string(i);
    w->Params->SetValue("group", "group " + std::to_string(i % 50));
    Walls->Add(std::move(wall));
    auto monster = MonsterDefs->NewItem();
    auto *m = static_cast<TListedItem *>(monster.get());
    m->Name = "Monster " + std::to_string(i);
    // A tree of parents ten levels deep, listed children first.
    if (i % 10 != 0) m->Params->SetValue("parent", "Monster " + std::to_string(i - 1));
    MonsterDefs->Insert(0, std::move(monster));
  }
}

void BM_RebuildTree(benchmark::State &state, int kind) {
  EditKind = kind;
  for (auto _ : state) Form1->RebuildTree();
  state.counters["nodes"] = Form1->TreeView1->topLevelItemCount();
}

void BM_PlainTreeFill(benchmark::State &state) {
  QTreeWidget tree;
  for (auto _ : state) {
    tree.clear();
    for (int i = 0; i < kElements; ++i) tree.addTopLevelItem(new QTreeWidgetItem(QStringList{QString("Wall %1").arg(i)}));
  }
}
}  // namespace

int main(int argc, char **argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  QTemporaryDir dir;
  qputenv("TARNVALE_REGISTRY", QFile::encodeName(dir.path() + "/registry.ini"));
  ResetStartupGlobals();
  ResetPaletteGlobals();
  CreateEditorWindows();
  FillLibraries();
  EditorMode = TEditorMode::Lib;  // Lib mode: no "__ Clear __", no map needed
  benchmark::RegisterBenchmark("RebuildTree/byGroup/5000", BM_RebuildTree, 1)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("RebuildTree/byParent/5000", BM_RebuildTree, 6)->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("PlainTreeFill/5000", BM_PlainTreeFill)->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  DestroyEditorWindows();
  ResetDataSet();
  return 0;
}
