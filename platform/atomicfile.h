#pragma once
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <functional>
#include <vector>

// Files replaced atomically: everything is written into a temporary file beside
// the target, which takes the target's place only when complete, so a failed
// save leaves each file either as it was or fully new. Errors are EFileError
// naming the file.
//
// While what is written equals the start of the file it replaces, nothing is
// written: a file whose new contents are its old ones is left as it is, so
// saving a project of many maps writes only the maps that changed. The first
// differing byte makes the temporary file, with the equal part copied in.
class TAtomicFile {
public:
  // Creates the temporary file; the target is not touched yet. A target that
  // exists but may not be written, or is a folder, is refused here.
  explicit TAtomicFile(const QString &target);
  // Without Commit the temporary file goes and the target keeps its contents.
  ~TAtomicFile();
  TAtomicFile(const TAtomicFile &) = delete;
  TAtomicFile &operator=(const TAtomicFile &) = delete;

  void Write(const char *data, size_t size);
  // Starts writing what was written so far out to the disk, without waiting
  // for it; Commit does it otherwise.
  void StartWriteOut();
  // Alone: the data reaches the disk, then replaces the target. Inside a save
  // batch the replacement waits for the batch (see TSaveBatch).
  void Commit();

private:
  void Discard();
  void CreateTemp();
  // Whether the next `size` bytes of the old file are `data`.
  bool SameAsOld(const char *data, size_t size);
  // Something differs from the old file: the temporary file takes over.
  void Diverge();
  QString FTarget;
  QByteArray FTempPath;
  unsigned FMode = 0;   // of the new file
  int FFd = -1;         // the temporary file, once one is needed
  int FOld = -1;        // the file replaced, while all written so far equals it
  int64_t FSame = 0;    // bytes written so far while FOld is open
  QByteArray FCompare;  // what was read of FOld to compare
  bool FWriteOutStarted = false;
};

// A save of many files (a whole project) made durable with one sync instead of
// one per file: while a batch is open on this thread, committed files wait as
// complete temporary files, and when the batch ends they are synced once and
// put in place in the order they were committed. A batch that ends through an
// exception (a file that could not be written) still puts in place every file
// committed before it, as a save that stops at the failing file. A batch
// opened inside another one joins it: only the outermost ends the save.
class TSaveBatch {
public:
  TSaveBatch();
  ~TSaveBatch();
  TSaveBatch(const TSaveBatch &) = delete;
  TSaveBatch &operator=(const TSaveBatch &) = delete;

  // Throws EFileError: a failed sync replaces nothing, a failed replacement
  // stops there (earlier files are new, that one and later ones as they were).
  void Commit();

  // Runs `done` once the file just committed is in place: now without a batch,
  // when the batch puts that file in place otherwise (never if it does not).
  static void WhenSaved(std::function<void()> done);

private:
  friend class TAtomicFile;
  struct TPending {
    QByteArray Temp;
    QString Target;
    std::vector<std::function<void()>> Done;
  };
  static TSaveBatch *Current();
  // Syncs and replaces; `report` throws the first error, otherwise errors only
  // stop the replacements.
  void Finish(bool report);
  TSaveBatch *FOuter = nullptr;
  std::vector<TPending> FPending;
};
