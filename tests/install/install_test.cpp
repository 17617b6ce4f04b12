// The kit as a packager installs it: `cmake --install` of the built tree into a fresh
// prefix (nothing is built here), then the installed programs run from there.
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QSvgRenderer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/testsupport.h"

namespace {

struct ProgramRun {
  bool finished = false;
  int status = -1;
  QByteArray out, err;
};

ProgramRun RunProgram(const QString &program, const QStringList &args, const QString &cwd,
               const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment(),
               int timeoutMs = 120000) {
  QProcess p;
  p.setProcessEnvironment(env);
  p.setWorkingDirectory(cwd);
  p.start(program, args);
  ProgramRun r;
  r.finished = p.waitForStarted() && p.waitForFinished(timeoutMs);
  if (!r.finished) {
    p.kill();
    p.waitForFinished();
  }
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput();
  r.err = p.readAllStandardError();
  return r;
}

std::string Describe(const ProgramRun &r) {
  return (r.finished ? "" : "(timed out) ") + ("status " + std::to_string(r.status)) + "\nstdout:\n" +
         r.out.toStdString() + "\nstderr:\n" + r.err.toStdString();
}

// Every file below a folder, by its path relative to it.
QStringList FilesBelow(const QString &root) {
  QStringList files;
  QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) files << QDir(root).relativeFilePath(it.next());
  files.sort();
  return files;
}

class InstalledKit : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(FRoot.isValid());
    // A "usr" prefix inside a fresh root, as a package lays it out.
    FPrefix = FRoot.filePath("usr");
    const ProgramRun r = RunProgram(QStringLiteral(ZQ7_CMAKE_COMMAND),
                             {"--install", QStringLiteral(ZQ7_BINARY_DIR), "--prefix", FPrefix}, FRoot.path());
    ASSERT_EQ(r.status, 0) << Describe(r);
  }

  QString Installed(const QString &relative) const { return FPrefix + '/' + relative; }

  // A working folder outside the build tree and the install, so nothing is
  // found relative to it by chance.
  QString Elsewhere() {
    const QString dir = FRoot.filePath("elsewhere");
    QDir().mkpath(dir);
    return dir;
  }

  QTemporaryDir FRoot;
  QString FPrefix;
};

const char *const kEditorId = "org.tarnvale.Editor";
const char *const kLauncherId = "org.tarnvale.Launcher";

TEST_F(InstalledKit, PlacesProgramsDataAndDesktopFiles) {
  for (const char *program : {"bin/zq7editor", "bin/Tarnvale", "bin/zq7tool"}) {
    SCOPED_TRACE(program);
    EXPECT_TRUE(QFileInfo(Installed(program)).isExecutable());
  }
  for (const QString &file : {QStringLiteral("share/tarnvale/zq7game.def"),
                              QStringLiteral("share/tarnvale/zq7lang/index.html"),
                              QStringLiteral("share/mime/packages/tarnvale.xml")}) {
    SCOPED_TRACE(file.toStdString());
    EXPECT_TRUE(QFileInfo(Installed(file)).isFile());
  }
  EXPECT_EQ(FilesBelow(Installed("share/tarnvale/zq7lang")), FilesBelow(SampleGameDir() + "zq7lang"));
  for (const char *id : {kEditorId, kLauncherId}) {
    SCOPED_TRACE(id);
    const QString name(id);
    EXPECT_TRUE(QFileInfo(Installed("share/applications/" + name + ".desktop")).isFile());
    EXPECT_TRUE(QFileInfo(Installed("share/metainfo/" + name + ".metainfo.xml")).isFile());
    // The icon is a square drawing that renders at any size.
    QSvgRenderer icon(Installed("share/icons/hicolor/scalable/apps/" + name + ".svg"));
    ASSERT_TRUE(icon.isValid());
    EXPECT_EQ(icon.defaultSize().width(), icon.defaultSize().height());
  }
  // The release in the metainfo is the kit's version.
  const QByteArray metainfo = QByteArray::fromStdString(
      ReadAllBytes(Installed(QStringLiteral("share/metainfo/") + kEditorId + ".metainfo.xml")));
  EXPECT_TRUE(metainfo.contains("<release version=\"" ZQ7_VERSION_EXPECTED "\"")) << metainfo.toStdString();
}

