// The completion list and the parameter hint in the code editor, driven by keys,
// mouse and timer as the designer drives them, over the sample game's help pages.
#include <QApplication>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "common/testsupport.h"
#include "samplecatalogue.h"
#include "defs/parlist.h"
#include "script/codeeditsource.h"
#include "script/tfrmcodeedit.h"

namespace {

// Sends a key press and then its release straight to the widget, so both handlers have run before
// the call returns; text is the character the event carries, left empty for keys such as arrows,
// Escape or Shift.
void Press(QWidget *w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = QString()) {
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QApplication::sendEvent(w, &release);
}

// Sends a left-button press and release at a point in the widget's own coordinates, with the
// global point taken from mapToGlobal; the release reports no buttons held, as at the end of a
// real click.
void Click(QWidget *w, QPoint at) {
  QMouseEvent press(QEvent::MouseButtonPress, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, w->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(w, &release);
}

// Each test gets a new editor form, shown, active and focused, whose links point at the sample
// catalogue and at two name lists owned by the fixture.
class CompletionEditTest : public ::testing::Test {
protected:
  // The name values and links are set before RebuildNamesList, so the list is built from them; the
  // "@" tests further down rely on gold, msgWelcome and door_key being there.
  void SetUp() override {
    projectNames.SetValue("gold", "100");
    projectNames.SetValue("msgWelcome", "Welcome to the cave!");
    gameNames.SetValue("door_key", "Rusty key");
    form = std::make_unique<TfrmCodeEdit>();
    // The links are callbacks, so the form asks for the catalogue and name lists when it needs
    // them; form is declared after the name lists and is destroyed first, so the captured this
    // never outlives gameNames or projectNames.
    form->Links.Catalogue = [] { return &Sample(); };
    form->Links.GlobalNames = [this]() -> TParList * { return &gameNames; };
    form->Links.ProjectNames = [this]() -> TParList * { return &projectNames; };
    form->RebuildNamesList();
    // Only the timer tests want the list to open by itself.
    form->Timer1->setInterval(0);
    // The window is shown, made active and the editor focused, and pending events are processed,
    // so focus and visibility hold before the first key is sent; the tests check hasFocus and
    // isVisible.
    form->resize(1100, 420);
    form->show();
    QApplication::setActiveWindow(form.get());
    form->MemoEx1->setFocus();
    QApplication::processEvents();
  }

  TSourceEdit *memo() const { return form->MemoEx1; }
  // A newline goes as Return with "\r"; any other character goes with the key code of its
  // upper-case form and the character itself as text, e.g. 'p' becomes Qt::Key_P with text "p",
  // and '.' keeps its own code, which is Qt::Key_Period.
  void Type(const char *text) {
    for (const char *p = text; *p; ++p) {
      if (*p == '\n') Press(memo(), Qt::Key_Return, Qt::NoModifier, "\r");
      else Press(memo(), QChar(*p).toUpper().unicode(), Qt::NoModifier, QString(QChar(*p)));
    }
  }
  // Ctrl+Space opens the list on demand, unlike "." which opens it while typing.
  void CtrlSpace() { Press(memo(), Qt::Key_Space, Qt::ControlModifier, " "); }
  QString Text() const { return memo()->Text(); }
  // The text with the caret marked by "|".
  QString Marked() const { return Text().insert(memo()->textCursor().position(), QLatin1Char('|')); }
  // The list is Panel2 and the parameter hint is Panel6; the tests judge them only by visibility.
  bool ListShown() const { return form->Panel2->isVisible(); }
  bool HintShown() const { return form->Panel6->isVisible(); }
  // The bold slice of the hint, e.g. "ms," in "index.setTimer(ms, event)": the current parameter
  // with the comma or bracket after it.
  QString Bold() const { return form->Hint().Text.mid(form->Hint().BoldStart, form->Hint().BoldLength); }

  TempRegistry registry;
  TParList gameNames{"names"}, projectNames{"names"};
  std::unique_ptr<TfrmCodeEdit> form;
};

// After "player." the list holds the 23 members of the Player class, with the first row selected;
// none of the list or hint widgets takes focus, so the keys keep going to the editor.
TEST_F(CompletionEditTest, ADotAfterAGlobalListsItsClassAndTheEditorKeepsTheFocus) {
  Type("player.");
  ASSERT_TRUE(ListShown());
  const QStringList lines = form->CompletionLines();
  EXPECT_EQ(lines.size(), 23);
  EXPECT_EQ(lines.first(), "addExperience");
  EXPECT_EQ(form->CompletionRow(), 0);
  EXPECT_EQ(form->CompletionContext, "#Player#");
  EXPECT_TRUE(memo()->hasFocus());
  EXPECT_EQ(form->ListBox2->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(form->Panel2->focusPolicy(), Qt::NoFocus);
  EXPECT_EQ(form->Panel6->focusPolicy(), Qt::NoFocus);
  // Under the word being typed.
  const QRect caret = memo()->cursorRect();
  const QPoint listTop = form->Panel2->mapToGlobal(QPoint(0, 0));
  // Both points are global, because the list panel and the editor viewport have different parents.
  EXPECT_GT(listTop.y(), memo()->viewport()->mapToGlobal(caret.topLeft()).y());
}

// Even with AddBrackets off, accepting "turn" gives "turn(|)"; the hint then shows the second of
// two overloads, and the overload arrow Image1 is visible.
TEST_F(CompletionEditTest, AcceptingTheShownEntryInsertsItsBracketsAndShowsItsHint) {
  // Game.turn comes first in the index and has neither parameters nor a class
  // return; the list after "player." shows Player.turn(direction).
  form->AddBrackets = false;
  Type("player.tu");  // the "." opened the list, the letters filtered it
  ASSERT_TRUE(ListShown());
  ASSERT_EQ(form->CompletionLines(), QStringList{"turn"});
  Press(memo(), Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_EQ(Marked(), "player.turn(|)");
  EXPECT_FALSE(ListShown());
  ASSERT_TRUE(HintShown());
  EXPECT_EQ(form->Hint().Text, "Player.turn(direction)  2/2");
  EXPECT_EQ(Bold(), "direction)");
  EXPECT_TRUE(form->Image1->isVisible());
}

// Accepting "player", whose return is a class, adds "." and reopens the list on that class;
// accepting the name "@gold" adds no brackets.
TEST_F(CompletionEditTest, AcceptingAClassReturnListsItsMembersAndANameGetsNoBrackets) {
  Type("x = pla");
  CtrlSpace();
  ASSERT_EQ(form->CompletionLines(), QStringList{"player"});
  Press(memo(), Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_EQ(Marked(), "x = player.|");
  EXPECT_TRUE(ListShown());
  EXPECT_EQ(form->CompletionContext, "#Player#");
  Press(memo(), Qt::Key_Escape);
  EXPECT_FALSE(ListShown());
  Type(" + @g");
  CtrlSpace();
  ASSERT_EQ(form->CompletionLines(), QStringList{"@gold"});
  Press(memo(), Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_EQ(Marked(), "x = player. + @gold|");
}

// "ma" lists two entries, "mapN" leaves one, and Backspace back to "map" brings both back, so each
// filter works from the word as it stands, not from the last list.
TEST_F(CompletionEditTest, TypingAndBackspaceRefilterWithTheWordAsItStands) {
  Type("x = ma");
  CtrlSpace();
  EXPECT_EQ(form->CompletionLines(), (QStringList{"map", "mapNamed"}));
  Type("pN");
  EXPECT_EQ(form->CompletionLines(), QStringList{"mapNamed"});
  Press(memo(), Qt::Key_Backspace, Qt::NoModifier, "\b");
  EXPECT_EQ(Text(), "x = map");
  EXPECT_TRUE(ListShown());
  EXPECT_EQ(form->CompletionLines(), (QStringList{"map", "mapNamed"}));
  // Deleting the "." the list belongs to closes it.
  memo()->clear();
  Type("game.");
  ASSERT_TRUE(ListShown());
  Press(memo(), Qt::Key_Backspace, Qt::NoModifier, "\b");
  EXPECT_FALSE(ListShown());
  EXPECT_EQ(Text(), "game");
}

// "prq" matches nothing, so the list hides and the next Return is an ordinary new line, not an
// accept.
TEST_F(CompletionEditTest, AListFilteredToNothingHidesAndEnterThenStartsANewLine) {
  Type("x = pr");
  CtrlSpace();
  ASSERT_TRUE(ListShown());
  Type("q");
  EXPECT_FALSE(ListShown());
  Press(memo(), Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_EQ(Text(), "x = prq\n");
}

TEST_F(CompletionEditTest, NoListAfterANumberAStringOrInAComment) {
  // After a number, a string or a comment, neither "." nor Ctrl+Space opens a list.
  for (const char *text : {"x = 1.", "say('a').", "// see player.", "/* player.", "x = 'player."}) {
    memo()->clear();
    Type(text);
    EXPECT_FALSE(ListShown()) << text;
    CtrlSpace();
    EXPECT_FALSE(ListShown()) << text << " Ctrl+Space";
  }
  // A string's "." with a prefix typed offers the global functions.
  memo()->clear();
  // After a string's "." with the prefix "pr", only the global function print is offered.
  Type("'abc'.pr");
  CtrlSpace();
  EXPECT_EQ(form->CompletionLines(), QStringList{"print"});
}

// Up on row 0 stays at 0. PageDown from 2 goes to 12, a step of 10. With 23 lines (last = 22), two
// more PageDowns stop at 22, and PageUp then gives 12.
TEST_F(CompletionEditTest, ListKeysMoveTheSelectionWithinTheList) {
  Type("player.");
  ASSERT_TRUE(ListShown());
  const int last = int(form->CompletionLines().size()) - 1;
  Press(memo(), Qt::Key_Up);
  EXPECT_EQ(form->CompletionRow(), 0);
  Press(memo(), Qt::Key_Down);
  Press(memo(), Qt::Key_Down);
  EXPECT_EQ(form->CompletionRow(), 2);
  Press(memo(), Qt::Key_PageDown);
  EXPECT_EQ(form->CompletionRow(), 12);
  Press(memo(), Qt::Key_PageDown);
  Press(memo(), Qt::Key_PageDown);
  EXPECT_EQ(form->CompletionRow(), last);
  Press(memo(), Qt::Key_PageUp);
  EXPECT_EQ(form->CompletionRow(), last - 10);
  Press(memo(), Qt::Key_Home);
  EXPECT_EQ(form->CompletionRow(), 0);
  Press(memo(), Qt::Key_End);
  EXPECT_EQ(form->CompletionRow(), last);
  EXPECT_EQ(Marked(), "player.|");  // the keys went to the list only
  // Shift does nothing; another key closes the list and acts in the editor.
  Press(memo(), Qt::Key_Shift, Qt::ShiftModifier);
  EXPECT_TRUE(ListShown());
  Press(memo(), Qt::Key_Left);
  EXPECT_FALSE(ListShown());
  EXPECT_EQ(Marked(), "player|.");
}

// With the caret after "pr" in "print", Shift+Enter replaces only the typed "pr" and leaves "int"
// behind it; plain Enter in "print(x)" takes in the whole word and keeps the bracket that is
// already there, putting the caret before x.
TEST_F(CompletionEditTest, EnterExtendsOverTheRestOfTheWordAndShiftEnterDoesNot) {
  memo()->setPlainText("print");
  QTextCursor c = memo()->textCursor();
  c.setPosition(2);
  memo()->setTextCursor(c);
  CtrlSpace();
  ASSERT_EQ(form->CompletionLines(), QStringList{"print"});
  Press(memo(), Qt::Key_Return, Qt::ShiftModifier, "\r");
  EXPECT_EQ(Marked(), "print(|)int");
  memo()->setPlainText("print(x)");
  c.setPosition(2);
  memo()->setTextCursor(c);
  CtrlSpace();
  Press(memo(), Qt::Key_Return, Qt::NoModifier, "\r");
  EXPECT_EQ(Marked(), "print(|x)");
  EXPECT_TRUE(HintShown());
}

// visualRect gives row 1 ("mapNamed") in viewport coordinates, so the click goes to the viewport,
// not the list view.
TEST_F(CompletionEditTest, AClickOnALineAcceptsItAndTheEditorKeepsTheFocus) {
  Type("x = ma");
  CtrlSpace();
  ASSERT_EQ(form->CompletionLines(), (QStringList{"map", "mapNamed"}));
  const QRect line = form->ListBox2->visualRect(form->ListBox2->model()->index(1, 0));
  Click(form->ListBox2->viewport(), line.center());
  EXPECT_EQ(Marked(), "x = mapNamed(|)");
  EXPECT_FALSE(ListShown());
  EXPECT_TRUE(HintShown());
  EXPECT_TRUE(memo()->hasFocus());
}

// The argument index counts the commas at the call's own level: "100, " makes it 1, and a comma or
// "(" inside a string or a block comment does not count. Index 2 is past the two parameters, so
// nothing is bold, and ")" ends the call and hides the hint.
TEST_F(CompletionEditTest, TheHintFollowsTheArgumentsAsTheyAreTyped) {
  Type("setTimer(");
  ASSERT_TRUE(HintShown());
  EXPECT_EQ(form->Hint().Text, "index.setTimer(ms, event)");
  EXPECT_EQ(Bold(), "ms,");
  Type("100, ");
  EXPECT_EQ(form->ArgumentIndex, 1);
  EXPECT_EQ(Bold(), " event)");
  Type("'a, (b'");
  EXPECT_TRUE(HintShown());
  EXPECT_EQ(Bold(), " event)");
  Type(" /* ( , */, ");
  ASSERT_TRUE(HintShown());
  EXPECT_EQ(form->ArgumentIndex, 2);
  EXPECT_EQ(Bold(), "");  // no third parameter
  Type(")");
  EXPECT_FALSE(HintShown());  // the caret left the call
}

// The hint stays where it was while the same line grows, and Escape hides only the hint.
TEST_F(CompletionEditTest, TheHintKeepsItsPlaceAlongALineAndEscapeHidesIt) {
  Type("  print(");
  ASSERT_TRUE(HintShown());
  const QPoint at = form->Panel6->pos();
  Type("'hello'");
  EXPECT_TRUE(HintShown());
  EXPECT_EQ(form->Panel6->pos(), at);
  Press(memo(), Qt::Key_Escape);
  EXPECT_FALSE(HintShown());
  EXPECT_TRUE(form->isVisible());  // Escape took the hint, not the window
}

// With no call around the caret, Shift+Space types a space; inside "print(1" with the hint
// dismissed, it brings the hint back without inserting anything.
TEST_F(CompletionEditTest, ShiftSpaceIsTakenOnlyWhereThereIsAHint) {
  Type("x =");
  Press(memo(), Qt::Key_Space, Qt::ShiftModifier, " ");
  EXPECT_EQ(Text(), "x = ");
  EXPECT_FALSE(HintShown());
  Type("print(1");
  Press(memo(), Qt::Key_Escape);
  ASSERT_FALSE(HintShown());
  Press(memo(), Qt::Key_Space, Qt::ShiftModifier, " ");
  EXPECT_TRUE(HintShown());
  EXPECT_EQ(Text(), "x = print(1");
}

// ask has two overloads: Ctrl+Right goes 1/2 to 2/2 and wraps back to 1/2, and Ctrl+Left goes back
// to index 1 (shown as 2/2), all without moving the caret.
TEST_F(CompletionEditTest, CtrlLeftAndRightStepThroughOverloadsOnlyWhereThereAreSome) {
  Type("ask(");
  ASSERT_TRUE(HintShown());
  EXPECT_EQ(form->Hint().Text, "index.ask(question)  1/2");
  Press(memo(), Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(form->Hint().Text, "NPC.ask(question, answers)  2/2");
  Press(memo(), Qt::Key_Right, Qt::ControlModifier);
  EXPECT_EQ(form->Hint().Text, "index.ask(question)  1/2");
  Press(memo(), Qt::Key_Left, Qt::ControlModifier);
  EXPECT_EQ(form->OverloadIndex, 1);
  EXPECT_EQ(Marked(), "ask(|");  // the caret stayed
  // The arrows do the same.
  Click(form->Image2, QPoint(5, 5));
  EXPECT_EQ(form->OverloadIndex, 0);
  Click(form->Image1, QPoint(5, 5));
  EXPECT_EQ(form->OverloadIndex, 1);
  // One function of that name: Ctrl+Left moves the caret as usual.
  memo()->clear();
  // print has a single overload, so the arrow is hidden and Ctrl+Left reaches the editor, moving
  // the caret.
  Type("x = print(");
  ASSERT_TRUE(HintShown());
  EXPECT_FALSE(form->Image1->isVisible());
  Press(memo(), Qt::Key_Left, Qt::ControlModifier);
  EXPECT_NE(Marked(), "x = print(|");
}

// A click in the editor closes the hint, and moving the focus to another child of the form closes
// the list.
TEST_F(CompletionEditTest, MouseAndFocusCloseBothPanels) {
  Type("print(");
  ASSERT_TRUE(HintShown());
  Click(memo()->viewport(), QPoint(3, 3));
  EXPECT_FALSE(HintShown());
  Type("player.");
  ASSERT_TRUE(ListShown());
  QLineEdit other(form.get());
  other.show();
  other.setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(ListShown());
}

// Interval 0 stops typing from starting the timer, while "." still opens the list at once.
TEST_F(CompletionEditTest, TheTimerRunsOnlyWhenItShouldAndFiresOnlyWithTheFocus) {
  // Interval 0: the list never opens by itself, Ctrl+Space and "." still open it.
  Type("pri");
  EXPECT_FALSE(form->Timer1->isActive());
  memo()->clear();
  Type("player.");
  EXPECT_TRUE(ListShown());
  Press(memo(), Qt::Key_Escape);

  // With 400 ms, typing a word starts the timer, and a click, LoadCode or the loss of focus each
  // stop it.
  form->Timer1->setInterval(400);
  memo()->clear();
  Type("pri");
  EXPECT_TRUE(form->Timer1->isActive());
  Click(memo()->viewport(), QPoint(3, 3));
  EXPECT_FALSE(form->Timer1->isActive());
  memo()->moveCursor(QTextCursor::End);
  Type("n");
  EXPECT_TRUE(form->Timer1->isActive());
  form->LoadCode("other event");  // switching events
  EXPECT_FALSE(form->Timer1->isActive());
  Type("x = pr");
  ASSERT_TRUE(form->Timer1->isActive());
  QLineEdit other(form.get());
  other.show();
  other.setFocus();
  QApplication::processEvents();
  EXPECT_FALSE(form->Timer1->isActive());
  // A timer that fires while the editor lacks the focus shows nothing.
  form->Timer1Timer();
  EXPECT_FALSE(ListShown());
  memo()->setFocus();
  QApplication::processEvents();
  form->Timer1Timer();
  EXPECT_EQ(form->CompletionLines(), QStringList{"print"});
  EXPECT_TRUE(ListShown());
  // Typing in a string starts nothing.
  Press(memo(), Qt::Key_Escape);
  // The caret is now inside the string 'ab, so typing there does not start the timer.
  Type(" 'ab");
  EXPECT_FALSE(form->Timer1->isActive());
}

// For "player" the information panel shows its help sentence and its class Player, level with the
// top of the list.
TEST_F(CompletionEditTest, TheInformationPanelShowsTheHelpSentenceOrTheNameValue) {
  Type("x = pla");
  CtrlSpace();
  ASSERT_TRUE(form->PanelInfo->isVisible());
  EXPECT_TRUE(form->LabelInfo->text().contains("The player character."));
  EXPECT_TRUE(form->LabelInfo->text().contains("Player"));
  EXPECT_EQ(form->PanelInfo->y(), form->Panel2->y());
  Press(memo(), Qt::Key_Escape);
  EXPECT_FALSE(form->PanelInfo->isVisible());
  Type(" + @");
  CtrlSpace();
  // The "@" names come sorted, the first one selected showing door_key's value "Rusty key"; Down
  // selects @gold and shows 100.
  ASSERT_EQ(form->CompletionLines(), (QStringList{"@door_key", "@gold", "@msgWelcome"}));
  EXPECT_TRUE(form->LabelInfo->text().contains("Rusty key"));
  Press(memo(), Qt::Key_Down);
  EXPECT_TRUE(form->LabelInfo->text().contains("100"));
}

TEST_F(CompletionEditTest, TheListDrawsAClassReturnInTeal) {
  Type("x = p");
  CtrlSpace();
  ASSERT_EQ(form->CompletionLines(), (QStringList{"player", "pos", "print"}));
  const QImage image = form->ListBox2->viewport()->grab().toImage();
  // Counts, within one row's rectangle, the pixels with low red and close, high green and blue; x
  // is also bounded by the image width, so a rectangle running past the viewport is not read
  // outside the grab.
  auto tealPixels = [&](int row) {
    const QRect r = form->ListBox2->visualRect(form->ListBox2->model()->index(row, 0));
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right() && x < image.width(); ++x) {
        const QColor c = image.pixelColor(x, y);
        if (c.red() < 70 && c.green() > 80 && c.blue() > 80 && std::abs(c.green() - c.blue()) < 30) ++n;
      }
    return n;
  };
  EXPECT_GT(tealPixels(1), 10);  // pos(x, y): Position
  EXPECT_EQ(tealPixels(2), 0);   // print(text): no return
}

// The editor is docked 300 pixels down inside big, and the list is moved into big, so the panels
// must be placed from the caret's global position, not the form's.
TEST_F(CompletionEditTest, ThePanelsFollowTheCaretInWhateverParentTheyAreMovedTo) {
  // The main window's layout: the editor docked into one panel, the list given
  // to a larger one beside it.
  QWidget window;
  window.resize(1100, 700);
  auto *layout = new QVBoxLayout(&window);
  auto *big = new QWidget(&window);
  auto *dock = new QWidget(big);
  dock->setGeometry(100, 300, 900, 300);
  layout->addWidget(big);
  form->DockInto(dock);
  form->MoveCompletionInto(big);
  window.show();
  QApplication::setActiveWindow(&window);
  memo()->setFocus();
  QApplication::processEvents();
  // The two new lines move the caret down; the list must then start within 10 pixels below the
  // caret's bottom and within 10 pixels of its left edge.
  Type("\n\nx = player.");
  ASSERT_TRUE(ListShown());
  EXPECT_EQ(form->Panel2->parentWidget(), big);
  EXPECT_EQ(form->PanelInfo->parentWidget(), big);
  const QRect caret = memo()->cursorRect();
  const QPoint caretBottom = memo()->viewport()->mapToGlobal(caret.bottomLeft());
  const QPoint list = form->Panel2->mapToGlobal(QPoint(0, 0));
  EXPECT_GT(list.y(), caretBottom.y());
  EXPECT_LT(list.y(), caretBottom.y() + 10);
  EXPECT_LT(std::abs(list.x() - memo()->viewport()->mapToGlobal(caret.topLeft()).x()), 10);
  Press(memo(), Qt::Key_Escape);
  // Moved by hand as well: the information panel goes along.
  form->Panel2->setParent(&window);
  Type("\nself.");
  ASSERT_TRUE(ListShown());
  EXPECT_EQ(form->PanelInfo->parentWidget(), &window);
  Press(memo(), Qt::Key_Escape);
  Type("\nprint(");
  ASSERT_TRUE(HintShown());
  // The point just below the hint is 3 pixels under the top of the caret's line, so the hint sits
  // over the line above, overlapping it by 3 pixels.
  const QPoint hint = form->Panel6->mapToGlobal(QPoint(0, form->Panel6->height()));
  const QPoint line = memo()->viewport()->mapToGlobal(memo()->cursorRect().topLeft());
  EXPECT_EQ(hint.y(), line.y() + 3);
}

}  // namespace
