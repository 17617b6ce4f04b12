// zq7tool library, resave and check on copies of the sample game.
#include <QDir>
#include <algorithm>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/testsupport.h"
#include "platform/textcodec.h"

namespace {

struct ToolRun {
  int status = -1;
  std::string out, err;
};

// A crash gives status -1 instead of whatever exit code QProcess reports; the wait lasts up to 120
// seconds.
ToolRun Tool(const QStringList &args) {
  QProcess p;
  p.start(QStringLiteral(ZQ7_BINARY_DIR "/bin/zq7tool"), args);
  p.waitForFinished(120000);
  ToolRun r;
  r.status = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
  r.out = p.readAllStandardOutput().toStdString();
  r.err = p.readAllStandardError().toStdString();
  return r;
}

// Every file below `dir`, relative name -> bytes.
std::map<QString, std::string> Snapshot(const QString &dir) {
  std::map<QString, std::string> files;
  // Hidden files count too, so a tool that writes any extra file changes the size of the map.
  QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString f = it.next();
    // Keys are paths relative to dir, which the tests print on failure.
    files[QDir(dir).relativeFilePath(f)] = ReadAllBytes(f);
  }
  return files;
}

class WorldToolTest : public ::testing::Test {
protected:
  // Every test works on its own copy of the sample game; FGame has no trailing slash, so the paths
  // below add one.
  void SetUp() override {
    ASSERT_TRUE(QFileInfo(SampleGameDir() + "quest.game/maps").isDir());
    EXPECT_TRUE(CopyTree(SampleGameDir(), FDir.path()));
    FGame = FDir.path();
  }
  QTemporaryDir FDir;
  QString FGame;
};

TEST_F(WorldToolTest, LibraryListsSharedThenProjectElements) {
  ToolRun r = Tool({"library", FGame, "quest", "walls"});
  ASSERT_EQ(r.status, 0) << r.err;
  const QJsonArray walls = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).array();
  // At least nine walls, with shared ones first: the first is shared and the last belongs to the
  // project.
  ASSERT_GE(walls.size(), 9);
  const QJsonObject first = walls.first().toObject();
  EXPECT_TRUE(first["shared"].toBool());
  EXPECT_EQ(first["typeName"].toString(), "wallDef");
  // A wall's pattern comes as 4 strings of 11 characters, one per row.
  EXPECT_EQ(first["pattern"].toArray().size(), 4);
  EXPECT_EQ(first["pattern"].toArray()[0].toString().size(), 11);
  EXPECT_FALSE(walls.last().toObject()["shared"].toBool());
  // Without the project only the shared library.
  r = Tool({"library", FGame, "walls"});
  ASSERT_EQ(r.status, 0) << r.err;
  // Leaving out the project drops exactly one wall, so the project adds a single wall to the
  // sample's library.
  EXPECT_EQ(QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).array().size(), walls.size() - 1);

  r = Tool({"library", FGame, "quest", "npcs"});
  ASSERT_EQ(r.status, 0) << r.err;
  const QJsonObject npc = QJsonDocument::fromJson(QByteArray::fromStdString(r.out)).array().first().toObject();
  EXPECT_TRUE(npc.contains("keyWords"));
  // NPCs carry key words but no pattern.
  EXPECT_TRUE(npc["pattern"].toArray().isEmpty());

  // An unknown element kind is a wrong argument (2); a game folder that does not exist is a failed
  // run (1).
  EXPECT_EQ(Tool({"library", FGame, "quest", "doors"}).status, 2);
  EXPECT_EQ(Tool({"library", FGame + "/nowhere", "walls"}).status, 1);
}

