// The properties grid: which parameter and event lists it shows, at which
// place, writing the table back into them, the row checks, the value choosers
// and adding, renaming and removing rows.
#include <QAccessible>
#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QAction>
#include <algorithm>
#include <utility>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "defs/fields.h"
#include "defs/startupglobals.h"
#include "defs/valuedefs.h"
#include "mainwindow/tform1.h"
#include "mainwindow/tgridcommands.h"
#include "mainwindow/tedithistory.h"
#include "world/dataset.h"
#include "world/textform.h"
#include "mainwindow/tfrmexpandededit.h"
#include "mainwindow/tpropertiesgrid.h"
#include "platform/dialogservice.h"
#include "platform/textcodec.h"
#include "platform/textutil.h"
#include "script/codeeditsource.h"
#include "script/tfrmcodeedit.h"
#include "windows/editorwindows.h"
#include "world/elementkinds.h"
#include "world/tlisteditem.h"
#include "world/tmap.h"
#include "world/tmapevents.h"
#include "world/tplaced.h"

std::string PositionSuffix;

namespace {

// The text form ends a token at byte 0xAB; a value holding it cannot be saved.
// One place, so the text conversion's own check can take over.
bool StorableText(const std::string &bytes) { return bytes.find('\xAB') == std::string::npos; }


bool IsHeaderName(const std::string &name) { return !name.empty() && name[0] == '+'; }

// The field kind of a row: parameters from the parameters section, events from
// the events section, both under the key of the place.
TField *FindField(const TParList *list, const std::string &place, const std::string &name, bool events) {
  if (!ValList || !list) return nullptr;
  const std::string key = list->DefinitionKey(place);
  if (!events) return ValList->GetField(key, name);
  TDefValue *def = ValList->GetDefValue(key);
  return def ? def->EventFields.Find(name) : nullptr;
}

// A whole number as the text form writes it, or nothing.
bool ToInt(const std::string &text, int &out) {
  bool ok = false;
  const int v = QString::fromStdString(text).trimmed().toInt(&ok);
  if (ok) out = v;
  return ok;
}

// Enter and Escape in the grid when no cell editor has them; Ctrl+Enter is "...".
class TGridKeys : public QObject {
public:
  explicit TGridKeys(TForm1 *form) : QObject(form), FForm(form) {}
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::KeyPress) return false;
    // Keys a cell editor passed on are its own: it commits or reverts itself.
    const int row = FForm->tblMain.RecNo();
    if (row >= 0 && FForm->XDBGrid1->indexWidget(FForm->GridModel->index(row, TPropertiesGridModel::ColValue)))
      return false;
    auto *k = static_cast<QKeyEvent *>(event);
    const bool enter = k->key() == Qt::Key_Return || k->key() == Qt::Key_Enter;
    if (enter && (k->modifiers() & Qt::ControlModifier)) {
      FForm->Guard([this] { FForm->XDBGrid1EditButtonClick(FForm->tblMain.RecNo()); });
      return true;
    }
    if (enter && k->modifiers() == Qt::NoModifier) {
      FForm->Guard([this] { FForm->XDBGrid1KeyPress(); });
      return true;
    }
    if (k->key() == Qt::Key_Escape && FForm->tblMain.Editing()) {
      FForm->Guard([this] { FForm->tblMain.Cancel(); });
      return true;
    }
    (void)watched;
    return false;
  }

private:
  TForm1 *FForm;
};

// The ways out of the grid, for its cells and its cell editors alike: Tab
// past the last cell (Shift+Tab before the first) and Ctrl+Tab leave it, a
// value being typed going in first; Escape with nothing to revert gives the
// keyboard to the map.
class TGridExits : public QObject {
public:
  explicit TGridExits(TForm1 *form) : QObject(form), FForm(form) {}
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::KeyPress) return false;
    QTableView *grid = FForm->XDBGrid1;
    auto *w = qobject_cast<QWidget *>(watched);
    if (!w || !grid || (w != grid && !grid->isAncestorOf(w)) || w != QApplication::focusWidget()) return false;
    auto *k = static_cast<QKeyEvent *>(event);
    const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
    const bool tab = k->key() == Qt::Key_Tab || k->key() == Qt::Key_Backtab;
    const bool back = k->key() == Qt::Key_Backtab || (mods & Qt::ShiftModifier);
    if (tab && !(mods & (Qt::AltModifier | Qt::MetaModifier))) {
      const QModelIndex at = grid->currentIndex();
      const QAbstractItemModel *m = grid->model();
      const bool ctrl = mods & Qt::ControlModifier;
      const bool edge = !at.isValid() || !m || m->rowCount() == 0 ||
                        (back ? at.row() == 0 && at.column() == 0
                              : at.row() == m->rowCount() - 1 && at.column() == m->columnCount() - 1);
      if (!ctrl && !edge) return false;
      bool committed = true;
      FForm->Guard([&] { committed = FForm->CommitGridEdit(); });
      if (committed) FForm->Guard([&] { FForm->LeaveGrid(!back); });
      return true;
    }
    if (k->key() == Qt::Key_Escape && mods == Qt::NoModifier && w == grid && !FForm->tblMain.Editing()) {
      const int row = FForm->tblMain.RecNo();
      if (row >= 0 && grid->indexWidget(FForm->GridModel->index(row, TPropertiesGridModel::ColValue))) return false;
      FForm->Guard([this] { FForm->FocusMapKeys(); });
      return true;
    }
    return false;
  }

