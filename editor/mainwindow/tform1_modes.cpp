// The two selectors that decide what the window shows (edit kind and editor
// mode), the views, the zoom, the wheel and keys, and the commands that open
// other windows.
#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFocusEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QWheelEvent>
#include <algorithm>

#include "defs/startupglobals.h"
#include "mainwindow/tautosave.h"
#include "mainwindow/tform1.h"
#include "mainwindow/tedithistory.h"
#include "world/tmapevents.h"
#include "mainwindow/tmapcanvas.h"
#include "platform/dialogservice.h"
#include "platform/textcodec.h"
#include "script/tfrmcodeedit.h"
#include "script/tfrmparamedit.h"
#include "script/codeeditsource.h"
#include <QStatusBar>
#include <QTableView>
#include "windows/editorwindows.h"
#include "startup/tfrmconfig.h"
#include "startup/tfrmlogo.h"
#include "world/dataset.h"
#include "world/elementkinds.h"
#include "world/mappalette.h"
#include "world/tmap.h"

namespace {
// Names and values of a list, to tell whether a dialog changed it.
std::vector<std::pair<std::string, std::string>> Snapshot(const TParList *list) {
  std::vector<std::pair<std::string, std::string>> out;
  if (!list) return out;
  for (int i = 0; i < list->Count(); ++i) {
    const auto *par = static_cast<const TPar *>(list->Items(i));
    out.emplace_back(par->Name, par->Value);
  }
  // Writing a list back may reorder it: only its contents count.
  std::sort(out.begin(), out.end());
  return out;
}
}  // namespace

// ---------------------------------------------------------------- kind and mode

void TForm1::ComboBox1Change() {
  // 1. The kind being left remembers its selection.
  if (QTreeWidgetItem *node = TreeView1->currentItem())
    if (EditKind >= 0 && EditKind < int(FLastNames.size())) FLastNames[size_t(EditKind)] = FromDisplay(node->text(0));
  // 2.
  EditKind = ComboBox1->currentIndex();
  // 3. Definitions and NPCs are dragged onto the map in Edit mode.
  TreeView1->setDragEnabled(EditorMode == TEditorMode::Edit && EditKind >= kiItems);
  // 4. The rebuild runs the selection operation.
  RebuildTree();
  // 5.
  const bool preview = EditKind == kiItems || EditKind == kiMonsters || ImagePreview;
  Panel2->setVisible(preview);
  if (preview) {
    const QList<int> sizes = Splitter3->sizes();
    const int total = sizes.value(0) + sizes.value(1);
    if (total > 0) {
      const TReentry::TScope applying(FApplyingSizes);
      Splitter3->setSizes({std::min(FPropertiesHeight, total), std::max(0, total - FPropertiesHeight)});
    }
  }
  // 6.
  const bool manage = EditorMode == TEditorMode::Lib || EditKind == kiMaps || EditKind == kiNPCs;
  for (QToolButton *b : {ToolButton13, ToolButton14, ToolButton15}) b->setEnabled(manage);
  // The buttons say what they act on, to the eye (tool tip) and to screen readers.
  const QString what = KindWord();
  const std::pair<QToolButton *, QString> commands[] = {
      {ToolButton13, "New " + what}, {ToolButton14, "Remove " + what}, {ToolButton15, "Rename " + what}};
  for (const auto &[button, caption] : commands) {
    button->setText(caption);
    button->setToolTip(caption);
    button->setAccessibleName(caption);
  }
  // 7. NPC definitions (Lib mode) have their pictures too; placed NPCs have none.
  Image2->setVisible(EditKind >= 0 && (EditKind <= kiMonsters || (EditKind == kiNPCs && EditorMode == TEditorMode::Lib)));
  // 8. In Lib mode the canvas shows the element's pattern.
  if (EditorMode == TEditorMode::Lib && FCurrent) {
    Image1->resize(CanvasSize());
    ScrollBox1Resize();
  }
  // 9.
  RedrawCanvas();
  RefreshElementList();
  // 10.
  if (EditKind >= 0 && EditKind < int(FKindActions.size())) FKindActions[size_t(EditKind)]->setChecked(true);
  if (QAbstractButton *b = FKindButtons->button(EditKind)) b->setChecked(true);
  UpdateStatusFields();
  UpdateNoMapNotice();
}

