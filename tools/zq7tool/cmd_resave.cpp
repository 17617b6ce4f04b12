// zq7tool resave GAME PROJECT: load the whole project and save it as the editor's Save does.
#include <exception>

#include "defs/startupglobals.h"
#include "world/dataset.h"
#include "platform/atomicfile.h"
#include "cmd_map.h"

namespace {
int runResave(const ToolArgs &args) {
  // Everything is read before anything is written, so a failed read writes nothing.
  LoadToolProject(args);
  try {
    // One save, as the editor's: made durable once, every file replaced after that.
    TSaveBatch batch;
    SaveDefs(ProjectDir + "def/");
    SaveMaps(ProjectDir + "maps/");
    batch.Commit();
  } catch (const std::exception &e) {
    throw ToolFailure{QString::fromUtf8(e.what())};
  }
  return 0;
}

ToolCommandRegistrar reg{ToolCommand{"resave", "resave GAME PROJECT",
                                     "load the whole project and save it as the editor's Save does",
                                     {}, {}, 2, 2, runResave}};
}  // namespace
