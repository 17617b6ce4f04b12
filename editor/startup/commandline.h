#pragma once
#include <QString>
#include <QStringList>

// What the editor's command line asks for. Every argument is examined in turn and
// a later one overrides what an earlier one set, so this is a fold over the list
// (the disk is asked only whether a path inside a project folder is a file);
// ApplyCommandLine puts the result into the start-up globals and windows.
struct TCommandLine {
  bool Develop = false;          // "/DEVELOP": the splash is an ordinary window
  bool DocGiven = false;         // "/doc=" seen
  QString DocDir;                // its folder (the last one given)
  bool LibraryOnly = false;      // "/game=" seen: library-only start, stays in Lib mode
  bool ProjectGiven = false;     // "/game=", a ".game" path or a file inside one seen
  QString ProjectDir;            // the last of those
  QString GameFolder;            // the last plain argument: the project dialog's game folder
};

TCommandLine ParseCommandLine(const QStringList &args);

// True when the argument names a project folder: its extension is ".game", ignoring
// case. A trailing "/" (as the shell's completion adds) does not hide the extension.
bool IsProjectPath(const QString &arg);

// The project folder holding a file, as the file manager passes one of a project's
// data files: the path up to the innermost enclosing folder whose name ends in
// ".game", with a trailing "/". Empty when the argument is not an existing file or
// lies in no such folder, so that a folder stays a game folder.
QString ProjectOfFile(const QString &arg);

// Switches start with "/" like absolute paths do here; a switch is told apart by
// holding no further "/" before its "=" ("/FOO", "/DOC=/x"), so "/home/me/game"
// stays a folder.
bool IsUnknownSwitch(const QString &arg);
