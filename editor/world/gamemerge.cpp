/*
 * Merges three versions of one data file (base, ours, theirs) unit by unit, and records a conflict
 * whenever both sides changed one unit differently. MergeDataFiles chooses by ours' kind. Maps go
 * to TMapMerge, which settles the size first, then merges cells field by field through one shared
 * name table, then hands parameters, events, items and monsters to TMerger. NPC files, parameter
 * files and libraries go to TMerger directly, and colours are merged slot by slot. TMerger::List
 * is the single list merge: it pairs units through base indexes, while TListRules supplies each
 * list's pairing key, conflict labels and optional part-wise merge.
 */
#include "gamemerge.h"

#include <functional>
#include <unordered_map>

#include "gamediff.h"
#include "platform/savefile.h"
#include "platform/textcodec.h"
#include "platform/textutil.h"
#include "textconv.h"

namespace {

// Label of each of the eight cell fields by index. Indexes 0 to 3 are the wall sides, which
// TMapMerge::Conflict tells apart by adding the side number to the place.
const char *const FieldNames[8] = {"wall", "wall", "wall", "wall", "floor", "ceiling", "object", "orientation"};

TConflictValue Val(const std::string *v) {
  TConflictValue c;
  if (v) {
    c.Present = true;
    c.Value = *v;
  }
  return c;
}

// How the units of one list are named, compared and merged.
template <class T>
struct TListRules {
  std::function<std::string(const T &)> Key;    // pairs additions of both sides
  std::function<std::string(const T &)> Unit;   // the unit in the conflicts
  std::function<std::string(const T &)> Value;  // its value in the conflicts
  // Both sides changed the unit: merge its parts (adding conflicts) or, for a
  // unit merged whole, leave it unset and the change is a conflict.
  std::function<T(const T &, const T &, const T &)> Merge3;
};

// Collects the conflicts of one whole merge. List and Pairs may be called any number of times, and
// each call appends to Conflicts in call order.
class TMerger {
public:
  std::vector<TConflict> Conflicts;

  // Records one conflict with values in the order base, ours, theirs; a value has Present false
  // when that side lacks the unit.
  void Conflict(std::string unit, TConflictValue b, TConflictValue o, TConflictValue t) {
    TConflict c;
    c.Unit = std::move(unit);
    c.Base = std::move(b);
    c.Ours = std::move(o);
    c.Theirs = std::move(t);
    Conflicts.push_back(std::move(c));
  }

