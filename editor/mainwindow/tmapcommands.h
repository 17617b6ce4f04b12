#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "defs/rowschange.h"
#include "mainwindow/tedithistory.h"
#include "world/tmap.h"
#include "world/tplaced.h"

class TLoadSaveItem;

// Undoable edits of a map: painted cells, placed things, events moved to
// another place.

// The cell bytes a paint stroke or a keyboard step changed (walls, floor,
// ceiling, object and orientation; item counts are the items' business).
class TCellsCommand : public TEditCommand {
public:
  // kind: the edit kind painted (1 walls .. 4 objects); `stroke` ties the
  // cells of one press-drag-release together.
  TCellsCommand(TEditView &view, TMap *map, int kind, int stroke, bool cleared);
  void Add(int x, int y, const TMapCell &before, const TMapCell &after);
  // Room for `cells` changes of the painted kind's bytes (a hint).
  void Reserve(size_t cells);
  int Count() const { return int(FCells.size()); }

  int id() const override { return miCells; }
  bool mergeWith(const QUndoCommand *other) override;
  size_t Bytes() const override;
  bool RefersTo(const TListedItem *gone) const override;
  TMap *MapChanged() const override { return FMap; }
  void LayerElementRemoved(TCellLayer layer, int position) override;
  void Compact() override;

protected:
  void Undo() override { Apply(false); }
  void Redo() override { Apply(true); }
  void Release() override;

private:
  // A stretch of changes that keep the same stored bytes of their cells (bit
  // i: byte i of walls 0..3, floor, ceiling, object, orientation): a stroke
  // or shape keeps only the bytes of its layer, a few bytes a cell, so a
  // whole map drawn at once stays small in the history.
  struct TRun {
    uint8_t Mask;
    uint8_t Width;     // bytes kept per cell, before and after each
    uint8_t Index[8];  // the kept bytes' places in the cell
    size_t FirstCell;  // into FCells
    size_t FirstByte;  // into FBytes
  };
  void Apply(bool after);
  TMap *FMap;
  int FKind;
  int FStroke;
  int FSide = 0;
  std::vector<TRun> FRuns;
  std::vector<uint16_t> FCells;  // x * 256 + y: maps are at most 256 cells each way
  std::vector<uint8_t> FBytes;   // per cell its kept bytes before, then after
};

// An item or monster placed on a map (undo takes it out) or deleted from it
// (undo puts it back at its place in the list). The record itself is held
// while it is out of the list, so it comes back exactly, events included.
class TPlacedCommand : public TEditCommand {
public:
  // `thing` was just added to (placed) or taken from (deleted, `held` is the
  // record) the map's items or monsters at `index`.
  TPlacedCommand(TEditView &view, TMap *map, TListedItem *thing, bool monster, int index, bool placed,
                 std::unique_ptr<TLoadSaveItem> held = nullptr);
  ~TPlacedCommand() override;
  size_t Bytes() const override;
  bool RefersTo(const TListedItem *gone) const override;
  TMap *MapChanged() const override { return FMap; }
  void ItemDefRemoved(const TListedItem *def) override;

protected:
  void Undo() override { Apply(!FPlaced); }
  void Redo() override { Apply(FPlaced); }
  void Release() override { FHeld.Release(); }

private:
  void Apply(bool in);
  TItemList &List() const;
  TMap *FMap;
  TListedItem *FThing;
  bool FMonster;
  bool FPlaced;
  THeldRecord FHeld;
};

// An item moved to another cell; the cells of one drag are one step.
class TMoveItemCommand : public TEditCommand {
public:
  TMoveItemCommand(TEditView &view, TMap *map, TItem *item, int fromX, int fromY, int stroke);
  int id() const override { return miMoveItem; }
  bool mergeWith(const QUndoCommand *other) override;
  size_t Bytes() const override { return sizeof(*this); }
  bool RefersTo(const TListedItem *gone) const override { return gone == FMap || gone == FItem; }
  TMap *MapChanged() const override { return FMap; }

protected:
  void Undo() override { Apply(FFromX, FFromY); }
  void Redo() override { Apply(FToX, FToY); }

private:
  void Apply(int x, int y);
  TMap *FMap;
  TItem *FItem;
  int FFromX, FFromY, FToX, FToY;
  int FStroke;
};

// A monster's area (moved or sized) or an NPC's place: the area and the
// parameter rows that follow it ("x", "y", "sizeX", "sizeY", an NPC's "map").
class TAreaCommand : public TEditCommand {
public:
  // `map`: the map the monster lies on; for an NPC nullptr (its "map" names it).
  TAreaCommand(TEditView &view, TMap *map, TMonster *monster, const TArea &before, const TRows &rowsBefore, int stroke,
               const QString &text);
  int id() const override { return miArea; }
  bool mergeWith(const QUndoCommand *other) override;
  size_t Bytes() const override { return sizeof(*this) + FRows.Bytes(); }
  bool RefersTo(const TListedItem *gone) const override { return gone == FMonster || (FMap && gone == FMap); }
  TMap *MapChanged() const override { return FMap; }
  bool Empty() const { return FBefore == FAfter && FRows.Empty(); }

protected:
  void Undo() override { Apply(false); }
  void Redo() override { Apply(true); }

private:
  void Apply(bool after);
  TMap *FMap;
  TMonster *FMonster;
  TArea FBefore, FAfter;
  TRowsChange FRows;
  int FStroke;
};

// An event moved to another place of its map by a drop (its name's place
// part): renamed in place, so only the two names are held.
class TEventMoveCommand : public TEditCommand {
public:
  TEventMoveCommand(TEditView &view, TMap *map, std::string from, std::string to);
  size_t Bytes() const override { return sizeof(*this) + FFrom.capacity() + FTo.capacity(); }
  bool RefersTo(const TListedItem *gone) const override { return gone == FMap; }
  TMap *MapChanged() const override { return FMap; }

protected:
  void Undo() override { Apply(false); }
  void Redo() override { Apply(true); }

private:
  void Apply(bool after);
  TMap *FMap;
  std::string FFrom, FTo;
};

// The cell of an event's place part ("[x,y]" or "[x,y,side]"); false when
// the name has none.
bool EventCell(const std::string &name, int &x, int &y, int &side);
