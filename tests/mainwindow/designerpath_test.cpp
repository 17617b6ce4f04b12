// The designer's way between the parts of the window, with keys sent as the
// keyboard sends them (to the window, which hands them to its focus widget):
// where the keyboard goes after a jump, out of the grid, what a screen reader
// reads in the status bar, links that follow a rename, messages that say why,
// the overview and the paste by keyboard.
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QTreeWidget>
#include <QUndoStack>
#include <functional>
#include <set>

#include "editorfixture.h"
#include "mainwindow/tedithistory.h"
#include "mainwindow/tmapcanvas.h"
#include "mainwindow/tminimapdock.h"
#include "mainwindow/tproblemsdock.h"
#include "mainwindow/tpropertiesgrid.h"
#include "mainwindow/tselecttool.h"
#include "script/codeeditsource.h"
#include "script/tfrmcodeedit.h"
#include "windows/editorwindows.h"
#include "world/elementkinds.h"
#include "world/mappalette.h"
#include "world/regionclipboard.h"
#include "world/tmap.h"
#include "world/tplaced.h"

namespace {

// Fixture for the designer tests. Its helpers send keys to the main window's QWindow and then run
// the event loop, so shortcut matching, focus handling and deferred work all happen before a test
// checks anything.
class DesignerPath : public EditorOnSample {
protected:
  // The order matters: the base SetUp runs first, then the sample is loaded, the window is given a
  // fixed size and made active. The clipboard is emptied last, so a region copied by an earlier
  // test cannot make a HasRegion check pass.
  void SetUp() override {
    EditorOnSample::SetUp();
    StartOnSample();
    Form1->resize(1200, 900);
    Activate();
    QGuiApplication::clipboard()->clear();
  }
  // Both calls are made, and then pending events are run, so the window is active and its focus
  // events are handled before the first key arrives.
  static void Activate() {
    Form1->activateWindow();
    QApplication::setActiveWindow(Form1);
    QApplication::processEvents();
  }
  // A key as the keyboard gives it: to the window, which hands it on.
  static void Type(Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    // Sending to windowHandle() rather than to a widget makes Qt treat the key as coming from the
    // window system. Shortcuts get the first chance at it; only then does the focus widget receive
    // it.
    QTest::keyClick(Form1->windowHandle(), key, mods);
    QApplication::processEvents();
  }
  // Events are processed once, after the whole string, rather than after each character as Type
  // does.
  static void TypeText(const char *text) {
    for (const char *c = text; *c; ++c) QTest::keyClick(Form1->windowHandle(), *c);
    QApplication::processEvents();
  }
  static QWidget *Focus() { return QApplication::focusWidget(); }
  // Holds only when the focus widget is exactly TreeView1 and Form1->MapHasKeys also accepts it.
  static bool MapHasKeys() { return Form1->MapHasKeys(Focus()) && Focus() == Form1->TreeView1; }
  // The cast assumes that whatever FindItem returns under that name is a map.
  static TMap *MapNamed(const char *name) { return static_cast<TMap *>(Maps->FindItem(name)); }
  // The cursor cell's centre in the map view, less the view's centre.
  static QPoint FromViewCentre() {
    // Map rows are drawn bottom-up, so y is flipped. For example, with MapZoom 3 a cell is 39
    // pixels; with SizeY 20 and CursorY 1 the centre y is 18*39+19 = 721. The point is mapped into
    // viewport coordinates and the viewport centre is subtracted, so (0,0) means exactly centred.
    const TMap *m = Form1->FMap;
    const int c = 13 * MapZoom;
    const QPoint cell(m->CursorX * c + c / 2, (m->SizeY - 1 - m->CursorY) * c + c / 2);
    QWidget *viewport = Form1->ScrollBox2->viewport();
    return Form1->Image1->mapTo(viewport, cell) - QPoint(viewport->width() / 2, viewport->height() / 2);
  }
  TProblemsDock &Dock() { return *Form1->FProblemsDock; }
};

// ---------------------------------------------------------------- the keyboard on the map

TEST_F(DesignerPath, KeysTypedAfterGoToCellReachTheMapAndCopyARegion) {
  // Ctrl+G with the answer "Village 9, 1" jumps to cell 9,1. The key sequence then marks one
  // corner there and closes the region after one step right and one up. That gives the 2 by 2
  // rectangle from 9,1, and the status cell reads the end corner, 10,2.
  EXPECT_TRUE(MapHasKeys()) << "at start";
  dialogs->ExpectInput(true, "Village 9, 1", "x, y");
  Type(Qt::Key_G, Qt::ControlModifier);
  ASSERT_EQ(Form1->FMap, MapNamed("Village"));
  EXPECT_TRUE(MapHasKeys());
  for (Qt::Key k : {Qt::Key_R, Qt::Key_Space, Qt::Key_Right, Qt::Key_Up, Qt::Key_Space}) Type(k);
  EXPECT_EQ(EditKind, kiMaps) << "no key reached the kind buttons";
  EXPECT_EQ(Form1->RegionSelection(), QRect(9, 1, 2, 2));
  Type(Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(HasRegion(QGuiApplication::clipboard()->mimeData()));
  EXPECT_EQ(Form1->FStatusCell->accessibleName(), "cell 10,2 side 0");
}

// Each way to a place on the map leaves the keyboard with the map, the place
// in the middle of the view and the kind that shows what is there.
TEST_F(DesignerPath, JumpsGiveTheMapTheKeyboardKeepTheKindAndCentreThePlace) {
  Form1->SpinEdit1->setValue(6);  // a view smaller than the map, so it scrolls
  TMap *village = MapNamed("Village");
  uint8_t floor = 0;
  int fx = 0, fy = 0;
  // Scans column by column, at least 5 cells in from every edge, and stops at the first cell that
  // has a floor. The !floor tests end both loops; fx and fy keep that cell.
  for (int x = 5; x < village->SizeX - 5 && !floor; ++x)
    for (int y = 5; y < village->SizeY - 5 && !floor; ++y)
      if (village->Cell(x, y).Floor) floor = village->Cell(x, y).Floor, fx = x, fy = y;
  ASSERT_GT(floor, 0);
  struct Case {
    const char *name;
    std::function<void()> act;
    int kind;  // -1: any
    bool centred;
  };
  // The allowed distance, in view pixels on each axis, between the cursor cell's centre and the
  // view's centre: 78.
  const int half = 13 * 6;
  const Case cases[] = {
      {"go to cell",
       [&] {
         // Asks for the middle cell of Village, so the view has to scroll to centre it.
         dialogs->ExpectInput(true, QString("Village %1, %2").arg(village->SizeX / 2).arg(village->SizeY / 2), "x, y");
         Type(Qt::Key_G, Qt::ControlModifier);
       },
       -1, true},
      {"find usages of a floor, Enter on a cell row",
       [&] {
         // Floor values are one-based, because 0 means no floor, while tree nodes are zero-based;
         // hence floor - 1. Shift+F12 fills the dock's results from the map keys.
         Form1->SelectKind(kiFloors);
         Form1->SelectNodeByIndex(floor - 1);
         Form1->FocusMapKeys();
         Type(Qt::Key_F12, Qt::ShiftModifier);
         QTreeView *list = Dock().ResultList;
         int row = -1;
         for (int r = 0; r < int(Dock().Results().size()) && row < 0; ++r) {
           const TProblemPlace &p = Dock().Results()[size_t(r)].Place;
           if (p.Spot == TProblemPlace::AtCell && p.Map == "Village" && p.X == fx && p.Y == fy) row = r;
         }
         ASSERT_GE(row, 0);
         // The kind is switched to maps before Enter, so the expected kiFloors shows that the jump
         // itself chose the kind.
         Form1->SelectKind(kiMaps);
         list->setFocus();
         list->setCurrentIndex(list->model()->index(row, 0));
         Type(Qt::Key_Return);
       },
       kiFloors, true},
      {"a problem on a cell",
       [&] {
         // Seven items on cell 5,6 make the error that F7 reports as row 0. Because this is the
         // last case that moves Village's cursor, the final checks expect 5,6.
         village->CellRef(5, 6).ItemCount = 7;
         Type(Qt::Key_F7);
         QTreeView *list = Dock().ProblemList;
         list->setFocus();
         list->setCurrentIndex(list->model()->index(0, 0));
         Type(Qt::Key_Return);
       },
       kiItems, true},
      {"Alt+Enter to the code and back",
       [&] {
         // The first Alt+Enter must open the code tab with the code editor focused; the second
         // must return to the map tab.
         Type(Qt::Key_Return, Qt::AltModifier);
         EXPECT_EQ(Form1->TabSet1->currentIndex(), 1);
         EXPECT_EQ(Focus(), frmCodeEdit->MemoEx1);
         Type(Qt::Key_Return, Qt::AltModifier);
         EXPECT_EQ(Form1->TabSet1->currentIndex(), 0);
       },
       -1, false},
      {"a new map",
       [&] {
         // With the maps kind selected, ToolButton13 asks for a name and shows the new map.
         dialogs->ExpectInput(true, "Cave", "Name");
         Form1->SelectKind(kiMaps);
         Form1->ToolButton13->click();
         EXPECT_EQ(Form1->FMap->Name, "Cave");
       },
       kiMaps, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Form1->XDBGrid1->setFocus();  // the keyboard is elsewhere before
    c.act();
    // On failure, prints the object name of whatever holds the focus.
    EXPECT_TRUE(MapHasKeys()) << (Focus() ? Focus()->objectName().toStdString() : "no focus");
    if (c.kind >= 0) EXPECT_EQ(EditKind, c.kind);
    if (c.centred) {
      const QPoint off = FromViewCentre();
      EXPECT_LE(std::abs(off.x()), half) << off.x();
      EXPECT_LE(std::abs(off.y()), half) << off.y();
    }
  }
  EXPECT_EQ(village->CursorX, 5);
  EXPECT_EQ(village->CursorY, 6);
}

// ---------------------------------------------------------------- the grid's ways out

TEST_F(DesignerPath, TabMovesThroughTheGridAndLeavesItAtItsEnds) {
  QTableView *grid = Form1->XDBGrid1;
  // More than two rows are needed, because one case moves from row 1 to row 2.
  const int rows = grid->model()->rowCount(), last = grid->model()->columnCount() - 1;
  ASSERT_GT(rows, 2);
  struct Case {
    int row, column;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    bool staysIn;
    int toRow, toColumn;
  };
  // Tab and Backtab move cell by cell and wrap between rows. At the grid's first or last cell they
  // leave the grid. With Ctrl they leave from any cell. For leaving cases, toRow and toColumn are
  // not read.
  const Case cases[] = {
      {0, 0, Qt::Key_Tab, Qt::NoModifier, true, 0, 1},
      {1, last, Qt::Key_Tab, Qt::NoModifier, true, 2, 0},
      {1, 0, Qt::Key_Backtab, Qt::ShiftModifier, true, 0, last},
      {rows - 1, last, Qt::Key_Tab, Qt::NoModifier, false, 0, 0},
      {0, 0, Qt::Key_Backtab, Qt::ShiftModifier, false, 0, 0},
      {1, 0, Qt::Key_Tab, Qt::ControlModifier, false, 0, 0},
      {1, 0, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, false, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.column << " key " << c.key << " mods " << int(c.mods));
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(c.row, c.column));
    Type(c.key, c.mods);
    // An open cell editor is a child of the grid, so focus inside it still counts as in the grid.
    const bool inGrid = Focus() == grid || grid->isAncestorOf(Focus());
    EXPECT_EQ(inGrid, c.staysIn);
    if (c.staysIn) {
      EXPECT_EQ(grid->currentIndex().row(), c.toRow);
      EXPECT_EQ(grid->currentIndex().column(), c.toColumn);
    } else {
      EXPECT_NE(Focus(), nullptr);
    }
  }
}

TEST_F(DesignerPath, EscapeRevertsTheTypedValueThenGivesTheMapTheKeyboard) {
  TMap *village = MapNamed("Village");
  Form1->ShowMap(village);
  QTableView *grid = Form1->XDBGrid1;
  int row = -1;
  // Column 1 of the row named "title" is its value cell, which is what ShownRow(r).value reports.
  for (int r = 0; r < Form1->tblMain.RecordCount() && row < 0; ++r)
    if (Form1->tblMain.ShownRow(r).name == "title") row = r;
  ASSERT_GE(row, 0);
  const std::string title = village->Params->GetValue("title");
  grid->setFocus();
  grid->setCurrentIndex(grid->model()->index(row, 1));
  // Typing into the value cell opens an editor, which takes the focus away from the grid itself.
  TypeText("Other");
  ASSERT_NE(Focus(), grid) << "a cell editor took the typing";
  // The first Escape drops the typed "Other". The row shows the old title again and the focus
  // stays with the grid or its editor.
  Type(Qt::Key_Escape);
  EXPECT_TRUE(Focus() == grid || grid->isAncestorOf(Focus()));
  EXPECT_EQ(Form1->tblMain.ShownRow(row).value, title);
  // If an editor still holds the focus, one more Escape closes it. The final Escape, on the grid
  // itself, hands the keyboard to the map.
  if (Focus() != grid) Type(Qt::Key_Escape);
  Type(Qt::Key_Escape);
  EXPECT_TRUE(MapHasKeys());
  EXPECT_EQ(village->Params->GetValue("title"), title);
}

// ---------------------------------------------------------------- what a screen reader reads

TEST_F(DesignerPath, StatusFieldsAreNamedByWhatTheyShow) {
  // The jump to Village 9, 1 sets the text that the status fields are expected to show.
  dialogs->ExpectInput(true, "Village 9, 1", "x, y");
  Type(Qt::Key_G, Qt::ControlModifier);
  struct Case {
    QWidget *field;
    const char *name, *description;
  };
  const Case cases[] = {
      {Form1->FStatusCell, "cell 9,1 side 0", "Cursor cell"},
      {Form1->FStatusMap, "map Village", "Shown map"},
      {Form1->FStatusZoom, "Zoom 3", "Zoom"},
      {Form1->FStatusMode, "Edit mode", "Mode"},
      {Form1->FStatusTool, "Pencil", "Drawing tool"},
  };
  for (const Case &c : cases) {
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(c.field);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->text(QAccessible::Name), c.name);
    EXPECT_EQ(a->text(QAccessible::Description), c.description);
  }
  // Every tool button of the code editor that has a tooltip must also have an accessible name.
  for (QToolButton *b : frmCodeEdit->findChildren<QToolButton *>())
    if (!b->toolTip().isEmpty()) EXPECT_FALSE(b->accessibleName().isEmpty()) << b->objectName().toStdString();
  EXPECT_EQ(frmCodeEdit->ToolButton1->accessibleName(), "Key sensitive help");
  EXPECT_EQ(frmCodeEdit->ToolButton12->accessibleName(), "Add event");
}

TEST_F(DesignerPath, TheProblemCounterShowsAtTheDesignedWidthAndReadsInWords) {
  // The window is set to this smaller size so the counter must still fit within it.
  Form1->resize(751, 576);
  MapNamed("Village")->CellRef(5, 6).ItemCount = 7;
  Type(Qt::Key_F7);
  QToolButton *counter = Form1->FProblemCounter;
  // One error, from the seven items on cell 5,6, and no warnings. The accessible name says the
  // same in words.
  EXPECT_EQ(counter->text(), QString("1\u2715 0\u26A0"));
  EXPECT_EQ(QAccessible::queryAccessibleInterface(counter)->text(QAccessible::Name), "1 error, 0 warnings");
  EXPECT_TRUE(counter->isVisible());
  // The counter's rectangle, in window coordinates, must lie inside the window and inside the
  // status bar, and must not be narrower than its size hint.
  const QRect in = QRect(counter->mapTo(Form1, QPoint(0, 0)), counter->size());
  EXPECT_TRUE(Form1->rect().contains(in)) << in.x() << "," << in.width();
  EXPECT_GE(counter->width(), counter->sizeHint().width());
  EXPECT_TRUE(Form1->StatusBar1->rect().contains(QRect(counter->pos(), counter->size())));
}

// ---------------------------------------------------------------- commands by keyboard

TEST_F(DesignerPath, MenusHaveFreeAccessKeysAndEveryCommandAKey) {
  std::set<QChar> used;
  // No menu's access key may be one of these letters, and no two menus may share one.
  const QString reserved = "MWFCOINSX";
  QStringList captions;
  for (QAction *a : Form1->menuBar()->actions()) {
    const QString t = a->text();
    const int amp = int(t.indexOf('&'));
    ASSERT_GE(amp, 0) << t.toStdString();
    // The access key is the character after the first '&', upper-cased so that "&edit" and "&Edit"
    // count as the same key.
    const QChar key = t.at(amp + 1).toUpper();
    EXPECT_FALSE(reserved.contains(key)) << t.toStdString();
    EXPECT_TRUE(used.insert(key).second) << t.toStdString();
    captions << QString(t).remove('&');
  }
  EXPECT_TRUE(captions.contains("Edit") && captions.contains("Edit mode") && captions.contains("Project"));
  EXPECT_FALSE(Form1->Editorconfig1->shortcut().isEmpty());
  EXPECT_FALSE(Form1->Replaceinallmaps1->shortcut().isEmpty());
  // No two commands of the window share a key.
  std::set<QString> keys;
  // Shortcuts are compared by their text form, across every action of the window.
  for (QAction *a : Form1->actions())
    for (const QKeySequence &k : a->shortcuts()) EXPECT_TRUE(keys.insert(k.toString()).second) << k.toString().toStdString();
  // The replacement's key runs it.
  Form1->SelectKind(kiFloors);
  Form1->SelectNodeByIndex(0);
  Form1->FocusMapKeys();
  int asked = -1;
  // The stub only records the kind it is asked about. Ctrl+H with a floor selected must ask about
  // floors.
  Form1->FAskReplacement = [&](int kind, int) {
    asked = kind;
    return -1;
  };
  Type(Qt::Key_H, Qt::ControlModifier);
  EXPECT_EQ(asked, kiFloors);
}

// ---------------------------------------------------------------- links that follow a rename

TEST_F(DesignerPath, ARenamedMapTakesItsLinksAlongInOneStep) {
  TMap *village = MapNamed("Village");
  TMap *catacombs = MapNamed("Catacombs");
  Form1->ShowMap(village);
  // Catacombs and the game parameters both refer to Village, so a rename has links to carry along.
  ASSERT_EQ(catacombs->Params->GetValue("previousMap"), "Village");
  ASSERT_EQ(GameParams->GetValue("startMap"), "Village");
  const QString oldFile = Project() + "/maps/Village.map";
  for (bool yes : {false, true}) {
    SCOPED_TRACE(yes ? "Yes" : "No");
    // Cleared on each pass, so the later check sees only what this pass changed.
    catacombs->Modified = false;
    dialogs->ExpectInput(true, "Hamlet", "Name");
    dialogs->ExpectMessage(yes ? DialogService::Yes : DialogService::No, "name \"Village\"");
    // The last logged dialog is the question about the links, and it names every place that refers
    // to the map. Answering No leaves the map as Village with its file; answering Yes renames it,
    // removes the old file, updates both links and marks Catacombs modified.
    Form1->ToolButton15->click();
    const QString asked = DialogService::instance().Log().back().text;
    EXPECT_TRUE(asked.contains("Catacombs")) << asked.toStdString();
    EXPECT_TRUE(asked.contains("game parameters")) << asked.toStdString();
    EXPECT_EQ(village->Name, yes ? "Hamlet" : "Village");
    EXPECT_EQ(QFileInfo::exists(oldFile), !yes);
    EXPECT_EQ(catacombs->Params->GetValue("previousMap"), yes ? "Hamlet" : "Village");
    EXPECT_EQ(GameParams->GetValue("startMap"), yes ? "Hamlet" : "Village");
    EXPECT_EQ(catacombs->Modified, yes);
  }
  // After the rename, no placed NPC may still name Village as its map.
  for (int i = 0; i < PlacedNPCs->Count(); ++i) EXPECT_NE(PlacedNPCs->NPC(i)->Params->GetValue("map"), "Village");
  // One step takes it all back.
  Form1->FocusMapKeys();
  // A single Ctrl+Z must restore the name, the file and both links; Ctrl+Shift+Z then applies the
  // links again.
  Type(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(village->Name, "Village");
  EXPECT_TRUE(QFileInfo::exists(oldFile));
  EXPECT_EQ(catacombs->Params->GetValue("previousMap"), "Village");
  EXPECT_EQ(GameParams->GetValue("startMap"), "Village");
  Type(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(GameParams->GetValue("startMap"), "Hamlet");
  EXPECT_EQ(catacombs->Params->GetValue("previousMap"), "Hamlet");
}

// ---------------------------------------------------------------- messages that say why

TEST_F(DesignerPath, ARefusedValueSaysWhatTheFieldTakes) {
  TMap *village = MapNamed("Village");
  Form1->ShowMap(village);
  struct Case {
    const char *suffix, *group, *row, *typed, *takes;
  };
  // The trap case passes "[3,4]" as the suffix to ShowParameters; its message ends in a list of
  // choices, so only its start is matched.
  const Case cases[] = {
      {"", nullptr, "sizeX", "wide", "It takes a whole number from 1 to 256."},
      {"", "+Atmosphere", "dark", "maybe", "It takes T (true) or F (false)"},
      {"", "+Links", "nextMap", "Nowhere", "It takes the name of a map"},
      {"[3,4]", nullptr, "trap", "maybe", "It takes one of: "},
  };
  QTableView *grid = Form1->XDBGrid1;
  for (const Case &c : cases) {
    SCOPED_TRACE(c.row);
    Form1->ShowParameters(village->Params.get(), village->Events.get(), c.suffix);
    // Rows are looked up by name again after a group is expanded, because expanding shifts the
    // rows below it.
    auto rowOf = [](const std::string &name) {
      for (int r = 0; r < Form1->tblMain.RecordCount(); ++r)
        if (Form1->tblMain.ShownRow(r).name == name) return r;
      return -1;
    };
    // A row inside a closed group is not shown until a click on the group's row opens it.
    if (c.group && rowOf(c.row) < 0) Form1->XDBGrid1CellClick(rowOf(c.group));
    const int row = rowOf(c.row);
    ASSERT_GE(row, 0);
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(row, 1));
    dialogs->ExpectMessage(DialogService::Ok, c.takes);
    TypeText(c.typed);
    Type(Qt::Key_Return);
    // Whichever the field, the message starts with the field's name, followed by what the field
    // takes.
    const QString said = DialogService::instance().Log().back().text;
    EXPECT_TRUE(said.startsWith(QString("Invalid value for field %1!\n").arg(c.row))) << said.toStdString();
    // Two Escapes close the editor and the grid. The empty pending list shows that the expected
    // message was the one given.
    Type(Qt::Key_Escape);
    Type(Qt::Key_Escape);
    EXPECT_TRUE(dialogs->Pending().empty());
  }
}

TEST_F(DesignerPath, AMapNameTooLongForAFileNameIsRefusedBeforeAnyFile) {
  Form1->SelectKind(kiMaps);
  const auto before = Files();
  // With ".map" and the save's temporary ending (7 bytes) 256 bytes.
  const QString tooLong(245, QChar('a'));
  dialogs->ExpectInput(true, tooLong, "Name");
  dialogs->ExpectMessage(DialogService::Ok, "at most 255 bytes");
  Form1->ToolButton13->click();
  // No file was created or changed in the project.
  EXPECT_TRUE(Changed(before, Files()).empty());
  EXPECT_EQ(Maps->FindItem(tooLong.toStdString()), nullptr);
  // 244 ASCII characters come to exactly 255 bytes with ".map" and the temporary ending, so this
  // name is accepted.
  const QString fits(244, QChar('b'));
  dialogs->ExpectInput(true, fits, "Name");
  Form1->ToolButton13->click();
  EXPECT_TRUE(QFileInfo::exists(Project() + "/maps/" + fits + ".map"));
  // Renamed to a name too long: refused, the file stays.
  dialogs->ExpectInput(true, tooLong, "Name");
  dialogs->ExpectMessage(DialogService::Ok, "at most 255 bytes");
  // ToolButton15 renames the shown map. The refusal leaves the old file where it is.
  Form1->ToolButton15->click();
  EXPECT_TRUE(QFileInfo::exists(Project() + "/maps/" + fits + ".map"));
  EXPECT_TRUE(dialogs->Pending().empty());
}

TEST_F(DesignerPath, AFailedSaveNamesTheFileAndTheSystemsCause) {
  const QString walls = Project() + "/def/walls.zq7";
  // The walls file is replaced by a folder of the same name, so writing it fails. The message must
  // name the file and give the system's own cause.
  ASSERT_TRUE(QFile::remove(walls));
  ASSERT_TRUE(QDir().mkpath(walls));
  Form1->FModified = true;
  dialogs->ExpectMessage(DialogService::Ok, "walls.zq7: Is a directory");
  Type(Qt::Key_S, Qt::ControlModifier);
  EXPECT_TRUE(dialogs->Pending().empty());
  // A failed save leaves the project marked as modified.
  EXPECT_TRUE(Form1->FModified);
}

// ---------------------------------------------------------------- the overview

TEST_F(DesignerPath, TheOverviewsRectangleMovesWithItsPictureWhenTheDockIsResized) {
  Form1->SpinEdit1->setValue(6);
  Form1->ShowMap(MapNamed("Village"));
  if (!Form1->FOverview->isVisible()) Form1->Overview1->trigger();
  QApplication::processEvents();
  TMinimapView *view = Form1->FOverview->View();
  ASSERT_TRUE(view->isVisible());
  // The view is rendered with grab() before each reading, so the picture and rectangle match its
  // current size.
  view->grab();
  const QRect before = view->ViewRect();
  ASSERT_FALSE(before.isNull());
  const int pictureWidth = view->Picture().width();
  // Wider by a little: the same scale, the picture centred 10 pixels further right.
  view->resize(view->width() + 20, view->height());
  view->grab();
  ASSERT_EQ(view->Picture().width(), pictureWidth);
  EXPECT_EQ(view->ViewRect(), before.translated(10, 0));
}

TEST_F(DesignerPath, TheOverviewShowsAColourUndoneInEditMode) {
  TMap *village = MapNamed("Village");
  uint8_t floor = 0;
  for (int x = 0; x < village->SizeX && !floor; ++x)
    for (int y = 0; y < village->SizeY && !floor; ++y) floor = village->Cell(x, y).Floor;
  ASSERT_GT(floor, 0);
  // That floor drawn in the project's first own colour.
  TListedItem *element = Floors->Item(floor - 1);
  for (auto &line : element->Pattern)
    for (uint8_t &v : line) v = FirstUserColor;
  element->RenderPattern();
  Form1->SpinEdit1->setValue(6);
  Form1->SelectKind(kiFloors);
  Form1->ShowMap(village);
  if (!Form1->FOverview->isVisible()) Form1->Overview1->trigger();
  TMinimapView *view = Form1->FOverview->View();
  view->grab();
  const QImage before = view->Picture();
  // In Lib mode the colour changes; back in Edit mode it is undone.
  Type(Qt::Key_F5);
  DialogService::Answer colour{DialogService::Colour};
  colour.colour = QColor(250, 10, 200);
  dialogs->Expect(colour);
  Form1->ToolButton41MouseUp(FirstUserColor);
  Type(Qt::Key_F5);
  view->grab();
  const QImage changed = view->Picture();
  ASSERT_NE(changed, before);
  Form1->FocusMapKeys();
  // Undo from the map keys takes the colour back while staying in Edit mode; the overview must
  // then match the first picture.
  Type(Qt::Key_Z, Qt::ControlModifier);
  ASSERT_EQ(EditorMode, TEditorMode::Edit);
  view->grab();
  EXPECT_EQ(view->Picture(), before);
}

// ---------------------------------------------------------------- paste by keyboard

TEST_F(DesignerPath, CtrlVPutsTheStampAtTheMapCursorWhereverThePointerRests) {
  dialogs->ExpectInput(true, "Village 2, 2", "x, y");
  Type(Qt::Key_G, Qt::ControlModifier);
  // Copies the two cells from 2,2 to 3,2, then jumps the cursor to 6,5.
  for (Qt::Key k : {Qt::Key_R, Qt::Key_Space, Qt::Key_Right, Qt::Key_Space}) Type(k);
  Type(Qt::Key_C, Qt::ControlModifier);
  ASSERT_TRUE(HasRegion(QGuiApplication::clipboard()->mimeData()));
  dialogs->ExpectInput(true, "Village 6, 5", "x, y");
  Type(Qt::Key_G, Qt::ControlModifier);
  // The pointer rests over another cell of the map.
  QTest::mouseMove(Form1->Image1, QPoint(5, 5));
  QApplication::processEvents();
  // The stamp must be placed at the keyboard cursor, not under the pointer.
  Type(Qt::Key_V, Qt::ControlModifier);
  ASSERT_TRUE(Form1->SelectionTool()->stamping());
  EXPECT_EQ(Form1->SelectionTool()->stampAt(), QPoint(6, 5));
}

}  // namespace

// ---------------------------------------------------------------- a project that is not there

class MissingProject : public EditorOnSample {};

// No sample is loaded here. The path names a folder that does not exist. The project dialog stub
// counts its calls and declines, so the editor must stay not ready and must create no folder.
TEST_F(MissingProject, APathWithNoProjectSaysSoAndOpensTheProjectDialog) {
  int asked = 0;
  CreateEditorWindows();
  Form1->FArguments = {Game() + "/typo/quest.game"};
  Form1->FAskProject = [&] {
    ++asked;
    return false;
  };
  dialogs->ExpectMessage(DialogService::Ok, "No project at");
  Form1->show();
  Form1->FormShow();
  EXPECT_EQ(asked, 1);
  EXPECT_FALSE(Form1->FReady);
  EXPECT_FALSE(QFileInfo::exists(Game() + "/typo"));
  EXPECT_TRUE(dialogs->Pending().empty());
}
