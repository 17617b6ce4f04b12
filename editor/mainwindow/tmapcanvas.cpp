#include "tmapcanvas.h"

#include <QPaintEvent>
#include <QPainter>

#include "mainwindow/tform1.h"

TMapCanvas::TMapCanvas(TForm1 *owner) : QWidget(nullptr), FOwner(owner) {
  setAccessibleName("Map");
  setFocusPolicy(Qt::ClickFocus);
  // Every pixel is painted by the map drawing; nothing to erase first.
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TMapCanvas::paintEvent(QPaintEvent *event) {
  QPainter p(this);
  p.setClipRect(event->rect());
  // A paint runs again and again: a failure here shows nothing rather than a box
  // on every repaint (the command that caused it has reported it).
  try {
    FOwner->Image1Paint(p, event->rect());
  } catch (...) {
  }
}
