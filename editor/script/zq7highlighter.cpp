/*
 * Colours ZQ7Lang text one line at a time. highlightBlock asks the shared tokenizer for the line's
 * tokens, starting from the state the previous line ended in, and paints each token with FormatOf.
 * Identifiers keep the default format. The state at the end of the line is packed into the block
 * state, so the next line carries on from it. WordListFormat is public so that other widgets can
 * use the same looks for word lists.
 */
#include "zq7highlighter.h"

namespace {
// The classic sixteen-colour names the colour table uses.
const QColor kNavy(0x00, 0x00, 0x80);
const QColor kBlack(0x00, 0x00, 0x00);
const QColor kTeal(0x00, 0x80, 0x80);
const QColor kMaroon(0x80, 0x00, 0x00);
const QColor kGrey(0x80, 0x80, 0x80);
const QColor kOlive(0x80, 0x80, 0x00);
const QColor kRed(0xFF, 0x00, 0x00);

QTextCharFormat Format(const QColor &colour, bool bold) {
  QTextCharFormat f;
  f.setForeground(colour);
  f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
  return f;
}
}  // namespace

TZQ7Highlighter::TZQ7Highlighter(QTextDocument *document, const TZQ7Tokenizer &tokenizer)
    : QSyntaxHighlighter(document), FTokenizer(tokenizer) {}

const std::array<QColor, 6> &TZQ7Highlighter::ParenColours() {
  // Colour index is parenthesis depth modulo 6: depth 7 uses colours[1], the same as depth 1.
  static const std::array<QColor, 6> colours = {QColor(0xA0, 0xA0, 0x00), QColor(0x00, 0xA0, 0xA0),
                                                QColor(0xA0, 0x00, 0xA0), QColor(0x00, 0x00, 0xC0),
                                                QColor(0x00, 0xC0, 0x00), QColor(0xC0, 0x00, 0x00)};
  return colours;
}

QTextCharFormat TZQ7Highlighter::WordListFormat(int list) const {
  switch (list) {
    // List 0 is drawn bold navy and list 1 bold black; every other number falls into the default
    // case.
    case 0: return Format(kNavy, true);
    case 1: return Format(kBlack, true);
    default: return Format(kTeal, false);  // names: their style is not applied
  }
}

QTextCharFormat TZQ7Highlighter::FormatOf(const TSyntaxToken &token) const {
  switch (token.Kind) {
    case TTokenKind::KeyWord: return WordListFormat(0);
    case TTokenKind::Function: return WordListFormat(1);
    case TTokenKind::Name: return WordListFormat(2);
    case TTokenKind::Value: return WordListFormat(3);
    case TTokenKind::String:
    case TTokenKind::String2: return Format(kMaroon, false);
    case TTokenKind::LineComment:
    case TTokenKind::BlockComment: return Format(kGrey, false);
    case TTokenKind::Symbol: return Format(kOlive, false);
    case TTokenKind::Number: return Format(kRed, false);
    case TTokenKind::Paren: return Format(ParenColours()[size_t(token.Depth % 6)], false);
    // Identifiers get an empty format, and highlightBlock does not paint them at all.
    case TTokenKind::Identifier: break;
  }
  return QTextCharFormat();
}

void TZQ7Highlighter::highlightBlock(const QString &text) {
  // Each line starts from the state packed at the end of the line above it.
  TLineState state = TLineState::Unpack(previousBlockState());
  for (const TSyntaxToken &t : FTokenizer.TokenizeLine(text, state)) {
    if (t.Kind != TTokenKind::Identifier) setFormat(t.Start, t.Length, FormatOf(t));
  }
  // A changed state makes the highlighter go on to the next line, so opening a
  // comment or a parenthesis recolours everything after it.
  setCurrentBlockState(state.Pack());
}
