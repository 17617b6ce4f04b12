// Which files make up the data set, in which order they are loaded and saved.
#include <QDir>
#include <QFileInfo>
#include <limits>

#include "dataset.h"
#include "defs/startupglobals.h"
#include "defs/valuedefs.h"
#include "platform/atomicfile.h"
#include "platform/textcodec.h"
#include "platform/textutil.h"

namespace {

// Library file names in load and save order.
const char *const WallsFile = "walls.zq7";
// Each library has a fixed name that is the same in the game library folder and the project
// folder.
const char *const ItemsFile = "items.zq7";
const char *const FloorsFile = "floors.zq7";
const char *const CeilingsFile = "ceilings.zq7";
const char *const ObjectsFile = "objects.zq7";
const char *const MonstersFile = "monsters.zq7";
const char *const NPCsFile = "npcs.zq7";

template <class L>
L &Ensure(std::unique_ptr<L> &list) {
  // Creates an empty list only when none exists, so a project load works with or without a game
  // library loaded before it.
  if (!list) list = std::make_unique<L>();
  return *list;
}

// A library that was never loaded is saved as an empty one, so a new project's
// first save still writes every file.
template <class L>
void SaveLibrary(std::unique_ptr<L> &list, const char *name, const TDataFileSink &sink) {
  // The writer captures the list by reference and runs when the sink calls it; false selects the
  // text form.
  sink(QString::fromLatin1(name), false, [&list](TZQFileStream &stream) {
    if (list) {
      list->SaveToStream(stream);
    } else {
      L empty;
      empty.SaveToStream(stream);
    }
  });
}

}  // namespace

void NewLibraries() {
  Walls = std::make_unique<TWalls>();
  ItemDefs = std::make_unique<TItemsDef>();
  Floors = std::make_unique<TFloors>();
  Ceilings = std::make_unique<TCeilings>();
  Objects = std::make_unique<TObjects>();
  MonsterDefs = std::make_unique<TMonstersDef>();
  NPCDefs = std::make_unique<TNPCsDef>();
}

void LoadGameLibrary(const QString &folder, const QString &defFile) {
  // An empty defFile selects zq7game.def in ShareDir().
  ValList = std::make_unique<TValList>(defFile.isEmpty() ? ShareDir() + "zq7game.def" : defFile);
  // Each list is in place before it reads, so an error keeps what was read before it.
  NewLibraries();
  Walls->LoadFromFile(folder + WallsFile, false);
  ItemDefs->LoadFromFile(folder + ItemsFile, false);
  Floors->LoadFromFile(folder + FloorsFile, false);
  Ceilings->LoadFromFile(folder + CeilingsFile, false);
  Objects->LoadFromFile(folder + ObjectsFile, false);
  MonsterDefs->LoadFromFile(folder + MonstersFile, false);
  NPCDefs->LoadFromFile(folder + NPCsFile, false);
  // Set only after all seven loads return, so a load that throws leaves the kind lists unset by
  // this call; slot 6 (Maps) is not set here.
  KindLists[0] = ItemDefs.get();
  KindLists[1] = MonsterDefs.get();
  KindLists[2] = Walls.get();
  KindLists[3] = Floors.get();
  KindLists[4] = Ceilings.get();
  KindLists[5] = NPCDefs.get();
  // The names file is read for the game library as well; ProjectNames is read by LoadProjectDefs.
  GameNames = TParList::CreateFromFile(folder + "names.zq7", "names");
  // A library-only start saves the palette file of this folder: read it first,
  // or the save would turn its user colours black.
  if (!LoadingShared) LoadMapColors(folder + "mapColors.zq7");
}

void LoadGameLibrary(const QString &folder) { LoadGameLibrary(folder, QString()); }

void LoadProjectDefs(const QString &folder) {
  // LoadGameLibrary tests LoadingShared before reading the palette file, and this clears it.
  LoadingShared = false;
  // The project's files are read into the same lists the game library filled.
  Ensure(Walls).LoadFromFile(folder + WallsFile, false);
  Ensure(ItemDefs).LoadFromFile(folder + ItemsFile, false);
  Ensure(Floors).LoadFromFile(folder + FloorsFile, false);
  Ensure(Ceilings).LoadFromFile(folder + CeilingsFile, false);
  Ensure(Objects).LoadFromFile(folder + ObjectsFile, false);
  Ensure(MonsterDefs).LoadFromFile(folder + MonstersFile, false);
  Ensure(NPCDefs).LoadFromFile(folder + NPCsFile, false);
  ProjectNames = TParList::CreateFromFile(folder + "names.zq7", "names");
  GameParams = TParList::CreateFromFile(folder + "game.zq7", "game params");
  LoadMapColors(folder + "mapColors.zq7");
}

void SaveDefs(const QString &folder) {
  // The batch spans every file this call writes; a throw from the sink skips batch.Commit().
  TSaveBatch batch;
  SaveDefs(folder, [&folder](const QString &name, bool binary, const TDataFileWriter &write) {
    std::unique_ptr<TZQFileStream> stream = binary ? std::make_unique<TZQFileStreamBinary>(folder + name, fmCreate)
                                                   : std::make_unique<TZQFileStream>(folder + name, fmCreate);
    write(*stream);
    // Each stream is committed right after its body is written, before the next file opens.
    stream->Commit();
  });
  batch.Commit();
}

