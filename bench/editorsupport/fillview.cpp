#include "fillview.h"

#include <QApplication>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>

#include "mainwindow/tform1.h"
#include "startup/editorwindows.h"

namespace {
class TFillView : public QWidget {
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