TEST_F(WorldToolTest, ResaveChangesNoByte) {
  const auto before = Snapshot(FGame);
  ToolRun r = Tool({"resave", FGame, "quest"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto after = Snapshot(FGame);
  // Same set of files and each file byte for byte: resave writes back exactly what it read.
  EXPECT_EQ(before.size(), after.size());
  for (const auto &[name, bytes] : before) {
    auto it = after.find(name);
    ASSERT_NE(it, after.end()) << name.toStdString();
    EXPECT_TRUE(it->second == bytes) << name.toStdString() << " changed";
  }
}

TEST_F(WorldToolTest, ResaveOfADamagedProjectWritesNothing) {
  const QString map = FGame + "/quest.game/maps/Catacombs.map";
  std::string bytes = ReadAllBytes(map);
  ASSERT_GT(bytes.size(), 100u);
  // Half a map fails to load; resave must stop before writing any file, including the damaged one,
  // which the snapshot also compares.
  WriteAllBytes(map, bytes.substr(0, bytes.size() / 2));
  const auto before = Snapshot(FGame);
  ToolRun r = Tool({"resave", FGame, "quest"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("Catacombs.map"), std::string::npos) << r.err;
  EXPECT_TRUE(before == Snapshot(FGame));
}

TEST_F(WorldToolTest, CheckPassesOnTheSampleAndNamesAWrongValueAndAMissingWall) {
  ToolRun r = Tool({"check", FGame, "quest"});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_NE(r.out.find("no problems"), std::string::npos) << r.out;

  // A wrong value in the project's game parameters, and a wall removed from the
  // shared library that the maps use.
  ToolRun lib = Tool({"library", FGame, "walls"});
  const QJsonArray walls = QJsonDocument::fromJson(QByteArray::fromStdString(lib.out)).array();
  // The first wall of the shared library; the assert below needs its name to open walls.zq7.
  const std::string gone = walls[0].toObject()["name"].toString().toStdString();
  const QString wallsFile = FGame + "/data/def/walls.zq7";
  std::string w = ReadAllBytes(wallsFile);
  const size_t at = w.find(gone);
  ASSERT_EQ(at, 0u);
  // With the first wall renamed, the maps that use it name a wall the library lacks.
  w.replace(0, gone.size(), "Renamed wall");
  WriteAllBytes(wallsFile, w);
  const QString game = FGame + "/quest.game/def/game.zq7";
  std::string g = ReadAllBytes(game);
  // The parameter name is followed by a 0xAB byte, and its value runs up to the next 0xAB; sx + 7
  // skips the six letters and that byte.
  const size_t sx = g.find(std::string("startX") + char(0xAB));
  ASSERT_NE(sx, std::string::npos);
  const size_t v = sx + 7;
  // startX gets a word where a number is expected.
  g.replace(v, g.find(char(0xAB), v) - v, "three");
  WriteAllBytes(game, g);

  r = Tool({"check", FGame, "quest"});
  // Both problems go to stdout: the parameter with its value, and the missing wall with the map
  // file that names it.
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("startX"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("three"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(gone), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(".map"), std::string::npos) << r.out;
  // The missing name is reported once on stderr while the maps load.
  EXPECT_NE(r.err.find(gone), std::string::npos) << r.err;
}

TEST_F(WorldToolTest, ResaveWithAMissingNameNamesFileAndNameAndWritesNothingUnlessToldToDrop) {
  ToolRun lib = Tool({"library", FGame, "walls"});
  const QJsonArray walls = QJsonDocument::fromJson(QByteArray::fromStdString(lib.out)).array();
  ASSERT_FALSE(walls.isEmpty()) << lib.err;
  const std::string gone = walls[0].toObject()["name"].toString().toStdString();
  const QString wallsFile = FGame + "/data/def/walls.zq7";
  std::string w = ReadAllBytes(wallsFile);
  ASSERT_EQ(w.find(gone), 0u);
  w.replace(0, gone.size(), "Renamed wall");
  WriteAllBytes(wallsFile, w);

  const auto before = Snapshot(FGame);
  ToolRun r = Tool({"resave", FGame, "quest"});
  EXPECT_EQ(r.status, 1) << r.err;
  // The stderr line joins the map file, the element kind and the missing name.
  const std::string line = ".map: missing Wall \"" + gone + "\"";
  EXPECT_NE(r.err.find("quest.game/maps/"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find(line), std::string::npos) << r.err;
  // The message points to --drop-missing as the way through.
  EXPECT_NE(r.err.find("--drop-missing"), std::string::npos) << r.err;
  EXPECT_TRUE(before == Snapshot(FGame)) << "resave wrote files";

  // Asked for, the cells of the missing wall go and the maps are written.
  r = Tool({"resave", FGame, "quest", "--drop-missing"});
  EXPECT_EQ(r.status, 0) << r.err;
  const auto after = Snapshot(FGame);
  int changedMaps = 0;
  for (const auto &[name, bytes] : before)
    if (name.endsWith(".map") && after.at(name) != bytes) ++changedMaps;
  EXPECT_GT(changedMaps, 0);
  // Nothing is missing any more, so a plain resave goes through.
  EXPECT_EQ(Tool({"resave", FGame, "quest"}).status, 0);
}

// ---------------------------------------------------------------- code page

// Replaces `from` by bytes of the same length in a data file, so its form stays intact.
void PutBytes(const QString &file, const std::string &from, const std::string &to) {
  // A failed assert ends this helper with a fatal failure and leaves the file unwritten; only the
  // first occurrence of from is replaced.
  ASSERT_EQ(from.size(), to.size());
  std::string b = ReadAllBytes(file);
  const size_t at = b.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  b.replace(at, from.size(), to);
  WriteAllBytes(file, b);
}

// Texts holding bytes that some code pages do not define, in every form of file.
void PutTextsOfEveryCodePage(const QString &game) {
  const QString params = game + "/quest.game/def/game.zq7";
  std::string g = ReadAllBytes(params);
  // The motto parameter is inserted before the last CR LF followed by 0xAB, in the same form of
  // name, 0xAB, value and 0xAB that the startX edits rely on.
  const size_t end = g.rfind("\r\n\xAB");
  ASSERT_NE(end, std::string::npos);
  g.insert(end, "\r\nmotto\xAB" "caf\xE9 \x81 K\xC3\xB6ln\xAB");
  WriteAllBytes(params, g);
  // Same-length replacements put bytes above 127 into a map event and an NPC key word.
  PutBytes(game + "/quest.game/maps/Village.map", "by the door", "by the \xE9\x81\xAB\xC3");
  PutBytes(game + "/quest.game/maps/defined.npcs", "by the tarn", "by the \xC3\xAB\xFF\x90");
}

TEST_F(WorldToolTest, ResaveUnderEveryCodePageChangesNoByte) {
  PutTextsOfEveryCodePage(FGame);
  const auto before = Snapshot(FGame);
  const QStringList pages = CodePageNames();
  // At least 20 code pages are tried, one resave after another on the same copy.
  ASSERT_GE(pages.size(), 20);
  for (const QString &page : pages) {
    ToolRun r = Tool({"resave", FGame, "quest", "--code-page", page});
    ASSERT_EQ(r.status, 0) << page.toStdString() << ": " << r.err;
    const auto after = Snapshot(FGame);
    ASSERT_EQ(after.size(), before.size()) << page.toStdString();
    for (const auto &[name, bytes] : before)
      EXPECT_TRUE(after.at(name) == bytes) << name.toStdString() << " changed under " << page.toStdString();
  }
}

TEST_F(WorldToolTest, CheckReportsTextsWhoseBytesTheCodePageDoesNotDefine) {
  PutTextsOfEveryCodePage(FGame);
  struct Case {
    const char *page;
    int status;
    std::vector<std::string> lines;  // the code page lines expected
  };
  // Each case lists every code page line check must print; ISO-8859-1 reports none, so the check
  // passes.
  const Case cases[] = {
      // 81 and 90 are holes of Windows-1252; E9, AB, C3, FF are letters there.
      {"Windows-1252",
       1,
       {"def/game.zq7: parameter \"motto\" holds the byte 81 at 5, which is no character of the code page Windows-1252",
        "maps/Village.map: \"Village\" event \"onLook[9,3,3]\" holds the byte 81 at 31",
        "maps/defined.npcs: \"Aldric the smith\" key word \"amulet\" holds the byte 90 at 27"}},
      {"ISO-8859-1", 0, {}},
      // E9 81 AB is a letter in UTF-8, C3 before a quote is not.
      {"UTF-8",
       1,
       {"def/game.zq7: parameter \"motto\" holds the byte E9 at 3",
        "maps/Village.map: \"Village\" event \"onLook[9,3,3]\" holds the byte C3 at 33",
        "maps/defined.npcs: \"Aldric the smith\" key word \"amulet\" holds the byte FF at 26"}},
  };
  for (const Case &c : cases) {
    ToolRun r = Tool({"check", FGame, "quest", "--code-page", c.page});
    EXPECT_EQ(r.status, c.status) << c.page << "\n" << r.out << r.err;
    for (const std::string &line : c.lines) EXPECT_NE(r.out.find(line), std::string::npos) << c.page << "\n" << r.out;
    // Counts the lines of stdout; for a failing page the count must equal the expected lines, so
    // no other problem may be printed.
    const size_t reported = size_t(std::count(r.out.begin(), r.out.end(), '\n'));
    if (c.status == 1) EXPECT_EQ(reported, c.lines.size()) << c.page << "\n" << r.out;
  }
  // Without a code page the bytes are not judged.
  EXPECT_EQ(Tool({"check", FGame, "quest"}).status, 0);
  // An unknown code page is a wrong argument: exit 2 and a message naming it.
  ToolRun bad = Tool({"check", FGame, "quest", "--code-page", "EBCDIC-37"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find("unknown code page EBCDIC-37"), std::string::npos) << bad.err;
}

}  // namespace

namespace {

TEST_F(WorldToolTest, CheckReportsScriptProblemsAsLinesAndAsJson) {
  // Same-length edits of the map file keep its form: an unknown function in the
  // village's onEnter, a names entry the lists lack in a wall side's event.
  const QString village = FGame + "/quest.game/maps/Village.map";
  // frobnica has the eight characters of game.say, so the file keeps its length. The second edit
  // passes names.signs as an added argument, which gives a names warning and an argument-count
  // error.
  PutBytes(village, "game.say(names.msgWelcome);", "frobnica(names.msgWelcome);");
  PutBytes(village, "game.say(\"A sign hangs by the door.\");", "game.say(names.signs, \"by the door.\");");

  ToolRun r = Tool({"check", FGame, "quest"});
  EXPECT_EQ(r.status, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("maps/Village.map: \"Village\" event \"onEnter\" line 1, column 1: calls \"frobnica\", which the "
                       "function catalogue does not know\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("warning: maps/Village.map: \"Village\" event \"onLook[9,3,3]\" line 1, column 16: reads "
                       "names.signs, which the names lists do not hold\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("calls \"say\" with 2 arguments, but it takes 1"), std::string::npos) << r.out;

  ToolRun j = Tool({"check", FGame, "quest", "--json"});
  EXPECT_EQ(j.status, 1) << j.err;
  const QJsonArray problems = QJsonDocument::fromJson(QByteArray::fromStdString(j.out)).array();
  // Three problems, with the unknown function first and the names warning last.
  ASSERT_EQ(problems.size(), 3) << j.out;
  const QJsonObject first = problems[0].toObject();
  EXPECT_EQ(first["severity"].toString(), "error");
  // The JSON message keeps the line but not the column, which goes into place.
  EXPECT_EQ(first["message"].toString(), "line 1: calls \"frobnica\", which the function catalogue does not know");
  const QJsonObject place = first["place"].toObject();
  EXPECT_EQ(place["owner"].toString(), "map");
  EXPECT_EQ(place["spot"].toString(), "event");
  EXPECT_EQ(place["map"].toString(), "Village");
  EXPECT_EQ(place["event"].toString(), "onEnter");
  EXPECT_EQ(place["line"].toInt(), 1);
  EXPECT_EQ(place["column"].toInt(), 1);
  EXPECT_EQ(place["file"].toString(), "maps/Village.map");
  const QJsonObject side = problems[2].toObject()["place"].toObject();
  EXPECT_EQ(problems[2].toObject()["severity"].toString(), "warning");
  // x, y and side are the cell and side of onLook[9,3,3].
  EXPECT_EQ(side["x"].toInt(), 9);
  EXPECT_EQ(side["y"].toInt(), 3);
  EXPECT_EQ(side["side"].toInt(), 3);

  // Without help pages calls are not judged, and that is said.
  ToolRun none = Tool({"check", FGame, "quest", "--doc", FGame + "/nowhere"});
  EXPECT_EQ(none.status, 1);
  EXPECT_NE(none.err.find("help folder not found"), std::string::npos) << none.err;
  QDir(FGame + "/zq7lang").removeRecursively();
  // data holds no help pages, so the two call problems drop out and only the names warning stays;
  // a warning alone lets the check pass with 0.
  ToolRun bare = Tool({"check", FGame, "quest", "--doc", FGame + "/data"});
  EXPECT_EQ(bare.status, 0) << bare.out;
  EXPECT_NE(bare.out.find("no errors, 1 warning\n"), std::string::npos) << bare.out;
  EXPECT_NE(bare.err.find("function calls are not checked"), std::string::npos) << bare.err;
}

TEST_F(WorldToolTest, CheckJsonOfACleanProjectIsAnEmptyArray) {
  ToolRun j = Tool({"check", FGame, "quest", "--json"});
  EXPECT_EQ(j.status, 0) << j.err;
  // A clean project still prints a JSON array, followed by a newline.
  EXPECT_EQ(j.out, "[]\n");
}

}  // namespace

namespace {

// One problem is one line: line breaks and other control characters of the
// data it quotes are written as escapes, while the JSON carries them as they are.
TEST_F(WorldToolTest, CheckWritesControlCharactersOfTheDataAsEscapes) {
  const QString game = FGame + "/quest.game/def/game.zq7";
  std::string g = ReadAllBytes(game);
  const size_t v = g.find(std::string("startX") + char(0xAB)) + 7;
  // As in the earlier edit, v points just past startX and its 0xAB byte; the new value mixes
  // control characters with plain letters.
  g.replace(v, g.find(char(0xAB), v) - v, "th\r\nee\x1B[2J\t\x7F");
  WriteAllBytes(game, g);
  ToolRun r = Tool({"check", FGame, "quest"});
  EXPECT_EQ(r.status, 1) << r.err;
  // The text line writes each control character as \r, \n, \t or \x with two hex digits, so the
  // problem stays on one line.
  EXPECT_EQ(r.out,
            "def/game.zq7: parameter \"startX\" has the value \"th\\r\\nee\\x1B[2J\\t\\x7F\", which is not a valid "
            "TIntField value\n");
  ToolRun j = Tool({"check", FGame, "quest", "--json"});
  const QJsonArray problems = QJsonDocument::fromJson(QByteArray::fromStdString(j.out)).array();
  ASSERT_EQ(problems.size(), 1) << j.out;
  // The JSON message keeps the raw characters, carried by JSON's own escaping.
  EXPECT_NE(problems[0].toObject()["message"].toString().indexOf("th\r\nee\x1B[2J"), -1) << j.out;
}

// The scripts are judged against the game's own help pages unless --doc names
// others, as the editor does.
TEST_F(WorldToolTest, CheckReadsTheGamesOwnHelpPagesUnlessDocNamesOthers) {
  const QString village = FGame + "/quest.game/maps/Village.map";
  // bow has the same length as say, which keeps the file's form.
  PutBytes(village, "game.say(names.msgWelcome);", "game.bow(names.msgWelcome);");
  // The game's own pages know the function; the kit's do not.
  const QString page = FGame + "/zq7lang/Game.class.html";
  std::string html = ReadAllBytes(page);
  const size_t at = html.find("<a name=functions.say>");
  ASSERT_NE(at, std::string::npos);
  // A function entry for bow is inserted into the game's copy of Game.class.html, just before the
  // entry for say.
  html.insert(at, "<a name=functions.bow></a><b>bow</b> (text)\n<ul>\n<p>Bows.</p>\n</ul></div>\n<hr><div class=\"fn\">\n");
  WriteAllBytes(page, html);
  // The game's own pages now know bow, so the check passes.
  EXPECT_EQ(Tool({"check", FGame, "quest"}).status, 0);
  // The sample's pages are untouched and lack bow, so naming them with --doc fails the check.
  ToolRun kit = Tool({"check", FGame, "quest", "--doc", SampleGameDir() + "/zq7lang"});
  EXPECT_EQ(kit.status, 1);
  EXPECT_NE(kit.out.find("calls \"bow\", which the function catalogue does not know"), std::string::npos) << kit.out;
}

}  // namespace
