// What a designer typed reaches the files or is refused with a word, never
// dropped: values still in the grid's cell editor, refused values, events the
// editor cannot save, the placeholder map and the expanded edit window.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>

#include "editorfixture.h"
#include "mainwindow/tedithistory.h"
#include "mainwindow/tfrmexpandededit.h"
#include "mainwindow/tpropertiesgrid.h"
#include "script/codeeditsource.h"
#include "script/tfrmcodeedit.h"
#include "world/elementkinds.h"
#include "world/tlisteditem.h"
#include "world/tmap.h"
#include "world/tplaced.h"

namespace {

// Fixture on the editor started on the sample project; its helpers find grid rows by name and type
// into a value cell the way a user does, leaving the value uncommitted.
class TypedWork : public EditorOnSample {
protected:
  TPropertiesTable &T() { return Form1->tblMain; }
  // Searches only the rows the grid shows, so a row in a folded group answers -1.
  int RowOf(const std::string &name) {
    for (int i = 0; i < T().RecordCount(); ++i)
      if (T().ShownRow(i).name == name) return i;
    return -1;
  }
  QModelIndex ValueCell(const std::string &name) {
    const int row = RowOf(name);
    EXPECT_GE(row, 0) << name;
    // After a missing row the test goes on with row -1, which gives an invalid index.
    return Form1->GridModel->index(row, TPropertiesGridModel::ColValue);
  }
  // The line of the cell editor open on a row's value, or null.
  QLineEdit *OpenLine(const std::string &name) {
    // indexWidget is null when no editor is open on the cell; otherwise the line is the editor
    // itself, an editable combo box's line, or the first line edit inside a composite editor.
    QWidget *editor = Form1->XDBGrid1->indexWidget(ValueCell(name));
    if (!editor) return nullptr;
    if (auto *line = qobject_cast<QLineEdit *>(editor)) return line;
    if (auto *box = qobject_cast<QComboBox *>(editor)) return box->lineEdit();
    return editor->findChild<QLineEdit *>();
  }
  // Opens the cell editor on a row's value and types into it, without Enter.
  QLineEdit *TypeWithoutEnter(const std::string &name, const QString &text) {
    const QModelIndex cell = ValueCell(name);
    Form1->XDBGrid1->setFocus();
    Form1->XDBGrid1->setCurrentIndex(cell);
    Form1->XDBGrid1->edit(cell);
    QLineEdit *line = OpenLine(name);
    EXPECT_NE(line, nullptr) << name;
    if (!line) return nullptr;
    // Selecting all makes the typed keys replace the stored value rather than add to it.
    line->selectAll();
    QTest::keyClicks(line, text);
    return line;
  }
  // Enter commits through a queued call, and a refusal reopens the editor later still.
  static void Settle() {
    // Each round runs what the previous one queued, so three rounds reach a reopening that was
    // itself queued from a queued commit.
    for (int i = 0; i < 3; ++i) QApplication::processEvents();
  }
  void ShowMapParameters() { Form1->ShowParameters(Form1->FMap->Params.get(), Form1->FMap->Events.get(), std::string()); }
  void LibModeOn(const QString &wall) {
    Form1->ToolButton6->click();   // walls
    Form1->ToolButton16->click();  // Lib mode
    // The wall is chosen in the tree once the walls tool and Lib mode are on; its hitPoints row is
    // unfolded by clicking the group's header row.
    Form1->SelectNodeByText(wall);
    // hitPoints is in the group "Behaviour".
    if (RowOf("hitPoints") < 0 && RowOf("+Behaviour") >= 0) Form1->XDBGrid1CellClick(RowOf("+Behaviour"));
  }
  QString MapFile(const std::string &name) const { return Project() + "/maps/" + QString::fromStdString(name) + ".map"; }
};

// ---------------------------------------------------------------- a value still being typed

TEST_F(TypedWork, AValueTypedWithoutEnterIsSavedBySave) {
  StartOnSample();
  TMap *map = Form1->FMap;
  ASSERT_NE(map, nullptr);
  ShowMapParameters();
  const std::string before = ReadAllBytes(MapFile(map->Name));
  TypeWithoutEnter("title", "Halls of the drowned king");
  EXPECT_FALSE(Form1->FModified);  // nothing committed yet
  // Save must take the text still in the editor, put it in the map's values and write it, and
  // close the editor.
  ASSERT_TRUE(Form1->SaveProject());
  EXPECT_EQ(map->Params->GetValue("title"), "Halls of the drowned king");
  const std::string after = ReadAllBytes(MapFile(map->Name));
  EXPECT_NE(after.find("Halls of the drowned king"), std::string::npos);
  EXPECT_NE(before, after);
  EXPECT_EQ(OpenLine("title"), nullptr);
}

TEST_F(TypedWork, AValueTypedWithoutEnterMakesClosingAskAndYesSavesIt) {
  StartOnSample();
  TMap *map = Form1->FMap;
  ShowMapParameters();
  TypeWithoutEnter("title", "Last words");
  // Closing finds the uncommitted text and asks; the Yes answer set up here makes it save before
  // the window goes.
  dialogs->ExpectMessage(DialogService::Yes, "Save changes?");
  EXPECT_TRUE(Form1->close());
  EXPECT_NE(ReadAllBytes(MapFile(map->Name)).find("Last words"), std::string::npos);
}

TEST_F(TypedWork, AValueTypedWithoutEnterStaysWithItsElementOnAKindSwitch) {
  StartOnSample();
  LibModeOn("Tarn gate");
  TListedItem *gate = Form1->SelectedElement();
  ASSERT_NE(gate, nullptr);
  ASSERT_FALSE(Form1->FGridReadOnly);
  TypeWithoutEnter("hitPoints", "7");
  // The kind switch commits the typed 7 to the gate selected when it was typed, not to whatever
  // the grid shows next.
  Form1->SelectKind(kiFloors);
  EXPECT_EQ(gate->Params->GetValue("hitPoints"), "7");
  EXPECT_TRUE(Form1->FModified);
}

TEST_F(TypedWork, UndoFirstTakesTheValueBeingTypedAsTheNewestStep) {
  StartOnSample();
  TMap *map = Form1->FMap;
  ShowMapParameters();
  // A step before, so Undo is there to be pressed.
  const int row = RowOf("title");
  // A committed value first, so the history has a step and the typed text would be the second.
  ASSERT_TRUE(T().SetRecNo(row));
  ASSERT_TRUE(Form1->GridModel->setData(ValueCell("title"), "Committed"));
  const std::string before = map->Params->GetValue("title");
  ASSERT_EQ(before, "Committed");
  ASSERT_TRUE(Form1->Undo1->isEnabled());
  TypeWithoutEnter("title", "Typed");
  // Undo posts the typed text as the newest step and takes that step back, leaving Committed; Redo
  // brings Typed again.
  Form1->Undo1->trigger();
  EXPECT_EQ(map->Params->GetValue("title"), before);
  Form1->Redo1->trigger();
  EXPECT_EQ(map->Params->GetValue("title"), "Typed");
}

// ---------------------------------------------------------------- a refused value

TEST_F(TypedWork, ARefusedValueIsCorrectedInPlaceThroughItsReopenedEditor) {
  StartOnSample();
  LibModeOn("Tarn gate");
  TListedItem *gate = Form1->SelectedElement();
  QLineEdit *line = TypeWithoutEnter("hitPoints", "abc");
  ASSERT_NE(line, nullptr);
  dialogs->ExpectMessage(DialogService::Ok, "Invalid value for field hitPoints!");
  // Enter on abc is refused with the message expected above, and the refusal reopens the editor
  // after the commit's queued call.
  QTest::keyClick(line, Qt::Key_Return);
  Settle();
  // Open again on the refused text, selected, so typing replaces it.
  line = OpenLine("hitPoints");
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text(), "abc");
  EXPECT_EQ(line->selectedText(), "abc");
  // The refused text is selected, so one key turns it into 7.
  QTest::keyClicks(line, "7");
  QTest::keyClick(line, Qt::Key_Return);
  Settle();
  EXPECT_FALSE(T().Editing());
  ASSERT_TRUE(Form1->SaveProject());
  EXPECT_EQ(gate->Params->GetValue("hitPoints"), "7");
  // The literal is split because a hex escape takes every hex digit after it: written together,
  // the 7 would join the escape. The search finds the corrected value next to its name in the
  // library file.
  EXPECT_NE(ReadAllBytes(Project() + "/def/walls.zq7").find("hitPoints\xAB" "7\xAB"), std::string::npos);
}

