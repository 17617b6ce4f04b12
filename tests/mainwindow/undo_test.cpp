// Undo and redo of the edits made on the map: every step brings the files
// back byte for byte, a stroke is one step, the modified flag follows the
// saved state, the code editor keeps its own undo keys.
#include <QApplication>
#include <QKeyEvent>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QSpinBox>
#include <QTreeWidget>
#include <QUndoStack>
#include <functional>

#include "editorfixture.h"
#include "paintspy.h"
#include "mainwindow/tedithistory.h"
#include "mainwindow/tmapcanvas.h"
#include "mainwindow/tmapcommands.h"
#include "script/codeeditsource.h"
#include "script/tfrmcodeedit.h"
#include "startup/tfrmconfig.h"
#include "world/elementkinds.h"
#include "world/tmap.h"
#include "world/tplaced.h"

namespace {
// Every canvas point and cell rectangle below assumes this cell size in pixels, so it has to match
// the zoom that SetUp sets.
constexpr int C = 26;  // zoom 2
using TFiles = std::map<QString, std::string>;
}  // namespace

// The sample project's first map, shown at zoom 2.
class UndoOnSample : public EditorOnSample {
public:
  // The zoom is set before the map is shown so the canvas uses C-sized cells. The size asserts
  // make sure every cell the tests touch, columns and rows 0 to 7, lies on the map.
  void SetUp() override {
    EditorOnSample::SetUp();
    StartOnSample();
    Form1->resize(1200, 900);
    Form1->SpinEdit1->setValue(2);
    Map = Maps->Map(0);
    Form1->ShowMap(Map);
    ASSERT_GE(Map->SizeX, 8);
    ASSERT_GE(Map->SizeY, 8);
  }
  // Selecting a kind can leave another map on the canvas, so the sample map is shown again when it
  // is not the current one. Every point from At is measured against Map.
  void Kind(int kind) {
    Form1->SelectKind(kind);
    if (Form1->FMap != Map) Form1->ShowMap(Map);
  }
  // Turns a cell into a canvas point. Row 0 is drawn at the bottom, so y is flipped, and dx, dy
  // default to the cell's centre. For example, on an 8-row map At(3, 1) is (3*26+13, 6*26+13) =
  // (91, 169).
  QPoint At(int x, int y, int dx = C / 2, int dy = C / 2) const { return QPoint(x * C + dx, (Map->SizeY - 1 - y) * C + dy); }
  // Returns the files as the save wrote them, so Changed compares bytes on disk and not the model
  // in memory.
  TFiles Saved() {
    EXPECT_TRUE(Form1->SaveProject());
    return this->Files();
  }
  // The stack index counts the steps done and not undone, so a new step raises it by exactly one.
  int Steps() const { return Form1->FHistory->Stack()->index(); }
  // Save, edit, save, undo, save, redo, save: the files after undo are the
  // files before the edit, after redo the files after it.
  void RoundTrip(const std::function<void()> &edit, const QString &undoText) {
    const TFiles before = Saved();
    const int steps = Steps();
    edit();
    // An edit that pushes zero steps or several fails here. This is how a whole stroke or a single
    // drop is held to one step.
    EXPECT_EQ(Steps(), steps + 1) << "one step";
    // An empty text skips this check, for callers that compare only the start of the text.
    if (!undoText.isEmpty()) EXPECT_EQ(Form1->Undo1->text(), undoText);
    const TFiles after = Saved();
    // Without this, an edit that wrote nothing would pass the undo and redo comparisons trivially.
    EXPECT_FALSE(Changed(before, after).empty()) << "the edit changed no file";
    Form1->UndoClick();
    EXPECT_EQ(Changed(before, Saved()), std::vector<std::string>{}) << "after undo";
    Form1->RedoClick();
    EXPECT_EQ(Changed(after, Saved()), std::vector<std::string>{}) << "after redo";
  }
  // Sends Shift plus an arrow key to the browser tree; the wall test counts each such press as one
  // step.
  void Shift(int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::ShiftModifier);
    QApplication::sendEvent(Form1->TreeView1, &press);
  }
  // Returns null when the map has no items. Drops append to the list, so this is the item placed
  // last.
  TItem *LastItem() const { return Map->Items->Count() ? Map->Items->Item(Map->Items->Count() - 1) : nullptr; }

  // Set in SetUp to the sample's first map; every helper measures against it.
  TMap *Map = nullptr;
};

