/*
 * Shows the events of one element or map in a list beside a colouring source editor and moves code
 * between that editor and the event list. Opening a list (OpenEvents) fills the list and loads one
 * event's bytes through LoadCode. Switching, renaming, removing or leaving an event first calls
 * StoreCode, which writes the edited text back through Change, so Links.Edit sees each step once,
 * and copies it into the properties table row through MirrorCode. Unedited text returns the exact
 * bytes that were loaded. FFilling, FChanging and the read-only reason are the shared state that
 * keeps these paths from re-entering each other.
 */
#include "tfrmcodeedit.h"

#include <QApplication>
#include <algorithm>
#include <QBoxLayout>
#include <QClipboard>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPixmap>
#include <QSplitter>
#include <QTimer>
#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>

#include "codeediticons.h"
#include "script/tform3.h"
#include "windows/editorwindows.h"
#include "codeeditsource.h"
#include "defs/parlist.h"
#include "defs/propertiestable.h"
#include "platform/dialogservice.h"
#include "platform/registrystore.h"
#include "platform/textcodec.h"
#include "platform/textutil.h"

namespace {
const QString kCodeEditSection = QStringLiteral("zq7editor\\codeEdit");
const QString kHelpSection = QStringLiteral("zq7editor\\help");
constexpr int kNameRole = Qt::UserRole;  // an event's name as stored (bytes)

QToolButton *MakeButton(QToolBar *bar, const char *objectName, const QIcon &icon, const QString &hint) {
  auto *b = new QToolButton(bar);
  b->setObjectName(objectName);
  b->setIcon(icon);
  b->setToolTip(hint);
  // Read aloud without the key in brackets the tip names.
  b->setAccessibleName(QString(hint).remove(QRegularExpression(R"(\s*\(.*\)$)")));
  b->setAutoRaise(true);
  b->setToolButtonStyle(Qt::ToolButtonIconOnly);
  bar->addWidget(b);
  return b;
}

// The event's name is kept as raw bytes in kNameRole, so a name that ToDisplay cannot show exactly
// still maps back to the very bytes the list holds.
std::string ItemName(const QListWidgetItem *item) {
  const QByteArray b = item->data(kNameRole).toByteArray();
  return std::string(b.constData(), size_t(b.size()));
}

// Only ASCII letters, digits and '_' count, so a non-ASCII letter ends a word for context help.
bool IsIdentifierChar(QChar c) {
  const ushort u = c.unicode();
  return (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z') || (u >= '0' && u <= '9') || u == '_';
}

}  // namespace

// The editor's resources live in a static library; make sure they are registered
// before the first icon is taken from them.
static QIcon ResourceIcon(const QString &path) {
  // A function-local static runs its initialiser once, so the resource is registered on the first
  // call only and later calls just build the icon.
  static const bool registered = [] {
    Q_INIT_RESOURCE(editor);
    return true;
  }();
  (void)registered;
  return QIcon(path);
}

QMimeData *TEventListBox::mimeData(const QList<QListWidgetItem *> &items) const {
  QMimeData *data = QListWidget::mimeData(items);
  // The dragged text is the first selected line's display text; with single selection that is the
  // one event dragged.
  if (data && !items.isEmpty()) data->setText(items.first()->text());
  return data;
}

TfrmCodeEdit::TfrmCodeEdit(QWidget *parent) : QWidget(parent), Links(TCodeEditLinks::Defaults()) {
  setObjectName("TfrmCodeEdit");
  setWindowTitle("Code editor");

  // --- event list column
  Panel3 = new QWidget(this);
  Panel3->setObjectName("Panel3");
  auto *col = new QVBoxLayout(Panel3);
  col->setContentsMargins(0, 0, 0, 0);
  col->setSpacing(0);
  ToolBar3 = new QToolBar(Panel3);
  ToolBar3->setObjectName("ToolBar3");
  ToolBar3->setIconSize(QSize(16, 16));
  ToolButton12 = MakeButton(ToolBar3, "ToolButton12", ResourceIcon(":/icons/new.svg"), "Add event");
  ToolButton13 = MakeButton(ToolBar3, "ToolButton13", ResourceIcon(":/icons/remove.svg"), "Remove event");
  ToolButton14 = MakeButton(ToolBar3, "ToolButton14", ResourceIcon(":/icons/rename.svg"), "Rename event");
  ComboBox2 = new TEventListBox(Panel3);
  ComboBox2->setObjectName("ComboBox2");
  ComboBox2->setDragEnabled(true);
  ComboBox2->setDragDropMode(QAbstractItemView::DragOnly);
  ComboBox2->setSelectionMode(QAbstractItemView::SingleSelection);
  ComboBox2->installEventFilter(this);
  col->addWidget(ToolBar3);
  col->addWidget(ComboBox2);

  // --- source editor with its toolbar
  PanelMemoEx = new QWidget(this);
  PanelMemoEx->setObjectName("PanelMemoEx");
  auto *memoCol = new QVBoxLayout(PanelMemoEx);
  memoCol->setContentsMargins(0, 0, 0, 0);
  memoCol->setSpacing(0);
  ToolBar1 = new QToolBar(PanelMemoEx);
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setIconSize(QSize(16, 16));
  ToolButton1 = MakeButton(ToolBar1, "ToolButton1", CodeEditIcon("help"), "Key sensitive help (Ctrl F1)");
  ToolButton2 = MakeButton(ToolBar1, "ToolButton2", CodeEditIcon("cutall"), "Cut all text to clipboard");
  ToolButton3 = MakeButton(ToolBar1, "ToolButton3", CodeEditIcon("undo"), "Undo (Alt backspace)");
  ToolButton5 = MakeButton(ToolBar1, "ToolButton5", CodeEditIcon("redo"), "Redo (Ctrl R)");
  ToolButton4 = MakeButton(ToolBar1, "ToolButton4", CodeEditIcon("toname"), "Convert text to name");
  ToolButton6 = MakeButton(ToolBar1, "ToolButton6", CodeEditIcon("names"), "Names editor");
  LabelReadOnly = new QLabel(PanelMemoEx);
  LabelReadOnly->setObjectName("LabelReadOnly");
  LabelReadOnly->setContentsMargins(4, 2, 4, 2);
  LabelReadOnly->setWordWrap(true);
  LabelReadOnly->hide();
  MemoEx1 = new TSourceEdit(PanelMemoEx);
  FSource = MemoEx1;
  // The typed-text check asks CurrentForm at each check, so it follows whichever element is open
  // at that moment.
  MemoEx1->Check = StorableTextCheck(TextRole::Value, [this] { return CurrentForm(); });
  memoCol->addWidget(ToolBar1);
  memoCol->addWidget(LabelReadOnly);
  memoCol->addWidget(MemoEx1);

  Splitter1 = new QSplitter(Qt::Horizontal, this);
  Splitter1->setObjectName("Splitter1");
  Splitter1->addWidget(Panel3);
  Splitter1->addWidget(PanelMemoEx);
  Splitter1->setStretchFactor(0, 0);
  Splitter1->setStretchFactor(1, 1);
  // With DesignedWidth 640 the event column starts at 170 pixels and the editor at 470; the column
  // keeps its width when the window grows, because its stretch factor is 0.
  Splitter1->setSizes({170, DesignedWidth - 170});
  Splitter1->setChildrenCollapsible(false);

  // --- hidden names list and spare panel
  Panel1 = new QFrame(this);
  Panel1->setObjectName("Panel1");
  ListBox1 = new QListWidget(Panel1);
  ListBox1->setObjectName("ListBox1");
  (new QVBoxLayout(Panel1))->addWidget(ListBox1);
  Panel1->hide();
  Panel4 = new QFrame(this);
  Panel4->setObjectName("Panel4");
  Panel4->hide();

  auto *form = new QHBoxLayout(this);
  form->setContentsMargins(0, 0, 0, 0);
  form->addWidget(Splitter1, 1);
  form->addWidget(Panel1);
  form->addWidget(Panel4);

  // --- completion list and parameter hint, floating over the editor
  CreateCompletionControls();

  // --- behaviour
  KeyWords = TZQ7Tokenizer::DefaultKeyWords();
  MemoEx1->Tokenizer().SetKeyWords(KeyWords);
  ToolButton3->setEnabled(false);
  ToolButton5->setEnabled(false);
  connect(MemoEx1, &QPlainTextEdit::undoAvailable, ToolButton3, &QWidget::setEnabled);
  connect(MemoEx1, &QPlainTextEdit::redoAvailable, ToolButton5, &QWidget::setEnabled);
  connect(MemoEx1, &QPlainTextEdit::selectionChanged, this, &TfrmCodeEdit::UpdateToNameButton);
  connect(ToolButton1, &QToolButton::clicked, this, &TfrmCodeEdit::ToolButton1Click);
  connect(ToolButton2, &QToolButton::clicked, this, &TfrmCodeEdit::ToolButton2Click);
  connect(ToolButton3, &QToolButton::clicked, this, &TfrmCodeEdit::ToolButton3Click);
  connect(ToolButton5, &QToolButton::clicked, this, &TfrmCodeEdit::ToolButton5Click);
  connect(ToolButton4, &QToolButton::clicked, this, &TfrmCodeEdit::ToolButton4Click);
  connect(ToolButton6, &QToolButton::clicked, this, &TfrmCodeEdit::ToolButton6Click);
  connect(ToolButton12, &QToolButton::clicked, this, &TfrmCodeEdit::ToolButton12Click);
  connect(ToolButton13, &QToolButton::clicked, this, &TfrmCodeEdit::ToolButton13Click);
  connect(ToolButton14, &QToolButton::clicked, this, &TfrmCodeEdit::ToolButton14Click);
  connect(ComboBox2, &QListWidget::currentRowChanged, this, [this](int) {
    // Filling the list moves the current row; without this guard every refill would store and
    // reload events halfway through.
    if (!FFilling) SelectEvent();
  });
  MemoEx1->OnKeyDown = [this](QKeyEvent *e) { return MemoEx1KeyDown(e); };
  MemoEx1->OnKeyPressed = [this](QKeyEvent *e) { MemoEx1KeyPress(e); };
  MemoEx1->OnKeyUp = [this](QKeyEvent *e) { MemoEx1KeyUp(e); };
  MemoEx1->OnMouseDown = [this] { MemoEx1MouseDown(); };
  MemoEx1->OnExit = [this] { MemoEx1Exit(); };

  // Geometry is read before the help window is attached, because SetHelpWindow applies the help
  // rectangle that this reads.
  ReadGeometries();
  // The help window is created just before the code editor.
  if (Form3) SetHelpWindow(Form3);
}

// Geometry is written first, while the window and help window still report their places.
TfrmCodeEdit::~TfrmCodeEdit() {
  WriteGeometries();
  // Docked into the main window, the source editor outlives this window (and may
  // still lose the focus as that one goes): its handlers no longer come here.
  if (!FSource) return;
  MemoEx1->OnKeyDown = nullptr;
  MemoEx1->OnKeyPressed = nullptr;
  MemoEx1->OnKeyUp = nullptr;
  MemoEx1->OnMouseDown = nullptr;
  MemoEx1->OnExit = nullptr;
}

// Missing registry values fall back to the designed sizes and to position 10,10 for both windows.
void TfrmCodeEdit::ReadGeometries() {
  RegistryStore reg;
  resize(reg.ReadInteger(kCodeEditSection, "width", DesignedWidth),
         reg.ReadInteger(kCodeEditSection, "height", DesignedHeight));
  move(reg.ReadInteger(kCodeEditSection, "left", 10), reg.ReadInteger(kCodeEditSection, "top", 10));
  HelpGeometry = QRect(reg.ReadInteger(kHelpSection, "left", 10), reg.ReadInteger(kHelpSection, "top", 10),
                       reg.ReadInteger(kHelpSection, "width", HelpDesignedWidth),
                       reg.ReadInteger(kHelpSection, "height", HelpDesignedHeight));
}

void TfrmCodeEdit::WriteGeometries() {
  RegistryStore reg;
  reg.WriteInteger(kCodeEditSection, "height", height());
  reg.WriteInteger(kCodeEditSection, "width", width());
  reg.WriteInteger(kCodeEditSection, "left", x());
  reg.WriteInteger(kCodeEditSection, "top", y());
  // A help window still alive gives its current place; once it is gone, the rectangle read at
  // start is written back unchanged.
  const QRect help = HelpWindow ? QRect(HelpWindow->pos(), HelpWindow->size()) : HelpGeometry;
  reg.WriteInteger(kHelpSection, "height", help.height());
  reg.WriteInteger(kHelpSection, "width", help.width());
  reg.WriteInteger(kHelpSection, "left", help.x());
  reg.WriteInteger(kHelpSection, "top", help.y());
}

void TfrmCodeEdit::SetHelpWindow(QWidget *help) {
  HelpWindow = help;
  // A null help window only clears the link; the geometry read stays for WriteGeometries.
  if (!help) return;
  help->resize(HelpGeometry.size());
  help->move(HelpGeometry.topLeft());
}

// ---------------------------------------------------------------- code text

void TfrmCodeEdit::LoadCode(const std::string &code) {
  // Another event: nothing of the old text may pop up over the new one.
  Timer1->stop();
  // The hint panel (Panel6) and the completion list belong to the previous text's caret, so they
  // go before the text is replaced.
  HideCompletion();
  Panel6->hide();
  FLoadedBytes = code;
  // The code is treated as CR LF when it has no line break at all or holds at least one "\r\n": ""
  // and "a\r\nb" give true, "a\nb" gives false.
  FCrLf = code.find('\n') == std::string::npos || code.find("\r\n") != std::string::npos;
  // Bytes the code page does not define come back as the same bytes when the
  // code is stored, so the bytes the designer did not touch stay as they were.
  QString text = ToDisplay(code);
  // The editor works with "\n" only; EditorCode puts the "\r" back when FCrLf is set.
  text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  MemoEx1->setPlainText(text);  // also clears the undo and redo history
  // What the document made of the text, so that unedited code is recognised
  // whatever the document turned into line breaks.
  FLoadedText = MemoEx1->Text();
  QTextCursor c = MemoEx1->textCursor();
  c.movePosition(QTextCursor::Start);
  MemoEx1->setTextCursor(c);
  MemoEx1->ensureCursorVisible();
  // setPlainText emits no undoAvailable(false) for a fresh document here, so both buttons are
  // reset by hand.
  ToolButton3->setEnabled(false);
  ToolButton5->setEnabled(false);
}

std::string TfrmCodeEdit::CodeBytes(const QString &text) const {
  // What can be typed is checked as it is typed: the text always encodes.
  return FromDisplay(text);
}

TextForm TfrmCodeEdit::CurrentForm() const {
  // Without a FormOf link every element is treated as delimited text.
  return Links.FormOf ? Links.FormOf(CurrentElement) : TextForm::Delimited;
}

std::string TfrmCodeEdit::EditorCode() const {
  const QString text = MemoEx1->Text();
  // Comparing with FLoadedText rather than the bytes means an untouched event is written back byte
  // for byte, even if encoding would change it.
  if (text == FLoadedText) return FLoadedBytes;
  std::string code = CodeBytes(text);
  if (!FCrLf) return code;
  // Keep the line breaks of the data files the code came from.
  std::string out;
  // The reserve guesses one line break per 16 bytes; it only sizes the buffer, the loop below adds
  // every "\r".
  out.reserve(code.size() + code.size() / 16);
  for (char ch : code) {
    // Each "\n" becomes "\r\n": "x\ny" comes out as "x\r\ny".
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

// ---------------------------------------------------------------- events

void TfrmCodeEdit::FillEventList(const std::string &select) {
  FFilling = true;
  ComboBox2->clear();
  int selected = -1;
  // With no open list the box stays empty and the requested name simply becomes current.
  if (CurrentEvents) {
    for (int i = 0; i < CurrentEvents->Count(); ++i) {
      const std::string &name = CurrentEvents->Items(i)->Name;
      auto *item = new QListWidgetItem(ToDisplay(name), ComboBox2);
      item->setData(kNameRole, QByteArray(name.data(), qsizetype(name.size())));
      // The first entry that SameText matches wins, so of two names that match only the earlier
      // row is chosen.
      if (selected < 0 && SameText(name, select)) selected = i;
    }
  }
  if (ComboBox2->count() > 0) {
    // A requested name that is not in the list falls back to the first row.
    if (selected < 0) selected = 0;
    ComboBox2->setCurrentRow(selected);
    CurrentEventName = ItemName(ComboBox2->item(selected));
  } else {
    // An empty list keeps the requested name current, so StoreCode can later create that event if
    // code is typed.
    CurrentEventName = select;
  }
  FFilling = false;
}

std::string TfrmCodeEdit::OpenEvents(TBasicItem *element, TParList *events, const std::string &eventName) {
  CurrentElement = element;
  CurrentEvents = events;
  // A reason is asked for only when there is both an element and a list; an empty reason means
  // editable.
  FReadOnlyReason = element && events && Links.ReadOnlyReason ? Links.ReadOnlyReason(element) : QString();
  ApplyReadOnly();
  // A named event the list lacks is added empty as an undoable step, unless the list is read-only;
  // the add must run before FillEventList so the new name can be selected.
  if (events && !eventName.empty() && events->IndexOfName(eventName) < 0 && !IsReadOnly())
    Change(element, events, std::string(), eventName, "add event " + ToDisplay(eventName),
           [&] { events->SetValue(eventName, ""); });
  FillEventList(eventName);
  const std::string code = CurrentEvents ? CurrentEvents->GetValue(CurrentEventName) : std::string();
  LoadCode(code);
  return code;
}

std::string TfrmCodeEdit::StoreAndOpenEvents(TBasicItem *element, TParList *events, const std::string &eventName) {
  // The old event is stored before any state changes, because OpenEvents overwrites
  // CurrentElement, CurrentEvents and the editor text.
  StoreCode();
  return OpenEvents(element, events, eventName);
}

std::string TfrmCodeEdit::OpenElementEvent(TBasicItem *element, const std::string &eventName) {
  // No element, or no EventsOf link, opens with a null list: the box empties and the editor holds
  // empty code.
  TParList *events = element && Links.EventsOf ? Links.EventsOf(element) : nullptr;
  return StoreAndOpenEvents(element, events, eventName);
}

std::string TfrmCodeEdit::TableRowName() const {
  // The table mirrors only the element's own event list, and only the list the table shows when
  // MirrorEvents is set; every other case gives no row.
  if (!MirrorTable || !CurrentElement || !CurrentEvents) return std::string();
  if (MirrorEvents && MirrorEvents != CurrentEvents) return std::string();
  if (!Links.EventsOf || Links.EventsOf(CurrentElement) != CurrentEvents) return std::string();
  const std::string suffix = Links.PositionSuffix ? Links.PositionSuffix() : std::string();
  const std::string &name = CurrentEventName;
  // With a position suffix, only names ending in it are mirrored, under the name without it: with
  // suffix "_x", "OnClick_x" maps to row "OnClick" and "OnClick" maps to none.
  if (!suffix.empty()) {
    const size_t p = name.find(suffix);
    if (p != std::string::npos && p + suffix.size() == name.size()) return name.substr(0, p);
    return std::string();
  }
  // Without a suffix, a name holding '[' has no row; any other name is its own row name.
  return name.find('[') == std::string::npos ? name : std::string();
}

void TfrmCodeEdit::ApplyReadOnly() {
  const bool readOnly = IsReadOnly();
  MemoEx1->setReadOnly(readOnly);
  // Adding, removing, renaming and cutting all would change the list or text, so they follow the
  // read-only state together.
  for (QToolButton *b : {ToolButton12, ToolButton13, ToolButton14, ToolButton2}) b->setEnabled(!readOnly);
  UpdateToNameButton();
  LabelReadOnly->setText(readOnly ? "Read-only: " + FReadOnlyReason : QString());
  LabelReadOnly->setAccessibleName(LabelReadOnly->text());
  LabelReadOnly->setVisible(readOnly);
  // A completion list would offer insertions into text that cannot change.
  if (readOnly) HideCompletion();
}

void TfrmCodeEdit::StoreCode() {
  // Events shown read-only are never written: nothing could have changed them.
  if (!CurrentElement || !CurrentEvents || CurrentEventName.empty() || IsReadOnly()) return;
  const std::string code = EditorCode();
  TLoadSaveItem *item = CurrentEvents->FindByName(CurrentEventName);
  // When the event is not in the list yet and the text is only blanks, nothing is created; with
  // text, the Change below adds it.
  if (!item && TrimBlanks(code).empty()) return;  // a blank new event is not worth keeping
  // Stored unchanged, the code is no step.
  if (!item || static_cast<TPar *>(item)->Value != code)
    Change(CurrentElement, CurrentEvents, CurrentEventName, CurrentEventName, "change event " + ToDisplay(CurrentEventName),
           [&] {
             // The entry is looked up again inside the step because Links.Edit runs the change
             // itself, and the list may be altered by then.
             if (TLoadSaveItem *now = CurrentEvents->FindByName(CurrentEventName)) static_cast<TPar *>(now)->Value = code;
             else CurrentEvents->SetValue(CurrentEventName, code);
           });
  // Mirroring runs even when nothing changed, so the table row shows the stored code after any
  // store.
  MirrorCode(code);
}

bool TfrmCodeEdit::UnstoredCode(std::string &code) const {
  if (!CurrentElement || !CurrentEvents || CurrentEventName.empty() || IsReadOnly()) return false;
  // An unmodified document reports nothing to store before any encoding is done.
  if (!MemoEx1->document()->isModified()) return false;
  code = EditorCode();
  if (const TLoadSaveItem *item = CurrentEvents->FindByName(CurrentEventName))
    return static_cast<const TPar *>(item)->Value != code;
  // For an event that does not exist yet, only non-blank text counts, matching what StoreCode
  // would keep.
  return !TrimBlanks(code).empty();
}

void TfrmCodeEdit::Change(TBasicItem *element, TParList *events, const std::string &before, const std::string &after,
                          const QString &text, const std::function<void()> &change) {
  // A change made inside another change, or with no Edit link, runs directly, so one user action
  // becomes one step.
  if (FChanging > 0 || !Links.Edit) {
    change();
    return;
  }
  ++FChanging;
  struct TLeave {
    int &Depth;
    // The guard lowers the depth on every exit, also when Links.Edit or the change throws.
    ~TLeave() { --Depth; }
  } leave{FChanging};
  Links.Edit(TCodeEditLinks::TEventEdit{element, events, before, after, text}, change);
}

void TfrmCodeEdit::MirrorCode(const std::string &code) {
  const std::string rowName = TableRowName();
  if (rowName.empty()) return;
  TPropertiesTable &t = *MirrorTable;
  // Controls are switched off while the cursor moves so the grid does not follow each record step.
  t.DisableControls();
  const int remembered = t.RecNo();
  t.LocateName(rowName, true);
  // A missing row, or a located row whose name does not match, gets a new record; an existing one
  // is edited in place.
  if (t.RecNo() < 0 || !SameText(t.Name(), rowName)) {
    t.Append();
    t.SetName(rowName);
  } else {
    t.Edit();
  }
  t.SetValue(code);
  t.Post();
  // The record shown before is restored only if its number is still inside the table.
  if (remembered >= 0 && remembered < t.RecordCount()) t.SetRecNo(remembered);
  t.EnableControls();
}

void TfrmCodeEdit::SelectEvent() {
  // An empty list has no event to switch to, so the current text is not stored here either.
  if (ComboBox2->count() == 0) return;
  StoreCode();
  QListWidgetItem *item = ComboBox2->currentItem();
  if (!item) return;
  CurrentEventName = ItemName(item);
  LoadCode(CurrentEvents ? CurrentEvents->GetValue(CurrentEventName) : std::string());
  const std::string rowName = TableRowName();
  // The table's cursor follows the chosen event when the event has a mirrored row.
  if (!rowName.empty()) MirrorTable->LocateName(rowName, true);
}

void TfrmCodeEdit::RenameCurrentEvent(const std::string &newName) {
  if (!HasEditableList()) return;
  // Code typed before is a step of its own.
  StoreCode();
  const std::string oldName = CurrentEventName;
  Change(CurrentElement, CurrentEvents, oldName, newName, "rename event " + ToDisplay(oldName) + " to " + ToDisplay(newName),
         [&] {
           // The old name's code and mirrored row are emptied first, so the table does
           // not keep a stale copy under the old name.
           const std::string kept = EditorCode();
           // Emptying and storing under the old name writes empty code and an empty mirrored row
           // under that name before the entry is renamed.
           LoadCode(std::string());
           StoreCode();
           // After this reload the text equals FLoadedText, so EditorCode gives back exactly the
           // kept bytes.
           LoadCode(kept);
           const int index = CurrentEvents->IndexOfName(CurrentEventName);
           if (index >= 0) CurrentEvents->Rename(index, newName);
           CurrentEventName = newName;
           // CurrentEventName is already the new name, so this store writes the kept code under
           // it; being inside Change, that store joins this step.
           StoreAndOpenEvents(CurrentElement, CurrentEvents, newName);
         });
}

bool TfrmCodeEdit::AskNewName(QWidget *parent, const TLoadSaveList &list, const std::string &kind,
                              std::string &name, TextForm form) {
  DialogService &dialogs = DialogService::instance();
  QString answer = ToDisplay(name);
  if (!dialogs.InputQuery(parent, "Enter new " + ToDisplay(kind) + " name", "Name : ", answer)) return false;
  // An empty answer is refused before encoding.
  if (answer.isEmpty()) {
    dialogs.ShowError(parent, "Name can't be empty!");
    return false;
  }
  std::string bytes = name;
  QString refused;
  // An answer left as shown keeps the original bytes, so a name ToDisplay cannot show exactly is
  // not re-encoded and changed.
  if (answer != ToDisplay(name) && !EncodeTyped(answer, TextRole::Name, form, bytes, &refused)) {
    dialogs.ShowError(parent, refused);
    return false;
  }
  // The encoded bytes, not the typed text, are tested against the list, so a duplicate that only
  // shows differently is caught too.
  if (list.IndexOfName(bytes) >= 0) {
    dialogs.ShowError(parent, ToDisplay(kind) + " with name " + answer + " already exists!");
    return false;
  }
  // The caller's name changes only on success; every refusal leaves it as it was.
  name = bytes;
  return true;
}

void TfrmCodeEdit::ToolButton12Click() {
  if (!HasEditableList()) return;
  std::string name;
  // The name starts empty; StoreAndOpenEvents stores the old event, and OpenEvents adds the new
  // one empty and selects it.
  if (AskNewName(*CurrentEvents, CurrentEvents->TypeName + " event", name, CurrentForm()))
    StoreAndOpenEvents(CurrentElement, CurrentEvents, name);
}

void TfrmCodeEdit::ToolButton14Click() {
  if (!HasEditableList()) return;
  std::string name = CurrentEventName;
  if (AskNewName(*CurrentEvents, CurrentEvents->TypeName + " event", name, CurrentForm())) RenameCurrentEvent(name);
}

void TfrmCodeEdit::ToolButton13Click() {
  // With no entries there is nothing to remove, so no question is asked.
  if (!HasEditableList() || CurrentEvents->Count() == 0) return;
  if (DialogService::instance().MessageBox(this, DialogService::Warning,
                                           "Are you sure, that you want to remove this code?",
                                           DialogService::Yes | DialogService::No) != DialogService::Yes)
    return;
  const std::string gone = CurrentEventName;
  Change(CurrentElement, CurrentEvents, gone, std::string(), "remove event " + ToDisplay(gone), [&] {
    // Emptying and storing first clears the mirrored table row before the entry is deleted.
    LoadCode(std::string());
    StoreCode();
    const int index = CurrentEvents->IndexOfName(CurrentEventName);
    if (index >= 0) CurrentEvents->Delete(index);
  });
  // With the name cleared, the StoreCode inside StoreAndOpenEvents returns at once and cannot
  // bring back the removed event.
  CurrentEventName.clear();
  if (CurrentEvents->Count() > 0) {
    StoreAndOpenEvents(CurrentElement, CurrentEvents, CurrentEvents->Items(0)->Name);
  } else {
    // The guard stops the clear from starting SelectEvent on an empty list.
    FFilling = true;
    ComboBox2->clear();
    FFilling = false;
  }
}

// ---------------------------------------------------------------- editor buttons

QString TfrmCodeEdit::WordAtCaret() const {
  const QString text = MemoEx1->Text();
  int start = MemoEx1->textCursor().position();
  while (start > 0 && IsIdentifierChar(text[start - 1])) --start;
  int end = start;
  while (end < text.size() && IsIdentifierChar(text[end])) ++end;
  return text.mid(start, end - start);
}

void TfrmCodeEdit::ToolButton1Click() {
  if (Links.ShowHelpFor) Links.ShowHelpFor(WordAtCaret());
}

void TfrmCodeEdit::ToolButton2Click() {
  if (IsReadOnly()) return;
  // The whole text goes to the clipboard before the document is emptied.
  QApplication::clipboard()->setText(MemoEx1->Text());
  // Emptied as an edit, so Undo brings the text back.
  QTextCursor c = MemoEx1->textCursor();
  // Removing the text through a cursor keeps it in the undo history, unlike setPlainText.
  c.select(QTextCursor::Document);
  c.removeSelectedText();
  MemoEx1->setTextCursor(c);
}

void TfrmCodeEdit::ToolButton3Click() { MemoEx1->undo(); }
void TfrmCodeEdit::ToolButton5Click() { MemoEx1->redo(); }

void TfrmCodeEdit::UpdateToNameButton() {
  // Converting acts on the token at the caret, so it is offered only without a selection and on
  // editable text.
  ToolButton4->setEnabled(!IsReadOnly() && !MemoEx1->textCursor().hasSelection());
}

// ---------------------------------------------------------------- names

QStringList TfrmCodeEdit::NamesList() const {
  QStringList names;
  // The list holds the sorted names that RebuildNamesList put there.
  for (int i = 0; i < ListBox1->count(); ++i) names << ListBox1->item(i)->text();
  return names;
}

void TfrmCodeEdit::RebuildNamesList() {
  QStringList names;
  auto addAll = [&names](const TParList *list) {
    if (!list) return;
    // Global names come first and project names second, each shown with a leading "@".
    for (int i = 0; i < list->Count(); ++i) names << QStringLiteral("@") + ToDisplay(list->Items(i)->Name);
  };
  addAll(Links.GlobalNames ? Links.GlobalNames() : nullptr);
  addAll(Links.ProjectNames ? Links.ProjectNames() : nullptr);
  // The tokenizer gets the list before sorting and with any duplicates.
  MemoEx1->Tokenizer().SetNames(names);
  // Sorted ignoring case, a name that both lists hold offered once.
  const auto less = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
  // stable_sort keeps global names before project names among those equal ignoring case, so unique
  // keeps the global one: "@Foo" global and "@foo" project give one "@Foo".
  std::stable_sort(names.begin(), names.end(), less);
  names.erase(std::unique(names.begin(), names.end(),
                          [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) == 0; }),
              names.end());
  ListBox1->clear();
  ListBox1->addItems(names);
  // Colouring is redone so names added or removed show at once.
  MemoEx1->Rehighlight();
}

void TfrmCodeEdit::ToolButton4Click() {
  if (IsReadOnly() || MemoEx1->textCursor().hasSelection()) return;
  const TSyntaxToken token = MemoEx1->TokenAtCaret();
  if (token.IsEmpty() || token.Text.isEmpty()) return;
  TParList *names = Links.ProjectNames ? Links.ProjectNames() : nullptr;
  if (token.Text.startsWith(QLatin1Char('@'))) {
    // A name under the caret opens the names editor at that entry, with the name taken up to 200
    // characters after the "@".
    if (names && Links.EditList) Links.EditList("Names list", *names, FromDisplay(token.Text.mid(1, 200)));
    RebuildNamesList();
    return;
  }
  if (!names) return;
  // The token is selected so the user sees what is about to be replaced.
  MemoEx1->SelectToken(token);
  QString value = token.Text;
  const QChar first = value.front();
  if (first == QLatin1Char('"') || first == QLatin1Char('\'')) {
    // A string cut off at the line end has no closing quote to drop.
    const bool closed = value.size() >= 2 && value.back() == first;
    // "\"abc\"" and "\"abc" both give abc; a lone quote gives empty text.
    value = value.mid(1, value.size() - (closed ? 2 : 1));
  }
  // Code of a map may hold what the names file cannot.
  std::string bytes;
  QString refused;
  // The value is checked as delimited text, the form of the names file, before a name is asked
  // for, so a refused value asks nothing.
  if (!EncodeTyped(value, TextRole::Value, TextForm::Delimited, bytes, &refused)) {
    DialogService::instance().ShowError(this, refused);
    return;
  }
  std::string name;
  if (!AskNewName(*names, "name", name)) return;
  // The value is stored under the new name before the text refers to it.
  names->SetValue(name, bytes);
  QTextCursor c = MemoEx1->textCursor();
  c.setPosition(token.Start);
  c.setPosition(token.End(), QTextCursor::KeepAnchor);
  // The token range is replaced as one edit, so Undo brings the literal back.
  c.insertText(QStringLiteral("@") + ToDisplay(name));
  MemoEx1->setTextCursor(c);
  RebuildNamesList();
}

void TfrmCodeEdit::ShowNamesEditor() {
  TParList *names = Links.ProjectNames ? Links.ProjectNames() : nullptr;
  if (!names) {
    DialogService::instance().MessageBox(this, DialogService::Information,
                                         "There is no project names list to edit.");
    return;
  }
  std::string start;
  if (!MemoEx1->textCursor().hasSelection()) {
    const TSyntaxToken token = MemoEx1->TokenAtCaret();
    // The editor starts at the name under the caret only when nothing is selected and the token is
    // an "@" name.
    if (token.Text.startsWith(QLatin1Char('@'))) start = FromDisplay(token.Text.mid(1, 200));
  }
  if (Links.EditList) Links.EditList("Names list", *names, start);
  // The list is rebuilt even if no editor link ran, so the names shown match the list.
  RebuildNamesList();
}

// ---------------------------------------------------------------- docking, keys

void TfrmCodeEdit::DockInto(QWidget *panel) {
  const QString edge = QStringLiteral("QToolBar { border: none; border-top: 1px solid palette(mid); }");
  ToolBar1->setStyleSheet(edge);
  ToolBar3->setStyleSheet(edge);
  auto *box = qobject_cast<QBoxLayout *>(panel->layout());
  // A panel without a layout gets a margin-free column; an existing layout is used as it is.
  if (!panel->layout()) {
    box = new QVBoxLayout(panel);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
  }
  QLayout *own = layout();
  // Only direct children move; the list, editor and toolbars go along inside their panels.
  const QList<QWidget *> controls = findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly);
  for (QWidget *w : controls) {
    // Visibility is read first: changing the parent hides a widget, and the last line of the loop
    // restores what it was.
    const bool hidden = w->isHidden();
    const bool laidOut = own && own->indexOf(w) >= 0;
    w->setParent(panel);
    if (laidOut) {
      // Only widgets that were in this window's layout are laid out again; the splitter takes the
      // spare space, the hidden panels none.
      if (box) box->addWidget(w, w == Splitter1 ? 1 : 0);
      else if (panel->layout()) panel->layout()->addWidget(w);
    }
    w->setVisible(!hidden);
  }
  // Show step.
  if (Links.FunctionNames) MemoEx1->Tokenizer().SetFunctionNames(Links.FunctionNames());
  MemoEx1->Rehighlight();
  MemoEx1->setFocus();
}

bool TfrmCodeEdit::eventFilter(QObject *watched, QEvent *event) {
  // The hint's arrows: a click steps through the functions of the name.
  if ((watched == Image1 || watched == Image2) && event->type() == QEvent::MouseButtonPress) {
    if (watched == Image1) Image1Click();
    else Image2Click();
    return true;
  }
  if (watched == ComboBox2 && event->type() == QEvent::KeyPress) {
    auto *k = static_cast<QKeyEvent *>(event);
    // The keys of the number block count as well.
    const Qt::KeyboardModifiers mods = k->modifiers() & ~Qt::KeypadModifier;
    if (mods == Qt::NoModifier && k->key() == Qt::Key_Delete) {
      // Delete on the event list removes the selected event after asking, and Insert adds one;
      // both are consumed.
      ToolButton13Click();
      return true;
    }
    if (mods == Qt::NoModifier && k->key() == Qt::Key_Insert) {
      ToolButton12Click();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}
