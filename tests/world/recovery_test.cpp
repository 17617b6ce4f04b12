// Autosaves below the windows: what a snapshot holds, where it is written,
// how a damaged one is found, and the session lock.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <functional>
#include <map>

#include "world/recovery.h"
#include "world/tmap.h"
#include "worldfixture.h"

namespace {
// Walks the folder recursively, hidden entries included, and maps each file's path relative to the
// top folder to its bytes. Folders themselves get no entry, so an empty folder leaves no trace.
// std::map keeps the keys sorted, which is why the expected name lists below are in alphabetical
// order.
std::map<QString, std::string> FilesUnder(const QString &folder) {
  std::map<QString, std::string> out;
  const QDir root(folder);
  // Held in a std::function rather than auto so the lambda can call itself for each subfolder; it
  // fills out through the reference capture.
  std::function<void(const QString &)> walk = [&](const QString &dir) {
    for (const QFileInfo &info : QDir(dir).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
      if (info.isDir()) walk(info.filePath());
      else out[root.relativeFilePath(info.filePath())] = ReadAllBytes(info.filePath());
    }
  };
  walk(folder);
  return out;
}
}  // namespace

class RecoveryTest : public WorldTest {
protected:
  // Works on a copy of the sample game under the test's own path, so tests may change its files.
  // Library definitions load before the project's, and maps are scanned last, so Maps holds the
  // project's maps when a test starts.
  void SetUp() override {
    WorldTest::SetUp();
    ASSERT_TRUE(CopyTree(SampleGameDir(), Path("game")));
    SetProgramDir(Path("game/"));
    ProjectDir = Path("game/quest.game/");
    DataDir = Path("game/data/");
    LoadGameLibrary(DataDir + "def/");
    LoadProjectDefs(ProjectDir + "def/");
    ScanMaps(ProjectDir + "maps/");
  }
  // The program folder is cleared before the base teardown so no later test sees a folder that
  // points into this test's tree.
  void TearDown() override {
    SetProgramDir(QString());
    WorldTest::TearDown();
  }
  QString Root() const { return Path("state/Tarnvale/recovery/"); }
  // An autosave of the data set as it is, in a folder of its own.
  QString Autosave(bool allMaps = false) {
    // Each one later than the one before.
    QThread::msleep(3);
    // Only FNames hands out the folder, so a test that holds a lock through another instance still
    // gets its autosaves from here.
    const QString folder = FNames.NextAutosaveFolder();
    // allMaps false writes only maps marked Modified, as the first test's expected list shows: one
    // map among all of them.
    TRecoverySnapshot::Take(ProjectDir, ProjectDir + "def/", true, allMaps).WriteTo(folder);
    return folder;
  }
  TProjectRecovery FNames{Path("game/quest.game/"), Root()};
};

// Every file under the game copy is read before and after the autosave; equal maps prove the
// autosave wrote only below Root().
TEST_F(RecoveryTest, AnAutosaveHoldsTheDataFilesAndTheChangedMapsAndLeavesTheProjectAlone) {
  const auto before = FilesUnder(Path("game"));
  TMap *map = Maps->Map(1);
  map->CellRef(0, 0).Floor = 1;
  map->Modified = true;
  const QString folder = Autosave();
  EXPECT_EQ(FilesUnder(Path("game")), before) << "nothing written into the game's folders";
  ASSERT_TRUE(folder.startsWith(Root()));

  const auto saved = FilesUnder(folder);
  std::vector<QString> names;
  for (const auto &f : saved) names.push_back(f.first);
  // Thirteen names in sorted order: ten definition files, the one modified map, defined.npcs and
  // recovery.txt. The map sits at index 10, which the check against a real save uses.
  const std::vector<QString> expected{"def/ceilings.zq7", "def/floors.zq7",   "def/game.zq7",
                                      "def/items.zq7",    "def/mapColors.zq7", "def/monsters.zq7",
                                      "def/names.zq7",    "def/npcs.zq7",      "def/objects.zq7",
                                      "def/walls.zq7",    "maps/" + QString::fromStdString(map->Name) + ".map",
                                      "maps/defined.npcs", "recovery.txt"};
  EXPECT_EQ(names, expected);
  // The data files as a save writes them: the loaded project's own bytes.
  for (const auto &f : saved)
    if (f.first.startsWith("def/") || f.first == "maps/defined.npcs")
      EXPECT_EQ(f.second, before.at("quest.game/" + f.first)) << f.first.toStdString();
  // The map as a save would write it.
  const QString written = Path("saved.map");
  map->SaveToFile(written);
  EXPECT_EQ(saved.at(names[10]), ReadAllBytes(written));
  // An autosave as written has no damaged file, so the list is empty.
  EXPECT_TRUE(TProjectRecovery::Damaged(folder).isEmpty());
}

