/*
 * Reads the editor's data files from raw bytes into plain records (TDataFile) without touching the
 * loaded data set. DataFileKindOf picks the kind from the file name. ReadDataFile then runs the
 * matching reader over an in-memory stream: a binary one for maps and placed NPCs, a text one for
 * libraries, parameter and colour files. Read errors are rethrown naming the real file in place of
 * the memory stream. The path overload reads the file first and can relabel the result, and for
 * maps it renames the map as well.
 */
#include "gamedata.h"

#include <QFile>
#include <QFileInfo>

#include "dataset.h"
#include "mappalette.h"
#include "platform/savefile.h"
#include "platform/textcodec.h"
#include "platform/textutil.h"
#include "tlisteditem.h"
#include "tmapstream.h"

namespace {

struct TKindName {
  const char *File;
  TDataFileKind Kind;
};
// Matched in order against the lower-case base name, either as the whole name or after an
// underscore ("old_walls.zq7" is a walls library); two names both give a parameters file.
const TKindName KindNames[] = {
    {"walls.zq7", TDataFileKind::Walls},       {"floors.zq7", TDataFileKind::Floors},
    {"ceilings.zq7", TDataFileKind::Ceilings}, {"objects.zq7", TDataFileKind::Objects},
    {"items.zq7", TDataFileKind::Items},       {"monsters.zq7", TDataFileKind::Monsters},
    {"npcs.zq7", TDataFileKind::NPCDefs},      {"defined.npcs", TDataFileKind::Npcs},
    {"names.zq7", TDataFileKind::ParFile},     {"game.zq7", TDataFileKind::ParFile},
    {"mapcolors.zq7", TDataFileKind::Colors},
};

[[noreturn]] void Damaged(const QString &file, const std::string &what) {
  throw EFileError(FileErrorText(QString::fromStdString("Damaged file (" + what + ")"), file));
}

TPairs PairsOf(const TParList &list) {
  TPairs p;
  p.reserve(size_t(list.Count()));
  for (int i = 0; i < list.Count(); ++i) p.emplace_back(list.Par(i)->Name, list.Par(i)->Value);
  return p;
}

TPairs ReadPairs(TMapFileReader &r, const char *what) {
  TParList list;
  r.ParList(list, what);
  return PairsOf(list);
}

void ReadMap(TZQFileStream &stream, TMapData &m) {
  TMapFileReader r(stream);
  m.Version = r.Byte("version");
  // The header string is read only to get past it.
  r.Counted("header");
  for (auto &table : m.Names) {
    const int n = r.Byte("name table");
    // Index 0 of every table is the empty name, so a table listing n names has n + 1 entries and
    // the file's numbers 1..n reach them.
    table.assign(1, std::string());
    for (int i = 0; i < n; ++i) table.push_back(r.Counted("name table"));
  }
  if (m.Version == 1) {
    m.SizeX = r.Byte("map size");
    m.SizeY = r.Byte("map size");
  } else {
    m.SizeX = r.Word("map size");
    m.SizeY = r.Word("map size");
  }
  if (m.SizeX > 256 || m.SizeY > 256)
    r.Fail("map size " + std::to_string(m.SizeX) + " x " + std::to_string(m.SizeY) + " is larger than 256 x 256");
  // Every cell takes 8 bytes, so a 64 x 32 map asks the reader for 16384 bytes before the cell
  // array is sized.
  r.Need(int64_t(m.SizeX) * m.SizeY * 8, "cells");
  m.Cells.resize(size_t(m.SizeX) * size_t(m.SizeY));
  // File order per cell: walls of sides 2, 3, 0, 1, floor, ceiling, object, orientation.
  static constexpr int FileField[8] = {2, 3, 0, 1, cfFloor, cfCeiling, cfObject, cfOrientation};
  for (auto &c : m.Cells) {
    const std::string_view b = stream.ReadBytesView(8);
    for (int i = 0; i < 8; ++i) {
      const uint8_t v = uint8_t(b[size_t(i)]);
      // A number without a table entry means none, as the editor reads it.
      const int field = FileField[i];
      // The orientation is kept as stored; any other number past its table becomes 0, e.g. 5
      // against a table of 3 names (4 entries).
      c[size_t(field)] = field == cfOrientation || v < m.Names[size_t(TableOfField(field))].size() ? v : 0;
    }
  }
  m.Events = ReadPairs(r, "map events");
  // Items carry a position, one byte per coordinate in version 1 and one word later; monsters have
  // none.
  auto placed = [&](std::vector<TPlacedData> &list, bool item, const char *what) {
    const int count = r.Word(what);
    for (int i = 0; i < count; ++i) {
      r.Need(1, what);
      TPlacedData p;
      if (item) {
        p.X = m.Version == 1 ? r.Byte("item position") : r.Word("item position");
        p.Y = m.Version == 1 ? r.Byte("item position") : r.Word("item position");
      }
      p.Params = ReadPairs(r, what);
      p.Events = ReadPairs(r, what);
      list.push_back(std::move(p));
    }
  };
  // The file order is events, items, map parameters, monsters, and these reads must keep it.
  placed(m.Items, true, "items");
  m.Params = ReadPairs(r, "map parameters");
  placed(m.Monsters, false, "monsters");
}

void ReadLibrary(TZQFileStream &stream, TDataFile &f) {
  int w = 0, h = 0;
  PatternSizeOfKind(f.Kind, w, h);
  while (!stream.AtEnd()) {
    TElementData e;
    e.Name = stream.ReadCommentedToken();
    if (e.Name.empty()) break;
    e.PatternWidth = w;
    e.PatternHeight = h;
    // A pattern line is optional: a token not starting with '#' is put back by seeking to mark, so
    // it is read as the start of the parameters. Characters past the width are ignored.
    for (int r = 0; r < h; ++r) {
      const int64_t mark = stream.Position();
      const std::string_view line = stream.ReadTokenView();
      if (!line.empty() && line[0] == '#') {
        const size_t n = std::min(line.size() - 1, size_t(w));
        for (size_t c = 0; c < n; ++c) {
          const size_t v = PatternAlphabet.find(line[c + 1]);
          if (v == std::string::npos)
            throw EFormatError("Bad pattern character \"" + std::string(1, line[c + 1]) + "\" in line " +
                               std::to_string(r) + " of \"" + QuoteCut(e.Name) + "\": " + FileNameToBytes(stream.FileName()));
          e.Pattern[size_t(r)][c] = uint8_t(v);
        }
      } else {
        stream.Seek(mark);
      }
    }
    TParList params, events, keyWords;
    ReadRecordList(stream, params, e.Name);
    ReadRecordList(stream, events, e.Name);
    // Only NPC definitions have the third list, key words; the other kinds get an empty one.
    if (f.Kind == TDataFileKind::NPCDefs) ReadRecordList(stream, keyWords, e.Name);
    e.Params = PairsOf(params);
    e.Events = PairsOf(events);
    e.KeyWords = PairsOf(keyWords);
    f.Elements.push_back(std::move(e));
  }
}

void ReadNpcs(TZQFileStream &stream, TDataFile &f) {
  TMapFileReader r(stream);
  const int count = r.Word("count of a placed list");
  for (int i = 0; i < count; ++i) {
    r.Need(1, "placed list");
    TPlacedData p;
    p.Name = r.Counted("NPC name");
    p.Params = ReadPairs(r, "NPC parameters");
    p.Events = ReadPairs(r, "NPC events");
    p.KeyWords = ReadPairs(r, "NPC key words");
    f.Npcs.push_back(std::move(p));
  }
}

void ReadColors(TZQFileStream &stream, TDataFile &f) {
  try {
    // Reading stops at the end of the stream, leaving the later colours as they were.
    for (size_t i = 0; i < f.Colors.size() && !stream.AtEnd(); ++i) {
      const int64_t r = TokenToInt(stream.ReadToken());
      const int64_t g = TokenToInt(stream.ReadToken());
      const int64_t b = TokenToInt(stream.ReadToken());
      // Red is packed lowest: (255, 128, 0) gives 255 + 32768 = 33023.
      f.Colors[i] = uint32_t(r + 256 * g + 65536 * b);
    }
  } catch (const EConvertError &e) {
    throw EFileError(std::string(e.what()) + ": " + FileNameToBytes(stream.FileName()));
  }
}

}  // namespace

