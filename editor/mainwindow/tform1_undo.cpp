// Undo and redo: the project's history, its menu entries and buttons, the
// keys the code editor keeps for its own undo, and showing what a step changed.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>
#include <memory>

#include "defs/startupglobals.h"
#include "mainwindow/tedithistory.h"
#include "mainwindow/tgridcommands.h"
#include "mainwindow/tform1.h"
#include "mainwindow/tmapcanvas.h"
#include "mainwindow/tmapcommands.h"
#include "platform/registrystore.h"
#include "platform/textcodec.h"
#include "script/codeeditsource.h"
#include "script/tfrmcodeedit.h"
#include "windows/editorwindows.h"
#include "startup/tfrmconfig.h"
#include "world/dataset.h"
#include "world/elementkinds.h"
#include "world/tmap.h"
#include "world/tplaced.h"

namespace {
// The code editor keeps Ctrl+Z, Ctrl+Shift+Z and Ctrl+Y for its own undo
// while it has the focus; the window's entries get them everywhere else.
class TCodeEditorUndoKeys : public QObject {
public:
  using QObject::QObject;

protected:
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::ShortcutOverride && event->type() != QEvent::KeyPress) return false;
    auto *k = static_cast<QKeyEvent *>(event);
    const QKeySequence pressed(k->keyCombination());
    const bool undo = pressed == QKeySequence(Qt::CTRL | Qt::Key_Z);
    const bool redo = pressed == QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z) || pressed == QKeySequence(Qt::CTRL | Qt::Key_Y);
    if (!undo && !redo) return false;
    auto *edit = qobject_cast<QPlainTextEdit *>(watched);
    if (!edit) return false;
    if (event->type() == QEvent::ShortcutOverride) {
      // Accepted here, the key goes to the editor instead of the window's shortcut.
      event->accept();
      return true;
    }
    if (edit->isReadOnly()) return true;
    if (undo) edit->undo();
    else edit->redo();
    return true;
  }
};
}  // namespace

void TForm1::BuildHistory() {
  FHistory = new TEditHistory(this);
  RegistryStore reg;
  const int megabytes = reg.ReadInteger(TfrmConfig::RegistrySection, "undoMemoryMB", 64);
  FHistory->SetLimit(size_t(std::clamp(megabytes, 1, 4096)) << 20);

  Edit1 = new QMenu("&Edit", this);
  menuBar()->insertMenu(EditMode1->menuAction(), Edit1);
  Undo1 = Edit1->addAction(QIcon(":/icons/undo.svg"), "Undo");
  Undo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z));
  Redo1 = Edit1->addAction(QIcon(":/icons/redo.svg"), "Redo");
  Redo1->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), QKeySequence(Qt::CTRL | Qt::Key_Y)});
  for (QAction *a : {Undo1, Redo1}) {
    a->setShortcutContext(Qt::WindowShortcut);
    addAction(a);
  }
  auto button = [this](const char *name, QAction *action) {
    auto *b = new QToolButton(ToolBar2);
    b->setObjectName(name);
    b->setDefaultAction(action);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::TabFocus);
    ToolBar2->addWidget(b);
    return b;
  };
  ToolButton54 = button("ToolButton54", Undo1);
  ToolButton55 = button("ToolButton55", Redo1);

  connect(Undo1, &QAction::triggered, this, [this] { Guard([this] { UndoClick(); }); });
  connect(Redo1, &QAction::triggered, this, [this] { Guard([this] { RedoClick(); }); });
  connect(FHistory, &TEditHistory::Changed, this, &TForm1::UpdateUndoActions);
  // Back at the saved state nothing is left to save, unless a change the
  // history does not hold was made.
  connect(FHistory->Stack(), &QUndoStack::cleanChanged, this, [this](bool clean) {
    FModified = !clean || FOutsideEdits;
    if (FModified || !Maps) return;
    // Every map is as its file is: the browser's unsaved marks go too.
    for (int i = 0; i < Maps->Count(); ++i) Maps->Map(i)->Modified = false;
    TreeView1->viewport()->update();
  });
  UpdateUndoActions();
}

void TForm1::UpdateUndoActions() {
  if (!FHistory || !Undo1) return;
  const QString undo = UndoText(*FHistory), redo = RedoText(*FHistory);
  Undo1->setText(undo);
  Redo1->setText(redo);
  Undo1->setEnabled(FHistory->CanUndo());
  Redo1->setEnabled(FHistory->CanRedo());
  for (auto [b, text] : {std::pair{ToolButton54, undo}, std::pair{ToolButton55, redo}}) {
    b->setToolTip(text);
    b->setAccessibleName(text);
  }
}

