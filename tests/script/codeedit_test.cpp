/*
 * Tests TfrmCodeEdit, the editor for an element's event list. A fixture points its Links callbacks
 * at local lists and recorders, then drives the form through OpenEvents, StoreCode, its tool
 * buttons, list keys and typed keys. StoreCode writes the shown code back into the current list
 * and, when MirrorTable is set, into the matching properties-table row. Switching, adding,
 * renaming and removing events each store first. Further suites cover byte-exact round trips,
 * code-page refusals, docking, help lookup and saved window geometry.
 */
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTextBlock>
#include <QFrame>
#include <QMimeData>
#include <QSplitter>
#include <QToolButton>
#include <gtest/gtest.h>

#include "common/testsupport.h"
#include "defs/parlist.h"
#include "defs/propertiestable.h"
#include "script/codeeditsource.h"
#include "script/tfrmcodeedit.h"
#include "world/elementkinds.h"
#include "script/tform3.h"
#include "startup/editorwindows.h"
#include <QLineEdit>
#include "platform/registrystore.h"
#include "platform/textcodec.h"
#include "world/textform.h"
#include "world/tmap.h"
#include "world/tplaced.h"

namespace {

// Key presses as the window system delivers them (text for printable keys).
void Key(QWidget *w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString &text = QString()) {
  // Sends a press and then its release. sendEvent delivers synchronously, so the widget has
  // handled both before Key returns.
  QKeyEvent press(QEvent::KeyPress, key, mods, text);
  QApplication::sendEvent(w, &press);
  QKeyEvent release(QEvent::KeyRelease, key, mods, text);
  QApplication::sendEvent(w, &release);
}
// For a plain character the key code is that of the upper-case letter and the text is the
// character itself. For example, 'a' sends Qt::Key_A with the text "a".
void Key(QWidget *w, char c) { Key(w, QChar(c).toUpper().unicode(), Qt::NoModifier, QString(QChar(c))); }
void Keys(QWidget *w, const char *text) {
  for (const char *p = text; *p; ++p) Key(w, *p);
}

// An element is anything with an event list of its own; maps and library
// elements reach the editor the same way.
struct TestElement : TBasicItem {
  // Each TestElement owns its list, so EventsOf can tell the elements apart by address.
  TEventList Events{"wall"};
};

class CodeEditTest : public ::testing::Test {
protected:
  // The links stand between the editor and the rest of the program. EventsOf answers only for
  // element and other. Name lists, edit requests and help words all go to fixture fields that the
  // tests inspect.
  void SetUp() override {
    form = std::make_unique<TfrmCodeEdit>();
    form->Links.EventsOf = [this](TBasicItem *e) -> TParList * {
      // Any other item has no event list of its own, so it gets nullptr.
      return e == &element ? &element.Events : e == &other ? &other.Events : nullptr;
    };
    // suffix is read at each call, so a test can set it after SetUp.
    form->Links.PositionSuffix = [this] { return suffix; };
    form->Links.GlobalNames = [this]() -> TParList * { return &gameNames; };
    form->Links.ProjectNames = [this]() -> TParList * { return &projectNames; };
    // List editor requests are only recorded, so tests can check the caption, the list and the
    // starting name.
    form->Links.EditList = [this](const QString &caption, TParList &list, const std::string &start) {
      edits.push_back({caption, &list, start});
    };
    form->Links.ShowHelpFor = [this](const QString &word) { helpWords << word; };
    // Three events in this order: the tests rely on row 0 being onUse, row 1 onStep[2,5] and row 2
    // onTouch.
    element.Events.SetValue("onUse", "say('used')");
    element.Events.SetValue("onStep[2,5]", "go()");
    element.Events.SetValue("onTouch", "touch()");
  }

  // Replaces the whole text at once, without any key events.
  void Type(const QString &text) { form->MemoEx1->setPlainText(text); }
  QString Text() const { return form->MemoEx1->toPlainText(); }
  // Moves the caret without selecting anything; positions count characters from the start of the
  // text.
  void PutCaret(int pos) {
    QTextCursor c = form->MemoEx1->textCursor();
    c.setPosition(pos);
    form->MemoEx1->setTextCursor(c);
  }
  // Reads the rows of the event list widget in order.
  QStringList ListLines() const {
    QStringList l;
    for (int i = 0; i < form->ComboBox2->count(); ++i) l << form->ComboBox2->item(i)->text();
    return l;
  }
  // The properties table the main window shows for the element's events.
  void MirrorInto(TPropertiesTable &table) {
    table.AppendRecord("onTouch", "touch()");
    table.AppendRecord("onUse", "say('used')");
    table.First();
    form->MirrorTable = &table;
  }
  // Scans every stored row by name. "<no row>" marks a name the table lacks, which is different
  // from an empty value.
  std::string RowValue(TPropertiesTable &table, const std::string &name) {
    for (int i = 0; i < table.TotalCount(); ++i)
      if (table.StoredRow(i).name == name) return table.StoredRow(i).value;
    return "<no row>";
  }

  // One recorded EditList request.
  struct Edit {
    QString caption;
    TParList *list;
    std::string start;
  };

