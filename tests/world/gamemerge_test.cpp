/*
 * Tests three-way merging of game data files. Each case builds ours and theirs by applying edit
 * lambdas to the fixture's base through Edited, reads the three versions with Read, and merges
 * them with MergeDataFiles. It then checks the conflict list, the KeepOurs flag and the bytes
 * WriteDataFileBytes produces for the merged result. The expected bytes come from applying the
 * same edits in one session, ours before theirs. A clean merge must therefore equal one editor
 * run, and a conflicted one must keep ours in the disputed unit. Maps, the NPC library, parameter,
 * colour and placed-NPC files are covered, as is the conflict list's text form.
 */
#include <gmock/gmock.h>

#include "gamedatafixture.h"

using ::testing::ElementsAreArray;
using GameMerge = GameDataFixture;

namespace {

// Ours and Theirs are each applied to their own copy of the base map, then both in order to build
// the expected bytes; Name only labels failure messages.
struct CleanCase {
  const char *Name;
  TEdit Ours, Theirs;
};

// Writes the floor layer of cell (x, y) through CellRef, narrowing f to a byte.
void SetFloor(TMap &m, int x, int y, int f) { m.CellRef(x, y).Floor = uint8_t(f); }

}  // namespace

// Every kind of unit changed on one side, or on both in different units, merges
// clean; the merged file is, byte for byte, what the editor writes after making
// both changes (ours first, so theirs' additions come after ours').
TEST_F(GameMerge, DifferentUnitsMergeCleanToTheEditorsBytes) {
  // Each pair touches units that do not overlap: separate cells, separate layers or wall sides of
  // one cell, different items, or entries bound to different places. Identical edits on both sides
  // also merge clean because the sides agree. In the grown and shrunk cases every cell change lies
  // inside the area both sizes share, unlike the size test below.
  const std::vector<CleanCase> cases = {
      {"cells", [](TMap &m) { SetFloor(m, 3, 4, 2); }, [](TMap &m) { SetFloor(m, 1, 0, 4); }},
      {"layers of one cell", [](TMap &m) { SetFloor(m, 3, 4, 2); }, [](TMap &m) { m.CellRef(3, 4).Ceiling = 1; }},
      {"wall sides of one cell", [](TMap &m) { m.CellRef(2, 2).Wall[0] = 2; }, [](TMap &m) { m.CellRef(2, 2).Wall[3] = 3; }},
      {"renumbered name table", [](TMap &m) { SetFloor(m, 0, 0, 3); }, [](TMap &m) { SetFloor(m, 5, 4, 4); }},
      {"object and orientation", [](TMap &m) { m.CellRef(1, 1).Orientation = 2; }, [](TMap &m) { m.CellRef(4, 4).Object = 2; }},
      {"same change on both sides", [](TMap &m) { SetFloor(m, 3, 4, 2); }, [](TMap &m) { SetFloor(m, 3, 4, 2); }},
      {"item moved and another changed", [](TMap &m) { m.MoveItem(m.Items->Item(0), 5, 2); },
       [](TMap &m) { m.Items->Item(1)->Params->SetValue("visible", "F"); }},
      {"items added on both sides",
       [](TMap &m) { m.AddItem(static_cast<TItemDef *>(ItemDefs->Item(0)), 0, 1); },
       [](TMap &m) { m.AddItem(static_cast<TItemDef *>(ItemDefs->Item(1)), 0, 2); }},
      {"item removed", [](TMap &m) { m.Items->Delete(1); m.RecountItems(); }, [](TMap &m) { SetFloor(m, 1, 0, 4); }},
      {"monster moved", [](TMap &m) { m.Monsters->Monster(0)->SetPosition(0, 4); },
       [](TMap &m) { m.MapParams().SetValue("darkness", "2"); }},
      {"bound entries", [](TMap &m) { Entry(m.MapParams(), "light[3,4]")->Value = "9"; },
       [](TMap &m) { m.MapParams().AddPar("trap", "1", "[1,2,3]"); }},
      {"events", [](TMap &m) { Entry(m.MapEvents(), "onEnter")->Value = "x"; },
       [](TMap &m) { Entry(m.MapEvents(), "onStep[2,2]")->Value = "y"; }},
      {"entry removed", [](TMap &m) { m.MapEvents().Delete(m.MapEvents().IndexOfName("onStep[2,2]")); },
       [](TMap &m) { m.MapEvents().AddPar("onLeave", "bye", ""); }},
      {"grown map", [](TMap &m) { SetFloor(m, 0, 1, 2); }, [](TMap &m) { m.Resize(8, 6); SetFloor(m, 7, 5, 3); }},
      {"shrunk map", [](TMap &m) { m.Resize(5, 5); }, [](TMap &m) { SetFloor(m, 1, 1, 2); }},
  };
  for (const CleanCase &c : cases) {
    // Each side starts from the base and gets only its own edit.
    const std::string ours = Edited({c.Ours}), theirs = Edited({c.Theirs});
    const TMergeResult r = MergeDataFiles(Read(Base), Read(ours), Read(theirs));
    // Only the first conflict's unit is printed, and only when there is one, so a failure names
    // the unit that stopped the clean merge.
    EXPECT_THAT(r.Conflicts, ::testing::IsEmpty()) << c.Name << ": " << (r.Conflicts.empty() ? "" : r.Conflicts[0].Unit);
    EXPECT_FALSE(r.KeepOurs) << c.Name;
    // The edits run in the order ours, theirs, which fixes where added items and entries land in
    // the expected bytes.
    EXPECT_EQ(WriteDataFileBytes(r.Merged, "Tarn.map"), Edited({c.Ours, c.Theirs})) << c.Name;
  }
}

