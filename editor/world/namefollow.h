#pragma once
#include <string>
#include <vector>

class TListedItem;
class TMap;
class TParList;

// A parameter value that names a map or a library element, and what it
// becomes when that one is renamed.
struct TNameFollow {
  TParList *List = nullptr;      // the list holding the value
  TListedItem *Owner = nullptr;  // the element, map or placed thing owning List; none for the game parameters
  TMap *Map = nullptr;           // the map whose file holds the value (its own, or the one a thing lies on)
  std::string Param;             // its stored name, place included
  std::string Before, After;     // the whole values
};

struct TNameFollowPlan {
  std::vector<TNameFollow> Values;
  // Values in the game's shared library: counted, never changed (they are
  // not the project's to write).
  int SharedValues = 0;
};

// The values that follow when `element` (a map for kind 0, else an element of
// the library of browser kind 1..7) is renamed to `newName`: every value of a
// listed field of its kind, and for monster and NPC definitions the "parent"
// of the definitions beside it, in maps, placed things, the game parameters
// and the libraries. A value names it by its part before "," and "|", in any
// letter case; the rest of the value stays.
TNameFollowPlan PlanNameFollow(int kind, const TListedItem &element, const std::string &newName);

// Sets the values to After (or back to Before) where they still hold the
// other form; their owners hear of it and the maps holding them are marked
// modified.
void ApplyNameFollow(const std::vector<TNameFollow> &values, bool after);

// Where the planned values lie, in words: "maps Tarn and Village, the game
// parameters and 2 library elements".
std::string NameFollowPlaces(const std::vector<TNameFollow> &values);
