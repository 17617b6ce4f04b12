/*
 * Keeps a project's unsaved work in autosave folders under a per-user state root, and decides at
 * the next opening which autosave to offer. Take serialises the data files, changed maps and
 * placed NPCs into memory. WriteTo stores those files and then the contents list, which records
 * each file's size and SHA-1 and the project files the work was based on. A folder without that
 * list counts as unfinished. Find, Damaged and ChangedOnDisk read the list back. FOwn follows the
 * session's current autosave through BeginRestore, Autosaved and RemoveOwn, and a QLockFile beside
 * the folder keeps two sessions from sharing one project's recovery.
 */
#include "recovery.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <csignal>
#include <unistd.h>

#include "dataset.h"
#include "defs/zqfilestream.h"
#include "platform/atomicfile.h"
#include "tmap.h"
#include "tplaced.h"

namespace {

// Names inside each autosave folder; the contents list must start with ContentsHeader as its exact
// first line.
const char *const ContentsFile = "recovery.txt";
const char *const ContentsHeader = "Tarnvale autosave 1";
const char *const RestoringFile = "restoring";
const char *const LastSaveFile = "last-save";
const char *const SetAsideSuffix = ".damaged";
const char *const KeptFile = "kept";

// Percent-encoding leaves no spaces in a name, so each line of the contents list splits into its
// words on ' '; '/' is left as it is so "def/x" stays readable.
QByteArray Encode(const QString &text) { return text.toUtf8().toPercentEncoding("/"); }
QString Decode(const QByteArray &text) { return QString::fromUtf8(QByteArray::fromPercentEncoding(text)); }

QByteArray Checksum(QByteArrayView bytes) { return QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex(); }
QByteArray Checksum(const std::string &bytes) { return Checksum(QByteArrayView(bytes.data(), qsizetype(bytes.size()))); }

// The state of one file on disk; Size -1 when it is missing or unreadable.
TProjectFileState StateOf(const QString &file, const QString &name) {
  // A missing or unreadable file keeps Size -1 and an empty Sum, so it never equals the state of a
  // file that was read.
  TProjectFileState state{name, -1, {}};
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return state;
  QCryptographicHash hash(QCryptographicHash::Sha1);
  if (!hash.addData(&f)) return state;
  state.Size = f.size();
  state.Sum = hash.result().toHex();
  return state;
}

// Turns the file name into a safe folder name of at most 64 characters, then appends 16 hex digits
// of the full path's SHA-256. Two projects with the same folder name in different places therefore
// get different keys.
QString KeyOf(const QString &path) {
  QString name = QFileInfo(path).fileName();
  for (QChar &c : name)
    if (!c.isLetterOrNumber() && c != '.' && c != '-' && c != '_') c = '_';
  const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
  return name.left(64) + "-" + QString::fromLatin1(hash);
}

// TAtomicFile commits the whole file in one step, so a crash leaves the old file or the new one,
// not half of each.
void WriteWhole(const QString &file, const QByteArray &bytes) {
  TAtomicFile out(file);
  out.Write(bytes.constData(), size_t(bytes.size()));
  out.Commit();
}

// The contents list of an autosave: its time and its files by size and checksum.
struct TContents {
  // True only when the list ended with "end" and had a valid time.
  bool Read = false;
  QDateTime Time;
  struct TEntry {
    QString Name;
    qint64 Size = 0;
    QByteArray Sum;
  };
  std::vector<TEntry> Files;
  // Set by a "base-known" line even with no "base" lines, so an empty base still counts as
  // recorded.
  bool HasBase = false;
  TProjectFileStates Base;
};

// Lines with unknown words, including the "project" line and the empty piece after the last
// newline, are skipped. A size that is not a number ends reading with Read still false.
TContents ReadContents(const QString &folder) {
  TContents c;
  QFile f(folder + ContentsFile);
  if (!f.open(QIODevice::ReadOnly)) return c;
  const QList<QByteArray> lines = f.readAll().split('\n');
  if (lines.isEmpty() || lines[0] != ContentsHeader) return c;
  bool ended = false;
  for (qsizetype i = 1; i < lines.size(); ++i) {
    const QList<QByteArray> w = lines[i].split(' ');
    if (w[0] == "time" && w.size() == 2) {
      c.Time = QDateTime::fromString(QString::fromLatin1(w[1]), Qt::ISODateWithMs);
    } else if (w[0] == "file" && w.size() == 4) {
      bool ok = false;
      const qint64 size = w[1].toLongLong(&ok);
      if (!ok) return c;
      c.Files.push_back({Decode(w[3]), size, w[2]});
    } else if (w[0] == "base" && w.size() == 4) {
      bool ok = false;
      const qint64 size = w[1].toLongLong(&ok);
      if (!ok) return c;
      c.HasBase = true;
      // "-" stands for the empty checksum of a file that could not be read when the base was
      // taken.
      c.Base.push_back({Decode(w[3]), size, w[2] == "-" ? QByteArray() : w[2]});
    } else if (w[0] == "base-known" && w.size() == 1) {
      c.HasBase = true;
    } else if (w[0] == "end") {
      ended = true;
    }
  }
  // A list cut short is no list.
  c.Read = ended && c.Time.isValid();
  return c;
}

// Signal 0 checks only whether the process exists. EPERM means it exists under another user, so
// only ESRCH counts as gone.
bool ProcessGone(qint64 pid) { return pid > 0 && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH; }

QDateTime Modified(const QString &file) {
  const QFileInfo info(file);
  return info.exists() ? info.lastModified().toUTC() : QDateTime();
}

}  // namespace

