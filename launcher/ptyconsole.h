#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <vector>

class QSocketNotifier;
struct VTerm;
struct VTermScreen;

namespace launcher {

// The text console that the launcher gives itself for a game run: a pseudo-terminal
// whose output is interpreted by a libvterm screen of 80 x 25 cells. The game runs
// with the terminal's slave side as its standard streams; the launcher keeps the
// slave open too, so its own lines go through the same terminal and the buffered
// output of a game that has ended can still be read.
class TPtyConsole : public QObject {
  Q_OBJECT
public:
  static constexpr int Columns = 80;
  static constexpr int Rows = 25;
  // A cell that continues the wide character on its left.
  static constexpr char32_t WideContinuation = 0xFFFFFFFF;

  explicit TPtyConsole(QObject *parent = nullptr);
  ~TPtyConsole() override;

  // Opens the terminal and the screen; false with `error` set when the system
  // cannot give one.
  bool Allocate(QString *error = nullptr);
  void Release();
  bool Allocated() const { return FMaster >= 0; }

  // Path of the slave side, for the child to open as its terminal.
  QByteArray SlaveName() const { return FSlaveName; }

  // Writes a line to the terminal as a program attached to it would.
  void WriteLine(const QString &line);

  // Feeds whatever the terminal has produced so far into the screen.
  void Drain();

  // The visible screen, row by row: one character per cell, 0 for a cell never
  // written. False when there is no console.
  bool ReadScreen(int &width, int &height, std::vector<char32_t> &cells) const;

  // Feeds bytes straight into the screen (what the terminal would deliver).
  void FeedScreen(const QByteArray &bytes);

signals:
  void ScreenChanged();

private:
  int FMaster = -1;
  int FSlave = -1;
  QByteArray FSlaveName;
  QSocketNotifier *FNotifier = nullptr;
  VTerm *FTerm = nullptr;
  VTermScreen *FScreen = nullptr;
};

}  // namespace launcher
