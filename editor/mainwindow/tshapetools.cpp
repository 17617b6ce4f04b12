/*
 * Provides the map editor's rectangle, line and room tools, plus a flood fill. A shape begins on a
 * left press or on Space (start), tracks the drag or the arrow keys (follow), and ends on release,
 * Space or Enter (finish). Until it ends nothing in the map changes: each move repaints only the
 * union of the old and the new preview regions, and that region is kept in FShown for the next
 * move. finish hands write to F.DrawCells under the text from stepText, while cancel and check
 * drop a shape whose map, kind, mode or tool has changed. Subclasses supply plan and may replace
 * takeChoices and write; the fill tool writes at once on a click or Space.
 */
#include "mainwindow/tshapetools.h"

#include <QPainter>
#include <QPen>
#include <QTreeWidget>
#include <algorithm>

#include "defs/startupglobals.h"
#include "mainwindow/tform1.h"
#include "mainwindow/tmapcanvas.h"
#include "platform/textcodec.h"
#include "world/dataset.h"
#include "world/elementkinds.h"
#include "world/mapshapes.h"
#include "world/tlisteditem.h"
#include "world/tmap.h"

namespace {
// Pixel edge of one cell; at MapZoom 2 a cell is 26 pixels square.
int CellEdge() { return 13 * MapZoom; }

// Where cell (x, y) of `map` lies on the canvas (row 0 at the bottom).
QRect CanvasCell(const TMap &map, int x, int y) {
  const int c = CellEdge();
  // Map rows count up from the bottom and canvas rows count down from the top, so on a map with
  // SizeY 10 and an edge of 13, cell y 0 starts at pixel row 117.
  return QRect(x * c, (map.SizeY - 1 - y) * c, c, c);
}

QRect CanvasCells(const TMap &map, const QRect &cells) {
  // A cell rectangle's bottom() is its largest y, which is the topmost row on the canvas. With an
  // edge of 13 and SizeY 10, cells x 1..3 and y 2..4 unite (13,65) and (39,91) into pixels 13..51
  // by 65..103.
  return CanvasCell(map, cells.left(), cells.bottom()).united(CanvasCell(map, cells.right(), cells.top()));
}

// The border cells of a rectangle of cells, in canvas pixels: what an outline covers.
QRegion BorderOf(const TMap &map, const QRect &cells) {
  if (cells.isEmpty()) return QRegion();
  const QRect all = CanvasCells(map, cells);
  const int c = CellEdge();
  // A span two cells wide or less has no interior to cut out, so the whole span is the border.
  if (all.width() <= 2 * c || all.height() <= 2 * c) return QRegion(all);
  return QRegion(all).subtracted(QRegion(all.adjusted(c, c, -c, -c)));
}

// The edge of a canvas cell along `side`, drawn inside the cell.
QLine SideLine(const QRect &r, int side, int inset) {
  // Sides 0..3 are top, right, bottom and left, and inset moves the line toward the cell's middle.
  switch (side & 3) {
    case 0: return QLine(r.left(), r.top() + inset, r.right(), r.top() + inset);
    case 1: return QLine(r.right() - inset, r.top(), r.right() - inset, r.bottom());
    case 2: return QLine(r.left(), r.bottom() - inset, r.right(), r.bottom() - inset);
    default: return QLine(r.left() + inset, r.top(), r.left() + inset, r.bottom());
  }
}

// The cell under a canvas point, kept on the map: a drag beyond the edge
// stretches the shape to the edge.
QPoint ClampedCell(const TMap &map, QPoint point) {
  const int c = CellEdge();
  // The negative test is needed because integer division truncates toward zero, which would send
  // -20/13 to -1 instead of clamping to the edge.
  const int x = point.x() < 0 ? 0 : point.x() / c;
  const int row = point.y() < 0 ? 0 : point.y() / c;
  return QPoint(std::clamp(x, 0, map.SizeX - 1), std::clamp(map.SizeY - 1 - row, 0, map.SizeY - 1));
}

// Keys of a tool with no shape under way: the Pencil's keys, except that
// Shift+arrow only moves the cursor (it would paint cell by cell).
bool IdleKey(TForm1 &f, int key, Qt::KeyboardModifiers modifiers) {
  int dx = 0, dy = 0;
  // ArrowStep only says whether the key is an arrow here; dx and dy are dropped.
  if (ArrowStep(key, dx, dy)) modifiers &= ~Qt::ShiftModifier;
  return f.ListBox1KeyDown(key, modifiers);
}

bool IsSpace(int key) { return key == Qt::Key_Space; }
bool IsEnter(int key) { return key == Qt::Key_Return || key == Qt::Key_Enter; }
}  // namespace

