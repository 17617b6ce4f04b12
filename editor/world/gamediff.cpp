/*
 * Compares two versions of game data by names and turns each difference into a TDataChange with a
 * readable line. DiffProjects pairs a project's files by report name, DiffFiles skips files with
 * equal bytes and reads the rest, and DiffDataFiles sends each kind to a TDiffer method: Map for
 * maps, Placed for items, monsters and NPCs, Pairs for parameter files, Library and Element for
 * libraries. Those methods match entries by name, by the k-th occurrence of a name, or by
 * definition and place. Each one builds a change with Add, fills it, then calls Finish to write
 * its Text. Event code goes through LineDiff, which trims the equal head and tail and runs a
 * longest-common-subsequence table on the middle.
 */
#include "gamediff.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <unordered_map>

#include "platform/savefile.h"
#include "platform/textcodec.h"
#include "platform/textutil.h"
#include "tplaced.h"

// Declared before the anonymous namespace so that TDiffer::Map can use the shared empty name for
// cells outside one map.
const std::string &empty_string();

namespace {

// Indexed by TCellField, so wall sides 0..3 all read "wall"; the side shows up in the place
// instead.
const char *const FieldNames[8] = {"wall", "wall", "wall", "wall", "floor", "ceiling", "object", "orientation"};

std::string Pos(int x, int y) { return "(" + std::to_string(x) + "," + std::to_string(y) + ")"; }

// The last entry of a name wins; a missing name gives "".
std::string LastValue(const TPairs &pairs, const std::string &name) {
  for (auto it = pairs.rbegin(); it != pairs.rend(); ++it)
    if (it->first == name) return it->second;
  return std::string();
}

// Collects changes of one file and writes their readable lines.
class TDiffer {
public:
  // The report name is converted to bytes once, because every Finish starts its line with it.
  TDiffer(QString file, TDataFileKind kind) : FFile(std::move(file)), FFileBytes(FileNameToBytes(FFile)), FKind(kind) {}
  std::vector<TDataChange> Changes;

  // The returned reference points into Changes, so callers fill it and Finish it before the next
  // Add, whose push_back may move the vector.
  TDataChange &Add(TChangeKind kind, std::string place, std::string subject, std::string unit = std::string()) {
    TDataChange c;
    c.File = FFile;
    c.FileKind = FKind;
    c.Kind = kind;
    c.Place = std::move(place);
    c.Subject = std::move(subject);
    c.Unit = std::move(unit);
    Changes.push_back(std::move(c));
    return Changes.back();
  }
  // "<file> <place> <subject>: <unit> <before> -> <after>" and its relatives.
  void Finish(TDataChange &c) {
    // Example: file "Tarn", place "(2,3)", subject "item Torch", Changed, unit "light", "3" -> "5"
    // gives "Tarn (2,3) item Torch: light 3 -> 5".
    std::string t = FFileBytes;
    if (!c.Place.empty()) t += " " + c.Place;
    if (!c.Subject.empty()) t += " " + c.Subject;
    switch (c.Kind) {
      case TChangeKind::Added:
        if (c.Unit.empty()) t += " added";
        else t += ": " + c.Unit + " added" + (c.HasAfter && c.Lines.empty() ? " " + ShownValue(true, c.After) : "");
        break;
      case TChangeKind::Removed:
        if (c.Unit.empty()) t += " removed";
        else t += ": " + c.Unit + " removed";
        break;
      case TChangeKind::Moved: t += " moved " + c.Before + " -> " + c.After; break;
      case TChangeKind::Renamed: t += " renamed to " + c.After; break;
      case TChangeKind::Changed:
        t += ":";
        if (!c.Unit.empty()) t += " " + c.Unit;
        if (c.Lines.empty()) t += " " + ShownValue(c.HasBefore, c.Before) + " -> " + ShownValue(c.HasAfter, c.After);
        else t += c.Unit.empty() ? " code changed" : " changed";
        break;
    }
    c.Text = t;
  }

