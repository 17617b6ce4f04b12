#pragma once
#include <array>
#include <memory>
#include <string>

#include "tlisteditem.h"
#include "tmapcell.h"

// The seven kinds of library element and their libraries. Each library only
// decides which element class and type word its new elements get.

// Kind indexes: the entries of the main window's kind selector.
enum TKindIndex {
  kiMaps = 0,
  kiWalls = 1,
  kiFloors = 2,
  kiCeilings = 3,
  kiObjects = 4,
  kiItems = 5,
  kiMonsters = 6,
  kiNPCs = 7,
  kiNames = 8
};

// The kinds that paint a cell layer (walls to objects) and that layer: the one
// conversion between the two numberings.
constexpr bool IsCellLayerKind(int kind) { return kind >= kiWalls && kind <= kiObjects; }
constexpr TCellLayer CellLayerOfKind(int kind) { return TCellLayer(kind - kiWalls); }
constexpr int KindOfCellLayer(TCellLayer layer) { return kiWalls + int(layer); }

// A wall: one side of a cell, drawn as a strip one zoom step thick from line 0
// of its 11 x 4 pattern. SidePictures[zoomIndex][side] are its cached strips.
class TWall : public TListedItem {
public:
  TWall(std::string typeName, TListedList *owner) : TListedItem(std::move(typeName), owner) {}
  void GetPatternSize(int &width, int &height) const override;
  // x, y of the cell's pixel origin; orientation is the side 0..3.
  void DrawAt(QPainter &canvas, int x, int y, int side, int zoom) override;
  bool ParamChanged(const std::string &name, const std::string &value) override;
  void RenderPattern() override;
  // x, y in zoom steps (not pixels); draws line 0 along `side`.
  void DrawPattern(QPainter &canvas, int x, int y, int side, int cellSize) override;

  // Where a side's strip starts (in steps, cell-relative) and which way it runs.
  static void SideGeometry(int side, int &startX, int &startY, int &dx, int &dy);

  std::array<std::array<std::unique_ptr<QImage>, 4>, 2> SidePictures;
};

// Floors and ceilings (a ceiling is a floor whose type word is "CeilingDef").
class TFloor : public TListedItem {
public:
  TFloor(std::string typeName, TListedList *owner) : TListedItem(std::move(typeName), owner) {}
  void GetPatternSize(int &width, int &height) const override;
};

class TMObject : public TListedItem {
public:
  TMObject(std::string typeName, TListedList *owner) : TListedItem(std::move(typeName), owner) {}
  void GetPatternSize(int &width, int &height) const override;
};

class TItemDef : public TListedItem {
public:
  TItemDef(std::string typeName, TListedList *owner) : TListedItem(std::move(typeName), owner) {}
  // The picture stretched over 12 x 12 zoom steps from (x, y).
  void DrawAt(QPainter &canvas, int x, int y, int orientation, int zoom) override;
  // "icon": loads "/images/items/<icon without extension>.gif".
  bool ParamChanged(const std::string &name, const std::string &value) override;
};

class TMonsterDef : public TListedItem {
public:
  TMonsterDef(std::string typeName, TListedList *owner) : TListedItem(std::move(typeName), owner) {}
  void DrawAt(QPainter &, int, int, int, int) override {}
};

// An NPC definition: a monster definition with a second event list, KeyWords,
// stored after its events.
class TNPCDef : public TMonsterDef {
public:
  TNPCDef(std::string typeName, TListedList *owner);
  void LoadParams(TZQFileStream &stream, const std::string &typeWord) override;
  void SaveParams(TZQFileStream &stream) override;

  std::unique_ptr<TEventList> KeyWords;
};

// Libraries. TypeWord is given to every element the library creates.
template <class TElement>
class TLibrary : public TListedList {
public:
  explicit TLibrary(std::string typeWord) : TypeWord(std::move(typeWord)) {}
  std::unique_ptr<TLoadSaveItem> NewItem() override { return std::make_unique<TElement>(TypeWord, this); }
  TElement *Element(int index) const { return static_cast<TElement *>(Items(index)); }
  std::string TypeWord;
};

class TWalls : public TLibrary<TWall> {
public:
  TWalls() : TLibrary("wallDef") {}
};
class TFloors : public TLibrary<TFloor> {
public:
  TFloors() : TLibrary("FloorDef") {}

protected:
  explicit TFloors(std::string typeWord) : TLibrary(std::move(typeWord)) {}
};
class TCeilings : public TFloors {
public:
  TCeilings() : TFloors("CeilingDef") {}
};
class TObjects : public TLibrary<TMObject> {
public:
  TObjects() : TLibrary("ObjectDef") {}
};
class TItemsDef : public TLibrary<TItemDef> {
public:
  TItemsDef() : TLibrary("itemDef") {}
};
class TMonstersDef : public TLibrary<TMonsterDef> {
public:
  TMonstersDef() : TLibrary("1monsterDef") {}
};
class TNPCsDef : public TLibrary<TNPCDef> {
public:
  TNPCsDef() : TLibrary("1NPCDef") {}
};

// The library list of a kind index (0 maps, 1 walls ... 7 NPCs: the NPC
// definitions in Lib mode, the placed NPCs in Edit mode); none for any other.
TListedList *ListOfKind(int kind);
// The library of a kind 1..7 whatever the mode (NPC definitions, never the
// placed NPCs); none for maps and any other index.
TListedList *LibraryOfKind(int kind);
// Parameter by which the element browser groups a kind ("group", "kind",
// "parent"); empty for maps and unknown kinds.
std::string GroupKeyOfKind(int kind);
