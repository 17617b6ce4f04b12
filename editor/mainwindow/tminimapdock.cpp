/*
 * Draws a scaled picture of the whole shown map and a rectangle over it for the part the map
 * canvas shows, and turns clicks and drags on it into moves of the canvas. The picture is kept in
 * FPicture together with FDrawn, the signature (map, size, look, palette) it was drawn for.
 * paintEvent redraws it whole when the signature differs or MapChanged set FStale; otherwise it
 * repaints only the cell rectangles CellsChanged gathered in FDirty. ViewMoved and resizeEvent
 * recompute the rectangle from the canvas's visible area, and Follow maps a minimap point back to
 * canvas pixels.
 */
#include "tminimapdock.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>

#include "defs/startupglobals.h"
#include "mainwindow/tform1.h"
#include "mainwindow/tmapcanvas.h"
#include "world/elementkinds.h"
#include "world/mappalette.h"
#include "world/tmap.h"

TMinimapView::TMinimapView(TForm1 *owner, QWidget *parent) : QWidget(parent), FOwner(owner) {
  setObjectName("Minimap");
  setAccessibleName("Overview");
  setAccessibleDescription("The whole map; a click or a drag moves the map view there");
  setFocusPolicy(Qt::NoFocus);
  // paintEvent fills every exposed pixel itself: background outside the picture, picture inside
  // it. Qt therefore need not clear the widget first.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(32, 32);
}

const TMap *TMinimapView::Shown() const {
  if (EditorMode == TEditorMode::Lib || !FOwner->FMap) return nullptr;
  return FOwner->FMap;
}

// Builds the signature the picture would need now. Any field that differs from FDrawn makes the
// kept picture out of date. With no shown map it is the default signature, so two "no map" states
// compare equal.
TMinimapView::TSignature TMinimapView::Current() const {
  TSignature s;
  s.Map = Shown();
  if (!s.Map) return s;
  s.SizeX = s.Map->SizeX;
  s.SizeY = s.Map->SizeY;
  s.Look.Kind = EditKind;
  s.Look.NoFloors = FOwner->NoFloors;
  s.Look.Hidden = FOwner->FHiddenLayers;
  // The scale depends on the widget's size, so a resize that changes the scale also changes the
  // signature.
  s.Look.Scale = MinimapScale(s.SizeX, s.SizeY, width(), height());
  // Copying the palette means a change of map colours forces a whole redraw as well.
  std::copy(MapPalette.begin(), MapPalette.end(), s.Palette.begin());
  return s;
}

// Centres the picture in the widget. For example, a width of 260 and 100 cells at scale 2 give
// (260 - 200) / 2 = 30. The max(0) pins a picture wider than the widget to the left or top edge.
QPoint TMinimapView::Origin() const {
  if (!FDrawn.Map) return QPoint();
  const int s = FDrawn.Look.Scale;
  return QPoint(std::max(0, (width() - FDrawn.SizeX * s) / 2), std::max(0, (height() - FDrawn.SizeY * s) / 2));
}

QRect TMinimapView::CellRect(int x, int y) const {
  const int s = FDrawn.Look.Scale;
  // Rows are flipped, so cell row 0 lies at the bottom. With SizeY 100 and scale 2, y = 0 lands at
  // pixel row 198 below the origin.
  return QRect(Origin() + QPoint(x * s, (FDrawn.SizeY - 1 - y) * s), QSize(s, s));
}

