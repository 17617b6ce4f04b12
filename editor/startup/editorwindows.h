#pragma once
#include "windows/editorwindows.h"

// Creates the windows in order, each one's constructor (its creation handler)
// finishing before the next exists: the main window first, so that its layout is
// read before anything else and closing it ends the program.
void CreateEditorWindows();
// Destroys them in the reverse order; the main window writes its layout then.
void DestroyEditorWindows();
