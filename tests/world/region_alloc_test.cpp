// The clipboard reader takes data from any program: what it allocates must
// follow what the data holds, not what its counts claim. The largest single
// request made while reading is watched through the program's operator new.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <gtest/gtest.h>
#include <new>
#include <ostream>
#include <string>

#include "world/regionclipboard.h"

namespace {
std::atomic<bool> Watching{false};
std::atomic<size_t> Largest{0};
}  // namespace

void *operator new(size_t size) {
  if (Watching.load(std::memory_order_relaxed)) {
    size_t seen = Largest.load(std::memory_order_relaxed);
    while (size > seen && !Largest.compare_exchange_weak(seen, size)) {
    }
  }
  if (void *p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
// Every form that pairs with these is replaced too, so whatever allocates
// through one frees through its match (the aligned forms stay the library's).
void *operator new[](size_t size) { return ::operator new(size); }
void *operator new(size_t size, const std::nothrow_t &) noexcept {
  try {
    return ::operator new(size);
  } catch (...) {
    return nullptr;
  }
}
void *operator new[](size_t size, const std::nothrow_t &) noexcept { return ::operator new(size, std::nothrow); }
void operator delete(void *p) noexcept { std::free(p); }
void operator delete[](void *p) noexcept { std::free(p); }
void operator delete(void *p, size_t) noexcept { std::free(p); }
void operator delete[](void *p, size_t) noexcept { std::free(p); }
void operator delete(void *p, const std::nothrow_t &) noexcept { std::free(p); }
void operator delete[](void *p, const std::nothrow_t &) noexcept { std::free(p); }

namespace {
std::string U16(int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
std::string U32(uint32_t v) { return U16(int(v & 0xFFFF)) + U16(int(v >> 16)); }
std::string Str(const std::string &s) { return U32(uint32_t(s.size())) + s; }
// A 2 x 1 region with no names and empty cells, up to its items.
std::string UpToItems() {
  return "TVMR" + U16(1) + U16(2) + U16(1) + Str("m") + U16(0) + U16(0) + U16(0) + U16(0) + std::string(16, '\0');
}
std::string None() { return U32(0); }

struct TClaim {
  const char *Name;
  // The region's bytes up to the count, and the count's element size at least.
  std::string Before;
  size_t MinBytes;
  size_t Cap;  // the most the reader takes of this count
  std::string Message;
};
void PrintTo(const TClaim &c, std::ostream *os) { *os << c.Name; }
// What a name whose length reads as 0xFFFFFFFF is refused with.
std::string LongName(const std::string &what) { return what + " of 4294967295 bytes is too long"; }

// Largest allocation while reading `bytes`, which must be refused with `message`.
size_t LargestWhileRefusing(const std::string &bytes, const std::string &message) {
  Largest = 0;
  Watching = true;
  try {
    RegionFromBytes(bytes);
    ADD_FAILURE() << "accepted";
  } catch (const ERegionFormat &e) {
    Watching = false;
    EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
  }
  Watching = false;
  return Largest;
}

class RegionClaims : public ::testing::TestWithParam<TClaim> {};

// A count that claims as many elements as 1 MiB of 0xFF bytes after it could
// hold: the first element is refused, and nothing near the claim was made.
TEST_P(RegionClaims, ACountIsNotAllocatedBeforeItsElementsAreRead) {
  const TClaim &c = GetParam();
  const size_t room = size_t(1) << 20;
  const std::string bytes = c.Before + U32(uint32_t(std::min(room / c.MinBytes, c.Cap))) + std::string(room, '\xFF');
  const size_t largest = LargestWhileRefusing(bytes, c.Message);
  // The data itself is copied once at most (the error names nothing of it).
  EXPECT_LT(largest, 64 * 1024u) << "for " << bytes.size() << " bytes of data";
}

const size_t Pars = RegionMaxBytes;
const std::string Item = U16(0) + U16(0);
const std::string Area = U16(0) + U16(0) + U16(0) + U16(0);

INSTANTIATE_TEST_SUITE_P(
    Counts, RegionClaims,
    ::testing::Values(
        TClaim{"ItemParameters", UpToItems() + U32(1) + Item, 8, Pars, LongName("parameter or event name")},
        TClaim{"Monsters", UpToItems() + None(), 16, 65535, "an area outside the region"},
        TClaim{"MonsterEvents", UpToItems() + None() + U32(1) + Area + None(), 8, Pars, LongName("parameter or event name")},
        TClaim{"NPCs", UpToItems() + None() + None(), 24, 65535, LongName("NPC name")},
        TClaim{"Events", UpToItems() + None() + None() + None(), 13, Pars, LongName("event or parameter name")},
        TClaim{"MapParameters", UpToItems() + None() + None() + None() + None(), 13, Pars,
               LongName("event or parameter name")}),
    [](const auto &info) { return std::string(info.param.Name); });
}  // namespace
