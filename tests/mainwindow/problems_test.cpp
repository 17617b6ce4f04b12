// The problems list, its jumps, find usages, find in project and "Replace in
// all maps..." in the editor started on the sample game.
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QUndoStack>
#include <QTest>
#include <QSpinBox>
#include <QTreeWidget>
#include <QMouseEvent>

#include "editorfixture.h"
#include "mainwindow/tedithistory.h"
#include "mainwindow/tmapcanvas.h"
#include "mainwindow/tproblemsdock.h"
#include "script/codeeditsource.h"
#include "script/tfrmcodeedit.h"
#include "world/elementkinds.h"
#include "world/dataset.h"
#include "world/tmap.h"

namespace {

// Replaces the first occurrence of `from` in the file with `to`. The two must be the same length,
// so the file keeps its size and every later byte keeps its offset. A missing `from` stops only
// this helper, and the failure message shows the text that was looked for.
void PutBytes(const QString &file, const std::string &from, const std::string &to) {
  ASSERT_EQ(from.size(), to.size());
  std::string b = ReadAllBytes(file);
  const size_t at = b.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  b.replace(at, from.size(), to);
  WriteAllBytes(file, b);
}

// Sends only a key press, with no release, and sends it straight to `w` with sendEvent. It is
// handled at once and does not go through the focus widget.
void Key(QWidget *w, int key, Qt::KeyboardModifiers m = Qt::NoModifier) {
  QKeyEvent press(QEvent::KeyPress, key, m);
  QApplication::sendEvent(w, &press);
}

// Fixture whose StartOnSample returns only once the start-up project check has run to its end.
// Tests that need the check still running call EditorOnSample::StartOnSample directly.
class ProblemsOnSample : public EditorOnSample {
protected:
  // The start, and its check in pieces run to the end.
  void StartOnSample() {
    EditorOnSample::StartOnSample();
    WaitForCheck();
  }
  // Polls at most 2000 times with a 2 ms wait each, so about four seconds or more. qWait processes
  // events, and that lets the pieces of the check run. If the check is still going at the end, the
  // test fails.
  static void WaitForCheck() {
    for (int i = 0; i < 2000 && Form1->Checking(); ++i) QTest::qWait(2);
    ASSERT_FALSE(Form1->Checking());
  }
  TMap *Village() { return static_cast<TMap *>(Maps->FindItem("Village")); }
  TProblemsDock &Dock() { return *Form1->FProblemsDock; }
  // The problem whose zq7tool line holds `part`.
  const TProblem *Find(const std::string &part) {
    // Returns the first match in the dock's order. The pointer points into Problems(), so use it
    // only until the list is filled again.
    for (const TProblem &p : Dock().Problems())
      if (p.Line.find(part) != std::string::npos) return &p;
    return nullptr;
  }
  // The problem list's row of a problem, made current, and Enter on it.
  void Enter(const TProblem *p) {
    ASSERT_NE(p, nullptr);
    QTreeView *list = Dock().ProblemList;
    for (int r = 0; r < list->model()->rowCount(); ++r) {
      const QModelIndex i = list->model()->index(r, 0);
      // Each row keeps its problem's index in Problems() under Qt::UserRole. The match is by
      // address, so `p` must come from the current list, not from a copy.
      if (&Dock().Problems()[i.data(Qt::UserRole).toULongLong()] == p) {
        list->setCurrentIndex(i);
        Key(list, Qt::Key_Return);
        return;
      }
    }
    FAIL() << "no row for " << p->Line;
  }
};

TEST_F(ProblemsOnSample, TheDockAndZq7toolAgreeOnTheSample) {
  const QString village = Project() + "/maps/Village.map";
  // Both changes keep the length, as PutBytes requires. "frobnica" and "game.say" are 8 characters
  // each, and the second pair is 38 characters each. The first change calls a function the
  // catalogue does not know; the second adds an argument.
  PutBytes(village, "game.say(names.msgWelcome);", "frobnica(names.msgWelcome);");
  PutBytes(village, "game.say(\"A sign hangs by the door.\");", "game.say(names.signs, \"by the door.\");");
  StartOnSample();
  // The editor checks the project once it is loaded.
  ASSERT_TRUE(Dock().Checked());
  EXPECT_EQ(Form1->FProblemCounter->accessibleName(), "2 errors, 1 warning");

  QProcess tool;
  // The command-line checker run on the same files. Its JSON array is compared row by row with the
  // dock, so order counts as well as content.
  tool.start(QStringLiteral(ZQ7_BINARY_DIR "/bin/zq7tool"), {"check", Game(), "quest", "--json"});
  ASSERT_TRUE(tool.waitForFinished(120000));
  const QJsonArray fromTool = QJsonDocument::fromJson(tool.readAllStandardOutput()).array();
  std::vector<std::string> toolRows, dockRows;
  for (const QJsonValue &v : fromTool) {
    const QJsonObject o = v.toObject();
    // Each row is built as "severity | place | message". The dock rows on the next loop are built
    // the same way, so the two vectors can be compared element by element.
    toolRows.push_back((o["severity"].toString() + " | " + o["place"].toObject()["text"].toString() + " | " +
                        o["message"].toString())
                           .toStdString());
  }
  for (const TProblem &p : Dock().Problems())
    dockRows.push_back(std::string(p.Error ? "error" : "warning") + " | " + p.Place.Text() + " | " + p.Message);
  EXPECT_EQ(dockRows.size(), 3u);
  EXPECT_EQ(dockRows, toolRows);
  // What the list shows.
  QTreeView *list = Dock().ProblemList;
  ASSERT_EQ(list->model()->rowCount(), 3);
  EXPECT_EQ(list->model()->index(0, 0).data().toString(), "Error");
  EXPECT_EQ(list->model()->index(0, 1).data().toString(), "Village, event onEnter line 1");
  EXPECT_EQ(list->model()->index(0, 2).data().toString(),
            "line 1: calls \"frobnica\", which the function catalogue does not know");
}

// The check at the start runs in pieces once the window is up. Held between
// two pieces, the window takes a shortcut and a painted cell, and the map
// painted meanwhile is checked again before the list is filled.
TEST_F(ProblemsOnSample, TheStartCheckRunsInPiecesWhileTheWindowTakesInput) {
  // The base start, not this fixture's. It returns while the check is still running in pieces.
  EditorOnSample::StartOnSample();
  bool held = false, release = false;
  // The callback is asked between pieces, and returning true holds the check. Here it holds only
  // when exactly one piece is waiting, and only until `release` is set. `held` records that the
  // hold took place.
  Form1->FHoldCheck = [&](const TProjectCheckRun &run) {
    // Every map checked; the placed NPCs wait.
    if (release || run.PiecesWaiting() != 1) return false;
    held = true;
    return true;
  };
  EXPECT_EQ(Form1->FProblemCounter->text(), "checking...");
  EXPECT_EQ(Form1->FProblemCounter->accessibleName(), "checking...");
  for (int i = 0; i < 2000 && !held; ++i) QTest::qWait(2);
  ASSERT_TRUE(held);
  ASSERT_TRUE(Form1->Checking());
  EXPECT_FALSE(Dock().Checked());

  // Ctrl+G: the question comes, and its answer moves the cursor.
  Form1->resize(1200, 900);
  // Presumably the value a painted cell gets: cell (2,2) must hold floor 2 after the click below.
  Form1->SpinEdit1->setValue(2);
  Form1->SelectKind(kiFloors);
  TMap *village = Village();
  Form1->ShowMap(village);
  // The Ctrl+G prompt, which contains "x, y", is answered with "Village 3, 4". The cursor is
  // expected to land on (3,4).
  dialogs->ExpectInput(true, "Village 3, 4", "x, y");
  // The window is made active and given focus so the shortcut sent to its window handle reaches
  // the editor. Each processEvents lets that state settle before and after the key.
  Form1->activateWindow();
  QApplication::setActiveWindow(Form1);
  Form1->TreeView1->setFocus();
  QApplication::processEvents();
  QTest::keyClick(Form1->windowHandle(), Qt::Key_G, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_EQ(std::make_pair(village->CursorX, village->CursorY), std::make_pair(3, 4));
  EXPECT_TRUE(held && Form1->Checking());

  // A fault put into the village behind the check's back is found only if
  // the village is checked again, which painting a cell asks for.
  village->CellRef(5, 6).ItemCount = 7;
  Form1->SelectNodeByIndex(1);
  // The expected pixel size of a cell, 26. The point is the middle of cell (2,2), with rows
  // counted from the bottom. x = 2*26+13 = 65. With SizeY = 20, y = (20-1-2)*26+13 = 455.
  const int c = 13 * 2;
  const QPoint at(2 * c + c / 2, (village->SizeY - 1 - 2) * c + c / 2);
  const QPointF global = Form1->Image1->mapToGlobal(QPointF(at));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(Form1->Image1, &press);
  QMouseEvent up(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(Form1->Image1, &up);
  // The paint happened while the check was held. The counter still shows "checking...", so the
  // list was not filled in between.
  EXPECT_EQ(village->Cell(2, 2).Floor, 2);
  EXPECT_TRUE(village->Modified);
  EXPECT_EQ(Form1->FProblemCounter->text(), "checking...");

  // Lets the held piece run. The problem at [5,6] is found only if the painted map is checked
  // again before the list is filled.
  release = true;
  WaitForCheck();
  ASSERT_TRUE(Dock().Checked());
  const TProblem *count = Find("wrong item count on the cell [5,6]");
  ASSERT_NE(count, nullptr);
  EXPECT_EQ(count->Place.Map, "Village");
  EXPECT_EQ(Form1->FProblemCounter->accessibleName(), "1 error, 0 warnings");
}

// A rename checks the whole project again in pieces too.
TEST_F(ProblemsOnSample, ARenameChecksTheProjectAgainInPieces) {
  StartOnSample();
  Village()->CellRef(5, 6).ItemCount = 7;  // found only by a whole check
  // The first prompt, "Name : ", gets "Hamlet". The question about changing the references gets
  // Yes.
  dialogs->ExpectInput(true, "Hamlet", "Name : ");
  dialogs->ExpectMessage(DialogService::Yes, "change them to the new name?");
  Form1->SelectKind(kiMaps);
  Form1->ShowMap(Village());
  Form1->ToolButton15->click();
  ASSERT_TRUE(Maps->FindItem("Hamlet"));
  // The rename starts a new whole check at once. It is still running when the click returns.
  ASSERT_TRUE(Form1->Checking());
  EXPECT_EQ(Form1->FProblemCounter->text(), "checking...");
  WaitForCheck();
  const TProblem *count = Find("wrong item count on the cell [5,6]");
  ASSERT_NE(count, nullptr);
  // The problem found after the rename is filed under the new map name.
  EXPECT_EQ(count->Place.Map, "Hamlet");
}

TEST_F(ProblemsOnSample, F7ListsTheProblemAndEnterPutsTheCaretOnItsLine) {
  StartOnSample();
  EXPECT_EQ(Form1->FProblemCounter->accessibleName(), "0 errors, 0 warnings");
  // The second line starts with two spaces. The jump is expected to put the caret at block 1,
  // column 2, which is the start of the unknown call.
  Village()->Events->SetValue("onEnter", "game.say(names.msgWelcome);\n  frobnicate(1);");
  Form1->Checkproject1->trigger();
  ASSERT_TRUE(Dock().isVisible());
  EXPECT_EQ(Form1->FProblemCounter->accessibleName(), "1 error, 0 warnings");
  Enter(Find("frobnicate"));
  EXPECT_EQ(Form1->FMap, Village());
  EXPECT_EQ(frmCodeEdit->CurrentEvents, Village()->Events.get());
  EXPECT_EQ(frmCodeEdit->CurrentEventName, "onEnter");
  const QTextCursor caret = frmCodeEdit->MemoEx1->textCursor();
  EXPECT_EQ(caret.blockNumber(), 1);
  EXPECT_EQ(caret.positionInBlock(), 2);
  EXPECT_NE(Form1->TabSet1->currentIndex(), 0) << "the code editor is shown";
}

TEST_F(ProblemsOnSample, EachPlaceKindJumpsToItsPlace) {
  StartOnSample();
  TMap *village = Village();
  village->CellRef(5, 6).ItemCount = 7;                          // a cell
  village->Params->SetValue("trap[3,4]", "maybe");               // a map square's parameter
  village->Monsters->Monster(0)->Params->SetValue("respawn", "sometimes");  // a placed monster
  TListedItem *wall = Walls->Item(1);
  wall->Params->SetValue("blocking", "often");                   // a library element's parameter
  auto *npcDef = static_cast<TNPCDef *>(NPCDefs->Item(0));
  npcDef->KeyWords->SetValue("hello", "print(1);\nplayer.heal(1, 2);");  // a library element's key word
  // The finds below do not wait, so the problems are expected to be listed as soon as this call
  // returns.
  Form1->CheckProject(true);

  Enter(Find("wrong item count on the cell [5,6]"));
  EXPECT_EQ(EditorMode, TEditorMode::Edit);
  EXPECT_EQ(Form1->FMap, village);
  EXPECT_EQ(village->CursorX, 5);
  EXPECT_EQ(village->CursorY, 6);

  Enter(Find("trap[3,4]"));
  EXPECT_EQ(Form1->FMap, village);
  EXPECT_EQ(village->CursorX, 3);
  EXPECT_EQ(village->CursorY, 4);
  // The jump splits "trap[3,4]" into the row name "trap" and the square suffix "[3,4]". It also
  // moves the cursor to that square.
  EXPECT_EQ(PositionSuffix, "[3,4]");
  EXPECT_EQ(Form1->tblMain.Name(), "trap");

  // The problem text counts monsters from 1; the placed monster is index 0.
  Enter(Find("monster 1"));
  EXPECT_EQ(Form1->FMap, village);
  EXPECT_EQ(EditKind, kiMonsters);
  EXPECT_EQ(Form1->FCurrent, village->Monsters->Monster(0));
  EXPECT_EQ(Form1->tblMain.Name(), "respawn");

  Enter(Find("\"" + wall->Name + "\" parameter \"blocking\""));
  EXPECT_EQ(EditorMode, TEditorMode::Lib);
  EXPECT_EQ(EditKind, kiWalls);
  EXPECT_EQ(Form1->FCurrent, wall);
  EXPECT_EQ(Form1->tblMain.Name(), "blocking");

  Enter(Find("key word \"hello\""));
  EXPECT_EQ(EditKind, kiNPCs);
  EXPECT_EQ(Form1->FCurrent, npcDef);
  EXPECT_EQ(frmCodeEdit->CurrentEvents, npcDef->KeyWords.get());
  EXPECT_EQ(frmCodeEdit->CurrentEventName, "hello");
  EXPECT_EQ(frmCodeEdit->MemoEx1->textCursor().blockNumber(), 1);
  // Column 7 is just after "player.", on the call in the second line of the key word.
  EXPECT_EQ(frmCodeEdit->MemoEx1->textCursor().positionInBlock(), 7);
}

TEST_F(ProblemsOnSample, AnEditChecksItsMapAgain) {
  StartOnSample();
  TMap *village = Village();
  Form1->ShowMap(village);
  village->Params->SetValue("trap[1,1]", "maybe");
  // The history's signal starts the check of what the shown map holds.
  emit Form1->FHistory->Changed();
  Form1->RecheckEdited();
  ASSERT_NE(Find("trap[1,1]"), nullptr);
  EXPECT_EQ(Form1->FProblemCounter->accessibleName(), "1 error, 0 warnings");
  // A value the check accepts. After the next recheck the problem is gone and the counter is back
  // to zero.
  village->Params->SetValue("trap[1,1]", "PIT");
  Form1->RecheckEdited();
  EXPECT_EQ(Find("trap[1,1]"), nullptr);
  EXPECT_EQ(Form1->FProblemCounter->accessibleName(), "0 errors, 0 warnings");
}

TEST_F(ProblemsOnSample, ShiftF12FindsTheUsagesOfTheSelectedFloorAndCtrlFSearches) {
  StartOnSample();
  TMap *village = Village();
  // The first nonzero floor found, scanning column by column. In a cell, 0 means no floor, and
  // value v is library item v-1.
  uint8_t value = 0;
  for (int x = 0; x < village->SizeX && !value; ++x)
    for (int y = 0; y < village->SizeY && !value; ++y) value = village->Cell(x, y).Floor;
  ASSERT_GT(value, 0);
  TListedItem *floor = Floors->Item(value - 1);
  // Gives the floor a usage outside the cells: a monster definition's "lair" parameter names it.
  MonsterDefs->Item(0)->Params->SetValue("lair", floor->Name);
  Form1->SelectKind(kiFloors);
  Form1->SelectNodeByIndex(value - 1);
  ASSERT_EQ(Form1->SelectedElement(), floor);
  Form1->Findusages1->trigger();
  const auto &found = Dock().Results();
  ASSERT_FALSE(found.empty());
  EXPECT_TRUE(Dock().ResultTitle->text().startsWith("Usages of " + QString::fromStdString(floor->Name)));
  bool lair = false;
  for (const TFoundPlace &f : found) lair |= f.Place.Param == "lair";
  EXPECT_TRUE(lair);
  // Enter on the first (a cell) shows that cell.
  QTreeView *list = Dock().ResultList;
  // The first result is taken to be a cell. Enter on it opens that map with the cursor on it.
  list->setCurrentIndex(list->model()->index(0, 0));
  Key(list, Qt::Key_Return);
  EXPECT_EQ(Form1->FMap->Name, found[0].Place.Map);
  EXPECT_EQ(Form1->FMap->CursorX, found[0].Place.X);
  EXPECT_EQ(Form1->FMap->CursorY, found[0].Place.Y);

  Form1->Findinproject1->trigger();
  // Focus can only be checked while the window is active, so an inactive window also passes.
  EXPECT_TRUE(Dock().FindEdit->hasFocus() || !Form1->isActiveWindow());
  Dock().FindEdit->setText("sign hangs");
  Key(Dock().FindEdit, Qt::Key_Return);
  ASSERT_EQ(Dock().Results().size(), 1u);
  EXPECT_EQ(Dock().Results()[0].Place.Event, "onLook[9,3,3]");
  list->setCurrentIndex(list->model()->index(0, 0));
  Key(list, Qt::Key_Return);
  EXPECT_EQ(frmCodeEdit->CurrentEventName, "onLook[9,3,3]");
  // "onLook[9,3,3]" holds three numbers, and the jump puts the cursor on side 3.
  EXPECT_EQ(Form1->FMap->CursorSide, 3);
}

TEST_F(ProblemsOnSample, ReplaceInAllMapsIsOneStepUndoneByteForByte) {
  StartOnSample();
  // Saved first, so the baseline is exactly what a save writes now. Any later difference comes
  // from the replace.
  ASSERT_TRUE(Form1->SaveProject());
  const auto before = Files();
  TMap *village = Village();
  uint8_t value = 0;
  for (int x = 0; x < village->SizeX && !value; ++x)
    for (int y = 0; y < village->SizeY && !value; ++y) value = village->Cell(x, y).Floor;
  // A floor index different from value-1. If value is 1, the replacement is index 1; otherwise it
  // is index 0.
  const int other = value == 1 ? 1 : 0;
  Form1->SelectKind(kiFloors);
  Form1->SelectNodeByIndex(value - 1);
  int askedFrom = -1;
  // Takes the place of the question. It records which floor index it was asked about and answers
  // with `other`.
  Form1->FAskReplacement = [&](int kind, int from) {
    EXPECT_EQ(kind, kiFloors);
    askedFrom = from;
    return other;
  };
  const int steps = Form1->FHistory->Stack()->count();
  Form1->Replaceinallmaps1->trigger();
  EXPECT_EQ(askedFrom, value - 1);
  // The whole replace across all maps is a single undo step, and its text gives a count of cells.
  EXPECT_EQ(Form1->FHistory->Stack()->count(), steps + 1);
  EXPECT_TRUE(Form1->Undo1->text().contains(" cells)")) << Form1->Undo1->text().toStdString();
  for (int x = 0; x < village->SizeX; ++x)
    for (int y = 0; y < village->SizeY; ++y) ASSERT_NE(village->Cell(x, y).Floor, value);
  ASSERT_TRUE(Form1->SaveProject());
  EXPECT_FALSE(Changed(before, Files()).empty());
  Form1->UndoClick();
  ASSERT_TRUE(Form1->SaveProject());
  // After undo and a save, every file is byte for byte as before the replace.
  EXPECT_EQ(Changed(before, Files()), std::vector<std::string>{});
  Form1->RedoClick();
  for (int x = 0; x < village->SizeX; ++x)
    for (int y = 0; y < village->SizeY; ++y) ASSERT_NE(village->Cell(x, y).Floor, value);
}

}  // namespace

namespace {

// Counts problems by their Unit key. The tests use keys such as "lib:1:Tarn gate" and "map:Tarn",
// and each match adds 1.
class ProblemUnits : public ProblemsOnSample {
protected:
  int OfUnit(const std::string &unit) {
    int n = 0;
    for (const TProblem &p : Dock().Problems()) n += p.Unit == unit;
    return n;
  }
};

TEST_F(ProblemUnits, ARenamedElementTakesItsProblemsAlong) {
  StartOnSample();
  Form1->ToolButton16->click();  // Lib mode
  Form1->SelectKind(kiWalls);
  Form1->SelectNodeByText("Tarn gate");
  TListedItem *gate = Form1->SelectedElement();
  ASSERT_NE(gate, nullptr);
  // A value hitPoints does not accept, which gives the wall exactly one problem.
  gate->Params->SetValue("hitPoints", "lots");
  Form1->RecheckEdited();
  ASSERT_EQ(OfUnit("lib:1:Tarn gate"), 1);
  dialogs->ExpectInput(true, "Tarn portcullis");
  Form1->ToolButton15->click();
  ASSERT_EQ(gate->Name, "Tarn portcullis");
  WaitForCheck();  // the whole project again, in pieces
  EXPECT_EQ(OfUnit("lib:1:Tarn gate"), 0);
  EXPECT_EQ(OfUnit("lib:1:Tarn portcullis"), 1);
  // Undone, the old name comes back with its problem, the new one goes.
  Form1->Undo1->trigger();
  ASSERT_EQ(gate->Name, "Tarn gate");
  // An edit recheck, not a whole check, is enough to bring the problem back under the old name.
  Form1->RecheckEdited();
  EXPECT_EQ(OfUnit("lib:1:Tarn gate"), 1);
  EXPECT_EQ(OfUnit("lib:1:Tarn portcullis"), 0);
}

TEST_F(ProblemUnits, ARemovedMapTakesItsProblemsAlong) {
  StartOnSample();
  TMap *tarn = static_cast<TMap *>(Maps->FindItem("Tarn"));
  ASSERT_NE(tarn, nullptr);
  Form1->ShowMap(tarn);
  tarn->Params->SetValue("trap[1,1]", "maybe");
  Form1->RecheckEdited();
  ASSERT_EQ(OfUnit("map:Tarn"), 1);
  Form1->SelectNodeByText("Tarn");
  // The removal asks for confirmation. Yes removes the map, and a whole check follows.
  dialogs->ExpectMessage(DialogService::Yes, "Are you sure");
  Form1->ToolButton14->click();
  ASSERT_EQ(Maps->FindItem("Tarn"), nullptr);
  WaitForCheck();
  EXPECT_EQ(OfUnit("map:Tarn"), 0);
}

}  // namespace
