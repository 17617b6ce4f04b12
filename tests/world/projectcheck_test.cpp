// The project check, the usage search, the text search and the replacement in
// all maps, on a copy of the sample game.
#include <QDir>
#include <QFile>
#include <functional>
#include <algorithm>

#include "defs/parlist.h"
#include "script/lang/functioncatalogue.h"
#include "world/projectcheck.h"
#include "world/projectsearch.h"
#include "world/dataset.h"
#include "world/tmap.h"
#include "world/tplaced.h"
#include "worldfixture.h"

namespace {

// Each test works on its own copy of the sample game in the fixture's folder, loaded into the
// global data set, with the function catalogue that the script checks use.
class SampleProjectTest : public WorldTest {
protected:
  void SetUp() override {
    WorldTest::SetUp();
    ASSERT_TRUE(CopyTree(SampleGameDir(), FDir.path()));
    DataDir = Path("data/");
    ProjectDir = Path("quest.game/");
    Load();
    FCatalogue.LoadCatalogue(SampleGameDir() + "/zq7lang");
  }
  // The data set is emptied before the library, the project's definitions and the maps are read,
  // so a test can rewrite files and call this again to get memory in step with the disk.
  void Load() {
    ResetDataSet();
    LoadGameLibrary(DataDir + "def/", SampleGameDir() + "/zq7game.def");
    LoadProjectDefs(ProjectDir + "def/");
    ScanMaps(ProjectDir + "maps/");
  }
  // Each call makes a new checker over the fixture's catalogue.
  std::vector<TProblem> CheckAll() { return TProjectChecker(&FCatalogue).CheckAll(); }
  std::vector<std::string> Lines(const std::vector<TProblem> &problems) {
    std::vector<std::string> out;
    for (const TProblem &p : problems) out.push_back(p.Line);
    return out;
  }
  TMap *Village() { return static_cast<TMap *>(Maps->FindItem("Village")); }
  TFunctionCatalogue FCatalogue;
};

TEST_F(SampleProjectTest, TheSampleHasNoProblemsAndEachPlaceKindIsNamed) {
  EXPECT_TRUE(CheckAll().empty());

  // One problem of each place kind.
  TMap *village = Village();
  ASSERT_NE(village, nullptr);
  village->Events->SetValue("onEnter", "game.say(names.msgWelcome);\nfrobnicate(2);");
  village->Params->SetValue("trap[3,4]", "maybe");  // a map square's choice
  // The check reports this as a wrong item count on the cell [5,6].
  village->CellRef(5, 6).ItemCount = 7;
  village->Monsters->Monster(0)->Params->SetValue("respawn", "sometimes");
  Walls->Item(0)->Params->SetValue("blocking", "often");
  TListedItem *npc = NPCDefs->Item(0);
  static_cast<TNPCDef *>(npc)->KeyWords->SetValue("hello", "player.heal(1, 2);");

  std::vector<TProblem> found = CheckAll();
  auto find = [&](const std::string &part) {
    return std::find_if(found.begin(), found.end(), [&](const TProblem &p) { return p.Line.find(part) != std::string::npos; });
  };
  auto script = find("frobnicate");
  ASSERT_NE(script, found.end());
  EXPECT_TRUE(script->Error);
  EXPECT_EQ(script->Place.Owner, TProblemPlace::OnMap);
  EXPECT_EQ(script->Place.Spot, TProblemPlace::AtEvent);
  EXPECT_EQ(script->Place.Map, "Village");
  EXPECT_EQ(script->Place.Event, "onEnter");
  // Lines and columns count from 1.
  EXPECT_EQ(script->Place.Line, 2);
  EXPECT_EQ(script->Place.Column, 1);
  EXPECT_EQ(script->Unit, "map:Village");
  EXPECT_EQ(script->Line,
            "maps/Village.map: \"Village\" event \"onEnter\" line 2, column 1: calls \"frobnicate\", which the function "
            "catalogue does not know");

  auto square = find("trap[3,4]");
  ASSERT_NE(square, found.end());
  EXPECT_EQ(square->Place.Spot, TProblemPlace::AtParam);
  EXPECT_EQ(square->Place.X, 3);
  EXPECT_EQ(square->Place.Y, 4);
  EXPECT_EQ(square->Place.Text(), "Village, parameter trap[3,4]");
  auto count = find("wrong item count on the cell [5,6]");
  ASSERT_NE(count, found.end());
  EXPECT_EQ(count->Place.Spot, TProblemPlace::AtCell);
  EXPECT_EQ(count->Place.X, 5);
  EXPECT_EQ(count->Place.Y, 6);

  auto key = find("key word \"hello\" line 1");
  ASSERT_NE(key, found.end());
  EXPECT_EQ(key->Place.Owner, TProblemPlace::Library);
  EXPECT_EQ(key->Place.Kind, 7);
  EXPECT_TRUE(key->Place.KeyWords);
  // Place.Text for a library element begins with its kind's label, here "NPC: ".
  EXPECT_EQ(key->Place.Text(), "NPC: " + npc->Name + ", key word hello line 1");

  // One unit checked again gives exactly that unit's problems of the whole check.
  TProjectChecker c(&FCatalogue);
  std::vector<std::string> whole, part;
  for (const TProblem &p : found)
    if (p.Unit == "map:Village") whole.push_back(p.Line);
  for (const TProblem &p : c.CheckMap(*village)) part.push_back(p.Line);
  EXPECT_EQ(whole, part);
}

// The names the maps refer to are judged as the maps are in memory: what the
// designer renamed or removed since the last save is no fault, and every map
// file that was read counts, whatever the letter case of its ending.
TEST_F(SampleProjectTest, MapNamesAreJudgedAsTheMapsAreInMemory) {
  // The same map under two endings: lose writes it under either name, so the check must read a
  // ".MAP" file too.
  const QString tarn = ProjectDir + "maps/Tarn.map", loud = ProjectDir + "maps/Tarn.MAP";
  const std::string original = ReadAllBytes(tarn);
  const auto lose = [&](const QString &file) {
    std::string bytes = original;
    const size_t at = bytes.find("Tarn gate");
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 9, "Tarn gaze");  // same length: the file's form stays intact
    // The ".map" copy is removed, so only the rewritten file holds the map when it is loaded
    // again.
    QFile::remove(tarn);
    WriteAllBytes(file, bytes);
    Load();
  };
  const std::string lost = "maps/Tarn.map: refers to the wall \"Tarn gaze\", which the library lacks";
  struct Case {
    const char *what;
    std::function<void()> change;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {"a wall renamed in memory", [] { Walls->Rename(Walls->IndexOfName("Tarn gate"), "Tarn portal"); }, {}},
      {"a wall removed in memory",
       [] {
         const int at = Walls->IndexOfName("Tarn gate");
         // RemoveFromMaps gets the wall's index while that index still names it, before Delete
         // takes the wall out of the list.
         RemoveFromMaps(clWalls, at);
         Walls->Delete(at);
       },
       {}},
      {"a name the file holds and the library lacks", [&] { lose(tarn); }, {lost}},
      {"the same in a file ending in .MAP", [&] { lose(loud); }, {lost}},
      {"a lost name the library has again",
       [&] {
         lose(tarn);
         // Giving another wall the lost name makes the map's reference good again, so nothing is
         // reported.
         Walls->Rename(Walls->IndexOfName("Crystal wall"), "Tarn gaze");
       },
       {}},
      {"a lost name once the map is saved",
       [&] {
         lose(tarn);
         // Saving writes the map from memory, and the file written this way gives no problem.
         static_cast<TMap *>(Maps->FindItem("Tarn"))->SaveToFile(tarn);
       },
       {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    // Every case starts again from the original file under ".map" only, freshly loaded, so no
    // change carries over into the next case.
    QFile::remove(loud);
    WriteAllBytes(tarn, original);
    Load();
    c.change();
    EXPECT_EQ(Lines(CheckAll()), c.expected);
  }
}

// A placed thing whose definition is missing is one error, not a second one
// for the same parameter's value.
TEST_F(SampleProjectTest, AMissingDefinitionIsOneError) {
  TItem *item = Village()->Items->Item(0);
  item->Params->SetValue("itemDef", "No such thing");
  // ParamChanged follows SetValue, so each element acts on the new value the way an edit would.
  item->ParamChanged("itemDef", "No such thing");
  TMonster *monster = Village()->Monsters->Monster(0);
  monster->Params->SetValue("1monsterDef", "No such beast");
  monster->ParamChanged("1monsterDef", "No such beast");
  TNPC *npc = PlacedNPCs->NPC(0);
  npc->Params->SetValue("1monsterDef", "No such beast");
  npc->ParamChanged("1monsterDef", "No such beast");
  const std::vector<std::string> found = Lines(CheckAll());
  // Exactly three lines, in this order: the item, the monster, then the placed NPC from
  // maps/defined.npcs.
  ASSERT_EQ(found.size(), 3u) << ::testing::PrintToString(found);
  EXPECT_NE(found[0].find("parameter \"itemDef\" names an item definition the library lacks"), std::string::npos) << found[0];
  EXPECT_NE(found[1].find("names the monster definition \"No such beast\""), std::string::npos) << found[1];
  EXPECT_NE(found[2].find("maps/defined.npcs: \"" + npc->Name + "\" parameter \"1monsterDef\" names the monster definition"),
            std::string::npos)
      << found[2];
}

// The whole check taken in pieces, with maps changed between them, ends with
// what one whole check of the result finds.
TEST_F(SampleProjectTest, ACheckInPiecesChecksAChangedMapAgain) {
  TProjectChecker checker(&FCatalogue);
  TProjectCheckRun run(checker);
  // The count is 7 + 1 + one piece per map + 1; the loop below stops with one piece left, which
  // the comment further down places after the maps: the placed NPCs.
  EXPECT_EQ(run.PieceCount(), 7 + 1 + Maps->Count() + 1);
  TMap *village = Village();
  while (run.PiecesWaiting() > 1) ASSERT_TRUE(run.CheckNext());  // every map checked
  village->CellRef(5, 6).ItemCount = 7;
  // MapChanged queues the map again, so two pieces wait: Village and the final one.
  run.MapChanged(village);
  EXPECT_EQ(run.PiecesWaiting(), 2);
  // A map made meanwhile is checked too, before the placed NPCs.
  TMap *made = static_cast<TMap *>(Maps->Add(TMap::CreateNew("Zenith", Maps.get(), 4, 4)));
  made->CellRef(1, 1).ItemCount = 2;
  // The new map is queued as well and is checked before the last piece.
  run.MapChanged(made);
  while (run.CheckNext()) {
  }
  EXPECT_TRUE(run.Done());
  EXPECT_EQ(Lines(run.Problems()), Lines(checker.CheckAll()));
  // Two problems: the bad item count on Village's cell [5,6] and the one on Zenith's cell [1,1].
  EXPECT_EQ(run.Problems().size(), 2u);
}

TEST_F(SampleProjectTest, UsagesOfAFloorAreItsCellsTheLairNamingItAndStringsInEvents) {
  // The floor of the village's first cell that has one.
  TMap *village = Village();
  // Floor values in cells are list index + 1, with 0 meaning no floor; the first nonzero one is
  // used.
  uint8_t value = 0;
  for (int x = 0; x < village->SizeX && !value; ++x)
    for (int y = 0; y < village->SizeY && !value; ++y) value = village->Cell(x, y).Floor;
  ASSERT_GT(value, 0);
  TListedItem *floor = Floors->Item(value - 1);
  // Counts every cell of every map that holds this floor, to match against the cell hits.
  int everywhere = 0;
  for (int m = 0; m < Maps->Count(); ++m)
    for (int x = 0; x < Maps->Map(m)->SizeX; ++x)
      for (int y = 0; y < Maps->Map(m)->SizeY; ++y) everywhere += Maps->Map(m)->Cell(x, y).Floor == value;
  TListedItem *rat = MonsterDefs->Item(0);
  rat->Params->SetValue("lair", floor->Name);
  village->Events->SetValue("onLook[1,1]", "map().cell(1, 1).setFloor(\"" + floor->Name + "\"); // " + floor->Name);

  const std::vector<TFoundPlace> found = FindUsages(2, *floor);
  int cellHits = 0;
  bool lair = false, code = false;
  for (const TFoundPlace &f : found) {
    if (f.Place.Spot == TProblemPlace::AtCell) {
      ++cellHits;
      // Each cell hit must point at a cell that really holds this floor; a hit on a map that
      // cannot be found compares 0 with the value and fails.
      EXPECT_EQ(Maps->FindItem(f.Place.Map) ? static_cast<TMap *>(Maps->FindItem(f.Place.Map))->Cell(f.Place.X, f.Place.Y).Floor : 0, value);
    }
    if (f.Place.Spot == TProblemPlace::AtParam && f.Place.Param == "lair") {
      lair = true;
      EXPECT_EQ(f.Place.Owner, TProblemPlace::Library);
      EXPECT_EQ(f.Place.Kind, 6);
      EXPECT_EQ(f.Place.Element, rat->Name);
    }
    if (f.Place.Spot == TProblemPlace::AtEvent) {
      EXPECT_FALSE(code) << "the comment naming it is no usage";
      code = true;
      EXPECT_EQ(f.Place.Event, "onLook[1,1]");
      EXPECT_EQ(f.Place.X, 1);
      EXPECT_EQ(f.Place.Line, 1);
      EXPECT_EQ(f.Place.Column, 27);
    }
  }
  EXPECT_EQ(cellHits, everywhere);
  EXPECT_TRUE(lair);
  EXPECT_TRUE(code);
  // The same name as a value of another kind's listed field is another thing.
  TListedItem *ceiling = Ceilings->Item(0);
  // The lair names a floor, so a ceiling search must not report it, even under the same name.
  for (const TFoundPlace &f : FindUsages(3, *ceiling)) EXPECT_NE(f.Place.Param, "lair");
}

TEST_F(SampleProjectTest, SearchFindsNamesValuesEventNamesAndCodeWithItsOptions) {
  struct Case {
    const char *text;
    bool caseSensitive, wholeWord;
    const char *expectWhat;  // part of one hit's note
    bool found;
  };
  // Matching ignores case unless asked; a whole-word search for "hang" misses "hangs"; event names
  // and element names are searched as well as code.
  const Case cases[] = {
      {"msgwelcome", false, false, "game.say(names.msgWelcome);", true},
      {"msgwelcome", true, false, "", false},
      {"onLook", true, false, "event onLook[9,3,3]", true},
      {"sign hangs", false, false, "game.say(\"A sign hangs by the door.\");", true},
      {"hang", false, true, "", false},
      {"hangs", false, true, "A sign hangs", true},
      {"Giant rat", false, false, "named Giant rat", true},
  };
  for (const Case &c : cases) {
    TSearchOptions o;
    o.CaseSensitive = c.caseSensitive;
    o.WholeWord = c.wholeWord;
    const auto hits = SearchProject(c.text, o);
    const bool any = std::any_of(hits.begin(), hits.end(), [&](const TFoundPlace &f) { return f.What.find(c.expectWhat) != std::string::npos; });
    EXPECT_EQ(any && !hits.empty(), c.found) << c.text;
    // The message with hits[0] is built only when the expectation fails, which happens only when
    // there is a hit.
    if (!c.found) EXPECT_TRUE(hits.empty()) << c.text << ": " << hits[0].What;
  }
  // A hit in code names its line and column.
  const auto hits = SearchProject("heal", TSearchOptions{});
  auto code = std::find_if(hits.begin(), hits.end(), [](const TFoundPlace &f) { return f.Place.Event == "onEnter[7,7]"; });
  ASSERT_NE(code, hits.end());
  EXPECT_EQ(code->Place.Line, 1);
  EXPECT_EQ(code->Place.Column, 8);
  EXPECT_EQ(code->Place.X, 7);
  // The limit.
  TSearchOptions few;
  // With a limit of 1, "e" matches more places than that, so one hit comes back and truncated is
  // set.
  few.Limit = 1;
  bool truncated = false;
  EXPECT_EQ(SearchProject("e", few, &truncated).size(), 1u);
  EXPECT_TRUE(truncated);
}

TEST_F(SampleProjectTest, ReplaceInAllMapsChangesEveryHoldingCellAndReportsTheBytes) {
  const int before = int(FindUsages(2, *Floors->Item(0)).size());
  // Cells hold index + 1, so replacing floor 0 with floor 1 turns every cell value 1 into 2, as
  // the loop below checks.
  std::vector<TCellReplacement> changes = ReplaceInAllMaps(2, 0, 1);
  int cells = 0;
  for (const TFoundPlace &f : FindUsages(2, *Floors->Item(0))) cells += f.Place.Spot == TProblemPlace::AtCell;
  EXPECT_EQ(cells, 0);
  EXPECT_GT(changes.size(), 0u);
  // Usages also count places other than cells, so the changed cells can be no more than all
  // usages.
  EXPECT_LE(int(changes.size()), before);
  for (const TCellReplacement &c : changes) {
    EXPECT_EQ(c.Before, 1);
    EXPECT_EQ(c.After, 2);
    EXPECT_TRUE(c.Map->Modified);
    EXPECT_EQ(c.Map->Cell(c.X, c.Y).Floor, 2);
  }
  // No cell holds floor 0 any more, so a second replacement changes nothing.
  EXPECT_TRUE(ReplaceInAllMaps(2, 1, 1).empty());
}

}  // namespace
