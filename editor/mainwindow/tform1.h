#pragma once
#include <QMainWindow>
#include <QPoint>
#include <QPointF>
#include <QSet>
#include <QStringList>
#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <string>

#include "defs/propertiestable.h"
#include "mainwindow/teditview.h"
#include "mainwindow/treentry.h"
#include "platform/textcodec.h"
#include "world/projectcheck.h"
#include "world/viewlayers.h"

class QAction;
class QActionGroup;
class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QPainter;
class QPushButton;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QStatusBar;
class QTabBar;
class QTableView;
class QToolBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class QLineEdit;
class QKeyEvent;
class QListWidget;
class TListedItem;
class TListedList;
class TMap;
class TMapCanvas;
class TMinimapDock;
class TMonster;
class TMapTool;
class TSelectTool;
class TMapRegion;
class QRect;
class TCellChanges;
class QRegion;
struct TArea;
struct TMapCell;
class TParList;
class TPropertiesDelegate;
class TPropertiesGridModel;
class TField;
class TEditCommand;
class TEditHistory;
class TAutosave;
class TGridCommand;
struct TValueEditor;
struct TCommandLine;
class TProblemsDock;
class QTimer;
class TManualWindow;
struct TProblemPlace;
struct TNameFollowPlan;

// The place whose parameters and events the grid shows ([x,y], [x,y,side] or empty).
extern std::string PositionSuffix;

// The editor's main window. It is created first and closing it ends the program.
// The class is spread over several files by responsibility:
//   tform1.cpp          builds the window (toolbars, panels, menus)
//   tform1_modes.cpp    kind, mode, views, zoom, wheel and keys, the commands
//   tform1_browser.cpp  map chooser, element browser, element list, selection
//   tform1_grid.cpp     the properties grid's lists
//   tform1_canvas.cpp   showing and redrawing the map
//   tform1_canvasedit.cpp  mouse, keys and drops on the map, pattern painting, palette
//   tform1_manage.cpp   new, rename, remove, save and the close question
//   tform1_undo.cpp     undo and redo: the history, its entries, showing what a step changed
//   tform1_editview.cpp what the undo steps see of the window; the removal notice
//   tform1_view.cpp     the "View" menu: overview, layers shown, go to cell
//   startup/tform1startup.cpp  the show handler and the load driver
//   startup/tform1layout.cpp   the layout kept in the registry
class TForm1 : public QMainWindow, public TEditView {
  Q_OBJECT
public:
  explicit TForm1(QWidget *parent = nullptr);
  ~TForm1() override;

  // Node tags of the element browser, kept in Qt::UserRole.
  static constexpr int TagGroup = 0;
  static constexpr int TagClear = 65535;
  static constexpr int TagLastElement = 65521;

  // --- controls, outside in ---
  QToolBar *ToolBar2 = nullptr;
  // Kind buttons; the button group id is the button's Tag, the kind 0..7.
  QToolButton *ToolButton5 = nullptr;   // "Maps" (kind 0)
  QToolButton *ToolButton6 = nullptr;   // "Walls"
  QToolButton *ToolButton7 = nullptr;   // "Floors"
  QToolButton *ToolButton8 = nullptr;   // "Ceilings"
  QToolButton *ToolButton9 = nullptr;   // "Objects"
  QToolButton *ToolButton10 = nullptr;  // "Items"
  QToolButton *ToolButton11 = nullptr;  // "Monst."
  QToolButton *ToolButton53 = nullptr;  // "NPC"
  QToolButton *ToolButton18 = nullptr;  // "Names": game parameters
  QToolButton *ToolButton16 = nullptr;  // "Lib": Lib mode (shares LibEditmode1's action)
  QToolButton *ToolButton17 = nullptr;  // "Save"
  QButtonGroup *FKindButtons = nullptr;

  QSplitter *Splitter2 = nullptr;       // Panel5 | Panel9
  QFrame *Panel5 = nullptr;             // left: element browser and map chooser
  QToolBar *ToolBar3 = nullptr;         // new, remove, rename, zoom
  QToolButton *ToolButton13 = nullptr;  // new
  QToolButton *ToolButton14 = nullptr;  // remove
  QToolButton *ToolButton15 = nullptr;  // rename
  QSpinBox *SpinEdit1 = nullptr;        // zoom 1..6
  QFrame *Panel3 = nullptr;             // holds the map selector ComboBox2
  QComboBox *ComboBox2 = nullptr;       // map selector; item data: the map's position in Maps
  QComboBox *ComboBox1 = nullptr;       // hidden kind selector; its index is the kind
  QLineEdit *EditFilter = nullptr;      // narrows the browser to matching names
  QTreeWidget *TreeView1 = nullptr;     // element browser

