#include "mapfixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <gmock/gmock.h>

#include "platform/savefile.h"

#include <sys/stat.h>

using MapFile = MapFixture;

// Column 0 uses wall C (library position 2), column 1 wall A (position 0): the
// name table follows first appearance, not library order.
TEST_F(MapFile, NameTablesNumberByFirstAppearance) {
  Fill(*Walls, {"A", "B", "C"});
  Fill(*Floors, {"F0", "F1"});
  auto map = TMap::CreateNew("m", Maps.get(), 2, 1);
  map->CellRef(0, 0).Wall[0] = 3;
  map->CellRef(0, 0).Wall[2] = 1;
  map->CellRef(1, 0).Wall[1] = 1;
  map->CellRef(1, 0).Floor = 2;
  map->CellRef(1, 0).Orientation = 3;
  const std::string expected = Bytes(
      "[02][00]"                 // version, empty header
      "[02][01]C[01]A"           // walls: C is 1, A is 2
      "[01][02]F1"               // floors
      "[00][00]"                 // ceilings, objects
      "[02][00][01][00]"         // 2 x 1
      "[02][00][01][00][00][00][00][00]"  // sides 2,3,0,1, floor, ceiling, object, orientation
      "[00][00][00][02][01][00][00][03]"
      "[00]"                     // events
      "[00][00]"                 // items
      "[05]sizeX[01]2[05]sizeY[01]1[00]"
      "[00][00]");               // monsters
  EXPECT_EQ(Save(*map), expected);
  EXPECT_EQ(MapFileVersion, 2);
}

TEST_F(MapFile, ValueBeyondItsLibraryIsWrittenAsQuestionMark) {
  Fill(*Walls, {"A"});
  auto map = TMap::CreateNew("m", Maps.get(), 1, 1);
  map->CellRef(0, 0).Wall[3] = 7;
  const std::string bytes = Save(*map);
  EXPECT_EQ(bytes.substr(0, 6), Bytes("[02][00][01][01]?[00]"));
}

TEST_F(MapFile, WriteThenReadReproducesTheMap) {
  Fill(*Walls, {"W0", "W1", "W2"});
  Fill(*Floors, {"F0", "F1"});
  Fill(*Ceilings, {"C0"});
  Fill(*Objects, {"O0", "O1"});
  Fill(*ItemDefs, {"Sword", "Key"});
  Fill(*MonsterDefs, {"Rat"});
  auto map = TMap::CreateNew("m", Maps.get(), 4, 3);
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 3; ++y) {
      TMapCell &c = map->CellRef(x, y);
      c.Wall[(x + y) % 4] = uint8_t(1 + (x + y) % 3);
      c.Floor = uint8_t(1 + x % 2);
      c.Ceiling = y == 2 ? 1 : 0;
      c.Object = x == 3 ? 2 : 0;
      c.Orientation = uint8_t((x * 3 + y) % 4);
    }
  map->AddItem(ItemDefs->Element(1), 1, 2);
  map->AddItem(ItemDefs->Element(0), 1, 2);
  TMonster *rat = map->AddMonster(MonsterDefs->Element(0), 2, 0);
  rat->Params->SetValue("sizeX", "1");
  map->MapEvents().AddPar("onEnter", "print(1)", "[1,2]");
  map->MapEvents().AddPar("onOpen", "x = 2\r\ny = 3", "[0,0,2]");
  map->MapParams().AddPar("dark", "T", "");

  const std::string bytes = Save(*map);
  auto back = Load(bytes);
  ASSERT_EQ(back->SizeX, 4);
  ASSERT_EQ(back->SizeY, 3);
  for (int x = 0; x < 4; ++x)
    for (int y = 0; y < 3; ++y) {
      const TMapCell &a = map->Cell(x, y), &b = back->Cell(x, y);
      for (int s = 0; s < 4; ++s) EXPECT_EQ(a.Wall[s], b.Wall[s]) << x << "," << y;
      EXPECT_EQ(a.Floor, b.Floor);
      EXPECT_EQ(a.Ceiling, b.Ceiling);
      EXPECT_EQ(a.Object, b.Object);
      EXPECT_EQ(a.Orientation, b.Orientation);
      EXPECT_EQ(a.ItemCount, b.ItemCount);
    }
  EXPECT_EQ(back->Cell(1, 2).ItemCount, 2);
  ASSERT_EQ(back->Items->Count(), 2);
  EXPECT_EQ(back->Items->Item(0)->Name, "Key");
  EXPECT_EQ(back->Items->Item(0)->Def, ItemDefs->Element(1));
  ASSERT_EQ(back->Monsters->Count(), 1);
  EXPECT_EQ(back->Monsters->Monster(0)->Name, "Rat");
  EXPECT_EQ(back->Monsters->Monster(0)->Area, (TArea{2, 0, 3, 0}));
  EXPECT_EQ(back->Events->GetValue("onOpen[0,0,2]"), "x = 2\r\ny = 3");
  EXPECT_EQ(back->Params->GetValue("dark"), "T");
  EXPECT_EQ(back->Params->GetValue("sizeX"), "4");
  EXPECT_EQ(back->MapParams().OwnerMap, back.get());
  // And the bytes are stable.
  EXPECT_EQ(Save(*back), bytes);
}

