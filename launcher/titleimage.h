#pragma once
#include <QPixmap>
#include <QPoint>
#include <QWidget>
#include <functional>

namespace launcher {

// The launcher's title picture. The window has no border, so dragging the picture
// moves the window.
class TTitleImage : public QWidget {
  Q_OBJECT
public:
  explicit TTitleImage(QWidget *parent = nullptr);

  // Drawn by us at start: the picture is ours, not a file that could go missing.
  static QPixmap TitlePicture(const QSize &size);

  std::function<void()> OnMouseUp;

protected:
  void paintEvent(QPaintEvent *) override;
  void resizeEvent(QResizeEvent *) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseMoveEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;

private:
  QPixmap FPicture;
  QPoint FDragOffset;
  bool FDragging = false;
};

}  // namespace launcher
