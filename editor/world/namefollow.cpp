/*
 * Finds and applies the parameter values that must change along with a renamed map or library
 * element. PlanNameFollow scans every parameter list the project holds and records each value
 * whose key part matches the old name under a qualifying field. Those lists are the library
 * elements, each map's own parameters, items and monsters, the placed NPCs and the game
 * parameters. ApplyNameFollow replays the records in either direction, and NameFollowPlaces puts
 * their places into words. A plan holds raw list, owner and map pointers, so it is only meaningful
 * while those objects still exist.
 */
#include "namefollow.h"

#include <algorithm>
#include <set>

#include "dataset.h"
#include "defs/fields.h"
#include "defs/valuedefs.h"
#include "elementkinds.h"
#include "platform/textutil.h"
#include "tmap.h"
#include "tplaced.h"

namespace {

// The listed field kind (KindLists position) whose values name an element of browser kind `kind`.
int ListedKindOf(int kind) {
  // The default -1 fails scan's listed >= 0 test, so for such a kind only the monster and NPC
  // parent rule can make a value follow.
  switch (kind) {
    case kiMaps: return 6;
    case kiWalls: return 2;
    case kiFloors: return 3;
    case kiCeilings: return 4;
    case kiItems: return 0;
    case kiMonsters: return 1;
    case kiNPCs: return 5;
    default: return -1;  // objects have no listed field kind
  }
}

// The part of a value that names an element, as a listed field judges it.
size_t KeyLength(const std::string &value) {
  // Example: "Tarn,3|x" gives 4, so only "Tarn" is compared; a value with neither separator is
  // taken whole.
  return std::min({value.find(','), value.find('|'), value.size()});
}

// The field a stored name of `list` has, its place (if any) taken off.
TField *FieldOf(const TParList &list, const std::string &stored) {
  // Without value definitions no field is found, and a value can then follow only through the
  // parent rule.
  if (!ValList) return nullptr;
  std::string bare = stored, place;
  // A trailing [...] is the place: "door[3,4]" looks up "door" under the definition that "[3,4]"
  // selects.
  if (!bare.empty() && bare.back() == ']')
    if (const size_t open = bare.rfind('['); open != std::string::npos) {
      place = bare.substr(open);
      bare.resize(open);
    }
  return ValList->GetField(list.DefinitionKey(place), bare);
}

}  // namespace

TNameFollowPlan PlanNameFollow(int kind, const TListedItem &element, const std::string &newName) {
  TNameFollowPlan plan;
  const int listed = ListedKindOf(kind);
  const std::string &old = element.Name;
  // The name test is exact, so a rename that changes only the letter case still plans the values
  // that name it.
  if (old.empty() || newName == old) return plan;
  // Monster and NPC definitions hang under each other by "parent".
  TListedList *parentLibrary = kind == kiMonsters || kind == kiNPCs ? LibraryOfKind(kind) : nullptr;
  // The parent rule applies only when the element is owned by that library's list.
  if (parentLibrary && element.OwnerList != parentLibrary) parentLibrary = nullptr;

  auto scan = [&](TParList *list, TListedItem *owner, TMap *map, bool inLibrary) {
    for (int i = 0; list && i < list->Count(); ++i) {
      const TPar *p = list->Par(i);
      const size_t key = KeyLength(p->Value);
      // Length first, then a case-blind compare of the key: "tarn|2" matches the old name "Tarn",
      // while "Tarnish" fails on length.
      if (key != old.size() || !SameText(std::string_view(p->Value).substr(0, key), old)) continue;
      bool follows = false;
      if (auto *field = dynamic_cast<TListedField *>(FieldOf(*list, p->Name)); field && field->Kind == listed && listed >= 0)
        follows = true;
      // Parent rule: only in library lists, only for an owner in the same library, and only for
      // the exact parameter name "parent".
      if (inLibrary && parentLibrary && owner && owner->OwnerList == parentLibrary && p->Name == "parent") follows = true;
      if (!follows) continue;
      // Checked after the match, so the count covers only values that would really follow.
      if (owner && owner->Shared) {
        ++plan.SharedValues;
        continue;
      }
      // Everything past the key stays: "Tarn|2" renamed to "Dale" becomes "Dale|2".
      plan.Values.push_back(TNameFollow{list, owner, map, p->Name, p->Value, newName + p->Value.substr(key)});
    }
  };
  // Records come in this order: libraries, then per map its own parameters, items and monsters,
  // then placed NPCs, then the game parameters.
  for (int k = kiWalls; k <= kiNPCs; ++k)
    if (TListedList *library = LibraryOfKind(k))
      for (int i = 0; i < library->Count(); ++i) scan(library->Item(i)->Params.get(), library->Item(i), nullptr, true);
  // Map records carry their map, so applying them marks that map modified.
  if (Maps)
    for (int m = 0; m < Maps->Count(); ++m) {
      TMap *map = Maps->Map(m);
      scan(map->Params.get(), map, map, false);
      for (int i = 0; i < map->Items->Count(); ++i) scan(map->Items->Item(i)->Params.get(), map->Items->Item(i), map, false);
      for (int i = 0; i < map->Monsters->Count(); ++i)
        scan(map->Monsters->Monster(i)->Params.get(), map->Monsters->Monster(i), map, false);
    }
  if (PlacedNPCs)
    for (int i = 0; i < PlacedNPCs->Count(); ++i) scan(PlacedNPCs->NPC(i)->Params.get(), PlacedNPCs->NPC(i), nullptr, false);
  if (GameParams) scan(GameParams.get(), nullptr, nullptr, false);
  return plan;
}

