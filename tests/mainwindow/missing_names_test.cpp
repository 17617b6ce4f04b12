// A map naming a floor its library lacks: the editor asks "Select replace"
// once while it starts, and the answer decides what the cells hold.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include "editorfixture.h"
#include "mainwindow/tform2.h"
#include "world/elementkinds.h"
#include "world/tmap.h"

namespace {

class MissingAtLoad : public EditorOnSample {
protected:
  // Cells of every map whose floor is `name`, as zq7tool reads the files.
  int FloorCellsOnDisk(const QString &name) {
    int n = 0;
    for (const char *map : {"Catacombs", "Tarn", "Village"}) {
      QProcess tool;
      tool.start(QStringLiteral(ZQ7_BINARY_DIR "/bin/zq7tool"), {"map", Game(), "quest", map});
      EXPECT_TRUE(tool.waitForFinished(60000));
      const QJsonArray cells = QJsonDocument::fromJson(tool.readAllStandardOutput()).object()["cells"].toArray();
      for (const QJsonValue &c : cells)
        if (c.toObject()["floor"].toString() == name) ++n;
    }
    return n;
  }
  // The first floor of the shared library renamed outside the editor.
  void RenameFlagstones() {
    const QString file = Game() + "/data/def/floors.zq7";
    std::string bytes = ReadAllBytes(file);
    ASSERT_EQ(bytes.find("Flagstones"), 0u);
    bytes.replace(0, 10, "Slabstones");
    WriteAllBytes(file, bytes);
  }
  int Asked(const QString &text) {
    int n = 0;
    for (const DialogService::Asked &a : DialogService::instance().Log())
      if (a.kind == DialogService::Choice && a.caption == "Select replace" && a.text == text) ++n;
    return n;
  }
};

struct TAnswerCase {
  const char *Name;
  const char *Button;  // the replacement chosen, or "None"
};

class MissingAtLoadAnswers : public MissingAtLoad, public ::testing::WithParamInterface<TAnswerCase> {};

TEST_P(MissingAtLoadAnswers, TheQuestionIsAskedOnceAndItsAnswerIsWhatTheSaveWrites) {
  const TAnswerCase &c = GetParam();
  const int flagstones = FloorCellsOnDisk("Flagstones"), cobbles = FloorCellsOnDisk("Cobbles");
  ASSERT_GT(flagstones, 0);
  RenameFlagstones();
  // The list in library order: the renamed floor first, then Cobbles; "None" after the floors.
  const bool none = QString(c.Button) == "None";
  const QString text = "Floor with name Flagstones doesn't exists!";
  // "None" is the last button and the Escape answer: a button beyond the floors gives it.
  DialogService::instance().Expect(
      DialogService::Answer{DialogService::Choice, none ? 1 << 20 : 1, true, {}, {}, text});
  StartOnSample();
  EXPECT_EQ(Asked(text), 1);
  EXPECT_EQ(Floors->Item(1)->Name, "Cobbles");
  ASSERT_TRUE(Form1->SaveProject());
  EXPECT_EQ(FloorCellsOnDisk("Flagstones"), 0);
  EXPECT_EQ(FloorCellsOnDisk("Slabstones"), 0);
  EXPECT_EQ(FloorCellsOnDisk("Cobbles"), none ? cobbles : cobbles + flagstones);
}

INSTANTIATE_TEST_SUITE_P(Answers, MissingAtLoadAnswers,
                         ::testing::Values(TAnswerCase{"UseThis", "Cobbles"}, TAnswerCase{"None", "None"}),
                         [](const auto &info) { return std::string(info.param.Name); });

// The windows' creation installs the question, their end takes it away.
TEST_F(MissingAtLoad, TheEditorInstallsTheQuestionWhenItStartsAndRemovesItWhenItEnds) {
  CreateEditorWindows();
  ASSERT_TRUE(ReplacementQuestion());
  Floors = std::make_unique<TFloors>();
  Floors->Add(Floors->NewItem())->Name = "Grass";
  DialogService::instance().Expect(
      DialogService::Answer{DialogService::Choice, 0, true, {}, {}, "Floor with name Lava doesn't exists!"});
  EXPECT_EQ(Floors->ResolveName("Floor", "Lava"), 0);
  EXPECT_EQ(Floors->ResolveName("Floor", "lava"), 0);
  DestroyEditorWindows();
  EXPECT_FALSE(ReplacementQuestion());
}

}  // namespace
