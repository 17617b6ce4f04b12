/*
 * Implements owned item lists that read and write themselves as token streams, name lookup with
 * remembered replacements, and parameter lists that move rows to and from a properties table.
 * Every structural change or rename goes through Changed, which takes a fresh revision from
 * NewRevision and drops any open TNameLookup, so IndexOfName falls back to scanning. ResolveName
 * tries the live names first, then earlier answers, then the installed question. Inside a
 * TDeferQuestions scope it throws instead.
 */
#include "parlist.h"

#include "namelookup.h"

#include <QFileInfo>
#include <algorithm>
#include <atomic>

#include "platform/textutil.h"
#include "propertiestable.h"
#include "valuedefs.h"

namespace {
// A function-local static exists from its first use, whatever order globals are initialised in.
TReplacementQuestion &QuestionSlot() {
  static TReplacementQuestion q;
  return q;
}

bool IsBlankByte(char c) { return c == ' ' || c == '\r' || c == '\n'; }

bool BlankText(const std::string &s) {
  return std::all_of(s.begin(), s.end(), IsBlankByte);
}
}  // namespace

void SetReplacementQuestion(TReplacementQuestion question) { QuestionSlot() = std::move(question); }
const TReplacementQuestion &ReplacementQuestion() { return QuestionSlot(); }

namespace {
// Per thread, so a helper thread deferring questions leaves the main thread free to ask them.
thread_local bool QuestionsDeferred = false;
}

// Saving the previous flag lets nested scopes restore it in order.
TDeferQuestions::TDeferQuestions() : FWas(QuestionsDeferred) { QuestionsDeferred = true; }
TDeferQuestions::~TDeferQuestions() { QuestionsDeferred = FWas; }

// ---------------------------------------------------------------- TPar

bool TPar::LoadFromStream(TZQFileStream &stream) {
  Name = stream.ReadToken();
  // An empty name is the end-of-list token, so no value is read after it.
  if (Name.empty()) return false;
  Value = stream.ReadToken();
  return true;
}

void TPar::SaveToStream(TZQFileStream &stream) {
  // The line break only makes text files readable; the reader drops it as
  // leading blanks of the name.
  if (stream.IsBinary())
    stream.WriteToken(Name);
  else
    stream.WriteToken("\r\n" + Name);
  stream.WriteToken(Value);
}

// ---------------------------------------------------------------- TLoadSaveList

uint64_t TLoadSaveList::NewRevision() {
  // Maps are read on several threads, each adding thousands of entries: a
  // thread takes revisions in blocks rather than one shared increment each.
  constexpr uint64_t Block = 4096;
  static std::atomic<uint64_t> taken{0};
  thread_local uint64_t next = 0, end = 0;
  // The first call on a thread takes a block; if fetch_add returns 0, this thread hands out 1 to
  // 4096 and the next block starts at 4097. Revisions from here are never 0.
  if (next == end) {
    next = taken.fetch_add(Block) + 1;
    end = next + Block;
  }
  return next++;
}

TLoadSaveItem *TLoadSaveList::Add(std::unique_ptr<TLoadSaveItem> item) {
  Changed();
  FItems.push_back(std::move(item));
  return FItems.back().get();
}

TLoadSaveItem *TLoadSaveList::Insert(int index, std::unique_ptr<TLoadSaveItem> item) {
  // Out-of-range positions are clamped: -5 inserts first, and Count()+3 appends.
  index = std::clamp(index, 0, Count());
  Changed();
  auto it = FItems.insert(FItems.begin() + index, std::move(item));
  return it->get();
}

std::unique_ptr<TLoadSaveItem> TLoadSaveList::Take(int index) {
  // at() throws on a bad index before Changed runs, leaving the list and its revision untouched.
  std::unique_ptr<TLoadSaveItem> item = std::move(FItems.at(size_t(index)));
  Changed();
  FItems.erase(FItems.begin() + index);
  return item;
}

void TLoadSaveList::Delete(int index) { Take(index); }

void TLoadSaveList::Clear() {
  Changed();
  FItems.clear();
}

void TLoadSaveList::Move(int from, int to) {
  // `to` counts positions after the removal: Move(0,2) on [a,b,c] gives [b,c,a].
  std::unique_ptr<TLoadSaveItem> item = Take(from);
  Insert(to, std::move(item));
}

