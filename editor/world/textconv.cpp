/*
 * Renders a TDataFile as line-oriented text. TextConv chooses what to print by the file kind and
 * passes each part to TLines, which appends indented lines to one string. QuotedText escapes every
 * name and value so that each one stays on a single line. Maps print their version, size,
 * non-empty cells, parameters and events, then their items and monsters. NPC files print their
 * placed NPCs, parameter files their pairs and colour files one line per colour. Any other kind
 * prints its elements with pattern lines, parameters, events and key words.
 */
#include "textconv.h"

#include "gamediff.h"

namespace {

// Words for the eight fields of a cell, by field index, as the cell loop in TextConv walks them.
const char *const FieldWords[8] = {"wall0", "wall1", "wall2", "wall3", "floor", "ceiling", "object", "orientation"};

// Accumulates the output in Out; every helper appends whole lines, each prefixed with the given
// indent.
class TLines {
public:
  std::string Out;
  void Line(const std::string &indent, const std::string &text) { Out += indent + text + "\n"; }
  // One line per pair, as: word "name" = "value". Both sides are quoted, so a newline inside a
  // value prints as \n and the pair keeps its single line.
  void Pars(const std::string &indent, const TPairs &pairs, const char *word) {
    for (const auto &[name, value] : pairs) Line(indent, std::string(word) + " " + QuotedText(name) + " = " + QuotedText(value));
  }
  // Code one line each, so a changed line of an event is one changed line here.
  void Code(const std::string &indent, const TPairs &pairs, const char *word) {
    for (const auto &[name, value] : pairs) {
      Line(indent, std::string(word) + " " + QuotedText(name));
      size_t start = 0;
      // An empty value prints only its header line. Otherwise the value is split at each \n, and a
      // trailing \r is dropped from each part. Example: "a\r\nb" gives nl=2 and the line "a", then
      // start=3, no newline left, so the line "b" and a break. A value ending in \n also gets a
      // last, empty "| " line, because start may equal size.
      while (start <= value.size() && !value.empty()) {
        size_t nl = value.find('\n', start);
        std::string line = value.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Quoted, then stripped of its outer quotes, so the line holds the escaped text alone.
        std::string shown = QuotedText(line);
        Line(indent + "  | ", shown.substr(1, shown.size() - 2));
        if (nl == std::string::npos) break;
        start = nl + 1;
      }
    }
  }
  // Header with the definition's name; items and monsters add their cell in parentheses, NPCs
  // don't. Parameters, events and key words follow, indented by two spaces.
  void Placed(const std::vector<TPlacedData> &list, TPlacedKind kind, const char *word) {
    for (const TPlacedData &p : list) {
      int x, y;
      PlacedPlace(p, kind, x, y);
      std::string head = std::string(word) + " " + QuotedText(PlacedDefinition(p, kind));
      if (kind != TPlacedKind::NPC) head += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
      Line("", head);
      Pars("  ", p.Params, "param");
      Code("  ", p.Events, "event");
      Code("  ", p.KeyWords, "key word");
    }
  }
};

}  // namespace

// Escapes quote, backslash, \r, \n and \t by name, and other bytes below 32 and 127 as \xHH. Bytes
// of 128 and above are copied unchanged. Example: byte 1 gives \x01 and byte 127 gives \x7F.
std::string QuotedText(const std::string &text) {
  std::string s = "\"";
  for (unsigned char ch : text) {
    if (ch == '"') s += "\\\"";
    else if (ch == '\\') s += "\\\\";
    else if (ch == '\r') s += "\\r";
    else if (ch == '\n') s += "\\n";
    else if (ch == '\t') s += "\\t";
    else if (ch < 32 || ch == 127) {
      // High nibble first: byte 31 gives "1F".
      static const char hex[] = "0123456789ABCDEF";
      s += "\\x";
      s += hex[ch >> 4];
      s += hex[ch & 15];
    } else {
      s += char(ch);
    }
  }
  return s + "\"";
}

std::string TextConv(const TDataFile &file) {
  TLines t;
  switch (file.Kind) {
    case TDataFileKind::Map: {
      const TMapData &m = file.Map;
      t.Line("", "map version " + std::to_string(m.Version));
      t.Line("", "size " + std::to_string(m.SizeX) + " x " + std::to_string(m.SizeY));
      // x outer and y inner, so cells come column by column: (0,0), (0,1), and so on.
      for (int x = 0; x < m.SizeX; ++x)
        for (int y = 0; y < m.SizeY; ++y) {
          const auto &c = m.Cell(x, y);
          std::string line;
          for (int f = 0; f < 8; ++f) {
            // Zero fields are left out; a cell whose fields are all zero prints no line at all.
            if (c[size_t(f)] == 0) continue;
            line += std::string(" ") + FieldWords[f] + " " +
                    (f == cfOrientation ? std::to_string(c[size_t(f)]) : QuotedText(m.NameAt(x, y, f)));
          }
          if (!line.empty()) t.Line("", "cell (" + std::to_string(x) + "," + std::to_string(y) + ")" + line);
        }
      t.Pars("", m.Params, "param");
      t.Code("", m.Events, "event");
      t.Placed(m.Items, TPlacedKind::Item, "item");
      t.Placed(m.Monsters, TPlacedKind::Monster, "monster");
      break;
    }
    case TDataFileKind::Npcs: t.Placed(file.Npcs, TPlacedKind::NPC, "NPC"); break;
    case TDataFileKind::ParFile: t.Pars("", file.Pars, "param"); break;
    case TDataFileKind::Colors:
      for (size_t i = 0; i < file.Colors.size(); ++i) {
        const uint32_t v = file.Colors[i];
        // Numbering starts at 17 for the first entry. Channels go low byte first: v=0x00302010
        // prints "16,32,48".
        t.Line("", "colour " + std::to_string(17 + i) + " = " + std::to_string(v & 0xFF) + "," +
                       std::to_string((v >> 8) & 0xFF) + "," + std::to_string((v >> 16) & 0xFF));
      }
      break;
    default:
      for (const TElementData &e : file.Elements) {
        t.Line("", "element " + QuotedText(e.Name));
        // PatternHeight lines, each PatternLine(r) printed unquoted.
        for (int r = 0; r < e.PatternHeight; ++r) t.Line("  ", "pattern " + e.PatternLine(r));
        t.Pars("  ", e.Params, "param");
        t.Code("  ", e.Events, "event");
        t.Code("  ", e.KeyWords, "key word");
      }
      break;
  }
  return t.Out;
}
