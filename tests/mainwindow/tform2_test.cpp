/*
 * Tests the replacement dialog both through direct AskReplacement calls and as the question a list
 * asks when a name is missing. Every test schedules its clicks with WhenShown before the blocking
 * call, because the dialog runs its own event loop and answers only once a button closes it. The
 * fixture clears the installed question after each test, since the form it points to is a local of
 * that test.
 */
#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include "mainwindow/tform2.h"
#include "world/elementkinds.h"

namespace {

// Acts on the modal dialog once it runs.
void WhenShown(TForm2 &form, std::function<void()> action) {
  // A zero timer fires on the first turn of the dialog's modal loop; a failed ASSERT there leaves
  // only this lambda, so the action is skipped.
  QTimer::singleShot(0, &form, [&form, action] {
    ASSERT_TRUE(form.isVisible());
    action();
  });
}

class TForm2Test : public ::testing::Test {
protected:
  void TearDown() override { SetReplacementQuestion(nullptr); }
};

TEST_F(TForm2Test, UseThisAnswersThePositionOfTheChosenLine) {
  TForm2 form;
  EXPECT_EQ(form.windowTitle(), "Select replace");
  EXPECT_EQ(form.Label2->text(), "Choose replacement:");
  EXPECT_EQ(form.BitBtn1->text(), "Use this");
  EXPECT_EQ(form.BitBtn2->text(), "None");
  EXPECT_EQ(form.CheckBox1->text(), "Remove all missing");
  InstallReplacementDialog(&form);
  TWalls walls;
  for (const char *n : {"Stone", "Brick", "Moss"}) walls.Add(walls.NewItem())->Name = n;
  WhenShown(form, [&] {
    EXPECT_EQ(form.Label1->text(), "Wall with name Marble doesn't exists!");
    ASSERT_EQ(form.ListBox1->count(), 3);
    EXPECT_EQ(form.ListBox1->item(2)->text(), "Moss");
    form.ListBox1->setCurrentRow(2);
    form.BitBtn1->click();
  });
  // Marble is not among the three walls, so the dialog is shown; row 2, Moss, answers position 2.
  EXPECT_EQ(walls.ResolveName("Wall", "Marble"), 2);
  // Remembered: no second question for the same list and name.
  EXPECT_EQ(walls.ResolveName("Wall", "marble"), 2);
}

TEST_F(TForm2Test, NoneOrNoSelectionAnswersMinusOne) {
  TForm2 form;
  const std::vector<std::pair<std::string, int>> elements = {{"Grass", 0}, {"Sand", 1}};
  WhenShown(form, [&] {
    form.ListBox1->setCurrentRow(1);
    form.BitBtn2->click();
  });
  EXPECT_EQ(form.AskReplacement("Floor", "Lava", elements), -1);
  // Use this with no row chosen in the newly shown list answers -1, as None does.
  WhenShown(form, [&] { form.BitBtn1->click(); });
  EXPECT_EQ(form.AskReplacement("Floor", "Lava", elements), -1);
}

TEST_F(TForm2Test, RemoveAllMissingAnswersWithoutShowing) {
  TForm2 form;
  WhenShown(form, [&] {
    form.CheckBox1->setChecked(true);
    form.BitBtn2->click();
  });
  EXPECT_EQ(form.AskReplacement("Object", "Urn", {{"Barrel", 0}}), -1);
  // The box stays ticked: later questions are answered at once.
  EXPECT_EQ(form.AskReplacement("Object", "Vase", {{"Barrel", 0}}), -1);
  EXPECT_FALSE(form.isVisible());
}

TEST_F(TForm2Test, ShowsAsTheUserSeesIt) {
  TForm2 form;
  const std::vector<std::pair<std::string, int>> elements = {{"Stone wall", 0}, {"Brick wall", 1}, {"Iron gate", 2}};
  WhenShown(form, [&] {
    form.ListBox1->setCurrentRow(1);
    const QString out = qEnvironmentVariable("ZQ7_SHOT_DIR");
    if (!out.isEmpty()) form.grab().save(out + "/tform2.png");
    form.BitBtn1->click();
  });
  EXPECT_EQ(form.AskReplacement("Wall", "Mossy wall", elements), 1);
}

}  // namespace
