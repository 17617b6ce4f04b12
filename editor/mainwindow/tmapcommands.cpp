#include "mainwindow/tmapcommands.h"

#include <algorithm>
#include <stdexcept>

#include "platform/textcodec.h"
#include "script/tfrmcodeedit.h"
#include "windows/editorwindows.h"
#include "world/dataset.h"
#include "world/elementkinds.h"
#include "world/tmap.h"
#include "world/tmapcell.h"

namespace {
QString LayerWord(int kind) {
  switch (kind) {
    case kiWalls: return QStringLiteral("walls");
    case kiFloors: return QStringLiteral("floors");
    case kiCeilings: return QStringLiteral("ceilings");
    case kiObjects: return QStringLiteral("objects");
    default: return QStringLiteral("cells");
  }
}

// The stored bytes follow a library removal as the maps' cells did.
void Renumber(uint8_t &byte, uint8_t gone) {
  if (byte == gone) byte = 0;
  else if (byte > gone) --byte;
}

size_t RecordBytes(const TListedItem *thing) {
  size_t n = sizeof(TMonster);
  for (const TParList *list : {static_cast<const TParList *>(thing->Params.get()),
                               static_cast<const TParList *>(thing->Events.get())})
    if (list)
      for (int i = 0; i < list->Count(); ++i) n += sizeof(TPar) + list->Par(i)->Name.size() + list->Par(i)->Value.size();
  return n;
}
// Rows changed since by something the history does not hold (a dialog, code
// typed into an event) are not written over: the step goes, and says so.
void RefuseChangedRows(TEditView &view, TEditCommand &step, const TRowsChange &rows, const TParList &list, bool after) {
  if (rows.Holds(list, !after)) return;
  view.MarkOutsideEdit();
  step.Drop();
  throw std::runtime_error("The step \"" + step.text().toStdString() +
                           "\" cannot be taken back: its values were changed outside the edit history since.");
}
}  // namespace

// ---------------------------------------------------------------- cells

TCellsCommand::TCellsCommand(TEditView &view, TMap *map, int kind, int stroke, bool cleared)
    : TEditCommand(view, (cleared ? QStringLiteral("clear ") : QStringLiteral("paint ")) + LayerWord(kind)),
      FMap(map),
      FKind(kind),
      FStroke(stroke),
      FSide(map ? map->CursorSide : 0) {}

TCellsCommand::TLayers TCellsCommand::LayersOf(const TMapCell &c) {
  return TLayers{{c.Wall[0], c.Wall[1], c.Wall[2], c.Wall[3]}, c.Floor, c.Ceiling, c.Object, c.Orientation};
}

void TCellsCommand::Add(int x, int y, const TMapCell &before, const TMapCell &after) {
  FChanges.push_back(TChange{uint8_t(x), uint8_t(y), LayersOf(before), LayersOf(after)});
}

bool TCellsCommand::mergeWith(const QUndoCommand *other) {
  auto *o = dynamic_cast<const TCellsCommand *>(other);
  if (!o || o->FStroke != FStroke || o->FMap != FMap || o->FKind != FKind || Dropped()) return false;
  FChanges.insert(FChanges.end(), o->FChanges.begin(), o->FChanges.end());
  return true;
}

size_t TCellsCommand::Bytes() const { return sizeof(*this) + FChanges.capacity() * sizeof(TChange); }

bool TCellsCommand::RefersTo(const TListedItem *gone) const { return gone == FMap; }

void TCellsCommand::LayerElementRemoved(TCellLayer layer, int position) {
  if (position < 0 || position >= 255) return;
  const uint8_t gone = uint8_t(position + 1);
  for (TChange &c : FChanges)
    for (TLayers *l : {&c.Before, &c.After}) {
      switch (layer) {
        case clWalls:
          for (uint8_t &w : l->Wall) Renumber(w, gone);
          break;
        case clFloors: Renumber(l->Floor, gone); break;
        case clCeilings: Renumber(l->Ceiling, gone); break;
        case clObjects: Renumber(l->Object, gone); break;
        default: break;
      }
    }
}

void TCellsCommand::Release() {
  FChanges.clear();
  FChanges.shrink_to_fit();
}

