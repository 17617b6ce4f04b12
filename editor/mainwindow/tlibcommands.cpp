/*
 * Undoable edits of the project's global lists, each kept as a step in the edit history. New-map
 * and new-element steps hand their record to a THeldRecord on undo and take it back on redo, while
 * rename, pattern and palette steps route Undo and Redo through one Apply that picks the before or
 * after side. Map steps also move the map's file under ProjectDir's "maps/" folder, and the disk
 * change always comes before the list change, so a refused file operation throws with the list
 * untouched. Each RefersTo drops followers that left for good and returns true only when the
 * step's own map or element goes.
 */
#include "mainwindow/tlibcommands.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <stdexcept>

#include "defs/propertiestable.h"
#include "defs/startupglobals.h"
#include "platform/atomicfile.h"
#include "platform/textcodec.h"
#include "world/dataset.h"
#include "world/elementkinds.h"
#include "world/mappalette.h"
#include "world/tmap.h"
#include "world/tplaced.h"

// Looks for the map's file in the project's "maps/" folder.
QString MapFileOf(const TMap &map) { return MapFileOf(ProjectDir + "maps/", map); }

namespace {
// Throws with the operation and the path in native separators, e.g. "Cannot read" followed by the
// file name, for the history to report.
[[noreturn]] void FileError(const QString &what, const QString &file) {
  throw std::runtime_error((what + " " + QDir::toNativeSeparators(file)).toStdString());
}

// A null list counts as zero; each parameter counts its record size plus the bytes of its name and
// value.
size_t ListBytes(const TParList *list) {
  size_t n = 0;
  if (list)
    for (int i = 0; i < list->Count(); ++i) n += sizeof(TPar) + list->Par(i)->Name.size() + list->Par(i)->Value.size();
  return n;
}

// Counts the vector's reserved slots plus the string capacities of each follow.
size_t FollowBytes(const std::vector<TNameFollow> &values) {
  size_t n = values.capacity() * sizeof(TNameFollow);
  for (const TNameFollow &f : values) n += f.Param.capacity() + f.Before.capacity() + f.After.capacity();
  return n;
}

// A value whose owner (or the map it lies on) left for good stops following.
void ForgetFollows(std::vector<TNameFollow> &values, const TListedItem *gone) {
  std::erase_if(values, [gone](const TNameFollow &f) {
    return f.Owner == gone || static_cast<const TListedItem *>(f.Map) == gone;
  });
}

// A rough size of an element held out of its list: the record itself plus both of its parameter
// lists.
size_t RecordBytes(const TListedItem *e) { return sizeof(TListedItem) + ListBytes(e->Params.get()) + ListBytes(e->Events.get()); }

// Matches the list by address against the global lists; any other list, or a null global, gives
// "element", so the step reads e.g. "new element X".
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

}  // namespace

// ---------------------------------------------------------------- new map

TNewMapCommand::TNewMapCommand(TEditView &view, TMap *map)
    : TEditCommand(view, "new map " + ToDisplay(map->Name)), FMap(map) {}

TNewMapCommand::~TNewMapCommand() = default;

// The map and its file's bytes count only while undo holds them; while the map is in the list it
// belongs to the project, not to the step.
size_t TNewMapCommand::Bytes() const {
  return sizeof(*this) + (FHeld.Held() ? FMap->MemoryBytes() + size_t(FFile.size()) : 0);
}

bool TNewMapCommand::RefersTo(const TListedItem *gone) const { return gone == FMap; }

// Also drops the kept file bytes and the flag that Redo would use to write them back.
void TNewMapCommand::Release() {
  FHeld.Release();
  FFile = QByteArray();
  FFileKept = false;
}

// An undo already taken, or a map removed meanwhile, leaves nothing to take out.
void TNewMapCommand::Undo() {
  if (!Maps || FHeld.Held() || Maps->IndexOf(FMap) < 0) return;
  // The file goes first: a file the disk keeps keeps its map too. Its bytes
  // may be saved work that exists nowhere else: they are read before.
  const QString file = MapFileOf(*FMap);
  QByteArray bytes;
  const bool exists = QFileInfo::exists(file);
  if (exists) {
    QFile in(file);
    // A read failure throws before the delete, so the file and the map stay where they are.
    if (!in.open(QIODevice::ReadOnly)) FileError("Cannot read", file);
    bytes = in.readAll();
    if (in.error() != QFileDevice::NoError) FileError("Cannot read", file);
    in.close();
    // If the delete fails, the step throws with the map still in its list.
    if (!QFile::remove(file)) FileError("Cannot delete", file);
    // Only a file the last save left is handed to the history, so closing without saving can
    // restore it.
    if (FFileSaved && History()) History()->KeepSavedFile(file, bytes);
  }
  FFile = std::move(bytes);
  FFileKept = exists;
  FPath = file;
  // The view lets go of the map before it leaves the list.
  View.AboutToRemove(FMap);
  FHeld.TakeOut(*Maps, FMap);
  View.RevealList(Maps.get(), nullptr);
}

