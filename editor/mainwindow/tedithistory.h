#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUndoCommand>
#include <cstddef>
#include <map>
#include <memory>

#include "mainwindow/teditview.h"
#include "world/tmapcell.h"

class QUndoStack;
class TEditHistory;
class TListedItem;
class TLoadSaveItem;
class TLoadSaveList;
class TMap;

// The steps that grow while one edit goes on (QUndoCommand::id): a stroke's
// cells, a drag's moves, one sizing of an area, a pattern stroke.
enum TMergeId { miCells = 1, miMoveItem = 2, miArea = 3, miPattern = 11 };

// One undoable edit of the project. A step is pushed after its edit was made,
// so the first redo (the push's own) does nothing. It holds only what restores
// the model exactly: the bytes it touched, the rows it changed, the record it
// took out of a list.
class TEditCommand : public QUndoCommand {
public:
  TEditCommand(TEditView &view, const QString &text);

  void undo() final;
  void redo() final;

  // Bytes this step keeps alive, for the history's memory limit.
  virtual size_t Bytes() const = 0;
  // `gone` left the project for good (a removal that cannot be undone). True
  // when this step works on it and can never run again.
  virtual bool RefersTo(const TListedItem *gone) const = 0;
  // Library element `position` of a cell layer left its library: held cell
  // bytes follow, as the maps' did.
  virtual void LayerElementRemoved(TCellLayer layer, int position) { (void)layer, (void)position; }
  // An item definition left its library: held items take the missing form.
  virtual void ItemDefRemoved(const TListedItem *def) { (void)def; }
  // The step no longer grows (a newer one came): spare room it holds goes.
  virtual void Compact() {}
  // The map whose file this step changes (nullptr: none, or several that the
  // step marks itself). The history marks it modified when the step is
  // recorded, undone or redone, so the autosave takes it.
  virtual TMap *MapChanged() const { return nullptr; }
  // The step joined the history.
  virtual void Pushed() {}
  // The project was saved: what is on disk now is the saved state.
  virtual void Saved() {}
  // The step can never run again: its data goes, and the stack drops it when
  // undo or redo reaches it.
  void Drop();
  bool Dropped() const { return isObsolete(); }

protected:
  virtual void Undo() = 0;
  virtual void Redo() = 0;
  // Frees what the step holds once dropped.
  virtual void Release() {}
  // The history the step was pushed into; none before.
  TEditHistory *History() const { return FHistory; }
  TEditView &View;

private:
  friend class TEditHistory;
  // Runs a step's own undo or redo as a replay, reporting what it throws.
  template <class F>
  void Replay(F &&f);
  TEditHistory *FHistory = nullptr;  // set when pushed
  bool FPushing = true;
};

// A record a step took out of its list, held until the step puts it back at
// the place it had. Lists own their records: while it is out, the step does.
class THeldRecord {
public:
  THeldRecord() = default;
  // A record already taken out at `index`.
  THeldRecord(std::unique_ptr<TLoadSaveItem> record, int index);
  THeldRecord(THeldRecord &&) noexcept;
  THeldRecord &operator=(THeldRecord &&) noexcept;
  ~THeldRecord();
  bool Held() const { return bool(FRecord); }
  // Takes `record` out of `list`; false, changing nothing, when it is not in it.
  bool TakeOut(TLoadSaveList &list, const TLoadSaveItem *record);
  // Puts the record back at its place (or the list's end); false when none is held.
  bool PutBack(TLoadSaveList &list);
  void Release();

private:
  std::unique_ptr<TLoadSaveItem> FRecord;
  int FIndex = 0;
};

// The project's history of edits: one undo stack, its memory limit and the
// notices of removals that cannot be undone.
class TEditHistory : public QObject {
  Q_OBJECT
public:
  explicit TEditHistory(QObject *parent = nullptr);

  QUndoStack *Stack() const { return FStack; }
  // Takes the step (already applied). The oldest steps lose their data while
  // the history holds more than the limit.
  void Push(TEditCommand *command);
  // Steps back (forward) past steps that were dropped.
  void Undo();
  void Redo();
  bool CanUndo() const;
  bool CanRedo() const;
  // The memory limit in bytes; at least one step is always kept.
  void SetLimit(size_t bytes);
  size_t Limit() const { return FLimit; }
  // Bytes held by the steps that can still run.
  size_t Bytes() const;
  // The data as it is now is the one on disk.
  void MarkClean();
  bool IsClean() const;
  // The files may hold any mix of states (a save that failed half-way): no
  // step is the saved state.
  void ForgetClean();
  // Removals that cannot be undone: the steps that worked on `gone` are
  // dropped, the other steps keep their data.
  void Forget(const TListedItem *gone);
  void LayerElementRemoved(TCellLayer layer, int position);
  void ItemDefRemoved(const TListedItem *def);
  // Nothing to undo or redo (a new project).
  void Clear();
  // A file an undone step took off the disk that the last save had left
  // there: it goes back when the edits since that save are given up.
  void KeepSavedFile(const QString &path, const QByteArray &bytes);
  void ForgetSavedFile(const QString &path);
  // The edits since the last save are given up (closing without saving):
  // the files kept above go back where they were. EFileError when one cannot.
  void RestoreSavedFiles();
  // Set while a step runs: edits it makes are not recorded again.
  bool Replaying() const { return FReplaying; }

signals:
  // Undo or redo became possible or impossible, or the texts changed.
  void Changed();

private:
  friend class TEditCommand;
  template <class F>
  void EachCommand(F &&f);
  void TrimToLimit();
  QUndoStack *FStack;
  size_t FLimit = size_t(64) << 20;
  // Bytes() as of the last push, and what the top step held then.
  size_t FKnownBytes = 0;
  size_t FTopBytes = 0;
  bool FReplaying = false;
  std::map<QString, QByteArray> FSavedFiles;
};

// "Undo"/"Redo" followed by the text of the step they would run.
QString UndoText(const TEditHistory &history);
QString RedoText(const TEditHistory &history);
