#include "mainwindow/tselecttool.h"

#include <QCursor>
#include <QPainter>
#include <QPen>
#include <algorithm>

#include "defs/startupglobals.h"
#include "world/mappalette.h"
#include "mainwindow/tform1.h"
#include "mainwindow/tmapcanvas.h"
#include "world/elementkinds.h"
#include "world/mapshapes.h"
#include "world/tmap.h"

namespace {
int Edge() { return 13 * MapZoom; }

// Canvas pixels of the cells x1..x2, y1..y2 (rows upwards), which may lie
// partly beyond the map (a stamp over its edge).
QRect CanvasOf(const TMap &map, const QRect &cells) {
  const int c = Edge();
  return QRect(cells.left() * c, (map.SizeY - 1 - cells.bottom()) * c, cells.width() * c, cells.height() * c);
}

// The frame of a rectangle, a few pixels thick: what an outline repaints.
QRegion FrameOf(const QRect &r) {
  if (r.isEmpty()) return QRegion();
  const int t = 4;
  if (r.width() <= 2 * t || r.height() <= 2 * t) return QRegion(r);
  return QRegion(r).subtracted(QRegion(r.adjusted(t, t, -t, -t)));
}

void DashedFrame(QPainter &canvas, const QRect &r, const QColor &colour) {
  const QRect inner = r.adjusted(1, 1, -2, -2);
  canvas.setBrush(Qt::NoBrush);
  // A light line under the dashes keeps the outline visible on dark and light cells.
  canvas.setPen(QPen(Qt::white, 2));
  canvas.drawRect(inner);
  canvas.setPen(QPen(colour, 2, Qt::DashLine));
  canvas.drawRect(inner);
}

// Moves the map cursor one cell: as the arrows do in the layer and placed kinds,
// and in any other kind too, the selection spanning every layer.
void StepCursor(TForm1 &f, int dx, int dy) {
  if (EditKind >= kiWalls && EditKind <= kiNPCs) {
    f.MoveCursor(dx, dy, -1, false);
    return;
  }
  TMap *m = f.FMap;
  f.PlaceCursor(std::clamp(m->CursorX + dx, 0, m->SizeX - 1), std::clamp(m->CursorY + dy, 0, m->SizeY - 1), -1);
  f.EnsureCursorVisible();
}

bool Confirms(int key) { return key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter; }
}  // namespace

TSelectTool::TSelectTool(TForm1 &form) : TMapTool(form, QStringLiteral("Select")) {}

QRect TSelectTool::selection() const {
  return FOn && FOn == F.FMap && F.EditableMap() ? FSelection : QRect();
}

void TSelectTool::select(TMap *map, const QRect &cells) {
  dropStamp();
  FState = TState::Idle;
  FOn = map;
  FSelection = map ? cells.intersected(QRect(0, 0, map->SizeX, map->SizeY)) : QRect();
  changed();
}

void TSelectTool::clear() {
  FState = TState::Idle;
  FSelection = QRect();
  if (FStamp) dropStamp();
  else changed();
}

void TSelectTool::deactivate() { clear(); }

void TSelectTool::check() {
  // Another map, Lib mode or the placeholder: nothing stays selected there.
  if ((FOn || FStamp) && (FOn != F.FMap || !F.ToolUsable(TForm1::tiSelect))) {
    FOn = nullptr;
    clear();
  }
}

QString TSelectTool::detail() const {
  if (FStamp) return QString("Paste %1 x %2").arg(FStamp->Width).arg(FStamp->Height);
  const QRect s = selection();
  return s.isEmpty() ? QString() : QString("Selection %1 x %2").arg(s.width()).arg(s.height());
}

QPoint TSelectTool::cellAt(QPoint point) const {
  const int c = Edge();
  const int x = point.x() < 0 ? 0 : point.x() / c;
  const int row = point.y() < 0 ? 0 : point.y() / c;
  return QPoint(std::clamp(x, 0, FOn->SizeX - 1), std::clamp(FOn->SizeY - 1 - row, 0, FOn->SizeY - 1));
}

void TSelectTool::follow(QPoint cell) {
  FEnd = cell;
  FSelection = CellSpan(FAnchor, FEnd, FOn->SizeX, FOn->SizeY);
  changed();
}

void TSelectTool::changed() {
  const QRegion now = cover();
  // Only what the old and the new outline (or stamp) cover is painted again.
  const QRegion dirty = now.united(FShown);
  FShown = now;
  if (!dirty.isEmpty() && F.Image1) F.Image1->update(dirty);
  // The status bar and the Edit menu follow; the window's own update may be
  // what dropped the selection (it deactivates a tool that cannot act).
  if (FUpdating || F.FTool != this) return;
  FUpdating = true;
  F.UpdateDrawTools();
  FUpdating = false;
}

