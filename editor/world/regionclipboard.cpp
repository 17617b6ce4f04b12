/*
 * Converts a rectangular map region to and from a little-endian byte format for the clipboard,
 * along with a plain-text view of it. TWriter appends fixed-width integers and length-prefixed
 * strings. TReader reads them back and checks every count, length, place and name, throwing
 * ERegionFormat with the byte offset at the first fault. Writer and reader must follow the same
 * field order: magic, version, size, source map, four name tables, eight bytes per cell, items,
 * monsters, NPCs, events, map parameters. RegionMimeData puts the bytes and the text on one
 * QMimeData.
 */
#include "regionclipboard.h"

#include <QMimeData>
#include <algorithm>

#include "platform/textcodec.h"
#include "platform/textutil.h"
#include "tmapevents.h"

// The clipboard format under which the bytes are stored and looked up.
const char *const RegionMimeType = "application/x-tarnvale-map-region";

namespace {
constexpr char Magic[4] = {'T', 'V', 'M', 'R'};
// Names of elements, parameters and events; values (event code) may be long.
constexpr size_t MaxNameBytes = 1024;
// Area corners may reach beyond the region, never beyond what a map can hold.
constexpr int MaxReach = 2 * TMapRegion::MaxSize;

// Builds the byte string low byte first; every integer is split into bytes by shifts.
class TWriter {
public:
  void U8(uint8_t v) { FOut.push_back(char(v)); }
  void U16(uint16_t v) { U8(uint8_t(v)), U8(uint8_t(v >> 8)); }
  void U32(uint32_t v) { U16(uint16_t(v)), U16(uint16_t(v >> 16)); }
  // A string is its length as a 32-bit count followed by the raw bytes, with no terminator.
  void Str(const std::string &s) {
    U32(uint32_t(s.size()));
    FOut += s;
  }
  void Pars(const std::vector<TRegionPar> &pars) {
    U32(uint32_t(pars.size()));
    for (const TRegionPar &p : pars) Str(p.Name), Str(p.Value);
  }
  void Area(const TArea &a) {
    // Each corner is clamped to ±MaxReach and stored as a 16-bit two's complement value: -3
    // becomes 0xFFFD and reads back as -3.
    for (int v : {a.Left, a.Top, a.Right, a.Bottom}) U16(uint16_t(int16_t(std::clamp(v, -MaxReach, MaxReach))));
  }
  std::string &Out() { return FOut; }

private:
  std::string FOut;
};

class TReader {
public:
  explicit TReader(std::string_view in) : FIn(in) {}

