#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "mapregion.h"
#include "tmapcell.h"

class TListedItem;
class TLoadSaveItem;
class TMap;

// Pasting a region onto a map and clearing a rectangle of a map, each as one
// change that can be taken back and done again byte for byte.
//
// Typical use by the window:
//   Copy:  TMapRegion r = CopyRegion(*map, selection);  -> RegionMimeData(r)
//   Cut:   the same, then PlanClear(*map, selection) -> a change to make and record
//   Paste: RegionFromMimeData(...), optional transforms, CheckPaste() to warn
//          before anything changes, then PlanPaste() -> a change to make and
//          record, and its report for the message.
// The Plan functions change nothing: the window posts the grid's pending rows
// before planning (a change holds the records it found), lets go of what the
// change takes out of the lists (Leaving), then makes it (Redo). PasteRegion
// and ClearRegion plan and make the change in one go, for callers with nothing
// to let go of.

// What happens to a pasted event (or map parameter) whose new name is taken on
// the target map.
enum class TNameClash {
  Replace,   // the target's entries of that name go, the pasted one takes their place
  KeepBoth,  // the pasted one gets a free name: base + "_2" (then "_3" ...) + place
};

// An element name the target project lacks. Kind is a kind index (elementkinds.h):
// kiWalls, kiFloors, kiCeilings, kiObjects for cell layers, kiItems for an
// item's "itemDef", kiMonsters for a monster's or NPC's "1monsterDef", kiNPCs
// for an NPC's "npcDef".
struct TMissingElement {
  int Kind = 0;
  std::string Name;
  bool operator==(const TMissingElement &) const = default;
};

// The answer for one missing name: an element of the kind's library (by
// position), none (cells paste nothing into that layer, so the target's stays;
// items, monsters and NPCs naming it stay out of the paste), or cancel (the
// whole paste, with nothing changed).
struct TMissingAnswer {
  enum TAction { Use, None, Cancel } Action = None;
  int Position = -1;  // for Use: position in LibraryOfKind(Kind)
};
// Asked once per missing (kind, name), in the order the region names them.
using TMissingQuestion = std::function<TMissingAnswer(const TMissingElement &missing)>;

// What a paste did, or (CheckPaste) would do, beyond the plain copy.
struct TPasteReport {
  bool Cancelled = false;
  // Names the target project lacks (CheckPaste only; PasteRegion asks them).
  std::vector<TMissingElement> Missing;
  int CellsOutside = 0;     // cells of the region beyond the map's edge
  int ItemsOutside = 0;     // items on those cells
  int ItemsOverLimit = 0;   // items a cell could not take (255 items per cell)
  int ListsFull = 0;        // things a full list could not take (a map file counts
                            // at most 65535 items and 65535 monsters, "defined.npcs" 65535 NPCs)
  int MonstersOutside = 0;  // monsters whose area misses the map entirely
  int MonstersCut = 0;      // monsters whose area was cut to the map
  int NPCsOutside = 0;
  int NPCsCut = 0;
  int NPCsRenamed = 0;      // pasted NPCs whose name was taken in the world
  int EntriesOutside = 0;   // events and map parameters of cells beyond the edge
  int EventClashes = 0;     // pasted events whose new name was taken
  int ParamClashes = 0;     // pasted map parameters whose new name was taken
  int LeftOutByMissing = 0; // items, monsters and NPCs naming an element answered with none
  int LayersUnstorable = 0; // cell layers naming an element beyond position 254
  // Nothing of the above worth telling the user.
  bool Clean() const;
  // One sentence per thing left out, cut or renamed, for a message box.
  std::vector<std::string> Messages() const;
};

// One paste or clear made on a map: the cell layers of the rectangle before
// and after, and the records that left or joined the map's items, monsters,
// events and parameters and the placed NPCs. The records themselves are kept
// (not copies), so that what undo brings back is the very same object.
class TRegionChange {
public:
  TRegionChange();
  ~TRegionChange();
  TRegionChange(const TRegionChange &) = delete;
  TRegionChange &operator=(const TRegionChange &) = delete;

  TMap *Map() const { return FMap; }
  // The cells whose layers changed (clipped to the map), for redrawing.
  const TCellRange &Cells() const { return FRange; }
  // The range the placed things touched too (monster areas), for redrawing.
  TCellRange Touched() const;
  bool Applied() const { return FApplied; }
  // Nothing changed at all.
  bool Empty() const;

