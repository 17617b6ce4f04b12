// zq7tool git-setup [REPO]: makes git diff and merge game data through zq7tool:
// the .gitattributes lines that route maps, libraries and defined.npcs to the
// "zq7" diff and merge drivers, and the repository's config of those drivers.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include "platform/atomicfile.h"
#include "toolcommand.h"

namespace {

// Attribute patterns are case-sensitive and the editor reads "Loud.MAP" too.
const char *const AttributeLines[] = {
    "*.[mM][aA][pP] diff=zq7 merge=zq7",
    "*.zq7 diff=zq7 merge=zq7",
    "defined.npcs diff=zq7 merge=zq7",
};

struct GitResult {
  int status = -1;
  QString out;
};

GitResult Git(const QString &repo, const QStringList &args) {
  QProcess p;
  p.start(QStringLiteral("git"), QStringList{"-C", repo} + args);
  if (!p.waitForStarted(10000)) throw ToolFailure{"git cannot be started: is it installed?"};
  p.waitForFinished(60000);
  GitResult r;
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = QString::fromUtf8(p.readAllStandardOutput()).trimmed();
  return r;
}

// The program as the config names it: "zq7tool" when that is this program on
// the PATH, else its full path (quoted for the shell git runs drivers with).
QString ToolName() {
  const QString self = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
  const QString onPath = QStandardPaths::findExecutable(QStringLiteral("zq7tool"));
  if (!onPath.isEmpty() && QFileInfo(onPath).canonicalFilePath() == self) return QStringLiteral("zq7tool");
  QString quoted = self;
  quoted.replace("'", "'\\''");
  return "'" + quoted + "'";
}

int runGitSetup(const ToolArgs &args) {
  const QString repo = args.positional.isEmpty() ? QStringLiteral(".") : args.positional[0];
  const GitResult top = Git(repo, {"rev-parse", "--show-toplevel"});
  if (top.status != 0) throw ToolFailure{"not inside a git work tree: " + repo};
  const QString root = top.out;

  // .gitattributes: the lines it lacks are appended, nothing else changes.
  const QString attrPath = QDir(root).filePath(".gitattributes");
  QByteArray attrs;
  QFile in(attrPath);
  if (in.exists()) {
    if (!in.open(QIODevice::ReadOnly)) throw ToolFailure{"Cannot read file: " + attrPath};
    attrs = in.readAll();
    in.close();
  }
  const QList<QByteArray> have = attrs.split('\n');
  QByteArray added;
  for (const char *line : AttributeLines) {
    bool found = false;
    for (const QByteArray &h : have) found |= h.trimmed() == line;
    if (!found) added += QByteArray(line) + "\n";
  }
  if (!added.isEmpty()) {
    if (!attrs.isEmpty() && !attrs.endsWith('\n')) attrs += "\n";
    attrs += added;
    try {
      TAtomicFile out(attrPath);
      out.Write(attrs.constData(), size_t(attrs.size()));
      out.Commit();
    } catch (const std::exception &e) {
      throw ToolFailure{QString::fromLocal8Bit(e.what())};
    }
  }

  const QString tool = ToolName();
  const std::pair<QString, QString> config[] = {
      {"diff.zq7.textconv", tool + " textconv"},
      {"merge.zq7.name", "Tarnvale game data merge by zq7tool"},
      {"merge.zq7.driver", tool + " merge %O %A %B -o %A --path %P"},
      {"merge.zq7.recursive", "binary"},
  };
  int kept = 0;
  for (const auto &[key, value] : config) {
    const GitResult now = Git(root, {"config", "--local", "--get", key});
    if (now.status == 0 && now.out == value) continue;
    if (now.status == 0 && !args.has("--force")) {
      ToolErr(key + " is set to \"" + now.out + "\": left as it is (git-setup --force sets it to \"" + value + "\")");
      ++kept;
      continue;
    }
    if (now.status == 0) ToolErr(key + " was \"" + now.out + "\": set to \"" + value + "\"");
    if (Git(root, {"config", "--local", key, value}).status != 0) throw ToolFailure{"git config cannot set " + key};
  }
  std::fputs(qPrintable("git diff and merge of game data set up in " + root + "\n"), stdout);
  return kept ? 1 : 0;
}

ToolCommandRegistrar reg{ToolCommand{"git-setup", "git-setup [REPO] [--force]",
                                     "sets up git diff and merge of game data through zq7tool in a repository",
                                     {}, {"--force"}, 0, 1, runGitSetup}};
}  // namespace
