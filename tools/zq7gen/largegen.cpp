// Large synthetic projects for the benchmarks: every file written by the
// editor's own save code.
#include <QDir>
#include <random>

#include "defs/startupglobals.h"
#include "defs/valuedefs.h"
#include "world/dataset.h"
#include "world/tmap.h"
#include "world/tplaced.h"
#include "platform/savefile.h"
#include "samplegen.h"

namespace {

// Formats the stem and a number padded to three digits, so ("Wall", 7) gives "Wall 007"; snprintf
// cuts text past 63 characters.
std::string Numbered(const char *stem, int i) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s %03d", stem, i);
  return buf;
}

// Appends count generated elements to one library; groupKey picks the parameter that holds the
// group name, so items get "kind" and creatures "parent".
template <class L>
void FillLibrary(L &list, const char *stem, int count, std::mt19937 &rnd, const char *groupKey) {
  for (int i = 0; i < count; ++i) {
    auto *e = static_cast<TListedItem *>(list.Add(list.NewItem()));
    e->Name = Numbered(stem, i);
    int w = 0, h = 0;
    e->GetPatternSize(w, h);
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c) e->Pattern[r][c] = uint8_t(rnd() % 34);
    // Twelve group names repeat in turn: element 13 gets "group 001".
    e->Params->SetValue(groupKey, Numbered("group", i % 12));
    e->Params->SetValue("description", "Generated element number " + std::to_string(i) + " of its library.");
    e->Events->SetValue("onUse", "game.say(\"" + e->Name + "\");\r\nplayer.score(" + std::to_string(i) + ");");
  }
}

}  // namespace