  // `oMatch[j]`: the base index of ours' j-th unit or -1 (likewise `tMatch`).
  template <class T>
  std::vector<T> List(const std::vector<T> &b, const std::vector<T> &o, const std::vector<T> &t,
                      const std::vector<int> &oMatch, const std::vector<int> &tMatch, const TListRules<T> &rules) {
    // inTheirs[i] and inOurs[i] invert the matches: the index in theirs or ours of base unit i, or
    // -1 when that side dropped it. Example: base [A,B], ours [A',B], theirs [A,C] give oMatch
    // [0,1] and tMatch [0,-1], so inTheirs is [0,-1]. A' is kept because only ours changed A. B is
    // dropped because theirs removed it and ours left it unchanged. C is appended, giving [A',C].
    std::vector<int> inTheirs(b.size(), -1), inOurs(b.size(), -1);
    for (size_t j = 0; j < t.size(); ++j)
      if (tMatch[j] >= 0) inTheirs[size_t(tMatch[j])] = int(j);
    for (size_t j = 0; j < o.size(); ++j)
      if (oMatch[j] >= 0) inOurs[size_t(oMatch[j])] = int(j);
    // Theirs' additions by key, to meet the same addition on our side.
    std::unordered_map<std::string, std::vector<size_t>> added;
    for (size_t j = 0; j < t.size(); ++j)
      if (tMatch[j] < 0) added[rules.Key(t[j])].push_back(j);
    // Marks theirs' additions already paired with one of ours, so each one pairs at most once and
    // is not appended again at the end.
    std::vector<bool> taken(t.size(), false);
    auto value = [&](const T *x) {
      TConflictValue v;
      if (x) {
        v.Present = true;
        v.Value = rules.Value(*x);
      }
      return v;
    };

    std::vector<T> out;
    for (size_t j = 0; j < o.size(); ++j) {
      const T &ours = o[j];
      // Our addition meets the first unpaired addition of theirs with the same key. Equal ones
      // merge into one, different ones are a conflict with no base value, and ours is kept either
      // way.
      if (oMatch[j] < 0) {
        auto it = added.find(rules.Key(ours));
        if (it != added.end()) {
          for (size_t k : it->second) {
            if (taken[k]) continue;
            taken[k] = true;
            if (!(t[k] == ours)) Conflict(rules.Unit(ours), value(nullptr), value(&ours), value(&t[k]));
            break;
          }
        }
        out.push_back(ours);
        continue;
      }
      const T &base = b[size_t(oMatch[j])];
      // Looks up, in theirs, the base unit that our j-th unit came from; -1 means theirs removed
      // it.
      const int tj = inTheirs[size_t(oMatch[j])];
      if (tj < 0) {
        // Theirs removed it: gone, unless we changed it meanwhile.
        if (!(ours == base)) {
          Conflict(rules.Unit(ours), value(&base), value(&ours), value(nullptr));
          out.push_back(ours);
        }
        continue;
      }
      const T &theirs = t[size_t(tj)];
      // If only one side changed, or both made the same change, the changed value is taken.
      // Otherwise the list's Merge3 is used if it has one, else the unit becomes a conflict that
      // keeps ours.
      if (ours == theirs || theirs == base) out.push_back(ours);
      else if (ours == base) out.push_back(theirs);
      else if (rules.Merge3) out.push_back(rules.Merge3(base, ours, theirs));
      else {
        Conflict(rules.Unit(ours), value(&base), value(&ours), value(&theirs));
        out.push_back(ours);
      }
    }
    // Ours removed it: a change of theirs to it is a conflict (it stays removed).
    for (size_t i = 0; i < b.size(); ++i)
      if (inOurs[i] < 0 && inTheirs[i] >= 0 && !(t[size_t(inTheirs[i])] == b[i]))
        Conflict(rules.Unit(b[i]), value(&b[i]), value(nullptr), value(&t[size_t(inTheirs[i])]));
    // Theirs' unpaired additions go last, in theirs' order. Base units that ours removed were
    // never pushed, so they stay removed.
    for (size_t j = 0; j < t.size(); ++j)
      if (tMatch[j] < 0 && !taken[j]) out.push_back(t[j]);
    return out;
  }

