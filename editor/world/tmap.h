#pragma once
#include <QPoint>
#include <QString>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "tlisteditem.h"
#include "tmapcell.h"
#include "tmapevents.h"
#include "tmapgrid.h"
#include "tmappaint.h"
#include "tplaced.h"
#include "viewlayers.h"

class TItemDef;
class TMonsterDef;

// The version byte of the last map file read on this thread (maps are read on
// several threads); writing a map sets it to 2. Placed
// items read their coordinates as bytes when it is 1.
extern thread_local uint8_t MapFileVersion;

// One level of the game: a grid of cells (walls by side, floor, ceiling, object
// and its orientation), the items and monsters placed on it, and its parameters
// and events (bound to the whole map, a cell or a wall side). Cells refer to
// library elements by position + 1; the map file names them through per-map name
// tables. The map owns its cells, items and monsters.
class TMap : public TListedItem {
public:
  explicit TMap(TListedList *owner);
  // Also drops what the cached painting kept of the map.
  ~TMap() override;

  // A map of that size, every cell 0, "sizeX"/"sizeY" set. Not added to `maps`.
  static std::unique_ptr<TMap> CreateNew(const std::string &name, TListedList *maps, int sizeX, int sizeY);
  // Reads ProjectDir + "maps/" + fileName; the name is fileName without ".map".
  static std::unique_ptr<TMap> CreateFromFile(const std::string &fileName, TListedList *maps);
  // Reads the map file at `path` into this map (named after the file).
  void LoadFromFile(const QString &path);
  // Replaces the file atomically, then Modified := false.
  void SaveToFile(const QString &path);
  // The second half of SaveToFile, for a file written elsewhere: commits the
  // stream, and Modified := false once the file is in place.
  void CommitFile(TZQFileStream &stream);
  // The map file body (version 2, name tables numbered by first appearance).
  void SaveToStream(TZQFileStream &stream) override;
  // Reads a map file body; throws EFileError naming the file when it is damaged.
  bool LoadFromStream(TZQFileStream &stream) override;
  // folder + Name + ".map"
  QString MapFileName(const QString &folder) const;

  // "#orientation": the cursor cell's object orientation (0..3). Nothing else.
  bool ParamChanged(const std::string &name, const std::string &value) override;
  // The browser's mark of an unsaved map.
  void DrawAt(QPainter &canvas, int x, int y, int orientation, int zoom) override;
  void GetPatternSize(int &width, int &height) const override { width = height = 0; }
  void RenderPattern() override {}

  // The cell and side under a point of the map view (row 0 at the bottom). The
  // far edges are accepted (cell x = SizeX there): callers check the cell.
  bool HitTest(QPoint point, int &cellX, int &cellY, int &side) const;
  // The byte of the cursor cell in the layer a kind paints (walls: the cursor
  // side); nullptr for the kinds that paint none.
  uint8_t *CursorCellByte(int kind);
  // Stores library position `position` (-1 for none) in that byte. A position that does not fit a cell byte (255 or more) is refused
  // with std::out_of_range and nothing changes.
  void SetCursorCellElement(int kind, int position);
  // Item counts of the cells from Items; items outside the map move to 0.
  void RecountItems();
  // After element `position` of a layer's library left it: its references go,
  // later ones move down.
  void RemoveElementRefs(TCellLayer layer, int position);
  // The map's new size (1..256 each; anything else is refused with
  // std::out_of_range). Cells are kept: a shrunk map shows its old cells again
  // when it grows back before it is saved.
  void Resize(int sizeX, int sizeY);

  // The map view's painting (tmappaint.cpp): the cells of `range` clipped to the
  // map, for edit kind `kind`, then (monsters kind) every monster's area.
  // Cached composes each cell from the elements' cached renderings; direct draws
  // straight onto the canvas. `noFloors`: the "Paint floors" switch is off;
  // `hidden`: the view layers left out.
  void PaintCached(QPainter &canvas, int kind, const TCellRange &range, bool noFloors = false,
                   TLayerSet hidden = 0) const;
  void PaintDirect(QPainter &canvas, int kind, const TCellRange &range, bool noFloors = false,
                   TLayerSet hidden = 0) const;

  // Placed things.
  TItem *AddItem(TItemDef *definition, int x, int y);
  TMonster *AddMonster(TMonsterDef *definition, int x, int y);
  TItem *ItemAt(int x, int y) const;
  void MoveItem(TItem *item, int x, int y);

  // The cell at (x, y): any cell of the 256 x 256 grid.
  const TMapCell &Cell(int x, int y) const { return Cells.Cell(x, y); }
  TMapCell &CellRef(int x, int y) { return Cells.CellRef(x, y); }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < SizeX && y < SizeY; }

  TMapParList &MapParams() const { return static_cast<TMapParList &>(*Params); }
  TMapEventsList &MapEvents() const { return static_cast<TMapEventsList &>(*Events); }
  // Bytes held by the cells and the placed lists' records (not their texts).
  size_t MemoryBytes() const;

  int SizeX = 0;
  int SizeY = 0;
  uint8_t FileVersion = 2;  // the version byte this map was read with
  // The names of the file's name tables, by layer, that no library element and
  // no replacement answered when the map was read: the cells lost them, while
  // the file on disk still names them until the map is saved.
  std::array<std::vector<std::string>, 4> LostNames;
  TMapGrid Cells;
  std::unique_ptr<TItemList> Items;
  std::unique_ptr<TMonstersList> Monsters;
  int CursorX = 0;
  int CursorY = 0;
  int CursorSide = 0;
  bool Modified = false;
  int ScrollTop = 0;
  int ScrollLeft = 0;
  // Per layer, the list whose element names the cells' positions stand for
  // when written; none: the data set's library. A merge writes maps whose
  // cells name elements of no loaded library.
  std::array<const TListedList *, 4> CellLibraries{};

private:
  void SetSizeParams();
  // RecountItems for cells whose counts are all 0 already.
  void CountItems();
  // The places marked by Events and Params, and the first item of each cell,
  // kept between paints.
  mutable TPlaceMarks FEventMarks, FParamMarks;
  mutable TFirstItems FFirstItems;
  uint64_t FItemMoves = 0;  // item places changed without the list changing
};

// The maps of a project (the maps list): new elements are maps.
class TMapList : public TListedList {
public:
  std::unique_ptr<TLoadSaveItem> NewItem() override { return std::make_unique<TMap>(this); }
  TMap *Map(int index) const { return static_cast<TMap *>(Items(index)); }
};

// The library a cell layer refers to and the type word missing names are asked
// about with.
TListedList *LayerLibrary(TCellLayer layer);
const char *LayerTypeWord(TCellLayer layer);

// RemoveElementRefs on every map of Maps.
void RemoveFromMaps(TCellLayer layer, int position);