void TNewMapCommand::Redo() {
  // Only a step whose undo holds the map has anything to put back.
  if (!Maps || !FHeld.Held()) return;
  const QString folder = ProjectDir + "maps/";
  // The disk gets back the very bytes the undo took away, under their name.
  const QString file = FFileKept ? FPath : FMap->MapFileName(folder);
  // A file put there meanwhile is not overwritten.
  if (QFileInfo::exists(file)) throw std::runtime_error(("Map file " + QDir::toNativeSeparators(file) + " already exists!").toStdString());
  // Creates the maps folder in case it was removed since the undo.
  QDir().mkpath(folder);
  // With bytes kept, they are written back unchanged; otherwise no file existed at undo and the
  // map is saved afresh.
  if (FFileKept) {
    TAtomicFile out(file);
    out.Write(FFile.constData(), size_t(FFile.size()));
    out.Commit();
  } else {
    FMap->SaveToFile(file);
  }
  // The file is on disk again, so the history no longer needs its saved copy.
  if (History()) History()->ForgetSavedFile(file);
  FFile = QByteArray();
  FFileKept = false;
  FPath.clear();
  FHeld.PutBack(*Maps);
  View.RevealList(Maps.get(), FMap);
}

// ---------------------------------------------------------------- renamed map

TRenameMapCommand::TRenameMapCommand(TEditView &view, TMap *map, std::string oldName, QString oldFile, QString newFile,
                                     std::vector<TListedItem *> followers)
    : TEditCommand(view, "rename map " + ToDisplay(oldName)),
      FMap(map),
      FOld(std::move(oldName)),
      FNew(map->Name),
      FOldFile(std::move(oldFile)),
      FNewFile(std::move(newFile)),
      FFollowers(std::move(followers)) {}

size_t TRenameMapCommand::Bytes() const {
  return sizeof(*this) + FOld.capacity() + FNew.capacity() + size_t(FOldFile.size() + FNewFile.size()) * 2 +
         FFollowers.capacity() * sizeof(TListedItem *) + FollowBytes(FValues);
}

// Followers that left for good are dropped; the step itself goes only with the map.
bool TRenameMapCommand::RefersTo(const TListedItem *gone) const {
  std::erase(FFollowers, gone);
  ForgetFollows(FValues, gone);
  return gone == FMap;
}

// Redo renames FOld to FNew and moves FOldFile to FNewFile; undo swaps both pairs, e.g. undoing
// "A" to "B" moves the B file back to A's name.
void TRenameMapCommand::Apply(bool after) {
  if (!Maps) return;
  const std::string &target = after ? FNew : FOld, &source = after ? FOld : FNew;
  const int at = Maps->IndexOf(FMap);
  // A map gone from the list, or one already bearing the target name, needs nothing done.
  if (at < 0 || FMap->Name == target) return;
  // The file goes first: a rename the disk refuses changes nothing.
  const QString &from = after ? FOldFile : FNewFile, &to = after ? FNewFile : FOldFile;
  if (from != to) {
    // An existing target file is never overwritten; the throw comes before any change.
    if (QFileInfo::exists(to))
      throw std::runtime_error(("Map file " + QDir::toNativeSeparators(to) + " already exists!").toStdString());
    // A missing source file is not an error: only the name changes.
    if (QFileInfo::exists(from) && !QFile::rename(from, to)) FileError("Cannot rename", from);
  }
  // The view lets go of every follower and following list before their values are rewritten.
  for (TListedItem *npc : FFollowers) View.LetGoOf(npc);
  for (const TNameFollow &f : FValues) View.ReleaseList(f.List);
  Maps->Rename(at, target);
  // Only NPCs still naming the source are set; one whose "map" was changed meanwhile is left as it
  // is.
  for (TListedItem *npc : FFollowers)
    if (npc->Params->GetValue("map") == source) npc->Params->SetValue("map", target);
  ApplyNameFollow(FValues, after);
  // Renaming can break the name order, so the list is sorted again.
  Maps->SortByName();
  View.RevealList(Maps.get(), FMap);
  if (!FValues.empty()) View.ListsChanged();
}

// ---------------------------------------------------------------- new element

TNewElementCommand::TNewElementCommand(TEditView &view, TListedList *list, TListedItem *element)
    : TEditCommand(view, "new " + KindWord(list) + " " + ToDisplay(element->Name)), FList(list), FElement(element) {}

TNewElementCommand::~TNewElementCommand() = default;

// The element counts only while undo holds it out of its list.
size_t TNewElementCommand::Bytes() const { return sizeof(*this) + (FHeld.Held() ? RecordBytes(FElement) : 0); }

