#pragma once
#include <QListWidget>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QWidget>
#include <functional>
#include <string>

#include "codeeditlinks.h"
#include "lang/completionscan.h"

class QFrame;
class QKeyEvent;
class QLabel;
class QListView;
class QModelIndex;
class QSplitter;
class QTimer;
class QToolBar;
class QToolButton;
class TBasicItem;
class TLoadSaveList;
class TParList;
class TPropertiesTable;
class TSourceEdit;
class TCompletionModel;
class TCompletionDelegate;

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
  // The text StoreCode would write now, when it differs from what the event
  // holds (false: nothing to store, or the events are read-only).
  bool UnstoredCode(std::string &code) const;
  // The event list's click: stores, then loads the selected event.
  void SelectEvent();
  void RenameCurrentEvent(const std::string &newName);
  // Moves the editor's controls into a panel of the main window.
  void DockInto(QWidget *panel);
  void RebuildNamesList();
  // Asks for a name that no entry of `list` has yet (a-z case ignored) and that
  // the list's file (stored in `form`) can hold.
  static bool AskNewName(QWidget *parent, const TLoadSaveList &list, const std::string &kind, std::string &name,
                         TextForm form = TextForm::Delimited);
  bool AskNewName(const TLoadSaveList &list, const std::string &kind, std::string &name,
                  TextForm form = TextForm::Delimited) {
    return AskNewName(this, list, kind, name, form);
  }
  // How the current element's file stores texts.
  TextForm CurrentForm() const;
  // The events shown cannot be changed here, and why (empty: they can).
  QString ReadOnlyReason() const { return FReadOnlyReason; }
  bool IsReadOnly() const { return !FReadOnlyReason.isEmpty(); }
  void ShowNamesEditor();

  // ---- completion list and parameter hint
  void ShowCompletion();
  // ShowCompletion unless the caret is in a string or a comment.
  void ShowCompletionOutsideStrings();
  void FillCompletion(const QString &prefix, const std::string &context);
  // Puts the selected line into the text; extend replaces the rest of the word too.
  void AcceptCompletion(bool extend);
  void HideCompletion();
  // Shows (or hides) the hint for the call around the caret; true when shown.
  bool ShowParameterHint();
  // Ctrl+Left/Right and the arrows: the previous or next function of the name.
  void StepOverload(int delta);
  bool IsCaretInCode() const;
  // Docking: the completion panel may live in any widget (the main window gives
  // it a larger panel than the editor's); its information panel goes with it.
  // Both are placed from the caret's screen position whatever their parent is.
  void MoveCompletionInto(QWidget *host);
  // What the list and the hint show.
  QStringList CompletionLines() const;
  int CompletionRow() const;
  const TParameterHint &Hint() const { return FHint; }
  // The value shown beside a names list entry ("@" + name): the project's value,
  // or the shared list's when the project has none.
  QString NameValue(const QString &atName) const;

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
  bool MemoEx1KeyDown(QKeyEvent *e);   // true: the key is consumed
  void MemoEx1KeyPress(QKeyEvent *e);  // after the editor took the key
  void MemoEx1KeyUp(QKeyEvent *e);
  void MemoEx1MouseDown();
  void MemoEx1Exit();
  void Timer1Timer();
  void ListBox2Click(const QModelIndex &index);
  void ListBox2Change();               // selection moved: the information panel follows
  void Image1Click() { StepOverload(-1); }
  void Image2Click() { StepOverload(+1); }

  // ---- controls, named as in the form
  QSplitter *Splitter1;
  QWidget *Panel3;  // event list column
  QToolBar *ToolBar3;
  QToolButton *ToolButton12, *ToolButton13, *ToolButton14;
  TEventListBox *ComboBox2;
  QWidget *PanelMemoEx;
  QToolBar *ToolBar1;
  QToolButton *ToolButton1, *ToolButton2, *ToolButton3, *ToolButton5, *ToolButton4, *ToolButton6;
  QLabel *LabelReadOnly;  // says why the shown events are read-only
  TSourceEdit *MemoEx1;
  QFrame *Panel1;  // hidden names panel
  QListWidget *ListBox1;
  QFrame *Panel4;  // hidden
  QFrame *Panel2;  // completion panel
  QListView *ListBox2;
  QFrame *PanelInfo;  // beside the list: help sentence and return, or a name's value
  QLabel *LabelInfo;
  QFrame *Panel6;  // parameter hint
  // Null until made: the event list's filter runs before the hint exists.
  QLabel *Image1 = nullptr, *Image2 = nullptr, *Image3 = nullptr;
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
  // MemoEx1 while it exists: docked, it belongs to the panel it went to,
  // which may be gone before this window.
  QPointer<TSourceEdit> FSource;
  void CreateCompletionControls();
  const TFunctionCatalogue *Catalogue() const;
  // The tokens of the editor text, for one key's questions.
  TCodeScan Scan() const;
  int Caret() const;
  // Where a caret position is drawn, in the coordinates of `host`.
  QRect CaretRectIn(QWidget *host, int position) const;
  // Sizes the list to its lines and puts it under (or over) the word at wordStart.
  void PlaceCompletion(int wordStart);
  void PlaceInfoPanel();
  void SelectCompletionRow(int row);

  TCompletionModel *FCompletionModel = nullptr;
  TCompletionDelegate *FCompletionDelegate = nullptr;
  TParameterHint FHint;
  int FHintTop = 0;
  bool FListAbove = false;  // the list stands over the word's line  // the hint stays put while the caret moves along one line

  void FillEventList(const std::string &select);
  void MirrorCode(const std::string &code);
  bool HasOpenList() const { return CurrentEvents != nullptr; }
  // An editable list is open (add, rename, remove and storing act on it).
  bool HasEditableList() const { return CurrentEvents != nullptr && FReadOnlyReason.isEmpty(); }
  void ApplyReadOnly();
  QString FReadOnlyReason;
  void UpdateToNameButton();
  void ReadGeometries();
  void WriteGeometries();

  // Makes a change of the current (or `events`) list through Links.Edit, once:
  // a change inside another is part of it.
  void Change(TBasicItem *element, TParList *events, const std::string &before, const std::string &after,
              const QString &text, const std::function<void()> &change);
  int FChanging = 0;
  bool FFilling = false;       // the event list is being filled: no SelectEvent
  std::string FLoadedBytes;    // code as loaded, kept when the text stays the same
  QString FLoadedText;
  bool FCrLf = true;           // line breaks written as CR LF
  // Edited text as model bytes.
  std::string CodeBytes(const QString &text) const;
};
