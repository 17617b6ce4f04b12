/*
 * Tests the Java-detection helpers against throwaway folders. They cover listing installed Java
 * homes under a root, deriving a home from an executable path, and finding the Java that PATH
 * resolves to when the game archive is present. They also cover dropping duplicate candidates and
 * building the argument string and both the display and shell command lines. Folders are built
 * with MakeJava and TouchFile, and EnvGuard puts PATH back after each test. The last test runs the
 * shell command through /bin/sh with printf in place of java, so it checks the words the shell
 * actually splits out, not just the string.
 */
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "launcher/javadetect.h"
#include "launchertest.h"

using namespace launcher;

using namespace JavaDetect;

// A folder counts only when it holds bin/java. b-jdk alone also has bin/javac, so it is the only
// development kit, yet it is listed among the runtimes too. Sorting ignores case, which puts A-jre
// before b-jdk and c-jre. Z-nojava and the stray .jinfo file must not appear, and a missing root
// gives an empty list.
TEST(JavaDetect, InstalledHomesSortIgnoringCaseAndKeepOnlyTheirFamily) {
  QTemporaryDir root;
  MakeJava(root.path(), "b-jdk", true);
  MakeJava(root.path(), "A-jre");
  MakeJava(root.path(), "c-jre");
  TouchFile(root.path() + "/Z-nojava/bin/javac");  // a compiler without a runtime is no Java folder
  TouchFile(root.path() + "/.hidden.jinfo");
  const QString r = root.path();
  EXPECT_EQ(InstalledJavaHomes(r, JavaFamily::DevelopmentKit), QStringList({r + "/b-jdk"}));
  EXPECT_EQ(InstalledJavaHomes(r, JavaFamily::RuntimeEnvironment),
            QStringList({r + "/A-jre", r + "/b-jdk", r + "/c-jre"}));
  EXPECT_TRUE(InstalledJavaHomes(r + "/missing", JavaFamily::RuntimeEnvironment).isEmpty());
}

// A last folder named bin, matched ignoring case, is dropped along with the file name; otherwise
// only the file name goes. So /opt/Java/BIN/java gives /opt/Java, and an empty path gives an empty
// folder.
TEST(JavaDetect, JavaFolderOfExecutable) {
  const struct {
    const char *exe, *folder;
  } cases[] = {
      {"/usr/lib/jvm/java-17/bin/java", "/usr/lib/jvm/java-17"},
      {"/opt/Java/BIN/java", "/opt/Java"},
      {"/opt/java/jre/java", "/opt/java/jre"},
      {"/opt/cabin/java", "/opt/cabin"},  // "bin" only as a whole last folder
      {"", ""},
  };
  for (const auto &c : cases) EXPECT_EQ(JavaFolderOfExecutable(c.exe), QString(c.folder)) << c.exe;
}

// PATH holds only a link to the kit's java, so the expected folder is the canonical home the link
// resolves to, not the PATH folder. Without zq7.jar the answer is empty. With the archive present
// but PATH pointing at a folder with no java, it is empty again.
TEST(JavaDetect, AssociatedJavaNeedsTheArchiveAndResolvesLinks) {
  QTemporaryDir root, path, game;
  const QString home = MakeJava(root.path(), "jdk-21", true);
  ASSERT_TRUE(QFile::link(home + "/bin/java", path.path() + "/java"));
  EnvGuard env;
  env.Set("PATH", path.path());
  EXPECT_EQ(AssociatedJavaFolder(game.path()), QString());
  TouchFile(game.path() + "/zq7.jar");
  EXPECT_EQ(AssociatedJavaFolder(game.path()), QFileInfo(home).canonicalFilePath());
  env.Set("PATH", game.path());
  EXPECT_EQ(AssociatedJavaFolder(game.path()), QString());
}

// Empty strings are skipped and repeats dropped while the first order stays. The comparison is
// exact, so /A and /b/ are kept beside /a and /b.
TEST(JavaDetect, CandidatesAreUniqueAndKeepTheirOrder) {
  QStringList list;
  for (const char *c : {"/a", "", "/b", "/a", "/A", "/b/"}) AddCandidate(list, c);
  EXPECT_EQ(list, QStringList({"/a", "/b", "/A", "/b/"}));
}

// Each option adds its word in the fixed order NOSOUND, FULLSCREEN, DEBUG, each followed by a
// blank, so the string always ends in a space. JavaExecutable appends bin/java to a folder that
// already ends in a slash, and the display form wraps that path in double quotes.
TEST(JavaDetect, CommandLineForEveryCombinationOfOptions) {
  const struct {
    bool noSound, fullScreen, debug;
    const char *arguments;
  } cases[] = {
      {false, false, false, "-jar zq7.jar "},
      {true, false, false, "-jar zq7.jar NOSOUND "},
      {false, true, false, "-jar zq7.jar FULLSCREEN "},
      {false, false, true, "-jar zq7.jar DEBUG "},
      {true, true, false, "-jar zq7.jar NOSOUND FULLSCREEN "},
      {true, false, true, "-jar zq7.jar NOSOUND DEBUG "},
      {false, true, true, "-jar zq7.jar FULLSCREEN DEBUG "},
      {true, true, true, "-jar zq7.jar NOSOUND FULLSCREEN DEBUG "},
  };
  for (const auto &c : cases) {
    const QString args = Arguments(c.noSound, c.fullScreen, c.debug);
    EXPECT_EQ(args, QString(c.arguments));
    EXPECT_EQ(DisplayCommandLine(JavaExecutable("/opt/java/"), args),
              QString("\"/opt/java/bin/java\" ") + c.arguments);
  }
}

// The folder is typed by the player; whatever it holds, the shell must see one word.
TEST(JavaDetect, ShellCommandKeepsTheFolderOneWord) {
  QTemporaryDir dir;
  const QString marker = dir.path() + "/INJECTED";
  const QString folders[] = {
      "/opt/java/",
      "/opt/My Java/",
      "/opt/$(touch " + marker + ")/",
      "/opt/`touch " + marker + "`/",
      "/opt/a\"; touch " + marker + "; \"/",
      "/opt/it's'; touch " + marker + "; '/",
      "/opt/$HOME\\n*/",
  };
  for (const QString &folder : folders) {
    const QString exe = JavaExecutable(folder);
    // printf stands in for java: it shows the words the shell made.
    QString cmd = ShellCommandLine(exe, Arguments(true, false, true));
    // The shell command begins with the quoted executable, so replacing exactly that many leading
    // characters puts printf in front of the same quoted word and leaves the arguments untouched.
    cmd.replace(0, ShellQuote(exe).size(), "printf '[%s]' " + ShellQuote(exe));
    QProcess sh;
    sh.start("/bin/sh", {"-c", cmd});
    ASSERT_TRUE(sh.waitForFinished(5000));
    // Every word printed in its own brackets shows the folder stayed one argument; the marker file
    // existing would mean a command substitution ran.
    EXPECT_EQ(QString::fromUtf8(sh.readAllStandardOutput()), "[" + exe + "][-jar][zq7.jar][NOSOUND][DEBUG]")
        << folder.toStdString();
    EXPECT_FALSE(QFile::exists(marker)) << folder.toStdString();
  }
}
