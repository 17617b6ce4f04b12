// Editing on the map canvas: presses by kind and button, drags, strokes,
// keyboard steps, drops of placed things and events, monster areas, pattern
// painting and the palette, on a small map of the sample project.
#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QListWidget>
#include <QMenu>
#include <QPaintEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTreeWidget>
#include <QKeyEvent>
#include <QMouseEvent>

#include "editorfixture.h"
#include "paintspy.h"
#include "mainwindow/tmapcanvas.h"
#include "script/tfrmcodeedit.h"
#include "world/elementkinds.h"
#include "world/tmap.h"
#include "world/tplaced.h"

namespace {

// The side of one map cell in canvas pixels while the zoom spin box holds 2; ViewFollows computes
// the same size as 13 * MapZoom, so 13 * 2 = 26.
constexpr int C = 26;  // zoom 2
}  // namespace

// A new 10 x 10 map "Room" in the sample project, shown at zoom 2.
class CanvasOnSample : public EditorOnSample {
protected:
  // The order matters: the zoom is set before Room is shown, so the canvas is laid out with cells
  // of C pixels. The spy is installed last, on the canvas widget itself, so Repainted sees only
  // that widget's paint events.
  void SetUp() override {
    EditorOnSample::SetUp();
    StartOnSample();
    Form1->resize(1200, 900);
    Form1->SpinEdit1->setValue(2);
    // Maps holds the new map and the fixture keeps only a raw pointer to it. The cast relies on
    // Add returning the TMap it was given.
    Room = static_cast<TMap *>(Maps->Add(TMap::CreateNew("Room", Maps.get(), 10, 10)));
    Form1->RefreshMapList();
    Form1->ShowMap(Room);
    Form1->Image1->installEventFilter(&Spy);
  }
  // SelectKind may leave another map on the canvas, so Room is shown again whenever FMap no longer
  // points to it. Otherwise later clicks would land on a different map.
  void Kind(int kind) {
    Form1->SelectKind(kind);
    if (Form1->FMap != Room) Form1->ShowMap(Room);
  }
  // The canvas point of a cell's inside, (dx, dy) pixels from its top-left corner.
  static QPoint At(int x, int y, int dx = C / 2, int dy = C / 2) { return QPoint(x * C + dx, (9 - y) * C + dy); }
  // A real press and release on the canvas widget.
  void Click(Qt::MouseButton b, QPoint p) {
    // The global position is derived from the widget, so the event carries a consistent pair of
    // local and global points.
    const QPointF global = Form1->Image1->mapToGlobal(QPointF(p));
    // The press carries b both as the changed button and in the held buttons. The release holds no
    // buttons, as a real release would.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), global, b, b, Qt::NoModifier);
    QApplication::sendEvent(Form1->Image1, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), global, b, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(Form1->Image1, &release);
  }
  // Only a press is sent; the tests here check what the canvas does on KeyPress.
  static void Key(QWidget *w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
  }
  void SelectFirstNode() { Form1->TreeView1->setCurrentItem(Form1->TreeView1->topLevelItem(0)); }
  // Scans the browser's top-level nodes for the one tagged TagClear in its UserRole data. If
  // several match, the last one stays selected; if none match, the selection is left as it was.
  void SelectClear() {
    for (int i = 0; i < Form1->TreeView1->topLevelItemCount(); ++i)
      if (Form1->TreeView1->topLevelItem(i)->data(0, Qt::UserRole).toInt() == TForm1::TagClear)
        Form1->TreeView1->setCurrentItem(Form1->TreeView1->topLevelItem(i));
  }
  // The first processEvents flushes paints that are already pending, so they are not counted. The
  // second lets the paints caused by the action reach the spy.
  QRegion Repainted(const std::function<void()> &action) {
    QApplication::processEvents();
    Spy.Painted = QRegion();
    action();
    QApplication::processEvents();
    return Spy.Painted;
  }
  // The cell's rectangle on the canvas. Rows are flipped because map y counts up from the bottom
  // of the 10-row map: CellRect(1, 0) is (26, 234, 26, 26).
  static QRect CellRect(int x, int y) { return QRect(x * C, (9 - y) * C, C, C); }
  // The position of the named wall in the Walls library, which is also the index passed to
  // SelectNodeByIndex.
  static int WallIndex(const char *name) { return Walls->IndexOfName(name); }

  TMap *Room = nullptr;
  PaintSpy Spy;
};

TEST_F(CanvasOnSample, ClickHitsTheCellAndSideOfTheLayout) {
  Kind(kiWalls);
  Form1->SelectNodeByIndex(0);
  int x = -1, y = -1, side = -1;
  // (30, 236) lies in column 30 / 26 = 1 and pixel row 236 / 26 = 9, so map y is 9 - 9 = 0. It is
  // 2 pixels below the cell's top edge at 234, which gives side 0.
  ASSERT_TRUE(Room->HitTest(QPoint(30, 236), x, y, side));
  EXPECT_EQ(std::tie(x, y, side), std::make_tuple(1, 0, 0));
  // (30, 250) is 4 pixels from the cell's left edge at 26 and 16 below its top, so the left side,
  // 3, is nearest.
  ASSERT_TRUE(Room->HitTest(QPoint(30, 250), x, y, side));
  EXPECT_EQ(std::tie(x, y, side), std::make_tuple(1, 0, 3));
  Click(Qt::LeftButton, QPoint(30, 250));
  // With node 0 selected, the stored wall byte is 1: a layer byte holds the node index plus one,
  // and 0 means empty.
  EXPECT_EQ(Room->Cell(1, 0).Wall[3], 1);
  EXPECT_EQ(Room->Cell(1, 0).Wall[0], 0);
  EXPECT_EQ(std::tie(Room->CursorX, Room->CursorY, Room->CursorSide), std::make_tuple(1, 0, 3));
  EXPECT_TRUE(Room->Modified);
  EXPECT_TRUE(Form1->FModified);
  // The grid follows the cursor.
  EXPECT_EQ(PositionSuffix, "[1,0,3]");
}