void TCellsCommand::Apply(bool after) {
  if (FChanges.empty()) return;
  auto put = [this](const TChange &c, const TLayers &l) {
    TMapCell &cell = FMap->CellRef(c.X, c.Y);
    std::copy(std::begin(l.Wall), std::end(l.Wall), std::begin(cell.Wall));
    cell.Floor = l.Floor;
    cell.Ceiling = l.Ceiling;
    cell.Object = l.Object;
    cell.Orientation = l.Orientation;
  };
  // A cell changed twice in a step keeps its first "before" and last "after".
  if (after)
    for (const TChange &c : FChanges) put(c, c.After);
  else
    for (auto it = FChanges.rbegin(); it != FChanges.rend(); ++it) put(*it, it->Before);
  FMap->Modified = true;
  const TChange &last = after ? FChanges.back() : FChanges.front();
  View.RevealMapCell(FMap, FKind, last.X, last.Y, FKind == kiWalls ? FSide : -1);
  if (View.ShownMap() != FMap) return;
  if (FChanges.size() > 256) {
    int x1 = 255, y1 = 255, x2 = 0, y2 = 0;
    for (const TChange &c : FChanges) {
      x1 = std::min<int>(x1, c.X), y1 = std::min<int>(y1, c.Y);
      x2 = std::max<int>(x2, c.X), y2 = std::max<int>(y2, c.Y);
    }
    View.RedrawCells(FMap, x1, y1, x2, y2);
  } else {
    for (const TChange &c : FChanges) View.RedrawCells(FMap, c.X, c.Y, c.X, c.Y);
  }
  // The browser shows what the cursor cell holds now.
  if (const uint8_t *byte = FMap->CursorCellByte(FKind); byte && *byte > 0) View.RevealLibraryPosition(*byte - 1);
}

// ---------------------------------------------------------------- placed things

TPlacedCommand::TPlacedCommand(TEditView &view, TMap *map, TListedItem *thing, bool monster, int index, bool placed,
                               std::unique_ptr<TLoadSaveItem> held)
    : TEditCommand(view, QString(placed ? "place " : "delete ") + (monster ? "monster " : "item ") + ToDisplay(thing->Name)),
      FMap(map),
      FThing(thing),
      FMonster(monster),
      FPlaced(placed),
      FHeld(std::move(held), index) {}

TPlacedCommand::~TPlacedCommand() = default;

TItemList &TPlacedCommand::List() const { return FMonster ? *FMap->Monsters : *FMap->Items; }

size_t TPlacedCommand::Bytes() const { return sizeof(*this) + (FHeld.Held() ? RecordBytes(FThing) : 0); }

bool TPlacedCommand::RefersTo(const TListedItem *gone) const { return gone == FMap || gone == FThing; }

void TPlacedCommand::ItemDefRemoved(const TListedItem *def) {
  // A held item is outside the maps the removal went through.
  if (FMonster || !FHeld.Held()) return;
  auto *item = static_cast<TItem *>(FThing);
  if (static_cast<const TListedItem *>(item->Def) == def)
    item->ParamChanged("itemDef", item->Params->GetValue("itemDef"));
}

void TPlacedCommand::Apply(bool in) {
  TItemList &list = List();
  if (in) {
    if (!FHeld.PutBack(list)) return;
  } else {
    if (list.IndexOf(FThing) < 0) return;
    View.LetGoOf(FThing);
    FHeld.TakeOut(list, FThing);
  }
  if (!FMonster) FMap->RecountItems();
  FMap->Modified = true;
  int x = 0, y = 0;
  TArea area;
  if (FMonster) {
    area = static_cast<TMonster *>(FThing)->Area;
    x = area.Left, y = area.Top;
  } else {
    x = static_cast<TItem *>(FThing)->X, y = static_cast<TItem *>(FThing)->Y;
    area = TArea{x, y, x, y};
  }
  View.RevealMapCell(FMap, FMonster ? kiMonsters : kiItems, x, y, -1);
  View.RedrawCells(FMap, area.Left, area.Top, area.Right, area.Bottom);
  if (in) View.RevealElement(FThing);
  View.RefreshPlacedList();
}

// ---------------------------------------------------------------- moving an item

TMoveItemCommand::TMoveItemCommand(TEditView &view, TMap *map, TItem *item, int fromX, int fromY, int stroke)
    : TEditCommand(view, "move item " + ToDisplay(item->Name)),
      FMap(map),
      FItem(item),
      FFromX(fromX),
      FFromY(fromY),
      FToX(item->X),
      FToY(item->Y),
      FStroke(stroke) {}

bool TMoveItemCommand::mergeWith(const QUndoCommand *other) {
  auto *o = dynamic_cast<const TMoveItemCommand *>(other);
  if (!o || o->FStroke != FStroke || o->FItem != FItem || Dropped()) return false;
  FToX = o->FToX;
  FToY = o->FToY;
  return true;
}

void TMoveItemCommand::Apply(int x, int y) {
  if (FMap->Items->IndexOf(FItem) < 0) return;
  const int oldX = FItem->X, oldY = FItem->Y;
  FMap->MoveItem(FItem, x, y);
  FMap->Modified = true;
  View.RevealMapCell(FMap, kiItems, x, y, -1);
  View.RedrawCells(FMap, oldX, oldY, oldX, oldY);
  View.RedrawCells(FMap, x, y, x, y);
  View.RefreshPlacedList();
  View.RevealElement(FItem);
}

