// Building the main window: toolbars, panels, menus and the wiring of their
// handlers. The behaviour behind them lives in the tform1_*.cpp files.
#include "tform1.h"

#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyle>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>
#include <QVBoxLayout>

#include "mainwindow/tbrowserdelegate.h"
#include "mainwindow/tdm.h"
#include "mainwindow/tedithistory.h"
#include "mainwindow/tmapcanvas.h"
#include "mainwindow/tpropertiesgrid.h"
#include "mainwindow/tscrollbarstyle.h"
#include "windows/editorwindows.h"
#include "world/mappalette.h"
#include "world/tmap.h"

static QFrame *NewPanel(const char *name, QWidget *parent) {
  auto *p = new QFrame(parent);
  p->setObjectName(name);
  return p;
}

// A caption bar over a panel, in the inactive caption colours until its panel
// takes the focus.
static QLabel *NewCaptionBar(const char *name, const QString &text, QWidget *parent) {
  auto *l = new QLabel(text, parent);
  l->setObjectName(name);
  l->setAutoFillBackground(true);
  l->setMargin(2);
  l->setAccessibleName(text.trimmed());
  return l;
}

// A button that shows only its icon still names its command to screen readers.
static void NameButton(QToolButton *b, const QString &caption, const QString &hint) {
  b->setToolTip(hint);
  b->setAccessibleName(caption);
  b->setAccessibleDescription(hint);
}

