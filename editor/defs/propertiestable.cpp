/*
 * Keeps the rows in FRows, each tagged with an id that is never reused, and keeps a second vector,
 * FVisible, of stored indices that pass the filter. Every position handed out (FCur, RecNo, the
 * signals) is an index into FVisible. Editing copies a row into FBuffer and ties it to its row
 * through FEditId. Navigation, Locate, SortOn, Refresh, Insert and Append first call
 * CheckBrowseMode, which posts a pending edit and stops if the post is refused. Signals and the
 * data-change hook go through the Notify helpers, which stay silent while DisableControls is
 * counted up; BeginTableUpdate and EndTableUpdate use that suspension around bulk changes.
 */
#include "propertiestable.h"

#include <algorithm>
#include <stdexcept>

#include "platform/textutil.h"

// Written only by BeginTableUpdate and read by the outermost EndTableUpdate. All tables share this
// one string.
std::string RememberedRowName;

TPropertiesTable::TPropertiesTable(QObject *parent) : QObject(parent) {}
TPropertiesTable::~TPropertiesTable() = default;

// Reads each lead byte as the start of a sequence with 0 to 3 continuation bytes, and checks that
// each continuation byte has the 10xxxxxx form. A lead byte of any other shape, or a sequence that
// runs past the end, makes the text count as not UTF-8.
static bool ValidUtf8(const std::string &s) {
  size_t i = 0;
  while (i < s.size()) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    size_t n;
    if (c < 0x80) n = 0;
    else if ((c >> 5) == 6) n = 1;
    else if ((c >> 4) == 14) n = 2;
    else if ((c >> 3) == 30) n = 3;
    else return false;
    // The n continuation bytes sit at i+1..i+n, so i+n must be below the size. For example, a
    // two-byte lead (n=1) as the last byte gives i+1 == size and fails.
    if (n > 0 && i + n >= s.size()) return false;
    for (size_t k = 1; k <= n; ++k)
      if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
    i += n + 1;
  }
  return true;
}

// Only texts longer than size are changed. `cut` starts at the first byte that is dropped; while
// that byte is a continuation byte, its character began earlier, so cut steps back. With size 3 on
// "ab" followed by C3 A9, text[3] is A9, so cut becomes 2 and "ab" is returned.
std::string TPropertiesTable::CutToField(const std::string &text, size_t size) {
  if (text.size() <= size) return text;
  size_t cut = size;
  // Do not split a character of a UTF-8 text: the shown value would turn into
  // Latin-1 mojibake. Other texts are 8-bit and cut at the byte.
  if (ValidUtf8(text))
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
  return text.substr(0, cut);
}

// The answer is empty when the value fits, so callers store only on isEmpty(). For example, 8100
// bytes passes and 8101 gives the message.
QString TPropertiesTable::ValueSizeRefusal(size_t bytes) {
  if (bytes <= ValueSize) return QString();
  return QStringLiteral("The value is %1 bytes long; a value holds at most %2 bytes. Nothing was stored: "
                        "shorten the text and try again.")
      .arg(bytes)
      .arg(ValueSize);
}

const TTableRow &TPropertiesTable::VisibleRow(int index) const {
  return FRows.at(size_t(FVisible.at(size_t(index)))).row;
}

// The row under edit is matched by id, not position, so the buffer is shown wherever that row sits
// in FVisible.
const TTableRow &TPropertiesTable::ShownRow(int index) const {
  const Stored &s = FRows.at(size_t(FVisible.at(size_t(index))));
  return (Editing() && s.id == FEditId) ? FBuffer : s.row;
}

// The row being edited or inserted always passes, so a fresh empty row is not hidden by the
// filter. With filtering off, or with no filter function, every row passes.
bool TPropertiesTable::Passes(const Stored &s) const {
  if (Editing() && s.id == FEditId) return true;
  if (!FFiltered || !FFilter) return true;
  return FFilter(s.row);
}

// A linear scan that answers -1 when no stored row carries the id; that is the case for 0, which
// FNextId never hands out.
int TPropertiesTable::StoredIndexOfId(long id) const {
  for (size_t i = 0; i < FRows.size(); ++i)
    if (FRows[i].id == id) return int(i);
  return -1;
}

