/*
 * Drives the project-selection dialog through its slots the way a user would, and checks what it
 * lists, enables, stores and asks. Each test builds temporary game folders with GameFolder, fills
 * Edit1, and then calls the slots directly: BitBtn1Click (Open), FormShow, BitBtn2Click or
 * ListBox1DblClick (OK), BitBtn4Click (New) or BitBtn5Click (Browse). ScriptedDialogs queues the
 * answers for message, input and folder boxes and logs each box shown, so a test both scripts the
 * boxes and inspects them afterwards. The fixture resets the startup globals before and after each
 * test and holds a TempRegistry for the run.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>

#include "common/testsupport.h"
#include "defs/startupglobals.h"
#include "platform/registrystore.h"
#include "startup/tfrmselectproject.h"

namespace {
// A game folder: "data" plus the given projects.
class GameFolder {
public:
  // mkpath makes every missing parent, so "data/def" also makes "data", and each project gets a
  // "<name>.game" folder with "maps" inside; an empty list gives a game folder with no projects.
  explicit GameFolder(std::initializer_list<const char *> projects) {
    QDir(dir.path()).mkpath("data/def");
    for (const char *p : projects) QDir(dir.path()).mkpath(QString(p) + ".game/maps");
  }
  // The form with a trailing separator, which is what the dialog writes back into Edit1 and
  // stores; dir.path() is the form without it.
  QString path() const { return dir.path() + "/"; }
  // Owns the tree: the folder and everything made inside it go away when the GameFolder is
  // destroyed, so each tree lasts only for its test or block.
  QTemporaryDir dir;
};

// Row order as the dialog filled the list; tests sort the result wherever that order is not what
// they check.
QStringList Listed(const TfrmSelectProject &dlg) {
  QStringList out;
  for (int i = 0; i < dlg.ListBox1->count(); ++i) out << dlg.ListBox1->item(i)->text();
  return out;
}

class SelectProject : public ::testing::Test {
protected:
  // ProjectDir and the other startup globals live for the whole process, so each test starts from
  // their reset state and can use ProjectDir.isEmpty() as proof that nothing was chosen.
  void SetUp() override { ResetStartupGlobals(); }
  void TearDown() override {
    // Some tests point the program folder at temporary folders, which no longer exist once the
    // test ends; clearing it keeps them out of the next test.
    SetProgramDir(QString());
    ResetStartupGlobals();
  }
  TempRegistry reg;
};
}  // namespace

// An empty temporary folder has no "data" folder. Open refuses it with an error-icon box whose
// text is the path, with the separator added, followed by the fixed phrase, and New and OK stay
// disabled.
TEST_F(SelectProject, NotAMainGameFolderLeavesTheListEmpty) {
  QTemporaryDir notGame;
  ScriptedDialogs dlgs;
  dlgs->ExpectMessage(DialogService::Ok, " is not main game folder!");
  TfrmSelectProject dlg;
  dlg.Edit1->setText(notGame.path());
  dlg.BitBtn1Click();
  EXPECT_EQ(dlgs->Log().back().text, notGame.path() + "/ is not main game folder!");
  EXPECT_EQ(dlgs->Log().back().icon, DialogService::Error);
  EXPECT_EQ(dlg.ListBox1->count(), 0);
  EXPECT_FALSE(dlg.BitBtn4->isEnabled());
  EXPECT_FALSE(dlg.BitBtn2->isEnabled());
}

// Open lists each "*.game" entry, folder or plain file, by its name without the ending. "notes"
// lacks the ending and ".hidden.game" is not listed either.
TEST_F(SelectProject, OpenAddsTheSeparatorAndListsFoldersAndPlainFiles) {
  GameFolder game({"quest", "Beta"});
  WriteAllBytes(game.path() + "plain.game", "x");
  QDir(game.path()).mkpath(".hidden.game");
  QDir(game.path()).mkpath("notes");
  TfrmSelectProject dlg;
  dlg.Edit1->setText(game.dir.path());  // typed without the trailing separator
  dlg.BitBtn1Click();
  EXPECT_EQ(dlg.Edit1->text(), game.path());
  EXPECT_EQ(dlg.FGameDir, game.path());
  QStringList names = Listed(dlg);
  names.sort();
  EXPECT_EQ(names, QStringList({"Beta", "plain", "quest"}));
  EXPECT_TRUE(dlg.BitBtn4->isEnabled());
  EXPECT_FALSE(dlg.BitBtn2->isEnabled());  // nothing selected yet
  // OK is enabled only while a row is current.
  dlg.ListBox1->setCurrentRow(0);
  EXPECT_TRUE(dlg.BitBtn2->isEnabled());
  // Opening again clears the selection.
  dlg.BitBtn1Click();
  EXPECT_FALSE(dlg.BitBtn2->isEnabled());
}

// A double-click on a selected row acts as OK. ProjectDir is set to the game folder plus the
// project folder with a trailing separator, and the game folder is stored under zq7editor/gameDir.
// It is read back with "?" as the default, so a missing value fails the check.
TEST_F(SelectProject, OkSetsTheProjectAndRemembersTheGameFolder) {
  GameFolder game({"quest"});
  TfrmSelectProject dlg;
  dlg.Edit1->setText(game.path());
  dlg.BitBtn1Click();
  dlg.ListBox1->setCurrentRow(0);
  dlg.ListBox1DblClick();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(ProjectDir, game.path() + "quest.game/");
  EXPECT_EQ(RegistryStore().ReadString("zq7editor", "gameDir", "?"), game.path());
}

// "Crypt.GAME" is listed as "Crypt", so the ending matches in any case. OK must then open the
// folder as it is really named; the maps check below fails if a lower-case ".game" were appended
// instead.
TEST_F(SelectProject, OkOpensTheListedFolderWhateverTheCaseOfItsEnding) {
  GameFolder game({});
  QDir(game.path()).mkpath("Crypt.GAME/maps");
  TfrmSelectProject dlg;
  dlg.Edit1->setText(game.path());
  dlg.BitBtn1Click();
  ASSERT_EQ(Listed(dlg), QStringList({"Crypt"}));
  dlg.ListBox1->setCurrentRow(0);
  dlg.BitBtn2Click();
  EXPECT_EQ(ProjectDir, game.path() + "Crypt.GAME/");
  EXPECT_TRUE(QDir(ProjectDir + "maps").exists());
}

// With no row current, a double-click neither accepts the dialog nor sets ProjectDir.
TEST_F(SelectProject, DoubleClickWithoutSelectionDoesNothing) {
  GameFolder game({});
  TfrmSelectProject dlg;
  dlg.Edit1->setText(game.path());
  dlg.BitBtn1Click();
  dlg.ListBox1DblClick();
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  EXPECT_TRUE(ProjectDir.isEmpty());
}

// FormShow picks the starting folder in this order. With no registry values it takes the program
// folder; zq7run/gameDir overrides that; zq7editor/gameDir overrides both; text already in Edit1
// overrides all three. Each block makes a fresh dialog because the previous one has filled Edit1.
TEST_F(SelectProject, GameFolderComesFromEditorOverLauncherOverProgramFolder) {
  // Each folder holds one project named after it, so the listing shows which folder was opened.
  GameFolder programDir({"p"}), launcherDir({"l"}), editorDir({"e"});
  SetProgramDir(programDir.path());
  {
    TfrmSelectProject dlg;
    dlg.FormShow();
    EXPECT_EQ(dlg.Edit1->text(), programDir.path());
    EXPECT_EQ(Listed(dlg), QStringList({"p"}));
  }
  RegistryStore().WriteString("zq7run", "gameDir", launcherDir.path());
  {
    TfrmSelectProject dlg;
    dlg.FormShow();
    EXPECT_EQ(dlg.Edit1->text(), launcherDir.path());
  }
  RegistryStore().WriteString("zq7editor", "gameDir", editorDir.path());
  {
    TfrmSelectProject dlg;
    dlg.FormShow();
    EXPECT_EQ(dlg.Edit1->text(), editorDir.path());
  }
  {
    // A folder already in the box (from the command line) skips the registry.
    TfrmSelectProject dlg;
    // Typed without the separator. FormShow still opens this folder and lists "l", even though
    // zq7editor/gameDir names another one.
    dlg.Edit1->setText(launcherDir.dir.path());
    dlg.FormShow();
    EXPECT_EQ(dlg.Edit1->text(), launcherDir.path());
    EXPECT_EQ(Listed(dlg), QStringList({"l"}));
  }
}

// The program folder is prefix/bin. FormShow looks for a sample-game link in prefix/share/tarnvale
// and then beside the programs in bin. The three blocks put the link in share, then in bin, then
// remove it.
TEST_F(SelectProject, FirstStartProposesTheKitsSampleGameWithoutAnError) {
  // A fresh registry; the sample game lies beside the programs (linked there by
  // the build) or in the installed data folder.
  GameFolder sample({"quest"});
  QTemporaryDir programs;
  const QString prefix = programs.path() + "/prefix/";
  QDir().mkpath(prefix + "bin");
  QDir().mkpath(prefix + "share/tarnvale");
  SetProgramDir(prefix + "bin/");
  ScriptedDialogs dlgs;  // no question may come
  {
    // Installed: share/tarnvale/sample-game.
    ASSERT_TRUE(QFile::link(sample.dir.path(), prefix + "share/tarnvale/sample-game"));
    TfrmSelectProject dlg;
    dlg.FormShow();
    // The link is resolved: Edit1 holds the link target's canonical path with a separator added,
    // not the link's own path.
    EXPECT_EQ(dlg.Edit1->text(), QFileInfo(sample.dir.path()).canonicalFilePath() + "/");
    EXPECT_EQ(Listed(dlg), QStringList({"quest"}));
    // The warning label stays hidden when the folder shown is a game folder.
    EXPECT_TRUE(dlg.Label2->isHidden());
  }
  {
    // In the build tree it lies beside the programs.
    ASSERT_TRUE(QFile::remove(prefix + "share/tarnvale/sample-game"));
    ASSERT_TRUE(QFile::link(sample.dir.path(), prefix + "bin/sample-game"));
    TfrmSelectProject dlg;
    dlg.FormShow();
    EXPECT_EQ(Listed(dlg), QStringList({"quest"}));
  }
  {
    // No sample game: the program folder, which is no game folder. The dialog
    // says so quietly; the box comes only when the designer presses "&Open".
    ASSERT_TRUE(QFile::remove(prefix + "bin/sample-game"));
    TfrmSelectProject dlg;
    dlg.FormShow();
    EXPECT_EQ(dlg.Edit1->text(), prefix + "bin/");
    EXPECT_EQ(dlg.ListBox1->count(), 0);
    // Without a sample game, the problem is shown in Label2 instead of a message box. The log
    // stays empty until Open is pressed, and then holds exactly one box.
    EXPECT_FALSE(dlg.Label2->isHidden());
    EXPECT_TRUE(dlg.Label2->text().contains(" is not main game folder!"));
    EXPECT_TRUE(dlgs->Log().empty());
    dlgs->ExpectMessage(DialogService::Ok, " is not main game folder!");
    dlg.BitBtn1Click();
    EXPECT_EQ(dlgs->Log().size(), 1u);
  }
}

TEST_F(SelectProject, BrowseChoosesTheGameFolderAndListsIt) {
  GameFolder game({"quest", "other"}), start({"s"});
  ScriptedDialogs dlgs;
  TfrmSelectProject dlg;
  dlg.Edit1->setText(start.path());
  dlg.FormShow();
  // The button needs a caption that reads "Browse..." once its '&' mnemonic marker is removed, and
  // an accessible name as well.
  EXPECT_FALSE(dlg.BitBtn5->text().isEmpty());
  EXPECT_EQ(dlg.BitBtn5->text().remove('&'), "Browse...");
  EXPECT_FALSE(dlg.BitBtn5->accessibleName().isEmpty());
  // Cancelled: nothing changes.
  dlgs->Expect({DialogService::Directory, DialogService::Ok, false});
  dlg.BitBtn5Click();
  EXPECT_EQ(dlg.Edit1->text(), start.path());
  EXPECT_EQ(dlgs->Log().back().text, start.path());  // the chooser opens on the folder in the box
  // Chosen: the folder is opened at once.
  dlgs->Expect({DialogService::Directory, DialogService::Ok, true, game.dir.path()});
  dlg.BitBtn5Click();
  EXPECT_EQ(dlg.Edit1->text(), game.path());
  QStringList names = Listed(dlg);
  names.sort();
  EXPECT_EQ(names, QStringList({"other", "quest"}));
  EXPECT_TRUE(dlg.BitBtn4->isEnabled());
}

// New asks for a name under the caption "New project" and creates "<name>.game" with maps, def and
// the images subfolders, but no files. It accepts with ProjectDir lacking the trailing separator
// that OK adds, and it leaves zq7editor/gameDir unwritten.
TEST_F(SelectProject, NewCreatesTheProjectFoldersWithoutTrailingSeparator) {
  GameFolder game({});
  TfrmSelectProject dlg;
  dlg.Edit1->setText(game.path());
  dlg.BitBtn1Click();
  ScriptedDialogs dlgs;
  dlgs->ExpectInput(true, "Dungeon", "Enter project name : ");
  dlg.BitBtn4Click();
  EXPECT_EQ(dlgs->Log().back().caption, "New project");
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_EQ(ProjectDir, game.path() + "Dungeon.game");
  for (const char *sub : {"maps", "def", "images", "images/backgrounds", "images/items",
                          "images/objects", "images/textures", "images/monsters"})
    EXPECT_TRUE(QDir(game.path() + "Dungeon.game/" + sub).exists()) << sub;
  EXPECT_TRUE(QDir(game.path() + "Dungeon.game").entryList(QDir::Files).isEmpty());
  // "New" does not remember the game folder.
  EXPECT_FALSE(RegistryStore().ValueExists("zq7editor", "gameDir"));
}

// An empty name is not refused: the project folder is ".game" itself, with the full subfolder
// tree.
TEST_F(SelectProject, EmptyNameCreatesDotGame) {
  GameFolder game({});
  TfrmSelectProject dlg;
  dlg.Edit1->setText(game.path());
  dlg.BitBtn1Click();
  ScriptedDialogs dlgs;
  dlgs->ExpectInput(true, "");
  dlg.BitBtn4Click();
  EXPECT_EQ(ProjectDir, game.path() + ".game");
  EXPECT_TRUE(QDir(game.path() + ".game/images/monsters").exists());
}

// An existing name gives an error box naming the project and adds nothing inside it. A cancelled
// input box then creates nothing, so neither "quest.game/def" nor "ignored.game" appears.
TEST_F(SelectProject, NewRefusesAnExistingProjectAndCancelChangesNothing) {
  GameFolder game({"quest"});
  TfrmSelectProject dlg;
  dlg.Edit1->setText(game.path());
  dlg.BitBtn1Click();
  ScriptedDialogs dlgs;
  dlgs->ExpectInput(true, "quest");
  dlgs->ExpectMessage(DialogService::Ok, "Project quest already exists!");
  dlg.BitBtn4Click();
  EXPECT_EQ(dlgs->Log().back().icon, DialogService::Error);
  dlgs->ExpectInput(false, "ignored");
  dlg.BitBtn4Click();
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  EXPECT_TRUE(ProjectDir.isEmpty());
  EXPECT_FALSE(QDir(game.path() + "quest.game/def").exists());
  EXPECT_FALSE(QDir(game.path() + "ignored.game").exists());
}

// Each name holds a slash or a backslash. Each is refused with an error box before any folder is
// made, and SCOPED_TRACE names the input in any failure. Afterwards the game folder still holds
// only "data".
TEST_F(SelectProject, NewRefusesNamesWithFolderSeparators) {
  GameFolder game({});
  TfrmSelectProject dlg;
  dlg.Edit1->setText(game.path());
  dlg.BitBtn1Click();
  ScriptedDialogs dlgs;
  for (const char *name : {"../outside", "sub/inner", "..\\win"}) {
    SCOPED_TRACE(name);
    dlgs->ExpectInput(true, name);
    dlgs->ExpectMessage(DialogService::Ok, "must not contain");
    dlg.BitBtn4Click();
    EXPECT_EQ(dlgs->Log().back().icon, DialogService::Error);
    EXPECT_NE(dlg.result(), QDialog::Accepted);
    EXPECT_TRUE(ProjectDir.isEmpty());
  }
  EXPECT_FALSE(QDir(game.dir.path() + "/../outside.game").exists());
  EXPECT_FALSE(QDir(game.path() + "sub").exists());
  EXPECT_EQ(QDir(game.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList({"data"}));
}

// Creating the folder fails. The message box must contain the name itself, and the dialog stays
// unaccepted with ProjectDir empty.
TEST_F(SelectProject, FolderThatCannotBeCreatedReportsTheSystemError) {
  GameFolder game({});
  TfrmSelectProject dlg;
  dlg.Edit1->setText(game.path());
  dlg.BitBtn1Click();
  ScriptedDialogs dlgs;
  const QString longName(300, QChar('n'));  // longer than a file name may be
  dlgs->ExpectInput(true, longName);
  dlgs->ExpectMessage(DialogService::Ok, longName);
  dlg.BitBtn4Click();
  EXPECT_NE(dlg.result(), QDialog::Accepted);
  EXPECT_TRUE(ProjectDir.isEmpty());
}
