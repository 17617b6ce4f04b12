// The "View" menu: the overview dock, the map layers shown or hidden (also on
// a bar above the canvas), and going to a cell.
#include <QAction>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include "defs/startupglobals.h"
#include "mainwindow/tform1.h"
#include "mainwindow/tmapcanvas.h"
#include "mainwindow/tminimapdock.h"
#include "platform/dialogservice.h"
#include "platform/registrystore.h"
#include "world/dataset.h"
#include "world/elementkinds.h"
#include "world/tmap.h"

namespace {
// The project's own section: its folder, made one subkey.
QString ProjectViewSection(const QString &projectDir) {
  QString key = projectDir;
  // Both slash kinds become '|', so the whole folder is one subkey name rather than a chain of
  // nested keys; for example "C:/games/a" gives the section ending in "C:|games|a".
  key.replace('/', '|').replace('\\', '|');
  return QStringLiteral("zq7editor\\projects\\") + key;
}
}  // namespace

void TForm1::BuildViewMenu() {
  View1 = new QMenu("&View", this);
  // Inserted before the Zoom menu's entry, so View sits just left of Zoom in the menu bar.
  menuBar()->insertMenu(Zoom1->menuAction(), View1);

  FOverview = new TMinimapDock(this);
  addDockWidget(Qt::RightDockWidgetArea, FOverview);
  // The dock starts hidden; OverviewMapShown later shows it or not, from the stored choice or the
  // map's size.
  FOverview->hide();
  Overview1 = FOverview->toggleViewAction();
  Overview1->setText("Overview");
  View1->addAction(Overview1);
  // A choice of the user's holds for the project from then on.
  connect(Overview1, &QAction::triggered, this, [this](bool shown) {
    // FOverviewChoice is 1 for shown, 0 for hidden and -1 for no choice yet, which lets
    // OverviewMapShown decide from the map's size.
    FOverviewChoice = shown ? 1 : 0;
    Guard([this] { WriteProjectView(); });
  });
  connect(FOverview, &TMinimapDock::ClosedByUser, this, [this] {
    // Closing the dock with its own button counts as choosing to hide it.
    FOverviewChoice = 0;
    Guard([this] { WriteProjectView(); });
  });
  connect(FOverview, &QDockWidget::visibilityChanged, this, [this](bool visible) {
    if (visible) FOverview->View()->ViewMoved();
  });
  for (QScrollBar *bar : {ScrollBox2->horizontalScrollBar(), ScrollBox2->verticalScrollBar()}) {
    // The range can change while the value stays put (a resize or a map of another size), so both
    // signals tell the overview that the view moved.
    connect(bar, &QScrollBar::valueChanged, this, [this] { FOverview->View()->ViewMoved(); });
    connect(bar, &QScrollBar::rangeChanged, this, [this] { FOverview->View()->ViewMoved(); });
  }

  View1->addSeparator();
  // The bar is parented to ScrollBox1 and is put into its layout above the canvas further down.
  LayerBar = new QToolBar(ScrollBox1);
  LayerBar->setObjectName("LayerBar");
  LayerBar->setAccessibleName("Layers shown");
  LayerBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
  LayerBar->setIconSize(QSize(12, 12));
  LayerBar->setStyleSheet("QToolBar#LayerBar { spacing: 1px; padding: 0px; } "
                          "QToolBar#LayerBar QToolButton { padding: 0px 3px; }");
  // One checkable action per entry of ViewLayers serves both the menu and the bar;
  // FLayerActions[i] keeps the same order as ViewLayers[i]. All start checked (shown) until
  // ReadProjectView sets them from the stored hidden set.
  for (size_t i = 0; i < ViewLayers.size(); ++i) {
    const TViewLayerInfo &info = ViewLayers[i];
    QAction *a = View1->addAction(info.Caption);
    a->setObjectName(QString("Layer_%1").arg(info.Key));
    a->setCheckable(true);
    a->setChecked(true);
    a->setToolTip(QString("Show or hide %1").arg(QString(info.Caption).toLower()));
    LayerBar->addAction(a);
    if (QWidget *b = LayerBar->widgetForAction(a)) {
      b->setAccessibleName(QString("%1 layer").arg(info.Caption));
      b->setFocusPolicy(Qt::TabFocus);
    }
    const TLayerSet layer = info.Layer;
    connect(a, &QAction::triggered, this, [this, layer](bool shown) {
      // Checked means shown. Checking clears the layer's bit and unchecking sets it: with hidden
      // 0b010, unchecking the layer 0b001 gives 0b011.
      Guard([&] { SetLayersHidden(shown ? FHiddenLayers & ~layer : FHiddenLayers | layer); });
    });
    FLayerActions[i] = a;
  }
  // The bar goes in only when the layout is a QVBoxLayout, at ScrollBox2's index, so it sits
  // directly above the scrolled canvas.
  if (auto *box = qobject_cast<QVBoxLayout *>(ScrollBox1->layout()))
    box->insertWidget(box->indexOf(ScrollBox2), LayerBar);

  View1->addSeparator();
  Gotocell1 = View1->addAction("Go to cell...");
  Gotocell1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
  connect(Gotocell1, &QAction::triggered, this, [this] { Guard([this] { Gotocell1Click(); }); });
  // A narrow window folds toolbars behind their extension buttons, which
  // screen readers must be able to name too (the dock narrows the window).
  for (QToolBar *bar : findChildren<QToolBar *>())
    for (QToolButton *more : bar->findChildren<QToolButton *>("qt_toolbar_ext_button")) {
      // Qt names a toolbar's extension button "qt_toolbar_ext_button", which is how these buttons
      // are found.
      more->setAccessibleName(bar == LayerBar ? "More layers" : "More commands");
      more->setToolTip(more->accessibleName());
    }
  // Shortcuts reach the window while the menu is closed.
  addAction(Overview1);
  addAction(Gotocell1);
  for (QAction *a : FLayerActions) addAction(a);
}

