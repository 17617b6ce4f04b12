/*
 * Edits a parameter list through the dialog's own properties table: EditList copies the list into
 * tblMain, sorts it by name, runs the dialog modally and copies the table back when it closes. The
 * grid shows tblMain through a TParamTableModel. The lower panel's name, group and value editors
 * write into the table's edit buffer through TypeInto, which starts editing on the first
 * keystroke. Table signals come back through ShowCurrentRow, SelectCurrentRowInGrid and
 * UpdateButtons, and the flags FShowing, FGridSync and FTyping keep those refreshes from feeding
 * back into the editors or the grid. Geometry is read from the registry when the dialog is shown
 * and written when it is hidden, under a section named after its caption.
 */
#include "tfrmparamedit.h"

#include <QAction>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QHideEvent>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSplitter>
#include <QTableView>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "defs/parlist.h"
#include "script/paramtablemodel.h"
#include "platform/dialogservice.h"
#include "platform/registrystore.h"
#include "platform/textcodec.h"
#include "platform/typedtext.h"

// Q_INIT_RESOURCE has to be called outside any namespace, so it sits in a free function. The ":/"
// icon paths used below resolve only once their resource files are registered.
static void InitParamEditResources() {
  Q_INIT_RESOURCE(editor);
  Q_INIT_RESOURCE(help);
}

