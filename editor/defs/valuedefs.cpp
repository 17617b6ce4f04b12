/*
 * Reads the definition file into TValList and answers lookups on it. LoadFromFile reads the raw
 * bytes and passes them to LoadFromText, which reads line by line: a line starting with a blank
 * adds a field (built by MakeField) to the current definition, a "+" line adds a group title, a
 * "." line switches between parameters and events, and any other non-comment line starts a new
 * definition. GetField, ExpandDS and CreateDefault all find their definition through GetDefValue.
 * TFieldList keeps its entries sorted by CompareText, so Add and IndexOf can use binary search.
 */
#include "valuedefs.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <stdexcept>

#include "parlist.h"
#include "platform/dirlisting.h"
#include "platform/savefile.h"
#include "platform/textutil.h"
#include "propertiestable.h"

std::unique_ptr<TValList> ValList;

// ---------------------------------------------------------------- TFieldList

static bool NameLess(const std::pair<std::string, std::unique_ptr<TField>> &a, const std::string &b) {
  // The same CompareText order that Add keeps FItems in; lower_bound is only correct while the two
  // agree.
  return CompareText(a.first, b) < 0;
}

bool TFieldList::Add(const std::string &name, std::unique_ptr<TField> field) {
  // lower_bound gives the first entry not below the name; if that entry is equal ignoring case,
  // the new field is destroyed on return; otherwise inserting there keeps the order.
  auto it = std::lower_bound(FItems.begin(), FItems.end(), name, NameLess);
  if (it != FItems.end() && CompareText(it->first, name) == 0) return false;
  FItems.insert(it, {name, std::move(field)});
  return true;
}

int TFieldList::IndexOf(const std::string &name) const {
  auto it = std::lower_bound(FItems.begin(), FItems.end(), name, NameLess);
  // The index is a position in the sorted order, not in file order.
  if (it != FItems.end() && CompareText(it->first, name) == 0) return int(it - FItems.begin());
  return -1;
}

TField *TFieldList::Find(const std::string &name) const {
  const int i = IndexOf(name);
  return i < 0 ? nullptr : FItems[size_t(i)].second.get();
}

// ---------------------------------------------------------------- parsing

TSortedStringList ParseChoiceList(const std::string &text) {
  std::vector<std::string> pieces;
  // The first character (the "[") is dropped unchecked; empty text gives an empty list. For "[A,
  // B,C]", the pieces are "A", " B" and "C]", and only the last has its "]" removed and is trimmed
  // here; sorting and duplicates are left to TSortedStringList.
  std::string rest = text.empty() ? std::string() : text.substr(1);
  while (!rest.empty()) pieces.push_back(CutAt(rest, ','));
  if (!pieces.empty()) {
    std::string &last = pieces.back();
    if (!last.empty() && last.back() == ']') last.pop_back();
    last = TrimBlanks(last);
  }
  TSortedStringList r;
  for (const std::string &p : pieces) r.Add(p);
  return r;
}

// rfind from position 0 can only match at the start, so this is a prefix test.
static bool StartsWith(const std::string &s, const char *prefix) { return s.rfind(prefix, 0) == 0; }

// The folder of a picture or file type: what follows the first "(", without one
// final ")".
static std::string TypeFolder(const std::string &type) {
  // "IMAGE(pics)" gives "pics"; a type with no "(" gives an empty folder.
  const size_t p = type.find('(');
  if (p == std::string::npos) return std::string();
  std::string f = type.substr(p + 1);
  if (!f.empty() && f.back() == ')') f.pop_back();
  return f;
}

std::unique_ptr<TField> MakeField(const std::string &type, int group, const std::string &def,
                                  const std::string &desc) {
  // The type is matched on an upper-cased copy, but folders come from the type as written, so
  // their case is kept. The choices of a "[" list are parsed from the upper-cased copy. An unknown
  // type becomes a plain TField.
  const std::string t = UpperCaseAZ(type);
  static const std::pair<const char *, int> listed[] = {{"ITEMS", 0},    {"MONSTERS", 1}, {"WALL", 2}, {"FLOORS", 3},
                                                        {"CEILINGS", 4}, {"NPCS", 5},     {"MAPS", 6}};
  if (t == "INT" || t == "INTEGER") return std::make_unique<TIntField>(group, def, desc);
  if (t == "BOOL" || t == "BOOLEAN") return std::make_unique<TBoolField>(group, def, desc);
  for (const auto &[word, kind] : listed)
    if (t == word) return std::make_unique<TListedField>(group, def, desc, kind);
  if (StartsWith(t, "IMAGE")) return std::make_unique<TPictureField>(group, def, desc, TypeFolder(type));
  if (StartsWith(t, "WAVS"))
    return std::make_unique<TDirField>(group, def, desc, TypeFolder(type) + "/*.wav", FileAttr::Archive);
  if (StartsWith(t, "DIRS")) return std::make_unique<TDirField>(group, def, desc, TypeFolder(type), FileAttr::Directory);
  if (StartsWith(t, "FILES")) return std::make_unique<TDirField>(group, def, desc, TypeFolder(type), FileAttr::AnyFile);
  if (StartsWith(t, "[")) return std::make_unique<TListField>(group, def, desc, ParseChoiceList(t));
  return std::make_unique<TField>(group, def, desc);
}

// ---------------------------------------------------------------- TValList

TValList::TValList(const QString &fileName) { LoadFromFile(fileName); }