// ---------------------------------------------------------------- shapes

TShapeTool::TShapeTool(TForm1 &form, const QString &name) : TMapTool(form, name) {}

bool TShapeTool::takeChoices() {
  FValue = CellByteOf(F.SelectedIndex());  // refuses what a cell byte cannot hold
  return true;
}

bool TShapeTool::start(QPoint cell, int side, TState how) {
  if (!F.ShapeMayDraw(false)) return false;
  FKind = EditKind;
  // Recorded so that check can drop the shape when the form shows another map.
  FOn = F.FMap;
  // Objects take the orientation of the cursor cell as it was before the shape.
  FOrientation = FOn->Cell(FOn->CursorX, FOn->CursorY).Orientation;
  if (!takeChoices()) return false;
  // Anchor and end start equal, so the first preview covers one cell.
  FAnchor = FEnd = cell;
  FSide = side;
  FState = how;
  F.PlaceCursor(cell.x(), cell.y(), side);
  showPreview();
  return true;
}

void TShapeTool::follow(QPoint cell) {
  // Moves within one cell cause no repaint.
  if (cell == FEnd) return;
  FEnd = cell;
  // With keys, F.MoveCursor has already moved the cursor before follow is called.
  if (FState == TState::Mouse) F.PlaceCursor(cell.x(), cell.y(), -1);
  showPreview();
}

void TShapeTool::showPreview() {
  // Once the state leaves Mouse or Keys, now is empty and dirty is just the old preview, which
  // erases it.
  const QRegion now = busy() ? cover(plan()) : QRegion();
  // Only what the old and the new preview cover is painted again.
  const QRegion dirty = now.united(FShown);
  FShown = now;
  if (!dirty.isEmpty()) F.Image1->update(dirty);
}

void TShapeTool::cancel() {
  // Dropped keeps the coming left release from finishing the shape; mouseReleased turns it back to
  // Idle.
  if (FState == TState::Mouse) FState = TState::Dropped;  // until the button comes up
  else if (FState == TState::Keys) FState = TState::Idle;
  showPreview();
}

void TShapeTool::check() {
  if (!busy()) return;
  // Any change of map, kind, mode or usable tool under a shape drops it.
  if (F.FMap != FOn || EditKind != FKind || EditorMode != TEditorMode::Edit || !F.ToolUsable(F.ToolId())) cancel();
}

void TShapeTool::finish() {
  // The plan is taken first, because after FState goes Idle showPreview clears the preview; the
  // lambda then writes this copy.
  const TShapePlan p = plan();
  FState = TState::Idle;
  showPreview();
  F.DrawCells(FOn, stepText(), [&](TCellChanges &changes) { write(p, changes); });
}

void TShapeTool::write(const TShapePlan &p, TCellChanges &changes) const {
  const int layer = FKind;  // the kinds 1..4 address the layers 1..4
  // Room for the area's cells, the line's cells and about two per outline cell; a 4 by 3 outline
  // adds 14.
  changes.Reserve(size_t(p.Area.width()) * size_t(p.Area.height()) + p.Cells.size() +
                  2 * size_t(p.Outline.width() + p.Outline.height()));
  if (!p.Area.isEmpty())
    for (int x = p.Area.left(); x <= p.Area.right(); ++x)
      for (int y = p.Area.top(); y <= p.Area.bottom(); ++y) changes.Put(x, y, layer, FValue, FOrientation);
  for (const TCellSide &s : OutlineSides(p.Outline)) changes.PutWall(s.X, s.Y, s.Side, FValue);
  for (const QPoint &c : p.Cells) {
    // CellsSide is set only for a line drawn in the walls kind.
    if (p.CellsSide >= 0) changes.PutWall(c.x(), c.y(), p.CellsSide, FValue);
    else changes.Put(c.x(), c.y(), layer, FValue, FOrientation);
  }
}

