// The "Help" menu: "Editor manual" (F1) opens the designer's manual at the chapter
// of the part of the window that has the keyboard.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QScrollArea>
#include <QTableView>
#include <QTreeWidget>

#include "defs/startupglobals.h"
#include "mainwindow/tform1.h"
#include "mainwindow/tmanualwindow.h"
#include "mainwindow/tminimapdock.h"
#include "mainwindow/tproblemsdock.h"
#include "script/tfrmcodeedit.h"
#include "windows/editorwindows.h"

void TForm1::BuildHelpMenu() {
  // "About" stays the last entry of the bar, a command of its own.
  Help1 = new QMenu("&Help", this);
  menuBar()->insertMenu(About1, Help1);
  Editormanual1 = Help1->addAction("Editor manual");
  Editormanual1->setShortcut(QKeySequence(Qt::Key_F1));
  Editormanual1->setShortcutContext(Qt::WindowShortcut);
  addAction(Editormanual1);  // the key works while the menu is closed
  connect(Editormanual1, &QAction::triggered, this, [this] { Guard([this] { Editormanual1Click(); }); });
}

QString TForm1::ManualChapter() const {
  const QWidget *focus = QApplication::focusWidget();
  auto within = [focus](const QWidget *part) { return focus && part && (focus == part || part->isAncestorOf(focus)); };
  // The code editor docked into Panel11 (or floating as its own window).
  if (within(Panel11) || (frmCodeEdit && within(frmCodeEdit))) return QStringLiteral("events");
  if (within(XDBGrid1)) return QStringLiteral("properties");
  if (within(FProblemsDock)) return QStringLiteral("problems");
  if (within(FOverview)) return QStringLiteral("overview");
  if (EditorMode == TEditorMode::Lib) return QStringLiteral("libraries");
  // The browser holds the map's keys while a map is shown; the canvas is the map.
  if ((within(TreeView1) || within(ScrollBox2)) && EditableMap()) return QStringLiteral("painting");
  return QStringLiteral("window");
}

void TForm1::Editormanual1Click() {
  if (!FManual) FManual = new TManualWindow(this);
  FManual->ShowChapter(ManualChapter());
}
