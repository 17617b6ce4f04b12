// The element browser, the map chooser and the element list on the sample project.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QKeyEvent>
#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <set>

#include "editorfixture.h"
#include "world/elementkinds.h"
#include "world/tmap.h"
#include "script/tfrmcodeedit.h"
#include "world/tplaced.h"

namespace {
// First-column texts of the node's direct children, in tree order.
QStringList Children(const QTreeWidgetItem *n) {
  QStringList out;
  for (int i = 0; i < n->childCount(); ++i) out << n->child(i)->text(0);
  return out;
}
// With visibleOnly set, rows hidden by the filter are skipped, so tests can compare the visible
// list with the full one.
QStringList TopLevel(const QTreeWidget *t, bool visibleOnly = false) {
  QStringList out;
  for (int i = 0; i < t->topLevelItemCount(); ++i)
    if (!visibleOnly || !t->topLevelItem(i)->isHidden()) out << t->topLevelItem(i)->text(0);
  return out;
}
// Walks every node depth first and returns the first whose text matches exactly, or null.
QTreeWidgetItem *Find(QTreeWidget *t, const QString &text) {
  for (QTreeWidgetItemIterator it(t); *it; ++it)
    if ((*it)->text(0) == text) return *it;
  return nullptr;
}
}  // namespace

// Each test first calls StartOnSample to load the sample project.
class Browser : public EditorOnSample {};

// Groups merge ignoring case, so a wall grouped Stone joins the stone group. In edit mode the list
// opens with __ Clear __, and after ToolButton16 changes mode that entry is gone. Top-level order
// must equal a case-insensitive sort of itself.
TEST_F(Browser, GroupsIgnoreCaseAndClearComesOnlyInEditMode) {
  StartOnSample();
  Walls->Item(0)->Params->SetValue("group", "Stone");  // "stone" elsewhere: one group
  Form1->ToolButton6->click();
  const QStringList top = TopLevel(Form1->TreeView1);
  EXPECT_EQ(top.first(), "__ Clear __");
  EXPECT_EQ(top.filter("stone", Qt::CaseInsensitive).size(), 1);
  QTreeWidgetItem *stone = Form1->FindGroupNode("STONE", true);
  ASSERT_NE(stone, nullptr);
  EXPECT_TRUE(Children(stone).contains("Stone wall"));
  EXPECT_TRUE(Children(stone).contains("Brick wall"));
  // Sorted ignoring case at every level.
  QStringList sorted = top;
  std::sort(sorted.begin(), sorted.end(), [](const QString &a, const QString &b) {
    return a.compare(b, Qt::CaseInsensitive) < 0;
  });
  EXPECT_EQ(top, sorted);
  Form1->ToolButton16->click();
  EXPECT_FALSE(TopLevel(Form1->TreeView1).contains("__ Clear __"));
}

// Each definition hangs under its parent: C holds B, which holds A. D and E name each other, so
// both end at the top. The two Twin entries share a name but keep their own list indices 5 and 6
// instead of merging.
TEST_F(Browser, ParentsOverPassesLoopsAtTheTopAndTwinsKeepTheirOwnPlaces) {
  StartOnSample();
  MonsterDefs->Clear();
  auto add = [](const std::string &name, const std::string &parent) {
    auto e = MonsterDefs->NewItem();
    auto *m = static_cast<TListedItem *>(e.get());
    m->Name = name;
    m->Params->SetValue("parent", parent);
    MonsterDefs->Add(std::move(e));
  };
  add("A", "B");
  add("B", "C");
  add("C", "");
  add("D", "E");
  add("E", "D");
  add("Twin", "");
  add("Twin", "");
  Form1->ToolButton11->click();
  EXPECT_EQ(TopLevel(Form1->TreeView1), QStringList({"C", "D", "E", "Twin", "Twin"}));
  EXPECT_EQ(Children(Find(Form1->TreeView1, "C")), QStringList({"B"}));
  EXPECT_EQ(Children(Find(Form1->TreeView1, "B")), QStringList({"A"}));
  std::set<int> twins;
  for (QTreeWidgetItemIterator it(Form1->TreeView1); *it; ++it)
    if ((*it)->text(0) == "Twin") twins.insert(TForm1::NodeIndex(*it));
  EXPECT_EQ(twins, (std::set<int>{5, 6}));
}