// Answers 0 without a current row. Since ids start at 1, 0 then matches no row in RebuildVisible.
long TPropertiesTable::CurrentId() const {
  if (FCur < 0 || FCur >= int(FVisible.size())) return 0;
  return FRows[size_t(FVisible[size_t(FCur)])].id;
}

// Rebuilds FVisible in stored order and puts FCur on the row with keepId if that row passes.
// Otherwise FCur keeps its old index clamped into range: old index 5 with three visible rows gives
// 2. Eof and Bof are both true exactly when nothing is visible.
void TPropertiesTable::RebuildVisible(long keepId) {
  const int oldCur = FCur;
  FVisible.clear();
  FCur = -1;
  for (size_t i = 0; i < FRows.size(); ++i) {
    if (!Passes(FRows[i])) continue;
    if (FRows[i].id == keepId) FCur = int(FVisible.size());
    FVisible.push_back(int(i));
  }
  if (FCur < 0 && !FVisible.empty()) FCur = std::clamp(oldCur, 0, int(FVisible.size()) - 1);
  FEof = FBof = FVisible.empty();
}

// OnDataChange runs only through here, so it never runs while controls are disabled.
void TPropertiesTable::NotifyDataChange() {
  if (ControlsDisabled()) return;
  if (OnDataChange) OnDataChange(*this);
}

void TPropertiesTable::NotifyCurrent() {
  if (ControlsDisabled()) return;
  emit currentRowChanged(FCur);
  NotifyDataChange();
}

// rowsReset comes before currentRowChanged, so a listening model has the new row count before the
// view is told where the current row is.
void TPropertiesTable::NotifyReset() {
  if (ControlsDisabled()) return;
  emit rowsReset();
  emit currentRowChanged(FCur);
  NotifyDataChange();
}

// No signal is sent when the index is unchanged, so First on a table already at row 0 updates Bof
// without notifying.
void TPropertiesTable::MoveTo(int visibleIndex) {
  if (visibleIndex == FCur) return;
  FCur = visibleIndex;
  NotifyCurrent();
}

// A refused post leaves the table editing and answers false, and every caller then abandons its
// move.
bool TPropertiesTable::CheckBrowseMode() { return Editing() ? Post() : true; }

bool TPropertiesTable::SetRecNo(int index) {
  if (index < 0 || index >= RecordCount()) return false;
  if (!CheckBrowseMode()) return false;
  // The post may have removed rows (an after-post hook deleting the row).
  if (index >= RecordCount()) return false;
  FEof = FBof = false;
  MoveTo(index);
  return true;
}

// Bof is set even when more rows follow. On an empty table both flags hold and FCur becomes -1.
bool TPropertiesTable::First() {
  if (!CheckBrowseMode()) return false;
  FBof = true;
  FEof = FVisible.empty();
  MoveTo(FVisible.empty() ? -1 : 0);
  return true;
}

bool TPropertiesTable::Last() {
  if (!CheckBrowseMode()) return false;
  FEof = true;
  FBof = FVisible.empty();
  MoveTo(int(FVisible.size()) - 1);
  return true;
}

// At the last row FCur stays put and only Eof is set, so a loop that calls Next after First until
// Eof visits each visible row once.
bool TPropertiesTable::Next() {
  if (!CheckBrowseMode()) return false;
  FBof = false;
  if (FCur + 1 < int(FVisible.size())) {
    FEof = false;
    MoveTo(FCur + 1);
    return true;
  }
  FEof = true;
  return false;
}

bool TPropertiesTable::Prior() {
  if (!CheckBrowseMode()) return false;
  FEof = false;
  if (FCur > 0) {
    FBof = false;
    MoveTo(FCur - 1);
    return true;
  }
  FBof = true;
  return false;
}

// While editing, the buffer is read; without a current row, the fields read as empty text and
// group 0.
std::string TPropertiesTable::Name() const {
  if (Editing()) return FBuffer.name;
  return FCur < 0 ? std::string() : VisibleRow(FCur).name;
}

