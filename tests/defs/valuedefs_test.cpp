/*
 * Tests the parser that turns definition text into a TValList and the field objects it builds,
 * then uses the parsed definitions to fill a TPropertiesTable and a TParList, and finally checks
 * the sample game's real definition file. Small texts go through Parse, and Names or RowsOf
 * flatten results into vectors so that whole orders can be compared at once. Each definition is
 * found by key and holds separate parameter and event field lists, sorted by name, with group
 * numbers and group titles. MakeField maps a type word to one field class, and each field's
 * settings are checked by casting to that class.
 */
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <set>

#include "common/testsupport.h"
#include "defs/parlist.h"
#include "defs/propertiestable.h"
#include "defs/valuedefs.h"
#include "platform/savefile.h"

namespace {

// Loads from a string so that no file is needed.
TValList Parse(const std::string &text) {
  TValList v;
  v.LoadFromText(text);
  return v;
}

// Reads names in the list's own order, which the tests show is sorted: field "b" given before "a"
// comes back as a, b.
std::vector<std::string> Names(const TFieldList &f) {
  std::vector<std::string> r;
  for (int i = 0; i < f.Count(); ++i) r.push_back(f.Names(i));
  return r;
}
using S = std::vector<std::string>;

// A line in column zero or starting with a tab opens a definition whose key is the line as written
// minus trailing blanks. A line starting with a space adds a field "name | type | default |
// description", and any later part is ignored, so " b | INT | 5 | five | ignored" makes an integer
// field b with default 5. A lone CR ends the useful part of a line, so "rest ignored | BOOL" adds
// no field to x.
TEST(ValueDefinitions, LineRules) {
  const TValList v = Parse(
      "// comment\n"
      "# comment\n"
      " before | INT\n"      // a field line before any definition is a definition
      "wall   \n"            // trailing blanks go before any test
      "  \n"                 // only blanks: skipped
      " b | INT | 5 | five | ignored\n"
      " a\n"
      " B | BOOL\n"          // a later line of the same name has no effect
      "\tindented | INT\n"   // a tab starts a new definition
      " c\n"
      "x\r\n"
      " y|INT\rrest ignored | BOOL\n"
      " z | BOOL\r\n");
  // Four keys: the blank-led line before any definition, wall, the tab-led line and x; " B | BOOL"
  // adds no key.
  ASSERT_EQ(v.Count(), 4);
  EXPECT_EQ(v.Keys(0), " before | INT");
  EXPECT_EQ(v.Keys(1), "wall");
  EXPECT_EQ(v.Keys(2), "\tindented | INT");
  EXPECT_EQ(v.Keys(3), "x");
  // Keys match regardless of case, so "WALL" finds wall; field names do too, so "B" finds b.
  const TDefValue *wall = v.GetDefValue("WALL");
  ASSERT_TRUE(wall);
  EXPECT_EQ(Names(wall->ParamFields), (S{"a", "b"}));
  const TField *b = wall->ParamFields.Find("B");
  EXPECT_STREQ(b->ClassName(), "TIntField");
  EXPECT_EQ(b->Default, "5");
  EXPECT_EQ(b->Description, "five");
  // Defs(2) is the tab-led definition, which gets only c.
  EXPECT_EQ(Names(v.Defs(2)->ParamFields), (S{"c"}));
  const TDefValue *x = v.GetDefValue("x");
  EXPECT_EQ(Names(x->ParamFields), (S{"y", "z"}));
  EXPECT_STREQ(x->ParamFields.Find("y")->ClassName(), "TIntField");
  EXPECT_STREQ(x->ParamFields.Find("z")->ClassName(), "TBoolField");
}

// Trace of groups: free is 0, pic is 1 after +Looks, hp is 2 after +Fight; .Events restarts at 0
// for onTalk and +Talk makes onBye 1; .params does not restart, so late keeps that 1 and +Last
// gives last 2. Titles are collected from all sections in the order met.
TEST(ValueDefinitions, SectionsAndGroups) {
  const TValList v = Parse(
      "npc\n"
      " free\n"
      "+Looks\n"
      " pic | IMAGE(a)\n"
      "+Fight\n"
      " hp | INT\n"
      ".Events\n"
      " onTalk\n"
      "+Talk\n"
      " onBye\n"
      ".params\n"
      " late\n"
      "+Last\n"
      " last\n");
  const TDefValue *d = v.GetDefValue("NPC");
  ASSERT_TRUE(d);
  EXPECT_EQ(d->GroupTitles, (S{"Looks", "Fight", "Talk", "Last"}));
  EXPECT_EQ(Names(d->ParamFields), (S{"free", "hp", "last", "late", "pic"}));
  EXPECT_EQ(Names(d->EventFields), (S{"onBye", "onTalk"}));
  // Group = count of "+" lines so far in the section; ".params" keeps the counter.
  EXPECT_EQ(d->ParamFields.Find("free")->Group, 0);
  EXPECT_EQ(d->ParamFields.Find("pic")->Group, 1);
  EXPECT_EQ(d->ParamFields.Find("hp")->Group, 2);
  EXPECT_EQ(d->EventFields.Find("onTalk")->Group, 0);
  EXPECT_EQ(d->EventFields.Find("onBye")->Group, 1);
  EXPECT_EQ(d->ParamFields.Find("late")->Group, 1);
  EXPECT_EQ(d->ParamFields.Find("last")->Group, 2);
  EXPECT_EQ(v.GetField("npc", "onTalk"), nullptr);  // events are not searched
  // GetField matches the field name regardless of case, so "HP" finds hp, and gives null for an
  // unknown key.
  EXPECT_NE(v.GetField("npc", "HP"), nullptr);
  EXPECT_EQ(v.GetField("none", "hp"), nullptr);
}

// A second definition of the same key, even in other case, is counted, but lookups stop at the
// first, so only "first" is seen.
TEST(ValueDefinitions, RepeatedDefinitionIsNeverFound) {
  const TValList v = Parse("item\n first\nITEM\n second\n");
  EXPECT_EQ(v.Count(), 2);
  EXPECT_EQ(Names(v.GetDefValue("item")->ParamFields), (S{"first"}));
}

// Type words match regardless of case. INT and INTEGER give integers but INTEGERS falls to a plain
// TField; the listed words are plurals except WALL, whose plural is plain; IMAGE with or without
// parentheses or a plural gives a picture field; a leading "[" gives a choice list; anything else,
// the empty word included, gives TField.
TEST(ValueDefinitions, TypeTable) {
  struct C {
    const char *type;
    const char *kind;
  } cases[] = {
      {"INT", "TIntField"},          {"integer", "TIntField"},       {"INTEGERS", "TField"},
      {"bool", "TBoolField"},        {"Boolean", "TBoolField"},      {"ITEMS", "TListedField"},
      {"monsters", "TListedField"},  {"WALL", "TListedField"},       {"WALLS", "TField"},
      {"Floors", "TListedField"},    {"CEILINGS", "TListedField"},   {"NPCS", "TListedField"},
      {"MAPS", "TListedField"},      {"IMAGE(x)", "TPictureField"},  {"IMAGES(x)", "TPictureField"},
      {"image", "TPictureField"},    {"WAVS(s)", "TDirField"},       {"DIRS(d)", "TDirField"},
      {"FILES(f)", "TDirField"},     {"", "TField"},                 {"[a,b]", "TListField"},
      {"text", "TField"},            {"MAP", "TField"},
  };
  for (const C &c : cases) {
    SCOPED_TRACE(c.type);
    EXPECT_STREQ(MakeField(c.type, 0, "", "")->ClassName(), c.kind);
  }
  // Kind numbers follow this order of the seven listed words, ITEMS 0 through MAPS 6.
  const int kinds[] = {0, 1, 2, 3, 4, 5, 6};
  const char *words[] = {"ITEMS", "MONSTERS", "WALL", "FLOORS", "CEILINGS", "NPCS", "MAPS"};
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(static_cast<TListedField *>(MakeField(words[i], 0, "", "").get())->Kind, kinds[i]);
}

TEST(ValueDefinitions, FoldersAndMasksKeepTheirCase) {
  auto pic = MakeField("IMAGE(Images/Items)", 0, "", "");
  EXPECT_EQ(static_cast<TPictureField *>(pic.get())->Folder, "Images/Items/");
  auto none = MakeField("IMAGE", 0, "", "");
  EXPECT_EQ(static_cast<TPictureField *>(none.get())->Folder, "");
  auto wav = MakeField("wavs(Sounds)", 0, "", "");
  EXPECT_EQ(static_cast<TDirField *>(wav.get())->Mask, "Sounds/*.wav");
  EXPECT_EQ(static_cast<TDirField *>(wav.get())->Attributes, 32);
  auto dirs = MakeField("DIRS(images/walls))", 0, "", "");  // one final ")" removed
  EXPECT_EQ(static_cast<TDirField *>(dirs.get())->Mask, "images/walls)");
  EXPECT_EQ(static_cast<TDirField *>(dirs.get())->Attributes, 16);
  auto files = MakeField("FILES(music)", 0, "", "");
  EXPECT_EQ(static_cast<TDirField *>(files.get())->Attributes, 63);
}

// The opening "[" and one closing "]" are dropped, the rest is split at commas, each part trimmed,
// the list sorted, and a duplicate that differs only in case dropped, as "a" beside "A". A
// trailing comma leaves an empty choice, which sorts first; a missing "]" is accepted and "["
// alone gives no choices.
TEST(ValueDefinitions, ParseChoiceList) {
  struct C {
    const char *text;
    S choices;
  } cases[] = {
      {"[A,B]", {"A", "B"}},
      {"[ BIG , SMALL ]", {"BIG", "SMALL"}},
      {"[C,A,B,a]", {"A", "B", "C"}},
      {"[ONE]", {"ONE"}},
      {"[X,]", {"", "X"}},
      {"[X", {"X"}},
      {"[", {}},
      {"[A]]", {"A]"}},  // only one final "]" goes
  };
  for (const C &c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseChoiceList(c.text).Strings(), c.choices);
  }
  // The type is parsed upper-cased: [small,big] offers BIG and SMALL.
  auto f = MakeField("[small,big]", 0, "", "");
  EXPECT_EQ(f->GetChoices()->Strings(), (S{"BIG", "SMALL"}));
}

