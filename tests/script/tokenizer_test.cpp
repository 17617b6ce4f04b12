/*
 * Checks the script tokenizer that supplies colouring ranges: a table of sources with the expected
 * text and kind of each token, parenthesis depths, line-by-line tokenizing with a carried line
 * state, packing of that state, and lookup of the token at a position or caret. Every test builds
 * its tokenizer through MakeTokenizer, so any case expecting Function or Name depends on that
 * catalogue. The line-by-line test requires that one TLineState passed through successive
 * TokenizeLine calls yields the same texts and depths as a single Tokenize over the whole text.
 */
#include <gtest/gtest.h>

#include "script/lang/zq7tokenizer.h"

namespace {

using K = TTokenKind;

// One token as a case expects it: its exact text and its kind.
struct Expected {
  const char *text;
  K kind;
};

// The tokens list holds every expected range in order; blanks between tokens produce no entries,
// as every case shows.
struct TokenCase {
  const char *what;
  const char *source;
  std::vector<Expected> tokens;
};

// The catalogue the cases rely on: "print" is a Function while "Print" is not, and "@gold" is a
// Name while "@silver" stays an Identifier.
TZQ7Tokenizer MakeTokenizer() {
  TZQ7Tokenizer t;
  t.SetFunctionNames({"print", "getPlayer", "setFlag"});
  t.SetNames({"@gold", "@door_key"});
  return t;
}

class TokenizeTest : public ::testing::TestWithParam<TokenCase> {};

// The count is checked with ASSERT so the loop never indexes past either vector when the sizes
// differ.
TEST_P(TokenizeTest, GivesTheColouringRanges) {
  const TokenCase &c = GetParam();
  const auto got = MakeTokenizer().Tokenize(QString::fromUtf8(c.source));
  ASSERT_EQ(got.size(), c.tokens.size()) << c.what;
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].Text.toStdString(), c.tokens[i].text) << c.what << " #" << i;
    // Kinds are compared as int so gtest can print both values on failure without an output
    // operator for TTokenKind.
    EXPECT_EQ(int(got[i].Kind), int(c.tokens[i].kind)) << c.what << " #" << i << " " << c.tokens[i].text;
  }
}

// Worked case: "7.x" gives Number "7", Symbol "." and Identifier "x", because a dot not followed
// by a digit ends the number; "'abc" with no closing quote ends before the line feed, and "y"
// starts a new token.
INSTANTIATE_TEST_SUITE_P(
    Cases, TokenizeTest,
    ::testing::Values(
        TokenCase{"keywords are case-sensitive",
                  "if If cancelAction cancelaction",
                  {{"if", K::KeyWord}, {"If", K::Identifier}, {"cancelAction", K::KeyWord},
                   {"cancelaction", K::Identifier}}},
        TokenCase{"catalogue functions, exact case",
                  "print(Print)",
                  {{"print", K::Function}, {"(", K::Paren}, {"Print", K::Identifier}, {")", K::Paren}}},
        TokenCase{"@ names: known ones coloured, unknown ones still one word",
                  "@gold+@silver @",
                  {{"@gold", K::Name}, {"+", K::Symbol}, {"@silver", K::Identifier}, {"@", K::Symbol}}},
        TokenCase{"strings in both quotes keep the other quote and comment marks",
                  "'it\"s // no' \"a 'b' /* c\"",
                  {{"'it\"s // no'", K::String}, {"\"a 'b' /* c\"", K::String2}}},
        TokenCase{"an unclosed string ends at the line feed",
                  "x = 'abc\ny",
                  {{"x", K::Identifier}, {"=", K::Symbol}, {"'abc", K::String}, {"y", K::Identifier}}},
        TokenCase{"line comment stops before the line feed",
                  "a // b 'c'\nd",
                  {{"a", K::Identifier}, {"// b 'c'", K::LineComment}, {"d", K::Identifier}}},
        TokenCase{"block comment across lines is one range",
                  "a /* b\n c */ d",
                  {{"a", K::Identifier}, {"/* b\n c */", K::BlockComment}, {"d", K::Identifier}}},
        TokenCase{"numbers, decimals and hex; a dot alone is a symbol",
                  "12 3.5 0x1F 7.x",
                  {{"12", K::Number}, {"3.5", K::Number}, {"0x1F", K::Number}, {"7", K::Number},
                   {".", K::Symbol}, {"x", K::Identifier}}},
        TokenCase{"identifiers carry digits, _ and $", "a_1$ _b",
                  {{"a_1$", K::Identifier}, {"_b", K::Identifier}}}));