// Each record is found again by parameter name and exact current value, and only the first such
// entry in its list changes. A value edited since planning no longer matches and is left alone.
void ApplyNameFollow(const std::vector<TNameFollow> &values, bool after) {
  for (const TNameFollow &f : values) {
    const std::string &from = after ? f.Before : f.After, &to = after ? f.After : f.Before;
    for (int i = 0; f.List && i < f.List->Count(); ++i) {
      TPar *p = f.List->Par(i);
      if (p->Name != f.Param || p->Value != from) continue;
      p->Value = to;
      if (f.Owner) f.Owner->ParamChanged(p->Name, to);
      if (f.Map) f.Map->Modified = true;
      break;
    }
  }
}

// A record with a map counts as that map, whoever owns it. One without an owner counts as the game
// parameters, and one owned by a placed NPC as the placed NPCs. Any other owner is one library
// element, however many of its values change.
std::string NameFollowPlaces(const std::vector<TNameFollow> &values) {
  std::set<std::string, bool (*)(const std::string &, const std::string &)> maps(
      [](const std::string &a, const std::string &b) { return CompareText(a, b) < 0; });
  bool game = false, npcs = false;
  std::set<const TListedItem *> elements;
  for (const TNameFollow &f : values) {
    if (f.Map) maps.insert(f.Map->Name);
    else if (!f.Owner) game = true;
    else if (PlacedNPCs && f.Owner->OwnerList == PlacedNPCs.get()) npcs = true;
    else elements.insert(f.Owner);
  }
  std::vector<std::string> parts;
  if (!maps.empty()) {
    std::string m = maps.size() == 1 ? "map " : "maps ";
    size_t n = 0;
    for (const std::string &name : maps) {
      // Commas, and "and" before the last: three maps A, B and C give "maps A, B and C". Names are
      // sorted and deduplicated case-blind.
      if (n > 0) m += n + 1 == maps.size() ? " and " : ", ";
      m += name;
      ++n;
    }
    parts.push_back(m);
  }
  if (npcs) parts.push_back("the placed NPCs");
  if (game) parts.push_back("the game parameters");
  if (!elements.empty())
    parts.push_back(std::to_string(elements.size()) + (elements.size() == 1 ? " library element" : " library elements"));
  std::string out;
  for (size_t i = 0; i < parts.size(); ++i) {
    if (i > 0) out += i + 1 == parts.size() ? " and " : ", ";
    out += parts[i];
  }
  return out;
}
