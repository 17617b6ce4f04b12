// Map regions through the real window: selecting by mouse and by keyboard,
// Copy, Cut, Delete and Paste from the Edit menu and their keys, the floating
// region turned and mirrored before it is placed, the paste's questions and
// report, bad clipboard data, and each step undone byte for byte.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <QUndoStack>

#include "editorfixture.h"
#include "secondeditor.h"
#include "mainwindow/tautosave.h"
#include "mainwindow/tedithistory.h"
#include "mainwindow/tform2.h"
#include "mainwindow/tmapcanvas.h"
#include "mainwindow/tpropertiesgrid.h"
#include "mainwindow/tselecttool.h"
#include "world/elementkinds.h"
#include "world/recovery.h"
#include "world/regionclipboard.h"
#include "world/tmap.h"

namespace {
constexpr int C = 26;  // zoom 2
using TFiles = std::map<QString, std::string>;

std::string CellBytes(const TMapCell &c) {
  return {char(c.Wall[0]), char(c.Wall[1]), char(c.Wall[2]), char(c.Wall[3]), char(c.Floor), char(c.Ceiling),
          char(c.Object), char(c.Orientation), char(c.ItemCount)};
}

class RegionWindow : public EditorOnSample {
protected:
  void SetUp() override {
    EditorOnSample::SetUp();
    StartOnSample();
    Form1->resize(1200, 900);
    Form1->SpinEdit1->setValue(2);
    Village = Named("Village");
    Tarn = Named("Tarn");
    ASSERT_TRUE(Village && Tarn);
    // In the Maps kind the browser's focus would show its map: the regions are the same in every kind.
    Form1->SelectKind(kiFloors);
    Form1->ShowMap(Village);
    QGuiApplication::clipboard()->clear();
  }
  static TMap *Named(const char *name) { return static_cast<TMap *>(Maps->FindItem(name)); }
  void Show(TMap *map) {
    Form1->ShowMap(map);
    QApplication::processEvents();
  }
  TMap *AddMap(const char *name, int size) {
    auto *map = static_cast<TMap *>(Maps->Add(TMap::CreateNew(name, Maps.get(), size, size)));
    Form1->RefreshMapList();
    return map;
  }
  static QPoint Pt(const TMap *m, int x, int y) { return QPoint(x * C + C / 2, (m->SizeY - 1 - y) * C + C / 2); }
  void Mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint p) {
    QMouseEvent e(type, QPointF(p), Form1->Image1->mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(Form1->Image1, &e);
  }
  void Drag(QPoint from, QPoint to) {
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, from);
    Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, to);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, to);
  }
  // A key reaching the map through the browser, as the keyboard's do.
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(Form1->TreeView1, &press);
  }
  // A key through the window system, where shortcuts are matched.
  void Typed(QWidget *focus, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    Form1->activateWindow();
    QApplication::setActiveWindow(Form1);
    focus->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), focus);
    QTest::keyClick(Form1->windowHandle(), key, mods);
    QApplication::processEvents();
  }
  TSelectTool *Tool() const { return Form1->SelectionTool(); }
  void Select(TMap *map, QRect cells) {
    Show(map);
    Form1->FToolActions[TForm1::tiSelect]->trigger();
    Tool()->select(map, cells);
  }
  // Pastes the clipboard with the region's top-left cell on (x, y), from the keyboard.
  void PasteAt(TMap *map, int x, int y, const std::vector<int> &keys = {}) {
    Show(map);
    Form1->PlaceCursor(x, y, -1);
    Form1->Paste1->trigger();
    ASSERT_TRUE(Tool()->stamping());
    ASSERT_EQ(Tool()->stampAt(), QPoint(x, y));
    for (int k : keys) Key(k & ~int(Qt::ShiftModifier), (k & Qt::ShiftModifier) ? Qt::ShiftModifier : Qt::NoModifier);
    Key(Qt::Key_Return);
    EXPECT_FALSE(Tool()->stamping());
  }
  TFiles Saved() {
    EXPECT_TRUE(Form1->SaveProject());
    return Files();
  }
  int Steps() const { return Form1->FHistory->Stack()->index(); }
  static std::string Cell(const TMap *m, int x, int y) { return CellBytes(m->Cell(x, y)); }
  static bool HasEvent(const TMap *m, const std::string &name, const std::string &value) {
    const int i = m->Events->IndexOfName(name);
    return i >= 0 && m->Events->GetValue(name) == value;
  }
  // Acts on the "Select replace" dialog once it runs (the paste shows the map first).
  static void WhenAsked(std::function<void(TForm2 &)> action) {
    auto *wait = new QTimer(Form2);
    QObject::connect(wait, &QTimer::timeout, Form2, [wait, action] {
      if (!Form2->isVisible()) return;
      wait->deleteLater();
      wait->stop();
      action(*Form2);
    });
    wait->start(5);
  }

  // The grid on `map`'s lists at a place, as a selection of the place shows them.
  void ShowRowsAt(TMap *map, const std::string &suffix) {
    Show(map);
    Form1->ShowParameters(map->Params.get(), map->Events.get(), suffix);
  }
  int RowNamed(const std::string &name) const {
    for (int i = 0; i < Form1->tblMain.RecordCount(); ++i)
      if (Form1->tblMain.ShownRow(i).name == name) return i;
    return -1;
  }
  // A value typed into the grid's value cell, as the cell editor commits it.
  void TypeRow(const std::string &name, const QString &value) {
    const int row = RowNamed(name);
    ASSERT_GE(row, 0) << name;
    ASSERT_TRUE(Form1->tblMain.SetRecNo(row));
    ASSERT_TRUE(Form1->GridModel->setData(Form1->GridModel->index(row, TPropertiesGridModel::ColValue), value));
    EXPECT_FALSE(Form1->tblMain.Editing());
  }

  TMap *Village = nullptr;
  TMap *Tarn = nullptr;
};

