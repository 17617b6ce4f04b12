#pragma once
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class QLockFile;

// Unsaved work kept outside the project, so that a crash, a killed session or
// a power cut costs no more than the time since the last autosave.
//
// Everything lives in the user's state folder ($XDG_STATE_HOME, or
// ~/.local/state, + "Tarnvale/recovery/"), never inside a project:
//   <key>.lock            the session lock of the project
//   <key>/last-save       when the project was last saved by the editor
//   <key>/<autosave>/     one autosave: recovery.txt (written last: what is
//                         in it, with sizes and checksums, and the project's
//                         files it was based on), def/ (the data files) and
//                         maps/ (the changed maps, defined.npcs); "kept" when
//                         the designer chose to keep it for later
// where <key> is the project folder's name and a hash of its canonical path
// (a symbolic link to the project finds the same lock).

// The recovery root, ending in "/".
QString RecoveryRoot();
// The folder name of a project's recovery: "quest.game-1a2b3c4d5e6f7a8b".
QString RecoveryKey(const QString &projectDir);
// The key earlier versions used (of the path as given, links not resolved),
// where autosaves they wrote are still found.
QString LegacyRecoveryKey(const QString &projectDir);

// The project's files as the editor read or last wrote them: each name
// relative to the project folder ("def/walls.zq7", "maps/Tarn.map") with its
// size and checksum. An autosave records them, so that a restore can tell
// which files another program changed since.
struct TProjectFileState {
  QString Name;
  qint64 Size = 0;
  QByteArray Sum;
  bool operator==(const TProjectFileState &o) const { return Name == o.Name && Size == o.Size && Sum == o.Sum; }
};
using TProjectFileStates = std::vector<TProjectFileState>;
// The data files of the project's def/ and maps/ folders as they are on disk.
TProjectFileStates ReadProjectFileStates(const QString &projectDir);

// A project's unsaved state as bytes, taken on the thread that owns the data
// set and written anywhere later (by a helper thread, while editing goes on).
struct TRecoverySnapshot {
  struct TFile {
    QString Name;  // in the autosave folder: "def/walls.zq7", "maps/cave.map"
    std::string Bytes;
  };
  std::vector<TFile> Files;
  QString Project;
  QDateTime Time;  // UTC
  // The project's files the unsaved state was based on; none recorded when
  // they are not known.
  std::optional<TProjectFileStates> Base;

  // The data files of `defFolder` as a save would write them; with `withMaps`
  // also "defined.npcs" and the maps marked modified, or every map when
  // `allMaps` (a renamed or removed element changes the names the map files
  // carry, without the maps being marked).
  static TRecoverySnapshot Take(const QString &project, const QString &defFolder, bool withMaps, bool allMaps);
  // Writes every file into `folder` (made if needed) through one save batch,
  // then the contents list, which makes the autosave complete. Throws
  // EFileError; a folder left without its list is incomplete and never offered.
  void WriteTo(const QString &folder) const;
};

// What the libraries name, in order: map files refer to elements by these
// names, so while it is unchanged a map not marked modified has the bytes of
// its file.
std::string LibraryNamesKey();

// An autosave found when a project is opened.
struct TRecoveryFound {
  QString Folder;
  QDateTime Time;  // UTC, when it was written
  // The editor ended abnormally while it was being restored.
  bool RestoreFailed = false;
  // The designer kept it for later; it may be older than the last save.
  bool Kept = false;
  QDateTime LastSave;  // UTC, invalid when the editor never saved the project
  bool OlderThanLastSave() const { return LastSave.isValid() && Time <= LastSave; }
};

// The recovery of one project: its lock, its autosaves and their end.
class TProjectRecovery {
public:
  explicit TProjectRecovery(const QString &projectDir, const QString &root = RecoveryRoot());
  ~TProjectRecovery();
  TProjectRecovery(const TProjectRecovery &) = delete;
  TProjectRecovery &operator=(const TProjectRecovery &) = delete;

  QString Folder() const { return FFolder; }
  QString LockFileName() const;

  enum TLock { Locked, HeldElsewhere, NotLocked };
  // Takes the session lock; a lock left by a process that is gone is taken
  // over. HeldElsewhere fills HolderPid and HolderHost; NotLocked: the state
  // folder cannot be written (autosave cannot work either).
  TLock Lock();
  bool IsLocked() const;
  // A lock existed and was taken over: the session before did not end cleanly.
  bool TookOverStale() const { return FTookOver; }
  qint64 HolderPid = 0;
  QString HolderHost;
  void Unlock();

  // The newest complete autosave newer than the project's last save, or kept
  // for later, other than this session's own.
  std::optional<TRecoveryFound> Find() const;
  // The designer chose "Keep for later": offered again until restored or
  // discarded, whatever is saved meanwhile.
  static void Keep(const QString &folder);
  // The files `folder` holds whose project file changed on disk since the
  // autosave was taken (names relative to the project and to the autosave
  // alike). `known` is false when the autosave does not say what it was based
  // on: nothing can be named then.
  static QStringList ChangedOnDisk(const QString &folder, const QString &projectDir, bool &known);
  // The files of an autosave whose sizes or checksums differ from its
  // contents list (or that are missing, or the list itself when unreadable):
  // names relative to the autosave folder. Empty: it is whole.
  static QStringList Damaged(const QString &folder);
  // Renames a damaged autosave aside ("<name>.damaged") and returns its new path.
  static QString SetAside(const QString &folder);
  static void Discard(const QString &folder);

  // Restoring: marked before the files are read, so that a restore that ends
  // the program is named at the next start; the autosave becomes this
  // session's own (replaced by its next autosave, removed by a save).
  void BeginRestore(const QString &folder);
  void EndRestore();

  // A new folder for the next autosave of this session.
  QString NextAutosaveFolder();
  // The autosave in `folder` is complete: the session's previous one goes.
  void Autosaved(const QString &folder);
  QString Own() const { return FOwn; }
  // The restore of the session's autosave did not happen: it is no longer
  // the session's own, and stays where it is.
  void ForgetOwn() { FOwn.clear(); }
  // The project was saved (or closed without saving): the session's autosave
  // goes; `saved` also records the time of the save.
  void RemoveOwn(bool saved);

private:
  QDateTime LastSave() const;
  QString FFolder;  // <root>/<key>/
  QString FLegacyFolder;  // <root>/<legacy key>/ when it differs
  QString FProject;
  std::unique_ptr<QLockFile> FLock;
  bool FTookOver = false;
  QString FOwn;  // this session's autosave folder
  int FSerial = 0;
};
