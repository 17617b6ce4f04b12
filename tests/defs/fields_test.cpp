/*
 * Tests of the field kinds MakeField builds from a type text: the button style of each kind, which
 * values each accepts, and the choice lists that listed and folder kinds build. Listed kinds read
 * names from the global KindLists slots. Folder kinds scan the data folder and the project folder
 * set in the startup globals. Both rebuild their choices on each GetChoices call, and IsValid
 * judges by the last list built. The tests reset those globals before and after, so no state leaks
 * between tests.
 */
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/testsupport.h"
#include "platform/textcodec.h"
#include "defs/fields.h"
#include "defs/parlist.h"
#include "defs/startupglobals.h"
#include "defs/valuedefs.h"

namespace {

using S = std::vector<std::string>;

TEST(Fields, ButtonStyles) {
  // An empty type and an image type share style 1, INT alone gets 2, and choice, boolean,
  // sound-folder and listed types get 0.
  EXPECT_EQ(MakeField("", 0, "", "")->ButtonStyle(), 1);
  EXPECT_EQ(MakeField("INT", 0, "", "")->ButtonStyle(), 2);
  EXPECT_EQ(MakeField("IMAGE(x)", 0, "", "")->ButtonStyle(), 1);
  for (const char *t : {"[a]", "BOOL", "WAVS(s)", "MAPS"}) EXPECT_EQ(MakeField(t, 0, "", "")->ButtonStyle(), 0) << t;
  EXPECT_EQ(MakeField("", 0, "", "")->GetChoices(), nullptr);
  EXPECT_EQ(MakeField("INT", 0, "", "")->GetChoices(), nullptr);
}

TEST(Fields, IntegerCheck) {
  const TIntField f(0, "", "");
  struct C {
    const char *v;
    bool ok;
  } cases[] = {
      {"", true},          {"12", true},          {" 12", true},         {"-5", true},
      {"+7", true},        {"12 ", false},        {"1.5", false},        {"-", false},
      {"abc", false},      {"$1F", true},         {"x1f", true},         {"X1F", true},
      {"0x7fffffff", true}, {"0X10", true},       {"$", false},          {"0x", false},
      {"-$10", false},     {"$80000000", false},  {"2147483647", true},  {"2147483648", false},
      {"-2147483648", true}, {"-2147483649", false}, {"\t5", false},     {"5x", false},
      {"00012", true},     {"99999999999999999999", false},
  };
  // The cases set the integer rules: one optional sign and leading blanks, but no trailing blank
  // or tab. The prefixes $, x and 0x mark hex and take no sign. Values must fit the 32-bit signed
  // range, so $80000000 and 2147483648 fail while -2147483648 passes.
  for (const C &c : cases) EXPECT_EQ(f.IsValid(c.v), c.ok) << '"' << c.v << '"';
}

TEST(Fields, ChoiceCheckUsesTheKeyBeforeCommaAndBar) {
  auto f = MakeField("[a,b]", 0, "", "");
  // Only the text before the first comma or bar is compared, ignoring case, so "b,c|d" passes on
  // "b" while " a" and ",a" fail.
  for (const char *v : {"", "b", "B", "a,3", "A|x", "b,c|d"}) EXPECT_TRUE(f->IsValid(v)) << v;
  for (const char *v : {"c", " a", "ab", ",a", "|a"}) EXPECT_FALSE(f->IsValid(v)) << v;
  EXPECT_EQ(f->GetChoices()->Strings(), (S{"A", "B"}));
}

TEST(Fields, BooleansShareOneChoiceList) {
  auto a = MakeField("BOOL", 0, "", "");
  auto b = MakeField("boolean", 3, "T", "");
  // Both spellings, whatever their default, return the same choice object.
  EXPECT_EQ(a->GetChoices(), b->GetChoices());
  EXPECT_EQ(a->GetChoices()->Strings(), (S{"F", "T"}));
  for (const char *v : {"", "T", "t", "F", "f"}) EXPECT_TRUE(a->IsValid(v)) << v;
  for (const char *v : {"true", "1", "Y"}) EXPECT_FALSE(a->IsValid(v)) << v;
}

class TNames : public TNameSource {
public:
  S names;
  int NameCount() const override { return int(names.size()); }
  std::string NameAt(int i) const override { return names[size_t(i)]; }
};

TEST(Fields, ListedFieldOffersTheCurrentNamesOfItsKind) {
  ResetKindLists();
  TNames maps;
  maps.names = {"Level2", "cellar", "Level1", "CELLAR"};
  KindLists[6] = &maps;
  auto f = MakeField("MAPS", 0, "", "");
  EXPECT_FALSE(f->IsValid("cellar"));  // judged by the choices last built
  // The built list gains an empty first entry, keeps only the first of "cellar" and "CELLAR", and
  // sorts ignoring case.
  EXPECT_EQ(f->GetChoices()->Strings(), (S{"", "cellar", "Level1", "Level2"}));
  EXPECT_TRUE(f->IsValid("CELLAR"));
  EXPECT_TRUE(f->IsValid("Level1,5"));
  EXPECT_FALSE(f->IsValid("Level3"));
  maps.names.push_back("Level3");
  // An added name counts only once GetChoices has rebuilt the list.
  f->GetChoices();
  EXPECT_TRUE(f->IsValid("Level3"));

  // A loadable list stands in for its item names.
  TParList walls;
  walls.AddPar("Stone", "", "");
  KindLists[2] = &walls;
  EXPECT_EQ(MakeField("WALL", 0, "", "")->GetChoices()->Strings(), (S{"", "Stone"}));
  // An unset kind offers only the empty entry.
  EXPECT_EQ(MakeField("NPCS", 0, "", "")->GetChoices()->Strings(), (S{""}));
  ResetKindLists();
}

TEST(Fields, PictureBaseFolder) {
  TParList p;
  p.SetValue("race", "orc");
  p.SetValue("dirSlash", "brick/");
  struct C {
    const char *folder, *base;
  } cases[] = {
      {"images/$race/", "images/orc/"},
      {"images/$race", "images/orc/"},
      {"images/walls/$dirSlash", "images/walls/brick/"},
      {"$race", "orc/"},
      {"images/$missing", "images/"},
      {"images\\items", "images/items/"},
      {"images/items", "images/items/"},
      {"", ""},
  };
  // Each $name is replaced by that parameter's value, and an unknown one by nothing. Backslashes
  // become slashes, and a non-empty result ends in a single slash.
  for (const C &c : cases) {
    SCOPED_TRACE(c.folder);
    TPictureField f(0, "", "", c.folder);
    EXPECT_EQ(f.BaseFolder(p), c.base);
  }
}

TEST(Fields, PictureRelativeName) {
  // The file name is made relative to the base folder, climbing with ".." when the file lies
  // outside it.
  EXPECT_EQ(TPictureField::RelativeName("/g/q.game/images/walls/", "/g/q.game/images/walls/stone/front.png"),
            "stone/front.png");
  EXPECT_EQ(TPictureField::RelativeName("/g/q.game/images/walls/", "/g/data/images/walls/a.png"),
            "../../../data/images/walls/a.png");
}

class DirFieldTest : public ::testing::Test {
protected:
  void SetUp() override {
    ResetStartupGlobals();
    DataDir = dir.filePath("data") + "/";
    ProjectDir = dir.filePath("quest.game") + "/";
    // Both folders hold sounds and music; hidden entries, a nested sound and a .git folder sit
    // among them to show what each listing leaves out.
    for (const char *f : {"data/sounds/door.wav", "data/sounds/Step.WAV", "data/sounds/readme.txt",
                          "data/sounds/.hidden.wav", "data/sounds/sub/deep.wav", "quest.game/sounds/door.wav",
                          "quest.game/sounds/bell.wav", "data/music/a.ogg", "data/music/.secret/b.ogg",
                          "data/music/act1/c.ogg", "quest.game/music/act1/d.ogg", "data/images/walls/stone/front.png",
                          "data/images/walls/brick/front.png", "data/images/walls/.git/x"})
      WriteAllBytes(dir.filePath(f), "x");
    // The moss folder exists only in the project and holds nothing, since WriteAllBytes creates
    // folders only on the way to a file.
    QDir(dir.path()).mkpath("quest.game/images/walls/moss");
  }
  void TearDown() override { ResetStartupGlobals(); }
  QTemporaryDir dir;
};

TEST_F(DirFieldTest, WavsListsTheFolderItselfOnceAcrossBothFolders) {
  auto f = MakeField("WAVS(sounds)", 0, "", "");
  // door.wav, present in both folders, appears once. readme.txt, the hidden file and the
  // subfolder's sound are left out, and the sort ignores case.
  EXPECT_EQ(f->GetChoices()->Strings(), (S{"bell.wav", "door.wav", "Step.WAV"}));
  EXPECT_TRUE(f->IsValid("anything"));
}

TEST_F(DirFieldTest, DirsListsEveryVisibleEntryAtEveryDepth) {
  auto f = MakeField("DIRS(images/walls)", 0, "", "");
  // Folders and files of both trees are listed relative to the base folder, but the hidden .git
  // folder is not.
  EXPECT_EQ(f->GetChoices()->Strings(), (S{"brick", "brick/front.png", "moss", "stone", "stone/front.png"}));
}

TEST_F(DirFieldTest, FilesListsEveryFileHiddenOnesIncludedButNoFolders) {
  auto f = MakeField("FILES(music)", 0, "", "");
  // Unlike DIRS, files inside a hidden folder are listed, while folders themselves are not.
  EXPECT_EQ(f->GetChoices()->Strings(), (S{".secret/b.ogg", "a.ogg", "act1/c.ogg", "act1/d.ogg"}));
}

TEST_F(DirFieldTest, ListingIsRebuiltOnEveryCall) {
  auto f = MakeField("WAVS(sounds)", 0, "", "");
  f->GetChoices();
  WriteAllBytes(dir.filePath("data/sounds/new.wav"), "x");
  QFile::remove(dir.filePath("quest.game/sounds/bell.wav"));
  EXPECT_EQ(f->GetChoices()->Strings(), (S{"door.wav", "new.wav", "Step.WAV"}));
}

TEST_F(DirFieldTest, FolderLinkLoopEnds) {
  ASSERT_TRUE(QFile::link(dir.filePath("data/images/walls"), dir.filePath("data/images/walls/stone/loop")));
  auto f = MakeField("DIRS(images/walls)", 0, "", "");
  const S got = f->GetChoices()->Strings();
  // The listing only has to stop: a bound of 20 entries rather than an exact list, with the link
  // itself still offered.
  EXPECT_LT(got.size(), 20u);
  EXPECT_NE(std::find(got.begin(), got.end(), "stone/loop"), got.end());
}

// Values name files in the code page of the texts; a file it cannot name is not offered.
TEST_F(DirFieldTest, NamesAreOfferedInTheCodePage) {
  for (const char *f : {"data/sounds/K\xC3\xB6ln.wav", "data/sounds/\xC5\x81\xC3\xB3" "d\xC5\xBA.wav",
                        "data/sounds/\xC2\xABquote.wav"})
    WriteAllBytes(dir.filePath(QString::fromUtf8(f)), "x");
  auto f = MakeField("WAVS(sounds)", 0, "", "");
  EXPECT_EQ(f->GetChoices()->Strings(), (S{"bell.wav", "door.wav", "K\xF6ln.wav", "Step.WAV"}));
  // Under the UTF-8 code page the same files are offered with UTF-8 names, including the one the
  // default page could not name.
  ASSERT_TRUE(SetCodePage("UTF-8"));
  EXPECT_EQ(f->GetChoices()->Strings(),
            (S{"bell.wav", "door.wav", "K\xC3\xB6ln.wav", "Step.WAV", "\xC5\x81\xC3\xB3" "d\xC5\xBA.wav"}));
  // The code page is global, so it is set back for later tests.
  SetCodePage(DefaultCodePage);
}

}  // namespace
