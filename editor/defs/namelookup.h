#pragma once
#include <string_view>
#include <unordered_map>

class TLoadSaveList;

// Name -> first position of a list, a-z compared without case, as IndexOfName
// answers. While one is open on a list, IndexOfName answers from it instead of
// scanning: loading a project looks up thousands of names in libraries of
// hundreds. The names of the list must not be changed while it is open; a
// structural change of the list (add, remove, move, sort) closes it early.
// Opening one on a list that already has one does nothing.
class TNameLookup {
public:
  explicit TNameLookup(const TLoadSaveList *list);
  ~TNameLookup();
  TNameLookup(const TNameLookup &) = delete;
  TNameLookup &operator=(const TNameLookup &) = delete;

  // -1 if no name matches.
  int Find(std::string_view name) const;

private:
  struct THash {
    size_t operator()(std::string_view s) const;
  };
  struct TEqual {
    bool operator()(std::string_view a, std::string_view b) const;
  };
  const TLoadSaveList *FList = nullptr;
  // Views into the items' own names, which stay put while the lookup is open.
  std::unordered_map<std::string_view, int, THash, TEqual> FFirst;
};