// A tool named "Line" with KindWord "wall" gives "line walls".
QString TShapeTool::stepText() const { return Name().toLower() + " " + F.KindWord() + "s"; }

QRegion TShapeTool::cover(const TShapePlan &p) const {
  if (!FOn) return QRegion();
  // Only the borders of Area and Outline count, since the preview draws frames there and leaves
  // the interior untouched.
  QRegion r = BorderOf(*FOn, p.Area).united(BorderOf(*FOn, p.Outline));
  for (const QPoint &c : p.Cells) r += CanvasCell(*FOn, c.x(), c.y());
  return r;
}

void TShapeTool::paintPreview(QPainter &canvas, const QRegion &region) {
  // Nothing is drawn when the region to repaint misses the preview or another map is shown.
  if (!busy() || !FOn || F.FMap != FOn || !region.intersects(FShown)) return;
  const TShapePlan p = plan();
  const int c = CellEdge();
  // With an edge of 13 the bar is 2 pixels wide; with an edge of 39 it is 6.
  const int width = std::max(2, c / 6);
  // Blue marks what the chosen element goes to, red what is cleared.
  const QColor mark = FValue != 0 || dynamic_cast<const TRoomTool *>(this) ? QColor(30, 110, 255) : QColor(220, 30, 30);
  canvas.save();
  canvas.setClipRegion(region);
  canvas.setBrush(Qt::NoBrush);
  // The cells that take the layer: a dashed frame just inside them.
  QPen cells(mark, 2, Qt::DashLine);
  canvas.setPen(cells);
  // Set in by width + 1 so the dashed frame stays clear of the wall bars drawn along the same
  // edges.
  if (!p.Area.isEmpty()) canvas.drawRect(CanvasCells(*FOn, p.Area).adjusted(width + 1, width + 1, -width - 2, -width - 2));
  if (p.CellsSide < 0)
    for (const QPoint &cell : p.Cells) canvas.drawRect(CanvasCell(*FOn, cell.x(), cell.y()).adjusted(2, 2, -3, -3));
  // The sides that take the wall: a solid bar along each.
  QPen sides(mark, width, Qt::SolidLine, Qt::FlatCap);
  canvas.setPen(sides);
  if (!p.Outline.isEmpty()) {
    const QRect all = CanvasCells(*FOn, p.Outline);
    // Half the width in, so each flat-capped bar lies inside the spanned pixels.
    for (int side = 0; side < 4; ++side) canvas.drawLine(SideLine(all, side, width / 2));
  }
  if (p.CellsSide >= 0)
    for (const QPoint &cell : p.Cells) canvas.drawLine(SideLine(CanvasCell(*FOn, cell.x(), cell.y()), p.CellsSide, width / 2));
  canvas.restore();
}

void TShapeTool::mousePressed(Qt::MouseButton button, QPoint point) {
  if (button == Qt::MiddleButton) {
    F.Image1MouseDown(button, point);  // panning
    return;
  }
  if (button == Qt::RightButton) {
    // A right click drops the shape under way; otherwise it picks the element, as the Pencil's does.
    if (busy()) cancel();
    else F.Image1MouseDown(button, point);
    return;
  }
  if (button != Qt::LeftButton) return;
  // A new left press replaces any shape under way, and setting Idle also clears Dropped.
  if (busy()) cancel();
  FState = TState::Idle;
  F.FocusMapKeys();
  if (!F.EditableMap()) return;
  int x = 0, y = 0, side = 0;
  // Presses that fall outside the map's cells start nothing.
  if (!F.FMap->HitTest(point, x, y, side) || !F.FMap->Inside(x, y)) return;
  start(QPoint(x, y), side, TState::Mouse);
}

void TShapeTool::mouseMoved(Qt::MouseButtons buttons, QPoint point) {
  if (buttons & Qt::MiddleButton) {
    F.Image1MouseMove(buttons, point);
    return;
  }
  if (FState != TState::Mouse || !(buttons & Qt::LeftButton) || !FOn) return;
  // ClampedCell is used instead of HitTest so a drag past the map's edge still stretches the
  // shape.
  follow(ClampedCell(*FOn, point));
}

