// The project check's problems list, find usages, find in project and
// "Replace in all maps...": the commands, the jump to a place, and the check
// of what an edit changed.
#include <QAction>
#include <QComboBox>
#include <QTreeWidget>
#include <QContextMenuEvent>
#include <QMenu>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QTextBlock>
#include <QTimer>
#include <QToolButton>
#include <QUndoStack>
#include <algorithm>
#include <cstdlib>
#include <set>

#include "defs/startupglobals.h"
#include "mainwindow/tedithistory.h"
#include "mainwindow/tform1.h"
#include "mainwindow/tmapcanvas.h"
#include "mainwindow/tproblemsdock.h"
#include "mainwindow/treplaceinmaps.h"
#include "platform/dialogservice.h"
#include "platform/textcodec.h"
#include "script/codeeditsource.h"
#include "script/tform3.h"
#include "script/tfrmcodeedit.h"
#include "windows/editorwindows.h"
#include "world/dataset.h"
#include "world/elementkinds.h"
#include "world/projectcheck.h"
#include "world/projectsearch.h"
#include "world/tmap.h"
#include "world/tmapevents.h"
#include "world/tplaced.h"

namespace {

const TFunctionCatalogue *Catalogue() { return Form3 ? &Form3->Catalogue() : nullptr; }

TProjectChecker NewChecker() { return TProjectChecker(Catalogue()); }

TMap *MapNamed(const std::string &name) {
  return Maps && !name.empty() ? static_cast<TMap *>(Maps->FindItem(name)) : nullptr;
}

// The map whose items or monsters hold a placed thing.
TMap *MapOfPlaced(const TListedItem *thing) {
  for (int i = 0; Maps && i < Maps->Count(); ++i) {
    TMap *m = Maps->Map(i);
    if (thing->OwnerList == m->Items.get() || thing->OwnerList == m->Monsters.get()) return m;
  }
  return nullptr;
}

// The placed thing a place names, when it is still there under that name.
TListedItem *PlacedThing(const TProblemPlace &p) {
  TListedList *list = nullptr;
  if (p.Kind == kiNPCs) list = PlacedNPCs.get();
  else if (TMap *m = MapNamed(p.Map)) list = p.Kind == kiItems ? static_cast<TListedList *>(m->Items.get()) : m->Monsters.get();
  if (!list || p.Index < 0 || p.Index >= list->Count()) return nullptr;
  TListedItem *thing = list->Item(p.Index);
  return thing->Name == p.Element ? thing : nullptr;
}

// Right clicks on the browser place items and monsters on the map in Edit
// mode; there only the keyboard's menu key opens the context menu.
class TContextMenuFilter : public QObject {
public:
  TContextMenuFilter(QObject *parent, std::function<bool(const QContextMenuEvent &)> show)
      : QObject(parent), FShow(std::move(show)) {}
  bool eventFilter(QObject *watched, QEvent *event) override {
    if (event->type() == QEvent::ContextMenu) return FShow(*static_cast<QContextMenuEvent *>(event));
    return QObject::eventFilter(watched, event);
  }

private:
  std::function<bool(const QContextMenuEvent &)> FShow;
};

// A check unit whose map or library element no longer goes by its name.
bool UnitGone(const std::string &unit) {
  if (unit.rfind("map:", 0) == 0) return !Maps || Maps->IndexOfName(unit.substr(4)) < 0;
  if (unit.rfind("lib:", 0) == 0) {
    const size_t colon = unit.find(':', 4);
    if (colon == std::string::npos) return false;
    TListedList *library = LibraryOfKind(std::atoi(unit.substr(4, colon - 4).c_str()));
    return !library || library->IndexOfName(unit.substr(colon + 1)) < 0;
  }
  return false;
}

}  // namespace

