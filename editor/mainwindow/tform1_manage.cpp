// New, rename and remove of maps and elements, saving the project, the close
// question, and the general error report.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>
#include <QTreeWidget>

#include "defs/startupglobals.h"
#include "mainwindow/tautosave.h"
#include "mainwindow/tform1.h"
#include "mainwindow/tedithistory.h"
#include "mainwindow/tlibcommands.h"
#include "platform/atomicfile.h"
#include "platform/dialogservice.h"
#include "script/codeeditsource.h"
#include "script/tfrmcodeedit.h"
#include "windows/editorwindows.h"
#include "startup/tfrmlogo.h"
#include "platform/textcodec.h"
#include "world/dataset.h"
#include "world/elementkinds.h"
#include "world/namefollow.h"
#include "world/tmap.h"
#include "world/tmapevents.h"
#include "world/tplaced.h"

void TForm1::ReportError(const QString &message) {
  // The splash stays on top of everything and would cover the box.
  if (frmLogo && frmLogo->isVisible()) frmLogo->hide();
  DialogService::instance().MessageBox(this, DialogService::Stop, message, DialogService::Ok,
                                       QStringLiteral("Tarnvale game editor"));
}

void TForm1::ReportError(const std::exception &e) { ReportError(QString::fromUtf8(e.what())); }

namespace {
// Names typed here become file names (maps) or are shown in file-backed lists:
// nothing that changes where a path points gets through.
bool CheckTypedName(QWidget *parent, const std::string &name) {
  QString problem;
  if (name == "." || name == "..") problem = "Name can't be \".\" or \"..\"!";
  for (unsigned char c : name)
    if (c == '/' || c == '\\' || c < 32 || c == 127) problem = "Name can't contain \"/\", \"\\\" or control characters!";
  if (problem.isEmpty()) return true;
  DialogService::instance().ShowError(parent, problem);
  return false;
}

// A map's name is its file's name: one the file system cannot hold is refused
// before any file is touched. A save writes the file under a temporary name
// first (the file's name and 7 more bytes), which must fit too.
bool CheckMapFileName(QWidget *parent, const std::string &name) {
  constexpr int NameMax = 255;  // bytes of one file name (NAME_MAX)
  constexpr int TempSuffix = 7;  // ".XXXXXX" of the temporary name
  const qsizetype bytes = QFile::encodeName(ToDisplay(name) + ".map").size();
  if (bytes + TempSuffix <= NameMax) return true;
  DialogService::instance().ShowError(
      parent, QString("Map name is too long: its file name would take %1 bytes. A file name may take at most %2 "
                      "bytes, and saving needs %3 of them for a temporary name, so a map name may take at most %4 "
                      "bytes.")
                  .arg(bytes)
                  .arg(NameMax)
                  .arg(TempSuffix)
                  .arg(NameMax - TempSuffix - 4));
  return false;
}

// Removals leave the history: their questions say so.
const QString UndoNotice = QStringLiteral(" This cannot be undone.");

void ThrowFileError(const QString &what, const QString &file, const QString &cause = QString()) {
  throw std::runtime_error((what + " " + QDir::toNativeSeparators(file) + (cause.isEmpty() ? "" : ": " + cause)).toStdString());
}
}  // namespace

void TForm1::ReleaseCodeEditor() {
  if (!frmCodeEdit) return;
  frmCodeEdit->StoreCode();
  frmCodeEdit->MirrorTable = nullptr;
  frmCodeEdit->OpenEvents(nullptr, nullptr, std::string());
}

TListedItem *TForm1::SelectedElement() const {
  TListedList *list = ListOfKind(EditKind);
  const int index = SelectedIndex();
  if (!list || index < 0 || index >= list->Count()) return nullptr;
  return list->Item(index);
}