TfrmParamEdit::TfrmParamEdit(QWidget *parent) : QDialog(parent) {
  InitParamEditResources();
  setObjectName("TfrmParamEdit");
  setWindowTitle("Parameters editor");
  resize(DesignedWidth, DesignedHeight);
  // Rows are kept in name order; tblMainAfterPost sorts on the same field again after each post.
  tblMain.SortFields = "NAME";

  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->setSpacing(0);

  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setIconSize(QSize(16, 16));
  ToolBar1->setToolButtonStyle(Qt::ToolButtonIconOnly);
  // Creates one toolbar action with its object name and tooltip, and returns it so its handler can
  // be connected below.
  auto addButton = [this](const char *name, const char *icon, const QString &hint) {
    QAction *a = ToolBar1->addAction(QIcon(QString::fromLatin1(icon)), hint);
    a->setObjectName(name);
    a->setToolTip(hint);
    return a;
  };
  ToolButton1 = addButton("ToolButton1", ":/icons/new.svg", "Add");
  ToolButton2 = addButton("ToolButton2", ":/icons/remove.svg", "Remove");
  ToolButton4 = addButton("ToolButton4", ":/icons/rename.svg", "Rename");
  ToolButton4->setVisible(false);
  ToolBar1->addSeparator();
  ToolButton3 = addButton("ToolButton3", ":/help/exit.svg", "Close");
  outer->addWidget(ToolBar1);

  Splitter1 = new QSplitter(Qt::Vertical, this);
  Splitter1->setObjectName("Splitter1");
  Splitter1->setChildrenCollapsible(false);
  outer->addWidget(Splitter1, 1);

  XDBGrid1 = new QTableView(Splitter1);
  XDBGrid1->setObjectName("XDBGrid1");
  GridModel = new TParamTableModel(tblMain, this);
  XDBGrid1->setModel(GridModel);
  XDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  XDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  XDBGrid1->setShowGrid(true);
  XDBGrid1->setWordWrap(false);
  XDBGrid1->setTabKeyNavigation(false);
  XDBGrid1->setFocusPolicy(Qt::ClickFocus);
  XDBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
  // Row height follows the font: a font 13 pixels high gives rows of 19 pixels.
  XDBGrid1->verticalHeader()->setDefaultSectionSize(XDBGrid1->fontMetrics().height() + 6);
  XDBGrid1->verticalHeader()->hide();
  XDBGrid1->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  XDBGrid1->horizontalHeader()->setStretchLastSection(true);
  XDBGrid1->horizontalHeader()->setHighlightSections(false);
  XDBGrid1->setColumnWidth(TParamTableModel::ColName, DesignedNameWidth);

  Panel1 = new QWidget(Splitter1);
  Panel1->setObjectName("Panel1");
  auto *grid = new QGridLayout(Panel1);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->setHorizontalSpacing(6);
  grid->setVerticalSpacing(3);
  Label1 = new QLabel("Name", Panel1);
  DBEdit1 = new QLineEdit(Panel1);
  DBEdit1->setObjectName("DBEdit1");
  // This limits characters only; a name whose encoding needs more bytes is cut to NameSize bytes
  // when it is written into the table.
  DBEdit1->setMaxLength(int(TPropertiesTable::NameSize));
  // The lambda reads FForm when the check runs, so the text form that EditList sets later still
  // applies.
  GuardLineEdit(DBEdit1, StorableTextCheck(TextRole::Name, [this] { return FForm; }));
  Label1->setBuddy(DBEdit1);
  SpeedButton1 = new QToolButton(Panel1);
  SpeedButton1->setObjectName("SpeedButton1");
  SpeedButton1->setIcon(QIcon(":/help/post.svg"));
  SpeedButton1->setToolTip("Post");
  SpeedButton1->setAutoRaise(true);
  SpeedButton2 = new QToolButton(Panel1);
  SpeedButton2->setObjectName("SpeedButton2");
  SpeedButton2->setIcon(QIcon(":/help/cancel.svg"));
  SpeedButton2->setToolTip("Cancel");
  SpeedButton2->setAutoRaise(true);
  Label2 = new QLabel("Group", Panel1);
  DBEdit2 = new QLineEdit(Panel1);
  DBEdit2->setObjectName("DBEdit2");
  // The validator also lets through intermediate text such as "" or "-"; toInt turns these into 0,
  // so clearing the field stores group 0.
  DBEdit2->setValidator(new QIntValidator(DBEdit2));
  DBEdit2->setMaximumWidth(80);
  Label2->setBuddy(DBEdit2);
  auto *memo = new TGuardedTextEdit(Panel1);
  memo->Check = StorableTextCheck(TextRole::Value, [this] { return FForm; });
  DBMemo1 = memo;
  DBMemo1->setObjectName("DBMemo1");
  // Tab leaves the memo instead of inserting a tab character.
  DBMemo1->setTabChangesFocus(true);
  grid->addWidget(Label1, 0, 0);
  grid->addWidget(DBEdit1, 0, 1);
  grid->addWidget(SpeedButton1, 0, 2);
  grid->addWidget(SpeedButton2, 0, 3);
  grid->addWidget(Label2, 1, 0);
  grid->addWidget(DBEdit2, 1, 1, Qt::AlignLeft);
  // The memo spans all four columns and takes the panel's spare height through the row stretch
  // below.
  grid->addWidget(DBMemo1, 2, 0, 1, 4);
  grid->setRowStretch(2, 1);
  grid->setColumnStretch(1, 1);

  Splitter1->addWidget(XDBGrid1);
  Splitter1->addWidget(Panel1);
  // When the dialog is resized, the grid takes the extra height and the panel keeps its own, which
  // is stored as "spacer".
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 0);

  connect(ToolButton1, &QAction::triggered, this, [this] { ToolButton1Click(); });
  connect(ToolButton2, &QAction::triggered, this, [this] { ToolButton2Click(); });
  connect(ToolButton3, &QAction::triggered, this, [this] { ToolButton3Click(); });
  connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
  connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });

  // The lower panel's editors write into the table's edit buffer, as data-aware controls do.
  connect(DBEdit1, &QLineEdit::textEdited, this, [this](const QString &text) {
    // The edit counts characters, the field bytes.
    TypeInto(DBEdit1, [&] { tblMain.SetName(TPropertiesTable::CutToField(FromDisplay(text), TPropertiesTable::NameSize)); });
  });
  // Return in the name field posts the row, as the Post button does.
  connect(DBEdit1, &QLineEdit::returnPressed, this, [this] { SpeedButton1Click(); });
  connect(DBEdit2, &QLineEdit::textEdited, this, [this](const QString &text) {
    TypeInto(DBEdit2, [&] { tblMain.SetGrp(text.toInt()); });
  });
  connect(DBMemo1, &QPlainTextEdit::textChanged, this, [this] {
    // setPlainText in ShowCurrentRow also emits textChanged; without this return, loading a row
    // would put the table into editing.
    if (FShowing) return;
    // Never cut: a value too long to store is refused when the row is posted.
    const std::string value = FromDisplay(DBMemo1->toPlainText());
    TypeInto(DBMemo1, [&] { tblMain.SetValue(value); });
  });

  // The table's cursor moved: the editors and the grid's selection both follow it.
  connect(&tblMain, &TPropertiesTable::currentRowChanged, this, [this] {
    ShowCurrentRow();
    SelectCurrentRowInGrid();
  });
  connect(&tblMain, &TPropertiesTable::rowChanged, this, [this] { ShowCurrentRow(); });
  // Browse, edit and insert states change which of Post, Cancel and Remove are enabled.
  connect(&tblMain, &TPropertiesTable::stateChanged, this, [this] {
    ShowCurrentRow();
    UpdateButtons();
  });
  // A model reset drops the grid's selection, so it is set again from the table's current row.
  connect(GridModel, &TParamTableModel::tableReset, this, [this] {
    SelectCurrentRowInGrid();
    ShowCurrentRow();
    UpdateButtons();
  });
  connect(XDBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
          [this](const QModelIndex &current) {
            // FGridSync is set while the selection is being moved to match the table, so those
            // moves do not come back here; clicking the row already current does nothing either.
            if (FGridSync || !current.isValid() || current.row() == tblMain.RecNo()) return;
            GridMoveTo(current.row());
          });
  tblMain.OnAfterPost = [this](TPropertiesTable &) { tblMainAfterPost(); };
  // Returning false refuses the post and leaves the row in editing.
  tblMain.OnBeforePost = [this](TPropertiesTable &t) {
    // Typed values hold at most the table's value size; one read that way from a file stays.
    if (FFilling || t.Value().size() <= TPropertiesTable::ValueSize) return true;
    // A row already longer than ValueSize may still be posted when its value is unchanged. For
    // example, a value read from a file is longer than ValueSize and only the name is edited: the
    // value equals the stored row, so the post goes through.
    if (t.State() == TTableState::dsEdit && t.RecNo() >= 0 && t.VisibleRow(t.RecNo()).value == t.Value()) return true;
    DialogService::instance().ShowError(this, TPropertiesTable::ValueSizeRefusal(t.Value().size()));
    return false;
  };

  ShowCurrentRow();
  UpdateButtons();
}