void SaveDefs(const QString &folder, const TDataFileSink &sink) {
  LoadingShared = false;
  SaveLibrary(Walls, WallsFile, sink);
  SaveLibrary(ItemDefs, ItemsFile, sink);
  SaveLibrary(Floors, FloorsFile, sink);
  SaveLibrary(Ceilings, CeilingsFile, sink);
  SaveLibrary(Objects, ObjectsFile, sink);
  SaveLibrary(MonsterDefs, MonstersFile, sink);
  SaveLibrary(NPCDefs, NPCsFile, sink);
  // Writing into DataDir + "def/" saves GameNames; any other folder saves ProjectNames, and
  // nothing when that list is absent.
  TParList *names = folder != DataDir + "def/" ? ProjectNames.get() : GameNames.get();
  if (names) sink("names.zq7", false, [names](TZQFileStream &stream) { names->SaveToStream(stream); });
  // GameParams exists only after a project load, so a library-only save writes no game.zq7.
  if (GameParams) sink("game.zq7", false, [](TZQFileStream &stream) { GameParams->SaveToStream(stream); });
  sink("mapColors.zq7", false, [](TZQFileStream &stream) { WriteMapColors(stream); });
}

void LoadMapColors(const QString &fileName) {
  // The fixed entries are reset even when the file is missing, so they never come from a file.
  for (int i = 0; i < FirstUserColor; ++i) MapPalette[size_t(i)] = FixedColors[size_t(i)];
  if (!QFileInfo(fileName).isFile()) return;
  TZQFileStream stream(fileName, fmOpenRead);
  try {
    // Reading stops at PaletteSize or at the end of the file; user entries the file lacks keep
    // their current values.
    for (int i = FirstUserColor; i < PaletteSize && !stream.AtEnd(); ++i) {
      const int64_t r = TokenToInt(stream.ReadToken());
      const int64_t g = TokenToInt(stream.ReadToken());
      const int64_t b = TokenToInt(stream.ReadToken());
      // Red in the low byte: r=10, g=20, b=30 gives 10 + 5120 + 1966080 = 1971210; WriteMapColors
      // takes the bytes apart in the same order.
      MapPalette[size_t(i)] = uint32_t(r + 256 * g + 65536 * b);
    }
  } catch (const EConvertError &e) {
    // Only conversion errors get the file name appended; other exceptions pass through unchanged.
    throw EConvertError(std::string(e.what()) + ": " + FileNameToBytes(fileName));
  }
}

void SaveMapColors(const QString &fileName) {
  TZQFileStream stream(fileName, fmCreate);
  WriteMapColors(stream);
  stream.Commit();
}

void WriteMapColors(TZQFileStream &stream) { WriteMapColors(stream, MapPalette); }

void WriteMapColors(TZQFileStream &stream, const std::array<uint32_t, PaletteSize> &palette) {
  for (int i = FirstUserColor; i < PaletteSize; ++i) {
    const uint32_t v = palette[size_t(i)];
    stream.WriteToken(std::to_string(v & 0xFF));
    stream.WriteToken(std::to_string((v >> 8) & 0xFF));
    stream.WriteToken(std::to_string((v >> 16) & 0xFF));
    stream.WriteWord(0x0D0A);
  }
  stream.WriteToken(std::string());
}

int TokenToInt(const std::string &text) {
  size_t b = 0, e = text.size();
  while (b < e && uint8_t(text[b]) <= 32) ++b;
  while (e > b && uint8_t(text[e - 1]) <= 32) --e;
  // Blank or all-blank text counts as 0.
  if (b == e) return 0;
  const std::string t = text.substr(b, e - b);
  size_t i = 0;
  bool negative = false;
  if (t[0] == '+' || t[0] == '-') {
    negative = t[0] == '-';
    i = 1;
  }
  // A lone sign has no digits.
  if (i == t.size()) throw EConvertError("'" + QuoteCut(t) + "' is not a valid integer value");
  int64_t v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < '0' || t[i] > '9') throw EConvertError("'" + QuoteCut(t) + "' is not a valid integer value");
    v = v * 10 + (t[i] - '0');
    // The limit is one above INT32_MAX so that "-2147483648" can be read; checking inside the loop
    // keeps long digit strings from overflowing v.
    if (v > int64_t(std::numeric_limits<int32_t>::max()) + 1)
      throw EConvertError("'" + QuoteCut(t) + "' is not a valid integer value");
  }
  if (negative) v = -v;
  // Only a positive value can exceed INT32_MAX here: "2147483648" passes the loop check and is
  // rejected now, while its negative becomes INT32_MIN.
  if (v > std::numeric_limits<int32_t>::max()) throw EConvertError("'" + QuoteCut(t) + "' is not a valid integer value");
  return int(v);
}
