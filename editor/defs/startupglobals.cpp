#include "startupglobals.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

QString ProjectDir;
QString DataDir;
QString DocDir = QStringLiteral("zq7lang");
bool DocDirGiven = false;
TEditorMode EditorMode = TEditorMode::Edit;
bool LoadingShared = true;

static QString GProgramDir;

QString ProgramDir() {
  if (!GProgramDir.isEmpty()) return GProgramDir;
  return QCoreApplication::applicationDirPath() + "/";
}

void SetProgramDir(const QString &dir) {
  GProgramDir = dir.isEmpty() || dir.endsWith('/') ? dir : dir + "/";
}

// ZQ7_SHARE_FROM_BIN: the install's data folder relative to its programs' folder.
static QString InstalledShareDir() { return QDir::cleanPath(ProgramDir() + QStringLiteral(ZQ7_SHARE_FROM_BIN)) + '/'; }

QString ShareDir() {
  const QString program = ProgramDir();
  if (QFileInfo::exists(program + "zq7game.def")) return program;
  const QString installed = InstalledShareDir();
  if (QFileInfo::exists(installed + "zq7game.def")) return installed;
  return program;
}

QStringList DataPathFolders() { return {QDir::currentPath() + '/', ProgramDir(), InstalledShareDir()}; }

QString ResolveDataPath(const QString &path) {
  if (path.isEmpty() || QDir::isAbsolutePath(path) || QFileInfo::exists(path)) return path;
  // The current folder's copy was the first place; the others hold the kit's own.
  for (const QString &folder : DataPathFolders().mid(1))
    if (QFileInfo::exists(folder + path)) return folder + path;
  return path;
}

QString ScriptHelpFolder(const QString &gameFolder) {
  if (!DocDirGiven && !gameFolder.isEmpty() && !QDir::isAbsolutePath(DocDir)) {
    // A game ships the help of the language version its engine runs.
    const QString own = QDir(gameFolder).absoluteFilePath(DocDir);
    if (QFileInfo(own).isDir()) return own;
  }
  return ResolveDataPath(DocDir);
}

QStringList ScriptHelpFolders(const QString &gameFolder) {
  QStringList folders = DataPathFolders();
  if (!DocDirGiven && !gameFolder.isEmpty()) folders.prepend(QDir(gameFolder).absolutePath() + '/');
  return folders;
}

QString SampleGameFolder() {
  for (const QString &folder : {ProgramDir(), InstalledShareDir()}) {
    const QFileInfo game(folder + "sample-game");
    // Shown as the real folder, not through the build's link.
    if (QFileInfo(game.filePath() + "/data").isDir()) return game.canonicalFilePath() + '/';
  }
  return QString();
}

void ResetStartupGlobals() {
  ProjectDir.clear();
  DataDir.clear();
  DocDir = QStringLiteral("zq7lang");
  DocDirGiven = false;
  EditorMode = TEditorMode::Edit;
  LoadingShared = true;
}
