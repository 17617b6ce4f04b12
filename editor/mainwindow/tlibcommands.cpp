#include "mainwindow/tlibcommands.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTreeWidget>
#include <algorithm>
#include <stdexcept>

#include "defs/propertiestable.h"
#include "defs/startupglobals.h"
#include "mainwindow/tform1.h"
#include "mainwindow/tmapcanvas.h"
#include "platform/textcodec.h"
#include "world/dataset.h"
#include "world/elementkinds.h"
#include "world/mappalette.h"
#include "world/tmap.h"
#include "world/tplaced.h"

QString MapFileOf(const TMap &map) { return MapFileOf(ProjectDir + "maps/", map); }

namespace {
[[noreturn]] void FileError(const QString &what, const QString &file) {
  throw std::runtime_error((what + " " + QDir::toNativeSeparators(file)).toStdString());
}

size_t ListBytes(const TParList *list) {
  size_t n = 0;
  if (list)
    for (int i = 0; i < list->Count(); ++i) n += sizeof(TPar) + list->Par(i)->Name.size() + list->Par(i)->Value.size();
  return n;
}

size_t RecordBytes(const TListedItem *e) { return sizeof(TListedItem) + ListBytes(e->Params.get()) + ListBytes(e->Events.get()); }

// The kind and mode in which the browser shows `list`; false for no list of the browser.
bool KindOfList(const TListedList *list, int &kind, bool &lib) {
  if (!list) return false;
  lib = true;
  if (list == Maps.get()) {
    kind = kiMaps, lib = false;
    return true;
  }
  if (list == PlacedNPCs.get()) {
    kind = kiNPCs, lib = false;
    return true;
  }
  if (list == NPCDefs.get()) {
    kind = kiNPCs;
    return true;
  }
  for (int k = kiWalls; k <= kiMonsters; ++k)
    if (ListOfKind(k) == list) {
      kind = k;
      return true;
    }
  return false;
}

// The browser shows `list` as it is now, with `element` selected when it is in it.
void ShowList(TForm1 &f, TListedList *list, TListedItem *element) {
  int kind = 0;
  bool lib = false;
  if (!KindOfList(list, kind, lib)) return;
  if (f.FLibraryOnly && !lib) return;
  if (lib != (EditorMode == 2)) {
    f.LibEditmode1->setChecked(lib);
    f.ToolButton16Click();
  }
  // The tree is built again: a name or an entry changed.
  if (kind != EditKind) f.SelectKind(kind);
  else f.ComboBox1Change();
  if (list == Maps.get()) f.RefreshMapList();
  if (!element || list->IndexOf(element) < 0) return;
  f.SelectNodeByText(ToDisplay(element->Name));
  if (list != Maps.get()) f.RevealElement(element);
}

QString KindWord(const TListedList *list) {
  if (list == Maps.get()) return QStringLiteral("map");
  if (list == PlacedNPCs.get()) return QStringLiteral("NPC");
  if (list == NPCDefs.get()) return QStringLiteral("NPC definition");
  if (list == Walls.get()) return QStringLiteral("wall");
  if (list == Floors.get()) return QStringLiteral("floor");
  if (list == Ceilings.get()) return QStringLiteral("ceiling");
  if (list == Objects.get()) return QStringLiteral("object");
  if (list == ItemDefs.get()) return QStringLiteral("item definition");
  if (list == MonsterDefs.get()) return QStringLiteral("monster definition");
  return QStringLiteral("element");
}

// The grid and the code editor let go of an element about to leave its list.
void LetGoOfElement(TForm1 &f, TListedItem *element) {
  f.LetGoOf(element);
  if (f.FCurrent == element) f.FCurrent = nullptr;
  if (f.FEdited == element) f.FEdited = nullptr;
  if (f.FParams == element->Params.get() || f.FEvents == element->Events.get()) {
    f.FParams = nullptr;
    f.FEvents = nullptr;
    f.tblMain.EmptyTable();
  }
}
}  // namespace

// ---------------------------------------------------------------- new map

TNewMapCommand::TNewMapCommand(TForm1 &form, TMap *map)
    : TEditCommand(form, "new map " + ToDisplay(map->Name)), FMap(map) {}

TNewMapCommand::~TNewMapCommand() = default;

