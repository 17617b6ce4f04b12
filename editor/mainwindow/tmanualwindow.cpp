/*
 * A top-level window that shows the editor manual's HTML pages in a text browser. A toolbar holds
 * Back, Forward and Contents, and Escape closes the window. The constructor connects the browser's
 * history signals so the Back and Forward actions are enabled only when they can act. It also
 * connects the browser's sourceChanged signal so each loaded page retitles the window. ShowChapter
 * builds a page path from Folder, checks that the file exists before it touches the browser, then
 * loads the page and raises the window. Chapter turns the browser's current source back into a
 * chapter name.
 */
#include "tmanualwindow.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QTextBrowser>
#include <QToolBar>
#include <QUrl>
#include <QVBoxLayout>
#include <stdexcept>

#include "defs/startupglobals.h"

TManualWindow::TManualWindow(QWidget *parent) : QWidget(parent, Qt::Window) {
  setObjectName("ManualWindow");
  setWindowTitle("Editor manual");
  setAccessibleName("Editor manual");
  // Wide enough for the pictures of the whole editor window.
  resize(1080, 760);
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);

  ToolBar1 = new QToolBar(this);
  ToolBar1->setObjectName("ToolBar1");
  ToolBar1->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
  ToolBar1->setIconSize(QSize(16, 16));
  // Each toolbar action gets an object name, a shortcut and a tooltip: the caption followed by the
  // shortcut, in the platform's own text, in parentheses.
  auto add = [this](const char *name, const QString &caption, const QKeySequence &key) {
    QAction *a = ToolBar1->addAction(caption);
    a->setObjectName(name);
    a->setShortcut(key);
    a->setToolTip(QString("%1 (%2)").arg(caption, key.toString(QKeySequence::NativeText)));
    return a;
  };
  ToolButtonBack = add("ToolButtonBack", "Back", QKeySequence(QKeySequence::Back));
  ToolButtonForward = add("ToolButtonForward", "Forward", QKeySequence(QKeySequence::Forward));
  ToolButtonContents = add("ToolButtonContents", "Contents", QKeySequence(Qt::ALT | Qt::Key_Home));
  // Close belongs to the window, not the toolbar, so Escape works without a visible button.
  QAction *close = new QAction("Close", this);
  close->setShortcut(QKeySequence(Qt::Key_Escape));
  addAction(close);
  layout->addWidget(ToolBar1);

  Browser = new QTextBrowser(this);
  Browser->setObjectName("Browser");
  Browser->setAccessibleName("Manual page");
  Browser->setOpenExternalLinks(true);
  layout->addWidget(Browser, 1);

  // Both start disabled, because the browser only reports history once it has some; the first two
  // connections below then keep them in step.
  ToolButtonBack->setEnabled(false);
  ToolButtonForward->setEnabled(false);
  connect(Browser, &QTextBrowser::backwardAvailable, ToolButtonBack, &QAction::setEnabled);
  connect(Browser, &QTextBrowser::forwardAvailable, ToolButtonForward, &QAction::setEnabled);
  connect(ToolButtonBack, &QAction::triggered, Browser, &QTextBrowser::backward);
  connect(ToolButtonForward, &QAction::triggered, Browser, &QTextBrowser::forward);
  // Contents always opens the chapter named "index".
  connect(ToolButtonContents, &QAction::triggered, this, [this] { ShowChapter("index"); });
  connect(close, &QAction::triggered, this, &QWidget::close);
  // The page's own title names the window, so it says which chapter is open.
  connect(Browser, &QTextBrowser::sourceChanged, this, [this] {
    const QString title = Browser->documentTitle();
    setWindowTitle(title.isEmpty() ? QString("Editor manual") : title);
  });
}

QString TManualWindow::Folder() { return ShareDir() + QStringLiteral("manual/"); }

void TManualWindow::ShowChapter(const QString &chapter) {
  const QString page = Folder() + chapter + QStringLiteral(".html");
  // The file is checked before setSource, so a missing manual leaves the browser, its history and
  // the window untouched; the message gives the full path with native separators.
  if (!QFileInfo(page).isFile())
    throw std::runtime_error(QString("The editor manual is not installed: %1 was not found.")
                                 .arg(QDir::toNativeSeparators(page))
                                 .toStdString());
  Browser->setSource(QUrl::fromLocalFile(page));
  show();
  raise();
  activateWindow();
}

QString TManualWindow::Chapter() const {
  const QUrl source = Browser->source();
  // completeBaseName drops only the last suffix, so "walls.html" gives "walls" and "a.b.html"
  // gives "a.b"; before any page is shown the source is empty and the result is an empty string.
  return source.isEmpty() ? QString() : QFileInfo(source.toLocalFile()).completeBaseName();
}
