// zq7tool check's whole output on the sample game and on a small generated
// project, against the files in golden/: the check may grow faster, but what
// it reports must not change unnoticed. A change on purpose rewrites the file
// (ZQ7_WRITE_GOLDEN=1 runs the test writing instead of comparing).
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/testsupport.h"
#include "defs/startupglobals.h"
#include "world/dataset.h"
#include "samplegen.h"

namespace {

struct ToolRun {
  int status = -1;
  std::string out;
};

ToolRun Check(const QStringList &args) {
  QProcess p;
  p.start(QStringLiteral(ZQ7_BINARY_DIR "/bin/zq7tool"), QStringList{"check"} + args);
  p.waitForFinished(120000);
  ToolRun r;
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput().toStdString();
  return r;
}

QString GoldenFile(const char *name) { return QStringLiteral(ZQ7_SOURCE_DIR "/tests/tool/golden/") + name; }

// The exit status on the first line, then the output as printed.
void Compare(const ToolRun &r, const char *golden) {
  const std::string got = "exit " + std::to_string(r.status) + "\n" + r.out;
  if (qEnvironmentVariableIsSet("ZQ7_WRITE_GOLDEN")) {
    WriteAllBytes(GoldenFile(golden), got);
    return;
  }
  const std::string want = ReadAllBytes(GoldenFile(golden));
  ASSERT_FALSE(want.empty()) << golden;
  EXPECT_EQ(got, want) << golden;
}

// The first occurrence of `from` in a file replaced.
void Replace(const QString &file, const std::string &from, const std::string &to) {
  std::string bytes = ReadAllBytes(file);
  const size_t at = bytes.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  bytes.replace(at, from.size(), to);
  WriteAllBytes(file, bytes);
}

TEST(CheckGolden, TheSampleAndASmallGeneratedProjectReportWhatTheyDid) {
  QTemporaryDir dir;
  const QString sample = dir.path() + "/sample";
  ASSERT_TRUE(CopyTree(SampleGameDir(), sample));
  // A small project of the benchmarks' generator: values, places, scripts and
  // NPCs of every kind, with the faults it makes on purpose.
  const QString small = dir.path() + "/small";
  TLargeProjectOptions options;
  options.ElementsPerLibrary = 12;
  options.Maps = 3;
  options.MapSize = 24;
  WriteLargeGame(small, "small", SampleGameDir() + "/zq7game.def", options);
  ResetDataSet();
  ResetStartupGlobals();
  const QString doc = SampleGameDir() + "/zq7lang";
  // The sample with a fault of each kind: a value, a wall the maps name and
  // the library lacks, an unknown call, a wrong argument count, a names entry.
  const QString faults = dir.path() + "/faults";
  ASSERT_TRUE(CopyTree(SampleGameDir(), faults));
  const QString village = faults + "/quest.game/maps/Village.map";
  Replace(village, "game.say(names.msgWelcome);", "frobnica(names.msgWelcome);");
  Replace(village, "game.say(\"A sign hangs by the door.\");", "game.say(names.signs, \"by the door.\");");
  const QString walls = faults + "/data/def/walls.zq7";
  const std::string w = ReadAllBytes(walls);
  Replace(walls, w.substr(0, w.find('\xAB')), "Renamed wall");
  const QString params = faults + "/quest.game/def/game.zq7";
  const std::string g = ReadAllBytes(params);
  const size_t from = g.find(std::string("startX") + '\xAB') + 7;
  Replace(params, g.substr(from, g.find('\xAB', from) - from), "three");

  Compare(Check({sample, "quest"}), "check-sample.txt");
  Compare(Check({sample, "quest", "--json"}), "check-sample.json");
  Compare(Check({faults, "quest"}), "check-faults.txt");
  Compare(Check({faults, "quest", "--json"}), "check-faults.json");
  Compare(Check({small, "small", "--doc", doc}), "check-small.txt");
  Compare(Check({small, "small", "--doc", doc, "--json"}), "check-small.json");
  Compare(Check({small, "small", "--doc", doc, "--code-page", "UTF-8"}), "check-small-utf8.txt");
}

}  // namespace