void TShapeTool::mouseReleased(Qt::MouseButton button, Qt::MouseButtons held, QPoint point) {
  (void)point;
  if (button == Qt::LeftButton) {
    if (FState == TState::Mouse) finish();
    else if (FState == TState::Dropped) FState = TState::Idle;
  }
  // The form's own mouse-up runs only once no button is held.
  if (held == Qt::NoButton) F.Image1MouseUp();
}

bool TShapeTool::keyPressed(int key, Qt::KeyboardModifiers modifiers) {
  // Ctrl combinations are left to other handlers.
  if (modifiers & Qt::ControlModifier) return false;
  // During a mouse drag, only Escape is taken from the keyboard.
  if (FState == TState::Mouse) {
    if (key == Qt::Key_Escape) {
      cancel();
      return true;
    }
    return false;
  }
  if (FState != TState::Keys) {
    if (IsSpace(key)) {
      // With keys, the shape starts at the cursor's cell and side.
      if (F.EditableMap()) start(QPoint(F.FMap->CursorX, F.FMap->CursorY), F.FMap->CursorSide, TState::Keys);
      return true;
    }
    return IdleKey(F, key, modifiers);
  }
  int dx = 0, dy = 0;
  if (ArrowStep(key, dx, dy)) {
    F.MoveCursor(dx, dy, -1, false);
    // When the form now shows another map, the cursor still moves but the shape does not follow.
    if (F.FMap == FOn) follow(QPoint(FOn->CursorX, FOn->CursorY));
    return true;
  }
  if (IsSpace(key) || IsEnter(key)) {
    finish();
    return true;
  }
  if (key == Qt::Key_Escape) {
    cancel();
    return true;
  }
  // Any other key goes to the Pencil's handler without Shift.
  return F.ListBox1KeyDown(key, modifiers & ~Qt::ShiftModifier);
}

// ---------------------------------------------------------------- rectangle, line

TRectangleTool::TRectangleTool(TForm1 &form) : TShapeTool(form, QStringLiteral("Rectangle")) {}

TShapePlan TRectangleTool::plan() const {
  TShapePlan p;
  const QRect span = CellSpan(FAnchor, FEnd, FOn->SizeX, FOn->SizeY);
  // Walls go on the outline only; the other kinds fill the whole span.
  if (FKind == kiWalls) p.Outline = span;
  else p.Area = span;
  return p;
}

TLineTool::TLineTool(TForm1 &form) : TShapeTool(form, QStringLiteral("Line")) {}

TShapePlan TLineTool::plan() const {
  TShapePlan p;
  p.Cells = LineCells(FAnchor, FEnd);
  // Wall lines put the side picked at the start on every cell.
  if (FKind == kiWalls) p.CellsSide = FSide;
  return p;
}

// ---------------------------------------------------------------- room

TRoomTool::TRoomTool(TForm1 &form) : TShapeTool(form, QStringLiteral("Room")) {}

TRoomTool::TChoice TRoomTool::choices() const {
  auto position = [this](int kind) {
    TListedList *list = ListOfKind(kind);
    const std::string &name = F.FLastNames[size_t(kind)];
    // -1 when the kind has no list, no last name, or the name is not found.
    return list && !name.empty() ? list->IndexOfName(name) : -1;
  };
  TChoice c;
  c.Wall = position(kiWalls);
  c.Floor = position(kiFloors);
  c.Ceiling = position(kiCeilings);
  return c;
}

QString TRoomTool::detail() const {
  const TChoice c = choices();
  auto name = [](int kind, int position) {
    TListedList *list = ListOfKind(kind);
    return position >= 0 && list ? ToDisplay(list->Item(position)->Name) : QStringLiteral("(none)");
  };
  return QStringLiteral("floor %1, ceiling %2, wall %3")
      .arg(name(kiFloors, c.Floor), name(kiCeilings, c.Ceiling), name(kiWalls, c.Wall));
}

