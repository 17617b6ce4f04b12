#pragma once
#include <QObject>
#include <functional>
#include <string>
#include <vector>

// The properties table: the in-memory rows (name, value, grp) through which every
// parameter and event list is shown and edited. The main window and the
// parameters editor each own one; a grid shows it through a table model that
// listens to the notifications below.
//
// Rows are kept in table order; with the filter switched on, only the rows the
// owner's filter accepts are visible, and every position in this interface
// (RecNo, VisibleRow, the notifications) counts visible rows. The table has a
// current row and an editing state; fields are written into an edit buffer that
// Post stores and Cancel drops. Moving the current row posts a pending edit.
//
// Notifications can be suspended (DisableControls, nested); while suspended
// nothing is signalled and the data-change hook does not run; the outermost
// EnableControls signals a reset. The post hooks run in every case.

struct TTableRow {
  std::string name;   // at most NameSize bytes
  std::string value;  // typed values hold at most ValueSize bytes; read ones any
  int grp = 0;        // group number; 0 outside any group
};

enum class TTableState { dsBrowse, dsEdit, dsInsert };

class TPropertiesTable : public QObject {
  Q_OBJECT
public:
  static constexpr size_t NameSize = 40;
  static constexpr size_t ValueSize = 8100;

  explicit TPropertiesTable(QObject *parent = nullptr);
  ~TPropertiesTable() override;

  // Texts longer than a field are cut to its size; a valid UTF-8 text is cut
  // before a character rather than through it.
  static std::string CutToField(const std::string &text, size_t size);
  // Why a typed value of `bytes` stored bytes is refused, naming the limit;
  // empty when it fits. Values are never cut: one read from a file keeps its
  // length through the table, one typed longer is refused where it is typed.
  static QString ValueSizeRefusal(size_t bytes);

  // ---- rows (visible) and the current row
  int RecordCount() const { return int(FVisible.size()); }
  bool IsEmpty() const { return FVisible.empty(); }
  const TTableRow &VisibleRow(int index) const;  // stored contents
  // What a grid shows: the edit buffer for the row being edited, else as stored.
  const TTableRow &ShownRow(int index) const;
  // Current position, -1 when no row is visible.
  int RecNo() const { return FCur; }
  // Moves to a visible row (posting a pending edit first). False when the post
  // was refused or the position is out of range.
  bool SetRecNo(int index);
  bool First();
  bool Last();
  bool Next();   // sets Eof when there is no next row
  bool Prior();  // sets Bof when there is no previous row
  bool Eof() const { return FEof; }
  bool Bof() const { return FBof; }
  // Every stored row, visible or not, in table order.
  int TotalCount() const { return int(FRows.size()); }
  const TTableRow &StoredRow(int index) const { return FRows.at(size_t(index)).row; }

  // ---- fields of the current row (the edit buffer while editing)
  std::string Name() const;
  std::string Value() const;
  int Grp() const;
  // Write into the edit buffer; the table must be editing or inserting.
  void SetName(const std::string &name);
  void SetValue(const std::string &value);
  void SetGrp(int grp);

  // ---- editing
  TTableState State() const { return FState; }
  bool Editing() const { return FState != TTableState::dsBrowse; }
  // Starts editing the current row (runs the before-edit hook). On an empty table
  // it inserts instead, as a dataset does.
  void Edit();
  // Inserts an empty row before the current row (at the end when empty) and
  // starts editing it.
  void Insert();
  // Inserts an empty row at the end and starts editing it.
  void Append();
  // Stores the edit buffer. The before-post hook may refuse: then the table stays
  // in its editing state and Post answers false. Nothing to post answers true.
  bool Post();
  // Drops the edit buffer; an inserted row disappears again.
  void Cancel();
  // Deletes the current row (a pending insert is cancelled instead).
  void Delete();
  // Deletes every row (pending edits are dropped).
  void EmptyTable();
  // Append + fields + Post in one step, for fills.
  bool AppendRecord(const std::string &name, const std::string &value, int grp = 0);

