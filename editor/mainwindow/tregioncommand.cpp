#include "mainwindow/tregioncommand.h"

#include <stdexcept>

#include "world/tmap.h"
#include "world/tmapevents.h"

TRegionCommand::TRegionCommand(TEditView &view, std::unique_ptr<TRegionChange> change, const QString &text)
    : TEditCommand(view, text), FChange(std::move(change)) {}

TRegionCommand::~TRegionCommand() = default;

size_t TRegionCommand::Bytes() const { return sizeof(*this) + (FChange ? FChange->Bytes() : 0); }

bool TRegionCommand::RefersTo(const TListedItem *gone) const { return FChange && FChange->RefersTo(gone); }

void TRegionCommand::LayerElementRemoved(TCellLayer layer, int position) {
  if (FChange) FChange->LayerElementRemoved(layer, position);
}

void TRegionCommand::ItemDefRemoved(const TListedItem *def) {
  if (FChange) FChange->ItemDefRemoved(def);
}

void TRegionCommand::Run(TEditView &view, TRegionChange &change, bool after) {
  bool entries = false;
  for (TListedItem *thing : change.Leaving(after, entries)) view.LetGoOf(thing);
  // Rows being typed are posted first; the code editor stores the map's events
  // it shows before they change.
  view.LetGoOf(nullptr);
  TMap *map = change.Map();
  if (entries) {
    view.ReleaseCodeEditor();
    view.ReleaseList(map->Events.get());
    view.ReleaseList(map->Params.get());
  }
  after ? change.Redo() : change.Undo();
  // The grid may show a place whose rows changed; the cursor cell's
  // orientation is a row of the map's parameters too.
  view.ListChanged(map->Events.get());
  view.ListChanged(map->Params.get());
  const TCellRange r = change.Touched();
  view.RedrawCells(change.Map(), r.FirstX, r.FirstY, r.LastX, r.LastY);
  view.RefreshPlacedList();
}

TRegionCommand *TRegionCommand::Make(TEditView &view, std::unique_ptr<TRegionChange> change, const QString &text) {
  if (!change || change->Empty()) return nullptr;
  if (!change->Applied()) Run(view, *change, true);
  return new TRegionCommand(view, std::move(change), text);
}

void TRegionCommand::Apply(bool after) {
  if (!FChange) return;
  try {
    Run(View, *FChange, after);
  } catch (const std::runtime_error &) {
    View.MarkOutsideEdit();
    Drop();
    throw;
  }
}