TForm1::TForm1(QWidget *parent) : QMainWindow(parent) {
  setObjectName("Form1");
  setWindowTitle("Tarnvale Game Editor - v0.9");
  // The ":/icons" resources live in the editor's library.
  Q_INIT_RESOURCE(editor);

  // --- main toolbar: kind buttons, game parameters, Lib mode, Save ---
  ToolBar2 = new QToolBar(this);
  ToolBar2->setObjectName("ToolBar2");
  ToolBar2->setWindowTitle("Main toolbar");
  ToolBar2->setMovable(false);
  ToolBar2->setFloatable(false);
  ToolBar2->setToolButtonStyle(Qt::ToolButtonIconOnly);
  ToolBar2->setIconSize(QSize(32, 32));
  addToolBar(Qt::TopToolBarArea, ToolBar2);
  auto button = [this](const char *name, const QString &caption, const QString &hint, const char *icon) {
    auto *b = new QToolButton(ToolBar2);
    b->setObjectName(name);
    b->setText(caption);
    b->setIcon(QIcon(QString(":/icons/%1.svg").arg(icon)));
    NameButton(b, caption, hint);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::TabFocus);
    ToolBar2->addWidget(b);
    return b;
  };
  FKindButtons = new QButtonGroup(this);
  FKindButtons->setExclusive(true);
  const struct {
    QToolButton **b;
    const char *name, *caption, *hint, *icon;
  } kinds[] = {
      {&ToolButton5, "ToolButton5", "Maps", "Maps & Game", "kind-maps"},
      {&ToolButton6, "ToolButton6", "Walls", "Walls", "kind-walls"},
      {&ToolButton7, "ToolButton7", "Floors", "Floors", "kind-floors"},
      {&ToolButton8, "ToolButton8", "Ceilings", "Ceilings", "kind-ceilings"},
      {&ToolButton9, "ToolButton9", "Objects", "Objects", "kind-objects"},
      {&ToolButton10, "ToolButton10", "Items", "Items", "kind-items"},
      {&ToolButton11, "ToolButton11", "Monst.", "Monsters", "kind-monsters"},
      {&ToolButton53, "ToolButton53", "NPC", "NPCs", "kind-npcs"},
  };
  int tag = 0;
  for (const auto &k : kinds) {
    *k.b = button(k.name, k.caption, k.hint, k.icon);
    (*k.b)->setCheckable(true);
    FKindButtons->addButton(*k.b, tag++);
  }
  ToolButton5->setChecked(true);
  ToolButton18 = button("ToolButton18", "Names", "Game parameters", "names");
  ToolBar2->addSeparator();
  ToolButton16 = button("ToolButton16", "Lib", "Lib mode", "lib");
  ToolButton17 = button("ToolButton17", "Save", "Save", "save");

  // --- left panel ---
  Splitter2 = new QSplitter(Qt::Horizontal, this);
  Splitter2->setObjectName("Splitter2");
  Splitter2->setChildrenCollapsible(false);
  Panel5 = NewPanel("Panel5", Splitter2);
  auto *left = new QVBoxLayout(Panel5);
  left->setContentsMargins(0, 0, 0, 0);
  left->setSpacing(0);
  ToolBar3 = new QToolBar(Panel5);
  ToolBar3->setObjectName("ToolBar3");
  ToolBar3->setIconSize(QSize(16, 16));
  auto smallButton = [this](const char *name, const QString &hint) {
    auto *b = new QToolButton(ToolBar3);
    b->setObjectName(name);
    NameButton(b, hint, hint);
    b->setText(hint);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::TabFocus);
    ToolBar3->addWidget(b);
    return b;
  };
  ToolButton13 = smallButton("ToolButton13", "New");
  ToolButton14 = smallButton("ToolButton14", "Remove");
  ToolButton15 = smallButton("ToolButton15", "Rename");
  auto *zoomLabel = new QLabel("   Zoom :", ToolBar3);
  ToolBar3->addWidget(zoomLabel);
  SpinEdit1 = new QSpinBox(ToolBar3);
  SpinEdit1->setObjectName("SpinEdit1");
  SpinEdit1->setAccessibleName("Zoom");
  SpinEdit1->setRange(1, 6);
  SpinEdit1->setValue(MapZoom);
  zoomLabel->setBuddy(SpinEdit1);
  ToolBar3->addWidget(SpinEdit1);
  left->addWidget(ToolBar3);
  Panel3 = NewPanel("Panel3", Panel5);
  auto *p3 = new QVBoxLayout(Panel3);
  p3->setContentsMargins(2, 2, 2, 2);
  ComboBox2 = new QComboBox(Panel3);
  ComboBox2->setObjectName("ComboBox2");
  ComboBox2->setAccessibleName("Map");
  p3->addWidget(ComboBox2);
  left->addWidget(Panel3);
  ComboBox1 = new QComboBox(Panel5);
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->addItems(
      {"Maps", "Wall", "Floors", "Ceilings", "Objects", "Items", "Monsters", "NPC", "Names"});
  ComboBox1->setVisible(false);
  EditFilter = new QLineEdit(Panel5);
  EditFilter->setObjectName("EditFilter");
  EditFilter->setAccessibleName("Filter elements");
  EditFilter->setPlaceholderText("Filter (Esc clears)");
  EditFilter->setClearButtonEnabled(true);
  left->addWidget(EditFilter);
  TreeView1 = new QTreeWidget(Panel5);
  TreeView1->setObjectName("TreeView1");
  TreeView1->setAccessibleName("Elements");
  TreeView1->setHeaderHidden(true);
  // The delegate draws the whole row, indent and expand mark included.
  TreeView1->setIndentation(0);
  TreeView1->setRootIsDecorated(false);
  TreeView1->setItemDelegate(new TTreeDelegate(this));
  TreeView1->setSortingEnabled(true);
  TreeView1->sortByColumn(0, Qt::AscendingOrder);
  TreeView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  TreeView1->setSelectionMode(QAbstractItemView::SingleSelection);
  TreeView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  // The selection stays visible without the focus.
  {
    QPalette pal = TreeView1->palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    TreeView1->setPalette(pal);
  }
  left->addWidget(TreeView1, 1);

  // --- right part: visual part over the code editor's host, bottom strip ---
  Panel9 = NewPanel("Panel9", Splitter2);
  auto *right = new QVBoxLayout(Panel9);
  right->setContentsMargins(0, 0, 0, 0);
  right->setSpacing(0);
  Splitter4 = new QSplitter(Qt::Vertical, Panel9);
  Splitter4->setObjectName("Splitter4");
  Splitter4->setChildrenCollapsible(false);
  Panel10 = NewPanel("Panel10", Splitter4);
  auto *visual = new QVBoxLayout(Panel10);
  visual->setContentsMargins(0, 0, 0, 0);
  Splitter1 = new QSplitter(Qt::Horizontal, Panel10);
  Splitter1->setObjectName("Splitter1");
  Splitter1->setChildrenCollapsible(false);
  visual->addWidget(Splitter1);
  ScrollBox1 = NewPanel("ScrollBox1", Splitter1);
  ScrollBox1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
  auto *sb1 = new QVBoxLayout(ScrollBox1);
  sb1->setContentsMargins(0, 0, 0, 0);
  sb1->setSpacing(0);
  ToolBar4 = new QToolBar(ScrollBox1);
  ToolBar4->setObjectName("ToolBar4");
  ToolBar4->setAccessibleName("Palette");
  ToolBar4->setToolTip("Use right click fto modify color");
  ToolBar4->setVisible(false);
  sb1->addWidget(ToolBar4);
  ScrollBox2 = new QScrollArea(ScrollBox1);
  ScrollBox2->setObjectName("ScrollBox2");
  ScrollBox2->setFrameShape(QFrame::NoFrame);
  ScrollBox2->setWidgetResizable(false);
  // The canvas sits in a host as large as the scroll range, which keeps the
  // margin around it or centres it.
  auto *host = new QWidget;
  host->setObjectName("CanvasHost");
  Image1 = new TMapCanvas(this);
  Image1->setObjectName("Image1");
  Image1->setParent(host);
  NoMapLabel = new QLabel(NoMapText(), host);
  NoMapLabel->setObjectName("NoMapLabel");
  NoMapLabel->setAlignment(Qt::AlignCenter);
  NoMapLabel->hide();
  ScrollBox2->setWidget(host);
  ScrollBox2->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Every scroll repaints a scroll bar. The Fusion style fills all of it, so
  // the widgets behind it (the window's frames and splitters) need not be
  // painted first, and the bar can be put together from kept pictures; other
  // styles may leave parts to their background.
  if (style()->name().compare("fusion", Qt::CaseInsensitive) == 0) {
    // Owned by the scroll area, whose bars go before it.
    auto *bars = new TScrollBarStyle(QStyleFactory::create(style()->name()));
    bars->setParent(ScrollBox2);
    for (QScrollBar *bar : {ScrollBox2->horizontalScrollBar(), ScrollBox2->verticalScrollBar()}) {
      bar->setAttribute(Qt::WA_OpaquePaintEvent);
      bar->setStyle(bars);
      // The scroll area keeps each bar in a container of its own, which it
      // fills: without this, every window frame behind the bar is painted first.
      if (QWidget *container = bar->parentWidget(); container && container != ScrollBox2)
        container->setAttribute(Qt::WA_OpaquePaintEvent);
    }
  }
  sb1->addWidget(ScrollBox2, 1);
  auto *previews = new QHBoxLayout;
  Image3 = new QLabel(ScrollBox1);
  Image3->setObjectName("Image3");
  Image3->setAlignment(Qt::AlignCenter);
  Image3->setVisible(false);
  Image4 = new QLabel(ScrollBox1);
  Image4->setObjectName("Image4");
  Image4->setAlignment(Qt::AlignCenter);
  Image4->setVisible(false);
  previews->addWidget(Image3);
  previews->addWidget(Image4);
  sb1->addLayout(previews);
  Panel14 = NewPanel("Panel14", ScrollBox1);
  Panel14->setStyleSheet("QFrame#Panel14 { border: 1px dotted red; background: transparent; }");
  Panel14->setAttribute(Qt::WA_TransparentForMouseEvents);
  Panel14->setVisible(false);

  BuildRightPanel();

  Panel11 = NewPanel("Panel11", Splitter4);
  Panel11->setVisible(false);
  // The splitter between them keeps 30 pixels for either side.
  Panel10->setMinimumHeight(30);
  Panel11->setMinimumHeight(30);
  right->addWidget(Splitter4, 1);

  Panel13 = NewPanel("Panel13", Panel9);
  Panel13->setFixedHeight(22);
  auto *bottom = new QHBoxLayout(Panel13);
  bottom->setContentsMargins(0, 0, 0, 0);
  bottom->setSpacing(0);
  TabSet1 = new QTabBar(Panel13);
  TabSet1->setObjectName("TabSet1");
  TabSet1->setAccessibleName("View");
  TabSet1->setShape(QTabBar::RoundedSouth);
  TabSet1->setDrawBase(false);
  TabSet1->setExpanding(false);
  TabSet1->addTab("Visual");
  TabSet1->addTab("Code edit");
  TabSet1->addTab("Both");
  TabSet1->setFixedWidth(std::max(141, TabSet1->sizeHint().width()));
  bottom->addWidget(TabSet1);
  StatusBar1 = new QStatusBar(Panel13);
  StatusBar1->setObjectName("StatusBar1");
  StatusBar1->setSizeGripEnabled(false);
  // A screen reader reads a field's text as its name (set with the text); the
  // description says what the field is. At the designed width the fields give
  // way first, so the problem counter stays in sight.
  auto field = [this](const char *name, const QString &what, int width) {
    auto *l = new QLabel(StatusBar1);
    l->setObjectName(name);
    l->setAccessibleDescription(what);
    l->setMinimumWidth(width);
    StatusBar1->addPermanentWidget(l);
    return l;
  };
  FStatusMap = field("StatusMap", "Shown map", 40);
  FStatusCell = field("StatusCell", "Cursor cell", 60);
  FStatusZoom = field("StatusZoom", "Zoom", 40);
  FStatusMode = field("StatusMode", "Mode", 40);
  bottom->addWidget(StatusBar1, 1);
  right->addWidget(Panel13);

  // The side panels keep their widths when the window is resized.
  for (QSplitter *s : {Splitter1, Splitter2, Splitter3, Splitter4}) s->setHandleWidth(5);
  Splitter2->setStretchFactor(0, 0);
  Splitter2->setStretchFactor(1, 1);
  Splitter1->setStretchFactor(0, 1);
  Splitter1->setStretchFactor(1, 0);
  Splitter3->setStretchFactor(0, 0);
  Splitter3->setStretchFactor(1, 1);
  Splitter4->setStretchFactor(0, 0);
  Splitter4->setStretchFactor(1, 1);
  setCentralWidget(Splitter2);

  BuildMenus();
  BuildViewMenu();
  BuildHistory();
  ConnectRemovalNotice();
  ConnectHandlers();
  BuildProblems();
  BuildDrawTools();
  BuildRegionCommands();
  BuildHelpMenu();

  // The grid's table: filter, checks and after-post work.
  SetupGridTable();

  SetCaptionActive(Panel8, false);
  SetCaptionActive(Panel12, false);

  // Design size and place; the registry overrides them.
  resize(751, 576);
  move(266, 158);
  ReadLayout();
  UpdateStatusFields();
}

