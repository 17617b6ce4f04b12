#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class TFunctionCatalogue;

// What the script check finds in one event's code. Line and column count from
// 1; the column is the character of the line where the name begins.
struct TScriptProblem {
  enum TKind { UnknownFunction, WrongArgumentCount, MissingName };
  TKind Kind = UnknownFunction;
  bool Error = true;  // false: a warning
  int Line = 1;
  int Column = 1;
  std::string Name;     // the function or names entry
  std::string Message;  // the text shown to the designer
};

// Checks event code against the script language's own catalogue: every call of
// a name outside strings and comments must name a catalogue function (after a
// "." one the receiver's class has, as the completion list decides it) or a
// function the code itself defines, with an argument count some entry of that
// name takes; every names.X must name an entry of the names lists. An empty
// catalogue (no help pages found) judges no calls. A name the code declares
// (local), assigns or takes as a parameter is a variable: its class is the one
// its values return, when they all tell the same, else unknown, and calls on
// an unknown class are not judged.
class TScriptChecker {
public:
  // `hasName`: whether the names lists hold an entry (the editor's lookup, a-z
  // case ignored).
  TScriptChecker(const TFunctionCatalogue &catalogue, std::function<bool(std::string_view)> hasName);
  std::vector<TScriptProblem> Check(const std::string &code) const;

private:
  const TFunctionCatalogue &FCatalogue;
  std::function<bool(std::string_view)> FHasName;
};
