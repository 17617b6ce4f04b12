/*
 * Tests how the library lists read and write element records through TZQFileStream, either in
 * memory or in files. It also tests CellByteOf and the replacement question asked for names
 * missing from a list. A record is a name, '#' pattern lines, parameter pairs ended by an empty
 * name and event pairs ended by an empty name; an empty record name ends the list. New elements
 * take Shared from LoadingShared and default parameters from their type word's definition.
 */
#include <QPainter>

#include "world/elementkinds.h"
#include "worldfixture.h"

namespace {

using ElementRecordTest = WorldTest;

// Turns row r of the element's pattern back into file characters through PatternAlphabet, w cells
// wide.
std::string PatternRow(const TListedItem &e, int r, int w) {
  std::string s;
  for (int c = 0; c < w; ++c) s += PatternAlphabet[e.Pattern[r][c]];
  return s;
}

// Short, long and missing pattern lines of a wall record (11 x 4).
TEST_F(ElementRecordTest, PatternLinesShortLongAndMissing) {
  struct Case {
    const char *name;
    std::string lines;  // pattern tokens between the name and the parameters
    std::vector<std::string> rows;
  };
  // Missing characters and lines read as '0' cells, characters past the 11th are dropped, and an
  // empty '#' line is a zero row.
  const std::vector<Case> cases = {
      {"full", "[CR][LF]#123456789AB[AB][CR][LF]#CDEFGHIJKLM[AB][CR][LF]#00000000001[AB][CR][LF]#X0000000000[AB]",
       {"123456789AB", "CDEFGHIJKLM", "00000000001", "X0000000000"}},
      {"short line", "[CR][LF]#12[AB][CR][LF]#3[AB][CR][LF]#[AB][CR][LF]#4[AB]",
       {"12000000000", "30000000000", "00000000000", "40000000000"}},
      {"long line cut", "[CR][LF]#123456789ABCDEF[AB][CR][LF]#1[AB][CR][LF]#2[AB][CR][LF]#3[AB]",
       {"123456789AB", "10000000000", "20000000000", "30000000000"}},
      {"no lines", "", {"00000000000", "00000000000", "00000000000", "00000000000"}},
      {"two lines, then parameters", "[CR][LF]#5[AB][CR][LF]#6[AB]",
       {"50000000000", "60000000000", "00000000000", "00000000000"}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // The same parameters and event follow each pattern variant, so only the pattern part differs
    // between cases.
    const std::string file = Bytes("Stone[AB]" + c.lines +
                                   "[CR][LF]group[AB]stone[AB][CR][LF]hp[AB]7[AB][CR][LF][AB]"
                                   "[CR][LF]onHit[AB]x();[AB][CR][LF][AB][CR][LF][AB]");
    TWalls walls;
    TZQFileStream s(TInMemory{}, file);
    walls.LoadFromStream(s);
    ASSERT_EQ(walls.Count(), 1);
    const TListedItem &w = *walls.Item(0);
    EXPECT_EQ(w.Name, "Stone");
    for (int r = 0; r < 4; ++r) EXPECT_EQ(PatternRow(w, r, 11), c.rows[size_t(r)]) << "line " << r;
    // Only the two parameters the record holds.
    ASSERT_EQ(w.Params->Count(), 2);
    EXPECT_EQ(w.Params->GetValue("group"), "stone");
    EXPECT_EQ(w.Params->GetValue("hp"), "7");
    EXPECT_EQ(w.Events->GetValue("onHit"), "x();");
    EXPECT_EQ(w.TypeName, "wallDef");
  }
}

TEST_F(ElementRecordTest, BadPatternCharacterNamesTheFile) {
  // 'a' is not a pattern character, so the load fails and the error names both the file and the
  // record Lava.
  WriteAllBytes(Path("floors.zq7"), Bytes("Lava[AB][CR][LF]#12a[AB][CR][LF][AB][CR][LF][AB][CR][LF][AB]"));
  TFloors floors;
  try {
    floors.LoadFromFile(Path("floors.zq7"), false);
    FAIL() << "no error";
  } catch (const EFileError &e) {
    EXPECT_NE(std::string(e.what()).find("floors.zq7"), std::string::npos) << e.what();
    EXPECT_NE(std::string(e.what()).find("Lava"), std::string::npos) << e.what();
  }
}

// The empty name after A ends the list, so B is never read.
TEST_F(ElementRecordTest, EmptyNameEndsTheList) {
  const std::string file = Bytes("A[AB][CR][LF][AB][CR][LF][AB][CR][LF][AB]B[AB][CR][LF][AB][CR][LF][AB]");
  TItemsDef items;
  TZQFileStream s(TInMemory{}, file);
  items.LoadFromStream(s);
  ASSERT_EQ(items.Count(), 1);
  EXPECT_EQ(items.Item(0)->Name, "A");
}

// The '#' line ends with a bare line feed and is skipped before the name.
TEST_F(ElementRecordTest, CommentLinesBeforeANameAreDropped) {
  const std::string file = Bytes("[CR][LF]# a comment[LF]Key[AB][CR][LF][AB][CR][LF][AB][CR][LF][AB]");
  TItemsDef items;
  TZQFileStream s(TInMemory{}, file);
  items.LoadFromStream(s);
  ASSERT_EQ(items.Count(), 1);
  EXPECT_EQ(items.Item(0)->Name, "Key");
}

// A file cut anywhere inside a record ends with an error naming the file,
// never with a half-read element taken for a whole one.
TEST_F(ElementRecordTest, FileCutInsideARecordIsAnError) {
  const std::string full = Bytes("Stone[AB][CR][LF]#12[AB][CR][LF]#3[AB][CR][LF]#4[AB][CR][LF]#5[AB]"
                                 "[CR][LF]group[AB]stone[AB][CR][LF][AB][CR][LF]onHit[AB]x();[AB][CR][LF][AB]"
                                 "[CR][LF][AB]");
  const size_t eventsEnd = full.rfind(Bytes("x();[AB]")) + 5;  // last byte of the last event
  // Cuts start at 6 so the name and its token end are whole; every cut up to the end of the events
  // must throw, never return a short element.
  for (size_t cut = 6; cut < eventsEnd; ++cut) {
    SCOPED_TRACE(cut);
    WriteAllBytes(Path("walls.zq7"), full.substr(0, cut));
    TWalls walls;
    try {
      walls.LoadFromFile(Path("walls.zq7"), false);
      ADD_FAILURE() << "no error for a file of " << cut << " bytes";
    } catch (const EFileError &e) {
      EXPECT_NE(std::string(e.what()).find("walls.zq7"), std::string::npos);
    }
  }
  // The whole file reads as one element.
  WriteAllBytes(Path("walls.zq7"), full);
  TWalls walls;
  walls.LoadFromFile(Path("walls.zq7"), false);
  EXPECT_EQ(walls.Count(), 1);
}

TEST_F(ElementRecordTest, WriteThenReadKeepsEverythingAndLeavesSharedOut) {
  TObjects objects;
  // While LoadingShared is true the new element is marked Shared and SaveToStream skips it.
  LoadingShared = true;
  auto *shared = static_cast<TListedItem *>(objects.Add(objects.NewItem()));
  shared->Name = "Shared barrel";
  LoadingShared = false;
  auto *own = static_cast<TListedItem *>(objects.Add(objects.NewItem()));
  own->Name = "Chest";
  for (int r = 0; r < 11; ++r)
    for (int c = 0; c < 11; ++c) own->Pattern[r][c] = uint8_t((r * 11 + c) % 34);
  own->Params->SetValue("group", "furniture");
  own->Params->SetValue("image", "images/objects/chest.png");
  // A multi-line event value with CR LF inside must survive the round trip.
  own->Events->SetValue("onOpen", "line 1\r\nline 2");
  EXPECT_TRUE(shared->Shared);
  EXPECT_FALSE(own->Shared);

  TZQFileStream out(TInMemory{});
  objects.SaveToStream(out);
  const std::string bytes = out.Bytes();
  EXPECT_EQ(bytes.find("Shared barrel"), std::string::npos);

  TObjects back;
  TZQFileStream in(TInMemory{}, bytes);
  back.LoadFromStream(in);
  ASSERT_EQ(back.Count(), 1);
  const TListedItem &e = *back.Item(0);
  EXPECT_EQ(e.Name, "Chest");
  for (int r = 0; r < 11; ++r)
    for (int c = 0; c < 11; ++c) ASSERT_EQ(e.Pattern[r][c], own->Pattern[r][c]);
  EXPECT_EQ(e.Params->GetValue("group"), "furniture");
  EXPECT_EQ(e.Params->GetValue("image"), "images/objects/chest.png");
  EXPECT_EQ(e.Events->GetValue("onOpen"), "line 1\r\nline 2");
  EXPECT_FALSE(e.Shared);

  // Written again, the bytes are the same.
  TZQFileStream again(TInMemory{});
  back.SaveToStream(again);
  EXPECT_EQ(again.Bytes(), bytes);
}

// Keywords are stored in their own list and read back there, not mixed into Events. Both the
// element and its KeyWords list carry the TypeName "1NPCDef".
TEST_F(ElementRecordTest, NPCDefinitionKeepsKeyWordsApartFromEvents) {
  LoadingShared = false;
  TNPCsDef npcs;
  auto *n = static_cast<TNPCDef *>(npcs.Add(npcs.NewItem()));
  n->Name = "Hermit";
  n->Events->SetValue("onTalk", "say(1);");
  n->KeyWords->SetValue("tarn", "say(2);");
  n->KeyWords->SetValue("job", "say(3);");
  TZQFileStream out(TInMemory{});
  npcs.SaveToStream(out);
  TNPCsDef back;
  TZQFileStream in(TInMemory{}, out.Bytes());
  back.LoadFromStream(in);
  ASSERT_EQ(back.Count(), 1);
  auto *b = static_cast<TNPCDef *>(back.Item(0));
  EXPECT_EQ(b->TypeName, "1NPCDef");
  EXPECT_EQ(b->KeyWords->TypeName, "1NPCDef");
  ASSERT_EQ(b->Events->Count(), 1);
  EXPECT_EQ(b->Events->GetValue("onTalk"), "say(1);");
  ASSERT_EQ(b->KeyWords->Count(), 2);
  EXPECT_EQ(b->KeyWords->GetValue("tarn"), "say(2);");
  EXPECT_EQ(b->KeyWords->GetValue("job"), "say(3);");
}

TEST_F(ElementRecordTest, NewElementsTakeTheDefaultsOfTheirTypeWord) {
  // The itemDef word gives kind the default weapon and value the default 10; icon has an empty
  // default and is not added, so the element starts with two parameters.
  Defs("itemDef\n kind|[weapon,key]|weapon\n value|INT|10\n icon|IMAGE(images/items)|\n");
  TItemsDef items;
  auto *e = static_cast<TListedItem *>(items.Add(items.NewItem()));
  EXPECT_EQ(e->TypeName, "itemDef");
  ASSERT_EQ(e->Params->Count(), 2);
  EXPECT_EQ(e->Params->GetValue("kind"), "weapon");
  EXPECT_EQ(e->Params->GetValue("value"), "10");
  // Reading replaces the defaults with what the file holds.
  TZQFileStream in(TInMemory{}, Bytes("Key[AB][CR][LF]kind[AB]key[AB][CR][LF][AB][CR][LF][AB]"));
  // True when a record was read. The file's parameters replace the defaults instead of being
  // merged with them, so value is gone.
  ASSERT_TRUE(e->LoadFromStream(in));
  ASSERT_EQ(e->Params->Count(), 1);
  EXPECT_EQ(e->Params->GetValue("kind"), "key");
}

// A position maps to position + 1, so -1 gives 0 and 254 gives 255; 255 or more does not fit a
// byte and throws.
TEST(CellByte, PositionsBeyondACellByteAreRefused) {
  EXPECT_EQ(CellByteOf(-1), 0);
  EXPECT_EQ(CellByteOf(0), 1);
  EXPECT_EQ(CellByteOf(254), 255);
  EXPECT_THROW(CellByteOf(255), std::out_of_range);
  EXPECT_THROW(CellByteOf(1000), std::out_of_range);
}

// ---- replacement ----

using ReplacementTest = WorldTest;

// ResolveName returns the index of a name found regardless of case without asking. For a missing
// name it asks once and reuses the answer for that name in any case, but only within the same
// list.
TEST_F(ReplacementTest, AMissingNameIsAskedOncePerListWhateverItsCase) {
  int asked = 0;
  std::string lastKind, lastName;
  // The question gets the kind, the missing name and the list, and answers with an index, here the
  // last one.
  SetReplacementQuestion([&](const std::string &kind, const std::string &name, TLoadSaveList &list) {
    ++asked;
    lastKind = kind;
    lastName = name;
    return list.Count() - 1;
  });
  TWalls walls, other;
  for (TWalls *l : {&walls, &other})
    for (const char *n : {"Stone", "Brick"}) l->Add(l->NewItem())->Name = n;
  EXPECT_EQ(walls.ResolveName("Wall", "brick"), 1);
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(walls.ResolveName("Wall", "Marble"), 1);
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(lastKind, "Wall");
  EXPECT_EQ(lastName, "Marble");
  EXPECT_EQ(walls.ResolveName("Wall", "MARBLE"), 1);
  EXPECT_EQ(asked, 1);
  // Another list asks again.
  EXPECT_EQ(other.ResolveName("Wall", "Marble"), 1);
  EXPECT_EQ(asked, 2);
  // AskReplacement calls the question directly, with no memory of earlier answers.
  EXPECT_EQ(AskReplacement("Wall", "x", walls), 1);
}

// With no question set, a missing name resolves to -1.
TEST_F(ReplacementTest, WithoutAQuestionThereIsNoReplacement) {
  TFloors floors;
  EXPECT_EQ(floors.ResolveName("Floor", "Gone"), -1);
  EXPECT_EQ(AskReplacement("Floor", "Gone", floors), -1);
}

}  // namespace
