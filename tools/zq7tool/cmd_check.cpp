// zq7tool check GAME PROJECT: every parameter value against its field kind, every
// library name the maps, items, monsters and NPCs refer to, map sizes and item
// counts; with --code-page, every text whose bytes are no characters of that code
// page. One line per problem; exit 1 when there is any.
#include <QDir>
#include <QFileInfo>
#include <cstdio>
#include <exception>
#include <vector>

#include "editor/defs/fields.h"
#include "editor/defs/startupglobals.h"
#include "editor/defs/valuedefs.h"
#include "editor/world/dataset.h"
#include "editor/world/elementkinds.h"
#include "editor/world/tmap.h"
#include "editor/world/tplaced.h"
#include "platform/textcodec.h"
#include "cmd_map.h"
#include "toolcommand.h"

namespace {

class TChecker {
public:
  std::vector<std::string> Problems;

  void Report(const std::string &file, const std::string &element, const std::string &param, const std::string &what) {
    std::string line = file + ": ";
    if (!element.empty()) line += "\"" + element + "\" ";
    if (!param.empty()) line += "parameter \"" + param + "\" ";
    line += what;
    Problems.push_back(line);
  }

  // Each value against the field kind its definition gives it. Map lists carry
  // the place in the name, which selects the definition (map, map square, wall).
  void CheckParams(const std::string &file, const std::string &element, const TParList *list) {
    if (!list || !ValList) return;
    for (int i = 0; i < list->Count(); ++i) {
      const TPar *p = list->Par(i);
      std::string name = p->Name, place;
      if (!name.empty() && name.back() == ']') {
        const size_t open = name.rfind('[');
        if (open != std::string::npos) {
          place = name.substr(open);
          name.resize(open);
        }
      }
      TField *field = ValList->GetField(list->DefinitionKey(place), name);
      if (!field) continue;
      field->GetChoices();  // listed and folder kinds judge against a fresh list
      if (!field->IsValid(p->Value))
        Report(file, element, p->Name, "has the value \"" + p->Value + "\", which is not a valid " + field->ClassName() + " value");
    }
  }

  // Texts the chosen code page cannot show: the game would read other letters.
  void CheckBytes(const std::string &file, const std::string &element, const std::string &what, const std::string &text) {
    if (!CheckCodePage) return;
    const size_t at = FirstInvalidByte(text);
    if (at == std::string::npos) return;
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", unsigned((unsigned char)text[at]));
    Report(file, element, "", what + " holds the byte " + hex + " at " + std::to_string(at) +
                                  ", which is no character of the code page " + CodePage().toStdString());
  }
  void CheckListBytes(const std::string &file, const std::string &element, const char *kind, const TParList *list) {
    if (!CheckCodePage || !list) return;
    for (int i = 0; i < list->Count(); ++i) {
      const TPar *p = list->Par(i);
      CheckBytes(file, element, std::string(kind) + " name \"" + p->Name + "\"", p->Name);
      CheckBytes(file, element, std::string(kind) + " \"" + p->Name + "\"", p->Value);
    }
  }
  // Name, parameters and events of an element, map or placed thing.
  void CheckElementBytes(const std::string &file, const std::string &element, const TListedItem &e) {
    CheckBytes(file, element, "the name", e.Name);
    CheckListBytes(file, element, "parameter", e.Params.get());
    CheckListBytes(file, element, "event", e.Events.get());
  }
  bool CheckCodePage = false;

  void CheckPattern(const std::string &file, const TListedItem &e) {
    int w = 0, h = 0;
    e.GetPatternSize(w, h);
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c)
        if (e.Pattern[r][c] >= PaletteSize) {
          Report(file, e.Name, "", "has a pattern colour beyond the palette in line " + std::to_string(r));
          return;
        }
  }

  void CheckLibrary(TListedList *list, const char *fileName) {
    if (!list) return;
    for (int i = 0; i < list->Count(); ++i) {
      TListedItem *e = list->Item(i);
      const std::string file = (e->Shared ? "data/def/" : "def/") + std::string(fileName);
      CheckPattern(file, *e);
      CheckParams(file, e->Name, e->Params.get());
      CheckElementBytes(file, e->Name, *e);
      if (auto *npc = dynamic_cast<TNPCDef *>(e)) CheckListBytes(file, e->Name, "key word", npc->KeyWords.get());
    }
  }

  // The names a map file refers to, read from its name tables: the loaded map
  // has already dropped the missing ones.
  void CheckMapNames(const QString &path, const std::string &file) {
    try {
      TZQFileStreamBinary s(path, fmOpenRead);
      s.ReadByte();
      s.ReadCounted();
      static const char *const words[4] = {"wall", "floor", "ceiling", "object"};
      for (int kind = 0; kind < 4; ++kind) {
        const int n = s.ReadByte();
        TListedList *library = LayerLibrary(kind);
        for (int i = 0; i < n; ++i) {
          const std::string name = s.ReadCounted();
          if (name == "?") continue;  // written for a value beyond its library: already reported when saved
          if (!library || library->IndexOfName(name) < 0)
            Report(file, "", "", std::string("refers to the ") + words[kind] + " \"" + name + "\", which the library lacks");
        }
      }
    } catch (const std::exception &e) {
      Report(file, "", "", e.what());
    }
  }

