/*
 * Tests DiffDataFiles and its report texts on map and library files the editor model wrote from
 * GameDataFixture's level. Each case applies edits to the base map through Edited, reads both byte
 * strings back with Read, and compares the change texts. Further tests cover cells compared
 * through their element names when the name tables differ, no changes for equal bytes, library
 * element changes, LineDiff of TextConv output, and damaged files that must throw EFileError
 * naming the file.
 */
#include <gmock/gmock.h>

#include "gamedatafixture.h"
#include "world/textconv.h"

using ::testing::ElementsAreArray;
using GameDiff = GameDataFixture;

namespace {
// Name labels a failing case, Edit is applied to the base map, and Lines are the expected change
// texts in order.
struct DiffCase {
  const char *Name;
  TEdit Edit;
  std::vector<std::string> Lines;
};
}  // namespace

// Each edit made in the editor's model reads as the lines the report promises.
TEST_F(GameDiff, EditsOfAMapReadByNames) {
  // Cells are shown as (x,y) and wall sides as (x,y,side). A bound entry such as "light[3,4]" is
  // reported as its name at the bound position: "(3,4) light".
  const std::vector<DiffCase> cases = {
      {"floor", [](TMap &m) { m.CellRef(3, 4).Floor = 2; }, {"Tarn (3,4) floor: Cobbles -> Lava"}},
      {"wall side", [](TMap &m) { m.CellRef(3, 4).Wall[1] = 1; }, {"Tarn (3,4,1) wall: none -> Brick"}},
      {"wall removed", [](TMap &m) { m.CellRef(0, 0).Wall[0] = 0; }, {"Tarn (0,0,0) wall: Brick -> none"}},
      {"orientation", [](TMap &m) { m.CellRef(1, 1).Orientation = 3; }, {"Tarn (1,1) orientation: 1 -> 3"}},
      {"item moved", [](TMap &m) { m.MoveItem(m.Items->Item(0), 5, 2); }, {"Tarn item Torch moved (2,2) -> (5,2)"}},
      {"item parameter",
       [](TMap &m) { m.Items->Item(1)->Params->SetValue("visible", "F"); },
       {"Tarn (4,1) item Key: visible added F"}},
      {"item added", [](TMap &m) { m.AddItem(static_cast<TItemDef *>(ItemDefs->Item(1)), 0, 0); },
       {"Tarn (0,0) item Key added"}},
      {"item removed", [](TMap &m) { m.Items->Delete(0); m.RecountItems(); }, {"Tarn (2,2) item Torch removed"}},
      {"monster area",
       [](TMap &m) { m.Monsters->Monster(0)->Params->SetValue("sizeX", "2"); },
       {"Tarn (3,3) monster Orc: sizeX added 2"}},
      {"monster moved", [](TMap &m) { m.Monsters->Monster(0)->SetPosition(1, 0); },
       {"Tarn monster Orc moved (3,3) -> (1,0)"}},
      {"map parameter", [](TMap &m) { m.MapParams().SetValue("darkness", "1"); }, {"Tarn darkness: 0 -> 1"}},
      {"bound parameter", [](TMap &m) { Entry(m.MapParams(), "light[3,4]")->Value = "7"; },
       {"Tarn (3,4) light: 5 -> 7"}},
      {"bound entry added", [](TMap &m) { m.MapParams().AddPar("trap", "1", "[1,2,3]"); },
       {"Tarn (1,2,3) trap added 1"}},
      {"event code", [](TMap &m) { Entry(m.MapEvents(), "onEnter")->Value = "say(1)\r\nsay(9)\r\nsay(3)"; },
       {"Tarn event onEnter: code changed"}},
      {"bound event removed", [](TMap &m) { m.MapEvents().Delete(m.MapEvents().IndexOfName("onStep[2,2]")); },
       {"Tarn (2,2) event onStep removed"}},
      {"size", [](TMap &m) { m.Resize(7, 5); }, {"Tarn size: 6 x 5 -> 7 x 5"}},
  };
  for (const DiffCase &c : cases) {
    const std::string after = Edited({c.Edit});
    std::vector<std::string> lines;
    // Read picks the file kind from the default name Tarn.map.
    for (const TDataChange &ch : DiffDataFiles(Read(Base), Read(after))) lines.push_back(ch.Text);
    EXPECT_THAT(lines, ElementsAreArray(c.Lines)) << c.Name;
  }
}

// Code changes list only the differing lines, the old one with "- " and the new one with "+ ".
TEST_F(GameDiff, EventCodeChangeIsALineDiff) {
  const std::string after = Edited({[](TMap &m) { Entry(m.MapEvents(), "onEnter")->Value = "say(1)\r\nsay(9)\r\nsay(3)"; }});
  const auto changes = DiffDataFiles(Read(Base), Read(after));
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_THAT(changes[0].Lines, ElementsAreArray({"- say(2)", "+ say(9)"}));
}