private:
  TForm1 *FForm;
};

// One grid edit as one step: opened before the edit unless a handler around
// it holds one already, recorded by Finish, dropped when the edit breaks off.
class TGridStepScope {
public:
  explicit TGridStepScope(TForm1 &form) : F(form), FOwn(form.BeginGridStep()) {}
  ~TGridStepScope() {
    if (FOwn) F.DropGridStep();
  }
  TGridStepScope(const TGridStepScope &) = delete;
  TGridStepScope &operator=(const TGridStepScope &) = delete;
  bool Owns() const { return FOwn; }
  void Finish(const QString &text, const std::string &rowBefore, const std::string &rowAfter, bool keep = false) {
    if (!FOwn) return;
    FOwn = false;
    F.EndGridStep(text, rowBefore, rowAfter, keep);
  }

private:
  TForm1 &F;
  bool FOwn;
};

}  // namespace

// The page whose list the table holds: while the tab bar announces a new page
// the table still holds the old one.
TextForm TForm1::RowsForm() const {
  // Maps and the things placed on them are stored length-prefixed; libraries,
  // names and game parameters in the text form.
  return StoredTextForm(FEdited ? FEdited : FCurrent);
}

bool TForm1::EventsPage() const { return FTablePage == 1; }

void TForm1::SetupGridTable() {
  tblMain.SortFields = "NAME";
  // Headers always pass; grouped rows only while their group is unfolded.
  tblMain.SetOnFilterRecord([this](const TTableRow &row) {
    return row.grp == 0 || row.grp == FOpenGroup || IsHeaderName(row.name);
  });
  tblMain.OnBeforePost = [this](TPropertiesTable &) {
    bool ok = true;
    Guard([this, &ok] { ok = tblMainBeforePost(); });
    return ok;
  };
  tblMain.OnAfterPost = [this](TPropertiesTable &) { Guard([this] { tblMainAfterPost(); }); };
  tblMain.OnDataChange = [this](TPropertiesTable &) { Guard([this] { DataSource1DataChange(); }); };
  FExpandedEdit = [this](const QString &text, bool readOnly) {
    TfrmExpandedEdit window(this);
    window.Memo1->setReadOnly(readOnly);
    // What may be typed follows the file the value is stored in.
    return window.Execute(text, RowsForm());
  };

  GridModel->ValueEditable = [this](int row) {
    if (row < 0 || row >= tblMain.RecordCount()) return false;
    if (IsHeaderName(tblMain.ShownRow(row).name)) return false;
    return EventsPage() || !FGridReadOnly;
  };
  GridModel->FormOfRows = [this] { return RowsForm(); };
  GridModel->Refused = [this](const QString &message, const QString &typed) {
    FCellRefused = true;
    DialogService::instance().ShowError(this, message);
    ReopenCellEditor(typed);
  };
  GridModel->Committed = [this] {
    Guard([this] {
      if (tblMain.Editing() && !tblMain.Post()) {
        FCellRefused = true;
        ReopenCellEditor();
      }
    });
  };
  GridModel->Reverted = [this] {
    Guard([this] {
      if (tblMain.Editing()) tblMain.Cancel();
    });
  };
  GridDelegate->EditorFor = [this](int row) { return ValueEditorFor(row); };
  GridDelegate->EllipsisClicked = [this](int row) { Guard([this, row] { XDBGrid1EditButtonClick(row); }); };

  // The grid's current row is the table's current row.
  connect(GridModel, &TPropertiesGridModel::tableReset, this, [this] {
    SyncGridToTable();
    FitNameColumn();
    AnnounceGridRows();
  });
  connect(&tblMain, &TPropertiesTable::currentRowChanged, this, [this] { SyncGridToTable(); });
  connect(XDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex &current) {
            if (FGridSync || !current.isValid() || current.row() == tblMain.RecNo()) return;
            bool moved = false;
            Guard([this, &moved, &current] { moved = tblMain.SetRecNo(current.row()); });
            // A refused post keeps the row: the grid goes back to it, its
            // editor open on the refused text.
            if (!moved) {
              QTimer::singleShot(0, this, [this] { SyncGridToTable(); });
              ReopenCellEditor();
            }
          });
  // The name column keeps at least 70 pixels; a width the designer gives it is
  // kept (and remembered) instead of the fitted one.
  connect(XDBGrid1->horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
    if (section != 0 || FSizingNameColumn) return;
    const int kept = std::max(size, 70);
    FNameColumnWidth = kept;
    if (kept != size) {
      FSizingNameColumn = true;
      XDBGrid1->horizontalHeader()->resizeSection(0, kept);
      FSizingNameColumn = false;
    }
  });
  XDBGrid1->installEventFilter(new TGridKeys(this));
  qApp->installEventFilter(new TGridExits(this));
  auto *ellipsis = new QAction("Edit value", XDBGrid1);
  ellipsis->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Return));
  ellipsis->setShortcutContext(Qt::WidgetWithChildrenShortcut);
  connect(ellipsis, &QAction::triggered, this, [this] { Guard([this] { XDBGrid1EditButtonClick(tblMain.RecNo()); }); });
  XDBGrid1->addAction(ellipsis);
}

