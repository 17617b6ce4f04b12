/*
 * Implements the field kinds of the value definitions: checks typed values, works out picture
 * folders, and builds the lists of choices a value cell offers. A listed field reads the global
 * KindLists table each time it asks for choices, so it shows whatever the library and map loading
 * last put there. A directory field walks the data folder and then the project folder with a
 * helper that recurses into sub-folders. The helper keeps the canonical folders it has seen, so a
 * folder reached again through a link is not listed twice.
 */
#include "fields.h"

#include <QDir>
#include <QFileInfo>
#include <climits>
#include <set>

#include "parlist.h"
#include "platform/dirlisting.h"
#include "platform/textcodec.h"
#include "platform/textutil.h"
#include "startupglobals.h"

// ---------------------------------------------------------------- KindLists

std::array<TKindList, KindListCount> KindLists;

// Uses the nullptr assignment, which clears both pointers, so every listed field falls back to
// offering only the empty entry.
void ResetKindLists() {
  for (TKindList &k : KindLists) k = nullptr;
}

// Each assignment clears the other pointer, so at most one source is set at a time; NameCount and
// NameAt check FSource first.
TKindList &TKindList::operator=(const TNameSource *source) {
  FSource = source;
  FList = nullptr;
  return *this;
}

TKindList &TKindList::operator=(const TLoadSaveList *list) {
  FSource = nullptr;
  FList = list;
  return *this;
}

TKindList &TKindList::operator=(std::nullptr_t) {
  FSource = nullptr;
  FList = nullptr;
  return *this;
}

int TKindList::NameCount() const {
  if (FSource) return FSource->NameCount();
  if (FList) return FList->Count();
  return 0;
}

std::string TKindList::NameAt(int index) const {
  if (FSource) return FSource->NameAt(index);
  if (FList) return FList->Items(index)->Name;
  return std::string();
}

// ---------------------------------------------------------------- TField

bool TField::IsValid(const std::string &) const { return true; }

static bool IsDigit(char c) { return c >= '0' && c <= '9'; }

static int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// An empty value passes, but leading blanks followed by nothing fail, and any trailing blank fails
// as a non-digit.
bool TIntField::IsValid(const std::string &value) const {
  if (value.empty()) return true;
  size_t i = 0;
  while (i < value.size() && value[i] == ' ') ++i;
  const std::string s = value.substr(i);
  if (s.empty()) return false;
  // Hexadecimal: "$", "x", "X", "0x", "0X" and hex digits, without a sign.
  size_t hexStart = std::string::npos;
  // A lone prefix such as "x" or "0x" leaves hexStart at or past the end and is rejected just
  // below.
  if (s[0] == '$' || s[0] == 'x' || s[0] == 'X') hexStart = 1;
  else if (s.size() >= 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) hexStart = 2;
  if (hexStart != std::string::npos) {
    if (hexStart >= s.size()) return false;
    long long v = 0;
    for (size_t k = hexStart; k < s.size(); ++k) {
      const int d = HexDigit(s[k]);
      if (d < 0) return false;
      v = v * 16 + d;
      // Checked after every digit so v cannot overflow: "$7FFFFFFF" passes, while "$80000000"
      // fails on its last digit.
      if (v > INT_MAX) return false;
    }
    return true;
  }
  size_t k = 0;
  bool negative = false;
  if (s[0] == '-' || s[0] == '+') {
    negative = s[0] == '-';
    k = 1;
  }
  if (k >= s.size()) return false;
  long long v = 0;
  for (; k < s.size(); ++k) {
    if (!IsDigit(s[k])) return false;
    v = v * 10 + (s[k] - '0');
    // One past INT_MAX is allowed so that INT_MIN fits; the sign decides at the end. "-2147483648"
    // passes, and "2147483648" fails the final test.
    if (v > (long long)INT_MAX + 1) return false;
  }
  return negative || v <= INT_MAX;
}

// ---------------------------------------------------------------- TPictureField

TPictureField::TPictureField(int group, std::string defaultValue, std::string description, const std::string &folder)
    : TField(group, std::move(defaultValue), std::move(description)), Folder(IncludeTrailing(folder, '/')) {}

static std::string Slashed(std::string s) {
  for (char &c : s)
    if (c == '\\') c = '/';
  return s;
}

