#pragma once
#include <QString>
#include <QStringList>
#include <cstdint>

// Process-wide state of start-up that every part of the editor reads. Folder
// variables end with "/" once loading has started.
extern QString ProjectDir;   // project folder
extern QString DataDir;      // shared data folder: ProjectDir + "../data/" made absolute
extern QString DocDir;       // script language help pages
extern bool DocDirGiven;     // DocDir was named (the editor's /doc=, zq7tool's --doc)
// The editor's two modes. The numbers are those the configuration and the
// kind tables were written with.
enum class TEditorMode : uint8_t {
  Edit = 0,  // maps and what is placed on them
  Lib = 2,   // library elements
};
extern TEditorMode EditorMode;
extern bool LoadingShared;   // elements made while true belong to the shared library

// The editor's program folder, with a trailing "/". Tests may point it elsewhere.
QString ProgramDir();
void SetProgramDir(const QString &dir);

// The folder of the kit's own data (zq7game.def, the zq7lang help pages, the sample
// game), with a trailing "/": the program folder when zq7game.def lies there (the
// build tree, a folder given to SetProgramDir), else the installed data folder
// found from the program's own location (bin/../share/tarnvale/), so a moved
// install still finds it; else the program folder.
QString ShareDir();

// A relative path of the kit's data as the user gave it (DocDir's "zq7lang"): kept
// when it is absolute or exists from the current folder, else taken from the
// program folder or the installed data folder, the first that has it, else kept,
// so that errors name what was given.
QString ResolveDataPath(const QString &path);
// The folders in which ResolveDataPath looks for a relative path, in its order,
// each with a trailing "/".
QStringList DataPathFolders();

// The script language help folder, one rule for the editor and zq7tool: a
// folder named (DocDirGiven) as ResolveDataPath finds DocDir; otherwise the
// game's own "zq7lang" folder (beside its "data") when it has one, else the
// default "zq7lang" as ResolveDataPath finds it.
QString ScriptHelpFolder(const QString &gameFolder);
// The folders ScriptHelpFolder looks in for DocDir, in its order.
QStringList ScriptHelpFolders(const QString &gameFolder);

// The kit's sample game folder (a game's main folder, with "data"), with a trailing
// "/": beside the programs (where the build links it) or in the installed data
// folder; empty when neither has one.
QString SampleGameFolder();

// Back to the values at program start.
void ResetStartupGlobals();
