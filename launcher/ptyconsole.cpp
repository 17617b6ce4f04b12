/*
 * Runs a pseudo-terminal into a libvterm screen. Allocate opens both sides, sizes them to 80 x 25,
 * makes the master non-blocking and sets a notifier that calls Drain whenever the master is
 * readable. Drain and FeedScreen push bytes into libvterm and emit ScreenChanged, and ReadScreen
 * copies the cells out. Release undoes Allocate from any partial state and may run more than once.
 */
#include "ptyconsole.h"

#include <QSocketNotifier>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

extern "C" {
#include <vterm.h>
}

namespace launcher {

TPtyConsole::TPtyConsole(QObject *parent) : QObject(parent) {}

TPtyConsole::~TPtyConsole() { Release(); }

bool TPtyConsole::Allocate(QString *error) {
  if (Allocated()) return true;
  // Each failure stores the call's name with errno's text, then Release undoes whatever was
  // opened, leaving the object unallocated.
  auto fail = [&](const char *what) {
    if (error) *error = QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(strerror(errno)));
    Release();
    return false;
  };
  // O_NOCTTY keeps it from becoming the launcher's controlling terminal; O_CLOEXEC keeps these
  // descriptors out of programs the launcher execs.
  FMaster = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (FMaster < 0) return fail("posix_openpt");
  if (grantpt(FMaster) != 0 || unlockpt(FMaster) != 0) return fail("unlockpt");
  char name[256];
  if (ptsname_r(FMaster, name, sizeof name) != 0) return fail("ptsname");
  FSlaveName = QByteArray(name);
  winsize ws{};
  ws.ws_row = Rows;
  ws.ws_col = Columns;
  ioctl(FMaster, TIOCSWINSZ, &ws);
  FSlave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (FSlave < 0) return fail("open terminal");
  // Non-blocking, so Drain's read loop ends on EAGAIN when the master is empty instead of stalling
  // the event loop.
  fcntl(FMaster, F_SETFL, fcntl(FMaster, F_GETFL) | O_NONBLOCK);

  FTerm = vterm_new(Rows, Columns);
  vterm_set_utf8(FTerm, 1);
  FScreen = vterm_obtain_screen(FTerm);
  // libvterm needs the reset before the first input.
  vterm_screen_reset(FScreen, 1);

  FNotifier = new QSocketNotifier(FMaster, QSocketNotifier::Read, this);
  connect(FNotifier, &QSocketNotifier::activated, this, [this] { Drain(); });
  return true;
}

void TPtyConsole::Release() {
  // The notifier goes before the descriptor it watches is closed.
  delete FNotifier;
  FNotifier = nullptr;
  if (FSlave >= 0) ::close(FSlave);
  if (FMaster >= 0) ::close(FMaster);
  FSlave = FMaster = -1;
  FSlaveName.clear();
  if (FTerm) vterm_free(FTerm);
  FTerm = nullptr;
  FScreen = nullptr;
}

void TPtyConsole::WriteLine(const QString &line) {
  if (FSlave < 0) return;
  // The terminal turns "\n" into "\r\n" as it does for every program on it.
  const QByteArray bytes = line.toUtf8() + '\n';
  qsizetype done = 0;
  while (done < bytes.size()) {
    // Loops over partial writes; an interrupted write is retried, and any other failure drops the
    // rest of the line.
    const ssize_t n = ::write(FSlave, bytes.constData() + done, size_t(bytes.size() - done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  // Draining now puts the line on the screen without waiting for the notifier.
  Drain();
}

void TPtyConsole::Drain() {
  if (FMaster < 0) return;
  char buf[4096];
  bool changed = false;
  for (;;) {
    const ssize_t n = ::read(FMaster, buf, sizeof buf);
    if (n > 0) {
      vterm_input_write(FTerm, buf, size_t(n));
      changed = true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    // EIO: nobody holds the slave any more; the end of the game is learnt from
    // waitpid, so only stop listening.
    if (n < 0 && errno == EIO && FNotifier) FNotifier->setEnabled(false);
    break;
  }
  if (changed) emit ScreenChanged();
}

void TPtyConsole::FeedScreen(const QByteArray &bytes) {
  if (!FTerm) return;
  vterm_input_write(FTerm, bytes.constData(), size_t(bytes.size()));
  emit ScreenChanged();
}

bool TPtyConsole::ReadScreen(int &width, int &height, std::vector<char32_t> &cells) const {
  if (!FScreen) return false;
  width = Columns;
  height = Rows;
  // Every cell starts at 0.
  cells.assign(size_t(width) * size_t(height), 0);
  VTermScreenCell cell;
  for (int row = 0; row < height; ++row)
    for (int col = 0; col < width; ++col) {
      // A cell libvterm cannot return keeps the 0 set by assign.
      if (!vterm_screen_get_cell(FScreen, VTermPos{row, col}, &cell)) continue;
      cells[size_t(row) * size_t(width) + size_t(col)] =
          cell.chars[0] == uint32_t(-1) ? WideContinuation : char32_t(cell.chars[0]);
    }
  return true;
}

}  // namespace launcher
