#pragma once
#include <QString>
#include <array>
#include <cstddef>
#include <string>

#include "sortedstrings.h"

class TParList;
class TLoadSaveList;

// A source of element names for the listed fields: the world model's libraries
// and the maps list stand behind it.
class TNameSource {
public:
  virtual ~TNameSource() = default;
  virtual int NameCount() const = 0;
  virtual std::string NameAt(int index) const = 0;
};

// One position of KindLists. It either refers to a name source (not owned) or to
// a loadable list, whose item names it offers; empty, it offers no names.
class TKindList {
public:
  TKindList &operator=(const TNameSource *source);
  TKindList &operator=(const TLoadSaveList *list);
  TKindList &operator=(std::nullptr_t);
  explicit operator bool() const { return FSource || FList; }
  int NameCount() const;
  std::string NameAt(int index) const;

private:
  const TNameSource *FSource = nullptr;
  const TLoadSaveList *FList = nullptr;
};

// The lists a listed field offers, by kind: 0 item definitions, 1 monster
// definitions, 2 walls, 3 floors, 4 ceilings, 5 NPC definitions, 6 maps. Set by
// the loading of the library and the maps; an unset position offers nothing but
// the empty entry.
constexpr int KindListCount = 7;
extern std::array<TKindList, KindListCount> KindLists;
void ResetKindLists();

// Field kinds of the value definitions: what a value cell offers and accepts.
// (Not a database field.)
class TField {
public:
  enum TButtonStyle { bsDropDown = 0, bsEllipsis = 1, bsNone = 2 };

  TField(int group, std::string defaultValue, std::string description)
      : Group(group), Default(std::move(defaultValue)), Description(std::move(description)) {}
  virtual ~TField() = default;

  // 0 a drop-down of GetChoices, 1 an ellipsis button, 2 no button.
  virtual int ButtonStyle() const { return bsEllipsis; }
  virtual bool IsValid(const std::string &value) const;
  // The values to offer, or nullptr.
  virtual const TSortedStringList *GetChoices() { return nullptr; }
  virtual const char *ClassName() const { return "TField"; }

  int Group;
  std::string Default;
  std::string Description;
};

// A whole number, decimal with an optional sign or hexadecimal ("$", "x", "0x").
class TIntField : public TField {
public:
  using TField::TField;
  int ButtonStyle() const override { return bsNone; }
  bool IsValid(const std::string &value) const override;
  const char *ClassName() const override { return "TIntField"; }
};

// A picture file below Folder (which may name another parameter after "$").
class TPictureField : public TField {
public:
  TPictureField(int group, std::string defaultValue, std::string description, const std::string &folder);
  const char *ClassName() const override { return "TPictureField"; }
  // The picture folder for the parameters of one element, with "/" separators
  // and a final "/" (empty when the folder is empty).
  std::string BaseFolder(const TParList &params) const;
  // The name stored for a chosen file: its path relative to the base folder,
  // with ".." steps when it lies outside, "/" separators.
  static std::string RelativeName(const QString &baseFolder, const QString &fileName);

  std::string Folder;  // with a final "/" unless empty
};

// One of a fixed list of choices.
class TListField : public TField {
public:
  TListField(int group, std::string defaultValue, std::string description, const TSortedStringList &choices)
      : TField(group, std::move(defaultValue), std::move(description)), Choices(choices) {}
  int ButtonStyle() const override { return bsDropDown; }
  // Empty, or its key (the part before the first "," and then before the first
  // "|") is one of the choices, ignoring case.
  bool IsValid(const std::string &value) const override;
  const TSortedStringList *GetChoices() override { return &Choices; }
  const char *ClassName() const override { return "TListField"; }

  TSortedStringList Choices;
};

// "F" and "T", shared by every boolean field.
const TSortedStringList &BoolChoices();

class TBoolField : public TListField {
public:
  TBoolField(int group, std::string defaultValue, std::string description)
      : TListField(group, std::move(defaultValue), std::move(description), BoolChoices()) {}
  const TSortedStringList *GetChoices() override { return &BoolChoices(); }
  const char *ClassName() const override { return "TBoolField"; }
};

// A file or folder of the shared data folder or the project folder.
class TDirField : public TListField {
public:
  TDirField(int group, std::string defaultValue, std::string description, std::string mask, int attributes)
      : TListField(group, std::move(defaultValue), std::move(description), TSortedStringList()),
        Mask(std::move(mask)), Attributes(attributes) {}
  bool IsValid(const std::string &) const override { return true; }
  // Lists DataDir + Mask and ProjectDir + Mask anew.
  const TSortedStringList *GetChoices() override;
  const char *ClassName() const override { return "TDirField"; }

  std::string Mask;  // folder, with or without a file pattern
  int Attributes;    // 32 files, 16 files and folders, 63 every file at every depth
};

// The name of an element of one of the KindLists.
class TListedField : public TListField {
public:
  TListedField(int group, std::string defaultValue, std::string description, int kind)
      : TListField(group, std::move(defaultValue), std::move(description), TSortedStringList()), Kind(kind) {}
  // The empty entry and the names of the list at Kind, rebuilt on every call.
  const TSortedStringList *GetChoices() override;
  const char *ClassName() const override { return "TListedField"; }

  int Kind;
};