// ---------------------------------------------------------------- areas

TAreaCommand::TAreaCommand(TEditView &view, TMap *map, TMonster *monster, const TArea &before, const TRows &rowsBefore,
                           int stroke, const QString &text)
    : TEditCommand(view, text),
      FMap(map),
      FMonster(monster),
      FBefore(before),
      FAfter(monster->Area),
      FRows(TRowsChange::Between(rowsBefore, *monster->Params)),
      FStroke(stroke) {}

bool TAreaCommand::mergeWith(const QUndoCommand *other) {
  auto *o = dynamic_cast<const TAreaCommand *>(other);
  if (!o || o->FStroke != FStroke || o->FMonster != FMonster || Dropped()) return false;
  FRows = TRowsChange::Compose(FRows, o->FRows, *FMonster->Params);
  FAfter = o->FAfter;
  return true;
}

void TAreaCommand::Apply(bool after) {
  const TArea old = FMonster->Area;
  const TArea area = after ? FAfter : FBefore;
  // The grid may hold the monster's rows: they go back before the list changes.
  View.LetGoOf(FMonster);
  RefuseChangedRows(View, *this, FRows, *FMonster->Params, after);
  FRows.Apply(*FMonster->Params, after);
  FMonster->Area = area;
  TMap *map = FMap;
  if (!map && Maps) {
    // An NPC lies on the map its "map" names.
    if (TListedItem *named = Maps->FindItem(FMonster->Params->GetValue("map"))) map = static_cast<TMap *>(named);
  }
  if (FMap) FMap->Modified = true;
  if (!map) {
    View.RevealElement(FMonster);
    return;
  }
  View.RevealMapCell(map, FMap ? kiMonsters : kiNPCs, area.Left, area.Top, -1);
  if (View.ShownMap() == map) {
    View.RedrawCells(map, std::min(old.Left, area.Left), std::min(old.Top, area.Top), std::max(old.Right, area.Right),
                     std::max(old.Bottom, area.Bottom));
    // An NPC moved between maps was drawn on the other one.
    View.RedrawMap(map);
  }
  View.RefreshPlacedList();
  View.RevealElement(FMonster);
}

// ---------------------------------------------------------------- events

bool EventCell(const std::string &name, int &x, int &y, int &side) {
  const size_t open = name.find('[');
  if (open == std::string::npos) return false;
  const std::string rest = name.substr(open + 1);
  int values[3] = {0, 0, -1};
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    const size_t end = rest.find_first_of(",]", at);
    if (end == std::string::npos || !TryParseInt(rest.substr(at, end - at), values[i])) return i >= 2;
    at = end + 1;
    if (rest[end] == ']') {
      if (i == 0) return false;
      break;
    }
  }
  x = values[0], y = values[1], side = values[2];
  return true;
}

TEventMoveCommand::TEventMoveCommand(TEditView &view, TMap *map, std::string from, std::string to)
    : TEditCommand(view, "move event " + ToDisplay(from.substr(0, from.find('[')))),
      FMap(map),
      FFrom(std::move(from)),
      FTo(std::move(to)) {}

void TEventMoveCommand::Apply(bool after) {
  // The code editor stores its text under the name it shows: it lets go
  // before the name changes underneath it.
  View.LetGoOf(nullptr);
  View.ReleaseCodeEditor();
  const std::string &name = after ? FTo : FFrom;
  const std::string &other = after ? FFrom : FTo;
  // Only the name goes back: code typed into the event since stays with it.
  TEventList &events = *FMap->Events;
  const int at = events.IndexOfName(other);
  if (at < 0 || events.IndexOfName(name) >= 0) {
    View.MarkOutsideEdit();
    Drop();
    throw std::runtime_error("The step \"" + text().toStdString() + "\" cannot be taken back: the event " +
                             (at < 0 ? other + " is gone." : name + " exists again."));
  }
  events.Rename(at, name);
  FMap->Modified = true;
  int x = 0, y = 0, side = -1;
  const bool cell = EventCell(name, x, y, side);
  if (cell) View.RevealMapCell(FMap, side >= 0 ? kiWalls : View.ShownMap() == FMap ? std::max(1, EditKind) : kiFloors, x, y, side);
  if (frmCodeEdit) frmCodeEdit->OpenEvents(FMap, FMap->Events.get(), name);
  if (cell) View.RedrawCells(FMap, x, y, x, y);
  if (EventCell(other, x, y, side)) View.RedrawCells(FMap, x, y, x, y);
}
