// The main window's show handler up to the moment the project is known and the
// splash window is up, and the command line it applies.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QScrollArea>
#include <QStatusBar>
#include <QTabBar>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QTimer>
#include <QToolButton>

#include "defs/startupglobals.h"
#include "mainwindow/tautosave.h"
#include "mainwindow/tform1.h"
#include "startup/commandline.h"
#include "startup/editorwindows.h"
#include "startup/tfrmlogo.h"
#include "startup/tfrmselectproject.h"
#include "platform/dialogservice.h"
#include "platform/textutil.h"
#include "script/tform3.h"
#include "script/tfrmcodeedit.h"
#include "world/dataset.h"
#include "world/tmap.h"

void TForm1::ApplyCommandLine(const TCommandLine &cl) {
  if (cl.Develop && frmLogo) frmLogo->SetStayOnTop(false);
  if (cl.DocGiven) {
    DocDir = cl.DocDir;
    DocDirGiven = true;
  }
  if (cl.LibraryOnly) {
    // Library-only start: the window never leaves Lib mode (nor shows maps,
    // which would be written into the data folder).
    FLibraryOnly = true;
    EditorMode = TEditorMode::Lib;
    LibEditmode1->setChecked(true);
    LibEditmode1->setEnabled(false);
    FKindActions[0]->setEnabled(false);
    ComboBox1->setCurrentIndex(1);
    if (QAbstractButton *b = FKindButtons->button(1)) b->setChecked(true);
    SetToolVisible(ToolBar2, ToolButton5, false);
    SetToolVisible(ToolBar2, ToolButton16, false);
  }
  if (cl.ProjectGiven) ProjectDir = cl.ProjectDir;
  // The project dialog then skips its registry lookup.
  if (!cl.GameFolder.isEmpty() && frmSelectProject) frmSelectProject->Edit1->setText(cl.GameFolder);
}

void TForm1::FormShow() {
  if (FFormShowRan) return;
  FFormShowRan = true;
  // 1. The map area in the button face colour, the first kind selected.
  QPalette pal = ScrollBox2->palette();
  pal.setColor(QPalette::Window, palette().color(QPalette::Button));
  ScrollBox2->setPalette(pal);
  ScrollBox2->viewport()->setPalette(pal);
  ScrollBox2->viewport()->setBackgroundRole(QPalette::Window);
  ScrollBox2->viewport()->setAutoFillBackground(true);
  ComboBox1->setCurrentIndex(0);

  // 2. The project comes from the command line, if it names one.
  ProjectDir.clear();
  ApplyCommandLine(ParseCommandLine(FArguments));

  // A project named on the command line that is not there (a typing slip) is
  // not made up from nothing: the user picks or creates one instead.
  if (!ProjectDir.isEmpty() && !QFileInfo(ProjectDir).isDir()) {
    const QString missing = QDir::toNativeSeparators(QDir::cleanPath(ProjectDir));
    ProjectDir.clear();
    if (FLibraryOnly) {
      ReportError("No game data folder at " + missing + ": the folder does not exist.");
      close();
      return;
    }
    DialogService::instance().MessageBox(this, DialogService::Error,
                                         "No project at " + missing +
                                             ": the folder does not exist. Choose a project or create a new one.");
    // The dialog starts in the game folder the path names, when that one is there.
    const QString game = QFileInfo(QDir::cleanPath(missing)).path();
    if (frmSelectProject && frmSelectProject->Edit1->text().isEmpty() && QFileInfo(game + "/data").isDir())
      frmSelectProject->Edit1->setText(game);
  }

  // 3. Otherwise the user picks or creates one; without a project the program ends.
  if (ProjectDir.isEmpty()) {
    const bool ok = FAskProject ? FAskProject()
                                : (frmSelectProject && frmSelectProject->exec() == QDialog::Accepted);
    if (!ok) {
      close();
      return;
    }
  }

  // 4. The splash reports progress from here on.
  if (frmLogo) frmLogo->show();
  ContinueLoading();
  // The map has the keyboard from the start.
  if (FReady) FocusMapKeys();
}

void TForm1::ShowStatus(const QString &text) {
  if (frmLogo) frmLogo->ShowStatus(text);
}

// The game folder the project lies in: its help pages come first.
static QString GameFolder() { return DataDir.isEmpty() ? QString() : QDir(DataDir + "..").absolutePath(); }

// Without the help pages there is no completion, hint, colouring of function
// names nor help page: say so, and where the folder was looked for.
static QString MissingHelpText(const QString &docDir) {
  QString where;
  if (!QDir::isAbsolutePath(docDir)) {
    QStringList folders;
    for (const QString &f : ScriptHelpFolders(GameFolder())) folders << QDir::toNativeSeparators(QDir::cleanPath(f));
    where = " in " + folders.join(", ");
  }
  return "Script language help not found: no folder " + QDir::toNativeSeparators(docDir) + where +
         " (no completion, parameter hint nor help pages; /doc= names the folder)";
}