// Each parenthesis carries the depth of open ones before it: in "f((a,\n(b)))\n)" the opens get 0,
// 1, 2 and the closes 2, 1, 0, with the line feeds not resetting the depth; the extra ")" at depth
// 0 also gets 0, so the depth never goes below zero.
TEST(TokenizerTest, ParenthesesCarryTheirDepthAcrossLines) {
  const auto got = MakeTokenizer().Tokenize("f((a,\n(b)))\n)");
  std::vector<int> depths;
  for (const auto &t : got)
    if (t.Kind == K::Paren) depths.push_back(t.Depth);
  // ( ( ( ) ) ) and a stray ")" that stays at the outermost colour.
  EXPECT_EQ(depths, (std::vector<int>{0, 1, 2, 2, 1, 0, 0}));
}

// Each line goes to TokenizeLine with one shared TLineState, so the block comment opened on the
// first line and the open parentheses carry over to the next lines.
TEST(TokenizerTest, LineByLineAgreesWithTheWholeText) {
  const TZQ7Tokenizer tok = MakeTokenizer();
  // The "(" inside the comment must not raise the depth in either path, or the depths after the
  // comment would differ by one.
  const QString text = "if (a) { /* open\nstill ( comment */ print((1)\n, 'x')\n}";
  TLineState state;
  std::vector<std::pair<QString, int>> perLine;
  for (const QString &line : text.split('\n'))
    for (const auto &t : tok.TokenizeLine(line, state)) perLine.emplace_back(t.Text, t.Depth);
  std::vector<std::pair<QString, int>> whole;
  for (const auto &t : tok.Tokenize(text)) {
    // The whole text keeps a comment as one range; lines cut it at line feeds.
    for (const QString &piece : t.Text.split('\n')) whole.emplace_back(piece, t.Depth);
  }
  // Every parenthesis closes and the comment ends, so after the last line the state is back to
  // depth 0 outside any comment.
  EXPECT_EQ(perLine, whole);
  EXPECT_EQ(state.Depth, 0);
  EXPECT_FALSE(state.InComment);
}

// Depth 5 with the comment flag packs to 11, which is depth times two plus one; Unpack(11) gives
// both values back.
TEST(TokenizerTest, LineStatePacksDepthAndComment) {
  TLineState s;
  s.Depth = 5;
  s.InComment = true;
  EXPECT_EQ(s.Pack(), 11);
  const TLineState u = TLineState::Unpack(11);
  EXPECT_EQ(u.Depth, 5);
  EXPECT_TRUE(u.InComment);
  EXPECT_EQ(TLineState::Unpack(-1).Pack(), 0);  // a fresh block
}

struct AtCase {
  const char *what;
  int pos;
  const char *token;
};

class TokenAtTest : public ::testing::TestWithParam<AtCase> {};

// TokenAt returns the first range whose end is at or after the position: a blank maps to the
// following range, a position before the text to the first one, and one past the last range to an
// empty token.
TEST_P(TokenAtTest, IsTheFirstRangeEndingAtOrAfterThePosition) {
  //                 0         1         2         3         4
  //                 0123456789012345678901234567890123456789012345
  const QString src = "x = 'a b' + f(1) // c d\n/* e\nf */ @gold";
  const AtCase &c = GetParam();
  EXPECT_EQ(MakeTokenizer().TokenAt(src, c.pos).Text.toStdString(), c.token) << c.what;
}

// Traced on the source: "// c d" covers positions 17 to 22, so the line feed at 23 belongs to no
// range and maps to the block comment starting at 24; position 29 is the "f" on the comment's
// second line, and 37 lies inside "@gold" at 34 to 38.
INSTANTIATE_TEST_SUITE_P(Cases, TokenAtTest,
                         ::testing::Values(AtCase{"before the text", -1, "x"},
                                           AtCase{"on the blank after x: the next range", 1, "="},
                                           AtCase{"opening quote", 4, "'a b'"},
                                           AtCase{"blank inside the string", 6, "'a b'"},
                                           AtCase{"closing quote", 8, "'a b'"},
                                           AtCase{"inside a line comment", 20, "// c d"},
                                           AtCase{"the line feed after the comment", 23, "/* e\nf */"},
                                           AtCase{"second line of a block comment", 29, "/* e\nf */"},
                                           AtCase{"a name", 37, "@gold"},
                                           AtCase{"past the end", 99, ""}));

// TokenAtCaret looks at the character before the caret: in "say('hi')" caret 8 sees the closing
// quote at 7, caret 9 sees ")" at 8, and an empty text gives an empty token.
TEST(TokenizerTest, TokenAtCaretIsTheCharacterBeforeIt) {
  const TZQ7Tokenizer tok = MakeTokenizer();
  const QString src = "say('hi')";
  EXPECT_EQ(tok.TokenAtCaret(src, 8).Text, "'hi'");  // caret just after the closing quote
  EXPECT_EQ(tok.TokenAtCaret(src, 9).Text, ")");
  EXPECT_TRUE(tok.TokenAtCaret("", 0).IsEmpty());
}

}  // namespace