void TValList::LoadFromFile(const QString &fileName) {
  QFile f(fileName);
  // The existence check comes first, so a missing file reports "File not found" and not "Cannot
  // open file".
  if (!f.exists()) throw EFileError(FileErrorText(QStringLiteral("File not found"), fileName));
  if (!f.open(QIODevice::ReadOnly)) throw EFileError(FileErrorText(QStringLiteral("Cannot open file"), fileName));
  const QByteArray all = f.readAll();
  if (f.error() != QFileDevice::NoError)
    throw EFileError(FileErrorText(QStringLiteral("Cannot read file"), fileName));
  LoadFromText(std::string(all.constData(), size_t(all.size())));
}

void TValList::LoadFromText(const std::string &text) {
  // cur is the definition being filled. section is 0 for parameters and 1 for events. group counts
  // the "+" lines seen so far, so fields before any "+" are in group 0.
  TDefValue *cur = nullptr;
  int section = 0;
  int group = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t lf = text.find('\n', pos);
    if (lf == std::string::npos) lf = text.size();
    std::string line = text.substr(pos, lf - pos);
    pos = lf + 1;
    // A carriage return ends the text of its line, also a lone one.
    const size_t cr = line.find('\r');
    if (cr != std::string::npos) line.resize(cr);
    while (!line.empty() && static_cast<unsigned char>(line.back()) <= 32) line.pop_back();
    if (line.empty()) continue;

    const char c = line[0];
    if (c == '/' || c == '#') continue;
    // Only ".EVENTS" resets the group count; any other dot line returns to parameters and keeps
    // the count.
    if (c == '.' && cur) {
      if (UpperCaseAZ(line) == ".EVENTS") {
        section = 1;
        group = 0;
      } else {
        section = 0;
      }
    } else if (c == ' ' && cur) {
      // Everything after the leading blank, up to 255 characters, is split at "|" into name, type,
      // default and description, in that order.
      std::string rest = line.substr(1, 255);
      const std::string name = CutAt(rest, '|');
      const std::string type = CutAt(rest, '|');
      const std::string def = CutAt(rest, '|');
      const std::string desc = CutAt(rest, '|');
      TFieldList &fields = section == 1 ? cur->EventFields : cur->ParamFields;
      // A repeated name in the same section keeps its first field; checking first avoids building
      // a field that Add would throw away.
      if (fields.IndexOf(name) < 0) fields.Add(name, MakeField(type, group, def, desc));
    } else if (c == '+' && cur) {
      // The title is stored before the count goes up, so the fields after the first "+" line get
      // group 1, which is the number ExpandDS gives that title's row.
      cur->GroupTitles.push_back(line.substr(1, 255));
      ++group;
    } else {
      // The whole line is the key. A repeated key still adds an entry, but GetDefValue always
      // stops at the first match.
      FItems.emplace_back(line, std::make_unique<TDefValue>());
      cur = FItems.back().second.get();
      section = 0;
      group = 0;
    }
  }
}

TDefValue *TValList::GetDefValue(const std::string &key) const {
  // A linear scan that returns the first key equal ignoring case.
  for (const auto &[k, d] : FItems)
    if (SameText(k, key)) return d.get();
  return nullptr;
}

TField *TValList::GetField(const std::string &key, const std::string &fieldName) const {
  const TDefValue *d = GetDefValue(key);
  return d ? d->ParamFields.Find(fieldName) : nullptr;
}

void TValList::ExpandDS(TPropertiesTable &table, const std::string &key, int section) const {
  const TDefValue *d = GetDefValue(key);
  if (!d) return;
  // The section is checked only after the key is found, so an unknown key returns quietly even
  // with a bad section.
  if (section != 0 && section != 1) throw std::out_of_range("Range check error: section " + std::to_string(section));
  const TFieldList &fields = section == 0 ? d->ParamFields : d->EventFields;

  // pending marks the defined fields that have no row in the table yet.
  std::vector<bool> pending(size_t(fields.Count()), true);
  if (table.First()) {
    while (!table.Eof()) {
      const int i = fields.IndexOf(table.Name());
      int grp = 0;
      // A row whose name is not a defined field, or repeats a name already seen, gets group 0;
      // only the first row for a field gets that field's group.
      if (i >= 0 && pending[size_t(i)]) {
        grp = fields.Fields(i)->Group;
        pending[size_t(i)] = false;
      }
      table.Edit();
      table.SetGrp(grp);
      // A row that fails to post is cancelled, so the walk goes on.
      if (!table.Post()) table.Cancel();
      table.Next();
    }
  }
  for (int i = 0; i < fields.Count(); ++i)
    if (pending[size_t(i)]) table.AppendRecord(fields.Names(i), std::string(), fields.Fields(i)->Group);
  if (section == 0)
    for (size_t g = 0; g < d->GroupTitles.size(); ++g)
      table.AppendRecord("+" + d->GroupTitles[g], std::string(), int(g + 1));
  table.First();
}

void TValList::CreateDefault(const std::string &key, TParList &params) const {
  const TDefValue *d = GetDefValue(key);
  if (!d) return;
  for (int i = 0; i < d->ParamFields.Count(); ++i) {
    const TField *f = d->ParamFields.Fields(i);
    // An empty default leaves any existing value of the parameter as it is.
    if (f->Default.empty()) continue;
    // A parameter already in the list gets its value overwritten with the default; a new one is
    // added and named first.
    auto *p = static_cast<TPar *>(params.FindByName(d->ParamFields.Names(i)));
    if (!p) {
      p = static_cast<TPar *>(params.Add(params.NewItem()));
      p->Name = d->ParamFields.Names(i);
    }
    p->Value = f->Default;
  }
}
