#pragma once
#include <QPainter>

// A rectangle as the map drawing rules define it: from (x1, y1) to (x2, y2) it
// fills x1..x2-1 and y1..y2-1 with the brush and draws the pen's one-pixel outline
// inside that area. Every rectangle of the map drawing goes through here.
inline void GdiRectangle(QPainter &p, int x1, int y1, int x2, int y2) {
  if (x2 <= x1 || y2 <= y1) return;
  if (p.brush().style() != Qt::NoBrush) {
    // The fill covers the inside of the outline; the outline covers the edge.
    p.save();
    p.setPen(Qt::NoPen);
    p.drawRect(x1, y1, x2 - x1, y2 - y1);
    p.restore();
  }
  if (p.pen().style() != Qt::NoPen) {
    p.save();
    p.setBrush(Qt::NoBrush);
    QPen pen = p.pen();
    pen.setWidth(1);
    pen.setCosmetic(true);
    p.setPen(pen);
    if (x2 - x1 == 1 || y2 - y1 == 1) p.fillRect(x1, y1, x2 - x1, y2 - y1, pen.color());
    else p.drawRect(x1, y1, x2 - x1 - 1, y2 - y1 - 1);
    p.restore();
  }
}
