// zq7tool map GAME PROJECT MAP: one map of a project as the editor loads it.
#include "cmd_map.h"

#include <QDir>

#include "defs/startupglobals.h"
#include "world/dataset.h"
#include "world/tmap.h"
#include "jsonwriter.h"
#include "platform/savefile.h"
#include "platform/textcodec.h"
#include "toolproject.h"

// Installs the replacement handler before any library is loaded, so it is still in place when maps
// are loaded later. Each missing name met is reported on stderr and answered with -1, which the
// message reports as removal with no replacement.
void LoadToolProjectDefs(const ToolArgs &args) {
  SetReplacementQuestion([](const std::string &kind, const std::string &name, TLoadSaveList &) {
    ToolErr(QString::fromLatin1("missing %1 \"%2\": removed (no replacement)")
                .arg(QString::fromStdString(kind), ToolText(name)));
    return -1;
  });
  // The first two positionals are GAME and PROJECT; at() throws a std::exception if one is absent,
  // which main reports with exit status 1.
  ToolLoadLibraries(args, args.positional.at(0), args.positional.at(1));
}

void LoadToolProject(const ToolArgs &args) {
  // Libraries come before maps, since cells of a map name entries of those libraries.
  LoadToolProjectDefs(args);
  LoadToolMaps();
}

void LoadToolMaps() {
  try {
    ScanMaps(ProjectDir + "maps/");
  } catch (const std::exception &e) {
    // Only std::exception and its subclasses are turned into ToolFailure here, so main reports
    // them with exit status 1.
    throw ToolFailure{QString::fromLocal8Bit(e.what())};
  }
}

std::vector<TMissingName> FindMissingNames() {
  const QString folder = ProjectDir + "maps/";
  std::vector<TMissingName> missing;
  QString current;
  // Kept so the caller's handler is put back at the end, before return.
  TReplacementQuestion before = ReplacementQuestion();
  // Captures missing and current by reference; it is replaced below before this function returns,
  // so it never runs after they are gone.
  SetReplacementQuestion([&](const std::string &kind, const std::string &name, TLoadSaveList &) {
    missing.push_back(TMissingName{current, kind, name});
    return -1;
  });
  // Answers are remembered per library: forgotten for each file, so that every
  // file names what it misses.
  auto forget = [] {
    for (TCellLayer layer : CellLayers)
      if (TListedList *library = LayerLibrary(layer)) library->Replacements.clear();
  };
  TMapList owner;
  // Files only, sorted by name, which gives the file order of the result.
  const QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
  for (const QString &name : names) {
    // The test ignores case, so "CAVE.MAP" is scanned as well as "cave.map".
    if (!name.endsWith(QLatin1String(".map"), Qt::CaseInsensitive)) continue;
    current = folder + name;
    forget();
    try {
      // A throwaway map per file, given the local owner list rather than the project's own, and
      // destroyed at the end of each pass.
      TMap map(&owner);
      map.LoadFromFile(current);
    } catch (const std::exception &) {
      // A damaged map is reported by the load proper.
    }
  }
  // Clears the answers recorded by the last file, so a later load asks again and reports what it
  // misses.
  forget();
  SetReplacementQuestion(std::move(before));
  return missing;
}

// Each entry becomes a two-element array of name and value; an empty list writes [].
void WriteParList(JsonWriter &w, const TParList &list) {
  w.beginArray();
  for (int i = 0; i < list.Count(); ++i) {
    w.beginArray();
    w.bytes(list.Par(i)->Name);
    w.bytes(list.Par(i)->Value);
    w.endArray();
  }
  w.endArray();
}

namespace {
// Layer values count from 1: 0 is an empty slot and writes null, 3 writes the name of Item(2); a
// value past the library's count, or a layer without a library, writes "?".
void LayerName(JsonWriter &w, TCellLayer layer, uint8_t value) {
  if (value == 0) {
    w.null();
    return;
  }
  const TListedList *library = LayerLibrary(layer);
  w.bytes(library && value <= library->Count() ? library->Item(value - 1)->Name : std::string("?"));
}

int runMap(const ToolArgs &args) {
  LoadToolProject(args);
  const std::string wanted = FromDisplay(args.positional.at(2));
  // A project without a map list takes the same path as an unknown name.
  const int index = Maps ? Maps->IndexOfName(wanted) : -1;
  if (index < 0) throw ToolFailure{"no map named \"" + args.positional.at(2) + "\" in " + QDir::toNativeSeparators(ProjectDir + "maps/")};
  const TMap &map = *Maps->Map(index);

  JsonWriter w;
  w.beginObject();
  w.key("name").bytes(map.Name);
  w.key("version").number(map.FileVersion);
  w.key("sizeX").number(map.SizeX);
  w.key("sizeY").number(map.SizeY);
  w.key("cells").beginArray();
  // x is the outer loop, so cells come column by column: (0,0), (0,1), then (0,SizeY-1), then
  // (1,0).
  for (int x = 0; x < map.SizeX; ++x)
    for (int y = 0; y < map.SizeY; ++y) {
      const TMapCell &c = map.Cell(x, y);
      // A cell is written when any of these fields is nonzero; one with only Orientation 2 is
      // still written, with its walls and layers null.
      const bool any = c.Wall[0] || c.Wall[1] || c.Wall[2] || c.Wall[3] || c.Floor || c.Ceiling || c.Object ||
                       c.Orientation || c.ItemCount;
      if (!any) continue;
      w.beginObject();
      w.key("x").number(x);
      w.key("y").number(y);
      w.key("walls").beginArray();
      for (int s = 0; s < 4; ++s) LayerName(w, clWalls, c.Wall[s]);
      w.endArray();
      w.key("floor");
      LayerName(w, clFloors, c.Floor);
      w.key("ceiling");
      LayerName(w, clCeilings, c.Ceiling);
      w.key("object");
      LayerName(w, clObjects, c.Object);
      w.key("orientation").number(c.Orientation);
      w.key("itemCount").number(c.ItemCount);
      w.endObject();
    }
  w.endArray();
  w.key("items").beginArray();
  for (int i = 0; i < map.Items->Count(); ++i) {
    const TItem &item = *map.Items->Item(i);
    w.beginObject();
    w.key("x").number(item.X);
    w.key("y").number(item.Y);
    w.key("name").bytes(item.Name);
    w.key("params");
    WriteParList(w, *item.Params);
    w.key("events");
    WriteParList(w, *item.Events);
    w.endObject();
  }
  w.endArray();
  w.key("monsters").beginArray();
  for (int i = 0; i < map.Monsters->Count(); ++i) {
    const TMonster &m = *map.Monsters->Monster(i);
    w.beginObject();
    w.key("name").bytes(m.Name);
    // The area is written as [left, top, right, bottom].
    w.key("area").beginArray().number(m.Area.Left).number(m.Area.Top).number(m.Area.Right).number(m.Area.Bottom).endArray();
    w.key("params");
    WriteParList(w, *m.Params);
    w.key("events");
    WriteParList(w, *m.Events);
    w.endObject();
  }
  w.endArray();
  w.key("params");
  WriteParList(w, *map.Params);
  w.key("events");
  WriteParList(w, *map.Events);
  w.endObject();
  // take() appends a newline and moves the buffer out, so w is not used after this.
  ToolOut(w.take());
  return 0;
}

// Exactly three positionals and no options; the static registrar adds the command before main
// runs.
ToolCommandRegistrar reg{ToolCommand{"map", "map GAME PROJECT MAP",
                                     "one map of the project: cells, items, monsters, parameters, events (JSON)",
                                     {}, {}, 3, 3, runMap}};
}  // namespace
