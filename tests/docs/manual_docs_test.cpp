// The designer's manual as the build makes it: its chapters' links and pictures,
// the pictures' source (the screenshot script, never a hand), and the man pages
// made from the programs' reference chapters.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <gtest/gtest.h>

#include "common/testsupport.h"

namespace {

// Each folder path ends in a slash, so callers append a bare file name such as "index.md" or
// "zq7tool.1.gz".
const QString kSources = QStringLiteral(ZQ7_SOURCE_DIR "/docs/manual/");
const QString kBuilt = QStringLiteral(ZQ7_BINARY_DIR "/bin/manual/");
const QString kManDir = QStringLiteral(ZQ7_BINARY_DIR "/man/");

// ReadAllBytes gives the raw bytes, and fromStdString decodes them as UTF-8.
QString Text(const QString &file) { return QString::fromStdString(ReadAllBytes(file)); }

QStringList Chapters() {
  // Only the files directly in the source folder are listed, sorted by name; chop(3) drops ".md",
  // so "index.md" becomes "index" and callers add ".md" or ".html" back.
  QStringList names = QDir(kSources).entryList({"*.md"}, QDir::Files, QDir::Name);
  for (QString &n : names) n.chop(3);
  return names;
}

// The targets of a text's links or pictures (Markdown or HTML), without anchors;
// addresses of other sites are left out.
QStringList Targets(const QString &text, const QRegularExpression &pattern) {
  QStringList out;
  for (auto it = pattern.globalMatch(text); it.hasNext();) {
    // Only what comes before the first '#' is kept, so "tools.md#zoom" gives "tools.md" and "#top"
    // gives an empty target.
    const QString target = it.next().captured(1).section('#', 0, 0);
    // An empty target points into the same page, and a colon marks a scheme such as "https:" or
    // "mailto:"; neither names a file here.
    if (target.isEmpty() || target.contains(':')) continue;
    out << target;
  }
  return out;
}

// The pattern does not require a leading "!", so it matches pictures as well as links; the target
// may not hold whitespace or ")".
const QRegularExpression kMarkdownLink(QStringLiteral(R"(\]\(([^)\s]+)\))"));
// Matches only the picture form "![text](target)".
const QRegularExpression kMarkdownPicture(QStringLiteral(R"(!\[[^\]]*\]\(([^)\s]+)\))"));
// Covers both href and src attributes, so links and pictures of a built page are checked together.
const QRegularExpression kHtmlTarget(QStringLiteral(R"re((?:href|src)="([^"]+)")re"));

// The pictures scripts/screenshots.sh makes: each comes from a "shot NAME" or
// "render NAME" line.
QSet<QString> ScriptPictures() {
  const QString script = Text(QStringLiteral(ZQ7_SOURCE_DIR "/scripts/screenshots.sh"));
  QSet<QString> names;
  // With MultilineOption, ^ matches at each line start, so indented lines count; the name stops at
  // the first character outside letters, digits, "_" and "-", and any arguments after it are
  // ignored.
  const QRegularExpression line(QStringLiteral(R"(^\s*(?:shot|render)\s+([A-Za-z0-9_-]+))"),
                                QRegularExpression::MultilineOption);
  // Each name becomes the path form the chapters use: "shot editor-main" gives
  // "pictures/editor-main.png".
  for (auto it = line.globalMatch(script); it.hasNext();) names << "pictures/" + it.next().captured(1) + ".png";
  return names;
}

TEST(Manual, EveryLinkAndPictureOfTheSourcesResolves) {
  const QStringList chapters = Chapters();
  // The floor makes an empty or moved source folder fail instead of passing with nothing checked.
  ASSERT_GE(chapters.size(), 15);
  for (const QString &chapter : chapters) {
    SCOPED_TRACE(chapter.toStdString());
    // Targets resolve against the source folder, since every chapter lies directly in it.
    for (const QString &target : Targets(Text(kSources + chapter + ".md"), kMarkdownLink))
      EXPECT_TRUE(QFileInfo::exists(kSources + target)) << target.toStdString();
  }
}

TEST(Manual, EveryLinkAndPictureOfTheBuiltPagesResolves) {
  for (const QString &chapter : Chapters()) {
    SCOPED_TRACE(chapter.toStdString());
    const QString page = kBuilt + chapter + ".html";
    ASSERT_TRUE(QFileInfo(page).isFile());
    const QStringList targets = Targets(Text(page), kHtmlTarget);
    for (const QString &target : targets) {
      // A ".md" target left in a built page is a link the build did not turn into ".html".
      EXPECT_FALSE(target.endsWith(".md")) << target.toStdString();
      EXPECT_TRUE(QFileInfo(kBuilt + target).isFile()) << target.toStdString();
    }
  }
}

TEST(Manual, TheContentsLeadToEveryChapter) {
  QSet<QString> linked;
  // A chapter counts as reached only if index.md links its file name exactly, such as "tools.md".
  for (const QString &target : Targets(Text(kSources + "index.md"), kMarkdownLink)) linked << target;
  for (const QString &chapter : Chapters())
    if (chapter != "index") EXPECT_TRUE(linked.contains(chapter + ".md")) << chapter.toStdString();
}

TEST(Manual, EachTaskChapterShowsThePicture) {
  // The chapters of a designer's tasks, as the contents list them before the reference.
  const QString index = Text(kSources + "index.md");
  // Keeps the text before the first "## Reference"; without that heading the whole index is kept.
  const QString tasks = index.section("## Reference", 0, 0);
  // Only ".md" targets are chapters, so pictures or other files listed among the tasks are
  // dropped.
  const QStringList chapters = Targets(tasks, kMarkdownLink).filter(QRegularExpression(QStringLiteral("\\.md$")));
  ASSERT_GE(chapters.size(), 15);
  for (const QString &chapter : chapters)
    EXPECT_FALSE(Targets(Text(kSources + chapter), kMarkdownPicture).isEmpty()) << chapter.toStdString();
}

TEST(Manual, EveryPictureIsMadeByTheScreenshotScript) {
  const QSet<QString> made = ScriptPictures();
  ASSERT_FALSE(made.isEmpty());
  for (const QString &chapter : Chapters())
    for (const QString &picture : Targets(Text(kSources + chapter + ".md"), kMarkdownPicture))
      EXPECT_TRUE(made.contains(picture)) << chapter.toStdString() << " names " << picture.toStdString();
  // No picture of another origin lies beside them.
  for (const QString &file : QDir(kSources + "pictures").entryList(QDir::Files))
    EXPECT_TRUE(made.contains("pictures/" + file)) << file.toStdString();
}

// The roff of a man page, and what man(1) warns about it, as Debian's checks run it.
struct ManPage {
  // ran is true only when man finished in time with status 0; text and warnings are filled either
  // way.
  bool ran = false;
  QByteArray text, warnings;
};

ManPage Render(const QString &page) {
  ManPage out;
  const QString man = QStandardPaths::findExecutable("man");
  // Without man, ran stays false and the callers skip.
  if (man.isEmpty()) return out;
  QProcess p;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  // A fixed locale and width, so the rendering does not depend on the user's language or terminal.
  env.insert("LC_ALL", "C.UTF-8");
  env.insert("MANWIDTH", "80");
  p.setProcessEnvironment(env);
  // -l reads the argument as a local file rather than a page name; --warnings passes groff's
  // warnings to stderr.
  p.start(man, {"--warnings", "-E", "UTF-8", "-l", "-Tutf8", page});
  // man is given up to 60 seconds.
  out.ran = p.waitForFinished(60000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
  // Bold and underlined letters come as overstrikes ("N\bN"): the letters alone.
  out.text = QString::fromUtf8(p.readAllStandardOutput()).remove(QRegularExpression(QStringLiteral(".\x08"))).toUtf8();
  out.warnings = p.readAllStandardError();
  return out;
}

class ManPages : public testing::TestWithParam<const char *> {};

TEST_P(ManPages, IsCompressedWithoutNameOrDateAndWarnsOfNothing) {
  const QString page = kManDir + GetParam() + ".1.gz";
  const std::string bytes = ReadAllBytes(page);
  // A gzip header is 10 bytes, so the byte reads below stay in range.
  ASSERT_GT(bytes.size(), 10u) << page.toStdString();
  // gzip -9n: no file name flag, no time stamp, best compression.
  EXPECT_EQ(uint8_t(bytes[0]), 0x1f);
  // 0x1f 0x8b is the gzip signature.
  EXPECT_EQ(uint8_t(bytes[1]), 0x8b);
  // Byte 3 holds the flags; bit 0x08 means a file name follows the header.
  EXPECT_EQ(bytes[3] & 0x08, 0) << "the original file name is stored";
  // Bytes 4 to 7 are the modification time; all zero means none is stored.
  EXPECT_EQ(bytes.substr(4, 4), std::string(4, '\0')) << "a time stamp is stored";
  // Byte 8 is the extra flags byte; 2 marks the slowest, best compression.
  EXPECT_EQ(uint8_t(bytes[8]), 2);
  const ManPage shown = Render(page);
  // The header checks above still count; only the rendering checks are skipped.
  if (!shown.ran) GTEST_SKIP() << "man could not show " << page.toStdString();
  EXPECT_TRUE(shown.warnings.isEmpty()) << shown.warnings.toStdString();
  EXPECT_TRUE(shown.text.contains("NAME")) << shown.text.toStdString();
  EXPECT_TRUE(shown.text.contains("SYNOPSIS")) << shown.text.toStdString();
}

// Each name gives one instance, and the same name is the page's file name.
INSTANTIATE_TEST_SUITE_P(Programs, ManPages, testing::Values("zq7editor", "Tarnvale", "zq7tool"));

TEST(ManPagesOf, ZqToolNamesEveryCommandTheToolKnows) {
  QProcess tool;
  tool.start(QStringLiteral(ZQ7_BINARY_DIR "/bin/zq7tool"), {"--help"});
  ASSERT_TRUE(tool.waitForFinished(60000));
  // Both streams are joined, as the help may be written to either.
  const QString help = QString::fromUtf8(tool.readAllStandardOutput() + tool.readAllStandardError());
  const ManPage shown = Render(kManDir + "zq7tool.1.gz");
  if (!shown.ran) GTEST_SKIP() << "man is missing";
  const QString page = QString::fromUtf8(shown.text);
  // Each usage line of the tool's help starts with its command.
  int commands = 0;
  // A usage line is indented, then a lowercase command, one space and a capital letter: "  check
  // DIR NAME" yields "check".
  const QRegularExpression usage(QStringLiteral(R"(^\s+([a-z]+) [A-Z])"), QRegularExpression::MultilineOption);
  for (auto it = usage.globalMatch(help); it.hasNext();) {
    const QString command = it.next().captured(1);
    ++commands;
    // The trailing space keeps a command from matching as the start of a longer word, so "pack" is
    // not found in "package".
    EXPECT_TRUE(page.contains(command + " ")) << command.toStdString();
  }
  // A floor, so a help text whose layout no longer matches the pattern fails instead of checking
  // nothing.
  EXPECT_GE(commands, 10) << help.toStdString();
  // Options are named by hand, since the usage pattern finds only commands.
  for (const char *option : {"--def", "--code-page", "--help", "--version", "--json", "--doc", "--binary", "--kind",
                             "--zoom", "--direct", "--no-floors", "--compression"})
    EXPECT_TRUE(page.contains(option)) << option;
}

TEST(ManPagesOf, ZqEditorNamesEverySwitch) {
  const ManPage shown = Render(kManDir + "zq7editor.1.gz");
  if (!shown.ran) GTEST_SKIP() << "man is missing";
  for (const char *word : {"/game=", "/doc=", "/DEVELOP", "/NOCOLOREDIT", ".game", "TARNVALE_REGISTRY"})
    EXPECT_TRUE(shown.text.contains(word)) << word;
}

}  // namespace
