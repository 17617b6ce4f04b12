#pragma once
#include <QListWidget>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <string>

#include "codeeditlinks.h"

class QFrame;
class QLabel;
class QSplitter;
class QTimer;
class QToolBar;
class QToolButton;
class TBasicItem;
class TLoadSaveList;
class TParList;
class TPropertiesTable;
class TSourceEdit;

// The event list box: one line per event name. Dragging a line carries the
// event's name as text, so the main window can take it onto a map cell.
class TEventListBox : public QListWidget {
  Q_OBJECT
public:
  using QListWidget::QListWidget;

protected:
  QMimeData *mimeData(const QList<QListWidgetItem *> &items) const override;
};

// "Code editor": the events of one element or map, one of them in a colouring
// source editor. Created at program start and docked into a panel of the main
// window (DockInto); never shown on its own after that.
//
// The editor refers to the element and its event list; it owns neither.
class TfrmCodeEdit : public QWidget {
  Q_OBJECT
public:
  explicit TfrmCodeEdit(QWidget *parent = nullptr);
  ~TfrmCodeEdit() override;

  // ---- state
  TBasicItem *CurrentElement = nullptr;
  TParList *CurrentEvents = nullptr;
  std::string CurrentEventName;
  // The main window's properties table while its grid shows the events page.
  TPropertiesTable *MirrorTable = nullptr;
  // The event list that table shows: only its events are mirrored there.
  TParList *MirrorEvents = nullptr;
  bool AddBrackets = true;
  QStringList KeyWords;
  bool SuppressNextChar = false;
  int OverloadIndex = 0;
  std::string CompletionContext;
  int ArgumentIndex = 0;

  TCodeEditLinks Links;

  // ---- operations
  // Shows the element's event list and loads one event; returns its code.
  // Does not store the event shown before.
  std::string OpenEvents(TBasicItem *element, TParList *events, const std::string &eventName);
  std::string StoreAndOpenEvents(TBasicItem *element, TParList *events, const std::string &eventName);
  // StoreAndOpenEvents with the element's own event list.
  std::string OpenElementEvent(TBasicItem *element, const std::string &eventName);
  // Writes the editor text into the current event and mirrors it into MirrorTable.
  void StoreCode();
  // The event list's click: stores, then loads the selected event.
  void SelectEvent();
  void RenameCurrentEvent(const std::string &newName);
  // Moves the editor's controls into a panel of the main window.
  void DockInto(QWidget *panel);
  void RebuildNamesList();
  // Asks for a name that no entry of `list` has yet (a-z case ignored).
  static bool AskNewName(QWidget *parent, const TLoadSaveList &list, const std::string &kind, std::string &name);
  bool AskNewName(const TLoadSaveList &list, const std::string &kind, std::string &name) {
    return AskNewName(this, list, kind, name);
  }
  void ShowNamesEditor();
  // Sets the whole text, clears undo and redo, caret to the start.
  void LoadCode(const std::string &code);
  // The editor text as model bytes (the loaded bytes when nothing was edited).
  std::string EditorCode() const;
  // The properties table row that mirrors the current event; empty for none.
  std::string TableRowName() const;
  // The identifier around the caret (context help's word).
  QString WordAtCaret() const;
  // The names list (ListBox1), sorted.
  QStringList NamesList() const;

  // ---- handlers
  void ToolButton1Click();   // context help
  void ToolButton2Click();   // cut all
  void ToolButton3Click();   // undo
  void ToolButton5Click();   // redo
  void ToolButton4Click();   // convert text to name
  void ToolButton6Click() { ShowNamesEditor(); }
  void ToolButton12Click();  // add event
  void ToolButton13Click();  // remove event
  void ToolButton14Click();  // rename event

  // ---- controls, named as in the form
  QSplitter *Splitter1;
  QWidget *Panel3;  // event list column
  QToolBar *ToolBar3;
  QToolButton *ToolButton12, *ToolButton13, *ToolButton14;
  TEventListBox *ComboBox2;
  QWidget *PanelMemoEx;
  QToolBar *ToolBar1;
  QToolButton *ToolButton1, *ToolButton2, *ToolButton3, *ToolButton5, *ToolButton4, *ToolButton6;
  TSourceEdit *MemoEx1;
  QFrame *Panel1;  // hidden names panel
  QListWidget *ListBox1;
  QFrame *Panel4;  // hidden
  QFrame *Panel2;  // completion panel
  QListWidget *ListBox2;
  QFrame *Panel6;  // parameter hint
  QLabel *Image1, *Image2, *Image3;
  QTimer *Timer1;

  // Designed size of the window and of the help window.
  static constexpr int DesignedWidth = 640, DesignedHeight = 300;
  static constexpr int HelpDesignedWidth = 757, HelpDesignedHeight = 569;
  // The help window's geometry as read at creation; the help window applies it
  // when it is first shown and the editor writes it back at the end.
  QRect HelpGeometry;
  QPointer<QWidget> HelpWindow;
  // The help window whose geometry this editor keeps; gets the geometry read.
  void SetHelpWindow(QWidget *help);

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void FillEventList(const std::string &select);
  void MirrorCode(const std::string &code);
  bool HasOpenList() const { return CurrentEvents != nullptr; }
  void UpdateToNameButton();
  void ReadGeometries();
  void WriteGeometries();

  bool FFilling = false;       // the event list is being filled: no SelectEvent
  std::string FLoadedBytes;    // code as loaded, kept when the text stays the same
  QString FLoadedText;
  bool FCrLf = true;           // line breaks written as CR LF
  bool FLatin1 = false;        // the loaded code was shown byte for byte
  // Edited text as model bytes, in the form the loaded code had.
  std::string CodeBytes(const QString &text) const;
};
