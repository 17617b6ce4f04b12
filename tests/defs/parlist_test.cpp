/*
 * Tests of the parameter lists. They cover loading and saving in text and binary streams, name
 * lookup with and without an open TNameLookup, and the replacement question for unknown names.
 * They also cover copying between a list and a TPropertiesTable, definition expansion from a
 * loaded TValList, and the revision counter. Pairs, Rows and RowNames flatten a list or table for
 * comparison, and the fixture clears the global ValList and the replacement question around each
 * test. TPlacedList models lists whose names carry a place suffix, which ToTableAt and FromTableAt
 * select by.
 */
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

#include "common/testsupport.h"
#include "defs/namelookup.h"
#include "defs/parlist.h"
#include "defs/propertiestable.h"
#include "defs/valuedefs.h"

namespace {

std::vector<std::pair<std::string, std::string>> Pairs(const TParList &l) {
  std::vector<std::pair<std::string, std::string>> r;
  for (int i = 0; i < l.Count(); ++i) r.emplace_back(l.Par(i)->Name, l.Par(i)->Value);
  return r;
}

using P = std::vector<std::pair<std::string, std::string>>;

std::vector<TTableRow> Rows(const TPropertiesTable &t) {
  std::vector<TTableRow> r;
  // TotalCount ignores the filter, so rows hidden by it are compared too.
  for (int i = 0; i < t.TotalCount(); ++i) r.push_back(t.StoredRow(i));
  return r;
}

std::vector<std::string> RowNames(const TPropertiesTable &t) {
  std::vector<std::string> r;
  for (int i = 0; i < t.TotalCount(); ++i) r.push_back(t.StoredRow(i).name);
  return r;
}

// Puts a table in the state the main window keeps it in: filter on, with a
// filter that shows every row.
void Prepare(TPropertiesTable &t) {
  t.SetOnFilterRecord([](const TTableRow &) { return true; });
  t.SetFiltered(true);
}

class ParListTest : public ::testing::Test {
protected:
  void SetUp() override { ValList.reset(); }
  void TearDown() override {
    ValList.reset();
    SetReplacementQuestion(nullptr);
  }
  QTemporaryDir dir;
};

TEST_F(ParListTest, FileHoldingOnlyTheEndMarkerOrMissingLoadsEmpty) {
  // Bytes turns [CR], [LF] and [AB] into single bytes; a file holding only these loads no
  // parameters, and so does a missing file.
  WriteAllBytes(dir.filePath("names.zq7"), Bytes("[CR][LF][AB]"));
  auto l = TParList::CreateFromFile(dir.filePath("names.zq7"), "names");
  EXPECT_EQ(l->Count(), 0);
  EXPECT_EQ(l->TypeName, "names");
  auto m = TParList::CreateFromFile(dir.filePath("missing.zq7"), "names");
  EXPECT_EQ(m->Count(), 0);
}

TEST_F(ParListTest, LoadFromFileAppends) {
  WriteAllBytes(dir.filePath("a.zq7"), Bytes("x[AB]1[AB][AB]"));
  TParList l;
  l.AddPar("first", "0", "");
  l.LoadFromFile(dir.filePath("a.zq7"), false);
  EXPECT_EQ(Pairs(l), (P{{"first", "0"}, {"x", "1"}}));
}

TEST_F(ParListTest, TextRoundTripLosesOuterBlanksOnly) {
  TParList l("game params");
  l.AddPar("intro", "  \r\nLine 1\r\n\r\nLine 2  \r\n", "");
  l.AddPar("tab", "\tkept\t", "");
  l.SaveToFile(dir.filePath("game.zq7"), false);
  auto back = TParList::CreateFromFile(dir.filePath("game.zq7"), "game params");
  // In the text form, blanks and line breaks around a value are trimmed, while inner line breaks
  // and surrounding tabs stay.
  EXPECT_EQ(Pairs(*back), (P{{"intro", "Line 1\r\n\r\nLine 2"}, {"tab", "\tkept\t"}}));
}

TEST_F(ParListTest, BinaryRoundTripKeepsEveryByteAndListsFollowEachOther) {
  TParList a, b;
  a.AddPar(" spaced ", "\r\n value \r\n", "");
  b.AddPar("second", std::string("\0\xAB\xFF", 3), "");
  TZQFileStreamBinary w{TInMemory{}};
  a.SaveToStream(w);
  b.SaveToStream(w);
  // The reader starts over the writer's bytes. Each LoadFromStream must stop at its own list's
  // end, so the second list reads intact and nothing is left over.
  TZQFileStreamBinary r{TInMemory{}, w.Bytes()};
  TParList a2, b2;
  a2.LoadFromStream(r);
  b2.LoadFromStream(r);
  EXPECT_EQ(Pairs(a2), Pairs(a));
  EXPECT_EQ(Pairs(b2), Pairs(b));
  EXPECT_TRUE(r.AtEnd());
}

TEST_F(ParListTest, GetValueTakesTheLastSetValueTheFirst) {
  TParList l;
  l.AddPar("speed", "1", "");
  l.AddPar("speed", "2", "");
  // With a duplicate name, GetValue returns the later value, while SetValue overwrites the first
  // match found ignoring case.
  EXPECT_EQ(l.GetValue("speed"), "2");
  EXPECT_EQ(l.GetValue("SPEED"), "");  // exact name only
  EXPECT_EQ(l.SetValue("Speed", "9"), l.Par(0));
  EXPECT_EQ(Pairs(l), (P{{"speed", "9"}, {"speed", "2"}}));
  // A name not present is appended at the end.
  l.SetValue("new", "x");
  EXPECT_EQ(l.Par(2)->Name, "new");
}

TEST_F(ParListTest, IndexOfNameFoldsOnlyAsciiLetters) {
  TParList l;
  l.AddPar("Gold", "", "");
  l.AddPar("\xC9p\xE9""e", "", "");  // Latin-1 "Epee" with accents
  // Only A-Z and a-z fold; bytes above 127 must match exactly.
  EXPECT_EQ(l.IndexOfName("gOLD"), 0);
  EXPECT_EQ(l.IndexOfName("\xC9P\xE9""E"), 1);
  EXPECT_EQ(l.IndexOfName("\xE9p\xE9""e"), -1);  // é is not É
  EXPECT_EQ(l.FindByName("none"), nullptr);
}

// Loading opens a name lookup on each library: it must answer exactly as the scan.
TEST_F(ParListTest, IndexOfNameAnswersTheSameWithANameLookupOpen) {
  TParList l;
  for (const char *n : {"Gold", "gold", "\xC9p\xE9""e", "", "Gold "}) l.AddPar(n, "", "");
  const std::vector<std::string> queries = {"GOLD", "gold", "\xC9P\xE9""E", "\xE9p\xE9""e", "", "gold ", "Gol", "x"};
  std::vector<int> scanned;
  for (const std::string &q : queries) scanned.push_back(l.IndexOfName(q));
  // The first match wins, so "gold" finds index 0. A trailing blank counts, so "gold " finds only
  // "Gold ".
  EXPECT_EQ(scanned, (std::vector<int>{0, 0, 2, -1, 3, 4, -1, -1}));
  {
    TNameLookup lookup(&l);
    TNameLookup nested(&l);  // joins the open one
    for (size_t i = 0; i < queries.size(); ++i) EXPECT_EQ(l.IndexOfName(queries[i]), scanned[i]) << queries[i];
    // A structural change closes the lookup: later answers come from the list again.
    l.Insert(0, std::make_unique<TPar>("Silver", ""));
    EXPECT_EQ(l.IndexOfName("silver"), 0);
    // The insert shifts every index by one, so a lookup still in use would answer 0 for "gold".
    EXPECT_EQ(l.IndexOfName("gold"), 1);
  }
  EXPECT_EQ(l.IndexOfName("gold"), 1);
}

// The lookup folds eight bytes at a time: every byte value, at the start and at
// the end of names of lengths around the eight-byte steps, answers as the scan.
TEST_F(ParListTest, ANameLookupFoldsEveryByteAsTheScanDoes) {
  // Flips the case of ASCII letters only, the folding the list applies.
  auto swapCase = [](std::string s) {
    for (char &c : s)
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) c = char(c ^ 0x20);
    return s;
  };
  for (size_t length : {1, 7, 8, 9, 15, 16, 17})
    for (size_t at : {size_t(0), length - 1}) {
      TParList l;
      std::vector<std::string> queries;
      for (int b = 0; b < 256; ++b) {
        std::string name(length, 'q');
        name[at] = char(b);
        l.AddPar(name, "", "");
        queries.push_back(swapCase(name));
        // Flipping bit 0x20 of the varied byte gives a query differing only there. Whether it
        // finds its own name or another of the 256 depends on that byte being a letter, and the
        // lookup must agree with the scan either way.
        name[at] = char(b ^ 0x20);
        queries.push_back(name);
      }
      // These answers are taken before the lookup opens, so they come from the plain scan.
      std::vector<int> scanned;
      for (const std::string &q : queries) scanned.push_back(l.IndexOfName(q));
      TNameLookup lookup(&l);
      for (size_t i = 0; i < queries.size(); ++i)
        ASSERT_EQ(l.IndexOfName(queries[i]), scanned[i]) << "length " << length << " at " << at << " query " << i;
    }
}