void TNewElementCommand::Release() { FHeld.Release(); }

// An undo already taken, or an element no longer in the list, leaves nothing to take out.
void TNewElementCommand::Undo() {
  if (FHeld.Held() || FList->IndexOf(FElement) < 0) return;
  View.AboutToRemove(FElement);
  FHeld.TakeOut(*FList, FElement);
  View.RevealList(FList, nullptr);
}

void TNewElementCommand::Redo() {
  // PutBack reports false when nothing is held, and then the view is left as it is.
  if (!FHeld.PutBack(*FList)) return;
  View.RevealList(FList, FElement);
}

// ---------------------------------------------------------------- renamed element

TRenameElementCommand::TRenameElementCommand(TEditView &view, TListedList *list, TListedItem *element, std::string oldName,
                                             std::string param, std::vector<TFollower> followers)
    : TEditCommand(view, "rename " + KindWord(list) + " " + ToDisplay(oldName)),
      FList(list),
      FElement(element),
      FOld(std::move(oldName)),
      FNew(element->Name),
      FParam(std::move(param)),
      FFollowers(std::move(followers)) {}

size_t TRenameElementCommand::Bytes() const {
  return sizeof(*this) + FOld.capacity() + FNew.capacity() + FParam.capacity() + FFollowers.capacity() * sizeof(TFollower) +
         FollowBytes(FValues);
}

// A follower leaves when either its map or the thing itself goes; the step stays unless the
// element goes.
bool TRenameElementCommand::RefersTo(const TListedItem *gone) const {
  std::erase_if(FFollowers, [gone](const TFollower &f) { return f.Map == gone || f.Thing == gone; });
  ForgetFollows(FValues, gone);
  return gone == FElement;
}

void TRenameElementCommand::Apply(bool after) {
  const std::string &target = after ? FNew : FOld, &source = after ? FOld : FNew;
  const int at = FList->IndexOf(FElement);
  // The step does nothing when the element has left its list or already bears the target name.
  if (at < 0 || FElement->Name == target) return;
  for (const TFollower &f : FFollowers) View.LetGoOf(f.Thing);
  for (const TNameFollow &f : FValues) View.ReleaseList(f.List);
  FList->Rename(at, target);
  for (const TFollower &f : FFollowers) {
    // A thing whose parameter no longer names the source was changed meanwhile and is skipped.
    if (f.Thing->Params->GetValue(FParam) != source) continue;
    f.Thing->Params->SetValue(FParam, target);
    // ParamChanged lets the thing update what depends on its definition.
    f.Thing->ParamChanged(FParam, target);
  }
  ApplyNameFollow(FValues, after);
  View.RevealList(FList, FElement);
  if (!FValues.empty()) View.ListsChanged();
}

// ---------------------------------------------------------------- pattern stroke

TPatternCommand::TPatternCommand(TEditView &view, TListedItem *element, int stroke, bool erased)
    : TEditCommand(view, (erased ? "erase pattern " : "paint pattern ") + ToDisplay(element->Name)),
      FElement(element),
      FStroke(stroke) {}

void TPatternCommand::Add(int line, int column, uint8_t before, uint8_t after) {
  // Line and column are narrowed to bytes, which the pattern's indexing keeps in range.
  FChanges.push_back(TChange{uint8_t(line), uint8_t(column), before, after});
}

// Steps of the same stroke on the same element join into one; a dropped step takes none. The
// appended changes keep their painting order, which Apply relies on.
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
  // An empty stroke or an element out of its list changes nothing.
  if (FChanges.empty() || !FElement->OwnerList || FElement->OwnerList->IndexOf(FElement) < 0) return;
  // A cell painted twice in a stroke keeps its first "before" and last "after".
  if (after)
    for (const TChange &c : FChanges) FElement->Pattern[c.Line][c.Column] = c.After;
  else
    for (auto it = FChanges.rbegin(); it != FChanges.rend(); ++it) FElement->Pattern[it->Line][it->Column] = it->Before;
  FElement->RenderPattern();
  View.RevealElement(FElement);
  View.PicturesChanged(false);
}

// ---------------------------------------------------------------- palette

TPaletteCommand::TPaletteCommand(TEditView &view, int index, uint32_t before, uint32_t after)
    : TEditCommand(view, "change palette colour " + QString::number(index)), FIndex(index), FBefore(before), FAfter(after) {}

void TPaletteCommand::Apply(uint32_t value) {
  // Only the project's own colours, from FirstUserColor up to PaletteSize, can change; any other
  // index is ignored.
  if (FIndex < FirstUserColor || FIndex >= PaletteSize) return;
  MapPalette[size_t(FIndex)] = value;
  View.PicturesChanged(true);
}
