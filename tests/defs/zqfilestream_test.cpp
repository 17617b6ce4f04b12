/*
 * Tests TZQFileStream, a token reader and writer with a text form and a binary form, in memory and
 * on disk. In text form each token ends with the [AB] byte, and reading strips the blanks and line
 * breaks around it; in binary form each token is preceded by a counted length, and words are
 * stored low byte first. A TParList is written and read back in both forms against exact layouts.
 * A file opened with fmCreate keeps its old contents unless Commit is called, and reading must
 * stay correct where tokens straddle the internal buffer.
 */
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/testsupport.h"
#include "defs/parlist.h"
#include "defs/zqfilestream.h"
#include "platform/savefile.h"
#include "platform/textcodec.h"

namespace {

// Runs the writer on a text stream held in memory and returns the bytes it produced.
std::string TextWritten(const std::function<void(TZQFileStream &)> &write) {
  TZQFileStream s{TInMemory{}};
  write(s);
  return s.Bytes();
}

// The same for the binary form; the writer takes the base type, so one lambda serves both forms.
std::string BinaryWritten(const std::function<void(TZQFileStream &)> &write) {
  TZQFileStreamBinary s{TInMemory{}};
  write(s);
  return s.Bytes();
}

// A two-entry list whose second value holds a CR LF, so that the layouts show a line break inside
// a token.
std::unique_ptr<TParList> TitleIntro() {
  auto l = std::make_unique<TParList>("names");
  l->AddPar("title", "Arn", "");
  l->AddPar("intro", "Line 1\r\nLine 2", "");
  return l;
}

// Text form: each name starts a new line, every token ends with [AB], and an empty token after a
// final line break closes the list.
const char *kTextLayout = "[CR][LF]title[AB]Arn[AB][CR][LF]intro[AB]Line 1[CR][LF]Line 2[AB][CR][LF][AB]";
const char *kBinaryLayout = "[05]title[03]Arn[05]intro[0E]Line 1[CR][LF]Line 2[00]";

TEST(TokenStream, TextLayoutWrittenByteExact) {
  auto l = TitleIntro();
  EXPECT_EQ(TextWritten([&](TZQFileStream &s) { l->SaveToStream(s); }), Bytes(kTextLayout));
}

TEST(TokenStream, BinaryLayoutWrittenByteExact) {
  auto l = TitleIntro();
  EXPECT_EQ(BinaryWritten([&](TZQFileStream &s) { l->SaveToStream(s); }), Bytes(kBinaryLayout));
}

// Both forms parse back to the same two entries and leave the stream at its end.
TEST(TokenStream, BothLayoutsReadBack) {
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary ? "binary" : "text");
    std::unique_ptr<TZQFileStream> s;
    if (binary)
      s = std::make_unique<TZQFileStreamBinary>(TInMemory{}, Bytes(kBinaryLayout));
    else
      s = std::make_unique<TZQFileStream>(TInMemory{}, Bytes(kTextLayout));
    TParList l;
    l.LoadFromStream(*s);
    ASSERT_EQ(l.Count(), 2);
    EXPECT_EQ(l.Par(0)->Name, "title");
    EXPECT_EQ(l.Par(0)->Value, "Arn");
    EXPECT_EQ(l.Par(1)->Name, "intro");
    EXPECT_EQ(l.Par(1)->Value, "Line 1\r\nLine 2");
    EXPECT_TRUE(s->AtEnd());
  }
}

// One cleaning case: the raw input, whether comment lines are skipped, and the token expected.
struct CleanCase {
  const char *input;
  bool skipComments;
  const char *expected;
};

// Leading blanks and line breaks are dropped, and trailing blanks too, while inner line breaks and
// tabs stay. With skipComments a line starting with "#" is skipped up to its line feed, but a "#"
// later in a token is kept.
TEST(TokenStream, ReadDelimitedCleansTokens) {
  const CleanCase cases[] = {
      {"   [CR][LF][AB]", false, ""},
      {"[CR][LF][AB]", false, ""},
      {"  abc [CR][LF][AB]", false, "abc"},
      {"a[CR][LF]b[AB]", false, "a[CR][LF]b"},
      {"[09]x[09][AB]", false, "[09]x[09]"},  // tab is not blank
      {"#comment[LF]Wall1[AB]", true, "Wall1"},
      {"#comment[LF]Wall1[AB]", false, "#comment[LF]Wall1"},
      {"Wall1#x[AB]", true, "Wall1#x"},
      {"#only a comment[AB]", true, ""},
      {"#only a comment[AB]", false, "#only a comment"},
      // Blanks after a comment line uncover a second comment line.
      {"#a[LF]  #b[CR][LF]  X [AB]", true, "X"},
      {"[LF]#a[LF]Y[AB]", true, "Y"},
      {"unterminated ", false, "unterminated"},
  };
  for (const CleanCase &c : cases) {
    SCOPED_TRACE(c.input);
    TZQFileStream s{TInMemory{}, Bytes(c.input)};
    EXPECT_EQ(s.ReadDelimited(TokenEnd, c.skipComments), Bytes(c.expected));
    EXPECT_TRUE(s.AtEnd());
    // Reading into a string that held a longer token leaves nothing of it.
    TZQFileStream again{TInMemory{}, Bytes(c.input)};
    // A 200-character string checks that ReadDelimitedInto replaces the old contents rather than
    // writing over their start.
    std::string reused(200, 'z');
    again.ReadDelimitedInto(TokenEnd, c.skipComments, reused);
    EXPECT_EQ(reused, Bytes(c.expected));
  }
}