TEST_F(MapFile, VersionOneReadsByteSizesAndItemCoordinates) {
  Fill(*ItemDefs, {"Key"});
  std::string cells;
  for (int i = 0; i < 5 * 7; ++i) cells += std::string(8, '\0');
  const std::string v1 = Bytes("[01][00][00][00][00][00][05][07]") + cells +
                         Bytes("[00][01][00][02][03][07]itemDef[03]Key[00][00][00][00][00]");
  auto map = Load(v1);
  EXPECT_EQ(MapFileVersion, 1);
  EXPECT_EQ(map->SizeX, 5);
  EXPECT_EQ(map->SizeY, 7);
  ASSERT_EQ(map->Items->Count(), 1);
  EXPECT_EQ(map->Items->Item(0)->X, 2);
  EXPECT_EQ(map->Items->Item(0)->Y, 3);
  EXPECT_EQ(map->Cell(2, 3).ItemCount, 1);
  const std::string v2 = Save(*map);
  EXPECT_EQ(v2.substr(0, 10), Bytes("[02][00][00][00][00][00][05][00][07][00]"));
  EXPECT_NE(v2.find(Bytes("[01][00][02][00][03][00][07]itemDef")), std::string::npos);
  EXPECT_EQ(MapFileVersion, 2);
}

// A wall the library lacks: "None" is asked once per list and name, and its
// cells read as empty.
TEST_F(MapFile, MissingNameIsAskedOnceAndClearsItsCells) {
  Fill(*Walls, {"Stone"});
  const std::string file = Bytes("[02][00][02][04]Gone[05]Stone[00][00][00][01][00][01][00]"
                                 "[01][02][00][00][00][00][00][00]"
                                 "[00][00][00][00][00][00]");
  auto first = Load(file);
  auto second = Load(file);
  ASSERT_EQ(Asked, std::vector<std::string>{"Wall:Gone"});
  EXPECT_EQ(first->Cell(0, 0).Wall[2], 0);
  EXPECT_EQ(first->Cell(0, 0).Wall[3], 1);
  EXPECT_EQ(second->Cell(0, 0).Wall[2], 0);
}

TEST_F(MapFile, ChosenReplacementTakesTheMissingNamesPlace) {
  Fill(*Floors, {"Grass", "Sand"});
  Answer = 1;
  const std::string file = Bytes("[02][00][00][01][03]Mud[00][00][01][00][01][00]"
                                 "[00][00][00][00][01][00][00][00]"
                                 "[00][00][00][00][00][00]");
  EXPECT_EQ(Load(file)->Cell(0, 0).Floor, 2);
}

