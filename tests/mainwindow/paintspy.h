#pragma once
#include <QEvent>
#include <QObject>
#include <QPaintEvent>
#include <QRegion>

// Collects what a widget repaints (installed as its event filter).
class PaintSpy : public QObject {
public:
  QRegion Painted;

protected:
  bool eventFilter(QObject *, QEvent *e) override {
    if (e->type() == QEvent::Paint) Painted += static_cast<QPaintEvent *>(e)->region();
    return false;
  }
};
