/*
 * Describes one edit of a list as a single replaced run at one position, so undo and redo can swap
 * that run back and forth. Between finds the run, Holds checks that a list still shows a side
 * before Apply swaps it, and Compose merges consecutive edits by replaying them on a copy.
 */
#include "defs/rowschange.h"

#include <algorithm>
#include <memory>

#include "defs/parlist.h"

TRows SnapshotRows(const TParList &list) {
  TRows rows;
  rows.reserve(size_t(list.Count()));
  for (int i = 0; i < list.Count(); ++i) rows.emplace_back(list.Par(i)->Name, list.Par(i)->Value);
  return rows;
}

// Head counts equal leading rows. Tail counts equal trailing rows, bounded by what head left so
// the two never overlap. For example, before A,B,C and after A,X,C give head 1 and tail 1, so FAt
// is 1, FBefore [B] and FAfter [X].
TRowsChange TRowsChange::Between(const TRows &before, const TParList &after) {
  const size_t nb = before.size(), na = size_t(after.Count());
  auto same = [&](size_t b, size_t a) {
    const TPar *p = after.Par(int(a));
    return before[b].first == p->Name && before[b].second == p->Value;
  };
  size_t head = 0;
  while (head < nb && head < na && same(head, head)) ++head;
  size_t tail = 0;
  while (tail < nb - head && tail < na - head && same(nb - 1 - tail, na - 1 - tail)) ++tail;
  TRowsChange c;
  c.FAt = head;
  c.FBefore.assign(before.begin() + std::ptrdiff_t(head), before.end() - std::ptrdiff_t(tail));
  for (size_t i = head; i < na - tail; ++i) c.FAfter.emplace_back(after.Par(int(i))->Name, after.Par(int(i))->Value);
  return c;
}

// `after` true removes the before-run and inserts the after-run. The start is clamped to the list
// length, and removal stops at the list's end.
void TRowsChange::Apply(TParList &list, bool after) const {
  const TRows &from = after ? FBefore : FAfter;
  const TRows &to = after ? FAfter : FBefore;
  const int at = int(std::min(FAt, size_t(list.Count())));
  for (size_t i = 0; i < from.size() && at < list.Count(); ++i) list.Delete(at);
  for (size_t i = 0; i < to.size(); ++i) list.Insert(at + int(i), std::make_unique<TPar>(to[i].first, to[i].second));
}

bool TRowsChange::Holds(const TParList &list, bool after) const {
  const TRows &run = after ? FAfter : FBefore;
  if (FAt + run.size() > size_t(list.Count())) return false;
  for (size_t i = 0; i < run.size(); ++i) {
    const TPar *p = list.Par(int(FAt + i));
    if (p->Name != run[i].first || p->Value != run[i].second) return false;
  }
  return true;
}

// A copy of `now` is taken back through second, then first, to reach the list as it was before
// both edits. Between against `now` then yields one run covering both.
TRowsChange TRowsChange::Compose(const TRowsChange &first, const TRowsChange &second, const TParList &now) {
  TParList scratch(now.TypeName);
  for (int i = 0; i < now.Count(); ++i)
    scratch.Insert(i, std::make_unique<TPar>(now.Par(i)->Name, now.Par(i)->Value));
  second.Apply(scratch, false);
  first.Apply(scratch, false);
  return Between(SnapshotRows(scratch), now);
}

std::vector<std::string> TRowsChange::Names() const {
  std::vector<std::string> names;
  for (const TRows *side : {&FBefore, &FAfter})
    for (const auto &row : *side)
      if (std::find(names.begin(), names.end(), row.first) == names.end()) names.push_back(row.first);
  return names;
}

// An estimate of memory held, counting string capacity rather than length.
size_t TRowsChange::Bytes() const {
  size_t n = sizeof(*this);
  for (const TRows *side : {&FBefore, &FAfter})
    for (const auto &row : *side) n += sizeof(row) + row.first.capacity() + row.second.capacity();
  return n;
}
