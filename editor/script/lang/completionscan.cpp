/*
 * Provides the text analysis behind completion and the parameter hint, tokenizing the text once
 * into a TCodeScan and answering every later question from those tokens. It finds whether the
 * caret is in code, where the enclosing call begins and how many commas come before the caret, and
 * what class context a receiver before '.' or ':' gives. It also picks the catalogue entries that
 * fit a prefix in that context, works out what accepting an item inserts, and which part of the
 * hint to bold. A context is a string of class names, each framed by '#', and an entry fits when
 * its ClassName appears framed that way. A return text beginning with '#' names a class and, with
 * a '#' added, becomes a context.
 */
#include "completionscan.h"

#include <algorithm>

#include "platform/textcodec.h"
#include "platform/textutil.h"

// The framed "index" and the trailing "##" let both class "index" and an empty class name fit, by
// FitsContext's rule.
const std::string DefaultContext = "*#index##";
// Holds no '#', so no class fits; FillCompletion swaps it for DefaultContext once a prefix is
// typed.
const std::string StringContext = "-";
// No "#...#" in it, so no class fits.
const std::string NoMembersContext = "0";

// '$', '[' and ']' count as word characters, so "a[1]" is one word for the word before the caret
// and for ValueBefore.
bool IsWordChar(QChar c) {
  const ushort u = c.unicode();
  return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || (u >= '0' && u <= '9') || u == '_' || u == '$' ||
         u == '[' || u == ']';
}

namespace {
// Control characters count as blanks too.
bool IsBlank(QChar c) { return c.unicode() <= ' '; }

// Function names are ASCII words; anything else simply finds no entry.
std::string NameBytes(const QString &name) { return FromDisplay(name); }

bool StartsWith(std::string_view s, std::string_view prefix) {
  // Case-sensitive: "Get" is no prefix of "getX".
  return s.size() >= prefix.size() && s.substr(0, prefix.size()) == prefix;
}

// The entries named exactly `name` (letter case too), in index order. The
// index lookup ignores case, so the run it finds may hold other spellings.
std::vector<int> ExactEntries(const TFunctionCatalogue &catalogue, const std::string &name) {
  std::vector<int> out;
  // IndexOf ignores case, so the loop walks that whole run of case-insensitive matches and keeps
  // only exact spellings.
  const int first = catalogue.IndexOf(name);
  if (first < 0) return out;
  for (int i = first; i < catalogue.Count() && SameText(catalogue.At(i).Name, name); ++i)
    if (catalogue.At(i).Name == name) out.push_back(i);
  return out;
}
}  // namespace

// ------------------------------------------------------------------ TCodeScan

TCodeScan::TCodeScan(const QString &text, const TZQ7Tokenizer &tokenizer)
    : FText(text), FTokens(tokenizer.Tokenize(text)) {
  // The empty token answered for positions past every token sits at the text's end.
  FNone.Start = int(FText.size());
}

const TSyntaxToken &TCodeScan::TokenAt(int pos) const {
  // Finds the first token ending after pos; in a gap, such as pos 3 between tokens [0,3) and
  // [5,8), that is the next token, so callers must check Start. Needs sorted, non-overlapping
  // tokens.
  auto it = std::upper_bound(FTokens.begin(), FTokens.end(), pos,
                             [](int p, const TSyntaxToken &t) { return p < t.End(); });
  return it == FTokens.end() ? FNone : *it;
}

bool TCodeScan::IsString(const TSyntaxToken &t) {
  return t.Kind == TTokenKind::String || t.Kind == TTokenKind::String2;
}
bool TCodeScan::IsComment(const TSyntaxToken &t) {
  return t.Kind == TTokenKind::LineComment || t.Kind == TTokenKind::BlockComment;
}
bool TCodeScan::IsStringOrComment(const TSyntaxToken &t) { return IsString(t) || IsComment(t); }

