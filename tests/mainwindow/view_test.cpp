// The "View" menu: the overview dock and what it redraws, layers shown or
// hidden in the view and the exported picture (remembered per project), and
// going to a cell.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QToolBar>
#include <QTreeWidget>

#include "editorfixture.h"
#include "mainwindow/tmapcanvas.h"
#include "mainwindow/tminimapdock.h"
#include "paintspy.h"
#include "world/elementkinds.h"
#include "world/minimappaint.h"
#include "world/tmap.h"

namespace {
// CellRect and every canvas point below assume this cell size in pixels, which depends on the zoom
// that SetUp sets.
constexpr int C = 26;  // zoom 2

// A 120 x 80 map "Field" in the sample project, larger than the view, shown at zoom 2.
class ViewOnSample : public EditorOnSample {
protected:
  // Field is added and the map list refreshed before the map is shown. processEvents lets the
  // pending layout and paint events run before any test measures.
  void SetUp() override {
    EditorOnSample::SetUp();
    StartOnSample();
    Form1->resize(1200, 900);
    Form1->SpinEdit1->setValue(2);
    Field = static_cast<TMap *>(Maps->Add(TMap::CreateNew("Field", Maps.get(), 120, 80)));
    Form1->RefreshMapList();
    Form1->ShowMap(Field);
    QApplication::processEvents();
  }
  // The overview's drawing widget; every overview position comes from its CellRect.
  TMinimapView *Mini() const { return Form1->FOverview->View(); }
  // FLayerActions is indexed in the same order as ViewLayers, so the position of the matching
  // entry picks the action. Returns null when no entry matches.
  QAction *Layer(TLayerSet layer) const {
    for (size_t i = 0; i < ViewLayers.size(); ++i)
      if (ViewLayers[i].Layer == layer) return Form1->FLayerActions[i];
    return nullptr;
  }
  // The canvas rectangle of a cell of Field.
  QRect CellRect(int x, int y) const { return QRect(x * C, (Field->SizeY - 1 - y) * C, C, C); }
  // A cell counts only when its whole rectangle lies in the visible part of the canvas.
  bool CellInView(int x, int y) const { return Form1->VisibleCanvasRect().contains(CellRect(x, y)); }
  // On release no button is held; for a press or a move the left button is held, as a drag needs.
  void Press(QWidget *w, QPoint at, QEvent::Type type = QEvent::MouseButtonPress) {
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent e(type, QPointF(at), w->mapToGlobal(QPointF(at)), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
  }
  TMap *Field = nullptr;
};

TEST_F(ViewOnSample, TheViewMenuHoldsOverviewLayersAndGoToCell) {
  QMenu *view = Form1->View1;
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->title(), "&View");
  QStringList texts;
  for (QAction *a : view->actions())
    if (!a->isSeparator()) texts << a->text();
  // Separators are left out, so this compares the entries in menu order.
  EXPECT_EQ(texts, QStringList({"Overview", "Walls", "Floors", "Ceilings", "Objects", "Items", "Monsters", "NPCs",
                                "Event marks", "Cell grid", "Go to cell..."}));
  EXPECT_EQ(Form1->Gotocell1->shortcut(), QKeySequence("Ctrl+G"));
  // The layer bar above the canvas names its buttons.
  for (QAction *a : Form1->FLayerActions) {
    QWidget *b = Form1->LayerBar->widgetForAction(a);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->accessibleName(), a->text() + " layer");
  }
}

// Field is wider than the view, so the overview opens by itself; on the 4 x 4 map it closes. Once
// the user triggers the action, switching maps keeps the user's choice.
TEST_F(ViewOnSample, OverviewShowsByItselfOnMapsLargerThanTheView) {
  EXPECT_TRUE(Form1->FOverview->isVisible());
  auto *small = static_cast<TMap *>(Maps->Add(TMap::CreateNew("Closet", Maps.get(), 4, 4)));
  Form1->RefreshMapList();
  Form1->ShowMap(small);
  EXPECT_FALSE(Form1->FOverview->isVisible());
  // Once the user chose, the choice holds.
  Form1->Overview1->trigger();
  EXPECT_TRUE(Form1->FOverview->isVisible());
  Form1->ShowMap(Field);
  Form1->ShowMap(small);
  EXPECT_TRUE(Form1->FOverview->isVisible());
}

