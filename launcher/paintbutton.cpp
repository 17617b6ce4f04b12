/*
 * Hands each box's painting and left-button events to the window, which keeps the pressed state; a
 * click needs the press and the release on one box.
 */
#include "paintbutton.h"

#include <QMouseEvent>

#include "tform1.h"

namespace launcher {

TPaintButton::TPaintButton(TForm1 *form, int tag, QWidget *parent) : QWidget(parent), FForm(form), FTag(tag) {
  setCursor(Qt::PointingHandCursor);
}

void TPaintButton::paintEvent(QPaintEvent *) { FForm->PaintBox1Paint(this); }

void TPaintButton::mousePressEvent(QMouseEvent *e) {
  if (e->button() == Qt::LeftButton) FForm->PaintBox1MouseDown(this);
}

void TPaintButton::mouseReleaseEvent(QMouseEvent *e) {
  if (e->button() != Qt::LeftButton) return;
  // A click is a release over the box that took the press.
  const bool click = FForm->PressedButton() == this && rect().contains(e->position().toPoint());
  // Runs only after `click` is taken, since it clears the pressed box that test reads.
  FForm->PaintBox1MouseUp();
  if (click) FForm->PaintBox1Click(this);
}

}  // namespace launcher