// Builds the problems dock hidden, the four Project menu commands, the status bar counter, the two
// timers and the context menus. FProblemsDock and FCheckTimer are created here, and the check
// methods below use them, so this must run before any check starts.
void TForm1::BuildProblems() {
  FProblemsDock = new TProblemsDock(this);
  addDockWidget(Qt::BottomDockWidgetArea, FProblemsDock);
  FProblemsDock->hide();

  // Each action is inserted before Exit1, so the four appear above it in the order made, with one
  // separator after them.
  auto action = [this](const char *caption, const QKeySequence &key) {
    auto *a = new QAction(caption, this);
    if (!key.isEmpty()) a->setShortcut(key);
    Project1->insertAction(Exit1, a);
    addAction(a);  // the shortcut works with the menu closed
    return a;
  };
  Checkproject1 = action("Check project", QKeySequence(Qt::Key_F7));
  Findinproject1 = action("Find in project", QKeySequence(Qt::CTRL | Qt::Key_F));
  Findusages1 = action("Find usages", QKeySequence(Qt::SHIFT | Qt::Key_F12));
  Replaceinallmaps1 = action("Replace in all maps...", QKeySequence(Qt::CTRL | Qt::Key_H));
  Project1->insertSeparator(Exit1);
  // Only the F7 command passes true, which also stores the code being typed and opens the problems
  // page; checks started by edits pass nothing of the kind.
  connect(Checkproject1, &QAction::triggered, this, [this] { Guard([this] { CheckProject(true); }); });
  connect(Findinproject1, &QAction::triggered, this, [this] { Guard([this] { FindInProjectClick(); }); });
  connect(Findusages1, &QAction::triggered, this, [this] { Guard([this] { FindUsagesClick(); }); });
  connect(Replaceinallmaps1, &QAction::triggered, this, [this] { Guard([this] { ReplaceInAllMapsClick(); }); });

  FProblemCounter = new QToolButton(StatusBar1);
  FProblemCounter->setObjectName("ProblemCounter");
  FProblemCounter->setAccessibleDescription("Problems found by the project check");
  FProblemCounter->setAutoRaise(true);
  // At the window's designed width the other fields give way: the counter keeps its whole text.
  FProblemCounter->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
  StatusBar1->addPermanentWidget(FProblemCounter);
  // A click opens the problems page; the dock's CountsChanged keeps the text current after every
  // change of its list.
  connect(FProblemCounter, &QToolButton::clicked, this, [this] { FProblemsDock->ShowProblemsPage(); });
  ShowProblemCounts();
  connect(FProblemsDock, &TProblemsDock::CountsChanged, this, [this] { ShowProblemCounts(); });
  connect(FProblemsDock, &TProblemsDock::JumpTo, this,
          [this](const TProblemPlace &place) { Guard([this, place] { JumpToPlace(place); }); });
  connect(FProblemsDock, &TProblemsDock::SearchRequested, this,
          [this](const QString &text, bool caseSensitive, bool wholeWord) {
            // The code editor's text is stored first so the search sees what is on screen. The
            // title reads e.g. "door": 1 place, or "door": 40 places (more not shown) when
            // SearchProject set truncated.
            Guard([&] {
              if (frmCodeEdit) frmCodeEdit->StoreCode();
              TSearchOptions o;
              o.CaseSensitive = caseSensitive;
              o.WholeWord = wholeWord;
              bool truncated = false;
              std::vector<TFoundPlace> found = SearchProject(FromDisplay(text), o, &truncated);
              const QString title = QStringLiteral("\"%1\": %2 place%3%4")
                                        .arg(text)
                                        .arg(found.size())
                                        .arg(found.size() == 1 ? "" : "s")
                                        .arg(truncated ? " (more not shown)" : "");
              FProblemsDock->ShowResults(title, std::move(found));
            });
          });

  // What an edit changed is checked again a moment after it.
  auto *recheck = new QTimer(this);
  recheck->setObjectName("RecheckTimer");
  recheck->setSingleShot(true);
  // Single shot and restarted by each signal, so a burst of edits less than 300 ms apart gives one
  // recheck, 300 ms after the last of them.
  recheck->setInterval(300);
  connect(recheck, &QTimer::timeout, this, [this] { Guard([this] { RecheckEdited(); }); });
  if (FHistory) {
    connect(FHistory->Stack(), &QUndoStack::indexChanged, recheck, qOverload<>(&QTimer::start));
    connect(FHistory, &TEditHistory::Changed, recheck, qOverload<>(&QTimer::start));
    // Besides the delayed recheck, a run in pieces going on is told at once which units the edit
    // touched, so it checks them again.
    connect(FHistory->Stack(), &QUndoStack::indexChanged, this, [this] { Guard([this] { NoteEditDuringCheck(); }); });
    connect(FHistory, &TEditHistory::Changed, this, [this] { Guard([this] { NoteEditDuringCheck(); }); });
  }
  // The pieces of a whole check, one per turn of the event loop once the
  // events waiting are handled.
  FCheckTimer = new QTimer(this);
  FCheckTimer->setObjectName("CheckTimer");
  FCheckTimer->setSingleShot(true);
  connect(FCheckTimer, &QTimer::timeout, this, [this] { Guard([this] { CheckNextPiece(); }); });

  // Context menus of the browser and of the map selector.
  auto menuFor = [this](QWidget *host, bool mapsOnly) {
    return [this, host, mapsOnly](const QContextMenuEvent &e) {
      const bool placing = EditorMode != TEditorMode::Lib && (EditKind == kiItems || EditKind == kiMonsters);
      // Returning false lets the right click through to the browser, where it places the item or
      // monster.
      if (!mapsOnly && placing && e.reason() != QContextMenuEvent::Keyboard) return false;
      QMenu menu(host);
      menu.addAction(Findusages1);
      // The same kind range ReplaceInAllMapsClick accepts, kiWalls to kiObjects.
      if (!mapsOnly && EditKind >= kiWalls && EditKind <= kiObjects) menu.addAction(Replaceinallmaps1);
      menu.exec(e.globalPos());
      return true;
    };
  };
  // Each filter is parented to its widget, so it goes when the widget goes.
  TreeView1->installEventFilter(new TContextMenuFilter(TreeView1, menuFor(TreeView1, false)));
  ComboBox2->installEventFilter(new TContextMenuFilter(ComboBox2, menuFor(ComboBox2, true)));
  Image1->installEventFilter(new TContextMenuFilter(Image1, [this](const QContextMenuEvent &e) {
    if (e.reason() != QContextMenuEvent::Keyboard) return false;  // right clicks edit the map
    QMenu menu(Image1);
    menu.addAction(Findusages1);
    menu.exec(e.globalPos());
    return true;
  }));
}

