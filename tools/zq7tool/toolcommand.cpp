#include "toolcommand.h"

#include <cstdio>

#include "defs/startupglobals.h"

std::vector<ToolCommand> &ToolCommands::all() {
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

void ToolOut(const std::string &bytes) { std::fwrite(bytes.data(), 1, bytes.size(), stdout); }

void ToolErr(const QString &line) {
  const QByteArray b = line.toUtf8();
  std::fprintf(stderr, "zq7tool: %s\n", b.constData());
}