void TLoadSaveList::Exchange(int a, int b) {
  std::swap(FItems.at(size_t(a)), FItems.at(size_t(b)));
  Changed();
}

void TLoadSaveList::Rename(int index, const std::string &name) {
  FItems.at(size_t(index))->Name = name;
  Changed();
}

int TLoadSaveList::IndexOf(const TLoadSaveItem *item) const {
  for (int i = 0; i < Count(); ++i)
    if (FItems[size_t(i)].get() == item) return i;
  return -1;
}

void TLoadSaveList::LoadFromStream(TZQFileStream &stream) {
  // Once for the whole load: nothing can look at the list until it returns.
  Changed();
  while (!stream.AtEnd()) {
    std::unique_ptr<TLoadSaveItem> item = NewItem();
    // Items are appended to what the list already holds; a false result means the end marker, and
    // an item that loads with an empty name is dropped.
    if (!item->LoadFromStream(stream)) break;
    if (item->Name.empty()) continue;
    FItems.push_back(std::move(item));
  }
}

void TLoadSaveList::SaveToStream(TZQFileStream &stream) {
  for (auto &item : FItems) item->SaveToStream(stream);
  // The end marker: an empty token in binary form, and a line break in text form, which the reader
  // takes as an empty name.
  stream.WriteToken(stream.IsBinary() ? std::string() : std::string("\r\n"));
}

void TLoadSaveList::LoadFromFile(const QString &fileName, bool binary) {
  if (!QFileInfo::exists(fileName)) return;
  if (binary) {
    TZQFileStreamBinary s(fileName, fmOpenRead);
    LoadFromStream(s);
  } else {
    TZQFileStream s(fileName, fmOpenRead);
    LoadFromStream(s);
  }
}

void TLoadSaveList::SaveToFile(const QString &fileName, bool binary) {
  if (binary) {
    TZQFileStreamBinary s(fileName, fmCreate);
    SaveToStream(s);
    s.Commit();
  } else {
    TZQFileStream s(fileName, fmCreate);
    SaveToStream(s);
    s.Commit();
  }
}

int TLoadSaveList::IndexOfName(const std::string &name) const {
  // While a TNameLookup is open it answers; otherwise a linear scan returns the first
  // case-insensitive match.
  if (FLookup) return FLookup->Find(name);
  for (int i = 0; i < Count(); ++i)
    if (SameText(FItems[size_t(i)]->Name, name)) return i;
  return -1;
}

TLoadSaveItem *TLoadSaveList::FindByName(const std::string &name) const {
  const int i = IndexOfName(name);
  return i < 0 ? nullptr : FItems[size_t(i)].get();
}

int TLoadSaveList::ResolveName(const std::string &kindWord, const std::string &name) {
  const int i = IndexOfName(name);
  if (i >= 0) return i;
  // A remembered -1 is returned as well, so a name that got no replacement is not asked about
  // again.
  for (const TReplacement &r : Replacements)
    if (SameText(r.Name, name)) return r.Position;
  // Throwing before anything is stored leaves the question for the main thread's later read.
  if (QuestionsDeferred) throw EQuestionDeferred{};
  const TReplacementQuestion &ask = ReplacementQuestion();
  const int answer = ask ? ask(kindWord, name, *this) : -1;
  Replacements.push_back(TReplacement{name, answer});
  return answer;
}

void TLoadSaveList::SortByName() {
  Changed();
  // stable_sort keeps items with equal names in their previous order.
  std::stable_sort(FItems.begin(), FItems.end(), [](const auto &a, const auto &b) {
    return CompareStr(a->Name, b->Name) < 0;
  });
  Changed();
}

// ---------------------------------------------------------------- TParList

std::unique_ptr<TParList> TParList::CreateFromFile(const QString &fileName, const std::string &typeName) {
  auto list = std::make_unique<TParList>(typeName);
  list->LoadFromFile(fileName, false);
  return list;
}

std::unique_ptr<TParList> TParList::CreateFromStream(TZQFileStream &stream, const std::string &typeName) {
  auto list = std::make_unique<TParList>(typeName);
  list->LoadFromStream(stream);
  return list;
}

std::unique_ptr<TEventList> TEventList::CreateFromFile(const QString &fileName, const std::string &typeName) {
  auto list = std::make_unique<TEventList>(typeName);
  list->LoadFromFile(fileName, false);
  return list;
}

