// The drawing tools of the map canvas: the "Draw" menu and its tool bar, the
// status field of the tool, and the routing of the canvas's mouse and keys
// to the current tool. The shapes themselves are in tshapetools.cpp, the
// cells and sides they reach in world/mapshapes.cpp.
#include <QAbstractSpinBox>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStatusBar>
#include <QTableView>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>
#include <memory>

#include "defs/startupglobals.h"
#include "mainwindow/tform1.h"
#include "mainwindow/tmapcanvas.h"
#include "mainwindow/tmapcommands.h"
#include "mainwindow/tmaptool.h"
#include "mainwindow/tselecttool.h"
#include "mainwindow/tshapetools.h"
#include "world/elementkinds.h"
#include "world/mapshapes.h"
#include "world/tmap.h"

namespace {
// One row of the tool table: the menu caption, the icon resource, the single key with no modifier
// that picks the tool, and the tip text. Rows are indexed by tool id, so their order must match
// the order of FTools in BuildDrawTools.
struct TToolInfo {
  const char *Caption;
  const char *Icon;
  Qt::Key Key;
  const char *Tip;
};
// By TToolId.
const TToolInfo ToolInfos[TForm1::ToolCount] = {
    {"Pencil", ":/icons/tool-pencil.svg", Qt::Key_B, "Paint cell by cell"},
    {"Rectangle", ":/icons/tool-rectangle.svg", Qt::Key_P, "Drag a rectangle: filled, or walls on its outline"},
    {"Line", ":/icons/tool-line.svg", Qt::Key_L, "Drag a straight line of cells"},
    {"Flood fill", ":/icons/tool-fill.svg", Qt::Key_F, "Fill the connected cells up to walls and other elements"},
    {"Room", ":/icons/tool-room.svg", Qt::Key_U, "Drag a room: the last chosen floor, ceiling and wall"},
    {"Select", ":/icons/tool-select.svg", Qt::Key_R, "Drag a rectangle of cells to copy, cut or delete"},
};

// The tools' single keys belong to a text field or an open cell editor that
// has the focus: typing "b" there types a "b".
class TToolKeysGuard : public QObject {
public:
  // Parented to the form, so it goes when the form goes; F limits the filter to keys aimed at this
  // form's window.
  explicit TToolKeysGuard(TForm1 *form) : QObject(form), F(form) {}

protected:
  // Qt sends ShortcutOverride before it fires a shortcut. Accepting it here makes Qt skip the tool
  // action's window shortcut, so the key reaches the focused widget as an ordinary key press.
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::ShortcutOverride) return false;
    auto *k = static_cast<QKeyEvent *>(event);
    // With Ctrl, Alt or Meta held the key is never one of the tools' plain keys, so it takes its
    // normal path.
    if (k->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
    bool ours = false;
    // Only the key code is compared: Key_F matches Flood fill, whatever text the key would type.
    for (const TToolInfo &info : ToolInfos) ours = ours || k->key() == info.Key;
    if (!ours) return false;
    auto *w = qobject_cast<QWidget *>(watched);
    // Installed on the application, the filter sees this event for every object. Only the focused
    // widget of this form's own window is considered.
    if (!w || w != QApplication::focusWidget() || w->window() != F) return false;
    // The grid starts editing on any key: a letter typed there is a value.
    if (!F->TakesTypedText(w) && w != F->XDBGrid1) return false;
    event->accept();
    return true;
  }

private:
  TForm1 *F;
};
}  // namespace

// Counts a widget as taking typed letters if it is a line edit, a spin box, a plain or rich text
// edit, an editable combo box, or any widget inside the grid other than the grid itself. Null
// gives false.
bool TForm1::TakesTypedText(const QWidget *focus) const {
  if (!focus) return false;
  if (qobject_cast<const QLineEdit *>(focus) || qobject_cast<const QAbstractSpinBox *>(focus) ||
      qobject_cast<const QPlainTextEdit *>(focus) || qobject_cast<const QTextEdit *>(focus))
    return true;
  if (focus != XDBGrid1 && XDBGrid1->isAncestorOf(focus)) return true;
  auto *combo = qobject_cast<const QComboBox *>(focus);
  return combo && combo->isEditable();
}