void TForm1::SetLayersHidden(TLayerSet hidden) {
  FHiddenLayers = hidden;
  for (size_t i = 0; i < ViewLayers.size(); ++i) {
    // With signals blocked, setting the check mark emits nothing back into the layer handlers.
    const QSignalBlocker block(FLayerActions[i]);
    FLayerActions[i]->setChecked(!(hidden & ViewLayers[i].Layer));
  }
  // Both the canvas and the overview repaint, and the new set is stored for the project.
  Image1->update();
  if (FOverview) FOverview->View()->MapChanged();
  WriteProjectView();
}

void TForm1::ShowLayerOfKind(int kind) {
  // Nothing changes unless the kind's layer is hidden; showing it keeps the other hidden layers as
  // they are.
  if (const TLayerSet layer = LayerOfKind(kind); FHiddenLayers & layer) SetLayersHidden(FHiddenLayers & ~layer);
}

void TForm1::ReadProjectView() {
  // Records whose settings these are. WriteProjectView writes nothing once ProjectDir differs, so
  // one project's view is never stored under another project's section.
  FViewProject = ProjectDir;
  RegistryStore reg;
  const QString section = ProjectViewSection(ProjectDir);
  // -1 (nothing stored) means no choice; any other stored value is clamped into -1 to 1.
  FOverviewChoice = std::clamp(reg.ReadInteger(section, "overview", -1), -1, 1);
  const TLayerSet hidden = HiddenLayersFromText(reg.ReadString(section, "hiddenLayers", QString()).toStdString());
  // Unlike SetLayersHidden, this neither repaints nor writes the settings back.
  FHiddenLayers = hidden;
  for (size_t i = 0; i < ViewLayers.size(); ++i) {
    const QSignalBlocker block(FLayerActions[i]);
    FLayerActions[i]->setChecked(!(hidden & ViewLayers[i].Layer));
  }
}

void TForm1::WriteProjectView() const {
  // Nothing is written before the view has been read for the current project.
  if (FViewProject.isEmpty() || FViewProject != ProjectDir) return;
  RegistryStore reg;
  const QString section = ProjectViewSection(ProjectDir);
  reg.WriteString(section, "hiddenLayers", QString::fromStdString(HiddenLayersText(FHiddenLayers)));
  reg.WriteInteger(section, "overview", FOverviewChoice);
}

void TForm1::OverviewMapShown() {
  if (!FOverview) return;
  // Opening another project reads its stored view first.
  if (!ProjectDir.isEmpty() && ProjectDir != FViewProject) ReadProjectView();
  bool shown = FOverviewChoice == 1;
  // With no choice, the dock shows only for an editable map in Edit mode whose canvas is wider or
  // taller than the viewport: a canvas of 800x600 in a 640x700 viewport shows it.
  if (FOverviewChoice < 0) {
    const QSize view = ScrollBox2->viewport()->size();
    shown = EditableMap() && EditorMode == TEditorMode::Edit &&
            (Image1->width() > view.width() || Image1->height() > view.height());
  }
  // The visibility is set only when it differs, so no needless visibilityChanged is raised.
  if (FOverview->isVisible() != shown) FOverview->setVisible(shown);
  FOverview->View()->MapChanged();
}

QRect TForm1::VisibleCanvasRect() const {
  const QWidget *viewport = ScrollBox2->viewport();
  // The viewport's origin is mapped into canvas coordinates; the intersection clips the rectangle
  // to the canvas when the canvas is smaller than the viewport.
  return QRect(Image1->mapFrom(viewport, QPoint(0, 0)), viewport->size()) & Image1->rect();
}

