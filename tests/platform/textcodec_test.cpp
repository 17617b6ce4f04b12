// The code page of the game's texts: what typed text is stored as, what stored
// bytes are shown as, and which typed text is refused.
#include <gtest/gtest.h>

#include "platform/textcodec.h"

namespace {

// Every test starts from the default code page and leaves it behind.
class TextCodecTest : public ::testing::Test {
protected:
  void SetUp() override { ASSERT_TRUE(SetCodePage(DefaultCodePage)); }
  void TearDown() override { SetCodePage(DefaultCodePage); }
  static QString U(const char *utf8) { return QString::fromUtf8(utf8); }
};

TEST_F(TextCodecTest, TypedTextIsStoredInWindows1252ByDefault) {
  EXPECT_EQ(CodePage(), "Windows-1252");
  std::string bytes;
  ASSERT_TRUE(EncodeTyped(U("Köln"), TextRole::Value, TextForm::Delimited, bytes));
  EXPECT_EQ(bytes, "K\xF6ln");  // four bytes, as the game reads them
  EXPECT_EQ(ToDisplay(bytes), U("Köln"));
  ASSERT_TRUE(EncodeTyped(U("ë"), TextRole::Value, TextForm::Delimited, bytes));
  EXPECT_EQ(bytes, "\xEB");
  ASSERT_TRUE(EncodeTyped(U("€"), TextRole::Name, TextForm::Delimited, bytes));
  EXPECT_EQ(bytes, "\x80");
}

TEST_F(TextCodecTest, SameBytesShownThroughAnotherCodePage) {
  ASSERT_TRUE(SetCodePage("ISO-8859-5"));
  EXPECT_EQ(ToDisplay("K\xF6ln"), U("Kіln"));  // F6 is the Cyrillic і there
  ASSERT_TRUE(SetCodePage("KOI8-R"));
  EXPECT_EQ(ToDisplay("\xF0\xD2\xC9\xD7\xC5\xD4"), U("Привет"));
  ASSERT_TRUE(SetCodePage("UTF-8"));
  EXPECT_EQ(ToDisplay("K\xC3\xB6ln"), U("Köln"));
}

struct Refusal {
  const char *codePage;
  const char *typed;
  TextRole role;
  TextForm form;
  const char *inMessage;  // the message names the character
};

class RefusedTextTest : public TextCodecTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusedTextTest, IsRefusedWithAMessageNamingTheCharacter) {
  const Refusal &c = GetParam();
  ASSERT_TRUE(SetCodePage(c.codePage));
  QString error;
  std::string bytes = "kept";
  EXPECT_FALSE(EncodeTyped(U(c.typed), c.role, c.form, bytes, &error));
  EXPECT_EQ(bytes, "kept");
  EXPECT_TRUE(error.contains(U(c.inMessage))) << error.toStdString();
  EXPECT_FALSE(CheckStorableText(U(c.typed), c.role, c.form));
  EXPECT_THROW(StorableBytes(U(c.typed), c.role, c.form), ETextNotStorable);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedTextTest,
    ::testing::Values(
        // The token end of the text form, written as AB in Windows-1252.
        Refusal{"Windows-1252", "say «hi»", TextRole::Value, TextForm::Delimited, "\"«\" (U+00AB)"},
        Refusal{"Windows-1252", "«", TextRole::Name, TextForm::Delimited, "the byte AB"},
        // A character the code page does not hold.
        Refusal{"Windows-1252", "Łódź", TextRole::Value, TextForm::Counted, "\"Ł\" (U+0141)"},
        Refusal{"ISO-8859-5", "Köln", TextRole::Value, TextForm::Counted, "ISO-8859-5"},
        // In ISO-8859-5 the token end is the letter Ћ.
        Refusal{"ISO-8859-5", "Ћ", TextRole::Value, TextForm::Delimited, "\"Ћ\""},
        // UTF-8 writes ë as C3 AB: the AB ends the token in the text form.
        Refusal{"UTF-8", "Zoë", TextRole::Value, TextForm::Delimited, "the bytes C3 AB"},
        Refusal{"UTF-8", "Ы", TextRole::Name, TextForm::Delimited, "\"Ы\""},
        // Names are one line.
        Refusal{"Windows-1252", "two\nlines", TextRole::Name, TextForm::Counted, "line break"},
        Refusal{"UTF-8", "two\r\nlines", TextRole::Name, TextForm::Delimited, "line break"}));

