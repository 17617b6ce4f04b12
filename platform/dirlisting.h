#pragma once
#include <QString>
#include <vector>

// Directory listing with the find-first attribute rule of the data folders.
// Attribute bits as the data files write them.
namespace FileAttr {
constexpr int ReadOnly = 1;
constexpr int Hidden = 2;
constexpr int SysFile = 4;
constexpr int VolumeID = 8;
constexpr int Directory = 16;
constexpr int Archive = 32;
constexpr int AnyFile = 63;
}  // namespace FileAttr

struct DirEntry {
  QString name;
  bool isDir = false;
  int attr = 0;  // Directory, Hidden (a name beginning with "."), Archive for files
};

// Entries of `folder` whose names match the wildcard `pattern` ("*", "?", case-
// insensitive; "*.*" matches every name) and pass the attribute rule: an entry is
// returned unless it carries Hidden, SysFile, VolumeID or Directory missing from
// `attributes`. "." and ".." are never returned. Sorted by name, ignoring case,
// so the order is the same on every machine. A missing folder lists nothing.
std::vector<DirEntry> FindEntries(const QString &folder, const QString &pattern, int attributes);

// Splits "dir/pattern" (either separator) into the folder (with trailing "/") and
// the last element, then lists as FindEntries does.
std::vector<DirEntry> FindEntries(const QString &pathWithPattern, int attributes);

bool WildcardMatch(const QString &pattern, const QString &name);