void WriteLargeGame(const QString &gameDir, const QString &project, const QString &defFile,
                    const TLargeProjectOptions &o) {
  std::mt19937 rnd(o.Seed);
  // Clearing both the data set and the startup globals first keeps anything from an earlier run in
  // this process out of the new files.
  ResetDataSet();
  ResetStartupGlobals();
  const QString root = QDir(gameDir).absolutePath() + "/";
  DataDir = root + "data/";
  if (!QDir().mkpath(DataDir + "def")) throw EFileError(FileErrorText(QStringLiteral("Cannot create folder"), DataDir));
  ValList = std::make_unique<TValList>(defFile);

  // The shared library, written as a library-only start writes it.
  LoadingShared = false;
  ProjectDir = DataDir;
  NewLibraries();
  // Cells store 1 + r % n in a uint8_t, so n = 254 gives values 1..254 and no written floor,
  // ceiling, wall or object is 0.
  const int n = std::min(o.ElementsPerLibrary, 254);  // cells refer to the first 255 only
  FillLibrary(*Walls, "Wall", n, rnd, "group");
  FillLibrary(*Floors, "Floor", n, rnd, "group");
  FillLibrary(*Ceilings, "Ceiling", n, rnd, "group");
  FillLibrary(*Objects, "Object", n, rnd, "group");
  FillLibrary(*ItemDefs, "Item", n, rnd, "kind");
  FillLibrary(*MonsterDefs, "Monster", n, rnd, "parent");
  FillLibrary(*NPCDefs, "Person", n, rnd, "parent");
  GameNames = std::make_unique<TParList>("names");
  for (int i = 0; i < 200; ++i) GameNames->SetValue(Numbered("name", i), "Text of name " + std::to_string(i));
  // After saving, the data set is cleared so the project phase reads the library back only as
  // written to data/def.
  SaveDefs(DataDir + "def/");
  ResetDataSet();

  // The project.
  LoadingShared = true;
  ProjectDir = root + project + ".game/";
  for (const char *sub : {"def", "maps", "images"})
    if (!QDir().mkpath(ProjectDir + sub)) throw EFileError(FileErrorText(QStringLiteral("Cannot create folder"), ProjectDir));
  LoadGameLibrary(DataDir + "def/", defFile);
  LoadProjectDefs(ProjectDir + "def/");
  for (int i = 0; i < 100; ++i) GameParams->SetValue(Numbered("param", i), std::to_string(i * 7));
  for (int i = 17; i < 34; ++i) MapPalette[size_t(i)] = rnd() & 0xFFFFFF;
  ScanMaps(ProjectDir + "maps/");
  // Clamped to 1..256: a requested 300 gives 256, 0 gives 1; every position below is rnd() % size,
  // so it lies inside the map.
  const int size = std::clamp(o.MapSize, 1, 256);
  for (int mi = 0; mi < o.Maps; ++mi) {
    auto *m = static_cast<TMap *>(Maps->Add(TMap::CreateNew(Numbered("Level", mi), Maps.get(), size, size)));
    for (int x = 0; x < size; ++x)
      for (int y = 0; y < size; ++y) {
        TMapCell &c = m->CellRef(x, y);
        // One 32-bit draw per cell drives every choice through different bits. With n = 254 and r
        // = 85: floor 86, ceiling 1, and since 85 divides by both 5 and 17 the cell gets wall 1 on
        // side 2 and object 1 facing 0.
        const unsigned r = unsigned(rnd());
        c.Floor = uint8_t(1 + r % unsigned(n));
        c.Ceiling = uint8_t(1 + (r >> 8) % unsigned(n));
        if (r % 5 == 0) c.Wall[(r >> 3) & 3] = uint8_t(1 + (r >> 12) % unsigned(n));
        if (r % 17 == 0) {
          c.Object = uint8_t(1 + (r >> 16) % unsigned(n));
          c.Orientation = uint8_t((r >> 24) & 3);
        }
      }
    // Library indexes here start at 0, while cell values above start at 1.
    for (int i = 0; i < o.ItemsPerMap; ++i)
      m->AddItem(static_cast<TItemDef *>(ItemDefs->Item(int(rnd() % unsigned(n)))), int(rnd() % unsigned(size)),
                 int(rnd() % unsigned(size)));
    for (int i = 0; i < o.MonstersPerMap; ++i) {
      TMonster *mon = m->AddMonster(static_cast<TMonsterDef *>(MonsterDefs->Item(int(rnd() % unsigned(n)))),
                                    int(rnd() % unsigned(size)), int(rnd() % unsigned(size)));
      mon->Params->SetValue("sizeX", std::to_string(rnd() % 3));
      mon->Params->SetValue("sizeY", std::to_string(rnd() % 3));
      mon->ApplyParams();
    }
    for (int i = 0; i < o.EventsPerMap; ++i) {
      const int x = int(rnd() % unsigned(size)), y = int(rnd() % unsigned(size));
      // The place is "[x,y]" for even i and "[x,y,d]" for odd i, where d = i % 4 is 1 or 3; the
      // event and the note share it.
      std::string place = "[" + std::to_string(x) + "," + std::to_string(y);
      if (i % 2) place += "," + std::to_string(i % 4);
      place += "]";
      m->Events->AddPar("onStep", "map.cell(" + std::to_string(x) + ", " + std::to_string(y) + ").trigger();", place);
      m->Params->AddPar("note", "cell note " + std::to_string(i), place);
    }
    m->Params->AddPar("light", std::to_string(mi % 100), "");
    m->Events->AddPar("onEnter", "game.say(\"Level " + std::to_string(mi) + "\");", "");
  }
  for (int i = 0; i < o.NPCs; ++i) {
    auto *npc = static_cast<TNPC *>(PlacedNPCs->Add(PlacedNPCs->NewItem()));
    npc->Name = Numbered("Citizen", i);
    // Levels are shared out in turn; std::max keeps the modulo from dividing by zero when no maps
    // are requested.
    npc->Params->SetValue("map", Numbered("Level", i % std::max(1, o.Maps)));
    npc->SetPosition(int(rnd() % unsigned(size)), int(rnd() % unsigned(size)));
    npc->Events->SetValue("onTalk", "npc.say(\"Hello.\");");
    npc->KeyWords->SetValue("work", "npc.say(\"I work.\");");
  }
  SaveDefs(ProjectDir + "def/");
  SaveMaps(ProjectDir + "maps/");
  ResetDataSet();
  ResetStartupGlobals();
}
