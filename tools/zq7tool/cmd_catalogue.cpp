// zq7tool catalogue DOCDIR: the function catalogue the editor reads from the
// script language help pages, in FunctionIndex order.
#include <QDir>
#include <QFileInfo>

#include "script/lang/functioncatalogue.h"
#include "jsonwriter.h"
#include "platform/savefile.h"
#include "toolcommand.h"

namespace {
int runCatalogue(const ToolArgs &args) {
  const QString folder = args.positional.at(0);
  // The editor shows an empty catalogue for a missing folder; on the command line
  // that is almost always a typing error, so it is reported instead of printing [].
  if (!QFileInfo(folder).isDir()) throw ToolFailure{"help folder not found: " + QDir::toNativeSeparators(folder)};
  TFunctionCatalogue cat;
  try {
    cat.LoadCatalogue(folder);
  } catch (const EFileError &e) {
    throw ToolFailure{QString::fromLocal8Bit(e.what())};
  }
  JsonWriter w;
  w.beginArray();
  for (int i = 0; i < cat.Count(); ++i) {
    const TCatalogueEntry &e = cat.At(i);
    w.beginObject();
    w.key("name").bytes(e.Name);
    w.key("class").bytes(e.ClassName);
    w.key("params").bytes(e.Params);
    w.key("returns").bytes(e.Returns);
    w.endObject();
  }
  w.endArray();
  ToolOut(w.take());
  return 0;
}

ToolCommandRegistrar reg{ToolCommand{"catalogue", "catalogue DOCDIR",
                                     "the script function catalogue read from the help pages (JSON)",
                                     {}, {}, 1, 1, runCatalogue}};
}  // namespace
