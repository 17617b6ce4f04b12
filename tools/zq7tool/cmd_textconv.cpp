// zq7tool textconv FILE: any data file as stable line-oriented text, the text
// `git diff` shows of it. Needs no project: git hands over temporary copies.
#include "platform/savefile.h"
#include "toolcommand.h"
#include "world/textconv.h"

namespace {
int runTextconv(const ToolArgs &args) {
  const QString file = args.positional[0];
  const TDataFileKind kind = DataFileKindOf(file);
  try {
    // A file the attributes route here by its ending but of no kind we know
    // ("notes.zq7") reads as it is: git diff must not fail on it.
    if (kind == TDataFileKind::Unknown) ToolOut(ReadFileBytes(file));
    else ToolOut(TextConv(ReadDataFile(file, kind)));
  } catch (const EFileError &e) {
    throw ToolFailure{QString::fromLocal8Bit(e.what())};
  }
  return 0;
}

ToolCommandRegistrar reg{ToolCommand{"textconv", "textconv FILE",
                                     "a data file as stable line-oriented text, for git diff", {}, {}, 1, 1,
                                     runTextconv}};
}  // namespace