TEST_F(ParListTest, ResolveNameAsksOncePerNameAndRemembers) {
  TParList walls;
  walls.AddPar("Stone", "", "");
  walls.AddPar("Brick", "", "");
  int asked = 0;
  SetReplacementQuestion([&](const std::string &kind, const std::string &name, TLoadSaveList &list) {
    ++asked;
    EXPECT_EQ(kind, "wall");
    EXPECT_EQ(&list, &walls);
    // Only "Granite" is given a replacement, at position 1; other names answer -1.
    return name == "Granite" ? 1 : -1;
  });
  EXPECT_EQ(walls.ResolveName("wall", "stone"), 0);
  EXPECT_EQ(walls.ResolveName("wall", "Granite"), 1);
  EXPECT_EQ(walls.ResolveName("wall", "GRANITE"), 1);
  EXPECT_EQ(walls.ResolveName("wall", "Marble"), -1);
  EXPECT_EQ(walls.ResolveName("wall", "marble"), -1);
  // Two questions for five calls: "stone" matches directly, and the remembered answers for Granite
  // and Marble cover their other spellings, the refusal included.
  EXPECT_EQ(asked, 2);
  ASSERT_EQ(walls.Replacements.size(), 2u);
  // The refusal is remembered too, as position -1.
  EXPECT_EQ(walls.Replacements[1].Position, -1);
}

