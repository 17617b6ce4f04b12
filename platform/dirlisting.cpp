/*
 * Lists a folder the way the data folders' find-first rule expects. Each entry gets synthetic
 * attribute bits and is dropped if it carries a rejectable bit the caller did not ask for, then
 * filtered by a case-insensitive wildcard. The path overload splits folder from pattern and
 * delegates.
 */
#include "dirlisting.h"

#include <QDir>
#include <QFileInfo>
#include <algorithm>

// A backtracking matcher. A run of '*' collapses to one star, then each split of the remaining
// name is tried: "a*c" against "abbc" tries the tail "c" at offsets 1 to 4 and succeeds at 3.
static bool matchFrom(const QString &p, int pi, const QString &n, int ni) {
  while (pi < p.size()) {
    const QChar pc = p[pi];
    if (pc == '*') {
      while (pi < p.size() && p[pi] == '*') ++pi;
      if (pi == p.size()) return true;
      // k reaches n.size(), so the star may take the whole rest and leave the remaining pattern to
      // match nothing.
      for (int k = ni; k <= n.size(); ++k)
        if (matchFrom(p, pi, n, k)) return true;
      return false;
    }
    if (ni >= n.size()) return false;
    if (pc != '?' && pc.toCaseFolded() != n[ni].toCaseFolded()) return false;
    ++pi;
    ++ni;
  }
  // The pattern must consume the whole name.
  return ni == n.size();
}

bool WildcardMatch(const QString &pattern, const QString &name) {
  // As on the system the data came from, "*.*" also matches names without a dot.
  if (pattern == QLatin1String("*.*") || pattern == QLatin1String("*")) return true;
  return matchFrom(pattern, 0, name, 0);
}

std::vector<DirEntry> FindEntries(const QString &folder, const QString &pattern, int attributes) {
  std::vector<DirEntry> out;
  // An empty folder means the current directory.
  QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
  if (!dir.exists()) return out;
  const QFileInfoList infos =
      dir.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                        QDir::NoSort);
  const int rejectable = FileAttr::Hidden | FileAttr::SysFile | FileAttr::VolumeID | FileAttr::Directory;
  for (const QFileInfo &fi : infos) {
    DirEntry e;
    e.name = fi.fileName();
    e.isDir = fi.isDir();
    e.attr = e.isDir ? FileAttr::Directory : FileAttr::Archive;
    if (e.name.startsWith('.')) e.attr |= FileAttr::Hidden;
    // A dotted folder carries Directory|Hidden and needs both bits in `attributes`; attributes 0
    // returns only undotted files.
    if ((e.attr & rejectable) & ~attributes) continue;
    if (!WildcardMatch(pattern, e.name)) continue;
    out.push_back(e);
  }
  std::sort(out.begin(), out.end(), [](const DirEntry &a, const DirEntry &b) {
    const int c = QString::compare(a.name, b.name, Qt::CaseInsensitive);
    // Exact comparison breaks case-only ties, so "A" and "a" come out in a fixed order.
    return c != 0 ? c < 0 : a.name < b.name;
  });
  return out;
}

std::vector<DirEntry> FindEntries(const QString &pathWithPattern, int attributes) {
  QString p = pathWithPattern;
  p.replace('\\', '/');
  const int slash = p.lastIndexOf('/');
  // "maps\*.map" gives folder "maps/" and pattern "*.map"; with no slash, the whole text is the
  // pattern.
  const QString folder = slash < 0 ? QString() : p.left(slash + 1);
  const QString pattern = slash < 0 ? p : p.mid(slash + 1);
  return FindEntries(folder, pattern, attributes);
}
