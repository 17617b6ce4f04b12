/*
 * Exercises the main editor window TForm1 and the windows created with it. It covers the layout
 * read from and written to the registry under "zq7editor", the view pages and their splitter, and
 * the start that takes a project, library folder or game folder from the arguments. It also covers
 * how the configuration dialog takes effect, plus the splash form, the expanded-edit dialog and
 * the first-start geometry. The MainWindow fixture resets the startup and palette globals around
 * each test and destroys the editor windows at the end. Blocking dialogs are driven by replacing
 * FAskProject, by ScriptedDialogs expectations, or by QTimer::singleShot callbacks that run once a
 * modal loop starts.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTabBar>
#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QFontMetrics>
#include <QTableView>

#include "common/testsupport.h"
#include "defs/startupglobals.h"
#include "mainwindow/tdm.h"
#include "mainwindow/tform1.h"
#include "mainwindow/tform2.h"
#include "mainwindow/tfrmexpandededit.h"
#include "platform/registrystore.h"
#include "script/tform3.h"
#include "script/tfrmcodeedit.h"
#include "script/tfrmparamedit.h"
#include "startup/editorwindows.h"
#include "startup/tfrmconfig.h"
#include "startup/tfrmlogo.h"
#include "startup/tfrmselectproject.h"
#include "world/mappalette.h"

namespace {
class MainWindow : public ::testing::Test {
protected:
  // Globals such as MapZoom, ProjectDir and EditorMode are set by the windows; resetting them
  // keeps one test from seeing another's values.
  void SetUp() override {
    ResetStartupGlobals();
    ResetPaletteGlobals();
  }
  // The windows are destroyed before the globals are reset, so values they change while closing
  // are cleared too.
  void TearDown() override {
    DestroyEditorWindows();
    ResetStartupGlobals();
    ResetPaletteGlobals();
  }
  // Gives each test a registry of its own; the RegistryStore objects in these tests read and write
  // it.
  TempRegistry reg;
};

// Registry key under which the main window keeps its layout and view settings.
const QString kEditor = "zq7editor";
}  // namespace

// With nothing stored, the form takes its designed size, position and panel sizes, and zoom 3 is
// set in both the spin edit and the MapZoom global.
TEST_F(MainWindow, DefaultsWithoutRegistry) {
  TForm1 form;
  EXPECT_EQ(form.windowTitle(), "Tarnvale Game Editor - v0.9");
  EXPECT_EQ(form.size(), QSize(751, 576));
  EXPECT_EQ(form.pos(), QPoint(266, 158));
  EXPECT_EQ(form.FPaleteWidth, 233);
  EXPECT_EQ(form.FPropertiesWidth, 186);
  EXPECT_EQ(form.FPropertiesHeight, 149);
  EXPECT_EQ(form.FCodeEditHeight, 0);
  EXPECT_EQ(form.FViewMode, 0);
  EXPECT_TRUE(form.Paintfloors1->isChecked());
  EXPECT_FALSE(form.NoFloors);
  EXPECT_EQ(form.SpinEdit1->value(), 3);
  EXPECT_EQ(MapZoom, 3);
}

// Each value is read as an integer string: "wide" and " 10" fall back to the defaults 576 and 266,
// "-20" is accepted, and zoom 9 is held to 6 by the spin edit's maximum, which MapZoom then
// follows.
TEST_F(MainWindow, ReadsStoredValuesAndDefaultsForUnreadableOnes) {
  {
    RegistryStore r;
    r.WriteString(kEditor, "width", "900");
    r.WriteString(kEditor, "height", "wide");  // not a number
    r.WriteString(kEditor, "left", " 10");     // blanks make it unreadable
    r.WriteString(kEditor, "top", "-20");
    r.WriteString(kEditor, "paleteWidth", "300");
    r.WriteString(kEditor, "codeEdit", "240");
    r.WriteString(kEditor, "viewMode", "2");
    r.WriteString(kEditor, "floors", "0");
    r.WriteString(kEditor, "zoom", "9");  // the spin edit's bound
  }
  TForm1 form;
  EXPECT_EQ(form.size(), QSize(900, 576));
  EXPECT_EQ(form.pos(), QPoint(266, -20));
  EXPECT_EQ(form.FPaleteWidth, 300);
  EXPECT_EQ(form.FCodeEditHeight, 240);
  EXPECT_EQ(form.FViewMode, 2);
  EXPECT_FALSE(form.Paintfloors1->isChecked());
  EXPECT_TRUE(form.NoFloors);
  EXPECT_EQ(form.SpinEdit1->value(), 6);
  EXPECT_EQ(MapZoom, 6);
}

// Leaving the block destroys the form, which writes every layout value; untouched ones are written
// as their defaults (186, 149, 0), and the unticked floors option as "0".
TEST_F(MainWindow, DestructionWritesTheLayout) {
  {
    TForm1 form;
    form.resize(800, 600);
    form.move(40, 50);
    form.SpinEdit1->setValue(5);
    form.Paintfloors1->trigger();  // untick
    form.FPaleteWidth = 210;
  }
  RegistryStore r;
  EXPECT_EQ(r.ReadString(kEditor, "width", "?"), "800");
  EXPECT_EQ(r.ReadString(kEditor, "height", "?"), "600");
  EXPECT_EQ(r.ReadString(kEditor, "left", "?"), "40");
  EXPECT_EQ(r.ReadString(kEditor, "top", "?"), "50");
  EXPECT_EQ(r.ReadString(kEditor, "paleteWidth", "?"), "210");
  EXPECT_EQ(r.ReadString(kEditor, "propertiesWidth", "?"), "186");
  EXPECT_EQ(r.ReadString(kEditor, "propertiesHeight", "?"), "149");
  EXPECT_EQ(r.ReadString(kEditor, "codeEdit", "?"), "0");
  EXPECT_EQ(r.ReadString(kEditor, "viewMode", "?"), "0");
  EXPECT_EQ(r.ReadString(kEditor, "floors", "?"), "0");
  EXPECT_EQ(r.ReadString(kEditor, "zoom", "?"), "5");
}

// The properties panel and code editor are only sized once a project is shown, so until then their
// stored values must be written back unchanged; here an empty project is loaded and the "Both"
// page (index 2) is checked.
TEST_F(MainWindow, ValuesOfPanelsNotYetFilledComeBackUnchanged) {
  {
    RegistryStore r;
    r.WriteString(kEditor, "propertiesWidth", "250");
    r.WriteString(kEditor, "propertiesHeight", "120");
    r.WriteString(kEditor, "codeEdit", "300");
    r.WriteString(kEditor, "viewMode", "2");
    r.WriteString(kEditor, "height", "800");
  }
  ScriptedDialogs dialogs;
  CreateEditorWindows();
  // Returning true without showing the dialog lets the start go on with the project given in
  // FArguments.
  Form1->FAskProject = [] { return true; };
  // An empty project: its folder is there, nothing in it.
  QTemporaryDir folder;
  ASSERT_TRUE(QDir(folder.path()).mkpath("some.game"));
  Form1->FArguments = {folder.path() + "/some.game"};
  // A zero splash delay keeps the test from waiting on the logo form.
  Form1->FSplashDelayMs = 0;
  Form1->show();
  Form1->FormShow();
  // The "Both" page with the remembered visual height.
  EXPECT_EQ(Form1->TabSet1->currentIndex(), 2);
  EXPECT_TRUE(Form1->Panel10->isVisible());
  EXPECT_TRUE(Form1->Panel11->isVisible());
  EXPECT_EQ(Form1->Splitter4->sizes().value(0), 300);
  EXPECT_EQ(Form1->Panel1->width(), 250);
  EXPECT_EQ(Form1->Panel2->height(), 120);
  // Showing the empty map filled the grid, which changes nothing: closing asks nothing.
  Form1->close();
  DestroyEditorWindows();
  RegistryStore r;
  EXPECT_EQ(r.ReadString(kEditor, "propertiesWidth", "?"), "250");
  EXPECT_EQ(r.ReadString(kEditor, "propertiesHeight", "?"), "120");
  EXPECT_EQ(r.ReadString(kEditor, "codeEdit", "?"), "300");
  EXPECT_EQ(r.ReadString(kEditor, "viewMode", "?"), "2");
}

// A stored height of 10 is raised to 30 on the "Both" page; a 170-pixel drag of the splitter
// handle is stored in FCodeEditHeight and restored after switching to the other pages and back.
TEST_F(MainWindow, BothViewKeepsAtLeastThirtyPixelsAndRemembersTheSplitter) {
  RegistryStore().WriteString(kEditor, "codeEdit", "10");
  TForm1 form;
  form.show();
  form.TabSet1->setCurrentIndex(2);
  EXPECT_EQ(form.Splitter4->sizes().value(0), 30);
  // Drag the handle down, as the user would.
  QSplitterHandle *handle = form.Splitter4->handle(1);
  const QPointF at(handle->width() / 2.0, handle->height() / 2.0);
  // Events go straight to the handle, so no real mouse is needed; mapToGlobal supplies the screen
  // position that QMouseEvent takes.
  auto send = [&](QEvent::Type type, QPointF local, Qt::MouseButtons buttons) {
    QMouseEvent e(type, local, handle->mapToGlobal(local), Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(handle, &e);
  };
  send(QEvent::MouseButtonPress, at, Qt::LeftButton);
  send(QEvent::MouseMove, at + QPointF(0, 170), Qt::LeftButton);
  send(QEvent::MouseButtonRelease, at + QPointF(0, 170), Qt::NoButton);
  const int dragged = form.Panel10->height();
  EXPECT_GT(dragged, 150);
  EXPECT_EQ(form.FCodeEditHeight, dragged);
  form.TabSet1->setCurrentIndex(0);
  EXPECT_FALSE(form.Panel11->isVisible());
  form.TabSet1->setCurrentIndex(1);
  EXPECT_FALSE(form.Panel10->isVisible());
  form.TabSet1->setCurrentIndex(2);
  EXPECT_EQ(form.Splitter4->sizes().value(0), dragged);
}

// CreateEditorWindows fills the global window pointers, all ten of which are checked before any is
// used; dm holds four images, and index 9, past them, gives a null image.
TEST_F(MainWindow, WindowsAreCreatedWithTheirCaptions) {
  CreateEditorWindows();
  ASSERT_TRUE(Form1 && dm && frmSelectProject && frmExpandedEdit && Form2 && Form3 && frmCodeEdit &&
              frmLogo && frmConfig && frmParamEdit);
  EXPECT_EQ(Form1->windowTitle(), "Tarnvale Game Editor - v0.9");
  EXPECT_EQ(frmSelectProject->windowTitle(), "Select project");
  EXPECT_EQ(frmExpandedEdit->windowTitle(), "Expanded edit");
  EXPECT_EQ(Form2->windowTitle(), "Select replace");
  EXPECT_EQ(Form3->windowTitle(), "ZQ7Lang help");
  EXPECT_EQ(frmCodeEdit->windowTitle(), "Code editor");
  EXPECT_EQ(frmConfig->windowTitle(), "Configuration");
  EXPECT_EQ(frmParamEdit->windowTitle(), "Parameters editor");
  EXPECT_EQ(dm->ImageList1.size(), 4u);
  EXPECT_FALSE(dm->Image(0).isNull());
  EXPECT_TRUE(dm->Image(9).isNull());
  // Nothing but the main window is shown by creation.
  for (QWidget *w : QApplication::topLevelWidgets())
    EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
}

// Of the two ".game" arguments the later one, b.game, is taken, so FAskProject is never called;
// "/DEVELOP" in upper case is ignored and the mode stays Edit, where the logo form is not kept on
// top.
TEST_F(MainWindow, ShowHandlerTakesTheProjectFromTheCommandLine) {
  CreateEditorWindows();
  int asked = 0;
  Form1->FAskProject = [&] {
    ++asked;
    return true;
  };
  Form1->FSplashDelayMs = 0;
  QTemporaryDir folder;
  const QString g = folder.path() + "/g";
  ASSERT_TRUE(QDir(g).mkpath("a.game") && QDir(g).mkpath("b.game"));
  Form1->FArguments = {"/doc=/opt/help", g + "/a.game", "/DEVELOP", g + "/b.game"};
  Form1->FormShow();
  EXPECT_EQ(asked, 0);
  EXPECT_EQ(ProjectDir, g + "/b.game/");  // the load driver adds the separator
  EXPECT_EQ(DocDir, "/opt/help");
  EXPECT_EQ(EditorMode, TEditorMode::Edit);
  EXPECT_FALSE(frmLogo->windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_FALSE(frmLogo->isVisible());  // nothing to load yet
}

// "/game=" switches to library mode; the later b.game becomes the project but is refused with the
// expected message, and the window still shows the Lib state: combo index 1, ToolButton6 checked,
// ToolButton5 and ToolButton16 hidden, logo on top.
TEST_F(MainWindow, LibraryOnlyStartStaysInLibMode) {
  ScriptedDialogs dialogs;
  // The later project argument is no data folder: the start is refused.
  dialogs->ExpectMessage(DialogService::Ok, "is not the game's data folder");
  CreateEditorWindows();
  Form1->FSplashDelayMs = 0;
  QTemporaryDir folder;
  const QString g = folder.path() + "/g";
  ASSERT_TRUE(QDir(g).mkpath("data") && QDir(g).mkpath("b.game"));
  Form1->FArguments = {"/game=" + g + "/data/", g + "/b.game"};
  Form1->show();
  Form1->FormShow();
  EXPECT_EQ(EditorMode, TEditorMode::Lib);
  EXPECT_EQ(ProjectDir, g + "/b.game/");  // the load driver adds the separator
  EXPECT_EQ(Form1->ComboBox1->currentIndex(), 1);
  EXPECT_TRUE(Form1->ToolButton6->isChecked());
  EXPECT_FALSE(Form1->ToolButton5->isVisible());
  EXPECT_FALSE(Form1->ToolButton16->isVisible());
  EXPECT_TRUE(frmLogo->windowFlags() & Qt::WindowStaysOnTopHint);
}

// A plain folder argument becomes the project dialog's folder with a trailing slash; only "first"
// is listed, without its ".game" extension, and "data" is not. Returning false ends the start
// without storing "gameDir".
TEST_F(MainWindow, GameFolderArgumentOpensTheProjectDialogThere) {
  QTemporaryDir game;
  QDir(game.path()).mkpath("data");
  QDir(game.path()).mkpath("first.game");
  CreateEditorWindows();
  QStringList listed;
  Form1->FAskProject = [&] {
    frmSelectProject->FormShow();
    for (int i = 0; i < frmSelectProject->ListBox1->count(); ++i)
      listed << frmSelectProject->ListBox1->item(i)->text();
    return false;
  };
  Form1->FArguments = {game.path()};
  Form1->show();
  Form1->FormShow();
  EXPECT_EQ(frmSelectProject->Edit1->text(), game.path() + "/");
  EXPECT_EQ(listed, QStringList({"first"}));
  // Without a project the main window closes (which ends the program).
  EXPECT_FALSE(Form1->isVisible());
  EXPECT_FALSE(RegistryStore().ValueExists(kEditor, "gameDir"));
}

// Ending in the dialog must not overwrite the stored view page with the default 0 when the windows
// are destroyed.
TEST_F(MainWindow, StartEndedInTheProjectDialogKeepsTheStoredViewPage) {
  RegistryStore().WriteString(kEditor, "viewMode", "2");
  CreateEditorWindows();
  Form1->FAskProject = [] { return false; };  // "Exit"
  Form1->show();
  Form1->FormShow();
  EXPECT_FALSE(Form1->isVisible());
  DestroyEditorWindows();
  EXPECT_EQ(RegistryStore().ReadString(kEditor, "viewMode", "?"), "2");
}

// applyWith schedules the dialog's changes and Ok click to run once its modal loop has started,
// then opens it through Editorconfig1Click, which returns after the click. Slider value 30 becomes
// a 3000 ms interval.
TEST_F(MainWindow, ConfigurationReachesTheCodeEditor) {
  CreateEditorWindows();
  auto applyWith = [](bool brackets, int delay) {
    QTimer::singleShot(0, frmConfig, [=] {
      frmConfig->CheckBox3->setChecked(brackets);
      frmConfig->TrackBar1->setValue(delay);
      frmConfig->BitBtn1->click();
    });
    Form1->Editorconfig1Click();
  };
  applyWith(false, 0);
  EXPECT_FALSE(frmCodeEdit->AddBrackets);
  EXPECT_EQ(frmCodeEdit->Timer1->interval(), 0);
  // Interval 0 means the list never opens by itself: the timer stays stopped.
  EXPECT_FALSE(frmCodeEdit->Timer1->isActive());
  applyWith(true, 30);
  EXPECT_TRUE(frmCodeEdit->AddBrackets);
  EXPECT_EQ(frmCodeEdit->Timer1->interval(), 3000);
}

// With the defaults, DirectDraw is off and icons are 32x32; BitBtn2 (Cancel) changes neither,
// while BitBtn1 (Ok) applies CheckBox1 to DirectDraw, CheckBox2 off to 16x16 icons and CheckBox4
// off to ImagePreview. ToolButton6 stays at least 22 pixels high with the smaller icons.
TEST_F(MainWindow, ConfigurationOkAppliesAndCancelDoesNot) {
  CreateEditorWindows();
  Form1->ApplyConfiguration();
  EXPECT_FALSE(DirectDraw);
  EXPECT_EQ(Form1->ToolBar2->iconSize(), QSize(32, 32));
  QTimer::singleShot(0, frmConfig, [] {
    frmConfig->CheckBox1->setChecked(true);
    frmConfig->CheckBox2->setChecked(false);
    frmConfig->BitBtn2->click();
  });
  Form1->Editorconfig1Click();
  EXPECT_FALSE(DirectDraw);
  EXPECT_EQ(Form1->ToolBar2->iconSize(), QSize(32, 32));
  QTimer::singleShot(0, frmConfig, [] {
    frmConfig->CheckBox1->setChecked(true);
    frmConfig->CheckBox2->setChecked(false);
    frmConfig->CheckBox4->setChecked(false);
    frmConfig->BitBtn1->click();
  });
  Form1->Editorconfig1Click();
  EXPECT_TRUE(DirectDraw);
  EXPECT_FALSE(ImagePreview);
  EXPECT_EQ(Form1->ToolBar2->iconSize(), QSize(16, 16));
  EXPECT_GE(Form1->ToolButton6->height(), 22);
}

// ShowStatus puts a fixed prefix before the given text. ShowAbout is modal, so the scheduled
// callback checks the about look (button shown, label hidden, memo disabled) and closes it with
// BitBtn1; the next ordinary show has the status look again.
TEST(TfrmLogo, StatusLineAndLooks) {
  TfrmLogo logo;
  EXPECT_EQ(logo.size(), QSize(526, 279));
  EXPECT_EQ(logo.Label1->text(), "Initializing ...");
  logo.ShowStatus("game data from /g/data/");
  EXPECT_EQ(logo.Label1->text(), "Loding & initializing game data from /g/data/");
  logo.show();
  EXPECT_TRUE(logo.Label1->isVisible());
  EXPECT_FALSE(logo.BitBtn1->isVisible());
  logo.hide();
  QTimer::singleShot(0, &logo, [&] {
    EXPECT_FALSE(logo.Label1->isVisible());
    EXPECT_TRUE(logo.BitBtn1->isVisible());
    EXPECT_FALSE(logo.Memo1->isEnabled());
    logo.BitBtn1->click();
  });
  logo.ShowAbout();
  // The about look lasts for one showing only.
  EXPECT_FALSE(logo.FAboutMode);
  logo.show();
  EXPECT_TRUE(logo.Label1->isVisible());
  EXPECT_FALSE(logo.BitBtn1->isVisible());
}

// Execute returns the memo's text even when the dialog is rejected; appendPlainText puts "more" on
// a new line.
TEST(TfrmExpandedEdit, ReturnsTheMemoTextHoweverItCloses) {
  TfrmExpandedEdit dlg;
  QTimer::singleShot(0, &dlg, [&] {
    dlg.Memo1->appendPlainText("more");
    dlg.reject();
  });
  EXPECT_EQ(dlg.Execute("line"), "line\nmore");
}

// When 80% of the available area is at least the design size both ways, the window takes that 80%,
// centred: 1600x1000 gives 1280x800 at (160, 100), and 1920x1050 starting at y 30 gives 1536x840
// at (192, 30 + 105). Otherwise the design rectangle is kept: in 800x800, 640 is less than 751
// across; in 1024x600, 480 is less than 576 down.
TEST(FirstStart, TheWindowTakesMostOfALargeScreenCentred) {
  const QRect designed(266, 158, 751, 576);
  const struct {
    QRect available;
    QRect expect;
  } cases[] = {
      {QRect(0, 0, 1600, 1000), QRect(160, 100, 1280, 800)},
      {QRect(0, 30, 1920, 1050), QRect(192, 135, 1536, 840)},
      {QRect(0, 0, 800, 600), designed},   // the design already fills it
      {QRect(0, 0, 800, 800), designed},   // filled across
      {QRect(0, 0, 1024, 600), designed},  // filled from top to bottom
  };
  for (const auto &c : cases)
    EXPECT_EQ(TForm1::FirstStartGeometry(c.available, designed), c.expect) << c.available.width();
}

// The starting width of the properties panel must fit the longer of two names, each with three
// leading blanks, plus a value as wide as "1monsterDef", all in the grid's font.
TEST_F(MainWindow, TheFirstStartPanelReadsTheLongestNames) {
  TForm1 form;
  const QFontMetrics fm(form.XDBGrid1->font());
  const int names = std::max(fm.horizontalAdvance("   destroyable"), fm.horizontalAdvance("   1monsterDef"));
  // Room for the name column and a value as long as a monster definition's name.
  EXPECT_GE(form.StartPropertiesWidth(), names + fm.horizontalAdvance("1monsterDef"));
}

// A ".game" path that does not exist is reported with native separators. The project dialog then
// opens once, in the path's parent folder without a trailing slash; nothing is created, the window
// is not ready, and every scripted message has been used.
TEST_F(MainWindow, AProjectPathThatIsNotThereOpensTheProjectDialogInstead) {
  ScriptedDialogs dialogs;
  QTemporaryDir game;
  ASSERT_TRUE(QDir(game.path()).mkpath("data"));
  const QString typo = game.path() + "/qeust.game";
  dialogs->ExpectMessage(DialogService::Ok, "No project at " + QDir::toNativeSeparators(typo) + ": the folder does not exist");
  CreateEditorWindows();
  int asked = 0;
  QString dialogFolder;
  Form1->FAskProject = [&] {
    ++asked;
    dialogFolder = frmSelectProject->Edit1->text();
    return false;
  };
  Form1->FArguments = {typo};
  Form1->show();
  Form1->FormShow();
  EXPECT_EQ(asked, 1);
  // The dialog starts in the game folder the path named.
  EXPECT_EQ(dialogFolder, game.path());
  EXPECT_FALSE(QFileInfo::exists(typo));
  EXPECT_FALSE(Form1->FReady);
  EXPECT_TRUE(dialogs->Pending().empty());
}
