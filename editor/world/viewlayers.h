#pragma once
#include <array>
#include <cstdint>
#include <string>

// The layers of the map view a designer may show or hide. A set of them is a
// bit mask of hidden layers, so that "nothing hidden" is 0 and a painting call
// that does not care keeps its old meaning.
enum TViewLayer : uint16_t {
  vlWalls = 1 << 0,
  vlFloors = 1 << 1,
  vlCeilings = 1 << 2,
  vlObjects = 1 << 3,
  vlItems = 1 << 4,
  vlMonsters = 1 << 5,  // the placed monsters and their areas
  vlNPCs = 1 << 6,
  vlEventMarks = 1 << 7,  // cells and sides that carry events or parameters
  vlGrid = 1 << 8,        // the cell outlines
};
using TLayerSet = uint16_t;

struct TViewLayerInfo {
  TViewLayer Layer;
  const char *Key;      // its word in the stored set
  const char *Caption;  // as the menu and the layer bar show it
  int Kind;             // the edit kind that places it; -1 for none
};
constexpr int ViewLayerCount = 9;
extern const std::array<TViewLayerInfo, ViewLayerCount> ViewLayers;

// The layer the edit kind places (walls for the wall kind...); 0 for the maps kind.
TLayerSet LayerOfKind(int kind);
// The stored form: the hidden layers' words in layer order, separated by ",".
std::string HiddenLayersText(TLayerSet hidden);
// Unknown words are skipped, so a set written by a later version still reads.
TLayerSet HiddenLayersFromText(const std::string &text);
// The captions of the hidden layers in layer order, separated by ", " (for messages).
std::string HiddenLayerCaptions(TLayerSet hidden);
