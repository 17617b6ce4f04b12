/*
 * Searches the project's data sets as they are in memory: the usages of one library element, free
 * text anywhere, and a byte swap in every map's cells. EachOwner walks the library elements, each
 * map with its placed items and monsters, then the placed NPCs, handing each to a callback with a
 * TProblemPlace already filled in; FindUsages and SearchProject pass closures that read the
 * owner's parameters and events and turn each match into a TFoundPlace of place and text.
 * ReplaceInAllMaps writes the maps' cells directly, marks each changed map Modified and returns
 * one record per cell or wall side it changed.
 */
#include "projectsearch.h"

#include <QString>
#include <algorithm>

#include "dataset.h"
#include "defs/fields.h"
#include "defs/valuedefs.h"
#include "elementkinds.h"
#include "platform/textcodec.h"
#include "platform/textutil.h"
#include "script/lang/completionscan.h"
#include "script/lang/zq7tokenizer.h"
#include "tmap.h"
#include "tplaced.h"

namespace {

// The listed field kind (KindLists position) that names elements of a browser kind.
int ListedKindOf(int kind) {
  // The browser kinds and the listed field positions are numbered differently, so each is paired
  // here; the -1 for any other kind makes FindUsages reject every parameter whose definition is
  // known.
  switch (kind) {
    case kiMaps: return 6;
    case kiWalls: return 2;
    case kiFloors: return 3;
    case kiCeilings: return 4;
    case kiItems: return 0;
    case kiMonsters: return 1;
    case kiNPCs: return 5;
    default: return -1;  // objects have no listed field kind
  }
}

// The element name a value gives: up to its first ",", of that up to its first
// "|" (as a listed field judges it).
std::string_view ValueKey(std::string_view value) {
  // "Stone wall|2,5" is first cut to "Stone wall|2", then to "Stone wall".
  value = value.substr(0, value.find(','));
  return value.substr(0, value.find('|'));
}

// ASCII only: a byte above 127 is never a word byte, so a match next to one still counts as a
// whole word.
bool IsWordByte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
// Case folding covers A..Z alone; other bytes must match exactly.
char LowerAZ(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// Everything that owns parameters and events, with its place, for a walk over
// the whole project.
template <class F>
void EachOwner(F &&visit) {
  for (int kind : {1, 2, 3, 4, 5, 6, 7}) {
    TListedList *list = LibraryOfKind(kind);
    if (!list) continue;
    const std::string file = std::string("def/");
    for (int i = 0; i < list->Count(); ++i) {
      TListedItem *e = list->Item(i);
      TProblemPlace at;
      at.Owner = TProblemPlace::Library;
      at.Kind = kind;
      at.Element = e->Name;
      visit(at, *e, static_cast<TMap *>(nullptr));
    }
  }
  // One place is reused for the map and its things: Map and File stay from the map, while Index,
  // Element, X and Y are overwritten for each item or monster.
  if (Maps)
    for (int m = 0; m < Maps->Count(); ++m) {
      TMap *map = Maps->Map(m);
      TProblemPlace at;
      at.Owner = TProblemPlace::OnMap;
      at.Kind = 0;
      at.Map = map->Name;
      at.File = "maps/" + map->Name + ".map";
      visit(at, *map, map);
      at.Owner = TProblemPlace::Placed;
      at.Kind = 5;
      for (int i = 0; i < map->Items->Count(); ++i) {
        TItem *item = map->Items->Item(i);
        at.Index = i;
        at.Element = item->Name;
        at.X = item->X;
        at.Y = item->Y;
        visit(at, *item, map);
      }
      at.Kind = 6;
      for (int i = 0; i < map->Monsters->Count(); ++i) {
        TMonster *mon = map->Monsters->Monster(i);
        at.Index = i;
        at.Element = mon->Name;
        // A monster's place is the top-left corner of its area.
        at.X = mon->Area.Left;
        at.Y = mon->Area.Top;
        visit(at, *mon, map);
      }
    }
  if (PlacedNPCs)
    for (int i = 0; i < PlacedNPCs->Count(); ++i) {
      TNPC *npc = PlacedNPCs->NPC(i);
      TProblemPlace at;
      at.Owner = TProblemPlace::Placed;
      at.Kind = 7;
      at.Index = i;
      at.Element = npc->Name;
      // A placed NPC's map comes from its own "map" parameter, not from a map it is listed in.
      at.Map = npc->Params->GetValue("map");
      at.File = "maps/defined.npcs";
      at.X = npc->Area.Left;
      at.Y = npc->Area.Top;
      visit(at, *npc, static_cast<TMap *>(nullptr));
    }
}

// The key words of an NPC definition or a placed NPC, or none.
const TParList *KeyWordsOf(const TListedItem &e) {
  if (auto *def = dynamic_cast<const TNPCDef *>(&e)) return def->KeyWords.get();
  if (auto *npc = dynamic_cast<const TNPC *>(&e)) return npc->KeyWords.get();
  return nullptr;
}

TProblemPlace ParamPlace(TProblemPlace at, const std::string &name) {
  at.Spot = TProblemPlace::AtParam;
  at.Param = name;
  // Map entries named with a trailing [x,y] or [x,y,side] also get that cell as their place; other
  // names leave X, Y and Side as they were.
  if (at.Owner == TProblemPlace::OnMap) ParsePlaceSuffix(name, at.X, at.Y, at.Side);
  return at;
}
TProblemPlace EventPlace(TProblemPlace at, const std::string &name, bool keyWords, int line, int column) {
  at.Spot = TProblemPlace::AtEvent;
  at.Event = name;
  at.KeyWords = keyWords;
  at.Line = line;
  at.Column = column;
  if (at.Owner == TProblemPlace::OnMap) ParsePlaceSuffix(name, at.X, at.Y, at.Side);
  return at;
}

// Line and column (from 1) of a byte offset.
void LineColumn(const std::string &text, size_t pos, int &line, int &column) {
  line = 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(pos), '\n'));
  const size_t start = text.rfind('\n', pos == 0 ? 0 : pos - 1);
  column = int(pos - (start == std::string::npos || pos == 0 ? 0 : start + 1)) + 1;
  // Without a newline before pos the column is just the offset plus one.
  if (pos > 0 && start == std::string::npos) column = int(pos) + 1;
}