QString TForm1::KindWord() const {
  switch (EditKind) {
    case kiMaps: return "map";
    case kiWalls: return "wall";
    case kiFloors: return "floor";
    case kiCeilings: return "ceiling";
    case kiObjects: return "object";
    case kiItems: return "item definition";
    case kiMonsters: return "monster definition";
    case kiNPCs: return EditorMode == TEditorMode::Lib ? "NPC definition" : "NPC";
    default: return "element";
  }
}

void TForm1::SayWhy(const QString &why) {
  if (StatusBar1) StatusBar1->showMessage(why, 15000);
}

void TForm1::SelectKind(int kind) {
  Guard([&] {
    // The library-only run never shows maps: they would be written into the data folder.
    if (FLibraryOnly && kind == kiMaps) {
      if (QAbstractButton *b = FKindButtons->button(EditKind)) b->setChecked(true);
      FKindActions[size_t(std::clamp(EditKind, 0, 7))]->setChecked(true);
      return;
    }
    // A refused value being typed keeps the kind where it is.
    if (!CommitGridEdit()) {
      if (QAbstractButton *b = FKindButtons->button(EditKind)) b->setChecked(true);
      FKindActions[size_t(std::clamp(EditKind, 0, 7))]->setChecked(true);
      return;
    }
    if (frmCodeEdit) frmCodeEdit->StoreCode();
    ComboBox1->setCurrentIndex(kind);
    ShowLayerOfKind(kind);
    ComboBox1Change();
  });
}

void TForm1::ToolButton16Click() {
  if (!CommitGridEdit()) {
    LibEditmode1->setChecked(EditorMode == TEditorMode::Lib);
    return;
  }
  // The button and the menu entry share one action, so their states agree.
  if (FLibraryOnly) LibEditmode1->setChecked(true);
  const bool lib = LibEditmode1->isChecked();
  const bool switchedOn = lib && EditorMode != TEditorMode::Lib;
  EditorMode = lib ? TEditorMode::Lib : TEditorMode::Edit;
  if (switchedOn) ScrollBox1Resize();
  ApplyEditMode();
}

void TForm1::ApplyEditMode() {
  LibEditmode1->setChecked(EditorMode == TEditorMode::Lib);
  // 1.
  if (EditorMode == TEditorMode::Lib) {
    const int h = std::max(0, ScrollBox1->contentsRect().height() - 150);
    Image3->setMaximumHeight(h);
    Image4->setMaximumHeight(h);
    ToolButton5->setText("Game");
    ToolButton5->setAccessibleName("Game");
  } else {
    ToolButton5->setText("Maps");
    ToolButton5->setAccessibleName("Maps");
    if (FMap) ShowMap(FMap);
  }
  // 2.
  ToolBar4->setVisible(EditorMode == TEditorMode::Lib);
  // 3.
  if (ToolButton5->isHidden() && ToolButton5->isChecked()) ToolButton6->setChecked(true);
  // 4.
  ComboBox1Change();
}

void TForm1::ApplyZoomToLibraries() {
  if (ProjectDir.isEmpty() || !Walls) return;
  for (TListedList *library : {static_cast<TListedList *>(Walls.get()), static_cast<TListedList *>(Floors.get()),
                               static_cast<TListedList *>(Ceilings.get()), static_cast<TListedList *>(Objects.get())})
    if (library) RenderAll(*library);
}

// ---------------------------------------------------------------- views