// Three mouse events paint columns 0 to 6 of row 1. Columns 1, 2, 4 and 5 are never under an
// event, so the checks also show that the stroke fills the gaps and that one undo restores all of
// them.
TEST_F(UndoOnSample, AStrokeIsOneStepWholeCellsBack) {
  Kind(kiFloors);
  Form1->SelectNodeByIndex(1);
  // A painted cell's floor value is one more than the selected row of the tree.
  const int floor = Form1->SelectedIndex() + 1;
  // Row 1's floors before the stroke, compared cell by cell after the undo below.
  std::vector<uint8_t> was;
  for (int x = 0; x < 7; ++x) was.push_back(Map->Cell(x, 1).Floor);
  RoundTrip(
      [&] {
        Form1->Image1MouseDown(Qt::LeftButton, At(0, 1));
        Form1->Image1MouseMove(Qt::LeftButton, At(3, 1));
        Form1->Image1MouseMove(Qt::LeftButton, At(6, 1));
        Form1->Image1MouseUp();
        for (int x = 0; x < 7; ++x) EXPECT_EQ(Map->Cell(x, 1).Floor, floor) << x;
      },
      "Undo paint floors");
  // The round trip ended redone, so this undo takes the stroke back again.
  Form1->UndoClick();
  for (int x = 0; x < 7; ++x) EXPECT_EQ(Map->Cell(x, 1).Floor, was[size_t(x)]) << x;
  // The map shows the stroke's first cell under the cursor.
  EXPECT_EQ(Form1->FMap, Map);
  EXPECT_EQ(std::tie(Map->CursorX, Map->CursorY), std::make_tuple(0, 1));
  EXPECT_EQ(Form1->Redo1->text(), "Redo paint floors");
}

// The stroke covers (1,2) to (4,2). After the undo those cells must be repainted and cells away
// from them must not.
TEST_F(UndoOnSample, UndoRepaintsTheCellsItPutBack) {
  Kind(kiFloors);
  Form1->SelectNodeByIndex(1);
  Form1->Image1MouseDown(Qt::LeftButton, At(1, 2));
  Form1->Image1MouseMove(Qt::LeftButton, At(4, 2));
  Form1->Image1MouseUp();
  // The first undo scrolls the stroke into view; the second one is measured.
  Form1->UndoClick();
  Form1->RedoClick();
  PaintSpy spy;
  Form1->Image1->installEventFilter(&spy);
  // Paints queued before the undo are flushed and then cleared, so the spy's region holds only
  // what the undo repainted.
  QApplication::processEvents();
  spy.Painted = QRegion();
  Form1->UndoClick();
  QApplication::processEvents();
  // At gives a cell's centre, so half a cell is taken off to reach its corner. For example,
  // cell(1, 2) on an 8-row map starts at (26, 130).
  auto cell = [&](int x, int y) { return QRect(At(x, y) - QPoint(C / 2, C / 2), QSize(C, C)); };
  QRegion stroke;
  for (int x = 1; x <= 4; ++x) stroke += cell(x, 2);
  EXPECT_TRUE(spy.Painted.contains(stroke.boundingRect()));
  // These cells are off row 2, so a paint there would mean more than the restored cells was
  // redrawn.
  EXPECT_FALSE(spy.Painted.intersects(cell(6, 6)));
  EXPECT_FALSE(spy.Painted.intersects(cell(1, 5)));
}