void TForm1::ShowProblemCounts() {
  if (!FProblemCounter || !FProblemsDock) return;
  // While a run goes on, the dock still holds the previous results, so checking... is shown
  // instead of counts that would not match.
  if (FCheckRun) {
    FProblemCounter->setText("checking...");
    FProblemCounter->setToolTip("The project is being checked");
    FProblemCounter->setAccessibleName("checking...");
    // The minimum width follows the text, so the permanent widget is never squeezed below what it
    // shows.
    FProblemCounter->setMinimumWidth(FProblemCounter->sizeHint().width());
    return;
  }
  // Short, so the status bar keeps its width; the tool tip says it in words.
  const int errors = FProblemsDock->Errors(), warnings = FProblemsDock->Warnings();
  const QString words = QStringLiteral("%1 error%2, %3 warning%4")
                            .arg(errors)
                            .arg(errors == 1 ? "" : "s")
                            .arg(warnings)
                            .arg(warnings == 1 ? "" : "s");
  // E.g. 1 error and 3 warnings show as 1✕ 3⚠, with the tool tip 1 error, 3 warnings (F7 checks
  // the project again).
  FProblemCounter->setText(QStringLiteral("%1\u2715 %2\u26A0").arg(errors).arg(warnings));
  FProblemCounter->setToolTip(words + " (F7 checks the project again)");
  // The symbols mean nothing read aloud: the name says it in words.
  FProblemCounter->setAccessibleName(words);
  FProblemCounter->setMinimumWidth(FProblemCounter->sizeHint().width());
}