TEST_F(RegionWindow, SelectingByMouseAndByKeyboard) {
  Typed(Form1->TreeView1, Qt::Key_R);
  ASSERT_EQ(Form1->FTool, Tool());
  EXPECT_FALSE(Form1->Copy1->isEnabled());
  Drag(Pt(Village, 4, 5), Pt(Village, 2, 3));
  EXPECT_EQ(Form1->RegionSelection(), QRect(2, 3, 3, 3));
  EXPECT_EQ(Form1->FStatusTool->text(), "Select: Selection 3 x 3");
  EXPECT_TRUE(Form1->Copy1->isEnabled() && Form1->Cut1->isEnabled() && Form1->Delete1->isEnabled());
  Key(Qt::Key_Escape);
  EXPECT_TRUE(Form1->RegionSelection().isEmpty());
  EXPECT_FALSE(Form1->Copy1->isEnabled());
  // Space anchors at the cursor, the arrows stretch, Space fixes.
  Form1->PlaceCursor(1, 1, -1);
  for (int k : {Qt::Key_Space, Qt::Key_Right, Qt::Key_Right, Qt::Key_Up, Qt::Key_Space}) Key(k);
  EXPECT_EQ(Form1->RegionSelection(), QRect(1, 1, 3, 2));
  Key(Qt::Key_Left);  // fixed: the cursor moves alone
  EXPECT_EQ(Form1->RegionSelection(), QRect(1, 1, 3, 2));
  EXPECT_EQ(Form1->FStatusTool->text(), "Select: Selection 3 x 2");
  // Ctrl+A while the map has the keys: the whole map.
  Typed(Form1->TreeView1, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(Form1->RegionSelection(), QRect(0, 0, Village->SizeX, Village->SizeY));
  // Another map drops the selection; so does Lib mode, where nothing is offered.
  Show(Tarn);
  EXPECT_TRUE(Form1->RegionSelection().isEmpty());
  Form1->LibEditmode1->trigger();
  EXPECT_FALSE(Form1->Selectall1->isEnabled());
  EXPECT_FALSE(Form1->Paste1->isEnabled());
  EXPECT_FALSE(Form1->FToolActions[TForm1::tiSelect]->isEnabled());
}

TEST_F(RegionWindow, CopyThenPasteOnAnotherMapIsByteForByteAndOneStep) {
  Select(Village, QRect(6, 6, 3, 3));  // the fountain: an event and a map parameter on (7, 7)
  Typed(Form1->TreeView1, Qt::Key_C, Qt::ControlModifier);
  ASSERT_TRUE(HasRegion(QGuiApplication::clipboard()->mimeData()));
  EXPECT_TRUE(Form1->Paste1->isEnabled());
  const TFiles before = Saved();
  const int steps = Steps();
  PasteAt(Tarn, 2, 10);
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_EQ(Form1->Undo1->text(), "Undo paste region");
  for (int dx = 0; dx < 3; ++dx)
    for (int dy = 0; dy < 3; ++dy) EXPECT_EQ(Cell(Tarn, 2 + dx, 8 + dy), Cell(Village, 6 + dx, 6 + dy)) << dx << "," << dy;
  EXPECT_TRUE(HasEvent(Tarn, "onEnter[3,9]", "player.heal(1);"));
  EXPECT_EQ(Tarn->Params->GetValue("message[3,9]"), "Cool water glitters in the fountain.");
  const TFiles after = Saved();
  EXPECT_FALSE(Changed(before, after).empty());
  Form1->UndoClick();
  EXPECT_EQ(Changed(before, Saved()), std::vector<std::string>{});
  Form1->RedoClick();
  EXPECT_EQ(Changed(after, Saved()), std::vector<std::string>{});
}

// A wall on the right side, an object facing right and an event on side 1 of
// the left cell of a 2 x 1 region, turned or mirrored before it is placed.
TEST_F(RegionWindow, TurnsAndMirrorsMoveSidesOrientationsAndEvents) {
  struct Case {
    const char *name;
    std::vector<int> keys;
    QPoint cell;  // where the left cell lands, the region placed at (2, 4)
    int side, orientation;
    QSize size;
  };
  const Case cases[] = {
      {"as copied", {}, {2, 4}, 1, 1, {2, 1}},
      {"Z", {Qt::Key_Z}, {2, 4}, 2, 2, {1, 2}},
      {"Shift+Z", {int(Qt::ShiftModifier) | Qt::Key_Z}, {2, 3}, 0, 0, {1, 2}},
      {"X", {Qt::Key_X}, {3, 4}, 3, 3, {2, 1}},
      {"Y", {Qt::Key_Y}, {2, 4}, 1, 1, {2, 1}},
      {"Z Z", {Qt::Key_Z, Qt::Key_Z}, {3, 4}, 3, 3, {2, 1}},
  };
  TMap *src = AddMap("Src", 6);
  TMapCell &c = src->CellRef(1, 1);
  c.Wall[1] = 1;
  c.Object = 1;
  c.Orientation = 1;
  src->Events->SetValue("onLook[1,1,1]", "game.say(1);");
  Select(src, QRect(1, 1, 2, 1));
  Form1->Copy1->trigger();
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    TMap *dst = AddMap(k.name, 6);
    PasteAt(dst, 2, 4, k.keys);
    const TMapCell &at = dst->Cell(k.cell.x(), k.cell.y());
    for (int side = 0; side < 4; ++side) EXPECT_EQ(at.Wall[side], side == k.side ? 1 : 0) << side;
    EXPECT_EQ(at.Object, 1);
    EXPECT_EQ(at.Orientation, k.orientation);
    EXPECT_TRUE(HasEvent(dst, QString("onLook[%1,%2,%3]").arg(k.cell.x()).arg(k.cell.y()).arg(k.side).toStdString(),
                         "game.say(1);"));
    EXPECT_EQ(dst->Events->Count(), 1);
  }
}

