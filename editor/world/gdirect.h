#pragma once
#include <QPainter>
#include <utility>

// Rectangles and lines as the map drawing rules define them (the rules of the
// Windows canvas the data files were designed with), on a QPainter without
// antialiasing. Every rectangle of the map and pattern drawing goes through
// GdiRectangle, so the pixel rules live in one place.

// From (x1, y1) to (x2, y2): fills x1..x2-1 and y1..y2-1 with the painter's brush
// (a hatch leaves its gaps untouched) and draws the pen's one-pixel outline on
// the edge of that area. Corners given in any order are put in order first, as
// the canvas does (a monster area is given bottom row first).
inline void GdiRectangle(QPainter &p, int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const int w = x2 - x1, h = y2 - y1;
  if (w <= 0 || h <= 0) return;
  const QBrush &brush = p.brush();
  if (brush.style() != Qt::NoBrush) p.fillRect(x1, y1, w, h, brush);
  const QPen &pen = p.pen();
  if (pen.style() == Qt::NoPen) return;
  // Four one-pixel strips rather than drawRect: exact on every paint engine and
  // cheaper than switching the painter's state for each rectangle.
  const QColor c = pen.color();
  if (w <= 2 || h <= 2) {
    p.fillRect(x1, y1, w, h, c);
    return;
  }
  p.fillRect(x1, y1, w, 1, c);
  p.fillRect(x1, y2 - 1, w, 1, c);
  p.fillRect(x1, y1 + 1, 1, h - 2, c);
  p.fillRect(x2 - 1, y1 + 1, 1, h - 2, c);
}

// A line from (x1, y1) towards (x2, y2) in the pen's colour, the end point left
// out so that lines drawn one after the other meet without overlapping. Only
// horizontal and vertical lines are needed by the map drawing; others are drawn
// by the painter with the end point included.
inline void GdiLineTo(QPainter &p, int x1, int y1, int x2, int y2) {
  const QColor c = p.pen().color();
  if (p.pen().style() == Qt::NoPen) return;
  if (y1 == y2) {
    if (x2 > x1) p.fillRect(x1, y1, x2 - x1, 1, c);
    else if (x2 < x1) p.fillRect(x2 + 1, y1, x1 - x2, 1, c);
  } else if (x1 == x2) {
    if (y2 > y1) p.fillRect(x1, y1, 1, y2 - y1, c);
    else p.fillRect(x1, y2 + 1, 1, y1 - y2, c);
  } else {
    p.drawLine(x1, y1, x2, y2);
  }
}