size_t TNewMapCommand::Bytes() const { return sizeof(*this) + (FHeld ? FMap->MemoryBytes() : 0); }

bool TNewMapCommand::RefersTo(const TListedItem *gone) const { return gone == FMap; }

void TNewMapCommand::Release() { FHeld.reset(); }

void TNewMapCommand::Undo() {
  if (!Maps || FHeld) return;
  const int at = Maps->IndexOf(FMap);
  if (at < 0) return;
  // The file goes first: a file the disk keeps keeps its map too.
  const QString file = MapFileOf(*FMap);
  if (QFileInfo::exists(file) && !QFile::remove(file)) FileError("Cannot delete", file);
  F.ReleaseCodeEditor();
  if (F.FMap == FMap) F.FMap = nullptr;
  LetGoOfElement(F, FMap);
  FIndex = at;
  FHeld = Maps->Take(at);
  ShowList(F, Maps.get(), nullptr);
  if (!F.FMap) F.ShowMap(nullptr);
}

void TNewMapCommand::Redo() {
  if (!Maps || !FHeld) return;
  const QString folder = ProjectDir + "maps/";
  const QString file = FMap->MapFileName(folder);
  // A file put there meanwhile is not overwritten.
  if (QFileInfo::exists(file)) throw std::runtime_error(("Map file " + QDir::toNativeSeparators(file) + " already exists!").toStdString());
  QDir().mkpath(folder);
  FMap->SaveToFile(file);
  Maps->Insert(FIndex, std::move(FHeld));
  ShowList(F, Maps.get(), FMap);
}

// ---------------------------------------------------------------- renamed map

TRenameMapCommand::TRenameMapCommand(TForm1 &form, TMap *map, std::string oldName, QString oldFile, QString newFile,
                                     std::vector<TListedItem *> followers)
    : TEditCommand(form, "rename map " + ToDisplay(oldName)),
      FMap(map),
      FOld(std::move(oldName)),
      FNew(map->Name),
      FOldFile(std::move(oldFile)),
      FNewFile(std::move(newFile)),
      FFollowers(std::move(followers)) {}

size_t TRenameMapCommand::Bytes() const {
  return sizeof(*this) + FOld.capacity() + FNew.capacity() + size_t(FOldFile.size() + FNewFile.size()) * 2 +
         FFollowers.capacity() * sizeof(TListedItem *);
}

bool TRenameMapCommand::RefersTo(const TListedItem *gone) const {
  std::erase(FFollowers, gone);
  return gone == FMap;
}

void TRenameMapCommand::Apply(bool after) {
  if (!Maps) return;
  const std::string &target = after ? FNew : FOld, &source = after ? FOld : FNew;
  const int at = Maps->IndexOf(FMap);
  if (at < 0 || FMap->Name == target) return;
  // The file goes first: a rename the disk refuses changes nothing.
  const QString &from = after ? FOldFile : FNewFile, &to = after ? FNewFile : FOldFile;
  if (from != to) {
    if (QFileInfo::exists(to))
      throw std::runtime_error(("Map file " + QDir::toNativeSeparators(to) + " already exists!").toStdString());
    if (QFileInfo::exists(from) && !QFile::rename(from, to)) FileError("Cannot rename", from);
  }
  for (TListedItem *npc : FFollowers) F.LetGoOf(npc);
  Maps->Rename(at, target);
  for (TListedItem *npc : FFollowers)
    if (npc->Params->GetValue("map") == source) npc->Params->SetValue("map", target);
  Maps->SortByName();
  ShowList(F, Maps.get(), FMap);
}

// ---------------------------------------------------------------- new element

TNewElementCommand::TNewElementCommand(TForm1 &form, TListedList *list, TListedItem *element)
    : TEditCommand(form, "new " + KindWord(list) + " " + ToDisplay(element->Name)), FList(list), FElement(element) {}

TNewElementCommand::~TNewElementCommand() = default;

size_t TNewElementCommand::Bytes() const { return sizeof(*this) + (FHeld ? RecordBytes(FElement) : 0); }

void TNewElementCommand::Release() { FHeld.reset(); }

void TNewElementCommand::Undo() {
  if (FHeld) return;
  const int at = FList->IndexOf(FElement);
  if (at < 0) return;
  LetGoOfElement(F, FElement);
  FIndex = at;
  FHeld = FList->Take(at);
  ShowList(F, FList, nullptr);
}

