#pragma once
#include <QString>
#include <QStringList>

// What the editor's command line asks for. Every argument is examined in turn and
// a later one overrides what an earlier one set, so this is a pure fold over the
// list; ApplyCommandLine puts the result into the start-up globals and windows.
struct TCommandLine {
  bool Develop = false;          // "/DEVELOP": the splash is an ordinary window
  bool DocGiven = false;         // "/doc=" seen
  QString DocDir;                // its folder (the last one given)
  bool LibraryOnly = false;      // "/game=" seen: library-only start, stays in Lib mode
  bool ProjectGiven = false;     // "/game=" or a ".game" path seen
  QString ProjectDir;            // the last of those
  QString GameFolder;            // the last plain argument: the project dialog's game folder
};

TCommandLine ParseCommandLine(const QStringList &args);

// True when the argument names a project folder: its extension is ".game", ignoring
// case. A trailing "/" (as the shell's completion adds) does not hide the extension.
bool IsProjectPath(const QString &arg);

// Switches start with "/" like absolute paths do here; a switch is told apart by
// holding no further "/" before its "=" ("/FOO", "/DOC=/x"), so "/home/me/game"
// stays a folder.
bool IsUnknownSwitch(const QString &arg);
