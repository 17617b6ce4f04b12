#pragma once
#include <QStringList>
#include <QUrl>
#include <QWidget>
#include <string>

#include "script/lang/functioncatalogue.h"

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QSplitter;
class QTextBrowser;
class QToolBar;
class QTreeWidget;
class QTreeWidgetItem;
class RegistryStore;

// "ZQ7Lang help": the browser of the script language help pages. It owns the
// function catalogue (read once at start-up) and shows it as a tree of class
// pages and their functions beside the page viewer, with its own history (the
// viewer's history knows nothing of the tree), a search box that cycles through
// the functions of one name, and the page title above the viewer.
//
// Page references are file paths, optionally followed by "#" and an anchor.
class TForm3 : public QWidget {
  Q_OBJECT
public:
  explicit TForm3(QWidget *parent = nullptr);
  ~TForm3() override;

  // Node images of the tree (ImageRole and SelectedImageRole of each item).
  enum NodeImage { ImgClassEmpty = 0, ImgClass = 1, ImgFunction = 2, ImgFunctionSelected = 3 };
  static constexpr int EntryRole = Qt::UserRole + 1;          // entry number, 0 on class nodes
  static constexpr int ImageRole = Qt::UserRole + 2;
  static constexpr int SelectedImageRole = Qt::UserRole + 3;

  // Reads the help folder into the catalogue and rebuilds the tree. A page that
  // cannot be read throws EFileError (the load driver shows it).
  void LoadCatalogue(const QString &folder);
  const TFunctionCatalogue &Catalogue() const { return FCatalogue; }
  // The help folder with exactly one trailing separator.
  QString HelpFolder() const { return FCatalogue.HelpFolder(); }

  // Context help of the code editor: the word's function page, or the index page.
  void ShowHelpFor(const QString &word);
  void OpenPage(const QString &reference);
  void HighlightAnchor(const QString &reference);
  // fromViewer: the viewer reported a page change; otherwise a direct call after
  // a tree choice or "&Top".
  void RecordHistory(bool fromViewer);

  // Geometry in "zq7editor\help" (height, width, left, top).
  void ReadGeometry(const RegistryStore &store);
  void WriteGeometry(RegistryStore &store) const;

  // The viewer's current file (absolute, no anchor); empty before the first page.
  QString CurrentFile() const;
  // The tree node of a catalogue entry (by number), or null.
  QTreeWidgetItem *NodeOfEntry(int number) const;

  // Controls, named as in the form.
  QToolBar *ToolBar1 = nullptr;
  QAction *ToolButtonBack = nullptr;
  QAction *ToolButtonTop = nullptr;
  QAction *ToolButtonIndex = nullptr;
  QAction *ToolButtonClose = nullptr;
  QAction *ToolButtonSearch = nullptr;  // hidden
  QSplitter *Splitter1 = nullptr;
  QTreeWidget *TreeView1 = nullptr;
  QLineEdit *Edit1 = nullptr;           // search box
  QPushButton *Button1 = nullptr;       // its default button
  QPushButton *ButtonCancel = nullptr;  // hidden; Escape closes
  QLabel *LabelTitle = nullptr;
  QTextBrowser *HTMLViewer1 = nullptr;

  // Help window state.
  QStringList History;
  bool Recording = true;
  bool Syncing = false;
  QString LastFunctionAnchor;

  // Handlers.
  void TreeView1Change(QTreeWidgetItem *node);
  void ToolButtonBackClick();
  void ToolButtonTopClick();
  void ToolButtonIndexClick();
  void ToolButtonCloseClick();
  void Button1Click();  // search

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;
  void hideEvent(QHideEvent *event) override;

private:
  void SelectNode(QTreeWidgetItem *node);
  void SelectIndexPosition(int pos);
  void ViewerSourceChanged(const QUrl &url);

  TFunctionCatalogue FCatalogue;
  QUrl FSource;  // the page shown, with its anchor
  bool FTreeChoice = false;  // a tree choice records its history entry itself
};
