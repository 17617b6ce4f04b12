#include "namelookup.h"

#include "parlist.h"
#include "platform/textutil.h"

size_t TNameLookup::THash::operator()(std::string_view s) const {
  // FNV-1a over the folded bytes, so names differing only in a-z case collide on purpose.
  size_t h = 1469598103934665603ull;
  for (char c : s) h = (h ^ uint8_t(UpperAZ(c))) * 1099511628211ull;
  return h;
}

bool TNameLookup::TEqual::operator()(std::string_view a, std::string_view b) const { return SameText(a, b); }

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