TEST_F(MapFile, RemovingAnElementRenumbersEveryMap) {
  for (int m = 0; m < 2; ++m) {
    auto map = TMap::CreateNew("m" + std::to_string(m), Maps.get(), 8, 1);
    for (int x = 0; x < 8; ++x) map->CellRef(x, 0).Floor = uint8_t(x);
    map->CellRef(0, 0).Wall[1] = 4;
    Maps->Add(std::move(map));
  }
  RemoveFromMaps(clFloors, 3);  // the floor at position 3, stored as 4
  for (int m = 0; m < 2; ++m) {
    const TMap *map = Maps->Map(m);
    const int expected[8] = {0, 1, 2, 3, 0, 4, 5, 6};
    for (int x = 0; x < 8; ++x) EXPECT_EQ(map->Cell(x, 0).Floor, expected[x]) << "x " << x;
    EXPECT_EQ(map->Cell(0, 0).Wall[1], 4);  // other layers untouched
  }
}

TEST_F(MapFile, HitTestFindsCellAndSide) {
  MapZoom = 1;  // c = 13
  auto map = TMap::CreateNew("m", Maps.get(), 3, 2);
  struct Case {
    int px, py;
    bool hit;
    int x, y, side;
  } cases[] = {
      {6, 1, true, 0, 1, 0},    // top triangle of the top-left cell (row 1 is the top row)
      {12, 6, true, 0, 1, 1},   // right
      {6, 12, true, 0, 1, 2},   // bottom
      {0, 6, true, 0, 1, 3},    // left
      {0, 0, true, 0, 1, 3},    // the corner pixel belongs to the left triangle
      {5, 5, true, 0, 1, 3},    // main diagonal, upper half: left
      {10, 10, true, 0, 1, 2},  // main diagonal, lower half: bottom
      {8, 5, true, 0, 1, 1},    // other diagonal, upper half: right
      {3, 10, true, 0, 1, 2},   // other diagonal, lower half: bottom
      {13, 13, true, 1, 0, 3},  // first pixel of the next cell
      {39, 26, true, 3, -1, 3}, // far corner: accepted, outside the map
      {39, 0, true, 3, 1, 3},
      {40, 0, false, 0, 0, 0},
      {0, 27, false, 0, 0, 0},
      {-1, 0, false, 0, 0, 0},
  };
  for (const Case &c : cases) {
    int x = -9, y = -9, side = -9;
    ASSERT_EQ(map->HitTest(QPoint(c.px, c.py), x, y, side), c.hit) << c.px << "," << c.py;
    if (!c.hit) continue;
    EXPECT_EQ(x, c.x) << c.px << "," << c.py;
    EXPECT_EQ(y, c.y) << c.px << "," << c.py;
    EXPECT_EQ(side, c.side) << c.px << "," << c.py;
  }
}

TEST_F(MapFile, CellsOutsideAShrunkMapComeBackUntilSaved) {
  Fill(*Floors, {"F"});
  auto map = TMap::CreateNew("m", Maps.get(), 10, 2);
  for (int x = 0; x < 10; ++x) map->CellRef(x, 1).Floor = 1;
  map->Resize(5, 2);
  EXPECT_EQ(map->Params->GetValue("sizeX"), "5");
  map->Resize(10, 2);
  EXPECT_EQ(map->Cell(9, 1).Floor, 1);

  map->Resize(5, 2);
  auto back = Load(Save(*map));
  back->Resize(10, 2);
  EXPECT_EQ(back->Cell(4, 1).Floor, 1);
  EXPECT_EQ(back->Cell(5, 1).Floor, 0);
  EXPECT_THROW(back->Resize(0, 3), std::out_of_range);
  EXPECT_THROW(back->Resize(257, 3), std::out_of_range);
}

TEST_F(MapFile, SmallMapsDoNotHoldAWholeGrid) {
  auto map = TMap::CreateNew("m", Maps.get(), 10, 10);
  map->CellRef(9, 9).Floor = 1;
  EXPECT_LE(map->Cells.MemoryBytes(), 10u * 10u * sizeof(TMapCell));
  auto back = Load(Save(*map));
  EXPECT_LE(back->Cells.MemoryBytes(), 10u * 10u * sizeof(TMapCell));
}

