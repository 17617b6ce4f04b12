// zq7tool diff, textconv, merge and git-setup on copies of the sample game, and
// a real git repository merging two branches through the driver.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gmock/gmock.h>

#include "common/testsupport.h"
#include "world/conflictfile.h"
#include "world/gamedata.h"
#include "world/gamewrite.h"

using ::testing::HasSubstr;
using ::testing::Not;

namespace {

struct ProcRun {
  int status = -1;
  std::string out, err;
};

// Runs any program, git included, with the system environment plus a fixed git identity and no
// system or global git config. Qt's offscreen platform lets a child that paints run without a
// display. It waits up to two minutes: a crash or timeout leaves status -1, otherwise the status
// is the exit code, and both streams are returned as std::string.
ProcRun Exec(const QString &program, const QStringList &args, const QString &dir = QString()) {
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // A repository of the test's own: no user or system git config takes part.
  env.insert("GIT_CONFIG_NOSYSTEM", "1");
  // Naming /dev/null as the global config file makes git read an empty one.
  env.insert("GIT_CONFIG_GLOBAL", "/dev/null");
  env.insert("GIT_AUTHOR_NAME", "Tester");
  env.insert("GIT_AUTHOR_EMAIL", "tester@example.invalid");
  env.insert("GIT_COMMITTER_NAME", "Tester");
  env.insert("GIT_COMMITTER_EMAIL", "tester@example.invalid");
  env.insert("QT_QPA_PLATFORM", "offscreen");
  p.setProcessEnvironment(env);
  if (!dir.isEmpty()) p.setWorkingDirectory(dir);
  p.start(program, args);
  p.waitForFinished(120000);
  ProcRun r;
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput().toStdString();
  r.err = p.readAllStandardError().toStdString();
  return r;
}
// When dir is given the tool starts there, which the merge tests need because merge resolves
// --path against the working directory.
ProcRun Tool(const QStringList &args, const QString &dir = QString()) {
  return Exec(QStringLiteral(ZQ7_BINARY_DIR "/bin/zq7tool"), args, dir);
}

// Sets a cell's floor by the name of an element the map's floor table holds.
void SetFloor(TDataFile &f, int x, int y, const std::string &name) {
  // Names[1] is the table the floor column indexes. A name not yet in it is appended, so its index
  // is the old table size.
  auto &table = f.Map.Names[1];
  size_t i = std::find(table.begin(), table.end(), name) - table.begin();
  if (i == table.size()) table.push_back(name);
  // Cells are stored column by column: cell (x,y) is at x*SizeY+y, so (3,4) in a map 20 cells high
  // is index 64. The table index is stored as a single byte.
  f.Map.Cells[size_t(x) * size_t(f.Map.SizeY) + size_t(y)][cfFloor] = uint8_t(i);
}

class GameDiffTool : public ::testing::Test {
protected:
  // Each test gets its own copy of the sample game, so edits to its maps never reach the source
  // tree.
  void SetUp() override {
    ASSERT_TRUE(CopyTree(SampleGameDir(), FDir.path()));
    FMaps = FDir.path() + "/quest.game/maps/";
  }
  // Reads Tarn.map from disk on every call, so after a checkout or merge it returns what the work
  // tree holds.
  TDataFile Tarn() const { return ReadDataFile(FMaps + "Tarn.map", TDataFileKind::Map); }
  // Serialises f for the given path and writes the bytes whole, replacing any earlier file.
  void Write(const QString &path, const TDataFile &f) { WriteAllBytes(path, WriteDataFileBytes(f, path)); }
  QTemporaryDir FDir;
  QString FMaps;
};

// diff exits 0 when the files are equal, 1 when they differ, and 2 on errors: a file of another
// kind, a map cut to 30 bytes, a missing file. On errors it writes to standard error and nothing
// to standard output. Two copies of the same project folder compare equal.
TEST_F(GameDiffTool, ExitStatusFollowsDiff) {
  TDataFile t = Tarn();
  SetFloor(t, 3, 4, "Lava");
  const QString changed = FDir.path() + "/Tarn.map";
  Write(changed, t);
  const QString damaged = FDir.path() + "/Cut.map";
  WriteAllBytes(damaged, ReadAllBytes(FMaps + "Tarn.map").substr(0, 30));
  struct Case {
    QStringList Args;
    int Status;
    std::string Out;
  } cases[] = {
      {{FMaps + "Tarn.map", FMaps + "Tarn.map"}, 0, ""},
      {{FMaps + "Tarn.map", changed}, 1, "Tarn (3,4) floor: "},
      {{FMaps + "Tarn.map", FMaps + "defined.npcs"}, 2, ""},
      {{FMaps + "Tarn.map", damaged}, 2, ""},
      {{FMaps + "Tarn.map", FDir.path() + "/missing.map"}, 2, ""},
      {{FDir.path() + "/quest.game", FDir.path() + "/quest.game"}, 0, ""},
  };
  for (const Case &c : cases) {
    const ProcRun r = Tool(QStringList({"diff"}) + c.Args);
    EXPECT_EQ(r.status, c.Status) << c.Args.join(' ').toStdString() << r.err;
    if (c.Out.empty()) EXPECT_EQ(r.out, "");
    else EXPECT_THAT(r.out, HasSubstr(c.Out));
    if (c.Status == 2) EXPECT_NE(r.err, "");
  }
}

// git hands textconv temporary copies named "XXXXXX_walls.zq7": the kind comes
// from the end of the name; a file of no known kind passes through as it is.
TEST_F(GameDiffTool, TextconvNeedsNoProject) {
  const QString lib = FDir.path() + "/Ab12Cd_walls.zq7";
  QFile::copy(FDir.path() + "/quest.game/def/walls.zq7", lib);
  const ProcRun walls = Tool({"textconv", lib});
  EXPECT_EQ(walls.status, 0) << walls.err;
  EXPECT_THAT(walls.out, HasSubstr("element \"Tarn gate\"\n  pattern #"));
  WriteAllBytes(FDir.path() + "/notes.zq7", "free text\n");
  const ProcRun notes = Tool({"textconv", FDir.path() + "/notes.zq7"});
  EXPECT_EQ(notes.status, 0);
  EXPECT_EQ(notes.out, "free text\n");
  // textconv fails on a cut map with status 1, prints nothing to standard output and names the
  // file in the error, whereas diff uses 2 for errors.
  WriteAllBytes(FDir.path() + "/Cut.map", ReadAllBytes(FMaps + "Tarn.map").substr(0, 50));
  const ProcRun cut = Tool({"textconv", FDir.path() + "/Cut.map"});
  EXPECT_EQ(cut.status, 1);
  EXPECT_EQ(cut.out, "");
  EXPECT_THAT(cut.err, HasSubstr("Cut.map"));
}

// A folder diff lists removed files by relative path and changed cells by map name. With --json on
// two map files, each change is one object holding file, place, subject, the new value and numeric
// coordinates.
TEST_F(GameDiffTool, ProjectsDiffByFilesAndJsonForMachines) {
  QTemporaryDir other;
  ASSERT_TRUE(CopyTree(FDir.path(), other.path()));
  TDataFile t = Tarn();
  SetFloor(t, 3, 4, "Lava");
  Write(other.path() + "/quest.game/maps/Tarn.map", t);
  QFile::remove(other.path() + "/quest.game/maps/Catacombs.map");
  const ProcRun plain = Tool({"diff", FDir.path() + "/quest.game", other.path() + "/quest.game"});
  EXPECT_EQ(plain.status, 1) << plain.err;
  EXPECT_THAT(plain.out, HasSubstr("maps/Catacombs.map removed\n"));
  EXPECT_THAT(plain.out, HasSubstr("Tarn (3,4) floor: "));
  const ProcRun json = Tool({"diff", "--json", FMaps + "Tarn.map", other.path() + "/quest.game/maps/Tarn.map"});
  ASSERT_EQ(json.status, 1) << json.err;
  const QJsonArray a = QJsonDocument::fromJson(QByteArray::fromStdString(json.out)).array();
  ASSERT_EQ(a.size(), 1);
  const QJsonObject c = a[0].toObject();
  EXPECT_EQ(c["file"].toString(), "Tarn");
  EXPECT_EQ(c["place"].toString(), "(3,4)");
  EXPECT_EQ(c["subject"].toString(), "floor");
  EXPECT_EQ(c["after"].toString(), "Lava");
  EXPECT_EQ(c["x"].toInt(), 3);
}

// The NEW map as render paints it, each changed cell outlined: changed orange,
// added green (nothing there before).
TEST_F(GameDiffTool, PngOutlinesTheChangedCellsOfTheNewMap) {
  QTemporaryDir other;
  ASSERT_TRUE(CopyTree(FDir.path(), other.path()));
  TDataFile t = Tarn();
  SetFloor(t, 3, 4, "Lava");
  t.Map.Names[3].push_back("Chest");
  t.Map.Cells[size_t(5) * size_t(t.Map.SizeY) + 0][cfObject] = uint8_t(t.Map.Names[3].size() - 1);
  Write(other.path() + "/quest.game/maps/Tarn.map", t);
  const QString png = FDir.path() + "/diff.png";
  const ProcRun r = Tool({"diff", FDir.path() + "/quest.game", other.path() + "/quest.game", "--png", png});
  ASSERT_EQ(r.status, 1) << r.err;
  const QImage picture(png);
  // The new map at 39 pixels per cell: Tarn is 24 cells wide and 20 high.
  ASSERT_EQ(picture.size(), QSize(24 * 39, 20 * 39));
  // Rows are flipped, so cell y is drawn from row 19-y. Cell (3,4) therefore starts at pixel y
  // 15*39 = 585, and each probe sits one pixel inside a cell's left edge, 10 pixels down, on its
  // outline.
  EXPECT_EQ(picture.pixelColor(3 * 39 + 1, (19 - 4) * 39 + 10), QColor(255, 160, 0));
  // The object added at (5,0) had no object before, so it is outlined green in the bottom row.
  EXPECT_EQ(picture.pixelColor(5 * 39 + 1, 19 * 39 + 10), QColor(0, 200, 0));
  // Its unchanged neighbour (2,4) gets no orange outline.
  EXPECT_NE(picture.pixelColor(2 * 39 + 1, (19 - 4) * 39 + 10), QColor(255, 160, 0));

  // --png needs project folders: with two map files it fails with status 2 and writes no picture.
  const ProcRun loose = Tool({"diff", FMaps + "Tarn.map", other.path() + "/quest.game/maps/Tarn.map", "--png", png + "2"});
  EXPECT_EQ(loose.status, 2);
  EXPECT_FALSE(QFileInfo::exists(png + "2"));
}

// Ours sets (1,1) to Lava; theirs sets (1,1) to Water and (2,2) to Lava. So (1,1) conflicts and
// (2,2) merges clean. merge exits 1, keeps ours for the conflicted cell, and writes the conflicts
// file beside the --path file, which is taken relative to the working directory.
TEST_F(GameDiffTool, MergeWritesConflictsBesideTheFileAndNothingOnErrors) {
  const QString base = FMaps + "Tarn.map";
  TDataFile o = Tarn(), t = Tarn();
  SetFloor(o, 1, 1, "Lava");
  SetFloor(t, 1, 1, "Water");
  SetFloor(t, 2, 2, "Lava");
  const QString ours = FDir.path() + "/ours", theirs = FDir.path() + "/theirs", out = FDir.path() + "/out.map";
  Write(ours, o);
  Write(theirs, t);
  QDir(FDir.path()).mkpath("work");
  const ProcRun r = Tool({"merge", base, ours, theirs, "-o", out, "--path", "work/Tarn.map"}, FDir.path());
  EXPECT_EQ(r.status, 1) << r.err;
  TConflictList list;
  // The conflicts file sits beside the work-tree file and names what OUT holds.
  const std::string text = ReadAllBytes(FDir.path() + "/work/Tarn.map.conflicts");
  list = ParseConflictFile(text, "c");
  ASSERT_EQ(list.Conflicts.size(), 1u);
  EXPECT_EQ(list.Conflicts[0].Unit, "Tarn (1,1) floor");
  EXPECT_EQ(list.Conflicts[0].Ours.Value, "Lava");
  EXPECT_EQ(list.Conflicts[0].Theirs.Value, "Water");
  // The conflicts file records the SHA-256 of the output it describes, which is how a later read
  // can tell that the file has changed since.
  EXPECT_EQ(list.Sha256, Sha256Hex(ReadAllBytes(out)));
  const TDataFile merged = ReadDataFile(out, TDataFileKind::Map, "Tarn.map");
  EXPECT_EQ(merged.Map.NameAt(1, 1, cfFloor), "Lava");
  EXPECT_EQ(merged.Map.NameAt(2, 2, cfFloor), "Lava");

  // Errors: a damaged version, versions of another kind; nothing is written.
  const QString cut = FDir.path() + "/cut";
  WriteAllBytes(cut, ReadAllBytes(ours).substr(0, 40));
  // A snapshot of the output, so each failing run below can be shown to leave it byte for byte as
  // it was.
  const std::string before = ReadAllBytes(out);
  // Each run fails with status 2: a version cut to 40 bytes, then --path endings of a library and
  // of an unknown kind while the versions are maps.
  for (const QStringList &args : {QStringList{base, cut, theirs, "-o", out, "--path", "work/Tarn.map"},
                                  QStringList{base, ours, theirs, "-o", out, "--path", "work/walls.zq7"},
                                  QStringList{base, ours, theirs, "-o", out, "--path", "work/notes.txt"}}) {
    const ProcRun e = Tool(QStringList({"merge"}) + args, FDir.path());
    EXPECT_EQ(e.status, 2) << args.join(' ').toStdString();
    EXPECT_NE(e.err, "");
    EXPECT_EQ(ReadAllBytes(out), before);
  }
  EXPECT_FALSE(QFileInfo::exists(FDir.path() + "/work/walls.zq7.conflicts"));

  // A clean merge takes away the conflicts file it finds.
  const ProcRun clean = Tool({"merge", base, ours, base, "-o", out, "--path", "work/Tarn.map"}, FDir.path());
  EXPECT_EQ(clean.status, 0) << clean.err;
  EXPECT_FALSE(QFileInfo::exists(FDir.path() + "/work/Tarn.map.conflicts"));
  EXPECT_EQ(ReadAllBytes(out), ReadAllBytes(ours));
}

// The sample game in git: two branches changing Tarn in different cells merge
// clean through the driver; a third changing a cell one of them changed leaves
// Tarn conflicted with its conflicts file naming the cell.
TEST_F(GameDiffTool, GitRoundTrip) {
  const QString repo = FDir.path();
  auto git = [&](const QStringList &args) { return Exec("git", args, repo); };
  // -b main fixes the first branch name, so later branches can start from "main" whatever git's
  // default is.
  ASSERT_EQ(git({"init", "-q", "-b", "main"}).status, 0);
  const ProcRun setup = Tool({"git-setup", repo});
  ASSERT_EQ(setup.status, 0) << setup.err;
  const std::string attrs = ReadAllBytes(repo + "/.gitattributes");
  // The bracket pattern matches the .map ending in any letter case.
  EXPECT_THAT(attrs, HasSubstr("*.[mM][aA][pP] diff=zq7 merge=zq7\n"));
  EXPECT_THAT(attrs, HasSubstr("defined.npcs diff=zq7 merge=zq7\n"));
  EXPECT_THAT(git({"config", "merge.zq7.driver"}).out, HasSubstr("merge %O %A %B -o %A --path %P"));
  // A second run succeeds and adds no line twice, so git-setup can be run again safely.
  EXPECT_EQ(Tool({"git-setup", repo}).status, 0) << "a second run finds everything set";
  EXPECT_EQ(ReadAllBytes(repo + "/.gitattributes"), attrs) << "and adds no line twice";
  // A setting of the user's own is kept and named, unless --force.
  const std::string driver = git({"config", "merge.zq7.driver"}).out;
  // A different driver of the user's own makes git-setup exit 1, report it and leave it in place;
  // --force replaces it and reports the old value.
  ASSERT_EQ(git({"config", "merge.zq7.driver", "my-driver %A"}).status, 0);
  const ProcRun kept = Tool({"git-setup", repo});
  EXPECT_EQ(kept.status, 1);
  EXPECT_THAT(kept.err, HasSubstr("merge.zq7.driver is set to \"my-driver %A\": left as it is"));
  EXPECT_EQ(git({"config", "merge.zq7.driver"}).out, "my-driver %A\n");
  const ProcRun forced = Tool({"git-setup", repo, "--force"});
  EXPECT_EQ(forced.status, 0) << forced.err;
  EXPECT_THAT(forced.err, HasSubstr("merge.zq7.driver was \"my-driver %A\""));
  EXPECT_EQ(git({"config", "merge.zq7.driver"}).out, driver);
  ASSERT_EQ(git({"add", "-A"}).status, 0);
  ASSERT_EQ(git({"commit", "-qm", "sample"}).status, 0);

  const QString tarn = FMaps + "Tarn.map", walls = repo + "/data/def/walls.zq7";
  // Branches off from, edits Tarn as the checkout now holds it, writes it, and commits every
  // tracked change under the branch name.
  auto commitTarn = [&](const QString &branch, const QString &from, std::function<void(TDataFile &)> edit) {
    ASSERT_EQ(git({"checkout", "-q", "-b", branch, from}).status, 0);
    TDataFile t = Tarn();
    edit(t);
    Write(tarn, t);
    ASSERT_EQ(git({"commit", "-qam", branch}).status, 0);
  };
  // Appends a "note" field to one wall element, so each branch changes a different element of
  // walls.zq7.
  auto editWalls = [&](int element, const std::string &value) {
    TDataFile w = ReadDataFile(walls, TDataFileKind::Walls);
    w.Elements[size_t(element)].Params.emplace_back("note", value);
    Write(walls, w);
  };
  // left changes cell (1,1) and wall 0; right changes (2,2) and wall 1. right is checked out last,
  // so it is HEAD.
  commitTarn("left", "main", [](TDataFile &t) { SetFloor(t, 1, 1, "Lava"); });
  editWalls(0, "left");
  ASSERT_EQ(git({"commit", "-qam", "left walls"}).status, 0);
  commitTarn("right", "main", [](TDataFile &t) { SetFloor(t, 2, 2, "Lava"); });
  editWalls(1, "right");
  ASSERT_EQ(git({"commit", "-qam", "right walls"}).status, 0);

  const ProcRun diff = git({"diff", "main", "--", "quest.game/maps/Tarn.map"});
  // git diff goes through the textconv setting, so the change shows as a readable cell line.
  EXPECT_THAT(diff.out, HasSubstr("+cell (2,2) floor \"Lava\""));
  // HEAD~1 is right's Tarn commit, because "right walls" was committed after it.
  EXPECT_THAT(git({"log", "-p", "-1", "HEAD~1"}).out, HasSubstr("+cell (2,2) floor \"Lava\""));

  // Merging left into right touches different cells and elements, so the driver merges both files
  // clean and writes no conflicts file.
  const ProcRun merge = git({"merge", "-q", "--no-edit", "left"});
  ASSERT_EQ(merge.status, 0) << merge.out << merge.err;
  const TDataFile merged = Tarn();
  EXPECT_EQ(merged.Map.NameAt(1, 1, cfFloor), "Lava");
  EXPECT_EQ(merged.Map.NameAt(2, 2, cfFloor), "Lava");
  const TDataFile mergedWalls = ReadDataFile(walls, TDataFileKind::Walls);
  EXPECT_EQ(mergedWalls.Elements[0].Params.back(), std::make_pair(std::string("note"), std::string("left")));
  EXPECT_EQ(mergedWalls.Elements[1].Params.back(), std::make_pair(std::string("note"), std::string("right")));
  EXPECT_FALSE(QFileInfo::exists(tarn + ".conflicts"));

  // third starts from main, where (1,1) is Sand, and sets it to Water, while right now has Lava
  // there.
  commitTarn("third", "main", [](TDataFile &t) { SetFloor(t, 1, 1, "Water"); });
  // "right" holds left's change of the same cell now.
  const ProcRun second = git({"merge", "-q", "--no-edit", "right"});
  EXPECT_NE(second.status, 0);
  EXPECT_THAT(git({"status", "--porcelain"}).out, HasSubstr("UU quest.game/maps/Tarn.map"));
  TConflictList list;
  // Current means the stored checksum matches Tarn as the driver left it. Ours is third's Water,
  // which the work-tree file keeps.
  ASSERT_EQ(ReadConflictsFor(tarn, list), TConflictState::Current);
  ASSERT_EQ(list.Conflicts.size(), 1u);
  EXPECT_EQ(list.Conflicts[0].Unit, "Tarn (1,1) floor");
  EXPECT_EQ(list.Conflicts[0].Base.Value, "Sand");
  EXPECT_EQ(list.Conflicts[0].Ours.Value, "Water");
  EXPECT_EQ(list.Conflicts[0].Theirs.Value, "Lava");
  EXPECT_EQ(Tarn().Map.NameAt(1, 1, cfFloor), "Water");
  // check reports the recorded conflict with base, ours and theirs, and exits 1.
  const ProcRun check = Tool({"check", repo, "quest"});
  EXPECT_EQ(check.status, 1);
  EXPECT_THAT(check.out, HasSubstr("maps/Tarn.map: merge conflict: Tarn (1,1) floor (base Sand, ours Water, theirs Lava)"));

  // Once the file has other bytes the list no longer applies: one warning.
  ASSERT_EQ(git({"merge", "--abort"}).status, 0);
  EXPECT_EQ(ReadConflictsFor(tarn, list), TConflictState::Stale);
  const ProcRun after = Tool({"check", repo, "quest"});
  EXPECT_EQ(after.status, 0) << after.out;
  EXPECT_THAT(after.err, HasSubstr("maps/Tarn.map.conflicts was written for other contents of maps/Tarn.map: ignored"));
}

}  // namespace