  // Every reading fault ends here, giving the offset reached so far.
  [[noreturn]] void Fail(const std::string &what) const {
    throw ERegionFormat("The clipboard does not hold a usable map region: " + what + " (at byte " +
                        std::to_string(FAt) + ").");
  }
  size_t Remaining() const { return FIn.size() - FAt; }
  void Need(size_t n, const char *what) const {
    if (n > Remaining()) Fail(std::string("the data ends inside ") + what);
  }
  uint8_t U8(const char *what) {
    Need(1, what);
    return uint8_t(FIn[FAt++]);
  }
  uint16_t U16(const char *what) {
    Need(2, what);
    const uint16_t v = uint16_t(uint8_t(FIn[FAt]) | uint8_t(FIn[FAt + 1]) << 8);
    FAt += 2;
    return v;
  }
  uint32_t U32(const char *what) {
    const uint32_t lo = U16(what);
    return lo | uint32_t(U16(what)) << 16;
  }
  // A count of records of at least `minBytes` each, at most `max`.
  size_t Count(const char *what, size_t minBytes, size_t max) {
    // Checking n times the smallest record size against the bytes left rejects a huge claimed
    // count before anything is allocated.
    const uint32_t n = U32(what);
    if (n > max) Fail(std::string("too many ") + what + " (" + std::to_string(n) + ")");
    if (size_t(n) * minBytes > Remaining())
      Fail(std::string("the data announces ") + std::to_string(n) + " " + what + " but ends before them");
    return n;
  }
  std::string Str(const char *what, size_t max) {
    const uint32_t n = U32(what);
    if (n > max) Fail(std::string(what) + " of " + std::to_string(n) + " bytes is too long");
    Need(n, what);
    std::string s(FIn.substr(FAt, n));
    FAt += n;
    return s;
  }
  // A name: no control characters; `allowEmpty` for names that may be empty.
  std::string Name(const char *what, bool allowEmpty) {
    std::string s = Str(what, MaxNameBytes);
    if (s.empty() && !allowEmpty) Fail(std::string("an empty ") + what);
    // Any byte below 32 is refused.
    if (std::any_of(s.begin(), s.end(), [](char c) { return uint8_t(c) < 32; }))
      Fail(std::string("a ") + what + " holding control characters: \"" + QuoteCut(s) + "\"");
    return s;
  }
  std::vector<TRegionPar> Pars(const char *what) {
    std::vector<TRegionPar> pars;
    // Each pair holds two length prefixes, so it takes at least 8 bytes.
    for (size_t i = 0, n = Count(what, 8, RegionMaxBytes / 8); i < n; ++i) {
      TRegionPar &p = pars.emplace_back();
      p.Name = Name("parameter or event name", false);
      p.Value = Str("parameter or event value", RegionMaxBytes);
    }
    return pars;
  }
  TArea Area(int width, int height) {
    TArea a;
    for (int *v : {&a.Left, &a.Top, &a.Right, &a.Bottom}) {
      *v = int16_t(U16("an area"));
      if (*v < -MaxReach || *v > MaxReach) Fail("an area reaching " + std::to_string(*v) + " cells away");
    }
    // Whatever turn the region took, the area still covers the cell it was placed on.
    const int l = std::min(a.Left, a.Right), r = std::max(a.Left, a.Right);
    const int t = std::min(a.Top, a.Bottom), b = std::max(a.Top, a.Bottom);
    if (r < 0 || b < 0 || l >= width || t >= height) Fail("an area outside the region");
    return a;
  }
  bool AtEnd() const { return FAt == FIn.size(); }

private:
  std::string_view FIn;
  size_t FAt = 0;
};

void WriteThings(TWriter &w, const std::vector<TRegionThing> &things, bool npc) {
  w.U32(uint32_t(things.size()));
  for (const TRegionThing &t : things) {
    // Only NPCs carry a name and key words, matching what the reader expects for each list.
    if (npc) w.Str(t.Name);
    w.Area(t.Area);
    w.Pars(t.Params);
    w.Pars(t.Events);
    if (npc) w.Pars(t.KeyWords);
  }
}

void WriteEntries(TWriter &w, const std::vector<TRegionEntry> &entries) {
  w.U32(uint32_t(entries.size()));
  for (const TRegionEntry &e : entries) {
    w.Str(e.Base);
    w.U16(uint16_t(e.X)), w.U16(uint16_t(e.Y));
    // Side -1 is written as byte 255 and read back as -1 through int8_t.
    w.U8(uint8_t(int8_t(e.Side)));
    w.Str(e.Value);
  }
}

std::vector<TRegionEntry> ReadEntries(TReader &r, const TMapRegion &region, const char *what) {
  // Base, x, y, side, value: at least 13 bytes each.
  std::vector<TRegionEntry> entries;
  for (size_t i = 0, n = r.Count(what, 13, RegionMaxBytes / 13); i < n; ++i) {
    TRegionEntry &e = entries.emplace_back();
    e.Base = r.Name("event or parameter name", true);
    e.X = r.U16("a place");
    e.Y = r.U16("a place");
    e.Side = int8_t(r.U8("a place"));
    // Side must be -1 (no side) or a wall side 0..3, and the place must lie inside the region.
    if (e.X >= region.Width || e.Y >= region.Height || e.Side < -1 || e.Side > 3)
      r.Fail("a place " + e.NameAt(e.X, e.Y).substr(e.Base.size()) + " outside the region");
    e.Value = r.Str("an event or parameter value", RegionMaxBytes);
  }
  return entries;
}
}  // namespace

std::string RegionToBytes(const TMapRegion &region) {
  TWriter w;
  for (char c : Magic) w.U8(uint8_t(c));
  w.U16(RegionFormatVersion);
  w.U16(uint16_t(region.Width)), w.U16(uint16_t(region.Height));
  w.Str(region.SourceMap);
  // One table per layer (walls, floors, ceilings, objects), each a 16-bit count and then the
  // names.
  for (const auto &names : region.Names) {
    w.U16(uint16_t(names.size()));
    for (const std::string &n : names) w.Str(n);
  }
  std::string &out = w.Out();
  out.reserve(out.size() + region.Cells.size() * 8);
  for (const TRegionCell &c : region.Cells) {
    // Per cell the four wall sides, then floor, ceiling, object and orientation; the reader
    // expects this order.
    for (uint8_t b : {c.Wall[0], c.Wall[1], c.Wall[2], c.Wall[3], c.Floor, c.Ceiling, c.Object, c.Orientation})
      out.push_back(char(b));
  }
  w.U32(uint32_t(region.Items.size()));
  for (const TRegionThing &t : region.Items) {
    // Items keep only the cell they lie on, not a full area.
    w.U16(uint16_t(t.Area.Left)), w.U16(uint16_t(t.Area.Top));
    w.Pars(t.Params);
    w.Pars(t.Events);
  }
  WriteThings(w, region.Monsters, false);
  WriteThings(w, region.NPCs, true);
  WriteEntries(w, region.Events);
  WriteEntries(w, region.Params);
  return std::move(w.Out());
}

