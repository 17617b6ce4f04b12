#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <gtest/gtest.h>

#include "script/codeeditsource.h"

namespace {

// The format the highlighter gave the character at `column` of line `line`.
QTextCharFormat FormatAt(TSourceEdit &edit, int line, int column) {
  const QTextBlock block = edit.document()->findBlockByNumber(line);
  for (const QTextLayout::FormatRange &r : block.layout()->formats())
    if (column >= r.start && column < r.start + r.length) return r.format;
  return QTextCharFormat();
}

QColor ColourAt(TSourceEdit &edit, int line, int column) {
  return FormatAt(edit, line, column).foreground().color();
}

TEST(CodeEditHighlighterTest, ParenthesesCycleSixColoursByDepthAcrossLines) {
  TSourceEdit edit;
  edit.setPlainText("f(((((\n(x)))))\n))");
  const auto &c = TZQ7Highlighter::ParenColours();
  for (int depth = 0; depth < 5; ++depth) EXPECT_EQ(ColourAt(edit, 0, 1 + depth), c[size_t(depth)]) << depth;
  EXPECT_EQ(ColourAt(edit, 1, 0), c[5]);                     // sixth level, next line
  EXPECT_EQ(ColourAt(edit, 1, 2), c[5]);                     // its closing partner
  EXPECT_EQ(ColourAt(edit, 1, 6), c[1]);
  EXPECT_EQ(ColourAt(edit, 2, 0), c[0]);                     // the outermost pair closes
  EXPECT_EQ(ColourAt(edit, 2, 1), c[0]);                     // a stray ")" stays there
  EXPECT_EQ(c[0], QColor(0xA0, 0xA0, 0x00));
  EXPECT_EQ(c[5], QColor(0xC0, 0x00, 0x00));
  // Closing a pair on the first line recolours the lines after it.
  QTextCursor cur(edit.document()->findBlockByNumber(0));
  cur.movePosition(QTextCursor::EndOfBlock);
  cur.insertText(")");
  EXPECT_EQ(ColourAt(edit, 1, 0), c[4]);
}

TEST(CodeEditHighlighterTest, ColoursAndStylesOfEachKind) {
  TSourceEdit edit;
  edit.Tokenizer().SetFunctionNames({"say"});
  edit.Tokenizer().SetNames({"@gold"});
  edit.setPlainText("if say(@gold, 'a', \"b\", 12) ; // c\n/* d\ne */ x");
  edit.Rehighlight();
  struct Want {
    int line, col;
    QColor colour;
    bool bold;
  } wants[] = {
      {0, 0, QColor(0x00, 0x00, 0x80), true},    // keyword: navy bold
      {0, 3, QColor(0x00, 0x00, 0x00), true},    // function: black bold
      {0, 7, QColor(0x00, 0x80, 0x80), false},   // name: teal, plain
      {0, 15, QColor(0x80, 0x00, 0x00), false},  // 'a': maroon
      {0, 20, QColor(0x80, 0x00, 0x00), false},  // "b": maroon
      {0, 25, QColor(0xFF, 0x00, 0x00), false},  // number: red
      {0, 28, QColor(0x80, 0x80, 0x00), false},  // symbol: olive
      {0, 32, QColor(0x80, 0x80, 0x80), false},  // line comment: grey
      {1, 1, QColor(0x80, 0x80, 0x80), false},   // block comment ...
      {2, 2, QColor(0x80, 0x80, 0x80), false},   // ... on its second line
  };
  for (const Want &w : wants) {
    const QTextCharFormat f = FormatAt(edit, w.line, w.col);
    EXPECT_EQ(f.foreground().color(), w.colour) << w.line << ":" << w.col;
    EXPECT_EQ(f.fontWeight() == QFont::Bold, w.bold) << w.line << ":" << w.col;
  }
  EXPECT_FALSE(FormatAt(edit, 2, 5).foreground().style() != Qt::NoBrush);  // plain identifier
  EXPECT_EQ(edit.document()->findBlockByNumber(1).userState(), 1);        // (depth 0 << 1) | in comment
}

TEST(CodeEditHighlighterTest, EditorUsesAMonospaceFontAndTabSizeTwo) {
  TSourceEdit edit;
  EXPECT_TRUE(QFontInfo(edit.font()).fixedPitch());
  EXPECT_EQ(edit.font().pointSize(), 10);
  EXPECT_NEAR(edit.tabStopDistance(), 2 * QFontMetricsF(edit.font()).horizontalAdvance(' '), 0.01);
}

}  // namespace
