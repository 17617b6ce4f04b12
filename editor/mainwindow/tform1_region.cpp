// Copy, Cut, Delete, Paste and Select all of map regions: the Edit menu's
// entries, their keys (which stay the text's where text is typed), and the
// paste's questions. The selection and the floating pasted region are the
// Select tool's (tselecttool.cpp), the regions themselves world/regionedit's.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QScrollArea>
#include <QStatusBar>
#include <QTreeWidget>
#include <utility>
#include <vector>

#include "defs/startupglobals.h"
#include "mainwindow/tautosave.h"
#include "mainwindow/tform1.h"
#include "mainwindow/tform2.h"
#include "mainwindow/tmapcanvas.h"
#include "mainwindow/tregioncommand.h"
#include "mainwindow/tselecttool.h"
#include "platform/dialogservice.h"
#include "platform/textcodec.h"
#include "script/tfrmcodeedit.h"
#include "windows/editorwindows.h"
#include "world/elementkinds.h"
#include "world/regionclipboard.h"
#include "world/regionedit.h"
#include "world/tmap.h"

namespace {
// Used both for the actions' shortcuts and in the guard's comparison, so the two agree on the five
// keys.
const QKeyCombination CopyKey(Qt::CTRL | Qt::Key_C), CutKey(Qt::CTRL | Qt::Key_X), PasteKey(Qt::CTRL | Qt::Key_V),
    SelectAllKey(Qt::CTRL | Qt::Key_A), DeleteKey(Qt::Key_Delete);

// The region keys belong to the map only while it has the keys: in the grid,
// its cell editor, the filter line or the code editor they keep their text
// meaning, and a command that cannot act leaves the key to the widget.
class TRegionKeysGuard : public QObject {
public:
  explicit TRegionKeysGuard(TForm1 *form) : QObject(form), F(form) {}

protected:
  // ShortcutOverride comes before the shortcut: accepting it sends the key to the widget as
  // typing, and returning false lets the window shortcut fire.
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() != QEvent::ShortcutOverride) return false;
    const QKeyCombination key = static_cast<QKeyEvent *>(event)->keyCombination();
    QAction *action = key == CopyKey        ? F->Copy1
                      : key == CutKey       ? F->Cut1
                      : key == PasteKey     ? F->Paste1
                      : key == SelectAllKey ? F->Selectall1
                      : key == DeleteKey    ? F->Delete1
                                            : nullptr;
    if (!action) return false;
    auto *w = qobject_cast<QWidget *>(watched);
    // The filter is on the whole application, so only the focus widget inside this form is judged.
    if (!w || w != QApplication::focusWidget() || w->window() != F) return false;
    // The action fires only when the map has the keys and the command can act; e.g. Ctrl+C with no
    // cells selected goes to the focused widget.
    if (F->MapHasKeys(w) && action->isEnabled()) return false;
    event->accept();
    return true;
  }

private:
  TForm1 *F;
};

// QRect's right and bottom are inclusive: a 3 x 2 rect at (1,1) gives columns 1 to 3 and rows 1 to
// 2.
TCellRange RangeOf(const QRect &cells) { return TCellRange{cells.left(), cells.right(), cells.top(), cells.bottom()}; }

// The word the "Select replace" question names a kind with.
const char *MissingKindWord(int kind) {
  switch (kind) {
    case kiWalls: return "Wall";
    case kiFloors: return "Floor";
    case kiCeilings: return "Ceiling";
    case kiObjects: return "Object";
    case kiItems: return "Item";
    case kiMonsters: return "Monster";
    // Any kind not listed is named NPC.
    default: return "NPC";
  }
}

// Rows being typed and the code editor's text go in before a region is read or changed.
bool SettleEdits(TForm1 &f) {
  // A grid edit that cannot be committed stops the command before anything is read or changed.
  if (!f.CommitGridEdit()) return false;
  f.PostOrDropRow();
  if (frmCodeEdit) frmCodeEdit->StoreCode();
  return true;
}

// Width by height, e.g. 4 x 3.
QString Cells(const QRect &r) { return QString("%1 x %2").arg(r.width()).arg(r.height()); }
}  // namespace

TSelectTool *TForm1::SelectionTool() const { return static_cast<TSelectTool *>(FTools[tiSelect]); }

// Empty unless the select tool is the current tool and usable, so a selection left in it while
// another tool is in use does not count.
QRect TForm1::RegionSelection() const {
  TSelectTool *tool = SelectionTool();
  return tool && FTool == tool && ToolUsable(tiSelect) ? tool->selection() : QRect();
}

// The browser, the canvas and the scroll box with its viewport; focus anywhere else keeps the
// keys' text meaning.
bool TForm1::MapHasKeys(const QWidget *focus) const {
  return focus && (focus == TreeView1 || focus == Image1 || focus == ScrollBox2 || focus == ScrollBox2->viewport());
}