// The text of one line of code around a byte offset, trimmed, for the results list.
std::string LineAround(const std::string &text, size_t pos) {
  size_t b = text.rfind('\n', pos == 0 ? 0 : pos - 1);
  b = (b == std::string::npos || pos == 0) ? 0 : b + 1;
  if (pos > 0 && text.rfind('\n', pos - 1) == std::string::npos) b = 0;
  size_t e = text.find('\n', pos);
  if (e == std::string::npos) e = text.size();
  std::string line = text.substr(b, e - b);
  while (!line.empty() && (unsigned char)line.back() <= ' ') line.pop_back();
  size_t s = 0;
  while (s < line.size() && (unsigned char)line[s] <= ' ') ++s;
  // At most 200 bytes are kept; a cut can fall inside a multibyte character.
  return line.substr(s, 200);
}

}  // namespace

size_t FindText(const std::string &in, const std::string &text, size_t from, const TSearchOptions &options) {
  // An empty search text matches nothing rather than everywhere.
  if (text.empty()) return std::string::npos;
  // Stops once the text no longer fits in what is left, so std::search and find are never asked
  // past the end.
  while (from + text.size() <= in.size()) {
    size_t at;
    if (options.CaseSensitive) {
      at = in.find(text, from);
    } else {
      const auto it = std::search(in.begin() + std::ptrdiff_t(from), in.end(), text.begin(), text.end(),
                                  [](char a, char b) { return LowerAZ(a) == LowerAZ(b); });
      at = it == in.end() ? std::string::npos : size_t(it - in.begin());
    }
    if (at == std::string::npos) return at;
    if (!options.WholeWord) return at;
    // Searching "cat" in "concat cat" finds 3 first, rejected for the "n" before it, then 7, which
    // is returned.
    const bool before = at > 0 && IsWordByte(in[at - 1]);
    const bool after = at + text.size() < in.size() && IsWordByte(in[at + text.size()]);
    if (!before && !after) return at;
    // Moving on by one byte lets a whole word that overlaps a rejected match still be found.
    from = at + 1;
  }
  return std::string::npos;
}

