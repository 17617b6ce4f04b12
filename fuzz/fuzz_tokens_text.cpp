// Text-form token files: single tokens (with and without comment skipping) and
// parameter lists read until the data ends. A list read from any bytes must
// save and read back unchanged.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "defs/parlist.h"
#include "defs/zqfilestream.h"

namespace {
using Pairs = std::vector<std::pair<std::string, std::string>>;
Pairs PairsOf(const TParList &l) {
  Pairs r;
  for (int i = 0; i < l.Count(); ++i) r.emplace_back(l.Par(i)->Name, l.Par(i)->Value);
  return r;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  const std::string bytes(reinterpret_cast<const char *>(data), size);
  {
    TZQFileStream s{TInMemory{}, bytes};
    bool comments = false;
    while (!s.AtEnd()) {
      const std::string t = comments ? s.ReadCommentedToken() : s.ReadToken();
      if (t.find(char(TokenEnd)) != std::string::npos) std::abort();
      if (!t.empty() && (t.front() == ' ' || t.back() == '\n')) std::abort();
      comments = !comments;
    }
  }
  TZQFileStream s{TInMemory{}, bytes};
  while (!s.AtEnd()) {
    TParList l("fuzz");
    l.LoadFromStream(s);
    TZQFileStream w{TInMemory{}};
    l.SaveToStream(w);
    TZQFileStream r{TInMemory{}, w.Bytes()};
    TParList back("fuzz");
    back.LoadFromStream(r);
    if (PairsOf(back) != PairsOf(l) || !r.AtEnd()) std::abort();
  }
  return 0;
}