// Each case sets one layer byte of cell (4, 4) and one browser selection, then clicks the cell.
// Byte values follow index + 1, so a selection of 1 writes 2. The right button picks the byte back
// as selection 0 from byte 1.
TEST_F(CanvasOnSample, PressByKindButtonAndByte) {
  struct Case {
    int kind;
    Qt::MouseButton button;
    uint8_t before;   // the layer byte before the press
    int selected;     // the browser's selection (-2: "__ Clear __")
    uint8_t after;
    int selectedAfter;  // SelectedIndex after the press (-3: the first node's)
  };
  // A left press toggles: it sets the byte, clears it when it already holds the selected element,
  // and replaces any other value. With "__ Clear __" selected, a left press empties the layer and
  // SelectedIndex reads -1.
  const Case cases[] = {
      {kiFloors, Qt::LeftButton, 0, 1, 2, 1},       // set
      {kiFloors, Qt::LeftButton, 2, 1, 0, 1},       // the same element again: cleared
      {kiFloors, Qt::LeftButton, 5, 1, 2, 1},       // another element: replaced
      {kiCeilings, Qt::LeftButton, 1, -2, 0, -1},   // "__ Clear __"
      {kiObjects, Qt::RightButton, 1, -2, 1, 0},    // pick
      {kiFloors, Qt::RightButton, 0, 1, 0, -3},     // pick off an empty layer: the first node
      {kiFloors, Qt::MiddleButton, 3, 1, 3, 1},     // nothing
      {kiItems, Qt::LeftButton, 0, 0, 0, 0},        // no layer byte: only the cursor
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "kind " << c.kind << " button " << int(c.button) << " byte " << int(c.before));
    Kind(c.kind);
    if (c.selected == -2) SelectClear();
    else Form1->SelectNodeByIndex(c.selected);
    // The cursor starts at (0, 0) so the check below can show that the press moved it. The middle
    // button is left out of that check because it pans instead of editing.
    Room->CursorX = Room->CursorY = 0;
    TMapCell &cell = Room->CellRef(4, 4);
    // Objects and items both point at Object. For items the byte is never checked, since that kind
    // writes no layer byte.
    uint8_t *byte = c.kind == kiFloors ? &cell.Floor : c.kind == kiCeilings ? &cell.Ceiling : &cell.Object;
    *byte = c.before;
    Click(c.button, At(4, 4));
    if (c.kind != kiItems) EXPECT_EQ(*byte, c.after);
    // -3 stands for the first top-level node, whose index depends on the sample project's tree, so
    // it is looked up here.
    EXPECT_EQ(Form1->SelectedIndex(),
              c.selectedAfter == -3 ? TForm1::NodeIndex(Form1->TreeView1->topLevelItem(0)) : c.selectedAfter);
    if (c.button != Qt::MiddleButton) EXPECT_EQ(std::tie(Room->CursorX, Room->CursorY), std::make_tuple(4, 4));
  }
}

TEST_F(CanvasOnSample, MiddleDragPansTheViewWithTheMouse) {
  // A 100 x 100 map at 26 pixels a cell is far taller than the view, giving the vertical scroll
  // bar room to move.
  Room->Resize(100, 100);
  Form1->ShowMap(Room);
  QScrollBar *v = Form1->ScrollBox2->verticalScrollBar();
  ASSERT_GT(v->maximum(), 200);
  v->setValue(100);
  Form1->Image1MouseDown(Qt::MiddleButton, QPoint(300, 400));
  // The mouse moves up by 50 pixels, and the view scrolls down by the same 50 pixels: 100 becomes
  // 150.
  Form1->Image1MouseMove(Qt::MiddleButton, QPoint(300, 350));
  EXPECT_EQ(v->value(), 150);
  // A huge move clamps at the scroll bar's maximum instead of overflowing.
  Form1->Image1MouseMove(Qt::MiddleButton, QPoint(300, 400 - 100000));
  EXPECT_EQ(v->value(), v->maximum());
  // (11, 84) is the press cell: 300 / 26 = 11, and pixel row 400 / 26 = 15 gives 99 - 15 = 84.
  // Panning left it unpainted.
  EXPECT_EQ(Room->Cell(11, 84).Floor, 0);
}

// Node 2 gives wall byte 3. The press near the right edge of (0, 5) picks side 1. The moves pass
// near the top edge, the bottom edge and the left edge of the next cells, yet each cell still gets
// only side 1.
TEST_F(CanvasOnSample, WallDragKeepsThePressSideWhateverTriangleIsCrossed) {
  Kind(kiWalls);
  Form1->SelectNodeByIndex(2);
  // Right side of cell (0,5), then along the row through the top and bottom triangles.
  Form1->Image1MouseDown(Qt::LeftButton, At(0, 5, C - 2, C / 2));
  Form1->Image1MouseMove(Qt::LeftButton, At(1, 5, C / 2, 2));
  Form1->Image1MouseMove(Qt::LeftButton, At(2, 5, C / 2, C - 2));
  Form1->Image1MouseMove(Qt::LeftButton, At(3, 5, 2, C / 2));
  Form1->Image1MouseUp();
  for (int x = 0; x <= 3; ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(Room->Cell(x, 5).Wall[1], 3);
    EXPECT_EQ(Room->Cell(x, 5).Wall[0] + Room->Cell(x, 5).Wall[2] + Room->Cell(x, 5).Wall[3], 0);
  }
  EXPECT_EQ(Room->CursorSide, 1);
}