  // A parameter or event list: entries by name, the k-th of a name with the k-th.
  TPairs Pairs(const TPairs &b, const TPairs &o, const TPairs &t, const std::string &prefix, bool code = false) {
    // Keys an entry by its name plus the count of earlier entries with that name, so repeated
    // names pair in order. Example: a=1, b=2, a=3 give a/0, b/0 and a/1, with name and count
    // joined by a newline.
    auto keys = [](const TPairs &p) {
      std::vector<std::string> k;
      std::unordered_map<std::string, int> n;
      for (const auto &kv : p) k.push_back(kv.first + '\n' + std::to_string(n[kv.first]++));
      return k;
    };
    const auto kb = keys(b), ko = keys(o), kt = keys(t);
    std::unordered_map<std::string, int> inBase;
    for (size_t i = 0; i < kb.size(); ++i) inBase[kb[i]] = int(i);
    // Gives the base index of the entry with the same name and count, or -1 for an addition; names
    // here compare exactly, case included.
    auto match = [&](const std::vector<std::string> &k) {
      std::vector<int> m(k.size(), -1);
      for (size_t j = 0; j < k.size(); ++j) {
        auto it = inBase.find(k[j]);
        if (it != inBase.end()) m[j] = it->second;
      }
      return m;
    };
    TListRules<std::pair<std::string, std::string>> rules;
    // Additions pair by name alone. With no Merge3 set, an entry changed differently on both sides
    // is a conflict labelled with prefix plus name.
    rules.Key = [](const auto &kv) { return kv.first; };
    rules.Unit = [&](const auto &kv) { return prefix + kv.first; };
    rules.Value = [](const auto &kv) { return kv.second; };
    (void)code;
    return List(b, o, t, match(ko), match(kt), rules);
  }
};

// Renders one placed thing as the text TextConv gives for a file that holds only it; this is the
// value shown in its conflicts.
std::string PlacedText(const TPlacedData &p, TPlacedKind kind) {
  TDataFile f;
  if (kind == TPlacedKind::NPC) {
    f.Kind = TDataFileKind::Npcs;
    f.Npcs.push_back(p);
  } else {
    f.Kind = TDataFileKind::Map;
    (kind == TPlacedKind::Item ? f.Map.Items : f.Map.Monsters).push_back(p);
  }
  std::string t = TextConv(f);
  // Drops the first two lines of the map text, so only the item or monster remains.
  if (kind != TPlacedKind::NPC) t = t.substr(t.find('\n', t.find('\n') + 1) + 1);  // no map head
  return t;
}

std::vector<TPlacedData> MergePlaced(TMerger &m, const std::vector<TPlacedData> &b, const std::vector<TPlacedData> &o,
                                     const std::vector<TPlacedData> &t, TPlacedKind kind, const std::string &prefix) {
  const char *word = kind == TPlacedKind::Item ? "item " : kind == TPlacedKind::Monster ? "monster " : "NPC ";
  TListRules<TPlacedData> rules;
  // Additions pair only when they have the same definition (a-z case ignored) at the same place.
  rules.Key = [kind](const TPlacedData &p) {
    int x, y;
    PlacedPlace(p, kind, x, y);
    return UpperCaseAZ(PlacedDefinition(p, kind)) + "\n" + std::to_string(x) + "," + std::to_string(y);
  };
  // Builds the conflict label from prefix, kind word and definition, with the place appended for
  // items and monsters.
  rules.Unit = [=](const TPlacedData &p) {
    std::string u = prefix + word + PlacedDefinition(p, kind);
    if (kind != TPlacedKind::NPC) {
      int x, y;
      PlacedPlace(p, kind, x, y);
      u += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
    }
    return u;
  };
  rules.Value = [kind](const TPlacedData &p) { return PlacedText(p, kind); };
  // Both ours and theirs are matched against the same base list b.
  return m.List(b, o, t, MatchPlaced(b, o, kind), MatchPlaced(b, t, kind), rules);
}

// Replaces the first entry of that name (a-z case ignored) or appends one, as
// the editor keeps "sizeX" and "sizeY" when it reads a map.
void SetPair(TPairs &pairs, const std::string &name, const std::string &value) {
  for (auto &kv : pairs)
    if (SameText(kv.first, name)) {
      kv.second = value;
      return;
    }
  pairs.emplace_back(name, value);
}

// A place "[x,y]" or "[x,y,s]" ending an entry's name: its cell, else false.
bool EntryCell(const std::string &name, int &x, int &y) {
  // Example: "gate[3,4,1]" gives x 3 and y 4. The name must end in ']', parsing starts at its last
  // '[', and if fewer than two numbers are read the result is false.
  if (name.empty() || name.back() != ']') return false;
  const size_t open = name.rfind('[');
  if (open == std::string::npos) return false;
  return std::sscanf(name.c_str() + open, "[%d,%d", &x, &y) == 2;
}

// Merges one map from three versions. B, O and T are held by reference, so the three maps must
// outlive the object.
class TMapMerge {
public:
  TMapMerge(TMerger &m, const TMapData &b, const TMapData &o, const TMapData &t) : M(m), B(b), O(o), T(t) {}

  // False: the sizes cannot be merged; the caller keeps OURS whole.
  bool Run(TMapData &out) {
    Prefix = O.Name + " ";
    // The merged size starts as ours' size and takes theirs only when theirs alone resized.
    int sx = O.SizeX, sy = O.SizeY;
    const bool oSized = O.SizeX != B.SizeX || O.SizeY != B.SizeY;
    const bool tSized = T.SizeX != B.SizeX || T.SizeY != B.SizeY;
    // If both sides resized to different sizes, nothing is merged. If both resized to the same
    // size, that counts as one change and the merge goes on.
    if (oSized && tSized && (O.SizeX != T.SizeX || O.SizeY != T.SizeY)) {
      SizeConflict();
      return false;
    }
    // When one side resized, every edit of the other side must lie in the area that base and the
    // resized side share. Example: base 10x10 resized to 8x12 leaves a common 8x10, so the
    // unresized side may not have changed columns 8 and 9.
    if (tSized && !oSized) {
      if (!InsideCommon(O, T)) {
        SizeConflict();
        return false;
      }
      sx = T.SizeX;
      sy = T.SizeY;
    } else if (oSized && !tSized && !InsideCommon(T, O)) {
      SizeConflict();
      return false;
    }

    out.Name = O.Name;
    out.Version = 2;
    out.SizeX = sx;
    out.SizeY = sy;
    Cells(out);

    // All three parameter lists get the merged size before merging, so sizeX and sizeY never
    // conflict and the result carries sx and sy.
    auto sized = [&](TPairs p) {
      SetPair(p, "sizeX", std::to_string(sx));
      SetPair(p, "sizeY", std::to_string(sy));
      return p;
    };
    out.Params = M.Pairs(sized(B.Params), sized(O.Params), sized(T.Params), Prefix);
    out.Events = M.Pairs(B.Events, O.Events, T.Events, Prefix + "event ");
    out.Items = MergePlaced(M, B.Items, O.Items, T.Items, TPlacedKind::Item, Prefix);
    out.Monsters = MergePlaced(M, B.Monsters, O.Monsters, T.Monsters, TPlacedKind::Monster, Prefix);
    return true;
  }

private:
  // Reports the whole map as one conflict whose values are each version's size, written as width x
  // height.
  void SizeConflict() {
    auto size = [](const TMapData &m) {
      TConflictValue v;
      v.Present = true;
      v.Value = std::to_string(m.SizeX) + " x " + std::to_string(m.SizeY);
      return v;
    };
    M.Conflict(Prefix + "size", size(B), size(O), size(T));
  }