TEST_F(TypedWork, EscapeOnARefusedValueBringsBackTheStoredOne) {
  StartOnSample();
  LibModeOn("Tarn gate");
  TListedItem *gate = Form1->SelectedElement();
  const std::string stored = gate->Params->GetValue("hitPoints");
  QLineEdit *line = TypeWithoutEnter("hitPoints", "abc");
  dialogs->ExpectMessage(DialogService::Ok, "Invalid value for field hitPoints!");
  QTest::keyClick(line, Qt::Key_Return);
  Settle();
  line = OpenLine("hitPoints");
  ASSERT_NE(line, nullptr);
  // Escape drops the refused text: the editor closes and the cell and the gate both show the
  // stored value again.
  QTest::keyClick(line, Qt::Key_Escape);
  Settle();
  EXPECT_FALSE(T().Editing());
  EXPECT_EQ(OpenLine("hitPoints"), nullptr);
  EXPECT_EQ(Form1->GridModel->data(ValueCell("hitPoints")).toString(), QString::fromStdString(stored));
  EXPECT_EQ(gate->Params->GetValue("hitPoints"), stored);
}

// A refused value being typed stops the command that would have read the table.
TEST_F(TypedWork, ARefusedValueBeingTypedStopsSaveCloseAndKindSwitch) {
  StartOnSample();
  LibModeOn("Tarn gate");
  TListedItem *gate = Form1->SelectedElement();
  const std::string stored = gate->Params->GetValue("hitPoints");
  const auto files = Files();
  TypeWithoutEnter("hitPoints", "abc");
  dialogs->ExpectMessage(DialogService::Ok, "Invalid value for field hitPoints!");
  // Save posts the editor's text first; the refusal stops it before any file is written, and the
  // editor stays open on abc.
  EXPECT_FALSE(Form1->SaveProject());
  Settle();
  EXPECT_TRUE(Changed(files, Files()).empty());
  ASSERT_NE(OpenLine("hitPoints"), nullptr);
  EXPECT_EQ(OpenLine("hitPoints")->text(), "abc");

  // Each command meets the same refusal and shows the message again, so the answer is set up anew
  // before each.
  dialogs->ExpectMessage(DialogService::Ok, "Invalid value for field hitPoints!");
  EXPECT_FALSE(Form1->close());
  Settle();
  EXPECT_TRUE(Form1->isVisible());

  dialogs->ExpectMessage(DialogService::Ok, "Invalid value for field hitPoints!");
  Form1->SelectKind(kiFloors);
  Settle();
  // The kind switch is refused too: the walls kind, the gate and its stored hitPoints all stay.
  EXPECT_EQ(EditKind, kiWalls);
  EXPECT_EQ(Form1->SelectedElement(), gate);
  ASSERT_NE(OpenLine("hitPoints"), nullptr);
  EXPECT_EQ(OpenLine("hitPoints")->text(), "abc");
  EXPECT_EQ(gate->Params->GetValue("hitPoints"), stored);
}