// ReadCommentedToken skips the "#p" line; ReadToken then keeps "#..##" whole because it skips no
// comments.
TEST(TokenStream, ReadTokenKeepsCommentsReadCommentedTokenSkipsThem) {
  TZQFileStream s{TInMemory{}, Bytes("#p[LF]Wall1[AB]#..##[AB]")};
  EXPECT_EQ(s.ReadCommentedToken(), "Wall1");
  EXPECT_EQ(s.ReadToken(), "#..##");
}

// Lengths 0 to 254 take one byte; from 255 on, a marker byte FF is followed by the length as a
// low-byte-first word, so 256 is FF 00 01 and 65535 is FF FF FF.
TEST(TokenStream, CountedLengthMarker) {
  struct C {
    size_t n;
    std::string prefix;
  } cases[] = {{0, Bytes("[00]")}, {254, Bytes("[FE]")}, {255, Bytes("[FF][FF][00]")},
               {256, Bytes("[FF][00][01]")}, {65535, Bytes("[FF][FF][FF]")}};
  for (const C &c : cases) {
    SCOPED_TRACE(c.n);
    const std::string token(c.n, 'q');
    const std::string bytes = BinaryWritten([&](TZQFileStream &s) { s.WriteToken(token); });
    EXPECT_EQ(bytes, c.prefix + token);
    TZQFileStreamBinary r{TInMemory{}, bytes};
    EXPECT_EQ(r.ReadToken(), token);
    EXPECT_TRUE(r.AtEnd());
  }
}

// A token longer than 65535 bytes and a word outside 0 to 65535 throw out_of_range before anything
// is written, so the stream stays empty.
TEST(TokenStream, RangeErrors) {
  TZQFileStreamBinary s{TInMemory{}};
  EXPECT_THROW(s.WriteToken(std::string(65536, 'x')), std::out_of_range);
  EXPECT_THROW(s.WriteWord(65536), std::out_of_range);
  EXPECT_THROW(s.WriteWord(-1), std::out_of_range);
  EXPECT_EQ(s.Bytes(), "");
}

// 0x1234 is written as 34 then 12, and the token "ab" is preceded by its length byte 02.
TEST(TokenStream, BytesAndWordsLowByteFirst) {
  const std::string b = BinaryWritten([](TZQFileStream &s) {
    s.WriteByte(7);
    s.WriteWord(0x1234);
    s.WriteToken("ab");
  });
  EXPECT_EQ(b, Bytes("[07][34][12][02]ab"));
  TZQFileStreamBinary r{TInMemory{}, b};
  EXPECT_EQ(r.ReadByte(), 7);
  EXPECT_EQ(r.ReadWord(), 0x1234);
  EXPECT_EQ(r.ReadToken(), "ab");
  // Past the end: zeros, and a word from the bytes that were there.
  EXPECT_EQ(r.ReadByte(), 0);
  // Only one byte is left: it becomes the low byte, and the missing high byte reads as zero,
  // giving 5.
  TZQFileStream half{TInMemory{}, Bytes("[05]")};
  EXPECT_EQ(half.ReadWord(), 5);
}

// Nine bytes are announced but three remain: reading returns "abc" and reaches the end, after
// which reads give empty tokens, as does an empty text stream.
TEST(TokenStream, CutShortData) {
  // A binary token that announces more than remains gives what is there.
  TZQFileStreamBinary r{TInMemory{}, Bytes("[09]abc")};
  EXPECT_EQ(r.ReadToken(), "abc");
  EXPECT_TRUE(r.AtEnd());
  EXPECT_EQ(r.ReadToken(), "");
  TZQFileStream t{TInMemory{}, ""};
  EXPECT_EQ(t.ReadToken(), "");
  // A huge announced length on a tiny file must not allocate it.
  TZQFileStreamBinary big{TInMemory{}, Bytes("[FF][FF][FF]x")};
  EXPECT_EQ(big.ReadToken(), "x");
  TZQFileStreamBinary cut{TInMemory{}, Bytes("[09]abc")};
  std::string reused = "a longer token read before";
  // ReadTokenInto likewise replaces the earlier, longer contents with the short token.
  cut.ReadTokenInto(reused);
  EXPECT_EQ(reused, "abc");
}

