#include "mainwindow/tscrollbarstyle.h"

#include <QPainter>
#include <QStyleOptionSlider>
#include <QWidget>

namespace {
// Enough for the two bars of a view in a few states; more means the window
// changed size: the old pictures are of no further use.
constexpr size_t MaxPictures = 16;
// The slider's outline reaches a pixel past its rectangle; its picture keeps
// a little of the groove around it.
constexpr int SliderMargin = 2;

double PixelRatio(const QWidget *widget) { return widget ? widget->devicePixelRatioF() : 1.0; }

// The slider halfway along the bar: its picture is cut from there, away from the ends.
QStyleOptionSlider Halfway(const QStyleOptionSlider &bar) {
  QStyleOptionSlider o = bar;
  o.rect = QRect(QPoint(0, 0), bar.rect.size());
  o.sliderPosition = o.sliderValue = o.minimum + (o.maximum - o.minimum) / 2;
  return o;
}

QRect WithMargin(const QRect &slider, Qt::Orientation orientation) {
  return orientation == Qt::Horizontal ? slider.adjusted(-SliderMargin, 0, SliderMargin, 0)
                                       : slider.adjusted(0, -SliderMargin, 0, SliderMargin);
}
}  // namespace

TScrollBarStyle::TScrollBarStyle(QStyle *base) : QProxyStyle(base) {}

const QImage &TScrollBarStyle::Picture(const QStyleOptionSlider &bar, bool slider, QSize size,
                                       const QWidget *widget) const {
  const double ratio = PixelRatio(widget);
  // The state flags leave bit 30 free for the layout direction.
  const int state = int(bar.state) | (bar.direction == Qt::RightToLeft ? 1 << 30 : 0);
  const TKey key{size.width(), size.height(), int(bar.orientation), state, int(bar.activeSubControls),
                 bar.rect.width() * 65536 + bar.rect.height(), bar.palette.cacheKey(), int(ratio * 100), slider};
  if (auto found = FPictures.find(key); found != FPictures.end()) return found->second;
  if (FPictures.size() >= MaxPictures) FPictures.clear();

  QStyleOptionSlider o = slider ? Halfway(bar) : bar;
  o.rect = QRect(QPoint(0, 0), bar.rect.size());
  o.subControls = slider ? SC_ScrollBarGroove | SC_ScrollBarSlider : SC_ScrollBarGroove;
  QImage whole((QSizeF(o.rect.size()) * ratio).toSize(), QImage::Format_RGB32);
  whole.setDevicePixelRatio(ratio);
  whole.fill(bar.palette.window().color());
  {
    QPainter p(&whole);
    baseStyle()->drawComplexControl(CC_ScrollBar, &o, &p, widget);
  }
  ++FMade;
  if (!slider) return FPictures[key] = whole;
  const QRect cut = WithMargin(subControlRect(CC_ScrollBar, &o, SC_ScrollBarSlider, widget), o.orientation) & o.rect;
  QImage part = whole.copy(QRectF(QPointF(cut.topLeft()) * ratio, QSizeF(cut.size()) * ratio).toRect());
  part.setDevicePixelRatio(ratio);
  return FPictures[key] = part;
}

void TScrollBarStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex *option,
                                         QPainter *painter, const QWidget *widget) const {
  const auto *bar = qstyleoption_cast<const QStyleOptionSlider *>(option);
  if (control != CC_ScrollBar || !bar || !(bar->subControls & SC_ScrollBarGroove) || bar->rect.isEmpty() ||
      bar->minimum >= bar->maximum) {
    QProxyStyle::drawComplexControl(control, option, painter, widget);
    return;
  }
  // In the base style's order: the groove, the slider, then the arrows over both.
  painter->drawImage(bar->rect.topLeft(), Picture(*bar, false, bar->rect.size(), widget));
  const QRect slider = (bar->subControls & SC_ScrollBarSlider)
                           ? subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget)
                           : QRect();
  if (!slider.isEmpty()) {
    const QStyleOptionSlider halfway = Halfway(*bar);
    const QRect there = subControlRect(CC_ScrollBar, &halfway, SC_ScrollBarSlider, widget);
    const QRect reach = WithMargin(WithMargin(slider, bar->orientation), bar->orientation);
    // Next to an arrow the base style draws the slider's end otherwise than
    // halfway along, and a slider whose length changes with its place cannot
    // be kept: both are drawn as they come.
    const bool nearArrow = reach.intersects(subControlRect(CC_ScrollBar, bar, SC_ScrollBarSubLine, widget)) ||
                           reach.intersects(subControlRect(CC_ScrollBar, bar, SC_ScrollBarAddLine, widget));
    if (there.size() == slider.size() && !nearArrow) {
      // The picture's corner lies where the margin around the slider starts
      // (less where the bar's edge cut it off halfway along).
      const QRect cut = WithMargin(there, bar->orientation) & halfway.rect;
      painter->save();
      painter->setClipRect(bar->rect, Qt::IntersectClip);
      painter->drawImage(slider.topLeft() + (cut.topLeft() - there.topLeft()), Picture(*bar, true, slider.size(), widget));
      painter->restore();
    } else {
      QStyleOptionSlider only = *bar;
      only.subControls = SC_ScrollBarSlider;
      QProxyStyle::drawComplexControl(control, &only, painter, widget);
    }
  }
  QStyleOptionSlider rest = *bar;
  rest.subControls = bar->subControls & ~(SC_ScrollBarGroove | SC_ScrollBarSlider);
  if (rest.subControls) QProxyStyle::drawComplexControl(control, &rest, painter, widget);
}
