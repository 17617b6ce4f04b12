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