namespace {
// Unit is the expected conflict label; Base, OursValue and TheirsValue are the three values the
// conflict must report, each with its Present flag.
struct ConflictCase {
  const char *Name;
  TEdit Ours, Theirs;
  std::string Unit;
  TConflictValue Base, OursValue, TheirsValue;
};
// V makes a present value; None is default-constructed and stands for a side where the unit is
// absent, as when theirs clears a wall side or removes an entry.
TConflictValue V(std::string v) { return {true, std::move(v)}; }
const TConflictValue None{};
}  // namespace

// One unit changed differently on the two sides: a conflict naming the unit and
// its three values; the merged file keeps ours there (and takes the rest).
TEST_F(GameMerge, OneUnitChangedDifferentlyIsAConflict) {
  // Unit labels join the map name with the cell, or with cell and side for a wall. Layer values
  // are reported by library name and other values as text.
  const std::vector<ConflictCase> cases = {
      {"floor", [](TMap &m) { SetFloor(m, 3, 4, 2); }, [](TMap &m) { SetFloor(m, 3, 4, 4); }, "Tarn (3,4) floor",
       V("Cobbles"), V("Lava"), V("Sand")},
      {"wall side", [](TMap &m) { m.CellRef(0, 0).Wall[0] = 2; }, [](TMap &m) { m.CellRef(0, 0).Wall[0] = 0; },
       "Tarn (0,0,0) wall", V("Brick"), V("Stone"), None},
      {"orientation", [](TMap &m) { m.CellRef(1, 1).Orientation = 2; }, [](TMap &m) { m.CellRef(1, 1).Orientation = 3; },
       "Tarn (1,1) orientation", V("1"), V("2"), V("3")},
      {"map parameter", [](TMap &m) { m.MapParams().SetValue("darkness", "1"); },
       [](TMap &m) { m.MapParams().SetValue("darkness", "2"); }, "Tarn darkness", V("0"), V("1"), V("2")},
      {"bound entry", [](TMap &m) { Entry(m.MapParams(), "light[3,4]")->Value = "1"; },
       [](TMap &m) { Entry(m.MapParams(), "light[3,4]")->Value = "2"; }, "Tarn light[3,4]", V("5"), V("1"), V("2")},
      // Different lines of one event's code: still one unit, no text merge inside code.
      {"event code", [](TMap &m) { Entry(m.MapEvents(), "onEnter")->Value = "say(0)\r\nsay(2)\r\nsay(3)"; },
       [](TMap &m) { Entry(m.MapEvents(), "onEnter")->Value = "say(1)\r\nsay(2)\r\nsay(4)"; }, "Tarn event onEnter",
       V("say(1)\r\nsay(2)\r\nsay(3)"), V("say(0)\r\nsay(2)\r\nsay(3)"), V("say(1)\r\nsay(2)\r\nsay(4)")},
      {"entry changed and removed", [](TMap &m) { Entry(m.MapEvents(), "onStep[2,2]")->Value = "c"; },
       [](TMap &m) { m.MapEvents().Delete(m.MapEvents().IndexOfName("onStep[2,2]")); }, "Tarn event onStep[2,2]",
       V("a\r\nb"), V("c"), None},
  };
  for (const ConflictCase &c : cases) {
    // Each side also changes an unrelated floor, (5,0) for ours and (5,1) for theirs, so the test
    // also shows that the rest of both sides is still merged around the conflict.
    const std::string ours = Edited({c.Ours, [](TMap &m) { SetFloor(m, 5, 0, 3); }});
    const std::string theirs = Edited({c.Theirs, [](TMap &m) { SetFloor(m, 5, 1, 3); }});
    const TMergeResult r = MergeDataFiles(Read(Base), Read(ours), Read(theirs));
    // ASSERT, because the next line reads Conflicts[0].
    ASSERT_EQ(r.Conflicts.size(), 1u) << c.Name;
    const TConflict &k = r.Conflicts[0];
    EXPECT_EQ(k.Unit, c.Unit) << c.Name;
    // Checks base, ours and theirs in turn, comparing Present as well as Value, so an absent value
    // cannot pass as an empty one.
    for (auto [got, want] : {std::pair{k.Base, c.Base}, {k.Ours, c.OursValue}, {k.Theirs, c.TheirsValue}}) {
      EXPECT_EQ(got.Present, want.Present) << c.Name;
      EXPECT_EQ(got.Value, want.Value) << c.Name;
    }
    // The expected bytes hold ours' conflicting edit and both side floors; theirs' conflicting
    // edit is dropped.
    EXPECT_EQ(WriteDataFileBytes(r.Merged, "Tarn.map"),
              Edited({c.Ours, [](TMap &m) { SetFloor(m, 5, 0, 3); }, [](TMap &m) { SetFloor(m, 5, 1, 3); }}))
        << c.Name;
  }
}

