/*
 * A fixed-size window that paints the console screen held by TPtyConsole, one character per grid
 * cell. SetConsole connects the console's ScreenChanged signal to a repaint, and paintEvent reads
 * the whole screen again each time.
 */
#include "consolewindow.h"

#include <QFontMetrics>
#include <QPainter>
#include <cmath>
#include <vector>

#include "ptyconsole.h"

namespace launcher {

TConsoleWindow::TConsoleWindow(QWidget *parent) : QWidget(parent, Qt::Window) {
  QFont font(QStringLiteral("DejaVu Sans Mono"));
  font.setStyleHint(QFont::Monospace);
  font.setPixelSize(14);
  setFont(font);
  const QFontMetricsF fm(font);
  // A cell is as wide as "M" and as tall as a line, both rounded up to whole pixels.
  FCell = QSize(int(std::ceil(fm.horizontalAdvance(QLatin1Char('M')))), int(std::ceil(fm.height())));
  // Four pixels of margin on each side, hence the extra 8.
  setFixedSize(FCell.width() * TPtyConsole::Columns + 8, FCell.height() * TPtyConsole::Rows + 8);
  setAttribute(Qt::WA_OpaquePaintEvent);
}

void TConsoleWindow::SetConsole(TPtyConsole *console) {
  // Drops the old console's connections so that its signals no longer repaint this window.
  if (FConsole) disconnect(FConsole, nullptr, this, nullptr);
  FConsole = console;
  if (FConsole) connect(FConsole, &TPtyConsole::ScreenChanged, this, qOverload<>(&QWidget::update));
  update();
}

void TConsoleWindow::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.fillRect(rect(), Qt::black);
  int width = 0, height = 0;
  std::vector<char32_t> cells;
  // Without a console or a readable screen the window stays black.
  if (!FConsole || !FConsole->ReadScreen(width, height, cells)) return;
  p.setPen(QColor(0xC0, 0xC0, 0xC0));
  const int ascent = QFontMetrics(font()).ascent();
  // Cell by cell, so that the columns stay on the grid whatever the font's advances.
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col) {
      // Cells are stored row by row: on an 80-wide screen, row 2, column 3 is index 163.
      const char32_t c = cells[size_t(row) * size_t(width) + size_t(col)];
      // Empty cells, blanks and the right halves of wide characters are skipped and leave the
      // black background.
      if (c == 0 || c == TPtyConsole::WideContinuation || c == U' ') continue;
      p.drawText(4 + col * FCell.width(), 4 + row * FCell.height() + ascent, QString::fromUcs4(&c, 1));
    }
}

}  // namespace launcher
