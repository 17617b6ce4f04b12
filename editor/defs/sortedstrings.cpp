/*
 * Keeps FItems ordered by CompareText, so Add and IndexOf can binary search. The lower bound is
 * where an equal text would sit, so one comparison there decides whether the text is present.
 */
#include "sortedstrings.h"

#include <algorithm>

#include "platform/textutil.h"

static std::vector<std::string>::const_iterator LowerBound(const std::vector<std::string> &v, const std::string &t) {
  return std::lower_bound(v.begin(), v.end(), t,
                          [](const std::string &a, const std::string &b) { return CompareText(a, b) < 0; });
}

// Inserting at the lower bound keeps the order without re-sorting.
bool TSortedStringList::Add(const std::string &text) {
  auto it = LowerBound(FItems, text);
  if (it != FItems.end() && CompareText(*it, text) == 0) return false;
  FItems.insert(it, text);
  return true;
}

int TSortedStringList::IndexOf(const std::string &text) const {
  auto it = LowerBound(FItems, text);
  if (it != FItems.end() && CompareText(*it, text) == 0) return int(it - FItems.begin());
  return -1;
}
