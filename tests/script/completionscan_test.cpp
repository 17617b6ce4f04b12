// The scanning behind completion and the parameter hint, over the sample game's
// help pages. Texts mark the caret with "|".
#include <gtest/gtest.h>

#include "common/testsupport.h"
#include "samplecatalogue.h"
#include "script/lang/completionscan.h"

namespace {

struct Caret {
  QString text;
  int pos = 0;
};
// Strips the first "|" from the marked text and returns the rest with the caret at the index where
// the mark stood, so "pla|" gives text "pla" and caret 3; any later "|" stays part of the text.
Caret At(const char *marked) {
  QString t = QString::fromUtf8(marked);
  const int p = int(t.indexOf(QLatin1Char('|')));
  EXPECT_GE(p, 0) << marked;
  t.remove(p, 1);
  return {t, p};
}
// Inverse of At: puts "|" back at the caret so results can be compared in the same marked form the
// cases are written in.
QString Marked(const QString &text, int caret) { return QString(text).insert(caret, QLatin1Char('|')); }

// Built once on first use and shared by every test here; it is default-constructed, so nothing
// sets function or name lists on it, unlike the editor's tokenizer.
const TZQ7Tokenizer &Tokenizer() {
  static const TZQ7Tokenizer t;
  return t;
}

// The names offered after "@"; the lone-"@" case expects them back in exactly this order.
const QStringList kNames = {"@door_key", "@Goblin", "@gold", "@msgWelcome"};

// The list as ShowCompletion fills it: the word before the caret as prefix, the
// context of what stands before that word. Lines read "Class.name" ("@x" for names).
QStringList ListFor(const char *marked) {
  // The context is read at the start of the prefix, not at the caret: for "player.get|" the word
  // is "get", the caret 10, so the receiver is looked for before position 7, just after the dot.
  const Caret c = At(marked);
  const TCodeScan scan(c.text, Tokenizer());
  const QString word = WordBeforeCaret(c.text, c.pos);
  const std::string context = ReceiverContext(scan, Sample(), c.pos - int(word.size()));
  QStringList lines;
  // Name items carry their own text; function items point into the sample catalogue by IndexPos,
  // and are printed as class and name from that entry.
  for (const TCompletionItem &item : FillCompletion(word, context, Sample(), kNames)) {
    if (item.IsName()) lines << item.Name;
    else lines << QString::fromStdString(Sample().At(item.IndexPos).ClassName + "." + Sample().At(item.IndexPos).Name);
  }
  return lines;
}

// Guards the later tables: they assume the sample defines "say" and that "player" returns the
// class marker "#Player", the leading "#" naming a class.
TEST(CompletionSample, TheSamplePagesHoldTheFunctionsTheTablesUse) {
  ASSERT_GT(Sample().Count(), 100);
  ASSERT_NE(Sample().Find("say"), nullptr);
  EXPECT_EQ(Sample().Find("player")->Returns, "#Player");
}

// ------------------------------------------------------------------ words

struct WordCase {
  const char *marked;
  const char *word;
};
class WordBeforeCaretTest : public ::testing::TestWithParam<WordCase> {};
// Word characters include letters, digits, "_", "$" and square brackets, and a dot ends the word;
// only one "@" is taken, so "a@@b|" yields "@b", and characters after the caret never count, as
// "f(ab|c" shows.
TEST_P(WordBeforeCaretTest, TakesWordCharactersAndALeadingAt) {
  const Caret c = At(GetParam().marked);
  EXPECT_EQ(WordBeforeCaret(c.text, c.pos), QString::fromUtf8(GetParam().word)) << GetParam().marked;
}
INSTANTIATE_TEST_SUITE_P(Words, WordBeforeCaretTest,
                         ::testing::Values(WordCase{"pla|", "pla"}, WordCase{"x = @go|", "@go"},
                                           WordCase{"say(@|", "@"}, WordCase{"items[2]|", "items[2]"},
                                           WordCase{"$v_1|", "$v_1"}, WordCase{"f(ab|c", "ab"},
                                           WordCase{"a.b|", "b"}, WordCase{"|", ""}, WordCase{"x |", ""},
                                           WordCase{"a@@b|", "@b"}));

TEST(CaretLineColumn, CountsLinesAndColumnsWithoutLineBreaks) {
  const Caret c = At("ab\r\ncd\nef|g");
  const TLineColumn lc = CaretLineColumn(c.text, c.pos);
  EXPECT_EQ(lc.Line, 3);
  EXPECT_EQ(lc.Column, 2);
  EXPECT_EQ(CaretLineColumn("abc", 0).Column, 0);
}

// ------------------------------------------------------------------ calls

struct CallCase {
  const char *what;
  const char *marked;
  int commas;
  const char *before;  // the text before the "(" found; nullptr: none found
};
class FindCallStartTest : public ::testing::TestWithParam<CallCase> {};
TEST_P(FindCallStartTest, FindsTheOpenBracketOfTheCallAroundTheCaret) {
  const CallCase &k = GetParam();
  const Caret c = At(k.marked);
  const TCodeScan scan(c.text, Tokenizer());
  // A Position of 0 or less means no enclosing "(" was found; Commas counts only the commas at the
  // call's own bracket level between it and the caret.
  const TCallStart r = FindCallStart(scan, c.pos, u"(");
  if (!k.before) {
    EXPECT_LE(r.Position, 0) << k.what;
    return;
  }
  ASSERT_GT(r.Position, 0) << k.what;
  EXPECT_EQ(c.text.left(r.Position), QString::fromUtf8(k.before)) << k.what;
  EXPECT_EQ(c.text[r.Position], QLatin1Char('(')) << k.what;
  EXPECT_EQ(r.Commas, k.commas) << k.what;
}
// The scan skips brackets and commas inside strings and comments, also when the caret sits in a
// string still open, and an apostrophe in a line comment starts no string.
INSTANTIATE_TEST_SUITE_P(
    Calls, FindCallStartTest,
    ::testing::Values(
        CallCase{"commas of inner calls are not counted", "f(a, g(b), c|", 2, "f"},
        CallCase{"inside the inner call", "f(a, g(b, |", 1, "f(a, g"},
        CallCase{"a closed inner call before", "x = f(a) + g(|", 0, "x = f(a) + g"},
        CallCase{"single-quoted string holding ( and ,", "f('a,(b', |", 1, "f"},
        CallCase{"double-quoted string holding ( and ,", "f(\"(x, y\", 2, |", 2, "f"},
        CallCase{"block comment holding ( and ,", "f(a /* (x, y */, |", 1, "f"},
        CallCase{"block comment over lines", "f(a, /* ( \n , */ b|", 1, "f"},
        CallCase{"line comment holding ( and ,", "f(a, // one, (two\n  b, |", 2, "f"},
        CallCase{"an apostrophe in a comment opens no string", "f(a, // it's\n b|", 1, "f"},
        CallCase{"caret inside a string left open", "f(a, 'b, (c|", 1, "f"},
        CallCase{"caret inside a closed string", "f(a, 'b, |c')", 1, "f"},
        CallCase{"no call", "a = b, c|", 0, nullptr}, CallCase{"empty text", "|", 0, nullptr},
        CallCase{"closed call", "f(a)|", 0, nullptr}));

// With ")" as closing character the scan steps back from the caret over one balanced bracket
// group; the ")" inside the quoted 'x)' is skipped, so it lands on the "(" at index 1.
TEST(FindCallStartClosing, StepsBackOverOneBracketGroupOrStopsAtOtherText) {
  const Caret c = At("f(1, g(2), 'x)')|.");
  const TCodeScan scan(c.text, Tokenizer());
  const TCallStart r = FindCallStart(scan, c.pos, u"(", QLatin1Char(')'));
  EXPECT_EQ(r.Position, 1);
  // No closing bracket: the position after the blanks skipped.
  const Caret d = At("abc  |.");
  EXPECT_EQ(FindCallStart(TCodeScan(d.text, Tokenizer()), d.pos, u"(", QLatin1Char(')')).Position, 3);
  // Only blanks, or an unbalanced ")": nothing.
  const Caret e = At("  |.");
  EXPECT_LE(FindCallStart(TCodeScan(e.text, Tokenizer()), e.pos, u"(", QLatin1Char(')')).Position, 0);
  const Caret f = At("x)|.");
  EXPECT_LE(FindCallStart(TCodeScan(f.text, Tokenizer()), f.pos, u"(", QLatin1Char(')')).Position, 0);
}

// ------------------------------------------------------------------ the list

const QStringList kGlobal = {"index.ask",    "index.cancel",   "index.game",   "index.item",     "index.map",
                             "index.mapNamed", "index.monster", "index.names",  "index.npc",      "index.player",
                             "index.pos",    "index.print",    "index.random", "index.self",     "index.setTimer",
                             "index.toNumber", "index.toText",  "index.wait"};

struct ListCase {
  const char *what;
  const char *marked;
  QStringList lines;
};
class FillCompletionTest : public ::testing::TestWithParam<ListCase> {};
// Each case compares the whole list in order, so an extra, missing or reordered line fails it.
TEST_P(FillCompletionTest, OffersWhatFitsTheReceiver) {
  EXPECT_EQ(ListFor(GetParam().marked), GetParam().lines) << GetParam().what;
}
// Receivers resolve through the Returns of functions and calls, with ":" or blanks before the dot
// allowed; an unknown receiver or a string with a prefix falls back to the global functions, while
// a number, a plain return, a lone dot or an unbalanced ")" gives nothing.
INSTANTIATE_TEST_SUITE_P(
    Lists, FillCompletionTest,
    ::testing::Values(
        ListCase{"no receiver: the global functions", "|", kGlobal},
        ListCase{"a prefix in the default context", "x = ma|", {"index.map", "index.mapNamed"}},
        ListCase{"letter case of the prefix counts", "x = Ma|", {}},
        ListCase{"class functions are not global", "getN|", {}},
        ListCase{"a global returning a class", "player.get|",
                 {"Player.getDirection", "Player.getGold", "Player.getHealth", "Player.getLevel",
                  "Player.getMaxHealth", "Player.getName", "Player.getPosition"}},
        ListCase{"a colon works as a dot", "game:sa|", {"Game.save", "Game.say"}},
        ListCase{"blanks before the dot", "npc .wa|", {"NPC.walkTo"}},
        ListCase{"a call returning a class", "mapNamed('cave').get|",
                 {"Map.getName", "Map.getParam", "Map.getSizeX", "Map.getSizeY"}},
        ListCase{"a call with nested brackets and strings", "map.cell(f(1, 2), ')').is|", {"Cell.isBlocked"}},
        ListCase{"a member call returning a class", "map.findNPC(\"Bob\").en|", {"NPC.endTalk"}},
        ListCase{"a plain return has no members", "player.getName().|", {}},
        ListCase{"a variable: the global functions", "hero.pr|", {"index.print"}},
        ListCase{"a string: nothing", "'abc'.|", {}},
        ListCase{"a string with a prefix: the global functions", "\"abc\".to|", {"index.toNumber", "index.toText"}},
        ListCase{"a number: nothing", "x = 1.|", {}}, ListCase{"a decimal number: nothing", "x = 1.5.|", {}},
        ListCase{"a dot that starts the text", ".|", {}}, ListCase{"a dot after blanks only", "  .|", {}},
        ListCase{"an unbalanced bracket", "x).|", {}}, ListCase{"the index's last name", "y.|", {}},
        ListCase{"a name the index lacks in this letter case", "Player.pr|", {"index.print"}},
        ListCase{"names after @", "say(@go|", {"@gold"}},
        ListCase{"all names after a lone @", "@|", {"@door_key", "@Goblin", "@gold", "@msgWelcome"}}));

TEST(FillCompletionContext, AnEmptyContextAdmitsEveryFunctionAndDashNone) {
  // The empty context admits every class, so the prefix alone filters: each class documenting
  // getName contributes one line, in class-name order.
  const auto all = FillCompletion("getN", "", Sample(), {});
  // getName of every class that has one, each line keeping its own entry (what
  // accepting and drawing that line use).
  QStringList classes;
  for (const TCompletionItem &item : all) classes << QString::fromStdString(Sample().At(item.IndexPos).ClassName);
  EXPECT_EQ(classes, (QStringList{"Element", "Item", "Map", "Monster", "NPC", "Player", "Wall"}));
  // In StringContext an empty prefix offers nothing, yet "pr" still yields exactly one line.
  EXPECT_TRUE(FillCompletion("", StringContext, Sample(), {}).empty());
  EXPECT_EQ(FillCompletion("pr", StringContext, Sample(), {}).size(), 1u);
  // FitsContext matches whole "#"-delimited class names only, so neither a prefix of a name
  // ("Play") nor a longer name ("NPCs") counts.
  EXPECT_TRUE(FitsContext("#Player#NPC#", "NPC"));
  EXPECT_FALSE(FitsContext("#Player#", "Play"));
  EXPECT_FALSE(FitsContext("#NPCs#", "NPC"));
}

// ------------------------------------------------------------------ accepting

// The entry of a class and name in the sample catalogue.
const TCatalogueEntry *Entry(const std::string &cls, const std::string &name) {
  // Linear search over the sample; ADD_FAILURE marks the test failed but lets it go on, so callers
  // receive nullptr.
  for (int i = 0; i < Sample().Count(); ++i)
    if (Sample().At(i).ClassName == cls && Sample().At(i).Name == name) return &Sample().At(i);
  ADD_FAILURE() << cls << "." << name << " not in the sample";
  return nullptr;
}

struct AcceptCase {
  const char *what;
  const char *marked;
  // addBrackets and extend are passed straight to CompletionInsertion; members and hint are the
  // expected ShowMembers and ShowHint.
  const char *cls;  // nullptr: a name, or the page-less entry below
  const char *item;
  bool addBrackets, extend;
  const char *result;
  bool members, hint;
};
class AcceptTest : public ::testing::TestWithParam<AcceptCase> {};
TEST_P(AcceptTest, InsertsTheLineWithWhatItsReturnCalls) {
  const AcceptCase &k = GetParam();
  const Caret c = At(k.marked);
  // Neither parameters nor a return: no sample page documents such a function.
  TCatalogueEntry bare;
  bare.Name = "beep";
  bare.ClassName = "index";
  // Items starting with "@" are names and get no entry at all; any other item without a class uses
  // the bare entry.
  const TCatalogueEntry *entry = nullptr;
  if (k.cls) entry = Entry(k.cls, k.item);
  else if (k.item[0] != '@') entry = &bare;
  const TCompletionEdit e = CompletionInsertion(c.text, c.pos, QString::fromUtf8(k.item), entry, k.addBrackets, k.extend);
  QString text = c.text;
  // The edit replaces the span from Start to End with Insert, and Caret is a position in the text
  // after that replacement.
  text.replace(e.Start, e.End - e.Start, e.Insert);
  EXPECT_EQ(Marked(text, e.Caret), QString::fromUtf8(k.result)) << k.what;
  EXPECT_EQ(e.ShowMembers, k.members) << k.what;
  EXPECT_EQ(e.ShowHint, k.hint) << k.what;
}
// Parameters force "(|)" and a hint whatever addBrackets says; a class return appends "." and
// opens the members; other functions get "()" only with addBrackets. The entry passed decides, not
// the first entry of that name: Player.turn has parameters, Game.turn does not. Extend also
// replaces the rest of the word but keeps a following "(" or ".".
INSTANTIATE_TEST_SUITE_P(
    Accept, AcceptTest,
    ::testing::Values(
        AcceptCase{"parameters, brackets on", "pr|", "index", "print", true, false, "print(|)", false, true},
        AcceptCase{"parameters, brackets off", "pr|", "index", "print", false, false, "print(|)", false, true},
        AcceptCase{"empty parameter list", "x = can|", "index", "cancel", false, false, "x = cancel(|)", false, true},
        AcceptCase{"class return, brackets on", "pla|", "index", "player", true, false, "player.|", true, false},
        AcceptCase{"class return, brackets off", "pla|", "index", "player", false, false, "player.|", true, false},
        AcceptCase{"plain return, brackets on", "player.|", "Player", "x", true, false, "player.x(|)", false, false},
        AcceptCase{"plain return, brackets off", "player.|", "Player", "x", false, false, "player.x|", false, false},
        AcceptCase{"no return, brackets on", "be|", nullptr, "beep", true, false, "beep(|)", false, false},
        AcceptCase{"no return, brackets off", "be|", nullptr, "beep", false, false, "beep|", false, false},
        AcceptCase{"a name", "say(@go|", nullptr, "@gold", true, false, "say(@gold|", false, false},
        AcceptCase{"the entry shown, not the first of its name", "player.tu|", "Player", "turn", false, false,
                   "player.turn(|)", false, true},
        AcceptCase{"the first of that name", "game.tu|", "Game", "turn", false, false, "game.turn|", false, false},
        AcceptCase{"without extend the rest of the word stays", "pr|int", "index", "print", true, false,
                   "print(|)int", false, true},
        AcceptCase{"extend replaces the rest of the word", "pr|nt + 1", "index", "print", true, true,
                   "print(|) + 1", false, true},
        AcceptCase{"extend keeps a ( that follows", "pr|int(x)", "index", "print", true, true, "print(|x)", false,
                   true},
        AcceptCase{"extend keeps a . that follows", "pl|ayer.heal(1)", "index", "player", true, true,
                   "player.|heal(1)", true, false},
        AcceptCase{"extend over a name", "@g|ld", nullptr, "@gold", true, true, "@gold|", false, false}));

// ------------------------------------------------------------------ the hint

struct HintCase {
  const char *what;
  const char *marked;
  const char *text;  // nullptr: no hint
  const char *bold;
  int argument;
};
class ParameterHintTest : public ::testing::TestWithParam<HintCase> {};
TEST_P(ParameterHintTest, ShowsTheCallWithTheCurrentParameterBold) {
  const HintCase &k = GetParam();
  const Caret c = At(k.marked);
  // Overload index 0 with "not shown", so the receiver and candidate order alone pick the entry.
  const TParameterHint h = ParameterHint(TCodeScan(c.text, Tokenizer()), Sample(), c.pos, 0, false);
  if (!k.text) {
    EXPECT_FALSE(h.Shown) << k.what << ": " << h.Text.toStdString();
    return;
  }
  ASSERT_TRUE(h.Shown) << k.what;
  EXPECT_EQ(h.Text, QString::fromUtf8(k.text)) << k.what;
  // The bold span is the current parameter with its leading blank and trailing "," or ")", e.g. "
  // event)" for argument 1 of setTimer; past the last parameter it is empty while ArgumentIndex
  // keeps counting.
  EXPECT_EQ(h.Text.mid(h.BoldStart, h.BoldLength), QString::fromUtf8(k.bold)) << k.what;
  EXPECT_EQ(h.ArgumentIndex, k.argument) << k.what;
}
// Several candidates add "  k/n" to the text, counted from 1. A caret in a comment, a name in
// another letter case, an unknown function or a closed call gives no hint.
INSTANTIATE_TEST_SUITE_P(
    Hints, ParameterHintTest,
    ::testing::Values(
        HintCase{"first argument", "print(|", "index.print(text)", "text)", 0},
        HintCase{"first of two", "setTimer(1|", "index.setTimer(ms, event)", "ms,", 0},
        HintCase{"second of two", "setTimer(100, |", "index.setTimer(ms, event)", " event)", 1},
        HintCase{"beyond the last parameter", "setTimer(1, 2, |", "index.setTimer(ms, event)", "", 2},
        HintCase{"no parameters at all", "cancel(|", "index.cancel()", "", 0},
        HintCase{"inner calls are not counted", "map.spawnMonster('orc', random(4, 5), |",
                 "Map.spawnMonster(monsterName, x, y)", " y)", 2},
        HintCase{"inside the inner call", "map.spawnMonster('orc', random(|", "index.random(max)", "max)", 0},
        HintCase{"string holding ( and ,", "map.spawnMonster('a, (b', |", "Map.spawnMonster(monsterName, x, y)",
                 " x,", 1},
        HintCase{"typing in a string left open", "map.spawnMonster('a, (b|", "Map.spawnMonster(monsterName, x, y)",
                 "monsterName,", 0},
        HintCase{"comment holding ( and ,", "map.spawnMonster(/* (a, */ 'x', 1, |",
                 "Map.spawnMonster(monsterName, x, y)", " y)", 2},
        HintCase{"line comment between arguments", "map.drop(1, // (x,\n 2, |", "Map.drop(x, y, itemName)",
                 " itemName)", 2},
        HintCase{"the receiver picks the candidate", "npc.say(|", "NPC.say(text)  2/3", "text)", 0},
        HintCase{"a call as receiver", "mapNamed('x').wall(1, |", "Map.wall(x, y, side)  2/2", " y,", 1},
        HintCase{"no fitting receiver: the last candidate", "say(|", "Player.say(text)  3/3", "text)", 0},
        HintCase{"a global among classes", "ask(|", "index.ask(question)  1/2", "question)", 0},
        HintCase{"blanks before the bracket", "print  (|", "index.print(text)", "text)", 0},
        HintCase{"caret in a comment", "x = 1 // print(|", nullptr, "", 0},
        HintCase{"caret in a block comment", "/* print(|", nullptr, "", 0},
        HintCase{"a name in another letter case", "Print(|", nullptr, "", 0},
        HintCase{"an unknown function", "foo(|", nullptr, "", 0},
        HintCase{"no call", "print(1)|", nullptr, "", 0}, HintCase{"caret at the start", "|print(", nullptr, "", 0},
        HintCase{"a bracket that starts the text", "(|", nullptr, "", 0}));

// "ask" has two candidates in the sample, the global one first and NPC.ask second.
TEST(ParameterHintOverloads, StepsAndWrapsThroughTheCandidates) {
  const Caret c = At("ask(|");
  const TCodeScan scan(c.text, Tokenizer());
  // Shown already: the index given is kept, and wraps at both ends.
  EXPECT_EQ(ParameterHint(scan, Sample(), c.pos, 1, true).Text, "NPC.ask(question, answers)  2/2");
  EXPECT_EQ(ParameterHint(scan, Sample(), c.pos, 2, true).OverloadIndex, 0);
  EXPECT_EQ(ParameterHint(scan, Sample(), c.pos, -1, true).OverloadIndex, 1);
  // Not shown yet: the index given is ignored and the receiver decides.
  EXPECT_EQ(ParameterHint(scan, Sample(), c.pos, 1, false).OverloadIndex, 0);
  EXPECT_EQ(ParameterHint(scan, Sample(), c.pos, 1, false).Count, 2);
}

TEST(ParameterHintOverloads, TheIndexLastNameIsReadInsideTheIndex) {
  // "y" is the last name of the sample's index: three classes document it.
  const Caret c = At("y(|");
  // With no receiver the last candidate is chosen, here the third of three, which checks that
  // lookup of the index's final name stays within the index.
  const TParameterHint h = ParameterHint(TCodeScan(c.text, Tokenizer()), Sample(), c.pos, 0, false);
  ASSERT_TRUE(h.Shown);
  EXPECT_EQ(h.Count, 3);
  EXPECT_EQ(h.Text, "Player.y()  3/3");
}

// ------------------------------------------------------------------ help sentences

TEST(FirstSentence, TakesTheFirstSentenceAsPlainText) {
  // Tags are removed, runs of blanks collapse to one, the entities &lt; and &amp; are decoded, and
  // the sentence ends at "." or "?" followed by a blank, so the dot in "1.5" ends nothing; empty
  // input gives empty output.
  EXPECT_EQ(TFunctionCatalogue::FirstSentence("\n<p>The player character.</p>\n"), "The player character.");
  EXPECT_EQ(TFunctionCatalogue::FirstSentence("<p>Heals by <code>amount</code>  points. Never more.</p>"),
            "Heals by amount points.");
  EXPECT_EQ(TFunctionCatalogue::FirstSentence("Is x &lt; 3 &amp;&amp; open? Yes"), "Is x < 3 && open?");
  EXPECT_EQ(TFunctionCatalogue::FirstSentence("Version 1.5 of it"), "Version 1.5 of it");
  EXPECT_EQ(TFunctionCatalogue::FirstSentence(""), "");
}

TEST(FirstSentence, EverySampleEntryCarriesItsHelpSentence) {
  // Every sample entry must have a summary, since completion and hints show one for each line.
  EXPECT_EQ(Entry("index", "player")->Summary, "The player character.");
  EXPECT_EQ(Entry("Player", "getName")->Summary, "The name the player chose for the character.");
  for (int i = 0; i < Sample().Count(); ++i)
    EXPECT_FALSE(Sample().At(i).Summary.empty()) << Sample().At(i).ClassName << "." << Sample().At(i).Name;
}

}  // namespace