// A wall stroke and three Shift+arrow presses give four separate steps. Undoing them one by one
// brings back the files saved at each point.
TEST_F(UndoOnSample, WallStrokesAndKeyboardStepsAreStepsOfTheirOwn) {
  Kind(kiWalls);
  Form1->SelectNodeByIndex(2);
  const TFiles before = Saved();
  // The press is 2 pixels below the cell's upper edge; the stroke runs along row 1 from column 1
  // to 4.
  Form1->Image1MouseDown(Qt::LeftButton, At(1, 1, C / 2, 2));  // the top side
  Form1->Image1MouseMove(Qt::LeftButton, At(4, 1, C / 2, 2));
  Form1->Image1MouseUp();
  const int afterStroke = Steps();
  const TFiles stroked = Saved();
  // Each key press must add one step. After the three presses a wall stands on side 0 of (5,3),
  // which the first undo clears and where it leaves the cursor.
  Shift(Qt::Key_Up);
  Shift(Qt::Key_Up);
  Shift(Qt::Key_Right);
  EXPECT_EQ(Steps(), afterStroke + 3);
  const TMapCell top = Map->Cell(5, 3);
  EXPECT_NE(top.Wall[0], 0);
  Form1->UndoClick();
  EXPECT_EQ(Map->Cell(5, 3).Wall[0], 0);
  EXPECT_EQ(std::tie(Map->CursorX, Map->CursorY, Map->CursorSide), std::make_tuple(5, 3, 0));
  // These two undos take back the other two key steps, which brings back the files saved right
  // after the stroke.
  Form1->UndoClick();
  Form1->UndoClick();
  EXPECT_EQ(Changed(stroked, Saved()), std::vector<std::string>{});
  Form1->UndoClick();
  EXPECT_EQ(Changed(before, Saved()), std::vector<std::string>{});
  // Four redos replay the stroke and the three key steps; nothing is left to redo, so Redo is
  // disabled.
  for (int i = 0; i < 4; ++i) Form1->RedoClick();
  EXPECT_EQ(Map->Cell(5, 3).Wall[0], top.Wall[0]);
  EXPECT_FALSE(Form1->Redo1->isEnabled());
}

// prepare runs outside the round trip, so a drop it makes is not counted as the case's one step.
TEST_F(UndoOnSample, PlacedThingsRoundTrip) {
  struct Case {
    const char *name;
    std::function<void(UndoOnSample &)> prepare, edit;
    const char *undoText;  // its start
  };
  // Drops the first entry of the item tree onto (2,3). It serves as an edit and as the preparation
  // of later cases.
  auto dropItem = [](UndoOnSample &t) {
    t.Kind(kiItems);
    Form1->SelectNodeByIndex(0);
    Form1->ListBox2DragDrop(Form1->TreeView1, Form1->Image1, t.At(2, 3));
  };
  auto dropMonster = [](UndoOnSample &t) {
    t.Kind(kiMonsters);
    Form1->SelectNodeByIndex(0);
    Form1->ListBox2DragDrop(Form1->TreeView1, Form1->Image1, t.At(2, 2));
  };
  const Case cases[] = {
      {"item dropped from the browser", [](UndoOnSample &) {}, dropItem, "Undo place item"},
      {"monster placed by a right click in the browser", [](UndoOnSample &t) { t.Kind(kiMonsters); },
       [](UndoOnSample &) {
         // Walks down to the first node with no children, so the right click is made on a leaf of
         // the tree.
         QTreeWidgetItem *node = Form1->TreeView1->topLevelItem(0);
         while (node->childCount()) node = node->child(0);
         Form1->TreeView1MouseDown(Qt::RightButton, Form1->TreeView1->visualItemRect(node).center());
       },
       "Undo place monster"},
      {"item dragged on the map", dropItem,
       [](UndoOnSample &t) {
         // Selecting the item first lets the press on its cell start dragging it, as FDragPlaced
         // shows.
         Form1->SelectElement(t.LastItem());
         Form1->Image1MouseDown(Qt::LeftButton, t.At(2, 3));
         EXPECT_EQ(Form1->FDragPlaced, t.LastItem());
         Form1->Image1MouseMove(Qt::LeftButton, t.At(3, 3));
         Form1->Image1MouseMove(Qt::LeftButton, t.At(5, 4));
         Form1->Image1MouseUp();
         EXPECT_EQ(std::tie(t.LastItem()->X, t.LastItem()->Y), std::make_tuple(5, 4));
       },
       "Undo move item"},
      {"item deleted from the element list", dropItem,
       [](UndoOnSample &t) {
         // Row 0 of the element list is deleted; the count shows that one record went.
         Form1->ListBox2->setCurrentRow(0);
         const int count = t.Map->Items->Count();
         Form1->ListBox2KeyDown(Qt::Key_Delete);
         EXPECT_EQ(t.Map->Items->Count(), count - 1);
       },
       "Undo delete item"},
      {"monster sized by a right drag", dropMonster,
       [](UndoOnSample &t) {
         // A right-button drag from the monster's cell sizes it instead of moving it; the round
         // trip checks that this is one step.
         Form1->Image1MouseDown(Qt::RightButton, t.At(2, 2));
         Form1->Image1MouseMove(Qt::RightButton, t.At(3, 3));
         Form1->Image1MouseMove(Qt::RightButton, t.At(4, 3));
         Form1->Image1MouseUp();
       },
       "Undo size monster"},
      {"monster moved by a left drag", dropMonster,
       [](UndoOnSample &t) {
         Form1->Image1MouseDown(Qt::LeftButton, t.At(2, 2));
         Form1->Image1MouseMove(Qt::LeftButton, t.At(3, 3));
         Form1->Image1MouseMove(Qt::LeftButton, t.At(6, 5));
         Form1->Image1MouseUp();
       },
       "Undo move monster"},
      {"monster deleted", dropMonster,
       [](UndoOnSample &) {
         Form1->ListBox2->setCurrentRow(0);
         Form1->ListBox2KeyDown(Qt::Key_Delete);
       },
       "Undo delete monster"},
      {"NPC put on the map", [](UndoOnSample &t) { t.Kind(kiNPCs); },
       [](UndoOnSample &t) {
         Form1->SelectNodeByIndex(0);
         Form1->ListBox2DragDrop(Form1->TreeView1, Form1->Image1, t.At(6, 1));
       },
       "Undo place NPC"},
  };
  // The cases share one map and run in order, so each starts from the state the previous cases
  // left, with their edits redone.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare(*this);
    RoundTrip([&] { c.edit(*this); }, QString());  // the text is checked below
    Form1->UndoClick();
    Form1->RedoClick();
    // Only the start is compared, so a text that goes on past the listed words still passes.
    EXPECT_TRUE(Form1->Undo1->text().startsWith(c.undoText)) << Form1->Undo1->text().toStdString();
  }
}