  // Whether `side` (of the base's size) changed nothing outside the area the
  // base shares with `resized`.
  bool InsideCommon(const TMapData &side, const TMapData &resized) {
    // cx and cy bound the common area; a cell, placed thing or bound entry is outside it when x >=
    // cx or y >= cy. Cells are walked over the base's size, which side shares.
    const int cx = std::min(B.SizeX, resized.SizeX), cy = std::min(B.SizeY, resized.SizeY);
    auto outside = [&](int x, int y) { return x >= cx || y >= cy; };
    for (int x = 0; x < B.SizeX; ++x)
      for (int y = 0; y < B.SizeY; ++y) {
        if (!outside(x, y)) continue;
        for (int f = 0; f < 8; ++f) {
          // Orientation compares raw numbers. The other fields compare the names they point to,
          // a-z case ignored, because two files may number the same name differently.
          const bool same = f == cfOrientation ? side.Cell(x, y)[size_t(f)] == B.Cell(x, y)[size_t(f)]
                                               : SameText(side.NameAt(x, y, f), B.NameAt(x, y, f));
          if (!same) return false;
        }
      }
    auto placedInside = [&](const std::vector<TPlacedData> &bl, const std::vector<TPlacedData> &sl, TPlacedKind kind) {
      const std::vector<int> match = MatchPlaced(bl, sl, kind);
      for (size_t j = 0; j < sl.size(); ++j) {
        // A thing equal to its base match may lie anywhere; a changed or added thing must lie
        // inside the common area.
        if (match[j] >= 0 && sl[j] == bl[size_t(match[j])]) continue;
        int x, y;
        PlacedPlace(sl[j], kind, x, y);
        if (outside(x, y)) return false;
      }
      return true;
    };
    if (!placedInside(B.Items, side.Items, TPlacedKind::Item) ||
        !placedInside(B.Monsters, side.Monsters, TPlacedKind::Monster))
      return false;
    for (const TPairs *list : {&side.Params, &side.Events}) {
      const TPairs &base = list == &side.Params ? B.Params : B.Events;
      for (const auto &kv : *list) {
        int x, y;
        // Only entries naming a cell outside the common area are checked, and each must appear in
        // base with the same name and value.
        if (!EntryCell(kv.first, x, y) || !outside(x, y)) continue;
        if (std::find(base.begin(), base.end(), kv) == base.end()) return false;
      }
    }
    return true;
  }

