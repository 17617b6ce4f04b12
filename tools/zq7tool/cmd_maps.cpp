// zq7tool maps GAME PROJECT: the project's map names in the editor's order.
#include "cmd_map.h"
#include "world/dataset.h"
#include "world/tmap.h"
#include "jsonwriter.h"

namespace {
int runMaps(const ToolArgs &args) {
  LoadToolProject(args);
  JsonWriter w;
  w.beginArray();
  for (int i = 0; Maps && i < Maps->Count(); ++i) w.bytes(Maps->Map(i)->Name);
  w.endArray();
  ToolOut(w.take());
  return 0;
}

ToolCommandRegistrar reg{ToolCommand{"maps", "maps GAME PROJECT", "the project's map names in list order (JSON)",
                                     {}, {}, 2, 2, runMaps}};
}  // namespace