// Constructing from a path that does not exist throws EFileError with "File not found" in its
// message; FAIL is reached only if nothing is thrown.
TEST(ValueDefinitions, MissingFileIsFileNotFound) {
  QTemporaryDir dir;
  try {
    TValList v(dir.filePath("zq7game.def"));
    FAIL();
  } catch (const EFileError &e) {
    EXPECT_NE(std::string(e.what()).find("File not found"), std::string::npos);
  }
}

// Flattens every stored row to its name and group, reading through TotalCount and StoredRow so
// that all rows are included.
std::vector<std::pair<std::string, int>> RowsOf(const TPropertiesTable &t) {
  std::vector<std::pair<std::string, int>> r;
  for (int i = 0; i < t.TotalCount(); ++i) r.emplace_back(t.StoredRow(i).name, t.StoredRow(i).grp);
  return r;
}
using R = std::vector<std::pair<std::string, int>>;

// Trace for wall, section 0: the first row named image, matched regardless of case, takes the
// field's group 1; the duplicate row and the non-field row "other" get 0; the missing fields
// colour (1) and solid (0) are appended in sorted order; then one "+" row per group title, here
// "+Looks" with group 1. The cursor ends on the first row.
TEST(ValueDefinitions, ExpandDS) {
  const TValList v = Parse(
      "wall\n"
      " solid | BOOL\n"
      "+Looks\n"
      " image\n"
      " colour\n"
      ".events\n"
      " onTouch\n");
  TPropertiesTable t;
  t.AppendRecord("IMAGE", "x.png", 7);
  t.AppendRecord("image", "dup", 7);  // the second row of a name is not the field's
  t.AppendRecord("other", "", 9);
  v.ExpandDS(t, "Wall", 0);
  EXPECT_EQ(RowsOf(t), (R{{"IMAGE", 1}, {"image", 0}, {"other", 0}, {"colour", 1}, {"solid", 0}, {"+Looks", 1}}));
  EXPECT_EQ(t.RecNo(), 0);
  // A table that holds every field gets only the title rows.
  TPropertiesTable full;
  // All three fields are already present, so only the "+Looks" row is added, making four rows.
  for (const char *n : {"solid", "image", "colour"}) full.AppendRecord(n, "1");
  v.ExpandDS(full, "wall", 0);
  EXPECT_EQ(full.TotalCount(), 4);
  EXPECT_EQ(full.StoredRow(3).name, "+Looks");
  // Events: no title rows.
  TPropertiesTable ev;
  // Section 1 is the events: onTouch is added with group 0.
  v.ExpandDS(ev, "wall", 1);
  EXPECT_EQ(RowsOf(ev), (R{{"onTouch", 0}}));
  // Unknown key: nothing; bad section: range error.
  TPropertiesTable none;
  // An unknown key leaves the table untouched, and a section number above 1 throws out_of_range.
  v.ExpandDS(none, "floor", 0);
  EXPECT_EQ(none.TotalCount(), 0);
  EXPECT_THROW(v.ExpandDS(none, "wall", 2), std::out_of_range);
}