// A new element first in the scan order renumbers every name of the table: the
// cells that kept their element are equal all the same.
TEST_F(GameDiff, DifferentNameTablesCompareByNames) {
  const std::string after = Edited({[](TMap &m) { m.CellRef(0, 0).Floor = 3; }});
  const TDataFile a = Read(Base), b = Read(after);
  // Grass at (0,0) is met first in the scan, so index 1 names another element and (5,4), still
  // Cobbles, is stored under another number; only the real change is reported.
  ASSERT_NE(a.Map.Names[1], b.Map.Names[1]);
  ASSERT_NE(a.Map.Cell(5, 4)[cfFloor], b.Map.Cell(5, 4)[cfFloor]);
  std::vector<std::string> lines;
  for (const TDataChange &ch : DiffDataFiles(a, b)) lines.push_back(ch.Text);
  EXPECT_THAT(lines, ElementsAreArray({"Tarn (0,0) floor: Cobbles -> Grass"}));
}

TEST_F(GameDiff, SameBytesAreNoDifference) {
  EXPECT_TRUE(DiffDataFiles(Read(Base), Read(Edited({}))).empty());
}

// Each wall has its own look, so a changed name with equal content reads as a rename. A renamed
// element whose pattern also changed reads as removed and added. Changes come first, then renames,
// removals and additions.
TEST_F(GameDiff, LibraryElementsAddedRemovedRenamedChanged) {
  auto lib = [](std::initializer_list<std::function<void(TWalls &)>> edits) {
    TWalls walls;
    for (const char *n : {"Tarn gate", "Brick", "Stone"}) {
      auto *e = static_cast<TListedItem *>(walls.Add(walls.NewItem()));
      e->Name = n;
      e->Params->SetValue("hitPoints", "0");
      e->Params->SetValue("look", n);  // no two elements alike: a rename is unambiguous
      e->Pattern[0][0] = 1;
    }
    for (auto &e : edits) e(walls);
    TZQFileStream s{TInMemory{}};
    walls.SaveToStream(s);
    return s.Bytes();
  };
  const std::string before = lib({});
  const std::string after = lib({[](TWalls &w) { w.Item(0)->Params->SetValue("hitPoints", "7"); },
                                 [](TWalls &w) { w.Item(0)->Pattern[2][3] = 2; },
                                 [](TWalls &w) { w.Rename(1, "Red brick"); w.Item(1)->Pattern[0][0] = 5; },
                                 [](TWalls &w) { w.Rename(2, "Grey stone"); },
                                 [](TWalls &w) { w.Add(w.NewItem())->Name = "New"; }});
  std::vector<std::string> lines;
  const auto changes = DiffDataFiles(Read(before, "walls.zq7"), Read(after, "walls.zq7"));
  for (const TDataChange &ch : changes) lines.push_back(ch.Text);
  EXPECT_THAT(lines, ElementsAreArray({"walls.zq7 Tarn gate: pattern changed", "walls.zq7 Tarn gate: hitPoints 0 -> 7",
                                       "walls.zq7 Stone renamed to Grey stone", "walls.zq7 Brick removed",
                                       "walls.zq7 Red brick added", "walls.zq7 New added"}));
  EXPECT_THAT(changes[0].Lines, ElementsAreArray({"line 2: #00000000000 -> #00020000000"}));
}

TEST_F(GameDiff, TextConvLinesMoveOneAtATime) {
  const std::string before = TextConv(Read(Base));
  // TextConv writes one line per fact, so one floor change is one removed and one added line.
  const std::string after = TextConv(Read(Edited({[](TMap &m) { m.CellRef(3, 4).Floor = 2; }})));
  EXPECT_THAT(LineDiff(before, after),
              ElementsAreArray({"- cell (3,4) floor \"Cobbles\"", "+ cell (3,4) floor \"Lava\""}));
  EXPECT_NE(before.find("item \"Torch\" (2,2)\n  param \"itemDef\" = \"Torch\"\n"), std::string::npos);
  EXPECT_NE(before.find("event \"onEnter\"\n  | say(1)\n  | say(2)\n  | say(3)\n"), std::string::npos);
}

// Damaged bodies are errors naming the file, never half-read data.
TEST_F(GameDiff, DamagedFilesNameTheFile) {
  // Cuts after 1 and 20 bytes and one byte short of the end.
  for (size_t cut : {size_t(1), size_t(20), Base.size() - 1}) {
    try {
      Read(Base.substr(0, cut));
      ADD_FAILURE() << "cut at " << cut;
    } catch (const EFileError &e) {
      EXPECT_THAT(e.what(), ::testing::HasSubstr("Tarn.map")) << cut;
    }
  }
  // A trailing byte after a whole map is an error too.
  EXPECT_THROW(Read(Base + "x"), EFileError);
  EXPECT_THROW(Read("abc", "walls.zq7"), EFileError) << "a token file cut inside a record";
}