TfrmParamEdit::~TfrmParamEdit() {
  // Both callbacks capture this; they are cleared so the table member, which is destroyed after
  // this body runs, no longer refers to the dialog.
  tblMain.OnAfterPost = nullptr;
  tblMain.OnBeforePost = nullptr;
}

// ---------------------------------------------------------------- showing

void TfrmParamEdit::EditList(const QString &caption, TParList &list, const std::string &startName, bool showValue,
                             bool showGroup, TextForm form) {
  // The title is set before exec because showEvent reads the geometry from the section named after
  // it.
  setWindowTitle(caption);
  FForm = form;
  GridModel->StoredForm = form;
  XDBGrid1->setColumnHidden(TParamTableModel::ColValue, !showValue);
  // FFilling turns off the size check before posting and the empty-name handling after it, so rows
  // coming from the list are neither refused nor deleted while the table is filled.
  FFilling = true;
  list.ToTable(tblMain);
  tblMain.SortOn("NAME");
  FFilling = false;
  if (!startName.empty()) tblMain.LocateName(startName, false);
  Label2->setVisible(showGroup);
  DBEdit2->setVisible(showGroup);
  ShowCurrentRow();
  SelectCurrentRowInGrid();
  UpdateButtons();
  // exec blocks until done, which posts any pending row edit before the table is read back.
  exec();
  FFilling = true;
  list.FromTable(tblMain);
  FFilling = false;
}

