// The main window's show handler up to the moment the project is known and the
// splash window is up, and the command line it applies.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QScrollArea>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>

#include "defs/startupglobals.h"
#include "mainwindow/tform1.h"
#include "startup/commandline.h"
#include "startup/editorwindows.h"
#include "startup/tfrmlogo.h"
#include "startup/tfrmselectproject.h"

void TForm1::ApplyCommandLine(const TCommandLine &cl) {
  if (cl.Develop && frmLogo) frmLogo->SetStayOnTop(false);
  if (cl.DocGiven) DocDir = cl.DocDir;
  if (cl.LibraryOnly) {
    // Library-only start: the window never leaves Lib mode.
    EditorMode = 2;
    ComboBox1->setCurrentIndex(1);
    if (QAbstractButton *b = FKindButtons->button(1)) b->setChecked(true);
    ToolButton16->setChecked(true);
    ToolButton5->setVisible(false);
    ToolButton16->setVisible(false);
  }
  if (cl.ProjectGiven) ProjectDir = cl.ProjectDir;
  // The project dialog then skips its registry lookup.
  if (!cl.GameFolder.isEmpty() && frmSelectProject) frmSelectProject->Edit1->setText(cl.GameFolder);
}

void TForm1::FormShow() {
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
}

void TForm1::ContinueLoading() {
  // Nothing is loaded yet. The window still takes its stored view page and the
  // configuration, so that both survive a run unchanged; the splash stays up a
  // moment so that it is seen, then gives way to the main window.
  TabSet1->setCurrentIndex(std::clamp(FViewMode, 0, TabSet1->count() - 1));
  TabSet1Change(TabSet1->currentIndex());
  FViewModeApplied = true;
  ApplyConfiguration();
  if (!frmLogo) return;
  if (FSplashDelayMs <= 0) {
    frmLogo->hide();
    return;
  }
  QTimer::singleShot(FSplashDelayMs, frmLogo, [] {
    if (frmLogo) frmLogo->hide();
  });
}
