// Where the editor and zq7tool find the kit's data: beside the program in the build
// tree, in the install's data folder relative to the program once installed.
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/testsupport.h"
#include "editor/defs/startupglobals.h"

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

}  // namespace
