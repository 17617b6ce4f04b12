// The launcher with the machine's real Java runtime and a test game of ours, built
// here into zq7.jar with javac and jar.
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cstdio>
#include <memory>

#include "launcher/consolewindow.h"
#include "launcher/launchersettings.h"
#include "launcher/ptyconsole.h"
#include "launcher/tform1.h"
#include "launchertest.h"
#include "platform/registrystore.h"
#include "common/testsupport.h"

using namespace launcher;

namespace {

// The last memo line when the game ends without reporting its start.
const QString Finished = QString("Game finished. If game not runned correctly send text of this screen to ") +
                         LauncherSettings::SupportContact + "!";

class GameRun : public ::testing::Test {
protected:
  // Runs once for the suite; when a tool is missing it returns with SJar and SError empty, and
  // each SetUp skips.
  static void SetUpTestSuite() {
    const QString java = QStandardPaths::findExecutable("java");
    const QString javac = QStandardPaths::findExecutable("javac");
    const QString jar = QStandardPaths::findExecutable("jar");
    if (java.isEmpty() || javac.isEmpty() || jar.isEmpty()) return;
    // The runtime's home: bin/java with its links resolved, less "/bin/java".
    SJavaHome = QFileInfo(QFileInfo(java).canonicalFilePath()).dir().absolutePath();
    SJavaHome.chop(4);
    // Every test runs in its own process: the archive is built once into the build
    // tree and renamed into place, so parallel runs never see half of it.
    const QString src = QStringLiteral(ZQ7_SOURCE_DIR "/tests/launcher/testgame/TestGame.java");
    const QString cached = QStringLiteral(ZQ7_BINARY_DIR "/tests/launcher-testgame/zq7.jar");
    // A cached archive at least as new as the source is reused; an edited source is compiled
    // again.
    if (QFileInfo::exists(cached) && QFileInfo(cached).lastModified() >= QFileInfo(src).lastModified()) {
      SJar = cached;
      return;
    }
    QTemporaryDir build;
    QProcess p;
    p.setWorkingDirectory(build.path());
    // javac writes TestGame.class into the temporary folder, which is also the working directory,
    // so the jar step finds it by its bare name.
    p.start(javac, {"-d", build.path(), src});
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
      SError = "javac: " + QString::fromLocal8Bit(p.readAllStandardError());
      return;
    }
    // "cfe" creates zq7.jar with TestGame as its entry point, so "java -jar zq7.jar" runs it.
    p.start(jar, {"cfe", "zq7.jar", "TestGame", "TestGame.class"});
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
      SError = "jar: " + QString::fromLocal8Bit(p.readAllStandardError());
      return;
    }
    QDir().mkpath(QFileInfo(cached).absolutePath());
    // The process id keeps the partial copies of parallel processes apart.
    const QString part = cached + "." + QString::number(QCoreApplication::applicationPid());
    QFile::remove(part);
    // On POSIX, rename replaces the cached archive in one step, so a reader sees either the old
    // file or the whole new one.
    if (!QFile::copy(build.path() + "/zq7.jar", part) || std::rename(qPrintable(part), qPrintable(cached)) != 0) {
      SError = "cannot place " + cached;
      return;
    }
    SJar = cached;
  }
  void SetUp() override {
    // SError is empty when a tool was missing and holds the tool's error text when a build step
    // failed.
    if (SJar.isEmpty()) GTEST_SKIP() << "no Java development kit: " << SError.toStdString();
    // The game folder with links resolved; the expected command line and prompt paths below are
    // built from it.
    FGameDir = QFileInfo(FGame.path()).canonicalFilePath();
    ASSERT_TRUE(QFile::copy(SJar, FGameDir + "/zq7.jar"));
    // TARNVALE_JVM_ROOT points inside the game folder at a path that is never created, and
    // JAVAHOME is unset.
    FEnv.Set("TARNVALE_JVM_ROOT", FGameDir + "/no-jvm-root");
    FEnv.Unset("JAVAHOME");
    // The trailing slash matters: the command line checked later is this folder followed by
    // "bin/java".
    Save("javaPath", SJavaHome + "/");
  }

  void Save(const char *name, const QString &value) { RegistryStore().WriteString("zq7run", name, value); }
  // The test game reads this script; the tests use its "print", "waitfile" and "exit" lines.
  void Script(const QByteArray &lines) { TouchFile(FGameDir + "/testgame-script.txt", lines); }
  QString GameFile(const char *name) { return FGameDir + '/' + name; }
  QStringList MemoLines() { return FForm->Memo1->toPlainText().split('\n'); }
  // What the console window shows.
  QString ScreenText() {
    // ReadScreen fills the width, the height and the cells row by row; when it fails, the text is
    // empty.
    int w = 0, h = 0;
    std::vector<char32_t> cells;
    if (!FForm->ConsoleOutput->ReadScreen(w, h, cells)) return QString();
    QString text;
    for (size_t i = 0; i < cells.size(); ++i) {
      // Empty cells and the right half of a wide character become spaces, so every row keeps w
      // characters.
      if (cells[i] && cells[i] != TPtyConsole::WideContinuation) text += QString::fromUcs4(&cells[i], 1);
      else text += ' ';
      // A line break follows every w cells; with w = 80 it comes after cells 79, 159 and so on.
      if ((i + 1) % size_t(w) == 0) text += '\n';
    }
    return text;
  }

  void Start() {
    FForm = std::make_unique<TForm1>(QStringList{"Tarnvale", FGameDir});
    FForm->show();
    // Lets the form finish its start before the start button is checked.
    QCoreApplication::processEvents();
    // Label21 holds the launcher's reason when the button is disabled.
    ASSERT_TRUE(FForm->ButtonEnabled(1)) << FForm->Label21->text().toStdString();
    FForm->ButtonAction(1);
  }

  // A game still waiting is told to end, so that no test leaves one behind.
  void TearDown() override {
    TouchFile(GameFile("testgame-quit"));
    // The wait happens only while a form exists; a test that already reset it has ended its game
    // itself.
    if (FForm) WaitFor([&] { return QFile::exists(GameFile("testgame-ended.txt")); }, 15000);
    FForm.reset();
  }

  // Shared by every test in the process and filled once by SetUpTestSuite.
  static inline QString SJavaHome, SJar, SError;
  TempRegistry FRegistry;
  ScriptedDialogs FDialogs;
  EnvGuard FEnv;
  CwdGuard FCwd;
  QTemporaryDir FGame;
  QString FGameDir;
  // Members are destroyed in reverse order, so the form goes before the game folder, the
  // environment and the registry.
  std::unique_ptr<TForm1> FForm;
};