QRegion TSelectTool::cover() const {
  if (!FOn || FOn != F.FMap) return QRegion();
  QRegion r = FrameOf(CanvasOf(*FOn, FSelection));
  if (FStamp) {
    const QRect cells(FStampAt.x(), FStampAt.y() - FStamp->Height + 1, FStamp->Width, FStamp->Height);
    r += CanvasOf(*FOn, cells);
  }
  return r;
}

// ---------------------------------------------------------------- mouse

void TSelectTool::mousePressed(Qt::MouseButton button, QPoint point) {
  if (button == Qt::MiddleButton) {
    F.Image1MouseDown(button, point);  // panning
    return;
  }
  if (FStamp) {
    if (button == Qt::RightButton) dropStamp();
    else if (button == Qt::LeftButton && FOn == F.FMap) {
      moveStamp(cellAt(point));
      placeStamp();
    }
    return;
  }
  if (button == Qt::RightButton) {
    F.Image1MouseDown(button, point);  // picks the element, as the Pencil's does
    return;
  }
  if (button != Qt::LeftButton || !F.ToolUsable(TForm1::tiSelect)) return;
  F.FocusMapKeys();
  int x = 0, y = 0, side = 0;
  if (!F.FMap->HitTest(point, x, y, side) || !F.FMap->Inside(x, y)) return;
  FOn = F.FMap;
  FState = TState::Mouse;
  FAnchor = QPoint(x, y);
  F.PlaceCursor(x, y, side);
  follow(FAnchor);
}

void TSelectTool::mouseMoved(Qt::MouseButtons buttons, QPoint point) {
  if (buttons & Qt::MiddleButton) {
    F.Image1MouseMove(buttons, point);
    return;
  }
  if (!FOn || FOn != F.FMap) return;
  if (FStamp) moveStamp(cellAt(point));
  else if (FState == TState::Mouse && (buttons & Qt::LeftButton)) {
    const QPoint cell = cellAt(point);
    if (cell != FEnd) {
      F.PlaceCursor(cell.x(), cell.y(), -1);
      follow(cell);
    }
  }
}

void TSelectTool::mouseReleased(Qt::MouseButton button, Qt::MouseButtons held, QPoint point) {
  (void)point;
  if (button == Qt::LeftButton && FState == TState::Mouse) {
    FState = TState::Idle;
    changed();
  }
  if (held == Qt::NoButton) F.Image1MouseUp();
}

// ---------------------------------------------------------------- keys

bool TSelectTool::keyPressed(int key, Qt::KeyboardModifiers modifiers) {
  if (modifiers & (Qt::ControlModifier | Qt::AltModifier)) return false;
  int dx = 0, dy = 0;
  const bool arrow = ArrowStep(key, dx, dy);
  if (FStamp) {
    if (arrow) {
      StepCursor(F, dx, dy);
      if (F.FMap == FOn) moveStamp(QPoint(FOn->CursorX, FOn->CursorY));
    } else if (Confirms(key)) placeStamp();
    else if (key == Qt::Key_Escape) dropStamp();
    else if (key == Qt::Key_Z) turnStamp(!(modifiers & Qt::ShiftModifier));
    else if (key == Qt::Key_X) flipStamp(true);
    else if (key == Qt::Key_Y) flipStamp(false);
    else return false;
    return true;
  }
  if (FState == TState::Keys) {
    if (arrow) {
      StepCursor(F, dx, dy);
      if (F.FMap == FOn) follow(QPoint(FOn->CursorX, FOn->CursorY));
    } else if (Confirms(key)) {
      FState = TState::Idle;
      changed();
    } else if (key == Qt::Key_Escape) clear();
    else return F.ListBox1KeyDown(key, modifiers & ~Qt::ShiftModifier);
    return true;
  }
  if (key == Qt::Key_Space) {
    if (!F.ToolUsable(TForm1::tiSelect)) return true;
    FOn = F.FMap;
    FState = TState::Keys;
    FAnchor = QPoint(FOn->CursorX, FOn->CursorY);
    follow(FAnchor);
    return true;
  }
  if (key == Qt::Key_Escape && !selection().isEmpty()) {
    clear();
    return true;
  }
  if (arrow && F.ToolUsable(TForm1::tiSelect)) {
    StepCursor(F, dx, dy);  // Shift+arrow too: it would paint with the Pencil
    return true;
  }
  return F.ListBox1KeyDown(key, modifiers);
}

// ---------------------------------------------------------------- the stamp