  QFrame *Panel9 = nullptr;             // everything right of the left panel
  QSplitter *Splitter4 = nullptr;       // Panel10 over Panel11
  QSplitter *Splitter1 = nullptr;       // ScrollBox1 | Panel1, inside Panel10
  QFrame *Panel10 = nullptr;            // the visual part
  QFrame *ScrollBox1 = nullptr;         // palette, map scroll area, previews
  QToolBar *ToolBar4 = nullptr;         // palette (Lib mode only)
  QButtonGroup *FPaletteButtons = nullptr;
  QScrollArea *ScrollBox2 = nullptr;    // the map scroll area
  TMapCanvas *Image1 = nullptr;         // the map canvas
  QLabel *Image3 = nullptr;             // picture previews (Lib mode)
  QLabel *Image4 = nullptr;
  QFrame *Panel14 = nullptr;            // red dotted frame over the preview
  QFrame *Panel1 = nullptr;             // right: element list and properties
  QSplitter *Splitter3 = nullptr;       // Panel2 over Panel4
  QFrame *Panel2 = nullptr;             // element list and preview
  QLabel *Panel12 = nullptr;            // caption bar " Elements" / " Image"
  QListWidget *ListBox2 = nullptr;      // element list (placed things at the cursor)
  QLabel *Image2 = nullptr;             // preview of the selected element's picture
  QFrame *Panel4 = nullptr;             // properties
  QLabel *Panel8 = nullptr;             // caption bar " Properties"
  QFrame *Panel7 = nullptr;
  QToolBar *ToolBar1 = nullptr;         // grid rows: add, remove, rename
  QToolButton *ToolButton1 = nullptr;   // "Add"
  QToolButton *ToolButton2 = nullptr;   // "Remove"
  QToolButton *ToolButton4 = nullptr;   // "Rename"
  QToolButton *ToolButton3 = nullptr;   // "Parent": hidden, does nothing
  QLabel *StaticText1 = nullptr;
  QTabBar *TabControl1 = nullptr;       // "Properties", "Events"
  QTableView *XDBGrid1 = nullptr;
  TPropertiesGridModel *GridModel = nullptr;
  TPropertiesDelegate *GridDelegate = nullptr;
  QPushButton *BitBtn1 = nullptr;       // "Key Words"
  QFrame *Panel11 = nullptr;            // host of the docked code editor
  QFrame *Panel13 = nullptr;            // bottom strip
  QTabBar *TabSet1 = nullptr;           // "Visual", "Code edit", "Both"
  QStatusBar *StatusBar1 = nullptr;
  // Beyond the form: permanent status fields.
  QLabel *FStatusMap = nullptr, *FStatusCell = nullptr, *FStatusZoom = nullptr, *FStatusMode = nullptr;

  // --- menus; every entry is an action, so the shortcuts work with the menu closed ---
  QMenu *Project1 = nullptr;
  QAction *Namesedit1 = nullptr;         // "Game params"
  QAction *Gamenames1 = nullptr;         // "Game names"
  QAction *Alllevelvariables1 = nullptr; // "All level variables"
  QAction *Save1 = nullptr;              // "Save", Ctrl+S
  QAction *ExportPng1 = nullptr;         // "Export map as PNG..."
  QAction *Exit1 = nullptr;              // "Exit", Alt+X
  QMenu *Edit1 = nullptr;
  QAction *Undo1 = nullptr;              // "Undo <step>", Ctrl+Z
  QAction *Redo1 = nullptr;              // "Redo <step>", Ctrl+Shift+Z and Ctrl+Y
  QToolButton *ToolButton54 = nullptr;   // "Undo" (Undo1's button)
  QToolButton *ToolButton55 = nullptr;   // "Redo" (Redo1's button)
  QMenu *EditMode1 = nullptr;
  // The eight kind entries, indexed by kind (their data is the kind).
  std::array<QAction *, 8> FKindActions{};
  QActionGroup *FKindGroup = nullptr;
  QAction *Paintfloors1 = nullptr;       // "Paint floors", checkable
  QAction *LibEditmode1 = nullptr;       // "Lib/Edit mode", F5; also ToolButton16's action
  QAction *Codemap1 = nullptr;           // "Code/map mode", Alt+Enter
  QAction *Bothmode1 = nullptr;          // "Both mode", F10
  QMenu *Zoom1 = nullptr;
  QAction *Increase1 = nullptr;          // Ctrl+9
  QAction *Decrease1 = nullptr;          // Ctrl+0
  std::array<QAction *, 6> FZoomActions{};  // "&1".."&6"
  QActionGroup *FZoomGroup = nullptr;
  QMenu *Tools1 = nullptr;
  QAction *Editorconfig1 = nullptr;      // "Editor configuration"
  QAction *About1 = nullptr;
  QMenu *Help1 = nullptr;
  QAction *Editormanual1 = nullptr;      // "Editor manual", F1
  TManualWindow *FManual = nullptr;      // made at the first F1
  // The manual's chapter for the part of the window that has the keyboard.
  QString ManualChapter() const;
  void Editormanual1Click();

