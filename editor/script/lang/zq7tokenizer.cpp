/*
 * Splits ZQ7Lang source into colouring tokens for the editor's highlighter and for position
 * queries. A single scanner serves both entry points. TokenizeLine runs it over one line and
 * threads a TLineState through, so an open block comment and the parenthesis depth reach the next
 * line. Tokenize runs it over a whole text from a fresh state. Words are classed by WordKind
 * against four case-sensitive sets, and TokenAt re-tokenizes the entire text on every call.
 */
#include "zq7tokenizer.h"

#include <functional>

namespace {

// Scans text[from, to) and appends its tokens. A line feed ends strings and line
// comments; block comments and open parentheses carry on through `state`.
void Scan(const QString &text, int from, int to, TLineState &state, std::vector<TSyntaxToken> &out,
          const std::function<TTokenKind(const QString &)> &wordKind) {
  // Builds one token over [start, end) and copies that range of text into it; depth only matters
  // for parentheses, so every other kind keeps 0.
  auto add = [&](int start, int end, TTokenKind kind, int depth = 0) {
    TSyntaxToken t;
    t.Start = start;
    t.Length = end - start;
    t.Kind = kind;
    t.Depth = depth;
    t.Text = text.mid(start, end - start);
    out.push_back(std::move(t));
  };
  // Returns the index of the next line feed at or after p, or `to` when the range ends first; the
  // feed itself stays outside the token.
  auto lineEnd = [&](int p) {
    while (p < to && text[p] != QLatin1Char('\n')) ++p;
    return p;
  };

  int i = from;
  while (i < to) {
    if (state.InComment) {
      const int start = i;
      int close = text.indexOf(QLatin1String("*/"), i);
      if (close < 0 || close + 2 > to) {
        i = to;
      } else {
        i = close + 2;
        state.InComment = false;
      }
      // Only a line that starts inside a comment gets here (a whole text finds
      // the closing "*/" beyond its line feeds directly).
      if (i > start) add(start, i, TTokenKind::BlockComment);
      continue;
    }
    const QChar c = text[i];
    // At the last position next is a null QChar, which matches neither "/", "*" nor "x", so no
    // two-character opener reaches past `to`.
    const QChar next = i + 1 < to ? text[i + 1] : QChar();
    if (c.isSpace()) {
      ++i;
      continue;
    }
    if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
      const int end = lineEnd(i);
      add(i, end, TTokenKind::LineComment);
      i = end;
      continue;
    }
    if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
      const int start = i;
      const int close = text.indexOf(QLatin1String("*/"), i + 2);
      if (close < 0 || close + 2 > to) {
        i = to;
        state.InComment = true;  // the next line picks it up through the state
      } else {
        i = close + 2;
      }
      add(start, i, TTokenKind::BlockComment);
      continue;
    }
    // The scan stops at the matching quote, a line feed or the range end, so an unterminated
    // string runs to just before the line feed; single quotes give String, double quotes String2.
    if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      const int start = i;
      int j = i + 1;
      while (j < to && text[j] != c && text[j] != QLatin1Char('\n')) ++j;
      if (j < to && text[j] == c) ++j;  // the closing quote belongs to the string
      add(start, j, c == QLatin1Char('\'') ? TTokenKind::String : TTokenKind::String2);
      i = j;
      continue;
    }
    if (c.isDigit()) {
      int j = i + 1;
      // "0x1Fz" yields Number "0x1F" and then Identifier "z"; a bare "0x" is still one Number of
      // length 2.
      if (c == QLatin1Char('0') && (next == QLatin1Char('x') || next == QLatin1Char('X'))) {
        j = i + 2;
        while (j < to && (text[j].isDigit() || QStringLiteral("abcdefABCDEF").contains(text[j]))) ++j;
      } else {
        while (j < to && text[j].isDigit()) ++j;
        // A fraction needs a digit after the dot: "3.14" is one Number of length 4, while "3."
        // gives Number "3" and a Symbol ".".
        if (j + 1 < to && text[j] == QLatin1Char('.') && text[j + 1].isDigit()) {
          j += 1;
          while (j < to && text[j].isDigit()) ++j;
        }
      }
      add(i, j, TTokenKind::Number);
      i = j;
      continue;
    }
    // "@" starts a word only when an identifier character follows, and it stays part of the word,
    // so "@total" is looked up whole; a lone "@" becomes a Symbol.
    if (TZQ7Tokenizer::IsIdentStart(c) || (c == QLatin1Char('@') && i + 1 < to && TZQ7Tokenizer::IsIdentChar(next))) {
      int j = i + 1;
      while (j < to && TZQ7Tokenizer::IsIdentChar(text[j])) ++j;
      const QString word = text.mid(i, j - i);
      add(i, j, wordKind(word));
      i = j;
      continue;
    }
    // "(" takes the depth before it is raised and ")" the depth after it is lowered, so both
    // halves of a pair share one value: in "(a(b))" the outer pair gets 0 and the inner pair 1.
    if (c == QLatin1Char('(')) {
      add(i, i + 1, TTokenKind::Paren, state.Depth);
      ++state.Depth;
      ++i;
      continue;
    }
    if (c == QLatin1Char(')')) {
      // An unmatched ")" takes the outermost colour instead of going negative.
      if (state.Depth > 0) --state.Depth;
      add(i, i + 1, TTokenKind::Paren, state.Depth);
      ++i;
      continue;
    }
    // Any other non-blank character becomes a one-character Symbol.
    add(i, i + 1, TTokenKind::Symbol);
    ++i;
  }
}

}  // namespace

