// The painted cells' step keeps only the bytes its layer changed, in
// stretches: undo and redo must still put back every stored byte of every
// cell, whatever mix of layers a stroke touched, merged or not, and follow a
// library removal.
#include <gtest/gtest.h>

#include <QUndoStack>
#include <array>
#include <cctype>
#include <tuple>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

#include "world/mapfixture.h"
#include "mainwindow/teditview.h"
#include "mainwindow/tmapcommands.h"
#include "world/elementkinds.h"

namespace {
// A view that shows nothing and records the cells it was asked to redraw.
class TQuietView : public TEditView {
public:
  TMap *Shown = nullptr;
  int Redraws = 0;
  TMap *ShownMap() const override { return Shown; }
  void RevealMapCell(TMap *, int, int, int, int) override {}
  void RevealElement(TListedItem *) override {}
  void RevealList(TListedList *, TListedItem *) override {}
  void RevealLibraryPosition(int) override {}
  void RevealRow(const TRowPlace &, const std::string &, bool) override {}
  void LeaveLibMode() override {}
  void RedrawCells(const TMap *, int, int, int, int) override { ++Redraws; }
  void RedrawMap(const TMap *) override {}
  void PicturesChanged(bool) override {}
  void ValuesChanged() override {}
  void RefreshPlacedList() override {}
  void ResizeMap(TMap *, int, int) override {}
  void LetGoOf(TListedItem *) override {}
  void AboutToRemove(TListedItem *) override {}
  void ReleaseCodeEditor() override {}
  void ReleaseList(TParList *) override {}
  void ListChanged(TParList *) override {}
  void MarkOutsideEdit(TMap *) override {}
  void ReportError(const std::exception &e) override { ADD_FAILURE() << e.what(); }
};

using TBytes = std::array<uint8_t, 8>;
TBytes BytesOf(const TMapCell &c) {
  TBytes b;
  std::memcpy(b.data(), &c, b.size());
  return b;
}
std::vector<TBytes> AllBytes(const TMap &map) {
  std::vector<TBytes> out;
  for (int x = 0; x < map.SizeX; ++x)
    for (int y = 0; y < map.SizeY; ++y) out.push_back(BytesOf(map.Cell(x, y)));
  return out;
}

class CellsCommand : public MapFixture {
protected:
  void SetUp() override {
    MapFixture::SetUp();
    Map = TMap::CreateNew("m", Maps.get(), 5, 5);
    for (int x = 0; x < 5; ++x)
      for (int y = 0; y < 5; ++y) {
        TMapCell &c = Map->CellRef(x, y);
        c.Floor = uint8_t(1 + (x + y) % 3);
        c.Ceiling = uint8_t(1 + x % 2);
        c.Object = (x * y) % 4 == 1 ? 2 : 0;
        c.Orientation = uint8_t(y % 4);
        c.Wall[x % 4] = 3;
      }
    View.Shown = Map.get();
  }
  // Changes cell (x, y) with `edit` and adds what changed to `step`.
  template <class F>
  void Change(TCellsCommand &step, int x, int y, F &&edit) {
    const TMapCell before = Map->Cell(x, y);
    edit(Map->CellRef(x, y));
    step.Add(x, y, before, Map->Cell(x, y));
  }
  TQuietView View;
  std::unique_ptr<TMap> Map;
  QUndoStack Stack;
};

struct TMix {
  const char *Name;
  int Kind;
  // The edits of the step, cell by cell, in order; the same cell may come twice.
  std::vector<std::tuple<int, int, void (*)(TMapCell &)>> Edits;
};

std::vector<TMix> Mixes() {
  return {
      {"floors only", kiFloors,
       {{0, 0, [](TMapCell &c) { c.Floor = 9; }}, {4, 4, [](TMapCell &c) { c.Floor = 0; }}}},
      {"a cell twice", kiFloors,
       {{1, 1, [](TMapCell &c) { c.Floor = 7; }}, {2, 1, [](TMapCell &c) { c.Floor = 8; }},
        {1, 1, [](TMapCell &c) { c.Floor = 6; }}}},
      {"objects turn", kiObjects,
       {{1, 1, [](TMapCell &c) { c.Object = 5, c.Orientation = 3; }}, {3, 2, [](TMapCell &c) { c.Object = 0; }}}},
      {"walls", kiWalls,
       {{0, 0, [](TMapCell &c) { c.Wall[1] = 4; }}, {0, 1, [](TMapCell &c) { c.Wall[0] = 0, c.Wall[2] = 5; }}}},
      // A later cell changes a byte the earlier ones did not keep, then a
      // layer of the kind again, then everything at once.
      {"stretches of other bytes", kiFloors,
       {{0, 0, [](TMapCell &c) { c.Floor = 9; }}, {1, 0, [](TMapCell &c) { c.Ceiling = 4; }},
        {0, 0, [](TMapCell &c) { c.Ceiling = 6; }}, {2, 0, [](TMapCell &c) { c.Floor = 5; }},
        {3, 3, [](TMapCell &c) { c = TMapCell(); }}, {0, 0, [](TMapCell &c) { c.Wall[3] = 2, c.Floor = 1; }}}},
  };
}

class CellsCommandMix : public CellsCommand, public ::testing::WithParamInterface<TMix> {};

TEST_P(CellsCommandMix, UndoAndRedoPutBackEveryStoredByte) {
  const TMix &mix = GetParam();
  const std::vector<TBytes> start = AllBytes(*Map);
  // One step, and the same edits as one step per cell merged into a stroke.
  for (bool merged : {false, true}) {
    SCOPED_TRACE(merged ? "merged" : "one step");
    auto *step = new TCellsCommand(View, Map.get(), mix.Kind, merged ? 11 : 10, false);
    bool first = true;
    for (const auto &[x, y, edit] : mix.Edits) {
      if (!merged || first) {
        Change(*step, x, y, edit);
      } else {
        auto part = std::make_unique<TCellsCommand>(View, Map.get(), mix.Kind, 11, false);
        Change(*part, x, y, edit);
        ASSERT_TRUE(step->mergeWith(part.get()));
      }
      first = false;
    }
    const std::vector<TBytes> done = AllBytes(*Map);
    EXPECT_NE(done, start);
    Stack.push(step);
    Stack.undo();
    EXPECT_EQ(AllBytes(*Map), start);
    Stack.redo();
    EXPECT_EQ(AllBytes(*Map), done);
    Stack.undo();
    Stack.clear();
  }
}

INSTANTIATE_TEST_SUITE_P(Steps, CellsCommandMix, ::testing::ValuesIn(Mixes()),
                         [](const auto &info) {
                           std::string n = info.param.Name;
                           for (char &ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// Elements 2 and 3 of the floors; the removed one's cells become none, later
// ones move down, before and after alike, other layers untouched.
TEST_F(CellsCommand, ARemovedFloorRenumbersOnlyTheFloorsItKept) {
  auto *step = new TCellsCommand(View, Map.get(), kiFloors, 1, false);
  Change(*step, 0, 0, [](TMapCell &c) { c.Floor = 3; });  // from 1
  Change(*step, 1, 0, [](TMapCell &c) { c.Floor = 1, c.Ceiling = 3; });  // from 2, ceiling from 2
  Stack.push(step);
  step->LayerElementRemoved(clFloors, 1);  // element 2 goes
  // The maps' cells follow the removal as the library would have them do.
  Map->CellRef(0, 0).Floor = 2;
  Map->CellRef(1, 0).Floor = 1;
  Stack.undo();
  EXPECT_EQ(Map->Cell(0, 0).Floor, 1);
  EXPECT_EQ(Map->Cell(1, 0).Floor, 0);  // was the removed element
  EXPECT_EQ(Map->Cell(1, 0).Ceiling, 2);
  Stack.redo();
  EXPECT_EQ(Map->Cell(0, 0).Floor, 2);
  EXPECT_EQ(Map->Cell(1, 0).Ceiling, 3);
}

// A whole map's fill keeps a few bytes a cell, not the whole cell twice.
TEST_F(CellsCommand, ALargeFloorStepKeepsAFewBytesACell) {
  auto big = TMap::CreateNew("big", Maps.get(), 256, 256);
  TCellsCommand step(View, big.get(), kiFloors, 1, false);
  step.Reserve(65536);
  for (int x = 0; x < 256; ++x)
    for (int y = 0; y < 256; ++y) {
      TMapCell before = big->Cell(x, y), after = before;
      after.Floor = 1;
      step.Add(x, y, before, after);
    }
  step.Compact();
  EXPECT_EQ(step.Count(), 65536);
  EXPECT_LE(step.Bytes(), size_t(65536) * 4 + 1024);
}
}  // namespace