TEST_F(ViewOnSample, AnEditRedrawsOnlyItsCellOnTheOverview) {
  Form1->SelectKind(kiFloors);
  Form1->ShowMap(Field);
  Form1->SelectNodeByIndex(0);
  // The cursor and the view on (30, 40): the edit scrolls nothing.
  ASSERT_TRUE(Form1->GotoCell("30, 40"));
  QApplication::processEvents();
  ASSERT_FALSE(Mini()->Picture().isNull());
  // CellsDrawn counts the cells the overview painter drew; the difference taken after the edit
  // bounds how much the edit redrew.
  const uint64_t drawnBefore = Mini()->Painter().CellsDrawn();
  PaintSpy spy;
  Mini()->installEventFilter(&spy);
  QApplication::processEvents();
  spy.Painted = QRegion();
  // The press moves the cursor from (30, 40) onto the cell and paints it.
  const QRect target = CellRect(31, 40);
  Form1->Image1MouseDown(Qt::LeftButton, target.center());
  Form1->Image1MouseUp();
  QApplication::processEvents();
  ASSERT_EQ(Field->Cell(31, 40).Floor, 1);
  // (30,40) is the cell the cursor left, so it may be redrawn too. Any paint outside these two
  // cells fails the test.
  const QRegion allowed = QRegion(Mini()->CellRect(31, 40)) + QRegion(Mini()->CellRect(30, 40));
  EXPECT_FALSE(spy.Painted.isEmpty());
  EXPECT_TRUE((spy.Painted - allowed).isEmpty()) << spy.Painted.boundingRect().x() << ","
                                                 << spy.Painted.boundingRect().width();
  EXPECT_LE(Mini()->Painter().CellsDrawn() - drawnBefore, 2u);
  // And its pixels show the floor.
  const QColor floor = ElementMapColor(*Floors->Item(0));
  const QRect cell = Mini()->CellRect(31, 40);
  // origin is the overview's place for (0,79), the top-left cell. Subtracting it turns a widget
  // position into a pixel of the picture.
  const QPoint origin = Mini()->CellRect(0, Field->SizeY - 1).topLeft();
  EXPECT_EQ(Mini()->Picture().pixel(cell.topLeft() - origin), floor.rgb());
}

TEST_F(ViewOnSample, AClickOnTheOverviewCentresTheViewThere) {
  QApplication::processEvents();
  // (100,10) starts off the view, so only the click can bring it into view.
  ASSERT_FALSE(CellInView(100, 10));
  Press(Mini(), Mini()->CellRect(100, 10).center());
  Press(Mini(), Mini()->CellRect(100, 10).center(), QEvent::MouseButtonRelease);
  EXPECT_TRUE(CellInView(100, 10));
  QApplication::processEvents();
  EXPECT_TRUE(Mini()->ViewRect().contains(Mini()->CellRect(100, 10)));
  // Dragging the rectangle scrolls along.
  const int before = Form1->ScrollBox2->horizontalScrollBar()->value();
  // Dragging the view rectangle 20 pixels to the left must lower the horizontal scroll value.
  const QPoint grab = Mini()->ViewRect().center();
  Press(Mini(), grab);
  Press(Mini(), grab - QPoint(20, 0), QEvent::MouseMove);
  EXPECT_LT(Form1->ScrollBox2->horizontalScrollBar()->value(), before);
}

TEST_F(ViewOnSample, AHiddenLayerIsLeftOutOfTheViewAndTheExport) {
  Form1->SelectKind(kiCeilings);
  Form1->ShowMap(Field);
  Field->CellRef(1, 1).Ceiling = 1;
  Form1->GotoCell("1, 1");
  Form1->Image1->update();
  // Pixels of any other colour than the button face count as drawn.
  const QRgb face = ColorOfValue(ButtonFaceValue).rgb();
  // Pixels other than the button face inside the cell (its outline left out).
  auto drawn = [&](const QImage &img, QPoint at) {
    int n = 0;
    for (int y = 1; y < C - 1; ++y)
      for (int x = 1; x < C - 1; ++x) n += img.pixel(at.x() + x, at.y() + y) != face;
    return n;
  };
  auto inView = [&] {
    QApplication::processEvents();
    return drawn(Form1->Image1->grab(CellRect(1, 1)).toImage(), QPoint(0, 0));
  };
  ASSERT_GT(inView(), 0);
  // Hiding the layer records it in FHiddenLayers and leaves the cell empty in the view.
  Layer(vlCeilings)->trigger();
  EXPECT_EQ(Form1->FHiddenLayers, vlCeilings);
  EXPECT_EQ(inView(), 0);
  // The overview too.
  QApplication::processEvents();
  const QPoint origin = Mini()->CellRect(0, Field->SizeY - 1).topLeft();
  // With ceilings hidden, the overview pixel of (1,1) is the button face.
  EXPECT_EQ(Mini()->Picture().pixel(Mini()->CellRect(1, 1).topLeft() - origin), face);

  const QString out = Game() + "/field.png";
  // The save dialog's answer points the export at out. The caption must name the layers the export
  // leaves out.
  dialogs->Expect(DialogService::Answer{DialogService::SaveFile, DialogService::Ok, true, out});
  Form1->ExportMapPng();
  ASSERT_FALSE(dialogs->Log().empty());
  EXPECT_TRUE(dialogs->Log().back().caption.contains("leaves out: Ceilings")) << dialogs->Log().back().caption.toStdString();
  const QImage png(out);
  ASSERT_FALSE(png.isNull());
  // The picture uses the canvas layout, so CellRect gives the cell's place in it.
  EXPECT_EQ(drawn(png, CellRect(1, 1).topLeft()), 0);
  // Shown again, it is in the picture again.
  Layer(vlCeilings)->trigger();
  dialogs->Expect(DialogService::Answer{DialogService::SaveFile, DialogService::Ok, true, out});
  Form1->ExportMapPng();
  EXPECT_GT(drawn(QImage(out), CellRect(1, 1).topLeft()), 0);
}

