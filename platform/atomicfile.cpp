#include "atomicfile.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

#include "savefile.h"

namespace {

thread_local TSaveBatch *GBatch = nullptr;

// The system's own words for why (errno `err`; 0: it gave none) follow the file.
[[noreturn]] void Fail(const char *what, const QString &file, int err) {
  std::string text = FileErrorText(QString::fromLatin1(what), file);
  if (err != 0) text += ": " + QString::fromLocal8Bit(std::strerror(err)).toStdString();
  throw EFileError(text);
}

mode_t NewFileMode() {
  // A new file gets the mode any program's new file gets: 0666 less the umask.
  static const mode_t mode = [] {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mode_t(0666 & ~mask);
  }();
  return mode;
}

bool WriteAll(int fd, const char *data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) errno = ENOSPC;  // nothing written and no error: the device took no more
    if (n <= 0) return false;
    data += n;
    size -= size_t(n);
  }
  return true;
}

// Makes renames in `folder` durable; a folder that cannot be opened is left to the system.
void SyncFolder(const QByteArray &folder) {
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

QByteArray FolderOf(const QByteArray &path) {
  const int slash = path.lastIndexOf('/');
  return slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : path.left(slash);
}

}  // namespace

// ---------------------------------------------------------------- TAtomicFile

TAtomicFile::TAtomicFile(const QString &target) : FTarget(target) {
  // A link is kept: the file it points to is the one replaced, made anew there
  // if it is missing.
  for (int depth = 0; depth < 16; ++depth) {
    const QFileInfo link(FTarget);
    if (!link.isSymLink()) break;
    FTarget = link.symLinkTarget();
  }
  const QByteArray path = QFile::encodeName(FTarget);
  struct stat st;
  const bool exists = ::stat(path.constData(), &st) == 0;
  // The replacement only needs the folder to be writable; a file the user made
  // read-only (or a folder in the way) must still stop the save.
  if (exists && S_ISDIR(st.st_mode)) Fail("Cannot create file", FTarget, EISDIR);
  if (exists && ::access(path.constData(), W_OK) != 0) Fail("Cannot create file", FTarget, errno);
  // The new file keeps the permissions of the one it replaces.
  FMode = exists ? unsigned(st.st_mode & 07777) : unsigned(NewFileMode());
  if (exists && S_ISREG(st.st_mode)) FOld = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
  if (FOld < 0) CreateTemp();
}

TAtomicFile::~TAtomicFile() { Discard(); }

void TAtomicFile::CreateTemp() {
  FTempPath = QFile::encodeName(FTarget) + ".XXXXXX";
  FFd = ::mkstemp(FTempPath.data());
  if (FFd < 0) {
    const int err = errno;
    FTempPath.clear();
    Discard();
    Fail("Cannot create file", FTarget, err);
  }
  ::fcntl(FFd, F_SETFD, FD_CLOEXEC);
  ::fchmod(FFd, mode_t(FMode));
}

void TAtomicFile::Discard() {
  if (FOld >= 0) ::close(FOld);
  FOld = -1;
  if (FFd >= 0) ::close(FFd);
  FFd = -1;
  if (!FTempPath.isEmpty()) ::unlink(FTempPath.constData());
  FTempPath.clear();
}

