// Map file reading on arbitrary bytes: it must end normally or with EFileError
// (or a range, overflow or conversion error), never crash or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "defs/startupglobals.h"
#include "editor/world/dataset.h"
#include "editor/world/tmap.h"
#include "platform/savefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool ready = [] {
    LoadingShared = false;
    Walls = std::make_unique<TWalls>();
    Floors = std::make_unique<TFloors>();
    ItemDefs = std::make_unique<TItemsDef>();
    MonsterDefs = std::make_unique<TMonstersDef>();
    Maps = std::make_shared<TMapList>();
    for (const char *n : {"A", "B", "C"}) {
      Walls->Add(Walls->NewItem())->Name = n;
      Floors->Add(Floors->NewItem())->Name = n;
    }
    return true;
  }();
  (void)ready;
  TMap map(Maps.get());
  TZQFileStreamBinary stream(TInMemory{}, std::string(reinterpret_cast<const char *>(data), size));
  try {
    map.LoadFromStream(stream);
    TZQFileStreamBinary out{TInMemory{}};
    map.SaveToStream(out);
  } catch (const std::exception &) {
  }
  return 0;
}