void TfrmParamEdit::ShowCurrentRow() {
  FShowing = true;
  // RecNo is negative when there is no current row, for example in an empty table; the editors are
  // then cleared.
  const bool has = tblMain.RecNo() >= 0;
  const QString name = has ? ToDisplay(tblMain.Name()) : QString();
  const QString grp = has ? QString::number(tblMain.Grp()) : QString();
  const QString value = has ? ToDisplay(tblMain.Value()) : QString();
  // Only what differs is set, so the caret stays where the user types.
  if (FTyping != DBEdit1 && DBEdit1->text() != name) DBEdit1->setText(name);
  if (FTyping != DBEdit2 && DBEdit2->text() != grp) DBEdit2->setText(grp);
  if (FTyping != DBMemo1 && DBMemo1->toPlainText() != value) DBMemo1->setPlainText(value);
  FShowing = false;
}

void TfrmParamEdit::SelectCurrentRowInGrid() {
  FGridSync = true;
  const int row = tblMain.RecNo();
  if (row >= 0 && row < GridModel->rowCount()) {
    const QModelIndex current = XDBGrid1->currentIndex();
    // The grid keeps the column it was on and falls back to the name column when it has none.
    const int col = current.isValid() ? current.column() : TParamTableModel::ColName;
    XDBGrid1->selectionModel()->setCurrentIndex(GridModel->index(row, col), QItemSelectionModel::ClearAndSelect |
                                                                              QItemSelectionModel::Rows);
    XDBGrid1->scrollTo(GridModel->index(row, col));
  } else {
    XDBGrid1->selectionModel()->clear();
  }
  FGridSync = false;
}

void TfrmParamEdit::GridMoveTo(int row) {
  // Moving to another row while editing posts the row first, as data-aware grids do.
  if (tblMain.Editing()) {
    // Posting may sort the rows again or remove the row: the clicked row is
    // found again by its contents afterwards.
    const TTableRow target = tblMain.ShownRow(row);
    // When the post is refused, the selection moves back to the row that is still being edited.
    if (!tblMain.Post()) {
      SelectCurrentRowInGrid();
      return;
    }
    row = -1;
    // The first row whose name, value and group all match is chosen. For example, row 0 "b" is
    // renamed "z" and row 2 "c" is clicked: after the post and sort, "c" is at row 1, so row 1
    // becomes current.
    for (int i = 0; i < tblMain.RecordCount() && row < 0; ++i) {
      const TTableRow &r = tblMain.VisibleRow(i);
      if (r.name == target.name && r.value == target.value && r.grp == target.grp) row = i;
    }
  }
  // When the row cannot be found again or the table refuses the move, the grid goes back to the
  // table's current row.
  if (row < 0 || !tblMain.SetRecNo(row)) SelectCurrentRowInGrid();
}

void TfrmParamEdit::UpdateButtons() {
  SpeedButton1->setEnabled(tblMain.Editing());
  SpeedButton2->setEnabled(tblMain.Editing());
  ToolButton2->setEnabled(tblMain.RecordCount() > 0);
}

void TfrmParamEdit::TypeInto(QWidget *editor, const std::function<void()> &write) {
  if (FShowing) return;
  // The editor being typed into keeps its text and caret while the table
  // starts editing and reports the change back.
  FTyping = editor;
  // The first keystroke starts editing. When Edit does not put the table into editing, the typed
  // text is not written.
  if (!tblMain.Editing()) tblMain.Edit();
  if (tblMain.Editing()) write();
  FTyping = nullptr;
}

// ---------------------------------------------------------------- handlers

void TfrmParamEdit::ToolButton1Click() {
  // Focus goes to the name field first, so the new row's name can be typed straight away.
  DBEdit1->setFocus();
  tblMain.Insert();
}

void TfrmParamEdit::ToolButton2Click() {
  if (tblMain.RecordCount() == 0) return;
  // The question names the current row, which is the one Delete removes.
  const QString text = "Are you sure to delete " + ToDisplay(tblMain.Name()) + "?";
  if (DialogService::instance().MessageBox(this, DialogService::Warning, text, DialogService::Yes | DialogService::No) ==
      DialogService::Yes)
    tblMain.Delete();
}