TEST_F(MapFile, ElementBeyondPosition254IsRefusedNotWrapped) {
  auto map = TMap::CreateNew("m", Maps.get(), 2, 2);
  map->CursorX = 1;
  map->SetCursorCellElement(kiFloors, 254);
  EXPECT_EQ(map->Cell(1, 0).Floor, 255);
  EXPECT_THROW(map->SetCursorCellElement(kiFloors, 255), std::out_of_range);
  EXPECT_EQ(map->Cell(1, 0).Floor, 255);
  map->SetCursorCellElement(kiFloors, -1);
  EXPECT_EQ(map->Cell(1, 0).Floor, 0);

  // A name resolving to position 255 cannot be read into a cell.
  for (int i = 0; i < 256; ++i) Floors->Add(Floors->NewItem())->Name = "F" + std::to_string(i);
  const std::string file = Bytes("[02][00][00][01][04]F255[00][00][01][00][01][00]"
                                 "[00][00][00][00][01][00][00][00][00][00][00][00][00][00]");
  try {
    Load(file);
    ADD_FAILURE() << "a cell using position 255 was read";
  } catch (const EFileError &e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("at library position 255 cannot be stored in a map cell"));
  }
  // Only a cell using it is an error: the name alone is not.
  const std::string unused = Bytes("[02][00][00][01][04]F255[00][00][01][00][01][00]"
                                   "[00][00][00][00][00][00][00][00][00][00][00][00][00][00]");
  EXPECT_EQ(Load(unused)->Cell(0, 0).Floor, 0);
}

TEST_F(MapFile, CursorCellByteAndOrientation) {
  auto map = TMap::CreateNew("m", Maps.get(), 3, 3);
  map->CursorX = 2;
  map->CursorY = 1;
  map->CursorSide = 3;
  *map->CursorCellByte(kiWalls) = 5;
  *map->CursorCellByte(kiObjects) = 2;
  EXPECT_EQ(map->Cell(2, 1).Wall[3], 5);
  EXPECT_EQ(map->Cell(2, 1).Object, 2);
  EXPECT_EQ(map->CursorCellByte(0), nullptr);
  EXPECT_EQ(map->CursorCellByte(5), nullptr);
  EXPECT_TRUE(map->ParamChanged("#orientation", "7"));
  EXPECT_EQ(map->Cell(2, 1).Orientation, 3);
  EXPECT_THROW(map->ParamChanged("#orientation", "north"), EConvertError);
  EXPECT_EQ(map->Cell(2, 1).Orientation, 3);
  EXPECT_FALSE(map->ParamChanged("sizeX", "4"));
}

// Every cut of a valid file, and files announcing more than they hold, end with
// an error naming the file; nothing is read past the end.
TEST_F(MapFile, DamagedFilesEndWithAnErrorNamingTheFile) {
  Fill(*Walls, {"W"});
  Fill(*ItemDefs, {"Key"});
  Fill(*MonsterDefs, {"Rat"});
  auto map = TMap::CreateNew("m", Maps.get(), 3, 2);
  map->CellRef(1, 1).Wall[0] = 1;
  map->AddItem(ItemDefs->Element(0), 2, 1);
  map->AddMonster(MonsterDefs->Element(0), 0, 0);
  map->MapEvents().AddPar("onEnter", "go()", "");
  const std::string good = Save(*map);
  const QString path = Dir.filePath("cut.map");
  for (size_t n = 0; n < good.size(); ++n) {
    WriteAllBytes(path, good.substr(0, n));
    TMap m(Maps.get());
    try {
      m.LoadFromFile(path);
      ADD_FAILURE() << "no error for a file cut at " << n;
    } catch (const EFileError &e) {
      EXPECT_NE(std::string(e.what()).find("cut.map"), std::string::npos) << e.what();
    }
  }
  WriteAllBytes(path, good);
  TMap whole(Maps.get());
  whole.LoadFromFile(path);
  EXPECT_EQ(whole.Name, "cut");

  const std::string announcing[] = {
      Bytes("[02][FF][FF][FF]abc"),                                      // a long header past the end
      Bytes("[02][00][00][00][00][00][00][01][00][01]"),                 // sizes 256 x 256, no cells
      Bytes("[02][00][00][00][00][00][2C][01][01][00]"),                 // 300 columns
      Bytes("[02][00][00][00][00][00][01][00][01][00]") + std::string(8, '\0') +
          Bytes("[00][FF][FF][00][00][00]"),                             // 65535 items announced
  };
  for (const std::string &bytes : announcing) {
    WriteAllBytes(path, bytes);
    TMap m(Maps.get());
    EXPECT_THROW(m.LoadFromFile(path), EFileError);
  }
}