// Checks everything in one call, without giving the event loop a turn, unlike StartCheck.
void TForm1::CheckProject(bool show) {
  if (!FProblemsDock) return;
  if (show && frmCodeEdit) frmCodeEdit->StoreCode();
  // Asked for: done now, and a run in pieces going on is no longer needed.
  FCheckRun.reset();
  if (FCheckTimer) FCheckTimer->stop();
  FProblemsDock->ShowProblems(NewChecker().CheckAll());
  if (show) FProblemsDock->ShowProblemsPage();
  CheckDone();
}

// Starts a whole check in pieces; a run already going is replaced by a fresh one, and what it had
// found is dropped.
void TForm1::StartCheck() {
  if (!FProblemsDock) return;
  FCheckRun = std::make_unique<TProjectCheckRun>(NewChecker());
  ShowProblemCounts();
  // Interval 0 so the first piece runs once the events waiting are handled.
  FCheckTimer->setInterval(0);
  FCheckTimer->start();
}

// One piece per timer shot; each piece starts the timer again, so input is handled between pieces.
void TForm1::CheckNextPiece() {
  if (!FCheckRun) return;
  // When FHoldCheck is set and returns true, the piece is put off by 5 ms and asked about again,
  // with the run left as it is.
  if (FHoldCheck && FHoldCheck(*FCheckRun)) {
    FCheckTimer->start(5);
    return;
  }
  // A piece that fails leaves the run; what it checked is kept, and the
  // counter must not go on saying "checking...".
  bool more = false;
  try {
    more = FCheckRun->CheckNext();
  } catch (...) {
    FinishCheckRun();
    // The exception goes on to Guard only after the run is finished and the counter updated.
    throw;
  }
  // Stops when CheckNext reports no more or the run says it is Done, whichever comes first.
  if (more && !FCheckRun->Done()) {
    FCheckTimer->start(0);
    return;
  }
  FinishCheckRun();
}

// The problems are copied out and FCheckRun reset before ShowProblems, so a counter update from
// CountsChanged during it already shows counts and not checking...
void TForm1::FinishCheckRun() {
  if (!FCheckRun) return;
  std::vector<TProblem> problems = FCheckRun->Problems();
  FCheckRun.reset();
  FProblemsDock->ShowProblems(std::move(problems));
  CheckDone();
}

void TForm1::CheckDone() {
  ShowProblemCounts();
  // The code being typed is checked as it is typed (once the editor exists).
  if (frmCodeEdit && frmCodeEdit->MemoEx1 && !frmCodeEdit->MemoEx1->property("zq7Checked").toBool()) {
    frmCodeEdit->MemoEx1->setProperty("zq7Checked", true);
    if (auto *recheck = findChild<QTimer *>("RecheckTimer"))
      connect(frmCodeEdit->MemoEx1, &QPlainTextEdit::textChanged, recheck, qOverload<>(&QTimer::start));
  }
}

void TForm1::RecheckAfterRemoval() {
  // Only when a check was done before or a run is going: a project never checked stays unchecked
  // after a removal.
  if (FProblemsDock && (FProblemsDock->Checked() || FCheckRun)) StartCheck();
}

// For edits that come without the history's signals: the same delayed recheck, and a run going on
// is told now.
void TForm1::ScheduleRecheck() {
  if (auto *recheck = findChild<QTimer *>("RecheckTimer")) recheck->start();
  NoteEditDuringCheck();
}

// The units one edit can touch; the sets keep each map or element once even when FCurrent, FEdited
// and the code editor's element are the same.
struct TForm1::TEditedUnits {
  std::set<TMap *> Maps;
  std::set<std::pair<int, TListedItem *>> Elements;
  bool NPCs = false;
};

