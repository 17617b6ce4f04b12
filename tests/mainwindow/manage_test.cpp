// New, rename and remove of maps and elements from the buttons over the browser.
#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QStatusBar>
#include <QToolButton>
#include <functional>
#include <QTreeWidget>

#include "editorfixture.h"
#include "world/tmap.h"
#include "world/tplaced.h"

namespace {
// Collects the item texts in index order, so one EXPECT_EQ checks both the entries and their
// sorting.
QStringList ComboTexts(const QComboBox *c) {
  QStringList out;
  for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
  return out;
}
}  // namespace

// Each helper queues the answer to the name prompt before clicking. The tests later check that
// dialogs->Pending() is empty, so a queued answer has to be used up by the click that follows.
class Manage : public EditorOnSample {
protected:
  // Ends in a slash so a file name can be appended directly, as in MapsDir() + "cave.map".
  QString MapsDir() const { return Project() + "/maps/"; }
  // ToolButton13 is the new button. With the map kind shown, the queued name becomes a new map.
  void NewMap(const QString &name) {
    dialogs->ExpectInput(true, name, "Name : ");
    Form1->ToolButton13->click();
  }
  // Same steps as NewMap. What ToolButton13 creates depends on the kind and mode chosen before the
  // call, so callers select those first.
  void NewElement(const QString &name) {
    dialogs->ExpectInput(true, name, "Name : ");
    Form1->ToolButton13->click();
  }
};

TEST_F(Manage, NewRenameAndRemoveAMapActOnItsFile) {
  StartOnSample();
  NewMap("cave");
  EXPECT_TRUE(QFileInfo(MapsDir() + "cave.map").isFile());
  ASSERT_NE(Form1->FMap, nullptr);
  EXPECT_EQ(Form1->FMap->Name, "cave");
  EXPECT_EQ(Form1->FMap->SizeX, 10);
  EXPECT_EQ(Form1->FMap->SizeY, 10);
  EXPECT_EQ(Form1->TreeView1->currentItem()->text(0), "cave");
  // Sorted ignoring case: "cave" before "Tarn".
  EXPECT_EQ(ComboTexts(Form1->ComboBox2), QStringList({"Catacombs", "cave", "Tarn", "Village"}));
  // Reads the file back from disk, which shows the 10 by 10 size was written and not only held in
  // memory.
  auto reread = TMap::CreateFromFile("cave.map", Maps.get());
  EXPECT_EQ(reread->SizeX, 10);

  // ToolButton15 renames the map shown. The old file must be gone and the new one present, not
  // copied beside it.
  dialogs->ExpectInput(true, "dungeon", "Name : ");
  Form1->ToolButton15->click();
  EXPECT_FALSE(QFileInfo::exists(MapsDir() + "cave.map"));
  EXPECT_TRUE(QFileInfo(MapsDir() + "dungeon.map").isFile());
  EXPECT_EQ(Form1->FMap->Name, "dungeon");
  EXPECT_TRUE(ComboTexts(Form1->ComboBox2).contains("dungeon"));

  // The first click is answered No and the file must survive. The second is answered Yes and
  // removes both the file and the map's entry in the list.
  dialogs->ExpectMessage(DialogService::No, "remove map dungeon from dik (no copy)?");
  Form1->ToolButton14->click();
  EXPECT_TRUE(QFileInfo::exists(MapsDir() + "dungeon.map"));
  dialogs->ExpectMessage(DialogService::Yes, "remove map dungeon from dik (no copy)?");
  Form1->ToolButton14->click();
  EXPECT_FALSE(QFileInfo::exists(MapsDir() + "dungeon.map"));
  EXPECT_EQ(Maps->IndexOfName("dungeon"), -1);
  EXPECT_EQ(ComboTexts(Form1->ComboBox2), QStringList({"Catacombs", "Tarn", "Village"}));
  // The browser shows another map.
  ASSERT_NE(Form1->FMap, nullptr);
  EXPECT_NE(Form1->FMap->Name, "dungeon");
}

