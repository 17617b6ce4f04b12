/*
 * Checks a loaded project and reports faults as TProblem entries, each with a place, a full line
 * and a short message. TRun holds one check's state: the collected problems, the current unit, the
 * fields whose choice lists were rebuilt, the list revisions they were built against, and a script
 * checker when a function catalogue was given. Every piece of work (one library, the lists, one
 * map, the placed NPCs) runs inside a TPieceScope. The scope opens name indexes for the piece and
 * drops stale choice lists first. TProjectChecker's single checks each build a fresh TRun, while
 * TProjectCheckRun keeps one TRun across queued pieces, runs them in a fixed order and queues a
 * piece again when its data changes.
 */
#include "projectcheck.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <optional>
#include <unordered_set>

#include "dataset.h"
#include "defs/fields.h"
#include "defs/namelookup.h"
#include "defs/valuedefs.h"
#include "elementkinds.h"
#include "platform/textcodec.h"
#include "scriptcheck.h"
#include "script/lang/functioncatalogue.h"
#include "tmap.h"
#include "tplaced.h"

namespace {

// Kind 0 (maps) and kinds out of range give an empty file name.
const char *LibraryFile(int kind) {
  static const char *const files[8] = {"",           "walls.zq7",  "floors.zq7",   "ceilings.zq7",
                                       "objects.zq7", "items.zq7", "monsters.zq7", "npcs.zq7"};
  return kind >= 1 && kind <= 7 ? files[kind] : "";
}
const char *KindCaption(int kind) {
  static const char *const captions[8] = {"Maps",  "Walls", "Floors",   "Ceilings",
                                          "Objects", "Items", "Monsters", "NPC"};
  return kind >= 0 && kind <= 7 ? captions[kind] : "";
}
}  // namespace

// The kind 1 to 7 of the library list owning the element; -1 for null or for an element no library
// list owns.
int LibraryKindOf(const TListedItem *element) {
  if (!element) return -1;
  for (int k = 1; k <= 7; ++k)
    if (TListedList *l = LibraryOfKind(k); l && element->OwnerList == l) return k;
  return -1;
}

// Reads a trailing "[x,y]" or "[x,y,side]" of decimal numbers, each capped at 100000 so long digit
// runs cannot overflow. "door[3,12,2]" gives 3, 12, 2 and "door[3,12]" gives side -1. "door[3]"
// and "door[a,1]" fail. On failure x, y and side keep their values.
bool ParsePlaceSuffix(const std::string &name, int &x, int &y, int &side) {
  if (name.empty() || name.back() != ']') return false;
  const size_t open = name.rfind('[');
  if (open == std::string::npos) return false;
  int v[3] = {-1, -1, -1};
  int n = 0;
  size_t i = open + 1;
  while (i < name.size() - 1 && n < 3) {
    if (name[i] < '0' || name[i] > '9') return false;
    int value = 0;
    while (i < name.size() - 1 && name[i] >= '0' && name[i] <= '9') value = std::min(value * 10 + (name[i++] - '0'), 100000);
    v[n++] = value;
    if (i < name.size() - 1) {
      if (name[i] != ',') return false;
      ++i;
    }
  }
  if (i != name.size() - 1 || n < 2) return false;
  x = v[0];
  y = v[1];
  side = n == 3 ? v[2] : -1;
  return true;
}

std::string TProblemPlace::Text() const {
  std::string out;
  switch (Owner) {
    case Lists: out = File; break;
    case Library: out = std::string(KindCaption(Kind)) + ": " + Element; break;
    case OnMap: out = Map; break;
    case Placed:
      if (Kind == 7) out = "NPC " + Element + (Map.empty() ? "" : " (" + Map + ")");
      else out = Map + ": " + (Kind == 5 ? "item " : "monster ") + std::to_string(Index + 1) + " (" + Element + ")";
      break;
  }
  // Coordinates show only for map-level places. A parameter's or event's own name already carries
  // its [x,y] suffix, and placed things show their number and element instead.
  if (Owner == OnMap && X >= 0 && Spot != AtEvent && Spot != AtParam) {
    out += " [" + std::to_string(X) + "," + std::to_string(Y) + (Side >= 0 ? "," + std::to_string(Side) : "") + "]";
  }
  if (Spot == AtParam) out += ", parameter " + Param;
  if (Spot == AtEvent) {
    out += std::string(KeyWords ? ", key word " : ", event ") + Event;
    if (Line > 0) out += " line " + std::to_string(Line);
  }
  return out;
}