TEST_F(RecoveryTest, ARenamedElementChangesTheNamesTheMapsCarrySoEveryMapIsKept) {
  // The key follows the library's element names: a rename changes it and undoing the rename brings
  // it back.
  const std::string names = LibraryNamesKey();
  Floors->Item(0)->Name += "x";
  EXPECT_NE(LibraryNamesKey(), names);
  Floors->Item(0)->Name.pop_back();
  EXPECT_EQ(LibraryNamesKey(), names);
  const QString folder = Autosave(true);
  // With allMaps true every map is written plus defined.npcs, hence one more than the map count;
  // for three maps, four files.
  EXPECT_EQ(QDir(folder + "maps").entryList(QDir::Files).size(), Maps->Count() + 1);
}

TEST_F(RecoveryTest, ADamagedFileIsNamed) {
  Maps->Map(0)->Modified = true;
  const QString folder = Autosave();
  const QString mapFile = "maps/" + QString::fromStdString(Maps->Map(0)->Name) + ".map";
  struct TCase {
    const char *what;
    std::function<void(const QString &)> damage;
    QStringList named;
  };
  // Each case damages its own copy of the one autosave, so a case never sees another's damage, and
  // Damaged must name exactly the file that case touched.
  const std::vector<TCase> cases{
      {"cut short",
       [&](const QString &f) { QFile(f + mapFile).resize(QFileInfo(f + mapFile).size() - 5); },
       {mapFile}},
      {"one byte changed",
       [](const QString &f) {
         std::string b = ReadAllBytes(f + "def/walls.zq7");
         // The length stays the same and only the middle byte's lowest bit flips, so only a check
         // of the contents can catch it.
         b[b.size() / 2] ^= 1;
         WriteAllBytes(f + "def/walls.zq7", b);
       },
       {"def/walls.zq7"}},
      {"missing", [](const QString &f) { QFile::remove(f + "maps/defined.npcs"); }, {"maps/defined.npcs"}},
      {"list cut short",
       [](const QString &f) {
         const std::string b = ReadAllBytes(f + "recovery.txt");
         // The contents list itself is shortened, and it is the one file named.
         WriteAllBytes(f + "recovery.txt", b.substr(0, b.size() - 4));
       },
       {"recovery.txt"}},
  };
  for (const TCase &c : cases) {
    const QString copy = Path(QString("copy-") + c.what + "/");
    ASSERT_TRUE(CopyTree(folder, copy));
    c.damage(copy);
    EXPECT_EQ(TProjectRecovery::Damaged(copy), c.named) << c.what;
  }
  // SetAside renames rather than deletes: the original folder is gone but its files remain under
  // the new name.
  const QString aside = TProjectRecovery::SetAside(folder);
  EXPECT_TRUE(aside.endsWith(".damaged"));
  EXPECT_FALSE(QFileInfo::exists(folder));
  EXPECT_TRUE(QFileInfo::exists(aside + "/" + mapFile));
}

TEST_F(RecoveryTest, OnlyAWholeAutosaveNewerThanTheLastSaveIsFound) {
  TProjectRecovery recovery(ProjectDir, Root());
  // The lock is taken first because Find by the lock's holder is what removes unfinished folders
  // below.
  ASSERT_EQ(recovery.Lock(), TProjectRecovery::Locked);
  EXPECT_FALSE(recovery.Find());
  const QString older = Autosave();
  const QString newer = Autosave();
  // One that never got its contents list: dropped by the lock's holder.
  const QString unfinished = recovery.NextAutosaveFolder();
  QDir().mkpath(unfinished + "def");
  auto found = recovery.Find();
  ASSERT_TRUE(found);
  // Of the two whole autosaves, the later one is returned.
  EXPECT_EQ(found->Folder, newer);
  EXPECT_FALSE(found->RestoreFailed);
  EXPECT_FALSE(QFileInfo::exists(unfinished));
  // A restore that never finished is named.
  recovery.BeginRestore(newer);
  TProjectRecovery next(ProjectDir, Root());
  found = next.Find();
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->RestoreFailed);
  recovery.EndRestore();
  EXPECT_FALSE(next.Find()->RestoreFailed);
  // A save makes both older than the project's files.
  recovery.RemoveOwn(true);
  EXPECT_FALSE(QFileInfo::exists(newer));
  EXPECT_TRUE(QFileInfo::exists(older));
  EXPECT_FALSE(next.Find());
}

TEST_F(RecoveryTest, TheLockKeepsASecondSessionOut) {
  TProjectRecovery first(ProjectDir, Root());
  ASSERT_EQ(first.Lock(), TProjectRecovery::Locked);
  EXPECT_FALSE(first.TookOverStale());
  // The lock file lives outside the project folder.
  EXPECT_FALSE(first.LockFileName().startsWith(ProjectDir));
  TProjectRecovery second(ProjectDir, Root());
  EXPECT_EQ(second.Lock(), TProjectRecovery::HeldElsewhere);
  // Both instances run in this process, so the recorded holder is this process's own id.
  EXPECT_EQ(second.HolderPid, QCoreApplication::applicationPid());
  first.Unlock();
  EXPECT_EQ(second.Lock(), TProjectRecovery::Locked);
  EXPECT_FALSE(second.TookOverStale());
}