// Looks only at what the form has open (the shown map, the current and edited elements, the code
// editor's element), not at the whole project.
TForm1::TEditedUnits TForm1::EditedUnits() {
  TEditedUnits units;
  auto add = [&](TBasicItem *basic) {
    auto *e = dynamic_cast<TListedItem *>(basic);
    if (!e) return;
    if (auto *m = dynamic_cast<TMap *>(e)) {
      // A map counts only while it is still in the map list.
      if (Maps && Maps->IndexOf(m) >= 0) units.Maps.insert(m);
    } else if (const int kind = LibraryKindOf(e); kind > 0) {
      units.Elements.insert({kind, e});
    } else if (PlacedNPCs && e->OwnerList == PlacedNPCs.get()) {
      units.NPCs = true;
    } else if (TMap *m = MapOfPlaced(e)) {
      units.Maps.insert(m);
    }
  };
  if (EditableMap()) add(FMap);
  add(FCurrent);
  add(FEdited);
  if (frmCodeEdit) add(frmCodeEdit->CurrentElement);
  return units;
}

void TForm1::NoteEditDuringCheck() {
  if (!FCheckRun) return;
  const TEditedUnits units = EditedUnits();
  for (TMap *m : units.Maps) FCheckRun->MapChanged(m);
  // Called once per edited element, so the same kind may be passed more than once.
  for (const auto &[kind, e] : units.Elements) FCheckRun->LibraryChanged(kind);
  if (units.NPCs) FCheckRun->NPCsChanged();
  // Called on every note, whatever units were found.
  FCheckRun->ListsChanged();
}

void TForm1::RecheckEdited() {
  if (!FProblemsDock) return;
  // A run going on checks what changed again itself.
  if (FCheckRun) {
    NoteEditDuringCheck();
    return;
  }
  // Nothing is checked again before a first check was done.
  if (!FProblemsDock->Checked()) return;
  TProjectChecker checker = NewChecker();
  // The event being edited is judged by the text on screen: put it into its
  // entry for the check and back afterwards, so nothing is stored by checking.
  TPar *shown = nullptr;
  std::string kept;
  if (frmCodeEdit && frmCodeEdit->CurrentEvents && !frmCodeEdit->CurrentEventName.empty() && frmCodeEdit->MemoEx1)
    if (auto *par = static_cast<TPar *>(frmCodeEdit->CurrentEvents->FindByName(frmCodeEdit->CurrentEventName))) {
      shown = par;
      // kept holds the stored text; the Restore below swaps it back when this method returns or
      // throws.
      kept = par->Value;
      par->Value = FromDisplay(frmCodeEdit->MemoEx1->toPlainText());
    }
  struct Restore {
    TPar *par;
    std::string &value;
    ~Restore() {
      if (par) par->Value.swap(value);
    }
  } restore{shown, kept};

  // Maps and elements renamed or removed since: their problems go with them.
  std::set<std::string> gone;
  // Gone units are gathered in a set first, so each is cleared once even when it holds several
  // problems.
  for (const TProblem &p : FProblemsDock->Problems())
    if (UnitGone(p.Unit)) gone.insert(p.Unit);
  // An empty list takes the unit's problems out of the dock.
  for (const std::string &unit : gone) FProblemsDock->ReplaceUnit(unit, {});

  const TEditedUnits units = EditedUnits();
  for (TMap *m : units.Maps) FProblemsDock->ReplaceUnit(TProjectChecker::MapUnit(m->Name), checker.CheckMap(*m));
  for (const auto &[kind, e] : units.Elements)
    FProblemsDock->ReplaceUnit(TProjectChecker::LibraryUnit(kind, e->Name), checker.CheckLibraryElement(kind, *e));
  if (units.NPCs) FProblemsDock->ReplaceUnit("npcs", checker.CheckPlacedNPCs());
  // The lists unit is checked again after every edit, whatever was found open.
  FProblemsDock->ReplaceUnit("lists", checker.CheckLists());
}