const TSyntaxToken *TCodeScan::StringOrCommentAround(int caret) const {
  // At position 0 nothing precedes the caret.
  if (caret <= 0) return nullptr;
  const TSyntaxToken &t = TokenAtCaret(caret);
  if (t.IsEmpty() || t.Start >= caret || !IsStringOrComment(t)) return nullptr;
  // Strictly inside the token's text.
  if (caret < t.End()) return &t;
  // The caret stands at the token's end: inside only while it is still open.
  switch (t.Kind) {
    case TTokenKind::LineComment: return &t;
    case TTokenKind::BlockComment:
      return t.Length >= 4 && t.Text.endsWith(QLatin1String("*/")) ? nullptr : &t;
    default:  // strings
      // A string is closed when its last character repeats its first: a closing quote ends it,
      // while a lone quote of length 1 stays open.
      return t.Length >= 2 && t.Text.back() == t.Text.front() ? nullptr : &t;
  }
}

// ------------------------------------------------------------------ words

QString WordBeforeCaret(const QString &text, int caret) {
  caret = std::clamp(caret, 0, int(text.size()));
  int start = caret;
  while (start > 0 && IsWordChar(text[start - 1])) --start;
  // One '@' before the word is included, so "x @ab" with the caret at the end gives "@ab".
  if (start > 0 && text[start - 1] == QLatin1Char('@')) --start;
  return text.mid(start, caret - start);
}

TLineColumn CaretLineColumn(const QString &text, int caret) {
  caret = std::clamp(caret, 0, int(text.size()));
  TLineColumn lc;
  int lineStart = 0;
  // Each line feed before the caret adds one to Line and moves the column's starting point past
  // it.
  for (int i = 0; i < caret; ++i)
    if (text[i] == QLatin1Char('\n')) {
      ++lc.Line;
      lineStart = i + 1;
    }
  // A carriage return before the line feed belongs to the line break.
  for (int i = lineStart; i < caret; ++i)
    if (text[i] != QLatin1Char('\r')) ++lc.Column;
  return lc;
}

bool IsCaretInCode(const TCodeScan &scan, int caret) { return scan.StringOrCommentAround(caret) == nullptr; }

// ------------------------------------------------------------------ calls

TCallStart FindCallStart(const TCodeScan &scan, int position, QStringView stopChars, QChar closing) {
  const auto &tokens = scan.Tokens();
  position = std::clamp(position, 0, int(scan.Text().size()));
  // The tokens that begin before the position, walked from the last.
  int i = int(std::partition_point(tokens.begin(), tokens.end(),
                                   [position](const TSyntaxToken &t) { return t.Start < position; }) -
              tokens.begin()) -
          1;
  TCallStart result;
  // With a closing character, the backward walk runs only if the last token ends exactly at the
  // position and is that character; otherwise Position tells where the scan stopped and Commas
  // stays 0.
  if (!closing.isNull()) {
    if (scan.StringOrCommentAround(position)) return result;
    if (i < 0) return result;  // only blanks before the position
    const TSyntaxToken &last = tokens[size_t(i)];
    // The last token runs past the position, so the position lies inside a token.
    if (last.End() > position) {
      result.Position = position;  // inside a word: no closing character here
      return result;
    }
    // For "abc." with end 3 the last token is the word, so Position is 3 and ValueBefore reads
    // "abc" back from there.
    if (last.Kind != TTokenKind::Paren || last.Text[0] != closing) {
      result.Position = last.End();
      return result;
    }
    --i;  // step over the closing character
  }
  int depth = 0;
  for (; i >= 0; --i) {
    const TSyntaxToken &t = tokens[size_t(i)];
    // Only one-character bracket and symbol tokens count, so brackets inside strings or words are
    // skipped.
    if (t.Length != 1 || (t.Kind != TTokenKind::Paren && t.Kind != TTokenKind::Symbol)) continue;
    const QChar c = t.Text[0];
    // The stop test comes before depth counting, so for "f(g(1))." after stepping over the last
    // ')', the inner pair balances and the walk stops at the outer '('.
    if (depth == 0 && stopChars.contains(c)) {
      result.Position = t.Start;
      return result;
    }
    if (c == QLatin1Char(')')) ++depth;
    else if (c == QLatin1Char('(')) --depth;
    else if (c == QLatin1Char(',') && depth == 0) ++result.Commas;
  }
  // No stop character found: Position 0, which callers take as no call.
  result.Position = 0;
  return result;
}

// ------------------------------------------------------------------ contexts

