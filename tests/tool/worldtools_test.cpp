// zq7tool library, resave and check on copies of the sample game.
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/testsupport.h"

namespace {

struct ToolRun {
  int status = -1;
  std::string out, err;
};

ToolRun Tool(const QStringList &args) {
  QProcess p;
  p.start(QStringLiteral(ZQ7_BINARY_DIR "/bin/zq7tool"), args);
  p.waitForFinished(120000);
  ToolRun r;
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput().toStdString();
  r.err = p.readAllStandardError().toStdString();
  return r;
}

// Every file below `dir`, relative name -> bytes.
std::map<QString, std::string> Snapshot(const QString &dir) {
  std::map<QString, std::string> files;
  QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString f = it.next();
    files[QDir(dir).relativeFilePath(f)] = ReadAllBytes(f);
  }
  return files;
}

class WorldToolTest : public ::testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(QFileInfo(SampleGameDir() + "quest.game/maps").isDir());
    ASSERT_TRUE(CopyTree(SampleGameDir(), FDir.path()));
    FGame = FDir.path();
  }
  QTemporaryDir FDir;
  QString FGame;
};

TEST_F(WorldToolTest, LibraryListsSharedThenProjectElements) {
  ToolRun r = Tool({"library", FGame, "quest", "walls"});
  ASSERT_EQ(r.status, 0) << r.err;
  const QJsonArray walls = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).array();
  ASSERT_GE(walls.size(), 9);
  const QJsonObject first = walls.first().toObject();
  EXPECT_TRUE(first["shared"].toBool());
  EXPECT_EQ(first["typeName"].toString(), "wallDef");
  EXPECT_EQ(first["pattern"].toArray().size(), 4);
  EXPECT_EQ(first["pattern"].toArray()[0].toString().size(), 11);
  EXPECT_FALSE(walls.last().toObject()["shared"].toBool());
  // Without the project only the shared library.
  r = Tool({"library", FGame, "walls"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).array().size(), walls.size() - 1);

  r = Tool({"library", FGame, "quest", "npcs"});
  ASSERT_EQ(r.status, 0) << r.err;
  const QJsonObject npc = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).array().first().toObject();
  EXPECT_TRUE(npc.contains("keyWords"));
  EXPECT_TRUE(npc["pattern"].toArray().isEmpty());

  EXPECT_EQ(Tool({"library", FGame, "quest", "doors"}).status, 2);
  EXPECT_EQ(Tool({"library", FGame + "/nowhere", "walls"}).status, 1);
}

TEST_F(WorldToolTest, ResaveChangesNoByte) {
  const auto before = Snapshot(FGame);
  ToolRun r = Tool({"resave", FGame, "quest"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto after = Snapshot(FGame);
  EXPECT_EQ(before.size(), after.size());
  for (const auto &[name, bytes] : before) {
    auto it = after.find(name);
    ASSERT_NE(it, after.end()) << name.toStdString();
    EXPECT_TRUE(it->second == bytes) << name.toStdString() << " changed";
  }
}

TEST_F(WorldToolTest, ResaveOfADamagedProjectWritesNothing) {
  const QString map = FGame + "/quest.game/maps/Catacombs.map";
  std::string bytes = ReadAllBytes(map);
  ASSERT_GT(bytes.size(), 100u);
  WriteAllBytes(map, bytes.substr(0, bytes.size() / 2));
  const auto before = Snapshot(FGame);
  ToolRun r = Tool({"resave", FGame, "quest"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Catacombs.map"), std::string::npos) << r.err;
  EXPECT_TRUE(before == Snapshot(FGame));
}

TEST_F(WorldToolTest, CheckPassesOnTheSampleAndNamesAWrongValueAndAMissingWall) {
  ToolRun r = Tool({"check", FGame, "quest"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("no problems"), std::string::npos) << r.out;

  // A wrong value in the project's game parameters, and a wall removed from the
  // shared library that the maps use.
  ToolRun lib = Tool({"library", FGame, "walls"});
  const QJsonArray walls = QJsonDocument::fromJson(QByteArray::fromStdString(lib.out)).array();
  const std::string gone = walls[0].toObject()["name"].toString().toStdString();
  const QString wallsFile = FGame + "/data/def/walls.zq7";
  std::string w = ReadAllBytes(wallsFile);
  const size_t at = w.find(gone);
  ASSERT_EQ(at, 0u);
  w.replace(0, gone.size(), "Renamed wall");
  WriteAllBytes(wallsFile, w);
  const QString game = FGame + "/quest.game/def/game.zq7";
  std::string g = ReadAllBytes(game);
  const size_t sx = g.find(std::string("startX") + char(0xAB));
  ASSERT_NE(sx, std::string::npos);
  const size_t v = sx + 7;
  g.replace(v, g.find(char(0xAB), v) - v, "three");
  WriteAllBytes(game, g);

  r = Tool({"check", FGame, "quest"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("startX"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("three"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(gone), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(".map"), std::string::npos) << r.out;
  // The missing name is reported once on stderr while the maps load.
  EXPECT_NE(r.err.find(gone), std::string::npos) << r.err;
}

}  // namespace