// Two items are dropped on (2,3) and the first gets its own param and event. Deleting it and
// undoing must bring back that same object, at its index, with its event.
TEST_F(UndoOnSample, ADeletedItemComesBackWithItsValuesAndEventsAtItsPlace) {
  Kind(kiItems);
  Form1->SelectNodeByIndex(0);
  ASSERT_EQ(Map->Cell(2, 3).ItemCount, 0);
  const int count = Map->Items->Count();
  Form1->ListBox2DragDrop(Form1->TreeView1, Form1->Image1, At(2, 3));
  Form1->ListBox2DragDrop(Form1->TreeView1, Form1->Image1, At(2, 3));
  // Drops append, so the first new item sits at the old count.
  TItem *first = Map->Items->Item(count);
  first->Params->SetValue("visible", "F");
  first->Events->SetValue("onTake", "say(\"mine\")");
  Form1->SelectElement(first);
  Form1->ListBox2->setCurrentRow(0);
  // This makes sure the delete hits the first drop and not the second.
  ASSERT_EQ(Form1->ListBox2->currentItem()->data(Qt::UserRole).value<void *>(), first);
  Form1->ListBox2KeyDown(Qt::Key_Delete);
  ASSERT_EQ(Map->Items->Count(), count + 1);
  // The cell's item count goes from 2 to 1 with the delete and back to 2 with the undo.
  EXPECT_EQ(Map->Cell(2, 3).ItemCount, 1);
  Form1->UndoClick();
  ASSERT_EQ(Map->Items->Count(), count + 2);
  EXPECT_EQ(Map->Items->Item(count), first);  // the same record, at its place again
  EXPECT_EQ(first->Events->GetValue("onTake"), "say(\"mine\")");
  EXPECT_EQ(Map->Cell(2, 3).ItemCount, 2);
  EXPECT_EQ(Form1->FCurrent, first);  // the grid and the element list show it
}