// Floor 1 is node 0's own byte, so the press toggles (2, 2) off. The drag that follows only
// places: (3, 2) keeps its 1, (4, 2) gets it, and returning to (2, 2) sets it again instead of
// toggling.
TEST_F(CanvasOnSample, DragAfterARemovingClickPlacesWithoutRemoving) {
  Kind(kiFloors);
  Form1->SelectNodeByIndex(0);
  Room->CellRef(2, 2).Floor = 1;
  Room->CellRef(3, 2).Floor = 1;
  Form1->Image1MouseDown(Qt::LeftButton, At(2, 2));
  EXPECT_EQ(Room->Cell(2, 2).Floor, 0);  // the click removed it
  Form1->Image1MouseMove(Qt::LeftButton, At(3, 2));
  Form1->Image1MouseMove(Qt::LeftButton, At(4, 2));
  Form1->Image1MouseMove(Qt::LeftButton, At(2, 2));
  Form1->Image1MouseUp();
  for (int x = 2; x <= 4; ++x) EXPECT_EQ(Room->Cell(x, 2).Floor, 1) << x;
}

// The move from (0, 0) to (9, 0) arrives as one sample, yet the stroke fills the nine cells
// between them.
TEST_F(CanvasOnSample, AStrokeFillsTheCellsBetweenSamples) {
  Kind(kiFloors);
  Form1->SelectNodeByIndex(1);
  Form1->Image1MouseDown(Qt::LeftButton, At(0, 0));
  Form1->Image1MouseMove(Qt::LeftButton, At(9, 0));  // one merged sample, nine cells on
  Form1->Image1MouseMove(Qt::LeftButton, At(9, 6));
  Form1->Image1MouseMove(Qt::LeftButton, At(5, 9));  // a slanted jump
  Form1->Image1MouseUp();
  for (int x = 0; x <= 9; ++x) EXPECT_EQ(Room->Cell(x, 0).Floor, 2) << x;
  for (int y = 0; y <= 6; ++y) EXPECT_EQ(Room->Cell(9, y).Floor, 2) << y;
  // The jump from (9, 6) to (5, 9) crosses five columns, 5 to 9, and paints one cell in each. Any
  // extra cell in the 5 x 4 block would show up in this count.
  int slanted = 0;
  for (int x = 5; x <= 9; ++x)
    for (int y = 6; y <= 9; ++y) slanted += Room->Cell(x, y).Floor == 2;
  EXPECT_EQ(slanted, 5);  // (9,6) and four more: one per column of the jump
  EXPECT_EQ(Room->Cell(5, 9).Floor, 2);
  EXPECT_EQ(Room->Cell(4, 4).Floor, 0);
}

