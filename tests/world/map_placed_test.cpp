/*
 * Checks how a map places items and monsters. An item dropped on a cell holding an object is
 * hidden, per-cell item counts follow adds, moves and recounts, and a cell holds at most 255
 * items. A monster's area is derived from its x, y, sizeX and sizeY parameters, both as they
 * change and when a map saved to a stream is loaded again. An NPC list written to a file reads
 * back and writes out byte for byte the same, and a file cut short fails with an error naming it.
 */
#include "mapfixture.h"

#include "platform/savefile.h"

using MapPlaced = MapFixture;

TEST_F(MapPlaced, ItemDroppedOnAnObjectStartsHidden) {
  Fill(*ItemDefs, {"Key"});
  auto map = TMap::CreateNew("m", Maps.get(), 4, 4);
  map->CellRef(1, 1).Object = 1;
  // The item on the object cell gets "visible" set to "F", while the floor item gets no "visible"
  // parameter at all.
  TItem *onObject = map->AddItem(ItemDefs->Element(0), 1, 1);
  TItem *onFloor = map->AddItem(ItemDefs->Element(0), 2, 1);
  EXPECT_EQ(onObject->Params->GetValue("visible"), "F");
  EXPECT_EQ(onFloor->Params->IndexOfName("visible"), -1);
  EXPECT_EQ(onFloor->Params->GetValue("itemDef"), "Key");
  EXPECT_EQ(onFloor->Name, "Key");
  EXPECT_EQ(onFloor->Def, ItemDefs->Element(0));
  EXPECT_TRUE(map->Modified);
}

TEST_F(MapPlaced, ItemCountsFollowAddMoveAndRecount) {
  Fill(*ItemDefs, {"Key", "Coin"});
  auto map = TMap::CreateNew("m", Maps.get(), 4, 4);
  TItem *a = map->AddItem(ItemDefs->Element(0), 2, 3);
  TItem *b = map->AddItem(ItemDefs->Element(1), 2, 3);
  EXPECT_EQ(map->Cell(2, 3).ItemCount, 2);
  EXPECT_EQ(map->ItemAt(2, 3), a);
  EXPECT_EQ(map->ItemAt(0, 0), nullptr);

  map->MoveItem(a, 0, 1);
  EXPECT_EQ(map->Cell(2, 3).ItemCount, 1);
  EXPECT_EQ(map->Cell(0, 1).ItemCount, 1);
  EXPECT_EQ(map->ItemAt(2, 3), b);
  // Column 256 lies outside the 4 x 4 map, so the move throws and the item keeps column 0 from the
  // earlier move.
  EXPECT_THROW(map->MoveItem(a, 256, 0), std::out_of_range);
  EXPECT_EQ(a->X, 0);

  // Items outside a shrunk map go to column 0 / row 0 when counted again.
  b->X = 9;
  // b claims column 9 on a 4-wide map, so the recount puts it in column 0 of its row 3 and
  // rebuilds the cell counts from the item list.
  map->RecountItems();
  EXPECT_EQ(b->X, 0);
  EXPECT_EQ(map->Cell(0, 3).ItemCount, 1);
  EXPECT_EQ(map->Cell(2, 3).ItemCount, 0);
}

TEST_F(MapPlaced, MoreThan255ItemsOnACellIsAnOverflow) {
  Fill(*ItemDefs, {"Coin"});
  auto map = TMap::CreateNew("m", Maps.get(), 2, 2);
  // These 255 items fill the cell. The 256th throws, and it is neither listed nor counted.
  for (int i = 0; i < 255; ++i) map->AddItem(ItemDefs->Element(0), 1, 1);
  EXPECT_THROW(map->AddItem(ItemDefs->Element(0), 1, 1), std::overflow_error);
  EXPECT_EQ(map->Items->Count(), 255);
  EXPECT_EQ(map->Cell(1, 1).ItemCount, 255);
}

TEST_F(MapPlaced, UnknownItemDefinitionShowsItsName) {
  auto map = TMap::CreateNew("m", Maps.get(), 2, 2);
  TItem *item = map->AddItem(nullptr, 0, 0);
  EXPECT_TRUE(item->ParamChanged("itemDef", "Ghost"));
  EXPECT_EQ(item->Name, "?????Ghost");
  EXPECT_EQ(item->Def, nullptr);
}