QString RecoveryRoot() {
  QString state = qEnvironmentVariable("XDG_STATE_HOME");
  // A relative XDG_STATE_HOME is ignored, as the XDG base directory rules require.
  if (state.isEmpty() || QDir::isRelativePath(state)) state = QDir::homePath() + "/.local/state";
  return QDir::cleanPath(state) + "/Tarnvale/recovery/";
}

QString RecoveryKey(const QString &projectDir) {
  // One project reached through a symbolic link is still one project: one lock.
  const QString canonical = QFileInfo(projectDir).canonicalFilePath();
  // canonicalFilePath is empty when the path does not exist; the key of the path as given is used
  // then.
  return canonical.isEmpty() ? LegacyRecoveryKey(projectDir) : KeyOf(QDir::cleanPath(canonical));
}

QString LegacyRecoveryKey(const QString &projectDir) {
  return KeyOf(QDir::cleanPath(QFileInfo(projectDir).absoluteFilePath()));
}

// projectDir must end in "/", as "def" and "maps" are appended to it directly. Files are listed by
// name, hidden ones included.
TProjectFileStates ReadProjectFileStates(const QString &projectDir) {
  TProjectFileStates states;
  for (const char *sub : {"def", "maps"}) {
    const QDir dir(projectDir + sub);
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden, QDir::Name))
      states.push_back(StateOf(dir.filePath(name), QString::fromLatin1(sub) + "/" + name));
  }
  return states;
}

// Each list's names end in '\n' and each list ends in '\0', even a missing list, so a name cannot
// move between lists without changing the key. Example: walls {a, b} and no floors start
// "a\nb\n\0\0".
std::string LibraryNamesKey() {
  std::string key;
  for (TListedList *list : {static_cast<TListedList *>(Walls.get()), static_cast<TListedList *>(Floors.get()),
                            static_cast<TListedList *>(Ceilings.get()), static_cast<TListedList *>(Objects.get()),
                            static_cast<TListedList *>(ItemDefs.get()), static_cast<TListedList *>(MonsterDefs.get())}) {
    if (list)
      for (int i = 0; i < list->Count(); ++i) key += list->Item(i)->Name + '\n';
    key += '\0';
  }
  return key;
}

// ---------------------------------------------------------------- TRecoverySnapshot

