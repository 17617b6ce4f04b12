// zq7tool check GAME PROJECT: the editor's project check (values, library
// references, map sizes, item counts, event scripts; with --code-page also the
// texts). One line per problem, or a JSON array with --json; exit 1 when
// there is an error.
#include <QDir>
#include <QFileInfo>
#include <exception>
#include <vector>

#include "defs/startupglobals.h"
#include "script/lang/functioncatalogue.h"
#include "world/conflictproblems.h"
#include "world/dataset.h"
#include "world/elementkinds.h"
#include "world/projectcheck.h"
#include "world/tmap.h"
#include "world/tplaced.h"
#include "cmd_map.h"
#include "jsonwriter.h"
#include "toolcommand.h"

namespace {

// The help pages the scripts are checked against: the editor's rule, with
// --doc in place of its /doc=.
QString HelpFolderFor(const ToolArgs &args) {
  if (args.has("--doc")) {
    DocDir = args.value("--doc");
    DocDirGiven = true;
  }
  return ScriptHelpFolder(args.positional.at(0));
}

// One problem, one line: line breaks and other control characters of the
// data it quotes are written as escapes, so none splits the line or reaches
// the terminal as a command.
QString PlainLine(const QString &line) {
  QString out;
  out.reserve(line.size());
  for (const QChar c : line) {
    const ushort u = c.unicode();
    if (u >= 0x20 && u != 0x7F && (u < 0x80 || u > 0x9F)) out += c;
    else if (u == '\n') out += QLatin1String("\\n");
    else if (u == '\r') out += QLatin1String("\\r");
    else if (u == '\t') out += QLatin1String("\\t");
    else out += QLatin1String("\\x") + QString::number(u, 16).toUpper().rightJustified(2, QLatin1Char('0'));
  }
  return out;
}

void WritePlace(JsonWriter &w, const TProblemPlace &p) {
  static const char *const owners[] = {"lists", "library", "map", "placed"};
  static const char *const spots[] = {"whole", "param", "cell", "event"};
  w.beginObject();
  w.key("owner").utf8(owners[p.Owner]);
  w.key("spot").utf8(spots[p.Spot]);
  w.key("file").bytes(p.File);
  w.key("text").bytes(p.Text());
  if (p.Kind >= 0) w.key("kind").number(p.Kind);
  if (!p.Element.empty()) w.key("element").bytes(p.Element);
  if (!p.Map.empty()) w.key("map").bytes(p.Map);
  if (p.Index >= 0) w.key("index").number(p.Index);
  if (p.X >= 0) w.key("x").number(p.X).key("y").number(p.Y);
  if (p.Side >= 0) w.key("side").number(p.Side);
  if (!p.Param.empty()) w.key("param").bytes(p.Param);
  if (p.Spot == TProblemPlace::AtEvent) {
    w.key(p.KeyWords ? "keyWord" : "event").bytes(p.Event);
    w.key("line").number(p.Line).key("column").number(p.Column);
  }
  w.endObject();
}

int runCheck(const ToolArgs &args) {
  const QString helpFolder = HelpFolderFor(args);
  TFunctionCatalogue catalogue;
  if (QFileInfo(helpFolder).isDir()) {
    try {
      catalogue.LoadCatalogue(helpFolder);
    } catch (const std::exception &e) {
      throw ToolFailure{QString::fromLocal8Bit(e.what())};
    }
  } else if (args.has("--doc")) {
    throw ToolFailure{"help folder not found: " + QDir::toNativeSeparators(helpFolder)};
  }
  if (catalogue.Count() == 0)
    ToolErr("no script help pages in " + QDir::toNativeSeparators(helpFolder) + ": function calls are not checked");

  LoadToolProject(args);
  TProjectChecker checker(&catalogue);
  checker.CheckCodePage = ToolCodePageChosen();
  std::vector<TProblem> problems = checker.CheckAll();
  AddConflictProblems(ProjectDir, problems, [](const QString &warning) { ToolErr(warning); });
  int errors = 0;
  for (const TProblem &p : problems) errors += p.Error ? 1 : 0;
  const int warnings = int(problems.size()) - errors;

  if (args.has("--json")) {
    JsonWriter w;
    w.beginArray();
    for (const TProblem &p : problems) {
      w.beginObject();
      w.key("severity").utf8(p.Error ? "error" : "warning");
      w.key("message").bytes(p.Message);
      w.key("place");
      WritePlace(w, p.Place);
      w.key("line").bytes(p.Line);
      w.endObject();
    }
    w.endArray();
    ToolOut(w.take());
    return errors > 0 ? 1 : 0;
  }

  QString out;
  // Texts from the data files are bytes: shown through the chosen code page.
  for (const TProblem &p : problems) out += PlainLine(ToolText(p.Line)) + '\n';
  if (!out.isEmpty()) ToolOut(out.toUtf8().toStdString());
  if (errors > 0) return 1;
  int elements = 0;
  for (int k = 1; k <= 6; ++k)
    if (TListedList *l = ListOfKind(k)) elements += l->Count();
  if (NPCDefs) elements += NPCDefs->Count();
  const int maps = Maps ? Maps->Count() : 0;
  const int npcs = PlacedNPCs ? PlacedNPCs->Count() : 0;
  ToolOut("ok: " + std::to_string(elements) + " elements, " + std::to_string(maps) + " maps, " +
          std::to_string(npcs) + " placed NPCs checked, " +
          (warnings == 0 ? std::string("no problems") : "no errors, " + std::to_string(warnings) + " warning" + (warnings == 1 ? "" : "s")) +
          "\n");
  return 0;
}

ToolCommandRegistrar reg{ToolCommand{"check", "check GAME PROJECT [--json] [--doc DIR]",
                                     "check values, library references, map sizes, item counts and event scripts of a project (with --code-page also its texts)",
                                     {"--doc"}, {"--json"}, 2, 2, runCheck}};
}  // namespace
