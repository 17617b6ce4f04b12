#pragma once
#include <QString>

// Starts the editor's windows on `project` (a folder ending in ".game") as a
// designer starts it, at 1280 x 1000 pixels. False, with a message on stderr,
// when the editor did not become ready.
bool StartEditorOn(const QString &project);
