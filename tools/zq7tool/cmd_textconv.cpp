// zq7tool textconv FILE: any data file as stable line-oriented text, the text
// `git diff` shows of it. Needs no project: git hands over temporary copies.
#include "platform/savefile.h"
#include "toolcommand.h"
#include "world/textconv.h"

namespace {
int runTextconv(const ToolArgs &args) {
  const QString file = args.positional[0];
  const TDataFileKind kind = DataFileKindOf(file);
  if (kind == TDataFileKind::Unknown)
    throw ToolFailure{QString::fromStdString(FileErrorText(QStringLiteral("Not a data file of a known kind"), file))};
  try {
    ToolOut(TextConv(ReadDataFile(file, kind)));
  } catch (const EFileError &e) {
    throw ToolFailure{QString::fromLocal8Bit(e.what())};
  }
  return 0;
}

ToolCommandRegistrar reg{ToolCommand{"textconv", "textconv FILE",
                                     "a data file as stable line-oriented text, for git diff", {}, {}, 1, 1,
                                     runTextconv}};
}  // namespace
