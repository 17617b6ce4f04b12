/*
 * Drives the launcher window TForm1 through a fixture that points the Java root variable and PATH
 * at empty temporary folders and clears JAVAHOME. Each test therefore builds exactly the Java
 * installs and game archive it needs, while TempRegistry, ScriptedDialogs, EnvGuard and CwdGuard
 * keep settings, dialogs, environment and current folder apart between tests. Tests cover how Java
 * candidates are ordered and checked, which panels show and the window height that follows, and
 * registry round trips of the options. They also cover link targets, button drawing and clicks,
 * and how console screens become memo text and may close the launcher. Show builds a fresh form on
 * each call, so one test can open the window more than once.
 */
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>
#include <memory>

#include "launcher/launchersettings.h"
#include "launcher/paintbutton.h"
#include "launcher/ptyconsole.h"
#include "launcher/tform1.h"
#include "launcher/titleimage.h"
#include "launchertest.h"
#include "platform/registrystore.h"
#include "common/testsupport.h"

using namespace launcher;

namespace {

// Pixel colours read from grabbed buttons; comparing a button's corner and inside against these
// two tells pressed, enabled and disabled drawing apart.
const QRgb LightYellow = 0xFFFFE79D;
const QRgb GoldBrown = 0xFFA87E00;

// Registered as the https handler, so QDesktopServices::openUrl calls land in Open and are
// recorded instead of starting a browser.
class UrlCatcher : public QObject {
  Q_OBJECT
public:
  QStringList Opened;
public slots:
  void Open(const QUrl &url) { Opened << url.toString(); }
};

class LauncherWindow : public ::testing::Test {
protected:
  void SetUp() override {
    // Canonical paths are kept so expected values compare equal to the resolved folders the form
    // reports.
    FJvmRoot = QFileInfo(FJvm.path()).canonicalFilePath();
    FEnv.Set("TARNVALE_JVM_ROOT", FJvmRoot);
    FEnv.Unset("JAVAHOME");
    FEnv.Set("PATH", FPath.path());
    FGameDir = QFileInfo(FGame.path()).canonicalFilePath();
  }

  // Passes the program name and game folder as arguments. Pending events are then processed so
  // detection, panel layout and height are settled before any assertion.
  std::unique_ptr<TForm1> Show() {
    auto form = std::make_unique<TForm1>(QStringList{"Tarnvale", FGameDir});
    form->show();
    QCoreApplication::processEvents();
    return form;
  }
  void Save(const char *name, const QString &value) { RegistryStore().WriteString("zq7run", name, value); }
  QString Saved(const char *name) { return RegistryStore().ReadString("zq7run", name, "<none>"); }
  void GameArchiveHere() { TouchFile(FGameDir + "/zq7.jar"); }
  // The texts of the Java folder combo box in display order.
  QStringList Items(TForm1 &f) {
    QStringList l;
    for (int i = 0; i < f.Edit1->count(); ++i) l << f.Edit1->itemText(i);
    return l;
  }

