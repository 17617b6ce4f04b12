#pragma once
#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QThread>
#include <QCoreApplication>
#include <functional>
#include <map>
#include <optional>

// Sets environment variables for one test and puts the old values back.
class EnvGuard {
public:
  ~EnvGuard() {
    for (const auto &[name, old] : FOld) {
      if (old) qputenv(name.constData(), *old);
      else qunsetenv(name.constData());
    }
  }
  void Set(const char *name, const QString &value) {
    Remember(name);
    qputenv(name, value.toLocal8Bit());
  }
  void Unset(const char *name) {
    Remember(name);
    qunsetenv(name);
  }

private:
  void Remember(const char *name) {
    if (FOld.count(name)) return;
    FOld[name] = qEnvironmentVariableIsSet(name) ? std::optional<QByteArray>(qgetenv(name)) : std::nullopt;
  }
  std::map<QByteArray, std::optional<QByteArray>> FOld;
};

// The launcher makes the game folder current; every test gets its own back.
class CwdGuard {
public:
  CwdGuard() : FOld(QDir::currentPath()) {}
  ~CwdGuard() { QDir::setCurrent(FOld); }
private:
  QString FOld;
};

inline void TouchFile(const QString &path, const QByteArray &content = QByteArray()) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(content);
}

// A runtime folder under `root`: bin/java always, bin/javac for a development kit.
inline QString MakeJava(const QString &root, const QString &name, bool developmentKit = false) {
  const QString home = root + '/' + name;
  TouchFile(home + "/bin/java", "#!/bin/sh\n");
  QFile::setPermissions(home + "/bin/java", QFile::permissions(home + "/bin/java") | QFile::ExeOwner);
  if (developmentKit) TouchFile(home + "/bin/javac");
  return home;
}

// Runs the event loop until `done` or the time is up; true when done.
inline bool WaitFor(const std::function<bool()> &done, int ms = 20000) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    QThread::msleep(10);
  }
  return true;
}

// The console wraps at 80 columns and a wrapped row loses its trailing blank, so the
// prompt line is compared without blanks and line ends.
inline bool PromptShown(const QString &memo, const QString &folder, const QString &commandLine) {
  auto squeeze = [](QString s) { return s.remove(' ').remove('\n'); };
  return squeeze(memo).contains(squeeze(folder + "> " + commandLine));
}
