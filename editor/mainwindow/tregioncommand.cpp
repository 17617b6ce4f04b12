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

void TRegionCommand::Apply(bool after) {
  if (!FChange) return;
  bool entries = false;
  for (TListedItem *thing : FChange->Leaving(after, entries)) F.LetGoOf(thing);
  // The code editor stores the map's events it shows before they change.
  F.LetGoOf(nullptr);
  if (entries) F.ReleaseCodeEditor();
  try {
    after ? FChange->Redo() : FChange->Undo();
  } catch (const std::runtime_error &) {
    F.MarkOutsideEdit();
    Drop();
    throw;
  }
  TMap *map = FChange->Map();
  if (F.FMap == map) {
    const TCellRange r = FChange->Touched();
    F.DrawMapRect(r.FirstX, r.FirstY, r.LastX, r.LastY);
  }
  F.RefreshElementList();
}
