/*
 * Paints the launcher's title picture, a night landscape with a keep and the gilded title, into a
 * pixmap of the widget's size. The pixmap is rebuilt only when that size changes. The widget also
 * moves its borderless window: a left-button press records where the pointer is relative to the
 * window frame, moves keep that offset, and the release calls OnMouseUp.
 */
#include "titleimage.h"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>

namespace launcher {

TTitleImage::TTitleImage(QWidget *parent) : QWidget(parent) { setCursor(Qt::SizeAllCursor); }

// Positions are fractions of w and h, so the scene stretches with the widget, while the keep's
// blocks, the moon and the fonts keep fixed pixel sizes.
QPixmap TTitleImage::TitlePicture(const QSize &size) {
  QPixmap pm(size);
  const int w = size.width(), h = size.height();
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  QLinearGradient sky(0, 0, 0, h);
  sky.setColorAt(0, QColor(0x0B, 0x10, 0x2A));
  sky.setColorAt(0.7, QColor(0x2A, 0x1A, 0x10));
  sky.setColorAt(1, Qt::black);
  p.fillRect(0, 0, w, h, sky);

  // Stars: a fixed seed keeps the picture the same on every start.
  QRandomGenerator stars(7);
  for (int i = 0; i < 70; ++i) {
    // Stars fall only in the top two thirds of the picture, above the hills.
    const int x = stars.bounded(w), y = stars.bounded(h * 2 / 3);
    p.setPen(QColor(0xFF, 0xE7, 0x9D, 90 + stars.bounded(150)));
    p.drawPoint(x, y);
  }
  p.setPen(Qt::NoPen);
  p.setBrush(QColor(0xFF, 0xF0, 0xC0));
  p.drawEllipse(QPointF(w * 0.84, h * 0.22), 9, 9);
  p.setBrush(QColor(0x0B, 0x10, 0x2A));
  // A smaller disc in the sky's colour, shifted by (4, -2), covers part of the light disc and
  // leaves a crescent.
  p.drawEllipse(QPointF(w * 0.84 + 4, h * 0.22 - 2), 8, 8);

  // Hills and a keep on the ridge.
  QPainterPath hills;
  hills.moveTo(0, h);
  hills.lineTo(0, h * 0.72);
  hills.cubicTo(w * 0.2, h * 0.55, w * 0.35, h * 0.85, w * 0.55, h * 0.68);
  hills.cubicTo(w * 0.7, h * 0.56, w * 0.85, h * 0.78, w, h * 0.66);
  hills.lineTo(w, h);
  p.setBrush(QColor(0x14, 0x0E, 0x08));
  p.drawPath(hills);
  p.setBrush(QColor(0x1E, 0x15, 0x0A));
  const qreal kx = w * 0.12, ky = h * 0.62;
  p.drawRect(QRectF(kx, ky - 22, 12, 26));
  p.drawRect(QRectF(kx + 12, ky - 12, 22, 16));
  p.drawRect(QRectF(kx + 34, ky - 28, 10, 32));
  for (int i = 0; i < 3; ++i) p.drawRect(QRectF(kx + 34 + i * 4, ky - 32, 2, 4));
  for (int i = 0; i < 3; ++i) p.drawRect(QRectF(kx + i * 5, ky - 26, 2, 4));
  p.setBrush(QColor(0xFF, 0xC0, 0x40));
  p.drawRect(QRectF(kx + 37, ky - 20, 3, 4));

  QFont title(QStringLiteral("DejaVu Serif"));
  title.setBold(true);
  title.setPixelSize(44);
  title.setLetterSpacing(QFont::AbsoluteSpacing, 4);
  QPainterPath text;
  text.addText(0, 0, title, QStringLiteral("TARNVALE"));
  const QRectF tb = text.boundingRect();
  // The text is centred horizontally, and its box is centred vertically on 52% of the height. With
  // w = 400, a box 300 wide and left = 2, the shift in x is 50 - 2 = 48.
  text.translate((w - tb.width()) / 2 - tb.left(), h * 0.52 - tb.bottom() + tb.height() / 2);
  p.setBrush(Qt::NoBrush);
  p.setPen(QPen(QColor(0, 0, 0, 200), 5));
  // The dark, wide outline is drawn first, shifted by (2, 3), so the gold text drawn next lies on
  // top of its shadow.
  p.drawPath(text.translated(2, 3));
  QLinearGradient gold(0, text.boundingRect().top(), 0, text.boundingRect().bottom());
  gold.setColorAt(0, QColor(0xFF, 0xE7, 0x9D));
  gold.setColorAt(1, QColor(0xA8, 0x7E, 0x00));
  p.setPen(QPen(QColor(0x40, 0x28, 0x00), 1.5));
  p.setBrush(gold);
  p.drawPath(text);

  QFont sub(QStringLiteral("DejaVu Serif"));
  sub.setItalic(true);
  sub.setPixelSize(11);
  p.setFont(sub);
  p.setPen(QColor(0xA8, 0x7E, 0x00));
  p.drawText(QRect(0, int(h * 0.80), w, 16), Qt::AlignHCenter, QStringLiteral("the dungeons below the lake"));
  return pm;
}

void TTitleImage::resizeEvent(QResizeEvent *) { FPicture = TitlePicture(size()); }

void TTitleImage::paintEvent(QPaintEvent *) {
  QPainter p(this);
  // Paint can come before any resize event, so the size is checked here too.
  if (FPicture.size() != size()) FPicture = TitlePicture(size());
  p.drawPixmap((width() - FPicture.width()) / 2, (height() - FPicture.height()) / 2, FPicture);
}

void TTitleImage::mousePressEvent(QMouseEvent *e) {
  if (e->button() != Qt::LeftButton) return;
  FDragging = true;
  // The offset is taken in global coordinates from the frame's top-left, so moving the window to
  // pointer minus offset keeps the grab point under the pointer.
  FDragOffset = e->globalPosition().toPoint() - window()->frameGeometry().topLeft();
}

void TTitleImage::mouseMoveEvent(QMouseEvent *e) {
  if (FDragging && (e->buttons() & Qt::LeftButton)) window()->move(e->globalPosition().toPoint() - FDragOffset);
}

void TTitleImage::mouseReleaseEvent(QMouseEvent *e) {
  if (e->button() != Qt::LeftButton) return;
  FDragging = false;
  // OnMouseUp runs only for a left-button release, after dragging has stopped.
  if (OnMouseUp) OnMouseUp();
}

}  // namespace launcher