TEST_F(RegionWindow, APasteOverTheEdgeSaysWhatWasLeftOut) {
  Select(Village, QRect(6, 6, 3, 3));
  Form1->Copy1->trigger();
  dialogs->ExpectMessage(DialogService::Ok, "6 cells lie beyond the edge of the map");
  PasteAt(Tarn, Tarn->SizeX - 1, Tarn->SizeY - 1);
  EXPECT_EQ(Cell(Tarn, Tarn->SizeX - 1, Tarn->SizeY - 1), Cell(Village, 6, 8));
  EXPECT_TRUE(dialogs->Pending().empty());
}

TEST_F(RegionWindow, AnEventNameClashIsAskedOnce) {
  Select(Village, QRect(6, 6, 3, 3));
  Form1->Copy1->trigger();
  const TFiles before = Saved();
  const int steps = Steps();
  // Cancel: nothing at all.
  dialogs->ExpectChoice(2, "2 pasted events and map parameters have a name already used on Village");
  PasteAt(Village, 6, 8);
  EXPECT_EQ(Steps(), steps);
  EXPECT_EQ(Changed(before, Saved()), std::vector<std::string>{});
  // Replace: still one event and one parameter of that name.
  dialogs->ExpectChoice(0);
  PasteAt(Village, 6, 8);
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_TRUE(HasEvent(Village, "onEnter[7,7]", "player.heal(1);"));
  EXPECT_LT(Village->Events->IndexOfName("onEnter_2[7,7]"), 0);
  Form1->UndoClick();
  EXPECT_EQ(Changed(before, Saved()), std::vector<std::string>{});
  // Keep both: the pasted one under a free name.
  dialogs->ExpectChoice(1);
  PasteAt(Village, 6, 8);
  EXPECT_TRUE(HasEvent(Village, "onEnter[7,7]", "player.heal(1);"));
  EXPECT_TRUE(HasEvent(Village, "onEnter_2[7,7]", "player.heal(1);"));
  EXPECT_TRUE(dialogs->Pending().empty());
}

