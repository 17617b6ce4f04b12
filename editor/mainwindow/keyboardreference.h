#pragma once
#include <QStringList>

class QMainWindow;

// The keyboard reference of a window, made from its own commands so that the manual's
// table cannot drift from the program: one Markdown table row ("| Menu | Entry | Keys |")
// per entry of the menu bar, in menu order, sub-menus by their path ("View > Layers").
// A command of the bar itself has an empty menu cell.
QStringList KeyboardReferenceRows(const QMainWindow &window);
