#pragma once
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <optional>

#include "mainwindow/tmaptool.h"
#include "world/mapregion.h"

class TMap;

// Selects a rectangle of cells for Copy, Cut and Delete, and carries a pasted
// region (the stamp) until it is placed.
//
// Selecting: a left drag spans the rectangle; Space anchors it at the map
// cursor, the arrows stretch it and Space (or Enter) fixes it. The selection
// stays, drawn as a dashed outline, until Escape, a new selection or another
// map.
//
// The stamp: its top-left cell follows the mouse over the canvas, or the map
// cursor moved with the arrows; a left click or Enter places it, Escape or a
// right click drops it. Z turns it clockwise, Shift+Z back, X mirrors it
// left-right, Y top-bottom.
class TSelectTool : public TMapTool {
public:
  explicit TSelectTool(TForm1 &form);

  void deactivate() override;
  void mousePressed(Qt::MouseButton button, QPoint point) override;
  void mouseMoved(Qt::MouseButtons buttons, QPoint point) override;
  void mouseReleased(Qt::MouseButton button, Qt::MouseButtons held, QPoint point) override;
  bool keyPressed(int key, Qt::KeyboardModifiers modifiers) override;
  void paintPreview(QPainter &canvas, const QRegion &region) override;
  bool busy() const override { return FState != TState::Idle || FStamp.has_value(); }
  void check() override;
  QString detail() const override;

  // The selected cells of the shown map (x columns, y rows counted upwards);
  // empty when nothing is selected there.
  QRect selection() const;
  void select(TMap *map, const QRect &cells);
  // Drops the selection and any stamp; nothing changes on the map.
  void clear();

  // Floats `region` over the shown map with its top-left cell at the map
  // cursor; the mouse moving over the canvas takes it along.
  void beginStamp(TMapRegion region);
  bool stamping() const { return FStamp.has_value(); }
  const TMapRegion *stamp() const { return FStamp ? &*FStamp : nullptr; }
  // The stamp's top-left cell (the map row of its top row).
  QPoint stampAt() const { return FStampAt; }
  void moveStamp(QPoint topLeft);
  // Z, Shift+Z, X, Y.
  void turnStamp(bool clockwise);
  void flipStamp(bool leftRight);
  // Pastes the stamp where it is (through the window); the stamp goes when
  // the paste was made or cancelled by an answer.
  void placeStamp();
  void dropStamp();

  // The canvas pixels the outline and the stamp cover now.
  QRegion shownCover() const { return FShown; }

private:
  enum class TState { Idle, Mouse, Keys };
  void follow(QPoint cell);
  void changed();
  QRegion cover() const;
  QPoint cellAt(QPoint point) const;
  void paintStamp(QPainter &canvas, const QRect &clip) const;

  TState FState = TState::Idle;
  TMap *FOn = nullptr;  // the map the selection and the stamp are on
  QPoint FAnchor, FEnd;
  QRect FSelection;  // fixed or under way; empty for none
  std::optional<TMapRegion> FStamp;
  QPoint FStampAt;
  QRegion FShown;
  bool FUpdating = false;
};