// One check run: the reports collected, and what is worth keeping between the
// values of one run (fresh choice lists). Names are looked up through the
// lists' own IndexOfName, which the indexes a piece opens answer.
struct TProjectChecker::TRun {
  // Without a catalogue Scripts stays null and CheckEvents reports nothing. The name test accepts
  // a name found in either the game's or the project's names list.
  explicit TRun(const TProjectChecker &owner) : Owner(owner) {
    if (owner.FCatalogue)
      Scripts = std::make_unique<TScriptChecker>(*owner.FCatalogue, [](std::string_view name) {
        const std::string n(name);
        return (GameNames && GameNames->IndexOfName(n) >= 0) || (ProjectNames && ProjectNames->IndexOfName(n) >= 0);
      });
  }
  const TProjectChecker &Owner;
  std::vector<TProblem> Problems;
  std::string Unit;
  std::unordered_set<TField *> Fresh;  // choice lists rebuilt in this run
  std::vector<uint64_t> Revisions;     // of the lists the choices come from, when they were rebuilt
  std::unique_ptr<TScriptChecker> Scripts;

  // Opened for one piece of work: name indexes of the lists it looks names up
  // in (the lists cannot change while it runs), and fresh choice lists again
  // when a list they come from changed since the last piece.
  struct TPieceScope {
    // Compares the current revisions of all ten lists (seven libraries, maps and the two names
    // lists, null counting as 0) with those of the last piece. Any difference empties Fresh, so
    // every field rebuilds its choices once more.
    explicit TPieceScope(TRun &run) {
      std::vector<uint64_t> revisions;
      for (const TLoadSaveList *l : Lists()) revisions.push_back(l ? l->Revision() : 0);
      if (revisions != run.Revisions) {
        run.Fresh.clear();
        run.Revisions = std::move(revisions);
      }
      // The lists looked up once per placed thing or names entry read; the
      // libraries only for the rare names a map lost.
      for (const TLoadSaveList *l : {static_cast<const TLoadSaveList *>(MonsterDefs.get()),
                                     static_cast<const TLoadSaveList *>(Maps.get()),
                                     static_cast<const TLoadSaveList *>(GameNames.get()),
                                     static_cast<const TLoadSaveList *>(ProjectNames.get())})
        if (l && l->Count() > 8) Indexes.push_back(std::make_unique<TNameLookup>(l));
    }
    static std::vector<const TLoadSaveList *> Lists() {
      std::vector<const TLoadSaveList *> lists;
      for (int k = 1; k <= 7; ++k) lists.push_back(LibraryOfKind(k));
      lists.push_back(Maps.get());
      lists.push_back(GameNames.get());
      lists.push_back(ProjectNames.get());
      return lists;
    }
    std::vector<std::unique_ptr<TNameLookup>> Indexes;
  };

  // Builds Line, "file: "element" parameter "p" " followed by middle and what, prefixed "warning:
  // " for non-errors. Message is `message` when given, else what alone or after the parameter.
  // Example: file "def/game.zq7", param "x", what "is bad" give Line "def/game.zq7: parameter "x"
  // is bad" and Message "parameter "x" is bad". Unit is stamped from the run, so callers set it
  // first.
  void Report(const TProblemPlace &place, const std::string &element, const std::string &param, const std::string &what,
              bool error = true, const std::string &middle = std::string(), const std::string &message = std::string()) {
    TProblem p;
    p.Error = error;
    p.Place = place;
    p.Unit = Unit;
    std::string line = place.File + ": ";
    if (!element.empty()) line += "\"" + element + "\" ";
    if (!param.empty()) line += "parameter \"" + param + "\" ";
    line += middle + what;
    p.Message = message.empty() ? (param.empty() ? what : "parameter \"" + param + "\" " + what) : message;
    p.Line = error ? line : "warning: " + line;
    Problems.push_back(std::move(p));
  }