  void CheckMap(TMap &m, const QString &mapsDir) {
    const std::string file = "maps/" + m.Name + ".map";
    CheckMapNames(m.MapFileName(mapsDir), file);
    if (m.SizeX < 1 || m.SizeX > 256 || m.SizeY < 1 || m.SizeY > 256)
      Report(file, "", "", "has the size " + std::to_string(m.SizeX) + " x " + std::to_string(m.SizeY) + " (1 to 256 each)");
    if (m.Params->GetValue("sizeX") != std::to_string(m.SizeX) || m.Params->GetValue("sizeY") != std::to_string(m.SizeY))
      Report(file, "", "sizeX", "and \"sizeY\" differ from the map's size");
    CheckParams(file, m.Name, m.Params.get());
    CheckElementBytes(file, m.Name, m);
    std::vector<int> counts(size_t(std::max(0, m.SizeX)) * size_t(std::max(0, m.SizeY)), 0);
    for (int i = 0; i < m.Items->Count(); ++i) {
      TItem *item = m.Items->Item(i);
      const std::string at = "item " + std::to_string(i + 1) + " (" + item->Name + ")";
      if (!item->Def) Report(file, at, "itemDef", "names an item definition the library lacks");
      if (!m.Inside(item->X, item->Y)) Report(file, at, "", "lies outside the map");
      else ++counts[size_t(item->X) * size_t(m.SizeY) + size_t(item->Y)];
      CheckParams(file, at, item->Params.get());
      CheckElementBytes(file, at, *item);
    }
    for (int x = 0; x < m.SizeX; ++x)
      for (int y = 0; y < m.SizeY; ++y) {
        const int expected = counts[size_t(x) * size_t(m.SizeY) + size_t(y)];
        if (expected > 255)
          Report(file, "", "", "holds " + std::to_string(expected) + " items on the cell [" + std::to_string(x) + "," + std::to_string(y) + "] (at most 255)");
        else if (m.Cell(x, y).ItemCount != expected)
          Report(file, "", "", "has a wrong item count on the cell [" + std::to_string(x) + "," + std::to_string(y) + "]");
      }
    for (int i = 0; i < m.Monsters->Count(); ++i) {
      TMonster *mon = m.Monsters->Monster(i);
      const std::string at = "monster " + std::to_string(i + 1) + " (" + mon->Name + ")";
      CheckMonsterDef(file, at, *mon);
      if (!m.Inside(mon->Area.Left, mon->Area.Top) || !m.Inside(mon->Area.Right, mon->Area.Bottom))
        Report(file, at, "", "covers cells outside the map");
      CheckParams(file, at, mon->Params.get());
      CheckElementBytes(file, at, *mon);
    }
  }

  void CheckMonsterDef(const std::string &file, const std::string &at, const TMonster &mon) {
    const std::string def = mon.Params->GetValue("1monsterDef");
    if (!def.empty() && (!MonsterDefs || MonsterDefs->IndexOfName(def) < 0))
      Report(file, at, "1monsterDef", "names the monster definition \"" + def + "\", which the library lacks");
  }
};

int runCheck(const ToolArgs &args) {
  LoadToolProject(args);
  TChecker c;
  c.CheckCodePage = ToolCodePageChosen();
  c.CheckLibrary(Walls.get(), "walls.zq7");
  c.CheckLibrary(ItemDefs.get(), "items.zq7");
  c.CheckLibrary(Floors.get(), "floors.zq7");
  c.CheckLibrary(Ceilings.get(), "ceilings.zq7");
  c.CheckLibrary(Objects.get(), "objects.zq7");
  c.CheckLibrary(MonsterDefs.get(), "monsters.zq7");
  c.CheckLibrary(NPCDefs.get(), "npcs.zq7");
  c.CheckParams("data/def/names.zq7", "", GameNames.get());
  c.CheckParams("def/names.zq7", "", ProjectNames.get());
  c.CheckParams("def/game.zq7", "", GameParams.get());
  c.CheckListBytes("data/def/names.zq7", "", "name", GameNames.get());
  c.CheckListBytes("def/names.zq7", "", "name", ProjectNames.get());
  c.CheckListBytes("def/game.zq7", "", "parameter", GameParams.get());
  const QString mapsDir = ProjectDir + "maps/";
  int maps = 0;
  if (Maps)
    for (int i = 0; i < Maps->Count(); ++i, ++maps) c.CheckMap(*Maps->Map(i), mapsDir);
  int npcs = 0;
  if (PlacedNPCs)
    for (int i = 0; i < PlacedNPCs->Count(); ++i, ++npcs) {
      TNPC *npc = PlacedNPCs->NPC(i);
      c.CheckMonsterDef("maps/defined.npcs", npc->Name, *npc);
      const std::string map = npc->Params->GetValue("map");
      if (!map.empty() && (!Maps || Maps->IndexOfName(map) < 0))
        c.Report("maps/defined.npcs", npc->Name, "map", "names the map \"" + map + "\", which the project lacks");
      c.CheckParams("maps/defined.npcs", npc->Name, npc->Params.get());
      c.CheckElementBytes("maps/defined.npcs", npc->Name, *npc);
      c.CheckListBytes("maps/defined.npcs", npc->Name, "key word", npc->KeyWords.get());
    }
  std::string out;
  for (const std::string &line : c.Problems) out += line + "\n";
  if (!c.Problems.empty()) {
    // Texts from the data files are bytes: shown through the chosen code page.
    ToolOut(ToolText(out).toUtf8().toStdString());
    return 1;
  }
  int elements = 0;
  for (int k = 1; k <= 6; ++k)
    if (TListedList *l = ListOfKind(k)) elements += l->Count();
  if (NPCDefs) elements += NPCDefs->Count();
  ToolOut("ok: " + std::to_string(elements) + " elements, " + std::to_string(maps) + " maps, " +
          std::to_string(npcs) + " placed NPCs checked, no problems\n");
  return 0;
}

ToolCommandRegistrar reg{ToolCommand{"check", "check GAME PROJECT",
                                     "check values, library references, map sizes and item counts of a project (with --code-page also its texts)",
                                     {}, {}, 2, 2, runCheck}};
}  // namespace
