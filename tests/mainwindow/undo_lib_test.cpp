// Undo and redo of new and renamed maps and elements, pattern strokes and
// palette colours; removals that cannot be undone and what they leave of the
// history. Every step is checked on the files a save writes.
#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QFileInfo>
#include <QListWidget>
#include <QTextDocument>
#include <QToolButton>
#include <QTreeWidget>
#include <QUndoStack>
#include <functional>

#include "editorfixture.h"
#include "script/tfrmcodeedit.h"
#include "script/codeeditsource.h"
#include "mainwindow/tedithistory.h"
#include "world/elementkinds.h"
#include "world/tmap.h"
#include "world/tplaced.h"

using TFiles = std::map<QString, std::string>;

class UndoLib : public EditorOnSample {
public:
  // Saved with nothing changed: the bytes every undo must come back to.
  void StartSaved() {
    StartOnSample();
    ASSERT_TRUE(Form1->SaveProject());
    Base = Files();
  }
  TFiles Saved() {
    EXPECT_TRUE(Form1->SaveProject());
    return Files();
  }
  void Undo() { Form1->Undo1->trigger(); }
  void Redo() { Form1->Redo1->trigger(); }
  DialogService &Dialogs() { return *dialogs; }
  QString MapsDir() const { return Project() + "/maps/"; }

  void LibKind(QToolButton *kind) {
    kind->click();
    if (EditorMode != TEditorMode::Lib) Form1->ToolButton16->click();
  }
  void EditKindOf(QToolButton *kind) {
    if (EditorMode == TEditorMode::Lib) Form1->ToolButton16->click();
    kind->click();
  }
  // "New" with a typed name.
  void New(const QString &name) {
    Dialogs().ExpectInput(true, name, "Name : ");
    Form1->ToolButton13->click();
  }
  // "Rename" of the browser's node `from`; `follows`: values name it, and
  // the question about them is answered Yes.
  void Rename(const QString &from, const QString &to, bool follows = false) {
    Form1->SelectNodeByText(from);
    Dialogs().ExpectInput(true, to, "Name : ");
    if (follows) Dialogs().ExpectMessage(DialogService::Yes, "\"" + from + "\". Rename it");
    Form1->ToolButton15->click();
  }
  QString Selected() const {
    return Form1->TreeView1->currentItem() ? Form1->TreeView1->currentItem()->text(0) : QString();
  }
  TMap *MapNamed(const char *name) const {
    const int i = Maps->IndexOfName(name);
    return i >= 0 ? Maps->Map(i) : nullptr;
  }
  // A canvas point near the top edge of cell (x, y) of the shown map: its top side.
  QPoint TopOf(int x, int y) const {
    const int c = 13 * MapZoom;
    return QPoint(x * c + c / 2, (Form1->FMap->SizeY - 1 - y) * c + 2);
  }
  // Lays the browser's wall on the top sides of cells (x0..x1, y) in one drag.
  void PaintTops(TMap *map, int x0, int x1, int y) {
    Form1->ShowMap(map);
    Form1->Image1MouseDown(Qt::LeftButton, TopOf(x0, y));
    for (int x = x0 + 1; x <= x1; ++x) Form1->Image1MouseMove(Qt::LeftButton, TopOf(x, y));
    Form1->Image1MouseUp();
  }

  TFiles Base;
};