TEST_F(MapFile, SaveToFileIsAtomicAndClearsModified) {
  auto map = TMap::CreateNew("Level 1", Maps.get(), 2, 2);
  map->CellRef(0, 0).Floor = 0;
  map->AddMonster(nullptr, 0, 0);
  EXPECT_TRUE(map->Modified);
  const QString path = map->MapFileName(Dir.path() + "/");
  EXPECT_TRUE(path.endsWith("/Level 1.map"));
  map->SaveToFile(path);
  EXPECT_FALSE(map->Modified);
  EXPECT_EQ(ReadAllBytes(path), Save(*map));
  // A folder that does not exist: the error reaches the caller.
  EXPECT_THROW(map->SaveToFile(Dir.path() + "/nope/x.map"), EFileError);
}

// The browser flags an unsaved map with a small silver square, outlined black.
TEST_F(MapFile, UnsavedMapDrawsItsMarker) {
  auto map = TMap::CreateNew("m", Maps.get(), 2, 2);
  QImage img(20, 20, QImage::Format_ARGB32);
  img.fill(Qt::white);
  {
    QPainter p(&img);
    map->DrawAt(p, 2, 3, 0, 1);
  }
  EXPECT_EQ(img.pixel(6, 7), qRgb(255, 255, 255));  // saved: nothing drawn
  map->Modified = true;
  {
    QPainter p(&img);
    map->DrawAt(p, 2, 3, 0, 1);
  }
  EXPECT_EQ(img.pixel(6, 7), qRgb(0, 0, 0));         // outline from (6, 7)
  EXPECT_EQ(img.pixel(13, 14), qRgb(0, 0, 0));       // to (13, 14) inclusive
  EXPECT_EQ(img.pixel(7, 8), qRgb(0xC0, 0xC0, 0xC0));
  EXPECT_EQ(img.pixel(14, 15), qRgb(255, 255, 255));
}

// ---- reading a maps folder (several maps are read at once) ----

namespace {
// A one-cell map whose wall on side 0 is `wall`, and whose item stands on it.
void WriteOneWallMap(const QString &folder, const std::string &name, const std::string &wall) {
  const std::string cell = Bytes("[00][00][01][00][00][00][00][00]");
  const std::string file = Bytes("[02][00][01]") + char(wall.size()) + wall +
                           Bytes("[00][00][00][01][00][01][00]") + cell +
                           // no map events; one item at 0,0; no map parameters, no monsters
                           Bytes("[00][01][00][00][00][00][00][07]itemDef[03]Key[00][00][00][00][00]");
  WriteAllBytes(folder + QString::fromStdString(name) + ".map", file);
}
}  // namespace

