// zq7tool resave GAME PROJECT [--drop-missing]: load the whole project and save it as the editor's
// Save does. A map naming an element its library lacks stops it, unless --drop-missing.
#include <QDir>
#include <exception>

#include "defs/startupglobals.h"
#include "world/dataset.h"
#include "platform/atomicfile.h"
#include "cmd_map.h"

namespace {
int runResave(const ToolArgs &args) {
  // Everything is read before anything is written, so a failed read writes nothing.
  LoadToolProjectDefs(args);
  // Saving would drop the cells of a missing name for good: only when asked to.
  if (!args.has("--drop-missing")) {
    const std::vector<TMissingName> missing = FindMissingNames();
    for (const TMissingName &m : missing)
      ToolErr(QString::fromLatin1("%1: missing %2 \"%3\"")
                  .arg(QDir::toNativeSeparators(m.File), QString::fromStdString(m.Kind), ToolText(m.Name)));
    if (!missing.empty())
      throw ToolFailure{QString::fromLatin1("nothing written: the maps name elements the libraries lack "
                                            "(--drop-missing saves them without those cells)")};
  }
  LoadToolMaps();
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

ToolCommandRegistrar reg{ToolCommand{"resave", "resave GAME PROJECT [--drop-missing]",
                                     "load the whole project and save it as the editor's Save does",
                                     {}, {"--drop-missing"}, 2, 2, runResave}};
}  // namespace
