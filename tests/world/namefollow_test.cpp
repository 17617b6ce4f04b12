// What follows a renamed map or element, and what Find usages lists, on a
// copy of the sample game.
#include <algorithm>

#include "defs/parlist.h"
#include "world/elementkinds.h"
#include "world/namefollow.h"
#include "world/projectsearch.h"
#include "world/tmap.h"
#include "world/tplaced.h"
#include "worldfixture.h"

namespace {

class NamesOnSample : public WorldTest {
protected:
  void SetUp() override {
    WorldTest::SetUp();
    ASSERT_TRUE(CopyTree(SampleGameDir(), FDir.path()));
    DataDir = Path("data/");
    ProjectDir = Path("quest.game/");
    LoadGameLibrary(DataDir + "def/", SampleGameDir() + "/zq7game.def");
    LoadProjectDefs(ProjectDir + "def/");
    ScanMaps(ProjectDir + "maps/");
  }
  static TMap *MapNamed(const char *name) { return static_cast<TMap *>(Maps->FindItem(name)); }
  // Looks up the planned change for one parameter of one list. The list is matched by pointer and
  // the parameter by exact name. nullptr means the plan leaves that value alone.
  static const TNameFollow *Planned(const TNameFollowPlan &plan, const TParList *list, const std::string &param) {
    auto it = std::find_if(plan.Values.begin(), plan.Values.end(),
                           [&](const TNameFollow &f) { return f.List == list && f.Param == param; });
    return it == plan.Values.end() ? nullptr : &*it;
  }
};

TEST_F(NamesOnSample, ARenamedMapTakesItsLinksAlongAndGivesThemBack) {
  TMap *village = MapNamed("Village"), *tarn = MapNamed("Tarn");
  ASSERT_TRUE(village && tarn);
  // Three values that equal the name in different ways: a plain link, a square's link and a text.
  // Only the first two are expected in the plan.
  tarn->Params->SetValue("nextMap", "village");      // any letter case names it
  tarn->Params->SetValue("teleportTo[2,3]", "Village,3|x");  // a square's link, with more after the name
  tarn->Params->SetValue("title", "Village");        // a text: no link
  // Cleared here so that the check after applying proves ApplyNameFollow marks the owning map as
  // modified.
  tarn->Modified = false;
  // Only plans the change; nothing is written until ApplyNameFollow runs.
  const TNameFollowPlan plan = PlanNameFollow(kiMaps, *village, "Hamlet");

  struct Case {
    const TParList *list;
    const char *param, *after;
  };
  int npcs = 0;
  // Adding the bool counts 1 for each placed NPC whose "map" is exactly "Village". Each of them is
  // expected in the plan.
  for (int i = 0; i < PlacedNPCs->Count(); ++i) npcs += PlacedNPCs->NPC(i)->Params->GetValue("map") == "Village";
  ASSERT_GT(npcs, 0);
  // The NPC case assumes NPC(0) stands on Village, which the count above only shows for at least
  // one NPC.
  const Case cases[] = {
      {GameParams.get(), "startMap", "Hamlet"},
      {tarn->Params.get(), "nextMap", "Hamlet"},
      {tarn->Params.get(), "teleportTo[2,3]", "Hamlet,3|x"},
      {PlacedNPCs->NPC(0)->Params.get(), "map", "Hamlet"},
  };
  for (const Case &c : cases) {
    const TNameFollow *f = Planned(plan, c.list, c.param);
    ASSERT_NE(f, nullptr) << c.param;
    // After keeps whatever follows the name, so "Village,3|x" becomes "Hamlet,3|x". The lower-case
    // "village" becomes the new name as written.
    EXPECT_EQ(f->After, c.after) << c.param;
  }
  EXPECT_EQ(Planned(plan, tarn->Params.get(), "title"), nullptr);
  const TMap *catacombs = MapNamed("Catacombs");
  ASSERT_NE(Planned(plan, catacombs->Params.get(), "previousMap"), nullptr);
  // Four values are named above: startMap, nextMap, teleportTo[2,3] and Catacombs' previousMap.
  // The plan holds those plus one per NPC counted earlier.
  EXPECT_EQ(int(plan.Values.size()), 4 + npcs);
  EXPECT_EQ(plan.SharedValues, 0);
  EXPECT_EQ(NameFollowPlaces(plan.Values), "maps Catacombs and Tarn, the placed NPCs and the game parameters");

  // Passing true writes each After value. Passing false writes back the old value, letter case
  // included, as the checks below show.
  ApplyNameFollow(plan.Values, true);
  EXPECT_EQ(GameParams->GetValue("startMap"), "Hamlet");
  EXPECT_EQ(tarn->Params->GetValue("teleportTo[2,3]"), "Hamlet,3|x");
  EXPECT_EQ(tarn->Params->GetValue("title"), "Village");
  EXPECT_TRUE(tarn->Modified);
  ApplyNameFollow(plan.Values, false);
  EXPECT_EQ(GameParams->GetValue("startMap"), "Village");
  EXPECT_EQ(tarn->Params->GetValue("nextMap"), "village");
  EXPECT_EQ(tarn->Params->GetValue("teleportTo[2,3]"), "Village,3|x");
}

TEST_F(NamesOnSample, SharedElementsAreCountedNotChangedAndChoicesNeverFollow) {
  TListedItem *lava = Floors->FindItem("Lava");
  TListedItem *wraith = MonsterDefs->FindItem("Tarn wraith");
  // Both elements must be unshared, so they can be renamed and followed. A shared monster
  // definition is then found by scanning the library.
  ASSERT_TRUE(lava && wraith && !lava->Shared && !wraith->Shared);
  TListedItem *shared = nullptr;
  for (int i = 0; i < MonsterDefs->Count() && !shared; ++i)
    if (MonsterDefs->Item(i)->Shared) shared = MonsterDefs->Item(i);
  ASSERT_NE(shared, nullptr);
  wraith->Params->SetValue("lair", "Lava");
  // The shared definition names Lava too. It must be counted in SharedValues but left out of
  // Values and unchanged.
  shared->Params->SetValue("lair", "Lava");
  // The floor's own choice equals the name apart from case. The plan must not follow it.
  ASSERT_EQ(lava->Params->GetValue("terrain"), "lava");  // a choice that equals the name
  const TNameFollowPlan plan = PlanNameFollow(kiFloors, *lava, "Magma");
  // Only the wraith's lair is planned. The shared lair counts apart and the choice not at all.
  ASSERT_EQ(plan.Values.size(), 1u);
  EXPECT_EQ(plan.Values[0].Owner, wraith);
  EXPECT_EQ(plan.SharedValues, 1);
  ApplyNameFollow(plan.Values, true);
  EXPECT_EQ(wraith->Params->GetValue("lair"), "Magma");
  EXPECT_EQ(shared->Params->GetValue("lair"), "Lava");
  EXPECT_EQ(lava->Params->GetValue("terrain"), "lava");
}

TEST_F(NamesOnSample, ChildDefinitionsFollowTheirRenamedParent) {
  TListedItem *hermit = NPCDefs->FindItem("Old hermit");
  ASSERT_TRUE(hermit && !hermit->Shared);
  auto child = NPCDefs->NewItem();
  // The raw pointer is taken before the move, because child is empty afterwards while the item
  // itself lives on in the list.
  auto *elder = static_cast<TListedItem *>(child.get());
  elder->Name = "Elder";
  elder->Shared = false;
  elder->Params->SetValue("parent", "Old hermit");
  NPCDefs->Add(std::move(child));
  const TNameFollowPlan plan = PlanNameFollow(kiNPCs, *hermit, "Wise hermit");
  ASSERT_NE(Planned(plan, elder->Params.get(), "parent"), nullptr);
  // An element of another kind's library with a "parent" of that name is no child.
  TListedItem *wraith = MonsterDefs->FindItem("Tarn wraith");
  wraith->Params->SetValue("parent", "Old hermit");
  // The plan is built again after the wraith's edit. A "parent" only links definitions of the
  // renamed element's own kind.
  EXPECT_EQ(Planned(PlanNameFollow(kiNPCs, *hermit, "Wise hermit"), wraith->Params.get(), "parent"), nullptr);
}

TEST_F(NamesOnSample, UsagesAreWhatUsesTheElementNotWhatEqualsItsName) {
  // The floor's own choice "terrain = grass" is no usage of the floor Grass.
  TListedItem *grass = Floors->FindItem("Grass");
  ASSERT_NE(grass, nullptr);
  // Every place FindUsages reports is checked. None may be the floor's own "terrain" parameter.
  for (const TFoundPlace &f : FindUsages(kiFloors, *grass))
    EXPECT_FALSE(f.Place.Spot == TProblemPlace::AtParam && f.Place.Param == "terrain") << f.What;
  // A value without a definition still counts.
  TMap *village = MapNamed("Village");
  // "myFloor" has no definition, yet a value naming Grass still counts as a usage.
  village->Params->SetValue("myFloor", "Grass");
  const auto found = FindUsages(kiFloors, *grass);
  EXPECT_TRUE(std::any_of(found.begin(), found.end(), [](const TFoundPlace &f) { return f.Place.Param == "myFloor"; }));
  // A cell found has the floors' kind: a jump shows it with the floors.
  for (const TFoundPlace &f : found)
    if (f.Place.Spot == TProblemPlace::AtCell) EXPECT_EQ(f.Place.Kind, kiFloors);

  // One placed item is one place, whatever names its definition.
  ASSERT_GT(village->Items->Count(), 0);
  TItem *item = village->Items->Item(0);
  // Looks up the definition named by the first placed item of Village, so the test does not depend
  // on which definition that is.
  TListedItem *def = ItemDefs->FindItem(item->Params->GetValue("itemDef"));
  ASSERT_NE(def, nullptr);
  int places = 0;
  for (const TFoundPlace &f : FindUsages(kiItems, *def))
    places += f.Place.Owner == TProblemPlace::Placed && f.Place.Map == "Village" && f.Place.Index == 0;
  EXPECT_EQ(places, 1);

  // The game parameters name the start map.
  const auto usages = FindUsages(kiMaps, *village);
  EXPECT_TRUE(std::any_of(usages.begin(), usages.end(), [](const TFoundPlace &f) {
    // The start map's usage is reported as the "startMap" parameter of the list in "def/game.zq7".
    return f.Place.Owner == TProblemPlace::Lists && f.Place.File == "def/game.zq7" && f.Place.Param == "startMap";
  }));
}

}  // namespace
