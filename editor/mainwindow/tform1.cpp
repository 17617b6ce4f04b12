#include "tform1.h"

#include <QAction>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenuBar>
#include <QScrollArea>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "mainwindow/tdm.h"
#include "script/tfrmcodeedit.h"
#include "startup/editorwindows.h"
#include "startup/tfrmconfig.h"
#include "startup/tfrmlogo.h"
#include "world/mappalette.h"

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
  QPalette pal = l->palette();
  pal.setColor(QPalette::Window, pal.color(QPalette::Inactive, QPalette::Highlight).lighter(150));
  pal.setColor(QPalette::WindowText, pal.color(QPalette::Inactive, QPalette::WindowText));
  l->setPalette(pal);
  return l;
}

TForm1::TForm1(QWidget *parent) : QMainWindow(parent) {
  setObjectName("Form1");
  setWindowTitle("Tarnvale Game Editor - v0.9");

  // --- main toolbar: kind buttons, game parameters, Lib mode, Save ---
  ToolBar2 = new QToolBar(this);
  ToolBar2->setObjectName("ToolBar2");
  ToolBar2->setMovable(false);
  ToolBar2->setFloatable(false);
  ToolBar2->setToolButtonStyle(Qt::ToolButtonTextOnly);
  addToolBar(Qt::TopToolBarArea, ToolBar2);
  auto button = [this](const char *name, const QString &caption, const QString &hint) {
    auto *b = new QToolButton(ToolBar2);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolTip(hint);
    b->setAutoRaise(true);
    ToolBar2->addWidget(b);
    return b;
  };
  FKindButtons = new QButtonGroup(this);
  FKindButtons->setExclusive(true);
  const struct {
    QToolButton **b;
    const char *name, *caption, *hint;
  } kinds[] = {
      {&ToolButton5, "ToolButton5", "Maps", "Maps & Game"},
      {&ToolButton6, "ToolButton6", "Walls", "Walls"},
      {&ToolButton7, "ToolButton7", "Floors", "Floors"},
      {&ToolButton8, "ToolButton8", "Ceilings", "Ceilings"},
      {&ToolButton9, "ToolButton9", "Objects", "Objects"},
      {&ToolButton10, "ToolButton10", "Items", "Items"},
      {&ToolButton11, "ToolButton11", "Monst.", "Monsters"},
      {&ToolButton53, "ToolButton53", "NPC", "NPCs"},
  };
  int tag = 0;
  for (const auto &k : kinds) {
    *k.b = button(k.name, k.caption, k.hint);
    (*k.b)->setCheckable(true);
    FKindButtons->addButton(*k.b, tag++);
  }
  ToolButton5->setChecked(true);
  ToolButton18 = button("ToolButton18", "Names", "Game parameters");
  ToolBar2->addSeparator();
  ToolButton16 = button("ToolButton16", "Lib", "Lib mode");
  ToolButton16->setCheckable(true);
  ToolButton17 = button("ToolButton17", "Save", "Save");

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
    b->setToolTip(hint);
    b->setAutoRaise(true);
    ToolBar3->addWidget(b);
    return b;
  };
  ToolButton13 = smallButton("ToolButton13", "New");
  ToolButton14 = smallButton("ToolButton14", "Remove");
  ToolButton15 = smallButton("ToolButton15", "Rename");
  ToolBar3->addWidget(new QLabel("   Zoom :", ToolBar3));
  SpinEdit1 = new QSpinBox(ToolBar3);
  SpinEdit1->setObjectName("SpinEdit1");
  SpinEdit1->setRange(1, 6);
  SpinEdit1->setValue(MapZoom);
  ToolBar3->addWidget(SpinEdit1);
  left->addWidget(ToolBar3);
  Panel3 = NewPanel("Panel3", Panel5);
  auto *p3 = new QVBoxLayout(Panel3);
  p3->setContentsMargins(2, 2, 2, 2);
  ComboBox2 = new QComboBox(Panel3);
  ComboBox2->setObjectName("ComboBox2");
  p3->addWidget(ComboBox2);
  left->addWidget(Panel3);
  ComboBox1 = new QComboBox(Panel5);
  ComboBox1->setObjectName("ComboBox1");
  ComboBox1->addItems(
      {"Maps", "Wall", "Floors", "Ceilings", "Objects", "Items", "Monsters", "NPC", "Names"});
  ComboBox1->setVisible(false);
  left->addStretch(1);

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
  ScrollBox2 = new QScrollArea(ScrollBox1);
  ScrollBox2->setObjectName("ScrollBox2");
  ScrollBox2->setFrameShape(QFrame::NoFrame);
  sb1->addWidget(ScrollBox2);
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
  Panel12 = NewCaptionBar("Panel12", " Elements", Panel2);
  p2->addWidget(Panel12);
  p2->addStretch(1);
  Panel4 = NewPanel("Panel4", Splitter3);
  auto *p4 = new QVBoxLayout(Panel4);
  p4->setContentsMargins(0, 0, 0, 0);
  Panel8 = NewCaptionBar("Panel8", " Properties", Panel4);
  p4->addWidget(Panel8);
  p4->addStretch(1);
  Panel11 = NewPanel("Panel11", Splitter4);
  Panel11->setVisible(false);
  // The splitter between them keeps 30 pixels for either side.
  Panel10->setMinimumHeight(30);
  Panel11->setMinimumHeight(30);
  right->addWidget(Splitter4, 1);

  Panel13 = NewPanel("Panel13", Panel9);
  Panel13->setFixedHeight(20);
  auto *bottom = new QHBoxLayout(Panel13);
  bottom->setContentsMargins(0, 0, 0, 0);
  bottom->setSpacing(0);
  TabSet1 = new QTabBar(Panel13);
  TabSet1->setObjectName("TabSet1");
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

  // --- menus ---
  Project1 = menuBar()->addMenu("Project");
  Exit1 = Project1->addAction("Exit");
  Exit1->setShortcut(QKeySequence(Qt::ALT | Qt::Key_X));
  EditMode1 = menuBar()->addMenu("Edit mode");
  Paintfloors1 = EditMode1->addAction("Paint floors");
  Paintfloors1->setCheckable(true);
  Paintfloors1->setChecked(true);
  Tools1 = menuBar()->addMenu("Tools");
  Editorconfig1 = Tools1->addAction("Editor configuration");
  About1 = menuBar()->addAction("About");

  connect(Exit1, &QAction::triggered, this, &QWidget::close);
  connect(Paintfloors1, &QAction::triggered, this, &TForm1::SpeedButton1Click);
  connect(Editorconfig1, &QAction::triggered, this, &TForm1::Editorconfig1Click);
  connect(About1, &QAction::triggered, this, &TForm1::About1Click);
  connect(FKindButtons, &QButtonGroup::idClicked, ComboBox1, &QComboBox::setCurrentIndex);
  connect(SpinEdit1, &QSpinBox::valueChanged, this, &TForm1::SpinEdit1Change);
  connect(TabSet1, &QTabBar::currentChanged, this, &TForm1::TabSet1Change);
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

  // Design size and place; the registry overrides them.
  resize(751, 576);
  move(266, 158);
  ReadLayout();
}

