/*
 * Tests small text helpers: adding a trailing separator, cutting a trimmed field off the front of
 * a string, and comparisons that fold only the letters A to Z and compare bytes as unsigned.
 */
#include <gtest/gtest.h>

#include "platform/textutil.h"

TEST(TextUtil, IncludeTrailing) {
  // An empty string stays empty and does not become the separator alone.
  EXPECT_EQ(IncludeTrailing(std::string(""), '/'), "");
  EXPECT_EQ(IncludeTrailing(std::string("a"), '/'), "a/");
  EXPECT_EQ(IncludeTrailing(std::string("a/"), '/'), "a/");
  EXPECT_EQ(IncludeTrailing(QString("/g"), QChar('/')), "/g/");
}

TEST(TextUtil, CutAtTakesTrimmedHeadAndLeavesRest) {
  std::string t = "  abc , def,g";
  EXPECT_EQ(CutAt(t, ','), "abc");
  EXPECT_EQ(t, " def,g");
  EXPECT_EQ(CutAt(t, ','), "def");
  EXPECT_EQ(CutAt(t, ','), "g");
  EXPECT_EQ(t, "");
  // The length 6 is passed explicitly. The control bytes at both ends are trimmed like blanks,
  // leaving x.
  std::string ctl = std::string("\x01\t x \x1f", 6);
  EXPECT_EQ(CutAt(ctl, ';'), "x");
  EXPECT_TRUE(ctl.empty());
}

TEST(TextUtil, CaseFoldingOnlyForAtoZ) {
  EXPECT_TRUE(SameText("Wall1", "wALL1"));
  EXPECT_FALSE(SameText("\xE4", "\xC4"));  // accented letters are not folded
  EXPECT_EQ(CompareText("abc", "ABD"), -1);
  EXPECT_EQ(CompareText("Zed", "apple"), 1);
  // CompareStr is case-sensitive, so Z sorts before a in byte order.
  EXPECT_EQ(CompareStr("Zed", "apple"), -1);
  EXPECT_EQ(CompareText("\xE0", "b"), 1);  // bytes compare unsigned
}
