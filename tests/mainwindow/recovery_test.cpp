// Autosave, the session lock and recovery at start, through the real main
// window: autosaves never touch the project, a restore gives the edited bytes
// back at the next save, and every answer to the questions does what it says.
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QTableView>
#include <QTest>
#include <QThread>
#include <QUndoStack>

#include "recoveryfixture.h"
#include "defs/zqfilestream.h"
#include "mainwindow/tpropertiesgrid.h"
#include "script/codeeditsource.h"
#include "script/tfrmcodeedit.h"
#include "startup/tfrmconfig.h"
#include "world/elementkinds.h"
#include "world/recovery.h"
#include "world/tmap.h"
#include "world/tplaced.h"

// EditAndAutosave returns the floor it painted, so 0 would mean nothing was painted. The project's
// files must be unchanged afterwards: the autosave goes only to its own folder.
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
  // A further edit and autosave leaves exactly one autosave folder, and it is a new folder, not
  // the old one rewritten.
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
  // Ends the editor as a crash would, leaving the autosave and its lock behind.
  Crash();
  dialogs->ExpectChoice(Restore, "were recovered. Restore them?");
  Start({Project()});
  ASSERT_TRUE(Form1->FReady);
  // Every question expected was asked and answered; none is still pending.
  EXPECT_TRUE(dialogs->Pending().empty());
  // In memory only: the project's files are untouched until the save.
  EXPECT_EQ(Changed(saved, Files()), std::vector<std::string>{});
  EXPECT_EQ(Maps->Map(1)->Cell(2, 3).Floor, floor);
  EXPECT_EQ(GameParams->GetValue("startMap"), "Tarn");
  EXPECT_TRUE(Form1->FModified);
  EXPECT_TRUE(Maps->Map(1)->Modified);
  ASSERT_TRUE(Form1->SaveProject());
  // Only files that a save writes are compared. Each one must match the bytes kept under
  // `expected`.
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
  // The start after the crash, answered KeepForLater. The lambda returns the floor then at (2,3),
  // which is the saved one, not the painted one.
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
  // The kept autosave is offered again at the next start. Discard opens the saved project and
  // deletes the autosave.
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
  // The lock is taken by this same process. That is why the question names this process's id.
  TProjectRecovery other(Project() + "/");
  ASSERT_EQ(other.Lock(), TProjectRecovery::Locked);
  const QString question =
      QString("This project is open in another editor (process %1).").arg(QCoreApplication::applicationPid());
  dialogs->ExpectChoice(Quit, question);
  Start({Project()});
  EXPECT_FALSE(Form1->FReady);
  EXPECT_TRUE(dialogs->Pending().empty());

  // Answering ReadOnly opens the project, but autosave is refused and a save is refused with a
  // "read-only" message. No file changes, and the other holder keeps its lock.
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
  // Starts and waits for a process that ends at once, to get the id of a process no longer
  // running.
  QProcess gone;
  gone.start("true", {});
  ASSERT_TRUE(gone.waitForStarted());
  const qint64 pid = gone.processId();
  ASSERT_TRUE(gone.waitForFinished());
  TProjectRecovery probe(Project() + "/");
  QDir().mkpath(QFileInfo(probe.LockFileName()).absolutePath());
  QFile lock(probe.LockFileName());
  ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
  // A lock file written by hand. Each line holds a value: the process id, the program path and the
  // host name.
  lock.write(QByteArray::number(pid) + "\n" + QCoreApplication::applicationFilePath().toUtf8() + "\n" +
             QSysInfo::machineHostName().toUtf8() + "\n");
  lock.close();
  // The lock's process is gone, so the lock is taken over without a question and the editor is not
  // read-only.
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
  // Cuts the autosaved map to half its size. The restore must then refuse it and name the file in
  // a message.
  ASSERT_TRUE(QFile(map).resize(QFileInfo(map).size() / 2));
  dialogs->ExpectChoice(Restore, "were recovered");
  dialogs->ExpectMessage(DialogService::Ok, "maps/Tarn.map");
  Start({Project()});
  ASSERT_TRUE(Form1->FReady);
  EXPECT_NE(Maps->Map(1)->Cell(2, 3).Floor, painted) << "nothing of the recovery was loaded";
  // Nothing is loaded, not even the data files that were intact. The startMap from the autosave is
  // missing too.
  EXPECT_NE(GameParams->GetValue("startMap"), "Tarn");
  EXPECT_FALSE(QFileInfo::exists(folder));
  // cleanPath drops the trailing separator, so ".damaged" is added to the folder's own name. The
  // folder is moved there and is not offered again.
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
    // BeginRestore marks the autosave as being restored. The mark is never ended here, as if the
    // editor had died while reading it.
    TProjectRecovery died(Project() + "/");
    died.BeginRestore(folder);
  }
  dialogs->ExpectChoice(KeepForLater, "ended abnormally while restoring");
  Start({Project()});
  ASSERT_TRUE(Form1->FReady);
  // The marked recovery is asked about again at the next start. This time Restore is chosen and
  // completes.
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
  // Closing with No to "Save changes?" is allowed, and it deletes the autosave just as a save
  // does.
  dialogs->ExpectMessage(DialogService::No, "Save changes?");
  EXPECT_TRUE(Form1->FormCloseQuery());
  EXPECT_TRUE(Autosaves().isEmpty());
}

