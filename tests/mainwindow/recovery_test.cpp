// Autosave, the session lock and recovery at start, through the real main
// window: autosaves never touch the project, a restore gives the edited bytes
// back at the next save, and every answer to the questions does what it says.
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>

#include "editorfixture.h"
#include "mainwindow/tautosave.h"
#include "mainwindow/tedithistory.h"
#include "startup/tfrmconfig.h"
#include "world/elementkinds.h"
#include "world/recovery.h"
#include "world/tmap.h"

namespace {
using TFiles = std::map<QString, std::string>;
enum { Restore = 0, KeepForLater = 1, Discard = 2 };
enum { ReadOnly = 0, Quit = 1 };
}  // namespace

class RecoveryOnSample : public EditorOnSample {
protected:
  void SetUp() override {
    EditorOnSample::SetUp();
    // Autosaves and locks of this test only.
    FOldState = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", (FState.path()).toLocal8Bit());
  }
  void TearDown() override {
    EditorOnSample::TearDown();
    qputenv("XDG_STATE_HOME", FOldState);
  }
  QString RecoveryFolder() const { return RecoveryRoot() + RecoveryKey(Project() + "/") + "/"; }
  // The autosaves of the project (not those kept aside).
  QStringList Autosaves() const {
    QStringList out;
    for (const QString &name : QDir(RecoveryFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
      if (!name.endsWith(".damaged")) out << RecoveryFolder() + name + "/";
    return out;
  }
  TAutosave &Autosave() { return *Form1->FAutosave; }
  // The editor goes without a clean end (the autosaves stay), then starts again.
  void Crash() {
    DestroyEditorWindows();
    ResetDataSet();
    ResetStartupGlobals();
    ResetPaletteGlobals();
    EditKind = 0;
    SetProgramDir(Game() + "/");
  }
  void Restart() {
    Crash();
    Start({Project()});
  }
  // Paints floor 1 of the library into cell (x, y) of the map, with the mouse.
  void Paint(TMap *map, int x, int y) {
    Form1->SelectKind(kiFloors);
    if (Form1->FMap != map) Form1->ShowMap(map);
    Form1->SelectNodeByIndex(1);
    const int c = 13 * MapZoom;
    const QPoint at(x * c + c / 2, (map->SizeY - 1 - y) * c + c / 2);
    Form1->Image1MouseDown(Qt::LeftButton, at);
    Form1->Image1MouseUp();
  }
  // An edit outside the history: a game parameter.
  void ChangeValue() {
    GameParams->SetValue("startMap", "Tarn");
    Form1->MarkOutsideEdit();
  }
  // Paints, changes a value and autosaves; returns the painted floor.
  int EditAndAutosave() {
    TMap *map = Maps->Map(1);
    Paint(map, 2, 3);
    ChangeValue();
    EXPECT_TRUE(Autosave().AutosaveNow());
    Autosave().WaitForWrite();
    EXPECT_EQ(Autosave().LastError(), "");
    return map->Cell(2, 3).Floor;
  }
  QTemporaryDir FState;
  QByteArray FOldState;
};

TEST_F(RecoveryOnSample, AnAutosaveWritesOnlyOutsideTheProject) {
  StartOnSample();
  const TFiles before = Files();
  const int floor = EditAndAutosave();
  ASSERT_NE(floor, 0);
  EXPECT_EQ(Changed(before, Files()), std::vector<std::string>{}) << "the project's files are as they were";
  ASSERT_EQ(Autosaves().size(), 1);
  const QString folder = Autosaves()[0];
  EXPECT_FALSE(folder.startsWith(Game()));
  EXPECT_EQ(Autosave().Recovery()->Own(), folder);
  // Only the changed map, with the data files.
  QStringList maps = QDir(folder + "maps").entryList(QDir::Files);
  maps.sort();
  EXPECT_EQ(maps, QStringList({"Tarn.map", "defined.npcs"}));
  EXPECT_EQ(QDir(folder + "def").entryList(QDir::Files).size(), 10);
  // Still unsaved: the close question stays armed.
  EXPECT_TRUE(Form1->FModified);
  EXPECT_FALSE(Form1->FHistory->IsClean());
  EXPECT_TRUE(Maps->Map(1)->Modified);
  // The next autosave replaces this one.
  Paint(Maps->Map(1), 4, 3);
  ASSERT_TRUE(Autosave().AutosaveNow());
  Autosave().WaitForWrite();
  ASSERT_EQ(Autosaves().size(), 1);
  EXPECT_NE(Autosaves()[0], folder);
}

TEST_F(RecoveryOnSample, NothingUnsavedNothingWritten) {
  StartOnSample();
  // Showing things marks the project modified, but nothing a save would change.
  EXPECT_FALSE(Autosave().AutosaveNow());
  EXPECT_TRUE(Autosaves().isEmpty());
  EXPECT_EQ(Autosave().Interval(), 2) << "the configuration's default";
}

TEST_F(RecoveryOnSample, ARestoreGivesBackTheEditedBytesOnTheNextSave) {
  StartOnSample();
  const TFiles saved = Files();
  const int floor = EditAndAutosave();
  // What a save would have written, kept elsewhere.
  const QString expected = FState.path() + "/expected/";
  QDir().mkpath(expected + "def");
  SaveDefs(expected + "def/");
  SaveMaps(expected + "maps/");
  Crash();
  dialogs->ExpectChoice(Restore, "were recovered. Restore them?");
  Start({Project()});
  ASSERT_TRUE(Form1->FReady);
  EXPECT_TRUE(dialogs->Pending().empty());
  // In memory only: the project's files are untouched until the save.
  EXPECT_EQ(Changed(saved, Files()), std::vector<std::string>{});
  EXPECT_EQ(Maps->Map(1)->Cell(2, 3).Floor, floor);
  EXPECT_EQ(GameParams->GetValue("startMap"), "Tarn");
  EXPECT_TRUE(Form1->FModified);
  EXPECT_TRUE(Maps->Map(1)->Modified);
  ASSERT_TRUE(Form1->SaveProject());
  for (const QString sub : {"def", "maps"})
    for (const QString &name : QDir(expected + sub).entryList(QDir::Files))
      EXPECT_EQ(ReadAllBytes(Project() + "/" + sub + "/" + name), ReadAllBytes(expected + sub + "/" + name))
          << name.toStdString();
  // The save ends the recovery.
  EXPECT_TRUE(Autosaves().isEmpty());
  Restart();
  EXPECT_TRUE(Form1->FReady) << "no question after the save";
}

TEST_F(RecoveryOnSample, KeepForLaterAsksAgainDiscardDeletes) {
  StartOnSample();
  const TFiles saved = Files();
  const int painted = EditAndAutosave();
  const int was = [&] {
    Crash();
    dialogs->ExpectChoice(KeepForLater, "were recovered");
    Start({Project()});
    return Maps->Map(1)->Cell(2, 3).Floor;
  }();
  ASSERT_TRUE(Form1->FReady);
  EXPECT_NE(was, painted) << "the saved project is opened";
  EXPECT_EQ(Changed(saved, Files()), std::vector<std::string>{});
  ASSERT_EQ(Autosaves().size(), 1);
  Crash();
  dialogs->ExpectChoice(Discard, "were recovered");
  Start({Project()});
  ASSERT_TRUE(Form1->FReady);
  EXPECT_EQ(Maps->Map(1)->Cell(2, 3).Floor, was);
  EXPECT_TRUE(Autosaves().isEmpty());
  Restart();
  EXPECT_TRUE(Form1->FReady) << "no question once discarded";
}

TEST_F(RecoveryOnSample, ASecondEditorIsRefusedByTheLock) {
  TProjectRecovery other(Project() + "/");
  ASSERT_EQ(other.Lock(), TProjectRecovery::Locked);
  const QString question =
      QString("This project is open in another editor (process %1).").arg(QCoreApplication::applicationPid());
  dialogs->ExpectChoice(Quit, question);
  Start({Project()});
  EXPECT_FALSE(Form1->FReady);
  EXPECT_TRUE(dialogs->Pending().empty());

  Crash();
  const TFiles before = Files();
  dialogs->ExpectChoice(ReadOnly, question);
  Start({Project()});
  ASSERT_TRUE(Form1->FReady);
  EXPECT_TRUE(Autosave().ReadOnly());
  Paint(Maps->Map(1), 2, 3);
  EXPECT_FALSE(Autosave().AutosaveNow());
  dialogs->ExpectMessage(DialogService::Ok, "read-only");
  EXPECT_FALSE(Form1->SaveProject());
  EXPECT_EQ(Changed(before, Files()), std::vector<std::string>{});
  EXPECT_TRUE(Autosaves().isEmpty());
  EXPECT_TRUE(other.IsLocked()) << "the other editor keeps its lock";
}

TEST_F(RecoveryOnSample, AStaleLockIsTakenOver) {
  QProcess gone;
  gone.start("true", {});
  ASSERT_TRUE(gone.waitForStarted());
  const qint64 pid = gone.processId();
  ASSERT_TRUE(gone.waitForFinished());
  TProjectRecovery probe(Project() + "/");
  QDir().mkpath(QFileInfo(probe.LockFileName()).absolutePath());
  QFile lock(probe.LockFileName());
  ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  lock.write(QByteArray::number(pid) + "\n" + QCoreApplication::applicationFilePath().toUtf8() + "\n" +
             QSysInfo::machineHostName().toUtf8() + "\n");
  lock.close();
  StartOnSample();  // no question
  EXPECT_TRUE(Autosave().Recovery()->IsLocked());
  EXPECT_TRUE(Autosave().Recovery()->TookOverStale());
  EXPECT_FALSE(Autosave().ReadOnly());
}

TEST_F(RecoveryOnSample, ADamagedRecoveryIsNamedAndKeptAside) {
  StartOnSample();
  const int painted = EditAndAutosave();
  const QString folder = Autosaves().value(0);
  Crash();
  const QString map = folder + "maps/Tarn.map";
  ASSERT_TRUE(QFile(map).resize(QFileInfo(map).size() / 2));
  dialogs->ExpectChoice(Restore, "were recovered");
  dialogs->ExpectMessage(DialogService::Ok, "maps/Tarn.map");
  Start({Project()});
  ASSERT_TRUE(Form1->FReady);
  EXPECT_NE(Maps->Map(1)->Cell(2, 3).Floor, painted) << "nothing of the recovery was loaded";
  EXPECT_NE(GameParams->GetValue("startMap"), "Tarn");
  EXPECT_FALSE(QFileInfo::exists(folder));
  EXPECT_TRUE(QFileInfo::exists(QDir::cleanPath(folder) + ".damaged/maps/Tarn.map")) << "kept aside";
  EXPECT_TRUE(Autosaves().isEmpty());
  Restart();
  EXPECT_TRUE(Form1->FReady) << "not offered again";
}

TEST_F(RecoveryOnSample, ARestoreThatEndedTheEditorIsNamedAndNotRunAgainByItself) {
  StartOnSample();
  EditAndAutosave();
  const QString folder = Autosaves().value(0);
  Crash();
  // The editor died while reading it: its mark stays.
  {
    TProjectRecovery died(Project() + "/");
    died.BeginRestore(folder);
  }
  dialogs->ExpectChoice(KeepForLater, "ended abnormally while restoring");
  Start({Project()});
  ASSERT_TRUE(Form1->FReady);
  dialogs->ExpectChoice(Restore, "ended abnormally while restoring");
  Restart();
  ASSERT_TRUE(Form1->FReady);
  EXPECT_EQ(GameParams->GetValue("startMap"), "Tarn");
  // Restored to the end: the mark goes.
  dialogs->ExpectChoice(KeepForLater, "were recovered");
  Restart();
  ASSERT_TRUE(Form1->FReady);
  const auto &log = DialogService::instance().Log();
  ASSERT_FALSE(log.empty());
  EXPECT_FALSE(log.back().text.contains("abnormally")) << log.back().text.toStdString();
}

TEST_F(RecoveryOnSample, ASaveOrClosingWithoutSavingEndsTheAutosave) {
  StartOnSample();
  EditAndAutosave();
  ASSERT_EQ(Autosaves().size(), 1);
  ASSERT_TRUE(Form1->SaveProject());
  EXPECT_TRUE(Autosaves().isEmpty());
  EditAndAutosave();
  ASSERT_EQ(Autosaves().size(), 1);
  dialogs->ExpectMessage(DialogService::No, "Save changes?");
  EXPECT_TRUE(Form1->FormCloseQuery());
  EXPECT_TRUE(Autosaves().isEmpty());
}