TEST_F(ParListTest, ResolveNameWithoutAQuestionAnswersNone) {
  TParList l;
  // With the question cleared by the fixture, an unknown name answers -1 without asking.
  EXPECT_EQ(l.ResolveName("item", "Sword"), -1);
}

TEST_F(ParListTest, SortByNameIsCaseSensitiveByteOrder) {
  TParList l;
  for (const char *n : {"b", "B", "a", "A"}) l.AddPar(n, "", "");
  l.SortByName();
  // Byte order puts every upper-case letter before every lower-case one.
  EXPECT_EQ(Pairs(l), (P{{"A", ""}, {"B", ""}, {"a", ""}, {"b", ""}}));
}

TEST_F(ParListTest, ToTableFillsAndSortsByName) {
  TPropertiesTable t;
  Prepare(t);
  TParList l;
  l.AddPar("zeta", "1", "");
  l.AddPar("Alpha", "2", "");
  l.ToTable(t);
  EXPECT_EQ(RowNames(t), (std::vector<std::string>{"Alpha", "zeta"}));
  // The fill leaves the filter on and Tag, which the update helpers raise while nested, back at 0.
  EXPECT_TRUE(t.Filtered());
  EXPECT_EQ(t.Tag, 0);
}

TEST_F(ParListTest, FromTableDropsEmptyValuesAndMergesCaseDuplicates) {
  TPropertiesTable t;
  Prepare(t);
  BeginTableUpdate(t);
  t.AppendRecord("speed", "1");
  t.AppendRecord("empty", "");
  t.AppendRecord("blank", " \r\n");
  t.AppendRecord("SPEED", "2");
  EndTableUpdate(t);
  TParList l;
  // This entry is gone afterwards: FromTable replaces the list's contents.
  l.AddPar("old", "x", "");
  l.FromTable(t);
  // The fill sorted the rows: blank, empty, SPEED, speed (equal names ignoring
  // case fall back to byte order). The later row's value wins under the first name.
  EXPECT_EQ(Pairs(l), (P{{"blank", " \r\n"}, {"SPEED", "1"}}));
}