bool TRoomTool::takeChoices() {
  FChoice = choices();
  // A room with nothing to put is refused before any change is made.
  if (FChoice.Wall < 0 && FChoice.Floor < 0 && FChoice.Ceiling < 0) {
    F.SayWhy("A room needs a floor, a ceiling or a wall: choose one in its kind first.");
    return false;
  }
  // Refused before anything changes when a cell byte cannot hold one of them.
  for (int position : {FChoice.Wall, FChoice.Floor, FChoice.Ceiling}) CellByteOf(position);
  return true;
}

TShapePlan TRoomTool::plan() const {
  TShapePlan p;
  // A single span serves both: floor and ceiling fill it, and walls go on its outline.
  p.Area = p.Outline = CellSpan(FAnchor, FEnd, FOn->SizeX, FOn->SizeY);
  return p;
}

void TRoomTool::write(const TShapePlan &p, TCellChanges &changes) const {
  // Only the area is reserved; wall sides are added beyond it.
  changes.Reserve(size_t(p.Area.width()) * size_t(p.Area.height()));
  if (FChoice.Floor >= 0 || FChoice.Ceiling >= 0)
    for (int x = p.Area.left(); x <= p.Area.right(); ++x)
      for (int y = p.Area.top(); y <= p.Area.bottom(); ++y) {
        if (FChoice.Floor >= 0) changes.Put(x, y, kiFloors, CellByteOf(FChoice.Floor));
        if (FChoice.Ceiling >= 0) changes.Put(x, y, kiCeilings, CellByteOf(FChoice.Ceiling));
      }
  if (FChoice.Wall >= 0)
    for (const TCellSide &s : OutlineSides(p.Outline)) changes.PutWall(s.X, s.Y, s.Side, CellByteOf(FChoice.Wall));
}

// ---------------------------------------------------------------- flood fill

TFillTool::TFillTool(TForm1 &form) : TMapTool(form, QStringLiteral("Flood fill")) {}

void TFillTool::fill(QPoint cell, int orientation) {
  if (!F.ShapeMayDraw(true)) return;
  TMap *map = F.FMap;
  const int layer = EditKind;
  // The byte is taken, and any refusal happens, before the cursor moves or anything is written.
  const uint8_t value = CellByteOf(F.SelectedIndex());
  F.PlaceCursor(cell.x(), cell.y(), -1);
  F.DrawCells(map, QStringLiteral("fill ") + F.KindWord() + "s", [&](TCellChanges &changes) {
    // The region is worked out inside the DrawCells callback from the map as it stands then.
    const std::vector<QPoint> region = FloodRegion(*map, layer, cell);
    changes.Reserve(region.size());
    for (const QPoint &c : region) changes.Put(c.x(), c.y(), layer, value, orientation);
  });
}

void TFillTool::mousePressed(Qt::MouseButton button, QPoint point) {
  // Middle and right presses go to the form for panning and picking.
  if (button != Qt::LeftButton) {
    F.Image1MouseDown(button, point);  // panning, picking the element
    return;
  }
  F.FocusMapKeys();
  int x = 0, y = 0, side = 0;
  if (!F.EditableMap() || !F.FMap->HitTest(point, x, y, side) || !F.FMap->Inside(x, y)) return;
  // The orientation is read from the cursor cell before fill moves the cursor to the clicked cell.
  fill(QPoint(x, y), F.FMap->Cell(F.FMap->CursorX, F.FMap->CursorY).Orientation);
}

void TFillTool::mouseMoved(Qt::MouseButtons buttons, QPoint point) {
  if (buttons & Qt::MiddleButton) F.Image1MouseMove(buttons, point);
}

void TFillTool::mouseReleased(Qt::MouseButton button, Qt::MouseButtons held, QPoint point) {
  (void)button, (void)point;
  if (held == Qt::NoButton) F.Image1MouseUp();
}

bool TFillTool::keyPressed(int key, Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::ControlModifier) return false;
  if (IsSpace(key)) {
    if (F.EditableMap()) {
      const QPoint at(F.FMap->CursorX, F.FMap->CursorY);
      // With keys, the filled cell is the cursor cell, so it gives its own orientation.
      fill(at, F.FMap->Cell(at.x(), at.y()).Orientation);
    }
    return true;
  }
  return IdleKey(F, key, modifiers);
}