  // ---- filter
  using TFilter = std::function<bool(const TTableRow &row)>;
  void SetOnFilterRecord(TFilter filter);
  bool Filtered() const { return FFiltered; }
  void SetFiltered(bool on);
  // Applies the filter again (after the owner's filter condition changed),
  // keeping the current row when it stays visible.
  void Refresh();

  // ---- sort and locate
  // Sorts the stored rows once by a field list such as "GRP;NAME" or "NAME"
  // (fields name, value, grp, any letter case; names compared ignoring a-z case).
  // Rows added later stay where they are added.
  void SortOn(const std::string &fields);
  // The sort order a table was designed with (the grid's "NAME"); informational,
  // every sort is a one-time SortOn.
  std::string SortFields;
  enum class TLocateField { Name, Value, Grp };
  // Moves to the first visible row whose field equals `text` (a-z case ignored
  // when asked); false and no move when there is none.
  bool Locate(TLocateField field, const std::string &text, bool caseInsensitive);
  bool LocateName(const std::string &name, bool caseInsensitive = false) {
    return Locate(TLocateField::Name, name, caseInsensitive);
  }

  // The nesting counter of BeginTableUpdate/EndTableUpdate and nothing else.
  int Tag = 0;

  // ---- notifications
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return FDisableCount > 0; }

  // Hooks of the owner (the main window's handlers, the parameters editor's).
  std::function<void(TPropertiesTable &)> OnBeforeEdit;
  // Answer false to refuse the post (the row stays in editing).
  std::function<bool(TPropertiesTable &)> OnBeforePost;
  std::function<void(TPropertiesTable &)> OnAfterPost;
  // The current row changed or its data changed; only while controls are enabled.
  std::function<void(TPropertiesTable &)> OnDataChange;

signals:
  // Positions count visible rows.
  void rowsReset();
  void rowInserted(int row);
  void rowRemoved(int row);
  void rowChanged(int row);
  void currentRowChanged(int row);
  void stateChanged();

private:
  struct Stored {
    TTableRow row;
    long id;
  };
  bool Passes(const Stored &s) const;
  void RebuildVisible(long keepId);
  int StoredIndexOfId(long id) const;
  long CurrentId() const;
  bool CheckBrowseMode();
  void MoveTo(int visibleIndex);
  void NotifyReset();
  void NotifyCurrent();
  void NotifyDataChange();
  void StartInsert(int storedIndex, int visibleIndex);

  std::vector<Stored> FRows;
  std::vector<int> FVisible;  // stored indices of the visible rows
  int FCur = -1;
  bool FEof = true;
  bool FBof = true;
  long FNextId = 1;
  TTableState FState = TTableState::dsBrowse;
  TTableRow FBuffer;
  long FEditId = 0;  // row being edited or inserted
  bool FFiltered = false;
  TFilter FFilter;
  int FDisableCount = 0;
};

// The remembered row name of the bulk-update pair (process-wide, as the pair
// may be nested across owners).
extern std::string RememberedRowName;

// Every bulk change of a table runs between these two; pairs nest. The outermost
// begin lifts the filter (remembering the current row's name), the outermost end
// switches the filter on, sorts once by "GRP;NAME" and moves to the remembered
// row. Notifications stay suspended in between.
void BeginTableUpdate(TPropertiesTable &table);
void EndTableUpdate(TPropertiesTable &table);

// RAII form of the pair, ending the update also when an exception passes.
class TTableUpdate {
public:
  explicit TTableUpdate(TPropertiesTable &table) : FTable(table) { BeginTableUpdate(table); }
  ~TTableUpdate() { EndTableUpdate(FTable); }
  TTableUpdate(const TTableUpdate &) = delete;
  TTableUpdate &operator=(const TTableUpdate &) = delete;

private:
  TPropertiesTable &FTable;
};
