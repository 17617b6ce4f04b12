#pragma once
#include <QWidget>

namespace launcher {

class TPtyConsole;

// The game's console as a window of ours, shown only when the player asked to see
// it: it paints the same 80 x 25 screen that the execution panel mirrors.
class TConsoleWindow : public QWidget {
  Q_OBJECT
public:
  explicit TConsoleWindow(QWidget *parent = nullptr);
  void SetConsole(TPtyConsole *console);

protected:
  void paintEvent(QPaintEvent *) override;

private:
  TPtyConsole *FConsole = nullptr;
  QSize FCell;
};

}  // namespace launcher
