/*
 * Wraps a QUndoStack with edit steps that can be dropped to keep memory under a byte limit. Push
 * records a step, marks its map modified and keeps a running byte total, trimming the oldest steps
 * when the total passes FLimit. Undo and Redo skip over dropped steps. While a step is undone or
 * redone, FReplaying is set, so any Push made by that step is discarded instead of recorded.
 * THeldRecord keeps a record taken out of a list so that it can be put back at its old position.
 */
#include "mainwindow/tedithistory.h"

#include <QDir>
#include <QFileInfo>
#include <QUndoStack>
#include <algorithm>
#include <stdexcept>

#include "defs/parlist.h"
#include "world/tmap.h"
#include "platform/atomicfile.h"

TEditCommand::TEditCommand(TEditView &view, const QString &text) : View(view) { setText(text); }

// Obsolete is the dropped mark, so a second call does nothing. The command stays on the stack, and
// Release lets it free what it holds.
void TEditCommand::Drop() {
  if (isObsolete()) return;
  setObsolete(true);
  Release();
}

void TEditCommand::redo() {
  // QUndoStack::push calls redo at once; a command with FPushing set skips that one call and
  // clears the flag.
  if (FPushing) {
    FPushing = false;
    return;
  }
  Replay([this] { Redo(); });
}

void TEditCommand::undo() { Replay([this] { Undo(); }); }

template <class F>
void TEditCommand::Replay(F &&f) {
  if (isObsolete()) return;
  TEditHistory *h = FHistory;
  // The previous value is put back afterwards, so nested replays leave the flag as they found it.
  const bool before = h ? h->FReplaying : false;
  if (h) h->FReplaying = true;
  // QUndoStack calls from Qt's handlers: nothing may leave them.
  try {
    f();
    // The map is marked modified only when the step ran without throwing.
    if (TMap *map = MapChanged()) map->Modified = true;
  } catch (const std::exception &e) {
    View.ReportError(e);
  } catch (...) {
    View.ReportError(std::runtime_error("Unknown error"));
  }
  if (h) h->FReplaying = before;
}

THeldRecord::THeldRecord(std::unique_ptr<TLoadSaveItem> record, int index) : FRecord(std::move(record)), FIndex(index) {}
THeldRecord::THeldRecord(THeldRecord &&) noexcept = default;
THeldRecord &THeldRecord::operator=(THeldRecord &&) noexcept = default;
THeldRecord::~THeldRecord() = default;
void THeldRecord::Release() { FRecord.reset(); }

bool THeldRecord::TakeOut(TLoadSaveList &list, const TLoadSaveItem *record) {
  // Only one record is held at a time; a second TakeOut while holding one fails.
  if (FRecord) return false;
  for (int i = 0; i < list.Count(); ++i)
    if (list.Items(i) == record) {
      FIndex = i;
      FRecord = list.Take(i);
      return true;
    }
  return false;
}

bool THeldRecord::PutBack(TLoadSaveList &list) {
  if (!FRecord) return false;
  // Example: a record taken from index 5 of a list that now has 3 items goes back in at index 3,
  // the end.
  list.Insert(std::clamp(FIndex, 0, list.Count()), std::move(FRecord));
  return true;
}

TEditHistory::TEditHistory(QObject *parent) : QObject(parent), FStack(new QUndoStack(this)) {
  connect(FStack, &QUndoStack::indexChanged, this, &TEditHistory::Changed);
  connect(FStack, &QUndoStack::cleanChanged, this, &TEditHistory::Changed);
  connect(FStack, &QUndoStack::undoTextChanged, this, &TEditHistory::Changed);
  connect(FStack, &QUndoStack::redoTextChanged, this, &TEditHistory::Changed);
}

template <class F>
void TEditHistory::EachCommand(F &&f) {
  for (int i = 0; i < FStack->count(); ++i)
    if (auto *c = dynamic_cast<TEditCommand *>(const_cast<QUndoCommand *>(FStack->command(i)))) f(*c);
}

void TEditHistory::Push(TEditCommand *command) {
  // A step replayed by undo or redo must not record its own edits again.
  if (FReplaying) {
    delete command;
    return;
  }
  command->FHistory = this;
  if (TMap *map = command->MapChanged()) map->Modified = true;
  command->Pushed();
  const int count = FStack->count(), index = FStack->index();
  // The step just under the top before the push. If the push adds a step instead of merging, this
  // step is no longer on top and is compacted.
  auto *before = index > 0 ? dynamic_cast<TEditCommand *>(const_cast<QUndoCommand *>(FStack->command(index - 1))) : nullptr;
  FStack->push(command);  // may merge it into the step on top, and delete it then
  if (before && FStack->index() > index) before->Compact();
  auto *top = FStack->index() > 0 ? dynamic_cast<const TEditCommand *>(FStack->command(FStack->index() - 1)) : nullptr;
  const size_t topBytes = top ? top->Bytes() : 0;
  // A drag merges a step per cell into the top one: only the top changed.
  if (FStack->count() == count && FStack->index() == index && count > 0)
    FKnownBytes = FKnownBytes - std::min(FKnownBytes, FTopBytes) + topBytes;
  else FKnownBytes = Bytes();
  FTopBytes = topBytes;
  if (FKnownBytes > FLimit) {
    TrimToLimit();
    // Counted again, since dropped steps no longer count.
    FKnownBytes = Bytes();
  }
  emit Changed();
}

