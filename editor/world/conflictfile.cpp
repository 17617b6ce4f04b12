/*
 * Writes and reads the text list of merge conflicts kept beside a data file. ConflictFileText
 * turns a TConflictList into the version-1 lines, showing absent values as "none".
 * ParseConflictFile splits the text into lines, checks the three header lines, then reads four
 * lines per conflict, with Unquote undoing the value escapes. ReadConflictsFor finds the list for
 * a file and keeps its conflicts only when the SHA-256 of that file's current bytes equals the
 * checksum recorded in the list. Every format error goes through Bad, which throws EFileError
 * naming the file.
 */
#include "conflictfile.h"

#include <QCryptographicHash>
#include <QFileInfo>

#include "gamedata.h"
#include "platform/savefile.h"
#include "textconv.h"

namespace {

std::string Shown(const TConflictValue &v) { return v.Present ? QuotedText(v.Value) : "none"; }

[[noreturn]] void Bad(const QString &fileName, const std::string &what) {
  throw EFileError(FileErrorText(QString::fromStdString("Not a conflicts file (" + what + ")"), fileName));
}

TConflictValue Unquote(const std::string &text, const QString &fileName) {
  TConflictValue v;
  // "none" gives Present false with an empty Value, so a present empty value is always quoted: the
  // two-character text "" is Present with an empty Value.
  if (text == "none") return v;
  if (text.size() < 2 || text.front() != '"' || text.back() != '"') Bad(fileName, "a value is not quoted");
  v.Present = true;
  // Starts after the opening quote and stops before the closing one.
  for (size_t i = 1; i + 1 < text.size(); ++i) {
    char ch = text[i];
    if (ch != '\\') {
      v.Value += ch;
      continue;
    }
    // A backslash just before the closing quote has nothing to escape: in the four-character text
    // "a\" it sits at i=2, and 2+2 >= 4 throws.
    if (i + 2 >= text.size()) Bad(fileName, "an escape ends the value");
    ch = text[++i];
    switch (ch) {
      case 'r': v.Value += '\r'; break;
      case 'n': v.Value += '\n'; break;
      case 't': v.Value += '\t'; break;
      case 'x': {
        // Two hex digits must come before the closing quote; in the six-character text "\x41" the
        // x is at i=2 and 2+3 < 6 passes.
        if (i + 3 >= text.size()) Bad(fileName, "a short \\x escape");
        v.Value += char(std::stoi(text.substr(i + 1, 2), nullptr, 16));
        // Together with the loop's ++i, this steps past both hex digits.
        i += 2;
        break;
      }
      default: v.Value += ch; break;
    }
  }
  return v;
}

}  // namespace

QString ConflictFileName(const QString &file) { return file + ".conflicts"; }

std::string Sha256Hex(const std::string &bytes) {
  return QCryptographicHash::hash(QByteArrayView(bytes.data(), qsizetype(bytes.size())), QCryptographicHash::Sha256)
      .toHex()
      .toStdString();
}

std::string ConflictFileText(const TConflictList &list) {
  std::string t = "zq7 conflicts 1\nfile " + list.File + "\nsha256 " + list.Sha256 + "\n";
  for (const TConflict &c : list.Conflicts) {
    t += "conflict " + c.Unit + "\n";
    t += "base " + Shown(c.Base) + "\n";
    t += "ours " + Shown(c.Ours) + "\n";
    t += "theirs " + Shown(c.Theirs) + "\n";
  }
  return t;
}

TConflictList ParseConflictFile(const std::string &text, const QString &fileName) {
  std::vector<std::string> lines;
  size_t start = 0;
  // A final newline adds no empty last line, because the loop stops once start reaches the end:
  // "a\nb\n" gives two lines.
  while (start < text.size()) {
    size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    lines.push_back(text.substr(start, nl - start));
    start = nl + 1;
  }
  if (lines.size() < 3 || lines[0] != "zq7 conflicts 1") Bad(fileName, "unknown version");
  auto field = [&](const std::string &line, const std::string &word) {
    // The line must begin with the word and one space; the rest of the line is the field.
    if (line.compare(0, word.size() + 1, word + " ") != 0) Bad(fileName, "expected " + word);
    return line.substr(word.size() + 1);
  };
  TConflictList list;
  list.File = field(lines[1], "file");
  list.Sha256 = field(lines[2], "sha256");
  for (size_t i = 3; i < lines.size(); i += 4) {
    if (i + 3 >= lines.size()) Bad(fileName, "a conflict cut short");
    TConflict c;
    c.Unit = field(lines[i], "conflict");
    c.Base = Unquote(field(lines[i + 1], "base"), fileName);
    c.Ours = Unquote(field(lines[i + 2], "ours"), fileName);
    c.Theirs = Unquote(field(lines[i + 3], "theirs"), fileName);
    list.Conflicts.push_back(std::move(c));
  }
  return list;
}

TConflictState ReadConflictsFor(const QString &file, TConflictList &list) {
  const QString name = ConflictFileName(file);
  // No list file leaves `list` untouched.
  if (!QFileInfo(name).isFile()) return TConflictState::None;
  list = ParseConflictFile(ReadFileBytes(name), name);
  // A missing data file also counts as Stale; File and Sha256 stay filled, only the conflicts are
  // dropped. Parse errors propagate to the caller.
  if (!QFileInfo(file).isFile() || Sha256Hex(ReadFileBytes(file)) != list.Sha256) {
    list.Conflicts.clear();
    return TConflictState::Stale;
  }
  return TConflictState::Current;
}