// CreateDefault walks the fields in sorted order: icon, whose default is empty, adds no entry;
// price matches the existing PRICE regardless of case, so that entry keeps its name and place and
// takes the value 0; Kind and weight are appended after it.
TEST(ValueDefinitions, CreateDefaultSetsEveryDefaultInSortedOrder) {
  const TValList v = Parse(
      "itemDef\n"
      " weight | INT | 1\n"
      " Kind | [a,b] | a\n"
      " icon | IMAGE(i)\n"
      " price | INT | 0\n");
  TParList l("itemDef");
  l.AddPar("PRICE", "99", "");
  v.CreateDefault("itemDef", l);
  ASSERT_EQ(l.Count(), 3);
  EXPECT_EQ(l.Par(0)->Name, "PRICE");
  EXPECT_EQ(l.Par(0)->Value, "0");
  EXPECT_EQ(l.Par(1)->Name, "Kind");
  EXPECT_EQ(l.Par(2)->Name, "weight");
  TParList other("x");
  // An unknown key adds nothing to the list.
  v.CreateDefault("nothing", other);
  EXPECT_EQ(other.Count(), 0);
}

// The sample game's definitions: every type word of the editor, and the fields
// the editor and the world model act on.
TEST(SampleDefinitions, CoverEveryTypeWordAndKind) {
  // Reads the sample game's definition file through the file constructor, so a missing file throws
  // here.
  const TValList v(SampleGameDir() + "zq7game.def");
  // Each key the editor and world model rely on must exist with at least one parameter field.
  for (const char *key : {"wallDef", "FloorDef", "CeilingDef", "ObjectDef", "itemDef", "1monsterDef", "1NPCDef",
                          "item", "monster", "NPC", "map", "mapSquare", "mapWall", "names", "game params"}) {
    SCOPED_TRACE(key);
    const TDefValue *d = v.GetDefValue(key);
    ASSERT_TRUE(d);
    EXPECT_GT(d->ParamFields.Count(), 0);
  }
  struct F {
    const char *key, *name, *kind;
  } fields[] = {
      {"wallDef", "group", "TField"},           {"wallDef", "imageDir", "TDirField"},
      {"wallDef", "imageFront", "TPictureField"}, {"FloorDef", "image", "TPictureField"},
      {"CeilingDef", "image", "TPictureField"},   {"ObjectDef", "image", "TPictureField"},
      {"itemDef", "kind", "TListField"},          {"itemDef", "icon", "TPictureField"},
      {"1monsterDef", "parent", "TField"},        {"1NPCDef", "parent", "TField"},
      {"item", "itemDef", "TListedField"},        {"item", "visible", "TBoolField"},
      {"monster", "1monsterDef", "TListedField"}, {"monster", "x", "TIntField"},
      {"monster", "y", "TIntField"},              {"monster", "sizeX", "TIntField"},
      {"monster", "sizeY", "TIntField"},          {"NPC", "map", "TListedField"},
      {"map", "sizeX", "TIntField"},              {"map", "sizeY", "TIntField"},
  };
  // Each named field must exist with the expected class, looked up with the same case-insensitive
  // GetField.
  for (const F &f : fields) {
    SCOPED_TRACE(std::string(f.key) + "." + f.name);
    const TField *field = v.GetField(f.key, f.name);
    ASSERT_TRUE(field);
    EXPECT_STREQ(field->ClassName(), f.kind);
  }
  // The wall's front picture lives in the folder its imageDir names.
  auto *front = static_cast<TPictureField *>(v.GetField("wallDef", "imageFront"));
  // BaseFolder reads imageDir from the given list, so the value "brick" becomes a subfolder:
  // images/walls/brick/.
  TParList wall("wallDef");
  wall.SetValue("imageDir", "brick");
  EXPECT_EQ(front->BaseFolder(wall), "images/walls/brick/");

  // Walks every field of every definition in both sections, gathering class names, each
  // TDirField's attributes as an "attr" name and each listed kind; framed is set by a picture
  // field whose description starts with a digit and contains "x".
  std::set<std::string> kinds, listed;
  bool framed = false;
  for (int i = 0; i < v.Count(); ++i)
    for (const TFieldList *fl : {&v.Defs(i)->ParamFields, &v.Defs(i)->EventFields})
      for (int k = 0; k < fl->Count(); ++k) {
        TField *f = fl->Fields(k);
        kinds.insert(f->ClassName());
        if (auto *l = dynamic_cast<TListedField *>(f)) listed.insert(std::to_string(l->Kind));
        if (auto *d = dynamic_cast<TDirField *>(f)) kinds.insert("attr" + std::to_string(d->Attributes));
        if (dynamic_cast<TPictureField *>(f) && f->Description.find("x") != std::string::npos &&
            isdigit(static_cast<unsigned char>(f->Description[0])))
          framed = true;
        // Every default passes its own field's check.
        EXPECT_TRUE(f->IsValid(f->Default)) << v.Keys(i) << "." << fl->Names(k);
      }
  // The set must match exactly, so the file uses every field class and all three attribute values
  // and nothing else.
  EXPECT_EQ(kinds, (std::set<std::string>{"TField", "TIntField", "TBoolField", "TListField", "TListedField",
                                          "TPictureField", "TDirField", "attr16", "attr32", "attr63"}));
  // Seven distinct kinds means that every listed word from the type table appears.
  EXPECT_EQ(listed.size(), 7u);
  EXPECT_TRUE(framed);
}

}  // namespace
