// The drawing tools of the map canvas through the real window: each tool on
// each layer kind of a small map, by mouse and by keyboard, the preview and
// its cancelling, the undo steps, the tools' keys and where they are refused.
#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>
#include <QUndoStack>

#include "editorfixture.h"
#include "secondeditor.h"
#include "mainwindow/tautosave.h"
#include "mainwindow/tedithistory.h"
#include "mainwindow/tmapcanvas.h"
#include "mainwindow/tmaptool.h"
#include "mainwindow/tpropertiesgrid.h"
#include "mainwindow/tshapetools.h"
#include "paintspy.h"
#include "script/codeeditsource.h"
#include "script/tfrmcodeedit.h"
#include "world/elementkinds.h"
#include "world/recovery.h"
#include "world/tmap.h"

namespace {
constexpr int C = 26;  // zoom 2
constexpr int N = 10;  // the map is N x N

// Every stored byte of every cell, 8 to a cell, x outer: a whole map compares at once.
std::string Bytes(const TMap &m) {
  std::string s;
  for (int x = 0; x < N; ++x)
    for (int y = 0; y < N; ++y) {
      const TMapCell &c = m.Cell(x, y);
      s += {char(c.Wall[0]), char(c.Wall[1]), char(c.Wall[2]), char(c.Wall[3]), char(c.Floor), char(c.Ceiling),
            char(c.Object), char(c.Orientation)};
    }
  return s;
}
uint8_t &At(std::string &bytes, int x, int y, int field) { return reinterpret_cast<uint8_t &>(bytes[size_t((x * N + y) * 8 + field)]); }
enum { fTop, fRight, fBottom, fLeft, fFloor, fCeiling, fObject, fOrientation };

class DrawOnSample : public EditorOnSample {
protected:
  void SetUp() override {
    EditorOnSample::SetUp();
    StartOnSample();
    Form1->resize(1200, 900);
    Form1->SpinEdit1->setValue(2);
    Room = static_cast<TMap *>(Maps->Add(TMap::CreateNew("Room", Maps.get(), N, N)));
    Form1->RefreshMapList();
    Form1->ShowMap(Room);
    Form1->Image1->installEventFilter(&Spy);
  }
  void Kind(int kind) {
    Form1->SelectKind(kind);
    if (Form1->FMap != Room) Form1->ShowMap(Room);
  }
  void Tool(int id) { Form1->FToolActions[size_t(id)]->trigger(); }
  TMapTool *Current() const { return Form1->FTool; }
  TShapeTool *Shape() const { return dynamic_cast<TShapeTool *>(Form1->FTool); }
  // The canvas point of a cell's inside, (dx, dy) pixels from its top-left corner.
  static QPoint Pt(int x, int y, int dx = C / 2, int dy = C / 2) { return QPoint(x * C + dx, (N - 1 - y) * C + dy); }
  static QRect CellRect(int x, int y) { return QRect(x * C, (N - 1 - y) * C, C, C); }
  void Mouse(QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons, QPoint p) {
    QMouseEvent e(type, QPointF(p), Form1->Image1->mapToGlobal(QPointF(p)), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(Form1->Image1, &e);
  }
  void Press(QPoint p, Qt::MouseButton b = Qt::LeftButton) { Mouse(QEvent::MouseButtonPress, b, b, p); }
  void MoveTo(QPoint p) { Mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, p); }
  void Release(QPoint p, Qt::MouseButton b = Qt::LeftButton) { Mouse(QEvent::MouseButtonRelease, b, Qt::NoButton, p); }
  void Drag(QPoint from, QPoint to) {
    Press(from);
    MoveTo((from + to) / 2);
    MoveTo(to);
    Release(to);
  }
  // A key reaching the map through the browser, as the keyboard's do.
  void Key(int key, Qt::KeyboardModifiers mods = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, mods);
    QApplication::sendEvent(Form1->TreeView1, &press);
  }
  void SelectClear() {
    for (int i = 0; i < Form1->TreeView1->topLevelItemCount(); ++i)
      if (Form1->TreeView1->topLevelItem(i)->data(0, Qt::UserRole).toInt() == TForm1::TagClear)
        Form1->TreeView1->setCurrentItem(Form1->TreeView1->topLevelItem(i));
  }
  QRegion Repainted(const std::function<void()> &action) {
    QApplication::processEvents();
    Spy.Painted = QRegion();
    action();
    QApplication::processEvents();
    return Spy.Painted;
  }
  int Steps() const { return Form1->FHistory->Stack()->count(); }
  void MakeActive() {
    Form1->activateWindow();
    QApplication::setActiveWindow(Form1);
    QApplication::processEvents();
  }

