#pragma once
#include <QColor>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>
#include <array>

#include "lang/zq7tokenizer.h"

// The looks of ZQ7Lang colouring: one format per token kind, the parentheses
// cycling through six colours by depth. The language itself is the tokenizer's.
class TZQ7Highlighter : public QSyntaxHighlighter {
  Q_OBJECT
public:
  TZQ7Highlighter(QTextDocument *document, const TZQ7Tokenizer &tokenizer);

  static const std::array<QColor, 6> &ParenColours();
  // The format a token is drawn with.
  QTextCharFormat FormatOf(const TSyntaxToken &token) const;
  // The format of a word list (0 key words, 1 functions, 2 names, 3 values),
  // which the completion list borrows.
  QTextCharFormat WordListFormat(int list) const;

protected:
  void highlightBlock(const QString &text) override;

private:
  const TZQ7Tokenizer &FTokenizer;
};