void TNewElementCommand::Redo() {
  if (!FHeld) return;
  FList->Insert(FIndex, std::move(FHeld));
  ShowList(F, FList, FElement);
}

// ---------------------------------------------------------------- renamed element

TRenameElementCommand::TRenameElementCommand(TForm1 &form, TListedList *list, TListedItem *element, std::string oldName,
                                             std::string param, std::vector<TFollower> followers)
    : TEditCommand(form, "rename " + KindWord(list) + " " + ToDisplay(oldName)),
      FList(list),
      FElement(element),
      FOld(std::move(oldName)),
      FNew(element->Name),
      FParam(std::move(param)),
      FFollowers(std::move(followers)) {}

size_t TRenameElementCommand::Bytes() const {
  return sizeof(*this) + FOld.capacity() + FNew.capacity() + FParam.capacity() + FFollowers.capacity() * sizeof(TFollower);
}

bool TRenameElementCommand::RefersTo(const TListedItem *gone) const {
  std::erase_if(FFollowers, [gone](const TFollower &f) { return f.Map == gone || f.Thing == gone; });
  return gone == FElement;
}

void TRenameElementCommand::Apply(bool after) {
  const std::string &target = after ? FNew : FOld, &source = after ? FOld : FNew;
  const int at = FList->IndexOf(FElement);
  if (at < 0 || FElement->Name == target) return;
  for (const TFollower &f : FFollowers) F.LetGoOf(f.Thing);
  FList->Rename(at, target);
  for (const TFollower &f : FFollowers) {
    if (f.Thing->Params->GetValue(FParam) != source) continue;
    f.Thing->Params->SetValue(FParam, target);
    f.Thing->ParamChanged(FParam, target);
  }
  ShowList(F, FList, FElement);
}

// ---------------------------------------------------------------- pattern stroke

TPatternCommand::TPatternCommand(TForm1 &form, TListedItem *element, int stroke, bool erased)
    : TEditCommand(form, (erased ? "erase pattern " : "paint pattern ") + ToDisplay(element->Name)),
      FElement(element),
      FStroke(stroke) {}

void TPatternCommand::Add(int line, int column, uint8_t before, uint8_t after) {
  FChanges.push_back(TChange{uint8_t(line), uint8_t(column), before, after});
}

bool TPatternCommand::mergeWith(const QUndoCommand *other) {
  auto *o = dynamic_cast<const TPatternCommand *>(other);
  if (!o || o->FStroke != FStroke || o->FElement != FElement || Dropped()) return false;
  FChanges.insert(FChanges.end(), o->FChanges.begin(), o->FChanges.end());
  return true;
}

size_t TPatternCommand::Bytes() const { return sizeof(*this) + FChanges.capacity() * sizeof(TChange); }

void TPatternCommand::Release() {
  FChanges.clear();
  FChanges.shrink_to_fit();
}

void TPatternCommand::Apply(bool after) {
  if (FChanges.empty() || !FElement->OwnerList || FElement->OwnerList->IndexOf(FElement) < 0) return;
  // A cell painted twice in a stroke keeps its first "before" and last "after".
  if (after)
    for (const TChange &c : FChanges) FElement->Pattern[c.Line][c.Column] = c.After;
  else
    for (auto it = FChanges.rbegin(); it != FChanges.rend(); ++it) FElement->Pattern[it->Line][it->Column] = it->Before;
  FElement->RenderPattern();
  F.RevealElement(FElement);
  F.RedrawCanvas();
  // Maps and browser lines draw from the renderings just made.
  F.Image1->update();
  F.TreeView1->viewport()->update();
}

// ---------------------------------------------------------------- palette

TPaletteCommand::TPaletteCommand(TForm1 &form, int index, uint32_t before, uint32_t after)
    : TEditCommand(form, "change palette colour " + QString::number(index)), FIndex(index), FBefore(before), FAfter(after) {}

void TPaletteCommand::Apply(uint32_t value) {
  if (FIndex < FirstUserColor || FIndex >= PaletteSize) return;
  MapPalette[size_t(FIndex)] = value;
  F.BuildPaletteImages();
  // The cached renderings hold the other colour.
  F.ApplyZoomToLibraries();
  F.Image1->update();
  F.TreeView1->viewport()->update();
}