void TEditHistory::TrimToLimit() {
  size_t total = Bytes();
  if (total <= FLimit) return;
  // The newest step (and what redo would bring back) is never dropped.
  const int keepFrom = std::max(0, FStack->index() - 1);
  for (int i = 0; i < keepFrom && total > FLimit; ++i) {
    auto *c = dynamic_cast<TEditCommand *>(const_cast<QUndoCommand *>(FStack->command(i)));
    if (!c || c->Dropped()) continue;
    total -= std::min(total, c->Bytes());
    c->Drop();
  }
}

size_t TEditHistory::Bytes() const {
  size_t total = 0;
  for (int i = 0; i < FStack->count(); ++i)
    if (auto *c = dynamic_cast<const TEditCommand *>(FStack->command(i)); c && !c->Dropped()) total += c->Bytes();
  return total;
}

void TEditHistory::SetLimit(size_t bytes) {
  // Lowering the limit trims at once.
  FLimit = bytes;
  TrimToLimit();
  emit Changed();
}

namespace {
// The step undo (redo) would run: the nearest one below (at) the index that was not dropped.
const QUndoCommand *NextUndo(const QUndoStack &s) {
  for (int i = s.index() - 1; i >= 0; --i)
    if (!s.command(i)->isObsolete()) return s.command(i);
  return nullptr;
}
const QUndoCommand *NextRedo(const QUndoStack &s) {
  for (int i = s.index(); i < s.count(); ++i)
    if (!s.command(i)->isObsolete()) return s.command(i);
  return nullptr;
}
}  // namespace

bool TEditHistory::CanUndo() const { return NextUndo(*FStack) != nullptr; }
bool TEditHistory::CanRedo() const { return NextRedo(*FStack) != nullptr; }

void TEditHistory::Undo() {
  if (!CanUndo()) return;
  // Dropped steps leave the stack as the index passes them.
  while (FStack->canUndo() && FStack->command(FStack->index() - 1)->isObsolete()) FStack->undo();
  if (FStack->canUndo()) FStack->undo();
  emit Changed();
}

void TEditHistory::Redo() {
  if (!CanRedo()) return;
  while (FStack->canRedo() && FStack->command(FStack->index())->isObsolete()) FStack->redo();
  if (FStack->canRedo()) FStack->redo();
  emit Changed();
}

void TEditHistory::MarkClean() {
  // FSavedFiles is cleared next, so RestoreSavedFiles later brings back only files taken away
  // after this save.
  FStack->setClean();
  // Files taken away before this save are not part of what it left on disk.
  FSavedFiles.clear();
  EachCommand([](TEditCommand &c) {
    if (!c.Dropped()) c.Saved();
  });
  emit Changed();
}

bool TEditHistory::IsClean() const { return FStack->isClean(); }

void TEditHistory::ForgetClean() {
  // No index is clean after this, so IsClean stays false until the next MarkClean.
  FStack->resetClean();
  emit Changed();
}

void TEditHistory::Forget(const TListedItem *gone) {
  if (!gone) return;
  EachCommand([gone](TEditCommand &c) {
    if (!c.Dropped() && c.RefersTo(gone)) c.Drop();
  });
  emit Changed();
}

void TEditHistory::LayerElementRemoved(TCellLayer layer, int position) {
  EachCommand([=](TEditCommand &c) {
    if (!c.Dropped()) c.LayerElementRemoved(layer, position);
  });
}

void TEditHistory::ItemDefRemoved(const TListedItem *def) {
  EachCommand([def](TEditCommand &c) {
    if (!c.Dropped()) c.ItemDefRemoved(def);
  });
}

void TEditHistory::Clear() {
  FStack->clear();
  emit Changed();
}

// A second call for the same path keeps only the newest bytes.
void TEditHistory::KeepSavedFile(const QString &path, const QByteArray &bytes) { FSavedFiles[path] = bytes; }

void TEditHistory::ForgetSavedFile(const QString &path) { FSavedFiles.erase(path); }

void TEditHistory::RestoreSavedFiles() {
  // Each entry is erased once handled, written or skipped, so the map is empty afterwards.
  for (auto it = FSavedFiles.begin(); it != FSavedFiles.end(); it = FSavedFiles.erase(it)) {
    // A file put there since is someone's newer work.
    if (QFileInfo::exists(it->first)) continue;
    QDir().mkpath(QFileInfo(it->first).absolutePath());
    TAtomicFile file(it->first);
    file.Write(it->second.constData(), size_t(it->second.size()));
    file.Commit();
  }
}

QString UndoText(const TEditHistory &history) {
  const QUndoCommand *c = NextUndo(*history.Stack());
  // Example: when the next step to undo is titled "Paint", the text is "Undo Paint"; with none it
  // is just "Undo".
  return c ? QStringLiteral("Undo ") + c->text() : QStringLiteral("Undo");
}

QString RedoText(const TEditHistory &history) {
  const QUndoCommand *c = NextRedo(*history.Stack());
  return c ? QStringLiteral("Redo ") + c->text() : QStringLiteral("Redo");
}