void TMinimapView::CellsChanged(int x1, int y1, int x2, int y2) {
  const TMap *map = Shown();
  // With no map, a whole redraw already pending, or a changed signature, painting only some cells
  // would patch a wrong picture. It falls back to a whole redraw instead.
  if (!map || FStale || !(Current() == FDrawn)) {
    MapChanged();
    return;
  }
  // The corners may come in either order and are clamped to the map. On a map with SizeX 10, x1 =
  // 5 and x2 = -3 give left 0 and right 5.
  const int left = std::max(0, std::min(x1, x2)), right = std::min(map->SizeX - 1, std::max(x1, x2));
  const int low = std::max(0, std::min(y1, y2)), high = std::min(map->SizeY - 1, std::max(y1, y2));
  if (left > right || low > high) return;
  // FDirty holds cells, not pixels; paintEvent turns each of its rectangles into a cell range.
  FDirty += QRect(QPoint(left, low), QPoint(right, high));
  // Because rows are flipped, the range's top-left pixel belongs to cell (left, high) and its
  // bottom-right pixel to cell (right, low).
  update(CellRect(left, high).united(CellRect(right, low)));
}

// The redraw itself waits for the next paint. Pending cells are dropped because the whole picture
// will be drawn anyway.
void TMinimapView::MapChanged() {
  FStale = true;
  FDirty = QRegion();
  update();
}

QRect TMinimapView::ComputeViewRect() const {
  // A rectangle exists only while the picture was drawn for the map the owner holds now. Otherwise
  // the result is a null rect, which Outline and paintEvent skip.
  if (!FDrawn.Map || FDrawn.Map != FOwner->FMap) return QRect();
  const QRect seen = FOwner->VisibleCanvasRect();
  if (seen.isEmpty()) return QRect();
  // Converts canvas pixels to minimap pixels. With Scale 2 and MapZoom 1, k = 2/13, so canvas
  // pixel 130 lands 20 pixels from the origin.
  const double k = double(FDrawn.Look.Scale) / (13.0 * MapZoom);
  const QPoint o = Origin();
  const QPoint tl(o.x() + int(seen.left() * k), o.y() + int(seen.top() * k));
  // The right and bottom edges are rounded up so the rectangle covers every partly seen pixel,
  // while left and top are truncated. With k = 2/13 and seen.right() = 129, 130 * k = 20, which
  // gives int(20.999) - 1 = 19.
  const QPoint br(o.x() + int((seen.right() + 1) * k + 0.999) - 1, o.y() + int((seen.bottom() + 1) * k + 0.999) - 1);
  return QRect(tl, br);
}

QRegion TMinimapView::Outline(const QRect &r) {
  if (r.isNull()) return QRegion();
  // A ring from one pixel outside the rectangle to two pixels inside it. It covers the two-pixel
  // frame paintEvent draws, plus a one-pixel margin.
  return QRegion(r.adjusted(-1, -1, 1, 1)).subtracted(QRegion(r.adjusted(2, 2, -2, -2)));
}

void TMinimapView::ViewMoved() {
  const QRect now = ComputeViewRect();
  if (now == FViewRect) return;
  // Only the old and new outlines are repainted; paintEvent copies the picture back under the old
  // one.
  update(Outline(FViewRect) + Outline(now));
  FViewRect = now;
}

void TMinimapView::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // A new size may change the scale; if so, the picture is drawn again at the next paint.
  if (!(Current() == FDrawn)) MapChanged();
  // At the same scale the picture keeps its size but is centred anew: the
  // view's rectangle moves with it.
  FViewRect = ComputeViewRect();
  update();
}