bool FitsContext(const std::string &context, std::string_view className) {
  // Looks for "#" + className + "#" without building that text per entry.
  const std::string_view ctx(context);
  size_t from = 0;
  while (true) {
    // Context "#Map#Item#" and class "Map": found at 1 with '#' on both sides, so it fits; "Ma" is
    // found at 1 but followed by 'p', so the search moves on and fails.
    const size_t at = ctx.find(className, from);
    if (at == std::string_view::npos) return false;
    const size_t end = at + className.size();
    if (at > 0 && ctx[at - 1] == '#' && end < ctx.size() && ctx[end] == '#') return true;
    from = at + 1;
  }
}

TValueBefore ValueBefore(const TCodeScan &scan, int end) {
  const QString &text = scan.Text();
  TValueBefore v;
  // Back over one balanced bracket group, so that f(1,2). finds f.
  const TCallStart before = FindCallStart(scan, end, u"(", QLatin1Char(')'));
  // Nothing before the "." (it starts the text, or a ")" has no "("): no members.
  if (before.Position <= 0) return v;
  const int r = before.Position;
  // A string literal right before the '.' gives string members.
  if (TCodeScan::IsString(scan.TokenAt(r - 1))) {
    v.Kind = TValueBefore::String;
    return v;
  }
  int s = r;
  while (s > 0 && IsWordChar(text[s - 1])) --s;
  v.Name = text.mid(s, r - s);
  v.NameStart = s;
  if (v.Name.isEmpty()) {
    v.Kind = TValueBefore::NoName;
    return v;
  }
  // A leading digit makes the word a number.
  if (v.Name[0].isDigit()) {
    v.Kind = TValueBefore::Number;  // a number has no members
    return v;
  }
  v.Kind = TValueBefore::Word;
  int after = r;
  while (after < text.size() && IsBlank(text[after])) ++after;
  // Called when the next non-blank after the word is '(' before the '.', as in "f (1).".
  v.Called = after < text.size() && text[after] == QLatin1Char('(') && after < end;
  int b = s;
  while (b > 0 && IsBlank(text[b - 1])) --b;
  // Bare when no '.' or ':' precedes the word (blanks skipped), so the word is not itself a
  // member.
  v.Bare = b == 0 || (text[b - 1] != QLatin1Char('.') && text[b - 1] != QLatin1Char(':'));
  return v;
}

std::string ContextOfName(const TFunctionCatalogue &catalogue, const QString &name, const char *className) {
  std::string context;
  // Several classes may return from one name: the last in index order decides.
  for (int pos : ExactEntries(catalogue, NameBytes(name)))
    if (!className || catalogue.At(pos).ClassName == className) context = catalogue.At(pos).Returns + "#";
  return context;
}

std::string ReceiverContext(const TCodeScan &scan, const TFunctionCatalogue &catalogue, int position) {
  const QString &text = scan.Text();
  int p = std::clamp(position, 0, int(text.size()));
  while (p > 0 && IsBlank(text[p - 1])) --p;
  // With no '.' or ':' before the position, the default list applies.
  if (p == 0 || (text[p - 1] != QLatin1Char('.') && text[p - 1] != QLatin1Char(':'))) return DefaultContext;
  // p - 1 is the index of the '.' or ':'.
  const TValueBefore v = ValueBefore(scan, p - 1);
  switch (v.Kind) {
    case TValueBefore::Nothing:
    case TValueBefore::Number: return NoMembersContext;
    case TValueBefore::String: return StringContext;
    // Something other than a word, such as ")" without a name before it, falls back to the default
    // list.
    case TValueBefore::NoName: return DefaultContext;
    case TValueBefore::Word: break;
  }
  const std::string context = ContextOfName(catalogue, v.Name);
  // A name with no catalogue entry, such as a variable, also gets the default list.
  return context.empty() ? DefaultContext : context;
}

// ------------------------------------------------------------------ the list

QString TCompletionItem::Text(const TFunctionCatalogue &catalogue) const {
  return IsName() ? Name : ToDisplay(catalogue.At(IndexPos).Name);
}