  // Each value against the field kind its definition gives it. Map lists carry
  // the place in the name, which selects the definition (map, map square, wall).
  // `skip`: a parameter whose fault a more telling report has named already.
  void CheckParams(const TProblemPlace &where, const std::string &element, const TParList *list,
                   const char *skip = nullptr) {
    // Nothing to judge without the list or the value definitions.
    if (!list || !ValList) return;
    for (int i = 0; i < list->Count(); ++i) {
      const TPar *p = list->Par(i);
      if (skip && p->Name == skip) continue;
      std::string name = p->Name, place;
      if (!name.empty() && name.back() == ']') {
        const size_t open = name.rfind('[');
        if (open != std::string::npos) {
          place = name.substr(open);
          name.resize(open);
        }
      }
      // The definition is chosen by the place suffix, and the field by the name without it.
      TField *field = ValList->GetField(list->DefinitionKey(place), name);
      if (!field) continue;
      // Listed and folder kinds judge against a fresh list, built once a run.
      if (Fresh.insert(field).second) field->GetChoices();
      if (field->IsValid(p->Value)) continue;
      TProblemPlace at = where;
      at.Spot = TProblemPlace::AtParam;
      at.Param = p->Name;
      // For map lists the parameter's own suffix gives the report its cell; other owners keep the
      // position they came with.
      if (at.Owner == TProblemPlace::OnMap) ParsePlaceSuffix(p->Name, at.X, at.Y, at.Side);
      Report(at, element, p->Name, "has the value \"" + p->Value + "\", which is not a valid " + field->ClassName() + " value");
    }
  }

  // The scripts of an event list.
  void CheckEvents(const TProblemPlace &where, const std::string &element, const TParList *list, bool keyWords) {
    if (!list || !Scripts) return;
    for (int i = 0; i < list->Count(); ++i) {
      const TPar *ev = list->Par(i);
      // Every problem the script checker finds is reported, as an error or a warning as it says.
      for (const TScriptProblem &sp : Scripts->Check(ev->Value)) {
        TProblemPlace at = where;
        at.Spot = TProblemPlace::AtEvent;
        at.Event = ev->Name;
        at.KeyWords = keyWords;
        at.Line = sp.Line;
        at.Column = sp.Column;
        if (at.Owner == TProblemPlace::OnMap) ParsePlaceSuffix(ev->Name, at.X, at.Y, at.Side);
        const std::string middle = std::string(keyWords ? "key word" : "event") + " \"" + ev->Name + "\" line " +
                                   std::to_string(sp.Line) + ", column " + std::to_string(sp.Column) + ": ";
        // The short message leaves out the event name, which the place already carries.
        Report(at, element, "", sp.Message, sp.Error, middle, "line " + std::to_string(sp.Line) + ": " + sp.Message);
      }
    }
  }

  // Texts the chosen code page cannot show: the game would read other letters.
  void CheckBytes(const TProblemPlace &where, const std::string &element, const std::string &what, const std::string &text) {
    // With the code page check off, texts are not examined at all.
    if (!Owner.CheckCodePage) return;
    const size_t at = FirstInvalidByte(text);
    if (at == std::string::npos) return;
    char hex[3];
    // Only the first bad byte of a text is reported, as two hex digits and its offset from 0: byte
    // 0xE9 at offset 4 gives "holds the byte E9 at 4".
    std::snprintf(hex, sizeof hex, "%02X", unsigned((unsigned char)text[at]));
    Report(where, element, "", what + " holds the byte " + hex + " at " + std::to_string(at) +
                                   ", which is no character of the code page " + CodePage().toStdString());
  }
  void CheckListBytes(const TProblemPlace &where, const std::string &element, const char *kind, const TParList *list) {
    if (!Owner.CheckCodePage || !list) return;
    for (int i = 0; i < list->Count(); ++i) {
      const TPar *p = list->Par(i);
      // Both the entry's name and its value are examined, each reported separately.
      CheckBytes(where, element, std::string(kind) + " name \"" + p->Name + "\"", p->Name);
      CheckBytes(where, element, std::string(kind) + " \"" + p->Name + "\"", p->Value);
    }
  }
  // Name, parameters and events of an element, map or placed thing.
  void CheckElementBytes(const TProblemPlace &where, const std::string &element, const TListedItem &e) {
    CheckBytes(where, element, "the name", e.Name);
    CheckListBytes(where, element, "parameter", e.Params.get());
    CheckListBytes(where, element, "event", e.Events.get());
  }

