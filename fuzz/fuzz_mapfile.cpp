// Map file reading on arbitrary bytes: it must end normally or with EFileError
// (or a range, overflow or conversion error), never crash or read out of bounds.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "defs/startupglobals.h"
#include "world/dataset.h"
#include "world/tmap.h"
#include "platform/savefile.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static bool ready = [] {
    LoadingShared = false;
    NewLibraries();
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