namespace {
struct TLibCase {
  const char *name;
  // Made before the saved state the undo must return to.
  std::function<void(UndoLib &)> prepare;
  std::function<void(UndoLib &)> edit;
  const char *undoText;
  // The model after the edit (true) or after its undo (false); once `shown`
  // by an undo or redo, also the browser and the canvas.
  std::function<void(UndoLib &, bool edited, bool shown)> check;
};

std::vector<TLibCase> LibCases() {
  return {
      {"NewMap", nullptr,
       [](UndoLib &t) {
         t.EditKindOf(Form1->ToolButton5);
         t.New("cave");
       },
       "Undo new map cave",
       [](UndoLib &t, bool edited, bool shown) {
         EXPECT_EQ(QFileInfo::exists(t.MapsDir() + "cave.map"), edited);
         EXPECT_EQ(Maps->IndexOfName("cave") >= 0, edited);
         EXPECT_EQ(Form1->ComboBox2->findText("cave") >= 0, edited);
         ASSERT_NE(Form1->FMap, nullptr);
         EXPECT_EQ(Form1->FMap->Name == "cave", edited);
         if (edited) EXPECT_EQ(t.Selected(), "cave");
       }},
      {"RenameMap", nullptr,
       [](UndoLib &t) {
         t.EditKindOf(Form1->ToolButton5);
         t.Rename("Village", "Hamlet", true);
       },
       "Undo rename map Village",
       [](UndoLib &t, bool edited, bool shown) {
         const char *name = edited ? "Hamlet" : "Village";
         EXPECT_TRUE(QFileInfo::exists(t.MapsDir() + name + ".map"));
         EXPECT_FALSE(QFileInfo::exists(t.MapsDir() + (edited ? "Village" : "Hamlet") + ".map"));
         ASSERT_NE(t.MapNamed(name), nullptr);
         EXPECT_EQ(Form1->FMap, t.MapNamed(name));
         EXPECT_EQ(t.Selected(), name);
         EXPECT_GE(Form1->ComboBox2->findText(name), 0);
         // The NPCs placed on it followed the name and came back with it.
         EXPECT_EQ(PlacedNPCs->FindItem("Mara")->Params->GetValue("map"), name);
       }},
      {"NewWall", nullptr,
       [](UndoLib &t) {
         t.LibKind(Form1->ToolButton6);
         t.New("First");
       },
       "Undo new wall First",
       [](UndoLib &t, bool edited, bool shown) {
         EXPECT_EQ(Walls->IndexOfName("First") >= 0, edited);
         EXPECT_EQ(EditorMode, TEditorMode::Lib);
         EXPECT_EQ(EditKind, kiWalls);
         EXPECT_EQ(t.Selected() == "First", edited);
         if (edited) EXPECT_EQ(Form1->FCurrent, Walls->FindItem("First"));
       }},
      {"NewPlacedNPC", nullptr,
       [](UndoLib &t) {
         t.EditKindOf(Form1->ToolButton53);
         t.New("Stranger");
       },
       "Undo new NPC Stranger",
       [](UndoLib &t, bool edited, bool shown) {
         EXPECT_EQ(PlacedNPCs->IndexOfName("Stranger") >= 0, edited);
         EXPECT_EQ(EditorMode, TEditorMode::Edit);
         EXPECT_EQ(EditKind, kiNPCs);
         EXPECT_EQ(t.Selected() == "Stranger", edited);
       }},
      {"RenameWall", nullptr,
       [](UndoLib &t) {
         t.LibKind(Form1->ToolButton6);
         t.Rename("Tarn gate", "Tarn door");
       },
       "Undo rename wall Tarn gate",
       [](UndoLib &t, bool edited, bool shown) {
         // The maps name their walls: their files follow at the next save.
         EXPECT_EQ(Walls->IndexOfName("Tarn gate") >= 0, !edited);
         EXPECT_EQ(Walls->IndexOfName("Tarn door") >= 0, edited);
         if (shown) EXPECT_EQ(t.Selected(), edited ? "Tarn door" : "Tarn gate");
       }},
      {"RenameItemDefinition",
       [](UndoLib &t) {
         t.LibKind(Form1->ToolButton10);
         t.New("Relic");
         t.MapNamed("Village")->AddItem(static_cast<TItemDef *>(ItemDefs->FindItem("Relic")), 1, 1);
       },
       [](UndoLib &t) {
         t.LibKind(Form1->ToolButton10);
         t.Rename("Relic", "Old relic", true);
       },
       "Undo rename item definition Relic",
       [](UndoLib &t, bool edited, bool shown) {
         const char *name = edited ? "Old relic" : "Relic";
         TItemList &items = *t.MapNamed("Village")->Items;
         auto *placed = static_cast<TItem *>(items.Item(items.Count() - 1));
         EXPECT_EQ(placed->Params->GetValue("itemDef"), name);
         EXPECT_EQ(placed->Def, ItemDefs->FindItem(name));
         EXPECT_NE(placed->Def, nullptr);
         if (shown) EXPECT_EQ(t.Selected(), name);
       }},
      {"RenameMonsterDefinition",
       [](UndoLib &t) {
         t.LibKind(Form1->ToolButton11);
         t.New("Ghoul");
         t.MapNamed("Tarn")->AddMonster(static_cast<TMonsterDef *>(MonsterDefs->FindItem("Ghoul")), 2, 2);
       },
       [](UndoLib &t) {
         t.LibKind(Form1->ToolButton11);
         t.Rename("Ghoul", "Wight", true);
       },
       "Undo rename monster definition Ghoul",
       [](UndoLib &t, bool edited, bool shown) {
         const char *name = edited ? "Wight" : "Ghoul";
         TItemList &monsters = *t.MapNamed("Tarn")->Monsters;
         TListedItem *placed = static_cast<TListedItem *>(monsters.Items(monsters.Count() - 1));
         EXPECT_EQ(placed->Params->GetValue("1monsterDef"), name);
         EXPECT_EQ(placed->Name, name);
         if (shown) EXPECT_EQ(t.Selected(), name);
       }},
      {"PatternStroke", nullptr,
       [](UndoLib &t) {
         t.LibKind(Form1->ToolButton6);
         Form1->SelectNodeByText("Tarn gate");
         Form1->FPaletteButtons->button(5)->click();
         // One press, a drag over the whole second line and back up: one step.
         Form1->Image1MouseDown(Qt::LeftButton, QPoint(1, 14));
         Form1->Image1MouseMove(Qt::LeftButton, QPoint(64, 14));
         Form1->Image1MouseMove(Qt::LeftButton, QPoint(64, 2));
         Form1->Image1MouseUp();
         // Elsewhere meanwhile: undo brings the pattern back into view.
         t.EditKindOf(Form1->ToolButton7);
       },
       "Undo paint pattern Tarn gate",
       [](UndoLib &, bool edited, bool shown) {
         TListedItem *gate = Walls->FindItem("Tarn gate");
         for (int j = 0; j < 11; ++j) EXPECT_EQ(gate->Pattern[2][j] == 5, edited) << j;
         if (!shown) return;
         EXPECT_EQ(EditorMode, TEditorMode::Lib);
         EXPECT_EQ(Form1->FCurrent, gate);
       }},
      {"PaletteColour", nullptr,
       [](UndoLib &t) {
         t.LibKind(Form1->ToolButton6);
         t.Dialogs().Expect(DialogService::Answer{DialogService::Colour, DialogService::Ok, true, {}, QColor(10, 20, 30)});
         Form1->ToolButton41MouseUp(20);
       },
       "Undo change palette colour 20",
       [](UndoLib &, bool edited, bool shown) {
         EXPECT_EQ(MapPalette[20] == ValueOfColor(QColor(10, 20, 30)), edited);
         // The swatch shows the colour the palette holds.
         if (shown) EXPECT_EQ(Form1->FPaletteButtons->button(20)->icon().pixmap(16, 16).toImage().pixelColor(8, 8),
                              ColorOfValue(MapPalette[20]));
       }},
  };
}

class UndoLibStep : public UndoLib, public ::testing::WithParamInterface<TLibCase> {};
}  // namespace