// Plain arrows only move the cursor. Shift with an arrow also paints the target with the selected
// element, node 1 giving byte 2. At the map's edge the cursor stays put, and shift paints nothing
// there.
TEST_F(CanvasOnSample, KeyboardStepsWithAndWithoutShift) {
  struct Case {
    int x, y;
    int key;
    bool shift;
    int toX, toY;
    uint8_t floorAtTarget;  // after the step; the target starts empty
  };
  const Case cases[] = {
      {4, 4, Qt::Key_Up, false, 4, 5, 0},     {4, 4, Qt::Key_Down, false, 4, 3, 0},
      {4, 4, Qt::Key_Left, false, 3, 4, 0},   {4, 4, Qt::Key_Right, true, 5, 4, 2},
      {9, 4, Qt::Key_Right, false, 9, 4, 0},  {0, 0, Qt::Key_Down, false, 0, 0, 0},
      {9, 9, Qt::Key_Up, true, 9, 9, 0},      {0, 0, Qt::Key_Left, true, 0, 0, 0},
  };
  Kind(kiFloors);
  Form1->SelectNodeByIndex(1);
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " key " << c.key << " shift " << c.shift);
    // Floors are cleared before every case, so floorAtTarget shows only what that one step
    // painted.
    for (int x = 0; x < 10; ++x)
      for (int y = 0; y < 10; ++y) Room->CellRef(x, y).Floor = 0;
    Room->CursorX = c.x;
    Room->CursorY = c.y;
    EXPECT_TRUE(Form1->ListBox1KeyDown(c.key, c.shift ? Qt::ShiftModifier : Qt::NoModifier));
    EXPECT_EQ(std::tie(Room->CursorX, Room->CursorY), std::tie(c.toX, c.toY));
    EXPECT_EQ(Room->Cell(c.toX, c.toY).Floor, c.floorAtTarget);
  }
  // Shift with an arrow at the edge, again and again: the edge cell keeps what it has.
  Room->CursorX = 9;
  // At (9, 3), shift right cannot move, and the edge cell stays 0.
  Room->CursorY = 3;
  Form1->ListBox1KeyDown(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(Room->Cell(9, 3).Floor, 0);
  Room->CursorX = 8;
  // From (8, 3) the step moves onto (9, 3) and paints it. The repeated presses at the edge below
  // then leave the 2 alone instead of toggling it off.
  Form1->ListBox1KeyDown(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(Room->Cell(9, 3).Floor, 2);
  for (int i = 0; i < 3; ++i) Form1->ListBox1KeyDown(Qt::Key_Right, Qt::ShiftModifier);
  EXPECT_EQ(Room->Cell(9, 3).Floor, 2);
  // Side keys in the wall kind; Ctrl and Lib mode leave the keys alone.
  Kind(kiWalls);
  // In the wall kind, Home, PageUp, PageDown and End choose sides 0 to 3 of the cursor cell.
  const std::pair<int, int> sides[] = {{Qt::Key_Home, 0}, {Qt::Key_PageUp, 1}, {Qt::Key_PageDown, 2}, {Qt::Key_End, 3}};
  for (auto [key, side] : sides) {
    EXPECT_TRUE(Form1->ListBox1KeyDown(key, Qt::NoModifier));
    EXPECT_EQ(Room->CursorSide, side);
  }
  // A false result means the key was not handled: Ctrl with an arrow, and a letter.
  EXPECT_FALSE(Form1->ListBox1KeyDown(Qt::Key_Left, Qt::ControlModifier));
  EXPECT_FALSE(Form1->ListBox1KeyDown(Qt::Key_A, Qt::NoModifier));
}

TEST_F(CanvasOnSample, ArrowKeysReachTheCanvasWhileTheBrowserHasTheFocus) {
  Kind(kiItems);
  // The window is made active so the focus checks below can report true.
  Form1->activateWindow();
  QApplication::setActiveWindow(Form1);
  Click(Qt::LeftButton, At(3, 3));
  EXPECT_TRUE(Form1->TreeView1->hasFocus());  // the press gave it the focus
  QTreeWidgetItem *node = Form1->TreeView1->currentItem();
  // The Right key is sent to the tree, yet it moves the canvas cursor from (3, 3) to (4, 3) and
  // leaves the tree's current node where it was.
  Key(Form1->TreeView1, Qt::Key_Right);
  EXPECT_EQ(std::tie(Room->CursorX, Room->CursorY), std::make_tuple(4, 3));
  EXPECT_EQ(Form1->TreeView1->currentItem(), node);  // the tree did not move
  EXPECT_TRUE(Form1->TreeView1->hasFocus());
  // The same keys in the element list.
  Key(Form1->ListBox2, Qt::Key_Down);
  // Down moves the cursor from (4, 3) to (4, 2).
  EXPECT_EQ(std::tie(Room->CursorX, Room->CursorY), std::make_tuple(4, 2));
}

TEST_F(CanvasOnSample, NothingEditsThePlaceholderMap) {
  // With no map, the canvas shows FEmptyMap, a placeholder that every edit path must leave alone.
  Form1->ShowMap(nullptr);
  TMap *empty = Form1->FEmptyMap.get();
  ASSERT_EQ(Form1->FMap, empty);
  for (int kind : {kiWalls, kiFloors, kiItems, kiMonsters}) {
    SCOPED_TRACE(kind);
    Form1->SelectKind(kind);
    // SelectKind may show another map, so the placeholder is shown again before each round.
    Form1->ShowMap(nullptr);
    Form1->SelectNodeByIndex(0);
    Form1->FModified = false;
    // The point lies inside the placeholder's bottom-left cell, (0, 0).
    Click(Qt::LeftButton, QPoint(5, empty->SizeY * C - 5));
    EXPECT_FALSE(Form1->ListBox1KeyDown(Qt::Key_Up, Qt::ShiftModifier));
    EXPECT_FALSE(Form1->ListBox2DragOver(Form1->TreeView1, Form1->Image1));
    Form1->ListBox2DragDrop(Form1->TreeView1, Form1->Image1, QPoint(5, 5));
    EXPECT_FALSE(Form1->FModified);
  }
  EXPECT_FALSE(empty->Modified);
  EXPECT_EQ(empty->Items->Count(), 0);
  EXPECT_EQ(empty->Monsters->Count(), 0);
  // These are the bytes of cell (0, 0) that the click could have set.
  EXPECT_EQ(empty->Cell(0, 0).Floor + empty->Cell(0, 0).Wall[0] + empty->Cell(0, 0).Wall[3], 0);
}

TEST_F(CanvasOnSample, ItemsAreDroppedFromTheBrowserAndDraggedAlong) {
  Kind(kiItems);
  Form1->SelectNodeByIndex(0);
  // Dragging a browser node over the canvas is accepted in the items kind. The drop at (2, 3) adds
  // an item of the first item definition and counts it in the cell.
  ASSERT_TRUE(Form1->ListBox2DragOver(Form1->TreeView1, Form1->Image1));
  Form1->ListBox2DragDrop(Form1->TreeView1, Form1->Image1, At(2, 3));
  ASSERT_EQ(Room->Items->Count(), 1);
  TItem *item = Room->Items->Item(0);
  EXPECT_EQ(std::tie(item->X, item->Y), std::make_tuple(2, 3));
  EXPECT_EQ(item->Def, ItemDefs->Item(0));
  EXPECT_EQ(Room->Cell(2, 3).ItemCount, 1);
  EXPECT_EQ(std::tie(Room->CursorX, Room->CursorY), std::make_tuple(2, 3));
  EXPECT_EQ(Form1->FCurrent, item);  // the element list shows it
  // A left drag from its cell moves it along.
  Form1->Image1MouseDown(Qt::LeftButton, At(2, 3));
  Form1->Image1MouseMove(Qt::LeftButton, At(3, 3));
  Form1->Image1MouseMove(Qt::LeftButton, At(5, 4));
  Form1->Image1MouseUp();
  EXPECT_EQ(std::tie(item->X, item->Y), std::make_tuple(5, 4));
  EXPECT_EQ(Room->Cell(2, 3).ItemCount, 0);
  EXPECT_EQ(Room->Cell(5, 4).ItemCount, 1);
  // A drag that starts on another cell leaves it where it is.
  Form1->Image1MouseDown(Qt::LeftButton, At(0, 0));
  // The item becomes current only after the press, and it still does not move; what a drag carries
  // is decided at the press.
  Form1->FCurrent = item;  // even while it is still the current element
  Form1->Image1MouseMove(Qt::LeftButton, At(1, 0));
  Form1->Image1MouseUp();
  EXPECT_EQ(std::tie(item->X, item->Y), std::make_tuple(5, 4));
  // The element list takes a drop from the browser on the cursor cell, not its own entries.
  Form1->SelectNodeByIndex(0);
  // The element list refuses its own entries. A browser drop on it places the item at the cursor
  // cell, (0, 0) after the press above.
  EXPECT_FALSE(Form1->ListBox2DragOver(Form1->ListBox2, Form1->ListBox2));
  Form1->ListBox2DragDrop(Form1->TreeView1, Form1->ListBox2, QPoint());
  EXPECT_EQ(Room->Cell(0, 0).ItemCount, 1);
}

TEST_F(CanvasOnSample, MonstersAreDroppedMovedAndSized) {
  Kind(kiMonsters);
  Form1->SelectNodeByIndex(0);
  // Dropping a monster definition at (2, 2) creates a monster there and makes it the current
  // element.
  Form1->ListBox2DragDrop(Form1->TreeView1, Form1->Image1, At(2, 2));
  ASSERT_EQ(Room->Monsters->Count(), 1);
  TMonster *m = Room->Monsters->Monster(0);
  ASSERT_EQ(Form1->FCurrent, m);
  // Right drag: the first corner stays, the opposite one follows the mouse.
  QRegion painted = Repainted([&] {
    Form1->Image1MouseDown(Qt::RightButton, At(2, 2));
    Form1->Image1MouseMove(Qt::RightButton, At(4, 3));
  });
  // The first two fields are Left and Top. sizeX is 4 - 2 = 2 and sizeY is 3 - 2 = 1, and the x
  // parameter follows Left.
  EXPECT_EQ(m->Area, (TArea{2, 2, 4, 3}));
  EXPECT_EQ(m->Params->GetValue("sizeX"), "2");
  EXPECT_EQ(m->Params->GetValue("sizeY"), "1");
  EXPECT_EQ(m->Params->GetValue("x"), "2");
  // The repainted region covers the whole new area, from cell (2, 2) to cell (4, 3).
  EXPECT_TRUE(painted.contains(CellRect(4, 3).united(CellRect(2, 2))));
  Form1->Image1MouseMove(Qt::RightButton, At(0, 3));
  Form1->Image1MouseUp();
  // Dragging left of the fixed corner, to column 0, clamps Right to Left instead of flipping the
  // area, and sizeX becomes 0.
  EXPECT_EQ(m->Area, (TArea{2, 2, 2, 3}));  // never narrower than one cell
  EXPECT_EQ(m->Params->GetValue("sizeX"), "0");
  // A right drag that starts beside the monster sizes nothing.
  Form1->Image1MouseDown(Qt::RightButton, At(7, 7));
  Form1->FCurrent = m;
  Form1->Image1MouseMove(Qt::RightButton, At(8, 8));
  Form1->Image1MouseUp();
  EXPECT_EQ(m->Area, (TArea{2, 2, 2, 3}));
  // A left drag moves it by the cursor's offset and keeps it whole on the map.
  Room->CursorX = 2;
  Room->CursorY = 3;
  Form1->RefreshElementList();
  ASSERT_EQ(Form1->FCurrent, m);
  Form1->Image1MouseDown(Qt::LeftButton, At(2, 3));
  // The mouse moves by (+3, +1) from the cursor, so {2, 2, 2, 3} becomes {5, 3, 5, 4}, and y reads
  // 3.
  Form1->Image1MouseMove(Qt::LeftButton, At(5, 4));
  EXPECT_EQ(m->Area, (TArea{5, 3, 5, 4}));
  EXPECT_EQ(m->Params->GetValue("y"), "3");
  // An offset of (+7, -3) would push Top to -1, so the area is kept whole on the map at {9, 0, 9,
  // 1}.
  Form1->Image1MouseMove(Qt::LeftButton, At(9, 0));
  Form1->Image1MouseUp();
  EXPECT_EQ(m->Area, (TArea{9, 0, 9, 1}));
  EXPECT_TRUE(Room->Modified);
}

TEST_F(CanvasOnSample, NpcDropPutsTheNpcOnTheMap) {
  Kind(kiNPCs);
  ASSERT_GT(PlacedNPCs->Count(), 0);
  Form1->SelectNodeByIndex(0);
  // Selecting an NPC node makes FEdited that NPC, and the drop moves it rather than creating a
  // copy.
  auto *npc = dynamic_cast<TNPC *>(Form1->FEdited);
  ASSERT_NE(npc, nullptr);
  Form1->ListBox2DragDrop(Form1->TreeView1, Form1->Image1, At(6, 1));
  EXPECT_EQ(std::tie(npc->Area.Left, npc->Area.Top), std::make_tuple(6, 1));
  EXPECT_EQ(npc->Params->GetValue("map"), "Room");
  EXPECT_TRUE(Form1->FModified);
}

class EventDrop : public CanvasOnSample {
protected:
  // Stores an event with the body "code" under the given name on Room, then opens the code editor
  // on Room's events with that event current.
  void Open(const std::string &name) {
    Room->Events->SetValue(name, "code");
    frmCodeEdit->StoreAndOpenEvents(Room, Room->Events.get(), name);
    ASSERT_EQ(frmCodeEdit->CurrentEventName, name);
  }
};

// An event name may end in a place: [x,y], or [x,y,side] in the wall kind. A drop replaces that
// place with the drop cell, or appends one when the name has none, or an unreadable one such as
// "odd[x,5]". Both the new cell and any old cell are redrawn.
TEST_F(EventDrop, NamesAndRedraws) {
  struct Case {
    int kind;
    std::string old;
    QPoint drop;
    std::string renamed;
    int oldX, oldY;  // -1: no old cell to redraw
  };
  const Case cases[] = {
      {kiFloors, "open[2,5]", At(4, 1), "open[4,1]", 2, 5},
      {kiWalls, "open[2,5]", At(4, 1, 2, C / 2), "open[4,1,3]", 2, 5},
      {kiWalls, "hit[3,4,1]", At(7, 0, C / 2, 2), "hit[7,0,0]", 3, 4},
      {kiCeilings, "plain", At(0, 9), "plain[0,9]", -1, -1},
      {kiObjects, "odd[x,5]", At(1, 1), "odd[1,1]", -1, -1},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.old);
    Kind(c.kind);
    Open(c.old);
    ASSERT_TRUE(Form1->ListBox2DragOver(frmCodeEdit->ComboBox2, Form1->Image1));
    // Dropping the event list on the element list is refused.
    EXPECT_FALSE(Form1->ListBox2DragOver(frmCodeEdit->ComboBox2, Form1->ListBox2));
    // Both flags are cleared so the checks below prove that the drop itself set them.
    Form1->FModified = false;
    Room->Modified = false;
    const QRegion painted = Repainted([&] { Form1->ListBox2DragDrop(frmCodeEdit->ComboBox2, Form1->Image1, c.drop); });
    EXPECT_EQ(Room->Events->IndexOfName(c.old), -1);
    EXPECT_GE(Room->Events->IndexOfName(c.renamed), 0);
    EXPECT_EQ(Room->Events->GetValue(c.renamed), "code");
    EXPECT_TRUE(Form1->FModified);
    EXPECT_TRUE(Room->Modified);
    int x = 0, y = 0, side = 0;
    // The redrawn cell is the drop cell as HitTest reads it: (4, 1) for At(4, 1), whose side only
    // the wall names use.
    Room->HitTest(c.drop, x, y, side);
    EXPECT_TRUE(painted.contains(CellRect(x, y)));
    if (c.oldX >= 0) EXPECT_TRUE(painted.contains(CellRect(c.oldX, c.oldY)));
  }
}