TForm1::~TForm1() {
  // The history goes first: its stack announces its clearing, and nothing of
  // this window may answer that once the window's parts are gone.
  if (FHistory) {
    FHistory->Stack()->blockSignals(true);
    FHistory->blockSignals(true);
    delete FHistory;
    FHistory = nullptr;
  }
  WriteLayout();
  // The canvas must not paint a map that goes with the data set.
  FMap = nullptr;
  FCurrent = FEdited = nullptr;
}

void TForm1::BuildRightPanel() {
  Panel1 = NewPanel("Panel1", Splitter1);
  auto *p1 = new QVBoxLayout(Panel1);
  p1->setContentsMargins(0, 0, 0, 0);
  Splitter3 = new QSplitter(Qt::Vertical, Panel1);
  Splitter3->setObjectName("Splitter3");
  Splitter3->setChildrenCollapsible(false);
  p1->addWidget(Splitter3);

  Panel2 = NewPanel("Panel2", Splitter3);
  auto *p2 = new QVBoxLayout(Panel2);
  p2->setContentsMargins(0, 0, 0, 0);
  p2->setSpacing(0);
  Panel12 = NewCaptionBar("Panel12", " Elements", Panel2);
  p2->addWidget(Panel12);
  ListBox2 = new QListWidget(Panel2);
  ListBox2->setObjectName("ListBox2");
  ListBox2->setItemDelegate(new TPlacedDelegate(ListBox2));
  ListBox2->setAccessibleName("Placed at the cursor");
  Image2 = new QLabel(Panel2);
  Image2->setObjectName("Image2");
  Image2->setAccessibleName("Preview");
  Image2->setScaledContents(true);
  Image2->setMinimumSize(1, 1);
  Image2->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
  // Both fill the panel; the list, when shown, covers the picture.
  auto *overlay = new QGridLayout;
  overlay->addWidget(Image2, 0, 0);
  overlay->addWidget(ListBox2, 0, 0);
  p2->addLayout(overlay, 1);
  ListBox2->raise();
  ListBox2->setVisible(false);

  Panel4 = NewPanel("Panel4", Splitter3);
  auto *p4 = new QVBoxLayout(Panel4);
  p4->setContentsMargins(0, 0, 0, 0);
  p4->setSpacing(0);
  Panel8 = NewCaptionBar("Panel8", " Properties", Panel4);
  p4->addWidget(Panel8);
  Panel7 = NewPanel("Panel7", Panel4);
  auto *p7 = new QHBoxLayout(Panel7);
  p7->setContentsMargins(0, 0, 0, 0);
  ToolBar1 = new QToolBar(Panel7);
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setIconSize(QSize(16, 16));
  auto rowButton = [this](const char *name, const QString &hint, int image) {
    auto *b = new QToolButton(ToolBar1);
    b->setObjectName(name);
    b->setText(hint);
    if (dm) b->setIcon(dm->Image(image));
    NameButton(b, hint, hint);
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::TabFocus);
    ToolBar1->addWidget(b);
    return b;
  };
  ToolButton1 = rowButton("ToolButton1", "Add", 0);
  ToolButton2 = rowButton("ToolButton2", "Remove", 1);
  ToolButton4 = rowButton("ToolButton4", "Rename", 3);
  // "Parent" is part of the form but never shown, so it stays out of the toolbar.
  ToolButton3 = new QToolButton(Panel7);
  ToolButton3->setObjectName("ToolButton3");
  ToolButton3->setText("Parent");
  ToolButton3->setVisible(false);
  ToolBar1->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  p7->addWidget(ToolBar1);
  StaticText1 = new QLabel(Panel7);
  StaticText1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  StaticText1->setObjectName("StaticText1");
  StaticText1->setAccessibleName("Shown list");
  p7->addWidget(StaticText1, 1);
  p4->addWidget(Panel7);
  TabControl1 = new QTabBar(Panel4);
  TabControl1->setObjectName("TabControl1");
  TabControl1->setAccessibleName("Properties or events");
  TabControl1->addTab("Properties");
  TabControl1->addTab("Events");
  TabControl1->setExpanding(false);
  p4->addWidget(TabControl1);
  XDBGrid1 = new QTableView(Panel4);
  XDBGrid1->setObjectName("XDBGrid1");
  XDBGrid1->setAccessibleName("Properties");
  GridModel = new TPropertiesGridModel(tblMain, XDBGrid1);
  XDBGrid1->setModel(GridModel);
  GridDelegate = new TPropertiesDelegate(XDBGrid1);
  XDBGrid1->setItemDelegate(GridDelegate);
  // Double clicks are the window's (events open in the code editor).
  XDBGrid1->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed);
  XDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  XDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
  XDBGrid1->setTabKeyNavigation(true);
  XDBGrid1->verticalHeader()->setVisible(false);
  XDBGrid1->verticalHeader()->setDefaultSectionSize(18);
  XDBGrid1->horizontalHeader()->setStretchLastSection(true);
  XDBGrid1->horizontalHeader()->setMinimumSectionSize(20);
  XDBGrid1->horizontalHeader()->resizeSection(0, 70);
  XDBGrid1->setWordWrap(false);
  XDBGrid1->setTextElideMode(Qt::ElideNone);
  XDBGrid1->setShowGrid(true);
  p4->addWidget(XDBGrid1, 1);
  BitBtn1 = new QPushButton("Key Words", Panel4);
  BitBtn1->setObjectName("BitBtn1");
  BitBtn1->setAccessibleName("Key Words");
  BitBtn1->setVisible(false);
  p4->addWidget(BitBtn1);
}