void TForm1::BuildRegionCommands() {
  Edit1->addSeparator();
  struct TEntry {
    // A reference to the form's member, so the loop fills Cut1, Copy1, Paste1, Delete1 and
    // Selectall1 themselves.
    QAction *&Action;
    const char *Caption, *Icon, *Name;
    QKeyCombination Key;
    void (TForm1::*Run)();
  };
  const TEntry entries[] = {
      {Cut1, "Cu&t", nullptr, "Cut region", CutKey, &TForm1::CutClick},
      {Copy1, "&Copy", nullptr, "Copy region", CopyKey, &TForm1::CopyClick},
      {Paste1, "&Paste", nullptr, "Paste region", PasteKey, &TForm1::PasteClick},
      {Delete1, "&Delete", nullptr, "Delete region", DeleteKey, &TForm1::DeleteClick},
      {Selectall1, "Select &all", nullptr, "Select the whole map", SelectAllKey, &TForm1::SelectAllClick},
  };
  for (const TEntry &e : entries) {
    e.Action = Edit1->addAction(e.Caption);
    if (e.Icon) e.Action->setIcon(QIcon(e.Icon));
    // The name without spaces, e.g. CutRegion.
    e.Action->setObjectName(QString(e.Name).remove(' '));
    e.Action->setShortcut(QKeySequence(e.Key));
    e.Action->setShortcutContext(Qt::WindowShortcut);
    e.Action->setToolTip(QString("%1 (%2)").arg(e.Name, QKeySequence(e.Key).toString()));
    e.Action->setStatusTip(e.Name);
    addAction(e.Action);  // the key works while the menu is closed
    auto run = e.Run;
    // The member pointer is copied into the lambda, as the entries are gone once this method
    // returns.
    connect(e.Action, &QAction::triggered, this, [this, run] { Guard([&] { (this->*run)(); }); });
  }
  qApp->installEventFilter(new TRegionKeysGuard(this));
  // Asked once per change: reading another program's clipboard may take a while.
  auto clipboardChanged = [this] {
    FClipboardRegion = HasRegion(QGuiApplication::clipboard()->mimeData());
    UpdateRegionActions();
  };
  connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this, clipboardChanged);
  // Called once now, so Paste starts from the clipboard as it is.
  clipboardChanged();
}

// Copy, Cut and Delete need a selection; Select all needs a usable select tool, and Paste also a
// region on the clipboard as last seen.
void TForm1::UpdateRegionActions() {
  if (!Copy1) return;
  const bool selected = !RegionSelection().isEmpty();
  Copy1->setEnabled(selected);
  Cut1->setEnabled(selected);
  Delete1->setEnabled(selected);
  const bool usable = ToolUsable(tiSelect);
  Selectall1->setEnabled(usable);
  Paste1->setEnabled(usable && FClipboardRegion);
}

void TForm1::SelectAllClick() {
  if (!ToolUsable(tiSelect)) {
    SayWhy("Select all needs a map shown in Edit mode");
    return;
  }
  SelectTool(tiSelect);
  SelectionTool()->select(FMap, QRect(0, 0, FMap->SizeX, FMap->SizeY));
}

void TForm1::CopyClick() {
  const QRect cells = RegionSelection();
  if (cells.isEmpty()) {
    SayWhy("Select cells of the map first (the Select tool, R)");
    return;
  }
  if (!SettleEdits(*this)) return;
  QGuiApplication::clipboard()->setMimeData(RegionMimeData(CopyRegion(*FMap, RangeOf(cells))));
  StatusBar1->showMessage("Copied " + Cells(cells) + " cells", 5000);
}

void TForm1::CutClick() {
  const QRect cells = RegionSelection();
  if (cells.isEmpty()) {
    SayWhy("Select cells of the map first (the Select tool, R)");
    return;
  }
  // The read-only refusal comes before the copy, so a refused cut leaves the clipboard as it was.
  if (RefuseReadOnly() || !SettleEdits(*this)) return;
  QGuiApplication::clipboard()->setMimeData(RegionMimeData(CopyRegion(*FMap, RangeOf(cells))));
  // Make may give null, in which case no step is recorded, though the message still shows.
  if (TRegionCommand *step = TRegionCommand::Make(*this, PlanClear(*FMap, RangeOf(cells)), "cut region"))
    RecordEdit(step);
  StatusBar1->showMessage("Cut " + Cells(cells) + " cells", 5000);
}