// The event's name carries its cell in brackets. Dropping the editor's event box on (4,1) moves it
// there, and the undo must bring back the name open[2,5].
TEST_F(UndoOnSample, AnEventDropIsUndone) {
  Kind(kiFloors);
  Map->Events->SetValue("open[2,5]", "code");
  ASSERT_TRUE(Form1->SaveProject());
  frmCodeEdit->StoreAndOpenEvents(Map, Map->Events.get(), "open[2,5]");
  RoundTrip([&] { Form1->ListBox2DragDrop(frmCodeEdit->ComboBox2, Form1->Image1, At(4, 1)); }, "Undo move event open");
  Form1->UndoClick();
  EXPECT_GE(Map->Events->IndexOfName("open[2,5]"), 0);
  EXPECT_EQ(Map->Events->IndexOfName("open[4,1]"), -1);
  // The code editor follows the event to its old name.
  EXPECT_EQ(frmCodeEdit->CurrentEventName, "open[2,5]");
  EXPECT_EQ(std::tie(Map->CursorX, Map->CursorY), std::make_tuple(2, 5));
}

TEST_F(UndoOnSample, ModifiedFollowsTheSavedState) {
  Kind(kiFloors);
  Form1->SelectNodeByIndex(1);
  const TFiles start = Saved();
  // Right after a save there is no unsaved work.
  EXPECT_FALSE(Form1->FModified);
  Form1->Image1MouseDown(Qt::LeftButton, At(1, 1));
  Form1->Image1MouseUp();
  EXPECT_TRUE(Form1->FModified);
  EXPECT_TRUE(Map->Modified);
  Form1->UndoClick();
  // The only change since the save was a step, so undoing it reaches the saved state exactly, with
  // no outside change recorded.
  EXPECT_FALSE(Form1->FOutsideEdits);
  EXPECT_FALSE(Form1->FModified);  // back at the saved state: nothing to ask
  EXPECT_FALSE(Map->Modified);     // nor an unsaved mark in the browser
  // Closing is allowed and no dialog is left pending, so closing asks nothing.
  EXPECT_TRUE(Form1->FormCloseQuery());
  EXPECT_TRUE(dialogs->Pending().empty());
  Form1->RedoClick();
  EXPECT_TRUE(Form1->FModified);
  const TFiles painted = Saved();
  // This save makes the painted state the saved one, so the undo below counts as a change again.
  EXPECT_FALSE(Form1->FModified);
  // Undo after a save, then save: the old bytes.
  Form1->UndoClick();
  EXPECT_TRUE(Form1->FModified);
  EXPECT_EQ(Changed(start, Saved()), std::vector<std::string>{});
  Form1->RedoClick();
  EXPECT_EQ(Changed(painted, Saved()), std::vector<std::string>{});
  // A change the history does not hold keeps the question armed.
  Form1->UndoClick();
  // Records a change that the stack does not hold. After it, even stepping back to the state the
  // undo reached before leaves FModified set.
  Form1->MarkOutsideEdit();
  Form1->RedoClick();
  Form1->UndoClick();
  EXPECT_TRUE(Form1->FModified);
}

TEST_F(UndoOnSample, ASaveThatFailsIsNotTheSavedState) {
  Kind(kiFloors);
  Form1->SelectNodeByIndex(1);
  ASSERT_TRUE(Form1->SaveProject());
  Form1->Image1MouseDown(Qt::LeftButton, At(1, 1));
  Form1->Image1MouseUp();
  // A folder where the map file must go: the save fails.
  const QString file = Map->MapFileName(Project() + "/maps/");
  // Replacing the map file with a folder of the same name makes the write fail; the Ok message
  // expected here is the failure's dialog.
  ASSERT_TRUE(QFile::remove(file));
  ASSERT_TRUE(QDir().mkdir(file));
  dialogs->ExpectMessage(DialogService::Ok, "");
  EXPECT_FALSE(Form1->SaveProject());
  EXPECT_FALSE(Form1->FHistory->IsClean());
  // Which files the failed save wrote is unknown: no state is "saved" now.
  Form1->UndoClick();
  EXPECT_TRUE(Form1->FModified);
}

