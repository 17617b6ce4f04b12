// The lists behind the properties grid: which parameter and event lists it
// shows, at which place, and writing the table back into them.
#include <QLabel>
#include <QTabBar>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>

#include "defs/startupglobals.h"
#include "mainwindow/tform1.h"
#include "world/tmapevents.h"
#include "platform/textcodec.h"
#include "script/paramtablemodel.h"
#include "script/tfrmcodeedit.h"
#include "startup/editorwindows.h"
#include "world/elementkinds.h"
#include "world/tlisteditem.h"

std::string PositionSuffix;

bool TForm1::EventsPage() const { return TabControl1->currentIndex() == 1; }

void TForm1::ShowParameters(TParList *params, TParList *events, const std::string &suffix) {
  // A nested call (a hook run while the table is refilled) does nothing.
  if (FShowingParameters) return;
  FShowingParameters = true;
  struct Reset {
    bool &flag;
    ~Reset() { flag = false; }
  } reset{FShowingParameters};
  // 1. Stores the code being edited.
  if (frmCodeEdit) frmCodeEdit->SelectEvent();
  // 2.
  TTableUpdate update(tblMain);
  // 3. The table holds the active page's list alone.
  TParList *shown = EventsPage() ? events : params;
  TParList *before = EventsPage() ? FEvents : FParams;
  if (shown != before || suffix != PositionSuffix) {
    StoreTableInto(before);
    if (shown) {
      PositionSuffix = suffix;
      shown->ToTableAt(tblMain, suffix);
    } else {
      tblMain.EmptyTable();
    }
    FTableEdited = false;
  }
  // 4.
  FParams = params;
  FEvents = events;
  // 5.
  UpdateGridState();
}

void TForm1::UpdateGridState() {
  // Library definitions are read-only in Edit mode, shared elements in Lib mode.
  bool readOnly = false;
  if (EditorMode == 0 && FParams) {
    std::string upper = FParams->TypeName;
    for (char &c : upper) c = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
    readOnly = upper.find("DEF") != std::string::npos;
  } else if (EditorMode == 2) {
    TListedList *list = ListOfKind(EditKind);
    const int index = SelectedIndex();
    if (list && index >= 0 && index < list->Count()) readOnly = list->Item(index)->Shared;
  }
  QPalette pal = XDBGrid1->palette();
  pal.setColor(QPalette::Base, readOnly ? palette().color(QPalette::Button) : palette().color(QPalette::Base));
  XDBGrid1->setPalette(pal);
  XDBGrid1->setProperty("readOnly", readOnly);
  for (QToolButton *b : {ToolButton1, ToolButton2, ToolButton4}) b->setEnabled(!readOnly);
  StaticText1->setText(ToDisplay((FEvents ? FEvents->TypeName : std::string()) + " " + PositionSuffix));
}

void TForm1::TabControl1Change(int page) {
  if (tblMain.Editing()) tblMain.Post();
  {
    const QSignalBlocker block(TabControl1);
    TabControl1->setCurrentIndex(page);
  }
  TTableUpdate update(tblMain);
  if (page == 1) {
    StoreTableInto(FParams);
    if (FEvents) FEvents->ToTableAt(tblMain, PositionSuffix);
    else tblMain.EmptyTable();
    if (frmCodeEdit) frmCodeEdit->MirrorTable = &tblMain;
  } else {
    StoreTableInto(FEvents);
    if (frmCodeEdit) {
      frmCodeEdit->StoreCode();
      frmCodeEdit->MirrorTable = nullptr;
    }
    if (FParams) FParams->ToTableAt(tblMain, PositionSuffix);
    else tblMain.EmptyTable();
  }
  FTableEdited = false;
  UpdateGridState();
}

void TForm1::StoreTable() { StoreTableInto(EventsPage() ? FEvents : FParams); }

void TForm1::StoreTableInto(TParList *list) {
  // A row still being edited counts as an edit.
  if (tblMain.Editing()) tblMain.Post();
  if (!list || !FTableEdited) return;
  TTableUpdate update(tblMain);
  list->FromTableAt(tblMain, PositionSuffix);
  FTableEdited = false;
}