  // Members are destroyed in reverse order, so form is destroyed before registry and can still
  // write its geometry there.
  TempRegistry registry;
  TestElement element, other;
  TParList gameNames{"names"}, projectNames{"names"};
  std::string suffix;
  std::vector<Edit> edits;
  QStringList helpWords;
  std::unique_ptr<TfrmCodeEdit> form;
};

// Names match without regard to case when opening: ONUSE selects the existing onUse, so the count
// stays 3, and a freshly opened event has nothing to undo.
TEST_F(CodeEditTest, OpeningWithANameInOtherCaseSelectsTheExistingEvent) {
  const std::string code = form->OpenEvents(&element, &element.Events, "ONUSE");
  EXPECT_EQ(code, "say('used')");
  EXPECT_EQ(element.Events.Count(), 3);
  EXPECT_EQ(form->CurrentEventName, "onUse");
  EXPECT_EQ(ListLines(), (QStringList{"onUse", "onStep[2,5]", "onTouch"}));
  EXPECT_EQ(form->ComboBox2->currentRow(), 0);
  EXPECT_EQ(Text(), "say('used')");
  EXPECT_FALSE(form->ToolButton3->isEnabled());
}

// An unknown name is appended with empty code and selected. An empty name falls back to row 0.
TEST_F(CodeEditTest, OpeningAMissingEventAddsItEmptyAndSelectsIt) {
  EXPECT_EQ(form->OpenEvents(&element, &element.Events, "onOpen"), "");
  EXPECT_EQ(element.Events.Count(), 4);
  EXPECT_EQ(form->CurrentEventName, "onOpen");
  EXPECT_EQ(form->ComboBox2->currentItem()->text(), "onOpen");
  // An empty name picks the first event.
  form->OpenEvents(&element, &element.Events, "");
  EXPECT_EQ(form->CurrentEventName, "onUse");
}

// Rows can be dragged, and the drag data's text is the row's event name.
TEST_F(CodeEditTest, ADraggedEventCarriesItsName) {
  form->OpenEvents(&element, &element.Events, "onUse");
  EXPECT_TRUE(form->ComboBox2->dragEnabled());
  const QModelIndex row = form->ComboBox2->model()->index(1, 0);
  std::unique_ptr<QMimeData> data(form->ComboBox2->model()->mimeData({row}));
  ASSERT_TRUE(data);
  EXPECT_EQ(data->text(), "onStep[2,5]");
}

// StoreCode updates a name the list already holds in place, and appends a name it lacks at the
// end, here index 3.
TEST_F(CodeEditTest, StoreCodeWritesTheExistingEventAndAppendsANewOne) {
  form->OpenEvents(&element, &element.Events, "onTouch");
  Type("touch(2)");
  form->StoreCode();
  EXPECT_EQ(element.Events.GetValue("onTouch"), "touch(2)");
  EXPECT_EQ(element.Events.Count(), 3);

  form->CurrentEventName = "onLeave";  // an event the list does not have yet
  Type("leave()");
  form->StoreCode();
  ASSERT_EQ(element.Events.Count(), 4);
  EXPECT_EQ(element.Events.Items(3)->Name, "onLeave");
  EXPECT_EQ(element.Events.GetValue("onLeave"), "leave()");
}

// Whitespace-only code is not stored for a name the list lacks, and no table row is created for
// it.
TEST_F(CodeEditTest, BlankCodeForANewEventIsDroppedAndNotMirrored) {
  TPropertiesTable table;
  MirrorInto(table);
  form->OpenEvents(&element, &element.Events, "onUse");
  form->CurrentEventName = "onLeave";
  Type("  \n\t ");
  form->StoreCode();
  EXPECT_EQ(element.Events.Count(), 3);
  EXPECT_EQ(RowValue(table, "onLeave"), "<no row>");
  EXPECT_EQ(table.TotalCount(), 2);
}

// With a null element, StoreCode changes nothing even though a list was given. With a null list,
// nothing is shown and nothing is stored.
TEST_F(CodeEditTest, StoringDoesNothingWithoutElementListOrName) {
  form->OpenEvents(nullptr, &element.Events, "onUse");
  Type("changed()");
  form->StoreCode();
  EXPECT_EQ(element.Events.GetValue("onUse"), "say('used')");
  form->OpenEvents(&element, nullptr, "onUse");
  EXPECT_EQ(form->ComboBox2->count(), 0);
  Type("typed()");
  form->StoreCode();
  EXPECT_EQ(element.Events.GetValue("onUse"), "say('used')");
}

// The shown text has bare line breaks, yet storing code that was not touched gives back the
// original bytes, \r\n included.
TEST_F(CodeEditTest, UneditedCodeKeepsItsBytesAndLineBreaks) {
  const std::string latin1 = "say('caf\xE9')\r\nend()";
  element.Events.SetValue("onUse", latin1);
  form->OpenEvents(&element, &element.Events, "onUse");
  EXPECT_EQ(Text(), QString::fromLatin1("say('caf\xE9')\nend()"));
  form->StoreCode();
  EXPECT_EQ(element.Events.GetValue("onUse"), latin1);
  // Edited code keeps the line breaks the event was written with.
  element.Events.SetValue("onTouch", "a()\nb()");
  // onTouch's code uses bare \n, so the edited text is stored with \n as well.
  form->StoreAndOpenEvents(&element, &element.Events, "onTouch");
  Type("a()\nb()\nc()");
  form->StoreCode();
  EXPECT_EQ(element.Events.GetValue("onTouch"), "a()\nb()\nc()");
}

struct BytesCase {
  const char *what;
  std::string stored;  // the event's code in the data file
  std::string edited;  // the same after typing "x" at the very end
};

// Names each parameter case by its what text in test output.
void PrintTo(const BytesCase &c, std::ostream *os) { *os << c.what; }

class CodeBytesTest : public CodeEditTest, public ::testing::WithParamInterface<BytesCase> {};

// Switching events stores the shown one; code the designer did not touch must
// come back byte for byte, and an edit must change only what was typed.
TEST_P(CodeBytesTest, UntouchedBytesSurviveStoring) {
  const BytesCase &c = GetParam();
  element.Events.SetValue("onUse", c.stored);
  form->OpenEvents(&element, &element.Events, "onUse");
  form->ComboBox2->setCurrentRow(2);  // away and back: stored twice
  form->ComboBox2->setCurrentRow(0);
  // Switching away and back alone must not change a single byte.
  EXPECT_EQ(element.Events.GetValue("onUse"), c.stored) << c.what;
  QTextCursor cur = form->MemoEx1->textCursor();
  cur.movePosition(QTextCursor::End);
  // x is appended after the last character. The expected values show the stored code plus x,
  // except that a lone \r comes back as \r\n once the code is edited.
  cur.insertText("x");
  form->StoreCode();
  EXPECT_EQ(element.Events.GetValue("onUse"), c.edited) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CodeBytesTest,
    ::testing::Values(
        BytesCase{"non-breaking space, one byte", "say('a\xA0!')", "say('a\xA0!')x"},
        BytesCase{"non-breaking space in UTF-8", "say('a\xC2\xA0!')", "say('a\xC2\xA0!')x"},
        BytesCase{"one-byte accents stay one byte", "say('caf\xE9')\r\nend()", "say('caf\xE9')\r\nend()x"},
        BytesCase{"a lone carriage return", "a()\rb()", "a()\r\nb()x"}));

// suffix is what PositionSuffix returns. row is the table row expected to receive the code.
struct MirrorCase {
  const char *what;
  const char *suffix;
  const char *event;
  const char *row;  // the row that gets the code, "" for none
};

class MirrorTest : public CodeEditTest, public ::testing::WithParamInterface<MirrorCase> {};

// The extra events onStep[2,5,1] and onStep[2,5]x sit next to onStep[2,5], so only a suffix at the
// very end of the name counts. The row is then the name with the suffix cut off: onStep[2,5] shown
// at [2,5] mirrors into onStep.
TEST_P(MirrorTest, MirrorsOnlyForThePlaceShown) {
  const MirrorCase &c = GetParam();
  element.Events.SetValue("onStep[2,5,1]", "");
  element.Events.SetValue("onStep[2,5]x", "");
  TPropertiesTable table;
  MirrorInto(table);
  suffix = c.suffix;
  form->OpenEvents(&element, &element.Events, c.event);
  Type("stored()");
  form->StoreCode();
  int mirrored = 0;
  for (int i = 0; i < table.TotalCount(); ++i)
    if (table.StoredRow(i).value == "stored()") {
      ++mirrored;
      EXPECT_EQ(table.StoredRow(i).name, c.row) << c.what;
    }
  // Exactly one row when a row is expected, none otherwise.
  EXPECT_EQ(mirrored, *c.row ? 1 : 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MirrorTest,
    ::testing::Values(MirrorCase{"plain name, no place shown", "", "onUse", "onUse"},
                      MirrorCase{"name with a place, no place shown", "", "onStep[2,5]", ""},
                      MirrorCase{"the place shown ends the name", "[2,5]", "onStep[2,5]", "onStep"},
                      MirrorCase{"another cell", "[2,6]", "onStep[2,5]", ""},
                      MirrorCase{"a wall side of the same cell", "[2,5]", "onStep[2,5,1]", ""},
                      MirrorCase{"the place inside the name, not at its end", "[2,5]", "onStep[2,5]x", ""},
                      MirrorCase{"plain name while a place is shown", "[2,5]", "onUse", ""}));

// The missing onOpen row is appended with the code, but the table's current record stays at 1 and
// its controls are not left disabled.
TEST_F(CodeEditTest, MirroringAppendsAMissingRowAndKeepsTheCurrentRow) {
  TPropertiesTable table;
  MirrorInto(table);
  table.SetRecNo(1);
  form->OpenEvents(&element, &element.Events, "onOpen");
  Type("open()");
  form->StoreCode();
  EXPECT_EQ(RowValue(table, "onOpen"), "open()");
  EXPECT_EQ(table.TotalCount(), 3);
  EXPECT_EQ(table.RecNo(), 1);
  EXPECT_FALSE(table.ControlsDisabled());
}

// Only the list EventsOf returns for the element is mirrored. Another list opened for the same
// element is stored, while the table's rows stay as they were.
TEST_F(CodeEditTest, AListThatIsNotTheElementsOwnIsNeverMirrored) {
  TPropertiesTable table;
  MirrorInto(table);
  TParList keyWords("keywords");
  keyWords.SetValue("onUse", "hello");
  form->OpenEvents(&element, &keyWords, "onUse");
  Type("bye");
  form->StoreCode();
  EXPECT_EQ(keyWords.GetValue("onUse"), "bye");
  EXPECT_EQ(RowValue(table, "onUse"), "say('used')");
}

// A click on a row stores the shown event, opens the clicked one and moves the table's current row
// to that name.
TEST_F(CodeEditTest, SelectingAnEventStoresTheShownOneAndMovesTheTable) {
  TPropertiesTable table;
  MirrorInto(table);
  form->OpenEvents(&element, &element.Events, "onUse");
  Type("say('changed')");
  form->ComboBox2->setCurrentRow(2);  // a click on "onTouch"
  EXPECT_EQ(element.Events.GetValue("onUse"), "say('changed')");
  EXPECT_EQ(form->CurrentEventName, "onTouch");
  EXPECT_EQ(Text(), "touch()");
  EXPECT_EQ(table.Name(), "onTouch");
}

// Renaming stores the shown text under the new name at the old index and selects it. The old
// name's row is emptied, not deleted, and the new name's row is filled.
TEST_F(CodeEditTest, RenamingEmptiesTheOldRowAndFillsTheNewOne) {
  TPropertiesTable table;
  MirrorInto(table);
  form->OpenEvents(&element, &element.Events, "onUse");
  Type("say('kept')");
  ScriptedDialogs dialogs;
  dialogs->ExpectInput(true, "onActivate", "Name : ");
  form->ToolButton14->click();
  EXPECT_EQ(dialogs->Log().at(0).caption, "Enter new wall event name");
  EXPECT_EQ(RowValue(table, "onUse"), "");
  EXPECT_EQ(RowValue(table, "onActivate"), "say('kept')");
  EXPECT_EQ(element.Events.IndexOfName("onUse"), -1);
  EXPECT_EQ(element.Events.GetValue("onActivate"), "say('kept')");
  EXPECT_EQ(element.Events.Items(0)->Name, "onActivate");  // keeps its place
  EXPECT_EQ(form->CurrentEventName, "onActivate");
  EXPECT_EQ(form->ComboBox2->currentItem()->text(), "onActivate");
  EXPECT_EQ(Text(), "say('kept')");
}

// Insert on the list stores the edited code first, then asks for a name and opens the new empty
// event at the end.
TEST_F(CodeEditTest, AddingAsksForAFreshNameAndSelectsTheNewEvent) {
  form->OpenEvents(&element, &element.Events, "onUse");
  Type("say('edited')");
  {
    ScriptedDialogs dialogs;
    dialogs->ExpectInput(true, "onOpen");
    Key(form->ComboBox2, Qt::Key_Insert);
  }
  EXPECT_EQ(element.Events.GetValue("onUse"), "say('edited')");  // stored before switching
  EXPECT_EQ(ListLines().last(), "onOpen");
  EXPECT_EQ(form->CurrentEventName, "onOpen");
  EXPECT_EQ(Text(), "");
}

// With an empty list no event is current, so renaming creates an event from the shown text.
TEST_F(CodeEditTest, RenamingWithNoEventLeftMakesOneOfTheShownText) {
  TestElement lone;
  form->OpenEvents(&lone, &lone.Events, "");
  Type("kept()");
  ScriptedDialogs dialogs;
  dialogs->ExpectInput(true, "onOpen");
  form->ToolButton14->click();
  EXPECT_EQ(lone.Events.GetValue("onOpen"), "kept()");
  EXPECT_EQ(ListLines(), QStringList{"onOpen"});
  EXPECT_EQ(form->CurrentEventName, "onOpen");
}

// The keypad Insert and Delete act like the main keys. The Yes answer confirms the removal.
TEST_F(CodeEditTest, TheNumberBlockKeysAddAndRemoveToo) {
  form->OpenEvents(&element, &element.Events, "onUse");
  {
    ScriptedDialogs dialogs;
    dialogs->ExpectInput(true, "onOpen");
    Key(form->ComboBox2, Qt::Key_Insert, Qt::KeypadModifier);
  }
  EXPECT_EQ(form->CurrentEventName, "onOpen");
  ScriptedDialogs dialogs;
  dialogs->ExpectMessage(DialogService::Yes);
  Key(form->ComboBox2, Qt::Key_Delete, Qt::KeypadModifier);
  EXPECT_EQ(element.Events.IndexOfName("onOpen"), -1);
}

// A No answer keeps the event. Delete on the list asks again with a warning icon, and after the
// removal no event is current.
TEST_F(CodeEditTest, RemovingTheLastEventLeavesAnEmptyListAndEditor) {
  TestElement lone;
  lone.Events.SetValue("onUse", "x()");
  form->OpenEvents(&lone, &lone.Events, "onUse");
  {
    ScriptedDialogs dialogs;
    dialogs->ExpectMessage(DialogService::No, "Are you sure, that you want to remove this code?");
    form->ToolButton13->click();
  }
  EXPECT_EQ(lone.Events.Count(), 1);
  {
    ScriptedDialogs dialogs;
    dialogs->ExpectMessage(DialogService::Yes);
    Key(form->ComboBox2, Qt::Key_Delete);
    EXPECT_EQ(dialogs->Log().at(0).icon, DialogService::Warning);
  }
  EXPECT_EQ(lone.Events.Count(), 0);
  EXPECT_EQ(form->ComboBox2->count(), 0);
  EXPECT_EQ(Text(), "");
  EXPECT_EQ(form->CurrentEventName, "");
  // Nothing is stored from here on, and removing again asks nothing.
  Type("orphan()");
  form->StoreCode();
  EXPECT_EQ(lone.Events.Count(), 0);
  // No expectations are scripted, so any dialog shown by the click would fail the test.
  ScriptedDialogs none;
  form->ToolButton13->click();
}

// After a removal, the first remaining event, onUse, is opened.
TEST_F(CodeEditTest, RemovingOpensTheFirstRemainingEvent) {
  form->OpenEvents(&element, &element.Events, "onTouch");
  ScriptedDialogs dialogs;
  dialogs->ExpectMessage(DialogService::Yes);
  form->ToolButton13->click();
  EXPECT_EQ(element.Events.IndexOfName("onTouch"), -1);
  EXPECT_EQ(form->CurrentEventName, "onUse");
  EXPECT_EQ(Text(), "say('used')");
}

// accepted and answer script the input dialog, result is what AskNewName returns, and error is the
// expected message text.
struct AskCase {
  const char *what;
  bool accepted;
  const char *answer;
  bool result;
  const char *error;  // "" when none
};

class AskNewNameTest : public ::testing::TestWithParam<AskCase> {};

// The caption is built from the kind argument: "monster event" gives "Enter new monster event
// name". name changes only for an accepted, valid answer and otherwise keeps its prefill.
TEST_P(AskNewNameTest, AnswersAndErrors) {
  const AskCase &c = GetParam();
  TEventList list("monster");
  list.SetValue("onDeath", "x");
  std::string name = "prefill";
  ScriptedDialogs dialogs;
  dialogs->ExpectInput(c.accepted, c.answer);
  // Each refusal is followed by an error message box answered with Ok.
  if (*c.error) dialogs->ExpectMessage(DialogService::Ok, c.error);
  EXPECT_EQ(TfrmCodeEdit::AskNewName(nullptr, list, "monster event", name), c.result) << c.what;
  EXPECT_EQ(name, c.result ? c.answer : "prefill") << c.what;
  EXPECT_EQ(dialogs->Log().at(0).caption, "Enter new monster event name");
  if (*c.error) EXPECT_EQ(dialogs->Log().at(1).icon, DialogService::Error);
}

// Names are compared without regard to case, so ONDEATH collides with onDeath. Names are also
// checked against the code page and may not hold a line break.
INSTANTIATE_TEST_SUITE_P(
    Cases, AskNewNameTest,
    ::testing::Values(AskCase{"cancel", false, "onHit", false, ""},
                      AskCase{"empty answer", true, "", false, "Name can't be empty!"},
                      AskCase{"taken, other letter case", true, "ONDEATH", false,
                              "monster event with name ONDEATH already exists!"},
                      AskCase{"new name", true, "onHit", true, ""},
                      AskCase{"the token end", true, "on\xC2\xAB", false, "\"\xC2\xAB\" (U+00AB)"},
                      AskCase{"a line break", true, "on\nHit", false, "A name cannot hold a line break."}));

// With the caret inside a quoted literal, Convert asks for a name and stores the literal's text,
// without quotes, in the project names. It then replaces the whole literal, quotes included, with
// @name.
TEST_F(CodeEditTest, ConvertTextToNameTurnsAQuotedLiteralIntoAName) {
  // The names list is built before the conversion, so finding @greeting in it afterwards shows
  // that the conversion rebuilt it.
  form->RebuildNamesList();
  form->OpenEvents(&element, &element.Events, "onUse");
  Type("say(\"Hello there\");");
  PutCaret(8);  // inside the literal
  {
    ScriptedDialogs dialogs;
    dialogs->ExpectInput(true, "greeting");
    form->ToolButton4->click();
    EXPECT_EQ(dialogs->Log().at(0).caption, "Enter new name name");
  }
  EXPECT_EQ(projectNames.GetValue("greeting"), "Hello there");
  EXPECT_EQ(Text(), "say(@greeting);");
  EXPECT_TRUE(form->NamesList().contains("@greeting"));
  // The new name is coloured as a name at once.
  EXPECT_EQ(form->MemoEx1->TokenAt(5).Kind, TTokenKind::Name);
}

// An unclosed string ends at the line break. Only the opening quote and the text up to the break
// are replaced, and the next line is untouched.
TEST_F(CodeEditTest, ConvertTextToNameOnAStringCutOffAtTheLineEndDropsOnlyTheOpeningQuote) {
  form->OpenEvents(&element, &element.Events, "onUse");
  Type("say('Hello there\nnext()");
  PutCaret(7);
  ScriptedDialogs dialogs;
  dialogs->ExpectInput(true, "greeting");
  form->ToolButton4->click();
  EXPECT_EQ(projectNames.GetValue("greeting"), "Hello there");
  EXPECT_EQ(Text(), "say(@greeting\nnext()");
}

// With the caret on an @name, Convert opens the names editor on the project list, positioned at
// the name without its @.
TEST_F(CodeEditTest, ConvertTextToNameOnANameOpensTheNamesEditorThere) {
  projectNames.SetValue("gold", "Gold coins");
  form->OpenEvents(&element, &element.Events, "onUse");
  Type("give(@gold, 5)");
  PutCaret(9);
  form->ToolButton4->click();
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(edits[0].caption, "Names list");
  EXPECT_EQ(edits[0].list, &projectNames);
  EXPECT_EQ(edits[0].start, "gold");
  EXPECT_TRUE(form->NamesList().contains("@gold"));  // rebuilt afterwards
}

// Positions 6 to 10 select gold. Any selection disables Convert, and ToolButton4Click also checks
// for it. The names editor button still works but opens unpositioned, while caret 9, inside gold,
// positions it there.
TEST_F(CodeEditTest, ASelectionDisablesConvertButNotTheNamesEditor) {
  form->OpenEvents(&element, &element.Events, "onUse");
  Type("give(@gold, 'x')");
  QTextCursor c = form->MemoEx1->textCursor();
  c.setPosition(6);
  c.setPosition(10, QTextCursor::KeepAnchor);
  form->MemoEx1->setTextCursor(c);
  EXPECT_FALSE(form->ToolButton4->isEnabled());
  form->ToolButton4Click();  // even when called directly, nothing happens
  EXPECT_TRUE(edits.empty());
  form->ToolButton6->click();
  ASSERT_EQ(edits.size(), 1u);
  EXPECT_EQ(edits[0].start, "");  // opened unpositioned
  PutCaret(9);
  EXPECT_TRUE(form->ToolButton4->isEnabled());
  form->ShowNamesEditor();
  EXPECT_EQ(edits.at(1).start, "gold");
}

// Both lists are merged, each name gets an @, and the result is sorted without regard to case. A
// name in both lists appears once, spelled as in the game list (zeta, not ZETA), and the tokenizer
// receives the same names.
TEST_F(CodeEditTest, NamesListTakesBothListsSortedWithTheirAt) {
  gameNames.SetValue("zeta", "");
  gameNames.SetValue("Alpha", "");
  projectNames.SetValue("beta", "");
  projectNames.SetValue("ZETA", "");  // the project's own copy of a shared name
  form->RebuildNamesList();
  EXPECT_EQ(form->NamesList(), (QStringList{"@Alpha", "@beta", "@zeta"}));
  EXPECT_TRUE(form->MemoEx1->Tokenizer().Names().contains("@beta"));
}

// Caret 14 is inside getGold_2: the whole identifier, underscore and digit included, reaches
// ShowHelpFor. Ctrl+F1 and the help button take the same path.
TEST_F(CodeEditTest, ContextHelpTakesTheIdentifierAroundTheCaret) {
  form->OpenEvents(&element, &element.Events, "onUse");
  Type("x = player.getGold_2(1)");
  PutCaret(14);
  Key(form->MemoEx1, Qt::Key_F1, Qt::ControlModifier);
  PutCaret(3);  // between blanks: empty word
  form->ToolButton1->click();
  EXPECT_EQ(helpWords, (QStringList{"getGold_2", ""}));
}

// Cut-all moves the whole text to the clipboard as one undoable step. Undoing it then enables redo
// on ToolButton5.
TEST_F(CodeEditTest, CutAllEmptiesTheEditorIntoTheClipboard) {
  form->OpenEvents(&element, &element.Events, "onUse");
  form->ToolButton2->click();
  EXPECT_EQ(QApplication::clipboard()->text(), "say('used')");
  EXPECT_EQ(Text(), "");
  EXPECT_TRUE(form->ToolButton3->isEnabled());  // and Undo brings it back
  form->ToolButton3->click();
  EXPECT_EQ(Text(), "say('used')");
  EXPECT_TRUE(form->ToolButton5->isEnabled());
}

// { at the end of a line opens a block. The closing brace goes on its own line at the line's
// indentation, and the caret goes on an inner line one tab deeper. After "  if (a) {\n  \t" that
// is position 14. Return keeps the current indentation, and each of these is one undo step.
TEST_F(CodeEditTest, BraceRuleAndAutoIndentAreOneUndoStepEach) {
  form->OpenEvents(&element, &element.Events, "onOpen");
  form->MemoEx1->setFocus();
  Keys(form->MemoEx1, "  if (a) ");
  Key(form->MemoEx1, '{');
  EXPECT_EQ(Text(), "  if (a) {\n  \t\n  }");
  EXPECT_EQ(form->MemoEx1->textCursor().position(), 14);
  Keys(form->MemoEx1, "x()");
  Key(form->MemoEx1, Qt::Key_Return);
  EXPECT_EQ(Text(), "  if (a) {\n  \tx()\n  \t\n  }");
  form->MemoEx1->undo();
  EXPECT_EQ(Text(), "  if (a) {\n  \tx()\n  }");
  form->MemoEx1->undo();
  form->MemoEx1->undo();
  EXPECT_EQ(Text(), "  if (a) ");
  // Not at the end of a line, "{" is just a character.
  PutCaret(2);
  Key(form->MemoEx1, '{');
  EXPECT_EQ(Text(), "  {if (a) ");
}

// Shift+Return makes a real paragraph break, not a break inside one block, so there are two
// blocks. The stored code joins them with \r\n and keeps the indentation.
TEST_F(CodeEditTest, ShiftEnterBreaksTheLineLikeEnter) {
  form->OpenEvents(&element, &element.Events, "onOpen");
  form->MemoEx1->setFocus();
  Keys(form->MemoEx1, "  a()");
  Key(form->MemoEx1, Qt::Key_Return, Qt::ShiftModifier);
  Keys(form->MemoEx1, "b()");
  form->StoreCode();
  EXPECT_EQ(element.Events.GetValue("onOpen"), "  a()\r\n  b()");
  EXPECT_EQ(form->MemoEx1->document()->blockCount(), 2);
}

// Undo and redo buttons follow what the editor can do. Alt+Backspace undoes, Ctrl+R redoes, and
// opening another event clears the history.
TEST_F(CodeEditTest, UndoAndRedoButtonsFollowTheEditor) {
  form->OpenEvents(&element, &element.Events, "onUse");
  EXPECT_FALSE(form->ToolButton3->isEnabled());
  EXPECT_FALSE(form->ToolButton5->isEnabled());
  form->MemoEx1->setFocus();
  Keys(form->MemoEx1, "z");
  EXPECT_TRUE(form->ToolButton3->isEnabled());
  Key(form->MemoEx1, Qt::Key_Backspace, Qt::AltModifier);
  EXPECT_EQ(Text(), "say('used')");
  EXPECT_FALSE(form->ToolButton3->isEnabled());
  EXPECT_TRUE(form->ToolButton5->isEnabled());
  Key(form->MemoEx1, Qt::Key_R, Qt::ControlModifier);
  EXPECT_EQ(Text(), "zsay('used')");
  // Loading another event forgets the history.
  form->ComboBox2->setCurrentRow(2);
  EXPECT_FALSE(form->ToolButton3->isEnabled());
  EXPECT_FALSE(form->ToolButton5->isEnabled());
}

// Docking reparents the splitter and Panel2 into the panel, leaving the form with no direct child
// widgets. It hides both panels but not the splitter, and colours the names from FunctionNames as
// functions.
TEST_F(CodeEditTest, DockingMovesTheControlsIntoThePanel) {
  QWidget panel;
  form->Links.FunctionNames = [] { return QStringList{"say"}; };
  form->OpenEvents(&element, &element.Events, "onUse");
  form->DockInto(&panel);
  EXPECT_EQ(form->Splitter1->parentWidget(), &panel);
  EXPECT_EQ(form->Panel2->parentWidget(), &panel);
  EXPECT_TRUE(form->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly).isEmpty());
  EXPECT_TRUE(form->Panel2->isHidden());
  EXPECT_TRUE(form->Panel1->isHidden());
  EXPECT_FALSE(form->Splitter1->isHidden());
  EXPECT_EQ(form->MemoEx1->TokenAt(0).Kind, TTokenKind::Function);
  panel.resize(600, 300);
  panel.show();
  EXPECT_TRUE(form->MemoEx1->isVisible());
  // Escape closes the window, which docked changes nothing.
  Key(form->MemoEx1, Qt::Key_Escape);
  EXPECT_TRUE(form->MemoEx1->isVisible());
}

// Destroying the form writes its geometry, left 10 and the designed widths here. A new form reads
// the stored values back, and SetHelpWindow gives the help window the stored help height.
TEST_F(CodeEditTest, GeometriesAreWrittenAtTheEndAndReadAtCreation) {
  form.reset();
  RegistryStore reg;
  EXPECT_EQ(reg.ReadInteger("zq7editor\\codeEdit", "left", -1), 10);
  EXPECT_EQ(reg.ReadInteger("zq7editor\\codeEdit", "width", -1), TfrmCodeEdit::DesignedWidth);
  EXPECT_EQ(reg.ReadInteger("zq7editor\\help", "width", -1), TfrmCodeEdit::HelpDesignedWidth);
  reg.WriteInteger("zq7editor\\codeEdit", "width", 555);
  reg.WriteInteger("zq7editor\\help", "height", 432);
  TfrmCodeEdit again;
  EXPECT_EQ(again.width(), 555);
  EXPECT_EQ(again.HelpGeometry.height(), 432);
  QWidget help;
  again.SetHelpWindow(&help);
  EXPECT_EQ(help.height(), 432);
}

}  // namespace