// Moved on one side, changed on the other: one conflict of that item, and the
// merged map holds it once, as ours left it.
TEST_F(GameMerge, MovedAndChangedItemIsAConflictNeverADuplicate) {
  // Ours moves item 0 to (5,2) while theirs changes a parameter of the same item, so the item is
  // one unit changed differently on the two sides.
  const std::string ours = Edited({[](TMap &m) { m.MoveItem(m.Items->Item(0), 5, 2); }});
  const std::string theirs = Edited({[](TMap &m) { m.Items->Item(0)->Params->SetValue("visible", "F"); }});
  const TMergeResult r = MergeDataFiles(Read(Base), Read(ours), Read(theirs));
  ASSERT_EQ(r.Conflicts.size(), 1u);
  // The unit names the item at the position ours gave it.
  EXPECT_EQ(r.Conflicts[0].Unit, "Tarn item Torch (5,2)");
  EXPECT_NE(r.Conflicts[0].Theirs.Value.find("visible"), std::string::npos);
  // The base holds two items, so a count of two shows the moved item was not kept at both
  // positions.
  EXPECT_EQ(r.Merged.Map.Items.size(), 2u);
  // Theirs' only edit conflicts, so the merged file is ours byte for byte.
  EXPECT_EQ(WriteDataFileBytes(r.Merged, "Tarn.map"), ours);
}

// Ours changes cell (5,4), which lies outside theirs' 5 x 5 resize of the 6 x 5 base. The cells
// cannot be merged, so the whole map conflicts as its size and ours is kept.
TEST_F(GameMerge, SizeChangeWithChangesOutsideTheCommonAreaConflictsWhole) {
  const std::string ours = Edited({[](TMap &m) { SetFloor(m, 5, 4, 2); }});
  const std::string theirs = Edited({[](TMap &m) { m.Resize(5, 5); }});
  const TMergeResult r = MergeDataFiles(Read(Base), Read(ours), Read(theirs));
  EXPECT_TRUE(r.KeepOurs);
  ASSERT_EQ(r.Conflicts.size(), 1u);
  EXPECT_EQ(r.Conflicts[0].Unit, "Tarn size");
  EXPECT_EQ(r.Conflicts[0].Ours.Value, "6 x 5");
  EXPECT_EQ(r.Conflicts[0].Theirs.Value, "5 x 5");
  // Two different resizes with no other edits also give a single size conflict.
  const TMergeResult both = MergeDataFiles(Read(Base), Read(Edited({[](TMap &m) { m.Resize(6, 6); }})), Read(theirs));
  ASSERT_EQ(both.Conflicts.size(), 1u);
  EXPECT_EQ(both.Conflicts[0].Unit, "Tarn size");
}

