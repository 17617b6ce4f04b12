#pragma once
#include <QString>
#include <memory>

#include "mainwindow/tedithistory.h"
#include "world/regionedit.h"

// A paste of a map region, or a cut (the clear after the copy), as one step of
// the history. The change itself, with the records it took out or put in, is
// the model's (TRegionChange); this step lets the window let go of what leaves
// and redraws what changed.
class TRegionCommand : public TEditCommand {
public:
  // `change` is made already; `text` names the step ("paste region", "cut region").
  TRegionCommand(TEditView &view, std::unique_ptr<TRegionChange> change, const QString &text);
  // Makes a planned change (PlanPaste, PlanClear) after the window let go of
  // what leaves and redraws it: the step to record. None when the change
  // changes nothing. Errors are thrown, with the map as it was.
  static TRegionCommand *Make(TEditView &view, std::unique_ptr<TRegionChange> change, const QString &text);
  ~TRegionCommand() override;

  size_t Bytes() const override;
  bool RefersTo(const TListedItem *gone) const override;
  void LayerElementRemoved(TCellLayer layer, int position) override;
  void ItemDefRemoved(const TListedItem *def) override;

protected:
  void Undo() override { Apply(false); }
  void Redo() override { Apply(true); }
  void Release() override { FChange.reset(); }

private:
  // Lets go of what the change takes out next, makes it one way, redraws.
  static void Run(TEditView &view, TRegionChange &change, bool after);
  void Apply(bool after);
  std::unique_ptr<TRegionChange> FChange;
};
