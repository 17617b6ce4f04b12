// zq7tool npcs GAME PROJECT: the NPCs placed in the game world ("defined.npcs").
#include "cmd_map.h"
#include "world/dataset.h"
#include "world/tplaced.h"
#include "jsonwriter.h"

namespace {
// Loads maps and placed NPCs as well as the libraries; with no NPC list the output is [].
int runNpcs(const ToolArgs &args) {
  LoadToolProject(args);
  JsonWriter w;
  w.beginArray();
  for (int i = 0; PlacedNPCs && i < PlacedNPCs->Count(); ++i) {
    const TNPC &n = *PlacedNPCs->NPC(i);
    w.beginObject();
    w.key("name").bytes(n.Name);
    // Read from the NPC's own parameter list, which is also written in full under "params".
    w.key("map").bytes(n.Params->GetValue("map"));
    w.key("area").beginArray().number(n.Area.Left).number(n.Area.Top).number(n.Area.Right).number(n.Area.Bottom).endArray();
    w.key("params");
    WriteParList(w, *n.Params);
    w.key("events");
    WriteParList(w, *n.Events);
    w.key("keyWords");
    WriteParList(w, *n.KeyWords);
    w.endObject();
  }
  w.endArray();
  ToolOut(w.take());
  return 0;
}

// Exactly two positionals and no options of its own.
ToolCommandRegistrar reg{ToolCommand{"npcs", "npcs GAME PROJECT",
                                     "the NPCs placed in the game world, with their key words (JSON)", {}, {}, 2, 2,
                                     runNpcs}};
}  // namespace