void TForm1::ToolButton13Click() {
  // Its questions come between the parts of the change: no autosave meanwhile.
  TAutosave::THold hold;
  std::string name;
  if (EditKind == kiMaps) {
    // A new map: its file is written before it joins the list, so a map that
    // cannot be written never appears.
    if (!Maps || FLibraryOnly) {
      SayWhy("Maps belong to a project; this start edits the shared library only.");
      return;
    }
    if (RefuseReadOnly()) return;
    if (TfrmCodeEdit::AskNewName(this, *Maps, "map", name) && CheckTypedName(this, name) && CheckMapFileName(this, name)) {
      std::unique_ptr<TMap> map = TMap::CreateNew(name, Maps.get(), 10, 10);
      const QString file = map->MapFileName(ProjectDir + "maps/");
      if (QFileInfo::exists(file)) {
        DialogService::instance().ShowError(this, "Map file " + QDir::toNativeSeparators(file) + " already exists!");
        name.clear();
      } else {
        QDir().mkpath(ProjectDir + "maps");
        map->SaveToFile(file);
        TMap *added = static_cast<TMap *>(Maps->Add(std::move(map)));
        Maps->SortByName();
        ShowMap(added);
        ComboBox1Change();
        RecordEdit(new TNewMapCommand(*this, added));
        // The new map has the keyboard: its cursor keys and tools work at once.
        FocusMapKeys();
      }
    } else {
      name.clear();
    }
  } else if (EditorMode == TEditorMode::Lib || EditKind == kiNPCs) {
    TListedList *list = ListOfKind(EditKind);
    if (!list) {
      SayWhy("There is no list to add a " + KindWord() + " to.");
      return;
    }
    std::unique_ptr<TLoadSaveItem> item = list->NewItem();
    auto *element = static_cast<TListedItem *>(item.get());
    if (TfrmCodeEdit::AskNewName(this, *list, element->TypeName, name) && CheckTypedName(this, name)) {
      element->Name = name;
      list->Add(std::move(item));
      ComboBox1Change();
      RecordEdit(new TNewElementCommand(*this, list, element));
    } else {
      name.clear();  // the new element is discarded
    }
  } else {
    SayWhy("A new " + KindWord() + " is made in Lib mode (F5).");
    return;
  }
  SelectNodeByText(ToDisplay(name));
  RefreshMapList();
}

TListedItem *TForm1::ManagedElement(const QString &verb) {
  // Maps are renamed and removed as shown: the browser may have lost its
  // selection (a cancelled "New") while the map is still on the canvas.
  if (EditKind == kiMaps && EditorMode == TEditorMode::Edit) {
    if (EditableMap()) return FMap;
    SayWhy("No map is shown: choose one to " + verb + ".");
    return nullptr;
  }
  if (EditorMode != TEditorMode::Lib && EditKind != kiNPCs) {
    SayWhy("A " + KindWord() + " is " + (verb == "rename" ? "renamed" : "removed") + " in Lib mode (F5).");
    return nullptr;
  }
  TListedItem *element = SelectedElement();
  if (!element) {
    SayWhy("Select the " + KindWord() + " to " + verb + " in the browser first.");
    return nullptr;
  }
  if (element->Shared) {
    SayWhy(ToDisplay(element->Name) + " belongs to the game's shared library: it cannot be " +
           (verb == "rename" ? "renamed" : "removed") + " here.");
    return nullptr;
  }
  return element;
}