TEST_F(RecoveryTest, ALockLeftByAProcessThatIsGoneIsTakenOver) {
  QProcess gone;
  // The process is started and run to its end so that its id belongs to no running process when
  // the lock is written.
  gone.start("true", {});
  ASSERT_TRUE(gone.waitForStarted());
  const qint64 pid = gone.processId();
  ASSERT_TRUE(gone.waitForFinished());
  TProjectRecovery recovery(ProjectDir, Root());
  // The lock file goes under Root(), which nothing in this test has created yet.
  QDir().mkpath(Root());
  // A lock as QLockFile writes it: process id, program, host.
  QFile lock(recovery.LockFileName());
  ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  lock.write(QByteArray::number(pid) + "\n" + QCoreApplication::applicationFilePath().toUtf8() + "\n" +
             QSysInfo::machineHostName().toUtf8() + "\n");
  lock.close();
  // A lock naming a finished process does not block: Lock succeeds and TookOverStale reports the
  // takeover.
  EXPECT_EQ(recovery.Lock(), TProjectRecovery::Locked);
  EXPECT_TRUE(recovery.TookOverStale());
}

TEST_F(RecoveryTest, AProjectReachedThroughALinkHasOneLockAndFindsItsOlderAutosaves) {
  const QString link = Path("linked.game");
  ASSERT_TRUE(QFile::link(Path("game/quest.game"), link));
  TProjectRecovery real(ProjectDir, Root());
  ASSERT_EQ(real.Lock(), TProjectRecovery::Locked);
  TProjectRecovery linked(link + "/", Root());
  // Both instances resolve to the same folder, so the path through the link and the real path
  // share one lock file.
  EXPECT_EQ(linked.Folder(), real.Folder());
  EXPECT_EQ(linked.Lock(), TProjectRecovery::HeldElsewhere) << "one project, one lock";
  real.Unlock();
  // An autosave an earlier version kept under the key of the path as given.
  const QString legacy = Root() + LegacyRecoveryKey(link + "/") + "/20260101-000000-000-1-1/";
  // The two keys must differ, or the test could not tell an older-key autosave from a current one.
  ASSERT_NE(LegacyRecoveryKey(link + "/"), RecoveryKey(link + "/"));
  TRecoverySnapshot::Take(ProjectDir, ProjectDir + "def/", true, false).WriteTo(legacy);
  // Find through the link also looks under the older key of the path as given and finds the
  // autosave there.
  const auto found = linked.Find();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Folder, legacy);
}

TEST_F(RecoveryTest, FilesChangedOnDiskAreThoseTheAutosaveHoldsAndAnotherProgramRewrote) {
  TRecoverySnapshot snapshot = TRecoverySnapshot::Take(ProjectDir, ProjectDir + "def/", true, true);
  // Base is the record of the project's files as the snapshot saw them; ChangedOnDisk compares the
  // project against it, and known reports whether such a record exists.
  snapshot.Base = ReadProjectFileStates(ProjectDir);
  const QString folder = Root() + "one/";
  snapshot.WriteTo(folder);
  bool known = false;
  EXPECT_TRUE(TProjectRecovery::ChangedOnDisk(folder, ProjectDir, known).isEmpty());
  EXPECT_TRUE(known);
  // Same bytes written again: not a change. Other bytes, or a file gone: a change.
  WriteAllBytes(ProjectDir + "def/names.zq7", ReadAllBytes(ProjectDir + "def/names.zq7"));
  WriteAllBytes(ProjectDir + "def/walls.zq7", ReadAllBytes(ProjectDir + "def/walls.zq7") + "x");
  ASSERT_TRUE(QFile::remove(ProjectDir + "maps/Village.map"));
  // names.zq7 is absent because its bytes did not change; walls.zq7 gained a byte and Village.map
  // was removed.
  EXPECT_EQ(TProjectRecovery::ChangedOnDisk(folder, ProjectDir, known),
            QStringList({"def/walls.zq7", "maps/Village.map"}));
  // Without the record nothing can be named.
  snapshot.Base.reset();
  snapshot.WriteTo(Root() + "two/");
  EXPECT_TRUE(TProjectRecovery::ChangedOnDisk(Root() + "two/", ProjectDir, known).isEmpty());
  EXPECT_FALSE(known);
}

TEST_F(RecoveryTest, OnlyTheEditorsOwnSaveHidesAnAutosaveAndAKeptOneNeverHides) {
  TProjectRecovery recovery(ProjectDir, Root());
  ASSERT_EQ(recovery.Lock(), TProjectRecovery::Locked);
  const QString older = Autosave();
  // Another program writes a data file: no save of the editor's.
  QThread::msleep(20);
  WriteAllBytes(ProjectDir + "def/walls.zq7", ReadAllBytes(ProjectDir + "def/walls.zq7"));
  // A data file rewritten by another program does not hide the autosave from Find.
  ASSERT_TRUE(recovery.Find());
  TProjectRecovery::Keep(older);
  recovery.RemoveOwn(true);  // the editor saves
  const auto found = recovery.Find();
  ASSERT_TRUE(found);
  // Keep marked the older autosave, so after the editor's own save it is still found, flagged as
  // kept and as older than that save.
  EXPECT_EQ(found->Folder, older);
  EXPECT_TRUE(found->Kept);
  EXPECT_TRUE(found->OlderThanLastSave());
}