  // Cells by names: all three tables merged into one (a-z case ignored), the
  // merged map's table made from the names its cells use.
  void Cells(TMapData &out) {
    // names[k] is the union of the three tables of layer k, in first-seen order. A name's merged
    // id is its position + 1, which leaves 0 for an empty field.
    std::array<std::vector<std::string>, 4> names;
    std::array<std::unordered_map<std::string, uint16_t>, 4> ids;
    auto idsOf = [&](const TMapData &m) {
      std::array<std::vector<uint16_t>, 4> local;
      for (size_t k = 0; k < 4; ++k) {
        local[k].assign(m.Names[k].size(), 0);
        // Index 0 of each file's table is skipped and stays 0 in local, meaning the empty field.
        for (size_t i = 1; i < m.Names[k].size(); ++i) {
          const std::string key = UpperCaseAZ(m.Names[k][i]);
          auto it = ids[k].find(key);
          if (it == ids[k].end()) {
            names[k].push_back(m.Names[k][i]);
            it = ids[k].emplace(key, uint16_t(names[k].size())).first;
          }
          local[k][i] = it->second;
        }
      }
      return local;
    };
    // Ours' names get their ids first, then theirs', then base's.
    const auto lo = idsOf(O), lt = idsOf(T), lb = idsOf(B);
    auto value = [](const TMapData &m, const std::array<std::vector<uint16_t>, 4> &l, int x, int y, int f) -> int {
      // Outside a map's size a field reads as 0, so the cells a resized side added compare as
      // empty on the other sides.
      if (x >= m.SizeX || y >= m.SizeY) return 0;
      const uint8_t v = m.Cell(x, y)[size_t(f)];
      return f == cfOrientation ? v : l[size_t(TableOfField(f))][v];
    };
    // slot[k][id] is a merged id's index in the output table, filled on first use. The output
    // table therefore holds only names the merged cells use, in order of first use.
    std::array<std::vector<int>, 4> slot;
    for (size_t k = 0; k < 4; ++k) {
      slot[k].assign(names[k].size() + 1, 0);
      out.Names[k].assign(1, std::string());
    }
    out.Cells.assign(size_t(out.SizeX) * size_t(out.SizeY), {});
    for (int x = 0; x < out.SizeX; ++x)
      for (int y = 0; y < out.SizeY; ++y) {
        // Cells are stored x-major, at index x * SizeY + y.
        auto &cell = out.Cells[size_t(x) * size_t(out.SizeY) + size_t(y)];
        for (int f = 0; f < 8; ++f) {
          const int vb = value(B, lb, x, y, f), vo = value(O, lo, x, y, f), vt = value(T, lt, x, y, f);
          int v = vo;
          // Same rule as List: if only theirs changed, take theirs; if both changed differently,
          // record a conflict; in every other case keep ours.
          if (vo != vt && vb != vt) {
            if (vb == vo) v = vt;
            else Conflict(x, y, f, vb, vo, vt, names);
          }
          if (f == cfOrientation) {
            cell[size_t(f)] = uint8_t(v);
            continue;
          }
          const size_t k = size_t(TableOfField(f));
          if (v != 0 && slot[k][size_t(v)] == 0) {
            // The table holds the empty entry plus at most 255 names, because a cell stores its
            // index in one byte.
            if (out.Names[k].size() > 255)
              throw EFileError("More than 255 element names of one layer in the merged map " + O.Name);
            out.Names[k].push_back(names[k][size_t(v) - 1]);
            slot[k][size_t(v)] = int(out.Names[k].size()) - 1;
          }
          cell[size_t(f)] = uint8_t(v == 0 ? 0 : slot[k][size_t(v)]);
        }
      }
  }

  void Conflict(int x, int y, int f, int vb, int vo, int vt, const std::array<std::vector<std::string>, 4> &names) {
    auto v = [&](int id) {
      TConflictValue c;
      if (f == cfOrientation) {
        c.Present = true;
        c.Value = std::to_string(id);
      } else if (id != 0) {
        c.Present = true;
        c.Value = names[size_t(TableOfField(f))][size_t(id) - 1];
      }
      return c;
    };
    // Labels read like "(3,4,2) wall" for a wall side and "(3,4) floor" for the other fields,
    // after the map prefix.
    const std::string place = "(" + std::to_string(x) + "," + std::to_string(y) +
                              (f < 4 ? "," + std::to_string(f) : std::string()) + ")";
    M.Conflict(Prefix + place + " " + FieldNames[f], v(vb), v(vo), v(vt));
  }

