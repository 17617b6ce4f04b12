#pragma once
#include <QObject>
#include <QPoint>
#include <QRegion>
#include <QString>

class QPainter;
class TForm1;

// The step on the map an arrow key makes (up is +y, as the map counts rows);
// false for any other key.
bool ArrowStep(int key, int &dx, int &dy);

// What the map canvas does with its presses, moves, releases and keys: the
// canvas hands them to the window's current tool. A tool owns the preview of
// what it is about to draw and makes its own undo step. Tools live as long as
// the window (they are its children).
class TMapTool : public QObject {
public:
  TMapTool(TForm1 &form, const QString &name);

  // The name the menu, the status bar and the undo entries use ("Rectangle").
  QString Name() const { return FName; }

  // The tool becomes the current one, or stops being it (a shape under way is dropped).
  virtual void activate() {}
  virtual void deactivate() {}
  virtual void mousePressed(Qt::MouseButton button, QPoint point) = 0;
  virtual void mouseMoved(Qt::MouseButtons buttons, QPoint point) = 0;
  // `held`: the buttons still down after this one was released.
  virtual void mouseReleased(Qt::MouseButton button, Qt::MouseButtons held, QPoint point) = 0;
  // Keys reaching the map (through the browser or the element list); true
  // when the key was taken.
  virtual bool keyPressed(int key, Qt::KeyboardModifiers modifiers) = 0;
  // Paints the preview over the freshly drawn cells behind `region`.
  virtual void paintPreview(QPainter &canvas, const QRegion &region) {
    (void)canvas, (void)region;
  }
  // A shape is under way (anchored, not yet drawn).
  virtual bool busy() const { return false; }
  // What the window shows changed (map, kind, mode, selection): a shape
  // started for something no longer shown is dropped.
  virtual void check() {}
  // What the status bar says about the tool beside its name (the room's elements).
  virtual QString detail() const { return QString(); }

protected:
  TForm1 &F;

private:
  QString FName;
};

// Painting as the map canvas always did: a click sets (or, again, removes)
// the chosen element, a drag paints cell after cell, the arrow keys move the
// cursor and Shift+arrow paints. Lib mode's pattern painting, placing items,
// monsters and NPCs and panning are the Pencil's too.
class TPencilTool : public TMapTool {
public:
  explicit TPencilTool(TForm1 &form);
  void mousePressed(Qt::MouseButton button, QPoint point) override;
  void mouseMoved(Qt::MouseButtons buttons, QPoint point) override;
  void mouseReleased(Qt::MouseButton button, Qt::MouseButtons held, QPoint point) override;
  bool keyPressed(int key, Qt::KeyboardModifiers modifiers) override;
};