namespace {
// Builds an NPC library of Smith, Guard and Monk, each with the same hp, onTalk event and work key
// word. It applies the edits in order and returns the bytes SaveToStream writes, so Library({}) is
// the base.
std::string Library(std::initializer_list<std::function<void(TNPCsDef &)>> edits) {
  TNPCsDef npcs;
  for (const char *n : {"Smith", "Guard", "Monk"}) {
    auto *e = static_cast<TNPCDef *>(npcs.Add(npcs.NewItem()));
    e->Name = n;
    e->Params->SetValue("hp", "10");
    e->Events->SetValue("onTalk", "hello");
    e->KeyWords->SetValue("work", "I forge.");
  }
  for (auto &e : edits) e(npcs);
  TZQFileStream s{TInMemory{}};
  npcs.SaveToStream(s);
  return s.Bytes();
}
TNPCDef &Npc(TNPCsDef &l, int i) { return *static_cast<TNPCDef *>(l.Item(i)); }
}  // namespace

// Each side edits different NPCs' parameters, events or key words, or adds or removes whole
// elements, so the merge must be clean.
TEST_F(GameMerge, LibraryMergesByElementParameterEventAndKeyWord) {
  using E = std::function<void(TNPCsDef &)>;
  // Deleting index 2 removes Monk, which leaves indexes 0 and 1 valid for theirs' edits when all
  // seven run together.
  const E oursEdits[] = {[](TNPCsDef &l) { Npc(l, 0).Params->SetValue("hp", "12"); },
                         [](TNPCsDef &l) { Npc(l, 1).KeyWords->SetValue("gate", "Closed."); },
                         [](TNPCsDef &l) { l.Delete(2); },
                         [](TNPCsDef &l) { l.Add(l.NewItem())->Name = "Baker"; }};
  const E theirsEdits[] = {[](TNPCsDef &l) { Npc(l, 0).Events->SetValue("onTalk", "hi"); },
                           [](TNPCsDef &l) { Npc(l, 1).Params->SetValue("hp", "3"); },
                           [](TNPCsDef &l) { l.Add(l.NewItem())->Name = "Miller"; }};
  const std::string base = Library({}), ours = Library({oursEdits[0], oursEdits[1], oursEdits[2], oursEdits[3]});
  const std::string theirs = Library({theirsEdits[0], theirsEdits[1], theirsEdits[2]});
  // The npcs.zq7 name passed to Read decides how the bytes are read.
  const TMergeResult r = MergeDataFiles(Read(base, "npcs.zq7"), Read(ours, "npcs.zq7"), Read(theirs, "npcs.zq7"));
  EXPECT_TRUE(r.Conflicts.empty());
  EXPECT_EQ(WriteDataFileBytes(r.Merged, "npcs.zq7"),
            Library({oursEdits[0], oursEdits[1], oursEdits[2], oursEdits[3], theirsEdits[0], theirsEdits[1],
                     theirsEdits[2]}));

  // Both sides change Guard's work key word differently, so the key word is the one conflicting
  // unit.
  const std::string other = Library({[](TNPCsDef &l) { Npc(l, 1).KeyWords->SetValue("work", "I guard."); }});
  const std::string mine = Library({[](TNPCsDef &l) { Npc(l, 1).KeyWords->SetValue("work", "I watch."); }});
  const TMergeResult c = MergeDataFiles(Read(base, "npcs.zq7"), Read(mine, "npcs.zq7"), Read(other, "npcs.zq7"));
  ASSERT_EQ(c.Conflicts.size(), 1u);
  EXPECT_EQ(c.Conflicts[0].Unit, "npcs.zq7 Guard: key word work");
  EXPECT_EQ(c.Conflicts[0].Theirs.Value, "I guard.");
}