// ---------------------------------------------------------------- events no project saves

TEST_F(TypedWork, EventsOfASharedElementAreShownReadOnlyAndNeverChange) {
  StartOnSample();
  LibModeOn("Stone wall");
  TListedItem *stone = Form1->SelectedElement();
  ASSERT_NE(stone, nullptr);
  ASSERT_TRUE(stone->Shared);
  // A value put straight into the shared element, so there is code to show and to check unchanged.
  stone->Events->SetValue("onHit", "game.say(\"ouch\");");
  frmCodeEdit->StoreAndOpenEvents(stone, stone->Events.get(), "onHit");
  // Opening a shared element's events makes the code editor read-only, disables its three edit
  // buttons and shows a label saying where it can be edited.
  EXPECT_TRUE(frmCodeEdit->IsReadOnly());
  EXPECT_TRUE(frmCodeEdit->MemoEx1->isReadOnly());
  EXPECT_FALSE(frmCodeEdit->ToolButton12->isEnabled());
  EXPECT_FALSE(frmCodeEdit->ToolButton13->isEnabled());
  EXPECT_FALSE(frmCodeEdit->ToolButton14->isEnabled());
  EXPECT_FALSE(frmCodeEdit->LabelReadOnly->isHidden());
  EXPECT_TRUE(frmCodeEdit->LabelReadOnly->text().contains("shared library element: edit it in a library-only start"));
  QTest::keyClicks(frmCodeEdit->MemoEx1, "xyz");
  // Typing into the read-only memo and storing leave the event as it was and mark nothing
  // modified.
  frmCodeEdit->StoreCode();
  EXPECT_EQ(stone->Events->GetValue("onHit"), "game.say(\"ouch\");");
  EXPECT_FALSE(Form1->FModified);

  // A project element opened after it is editable again.
  Form1->SelectNodeByText("Tarn gate");
  TListedItem *gate = Form1->SelectedElement();
  frmCodeEdit->StoreAndOpenEvents(gate, gate->Events.get(), "onOpen");
  EXPECT_FALSE(frmCodeEdit->IsReadOnly());
  EXPECT_FALSE(frmCodeEdit->MemoEx1->isReadOnly());
  EXPECT_TRUE(frmCodeEdit->ToolButton12->isEnabled());
  EXPECT_TRUE(frmCodeEdit->LabelReadOnly->isHidden());
}

