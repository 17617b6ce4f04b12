#pragma once
#include <QString>
#include <QWidget>

class QAction;
class QTextBrowser;
class QToolBar;

// "Editor manual": the designer's manual, read offline. Its pages are the HTML the
// build makes from the Markdown chapters, kept in the kit's data folder (beside the
// programs in a build, share/tarnvale/manual/ once installed); a chapter is named by
// its page's file name without ".html".
class TManualWindow : public QWidget {
  Q_OBJECT
public:
  explicit TManualWindow(QWidget *parent = nullptr);

  // The folder of the manual's pages, with a trailing "/".
  static QString Folder();
  // Shows the chapter's page and brings the window up. A manual that is not
  // installed throws, naming the folder; the window is left as it was.
  void ShowChapter(const QString &chapter);
  // The chapter shown, "" before the first.
  QString Chapter() const;

  QToolBar *ToolBar1 = nullptr;
  QAction *ToolButtonBack = nullptr;
  QAction *ToolButtonForward = nullptr;
  QAction *ToolButtonContents = nullptr;
  QTextBrowser *Browser = nullptr;
};
