/*
 * Tests TfrmParamEdit, a modal dialog that edits a TParList of name/value pairs through a sorted
 * table (tblMain), a grid, a name line edit and a value memo. Each test queues its steps with
 * RunModal and then calls EditList or EditListFrom, which block until those steps close the
 * dialog. After the dialog closes, the test checks what was written back into the list.
 * ScriptedDialogs answers the expected message boxes and logs them, and TempRegistry keeps each
 * caption's geometry out of the real settings. A code page group checks how typed text is turned
 * into the stored bytes and how those bytes are shown again, including bytes the code page does
 * not define.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSplitter>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <functional>

#include "common/testsupport.h"
#include "defs/parlist.h"
#include "script/paramtablemodel.h"
#include "script/tfrmparamedit.h"
#include "platform/registrystore.h"
#include "platform/textcodec.h"

namespace {

// Runs `steps` inside the modal dialog, then closes it with "Close".
void RunModal(TfrmParamEdit &dlg, std::function<void()> steps) {
  // A zero-delay timer fires only once the dialog's event loop runs, so RunModal must come before
  // the blocking EditList call. steps is captured by value so it still exists when the timer
  // fires.
  QTimer::singleShot(0, &dlg, [&dlg, steps] {
    steps();
    // ToolButton3 closes the dialog; without it EditList would never return and the test would
    // hang.
    dlg.ToolButton3->trigger();
  });
}

// Keeps the list's order and any duplicate names, which GetValue cannot show.
std::vector<std::pair<std::string, std::string>> Pairs(const TParList &list) {
  std::vector<std::pair<std::string, std::string>> out;
  for (int i = 0; i < list.Count(); ++i) out.emplace_back(list.Par(i)->Name, list.Par(i)->Value);
  return out;
}

std::vector<std::string> TableNames(const TPropertiesTable &t) {
  std::vector<std::string> out;
  // Reads rows in the table's visible order, which is the sorted order checked below.
  for (int i = 0; i < t.RecordCount(); ++i) out.push_back(t.VisibleRow(i).name);
  return out;
}

class ParamEdit : public ::testing::Test {
protected:
  void SetUp() override {
    // The names mix upper and lower case, and the table sorts them ignoring case: door, Gold,
    // torchLight, welcome.
    FList.SetValue("torchLight", "3");
    FList.SetValue("Gold", "120");
    FList.SetValue("welcome", "Welcome to Tarnvale!");
    FList.SetValue("door", "The door is locked.");
  }
  TempRegistry FRegistry;
  ScriptedDialogs FDialogs;
  TParList FList{"names"};
  // Declared after the registry and the scripted dialogs, so the dialog is destroyed before either
  // of them.
  TfrmParamEdit F;
};

TEST_F(ParamEdit, StartsOnTheNamedRowOfASortedTable) {
  std::string current;
  RunModal(F, [&] {
    EXPECT_EQ(F.windowTitle(), "Names list");
    EXPECT_EQ(TableNames(F.tblMain), (std::vector<std::string>{"door", "Gold", "torchLight", "welcome"}));
    current = F.tblMain.Name();
    EXPECT_EQ(F.DBEdit1->text(), "welcome");
    EXPECT_EQ(F.DBMemo1->toPlainText(), "Welcome to Tarnvale!");
    // welcome is fourth in the sorted order, so the grid starts on row 3.
    EXPECT_EQ(F.XDBGrid1->currentIndex().row(), 3);
    // The flags (true, false) show the Value column and hide DBEdit2; the call at the end of the
    // test passes (false, true) and checks the reverse.
    EXPECT_FALSE(F.XDBGrid1->isColumnHidden(TParamTableModel::ColValue));
    EXPECT_FALSE(F.DBEdit2->isVisibleTo(&F));
  });
  F.EditList("Names list", FList, "welcome", true, false);
  EXPECT_EQ(current, "welcome");

  // The start name must match exactly; otherwise the row current after filling stays.
  std::string afterFilling, afterWrongCase;
  {
    TfrmParamEdit g;
    RunModal(g, [&] { afterFilling = g.tblMain.Name(); });
    g.EditListFrom("Names list", FList, true, false);
  }
  {
    TfrmParamEdit g;
    RunModal(g, [&] { afterWrongCase = g.tblMain.Name(); });
    // A name other than the row current after filling, in the wrong letter case.
    g.EditList("Names list", FList, afterFilling == "door" ? "WELCOME" : "DOOR", true, false);
  }
  EXPECT_EQ(afterWrongCase, afterFilling);
  RunModal(F, [&] {
    EXPECT_TRUE(F.XDBGrid1->isColumnHidden(TParamTableModel::ColValue));
    EXPECT_TRUE(F.DBEdit2->isVisibleTo(&F));
  });
  F.EditListFrom("Names list", FList, false, true);
}

TEST_F(ParamEdit, AddedRowsAreSortedInAndWrittenBack) {
  RunModal(F, [&] {
    // SpeedButton1 posts the row and is enabled only while a row is being edited.
    EXPECT_FALSE(F.SpeedButton1->isEnabled());
    F.ToolButton1->trigger();
    EXPECT_TRUE(F.SpeedButton1->isEnabled());
    EXPECT_TRUE(F.SpeedButton2->isEnabled());
    EXPECT_EQ(F.tblMain.RecordCount(), 5);
    // setText clears the box without counting as typing; insert then types the name as a user
    // would.
    F.DBEdit1->setText("");
    F.DBEdit1->insert("chest");
    F.DBMemo1->setPlainText("An old chest.\nIt is empty.");
    // Posting sorts the new row into place, so "chest" lands first and the grid follows it to row
    // 0.
    F.SpeedButton1->click();
    EXPECT_FALSE(F.SpeedButton1->isEnabled());
    EXPECT_EQ(TableNames(F.tblMain), (std::vector<std::string>{"chest", "door", "Gold", "torchLight", "welcome"}));
    EXPECT_EQ(F.tblMain.Name(), "chest");
    EXPECT_EQ(F.XDBGrid1->currentIndex().row(), 0);
    // A second row of an existing name is accepted here.
    F.ToolButton1->trigger();
    F.DBEdit1->insert("door");
    F.DBMemo1->setPlainText("A second door.");
    F.SpeedButton1->click();
    EXPECT_EQ(F.tblMain.RecordCount(), 6);
  });
  F.EditList("Names list", FList, "", true, false);
  const auto pairs = Pairs(FList);
  // Looks for the exact pair in the list, since the value keeps its line break and GetValue alone
  // cannot tell a duplicate name apart.
  EXPECT_NE(std::find(pairs.begin(), pairs.end(), std::make_pair(std::string("chest"), std::string("An old chest.\nIt is empty."))),
            pairs.end());
  EXPECT_EQ(FList.GetValue("Gold"), "120");
}

TEST_F(ParamEdit, ARowPostedWithoutANameIsRemovedAfterTheError) {
  FDialogs->ExpectMessage(DialogService::Ok, "Field name must have a value!");
  RunModal(F, [&] {
    F.ToolButton1->trigger();
    F.DBMemo1->setPlainText("orphan value");
    // Posting a row with an empty name shows the scripted error and then drops the new row,
    // leaving 4 rows and nothing in edit.
    F.SpeedButton1->click();
    EXPECT_EQ(F.tblMain.RecordCount(), 4);
    EXPECT_FALSE(F.tblMain.Editing());
    ASSERT_FALSE(FDialogs->Log().empty());
    EXPECT_EQ(FDialogs->Log().back().icon, DialogService::Error);
  });
  F.EditList("Names list", FList, "", true, false);
  EXPECT_EQ(FList.Count(), 4);
  EXPECT_EQ(FList.IndexOfName(""), -1);
}

TEST_F(ParamEdit, CancelDropsTheRowsChanges) {
  RunModal(F, [&] {
    F.DBMemo1->setPlainText("changed");
    EXPECT_TRUE(F.tblMain.Editing());
    // Cancel restores the current row's stored value; a row just added and then cancelled is
    // removed.
    F.SpeedButton2->click();
    EXPECT_EQ(F.DBMemo1->toPlainText(), "120");
    F.ToolButton1->trigger();
    F.SpeedButton2->click();
    EXPECT_EQ(F.tblMain.RecordCount(), 4);
  });
  F.EditList("Names list", FList, "Gold", true, false);
  EXPECT_EQ(FList.GetValue("Gold"), "120");
}

TEST_F(ParamEdit, RemoveAsksFirst) {
  FDialogs->ExpectMessage(DialogService::No, "Are you sure to delete door?");
  FDialogs->ExpectMessage(DialogService::Yes, "Are you sure to delete door?");
  RunModal(F, [&] {
    // The first confirmation is answered No and keeps the row; the second is answered Yes and
    // deletes it.
    F.ToolButton2->trigger();
    EXPECT_EQ(F.tblMain.RecordCount(), 4);
    F.ToolButton2->trigger();
    EXPECT_EQ(F.tblMain.RecordCount(), 3);
    EXPECT_EQ(FDialogs->Log().back().icon, DialogService::Warning);
  });
  F.EditList("Names list", FList, "door", true, false);
  EXPECT_EQ(FList.IndexOfName("door"), -1);
  EXPECT_EQ(FList.Count(), 3);
}

TEST_F(ParamEdit, ClosingPostsTheRowBeingEdited) {
  RunModal(F, [&] {
    F.DBEdit1->selectAll();
    // Renaming the current row is left unposted; closing the dialog posts it, so Gold's value ends
    // up under "Silver".
    F.DBEdit1->insert("Silver");  // typing, as textEdited reports it
    EXPECT_TRUE(F.tblMain.Editing());
  });
  F.EditList("Game parameters", FList, "Gold", true, false);
  EXPECT_EQ(FList.GetValue("Silver"), "120");
  EXPECT_EQ(FList.IndexOfName("Gold"), -1);
}

TEST_F(ParamEdit, TheGridEditsTheTable) {
  RunModal(F, [&] {
    QAbstractItemModel *m = F.XDBGrid1->model();
    ASSERT_EQ(m->rowCount(), 4);
    EXPECT_EQ(m->headerData(0, Qt::Horizontal).toString(), "Name");
    EXPECT_EQ(m->data(m->index(1, 1)).toString(), "120");
    // Only the current row is edited in place.
    F.XDBGrid1->setCurrentIndex(m->index(0, 0));
    // Row 1 is not the current row, so the edit is refused.
    EXPECT_FALSE(m->setData(m->index(1, 1), "250"));
    F.XDBGrid1->setCurrentIndex(m->index(1, 1));
    EXPECT_EQ(F.tblMain.Name(), "Gold");
    EXPECT_TRUE(m->setData(m->index(1, 1), "250"));
    EXPECT_EQ(F.DBMemo1->toPlainText(), "250");
    EXPECT_TRUE(F.tblMain.Editing());
    // Moving to another row posts it.
    F.XDBGrid1->setCurrentIndex(m->index(3, 0));
    EXPECT_FALSE(F.tblMain.Editing());
    EXPECT_EQ(F.tblMain.Name(), "welcome");
  });
  F.EditList("Game parameters", FList, "", true, false);
  EXPECT_EQ(FList.GetValue("Gold"), "250");
}

TEST_F(ParamEdit, MovingInTheGridPostsAndLandsOnTheClickedRow) {
  FDialogs->ExpectMessage(DialogService::Ok, "Field name must have a value!");
  RunModal(F, [&] {
    QAbstractItemModel *m = F.XDBGrid1->model();
    // Renaming "door" to "zebra" sorts it to the end; the click on "Gold" still lands on "Gold".
    F.DBEdit1->selectAll();
    F.DBEdit1->insert("zebra");
    // Before the post, row 1 is Gold. Posting then moves zebra to the end, and the grid must still
    // land on Gold, now at row 0, and match RecNo.
    F.XDBGrid1->setCurrentIndex(m->index(1, 0));
    EXPECT_EQ(F.tblMain.Name(), "Gold");
    EXPECT_EQ(F.XDBGrid1->currentIndex().row(), F.tblMain.RecNo());
    EXPECT_EQ(TableNames(F.tblMain), (std::vector<std::string>{"Gold", "torchLight", "welcome", "zebra"}));
    // A row whose name was cleared disappears when the grid moves on, and the
    // click on the last row lands there although the rows moved up.
    F.DBEdit1->selectAll();
    F.DBEdit1->del();
    EXPECT_TRUE(F.tblMain.Editing());
    // Row 3 is zebra in the order Gold, torchLight, welcome, zebra. Dropping the nameless Gold row
    // shifts it up to row 2.
    F.XDBGrid1->setCurrentIndex(m->index(3, 0));
    EXPECT_EQ(F.tblMain.RecordCount(), 3);
    EXPECT_EQ(F.tblMain.Name(), "zebra");
    EXPECT_EQ(F.XDBGrid1->currentIndex().row(), 2);
  });
  F.EditList("Names list", FList, "door", true, false);
  EXPECT_EQ(FList.Count(), 3);
  EXPECT_EQ(FList.GetValue("zebra"), "The door is locked.");
}

TEST(ParamEditGeometry, EachCaptionKeepsItsOwn) {
  TempRegistry reg;
  TParList list("game");
  list.SetValue("a", "1");
  TfrmParamEdit f;
  // Geometry is changed inside the dialog and saved when it closes, each caption in its own
  // "zq7editor\\<caption>" section.
  QTimer::singleShot(0, &f, [&] {
    f.resize(500, 600);
    f.move(20, 30);
    f.XDBGrid1->setColumnWidth(0, 90);
    f.ToolButton3->trigger();
  });
  f.EditListFrom("Game parameters", list, true, false);
  QTimer::singleShot(0, &f, [&] {
    f.resize(700, 300);
    f.ToolButton3->trigger();
  });
  f.EditListFrom("Names list", list, true, false);

  RegistryStore store;
  EXPECT_EQ(store.ReadInteger("zq7editor\\Game parameters", "width", 0), 500);
  EXPECT_EQ(store.ReadInteger("zq7editor\\Game parameters", "height", 0), 600);
  EXPECT_EQ(store.ReadInteger("zq7editor\\Game parameters", "left", 0), 20);
  EXPECT_EQ(store.ReadInteger("zq7editor\\Game parameters", "top", 0), 30);
  // ewidth is the grid's first column width, and spacer is Panel1's height.
  EXPECT_EQ(store.ReadInteger("zq7editor\\Game parameters", "ewidth", 0), 90);
  EXPECT_GT(store.ReadInteger("zq7editor\\Game parameters", "spacer", 0), 0);
  EXPECT_EQ(store.ReadInteger("zq7editor\\Names list", "width", 0), 700);
  EXPECT_EQ(store.ReadInteger("zq7editor\\Names list", "height", 0), 300);

  // A stored spacer is read back into Panel1's height, together with the stored size and column
  // width, when the same caption opens again.
  store.WriteInteger("zq7editor\\Game parameters", "spacer", 222);
  QSize shown;
  int ewidth = 0, spacer = 0;
  QTimer::singleShot(0, &f, [&] {
    shown = f.size();
    ewidth = f.XDBGrid1->columnWidth(0);
    spacer = f.Panel1->height();
    f.ToolButton3->trigger();
  });
  f.EditListFrom("Game parameters", list, true, false);
  EXPECT_EQ(shown, QSize(500, 600));
  EXPECT_EQ(ewidth, 90);
  EXPECT_EQ(spacer, 222);
}

TEST(ParamEditGeometry, DefaultsAreTheDesignedSizeCentred) {
  TempRegistry reg;
  TParList list("game");
  TfrmParamEdit f;
  QSize shown;
  QTimer::singleShot(0, &f, [&] {
    shown = f.size();
    f.ToolButton3->trigger();
  });
  f.EditListFrom("All level parameters", list, true, false);
  // With no stored values the dialog opens at 460 by 545.
  EXPECT_EQ(shown, QSize(460, 545));
  RegistryStore store;
  const QRect screen = f.screen()->geometry();
  // Centred with integer division: on a 1920-pixel-wide screen, left is (1920 - 460) / 2 = 730.
  EXPECT_EQ(store.ReadInteger("zq7editor\\All level parameters", "left", -1), (screen.width() - 460) / 2);
  EXPECT_EQ(store.ReadInteger("zq7editor\\All level parameters", "top", -1), (screen.height() - 545) / 2);
}

// ---------------------------------------------------------------- code page

// Typing as the window system delivers it: one key press per character.
void Type(QWidget *w, const QString &text) {
  // Each key press carries one character and no key code, so each widget inserts the event's text
  // as typed input.
  for (QChar c : text) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
    QApplication::sendEvent(w, &press);
  }
}

class ParamEditCodePage : public ParamEdit {
protected:
  // The code page is global, so it is reset after each test for the tests that follow.
  void TearDown() override { SetCodePage(DefaultCodePage); }
  // Turns a UTF-8 literal into a QString, so the sources can spell non-ASCII letters directly.
  static QString U(const char *utf8) { return QString::fromUtf8(utf8); }
};

TEST_F(ParamEditCodePage, TypedTextIsStoredInTheCodePageAndShownBackFromTheFile) {
  RunModal(F, [&] {
    F.DBMemo1->selectAll();
    Type(F.DBMemo1, U("Köln"));
  });
  F.EditList("Names list", FList, "welcome", true, false);
  // The typed letter is stored as one byte of the current code page, not as UTF-8.
  EXPECT_EQ(FList.GetValue("welcome"), "K\xF6ln");
  QTemporaryDir dir;
  const QString file = dir.filePath("names.zq7");
  FList.SaveToFile(file, false);
  // In the saved text form, the byte AB follows both the name and the value, which is the token
  // end the next tests refuse.
  EXPECT_NE(ReadAllBytes(file).find("welcome\xAB" "K\xF6ln\xAB"), std::string::npos);

  // The same file shown back, and shown under a Cyrillic code page.
  auto back = TParList::CreateFromFile(file, "names");
  // The same stored byte is shown differently under each code page, while the list's bytes stay
  // unchanged.
  for (const auto &[page, shown] : {std::pair{"Windows-1252", U("Köln")}, std::pair{"ISO-8859-5", U("Kіln")}}) {
    ASSERT_TRUE(SetCodePage(page));
    TfrmParamEdit g;
    QString inGrid, inMemo;
    RunModal(g, [&] {
      inGrid = g.GridModel->data(g.GridModel->index(g.tblMain.RecNo(), TParamTableModel::ColValue)).toString();
      inMemo = g.DBMemo1->toPlainText();
    });
    g.EditList("Names list", *back, "welcome", true, false);
    EXPECT_EQ(inGrid, shown) << page;
    EXPECT_EQ(inMemo, shown) << page;
    EXPECT_EQ(back->GetValue("welcome"), "K\xF6ln") << page;
  }
}

TEST_F(ParamEditCodePage, TheTokenEndIsRefusedInValuesAndNamesWhereItIsTyped) {
  // Each refusal is expected in order, answered with Ok and logged with the error icon; the
  // message quotes the refused character and its code.
  FDialogs->ExpectMessage(DialogService::Ok, "\"«\" (U+00AB)");  // value, typed
  FDialogs->ExpectMessage(DialogService::Ok, "\"«\" (U+00AB)");  // value, pasted
  FDialogs->ExpectMessage(DialogService::Ok, "\"«\" (U+00AB)");  // name, typed
  FDialogs->ExpectMessage(DialogService::Ok, "\"«\" (U+00AB)");  // name, in the grid
  FDialogs->ExpectMessage(DialogService::Ok, "\"Ł\" (U+0141)");  // value, in the grid
  RunModal(F, [&] {
    Type(F.DBMemo1, U("«"));
    QApplication::clipboard()->setText(U("say «hi»"));
    F.DBMemo1->paste();
    // A refused paste leaves the memo unchanged and does not start an edit.
    EXPECT_EQ(F.DBMemo1->toPlainText(), "120");
    EXPECT_FALSE(F.tblMain.Editing());
    F.DBEdit1->end(false);
    Type(F.DBEdit1, U("«"));
    EXPECT_EQ(F.DBEdit1->text(), "Gold");
    QAbstractItemModel *m = F.XDBGrid1->model();
    const int row = F.tblMain.RecNo();
    EXPECT_FALSE(m->setData(m->index(row, TParamTableModel::ColName), U("Gold«")));
    // The message for this value quotes "Ł", the character it refuses.
    EXPECT_FALSE(m->setData(m->index(row, TParamTableModel::ColValue), U("Łódź")));
    EXPECT_FALSE(F.tblMain.Editing());
    ASSERT_EQ(FDialogs->Log().size(), 5u);
    for (const auto &asked : FDialogs->Log()) EXPECT_EQ(asked.icon, DialogService::Error);
    // What the code page holds goes in.
    Type(F.DBEdit1, U("ë"));
    EXPECT_EQ(F.tblMain.Name(), "Gold\xEB");
  });
  F.EditList("Names list", FList, "Gold", true, false);
  EXPECT_EQ(FList.GetValue("Gold\xEB"), "120");
}

// UTF-8 writes ë as C3 AB: refused where the text form stores the list, taken
// where the length-prefixed form does (map parameters).
TEST_F(ParamEditCodePage, Utf8LetterHoldingTheTokenEndDependsOnTheForm) {
  ASSERT_TRUE(SetCodePage("UTF-8"));
  FDialogs->ExpectMessage(DialogService::Ok, "the bytes C3 AB");
  RunModal(F, [&] {
    F.DBMemo1->selectAll();
    Type(F.DBMemo1, U("ë"));
    EXPECT_EQ(F.DBMemo1->toPlainText(), "120");
  });
  F.EditList("Names list", FList, "Gold", true, false);
  EXPECT_EQ(FList.GetValue("Gold"), "120");
  EXPECT_TRUE(FDialogs->Log().at(0).text.contains(U("\"ë\""))) << FDialogs->Log().at(0).text.toStdString();

  TfrmParamEdit g;
  RunModal(g, [&] {
    g.DBMemo1->selectAll();
    Type(g.DBMemo1, U("Zoë"));
  });
  // The Counted form takes the same letter, and its two bytes are stored as they are.
  g.EditList("All level parameters", FList, "Gold", true, false, TextForm::Counted);
  EXPECT_EQ(FList.GetValue("Gold"), "Zo\xC3\xAB");
}

// A value whose bytes the code page does not define keeps them: untouched, and
// around what was typed into it.
TEST_F(ParamEditCodePage, BytesInvalidInTheCodePageAreWrittenBackByteForByte) {
  ASSERT_TRUE(SetCodePage("UTF-8"));
  // Bytes that are not valid UTF-8 must survive a round trip through the dialog.
  FList.SetValue("door", "caf\xE9 \x81");  // Latin-1 bytes: no UTF-8
  RunModal(F, [&] {
    F.DBMemo1->selectAll();
    Type(F.DBMemo1, U("changed"));  // another row's value
    // Moving to door posts Gold's change and only shows door's value, so door's bytes are written
    // back unchanged.
    F.XDBGrid1->setCurrentIndex(F.GridModel->index(0, 1));  // door: shown, not edited
    EXPECT_EQ(F.tblMain.Name(), "door");
  });
  F.EditList("Names list", FList, "Gold", true, false);
  EXPECT_EQ(FList.GetValue("door"), "caf\xE9 \x81");
  EXPECT_EQ(FList.GetValue("Gold"), "changed");

  TfrmParamEdit g;
  RunModal(g, [&] {
    QTextCursor c = g.DBMemo1->textCursor();
    c.movePosition(QTextCursor::End);
    g.DBMemo1->setTextCursor(c);
    // Typing at the end keeps the original bytes before the new character.
    Type(g.DBMemo1, U("!"));
  });
  g.EditList("Names list", FList, "door", true, false);
  EXPECT_EQ(FList.GetValue("door"), "caf\xE9 \x81!");
}

}  // namespace
