/*
 * Keeps drawn map blocks in a least-recently-used list bounded by a byte budget. FLru holds the
 * blocks most recent first, and FIndex finds a key's list entry. FBytes is the sum of BlockBytes
 * over the held blocks, and Block, Erase and Clear keep it in step. One cache serves the program
 * through MapBlocks, and ForgetMapBlocks drops all blocks of one map.
 */
#include "mapblockcache.h"

#include <functional>

size_t TMapBlockCache::TKeyHash::operator()(const TKey &k) const {
  size_t h = std::hash<const void *>()(k.Map);
  // Mixes every key field in by multiply-and-xor, so keys that differ in any one field usually get
  // different hashes.
  for (int v : {k.Kind, k.Zoom, int(k.NoFloors), int(k.WithAreas), k.BlockX, k.BlockY, int(k.Hidden)})
    h = h * 1000003u ^ std::hash<int>()(v);
  return h;
}

size_t TMapBlockCache::BlockBytes(const TBlock &b) {
  // The few monster areas a block may keep are not worth counting (and would
  // change the count while the block is kept).
  return size_t(b.Image.sizeInBytes()) + b.Looks.size() * sizeof(TCellLook) + b.Composed.size() +
         b.Verified.size() + b.Cells.size() * sizeof(TMapCell);
}

TMapBlockCache::TBlock &TMapBlockCache::Block(const TKey &key, int edge, int cellSize) {
  if (auto it = FIndex.find(key); it != FIndex.end()) {
    // A hit moves the entry to the front without copying it; a miss builds a blank block of edge x
    // edge cells.
    FLru.splice(FLru.begin(), FLru, it->second);
    return it->second->second;
  }
  TBlock block;
  block.Image = QImage(edge * cellSize, edge * cellSize, QImage::Format_RGB32);
  block.Looks.assign(size_t(edge) * size_t(edge), TCellLook{});
  block.Composed.assign(size_t(edge) * size_t(edge), 0);
  block.Verified.assign(size_t(edge) * size_t(edge), 0);
  block.Cells.assign(size_t(edge) * size_t(edge), TMapCell{});
  const size_t bytes = BlockBytes(block);
  // Room is made before insertion. If the new block alone exceeds the budget, the list empties and
  // the new block is kept anyway.
  Evict(bytes);
  FLru.emplace_front(key, std::move(block));
  FIndex.emplace(key, FLru.begin());
  FBytes += bytes;
  return FLru.front().second;
}

void TMapBlockCache::Evict(size_t incoming) {
  while (!FLru.empty() && FBytes + incoming > FBudget) Erase(std::prev(FLru.end()));
}

void TMapBlockCache::Erase(std::list<TEntry>::iterator it) {
  // FBytes stays exact because BlockBytes gives the same figure here as when the block was
  // inserted.
  FBytes -= BlockBytes(it->second);
  FIndex.erase(it->first);
  FLru.erase(it);
}

void TMapBlockCache::Forget(const void *map) {
  for (auto it = FLru.begin(); it != FLru.end();) {
    // next is taken first because Erase invalidates it.
    auto next = std::next(it);
    if (it->first.Map == map) Erase(it);
    it = next;
  }
}

void TMapBlockCache::Clear() {
  FLru.clear();
  FIndex.clear();
  FBytes = 0;
}

void TMapBlockCache::SetBudget(size_t bytes) {
  FBudget = bytes;
  Evict(0);
}

namespace {
// Maps held by globals are destroyed after the cache when the program ends.
bool CacheAlive = false;
struct TCacheHolder {
  TCacheHolder() { CacheAlive = true; }
  ~TCacheHolder() { CacheAlive = false; }
  TMapBlockCache Cache;
};
}  // namespace

TMapBlockCache &MapBlocks() {
  static TCacheHolder holder;
  return holder.Cache;
}

void ForgetMapBlocks(const void *map) {
  // After the holder is destroyed, MapBlocks would return a destroyed cache, so calls made then do
  // nothing.
  if (CacheAlive) MapBlocks().Forget(map);
}