TEST_F(UndoOnSample, TheMemoryLimitDropsTheOldestSteps) {
  Kind(kiFloors);
  Form1->SelectNodeByIndex(1);
  // A 4096-byte limit is set before 40 strokes across the full width of the map.
  Form1->FHistory->SetLimit(4096);
  for (int stroke = 0; stroke < 40; ++stroke) {
    // Rows wrap with the map height, and the tree row alternates between 0 and 1. A stroke that
    // revisits a row therefore still puts a different floor there.
    const int y = stroke % Map->SizeY;
    Form1->SelectNodeByIndex(stroke % 2);
    Form1->Image1MouseDown(Qt::LeftButton, At(0, y));
    Form1->Image1MouseMove(Qt::LeftButton, At(Map->SizeX - 1, y));
    Form1->Image1MouseUp();
  }
  EXPECT_LE(Form1->FHistory->Bytes(), 4096u);
  EXPECT_TRUE(Form1->FHistory->CanUndo());
  int undone = 0;
  while (Form1->FHistory->CanUndo()) {
    Form1->UndoClick();
    ++undone;
  }
  EXPECT_GT(undone, 0);
  // Some steps remain but fewer than 40, so the oldest were dropped and not all of them.
  EXPECT_LT(undone, 40);
  // The newest steps came back in order: redo reaches the last stroke again.
  while (Form1->FHistory->CanRedo()) Form1->RedoClick();
  // Stroke 39 selected tree row 1 and painted row 39 % SizeY; on an 8-row map that is row 7.
  EXPECT_EQ(Map->Cell(0, 39 % Map->SizeY).Floor, Form1->SelectedIndex() + 1);
}

TEST_F(UndoOnSample, EntriesAndKeys) {
  bool found = false;
  // The Edit menu is found by its text with the & accelerator marks removed, and Undo must be one
  // of its actions.
  for (QAction *menu : Form1->menuBar()->actions())
    if (QString(menu->text()).remove('&') == "Edit" && menu->menu()) found = menu->menu()->actions().contains(Form1->Undo1);
  EXPECT_TRUE(found);
  EXPECT_EQ(Form1->Undo1->shortcuts(), QList<QKeySequence>{QKeySequence(Qt::CTRL | Qt::Key_Z)});
  EXPECT_TRUE(Form1->Redo1->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)));
  EXPECT_TRUE(Form1->Redo1->shortcuts().contains(QKeySequence(Qt::CTRL | Qt::Key_Y)));
  // Nothing has been done yet, so there is nothing to undo.
  EXPECT_FALSE(Form1->Undo1->isEnabled());
  // The tool button takes the Undo action as its own, and its accessible name follows the undo
  // text.
  EXPECT_EQ(Form1->ToolButton54->defaultAction(), Form1->Undo1);
  Kind(kiFloors);
  Form1->SelectNodeByIndex(1);
  Form1->Image1MouseDown(Qt::LeftButton, At(1, 1));
  Form1->Image1MouseUp();
  EXPECT_TRUE(Form1->Undo1->isEnabled());
  EXPECT_EQ(Form1->ToolButton54->accessibleName(), "Undo paint floors");
  // The memory limit is a setting of the configuration.
  EXPECT_EQ(Form1->FHistory->Limit(), size_t(64) << 20);
  frmConfig->SpinEdit1->setValue(8);
  Form1->ApplyConfiguration();
  EXPECT_EQ(Form1->FHistory->Limit(), size_t(8) << 20);
}

TEST_F(UndoOnSample, TheCodeEditorKeepsItsUndoKeys) {
  Kind(kiFloors);
  Form1->SelectNodeByIndex(1);
  Form1->Image1MouseDown(Qt::LeftButton, At(1, 1));
  Form1->Image1MouseUp();
  const int floor = Map->Cell(1, 1).Floor;
  Map->Events->SetValue("open", "abc");
  frmCodeEdit->StoreAndOpenEvents(Map, Map->Events.get(), "open");
  QPlainTextEdit *edit = frmCodeEdit->MemoEx1;
  // For each undo and redo shortcut, a ShortcutOverride sent to the text editor must come back
  // accepted. That means the editor takes the key itself instead of the main window's actions.
  for (const QKeySequence &keys : {QKeySequence(Qt::CTRL | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y),
                                   QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)}) {
    QKeyEvent over(QEvent::ShortcutOverride, keys[0].key(), keys[0].keyboardModifiers());
    // The event starts ignored, so it is accepted only if the editor accepts it.
    over.ignore();
    QApplication::sendEvent(edit, &over);
    EXPECT_TRUE(over.isAccepted()) << keys.toString().toStdString();
  }
  edit->moveCursor(QTextCursor::End);
  edit->insertPlainText("d");
  // Ctrl+Z takes back the typed letter inside the editor and leaves the map's floor stroke in
  // place.
  QKeyEvent undo(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
  QApplication::sendEvent(edit, &undo);
  EXPECT_EQ(edit->toPlainText(), "abc");
  EXPECT_EQ(Map->Cell(1, 1).Floor, floor);  // the map's step stays
  // Typing in the code editor is unsaved work; it becomes a step when stored.
  EXPECT_TRUE(Form1->FModified);
}