TDataFileKind DataFileKindOf(const QString &fileName) {
  const QString base = fileName.section('/', -1).toLower();
  if (base.endsWith(".map")) return TDataFileKind::Map;
  for (const TKindName &k : KindNames) {
    const QString n = QString::fromLatin1(k.File);
    if (base == n || base.endsWith("_" + n)) return k.Kind;
  }
  return TDataFileKind::Unknown;
}

const char *DataFileKindName(TDataFileKind kind) {
  switch (kind) {
    case TDataFileKind::Map: return "map";
    case TDataFileKind::Walls: return "walls library";
    case TDataFileKind::Floors: return "floors library";
    case TDataFileKind::Ceilings: return "ceilings library";
    case TDataFileKind::Objects: return "objects library";
    case TDataFileKind::Items: return "items library";
    case TDataFileKind::Monsters: return "monsters library";
    case TDataFileKind::NPCDefs: return "NPC definitions library";
    case TDataFileKind::Npcs: return "placed NPCs file";
    case TDataFileKind::ParFile: return "parameters file";
    case TDataFileKind::Colors: return "colours file";
    default: return "file of no known kind";
  }
}

// Relies on Walls through NPCDefs being consecutive in TDataFileKind.
bool IsLibraryKind(TDataFileKind kind) { return kind >= TDataFileKind::Walls && kind <= TDataFileKind::NPCDefs; }

