/*
 * Tests the global data set: reading the shared library from DataDir, the project definitions and
 * the map folder, saving them back, the map palette file, and ResetDataSet. SetUp writes a
 * value-definitions file into a program folder, points the program folder, DataDir and ProjectDir
 * at fresh folders under the test root, and creates the def and maps folders. LoadAll reads shared
 * library, project definitions and maps, in that order. Elements read from the library carry
 * Shared and SaveDefs leaves them out. TearDown clears the program folder so the next test does
 * not find this one's definitions.
 */
#include <QDir>
#include <QFileInfo>

#include "world/tmap.h"
#include "world/tplaced.h"
#include "worldfixture.h"

namespace {

// The seven library files, used to check each file a save writes and to clear the project def
// folder between cases.
const char *const LibraryFiles[] = {"walls.zq7", "items.zq7", "floors.zq7", "ceilings.zq7",
                                    "objects.zq7", "monsters.zq7", "npcs.zq7"};

class DataSetTest : public WorldTest {
protected:
  void SetUp() override {
    WorldTest::SetUp();
    // Without this file the library load fails with "File not found". Its wallDef word gives wall
    // records a "group" parameter.
    WriteAllBytes(Path("prog/zq7game.def"), "wallDef\n group|[stone,wood]|\n");
    SetProgramDir(Path("prog/"));
    DataDir = Path("data/");
    ProjectDir = Path("new.game/");
    // Loading and saving expect these folders to exist; data/def holds the shared library,
    // new.game holds the project.
    for (const char *d : {"data/def", "new.game/def", "new.game/maps"}) QDir().mkpath(Path(d));
  }
  void TearDown() override {
    SetProgramDir(QString());
    WorldTest::TearDown();
  }
  // A library file of one or more wall records without parameters.
  static std::string WallsFile(std::initializer_list<const char *> names) {
    std::string s;
    // Each record is the name, four '#' pattern lines (the first all '1', the rest all '0'), then
    // an empty parameter name and an empty event name that end those two sections.
    for (const char *n : names) s += std::string(n) + Bytes("[AB][CR][LF]#11111111111[AB][CR][LF]#00000000000[AB][CR][LF]#00000000000[AB]"
                                          "[CR][LF]#00000000000[AB][CR][LF][AB][CR][LF][AB]");
    // A final empty name ends the list, so WallsFile({}) gives just this, which is what every
    // library file of an empty project holds.
    return s + Bytes("[CR][LF][AB]");
  }
  // Project elements are appended after the shared ones, so the shared library has to be read
  // first.
  void LoadAll() {
    LoadGameLibrary(DataDir + "def/");
    LoadProjectDefs(ProjectDir + "def/");
    ScanMaps(ProjectDir + "maps/");
  }
};

// Blanks and control characters around the digits are skipped, empty or blank text reads as 0, and
// a leading sign is allowed over the full int32 range. Anything outside that range, fractions,
// hex, letters or inner blanks throw EConvertError.
TEST(TokenToInt, DecimalTextsWithBlanks) {
  struct Case {
    std::string text;
    int value;
  };
  for (const Case &c : std::vector<Case>{{"", 0}, {"  ", 0}, {"12", 12}, {" \r\n12 ", 12}, {"-5", -5},
                                         {"+7", 7}, {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
                                         {std::string("\x01") + "3\x1f", 3}})
    EXPECT_EQ(TokenToInt(c.text), c.value) << c.text;
  for (const char *bad : {"2147483648", "-2147483649", "1.5", "abc", "12a", "-", "0x10", "1 2"})
    EXPECT_THROW(TokenToInt(bad), EConvertError) << bad;
}

// Loaded colours go to entries 17 to 33, each record being red, green and blue tokens and a line
// end, stored as r + g*256 + b*65536. The first record 1,2,3 gives 1 + 512 + 196608 = 197121.
TEST_F(DataSetTest, PaletteWithFiveColoursSetsThoseAndTheEndMarkerReadsAsBlack) {
  // Marks the loaded range so entries the load did not touch can be seen.
  for (int i = 17; i < 34; ++i) MapPalette[size_t(i)] = 0xABCDEF;
  std::string file;
  for (int i = 0; i < 5; ++i) file += std::to_string(i + 1) + Bytes("[AB]2[AB]3[AB][0A][0D]");
  WriteAllBytes(Path("colors.zq7"), file + Bytes("[AB]"));
  // Cleared so that restoring entry 0 from FixedColors shows.
  MapPalette[0] = 0;
  LoadMapColors(Path("colors.zq7"));
  EXPECT_EQ(MapPalette[0], FixedColors[0]);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(MapPalette[size_t(17 + i)], uint32_t(i + 1 + 2 * 256 + 3 * 65536));
  // The end marker after five records reads as a sixth colour, black, at entry 22; entry 23 keeps
  // the mark.
  EXPECT_EQ(MapPalette[22], 0u);
  EXPECT_EQ(MapPalette[23], 0xABCDEFu);
}

// Only the 17 slots 17 to 33 exist, so records 17 to 19 are dropped and slot 17 + i gets red i.
TEST_F(DataSetTest, PaletteWithMoreThanSeventeenColoursReadsSeventeen) {
  std::string file;
  for (int i = 0; i < 20; ++i) file += std::to_string(i) + Bytes("[AB]0[AB]0[AB][0A][0D]");
  WriteAllBytes(Path("colors.zq7"), file + Bytes("[AB]"));
  LoadMapColors(Path("colors.zq7"));
  for (int i = 0; i < 17; ++i) EXPECT_EQ(MapPalette[size_t(17 + i)], uint32_t(i));
}

// The conversion error is rethrown with the file name and the bad token in its message.
TEST_F(DataSetTest, PaletteWithABadNumberNamesTheFile) {
  WriteAllBytes(Path("colors.zq7"), Bytes("1[AB]two[AB]3[AB]"));
  try {
    LoadMapColors(Path("colors.zq7"));
    FAIL();
  } catch (const EConvertError &e) {
    EXPECT_NE(std::string(e.what()).find("colors.zq7"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("two"), std::string::npos) << e.what();
  }
}

// After the fixture reset every loaded entry is black, written as 17 records of three zero tokens
// and a line end, then the end marker. A save and load then keeps 0x030201.
TEST_F(DataSetTest, BlackPaletteFileBytes) {
  SaveMapColors(Path("colors.zq7"));
  std::string expected;
  for (int i = 0; i < 17; ++i) expected += Bytes("0[AB]0[AB]0[AB][0A][0D]");
  expected += Bytes("[AB]");
  EXPECT_EQ(ReadAllBytes(Path("colors.zq7")), expected);
  MapPalette[20] = 0x030201;
  SaveMapColors(Path("colors.zq7"));
  LoadMapColors(Path("colors.zq7"));
  EXPECT_EQ(MapPalette[20], 0x030201u);
}

// A program folder without zq7game.def.
TEST_F(DataSetTest, MissingValueDefinitionsStopTheLoad) {
  SetProgramDir(Path("nowhere/"));
  try {
    LoadGameLibrary(DataDir + "def/");
    FAIL();
  } catch (const EFileError &e) {
    EXPECT_NE(std::string(e.what()).find("File not found"), std::string::npos) << e.what();
  }
}

// Shared elements come first, project ones after, and "Stone" and "stone" stay two elements.
// IndexOfName matches regardless of case and returns the first match. SaveDefs writes only the
// non-shared ones and leaves data/def as it was.
TEST_F(DataSetTest, ProjectElementsFollowTheSharedOnesAndOnlyTheyAreSaved) {
  WriteAllBytes(Path("data/def/walls.zq7"), WallsFile({"Stone", "Brick"}));
  WriteAllBytes(Path("new.game/def/walls.zq7"), WallsFile({"Gate", "stone"}));
  LoadAll();
  ASSERT_EQ(Walls->Count(), 4);
  const char *names[] = {"Stone", "Brick", "Gate", "stone"};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(Walls->Item(i)->Name, names[i]);
    EXPECT_EQ(Walls->Item(i)->Shared, i < 2);
  }
  // Cleared after the load, so elements added from now on count as the project's.
  EXPECT_FALSE(LoadingShared);
  EXPECT_EQ(Walls->IndexOfName("STONE"), 0);
  ASSERT_TRUE(KindLists[2]);
  EXPECT_EQ(ListOfKind(1), Walls.get());
  EXPECT_EQ(ListOfKind(8), nullptr);

  SaveDefs(ProjectDir + "def/");
  EXPECT_EQ(ReadAllBytes(Path("new.game/def/walls.zq7")), WallsFile({"Gate", "stone"}));
  EXPECT_EQ(ReadAllBytes(Path("data/def/walls.zq7")), WallsFile({"Stone", "Brick"}));
}

// For an empty project, each library file, names.zq7 and game.zq7 is just the end marker, the
// palette file exists, and defined.npcs is two zero bytes. Nothing is written to the shared
// folder.
TEST_F(DataSetTest, FirstSaveOfANewProjectWritesEveryFile) {
  LoadAll();
  EXPECT_EQ(Maps->Count(), 0);
  SaveDefs(ProjectDir + "def/");
  SaveMaps(ProjectDir + "maps/");
  for (const char *f : LibraryFiles) EXPECT_EQ(ReadAllBytes(Path("new.game/def/") + f), Bytes("[CR][LF][AB]")) << f;
  EXPECT_EQ(ReadAllBytes(Path("new.game/def/names.zq7")), Bytes("[CR][LF][AB]"));
  EXPECT_EQ(ReadAllBytes(Path("new.game/def/game.zq7")), Bytes("[CR][LF][AB]"));
  EXPECT_TRUE(QFileInfo::exists(Path("new.game/def/mapColors.zq7")));
  EXPECT_EQ(ReadAllBytes(Path("new.game/maps/defined.npcs")), std::string(2, '\0'));
  EXPECT_FALSE(QFileInfo::exists(Path("data/def/names.zq7")));
}

// With ProjectDir equal to DataDir and LoadingShared false, the library's names count as the
// project's own. SaveDefs then rewrites data/def/names.zq7 with the new pair appended and keeps
// the palette. 9,8,7 reads as 9 + 2048 + 458752 = 460809.
TEST_F(DataSetTest, LibraryOnlyStartSavesTheSharedNamesAndKeepsItsColours) {
  WriteAllBytes(Path("data/def/names.zq7"), Bytes("[CR][LF]hello[AB]Hi[AB][CR][LF][AB]"));
  std::string colours = Bytes("9[AB]8[AB]7[AB][0A][0D][AB]");
  WriteAllBytes(Path("data/def/mapColors.zq7"), colours);
  ProjectDir = DataDir;
  LoadingShared = false;
  LoadGameLibrary(DataDir + "def/");
  EXPECT_EQ(MapPalette[17], 9u + 8u * 256 + 7u * 65536);
  GameNames->SetValue("bye", "Bye");
  SaveDefs(DataDir + "def/");
  EXPECT_EQ(ReadAllBytes(Path("data/def/names.zq7")), Bytes("[CR][LF]hello[AB]Hi[AB][CR][LF]bye[AB]Bye[AB][CR][LF][AB]"));
  LoadMapColors(Path("data/def/mapColors.zq7"));
  EXPECT_EQ(MapPalette[17], 9u + 8u * 256 + 7u * 65536);
}

TEST_F(DataSetTest, MapsAreTheMapFilesInByteOrderOfNames) {
  // Scanning the empty folder creates the Maps list that CreateNew takes as owner.
  ScanMaps(ProjectDir + "maps/");
  for (const char *name : {"apple", "Zebra", "mid"}) {
    auto m = TMap::CreateNew(name, Maps.get(), 2, 3);
    m->SaveToFile(Path("new.game/maps/") + name + ".map");
  }
  // Only endings equal to ".map" in any case count, so UPPER.MAP is a map and skip.mapx and
  // skip.map.bak are not.
  QFile::copy(Path("new.game/maps/mid.map"), Path("new.game/maps/UPPER.MAP"));
  QFile::copy(Path("new.game/maps/mid.map"), Path("new.game/maps/skip.mapx"));
  QFile::copy(Path("new.game/maps/mid.map"), Path("new.game/maps/skip.map.bak"));
  LoadAll();
  ASSERT_EQ(Maps->Count(), 4);
  // Names without ending, in byte order, so upper-case first letters sort before lower-case ones.
  const char *order[] = {"UPPER", "Zebra", "apple", "mid"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Maps->Item(i)->Name, order[i]);
  EXPECT_EQ(ListOfKind(0), Maps.get());
  EXPECT_TRUE(KindLists[6]);
  EXPECT_EQ(static_cast<TMap *>(Maps->Item(1))->SizeY, 3);
}

// Loud.MAP is rewritten under its own upper-case ending, the new map gets ".map", and the save
// also writes defined.npcs.
TEST_F(DataSetTest, AMapIsSavedBackIntoTheFileItWasReadFromWhateverTheCaseOfItsEnding) {
  ScanMaps(ProjectDir + "maps/");
  TMap::CreateNew("Loud", Maps.get(), 2, 3)->SaveToFile(Path("new.game/maps/Loud.MAP"));
  TMap::CreateNew("quiet", Maps.get(), 4, 4)->SaveToFile(Path("new.game/maps/quiet.map"));
  LoadAll();
  ASSERT_EQ(Maps->Count(), 2);
  auto *loud = static_cast<TMap *>(Maps->Item(0));
  ASSERT_EQ(loud->Name, "Loud");
  loud->Resize(5, 5);
  auto *fresh = static_cast<TMap *>(Maps->Add(TMap::CreateNew("fresh", Maps.get(), 1, 1)));
  (void)fresh;
  SaveMaps(ProjectDir + "maps/");
  const QStringList files = QDir(Path("new.game/maps")).entryList(QDir::Files, QDir::Name);
  EXPECT_EQ(files, QStringList({"Loud.MAP", "defined.npcs", "fresh.map", "quiet.map"}));
  // The next start finds the one "Loud", as saved.
  ResetDataSet();
  // Three maps: Loud was not doubled by a second file, and it kept its new width of 5.
  LoadAll();
  ASSERT_EQ(Maps->Count(), 3);
  EXPECT_EQ(static_cast<TMap *>(Maps->Item(0))->SizeX, 5);
}

TEST_F(DataSetTest, LoadAndSaveOrders) {
  // A bad pattern character in floors.zq7 stops the load there: walls and items
  // are read, floors keeps what came before the error, the later libraries and
  // the names are not read.
  WriteAllBytes(Path("data/def/walls.zq7"), WallsFile({"Stone"}));
  WriteAllBytes(Path("data/def/items.zq7"), Bytes("Key[AB][CR][LF][AB][CR][LF][AB][CR][LF][AB]"));
  WriteAllBytes(Path("data/def/floors.zq7"),
                Bytes("Grass[AB][CR][LF]#3[AB][CR][LF][AB][CR][LF][AB]Lava[AB][CR][LF]#3?[AB][CR][LF][AB][CR][LF][AB]"));
  WriteAllBytes(Path("data/def/ceilings.zq7"), Bytes("Sky[AB][CR][LF][AB][CR][LF][AB][CR][LF][AB]"));
  EXPECT_THROW(LoadGameLibrary(DataDir + "def/"), EFileError);
  EXPECT_EQ(Walls->Count(), 1);
  EXPECT_EQ(ItemDefs->Count(), 1);
  EXPECT_EQ(Floors->Count(), 1);
  EXPECT_EQ(Ceilings->Count(), 0);
  // The names file comes after the libraries and is never reached.
  EXPECT_FALSE(GameNames);

  // Saving stops at the first file that cannot be written; the files before it
  // are new, the ones after it untouched, and none is half written.
  ResetDataSet();
  WriteAllBytes(Path("data/def/floors.zq7"), Bytes("Grass[AB][CR][LF]#3[AB][CR][LF][AB][CR][LF][AB]"));
  LoadGameLibrary(DataDir + "def/");
  // Gate is a project element; the shared Stone is not saved.
  LoadingShared = false;
  static_cast<TListedItem *>(Walls->Add(Walls->NewItem()))->Name = "Gate";
  // "old" in every file shows which ones the failed save rewrote.
  for (const char *f : LibraryFiles) WriteAllBytes(Path("new.game/def/") + f, "old");
  QFile::remove(Path("new.game/def/floors.zq7"));
  QDir().mkpath(Path("new.game/def/floors.zq7/blocker"));  // a folder where the file should go
  EXPECT_THROW(SaveDefs(ProjectDir + "def/"), EFileError);
  // Gate is written with an all-zero pattern and empty parameter and event sections, then the list
  // end.
  EXPECT_EQ(ReadAllBytes(Path("new.game/def/walls.zq7")),
            std::string("Gate") + Bytes("[AB][CR][LF]#00000000000[AB][CR][LF]#00000000000[AB][CR][LF]#00000000000[AB][CR][LF]#00000000000[AB][CR][LF][AB][CR][LF][AB][CR][LF][AB]"));
  EXPECT_EQ(ReadAllBytes(Path("new.game/def/items.zq7")), Bytes("[CR][LF][AB]"));
  // Files after floors keep "old", so libraries are saved in LibraryFiles order and stop at the
  // first failure.
  EXPECT_EQ(ReadAllBytes(Path("new.game/def/ceilings.zq7")), "old");
  EXPECT_EQ(ReadAllBytes(Path("new.game/def/npcs.zq7")), "old");
  QDir dir(Path("new.game/def"));
  // Any file not ending in .zq7 would be a temporary file the failed save left behind.
  for (const QString &f : dir.entryList(QDir::Files | QDir::Hidden))
    EXPECT_TRUE(f.endsWith(".zq7")) << "left-over temporary file " << f.toStdString();
}

TEST_F(DataSetTest, GarbageFileIsQuotedShortInItsMessage) {
  // Hundreds of bytes without a token end, or with one now and then: what the
  // message quotes of them is cut to 40 bytes and "...".
  std::string noEnd, someEnds;
  // noEnd cycles upper-case letters with no token end. someEnds has one at i = 50, 147, 244 and so
  // on, every 97 bytes.
  for (int i = 0; i < 600; ++i) {
    noEnd += char('A' + (i * 7) % 26);
    someEnds += i % 97 == 50 ? '\xAB' : char('a' + (i * 11) % 26);
  }
  struct Case {
    const char *file, *what;
    std::string bytes;
  };
  const Case cases[] = {
      {"walls.zq7", "a library without a token end", noEnd},
      {"monsters.zq7", "a library with a few token ends", someEnds},
      {"floors.zq7", "a bad pattern character in a long name", noEnd.substr(0, 300) + Bytes("[AB]#?[AB]")},
      {"mapColors.zq7", "a colour that is no number", noEnd + Bytes("[AB]")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    ResetDataSet();
    // Only the case's one file stays in the project def folder; data/def is empty, so nothing else
    // can fail first.
    for (const char *f : LibraryFiles) QFile::remove(Path("new.game/def/") + f);
    QFile::remove(Path("new.game/def/mapColors.zq7"));
    WriteAllBytes(Path("new.game/def/") + c.file, c.bytes);
    try {
      LoadAll();
      ADD_FAILURE() << "no error";
    } catch (const std::exception &e) {
      const std::string message = e.what();
      EXPECT_NE(message.find(c.file), std::string::npos) << message;
      // The quote is cut with "..." right before its closing quote mark, either double or single.
      EXPECT_TRUE(message.find("...\"") != std::string::npos || message.find("...'") != std::string::npos) << message;
      // The garbage quoted, with nothing more of it than its first 40 bytes.
      const size_t quoted = message.find(c.bytes.substr(0, 40));
      ASSERT_NE(quoted, std::string::npos) << message;
      // The 41st byte of the garbage must not appear, so at most 40 bytes are quoted.
      EXPECT_EQ(message.find(c.bytes.substr(0, 41)), std::string::npos) << message;
      // The message is at most the quote, the file path and 120 further bytes.
      EXPECT_LT(message.size(), 40 + Path("new.game/def/").size() + 120) << message;
    }
  }
}

// After LoadAll every list is set, and MapZoom and a palette entry are changed, so the reset has
// something to clear: all lists and KindLists entries become empty, MapZoom goes back to 3 and the
// palette to 0.
TEST_F(DataSetTest, ResetDataSetClearsEveryGlobal) {
  LoadAll();
  MapZoom = 5;
  MapPalette[20] = 7;
  ResetDataSet();
  EXPECT_FALSE(Walls || ItemDefs || Floors || Ceilings || Objects || MonsterDefs || NPCDefs);
  EXPECT_FALSE(Maps || PlacedNPCs || GameNames || ProjectNames || GameParams);
  for (const auto &k : KindLists) EXPECT_FALSE(k);
  EXPECT_EQ(MapZoom, 3);
  EXPECT_EQ(MapPalette[20], 0u);
}

}  // namespace
