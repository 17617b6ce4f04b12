#pragma once
#include <QWidget>

namespace launcher {

class TForm1;

// A painted button of the launcher: a plain box whose tag selects its caption and
// enabled flag in the window. Painting, pressing and clicking are the window's
// shared handlers, so several boxes with one tag behave as one button.
class TPaintButton : public QWidget {
  Q_OBJECT
public:
  TPaintButton(TForm1 *form, int tag, QWidget *parent);
  int Tag() const { return FTag; }

protected:
  void paintEvent(QPaintEvent *) override;
  void mousePressEvent(QMouseEvent *e) override;
  void mouseReleaseEvent(QMouseEvent *e) override;

private:
  TForm1 *FForm;
  int FTag;
};

}  // namespace launcher