// Edit, save: A. Undo, save: the files as before the edit. Redo, save: A again.
TEST_P(UndoLibStep, UndoWritesTheOldBytesAndRedoTheNew) {
  const TLibCase &c = GetParam();
  StartOnSample();
  if (c.prepare) c.prepare(*this);
  ASSERT_TRUE(Form1->SaveProject());
  Base = Files();
  const int steps = Form1->FHistory->Stack()->count();

  c.edit(*this);
  EXPECT_EQ(Form1->FHistory->Stack()->count(), steps + 1);  // one step, however many cells
  EXPECT_EQ(Form1->Undo1->text(), c.undoText);
  EXPECT_TRUE(Form1->FModified);
  c.check(*this, true, false);
  const TFiles edited = Saved();
  EXPECT_FALSE(Changed(Base, edited).empty());

  Undo();
  c.check(*this, false, true);
  // Back at the saved state, but that save held the edit.
  EXPECT_TRUE(Form1->FModified);
  EXPECT_EQ(Changed(Base, Saved()), std::vector<std::string>());

  Redo();
  c.check(*this, true, true);
  EXPECT_EQ(Changed(edited, Saved()), std::vector<std::string>());
  EXPECT_TRUE(Dialogs().Pending().empty());
}

INSTANTIATE_TEST_SUITE_P(Steps, UndoLibStep, ::testing::ValuesIn(LibCases()),
                         [](const ::testing::TestParamInfo<TLibCase> &i) { return std::string(i.param.name); });

TEST_F(UndoLib, TheModifiedFlagFollowsTheSavedState) {
  StartSaved();
  LibKind(Form1->ToolButton6);
  EXPECT_FALSE(Form1->FModified);
  // A rename given up changes nothing and marks nothing.
  Form1->SelectNodeByText("Tarn gate");
  Dialogs().ExpectInput(false, "x", "Name : ");
  Form1->ToolButton15->click();
  EXPECT_FALSE(Form1->FModified);

  New("First");
  EXPECT_TRUE(Form1->FModified);
  Undo();
  EXPECT_FALSE(Form1->FModified);  // undone back to the saved state
  Redo();
  EXPECT_TRUE(Form1->FModified);
  ASSERT_TRUE(Form1->SaveProject());
  EXPECT_FALSE(Form1->FModified);
  Undo();
  EXPECT_TRUE(Form1->FModified);
  Redo();
  EXPECT_FALSE(Form1->FModified);
}

