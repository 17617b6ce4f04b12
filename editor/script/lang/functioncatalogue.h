#pragma once
#include <QString>
#include <string>
#include <string_view>
#include <vector>

// One documented script function, as read from a class page of the help folder.
struct TCatalogueEntry {
  int Number = 0;         // from 1, in the order the pages were read
  std::string Name;       // function name
  std::string ClassName;  // class page it was read from ("index" for the global functions)
  std::string Params;     // parameter text: empty or beginning with "("
  std::string Returns;    // empty, "#" + class name, or the plain return text
  std::string Summary;    // first sentence of its description, as plain text
  int PagePos = -1;       // position of its page in Pages()
  int NodePos = -1;       // position among the functions of that page (its tree child)
};

// One class page: "<class>.class.html". Entries are entry numbers - 1, in page order.
struct TCataloguePage {
  std::string ClassName;
  std::vector<int> Entries;
  bool HasFunctions() const { return !Entries.empty(); }
};

// A function as one page states it, before it gets a class and a number.
struct TPageFunction {
  std::string Name, Params, Returns;
  std::string Summary;  // first sentence of the description (the completion list shows it)
};

// The function catalogue of the script language, read from the help pages. It
// knows no widgets, so the editor's help window and code editor, zq7tool and the
// tests all read the pages the same way. The help window builds its class tree
// from Pages() (in listing order; the tree shows them reversed).
//
// FunctionIndex is kept as positions into Entries() sorted by name, ignoring the
// case of a-z; entries of one name are adjacent, and a name lookup gives the first.
class TFunctionCatalogue {
public:
  // Reads every "*.class.html" page of the folder, in listing order. A missing
  // folder gives an empty catalogue; a page that cannot be read throws EFileError.
  void LoadCatalogue(const QString &folder);
  void Clear();

  // The folder as loaded, with exactly one trailing "/".
  const QString &HelpFolder() const { return FHelpFolder; }
  static QString NormalizeFolder(const QString &folder);

  // The functions one page documents, in page order (the whole page reader).
  static std::vector<TPageFunction> ReadClassPage(std::string_view page);
  // The first sentence of an HTML fragment as plain text: tags dropped, the
  // common entities decoded, blanks collapsed.
  static std::string FirstSentence(std::string_view html);

  const std::vector<TCataloguePage> &Pages() const { return FPages; }
  const std::vector<TCatalogueEntry> &Entries() const { return FEntries; }
  const TCatalogueEntry &EntryByNumber(int number) const { return FEntries[size_t(number - 1)]; }

  // --- FunctionIndex ---
  int Count() const { return int(FIndex.size()); }
  const TCatalogueEntry &At(int pos) const { return FEntries[size_t(FIndex[size_t(pos)])]; }
  // First index position of the name (a-z case ignored), or -1.
  int IndexOf(std::string_view name) const;
  const TCatalogueEntry *Find(std::string_view name) const;
  // Index position of the entry with that number, or -1.
  int PositionOfNumber(int number) const;
  // The next position holding the same name (a-z case ignored), wrapping from the
  // last of the run to its first: repeated calls cycle through one name's entries.
  int NextOfSameName(int pos) const;
  // Every function name in index order (names shared by classes appear once per entry).
  std::vector<std::string> FunctionNames() const;

private:
  QString FHelpFolder;
  std::vector<TCataloguePage> FPages;
  std::vector<TCatalogueEntry> FEntries;
  std::vector<int> FIndex;        // sorted positions into FEntries
  std::vector<int> FPosOfEntry;   // entry position -> index position
};