void TForm1::CentreViewOn(QPoint canvasPoint) {
  const QSize view = ScrollBox2->viewport()->size();
  QScrollBar *h = ScrollBox2->horizontalScrollBar(), *v = ScrollBox2->verticalScrollBar();
  // Scrolls so the point lands mid-viewport, clamped to the bar's range: with Image1 at x 0, a
  // point at x 500 and a 400 wide view, the value is 300.
  h->setValue(std::clamp(Image1->x() + canvasPoint.x() - view.width() / 2, 0, h->maximum()));
  v->setValue(std::clamp(Image1->y() + canvasPoint.y() - view.height() / 2, 0, v->maximum()));
}

void TForm1::Gotocell1Click() {
  QString text;
  // Prefilled with the cursor cell only when a real map is shown, not the empty placeholder.
  if (FMap && FMap != FEmptyMap.get()) text = QString("%1, %2").arg(FMap->CursorX).arg(FMap->CursorY);
  if (!DialogService::instance().InputQuery(this, "Go to cell", "x, y (or a map name and x, y):", text)) return;
  GotoCell(text);
}

bool TForm1::GotoCell(const QString &text) {
  auto refuse = [this](const QString &why) {
    DialogService::instance().MessageBox(this, DialogService::Error, why);
    return false;
  };
  // refuse shows the error box and returns false.
  if (EditorMode == TEditorMode::Lib) return refuse("Cells are on maps: leave Lib mode first.");
  // An optional map name, then the column and the row.
  static const QRegularExpression form(
      QStringLiteral(R"(^\s*(?:(.*?\S)\s*[\s:]\s*)?\(?\s*([+-]?\d{1,9})\s*,\s*([+-]?\d{1,9})\s*\)?\s*$)"));
  // Accepts "x, y", optionally in parentheses and signed, after an optional map name ended by a
  // space or colon: "Cellar: 3, 4" gives name "Cellar", x 3 and y 4. Nine digits at most keep
  // toInt within int.
  const QRegularExpressionMatch m = form.match(text);
  if (!m.hasMatch())
    return refuse(QString("\"%1\" is not a cell: type its column and row as \"x, y\", or a map name and \"x, y\".")
                      .arg(text.trimmed()));
  // The shown map is the default; the empty placeholder counts as no map.
  TMap *map = FMap && FMap != FEmptyMap.get() ? FMap : nullptr;
  const QString name = m.captured(1).trimmed();
  if (!name.isEmpty()) {
    // The typed name is in display form and is turned back with FromDisplay before the lookup.
    auto *found = Maps ? dynamic_cast<TMap *>(Maps->FindItem(FromDisplay(name))) : nullptr;
    if (!found) return refuse(QString("There is no map named \"%1\".").arg(name));
    map = found;
  }
  if (!map) return refuse("Choose a map first, or name one before \"x, y\".");
  const int x = m.captured(2).toInt(), y = m.captured(3).toInt();
  // For a 10x8 map the message gives columns 0 to 9 and rows 0 to 7.
  if (!map->Inside(x, y))
    return refuse(QString("Cell %1, %2 is not on map \"%3\": its columns are 0 to %4 and its rows 0 to %5.")
                      .arg(x)
                      .arg(y)
                      .arg(ToDisplay(map->Name))
                      .arg(map->SizeX - 1)
                      .arg(map->SizeY - 1));
  if (map != FMap) {
    // As the map selector shows a map; the browser may have it selected already.
    if (EditKind == kiMaps) SelectNodeByIndex(map->Position());
    if (FMap != map) ShowMap(map);
    if (FMap != map) return refuse(QString("Map \"%1\" cannot be shown.").arg(ToDisplay(map->Name)));
  }
  // The old cursor cell is redrawn so that the cursor mark leaves it.
  const int oldX = map->CursorX, oldY = map->CursorY;
  map->CursorX = x;
  map->CursorY = y;
  RedrawCell(oldX, oldY);
  RedrawCell(x, y);
  if (EditKind >= kiItems && EditKind <= kiNPCs) RefreshElementList();
  // The grid follows the cursor, as after a keyboard step.
  if (EditKind >= kiWalls && EditKind <= kiNPCs && EditableMap()) {
    TParList *events = FEdited == map || !FEvents ? map->Events.get() : FEvents;
    // Events come from the map itself when it is the edited element or no event list is held.
    ShowParameters(FParams, events, CursorSuffix());
  }
  const int c = 13 * MapZoom;
  // Each cell is c pixels square and rows are drawn bottom up: with SizeY 10, y 0 and zoom 1 the
  // point's y is 9 * 13 + 6 = 123.
  CentreViewOn(QPoint(x * c + c / 2, (map->SizeY - 1 - y) * c + c / 2));
  UpdateStatusFields();
  // The keys typed next move the cursor from there.
  FocusMapKeys();
  return true;
}