  TMap *Room = nullptr;
  PaintSpy Spy;
};
}  // namespace

TEST_F(DrawOnSample, TheDrawMenuHoldsTheToolsWithKeysIconsAndNames) {
  ASSERT_NE(Form1->Draw1, nullptr);
  const char *captions[] = {"Pencil", "Rectangle", "Line", "Flood fill", "Room", "Select"};
  const char *keys[] = {"B", "P", "L", "F", "U", "R"};
  ASSERT_EQ(Form1->Draw1->actions().size(), TForm1::ToolCount);
  for (int id = 0; id < TForm1::ToolCount; ++id) {
    QAction *a = Form1->FToolActions[size_t(id)];
    EXPECT_EQ(a->text(), captions[id]);
    EXPECT_EQ(a->shortcut().toString(), keys[id]);
    EXPECT_TRUE(a->isCheckable());
    EXPECT_FALSE(a->icon().isNull());
    QWidget *button = Form1->DrawBar->widgetForAction(a);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->accessibleName(), QString(captions[id]) + " tool");
  }
  // The Pencil is the default, and the status bar says so.
  EXPECT_EQ(Current(), Form1->FTools[TForm1::tiPencil]);
  EXPECT_TRUE(Form1->FToolActions[TForm1::tiPencil]->isChecked());
  EXPECT_EQ(Form1->FStatusTool->text(), "Pencil");
}

TEST_F(DrawOnSample, ToolKeysChooseToolsButTypeInTextFields) {
  Kind(kiFloors);
  MakeActive();
  Form1->TreeView1->setFocus();
  QTest::keyClick(Form1->windowHandle(), Qt::Key_P);
  EXPECT_EQ(Current(), Form1->FTools[TForm1::tiRectangle]);
  EXPECT_EQ(Form1->FStatusTool->text(), "Rectangle");
  QTest::keyClick(Form1->windowHandle(), Qt::Key_F);
  EXPECT_EQ(Current(), Form1->FTools[TForm1::tiFill]);
  // The filter line takes the letters.
  Form1->EditFilter->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), Form1->EditFilter);
  for (Qt::Key k : {Qt::Key_B, Qt::Key_L, Qt::Key_U, Qt::Key_P}) QTest::keyClick(Form1->windowHandle(), k);
  EXPECT_EQ(Form1->EditFilter->text(), "blup");
  EXPECT_EQ(Current(), Form1->FTools[TForm1::tiFill]);
  Form1->EditFilter->clear();
  // So does the grid's cell editor, opened by the letter itself.
  Form1->ShowParameters(Room->Params.get(), Room->Events.get(), std::string());
  Form1->XDBGrid1->setFocus();
  Form1->XDBGrid1->setCurrentIndex(Form1->GridModel->index(0, 1));
  QApplication::processEvents();
  QTest::keyClick(Form1->windowHandle(), Qt::Key_B);
  QApplication::processEvents();
  auto *line = qobject_cast<QLineEdit *>(QApplication::focusWidget());
  ASSERT_NE(line, nullptr);
  QTest::keyClick(Form1->windowHandle(), Qt::Key_L);
  EXPECT_TRUE(line->text().endsWith("bl")) << line->text().toStdString();
  EXPECT_EQ(Current(), Form1->FTools[TForm1::tiFill]);
  QTest::keyClick(Form1->windowHandle(), Qt::Key_Escape);
  // And the code editor, on the map's events.
  Form1->Bothmode1->trigger();
  QApplication::processEvents();
  ASSERT_TRUE(frmCodeEdit && frmCodeEdit->MemoEx1->isVisible());
  frmCodeEdit->MemoEx1->setFocus();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::focusWidget(), frmCodeEdit->MemoEx1);
  const bool readOnly = frmCodeEdit->MemoEx1->isReadOnly();
  QTest::keyClick(Form1->windowHandle(), Qt::Key_B);
  if (!readOnly) EXPECT_TRUE(frmCodeEdit->MemoEx1->toPlainText().contains('b'));
  EXPECT_EQ(Current(), Form1->FTools[TForm1::tiFill]);
}

