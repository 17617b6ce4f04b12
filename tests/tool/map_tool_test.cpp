/*
 * Runs the zq7tool binary as a child process against a game folder that the fixture builds and
 * saves with the world classes, then parses the JSON it prints for the map, maps and npcs
 * commands. Each RunTool call starts a fresh process, so nothing loaded in this process reaches
 * the tool. The fixture resets the data set and startup globals after writing, so each test begins
 * and ends with them empty. Args adds the --def option naming the empty zq7game.def written in
 * SetUp.
 */
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/testsupport.h"
#include "defs/startupglobals.h"
#include "world/dataset.h"
#include "world/tmap.h"

namespace {
struct ToolRun {
  int status = -1;
  QByteArray out, err;
};

// Waits at most 60 seconds, then returns the exit code with everything the tool wrote to stdout
// and stderr.
ToolRun RunTool(const QStringList &args) {
  QProcess p;
  p.start(QStringLiteral(ZQ7_BINARY_DIR "/bin/zq7tool"), args);
  p.waitForFinished(60000);
  return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

// A game folder made by our own code: a small library, a project with two maps
// (one naming a wall the library lacks) and two placed NPCs.
class MapTool : public ::testing::Test {
protected:
  void SetUp() override {
    game = dir.path() + "/";
    QDir().mkpath(game + "data/def");
    QDir().mkpath(game + "quest.game/def");
    QDir().mkpath(game + "quest.game/maps");
    WriteAllBytes(game + "zq7game.def", "");
    ResetDataSet();
    ResetStartupGlobals();
    LoadingShared = true;
    NewLibraries();
    // Cells number elements from 1 in library order, with 0 for none: Stone 1, Brick 2, Gone 3. So
    // Wall[0] = 2 below is Brick, Floor = 1 is Grass and Wall[3] = 3 is Gone.
    for (const char *n : {"Stone", "Brick", "Gone"}) Walls->Add(Walls->NewItem())->Name = n;
    Floors->Add(Floors->NewItem())->Name = "Grass";
    ItemDefs->Add(ItemDefs->NewItem())->Name = "Key";
    MonsterDefs->Add(MonsterDefs->NewItem())->Name = "Rat";
    Maps = std::make_shared<TMapList>();

    auto town = TMap::CreateNew("Town", Maps.get(), 3, 2);
    town->CellRef(0, 1).Wall[0] = 2;
    town->CellRef(0, 1).Floor = 1;
    town->CellRef(2, 0).Wall[3] = 3;  // "Gone", left out of the library below
    town->CellRef(2, 0).Orientation = 1;
    // The event text holds bytes above 127, which the map test expects back as the same values
    // read as code points.
    town->AddItem(ItemDefs->Element(0), 1, 1)->Events->SetValue("onTake", "say(\"\xE9t\xE9\")");
    // Placed at (1,0) with sizeX "1", the rat's area comes out as 1, 0, 2, 0 in the map test.
    town->AddMonster(MonsterDefs->Element(0), 1, 0)->Params->SetValue("sizeX", "1");
    town->MapEvents().AddPar("onEnter", "x()", "[0,1]");
    town->MapParams().AddPar("dark", "T", "");
    town->SaveToFile(town->MapFileName(game + "quest.game/maps/"));
    auto cave = TMap::CreateNew("Cave", Maps.get(), 1, 1);
    cave->SaveToFile(cave->MapFileName(game + "quest.game/maps/"));

    // Both NPCs stand on Town at x 2, each with one key word and no events, as the npcs test
    // checks.
    TNPCsList npcs;
    for (const char *n : {"Mira", "Olaf"}) {
      auto npc = npcs.NewItem();
      auto *p = static_cast<TNPC *>(npc.get());
      p->Name = n;
      p->Params->SetValue("map", "Town");
      p->Params->SetValue("x", "2");
      p->KeyWords->SetValue("hello", "hi()");
      npcs.Add(std::move(npc));
    }
    npcs.SaveToFile(game + "quest.game/maps/defined.npcs", true);

    // Gone is deleted only after Town was saved naming it, so the saved library lacks a wall the
    // map uses and loading reports one missing Wall.
    Walls->Delete(2);
    LoadingShared = false;
    for (TListedList *l : std::initializer_list<TListedList *>{Walls.get(), Floors.get(), ItemDefs.get(), MonsterDefs.get()})
      for (int i = 0; i < l->Count(); ++i) l->Item(i)->Shared = false;
    Walls->SaveToFile(game + "data/def/walls.zq7", false);
    Floors->SaveToFile(game + "data/def/floors.zq7", false);
    ItemDefs->SaveToFile(game + "data/def/items.zq7", false);
    MonsterDefs->SaveToFile(game + "data/def/monsters.zq7", false);
    // The tool reads all of this from disk; the reset leaves this process with no libraries or
    // maps.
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
}  // namespace

TEST_F(MapTool, MapPrintsCellsItemsMonstersAndLists) {
  const ToolRun r = RunTool(Args({"map", game, "quest", "Town"}));
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  // Exactly one warning: the Gone side of cell (2,0) is reported once while the map loads.
  EXPECT_EQ(r.err.count("missing Wall"), 1) << r.err.toStdString();
  const QJsonObject m = QJsonDocument::fromJson(r.out).object();
  EXPECT_EQ(m["name"].toString(), "Town");
  EXPECT_EQ(m["version"].toInt(), 2);
  EXPECT_EQ(m["sizeX"].toInt(), 3);
  const QJsonArray cells = m["cells"].toArray();
  // In file order: (0,1) walls and floor, (1,1) the item, (2,0) the orientation
  // (its wall was removed, being missing).
  ASSERT_EQ(cells.size(), 3);
  const QJsonObject c0 = cells[0].toObject();
  EXPECT_EQ(c0["x"].toInt(), 0);
  EXPECT_EQ(c0["y"].toInt(), 1);
  EXPECT_EQ(c0["walls"].toArray()[0].toString(), "Brick");
  // walls holds one entry per side; side 1 of (0,1) was never set, so it is null.
  EXPECT_TRUE(c0["walls"].toArray()[1].isNull());
  EXPECT_EQ(c0["floor"].toString(), "Grass");
  EXPECT_TRUE(c0["ceiling"].isNull());
  EXPECT_EQ(cells[1].toObject()["itemCount"].toInt(), 1);
  EXPECT_EQ(cells[2].toObject()["orientation"].toInt(), 1);
  // The Gone side is dropped on load, so only the orientation keeps cell (2,0) in the list.
  EXPECT_TRUE(cells[2].toObject()["walls"].toArray()[3].isNull());
  const QJsonObject item = m["items"].toArray()[0].toObject();
  EXPECT_EQ(item["name"].toString(), "Key");
  // Bytes of the data come out as the code points of the same values.
  EXPECT_EQ(item["events"].toArray()[0].toArray()[1].toString(), QString::fromLatin1("say(\"\xE9t\xE9\")"));
  const QJsonObject rat = m["monsters"].toArray()[0].toObject();
  EXPECT_EQ(rat["area"].toArray(), (QJsonArray{1, 0, 2, 0}));
  // The event name and its range are joined into one string.
  EXPECT_EQ(m["events"].toArray()[0].toArray()[0].toString(), "onEnter[0,1]");
  EXPECT_EQ(m["params"].toArray().size(), 3);  // sizeX, sizeY, dark
}

TEST_F(MapTool, MapsListsNamesInByteOrderAndNpcsKeepKeyWords) {
  ToolRun r = RunTool(Args({"maps", game, "quest"}));
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  // Cave comes before Town: the list is in byte order of the names, not in the order the maps were
  // saved.
  EXPECT_EQ(QJsonDocument::fromJson(r.out).array(), (QJsonArray{"Cave", "Town"}));

  r = RunTool(Args({"npcs", game, "quest"}));
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QJsonArray npcs = QJsonDocument::fromJson(r.out).array();
  ASSERT_EQ(npcs.size(), 2);
  // Olaf was written second, so the output keeps the file's order of NPCs.
  EXPECT_EQ(npcs[1].toObject()["name"].toString(), "Olaf");
  EXPECT_EQ(npcs[1].toObject()["map"].toString(), "Town");
  // The area starts at the x of 2 set in SetUp.
  EXPECT_EQ(npcs[1].toObject()["area"].toArray()[0].toInt(), 2);
  EXPECT_EQ(npcs[1].toObject()["keyWords"].toArray()[0].toArray()[0].toString(), "hello");
  EXPECT_TRUE(npcs[1].toObject()["events"].toArray().isEmpty());
}

TEST_F(MapTool, ErrorsNameTheFileAndWrongArgumentsExit2) {
  const QString town = game + "quest.game/maps/Town.map";
  std::string bytes = ReadAllBytes(town);
  // Half of the file is a map the tool cannot read; the error must name the file and no JSON may
  // be printed.
  WriteAllBytes(town, bytes.substr(0, bytes.size() / 2));
  ToolRun r = RunTool(Args({"map", game, "quest", "Town"}));
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.contains("Town.map")) << r.err.toStdString();
  EXPECT_TRUE(r.out.isEmpty());

  // The whole file is written back so the next runs fail only for their own reason: an unknown map
  // name exits 1, and a missing project argument exits 2.
  WriteAllBytes(town, bytes);
  r = RunTool(Args({"map", game, "quest", "Nowhere"}));
  EXPECT_EQ(r.status, 1);
  r = RunTool(Args({"maps", game}));
  EXPECT_EQ(r.status, 2);
}