void TForm1::WatchCodeEditor() {
  if (!frmCodeEdit || !frmCodeEdit->MemoEx1) return;
  frmCodeEdit->MemoEx1->installEventFilter(new TCodeEditorUndoKeys(this));
  // Typing adds to the document's undo history. Loading an event does not,
  // though the document passes through "modified" while its text is replaced.
  // The typed code becomes a step when it is stored; until then the project
  // has unsaved work and its map is one the autosave takes.
  connect(frmCodeEdit->MemoEx1->document(), &QTextDocument::undoCommandAdded, this, [this] {
    FModified = true;
    if (TMap *map = MapOfOwner(frmCodeEdit->CurrentElement)) map->Modified = true;
  });
  // What the code editor changes in an event list (code stored, an event
  // added, renamed or removed) is a step, as a grid edit of the events is.
  frmCodeEdit->Links.Edit = [this](const TCodeEditLinks::TEventEdit &edit, const std::function<void()> &change) {
    auto *owner = dynamic_cast<TListedItem *>(edit.Element);
    // Inside a grid step (an event opened through "...") the change is that step's.
    if (FGridStep || !FHistory || FHistory->Replaying() || !owner || !edit.Events) {
      change();
      if (!FGridStep && !(FHistory && FHistory->Replaying())) MarkOutsideEdit(MapOfOwner(edit.Element));
      return;
    }
    // A map's event names carry their place: the step shows the grid there.
    std::string suffix;
    const std::string &named = edit.After.empty() ? edit.Before : edit.After;
    if (dynamic_cast<TMap *>(owner))
      if (const size_t open = named.find('['); open != std::string::npos) suffix = named.substr(open);
    auto row = [&suffix](const std::string &name) {
      return !suffix.empty() && name.size() >= suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0
                 ? name.substr(0, name.size() - suffix.size())
                 : name;
    };
    auto step = std::make_unique<TGridCommand>(*this, owner, edit.Events, true, suffix, EditKind);
    try {
      change();
    } catch (...) {
      // Whatever it changed before it failed is not in the history.
      if (step->Finish(QString(), std::string(), std::string())) MarkOutsideEdit();
      throw;
    }
    if (step->Finish(edit.Text, row(edit.Before), row(edit.After))) RecordEdit(step.release());
  };
}

bool TForm1::CodeEditorHasFocus() const {
  QWidget *focus = QApplication::focusWidget();
  return frmCodeEdit && focus && (focus == frmCodeEdit || frmCodeEdit->isAncestorOf(focus) || focus == frmCodeEdit->MemoEx1);
}

void TForm1::UndoClick() {
  // A value still being typed is posted first: it is the newest step.
  if (!CommitGridEdit()) return;
  PostOrDropRow();
  if (frmCodeEdit) frmCodeEdit->StoreCode();
  FDragPlaced = nullptr;
  FSizedMonster = nullptr;
  FHistory->Undo();
}

void TForm1::RedoClick() {
  if (!CommitGridEdit()) return;
  PostOrDropRow();
  if (frmCodeEdit) frmCodeEdit->StoreCode();
  FDragPlaced = nullptr;
  FSizedMonster = nullptr;
  FHistory->Redo();
}

void TForm1::RecordEdit(TEditCommand *command) {
  if (!FHistory) {
    delete command;
    return;
  }
  FHistory->Push(command);
  FModified = true;
}

void TForm1::MarkOutsideEdit(TMap *map) {
  FOutsideEdits = true;
  FModified = true;
  if (map) map->Modified = true;
}

void TForm1::RecordCellEdit(TMap *map, int x, int y, const TMapCell &before, bool cleared) {
  const TMapCell &after = map->Cell(x, y);
  if (std::equal(std::begin(before.Wall), std::end(before.Wall), std::begin(after.Wall)) &&
      before.Floor == after.Floor && before.Ceiling == after.Ceiling && before.Object == after.Object &&
      before.Orientation == after.Orientation)
    return;
  auto *c = new TCellsCommand(*this, map, EditKind, FStroke, cleared);
  c->Add(x, y, before, after);
  RecordEdit(c);
}

