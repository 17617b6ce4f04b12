/*
 * Draws the parameter hint's pixmaps: a text line in a plain, a bold and a plain run, and a filled
 * triangle used as a stepping arrow.
 */
#include "parameterhint.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPolygon>
#include <algorithm>

int PaintHintPicture(QPixmap &picture, const QFont &font, const QColor &background, const QColor &colour,
                     const QString &text, int boldStart, int boldLength) {
  picture.fill(background);
  QPainter p(&picture);
  p.setPen(colour);
  // Out-of-range limits are clamped into the text: for 7 characters, boldStart 5 and boldLength 10
  // give a bold run of 2.
  boldStart = std::clamp(boldStart, 0, int(text.size()));
  boldLength = std::clamp(boldLength, 0, int(text.size()) - boldStart);
  const QString parts[3] = {text.left(boldStart), text.mid(boldStart, boldLength),
                            text.mid(boldStart + boldLength)};
  int x = 4;
  for (int i = 0; i < 3; ++i) {
    if (parts[i].isEmpty()) continue;
    QFont f = font;
    f.setBold(i == 1);
    p.setFont(f);
    const QFontMetrics fm(f);
    // A baseline at 1 + ascent puts the glyph tops at y = 1; x advances by each run's width in its
    // own font, so the bold run takes its wider advance.
    p.drawText(QPoint(x, 1 + fm.ascent()), parts[i]);
    x += fm.horizontalAdvance(parts[i]);
  }
  return x - 4;
}

QPixmap HintArrow(bool right, int width, int height, const QColor &background, const QColor &colour) {
  QPixmap pm(width, height);
  pm.fill(background);
  QPainter p(&pm);
  p.setPen(Qt::NoPen);
  p.setBrush(colour);
  // For 12 x 12 the centre is (6, 6) and half is 4, so a right arrow has corners (4, 2), (4, 10)
  // and (9, 6); half never drops below 2.
  const int cx = width / 2, cy = height / 2, half = std::max(2, std::min(width, height) / 3);
  QPolygon tri;
  if (right) tri << QPoint(cx - half / 2, cy - half) << QPoint(cx - half / 2, cy + half) << QPoint(cx + half / 2 + 1, cy);
  else tri << QPoint(cx + half / 2, cy - half) << QPoint(cx + half / 2, cy + half) << QPoint(cx - half / 2 - 1, cy);
  p.drawPolygon(tri);
  return pm;
}