// Shows the owner of a problem's or a found place first, by its kind of place, then its spot in
// it: a grid row, a line of an event, or the map keys. An owner that is no longer there ends the
// jump with nothing moved.
void TForm1::JumpToPlace(const TProblemPlace &p) {
  TListedItem *owner = nullptr;
  switch (p.Owner) {
    case TProblemPlace::Lists:
      // The place's file picks which of the two list editors opens.
      if (p.File == "def/game.zq7") Namesedit1Click();
      else Gamenames1Click();
      return;
    case TProblemPlace::Library: {
      TListedList *library = LibraryOfKind(p.Kind);
      owner = library ? library->FindItem(p.Element) : nullptr;
      if (!owner) return;
      // Outside Lib mode the editor switches to it, unless it is library only.
      if (EditorMode != TEditorMode::Lib && !FLibraryOnly) {
        LibEditmode1->setChecked(true);
        ToolButton16Click();
      }
      RevealElement(owner);
      break;
    }
    case TProblemPlace::OnMap: {
      TMap *map = MapNamed(p.Map);
      if (!map) return;
      owner = map;
      if (p.X >= 0) {
        // A wall side shows with the walls, a cell with the kind that holds it.
        int kind = p.Side >= 0 ? kiWalls : (p.Kind >= kiFloors && p.Kind <= kiItems ? p.Kind : kiFloors);
        // A cell spot with no side and no kind (0 or less) is shown with items.
        if (p.Spot == TProblemPlace::AtCell && p.Side < 0 && p.Kind <= 0) kind = kiItems;
        RevealMapCell(map, kind, p.X, p.Y, p.Side);
        CentreOnCursor();
      } else {
        RevealElement(map);
      }
      break;
    }
    case TProblemPlace::Placed: {
      owner = PlacedThing(p);
      if (!owner) return;
      // Placed NPCs are found through the place's map name, items and monsters through the map
      // list that owns them.
      TMap *map = p.Kind == kiNPCs ? MapNamed(p.Map) : MapOfPlaced(owner);
      if (map) {
        RevealMapCell(map, p.Kind, p.X, p.Y, -1);
        CentreOnCursor();
      } else if (EditorMode == TEditorMode::Lib) {
        LibEditmode1->setChecked(false);
        ToolButton16Click();
        if (EditKind != p.Kind) SelectKind(p.Kind);
      }
      RevealElement(owner);
      break;
    }
  }
  // Parameters are rows of the first tab's grid, found by name.
  if (p.Spot == TProblemPlace::AtParam) {
    if (FTablePage != 0) TabControl1->setCurrentIndex(0);
    std::string row = p.Param;
    int x, y, side;
    // When ParsePlaceSuffix accepts the name, the text from its last [ on is cut off before the
    // row is looked for.
    if (p.Owner == TProblemPlace::OnMap && ParsePlaceSuffix(row, x, y, side)) row.resize(row.rfind('['));
    if (tblMain.LocateName(row, true)) SyncGridToTable();
    XDBGrid1->setFocus();
  } else if (p.Spot == TProblemPlace::AtEvent && frmCodeEdit && owner) {
    TParList *list = owner->Events.get();
    // Keyword places use the KeyWords list of an NPC definition or a placed NPC instead of Events.
    if (p.KeyWords) {
      if (auto *def = dynamic_cast<TNPCDef *>(owner)) list = def->KeyWords.get();
      else if (auto *npc = dynamic_cast<TNPC *>(owner)) list = npc->KeyWords.get();
    }
    // An event renamed or removed since the check ends the jump here.
    if (!list || list->IndexOfName(p.Event) < 0) return;
    if (TabSet1->currentIndex() == 0) TabSet1->setCurrentIndex(2);
    frmCodeEdit->StoreAndOpenEvents(owner, list, p.Event);
    TSourceEdit *edit = frmCodeEdit->MemoEx1;
    // Lines and columns count from 1. A line of 0 or past the end goes to the first block; the
    // column is clamped to the block, e.g. column 50 on a 10-character line lands at position 10,
    // before the line's end.
    QTextBlock block = edit->document()->findBlockByNumber(std::max(0, p.Line - 1));
    if (!block.isValid()) block = edit->document()->firstBlock();
    QTextCursor cursor(block);
    cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, std::clamp(p.Column - 1, 0, std::max(0, block.length() - 1)));
    edit->setTextCursor(cursor);
    edit->ensureCursorVisible();
    edit->setFocus();
  } else if (EditorMode == TEditorMode::Edit && EditableMap() && (p.Owner == TProblemPlace::OnMap || p.Owner == TProblemPlace::Placed)) {
    // The keys typed next move the cursor from the place shown.
    FocusMapKeys();
  }
}