TForm1::~TForm1() { WriteLayout(); }

void TForm1::ApplyPanelSizes() {
  // Splitters share out their own width; give each side panel its stored size
  // and the rest to the middle.
  FApplyingSizes = true;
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
  FApplyingSizes = false;
  TabSet1Change(TabSet1->currentIndex());
}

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
        const int h = std::min(std::max(30, FCodeEditHeight), total);
        FApplyingSizes = true;
        Splitter4->setSizes({h, total - h});
        FApplyingSizes = false;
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

void TForm1::SpinEdit1Change(int value) { MapZoom = uint8_t(std::clamp(value, 1, 6)); }

void TForm1::SpeedButton1Click() { NoFloors = !Paintfloors1->isChecked(); }

void TForm1::Editorconfig1Click() {
  if (frmConfig && frmConfig->Execute()) ApplyConfiguration();
}

void TForm1::About1Click() {
  if (frmLogo) frmLogo->ShowAbout();
}

void TForm1::ApplyConfiguration() {
  if (!frmConfig) return;
  DirectDraw = frmConfig->DirectDrawChecked();
  const int icon = frmConfig->BigIcons() ? 32 : 16;
  ToolBar2->setIconSize(QSize(icon, icon));
  for (QToolButton *b : ToolBar2->findChildren<QToolButton *>()) {
    b->setMinimumHeight(icon + 6);
    b->setMinimumWidth(icon + 6);
  }
  ImagePreview = frmConfig->ImagePreviewChecked();
  if (frmCodeEdit) {
    frmCodeEdit->AddBrackets = frmConfig->AddBrackets();
    // Interval 0 switches the automatic functions list off: a stopped timer
    // never fires, whereas a running one with interval 0 would fire at once.
    const int interval = frmConfig->FunctionsListInterval();
    frmCodeEdit->Timer1->setInterval(interval);
    if (interval <= 0) frmCodeEdit->Timer1->stop();
  }
}

bool TForm1::FormCloseQuery() { return true; }

void TForm1::showEvent(QShowEvent *e) {
  QMainWindow::showEvent(e);
  if (FShowHandled) return;
  FShowHandled = true;
  // The data module exists only after this window was created.
  if (dm) {
    ToolButton13->setIcon(dm->Image(0));
    ToolButton14->setIcon(dm->Image(1));
    ToolButton15->setIcon(dm->Image(3));
  }
  ApplyPanelSizes();
  // Runs once the window is up, so that the project dialog and the splash come
  // in front of it.
  QTimer::singleShot(0, this, &TForm1::FormShow);
}

void TForm1::closeEvent(QCloseEvent *e) {
  if (!FormCloseQuery()) {
    e->ignore();
    return;
  }
  e->accept();
  emit Closed();
}