std::string TPropertiesTable::Value() const {
  if (Editing()) return FBuffer.value;
  return FCur < 0 ? std::string() : VisibleRow(FCur).value;
}

int TPropertiesTable::Grp() const {
  if (Editing()) return FBuffer.grp;
  return FCur < 0 ? 0 : VisibleRow(FCur).grp;
}

// The setters throw this, so a write outside Edit, Insert or Append fails instead of being lost.
static void NotEditing() { throw std::logic_error("Dataset not in edit or insert mode"); }

// rowChanged carries FCur because Edit and StartInsert leave FCur on the edited row, and moving
// away posts first.
void TPropertiesTable::SetName(const std::string &name) {
  if (!Editing()) NotEditing();
  FBuffer.name = CutToField(name, NameSize);
  if (!ControlsDisabled()) emit rowChanged(FCur);
}

void TPropertiesTable::SetValue(const std::string &value) {
  if (!Editing()) NotEditing();
  FBuffer.value = value;
  if (!ControlsDisabled()) emit rowChanged(FCur);
}

void TPropertiesTable::SetGrp(int grp) {
  if (!Editing()) NotEditing();
  FBuffer.grp = grp;
  if (!ControlsDisabled()) emit rowChanged(FCur);
}

// OnBeforeEdit runs before the buffer is copied, so the buffer takes the row as it stands after
// the hook.
void TPropertiesTable::Edit() {
  if (Editing()) return;
  if (FVisible.empty()) {
    Insert();
    return;
  }
  if (OnBeforeEdit) OnBeforeEdit(*this);
  FBuffer = VisibleRow(FCur);
  FEditId = CurrentId();
  FState = TTableState::dsEdit;
  if (!ControlsDisabled()) emit stateChanged();
}

// The new row gets a fresh id and goes into FRows at storedIndex. Every visible entry at or after
// that index shifts up by one before the new entry is added. For example, FVisible {0,2,3} with
// storedIndex 2 at visibleIndex 1 becomes {0,3,4}, then {0,2,3,4}.
void TPropertiesTable::StartInsert(int storedIndex, int visibleIndex) {
  const long id = FNextId++;
  FRows.insert(FRows.begin() + storedIndex, Stored{TTableRow{}, id});
  for (int &v : FVisible)
    if (v >= storedIndex) ++v;
  FVisible.insert(FVisible.begin() + visibleIndex, storedIndex);
  FCur = visibleIndex;
  FEof = FBof = false;
  FBuffer = TTableRow{};
  FEditId = id;
  FState = TTableState::dsInsert;
  if (!ControlsDisabled()) {
    emit rowInserted(visibleIndex);
    emit stateChanged();
  }
  NotifyCurrent();
}

// With a current row, the new row takes that row's stored and visible place and pushes it down by
// one; without one, it goes to the end.
void TPropertiesTable::Insert() {
  if (!CheckBrowseMode()) return;
  if (FCur < 0) {
    StartInsert(int(FRows.size()), int(FVisible.size()));
    return;
  }
  StartInsert(FVisible[size_t(FCur)], FCur);
}

void TPropertiesTable::Append() {
  if (!CheckBrowseMode()) return;
  StartInsert(int(FRows.size()), int(FVisible.size()));
}

// OnBeforePost sees the table still editing, so it can read the buffer through Name, Value and
// Grp. The buffer reaches its row through FEditId. OnAfterPost runs even while controls are
// disabled, and before the data-change notification.
bool TPropertiesTable::Post() {
  if (!Editing()) return true;
  if (OnBeforePost && !OnBeforePost(*this)) return false;
  const int si = StoredIndexOfId(FEditId);
  if (si >= 0) FRows[size_t(si)].row = FBuffer;
  FState = TTableState::dsBrowse;
  FEditId = 0;
  // The stored row stays where it is shown until the next refilter, as a
  // dataset keeps a posted record in view.
  if (!ControlsDisabled()) {
    emit rowChanged(FCur);
    emit stateChanged();
  }
  if (OnAfterPost) OnAfterPost(*this);
  NotifyDataChange();
  return true;
}

