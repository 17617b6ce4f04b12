// zq7tool diff OLD NEW [--json]: the difference of two data files of one kind, or
// of two project folders, by names. Exit status as diff(1): 0 same, 1 different,
// 2 an error.
#include <QFileInfo>

#include "jsonwriter.h"
#include "platform/savefile.h"
#include "platform/textcodec.h"
#include "toolcommand.h"
#include "world/gamediff.h"

namespace {

void WriteJson(const std::vector<TDataChange> &changes) {
  JsonWriter w;
  w.beginArray();
  for (const TDataChange &c : changes) {
    w.beginObject();
    w.key("file").utf8(c.File.toStdString());
    w.key("place").bytes(c.Place);
    w.key("subject").bytes(c.Subject);
    w.key("unit").bytes(c.Unit);
    w.key("kind").utf8(ChangeKindName(c.Kind));
    w.key("before");
    if (c.HasBefore) w.bytes(c.Before);
    else w.null();
    w.key("after");
    if (c.HasAfter) w.bytes(c.After);
    else w.null();
    w.key("lines").beginArray();
    for (const std::string &l : c.Lines) w.bytes(l);
    w.endArray();
    if (c.X >= 0) {
      w.key("x").number(c.X);
      w.key("y").number(c.Y);
    }
    w.key("text").bytes(c.Text);
    w.endObject();
  }
  w.endArray();
  ToolOut(w.take());
}

void WritePlain(const std::vector<TDataChange> &changes) {
  std::string out;
  for (const TDataChange &c : changes) {
    out += ToolText(c.Text).toStdString() + "\n";
    for (const std::string &l : c.Lines) out += "    " + ToolText(l).toStdString() + "\n";
  }
  ToolOut(out);
}

int runDiff(const ToolArgs &args) {
  const QString before = args.positional[0], after = args.positional[1];
  try {
    std::vector<TDataChange> changes;
    const QFileInfo a(before), b(after);
    if (args.has("--png")) throw ToolUsageError{"--png is not available in this version"};
    if (a.isDir() || b.isDir()) {
      if (!a.isDir() || !b.isDir())
        throw EFileError(FileErrorText(QStringLiteral("A project folder and a file cannot be compared"),
                                       a.isDir() ? after : before));
      for (const QFileInfo &p : {a, b})
        if (!p.fileName().endsWith(".game"))
          throw EFileError(FileErrorText(QStringLiteral("Not a project folder (PROJECT.game)"), p.filePath()));
      changes = DiffProjects(before, after);
    } else {
      const TDataFileKind ka = DataFileKindOf(before), kb = DataFileKindOf(after);
      if (kb == TDataFileKind::Unknown)
        throw EFileError(FileErrorText(QStringLiteral("Not a data file of a known kind"), after));
      if (ka != kb)
        throw EFileError(FileErrorText(QString("Not a ") + DataFileKindName(kb) + " like " + after, before));
      QString label = b.fileName();
      if (kb == TDataFileKind::Map) label.chop(4);
      changes = DiffFiles(before, after, kb, label);
    }
    if (args.has("--json")) WriteJson(changes);
    else WritePlain(changes);
    return changes.empty() ? 0 : 1;
  } catch (const ToolUsageError &) {
    throw;
  } catch (const std::exception &e) {
    ToolErr(QString::fromLocal8Bit(e.what()));
    return 2;
  }
}

ToolCommandRegistrar reg{ToolCommand{
    "diff", "diff OLD NEW [--json]",
    "the difference of two data files of one kind or two project folders, by names (exit 0 same, 1 different, 2 error)",
    {"--png"}, {"--json"}, 2, 2, runDiff}};
}  // namespace
