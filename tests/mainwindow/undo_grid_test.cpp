// Undo and redo of the edits made through the properties grid: values posted
// at every place the grid shows, the map resize a size row causes, rows
// added, renamed and removed, on both pages. The proof of each step is in the
// files: saved after undo they are the files before the edit, byte for byte,
// and saved after redo the files after it.
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QTableView>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>
#include <functional>

#include "editorfixture.h"
#include "mainwindow/tedithistory.h"
#include "mainwindow/tmapcanvas.h"
#include "mainwindow/tpropertiesgrid.h"
#include "platform/textcodec.h"
#include "script/codeeditsource.h"
#include "script/tfrmparamedit.h"
#include "script/tfrmcodeedit.h"
#include "world/elementkinds.h"
#include "world/tmap.h"
#include "world/tplaced.h"

namespace {

using TFiles = std::map<QString, std::string>;

// Fixture that starts on the sample project with a 10 by 10 map named Room shown, and proves each
// grid edit by saving the files around undo and redo.
class UndoGrid : public EditorOnSample {
public:
  void SetUp() override {
    EditorOnSample::SetUp();
    StartOnSample();
    Form1->resize(1200, 900);
    // The expanded edit window is replaced by an answer set in expandedAnswer, so no modal window
    // opens; a null QString, the default, gives the text back unchanged.
    Form1->FExpandedEdit = [this](const QString &text, bool) { return expandedAnswer.isNull() ? text : expandedAnswer; };
    // A 10 x 10 map of its own; it is in the files before any edit is made.
    Room = static_cast<TMap *>(Maps->Add(TMap::CreateNew("Room", Maps.get(), 10, 10)));
    // The map list and canvas are refreshed so the new map can be chosen and shown.
    Form1->RefreshMapList();
    Form1->ShowMap(Room);
  }

  TPropertiesTable &T() { return Form1->tblMain; }
  int RowOf(const std::string &name) {
    for (int i = 0; i < T().RecordCount(); ++i)
      if (T().ShownRow(i).name == name) return i;
    return -1;
  }
  // The row's group unfolded, so the grid shows it.
  void Unfold(const std::string &name) {
    // Looks through every stored row, shown or folded: a row in a group above 0 that is not the
    // open one opens its group, and Refresh rebuilds the shown rows.
    for (int i = 0; i < T().TotalCount(); ++i)
      if (T().StoredRow(i).name == name && T().StoredRow(i).grp > 0 && T().StoredRow(i).grp != Form1->FOpenGroup) {
        Form1->FOpenGroup = T().StoredRow(i).grp;
        T().Refresh();
      }
  }
  std::string Shown(const std::string &name) {
    Unfold(name);
    const int row = RowOf(name);
    return row < 0 ? std::string("<none>") : T().ShownRow(row).value;
  }
  // Types into the value cell of a row, as the grid's cell editor commits it.
  void Type(const std::string &name, const QString &value) {
    Unfold(name);
    const int row = RowOf(name);
    ASSERT_GE(row, 0) << name;
    ASSERT_TRUE(T().SetRecNo(row));
    // The cell editor is opened first: it offers the choices it checks against.
    Form1->ValueEditorFor(row);
    // Column 1 is the value column; setData posts the value as the cell editor's commit would.
    ASSERT_TRUE(Form1->GridModel->setData(Form1->GridModel->index(row, 1), value));
  }
  void Select(const std::string &name) {
    Unfold(name);
    ASSERT_GE(RowOf(name), 0) << name;
    ASSERT_TRUE(T().SetRecNo(RowOf(name)));
  }
  // The grid's current row and the list it shows.
  bool GridShows(const TParList *list, const std::string &name, const std::string &value) {
    // The list is the events list on the events page and the values list otherwise; each mismatch
    // is reported, and the answer lets callers wrap it in EXPECT_TRUE.
    const TParList *shown = Form1->EventsPage() ? Form1->FEvents : Form1->FParams;
    EXPECT_EQ(shown, list);
    EXPECT_GE(T().RecNo(), 0);
    if (shown != list || T().RecNo() < 0) return false;
    EXPECT_EQ(T().Name(), name);
    EXPECT_EQ(T().Value(), value);
    return T().Name() == name && T().Value() == value;
  }
  // QUndoStack count includes steps already undone, so undo and redo leave it as it is.
  int Steps() const { return Form1->FHistory->Stack()->count(); }
  void Undo() { Form1->Undo1->trigger(); }
  void Redo() { Form1->Redo1->trigger(); }
  // Every step is proven by what a save writes, not by the objects alone.
  TFiles Saved() {
    EXPECT_TRUE(Form1->SaveProject());
    return Files();
  }
  // Somewhere else, so that undo and redo have to bring the grid back.
  void LookElsewhere() {
    Form1->SelectKind(kiCeilings);
    Form1->TabControl1->setCurrentIndex(0);
  }
  // Edit, save: A; undo, save: the files before; redo, save: A.
  void ProveStep(const std::function<void()> &edit, const QString &text, const std::function<void()> &afterUndo = {},
                 const std::function<void()> &afterRedo = {}) {
    // Worked order: files B saved; the edit must add exactly one step named text; files A saved;
    // after undo a save must equal B, after redo A. The optional checks run right after undo and
    // after redo, before the saves.
    const TFiles before = Saved();
    const int steps = Steps();
    edit();
    ASSERT_EQ(Steps(), steps + 1) << text.toStdString();
    EXPECT_EQ(Form1->Undo1->text(), "Undo " + text);
    const TFiles a = Saved();
    Undo();
    if (afterUndo) afterUndo();
    EXPECT_EQ(Changed(before, Saved()), std::vector<std::string>()) << "after undo of " << text.toStdString();
    EXPECT_EQ(Form1->Redo1->text(), "Redo " + text);
    Redo();
    if (afterRedo) afterRedo();
    EXPECT_EQ(Changed(a, Saved()), std::vector<std::string>()) << "after redo of " << text.toStdString();
  }