TRecoverySnapshot TRecoverySnapshot::Take(const QString &project, const QString &defFolder, bool withMaps,
                                          bool allMaps) {
  TRecoverySnapshot s;
  s.Project = project;
  s.Time = QDateTime::currentDateTimeUtc();
  auto keep = [&s](const QString &name, TZQFileStream &stream) { s.Files.push_back({name, stream.Bytes()}); };
  // SaveDefs hands each data file to this callback; it is written into a memory stream, binary or
  // text as the save would write it, and kept under "def/".
  SaveDefs(defFolder, [&](const QString &name, bool binary, const TDataFileWriter &write) {
    std::unique_ptr<TZQFileStream> stream = binary ? std::make_unique<TZQFileStreamBinary>(TInMemory{})
                                                   : std::make_unique<TZQFileStream>(TInMemory{});
    write(*stream);
    keep("def/" + name, *stream);
  });
  if (!withMaps) return s;
  if (Maps) {
    // Named as the save names the map's file, so a restore reads it back for
    // that file ("Loud.MAP" stays "Loud.MAP").
    const QString mapsFolder = project + "maps/";
    const QStringList files = MapFiles(mapsFolder);
    for (int i = 0; i < Maps->Count(); ++i) {
      TMap *map = Maps->Map(i);
      // Unless allMaps is set, maps not marked Modified are left out; their project file is
      // expected to still hold their bytes.
      if (!allMaps && !map->Modified) continue;
      TZQFileStreamBinary stream{TInMemory{}};
      map->SaveToStream(stream);
      keep("maps/" + MapFileOf(mapsFolder, files, *map).section('/', -1), stream);
    }
  }
  // defined.npcs is written even without placed NPCs, as an empty list, so a restore always finds
  // it.
  TZQFileStreamBinary npcs{TInMemory{}};
  if (PlacedNPCs) {
    PlacedNPCs->SaveToStream(npcs);
  } else {
    TNPCsList empty;
    empty.SaveToStream(npcs);
  }
  keep("maps/defined.npcs", npcs);
  return s;
}

void TRecoverySnapshot::WriteTo(const QString &folder) const {
  QDir().mkpath(folder + "def");
  QDir().mkpath(folder + "maps");
  QByteArray contents = QByteArray(ContentsHeader) + "\nproject " + Encode(Project) + "\ntime " +
                        Time.toString(Qt::ISODateWithMs).toLatin1() + "\n";
  // "base-known" is written even when Base is empty, so that ChangedOnDisk can tell "no files"
  // apart from "not recorded".
  if (Base) {
    contents += "base-known\n";
    for (const TProjectFileState &b : *Base)
      contents += "base " + QByteArray::number(b.Size) + " " + (b.Sum.isEmpty() ? QByteArray("-") : b.Sum) + " " +
                  Encode(b.Name) + "\n";
  }
  {
    TSaveBatch batch;
    for (const TFile &file : Files) {
      TAtomicFile out(folder + file.Name);
      out.Write(file.Bytes.data(), file.Bytes.size());
      out.Commit();
      // The contents line is added only after the file's Commit returns; a throwing write leaves
      // the list unwritten.
      contents += "file " + QByteArray::number(qint64(file.Bytes.size())) + " " + Checksum(file.Bytes) + " " +
                  Encode(file.Name) + "\n";
    }
    batch.Commit();
  }
  // Last: only now is the autosave whole.
  WriteWhole(folder + ContentsFile, contents + "end\n");
}

// ---------------------------------------------------------------- TProjectRecovery

TProjectRecovery::TProjectRecovery(const QString &projectDir, const QString &root)
    : FFolder(root + RecoveryKey(projectDir) + "/"), FProject(projectDir) {
  const QString legacy = root + LegacyRecoveryKey(projectDir) + "/";
  // Left empty when both keys match, so LastSave and Find do not scan one folder twice.
  if (legacy != FFolder) FLegacyFolder = legacy;
}

TProjectRecovery::~TProjectRecovery() { Unlock(); }