// ---------------------------------------------------------------- every kind of edit reaches the autosave

namespace {
class AutosaveOfEdits : public RecoveryOnSample {
protected:
  TPropertiesTable &T() { return Form1->tblMain; }
  // The index of the shown row with this name, or -1 if there is none.
  int RowOf(const std::string &name) {
    for (int i = 0; i < T().RecordCount(); ++i)
      if (T().ShownRow(i).name == name) return i;
    return -1;
  }
  // A value committed through the grid's model, as its cell editor commits it.
  void Type(const std::string &name, const QString &value) {
    // Makes the row current and opens its value editor, as the grid does. The value is then
    // committed through setData on column 1.
    const int row = RowOf(name);
    ASSERT_GE(row, 0) << name;
    ASSERT_TRUE(T().SetRecNo(row));
    Form1->ValueEditorFor(row);
    ASSERT_TRUE(Form1->GridModel->setData(Form1->GridModel->index(row, 1), value));
  }
  // The cell editor opened on a row's value and typed into, without Enter.
  QLineEdit *TypeWithoutEnter(const std::string &name, const QString &text) {
    // Uses EXPECT rather than ASSERT, because gtest's ASSERT can only be used in functions that
    // return void. The function returns nullptr when no line edit is found.
    const int row = RowOf(name);
    EXPECT_GE(row, 0) << name;
    const QModelIndex cell = Form1->GridModel->index(row, TPropertiesGridModel::ColValue);
    Form1->XDBGrid1->setFocus();
    Form1->XDBGrid1->setCurrentIndex(cell);
    Form1->XDBGrid1->edit(cell);
    QWidget *editor = Form1->XDBGrid1->indexWidget(cell);
    auto *line = qobject_cast<QLineEdit *>(editor);
    // The editor may be a line edit itself or a widget that holds one.
    if (!line && editor) line = editor->findChild<QLineEdit *>();
    EXPECT_NE(line, nullptr);
    if (!line) return nullptr;
    // Selects everything first, so the typed text replaces the old value instead of adding to it.
    line->selectAll();
    QTest::keyClicks(line, text);
    return line;
  }
  TMap *ShowMap(const char *name) {
    TMap *map = static_cast<TMap *>(Maps->Item(Maps->IndexOfName(name)));
    Form1->SelectKind(kiMaps);
    Form1->ShowMap(map);
    return map;
  }
  // The code editor on an event of `element`, the caret in it.
  void OpenCode(TBasicItem *element, TParList *events, const std::string &event) {
    // The caret goes to the end of the event, so typed text is added after the stored code.
    frmCodeEdit->StoreAndOpenEvents(element, events, event);
    frmCodeEdit->MemoEx1->setFocus();
    frmCodeEdit->MemoEx1->moveCursor(QTextCursor::End);
  }
  void TypeCode(const QString &text) {
    // Each newline is typed as a Return key in the editor, not inserted as a character.
    const QStringList lines = text.split('\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
      if (i > 0) QTest::keyClick(frmCodeEdit->MemoEx1, Qt::Key_Return);
      QTest::keyClicks(frmCodeEdit->MemoEx1, lines[i]);
    }
  }
  // The one autosave written now, and the bytes of one of its files.
  std::string AutosavedNow(const QString &file) {
    // Fails unless an autosave is written now. It waits for the write to finish, so the file can
    // be read.
    EXPECT_TRUE(Autosave().AutosaveNow());
    Autosave().WaitForWrite();
    EXPECT_EQ(Autosave().LastError(), "");
    const QString folder = Autosave().Recovery()->Own();
    EXPECT_FALSE(folder.isEmpty());
    return ReadAllBytes(folder + file);
  }
  int Steps() const { return Form1->FHistory->Stack()->count(); }
  static bool Holds(const std::string &bytes, const char *text) { return bytes.find(text) != std::string::npos; }
};
}  // namespace