TMapRegion RegionFromBytes(std::string_view bytes) {
  TReader r(bytes);
  // The length limit is checked before anything is read.
  if (bytes.size() > RegionMaxBytes)
    r.Fail("the data is " + std::to_string(bytes.size()) + " bytes long, more than a region can hold");
  r.Need(4, "the format mark");
  if (bytes.substr(0, 4) != std::string_view(Magic, 4)) r.Fail("the format mark is missing");
  // The mark was checked in place; these reads only step past it.
  for (int i = 0; i < 4; ++i) r.U8("the format mark");
  const uint16_t version = r.U16("the version");
  if (version != RegionFormatVersion)
    r.Fail("version " + std::to_string(version) + " is not known to this editor (it reads version " +
           std::to_string(RegionFormatVersion) + ")");
  TMapRegion region;
  region.Width = r.U16("the size");
  region.Height = r.U16("the size");
  if (region.Width < 1 || region.Height < 1 || region.Width > TMapRegion::MaxSize || region.Height > TMapRegion::MaxSize)
    r.Fail("a size of " + std::to_string(region.Width) + " x " + std::to_string(region.Height) +
           " cells (1 to 256 each way)");
  region.SourceMap = r.Name("map name", true);
  for (auto &names : region.Names) {
    const uint16_t n = r.U16("a name table");
    // Cell bytes are 8-bit and 0 means empty, so a table can name at most 255 elements.
    if (n > 255) r.Fail("a name table of " + std::to_string(n) + " names (at most 255)");
    // Each name takes at least its 4-byte length prefix.
    r.Need(size_t(n) * 4, "a name table");
    names.resize(n);
    for (std::string &name : names) name = r.Name("element name", false);
  }
  const size_t cells = size_t(region.Width) * size_t(region.Height);
  // All cell bytes are checked for at once: 8 per cell.
  r.Need(cells * 8, "the cells");
  region.Cells.resize(cells);
  for (TRegionCell &c : region.Cells) {
    // fields[0] is the wall array; fields[1..3] are floor, ceiling and object.
    uint8_t *fields[4] = {c.Wall, &c.Floor, &c.Ceiling, &c.Object};
    for (int s = 0; s < 4; ++s) c.Wall[s] = r.U8("the cells");
    for (int k = 1; k < 4; ++k) *fields[k] = r.U8("the cells");
    c.Orientation = r.U8("the cells");
    static const char *const layers[4] = {"wall", "floor", "ceiling", "object"};
    // f 0..3 checks the wall sides against the wall table; f 4..6 maps to tables 1..3. A value v
    // names entry v of its table, so it may reach the table's size but not go past it.
    for (int f = 0; f < 7; ++f) {
      const int k = f < 4 ? 0 : f - 3;
      const uint8_t local = f < 4 ? c.Wall[f] : *fields[k];
      if (local > region.Names[size_t(k)].size())
        r.Fail(std::string("a cell naming ") + layers[k] + " " + std::to_string(local) + " of " +
               std::to_string(region.Names[size_t(k)].size()));
    }
  }
  // x, y and two empty lists: 12 bytes at least; a cell holds at most 255 items.
  // Lists grow as their elements are read: a count is only a claim, and an
  // element in memory is many times the bytes that announce it.
  for (size_t i = 0, n = r.Count("items", 12, cells * 255); i < n; ++i) {
    TRegionThing &t = region.Items.emplace_back();
    const int x = r.U16("an item's place"), y = r.U16("an item's place");
    if (x >= region.Width || y >= region.Height) r.Fail("an item outside the region");
    t.Area = TArea{x, y, x, y};
    t.Params = r.Pars("item parameters");
    t.Events = r.Pars("item events");
  }
  // Areas take 8 bytes and two parameter lists 8 more: 16 at least.
  for (size_t i = 0, n = r.Count("monsters", 16, 65535); i < n; ++i) {
    TRegionThing &t = region.Monsters.emplace_back();
    t.Area = r.Area(region.Width, region.Height);
    t.Params = r.Pars("monster parameters");
    t.Events = r.Pars("monster events");
  }
  // Name prefix 4, area 8 and three list counts 12: 24 at least.
  for (size_t i = 0, n = r.Count("NPCs", 24, 65535); i < n; ++i) {
    TRegionThing &t = region.NPCs.emplace_back();
    t.Name = r.Name("NPC name", false);
    t.Area = r.Area(region.Width, region.Height);
    t.Params = r.Pars("NPC parameters");
    t.Events = r.Pars("NPC events");
    t.KeyWords = r.Pars("NPC key words");
  }
  region.Events = ReadEntries(r, region, "events");
  region.Params = ReadEntries(r, region, "map parameters");
  // Trailing bytes are refused, not ignored.
  if (!r.AtEnd()) r.Fail(std::to_string(r.Remaining()) + " bytes after the end of the region");
  return region;
}

