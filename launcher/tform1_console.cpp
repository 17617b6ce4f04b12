// The console run of the launcher window: the game's terminal, the waiting thread
// and the mirror of the terminal's screen in the execution panel.
#include <QCheckBox>
#include <QDir>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTimer>

#include "childwait.h"
#include "consolewindow.h"
#include "javadetect.h"
#include "launchersettings.h"
#include "platform/dialogservice.h"
#include "ptyconsole.h"
#include "tform1.h"

namespace launcher {

namespace {
const QString StartedLine = QStringLiteral("Game started successfully");
}

void TForm1::RunGame(const QString &executable, const QString &arguments) {
  CloseAfterGame = false;
  CommandLine = JavaDetect::DisplayCommandLine(executable, arguments);
  FShellCommand = JavaDetect::ShellCommandLine(executable, arguments);

  Panel1->hide();
  Panel9->show();
  FitHeight();

  CurrentLines.clear();
  PreviousLines.clear();

  QString error;
  if (!ConsoleOutput->Allocate(&error)) {
    DialogService::instance().ShowError(this, QStringLiteral("The game console cannot be opened: ") + error);
    return;
  }
  // Without a parent, so that it can outlive the launcher window (see closeEvent).
  if (!ConsoleWindow) ConsoleWindow = new TConsoleWindow();
  ConsoleWindow->SetConsole(ConsoleOutput);
  ConsoleWindow->setWindowTitle(QStringLiteral("JAVA CONSOLE >") + CommandLine);
  ConsoleWindow->setVisible(CheckBox1->isChecked());

  ConsoleOutput->WriteLine(QStringLiteral("Starting Tarnvale game"));
  ConsoleOutput->WriteLine(QDir::currentPath() + QStringLiteral("> ") + CommandLine);

  QMetaObject::invokeMethod(this, "wmStartShell", Qt::QueuedConnection);
}

void TForm1::wmStartShell() {
  if (FClosed || !ConsoleOutput->Allocated()) return;
  auto *thread = new CAsynchronousChildWaitThread(this, FShellCommand.toUtf8(), ConsoleOutput->SlaveName());
  FWaitThread = thread;
  thread->start();
  ReadInfo();
  Timer1->start();
  if (!CheckBox3->isChecked()) activateWindow();
}

void TForm1::ReadInfo() {
  if (!ConsoleOutput->Allocated())
    DialogService::instance().MessageBox(nullptr, DialogService::Information, QStringLiteral("Uhoh - ReadInfo()"),
                                         DialogService::Ok | DialogService::Cancel);
  Timer1->stop();
  ConsoleOutput->Drain();
  int width = 0, height = 0;
  std::vector<char32_t> cells;
  if (ConsoleOutput->ReadScreen(width, height, cells)) BuildText(width, height, cells);
  // Closing the window (the started line) ends the reading for good.
  if (!FClosed) Timer1->start();
}

void TForm1::BuildText(int width, int height, const std::vector<char32_t> &cells) {
  if (!ConsoleOutput->Allocated())
    DialogService::instance().MessageBox(nullptr, DialogService::Information,
                                         QStringLiteral("Uhoh - something weird happened to the console in BuildText()"),
                                         DialogService::Ok | DialogService::Cancel);
  CurrentLines.swap(PreviousLines);
  CurrentLines.clear();
  bool started = false;
  for (int row = 0; row < height; ++row) {
    QString line;
    for (int col = 0; col < width; ++col) {
      const size_t at = size_t(row) * size_t(width) + size_t(col);
      const char32_t c = at < cells.size() ? cells[at] : 0;
      if (c == TPtyConsole::WideContinuation) continue;
      line += c == 0 ? QString(QLatin1Char(' ')) : QString::fromUcs4(&c, 1);
    }
    qsizetype end = line.size();
    while (end > 0 && line.at(end - 1) == QLatin1Char(' ')) --end;
    line.truncate(end);
    if (line == StartedLine) started = true;
    if (!line.isEmpty()) CurrentLines << line;
  }
  Memo1->setPlainText(CurrentLines.join('\n'));
  Memo1->verticalScrollBar()->setValue(Memo1->verticalScrollBar()->maximum());
  if (started) {
    // Full screen: the player cannot see us anyway, so stay until the game ends.
    if (CheckBox3->isChecked()) CloseAfterGame = true;
    else if (!FClosed) close();
  }
}

void TForm1::ChildEnded(qintptr) {
  if (FClosed) {
    // Only the console was left open, for the player to watch the game; it goes
    // with the game, and the program with it.
    if (ConsoleWindow) {
      ConsoleWindow->SetConsole(nullptr);
      ConsoleWindow->close();
    }
    ConsoleOutput->Release();
    return;
  }
  ReadInfo();
  // Closed, not only hidden: when the reading above closed the launcher, the console
  // was the program's last window and its closing ends the program.
  if (ConsoleWindow) ConsoleWindow->close();
  Timer1->stop();
  if (CloseAfterGame) {
    close();
  } else {
    Memo1->appendPlainText(QStringLiteral("Game finished. If game not runned correctly send text of this screen to ") +
                           QString::fromLatin1(LauncherSettings::SupportContact) + QStringLiteral("!"));
    Memo1->verticalScrollBar()->setValue(Memo1->verticalScrollBar()->maximum());
  }
  if (ConsoleWindow) ConsoleWindow->SetConsole(nullptr);
  ConsoleOutput->Release();
}

}  // namespace launcher