TEST_F(EventDrop, RefusedUnlessTheCodeEditorShowsTheMapsEventsOrWhenTheNameIsTaken) {
  Kind(kiFloors);
  Open("a[1,1]");
  // "a[3,3]" is already taken, so the drop shows a message containing "already exists". Both
  // events keep their names and bodies.
  Room->Events->SetValue("a[3,3]", "other");
  dialogs->ExpectMessage(DialogService::Ok, "already exists");
  Form1->ListBox2DragDrop(frmCodeEdit->ComboBox2, Form1->Image1, At(3, 3));
  EXPECT_TRUE(dialogs->Pending().empty());
  EXPECT_GE(Room->Events->IndexOfName("a[1,1]"), 0);
  EXPECT_EQ(Room->Events->GetValue("a[3,3]"), "other");
  // The code editor on another element's events.
  TListedItem *wall = Walls->Item(0);
  // With the code editor on a wall's events instead of Room's, the canvas refuses event drops.
  frmCodeEdit->StoreAndOpenEvents(wall, wall->Events.get(), std::string());
  EXPECT_FALSE(Form1->ListBox2DragOver(frmCodeEdit->ComboBox2, Form1->Image1));
  // Foreign drags (another program's text has no source) are refused.
  EXPECT_FALSE(Form1->ListBox2DragOver(nullptr, Form1->Image1));
}

