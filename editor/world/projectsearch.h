#pragma once
#include <string>
#include <vector>

#include "projectcheck.h"

class TListedItem;
class TMap;

// A place found by a usage search or a text search, with a short note of what
// is there ("holds the floor", "parameter lair", the line of code).
struct TFoundPlace {
  TProblemPlace Place;
  std::string What;
};

// Everything of the project that uses a library element (kind 1..7) or a map
// (kind 0): the map cells and wall sides that hold it, the placed things made
// from it, every parameter value of an element, map or placed thing that names
// it, and every event whose code names it in a string. Reads the data set.
std::vector<TFoundPlace> FindUsages(int kind, const TListedItem &element);

// Text search over element names, parameter values, event names and event
// code of the whole project (libraries, names lists, game parameters, maps with
// their placed things, placed NPCs). Letter case of a-z is ignored unless
// `caseSensitive`; `wholeWord` wants no letter, digit or "_" either side.
// At most `limit` places are returned; `truncated` tells when more matched.
struct TSearchOptions {
  bool CaseSensitive = false;
  bool WholeWord = false;
  size_t Limit = 5000;
};
std::vector<TFoundPlace> SearchProject(const std::string &text, const TSearchOptions &options, bool *truncated = nullptr);

// Where `text` occurs in `in` from `from` on, under the options; npos if nowhere.
size_t FindText(const std::string &in, const std::string &text, size_t from, const TSearchOptions &options);

// One changed cell of a replacement.
struct TCellReplacement {
  TMap *Map = nullptr;
  int X = 0, Y = 0;
  int Side = -1;     // walls: the side; -1 for the other layers
  uint8_t Before = 0, After = 0;
};
// Layer kind 1 walls, 2 floors, 3 ceilings, 4 objects: every cell byte of every
// map inside its size that holds library position `from` gets position `to`.
// Returns the bytes changed (for undo); the maps changed are marked Modified.
std::vector<TCellReplacement> ReplaceInAllMaps(int kind, int from, int to);
