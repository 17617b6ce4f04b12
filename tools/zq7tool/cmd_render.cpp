// zq7tool render GAME PROJECT MAP OUT.png: one map painted as the editor's map
// view paints it, written as a PNG. Only that map's file is read.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <exception>

#include "cmd_map.h"
#include "defs/startupglobals.h"
#include "world/dataset.h"
#include "world/picturewriter.h"
#include "world/tmap.h"
#include "world/tmapevents.h"
#include "platform/textcodec.h"

namespace {
int NumberOption(const ToolArgs &args, const QString &name, int def, int low, int high) {
  if (!args.has(name)) return def;
  bool ok = false;
  const int v = args.value(name).trimmed().toInt(&ok);
  if (!ok || v < low || v > high)
    throw ToolUsageError{QString("%1 must be a whole number from %2 to %3").arg(name).arg(low).arg(high)};
  return v;
}

TPngCompression CompressionOption(const ToolArgs &args) {
  if (!args.has("--compression")) return TPngCompression::Auto;
  const QString v = args.value("--compression").trimmed();
  if (v == QLatin1String("fast")) return TPngCompression::Fast;
  if (v == QLatin1String("small")) return TPngCompression::Small;
  throw ToolUsageError{"--compression must be fast or small"};
}

int runRender(const ToolArgs &args) {
  // Arguments are checked before anything is read.
  const int kind = NumberOption(args, "--kind", 0, 0, 8);
  const int zoom = NumberOption(args, "--zoom", 3, 1, 6);
  const TPngCompression compression = CompressionOption(args);
  const QString out = args.positional.at(3);
  LoadToolProjectDefs(args);
  // Only the map drawn is read: a project holds many maps of half a megabyte.
  const TMap *found = nullptr;
  try {
    found = LoadOneMap(ProjectDir + "maps/", FromDisplay(args.positional.at(2)));
  } catch (const std::exception &e) {
    throw ToolFailure{QString::fromLocal8Bit(e.what())};
  }
  if (!found)
    throw ToolFailure{"no map named \"" + args.positional.at(2) + "\" in " + QDir::toNativeSeparators(ProjectDir + "maps/")};
  const TMap &map = *found;

  // As the editor does after loading and after every zoom change: the cached
  // renderings at the new zoom, made before direct drawing is switched on.
  MapZoom = uint8_t(zoom);
  DirectDraw = false;
  for (TListedList *library : {LayerLibrary(clWalls), LayerLibrary(clFloors), LayerLibrary(clCeilings), LayerLibrary(clObjects)})
    if (library) RenderAll(*library);
  DirectDraw = args.has("--direct");
  EditKind = kind;

  const int c = 13 * zoom;
  QImage picture(map.SizeX * c, map.SizeY * c, QImage::Format_RGB32);
  if (picture.isNull()) throw ToolFailure{"map too large to render: " + args.positional.at(2)};
  picture.fill(ColorOfValue(ButtonFaceValue));
  {
    QPainter p(&picture);
    const TCellRange all = TCellRange::Whole(map.SizeX, map.SizeY);
    if (DirectDraw) map.PaintDirect(p, kind, all, args.has("--no-floors"));
    else map.PaintCached(p, kind, all, args.has("--no-floors"));
  }

  try {
    WritePicturePng(picture, out, compression);
  } catch (const std::exception &e) {
    throw ToolFailure{QString::fromLocal8Bit(e.what())};
  }
  return 0;
}

ToolCommandRegistrar reg{ToolCommand{"render",
                                     "render GAME PROJECT MAP OUT.png [--kind K] [--zoom Z] [--direct] [--no-floors]"
                                     " [--compression fast|small]",
                                     "paints a map as the editor's map view does and writes a PNG",
                                     {"--kind", "--zoom", "--compression"},
                                     {"--direct", "--no-floors"},
                                     4,
                                     4,
                                     runRender}};
}  // namespace
