#include "mainwindow/tgridcommands.h"

#include <algorithm>
#include <stdexcept>

#include "defs/parlist.h"
#include "defs/startupglobals.h"
#include "mainwindow/tmapcommands.h"
#include "platform/textcodec.h"
#include "platform/textutil.h"
#include "script/tfrmcodeedit.h"
#include "windows/editorwindows.h"
#include "world/dataset.h"
#include "world/elementkinds.h"
#include "world/tmap.h"
#include "world/tmapevents.h"

namespace {
TArea Union(const TArea &a, const TArea &b) {
  return TArea{std::min({a.Left, a.Right, b.Left, b.Right}), std::min({a.Top, a.Bottom, b.Top, b.Bottom}),
               std::max({a.Left, a.Right, b.Left, b.Right}), std::max({a.Top, a.Bottom, b.Top, b.Bottom})};
}
}  // namespace

TGridCommand::TGridCommand(TEditView &view, TListedItem *owner, TParList *list, bool events, std::string suffix, int kind)
    : TEditCommand(view, QString()),
      FOwner(owner),
      FMap(MapOfOwner(owner)),
      FList(list),
      FEvents(events),
      FSuffix(std::move(suffix)),
      FKind(kind),
      FBefore(SnapshotRows(*list)) {
  if (auto *map = dynamic_cast<TMap *>(owner)) {
    FSizeX[0] = FSizeX[1] = map->SizeX;
    FSizeY[0] = FSizeY[1] = map->SizeY;
    // "#orientation" turns the cursor cell's object.
    if (!events && map->Inside(map->CursorX, map->CursorY)) {
      FCellX = map->CursorX;
      FCellY = map->CursorY;
      FOrientation[0] = FOrientation[1] = map->Cell(FCellX, FCellY).Orientation;
    }
  }
  if (auto *monster = dynamic_cast<TMonster *>(owner)) {
    FHasArea = true;
    FArea[0] = FArea[1] = monster->Area;
  }
}

bool TGridCommand::Finish(const QString &text, std::string rowBefore, std::string rowAfter) {
  setText(text);
  FRows = TRowsChange::Between(FBefore, *FList);
  FBefore = TRows();
  FRowBefore = std::move(rowBefore);
  FRowAfter = std::move(rowAfter);
  bool changed = FKeep || !FRows.Empty();
  if (auto *map = dynamic_cast<TMap *>(FOwner)) {
    FSizeX[1] = map->SizeX;
    FSizeY[1] = map->SizeY;
    if (FSizeX[0] != FSizeX[1] || FSizeY[0] != FSizeY[1]) {
      changed = true;
      // Items the smaller size leaves outside: a later recount moves them to
      // the edge, and the files want them back where they were.
      const int w = std::min(FSizeX[0], FSizeX[1]), h = std::min(FSizeY[0], FSizeY[1]);
      for (int i = 0; i < map->Items->Count(); ++i)
        if (TItem *item = map->Items->Item(i); item->X >= w || item->Y >= h) FItems.push_back({item, item->X, item->Y});
    }
    if (FCellX >= 0) {
      FOrientation[1] = map->Cell(FCellX, FCellY).Orientation;
      changed = changed || FOrientation[0] != FOrientation[1];
    }
  }
  if (FHasArea) {
    FArea[1] = static_cast<TMonster *>(FOwner)->Area;
    changed = changed || !(FArea[0] == FArea[1]);
  }
  return changed;
}

size_t TGridCommand::Bytes() const {
  size_t n = sizeof(*this) + FRows.Bytes() + FItems.capacity() * sizeof(TItemPlace) + FSuffix.capacity() +
             FRowBefore.capacity() + FRowAfter.capacity();
  for (const auto &row : FBefore) n += sizeof(row) + row.first.capacity() + row.second.capacity();
  return n;
}

bool TGridCommand::RefersTo(const TListedItem *gone) const {
  // An item placed back where a size left it is known by its record: a record
  // freed, and perhaps made again at that address, is not that item.
  std::erase_if(FItems, [gone](const TItemPlace &p) { return static_cast<const TListedItem *>(p.Item) == gone; });
  return gone == FOwner || (FMap && gone == static_cast<const TListedItem *>(FMap));
}

void TGridCommand::Release() {
  FRows = TRowsChange();
  FItems.clear();
  FItems.shrink_to_fit();
}

