/*
 * Checks the tool's render command, which loads one map of a project and writes its picture as a
 * PNG, by comparing that file with what the editor's painting code draws in this process. The
 * fixture writes a shared wall and floor library and two maps, the small Town and the larger
 * Field. RunRender starts the tool and keeps only its exit code and stderr. PaintedAfterWholeLoad
 * loads the whole project through the global state the editor uses and paints one map, resetting
 * that state before and after so it never reaches the fixture or the next test. A cell is 13
 * pixels per zoom step, so the default zoom of 3 gives 39 pixels per cell.
 */
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/testsupport.h"
#include "defs/startupglobals.h"
#include "world/dataset.h"
#include "world/tmap.h"
#include "world/tmapevents.h"

namespace {
struct RenderRun {
  int status = -1;
  QByteArray err;
};

// Waits at most 60 seconds; stdout is not kept, since render writes its picture to a file.
RenderRun RunRender(const QStringList &args) {
  QProcess p;
  p.start(QStringLiteral(ZQ7_BINARY_DIR "/bin/zq7tool"), args);
  p.waitForFinished(60000);
  return {p.exitCode(), p.readAllStandardError()};
}

// A game whose shared library holds one floor (all navy) and one wall (all
// blue), and a project with a 3 x 2 map: the floor on cell (0, 0), the wall on
// the top side of cell (2, 1), an event on cell (1, 0).
class RenderTool : public ::testing::Test {
protected:
  void SetUp() override {
    game = dir.path() + "/";
    QDir().mkpath(game + "data/def");
    QDir().mkpath(game + "quest.game/def");
    QDir().mkpath(game + "quest.game/maps");
    WriteAllBytes(game + "zq7game.def", "");
    ResetDataSet();
    ResetStartupGlobals();
    LoadingShared = false;
    NewLibraries();
    Maps = std::make_shared<TMapList>();
    auto *wall = static_cast<TListedItem *>(Walls->Add(Walls->NewItem()));
    auto *floor = static_cast<TListedItem *>(Floors->Add(Floors->NewItem()));
    wall->Name = "Stone";
    floor->Name = "Grass";
    // The wall pattern gets 13 in rows 0 to 3 of its 11 x 11 grid, and every floor cell gets 5;
    // the pixel checks expect these as blue and navy.
    for (int r = 0; r < 11; ++r)
      for (int c = 0; c < 11; ++c) {
        if (r < 4) wall->Pattern[r][c] = 13;
        floor->Pattern[r][c] = 5;
      }
    auto town = TMap::CreateNew("Town", Maps.get(), 3, 2);
    // Cell (0,0) gets the floor and is drawn at the bottom left of the picture; side 0 of cell
    // (2,1) holds the wall, drawn along its top.
    town->CellRef(0, 0).Floor = 1;
    town->CellRef(2, 1).Wall[0] = 1;
    // The range [1,0] marks cell (1,0), whose outline the tests look for.
    town->MapEvents().AddPar("onEnter", "x()", "[1,0]");
    town->SaveToFile(town->MapFileName(game + "quest.game/maps/"));
    // A map whose picture at zoom 3 takes several strips of the PNG writer.
    auto field = TMap::CreateNew("Field", Maps.get(), 40, 30);
    for (int x = 0; x < 40; ++x)
      for (int y = 0; y < 30; ++y) {
        // Two of every three diagonals get the floor, and every fourth column gets a wall on a
        // side that turns with x + y.
        if ((x + y) % 3) field->CellRef(x, y).Floor = 1;
        if (x % 4 == 0) field->CellRef(x, y).Wall[(x + y) % 4] = 1;
      }
    field->MapEvents().AddPar("onEnter", "x()", "[7,9]");
    // A parameter with a range as well as an event, both on cell (7,9).
    field->MapParams().AddPar("dark", "T", "[7,9]");
    field->SaveToFile(field->MapFileName(game + "quest.game/maps/"));
    Walls->SaveToFile(game + "data/def/walls.zq7", false);
    Floors->SaveToFile(game + "data/def/floors.zq7", false);
    ResetDataSet();
    ResetStartupGlobals();
  }
  void TearDown() override {
    ResetDataSet();
    ResetStartupGlobals();
  }
  QStringList Args(QStringList a) { return a << "--def" << game + "zq7game.def"; }