void TForm1::BuildDrawTools() {
  Draw1 = new QMenu("D&raw", this);
  // The menu goes before View, or before Zoom when there is no View menu.
  menuBar()->insertMenu(View1 ? View1->menuAction() : Zoom1->menuAction(), Draw1);
  DrawBar = new QToolBar(ScrollBox1);
  DrawBar->setObjectName("DrawBar");
  DrawBar->setAccessibleName("Drawing tools");
  DrawBar->setIconSize(QSize(16, 16));
  DrawBar->setStyleSheet("QToolBar#DrawBar { spacing: 1px; padding: 0px; }");
  FToolGroup = new QActionGroup(this);
  FToolGroup->setExclusive(true);
  // FTools[id] must be the tool for id, because ToolId, SelectTool and UpdateDrawTools index it by
  // TToolId.
  FTools = {new TPencilTool(*this), new TRectangleTool(*this), new TLineTool(*this), new TFillTool(*this),
            new TRoomTool(*this), new TSelectTool(*this)};
  for (int id = 0; id < ToolCount; ++id) {
    const TToolInfo &info = ToolInfos[id];
    QAction *a = Draw1->addAction(QIcon(info.Icon), info.Caption);
    // Spaces are dropped from the caption: "Flood fill" becomes "Tool_Floodfill".
    a->setObjectName(QString("Tool_%1").arg(info.Caption).remove(' '));
    a->setCheckable(true);
    a->setData(id);
    a->setShortcut(QKeySequence(info.Key));
    a->setShortcutContext(Qt::WindowShortcut);
    // For example "Line (L): Drag a straight line of cells".
    a->setToolTip(QString("%1 (%2): %3").arg(info.Caption, QKeySequence(info.Key).toString(), info.Tip));
    FToolGroup->addAction(a);
    DrawBar->addAction(a);
    if (QWidget *b = DrawBar->widgetForAction(a)) {
      b->setAccessibleName(QString("%1 tool").arg(info.Caption));
      // Tab focus only, so a click on a tool button leaves the keyboard where it was.
      b->setFocusPolicy(Qt::TabFocus);
    }
    addAction(a);  // the key works while the menu is closed
    // SelectTool may still pick Pencil if the chosen tool cannot act in the current mode or kind.
    connect(a, &QAction::triggered, this, [this, id] { Guard([&] { SelectTool(id); }); });
    FToolActions[size_t(id)] = a;
  }
  // Qt's extension button, shown when the bar is too narrow for all its tools, gets a name an
  // assistive technology can read.
  for (QToolButton *more : DrawBar->findChildren<QToolButton *>("qt_toolbar_ext_button")) {
    more->setAccessibleName("More drawing tools");
    more->setToolTip(more->accessibleName());
  }
  // The tools sit left of the layers shown, above the canvas.
  if (auto *box = qobject_cast<QVBoxLayout *>(ScrollBox1->layout())) {
    auto *row = new QWidget(ScrollBox1);
    row->setObjectName("CanvasBars");
    auto *h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    // The row takes LayerBar's place, or ScrollBox2's when there is no layer bar. A missing widget
    // gives -1, which is clamped to the top.
    const int at = LayerBar ? box->indexOf(LayerBar) : box->indexOf(ScrollBox2);
    if (LayerBar) box->removeWidget(LayerBar);
    box->insertWidget(std::max(0, at), row);
    h->addWidget(DrawBar);
    if (LayerBar) h->addWidget(LayerBar, 1);
    else h->addStretch(1);
  }
  FStatusTool = new QLabel(StatusBar1);
  FStatusTool->setObjectName("StatusTool");
  FStatusTool->setAccessibleDescription("Drawing tool");
  // First of the permanent fields: the problem counter keeps the right end.
  StatusBar1->insertPermanentWidget(0, FStatusTool);
  qApp->installEventFilter(new TToolKeysGuard(this));
  // Starts with Pencil; this also checks its action and fills the status field.
  SelectTool(tiPencil);
}

// The current tool's index in FTools; Pencil when FTool is null or not found.
int TForm1::ToolId() const {
  for (int id = 0; id < ToolCount; ++id)
    if (FTools[size_t(id)] == FTool) return id;
  return tiPencil;
}

// Pencil is always usable. The other tools need Edit mode and an editable map. Select works on any
// kind; Flood fill needs EditKind from kiFloors to kiObjects, the other shapes from kiWalls to
// kiObjects.
bool TForm1::ToolUsable(int id) const {
  if (id == tiPencil) return true;
  if (EditorMode != TEditorMode::Edit || !EditableMap()) return false;
  if (id == tiSelect) return true;  // every layer at once
  const int lowest = id == tiFill ? kiFloors : kiWalls;
  return EditKind >= lowest && EditKind <= kiObjects;
}

// Ids out of range are ignored. Choosing the tool already current does not reactivate it, but the
// check mark and status are still refreshed.
void TForm1::SelectTool(int id) {
  if (id < 0 || id >= ToolCount) return;
  if (!ToolUsable(id)) id = tiPencil;
  TMapTool *next = FTools[size_t(id)];
  if (next != FTool) {
    if (FTool) FTool->deactivate();
    FTool = next;
    FTool->activate();
  }
  // The group is exclusive, so this unchecks the other tools. setChecked does not emit triggered,
  // so SelectTool is not entered again.
  FToolActions[size_t(id)]->setChecked(true);
  UpdateDrawTools();
}

