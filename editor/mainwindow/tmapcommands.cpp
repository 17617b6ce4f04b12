/*
 * Undo commands for map edits, each applying its change in either direction through one Apply and
 * then asking the edit view to reveal and redraw what changed. A cell paint keeps, for each cell,
 * only the stored bytes that changed or that the painted kind owns. These are grouped into runs
 * with the same byte mask, so a long stroke stays compact, and commands of the same stroke merge
 * into one. Placed things, moved items, monster areas and renamed events hold the pointers and
 * values to restore. Area and event steps refuse to run when their rows or names were changed
 * outside the history: they drop themselves and throw.
 */
#include "mainwindow/tmapcommands.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <stdexcept>

#include "platform/textcodec.h"
#include "script/tfrmcodeedit.h"
#include "windows/editorwindows.h"
#include "world/dataset.h"
#include "world/elementkinds.h"
#include "world/tmap.h"
#include "world/tmapcell.h"

namespace {
// The word in the undo text; any kind other than the four painted layers reads "cells".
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
  // Removing library position gone-1, stored as byte value gone, clears references to it and
  // shifts higher ones down: with gone 3, a 3 becomes 0, a 5 becomes 4 and a 2 stays.
  if (byte == gone) byte = 0;
  else if (byte > gone) --byte;
}

// An estimate of a held record's memory: sizeof(TMonster), plus one TPar and the name and value
// lengths for each parameter and event row.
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
  // Holds checks that the list still matches the side being left: the "before" rows when redoing,
  // the "after" rows when undoing. Only then may the step go on.
  if (rows.Holds(list, !after)) return;
  view.MarkOutsideEdit();
  step.Drop();
  throw std::runtime_error("The step \"" + step.text().toStdString() +
                           "\" cannot be taken back: its values were changed outside the edit history since.");
}
}  // namespace

// ---------------------------------------------------------------- cells

namespace {
// The static_assert ties this count to the cell layout: orientation must be byte 7, so the first
// eight bytes of a TMapCell are exactly the stored ones.
constexpr int StoredBytes = 8;  // walls 0..3, floor, ceiling, object, orientation
static_assert(offsetof(TMapCell, Orientation) == StoredBytes - 1, "the stored bytes lead the cell");

const uint8_t *BytesOf(const TMapCell &cell) { return reinterpret_cast<const uint8_t *>(&cell); }

// The stored bytes a kind paints.
uint8_t KindMask(int kind) {
  // The bits follow the stored byte order: walls are bits 0-3 (0x0F), floor is bit 4, ceiling is
  // bit 5, and objects are bits 6 and 7 (object and orientation).
  switch (kind) {
    case kiWalls: return 0x0F;
    case kiFloors: return 0x10;
    case kiCeilings: return 0x20;
    case kiObjects: return 0xC0;
    default: return 0;
  }
}

// The cell's library layer a stored byte refers to; -1 for the orientation.
int LayerOfByte(int i) {
  if (i < 4) return clWalls;
  if (i == 4) return clFloors;
  if (i == 5) return clCeilings;
  return i == 6 ? clObjects : -1;
}
}  // namespace

TCellsCommand::TCellsCommand(TEditView &view, TMap *map, int kind, int stroke, bool cleared)
    : TEditCommand(view, (cleared ? QStringLiteral("clear ") : QStringLiteral("paint ")) + LayerWord(kind)),
      FMap(map),
      FKind(kind),
      FStroke(stroke),
      FSide(map ? map->CursorSide : 0) {}

// Each cell keeps a before and an after copy of every byte in the kind's mask; walls, for example,
// have popcount 4, which gives 8 bytes a cell.
void TCellsCommand::Reserve(size_t cells) {
  FCells.reserve(cells);
  FBytes.reserve(cells * 2 * size_t(std::popcount(KindMask(FKind))));
}

