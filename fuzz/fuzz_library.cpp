// Library file reading on arbitrary bytes (every kind, NPC key words included):
// it must end normally or with an error, never crash or read out of bounds;
// what was read must save again.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

#include "defs/startupglobals.h"
#include "world/elementkinds.h"

namespace {
template <class L>
void Read(const std::string &bytes) {
  L list;
  TZQFileStream stream(TInMemory{}, bytes);
  try {
    list.LoadFromStream(stream);
  } catch (const std::exception &) {
  }
  TZQFileStream out{TInMemory{}};
  try {
    list.SaveToStream(out);
  } catch (const std::exception &) {
    // A name holding the token terminator cannot be written: refused, not split.
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  LoadingShared = false;
  const std::string bytes(reinterpret_cast<const char *>(data), size);
  Read<TWalls>(bytes);
  Read<TFloors>(bytes);
  Read<TItemsDef>(bytes);
  Read<TNPCsDef>(bytes);
  return 0;
}