std::vector<TFoundPlace> FindUsages(int kind, const TListedItem &element) {
  std::vector<TFoundPlace> out;
  const std::string &name = element.Name;
  // Cells and sides.
  if (kind >= 1 && kind <= 4 && Maps) {
    // A cell stores an element as its position plus one, so position 0 is byte 1; a position
    // outside 0..254 yields 0 and the cell scan is skipped.
    const int position = element.Position();
    const uint8_t value = position >= 0 && position < 255 ? uint8_t(position + 1) : 0;
    static const char *const what[5] = {"", "holds the wall", "holds the floor", "holds the ceiling", "holds the object"};
    if (value)
      for (int m = 0; m < Maps->Count(); ++m) {
        TMap *map = Maps->Map(m);
        TProblemPlace at;
        at.Owner = TProblemPlace::OnMap;
        at.Spot = TProblemPlace::AtCell;
        // The layer's kind: a jump shows the cell with it.
        at.Kind = kind;
        at.Map = map->Name;
        at.File = "maps/" + map->Name + ".map";
        // Sizes are clamped to 0..MaxMapSize so a bad stored size cannot make the loops read past
        // the cell grid.
        const int sx = std::clamp(map->SizeX, 0, MaxMapSize), sy = std::clamp(map->SizeY, 0, MaxMapSize);
        for (int x = 0; x < sx; ++x)
          for (int y = 0; y < sy; ++y) {
            const TMapCell &c = map->Cell(x, y);
            at.X = x;
            at.Y = y;
            if (kind == 1) {
              // A wall element can sit on any of a cell's four sides, and each side that holds it
              // is its own result.
              for (int side = 0; side < 4; ++side)
                if (c.Wall[side] == value) {
                  at.Side = side;
                  out.push_back({at, what[kind]});
                }
              at.Side = -1;
            } else if ((kind == 2 ? c.Floor : kind == 3 ? c.Ceiling : c.Object) == value) {
              out.push_back({at, what[kind]});
            }
          }
      }
  }
  const int listed = ListedKindOf(kind);
  // One tokenizer is built on first use and shared by every later call.
  static const TZQ7Tokenizer tokenizer;
  // Parameter values that name it: values of a listed field of its kind, and
  // values of parameters no definition describes. A value of any other field
  // (a choice, a number, a text) only equals the name.
  auto params = [&](const TProblemPlace &owner, const TParList *list) {
    for (int i = 0; list && i < list->Count(); ++i) {
      const TPar *p = list->Par(i);
      if (!SameText(ValueKey(p->Value), name)) continue;
      std::string bare = p->Name, place;
      // A parameter named "door[3,4,1]" is looked up as "door" with the place "[3,4,1]" picking
      // the definition key.
      if (!bare.empty() && bare.back() == ']')
        if (const size_t open = bare.rfind('['); open != std::string::npos) {
          place = bare.substr(open);
          bare.resize(open);
        }
      if (ValList)
        if (TField *field = ValList->GetField(list->DefinitionKey(place), bare)) {
          auto *named = dynamic_cast<TListedField *>(field);
          // A described field counts only when it is a listed field of this element's kind, so an
          // equal text or choice value is not reported.
          if (!named || named->Kind != listed || listed < 0) continue;
        }
      out.push_back({ParamPlace(owner, p->Name), "parameter " + p->Name + " = " + p->Value});
    }
  };
  EachOwner([&](const TProblemPlace &owner, const TListedItem &e, TMap *) {
    // Placed things made from it: listed once, as made from it.
    bool madeFromIt = false;
    // A placed item made from this item definition is reported once as made from it, and its
    // parameters are not searched, so the same thing is not listed twice.
    if (owner.Owner == TProblemPlace::Placed) {
      if (kind == 5 && owner.Kind == 5) {
        const auto *item = static_cast<const TItem *>(&e);
        if (item->Def == &element) {
          out.push_back({owner, "is made from it"});
          madeFromIt = true;
        }
      }
    }
    if (!madeFromIt) params(owner, e.Params.get());
    // Events that name it in a string.
    auto events = [&](const TParList *list, bool keyWords) {
      for (int i = 0; list && i < list->Count(); ++i) {
        const TPar *ev = list->Par(i);
        // A plain text search first skips events that cannot hold the name, before the costlier
        // tokenizing.
        if (ev->Value.empty() || FindText(ev->Value, name, 0, TSearchOptions{}) == std::string::npos) continue;
        const QString code = ToDisplay(ev->Value);
        const TCodeScan scan(code, tokenizer);
        for (const TSyntaxToken &t : scan.Tokens()) {
          if (!TCodeScan::IsString(t) || t.Length < 2) continue;
          // An unclosed string at the end of the code loses only its opening quote.
          const bool closed = t.Text.back() == t.Text.front();
          const std::string inner = FromDisplay(t.Text.mid(1, t.Length - (closed ? 2 : 1)));
          if (!SameText(inner, name)) continue;
          const TLineColumn lc = CaretLineColumn(code, t.Start);
          out.push_back({EventPlace(owner, ev->Name, keyWords, lc.Line, lc.Column + 1), FromDisplay(t.Text)});
        }
      }
    };
    events(e.Events.get(), false);
    events(KeyWordsOf(e), true);
  });
  // The game parameters have no owner element; their place names only the file.
  if (GameParams) {
    TProblemPlace at;
    at.File = "def/game.zq7";
    params(at, GameParams.get());
  }
  return out;
}

