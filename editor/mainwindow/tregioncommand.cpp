#include "mainwindow/tregioncommand.h"

#include <stdexcept>

#include "mainwindow/tform1.h"
#include "world/tmap.h"

TRegionCommand::TRegionCommand(TForm1 &form, std::unique_ptr<TRegionChange> change, const QString &text)
    : TEditCommand(form, text), FChange(std::move(change)) {}

TRegionCommand::~TRegionCommand() = default;

size_t TRegionCommand::Bytes() const { return sizeof(*this) + (FChange ? FChange->Bytes() : 0); }

bool TRegionCommand::RefersTo(const TListedItem *gone) const { return FChange && FChange->RefersTo(gone); }

void TRegionCommand::LayerElementRemoved(int kind, int position) {
  if (FChange) FChange->LayerElementRemoved(kind, position);
}

void TRegionCommand::ItemDefRemoved(const TListedItem *def) {
  if (FChange) FChange->ItemDefRemoved(def);
}

void TRegionCommand::Run(TForm1 &form, TRegionChange &change, bool after) {
  bool entries = false;
  for (TListedItem *thing : change.Leaving(after, entries)) form.LetGoOf(thing);
  // Rows being typed are posted first; the code editor stores the map's events
  // it shows before they change.
  form.LetGoOf(nullptr);
  if (entries) form.ReleaseCodeEditor();
  after ? change.Redo() : change.Undo();
  TMap *map = change.Map();
  if (form.FMap == map) {
    const TCellRange r = change.Touched();
    form.DrawMapRect(r.FirstX, r.FirstY, r.LastX, r.LastY);
  }
  form.RefreshElementList();
}

bool TRegionCommand::Make(TForm1 &form, std::unique_ptr<TRegionChange> change, const QString &text) {
  if (!change || change->Empty()) return false;
  if (!change->Applied()) Run(form, *change, true);
  form.RecordEdit(new TRegionCommand(form, std::move(change), text));
  return true;
}

void TRegionCommand::Apply(bool after) {
  if (!FChange) return;
  try {
    Run(F, *FChange, after);
  } catch (const std::runtime_error &) {
    F.MarkOutsideEdit();
    Drop();
    throw;
  }
}