  // Parameters, events or key words of one subject. `events`: values are code.
  void Pairs(const TPairs &a, const TPairs &b, const std::string &place, const std::string &subject,
             const char *prefix, bool events, int x = -1, int y = -1) {
    // Shared by parameters, events and key words; `prefix` makes the unit read "event onEnter" or
    // "key word hello".
    auto report = [&](TChangeKind kind, const std::string &name, const std::string *before, const std::string *after) {
      std::string unit = prefix + name;
      TDataChange &c = Add(kind, place, subject, unit);
      c.X = x;
      c.Y = y;
      c.HasBefore = before != nullptr;
      c.HasAfter = after != nullptr;
      if (before) c.Before = *before;
      if (after) c.After = *after;
      if (events) c.Lines = LineDiff(before ? *before : std::string(), after ? *after : std::string());
      if (kind == TChangeKind::Changed && !events) c.Lines.clear();
      // A removed event is reported without its old code, so its text reads "... event X removed".
      if (kind == TChangeKind::Removed && events) c.Lines.clear();
      Finish(c);
    };
    // The resulting order: removals and changes in a's order, then additions in b's order.
    DiffPairs(a, b, report);
  }

  template <class Emit>
  static void DiffPairs(const TPairs &a, const TPairs &b, Emit report) {
    // The k-th entry of a name matches the k-th of that name on the other side.
    std::map<std::string, std::vector<size_t>> inB;
    // Positions of each name in b, in list order, so duplicate names pair by occurrence.
    for (size_t i = 0; i < b.size(); ++i) inB[b[i].first].push_back(i);
    std::map<std::string, size_t> used;
    std::vector<bool> matched(b.size(), false);
    for (const auto &[name, value] : a) {
      // Example: a = (n,1),(n,2) and b = (n,1). The first n pairs with b[0] and is unchanged; the
      // second has k = 1, which is past b's one n, so it is reported removed with value 2.
      const size_t k = used[name]++;
      auto it = inB.find(name);
      if (it == inB.end() || k >= it->second.size()) {
        report(TChangeKind::Removed, name, &value, nullptr);
        continue;
      }
      const size_t j = it->second[k];
      matched[j] = true;
      if (b[j].second != value) report(TChangeKind::Changed, name, &value, &b[j].second);
    }
    for (size_t j = 0; j < b.size(); ++j)
      if (!matched[j]) report(TChangeKind::Added, b[j].first, nullptr, &b[j].second);
  }

  void Map(const TMapData &a, const TMapData &b);
  void Placed(const std::vector<TPlacedData> &a, const std::vector<TPlacedData> &b, TPlacedKind kind);
  void Bound(const TPairs &a, const TPairs &b, bool events);
  void Library(const std::vector<TElementData> &a, const std::vector<TElementData> &b);
  void Element(const TElementData &a, const TElementData &b);

private:
  QString FFile;
  std::string FFileBytes;
  TDataFileKind FKind;
};

// Splits a bound entry's stored name into its shown name and place, as the
// map lists read it: "[x,y]" or "[x,y,side]" ending the name.
void SplitPlace(const std::string &stored, std::string &name, std::string &place, int &x, int &y) {
  name = stored;
  place.clear();
  x = y = -1;
  // Anything not ending in "[...]" keeps its whole name and has no place (x = y = -1).
  if (stored.empty() || stored.back() != ']') return;
  const size_t open = stored.rfind('[');
  if (open == std::string::npos) return;
  const std::string inner = stored.substr(open + 1, stored.size() - open - 2);
  int parts[3] = {0, 0, 0}, n = 0;
  std::string cur;
  for (char ch : inner + ",") {
    if (ch == ',') {
      // An empty part or a fourth part leaves the name whole; for example "a[1,,2]" and
      // "a[1,2,3,4]" stay as they are.
      if (cur.empty() || n >= 3) return;
      for (char d : cur)
        if (d < '0' || d > '9') return;
      // Only the first 6 digits are converted, so stoi cannot overflow on a long run of digits.
      parts[n++] = std::stoi(cur.substr(0, 6));
      cur.clear();
    } else {
      cur += ch;
    }
  }
  // A single number such as "door[3]" is not a place.
  if (n < 2) return;
  name = stored.substr(0, open);
  x = parts[0];
  y = parts[1];
  // Example: "door[3,4,1]" gives name "door", place "(3,4,1)", x 3, y 4; "door[3,4]" gives place
  // "(3,4)".
  place = n == 2 ? Pos(x, y) : "(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(parts[2]) + ")";
}