// FindGroupNode with true creates a missing group as a new top-level node, but never for an empty
// name. SelectNodeByText matches element names ignoring case and skips groups. SelectNodeByIndex
// with -1 selects the first top node, and an index with no element clears the selection.
TEST_F(Browser, NodeSearches) {
  StartOnSample();
  Form1->ToolButton6->click();
  EXPECT_EQ(Form1->FindGroupNode("", true), nullptr);
  EXPECT_EQ(Form1->FindGroupNode("nothing", false), nullptr);
  const int before = Form1->TreeView1->topLevelItemCount();
  QTreeWidgetItem *added = Form1->FindGroupNode("brand new", true);
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(Form1->TreeView1->topLevelItemCount(), before + 1);
  Form1->SelectNodeByText("stone");  // a group: not an element
  EXPECT_EQ(Form1->TreeView1->currentItem(), nullptr);
  Form1->SelectNodeByText("MOSSY WALL");
  ASSERT_NE(Form1->TreeView1->currentItem(), nullptr);
  EXPECT_EQ(Form1->TreeView1->currentItem()->text(0), "Mossy wall");
  Form1->SelectNodeByIndex(Walls->IndexOfName("Window"));
  EXPECT_EQ(Form1->TreeView1->currentItem()->text(0), "Window");
  EXPECT_EQ(Form1->SelectedIndex(), Walls->IndexOfName("Window"));
  Form1->SelectNodeByIndex(-1);
  EXPECT_EQ(Form1->TreeView1->currentItem(), Form1->TreeView1->topLevelItem(0));
  Form1->SelectNodeByIndex(9999);
  EXPECT_EQ(Form1->TreeView1->currentItem(), nullptr);
}

// Kind 1 adds the cursor side, kinds 2 to 4 add only x and y, kinds 0 and 7 add nothing, and mode
// 2 drops the suffix. For kind 5 the suffix depends on whether the current element is the map
// itself.
TEST_F(Browser, CursorSuffixPerKindAndMode) {
  StartOnSample();
  TMap *map = Form1->FMap;
  map->CursorX = 3;
  map->CursorY = 4;
  map->CursorSide = 1;
  const struct {
    int kind, mode;
    const char *suffix;
  } cases[] = {{0, 0, ""}, {1, 0, "[3,4,1]"}, {2, 0, "[3,4]"}, {3, 0, "[3,4]"}, {4, 0, "[3,4]"},
               {7, 0, ""}, {1, 2, ""},        {2, 2, ""}};
  for (const auto &c : cases) {
    EditorMode = TEditorMode(c.mode);
    EditKind = c.kind;
    EXPECT_EQ(Form1->CursorSuffix(), c.suffix) << c.kind << "/" << c.mode;
  }
  EditorMode = TEditorMode::Edit;
  EditKind = 5;
  Form1->FCurrent = map;
  EXPECT_EQ(Form1->CursorSuffix(), "[3,4]");
  Form1->FCurrent = ItemDefs->Item(0);
  EXPECT_EQ(Form1->CursorSuffix(), "");
}