  // --- properties table behind the grid ---
  TPropertiesTable tblMain;

  // --- window state ---
  std::array<std::string, 11> FLastNames;
  TMap *FMap = nullptr;
  std::unique_ptr<TMap> FEmptyMap;
  TListedItem *FCurrent = nullptr;
  TListedItem *FEdited = nullptr;
  TParList *FParams = nullptr;
  TParList *FEvents = nullptr;
  int FColorIndex = 0;
  int FOpenGroup = 0;
  bool FModified = false;
  int FLastCellX = 0, FLastCellY = 0, FLastSide = 0;
  // The browser is being filled or changed in code: its selection signals are
  // not the user's and select nothing.
  TReentry FTreeUpdating;

private:
  int FCanvasUpdateCount = 0;
  bool FRedrawPending = false;

public:
  // --- layout and view values kept in the registry ---
  int FPaleteWidth = 233;      // Panel5 width
  int FPropertiesWidth = 186;  // Panel1 width
  int FPropertiesHeight = 149; // Panel2 height
  int FCodeEditHeight = 0;     // Panel10's Tag: remembered visual height for the "Both" view
  int FViewMode = 0;           // view page read at creation, selected at start-up
  bool NoFloors = false;       // "Paint floors" not ticked

private:
  // The stored view page is on screen; until then FViewMode is what gets written
  // back, so a start ended in the project dialog keeps the user's page.
  bool FViewModeApplied = false;

public:
  // --- start-up (startup/tform1startup.cpp) ---
  // Arguments examined by the show handler; main() passes the program's own.
  QStringList FArguments;
  // Asks for the project; true when the project dialog ended with OK. Tests
  // replace it so that no modal dialog runs.
  std::function<bool()> FAskProject;
  // How long the splash stays up at least (tests use 0).
  int FSplashDelayMs = 0;
  // A library-only start ("/game=").
  bool FLibraryOnly = false;
  // The load driver stopped at a data step: nothing may be saved over the files.
  bool FLoadFailed = false;
  // The load driver ran to its end.
  bool FReady = false;
  // The show handler's first part: command line, project, splash.
  void FormShow();
  void ShowStatus(const QString &text);

private:
  void ApplyCommandLine(const TCommandLine &cl);
  // The load driver: data set, window and code editor set-up.
  void ContinueLoading();

public:
  // --- layout (startup/tform1layout.cpp) ---
  // The window's place on a first start: about 80% of the available screen,
  // centred, or the designed place where that would be no larger both ways.
  static QRect FirstStartGeometry(const QRect &available, const QRect &designed);
  void WriteLayout();

private:
  void ReadLayout();

public:
  // --- kind, mode, views, zoom, commands (tform1_modes.cpp) ---
  void ComboBox1Change();
  // What the browser's commands act on in this kind and mode: "map", "wall",
  // "monster definition"...
  QString KindWord() const;
  // A command that cannot act says why in the status bar.
  void SayWhy(const QString &why);
  // A kind button or kind menu entry: store the code, then the kind change.
  void SelectKind(int kind);
  void ToolButton16Click();
  void ApplyZoomToLibraries();
  void Bothmode1Click();
  void Editorconfig1Click();
  void ApplyConfiguration();
  void FormKeyPress(QChar key);
  // Wheel deltas in 1/8 degree; one step per 120 added up.
  void FormMouseWheel(int delta);
  void BuildPaletteImages();
  void UpdateStatusFields();

private:
  void ApplyEditMode();
  void TabSet1Change(int newTab);
  void Splitter4Moved();
  void Codemap1Click();
  void SpinEdit1Change(int value);
  void StepZoom(int delta);
  // Ctrl+wheel over the map when the wheel scrolls the map: a zoom step per notch.
  void MapWheelZoom(int delta);
  // "+" or "-" typed anywhere in the window but a text field or an open cell
  // editor: a zoom step. True when the key was taken.
  bool TypedZoomKey(QObject *watched, QKeyEvent *e);
  // The zoom step under way keeps the cursor cell in place (else the view's centre).
  bool FZoomKeepsCursor = false;
  void SpeedButton1Click();   // "Paint floors"
  void Namesedit1Click();     // "Game params", the "Names" button
  void Gamenames1Click();
  void Alllevelvariables1Click();
  void About1Click();
  // The focus marks of the caption bars.
  void SetCaptionActive(QLabel *bar, bool active);

public:
  // --- element browser (tform1_browser.cpp) ---
  void RefreshMapList();
  void ComboBox2Change();
  void RebuildTree();
  void SelectElement(TListedItem *element);
  std::string CursorSuffix() const;
  void RefreshElementList();
  void ListBox2Click();
  void UpdatePreview();
  QTreeWidgetItem *FindGroupNode(const QString &text, bool topLevelOnly);
  void SelectNodeByText(const QString &name);
  void SelectNodeByIndex(int index);
  static int NodeIndex(const QTreeWidgetItem *node);
  int SelectedIndex() const;
  // Any button selects the node under the mouse; the right one places an item
  // or monster of that definition at the map cursor.
  void TreeView1MouseDown(Qt::MouseButton button, const QPoint &pos);
  void ListBox2KeyDown(int key);
  // The browser's place in each kind (unfolded nodes, filter text) outlives
  // its rebuilds: kind changes, the mode toggle, renames, the configuration.
  struct TBrowserPlace {
    QSet<QString> Unfolded;
    QString Filter;
  };

private:
  void ListBox1Click();
  void TreeView1Change();
  void TreeView1Enter();
  // Hides element nodes whose names do not hold the filter text.
  void ApplyTreeFilter();
  std::array<TBrowserPlace, 11> FBrowserPlaces;
  int FTreeKind = -1;  // the kind the tree shows now
  void KeepBrowserPlace();
  void RestoreBrowserPlace();

public:
  // --- properties grid (tform1_grid.cpp) ---
  void ShowParameters(TParList *params, TParList *events, const std::string &suffix);
  void UpdateGridState();
  void TabControl1Change(int page);
  // A row was stored by an edit (not by a fill) since the last fill.
  bool FTableEdited = false;
  bool EventsPage() const;
  void XDBGrid1CellClick(int row);
  // The "..." of a row: event code, picture chooser or the expanded edit window.
  void XDBGrid1EditButtonClick(int row);
  void XDBGrid1DblClick(int row);
  // Enter: posts an edited row, or folds/unfolds a header row.
  void XDBGrid1KeyPress();
  void ToolButton4Click();   // Rename
  void BitBtn1Click();       // "Key Words"
  // The field definition of a row of the shown page at PositionSuffix (events
  // on the "Events" page), or none.
  TField *RowField(const std::string &name) const;
  // Why a name cannot be added or given to a row; empty when it can.
  QString NameRefusal(const std::string &name) const;
  TValueEditor ValueEditorFor(int row) const;
  void ReparentSelectedNode(const std::string &parentName);
  // Tab past the grid's last cell (or before its first): the keyboard goes on
  // to the widget after it (or before it).
  void LeaveGrid(bool forward);
  // Posts the row being edited, or drops it when its check refuses it.
  void PostOrDropRow();
  // A value still being typed in the grid's cell editor goes in through the
  // check Enter runs, before a command reads or replaces the table. False when
  // it was refused: the message was shown and the editor stays on the text.
  bool CommitGridEdit();
  // Each edit made through the grid is one undoable step: it is opened on
  // the list as it is before the edit and recorded once the table is written
  // back. A handler making several posts holds it for them all.
  TGridCommand *FGridStep = nullptr;
  bool BeginGridStep();
  // `keep`: recorded even when only the table changed (a row added, renamed, removed).
  void EndGridStep(const QString &text, const std::string &rowBefore, const std::string &rowAfter, bool keep);
  // The edit broke off: what it changed is not in the history.
  void DropGridStep();
  // Opens the expanded edit window on a text and returns its text; tests replace it.
  std::function<QString(const QString &text, bool readOnly)> FExpandedEdit;
  // The grid accepts no changes (definitions in Edit mode, shared elements in Lib mode).
  bool FGridReadOnly = false;
  // The file last loaded into the picture preview.
  QString LastPreviewPath;
  // The properties panel's width on a first start.
  int StartPropertiesWidth() const;

private:
  // Writes the grid's table back into the list of the active page.
  void StoreTable();
  // Writes the table back into `list` at PositionSuffix when a row was stored
  // since the table was filled: an untouched table would only reorder the
  // list and add the definitions' defaults, changing files nobody edited.
  void StoreTableInto(TParList *list);
  // How the list the grid shows stores its texts.
  TextForm RowsForm() const;
  // The table's hooks (filter, checks, after-post work, row set-up).
  void SetupGridTable();
  void DataSource1DataChange();
  void tblMainBeforeEdit();
  bool tblMainBeforePost();
  void tblMainAfterPost();
  // What a posted parameter changes beside its list: the map's size, the
  // owner's own state (ParamChanged), previews and the browser.
  void PostEffects(const std::string &name, const std::string &value);
  // The code editor stores the event it shows when the grid shows its list.
  void StoreShownCode();
  void ToolButton1Click();   // Add
  void ToolButton2Click();   // Remove
  // Why the current row cannot be stored; empty when it can.
  QString RowRefusal() const;
  // The element or map whose event list the grid shows (or whose parameters).
  TListedItem *EventsOwner() const;
  TListedItem *ParamsOwner() const;
  void ShowPicturePreview(TField *field);
  void ClearPicturePreview();
  void PlacePictureFrame(TField *field, const std::string &frameText);
  void SyncGridToTable();
  // After a refusal the cell editor opens again on the refused text (or on
  // `typed`, a text that never reached the row), selected.
  void ReopenCellEditor(const QString &typed = QString());
  bool FCellRefused = false;
  // The grid's current cell follows the table: that move is not a row change.
  TReentry FGridSync;
  // The name column's width set by the designer (kept in the registry); 0 fits the names.
  int FNameColumnWidth = 0;
  bool FSizingNameColumn = false;
  void FitNameColumn();
  // Tells assistive technology that the grid's rows were replaced.
  void AnnounceGridRows();
  int FTablePage = 0;  // 0 "Properties", 1 "Events"

public:
  // --- map canvas (tform1_canvas.cpp) ---
  void ShowMap(TMap *map);
  QLabel *NoMapLabel = nullptr;
  void ResizeMap(int width, int height);
  void ResizeMap(TMap *map, int width, int height) override;
  void RedrawCanvas();
  void DrawMapRect(int x1, int y1, int x2, int y2);
  void RedrawCell(int x, int y);
  void RedrawCursorCell();
  void EndCanvasUpdate();
  void JumpToEventCell();
  void ExportMapPng();
  // The view follows the cursor: the cursor cell is scrolled into sight.
  void EnsureCursorVisible();
  // A point of the map (in cells, fractions allowed) and where it is in the view.
  struct TZoomAnchor {
    bool Valid = false;
    QPointF MapPoint;
    QPointF ViewPoint;
  };
  // The canvas's paint handler: the cells (or pattern cells) behind `rect`.
  void Image1Paint(QPainter &canvas, const QRect &rect);
  // The canvas's size for the shown map or, in Lib mode, the current pattern.
  QSize CanvasSize() const;
  // Editing on the canvas. A press runs for a mouse press, for each cell a
  // drag passes over and for a keyboard step; they differ in a few steps.
  enum class TPress { Mouse, Drag, Key };
  // The shown map is one of the project's (never the placeholder FEmptyMap).
  bool EditableMap() const;
  void Image1MouseDown(Qt::MouseButton button, QPoint point);
  void Image1MouseMove(Qt::MouseButtons buttons, QPoint point);
  void Image1MouseUp();
  void ScrollBox2MouseDown();
  // True when the key was handled (and is consumed).
  bool ListBox1KeyDown(int key, Qt::KeyboardModifiers modifiers);
  // side -1: the cursor keeps its side. `place`: Shift was held.
  void MoveCursor(int dx, int dy, int side, bool place);
  // `target` is Image1 or ListBox2; `point` is on the canvas.
  bool ListBox2DragOver(const QObject *source, const QObject *target) const;
  void ListBox2DragDrop(const QObject *source, const QObject *target, QPoint point);
  // A right click (or the menu key) on a palette button of the second row.
  void ToolButton41MouseUp(int index);
  QPoint FLastPoint;                   // the last mouse sample of a drag
  TListedItem *FDragPlaced = nullptr;  // the placed thing under the press: a left drag moves it

private:
  // The empty view of a project without maps says how to start.
  static QString NoMapText() { return QStringLiteral("No map: press New to create one"); }
  void UpdateNoMapNotice();
  void ScrollBox1Resize();
  void BeginCanvasUpdate();
  TZoomAnchor ZoomAnchorNow(bool cursor, int zoom) const;
  // Scrolls so that the anchor's map point is at its view point again.
  void KeepZoomAnchor(const TZoomAnchor &anchor);
  void SetMonsterRect(TMonster *monster, const TArea &area);
  void ToolButton19Click(int index);
  // Forwards the browser's and the element list's keys, drops onto the
  // element list and presses beside the canvas to the handlers above.
  void InstallCanvasHandlers();
  QPoint FScrollAnchor;
  TMonster *FSizedMonster = nullptr;  // the monster under a right press: a right drag sizes it

public:
  // --- the "View" menu: overview, layers shown, go to cell (tform1_view.cpp) ---
  QMenu *View1 = nullptr;
  QAction *Overview1 = nullptr;  // "Overview": shows or hides the overview dock
  std::array<QAction *, ViewLayerCount> FLayerActions{};  // by ViewLayers; checked: shown
  QToolBar *LayerBar = nullptr;  // the same actions above the canvas
  QAction *Gotocell1 = nullptr;  // "Go to cell...", Ctrl+G
  TMinimapDock *FOverview = nullptr;
  // Left out of the map view, the overview and the exported picture; kept per project.
  TLayerSet FHiddenLayers = 0;
  // Moves the cursor and the view to the cell `text` names ("x, y" or a map
  // name and "x, y"); false, having said why, when it names none.
  bool GotoCell(const QString &text);
  // The canvas pixels the map view shows, and scrolling it to centre a point.
  QRect VisibleCanvasRect() const;
  void CentreViewOn(QPoint canvasPoint);
  // The map cursor's cell in the middle of the view (as far as the map reaches).
  void CentreOnCursor();
  int FOverviewChoice = -1;  // -1: shown exactly on maps larger than the view; else the user's 0 or 1

private:
  void BuildViewMenu();
  void SetLayersHidden(TLayerSet hidden);
  // Choosing a kind shows its layer again: nobody edits what they cannot see.
  void ShowLayerOfKind(int kind);
  void Gotocell1Click();
  // The overview follows the map shown, scrolled and edited.
  void OverviewMapShown();
  // The project's view settings are read when its first map is shown.
  void ReadProjectView();
  void WriteProjectView() const;
  QString FViewProject;

public:
  // --- drawing tools (tform1_draw.cpp) ---
  // The canvas hands its presses, moves, releases and keys to the current
  // tool; the Pencil (the painting above) is the default.
  enum TToolId { tiPencil, tiRectangle, tiLine, tiFill, tiRoom, tiSelect, ToolCount };
  QMenu *Draw1 = nullptr;                        // "Draw"
  QToolBar *DrawBar = nullptr;                   // the same actions above the canvas
  QActionGroup *FToolGroup = nullptr;
  std::array<QAction *, ToolCount> FToolActions{};  // by TToolId, checkable
  std::array<TMapTool *, ToolCount> FTools{};       // children of the window
  TMapTool *FTool = nullptr;                     // the current one
  QLabel *FStatusTool = nullptr;                 // status bar: the tool (and a room's elements)
  void BuildDrawTools();
  void SelectTool(int id);
  int ToolId() const;
  // The tool can act on what is shown now (kind, mode, map).
  bool ToolUsable(int id) const;
  // Enables the tools for what is shown; a tool that cannot act gives way to the Pencil.
  void UpdateDrawTools();
  // A shape or fill may change the shown map now; a read-only project says why.
  bool ShapeMayDraw(bool fill);
  void CanvasPressed(Qt::MouseButton button, QPoint point);
  void CanvasMoved(Qt::MouseButtons buttons, QPoint point);
  void CanvasReleased(Qt::MouseButton button, Qt::MouseButtons held, QPoint point);
  bool CanvasKey(int key, Qt::KeyboardModifiers modifiers);
  void PaintToolPreview(QPainter &canvas, const QRegion &region);
  // The map keys (arrows, Space, Escape) reach the canvas through the browser.
  void FocusMapKeys();
  // Moves the map cursor (side -1 keeps it), redrawing the old and new cursor cells.
  void PlaceCursor(int x, int y, int side);
  // Runs `write` on `map` as one undo step named `text`, and redraws the changed cells.
  void DrawCells(TMap *map, const QString &text, const std::function<void(TCellChanges &)> &write);
  // The focus widget takes typed characters (a text field, an open cell editor).
  bool TakesTypedText(const QWidget *focus) const;