namespace {

// With the editor's own links, a wall's Events list is found from the wall itself. onuse opens
// onUse, and opening another event stores and mirrors the shown one first. A plain TBasicItem
// gives no list, so the code is empty and the list widget has no rows.
TEST(CodeEditElementTest, AnElementsOwnEventsAreOpenedAndMirrored) {
  TempRegistry registry;
  TfrmCodeEdit form;  // the editor's own links: elements reach their events themselves
  TWall wall("wallDef", nullptr);
  wall.Name = "door";
  wall.Shared = false;  // a project's wall: its events are edited and stored
  wall.Events->SetValue("onUse", "open()");
  TPropertiesTable table;
  table.AppendRecord("onUse", "open()");
  form.MirrorTable = &table;
  EXPECT_EQ(form.OpenElementEvent(&wall, "onuse"), "open()");
  EXPECT_EQ(form.CurrentEvents, wall.Events.get());
  EXPECT_EQ(form.TableRowName(), "onUse");
  form.MemoEx1->setPlainText("close()");
  form.OpenElementEvent(&wall, "onLook");  // stores the shown event first
  EXPECT_EQ(wall.Events->GetValue("onUse"), "close()");
  EXPECT_EQ(table.StoredRow(0).value, "close()");
  EXPECT_EQ(wall.Events->Count(), 2);
  // Something that is no element has no event list of its own.
  TBasicItem plain;
  EXPECT_EQ(form.OpenElementEvent(&plain, "onUse"), "");
  EXPECT_EQ(form.ComboBox2->count(), 0);
}

}  // namespace

