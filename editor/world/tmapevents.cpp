/*
 * Builds and reads the place suffixes that bind map events and parameters to a cell or wall side.
 * The list classes store an entry under a place by appending it, and show it with the place cut
 * off. TMapMarks parses every place it finds in a list's names into hash sets, so the drawing can
 * look cells up. The scanning CellMarks overload answers the same question by substring search.
 */
#include "tmapevents.h"

#include "defs/propertiestable.h"
#include "elementkinds.h"
#include "tmap.h"

int EditKind = 0;

std::string CellPlace(int x, int y) { return "[" + std::to_string(x) + "," + std::to_string(y) + "]"; }

std::string SidePlace(int x, int y, int side) {
  return "[" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(side) + "]";
}

void TMapEventsList::AddPar(const std::string &name, const std::string &value, const std::string &place) {
  Add(std::make_unique<TPar>(name + place, value));
}

bool TMapEventsList::Accepts(const std::string &name, const std::string &place) const {
  // With no place, only names not ending in ']' belong to the whole map, and an empty name does
  // too: "open[3,4]" is refused.
  if (place.empty()) return name.empty() || name.back() != ']';
  const size_t at = name.find(place);
  // Only the first occurrence counts: for "a[1,2]b[1,2]" and place "[1,2]", find gives 1, and 1 +
  // 5 is not 12, so the name is refused.
  return at != std::string::npos && at + place.size() == name.size();
}

std::string TMapEventsList::DisplayName(const std::string &name, const std::string &place) const {
  // Cuts as many characters as the place has without checking that they match it; a name shorter
  // than the place gives "".
  return name.size() >= place.size() ? name.substr(0, name.size() - place.size()) : std::string();
}

void TMapParList::ToTableAt(TPropertiesTable &table, const std::string &place) {
  TMapEventsList::ToTableAt(table, place);
  // Without an owner map there is no cursor cell, so no row is added.
  if (EditKind == kiObjects && OwnerMap) {
    const TMapCell &c = OwnerMap->Cells.Cell(OwnerMap->CursorX, OwnerMap->CursorY);
    table.AppendRecord("#orientation", std::to_string(c.Orientation));
  }
}

namespace {
// A number as the places write it: decimal, no sign, no leading zero, no spaces.
// Returns the position after it, or npos.
size_t ParsePlaceNumber(const std::string &s, size_t i, int64_t &value) {
  const size_t start = i;
  value = 0;
  // The ten-digit cap keeps the value far inside int64; an eleventh digit then fails the caller's
  // separator check.
  while (i < s.size() && s[i] >= '0' && s[i] <= '9' && i - start < 10) {
    value = value * 10 + (s[i] - '0');
    ++i;
  }
  if (i == start) return std::string::npos;
  // "07" is refused, since CellPlace never writes a leading zero.
  if (s[start] == '0' && i - start > 1) return std::string::npos;
  return i;
}
}  // namespace

void TMapMarks::AddName(const std::string &name) {
  // The search resumes after each '[', so "[[1,2]" still finds "[1,2]".
  for (size_t open = name.find('['); open != std::string::npos; open = name.find('[', open + 1)) {
    int64_t x = 0, y = 0, side = 0;
    size_t i = ParsePlaceNumber(name, open + 1, x);
    if (i == std::string::npos || i >= name.size() || name[i] != ',') continue;
    i = ParsePlaceNumber(name, i + 1, y);
    if (i == std::string::npos || i >= name.size()) continue;
    // Numbers no map can reach never mark anything (and must not alias a cell).
    if (x > 65535 || y > 65535) continue;
    if (name[i] == ']') {
      FCells.insert(Key(x, y, 7));
      continue;
    }
    if (name[i] != ',') continue;
    i = ParsePlaceNumber(name, i + 1, side);
    if (i == std::string::npos || i >= name.size() || name[i] != ']' || side > 3) continue;
    FSides.insert(Key(x, y, int(side)));
  }
}

void TMapMarks::Build(const TParList &list) {
  FCells.clear();
  FSides.clear();
  // A list holding only whole-map entries is not Empty, though it marks nothing.
  FEmpty = list.Count() == 0;
  for (int i = 0; i < list.Count(); ++i) AddName(list.Par(i)->Name);
}

TCellMarks CellMarks(const TMapMarks &marks, int x, int y, int kind) {
  TCellMarks m;
  if (marks.Empty() || kind >= 5) return m;
  if (kind == 1) {
    for (int s = 0; s < 4; ++s) m.Side[s] = marks.SideMarked(x, y, s);
  } else {
    m.Cell = marks.CellMarked(x, y);
  }
  return m;
}

TCellMarks CellMarks(const TParList &list, int x, int y, int kind) {
  TCellMarks m;
  if (list.Count() == 0 || kind >= 5) return m;
  const std::string cell = CellPlace(x, y);
  for (int i = 0; i < list.Count(); ++i) {
    const std::string &name = list.Par(i)->Name;
    // A cell needs one matching name, so the scan stops; the wall kind scans every name to set all
    // four sides.
    if (kind != 1) {
      if (name.find(cell) != std::string::npos) {
        m.Cell = true;
        break;
      }
    } else {
      for (int s = 0; s < 4; ++s)
        if (name.find(SidePlace(x, y, s)) != std::string::npos) m.Side[s] = true;
    }
  }
  return m;
}
