/*
 * Finds installed Java homes and builds the command lines that start the game with them.
 * InstalledJavaHomes scans the folders under a root (the environment override or /usr/lib/jvm),
 * AssociatedJavaFolder follows the java program on the search path back to its home, and
 * AddCandidate gathers homes without repeats. OptionsText and Arguments build the game's option
 * string, which the display and shell forms join to an executable.
 */
#include "javadetect.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <algorithm>

namespace launcher {

namespace JavaDetect {

QString JvmRoot() {
  const QString over = qEnvironmentVariable("TARNVALE_JVM_ROOT");
  // An empty or unset TARNVALE_JVM_ROOT falls back to the default.
  return over.isEmpty() ? QStringLiteral("/usr/lib/jvm") : over;
}

static bool IsFile(const QString &path) {
  const QFileInfo fi(path);
  // Anything that exists and is not a folder counts.
  return fi.exists() && !fi.isDir();
}

QStringList InstalledJavaHomes(const QString &root, JavaFamily family) {
  QStringList homes;
  const QDir dir(root);
  if (root.isEmpty() || !dir.exists()) return homes;
  // A development kit is recognised by its compiler, a runtime by its launcher.
  const QString marker = family == JavaFamily::DevelopmentKit ? "/bin/javac" : "/bin/java";
  QStringList names = dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  // Names sort without regard to case; stable_sort keeps entryList's order for names that differ
  // only in case.
  std::stable_sort(names.begin(), names.end(), [](const QString &a, const QString &b) {
    return QString::compare(a, b, Qt::CaseInsensitive) < 0;
  });
  // One trailing slash is dropped so that "/usr/lib/jvm/" gives "/usr/lib/jvm/name" with no double
  // slash.
  const QString base = root.endsWith('/') ? root.left(root.size() - 1) : root;
  for (const QString &name : names) {
    const QString home = base + '/' + name;
    if (!IsFile(home + marker)) continue;
    // A home must also hold the program at JavaExeUnderHome.
    if (IsFile(home + JavaExeUnderHome)) homes << home;
  }
  return homes;
}

QString JavaFolderOfExecutable(const QString &executable) {
  if (executable.isEmpty()) return QString();
  QString folder = QFileInfo(executable).path();
  if (folder.endsWith('/')) folder.chop(1);
  // From "/opt/jdk/bin/java" the path is "/opt/jdk/bin", then "/opt/jdk"; a folder not ending in
  // /bin, in any case, is returned as it is.
  if (folder.right(4).compare(QLatin1String("/bin"), Qt::CaseInsensitive) == 0) folder.chop(4);
  return folder;
}

QString AssociatedJavaFolder(const QString &folder) {
  // Only a folder that holds the game archive gets a Java folder.
  if (!IsFile(QDir(folder).filePath(GameArchive))) return QString();
  const QString found = QStandardPaths::findExecutable(JavaProgram);
  if (found.isEmpty()) return QString();
  // canonicalFilePath resolves links, so a java reached through links gives the home of the real
  // program; when it comes back empty, the found path is used.
  const QString real = QFileInfo(found).canonicalFilePath();
  return JavaFolderOfExecutable(real.isEmpty() ? found : real);
}

void AddCandidate(QStringList &candidates, const QString &candidate) {
  // Duplicates are compared case-sensitively; empty entries are never added.
  if (candidate.isEmpty() || candidates.contains(candidate, Qt::CaseSensitive)) return;
  candidates << candidate;
}

QString OptionsText(bool noSound, bool fullScreen, bool debug) {
  QString options;
  if (noSound) options = NoSoundOption;
  if (fullScreen) options += FullScreenOption;
  if (debug) options += DebugOption;
  return options;
}

QString Arguments(bool noSound, bool fullScreen, bool debug) {
  return QLatin1String(ArgumentPrefix) + OptionsText(noSound, fullScreen, debug);
}

QString JavaExecutable(const QString &javaPath) {
  // javaPath must end with a separator: "/opt/jdk/" gives "/opt/jdk/bin/" followed by JavaProgram.
  return javaPath + "bin/" + JavaProgram;
}

QString DisplayCommandLine(const QString &executable, const QString &arguments) {
  // Quoted for showing only; the form passed to the shell is ShellCommandLine.
  return '"' + executable + '"' + ' ' + arguments;
}

QString ShellQuote(const QString &text) {
  QString quoted = text;
  // Each ' becomes '\'' (close the quote, add an escaped quote, reopen it), so "it's" becomes
  // 'it'\''s'.
  quoted.replace('\'', QLatin1String("'\\''"));
  return '\'' + quoted + '\'';
}

QString ShellCommandLine(const QString &executable, const QString &arguments) {
  // Only the executable is quoted; the arguments go on as written, so the shell splits them at
  // blanks.
  return ShellQuote(executable) + ' ' + arguments;
}

}  // namespace JavaDetect

}  // namespace launcher
