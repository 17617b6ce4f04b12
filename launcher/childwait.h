#pragma once
#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <atomic>
#include <sys/types.h>

namespace launcher {

// Starts `command` with /bin/sh -c in the launcher's current folder and environment,
// with the terminal `slaveName` as its standard streams and controlling terminal.
// The child ignores the hang-up of that terminal: the game must keep running when
// the launcher closes after the game has started. Returns the process id or -1.
pid_t SpawnInConsole(const QByteArray &command, const QByteArray &slaveName);

// The waiting thread of one game start: creates the child itself, waits for it
// without a time limit and then reports the end synchronously on the main thread by
// calling the target's ChildEnded(qintptr) slot, unless it was asked to stop. It
// frees itself when it ends; while it waits it owns nothing of the window, so the
// window may go away first (the report then goes nowhere).
class CAsynchronousChildWaitThread : public QThread {
  Q_OBJECT
public:
  CAsynchronousChildWaitThread(QObject *target, const QByteArray &command, const QByteArray &slaveName);

  // Asks the thread not to report; the child is left running.
  void Stop() { FStop = true; }
  pid_t ProcessId() const { return FProcess; }

protected:
  void run() override;

private:
  Q_INVOKABLE void Report(qintptr param);

  QPointer<QObject> FTarget;  // read on the main thread only
  QByteArray FCommand;
  QByteArray FSlaveName;
  std::atomic<pid_t> FProcess{-1};
  std::atomic<bool> FStop{false};
};

}  // namespace launcher