// Each shape tool on each layer kind, dragged with the mouse on the 10 x 10
// map: exactly the expected bytes change, one undo step named after the tool
// gives every byte back and redo puts them again.
TEST_F(DrawOnSample, ShapesOnEachLayerKindChangeExactlyTheirCellsAndSides) {
  struct Case {
    const char *name;
    int tool, kind;
    int selected;  // browser node index; -2 "__ Clear __"
    QPoint from, to;  // canvas points
    std::function<void(TMap &)> prepare;
    std::function<void(std::string &)> expect;
    const char *undo;
  };
  auto cells = [](std::string &b, QRect r, int field, uint8_t v) {
    for (int x = r.left(); x <= r.right(); ++x)
      for (int y = r.top(); y <= r.bottom(); ++y) At(b, x, y, field) = v;
  };
  const Case cases[] = {
      {"rectangle floors", TForm1::tiRectangle, kiFloors, 1, Pt(2, 2), Pt(4, 3), nullptr,
       [&](std::string &b) { cells(b, QRect(2, 2, 3, 2), fFloor, 2); }, "Undo rectangle floors"},
      {"rectangle ceilings dragged backwards", TForm1::tiRectangle, kiCeilings, 0, Pt(4, 3), Pt(2, 2), nullptr,
       [&](std::string &b) { cells(b, QRect(2, 2, 3, 2), fCeiling, 1); }, "Undo rectangle ceilings"},
      {"rectangle objects take the cursor cell's orientation", TForm1::tiRectangle, kiObjects, 0, Pt(1, 1), Pt(2, 3),
       [](TMap &m) {
         m.CursorX = m.CursorY = 0;
         m.CellRef(0, 0).Orientation = 3;
       },
       [&](std::string &b) {
         cells(b, QRect(1, 1, 2, 3), fObject, 1);
         cells(b, QRect(1, 1, 2, 3), fOrientation, 3);
       },
       "Undo rectangle objects"},
      {"rectangle walls: the outline only", TForm1::tiRectangle, kiWalls, 0, Pt(2, 2), Pt(4, 3), nullptr,
       [&](std::string &b) {
         for (int x = 2; x <= 4; ++x) At(b, x, 3, fTop) = At(b, x, 2, fBottom) = 1;
         for (int y = 2; y <= 3; ++y) At(b, 4, y, fRight) = At(b, 2, y, fLeft) = 1;
       },
       "Undo rectangle walls"},
      {"rectangle with Clear clears the same cells", TForm1::tiRectangle, kiFloors, -2, Pt(1, 1), Pt(2, 2),
       [](TMap &m) {
         for (int x = 0; x < N; ++x)
           for (int y = 0; y < N; ++y) m.CellRef(x, y).Floor = 3;
       },
       [&](std::string &b) { cells(b, QRect(1, 1, 2, 2), fFloor, 0); }, "Undo rectangle floors"},
      {"rectangle walls with Clear clears the outline", TForm1::tiRectangle, kiWalls, -2, Pt(3, 3), Pt(3, 3),
       [](TMap &m) {
         for (int s = 0; s < 4; ++s) m.CellRef(3, 3).Wall[s] = m.CellRef(3, 4).Wall[s] = 2;
       },
       [&](std::string &b) {
         for (int f : {fTop, fRight, fBottom, fLeft}) At(b, 3, 3, f) = 0;
       },
       "Undo rectangle walls"},
      {"line floors", TForm1::tiLine, kiFloors, 1, Pt(1, 1), Pt(5, 3), nullptr,
       [&](std::string &b) {
         for (QPoint p : {QPoint(1, 1), QPoint(2, 2), QPoint(3, 2), QPoint(4, 3), QPoint(5, 3)}) At(b, p.x(), p.y(), fFloor) = 2;
       },
       "Undo line floors"},
      {"line walls keep the side picked at the press", TForm1::tiLine, kiWalls, 1, Pt(1, 1, C / 2, 3),
       Pt(4, 1, C / 2, C - 3), nullptr,
       [&](std::string &b) {
         for (int x = 1; x <= 4; ++x) At(b, x, 1, fTop) = 2;
       },
       "Undo line walls"},
      {"diagonal line of left walls", TForm1::tiLine, kiWalls, 0, Pt(1, 1, 3, C / 2), Pt(3, 3, C - 3, C / 2), nullptr,
       [&](std::string &b) {
         for (int i = 1; i <= 3; ++i) At(b, i, i, fLeft) = 1;
       },
       "Undo line walls"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    for (int x = 0; x < N; ++x)
      for (int y = 0; y < N; ++y) Room->CellRef(x, y) = TMapCell();
    Kind(c.kind);
    if (c.selected == -2) SelectClear();
    else Form1->SelectNodeByIndex(c.selected);
    if (c.prepare) c.prepare(*Room);
    Tool(c.tool);
    ASSERT_EQ(Current(), Form1->FTools[size_t(c.tool)]);
    const std::string before = Bytes(*Room);
    std::string expected = before;
    c.expect(expected);
    const int steps = Steps();
    Drag(c.from, c.to);
    EXPECT_EQ(Bytes(*Room), expected);
    EXPECT_EQ(Steps(), steps + 1);
    EXPECT_EQ(Form1->Undo1->text(), c.undo);
    EXPECT_TRUE(Room->Modified);
    Form1->Undo1->trigger();
    EXPECT_EQ(Bytes(*Room), before) << "undone byte for byte";
    Form1->Redo1->trigger();
    EXPECT_EQ(Bytes(*Room), expected);
  }
}

TEST_F(DrawOnSample, ARoomOnTheMapsEdgeUsesTheLastChosenFloorCeilingAndWall) {
  Kind(kiWalls);
  Form1->SelectNodeByIndex(1);
  Kind(kiCeilings);
  Form1->SelectNodeByIndex(0);
  Kind(kiFloors);
  Form1->SelectNodeByIndex(2);
  Tool(TForm1::tiRoom);
  ASSERT_EQ(Current(), Form1->FTools[TForm1::tiRoom]);
  const QString status = Form1->FStatusTool->text();
  EXPECT_TRUE(status.startsWith("Room: floor " + ToDisplay(Floors->Item(2)->Name))) << status.toStdString();
  EXPECT_TRUE(status.contains("ceiling " + ToDisplay(Ceilings->Item(0)->Name)));
  EXPECT_TRUE(status.contains("wall " + ToDisplay(Walls->Item(1)->Name)));
  const std::string before = Bytes(*Room);
  // Dragged past the top right corner: the room stops at the map's edges.
  Drag(Pt(7, 7), QPoint(N * C + 30, -20));
  std::string expected = before;
  for (int x = 7; x <= 9; ++x)
    for (int y = 7; y <= 9; ++y) {
      At(expected, x, y, fFloor) = 3;
      At(expected, x, y, fCeiling) = 1;
    }
  for (int i = 7; i <= 9; ++i) {
    At(expected, i, 9, fTop) = At(expected, i, 7, fBottom) = 2;
    At(expected, 9, i, fRight) = At(expected, 7, i, fLeft) = 2;
  }
  EXPECT_EQ(Bytes(*Room), expected);
  EXPECT_EQ(Form1->Undo1->text(), "Undo room");
  Form1->Undo1->trigger();
  EXPECT_EQ(Bytes(*Room), before);

  // A kind with nothing chosen is left alone: "__ Clear __" in the ceilings.
  Kind(kiCeilings);
  SelectClear();
  Kind(kiFloors);
  Tool(TForm1::tiRoom);
  Room->CellRef(1, 1).Ceiling = 2;
  EXPECT_TRUE(Form1->FStatusTool->text().contains("ceiling (none)"));
  Drag(Pt(1, 1), Pt(2, 1));
  EXPECT_EQ(Room->Cell(1, 1).Ceiling, 2);
  EXPECT_EQ(Room->Cell(2, 1).Ceiling, 0);
  EXPECT_EQ(Room->Cell(2, 1).Floor, 3);
  EXPECT_EQ(Room->Cell(2, 1).Wall[1], 2);
}

// A walled room (x 1..4, y 1..3) of floor 1; its left wall is stored on the
// outside cells' right sides, the others on the room's own cells. Inside,
// (4,3) has floor 2; outside the floor is 1 too.
class FillOnSample : public DrawOnSample {
protected:
  void SetUp() override {
    DrawOnSample::SetUp();
    for (int x = 0; x < N; ++x)
      for (int y = 0; y < N; ++y) Room->CellRef(x, y).Floor = 1;
    Room->CellRef(4, 3).Floor = 2;
    for (int x = 1; x <= 4; ++x) {
      Room->CellRef(x, 3).Wall[0] = 1;
      Room->CellRef(x, 1).Wall[2] = 1;
    }
    for (int y = 1; y <= 3; ++y) {
      Room->CellRef(4, y).Wall[1] = 1;
      Room->CellRef(0, y).Wall[1] = 1;  // the room's left wall, seen from outside
    }
    Kind(kiFloors);
    Form1->SelectNodeByIndex(4);  // floor 5
    Tool(TForm1::tiFill);
  }
  int CountFloor(uint8_t v) const {
    int n = 0;
    for (int x = 0; x < N; ++x)
      for (int y = 0; y < N; ++y) n += Room->Cell(x, y).Floor == v;
    return n;
  }
};

TEST_F(FillOnSample, AClickFillsTheRoomUpToItsWallsAndOtherFloors) {
  const std::string before = Bytes(*Room);
  Press(Pt(2, 2));
  Release(Pt(2, 2));
  // 12 cells of the room less the one of floor 2.
  EXPECT_EQ(CountFloor(5), 11);
  for (int x = 1; x <= 4; ++x)
    for (int y = 1; y <= 3; ++y) EXPECT_EQ(Room->Cell(x, y).Floor, x == 4 && y == 3 ? 2 : 5) << x << "," << y;
  EXPECT_EQ(Form1->Undo1->text(), "Undo fill floors");
  Form1->Undo1->trigger();
  EXPECT_EQ(Bytes(*Room), before);

  // A door: the bottom wall of (2,1) cleared. The fill goes out and fills the rest.
  Room->CellRef(2, 1).Wall[2] = 0;
  Form1->SelectNodeByIndex(4);  // the undo showed the cursor cell's floor in the browser
  Press(Pt(2, 2));
  Release(Pt(2, 2));
  EXPECT_EQ(CountFloor(5), N * N - 1);
  // Clicking where the chosen floor already is changes nothing and adds no step.
  const int steps = Steps();
  Press(Pt(6, 6));
  Release(Pt(6, 6));
  EXPECT_EQ(Steps(), steps);
}

TEST_F(FillOnSample, SpaceFillsFromTheCursorCell) {
  Room->CursorX = 4;
  Room->CursorY = 3;
  Key(Qt::Key_Space);
  EXPECT_EQ(Room->Cell(4, 3).Floor, 5);
  EXPECT_EQ(CountFloor(5), 1);
  // The arrows still move the cursor.
  Key(Qt::Key_Left);
  EXPECT_EQ(std::make_tuple(Room->CursorX, Room->CursorY), std::make_tuple(3, 3));
  Key(Qt::Key_Space);
  EXPECT_EQ(CountFloor(5), 12);  // the rest of the room
}

TEST_F(FillOnSample, TheWallsKindHasNoFill) {
  Kind(kiWalls);
  EXPECT_FALSE(Form1->FToolActions[TForm1::tiFill]->isEnabled());
  EXPECT_EQ(Current(), Form1->FTools[TForm1::tiPencil]);
  EXPECT_TRUE(Form1->FToolActions[TForm1::tiRectangle]->isEnabled());
}

TEST_F(DrawOnSample, KeyboardSpaceArrowsAndEnterDrawAShape) {
  Kind(kiFloors);
  Form1->SelectNodeByIndex(1);
  Tool(TForm1::tiRectangle);
  Room->CursorX = Room->CursorY = 1;
  const std::string before = Bytes(*Room);
  const int steps = Steps();
  Key(Qt::Key_Space);
  Key(Qt::Key_Right);
  Key(Qt::Key_Right);
  Key(Qt::Key_Up);
  // Nothing changes before the shape is drawn; the preview follows the other end.
  EXPECT_EQ(Bytes(*Room), before);
  ASSERT_NE(Shape(), nullptr);
  EXPECT_EQ(Shape()->anchor(), QPoint(1, 1));
  EXPECT_EQ(Shape()->end(), QPoint(3, 2));
  EXPECT_EQ(std::make_tuple(Room->CursorX, Room->CursorY), std::make_tuple(3, 2));
  EXPECT_TRUE(Shape()->previewCover().contains(CellRect(3, 2).center()));
  Key(Qt::Key_Return);
  for (int x = 0; x < N; ++x)
    for (int y = 0; y < N; ++y) EXPECT_EQ(Room->Cell(x, y).Floor, x >= 1 && x <= 3 && y >= 1 && y <= 2 ? 2 : 0);
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_TRUE(Shape()->previewCover().isEmpty());

  // Space draws too (a line, from the cursor where the rectangle ended).
  Tool(TForm1::tiLine);
  Key(Qt::Key_Space);
  Key(Qt::Key_Down);
  Key(Qt::Key_Down);
  Key(Qt::Key_Space);
  EXPECT_EQ(std::make_tuple(Room->Cell(3, 1).Floor, Room->Cell(3, 0).Floor), std::make_tuple(2, 2));
  EXPECT_EQ(Form1->Undo1->text(), "Undo line floors");
}

TEST_F(DrawOnSample, EscapeOrARightClickCancelsAndChangesNothing) {
  Kind(kiFloors);
  Form1->SelectNodeByIndex(1);
  Tool(TForm1::tiRectangle);
  const std::string before = Bytes(*Room);
  const int steps = Steps();
  // By keyboard.
  Room->CursorX = Room->CursorY = 2;
  Key(Qt::Key_Space);
  Key(Qt::Key_Right);
  Key(Qt::Key_Escape);
  EXPECT_FALSE(Shape()->busy());
  Key(Qt::Key_Return);  // nothing left to draw
  // By mouse: Escape while dragging; the rest of the drag draws nothing.
  Press(Pt(1, 1));
  MoveTo(Pt(4, 4));
  Key(Qt::Key_Escape);
  MoveTo(Pt(5, 5));
  Release(Pt(5, 5));
  // A right click while dragging.
  Press(Pt(1, 1));
  MoveTo(Pt(3, 3));
  Mouse(QEvent::MouseButtonPress, Qt::RightButton, Qt::LeftButton | Qt::RightButton, Pt(3, 3));
  Mouse(QEvent::MouseButtonRelease, Qt::RightButton, Qt::LeftButton, Pt(3, 3));
  Release(Pt(3, 3));
  EXPECT_EQ(Bytes(*Room), before);
  EXPECT_EQ(Steps(), steps);
  EXPECT_TRUE(Shape()->previewCover().isEmpty());
  // Another map shown drops a shape under way.
  Key(Qt::Key_Space);
  ASSERT_TRUE(Shape()->busy());
  Form1->ShowMap(Maps->Map(0));
  EXPECT_FALSE(Shape() && Shape()->busy());
}

TEST_F(DrawOnSample, ThePreviewRepaintsItsFrameAndTheDrawingOnlyTheChangedCells) {
  Kind(kiFloors);
  Form1->SelectNodeByIndex(1);
  Tool(TForm1::tiRectangle);
  Press(Pt(0, 0));
  MoveTo(Pt(8, 8));
  const QRegion moved = Repainted([&] { MoveTo(Pt(9, 9)); });
  // The old and the new frame, not the cells inside them.
  EXPECT_TRUE(moved.contains(CellRect(9, 5).center()));
  EXPECT_TRUE(moved.contains(CellRect(8, 5).center()));
  EXPECT_TRUE(moved.contains(CellRect(0, 5).center()));
  EXPECT_FALSE(moved.intersects(CellRect(4, 4)));
  EXPECT_FALSE(moved.intersects(CellRect(7, 2)));
  EXPECT_EQ(Room->Cell(4, 4).Floor, 0) << "nothing changes before the release";
  Release(Pt(9, 9));
  // A small shape: its cells are repainted, one rectangle of them (the cursor stays inside).
  Room->CursorX = 2;
  Room->CursorY = 4;
  const QRegion drawn = Repainted([&] { Drag(Pt(2, 2), Pt(3, 4)); });
  const QRect cells = CellRect(2, 4).united(CellRect(3, 2));
  EXPECT_TRUE(drawn.contains(cells));
  EXPECT_EQ(drawn.boundingRect(), cells);
}

// Where the shape tools cannot act they are disabled, and a tool that was
// chosen gives way to the Pencil.
TEST_F(DrawOnSample, ShapeToolsAreOffForPlacedThingsLibModeAndThePlaceholder) {
  struct Case {
    const char *name;
    std::function<void()> enter;
  } cases[] = {
      {"items", [&] { Kind(kiItems); }},
      {"monsters", [&] { Kind(kiMonsters); }},
      {"NPCs", [&] { Kind(kiNPCs); }},
      {"Lib mode", [&] {
         Kind(kiWalls);
         Form1->LibEditmode1->trigger();
       }},
      {"no map", [&] {
         Kind(kiFloors);
         Form1->ShowMap(nullptr);
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Kind(kiFloors);
    Tool(TForm1::tiRectangle);
    ASSERT_EQ(Current(), Form1->FTools[TForm1::tiRectangle]);
    c.enter();
    EXPECT_EQ(Current(), Form1->FTools[TForm1::tiPencil]);
    EXPECT_EQ(Form1->FStatusTool->text(), "Pencil");
    for (int id : {TForm1::tiRectangle, TForm1::tiLine, TForm1::tiFill, TForm1::tiRoom})
      EXPECT_FALSE(Form1->FToolActions[size_t(id)]->isEnabled()) << id;
    EXPECT_TRUE(Form1->FToolActions[TForm1::tiPencil]->isEnabled());
    Tool(TForm1::tiRoom);
    EXPECT_EQ(Current(), Form1->FTools[TForm1::tiPencil]);
    if (EditorMode == TEditorMode::Lib) Form1->LibEditmode1->trigger();
  }
}

// A second editor on a project another one holds draws nothing.
class DrawReadOnly : public DrawOnSample {
protected:
  void SetUp() override {
    EditorOnSample::SetUp();
    ASSERT_TRUE(FSecond.Hold(Project() + "/"));
    dialogs->ExpectChoice(0, QString("This project is open in another editor (process %1).")
                                 .arg(QCoreApplication::applicationPid()));
    Start({Project()});
    ASSERT_TRUE(Form1->FReady);
    ASSERT_TRUE(Form1->FAutosave->ReadOnly());
    Form1->SpinEdit1->setValue(2);
    Room = Maps->Map(0);
    Form1->ShowMap(Room);
  }
  TSecondEditor FSecond;
};

TEST_F(DrawReadOnly, ShapesAndFillsAreRefused) {
  Kind(kiFloors);
  Form1->SelectNodeByIndex(1);
  Room->CursorX = Room->CursorY = 0;
  const std::string before = Bytes(*Room);
  for (int id : {TForm1::tiRectangle, TForm1::tiLine, TForm1::tiRoom, TForm1::tiFill}) {
    SCOPED_TRACE(id);
    Tool(id);
    dialogs->ExpectMessage(DialogService::Ok, "read-only");
    Drag(QPoint(5, Room->SizeY * C - 5), QPoint(3 * C, Room->SizeY * C - 3 * C));
    EXPECT_TRUE(dialogs->Pending().empty());
    dialogs->ExpectMessage(DialogService::Ok, "read-only");
    Key(Qt::Key_Space);
    Key(Qt::Key_Return);
    EXPECT_TRUE(dialogs->Pending().empty());
  }
  EXPECT_EQ(Bytes(*Room), before);
}
