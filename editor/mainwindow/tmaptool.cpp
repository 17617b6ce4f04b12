/*
 * Ties each tool to the window that owns it and gives the Pencil its behaviour, which is to pass
 * each press, move and key straight to the window's existing map handlers.
 */
#include "mainwindow/tmaptool.h"

#include "mainwindow/tform1.h"

TMapTool::TMapTool(TForm1 &form, const QString &name) : QObject(&form), F(form), FName(name) {}

TPencilTool::TPencilTool(TForm1 &form) : TMapTool(form, QStringLiteral("Pencil")) {}

void TPencilTool::mousePressed(Qt::MouseButton button, QPoint point) { F.Image1MouseDown(button, point); }

void TPencilTool::mouseMoved(Qt::MouseButtons buttons, QPoint point) { F.Image1MouseMove(buttons, point); }

void TPencilTool::mouseReleased(Qt::MouseButton button, Qt::MouseButtons held, QPoint point) {
  (void)button, (void)point;
  // The stroke ends only once every button is up, so releasing one of two held buttons keeps it
  // going.
  if (held == Qt::NoButton) F.Image1MouseUp();
}

bool TPencilTool::keyPressed(int key, Qt::KeyboardModifiers modifiers) { return F.ListBox1KeyDown(key, modifiers); }

bool ArrowStep(int key, int &dx, int &dy) {
  // Both steps are zeroed first, so a key that is not an arrow leaves 0,0.
  dx = dy = 0;
  switch (key) {
    case Qt::Key_Up: dy = 1; return true;
    case Qt::Key_Down: dy = -1; return true;
    case Qt::Key_Left: dx = -1; return true;
    case Qt::Key_Right: dx = 1; return true;
    default: return false;
  }
}
