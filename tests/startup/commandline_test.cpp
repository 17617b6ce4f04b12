/*
 * Checks ParseCommandLine, first against a table of argument lists and then against real files in
 * a temporary folder. Lower-case switches beginning with a slash set the develop, doc and
 * library-only fields, a path ending in ".game" in any case sets the project, with a later one
 * replacing an earlier one, and other paths become the game folder. The second test makes the
 * temporary folder current so that a relative path resolves, and restores the old folder at the
 * end. It expects a file inside a ".game" folder to name the innermost such folder, with a
 * trailing slash, as the project.
 */
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "common/testsupport.h"
#include "startup/commandline.h"

namespace {
// One row of expected TCommandLine fields; docGiven is separate from doc because "/doc=" gives an
// empty folder that still counts as given.
struct Case {
  const char *what;
  QStringList args;
  bool develop, docGiven;
  QString doc;
  bool libraryOnly;
  QString project;  // empty: no project given
  QString gameFolder;
};
}  // namespace

// Rows to note: "/games" without a slash reads as a switch and is dropped, while "/games/" is kept
// as a folder; upper-case switches are ignored; "/game=" sets library-only, which a later project
// path does not clear.
TEST(CommandLine, TableOfArguments) {
  const Case cases[] = {
      {"nothing", {}, false, false, "", false, "", ""},
      {"project path", {"/g/first.game"}, false, false, "", false, "/g/first.game", ""},
      {"extension in any case", {"/g/First.GaMe"}, false, false, "", false, "/g/First.GaMe", ""},
      {"trailing slash keeps the argument unchanged", {"/g/first.game/"}, false, false, "", false,
       "/g/first.game/", ""},
      {"two projects: the last wins", {"/g/a.game", "/g/b.game"}, false, false, "", false,
       "/g/b.game", ""},
      {"game folder for the dialog", {"/home/me/game"}, false, false, "", false, "", "/home/me/game"},
      {"folder with = in its path", {"/g/a=b/game"}, false, false, "", false, "", "/g/a=b/game"},
      {"relative game folder", {"game"}, false, false, "", false, "", "game"},
      {"folder right under the root, with its slash", {"/games/"}, false, false, "", false, "",
       "/games/"},
      {"the same without the slash reads as a switch", {"/games"}, false, false, "", false, "", ""},
      {"a folder only named like .game inside", {"/g/x.game/maps"}, false, false, "", false, "",
       "/g/x.game/maps"},
      {"no-colour switch has no effect", {"/NOCOLOREDIT", "/nocoloredit"}, false, false, "", false,
       "", ""},
      {"develop switch in lower case works", {"/develop"}, true, false, "", false, "", ""},
      {"doc folder", {"/doc=/opt/help"}, false, true, "/opt/help", false, "", ""},
      {"doc switch in upper case is ignored", {"/DOC=/opt/help"}, false, false, "", false, "", ""},
      {"empty doc folder", {"/doc="}, false, true, "", false, "", ""},
      {"library-only start", {"/game=/g/data/"}, false, false, "", true, "/g/data/", ""},
      {"game switch in upper case is ignored", {"/GAME=/g/data/"}, false, false, "", false, "", ""},
      {"later project overrides /game= but library mode stays",
       {"/game=/g/data/", "/g/b.game"}, false, false, "", true, "/g/b.game", ""},
      {"later /game= overrides a project", {"/g/b.game", "/game=/g/data/"}, false, false, "", true,
       "/g/data/", ""},
      {"empty and unknown switches are ignored", {"", "/FOO", "/x=1", "/X=/a/b"}, false, false, "", false, "",
       ""},
  };
  // SCOPED_TRACE adds the row's label to every failure raised while this row is checked.
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    const TCommandLine cl = ParseCommandLine(c.args);
    EXPECT_EQ(cl.Develop, c.develop);
    EXPECT_EQ(cl.DocGiven, c.docGiven);
    EXPECT_EQ(cl.DocDir, c.doc);
    EXPECT_EQ(cl.LibraryOnly, c.libraryOnly);
    // ProjectGiven must be true exactly when the row's project is non-empty, so an empty string
    // stands for "no project".
    EXPECT_EQ(cl.ProjectGiven, !c.project.isEmpty());
    EXPECT_EQ(cl.ProjectDir, c.project);
    EXPECT_EQ(cl.GameFolder, c.gameFolder);
  }
}

// The files must exist on disk, because a missing file, a folder or a file outside any ".game"
// folder is kept as a game folder rather than resolved to a project.
TEST(CommandLine, AFileInsideAProjectOpensThatProject) {
  QTemporaryDir dir;
  const QString g = dir.path();
  // "x.game" nested inside "quest.game/images" checks that the innermost ".game" folder wins.
  for (const char *file : {"quest.game/def/walls.zq7", "Old.GAME/maps/Tarn.map", "plain/notes.txt",
                           "quest.game/images/x.game/p.gif"}) {
    QDir().mkpath(QFileInfo(g + '/' + file).path());
    WriteAllBytes(g + '/' + file, "x");
  }
  struct {
    const char *what;
    QString arg, project, gameFolder;
  } const cases[] = {
      {"a data file of the project", g + "/quest.game/def/walls.zq7", g + "/quest.game/", ""},
      {"the extension in any case", g + "/Old.GAME/maps/Tarn.map", g + "/Old.GAME/", ""},
      {"relative to the current folder", "quest.game/def/walls.zq7", "quest.game/", ""},
      {"the innermost project folder", g + "/quest.game/images/x.game/p.gif", g + "/quest.game/images/x.game/",
       ""},
      {"a folder inside stays a game folder", g + "/quest.game/def", "", g + "/quest.game/def"},
      {"a missing file stays a game folder", g + "/quest.game/def/none.zq7", "", g + "/quest.game/def/none.zq7"},
      {"a file in no project stays a game folder", g + "/plain/notes.txt", "", g + "/plain/notes.txt"},
  };
  // The current folder is saved because the relative case resolves against it.
  const QString cwd = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(g));
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    const TCommandLine cl = ParseCommandLine({c.arg});
    EXPECT_EQ(cl.ProjectGiven, !c.project.isEmpty());
    EXPECT_EQ(cl.ProjectDir, c.project);
    EXPECT_EQ(cl.GameFolder, c.gameFolder);
    EXPECT_FALSE(cl.LibraryOnly);
  }
  // Restores the folder so later tests do not run inside the temporary folder, which is removed
  // when dir goes out of scope.
  QDir::setCurrent(cwd);
}