void TSelectTool::beginStamp(TMapRegion region) {
  if (!F.ToolUsable(TForm1::tiSelect) || region.Empty()) return;
  FState = TState::Idle;
  FSelection = QRect();
  FOn = F.FMap;
  FStamp = std::move(region);
  F.Image1->setMouseTracking(true);
  // The paste comes from the keyboard or the menu: the stamp starts at the map
  // cursor, wherever the pointer rests; moving the mouse over the map takes it along.
  FStampAt = QPoint(FOn->CursorX, FOn->CursorY);
  changed();
}

void TSelectTool::moveStamp(QPoint topLeft) {
  if (!FStamp || topLeft == FStampAt) return;
  FStampAt = topLeft;
  changed();
}

void TSelectTool::turnStamp(bool clockwise) {
  if (!FStamp) return;
  clockwise ? FStamp->RotateClockwise() : FStamp->RotateCounterClockwise();
  changed();
}

void TSelectTool::flipStamp(bool leftRight) {
  if (!FStamp) return;
  leftRight ? FStamp->FlipLeftRight() : FStamp->FlipTopBottom();
  changed();
}

void TSelectTool::dropStamp() {
  if (!FStamp) return;
  FStamp.reset();
  if (F.Image1) F.Image1->setMouseTracking(false);
  changed();
}

void TSelectTool::placeStamp() {
  if (!FStamp || FOn != F.FMap) return;
  // The stamp goes first: a question asked while it is placed must not see it
  // placed again by a second Enter.
  TMapRegion region = std::move(*FStamp);
  const QPoint at = FStampAt;
  dropStamp();
  F.PasteRegionAt(region, at.x(), at.y());
}

void TSelectTool::paintPreview(QPainter &canvas, const QRegion &region) {
  if (!FOn || FOn != F.FMap || !region.intersects(FShown)) return;
  canvas.save();
  canvas.setClipRegion(region);
  if (FStamp) paintStamp(canvas, region.boundingRect());
  if (!FSelection.isEmpty()) DashedFrame(canvas, CanvasOf(*FOn, FSelection), QColor(20, 20, 20));
  canvas.restore();
}

// A light drawing of the stamp's cells over the map: a tint where a floor,
// ceiling or object comes, bars where walls come, a dot for an object and a
// ring for each placed thing.
void TSelectTool::paintStamp(QPainter &canvas, const QRect &clip) const {
  const TMapRegion &s = *FStamp;
  const int c = Edge();
  const int bottom = FStampAt.y() - s.Height + 1;
  const QRect all = CanvasOf(*FOn, QRect(FStampAt.x(), bottom, s.Width, s.Height));
  // Only the cells under the clip are drawn: a large stamp moves in small steps.
  const int x1 = std::max(0, (clip.left() - all.left()) / c), x2 = std::min(s.Width - 1, (clip.right() - all.left()) / c);
  const int r1 = std::max(0, (clip.top() - all.top()) / c), r2 = std::min(s.Height - 1, (clip.bottom() - all.top()) / c);
  const QColor tint(30, 110, 255, 70), mark(20, 70, 200);
  const int bar = std::max(2, c / 6);
  canvas.setPen(Qt::NoPen);
  for (int x = x1; x <= x2; ++x)
    for (int row = r1; row <= r2; ++row) {
      const TRegionCell &cell = s.Cell(x, s.Height - 1 - row);
      const QRect r(all.left() + x * c, all.top() + row * c, c, c);
      if (cell.Floor || cell.Ceiling || cell.Object) canvas.fillRect(r, tint);
      if (cell.Object) canvas.fillRect(r.adjusted(c / 3, c / 3, -c / 3, -c / 3), mark);
      if (cell.Wall[0]) canvas.fillRect(QRect(r.left(), r.top(), c, bar), mark);
      if (cell.Wall[1]) canvas.fillRect(QRect(r.right() - bar + 1, r.top(), bar, c), mark);
      if (cell.Wall[2]) canvas.fillRect(QRect(r.left(), r.bottom() - bar + 1, c, bar), mark);
      if (cell.Wall[3]) canvas.fillRect(QRect(r.left(), r.top(), bar, c), mark);
    }
  canvas.setBrush(Qt::NoBrush);
  canvas.setPen(QPen(mark, std::max(1, c / 10)));
  for (const auto *list : {&s.Items, &s.Monsters, &s.NPCs})
    for (const TRegionThing &t : *list) {
      const int x = t.Area.Left, row = s.Height - 1 - t.Area.Top;
      if (x < x1 || x > x2 || row < r1 || row > r2) continue;
      canvas.drawEllipse(QRect(all.left() + x * c, all.top() + row * c, c, c).adjusted(c / 4, c / 4, -c / 4, -c / 4));
    }
  DashedFrame(canvas, all, mark);
}