TEST_F(AutosaveOfEdits, AMapValueSetInTheGridIsAutosavedAndRestored) {
  StartOnSample();
  TMap *tarn = ShowMap("Tarn");
  Type("title", "Halls of the drowned king");
  ASSERT_EQ(tarn->Params->GetValue("title"), "Halls of the drowned king");
  EXPECT_TRUE(tarn->Modified) << "the first grid edit marks its map";
  EXPECT_TRUE(Holds(AutosavedNow("maps/Tarn.map"), "Halls of the drowned king"));
  // Undone, the map is still one the autosave takes (its file holds the old value again).
  Form1->Undo1->trigger();
  ASSERT_NE(tarn->Params->GetValue("title"), "Halls of the drowned king");
  Form1->MarkOutsideEdit();  // something else unsaved, so an autosave is due
  // After the undo, the value is not in the new autosave. The map is still written, and its file
  // holds the old title.
  EXPECT_FALSE(Holds(AutosavedNow("maps/Tarn.map"), "Halls of the drowned king"));
  Form1->Redo1->trigger();
  EXPECT_TRUE(Holds(AutosavedNow("maps/Tarn.map"), "Halls of the drowned king"));
  Crash();
  dialogs->ExpectChoice(Restore, "were recovered");
  Start({Project()});
  ASSERT_TRUE(Form1->FReady);
  EXPECT_EQ(Maps->Item(Maps->IndexOfName("Tarn"))->Params->GetValue("title"), "Halls of the drowned king");
}

TEST_F(AutosaveOfEdits, CodeTypedIntoAMapEventIsAutosavedWithoutBeingStored) {
  StartOnSample();
  TMap *village = ShowMap("Village");
  const std::string stored = village->Events->GetValue("onEnter");
  OpenCode(village, village->Events.get(), "onEnter");
  const int steps = Steps();
  // The leading newline starts a new line after the existing code.
  TypeCode("\ngame.say(\"typed, not stored\");");
  EXPECT_TRUE(village->Modified);
  // The snapshot reads the text still open in the code editor, so typing alone marks the map and
  // reaches the autosave.
  EXPECT_TRUE(Holds(AutosavedNow("maps/Village.map"), "typed, not stored"));
  // The snapshot took the text without storing it: no step, the event and the editor as they were.
  EXPECT_EQ(village->Events->GetValue("onEnter"), stored);
  EXPECT_EQ(Steps(), steps);
  EXPECT_TRUE(frmCodeEdit->MemoEx1->toPlainText().contains("typed, not stored"));
}