// gzip -9n: no file name and no time stamp in the header, so a rebuild gives the same bytes.
void ExpectReproducibleGzip(const QString &file) {
  const std::string bytes = ReadAllBytes(file);
  ASSERT_GT(bytes.size(), 10u) << file.toStdString();
  EXPECT_EQ(uint8_t(bytes[0]), 0x1f);
  EXPECT_EQ(uint8_t(bytes[1]), 0x8b);
  EXPECT_EQ(bytes[3] & 0x08, 0) << "a file name is stored";
  EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << "a time stamp is stored";
  EXPECT_EQ(uint8_t(bytes[8]), 2) << "not the best compression";
}

TEST_F(InstalledKit, PlacesTheManualTheManPagesAndDebiansDocumentation) {
  // The manual as the build made it, in the data folder the programs find.
  const QString built = QStringLiteral(ZQ7_BINARY_DIR "/bin/manual");
  const QStringList pages = FilesBelow(built);
  ASSERT_TRUE(pages.contains("index.html"));
  EXPECT_EQ(FilesBelow(Installed("share/tarnvale/manual")), pages);
  for (const char *program : {"zq7editor", "Tarnvale", "zq7tool"}) {
    SCOPED_TRACE(program);
    ExpectReproducibleGzip(Installed(QStringLiteral("share/man/man1/%1.1.gz").arg(program)));
  }
  // The documentation folder holds what Debian asks for and only points to the manual.
  const QString doc = Installed("share/doc/tarnvale");
  EXPECT_EQ(QDir(doc).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::Name),
            QStringList({"changelog.gz", "copyright", "manual"}));
  EXPECT_TRUE(QFileInfo(doc + "/manual").isSymLink());
  EXPECT_TRUE(QFileInfo(doc + "/manual/index.html").isFile());
  ExpectReproducibleGzip(doc + "/changelog.gz");
  QProcess gunzip;
  gunzip.start("gzip", {"-dc", doc + "/changelog.gz"});
  ASSERT_TRUE(gunzip.waitForFinished());
  EXPECT_TRUE(gunzip.readAllStandardOutput().startsWith("tarnvale (" ZQ7_VERSION_EXPECTED ") "));
  // The copyright file is machine-readable and names the licence the metainfo declares.
  const QString copyright = QString::fromStdString(ReadAllBytes(doc + "/copyright"));
  EXPECT_TRUE(copyright.startsWith("Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"));
  const QString metainfo = QString::fromStdString(
      ReadAllBytes(Installed(QStringLiteral("share/metainfo/") + kEditorId + ".metainfo.xml")));
  const QString licence = metainfo.section("<project_license>", 1).section("</project_license>", 0, 0);
  ASSERT_FALSE(licence.isEmpty());
  EXPECT_TRUE(copyright.contains("\nLicense: " + licence + "\n")) << licence.toStdString();
}

TEST_F(InstalledKit, SampleGameIsTheRepositorysByteForByte) {
  const QString source = SampleGameDir();
  const QString installed = Installed("share/tarnvale/sample-game");
  const QStringList files = FilesBelow(source);
  ASSERT_FALSE(files.isEmpty());
  ASSERT_EQ(FilesBelow(installed), files);
  for (const QString &f : files) {
    SCOPED_TRACE(f.toStdString());
    EXPECT_EQ(ReadAllBytes(installed + '/' + f), ReadAllBytes(source + '/' + f));
  }
}

TEST_F(InstalledKit, ToolChecksTheInstalledSampleGameAndTellsItsVersion) {
  const ProgramRun check = RunProgram(Installed("bin/zq7tool"),
                               {"check", Installed("share/tarnvale/sample-game"), "quest"}, Elsewhere());
  EXPECT_EQ(check.status, 0) << Describe(check);

  const ProgramRun version = RunProgram(Installed("bin/zq7tool"), {"--version"}, Elsewhere());
  EXPECT_EQ(version.status, 0) << Describe(version);
  EXPECT_EQ(version.out.toStdString(), "zq7tool " ZQ7_VERSION_EXPECTED "\n");
}

TEST_F(InstalledKit, MovedInstallStillFindsItsData) {
  const QString moved = FRoot.filePath("moved/opt/tarnvale");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(moved).path()));
  ASSERT_TRUE(QDir().rename(FPrefix, moved));
  // No --def: the value definitions come from the moved share/tarnvale/.
  const ProgramRun check = RunProgram(moved + "/bin/zq7tool",
                               {"check", moved + "/share/tarnvale/sample-game", "quest"}, Elsewhere());
  EXPECT_EQ(check.status, 0) << Describe(check);
}