void TfrmParamEdit::ToolButton3Click() { done(QDialog::Accepted); }

void TfrmParamEdit::SpeedButton1Click() { tblMain.Post(); }

void TfrmParamEdit::SpeedButton2Click() { tblMain.Cancel(); }

void TfrmParamEdit::tblMainAfterPost() {
  if (FFilling) return;
  const std::string name = tblMain.Name();
  // A row posted without a name is reported and then deleted instead of being kept.
  if (name.empty()) {
    DialogService::instance().ShowError(this, "Field name must have a value!");
    tblMain.Delete();
    return;
  }
  // The views are held still while the rows are sorted again, then the cursor is moved back to the
  // posted row by its name.
  tblMain.DisableControls();
  tblMain.SortOn("NAME");
  tblMain.LocateName(name, false);
  tblMain.EnableControls();
}

void TfrmParamEdit::done(int result) {
  // Closing keeps the row being edited: nothing typed is lost on the way out.
  // A value too long to store keeps the window open, to be shortened.
  if (tblMain.Editing() && !tblMain.Post()) {
    // Other refusals below drop the row's changes, so the dialog can still close.
    if (tblMain.Value().size() > TPropertiesTable::ValueSize) return;
    tblMain.Cancel();
  }
  QDialog::done(result);
}

void TfrmParamEdit::keyPressEvent(QKeyEvent *event) {
  // Escape first drops the row's changes; on a row without changes it closes.
  if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && tblMain.Editing()) {
    tblMain.Cancel();
    return;
  }
  // QDialog answers Escape by rejecting, which goes through done above and posts the row.
  QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------- geometry

void TfrmParamEdit::ReadGeometry(const RegistryStore &store) {
  const QString section = SectionOf(windowTitle());
  const int w = store.ReadInteger(section, "width", DesignedWidth);
  const int h = store.ReadInteger(section, "height", DesignedHeight);
  const QRect screen = (this->screen() ? this->screen() : QGuiApplication::primaryScreen())->geometry();
  // The default position centres the window: on a screen 1080 pixels high with h = 545, top is
  // 267.
  const int t = store.ReadInteger(section, "top", (screen.height() - h) / 2);
  const int l = store.ReadInteger(section, "left", (screen.width() - w) / 2);
  const int spacer = store.ReadInteger(section, "spacer", DesignedPanelHeight);
  const int ewidth = store.ReadInteger(section, "ewidth", DesignedNameWidth);
  resize(w, h);
  move(l, t);
  // Activating the layout first makes the splitter's height match the new window size before it is
  // divided.
  if (layout()) layout()->activate();
  const int total = Splitter1->height() - Splitter1->handleWidth();
  // The panel gets the stored height and the grid the rest, at least 1 pixel: with a total of 500
  // and a spacer of 150, the grid gets 350.
  Splitter1->setSizes({std::max(1, total - spacer), spacer});
  XDBGrid1->setColumnWidth(TParamTableModel::ColName, ewidth);
}

void TfrmParamEdit::WriteGeometry(RegistryStore &store) const {
  const QString section = SectionOf(windowTitle());
  store.WriteInteger(section, "width", width());
  store.WriteInteger(section, "height", height());
  store.WriteInteger(section, "top", pos().y());
  store.WriteInteger(section, "left", pos().x());
  store.WriteInteger(section, "spacer", Panel1->height());
  store.WriteInteger(section, "ewidth", XDBGrid1->columnWidth(TParamTableModel::ColName));
}

void TfrmParamEdit::showEvent(QShowEvent *event) {
  // Only shows the application requests read the geometry; spontaneous ones from the window
  // system, such as restoring from minimized, do not.
  if (!event->spontaneous()) ReadGeometry(RegistryStore());
  QDialog::showEvent(event);
}

void TfrmParamEdit::hideEvent(QHideEvent *event) {
  // Geometry is saved only when the application hides the dialog, not on hides that come from the
  // window system.
  if (!event->spontaneous()) {
    RegistryStore store;
    WriteGeometry(store);
  }
  QDialog::hideEvent(event);
}
