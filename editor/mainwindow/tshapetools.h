#pragma once
#include <QPoint>
#include <QRect>
#include <QRegion>
#include <cstdint>
#include <vector>

#include "mainwindow/tmaptool.h"

class TCellChanges;
class TMap;

// What a shape tool is about to draw, in cells of the map.
struct TShapePlan {
  QRect Area;                 // every cell takes the layer (a room: its floor and ceiling)
  QRect Outline;              // the outer sides of this rectangle's border take the wall
  std::vector<QPoint> Cells;  // cells of a line
  int CellsSide = -1;         // walls: the side of each line cell that takes the wall
};

// A shape spanned between two cells: pressed and dragged with the mouse, or
// anchored with Space and stretched with the arrows. Nothing changes until
// the release (Space or Enter); Escape or a right click drops it. While it is
// under way the canvas shows its outline over the cells it will change.
class TShapeTool : public TMapTool {
public:
  TShapeTool(TForm1 &form, const QString &name);
  void deactivate() override { cancel(); }
  void mousePressed(Qt::MouseButton button, QPoint point) override;
  void mouseMoved(Qt::MouseButtons buttons, QPoint point) override;
  void mouseReleased(Qt::MouseButton button, Qt::MouseButtons held, QPoint point) override;
  bool keyPressed(int key, Qt::KeyboardModifiers modifiers) override;
  void paintPreview(QPainter &canvas, const QRegion &region) override;
  bool busy() const override { return FState == TState::Mouse || FState == TState::Keys; }
  void check() override;
  // Drops the shape under way; nothing was changed.
  void cancel();
  // The cells the shape spans now (anchor and other end).
  QPoint anchor() const { return FAnchor; }
  QPoint end() const { return FEnd; }
  // The canvas pixels the preview covers now (empty when none is shown).
  QRegion previewCover() const { return FShown; }

protected:
  virtual TShapePlan plan() const = 0;
  // Writes the plan into the map; the tool's element choices were taken at the start.
  virtual void write(const TShapePlan &plan, TCellChanges &changes) const;
  // The undo entry's text: "rectangle floors".
  virtual QString stepText() const;
  // Takes what the shape will put (the chosen element...) when it starts;
  // false, having said why, when it cannot start.
  virtual bool takeChoices();

  int FKind = 0;
  uint8_t FValue = 0;      // the layer byte the shape writes
  int FOrientation = -1;   // objects: the orientation they take
  int FSide = 0;           // the side picked at the start (lines of walls)
  QPoint FAnchor, FEnd;
  TMap *FOn = nullptr;  // the map the shape was started on

private:
  enum class TState { Idle, Mouse, Keys, Dropped };
  bool start(QPoint cell, int side, TState how);
  void follow(QPoint cell);
  void finish();
  void showPreview();
  QRegion cover(const TShapePlan &plan) const;
  TState FState = TState::Idle;
  QRegion FShown;
};

class TRectangleTool : public TShapeTool {
public:
  explicit TRectangleTool(TForm1 &form);

protected:
  TShapePlan plan() const override;
};

class TLineTool : public TShapeTool {
public:
  explicit TLineTool(TForm1 &form);

protected:
  TShapePlan plan() const override;
};

// The floor and the ceiling last chosen in their kinds on every cell and the
// wall last chosen on the outline; a kind with nothing chosen is left alone.
class TRoomTool : public TShapeTool {
public:
  explicit TRoomTool(TForm1 &form);
  QString detail() const override;

protected:
  TShapePlan plan() const override;
  void write(const TShapePlan &plan, TCellChanges &changes) const override;
  QString stepText() const override { return QStringLiteral("room"); }
  bool takeChoices() override;

private:
  // Library positions of the last chosen wall, floor and ceiling; -1 for none.
  struct TChoice {
    int Wall = -1, Floor = -1, Ceiling = -1;
  };
  TChoice choices() const;
  TChoice FChoice;
};

// A click fills the cells reached from the clicked one that hold what it
// holds in the layer, stopping at walls (on either cell's side) and at other
// elements. Space fills from the cursor cell.
class TFillTool : public TMapTool {
public:
  explicit TFillTool(TForm1 &form);
  void mousePressed(Qt::MouseButton button, QPoint point) override;
  void mouseMoved(Qt::MouseButtons buttons, QPoint point) override;
  void mouseReleased(Qt::MouseButton button, Qt::MouseButtons held, QPoint point) override;
  bool keyPressed(int key, Qt::KeyboardModifiers modifiers) override;

private:
  void fill(QPoint cell, int orientation);
};