void TMinimapView::paintEvent(QPaintEvent *event) {
  QPainter p(this);
  const QColor back = palette().color(QPalette::Window);
  // A paint runs again and again: a failure draws what it can rather than a
  // box on every repaint.
  try {
    const TSignature now = Current();
    if (FStale || !(now == FDrawn)) {
      FDrawn = now;
      FStale = false;
      FDirty = QRegion();
      FPainter.ForgetColors();
      if (now.Map) {
        // The max(1) keeps the image valid, one pixel wide, even for a map with zero cells.
        FPicture = QImage(std::max(1, now.SizeX * now.Look.Scale), std::max(1, now.SizeY * now.Look.Scale),
                          QImage::Format_RGB32);
        FPicture.fill(ColorOfValue(ButtonFaceValue));
        FPainter.Paint(FPicture, *now.Map, TCellRange::Whole(now.SizeX, now.SizeY), now.Look);
      } else {
        FPicture = QImage();
      }
      // This runs after FDrawn is replaced, because ComputeViewRect reads the scale and size from
      // it.
      FViewRect = ComputeViewRect();
      // Drawn whole: all of it must show, not only what this paint exposes.
      if (!(QRegion(rect()) - event->region()).isEmpty()) update();
    } else if (!FDirty.isEmpty() && now.Map) {
      // Each dirty rectangle is in cells, with x as column and y as row, so its edges pass
      // straight into a cell range.
      for (const QRect &r : FDirty) FPainter.Paint(FPicture, *now.Map, TCellRange{r.left(), r.right(), r.top(), r.bottom()}, now.Look);
      FDirty = QRegion();
    }
  } catch (...) {
  }
  const QRegion exposed = event->region();
  const QRect pictureRect(Origin(), FPicture.size());
  // Background goes where the picture does not reach; with no picture it goes over all of the
  // exposed area.
  for (const QRect &r : exposed - QRegion(FPicture.isNull() ? QRect() : pictureRect)) p.fillRect(r, back);
  if (!FPicture.isNull()) {
    // Piece by piece: a view rectangle that moved exposes two thin outlines,
    // and their bounding box would be copied (and clipped) whole.
    for (const QRect &part : exposed) {
      const QRect r = part & pictureRect;
      // The source rectangle is shifted into the picture's own coordinates.
      if (!r.isEmpty()) p.drawImage(r.topLeft(), FPicture, r.translated(-pictureRect.topLeft()));
    }
  }
  if (!FViewRect.isNull()) {
    // Red over white: it stands out on a map of any colours.
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(ColorOfValue(MapPaintColors::Cursor), 1));
    // A one-pixel pen's drawRect spans one pixel more than the rectangle, so shrinking it by one
    // keeps the red line on the outermost pixels. The white line sits just inside it.
    p.drawRect(FViewRect.adjusted(0, 0, -1, -1));
    p.setPen(QPen(Qt::white, 1));
    p.drawRect(FViewRect.adjusted(1, 1, -2, -2));
  }
}

void TMinimapView::Follow(QPoint at) {
  // With no picture of the owner's current map, clicks do nothing.
  if (!FDrawn.Map || FDrawn.Map != FOwner->FMap) return;
  // This is the inverse of ComputeViewRect's factor. With Scale 2 and MapZoom 1, k = 6.5, so a
  // point 20 pixels right of the origin centres canvas x 130.
  const double k = (13.0 * MapZoom) / double(FDrawn.Look.Scale);
  // Subtracting FGrab keeps the point where the rectangle was taken under the cursor while
  // dragging. Subtracting Origin gives picture coordinates.
  const QPoint p = at - FGrab - Origin();
  FOwner->CentreViewOn(QPoint(int(p.x() * k), int(p.y() * k)));
}

void TMinimapView::mousePressEvent(QMouseEvent *event) {
  if (event->button() != Qt::LeftButton) return;
  const QPoint at = event->position().toPoint();
  // A press on the rectangle drags it from where it was taken.
  FGrab = FViewRect.contains(at) ? at - FViewRect.center() : QPoint();
  FOwner->Guard([&] { Follow(at); });
  event->accept();
}

void TMinimapView::mouseMoveEvent(QMouseEvent *event) {
  // Only a move with the left button held drags the view.
  if (!(event->buttons() & Qt::LeftButton)) return;
  const QPoint at = event->position().toPoint();
  FOwner->Guard([&] { Follow(at); });
  event->accept();
}

TMinimapDock::TMinimapDock(TForm1 *owner) : QDockWidget("Overview", owner) {
  setObjectName("OverviewDock");
  setAccessibleName("Overview");
  setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable | QDockWidget::DockWidgetFloatable);
  FView = new TMinimapView(owner, this);
  setWidget(FView);
}

void TMinimapDock::closeEvent(QCloseEvent *event) {
  QDockWidget::closeEvent(event);
  // Emitted after the base class has handled the close.
  emit ClosedByUser();
}