void TForm1::ContinueLoading() {
  // 5.
  FEmptyMap = TMap::CreateNew(std::string(), nullptr, 1, 1);
  if (frmCodeEdit) {
    // The placeholder map of a project without maps is never saved.
    frmCodeEdit->Links.ReadOnlyReason = [this, shared = frmCodeEdit->Links.ReadOnlyReason](const TBasicItem *element) {
      if (element && element == FEmptyMap.get()) return NoMapText();
      return shared ? shared(element) : QString();
    };
  }
  // 6.
  ProjectDir = IncludeTrailing(ProjectDir, QLatin1Char('/'));
  // 7. For a library-only start on the data folder this is that same folder.
  DataDir = QDir::cleanPath(QDir(ProjectDir).absoluteFilePath("../data")) + "/";
  if (FLibraryOnly && QDir::cleanPath(QDir(ProjectDir).absolutePath()) + "/" != DataDir) {
    // Shared elements written into a project's folder would replace its own.
    FLoadFailed = true;
    ReportError(QDir::toNativeSeparators(ProjectDir) +
                " is not the game's data folder: a library-only start (/game=) edits the shared library "
                "in the folder named data beside the projects.");
    close();
    return;
  }
  // 8. to 14. The data set. A step that fails leaves a half-loaded project,
  // which must never be saved over the files on disk.
  // The session lock and the recovery question come before anything is read;
  // a restore reads the autosave's files in place of the saved ones.
  if (!FAutosave) FAutosave = new TAutosave(*this);
  if (!FAutosave->Open()) {
    close();
    return;
  }
  const bool loaded = FAutosave->Load([this](const QString &defs, const QString &recoveredMaps) {
    ShowStatus("game data from " + QDir::toNativeSeparators(DataDir));
    if (FLibraryOnly) LoadingShared = false;
    LoadGameLibrary(FLibraryOnly ? defs : DataDir + "def/");
    ShowStatus("game data from " + QDir::toNativeSeparators(ProjectDir));
    if (!FLibraryOnly) LoadProjectDefs(defs);
    ShowStatus("maps " + QDir::toNativeSeparators(ProjectDir));
    ScanMaps(ProjectDir + "maps/", recoveredMaps);
  });
  if (!loaded) {
    FLoadFailed = true;
    close();
    return;
  }
  // 15. to 27. Each step reports its own failure; the editor goes on.
  Guard([this] { RefreshMapList(); });
  Guard([this] { tblMain.SetFiltered(true); });
  Guard([this] {
    ShowMap(FEmptyMap.get());
    FOpenGroup = 0;
  });
  Guard([this] { ApplyEditMode(); });
  Guard([] {
    if (frmCodeEdit) frmCodeEdit->RebuildNamesList();
  });
  Guard([this] { BuildPaletteImages(); });
  Guard([this] { ApplyZoomToLibraries(); });
  QString missingHelp;
  Guard([this, &missingHelp] {
    ShowStatus("help system");
    const QString help = ScriptHelpFolder(GameFolder());
    if (!QFileInfo(help).isDir()) missingHelp = MissingHelpText(DocDir);
    if (Form3) Form3->LoadCatalogue(help);
  });
  Guard([this] {
    if (!frmCodeEdit) return;
    frmCodeEdit->DockInto(Panel11);
    // The completion list floats over the map view and the code alike.
    frmCodeEdit->MoveCompletionInto(Panel9);
    connect(frmCodeEdit->ComboBox2, &QListWidget::itemDoubleClicked, this,
            [this] { Guard([this] { JumpToEventCell(); }); });
    frmCodeEdit->Links.PositionSuffix = [] { return PositionSuffix; };
    WatchCodeEditor();
  });
  Guard([this] {
    {
      const QSignalBlocker block(TabSet1);
      TabSet1->setCurrentIndex(std::clamp(FViewMode, 0, TabSet1->count() - 1));
    }
    TabSet1Change(TabSet1->currentIndex());
    FViewModeApplied = true;
  });
  SetCaptionActive(Panel8, false);
  SetCaptionActive(Panel12, false);
  if (frmLogo) frmLogo->hide();
  FAutosave->Loaded();
  FReady = true;
  Guard([this] { UpdateNoMapNotice(); });
  Guard([this] { ApplyConfiguration(); });
  UpdateStatusFields();
  // In pieces between events: the window takes input at once.
  Guard([this] { StartCheck(); });
  // Last, so that the first grid row's description does not cover it at once.
  if (!missingHelp.isEmpty()) StatusBar1->showMessage(missingHelp);
}
