// What the undo steps see of the window (TEditView), and the one notice of a
// map or element about to leave its list, which every part of the window that
// may point at it answers.
#include <QAction>
#include <QScrollArea>
#include <QTabBar>
#include <QTreeWidget>

#include "defs/propertiestable.h"
#include "defs/startupglobals.h"
#include "mainwindow/tedithistory.h"
#include "mainwindow/tform1.h"
#include "mainwindow/tmapcanvas.h"
#include "mainwindow/tmapcommands.h"
#include "mainwindow/tminimapdock.h"
#include "platform/textcodec.h"
#include "platform/textutil.h"
#include "script/tfrmcodeedit.h"
#include "windows/editorwindows.h"
#include "world/dataset.h"
#include "world/elementkinds.h"
#include "world/tmap.h"
#include "world/tmapevents.h"
#include "world/tplaced.h"

namespace {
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

// `thing` is `gone` or lies on it (a map's items and monsters go with it).
bool PartOf(const TListedItem *thing, const TListedItem *gone) {
  if (!thing || !gone) return false;
  if (thing == gone) return true;
  auto *map = dynamic_cast<const TMap *>(gone);
  auto *placed = const_cast<TListedItem *>(thing);
  return map && (map->Items->IndexOf(placed) >= 0 || map->Monsters->IndexOf(placed) >= 0);
}

bool PartOf(const TParList *list, const TListedItem *gone) {
  if (!list || !gone) return false;
  if (list == gone->Params.get() || list == gone->Events.get()) return true;
  if (auto *map = dynamic_cast<const TMap *>(gone))
    for (const TItemList *things : std::initializer_list<const TItemList *>{map->Items.get(), map->Monsters.get()})
      for (int i = 0; i < things->Count(); ++i)
        if (list == things->Item(i)->Params.get() || list == things->Item(i)->Events.get()) return true;
  return false;
}
}  // namespace

// ---------------------------------------------------------------- removal notice

void TForm1::ConnectRemovalNotice() {
  // The code editor stores what it shows and lets go of it.
  connect(this, &TForm1::ElementAboutToBeRemoved, this, [this](TListedItem *gone, bool) {
    if (frmCodeEdit && (PartOf(dynamic_cast<TListedItem *>(frmCodeEdit->CurrentElement), gone) || PartOf(frmCodeEdit->CurrentEvents, gone)))
      ReleaseCodeEditor();
  });
  // The grid: a row being typed belongs to the steps before; the lists go.
  connect(this, &TForm1::ElementAboutToBeRemoved, this, [this](TListedItem *gone, bool forGood) {
    if (!forGood) PostOrDropRow();
    if (PartOf(FParams, gone) || PartOf(FEvents, gone)) {
      FParams = nullptr;
      FEvents = nullptr;
      tblMain.EmptyTable();
    }
  });
  // The browser's selection.
  connect(this, &TForm1::ElementAboutToBeRemoved, this, [this](TListedItem *gone, bool) {
    if (PartOf(FCurrent, gone)) FCurrent = nullptr;
    if (PartOf(FEdited, gone)) FEdited = nullptr;
  });
  // The canvas: its map, and a drag on something that goes.
  connect(this, &TForm1::ElementAboutToBeRemoved, this, [this](TListedItem *gone, bool) {
    if (FMap == gone) FMap = nullptr;
    if (PartOf(FDragPlaced, gone)) FDragPlaced = nullptr;
    if (PartOf(FSizedMonster, gone)) FSizedMonster = nullptr;
  });
  // The history: a removal for good ends every step that worked on it. A step
  // taking out what it made keeps the others, which may bring it back.
  connect(this, &TForm1::ElementAboutToBeRemoved, this, [this](TListedItem *gone, bool forGood) {
    if (!forGood) return;
    MarkOutsideEdit();
    if (FHistory) FHistory->Forget(gone);
  });
}

void TForm1::AboutToRemove(TListedItem *element) { emit ElementAboutToBeRemoved(element, false); }

// ---------------------------------------------------------------- the view of the steps

TMap *TForm1::ShownMap() const { return FMap == FEmptyMap.get() ? nullptr : FMap; }

void TForm1::RedrawCells(const TMap *map, int x1, int y1, int x2, int y2) {
  if (map && map == FMap) DrawMapRect(x1, y1, x2, y2);
}

void TForm1::RedrawMap(const TMap *map) {
  if (!map || map == FMap) RedrawCanvas();
}

void TForm1::PicturesChanged(bool palette) {
  if (palette) {
    BuildPaletteImages();
    // The cached renderings hold the other colour.
    ApplyZoomToLibraries();
  } else {
    RedrawCanvas();
  }
  // Maps and browser lines draw from the renderings just made.
  Image1->update();
  TreeView1->viewport()->update();
  // The overview draws the map in the palette's colours too.
  if (FOverview) FOverview->View()->MapChanged();
}