TEST_F(TypedWork, EllipsisOnTheEventsOfASharedDefinitionInEditModeOpensThemReadOnly) {
  StartOnSample();
  Form1->SelectKind(kiMonsters);
  TListedItem *shared = nullptr;
  for (int i = 0; i < MonsterDefs->Count() && !shared; ++i)
    if (MonsterDefs->Item(i)->Shared) shared = MonsterDefs->Item(i);
  ASSERT_NE(shared, nullptr);
  Form1->SelectNodeByText(ToDisplay(shared->Name));
  Form1->TabControl1->setCurrentIndex(1);
  ASSERT_GT(T().RecordCount(), 0);
  // The ellipsis on the first row of page 1 opens the code editor on the shared definition,
  // read-only.
  Form1->XDBGrid1EditButtonClick(0);
  EXPECT_EQ(frmCodeEdit->CurrentElement, shared);
  EXPECT_TRUE(frmCodeEdit->IsReadOnly());
}

TEST_F(TypedWork, KeyWordsOfASharedNPCDefinitionAreReadOnly) {
  StartOnSample();
  Form1->ToolButton16->click();
  Form1->SelectKind(kiNPCs);
  Form1->SelectNodeByText("Villager");
  auto *villager = dynamic_cast<TNPCDef *>(Form1->SelectedElement());
  ASSERT_NE(villager, nullptr);
  ASSERT_TRUE(villager->Shared);
  // BitBtn1Click opens the NPC's key words list in the code editor, read-only as shared events
  // are.
  Form1->BitBtn1Click();
  EXPECT_EQ(frmCodeEdit->CurrentEvents, villager->KeyWords.get());
  EXPECT_TRUE(frmCodeEdit->IsReadOnly());
}

// ---------------------------------------------------------------- the placeholder map

TEST_F(TypedWork, ThePlaceholderMapOfAProjectWithoutMapsIsReadOnlyAndSaysHowToStart) {
  // Every map file is removed before the start, so the editor opens with no map at all.
  for (const QString &f : QDir(Project() + "/maps").entryList({"*.map"}, QDir::Files))
    ASSERT_TRUE(QFile::remove(Project() + "/maps/" + f));
  StartOnSample();
  ASSERT_EQ(Maps->Count(), 0);
  // With no maps, FMap points to the placeholder held in FEmptyMap.
  ASSERT_EQ(Form1->FMap, Form1->FEmptyMap.get());
  ShowMapParameters();
  EXPECT_TRUE(Form1->FGridReadOnly);
  // The grid's flags refuse editing for the size rows, and ToolButton1 is disabled, so no value or
  // field can be added to the placeholder.
  EXPECT_FALSE(Form1->GridModel->flags(ValueCell("sizeX")) & Qt::ItemIsEditable);
  EXPECT_FALSE(Form1->ToolButton1->isEnabled());
  Form1->TabControl1->setCurrentIndex(1);
  EXPECT_TRUE(Form1->FGridReadOnly);
  frmCodeEdit->StoreAndOpenEvents(Form1->FMap, Form1->FMap->Events.get(), "onEnter");
  EXPECT_TRUE(frmCodeEdit->IsReadOnly());
  EXPECT_TRUE(Form1->NoMapLabel->isVisibleTo(Form1));
  EXPECT_EQ(Form1->NoMapLabel->text(), "No map: press New to create one");
  EXPECT_FALSE(Form1->FModified);

  // A new map takes its place, editable.
  dialogs->ExpectInput(true, "First");
  // ToolButton13Click asks for a name, answered First, and adds a map that replaces the
  // placeholder.
  Form1->ToolButton13Click();
  ASSERT_EQ(Maps->Count(), 1);
  EXPECT_NE(Form1->FMap, Form1->FEmptyMap.get());
  EXPECT_FALSE(Form1->NoMapLabel->isVisibleTo(Form1));
  ShowMapParameters();
  EXPECT_FALSE(Form1->FGridReadOnly);
}