TEST_F(GameRun, WindowedLauncherClosesOnTheStartedLineAndTheGameGoesOn) {
  Save("nosound", "1");
  Save("debug", "1");
  Start();
  ASSERT_TRUE(WaitFor([&] { return FForm->Closed(); })) << FForm->Memo1->toPlainText().toStdString();
  EXPECT_FALSE(FForm->isVisible());
  EXPECT_EQ(MemoLines().first(), "Starting Tarnvale game");
  EXPECT_TRUE(MemoLines().contains("Game started successfully"));
  EXPECT_FALSE(FForm->Memo1->toPlainText().contains("Game finished."));
  EXPECT_FALSE(FForm->ConsoleWindow->isVisible());
  // The test game writes its arguments one per line, in the order the saved options produce them.
  EXPECT_EQ(ReadAllBytes(GameFile("testgame-args.txt")), "NOSOUND\nDEBUG\n");

  // The launcher goes away; the game keeps running until it is told to end.
  FForm.reset();
  // The game gets time to end on its own; it must not, because nothing told it to.
  QThread::msleep(300);
  EXPECT_FALSE(QFile::exists(GameFile("testgame-ended.txt")));
  TouchFile(GameFile("testgame-quit"));
  EXPECT_TRUE(WaitFor([&] { return QFile::exists(GameFile("testgame-ended.txt")); }, 15000));
  // The ended file holds the game's exit status.
  EXPECT_EQ(ReadAllBytes(GameFile("testgame-ended.txt")), "0\n");
}

TEST_F(GameRun, FullScreenLauncherStaysUntilTheGameEndsThenClosesQuietly) {
  Save("fullscreen", "1");
  Start();
  ASSERT_TRUE(WaitFor([&] { return MemoLines().contains("Game started successfully"); }));
  EXPECT_TRUE(FForm->CloseAfterGame);
  // The pause and the event pass give a pending close the chance to run, which it must not do
  // while the game runs.
  QThread::msleep(1200);
  QCoreApplication::processEvents();
  EXPECT_FALSE(FForm->Closed());
  EXPECT_TRUE(FForm->isVisible());

  TouchFile(GameFile("testgame-quit"));
  ASSERT_TRUE(WaitFor([&] { return FForm->Closed(); }));
  EXPECT_FALSE(FForm->Memo1->toPlainText().contains("Game finished."));
  EXPECT_EQ(ReadAllBytes(GameFile("testgame-args.txt")), "FULLSCREEN\n");
}

