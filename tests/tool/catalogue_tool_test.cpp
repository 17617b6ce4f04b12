/*
 * Runs the zq7tool catalogue command as a separate process on folders of class help pages and
 * checks its JSON output and exit status. RunCatalogue starts the built binary with "catalogue"
 * ahead of the given arguments, waits up to 30 seconds, and returns the exit code with both output
 * streams read in full. The first test writes two pages and expects one row per function, ordered
 * by name without regard to case, each with its class, parameters and return. The second checks
 * the statuses for a missing folder, wrong argument counts and an empty folder.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/testsupport.h"

namespace {

struct CatalogueRun {
  int status = -1;
  QByteArray out, err;
};

CatalogueRun RunCatalogue(const QStringList &args) {
  QProcess p;
  p.start(QStringLiteral(ZQ7_BINARY_DIR "/bin/zq7tool"), QStringList{"catalogue"} + args);
  EXPECT_TRUE(p.waitForFinished(30000));
  return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

TEST(ToolCatalogue, PrintsTheIndexInOrderWithEveryByte) {
  QTemporaryDir dir;
  // Two classes sharing a name, a class return, a plain return and a byte above 127.
  WriteAllBytes(dir.filePath("Door.class.html"),
                Bytes("<a name=functions.open></a><b>open</b> (key)<ul></ul>"
                      "<b>Returns</b><ul><a href=\"Door.class.html\">Door</a></ul>"
                      "<a name=functions.Caf[E9]></a><b>Caf[E9]</b> ()<ul></ul><b>Returns</b><ul>text</ul>"
                      "<a name=functions.end></a>"));
  WriteAllBytes(dir.filePath("Chest.class.html"),
                Bytes("<a name=functions.Open></a><b>Open</b> ()<ul></ul>"));
  const CatalogueRun r = RunCatalogue({dir.path()});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  QJsonParseError e;
  const QJsonArray a = QJsonDocument::fromJson(r.out, &e).array();
  ASSERT_EQ(e.error, QJsonParseError::NoError);
  ASSERT_EQ(a.size(), 4);
  auto row = [&](int i) {
    const QJsonObject o = a[i].toObject();
    return QStringList{o["name"].toString(), o["class"].toString(), o["params"].toString(), o["returns"].toString()};
  };
  EXPECT_EQ(row(0), (QStringList{QString::fromLatin1("Caf\xE9"), "Door", "()", "text"}));
  // A function with no parameter list and no Returns block gets empty strings for both.
  EXPECT_EQ(row(1), (QStringList{"end", "Door", "", ""}));
  // "open" and "Open" are adjacent; their order among themselves is free.
  QStringList opens{row(2)[1], row(3)[1]};
  opens.sort();
  EXPECT_EQ(opens, (QStringList{"Chest", "Door"}));
  // A return that links to a class page is printed as "#" plus the class name; a plain return such
  // as "text" is kept as it is.
  EXPECT_EQ(row(2)[1] == "Door" ? row(2)[3] : row(3)[3], "#Door");
}

TEST(ToolCatalogue, Errors) {
  QTemporaryDir dir;
  const CatalogueRun missing = RunCatalogue({dir.filePath("nohelp")});
  EXPECT_EQ(missing.status, 1);
  EXPECT_TRUE(missing.err.contains("nohelp"));
  EXPECT_TRUE(missing.out.isEmpty());
  // No folder and two folders are usage errors with status 2, apart from the status 1 for a folder
  // that cannot be read.
  EXPECT_EQ(RunCatalogue({}).status, 2);
  EXPECT_EQ(RunCatalogue({dir.path(), "more"}).status, 2);
  // An empty help folder is an empty catalogue.
  const CatalogueRun empty = RunCatalogue({dir.path()});
  EXPECT_EQ(empty.status, 0);
  EXPECT_EQ(QJsonDocument::fromJson(empty.out).array().size(), 0);
}

}  // namespace