void TDiffer::Bound(const TPairs &a, const TPairs &b, bool events) {
  // Map entries: the place comes out of the stored name; sizeX and sizeY are
  // the map's size, reported once as such.
  auto report = [&](TChangeKind kind, const std::string &stored, const std::string *before, const std::string *after) {
    // Map skips sizeX and sizeY here because it reports the size itself as "size: 10 x 10 -> 12 x
    // 10".
    if (!events && (stored == "sizeX" || stored == "sizeY")) return;
    std::string name, place;
    int x, y;
    SplitPlace(stored, name, place, x, y);
    TDataChange &c = Add(kind, place, events ? "event " + name : name);
    c.X = x;
    c.Y = y;
    c.HasBefore = before != nullptr;
    c.HasAfter = after != nullptr;
    if (before) c.Before = *before;
    if (after) c.After = *after;
    if (events && kind != TChangeKind::Removed)
      c.Lines = LineDiff(before ? *before : std::string(), after ? *after : std::string());
    if (!events && kind == TChangeKind::Added) c.Unit.clear();
    Finish(c);
    // An added bound parameter has no unit, so Finish writes "... door added" and its value is
    // appended here, giving "Tarn (3,4) door added open".
    if (!events && kind == TChangeKind::Added) c.Text += " " + ShownValue(true, *after);
  };
  DiffPairs(a, b, report);
}

void TDiffer::Map(const TMapData &a, const TMapData &b) {
  if (a.SizeX != b.SizeX || a.SizeY != b.SizeY) {
    TDataChange &c = Add(TChangeKind::Changed, "", "size");
    c.HasBefore = c.HasAfter = true;
    c.Before = std::to_string(a.SizeX) + " x " + std::to_string(a.SizeY);
    c.After = std::to_string(b.SizeX) + " x " + std::to_string(b.SizeY);
    Finish(c);
  }
  // Per table: a's local number -> b's local number by name (names without a
  // match get numbers past b's table), so cells compare as bytes.
  std::array<std::vector<int>, 4> toB;
  for (size_t k = 0; k < 4; ++k) {
    std::unordered_map<std::string, int> ids;
    // Filled from the top index down, so when a name appears twice the lower index is the one
    // kept; names match without regard to letter case.
    for (size_t i = b.Names[k].size(); i-- > 1;) ids[UpperCaseAZ(b.Names[k][i])] = int(i);
    toB[k].assign(a.Names[k].size(), 0);
    int extra = int(b.Names[k].size());
    for (size_t i = 1; i < a.Names[k].size(); ++i) {
      auto it = ids.find(UpperCaseAZ(a.Names[k][i]));
      // Example: a's floors "", Lava, Cobbles and b's floors "", Cobbles give toB {0, 2, 1}. Lava
      // has no match and gets 2, past b's table, so a Lava cell always differs from b's cells that
      // use entries of that table.
      toB[k][i] = it != ids.end() ? it->second : extra++;
    }
  }
  // A cell outside one map's size compares as all zeros, so a grown map reports its new filled
  // cells as added.
  static const std::array<uint8_t, 8> empty{};
  const int sx = std::max(a.SizeX, b.SizeX), sy = std::max(a.SizeY, b.SizeY);
  for (int x = 0; x < sx; ++x)
    for (int y = 0; y < sy; ++y) {
      const bool inA = x < a.SizeX && y < a.SizeY, inB = x < b.SizeX && y < b.SizeY;
      const auto &ca = inA ? a.Cell(x, y) : empty;
      const auto &cb = inB ? b.Cell(x, y) : empty;
      for (int f = 0; f < 8; ++f) {
        // Orientation is a plain value, not a table number, so it is compared raw.
        const int va = f == cfOrientation ? ca[size_t(f)] : toB[size_t(TableOfField(f))][ca[size_t(f)]];
        if (va == cb[size_t(f)]) continue;
        // Wall changes carry their side, for example "(3,4,1)"; the other layers carry only the
        // cell.
        const std::string place = f < 4 ? "(" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(f) + ")" : Pos(x, y);
        TDataChange &c = Add(TChangeKind::Changed, place, FieldNames[f]);
        c.X = x;
        c.Y = y;
        if (f == cfOrientation) {
          c.HasBefore = c.HasAfter = true;
          c.Before = std::to_string(ca[size_t(f)]);
          c.After = std::to_string(cb[size_t(f)]);
        } else {
          const std::string &na = inA ? a.NameAt(x, y, f) : empty_string();
          const std::string &nb = inB ? b.NameAt(x, y, f) : empty_string();
          // A nonzero number with no name still counts as present, so it is not reported as added
          // or removed.
          c.HasBefore = !na.empty() || ca[size_t(f)] != 0;
          c.HasAfter = !nb.empty() || cb[size_t(f)] != 0;
          c.Before = na;
          c.After = nb;
          c.Kind = !c.HasBefore ? TChangeKind::Added : !c.HasAfter ? TChangeKind::Removed : TChangeKind::Changed;
        }
        // Cells read "floor: Cobbles -> Lava" whatever happened to them.
        const TChangeKind kind = c.Kind;
        // Finish is called with the kind set to Changed, so the text reads "none -> Lava"; the
        // real kind is then restored for callers that sort by kind.
        c.Kind = TChangeKind::Changed;
        Finish(c);
        c.Kind = kind;
      }
    }
  // After the cells come the map's bound parameters, then its events, items and monsters, in that
  // order.
  Bound(a.Params, b.Params, false);
  Bound(a.Events, b.Events, true);
  Placed(a.Items, b.Items, TPlacedKind::Item);
  Placed(a.Monsters, b.Monsters, TPlacedKind::Monster);
}