// Two items at 7,7 make two rows, and clicking row 0 edits the item second from the end of the
// map's list. Delete takes it out of the cell and the list, sets FModified, and clears every
// pointer to it, the code editor's included.
TEST_F(Browser, ElementListShowsWhatLiesAtTheCursorAndDeleteRemovesIt) {
  StartOnSample();
  Form1->SelectNodeByText("Village");
  TMap *map = Form1->FMap;
  ASSERT_EQ(map->Name, "Village");
  map->CursorX = 7;
  map->CursorY = 7;
  map->AddItem(ItemDefs->Element(0), 7, 7);
  map->AddItem(ItemDefs->Element(1), 7, 7);
  TMonster *monster = map->AddMonster(MonsterDefs->Element(0), 2, 2);
  monster->Area = TArea{2, 2, 4, 3};
  Form1->ToolButton10->click();
  ASSERT_EQ(Form1->ListBox2->count(), 2);
  EXPECT_FALSE(Form1->ListBox2->isHidden());
  Form1->ListBox2->setCurrentRow(0);
  Form1->ListBox2Click();
  TListedItem *removed = map->Items->Item(map->Items->Count() - 2);
  EXPECT_EQ(Form1->FEdited, removed);
  Form1->FModified = false;
  QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
  QApplication::sendEvent(Form1->ListBox2, &del);
  EXPECT_EQ(Form1->ListBox2->count(), 1);
  EXPECT_EQ(map->Cell(7, 7).ItemCount, 1);
  EXPECT_TRUE(Form1->FModified);
  // Nothing points at the removed item any more.
  EXPECT_NE(Form1->FCurrent, removed);
  EXPECT_NE(Form1->FEdited, removed);
  EXPECT_NE(frmCodeEdit->CurrentElement, static_cast<void *>(removed));
  // Monsters are listed for every cell of their area and none outside it.
  Form1->ToolButton11->click();
  // The area 2,2 to 4,3 lists the monster at both ends inclusive, and a cursor one cell past any
  // edge must not list it.
  for (int x = 1; x <= 5; ++x)
    for (int y = 1; y <= 4; ++y) {
      map->CursorX = x;
      map->CursorY = y;
      Form1->RefreshElementList();
      bool listed = false;
      for (int i = 0; i < Form1->ListBox2->count(); ++i)
        listed = listed || Form1->ListBox2->item(i)->data(Qt::UserRole).value<void *>() == monster;
      EXPECT_EQ(listed, x >= 2 && x <= 4 && y >= 2 && y <= 3) << x << "," << y;
    }
}

// A right click selects the Torch node. In edit mode with Tarn loaded it also appends a Torch to
// the map and flags both form and map modified, while in Lib mode the same click adds nothing.
TEST_F(Browser, RightClickPlacesAnItemOnARealMapInEditModeOnly) {
  StartOnSample();
  Form1->SelectNodeByText("Tarn");
  TMap *map = Form1->FMap;
  Form1->ToolButton10->click();
  Form1->TreeView1->expandAll();
  QTreeWidgetItem *torch = Find(Form1->TreeView1, "Torch");
  ASSERT_NE(torch, nullptr);
  const QPoint at = Form1->TreeView1->visualItemRect(torch).center();
  const int before = map->Items->Count();
  Form1->FModified = false;
  Form1->TreeView1MouseDown(Qt::RightButton, at);
  EXPECT_EQ(Form1->TreeView1->currentItem(), torch);
  ASSERT_EQ(map->Items->Count(), before + 1);
  EXPECT_EQ(map->Items->Item(before)->Name, "Torch");
  EXPECT_TRUE(Form1->FModified);
  EXPECT_TRUE(map->Modified);
  Form1->ToolButton16->click();  // Lib mode: nothing is placed
  Form1->TreeView1->expandAll();
  torch = Find(Form1->TreeView1, "Torch");
  Form1->TreeView1MouseDown(Qt::RightButton, Form1->TreeView1->visualItemRect(torch).center());
  EXPECT_EQ(map->Items->Count(), before + 1);
}

// Filtering ignores case. Matching elements stay shown along with their groups, other groups hide,
// and __ Clear __ stays. Escape empties the filter and shows every top-level row again.
TEST_F(Browser, FilterKeepsMatchingElementsWithTheirGroups) {
  StartOnSample();
  Form1->ToolButton6->click();
  Form1->EditFilter->setText("DOOR");
  QStringList shown;
  // NodeIndex is negative for groups and the Clear entry, so only elements are collected.
  for (QTreeWidgetItemIterator it(Form1->TreeView1); *it; ++it)
    if (!(*it)->isHidden() && TForm1::NodeIndex(*it) >= 0) shown << (*it)->text(0);
  shown.sort();
  EXPECT_EQ(shown, QStringList({"Secret door", "Wooden door"}));
  EXPECT_EQ(TopLevel(Form1->TreeView1, true), QStringList({"__ Clear __", "stone", "wood"}));
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(Form1->EditFilter, &esc);
  EXPECT_TRUE(Form1->EditFilter->text().isEmpty());
  EXPECT_EQ(TopLevel(Form1->TreeView1, true), TopLevel(Form1->TreeView1));
}

