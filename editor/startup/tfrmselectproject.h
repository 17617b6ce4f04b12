#pragma once
#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

// "Select project": the user names the game's main folder (the one holding
// "data"), picks one of its projects or creates a new one. Its only results are
// ProjectDir and the modal result; it loads nothing.
class TfrmSelectProject : public QDialog {
  Q_OBJECT
public:
  explicit TfrmSelectProject(QWidget *parent = nullptr);

  QLabel *Label1 = nullptr;         // "Game dir : "
  QLineEdit *Edit1 = nullptr;       // the game folder
  QPushButton *BitBtn1 = nullptr;   // "&Open"
  QPushButton *BitBtn5 = nullptr;   // "Browse...": a folder chooser for the game folder
  QListWidget *ListBox1 = nullptr;  // project names
  QPushButton *BitBtn2 = nullptr;   // "Ok"
  QPushButton *BitBtn4 = nullptr;   // "New"
  QPushButton *BitBtn3 = nullptr;   // "Exit"
  QLabel *Label2 = nullptr;         // why the list is empty, after a start on no game folder

  QString FGameDir;  // the validated game folder, with a trailing "/"

  // Runs when the dialog is shown: the game folder from the registry unless one
  // is already in Edit1 (with the kit's sample game, else the program folder, when
  // nothing is remembered), then "&Open" without an error box: the designer has
  // done nothing wrong yet.
  void FormShow();
  void BitBtn1Click();   // "&Open": list the projects of the game folder
  void BitBtn5Click();   // "Browse...": choose the folder, then "&Open"
  void BitBtn2Click();   // "Ok"
  void BitBtn4Click();   // "New"
  void ListBox1Click();  // selection changed
  void ListBox1DblClick();

protected:
  void showEvent(QShowEvent *e) override;

private:
  // "&Open"; a folder that is no game folder is reported in a box or, quietly, in Label2.
  void OpenGameFolder(bool reportInBox);
};