void TDiffer::Placed(const std::vector<TPlacedData> &a, const std::vector<TPlacedData> &b, TPlacedKind kind) {
  const char *word = kind == TPlacedKind::Item ? "item " : kind == TPlacedKind::Monster ? "monster " : "NPC ";
  // For each thing in b, the index of its match in a, or -1; NPCs are matched by name alone.
  const std::vector<int> match = MatchPlaced(a, b, kind);
  std::vector<bool> kept(a.size(), false);
  auto subject = [&](const TPlacedData &p) { return word + PlacedDefinition(p, kind); };
  auto place = [&](const TPlacedData &p) {
    if (kind == TPlacedKind::NPC) return std::string();
    int x, y;
    PlacedPlace(p, kind, x, y);
    return Pos(x, y);
  };
  // Walks b in order, reporting new things and changes to kept ones; things in a that nothing
  // matched are reported afterwards as removed.
  for (size_t j = 0; j < b.size(); ++j) {
    const TPlacedData &nb = b[j];
    int x, y;
    PlacedPlace(nb, kind, x, y);
    if (match[j] < 0) {
      TDataChange &c = Add(TChangeKind::Added, place(nb), subject(nb));
      c.X = x;
      c.Y = y;
      Finish(c);
      continue;
    }
    const TPlacedData &na = a[size_t(match[j])];
    kept[size_t(match[j])] = true;
    // A matched thing that is identical in every field produces no report.
    if (na == nb) continue;
    int ax, ay;
    PlacedPlace(na, kind, ax, ay);
    // NPCs have no place, so they never count as moved.
    const bool moved = kind != TPlacedKind::NPC && (ax != x || ay != y);
    if (moved) {
      TDataChange &c = Add(TChangeKind::Moved, "", subject(nb));
      c.HasBefore = c.HasAfter = true;
      c.Before = Pos(ax, ay);
      c.After = Pos(x, y);
      c.X = x;
      c.Y = y;
      Finish(c);
    }
    // A move rewrites a monster's "x" and "y": the move says it already.
    TPairs pa = na.Params, pb = nb.Params;
    // Items keep their place in X and Y, outside the parameters, so only monsters need their x and
    // y removed here.
    if (moved && kind == TPlacedKind::Monster)
      for (TPairs *p : {&pa, &pb})
        std::erase_if(*p, [](const auto &kv) { return kv.first == "x" || kv.first == "y"; });
    Pairs(pa, pb, place(nb), subject(nb), "", false, x, y);
    Pairs(na.Events, nb.Events, place(nb), subject(nb), "event ", true, x, y);
    Pairs(na.KeyWords, nb.KeyWords, place(nb), subject(nb), "key word ", true, x, y);
  }
  for (size_t i = 0; i < a.size(); ++i)
    if (!kept[i]) Finish(Add(TChangeKind::Removed, place(a[i]), subject(a[i])));
}

