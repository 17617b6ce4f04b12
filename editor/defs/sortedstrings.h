#pragma once
#include <string>
#include <vector>

// A string list kept sorted ignoring the case of a-z, holding each text once
// (a text differing only in letter case counts as present). Used for choice
// lists and the field names of the value definitions.
class TSortedStringList {
public:
  // False when the text (ignoring case) is already there.
  bool Add(const std::string &text);
  // Position of the text ignoring case, or -1.
  int IndexOf(const std::string &text) const;
  bool Contains(const std::string &text) const { return IndexOf(text) >= 0; }
  void Clear() { FItems.clear(); }
  int Count() const { return int(FItems.size()); }
  const std::string &operator[](int i) const { return FItems.at(size_t(i)); }
  const std::vector<std::string> &Strings() const { return FItems; }
  auto begin() const { return FItems.begin(); }
  auto end() const { return FItems.end(); }

private:
  std::vector<std::string> FItems;
};
