#pragma once
#include <QDialog>
#include <functional>
#include <string>

#include "defs/propertiestable.h"
#include "platform/textcodec.h"

class QAction;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QSplitter;
class QTableView;
class QToolBar;
class QToolButton;
class QWidget;
class TParList;
class TParamTableModel;
class RegistryStore;

// "Parameters editor": a modal dialog that edits one whole parameter list (the
// names list, the game parameters, all parameters of a map) as a table of
// name/value rows. It works on its own properties table, sorted by name, and
// writes the table back into the list when it closes. Window size, position,
// lower panel height and name column width are kept per caption.
class TfrmParamEdit : public QDialog {
  Q_OBJECT
public:
  explicit TfrmParamEdit(QWidget *parent = nullptr);
  ~TfrmParamEdit() override;

  static constexpr int DesignedWidth = 460;
  static constexpr int DesignedHeight = 545;
  static constexpr int DesignedPanelHeight = 150;
  static constexpr int DesignedNameWidth = 150;

  // Shows the dialog modally on `list`, starting on the row named exactly
  // `startName` when there is one; afterwards the table is written back into the list.
  // `form` is how the list's file stores texts (map parameters: Counted); typed
  // text it cannot hold is refused where it is typed.
  void EditList(const QString &caption, TParList &list, const std::string &startName, bool showValue,
                bool showGroup, TextForm form = TextForm::Delimited);
  void EditListFrom(const QString &caption, TParList &list, bool showValue, bool showGroup,
                    TextForm form = TextForm::Delimited) {
    EditList(caption, list, std::string(), showValue, showGroup, form);
  }

  // Registry section of a caption's geometry.
  static QString SectionOf(const QString &caption) { return "zq7editor\\" + caption; }

  // The dialog's own properties table.
  TPropertiesTable tblMain;

  // Controls, named as in the form.
  QToolBar *ToolBar1 = nullptr;
  QAction *ToolButton1 = nullptr;  // Add
  QAction *ToolButton2 = nullptr;  // Remove
  QAction *ToolButton3 = nullptr;  // Close
  QAction *ToolButton4 = nullptr;  // Rename (hidden)
  QSplitter *Splitter1 = nullptr;
  QTableView *XDBGrid1 = nullptr;
  TParamTableModel *GridModel = nullptr;
  QWidget *Panel1 = nullptr;
  QLabel *Label1 = nullptr;  // "Name"
  QLineEdit *DBEdit1 = nullptr;
  QLabel *Label2 = nullptr;  // "Group"
  QLineEdit *DBEdit2 = nullptr;
  QPlainTextEdit *DBMemo1 = nullptr;
  QToolButton *SpeedButton1 = nullptr;  // post the row
  QToolButton *SpeedButton2 = nullptr;  // cancel the row's changes

  // Handlers.
  void ToolButton1Click();
  void ToolButton2Click();
  void ToolButton3Click();
  void SpeedButton1Click();
  void SpeedButton2Click();
  void tblMainAfterPost();

  void ReadGeometry(const RegistryStore &store);
  void WriteGeometry(RegistryStore &store) const;

  void done(int result) override;

protected:
  void showEvent(QShowEvent *event) override;
  void hideEvent(QHideEvent *event) override;
  void keyPressEvent(QKeyEvent *event) override;

private:
  void ShowCurrentRow();
  void SelectCurrentRowInGrid();
  void UpdateButtons();
  void GridMoveTo(int row);
  void TypeInto(QWidget *editor, const std::function<void()> &write);

  bool FFilling = false;   // the table is being filled or read back: no row checks
  bool FShowing = false;   // the editors are being loaded from the table
  bool FGridSync = false;  // the grid's selection is being set from the table
  QWidget *FTyping = nullptr;  // the lower panel editor the user is typing into
  TextForm FForm = TextForm::Delimited;  // how the edited list's file stores texts
};
