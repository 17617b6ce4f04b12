#include "fillview.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>

#include "mainwindow/tform1.h"
#include "startup/editorwindows.h"

namespace {
// Opaque, like the map canvas: otherwise each fill would first repaint
// whatever lies below it (the canvas and its host), and the baseline would be
// the map drawing plus a fill.
class TFillView : public QWidget {
public:
  TFillView() { setAttribute(Qt::WA_OpaquePaintEvent); }

protected:
  void paintEvent(QPaintEvent *e) override {
    QPainter p(this);
    p.fillRect(e->rect(), QColor(0xC0, 0xC0, 0xC0));
  }
};
}  // namespace

void PlainFillOfTheView(benchmark::State &state) {
  TFillView view;
  view.setParent(Form1->ScrollBox2->viewport());
  view.setGeometry(Form1->ScrollBox2->viewport()->rect());
  view.show();
  view.raise();
  QApplication::processEvents();
  for (auto _ : state) {
    view.update();
    QApplication::processEvents();
  }
}
