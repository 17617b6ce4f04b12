#pragma once
#include <QString>
#include <QStringList>
#include <QStringView>
#include <string>
#include <vector>

#include "functioncatalogue.h"
#include "zq7tokenizer.h"

// The scanning behind the code editor's completion list and parameter hint:
// pure functions of the editor text, the function catalogue and the names list,
// so that every rule can be tested without a widget.
//
// Positions are caret positions: the number of characters before the caret,
// 0 .. text length. "The character at position p" is text[p - 1], the one just
// before that caret; position 0 has no character.

// "$", digits, "A"-"Z", "[", "]", "_", "a"-"z".
bool IsWordChar(QChar c);

// The text with its tokens, tokenized once for all the questions one key asks.
// Strings and both comment forms are single tokens, so a "(" or "," inside them
// is never taken for code.
class TCodeScan {
public:
  TCodeScan(const QString &text, const TZQ7Tokenizer &tokenizer);

  const QString &Text() const { return FText; }
  const std::vector<TSyntaxToken> &Tokens() const { return FTokens; }
  // The syntax token at a character: the first token that ends at or after the
  // character at `pos` (0-based index); an empty token when none is left.
  const TSyntaxToken &TokenAt(int pos) const;
  // The token of the character before the caret.
  const TSyntaxToken &TokenAtCaret(int caret) const { return TokenAt(caret - 1); }
  // The string or comment the caret stands in, or null: a caret after a closing
  // quote or "*/" is outside; one at the end of a string or block comment left
  // open, or of a line comment, is inside.
  const TSyntaxToken *StringOrCommentAround(int caret) const;

  static bool IsStringOrComment(const TSyntaxToken &t);
  static bool IsString(const TSyntaxToken &t);
  static bool IsComment(const TSyntaxToken &t);

private:
  QString FText;
  std::vector<TSyntaxToken> FTokens;
  TSyntaxToken FNone;
};

// The word being typed: the word characters before the caret, with an "@" just
// before them included.
QString WordBeforeCaret(const QString &text, int caret);

// Line (from 1) and column (characters between the line start and the caret).
struct TLineColumn {
  int Line = 1;
  int Column = 0;
};
TLineColumn CaretLineColumn(const QString &text, int caret);

// The token at the caret is not empty and is neither a string nor a comment.
bool IsCaretInCode(const TCodeScan &scan, int caret);

// Result of a backward scan for the start of a call.
struct TCallStart {
  int Position = 0;  // just before the stop character; 0 or less: not found
  int Commas = 0;    // commas met at the outer level on the way
};
// Walks the tokens backwards from `position` to the first stop character at the
// outer bracket level, counting the commas of that level. With a closing
// character the scan must begin at one (blanks skipped) and steps over it;
// otherwise the position the blanks were skipped to is returned unchanged.
TCallStart FindCallStart(const TCodeScan &scan, int position, QStringView stopChars, QChar closing = QChar());

// Contexts: class names each enclosed in "#". The default admits the functions
// of the class page "index"; "-" marks a string before the "."; an empty
// context admits every function; NoMembersContext admits none (nothing, a
// number or an unbalanced ")" before the ".").
extern const std::string DefaultContext;
extern const std::string StringContext;
extern const std::string NoMembersContext;
bool FitsContext(const std::string &context, std::string_view className);

// The class context of what stands before the "." or ":" that ends at
// `position` (blanks skipped); the default context when there is none.
std::string ReceiverContext(const TCodeScan &scan, const TFunctionCatalogue &catalogue, int position);

// What a value that ends at `end` is made of, as ReceiverContext reads the
// receiver of a ".": one bracket group after a name is stepped over, so that
// for "f(1, 2)" the name is f.
struct TValueBefore {
  enum TKind {
    Nothing,  // no value: the text's start, or a ")" without its "("
    String,
    Number,
    NoName,   // a bracket group or a symbol, without a name before it
    Word,
  };
  TKind Kind = Nothing;
  QString Name;
  int NameStart = 0;
  bool Called = false;  // a bracket group follows the name
  bool Bare = false;    // no "." or ":" before the name: a member of nothing
};
TValueBefore ValueBefore(const TCodeScan &scan, int end);
// The context the catalogue gives a name: the return text of its entries
// (letter case exact) followed by "#", the last in index order deciding;
// empty when it has none. `className`, when given, admits only the entries of
// that class.
std::string ContextOfName(const TFunctionCatalogue &catalogue, const QString &name, const char *className = nullptr);

// One line of the completion list: a catalogue entry (its FunctionIndex
// position) or a names list entry.
struct TCompletionItem {
  int IndexPos = -1;  // -1 for a name
  QString Name;       // "@" + name; empty for a function
  bool IsName() const { return IndexPos < 0; }
  QString Text(const TFunctionCatalogue &catalogue) const;
};
// The list for a prefix: names when it begins with "@", otherwise the functions
// whose name begins with it (letter case exact) and that fit the context.
std::vector<TCompletionItem> FillCompletion(const QString &prefix, const std::string &context,
                                            const TFunctionCatalogue &catalogue, const QStringList &names);

// What accepting a line does to the text: replace [Start, End) by Insert and
// put the caret at Caret.
struct TCompletionEdit {
  int Start = 0, End = 0;
  QString Insert;
  int Caret = 0;
  bool ShowMembers = false;  // a "." now stands before the caret: list the class's members
  bool ShowHint = false;     // the function takes parameters: show the hint
};
// `entry` is the entry the accepted line shows (null for a name). With extend
// the word after the caret is replaced too, and "()" or "." is not added again
// where that character already follows.
TCompletionEdit CompletionInsertion(const QString &text, int caret, const QString &item,
                                    const TCatalogueEntry *entry, bool addBrackets, bool extend);

// The parameter hint for the call around the caret.
struct TParameterHint {
  bool Shown = false;
  int ArgumentIndex = 0;  // the argument the caret is in, from 0
  int OverloadIndex = 0;  // the candidate shown, from 0
  int Count = 0;          // candidates: catalogue functions of exactly that name
  int NameStart = 0;      // caret position before the function name
  QString Text;           // class.name(parameters), and "  i/n" with several candidates
  int BoldStart = 0;      // the current parameter within Text; length 0: none
  int BoldLength = 0;
  const TCatalogueEntry *Entry = nullptr;
};
// `overloadIndex` is the candidate shown so far; `visible` whether the hint is
// shown already (otherwise the candidate whose class fits the receiver is taken).
TParameterHint ParameterHint(const TCodeScan &scan, const TFunctionCatalogue &catalogue, int caret,
                             int overloadIndex, bool visible);
// The bold part of a hint text: the parameter `argument` of the parameter text
// that begins at `from`, with the separator that ends it.
void HintBoldRange(const QString &hint, int from, int to, int argument, int &start, int &length);