std::vector<TFoundPlace> SearchProject(const std::string &text, const TSearchOptions &options, bool *truncated) {
  std::vector<TFoundPlace> out;
  bool more = false;
  // Once Limit results are held, every further hit only sets more, which the loops check to stop
  // early and which becomes the truncated flag.
  auto add = [&](TProblemPlace at, std::string what) {
    if (out.size() >= options.Limit) {
      more = true;
      return false;
    }
    out.push_back({std::move(at), std::move(what)});
    return true;
  };
  auto hit = [&](const std::string &in) { return FindText(in, text, 0, options) != std::string::npos; };
  auto searchList = [&](const TProblemPlace &owner, const TParList *list, bool events, bool keyWords) {
    for (int i = 0; list && i < list->Count() && !more; ++i) {
      const TPar *p = list->Par(i);
      if (events) {
        if (hit(p->Name)) add(EventPlace(owner, p->Name, keyWords, 0, 0), (keyWords ? "key word " : "event ") + p->Name);
        for (size_t at = FindText(p->Value, text, 0, options); at != std::string::npos && !more;
             at = FindText(p->Value, text, at + text.size(), options)) {
          int line = 1, column = 1;
          LineColumn(p->Value, at, line, column);
          add(EventPlace(owner, p->Name, keyWords, line, column), LineAround(p->Value, at));
        }
      } else if (hit(p->Value)) {
        add(ParamPlace(owner, p->Name), p->Name + " = " + p->Value);
      }
    }
  };
  if (!text.empty()) {
    EachOwner([&](const TProblemPlace &owner, const TListedItem &e, TMap *) {
      if (more) return;
      // A placed thing is named after its definition: its name is no text of its own.
      if (owner.Owner != TProblemPlace::Placed || owner.Kind == 7)
        if (hit(e.Name)) add(owner, "named " + e.Name);
      searchList(owner, e.Params.get(), false, false);
      searchList(owner, e.Events.get(), true, false);
      searchList(owner, KeyWordsOf(e), true, true);
    });
    // The names lists and game parameters are searched as parameters, with Owner left at Lists and
    // only the file set.
    const struct {
      const char *file;
      const TParList *list;
    } lists[] = {{"data/def/names.zq7", GameNames.get()}, {"def/names.zq7", ProjectNames.get()}, {"def/game.zq7", GameParams.get()}};
    for (const auto &l : lists) {
      TProblemPlace at;
      at.File = l.file;
      searchList(at, l.list, false, false);
    }
  }
  if (truncated) *truncated = more;
  return out;
}

std::vector<TCellReplacement> ReplaceInAllMaps(int kind, int from, int to) {
  std::vector<TCellReplacement> changes;
  // Only the four cell layers can be replaced, and from must be a position a cell byte can hold.
  if (kind < 1 || kind > 4 || !Maps || from < 0 || from >= 255) return changes;
  const uint8_t before = uint8_t(from + 1);
  const uint8_t after = CellByteOf(to);
  // Equal bytes would change nothing, so no map is touched or marked.
  if (before == after) return changes;
  for (int m = 0; m < Maps->Count(); ++m) {
    TMap *map = Maps->Map(m);
    const size_t first = changes.size();
    const int sx = std::clamp(map->SizeX, 0, MaxMapSize), sy = std::clamp(map->SizeY, 0, MaxMapSize);
    for (int x = 0; x < sx; ++x)
      for (int y = 0; y < sy; ++y) {
        // CellRef gives a writable cell, unlike the Cell used by FindUsages.
        TMapCell &c = map->CellRef(x, y);
        if (kind == 1) {
          for (int side = 0; side < 4; ++side)
            if (c.Wall[side] == before) {
              c.Wall[side] = after;
              changes.push_back({map, x, y, side, before, after});
            }
          continue;
        }
        uint8_t &b = kind == 2 ? c.Floor : kind == 3 ? c.Ceiling : c.Object;
        if (b != before) continue;
        b = after;
        changes.push_back({map, x, y, -1, before, after});
      }
    // Only maps where at least one byte changed are marked Modified.
    if (changes.size() > first) map->Modified = true;
  }
  return changes;
}
