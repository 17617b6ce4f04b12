#pragma once
#include <QString>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "fields.h"

class TPropertiesTable;
class TParList;

// Field names with their field kinds, kept sorted ignoring the case of a-z; a
// name already present (ignoring case) keeps its first field.
class TFieldList {
public:
  // False (and the field dropped) when the name is already there.
  bool Add(const std::string &name, std::unique_ptr<TField> field);
  int IndexOf(const std::string &name) const;
  TField *Find(const std::string &name) const;
  int Count() const { return int(FItems.size()); }
  const std::string &Names(int i) const { return FItems.at(size_t(i)).first; }
  TField *Fields(int i) const { return FItems.at(size_t(i)).second.get(); }

private:
  std::vector<std::pair<std::string, std::unique_ptr<TField>>> FItems;
};

// One definition of zq7game.def: the parameters and events of one kind of list.
class TDefValue {
public:
  std::vector<std::string> GroupTitles;  // the "+" lines, in file order
  TFieldList ParamFields;                // section 0
  TFieldList EventFields;                // section 1
};

// The value definitions, one entry per definition line of the file, in file
// order. Lookups take the first key equal ignoring case, so a definition
// repeated later in the file is never found.
class TValList {
public:
  TValList() = default;
  // Reads `fileName`; raises EFileError when it cannot be read.
  explicit TValList(const QString &fileName);

  // Appends the definitions of the file. "File not found" for a missing file.
  void LoadFromFile(const QString &fileName);
  // The same parser over bytes already in memory.
  void LoadFromText(const std::string &text);

  TDefValue *GetDefValue(const std::string &key) const;
  // A parameter field (events are not searched); none when key or name is unknown.
  TField *GetField(const std::string &key, const std::string &fieldName) const;
  // Completes a table filled from a list with the defined but unset fields, the
  // group numbers and the group title rows. Section: 0 parameters, 1 events
  // (anything else is a range error). Run inside a bulk update.
  void ExpandDS(TPropertiesTable &table, const std::string &key, int section) const;
  // Gives a parameter list every non-empty default of the definition.
  void CreateDefault(const std::string &key, TParList &params) const;

  int Count() const { return int(FItems.size()); }
  const std::string &Keys(int i) const { return FItems.at(size_t(i)).first; }
  TDefValue *Defs(int i) const { return FItems.at(size_t(i)).second.get(); }

private:
  std::vector<std::pair<std::string, std::unique_ptr<TDefValue>>> FItems;
};

// The field kind for a type word of the definition file (the type column as
// written) with the field's group, default and description.
std::unique_ptr<TField> MakeField(const std::string &type, int group, const std::string &defaultValue,
                                  const std::string &description);
// "[a, b,c]" -> the pieces, trimmed, sorted ignoring case, each once.
TSortedStringList ParseChoiceList(const std::string &text);

// The value definitions of the running editor (read at start-up from the
// kit's zq7game.def, ShareDir()). Unset until then: lists then show only their
// own rows and values are neither checked nor offered.
extern std::unique_ptr<TValList> ValList;
