#include "startupglobals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString ProjectDir;
QString DataDir;
QString DocDir = QStringLiteral("zq7lang");
uint8_t EditorMode = 0;
bool LoadingShared = true;

static QString GProgramDir;

QString ProgramDir() {
  if (!GProgramDir.isEmpty()) return GProgramDir;
  return QCoreApplication::applicationDirPath() + "/";
}

void SetProgramDir(const QString &dir) {
  GProgramDir = dir.isEmpty() || dir.endsWith('/') ? dir : dir + "/";
}

QString ShareDir() {
  const QString program = ProgramDir();
  if (QFileInfo::exists(program + "zq7game.def")) return program;
  // ZQ7_SHARE_FROM_BIN: the install's data folder relative to its programs' folder.
  const QString installed = QDir::cleanPath(program + QStringLiteral(ZQ7_SHARE_FROM_BIN)) + '/';
  if (QFileInfo::exists(installed + "zq7game.def")) return installed;
  return program;
}

QString ResolveDataPath(const QString &path) {
  if (path.isEmpty() || QDir::isAbsolutePath(path) || QFileInfo::exists(path)) return path;
  const QString shared = ShareDir() + path;
  return QFileInfo::exists(shared) ? shared : path;
}

void ResetStartupGlobals() {
  ProjectDir.clear();
  DataDir.clear();
  DocDir = QStringLiteral("zq7lang");
  EditorMode = 0;
  LoadingShared = true;
}