TEST_F(GameRun, GameEndingWithoutTheStartedLineLeavesTheFinishedLine) {
  // No "Game started successfully" line, and status 1, as a failed start would give.
  Script("print Tarnvale test game\nprint Cannot open the display\nexit 1\n");
  Start();
  ASSERT_TRUE(WaitFor([&] { return FForm->Memo1->toPlainText().contains("Game finished."); }));
  const QStringList lines = MemoLines();
  EXPECT_EQ(lines.first(), "Starting Tarnvale game");
  EXPECT_TRUE(lines.contains("Tarnvale test game"));
  EXPECT_TRUE(lines.contains("Cannot open the display"));
  EXPECT_EQ(lines.last(), Finished);
  EXPECT_FALSE(FForm->Closed());
  EXPECT_TRUE(FForm->isVisible());
  EXPECT_FALSE(FForm->ConsoleWindow->isVisible());
  // A console that was never asked for is never created.
  EXPECT_FALSE(FForm->ConsoleOutput->Allocated());
  EXPECT_EQ(ReadAllBytes(GameFile("testgame-ended.txt")), "1\n");
}

TEST_F(GameRun, TickedConsoleOptionShowsTheConsoleWindow) {
  Save("console", "1");
  Script("print hello from the game\nwaitfile testgame-quit\nexit 0\n");
  Start();
  ASSERT_TRUE(WaitFor([&] { return MemoLines().contains("hello from the game"); }));
  ASSERT_NE(FForm->ConsoleWindow, nullptr);
  EXPECT_TRUE(FForm->ConsoleWindow->isVisible());
  EXPECT_EQ(FForm->ConsoleWindow->windowTitle(), "JAVA CONSOLE >" + FForm->CommandLine);
  // The Java path is quoted, and a space follows zq7.jar even with no options saved.
  EXPECT_EQ(FForm->CommandLine, "\"" + SJavaHome + "/bin/java\" -jar zq7.jar ");
  EXPECT_TRUE(PromptShown(FForm->Memo1->toPlainText(), FGameDir, FForm->CommandLine));

  TouchFile(GameFile("testgame-quit"));
  ASSERT_TRUE(WaitFor([&] { return FForm->Memo1->toPlainText().contains("Game finished."); }));
  EXPECT_FALSE(FForm->ConsoleWindow->isVisible());
}

// The console the player asked to see is where the troubles after the start show
// up, so it outlives the launcher window and goes only with the game.
TEST_F(GameRun, ShownConsoleStaysAfterTheStartUntilTheGameEnds) {
  Save("console", "1");
  // The game prints the started line itself, so the launcher closes while the game waits for
  // testgame-go.
  Script("print Game started successfully\nwaitfile testgame-go\nprint Exception in the dungeon\n"
         "waitfile testgame-quit\nexit 2\n");
  Start();
  ASSERT_TRUE(WaitFor([&] { return FForm->Closed(); })) << FForm->Memo1->toPlainText().toStdString();
  EXPECT_FALSE(FForm->isVisible());
  EXPECT_TRUE(FForm->ConsoleWindow->isVisible());

  TouchFile(GameFile("testgame-go"));
  // The game's later output reaches the console after the launcher window has closed.
  EXPECT_TRUE(WaitFor([&] { return ScreenText().contains("Exception in the dungeon"); })) << ScreenText().toStdString();
  EXPECT_TRUE(FForm->ConsoleWindow->isVisible());

  TouchFile(GameFile("testgame-quit"));
  // The console goes away once the game has ended.
  EXPECT_TRUE(WaitFor([&] { return !FForm->ConsoleWindow->isVisible(); }));
  EXPECT_FALSE(FForm->ConsoleOutput->Allocated());
  EXPECT_EQ(ReadAllBytes(GameFile("testgame-ended.txt")), "2\n");
}

// A Java folder whose name is shell syntax still names just a folder.
TEST_F(GameRun, JavaFolderCannotChangeTheCommand) {
  // Had a shell read this name, $( ) or the backticks would have created INJECTED; the quote marks
  // test the quoting itself.
  const QString folder = FGameDir + "/jdk $(touch INJECTED) `touch INJECTED` it's \"q\"";
  QDir().mkpath(folder + "/bin");
  // A link to the real runtime, so the command still runs from the oddly named folder.
  ASSERT_TRUE(QFile::link(SJavaHome + "/bin/java", folder + "/bin/java"));
  Save("javaPath", folder + "/");
  Script("print ran\nexit 0\n");
  Start();
  // The folder appears verbatim inside the quotes.
  EXPECT_EQ(FForm->CommandLine, "\"" + folder + "/bin/java\" -jar zq7.jar ");
  ASSERT_TRUE(WaitFor([&] { return FForm->Memo1->toPlainText().contains("Game finished."); }));
  EXPECT_TRUE(MemoLines().contains("ran")) << FForm->Memo1->toPlainText().toStdString();
  EXPECT_FALSE(QFile::exists(GameFile("INJECTED")));
}

}  // namespace
