// Length-prefixed token files: the byte, word and token primitives the map
// format mixes, and parameter lists read until the data ends. A list read from
// any bytes must save and read back unchanged, byte for byte.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "defs/parlist.h"
#include "defs/zqfilestream.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (size == 0) return 0;
  const std::string bytes(reinterpret_cast<const char *>(data + 1), size - 1);
  {
    // The first byte picks the order of primitives, as a map file would.
    TZQFileStreamBinary s{TInMemory{}, bytes};
    unsigned plan = data[0];
    while (!s.AtEnd()) {
      const int64_t before = s.Position();
      switch (plan & 3) {
        case 0: s.ReadByte(); break;
        case 1: s.ReadWord(); break;
        default: {
          const std::string t = s.ReadToken();
          if (t.size() > 65535) std::abort();
          break;
        }
      }
      if (s.Position() < before || s.Position() > s.Size()) std::abort();
      plan = (plan >> 2) | ((plan & 3) << 6);
    }
  }
  TZQFileStreamBinary s{TInMemory{}, bytes};
  size_t consumed = 0;
  while (!s.AtEnd()) {
    const int64_t start = s.Position();
    TParList l("fuzz");
    l.LoadFromStream(s);
    TZQFileStreamBinary w{TInMemory{}};
    l.SaveToStream(w);
    TZQFileStreamBinary r{TInMemory{}, w.Bytes()};
    TParList back("fuzz");
    back.LoadFromStream(r);
    if (back.Count() != l.Count() || !r.AtEnd()) std::abort();
    for (int i = 0; i < l.Count(); ++i)
      if (back.Par(i)->Name != l.Par(i)->Name || back.Par(i)->Value != l.Par(i)->Value) std::abort();
    consumed += size_t(s.Position() - start);
  }
  if (consumed != bytes.size()) std::abort();
  return 0;
}
