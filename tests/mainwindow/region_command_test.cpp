// A paste or a cut of a map region as a step of the editor's history: undo
// brings the project's files back byte for byte, redo makes them again.
#include <QMimeData>
#include <QUndoStack>
#include <functional>

#include "editorfixture.h"
#include "mainwindow/tedithistory.h"
#include "mainwindow/tregioncommand.h"
#include "world/regionclipboard.h"
#include "world/regionedit.h"
#include "world/tmap.h"

namespace {
using TFiles = std::map<QString, std::string>;

class RegionStep : public EditorOnSample {
public:
  void SetUp() override {
    EditorOnSample::SetUp();
    StartOnSample();
    Map = Maps->Map(0);
    Form1->ShowMap(Map);
    ASSERT_GE(Map->SizeX, 6);
    ASSERT_GE(Map->SizeY, 6);
  }
  TFiles Saved() {
    EXPECT_TRUE(Form1->SaveProject());
    return Files();
  }
  void RoundTrip(const std::function<std::unique_ptr<TRegionChange>()> &edit, const QString &text) {
    const TFiles before = Saved();
    const int steps = Form1->FHistory->Stack()->index();
    // Planned, then made by the step's own maker, as the Edit menu will.
    std::unique_ptr<TRegionChange> change = edit();
    ASSERT_FALSE(change->Applied());
    TRegionCommand *step = TRegionCommand::Make(*Form1, std::move(change), text);
    ASSERT_TRUE(step);
    Form1->RecordEdit(step);
    EXPECT_EQ(Form1->Undo1->text(), "Undo " + text);
    EXPECT_EQ(Form1->FHistory->Stack()->index(), steps + 1);
    const TFiles after = Saved();
    EXPECT_FALSE(Changed(before, after).empty()) << "the edit changed no file";
    Form1->UndoClick();
    EXPECT_EQ(Changed(before, Saved()), std::vector<std::string>{}) << "after undo";
    Form1->RedoClick();
    EXPECT_EQ(Changed(after, Saved()), std::vector<std::string>{}) << "after redo";
  }
  TMap *Map = nullptr;
};

TEST_F(RegionStep, PasteOfATurnedRegionIsOneStep) {
  // Through the clipboard's form, as the window will take it.
  std::unique_ptr<QMimeData> data(RegionMimeData(CopyRegion(*Map, TCellRange{0, Map->SizeX / 2, 0, Map->SizeY / 2})));
  TMapRegion region = RegionFromMimeData(data.get());
  region.RotateClockwise();
  RoundTrip([&] { return PlanPaste(region, *Map, 2, Map->SizeY - 1, TNameClash::KeepBoth, nullptr).Change; },
            "paste region");
}

TEST_F(RegionStep, AChangeOfNothingIsNoStep) {
  auto empty = TMap::CreateNew("empty", Maps.get(), 4, 4);
  const int steps = Form1->FHistory->Stack()->index();
  EXPECT_EQ(TRegionCommand::Make(*Form1, PlanClear(*empty, TCellRange{0, 3, 0, 3}), "cut region"), nullptr);
  EXPECT_EQ(Form1->FHistory->Stack()->index(), steps);
}

TEST_F(RegionStep, CutIsOneStep) {
  RoundTrip([&] { return PlanClear(*Map, TCellRange{0, Map->SizeX - 1, 0, Map->SizeY - 1}); }, "cut region");
}
}  // namespace
