/*
 * Describes each hideable map-view layer once, in the ViewLayers table, and converts sets of
 * hidden layers to and from text through it. Both the stored words and the captions come out in
 * table order.
 */
#include "viewlayers.h"

#include <sstream>

// The table order is the order of stored and displayed words; the last field is the edit kind, -1
// where no kind places the layer.
const std::array<TViewLayerInfo, ViewLayerCount> ViewLayers = {{
    {vlWalls, "walls", "Walls", 1},
    {vlFloors, "floors", "Floors", 2},
    {vlCeilings, "ceilings", "Ceilings", 3},
    {vlObjects, "objects", "Objects", 4},
    {vlItems, "items", "Items", 5},
    {vlMonsters, "monsters", "Monsters", 6},
    {vlNPCs, "npcs", "NPCs", 7},
    {vlEventMarks, "marks", "Event marks", -1},
    {vlGrid, "grid", "Cell grid", -1},
}};

TLayerSet LayerOfKind(int kind) {
  for (const TViewLayerInfo &l : ViewLayers)
    if (l.Kind == kind) return l.Layer;
  // A kind matching no entry gives the empty set.
  return 0;
}

namespace {
// field selects the column to join, so one loop serves both the keys and the captions.
std::string Join(TLayerSet hidden, const char *TViewLayerInfo::*field, const char *separator) {
  std::string out;
  for (const TViewLayerInfo &l : ViewLayers) {
    if (!(hidden & l.Layer)) continue;
    if (!out.empty()) out += separator;
    out += l.*field;
  }
  return out;
}
}  // namespace

std::string HiddenLayersText(TLayerSet hidden) { return Join(hidden, &TViewLayerInfo::Key, ","); }

std::string HiddenLayerCaptions(TLayerSet hidden) { return Join(hidden, &TViewLayerInfo::Caption, ", "); }

TLayerSet HiddenLayersFromText(const std::string &text) {
  TLayerSet hidden = 0;
  std::istringstream in(text);
  std::string word;
  while (std::getline(in, word, ',')) {
    // Only spaces are trimmed, and an empty or all-space word (as from ",,") is skipped: " walls ,
    // grid" gives vlWalls | vlGrid.
    const size_t a = word.find_first_not_of(' '), b = word.find_last_not_of(' ');
    if (a == std::string::npos) continue;
    word = word.substr(a, b - a + 1);
    for (const TViewLayerInfo &l : ViewLayers)
      if (word == l.Key) hidden |= l.Layer;
  }
  return hidden;
}