namespace {

// The running editor's help window answers context help and supplies the
// function names that the editor colours.
TEST(CodeEditHelpTest, ContextHelpOpensTheHelpWindowAtTheWord) {
  // The help window loads the sample catalogue, and docking takes the function names from it.
  // Caret 17 lies inside getHealth, so the help button shows the window with that word, on the
  // page of the function's class.
  TempRegistry registry;
  TForm3 help;
  help.LoadCatalogue(SampleGameDir() + "zq7lang");
  // The global Form3 is put back at the end, so later tests see its previous value.
  TForm3 *const saved = Form3;
  Form3 = &help;
  {
    TfrmCodeEdit form;
    QWidget panel;
    form.DockInto(&panel);
    EXPECT_TRUE(form.MemoEx1->Tokenizer().FunctionNames().contains("getHealth"));
    form.MemoEx1->setPlainText("x = player().getHealth();");
    QTextCursor c = form.MemoEx1->textCursor();
    c.setPosition(17);
    form.MemoEx1->setTextCursor(c);
    form.ToolButton1->click();
    EXPECT_TRUE(help.isVisible());
    EXPECT_EQ(help.Edit1->text(), "getHealth");
    // The expected file is the class of the catalogue entry followed by .class.html.
    const std::string page = help.Catalogue().Find("getHealth")->ClassName + ".class.html";
    EXPECT_TRUE(help.CurrentFile().endsWith(QString::fromStdString(page))) << help.CurrentFile().toStdString();
  }
  Form3 = saved;
}

// ---------------------------------------------------------------- code page

class CodeEditCodePage : public CodeEditTest {
protected:
  // Restores the default code page, which some of these tests change.
  void TearDown() override { SetCodePage(DefaultCodePage); }
  static QString U(const char *utf8) { return QString::fromUtf8(utf8); }
  // Sends each character as its own key event, with Qt::Key_unknown and the character as text, so
  // the editor handles it as typed input.
  void TypeKeys(const QString &text) {
    for (QChar c : text) Key(form->MemoEx1, Qt::Key_unknown, Qt::NoModifier, QString(c));
  }
};

// In the default code page, a typed « and a pasted text holding Ł are each refused with a message,
// and the text stays unchanged. A typed ë is accepted and stored as the single byte EB.
TEST_F(CodeEditCodePage, TextTheFileCannotStoreIsRefusedWhereItIsTyped) {
  form->OpenEvents(&element, &element.Events, "onUse");
  ScriptedDialogs dialogs;
  dialogs->ExpectMessage(DialogService::Ok, U("\"«\" (U+00AB)"));
  dialogs->ExpectMessage(DialogService::Ok, U("\"Ł\" (U+0141)"));
  TypeKeys(U("«"));
  QApplication::clipboard()->setText(U("say('Łódź')"));
  form->MemoEx1->paste();
  EXPECT_EQ(Text(), "say('used')");
  TypeKeys(U("ë"));
  form->StoreCode();
  EXPECT_EQ(element.Events.GetValue("onUse"), "\xEBsay('used')");
}

// Under UTF-8, ë is written as C3 AB, and AB ends a token in the delimited form, so the editor
// refuses it there. Once FormOf reports Counted, the same key is accepted and stored as those two
// bytes.
TEST_F(CodeEditCodePage, Utf8LetterHoldingTheTokenEndGoesOnlyIntoLengthPrefixedFiles) {
  ASSERT_TRUE(SetCodePage("UTF-8"));
  form->OpenEvents(&element, &element.Events, "onUse");
  {
    ScriptedDialogs dialogs;
    dialogs->ExpectMessage(DialogService::Ok, U("\"ë\" (U+00EB) cannot be stored here"));
    TypeKeys(U("ë"));
    EXPECT_TRUE(dialogs->Log().at(0).text.contains("the bytes C3 AB")) << dialogs->Log().at(0).text.toStdString();
  }
  EXPECT_EQ(Text(), "say('used')");
  // The same event of a map.
  form->Links.FormOf = [](const TBasicItem *) { return TextForm::Counted; };
  TypeKeys(U("ë"));
  form->StoreCode();
  EXPECT_EQ(element.Events.GetValue("onUse"), "\xC3\xABsay('used')");
}

// Adding on ToolButton12 and renaming on ToolButton14 check the asked name against the current
// code page and form. A refused name leaves the list and the current event unchanged. In the
// Counted form, the UTF-8 name is accepted and stored as its bytes.
TEST_F(CodeEditCodePage, EventNamesAskedAreRefusedWhenTheFileCannotStoreThem) {
  form->OpenEvents(&element, &element.Events, "onUse");
  ScriptedDialogs dialogs;
  dialogs->ExpectInput(true, U("on«"));
  dialogs->ExpectMessage(DialogService::Ok, U("\"«\""));
  form->ToolButton12->click();
  EXPECT_EQ(element.Events.Count(), 3);
  ASSERT_TRUE(SetCodePage("UTF-8"));
  dialogs->ExpectInput(true, U("onZoë"));
  dialogs->ExpectMessage(DialogService::Ok, U("C3 AB"));
  form->ToolButton14->click();
  EXPECT_EQ(form->CurrentEventName, "onUse");
  form->Links.FormOf = [](const TBasicItem *) { return TextForm::Counted; };
  dialogs->ExpectInput(true, U("onZoë"));
  form->ToolButton14->click();
  EXPECT_EQ(form->CurrentEventName, "onZo\xC3\xAB");
  EXPECT_EQ(element.Events.GetValue("onZo\xC3\xAB"), "say('used')");
}

// The default links choose the form by element kind: a wall and null give Delimited, while a map,
// item, monster and NPC give Counted.
TEST(CodeEditLinksTest, MapsAndPlacedThingsAreStoredLengthPrefixed) {
  TWall wall("wallDef", nullptr);
  TMap map(nullptr);
  TItem item("item", nullptr);
  TMonster monster("monster", nullptr);
  TNPC npc("NPC", nullptr);
  const TCodeEditLinks links = TCodeEditLinks::Defaults();
  EXPECT_EQ(links.FormOf(&wall), TextForm::Delimited);
  EXPECT_EQ(links.FormOf(&map), TextForm::Counted);
  EXPECT_EQ(links.FormOf(&item), TextForm::Counted);
  EXPECT_EQ(links.FormOf(&monster), TextForm::Counted);
  EXPECT_EQ(links.FormOf(&npc), TextForm::Counted);
  EXPECT_EQ(links.FormOf(nullptr), TextForm::Delimited);
}

}  // namespace
