// A Qt generic plugin that the install test loads into the installed editor
// (QT_PLUGIN_PATH and QT_QPA_GENERIC_PLUGINS=mainwindowprobe), so the program under
// test is the installed one, unchanged. It watches the top-level windows: once the
// main window stands alone it prints "main window: TITLE" and closes it as a user
// would; a modal window (a message box, the project dialog) is printed with its
// text and ends the program with status 3, since nothing is there to answer it.
#include <QApplication>
#include <QDialog>
#include <QGenericPlugin>
#include <QMainWindow>
#include <QMessageBox>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

namespace {

void Report(const QString &line) {
  std::fputs(qPrintable(line + '\n'), stdout);
  std::fflush(stdout);
}

void Poll() {
  static bool closed = false;
  if (QWidget *modal = QApplication::activeModalWidget()) {
    QString text;
    if (auto *box = qobject_cast<QMessageBox *>(modal)) text = ": " + box->text();
    Report("modal window: " + modal->windowTitle() + text);
    ::_exit(3);
  }
  QMainWindow *main = nullptr;
  for (QWidget *w : QApplication::topLevelWidgets()) {
    if (!w->isVisible()) continue;
    if (qobject_cast<QDialog *>(w)) return;  // the splash is still up
    if (auto *m = qobject_cast<QMainWindow *>(w)) main = m;
  }
  // After the close only a question ("Save changes?") may still come up.
  if (!main || closed) return;
  closed = true;
  Report("main window: " + main->windowTitle());
  main->close();
}

}  // namespace

class MainWindowProbe : public QGenericPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "mainwindowprobe.json")

public:
  QObject *create(const QString &, const QString &) override {
    auto *timer = new QTimer;
    timer->setInterval(100);
    QObject::connect(timer, &QTimer::timeout, timer, Poll);
    timer->start();
    return timer;
  }
};

#include "mainwindowprobe.moc"