TEST_F(ParListTest, BlankRowNamesAreNotStoredSoTheListSurvivesItsSave) {
  // A row named only with blanks would be saved as the end-of-list token and cut
  // off every parameter after it on the next load.
  for (bool at : {false, true}) {
    TPropertiesTable t;
    Prepare(t);
    BeginTableUpdate(t);
    t.AppendRecord("", "nameless");
    t.AppendRecord("  ", "spaced");
    t.AppendRecord("zeta", "1");
    EndTableUpdate(t);
    TParList l("game params");
    // Both copying paths, the whole list and the place-filtered one, must leave out blank names.
    if (at)
      l.FromTableAt(t, "");
    else
      l.FromTable(t);
    l.SaveToFile(dir.filePath("g.zq7"), false);
    auto back = TParList::CreateFromFile(dir.filePath("g.zq7"), "game params");
    EXPECT_EQ(Pairs(*back), (P{{"zeta", "1"}})) << (at ? "FromTableAt" : "FromTable");
  }
}

TEST_F(ParListTest, EventListFactoriesMakeEventLists) {
  // An event list parses from the same byte layout, reports definition section 1, and keeps both
  // through a file round trip.
  TZQFileStream s{TInMemory{}, Bytes("[CR][LF]onUse[AB]say(1)[AB][CR][LF][AB]")};
  auto ev = TEventList::CreateFromStream(s, "itemDef");
  EXPECT_EQ(ev->DefSection(), 1);
  EXPECT_EQ(ev->TypeName, "itemDef");
  EXPECT_EQ(Pairs(*ev), (P{{"onUse", "say(1)"}}));
  ev->SaveToFile(dir.filePath("ev.zq7"), false);
  auto back = TEventList::CreateFromFile(dir.filePath("ev.zq7"), "itemDef");
  EXPECT_EQ(back->DefSection(), 1);
  EXPECT_EQ(Pairs(*back), Pairs(*ev));
}

TEST_F(ParListTest, FromTablePostsAPendingEdit) {
  TPropertiesTable t;
  Prepare(t);
  TParList l;
  l.AddPar("hp", "5", "");
  l.ToTable(t);
  // The row is left in edit mode with an unposted value; FromTable posts it before reading, so the
  // list gets 7 and editing ends.
  t.Edit();
  t.SetValue("7");
  l.FromTable(t);
  EXPECT_EQ(Pairs(l), (P{{"hp", "7"}}));
  EXPECT_FALSE(t.Editing());
}