  TMap *Room = nullptr;
  // Null until a test sets it; the replaced edit window answers it in place of the text it was
  // given.
  QString expandedAnswer;
};

// ---------------------------------------------------------------- values at every place

struct ValueCase {
  const char *label;
  // Shows the list; answers the list the grid then shows.
  std::function<TParList *(UndoGrid &)> show;
  const char *row;
  const char *value;
};

class UndoGridValues : public UndoGrid, public ::testing::WithParamInterface<ValueCase> {
public:
  // A floor cell's values live in the map's own list, under the row name with the cell's
  // coordinates added, as torches[2,3] shows below.
  static TParList *MapCell(UndoGrid &t) {
    Form1->RevealMapCell(t.Room, kiFloors, 2, 3, -1);
    return t.Room->Params.get();
  }
  static TParList *WallSide(UndoGrid &t) {
    // Side 1 of the wall at 2,3; the other places pass -1 there.
    Form1->RevealMapCell(t.Room, kiWalls, 2, 3, 1);
    return t.Room->Params.get();
  }
  static TParList *WholeMap(UndoGrid &t) {
    Form1->SelectKind(kiMaps);
    Form1->ShowMap(t.Room);
    return t.Room->Params.get();
  }
  static TParList *PlacedMonster(UndoGrid &t) {
    Form1->SelectKind(kiMonsters);
    // Placed at 4,4 from the first definition, and saved before the grid reveals it.
    TMonster *m = t.Room->AddMonster(static_cast<TMonsterDef *>(MonsterDefs->Item(0)), 4, 4);
    t.Saved();
    Form1->RevealMapCell(t.Room, kiMonsters, 4, 4, -1);
    Form1->RevealElement(m);
    return m->Params.get();
  }
  static TParList *LibraryMonster(UndoGrid &) {
    // Monsters tool, then Lib mode, then the definition named in the sample.
    Form1->ToolButton11->click();
    Form1->ToolButton16->click();
    Form1->SelectNodeByText("Tarn wraith");
    return MonsterDefs->Item(MonsterDefs->IndexOfName("Tarn wraith"))->Params.get();
  }
  static TParList *NpcDefinition(UndoGrid &) {
    Form1->ToolButton53->click();
    Form1->ToolButton16->click();
    Form1->SelectNodeByText(QString::fromStdString(NPCDefs->Item(0)->Name));
    return NPCDefs->Item(0)->Params.get();
  }
  static TParList *PlacedNpc(UndoGrid &) {
    Form1->ToolButton53->click();
    Form1->SelectNodeByText(QString::fromStdString(PlacedNPCs->NPC(0)->Name));
    return PlacedNPCs->NPC(0)->Params.get();
  }
};

// The old value must differ so the step has something to change; LookElsewhere after the edit
// makes undo and redo bring back the list and row themselves.
TEST_P(UndoGridValues, AValueIsOneStepAndTheGridShowsItAgain) {
  const ValueCase &c = GetParam();
  TParList *list = c.show(*this);
  ASSERT_EQ(Form1->FParams, list);
  const std::string old = Shown(c.row);
  ASSERT_NE(old, c.value);
  ProveStep(
      [&] {
        Type(c.row, c.value);
        EXPECT_FALSE(T().Editing());
        LookElsewhere();
      },
      QString("change ") + c.row,
      // Undo and redo bring the grid back to the row, with the value of their side.
      [&] { EXPECT_TRUE(GridShows(list, c.row, old)); }, [&] { EXPECT_TRUE(GridShows(list, c.row, c.value)); });
}

// Each case is named after its label; WholeMapGrouped uses a row inside a group, which Shown and
// Type unfold first.
INSTANTIATE_TEST_SUITE_P(
    EachList, UndoGridValues,
    ::testing::Values(ValueCase{"MapCell", &UndoGridValues::MapCell, "message", "Beware the dark"},
                      ValueCase{"WallSide", &UndoGridValues::WallSide, "writing", "Runes"},
                      ValueCase{"WholeMap", &UndoGridValues::WholeMap, "title", "The drowned hall"},
                      ValueCase{"WholeMapGrouped", &UndoGridValues::WholeMap, "dark", "T"},
                      ValueCase{"PlacedMonster", &UndoGridValues::PlacedMonster, "count", "4"},
                      ValueCase{"LibraryMonster", &UndoGridValues::LibraryMonster, "hitPoints", "75"},
                      ValueCase{"NpcDefinition", &UndoGridValues::NpcDefinition, "greeting", "Away with you."},
                      ValueCase{"PlacedNpc", &UndoGridValues::PlacedNpc, "title", "Gatekeeper"}),
    [](const ::testing::TestParamInfo<ValueCase> &info) { return std::string(info.param.label); });

// ---------------------------------------------------------------- what a value does beside its list

TEST_F(UndoGrid, AMonstersPlaceFollowsItsRowsBothWays) {
  Form1->SelectKind(kiMonsters);
  TMonster *m = Room->AddMonster(static_cast<TMonsterDef *>(MonsterDefs->Item(0)), 4, 4);
  Form1->RevealMapCell(Room, kiMonsters, 4, 4, -1);
  Form1->RevealElement(m);
  // Sized before the proven step, and not proven itself: its area is what undo must give back.
  Type("sizeX", "2");
  const TArea sized = m->Area;
  // The step must restore the Area itself, not only the row's text.
  ProveStep([&] { Type("x", "6"); }, "change x", [&] { EXPECT_EQ(m->Area, sized); },
            [&] { EXPECT_EQ(m->Area, (TArea{6, 4, 8, 4})); });
}

TEST_F(UndoGrid, AnItemsDefinitionFollowsItsRowBothWays) {
  ASSERT_GE(ItemDefs->Count(), 2);
  TItemDef *first = static_cast<TItemDef *>(ItemDefs->Item(0));
  TItemDef *second = static_cast<TItemDef *>(ItemDefs->Item(1));
  TItem *item = Room->AddItem(first, 3, 3);
  Form1->RevealMapCell(Room, kiItems, 3, 3, -1);
  Form1->RevealElement(item);
  ASSERT_EQ(Form1->FParams, item->Params.get());
  // The itemDef row swaps the item's definition and name together; undo must give back both and
  // keep the item as the grid's current element.
  ProveStep([&] { Type("itemDef", QString::fromStdString(second->Name)); }, "change itemDef",
            [&] {
              EXPECT_EQ(item->Def, first);
              EXPECT_EQ(item->Name, first->Name);
              EXPECT_EQ(Form1->FCurrent, item);
            },
            [&] {
              EXPECT_EQ(item->Def, second);
              EXPECT_EQ(item->Name, second->Name);
            });
}

TEST_F(UndoGrid, ALibraryMonstersParentMovesItsNodeBack) {
  // The shared monsters hang from "Creature", which hangs from nothing here.
  MonsterDefs->Item(MonsterDefs->IndexOfName("Creature"))->Params->SetValue("parent", "");
  Form1->ToolButton11->click();
  Form1->ToolButton16->click();
  Form1->SelectNodeByText("Tarn wraith");
  auto parentText = [] {
    QTreeWidgetItem *node = Form1->TreeView1->currentItem();
    return node && node->parent() ? node->parent()->text(0) : QString();
  };
  ASSERT_EQ(parentText(), "Undead");
  ProveStep(
      [&] {
        // The tree moves the node at once when the row changes.
        Type("parent", "Animal");
        EXPECT_EQ(parentText(), "Animal");
        LookElsewhere();
      },
      "change parent",
      [&] {
        // Undo reselects the wraith's node after LookElsewhere and moves it back under Undead.
        EXPECT_EQ(Form1->TreeView1->currentItem()->text(0), "Tarn wraith");
        EXPECT_EQ(parentText(), "Undead");
      },
      [&] {
        EXPECT_EQ(Form1->TreeView1->currentItem()->text(0), "Tarn wraith");
        EXPECT_EQ(parentText(), "Animal");
      });
}

TEST_F(UndoGrid, TheCursorCellsOrientationIsAStep) {
  Form1->RevealMapCell(Room, kiObjects, 5, 5, -1);
  ASSERT_EQ(Room->Cell(5, 5).Orientation, 0);
  // The #orientation row writes the cell's own Orientation, so both checks read Room->Cell(5, 5).
  ProveStep([&] { Type("#orientation", "2"); }, "change #orientation", [&] { EXPECT_EQ(Room->Cell(5, 5).Orientation, 0); },
            [&] { EXPECT_EQ(Room->Cell(5, 5).Orientation, 2); });
}

// ---------------------------------------------------------------- map size

TEST_F(UndoGrid, AShrinkComesBackWithTheItemsItLeftOutside) {
  // The item at 8,7 falls outside once sizeX shrinks to 5; the one at 1,1 stays inside.
  TItem *outside = Room->AddItem(static_cast<TItemDef *>(ItemDefs->Item(0)), 8, 7);
  Room->AddItem(static_cast<TItemDef *>(ItemDefs->Item(0)), 1, 1);
  Form1->SelectKind(kiMaps);
  Form1->SelectNodeByText("Room");
  ASSERT_EQ(Form1->FMap, Room);
  ProveStep(
      [&] {
        Type("sizeX", "5");
        // Another map chosen in the browser.
        Form1->SelectNodeByText(QString::fromStdString(Maps->Map(0)->Name));
        // Undo then has to bring Room back into the browser, the canvas and the tree.
        ASSERT_NE(Form1->FMap, Room);
      },
      "change sizeX",
            [&] {
              EXPECT_EQ(Room->SizeX, 10);
              EXPECT_EQ(Form1->FMap, Room);
              // The canvas image takes Room's size again.
              EXPECT_EQ(Form1->Image1->size(), Form1->CanvasSize());
              ASSERT_NE(Form1->TreeView1->currentItem(), nullptr);
              EXPECT_EQ(Form1->TreeView1->currentItem()->text(0), "Room");
            },
            [&] { EXPECT_EQ(Room->SizeX, 5); });

  // The shrink, then a removal that recounts the items: the one outside goes
  // to the edge. Undoing both puts it back where it stood.
  const TFiles before = Saved();
  // Shrinking Y to 4 leaves 5 by 4; deleting the item at 1,1 from ListBox2 recounts the items and
  // sends the outside one to 0,0.
  Type("sizeY", "4");
  Form1->RevealMapCell(Room, kiItems, 1, 1, -1);
  ASSERT_EQ(Form1->ListBox2->count(), 1);
  Form1->ListBox2->setCurrentRow(0);
  Form1->ListBox2KeyDown(Qt::Key_Delete);
  ASSERT_EQ(Room->Items->Count(), 1);
  EXPECT_EQ(std::tie(outside->X, outside->Y), std::make_tuple(0, 0));
  const TFiles a = Saved();
  Undo();
  Undo();
  // Two undos take back the removal and the sizeY shrink; sizeX stays 5, and the outside item is
  // at 8,7 again with nothing counted at 0,0.
  EXPECT_EQ(std::tie(Room->SizeX, Room->SizeY), std::make_tuple(5, 10));
  EXPECT_EQ(std::tie(outside->X, outside->Y), std::make_tuple(8, 7));
  EXPECT_EQ(Room->Cell(0, 0).ItemCount, 0);
  EXPECT_EQ(Changed(before, Saved()), std::vector<std::string>());
  // Undoing the first shrink too: the item is on the map again, counted once.
  Undo();
  EXPECT_EQ(Room->Cell(8, 7).ItemCount, 1);
  // Three redos replay sizeX, sizeY and the removal, so the files equal A.
  Redo();
  Redo();
  Redo();
  EXPECT_EQ(Changed(a, Saved()), std::vector<std::string>());
  EXPECT_EQ(std::tie(outside->X, outside->Y), std::make_tuple(0, 0));
}

// ---------------------------------------------------------------- rows added, renamed, removed

TEST_F(UndoGrid, AddRenameAndRemoveAreOneStepEach) {
  // Rows added at a floor cell are stored in the map's list with [2,3] after their names.
  Form1->RevealMapCell(Room, kiFloors, 2, 3, -1);
  TParList *list = Room->Params.get();
  ProveStep(
      [&] {
        dialogs->ExpectInput(true, "torches");
        // ToolButton1 asks for the field name, answered torches, and the new row starts empty.
        Form1->ToolButton1->click();
      },
      "add field torches", [&] { EXPECT_LT(RowOf("torches"), 0); },
      [&] { EXPECT_TRUE(GridShows(list, "torches", "")); });
  ProveStep([&] { Type("torches", "3"); }, "change torches", {}, [&] { EXPECT_EQ(list->GetValue("torches[2,3]"), "3"); });
  ProveStep(
      [&] {
        Select("torches");
        dialogs->ExpectInput(true, "lamps");
        // ToolButton4 renames the selected row: undo must bring torches back with its value and
        // leave no lamps entry.
        Form1->ToolButton4->click();
      },
      "rename field torches to lamps",
      [&] {
        EXPECT_TRUE(GridShows(list, "torches", "3"));
        EXPECT_LT(list->IndexOfName("lamps[2,3]"), 0);
      },
      [&] {
        EXPECT_TRUE(GridShows(list, "lamps", "3"));
        EXPECT_LT(list->IndexOfName("torches[2,3]"), 0);
      });
  ProveStep(
      [&] {
        Select("lamps");
        dialogs->ExpectMessage(DialogService::Yes, "Remove this field ?");
        // ToolButton2 removes after a Yes; undo must show the row with its value 3 again.
        Form1->ToolButton2->click();
      },
      "remove field lamps", [&] { EXPECT_TRUE(GridShows(list, "lamps", "3")); },
      [&] {
        EXPECT_LT(RowOf("lamps"), 0);
        EXPECT_LT(list->IndexOfName("lamps[2,3]"), 0);
      });
  // All four back: the cell holds none of it.
  Undo();
  Undo();
  Undo();
  Undo();
  EXPECT_LT(RowOf("torches"), 0);
  EXPECT_EQ(Form1->Undo1->text().startsWith("Undo"), true);
}

// ---------------------------------------------------------------- events

TEST_F(UndoGrid, EventsOpenedAndRenamedThroughTheGridAreSteps) {
  Room->Events->SetValue("onLeave", "say(\"farewell\");");
  Form1->SelectKind(kiMaps);
  Form1->ShowMap(Room);
  Form1->TabControl1->setCurrentIndex(1);
  // Events are on page 1 of the tab control.
  TParList *events = Room->Events.get();
  // "..." on an event the map does not have yet makes it, empty.
  ProveStep([&] { Form1->XDBGrid1EditButtonClick(RowOf("onEnter")); }, "change onEnter",
            [&] {
              EXPECT_LT(events->IndexOfName("onEnter"), 0);
              EXPECT_NE(frmCodeEdit->CurrentEventName, "onEnter");
            },
            [&] { EXPECT_GE(events->IndexOfName("onEnter"), 0); });
  // The code editor shows the event renamed under it.
  Form1->XDBGrid1EditButtonClick(RowOf("onLeave"));
  // The code editor is on onLeave before the rename, so the rename must carry it over.
  ASSERT_EQ(frmCodeEdit->CurrentEventName, "onLeave");
  ProveStep(
      [&] {
        Select("onLeave");
        dialogs->ExpectInput(true, "onDusk");
        // ToolButton4 renames the event; the code editor follows the new name at once.
        Form1->ToolButton4->click();
        EXPECT_EQ(frmCodeEdit->CurrentEventName, "onDusk");
        LookElsewhere();
      },
      "rename field onLeave to onDusk",
      [&] {
        EXPECT_EQ(frmCodeEdit->CurrentEventName, "onLeave");
        // Undo brings back page 1 as well as the row, since LookElsewhere left page 0.
        EXPECT_EQ(Form1->TabControl1->currentIndex(), 1);
        EXPECT_TRUE(GridShows(events, "onLeave", "say(\"farewell\");"));
        EXPECT_LT(events->IndexOfName("onDusk"), 0);
      },
      [&] {
        EXPECT_EQ(frmCodeEdit->CurrentEventName, "onDusk");
        EXPECT_EQ(events->GetValue("onDusk"), "say(\"farewell\");");
        EXPECT_LT(events->IndexOfName("onLeave"), 0);
      });
}

// ---------------------------------------------------------------- what records nothing

TEST_F(UndoGrid, RefusedValuesFillsAndSelectionsRecordNothing) {
  Form1->SelectKind(kiMaps);
  Form1->ShowMap(Room);
  const TFiles start = Saved();
  const int steps = Steps();
  dialogs->ExpectMessage(DialogService::Ok, "Invalid value for field sizeX!");
  Type("sizeX", "wide");
  // A refused value shows its message and leaves the table editing with no step recorded; Cancel
  // ends the edit.
  EXPECT_TRUE(T().Editing());
  T().Cancel();
  EXPECT_EQ(Steps(), steps);
  // Pages, places, kinds, elements and modes come and go.
  Form1->TabControl1->setCurrentIndex(1);
  Form1->TabControl1->setCurrentIndex(0);
  Form1->RevealMapCell(Room, kiFloors, 1, 1, -1);
  Form1->RevealMapCell(Room, kiWalls, 1, 1, 2);
  Form1->RevealMapCell(Room, kiObjects, 2, 2, -1);
  Form1->SelectElement(Walls->Item(0));
  Form1->ToolButton11->click();
  Form1->ToolButton16->click();
  Form1->SelectNodeByText("Tarn wraith");
  Form1->ToolButton16->click();
  Form1->SelectKind(kiMaps);
  // None of the browsing above may add a step, mark the project modified or change a saved file.
  EXPECT_EQ(Steps(), steps);
  EXPECT_FALSE(Form1->FModified);
  EXPECT_EQ(Changed(start, Saved()), std::vector<std::string>());
}

TEST_F(UndoGrid, ARowBeingTypedIsPostedAsTheStepUndoTakesBack) {
  Form1->RevealMapCell(Room, kiFloors, 2, 3, -1);
  Type("message", "First words");
  const TFiles first = Saved();
  const int steps = Steps();
  Select("message");
  // Edit and SetValue leave Half typed pending in the table, not in the list.
  T().Edit();
  T().SetValue("Half typed");
  // Undo posts the pending row as a step first, then takes it back: the count grows by one, and
  // the list and files are as after First words.
  Undo();
  EXPECT_FALSE(T().Editing());
  EXPECT_EQ(Steps(), steps + 1);
  EXPECT_EQ(Room->Params->GetValue("message[2,3]"), "First words");
  EXPECT_TRUE(GridShows(Room->Params.get(), "message", "First words"));
  EXPECT_EQ(Changed(first, Saved()), std::vector<std::string>());
  Redo();
  // Redo gives back the posted half-typed value.
  EXPECT_EQ(Room->Params->GetValue("message[2,3]"), "Half typed");
}

TEST_F(UndoGrid, LoadingAnEventArmsNoQuestionTypingCodeDoes) {
  Room->Events->SetValue("onLeave", "say(\"farewell\");");
  Form1->SelectKind(kiMaps);
  Form1->ShowMap(Room);
  Saved();
  // Loading the event's code into the memo must not count as a change; typing into it does.
  frmCodeEdit->StoreAndOpenEvents(Room, Room->Events.get(), "onLeave");
  EXPECT_EQ(frmCodeEdit->MemoEx1->toPlainText(), "say(\"farewell\");");
  EXPECT_FALSE(Form1->FModified);
  QTextCursor c = frmCodeEdit->MemoEx1->textCursor();
  c.insertText("x");
  EXPECT_TRUE(Form1->FModified);
}

TEST_F(UndoGrid, AnElementRemovedForGoodTakesOnlyItsOwnSteps) {
  Form1->RevealMapCell(Room, kiFloors, 2, 3, -1);
  Type("message", "Still here");
  Form1->ToolButton11->click();
  Form1->ToolButton16->click();
  Form1->SelectNodeByText("Tarn wraith");
  TListedItem *wraith = Form1->FCurrent;
  ASSERT_EQ(wraith->Name, "Tarn wraith");
  Type("hitPoints", "75");
  EXPECT_EQ(Form1->Undo1->text(), "Undo change hitPoints");
  dialogs->ExpectMessage(DialogService::Yes, "Are you sure");
  Form1->ToolButton14->click();
  ASSERT_LT(MonsterDefs->IndexOfName("Tarn wraith"), 0);
  // Forget drops the steps tied to the removed wraith, so the newest step becomes the message
  // change made earlier.
  Form1->FHistory->Forget(wraith);
  EXPECT_EQ(Form1->Undo1->text(), "Undo change message");
  Undo();
  // Undo removes message[2,3] outright, since the cell had no message before, and the grid shows
  // the row empty.
  EXPECT_LT(Room->Params->IndexOfName("message[2,3]"), 0);
  EXPECT_TRUE(GridShows(Room->Params.get(), "message", ""));
  Redo();
  EXPECT_EQ(Room->Params->GetValue("message[2,3]"), "Still here");
  // Nothing is left to redo: the wraith's step was forgotten, not kept above the message.
  EXPECT_FALSE(Form1->Redo1->isEnabled());
}

TEST_F(UndoGrid, AValueTypedInTheCellEditorIsAStep) {
  Form1->SelectKind(kiMaps);
  Form1->ShowMap(Room);
  Form1->show();
  const int row = RowOf("title");
  ASSERT_GE(row, 0);
  ASSERT_TRUE(T().SetRecNo(row));
  const QModelIndex cell = Form1->GridModel->index(row, 1);
  Form1->XDBGrid1->setCurrentIndex(cell);
  Form1->XDBGrid1->edit(cell);
  auto *line = Form1->XDBGrid1->viewport()->findChild<QLineEdit *>();
  ASSERT_NE(line, nullptr);
  line->setText("Typed title");
  QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  // Return sent to the line commits the way a user's Enter does; processEvents runs the queued
  // commit.
  QApplication::sendEvent(line, &enter);
  QApplication::processEvents();
  EXPECT_EQ(Room->Params->GetValue("title"), "Typed title");
  EXPECT_EQ(Form1->Undo1->text(), "Undo change title");
  EXPECT_TRUE(GridShows(Room->Params.get(), "title", "Typed title"));
  Undo();
  // Room's title was empty, so undo brings back an empty value.
  EXPECT_EQ(Room->Params->GetValue("title"), "");
  EXPECT_TRUE(GridShows(Room->Params.get(), "title", ""));
}

TEST_F(UndoGrid, RowsChangedOutsideTheHistoryAreNotWrittenOver) {
  Form1->SelectKind(kiMaps);
  Form1->ShowMap(Room);
  Form1->TabControl1->setCurrentIndex(1);
  Form1->XDBGrid1EditButtonClick(RowOf("onEnter"));
  ASSERT_EQ(Form1->Undo1->text(), "Undo change onEnter");
  // Code put into the new event by something the history does not hold (code
  // the code editor stores is a step of its own), and shown in the code editor.
  Room->Events->SetValue("onEnter", "say(\"welcome\");");
  Form1->MarkOutsideEdit();
  frmCodeEdit->OpenEvents(Room, Room->Events.get(), "onEnter");
  ASSERT_EQ(Room->Events->GetValue("onEnter"), "say(\"welcome\");");
  // Undo meets a row changed since its step and does not overwrite it: it shows the message, keeps
  // the outside code and clears both undo and redo.
  dialogs->ExpectMessage(DialogService::Ok, "cannot be taken back");
  Undo();
  EXPECT_EQ(Room->Events->GetValue("onEnter"), "say(\"welcome\");");
  EXPECT_FALSE(Form1->Undo1->isEnabled());
  EXPECT_FALSE(Form1->Redo1->isEnabled());
  EXPECT_TRUE(Form1->FModified);
}

TEST_F(UndoGrid, ADialogsEditKeepsTheCloseQuestionArmedWhenTheGridIsUndone) {
  Form1->RevealMapCell(Room, kiFloors, 2, 3, -1);
  Saved();
  Type("message", "Beware");
  // The game parameters dialog changes a value: not a step of the history.
  QTimer::singleShot(0, frmParamEdit, [] {
    // Runs inside the parameters dialog's modal loop: edits and posts the first row, then accepts.
    frmParamEdit->tblMain.First();
    frmParamEdit->tblMain.Edit();
    frmParamEdit->tblMain.SetValue("changed");
    frmParamEdit->tblMain.Post();
    frmParamEdit->done(QDialog::Accepted);
  });
  Form1->Namesedit1->trigger();
  // Undoing the grid's message empties the history, but the dialog's unsaved edit keeps the
  // project modified, so closing would still ask.
  Undo();
  EXPECT_FALSE(Form1->Undo1->isEnabled());
  EXPECT_TRUE(Form1->FModified);
}

TEST_F(UndoGrid, ValuesSetThroughTheEditWindowAndThePictureChooserAreSteps) {
  Form1->RevealMapCell(Room, kiFloors, 2, 3, -1);
  // The replaced edit window answers this two-line text for the ellipsis on message.
  expandedAnswer = "Words\r\nover two lines";
  ProveStep([&] { Form1->XDBGrid1EditButtonClick(RowOf("message")); }, "change message",
            [&] { EXPECT_TRUE(GridShows(Room->Params.get(), "message", "")); },
            [&] { EXPECT_EQ(Room->Params->GetValue("message[2,3]"), "Words\r\nover two lines"); });

  Form1->ToolButton11->click();
  Form1->ToolButton16->click();
  Form1->SelectNodeByText("Tarn wraith");
  TListedItem *wraith = Form1->FCurrent;
  ASSERT_TRUE(QDir().mkpath(Project() + "/images/monsters/pale"));
  // A copy of the wraith's picture in a subfolder, so the chooser's answer differs from the stored
  // value.
  ASSERT_TRUE(QFile::copy(Project() + "/images/monsters/wraith.png", Project() + "/images/monsters/pale/ghost.png"));
  ProveStep(
      [&] {
        // The open-file dialog answers the copied picture's full path.
        dialogs->Expect(DialogService::Answer{DialogService::OpenFile, DialogService::Ok, true,
                                              Project() + "/images/monsters/pale/ghost.png", {}, {}});
        Form1->XDBGrid1EditButtonClick(RowOf("image"));
        EXPECT_TRUE(Form1->LastPreviewPath.endsWith("pale/ghost.png"));
      },
      "change image",
      [&] {
        // The stored value is relative to the monsters picture folder: wraith.png before,
        // pale/ghost.png after, and the preview follows the undo.
        EXPECT_TRUE(GridShows(wraith->Params.get(), "image", "wraith.png"));
        EXPECT_TRUE(Form1->LastPreviewPath.endsWith("monsters/wraith.png")) << Form1->LastPreviewPath.toStdString();
      },
      [&] { EXPECT_TRUE(GridShows(wraith->Params.get(), "image", "pale/ghost.png")); });
}

}  // namespace
