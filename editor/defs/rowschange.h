#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>

class TParList;

// The rows of a parameter or event list, in list order.
using TRows = std::vector<std::pair<std::string, std::string>>;
TRows SnapshotRows(const TParList &list);

// What one edit changed in a list: the run of rows between the part both
// versions share at the head and the part they share at the tail. Applying
// one side puts that run back, so the list becomes exactly (order included)
// what it was on that side; nothing else of the list is held.
class TRowsChange {
public:
  TRowsChange() = default;
  // The change that turned `before` into what `after` holds now.
  static TRowsChange Between(const TRows &before, const TParList &after);
  bool Empty() const { return FBefore == FAfter; }
  // Puts the run of one side into `list`, which must hold the other side.
  void Apply(TParList &list, bool after) const;
  // `list` holds this side's run where the change put it: false when the list
  // was changed since by something outside the history.
  bool Holds(const TParList &list, bool after) const;
  // One change for `first` followed by `second`, given the list `now` that
  // holds the result of both.
  static TRowsChange Compose(const TRowsChange &first, const TRowsChange &second, const TParList &now);
  // The names in either side's run (each once).
  std::vector<std::string> Names() const;
  size_t Bytes() const;

private:
  size_t FAt = 0;
  TRows FBefore, FAfter;
};
