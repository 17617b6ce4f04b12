/*
 * Runs zq7tool's tokens and defs commands as child processes and checks the JSON arrays they
 * print. RunTool passes the arguments straight through, waits up to 30 seconds and returns the
 * exit code and both streams. JsonArray parses standard output; on a parse error it fails the test
 * but still returns the array, which is then empty. The tokens tests cover the text form, the
 * --binary form, the code-page option and the error statuses. The defs test reads the sample
 * game's definition file and checks the keys, group titles and field details it prints.
 */
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/testsupport.h"

namespace {

struct ToolRun {
  int status = -1;
  QByteArray out, err;
};

ToolRun RunTool(const QStringList &args) {
  QProcess p;
  p.start(QStringLiteral(ZQ7_BINARY_DIR "/bin/zq7tool"), args);
  EXPECT_TRUE(p.waitForFinished(30000));
  return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

QJsonArray JsonArray(const QByteArray &out) {
  QJsonParseError e;
  const QJsonDocument d = QJsonDocument::fromJson(out, &e);
  EXPECT_EQ(e.error, QJsonParseError::NoError) << e.errorString().toStdString();
  return d.array();
}

TEST(ToolTokens, PrintsTheTokensOfBothForms) {
  QTemporaryDir dir;
  // As the expected array shows, a line break that starts a record is not part of the token, a
  // line break inside a value is kept, and the closing mark gives an empty last token.
  WriteAllBytes(dir.filePath("walls.zq7"), Bytes("[CR][LF]title[AB]Arn[AB][CR][LF]intro[AB]Line 1[CR][LF]Line 2[AB][CR][LF][AB]"));
  ToolRun r = RunTool({"tokens", dir.filePath("walls.zq7")});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(JsonArray(r.out), (QJsonArray{"title", "Arn", "intro", "Line 1\r\nLine 2", ""}));

  // Every byte survives as the code point of its value.
  WriteAllBytes(dir.filePath("x.map"), Bytes("[02][E9][AB][00][FF][FF][00]") + std::string(255, 'z'));
  r = RunTool({"tokens", "--binary", dir.filePath("x.map")});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  EXPECT_EQ(JsonArray(r.out), (QJsonArray{QString::fromLatin1("\xE9\xAB"), "", QString(255, 'z')}));
}

TEST(ToolTokens, Errors) {
  QTemporaryDir dir;
  ToolRun r = RunTool({"tokens", dir.filePath("missing.zq7")});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.contains("missing.zq7"));
  EXPECT_TRUE(r.out.isEmpty());
  // A missing file argument and the unknown option "--bin" are usage errors with status 2, apart
  // from the status 1 for a file that cannot be read.
  EXPECT_EQ(RunTool({"tokens"}).status, 2);
  EXPECT_EQ(RunTool({"tokens", "a", "--bin"}).status, 2);
}

TEST(ToolDefs, PrintsEveryDefinitionOfTheSampleGame) {
  // The keys are compared as printed, order included.
  ToolRun r = RunTool({"defs", SampleGameDir() + "zq7game.def"});
  ASSERT_EQ(r.status, 0) << r.err.toStdString();
  const QJsonArray defs = JsonArray(r.out);
  QStringList keys;
  for (const auto &d : defs) keys << d.toObject()["key"].toString();
  EXPECT_EQ(keys, (QStringList{"wallDef", "FloorDef", "CeilingDef", "ObjectDef", "itemDef", "1monsterDef", "1NPCDef",
                               "item", "monster", "NPC", "map", "mapSquare", "mapWall", "names", "game params"}));
  const QJsonObject wall = defs[0].toObject();
  EXPECT_EQ(wall["groupTitles"].toArray(), (QJsonArray{"Looks", "Behaviour"}));
  QStringList names;
  QJsonObject byName;
  for (const auto &f : wall["params"].toArray()) {
    names << f.toObject()["name"].toString();
    byName[f.toObject()["name"].toString()] = f;
  }
  QStringList sorted = names;
  std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  // The fields must already be in case-insensitive name order: a copy sorted with such a
  // comparison has to equal the printed list.
  EXPECT_EQ(names, sorted);
  // A picture field prints its kind, group number, default, description and folder; the folder
  // keeps its "$imageDir" reference unexpanded.
  EXPECT_EQ(byName["imageFront"].toObject(),
            (QJsonObject{{"name", "imageFront"}, {"kind", "TPictureField"}, {"group", 1}, {"default", "front.png"},
                         {"description", "64x64 picture of the wall seen face on"},
                         {"folder", "images/walls/$imageDir/"}}));
  EXPECT_EQ(byName["imageDir"].toObject()["mask"], "images/walls");
  // attributes and listKind come out as JSON numbers, not strings.
  EXPECT_EQ(byName["imageDir"].toObject()["attributes"], 16);
  EXPECT_EQ(byName["key"].toObject()["listKind"], 0);
  EXPECT_EQ(byName["door"].toObject()["choices"],
            (QJsonArray{"CLOSED", "LOCKED", "NONE", "OPEN", "SECRET"}));
  EXPECT_EQ(byName["blocking"].toObject()["choices"], (QJsonArray{"F", "T"}));
  EXPECT_EQ(wall["events"].toArray().size(), 2);
}

TEST(ToolDefs, MissingFileFails) {
  QTemporaryDir dir;
  ToolRun r = RunTool({"defs", dir.filePath("zq7game.def")});
  EXPECT_EQ(r.status, 1);
  EXPECT_TRUE(r.err.contains("zq7game.def"));
}

// Texts shown through a chosen code page; without one each byte is the
// character of the same number, as before.
TEST(ToolTokens, CodePageShowsTheTextsAsItsLetters) {
  QTemporaryDir dir;
  // One byte above 127 sits between "K" and "ln"; each case shows that byte through a different
  // code page.
  WriteAllBytes(dir.filePath("names.zq7"), Bytes("[CR][LF]city[AB]K") + "\xF6" + "ln" + Bytes("[AB][CR][LF][AB]"));
  struct Case {
    QStringList options;
    const char *shown;  // UTF-8
  };
  // The first two cases agree only because this byte is the same letter with no code page and in
  // Windows-1252. The last case uses the joined "--code-page=NAME" form instead of two arguments.
  const Case cases[] = {{{}, "Köln"},
                        {{"--code-page", "Windows-1252"}, "Köln"},
                        {{"--code-page", "ISO-8859-5"}, "Kіln"},
                        {{"--code-page=KOI8-R"}, "KЖln"}};
  for (const Case &c : cases) {
    ToolRun r = RunTool(QStringList{"tokens", dir.filePath("names.zq7")} + c.options);
    ASSERT_EQ(r.status, 0) << r.err.constData();
    // The case's options are printed on failure, so the message names the code page that went
    // wrong.
    EXPECT_EQ(JsonArray(r.out), (QJsonArray{"city", QString::fromUtf8(c.shown), ""})) << c.options.join(' ').toStdString();
  }
}

}  // namespace