void TDiffer::Element(const TElementData &a, const TElementData &b) {
  bool pattern = false;
  std::vector<std::string> lines;
  // Rows beyond an element's pattern height are zero-filled, so a height change shows up as
  // differing rows.
  for (int r = 0; r < std::max(a.PatternHeight, b.PatternHeight); ++r)
    if (a.Pattern[size_t(r)] != b.Pattern[size_t(r)]) {
      pattern = true;
      lines.push_back("line " + std::to_string(r) + ": " + a.PatternLine(r) + " -> " + b.PatternLine(r));
    }
  if (pattern) {
    TDataChange &c = Add(TChangeKind::Changed, "", b.Name, "pattern");
    c.Lines = lines;
    Finish(c);
  }
  Pairs(a.Params, b.Params, "", b.Name, "", false);
  Pairs(a.Events, b.Events, "", b.Name, "event ", true);
  Pairs(a.KeyWords, b.KeyWords, "", b.Name, "key word ", true);
}

void TDiffer::Library(const std::vector<TElementData> &a, const std::vector<TElementData> &b) {
  // Elements match by name (the first of a name, as lookups take it).
  std::unordered_map<std::string, size_t> inA, inB;
  // Filled from the end backwards, so each upper-cased name maps to its first index, the one
  // lookups take.
  for (size_t i = a.size(); i-- > 0;) inA[UpperCaseAZ(a[i].Name)] = i;
  for (size_t i = b.size(); i-- > 0;) inB[UpperCaseAZ(b[i].Name)] = i;
  std::vector<size_t> gone, fresh;
  for (size_t i = 0; i < a.size(); ++i) {
    auto it = inB.find(UpperCaseAZ(a[i].Name));
    // A later duplicate of a name is neither diffed nor counted as gone; a name with no match in b
    // is gone.
    if (it == inB.end() || inA[UpperCaseAZ(a[i].Name)] != i) {
      if (it == inB.end()) gone.push_back(i);
      continue;
    }
    Element(a[i], b[it->second]);
  }
  for (size_t j = 0; j < b.size(); ++j)
    if (!inA.count(UpperCaseAZ(b[j].Name))) fresh.push_back(j);
  // A renamed element: the one removed and the one added with the same contents,
  // when no other removed or added element has them.
  auto sameBody = [](TElementData x, TElementData y) {
    // Works on copies: the names are made equal so that == compares everything else.
    x.Name = y.Name;
    return x == y;
  };
  std::vector<bool> goneUsed(gone.size(), false), freshUsed(fresh.size(), false);
  for (size_t g = 0; g < gone.size(); ++g) {
    int hit = -1, hits = 0;
    for (size_t f = 0; f < fresh.size(); ++f)
      if (sameBody(a[gone[g]], b[fresh[f]])) {
        hit = int(f);
        ++hits;
      }
    // The gone element must match exactly one fresh element, and that fresh element must not
    // already be taken.
    if (hits != 1 || freshUsed[size_t(hit)]) continue;
    int back = 0;
    // The reverse check as well: the fresh element must match this gone element only. Two
    // identical removed elements are therefore plain removals.
    for (size_t g2 = 0; g2 < gone.size(); ++g2) back += sameBody(a[gone[g2]], b[fresh[size_t(hit)]]) ? 1 : 0;
    if (back != 1) continue;
    goneUsed[g] = freshUsed[size_t(hit)] = true;
    TDataChange &c = Add(TChangeKind::Renamed, "", a[gone[g]].Name);
    c.HasBefore = c.HasAfter = true;
    c.Before = a[gone[g]].Name;
    c.After = b[fresh[size_t(hit)]].Name;
    Finish(c);
  }
  for (size_t g = 0; g < gone.size(); ++g)
    if (!goneUsed[g]) Finish(Add(TChangeKind::Removed, "", a[gone[g]].Name));
  for (size_t f = 0; f < fresh.size(); ++f)
    if (!freshUsed[f]) Finish(Add(TChangeKind::Added, "", b[fresh[f]].Name));
}