  // Examines the pattern's full reported size and stops at the first bad value, so each element
  // gets at most one such report, naming the 0-based line.
  void CheckPattern(const TProblemPlace &where, const TListedItem &e) {
    int w = 0, h = 0;
    e.GetPatternSize(w, h);
    for (int r = 0; r < h; ++r)
      for (int c = 0; c < w; ++c)
        if (e.Pattern[r][c] >= PaletteSize) {
          Report(where, e.Name, "", "has a pattern colour beyond the palette in line " + std::to_string(r));
          return;
        }
  }

  // Unit is set first because Report stamps it on every problem. Shared elements are reported
  // under the game's data/def folder, others under the project's def folder.
  void CheckLibraryElement(int kind, TListedItem &e) {
    Unit = LibraryUnit(kind, e.Name);
    TProblemPlace at;
    at.Owner = TProblemPlace::Library;
    at.File = (e.Shared ? "data/def/" : "def/") + std::string(LibraryFile(kind));
    at.Kind = kind;
    at.Element = e.Name;
    CheckPattern(at, e);
    CheckParams(at, e.Name, e.Params.get());
    CheckElementBytes(at, e.Name, e);
    // NPC definitions also carry key words, checked for bytes and as scripts after the events.
    auto *npc = dynamic_cast<TNPCDef *>(&e);
    if (npc) CheckListBytes(at, e.Name, "key word", npc->KeyWords.get());
    CheckEvents(at, e.Name, e.Events.get(), false);
    if (npc) CheckEvents(at, e.Name, npc->KeyWords.get(), true);
  }

  void CheckLibrary(int kind) {
    TListedList *list = LibraryOfKind(kind);
    if (!list) return;
    // Elements are checked in list order, so their problems come in that order too.
    for (int i = 0; i < list->Count(); ++i) CheckLibraryElement(kind, *list->Item(i));
  }

  void CheckLists() {
    Unit = "lists";
    TProblemPlace names, projectNames, game;
    names.File = "data/def/names.zq7";
    projectNames.File = "def/names.zq7";
    game.File = "def/game.zq7";
    // The game's names, the project's names and the game parameters are each reported under their
    // own file.
    CheckParams(names, "", GameNames.get());
    CheckParams(projectNames, "", ProjectNames.get());
    CheckParams(game, "", GameParams.get());
    CheckListBytes(names, "", "name", GameNames.get());
    CheckListBytes(projectNames, "", "name", ProjectNames.get());
    CheckListBytes(game, "", "parameter", GameParams.get());
  }

  // The names the map's file refers to that the cells lost when it was read,
  // while the library still lacks them.
  void CheckMapNames(const TMap &m, const TProblemPlace &at) {
    // LostNames holds, per layer, the names the file used that were missing when it was read. A
    // name is reported only if the library still lacks it, so adding the element later silences
    // the report.
    static const char *const words[4] = {"wall", "floor", "ceiling", "object"};
    for (TCellLayer layer : CellLayers) {
      TListedList *library = LayerLibrary(layer);
      for (const std::string &name : m.LostNames[size_t(layer)])
        if (!library || library->IndexOfName(name) < 0)
          Report(at, "", "", std::string("refers to the ") + words[layer] + " \"" + name + "\", which the library lacks");
    }
  }