// In Lib mode kinds 6 and 7 show definitions as trees rooted at entries without a parent.
TEST_F(Browser, SampleMonstersAndNPCsFormTreesWithTheirPictures) {
  StartOnSample();
  Form1->ToolButton16->click();  // Lib mode: the definitions
  struct Case {
    int kind;
    QStringList roots;
    const char *parent, *child;
  };
  const Case cases[] = {
      {6, {"Creature"}, "Undead", "Tarn wraith"},
      {7, {"Hermit", "Villager"}, "Hermit", "Old hermit"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.kind);
    Form1->FKindButtons->button(c.kind)->click();
    QTreeWidget *tree = Form1->TreeView1;
    EXPECT_EQ(TopLevel(tree), c.roots);
    ASSERT_NE(Find(tree, c.parent), nullptr);
    EXPECT_TRUE(Children(Find(tree, c.parent)).contains(c.child));
    // Every definition has its picture: beside its name in the browser and in
    // the image panel when selected.
    tree->expandAll();
    tree->resize(300, 600);
    QApplication::processEvents();
    TListedList *list = ListOfKind(c.kind);
    for (int i = 0; i < list->Count(); ++i) {
      TListedItem *e = list->Item(i);
      SCOPED_TRACE(e->Name);
      ASSERT_TRUE(e->Image && !e->Image->isNull());
      QTreeWidgetItem *node = Find(tree, QString::fromStdString(e->Name));
      ASSERT_NE(node, nullptr);
      tree->setCurrentItem(node);
      EXPECT_TRUE(Form1->Image2->isVisible());
      EXPECT_FALSE(Form1->Image2->pixmap().isNull());
      // Another row is selected while this one is looked at: its own colours.
      tree->setCurrentItem(node == tree->topLevelItem(0) ? tree->topLevelItem(0)->child(0) : tree->topLevelItem(0));
      const QImage shot = tree->viewport()->grab().toImage();
      const QRect row = tree->visualItemRect(node);
      int level = 0;
      for (QTreeWidgetItem *p = node->parent(); p; p = p->parent()) ++level;
      const QColor base = tree->palette().color(QPalette::Base);
      int drawn = 0;
      // Counts non-base pixels in a 12-pixel band that moves right with nesting depth; more than
      // 20 means something was drawn between the mark and the name.
      for (int y = row.top() + 1; y < row.bottom(); ++y)
        for (int x = level * 8 + 15; x < level * 8 + 27; ++x)
          if (shot.pixelColor(x, y) != base) ++drawn;
      EXPECT_GT(drawn, 20) << "no picture between the mark and the name";
    }
  }
}
// The name typed as UTF-8 is stored as one code-page byte. After each rebuild the tree must show
// the same Unicode text, and the current element must still be that wall.
TEST_F(Browser, ANameOutsideAsciiKeepsItsSelectionThroughRebuilds) {
  StartOnSample();
  Form1->LibEditmode1->trigger();
  Form1->SelectKind(kiWalls);
  dialogs->ExpectInput(true, QString::fromUtf8("H\xC3\xB6hle"), "Name : ");
  Form1->ToolButton13->click();
  ASSERT_TRUE(dialogs->Pending().empty());
  // Stored in the game's code page: one byte for the o with umlaut.
  ASSERT_GE(Walls->IndexOfName("H\xF6hle"), 0);
  const QString name = QString::fromUtf8("H\xC3\xB6hle");
  ASSERT_EQ(Form1->TreeView1->currentItem()->text(0), name);
  const struct {
    const char *what;
    std::function<void()> rebuild;
  } cases[] = {
      {"kind switch", [] { Form1->SelectKind(kiFloors); Form1->SelectKind(kiWalls); }},
      {"mode toggle", [] { Form1->LibEditmode1->trigger(); Form1->LibEditmode1->trigger(); }},
      {"configuration", [] { Form1->ApplyConfiguration(); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    c.rebuild();
    ASSERT_NE(Form1->TreeView1->currentItem(), nullptr);
    EXPECT_EQ(Form1->TreeView1->currentItem()->text(0), name);
    EXPECT_EQ(Form1->FCurrent, Walls->Item(Walls->IndexOfName("H\xF6hle")));
  }
}

// Expansion, selection and filter text must survive kind switches, mode toggles and reapplied
// configuration. The filter is kept per kind, so objects show unfiltered and walls get door back.
// Collapsing and then rebuilding leaves stone folded.
TEST_F(Browser, UnfoldedGroupsSelectionAndFilterOutliveRebuilds) {
  StartOnSample();
  Form1->SelectKind(kiWalls);
  QTreeWidgetItem *stone = Find(Form1->TreeView1, "stone");
  ASSERT_NE(stone, nullptr);
  stone->setExpanded(true);
  Form1->SelectNodeByText("Wooden door");
  Form1->EditFilter->setText("door");
  const struct {
    const char *what;
    std::function<void()> rebuild;
  } cases[] = {
      {"kind switch", [] { Form1->SelectKind(kiObjects); Form1->SelectKind(kiWalls); }},
      {"mode toggle", [] { Form1->LibEditmode1->trigger(); Form1->LibEditmode1->trigger(); }},
      {"configuration", [] { Form1->ApplyConfiguration(); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    c.rebuild();
    QTreeWidgetItem *group = Find(Form1->TreeView1, "stone");
    ASSERT_NE(group, nullptr);
    EXPECT_TRUE(group->isExpanded());
    ASSERT_NE(Form1->TreeView1->currentItem(), nullptr);
    EXPECT_EQ(Form1->TreeView1->currentItem()->text(0), "Wooden door");
    EXPECT_EQ(Form1->EditFilter->text(), "door");
  }
  // The filter belongs to its kind: another kind shows all of its own.
  Form1->SelectKind(kiObjects);
  EXPECT_TRUE(Form1->EditFilter->text().isEmpty());
  EXPECT_EQ(TopLevel(Form1->TreeView1, true), TopLevel(Form1->TreeView1));
  Form1->SelectKind(kiWalls);
  EXPECT_EQ(Form1->EditFilter->text(), "door");
  // Folded again, it stays folded.
  Form1->EditFilter->clear();
  Find(Form1->TreeView1, "stone")->setExpanded(false);
  // The selection moves to __ Clear __ so no selected element lies inside stone during the
  // rebuild.
  Form1->SelectNodeByText("__ Clear __");
  Form1->SelectKind(kiFloors);
  Form1->SelectKind(kiWalls);
  EXPECT_FALSE(Find(Form1->TreeView1, "stone")->isExpanded());
}

// ToolButton13 adds Cave wall through the name dialog and ToolButton15 renames it. The renamed
// entry must stay current both in the tree and in FCurrent.
TEST_F(Browser, ARenamedElementStaysSelected) {
  StartOnSample();
  Form1->LibEditmode1->trigger();
  Form1->SelectKind(kiWalls);
  dialogs->ExpectInput(true, "Cave wall", "Name : ");
  Form1->ToolButton13->click();
  dialogs->ExpectInput(true, "Cave wall 2", "Name : ");
  Form1->ToolButton15->click();
  ASSERT_TRUE(dialogs->Pending().empty());
  ASSERT_NE(Form1->TreeView1->currentItem(), nullptr);
  EXPECT_EQ(Form1->TreeView1->currentItem()->text(0), "Cave wall 2");
  EXPECT_EQ(Form1->FCurrent, Walls->Item(Walls->IndexOfName("Cave wall 2")));
}