  // --- map regions: select, copy, cut, delete, paste (tform1_region.cpp) ---
  // The Select tool (tselecttool.cpp) holds the selection and the floating
  // pasted region; these commands act on them through the system clipboard.
  QAction *Copy1 = nullptr;       // "Copy", Ctrl+C
  QAction *Cut1 = nullptr;        // "Cut", Ctrl+X
  QAction *Paste1 = nullptr;      // "Paste", Ctrl+V
  QAction *Delete1 = nullptr;     // "Delete", Del
  QAction *Selectall1 = nullptr;  // "Select all", Ctrl+A
  bool FClipboardRegion = false;  // the clipboard offers a region
  void BuildRegionCommands();
  void UpdateRegionActions();
  TSelectTool *SelectionTool() const;
  // The selection of the shown map; empty for none.
  QRect RegionSelection() const;
  void CopyClick();
  void CutClick();
  void DeleteClick();
  void PasteClick();
  void SelectAllClick();
  // The widget with the keyboard focus takes the map's keys (the browser,
  // which forwards them, or the canvas): the region keys are the map's then.
  bool MapHasKeys(const QWidget *focus) const;
  // Pastes `region` onto the shown map with its top-left cell at (left, top):
  // asks about clashing event names and missing elements, records one step
  // and tells what was left out.
  void PasteRegionAt(const TMapRegion &region, int left, int top);