  // Takes the change back (Undo) or makes it again (Redo); the map is marked
  // modified. When the lists no longer hold what the change left there (an
  // edit outside the history), std::runtime_error is thrown and nothing changed.
  void Undo();
  void Redo();

  // What the next Redo (after) or Undo (!after) takes out of the lists: the
  // placed things, and whether events or map parameters go too. A window lets
  // go of them before (the grid and the code editor may be showing them).
  std::vector<TListedItem *> Leaving(bool after, bool &entries) const;

  // Bytes held, for the history's memory limit.
  size_t Bytes() const;
  // `gone` is the map, or a record this change added or removed.
  bool RefersTo(const TListedItem *gone) const;
  // Library element `position` of a cell layer (0 walls .. 3 objects) left its
  // library: held bytes follow, as the maps' did.
  void LayerElementRemoved(TCellLayer layer, int position);
  // An item definition left its library: held items take the missing form.
  void ItemDefRemoved(const TListedItem *def);

  // The layers of one cell the change holds (no item count: that follows the items).
  struct TLayers {
    uint8_t Wall[4] = {0, 0, 0, 0};
    uint8_t Floor = 0, Ceiling = 0, Object = 0, Orientation = 0;
  };

private:
  friend class TRegionChangeBuilder;
  // A placed thing is known by its record: it leaves its list only through
  // steps, or for good with the history told (RefersTo). An event or map
  // parameter is not: the grid writes a place back as new records and "Remove
  // event" frees one, so while in its list it is found by its name (which
  // holds its place) and `Item` is only the record this change holds.
  struct TRecord {
    TLoadSaveItem *Item = nullptr;
    std::unique_ptr<TLoadSaveItem> Held;  // while out of its list
    int Index = 0;                        // its place in the list when in it
    std::string Name;                     // events and map parameters
  };
  // Which list of the map (or the placed NPCs) a step works on.
  enum TWhich { wItems, wMonsters, wNPCs, wEvents, wParams, wCount };
  struct TListStep {
    std::vector<TRecord> Removed;  // ascending list positions before the change
    std::vector<TRecord> Added;    // appended in this order
  };
  TLoadSaveList *List(int which) const;
  static bool ByName(int which) { return which == wEvents || which == wParams; }
  // Where `r` is in the list now, -1 when it is not.
  int IndexIn(const TLoadSaveList &list, int which, const TRecord &r) const;
  void Check(bool after) const;
  void Apply(bool after);

  TMap *FMap = nullptr;
  TCellRange FRange;
  std::vector<TLayers> FBefore, FAfter;
  TListStep FSteps[wCount];
  bool FApplied = false;
};

// What a paste of `region` with its top-left cell at (left, top) of `map` would
// do: the names to be asked about, the events that clash, what stays outside.
// Changes nothing. `top` is the map row of the region's top row (rows count
// upwards), so the region covers rows top - Height + 1 .. top.
TPasteReport CheckPaste(const TMapRegion &region, const TMap &map, int left, int top, TNameClash clash);

struct TPasteResult {
  TPasteReport Report;
  std::unique_ptr<TRegionChange> Change;  // none when cancelled
};
// The paste below, planned but not made: Change->Redo() makes it. Missing
// names are asked here; a Cancel answer gives no change.
TPasteResult PlanPaste(const TMapRegion &region, TMap &map, int left, int top, TNameClash clash,
                       const TMissingQuestion &missing);
// Pastes `region` onto `map` with its top-left cell at (left, top):
// - a layer empty in the region leaves the target's as it was; an object
//   brings its orientation;
// - items, monsters and NPCs get their new places (an NPC's "map" names the
//   target); monster and NPC areas are cut to the map; an NPC whose name is
//   taken gets a free one ("name_2");
// - what falls beyond the map's edge, and items beyond a cell's 255, stay out;
// - events and map parameters take their new place in their name; a taken
//   name is settled by `clash`;
// - each missing element name is asked once through `missing` (without one,
//   the answer is none); a Cancel answer leaves the map as it was.
// The change is made already; record it for undo.
TPasteResult PasteRegion(const TMapRegion &region, TMap &map, int left, int top, TNameClash clash,
                         const TMissingQuestion &missing);

// Clears `range` of `map` (what Cut does after copying): the cell layers, the
// items on those cells, the monsters and placed NPCs whose position is on them,
// and the events and map parameters bound to them. The change is made already.
std::unique_ptr<TRegionChange> ClearRegion(TMap &map, const TCellRange &range);
// The same, planned but not made.
std::unique_ptr<TRegionChange> PlanClear(TMap &map, const TCellRange &range);
