#pragma once
#include <QMainWindow>
#include <QStringList>
#include <functional>

class QAction;
class QButtonGroup;
class QComboBox;
class QFrame;
class QLabel;
class QMenu;
class QScrollArea;
class QSpinBox;
class QSplitter;
class QStatusBar;
class QTabBar;
class QToolBar;
class QToolButton;
struct TCommandLine;

// The editor's main window. It is created first and closing it ends the program.
// The class is spread over several files by responsibility: tform1.cpp builds the
// window, startup/tform1startup.cpp holds the show handler and the command line,
// startup/tform1layout.cpp the layout kept in the registry.
class TForm1 : public QMainWindow {
  Q_OBJECT
public:
  explicit TForm1(QWidget *parent = nullptr);
  ~TForm1() override;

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
  QToolButton *ToolButton16 = nullptr;  // "Lib": Lib mode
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
  QComboBox *ComboBox2 = nullptr;       // map selector
  QComboBox *ComboBox1 = nullptr;       // hidden kind selector; its index is the kind

  QFrame *Panel9 = nullptr;             // everything right of the left panel
  QSplitter *Splitter4 = nullptr;       // Panel10 over Panel11
  QSplitter *Splitter1 = nullptr;       // ScrollBox1 | Panel1, inside Panel10
  QFrame *Panel10 = nullptr;            // the visual part
  QFrame *ScrollBox1 = nullptr;         // holds the map scroll area
  QScrollArea *ScrollBox2 = nullptr;    // the map scroll area
  QFrame *Panel1 = nullptr;             // right: element list and properties
  QSplitter *Splitter3 = nullptr;       // Panel2 over Panel4
  QFrame *Panel2 = nullptr;             // element list and preview
  QLabel *Panel12 = nullptr;            // caption bar " Elements"
  QFrame *Panel4 = nullptr;             // properties
  QLabel *Panel8 = nullptr;             // caption bar " Properties"
  QFrame *Panel11 = nullptr;            // host of the docked code editor
  QFrame *Panel13 = nullptr;            // bottom strip
  QTabBar *TabSet1 = nullptr;           // "Visual", "Code edit", "Both"
  QStatusBar *StatusBar1 = nullptr;

  QMenu *Project1 = nullptr;
  QAction *Exit1 = nullptr;
  QMenu *EditMode1 = nullptr;
  QAction *Paintfloors1 = nullptr;      // "Paint floors", checkable
  QMenu *Tools1 = nullptr;
  QAction *Editorconfig1 = nullptr;     // "Editor configuration"
  QAction *About1 = nullptr;

  // --- layout and view values kept in the registry ---
  int FPaleteWidth = 233;      // Panel5 width
  int FPropertiesWidth = 186;  // Panel1 width
  int FPropertiesHeight = 149; // Panel2 height
  int FCodeEditHeight = 0;     // Panel10's Tag: remembered visual height for the "Both" view
  int FViewMode = 0;           // view page read at creation, selected at start-up
  // The stored view page is on screen; until then FViewMode is what gets written
  // back, so a start ended in the project dialog keeps the user's page.
  bool FViewModeApplied = false;
  bool NoFloors = false;       // "Paint floors" not ticked

  // --- start-up (startup/tform1startup.cpp) ---
  // Arguments examined by the show handler; main() passes the program's own.
  QStringList FArguments;
  // Asks for the project; true when the project dialog ended with OK. Tests
  // replace it so that no modal dialog runs.
  std::function<bool()> FAskProject;
  // How long the splash stays up while nothing is loaded yet (tests use 0).
  int FSplashDelayMs = 1200;
  // The show handler's first part: command line, project, splash.
  void FormShow();
  void ApplyCommandLine(const TCommandLine &cl);
  // Carries on once the project is known and the splash is up.
  void ContinueLoading();

  // --- layout (startup/tform1layout.cpp) ---
  void ReadLayout();
  void WriteLayout();

  // --- view, zoom, configuration ---
  void TabSet1Change(int newTab);
  void Splitter4Moved();
  void SpinEdit1Change(int value);
  void SpeedButton1Click();   // "Paint floors"
  void Editorconfig1Click();
  void About1Click();
  // Puts the settings held by the configuration dialog into effect.
  void ApplyConfiguration();

  // --- closing ---
  // Asked before the window closes; false keeps it open.
  bool FormCloseQuery();

signals:
  // The window closed for good: the program ends.
  void Closed();

protected:
  void showEvent(QShowEvent *e) override;
  void closeEvent(QCloseEvent *e) override;

private:
  void ApplyPanelSizes();
  bool FShowHandled = false;
  bool FApplyingSizes = false;
};
