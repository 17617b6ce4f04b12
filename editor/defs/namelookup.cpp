#include "namelookup.h"

#include <cstdint>
#include <cstring>

#include "parlist.h"
#include "platform/textutil.h"

namespace {
// Eight bytes with a-z made upper case, the other bytes unchanged.
inline uint64_t UpperAZ8(uint64_t w) {
  constexpr uint64_t Ones = 0x0101010101010101ull, Highs = 0x8080808080808080ull;
  const uint64_t low7 = w & ~Highs;
  const uint64_t atLeastA = low7 + (0x80 - 'a') * Ones;
  const uint64_t aboveZ = low7 + (0x80 - 'z' - 1) * Ones;
  return w ^ ((atLeastA & ~aboveZ & ~w & Highs) >> 2);
}
}  // namespace

size_t TNameLookup::THash::operator()(std::string_view s) const {
  // Folded a-z, so names differing only in a-z case collide on purpose; eight
  // bytes a step, since a project load looks up a hundred thousand names.
  uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
  auto mix = [&h](uint64_t w) {
    h = (h ^ UpperAZ8(w)) * 0xFF51AFD7ED558CCDull;
    h ^= h >> 32;
  };
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    mix(w);
  }
  if (i < s.size()) {
    uint64_t w = 0;  // the tail, padded with zeros
    std::memcpy(&w, s.data() + i, s.size() - i);
    mix(w);
  }
  return size_t(h);
}

bool TNameLookup::TEqual::operator()(std::string_view a, std::string_view b) const {
  // Names are nearly always written as the list writes them.
  return a == b || SameText(a, b);
}

TNameLookup::TNameLookup(const TLoadSaveList *list) {
  if (!list || list->FLookup) return;
  FList = list;
  FFirst.reserve(size_t(list->Count()));
  for (int i = 0; i < list->Count(); ++i) FFirst.emplace(list->Items(i)->Name, i);
  list->FLookup = this;
}

TNameLookup::~TNameLookup() {
  if (FList && FList->FLookup == this) FList->FLookup = nullptr;
}

int TNameLookup::Find(std::string_view name) const {
  const auto it = FFirst.find(name);
  return it == FFirst.end() ? -1 : it->second;
}
