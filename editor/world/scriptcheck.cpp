#include "scriptcheck.h"

#include <QHash>
#include <QSet>
#include <algorithm>

#include "platform/textcodec.h"
#include "platform/textutil.h"
#include "script/lang/completionscan.h"
#include "script/lang/functioncatalogue.h"
#include "script/lang/zq7tokenizer.h"

namespace {

bool IsWord(const TSyntaxToken &t) {
  switch (t.Kind) {
    case TTokenKind::Identifier:
    case TTokenKind::Function:
    case TTokenKind::Value:
      return !t.Text.isEmpty() && TZQ7Tokenizer::IsIdentStart(t.Text[0]);
    default:
      return false;
  }
}
bool IsKeyWord(const TSyntaxToken &t, const char *word = nullptr) {
  return t.Kind == TTokenKind::KeyWord && (!word || t.Text == QLatin1String(word));
}
bool IsChar(const TSyntaxToken &t, char c) {
  return t.Length == 1 && (t.Kind == TTokenKind::Symbol || t.Kind == TTokenKind::Paren) && t.Text[0] == QLatin1Char(c);
}

// How many arguments a parameter text takes; -1 when it cannot be told
// (optional parts in brackets, "..." for any number).
int ParameterCount(const std::string &params) {
  if (params.find('[') != std::string::npos || params.find("...") != std::string::npos) return -1;
  const size_t open = params.find('(');
  const size_t close = params.rfind(')');
  if (open == std::string::npos) return 0;
  const std::string inner = params.substr(open + 1, close == std::string::npos || close < open ? std::string::npos : close - open - 1);
  if (inner.find_first_not_of(" \t\r\n") == std::string::npos) return 0;
  return int(std::count(inner.begin(), inner.end(), ',')) + 1;
}

// Names the script declares (local), assigns or takes as parameters: the
// class each holds when every assignment tells the same one, else empty
// (unknown).
using TVariables = QHash<QString, std::string>;

// A context that names a class ("#Cell#", "number#"); a name without a
// documented return ("#") tells nothing.
bool TellsClass(const std::string &context) {
  return !context.empty() && context != DefaultContext && context != StringContext && context != NoMembersContext &&
         context != "#";
}

// The context of the value that ends at `end`, for the check: a bare name
// that is a variable has the variable's class, one the script defines as a
// function none, and any other bare name only what the global functions
// (class "index") of that name return: a member of some class never gives a
// bare name its class. After a "." the completion list's rule decides.
// Empty: unknown.
std::string ValueContext(const TCodeScan &scan, const TFunctionCatalogue &catalogue, const QSet<QString> &own,
                         const TVariables &variables, int end) {
  const TValueBefore v = ValueBefore(scan, end);
  if (v.Kind == TValueBefore::Nothing || v.Kind == TValueBefore::Number) return NoMembersContext;
  if (v.Kind != TValueBefore::Word) return std::string();
  std::string context;
  if (!v.Bare) context = ContextOfName(catalogue, v.Name);
  else if (!v.Called && variables.contains(v.Name)) context = variables.value(v.Name);
  else if (own.contains(v.Name)) return std::string();
  else context = ContextOfName(catalogue, v.Name, "index");
  return TellsClass(context) ? context : std::string();
}

// The receiver's context of a call after the "." or ":" at `dot`.
std::string CheckedContext(const TCodeScan &scan, const TFunctionCatalogue &catalogue, const QSet<QString> &own,
                           const TVariables &variables, int dot) {
  const std::string context = ValueContext(scan, catalogue, own, variables, dot);
  return context == NoMembersContext ? std::string() : context;
}

TVariables FindVariables(const TCodeScan &scan, const TFunctionCatalogue &catalogue, const QSet<QString> &own) {
  const std::vector<TSyntaxToken> &tokens = scan.Tokens();
  const QString &text = scan.Text();
  // In the order they first appear, so that the result never depends on hashing.
  std::vector<QString> order;
  // name -> the token where each assignment's value begins; -1: a value the
  // check cannot follow (a parameter, a "local" without a value).
  QHash<QString, std::vector<int>> values;
  const auto add = [&](const QString &name, int from) {
    if (!values.contains(name)) order.push_back(name);
    values[name].push_back(from);
  };
  const auto member = [&](size_t i) { return i > 0 && (IsChar(tokens[i - 1], '.') || IsChar(tokens[i - 1], ':')); };
  // "name =", not "name ==".
  const auto assigned = [&](size_t i) {
    return i + 1 < tokens.size() && IsChar(tokens[i + 1], '=') &&
           !(i + 2 < tokens.size() && IsChar(tokens[i + 2], '=') && tokens[i + 2].Start == tokens[i + 1].End());
  };
  for (size_t i = 0; i < tokens.size(); ++i) {
    const TSyntaxToken &t = tokens[i];
    if (IsKeyWord(t, "local")) {
      // local a, b = ...: every name up to the "=" or the statement's end.
      for (size_t k = i + 1; k < tokens.size() && IsWord(tokens[k]); k += 2) {
        if (!assigned(k)) add(tokens[k].Text, -1);
        if (k + 1 >= tokens.size() || !IsChar(tokens[k + 1], ',')) break;
      }
      continue;
    }
    if (IsKeyWord(t, "function")) {
      // Parameters: function name(a, b).
      size_t k = i + 1;
      if (k < tokens.size() && IsWord(tokens[k])) ++k;
      if (k < tokens.size() && IsChar(tokens[k], '('))
        for (++k; k < tokens.size() && !IsChar(tokens[k], ')'); ++k)
          if (IsWord(tokens[k])) add(tokens[k].Text, -1);
      continue;
    }
    if (IsWord(t) && !member(i) && assigned(i)) add(t.Text, int(i) + 2);
  }
  TVariables out;
  for (const QString &n : order) out.insert(n, std::string());
  for (const QString &name : order) {
    std::string cls;
    bool first = true, same = true;
    for (int from : values.value(name)) {
      std::string c;
      if (from >= 0) {
        // The value ends at its statement's ";" or ",", at a ")" or "}" that
        // closes what holds it, or at the line's end; only a chain of names,
        // "." and bracket groups tells a class.
        int depth = 0;
        size_t k = size_t(from), last = k;
        bool plain = true;
        for (; k < tokens.size(); ++k) {
          const TSyntaxToken &a = tokens[k];
          if (TCodeScan::IsComment(a)) continue;
          const bool newLine =
              k > size_t(from) && text.mid(tokens[last].End(), a.Start - tokens[last].End()).contains(QLatin1Char('\n'));
          if (IsChar(a, '(')) ++depth;
          else if (IsChar(a, ')')) {
            if (depth == 0) break;
            --depth;
          } else if (depth == 0) {
            if (IsChar(a, ';') || IsChar(a, ',') || IsChar(a, '{') || IsChar(a, '}')) break;
            const bool joins = IsChar(a, '.') || IsChar(a, ':') || IsChar(tokens[last], '.') || IsChar(tokens[last], ':');
            if (newLine && !joins) break;
            if (!IsWord(a) && !IsChar(a, '.') && !IsChar(a, ':')) plain = false;
          }
          last = k;
        }
        if (plain && k > size_t(from) && depth == 0) c = ValueContext(scan, catalogue, own, out, tokens[last].End());
        if (c == NoMembersContext) c.clear();
      }
      if (first) cls = c;
      else if (c != cls) same = false;
      first = false;
    }
    out.insert(name, same ? cls : std::string());
  }
  return out;
}

std::string Plural(int n, const char *one) { return std::to_string(n) + " " + one + (n == 1 ? "" : "s"); }

// "2", "1 or 2", "0, 1 or 3".
std::string CountsText(std::vector<int> counts) {
  std::sort(counts.begin(), counts.end());
  counts.erase(std::unique(counts.begin(), counts.end()), counts.end());
  std::string out;
  for (size_t i = 0; i < counts.size(); ++i) {
    if (i > 0) out += i + 1 == counts.size() ? " or " : ", ";
    out += std::to_string(counts[i]);
  }
  return out;
}

}  // namespace