// Questions, their remembered answers and the order of the maps are those of a
// one-by-one read, however the maps are shared among threads.
TEST_F(MapFile, AFolderOfMapsAsksEachMissingNameOnceInFileOrder) {
  Fill(*Walls, {"Stone", "Brick"});
  Fill(*ItemDefs, {"Key"});
  Answer = 1;
  const QString folder = Dir.path() + "/maps/";
  QDir().mkpath(folder);
  const std::vector<std::pair<std::string, std::string>> maps = {
      {"a1", "Stone"}, {"a2", "Gone"}, {"a3", "Brick"}, {"a4", "Lost"}, {"a5", "gone"},
      {"a6", "Stone"}, {"a7", "Brick"}, {"a8", "LOST"}, {"a9", "Stone"}};
  for (const auto &[name, wall] : maps) WriteOneWallMap(folder, name, wall);
  ScanMaps(folder);
  EXPECT_EQ(Asked, (std::vector<std::string>{"Wall:Gone", "Wall:Lost"}));
  ASSERT_EQ(Maps->Count(), int(maps.size()));
  for (size_t i = 0; i < maps.size(); ++i) {
    TMap *map = Maps->Map(int(i));
    EXPECT_EQ(map->Name, maps[i].first);
    const int expected = maps[i].second == "Stone" ? 1 : 2;  // a missing name became Brick
    EXPECT_EQ(map->Cell(0, 0).Wall[0], expected) << map->Name;
    EXPECT_EQ(map->Cell(0, 0).ItemCount, 1) << map->Name;
    ASSERT_EQ(map->Items->Count(), 1);
    EXPECT_EQ(map->Items->Item(0)->Name, "Key");
  }
  EXPECT_EQ(MapFileVersion, 2);
}

// The first damaged map in file order is the error; no question is asked for a
// map after it, and the maps before it are loaded.
TEST_F(MapFile, AFolderOfMapsStopsAtTheFirstDamagedMapInFileOrder) {
  Fill(*Walls, {"Stone"});
  Fill(*ItemDefs, {"Key"});
  const QString folder = Dir.path() + "/maps/";
  QDir().mkpath(folder);
  for (const char *name : {"b1", "b2", "b4", "b5", "b6"}) WriteOneWallMap(folder, name, "Stone");
  WriteAllBytes(folder + "b3.map", Bytes("[02][00][00][00][00][00][09][00][09][00][00]"));
  WriteOneWallMap(folder, "b7", "Gone");
  try {
    ScanMaps(folder);
    FAIL() << "a damaged map must fail the load";
  } catch (const EFileError &e) {
    EXPECT_NE(QString::fromStdString(e.what()).indexOf("b3.map"), -1) << e.what();
  }
  EXPECT_TRUE(Asked.empty());
  ASSERT_EQ(Maps->Count(), 2);
  EXPECT_EQ(Maps->Map(1)->Name, "b2");
}

// One map alone: the one a whole load would find by that name (a-z case
// ignored, the first in byte order), and no other map file is read: neither
// the damaged one nor one naming a missing wall asks or fails.
TEST_F(MapFile, OneMapIsReadAloneAsTheWholeLoadWouldFindIt) {
  Fill(*Walls, {"Stone", "Brick"});
  Fill(*ItemDefs, {"Key"});
  const QString folder = Dir.path() + "/maps/";
  QDir().mkpath(folder);
  WriteOneWallMap(folder, "b2", "Stone");
  WriteOneWallMap(folder, "B2", "Brick");  // before b2 in byte order
  WriteOneWallMap(folder, "b4", "Gone");
  WriteAllBytes(folder + "b3.map", Bytes("[02][00][00][00][00][00][09][00][09][00][00]"));
  WriteAllBytes(folder + "b2.mapx", "not a map");

  TMap *map = LoadOneMap(folder, "b2");
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(map->Name, "B2");
  EXPECT_EQ(map->Cell(0, 0).Wall[0], 2);
  ASSERT_EQ(map->Items->Count(), 1);
  EXPECT_EQ(map->Items->Item(0)->Name, "Key");
  ASSERT_EQ(Maps->Count(), 1);
  EXPECT_EQ(Maps->Map(0), map);
  ASSERT_EQ(KindLists[6].NameCount(), 1);  // the maps list offers the map's name
  EXPECT_EQ(KindLists[6].NameAt(0), "B2");
  EXPECT_TRUE(Asked.empty());

  EXPECT_EQ(LoadOneMap(folder, "b2.mapx"), nullptr);
  EXPECT_EQ(LoadOneMap(folder, "nowhere"), nullptr);
  EXPECT_EQ(Maps->Count(), 0);
  try {
    LoadOneMap(folder, "B3");
    FAIL() << "the damaged map itself must fail";
  } catch (const EFileError &e) {
    EXPECT_NE(QString::fromStdString(e.what()).indexOf("b3.map"), -1) << e.what();
  }
}