// ---------------------------------------------------------------- the expanded edit window

struct ExpandedCase {
  // given is passed to Execute; returned is the exact text Execute must answer.
  const char *given;
  const char *typed;     // appended in the window, or nothing
  const char *returned;
};

class ExpandedEditLineBreaks : public ::testing::TestWithParam<ExpandedCase> {};

TEST_P(ExpandedEditLineBreaks, GivesBackWhatItWasGivenOrKeepsItsLineBreaks) {
  const ExpandedCase c = GetParam();
  TfrmExpandedEdit window;
  // Runs inside Execute's modal loop: the cursor is moved to the end so the typed text is
  // appended, then the window is rejected.
  QTimer::singleShot(0, &window, [&] {
    if (*c.typed) {
      QTextCursor end = window.Memo1->textCursor();
      end.movePosition(QTextCursor::End);
      window.Memo1->setTextCursor(end);
      QTest::keyClicks(window.Memo1, c.typed);
    }
    window.reject();
  });
  // Even rejected, the window answers its text with what was typed; given line breaks come back as
  // they were, CRLF, lone CR or LF alike.
  EXPECT_EQ(window.Execute(c.given).toStdString(), std::string(c.returned));
}

// The first two cases type nothing and must come back byte for byte; the last two append ! to CRLF
// and to LF text.
INSTANTIATE_TEST_SUITE_P(Cases, ExpandedEditLineBreaks,
                         ::testing::Values(ExpandedCase{"one\r\ntwo\r\n", "", "one\r\ntwo\r\n"},
                                           ExpandedCase{"lone\rreturn\n", "", "lone\rreturn\n"},
                                           ExpandedCase{"one\r\ntwo", "!", "one\r\ntwo!"},
                                           ExpandedCase{"one\ntwo", "!", "one\ntwo!"}));

TEST_F(TypedWork, OpeningAndClosingTheExpandedEditWindowChangesNothing) {
  StartOnSample();
  TMap *map = Form1->FMap;
  const std::string text = "Line one\r\nLine two\r\n";
  map->Params->SetValue("title", text);
  ShowMapParameters();
  const int row = RowOf("title");
  ASSERT_GE(row, 0);
  ASSERT_TRUE(Form1->FHistory);
  const int steps = Form1->FHistory->Stack()->count();
  // Closes whichever modal window is active when the timer fires, which is the one the ellipsis
  // opens.
  QTimer::singleShot(0, [] {
    if (QWidget *w = QApplication::activeModalWidget()) w->close();
  });
  // The ellipsis on the title row opens the expanded window; closing it without a change must add
  // no step, leave the CRLF title and mark nothing modified.
  Form1->XDBGrid1EditButtonClick(row);
  EXPECT_EQ(map->Params->GetValue("title"), text);
  EXPECT_EQ(Form1->FHistory->Stack()->count(), steps);
  EXPECT_FALSE(Form1->FModified);
}

TEST_F(TypedWork, TheExpandedEditWindowTakesWhatAMapFileCanHold) {
  StartOnSample();
  TMap *map = Form1->FMap;
  ShowMapParameters();
  const int row = RowOf("title");
  ASSERT_GE(row, 0);
  // U+00AB is the text form's token end: a map file, length-prefixed, holds it.
  QTimer::singleShot(0, [] {
    auto *window = qobject_cast<TfrmExpandedEdit *>(QApplication::activeModalWidget());
    if (!window) return;
    window->Memo1->selectAll();
    QTest::keyClicks(window->Memo1, QString::fromUtf8("\u00ABquoted\u00BB"));
    window->close();
  });
  Form1->XDBGrid1EditButtonClick(row);
  // Each quote comes back as a single byte in the stored value.
  EXPECT_EQ(map->Params->GetValue("title"), "\xABquoted\xBB");
}

}  // namespace