  // --- management, save and close (tform1_manage.cpp) ---
  void ToolButton13Click();   // new
  // The element the browser has selected, when it belongs to the kind's list.
  TListedItem *SelectedElement() const;
  // The code editor stores its code and lets go of what it shows, before
  // anything it shows is removed.
  void ReleaseCodeEditor() override;
  // True when everything was written.
  bool SaveProject();
  // Asked before the window closes; false keeps it open.
  bool FormCloseQuery();
  // The session lock, autosave and recovery (tautosave.cpp); made by the load driver.
  TAutosave *FAutosave = nullptr;
  // A second editor on a project another one holds: true, after saying so,
  // for commands that would write into the project.
  bool RefuseReadOnly();

private:
  void ToolButton14Click();   // remove
  void ToolButton15Click();   // rename
  // What rename or remove (`verb`) acts on: the shown map for maps in Edit
  // mode, else the browser's element. None, and the status bar says why, when
  // the command cannot act.
  TListedItem *ManagedElement(const QString &verb);
  // After a rename the browser's selected node carries the new name.
  void KeepRenamedNode(const std::string &name);
  // The values that will follow a rename: asked about when there are any;
  // false (No) renames nothing.
  bool AskNameFollow(const TNameFollowPlan &plan, const std::string &old, const std::string &name);

public:
  // --- undo and redo (tform1_undo.cpp) ---
  // The project's edits; a step is recorded once its edit is made.
  TEditHistory *FHistory = nullptr;
  // A change the history does not hold (a removal, a dialog's edit) was made
  // since the last save: undoing everything does not bring the files back.
  bool FOutsideEdits = false;
  // Each mouse press and keyboard step starts a stroke; a drag's cells join it.
  int FStroke = 0;
  void UndoClick();
  void RedoClick();
  // Takes a step made by an edit (nothing while a step is being replayed).
  void RecordEdit(TEditCommand *command);
  // Marks a change the history cannot undo.
  void MarkOutsideEdit(TMap *map = nullptr) override;
  // Records the cell bytes an edit of (x, y) on `map` changed from `before`.
  void RecordCellEdit(TMap *map, int x, int y, const TMapCell &before, bool cleared);
  // Nothing may point at a placed thing about to leave its list: the code
  // editor lets go of it and the map takes the grid.
  void LetGoOf(TListedItem *thing) override;
  // After an undo or redo on a map: the map in Edit mode with the kind shown,
  // the cursor on (x, y, side) and the grid at the cursor. side -1 keeps the side.
  void RevealMapCell(TMap *map, int kind, int x, int y, int side) override;
  // After an undo or redo of an element's (or a placed thing's) values: the
  // element selected where the grid shows its rows.
  void RevealElement(TListedItem *element) override;

private:
  void BuildHistory();
  void UpdateUndoActions();

public:
  // --- what the undo steps see of the window (tform1_editview.cpp) ---
  TMap *ShownMap() const override;
  void RevealList(TListedList *list, TListedItem *element) override;
  void RevealLibraryPosition(int position) override;
  void RevealRow(const TRowPlace &place, const std::string &row, bool parentChanged) override;
  void RedrawCells(const TMap *map, int x1, int y1, int x2, int y2) override;
  void RedrawMap(const TMap *map) override;
  void PicturesChanged(bool palette) override;
  void ValuesChanged() override;
  void ListsChanged() override;
  void RefreshPlacedList() override;
  void AboutToRemove(TListedItem *element) override;
  void ReleaseList(TParList *list) override;
  void ListChanged(TParList *list) override;

private:
  void LeaveLibMode() override;
  bool CodeEditorHasFocus() const;
  // The code editor keeps its undo keys while focused, and its edits count
  // as changes the history does not hold.
  void WatchCodeEditor();

public:
  // --- project check, usages, search, replace in all maps (tform1_problems.cpp) ---
  TProblemsDock *FProblemsDock = nullptr;
  QToolButton *FProblemCounter = nullptr;  // status bar: errors and warnings; opens the dock
  QAction *Checkproject1 = nullptr;        // "Check project", F7
  QAction *Findinproject1 = nullptr;       // "Find in project", Ctrl+F
  QAction *Findusages1 = nullptr;          // "Find usages", Shift+F12
  QAction *Replaceinallmaps1 = nullptr;    // "Replace in all maps..."
  // The whole project at once; `show` brings the problems list up.
  void CheckProject(bool show);
  // The whole project in pieces between events, the counter saying
  // "checking..." until the list is filled (at the start, after a rename or a
  // removal). A run going on begins again.
  void StartCheck();
  bool Checking() const { return FCheckRun != nullptr; }
  // Test hook: while it answers true the run waits before its next piece.
  std::function<bool(const TProjectCheckRun &run)> FHoldCheck;
  // The units an edit may have changed (the shown map, the selected element,
  // the code editor's element), each checked again on its own.
  void RecheckEdited();
  // Chooses the element that replaces library position `from` of `kind` in all
  // maps: its position, or -1. Tests replace it.
  std::function<int(int kind, int from)> FAskReplacement;

