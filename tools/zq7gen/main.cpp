// zq7gen: writes game folders with the editor's own code.
//   zq7gen sample GAMEDIR [--def FILE]        the repository's sample game
//   zq7gen large GAMEDIR PROJECT [--def FILE] [--elements N] [--maps N] [--size N]
#include <QCoreApplication>
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>
#include <exception>

#include "defs/startupglobals.h"
#include "samplegen.h"

namespace {
int Usage() {
  std::fputs("usage: zq7gen sample GAMEDIR [--def FILE]\n"
             "       zq7gen large GAMEDIR PROJECT [--def FILE] [--elements N] [--maps N] [--size N]\n",
             stderr);
  return 2;
}
}  // namespace

int main(int argc, char **argv) {
  // Pictures are drawn with QPainter, which needs a GUI application (offscreen is enough).
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QStringList args = app.arguments().mid(1);
  QStringList positional;
  QString defFile;
  TLargeProjectOptions options;
  for (int i = 0; i < args.size(); ++i) {
    const QString &a = args[i];
    auto next = [&]() -> QString {
      if (i + 1 >= args.size()) throw std::invalid_argument("option needs a value");
      return args[++i];
    };
    try {
      if (a == "--def") defFile = next();
      else if (a == "--elements") options.ElementsPerLibrary = next().toInt();
      else if (a == "--maps") options.Maps = next().toInt();
      else if (a == "--size") options.MapSize = next().toInt();
      else if (a.startsWith("--")) return Usage();
      else positional << a;
    } catch (const std::exception &) {
      return Usage();
    }
  }
  if (positional.isEmpty()) return Usage();
  try {
    if (positional[0] == "sample" && positional.size() == 2) {
      const QString game = positional[1];
      if (defFile.isEmpty()) defFile = game + "/zq7game.def";
      WriteSampleLibrary(game, defFile);
      WriteSampleProject(game, defFile);
    } else if (positional[0] == "large" && positional.size() == 3) {
      if (defFile.isEmpty()) defFile = ProgramDir() + "zq7game.def";
      WriteLargeGame(positional[1], positional[2], defFile, options);
    } else {
      return Usage();
    }
  } catch (const std::exception &e) {
    std::fprintf(stderr, "zq7gen: %s\n", e.what());
    return 1;
  }
  return 0;
}
