#pragma once
#include <QImage>
#include <QPoint>
#include <QRect>
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <list>
#include <unordered_map>
#include <vector>

#include "tmapcell.h"

// Cells composed by the cached map drawing, kept between paints so that a
// repaint copies finished pixels instead of composing every cell again. Cells
// are kept in square blocks (one image each) per map, edit kind, zoom and floor
// switch. Each cell remembers the look it was composed for; a cell whose look
// differs now is composed again. Comparing looks, rather than relying on every
// change to announce itself, keeps a stale block from ever being shown.

// What decides the looks of a block's cells besides their bytes, where the
// cursor is and the block's place on the canvas: compared whole, so that a
// block found current at one paint is copied at the next without looking at
// each cell again.
struct TBlockInputs {
  int SizeX = 0, SizeY = 0;
  uint64_t Events = 0, Params = 0;  // revisions of the lists whose names mark places
  uint64_t Libraries[4] = {};       // revisions of walls, floors, ceilings, objects
  uint64_t Pictures = 0;            // PatternPicturesRevision
  bool Direct = false;              // DirectDraw
  bool operator==(const TBlockInputs &) const = default;
};

// Everything that decides the pixels of one composed cell, besides what the
// block is kept for (map, kind, zoom, floor switch) and the button face colour.
struct TCellLook {
  // Keys (QImage::cacheKey) of the renderings drawn: floor or ceiling, object,
  // walls of sides 0..3, the first item's picture; 0 where nothing is drawn.
  uint64_t Pictures[7] = {};
  uint8_t Bytes[9] = {};  // the cell: walls, floor, ceiling, object, orientation, item count
  uint8_t Cursor = 0;     // 0 off the cursor, else 1 + the cursor side (clamped to 0..4)
  uint16_t Marks = 0;     // bits 0..4 events (sides 0..3, cell), bits 5..9 parameters
  bool operator==(const TCellLook &) const = default;
};

// A monster area's rectangle as it is drawn (GdiRectangle), corners in the
// order the area gives them.
struct TAreaRect {
  int X1, Y1, X2, Y2;
  bool operator==(const TAreaRect &) const = default;
  // The pixels it covers (fill and outline).
  QRect Covered() const {
    return QRect(QPoint(std::min(X1, X2), std::min(Y1, Y2)), QPoint(std::max(X1, X2) - 1, std::max(Y1, Y2) - 1));
  }
};

class TMapBlockCache {
public:
  struct TKey {
    const void *Map = nullptr;
    int Kind = 0;
    int Zoom = 0;
    bool NoFloors = false;
    bool WithAreas = false;  // monster areas drawn over the cells
    int BlockX = 0, BlockY = 0;
    uint16_t Hidden = 0;  // the layers left out (viewlayers.h)
    bool operator==(const TKey &) const = default;
  };
  struct TBlock {
    QImage Image;  // opaque; the block's top row of cells first
    QRgb Face = 0;  // the button face colour the cells were composed with
    std::vector<TCellLook> Looks;  // by (x, y) within the block, x outer
    std::vector<uint8_t> Composed; // 0: never composed, or composed for one paint only
    // With monster areas: those over the block (as drawn, in order) and the
    // hatch's brush origin they were drawn with.
    std::vector<TAreaRect> Areas;
    QPoint HatchOrigin;
    QPoint Origin;  // the block's place on the canvas when the areas were drawn
    // Cells whose look was found for `Inputs`, the cursor at (CursorX,
    // CursorY, CursorSide) and the bytes kept in `Cells`: while these hold,
    // the cell is current without finding its look again.
    std::vector<uint8_t> Verified;  // x outer, like Looks
    std::vector<TMapCell> Cells;
    TBlockInputs Inputs;
    int CursorX = -1, CursorY = -1, CursorSide = 0;
  };

  // The budget of all blocks of all maps together.
  static constexpr size_t DefaultBudget = size_t(64) << 20;

  // The block for `key`, made blank (no cell composed) when missing, then the
  // most recently used. `edge` cells a side of `cellSize` pixels each. Blocks
  // used least recently are dropped while the total would exceed the budget;
  // the returned one stays valid until the next call.
  TBlock &Block(const TKey &key, int edge, int cellSize);
  // Drops every block of a map (a map being destroyed).
  void Forget(const void *map);
  void Clear();
  size_t Bytes() const { return FBytes; }
  size_t BlockCount() const { return FIndex.size(); }
  size_t Budget() const { return FBudget; }
  void SetBudget(size_t bytes);

private:
  struct TKeyHash {
    size_t operator()(const TKey &k) const;
  };
  using TEntry = std::pair<TKey, TBlock>;
  static size_t BlockBytes(const TBlock &b);
  void Evict(size_t incoming);
  void Erase(std::list<TEntry>::iterator it);

  std::list<TEntry> FLru;  // most recently used first
  std::unordered_map<TKey, std::list<TEntry>::iterator, TKeyHash> FIndex;
  size_t FBytes = 0;
  size_t FBudget = DefaultBudget;
};

// The one cache of the process (maps are painted on the GUI thread only).
TMapBlockCache &MapBlocks();
// Forget on that cache, if it still exists (a map may outlive it at exit).
void ForgetMapBlocks(const void *map);
