/*
 * Tests reading function entries out of HTML help pages and building a catalogue from a folder of
 * them. Fn writes one function in page form; the parameterised cases feed such fragments to
 * ReadClassPage and check name, parameter text and return text per function. The fixture writes
 * pages into a temporary folder, and LoadCatalogue then turns only the ".class.html" files into
 * pages, numbers their functions and builds a name index sorted without regard to case. Further
 * tests cover stepping through entries of one name, replacing the catalogue on reload, and a page
 * that cannot be read.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/testsupport.h"
#include "script/lang/functioncatalogue.h"
#include "platform/savefile.h"

namespace {

// A function as the pages write it: an empty anchor, the bold name, the
// parameter text, then the description list.
std::string Fn(const std::string &name, const std::string &params, const std::string &returns = "") {
  // The anchor name is unquoted, and the parameter text sits between the bold name and the "<ul>"
  // description.
  std::string s = "<a name=functions." + name + "></a><b>" + name + "</b> " + params +
                  "\n<ul>Does " + name + ".</ul>\n";
  // A Returns section is written only for a non-empty return text.
  if (!returns.empty()) s += "<b>Returns</b><ul>" + returns + "</ul>\n";
  return s;
}

struct PageCase {
  const char *what;
  std::string page;
  std::vector<TPageFunction> expected;
};

class ReadClassPageTest : public ::testing::TestWithParam<PageCase> {};

TEST_P(ReadClassPageTest, ReadsNamesParametersAndReturns) {
  const PageCase &c = GetParam();
  // Functions are compared position by position, so the order of reading matters as well as the
  // values.
  const std::vector<TPageFunction> got = TFunctionCatalogue::ReadClassPage(c.page);
  ASSERT_EQ(got.size(), c.expected.size()) << c.what;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].Name, c.expected[i].Name) << c.what << " #" << i;
    EXPECT_EQ(got[i].Params, c.expected[i].Params) << c.what << " #" << i;
    EXPECT_EQ(got[i].Returns, c.expected[i].Returns) << c.what << " #" << i;
  }
}

// Appended after a function so that its Returns section is closed by a following anchor; the cases
// show that the last function of a page keeps no return text.
const std::string kEnd = "<a name=functions.Last></a><b>Last</b> ()<ul>x</ul>";

// An anchor name ends at ">", a blank or "(", and quoted anchors are ignored. Parameter text is
// kept only when, after trimming, it is a "(" list. A return linking to "X.class.html", with or
// without "#...", becomes "#X"; another link stays as raw text up to the first "</".
INSTANTIATE_TEST_SUITE_P(
    Pages, ReadClassPageTest,
    ::testing::Values(
        PageCase{"anchor ends at >", Fn("Heal", "(amount)"), {{"Heal", "(amount)", ""}}},
        PageCase{"anchor ends at a blank before >",
                 "<a name=functions.Heal id=h></a><b>Heal</b> (amount)<ul>x</ul>",
                 {{"Heal", "(amount)", ""}}},
        PageCase{"anchor ends at ( before >",
                 "<a name=functions.Heal(amount)></a><b>Heal</b> (amount)<ul>x</ul>",
                 {{"Heal", "(amount)", ""}}},
        PageCase{"blank and ( after > do not end the name",
                 "<a name=functions.Wait>Wait</a> (ms)<ul>x</ul>", {{"Wait", "(ms)", ""}}},
        PageCase{"quoted anchor is ignored",
                 "<a name=\"functions.Heal\"></a><b>Heal</b> (amount)<ul>x</ul>", {}},
        PageCase{"other anchors are ignored",
                 "<a name=top></a><a name=#functions.X></a><a name=functionsX></a>" + Fn("Go", "(x)"),
                 {{"Go", "(x)", ""}}},
        PageCase{"anchor without > is skipped", "text <a name=functions.Broken", {}},
        PageCase{"no <ul> gives no parameter text",
                 "<a name=functions.Heal></a><b>Heal</b> (amount)", {{"Heal", "", ""}}},
        PageCase{"no parameters", "<a name=functions.Heal></a><b>Heal</b><ul>x</ul>", {{"Heal", "", ""}}},
        PageCase{"text that is no ( list is dropped",
                 "<a name=functions.Heal></a><b>Heal</b> heals you<ul>x</ul>", {{"Heal", "", ""}}},
        PageCase{"parameter text is trimmed before it is cut",
                 "<a name=functions.Heal></a><b>Heal</b> (amount, who)  \r\n <ul>x</ul>",
                 {{"Heal", "(amount, who)", ""}}},
        PageCase{"plain return text",
                 Fn("Gold", "()", "the number of coins") + kEnd,
                 {{"Gold", "()", "the number of coins"}, {"Last", "()", ""}}},
        PageCase{"return link to a class page",
                 Fn("Target", "()", "<a href=\"Monster.class.html\">Monster</a>") + kEnd,
                 {{"Target", "()", "#Monster"}, {"Last", "()", ""}}},
        PageCase{"return link to a function of a class page",
                 Fn("Holder", "()", " <a href=\"Player.class.html#functions.Name\"> the player</a>") + kEnd,
                 {{"Holder", "()", "#Player"}, {"Last", "()", ""}}},
        PageCase{"return link to another page is kept as its target",
                 Fn("Help", "()", "<a href=\"index.html\">start</a>") + kEnd,
                 {{"Help", "()", "index.html\">start"}, {"Last", "()", ""}}},
        PageCase{"a link after the first </ does not make a class return",
                 "<a name=functions.Gold></a><b>Gold</b> ()<ul>x</ul><b>Returns</b><ul>number</ul>"
                 " see <a href=\"Item.class.html\">Item</a>" + kEnd,
                 {{"Gold", "()", "number"}, {"Last", "()", ""}}},
        PageCase{"the last function of a page has no return text",
                 Fn("First", "()", "yes") + Fn("Second", "()", "<a href=\"Map.class.html\">Map</a>"),
                 {{"First", "()", "yes"}, {"Second", "()", ""}}},
        PageCase{"a later function's Returns is not taken",
                 Fn("NoReturn", "(x)") + Fn("Count", "()", "a number") + kEnd,
                 {{"NoReturn", "(x)", ""}, {"Count", "()", "a number"}, {"Last", "()", ""}}},
        PageCase{"a quoted anchor does not close a Returns section",
                 Fn("Gold", "()", "coins") + "<a name=\"functions.Other\"></a>",
                 {{"Gold", "()", ""}}}),
    [](const ::testing::TestParamInfo<PageCase> &i) { return "Case" + std::to_string(i.index); });

class CatalogueFolder : public ::testing::Test {
protected:
  // Writes the page as raw bytes into the temporary folder, which is deleted along with the
  // fixture.
  void Page(const QString &file, const std::string &text) { WriteAllBytes(FDir.path() + "/" + file, text); }
  QTemporaryDir FDir;
};

TEST_F(CatalogueFolder, ReadsEveryClassPageInListingOrder) {
  Page("Player.class.html", Fn("Heal", "(amount)") + Fn("gold", "()", "coins") + kEnd);
  Page("Door.class.html", "<html><body>Doors have no functions of their own.</body></html>");
  Page("index.class.html", Fn("Say", "(text)") + Fn("Heal", "(who, amount)", "true") + kEnd);
  Page("index.html", Fn("NotAClass", "()"));
  Page("notes.txt", Fn("NotAPage", "()"));
  TFunctionCatalogue cat;
  // The doubled slash is collapsed: HelpFolder keeps a single trailing "/".
  cat.LoadCatalogue(FDir.path() + "//");
  EXPECT_EQ(cat.HelpFolder(), FDir.path() + "/");

  // Only the three ".class.html" files become pages, named by the part before that suffix, in the
  // order Door, index, Player, which ignores letter case. A page without functions still counts.
  ASSERT_EQ(cat.Pages().size(), 3u);
  EXPECT_EQ(cat.Pages()[0].ClassName, "Door");
  EXPECT_FALSE(cat.Pages()[0].HasFunctions());
  EXPECT_EQ(cat.Pages()[1].ClassName, "index");
  EXPECT_EQ(cat.Pages()[2].ClassName, "Player");

  // Numbered from 1 in reading order, each linked to its page and child position.
  ASSERT_EQ(cat.Entries().size(), 6u);
  // Numbering follows reading order, index first (Say 1, Heal 2, Last 3) and then Player (Heal 4,
  // gold 5, Last 6), so 5 is gold; PagePos and NodePos count from 0.
  const TCatalogueEntry &e = cat.EntryByNumber(5);
  EXPECT_EQ(e.Name, "gold");
  EXPECT_EQ(e.ClassName, "Player");
  EXPECT_EQ(e.Returns, "coins");
  EXPECT_EQ(e.PagePos, 2);
  EXPECT_EQ(e.NodePos, 1);

  // Index sorted ignoring case; equal names adjacent.
  std::vector<std::string> names = cat.FunctionNames();
  // IndexOf ignores case, needs the whole name to match and returns the first index position of
  // it; Find ignores case the same way and returns nullptr for an unknown name.
  EXPECT_EQ(names, (std::vector<std::string>{"gold", "Heal", "Heal", "Last", "Last", "Say"}));
  EXPECT_EQ(cat.IndexOf("HEAL"), 1);
  EXPECT_EQ(cat.IndexOf("GOLD"), 0);
  EXPECT_EQ(cat.IndexOf("Hea"), -1);
  EXPECT_EQ(cat.IndexOf("Heals"), -1);
  ASSERT_NE(cat.Find("say"), nullptr);
  EXPECT_EQ(cat.Find("say")->Params, "(text)");
  EXPECT_EQ(cat.Find("nothing"), nullptr);
}

TEST_F(CatalogueFolder, NextOfSameNameCyclesThroughOneName) {
  Page("A.class.html", Fn("Open", "(a)") + Fn("Close", "()") + kEnd);
  Page("B.class.html", Fn("open", "(b)") + kEnd);
  Page("C.class.html", Fn("OPEN", "(c)") + kEnd);
  TFunctionCatalogue cat;
  cat.LoadCatalogue(FDir.path());
  // Three pages each spell "open" in a different letter case, and all three share one name in the
  // index.
  const int first = cat.IndexOf("open");
  ASSERT_GE(first, 0);
  std::vector<std::string> seen;
  int pos = first;
  // Four steps over three entries must come back to the first, showing that NextOfSameName wraps
  // around.
  for (int i = 0; i < 4; ++i) {
    seen.push_back(cat.At(pos).Params);
    pos = cat.NextOfSameName(pos);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"(a)", "(b)", "(c)", "(a)"}));
  // A single entry cycles onto itself.
  const int close = cat.IndexOf("Close");
  EXPECT_EQ(cat.NextOfSameName(close), close);
  // PositionOfNumber maps an entry's Number back to its index position.
  EXPECT_EQ(cat.PositionOfNumber(cat.At(close).Number), close);
}

TEST_F(CatalogueFolder, ReloadReplacesTheOldCatalogue) {
  Page("A.class.html", Fn("Open", "(a)") + kEnd);
  TFunctionCatalogue cat;
  cat.LoadCatalogue(FDir.path());
  // Two entries here: Open and the Last from kEnd.
  EXPECT_EQ(cat.Count(), 2);
  QTemporaryDir empty;
  // Both an empty folder and a missing one leave the catalogue empty, dropping what was loaded
  // before.
  cat.LoadCatalogue(empty.path());
  EXPECT_EQ(cat.Count(), 0);
  EXPECT_TRUE(cat.Pages().empty());
  cat.LoadCatalogue(FDir.path() + "/missing");
  EXPECT_EQ(cat.Count(), 0);
}

TEST_F(CatalogueFolder, AnUnreadablePageIsAFileError) {
  Page("A.class.html", Fn("Open", "(a)") + kEnd);
  // A link to a file that does not exist looks like a class page in the listing but cannot be
  // read, so loading throws EFileError.
  ASSERT_TRUE(QFile::link(FDir.path() + "/gone.html", FDir.path() + "/Gone.class.html"));
  TFunctionCatalogue cat;
  EXPECT_THROW(cat.LoadCatalogue(FDir.path()), EFileError);
}

}  // namespace