// Only in Edit mode and with the cursor inside the map.
void TForm1::CentreOnCursor() {
  if (!FMap || EditorMode != TEditorMode::Edit || !FMap->Inside(FMap->CursorX, FMap->CursorY)) return;
  // With c = 13 * MapZoom, cursor (2,0) on a map 10 high at zoom 1 centres on (32, 123): rows are
  // counted from the bottom.
  const int c = 13 * MapZoom;
  CentreViewOn(QPoint(FMap->CursorX * c + c / 2, (FMap->SizeY - 1 - FMap->CursorY) * c + c / 2));
}

void TForm1::FindUsagesClick() {
  if (frmCodeEdit) frmCodeEdit->StoreCode();
  TListedItem *element = nullptr;
  int kind = EditKind;
  // A map is looked for as the shown map, and only while it is editable; the NPC kind only in Lib
  // mode.
  if (kind == kiMaps) {
    if (EditableMap()) element = FMap;
  } else if (kind >= kiWalls && kind <= kiNPCs && (kind != kiNPCs || EditorMode == TEditorMode::Lib)) {
    element = SelectedElement();
  }
  if (!element) {
    DialogService::instance().ShowError(this, "Select an element or a map to find its usages.");
    return;
  }
  std::vector<TFoundPlace> found = FindUsages(kind, *element);
  // E.g. Usages of Door: 1 place, or Usages of Door: 7 places.
  const QString title = QStringLiteral("Usages of %1: %2 place%3")
                            .arg(ToDisplay(element->Name))
                            .arg(found.size())
                            .arg(found.size() == 1 ? "" : "s");
  FProblemsDock->ShowResults(title, std::move(found));
}

// Only opens the dock's search field; the search itself runs on SearchRequested.
void TForm1::FindInProjectClick() { FProblemsDock->StartSearch(); }

void TForm1::ReplaceInAllMapsClick() {
  const int kind = EditKind;
  TListedItem *element = kind >= kiWalls && kind <= kiObjects ? SelectedElement() : nullptr;
  if (!element || !Maps) {
    DialogService::instance().ShowError(this, "Select a wall, floor, ceiling or object to replace in all maps.");
    return;
  }
  TListedList *library = LibraryOfKind(kind);
  const int from = library->IndexOf(element);
  // Indices from 255 up are refused with the message that no map cell can hold them.
  if (from >= 255) {
    DialogService::instance().ShowError(this, "No map cell can hold " + ToDisplay(element->Name) + ".");
    return;
  }
  int to = -1;
  // When FAskReplacement is set it chooses instead of the dialog.
  if (FAskReplacement) {
    to = FAskReplacement(kind, from);
  } else {
    TReplaceInMapsDialog dialog(this, *library, from, ToDisplay(element->Name));
    if (dialog.exec() != QDialog::Accepted) return;
    to = dialog.Chosen();
  }
  // No change for no choice (below 0), the same element, or an index past the library's end.
  if (to < 0 || to == from || to >= library->Count()) return;
  std::vector<TCellReplacement> changes = ReplaceInAllMaps(kind, from, to);
  if (changes.empty()) {
    DialogService::instance().MessageBox(this, DialogService::Information,
                                         "No map holds " + ToDisplay(element->Name) + ".");
    return;
  }
  // All changes in all maps become one undoable step named by both elements.
  RecordEdit(new TReplaceInMapsCommand(*this, kind, ToDisplay(element->Name), ToDisplay(library->Item(to)->Name),
                                       std::move(changes)));
  RedrawCanvas();
}