  // True when the definition is missing (and reported).
  bool CheckMonsterDef(const TProblemPlace &where, const std::string &at, const TMonster &mon) {
    // An empty definition is not reported. The true result lets callers skip "1monsterDef" in
    // CheckParams, so the missing definition is not reported twice.
    const std::string def = mon.Params->GetValue("1monsterDef");
    if (def.empty() || (MonsterDefs && MonsterDefs->IndexOfName(def) >= 0)) return false;
    TProblemPlace p = where;
    p.Spot = TProblemPlace::AtParam;
    p.Param = "1monsterDef";
    Report(p, at, "1monsterDef", "names the monster definition \"" + def + "\", which the library lacks");
    return true;
  }

  void CheckMap(TMap &m) {
    Unit = MapUnit(m.Name);
    TProblemPlace whole;
    whole.Owner = TProblemPlace::OnMap;
    whole.File = "maps/" + m.Name + ".map";
    whole.Kind = 0;
    whole.Map = m.Name;
    CheckMapNames(m, whole);
    // Each side must lie from 1 to 256.
    if (m.SizeX < 1 || m.SizeX > 256 || m.SizeY < 1 || m.SizeY > 256)
      Report(whole, "", "", "has the size " + std::to_string(m.SizeX) + " x " + std::to_string(m.SizeY) + " (1 to 256 each)");
    // Compared as text, so a stored "064" differs from size 64. One report covers both parameters.
    if (m.Params->GetValue("sizeX") != std::to_string(m.SizeX) || m.Params->GetValue("sizeY") != std::to_string(m.SizeY)) {
      TProblemPlace p = whole;
      p.Spot = TProblemPlace::AtParam;
      p.Param = "sizeX";
      Report(p, "", "sizeX", "and \"sizeY\" differ from the map's size");
    }
    CheckParams(whole, m.Name, m.Params.get());
    CheckElementBytes(whole, m.Name, m);
    CheckEvents(whole, m.Name, m.Events.get(), false);
    // Clamped sizes bound the count array even for a faulty map size. Counts are laid out column
    // by column (x * sy + y), matching the cell loop below.
    const int sx = std::clamp(m.SizeX, 0, 256), sy = std::clamp(m.SizeY, 0, 256);
    std::vector<int> counts(size_t(sx) * size_t(sy), 0);
    TProblemPlace placed = whole;
    placed.Owner = TProblemPlace::Placed;
    placed.Kind = 5;
    for (int i = 0; i < m.Items->Count(); ++i) {
      TItem *item = m.Items->Item(i);
      const std::string at = "item " + std::to_string(i + 1) + " (" + item->Name + ")";
      placed.Index = i;
      placed.Element = item->Name;
      placed.X = item->X;
      placed.Y = item->Y;
      if (!item->Def) {
        TProblemPlace p = placed;
        p.Spot = TProblemPlace::AtParam;
        p.Param = "itemDef";
        Report(p, at, "itemDef", "names an item definition the library lacks");
      }
      // An item outside the map, or beyond the clamped size, counts toward no cell.
      if (!m.Inside(item->X, item->Y) || item->X >= sx || item->Y >= sy) Report(placed, at, "", "lies outside the map");
      else ++counts[size_t(item->X) * size_t(sy) + size_t(item->Y)];
      // A missing definition was reported above, so "itemDef" is skipped here.
      CheckParams(placed, at, item->Params.get(), item->Def ? nullptr : "itemDef");
      CheckElementBytes(placed, at, *item);
      CheckEvents(placed, at, item->Events.get(), false);
    }
    TProblemPlace cell = whole;
    cell.Spot = TProblemPlace::AtCell;
    // Column by column straight from the grid: this loop sees every cell of
    // every map, and nearly all of them agree.
    const bool inGrid = sx <= m.Cells.ExtentX() && sy <= m.Cells.ExtentY();
    for (int x = 0; x < sx; ++x) {
      const TMapCell *column = inGrid ? m.Cells.Column(x) : nullptr;
      const int *expectedCounts = counts.data() + size_t(x) * size_t(sy);
      for (int y = 0; y < sy; ++y) {
        const int expected = expectedCounts[y];
        // A cell passes when its stored item count equals the items placed on it. More than 255
        // items is always reported: 300 items give "holds 300 items on the cell [x,y] (at most
        // 255)".
        if (expected <= 255 && (column ? column[y] : m.Cell(x, y)).ItemCount == expected) continue;
        const std::string xy = "[" + std::to_string(x) + "," + std::to_string(y) + "]";
        cell.X = x;
        cell.Y = y;
        if (expected > 255)
          Report(cell, "", "", "holds " + std::to_string(expected) + " items on the cell " + xy + " (at most 255)");
        else
          Report(cell, "", "", "has a wrong item count on the cell " + xy);
      }
    }
    placed.Kind = 6;
    for (int i = 0; i < m.Monsters->Count(); ++i) {
      TMonster *mon = m.Monsters->Monster(i);
      const std::string at = "monster " + std::to_string(i + 1) + " (" + mon->Name + ")";
      placed.Index = i;
      placed.Element = mon->Name;
      placed.X = mon->Area.Left;
      placed.Y = mon->Area.Top;
      const bool noDef = CheckMonsterDef(placed, at, *mon);
      // Both corners of the area must lie on the map.
      if (!m.Inside(mon->Area.Left, mon->Area.Top) || !m.Inside(mon->Area.Right, mon->Area.Bottom))
        Report(placed, at, "", "covers cells outside the map");
      CheckParams(placed, at, mon->Params.get(), noDef ? "1monsterDef" : nullptr);
      CheckElementBytes(placed, at, *mon);
      CheckEvents(placed, at, mon->Events.get(), false);
    }
  }