void TForm1::ToolButton15Click() {
  // Its questions come between the parts of the change: no autosave meanwhile.
  TAutosave::THold hold;
  TListedList *list = ListOfKind(EditKind);
  // In Lib mode the maps list shows the maps too: they are renamed with their files.
  TListedItem *element = EditKind == kiMaps && EditorMode == TEditorMode::Lib ? SelectedElement() : ManagedElement("rename");
  if (EditKind == kiMaps && EditorMode == TEditorMode::Lib && !element) SayWhy("Select the map to rename in the browser first.");
  if (!element) return;
  BeginCanvasUpdate();
  struct End {
    TForm1 *f;
    ~End() { f->EndCanvasUpdate(); }
  } end{this};
  // Only a rename made is a change: the step marks it.
  std::string name = element->Name;
  if (EditKind == kiMaps) {
    auto *map = static_cast<TMap *>(element);
    if (RefuseReadOnly()) return;
    if (!TfrmCodeEdit::AskNewName(this, *Maps, element->TypeName.empty() ? "map" : element->TypeName, name) ||
        !CheckTypedName(this, name) || !CheckMapFileName(this, name))
      return;
    const QString from = MapFileOf(*map);
    const QString to = ProjectDir + "maps/" + ToDisplay(name) + ".map";
    if (QFileInfo::exists(to)) {
      DialogService::instance().ShowError(this, "Map file " + QDir::toNativeSeparators(to) + " already exists!");
      return;
    }
    // Rows being typed go into their lists before their values are counted and changed.
    StoreTable();
    TNameFollowPlan plan = PlanNameFollow(kiMaps, *map, name);
    if (!AskNameFollow(plan, map->Name, name)) return;
    // The file goes first: a rename the disk refuses changes nothing.
    if (QFile file(from); file.exists() && !file.rename(to)) ThrowFileError("Cannot rename", from, file.errorString());
    const std::string old = map->Name;
    Maps->Rename(Maps->IndexOf(map), name);
    // NPCs placed on the map follow it.
    std::vector<TListedItem *> followers;
    if (PlacedNPCs)
      for (int i = 0; i < PlacedNPCs->Count(); ++i)
        if (TNPC *npc = PlacedNPCs->NPC(i); npc->Params->GetValue("map") == old) {
          npc->Params->SetValue("map", name);
          followers.push_back(npc);
        }
    ApplyNameFollow(plan.Values, true);
    Maps->SortByName();
    auto *step = new TRenameMapCommand(*this, map, old, from, to, std::move(followers));
    const bool followed = !plan.Values.empty();
    step->FollowValues(std::move(plan.Values));
    RecordEdit(step);
    KeepRenamedNode(name);
    ComboBox1Change();
    SelectNodeByText(ToDisplay(name));
    RefreshMapList();
    if (followed) ListsChanged();
    return;
  }
  if (!TfrmCodeEdit::AskNewName(this, *list, element->TypeName, name) || !CheckTypedName(this, name)) return;
  // Library elements are named by values; placed NPCs are not.
  StoreTable();
  TNameFollowPlan plan;
  if (element->OwnerList == LibraryOfKind(EditKind)) plan = PlanNameFollow(EditKind, *element, name);
  if (!AskNameFollow(plan, element->Name, name)) return;
  const std::string old = element->Name;
  list->Rename(list->IndexOf(element), name);
  // Placed things name their definitions: they follow the new name.
  const char *param = EditKind == kiItems ? "itemDef" : EditKind == kiMonsters ? "1monsterDef" : nullptr;
  std::vector<TRenameElementCommand::TFollower> followers;
  if (param && Maps) {
    auto follow = [&](const TMap *map, TListedItem *placed) {
      if (placed->Params->GetValue(param) != old) return;
      placed->Params->SetValue(param, name);
      placed->ParamChanged(param, name);
      followers.push_back({map, placed});
    };
    for (int m = 0; m < Maps->Count(); ++m) {
      TMap *map = Maps->Map(m);
      TItemList *placed = EditKind == kiItems ? map->Items.get() : map->Monsters.get();
      // The monsters' list holds monsters: read as placed things, not as items.
      for (int i = 0; i < placed->Count(); ++i) follow(map, static_cast<TListedItem *>(placed->Items(i)));
    }
    if (EditKind == kiMonsters && PlacedNPCs)
      for (int i = 0; i < PlacedNPCs->Count(); ++i) follow(nullptr, PlacedNPCs->NPC(i));
  }
  ApplyNameFollow(plan.Values, true);
  auto *step = new TRenameElementCommand(*this, list, element, old, param ? param : "", std::move(followers));
  const bool followed = !plan.Values.empty();
  step->FollowValues(std::move(plan.Values));
  RecordEdit(step);
  KeepRenamedNode(name);
  ComboBox1Change();
  if (followed) ListsChanged();
}