TEST_F(TextCodecTest, StorableWhereTheFormHoldsIt) {
  std::string bytes;
  ASSERT_TRUE(SetCodePage("UTF-8"));
  // The length-prefixed form stores any byte.
  ASSERT_TRUE(EncodeTyped(U("Zoë"), TextRole::Value, TextForm::Counted, bytes));
  EXPECT_EQ(bytes, "Zo\xC3\xAB");
  ASSERT_TRUE(EncodeTyped(U("Zoé"), TextRole::Value, TextForm::Delimited, bytes));
  EXPECT_EQ(bytes, "Zo\xC3\xA9");
  // Values keep their line breaks.
  ASSERT_TRUE(EncodeTyped(U("a\r\nb"), TextRole::Value, TextForm::Delimited, bytes));
  EXPECT_EQ(bytes, "a\r\nb");
}

// Bytes the code page does not define are shown as stand-ins that are written
// back as the same bytes, so text nobody typed survives any edit around it.
TEST_F(TextCodecTest, EveryByteSurvivesShowingAndStoringInEveryCodePage) {
  std::string all;
  for (int b = 1; b < 256; ++b)
    if (b != 0xAB) all += char(b);
  const std::string brokenUtf8 = "caf\xE9 \xC3\x28 \xC0\xAF \xED\xA0\x80 \xF4\x90\x80\x80 \xE2\x82";
  for (const QString &page : CodePageNames()) {
    ASSERT_TRUE(SetCodePage(page));
    for (const std::string &stored : {all, brokenUtf8}) {
      const QString shown = ToDisplay(stored);
      EXPECT_EQ(FromDisplay(shown), stored) << page.toStdString();
      std::string bytes;
      EXPECT_TRUE(EncodeTyped(shown, TextRole::Value, TextForm::Delimited, bytes)) << page.toStdString();
      EXPECT_EQ(bytes, stored) << page.toStdString();
    }
  }
}

TEST_F(TextCodecTest, FirstInvalidByteFollowsTheCodePage) {
  struct Case {
    const char *page;
    std::string bytes;
    size_t invalidAt;
  };
  const size_t none = std::string::npos;
  const Case cases[] = {
      {"Windows-1252", "K\xF6ln", none},
      {"Windows-1252", "ab\x81", 2},        // a hole of Windows-1252
      {"Windows-1253", "\xD2", 0},          // and of the Greek one
      {"ISO-8859-1", "\x81", none},         // a C1 control is a character there
      {"ISO-8859-3", "x\xA5", 1},
      {"UTF-8", "K\xC3\xB6ln", none},
      {"UTF-8", "caf\xE9", 3},
      {"UTF-8", "\xC0\xAF", 0},             // overlong
      {"UTF-8", "a\xED\xA0\x80", 1},        // a surrogate
      {"UTF-8", "\xE2\x82", 0},             // cut short
  };
  for (const Case &c : cases) {
    ASSERT_TRUE(SetCodePage(c.page));
    EXPECT_EQ(FirstInvalidByte(c.bytes), c.invalidAt) << c.page << " " << c.bytes;
  }
}

TEST_F(TextCodecTest, CodePagesOfferedAndChosenByNameOrAlias) {
  const QStringList names = CodePageNames();
  for (const char *n : {"Windows-1250", "Windows-1251", "Windows-1252", "Windows-1258", "ISO-8859-1", "ISO-8859-5",
                        "ISO-8859-15", "KOI8-R"})
    EXPECT_TRUE(names.contains(n)) << n;
  EXPECT_EQ(names.last(), "UTF-8");
  EXPECT_TRUE(SetCodePage("cp1251"));
  EXPECT_EQ(CodePage(), "Windows-1251");
  EXPECT_TRUE(SetCodePage("utf-8"));
  EXPECT_EQ(CodePage(), "UTF-8");
  // An unknown or multi-byte code page changes nothing.
  EXPECT_FALSE(SetCodePage("Shift_JIS"));
  EXPECT_FALSE(SetCodePage("no such page"));
  EXPECT_FALSE(SetCodePage(""));
  EXPECT_EQ(CodePage(), "UTF-8");
}

TEST_F(TextCodecTest, FileNamesOnDiskAndAsStoredNames) {
  // A map named with the byte F6 lives in the file the system calls "Köln".
  EXPECT_EQ(FileNameFromBytes("K\xF6ln"), U("Köln"));
  EXPECT_EQ(FileNameToBytes(U("Köln")), "K\xF6ln");
  ASSERT_TRUE(SetCodePage("UTF-8"));
  EXPECT_EQ(FileNameToBytes(U("Köln")), "K\xC3\xB6ln");
}

}  // namespace