QString RegionToText(const TMapRegion &region) {
  std::string t = "Tarnvale map region, " + std::to_string(region.Width) + " x " + std::to_string(region.Height) +
                  " cells";
  if (!region.SourceMap.empty()) t += ", from the map " + region.SourceMap;
  t += "\n";
  static const char *const layers[4] = {"Walls", "Floors", "Ceilings", "Objects"};
  for (int k = 0; k < 4; ++k) {
    if (region.Names[size_t(k)].empty()) continue;
    t += std::string(layers[k]) + ":";
    for (size_t i = 0; i < region.Names[size_t(k)].size(); ++i)
      t += " " + std::to_string(i + 1) + "=" + region.Names[size_t(k)][i];
    t += "\n";
  }
  // The cells as the map shows them, top row first: floor/object, walls marked.
  t += "Cells (top row first; floor.object, '|' a left or right wall, '_' a bottom wall, '^' a top wall):\n";
  // Rows are written from Height-1 down to 0, so row 0 comes last, at the bottom as the map shows
  // it.
  for (int y = region.Height - 1; y >= 0; --y) {
    for (int x = 0; x < region.Width; ++x) {
      const TRegionCell &c = region.Cell(x, y);
      // Wall[3] is the left side, Wall[1] the right; Wall[0] (top) wins over Wall[2] (bottom) when
      // both are set.
      t += c.Wall[3] ? '|' : ' ';
      t += c.Wall[0] ? '^' : c.Wall[2] ? '_' : ' ';
      t += c.Floor ? std::to_string(c.Floor) : std::string(".");
      if (c.Object) t += "." + std::to_string(c.Object) + "/" + std::to_string(c.Orientation);
      t += c.Wall[1] ? '|' : ' ';
      t += '\t';
    }
    t += "\n";
  }
  // Searched from the end, so the last of repeated names gives the value.
  auto value = [](const std::vector<TRegionPar> &pars, const char *name) {
    for (auto it = pars.rbegin(); it != pars.rend(); ++it)
      if (it->Name == name) return it->Value;
    return std::string();
  };
  for (const TRegionThing &i : region.Items)
    t += "Item " + value(i.Params, "itemDef") + " at " + CellPlace(i.Area.Left, i.Area.Top) + "\n";
  for (const TRegionThing &m : region.Monsters)
    t += "Monster " + value(m.Params, "1monsterDef") + " at " + CellPlace(m.Area.Left, m.Area.Top) + " to " +
         CellPlace(m.Area.Right, m.Area.Bottom) + "\n";
  for (const TRegionThing &n : region.NPCs)
    t += "NPC " + n.Name + " at " + CellPlace(n.Area.Left, n.Area.Top) + "\n";
  for (const TRegionEntry &e : region.Events) t += "Event " + e.NameAt(e.X, e.Y) + "\n";
  for (const TRegionEntry &e : region.Params) t += "Map parameter " + e.NameAt(e.X, e.Y) + " = " + e.Value + "\n";
  return ToDisplay(t);
}

QMimeData *RegionMimeData(const TMapRegion &region) {
  // Made with new; the caller takes ownership.
  auto *data = new QMimeData;
  const std::string bytes = RegionToBytes(region);
  data->setData(RegionMimeType, QByteArray(bytes.data(), qsizetype(bytes.size())));
  data->setText(RegionToText(region));
  return data;
}

bool HasRegion(const QMimeData *data) { return data && data->hasFormat(RegionMimeType); }

// Throws ERegionFormat when the format is absent or the bytes fail any check of RegionFromBytes.
TMapRegion RegionFromMimeData(const QMimeData *data) {
  if (!HasRegion(data)) throw ERegionFormat("The clipboard holds no map region.");
  const QByteArray bytes = data->data(RegionMimeType);
  return RegionFromBytes(std::string_view(bytes.constData(), size_t(bytes.size())));
}
