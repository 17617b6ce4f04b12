/*
 * Builds a clipboard region from a map and turns or mirrors it. CopyRegion clips the selection to
 * the map and renumbers each layer's library values into the region's own name tables through
 * TLayerNumbering. It also gathers the items, monsters, placed NPCs and place-named events and
 * parameters whose anchor cell lies inside, all shifted to region coordinates. SplitPlace parses
 * the "[x,y]" or "[x,y,side]" suffix that binds an entry to a place, and NameAt writes it back.
 * The four turns and mirrors share Transform, which moves cells, areas, entries, wall sides and
 * orientations through one coordinate function.
 */
#include "mapregion.h"

#include <algorithm>
#include <stdexcept>

#include "dataset.h"
#include "platform/textutil.h"
#include "tmap.h"
#include "tmapevents.h"

namespace {
// A place number: decimal, no sign, no leading zero, at most 5 digits.
bool PlaceNumber(const std::string &s, size_t &i, int &value) {
  // The loop reads at most six digits, so one digit too many is read and then refused by the
  // length test, and v cannot overflow. A leading zero is refused unless the number is the single
  // digit: "07" fails and "0" passes.
  const size_t start = i;
  int64_t v = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < 6) v = v * 10 + (s[i++] - '0');
  if (i == start || i - start > 5 || (s[start] == '0' && i - start > 1)) return false;
  value = int(v);
  return true;
}

std::vector<TRegionPar> ParsOf(const TParList &list) {
  std::vector<TRegionPar> pars;
  pars.reserve(size_t(list.Count()));
  for (int i = 0; i < list.Count(); ++i) pars.push_back(TRegionPar{list.Par(i)->Name, list.Par(i)->Value});
  return pars;
}

TRegionThing ThingOf(const TListedItem &thing, const TArea &area) {
  TRegionThing t;
  t.Area = area;
  t.Params = ParsOf(*thing.Params);
  t.Events = ParsOf(*thing.Events);
  return t;
}

// Sides and orientations under a turn or mirror: new value of each old one.
using TSideMap = std::array<uint8_t, 4>;
constexpr TSideMap Clockwise{1, 2, 3, 0};
constexpr TSideMap CounterClockwise{3, 0, 1, 2};
constexpr TSideMap LeftRight{0, 3, 2, 1};
constexpr TSideMap TopBottom{2, 1, 0, 3};

// Moves every cell, thing and entry of `r` to the cell `to` gives; `sides`
// turns wall sides and orientations. newW x newH is the region's new size.
template <class To>
void Transform(TMapRegion &r, int newW, int newH, const TSideMap &sides, To to) {
  // Cells go to a fresh array laid out for the new height (x outer), because writing in place
  // would overwrite cells not yet moved. For example, turning a 3x2 region clockwise sends cell
  // (0,0) to (0,2), which is index 0*3+2.
  std::vector<TRegionCell> cells(r.Cells.size());
  for (int x = 0; x < r.Width; ++x)
    for (int y = 0; y < r.Height; ++y) {
      const TRegionCell &c = r.Cell(x, y);
      int nx = 0, ny = 0;
      to(x, y, nx, ny);
      TRegionCell &n = cells[size_t(nx) * size_t(newH) + size_t(ny)];
      n = c;
      // The wall on old side s lands on side sides[s]. Turning clockwise, the top wall (side 0)
      // becomes the right wall (side 1). The other fields arrive through the copy above.
      for (int s = 0; s < 4; ++s) n.Wall[sides[size_t(s)]] = c.Wall[s];
      // Orientations outside 0..3 were never made by the editor: kept as they are.
      if (c.Orientation < 4) n.Orientation = sides[c.Orientation];
    }
  r.Cells = std::move(cells);
  auto area = [&](TArea &a) {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    to(a.Left, a.Top, x1, y1);
    to(a.Right, a.Bottom, x2, y2);
    // Both corners are mapped and then reordered with min and max, because a turn or mirror can
    // swap which corner is smaller. The result always has Left <= Right and Top <= Bottom.
    a = TArea{std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2)};
  };
  for (auto *things : {&r.Items, &r.Monsters, &r.NPCs})
    for (TRegionThing &t : *things) area(t.Area);
  for (auto *entries : {&r.Events, &r.Params})
    for (TRegionEntry &e : *entries) {
      int nx = 0, ny = 0;
      to(e.X, e.Y, nx, ny);
      e.X = nx, e.Y = ny;
      // Cell-bound entries keep Side -1.
      if (e.Side >= 0 && e.Side < 4) e.Side = sides[size_t(e.Side)];
    }
  r.Width = newW;
  r.Height = newH;
}

