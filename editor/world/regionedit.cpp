/*
 * Plans pasting a copied map region into a map, and clearing a range of cells, as changes that can
 * be undone. Plan goes over the region's cells, items, monsters, NPCs, events and map parameters
 * against the map as it stands. With no builder it only counts trouble into a TPasteReport, which
 * is how CheckPaste works. With a TRegionChangeBuilder it also records the before and after layers
 * of each cell and the records taken out of and put into each list. PlanPaste first puts one
 * question per missing library name to the caller and keeps the answers in TAnswers for Plan. Redo
 * and Undo on the finished TRegionChange move ownership of records between the lists and the
 * records, after Check confirms the lists still match.
 */
#include "regionedit.h"

#include <algorithm>
#include <map>
#include <stdexcept>
#include <unordered_set>

#include "dataset.h"
#include "elementkinds.h"
#include "platform/textutil.h"
#include "tmap.h"
#include "tmapevents.h"

namespace {
// Gives the number and the singular or plural word, e.g. Count(3, "item", "items") gives "3 items"
// and Count(1, …) gives "1 item".
std::string Count(int n, const char *one, const char *many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Scans from the back, so the last entry of that name wins. The match is exact, unlike SetPar and
// HasPar, which ignore a-z case. The pointer aims into `pars`.
const std::string *LastValue(const std::vector<TRegionPar> &pars, const char *name) {
  for (auto it = pars.rbegin(); it != pars.rend(); ++it)
    if (it->Name == name) return &it->Value;
  return nullptr;
}

// Appends a new pair only when no existing name matches.
void SetPar(std::vector<TRegionPar> &pars, const char *name, const std::string &value) {
  // As TParList::SetValue: the first entry of that name (a-z case ignored).
  for (TRegionPar &p : pars)
    if (SameText(p.Name, name)) {
      p.Value = value;
      return;
    }
  pars.push_back(TRegionPar{name, value});
}

bool HasPar(const std::vector<TRegionPar> &pars, const char *name) {
  return std::any_of(pars.begin(), pars.end(), [name](const TRegionPar &p) { return SameText(p.Name, name); });
}

// Appends every pair in order; duplicate names are kept as they are.
void FillList(TParList &list, const std::vector<TRegionPar> &pars) {
  for (const TRegionPar &p : pars) list.Add(std::make_unique<TPar>(p.Name, p.Value));
}

// The references a placed thing makes to library elements: (kind, parameter).
struct TDefRef {
  // A library kind, passed to LibraryOfKind and LibraryIndex.
  int Kind;
  // The parameter whose last value names the element; an empty value means no reference.
  const char *Param;
};
constexpr TDefRef ItemRefs[] = {{kiItems, "itemDef"}};
constexpr TDefRef MonsterRefs[] = {{kiMonsters, "1monsterDef"}};
// An NPC refers to both a monster definition and an NPC definition, and each is checked and
// resolved on its own.
constexpr TDefRef NPCRefs[] = {{kiMonsters, "1monsterDef"}, {kiNPCs, "npcDef"}};

// Answers to missing names, by kind and name (a-z case ignored).
class TAnswers {
public:
  // -2: not missing (the library has it), -1: none, else the position to use.
  void Set(int kind, const std::string &name, int position) { FMap[Key(kind, name)] = position; }
  // Presence only. MissingNames stores 0 just to mark a name as seen.
  bool Known(int kind, const std::string &name) const { return FMap.count(Key(kind, name)) != 0; }
  // An absent key reads as -2, so a name nobody answered counts as one the library has.
  int Get(int kind, const std::string &name) const {
    auto it = FMap.find(Key(kind, name));
    return it == FMap.end() ? -2 : it->second;
  }

private:
  // The kind digit keeps the same name apart across kinds, and folding the case makes "Stone" and
  // "STONE" one key, e.g. kind 2 and "Stone" give "2STONE".
  static std::string Key(int kind, const std::string &name) { return char('0' + kind) + UpperCaseAZ(name); }
  std::map<std::string, int> FMap;
};

// -1 both when the kind has no library and when the name is not in it.
int LibraryIndex(int kind, const std::string &name) {
  const TListedList *library = LibraryOfKind(kind);
  return library ? library->IndexOfName(name) : -1;
}

// Every element name of the region the target project lacks, once each, in
// the order the region names them.
std::vector<TMissingElement> MissingNames(const TMapRegion &region) {
  std::vector<TMissingElement> missing;
  TAnswers seen;
  auto check = [&](int kind, const std::string &name) {
    if (seen.Known(kind, name)) return;
    seen.Set(kind, name, 0);
    // The library is searched once per distinct (kind, name).
    if (LibraryIndex(kind, name) < 0) missing.push_back(TMissingElement{kind, name});
  };
  // The four name tables map to kinds kiWalls to kiWalls+3, so this code and Plan rely on the
  // layer kinds following kiWalls in that order.
  for (int k = 0; k < 4; ++k)
    for (const std::string &name : region.Names[size_t(k)]) check(kiWalls + k, name);
  auto things = [&](const std::vector<TRegionThing> &list, const auto &refs) {
    for (const TRegionThing &t : list)
      for (const TDefRef &ref : refs)
        if (const std::string *v = LastValue(t.Params, ref.Param); v && !v->empty()) check(ref.Kind, *v);
  };
  things(region.Items, ItemRefs);
  things(region.Monsters, MonsterRefs);
  things(region.NPCs, NPCRefs);
  return missing;
}

// Tries base_2, base_3 and so on, each with `suffix` after the number, until the upper-cased name
// is not in `taken`, which must therefore hold upper-cased keys. The result is not added to
// `taken`. Example: "guard" with GUARD and GUARD_2 taken gives "guard_3".
std::string FreeName(const std::string &base, const std::string &suffix, const std::unordered_set<std::string> &taken) {
  for (int n = 2;; ++n) {
    std::string name = base + "_" + std::to_string(n) + suffix;
    if (!taken.count(UpperCaseAZ(name))) return name;
  }
}

// Clamps the area to the map. With no overlap it returns false and leaves both `a` and `cut`
// untouched. Example: sizeX 10 and Left -2, Right 3 give Left 0, Right 3, with cut true.
bool Cut(TArea &a, int sizeX, int sizeY, bool &cut) {
  const TArea in{std::max(a.Left, 0), std::max(a.Top, 0), std::min(a.Right, sizeX - 1), std::min(a.Bottom, sizeY - 1)};
  if (in.Left > in.Right || in.Top > in.Bottom) return false;
  cut = !(in == a);
  a = in;
  return true;
}
}  // namespace

// ---------------------------------------------------------------- report

bool TPasteReport::Clean() const {
  // Clean means not cancelled, nothing missing and every counter zero.
  return !Cancelled && Missing.empty() && CellsOutside == 0 && ItemsOutside == 0 && ItemsOverLimit == 0 &&
         ListsFull == 0 && MonstersOutside == 0 && MonstersCut == 0 && NPCsOutside == 0 && NPCsCut == 0 && NPCsRenamed == 0 &&
         EntriesOutside == 0 && EventClashes == 0 && ParamClashes == 0 && LeftOutByMissing == 0 &&
         LayersUnstorable == 0;
}

// One sentence for each non-zero counter in a fixed order, followed by one line per missing name.
std::vector<std::string> TPasteReport::Messages() const {
  std::vector<std::string> m;
  if (CellsOutside)
    m.push_back(Count(CellsOutside, "cell lies", "cells lie") + " beyond the edge of the map and " +
                (CellsOutside == 1 ? "was" : "were") + " left out.");
  if (ItemsOutside) m.push_back(Count(ItemsOutside, "item", "items") + " beyond the edge of the map left out.");
  if (ItemsOverLimit)
    m.push_back(Count(ItemsOverLimit, "item", "items") + " left out: a cell holds at most 255 items.");
  if (ListsFull)
    m.push_back(Count(ListsFull, "placed thing", "placed things") +
                " left out: a map holds at most 65535 items and 65535 monsters, the game 65535 NPCs.");
  if (MonstersOutside) m.push_back(Count(MonstersOutside, "monster", "monsters") + " beyond the edge of the map left out.");
  if (MonstersCut) m.push_back(Count(MonstersCut, "monster area", "monster areas") + " cut to the map.");
  if (NPCsOutside) m.push_back(Count(NPCsOutside, "NPC", "NPCs") + " beyond the edge of the map left out.");
  if (NPCsCut) m.push_back(Count(NPCsCut, "NPC area", "NPC areas") + " cut to the map.");
  if (NPCsRenamed)
    m.push_back(Count(NPCsRenamed, "NPC was", "NPCs were") + " given a new name: the name was taken.");
  if (EntriesOutside)
    m.push_back(Count(EntriesOutside, "event or map parameter", "events and map parameters") +
                " of cells beyond the edge of the map left out.");
  if (EventClashes) m.push_back(Count(EventClashes, "pasted event", "pasted events") + " met an event of the same name.");
  if (ParamClashes)
    m.push_back(Count(ParamClashes, "pasted map parameter", "pasted map parameters") +
                " met a parameter of the same name.");
  if (LeftOutByMissing)
    m.push_back(Count(LeftOutByMissing, "placed thing", "placed things") +
                " left out: its definition is missing from this project.");
  if (LayersUnstorable)
    m.push_back(Count(LayersUnstorable, "cell layer", "cell layers") +
                " left out: the element lies beyond position 255 of its library.");
  for (const TMissingElement &e : Missing) m.push_back("Missing: " + e.Name + ".");
  return m;
}

// ---------------------------------------------------------------- change

TRegionChange::TRegionChange() = default;
TRegionChange::~TRegionChange() = default;

// wNPCs gives the game-wide PlacedNPCs list, which may be null, rather than a list of the map. The
// default branch serves wParams.
TLoadSaveList *TRegionChange::List(int which) const {
  switch (which) {
    case wItems: return FMap->Items.get();
    case wMonsters: return FMap->Monsters.get();
    case wNPCs: return PlacedNPCs.get();
    case wEvents: return FMap->Events.get();
    default: return FMap->Params.get();
  }
}

// Non-empty as soon as any cell's layers differ between before and after, or any list has a
// record.
bool TRegionChange::Empty() const {
  bool cells = true;
  for (size_t i = 0; i < FBefore.size() && cells; ++i)
    cells = std::equal(std::begin(FBefore[i].Wall), std::end(FBefore[i].Wall), std::begin(FAfter[i].Wall)) &&
            FBefore[i].Floor == FAfter[i].Floor && FBefore[i].Ceiling == FAfter[i].Ceiling &&
            FBefore[i].Object == FAfter[i].Object && FBefore[i].Orientation == FAfter[i].Orientation;
  for (const TListStep &s : FSteps) cells = cells && s.Removed.empty() && s.Added.empty();
  return cells;
}

// Starts from the cell range and widens it by the cells of every removed or added item, and by the
// areas of monsters and NPCs.
TCellRange TRegionChange::Touched() const {
  TCellRange r = FRange;
  for (int w : {wItems, wMonsters, wNPCs})
    for (const auto *records : {&FSteps[w].Removed, &FSteps[w].Added})
      for (const TRecord &rec : *records) {
        TArea a;
        if (w == wItems) {
          auto *item = static_cast<const TItem *>(rec.Item);
          a = TArea{item->X, item->Y, item->X, item->Y};
        } else {
          a = static_cast<const TMonster *>(rec.Item)->Area;
        }
        // An NPC may lie on another map: only this map's places count.
        r.FirstX = std::min(r.FirstX, a.Left), r.LastX = std::max(r.LastX, a.Right);
        r.FirstY = std::min(r.FirstY, a.Top), r.LastY = std::max(r.LastY, a.Bottom);
      }
  return r;
}

// Lists for which ByName holds are searched by the record's name, since their entries may be other
// objects by now. Other lists are searched by pointer.
int TRegionChange::IndexIn(const TLoadSaveList &list, int which, const TRecord &r) const {
  return ByName(which) ? list.IndexOfName(r.Name) : list.IndexOf(r.Item);
}

// Runs before Apply changes anything, so a throw leaves the map as it was. Records about to leave
// must still sit in the list (not held). Records about to return must be held.
void TRegionChange::Check(bool after) const {
  for (int w = 0; w < wCount; ++w) {
    const TListStep &s = FSteps[w];
    if (s.Removed.empty() && s.Added.empty()) continue;
    const TLoadSaveList *list = List(w);
    bool ok = list != nullptr;
    // Redo takes the removed records out again; undo takes the added ones out.
    const std::vector<TRecord> &out = after ? s.Removed : s.Added;
    for (const TRecord &r : out) ok = ok && !r.Held && IndexIn(*list, w, r) >= 0;
    // An entry comes back only where its name is free, or freed by this change
    // (a pasted entry that replaced one of its name).
    auto freed = [&out](const std::string &name) {
      return std::any_of(out.begin(), out.end(), [&name](const TRecord &o) { return SameText(o.Name, name); });
    };
    for (const TRecord &r : after ? s.Added : s.Removed)
      ok = ok && r.Held && (!ByName(w) || IndexIn(*list, w, r) < 0 || freed(r.Name));
    if (!ok)
      throw std::runtime_error("The map " + FMap->Name +
                               " was changed outside the edit history since: the paste or cut cannot be " +
                               (after ? "made again." : "taken back."));
  }
}

// Cells first, then each list. Every list in this step is checked before any of it is applied.
void TRegionChange::Apply(bool after) {
  Check(after);
  const std::vector<TLayers> &layers = after ? FAfter : FBefore;
  // `i` walks the layer vectors with x outer and y inner, the same order the builder's constructor
  // and After() use.
  size_t i = 0;
  for (int x = FRange.FirstX; x <= FRange.LastX; ++x)
    for (int y = FRange.FirstY; y <= FRange.LastY; ++y, ++i) {
      TMapCell &c = FMap->CellRef(x, y);
      const TLayers &l = layers[i];
      std::copy(std::begin(l.Wall), std::end(l.Wall), std::begin(c.Wall));
      c.Floor = l.Floor, c.Ceiling = l.Ceiling, c.Object = l.Object, c.Orientation = l.Orientation;
    }
  for (int w = 0; w < wCount; ++w) {
    TListStep &s = FSteps[w];
    if (s.Removed.empty() && s.Added.empty()) continue;
    TLoadSaveList *list = List(w);
    std::vector<TRecord> &out = after ? s.Removed : s.Added;
    std::vector<TRecord> &in = after ? s.Added : s.Removed;
    // Out from the back, so that the earlier ones keep their positions.
    for (auto it = out.rbegin(); it != out.rend(); ++it) {
      // The position is looked up afresh and stored, so undo can put the record back there.
      it->Index = IndexIn(*list, w, *it);
      // The record now owns the item. `Item` keeps pointing at it, so RefersTo and Leaving still
      // see it.
      it->Held = list->Take(it->Index);
      it->Item = it->Held.get();
    }
    if (after) {
      for (TRecord &r : in) {
        // Added records go to the end, and the index they get is recorded.
        r.Index = list->Count();
        list->Add(std::move(r.Held));
      }
    } else {
      // Ascending: each goes back where it was before the change.
      for (TRecord &r : in) list->Insert(std::clamp(r.Index, 0, list->Count()), std::move(r.Held));
    }
  }
  // Only when items moved.
  if (!FSteps[wItems].Removed.empty() || !FSteps[wItems].Added.empty()) FMap->RecountItems();
  FMap->Modified = true;
  // Undo and Redo use this flag, so repeating either one does nothing.
  FApplied = after;
}

void TRegionChange::Undo() {
  if (FApplied) Apply(false);
}

void TRegionChange::Redo() {
  if (!FApplied) Apply(true);
}

// What leaves the map when the change is applied in the direction `after`: the removed records on
// redo, the added ones on undo. `entries` reports whether any event or map parameter leaves too.
std::vector<TListedItem *> TRegionChange::Leaving(bool after, bool &entries) const {
  std::vector<TListedItem *> things;
  for (int w : {wItems, wMonsters, wNPCs})
    for (const TRecord &r : after ? FSteps[w].Removed : FSteps[w].Added) things.push_back(static_cast<TListedItem *>(r.Item));
  entries = false;
  for (int w : {wEvents, wParams}) entries = entries || !(after ? FSteps[w].Removed : FSteps[w].Added).empty();
  return things;
}

// An estimate of the memory the change keeps.
size_t TRegionChange::Bytes() const {
  size_t n = sizeof(*this) + (FBefore.capacity() + FAfter.capacity()) * sizeof(TLayers);
  for (int w = 0; w < wCount; ++w)
    for (const auto *records : {&FSteps[w].Removed, &FSteps[w].Added})
      for (const TRecord &r : *records) {
        // An entry in its list may be another record by now: only held ones are read.
        if (ByName(w) && !r.Held) {
          n += sizeof(TRecord) + r.Name.size();
          continue;
        }
        // sizeof(TMonster) serves as the size of every thing, whatever its kind.
        n += sizeof(TRecord) + sizeof(TMonster) + r.Item->Name.size();
        if (auto *thing = dynamic_cast<const TListedItem *>(r.Item)) {
          for (const TParList *l : {static_cast<const TParList *>(thing->Params.get()),
                                    static_cast<const TParList *>(thing->Events.get())})
            for (int i = 0; i < l->Count(); ++i) n += sizeof(TPar) + l->Par(i)->Name.size() + l->Par(i)->Value.size();
        } else if (auto *par = dynamic_cast<const TPar *>(r.Item)) {
          // Entries add their values; their names were counted above.
          n += par->Value.size();
        }
      }
  return n;
}

bool TRegionChange::RefersTo(const TListedItem *gone) const {
  // The map itself counts, as does any record's item, held or in its list.
  if (gone == FMap) return true;
  for (int w : {wItems, wMonsters, wNPCs})
    for (const auto *records : {&FSteps[w].Removed, &FSteps[w].Added})
      for (const TRecord &r : *records)
        if (r.Item == gone) return true;
  return false;
}

void TRegionChange::LayerElementRemoved(TCellLayer layer, int position) {
  // Positions of 255 and above have no cell byte, so there is nothing to renumber.
  if (layer < clWalls || layer > clObjects || position < 0 || position >= 255) return;
  // A cell byte is the library position plus one, with 0 for none. Bytes equal to `gone` become 0
  // and higher ones move down by one, e.g. position 3 removed turns byte 4 into 0 and byte 7 into
  // 6.
  const uint8_t gone = uint8_t(position + 1);
  auto renumber = [gone](uint8_t &b) {
    if (b == gone) b = 0;
    else if (b > gone) --b;
  };
  for (auto *layers : {&FBefore, &FAfter})
    for (TLayers &l : *layers) {
      if (layer == clWalls)
        for (uint8_t &w : l.Wall) renumber(w);
      else renumber(layer == clFloors ? l.Floor : layer == clCeilings ? l.Ceiling : l.Object);
    }
}

void TRegionChange::ItemDefRemoved(const TListedItem *def) {
  for (const auto *records : {&FSteps[wItems].Removed, &FSteps[wItems].Added})
    for (const TRecord &r : *records) {
      // Items in the map went through the removal with it; held ones did not.
      if (!r.Held) continue;
      auto *item = static_cast<TItem *>(r.Item);
      // Hands the item its own itemDef value again through ParamChanged.
      if (static_cast<const TListedItem *>(item->Def) == def) item->ParamChanged("itemDef", item->Params->GetValue("itemDef"));
    }
}

// ---------------------------------------------------------------- building changes

class TRegionChangeBuilder {
public:
  // The range is clamped to the map and falls back to TCellRange{} when nothing overlaps. The
  // current layers are snapshotted, and After starts as a copy, so untouched cells come out
  // unchanged.
  TRegionChangeBuilder(TMap &map, const TCellRange &range) : FChange(std::make_unique<TRegionChange>()) {
    FChange->FMap = &map;
    TCellRange &r = FChange->FRange;
    r.FirstX = std::max(range.FirstX, 0), r.LastX = std::min(range.LastX, map.SizeX - 1);
    r.FirstY = std::max(range.FirstY, 0), r.LastY = std::min(range.LastY, map.SizeY - 1);
    if (r.FirstX > r.LastX || r.FirstY > r.LastY) r = TCellRange{};
    for (int x = r.FirstX; x <= r.LastX; ++x)
      for (int y = r.FirstY; y <= r.LastY; ++y) {
        const TMapCell &c = map.Cell(x, y);
        TRegionChange::TLayers l;
        std::copy(std::begin(c.Wall), std::end(c.Wall), std::begin(l.Wall));
        l.Floor = c.Floor, l.Ceiling = c.Ceiling, l.Object = c.Object, l.Orientation = c.Orientation;
        FChange->FBefore.push_back(l);
      }
    FChange->FAfter = FChange->FBefore;
  }
  const TCellRange &Range() const { return FChange->FRange; }
  // The layers the change leaves in cell (x, y), which lies in Range().
  TRegionChange::TLayers &After(int x, int y) {
    const TCellRange &r = FChange->FRange;
    // x outer, y inner. Example: range x 3..5, y 10..12 is 3 rows high, so cell (4, 11) is at 1*3
    // + 1 = 4.
    return FChange->FAfter[size_t(x - r.FirstX) * size_t(r.LastY - r.FirstY + 1) + size_t(y - r.FirstY)];
  }
  void Remove(int which, TLoadSaveList &list, int index) {
    // Holds nothing, only the pointer, the index and the name. Each list must be fed in ascending
    // index order for undo to restore positions.
    FChange->FSteps[which].Removed.push_back(TRegionChange::TRecord{list.Items(index), nullptr, index, list.Items(index)->Name});
  }
  // The record owns the item until Redo appends it. The index is set when it is appended.
  TLoadSaveItem *Add(int which, std::unique_ptr<TLoadSaveItem> item) {
    TLoadSaveItem *p = item.get();
    FChange->FSteps[which].Added.push_back(TRegionChange::TRecord{p, std::move(item), 0, p->Name});
    return p;
  }
  // The builder is empty afterwards.
  std::unique_ptr<TRegionChange> Done() { return std::move(FChange); }

private:
  std::unique_ptr<TRegionChange> FChange;
};

namespace {
// The record slots of a change; List() maps them to lists.
constexpr int wItems = 0, wMonsters = 1, wNPCs = 2, wEvents = 3, wParams = 4;
// The largest count a 16-bit word can hold.
constexpr int MaxListCount = 65535;

// The whole paste, planned against the map as it is; with `builder` the
// records are made, otherwise only counted. `answers` holds the positions of
// missing names (a name not in it is taken as found).
void Plan(const TMapRegion &region, const TMap &map, int left, int top, TNameClash clash, const TAnswers &answers,
          TPasteReport &report, TRegionChangeBuilder *builder) {
  // `top` is the highest map row, and region row 0 lands on `bottom`, e.g. top 20 with height 5
  // gives rows 16..20, as in PasteRange.
  const int bottom = top - region.Height + 1;
  // Cell bytes of each local number per layer: -1 when the layer stays as it was.
  std::array<std::vector<int>, 4> bytes;
  for (int k = 0; k < 4; ++k) {
    auto &b = bytes[size_t(k)];
    // Entry 0 stands for local number 0, which means none.
    b.assign(region.Names[size_t(k)].size() + 1, -1);
    for (size_t i = 0; i < region.Names[size_t(k)].size(); ++i) {
      const std::string &name = region.Names[size_t(k)][i];
      int pos = answers.Get(kiWalls + k, name);
      // With no answer, the library position is used. A name the library lacks here can only come
      // from CheckPaste, which passes no answers; it counts as position 0, so the dry run treats
      // it as storable.
      if (pos == -2) pos = std::max(LibraryIndex(kiWalls + k, name), 0);
      // Byte pos+1 must fit in 8 bits.
      if (pos >= 255) continue;  // counted per cell below
      // An answer of none (-1) keeps the target layer as it was.
      b[i + 1] = pos < 0 ? -1 : pos + 1;
    }
  }
  // Local 0 also returns false, so an empty layer in the region leaves the map's layer as it was
  // rather than clearing it. Unstorable layers are counted once per cell layer here.
  auto storable = [&](int k, uint8_t local) {
    if (local == 0 || local >= bytes[size_t(k)].size()) return false;
    if (bytes[size_t(k)][local] >= 0) return true;
    const std::string &name = region.Names[size_t(k)][local - 1u];
    int pos = answers.Get(kiWalls + k, name);
    if (pos == -2) pos = LibraryIndex(kiWalls + k, name);
    if (pos >= 255) ++report.LayersUnstorable;
    return false;
  };
  for (int x = 0; x < region.Width; ++x)
    for (int y = 0; y < region.Height; ++y) {
      const int mx = left + x, my = bottom + y;
      if (!map.Inside(mx, my)) {
        ++report.CellsOutside;
        continue;
      }
      const TRegionCell &c = region.Cell(x, y);
      TRegionChange::TLayers scratch;
      // Without a builder, writes go to a scratch value that is thrown away.
      TRegionChange::TLayers &l = builder ? builder->After(mx, my) : scratch;
      for (int s = 0; s < 4; ++s)
        if (storable(0, c.Wall[s])) l.Wall[s] = uint8_t(bytes[0][c.Wall[s]]);
      if (storable(1, c.Floor)) l.Floor = uint8_t(bytes[1][c.Floor]);
      if (storable(2, c.Ceiling)) l.Ceiling = uint8_t(bytes[2][c.Ceiling]);
      if (storable(3, c.Object)) {
        l.Object = uint8_t(bytes[3][c.Object]);
        // The orientation comes only with an object.
        l.Orientation = c.Orientation;
      }
    }

  // Placed things naming an element answered with none stay out.
  auto resolve = [&](std::vector<TRegionPar> &pars, const auto &refs) {
    for (const TDefRef &ref : refs) {
      const std::string *v = LastValue(pars, ref.Param);
      if (!v || v->empty()) continue;
      const int pos = answers.Get(ref.Kind, *v);
      // Answered none: the thing stays out.
      if (pos == -1) return false;
      // Answered with a position: the parameter now names that library element. An unanswered name
      // (-2) is kept.
      if (pos >= 0) SetPar(pars, ref.Param, LibraryOfKind(ref.Kind)->Item(pos)->Name);
    }
    return true;
  };

  // The lists' stored counts are 16-bit words: what a full list cannot take stays out.
  int itemRoom = MaxListCount - map.Items->Count(), monsterRoom = MaxListCount - map.Monsters->Count();
  int npcRoom = MaxListCount - (PlacedNPCs ? PlacedNPCs->Count() : 0);
  // Uses up one place of the given room, or counts the thing as left out once the room is spent.
  auto room = [&](int &left) {
    if (left <= 0) {
      ++report.ListsFull;
      return false;
    }
    --left;
    return true;
  };

  std::vector<int> counts;  // items per cell of the map, as the paste goes
  // The item count of every map cell, indexed x * SizeY + y like the line below it. Items lying
  // outside the map are not counted.
  counts.resize(size_t(std::max(map.SizeX, 0)) * size_t(std::max(map.SizeY, 0)));
  for (int i = 0; i < map.Items->Count(); ++i) {
    const TItem *item = map.Items->Item(i);
    if (map.Inside(item->X, item->Y)) ++counts[size_t(item->X) * size_t(map.SizeY) + size_t(item->Y)];
  }
  for (const TRegionThing &t : region.Items) {
    const int mx = left + t.Area.Left, my = bottom + t.Area.Top;
    if (!map.Inside(mx, my)) {
      ++report.ItemsOutside;
      continue;
    }
    std::vector<TRegionPar> params = t.Params;
    if (!resolve(params, ItemRefs)) {
      ++report.LeftOutByMissing;
      continue;
    }
    int &count = counts[size_t(mx) * size_t(map.SizeY) + size_t(my)];
    if (count >= 255) {
      ++report.ItemsOverLimit;
      continue;
    }
    // The room check comes last, so ListsFull counts only items that passed every other test.
    if (!room(itemRoom)) continue;
    // Counted in the dry run too, so later items in the same cell see the earlier ones.
    ++count;
    if (!builder) continue;
    auto item = std::make_unique<TItem>("item", map.Items.get(), TListedItem::TNoDefaults{});
    item->X = mx, item->Y = my;
    FillList(*item->Params, params);
    FillList(*item->Events, t.Events);
    item->ApplyParams();
    builder->Add(wItems, std::move(item));
  }

  // Monsters and NPCs: the area moves, is cut to the map, and its parameters follow.
  auto place = [&](const TRegionThing &t, std::vector<TRegionPar> &params, TArea &area, int &outside, int &cut) {
    // Example: an area spanning x 0..2 pasted with left 5 becomes 5..7, and then sizeX is written
    // as "2".
    area = TArea{t.Area.Left + left, t.Area.Top + bottom, t.Area.Right + left, t.Area.Bottom + bottom};
    bool wasCut = false;
    if (!Cut(area, map.SizeX, map.SizeY, wasCut)) {
      ++outside;
      return false;
    }
    cut += wasCut;
    SetPar(params, "x", std::to_string(area.Left));
    SetPar(params, "y", std::to_string(area.Top));
    for (const char *size : {"sizeX", "sizeY"}) {
      // size[4] is the 'X' or 'Y' of the parameter name.
      const int v = size[4] == 'X' ? area.Right - area.Left : area.Bottom - area.Top;
      // A zero size is written only when the parameter already exists.
      if (v != 0 || HasPar(params, size)) SetPar(params, size, std::to_string(v));
    }
    return true;
  };
  for (const TRegionThing &t : region.Monsters) {
    std::vector<TRegionPar> params = t.Params;
    if (!resolve(params, MonsterRefs)) {
      ++report.LeftOutByMissing;
      continue;
    }
    TArea area;
    // Outside and cut are counted before room is used, and the dry run stops after that counting.
    if (!place(t, params, area, report.MonstersOutside, report.MonstersCut) || !room(monsterRoom) || !builder) continue;
    auto monster = std::make_unique<TMonster>("monster", map.Monsters.get(), TListedItem::TNoDefaults{});
    FillList(*monster->Params, params);
    FillList(*monster->Events, t.Events);
    monster->ApplyParams();
    monster->Area = area;
    builder->Add(wMonsters, std::move(monster));
  }

  // Names of all placed NPCs on every map, upper-cased, since NPC names share one game-wide list.
  std::unordered_set<std::string> npcNames;
  if (PlacedNPCs)
    for (int i = 0; i < PlacedNPCs->Count(); ++i) npcNames.insert(UpperCaseAZ(PlacedNPCs->Items(i)->Name));
  for (const TRegionThing &t : region.NPCs) {
    std::vector<TRegionPar> params = t.Params;
    if (!resolve(params, NPCRefs)) {
      ++report.LeftOutByMissing;
      continue;
    }
    TArea area;
    // With no NPC list, every NPC is counted as outside.
    if (!PlacedNPCs) {
      ++report.NPCsOutside;
      continue;
    }
    if (!place(t, params, area, report.NPCsOutside, report.NPCsCut) || !room(npcRoom)) continue;
    // Ties the NPC to this map. PlanClear finds NPCs by this parameter.
    SetPar(params, "map", map.Name);
    std::string name = t.Name;
    if (npcNames.count(UpperCaseAZ(name))) {
      // The empty suffix gives name_2, name_3, …
      name = FreeName(t.Name, std::string(), npcNames);
      ++report.NPCsRenamed;
    }
    // Added even in the dry run, so later pasted NPCs avoid this name too.
    npcNames.insert(UpperCaseAZ(name));
    if (!builder) continue;
    auto npc = std::make_unique<TNPC>("NPC", PlacedNPCs.get(), TListedItem::TNoDefaults{});
    npc->Name = name;
    FillList(*npc->Params, params);
    FillList(*npc->Events, t.Events);
    FillList(*npc->KeyWords, t.KeyWords);
    npc->ApplyParams();
    npc->Area = area;
    builder->Add(wNPCs, std::move(npc));
  }

  // Pasted events and map parameters carry their cell in their name via NameAt, so the name is
  // built for the shifted cell. A clash counts against `clashes` and then either replaces the
  // target entries of that name or renames the pasted one.
  auto entries = [&](const std::vector<TRegionEntry> &pasted, TParList &list, int which, int &clashes) {
    // Names of the target by letters a-z folded, and where they stand.
    std::unordered_multimap<std::string, int> at;
    std::unordered_set<std::string> taken;
    for (int i = 0; i < list.Count(); ++i) {
      std::string key = UpperCaseAZ(list.Par(i)->Name);
      at.emplace(key, i);
      taken.insert(std::move(key));
    }
    std::vector<int> removed;
    std::unordered_set<std::string> added;
    for (const TRegionEntry &e : pasted) {
      const int mx = left + e.X, my = bottom + e.Y;
      if (!map.Inside(mx, my)) {
        ++report.EntriesOutside;
        continue;
      }
      std::string name = e.NameAt(mx, my);
      std::string key = UpperCaseAZ(name);
      if (taken.count(key)) {
        ++clashes;
        // Only the first pasted entry of a name may replace. A later pasted entry with the same
        // key gets renamed, so pasted entries never replace each other.
        if (clash == TNameClash::Replace && !added.count(key)) {
          auto range = at.equal_range(key);
          for (auto it = range.first; it != range.second; ++it) removed.push_back(it->second);
          // The replaced positions are listed only once.
          at.erase(key);
        } else {
          // The part of the name after the base is kept as FreeName's suffix, so the renamed entry
          // still names the same place.
          const std::string place = name.substr(e.Base.size());
          name = FreeName(e.Base, place, taken);
          key = UpperCaseAZ(name);
        }
      }
      // The key stays taken, now by the pasted entry.
      taken.insert(key);
      added.insert(key);
      if (builder) builder->Add(which, std::make_unique<TPar>(name, e.Value));
    }
    if (!builder) return;
    // Removals are recorded in ascending order, which Apply's undo needs to put entries back where
    // they stood.
    std::sort(removed.begin(), removed.end());
    for (int i : removed) builder->Remove(which, list, i);
  };
  entries(region.Events, *map.Events, wEvents, report.EventClashes);
  entries(region.Params, *map.Params, wParams, report.ParamClashes);
}

// Example: left 3 and top 20 with width 4 and height 5 give x 3..6 and y 16..20.
TCellRange PasteRange(const TMapRegion &region, int left, int top) {
  return TCellRange{left, left + region.Width - 1, top - region.Height + 1, top};
}
}  // namespace

// A dry run with no answers: missing names are listed in Missing, and their things and layers are
// counted as if found.
TPasteReport CheckPaste(const TMapRegion &region, const TMap &map, int left, int top, TNameClash clash) {
  TPasteReport report;
  report.Missing = MissingNames(region);
  Plan(region, map, left, top, clash, TAnswers(), report, nullptr);
  return report;
}

TPasteResult PasteRegion(const TMapRegion &region, TMap &map, int left, int top, TNameClash clash,
                         const TMissingQuestion &missing) {
  TPasteResult result = PlanPaste(region, map, left, top, clash, missing);
  // A cancelled plan has no change and is not applied.
  if (result.Change) result.Change->Redo();
  return result;
}

// One question per missing name; with no question the default TMissingAnswer is used. A position
// outside the library, or a kind with no library, counts as none. Cancelling returns before
// anything is planned. Report.Missing stays empty here.
TPasteResult PlanPaste(const TMapRegion &region, TMap &map, int left, int top, TNameClash clash,
                       const TMissingQuestion &missing) {
  TPasteResult result;
  TAnswers answers;
  for (const TMissingElement &m : MissingNames(region)) {
    const TMissingAnswer a = missing ? missing(m) : TMissingAnswer{};
    if (a.Action == TMissingAnswer::Cancel) {
      result.Report.Cancelled = true;
      return result;
    }
    const TListedList *library = LibraryOfKind(m.Kind);
    const bool use = a.Action == TMissingAnswer::Use && library && a.Position >= 0 && a.Position < library->Count();
    answers.Set(m.Kind, m.Name, use ? a.Position : -1);
  }
  // The snapshot covers the paste range clamped to the map.
  TRegionChangeBuilder builder(map, PasteRange(region, left, top));
  Plan(region, map, left, top, clash, answers, result.Report, &builder);
  result.Change = builder.Done();
  return result;
}

std::unique_ptr<TRegionChange> ClearRegion(TMap &map, const TCellRange &range) {
  std::unique_ptr<TRegionChange> change = PlanClear(map, range);
  // Applied at once; the caller keeps the change for undo.
  change->Redo();
  return change;
}

// Sets every cell of the clamped range to default TLayers. It removes items by their cell,
// monsters and NPCs by the top-left corner of their area, and entries by the place SplitPlace
// reads from their name. The ascending loops give the ascending removal order that undo needs.
std::unique_ptr<TRegionChange> PlanClear(TMap &map, const TCellRange &range) {
  TRegionChangeBuilder builder(map, range);
  const TCellRange r = builder.Range();
  for (int x = r.FirstX; x <= r.LastX; ++x)
    for (int y = r.FirstY; y <= r.LastY; ++y) builder.After(x, y) = TRegionChange::TLayers{};
  auto inside = [&r](int x, int y) { return x >= r.FirstX && x <= r.LastX && y >= r.FirstY && y <= r.LastY; };
  for (int i = 0; i < map.Items->Count(); ++i)
    if (inside(map.Items->Item(i)->X, map.Items->Item(i)->Y)) builder.Remove(wItems, *map.Items, i);
  for (int i = 0; i < map.Monsters->Count(); ++i)
    if (inside(map.Monsters->Monster(i)->Area.Left, map.Monsters->Monster(i)->Area.Top))
      builder.Remove(wMonsters, *map.Monsters, i);
  if (PlacedNPCs)
    for (int i = 0; i < PlacedNPCs->Count(); ++i) {
      const TNPC *npc = PlacedNPCs->NPC(i);
      // PlacedNPCs spans all maps, so the NPC's map parameter must name this map.
      if (SameText(npc->Params->GetValue("map"), map.Name) && inside(npc->Area.Left, npc->Area.Top))
        builder.Remove(wNPCs, *PlacedNPCs, i);
    }
  for (auto [list, which] : {std::pair<TParList *, int>{map.Events.get(), wEvents}, {map.Params.get(), wParams}})
    for (int i = 0; i < list->Count(); ++i) {
      std::string base;
      int x = 0, y = 0, side = -1;
      // Entries whose names SplitPlace cannot read stay.
      if (SplitPlace(list->Par(i)->Name, base, x, y, side) && inside(x, y)) builder.Remove(which, *list, i);
    }
  return builder.Done();
}