std::vector<TCompletionItem> FillCompletion(const QString &prefix, const std::string &context,
                                            const TFunctionCatalogue &catalogue, const QStringList &names) {
  std::vector<TCompletionItem> items;
  // '@' prefixes list names only, matched case-sensitively and ordered ignoring case; the stable
  // sort keeps the input order among equal names and is skipped when already in order.
  if (prefix.startsWith(QLatin1Char('@'))) {
    for (const QString &n : names)
      if (n.startsWith(prefix)) items.push_back({-1, n});
    const auto less = [](const TCompletionItem &a, const TCompletionItem &b) {
      return a.Name.compare(b.Name, Qt::CaseInsensitive) < 0;
    };
    if (!std::is_sorted(items.begin(), items.end(), less)) std::stable_sort(items.begin(), items.end(), less);
    return items;
  }
  // After a string receiver, typing a prefix widens the list to the default context.
  const std::string &ctx = !prefix.isEmpty() && context == StringContext ? DefaultContext : context;
  const std::string p = NameBytes(prefix);
  for (int i = 0; i < catalogue.Count(); ++i) {
    const TCatalogueEntry &e = catalogue.At(i);
    if (!StartsWith(e.Name, p)) continue;
    // Entries whose name does not start with a word character are never offered.
    if (e.Name.empty() || !IsWordChar(QLatin1Char(e.Name[0]))) continue;
    // An empty context lets every entry through.
    if (!ctx.empty() && !FitsContext(ctx, e.ClassName)) continue;
    items.push_back({i, QString()});
  }
  // The index is sorted by name already; sort only what is not.
  const auto less = [&catalogue](const TCompletionItem &a, const TCompletionItem &b) {
    return CompareText(catalogue.At(a.IndexPos).Name, catalogue.At(b.IndexPos).Name) < 0;
  };
  // Sorting runs only when index order disagrees with CompareText.
  if (!std::is_sorted(items.begin(), items.end(), less)) std::stable_sort(items.begin(), items.end(), less);
  return items;
}

TCompletionEdit CompletionInsertion(const QString &text, int caret, const QString &item,
                                    const TCatalogueEntry *entry, bool addBrackets, bool extend) {
  caret = std::clamp(caret, 0, int(text.size()));
  TCompletionEdit edit;
  // Replacement starts at the word before the caret, including a leading '@'.
  edit.Start = caret - int(WordBeforeCaret(text, caret).size());
  edit.End = caret;
  // With extend, the rest of the word after the caret is replaced too.
  if (extend)
    while (edit.End < text.size() && IsWordChar(text[edit.End])) ++edit.End;
  QString suffix;
  if (!item.startsWith(QLatin1Char('@')) && entry) {
    // Parameters always give "()", a class return gives ".", and anything else gives "()" only
    // when addBrackets is set.
    if (!entry->Params.empty()) suffix = QStringLiteral("()");
    else if (entry->Returns.empty()) suffix = addBrackets ? QStringLiteral("()") : QString();
    else if (entry->Returns[0] == '#') suffix = QStringLiteral(".");
    else suffix = addBrackets ? QStringLiteral("()") : QString();
    edit.ShowHint = !entry->Params.empty();
  }
  edit.Insert = item;
  // Extending over "name(" or "name." keeps the character that is there and
  // puts the caret after it, as if it had been added.
  const bool follows = extend && !suffix.isEmpty() && edit.End < text.size() && text[edit.End] == suffix[0];
  if (follows) {
    edit.Caret = edit.Start + int(item.size()) + 1;
    edit.ShowMembers = suffix == QLatin1String(".");
    return edit;
  }
  edit.Insert += suffix;
  edit.Caret = edit.Start + int(edit.Insert.size());
  // A freshly inserted "foo()" at Start 0 puts the caret at 4, between the brackets.
  if (edit.Insert.endsWith(QLatin1Char(')'))) --edit.Caret;
  // A "." suffix asks the caller to open the member list.
  edit.ShowMembers = edit.Insert.endsWith(QLatin1Char('.'));
  return edit;
}

// ------------------------------------------------------------------ the hint