bool TForm1::AskNameFollow(const TNameFollowPlan &plan, const std::string &old, const std::string &name) {
  const QString shared =
      plan.SharedValues == 0
          ? QString()
          : QString("\n%1 value%2 in the game's shared library name%3 it too and stay%3 as %4.")
                .arg(plan.SharedValues)
                .arg(plan.SharedValues == 1 ? "" : "s")
                .arg(plan.SharedValues == 1 ? "s" : "")
                .arg(plan.SharedValues == 1 ? "it is" : "they are");
  if (plan.Values.empty()) {
    if (!shared.isEmpty()) SayWhy(shared.mid(1));
    return true;
  }
  const int n = int(plan.Values.size());
  const QString text = QString("%1 value%2 in %3 name%4 \"%5\". Rename it to \"%6\" and change %7 to the new name?")
                           .arg(n)
                           .arg(n == 1 ? "" : "s")
                           .arg(ToDisplay(NameFollowPlaces(plan.Values)))
                           .arg(n == 1 ? "s" : "")
                           .arg(ToDisplay(old), ToDisplay(name), QString(n == 1 ? "it" : "them")) +
                       shared;
  return DialogService::instance().MessageBox(this, DialogService::Confirmation, text,
                                              DialogService::Yes | DialogService::No) == DialogService::Yes;
}

void TForm1::KeepRenamedNode(const std::string &name) {
  // The kind change remembers the selected node's text: the new name, so the
  // rebuilt browser selects the renamed element again.
  if (QTreeWidgetItem *node = TreeView1->currentItem()) {
    const QSignalBlocker block(TreeView1);
    node->setText(0, ToDisplay(name));
  }
  if (EditKind >= 0 && EditKind < int(FLastNames.size())) FLastNames[size_t(EditKind)] = name;
}

void TForm1::ToolButton14Click() {
  // Its questions come between the parts of the change: no autosave meanwhile.
  TAutosave::THold hold;
  DialogService &dialogs = DialogService::instance();
  if (EditKind == kiMaps && EditorMode == TEditorMode::Lib) {
    SayWhy("Maps are removed in Edit mode (F5), where their files are.");
    return;
  }
  TListedItem *element = ManagedElement("remove");
  if (!element) return;
  if (EditKind == kiMaps && EditorMode == TEditorMode::Edit) {
    auto *map = static_cast<TMap *>(element);
    if (!map || !Maps || Maps->IndexOf(map) < 0 || RefuseReadOnly()) return;
    if (dialogs.MessageBox(this, DialogService::Warning,
                           "Are you sure, that you want to remove map " + ToDisplay(map->Name) + " from dik (no copy)?" +
                               UndoNotice,
                           DialogService::Yes | DialogService::No) != DialogService::Yes)
      return;
    // The file goes first: a file the disk keeps keeps its map too.
    const QString file = MapFileOf(*map);
    if (QFileInfo::exists(file) && !QFile::remove(file)) ThrowFileError("Cannot delete", file);
    emit ElementAboutToBeRemoved(map, true);
    Maps->Take(Maps->IndexOf(map)).reset();
    ComboBox1Change();
    if (!FMap) ShowMap(nullptr);
  } else if (EditorMode == TEditorMode::Lib || EditKind == kiNPCs) {
    TListedList *list = ListOfKind(EditKind);
    if (!list) return;
    if (dialogs.MessageBox(this, DialogService::Warning,
                           "Are you sure, that you want to remove " + ToDisplay(element->TypeName) + " " +
                               ToDisplay(element->Name) + " from database and all maps?" + UndoNotice,
                           DialogService::Yes | DialogService::No) != DialogService::Yes)
      return;
    const int position = list->IndexOf(element);
    emit ElementAboutToBeRemoved(element, true);
    if (IsCellLayerKind(EditKind)) {
      RemoveFromMaps(CellLayerOfKind(EditKind), position);
      // Cell bytes held by the history follow as the maps' did.
      if (FHistory) FHistory->LayerElementRemoved(CellLayerOfKind(EditKind), position);
    }
    std::unique_ptr<TLoadSaveItem> gone = list->Take(position);
    // Items placed from a removed definition take the form loading gives them.
    if (EditKind == kiItems && Maps)
      for (int m = 0; m < Maps->Count(); ++m) {
        TItemList &items = *Maps->Map(m)->Items;
        for (int i = 0; i < items.Count(); ++i)
          if (TItem *item = items.Item(i); item->Def == element) item->ParamChanged("itemDef", item->Params->GetValue("itemDef"));
      }
    if (EditKind == kiItems && FHistory) FHistory->ItemDefRemoved(element);
    gone.reset();
    ComboBox1Change();
  }
  RefreshMapList();
}

