/*
 * Tests the script help window TForm3 against a handful of generated HTML pages in a temporary
 * folder, plus one test against the sample game's real help pages. The fixture writes the pages,
 * builds a fresh TForm3 and loads the folder as its catalogue. Tests drive the tree, the viewer's
 * source, the search box and the toolbar buttons. They then check the selected node, the opened
 * file, the text highlighted in the viewer and the History list. Window geometry is checked
 * through the registry store, under a temporary registry that each test owns.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTreeWidget>
#include <gtest/gtest.h>
#include <set>

#include "common/testsupport.h"
#include "script/tform3.h"
#include "platform/registrystore.h"
#include "platform/textutil.h"
#include <QFile>

namespace {

// Builds one function entry in the markup the catalogue reader parses: an unquoted anchor named
// "functions.<name>", the bold name, the parameter text, a description and, when returns is given,
// a Returns block.
std::string Fn(const std::string &name, const std::string &params, const std::string &returns = "") {
  std::string s = "<hr><a name=functions." + name + "></a><b>" + name + "</b> " + params + "\n<ul><p>Does " +
                  name + ".</p>\n";
  // Player's open returns plain text and Chest's open returns a link, so both kinds of Returns
  // block are present.
  if (!returns.empty()) s += "<b>Returns</b><ul>" + returns + "</ul>\n";
  return s + "</ul>\n";
}

// Index and Player carry the " - TARNVALE" suffix in their titles and Chest does not, so the tests
// can check the title label with and without it.
std::string Page(const std::string &title, const std::string &body) {
  return "<html><head><title>" + title + "</title></head><body><a name=top></a><h1>" + title + "</h1>" +
         "<p>Long introduction.</p>" + body + "</body></html>";
}

// Each test gets a fresh form over the same five pages: index plus four class pages, one of them
// without functions and one with a quoted anchor.
class HelpWindow : public ::testing::Test {
protected:
  void SetUp() override {
    // index.html has no ".class.html" name, and the tree ends up with exactly four top nodes, so
    // the index is not listed as a class.
    Write("index.html", Page("Start - TARNVALE", "<p>Welcome</p>"));
    Write("Player.class.html", Page("Class Player - TARNVALE", Fn("heal", "(amount)") + Fn("open", "(door)", "true or false") +
                                                                   Fn("last", "()")));
    Write("Chest.class.html", Page("Class Chest", Fn("open", "()", "<a href=\"Player.class.html\">x</a>") + Fn("close", "()")));
    Write("Rock.class.html", Page("Rock", "<p>A rock has no functions.</p>"));
    // The first anchor's name is quoted, and the catalogue does not take it as a function, so only
    // "shown" becomes a child of Quoted.
    Write("Quoted.class.html", Page("Quoted", "<a name=\"functions.hidden\"></a><b>hidden</b> ()<ul></ul>" + Fn("shown", "()")));
    // The form reads the folder as it is when LoadCatalogue runs, so the pages are written first;
    // the search test adds a page and calls LoadCatalogue again.
    F = std::make_unique<TForm3>();
    F->LoadCatalogue(FDir.path());
  }
  void Write(const QString &file, const std::string &text) { WriteAllBytes(FDir.path() + "/" + file, text); }
  QString Path(const QString &file) const { return FDir.path() + "/" + file; }
  // Linear search over the top-level nodes by their text; returns nullptr when no class of that
  // name is listed.
  QTreeWidgetItem *ClassNode(const QString &name) const {
    for (int i = 0; i < F->TreeView1->topLevelItemCount(); ++i)
      if (F->TreeView1->topLevelItem(i)->text(0) == name) return F->TreeView1->topLevelItem(i);
    return nullptr;
  }
  // The c && guard ends the loop at once when the class is missing, so a missing class or function
  // both give nullptr.
  QTreeWidgetItem *FunctionNode(const QString &cls, const QString &name) const {
    QTreeWidgetItem *c = ClassNode(cls);
    for (int i = 0; c && i < c->childCount(); ++i)
      if (c->child(i)->text(0) == name) return c->child(i);
    return nullptr;
  }
  // "Class/function" of the selected node, or "" when none.
  QString Selected() const {
    QTreeWidgetItem *n = F->TreeView1->currentItem();
    // A current item that is no longer selected counts as no selection, so a cleared selection
    // reads as "" even while currentItem is kept.
    if (!n || !n->isSelected()) return QString();
    return n->parent() ? n->parent()->text(0) + "/" + n->text(0) : n->text(0);
  }
  // Calls Button1Click directly, as a click on the search button would, after filling the search
  // box.
  void Search(const QString &text) {
    F->Edit1->setText(text);
    F->Button1Click();
  }

  // Declared before F, so it is built before the form and destroyed after it; the form's geometry
  // is written while this temporary registry still exists.
  TempRegistry FRegistry;
  // Members are destroyed in reverse order, so the form goes before the folder of pages it may
  // still refer to.
  QTemporaryDir FDir;
  std::unique_ptr<TForm3> F;
};

TEST_F(HelpWindow, TreeListsPagesReversedWithTheirImages) {
  // Listing order is Chest, Player, Quoted, Rock: the tree shows it reversed.
  ASSERT_EQ(F->TreeView1->topLevelItemCount(), 4);
  QStringList top;
  for (int i = 0; i < 4; ++i) top << F->TreeView1->topLevelItem(i)->text(0);
  EXPECT_EQ(top, QStringList({"Rock", "Quoted", "Player", "Chest"}));
  // Rock has no functions, so it gets the empty-class image and no children.
  EXPECT_EQ(ClassNode("Rock")->data(0, TForm3::ImageRole).toInt(), TForm3::ImgClassEmpty);
  EXPECT_EQ(ClassNode("Rock")->childCount(), 0);
  EXPECT_EQ(ClassNode("Player")->data(0, TForm3::ImageRole).toInt(), TForm3::ImgClass);
  QTreeWidgetItem *player = ClassNode("Player");
  ASSERT_EQ(player->childCount(), 3);
  EXPECT_EQ(player->child(0)->text(0), "heal");
  EXPECT_EQ(player->child(2)->text(0), "last");
  EXPECT_EQ(player->child(1)->data(0, TForm3::ImageRole).toInt(), TForm3::ImgFunction);
  // Function nodes carry a second image for their selected state.
  EXPECT_EQ(player->child(1)->data(0, TForm3::SelectedImageRole).toInt(), TForm3::ImgFunctionSelected);
  // The quoted anchor is no function.
  ASSERT_EQ(ClassNode("Quoted")->childCount(), 1);
  EXPECT_EQ(ClassNode("Quoted")->child(0)->text(0), "shown");
  // Every entry finds its own node.
  for (int i = 0; i < F->Catalogue().Count(); ++i) {
    const TCatalogueEntry &e = F->Catalogue().At(i);
    QTreeWidgetItem *n = F->NodeOfEntry(e.Number);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n->text(0).toStdString(), e.Name);
    EXPECT_EQ(n->parent()->text(0).toStdString(), e.ClassName);
  }
  EXPECT_TRUE(F->HelpFolder().endsWith('/'));
}

TEST_F(HelpWindow, ChoosingAFunctionOpensItsPageAndMarksItsName) {
  F->TreeView1->setCurrentItem(FunctionNode("Player", "open"));
  EXPECT_EQ(F->CurrentFile(), Path("Player.class.html"));
  EXPECT_EQ(F->LastFunctionAnchor, "#functions.open");
  // A function is recorded as file plus its anchor, while a class node is recorded as the bare
  // file.
  EXPECT_EQ(F->History, QStringList({Path("Player.class.html#functions.open")}));
  EXPECT_EQ(F->HTMLViewer1->textCursor().selectedText(), "open");
  // The title line drops its "- TARNVALE" part.
  EXPECT_EQ(F->LabelTitle->text(), "Class Player ");

  // A class node opens the class page and keeps its title as it is.
  F->TreeView1->setCurrentItem(ClassNode("Chest"));
  EXPECT_EQ(F->CurrentFile(), Path("Chest.class.html"));
  EXPECT_EQ(F->LabelTitle->text(), "Class Chest");
  EXPECT_EQ(Selected(), "Chest");
  EXPECT_EQ(F->History.size(), 2);
  EXPECT_EQ(F->History.last(), Path("Chest.class.html"));
}

TEST_F(HelpWindow, FollowingAnAnchorInThePageSelectsItsFunction) {
  F->TreeView1->setCurrentItem(ClassNode("Player"));
  // What a click on "#functions.last" inside the page does.
  QUrl url = QUrl::fromLocalFile(Path("Player.class.html"));
  // The fragment is given without '#', and the recorded History entry comes back as the path plus
  // "#functions.last".
  url.setFragment("functions.last");
  F->HTMLViewer1->setSource(url);
  EXPECT_EQ(Selected(), "Player/last");
  EXPECT_EQ(F->HTMLViewer1->textCursor().selectedText(), "last");
  EXPECT_EQ(F->History.last(), Path("Player.class.html#functions.last"));
  // A page that is no class page selects nothing.
  F->ToolButtonIndexClick();
  EXPECT_EQ(F->CurrentFile(), Path("index.html"));
  EXPECT_EQ(Selected(), "");
  EXPECT_EQ(F->LabelTitle->text(), "Start ");
  EXPECT_EQ(F->History.last(), Path("index.html"));
}

TEST_F(HelpWindow, AMemberSyncsTheTreeInTreeOrderFromThePageOnwards) {
  // Tree order: Rock, Quoted (shown), Player (heal, open, last), Chest (open, close).
  auto follow = [this](const QString &file, const QString &anchor) {
    QUrl url = QUrl::fromLocalFile(Path(file));
    url.setFragment(anchor);
    F->HTMLViewer1->setSource(url);
  };
  // The page's own function wins over a later class's function of that name.
  follow("Player.class.html", "functions.open");
  EXPECT_EQ(Selected(), "Player/open");
  // A member the page lacks is looked for in the classes below it.
  follow("Quoted.class.html", "functions.close");
  EXPECT_EQ(Selected(), "Chest/close");
  // ... but never above it: the class node stays selected.
  follow("Chest.class.html", "functions.heal");
  EXPECT_EQ(Selected(), "Chest");
  // A class without functions searches nothing.
  follow("Rock.class.html", "functions.heal");
  EXPECT_EQ(Selected(), "Rock");
  // Syncing opens no page.
  EXPECT_EQ(F->CurrentFile(), Path("Rock.class.html"));
}

TEST_F(HelpWindow, AQuotedAnchorIsNotMarked) {
  // Opening the page with a fragment does not mark anything by itself, so HighlightAnchor is
  // called separately for each case.
  F->OpenPage(Path("Quoted.class.html#functions.hidden"));
  F->HighlightAnchor("#functions.hidden");
  EXPECT_TRUE(F->HTMLViewer1->textCursor().selectedText().isEmpty());
  F->HighlightAnchor("#functions.shown");
  EXPECT_EQ(F->HTMLViewer1->textCursor().selectedText(), "shown");
  // A path without a "#" fragment clears any earlier mark, so the cursor ends up with no
  // selection.
  F->HighlightAnchor(Path("Quoted.class.html"));
  EXPECT_FALSE(F->HTMLViewer1->textCursor().hasSelection());
}

TEST_F(HelpWindow, BackReturnsThroughTheHistory) {
  F->ToolButtonBackClick();  // nothing to go back to
  EXPECT_TRUE(F->History.isEmpty());
  F->TreeView1->setCurrentItem(FunctionNode("Player", "heal"));
  F->ToolButtonBackClick();  // one entry: nothing happens
  EXPECT_EQ(F->History.size(), 1);
  F->TreeView1->setCurrentItem(FunctionNode("Chest", "close"));
  // History now holds Player#heal, Chest#close and the index, in that order.
  F->ToolButtonIndexClick();
  ASSERT_EQ(F->History.size(), 3);

  // Back drops the last entry and reopens the one before it, selecting its node and marking its
  // name again, without adding an entry.
  F->ToolButtonBackClick();
  EXPECT_EQ(F->CurrentFile(), Path("Chest.class.html"));
  EXPECT_EQ(Selected(), "Chest/close");
  EXPECT_EQ(F->HTMLViewer1->textCursor().selectedText(), "close");
  EXPECT_EQ(F->History.size(), 2);

  F->ToolButtonBackClick();
  EXPECT_EQ(F->CurrentFile(), Path("Player.class.html"));
  EXPECT_EQ(Selected(), "Player/heal");
  EXPECT_EQ(F->HTMLViewer1->textCursor().selectedText(), "heal");
  EXPECT_EQ(F->History, QStringList({Path("Player.class.html#functions.heal")}));
  // Recording is on again after Back, which is why the next choice in the tree adds an entry.
  EXPECT_TRUE(F->Recording);
  // Recording again after Back.
  F->TreeView1->setCurrentItem(FunctionNode("Player", "last"));
  EXPECT_EQ(F->History.size(), 2);
}

TEST_F(HelpWindow, TopScrollsUpAndRecordsTheLastFunction) {
  // The window is made small before the page is opened.
  F->resize(400, 200);
  F->TreeView1->setCurrentItem(FunctionNode("Player", "last"));
  // Top records the last function again as a new entry, so History ends with two equal entries.
  F->ToolButtonTopClick();
  EXPECT_EQ(F->History.size(), 2);
  EXPECT_EQ(F->History.last(), Path("Player.class.html#functions.last"));
  EXPECT_EQ(Selected(), "Player/last");
}

TEST_F(HelpWindow, SearchCyclesThroughTheFunctionsOfOneName) {
  // Search ignores letter case; which of the two "open" functions comes first is left open by the
  // test.
  Search("OPEN");
  const QString first = Selected();
  EXPECT_TRUE(first == "Player/open" || first == "Chest/open") << first.toStdString();
  Search("open");
  const QString second = Selected();
  EXPECT_NE(second, first);
  EXPECT_TRUE(second == "Player/open" || second == "Chest/open") << second.toStdString();
  Search("open");
  EXPECT_EQ(Selected(), first);  // wrapped
  // section('/', 0, 0) keeps the class part, so "Chest/open" gives "Chest" and then the file
  // "Chest.class.html".
  EXPECT_EQ(F->CurrentFile(), Path(first.section('/', 0, 0) + ".class.html"));

  // A single function stays where it is; an unknown name changes nothing.
  Search("heal");
  EXPECT_EQ(Selected(), "Player/heal");
  Search("heal");
  EXPECT_EQ(Selected(), "Player/heal");
  Search("nothing");
  EXPECT_EQ(Selected(), "Player/heal");

  // A selected class node of the searched name stays selected.
  Write("shown.class.html", Page("shown", "<p>x</p>"));
  F->LoadCatalogue(FDir.path());
  F->TreeView1->setCurrentItem(ClassNode("shown"));
  Search("shown");
  EXPECT_EQ(Selected(), "shown");
}

TEST_F(HelpWindow, ShowHelpForOpensTheFunctionOrTheIndex) {
  // The word matches "heal" whatever its case, is copied into the search box, and the window is
  // shown.
  F->ShowHelpFor("Heal");
  EXPECT_TRUE(F->isVisible());
  EXPECT_EQ(F->Edit1->text(), "Heal");
  EXPECT_EQ(Selected(), "Player/heal");
  EXPECT_EQ(F->CurrentFile(), Path("Player.class.html"));

  // Asked again after moving on, the same function's page comes back.
  F->ToolButtonIndexClick();
  F->ShowHelpFor("heal");
  EXPECT_EQ(F->CurrentFile(), Path("Player.class.html"));

  // An unknown word opens the index and leaves the search box at the previous word.
  F->ShowHelpFor("unknownWord");
  EXPECT_EQ(F->CurrentFile(), Path("index.html"));
  EXPECT_EQ(F->Edit1->text(), "heal");
}

TEST_F(HelpWindow, AKeyInTheViewerGoesToTheSearchBox) {
  F->show();
  // The window is made active so that hasFocus can report true for its widgets.
  QApplication::setActiveWindow(F.get());
  F->HTMLViewer1->setFocus();
  F->Edit1->setText("old");
  // A key with text replaces the search box's contents with that text and moves focus to the box.
  QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::NoModifier, "c");
  QApplication::sendEvent(F->HTMLViewer1, &press);
  EXPECT_EQ(F->Edit1->text(), "c");
  EXPECT_TRUE(F->Edit1->hasFocus());
  // PageDown carries no text, so focus still moves to the search box but its text stays "c".
  QKeyEvent down(QEvent::KeyPress, Qt::Key_PageDown, Qt::NoModifier);
  F->HTMLViewer1->setFocus();
  QApplication::sendEvent(F->HTMLViewer1, &down);
  EXPECT_TRUE(F->Edit1->hasFocus());
  EXPECT_EQ(F->Edit1->text(), "c");
}

TEST_F(HelpWindow, AMissingPageSaysSo) {
  QFile::remove(Path("index.html"));
  F->ToolButtonIndexClick();
  // A missing page leaves no current file, and the viewer shows a not-found message instead.
  EXPECT_TRUE(F->CurrentFile().isEmpty());
  EXPECT_TRUE(F->HTMLViewer1->toPlainText().contains("Help page not found"));
}

TEST(HelpWindowGeometry, KeptInItsOwnSection) {
  TempRegistry reg;
  {
    TForm3 f;
    // With an empty registry the form opens at its default size of 757 by 569.
    EXPECT_EQ(f.width(), 757);
    EXPECT_EQ(f.height(), 569);
    f.resize(600, 400);
    f.move(33, 44);
  }
  RegistryStore store;
  EXPECT_EQ(store.ReadInteger("zq7editor\\help", "width", 0), 600);
  EXPECT_EQ(store.ReadInteger("zq7editor\\help", "height", 0), 400);
  EXPECT_EQ(store.ReadInteger("zq7editor\\help", "left", 0), 33);
  EXPECT_EQ(store.ReadInteger("zq7editor\\help", "top", 0), 44);
  // A second form reads the stored size and position back from the "zq7editor\\help" section.
  TForm3 again;
  EXPECT_EQ(again.size(), QSize(600, 400));
  EXPECT_EQ(again.pos(), QPoint(33, 44));
}

// The sample game's help pages, read as the editor reads them.
TEST(SampleHelpPages, DocumentTheScriptLanguage) {
  TFunctionCatalogue cat;
  cat.LoadCatalogue(SampleGameDir() + "/zq7lang");
  EXPECT_TRUE(QFile::exists(SampleGameDir() + "/zq7lang/index.html"));
  int withoutFunctions = 0, classPages = 0;
  // The "index" page lists the top objects and is not a class page, so it is left out of both
  // counts.
  for (const TCataloguePage &p : cat.Pages()) {
    if (p.ClassName == "index") continue;
    ++classPages;
    if (!p.HasFunctions()) ++withoutFunctions;
  }
  // Each bound is a minimum, so the sample pages can grow without breaking the test.
  EXPECT_GE(classPages, 6);
  EXPECT_GE(withoutFunctions, 1);
  EXPECT_GE(cat.Count(), 60);
  std::set<std::string> classes, names;
  bool plainReturn = false, classReturn = false, sharedName = false;
  for (const TCataloguePage &p : cat.Pages()) classes.insert(p.ClassName);
  for (int i = 0; i < cat.Count(); ++i) {
    const TCatalogueEntry &e = cat.At(i);
    // Objects and values are written without brackets; functions show theirs.
    if (!e.Params.empty()) {
      EXPECT_EQ(e.Params.front(), '(') << e.ClassName << "." << e.Name;
      EXPECT_EQ(e.Params.back(), ')') << e.ClassName << "." << e.Name;
    }
    // A return written as '#' followed by a class name must name a class that has a page; any
    // other non-empty return counts as plain text.
    if (!e.Returns.empty() && e.Returns[0] == '#') {
      classReturn = true;
      EXPECT_TRUE(classes.count(e.Returns.substr(1))) << e.Returns;
    } else if (!e.Returns.empty()) {
      plainReturn = true;
    }
    // Names are compared after UpperCaseAZ, so two functions whose names differ only in letter
    // case also count as shared.
    if (!names.insert(UpperCaseAZ(e.Name)).second) sharedName = true;
  }
  EXPECT_TRUE(plainReturn);
  EXPECT_TRUE(classReturn);
  EXPECT_TRUE(sharedName);
  // The objects the sample events start from lead to their classes.
  for (const char *object : {"player", "game", "map", "self", "names", "npc"}) {
    const TCatalogueEntry *e = cat.Find(object);
    ASSERT_NE(e, nullptr) << object;
    EXPECT_EQ(e->ClassName, "index");
    EXPECT_TRUE(e->Params.empty()) << object;
    ASSERT_FALSE(e->Returns.empty()) << object;
    EXPECT_EQ(e->Returns[0], '#') << object;
    EXPECT_TRUE(classes.count(e->Returns.substr(1))) << object;
  }
}

}  // namespace