// The lock lies beside the project's folder ("<root>/<key>.lock"), not inside it.
QString TProjectRecovery::LockFileName() const { return FFolder.chopped(1) + ".lock"; }

TProjectRecovery::TLock TProjectRecovery::Lock() {
  if (IsLocked()) return Locked;
  QDir().mkpath(QFileInfo(LockFileName()).absolutePath());
  // Checked before QLockFile is made, so a lock file left by an earlier session shows up as
  // TookOverStale.
  const bool existed = QFileInfo::exists(LockFileName());
  FLock = std::make_unique<QLockFile>(LockFileName());
  // A session may last for days: only a lock whose process is gone is stale.
  FLock->setStaleLockTime(0);
  // A second attempt happens only after a stale lock file was removed. A lock from another host
  // cannot be checked, so it stays held.
  for (int attempt = 0; attempt < 2; ++attempt) {
    if (FLock->tryLock(0)) {
      FTookOver = existed;
      return Locked;
    }
    if (FLock->error() != QLockFile::LockFailedError) break;
    QString app;
    FLock->getLockInfo(&HolderPid, &HolderHost, &app);
    // Left by a process of this machine that is gone.
    if (attempt > 0 || HolderHost != QSysInfo::machineHostName() || !ProcessGone(HolderPid)) break;
    FLock->removeStaleLockFile();
  }
  const bool held = FLock->error() == QLockFile::LockFailedError;
  FLock.reset();
  // LockFailedError means another live process holds the lock; any other error (permissions, a
  // folder that cannot be made) gives NotLocked.
  return held ? HeldElsewhere : NotLocked;
}

bool TProjectRecovery::IsLocked() const { return FLock && FLock->isLocked(); }

void TProjectRecovery::Unlock() {
  if (FLock) FLock->unlock();
  FLock.reset();
}

QDateTime TProjectRecovery::LastSave() const {
  // Only the editor's own saves count: a file another program wrote (version
  // control, say) is no save of the unsaved work and hides no autosave; a
  // restore names such files instead.
  QDateTime last;
  // The newer of the two folders' last-save times wins; a missing or unparsable file is skipped.
  for (const QString &folder : {FFolder, FLegacyFolder}) {
    if (folder.isEmpty()) continue;
    QFile f(folder + LastSaveFile);
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QDateTime t = QDateTime::fromString(QString::fromLatin1(f.readAll().trimmed()), Qt::ISODateWithMs);
    if (t.isValid() && (!last.isValid() || t > last)) last = t;
  }
  return last;
}

std::optional<TRecoveryFound> TProjectRecovery::Find() const {
  std::optional<TRecoveryFound> found;
  const QDateTime lastSave = LastSave();
  for (const QString &root : {FFolder, FLegacyFolder}) {
    if (root.isEmpty()) continue;
    const QFileInfoList folders = QDir(root).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo &info : folders) {
      const QString folder = info.absoluteFilePath() + "/";
      // The session's own autosave and folders set aside as damaged are never offered.
      if (folder == FOwn || info.fileName().endsWith(SetAsideSuffix)) continue;
      TRecoveryFound f{folder, {}, QFileInfo::exists(folder + RestoringFile)};
      if (!QFileInfo::exists(folder + ContentsFile)) {
        // An autosave that never finished; only the lock's holder writes here.
        if (IsLocked() && root == FFolder) QDir(folder).removeRecursively();
        continue;
      }
      const TContents contents = ReadContents(folder);
      // An unreadable list is still offered: restoring it names it.
      f.Time = contents.Read ? contents.Time : Modified(folder + ContentsFile);
      f.Kept = QFileInfo::exists(folder + KeptFile);
      f.LastSave = lastSave;
      // An autosave no newer than the last save holds nothing unsaved, unless it was kept.
      if (f.OlderThanLastSave() && !f.Kept) continue;
      // Strict '>' keeps the first found of two autosaves with the same time.
      if (!found || f.Time > found->Time) found = f;
    }
  }
  return found;
}

void TProjectRecovery::Keep(const QString &folder) { WriteWhole(folder + KeptFile, "kept\n"); }