// Refused names include path separators of both kinds, "..", a control character, a name whose
// file exists on disk, and the empty name. Each must be met by an Ok message containing the
// expected words.
TEST_F(Manage, NamesThatWouldChangeAPathAreRefused) {
  StartOnSample();
  WriteAllBytes(MapsDir() + "ghost.map", "not a map");  // a file the project does not list
  const struct {
    const char *typed;
    const char *message;
  } cases[] = {
      {"a/b", "can't contain"}, {"..\\up", "can't contain"}, {"..", "can't be"}, {"tab\there", "can't contain"},
      {"ghost", "already exists"}, {"", "can't be empty"},
  };
  // Taken once: every refused case must leave the count exactly as it was.
  const int before = Maps->Count();
  for (const auto &c : cases) {
    dialogs->ExpectInput(true, c.typed, "Name : ");
    dialogs->ExpectMessage(DialogService::Ok, c.message);
    Form1->ToolButton13->click();
    EXPECT_EQ(Maps->Count(), before) << c.typed;
    // A refused name leaves the browser without a selection.
    EXPECT_EQ(Form1->TreeView1->currentItem(), nullptr) << c.typed;
  }
  EXPECT_EQ(ReadAllBytes(MapsDir() + "ghost.map"), "not a map");
  EXPECT_EQ(QDir(Project()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
            QStringList({"def", "images", "maps"}));
}

TEST_F(Manage, RemovingAWallClearsAndRenumbersEveryMap) {
  StartOnSample();
  // These clicks choose the kind and Lib mode before NewElement. The later Walls lookups show that
  // the new elements are walls.
  Form1->ToolButton6->click();
  Form1->ToolButton16->click();  // Lib mode
  NewElement("First");
  NewElement("Second");
  EXPECT_TRUE(Form1->FModified);
  const int first = Walls->IndexOfName("First"), second = Walls->IndexOfName("Second");
  // Cells store a wall as its index plus one, and 0 means no wall, as the check after removal
  // expects. For example, with First = 5 and Second = 6, the cells hold 6, 7 and 7. After First is
  // removed they hold 0, 6 and 6.
  ASSERT_EQ(second, first + 1);
  TMap *village = Maps->Map(Maps->IndexOfName("Village"));
  TMap *tarn = Maps->Map(Maps->IndexOfName("Tarn"));
  village->CellRef(0, 0).Wall[0] = uint8_t(first + 1);
  village->CellRef(1, 0).Wall[1] = uint8_t(second + 1);
  tarn->CellRef(2, 2).Wall[3] = uint8_t(second + 1);
  // Read before the removal: this cell's wall entry must come out unchanged.
  const uint8_t before = village->Cell(3, 3).Wall[2];
  Form1->SelectNodeByText("First");
  dialogs->ExpectMessage(DialogService::Yes, "remove wallDef First from database and all maps?");
  Form1->ToolButton14->click();
  EXPECT_EQ(Walls->IndexOfName("First"), -1);
  EXPECT_EQ(village->Cell(0, 0).Wall[0], 0);
  EXPECT_EQ(village->Cell(1, 0).Wall[1], first + 1);
  EXPECT_EQ(tarn->Cell(2, 2).Wall[3], first + 1);
  EXPECT_EQ(village->Cell(3, 3).Wall[2], before);  // walls before it keep their numbers
}

// "Stone wall" is in the shared library. Both remove and rename are clicked without any queued
// answer, and the wall count and the name must stay.
TEST_F(Manage, SharedElementsAreNeitherRenamedNorRemoved) {
  StartOnSample();
  Form1->ToolButton6->click();
  Form1->ToolButton16->click();
  Form1->SelectNodeByText("Stone wall");
  const int count = Walls->Count();
  Form1->ToolButton14->click();  // no question at all
  Form1->ToolButton15->click();
  EXPECT_EQ(Walls->Count(), count);
  EXPECT_GE(Walls->IndexOfName("Stone wall"), 0);
}

// A placed item refers to its definition both by pointer (Def) and by the "itemDef" parameter.
// Rename and remove must update both.
TEST_F(Manage, RenamingAndRemovingAnItemDefinitionReachesThePlacedItems) {
  StartOnSample();
  Form1->ToolButton10->click();
  Form1->ToolButton16->click();
  NewElement("Relic");
  auto *relic = static_cast<TItemDef *>(ItemDefs->FindItem("Relic"));
  ASSERT_NE(relic, nullptr);
  TMap *village = Maps->Map(Maps->IndexOfName("Village"));
  TItem *placed = village->AddItem(relic, 1, 1);
  ASSERT_EQ(placed->Params->GetValue("itemDef"), "Relic");
  Form1->SelectNodeByText("Relic");
  dialogs->ExpectInput(true, "Old relic", "Name : ");
  // The confirmation counts the values per map that hold the old name; here one item on Village.
  dialogs->ExpectMessage(DialogService::Yes, "1 value in map Village names \"Relic\"");
  Form1->ToolButton15->click();
  EXPECT_EQ(placed->Params->GetValue("itemDef"), "Old relic");
  EXPECT_EQ(placed->Def, relic);
  Form1->SelectNodeByText("Old relic");
  dialogs->ExpectMessage(DialogService::Yes, "remove itemDef Old relic from database and all maps?");
  Form1->ToolButton14->click();
  EXPECT_EQ(ItemDefs->IndexOfName("Old relic"), -1);
  EXPECT_EQ(placed->Def, nullptr);
  EXPECT_EQ(placed->Name, "?????Old relic");
  // The map still draws and saves.
  ASSERT_TRUE(Form1->SaveProject());
}

// Placed NPCs record their map by name in the "map" parameter. Once the rename is confirmed, that
// value must follow the new name.
TEST_F(Manage, RenamingAMapMovesTheNPCsPlacedOnIt) {
  StartOnSample();
  ASSERT_TRUE(PlacedNPCs && PlacedNPCs->Count() > 0);
  const std::string mapOfFirst = PlacedNPCs->NPC(0)->Params->GetValue("map");
  Form1->SelectNodeByText(QString::fromStdString(mapOfFirst));
  dialogs->ExpectInput(true, "Hamlet", "Name : ");
  dialogs->ExpectMessage(DialogService::Yes, "the placed NPCs");
  Form1->ToolButton15->click();
  EXPECT_EQ(PlacedNPCs->NPC(0)->Params->GetValue("map"), "Hamlet");
  EXPECT_TRUE(QFileInfo(MapsDir() + "Hamlet.map").isFile());
}

TEST_F(Manage, LibraryOnlySaveWritesNoMapsIntoTheDataFolder) {
  // Starts on the game's data folder alone, with no project maps. Saving must write only the
  // library files.
  Start({"/game=" + Game() + "/data/"});
  ASSERT_TRUE(Form1->FReady);
  NewElement("Fresh wall");
  ASSERT_TRUE(Form1->SaveProject());
  EXPECT_FALSE(QFileInfo::exists(Game() + "/data/maps"));
  // The new wall is in the shared library file.
  EXPECT_NE(ReadAllBytes(Game() + "/data/def/walls.zq7").find("Fresh wall"), std::string::npos);
}

// Loud.MAP is copied before start so the map listing picks it up. Rename must delete that exact
// file, not a lower-case variant.
TEST_F(Manage, AMapWhoseFileEndsInCapitalsIsRenamedAndRemovedUnderItsOwnFile) {
  // The maps listing takes any letter case of the ending.
  ASSERT_TRUE(QFile::copy(MapsDir() + "Tarn.map", MapsDir() + "Loud.MAP"));
  StartOnSample();
  ASSERT_GE(Maps->IndexOfName("Loud"), 0);
  Form1->SelectNodeByText("Loud");
  ASSERT_EQ(Form1->FMap->Name, "Loud");
  dialogs->ExpectInput(true, "Quiet", "Name : ");
  Form1->ToolButton15->click();
  EXPECT_FALSE(QFileInfo::exists(MapsDir() + "Loud.MAP"));
  EXPECT_TRUE(QFileInfo(MapsDir() + "Quiet.map").isFile());
  // No second file beside it.
  EXPECT_FALSE(QFileInfo::exists(MapsDir() + "Loud.map"));
  dialogs->ExpectMessage(DialogService::Yes, "remove map Quiet from dik (no copy)?");
  Form1->ToolButton14->click();
  EXPECT_FALSE(QFileInfo::exists(MapsDir() + "Quiet.map"));
  EXPECT_EQ(Maps->IndexOfName("Quiet"), -1);
}

// A cancelled name prompt (first argument false) must not change FMap. The rename and remove that
// follow must still work on Tarn.
TEST_F(Manage, AfterACancelledNewRenameAndRemoveActOnTheShownMap) {
  StartOnSample();
  Form1->SelectKind(0);
  Form1->SelectNodeByText("Tarn");
  ASSERT_EQ(Form1->FMap->Name, "Tarn");
  dialogs->ExpectInput(false, QString(), "Name : ");
  Form1->ToolButton13->click();
  ASSERT_TRUE(dialogs->Pending().empty());
  EXPECT_EQ(Form1->FMap->Name, "Tarn");
  dialogs->ExpectInput(true, "Tarn2", "Name : ");
  // Only a part of the message is given. The rename of a map asks a question mentioning its old
  // name in quotes.
  dialogs->ExpectMessage(DialogService::Yes, "name \"Tarn\"");
  Form1->ToolButton15->click();
  EXPECT_TRUE(dialogs->Pending().empty());
  EXPECT_TRUE(QFileInfo(MapsDir() + "Tarn2.map").isFile());
  EXPECT_FALSE(QFileInfo::exists(MapsDir() + "Tarn.map"));
  EXPECT_EQ(Form1->FMap->Name, "Tarn2");
  // The renamed map stays selected and shown.
  ASSERT_NE(Form1->TreeView1->currentItem(), nullptr);
  EXPECT_EQ(Form1->TreeView1->currentItem()->text(0), "Tarn2");
  // A second cancelled New right before removal: the remove must still target Tarn2.
  dialogs->ExpectInput(false, QString(), "Name : ");
  Form1->ToolButton13->click();
  dialogs->ExpectMessage(DialogService::Yes, "remove map Tarn2 from dik (no copy)?");
  Form1->ToolButton14->click();
  EXPECT_TRUE(dialogs->Pending().empty());
  EXPECT_FALSE(QFileInfo::exists(MapsDir() + "Tarn2.map"));
  EXPECT_EQ(Maps->IndexOfName("Tarn2"), -1);
}

TEST_F(Manage, ACommandThatCannotActSaysWhy) {
  StartOnSample();
  const struct {
    const char *what;
    std::function<void()> setUp;
    // A pointer to a member of TForm1 lets each case name which of Form1's buttons it clicks. It
    // is applied with ->* in the loop below.
    QToolButton *TForm1::*button;
    const char *says;
  } cases[] = {
      {"rename with nothing selected", [] { Form1->TreeView1->setCurrentItem(nullptr); }, &TForm1::ToolButton15, "Select the wall"},
      {"remove with nothing selected", [] { Form1->TreeView1->setCurrentItem(nullptr); }, &TForm1::ToolButton14, "Select the wall"},
      {"rename of a shared wall", [] { Form1->SelectNodeByText("Wooden door"); }, &TForm1::ToolButton15, "shared library"},
      {"remove of a shared wall", [] { Form1->SelectNodeByText("Wooden door"); }, &TForm1::ToolButton14, "shared library"},
  };
  // Enters Lib mode first, because the shared-wall refusals and the map refusal below are the
  // behaviour of that mode.
  Form1->LibEditmode1->trigger();
  Form1->SelectKind(kiWalls);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    // Cleared each time, so the message checked can only come from this case's click.
    Form1->StatusBar1->clearMessage();
    c.setUp();
    const int walls = Walls->Count();
    (Form1->*c.button)->click();
    EXPECT_TRUE(dialogs->Pending().empty());
    EXPECT_EQ(Walls->Count(), walls);
    EXPECT_TRUE(Form1->StatusBar1->currentMessage().contains(c.says)) << Form1->StatusBar1->currentMessage().toStdString();
  }
  // Maps are not removed in Lib mode: it says so instead of doing nothing.
  Form1->SelectKind(kiMaps);
  Form1->StatusBar1->clearMessage();
  Form1->ToolButton14->click();
  EXPECT_TRUE(Form1->StatusBar1->currentMessage().contains("Edit mode"));
  // The sample holds three maps (Catacombs, Tarn, Village), and Lib mode must remove none of them.
  EXPECT_EQ(Maps->Count(), 3);
}