void TGridCommand::ApplySize(bool after) {
  auto *map = dynamic_cast<TMap *>(FOwner);
  if (!map || (FSizeX[0] == FSizeX[1] && FSizeY[0] == FSizeY[1])) return;
  const int side = after ? 1 : 0;
  View.ResizeMap(map, FSizeX[side], FSizeY[side]);
  // The items stood where they were held on both sides of the edit.
  for (const TItemPlace &p : FItems) {
    if (map->Items->IndexOf(p.Item) < 0 || (p.Item->X == p.X && p.Item->Y == p.Y)) continue;
    const bool counted = p.Item->X >= 0 && p.Item->X < 256 && p.Item->Y >= 0 && p.Item->Y < 256 &&
                         map->Cell(p.Item->X, p.Item->Y).ItemCount > 0 && map->Cell(p.X, p.Y).ItemCount < 255;
    if (counted) {
      map->MoveItem(p.Item, p.X, p.Y);
    } else {
      p.Item->X = p.X;
      p.Item->Y = p.Y;
    }
  }
  // Cells the map takes back may hold stale counts; with every item inside,
  // a recount moves nothing.
  bool inside = true;
  for (int i = 0; i < map->Items->Count() && inside; ++i)
    inside = map->Inside(map->Items->Item(i)->X, map->Items->Item(i)->Y);
  if (inside) map->RecountItems();
}

void TGridCommand::Apply(bool after) {
  const int side = after ? 1 : 0;
  // The code editor keeps its text in the event until it stores it.
  if (frmCodeEdit && frmCodeEdit->CurrentEvents == FList) frmCodeEdit->StoreCode();
  // The grid is read again from the list below; what it holds now must not
  // be written over the list on the way.
  View.ReleaseList(FList);
  // Rows changed since by something the history does not hold (a dialog, code
  // typed into an event of the run) are not written over: the step goes.
  if (!FRows.Holds(*FList, !after)) {
    View.MarkOutsideEdit();
    Drop();
    throw std::runtime_error("The step \"" + text().toStdString() +
                             "\" cannot be taken back: its list was changed outside the edit history since.");
  }

  ApplySize(after);
  FRows.Apply(*FList, after);
  auto *map = dynamic_cast<TMap *>(FOwner);
  if (map && FCellX >= 0) map->CellRef(FCellX, FCellY).Orientation = FOrientation[side];
  // What the values set on the owner (its picture, an item's definition, a
  // monster's area) follows them; rows that went were never applied.
  bool parent = false;
  if (!FEvents)
    for (const std::string &name : FRows.Names()) {
      parent = parent || SameText(name, "parent");
      const int at = FList->IndexOfName(name);
      if (at < 0) continue;
      FOwner->ParamChanged(FList->Par(at)->Name, FList->Par(at)->Value);
    }
  if (FHasArea) static_cast<TMonster *>(FOwner)->Area = FArea[side];
  if (FMap) FMap->Modified = true;

  const std::string &row = after ? FRowAfter : FRowBefore;
  if (frmCodeEdit && frmCodeEdit->CurrentEvents == FList) ReopenCodeEditor(row);
  View.RevealRow(TEditView::TRowPlace{FOwner, FMap, FList, FEvents, FKind, FSuffix}, row, parent);

  if (!FEvents) View.ValuesChanged();
  if (FMap && View.ShownMap() == FMap) {
    int x = 0, y = 0, cellSide = -1;
    if (FHasArea) {
      const TArea a = Union(FArea[0], FArea[1]);
      View.RedrawCells(FMap, a.Left, a.Top, a.Right, a.Bottom);
    } else if (auto *item = dynamic_cast<TItem *>(FOwner)) {
      View.RedrawCells(FMap, item->X, item->Y, item->X, item->Y);
    } else if (EventCell(FSuffix, x, y, cellSide)) {
      View.RedrawCells(FMap, x, y, x, y);
    }
  } else if (FHasArea) {
    // A placed NPC: its "map" may have moved it to or from the shown map.
    View.RedrawMap(nullptr);
  }
}

void TGridCommand::ReopenCodeEditor(const std::string &row) {
  // Opened on names the list holds only: opening a missing name adds it.
  std::string name = frmCodeEdit->CurrentEventName;
  if (name.empty() || FList->IndexOfName(name) < 0) name = row.empty() ? std::string() : row + FSuffix;
  if (!name.empty() && FList->IndexOfName(name) < 0) name.clear();
  TBasicItem *element = frmCodeEdit->CurrentElement ? frmCodeEdit->CurrentElement : FOwner;
  frmCodeEdit->OpenEvents(element, FList, name);
}