TEST_F(GameMerge, ConflictFileRoundTripsEveryByte) {
  TConflictList list;
  list.File = "maps/Tarn.map";
  list.Sha256 = Sha256Hex("abc");
  // The base value holds CR LF, quotes, a backslash, a control byte and a byte above 127, which
  // the text form must carry through unchanged. Theirs is absent, to check that Present survives.
  list.Conflicts.push_back({"Tarn event onEnter", V("a\r\nb \"q\" \\ \x01\xE9"), V("c"), None});
  const std::string text = ConflictFileText(list);
  const TConflictList back = ParseConflictFile(text, "x.conflicts");
  ASSERT_EQ(back.Conflicts.size(), 1u);
  EXPECT_EQ(back.File, list.File);
  EXPECT_EQ(back.Sha256, list.Sha256);
  EXPECT_EQ(back.Conflicts[0].Base.Value, list.Conflicts[0].Base.Value);
  EXPECT_FALSE(back.Conflicts[0].Theirs.Present);
  // A text holding only this one header line fails to parse with EFileError.
  EXPECT_THROW(ParseConflictFile("zq7 conflicts 2\n", "x.conflicts"), EFileError);
}

namespace {
// Conflicts lists the expected conflict units in the order the merge reports them; an empty list
// means a clean merge.
struct SmallFileCase {
  const char *Name;
  std::function<void(TDataFile &)> Ours, Theirs;
  std::vector<std::string> Conflicts;
};
}  // namespace

// Names and game parameters by name, user colours one by one, placed NPCs by
// name: different units merge, one unit changed differently is a conflict.
TEST_F(GameMerge, ParameterColourAndNpcFilesMergeByUnits) {
  TDataFile pars;
  pars.Kind = TDataFileKind::ParFile;
  pars.Pars = {{"hero", "Tam"}, {"town", "Tarn"}};
  TDataFile colours;
  colours.Kind = TDataFileKind::Colors;
  colours.Colors[0] = 0x0000FF;
  TDataFile npcs;
  npcs.Kind = TDataFileKind::Npcs;
  npcs.Npcs = {TPlacedData{0, 0, "Bob", {{"map", "Tarn"}}, {}, {{"hi", "Hello"}}},
               TPlacedData{0, 0, "Ann", {{"map", "Tarn"}}, {}, {}}};
  // The name goes with each file when it is written and read back, so it selects the format.
  const std::pair<QString, const TDataFile *> files[] = {
      {"names.zq7", &pars}, {"mapColors.zq7", &colours}, {"defined.npcs", &npcs}};
  const std::vector<std::pair<int, SmallFileCase>> cases = {
      {0, {"different names", [](TDataFile &f) { f.Pars[0].second = "Kit"; },
           [](TDataFile &f) { f.Pars.emplace_back("river", "Tarn"); }, {}}},
      {0, {"one name", [](TDataFile &f) { f.Pars[1].second = "Kell"; }, [](TDataFile &f) { f.Pars[1].second = "Moor"; },
           {"names.zq7 town"}}},
      {1, {"different colours", [](TDataFile &f) { f.Colors[0] = 1; }, [](TDataFile &f) { f.Colors[16] = 2; }, {}}},
      {1, {"one colour", [](TDataFile &f) { f.Colors[3] = 1; }, [](TDataFile &f) { f.Colors[3] = 2; },
           {"mapColors.zq7 colour 20"}}},
      {2, {"different NPCs", [](TDataFile &f) { f.Npcs[0].KeyWords[0].second = "Hey"; },
           [](TDataFile &f) { f.Npcs[1].Params[0].second = "Village"; }, {}}},
      {2, {"one NPC", [](TDataFile &f) { f.Npcs[0].KeyWords[0].second = "Hey"; },
           [](TDataFile &f) { f.Npcs[0].Params[0].second = "Village"; }, {"defined.npcs NPC Bob"}}},
  };
  for (const auto &[which, c] : cases) {
    const auto &[name, file] = files[which];
    // o and t get one side's edit each; both gets ours then theirs and is the expected result of a
    // clean merge.
    TDataFile o = *file, t = *file, both = *file;
    c.Ours(o);
    c.Theirs(t);
    c.Ours(both);
    c.Theirs(both);
    // Each version is written to bytes and read back under its file name, so the merge sees files
    // exactly as read from disk.
    auto read = [&, name = name](const TDataFile &f) { return Read(WriteDataFileBytes(f, name), name); };
    const TMergeResult r = MergeDataFiles(read(*file), read(o), read(t));
    std::vector<std::string> units;
    for (const TConflict &k : r.Conflicts) units.push_back(k.Unit);
    EXPECT_THAT(units, ElementsAreArray(c.Conflicts)) << c.Name;
    // When conflicts are expected, the merged file must equal ours alone.
    EXPECT_EQ(WriteDataFileBytes(r.Merged, name), WriteDataFileBytes(c.Conflicts.empty() ? both : o, name)) << c.Name;
  }
}
