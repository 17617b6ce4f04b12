#pragma once
#include <QObject>
#include <QString>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "world/recovery.h"

class QTemporaryDir;
class QTimer;
class TForm1;

// The main window's side of crash recovery: the session lock and its
// question, the recovery question before the project is read, the autosave
// timer (the data set is taken as bytes on this thread, written on a helper
// thread) and the end of the autosaves at a save or a clean close.
class TAutosave : public QObject {
  Q_OBJECT
public:
  explicit TAutosave(TForm1 &form);
  // Waits for a write in progress.
  ~TAutosave() override;

  // Before the data set is read: takes the session lock (a second editor on
  // the project opens it read-only or quits) and asks about an autosave left
  // by a session that did not end cleanly. False: the designer chose to quit.
  bool Open();
  // Runs the data steps with the folder of the data files and the folder of
  // recovered maps (empty: none): the recovered ones when Restore was chosen,
  // the project's after an answer without them, or when they cannot be read
  // (reported, kept aside, and nothing of them kept). False: a step failed.
  using TDataSteps = std::function<void(const QString &defFolder, const QString &recoveredMaps)>;
  bool Load(const TDataSteps &steps);
  // The load driver finished: a restored project starts as modified.
  void Loaded();

  // Another editor holds the project: neither Save nor autosave.
  bool ReadOnly() const { return FReadOnly; }
  // Minutes between autosaves; 0 stops them.
  void SetInterval(int minutes);
  int Interval() const { return FMinutes; }
  // Changes that a save would write: the history away from its saved state,
  // or a change the history does not hold.
  bool Unsaved() const;
  // A good moment for a snapshot: no drag, no cell edit, no dialog or menu
  // open. Past its time the autosave waits only a few seconds for one.
  bool Quiet() const;
  // A command is half done (a question asked in the middle of a paste, a
  // rename, a load): the data may hold part of it, so no snapshot is taken.
  bool Busy() const;
  // The timer's work: takes the snapshot and starts writing it. False when
  // nothing was started (nothing unsaved, busy, not quiet unless `anyway`,
  // read-only, a write still running, or the snapshot failed). An open cell
  // editor keeps its text; the code editor's unstored text is taken as it is.
  bool AutosaveNow(bool anyway = false);

  // Marks a command half done while it lives (nested scopes count).
  class THold {
  public:
    THold();
    ~THold();
    THold(const THold &) = delete;
    THold &operator=(const THold &) = delete;
  };
  // How long past its time the autosave waits for a quiet moment.
  static constexpr int QuietWaitMs = 5000;
  // One run of the timer at `now` (ms since the epoch): an autosave when one
  // is due and the moment allows it; then the timer is set again.
  void Tick(qint64 now);
  // Waits for a write in progress and takes its result.
  void WaitForWrite();

  // After a successful Save: the autosave of this session goes.
  void Saved();
  // The window closes (saved, or the designer chose not to save).
  void EndCleanly();

  TProjectRecovery *Recovery() const { return FRecovery.get(); }
  // The last autosave's error, empty after a success.
  QString LastError() const { return FLastError; }

private:
  // The questions of Open.
  bool Ask();
  // Restore chosen: the files another program changed since the autosave
  // are named, each taken from the autosave or the disk. False: no restore.
  bool ChooseChangedFiles(const QString &folder);
  // The project's files are read again (on a helper thread) as what the
  // unsaved state is based on: after the load and after each save.
  void RecordBase();
  std::future<TProjectFileStates> FBaseReading;
  std::optional<TProjectFileStates> FBase;
  // The folder the restore reads from when files were taken from the disk.
  std::unique_ptr<QTemporaryDir> FRestoreCopy;
  void Timer1Timer();
  // Since when the autosave is due and waits for a quiet moment (0: not due).
  qint64 FDueSince = 0;
  void Collect(int generation);
  TForm1 &F;
  std::unique_ptr<TProjectRecovery> FRecovery;
  QTimer *FTimer = nullptr;
  int FMinutes = 0;
  bool FReadOnly = false;
  bool FEnded = false;
  QString FRestoreFolder;  // the autosave being restored
  // The library names as the saved maps carry them.
  std::string FSavedNames;
  // The write in progress and its result.
  std::thread FWriter;
  int FGeneration = 0;
  QString FWriteFolder;
  QString FWriteError;
  QString FLastError;
  bool FReportedFailure = false;
};