  TMerger &M;
  const TMapData &B, &O, &T;
  std::string Prefix;
};

// Merges library elements by name (a-z case ignored); the k-th element of a name pairs with the
// k-th one in base.
std::vector<TElementData> MergeLibrary(TMerger &m, const TDataFile &b, const TDataFile &o, const TDataFile &t,
                                       const std::string &file) {
  auto keys = [](const std::vector<TElementData> &l) {
    std::vector<std::string> k;
    std::unordered_map<std::string, int> n;
    for (const auto &e : l) {
      const std::string u = UpperCaseAZ(e.Name);
      k.push_back(u + '\n' + std::to_string(n[u]++));
    }
    return k;
  };
  const auto kb = keys(b.Elements);
  std::unordered_map<std::string, int> inBase;
  for (size_t i = 0; i < kb.size(); ++i) inBase[kb[i]] = int(i);
  auto match = [&](const std::vector<TElementData> &l) {
    const auto k = keys(l);
    std::vector<int> r(k.size(), -1);
    for (size_t j = 0; j < k.size(); ++j)
      if (auto it = inBase.find(k[j]); it != inBase.end()) r[j] = it->second;
    return r;
  };
  const TDataFileKind kind = o.Kind;
  TListRules<TElementData> rules;
  rules.Key = [](const TElementData &e) { return UpperCaseAZ(e.Name); };
  rules.Unit = [file](const TElementData &e) { return file + " " + e.Name; };
  // The conflict value is the element's text, as TextConv renders a file of ours' kind holding
  // only that element.
  rules.Value = [kind](const TElementData &e) {
    TDataFile f;
    f.Kind = kind;
    f.Elements.push_back(e);
    return TextConv(f);
  };
  // When both sides changed one element, the merge starts from ours and takes theirs' pattern if
  // only theirs changed it. If both changed the pattern, the whole pattern is one conflict.
  // Parameters, events and key words are then merged entry by entry.
  rules.Merge3 = [&m, file](const TElementData &eb, const TElementData &eo, const TElementData &et) {
    TElementData r = eo;
    const std::string unit = file + " " + eo.Name + ": ";
    if (eo.Pattern != et.Pattern && eb.Pattern != et.Pattern) {
      if (eb.Pattern == eo.Pattern) r.Pattern = et.Pattern;
      else {
        auto lines = [](const TElementData &e) {
          std::string s;
          for (int i = 0; i < e.PatternHeight; ++i) s += e.PatternLine(i) + "\n";
          return TConflictValue{true, s};
        };
        m.Conflict(unit + "pattern", lines(eb), lines(eo), lines(et));
      }
    }
    r.Params = m.Pairs(eb.Params, eo.Params, et.Params, unit);
    r.Events = m.Pairs(eb.Events, eo.Events, et.Events, unit + "event ");
    r.KeyWords = m.Pairs(eb.KeyWords, eo.KeyWords, et.KeyWords, unit + "key word ");
    return r;
  };
  return m.List(b.Elements, o.Elements, t.Elements, match(o.Elements), match(t.Elements), rules);
}

}  // namespace

// Kind and label come from ours, and base and theirs are read as files of that same kind.
TMergeResult MergeDataFiles(const TDataFile &base, const TDataFile &ours, const TDataFile &theirs) {
  TMergeResult r;
  TMerger m;
  r.Merged.Kind = ours.Kind;
  r.Merged.Label = ours.Label;
  const std::string file = FileNameToBytes(ours.Label);
  switch (ours.Kind) {
    case TDataFileKind::Map: {
      TMapMerge mm(m, base.Map, ours.Map, theirs.Map);
      // A size conflict makes the whole result ours, while its conflict list is still returned.
      r.KeepOurs = !mm.Run(r.Merged.Map);
      if (r.KeepOurs) r.Merged = ours;
      break;
    }
    case TDataFileKind::Npcs:
      r.Merged.Npcs = MergePlaced(m, base.Npcs, ours.Npcs, theirs.Npcs, TPlacedKind::NPC, file + " ");
      break;
    case TDataFileKind::ParFile: r.Merged.Pars = m.Pairs(base.Pars, ours.Pars, theirs.Pars, file + " "); break;
    case TDataFileKind::Colors:
      // Colours are merged slot by slot over ours' count, so base and theirs must hold at least as
      // many.
      for (size_t i = 0; i < ours.Colors.size(); ++i) {
        const uint32_t b = base.Colors[i], o = ours.Colors[i], t = theirs.Colors[i];
        r.Merged.Colors[i] = o;
        if (o == t || b == t) continue;
        if (b == o) {
          r.Merged.Colors[i] = t;
          continue;
        }
        // Shows the low three bytes, lowest first: 0x00332211 reads "17,34,51".
        auto v = [](uint32_t c) {
          return TConflictValue{true, std::to_string(c & 0xFF) + "," + std::to_string((c >> 8) & 0xFF) + "," +
                                          std::to_string((c >> 16) & 0xFF)};
        };
        m.Conflict(file + " colour " + std::to_string(17 + i), v(b), v(o), v(t));
      }
      break;
    default: r.Merged.Elements = MergeLibrary(m, base, ours, theirs, file); break;
  }
  r.Conflicts = std::move(m.Conflicts);
  return r;
}
