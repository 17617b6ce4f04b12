#pragma once
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QString>

// The pictures of the parameter hint: the text line with its current parameter
// in bold, and the two arrows that step through functions of one name.

// Fills the picture with the background and writes the text from x = 4, y = 1,
// the part [boldStart, boldStart + boldLength) in bold. Returns the written width.
int PaintHintPicture(QPixmap &picture, const QFont &font, const QColor &background, const QColor &colour,
                     const QString &text, int boldStart, int boldLength);

// A small filled triangle pointing left or right, centred in width x height.
QPixmap HintArrow(bool right, int width, int height, const QColor &background, const QColor &colour);