bool TForm1::SaveProject() {
  // A value still being typed is part of what the designer saves.
  if (!CommitGridEdit()) return false;
  if (FLoadFailed || !FReady) {
    ReportError(FLoadFailed ? QStringLiteral("The project was not loaded completely, so it is not saved: "
                                             "the files on disk stay as they are.")
                            : QStringLiteral("The project is still loading."));
    return false;
  }
  if (RefuseReadOnly()) return false;
  const bool ok = Guard([this] {
    // 1.
    if (frmLogo) {
      frmLogo->show();
      frmLogo->ShowStatus("saving");
    }
    // 2.
    if (frmCodeEdit) frmCodeEdit->StoreCode();
    // 3.
    FModified = false;
    // 4.
    StoreTable();
    // 5. One save batch: the whole save is made durable with one sync.
    TSaveBatch batch;
    SaveDefs(ProjectDir + "def/");
    // A library-only run edits the shared library: no maps or placed NPCs go
    // into the data folder.
    if (!FLibraryOnly) SaveMaps(ProjectDir + "maps/");
    batch.Commit();
    // What is on disk now is the history's saved state.
    FOutsideEdits = false;
    if (FHistory) FHistory->MarkClean();
    // The autosave of what is now saved goes.
    if (FAutosave) FAutosave->Saved();
    // The next keystroke in the code editor is a change again.
    if (frmCodeEdit && frmCodeEdit->MemoEx1) frmCodeEdit->MemoEx1->document()->setModified(false);
    // 6.
    if (frmLogo) frmLogo->hide();
  });
  if (!ok) {
    // What was not written is still unsaved: the close question stays armed,
    // and no state of the history matches the files any more.
    FModified = true;
    if (FHistory) FHistory->ForgetClean();
    if (frmLogo) frmLogo->hide();
  }
  return ok;
}

bool TForm1::FormCloseQuery() {
  // A value still being typed counts as a change to save (or is refused, and
  // the window stays).
  if (!FLoadFailed && !CommitGridEdit()) return false;
  const bool close = [this] {
    if (!FModified || FLoadFailed) return true;
    int answer = DialogService::Cancel;
    if (!Guard([&] {
          answer = DialogService::instance().MessageBox(this, DialogService::Confirmation, "Save changes?",
                                                        DialogService::Yes | DialogService::No | DialogService::Cancel);
        }))
      return false;
    if (answer == DialogService::Yes) return SaveProject();
    if (answer != DialogService::No) return false;
    // Given up: files undone steps took away go back as the last save left them.
    return !FHistory || Guard([this] { FHistory->RestoreSavedFiles(); });
  }();
  // A clean end: what was not saved was given up, so its autosave goes.
  if (close && FAutosave) FAutosave->EndCleanly();
  return close;
}