// Text after "$" names a parameter. With Folder "pics/$Set/" and Set=forest, name becomes "Set",
// and the result is "pics/forest/". GetValue matches exactly and takes the last parameter of that
// name.
std::string TPictureField::BaseFolder(const TParList &params) const {
  const size_t p = Folder.find('$');
  if (p == std::string::npos) return Slashed(Folder);
  std::string name = Folder.substr(p + 1);
  if (!name.empty() && name.back() == '/') name.pop_back();
  const std::string v = params.GetValue(name);
  return Slashed(IncludeTrailing(Folder.substr(0, p), '/') + IncludeTrailing(v, '/'));
}

std::string TPictureField::RelativeName(const QString &baseFolder, const QString &fileName) {
  const QString rel = QDir(baseFolder).relativeFilePath(fileName);
  return FileNameToBytes(QDir::fromNativeSeparators(rel));
}

// ---------------------------------------------------------------- TListField

bool TListField::IsValid(const std::string &value) const {
  if (value.empty()) return true;
  // The key is cut at the first "," and then at the first "|": "Door,3|x" gives "Door".
  std::string key = value.substr(0, value.find(','));
  key = key.substr(0, key.find('|'));
  return Choices.Contains(key);
}

const TSortedStringList &BoolChoices() {
  // Built once on first use and shared by every boolean field.
  static const TSortedStringList choices = [] {
    TSortedStringList c;
    c.Add("F");
    c.Add("T");
    return c;
  }();
  return choices;
}

// ---------------------------------------------------------------- TListedField

const TSortedStringList *TListedField::GetChoices() {
  // Rebuilt on every call so names added or renamed since the last call show up. A Kind outside
  // 0..KindListCount-1 yields only the empty entry.
  Choices.Clear();
  Choices.Add(std::string());
  if (Kind >= 0 && Kind < KindListCount) {
    const TKindList &list = KindLists[size_t(Kind)];
    const int n = list.NameCount();
    for (int i = 0; i < n; ++i) Choices.Add(list.NameAt(i));
  }
  return &Choices;
}

// ---------------------------------------------------------------- TDirField

namespace {
// The recursive listing of a directory field: entries of `path` (a folder with
// a pattern) passing the attribute rule, then the same pattern in every
// sub-folder the rule lets through.
struct TDirLister {
  TSortedStringList &choices;
  int attributes;
  std::set<QString> visited;  // canonical folders, so a link loop ends

  // A file whose name the code page of the texts cannot hold cannot be named
  // by a value either: it is not offered.
  static bool Storable(const QString &name) { return CheckStorableText(name, TextRole::Value, TextForm::Delimited); }

  void List(QString path, const std::string &prefix) {
    path.replace('\\', '/');
    if (!path.contains('*')) path = IncludeTrailing(path, QChar('/')) + "*.*";
    const int slash = path.lastIndexOf('/');
    const QString folder = path.left(slash + 1);
    const QString pattern = path.mid(slash + 1);
    const QString canonical = QFileInfo(folder.isEmpty() ? QStringLiteral(".") : folder).canonicalFilePath();
    // An empty canonical path means the folder could not be resolved, and it is skipped.
    if (canonical.isEmpty() || !visited.insert(canonical).second) return;

    for (const DirEntry &e : FindEntries(folder, pattern, attributes)) {
      if (attributes == FileAttr::AnyFile && e.isDir) continue;
      if (!Storable(e.name)) continue;
      // prefix holds the path from the root, so an entry found in sub-folder "a" is stored as
      // "a/name".
      const std::string name = prefix + FileNameToBytes(e.name);
      if (!choices.Contains(name)) choices.Add(name);
    }
    // A second pass lists sub-folders with "*.*" and recurses into them, keeping the original
    // pattern.
    for (const DirEntry &e : FindEntries(folder, QStringLiteral("*.*"), attributes)) {
      if (!e.isDir || !Storable(e.name)) continue;
      List(folder + e.name + "/" + pattern, prefix + FileNameToBytes(e.name) + "/");
    }
  }
};
}  // namespace

const TSortedStringList *TDirField::GetChoices() {
  Choices.Clear();
  const QString mask = FileNameFromBytes(Mask);
  {
    // Each root gets its own visited set. A name found under both roots is kept once by the
    // Contains check.
    TDirLister l{Choices, Attributes, {}};
    l.List(DataDir + mask, std::string());
  }
  {
    TDirLister l{Choices, Attributes, {}};
    l.List(ProjectDir + mask, std::string());
  }
  return &Choices;
}