QStringList TProjectRecovery::ChangedOnDisk(const QString &folder, const QString &projectDir, bool &known) {
  const TContents contents = ReadContents(folder);
  known = contents.Read && contents.HasBase;
  QStringList changed;
  if (!known) return changed;
  for (const TContents::TEntry &entry : contents.Files) {
    // The autosave's files carry the project's names: "def/walls.zq7", "maps/Tarn.map".
    const auto base = std::find_if(contents.Base.begin(), contents.Base.end(),
                                   [&](const TProjectFileState &b) { return b.Name == entry.Name; });
    // A file made after the base was taken (a new map) was made by the editor itself.
    if (base == contents.Base.end()) continue;
    // A project file that is now missing gets Size -1 and so differs from any base that was read.
    const TProjectFileState now = StateOf(projectDir + entry.Name, entry.Name);
    if (!(now == *base)) changed << entry.Name;
  }
  return changed;
}

QStringList TProjectRecovery::Damaged(const QString &folder) {
  const TContents contents = ReadContents(folder);
  if (!contents.Read) return {ContentsFile};
  QStringList damaged;
  for (const TContents::TEntry &entry : contents.Files) {
    QFile f(folder + entry.Name);
    // A name holding ".." could point outside the autosave folder, so it counts as damaged without
    // being opened.
    if (entry.Name.contains("..") || !f.open(QIODevice::ReadOnly)) {
      damaged << entry.Name;
      continue;
    }
    const QByteArray bytes = f.readAll();
    if (bytes.size() != entry.Size ||
        QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex() != entry.Sum)
      damaged << entry.Name;
  }
  return damaged;
}

QString TProjectRecovery::SetAside(const QString &folder) {
  // The first free name of "<folder>.damaged", "<folder>.damaged2", "<folder>.damaged3" and so on
  // is used. If the rename fails, the original path is returned.
  const QString base = QDir::cleanPath(folder) + SetAsideSuffix;
  QString target = base;
  for (int i = 2; QFileInfo::exists(target); ++i) target = base + QString::number(i);
  if (!QDir().rename(QDir::cleanPath(folder), target)) return QDir::cleanPath(folder);
  return target;
}

void TProjectRecovery::Discard(const QString &folder) { QDir(folder).removeRecursively(); }

void TProjectRecovery::BeginRestore(const QString &folder) {
  // The marker stays until EndRestore. If the program dies before then, Find reports RestoreFailed
  // at the next start.
  WriteWhole(folder + RestoringFile, QByteArray::number(QCoreApplication::applicationPid()) + "\n");
  FOwn = folder;
}

void TProjectRecovery::EndRestore() {
  // FOwn is kept: the restored autosave stays the session's own until the next autosave or a save
  // replaces it.
  if (!FOwn.isEmpty()) QFile::remove(FOwn + RestoringFile);
}

QString TProjectRecovery::NextAutosaveFolder() {
  // Time to the millisecond, process id and a per-session serial keep folder names apart, and the
  // yyyyMMdd start makes them sort by time.
  return FFolder + QDateTime::currentDateTimeUtc().toString("yyyyMMdd-HHmmss-zzz") + "-" +
         QString::number(QCoreApplication::applicationPid()) + "-" + QString::number(++FSerial) + "/";
}

void TProjectRecovery::Autosaved(const QString &folder) {
  // The previous autosave goes only after the new one is complete, so one complete autosave exists
  // at every moment.
  if (!FOwn.isEmpty() && FOwn != folder) QDir(FOwn).removeRecursively();
  FOwn = folder;
}

void TProjectRecovery::RemoveOwn(bool saved) {
  if (!FOwn.isEmpty()) QDir(FOwn).removeRecursively();
  FOwn.clear();
  if (!saved) return;
  QDir().mkpath(FFolder);
  // With a newer last-save, Find no longer offers older autosaves unless they were kept.
  WriteWhole(FFolder + LastSaveFile, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toLatin1() + "\n");
}