void TForm1::TabSet1Change(int newTab) {
  switch (newTab) {
    case 1:
      Panel10->setVisible(false);
      Panel11->setVisible(true);
      break;
    case 2: {
      Panel10->setVisible(true);
      Panel11->setVisible(true);
      // The splitter keeps at least 30 pixels for the visual part.
      QList<int> sizes = Splitter4->sizes();
      const int total = sizes.value(0) + sizes.value(1);
      if (total > 0) {
        // Until the splitter has been moved once, the two parts share the height
        // (a remembered height of 0 would leave the map 30 pixels).
        const int remembered = FCodeEditHeight > 0 ? FCodeEditHeight : total / 2;
        const int h = std::min(std::max(30, remembered), total);
        const TReentry::TScope applying(FApplyingSizes);
        Splitter4->setSizes({h, total - h});
      }
      break;
    }
    default:
      Panel11->setVisible(false);
      Panel10->setVisible(true);
      break;
  }
}

void TForm1::Splitter4Moved() {
  if (FApplyingSizes) return;
  if (TabSet1->currentIndex() == 2 && Panel10->isVisible()) FCodeEditHeight = Panel10->height();
}

void TForm1::Codemap1Click() {
  const int tab = TabSet1->currentIndex();
  int next;
  if (tab == 2) {
    const bool inSource = frmCodeEdit && frmCodeEdit->MemoEx1 && frmCodeEdit->MemoEx1->hasFocus();
    next = inSource ? 1 : 0;
  } else {
    next = 1 - tab;
  }
  TabSet1->setCurrentIndex(next);
  // The keyboard goes where the switch leads: the code, or the map.
  if (next == 1 && frmCodeEdit && frmCodeEdit->MemoEx1)
    frmCodeEdit->MemoEx1->setFocus(Qt::ShortcutFocusReason);
  else if (next == 0)
    FocusMapKeys();
}

void TForm1::Bothmode1Click() { TabSet1->setCurrentIndex(2); }

// ---------------------------------------------------------------- zoom

void TForm1::SpinEdit1Change(int value) {
  const bool keepCursor = FZoomKeepsCursor;
  FZoomKeepsCursor = false;
  const int oldZoom = MapZoom;
  MapZoom = uint8_t(std::clamp(value, 1, 6));
  ApplyZoomToLibraries();
  // In Lib mode the canvas shows the element's pattern, which no zoom changes:
  // showing the map again would take the element out of the grid.
  if (EditorMode == TEditorMode::Lib) {
    RedrawCanvas();
  } else if (FMap) {
    const TZoomAnchor anchor = ZoomAnchorNow(keepCursor, oldZoom);
    ShowMap(FMap);
    KeepZoomAnchor(anchor);
  }
  FZoomActions[size_t(MapZoom - 1)]->setChecked(true);
  UpdateStatusFields();
}

void TForm1::StepZoom(int delta) {
  // The spin edit keeps the value inside 1..6, so the bounds change nothing.
  SpinEdit1->setValue(SpinEdit1->value() + delta);
}

void TForm1::FormKeyPress(QChar key) {
  // Typed zoom steps keep the cursor cell where it is on screen.
  FZoomKeepsCursor = true;
  if (key == QLatin1Char('+')) StepZoom(1);
  else if (key == QLatin1Char('-')) StepZoom(-1);
  FZoomKeepsCursor = false;
}