namespace {
std::string FileBytes(const QString &path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll().toStdString() : std::string();
}
}  // namespace

// Maps are written on several threads and put in place in list order; each
// file holds exactly what a one-by-one save writes.
TEST_F(MapFile, SavingAFolderOfMapsWritesEachMapAndClearsItsModifiedFlag) {
  Fill(*Walls, {"Stone", "Brick", "Marble"});
  const QString folder = Dir.path() + "/maps/";
  for (int m = 0; m < 9; ++m) {
    auto map = TMap::CreateNew("m" + std::to_string(m), Maps.get(), 3 + m, 2);
    map->CellRef(m, 1).Wall[m % 4] = uint8_t(1 + m % 3);
    map->Modified = true;
    Maps->Add(std::move(map));
  }
  SaveMaps(folder);
  for (int m = 0; m < 9; ++m) {
    TMap *map = Maps->Map(m);
    EXPECT_FALSE(map->Modified) << map->Name;
    EXPECT_EQ(FileBytes(map->MapFileName(folder)), Save(*map)) << map->Name;
  }
  EXPECT_TRUE(QFileInfo::exists(folder + "defined.npcs"));
  EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 10);  // no temporary file left
}

// A map whose file cannot be replaced stops the save there: the maps before it
// are saved, it and the maps after it keep their old files and stay modified.
TEST_F(MapFile, SavingAFolderOfMapsStopsAtTheFirstMapThatCannotBeWritten) {
  const QString folder = Dir.path() + "/maps/";
  QDir().mkpath(folder);
  for (int m = 0; m < 8; ++m) {
    auto map = TMap::CreateNew("m" + std::to_string(m), Maps.get(), 2, 2);
    map->Modified = true;
    WriteAllBytes(map->MapFileName(folder), "old");
    Maps->Add(std::move(map));
  }
  QFile::remove(folder + "m5.map");
  QDir().mkpath(folder + "m5.map");  // a folder in the way
  try {
    SaveMaps(folder);
    FAIL() << "the save must report the map it could not write";
  } catch (const EFileError &e) {
    EXPECT_NE(QString::fromStdString(e.what()).indexOf("m5.map"), -1) << e.what();
  }
  for (int m = 0; m < 8; ++m) {
    TMap *map = Maps->Map(m);
    if (m == 5) continue;
    EXPECT_EQ(map->Modified, m > 5) << map->Name;
    EXPECT_EQ(FileBytes(map->MapFileName(folder)) == "old", m > 5) << map->Name;
  }
  EXPECT_FALSE(QFileInfo::exists(folder + "defined.npcs"));
  EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 7);  // no temporary file left
}

// Saving again writes only the maps that changed; the others keep their files
// (the same files on disk) and are no longer marked modified.
TEST_F(MapFile, SavingAgainReplacesOnlyTheMapsThatChanged) {
  Fill(*Floors, {"Grass", "Sand"});
  const QString folder = Dir.path() + "/maps/";
  for (int m = 0; m < 5; ++m) {
    auto map = TMap::CreateNew("m" + std::to_string(m), Maps.get(), 4, 4);
    map->CellRef(m % 4, 1).Floor = 1;
    Maps->Add(std::move(map));
  }
  SaveMaps(folder);
  auto inode = [](const QString &path) {
    struct stat st;
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : ino_t(0);
  };
  std::vector<ino_t> before;
  for (int m = 0; m < 5; ++m) {
    before.push_back(inode(Maps->Map(m)->MapFileName(folder)));
    Maps->Map(m)->Modified = true;
  }
  Maps->Map(3)->CellRef(0, 0).Floor = 2;
  SaveMaps(folder);
  for (int m = 0; m < 5; ++m) {
    TMap *map = Maps->Map(m);
    EXPECT_FALSE(map->Modified) << map->Name;
    EXPECT_EQ(FileBytes(map->MapFileName(folder)), Save(*map)) << map->Name;
    EXPECT_EQ(inode(map->MapFileName(folder)) == before[size_t(m)], m != 3) << map->Name;
  }
}