void HintBoldRange(const QString &hint, int from, int to, int argument, int &start, int &length) {
  start = 0;
  length = 0;
  to = std::min(to, int(hint.size()));
  // A parameter the list does not have bolds nothing: count them first.
  const int open = hint.indexOf(QLatin1Char('('), from);
  if (open < 0 || open >= to) return;
  int close = hint.lastIndexOf(QLatin1Char(')'), to - 1);
  if (close < open) close = to;
  const QString inner = hint.mid(open + 1, close - open - 1);
  const int params = inner.trimmed().isEmpty() ? 0 : int(inner.count(QLatin1Char(','))) + 1;
  if (argument < 0 || argument >= params) return;
  // Each ',' or ')' after the first '(' ends one argument; boldFrom is set where the wanted
  // argument begins.
  int count = -1;  // no "(" met yet
  int boldFrom = -1;
  int i = from;
  for (; i < to; ++i) {
    const QChar c = hint[i];
    if (c == QLatin1Char('(') && count < 0) {
      count = 0;
      if (argument == 0) boldFrom = i + 1;
    } else if (c == QLatin1Char(',') && count >= 0) {
      ++count;
      if (count == argument) boldFrom = i + 1;
    } else if (c == QLatin1Char(')') && count >= 0) {
      ++count;
    }
    if (count > argument) break;
  }
  if (boldFrom < 0) return;
  // For "C.f(a, b)" from 2 and argument 1, boldFrom is 6 and the loop stops at ')' (8), giving
  // start 6 and length 3: " b)", separator included.
  const int last = std::min(i, to - 1);  // the separator that ended the argument
  start = boldFrom;
  length = last - boldFrom + 1;
}

TParameterHint ParameterHint(const TCodeScan &scan, const TFunctionCatalogue &catalogue, int caret,
                             int overloadIndex, bool visible) {
  TParameterHint h;
  const QString &text = scan.Text();
  caret = std::clamp(caret, 0, int(text.size()));
  if (caret == 0) return h;
  const TSyntaxToken *around = scan.StringOrCommentAround(caret);
  // Inside a comment there is no hint; inside a string the hint still works.
  if (around && TCodeScan::IsComment(*around)) return h;
  // Finds the unclosed '(' before the caret; the commas at its depth give the argument index.
  const TCallStart call = FindCallStart(scan, caret, u"(");
  h.ArgumentIndex = call.Commas;
  // ArgumentIndex is set even when no call is found.
  if (call.Position <= 0) return h;
  int end = call.Position;
  while (end > 0 && IsBlank(text[end - 1])) --end;
  int start = end;
  while (start > 0 && IsWordChar(text[start - 1])) --start;
  if (start == end) return h;
  const std::vector<int> candidates = ExactEntries(catalogue, NameBytes(text.mid(start, end - start)));
  const int n = int(candidates.size());
  if (n == 0) return h;
  h.NameStart = start;
  h.Count = n;
  // -2 means choose by receiver: a newly shown hint takes the first overload whose class fits the
  // receiver's context, while a visible one keeps the caller's index.
  int index = visible ? overloadIndex : -2;
  if (index == -2) {
    const std::string receiver = ReceiverContext(scan, catalogue, start);
    for (int i = 0; i < n && index == -2; ++i)
      if (FitsContext(receiver, catalogue.At(candidates[size_t(i)]).ClassName)) index = i;
  }
  // Indexes wrap: n becomes 0, and -1 (or -2 when no class fits) becomes the last overload.
  if (index >= n) index = 0;
  if (index < 0) index = n - 1;
  h.OverloadIndex = index;
  const TCatalogueEntry &e = catalogue.At(candidates[size_t(index)]);
  h.Entry = &e;
  h.Text = ToDisplay(e.ClassName) + QLatin1Char('.') + ToDisplay(e.Name);
  // Scanning starts at the name's last character, so the bold search begins at the parameters'
  // '('.
  const int scanFrom = int(h.Text.size()) - 1;
  h.Text += e.Params.empty() ? QStringLiteral("()") : ToDisplay(e.Params);
  const int paramsEnd = int(h.Text.size());
  // The "  2/3" overload counter comes after paramsEnd, outside the bold search range.
  if (n > 1) h.Text += QStringLiteral("  %1/%2").arg(index + 1).arg(n);
  HintBoldRange(h.Text, scanFrom, paramsEnd, h.ArgumentIndex, h.BoldStart, h.BoldLength);
  h.Shown = true;
  return h;
}