  TempRegistry FRegistry;
  ScriptedDialogs FDialogs;
  EnvGuard FEnv;
  CwdGuard FCwd;
  QTemporaryDir FJvm, FGame, FPath;
  QString FJvmRoot, FGameDir;
};

TEST_F(LauncherWindow, DetectionOrderAndDuplicates) {
  const QString jdk = MakeJava(FJvmRoot, "b-jdk", true);
  const QString jreA = MakeJava(FJvmRoot, "a-jre");
  const QString jreC = MakeJava(FJvmRoot, "C-jre");
  ASSERT_TRUE(QFile::link(jdk + "/bin/java", FPath.path() + "/java"));
  FEnv.Set("JAVAHOME", "/nowhere/java");
  GameArchiveHere();

  auto f = Show();
  // The associated program first, then JAVAHOME, then the kits, then the runtimes;
  // the kit shows up once although all three sources name it.
  EXPECT_EQ(Items(*f), QStringList({jdk, "/nowhere/java", jreA, jreC}));
  // The chosen folder gains a trailing slash, and Panel1 shows because java exists and the archive
  // is present.
  EXPECT_EQ(f->JavaPath, jdk + "/");
  EXPECT_FALSE(f->Panel1->isHidden());
}

// Without zq7.jar the PATH java gets no first place, so JAVAHOME leads even though it names no
// folder. Choosing it keeps the Java panel open with both the missing-java and missing-archive
// messages.
TEST_F(LauncherWindow, WithoutTheArchiveJavaHomeComesFirstAndIsCheckedLikeAnyFolder) {
  const QString jdk = MakeJava(FJvmRoot, "b-jdk", true);
  const QString jre = MakeJava(FJvmRoot, "a-jre");
  ASSERT_TRUE(QFile::link(jdk + "/bin/java", FPath.path() + "/java"));
  FEnv.Set("JAVAHOME", "/nowhere/java");

  auto f = Show();
  EXPECT_EQ(Items(*f), QStringList({"/nowhere/java", jdk, jre}));
  EXPECT_EQ(f->JavaPath, "/nowhere/java/");
  EXPECT_EQ(f->Label21->text(), "File  /nowhere/java/bin/java was not found!");
  EXPECT_EQ(f->Label22->text(), "There isn't Tarnvale. Put tarnvale game (zq7.jar) to same folder.");
  EXPECT_FALSE(f->Panel7->isHidden());
  EXPECT_TRUE(f->Panel1->isHidden());
  EXPECT_EQ(f->Edit1->currentText(), "/nowhere/java/");
}

// A saved javaPath wins while its bin/java exists. Once it points to a vanished folder, the
// detected runtime takes over and is written back on close.
TEST_F(LauncherWindow, SavedFolderWinsOnlyWhileItHoldsJava) {
  const QString detected = MakeJava(FJvmRoot, "jre-1");
  const QString other = MakeJava(FGameDir, "my java");
  GameArchiveHere();

  Save("javaPath", other + "/");
  EXPECT_EQ(Show()->JavaPath, other + "/");

  Save("javaPath", FGameDir + "/gone/");
  auto f = Show();
  EXPECT_EQ(f->JavaPath, detected + "/");
  f->close();
  EXPECT_EQ(Saved("javaPath"), detected + "/");
}

// Typing updates JavaPath at once, adding one slash only when none is there. An empty entry leaves
// it empty and turns the caption of button 6 into a prompt.
TEST_F(LauncherWindow, TrailingSeparatorAddedOnce) {
  MakeJava(FJvmRoot, "jre");
  GameArchiveHere();
  auto f = Show();
  const struct {
    const char *typed, *javaPath, *caption;
  } cases[] = {
      {"/opt/java", "/opt/java/", "/opt/java/"},
      {"/opt/java/", "/opt/java/", "/opt/java/"},
      {"", "", "Enter path to JAVA."},
  };
  for (const auto &c : cases) {
    f->Edit1->setEditText(c.typed);
    EXPECT_EQ(f->JavaPath, QString(c.javaPath)) << c.typed;
    EXPECT_EQ(f->ButtonCaption(6), QString(c.caption)) << c.typed;
  }
}

// All four cases: CheckJava follows only java, button 1 is enabled only with both java and the
// archive, and Label21 is empty exactly when java exists.
TEST_F(LauncherWindow, StartNeedsBothJavaAndTheArchive) {
  const QString java = MakeJava(FGameDir, "java");
  auto f = Show();
  const struct {
    bool java, archive;
  } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
  for (const auto &c : cases) {
    QFile::remove(FGameDir + "/zq7.jar");
    if (c.archive) GameArchiveHere();
    // A folder without bin/java stands in for missing java, so only the path changes between
    // cases.
    f->JavaPath = c.java ? java : FGameDir + "/nojava";
    EXPECT_EQ(f->CheckJava(), c.java);
    EXPECT_EQ(f->ButtonEnabled(1), c.java && c.archive) << c.java << c.archive;
    EXPECT_EQ(f->Label21->text().isEmpty(), c.java);
  }
  // Once shown, the archive message stays.
  EXPECT_FALSE(f->Label22->text().isEmpty());
}

// Button 2 toggles Panel4, so the height drops by 82 and comes back. Buttons 6 and 5 put other
// panels in place, giving totals with 130 and 172 in the middle.
TEST_F(LauncherWindow, HeightFollowsThePanels) {
  MakeJava(FJvmRoot, "jre");
  GameArchiveHere();
  auto f = Show();
  EXPECT_EQ(f->height(), 113 + 106 + 82 + 17 + 8);
  EXPECT_EQ(f->height(), 326);
  EXPECT_EQ(f->width(), 410);
  f->ButtonAction(2);
  EXPECT_TRUE(f->Panel4->isHidden());
  EXPECT_EQ(f->height(), 326 - 82);
  f->ButtonAction(2);
  EXPECT_EQ(f->height(), 326);
  // The panels are stacked in order under the title picture.
  EXPECT_EQ(f->Image1->geometry().bottom() + 1, f->Panel1->geometry().top());
  EXPECT_EQ(f->Panel1->geometry().bottom() + 1, f->Panel4->geometry().top());

  f->ButtonAction(6);
  EXPECT_EQ(f->height(), 113 + 130 + 17 + 8);
  f->ButtonAction(5);
  EXPECT_EQ(f->height(), 113 + 172 + 17 + 8);
}

// With nothing detected JavaPath is empty and the Java panel opens. Button 8 keeps that panel
// while the typed folder lacks bin/java and closes it once the folder holds one. The start panel
// then returns with a height lacking Panel4's 82.
TEST_F(LauncherWindow, NoJavaOpensTheJavaPanelAndOkReturnsOnlyWithJava) {
  GameArchiveHere();
  auto f = Show();
  EXPECT_TRUE(f->JavaPath.isEmpty());
  EXPECT_EQ(f->ButtonCaption(6), "Enter path to JAVA.");
  EXPECT_FALSE(f->Panel7->isHidden());
  EXPECT_EQ(f->height(), 113 + 130 + 17 + 8);

  f->Edit1->setEditText(FGameDir + "/nothing");
  f->ButtonAction(8);
  EXPECT_FALSE(f->Panel7->isHidden());
  EXPECT_EQ(f->Label21->text(), "File  " + FGameDir + "/nothing/bin/java was not found!");

  const QString java = MakeJava(FGameDir, "jdk");
  f->Edit1->setEditText(java);
  EXPECT_TRUE(f->Label21->text().isEmpty());  // the message follows the typing
  f->ButtonAction(8);
  EXPECT_TRUE(f->Panel7->isHidden());
  EXPECT_FALSE(f->Panel1->isHidden());
  EXPECT_TRUE(f->ButtonEnabled(1));
  EXPECT_EQ(f->height(), 113 + 106 + 17 + 8);
}

// Button 4 on the Java panel closes the window and stores the typed text with a slash added.
TEST_F(LauncherWindow, QuitFromTheJavaPanelSavesTheTypedFolder) {
  auto f = Show();
  f->Edit1->setEditText("/typed/java");
  f->ButtonAction(4);
  EXPECT_TRUE(f->Closed());
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(Saved("javaPath"), "/typed/java/");
}

// Options are stored as the strings 0 and 1. Closing writes all four back along with javaPath,
// which is empty here because no Java was found.
TEST_F(LauncherWindow, OptionsComeFromAndGoToTheRegistryAsText) {
  Save("console", "1");
  Save("nosound", "0");
  Save("fullscreen", "1");
  Save("debug", "1");
  auto f = Show();
  EXPECT_TRUE(f->CheckBox1->isChecked());
  EXPECT_FALSE(f->CheckBox2->isChecked());
  EXPECT_TRUE(f->CheckBox3->isChecked());
  EXPECT_TRUE(f->CheckBox4->isChecked());
  f->CheckBox1->setChecked(false);
  f->CheckBox2->setChecked(true);
  f->close();
  EXPECT_EQ(Saved("console"), "0");
  EXPECT_EQ(Saved("nosound"), "1");
  EXPECT_EQ(Saved("fullscreen"), "1");
  EXPECT_EQ(Saved("debug"), "1");
  EXPECT_EQ(Saved("javaPath"), "");
}

// With no stored values all boxes start unticked. The caption holds && so Qt shows a literal
// ampersand, not a mnemonic.
TEST_F(LauncherWindow, UntouchedOptionsStayUnticked) {
  auto f = Show();
  for (QCheckBox *b : {f->CheckBox1, f->CheckBox2, f->CheckBox3, f->CheckBox4}) EXPECT_FALSE(b->isChecked());
  EXPECT_EQ(f->CheckBox2->text().replace("&&", "&"), "Disable sound effects & music");
}

// Buttons 9 and 3 open the vendor and home pages. Releasing the mouse over the link label opens
// the download address and also swaps the Java panel for Panel5.
TEST_F(LauncherWindow, LinksOpenTheirAddresses) {
  UrlCatcher catcher;
  QDesktopServices::setUrlHandler("https", &catcher, "Open");
  auto f = Show();  // no Java: the Java panel
  f->ButtonAction(9);
  f->ButtonAction(3);
  QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QCoreApplication::sendEvent(f->LinkLabel, &release);  // the download page's link does what Download does
  QDesktopServices::unsetUrlHandler("https");
  EXPECT_EQ(catcher.Opened, QStringList({LauncherSettings::JavaVendorUrl, LauncherSettings::HomePageUrl,
                                         LauncherSettings::JavaDownloadUrl}));
  EXPECT_TRUE(f->Panel7->isHidden());
  EXPECT_FALSE(f->Panel5->isHidden());
}

// Converted to ARGB32 so pixel() returns values that compare with the QRgb constants, whatever
// format grab produced.
QImage Grab(TPaintButton *b) { return b->grab().toImage().convertToFormat(QImage::Format_ARGB32); }

// Skips the outermost pixel ring, so the frame colour, which changes when pressed, is not counted.
int CountColour(const QImage &img, QRgb colour) {
  int n = 0;
  for (int y = 1; y < img.height() - 1; ++y)
    for (int x = 1; x < img.width() - 1; ++x) n += img.pixel(x, y) == colour;
  return n;
}

// Disabled Start has no light-yellow inside, and its frame stays gold-brown even while pressed.
// Enabled Settings has light-yellow content, and its frame turns light yellow while pressed.
// Release restores the frame and clears PressedButton.
TEST_F(LauncherWindow, ButtonsDrawTheirStates) {
  auto f = Show();  // no Java, no archive: Start disabled
  TPaintButton *start = f->ButtonsWithTag(1).at(0);
  TPaintButton *settings = f->ButtonsWithTag(2).at(0);

  QImage img = Grab(start);
  EXPECT_EQ(img.pixel(0, 0), GoldBrown);
  EXPECT_EQ(img.pixel(img.width() - 1, img.height() - 1), GoldBrown);
  EXPECT_GT(CountColour(img, GoldBrown), 0);
  EXPECT_EQ(CountColour(img, LightYellow), 0);

  f->PaintBox1MouseDown(start);  // pressed but disabled: still gold-brown
  EXPECT_EQ(Grab(start).pixel(0, 0), GoldBrown);
  f->PaintBox1MouseUp();

  img = Grab(settings);
  EXPECT_EQ(img.pixel(0, 0), GoldBrown);
  EXPECT_GT(CountColour(img, LightYellow), 0);
  f->PaintBox1MouseDown(settings);
  EXPECT_EQ(Grab(settings).pixel(0, 0), LightYellow);
  f->PaintBox1MouseUp();
  EXPECT_EQ(f->PressedButton(), nullptr);
  EXPECT_EQ(Grab(settings).pixel(0, 0), GoldBrown);
}

// A press records the button. A release over it runs its action, hiding Panel4, while a release at
// x 200, off the button, only clears the press and leaves Panel4 as it was.
TEST_F(LauncherWindow, ClickIsAReleaseOverThePressedButton) {
  MakeJava(FJvmRoot, "jre");
  GameArchiveHere();
  auto f = Show();
  TPaintButton *settings = f->ButtonsWithTag(2).at(0);
  auto mouse = [&](QEvent::Type t, QPointF at) {
    QMouseEvent e(t, at, settings->mapToGlobal(at), Qt::LeftButton,
                  t == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(settings, &e);
  };
  mouse(QEvent::MouseButtonPress, {5, 5});
  EXPECT_EQ(f->PressedButton(), settings);
  mouse(QEvent::MouseButtonRelease, {5, 5});
  EXPECT_EQ(f->PressedButton(), nullptr);
  EXPECT_TRUE(f->Panel4->isHidden());
  mouse(QEvent::MouseButtonPress, {5, 5});
  mouse(QEvent::MouseButtonRelease, {200, 5});  // moved off the button
  EXPECT_EQ(f->PressedButton(), nullptr);
  EXPECT_TRUE(f->Panel4->isHidden());
}

// Rows of an 80-column screen; "~" stands for a zero cell.
std::vector<char32_t> Screen(const std::vector<QString> &rows, int width = 80) {
  // Cells are row by row, width per row; short rows leave zero cells, and characters past the
  // width are dropped.
  std::vector<char32_t> cells(rows.size() * size_t(width), 0);
  for (size_t r = 0; r < rows.size(); ++r)
    for (int c = 0; c < rows[r].size() && c < width; ++c)
      cells[r * size_t(width) + size_t(c)] = rows[r][c] == '~' ? 0 : rows[r][c].unicode();
  return cells;
}

// Zero cells read as blanks, trailing blanks are trimmed and empty rows dropped, but leading
// blanks stay. A second call moves the earlier lines to PreviousLines. The console is allocated
// first because BuildText raises a dialog without one.
TEST_F(LauncherWindow, BuildTextKeepsOnlyNonEmptyLinesWithoutTrailingBlanks) {
  auto f = Show();
  ASSERT_TRUE(f->ConsoleOutput->Allocate());
  const std::vector<QString> rows = {"Loading   ", "", "~~~~", "a~b~~  ", "   ", "  indented", "last"};
  f->BuildText(80, int(rows.size()), Screen(rows));
  EXPECT_EQ(f->CurrentLines, QStringList({"Loading", "a b", "  indented", "last"}));
  EXPECT_EQ(f->Memo1->toPlainText(), "Loading\na b\n  indented\nlast");
  f->BuildText(80, 1, Screen({"next"}));
  EXPECT_EQ(f->PreviousLines, QStringList({"Loading", "a b", "  indented", "last"}));
  EXPECT_EQ(f->CurrentLines, QStringList({"next"}));
  EXPECT_TRUE(f->isVisible());
}

// Only a row equal to the phrase once trailing blanks or zero cells are stripped closes the
// window. A leading blank, extra text or a change of case keeps it open, and without fullscreen
// nothing is deferred.
TEST_F(LauncherWindow, OnlyTheExactStartedLineClosesTheLauncher) {
  const struct {
    const char *row;
    bool closes;
  } cases[] = {
      {"Game started successfully", true},
      {"Game started successfully     ", true},
      {"Game started successfully~~~~~", true},
      {"Game started successfully.", false},
      {" Game started successfully", false},
      {"Now: Game started successfully", false},
      {"game started successfully", false},
  };
  for (const auto &c : cases) {
    auto f = Show();
    ASSERT_TRUE(f->ConsoleOutput->Allocate());
    f->BuildText(80, 2, Screen({"Tarnvale", c.row}));
    EXPECT_EQ(f->Closed(), c.closes) << c.row;
    EXPECT_FALSE(f->CloseAfterGame);
  }
}

// In fullscreen the started line sets CloseAfterGame instead of closing, so the launcher stays
// visible.
TEST_F(LauncherWindow, FullScreenKeepsTheLauncherAfterTheStartedLine) {
  Save("fullscreen", "1");
  auto f = Show();
  ASSERT_TRUE(f->ConsoleOutput->Allocate());
  f->BuildText(80, 1, Screen({"Game started successfully"}));
  EXPECT_TRUE(f->CloseAfterGame);
  EXPECT_FALSE(f->Closed());
  EXPECT_TRUE(f->isVisible());
}

// ScriptedDialogs is told each expected message and the answer to give. After either answer the
// call carries on, so the memo still shows the row.
TEST_F(LauncherWindow, ReadingWithoutAConsoleAsksAndGoesOn) {
  auto f = Show();
  FDialogs->ExpectMessage(DialogService::Ok, "Uhoh - ReadInfo()");
  f->ReadInfo();
  FDialogs->ExpectMessage(DialogService::Cancel, "Uhoh - something weird happened to the console in BuildText()");
  f->BuildText(80, 1, Screen({"still shown"}));
  EXPECT_EQ(f->Memo1->toPlainText(), "still shown");
}

// The terminal screen is 80 by 25. Colour escape codes leave only their text, and a tab moves the
// cursor, leaving a zero cell rather than a space.
TEST_F(LauncherWindow, TheConsoleScreenIsWhatTheTerminalShows) {
  TPtyConsole console;
  ASSERT_TRUE(console.Allocate());
  console.WriteLine("Starting Tarnvale game");
  console.FeedScreen("\x1b[31mred\x1b[0m text\r\n\ttabbed\r\n");
  int w = 0, h = 0;
  std::vector<char32_t> cells;
  ASSERT_TRUE(console.ReadScreen(w, h, cells));
  EXPECT_EQ(w, 80);
  EXPECT_EQ(h, 25);
  auto row = [&](int r) {
    QString s;
    for (int c = 0; c < w; ++c) s += cells[size_t(r * w + c)] ? QChar(char16_t(cells[size_t(r * w + c)])) : QChar(' ');
    return s.trimmed();
  };
  EXPECT_EQ(row(0), "Starting Tarnvale game");
  EXPECT_EQ(row(1), "red text");
  EXPECT_EQ(row(2), "tabbed");
  EXPECT_EQ(cells[size_t(2 * w)], 0u);  // the tab moved the cursor, it wrote nothing
}

// The Start button acts even when drawn as disabled, and the run ends with the
// support line when the game never reports its start.
TEST_F(LauncherWindow, DisabledStartStillRunsTheCommand) {
  // The fake java echoes its arguments and exits with 3 without ever printing the started line.
  const QString java = FGameDir + "/fake";
  TouchFile(java + "/bin/java", "#!/bin/sh\necho \"fake java $*\"\nexit 3\n");
  QFile::setPermissions(java + "/bin/java", QFile::permissions(java + "/bin/java") | QFile::ExeOwner);
  Save("javaPath", java + "/");
  Save("nosound", "1");
  Save("debug", "1");
  auto f = Show();  // no zq7.jar: Start is drawn disabled
  ASSERT_FALSE(f->ButtonEnabled(1));
  f->ButtonAction(1);
  // No archive exists here, yet button 1 still builds the command and switches to Panel9.
  EXPECT_EQ(f->CommandLine, "\"" + java + "/bin/java\" -jar zq7.jar NOSOUND DEBUG ");
  EXPECT_TRUE(f->Panel1->isHidden());
  EXPECT_TRUE(f->Panel4->isHidden());
  EXPECT_FALSE(f->Panel9->isHidden());
  EXPECT_EQ(f->height(), 113 + 160 + 17 + 8);

  const QString finished = QString("Game finished. If game not runned correctly send text of this screen to ") +
                           LauncherSettings::SupportContact + "!";
  // Runs the event loop until the finished line arrives, up to the default twenty seconds.
  ASSERT_TRUE(WaitFor([&] { return f->Memo1->toPlainText().contains("Game finished."); }));
  const QStringList lines = f->Memo1->toPlainText().split('\n');
  EXPECT_EQ(lines.first(), "Starting Tarnvale game");
  EXPECT_EQ(lines.last(), finished);
  EXPECT_TRUE(PromptShown(f->Memo1->toPlainText(), FGameDir, f->CommandLine));
  EXPECT_TRUE(lines.contains("fake java -jar zq7.jar NOSOUND DEBUG"));
  EXPECT_FALSE(f->Closed());
  // With no started line the window stays open, and the console is released after the run.
  EXPECT_FALSE(f->ConsoleOutput->Allocated());
  EXPECT_EQ(Saved("nosound"), "1");
}

}  // namespace

#include "tform1_test.moc"
