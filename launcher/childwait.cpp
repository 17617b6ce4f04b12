/*
 * Starts the game's command on a pseudo-terminal and waits for it on its own thread. run calls
 * SpawnInConsole, keeps the child's id in FProcess and blocks until the child ends. Then, unless
 * Stop was called, it hands the end to the main thread, where Report passes it to the target's
 * ChildEnded slot.
 */
#include "childwait.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace launcher {


pid_t SpawnInConsole(const QByteArray &command, const QByteArray &slaveName) {
  // Everything the child needs is prepared before fork: between fork and exec only
  // async-signal-safe calls are allowed in a threaded program.
  const char *sh = "/bin/sh";
  char *const argv[] = {const_cast<char *>("sh"), const_cast<char *>("-c"),
                        const_cast<char *>(command.constData()), nullptr};
  const char *slave = slaveName.constData();
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigset_t none;
  sigemptyset(&none);

  const pid_t pid = fork();
  // Only the child continues below; a fork failure returns -1 to the caller.
  if (pid != 0) return pid;  // parent, or -1

  // A new session has no controlling terminal, so TIOCSCTTY can then take the opened slave as one.
  setsid();
  const int fd = ::open(slave, O_RDWR);
  // Exit status 127 when the terminal cannot be opened, the same as a failed execve.
  if (fd < 0) _exit(127);
  ioctl(fd, TIOCSCTTY, 0);
  dup2(fd, 0);
  dup2(fd, 1);
  dup2(fd, 2);
  if (fd > 2) ::close(fd);
  // Closes every descriptor from 3 up, so the shell inherits only the terminal on its standard
  // streams.
  syscall(SYS_close_range, 3U, ~0U, 0U);
  sigaction(SIGHUP, &ignore, nullptr);
  // The signal mask survives execve; emptying it gives the shell no blocked signals.
  sigprocmask(SIG_SETMASK, &none, nullptr);
  execve(sh, argv, environ);
  _exit(127);
}

CAsynchronousChildWaitThread::CAsynchronousChildWaitThread(QObject *target, const QByteArray &command,
                                                           const QByteArray &slaveName)
    : FTarget(target), FCommand(command), FSlaveName(slaveName) {
  connect(this, &QThread::finished, this, &QObject::deleteLater);
}

void CAsynchronousChildWaitThread::run() {
  setPriority(QThread::HighestPriority);
  const pid_t pid = SpawnInConsole(FCommand, FSlaveName);
  if (pid > 0) {
    FProcess = pid;
    setPriority(QThread::LowestPriority);
    int status = 0;
    // Retries only on EINTR; any other error ends the wait.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  // BlockingQueuedConnection runs Report on the thread this object belongs to and holds run until
  // Report has returned.
  if (!FStop)
    QMetaObject::invokeMethod(this, "Report", Qt::BlockingQueuedConnection, Q_ARG(qintptr, 0));
}

void CAsynchronousChildWaitThread::Report(qintptr param) {
  // FTarget is a QPointer, so a target already destroyed turns the report into a no-op.
  if (FTarget) QMetaObject::invokeMethod(FTarget, "ChildEnded", Qt::DirectConnection, Q_ARG(qintptr, param));
}

}  // namespace launcher