// State and FEditId are cleared first, so Passes and ShownRow stop treating the row as under edit.
// A cancelled insert is removed from both vectors, and visible indices above its stored index move
// down. FCur keeps its position clamped to the new end: cancelling the last of three rows at 2
// leaves FCur at 1.
void TPropertiesTable::Cancel() {
  if (!Editing()) return;
  const bool inserting = FState == TTableState::dsInsert;
  const long id = FEditId;
  FState = TTableState::dsBrowse;
  FEditId = 0;
  FBuffer = TTableRow{};
  if (inserting) {
    const int si = StoredIndexOfId(id);
    const int pos = FCur;
    if (si >= 0) FRows.erase(FRows.begin() + si);
    FVisible.erase(FVisible.begin() + pos);
    for (int &v : FVisible)
      if (v > si) --v;
    FCur = FVisible.empty() ? -1 : std::min(pos, int(FVisible.size()) - 1);
    FEof = FBof = FVisible.empty();
    if (!ControlsDisabled()) {
      emit rowRemoved(pos);
      emit stateChanged();
    }
    NotifyCurrent();
    return;
  }
  if (!ControlsDisabled()) {
    emit rowChanged(FCur);
    emit stateChanged();
  }
  NotifyDataChange();
}

// A pending edit is dropped unsaved before the current row is deleted. FCur then keeps its
// position clamped to the new last row, or becomes -1 when no rows remain.
void TPropertiesTable::Delete() {
  if (FState == TTableState::dsInsert) {
    Cancel();
    return;
  }
  if (FState == TTableState::dsEdit) {
    FState = TTableState::dsBrowse;
    FEditId = 0;
    if (!ControlsDisabled()) emit stateChanged();
  }
  if (FCur < 0) return;
  const int pos = FCur;
  const int si = FVisible[size_t(pos)];
  FRows.erase(FRows.begin() + si);
  FVisible.erase(FVisible.begin() + pos);
  for (int &v : FVisible)
    if (v > si) --v;
  FCur = FVisible.empty() ? -1 : std::min(pos, int(FVisible.size()) - 1);
  FEof = FBof = FVisible.empty();
  if (!ControlsDisabled()) emit rowRemoved(pos);
  NotifyCurrent();
  NotifyDataChange();
}

// stateChanged is sent only when an edit was pending, because otherwise the state did not change.
void TPropertiesTable::EmptyTable() {
  const bool wasEditing = Editing();
  FState = TTableState::dsBrowse;
  FEditId = 0;
  FRows.clear();
  FVisible.clear();
  FCur = -1;
  FEof = FBof = true;
  if (wasEditing && !ControlsDisabled()) emit stateChanged();
  NotifyReset();
}

// Append does nothing when a pending edit cannot be posted, so this check keeps the setters from
// throwing. The answer is Post's, so a refused post leaves the new row in insert state.
bool TPropertiesTable::AppendRecord(const std::string &name, const std::string &value, int grp) {
  Append();
  if (!Editing()) return false;
  SetName(name);
  SetValue(value);
  SetGrp(grp);
  return Post();
}

// A refresh is needed only while filtering is on, since only then does the filter decide
// visibility.
void TPropertiesTable::SetOnFilterRecord(TFilter filter) {
  FFilter = std::move(filter);
  if (FFiltered) Refresh();
}

// Unlike Refresh, this does not post a pending edit first; the edited row stays visible through
// Passes either way.
void TPropertiesTable::SetFiltered(bool on) {
  if (on == FFiltered) return;
  FFiltered = on;
  RebuildVisible(CurrentId());
  NotifyReset();
}

void TPropertiesTable::Refresh() {
  if (!CheckBrowseMode()) return;
  RebuildVisible(CurrentId());
  NotifyReset();
}

