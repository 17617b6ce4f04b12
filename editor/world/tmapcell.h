#pragma once
#include <cstdint>

// One map cell: each layer byte holds a library position + 1, 0 for none.
// Wall sides: 0 top, 1 right, 2 bottom, 3 left.
struct TMapCell {
  uint8_t Wall[4] = {0, 0, 0, 0};
  uint8_t Floor = 0;
  uint8_t Ceiling = 0;
  uint8_t Object = 0;
  uint8_t Orientation = 0;
  uint8_t ItemCount = 0;  // derived from the map's items, never stored
};

constexpr int MaxMapSize = 256;

// The four layers of a cell. A layer's number is also the order in which its
// library, the map files' name tables and the history address it.
enum TCellLayer : int { clWalls = 0, clFloors = 1, clCeilings = 2, clObjects = 3 };
constexpr TCellLayer CellLayers[4] = {clWalls, clFloors, clCeilings, clObjects};

// The byte of a layer in a cell; `side` picks the wall (0..3).
inline uint8_t &LayerByte(TMapCell &c, TCellLayer layer, int side = 0) {
  switch (layer) {
    case clWalls: return c.Wall[side & 3];
    case clFloors: return c.Floor;
    case clCeilings: return c.Ceiling;
    default: return c.Object;
  }
}