// Numbers library values of one layer by first appearance, as map files do.
class TLayerNumbering {
public:
  TLayerNumbering(std::vector<std::string> &names, const TListedList *library) : FNames(names), FLibrary(library) {}
  // Value 0 means none and stays 0. Any other value gets the next local number the first time it
  // is seen, so the first distinct wall becomes 1 and the next becomes 2. Later sightings reuse
  // the number through FLocal. A value beyond the library's count is named "?".
  uint8_t Local(uint8_t value) {
    if (value == 0) return 0;
    uint8_t &l = FLocal[value];
    if (l == 0) {
      const bool known = FLibrary && value <= FLibrary->Count();
      FNames.push_back(known ? FLibrary->Item(value - 1)->Name : std::string("?"));
      l = uint8_t(FNames.size());
    }
    return l;
  }

private:
  std::vector<std::string> &FNames;
  const TListedList *FLibrary;
  std::array<uint8_t, 256> FLocal{};
};
}  // namespace

std::string TRegionEntry::NameAt(int x, int y) const {
  return Base + (Side >= 0 ? SidePlace(x, y, Side) : CellPlace(x, y));
}

// The search starts at the last '[', so a base that itself holds brackets stays whole.
// "door[12,3,1]" gives base "door", x 12, y 3 and side 1. "door[12,3]" gives side -1.
// "door[12,3,4]" and "door[12, 3]" fail.
bool SplitPlace(const std::string &name, std::string &base, int &x, int &y, int &side) {
  if (name.empty() || name.back() != ']') return false;
  const size_t open = name.rfind('[');
  if (open == std::string::npos) return false;
  size_t i = open + 1;
  int v[3] = {0, 0, -1};
  if (!PlaceNumber(name, i, v[0]) || i >= name.size() || name[i] != ',') return false;
  // Every test of i against the size comes before name[i] is read, so a name cut short after a
  // number fails without reading past its end.
  if (!PlaceNumber(name, ++i, v[1]) || i >= name.size()) return false;
  if (name[i] == ',') {
    if (!PlaceNumber(name, ++i, v[2]) || v[2] > 3 || i >= name.size()) return false;
  }
  if (name[i] != ']' || i + 1 != name.size()) return false;
  // The map lists show an entry at the first occurrence of its place only.
  const std::string place = name.substr(open);
  // A name whose place text also appears earlier is refused, such as "a[1,2]b[1,2]": find returns
  // the earlier position, not open.
  if (name.find(place) != open) return false;
  base = name.substr(0, open);
  x = v[0], y = v[1], side = v[2];
  return true;
}

const std::string &TMapRegion::LayerName(int kind, uint8_t local) const {
  static const std::string none;
  // Bad kinds, local 0 and locals beyond the table give a static empty string, so the returned
  // reference stays valid.
  if (kind < 0 || kind > 3 || local == 0 || local > Names[size_t(kind)].size()) return none;
  return Names[size_t(kind)][local - 1];
}

void TMapRegion::RotateClockwise() {
  // The top-left cell goes to the top-right: column x becomes row Width-1-x.
  Transform(*this, Height, Width, Clockwise, [w = Width](int x, int y, int &nx, int &ny) {
    nx = y;
    ny = w - 1 - x;
  });
}

void TMapRegion::RotateCounterClockwise() {
  // (x, y) goes to (Height-1-y, x), so the bottom-left cell (0,0) ends at the bottom-right,
  // (Height-1, 0).
  Transform(*this, Height, Width, CounterClockwise, [h = Height](int x, int y, int &nx, int &ny) {
    nx = h - 1 - y;
    ny = x;
  });
}

void TMapRegion::FlipLeftRight() {
  Transform(*this, Width, Height, LeftRight, [w = Width](int x, int y, int &nx, int &ny) {
    nx = w - 1 - x;
    ny = y;
  });
}

void TMapRegion::FlipTopBottom() {
  Transform(*this, Width, Height, TopBottom, [h = Height](int x, int y, int &nx, int &ny) {
    nx = x;
    ny = h - 1 - y;
  });
}