// CheckBrowseMode runs first so a pending buffer is stored and sorted with the rest.
void TPropertiesTable::SortOn(const std::string &fields) {
  if (!CheckBrowseMode()) return;
  std::vector<TLocateField> keys;
  std::string rest = fields;
  // Pieces are taken from `rest` until it is empty. After UpperCaseAZ, a piece matching none of
  // NAME, VALUE and GRP throws, but empty pieces, as in "GRP;;NAME", are skipped.
  while (!rest.empty()) {
    const std::string f = UpperCaseAZ(CutAt(rest, ';'));
    if (f == "NAME") keys.push_back(TLocateField::Name);
    else if (f == "VALUE") keys.push_back(TLocateField::Value);
    else if (f == "GRP") keys.push_back(TLocateField::Grp);
    else if (!f.empty()) throw std::invalid_argument("Field '" + f + "' not found");
  }
  // An empty key list leaves the order untouched.
  if (keys.empty()) return;
  // The current row is remembered by id because the sort moves rows, and FVisible's stored indices
  // point at the wrong rows until RebuildVisible.
  const long keep = CurrentId();
  // CompareStr decides when CompareText finds two texts equal, so texts that differ only in letter
  // case still get a fixed order.
  auto text = [](const std::string &a, const std::string &b) {
    const int c = CompareText(a, b);
    return c != 0 ? c : CompareStr(a, b);
  };
  // Keys are tried in list order and the first unequal one decides. stable_sort keeps rows that
  // are equal on every key in their previous order.
  std::stable_sort(FRows.begin(), FRows.end(), [&](const Stored &a, const Stored &b) {
    for (TLocateField k : keys) {
      int c = 0;
      switch (k) {
        case TLocateField::Name: c = text(a.row.name, b.row.name); break;
        case TLocateField::Value: c = text(a.row.value, b.row.value); break;
        case TLocateField::Grp: c = a.row.grp < b.row.grp ? -1 : a.row.grp > b.row.grp ? 1 : 0; break;
      }
      if (c != 0) return c < 0;
    }
    return false;
  });
  RebuildVisible(keep);
  NotifyReset();
}

// Only visible rows are searched, from the top, and the first match wins.
bool TPropertiesTable::Locate(TLocateField field, const std::string &text, bool caseInsensitive) {
  if (!CheckBrowseMode()) return false;
  const std::string grpText = text;
  for (int i = 0; i < int(FVisible.size()); ++i) {
    const TTableRow &r = VisibleRow(i);
    bool hit = false;
    switch (field) {
      case TLocateField::Name: hit = caseInsensitive ? SameText(r.name, text) : r.name == text; break;
      case TLocateField::Value: hit = caseInsensitive ? SameText(r.value, text) : r.value == text; break;
      // The group is compared as decimal text against `text` passed through TrimBlanks;
      // caseInsensitive plays no part here.
      case TLocateField::Grp: hit = std::to_string(r.grp) == TrimBlanks(grpText); break;
    }
    if (hit) {
      FEof = FBof = false;
      MoveTo(i);
      return true;
    }
  }
  return false;
}

// Calls nest, so each DisableControls needs its own EnableControls.
void TPropertiesTable::DisableControls() { ++FDisableCount; }

// A surplus call at zero is ignored. The last matching call sends one reset, because changes made
// while disabled were not signalled.
void TPropertiesTable::EnableControls() {
  if (FDisableCount == 0) return;
  if (--FDisableCount == 0) NotifyReset();
}

// DisableControls comes first, so lifting the filter signals nothing. The name is remembered only
// while the table is filtered; in nested pairs on the same table, that is at the outermost begin,
// which switches the filter off.
void BeginTableUpdate(TPropertiesTable &table) {
  table.DisableControls();
  if (table.Filtered()) {
    RememberedRowName = table.Name();
    table.SetFiltered(false);
  }
  table.Tag += 1;
}

// Only when Tag returns to 0 is the filter switched on, the rows sorted by group then name, and
// the remembered name located case-sensitively. If the name is no longer present, the current row
// stays where RebuildVisible put it. EnableControls runs last, so listeners see a single reset.
void EndTableUpdate(TPropertiesTable &table) {
  table.Tag -= 1;
  if (table.Tag == 0) {
    table.SetFiltered(true);
    table.SortOn("GRP;NAME");
    table.LocateName(RememberedRowName, false);
  }
  table.EnableControls();
}
