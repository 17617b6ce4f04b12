// zq7tool diff OLD NEW [--json]: the difference of two data files of one kind, or
// of two project folders, by names. Exit status as diff(1): 0 same, 1 different,
// 2 an error.
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <map>

#include "cmd_map.h"
#include "defs/startupglobals.h"
#include "jsonwriter.h"
#include "world/dataset.h"
#include "world/picturewriter.h"
#include "world/tmap.h"
#include "platform/savefile.h"
#include "platform/textcodec.h"
#include "toolcommand.h"
#include "world/gamediff.h"

namespace {

// "before" and "after" are null when absent, so an added or removed value stays distinct from an
// empty one. x and y appear only for cell-bound changes (X >= 0).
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

// Each change is one text line, followed by its detail lines indented four spaces. All are shown
// through ToolText's code page.
void WritePlain(const std::vector<TDataChange> &changes) {
  std::string out;
  for (const TDataChange &c : changes) {
    out += ToolText(c.Text).toStdString() + "\n";
    for (const std::string &l : c.Lines) out += "    " + ToolText(l).toStdString() + "\n";
  }
  ToolOut(out);
}

// Outline colours of the changed cells: added, changed, removed (README's legend).
const QColor AddedColor(0, 200, 0), ChangedColor(255, 160, 0), RemovedColor(220, 0, 0);

// The NEW project's changed maps painted as `render` paints them (kind 0, zoom
// 3), each changed cell outlined by what happened to it. One map: OUT; several:
// OUT with "-MAP" before its extension, one file each.
void WritePictures(const ToolArgs &args, const QString &project, const std::vector<TDataChange> &changes,
                   const QString &out) {
  // Per map and cell: added only, removed only, or changed.
  std::map<QString, std::map<std::pair<int, int>, TChangeKind>> marks;
  // Only cell-bound map changes are marked. Added and Removed keep their kind and every other kind
  // counts as Changed. A cell reached twice with different kinds, such as Added then Removed,
  // becomes Changed.
  for (const TDataChange &c : changes) {
    if (c.X < 0 || c.FileKind != TDataFileKind::Map) continue;
    TChangeKind kind = c.Kind == TChangeKind::Added || c.Kind == TChangeKind::Removed ? c.Kind : TChangeKind::Changed;
    auto [it, fresh] = marks[c.File].emplace(std::make_pair(c.X, c.Y), kind);
    if (!fresh && it->second != kind) it->second = TChangeKind::Changed;
  }
  // Without marked cells, no project is loaded and no file is written.
  if (marks.empty()) return;
  const QFileInfo folder(project);
  // Turns NEW's folder into GAME PROJECT arguments: ".../games/quest.game" becomes {".../games",
  // "quest"}, with chop(5) removing ".game".
  ToolArgs load = args;
  QString name = folder.fileName();
  name.chop(5);
  load.positional = QStringList{folder.absolutePath(), name};
  LoadToolProjectDefs(load);
  // Zoom and libraries are set before any map is painted. One cell is then 13 * 3 = 39 pixels, so
  // a 16 x 16 map gives a 624 x 624 picture.
  MapZoom = 3;
  DirectDraw = false;
  for (TCellLayer l : CellLayers)
    if (LayerLibrary(l)) RenderAll(*LayerLibrary(l));
  EditKind = 0;
  for (const auto &[mapName, cells] : marks) {
    // A changed map that does not load in NEW is skipped without a picture.
    const TMap *map = LoadOneMap(ProjectDir + "maps/", FileNameToBytes(mapName));
    if (!map) continue;
    const int c = 13 * MapZoom;
    QImage picture(map->SizeX * c, map->SizeY * c, QImage::Format_RGB32);
    picture.fill(ColorOfValue(ButtonFaceValue));
    {
      QPainter p(&picture);
      map->PaintCached(p, 0, TCellRange::Whole(map->SizeX, map->SizeY));
      for (const auto &[cell, kind] : cells) {
        // Cells outside NEW's map size are skipped, for example cells of a map that has shrunk.
        if (!map->Inside(cell.first, cell.second)) continue;
        const QColor colour = kind == TChangeKind::Added ? AddedColor : kind == TChangeKind::Removed ? RemovedColor : ChangedColor;
        p.setPen(QPen(colour, 2));
        p.setBrush(Qt::NoBrush);
        // Rows are flipped so y = 0 is at the bottom. With a 1-pixel inset, cell (2,3) of a 16-row
        // map is outlined at (79, 469), 37 pixels square.
        p.drawRect(cell.first * c + 1, (map->SizeY - 1 - cell.second) * c + 1, c - 2, c - 2);
      }
    }
    QString file = out;
    // With several maps, "out/diff.png" and map Village give "out/diff-Village.png". An OUT
    // without an extension gets no dot.
    if (marks.size() > 1) {
      const QFileInfo o(out);
      file = o.dir().filePath(o.completeBaseName() + "-" + mapName + (o.suffix().isEmpty() ? "" : "." + o.suffix()));
    }
    WritePicturePng(picture, file, TPngCompression::Auto);
  }
}

// Usage errors are rethrown for the caller. Any other failure, including the EFileError checks
// below, is reported and gives exit status 2.
int runDiff(const ToolArgs &args) {
  const QString before = args.positional[0], after = args.positional[1];
  try {
    std::vector<TDataChange> changes;
    const QFileInfo a(before), b(after);
    // Checked before comparing anything, since the pictures need NEW's libraries.
    if (args.has("--png") && !b.isDir())
      throw EFileError(FileErrorText(QStringLiteral("--png needs NEW to be a project folder, whose libraries give the pictures"), after));
    if (a.isDir() || b.isDir()) {
      if (!a.isDir() || !b.isDir())
        throw EFileError(FileErrorText(QStringLiteral("A project folder and a file cannot be compared"),
                                       a.isDir() ? after : before));
      for (const QFileInfo &p : {a, b})
        if (!p.fileName().endsWith(".game"))
          throw EFileError(FileErrorText(QStringLiteral("Not a project folder (PROJECT.game)"), p.filePath()));
      changes = DiffProjects(before, after);
    } else {
      // NEW's kind must be known and OLD's must match it.
      const TDataFileKind ka = DataFileKindOf(before), kb = DataFileKindOf(after);
      if (kb == TDataFileKind::Unknown)
        throw EFileError(FileErrorText(QStringLiteral("Not a data file of a known kind"), after));
      if (ka != kb)
        throw EFileError(FileErrorText(QString("Not a ") + DataFileKindName(kb) + " like " + after, before));
      QString label = b.fileName();
      // The label drops the map file's 4-character extension: "Village.map" gives "Village".
      if (kb == TDataFileKind::Map) label.chop(4);
      changes = DiffFiles(before, after, kb, label);
    }
    // Pictures are written before the text or JSON output.
    if (args.has("--png")) WritePictures(args, after, changes, args.value("--png"));
    if (args.has("--json")) WriteJson(changes);
    else WritePlain(changes);
    return changes.empty() ? 0 : 1;
  } catch (const ToolUsageError &) {
    throw;
  } catch (const ToolFailure &e) {
    ToolErr(e.message);
    return 2;
  } catch (const std::exception &e) {
    ToolErr(QString::fromLocal8Bit(e.what()));
    return 2;
  }
}

ToolCommandRegistrar reg{ToolCommand{
    "diff", "diff OLD NEW [--json] [--png OUT]",
    "the difference of two data files of one kind or two project folders, by names (exit 0 same, 1 different, 2 error)",
    {"--png"}, {"--json"}, 2, 2, runDiff}};
}  // namespace