  // The general error report: the splash goes (it stays on top and would
  // cover the box), then the message in a Stop box with the application title.
  void ReportError(const std::exception &e) override;
  void ReportError(const QString &message);
  // Runs a command so that no exception leaves a Qt handler.
  template <class F>
  bool Guard(F &&f) noexcept {
    try {
      f();
      return true;
    } catch (const std::exception &e) {
      ReportError(e);
    } catch (...) {
      ReportError(QStringLiteral("Unknown error"));
    }
    return false;
  }

private:
  void BuildProblems();
  // After a removal or a rename, whose references anywhere may have changed:
  // the whole project again, quietly, once the list was filled.
  void RecheckAfterRemoval();
  std::unique_ptr<TProjectCheckRun> FCheckRun;
  QTimer *FCheckTimer = nullptr;
  void CheckNextPiece();
  void FinishCheckRun();
  void CheckDone();
  // The map, elements and lists an edit may have changed.
  struct TEditedUnits;
  TEditedUnits EditedUnits();
  // An edit while a run goes on: what it changed waits to be checked again.
  void NoteEditDuringCheck();
  void ShowProblemCounts();
  // A change made outside the history (a dialog): checked a moment later.
  void ScheduleRecheck();
  void JumpToPlace(const TProblemPlace &place);
  void FindUsagesClick();
  void FindInProjectClick();
  void ReplaceInAllMapsClick();

public:
signals:
  // The window closed for good: the program ends.
  void Closed();
  // A map or element is about to leave its list (`forGood`: a removal, not a
  // step taking out what it made). Everything that may point at it, or at
  // what lies on a map, answers (tform1_editview.cpp).
  void ElementAboutToBeRemoved(TListedItem *element, bool forGood);

protected:
  void showEvent(QShowEvent *e) override;
  void closeEvent(QCloseEvent *e) override;
  void keyPressEvent(QKeyEvent *e) override;
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void BuildMenus();
  void BuildHelpMenu();
  void BuildRightPanel();
  void ConnectHandlers();
  void ApplyPanelSizes();
  // A toolbar shows and hides its widgets through their actions.
  static void SetToolVisible(QToolBar *bar, QWidget *button, bool visible);
  void BuildTreeByGroup(TListedList *list, const QString &last, const std::string &param, bool clear);
  void BuildTreeByParent(TListedList *list, const QString &last);
  void ConnectRemovalNotice();
  void RevealRowOnMap(const TRowPlace &place);
  void ShowGridRow(const TRowPlace &place, const std::string &row);
  bool FShowHandled = false;
  bool FFormShowRan = false;  // the show handler runs once per program run
  // The splitters are set from the stored sizes: their moves are not the user's.
  TReentry FApplyingSizes;
  // The grid is being filled: a hook that would fill it again does nothing.
  TReentry FShowingParameters;
  int FWheelDelta = 0;
  bool FWheelScrollsMap = false;  // the configuration's choice of wheel behaviour
};