std::unique_ptr<TEventList> TEventList::CreateFromStream(TZQFileStream &stream, const std::string &typeName) {
  auto list = std::make_unique<TEventList>(typeName);
  list->LoadFromStream(stream);
  return list;
}

std::string TParList::GetValue(const std::string &name) const {
  // Scans from the end and matches exactly, unlike SetValue. With [a=1, A=2], GetValue("A") gives
  // 2, while SetValue("A",…) changes the first item.
  for (int i = Count() - 1; i >= 0; --i)
    if (Par(i)->Name == name) return Par(i)->Value;
  return std::string();
}

TPar *TParList::SetValue(const std::string &name, const std::string &value) {
  const int i = IndexOfName(name);
  TPar *p;
  if (i >= 0) {
    p = Par(i);
  } else {
    auto item = NewItem();
    item->Name = name;
    // The cast holds because NewItem here creates a TPar.
    p = static_cast<TPar *>(Add(std::move(item)));
  }
  p->Value = value;
  return p;
}

void TParList::AddPar(const std::string &name, const std::string &value, const std::string & /*place*/) {
  auto p = NewItem();
  p->Name = name;
  static_cast<TPar *>(p.get())->Value = value;
  Add(std::move(p));
}

void TParList::ToTable(TPropertiesTable &table) {
  TTableUpdate update(table);
  table.EmptyTable();
  for (int i = 0; i < Count(); ++i) table.AppendRecord(Par(i)->Name, Par(i)->Value);
}

// Stores a row still being edited before the table is read back; a post the
// owner refuses is dropped so the read-back sees stored rows only.
static void PostPending(TPropertiesTable &table) {
  if (table.Editing() && !table.Post()) table.Cancel();
}

// The list is rebuilt from the table. A row with an empty value is dropped, and names that differ
// only in a-z case merge into the first one through SetValue.
void TParList::FromTable(TPropertiesTable &table) {
  TTableUpdate update(table);
  Clear();
  PostPending(table);
  for (int i = 0; i < table.TotalCount(); ++i) {
    const TTableRow &r = table.StoredRow(i);
    // A blank name would be written as the end-of-list token and cut off every
    // parameter after it on the next load.
    if (!r.value.empty() && !BlankText(r.name)) SetValue(r.name, r.value);
  }
}

bool TParList::Accepts(const std::string &, const std::string &) const { return true; }

std::string TParList::DisplayName(const std::string &name, const std::string &) const { return name; }

// On a map, a place with no comma or one comma gives "mapSquare", and one with a second comma
// gives "mapWall": "3,4" becomes mapSquare, "3,4,N" becomes mapWall.
std::string TParList::DefinitionKey(const std::string &place) const {
  std::string key = TypeName;
  if (!place.empty() && TypeName == "map") {
    const size_t comma = place.find(',');
    if (comma == std::string::npos) {
      key += "Square";
    } else {
      const std::string rest = place.substr(comma + 1, 255);
      key += rest.find(',') != std::string::npos ? "Wall" : "Square";
    }
  }
  return key;
}

void TParList::ToTableAt(TPropertiesTable &table, const std::string &place) {
  TTableUpdate update(table);
  table.EmptyTable();
  for (int i = 0; i < Count(); ++i) {
    const TPar *p = Par(i);
    if (Accepts(p->Name, place)) table.AppendRecord(DisplayName(p->Name, place), p->Value);
  }
  if (ValList) ValList->ExpandDS(table, DefinitionKey(place), DefSection());
}

void TParList::FromTableAt(TPropertiesTable &table, const std::string &place) {
  TTableUpdate update(table);
  // Deletes backwards so the indices still to visit stay valid. Parameters the place does not
  // accept are kept.
  for (int i = Count() - 1; i >= 0; --i)
    if (Accepts(Par(i)->Name, place)) Delete(i);
  PostPending(table);
  // Copied first: AddPar of a subclass must not see the table change under it.
  std::vector<TTableRow> rows;
  rows.reserve(size_t(table.TotalCount()));
  for (int i = 0; i < table.TotalCount(); ++i) rows.push_back(table.StoredRow(i));
  for (const TTableRow &r : rows) {
    // Rows whose name is blank or starts with "#", or whose value is blank, are not stored.
    if (BlankText(r.name) || r.name[0] == '#') continue;
    if (BlankText(r.value)) continue;
    AddPar(r.name, r.value, place);
  }
}
