/*
 * Tests a rectangle of map cells being copied into a TMapRegion together with its items, monsters,
 * NPCs, events and map parameters, then turned or flipped and pasted onto maps with the cell
 * layers, places and names it carries. The Region fixture builds one furnished room on a 10 x 10
 * map, and most tests copy it with CopyRegion, then compare whole map files and the placed-NPC
 * list byte for byte before and after a paste, clear, undo or redo. Paste reports count what falls
 * outside the map, what a cell or list cannot take, name clashes and elements missing from the
 * target project. The last part feeds the clipboard reader hand-made byte forms and checks the
 * message each refusal carries.
 */
#include <QMimeData>
#include <functional>

#include "mapfixture.h"
#include "platform/savefile.h"
#include "world/regionclipboard.h"
#include "world/regionedit.h"
#include "world/tmapevents.h"

namespace {
// A room of 4 x 4 cells at columns 2..5, rows 3..6 of a 10 x 10 map: walls on
// its edges, floors, an object facing right, items (one hidden under the
// object), a monster 2 x 1, an NPC, events on a cell and on a wall side, a map
// parameter of a cell. Nothing of the map lies outside the room.
class Region : public MapFixture {
protected:
  // The definition lists are filled by name; a cell value 1 or 2 picks the first or second name,
  // and 0 leaves the layer empty. The placed-NPC list is made anew for each test, so a count of 1
  // means only the room's NPC.
  void SetUp() override {
    MapFixture::SetUp();
    NPCDefs = std::make_unique<TNPCsDef>();
    PlacedNPCs = std::make_shared<TNPCsList>();
    Fill(*Walls, {"Stone", "Brick"});
    Fill(*Floors, {"Sand", "Slate"});
    Fill(*Ceilings, {"Beam"});
    Fill(*Objects, {"Chest", "Lever"});
    Fill(*ItemDefs, {"Sword", "Key"});
    Fill(*MonsterDefs, {"Orc"});
    Fill(*NPCDefs, {"Smith"});
  }

  // The name is written into the NPC's map parameter as well, so the NPC belongs to the map it is
  // built for. Modified is reset at the end, so a test can see when a paste or clear sets it.
  std::unique_ptr<TMap> Room(const std::string &name = "src") {
    auto map = TMap::CreateNew(name, Maps.get(), 10, 10);
    for (int x = 2; x <= 5; ++x)
      for (int y = 3; y <= 6; ++y) {
        TMapCell &c = map->CellRef(x, y);
        // The floors alternate: (2,3) has 5 as its sum, which is odd, so it takes 1; (2,4) takes
        // 2.
        c.Floor = (x + y) % 2 ? 1 : 2;
        c.Ceiling = 1;
        // Row 6 is the room's highest row and its top edge, so side 0 is the top; side 1 is the
        // right.
        if (y == 6) c.Wall[0] = 1;
        if (x == 5) c.Wall[1] = 2;
      }
    map->CellRef(3, 4).Object = 2;
    map->CellRef(3, 4).Orientation = 1;
    map->AddItem(ItemDefs->Element(0), 2, 3);
    map->AddItem(ItemDefs->Element(1), 3, 4);  // under the object: hidden
    map->AddItem(ItemDefs->Element(0), 2, 3);
    // The orc stands on (4,5); sizeX 1 makes it two cells wide, (4,5) and (5,5), once ApplyParams
    // reads the parameter.
    TMonster *orc = map->AddMonster(MonsterDefs->Element(0), 4, 5);
    orc->Params->SetValue("sizeX", "1");
    orc->ApplyParams();
    orc->Events->SetValue("onDie", "drop(key)");
    auto npc = std::make_unique<TNPC>("NPC", PlacedNPCs.get());
    npc->Name = "Bram";
    for (auto [n, v] : {std::pair<const char *, const char *>{"1monsterDef", "Orc"}, {"map", name.c_str()}, {"x", "5"},
                        {"y", "6"}, {"npcDef", "Smith"}})
      npc->Params->SetValue(n, v);
    npc->KeyWords->SetValue("hello", "say(hi)");
    npc->ApplyParams();
    PlacedNPCs->Add(std::move(npc));
    // A place is added to the name, so the map lists these as open[3,4] and hit[5,6,1].
    map->Events->AddPar("open", "door(1)", CellPlace(3, 4));
    map->Events->AddPar("hit", "ouch()", SidePlace(5, 6, 1));
    map->Params->AddPar("light", "3", CellPlace(2, 6));
    map->Modified = false;
    return map;
  }
  // Columns 2..5 and rows 3..6, the whole room and nothing else.
  static TCellRange RoomRange() { return TCellRange{2, 5, 3, 6}; }

