/*
 * Sorts command-line arguments into a TCommandLine. Known switches set flags, and unknown switches
 * and empty arguments are ignored. Any other argument names a project folder ending in ".GAME", an
 * existing file inside one, or otherwise the game folder. A later argument overwrites what an
 * earlier one set.
 */
#include "commandline.h"

#include <QFileInfo>

bool IsProjectPath(const QString &arg) {
  QString p = arg;
  while (p.endsWith('/')) p.chop(1);
  const int slash = p.lastIndexOf('/');
  const int dot = p.lastIndexOf('.');
  // A dot before the last slash belongs to a parent folder: "x.dir/proj" is not a project.
  if (dot < 0 || dot < slash) return false;
  return p.mid(dot).compare(QLatin1String(".GAME"), Qt::CaseInsensitive) == 0;
}

QString ProjectOfFile(const QString &arg) {
  // Parent folders are tried from the innermost out: for "p/Q.GAME/maps/m.txt", "p/Q.GAME/maps" is
  // tried first, then "p/Q.GAME". If that file exists, the result is "p/Q.GAME/".
  for (int end = arg.lastIndexOf('/'); end > 0; end = arg.lastIndexOf('/', end - 1)) {
    const QString folder = arg.left(end);
    if (IsProjectPath(folder)) return QFileInfo(arg).isFile() ? folder + '/' : QString();
  }
  return QString();
}

bool IsUnknownSwitch(const QString &arg) {
  if (!arg.startsWith('/') || IsProjectPath(arg)) return false;
  // A switch's name runs up to its "=", and holds no further "/".
  const int eq = arg.indexOf('=');
  const QString name = eq < 0 ? arg : arg.left(eq);
  // "/x/y" has another slash, so it is taken as a path; "/foo=a/b" has the name "/foo", so it is
  // an unknown switch.
  return name.indexOf('/', 1) < 0;
}

TCommandLine ParseCommandLine(const QStringList &args) {
  TCommandLine cl;
  for (const QString &a : args) {
    if (a.compare(QLatin1String("/NOCOLOREDIT"), Qt::CaseInsensitive) == 0) {
      // Accepted for old shortcuts; it switches nothing any more.
    } else if (a.compare(QLatin1String("/DEVELOP"), Qt::CaseInsensitive) == 0) {
      cl.Develop = true;
    } else if (a.startsWith(QLatin1String("/doc="), Qt::CaseSensitive)) {
      cl.DocGiven = true;
      cl.DocDir = a.mid(5);
    } else if (a.startsWith(QLatin1String("/game="), Qt::CaseSensitive)) {
      cl.LibraryOnly = true;
      cl.ProjectGiven = true;
      cl.ProjectDir = a.mid(6);
    } else if (a.isEmpty() || IsUnknownSwitch(a)) {
      // ignored
    } else if (IsProjectPath(a)) {
      cl.ProjectGiven = true;
      cl.ProjectDir = a;
    } else if (const QString project = ProjectOfFile(a); !project.isEmpty()) {
      cl.ProjectGiven = true;
      cl.ProjectDir = project;
    } else {
      cl.GameFolder = a;
    }
  }
  return cl;
}