TEST_F(UndoLib, RemovalQuestionsSayTheyCannotBeUndone) {
  StartSaved();
  LibKind(Form1->ToolButton6);
  New("First");
  Form1->SelectNodeByText("First");
  Dialogs().ExpectMessage(DialogService::No);
  Form1->ToolButton14->click();
  EditKindOf(Form1->ToolButton5);
  Form1->SelectNodeByText("Tarn");
  Dialogs().ExpectMessage(DialogService::No);
  Form1->ToolButton14->click();
  std::vector<QString> asked;
  for (const DialogService::Asked &a : Dialogs().Log())
    if (a.kind == DialogService::Message) asked.push_back(a.text);
  EXPECT_EQ(asked, std::vector<QString>({
                       "Are you sure, that you want to remove wallDef First from database and all maps? This cannot be undone.",
                       "Are you sure, that you want to remove map Tarn from dik (no copy)? This cannot be undone.",
                   }));
  EXPECT_GE(Walls->IndexOfName("First"), 0);
  EXPECT_NE(MapNamed("Tarn"), nullptr);
}

// Paint on Village, paint on Tarn, remove Tarn: the Tarn step goes, the
// Village step still brings Village back byte for byte.
TEST_F(UndoLib, RemovingAMapDropsOnlyItsOwnSteps) {
  StartSaved();
  EditKindOf(Form1->ToolButton6);
  Form1->SelectNodeByText("Tarn gate");
  PaintTops(MapNamed("Village"), 0, 4, 1);
  PaintTops(MapNamed("Tarn"), 0, 4, 1);
  ASSERT_EQ(Form1->Undo1->text(), "Undo paint walls");

  EditKindOf(Form1->ToolButton5);
  Form1->SelectNodeByText("Tarn");
  Dialogs().ExpectMessage(DialogService::Yes, "This cannot be undone.");
  Form1->ToolButton14->click();
  ASSERT_EQ(MapNamed("Tarn"), nullptr);

  EXPECT_TRUE(Form1->Undo1->isEnabled());
  Undo();
  // The dropped step was passed over: nothing is left to undo.
  EXPECT_FALSE(Form1->Undo1->isEnabled());
  EXPECT_TRUE(Form1->FModified);  // the removal is not in the history
  TFiles expected = Base;
  expected.erase(MapsDir() + "Tarn.map");
  EXPECT_EQ(Changed(expected, Saved()), std::vector<std::string>());
  EXPECT_FALSE(Form1->FModified);  // saved now

  Redo();
  EXPECT_FALSE(Form1->Redo1->isEnabled());
  EXPECT_EQ(MapNamed("Village")->Cell(2, 1).Wall[0], Walls->IndexOfName("Tarn gate") + 1);
}

// Walls First and Second are new, Second lies on Village. A stroke of another
// wall over it, then First goes: the stroke's held bytes follow the new
// numbering, so undo puts Second (now one place earlier) back.
TEST_F(UndoLib, RemovingAnEarlierWallRenumbersTheHeldCells) {
  StartOnSample();
  LibKind(Form1->ToolButton6);
  New("First");
  New("Second");
  const int second = Walls->IndexOfName("Second");
  TMap *village = MapNamed("Village");
  for (int x = 0; x <= 4; ++x) village->CellRef(x, 1).Wall[0] = uint8_t(second + 1);
  ASSERT_TRUE(Form1->SaveProject());
  Base = Files();

  EditKindOf(Form1->ToolButton6);
  Form1->SelectNodeByText("Tarn gate");
  PaintTops(village, 0, 4, 1);
  ASSERT_EQ(village->Cell(3, 1).Wall[0], Walls->IndexOfName("Tarn gate") + 1);
  LibKind(Form1->ToolButton6);
  Form1->SelectNodeByText("First");
  Dialogs().ExpectMessage(DialogService::Yes, "This cannot be undone.");
  Form1->ToolButton14->click();
  ASSERT_EQ(Walls->IndexOfName("Second"), second - 1);
  const TFiles painted = Saved();

  Undo();
  for (int x = 0; x <= 4; ++x) EXPECT_EQ(village->Cell(x, 1).Wall[0], second) << x;
  EXPECT_TRUE(Form1->FModified);
  const TFiles undone = Saved();
  // The maps name their walls: every map file is as it was; only the library lost First.
  EXPECT_EQ(Changed(Base, undone), std::vector<std::string>({(Project() + "/def/walls.zq7").toStdString()}));
  EXPECT_EQ(undone.at(Project() + "/def/walls.zq7"), painted.at(Project() + "/def/walls.zq7"));

  Redo();
  EXPECT_EQ(Changed(painted, Saved()), std::vector<std::string>());
}