TEST_F(UndoOnSample, UndoingAnEventDropKeepsTheCodeTypedSince) {
  Kind(kiFloors);
  Map->Events->SetValue("open[2,5]", "code");
  frmCodeEdit->StoreAndOpenEvents(Map, Map->Events.get(), "open[2,5]");
  Form1->ListBox2DragDrop(frmCodeEdit->ComboBox2, Form1->Image1, At(4, 1));
  // Code typed into the moved event.
  ASSERT_EQ(frmCodeEdit->CurrentEventName, "open[4,1]");
  frmCodeEdit->MemoEx1->moveCursor(QTextCursor::End);
  frmCodeEdit->MemoEx1->insertPlainText(" typed later");
  // The code the code editor stores is a step of its own, the newest: the
  // first undo takes it back.
  Form1->UndoClick();
  // The stored code is the newest step and carries the event's new name.
  EXPECT_EQ(Form1->Redo1->text(), "Redo change event open[4,1]");
  EXPECT_EQ(Map->Events->GetValue("open[4,1]"), "code");
  // Code put into the moved event by something the history does not hold
  // stays with it when the move is undone.
  Map->Events->SetValue("open[4,1]", "code typed later");
  Form1->MarkOutsideEdit();
  frmCodeEdit->OpenEvents(Map, Map->Events.get(), "open[4,1]");
  Form1->UndoClick();
  EXPECT_EQ(Map->Events->GetValue("open[2,5]"), "code typed later");
  EXPECT_EQ(Map->Events->IndexOfName("open[4,1]"), -1);
  // An event of the old name made since: moving back would make two of a name.
  Form1->RedoClick();
  Map->Events->SetValue("open[2,5]", "another");
  // The undo shows a message containing this phrase and changes neither event. The outside-edit
  // mark stays set.
  dialogs->ExpectMessage(DialogService::Ok, "cannot be taken back");
  Form1->UndoClick();
  EXPECT_TRUE(dialogs->Pending().empty());
  EXPECT_EQ(Map->Events->GetValue("open[4,1]"), "code typed later");
  EXPECT_EQ(Map->Events->GetValue("open[2,5]"), "another");
  EXPECT_TRUE(Form1->FOutsideEdits);
}

TEST_F(UndoOnSample, AMonsterAreaIsNotWrittenOverValuesChangedOutsideTheHistory) {
  Kind(kiMonsters);
  Form1->SelectNodeByIndex(0);
  Form1->ListBox2DragDrop(Form1->TreeView1, Form1->Image1, At(2, 2));
  TMonster *m = Map->Monsters->Monster(Map->Monsters->Count() - 1);
  Form1->Image1MouseDown(Qt::RightButton, At(2, 2));
  // The right drag from (2,2) to (4,3) leaves sizeX at "2", as the assert below requires.
  Form1->Image1MouseMove(Qt::RightButton, At(4, 3));
  Form1->Image1MouseUp();
  ASSERT_EQ(m->Params->GetValue("sizeX"), "2");
  m->Params->SetValue("sizeX", "5");  // a change no step holds
  // Undo finds sizeX no longer at the value its step set, so it shows the message and keeps "5".
  // The step is still used up, since the next undo takes back the placing.
  dialogs->ExpectMessage(DialogService::Ok, "cannot be taken back");
  Form1->UndoClick();
  EXPECT_TRUE(dialogs->Pending().empty());
  EXPECT_EQ(m->Params->GetValue("sizeX"), "5");
  // The placing before it is still undone normally.
  Form1->UndoClick();
  EXPECT_EQ(Map->Monsters->IndexOf(m), -1);
}