TMapRegion CopyRegion(const TMap &map, const TCellRange &range) {
  // The range is clipped to 0..SizeX-1 and 0..SizeY-1. A range wholly off the map leaves x1 > x2
  // or y1 > y2 and throws. For example, x from -2 to 3 gives columns 0..3 and Width 4.
  const int x1 = std::max(range.FirstX, 0), y1 = std::max(range.FirstY, 0);
  const int x2 = std::min(range.LastX, map.SizeX - 1), y2 = std::min(range.LastY, map.SizeY - 1);
  if (x1 > x2 || y1 > y2) throw std::out_of_range("The selection holds no cell of the map " + map.Name);
  TMapRegion r;
  r.Width = x2 - x1 + 1;
  r.Height = y2 - y1 + 1;
  r.SourceMap = map.Name;
  r.Cells.resize(size_t(r.Width) * size_t(r.Height));
  // There is one numbering per layer kind, in the order of Names. All four wall sides share the
  // wall numbering.
  std::array<TLayerNumbering, 4> numbering{TLayerNumbering(r.Names[0], LayerLibrary(clWalls)),
                                           TLayerNumbering(r.Names[1], LayerLibrary(clFloors)),
                                           TLayerNumbering(r.Names[2], LayerLibrary(clCeilings)),
                                           TLayerNumbering(r.Names[3], LayerLibrary(clObjects))};
  // Columns are walked left to right and rows bottom up, so local numbers follow first appearance
  // in that order.
  for (int x = x1; x <= x2; ++x)
    for (int y = y1; y <= y2; ++y) {
      const TMapCell &c = map.Cell(x, y);
      TRegionCell &n = r.CellRef(x - x1, y - y1);
      for (int s = 0; s < 4; ++s) n.Wall[s] = numbering[0].Local(c.Wall[s]);
      n.Floor = numbering[1].Local(c.Floor);
      n.Ceiling = numbering[2].Local(c.Ceiling);
      n.Object = numbering[3].Local(c.Object);
      n.Orientation = c.Orientation;
    }

  // Things are taken by their anchor alone: an item's cell, or a monster's or NPC's left-top
  // corner. An area reaching out of the range is kept whole, shifted by (x1, y1).
  auto inside = [&](int x, int y) { return x >= x1 && x <= x2 && y >= y1 && y <= y2; };
  auto relative = [&](const TArea &a) { return TArea{a.Left - x1, a.Top - y1, a.Right - x1, a.Bottom - y1}; };
  for (int i = 0; i < map.Items->Count(); ++i) {
    const TItem *item = map.Items->Item(i);
    if (inside(item->X, item->Y)) r.Items.push_back(ThingOf(*item, relative(TArea{item->X, item->Y, item->X, item->Y})));
  }
  for (int i = 0; i < map.Monsters->Count(); ++i) {
    const TMonster *m = map.Monsters->Monster(i);
    if (inside(m->Area.Left, m->Area.Top)) r.Monsters.push_back(ThingOf(*m, relative(m->Area)));
  }
  // When PlacedNPCs is null, no NPC is taken. An NPC counts for this map when SameText matches its
  // "map" parameter with the map's name.
  if (PlacedNPCs)
    for (int i = 0; i < PlacedNPCs->Count(); ++i) {
      const TNPC *npc = PlacedNPCs->NPC(i);
      if (!SameText(npc->Params->GetValue("map"), map.Name) || !inside(npc->Area.Left, npc->Area.Top)) continue;
      TRegionThing t = ThingOf(*npc, relative(npc->Area));
      t.Name = npc->Name;
      t.KeyWords = ParsOf(*npc->KeyWords);
      r.NPCs.push_back(std::move(t));
    }
  // Only names with a valid place inside the range are kept. Each is stored as a relative place
  // plus its base, so NameAt can rebuild the name at the paste position.
  auto entries = [&](const TParList &list, std::vector<TRegionEntry> &out) {
    for (int i = 0; i < list.Count(); ++i) {
      const TPar *p = list.Par(i);
      TRegionEntry e;
      if (!SplitPlace(p->Name, e.Base, e.X, e.Y, e.Side) || !inside(e.X, e.Y)) continue;
      e.X -= x1, e.Y -= y1;
      e.Value = p->Value;
      out.push_back(std::move(e));
    }
  };
  entries(*map.Events, r.Events);
  entries(*map.Params, r.Params);
  return r;
}