// A renamed item definition goes for good: the rename step goes with it, the
// new-element step before it too, and the stack says what is left.
TEST_F(UndoLib, RemovingAnElementDropsItsRenameAndItsCreation) {
  StartSaved();
  LibKind(Form1->ToolButton10);
  New("Relic");
  Rename("Relic", "Old relic");
  LibKind(Form1->ToolButton6);
  New("First");
  LibKind(Form1->ToolButton10);
  Form1->SelectNodeByText("Old relic");
  Dialogs().ExpectMessage(DialogService::Yes, "This cannot be undone.");
  Form1->ToolButton14->click();
  EXPECT_EQ(Form1->Undo1->text(), "Undo new wall First");
  Undo();
  EXPECT_FALSE(Form1->Undo1->isEnabled());
  EXPECT_EQ(ItemDefs->IndexOfName("Relic"), -1);
  EXPECT_EQ(ItemDefs->IndexOfName("Old relic"), -1);
  EXPECT_EQ(Changed(Base, Saved()), std::vector<std::string>());
}

// Steps made before a map and on it: undo all, redo all, and the held map
// comes back with its cells and its file.
TEST_F(UndoLib, ANewMapComesBackWithWhatWasPaintedOnIt) {
  StartSaved();
  EditKindOf(Form1->ToolButton5);
  New("cave");
  EditKindOf(Form1->ToolButton6);
  Form1->SelectNodeByText("Tarn gate");
  PaintTops(MapNamed("cave"), 1, 6, 3);
  const TFiles edited = Saved();
  Undo();
  Undo();
  EXPECT_FALSE(QFileInfo::exists(MapsDir() + "cave.map"));
  EXPECT_EQ(Changed(Base, Saved()), std::vector<std::string>());
  Redo();
  Redo();
  EXPECT_EQ(Form1->FMap, MapNamed("cave"));
  EXPECT_EQ(Changed(edited, Saved()), std::vector<std::string>());
}
// Undo of a new map that was saved with work on it takes its file away but
// keeps the bytes: redo brings them back, and closing with "No" to "Save
// changes?" leaves on disk what the last save left there.
TEST_F(UndoLib, UndoOfASavedNewMapKeepsItsFileForRedoAndForClosingWithoutSaving) {
  StartSaved();
  EditKindOf(Form1->ToolButton5);
  New("cave");
  EditKindOf(Form1->ToolButton6);
  Form1->SelectNodeByText("Tarn gate");
  PaintTops(MapNamed("cave"), 1, 6, 3);
  const TFiles saved = Saved();
  const std::string cave = ReadAllBytes(MapsDir() + "cave.map");
  Undo();
  Undo();
  EXPECT_FALSE(QFileInfo::exists(MapsDir() + "cave.map"));
  Redo();
  EXPECT_EQ(ReadAllBytes(MapsDir() + "cave.map"), cave);
  Undo();
  EXPECT_FALSE(QFileInfo::exists(MapsDir() + "cave.map"));
  Dialogs().ExpectMessage(DialogService::No, "Save changes?");
  EXPECT_TRUE(Form1->FormCloseQuery());
  EXPECT_EQ(Changed(saved, Files()), std::vector<std::string>());
}

// A new map never saved: its undo is back at the saved state, and the last
// save left no file there.
TEST_F(UndoLib, UndoOfANewMapNeverSavedLeavesNoFile) {
  StartSaved();
  EditKindOf(Form1->ToolButton5);
  New("cave");
  Undo();
  EXPECT_FALSE(Form1->FModified);
  EXPECT_TRUE(Form1->FormCloseQuery());
  EXPECT_EQ(Changed(Base, Files()), std::vector<std::string>());
}

