#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "defs/rowschange.h"
#include "mainwindow/tedithistory.h"
#include "world/tplaced.h"

class TMap;
class TParList;

// One edit made through the properties grid: a value posted (typed, chosen,
// or set through "..."), a row added, renamed or removed. It holds the rows
// the edit changed in the list and what the post changed beside them: a map's
// size with the places of the items the size left outside, the cursor cell's
// orientation, a monster's area.
class TGridCommand : public TEditCommand {
public:
  // Taken before the edit, on the list as it is: `list` of `owner` (its
  // parameters, or its events when `events`) at the place `suffix`, edited
  // with kind `kind` in Edit mode (or in Lib mode).
  TGridCommand(TEditView &view, TListedItem *owner, TParList *list, bool events, std::string suffix, int kind);

  // After the edit, with the grid's table written back into the list. The
  // row the table shows is `rowBefore` before the edit and `rowAfter` after it
  // (empty: none). False when nothing changed.
  bool Finish(const QString &text, std::string rowBefore, std::string rowAfter);
  // Added, renamed and removed rows are steps even when only the table holds them.
  void SetKeep() { FKeep = true; }

  TParList *List() const { return FList; }
  const std::string &Suffix() const { return FSuffix; }
  bool EventsPage() const { return FEvents; }

  size_t Bytes() const override;
  bool RefersTo(const TListedItem *gone) const override;
  TMap *MapChanged() const override { return FMap; }

protected:
  void Undo() override { Apply(false); }
  void Redo() override { Apply(true); }
  void Release() override;

private:
  struct TItemPlace {
    TItem *Item;
    int X, Y;
  };
  void Apply(bool after);
  void ApplySize(bool after);
  void ReopenCodeEditor(const std::string &row);

  TListedItem *FOwner;
  TMap *FMap;  // the map the list belongs to (its own, or the one a placed thing lies on)
  TParList *FList;
  bool FEvents;
  std::string FSuffix;
  int FKind;
  bool FKeep = false;

  TRows FBefore;  // only until Finish
  TRowsChange FRows;
  std::string FRowBefore, FRowAfter;

  int FSizeX[2] = {0, 0}, FSizeY[2] = {0, 0};
  mutable std::vector<TItemPlace> FItems;  // an item removed for good leaves it

  int FCellX = -1, FCellY = -1;
  uint8_t FOrientation[2] = {0, 0};

  bool FHasArea = false;
  TArea FArea[2];
};