void TForm1::LetGoOf(TListedItem *thing) {
  // Rows being typed belong to the step before this one.
  PostOrDropRow();
  if (!thing) return;
  if (FDragPlaced == thing) FDragPlaced = nullptr;
  if (FSizedMonster == thing) FSizedMonster = nullptr;
  if (frmCodeEdit && frmCodeEdit->CurrentElement == thing) ReleaseCodeEditor();
  if (FCurrent == thing || FEdited == thing) SelectElement(FMap);
}

namespace {
// Refills the grid's table from its lists: a step changed them underneath.
void ReloadGrid(TForm1 &f) {
  TParList *shown = f.EventsPage() ? f.FEvents : f.FParams;
  TTableUpdate update(f.tblMain);
  if (shown) shown->ToTableAt(f.tblMain, PositionSuffix);
  else f.tblMain.EmptyTable();
  f.FTableEdited = false;
  f.UpdateGridState();
}
}  // namespace

void TForm1::ListChanged(TParList *list) {
  if (list && (EventsPage() ? FEvents : FParams) == list) ReloadGrid(*this);
}

void TForm1::ListsChanged() {
  PostOrDropRow();
  ReloadGrid(*this);
}

void TForm1::RevealMapCell(TMap *map, int kind, int x, int y, int side) {
  if (!map || !Maps || Maps->IndexOf(map) < 0) return;
  if (EditorMode == TEditorMode::Lib) {
    LibEditmode1->setChecked(false);
    ToolButton16Click();
  }
  if (kind >= kiWalls && kind <= kiNPCs && kind != EditKind) SelectKind(kind);
  if (map != FMap) ShowMap(map);
  const int oldX = map->CursorX, oldY = map->CursorY;
  map->CursorX = std::clamp(x, 0, std::max(0, map->SizeX - 1));
  map->CursorY = std::clamp(y, 0, std::max(0, map->SizeY - 1));
  if (side >= 0) map->CursorSide = side;
  RedrawCell(oldX, oldY);
  RedrawCursorCell();
  if (EditKind >= kiItems) RefreshElementList();
  // The grid shows the cursor cell's rows, read again from the lists.
  TParList *events = FEdited == map || !FEvents ? map->Events.get() : FEvents;
  ShowParameters(FEdited == map || !FParams ? map->Params.get() : FParams, events, CursorSuffix());
  ReloadGrid(*this);
  const int c = 13 * MapZoom;
  if (ScrollBox2->widget())
    ScrollBox2->ensureVisible(Image1->x() + map->CursorX * c + c / 2, Image1->y() + (map->SizeY - 1 - map->CursorY) * c + c / 2,
                              c * 2, c * 2);
  UpdateStatusFields();
}

void TForm1::RevealElement(TListedItem *element) {
  if (!element) return;
  TListedList *owner = element->OwnerList;
  if (!owner || owner->IndexOf(element) < 0) return;
  if (auto *map = dynamic_cast<TMap *>(element)) {
    if (EditorMode == TEditorMode::Lib) {
      LibEditmode1->setChecked(false);
      ToolButton16Click();
    }
    if (map != FMap) ShowMap(map);
    else SelectElement(map);
  } else if (Maps && (dynamic_cast<TItem *>(element) || dynamic_cast<TMonster *>(element)) && owner != PlacedNPCs.get()) {
    // A thing placed on a map: its map shows it, the element list holds it.
    TMap *map = nullptr;
    for (int i = 0; i < Maps->Count() && !map; ++i)
      if (Maps->Map(i)->Items.get() == owner || Maps->Map(i)->Monsters.get() == owner) map = Maps->Map(i);
    if (map != FMap) return;
    SelectElement(element);
    for (int i = 0; i < ListBox2->count(); ++i)
      if (ListBox2->item(i)->data(Qt::UserRole).value<void *>() == element) ListBox2->setCurrentRow(i);
  } else {
    // A library element (or an NPC): its kind in the browser, the element selected.
    int kind = -1;
    for (int k = kiWalls; k <= kiNPCs && kind < 0; ++k)
      if (ListOfKind(k) == owner) kind = k;
    if (kind < 0) return;
    if (kind != kiNPCs && EditorMode != TEditorMode::Lib && !FLibraryOnly) {
      LibEditmode1->setChecked(true);
      ToolButton16Click();
    }
    if (kind != EditKind) SelectKind(kind);
    SelectNodeByText(ToDisplay(element->Name));
    if (FCurrent != element) SelectElement(element);
  }
  ReloadGrid(*this);
}