  void CheckPlacedNPCs() {
    Unit = "npcs";
    if (!PlacedNPCs) return;
    for (int i = 0; i < PlacedNPCs->Count(); ++i) {
      TNPC *npc = PlacedNPCs->NPC(i);
      TProblemPlace at;
      at.Owner = TProblemPlace::Placed;
      at.File = "maps/defined.npcs";
      at.Kind = 7;
      at.Index = i;
      at.Element = npc->Name;
      // An empty "map" parameter is not checked against the maps.
      at.Map = npc->Params->GetValue("map");
      at.X = npc->Area.Left;
      at.Y = npc->Area.Top;
      const bool noDef = CheckMonsterDef(at, npc->Name, *npc);
      if (!at.Map.empty() && (!Maps || Maps->IndexOfName(at.Map) < 0)) {
        TProblemPlace p = at;
        p.Spot = TProblemPlace::AtParam;
        p.Param = "map";
        Report(p, npc->Name, "map", "names the map \"" + at.Map + "\", which the project lacks");
      }
      CheckParams(at, npc->Name, npc->Params.get(), noDef ? "1monsterDef" : nullptr);
      CheckElementBytes(at, npc->Name, *npc);
      CheckListBytes(at, npc->Name, "key word", npc->KeyWords.get());
      CheckEvents(at, npc->Name, npc->Events.get(), false);
      CheckEvents(at, npc->Name, npc->KeyWords.get(), true);
    }
  }
};

TProjectChecker::TProjectChecker(const TFunctionCatalogue *catalogue) : FCatalogue(catalogue) {}

// Drives a piecewise run to its end, so a full check reports in the same order as
// TProjectCheckRun.
std::vector<TProblem> TProjectChecker::CheckAll() {
  TProjectCheckRun run(*this);
  while (run.CheckNext()) {
  }
  return run.Problems();
}

// A fresh run: Fresh is empty, so every field met rebuilds its choices.
std::vector<TProblem> TProjectChecker::CheckLibraryElement(int kind, TListedItem &element) {
  TRun run(*this);
  const TRun::TPieceScope scope(run);
  run.CheckLibraryElement(kind, element);
  return std::move(run.Problems);
}

std::vector<TProblem> TProjectChecker::CheckMap(TMap &map) {
  TRun run(*this);
  const TRun::TPieceScope scope(run);
  run.CheckMap(map);
  return std::move(run.Problems);
}