bool TForm1::TypedZoomKey(QObject *watched, QKeyEvent *e) {
  const QString text = e->text();
  if (text != "+" && text != "-") return false;
  if (e->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return false;
  // A key travels up from the focus widget: it is looked at once, where it starts.
  QWidget *focus = QApplication::focusWidget();
  if (focus ? watched != focus : watched != this) return false;
  if (focus && focus->window() != this) return false;
  // Text fields and an open cell editor take every character.
  if (TakesTypedText(focus)) return false;
  Guard([&] { FormKeyPress(text.at(0)); });
  return true;
}

void TForm1::keyPressEvent(QKeyEvent *e) {
  const QString text = e->text();
  if (text == "+" || text == "-") {
    Guard([&] { FormKeyPress(text.at(0)); });
    e->accept();
    return;
  }
  QMainWindow::keyPressEvent(e);
}

void TForm1::FormMouseWheel(int delta) {
  // Touchpads send many small deltas: one step per 120 added up.
  FWheelDelta += delta;
  while (FWheelDelta >= 120 || FWheelDelta <= -120) {
    const int step = FWheelDelta > 0 ? -1 : 1;  // away from the user: towards the top
    FWheelDelta += step * 120;
    const bool codeFocus = frmCodeEdit && ((frmCodeEdit->ComboBox2 && frmCodeEdit->ComboBox2->hasFocus()) ||
                                           (frmCodeEdit->MemoEx1 && frmCodeEdit->MemoEx1->hasFocus()));
    if (!codeFocus) {
      if (EditorMode != TEditorMode::Edit || ComboBox2->count() == 0) continue;
      const int now = ComboBox2->currentIndex();
      const int next = std::clamp(now + step, 0, ComboBox2->count() - 1);
      if (next == now) continue;
      ComboBox2->setCurrentIndex(next);
      ComboBox2Change();
    } else {
      QListWidget *list = frmCodeEdit->ComboBox2;
      if (list->count() == 0) continue;
      const int now = list->currentRow();
      const int next = std::clamp(now + step, 0, list->count() - 1);
      if (next == now) continue;
      list->setCurrentRow(next);
      frmCodeEdit->SelectEvent();
    }
  }
}

void TForm1::MapWheelZoom(int delta) {
  FWheelDelta += delta;
  while (FWheelDelta >= 120 || FWheelDelta <= -120) {
    const int step = FWheelDelta > 0 ? 1 : -1;  // away from the user: closer
    FWheelDelta -= step * 120;
    StepZoom(step);
  }
}

// ---------------------------------------------------------------- commands

void TForm1::SpeedButton1Click() {
  NoFloors = !Paintfloors1->isChecked();
  RedrawCanvas();
}

void TForm1::Namesedit1Click() {
  if (!frmParamEdit) return;
  if (!GameParams) {
    DialogService::instance().MessageBox(this, DialogService::Information,
                                         "Game parameters belong to a project; this start edits the shared library only.");
    return;
  }
  const auto before = Snapshot(GameParams.get());
  frmParamEdit->EditListFrom("Game parameters", *GameParams, true, false);
  // The dialogs' edits are not in the history: undo never brings the files back past them.
  if (Snapshot(GameParams.get()) != before) {
    MarkOutsideEdit();
    ScheduleRecheck();
  }
}

void TForm1::Gamenames1Click() {
  if (!frmCodeEdit) return;
  const auto before = Snapshot(ProjectNames.get());
  const auto beforeShared = Snapshot(GameNames.get());
  frmCodeEdit->ShowNamesEditor();
  if (Snapshot(ProjectNames.get()) != before || Snapshot(GameNames.get()) != beforeShared) {
    MarkOutsideEdit();
    ScheduleRecheck();
  }
}

void TForm1::Alllevelvariables1Click() {
  if (!FMap || !frmParamEdit) return;
  if (!EditableMap()) {
    StatusBar1->showMessage(NoMapText());
    return;
  }
  if (!CommitGridEdit()) return;
  const bool properties = !EventsPage();
  if (properties) StoreTableInto(FParams);
  const auto before = Snapshot(FMap->Params.get());
  // Map files store their texts length-prefixed.
  frmParamEdit->EditListFrom("All level parameters", *FMap->Params, true, false, TextForm::Counted);
  if (Snapshot(FMap->Params.get()) != before) {
    MarkOutsideEdit();
    ScheduleRecheck();
    FMap->Modified = true;
  }
  if (properties && FParams) {
    TTableUpdate update(tblMain);
    FParams->ToTableAt(tblMain, PositionSuffix);
    FTableEdited = false;
  }
  RedrawCanvas();
}

void TForm1::Editorconfig1Click() {
  if (!frmConfig) return;
  // The code page may change: the code is stored under the one it was typed in
  // and shown again under the new one.
  if (frmCodeEdit) frmCodeEdit->StoreCode();
  if (!frmConfig->Execute()) return;
  if (frmCodeEdit && frmCodeEdit->CurrentEvents)
    frmCodeEdit->OpenEvents(frmCodeEdit->CurrentElement, frmCodeEdit->CurrentEvents, frmCodeEdit->CurrentEventName);
  ApplyConfiguration();
}

void TForm1::About1Click() {
  if (frmLogo) frmLogo->ShowAbout();
}

void TForm1::ApplyConfiguration() {
  if (!frmConfig) return;
  DirectDraw = frmConfig->DirectDrawChecked();
  // IconsMenuBig or IconsMenuSmall: the same drawings at 32 or 16 pixels.
  const int icon = frmConfig->BigIcons() ? 32 : 16;
  ToolBar2->setIconSize(QSize(icon, icon));
  for (QToolButton *b : ToolBar2->findChildren<QToolButton *>()) {
    b->setMinimumHeight(icon + 6);
    b->setMinimumWidth(icon + 6);
  }
  ImagePreview = frmConfig->ImagePreviewChecked();
  FWheelScrollsMap = frmConfig->WheelScrollsMap();
  FWheelDelta = 0;
  if (FHistory) FHistory->SetLimit(frmConfig->UndoMemoryLimit());
  if (FAutosave) FAutosave->SetInterval(frmConfig->AutosaveMinutes());
  if (frmCodeEdit) {
    frmCodeEdit->AddBrackets = frmConfig->AddBrackets();
    // Interval 0 switches the automatic functions list off: a stopped timer
    // never fires, whereas a running one with interval 0 would fire at once.
    const int interval = frmConfig->FunctionsListInterval();
    frmCodeEdit->Timer1->setInterval(interval);
    if (interval <= 0) frmCodeEdit->Timer1->stop();
  }
  ComboBox1Change();
}

// ---------------------------------------------------------------- palette, status, focus marks

void TForm1::BuildPaletteImages() {
  // Swatches of 16 x 16: a solid rectangle of the colour in the default black pen.
  if (!FPaletteButtons) {
    FPaletteButtons = new QButtonGroup(this);
    FPaletteButtons->setExclusive(true);
    auto *rows = new QWidget(ToolBar4);
    auto *grid = new QGridLayout(rows);
    grid->setContentsMargins(1, 1, 1, 1);
    grid->setSpacing(1);
    for (int i = 0; i < 34; ++i) {
      auto *b = new QToolButton(rows);
      b->setObjectName(QString("ToolButton%1").arg(19 + i));
      b->setCheckable(true);
      b->setAutoRaise(true);
      b->setIconSize(QSize(16, 16));
      b->setAccessibleName(QString("Colour %1").arg(i));
      b->setToolTip(i < 17 ? QString("Colour %1").arg(i) : "Use right click fto modify color");
      FPaletteButtons->addButton(b, i);
      grid->addWidget(b, i / 17, i % 17);
    }
    FPaletteButtons->button(0)->setChecked(true);
    ToolBar4->addWidget(rows);
    connect(FPaletteButtons, &QButtonGroup::idClicked, this, [this](int i) { Guard([this, i] { ToolButton19Click(i); }); });
    // The second row's colours are the project's: a right click (or the menu key) changes one.
    for (int i = FirstUserColor; i < PaletteSize; ++i) {
      QAbstractButton *b = FPaletteButtons->button(i);
      b->setContextMenuPolicy(Qt::CustomContextMenu);
      connect(b, &QWidget::customContextMenuRequested, this, [this, i] { Guard([this, i] { ToolButton41MouseUp(i); }); });
    }
  }
  for (int i = 0; i < 34; ++i) {
    QImage swatch(16, 16, QImage::Format_RGB32);
    swatch.fill(ColorOfValue(MapPalette[size_t(i)]));
    QPainter p(&swatch);
    p.setPen(Qt::black);
    p.drawRect(0, 0, 15, 15);
    p.end();
    FPaletteButtons->button(i)->setIcon(QIcon(QPixmap::fromImage(swatch)));
  }
}

void TForm1::UpdateStatusFields() {
  if (!FStatusMap) return;
  const bool realMap = FMap && FMap != FEmptyMap.get();
  // The accessible name is the text, so a screen reader reads what is shown.
  auto set = [](QLabel *field, const QString &text, const QString &spoken) {
    field->setText(text);
    field->setAccessibleName(spoken);
  };
  set(FStatusMap, realMap ? ToDisplay(FMap->Name) : QString("no map"), realMap ? "map " + ToDisplay(FMap->Name) : "no map");
  const QString cell =
      realMap ? QString("cell %1,%2 side %3").arg(FMap->CursorX).arg(FMap->CursorY).arg(FMap->CursorSide) : QString();
  set(FStatusCell, cell, realMap ? cell : QString("no cell"));
  set(FStatusZoom, QString("Zoom %1").arg(MapZoom), QString("Zoom %1").arg(MapZoom));
  const QString mode = EditorMode == TEditorMode::Lib ? "Lib mode" : "Edit mode";
  set(FStatusMode, mode, mode);
  UpdateDrawTools();
}

void TForm1::SetCaptionActive(QLabel *bar, bool active) {
  QPalette pal = bar->palette();
  const QPalette app = QApplication::palette();
  if (active) {
    pal.setColor(QPalette::Window, app.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::WindowText, app.color(QPalette::Active, QPalette::HighlightedText));
  } else {
    pal.setColor(QPalette::Window, app.color(QPalette::Active, QPalette::Mid));
    pal.setColor(QPalette::WindowText, app.color(QPalette::Active, QPalette::WindowText));
  }
  bar->setPalette(pal);
  bar->setProperty("activeCaption", active);
}

bool TForm1::eventFilter(QObject *watched, QEvent *event) {
  switch (event->type()) {
    case QEvent::Wheel: {
      auto *w = qobject_cast<QWidget *>(watched);
      if (!w || w->window() != this || !FReady) break;
      auto *wheel = static_cast<QWheelEvent *>(event);
      const int dy = wheel->angleDelta().y();
      if (FWheelScrollsMap) {
        // As in other editors: what is under the pointer scrolls by itself; over
        // the map Ctrl zooms.
        if (!(wheel->modifiers() & Qt::ControlModifier) || (w != ScrollBox2 && !ScrollBox2->isAncestorOf(w))) break;
        if (dy != 0) Guard([&] { MapWheelZoom(dy); });
        event->accept();
        return true;
      }
      // Horizontal turns are ignored; every wheel message of the window is ours.
      if (dy != 0) Guard([&] { FormMouseWheel(dy); });
      event->accept();
      return true;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
      // A dialog closing or a popup gives the focus back: not a move of the user's.
      const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
      if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason) break;
      const bool in = event->type() == QEvent::FocusIn;
      if (watched == static_cast<QObject *>(XDBGrid1)) SetCaptionActive(Panel8, in);
      else if (watched == ListBox2) SetCaptionActive(Panel12, in);
      else if (watched == TreeView1 && in && FReady) Guard([this] { TreeView1Enter(); });
      break;
    }
    case QEvent::MouseButtonPress:
      if (watched == TreeView1->viewport() && FReady) {
        auto *me = static_cast<QMouseEvent *>(event);
        Guard([&] { TreeView1MouseDown(me->button(), me->position().toPoint()); });
        // The right button places things; it must not start the view's own handling.
        if (me->button() == Qt::RightButton) return true;
      }
      break;
    case QEvent::KeyPress: {
      auto *ke = static_cast<QKeyEvent *>(event);
      if (FReady && TypedZoomKey(watched, ke)) return true;
      if (watched == ListBox2 && ke->key() == Qt::Key_Delete) {
        Guard([&] { ListBox2KeyDown(ke->key()); });
        return true;
      }
      if (watched == EditFilter && ke->key() == Qt::Key_Escape) {
        EditFilter->clear();
        return true;
      }
      break;
    }
    case QEvent::Resize:
      if (watched == ScrollBox2->viewport()) Guard([this] { ScrollBox1Resize(); });
      break;
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}
