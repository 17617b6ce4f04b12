#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <memory>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/atomicfile.h"
#include "platform/savefile.h"

namespace {

class AtomicFile : public ::testing::Test {
protected:
  QString Path(const char *name) const { return Dir.path() + "/" + name; }
  static QByteArray Read(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
  }
  static void Put(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }
  static void Save(const QString &path, const char *text) {
    TAtomicFile f(path);
    f.Write(text, strlen(text));
    f.Commit();
  }
  // Every file of the folder: no temporary file may stay behind.
  QStringList Files() const { return QDir(Dir.path()).entryList(QDir::Files, QDir::Name); }
  QTemporaryDir Dir;
};

TEST_F(AtomicFile, ReplacesOnCommitAndLeavesNothingElse) {
  Put(Path("a.zq7"), "old");
  Save(Path("a.zq7"), "new contents");
  Save(Path("b.zq7"), "fresh");
  EXPECT_EQ(Read(Path("a.zq7")), "new contents");
  EXPECT_EQ(Read(Path("b.zq7")), "fresh");
  EXPECT_EQ(Files(), (QStringList{"a.zq7", "b.zq7"}));
}

TEST_F(AtomicFile, AFileNeverCommittedLeavesTheOldOne) {
  Put(Path("a.zq7"), "old");
  {
    TAtomicFile f(Path("a.zq7"));
    f.Write("half", 4);
  }
  EXPECT_EQ(Read(Path("a.zq7")), "old");
  EXPECT_EQ(Files(), QStringList{"a.zq7"});
  EXPECT_THROW(TAtomicFile(Path("no/such/folder.zq7")), EFileError);
}

TEST_F(AtomicFile, KeepsThePermissionsOfTheReplacedFile) {
  Put(Path("a.zq7"), "old");
  ASSERT_EQ(::chmod(QFile::encodeName(Path("a.zq7")).constData(), 0640), 0);
  Save(Path("a.zq7"), "new");
  struct stat st;
  ASSERT_EQ(::stat(QFile::encodeName(Path("a.zq7")).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(AtomicFile, ALinkStaysALinkToTheNewContents) {
  Put(Path("real.zq7"), "old");
  ASSERT_TRUE(QFile::link(Path("real.zq7"), Path("link.zq7")));
  Save(Path("link.zq7"), "new");
  EXPECT_TRUE(QFileInfo(Path("link.zq7")).isSymLink());
  EXPECT_EQ(Read(Path("real.zq7")), "new");
  // A link to a missing file: the file is made where the link points.
  ASSERT_TRUE(QFile::link(Path("later.zq7"), Path("dangling.zq7")));
  Save(Path("dangling.zq7"), "made");
  EXPECT_TRUE(QFileInfo(Path("dangling.zq7")).isSymLink());
  EXPECT_EQ(Read(Path("later.zq7")), "made");
}

TEST_F(AtomicFile, BatchReplacesOnlyWhenItCommits) {
  Put(Path("a.zq7"), "old a");
  bool saved = false;
  {
    TSaveBatch batch;
    Save(Path("a.zq7"), "new a");
    TSaveBatch::WhenSaved([&saved] { saved = true; });
    {
      TSaveBatch inner;  // joins the outer one
      Save(Path("b.zq7"), "new b");
      inner.Commit();
    }
    EXPECT_EQ(Read(Path("a.zq7")), "old a");
    EXPECT_EQ(Read(Path("b.zq7")), "<missing>");
    EXPECT_FALSE(saved);
    batch.Commit();
  }
  EXPECT_TRUE(saved);
  EXPECT_EQ(Read(Path("a.zq7")), "new a");
  EXPECT_EQ(Read(Path("b.zq7")), "new b");
  EXPECT_EQ(Files(), (QStringList{"a.zq7", "b.zq7"}));
}

// A file that cannot be written stops the save at that file: those committed
// before it are in place, with their callbacks run, and no temporary file stays.
TEST_F(AtomicFile, AFileThatFailsInABatchStopsTheSaveThere) {
  Put(Path("a.zq7"), "old a");
  Put(Path("c.zq7"), "old c");
  bool savedA = false, savedC = false;
  try {
    TSaveBatch batch;
    Save(Path("a.zq7"), "new a");
    TSaveBatch::WhenSaved([&savedA] { savedA = true; });
    Save(Path("missing/b.zq7"), "b");  // throws: the save stops here
    Save(Path("c.zq7"), "new c");
    TSaveBatch::WhenSaved([&savedC] { savedC = true; });
    batch.Commit();
    FAIL() << "saving into a missing folder succeeded";
  } catch (const EFileError &e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("b.zq7"));
  }
  EXPECT_TRUE(savedA);
  EXPECT_FALSE(savedC);
  EXPECT_EQ(Read(Path("a.zq7")), "new a");
  EXPECT_EQ(Read(Path("c.zq7")), "old c");
  EXPECT_EQ(Files(), (QStringList{"a.zq7", "c.zq7"}));
  // Without a batch open, files are replaced at once again.
  Save(Path("a.zq7"), "later");
  EXPECT_EQ(Read(Path("a.zq7")), "later");
}

// Targets the save must not replace are refused before anything is written.
TEST_F(AtomicFile, AFolderOrAReadOnlyFileInTheWayIsRefused) {
  ASSERT_TRUE(QDir(Dir.path()).mkpath("d.zq7"));
  EXPECT_THROW(TAtomicFile(Path("d.zq7")), EFileError);
  if (::geteuid() != 0) {  // the superuser may write any file
    Put(Path("ro.zq7"), "keep");
    ASSERT_EQ(::chmod(QFile::encodeName(Path("ro.zq7")).constData(), 0444), 0);
    EXPECT_THROW(TAtomicFile(Path("ro.zq7")), EFileError);
    EXPECT_EQ(Read(Path("ro.zq7")), "keep");
  }
  EXPECT_EQ(Files(), QStringList{"ro.zq7"}.mid(::geteuid() != 0 ? 0 : 1));
}

// A replacement that fails stops the save there: earlier files are new, that
// one and later ones as they were, and the error names the file.
TEST_F(AtomicFile, AFailedReplacementStopsAtThatFile) {
  Put(Path("a.zq7"), "old a");
  Put(Path("c.zq7"), "old c");
  TSaveBatch batch;
  Save(Path("a.zq7"), "new a");
  Save(Path("b.zq7"), "new b");
  Save(Path("c.zq7"), "new c");
  ASSERT_TRUE(QDir(Dir.path()).mkpath("b.zq7/inside"));  // a folder comes in the way of b.zq7
  try {
    batch.Commit();
    FAIL() << "replacing a folder succeeded";
  } catch (const EFileError &e) {
    EXPECT_THAT(e.what(), ::testing::HasSubstr("b.zq7"));
  }
  EXPECT_EQ(Read(Path("a.zq7")), "new a");
  EXPECT_EQ(Read(Path("c.zq7")), "old c");
  EXPECT_EQ(Files(), (QStringList{"a.zq7", "c.zq7"}));
}

namespace {
ino_t Inode(const QString &path) {
  struct stat st;
  return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_ino : 0;
}
}  // namespace

// Nothing is written while the new contents equal the old file: an unchanged
// file stays the same file; any difference, wherever it is, gives exactly the
// new contents (the equal start copied from the old file).
TEST_F(AtomicFile, AFileWhoseContentsDoNotChangeIsLeftAsItWas) {
  const QByteArray big(200 * 1024, 'x');  // equal parts longer than one copy step
  struct Case {
    const char *what;
    QByteArray old, written;
  };
  const std::vector<Case> cases = {
      {"same", "abcdefgh", "abcdefgh"},
      {"both empty", "", ""},
      {"same, long", big + "tail", big + "tail"},
      {"shorter", "abcdefgh", "abcd"},
      {"longer", "abcd", "abcdefgh"},
      {"first byte", "abcdefgh", "Xbcdefgh"},
      {"last byte", "abcdefgh", "abcdefgX"},
      {"after a long equal start", big + "tail", big + "tall"},
      {"was empty", "", "new"},
      {"now empty", "old", ""},
  };
  for (bool batched : {false, true})
    for (const Case &c : cases) {
      SCOPED_TRACE(std::string(c.what) + (batched ? ", in a batch" : ""));
      const QString path = Path("f.zq7");
      QFile::remove(path);
      Put(path, c.old);
      ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
      const ino_t before = Inode(path);
      bool saved = false;
      {
        std::unique_ptr<TSaveBatch> batch(batched ? new TSaveBatch : nullptr);
        TAtomicFile f(path);
        // In pieces, as a stream hands them over: 3 bytes, then the rest.
        const qsizetype first = std::min<qsizetype>(3, c.written.size());
        f.Write(c.written.constData(), size_t(first));
        f.Write(c.written.constData() + first, size_t(c.written.size() - first));
        f.Commit();
        TSaveBatch::WhenSaved([&saved] { saved = true; });
        if (batch) {
          EXPECT_EQ(saved, false);
          batch->Commit();
        }
      }
      EXPECT_TRUE(saved);
      EXPECT_EQ(Read(path), c.written);
      EXPECT_EQ(Inode(path) == before, c.old == c.written);
      struct stat st;
      ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
      EXPECT_EQ(st.st_mode & 07777, 0640u);
      EXPECT_EQ(Files(), QStringList{"f.zq7"});
    }
}

// Writing stops at an unchanged file only when nothing differs: a file left
// uncommitted after equal writes keeps the old one, and nothing else is left.
TEST_F(AtomicFile, AnUnchangedFileNeverCommittedLeavesNothingBehind) {
  Put(Path("a.zq7"), "same");
  {
    TAtomicFile f(Path("a.zq7"));
    f.Write("same", 4);
  }
  EXPECT_EQ(Read(Path("a.zq7")), "same");
  EXPECT_EQ(Files(), QStringList{"a.zq7"});
}

}  // namespace