TEST_F(ViewOnSample, ChoosingAKindShowsItsHiddenLayerAgain) {
  // Walls and the grid are hidden; choosing the wall kind shows walls again and keeps the grid
  // hidden.
  Layer(vlWalls)->trigger();
  Layer(vlGrid)->trigger();
  EXPECT_EQ(Form1->FHiddenLayers, vlWalls | vlGrid);
  EXPECT_FALSE(Layer(vlWalls)->isChecked());
  Form1->SelectKind(kiWalls);
  EXPECT_EQ(Form1->FHiddenLayers, vlGrid);
  EXPECT_TRUE(Layer(vlWalls)->isChecked());
}

TEST_F(ViewOnSample, HiddenLayersAreRememberedPerProject) {
  Layer(vlEventMarks)->trigger();
  Layer(vlObjects)->trigger();
  // The editor is torn down and started again on the same project. Field is then added again, and
  // the two hidden layers come back.
  DestroyEditorWindows();
  ResetDataSet();
  ResetPaletteGlobals();
  EditKind = 0;
  Start({Project()});
  ASSERT_TRUE(Form1->FReady);
  Field = static_cast<TMap *>(Maps->Add(TMap::CreateNew("Field", Maps.get(), 120, 80)));
  Form1->ShowMap(Field);
  EXPECT_EQ(Form1->FHiddenLayers, vlEventMarks | vlObjects);
  EXPECT_FALSE(Layer(vlObjects)->isChecked());
  EXPECT_TRUE(Layer(vlWalls)->isChecked());
}

TEST_F(ViewOnSample, GoToCellReachesTheEdgesAndRefusesCellsOffTheMap) {
  Form1->SelectKind(kiFloors);
  Form1->ShowMap(Field);
  const struct {
    const char *text;
    int x, y;
  } edges[] = {{"0, 0", 0, 0}, {"119, 79", 119, 79}, {"(0,79)", 0, 79}, {" 119 ,0 ", 119, 0}, {"Field 5, 6", 5, 6}};
  for (const auto &e : edges) {
    SCOPED_TRACE(e.text);
    ASSERT_TRUE(Form1->GotoCell(e.text));
    EXPECT_EQ(Field->CursorX, e.x);
    EXPECT_EQ(Field->CursorY, e.y);
    EXPECT_TRUE(CellInView(e.x, e.y));
    // PositionSuffix holds the cursor in the form "[x,y]".
    EXPECT_EQ(PositionSuffix, "[" + std::to_string(e.x) + "," + std::to_string(e.y) + "]");
  }
  const struct {
    const char *text, *message;
  } refused[] = {
      {"120, 0", "Cell 120, 0 is not on map \"Field\": its columns are 0 to 119 and its rows 0 to 79."},
      {"0, 80", "Cell 0, 80 is not on map \"Field\""},
      {"-1, 3", "Cell -1, 3 is not on map"},
      {"Nowhere 1, 1", "There is no map named \"Nowhere\"."},
      {"twelve", "\"twelve\" is not a cell"},
  };
  // Each refused entry shows a message containing the listed text. The cursor stays at 5, 6, where
  // the last accepted entry put it.
  for (const auto &r : refused) {
    SCOPED_TRACE(r.text);
    dialogs->ExpectMessage(DialogService::Ok, r.message);
    EXPECT_FALSE(Form1->GotoCell(r.text));
    EXPECT_EQ(Field->CursorX, 5) << "the cursor stays";
    EXPECT_EQ(Field->CursorY, 6);
  }
}

TEST_F(ViewOnSample, GoToCellByShortcutOpensAnotherMap) {
  const std::string other = Maps->Map(0)->Name;
  ASSERT_NE(Maps->Map(0), Field);
  // The input dialog answers with another map's name and a cell, so the Ctrl+G action opens that
  // map with its cursor on (1,1).
  dialogs->ExpectInput(true, QString::fromStdString(other) + ": 1, 1", "x, y");
  Form1->Gotocell1->trigger();
  EXPECT_EQ(Form1->FMap, Maps->Map(0));
  EXPECT_EQ(Form1->FMap->CursorX, 1);
  EXPECT_EQ(Form1->FMap->CursorY, 1);
}
}  // namespace