// Inverse of Pack: Depth 2 inside a comment packs to 5, and Unpack(5) gives Depth 2 with InComment
// true.
TLineState TLineState::Unpack(int state) {
  TLineState s;
  if (state < 0) return s;  // a block never highlighted yet
  s.Depth = state >> 1;
  s.InComment = (state & 1) != 0;
  return s;
}

TZQ7Tokenizer::TZQ7Tokenizer() { SetKeyWords(DefaultKeyWords()); }

const QStringList &TZQ7Tokenizer::DefaultKeyWords() {
  static const QStringList words = {"if",    "else",     "while",  "for",  "break", "local",
                                    "function", "return", "exit", "do",   "cancelAction", "terminate"};
  return words;
}

void TZQ7Tokenizer::SetKeyWords(const QStringList &words) { FKeyWords = QSet<QString>(words.begin(), words.end()); }
void TZQ7Tokenizer::SetFunctionNames(const QStringList &names) {
  FFunctions = QSet<QString>(names.begin(), names.end());
}
void TZQ7Tokenizer::SetNames(const QStringList &names) { FNames = QSet<QString>(names.begin(), names.end()); }
void TZQ7Tokenizer::SetValues(const QStringList &values) { FValues = QSet<QString>(values.begin(), values.end()); }

bool TZQ7Tokenizer::IsIdentStart(QChar c) {
  return c.isLetter() || c == QLatin1Char('_') || c == QLatin1Char('$');
}
bool TZQ7Tokenizer::IsIdentChar(QChar c) { return IsIdentStart(c) || c.isDigit(); }

TTokenKind TZQ7Tokenizer::WordKind(const QString &word) const {
  // Word lists are searched in order; the first that has the word colours it.
  if (FKeyWords.contains(word)) return TTokenKind::KeyWord;
  if (FFunctions.contains(word)) return TTokenKind::Function;
  if (FNames.contains(word)) return TTokenKind::Name;
  if (FValues.contains(word)) return TTokenKind::Value;
  return TTokenKind::Identifier;
}

std::vector<TSyntaxToken> TZQ7Tokenizer::TokenizeLine(const QString &line, TLineState &state) const {
  std::vector<TSyntaxToken> out;
  // The scan starts at 0 of the line string, so offsets are line-relative; state is the caller's
  // object, and its changes are what the next line receives.
  Scan(line, 0, int(line.size()), state, out, [this](const QString &w) { return WordKind(w); });
  return out;
}

std::vector<TSyntaxToken> TZQ7Tokenizer::Tokenize(const QString &text) const {
  std::vector<TSyntaxToken> out;
  TLineState state;
  Scan(text, 0, int(text.size()), state, out, [this](const QString &w) { return WordKind(w); });
  return out;
}

TSyntaxToken TZQ7Tokenizer::TokenAt(const QString &text, int pos) const {
  // Tokens arrive in ascending position and skip blanks, so this is the token under pos or, on a
  // blank, the next one: in "if (x)" position 2 gives "(". Any negative pos returns the first
  // token.
  for (TSyntaxToken &t : Tokenize(text)) {
    if (t.End() - 1 >= pos) return t;
  }
  TSyntaxToken none;
  none.Start = int(text.size());
  return none;
}
