#include "tmapcanvas.h"

#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include "mainwindow/tform1.h"

TMapCanvas::TMapCanvas(TForm1 *owner) : QWidget(nullptr), FOwner(owner) {
  setAccessibleName("Map");
  // A press hands the keyboard to the browser, whose keys move the map cursor.
  setFocusPolicy(Qt::NoFocus);
  setAcceptDrops(true);
  // Every pixel is painted by the map drawing; nothing to erase first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TMapCanvas::paintEvent(QPaintEvent *event) {
  QPainter p(this);
  // A shape's preview repaints a frame of cells: its parts are painted
  // one by one rather than the whole rectangle they enclose.
  const QRegion region = event->region();
  const QRegion parts = region.rectCount() <= 64 ? region : QRegion(event->rect());
  // A paint runs again and again: a failure here shows nothing rather than a box
  // on every repaint (the command that caused it has reported it).
  try {
    for (const QRect &r : parts) {
      p.setClipRect(r);
      FOwner->Image1Paint(p, r);
    }
    p.setClipping(false);
    FOwner->PaintToolPreview(p, region);
  } catch (...) {
  }
}

void TMapCanvas::mousePressEvent(QMouseEvent *event) {
  const Qt::MouseButton button = event->button();
  const QPoint at = event->position().toPoint();
  FOwner->Guard([&] { FOwner->CanvasPressed(button, at); });
  event->accept();
}

void TMapCanvas::mouseMoveEvent(QMouseEvent *event) {
  const Qt::MouseButtons buttons = event->buttons();
  const QPoint at = event->position().toPoint();
  FOwner->Guard([&] { FOwner->CanvasMoved(buttons, at); });
  event->accept();
}

void TMapCanvas::mouseReleaseEvent(QMouseEvent *event) {
  const QPoint at = event->position().toPoint();
  FOwner->Guard([&] { FOwner->CanvasReleased(event->button(), event->buttons(), at); });
  event->accept();
}

void TMapCanvas::dragEnterEvent(QDragEnterEvent *event) { dragMoveEvent(event); }

void TMapCanvas::dragMoveEvent(QDragMoveEvent *event) {
  // Only our own widgets' drags: text dropped from another program renames nothing.
  bool ok = false;
  FOwner->Guard([&] { ok = FOwner->ListBox2DragOver(event->source(), this); });
  if (ok) event->acceptProposedAction();
  else event->ignore();
}

void TMapCanvas::dropEvent(QDropEvent *event) {
  const QPoint at = event->position().toPoint();
  FOwner->Guard([&] { FOwner->ListBox2DragDrop(event->source(), this, at); });
  event->acceptProposedAction();
}