TEST_F(AutosaveOfEdits, APlacedMonstersEventSetInTheGridIsAutosaved) {
  StartOnSample();
  TMap *tarn = ShowMap("Tarn");
  TMonster *m = tarn->AddMonster(static_cast<TMonsterDef *>(MonsterDefs->Item(0)), 4, 4);
  // A save clears the map's Modified flag. Only the grid edit below can set it again.
  ASSERT_TRUE(Form1->SaveProject());
  ASSERT_FALSE(tarn->Modified);
  Form1->RevealMapCell(tarn, kiMonsters, 4, 4, -1);
  Form1->RevealElement(m);
  // Tab 1 shows the placed monster's events in the grid. The assert below checks that.
  Form1->TabControl1->setCurrentIndex(1);
  ASSERT_EQ(Form1->FEvents, m->Events.get());
  const int row = RowOf("onDie");
  ASSERT_GE(row, 0);
  Type("onDie", "game.say(\"the wraith fades\");");
  EXPECT_EQ(m->Events->GetValue("onDie"), "game.say(\"the wraith fades\");");
  EXPECT_TRUE(tarn->Modified);
  EXPECT_TRUE(Holds(AutosavedNow("maps/Tarn.map"), "the wraith fades"));
}

TEST_F(AutosaveOfEdits, ACellEditorLeftOpenDelaysTheAutosaveAFewSecondsOnly) {
  StartOnSample();
  TMap *tarn = ShowMap("Tarn");
  Type("title", "Finished value");
  // A QPointer becomes null if the editor widget is destroyed. That lets the test check that the
  // autosave left the editor open.
  const QPointer<QLineEdit> line = TypeWithoutEnter("title", "half typed");
  ASSERT_NE(line, nullptr);
  const qint64 t0 = 1'000'000;
  // The ticks pass times in milliseconds directly. At t0 + QuietWaitMs - 1 nothing is written; at
  // t0 + QuietWaitMs the autosave is written.
  Autosave().Tick(t0);
  Autosave().Tick(t0 + TAutosave::QuietWaitMs - 1);
  Autosave().WaitForWrite();
  EXPECT_TRUE(Autosaves().isEmpty()) << "a quiet moment is waited for first";
  Autosave().Tick(t0 + TAutosave::QuietWaitMs);
  Autosave().WaitForWrite();
  ASSERT_EQ(Autosaves().size(), 1) << "then what the last finished command left is saved";
  const std::string bytes = ReadAllBytes(Autosaves()[0] + "maps/Tarn.map");
  EXPECT_TRUE(Holds(bytes, "Finished value"));
  EXPECT_FALSE(Holds(bytes, "half typed"));
  // The cell editor was neither posted nor closed.
  ASSERT_NE(line, nullptr);
  EXPECT_EQ(line->text(), "half typed");
  EXPECT_EQ(tarn->Params->GetValue("title"), "Finished value");
}

