#include "mainwindow/tmapcommands.h"

#include <algorithm>
#include <stdexcept>

#include "mainwindow/tform1.h"
#include "platform/textcodec.h"
#include "script/tfrmcodeedit.h"
#include "startup/editorwindows.h"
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
void RefuseChangedRows(TForm1 &form, TEditCommand &step, const TRowsChange &rows, const TParList &list, bool after) {
  if (rows.Holds(list, !after)) return;
  form.MarkOutsideEdit();
  step.Drop();
  throw std::runtime_error("The step \"" + step.text().toStdString() +
                           "\" cannot be taken back: its values were changed outside the edit history since.");
}
}  // namespace

// ---------------------------------------------------------------- cells

TCellsCommand::TCellsCommand(TForm1 &form, TMap *map, int kind, int stroke, bool cleared)
    : TEditCommand(form, (cleared ? QStringLiteral("clear ") : QStringLiteral("paint ")) + LayerWord(kind)),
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

void TCellsCommand::LayerElementRemoved(int kind, int position) {
  if (position < 0 || position >= 255) return;
  const uint8_t gone = uint8_t(position + 1);
  for (TChange &c : FChanges)
    for (TLayers *l : {&c.Before, &c.After}) {
      switch (kind) {
        case 0:
          for (uint8_t &w : l->Wall) Renumber(w, gone);
          break;
        case 1: Renumber(l->Floor, gone); break;
        case 2: Renumber(l->Ceiling, gone); break;
        case 3: Renumber(l->Object, gone); break;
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
  F.RevealMapCell(FMap, FKind, last.X, last.Y, FKind == kiWalls ? FSide : -1);
  if (F.FMap != FMap) return;
  if (FChanges.size() > 256) {
    int x1 = 255, y1 = 255, x2 = 0, y2 = 0;
    for (const TChange &c : FChanges) {
      x1 = std::min<int>(x1, c.X), y1 = std::min<int>(y1, c.Y);
      x2 = std::max<int>(x2, c.X), y2 = std::max<int>(y2, c.Y);
    }
    F.DrawMapRect(x1, y1, x2, y2);
  } else {
    for (const TChange &c : FChanges) F.RedrawCell(c.X, c.Y);
  }
  // The browser shows what the cursor cell holds now.
  if (const uint8_t *byte = FMap->CursorCellByte(FKind); byte && *byte > 0) F.SelectNodeByIndex(*byte - 1);
}

// ---------------------------------------------------------------- placed things

TPlacedCommand::TPlacedCommand(TForm1 &form, TMap *map, TListedItem *thing, bool monster, int index, bool placed,
                               std::unique_ptr<TLoadSaveItem> held)
    : TEditCommand(form, QString(placed ? "place " : "delete ") + (monster ? "monster " : "item ") + ToDisplay(thing->Name)),
      FMap(map),
      FThing(thing),
      FMonster(monster),
      FIndex(index),
      FPlaced(placed),
      FHeld(std::move(held)) {}

TPlacedCommand::~TPlacedCommand() = default;

TItemList &TPlacedCommand::List() const { return FMonster ? *FMap->Monsters : *FMap->Items; }

size_t TPlacedCommand::Bytes() const { return sizeof(*this) + (FHeld ? RecordBytes(FThing) : 0); }

bool TPlacedCommand::RefersTo(const TListedItem *gone) const { return gone == FMap || gone == FThing; }

void TPlacedCommand::ItemDefRemoved(const TListedItem *def) {
  // A held item is outside the maps the removal went through.
  if (FMonster || !FHeld) return;
  auto *item = static_cast<TItem *>(FThing);
  if (static_cast<const TListedItem *>(item->Def) == def)
    item->ParamChanged("itemDef", item->Params->GetValue("itemDef"));
}

void TPlacedCommand::Apply(bool in) {
  TItemList &list = List();
  if (in) {
    if (!FHeld) return;
    list.Insert(std::clamp(FIndex, 0, list.Count()), std::move(FHeld));
  } else {
    const int at = list.IndexOf(FThing);
    if (at < 0) return;
    F.LetGoOf(FThing);
    FIndex = at;
    FHeld = list.Take(at);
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
  F.RevealMapCell(FMap, FMonster ? kiMonsters : kiItems, x, y, -1);
  if (F.FMap == FMap) F.DrawMapRect(area.Left, area.Top, area.Right, area.Bottom);
  if (in) F.RevealElement(FThing);
  F.RefreshElementList();
}

// ---------------------------------------------------------------- moving an item

TMoveItemCommand::TMoveItemCommand(TForm1 &form, TMap *map, TItem *item, int fromX, int fromY, int stroke)
    : TEditCommand(form, "move item " + ToDisplay(item->Name)),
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
  F.RevealMapCell(FMap, kiItems, x, y, -1);
  if (F.FMap == FMap) {
    F.RedrawCell(oldX, oldY);
    F.RedrawCell(x, y);
  }
  F.RefreshElementList();
  F.RevealElement(FItem);
}

// ---------------------------------------------------------------- areas

TAreaCommand::TAreaCommand(TForm1 &form, TMap *map, TMonster *monster, const TArea &before, const TRows &rowsBefore,
                           int stroke, const QString &text)
    : TEditCommand(form, text),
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
  F.LetGoOf(FMonster);
  RefuseChangedRows(F, *this, FRows, *FMonster->Params, after);
  FRows.Apply(*FMonster->Params, after);
  FMonster->Area = area;
  TMap *map = FMap;
  if (!map && Maps) {
    // An NPC lies on the map its "map" names.
    if (TListedItem *named = Maps->FindItem(FMonster->Params->GetValue("map"))) map = static_cast<TMap *>(named);
  }
  if (FMap) FMap->Modified = true;
  if (!map) {
    F.RevealElement(FMonster);
    return;
  }
  F.RevealMapCell(map, FMap ? kiMonsters : kiNPCs, area.Left, area.Top, -1);
  if (F.FMap == map) {
    F.DrawMapRect(std::min(old.Left, area.Left), std::min(old.Top, area.Top), std::max(old.Right, area.Right),
                  std::max(old.Bottom, area.Bottom));
    // An NPC moved between maps was drawn on the other one.
    F.RedrawCanvas();
  }
  F.RefreshElementList();
  F.RevealElement(FMonster);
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

TEventMoveCommand::TEventMoveCommand(TForm1 &form, TMap *map, std::string from, std::string to)
    : TEditCommand(form, "move event " + ToDisplay(from.substr(0, from.find('[')))),
      FMap(map),
      FFrom(std::move(from)),
      FTo(std::move(to)) {}

void TEventMoveCommand::Apply(bool after) {
  // The code editor stores its text under the name it shows: it lets go
  // before the name changes underneath it.
  F.LetGoOf(nullptr);
  F.ReleaseCodeEditor();
  const std::string &name = after ? FTo : FFrom;
  const std::string &other = after ? FFrom : FTo;
  // Only the name goes back: code typed into the event since stays with it.
  TEventList &events = *FMap->Events;
  const int at = events.IndexOfName(other);
  if (at < 0 || events.IndexOfName(name) >= 0) {
    F.MarkOutsideEdit();
    Drop();
    throw std::runtime_error("The step \"" + text().toStdString() + "\" cannot be taken back: the event " +
                             (at < 0 ? other + " is gone." : name + " exists again."));
  }
  events.Rename(at, name);
  FMap->Modified = true;
  int x = 0, y = 0, side = -1;
  const bool cell = EventCell(name, x, y, side);
  if (cell) F.RevealMapCell(FMap, side >= 0 ? kiWalls : F.FMap == FMap ? std::max(1, EditKind) : kiFloors, x, y, side);
  if (frmCodeEdit) frmCodeEdit->OpenEvents(FMap, FMap->Events.get(), name);
  if (F.FMap == FMap) {
    if (cell) F.RedrawCell(x, y);
    if (EventCell(other, x, y, side)) F.RedrawCell(x, y);
  }
}
