#pragma once
#include <QString>

class TMap;

// Starts the editor's windows on `project` (a folder ending in ".game") as a
// designer starts it, at 1280 x 1000 pixels. False, with a message on stderr,
// when the editor did not become ready.
bool StartEditorOn(const QString &project);

// A copy of the sample game in `folder`, the editor started on it at zoom 3,
// and a new empty 256 x 256 map "Full" added to its maps (not yet listed or
// shown): the largest map a benchmark of the window works on. None when the
// editor did not start.
TMap *StartEditorWithFullMap(const QString &folder);