// WriteToken throws EFileError for a text token containing [AB] and writes nothing.
TEST(TokenStream, TextTokenHoldingTheTerminatorIsRefused) {
  TZQFileStream s{TInMemory{}};
  EXPECT_THROW(s.WriteToken(Bytes("a[AB]b")), EFileError);
  EXPECT_EQ(s.Bytes(), "");
}

// The message quotes the value as the editor shows it, in the code page of the texts.
TEST(TokenStream, RefusedTokenIsQuotedInTheCodePage) {
  // Each token is refused, and the message must show it decoded with the page set by SetCodePage;
  // the default page is restored afterwards.
  struct Case {
    const char *page;
    std::string token;
    const char *quoted;  // UTF-8
  };
  for (const Case &c : {Case{"Windows-1252", "say \xABhi", "\"say «hi\""}, Case{"UTF-8", "Zo\xC3\xAB", "\"Zoë\""}}) {
    ASSERT_TRUE(SetCodePage(c.page));
    TZQFileStream s{TInMemory{}};
    try {
      s.WriteToken(c.token);
      ADD_FAILURE() << c.page << ": written";
    } catch (const EFileError &e) {
      EXPECT_NE(std::string(e.what()).find(c.quoted), std::string::npos) << e.what();
    }
  }
  SetCodePage(DefaultCodePage);
}

// IsBinary tells the two forms apart.
TEST(TokenStream, IsBinaryTellsTheForms) {
  TZQFileStream t{TInMemory{}};
  TZQFileStreamBinary b{TInMemory{}};
  EXPECT_FALSE(t.IsBinary());
  EXPECT_TRUE(b.IsBinary());
}

TEST(TokenStreamFile, TokensAcrossBufferBoundariesSurviveAFile) {
  QTemporaryDir dir;
  const QString file = dir.filePath("big.zq7");
  // Tokens of odd sizes so that terminators and blanks fall on buffer edges.
  std::vector<std::string> tokens;
  // Sizes follow 1 + (i * 37) % 97, from 1 to 97: i = 0 gives one "a", i = 1 gives 38 times "b".
  for (int i = 0; i < 4000; ++i) tokens.push_back(std::string(size_t(1 + (i * 37) % 97), char('a' + i % 26)));
  for (bool binary : {false, true}) {
    SCOPED_TRACE(binary);
    {
      std::unique_ptr<TZQFileStream> w = binary ? std::make_unique<TZQFileStreamBinary>(file, fmCreate)
                                                : std::make_unique<TZQFileStream>(file, fmCreate);
      // Text tokens are wrapped in CR LF and a blank before and a blank after, which reading
      // strips, so terminators and blanks fall at shifting offsets.
      for (const auto &t : tokens) w->WriteToken(binary ? t : "\r\n " + t + " ");
      w->Commit();
    }
    std::unique_ptr<TZQFileStream> r = binary ? std::make_unique<TZQFileStreamBinary>(file, fmOpenRead)
                                              : std::make_unique<TZQFileStream>(file, fmOpenRead);
    // The file must exceed one buffer, or no token would straddle a buffer edge.
    EXPECT_GT(r->Size(), int64_t(TZQFileStream::BufferSize));
    size_t n = 0;
    std::string reused;
    while (!r->AtEnd()) {
      ASSERT_LT(n, tokens.size());
      // Tokens by each way of reading; the reused string's last token was
      // often longer.
      if (n % 3 == 0) {
        EXPECT_EQ(r->ReadToken(), tokens[n]);
      } else if (n % 3 == 1) {
        r->ReadTokenInto(reused);
        EXPECT_EQ(reused, tokens[n]);
      } else {
        EXPECT_EQ(r->ReadTokenView(), tokens[n]);
      }
      ++n;
    }
    EXPECT_EQ(n, tokens.size());
  }
}

// Without Commit, destroying the writer leaves "old" in place; after Commit the file holds the new
// token with its terminator.
TEST(TokenStreamFile, WriterLeftUncommittedKeepsTheOldFile) {
  QTemporaryDir dir;
  const QString file = dir.filePath("walls.zq7");
  WriteAllBytes(file, "old");
  {
    TZQFileStream w(file, fmCreate);
    w.WriteToken("new");
  }
  EXPECT_EQ(ReadAllBytes(file), "old");
  {
    TZQFileStream w(file, fmCreate);
    w.WriteToken("new");
    w.Commit();
  }
  EXPECT_EQ(ReadAllBytes(file), Bytes("new[AB]"));
}

// Opening a missing file for reading throws EFileError whose message contains the file name.
TEST(TokenStreamFile, MissingFileRaisesNamingIt) {
  QTemporaryDir dir;
  try {
    TZQFileStream r(dir.filePath("nope.zq7"), fmOpenRead);
    FAIL() << "no error";
  } catch (const EFileError &e) {
    EXPECT_NE(std::string(e.what()).find("nope.zq7"), std::string::npos);
  }
}

}  // namespace
