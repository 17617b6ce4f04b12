// A Qt generic plugin that the install test loads into the installed editor
// (QT_PLUGIN_PATH and QT_QPA_GENERIC_PLUGINS=mainwindowprobe), so the program under
// test is the installed one, unchanged. Once the splash (TfrmLogo) has come and
// gone and the main window stands alone, the start is over: it prints
// "main window: TITLE" and the status bar's message, and closes the window as a
// user would, answering "No" to the question whether to save. A modal window
// before that (a message box, the project dialog) is printed with its text and
// ends the program with status 3, since nothing is there to answer it.
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGenericPlugin>
#include <QMainWindow>
#include <QMessageBox>
#include <QStatusBar>
#include <QTimer>
#include <cstdio>
#include <unistd.h>

class MainWindowProbe : public QObject {
public:
  MainWindowProbe() {
    qApp->installEventFilter(this);
    auto *timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, &MainWindowProbe::Poll);
    timer->start(100);
  }

protected:
  // The splash shows and hides within the load, while no timer runs: watch its events.
  bool eventFilter(QObject *o, QEvent *e) override {
    if (e->type() == QEvent::Hide && qstrcmp(o->metaObject()->className(), "TfrmLogo") == 0) FSplashGone = true;
    return false;
  }

private:
  static void Report(const QString &line) {
    std::fputs(qPrintable(line + '\n'), stdout);
    std::fflush(stdout);
  }

  void Poll() {
    if (QWidget *modal = QApplication::activeModalWidget()) {
      auto *box = qobject_cast<QMessageBox *>(modal);
      const QString text = box ? ": " + box->text() : QString();
      QAbstractButton *no = box ? box->button(QMessageBox::No) : nullptr;
      if (FClosed && no) {
        Report("question: " + box->text() + " No");
        no->click();
        return;
      }
      Report("modal window: " + modal->windowTitle() + text);
      ::_exit(3);
    }
    if (!FSplashGone || FClosed) return;
    QMainWindow *main = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets()) {
      if (!w->isVisible()) continue;
      if (qobject_cast<QDialog *>(w)) return;
      if (auto *m = qobject_cast<QMainWindow *>(w)) main = m;
    }
    if (!main) return;
    FClosed = true;
    Report("main window: " + main->windowTitle());
    // What the editor said at the end of its start (a missing help folder, say).
    if (auto *status = main->findChild<QStatusBar *>()) Report("status: " + status->currentMessage());
    // Queued, so that this poll ends and the next ones see a question the close asks.
    QMetaObject::invokeMethod(main, &QWidget::close, Qt::QueuedConnection);
  }

  bool FSplashGone = false;
  bool FClosed = false;
};

class MainWindowProbePlugin : public QGenericPlugin {
  Q_OBJECT
  Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "mainwindowprobe.json")

public:
  QObject *create(const QString &, const QString &) override { return new MainWindowProbe; }
};

#include "mainwindowprobe.moc"