// Only a well-formed place inside the 10 x 10 map moves the cursor. A name without a side sets
// side 0. Rejected: no brackets, x or y of 10, side 4, a space, a negative number and a missing
// closing bracket.
TEST_F(EventDrop, JumpToEventCellParsesThePlace) {
  struct Case {
    std::string name;
    bool moves;
    int x, y, side;
  };
  const Case cases[] = {
      {"hit[3,4,1]", true, 3, 4, 1}, {"open[2,5]", true, 2, 5, 0}, {"plain", false, 0, 0, 0},
      {"far[3,10]", false, 0, 0, 0}, {"side[1,1,4]", false, 0, 0, 0}, {"sp[ 1,2]", false, 0, 0, 0},
      {"neg[-1,2]", false, 0, 0, 0}, {"cut[1,2", false, 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    Open(c.name);
    // The cursor starts at (8, 8) on side 2, so a rejected name shows as no change at all.
    Room->CursorX = 8;
    Room->CursorY = 8;
    Room->CursorSide = 2;
    Form1->JumpToEventCell();
    if (c.moves) EXPECT_EQ(std::tie(Room->CursorX, Room->CursorY, Room->CursorSide), std::tie(c.x, c.y, c.side));
    else EXPECT_EQ(std::tie(Room->CursorX, Room->CursorY, Room->CursorSide), std::make_tuple(8, 8, 2));
  }
}

class PatternPainting : public CanvasOnSample {
protected:
  // Lib edit mode in the wall kind turns the canvas into the pattern of the selected wall, here
  // "Tarn gate".
  void SetUp() override {
    CanvasOnSample::SetUp();
    Kind(kiWalls);
    Form1->LibEditmode1->trigger();
    ASSERT_EQ(EditorMode, TEditorMode::Lib);
    Form1->SelectNodeByIndex(WallIndex("Tarn gate"));
    Gate = Walls->Item(WallIndex("Tarn gate"));
    ASSERT_EQ(Form1->FCurrent, Gate);
  }
  // The rendering a wall is drawn from: a new one has a new key.
  uint64_t Rendering() const {
    // cacheKey is 0 when there is no picture, so a change of key means the wall was rendered
    // again.
    const auto &pic = static_cast<TWall *>(Gate)->SidePictures[0][0];
    return pic ? pic->cacheKey() : 0;
  }
  TListedItem *Gate = nullptr;
};

TEST_F(PatternPainting, LeftPaintsRightErasesAStrokeFillsTheGaps) {
  // The sizes fit 6-pixel squares: 66 / 6 = 11 columns, 24 / 6 = 4 rows. (40, 10) thus falls in
  // row 10 / 6 = 1, column 40 / 6 = 6.
  EXPECT_EQ(Form1->Image1->size(), QSize(66, 24));
  // Palette button 5 sets the colour index a left click paints with.
  Form1->FPaletteButtons->button(5)->click();
  EXPECT_EQ(Form1->FColorIndex, 5);
  Form1->FModified = false;
  const uint64_t before = Rendering();
  Click(Qt::LeftButton, QPoint(40, 10));
  EXPECT_EQ(Gate->Pattern[1][6], 5);
  EXPECT_TRUE(Form1->FModified);
  EXPECT_NE(Rendering(), before);  // rendered again
  Click(Qt::RightButton, QPoint(40, 10));
  EXPECT_EQ(Gate->Pattern[1][6], 0);
  // A stroke across the second line in one merged sample.
  Form1->Image1MouseDown(Qt::LeftButton, QPoint(1, 14));
  Form1->Image1MouseMove(Qt::LeftButton, QPoint(64, 14));
  Form1->Image1MouseUp();
  for (int j = 0; j < 11; ++j) EXPECT_EQ(Gate->Pattern[2][j], 5) << j;
  Form1->Image1MouseDown(Qt::RightButton, QPoint(64, 14));
  Form1->Image1MouseMove(Qt::RightButton, QPoint(1, 14));
  Form1->Image1MouseUp();
  for (int j = 0; j < 11; ++j) EXPECT_EQ(Gate->Pattern[2][j], 0) << j;
  // Outside the pattern nothing changes.
  Click(Qt::LeftButton, QPoint(70, 30));
  Click(Qt::LeftButton, QPoint(-3, 3));
  EXPECT_EQ(Gate->Pattern[0][0], PatternAlphabet.find('1'));
}

TEST_F(PatternPainting, SharedElementsAreNotPainted) {
  int shared = -1;
  // Finds the first shared wall in the library, and fails the test when there is none.
  for (int i = 0; i < Walls->Count() && shared < 0; ++i)
    if (Walls->Item(i)->Shared) shared = i;
  ASSERT_GE(shared, 0);
  Form1->SelectNodeByIndex(shared);
  TListedItem *e = Walls->Item(shared);
  ASSERT_EQ(Form1->FCurrent, e);
  Form1->FModified = false;
  const uint8_t was = e->Pattern[0][0];
  // Button 7 or 8 is chosen so that the chosen colour always differs from the square's current
  // value, so any paint would show.
  Form1->FPaletteButtons->button(was == 7 ? 8 : 7)->click();
  Click(Qt::LeftButton, QPoint(2, 2));
  EXPECT_EQ(e->Pattern[0][0], was);
  EXPECT_FALSE(Form1->FModified);
}

TEST_F(PatternPainting, PaletteChangeRebuildsTheRenderingsAndMarksTheProject) {
  Form1->FModified = false;
  // Square [0][0] uses palette entry 20 and the wall is rendered first, so a change of that entry
  // must render it again.
  Gate->Pattern[0][0] = 20;
  Gate->RenderPattern();
  const uint64_t before = Rendering();
  // The scripted colour dialog is accepted with (10, 20, 30). Button 20 stores that colour in
  // MapPalette[20], renders again and marks the project modified.
  dialogs->Expect(DialogService::Answer{DialogService::Colour, DialogService::Ok, true, {}, QColor(10, 20, 30)});
  Form1->ToolButton41MouseUp(20);
  EXPECT_EQ(MapPalette[20], ValueOfColor(QColor(10, 20, 30)));
  EXPECT_NE(Rendering(), before);
  EXPECT_TRUE(Form1->FModified);
  // The fixed row is not changed; a cancelled dialog changes nothing.
  Form1->ToolButton41MouseUp(3);
  // The dialog is cancelled (false), so entry 21 keeps its colour.
  dialogs->Expect(DialogService::Answer{DialogService::Colour, DialogService::Ok, false, {}, QColor(1, 2, 3)});
  Form1->ToolButton41MouseUp(21);
  EXPECT_NE(MapPalette[21], ValueOfColor(QColor(1, 2, 3)));
  // The second row opens the chooser from its context menu (right click or the menu key).
  QAbstractButton *b = Form1->FPaletteButtons->button(25);
  EXPECT_EQ(b->contextMenuPolicy(), Qt::CustomContextMenu);
  EXPECT_EQ(Form1->FPaletteButtons->button(5)->contextMenuPolicy(), Qt::DefaultContextMenu);
}

TEST_F(CanvasOnSample, AnElementBeyondWhatACellCanHoldIsRefused) {
  // The library is filled to 256 walls. Index 255 would need byte 256, which a cell's uint8_t
  // layer cannot store.
  while (Walls->Count() < 256) {
    auto wall = std::make_unique<TWall>("1wallDef", Walls.get());
    wall->Name = "extra " + std::to_string(Walls->Count());
    Walls->Add(std::move(wall));
  }
  Kind(kiWalls);
  Form1->SelectNodeByIndex(255);
  ASSERT_EQ(Form1->SelectedIndex(), 255);
  Room->CellRef(1, 1).Wall[0] = 4;
  dialogs->ExpectMessage(DialogService::Ok);
  // The point 1 pixel below the top edge hits side 0. The click shows a message and leaves the 4
  // in place.
  Click(Qt::LeftButton, At(1, 1, C / 2, 1));
  EXPECT_TRUE(dialogs->Pending().empty());
  EXPECT_EQ(Room->Cell(1, 1).Wall[0], 4);
}

TEST_F(CanvasOnSample, ExportIsAProjectCommand) {
  EXPECT_TRUE(Form1->Project1->actions().contains(Form1->ExportPng1));
  EXPECT_FALSE(Form1->Tools1->actions().contains(Form1->ExportPng1));
}

TEST_F(CanvasOnSample, AMonsterJustDroppedIsSizedByARightDragFromItsCell) {
  Kind(kiMonsters);
  Form1->SelectNodeByIndex(0);
  Form1->ListBox2DragDrop(Form1->TreeView1, Form1->Image1, At(2, 2));
  ASSERT_EQ(Room->Monsters->Count(), 1);
  TMonster *m = Room->Monsters->Monster(0);
  // The browser takes the focus back after a drop from it, and its selection
  // operation shows the definition again.
  Form1->SelectElement(MonsterDefs->Item(0));
  ASSERT_NE(Form1->FCurrent, m);
  Form1->Image1MouseDown(Qt::RightButton, At(2, 2));
  EXPECT_EQ(Form1->FCurrent, m);  // the grid shows the monster being sized
  Form1->Image1MouseMove(Qt::RightButton, At(4, 3));
  Form1->Image1MouseUp();
  EXPECT_EQ(m->Area, (TArea{2, 2, 4, 3}));
  EXPECT_EQ(m->Params->GetValue("sizeX"), "2");
  ASSERT_NE(Form1->ListBox2->currentItem(), nullptr);
  // The element list's current entry holds the sized monster's pointer in its UserRole data.
  EXPECT_EQ(Form1->ListBox2->currentItem()->data(Qt::UserRole).value<void *>(), static_cast<void *>(m));
  // Of two monsters on the press cell, the one placed last is sized.
  Form1->SelectNodeByIndex(0);
  // The second monster is placed at (3, 3), inside the first one's area {2, 2, 4, 3}, so both are
  // on the press cell. The later one is sized, and the first keeps its area.
  Form1->ListBox2DragDrop(Form1->TreeView1, Form1->Image1, At(3, 3));
  TMonster *second = Room->Monsters->Monster(1);
  Form1->SelectElement(MonsterDefs->Item(0));
  Form1->Image1MouseDown(Qt::RightButton, At(3, 3));
  Form1->Image1MouseMove(Qt::RightButton, At(5, 5));
  Form1->Image1MouseUp();
  EXPECT_EQ(second->Area, (TArea{3, 3, 5, 5}));
  EXPECT_EQ(m->Area, (TArea{2, 2, 4, 3}));
}

// A 40 x 40 map at zoom 6: far larger than the view.
class ViewFollows : public CanvasOnSample {
protected:
  void SetUp() override {
    CanvasOnSample::SetUp();
    // Big is 40 x 40 cells of 13 * 6 = 78 pixels, 3120 pixels a side. Setup does not show it; each
    // test does.
    Big = static_cast<TMap *>(Maps->Add(TMap::CreateNew("Big", Maps.get(), 40, 40)));
    Form1->RefreshMapList();
    Form1->SpinEdit1->setValue(6);
    Form1->SelectKind(kiFloors);
  }
  // The cursor cell in view coordinates.
  QRect CursorInView() const {
    // The row is flipped as on the canvas: cursor row 0 lies at pixel 39 * 78 = 3042 on Big. mapTo
    // then turns the canvas point into viewport coordinates.
    const int c = 13 * MapZoom;
    const QPoint corner = Form1->Image1->mapTo(Form1->ScrollBox2->viewport(),
                                               QPoint(Big->CursorX * c, (Big->SizeY - 1 - Big->CursorY) * c));
    return QRect(corner, QSize(c, c));
  }
  // The whole cursor cell must lie inside the viewport, not just part of it.
  bool CursorVisible() const { return Form1->ScrollBox2->viewport()->rect().contains(CursorInView()); }
  TMap *Big = nullptr;
};

TEST_F(ViewFollows, AMapOpensScrolledToItsCursor) {
  // Big's cursor starts at (0, 0), the bottom row, so the view must scroll far down for it to be
  // visible.
  Form1->ShowMap(Big);
  ASSERT_EQ(std::tie(Big->CursorX, Big->CursorY), std::make_tuple(0, 0));
  EXPECT_TRUE(CursorVisible()) << CursorInView().y();
  // A map shown again keeps its own scroll position when the cursor is in sight.
  Form1->ShowMap(Room);
  Form1->ShowMap(Big);
  EXPECT_TRUE(CursorVisible());
}

TEST_F(ViewFollows, ArrowKeysKeepTheCursorInSight) {
  Form1->ShowMap(Big);
  Form1->SelectNodeByIndex(0);
  // After each of the 39 steps up, and each of the 39 shift steps right, the cursor cell must be
  // fully in sight. They end at the far corner, (39, 39).
  for (int i = 0; i < 39; ++i) {
    Key(Form1->TreeView1, Qt::Key_Up);
    ASSERT_TRUE(CursorVisible()) << "row " << Big->CursorY;
  }
  for (int i = 0; i < 39; ++i) {
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Right, Qt::ShiftModifier);
    QApplication::sendEvent(Form1->TreeView1, &press);
    ASSERT_TRUE(CursorVisible()) << "column " << Big->CursorX;
  }
  EXPECT_EQ(std::tie(Big->CursorX, Big->CursorY), std::make_tuple(39, 39));
}