void TForm1::BuildMenus() {
  // --- Project ---
  // The menus' access keys leave Alt+M, W, F, C, O, I, S, N and X to the kinds and Exit.
  Project1 = menuBar()->addMenu("&Project");
  Namesedit1 = Project1->addAction("Game params");
  Gamenames1 = Project1->addAction("Game names");
  Alllevelvariables1 = Project1->addAction("All level variables");
  Project1->addSeparator();
  Save1 = Project1->addAction("Save");
  Save1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
  ExportPng1 = Project1->addAction("Export map as PNG...");
  Exit1 = Project1->addAction("Exit");
  Exit1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));

  // --- Edit mode: the kind entries in the form's order, each bound to its kind ---
  EditMode1 = menuBar()->addMenu("Edit mo&de");
  FKindGroup = new QActionGroup(this);
  FKindGroup->setExclusive(true);
  const struct {
    const char *caption;
    Qt::Key key;
    int kind;
  } entries[] = {
      {"&Map", Qt::Key_M, 0},     {"&Walls", Qt::Key_W, 1},   {"&Ceilings", Qt::Key_C, 3},
      {"&Floors", Qt::Key_F, 2},  {"&Items", Qt::Key_I, 5},   {"&Objects", Qt::Key_O, 4},
      {"Mon&sters", Qt::Key_S, 6}, {"&NPC", Qt::Key_N, 7},
  };
  for (const auto &e : entries) {
    QAction *a = EditMode1->addAction(e.caption);
    a->setCheckable(true);
    a->setData(e.kind);
    a->setShortcut(QKeySequence(QKeyCombination(Qt::AltModifier, e.key)));
    FKindGroup->addAction(a);
    FKindActions[size_t(e.kind)] = a;
  }
  FKindActions[0]->setChecked(true);
  EditMode1->addSeparator();
  Paintfloors1 = EditMode1->addAction("Paint floors");
  Paintfloors1->setCheckable(true);
  Paintfloors1->setChecked(true);
  LibEditmode1 = EditMode1->addAction("Lib/Edit mode");
  LibEditmode1->setCheckable(true);
  LibEditmode1->setShortcut(QKeySequence(Qt::Key_F5));
  EditMode1->addSeparator();
  Codemap1 = EditMode1->addAction("Code/map mode");
  // Alt+Return and Alt+Enter of the number block are two keys.
  Codemap1->setShortcuts({QKeySequence(Qt::ALT | Qt::Key_Return), QKeySequence(Qt::ALT | Qt::Key_Enter),
                          QKeySequence(QKeyCombination(Qt::AltModifier | Qt::KeypadModifier, Qt::Key_Enter))});
  Bothmode1 = EditMode1->addAction("Both mode");
  Bothmode1->setShortcut(QKeySequence(Qt::Key_F10));
  // Some desktops give F10 to the menu bar; a window shortcut keeps it ours.
  Bothmode1->setShortcutContext(Qt::WindowShortcut);

  // The "Lib" button is the menu entry's button: one checked state for both.
  ToolButton16->setDefaultAction(LibEditmode1);
  ToolButton16->setIcon(QIcon(":/icons/lib.svg"));
  ToolButton16->setText("Lib");
  ToolButton16->setToolTip("Lib mode");
  ToolButton16->setAccessibleName("Lib");
  LibEditmode1->setIcon(ToolButton16->icon());

  // --- Zoom ---
  Zoom1 = menuBar()->addMenu("&Zoom");
  Increase1 = Zoom1->addAction("Increase");
  Increase1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_9));
  Decrease1 = Zoom1->addAction("Decrease");
  Decrease1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
  Zoom1->addSeparator();
  FZoomGroup = new QActionGroup(this);
  FZoomGroup->setExclusive(true);
  for (int z = 1; z <= 6; ++z) {
    QAction *a = Zoom1->addAction(QString("&%1").arg(z));
    a->setCheckable(true);
    a->setShortcut(QKeySequence(QKeyCombination(Qt::ControlModifier, Qt::Key(Qt::Key_0 + z))));
    FZoomGroup->addAction(a);
    FZoomActions[size_t(z - 1)] = a;
  }

  // --- Tools, About ---
  Tools1 = menuBar()->addMenu("&Tools");
  Editorconfig1 = Tools1->addAction("Editor configuration");
  Editorconfig1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
  About1 = menuBar()->addAction("&About");
  for (QAction *a : {Save1, Exit1, Namesedit1, Gamenames1, Alllevelvariables1, Paintfloors1, LibEditmode1,
                     Codemap1, Bothmode1, Increase1, Decrease1, Editorconfig1, ExportPng1, About1})
    addAction(a);  // shortcuts reach the window while the menu is closed
  for (QAction *a : FKindActions) addAction(a);
  for (QAction *a : FZoomActions) addAction(a);
}