// A list whose parameters carry their place as a suffix of the name, as the
// map lists do.
class TPlacedList : public TParList {
public:
  using TParList::TParList;
  // A name belongs to a place when it ends with it; the empty place accepts only names with no
  // bracket.
  bool Accepts(const std::string &name, const std::string &place) const override {
    return name.size() >= place.size() && name.compare(name.size() - place.size(), place.size(), place) == 0 &&
           (place.empty() ? name.find('[') == std::string::npos : true);
  }
  std::string DisplayName(const std::string &name, const std::string &place) const override {
    return name.substr(0, name.size() - place.size());
  }
  void AddPar(const std::string &name, const std::string &value, const std::string &place) override {
    // The place is appended to the stored name, so AddPar("a", "1", "[1,1]") stores "a[1,1]".
    TParList::AddPar(name + place, value, place);
  }
};

TEST_F(ParListTest, FromTableAtKeepsOtherPlacesAndSkipsDisplayRows) {
  TPlacedList l("map");
  l.AddPar("a", "1", "[1,1]");
  l.AddPar("light", "dim", "");
  l.AddPar("b", "2", "[1,1]");
  l.AddPar("c", "3", "[2,2]");
  TPropertiesTable t;
  Prepare(t);
  l.ToTableAt(t, "[1,1]");
  // Only names ending in [1,1] are shown, with the suffix removed.
  EXPECT_EQ(RowNames(t), (std::vector<std::string>{"a", "b"}));
  BeginTableUpdate(t);
  // Of the rows added here, the one whose name starts with #, the one with a blank-only value and
  // the nameless one are not written back. The spaced value keeps its blanks.
  t.AppendRecord("#orientation", "2");
  t.AppendRecord("blank", " \r\n ");
  t.AppendRecord("", "nameless");
  t.AppendRecord("note", "  spaced  ");
  EndTableUpdate(t);
  l.FromTableAt(t, "[1,1]");
  // Entries of other places and of no place keep their order at the front, and the place's rows
  // follow them.
  EXPECT_EQ(Pairs(l), (P{{"light", "dim"}, {"c[2,2]", "3"}, {"a[1,1]", "1"}, {"b[1,1]", "2"},
                          {"note[1,1]", "  spaced  "}}));
}

TEST_F(ParListTest, DefinitionKeyOfMapPlaces) {
  TParList map("map"), wall("wallDef");
  EXPECT_EQ(map.DefinitionKey(""), "map");
  // Only a list typed exactly "map" maps places: one or two coordinates give mapSquare, and three
  // give mapWall. Other lists answer their own type name.
  EXPECT_EQ(map.DefinitionKey("[3,4]"), "mapSquare");
  EXPECT_EQ(map.DefinitionKey("[3,4,1]"), "mapWall");
  EXPECT_EQ(map.DefinitionKey("[3]"), "mapSquare");
  EXPECT_EQ(wall.DefinitionKey("[3,4,1]"), "wallDef");
  TParList mapUpper("MAP");
  EXPECT_EQ(mapUpper.DefinitionKey("[3,4]"), "MAP");  // exactly "map" only
}

// An unindented line names a definition key and indented lines give its rows. Lines starting with
// "+" open groups numbered from 1, and the rows after ".events" serve event lists.
const char *kDefs =
    "wall\n"
    " name | | | the wall's name\n"
    " solid | BOOL | T |\n"
    "+Looks\n"
    " image | IMAGE(walls) | | 64x32 picture\n"
    " colour | INT\n"
    "+Sound\n"
    " bump | WAVS(sounds)\n"
    ".events\n"
    " onBump\n"
    "+Ignored in params\n"
    " onLook\n"
    "mapSquare\n"
    " trap | BOOL\n";

