#include "startupglobals.h"

#include <QCoreApplication>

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

void ResetStartupGlobals() {
  ProjectDir.clear();
  DataDir.clear();
  DocDir = QStringLiteral("zq7lang");
  EditorMode = 0;
  LoadingShared = true;
}
