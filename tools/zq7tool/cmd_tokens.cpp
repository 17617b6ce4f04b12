// zq7tool tokens FILE [--binary]: every token ReadToken returns, from the start of
// the file until its end, as the editor's streams read them.
#include "defs/zqfilestream.h"
#include "jsonwriter.h"
#include "platform/savefile.h"
#include "toolcommand.h"

namespace {
int runTokens(const ToolArgs &args) {
  const QString file = args.positional.at(0);
  JsonWriter w;
  try {
    std::unique_ptr<TZQFileStream> s = args.has("--binary") ? std::make_unique<TZQFileStreamBinary>(file, fmOpenRead)
                                                            : std::make_unique<TZQFileStream>(file, fmOpenRead);
    w.beginArray();
    while (!s->AtEnd()) w.bytes(s->ReadToken());
    w.endArray();
  } catch (const EFileError &e) {
    throw ToolFailure{QString::fromLocal8Bit(e.what())};
  }
  ToolOut(w.take());
  return 0;
}

ToolCommandRegistrar reg{ToolCommand{"tokens", "tokens FILE [--binary]",
                                     "the tokens of a data file (JSON); --binary reads the length-prefixed form",
                                     {}, {"--binary"}, 1, 1, runTokens}};
}  // namespace
