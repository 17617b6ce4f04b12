#pragma once
#include <memory>
#include <string>

#include "tlisteditem.h"

class TItemDef;

// Things placed on maps. Each is an element with its own parameters and events,
// so every placed instance can carry its own values and scripts. Placed lists are
// stored in the length-prefixed form with a count in front (not closed by an
// end-of-list token like the libraries), and read with their bounds checked: a
// damaged file ends with an error naming it.

// An item lying on one cell; its definition is named by the parameter "itemDef".
class TItem : public TListedItem {
public:
  TItem(std::string typeName, TListedList *owner) : TListedItem(std::move(typeName), owner) {}
  TItem(std::string typeName, TListedList *owner, TNoDefaults n) : TListedItem(std::move(typeName), owner, n) {}
  // Position (bytes in a version-1 map, else 16-bit words), parameters, events.
  bool LoadFromStream(TZQFileStream &stream) override;
  // Always 16-bit coordinates (maps are written as version 2).
  void SaveToStream(TZQFileStream &stream) override;
  void GetPatternSize(int &width, int &height) const override { width = height = 0; }
  // The definition's drawing, when the definition exists.
  void DrawAt(QPainter &canvas, int x, int y, int orientation, int zoom) override;
  // "itemDef": Def and Name follow the named definition ("?????" + name when missing).
  bool ParamChanged(const std::string &name, const std::string &value) override;
  void RenderPattern() override {}

  // Placed items move through TMap::MoveItem (or places set directly are
  // followed by TMap::RecountItems): both keep the cells' item counts and what
  // the map drawing knows of the items' places.
  int X = 0;
  int Y = 0;
  TItemDef *Def = nullptr;  // not owned
};

// The cells a monster covers: columns Left..Right, rows Top..Bottom, inclusive.
struct TArea {
  int Left = 0;
  int Top = 0;
  int Right = 0;
  int Bottom = 0;
  bool operator==(const TArea &) const = default;
};

// A monster covering a rectangle of cells; its definition is named by
// "1monsterDef", its area by "x", "y", "sizeX" and "sizeY".
class TMonster : public TListedItem {
public:
  TMonster(std::string typeName, TListedList *owner) : TListedItem(std::move(typeName), owner) {}
  TMonster(std::string typeName, TListedList *owner, TNoDefaults n) : TListedItem(std::move(typeName), owner, n) {}
  bool LoadFromStream(TZQFileStream &stream) override;  // parameters, events
  void SaveToStream(TZQFileStream &stream) override;
  void GetPatternSize(int &width, int &height) const override { width = height = 0; }
  void DrawAt(QPainter &, int, int, int, int) override {}
  bool ParamChanged(const std::string &name, const std::string &value) override;
  void RenderPattern() override {}

  // The area of the same width and height with its left, top corner at (x, y).
  TArea MoveTo(int x, int y) const;
  // Area := MoveTo(x, y), and the parameters "x" and "y" follow.
  void SetPosition(int x, int y);

  TArea Area;

protected:
  // Parameters and events of a placed record, checked against the file's end.
  void ReadParamsChecked(class TMapFileReader &reader);
};

// A person of the game world: a monster with its own stored name and a second
// event list, KeyWords (kept apart from its events). All of a project's NPCs are
// stored together in "defined.npcs".
class TNPC : public TMonster {
public:
  TNPC(std::string typeName, TListedList *owner);
  TNPC(std::string typeName, TListedList *owner, TNoDefaults n);
  // Name, parameters, events, key words.
  bool LoadFromStream(TZQFileStream &stream) override;
  void SaveToStream(TZQFileStream &stream) override;
  // As a monster's, except that "1monsterDef" leaves the NPC's own name alone.
  bool ParamChanged(const std::string &name, const std::string &value) override;

  std::unique_ptr<TEventList> KeyWords;
};

// The items of one map (type word "item").
class TItemList : public TListedList {
public:
  std::unique_ptr<TLoadSaveItem> NewItem() override;
  // An item about to be read from a map file (no default parameters).
  virtual std::unique_ptr<TLoadSaveItem> NewLoadedItem();
  // A 16-bit count, then that many records.
  void LoadFromStream(TZQFileStream &stream) override;
  void SaveToStream(TZQFileStream &stream) override;
  TItem *Item(int index) const { return static_cast<TItem *>(Items(index)); }
};

// The monsters of one map (type word "monster").
class TMonstersList : public TItemList {
public:
  std::unique_ptr<TLoadSaveItem> NewItem() override;
  std::unique_ptr<TLoadSaveItem> NewLoadedItem() override;
  TMonster *Monster(int index) const { return static_cast<TMonster *>(Items(index)); }
};

// The NPCs of the project, "defined.npcs" (type word "NPC").
class TNPCsList : public TItemList {
public:
  std::unique_ptr<TLoadSaveItem> NewItem() override;
  std::unique_ptr<TLoadSaveItem> NewLoadedItem() override;
  TNPC *NPC(int index) const { return static_cast<TNPC *>(Items(index)); }
};

// A whole number as the placed things read their parameters: optional blanks, an
// optional sign, decimal digits. False for anything else (or out of range).
bool TryParseInt(const std::string &text, int &value);
