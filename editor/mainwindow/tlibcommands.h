#pragma once
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mainwindow/tedithistory.h"
#include "world/namefollow.h"

class TListedList;
class TLoadSaveItem;
class TMap;

// Undoable edits of the project's lists: new and renamed maps and library
// elements, pattern strokes in Lib mode and the project's palette colours.

// The file that holds `map`: the one on disk whose name matches ignoring the
// letter case of its ending, or the name a save would give it.
QString MapFileOf(const TMap &map);

// A map made by "new": its file was written when it was made. Undo takes the
// file off the disk and the map out of the list; the step keeps both the map
// and the file's bytes (saved work among them), so redo writes the same bytes
// again and puts the same map back. A file a save had left is also kept by the
// history, for closing without saving.
class TNewMapCommand : public TEditCommand {
public:
  TNewMapCommand(TEditView &view, TMap *map);
  ~TNewMapCommand() override;
  size_t Bytes() const override;
  bool RefersTo(const TListedItem *gone) const override;
  void Pushed() override { FFileSaved = false; }
  void Saved() override { FFileSaved = !FHeld.Held(); }

protected:
  void Undo() override;
  void Redo() override;
  void Release() override;

private:
  TMap *FMap;
  THeldRecord FHeld;
  QByteArray FFile;       // the file's bytes while the step holds the map
  QString FPath;          // and its name
  bool FFileKept = false;
  bool FFileSaved = false;  // the map's file is what the last save left
};

// A map renamed with its file; the placed NPCs whose "map" followed the name.
class TRenameMapCommand : public TEditCommand {
public:
  TRenameMapCommand(TEditView &view, TMap *map, std::string oldName, QString oldFile, QString newFile,
                    std::vector<TListedItem *> followers);
  size_t Bytes() const override;
  // An NPC removed for good stops following; the step stays.
  bool RefersTo(const TListedItem *gone) const override;
  // The values that named the map by its old name and follow it (already set).
  void FollowValues(std::vector<TNameFollow> values) { FValues = std::move(values); }

protected:
  void Undo() override { Apply(false); }
  void Redo() override { Apply(true); }

private:
  void Apply(bool after);
  TMap *FMap;
  std::string FOld, FNew;
  QString FOldFile, FNewFile;
  mutable std::vector<TListedItem *> FFollowers;
  mutable std::vector<TNameFollow> FValues;
};

// A library element (or a placed NPC) made by "new": undo takes it out of its
// list and keeps it, redo puts the same element back at its place.
class TNewElementCommand : public TEditCommand {
public:
  TNewElementCommand(TEditView &view, TListedList *list, TListedItem *element);
  ~TNewElementCommand() override;
  size_t Bytes() const override;
  bool RefersTo(const TListedItem *gone) const override { return gone == FElement; }

protected:
  void Undo() override;
  void Redo() override;
  void Release() override;

private:
  TListedList *FList;
  TListedItem *FElement;
  THeldRecord FHeld;
};

// A renamed library element (or placed NPC) and the placed things whose
// definition parameter ("itemDef", "1monsterDef") followed the name.
class TRenameElementCommand : public TEditCommand {
public:
  struct TFollower {
    const TListedItem *Map;  // the map the thing lies on; nullptr for a placed NPC
    TListedItem *Thing;
  };
  TRenameElementCommand(TEditView &view, TListedList *list, TListedItem *element, std::string oldName,
                        std::string param, std::vector<TFollower> followers);
  size_t Bytes() const override;
  // A map or placed thing removed for good takes its followers along; the
  // step stays unless the element itself went.
  bool RefersTo(const TListedItem *gone) const override;
  // The values that named the element by its old name and follow it (already set).
  void FollowValues(std::vector<TNameFollow> values) { FValues = std::move(values); }

protected:
  void Undo() override { Apply(false); }
  void Redo() override { Apply(true); }

private:
  void Apply(bool after);
  TListedList *FList;
  TListedItem *FElement;
  std::string FOld, FNew, FParam;
  mutable std::vector<TFollower> FFollowers;
  mutable std::vector<TNameFollow> FValues;
};

// The pattern cells one press-drag-release painted or erased in Lib mode.
class TPatternCommand : public TEditCommand {
public:
  TPatternCommand(TEditView &view, TListedItem *element, int stroke, bool erased);
  void Add(int line, int column, uint8_t before, uint8_t after);
  int Count() const { return int(FChanges.size()); }
  int id() const override { return miPattern; }
  bool mergeWith(const QUndoCommand *other) override;
  size_t Bytes() const override;
  bool RefersTo(const TListedItem *gone) const override { return gone == FElement; }

protected:
  void Undo() override { Apply(false); }
  void Redo() override { Apply(true); }
  void Release() override;

private:
  struct TChange {
    uint8_t Line, Column, Before, After;
  };
  void Apply(bool after);
  TListedItem *FElement;
  int FStroke;
  std::vector<TChange> FChanges;
};

// One of the project's own palette colours changed through the colour dialog.
class TPaletteCommand : public TEditCommand {
public:
  TPaletteCommand(TEditView &view, int index, uint32_t before, uint32_t after);
  size_t Bytes() const override { return sizeof(*this); }
  bool RefersTo(const TListedItem *) const override { return false; }

protected:
  void Undo() override { Apply(FBefore); }
  void Redo() override { Apply(FAfter); }

private:
  void Apply(uint32_t value);
  int FIndex;
  uint32_t FBefore, FAfter;
};