TEST_F(RegionWindow, AMissingElementIsReplacedThroughTheDialogOrCancelsThePaste) {
  Select(Village, QRect(1, 9, 1, 1));  // two sides of "Wooden wall"
  Form1->Copy1->trigger();
  TMapRegion region = RegionFromMimeData(QGuiApplication::clipboard()->mimeData());
  ASSERT_EQ(region.Names[rlWalls].size(), size_t(1));
  region.Names[rlWalls][0] = "Marble wall";
  QGuiApplication::clipboard()->setMimeData(RegionMimeData(region));
  const int stone = Walls->IndexOfName("Crystal wall");
  ASSERT_GE(stone, 0);
  const TFiles before = Saved();
  const int steps = Steps();
  WhenAsked([](TForm2 &f) {
    EXPECT_EQ(f.Label1->text(), "Wall with name Marble wall doesn't exists!");
    EXPECT_TRUE(f.BitBtn3->isVisible());
    EXPECT_FALSE(f.CheckBox1->isVisible());
    f.BitBtn3->click();
  });
  PasteAt(Tarn, 3, 3);
  EXPECT_EQ(Steps(), steps);
  EXPECT_EQ(Changed(before, Saved()), std::vector<std::string>{});
  WhenAsked([stone](TForm2 &f) {
    for (int i = 0; i < f.ListBox1->count(); ++i)
      if (f.ListBox1->item(i)->data(Qt::UserRole).toInt() == stone) f.ListBox1->setCurrentRow(i);
    f.BitBtn1->click();
  });
  PasteAt(Tarn, 3, 3);
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_EQ(Tarn->Cell(3, 3).Wall[2], stone + 1);
  EXPECT_EQ(Tarn->Cell(3, 3).Wall[3], stone + 1);
  // The load-time question keeps its form.
  std::vector<std::pair<std::string, int>> none;
  QTimer::singleShot(0, Form2, [] { EXPECT_FALSE(Form2->BitBtn3->isVisible()); Form2->BitBtn2->click(); });
  EXPECT_EQ(Form2->AskReplacement("Wall", "Marble", none), -1);
}

TEST_F(RegionWindow, BadClipboardBytesAreRefusedWithAMessage) {
  auto *data = new QMimeData;
  data->setData(RegionMimeType, QByteArray("TVMR\x01\x00\xff\xff", 8));
  QGuiApplication::clipboard()->setMimeData(data);
  Show(Tarn);
  EXPECT_TRUE(Form1->Paste1->isEnabled());
  const TFiles before = Saved();
  dialogs->ExpectMessage(DialogService::Ok, "The map region on the clipboard cannot be pasted");
  Form1->Paste1->trigger();
  EXPECT_FALSE(Tool()->stamping());
  EXPECT_EQ(Changed(before, Saved()), std::vector<std::string>{});
  // Text alone is no region: Paste is not offered.
  QGuiApplication::clipboard()->setText("hello");
  EXPECT_FALSE(Form1->Paste1->isEnabled());
}