TScriptChecker::TScriptChecker(const TFunctionCatalogue &catalogue, std::function<bool(std::string_view)> hasName)
    : FCatalogue(catalogue), FHasName(std::move(hasName)) {}

std::vector<TScriptProblem> TScriptChecker::Check(const std::string &code) const {
  std::vector<TScriptProblem> out;
  if (code.empty()) return out;
  static const TZQ7Tokenizer tokenizer;  // keywords only: the kinds it gives need no word lists
  const QString text = ToDisplay(code);
  const TCodeScan scan(text, tokenizer);
  const std::vector<TSyntaxToken> &tokens = scan.Tokens();

  std::vector<int> lineStarts{0};
  for (int i = 0; i < text.size(); ++i)
    if (text[i] == QLatin1Char('\n')) lineStarts.push_back(i + 1);
  auto place = [&](TScriptProblem &p, int pos) {
    const auto it = std::upper_bound(lineStarts.begin(), lineStarts.end(), pos);
    p.Line = int(it - lineStarts.begin());
    p.Column = pos - *(it - 1) + 1;
  };

  // Functions the code defines itself ("function name(...)").
  QSet<QString> own;
  for (size_t i = 0; i + 1 < tokens.size(); ++i)
    if (IsKeyWord(tokens[i], "function") && IsWord(tokens[i + 1])) own.insert(tokens[i + 1].Text);
  const TVariables variables = FindVariables(scan, FCatalogue, own);

  for (size_t i = 0; i < tokens.size(); ++i) {
    const TSyntaxToken &t = tokens[i];
    if (!IsWord(t)) continue;
    const bool afterDot = i > 0 && (IsChar(tokens[i - 1], '.') || IsChar(tokens[i - 1], ':'));
    const bool call = i + 1 < tokens.size() && IsChar(tokens[i + 1], '(');

    // names.X: an entry of the names lists.
    if (!call && afterDot && IsChar(tokens[i - 1], '.') && i >= 2 && tokens[i - 2].Text == QLatin1String("names") &&
        (i < 3 || !IsChar(tokens[i - 3], '.'))) {
      const std::string name = FromDisplay(t.Text);
      if (FHasName && !FHasName(name)) {
        TScriptProblem p;
        p.Kind = TScriptProblem::MissingName;
        p.Error = false;
        p.Name = name;
        p.Message = "reads names." + name + ", which the names lists do not hold";
        place(p, t.Start);
        out.push_back(std::move(p));
      }
      continue;
    }
    if (!call || FCatalogue.Count() == 0) continue;
    if (i > 0 && IsKeyWord(tokens[i - 1], "function")) continue;  // a definition
    if (!afterDot && own.contains(t.Text)) continue;
    if (!afterDot && variables.contains(t.Text)) continue;  // its value may be a function

    const std::string name = FromDisplay(t.Text);
    // The language tells letter case apart, the index lookup does not.
    std::vector<const TCatalogueEntry *> named;
    std::string otherCase;
    const int first = FCatalogue.IndexOf(name);
    if (first >= 0)
      for (int k = first; k < FCatalogue.Count() && SameText(FCatalogue.At(k).Name, name); ++k) {
        if (FCatalogue.At(k).Name == name) named.push_back(&FCatalogue.At(k));
        else if (otherCase.empty()) otherCase = FCatalogue.At(k).Name;
      }
    TScriptProblem p;
    p.Name = name;
    place(p, t.Start);
    if (named.empty()) {
      p.Kind = TScriptProblem::UnknownFunction;
      p.Message = "calls \"" + name + "\", which the function catalogue does not know";
      if (!otherCase.empty()) p.Message += " (did you mean \"" + otherCase + "\"?)";
      out.push_back(std::move(p));
      continue;
    }
    // After a "." the receiver's class decides, when the catalogue tells it.
    std::vector<const TCatalogueEntry *> fitting = named;
    std::string receiverClass;
    if (afterDot) {
      const std::string context = CheckedContext(scan, FCatalogue, own, variables, tokens[i - 1].Start);
      if (!context.empty()) {
        fitting.clear();
        for (const TCatalogueEntry *e : named)
          if (FitsContext(context, e->ClassName)) fitting.push_back(e);
        receiverClass = context;
        receiverClass.erase(std::remove(receiverClass.begin(), receiverClass.end(), '#'), receiverClass.end());
      }
    }
    if (fitting.empty()) {
      p.Kind = TScriptProblem::UnknownFunction;
      p.Message = "calls \"" + name + "\" on " + receiverClass + ", which has no function of that name";
      out.push_back(std::move(p));
      continue;
    }
    // The arguments: commas at the call's own level up to its ")".
    int depth = 0, commas = 0;
    bool closed = false, any = false;
    for (size_t k = i + 2; k < tokens.size(); ++k) {
      const TSyntaxToken &a = tokens[k];
      if (IsChar(a, '(')) ++depth;
      else if (IsChar(a, ')')) {
        if (depth == 0) {
          closed = true;
          break;
        }
        --depth;
      } else if (depth == 0 && IsChar(a, ',')) ++commas;
      if (!TCodeScan::IsComment(a)) any = true;
    }
    if (!closed) continue;  // unfinished code: nothing to count yet
    const int count = any ? commas + 1 : 0;
    std::vector<int> counts;
    bool fits = false;
    for (const TCatalogueEntry *e : fitting) {
      const int n = ParameterCount(e->Params);
      if (n < 0 || n == count) fits = true;
      counts.push_back(n);
    }
    if (fits) continue;
    p.Kind = TScriptProblem::WrongArgumentCount;
    p.Message = "calls \"" + name + "\" with " + Plural(count, "argument") + ", but it takes " + CountsText(counts);
    out.push_back(std::move(p));
  }
  return out;
}