void TForm1::ConnectHandlers() {
  connect(Namesedit1, &QAction::triggered, this, [this] { Guard([this] { Namesedit1Click(); }); });
  connect(ToolButton18, &QToolButton::clicked, this, [this] { Guard([this] { Namesedit1Click(); }); });
  connect(Gamenames1, &QAction::triggered, this, [this] { Guard([this] { Gamenames1Click(); }); });
  connect(Alllevelvariables1, &QAction::triggered, this,
          [this] { Guard([this] { Alllevelvariables1Click(); }); });
  connect(Save1, &QAction::triggered, this, [this] { SaveProject(); });
  connect(ToolButton17, &QToolButton::clicked, this, [this] { SaveProject(); });
  connect(Exit1, &QAction::triggered, this, &QWidget::close);
  for (QAction *a : FKindActions)
    connect(a, &QAction::triggered, this, [this, a] { SelectKind(a->data().toInt()); });
  connect(FKindButtons, &QButtonGroup::idClicked, this, [this](int kind) { SelectKind(kind); });
  connect(Paintfloors1, &QAction::triggered, this, [this] { Guard([this] { SpeedButton1Click(); }); });
  connect(LibEditmode1, &QAction::triggered, this, [this] { Guard([this] { ToolButton16Click(); }); });
  connect(Codemap1, &QAction::triggered, this, [this] { Guard([this] { Codemap1Click(); }); });
  connect(Bothmode1, &QAction::triggered, this, [this] { Guard([this] { Bothmode1Click(); }); });
  connect(Increase1, &QAction::triggered, this, [this] { StepZoom(1); });
  connect(Decrease1, &QAction::triggered, this, [this] { StepZoom(-1); });
  for (QAction *a : FZoomActions)
    connect(a, &QAction::triggered, this, [this, a] {
      // The digit after "&" in the caption.
      SpinEdit1->setValue(a->text().mid(1).toInt());
    });
  connect(Editorconfig1, &QAction::triggered, this, [this] { Guard([this] { Editorconfig1Click(); }); });
  connect(ExportPng1, &QAction::triggered, this, [this] { Guard([this] { ExportMapPng(); }); });
  connect(About1, &QAction::triggered, this, [this] { Guard([this] { About1Click(); }); });

  connect(SpinEdit1, &QSpinBox::valueChanged, this, [this](int v) { Guard([this, v] { SpinEdit1Change(v); }); });
  // User actions only: the code sets the tab without running the handler twice.
  connect(TabSet1, &QTabBar::currentChanged, this, [this](int t) { Guard([this, t] { TabSet1Change(t); }); });
  connect(Splitter4, &QSplitter::splitterMoved, this, &TForm1::Splitter4Moved);
  connect(Splitter2, &QSplitter::splitterMoved, this, [this] {
    if (!FApplyingSizes) FPaleteWidth = Splitter2->sizes().value(0);
  });
  connect(Splitter1, &QSplitter::splitterMoved, this, [this] {
    if (!FApplyingSizes) FPropertiesWidth = Splitter1->sizes().value(1);
  });
  connect(Splitter3, &QSplitter::splitterMoved, this, [this] {
    if (!FApplyingSizes) FPropertiesHeight = Splitter3->sizes().value(0);
  });

  // Map chooser and browser: user signals only, so setting them from code never loops.
  connect(ComboBox2, &QComboBox::activated, this, [this] { Guard([this] { ComboBox2Change(); }); });
  connect(TreeView1, &QTreeWidget::currentItemChanged, this, [this] { Guard([this] { TreeView1Change(); }); });
  connect(ListBox2, &QListWidget::itemClicked, this, [this] { Guard([this] { ListBox2Click(); }); });
  // The page handler sets the page itself with signals blocked, so this runs for the user only.
  connect(TabControl1, &QTabBar::currentChanged, this, [this](int page) {
    if (page >= 0) Guard([this, page] { TabControl1Change(page); });
  });

  // Properties grid.
  connect(ToolButton1, &QToolButton::clicked, this, [this] { Guard([this] { ToolButton1Click(); }); });
  connect(ToolButton2, &QToolButton::clicked, this, [this] { Guard([this] { ToolButton2Click(); }); });
  connect(ToolButton4, &QToolButton::clicked, this, [this] { Guard([this] { ToolButton4Click(); }); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { Guard([this] { BitBtn1Click(); }); });
  connect(XDBGrid1, &QAbstractItemView::clicked, this,
          [this](const QModelIndex &i) { Guard([this, i] { XDBGrid1CellClick(i.row()); }); });
  connect(XDBGrid1, &QAbstractItemView::doubleClicked, this,
          [this](const QModelIndex &i) { Guard([this, i] { XDBGrid1DblClick(i.row()); }); });
  connect(ToolButton13, &QToolButton::clicked, this, [this] { Guard([this] { ToolButton13Click(); }); });
  connect(ToolButton14, &QToolButton::clicked, this, [this] {
    Guard([this] {
      ToolButton14Click();
      RecheckAfterRemoval();
    });
  });
  connect(ToolButton15, &QToolButton::clicked, this, [this] {
    Guard([this] {
      ToolButton15Click();
      RecheckAfterRemoval();
    });
  });

  InstallCanvasHandlers();
  connect(EditFilter, &QLineEdit::textChanged, this, [this] { Guard([this] { ApplyTreeFilter(); }); });
  // One filter on the application sees every event of the window's widgets
  // first: the wheel (which goes to the widget under the pointer), the canvas
  // scroll box's resizes, the focus marks, the browser's mouse and focus and
  // the keys of the element list and the filter box. Installed once, so no
  // event is handled twice.
  qApp->installEventFilter(this);
}

void TForm1::SetToolVisible(QToolBar *bar, QWidget *button, bool visible) {
  for (QAction *a : bar->actions())
    if (bar->widgetForAction(a) == button) a->setVisible(visible);
}

void TForm1::ApplyPanelSizes() {
  // Splitters share out their own width; give each side panel its stored size
  // and the rest to the middle.
  const TReentry::TScope applying(FApplyingSizes);
  auto place = [](QSplitter *s, int index, int size) {
    QList<int> sizes = s->sizes();
    if (sizes.size() != 2) return;
    const int total = sizes[0] + sizes[1];
    if (total <= 0) return;
    sizes[index] = std::clamp(size, 0, total);
    sizes[1 - index] = total - sizes[index];
    s->setSizes(sizes);
  };
  place(Splitter2, 0, FPaleteWidth);
  place(Splitter1, 1, FPropertiesWidth);
  place(Splitter3, 0, FPropertiesHeight);
  TabSet1Change(TabSet1->currentIndex());
}

void TForm1::showEvent(QShowEvent *e) {
  QMainWindow::showEvent(e);
  if (FShowHandled) return;
  FShowHandled = true;
  // The data module exists only after this window was created.
  if (dm) {
    ToolButton13->setIcon(dm->Image(0));
    ToolButton14->setIcon(dm->Image(1));
    ToolButton15->setIcon(dm->Image(3));
    ToolButton1->setIcon(dm->Image(0));
    ToolButton2->setIcon(dm->Image(1));
    ToolButton4->setIcon(dm->Image(3));
  }
  ApplyPanelSizes();
  // Runs once the window is up, so that the project dialog and the splash come
  // in front of it.
  QTimer::singleShot(0, this, [this] { Guard([this] { FormShow(); }); });
}

void TForm1::closeEvent(QCloseEvent *e) {
  if (!FormCloseQuery()) {
    e->ignore();
    return;
  }
  e->accept();
  emit Closed();
}
