// The code editor of the running editor driven by keys that come the way a
// keyboard's do: through the window system into the active window, its shortcut
// handling and its focus widget, at a typing pace that lets the timers run.
#include <QApplication>
#include <QComboBox>
#include <QListWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

#include "editorfixture.h"
#include "script/codeeditsource.h"
#include "script/tform3.h"
#include "script/tfrmcodeedit.h"
#include "world/tmap.h"

namespace {

class CodeKeys : public EditorOnSample {
protected:
  // The programs as the build leaves them, started from a folder of the user's,
  // on the map Village with its onEnter event in the code editor.
  void StartOnVillage() {
    SetProgramDir(QString());
    const QString before = QDir::currentPath();
    QDir::setCurrent(FElsewhere.path());
    StartOnSample();
    QDir::setCurrent(before);
    const int village = Form1->ComboBox2->findText("Village");
    ASSERT_GE(village, 0);
    Form1->ComboBox2->setCurrentIndex(village);
    Form1->ComboBox2Change();
    ASSERT_EQ(Form1->FMap->Name, "Village");
    const QList<QListWidgetItem *> onEnter = frmCodeEdit->ComboBox2->findItems("onEnter", Qt::MatchExactly);
    ASSERT_EQ(onEnter.size(), 1);
    frmCodeEdit->ComboBox2->setCurrentItem(onEnter.front());
    frmCodeEdit->SelectEvent();
    Form1->activateWindow();
    QApplication::setActiveWindow(Form1);
    frmCodeEdit->MemoEx1->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), frmCodeEdit->MemoEx1);
  }

  void Key(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QTest::keyClick(Form1->windowHandle(), key, mods);
  }
  void Type(const char *text) {
    for (const char *p = text; *p; ++p) QTest::keyClick(Form1->windowHandle(), *p);
  }
  bool ListShown() const { return frmCodeEdit->Panel2->isVisible(); }

  QTemporaryDir FElsewhere;
};

}  // namespace

TEST_F(CodeKeys, CtrlSpaceOpensTheListAtTheEndOfTheTextAtAnyPace) {
  StartOnVillage();
  const QString original = frmCodeEdit->MemoEx1->Text();
  ASSERT_FALSE(original.isEmpty());
  // The list's delay as configured (400 ms by default); a pause longer than it
  // lets the list open by itself before Ctrl+Space comes.
  const int delay = frmCodeEdit->Timer1->interval();
  ASSERT_GT(delay, 0);
  const struct {
    const char *typed;
    bool pause;
    const char *offered;
  } cases[] = {
      {"p", false, "player"},     {"p", true, "player"},      {"x = p", false, "print"},
      {"x = p", true, "pos"},     {"game.s", false, "say"},   {"game.s", true, "say"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.typed) + (c.pause ? " after a pause" : " at once"));
    frmCodeEdit->HideCompletion();
    frmCodeEdit->MemoEx1->setPlainText(original);
    Key(Qt::Key_End, Qt::ControlModifier);
    Key(Qt::Key_Return);
    Type(c.typed);
    if (c.pause) QTest::qWait(delay + 300);
    Key(Qt::Key_Space, Qt::ControlModifier);
    EXPECT_TRUE(ListShown());
    EXPECT_FALSE(frmCodeEdit->CompletionLines().filter(c.offered).isEmpty())
        << frmCodeEdit->CompletionLines().join(", ").toStdString();
    // Ctrl+Space types nothing; the caret is still at the end of the text.
    EXPECT_EQ(frmCodeEdit->MemoEx1->Text(), original + "\n" + c.typed);
    EXPECT_EQ(frmCodeEdit->MemoEx1->textCursor().position(), frmCodeEdit->MemoEx1->Text().size());
  }
}

TEST_F(CodeKeys, CtrlSpaceInACommentOffersNothing) {
  StartOnVillage();
  frmCodeEdit->MemoEx1->setPlainText("game.");
  Key(Qt::Key_End, Qt::ControlModifier);
  Type("s");
  Key(Qt::Key_Space, Qt::ControlModifier);
  ASSERT_TRUE(ListShown());
  Type(" // p");
  Key(Qt::Key_Space, Qt::ControlModifier);
  EXPECT_FALSE(ListShown());
}