void TForm1::DeleteClick() {
  const QRect cells = RegionSelection();
  if (cells.isEmpty()) {
    SayWhy("Select cells of the map first (the Select tool, R)");
    return;
  }
  if (RefuseReadOnly() || !SettleEdits(*this)) return;
  if (TRegionCommand *step = TRegionCommand::Make(*this, PlanClear(*FMap, RangeOf(cells)), "delete region"))
    RecordEdit(step);
}

void TForm1::PasteClick() {
  if (!ToolUsable(tiSelect)) {
    SayWhy("Paste needs a map shown in Edit mode");
    return;
  }
  if (RefuseReadOnly()) return;
  const QMimeData *data = QGuiApplication::clipboard()->mimeData();
  if (!HasRegion(data)) {
    DialogService::instance().MessageBox(this, DialogService::Information, "The clipboard holds no map region to paste.");
    return;
  }
  TMapRegion region;
  try {
    // A region that cannot be read shows its error; nothing is selected or changed.
    region = RegionFromMimeData(data);
  } catch (const ERegionFormat &e) {
    DialogService::instance().ShowError(this, QString("The map region on the clipboard cannot be pasted: %1")
                                                  .arg(QString::fromStdString(e.what())));
    return;
  }
  SelectTool(tiSelect);
  // The paste only begins here: the region goes to the select tool and the map gets the keys.
  SelectionTool()->beginStamp(std::move(region));
  FocusMapKeys();
}

void TForm1::PasteRegionAt(const TMapRegion &region, int left, int top) {
  TAutosave::THold hold;  // questions asked between the plan and the change
  if (!ToolUsable(tiSelect) || RefuseReadOnly() || !SettleEdits(*this)) return;
  TMap *map = FMap;
  // KeepBoth unless Replace is chosen below; CheckPaste counts the clashes with it.
  TNameClash clash = TNameClash::KeepBoth;
  const TPasteReport check = CheckPaste(region, *map, left, top, clash);
  const int clashes = check.EventClashes + check.ParamClashes;
  if (clashes > 0) {
    // E.g. one event clash on Cellar reads: 1 pasted event has a name already used on Cellar.
    const QString what = check.ParamClashes == 0 ? (clashes == 1 ? "pasted event has" : "pasted events have")
                                                 : (clashes == 1 ? "pasted event or map parameter has"
                                                                 : "pasted events and map parameters have");
    const QString text = QString("%1 %2 a name already used on %3.\n\nReplace the map's %4 of that name, or keep "
                                 "both (the pasted ones get new names)?")
                             .arg(clashes)
                             .arg(what, ToDisplay(map->Name), clashes == 1 ? "entry" : "entries");
    const int answer = DialogService::instance().Choose(this, DialogService::Confirmation, text,
                                                        {"&Replace", "&Keep both", "Cancel"}, 1, 2);
    // Any answer but Replace (0) or Keep both (1) cancels with nothing changed.
    if (answer != 0 && answer != 1) {
      SayWhy("Paste cancelled: nothing changed");
      return;
    }
    clash = answer == 0 ? TNameClash::Replace : TNameClash::KeepBoth;
  }
  TPasteResult result = PlanPaste(region, *map, left, top, clash, [this](const TMissingElement &missing) {
    TMissingAnswer answer;
    TListedList *library = LibraryOfKind(missing.Kind);
    // Without Form2 or a library for the kind, the answer goes back as it was made.
    if (!Form2 || !library) return answer;  // none
    std::vector<std::pair<std::string, int>> elements;
    elements.reserve(size_t(library->Count()));
    for (int i = 0; i < library->Count(); ++i) elements.emplace_back(library->Items(i)->Name, i);
    const int chosen = Form2->AskReplacement(MissingKindWord(missing.Kind), missing.Name, elements, true);
    // Cancel stops the whole paste; another negative choice leaves the answer as made.
    if (chosen == TForm2::CancelAnswer) answer.Action = TMissingAnswer::Cancel;
    else if (chosen >= 0) answer = TMissingAnswer{TMissingAnswer::Use, chosen};
    return answer;
  });
  // A cancelled plan or one with no change records nothing.
  if (result.Report.Cancelled || !result.Change) {
    SayWhy("Paste cancelled: nothing changed");
    return;
  }
  if (TRegionCommand *step = TRegionCommand::Make(*this, std::move(result.Change), "paste region")) RecordEdit(step);
  // The clashes were asked about; what else was left out, cut or renamed is told.
  TPasteReport report = result.Report;
  report.EventClashes = report.ParamClashes = 0;
  const std::vector<std::string> messages = report.Messages();
  // Nothing is reported when everything fitted.
  if (messages.empty()) return;
  QString text = "The region was pasted; not all of it fitted:";
  for (const std::string &m : messages) text += "\n" + ToDisplay(m);
  DialogService::instance().MessageBox(this, DialogService::Information, text);
}
