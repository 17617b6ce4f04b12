// zq7tool library GAME [PROJECT] KIND: one library as the editor loads it.
#include "defs/startupglobals.h"
#include "world/dataset.h"
#include "cmd_map.h"
#include "jsonwriter.h"
#include "toolproject.h"

namespace {

// Maps the words, in order, to kinds 1..7, so "items" gives 5. Matching is exact and
// case-sensitive; any other word gives -1.
int KindOfWord(const QString &word) {
  static const char *const words[] = {"walls", "floors", "ceilings", "objects", "items", "monsters", "npcs"};
  for (int i = 0; i < 7; ++i)
    if (word == QLatin1String(words[i])) return i + 1;
  return -1;
}

// Two or three positionals. KIND is always last, and PROJECT is present only with three.
int runLibrary(const ToolArgs &args) {
  const QString kindWord = args.positional.last();
  const int kind = KindOfWord(kindWord);
  if (kind < 0) throw ToolUsageError{"unknown kind " + kindWord + " (walls, floors, ceilings, objects, items, monsters, npcs)"};
  const QString project = args.positional.size() == 3 ? args.positional.at(1) : QString();
  ToolLoadLibraries(args, args.positional.at(0), project);
  EditorMode = TEditorMode::Lib;  // kind 7 means the NPC definitions here
  TListedList *list = ListOfKind(kind);
  JsonWriter w;
  w.beginArray();
  // A kind with no loaded list gives an empty array.
  for (int i = 0; list && i < list->Count(); ++i) {
    TListedItem *e = list->Item(i);
    w.beginObject();
    w.key("name").bytes(e->Name);
    w.key("typeName").bytes(e->TypeName);
    w.key("shared").boolean(e->Shared);
    int pw = 0, ph = 0;
    e->GetPatternSize(pw, ph);
    w.key("pattern").beginArray();
    // Each pattern row becomes a string of pw characters from PatternAlphabet. at() throws for a
    // cell value beyond the alphabet.
    for (int r = 0; r < ph; ++r) {
      std::string line;
      for (int c = 0; c < pw; ++c) line += PatternAlphabet.at(e->Pattern[r][c]);
      w.bytes(line);
    }
    w.endArray();
    w.key("params");
    WriteParList(w, *e->Params);
    w.key("events");
    WriteParList(w, *e->Events);
    // Only NPC definitions carry key words, so only they get "keyWords".
    if (auto *npc = dynamic_cast<TNPCDef *>(e)) {
      w.key("keyWords");
      WriteParList(w, *npc->KeyWords);
    }
    w.endObject();
  }
  w.endArray();
  ToolOut(w.take());
  return 0;
}

ToolCommandRegistrar reg{ToolCommand{"library", "library GAME [PROJECT] KIND",
                                     "one element library (walls, floors, ceilings, objects, items, monsters, npcs) as JSON",
                                     {}, {}, 2, 3, runLibrary}};
}  // namespace