TEST_F(ViewFollows, ZoomKeepsTheCursorCellOrTheViewCentreInPlace) {
  Form1->ShowMap(Big);
  Form1->SelectNodeByIndex(0);
  for (int i = 0; i < 20; ++i) Key(Form1->TreeView1, Qt::Key_Up);
  for (int i = 0; i < 15; ++i) Key(Form1->TreeView1, Qt::Key_Right);
  // A typed step keeps the cursor cell's centre where it was.
  const QPoint before = CursorInView().center();
  // The '-' key steps the zoom from 6 to 5. The cursor cell's centre must stay within 2 pixels of
  // where it was.
  Form1->FormKeyPress('-');
  ASSERT_EQ(MapZoom, 5);
  EXPECT_LE((CursorInView().center() - before).manhattanLength(), 2);
  // The menu keeps the map point at the view's centre.
  const QPoint centre = Form1->ScrollBox2->viewport()->rect().center();
  // Converts the viewport's centre to map cells on the canvas, dividing canvas pixels by 13 *
  // MapZoom.
  auto mapPointAtCentre = [&] {
    const QPointF onCanvas = QPointF(Form1->Image1->mapFrom(Form1->ScrollBox2->viewport(), centre));
    return onCanvas / (13.0 * MapZoom);
  };
  const QPointF point = mapPointAtCentre();
  // The menu command steps the zoom from 5 to 4, keeping the map point at the viewport's centre
  // within 0.05 of a cell.
  Form1->Decrease1->trigger();
  ASSERT_EQ(MapZoom, 4);
  const QPointF after = mapPointAtCentre();
  EXPECT_NEAR(after.x(), point.x(), 0.05);
  EXPECT_NEAR(after.y(), point.y(), 0.05);
}