void TForm1::ValuesChanged() {
  UpdatePreview();
  RedrawCursorCell();
  if (EditorMode == TEditorMode::Edit && EditKind == kiItems) RefreshElementList();
}

void TForm1::RefreshPlacedList() { RefreshElementList(); }

void TForm1::ResizeMap(TMap *map, int width, int height) {
  if (map == FMap) ResizeMap(width, height);
  else map->Resize(width, height);
}

void TForm1::ReleaseList(TParList *list) {
  PostOrDropRow();
  if ((EventsPage() ? FEvents : FParams) == list) FTableEdited = false;
}

void TForm1::LeaveLibMode() {
  if (EditorMode != TEditorMode::Lib) return;
  LibEditmode1->setChecked(false);
  ToolButton16Click();
}

void TForm1::RevealLibraryPosition(int position) { SelectNodeByIndex(position); }

void TForm1::RevealList(TListedList *list, TListedItem *element) {
  int kind = 0;
  bool lib = false;
  if (!KindOfList(list, kind, lib)) return;
  if (FLibraryOnly && !lib) return;
  if (lib != (EditorMode == TEditorMode::Lib)) {
    LibEditmode1->setChecked(lib);
    ToolButton16Click();
  }
  // The tree is built again: a name or an entry changed.
  if (kind != EditKind) SelectKind(kind);
  else ComboBox1Change();
  if (list == Maps.get()) {
    RefreshMapList();
    // The shown map went: the canvas shows the empty view.
    if (!FMap) ShowMap(nullptr);
  }
  if (!element || list->IndexOf(element) < 0) return;
  SelectNodeByText(ToDisplay(element->Name));
  if (list != Maps.get()) RevealElement(element);
}

void TForm1::RevealRowOnMap(const TRowPlace &place) {
  LeaveLibMode();
  TMap *map = place.Map;
  if (place.Owner != map) {
    // A placed thing: its map at its cell, the thing selected in the element list.
    int x = 0, y = 0;
    bool monster = false;
    if (auto *m = dynamic_cast<TMonster *>(place.Owner)) {
      x = m->Area.Left, y = m->Area.Top, monster = true;
    } else if (auto *item = dynamic_cast<TItem *>(place.Owner)) {
      x = item->X, y = item->Y;
    }
    RevealMapCell(map, monster ? kiMonsters : kiItems, x, y, -1);
    RevealElement(place.Owner);
    return;
  }
  if (place.Kind >= kiMaps && place.Kind <= kiNPCs && place.Kind != EditKind) SelectKind(place.Kind);
  // The maps kind lists the maps in the browser: the map's node goes with it.
  if (EditKind == kiMaps && EditorMode == TEditorMode::Edit) {
    const QTreeWidgetItem *node = TreeView1->currentItem();
    if (!node || node->text(0).compare(ToDisplay(map->Name), Qt::CaseInsensitive) != 0) SelectNodeByText(ToDisplay(map->Name));
  }
  int x = map->CursorX, y = map->CursorY, side = -1;
  if (!EventCell(place.Suffix, x, y, side)) side = -1;
  RevealMapCell(map, place.Kind, x, y, side);
  // The grid shows the map's lists at the step's place.
  auto shown = [&] { return FParams == map->Params.get() && FEvents == map->Events.get() && PositionSuffix == place.Suffix; };
  if (!shown()) SelectElement(map);
  if (!shown()) ShowParameters(map->Params.get(), map->Events.get(), place.Suffix);
}

void TForm1::RevealRow(const TRowPlace &place, const std::string &row, bool parent) {
  if (place.Map) RevealRowOnMap(place);
  else RevealElement(place.Owner);
  // A parent moved the element's node: the browser is built again from the
  // lists, with the element selected.
  if (parent && !place.Map && (EditKind == kiMonsters || EditKind == kiNPCs) && FCurrent == place.Owner) {
    RebuildTree();
    SelectNodeByText(ToDisplay(place.Owner->Name));
    if (FCurrent != place.Owner) SelectElement(place.Owner);
  }
  const int page = place.Events ? 1 : 0;
  if (TabControl1->currentIndex() != page) TabControl1->setCurrentIndex(page);
  ShowGridRow(place, row);
}

void TForm1::ShowGridRow(const TRowPlace &place, const std::string &row) {
  if (row.empty() || (EventsPage() ? FEvents : FParams) != place.List || PositionSuffix != place.Suffix) return;
  TPropertiesTable &t = tblMain;
  int grp = -1;
  for (int i = 0; i < t.TotalCount() && grp < 0; ++i)
    if (SameText(t.StoredRow(i).name, row)) grp = t.StoredRow(i).grp;
  // A row only the table held (added and not yet given a value) comes back empty.
  if (grp < 0 && row[0] != '#' && row[0] != '+') {
    TTableUpdate update(t);
    t.AppendRecord(row, std::string());
    grp = 0;
  }
  if (grp > 0 && grp != FOpenGroup) {
    FOpenGroup = grp;
    t.Refresh();
  }
  t.LocateName(row, true);
}
