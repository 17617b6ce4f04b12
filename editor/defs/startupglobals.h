#pragma once
#include <QString>
#include <cstdint>

// Process-wide state of start-up that every part of the editor reads. Folder
// variables end with "/" once loading has started.
extern QString ProjectDir;   // project folder
extern QString DataDir;      // shared data folder: ProjectDir + "../data/" made absolute
extern QString DocDir;       // script language help pages
extern uint8_t EditorMode;   // 0 Edit mode (maps), 2 Lib mode (library elements)
extern bool LoadingShared;   // elements made while true belong to the shared library

// The editor's program folder, with a trailing "/". Tests and zq7tool may point
// it elsewhere (zq7game.def is read from there).
QString ProgramDir();
void SetProgramDir(const QString &dir);

// Back to the values at program start.
void ResetStartupGlobals();