// Saved with the map, undone, saved again without it: closing with "No"
// after a later edit does not bring the file back.
TEST_F(UndoLib, ASaveAfterTheUndoIsWhatClosingWithoutSavingKeeps) {
  StartSaved();
  EditKindOf(Form1->ToolButton5);
  New("cave");
  Saved();
  Undo();
  const TFiles saved = Saved();
  EXPECT_FALSE(QFileInfo::exists(MapsDir() + "cave.map"));
  EditKindOf(Form1->ToolButton6);
  Form1->SelectNodeByText("Tarn gate");
  PaintTops(MapNamed("Village"), 1, 2, 3);
  Dialogs().ExpectMessage(DialogService::No, "Save changes?");
  EXPECT_TRUE(Form1->FormCloseQuery());
  EXPECT_EQ(Changed(saved, Files()), std::vector<std::string>());
}

// Events made, given code, renamed and removed in the code editor's list are
// steps, the code one step each time the editor stores it: undone all, the
// saved files come back byte for byte; redone all, the edited ones.
TEST_F(UndoLib, CodeEditorEventsAreStepsAndUndoingAllGivesTheSavedFilesBack) {
  StartSaved();
  EditKindOf(Form1->ToolButton5);
  Form1->SelectNodeByText("Village");
  TMap *village = MapNamed("Village");
  ASSERT_EQ(frmCodeEdit->CurrentElement, village);
  auto openEvent = [](const char *name) {
    const QList<QListWidgetItem *> found = frmCodeEdit->ComboBox2->findItems(name, Qt::MatchExactly);
    ASSERT_EQ(found.size(), 1) << name;
    frmCodeEdit->ComboBox2->setCurrentItem(found.front());
    frmCodeEdit->SelectEvent();
  };
  const int start = Form1->FHistory->Stack()->index();

  Dialogs().ExpectInput(true, "onTest", "Name : ");
  frmCodeEdit->ToolButton12Click();
  EXPECT_EQ(frmCodeEdit->CurrentEventName, "onTest");
  EXPECT_EQ(Form1->Undo1->text(), "Undo add event onTest");
  frmCodeEdit->MemoEx1->moveCursor(QTextCursor::End);
  frmCodeEdit->MemoEx1->textCursor().insertText("game.say(1);");
  openEvent("onEnter");
  EXPECT_EQ(village->Events->GetValue("onTest"), "game.say(1);");
  EXPECT_EQ(Form1->Undo1->text(), "Undo change event onTest");

  frmCodeEdit->MemoEx1->moveCursor(QTextCursor::End);
  frmCodeEdit->MemoEx1->textCursor().insertText(" player.heal(2);");
  Dialogs().ExpectInput(true, "onArrive", "Name : ");
  frmCodeEdit->ToolButton14Click();
  EXPECT_LT(village->Events->IndexOfName("onEnter"), 0);
  EXPECT_GE(village->Events->IndexOfName("onArrive"), 0);
  EXPECT_EQ(Form1->Undo1->text(), "Undo rename event onEnter to onArrive");

  openEvent("onTest");
  Dialogs().ExpectMessage(DialogService::Yes, "remove this code");
  frmCodeEdit->ToolButton13Click();
  EXPECT_LT(village->Events->IndexOfName("onTest"), 0);
  EXPECT_EQ(Form1->Undo1->text(), "Undo remove event onTest");

  const TFiles edited = Saved();
  EXPECT_FALSE(Changed(Base, edited).empty());
  const int steps = Form1->FHistory->Stack()->index() - start;
  EXPECT_EQ(steps, 5);  // add, code, code, rename, remove
  for (int i = 0; i < steps; ++i) Undo();
  EXPECT_FALSE(Form1->FHistory->CanUndo());
  EXPECT_EQ(Changed(Base, Saved()), std::vector<std::string>());
  for (int i = 0; i < steps; ++i) Redo();
  EXPECT_EQ(Changed(edited, Saved()), std::vector<std::string>());
}

// Showing elements loads their events into the code editor: no change. Typing
// there is one the history does not hold, also after a save.
TEST_F(UndoLib, OnlyTypedCodeMarksTheProject) {
  StartSaved();
  LibKind(Form1->ToolButton6);
  EditKindOf(Form1->ToolButton5);
  EXPECT_FALSE(Form1->FModified);
  frmCodeEdit->MemoEx1->textCursor().insertText("x");
  EXPECT_TRUE(Form1->FModified);
  ASSERT_TRUE(Form1->SaveProject());
  EXPECT_FALSE(Form1->FModified);
  frmCodeEdit->MemoEx1->textCursor().insertText("y");
  EXPECT_TRUE(Form1->FModified);
}