std::vector<std::string> SplitLines(const std::string &text) {
  std::vector<std::string> lines;
  // Empty text has no lines, so adding or removing an empty event gives an empty diff.
  if (text.empty()) return lines;
  size_t start = 0;
  for (;;) {
    const size_t nl = text.find('\n', start);
    std::string line = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    // A CRLF ending reads the same as LF. Example: "a\r\nb\n" splits into "a", "b" and a final "".
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(std::move(line));
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

}  // namespace

// Any kind not named here, which is only Changed, reads "changed".
const char *ChangeKindName(TChangeKind kind) {
  switch (kind) {
    case TChangeKind::Added: return "added";
    case TChangeKind::Removed: return "removed";
    case TChangeKind::Moved: return "moved";
    case TChangeKind::Renamed: return "renamed";
    default: return "changed";
  }
}

std::string ShownValue(bool present, const std::string &value) {
  if (!present) return "none";
  std::string s;
  for (unsigned char ch : value) {
    if (ch == '\r') s += "\\r";
    else if (ch == '\n') s += "\\n";
    else if (ch == '\t') s += "\\t";
    else if (ch == '\\') s += "\\\\";
    else if (ch < 32) {
      static const char hex[] = "0123456789ABCDEF";
      s += "\\x";
      s += hex[ch >> 4];
      s += hex[ch & 15];
    } else {
      s += char(ch);
    }
  }
  // A present but empty value is shown as two quote marks, so it is not mistaken for "none".
  return value.empty() ? "\"\"" : s;
}

std::vector<std::string> LineDiff(const std::string &before, const std::string &after) {
  const std::vector<std::string> a = SplitLines(before), b = SplitLines(after);
  size_t pre = 0;
  while (pre < a.size() && pre < b.size() && a[pre] == b[pre]) ++pre;
  size_t suf = 0;
  while (suf < a.size() - pre && suf < b.size() - pre && a[a.size() - 1 - suf] == b[b.size() - 1 - suf]) ++suf;
  const size_t n = a.size() - pre - suf, m = b.size() - pre - suf;
  std::vector<std::string> out;
  // The table holds (n+1)(m+1) uint32 entries, so it is skipped above about four million cells.
  if (n * m > 4'000'000) {
    // Too large for a table: the differing middle as removed, then added.
    for (size_t i = 0; i < n; ++i) out.push_back("- " + a[pre + i]);
    for (size_t j = 0; j < m; ++j) out.push_back("+ " + b[pre + j]);
    return out;
  }
  // Longest common subsequence of the middles.
  std::vector<std::vector<uint32_t>> l(n + 1, std::vector<uint32_t>(m + 1, 0));
  for (size_t i = n; i-- > 0;)
    for (size_t j = m; j-- > 0;)
      l[i][j] = a[pre + i] == b[pre + j] ? l[i + 1][j + 1] + 1 : std::max(l[i + 1][j], l[i][j + 1]);
  // Example: "a\nb\nc" to "a\nx\nc" trims to the middle b versus x and gives "- b", "+ x".
  size_t i = 0, j = 0;
  while (i < n || j < m) {
    if (i < n && j < m && a[pre + i] == b[pre + j]) {
      ++i;
      ++j;
    } else if (i < n && (j == m || l[i + 1][j] >= l[i][j + 1])) {
      out.push_back("- " + a[pre + i++]);
    } else {
      out.push_back("+ " + b[pre + j++]);
    }
  }
  return out;
}

const std::string &empty_string() {
  static const std::string e;
  return e;
}

std::string PlacedDefinition(const TPlacedData &p, TPlacedKind kind) {
  switch (kind) {
    case TPlacedKind::Item: return LastValue(p.Params, "itemDef");
    // The last "1monsterDef" value is used when the parameter is repeated.
    case TPlacedKind::Monster: return LastValue(p.Params, "1monsterDef");
    default: return p.Name;
  }
}

void PlacedPlace(const TPlacedData &p, TPlacedKind kind, int &x, int &y) {
  if (kind == TPlacedKind::Item) {
    x = p.X;
    y = p.Y;
    return;
  }
  // Monsters and NPCs take their place from the "x" and "y" parameters; x and y start at 0 before
  // those values are parsed.
  x = y = 0;
  TryParseInt(LastValue(p.Params, "x"), x);
  TryParseInt(LastValue(p.Params, "y"), y);
}

std::vector<int> MatchPlaced(const std::vector<TPlacedData> &a, const std::vector<TPlacedData> &b, TPlacedKind kind) {
  std::vector<int> match(b.size(), -1);
  std::vector<bool> used(a.size(), false);
  auto key = [&](const TPlacedData &p, bool withPlace) {
    std::string k = UpperCaseAZ(PlacedDefinition(p, kind));
    if (withPlace && kind != TPlacedKind::NPC) {
      int x, y;
      PlacedPlace(p, kind, x, y);
      // The place is joined after a newline, so a definition at (1,1) keys as "TORCH\n1,1".
      k += "\n" + std::to_string(x) + "," + std::to_string(y);
    }
    return k;
  };
  // Same definition and place, the k-th with the k-th.
  std::unordered_map<std::string, std::vector<size_t>> inA;
  for (size_t i = 0; i < a.size(); ++i) inA[key(a[i], true)].push_back(i);
  std::unordered_map<std::string, size_t> next;
  for (size_t j = 0; j < b.size(); ++j) {
    const std::string k = key(b[j], true);
    auto it = inA.find(k);
    if (it == inA.end()) continue;
    // The n-th thing in b with a key takes the n-th thing in a with the same key.
    size_t &n = next[k];
    if (n < it->second.size()) {
      match[j] = int(it->second[n]);
      used[it->second[n++]] = true;
    }
  }
  // NPCs have no places and no moves, so the first pass is final for them.
  if (kind == TPlacedKind::NPC) return match;
  // Moved: the only one of its definition left on each side.
  std::unordered_map<std::string, std::vector<size_t>> leftA, leftB;
  for (size_t i = 0; i < a.size(); ++i)
    if (!used[i]) leftA[key(a[i], false)].push_back(i);
  for (size_t j = 0; j < b.size(); ++j)
    if (match[j] < 0) leftB[key(b[j], false)].push_back(j);
  for (const auto &[k, js] : leftB) {
    auto it = leftA.find(k);
    // Example: a torch at (1,1) in a and one at (2,2) in b, with no other unmatched torch on
    // either side, pair up as one moved torch.
    if (js.size() == 1 && it != leftA.end() && it->second.size() == 1) match[js[0]] = int(it->second[0]);
  }
  return match;
}

std::vector<TDataChange> DiffDataFiles(const TDataFile &before, const TDataFile &after) {
  TDiffer d(after.Label, after.Kind);
  // The after version's kind and label drive the whole comparison; kinds without a case of their
  // own are diffed as libraries.
  switch (after.Kind) {
    case TDataFileKind::Map: d.Map(before.Map, after.Map); break;
    case TDataFileKind::Npcs: d.Placed(before.Npcs, after.Npcs, TPlacedKind::NPC); break;
    case TDataFileKind::ParFile: d.Pairs(before.Pars, after.Pars, "", "", "", false); break;
    case TDataFileKind::Colors:
      for (size_t i = 0; i < before.Colors.size(); ++i) {
        if (before.Colors[i] == after.Colors[i]) continue;
        auto rgb = [](uint32_t v) {
          // Reads the low byte first. Example: 0x0000FF reads "255,0,0".
          return std::to_string(v & 0xFF) + "," + std::to_string((v >> 8) & 0xFF) + "," + std::to_string((v >> 16) & 0xFF);
        };
        // Colour entry i is user colour 17 + i, matching the header's 17..33.
        TDataChange &c = d.Add(TChangeKind::Changed, "", "colour " + std::to_string(17 + i));
        c.HasBefore = c.HasAfter = true;
        c.Before = rgb(before.Colors[i]);
        c.After = rgb(after.Colors[i]);
        d.Finish(c);
      }
      break;
    default: d.Library(before.Elements, after.Elements); break;
  }
  return std::move(d.Changes);
}

namespace {
QByteArray ReadRaw(const QString &path) {
  QFile f(path);
  // A path that is not a regular file fails the same way as one that cannot be opened.
  if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
    throw EFileError(FileErrorText(QStringLiteral("Cannot open file"), path));
  QByteArray b = f.readAll();
  if (f.error() != QFile::NoError) throw EFileError(FileErrorText(QStringLiteral("Cannot read file"), path));
  return b;
}
}  // namespace

std::vector<TDataChange> DiffFiles(const QString &before, const QString &after, TDataFileKind kind, const QString &label) {
  // Most files of a project are unchanged: compared as read, copied only when they differ.
  const QByteArray ra = ReadRaw(before), rb = ReadRaw(after);
  // Equal bytes mean no changes, and neither file is parsed.
  if (ra == rb) return {};
  const std::string a = ra.toStdString(), b = rb.toStdString();
  return DiffDataFiles(ReadDataFile(a, kind, before), [&] {
    TDataFile f = ReadDataFile(b, kind, after);
    // Only the after version's label matters, since DiffDataFiles names the report from it; errors
    // while reading still name the real paths.
    f.Label = label;
    return f;
  }());
}

std::vector<std::pair<QString, QString>> ProjectDataFiles(const QString &projectDir) {
  std::vector<std::pair<QString, QString>> files;
  const QDir project(projectDir);
  // The shared libraries sit beside the project folder, under ../data/def.
  const QDir shared(project.absoluteFilePath("../data/def"));
  auto addDir = [&](const QDir &dir, const QString &prefix, bool maps) {
    // Hidden and system files are included, and each folder's list is sorted by name.
    QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &n : names) {
      const TDataFileKind k = DataFileKindOf(n);
      // In maps/ only files ending ".map" (any letter case) and "defined.npcs" are taken. In def
      // folders, known non-map, non-NPC kinds are taken, except names containing '_'.
      const bool take = maps ? (k == TDataFileKind::Map && n.section('.', -1).toUpper() == "MAP") || n == "defined.npcs"
                             : k != TDataFileKind::Unknown && k != TDataFileKind::Map && k != TDataFileKind::Npcs &&
                                   !n.contains('_');
      if (take) files.emplace_back(prefix + n, dir.filePath(n));
    }
  };
  addDir(shared, "data/def/", false);
  addDir(QDir(project.filePath("def")), "def/", false);
  addDir(QDir(project.filePath("maps")), "maps/", true);
  return files;
}