  // The placed NPCs are kept outside the map file, so tests compare their saved bytes as well to
  // cover NPC changes.
  static std::string SaveNPCs() {
    TZQFileStreamBinary s{TInMemory{}};
    PlacedNPCs->SaveToStream(s);
    return s.Bytes();
  }
  static std::vector<std::string> Names(const TParList &list) {
    std::vector<std::string> names;
    for (int i = 0; i < list.Count(); ++i) names.push_back(list.Par(i)->Name);
    return names;
  }
  static TPasteResult Paste(const TMapRegion &r, TMap &map, int left, int top, TNameClash clash = TNameClash::KeepBoth,
                            const TMissingQuestion &missing = nullptr) {
    return PasteRegion(r, map, left, top, clash, missing);
  }
};

TEST_F(Region, CopyThenPasteOntoAnotherMapIsTheSameRoomByteForByte) {
  auto src = Room("src");
  const TMapRegion region = CopyRegion(*src, RoomRange());
  EXPECT_EQ(region.Width, 4);
  EXPECT_EQ(region.Height, 4);
  EXPECT_EQ(region.Items.size(), 3u);
  EXPECT_EQ(region.Monsters.size(), 1u);
  EXPECT_EQ(region.NPCs.size(), 1u);
  EXPECT_EQ(region.Events.size(), 2u);
  EXPECT_EQ(region.Params.size(), 1u);

  // Pasted where it was, onto an empty map of another name: the map file is
  // the same, and the NPC stands on the new map under a free name.
  auto dst = TMap::CreateNew("dst", Maps.get(), 10, 10);
  // The top-left argument is the room's top-left cell (2,6), since row 6 is its highest row, so
  // every cell lands where it was and the two map files match.
  const TPasteResult r = Paste(region, *dst, 2, 6);
  ASSERT_TRUE(r.Change);
  EXPECT_EQ(Save(*dst), Save(*src));
  EXPECT_EQ(dst->Cell(3, 4).ItemCount, 1);
  EXPECT_EQ(dst->Cell(2, 3).ItemCount, 2);
  EXPECT_TRUE(dst->Modified);
  ASSERT_EQ(PlacedNPCs->Count(), 2);
  const TNPC *copy = PlacedNPCs->NPC(1);
  // Bram is already taken by the source room's NPC, so the copy gets the first free numbered name.
  EXPECT_EQ(copy->Name, "Bram_2");
  EXPECT_EQ(copy->Params->GetValue("map"), "dst");
  EXPECT_EQ(copy->KeyWords->GetValue("hello"), "say(hi)");
  EXPECT_EQ(r.Report.NPCsRenamed, 1);
  // The one message is about the rename.
  EXPECT_EQ(r.Report.Messages().size(), 1u);

  // Elsewhere: everything moves by the same offset, events take their new place.
  auto moved = TMap::CreateNew("moved", Maps.get(), 10, 10);
  Paste(region, *moved, 0, 9);  // room's top-left (2,6) lands on (0,9): offset (-2,+3)
  EXPECT_EQ(moved->Cell(1, 7).Object, 2);
  EXPECT_EQ(moved->Cell(1, 7).Orientation, 1);
  EXPECT_EQ(moved->Cell(3, 9).Wall[1], 2);
  ASSERT_EQ(moved->Items->Count(), 3);
  // Item 1 is the hidden key: (3,4) moved by (-2,+3) is (1,7), and it stays hidden.
  EXPECT_EQ(moved->Items->Item(1)->X, 1);
  EXPECT_EQ(moved->Items->Item(1)->Y, 7);
  EXPECT_EQ(moved->Items->Item(1)->Params->GetValue("visible"), "F");
  EXPECT_EQ(moved->Items->Item(1)->Def, ItemDefs->Element(1));
  const TMonster *orc = moved->Monsters->Monster(0);
  // The orc's two cells (4,5)-(5,5) move to (2,8)-(3,8); its x and y parameters follow the left
  // and top of that area.
  EXPECT_EQ(orc->Area, (TArea{2, 8, 3, 8}));
  EXPECT_EQ(orc->Params->GetValue("x"), "2");
  EXPECT_EQ(orc->Params->GetValue("y"), "8");
  EXPECT_EQ(orc->Events->GetValue("onDie"), "drop(key)");
  EXPECT_EQ(Names(*moved->Events), (std::vector<std::string>{"open[1,7]", "hit[3,9,1]"}));
  EXPECT_EQ(moved->Events->GetValue("hit[3,9,1]"), "ouch()");
  EXPECT_EQ(moved->Params->GetValue("light[0,9]"), "3");
  // The NPC moves from (5,6) to (3,9), and Bram and Bram_2 being taken, it becomes Bram_3.
  EXPECT_EQ(PlacedNPCs->NPC(2)->Area, (TArea{3, 9, 3, 9}));
  EXPECT_EQ(PlacedNPCs->NPC(2)->Name, "Bram_3");
}

TEST_F(Region, EmptyLayersOfTheRegionLeaveTheTargetsAlone) {
  auto src = TMap::CreateNew("src", Maps.get(), 4, 4);
  src->CellRef(0, 0).Floor = 1;  // only a floor
  auto dst = TMap::CreateNew("dst", Maps.get(), 4, 4);
  TMapCell &t = dst->CellRef(1, 1);
  t.Wall[2] = 2, t.Ceiling = 1, t.Object = 1, t.Orientation = 3;
  // A one-cell region pasted on (1,1): only its floor is set, and its empty wall, ceiling and
  // object layers leave the target's values in place.
  Paste(CopyRegion(*src, TCellRange{0, 0, 0, 0}), *dst, 1, 1);
  const TMapCell &c = dst->Cell(1, 1);
  EXPECT_EQ(c.Floor, 1);
  EXPECT_EQ(c.Wall[2], 2);
  EXPECT_EQ(c.Ceiling, 1);
  EXPECT_EQ(c.Object, 1);
  EXPECT_EQ(c.Orientation, 3);
}

// A 3 x 2 region whose top-left cell (0,1) holds a wall on side 1 (right), an
// object facing side 1, the event hit[0,1,1] and a monster covering (0,1)-(1,1).
struct TTurnCase {
  // Test name, the turn to apply, the region's size after it, the cell and side where the wall,
  // object and event should land, and the monster's expected area.
  const char *Name;
  std::function<void(TMapRegion &)> Turn;
  int Width, Height;
  int X, Y, Side;  // where the cell's wall, object and event land
  TArea Monster;
};

class RegionTurn : public Region, public ::testing::WithParamInterface<TTurnCase> {};

TEST_P(RegionTurn, WallsObjectsEventsAndAreasTurnWithTheCells) {
  const TTurnCase &tc = GetParam();
  auto src = TMap::CreateNew("src", Maps.get(), 3, 2);
  src->CellRef(0, 1).Wall[1] = 1;
  src->CellRef(0, 1).Object = 1;
  src->CellRef(0, 1).Orientation = 1;
  src->Events->AddPar("hit", "ouch()", SidePlace(0, 1, 1));
  TMonster *m = src->AddMonster(MonsterDefs->Element(0), 0, 1);
  m->Params->SetValue("sizeX", "1");
  m->ApplyParams();
  // The monster covers (0,1)-(1,1), the top row's left two cells.
  TMapRegion region = CopyRegion(*src, TCellRange::Whole(3, 2));
  tc.Turn(region);
  EXPECT_EQ(region.Width, tc.Width);
  EXPECT_EQ(region.Height, tc.Height);

  auto dst = TMap::CreateNew("dst", Maps.get(), 5, 5);
  Paste(region, *dst, 0, tc.Height - 1);  // region cell (x, y) lands on map cell (x, y)
  const TMapCell &c = dst->Cell(tc.X, tc.Y);
  // Exactly one wall side is set, the one the turn carries side 1 to.
  for (int s = 0; s < 4; ++s) EXPECT_EQ(c.Wall[s], s == tc.Side ? 1 : 0) << "side " << s;
  EXPECT_EQ(c.Object, 1);
  // The object's facing turns by the same rule as the wall's side.
  EXPECT_EQ(c.Orientation, tc.Side);
  EXPECT_EQ(Names(*dst->Events), std::vector<std::string>{"hit" + SidePlace(tc.X, tc.Y, tc.Side)});
  ASSERT_EQ(dst->Monsters->Count(), 1);
  const TMonster *pasted = dst->Monsters->Monster(0);
  EXPECT_EQ(pasted->Area, tc.Monster);
  // A size of 0 may be left unset, as a freshly placed monster has it.
  auto size = [pasted](const char *name) {
    const std::string v = pasted->Params->GetValue(name);
    return v.empty() ? std::string("0") : v;
  };
  // A size is the area's extent minus one cell: clockwise gives {1,1,1,2}, so sizeX 0 and sizeY 1.
  EXPECT_EQ(size("sizeX"), std::to_string(tc.Monster.Right - tc.Monster.Left));
  EXPECT_EQ(size("sizeY"), std::to_string(tc.Monster.Bottom - tc.Monster.Top));
  // The file reads back to the same monster.
  EXPECT_EQ(Load(Save(*dst))->Monsters->Monster(0)->Area, tc.Monster);
}

// Clockwise turns 3 x 2 into 2 x 3, and the top-left cell (0,1) becomes the top-right (1,2).
// Counter-clockwise takes it to (0,0) with its right side on the top, 0. Left-right moves it to
// (2,1) with the wall on the left, 3. Top-bottom moves it to (0,0) and leaves the side as it was.
INSTANTIATE_TEST_SUITE_P(
    Turns, RegionTurn,
    ::testing::Values(
        // Clockwise: the top edge becomes the right edge, side 1 (right) becomes 2 (bottom).
        TTurnCase{"Clockwise", [](TMapRegion &r) { r.RotateClockwise(); }, 2, 3, 1, 2, 2, TArea{1, 1, 1, 2}},
        TTurnCase{"CounterClockwise", [](TMapRegion &r) { r.RotateCounterClockwise(); }, 2, 3, 0, 0, 0,
                  TArea{0, 0, 0, 1}},
        TTurnCase{"LeftRight", [](TMapRegion &r) { r.FlipLeftRight(); }, 3, 2, 2, 1, 3, TArea{1, 1, 2, 1}},
        TTurnCase{"TopBottom", [](TMapRegion &r) { r.FlipTopBottom(); }, 3, 2, 0, 0, 1, TArea{0, 0, 1, 0}}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST_F(Region, TurnsUndoThemselves) {
  auto src = Room();
  // A 4 x 5 region makes each rotation swap width and height, so a turn that lost the swap would
  // fail the comparison.
  const TMapRegion region = CopyRegion(*src, TCellRange{2, 5, 3, 7});  // 4 x 5: not square
  const std::vector<std::pair<const char *, std::function<void(TMapRegion &)>>> cases = {
      {"four clockwise turns", [](TMapRegion &r) { for (int i = 0; i < 4; ++i) r.RotateClockwise(); }},
      {"clockwise then back", [](TMapRegion &r) { r.RotateClockwise(), r.RotateCounterClockwise(); }},
      {"two left-right flips", [](TMapRegion &r) { r.FlipLeftRight(), r.FlipLeftRight(); }},
      {"two top-bottom flips", [](TMapRegion &r) { r.FlipTopBottom(), r.FlipTopBottom(); }},
      {"both flips are a half turn", [](TMapRegion &r) {
         // Two flips are a half turn, so two clockwise turns after them bring the region back.
         r.FlipLeftRight(), r.FlipTopBottom(), r.RotateClockwise(), r.RotateClockwise();
       }}};
  for (const auto &[name, turn] : cases) {
    TMapRegion r = region;
    turn(r);
    EXPECT_TRUE(r == region) << name;
  }
}

TEST_F(Region, PasteOverTheMapsEdgeIsCutAndReported) {
  auto src = Room();
  const TMapRegion region = CopyRegion(*src, RoomRange());
  auto dst = TMap::CreateNew("dst", Maps.get(), 10, 10);
  // Top-left on (8,8): columns 8..11, rows 5..8; columns 10 and 11 lie beyond.
  const TPasteReport check = CheckPaste(region, *dst, 8, 8, TNameClash::KeepBoth);
  const std::string before = Save(*dst);
  const TPasteResult r = Paste(region, *dst, 8, 8);
  // Columns 10 and 11 over four rows give 8 cells outside.
  EXPECT_EQ(r.Report.CellsOutside, 8);
  EXPECT_EQ(r.Report.ItemsOutside, 0);
  // The orc stood at room cell (2,2) -> (10,7): beyond. The NPC at (3,3) -> (11,8) too.
  EXPECT_EQ(r.Report.MonstersOutside, 1);
  EXPECT_EQ(r.Report.NPCsOutside, 1);
  EXPECT_EQ(r.Report.EntriesOutside, 1);  // hit[5,6,1] -> column 11
  // All three items land inside: (2,3) goes to (8,5) and (3,4) to (9,6).
  EXPECT_EQ(dst->Items->Count(), 3);
  EXPECT_EQ(Names(*dst->Events), std::vector<std::string>{"open[9,6]"});
  // The room's top wall at (3,6) lands on (9,8).
  EXPECT_EQ(dst->Cell(9, 8).Wall[0], 1);
  EXPECT_FALSE(r.Report.Clean());
  // Four counts are not zero, cells, monsters, NPCs and entries, and each gives one message.
  EXPECT_EQ(r.Report.Messages().size(), 4u);
  // The check said the same and changed nothing.
  EXPECT_EQ(check.CellsOutside, 8);
  EXPECT_EQ(check.MonstersOutside, 1);
  EXPECT_EQ(check.EntriesOutside, 1);
  // Undo must restore the map file byte for byte, including the cut parts.
  r.Change->Undo();
  EXPECT_EQ(Save(*dst), before);

  // Below and left of the map: a monster reaching onto the map is cut to it.
  auto low = TMap::CreateNew("low", Maps.get(), 10, 10);
  // The offset is (-5,-4). The orc's cells (4,5)-(5,5) land on (-1,1)-(0,1) and are cut to (0,1),
  // so sizeX becomes 0. Items at (2,3) and (3,4) fall on (-3,-1) and (-2,0), and all three are
  // outside.
  const TPasteResult cut = Paste(region, *low, -3, 2);  // room (2,2) -> (-1, 1); orc covers -1..0
  EXPECT_EQ(cut.Report.MonstersCut, 1);
  ASSERT_EQ(low->Monsters->Count(), 1);
  EXPECT_EQ(low->Monsters->Monster(0)->Area, (TArea{0, 1, 0, 1}));
  EXPECT_EQ(low->Monsters->Monster(0)->Params->GetValue("sizeX"), "0");
  EXPECT_EQ(cut.Report.ItemsOutside, 3);
}

TEST_F(Region, ItemsBeyondACellsLimitAreLeftOutAndCounted) {
  auto src = TMap::CreateNew("src", Maps.get(), 2, 2);
  for (int i = 0; i < 3; ++i) src->AddItem(ItemDefs->Element(0), 1, 1);
  const TMapRegion region = CopyRegion(*src, TCellRange::Whole(2, 2));
  auto dst = TMap::CreateNew("dst", Maps.get(), 2, 2);
  // The target cell already holds 254 items; of the three pasted ones only one fits under 255 and
  // two are counted.
  for (int i = 0; i < 254; ++i) dst->AddItem(ItemDefs->Element(1), 1, 1);
  const TPasteResult r = Paste(region, *dst, 0, 1);
  EXPECT_EQ(r.Report.ItemsOverLimit, 2);
  EXPECT_EQ(dst->Items->Count(), 255);
  EXPECT_EQ(dst->Cell(1, 1).ItemCount, 255);
  EXPECT_EQ(r.Report.Messages(), std::vector<std::string>{"2 items left out: a cell holds at most 255 items."});
}

TEST_F(Region, AFullListTakesNoMore) {
  // A map file counts its monsters in 16 bits: a paste never makes it unsaveable.
  auto src = TMap::CreateNew("src", Maps.get(), 2, 2);
  for (int i = 0; i < 3; ++i) src->AddMonster(MonsterDefs->Element(0), 1, 1);
  auto dst = TMap::CreateNew("dst", Maps.get(), 2, 2);
  // Filled to 65534 monsters, one short of the 16-bit limit, so one of the three pasted monsters
  // fits and two are counted.
  for (int i = 0; i < 65534; ++i)
    dst->Monsters->Add(std::make_unique<TMonster>("monster", dst->Monsters.get(), TListedItem::TNoDefaults{}));
  const TPasteResult r = Paste(CopyRegion(*src, TCellRange::Whole(2, 2)), *dst, 0, 1);
  EXPECT_EQ(r.Report.ListsFull, 2);
  EXPECT_EQ(dst->Monsters->Count(), 65535);
  EXPECT_NO_THROW(Save(*dst));
}

TEST_F(Region, EventNameClashesAreReplacedOrKeptWithANumber) {
  auto src = Room();
  const TMapRegion region = CopyRegion(*src, RoomRange());
  struct TCase {
    TNameClash Clash;
    std::vector<std::string> Names;
    std::vector<std::string> Values;
  };
  // With Replace the clashing OPEN entry is removed and the region's open is added. With KeepBoth
  // it stays and the pasted entry takes the next free number; open_2 is taken, so open_3.
  const TCase cases[] = {
      {TNameClash::Replace, {"open_2[3,4]", "open[3,4]", "hit[5,6,1]"}, {"mine", "door(1)", "ouch()"}},
      {TNameClash::KeepBoth,
       {"OPEN[3,4]", "open_2[3,4]", "open_3[3,4]", "hit[5,6,1]"},
       {"old", "mine", "door(1)", "ouch()"}},
  };
  for (const TCase &tc : cases) {
    auto dst = TMap::CreateNew("dst", Maps.get(), 10, 10);
    // Clashes ignore letter case, so OPEN at the same cell clashes with the region's open[3,4].
    dst->Events->AddPar("OPEN", "old", CellPlace(3, 4));  // the same name, other letter case
    dst->Events->AddPar("hit", "mine", "");                  // the whole map's: no clash
    dst->Events->AddPar("open_2", "mine", CellPlace(3, 4));
    const std::string before = Save(*dst);
    EXPECT_EQ(CheckPaste(region, *dst, 2, 6, tc.Clash).EventClashes, 1);
    EXPECT_EQ(Save(*dst), before);
    const TPasteResult r = Paste(region, *dst, 2, 6, tc.Clash);
    EXPECT_EQ(r.Report.EventClashes, 1);
    std::vector<std::string> names, values;
    for (int i = 0; i < dst->Events->Count(); ++i)
      if (dst->Events->Par(i)->Name != "hit") {
        names.push_back(dst->Events->Par(i)->Name);
        values.push_back(dst->Events->Par(i)->Value);
      }
    EXPECT_EQ(names, tc.Names);
    EXPECT_EQ(values, tc.Values);
    r.Change->Undo();
    EXPECT_EQ(Save(*dst), before);
  }
}

TEST_F(Region, MissingElementsAreAskedOnceAndReplacedOrCancelled) {
  auto src = Room();
  const TMapRegion region = CopyRegion(*src, RoomRange());
  // Another project: no "Slate" floor, no "Key" item, no "Smith" NPC definition.
  Floors = std::make_unique<TFloors>();
  Fill(*Floors, {"Sand", "Marble"});
  ItemDefs = std::make_unique<TItemsDef>();
  Fill(*ItemDefs, {"Sword"});
  NPCDefs = std::make_unique<TNPCsDef>();
  auto dst = TMap::CreateNew("dst", Maps.get(), 10, 10);
  const std::vector<TMissingElement> missing{{kiFloors, "Slate"}, {kiItems, "Key"}, {kiNPCs, "Smith"}};
  EXPECT_EQ(CheckPaste(region, *dst, 2, 6, TNameClash::KeepBoth).Missing, missing);

  // Cancel at the second question: nothing changed.
  const std::string before = Save(*dst), npcsBefore = SaveNPCs();
  std::vector<TMissingElement> asked;
  auto cancel = [&](const TMissingElement &m) {
    asked.push_back(m);
    // Cancel on the second question; the first answer None is undone along with everything else.
    return TMissingAnswer{asked.size() == 2 ? TMissingAnswer::Cancel : TMissingAnswer::None, -1};
  };
  const TPasteResult cancelled = Paste(region, *dst, 2, 6, TNameClash::KeepBoth, cancel);
  EXPECT_TRUE(cancelled.Report.Cancelled);
  EXPECT_FALSE(cancelled.Change);
  EXPECT_EQ(asked.size(), 2u);
  EXPECT_EQ(Save(*dst), before);
  EXPECT_EQ(SaveNPCs(), npcsBefore);
  EXPECT_FALSE(dst->Modified);

  // Slate becomes Marble, the key stays out, the NPC keeps no definition.
  asked.clear();
  auto answer = [&](const TMissingElement &m) {
    asked.push_back(m);
    // Use 1 picks index 1 of the new floors, Marble; since the list has the same position as Slate
    // had, every cell keeps its value.
    if (m.Kind == kiFloors) return TMissingAnswer{TMissingAnswer::Use, 1};
    return TMissingAnswer{TMissingAnswer::None, -1};
  };
  const TPasteResult r = Paste(region, *dst, 2, 6, TNameClash::KeepBoth, answer);
  EXPECT_EQ(asked, missing);  // each once, although Slate lies on 8 cells
  for (int x = 2; x <= 5; ++x)
    for (int y = 3; y <= 6; ++y) EXPECT_EQ(dst->Cell(x, y).Floor, (x + y) % 2 ? 1 : 2) << x << "," << y;
  EXPECT_EQ(Save(*dst).find("Slate"), std::string::npos);
  EXPECT_EQ(dst->Items->Count(), 2);
  // The NPC names the Smith definition, which no longer exists, so it is left out and the list
  // still holds only the room's NPC.
  EXPECT_EQ(r.Report.LeftOutByMissing, 2);  // the key, and the NPC naming Smith
  EXPECT_EQ(PlacedNPCs->Count(), 1);
}

TEST_F(Region, ClearTakesTheRoomAndUndoBringsItBackByteForByte) {
  auto map = Room();
  // Things outside the range stay: an item, an event of another cell, the map's own event.
  map->AddItem(ItemDefs->Element(0), 0, 0);
  map->Events->AddPar("far", "x()", CellPlace(9, 9));
  map->Events->AddPar("start", "go()", "");
  map->Modified = false;
  const std::string before = Save(*map), npcsBefore = SaveNPCs();
  // Index 3 is the item added at (0,0) after the room's three; the pointer shows the same object
  // survives the clear.
  TItem *kept = map->Items->Item(3);

  std::unique_ptr<TRegionChange> change = ClearRegion(*map, RoomRange());
  const std::string cleared = Save(*map);
  for (int x = 2; x <= 5; ++x)
    for (int y = 3; y <= 6; ++y) {
      const TMapCell &c = map->Cell(x, y);
      // The sum covers only wall sides 0 and 1 because the room sets only those.
      EXPECT_EQ(c.Floor + c.Ceiling + c.Object + c.Orientation + c.Wall[0] + c.Wall[1] + c.ItemCount, 0);
    }
  EXPECT_EQ(map->Items->Count(), 1);
  EXPECT_EQ(map->Items->Item(0), kept);
  EXPECT_EQ(map->Monsters->Count(), 0);
  EXPECT_EQ(PlacedNPCs->Count(), 0);
  EXPECT_EQ(Names(*map->Events), (std::vector<std::string>{"far[9,9]", "start"}));
  EXPECT_EQ(map->Params->IndexOfName("light[2,6]"), -1);
  EXPECT_TRUE(map->Modified);

  change->Undo();
  EXPECT_EQ(Save(*map), before);
  EXPECT_EQ(SaveNPCs(), npcsBefore);
  EXPECT_EQ(map->Cell(2, 3).ItemCount, 2);
  change->Redo();
  EXPECT_EQ(Save(*map), cleared);
  change->Undo();
  EXPECT_EQ(Save(*map), before);
}

TEST_F(Region, PasteUndoAndRedoAreByteForByte) {
  auto src = Room();
  TMapRegion region = CopyRegion(*src, RoomRange());
  region.RotateClockwise();
  auto dst = Room("dst");  // pasted over a room: replaces clashing events
  const std::string before = Save(*dst), npcsBefore = SaveNPCs();
  // PlanPaste builds the change without applying it; Redo applies it for the first time.
  TPasteResult r = PlanPaste(region, *dst, 3, 7, TNameClash::Replace, nullptr);
  EXPECT_FALSE(r.Change->Applied());
  EXPECT_EQ(Save(*dst), before);  // planned only
  r.Change->Redo();
  const std::string after = Save(*dst), npcsAfter = SaveNPCs();
  EXPECT_NE(after, before);
  bool entries = false;
  // The applied paste returns a non-empty list from Leaving and sets entries.
  EXPECT_TRUE(r.Change->Leaving(false, entries).size() > 0);
  EXPECT_TRUE(entries);
  r.Change->Undo();
  EXPECT_EQ(Save(*dst), before);
  EXPECT_EQ(SaveNPCs(), npcsBefore);
  r.Change->Redo();
  EXPECT_EQ(Save(*dst), after);
  EXPECT_EQ(SaveNPCs(), npcsAfter);
}

TEST_F(Region, AChangeMadeOutsideTheHistoryStopsUndoWithAMessage) {
  auto src = Room();
  auto dst = TMap::CreateNew("dst", Maps.get(), 10, 10);
  TPasteResult r = Paste(CopyRegion(*src, RoomRange()), *dst, 2, 6);
  // Deleting an item directly bypasses the change, so the map no longer matches what the change
  // recorded.
  dst->Items->Delete(0);  // a pasted item goes behind the history's back
  const std::string now = Save(*dst);
  // Undo throws and leaves the map exactly as it found it.
  EXPECT_THROW(r.Change->Undo(), std::runtime_error);
  EXPECT_EQ(Save(*dst), now);
}

// ---------------------------------------------------------------- clipboard form

TEST_F(Region, SerialisationRoundTripsEveryPart) {
  auto src = Room();
  // Columns 1..5 and rows 3..6 give 5 x 4 cells, with the empty column 1 at region x 0. After the
  // flip, hit at column 5, region x 4, moves to x 0; the top row is region y 3; its right side 1
  // becomes the left side 3, which gives the text entry hit[0,3,3].
  TMapRegion region = CopyRegion(*src, TCellRange{1, 5, 3, 6});
  region.FlipLeftRight();
  const std::string bytes = RegionToBytes(region);
  EXPECT_TRUE(RegionFromBytes(bytes) == region);

  std::unique_ptr<QMimeData> data(RegionMimeData(region));
  EXPECT_TRUE(HasRegion(data.get()));
  // The MIME data carries the region's bytes and a readable text summary; the region it gives back
  // must equal the one put in.
  EXPECT_TRUE(RegionFromMimeData(data.get()) == region);
  const QString text = data->text();
  EXPECT_TRUE(text.startsWith("Tarnvale map region, 5 x 4 cells, from the map src")) << text.toStdString();
  EXPECT_TRUE(text.contains("Event hit[0,3,3]")) << text.toStdString();
  EXPECT_TRUE(text.contains("NPC Bram")) << text.toStdString();

  QMimeData plain;
  plain.setText("hello");
  EXPECT_FALSE(HasRegion(&plain));
  EXPECT_THROW(RegionFromMimeData(&plain), ERegionFormat);
}

TEST_F(Region, EveryCutShortFormIsRefused) {
  const std::string bytes = RegionToBytes(CopyRegion(*Room(), RoomRange()));
  // Every prefix from the empty one to one byte short is tried, and each must be refused with the
  // common prefix of the reader's messages.
  for (size_t n = 0; n < bytes.size(); ++n) {
    try {
      RegionFromBytes(std::string_view(bytes).substr(0, n));
      ADD_FAILURE() << "read " << n << " of " << bytes.size() << " bytes";
    } catch (const ERegionFormat &e) {
      EXPECT_NE(std::string(e.what()).find("The clipboard does not hold a usable map region: "), std::string::npos);
    }
  }
}

// Small hand-made forms: the header of a 2 x 1 region and what follows it.
std::string U16(int v) { return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)}; }
// Four bytes, low half first, as the reader takes a 32-bit count.
std::string U32(uint32_t v) { return U16(int(v & 0xFFFF)) + U16(int(v >> 16)); }
// A string is its 32-bit length followed by its bytes.
std::string Str(const std::string &s) { return U32(uint32_t(s.size())) + s; }
// The format mark, version, width and height, then the source map's name.
std::string Header(int version = 1, int w = 2, int h = 1) { return "TVMR" + U16(version) + U16(w) + U16(h) + Str("m"); }
// The wall name table followed by three empty name tables.
std::string Tables(int walls = 1) {
  std::string t = U16(walls);
  for (int i = 0; i < walls; ++i) t += Str("Stone");
  return t + U16(0) + U16(0) + U16(0);
}
// Two cells of 8 bytes each; the first cell's first byte is a wall value, where 1 names the
// table's first name.
std::string Cells(uint8_t wall = 1) { return std::string{char(wall), 0, 0, 0, 0, 0, 0, 0} + std::string(8, '\0'); }
// Five empty 32-bit counts, one for each list that follows the cells.
std::string NoThings() { return U32(0) + U32(0) + U32(0) + U32(0) + U32(0); }

struct TBadCase {
  const char *Name;
  std::string Bytes;
  const char *Message;
};

class RegionReader : public ::testing::TestWithParam<TBadCase> {};

// Each form must throw ERegionFormat, and its message must contain the case's text.
TEST_P(RegionReader, RefusesBadDataWithAMessage) {
  const TBadCase &tc = GetParam();
  try {
    RegionFromBytes(tc.Bytes);
    ADD_FAILURE() << "accepted";
  } catch (const ERegionFormat &e) {
    EXPECT_NE(std::string(e.what()).find(tc.Message), std::string::npos) << e.what();
  }
}

// LocalBeyondTable names wall 2 when the table holds one name. LongString keeps only the 10 bytes
// of mark, version and size, then claims a map name of 0x7FFFFFFF bytes. MonsterFarAway claims an
// area at columns 5..6 of a region 2 wide. EventSide names side 5 of a cell, and a cell has sides
// 0 to 3.
INSTANTIATE_TEST_SUITE_P(
    Faults, RegionReader,
    ::testing::Values(
        TBadCase{"Empty", "", "the data ends inside the format mark"},
        TBadCase{"OtherData", "PNG\x0d" + U16(1), "the format mark is missing"},
        TBadCase{"NewerVersion", Header(2) + Tables() + Cells() + NoThings(),
                 "version 2 is not known to this editor (it reads version 1)"},
        TBadCase{"ZeroWidth", Header(1, 0, 1), "a size of 0 x 1 cells"},
        TBadCase{"TooHigh", Header(1, 2, 300), "a size of 2 x 300 cells"},
        TBadCase{"TooManyNames", Header() + U16(256), "a name table of 256 names"},
        TBadCase{"EmptyName", Header() + U16(1) + Str(""), "an empty element name"},
        TBadCase{"ControlInName", Header() + U16(1) + Str("a\nb"), "element name holding control characters"},
        TBadCase{"LocalBeyondTable", Header() + Tables() + Cells(2) + NoThings(), "a cell naming wall 2 of 1"},
        TBadCase{"HugeItemCount", Header() + Tables() + Cells() + U32(0xFFFFFFFF), "too many items"},
        TBadCase{"CountBeyondData", Header() + Tables() + Cells() + U32(400) + std::string(40, '\0'),
                 "announces 400 items but ends before them"},
        TBadCase{"ItemOutside", Header() + Tables() + Cells() + U32(1) + U16(2) + U16(0) + U32(0) + U32(0),
                 "an item outside the region"},
        TBadCase{"HugeParameterCount",
                 Header() + Tables() + Cells() + U32(1) + U16(0) + U16(0) + U32(0x10000000) + U32(0),
                 "item parameters"},
        TBadCase{"LongString", Header(1, 2, 1).substr(0, 10) + U32(0x7FFFFFFF), "map name of 2147483647 bytes is too long"},
        TBadCase{"MonsterFarAway",
                 Header() + Tables() + Cells() + U32(0) + U32(1) + U16(5) + U16(0) + U16(6) + U16(0) + U32(0) + U32(0),
                 "an area outside the region"},
        TBadCase{"EventSide",
                 Header() + Tables() + Cells() + U32(0) + U32(0) + U32(0) + U32(1) + Str("hit") + U16(1) + U16(0) +
                     std::string(1, char(5)) + Str("x"),
                 "a place [1,0,5] outside the region"},
        TBadCase{"TrailingBytes", Header() + Tables() + Cells() + NoThings() + "zz", "2 bytes after the end"}),
    [](const auto &info) { return std::string(info.param.Name); });

TEST(RegionReaderSound, TheSmallestFormReads) {
  // The smallest accepted form: the first cell's wall value 1 resolves to the only table name, and
  // the source map name is read back.
  const TMapRegion r = RegionFromBytes(Header() + Tables() + Cells() + NoThings());
  EXPECT_EQ(r.Width, 2);
  EXPECT_EQ(r.LayerName(rlWalls, r.Cell(0, 0).Wall[0]), "Stone");
  EXPECT_EQ(r.SourceMap, "m");
}
}  // namespace