bool TAtomicFile::SameAsOld(const char *data, size_t size) {
  if (size_t(FCompare.size()) < size) FCompare.resize(qsizetype(size));
  size_t got = 0;
  while (got < size) {
    const ssize_t n = ::read(FOld, FCompare.data() + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    got += size_t(n);
  }
  return std::memcmp(FCompare.constData(), data, size) == 0;
}

void TAtomicFile::Diverge() {
  CreateTemp();
  // The part written so far is the old file's start: copy it from there.
  if (FCompare.size() < 65536) FCompare.resize(65536);
  for (int64_t at = 0; at < FSame;) {
    const ssize_t n = ::pread(FOld, FCompare.data(), size_t(std::min<int64_t>(FCompare.size(), FSame - at)), at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0 || !WriteAll(FFd, FCompare.constData(), size_t(n))) {
      const int err = n == 0 ? EIO : errno;
      Discard();
      Fail("Cannot write file", FTarget, err);
    }
    at += n;
  }
  ::close(FOld);
  FOld = -1;
  FCompare = QByteArray();
}

void TAtomicFile::Write(const char *data, size_t size) {
  if (FOld >= 0) {
    if (SameAsOld(data, size)) {
      FSame += int64_t(size);
      return;
    }
    Diverge();
  }
  if (FFd < 0 || !WriteAll(FFd, data, size)) {
    const int err = FFd < 0 ? 0 : errno;
    Discard();
    Fail("Cannot write file", FTarget, err);
  }
  FWriteOutStarted = false;
}

void TAtomicFile::StartWriteOut() {
  if (FFd < 0) return;
  ::sync_file_range(FFd, 0, 0, SYNC_FILE_RANGE_WRITE);
  FWriteOutStarted = true;
}

void TAtomicFile::Commit() {
  if (FOld >= 0) {
    char more;
    ssize_t n;
    do n = ::read(FOld, &more, 1);
    while (n < 0 && errno == EINTR);
    if (n != 0) {
      Diverge();  // the old file goes on: the new one is shorter
    } else {
      // The old file already holds exactly this: it stays, untouched. Its
      // data is made durable as a replacement's would be (by the batch's sync).
      if (!TSaveBatch::Current()) ::fdatasync(FOld);
      ::close(FOld);
      FOld = -1;
      if (TSaveBatch *batch = TSaveBatch::Current())
        batch->FPending.push_back(TSaveBatch::TPending{QByteArray(), FTarget, {}});
      return;
    }
  }
  if (FFd < 0) Fail("Cannot save file", FTarget, 0);
  if (TSaveBatch *batch = TSaveBatch::Current()) {
    // Start writing the data out now, so the disk works while the next files
    // are composed and the batch's one sync has little left to wait for.
    if (!FWriteOutStarted) ::sync_file_range(FFd, 0, 0, SYNC_FILE_RANGE_WRITE);
    if (::close(FFd) != 0) {
      const int err = errno;
      FFd = -1;
      Discard();
      Fail("Cannot save file", FTarget, err);
    }
    FFd = -1;
    batch->FPending.push_back(TSaveBatch::TPending{FTempPath, FTarget, {}});
    FTempPath.clear();
    return;
  }
  int err = 0;
  const bool synced = ::fdatasync(FFd) == 0;
  if (!synced) err = errno;
  const bool closed = ::close(FFd) == 0;
  if (!closed && !err) err = errno;
  FFd = -1;
  const QByteArray target = QFile::encodeName(FTarget);
  if (!synced || !closed || ::rename(FTempPath.constData(), target.constData()) != 0) {
    if (!err) err = errno;
    Discard();
    Fail("Cannot save file", FTarget, err);
  }
  FTempPath.clear();
  SyncFolder(FolderOf(target));
}

// ---------------------------------------------------------------- TSaveBatch

TSaveBatch::TSaveBatch() : FOuter(GBatch) {
  if (!FOuter) GBatch = this;
}

TSaveBatch *TSaveBatch::Current() { return GBatch; }

TSaveBatch::~TSaveBatch() {
  if (FOuter || GBatch != this) return;
  // Ended by an exception: the files committed so far are saved all the same.
  try {
    Finish(false);
  } catch (...) {
  }
}

void TSaveBatch::WhenSaved(std::function<void()> done) {
  if (!GBatch || GBatch->FPending.empty()) {
    done();
    return;
  }
  GBatch->FPending.back().Done.push_back(std::move(done));
}

void TSaveBatch::Commit() {
  if (FOuter || GBatch != this) return;
  Finish(true);
}

void TSaveBatch::Finish(bool report) {
  GBatch = nullptr;
  std::vector<TPending> pending;
  pending.swap(FPending);
  auto removeFrom = [&pending](size_t first) {
    for (size_t i = first; i < pending.size(); ++i)
      if (!pending[i].Temp.isEmpty()) ::unlink(pending[i].Temp.constData());
  };
  // One sync per file system holding the files, instead of one per file.
  std::set<QByteArray> folders;
  for (const TPending &p : pending) folders.insert(FolderOf(QFile::encodeName(p.Target)));
  for (const QByteArray &folder : folders) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    const bool ok = fd >= 0 && ::syncfs(fd) == 0;
    const int err = ok ? 0 : errno;
    if (fd >= 0) ::close(fd);
    if (!ok && report) {
      removeFrom(0);
      Fail("Cannot save file", QFile::decodeName(folder), err);
    }
  }
  for (size_t i = 0; i < pending.size(); ++i) {
    // A file left as it was (its contents unchanged) has nothing to rename.
    if (!pending[i].Temp.isEmpty() &&
        ::rename(pending[i].Temp.constData(), QFile::encodeName(pending[i].Target).constData()) != 0) {
      const int err = errno;
      removeFrom(i);
      for (const QByteArray &folder : folders) SyncFolder(folder);
      if (report) Fail("Cannot save file", pending[i].Target, err);
      return;
    }
    for (auto &done : pending[i].Done) done();
  }
  for (const QByteArray &folder : folders) SyncFolder(folder);
}
