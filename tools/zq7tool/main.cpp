/*
 * Entry point of the tool. It runs Qt offscreen, answers a bare call, --help and --version, and
 * finds the command named by the first argument. It then parses the remaining words against that
 * command's option lists, applies --code-page and runs the command. Usage errors, unknown commands
 * and a missing command exit with 2; ToolFailure and other std exceptions exit with 1; otherwise
 * the command's own status is returned. Commands add themselves through static registrars, so the
 * list is complete before main runs.
 */
#include <QCoreApplication>
#include <QGuiApplication>
#include <algorithm>
#include <cstdio>
#include <exception>

#include "toolcommand.h"
#include "zq7version.h"

static void printUsage() {
  std::string text =
      "Usage: zq7tool COMMAND ARGS...\n"
      "The command-line companion of the Tarnvale editor: reads, checks, renders and\n"
      "resaves game data with the editor's own code.\n\n"
      "Commands:\n";
  std::vector<ToolCommand> cmds = ToolCommands::all();
  // A sorted copy of the list; usages are padded to 44 characters so the summaries line up, and a
  // longer usage is not cut.
  std::sort(cmds.begin(), cmds.end(), [](auto &a, auto &b) { return a.name < b.name; });
  for (const ToolCommand &c : cmds)
    text += "  " + c.usage.leftJustified(44).toStdString() + " " + c.summary.toStdString() + "\n";
  text +=
      "\nGAME is a game folder (holding data/); PROJECT is a project name (GAME/PROJECT.game/).\n"
      "--def FILE reads the value definitions from FILE instead of the kit's own zq7game.def.\n"
      "--code-page NAME shows the texts of the data files in that code page (JSON otherwise gives\n"
      "each byte as the character of the same number); check also reports texts whose bytes are no\n"
      "characters of it. Names given on the command line are taken in it (default Windows-1252).\n"
      "zq7tool COMMAND --help prints the usage of one command; zq7tool --version the version.\n";
  std::fputs(text.c_str(), stdout);
}

static int parse(const ToolCommand &cmd, const QStringList &raw, ToolArgs &args) {
  for (int i = 0; i < raw.size(); ++i) {
    const QString &a = raw[i];
    // Short options exist only as a command's value options ("merge -o OUT").
    if ((a.startsWith("--") && a.size() > 2) || (a.startsWith('-') && cmd.valueOptions.contains(a))) {
      QString name = a, val;
      const int eq = a.indexOf('=');
      // "--zoom=4" splits into "--zoom" and "4"; without "=" the value is the next word.
      if (eq > 0) {
        name = a.left(eq);
        val = a.mid(eq + 1);
      }
      // --def and --code-page are accepted by every command.
      if (cmd.valueOptions.contains(name) || name == "--def" || name == "--code-page") {
        if (eq < 0) {
          if (i + 1 >= raw.size()) throw ToolUsageError{name + " needs a value"};
          val = raw[++i];
        }
      } else if (!cmd.flagOptions.contains(name) || eq > 0) {
        throw ToolUsageError{"unknown option " + a + " for " + cmd.name};
      }
      // A repeated option keeps its last value, since the map entry is overwritten.
      args.options[name] = val;
    } else {
      args.positional << a;
    }
  }
  // Counted after options are taken out, so options may stand anywhere among the positionals.
  if (args.positional.size() < cmd.minArgs || args.positional.size() > cmd.maxArgs)
    throw ToolUsageError{"usage: zq7tool " + cmd.usage};
  return 0;
}

int main(int argc, char **argv) {
  // Rendering needs Qt Gui (fonts, images) but never a display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QGuiApplication app(argc, argv);
  QStringList raw = app.arguments();
  raw.removeFirst();
  if (raw.isEmpty()) {
    printUsage();
    ToolErr("no command given");
    return 2;
  }
  if (raw.first() == "--help" || raw.first() == "-h" || raw.first() == "help") {
    printUsage();
    return 0;
  }
  if (raw.first() == "--version") {
    std::fputs("zq7tool " ZQ7_VERSION "\n", stdout);
    return 0;
  }
  const ToolCommand *cmd = ToolCommands::find(raw.first());
  if (!cmd) {
    ToolErr("unknown command " + raw.first() + " (zq7tool --help lists the commands)");
    return 2;
  }
  raw.removeFirst();
  // Checked before parsing, so --help anywhere after the command prints its usage, even where it
  // would be an option's value.
  if (raw.contains("--help")) {
    std::printf("Usage: zq7tool %s\n%s\n", qPrintable(cmd->usage), qPrintable(cmd->summary));
    return 0;
  }
  try {
    ToolArgs args;
    parse(*cmd, raw, args);
    ApplyCodePageOption(args);
    const int rc = cmd->run(args);
    // Flushes buffered stdout before returning, so all output is written before the process exits.
    std::fflush(stdout);
    return rc;
  } catch (const ToolUsageError &e) {
    ToolErr(e.message);
    return 2;
  } catch (const ToolFailure &e) {
    ToolErr(e.message);
    return 1;
  } catch (const std::exception &e) {
    ToolErr(QString::fromLocal8Bit(e.what()));
    return 1;
  }
}
