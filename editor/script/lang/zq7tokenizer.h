#pragma once
#include <QSet>
#include <QString>
#include <QStringList>
#include <vector>

// The colouring classes of ZQ7Lang source. Word lists 0..3 and the four delimited
// styles keep the order in which the code editor's colour table lists them.
enum class TTokenKind {
  Identifier,  // a word in no word list: default colour
  KeyWord,     // word list 0
  Function,    // word list 1: a function name of the catalogue
  Name,        // word list 2: "@" + an entry of the names lists
  Value,       // word list 3
  String,      // '...'
  String2,     // "..."
  LineComment, // // ... up to the line feed
  BlockComment,// /* ... */, across lines
  Symbol,
  Number,
  Paren,       // "(" or ")"; Depth tells its colour
};

// One colouring range of the text. Start and Length count UTF-16 units of the
// text the tokenizer was given; Text is that range. Blanks and line feeds
// outside strings and comments belong to no range.
struct TSyntaxToken {
  int Start = 0;
  int Length = 0;
  TTokenKind Kind = TTokenKind::Identifier;
  int Depth = 0;  // parentheses: nesting depth of the pair (0 for the outermost)
  QString Text;
  int End() const { return Start + Length; }  // one past the last character
  bool IsEmpty() const { return Length == 0; }
};

// What one line hands to the next: the open parentheses and an unfinished block
// comment. Packed as (Depth << 1) | InComment it is a highlighter block state.
struct TLineState {
  int Depth = 0;
  bool InComment = false;
  int Pack() const { return (Depth << 1) | (InComment ? 1 : 0); }
  static TLineState Unpack(int state);
};

// The ZQ7Lang tokenizer: the language half of the code editor's colouring, kept
// free of widgets so that completion and the tests can ask it the same question
// the highlighter answers ("which token is at this position").
class TZQ7Tokenizer {
public:
  TZQ7Tokenizer();

  // The 12 keywords, in their documented order.
  static const QStringList &DefaultKeyWords();

  // Word lists, all compared case-sensitively.
  void SetKeyWords(const QStringList &words);
  void SetFunctionNames(const QStringList &names);
  void SetNames(const QStringList &names);  // entries carry their "@"
  void SetValues(const QStringList &values);
  const QSet<QString> &KeyWords() const { return FKeyWords; }
  const QSet<QString> &FunctionNames() const { return FFunctions; }
  const QSet<QString> &Names() const { return FNames; }

  // Tokens of one line (without its line feed), `state` carried in and out.
  // Offsets are relative to the line.
  std::vector<TSyntaxToken> TokenizeLine(const QString &line, TLineState &state) const;
  // Tokens of a whole text whose lines end with "\n" (a "\r" before it is a blank).
  std::vector<TSyntaxToken> Tokenize(const QString &text) const;

  // The syntax token at a position: the first range that ends at or after the
  // character at `pos` (0-based; a negative position means before the text).
  // An empty token (Length 0, Start = text length) when no range is left.
  TSyntaxToken TokenAt(const QString &text, int pos) const;
  // The token "at the caret": the one of the character before the caret.
  TSyntaxToken TokenAtCaret(const QString &text, int caret) const { return TokenAt(text, caret - 1); }

  static bool IsIdentStart(QChar c);
  static bool IsIdentChar(QChar c);

private:
  TTokenKind WordKind(const QString &word) const;

  QSet<QString> FKeyWords, FFunctions, FNames, FValues;
};
