// The reader of map regions on the clipboard, on arbitrary bytes: it must end
// normally or with ERegionFormat, never crash, hang or allocate what a damaged
// count says. What it accepts must write back to the same bytes, survive the
// turns and paste onto a small map.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "defs/startupglobals.h"
#include "world/dataset.h"
#include "world/regionclipboard.h"
#include "world/regionedit.h"
#include "world/tmap.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool ready = [] {
    LoadingShared = false;
    Walls = std::make_unique<TWalls>();
    Floors = std::make_unique<TFloors>();
    Ceilings = std::make_unique<TCeilings>();
    Objects = std::make_unique<TObjects>();
    ItemDefs = std::make_unique<TItemsDef>();
    MonsterDefs = std::make_unique<TMonstersDef>();
    NPCDefs = std::make_unique<TNPCsDef>();
    Maps = std::make_shared<TMapList>();
    PlacedNPCs = std::make_shared<TNPCsList>();
    for (const char *n : {"Stone", "Sand", "Orc", "Sword"}) {
      Walls->Add(Walls->NewItem())->Name = n;
      Floors->Add(Floors->NewItem())->Name = n;
      ItemDefs->Add(ItemDefs->NewItem())->Name = n;
      MonsterDefs->Add(MonsterDefs->NewItem())->Name = n;
    }
    return true;
  }();
  (void)ready;
  const std::string_view bytes(reinterpret_cast<const char *>(data), size);
  TMapRegion region;
  try {
    region = RegionFromBytes(bytes);
  } catch (const ERegionFormat &) {
    return 0;
  }
  if (RegionToBytes(region) != bytes) std::abort();
  region.RotateClockwise();
  region.FlipLeftRight();
  auto map = TMap::CreateNew("m", Maps.get(), 8, 8);
  TPasteResult r = PasteRegion(region, *map, -2, 5, TNameClash::KeepBoth, [](const TMissingElement &) {
    return TMissingAnswer{TMissingAnswer::Use, 0};
  });
  r.Change->Undo();
  if (map->Items->Count() != 0 || map->Events->Count() != 0 || PlacedNPCs->Count() != 0) std::abort();
  return 0;
}