std::vector<TDataChange> DiffProjects(const QString &before, const QString &after) {
  const auto a = ProjectDataFiles(before), b = ProjectDataFiles(after);
  std::map<QString, QString> inA(a.begin(), a.end()), inB(b.begin(), b.end());
  std::vector<TDataChange> all;
  auto whole = [&](const QString &name, TChangeKind kind) {
    TDataChange c;
    c.File = name;
    c.FileKind = DataFileKindOf(name);
    c.Kind = kind;
    c.Text = FileNameToBytes(name) + " " + ChangeKindName(kind);
    all.push_back(std::move(c));
  };
  // Removals are listed first in a's order; then b's files, each one added or diffed.
  for (const auto &[name, path] : a)
    if (!inB.count(name)) whole(name, TChangeKind::Removed);
  for (const auto &[name, path] : b) {
    auto it = inA.find(name);
    if (it == inA.end()) {
      whole(name, TChangeKind::Added);
      continue;
    }
    const TDataFileKind kind = DataFileKindOf(name);
    // A map reports under its name; shared libraries under "data/def/...".
    QString label = kind == TDataFileKind::Map ? name.section('/', -1) : name.startsWith("data/") ? name : name.section('/', -1);
    if (kind == TDataFileKind::Map) label.chop(4);
    // An unreadable or damaged file throws EFileError out of the whole project diff.
    std::vector<TDataChange> c = DiffFiles(it->second, path, kind, label);
    for (auto &ch : c) all.push_back(std::move(ch));
  }
  return all;
}
