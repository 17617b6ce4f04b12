#pragma once
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "zqfilestream.h"

class TPropertiesTable;
class TNameLookup;

// Base of everything that has a name (elements, parameters, placed things).
class TBasicItem {
public:
  virtual ~TBasicItem() = default;
  std::string Name;
};

// An item that reads and writes itself through a token stream.
class TLoadSaveItem : public TBasicItem {
public:
  // False when the stream held the end-of-list marker instead of an item.
  virtual bool LoadFromStream(TZQFileStream &stream) = 0;
  virtual void SaveToStream(TZQFileStream &stream) = 0;
};

// One parameter, or one event (then Value is its script code, any number of lines).
class TPar : public TLoadSaveItem {
public:
  TPar() = default;
  TPar(std::string name, std::string value) : Value(std::move(value)) { Name = std::move(name); }
  bool LoadFromStream(TZQFileStream &stream) override;
  void SaveToStream(TZQFileStream &stream) override;
  std::string Value;
};

class TLoadSaveList;

// The question asked when ResolveName meets a missing name: the editor installs
// the "Select replace" dialog, zq7tool an answer of "none". It returns a
// position in `list` or -1 for no replacement. Without one installed the
// answer is -1.
using TReplacementQuestion =
    std::function<int(const std::string &kindWord, const std::string &name, TLoadSaveList &list)>;
void SetReplacementQuestion(TReplacementQuestion question);
const TReplacementQuestion &ReplacementQuestion();

// While one is alive on a thread, ResolveName on that thread throws
// EQuestionDeferred instead of asking or remembering anything: maps read on
// helper threads leave every question to the main thread, which reads those
// maps again in their turn.
struct EQuestionDeferred {};
class TDeferQuestions {
public:
  TDeferQuestions();
  ~TDeferQuestions();
  TDeferQuestions(const TDeferQuestions &) = delete;
  TDeferQuestions &operator=(const TDeferQuestions &) = delete;

private:
  bool FWas;
};

// An answer remembered by ResolveName: a missing name and the position it maps to.
struct TReplacement {
  std::string Name;
  int Position = -1;
};

// An ordered list of loadable items. The list owns its items: Add and Insert take
// ownership, Take gives it back, Delete and Clear destroy.
class TLoadSaveList {
public:
  TLoadSaveList() : FRevision(NewRevision()) {}
  virtual ~TLoadSaveList() = default;
  TLoadSaveList(const TLoadSaveList &) = delete;
  TLoadSaveList &operator=(const TLoadSaveList &) = delete;

  int Count() const { return int(FItems.size()); }
  TLoadSaveItem *Items(int index) const { return FItems.at(size_t(index)).get(); }
  TLoadSaveItem *Add(std::unique_ptr<TLoadSaveItem> item);
  TLoadSaveItem *Insert(int index, std::unique_ptr<TLoadSaveItem> item);
  std::unique_ptr<TLoadSaveItem> Take(int index);
  void Delete(int index);
  void Clear();
  void Move(int from, int to);
  void Exchange(int a, int b);
  // Names of listed items change here, never by writing Name, so that Revision
  // notices (the map drawing keeps what the names of a map's entries mark).
  void Rename(int index, const std::string &name);
  int IndexOf(const TLoadSaveItem *item) const;
  // Changes whenever items are added, removed, reordered or renamed (not when a
  // value changes); unique across all lists, so a list made where another one
  // was freed never repeats its revision.
  uint64_t Revision() const { return FRevision; }

  // Creates an empty item of the list's item class.
  virtual std::unique_ptr<TLoadSaveItem> NewItem() = 0;
  // Appends items until the end of the data or the end-of-list marker.
  virtual void LoadFromStream(TZQFileStream &stream);
  // Every item, then the end-of-list marker.
  virtual void SaveToStream(TZQFileStream &stream);

  // A missing file leaves the list unchanged; items are appended.
  void LoadFromFile(const QString &fileName, bool binary);
  // Replaces the file atomically; on an error the old file stays as it was.
  void SaveToFile(const QString &fileName, bool binary);