void TCellsCommand::Add(int x, int y, const TMapCell &before, const TMapCell &after) {
  const uint8_t *b = BytesOf(before), *a = BytesOf(after);
  uint8_t differ = 0;
  // differ gets bit i set for each stored byte that changed between before and after.
  for (int i = 0; i < StoredBytes; ++i) differ |= uint8_t((b[i] != a[i]) << i);
  // A new run starts with the first cell, or when this cell changed a byte outside the current
  // mask; the new mask is the union. For example, painting walls (0x0F) and reaching a cell whose
  // object byte also changed gives 0x4F.
  if (FRuns.empty() || (differ & ~FRuns.back().Mask)) {
    // Earlier cells did not keep these bytes: they go on in a stretch of their own.
    TRun run{uint8_t(KindMask(FKind) | differ | (FRuns.empty() ? 0 : FRuns.back().Mask)), 0, {}, FCells.size(),
             FBytes.size()};
    for (int i = 0; i < StoredBytes; ++i)
      if (run.Mask & (1u << i)) run.Index[run.Width++] = uint8_t(i);
    FRuns.push_back(run);
  }
  const TRun &run = FRuns.back();
  // Both coordinates are below 256, so x * 256 + y fits in 16 bits; Apply splits it back with /
  // and %.
  FCells.push_back(uint16_t(x * MaxMapSize + y));
  const size_t at = FBytes.size(), w = run.Width;
  // Each cell's record is Width before-bytes followed by Width after-bytes, in the run's Index
  // order.
  FBytes.resize(at + 2 * w);
  uint8_t *out = FBytes.data() + at;
  for (size_t k = 0; k < w; ++k) {
    out[k] = b[run.Index[k]];
    out[w + k] = a[run.Index[k]];
  }
}

bool TCellsCommand::mergeWith(const QUndoCommand *other) {
  auto *o = dynamic_cast<const TCellsCommand *>(other);
  // Only commands of the same stroke, map and kind join, and a dropped command takes in nothing
  // more.
  if (!o || o->FStroke != FStroke || o->FMap != FMap || o->FKind != FKind || Dropped()) return false;
  const size_t cells = FCells.size(), bytes = FBytes.size();
  for (const TRun &r : o->FRuns) {
    // A run whose mask equals the last one just extends it, because the cells and bytes are
    // appended contiguously; any other run is shifted by the sizes held before the append.
    if (!FRuns.empty() && FRuns.back().Mask == r.Mask) continue;  // the stretch goes on
    TRun run = r;
    run.FirstCell += cells;
    run.FirstByte += bytes;
    FRuns.push_back(run);
  }
  FCells.insert(FCells.end(), o->FCells.begin(), o->FCells.end());
  FBytes.insert(FBytes.end(), o->FBytes.begin(), o->FBytes.end());
  return true;
}

size_t TCellsCommand::Bytes() const {
  // Capacities are counted rather than sizes, so the figure falls once Compact trims the vectors.
  return sizeof(*this) + FRuns.capacity() * sizeof(TRun) + FCells.capacity() * sizeof(uint16_t) + FBytes.capacity();
}

void TCellsCommand::Compact() {
  FRuns.shrink_to_fit();
  FCells.shrink_to_fit();
  FBytes.shrink_to_fit();
}

bool TCellsCommand::RefersTo(const TListedItem *gone) const { return gone == FMap; }

void TCellsCommand::LayerElementRemoved(TCellLayer layer, int position) {
  // A byte holds position+1, with 0 meaning empty, so only positions 0..254 can appear; any other
  // position changes nothing.
  if (position < 0 || position >= 255) return;
  const uint8_t gone = uint8_t(position + 1);
  for (size_t r = 0; r < FRuns.size(); ++r) {
    const TRun &run = FRuns[r];
    // Starting at FirstByte+k and stepping by Width visits byte k's before copy, then its after
    // copy, then the next cell's before copy, up to the run's end.
    const size_t end = r + 1 < FRuns.size() ? FRuns[r + 1].FirstByte : FBytes.size();
    for (int k = 0; k < run.Width; ++k) {
      // The orientation maps to -1, matches no layer, and so is never renumbered.
      if (LayerOfByte(run.Index[k]) != layer) continue;
      // Each cell's record: its kept bytes before, then after.
      for (size_t at = run.FirstByte + size_t(k); at < end; at += run.Width) Renumber(FBytes[at], gone);
    }
  }
}

