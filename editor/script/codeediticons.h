#pragma once
#include <QIcon>

// The toolbar pictures of the code editor, drawn for it (16 x 16).
// Names: "help", "cutall", "undo", "redo", "toname", "names".
QIcon CodeEditIcon(const char *name);
