/*
 * Holds the command registry, writing to stdout and stderr, and the --code-page state.
 * ApplyCodePageOption sets a file-level flag and the JsonWriter switch, which ToolText and
 * JsonWriter::bytes then read, so it must run before a command writes anything.
 */
#include "toolcommand.h"

#include <QCoreApplication>
#include <QStringDecoder>
#include <cstdio>

#include "defs/startupglobals.h"
#include "jsonwriter.h"
#include "platform/textcodec.h"

namespace {
bool gCodePageChosen = false;
}

std::vector<ToolCommand> &ToolCommands::all() {
  // A function-local static, so registrars in other files can push into it from their static
  // initializers whatever their order.
  static std::vector<ToolCommand> commands;
  return commands;
}

const ToolCommand *ToolCommands::find(const QString &name) {
  for (const ToolCommand &c : all())
    if (c.name == name) return &c;
  return nullptr;
}

QString ToolDefFile(const ToolArgs &args) {
  if (args.has("--def")) return args.value("--def");
  return ShareDir() + "zq7game.def";
}

// Writes the bytes raw, adding no newline.
void ToolOut(const std::string &bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stdout); }

void ToolErr(const QString &line) {
  const QByteArray b = line.toUtf8();
  std::fprintf(stderr, "zq7tool: %s\n", b.constData());
}

void ApplyCodePageOption(const ToolArgs &args) {
  if (!args.has("--code-page")) return;
  if (!SetCodePage(args.value("--code-page")))
    throw ToolUsageError{"unknown code page " + args.value("--code-page") + " (one of " + CodePageNames().join(", ") + ")"};
  gCodePageChosen = true;
  JsonWriter::TextsThroughCodePage = true;
}

bool ToolCodePageChosen() { return gCodePageChosen; }

// With no code page, valid UTF-8 is decoded as such; otherwise each byte is one Latin-1 character,
// so a lone 0xE9 shows as "é".
QString ToolText(const std::string &bytes) {
  if (gCodePageChosen) return ToDisplay(bytes);
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  const QString s = utf8.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
  return utf8.hasError() ? QString::fromLatin1(bytes.data(), qsizetype(bytes.size())) : s;
}