void TForm1::UpdateDrawTools() {
  // Returns early until BuildDrawTools has made the tool and the status field.
  if (!FTool || !FStatusTool) return;
  for (int id = 0; id < ToolCount; ++id) FToolActions[size_t(id)]->setEnabled(ToolUsable(id));
  FTool->check();
  if (!ToolUsable(ToolId())) {
    // The kind, the mode or the map changed under a tool that cannot act there.
    FTool->deactivate();
    FTool = FTools[tiPencil];
    FTool->activate();
    FToolActions[tiPencil]->setChecked(true);
  }
  const QString detail = FTool->detail();
  // With an empty detail only the name shows, for example "Pencil".
  FStatusTool->setText(detail.isEmpty() ? FTool->Name() : FTool->Name() + ": " + detail);
  FStatusTool->setAccessibleName(FStatusTool->text());
  UpdateRegionActions();
}

// Shape tools ask here before they write. A fill is judged by Flood fill's rules and any other
// shape by Rectangle's; after that, RefuseReadOnly must not refuse.
bool TForm1::ShapeMayDraw(bool fill) {
  if (!ToolUsable(fill ? tiFill : tiRectangle)) return false;
  return !RefuseReadOnly();
}

void TForm1::CanvasPressed(Qt::MouseButton button, QPoint point) {
  if (FTool) FTool->mousePressed(button, point);
  else Image1MouseDown(button, point);
}

void TForm1::CanvasMoved(Qt::MouseButtons buttons, QPoint point) {
  if (FTool) FTool->mouseMoved(buttons, point);
  else Image1MouseMove(buttons, point);
}

void TForm1::CanvasReleased(Qt::MouseButton button, Qt::MouseButtons held, QPoint point) {
  if (FTool) FTool->mouseReleased(button, held, point);
  else if (held == Qt::NoButton) Image1MouseUp();
}

bool TForm1::CanvasKey(int key, Qt::KeyboardModifiers modifiers) {
  return FTool ? FTool->keyPressed(key, modifiers) : ListBox1KeyDown(key, modifiers);
}

void TForm1::PaintToolPreview(QPainter &canvas, const QRegion &region) {
  if (FTool && EditorMode == TEditorMode::Edit) FTool->paintPreview(canvas, region);
}

void TForm1::FocusMapKeys() {
  if (!TreeView1->hasFocus()) TreeView1->setFocus(Qt::OtherFocusReason);
}

// Does nothing without a map or off its edge. A negative side keeps the old side. The old cell is
// redrawn only when the cursor moved, to clear the cursor from it.
void TForm1::PlaceCursor(int x, int y, int side) {
  if (!FMap || !FMap->Inside(x, y)) return;
  const int oldX = FMap->CursorX, oldY = FMap->CursorY;
  FMap->CursorX = x;
  FMap->CursorY = y;
  if (side >= 0) FMap->CursorSide = side;
  if (oldX != x || oldY != y) RedrawCell(oldX, oldY);
  RedrawCursorCell();
  UpdateStatusFields();
}

// Runs write on a TCellChanges over map, turns the cells that really changed into one undo step,
// and redraws only the rectangle that bounds them.
void TForm1::DrawCells(TMap *map, const QString &text, const std::function<void(TCellChanges &)> &write) {
  if (!map) return;
  TCellChanges changes(*map);
  write(changes);
  // A shape is a step of its own, never merged into a stroke.
  auto step = std::make_unique<TCellsCommand>(*this, map, EditKind, FStroke + 1, false);
  step->setText(text);
  step->Reserve(changes.Touched());
  // The bounds start inverted and shrink onto the changes: cells (3,5) and (7,2) give the
  // rectangle from 3,2 to 7,5.
  int x1 = MaxMapSize, y1 = MaxMapSize, x2 = -1, y2 = -1;
  changes.EachChanged([&](int x, int y, const TMapCell &before, const TMapCell &after) {
    step->Add(x, y, before, after);
    x1 = std::min(x1, x), y1 = std::min(y1, y), x2 = std::max(x2, x), y2 = std::max(y2, y);
  });
  // No cell changed: nothing is recorded, Modified stays as it was, and the unique_ptr frees the
  // step.
  if (step->Count() == 0) return;
  map->Modified = true;
  ++FStroke;
  RecordEdit(step.release());
  // A map that is not on the canvas needs no redraw and no grid refresh.
  if (map != FMap) return;
  BeginCanvasUpdate();
  DrawMapRect(x1, y1, x2, y2);
  EndCanvasUpdate();
  // The grid follows the cursor, as after a press.
  TParList *events = FEdited == map || !FEvents ? map->Events.get() : FEvents;
  ShowParameters(FParams, events, CursorSuffix());
  UpdateStatusFields();
}