void TForm1::LeaveGrid(bool forward) {
  // The next widget that takes the keyboard by Tab, outside the grid.
  QWidget *w = XDBGrid1;
  for (int steps = 0; steps < 2000; ++steps) {
    w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
    if (!w || w == XDBGrid1) break;
    if (XDBGrid1->isAncestorOf(w) || w->window() != this) continue;
    if ((w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && !w->focusProxy()) {
      w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
      return;
    }
  }
  FocusMapKeys();
}

bool TForm1::CommitGridEdit() {
  if (!XDBGrid1 || !GridModel || !GridDelegate) return true;
  const int row = tblMain.RecNo();
  QWidget *editor = row >= 0 ? XDBGrid1->indexWidget(GridModel->index(row, TPropertiesGridModel::ColValue)) : nullptr;
  if (!editor) return true;
  FCellRefused = false;
  emit GridDelegate->commitData(editor);
  if (FCellRefused || tblMain.Editing()) return false;
  // Whatever the command does next to the table, the editor would show a stale row.
  if (XDBGrid1->indexWidget(GridModel->index(row, TPropertiesGridModel::ColValue)) == editor)
    emit GridDelegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
  return true;
}

void TForm1::ReopenCellEditor(const QString &typed) {
  const int row = tblMain.RecNo();
  if (row < 0) return;
  const std::string name = tblMain.Name();
  const TParList *list = EventsPage() ? FEvents : FParams;
  const std::string place = PositionSuffix;
  // Later: the editor that reported the refusal is still closing.
  QTimer::singleShot(0, this, [this, row, name, typed, list, place] {
    Guard([&] {
      if ((EventsPage() ? FEvents : FParams) != list || PositionSuffix != place) return;
      if (tblMain.RecNo() != row || row >= tblMain.RecordCount() || tblMain.Name() != name) return;
      if (typed.isNull() && !tblMain.Editing()) return;
      const QModelIndex index = GridModel->index(row, TPropertiesGridModel::ColValue);
      QWidget *editor = XDBGrid1->indexWidget(index);
      if (!editor) {
        XDBGrid1->setCurrentIndex(index);
        XDBGrid1->edit(index);
        editor = XDBGrid1->indexWidget(index);
      }
      if (!editor) return;
      TPropertiesDelegate::SetEditorText(editor, typed.isNull() ? ToDisplay(tblMain.Value()) : typed);
      editor->setFocus();
    });
  });
}

void TForm1::SyncGridToTable() {
  const int row = tblMain.RecNo();
  const TReentry::TScope syncing(FGridSync);
  if (row >= 0 && row < GridModel->rowCount()) {
    const int column = XDBGrid1->currentIndex().isValid() ? XDBGrid1->currentIndex().column() : 1;
    XDBGrid1->setCurrentIndex(GridModel->index(row, column));
  } else {
    XDBGrid1->setCurrentIndex(QModelIndex());
  }
}

// ---------------------------------------------------------------- lists shown

void TForm1::ShowParameters(TParList *params, TParList *events, const std::string &suffix) {
  // A nested call (a hook run while the table is refilled) does nothing.
  if (FShowingParameters) return;
  const TReentry::TScope showing(FShowingParameters);
  // Stores the code being edited.
  if (frmCodeEdit) frmCodeEdit->SelectEvent();
  // A value still being typed belongs to the rows shown so far. A refused one
  // was told so; the rows of the new selection take its place.
  CommitGridEdit();
  // Before the update, so an edited row gets its after-post work.
  PostOrDropRow();
  TTableUpdate update(tblMain);
  // The table holds the active page's list alone.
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
  FParams = params;
  FEvents = events;
  UpdateGridState();
}

void TForm1::UpdateGridState() {
  // Library definitions are read-only in Edit mode, shared elements in Lib mode.
  bool readOnly = false;
  if (EditorMode == TEditorMode::Edit && FParams) {
    readOnly = UpperCaseAZ(FParams->TypeName).find("DEF") != std::string::npos;
  } else if (EditorMode == TEditorMode::Lib) {
    TListedList *list = ListOfKind(EditKind);
    const int index = SelectedIndex();
    if (list && index >= 0 && index < list->Count()) readOnly = list->Item(index)->Shared;
  }
  // The placeholder map of a project without maps is never saved.
  if (FEmptyMap && ((FParams && FParams == FEmptyMap->Params.get()) || (FEvents && FEvents == FEmptyMap->Events.get())))
    readOnly = true;
  FGridReadOnly = readOnly;
  QPalette pal = XDBGrid1->palette();
  pal.setColor(QPalette::Base, readOnly ? palette().color(QPalette::Button) : palette().color(QPalette::Base));
  XDBGrid1->setPalette(pal);
  XDBGrid1->setProperty("readOnly", readOnly);
  for (QToolButton *b : {ToolButton1, ToolButton2, ToolButton4}) b->setEnabled(!readOnly);
  // The row buttons name what they act on: a property, or an event on the "Events" page.
  const QString row = EventsPage() ? "event" : "property";
  const std::pair<QToolButton *, QString> rowCommands[] = {
      {ToolButton1, "Add " + row}, {ToolButton2, "Remove " + row}, {ToolButton4, "Rename " + row}};
  for (const auto &[button, caption] : rowCommands) {
    button->setText(caption);
    button->setToolTip(caption);
    button->setAccessibleName(caption);
  }
  StaticText1->setText(ToDisplay((FEvents ? FEvents->TypeName : std::string()) + " " + PositionSuffix));
  // The code editor mirrors its code into the table only while the table shows its list.
  if (frmCodeEdit) {
    const bool mirror = EventsPage() && FEvents;
    frmCodeEdit->MirrorTable = mirror ? &tblMain : nullptr;
    frmCodeEdit->MirrorEvents = mirror ? FEvents : nullptr;
  }
}

void TForm1::PostOrDropRow() {
  if (!tblMain.Editing()) return;
  // A row its check refused was told so when it was posted; a write-back
  // stores rows unchecked, so it goes here instead of being stored.
  // Outside a fill's update the after-post work writes the row back itself;
  // inside one the hook does not count it, so the next write-back takes it.
  const bool counted = tblMain.Tag == 0 && !tblMain.ControlsDisabled();
  if (!RowRefusal().isEmpty() || !tblMain.Post()) {
    tblMain.Cancel();
    return;
  }
  if (!counted) FTableEdited = true;
}

void TForm1::TabControl1Change(int page) {
  if (page != FTablePage && !CommitGridEdit()) {
    const QSignalBlocker block(TabControl1);
    TabControl1->setCurrentIndex(FTablePage);
    return;
  }
  PostOrDropRow();
  {
    const QSignalBlocker block(TabControl1);
    TabControl1->setCurrentIndex(page);
  }
  TTableUpdate update(tblMain);
  if (page == 1) {
    StoreTableInto(FParams);
    if (FEvents) FEvents->ToTableAt(tblMain, PositionSuffix);
    else tblMain.EmptyTable();
  } else {
    StoreTableInto(FEvents);
    if (frmCodeEdit) frmCodeEdit->StoreCode();
    if (FParams) FParams->ToTableAt(tblMain, PositionSuffix);
    else tblMain.EmptyTable();
  }
  FTablePage = page;
  FTableEdited = false;
  UpdateGridState();
}

void TForm1::StoreTable() { StoreTableInto(EventsPage() ? FEvents : FParams); }

void TForm1::StoreTableInto(TParList *list) {
  PostOrDropRow();
  if (!list || !FTableEdited) return;
  // A copy of the rows is read back, so the grid keeps its rows, their order
  // and its current row: a write-back runs at every edit, while the cell
  // editor that posted the row is still open.
  TPropertiesTable rows;
  for (int i = 0; i < tblMain.TotalCount(); ++i) {
    const TTableRow &r = tblMain.StoredRow(i);
    rows.AppendRecord(r.name, r.value, r.grp);
  }
  list->FromTableAt(rows, PositionSuffix);
  FTableEdited = false;
}

// ---------------------------------------------------------------- rows

TField *TForm1::RowField(const std::string &name) const {
  if (name.empty()) return nullptr;
  return EventsPage() ? FindField(FEvents, PositionSuffix, name, true)
                      : FindField(FParams, PositionSuffix, name, false);
}

TListedItem *TForm1::EventsOwner() const {
  for (TListedItem *e : {FEdited, FCurrent, static_cast<TListedItem *>(FMap)})
    if (e && FEvents && e->Events.get() == FEvents) return e;
  return FEdited;
}

TListedItem *TForm1::ParamsOwner() const {
  for (TListedItem *e : {FEdited, FCurrent, static_cast<TListedItem *>(FMap)})
    if (e && FParams && e->Params.get() == FParams) return e;
  return FEdited;
}

TValueEditor TForm1::ValueEditorFor(int row) const {
  TValueEditor how;
  if (row < 0 || row >= tblMain.RecordCount()) return {TValueEditor::None, false, {}};
  const std::string name = tblMain.ShownRow(row).name;
  if (IsHeaderName(name)) return {TValueEditor::None, false, {}};
  if (EventsPage()) return {TValueEditor::Ellipsis, false, {}};
  if (FGridReadOnly) return {TValueEditor::None, false, {}};
  TField *field = RowField(name);
  if (!field) return {TValueEditor::Ellipsis, true, {}};
  switch (field->ButtonStyle()) {
    case TField::bsDropDown: {
      how.kind = TValueEditor::Choice;
      if (const TSortedStringList *choices = field->GetChoices())
        for (const std::string &c : choices->Strings()) how.choices << ToDisplay(c);
      break;
    }
    case TField::bsEllipsis:
      how.kind = TValueEditor::Ellipsis;
      break;
    default:
      how.kind = TValueEditor::Line;
      break;
  }
  return how;
}

namespace {
// What a field takes, for the second line of a refusal.
QString FieldTakes(TField *field) {
  static const char *const listed[KindListCount] = {"an item definition", "a monster definition", "a wall", "a floor",
                                                    "a ceiling", "an NPC definition", "a map"};
  if (auto *l = dynamic_cast<TListedField *>(field))
    return l->Kind >= 0 && l->Kind < KindListCount
               ? QString("It takes the name of %1, or nothing.").arg(listed[l->Kind])
               : QString("It takes a name from its list, or nothing.");
  if (dynamic_cast<TBoolField *>(field)) return "It takes T (true) or F (false), or nothing.";
  if (dynamic_cast<TDirField *>(field)) return QString();
  if (dynamic_cast<TListField *>(field)) {
    QStringList choices;
    if (const TSortedStringList *c = field->GetChoices())
      for (const std::string &choice : c->Strings()) choices << ToDisplay(choice);
    return "It takes one of: " + choices.join(", ") + ", or nothing.";
  }
  if (dynamic_cast<TIntField *>(field))
    return "It takes a whole number from -2147483648 to 2147483647 (or hexadecimal such as $1F), or nothing.";
  return QString();
}
}  // namespace

QString TForm1::RowRefusal() const {
  if (tblMain.RecNo() < 0 && !tblMain.Editing()) return QString();
  const std::string name = tblMain.Name();
  const std::string value = tblMain.Value();
  if (RowsForm() == TextForm::Delimited && (!StorableText(name) || !StorableText(value)))
    return "Field " + ToDisplay(name) +
           " holds a character that cannot be stored (such as \u00AB or \u00EB); please type another one.";
  if (EventsPage()) return QString();
  const QString invalid = "Invalid value for field " + ToDisplay(name) + "!";
  // A map holds at most 256 x 256 cells.
  const bool mapSize = FMap && FParams == FMap->Params.get() && PositionSuffix.empty() && (name == "sizeX" || name == "sizeY");
  const QString sizes = invalid + "\nIt takes a whole number from 1 to 256.";
  if (TField *field = RowField(name); field && !field->IsValid(value)) {
    const QString takes = FieldTakes(field);
    return mapSize ? sizes : takes.isEmpty() ? invalid : invalid + "\n" + takes;
  }
  if (mapSize && !QString::fromStdString(value).trimmed().isEmpty()) {
    int size = 0;
    if (!ToInt(value, size) || size < 1 || size > 256) return sizes;
  }
  return QString();
}

bool TForm1::tblMainBeforePost() {
  // Fills and the code editor's mirroring run with the display suspended.
  if (tblMain.Tag > 0 || tblMain.ControlsDisabled()) return true;
  const QString refusal = RowRefusal();
  if (refusal.isEmpty()) return true;
  DialogService::instance().MessageBox(this, DialogService::Error, refusal, DialogService::Ok);
  return false;
}

void TForm1::tblMainAfterPost() {
  // The rows of a fill, and the code the code editor mirrors, are what the
  // lists hold already: they change nothing.
  if (tblMain.Tag > 0 || tblMain.ControlsDisabled()) return;
  FTableEdited = true;
  const std::string name = tblMain.Name();
  const std::string value = tblMain.Value();
  TGridStepScope step(*this);
  // A post no step can hold (no owner found, or made while a step replays)
  // still reaches the files.
  if (!step.Owns() && !FGridStep) MarkOutsideEdit(MapOfOwner(EventsPage() ? EventsOwner() : ParamsOwner()));
  if (!EventsPage()) PostEffects(name, value);
  step.Finish("change " + ToDisplay(name), name, name);
}

void TForm1::PostEffects(const std::string &name, const std::string &value) {
  // Map size.
  if (FMap && FParams == FMap->Params.get() && EditKind == kiMaps && PositionSuffix.empty() &&
      !QString::fromStdString(value).trimmed().isEmpty()) {
    int size = 0;
    if (name == "sizeX" && ToInt(value, size) && size != FMap->SizeX) ResizeMap(size, FMap->SizeY);
    else if (name == "sizeY" && ToInt(value, size) && size != FMap->SizeY) ResizeMap(FMap->SizeX, size);
  }
  if (TListedItem *owner = ParamsOwner(); owner && owner->ParamChanged(name, value)) {
    UpdatePreview();
    RedrawCursorCell();
    if (EditorMode == TEditorMode::Edit && EditKind == kiItems) RefreshElementList();
  }
  if ((EditKind == kiMonsters || EditKind == kiNPCs) && name == "parent") ReparentSelectedNode(value);
}

bool TForm1::BeginGridStep() {
  if (FGridStep || !FHistory || FHistory->Replaying()) return false;
  const bool events = EventsPage();
  TParList *list = events ? FEvents : FParams;
  TListedItem *owner = events ? EventsOwner() : ParamsOwner();
  if (!list || !owner || (events ? owner->Events.get() : owner->Params.get()) != list) return false;
  FGridStep = new TGridCommand(*this, owner, list, events, PositionSuffix, EditKind);
  return true;
}

void TForm1::EndGridStep(const QString &text, const std::string &rowBefore, const std::string &rowAfter, bool keep) {
  if (!FGridStep) return;
  TParList *list = FGridStep->List();
  // The table goes back into the list now, so the step holds exactly what
  // the edit changed. A row its check refused stays in editing, unstored.
  const bool shown = (EventsPage() ? FEvents : FParams) == list && PositionSuffix == FGridStep->Suffix();
  if (shown && !tblMain.Editing()) StoreTableInto(list);
  TGridCommand *step = std::exchange(FGridStep, nullptr);
  // The code editor lets go of an event renamed or removed under it; a
  // renamed one it shows under its new name.
  if (step->EventsPage() && frmCodeEdit && frmCodeEdit->CurrentEvents == list && !frmCodeEdit->CurrentEventName.empty() &&
      list->IndexOfName(frmCodeEdit->CurrentEventName) < 0) {
    const std::string renamed = rowAfter.empty() ? std::string() : rowAfter + step->Suffix();
    frmCodeEdit->OpenEvents(frmCodeEdit->CurrentElement, list, list->IndexOfName(renamed) >= 0 ? renamed : std::string());
  }
  if (keep) step->SetKeep();
  if (step->Finish(text, rowBefore, rowAfter)) RecordEdit(step);
  else delete step;
}

void TForm1::DropGridStep() {
  TGridCommand *step = std::exchange(FGridStep, nullptr);
  if (!step) return;
  if (step->Finish(QString(), std::string(), std::string()) || FTableEdited) MarkOutsideEdit(step->MapChanged());
  delete step;
}

void TForm1::ReparentSelectedNode(const std::string &parentName) {
  QTreeWidgetItem *node = TreeView1->currentItem();
  if (!node) return;
  const QString wanted = ToDisplay(parentName);
  QTreeWidgetItem *target = nullptr;
  for (QTreeWidgetItemIterator it(TreeView1); *it; ++it)
    if ((*it)->text(0).compare(wanted, Qt::CaseInsensitive) == 0) {
      target = *it;
      break;
    }
  // The node itself or one of its own descendants cannot hold it: top level.
  for (QTreeWidgetItem *p = target; p; p = p->parent())
    if (p == node) {
      target = nullptr;
      break;
    }
  const TReentry::TScope updating(FTreeUpdating);
  TreeView1->setUpdatesEnabled(false);
  struct Restore {
    QTreeWidget *tree;
    ~Restore() { tree->setUpdatesEnabled(true); }
  } restore{TreeView1};
  QTreeWidgetItem *moved = node->clone();  // children copied in order
  if (target) target->addChild(moved);
  else TreeView1->addTopLevelItem(moved);
  if (QTreeWidgetItem *parent = node->parent()) parent->removeChild(node);
  else TreeView1->takeTopLevelItem(TreeView1->indexOfTopLevelItem(node));
  delete node;
  TreeView1->setCurrentItem(moved);
}

// ---------------------------------------------------------------- row set-up and status

void TForm1::DataSource1DataChange() {
  if (!FParams) return;
  tblMainBeforeEdit();
  if (!ValList) return;
  const std::string name = tblMain.RecNo() >= 0 ? tblMain.Name() : std::string();
  QString text = "[" + ToDisplay(name) + "]";
  if (TField *field = RowField(name)) text += "  " + ToDisplay(field->Description);
  StatusBar1->showMessage(text);
}

void TForm1::ClearPicturePreview() {
  LastPreviewPath.clear();
  Image3->setPixmap(QPixmap());
  Image4->setPixmap(QPixmap());
}

void TForm1::tblMainBeforeEdit() {
  Panel14->setVisible(false);
  if (EditorMode == TEditorMode::Lib && !EventsPage() && tblMain.RecNo() >= 0) ShowPicturePreview(RowField(tblMain.Name()));
  const bool lib = EditorMode == TEditorMode::Lib;
  if (!lib) Image4->setVisible(false);
  Image3->setVisible(lib && !Image4->isVisible());
}

void TForm1::ShowPicturePreview(TField *field) {
  auto *picture = dynamic_cast<TPictureField *>(field);
  if (!picture || !FParams) {
    ClearPicturePreview();
    return;
  }
  std::string frameText = picture->BaseFolder(*FParams) + tblMain.Value();
  for (char &c : frameText)
    if (c == '/') c = '\\';
  std::string file = frameText.substr(0, frameText.find(','));
  file = file.substr(0, file.find('|'));
  // Folders are "\" in the data; the file system here wants "/".
  QString relative = FileNameFromBytes(file);
  relative.replace('\\', '/');
  const QString folder = FCurrent ? FCurrent->GetFolder() : ProjectDir;
  const QString path = QFileInfo(folder + relative).isFile() ? folder + relative : DataDir + relative;
  if (relative.isEmpty() || !QFileInfo(path).isFile()) {
    ClearPicturePreview();
    return;
  }
  if (path != LastPreviewPath) {
    QPixmap pixmap;
    if (!pixmap.load(path)) {
      ClearPicturePreview();
      return;
    }
    Image3->setPixmap(pixmap);
    // A bitmap keeps its transparent colour in the first preview; other
    // pictures show in the second, which draws their own transparency.
    if (QFileInfo(path).suffix().compare("bmp", Qt::CaseInsensitive) == 0) {
      Image4->setVisible(false);
    } else {
      Image4->setPixmap(pixmap);
      Image3->setVisible(false);
      Image4->setVisible(true);
    }
  }
  PlacePictureFrame(field, frameText);
  LastPreviewPath = path;
}

void TForm1::PlacePictureFrame(TField *field, const std::string &frameText) {
  QString size = ToDisplay(field->Description);
  size = size.left(size.indexOf(' ') < 0 ? size.size() : size.indexOf(' ')).trimmed();
  const qsizetype x = size.indexOf('x');
  if (x < 0) return;
  bool okW = false, okH = false;
  const int w = size.left(x).toInt(&okW);
  const int h = size.mid(x + 1, 20).toInt(&okH);
  if (!okW || !okH) return;
  QLabel *target = Image3->isVisible() ? Image3 : Image4;
  int dx = 0, dy = 0;
  const size_t comma = frameText.find(',');
  if (comma != std::string::npos) {
    const std::string rest = frameText.substr(comma + 1);
    const size_t second = rest.find(',');
    if (!ToInt(rest.substr(0, second), dx)) dx = 0;
    std::string after = second == std::string::npos ? std::string() : rest.substr(second + 1, 200);
    after = after.substr(0, after.find('|'));
    if (!ToInt(after, dy)) dy = 0;
  }
  const QSize picture = target->pixmap().size();
  const QRect r = target->geometry();
  Panel14->setGeometry((r.width() - picture.width()) / 2 + r.left() - dx,
                       (r.height() - picture.height()) / 2 + r.top() - dy, w, h);
  Panel14->setVisible(true);
  Panel14->raise();
}

// ---------------------------------------------------------------- grid handlers

void TForm1::XDBGrid1CellClick(int row) {
  if (row < 0 || row >= tblMain.RecordCount()) return;
  const TTableRow &r = tblMain.ShownRow(row);
  if (!IsHeaderName(r.name)) return;
  // One group at most is unfolded; its header folds it again.
  FOpenGroup = FOpenGroup == r.grp ? 0 : r.grp;
  tblMain.Refresh();
}

void TForm1::XDBGrid1KeyPress() {
  if (tblMain.Editing()) {
    tblMain.Post();
    return;
  }
  if (tblMain.RecNo() >= 0 && IsHeaderName(tblMain.Name())) XDBGrid1CellClick(tblMain.RecNo());
  else if (XDBGrid1->currentIndex().isValid())
    XDBGrid1->edit(GridModel->index(tblMain.RecNo(), TPropertiesGridModel::ColValue));
}

void TForm1::XDBGrid1EditButtonClick(int row) {
  if (row < 0 || row >= tblMain.RecordCount()) return;
  if (row != tblMain.RecNo() && !tblMain.SetRecNo(row)) return;
  const std::string name = tblMain.Name();
  if (IsHeaderName(name)) return;
  // Code typed in the code editor is its own business, not this step's.
  if (EventsPage() && frmCodeEdit && frmCodeEdit->CurrentEvents == FEvents) frmCodeEdit->StoreCode();
  TGridStepScope step(*this);
  auto store = [this](const std::string &value) {
    // A read-only grid shows, but takes nothing back.
    if (FGridReadOnly || value == tblMain.Value()) return;
    if (!tblMain.Editing()) tblMain.Edit();
    tblMain.SetValue(value);
  };
  if (EventsPage()) {
    if (!frmCodeEdit || !FEvents) return;
    // Opened on the owner of the list the grid shows, so the code editor and
    // the grid mean the same event.
    store(frmCodeEdit->StoreAndOpenEvents(EventsOwner(), FEvents, name + PositionSuffix));
  } else if (auto *picture = dynamic_cast<TPictureField *>(RowField(name)); picture && FParams) {
    if (FGridReadOnly) return;
    const QString base = FileNameFromBytes(picture->BaseFolder(*FParams));
    const QString baseFolder = QDir(ProjectDir + base).exists() ? ProjectDir + base : DataDir + base;
    QDir::setCurrent(ProjectDir);
    std::string current = tblMain.Value();
    current = current.substr(0, current.find(','));
    current = current.substr(0, current.find('|'));
    QString start = baseFolder;
    const QString currentName = FileNameFromBytes(current).replace('\\', '/');
    if (currentName.contains('/')) start += currentName.left(currentName.lastIndexOf('/') + 1);
    const QString chosen = DialogService::instance().OpenFileName(
        this, "Picture : " + ToDisplay(picture->Description), start,
        "All (*.jpg *.jpeg *.gif *.png);;JPEG Image File (*.jpg);;JPEG Image File (*.jpeg);;GIF (*.gif);;PNG (*.png)");
    QDir::setCurrent(ProjectDir);
    if (!chosen.isEmpty()) store(TPictureField::RelativeName(baseFolder, chosen));
  } else {
    const QString text = FExpandedEdit(ToDisplay(tblMain.Value()), FGridReadOnly);
    if (text != ToDisplay(tblMain.Value())) {
      std::string bytes;
      QString refused;
      if (!EncodeTyped(text, TextRole::Value, RowsForm(), bytes, &refused) ||
          !(refused = TPropertiesTable::ValueSizeRefusal(bytes.size())).isEmpty()) {
        DialogService::instance().ShowError(this, refused);
        return;
      }
      store(bytes);
    }
  }
  if (tblMain.Editing()) tblMain.Post();
  step.Finish("change " + ToDisplay(name), name, name);
}

void TForm1::XDBGrid1DblClick(int row) {
  if (!EventsPage()) {
    if (row >= 0) XDBGrid1->edit(GridModel->index(row, TPropertiesGridModel::ColValue));
    return;
  }
  if (FGridReadOnly) return;
  XDBGrid1EditButtonClick(row);
  if (TabSet1->currentIndex() == 0) TabSet1->setCurrentIndex(1);
  if (frmCodeEdit) frmCodeEdit->MemoEx1->setFocus();
  if (tblMain.Editing()) tblMain.Post();
}

// ---------------------------------------------------------------- add, rename, remove

QString TForm1::NameRefusal(const std::string &name) const {
  const QString shown = ToDisplay(name);
  if (name[0] == '#' || name[0] == '+')
    return "Field " + shown + ": names beginning with \"#\" or \"+\" are never stored!";
  TParList *list = EventsPage() ? FEvents : FParams;
  if (list && list->TypeName == "map" && name.find('[') != std::string::npos)
    return "Field " + shown + ": a map's names cannot hold \"[\"!";
  if (name.size() > TPropertiesTable::NameSize)
    return "Field " + shown + ": a name holds at most " + QString::number(TPropertiesTable::NameSize) + " bytes!";
  if (RowsForm() == TextForm::Delimited && !StorableText(name))
    return "Field " + shown + " holds a character that cannot be stored!";
  // The table is what the list will hold: rows added since the last write-back
  // and defined rows not yet set count.
  for (int i = 0; i < tblMain.TotalCount(); ++i)
    if (SameText(tblMain.StoredRow(i).name, name)) return "Field " + shown + " already exist!";
  return QString();
}

static bool AskRowName(TForm1 *form, const QString &caption, QString &answer, std::string &name) {
  for (;;) {
    if (!DialogService::instance().InputQuery(form, caption, "Name : ", answer)) return false;
    name = FromDisplay(answer);
    if (QString(answer).trimmed().isEmpty()) return false;
    const QString refusal = form->NameRefusal(name);
    if (refusal.isEmpty()) return true;
    DialogService::instance().MessageBox(form, DialogService::Error, refusal, DialogService::Ok);
  }
}

void TForm1::ToolButton1Click() {
  // A value still being typed goes in before the rows change under it.
  if (!CommitGridEdit()) return;
  if (FGridReadOnly || (!FParams && !FEvents)) return;
  if (tblMain.Editing() && !tblMain.Post()) return;
  QString answer;
  std::string name;
  if (!AskRowName(this, "Enter new  value name", answer, name)) return;
  StoreShownCode();
  TGridStepScope step(*this);
  tblMain.Append();
  if (!tblMain.Editing()) return;
  tblMain.SetName(name);
  tblMain.SetValue(std::string());
  if (tblMain.Post()) step.Finish("add field " + ToDisplay(name), std::string(), name, true);
}

void TForm1::ToolButton4Click() {
  // A value still being typed goes in before the rows change under it.
  if (!CommitGridEdit()) return;
  if (FGridReadOnly || tblMain.RecNo() < 0) return;
  if (tblMain.Editing() && !tblMain.Post()) return;
  const std::string old = tblMain.Name();
  QString answer = ToDisplay(old);
  std::string name;
  if (!AskRowName(this, "Enter new  name for value", answer, name)) return;
  StoreShownCode();
  TGridStepScope step(*this);
  tblMain.Edit();
  tblMain.SetName(name);
  if (tblMain.Post()) step.Finish("rename field " + ToDisplay(old) + " to " + ToDisplay(name), old, name, true);
}

void TForm1::ToolButton2Click() {
  // A value still being typed goes in before the rows change under it.
  if (!CommitGridEdit()) return;
  if (FGridReadOnly || tblMain.IsEmpty()) return;
  if (DialogService::instance().MessageBox(this, DialogService::Confirmation, "Remove this field ?",
                                           DialogService::Yes | DialogService::No) != DialogService::Yes)
    return;
  const std::string name = tblMain.Name();
  StoreShownCode();
  TGridStepScope step(*this);
  tblMain.Delete();
  FTableEdited = true;
  if (!step.Owns() && !FGridStep) MarkOutsideEdit(MapOfOwner(EventsPage() ? EventsOwner() : ParamsOwner()));
  step.Finish("remove field " + ToDisplay(name), name, std::string(), true);
}

void TForm1::StoreShownCode() {
  // The rows the code editor shows go into the list before a row of it changes.
  if (EventsPage() && frmCodeEdit && FEvents && frmCodeEdit->CurrentEvents == FEvents) frmCodeEdit->StoreCode();
}

void TForm1::BitBtn1Click() {
  TEventList *keyWords = nullptr;
  if (auto *def = dynamic_cast<TNPCDef *>(FEdited)) keyWords = def->KeyWords.get();
  else if (auto *npc = dynamic_cast<TNPC *>(FEdited)) keyWords = npc->KeyWords.get();
  if (!keyWords || !frmCodeEdit) return;
  if (TabSet1->currentIndex() == 0) TabSet1->setCurrentIndex(1);
  frmCodeEdit->MemoEx1->setFocus();
  frmCodeEdit->StoreAndOpenEvents(FEdited, keyWords, std::string());
}

// ---------------------------------------------------------------- name column

int TForm1::StartPropertiesWidth() const {
  const QFontMetrics fm(XDBGrid1->font());
  int names = 0;
  // The longest names a designer meets first (an object's and a placed monster's).
  for (const char *name : {"   destroyable", "   1monsterDef"}) names = std::max(names, fm.horizontalAdvance(name));
  const int nameColumn = std::max(70, names + 8);
  const int valueColumn = std::max(100, fm.horizontalAdvance("1monsterDef") + 30);
  const int chrome = 2 * XDBGrid1->frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 8;
  return nameColumn + valueColumn + chrome;
}

void TForm1::FitNameColumn() {
  int w = FNameColumnWidth;
  if (w <= 0) {
    QFont boldFont = XDBGrid1->font();
    boldFont.setBold(true);
    const QFontMetrics plain(XDBGrid1->font()), bold(boldFont);
    w = 70;
    for (int r = 0; r < GridModel->rowCount(); ++r) {
      const QModelIndex i = GridModel->index(r, 0);
      const bool isBold = i.data(Qt::FontRole).value<QFont>().bold();
      // The name is written 2 pixels into its cell; a few more keep it off the line.
      w = std::max(w, (isBold ? bold : plain).horizontalAdvance(i.data().toString()) + 5);
    }
    // The values keep the larger part of a narrow grid.
    const int room = XDBGrid1->viewport()->width();
    if (room > 140) w = std::min(w, std::max(70, room * 3 / 5));
  }
  if (XDBGrid1->columnWidth(0) == w) return;
  FSizingNameColumn = true;
  XDBGrid1->horizontalHeader()->resizeSection(0, w);
  FSizingNameColumn = false;
}

void TForm1::AnnounceGridRows() {
  // The rows are new objects to an assistive technology: a folded group's rows
  // disappear, an unfolded group's rows appear. Without this its cache keeps
  // the rows it saw first.
  QAccessibleTableModelChangeEvent reset(XDBGrid1, QAccessibleTableModelChangeEvent::ModelReset);
  QAccessible::updateAccessibility(&reset);
  QAccessibleEvent reorder(XDBGrid1, QAccessible::ObjectReorder);
  QAccessible::updateAccessibility(&reorder);
}
