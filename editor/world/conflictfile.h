#pragma once
#include <QString>
#include <string>
#include <vector>

// The conflicts a merge left in a file, written beside it as NAME.conflicts:
// each conflicting unit with its base, ours and theirs values. The file names
// the checksum of the merged file it was written for, so once that file has
// other bytes (the user resolved it, or `git merge --abort` put it back) the
// list no longer applies and readers ignore it.
//
// Format, version 1 (text, one item per line, values as the data bytes with
// \\, \", \r, \n, \t and other control bytes as \xHH escaped):
//   zq7 conflicts 1
//   file NAME
//   sha256 HEX          (of the merged file's bytes)
//   conflict UNIT       (then three lines, each a quoted value or "none")
//   base VALUE
//   ours VALUE
//   theirs VALUE

struct TConflictValue {
  bool Present = false;
  std::string Value;
};

struct TConflict {
  std::string Unit;
  TConflictValue Base, Ours, Theirs;
};

struct TConflictList {
  std::string File;
  std::string Sha256;
  std::vector<TConflict> Conflicts;
};

QString ConflictFileName(const QString &file);
std::string Sha256Hex(const std::string &bytes);
std::string ConflictFileText(const TConflictList &list);
// Throws EFileError naming `fileName` when the text is not such a file.
TConflictList ParseConflictFile(const std::string &text, const QString &fileName);

// What a reader finds beside `file`.
enum class TConflictState { None, Current, Stale };
TConflictState ReadConflictsFor(const QString &file, TConflictList &list);