std::vector<TProblem> TProjectChecker::CheckPlacedNPCs() {
  TRun run(*this);
  const TRun::TPieceScope scope(run);
  run.CheckPlacedNPCs();
  return std::move(run.Problems);
}

std::vector<TProblem> TProjectChecker::CheckLists() {
  TRun run(*this);
  const TRun::TPieceScope scope(run);
  run.CheckLists();
  return std::move(run.Problems);
}

// ------------------------------------------------------------------ in pieces

TProjectCheckRun::TProjectCheckRun(const TProjectChecker &checker)
    : FChecker(checker), FRun(std::make_unique<TProjectChecker::TRun>(FChecker)) {
  // Library kinds 1, 5, 2, 3, 4, 6, 7, then the lists, each map in list order, and the placed NPCs
  // last. Again relies on the NPCs piece staying last when it inserts new maps.
  for (int kind : {1, 5, 2, 3, 4, 6, 7}) FPieces.push_back({TPiece::Library, kind});
  FPieces.push_back({TPiece::Lists});
  if (Maps)
    for (int i = 0; i < Maps->Count(); ++i) FPieces.push_back({TPiece::OneMap, 0, Maps->Map(i)});
  FPieces.push_back({TPiece::NPCs});
}

TProjectCheckRun::~TProjectCheckRun() = default;

bool TProjectCheckRun::Done() const { return PiecesWaiting() == 0; }

int TProjectCheckRun::PiecesWaiting() const {
  return int(std::count_if(FPieces.begin(), FPieces.end(), [](const TPiece &p) { return p.Waiting; }));
}

// Runs the first waiting piece in list order, so a piece queued again is checked before any
// waiting piece after it.
bool TProjectCheckRun::CheckNext() {
  auto it = std::find_if(FPieces.begin(), FPieces.end(), [](const TPiece &p) { return p.Waiting; });
  if (it == FPieces.end()) return false;
  TPiece &piece = *it;
  piece.Waiting = false;
  TProjectChecker::TRun &run = *FRun;
  // A piece's new problems replace its earlier ones rather than adding to them.
  run.Problems.clear();
  {
    const TProjectChecker::TRun::TPieceScope scope(run);
    switch (piece.What) {
      case TPiece::Library: run.CheckLibrary(piece.Kind); break;
      case TPiece::Lists: run.CheckLists(); break;
      case TPiece::OneMap:
        // A map removed since the run began has nothing left to report.
        if (Maps && Maps->IndexOf(piece.Map) >= 0) run.CheckMap(*piece.Map);
        break;
      case TPiece::NPCs: run.CheckPlacedNPCs(); break;
    }
  }
  piece.Problems = std::move(run.Problems);
  run.Problems.clear();
  return true;
}

// Pieces are matched by what, kind and map. A known piece is only marked waiting, so repeated
// changes queue it once.
void TProjectCheckRun::Again(TPiece::TWhat what, int kind, TMap *map) {
  for (TPiece &p : FPieces)
    if (p.What == what && p.Kind == kind && p.Map == map) {
      p.Waiting = true;
      return;
    }
  // A map made after the run began: before the placed NPCs, as CheckAll orders it.
  FPieces.insert(FPieces.end() - 1, TPiece{what, kind, map});
}

void TProjectCheckRun::MapChanged(TMap *map) {
  // A null map is ignored.
  if (map) Again(TPiece::OneMap, 0, map);
}
void TProjectCheckRun::LibraryChanged(int kind) {
  // Kinds outside 1 to 7 are ignored.
  if (kind >= 1 && kind <= 7) Again(TPiece::Library, kind, nullptr);
}
void TProjectCheckRun::ListsChanged() { Again(TPiece::Lists, 0, nullptr); }
void TProjectCheckRun::NPCsChanged() { Again(TPiece::NPCs, 0, nullptr); }

// All pieces' problems, in piece order; pieces still waiting contribute their last results.
std::vector<TProblem> TProjectCheckRun::Problems() const {
  std::vector<TProblem> all;
  for (const TPiece &p : FPieces) all.insert(all.end(), p.Problems.begin(), p.Problems.end());
  return all;
}