// The installed editor on the offscreen platform, watched by the probe plugin;
// its settings go to a file of the test's own.
class InstalledEditor : public InstalledKit {
protected:
  ProgramRun StartEditor(const QStringList &args) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("QT_PLUGIN_PATH", QStringLiteral(ZQ7_PROBE_PLUGIN_DIR));
    env.insert("QT_QPA_GENERIC_PLUGINS", "mainwindowprobe");
    env.insert("TARNVALE_REGISTRY", Registry());
    env.insert("XDG_CONFIG_HOME", FRoot.filePath("config"));
    return RunProgram(Installed("bin/zq7editor"), args, Elsewhere(), env, 60000);
  }
  QString Registry() const { return FRoot.filePath("registry.ini"); }
  QString Project() const { return Installed("share/tarnvale/sample-game/quest.game"); }
};

TEST_F(InstalledEditor, ReachesTheMainWindowOnTheInstalledSampleProject) {
  const ProgramRun r = StartEditor({Project()});
  ASSERT_EQ(r.status, 0) << Describe(r);
  EXPECT_TRUE(r.out.contains("main window: Tarnvale Game Editor - v0.9")) << Describe(r);
  // Started from a folder of the user's, it found the installed help pages.
  EXPECT_TRUE(r.out.contains("status: ")) << Describe(r);
  EXPECT_FALSE(r.out.contains("help not found")) << Describe(r);
  // Closed as a user closes it, the editor kept its layout in the test's settings file.
  EXPECT_TRUE(QSettings(Registry(), QSettings::IniFormat).childGroups().contains("zq7editor"));
}

TEST_F(InstalledEditor, MenuEntryOpensTheProjectOfAFileInsideIt) {
  // The command of the installed menu entry, as a file manager runs it on a
  // project's data file: the project opens, no project dialog comes up.
  const QString entry = QString::fromStdString(
      ReadAllBytes(Installed(QStringLiteral("share/applications/") + kEditorId + ".desktop")));
  const QStringList exec = entry.section("\nExec=", 1).section('\n', 0, 0).split(' ');
  ASSERT_EQ(exec.size(), 2);
  ASSERT_EQ(exec.first(), "zq7editor");
  for (const QString &file : {QStringLiteral("def/walls.zq7"), QStringLiteral("maps/defined.npcs")}) {
    SCOPED_TRACE(file.toStdString());
    const QStringList args = QStringList(exec.last()).replaceInStrings("%f", Project() + '/' + file);
    const ProgramRun r = StartEditor(args);
    EXPECT_EQ(r.status, 0) << Describe(r);
    EXPECT_TRUE(r.out.contains("main window: ")) << Describe(r);
  }
}

TEST_F(InstalledKit, DesktopEntriesAndMetainfoPassTheValidators) {
  const QString desktopValidate = QStandardPaths::findExecutable("desktop-file-validate");
  const QString appstreamcli = QStandardPaths::findExecutable("appstreamcli");
  if (desktopValidate.isEmpty() || appstreamcli.isEmpty())
    GTEST_SKIP() << "desktop-file-validate or appstreamcli is missing: install the Debian packages "
                    "desktop-file-utils and appstream (scripts/deps.sh does)";
  for (const char *id : {kEditorId, kLauncherId}) {
    SCOPED_TRACE(id);
    const QString name(id);
    const ProgramRun desktop =
        RunProgram(desktopValidate, {Installed("share/applications/" + name + ".desktop")}, Elsewhere());
    EXPECT_EQ(desktop.status, 0) << Describe(desktop);
    EXPECT_TRUE(desktop.out.isEmpty()) << Describe(desktop);  // not even a hint
    const ProgramRun metainfo = RunProgram(
        appstreamcli, {"validate", "--no-net", "--strict", Installed("share/metainfo/" + name + ".metainfo.xml")},
        Elsewhere());
    EXPECT_EQ(metainfo.status, 0) << Describe(metainfo);
  }
  // The tree as a whole: each metainfo finds its desktop entry and its icon.
  const ProgramRun tree = RunProgram(appstreamcli, {"validate-tree", "--no-net", "--strict", FRoot.path()}, Elsewhere());
  EXPECT_EQ(tree.status, 0) << Describe(tree);
}

}  // namespace
