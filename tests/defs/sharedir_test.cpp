// Where the editor and zq7tool find the kit's data: beside the program in the build
// tree, in the install's data folder relative to the program once installed.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/testsupport.h"
#include "defs/startupglobals.h"

namespace {

class ShareDirTest : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(FRoot.isValid());
    FProgram = FRoot.filePath("prefix/bin/");
    FShare = QDir::cleanPath(FProgram + ZQ7_SHARE_FROM_BIN) + '/';
    QDir().mkpath(FProgram);
    QDir().mkpath(FShare);
    SetProgramDir(FProgram);
    FCwd = QDir::currentPath();
  }
  void TearDown() override {
    SetProgramDir(QString());
    QDir::setCurrent(FCwd);
  }
  void Put(const QString &file) {
    QDir().mkpath(QFileInfo(file).path());
    WriteAllBytes(file, "x");
  }

  QTemporaryDir FRoot;
  QString FProgram, FShare, FCwd;
};

TEST_F(ShareDirTest, ProgramFolderFirstThenTheInstalledDataFolder) {
  // Neither holds the definitions: the program folder, so errors name it.
  EXPECT_EQ(ShareDir(), FProgram);
  Put(FShare + "zq7game.def");
  EXPECT_EQ(ShareDir(), FShare);
  // A copy beside the program (the build tree) wins.
  Put(FProgram + "zq7game.def");
  EXPECT_EQ(ShareDir(), FProgram);
}

TEST_F(ShareDirTest, RelativeDataPathFallsBackToTheDataFolder) {
  Put(FShare + "zq7game.def");
  Put(FShare + "zq7lang/index.html");
  const QString cwd = FRoot.filePath("work");
  Put(cwd + "/local/index.html");
  ASSERT_TRUE(QDir::setCurrent(cwd));
  const struct {
    const char *what;
    QString given, expected;
  } cases[] = {
      {"found only in the data folder", "zq7lang", FShare + "zq7lang"},
      {"with its trailing slash", "zq7lang/", FShare + "zq7lang/"},
      {"the current folder has it", "local", "local"},
      {"found nowhere: kept as given", "missing", "missing"},
      {"absolute: kept", "/nowhere/zq7lang", "/nowhere/zq7lang"},
      {"empty: kept", "", ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(ResolveDataPath(c.given), c.expected);
  }
  // The current folder's copy wins over the data folder's.
  Put(cwd + "/zq7lang/index.html");
  EXPECT_EQ(ResolveDataPath("zq7lang"), "zq7lang");
}

TEST_F(ShareDirTest, RelativeDataPathBesideTheProgramsOrInTheDataFolder) {
  // A build tree: the definitions lie beside the programs, the help pages only in
  // the data folder, the current folder is the user's.
  Put(FProgram + "zq7game.def");
  Put(FShare + "zq7lang/index.html");
  const QString cwd = FRoot.filePath("home");
  QDir().mkpath(cwd);
  ASSERT_TRUE(QDir::setCurrent(cwd));
  EXPECT_EQ(ResolveDataPath("zq7lang"), FShare + "zq7lang");
  Put(FProgram + "zq7lang/index.html");
  EXPECT_EQ(ResolveDataPath("zq7lang"), FProgram + "zq7lang");
  EXPECT_EQ(DataPathFolders(), QStringList({QDir::currentPath() + "/", FProgram, FShare}));
}

TEST_F(ShareDirTest, SampleGameBesideTheProgramsOrInTheDataFolder) {
  EXPECT_EQ(SampleGameFolder(), QString());
  Put(FShare + "sample-game/notes.txt");  // no data folder: no game
  EXPECT_EQ(SampleGameFolder(), QString());
  QDir().mkpath(FShare + "sample-game/data");
  EXPECT_EQ(SampleGameFolder(), QFileInfo(FShare + "sample-game").canonicalFilePath() + "/");
  // The build links the repository's sample game beside the programs: the real
  // folder is named.
  const QString source = FRoot.filePath("source/sample-game");
  QDir().mkpath(source + "/data");
  ASSERT_TRUE(QFile::link(source, FProgram + "sample-game"));
  EXPECT_EQ(SampleGameFolder(), QFileInfo(source).canonicalFilePath() + "/");
}

}  // namespace

namespace {

// The editor and zq7tool find the script help pages by one rule: a folder
// named is looked for as named; otherwise the game's own comes first.
TEST_F(ShareDirTest, ScriptHelpFolderIsTheGamesOwnUnlessOneIsNamed) {
  const QString game = FRoot.filePath("game");
  const QString work = FRoot.filePath("work");
  QDir().mkpath(game + "/data");
  QDir().mkpath(work);
  QDir::setCurrent(work);
  Put(FProgram + "zq7lang/index.html");
  Put(FRoot.filePath("mine/index.html"));
  struct Case {
    const char *what;
    bool gameHasOwn;
    const char *named;  // nullptr: none named
    QString expected;
  };
  const Case cases[] = {
      {"none named, the game has none: beside the program", false, nullptr, FProgram + "zq7lang"},
      {"none named, the game has its own", true, nullptr, game + "/zq7lang"},
      {"one named: the game's own is not looked at", true, "mine", FRoot.filePath("mine")},
      {"zq7lang named: as named, not the game's", true, "zq7lang", FProgram + "zq7lang"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    QDir(game + "/zq7lang").removeRecursively();
    if (c.gameHasOwn) Put(game + "/zq7lang/index.html");
    ResetStartupGlobals();
    if (c.named) {
      DocDir = c.named == std::string("mine") ? FRoot.filePath("mine") : QString(c.named);
      DocDirGiven = true;
    }
    EXPECT_EQ(QDir::cleanPath(ScriptHelpFolder(game)), QDir::cleanPath(c.expected));
  }
  ResetStartupGlobals();
}

}  // namespace