TEST_F(AutosaveOfEdits, NoAutosaveWhileACommandIsHalfDone) {
  StartOnSample();
  ShowMap("Tarn");
  Type("title", "Finished value");
  {
    // While the hold exists, no autosave is written: not on request, and not by ticks 60 seconds
    // apart.
    TAutosave::THold paste;
    EXPECT_FALSE(Autosave().AutosaveNow(true));
    Autosave().Tick(1'000'000);
    Autosave().Tick(1'000'000 + 60'000);
    Autosave().WaitForWrite();
    EXPECT_TRUE(Autosaves().isEmpty());
  }
  // The hold ended with its scope, so the next tick writes the autosave.
  Autosave().Tick(1'000'000 + 61'000);
  Autosave().WaitForWrite();
  EXPECT_EQ(Autosaves().size(), 1);
}

// ---------------------------------------------------------------- what the restore reads

TEST_F(RecoveryOnSample, AMapReadFromAnUpperCaseFileIsRestoredFromItsAutosave) {
  // The project's map file now has an upper-case extension. The autosave and the save must both
  // keep that name.
  ASSERT_TRUE(QFile::rename(Project() + "/maps/Tarn.map", Project() + "/maps/Tarn.MAP"));
  StartOnSample();
  TMap *tarn = Maps->Map(Maps->IndexOfName("Tarn"));
  const int floor = [&] {
    Paint(tarn, 2, 3);
    EXPECT_TRUE(Autosave().AutosaveNow());
    Autosave().WaitForWrite();
    return tarn->Cell(2, 3).Floor;
  }();
  ASSERT_NE(floor, 0);
  ASSERT_TRUE(QFileInfo::exists(Autosaves().value(0) + "maps/Tarn.MAP")) << "named as the project's file";
  Crash();
  dialogs->ExpectChoice(Restore, "were recovered");
  Start({Project()});
  ASSERT_TRUE(Form1->FReady);
  tarn = Maps->Map(Maps->IndexOfName("Tarn"));
  EXPECT_EQ(tarn->Cell(2, 3).Floor, floor);
  EXPECT_TRUE(tarn->Modified);
  // The next autosave keeps the restored edit; the save writes it into its own file.
  Form1->MarkOutsideEdit();
  ASSERT_TRUE(Autosave().AutosaveNow());
  Autosave().WaitForWrite();
  // The autosaved file must hold exactly the bytes the restored map serializes to in memory.
  EXPECT_EQ(ReadAllBytes(Autosave().Recovery()->Own() + "maps/Tarn.MAP"), [&] {
    TZQFileStreamBinary s{TInMemory{}};
    tarn->SaveToStream(s);
    return s.Bytes();
  }());
  ASSERT_TRUE(Form1->SaveProject());
  // The save writes into Tarn.MAP and does not create a lower-case Tarn.map next to it.
  EXPECT_FALSE(QFileInfo::exists(Project() + "/maps/Tarn.map"));
  TMap check(Maps.get());
  check.LoadFromFile(Project() + "/maps/Tarn.MAP");
  EXPECT_EQ(check.Cell(2, 3).Floor, floor);
}

TEST_F(RecoveryOnSample, KeptForLaterIsOfferedAgainAfterALaterSave) {
  StartOnSample();
  EditAndAutosave();
  Crash();
  dialogs->ExpectChoice(KeepForLater, "were recovered");
  Start({Project()});
  ASSERT_TRUE(Form1->FReady);
  // Other work, saved.
  Paint(Maps->Map(0), 1, 1);
  ASSERT_TRUE(Form1->SaveProject());
  Crash();
  // An autosave kept for later, older than a save made since, is still offered, with a different
  // text. Restoring it brings back its startMap.
  dialogs->ExpectChoice(Restore, "older than the last save");
  Start({Project()});
  ASSERT_TRUE(Form1->FReady);
  EXPECT_EQ(GameParams->GetValue("startMap"), "Tarn");
  EXPECT_TRUE(dialogs->Pending().empty());
}

namespace {
// The number of the button chosen in the changed-file question.
enum TFileChoice { UseRecovered = 0, KeepOnDisk = 1, CancelRestore = 2 };
struct TChangedCase {
  const char *what;
  TFileChoice choice;
};
class ChangedOnDisk : public RecoveryOnSample, public ::testing::WithParamInterface<TChangedCase> {};
}  // namespace

TEST_P(ChangedOnDisk, AFileChangedSinceTheAutosaveIsNamedAndChosen) {
  const TChangedCase c = GetParam();
  StartOnSample();
  TMap *tarn = Maps->Map(Maps->IndexOfName("Tarn"));
  const int painted = EditAndAutosave();  // (2, 3) painted, startMap set
  // Another program (version control) writes Tarn with another change, and
  // rewrites a data file with its own bytes.
  Form1->Undo1->trigger();
  tarn->CellRef(5, 5).Floor = uint8_t(painted);
  tarn->SaveToFile(Project() + "/maps/Tarn.map");
  // The data file is written back with its own bytes after 20 ms, so only its write time changes.
  // Only Tarn is named in a question.
  const std::string names = ReadAllBytes(Project() + "/def/names.zq7");
  QThread::msleep(20);
  WriteAllBytes(Project() + "/def/names.zq7", names);
  Crash();
  dialogs->ExpectChoice(Restore, "were recovered");
  dialogs->ExpectChoice(c.choice, "maps/Tarn.map was changed on disk");
  if (c.choice == CancelRestore) dialogs->ExpectMessage(DialogService::Ok, "Nothing was restored");
  Start({Project()});
  ASSERT_TRUE(Form1->FReady);
  EXPECT_TRUE(dialogs->Pending().empty());
  tarn = Maps->Map(Maps->IndexOfName("Tarn"));
  const bool recovered = c.choice == UseRecovered;
  // Recovered gives the painted (2,3) and not (5,5); the disk choice gives the opposite. The other
  // recovered files are restored unless the restore is cancelled.
  EXPECT_EQ(tarn->Cell(2, 3).Floor == painted, recovered) << c.what;
  EXPECT_EQ(tarn->Cell(5, 5).Floor == painted, !recovered) << c.what;
  EXPECT_EQ(GameParams->GetValue("startMap") == "Tarn", c.choice != CancelRestore) << c.what;
  if (c.choice != CancelRestore) return;
  // Refused: kept, and asked again.
  dialogs->ExpectChoice(KeepForLater, "were recovered");
  Restart();
  EXPECT_TRUE(dialogs->Pending().empty());
}

INSTANTIATE_TEST_SUITE_P(EachAnswer, ChangedOnDisk,
                         ::testing::Values(TChangedCase{"the recovered version", UseRecovered},
                                           TChangedCase{"the file on disk", KeepOnDisk},
                                           TChangedCase{"no restore", CancelRestore}),
                         [](const auto &info) { return std::string(info.param.choice == UseRecovered ? "Recovered" : info.param.choice == KeepOnDisk ? "Disk" : "Cancel"); });

TEST_F(RecoveryOnSample, AnAutosaveThatRecordsNoBaseIsRestoredOnlyWhenAskedAnyway) {
  StartOnSample();
  EditAndAutosave();
  const QString folder = Autosaves().value(0);
  // As an earlier version wrote it: no record of the files it was made on.
  QFile list(folder + "recovery.txt");
  ASSERT_TRUE(list.open(QIODevice::ReadOnly));
  QByteArray text;
  // Removes the lines starting with "base" from the autosave's list. chopped(1) drops the newline
  // added after the last line.
  for (const QByteArray &line : list.readAll().split('\n'))
    if (!line.startsWith("base")) text += line + "\n";
  list.close();
  WriteAllBytes(folder + "recovery.txt", text.chopped(1).toStdString());
  Crash();
  dialogs->ExpectChoice(Restore, "were recovered");
  // Button 1 of the question restores nothing, and the autosave is asked about again at the next
  // start. Button 0 restores it anyway.
  dialogs->ExpectChoice(1, "do not record which versions");
  Start({Project()});
  ASSERT_TRUE(Form1->FReady);
  EXPECT_NE(GameParams->GetValue("startMap"), "Tarn");
  dialogs->ExpectChoice(Restore, "were recovered");
  dialogs->ExpectChoice(0, "do not record which versions");
  Restart();
  EXPECT_EQ(GameParams->GetValue("startMap"), "Tarn");
}

TEST_F(RecoveryOnSample, ARestoreFailingOnAProjectFileLeavesTheAutosaveWhereTheMessageSays) {
  StartOnSample();
  EditAndAutosave();  // Tarn and the data files; Village is not in it
  const QString folder = Autosaves().value(0);
  Crash();
  const QString village = Project() + "/maps/Village.map";
  // Cuts a project file that the autosave does not hold, so the restore fails while reading the
  // project itself.
  ASSERT_TRUE(QFile(village).resize(QFileInfo(village).size() / 2));
  dialogs->ExpectChoice(Restore, "were recovered");
  dialogs->ExpectMessage(DialogService::Ok, "kept in " + QDir::toNativeSeparators(folder));
  Start({Project()});
  EXPECT_FALSE(Form1->FReady);
  // The autosave stays where it was and is not marked damaged. A new search finds it again, not
  // flagged as a failed restore.
  EXPECT_TRUE(QFileInfo::exists(folder + "recovery.txt")) << "never removed, never moved";
  EXPECT_TRUE(TProjectRecovery::Damaged(folder).isEmpty());
  TProjectRecovery next(Project() + "/");
  const auto found = next.Find();
  ASSERT_TRUE(found);
  EXPECT_EQ(found->Folder, folder);
  EXPECT_FALSE(found->RestoreFailed);
}