TEST_F(RegionWindow, TheKeysStayTheTextsInTheCellEditorAndTheFilterLine) {
  Select(Village, QRect(0, 0, 2, 2));
  ASSERT_TRUE(Form1->Copy1->isEnabled());
  // The grid's cell editor copies its text.
  Form1->ShowParameters(Village->Params.get(), Village->Events.get(), std::string());
  Form1->XDBGrid1->setCurrentIndex(Form1->GridModel->index(0, 1));
  Typed(Form1->XDBGrid1, Qt::Key_1);  // the typed digit opens the cell editor
  auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
  ASSERT_NE(line, nullptr);
  line->setText("12");
  line->selectAll();
  const std::string villageBefore = Cell(Village, 0, 0) + Cell(Village, 1, 1);
  Typed(line, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "12");
  EXPECT_FALSE(HasRegion(QGuiApplication::clipboard()->mimeData()));
  Typed(line, Qt::Key_X, Qt::ControlModifier);
  EXPECT_EQ(line->text(), "");
  Typed(line, Qt::Key_V, Qt::ControlModifier);
  EXPECT_EQ(line->text(), "12");
  Typed(line, Qt::Key_Delete);
  EXPECT_EQ(Cell(Village, 0, 0) + Cell(Village, 1, 1), villageBefore);
  QTest::keyClick(Form1->windowHandle(), Qt::Key_Escape);
  // The filter line: Ctrl+A selects its text, not the map.
  Form1->EditFilter->setText("wall");
  Typed(Form1->EditFilter, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(Form1->EditFilter->selectedText(), "wall");
  EXPECT_EQ(Form1->RegionSelection(), QRect(0, 0, 2, 2));
  Typed(Form1->EditFilter, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "wall");
  // Back on the map the same key copies the region.
  Typed(Form1->TreeView1, Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(HasRegion(QGuiApplication::clipboard()->mimeData()));
}

TEST_F(RegionWindow, CutAndDeleteAreOneStepEachUndoneByteForByte) {
  for (QAction *command : {Form1->Cut1, Form1->Delete1}) {
    SCOPED_TRACE(command->objectName().toStdString());
    QGuiApplication::clipboard()->clear();
    Select(Village, QRect(6, 6, 3, 3));
    const TFiles before = Saved();
    const int steps = Steps();
    command->trigger();
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Cell(Village, 7, 7), std::string(9, '\0'));
    EXPECT_LT(Village->Events->IndexOfName("onEnter[7,7]"), 0);
    EXPECT_EQ(HasRegion(QGuiApplication::clipboard()->mimeData()), command == Form1->Cut1);
    const TFiles after = Saved();
    Form1->UndoClick();
    EXPECT_EQ(Changed(before, Saved()), std::vector<std::string>{});
    Form1->RedoClick();
    EXPECT_EQ(Changed(after, Saved()), std::vector<std::string>{});
    Form1->UndoClick();
  }
  // Del on the map deletes the selection.
  Select(Village, QRect(6, 6, 3, 3));
  Typed(Form1->TreeView1, Qt::Key_Delete);
  EXPECT_EQ(Cell(Village, 7, 7), std::string(9, '\0'));
  EXPECT_EQ(Form1->Undo1->text(), "Undo delete region");
}

// The grid writes a place back as new records: a pasted map parameter edited
// there, the edit undone, then the paste undone, gives the saved files back.
TEST_F(RegionWindow, AGridEditAtAPastedCellThenUndoOfThePasteGivesTheFilesBack) {
  Select(Village, QRect(6, 6, 3, 3));
  Typed(Form1->TreeView1, Qt::Key_C, Qt::ControlModifier);
  const TFiles before = Saved();
  PasteAt(Tarn, 2, 10);
  ASSERT_EQ(Tarn->Params->GetValue("message[3,9]"), "Cool water glitters in the fountain.");
  ShowRowsAt(Tarn, "[3,9]");
  TypeRow("message", "Dry stone.");
  EXPECT_EQ(Tarn->Params->GetValue("message[3,9]"), "Dry stone.");
  // Another step pushed reads what every step holds.
  ShowRowsAt(Tarn, "[2,8]");
  TypeRow("message", "Moss.");
  EXPECT_EQ(Form1->Undo1->text(), "Undo change message");
  Form1->UndoClick();
  Form1->UndoClick();
  EXPECT_EQ(Tarn->Params->GetValue("message[3,9]"), "Cool water glitters in the fountain.");
  EXPECT_EQ(Form1->Undo1->text(), "Undo paste region");
  Form1->UndoClick();
  EXPECT_LT(Tarn->Params->IndexOfName("message[3,9]"), 0);
  EXPECT_FALSE(Form1->FOutsideEdits);
  EXPECT_EQ(Changed(before, Saved()), std::vector<std::string>{});
  // And forward again: the paste, then the edits.
  Form1->RedoClick();
  Form1->RedoClick();
  EXPECT_EQ(Tarn->Params->GetValue("message[3,9]"), "Dry stone.");
}

// A Cut of the place the grid shows reads the grid again: the next edit there
// writes back no row the cut took away, and the cut still undoes byte for byte.
TEST_F(RegionWindow, ACutOfTheShownPlaceIsNotUndoneByTheNextGridEdit) {
  const TFiles before = Saved();
  ShowRowsAt(Village, "[7,7]");
  ASSERT_EQ(Form1->tblMain.ShownRow(RowNamed("message")).value, "Cool water glitters in the fountain.");
  Select(Village, QRect(6, 6, 3, 3));
  Form1->Cut1->trigger();
  ASSERT_LT(Village->Params->IndexOfName("message[7,7]"), 0);
  ShowRowsAt(Village, "[7,7]");
  EXPECT_EQ(Form1->tblMain.ShownRow(RowNamed("message")).value, "");
  Form1->TabControl1->setCurrentIndex(1);
  const int onEnter = RowNamed("onEnter");
  EXPECT_TRUE(onEnter < 0 || Form1->tblMain.ShownRow(onEnter).value.empty());
  Form1->TabControl1->setCurrentIndex(0);
  TypeRow("message", "Dry stone.");
  EXPECT_EQ(Village->Params->GetValue("message[7,7]"), "Dry stone.");
  EXPECT_LT(Village->Events->IndexOfName("onEnter[7,7]"), 0);
  Form1->UndoClick();
  Form1->UndoClick();
  EXPECT_FALSE(Form1->FOutsideEdits);
  EXPECT_EQ(Changed(before, Saved()), std::vector<std::string>{});
}

TEST_F(RegionWindow, TheStampFollowsTheMouseAndRepaintsOnlyWhatItCovers) {
  Select(Village, QRect(6, 6, 3, 3));
  Form1->Copy1->trigger();
  Show(Tarn);
  Form1->Paste1->trigger();
  ASSERT_TRUE(Tool()->stamping());
  Mouse(QEvent::MouseMove, Qt::NoButton, Qt::NoButton, Pt(Tarn, 5, 12));
  EXPECT_EQ(Tool()->stampAt(), QPoint(5, 12));
  EXPECT_EQ(Tool()->shownCover().boundingRect(), QRect(5 * C, (Tarn->SizeY - 1 - 12) * C, 3 * C, 3 * C));
  EXPECT_EQ(Form1->FStatusTool->text(), "Select: Paste 3 x 3");
  Key(Qt::Key_Escape);
  EXPECT_FALSE(Tool()->stamping());
  EXPECT_TRUE(Tool()->shownCover().isEmpty());
  // A click places it where the mouse is.
  Form1->Paste1->trigger();
  Mouse(QEvent::MouseButtonPress, Qt::LeftButton, Qt::LeftButton, Pt(Tarn, 10, 3));
  Mouse(QEvent::MouseButtonRelease, Qt::LeftButton, Qt::NoButton, Pt(Tarn, 10, 3));
  EXPECT_FALSE(Tool()->stamping());
  EXPECT_TRUE(HasEvent(Tarn, "onEnter[11,2]", "player.heal(1);"));
}

// A second editor on a project another one holds copies but changes nothing.
class RegionReadOnly : public RegionWindow {
protected:
  void SetUp() override {
    EditorOnSample::SetUp();
    ASSERT_TRUE(FSecond.Hold(Project() + "/"));
    dialogs->ExpectChoice(0, "This project is open in another editor");
    Start({Project()});
    ASSERT_TRUE(Form1->FReady);
    ASSERT_TRUE(Form1->FAutosave->ReadOnly());
    Village = Named("Village");
    Tarn = Named("Tarn");
    Form1->SelectKind(kiFloors);
    Form1->ShowMap(Village);
  }
  TSecondEditor FSecond;
};

TEST_F(RegionReadOnly, CopyWorksCutDeleteAndPasteAreRefused) {
  Select(Village, QRect(6, 6, 3, 3));
  const std::string before = Cell(Village, 7, 7);
  Form1->Copy1->trigger();
  ASSERT_TRUE(HasRegion(QGuiApplication::clipboard()->mimeData()));
  for (QAction *command : {Form1->Cut1, Form1->Delete1, Form1->Paste1}) {
    SCOPED_TRACE(command->objectName().toStdString());
    dialogs->ExpectMessage(DialogService::Ok, "read-only");
    command->trigger();
    EXPECT_TRUE(dialogs->Pending().empty());
  }
  EXPECT_FALSE(Tool()->stamping());
  EXPECT_EQ(Cell(Village, 7, 7), before);
  EXPECT_EQ(Steps(), 0);
}
}  // namespace