TEST_F(MapPlaced, MonsterAreaFromParameters) {
  Fill(*MonsterDefs, {"Rat"});
  auto map = TMap::CreateNew("m", Maps.get(), 10, 10);
  TMonster *m = map->AddMonster(MonsterDefs->Element(0), 1, 1);
  EXPECT_EQ(m->Area, (TArea{1, 1, 1, 1}));
  EXPECT_EQ(m->Params->GetValue("1monsterDef"), "Rat");
  // Each step changes one parameter, then checks the result and the area. The area runs from (x,
  // y) to (x + sizeX, y + sizeY), so x 3, y 4, sizeX 1 and sizeY 2 give {3, 4, 4, 6}.
  struct Step {
    const char *name, *value;
    bool result;
    TArea area;
  } steps[] = {
      {"x", "3", true, {3, 1, 3, 1}},
      {"y", "4", true, {3, 4, 3, 4}},
      {"sizeX", "1", true, {3, 4, 4, 4}},
      {"sizeY", "2", true, {3, 4, 4, 6}},   // columns 3..4, rows 4..6
      {"x", "6", true, {6, 4, 7, 6}},       // moving keeps width and height
      {"x", "east", true, {6, 4, 7, 6}},    // not a number: stays
      {"sizeY", "tall", true, {6, 4, 7, 4}},// not a number: height 0
      {"sizeX", "", false, {6, 4, 7, 4}},   // empty: nothing
      {"colour", "red", false, {6, 4, 7, 4}},
  };
  for (const Step &s : steps) {
    EXPECT_EQ(m->ParamChanged(s.name, s.value), s.result) << s.name << "=" << s.value;
    EXPECT_EQ(m->Area, s.area) << s.name << "=" << s.value;
  }
  // Moving to (0, 2) keeps width 1 and height 0, and writes the new x and y back into the
  // parameters.
  m->SetPosition(0, 2);
  EXPECT_EQ(m->Area, (TArea{0, 2, 1, 2}));
  EXPECT_EQ(m->Params->GetValue("x"), "0");
  EXPECT_EQ(m->Params->GetValue("y"), "2");
  EXPECT_TRUE(m->ParamChanged("1monsterDef", "Dragon"));
  EXPECT_EQ(m->Name, "??1monsterDef");
}

TEST_F(MapPlaced, MonsterReadBackTakesItsAreaFromItsParameters) {
  Fill(*MonsterDefs, {"Rat"});
  auto map = TMap::CreateNew("m", Maps.get(), 10, 10);
  TMonster *m = map->AddMonster(MonsterDefs->Element(0), 3, 4);
  // The sizes go straight into Params rather than through ParamChanged, so the area shows them
  // only after loading reads the parameters.
  m->Params->SetValue("sizeX", "1");
  m->Params->SetValue("sizeY", "2");
  auto back = Load(Save(*map));
  ASSERT_EQ(back->Monsters->Count(), 1);
  EXPECT_EQ(back->Monsters->Monster(0)->Area, (TArea{3, 4, 4, 6}));
  EXPECT_EQ(back->Monsters->Monster(0)->Name, "Rat");
}

// Three NPCs: count 3 in front; names, parameters, events and key words come
// back, key words apart from events.
TEST_F(MapPlaced, NPCListRoundTripKeepsKeyWordsApart) {
  Fill(*MonsterDefs, {"Human"});
  TNPCsList list;
  for (int i = 0; i < 3; ++i) {
    auto npc = list.NewItem();
    auto *n = static_cast<TNPC *>(npc.get());
    n->Name = "Npc" + std::to_string(i);
    n->Params->SetValue("1monsterDef", "Human");
    n->Params->SetValue("map", "Town");
    n->Params->SetValue("x", std::to_string(i));
    n->Events->SetValue("onTalk", "say(" + std::to_string(i) + ")");
    n->KeyWords->SetValue("hello", "greet()");
    list.Add(std::move(npc));
  }
  EXPECT_EQ(list.NPC(0)->KeyWords->TypeName, "NPC");
  const QString path = Dir.filePath("defined.npcs");
  list.SaveToFile(path, true);
  const std::string bytes = ReadAllBytes(path);
  EXPECT_EQ(bytes.substr(0, 7), Bytes("[03][00][04]Npc0"));

  TNPCsList back;
  back.LoadFromFile(path, true);
  ASSERT_EQ(back.Count(), 3);
  for (int i = 0; i < 3; ++i) {
    TNPC *n = back.NPC(i);
    EXPECT_EQ(n->Name, "Npc" + std::to_string(i));  // the definition does not rename it
    EXPECT_EQ(n->Params->GetValue("map"), "Town");
    // Left comes back from the x parameter, which was set to i.
    EXPECT_EQ(n->Area.Left, i);
    ASSERT_EQ(n->Events->Count(), 1);
    EXPECT_EQ(n->Events->Par(0)->Name, "onTalk");
    ASSERT_EQ(n->KeyWords->Count(), 1);
    EXPECT_EQ(n->KeyWords->Par(0)->Name, "hello");
  }
  // Written back unchanged.
  const QString again = Dir.filePath("again.npcs");
  back.SaveToFile(again, true);
  // Equal bytes show that loading and saving again lose nothing.
  EXPECT_EQ(ReadAllBytes(again), bytes);

  // Cut short: an error naming the file.
  WriteAllBytes(path, bytes.substr(0, bytes.size() - 1));
  TNPCsList cut;
  try {
    cut.LoadFromFile(path, true);
    // This is reached only if loading the cut file returns without throwing.
    ADD_FAILURE() << "no error";
  } catch (const EFileError &e) {
    EXPECT_NE(std::string(e.what()).find("defined.npcs"), std::string::npos);
  }
}