void TCellsCommand::Release() {
  // Assigning empty vectors frees their storage, which clear() would keep.
  FRuns = {};
  FCells = {};
  FBytes = {};
}

void TCellsCommand::Apply(bool after) {
  if (FCells.empty()) return;
  auto put = [this](const TRun &run, size_t cell, bool after) {
    const uint16_t place = FCells[cell];
    uint8_t *bytes = reinterpret_cast<uint8_t *>(&FMap->CellRef(place / MaxMapSize, place % MaxMapSize));
    // A cell's record starts at FirstByte + (cell - FirstCell) * 2 * Width: with Width 4, the
    // third cell of a run starts at 16, and its after bytes start at 20.
    const uint8_t *kept = FBytes.data() + run.FirstByte + (cell - run.FirstCell) * 2 * run.Width + (after ? run.Width : 0);
    for (int k = 0; k < run.Width; ++k) bytes[run.Index[k]] = kept[k];
  };
  auto runEnd = [this](size_t r) { return r + 1 < FRuns.size() ? FRuns[r + 1].FirstCell : FCells.size(); };
  // A cell changed twice in a step keeps its first "before" and last "after".
  if (after) {
    for (size_t r = 0; r < FRuns.size(); ++r)
      for (size_t c = FRuns[r].FirstCell, end = runEnd(r); c < end; ++c) put(FRuns[r], c, true);
  } else {
    // Walking the runs and cells backwards writes a cell's earliest "before" last, so that is the
    // one that stays.
    for (size_t r = FRuns.size(); r-- > 0;)
      for (size_t c = runEnd(r); c-- > FRuns[r].FirstCell;) put(FRuns[r], c, false);
  }
  FMap->Modified = true;
  // The revealed cell is the last one written on redo and the first one on undo.
  const uint16_t last = after ? FCells.back() : FCells.front();
  // Only walls pass a side: the map's cursor side when the command was made.
  View.RevealMapCell(FMap, FKind, last / MaxMapSize, last % MaxMapSize, FKind == kiWalls ? FSide : -1);
  if (View.ShownMap() != FMap) return;
  // Above 256 cells, one redraw of the bounding box replaces the per-cell redraws; cells (3,4) and
  // (10,2), for example, give the box 3,2 to 10,4.
  if (FCells.size() > 256) {
    int x1 = 255, y1 = 255, x2 = 0, y2 = 0;
    for (const uint16_t place : FCells) {
      const int x = place / MaxMapSize, y = place % MaxMapSize;
      x1 = std::min(x1, x), y1 = std::min(y1, y);
      x2 = std::max(x2, x), y2 = std::max(y2, y);
    }
    View.RedrawCells(FMap, x1, y1, x2, y2);
  } else {
    for (const uint16_t place : FCells) {
      const int x = place / MaxMapSize, y = place % MaxMapSize;
      View.RedrawCells(FMap, x, y, x, y);
    }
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

// Monsters and items are kept in separate lists of the map.
TItemList &TPlacedCommand::List() const { return FMonster ? *FMap->Monsters : *FMap->Items; }

// The record's estimate counts only while the record is held out of the list.
size_t TPlacedCommand::Bytes() const { return sizeof(*this) + (FHeld.Held() ? RecordBytes(FThing) : 0); }

bool TPlacedCommand::RefersTo(const TListedItem *gone) const { return gone == FMap || gone == FThing; }

void TPlacedCommand::ItemDefRemoved(const TListedItem *def) {
  // A held item is outside the maps the removal went through.
  if (FMonster || !FHeld.Held()) return;
  auto *item = static_cast<TItem *>(FThing);
  // Only an item whose Def is the removed definition is touched: its itemDef row goes through
  // ParamChanged again with its current value.
  if (static_cast<const TListedItem *>(item->Def) == def)
    item->ParamChanged("itemDef", item->Params->GetValue("itemDef"));
}

void TPlacedCommand::Apply(bool in) {
  TItemList &list = List();
  if (in) {
    // When PutBack fails, the step ends with no count, redraw or reveal.
    if (!FHeld.PutBack(list)) return;
  } else {
    // Taking out something that is no longer in the list does nothing.
    if (list.IndexOf(FThing) < 0) return;
    // The view lets go of the thing before it leaves the list.
    View.LetGoOf(FThing);
    FHeld.TakeOut(list, FThing);
  }
  // Only items feed the map's item counts.
  if (!FMonster) FMap->RecountItems();
  FMap->Modified = true;
  // An item covers one cell, while a monster's whole area is redrawn.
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
  // Moves of one item in one stroke fold into a single step that keeps the first "from" and the
  // latest "to".
  if (!o || o->FStroke != FStroke || o->FItem != FItem || Dropped()) return false;
  FToX = o->FToX;
  FToY = o->FToY;
  return true;
}

void TMoveItemCommand::Apply(int x, int y) {
  // An item that is no longer on the map makes the step do nothing.
  if (FMap->Items->IndexOf(FItem) < 0) return;
  const int oldX = FItem->X, oldY = FItem->Y;
  FMap->MoveItem(FItem, x, y);
  FMap->Modified = true;
  View.RevealMapCell(FMap, kiItems, x, y, -1);
  // Both the cell left and the cell reached are redrawn.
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
  // Compose joins the two row changes, so undo restores the rows from before the first of them.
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
  // Only a monster held by a map marks that map modified; an NPC's named map is not marked.
  if (FMap) FMap->Modified = true;
  // An NPC whose named map is not found is only revealed as an element.
  if (!map) {
    View.RevealElement(FMonster);
    return;
  }
  View.RevealMapCell(map, FMap ? kiMonsters : kiNPCs, area.Left, area.Top, -1);
  if (View.ShownMap() == map) {
    // The union of the old and new areas is redrawn, so the cells the monster left are repainted
    // too.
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
  // Reads the part after the first "[" as up to three comma-separated integers closed by "]":
  // "door[3,7]" gives 3, 7 and side -1, and "door[3,7,2]" gives side 2.
  const size_t open = name.find('[');
  if (open == std::string::npos) return false;
  const std::string rest = name.substr(open + 1);
  int values[3] = {0, 0, -1};
  size_t at = 0;
  for (int i = 0; i < 3; ++i) {
    const size_t end = rest.find_first_of(",]", at);
    // A missing separator or an unreadable number at x or y makes the name not a cell.
    if (end == std::string::npos || !TryParseInt(rest.substr(at, end - at), values[i])) return i >= 2;
    at = end + 1;
    if (rest[end] == ']') {
      // A single number followed by "]" is not a cell.
      if (i == 0) return false;
      break;
    }
  }
  x = values[0], y = values[1], side = values[2];
  return true;
}

// The undo text names the event by the part of its name before "[".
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
  // The name being left must still exist and the name being taken must be free; if either fails,
  // the step is dropped and the throw says which.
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
  // A side means a wall event. Otherwise the current edit kind (at least 1) is used while this map
  // is shown, and floors are used when it is not.
  if (cell) View.RevealMapCell(FMap, side >= 0 ? kiWalls : View.ShownMap() == FMap ? std::max(1, EditKind) : kiFloors, x, y, side);
  if (frmCodeEdit) frmCodeEdit->OpenEvents(FMap, FMap->Events.get(), name);
  if (cell) View.RedrawCells(FMap, x, y, x, y);
  // The cell the event left is redrawn too.
  if (EventCell(other, x, y, side)) View.RedrawCells(FMap, x, y, x, y);
}