  // First item whose Name equals `name`, a-z compared without case; -1 if none.
  int IndexOfName(const std::string &name) const;
  TLoadSaveItem *FindByName(const std::string &name) const;
  // Position of `name`, or for a missing name the replacement question's answer,
  // asked once per list and name and then remembered in Replacements.
  int ResolveName(const std::string &kindWord, const std::string &name);
  // By Name, byte by byte, case-sensitive (stable).
  void SortByName();

  std::vector<TReplacement> Replacements;

protected:
  // Structural changes and renames move the revision and close an open name
  // lookup, whose positions they invalidate.
  void Changed() {
    FLookup = nullptr;
    FRevision = NewRevision();
  }
  std::vector<std::unique_ptr<TLoadSaveItem>> FItems;

private:
  friend class TNameLookup;
  static uint64_t NewRevision();
  mutable const TNameLookup *FLookup = nullptr;
  uint64_t FRevision;
};

// Creates a list of class L and loads it from a stream or file.
template <class L, class... Args>
std::unique_ptr<L> CreateFromStream(TZQFileStream &stream, Args &&...args) {
  auto list = std::make_unique<L>(std::forward<Args>(args)...);
  list->LoadFromStream(stream);
  return list;
}
template <class L, class... Args>
std::unique_ptr<L> CreateFromFile(const QString &fileName, bool binary, Args &&...args) {
  auto list = std::make_unique<L>(std::forward<Args>(args)...);
  list->LoadFromFile(fileName, binary);
  return list;
}

// An ordered list of name/value pairs: element, map, names and game parameters.
// TypeName is the key of the value definitions that describe it.
class TParList : public TLoadSaveList {
public:
  explicit TParList(std::string typeName = std::string()) : TypeName(std::move(typeName)) {}
  // Text-form file; a missing file gives an empty list.
  static std::unique_ptr<TParList> CreateFromFile(const QString &fileName, const std::string &typeName);
  static std::unique_ptr<TParList> CreateFromStream(TZQFileStream &stream, const std::string &typeName);

  std::unique_ptr<TLoadSaveItem> NewItem() override { return std::make_unique<TPar>(); }
  TPar *Par(int index) const { return static_cast<TPar *>(Items(index)); }

  // Value of the last parameter named exactly `name` (case-sensitive); empty if none.
  std::string GetValue(const std::string &name) const;
  // Sets the value of the parameter found by IndexOfName, or appends a new one.
  TPar *SetValue(const std::string &name, const std::string &value);

  // 0: parameters section of the value definitions, 1: events section.
  virtual int DefSection() const { return 0; }
  // Appends (name, value) without looking for an existing name; the place is
  // used by map lists.
  virtual void AddPar(const std::string &name, const std::string &value, const std::string &place);
  virtual void ToTable(TPropertiesTable &table);
  virtual void FromTable(TPropertiesTable &table);
  // Whether a stored parameter belongs to the place.
  virtual bool Accepts(const std::string &name, const std::string &place) const;
  virtual void ToTableAt(TPropertiesTable &table, const std::string &place);
  virtual void FromTableAt(TPropertiesTable &table, const std::string &place);
  // The name the table shows for a stored name.
  virtual std::string DisplayName(const std::string &name, const std::string &place) const;

  // Key of the value definitions for this list at `place` ("map" + "Square"/"Wall"
  // for the places of a map).
  std::string DefinitionKey(const std::string &place) const;

  std::string TypeName;
};

// An element's or a map's events: the events section of the value definitions.
class TEventList : public TParList {
public:
  using TParList::TParList;
  // Hide the parameter list's factories, which would make a TParList here.
  static std::unique_ptr<TEventList> CreateFromFile(const QString &fileName, const std::string &typeName);
  static std::unique_ptr<TEventList> CreateFromStream(TZQFileStream &stream, const std::string &typeName);
  int DefSection() const override { return 1; }
};
