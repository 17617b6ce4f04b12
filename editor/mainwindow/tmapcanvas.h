#pragma once
#include <QWidget>

class TForm1;

// The paint box of the map view (Image1). It owns nothing: what it shows is
// the main window's shown map or current pattern, and it paints only the cells
// behind the exposed rectangle, so a repaint of a large map stays cheap. Mouse
// presses, moves and releases go to the window's drawing tool, drops to its handlers.
class TMapCanvas : public QWidget {
  Q_OBJECT
public:
  explicit TMapCanvas(TForm1 *owner);

protected:
  void paintEvent(QPaintEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;
  void mouseReleaseEvent(QMouseEvent *event) override;
  void dragEnterEvent(QDragEnterEvent *event) override;
  void dragMoveEvent(QDragMoveEvent *event) override;
  void dropEvent(QDropEvent *event) override;

private:
  TForm1 *FOwner;
};