void PatternSizeOfKind(TDataFileKind kind, int &width, int &height) {
  // Kinds without a pattern get 0 x 0, so ReadLibrary reads no pattern lines for them.
  width = height = 0;
  if (kind == TDataFileKind::Walls) {
    width = 11;
    height = 4;
  } else if (kind == TDataFileKind::Floors || kind == TDataFileKind::Ceilings || kind == TDataFileKind::Objects) {
    width = height = 11;
  }
}

const std::string &TMapData::NameAt(int x, int y, int field) const {
  return Names[size_t(TableOfField(field))][Cell(x, y)[size_t(field)]];
}

std::string TElementData::PatternLine(int r) const {
  std::string line = "#";
  // Writes the form ReadLibrary parses: '#' and then one alphabet character per column; at()
  // throws on a value outside the alphabet.
  for (int c = 0; c < PatternWidth; ++c) line += PatternAlphabet.at(Pattern[size_t(r)][size_t(c)]);
  return line;
}

std::string ReadFileBytes(const QString &path) {
  QFile f(path);
  // The isFile check turns a folder into the same open error as a missing path.
  if (!QFileInfo(path).isFile() || !f.open(QIODevice::ReadOnly))
    throw EFileError(FileErrorText(QStringLiteral("Cannot open file"), path));
  const QByteArray b = f.readAll();
  if (f.error() != QFile::NoError) throw EFileError(FileErrorText(QStringLiteral("Cannot read file"), path));
  return b.toStdString();
}

TDataFile ReadDataFile(const std::string &bytes, TDataFileKind kind, const QString &fileName) {
  TDataFile f;
  f.Kind = kind;
  const QString base = fileName.section('/', -1);
  f.Label = base;
  const bool binary = kind == TDataFileKind::Map || kind == TDataFileKind::Npcs;
  std::unique_ptr<TZQFileStream> stream = binary ? std::make_unique<TZQFileStreamBinary>(TInMemory{}, bytes)
                                                 : std::make_unique<TZQFileStream>(TInMemory{}, bytes);
  try {
    switch (kind) {
      case TDataFileKind::Map: {
        const std::string file = FileNameToBytes(base);
        // The map's name is the file name without its last four characters; "Loud.MAP" gives
        // "Loud".
        f.Map.Name = file.size() >= 4 ? file.substr(0, file.size() - 4) : file;
        f.Label = FileNameFromBytes(f.Map.Name);
        ReadMap(*stream, f.Map);
        // Any byte left after the monster list marks the file as damaged.
        if (!stream->AtEnd()) Damaged(fileName, "bytes after the end of the map");
        break;
      }
      case TDataFileKind::Npcs: ReadNpcs(*stream, f); break;
      case TDataFileKind::ParFile: {
        TParList list;
        list.LoadFromStream(*stream);
        f.Pars = PairsOf(list);
        break;
      }
      case TDataFileKind::Colors: ReadColors(*stream, f); break;
      // Damaged never returns, so this case does not fall through into the library reader.
      case TDataFileKind::Unknown: Damaged(fileName, "not a data file of a known kind");
      default: ReadLibrary(*stream, f); break;
    }
  } catch (const EFileError &e) {
    // Memory streams name no file: name the one the bytes came from.
    std::string m = e.what();
    const std::string mem = "(memory)";
    const size_t at = m.rfind(mem);
    // The last "(memory)" in the message is replaced by the file name. Failing that, a message
    // that is empty or ends in a space or colon gets the name appended; any other text stays as it
    // is.
    if (at != std::string::npos) m.replace(at, mem.size(), FileNameToBytes(fileName));
    else if (m.empty() || m.back() == ' ' || m.back() == ':') m += FileNameToBytes(fileName);
    throw EFileError(m);
  }
  return f;
}

TDataFile ReadDataFile(const QString &path, TDataFileKind kind, const QString &label) {
  const std::string bytes = ReadFileBytes(path);
  TDataFile f = ReadDataFile(bytes, kind, path);
  if (!label.isEmpty()) {
    const QString base = label.section('/', -1);
    f.Label = base;
    // A label renames a map too, so a copy read from another path takes the map name from the
    // label's file.
    if (kind == TDataFileKind::Map) {
      const std::string file = FileNameToBytes(base);
      f.Map.Name = file.size() >= 4 ? file.substr(0, file.size() - 4) : file;
      f.Label = FileNameFromBytes(f.Map.Name);
    }
  }
  return f;
}
