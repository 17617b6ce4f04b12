// The script check of event code against the sample game's function catalogue.
#include <gtest/gtest.h>

#include "common/testsupport.h"
#include "world/scriptcheck.h"
#include "script/lang/functioncatalogue.h"
#include "platform/textutil.h"

namespace {

// The catalogue is loaded once from the sample game's zq7lang file and shared by every case
// through a function-local static.
const TFunctionCatalogue &Catalogue() {
  static const TFunctionCatalogue catalogue = [] {
    TFunctionCatalogue c;
    c.LoadCatalogue(SampleGameDir() + "/zq7lang");
    return c;
  }();
  return catalogue;
}

std::vector<TScriptProblem> Check(const std::string &code) {
  // The name lookup accepts only msgWelcome, compared by SameText, so any letter case of it passes
  // and every other names entry counts as missing.
  const TScriptChecker checker(Catalogue(), [](std::string_view name) { return SameText(name, "msgWelcome"); });
  return checker.Check(code);
}

// One expected outcome per case; when problems is 0, the kind, place and message fields go
// unchecked.
struct Case {
  const char *what;
  const char *code;
  int problems;  // how many
  TScriptProblem::TKind kind;
  // Both count from 1: in "  Print" the name starts at column 3.
  int line, column;
  const char *message;  // part of the first problem's message
};

// Only the first problem found is compared. ASSERT_EQ on the count returns from RunCases, so a
// count mismatch skips every later case in the table.
template <size_t N>
void RunCases(const Case (&cases)[N]) {
  for (const Case &c : cases) {
    const auto found = Check(c.code);
    ASSERT_EQ(int(found.size()), c.problems) << c.what << (found.empty() ? "" : ": " + found[0].Message);
    if (!c.problems) continue;
    EXPECT_EQ(found[0].Kind, c.kind) << c.what;
    EXPECT_EQ(found[0].Line, c.line) << c.what;
    EXPECT_EQ(found[0].Column, c.column) << c.what;
    // The message only has to contain the expected text, not equal it.
    EXPECT_NE(found[0].Message.find(c.message), std::string::npos) << c.what << ": " << found[0].Message;
    // Every kind except MissingName must carry the error flag.
    EXPECT_EQ(found[0].Error, c.kind != TScriptProblem::MissingName) << c.what;
  }
}

TEST(ScriptCheck, FindsEachKindOfProblemAtItsPlace) {
  // An empty catalogue reports no call problems, so without this check the cases that expect none
  // would pass even if loading failed.
  ASSERT_GT(Catalogue().Count(), 50);
  // Columns point at the called name: in "game.say(names.msgNope)" column 16 is the m after
  // "names.", and in "map().cell(1, 2, 3)" column 7 is the c of cell. A nested call counts as one
  // argument.
  const Case cases[] = {
      {"unknown name", "game.say(\"hi\");\nfrobnicate(1);", 1, TScriptProblem::UnknownFunction, 2, 1,
       "calls \"frobnicate\", which the function catalogue does not know"},
      {"wrong letter case", "  Print(\"x\");", 1, TScriptProblem::UnknownFunction, 1, 3, "did you mean \"print\"?"},
      {"too many arguments", "map().cell(1, 2, 3);", 1, TScriptProblem::WrongArgumentCount, 1, 7,
       "calls \"cell\" with 3 arguments, but it takes 2"},
      {"too few arguments", "player.heal();", 1, TScriptProblem::WrongArgumentCount, 1, 8, "with 0 arguments, but it takes 1"},
      {"nested call counts as one argument", "print(toText(random(6), 2));", 1, TScriptProblem::WrongArgumentCount, 1, 7,
       "calls \"toText\" with 2 arguments"},
      {"a member the receiver's class lacks", "player.cell(1, 2);", 1, TScriptProblem::UnknownFunction, 1, 8,
       "calls \"cell\" on Player, which has no function of that name"},
      {"missing names entry", "game.say(names.msgNope);", 1, TScriptProblem::MissingName, 1, 16,
       "reads names.msgNope, which the names lists do not hold"},
      {"known method after a receiver", "map().cell(1, 2).getFloor();\nplayer.heal(1);", 0, {}, 0, 0, ""},
      {"known names entry, any letter case", "game.say(names.MSGWELCOME);", 0, {}, 0, 0, ""},
      {"names in strings and comments", "print(\"frobnicate(1, 2)\");\n// zap(1)\n/* zip(\n) */ print('names.nope');", 0, {}, 0, 0, ""},
      {"a function the code defines", "function helper(a) { print(a); }\nhelper(1);", 0, {}, 0, 0, ""},
      {"keywords are no calls", "if (1) { while (0) { } }\nreturn (2);", 0, {}, 0, 0, ""},
      {"a receiver of unknown class takes any member", "local m = map();\nm.cell(1, 2);", 0, {}, 0, 0, ""},
      {"an unfinished call is not counted", "map().cell(1, 2, 3", 0, {}, 0, 0, ""},
  };
  RunCases(cases);
}

// Variables: a name the script declares or assigns is no catalogue function,
// whatever members of some class share its name.
TEST(ScriptCheck, VariablesTakeTheClassTheirValueReturnsOrNone) {
  // A variable takes the class that its value's last call returns, even across a line that begins
  // with a dot. An unknown return, a missing value, a parameter, or assignments of differing
  // classes leave it with no class, and then any member passes.
  const Case cases[] = {
      {"a local named like members takes its value's class", "local x = map.cell(1, 2);\nx.trap();", 0, {}, 0, 0, ""},
      {"and a member that class lacks is still an error", "local x = map.cell(1, 2);\nx.kill();", 1,
       TScriptProblem::UnknownFunction, 2, 3, "calls \"kill\" on Cell, which has no function of that name"},
      {"a local of unknown class takes any call", "local turn = toNumber(\"3\") + 1;\nturn.kill();", 0, {}, 0, 0, ""},
      {"a local without a value", "local turn;\nturn.kill();", 0, {}, 0, 0, ""},
      {"assigned without local", "cell = map().cell(1, 2);\ncell.trap();", 0, {}, 0, 0, ""},
      {"assigned classes that differ tell none", "local v = map();\nv = player;\nv.heal(1);\nv.kill();", 0, {}, 0, 0, ""},
      {"a parameter of the script's function", "function f(x) { x.kill(); }\nf(1);", 0, {}, 0, 0, ""},
      {"a variable's value may be a function", "local handler = self;\nhandler(1);", 0, {}, 0, 0, ""},
      {"a value read from another variable", "local m = map();\nlocal n = m;\nn.kill();", 1,
       TScriptProblem::UnknownFunction, 3, 3, "calls \"kill\" on Map"},
      {"a value goes on over a line that begins with a dot", "local c = map()\n.cell(1, 2)\nc.trap();", 0, {}, 0, 0, ""},
      {"a comparison assigns nothing", "local m = map();\nif (m == player) { }\nm.kill();", 1,
       TScriptProblem::UnknownFunction, 3, 3, "calls \"kill\" on Map"},
      {"a bare name that is only a member has no class", "x.trap();\nturn.kill();", 0, {}, 0, 0, ""},
      {"a global function's return still tells", "player.cell(1, 2);", 1, TScriptProblem::UnknownFunction, 1, 8,
       "calls \"cell\" on Player"},
  };
  RunCases(cases);
}

TEST(ScriptCheck, AnEmptyCatalogueJudgesNoCalls) {
  const TFunctionCatalogue none;
  const TScriptChecker checker(none, [](std::string_view) { return false; });
  // With no catalogue, unknown functions go unreported, but names entries are still checked, and
  // since the lookup answers false for all of them, one is reported as missing.
  const auto found = checker.Check("frobnicate(1);\ngame.say(names.x);");
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0].Kind, TScriptProblem::MissingName);
}

}  // namespace
