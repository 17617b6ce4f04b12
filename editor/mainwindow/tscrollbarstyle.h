#pragma once
#include <QImage>
#include <QProxyStyle>
#include <map>
#include <tuple>

class QStyleOptionSlider;

// Scroll bars drawn from two kept pictures: the bar without its slider, and
// the slider over the groove behind it. Scrolling a large map repaints the
// bars at every step; the base style fills the whole bar each time, and Qt's
// raster engine hands a fill of more than 96 rows to worker threads, a
// hand-over that costs more than the map view's own repaint. Both pictures are
// opaque, so putting them on the screen is a plain copy. Meant for styles
// whose scroll bars cover all of their rectangle (Fusion's do).
class TScrollBarStyle : public QProxyStyle {
public:
  // Over `base` (owned), the style the bars would have had.
  explicit TScrollBarStyle(QStyle *base);
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                          const QWidget *widget = nullptr) const override;
  // Pictures drawn by the base style since made (what a test counts).
  int PicturesMade() const { return FMade; }

private:
  // Size, orientation, state and direction, active parts, the bar's size,
  // palette, pixel ratio, and whether it is the slider's picture.
  using TKey = std::tuple<int, int, int, int, int, int, qint64, int, bool>;
  const QImage &Picture(const QStyleOptionSlider &bar, bool slider, QSize size, const QWidget *widget) const;
  mutable std::map<TKey, QImage> FPictures;
  mutable int FMade = 0;
};