  QTemporaryDir dir;
  QString game;
};

const QRgb Navy = qRgb(0, 0, 0x80), Blue = qRgb(0, 0, 0xFF);

// The picture as render painted it before it read one map only: the whole
// project loaded as the editor loads it, painted in this process.
QImage PaintedAfterWholeLoad(const QString &game, const std::string &name, int kind, int zoom, bool direct,
                             bool noFloors) {
  ResetDataSet();
  ResetStartupGlobals();
  DataDir = game + "data/";
  ProjectDir = game + "quest.game/";
  LoadGameLibrary(DataDir + "def/", game + "zq7game.def");
  LoadProjectDefs(ProjectDir + "def/");
  // Reads every map in the folder, unlike the tool's render, which reads only the map it draws.
  ScanMaps(ProjectDir + "maps/");
  // IndexOfName ignores case, so "Field" here and "field" on the tool's command line name the same
  // map.
  const TMap &map = *Maps->Map(Maps->IndexOfName(name));
  MapZoom = uint8_t(zoom);
  DirectDraw = false;
  // The element pictures are rendered with DirectDraw off; only afterwards is the wanted mode set
  // for the painting itself.
  for (TListedList *library : {LayerLibrary(clWalls), LayerLibrary(clFloors), LayerLibrary(clCeilings), LayerLibrary(clObjects)})
    if (library) RenderAll(*library);
  DirectDraw = direct;
  EditKind = kind;
  QImage picture(map.SizeX * 13 * zoom, map.SizeY * 13 * zoom, QImage::Format_RGB32);
  // The background is the button face colour, which shows wherever the map paints nothing.
  picture.fill(ColorOfValue(ButtonFaceValue));
  QPainter p(&picture);
  const TCellRange all = TCellRange::Whole(map.SizeX, map.SizeY);
  if (direct) map.PaintDirect(p, kind, all, noFloors);
  else map.PaintCached(p, kind, all, noFloors);
  p.end();
  ResetDataSet();
  ResetStartupGlobals();
  return picture;
}

TEST_F(RenderTool, ThePixelsAreThoseOfTheEditorsPainting) {
  struct Case {
    QStringList options;
    int kind, zoom;
    bool direct, noFloors;
  };
  // Every case writes to the same file, which each run replaces.
  const QString out = game + "field.png";
  // Each case pairs tool options with the kind, zoom, mode and no-floors flag they should mean. No
  // options means kind 0, zoom 3 and cached painting, and the compression settings change only the
  // file, not the pixels.
  for (const Case &c : {Case{{}, 0, 3, false, false}, Case{{"--compression", "small"}, 0, 3, false, false},
                        Case{{"--kind", "1", "--zoom", "1", "--direct"}, 1, 1, true, false},
                        Case{{"--kind", "3", "--zoom", "2", "--compression", "fast"}, 3, 2, false, false},
                        Case{{"--no-floors", "--zoom", "4"}, 0, 4, false, true}}) {
    const RenderRun r = RunRender(Args(QStringList{"render", game, "quest", "field", out} + c.options));
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    const QImage written(out);
    const QImage painted = PaintedAfterWholeLoad(game, "Field", c.kind, c.zoom, c.direct, c.noFloors);
    ASSERT_EQ(written.size(), painted.size()) << c.options.join(' ').toStdString();
    // The PNG may load in another format, so it is converted to RGB32 before the comparison, which
    // covers every pixel.
    EXPECT_TRUE(written.convertToFormat(QImage::Format_RGB32) == painted) << c.options.join(' ').toStdString();
  }
}

TEST_F(RenderTool, OnlyTheMapDrawnIsRead) {
  // A damaged map beside it: the whole load stops there, the render does not
  // read it. The damaged map itself fails with its file's name, writing nothing.
  const std::string town = ReadAllBytes(game + "quest.game/maps/Town.map");
  // Broken.map is the first half of Town.map's bytes.
  WriteAllBytes(game + "quest.game/maps/Broken.map", town.substr(0, town.size() / 2));
  const QString out = game + "town.png";
  RenderRun r = RunRender(Args({"render", game, "quest", "Town", out}));
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  // Town renders at the default zoom, 3 * 39 by 2 * 39 pixels, even though Broken.map sits in the
  // same folder.
  EXPECT_EQ(QImage(out).size(), QSize(3 * 39, 2 * 39));
  // map loads the whole project, so it stops at Broken.map with status 1.
  r = RunRender(Args({"map", game, "quest", "Town"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.contains("Broken.map")) << r.err.toStdString();

  const QString broken = game + "broken.png";
  r = RunRender(Args({"render", game, "quest", "Broken", broken}));
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.contains("Broken.map")) << r.err.toStdString();
  // Exactly one error line, and no PNG is created.
  EXPECT_EQ(r.err.count("zq7tool:"), 1) << r.err.toStdString();
  EXPECT_FALSE(QFileInfo::exists(broken));
}

TEST_F(RenderTool, TheMapIsFoundAsInTheWholeProject) {
  // Names a-z case ignored, the first in the maps list's byte order: "TOWN"
  // comes before "Town", so "town" is TOWN, a 1 x 1 map.
  Maps = std::make_shared<TMapList>();
  // A fresh list holds only TOWN, saved beside the fixture's Town; the list is dropped again so
  // that only the tool reads the files.
  TMap::CreateNew("TOWN", Maps.get(), 1, 1)->SaveToFile(game + "quest.game/maps/TOWN.map");
  Maps.reset();
  const QString out = game + "t.png";
  for (const char *name : {"town", "TOWN", "tOWN"}) {
    const RenderRun r = RunRender(Args({"render", game, "quest", name, out}));
    ASSERT_EQ(r.status, 0) << r.err.toStdString();
    // A 1 x 1 map at zoom 3 is 39 by 39 pixels, where Town would give 117 by 78.
    EXPECT_EQ(QImage(out).size(), QSize(39, 39)) << name;
  }
  // In byte order 'O' (0x4F) comes before 'o' (0x6F), so TOWN is listed before Town and the
  // lookup, which ignores case, stops at TOWN.
  const RenderRun r = RunRender(Args({"render", game, "quest", "Town", out}));
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(QImage(out).size(), QSize(39, 39)) << "the case-ignoring lookup finds TOWN first for Town too";
}

TEST_F(RenderTool, WritesThePictureOfTheWholeMapAtTheChosenZoom) {
  const QString out = game + "town.png";
  RenderRun r = RunRender(Args({"render", game, "quest", "Town", out}));
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  QImage img(out);
  ASSERT_EQ(img.size(), QSize(3 * 39, 2 * 39));
  // Pixel rows grow downward while y grows upward: cell (0,0) covers pixels 0 to 38 across and 39
  // to 77 down.
  EXPECT_EQ(img.pixel(3, 39 + 3), Navy) << "cell (0, 0) is the bottom left";
  // Cell (2,1) starts at x 78 and y 0; the wall's first four pattern rows lie along its top edge.
  EXPECT_EQ(img.pixel(2 * 39 + 5, 1), Blue) << "the top wall of cell (2, 1)";
  // Pixel (59, 39) lies on the top edge of cell (1,0), the cell the event marks.
  EXPECT_EQ(img.pixel(39 + 20, 39), qRgb(0, 0xFF, 0xFF)) << "the marked cell's outline";

  // Options before the positional arguments; direct painting of the floors kind.
  r = RunRender(Args({"render", "--zoom", "1", "--direct", "--kind", "2", game, "quest", "Town", out}));
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  img = QImage(out);
  // At zoom 1 a cell is 13 pixels: 3 * 13 by 2 * 13.
  ASSERT_EQ(img.size(), QSize(39, 26));
  EXPECT_EQ(img.pixel(1, 13 + 1), Navy);
  // (13,13) is the top left corner of cell (1,0) at zoom 1.
  EXPECT_EQ(img.pixel(13, 13), qRgb(0, 0xFF, 0)) << "direct marks are outlined in lime";

  r = RunRender(Args({"render", game, "quest", "Town", out, "--no-floors"}));
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  // Without floors, cell (0,0) shows no navy.
  EXPECT_NE(QImage(out).pixel(3, 39 + 3), Navy);
}

TEST_F(RenderTool, WrongOptionsAndMissingMapsWriteNothing) {
  const QString out = game + "none.png";
  // Zoom 7 and 0 are out of range, kind 9 is unknown, x is no number, --size is rejected and best
  // is no compression setting; each exits 2 with one error line.
  for (const QStringList &bad : {QStringList{"--zoom", "7"}, QStringList{"--zoom", "0"}, QStringList{"--kind", "9"},
                                 QStringList{"--kind", "x"}, QStringList{"--size"},
                                 QStringList{"--compression", "best"}}) {
    const RenderRun r = RunRender(Args(QStringList{"render", game, "quest", "Town", out} + bad));
    EXPECT_EQ(r.status, 2) << bad.join(' ').toStdString();
    EXPECT_EQ(r.err.count("zq7tool:"), 1) << r.err.toStdString();
  }
  // An unknown map name exits 1 with a message naming it, and so does an output path in a folder
  // that does not exist.
  RenderRun r = RunRender(Args({"render", game, "quest", "Nowhere", out}));
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.contains("Nowhere")) << r.err.toStdString();
  r = RunRender(Args({"render", game, "quest", "Town", game + "no/such/folder/x.png"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.contains("x.png")) << r.err.toStdString();
  // The output file shared by all the failing runs above was never created.
  EXPECT_FALSE(QFileInfo::exists(out));
}
}  // namespace