TEST_F(ParListTest, ToTableAtExpandsFromTheDefinitions) {
  ValList = std::make_unique<TValList>();
  ValList->LoadFromText(kDefs);
  TParList l("wall");
  l.AddPar("image", "stone.png", "");
  l.AddPar("extra", "x", "");
  TPropertiesTable t;
  Prepare(t);
  l.ToTableAt(t, "");
  std::vector<std::pair<std::string, int>> got;
  for (const TTableRow &r : Rows(t)) got.emplace_back(r.name, r.grp);
  // Rows sort by group, then by name. A parameter with no definition, such as "extra", joins group
  // 0, and each group title appears even when, like the last, it holds no parameter rows.
  EXPECT_EQ(got, (std::vector<std::pair<std::string, int>>{
                     {"extra", 0}, {"name", 0}, {"solid", 0}, {"+Looks", 1}, {"colour", 1}, {"image", 1},
                     {"+Sound", 2}, {"bump", 2}, {"+Ignored in params", 3}}));
  EXPECT_EQ(t.StoredRow(5).value, "stone.png");
  // Unset definition rows and group titles are not written back.
  l.FromTableAt(t, "");
  EXPECT_EQ(Pairs(l), (P{{"extra", "x"}, {"image", "stone.png"}}));

  TEventList ev("wall");
  TPropertiesTable et;
  Prepare(et);
  ev.ToTableAt(et, "");
  EXPECT_EQ(RowNames(et), (std::vector<std::string>{"onBump", "onLook"}));
  // The group numbers start again for events, so onLook, under the first title after .events, is
  // in group 1.
  EXPECT_EQ(et.StoredRow(1).grp, 1);
}

TEST_F(ParListTest, ToTableAtOfAMapSquareUsesTheSquareDefinition) {
  ValList = std::make_unique<TValList>();
  ValList->LoadFromText(kDefs);
  TParList l("map");
  TPropertiesTable t;
  Prepare(t);
  // A two-coordinate place on a map list reads the mapSquare definition.
  l.ToTableAt(t, "[1,2]");
  EXPECT_EQ(RowNames(t), (std::vector<std::string>{"trap"}));
}

TEST_F(ParListTest, RemembersTheCurrentRowAcrossAFill) {
  TPropertiesTable t;
  Prepare(t);
  TParList l;
  for (const char *n : {"a", "b", "c"}) l.AddPar(n, "1", "");
  l.ToTable(t);
  ASSERT_TRUE(t.LocateName("b"));
  l.FromTable(t);
  l.ToTable(t);
  // The current row is found again by name after the table is refilled.
  EXPECT_EQ(t.Name(), "b");
}


// What depends on the names and order of a list (the map drawing's marks) keeps
// it by revision: every such change gives a new one, a value change does not,
// and no two lists ever share one.
TEST_F(ParListTest, RevisionChangesWithNamesAndOrderOnly) {
  TParList l;
  l.AddPar("a", "1", "");
  l.AddPar("b", "2", "");
  l.AddPar("c", "3", "");
  struct Step {
    const char *what;
    std::function<void()> apply;
    bool changes;
  };
  const Step steps[] = {
      {"value set", [&] { l.SetValue("a", "9"); }, false},
      {"value written", [&] { l.Par(1)->Value = "x"; }, false},
      {"name added", [&] { l.SetValue("d", "4"); }, true},
      {"renamed", [&] { l.Rename(0, "z"); }, true},
      {"inserted", [&] { l.Insert(1, std::make_unique<TPar>("y", "5")); }, true},
      {"exchanged", [&] { l.Exchange(0, 1); }, true},
      {"moved", [&] { l.Move(0, 2); }, true},
      {"sorted", [&] { l.SortByName(); }, true},
      {"taken", [&] { l.Take(0); }, true},
      {"deleted", [&] { l.Delete(0); }, true},
      {"cleared", [&] { l.Clear(); }, true},
  };
  for (const Step &s : steps) {
    const uint64_t before = l.Revision();
    s.apply();
    // Each step is judged against the revision just before it, so every step works on the list the
    // previous steps left.
    EXPECT_EQ(l.Revision() != before, s.changes) << s.what;
  }
  TParList other;
  // A fresh, untouched list already has a revision unlike the other list's.
  EXPECT_NE(other.Revision(), l.Revision());
}

}  // namespace
