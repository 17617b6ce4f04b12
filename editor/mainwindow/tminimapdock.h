#pragma once
#include <QDockWidget>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <array>
#include <cstdint>

#include "world/minimappaint.h"

class TForm1;
class TMap;

// The overview's picture: the whole shown map, the view's rectangle over it.
// The picture is kept between paints; an edit draws its cells again and
// nothing else, a change of what the picture shows (map, kind, layers, size,
// colours) draws it whole at the next paint. A click centres the map view
// there, and dragging moves the view along.
class TMinimapView : public QWidget {
  Q_OBJECT
public:
  explicit TMinimapView(TForm1 *owner, QWidget *parent = nullptr);

  // Cells x1..x2, y1..y2 of the shown map changed.
  void CellsChanged(int x1, int y1, int x2, int y2);
  // The whole picture is drawn again (its colours too).
  void MapChanged();
  // The map view scrolled or changed size: the rectangle follows.
  void ViewMoved();
  // Where the view's rectangle is drawn, in this widget's pixels.
  QRect ViewRect() const { return FViewRect; }
  // Where cell (x, y) lies in this widget's pixels.
  QRect CellRect(int x, int y) const;
  const QImage &Picture() const { return FPicture; }
  const TMinimapPainter &Painter() const { return FPainter; }
  QSize sizeHint() const override { return QSize(260, 260); }

protected:
  void paintEvent(QPaintEvent *event) override;
  void resizeEvent(QResizeEvent *event) override;
  void mousePressEvent(QMouseEvent *event) override;
  void mouseMoveEvent(QMouseEvent *event) override;

private:
  // What the picture was drawn for; any change draws it whole.
  struct TSignature {
    const TMap *Map = nullptr;
    int SizeX = 0, SizeY = 0;
    TMinimapLook Look;
    std::array<uint32_t, 34> Palette{};
    bool operator==(const TSignature &) const = default;
  };
  TSignature Current() const;
  // The map the overview shows; none in Lib mode.
  const TMap *Shown() const;
  QPoint Origin() const;
  QRect ComputeViewRect() const;
  // Centres the map view on the cell under `at` (keeping `FGrab` of the rectangle).
  void Follow(QPoint at);
  // The outline's pixels, all that a move of the rectangle repaints.
  static QRegion Outline(const QRect &r);

  TForm1 *FOwner;
  QImage FPicture;
  TMinimapPainter FPainter;
  TSignature FDrawn;
  bool FStale = true;
  QRegion FDirty;  // changed cells, x by column and y by row
  QRect FViewRect;
  QPoint FGrab;  // the press point's offset from the rectangle's centre
};

// The dock holding the overview ("Overview", in the "View" menu).
class TMinimapDock : public QDockWidget {
  Q_OBJECT
public:
  explicit TMinimapDock(TForm1 *owner);
  TMinimapView *View() const { return FView; }

signals:
  // The user closed it (its title bar's button).
  void ClosedByUser();

protected:
  void closeEvent(QCloseEvent *event) override;

private:
  TMinimapView *FView;
};
