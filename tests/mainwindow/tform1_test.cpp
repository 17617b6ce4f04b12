// The main window on the sample project: load driver, kinds and modes, views,
// zoom, wheel, save and the close question.
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QWheelEvent>

#include "editorfixture.h"
#include "mainwindow/tmapcanvas.h"
#include "mainwindow/tpropertiesgrid.h"
#include "platform/registrystore.h"
#include "world/elementkinds.h"
#include "script/codeeditsource.h"
#include "script/tform3.h"
#include "script/tfrmcodeedit.h"
#include "script/tfrmparamedit.h"
#include "startup/tfrmconfig.h"
#include "startup/tfrmlogo.h"
#include "world/tmap.h"

namespace {
// Gathers every item's text in list order, so a combo box's whole list can be compared at once.
// Gives an empty list when the box has no items.
QStringList ComboTexts(const QComboBox *c) {
  QStringList out;
  for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
  return out;
}

// Walks up the parent chain, starting with w itself. True when w or any of its parents is the
// ancestor; false for a null w or once the top-level window is passed.
bool IsInside(const QWidget *w, const QWidget *ancestor) {
  for (; w; w = w->parentWidget())
    if (w == ancestor) return true;
  return false;
}

// Texts of the first column of the top-level nodes only; child nodes are left out.
QStringList TopLevelNodes(const QTreeWidget *t) {
  QStringList out;
  for (int i = 0; i < t->topLevelItemCount(); ++i) out << t->topLevelItem(i)->text(0);
  return out;
}
}  // namespace

TEST_F(EditorOnSample, LoadDriverLeavesTheEditorReadyOnTheProject) {
  StartOnSample();
  // ProjectDir and DataDir keep a trailing slash after the folder paths.
  EXPECT_EQ(ProjectDir, Project() + "/");
  EXPECT_EQ(DataDir, Game() + "/data/");
  EXPECT_FALSE(Form1->FLoadFailed);
  EXPECT_FALSE(frmLogo->isVisible());
  // The map chooser lists the maps sorted, each with its place in Maps.
  EXPECT_EQ(ComboTexts(Form1->ComboBox2), QStringList({"Catacombs", "Tarn", "Village"}));
  // Each item's data is an index into Maps. Looking the map up by it must give back the shown
  // name, which proves that sorting kept names and indices paired.
  for (int i = 0; i < Form1->ComboBox2->count(); ++i)
    EXPECT_EQ(Maps->Map(Form1->ComboBox2->itemData(i).toInt())->Name, Form1->ComboBox2->itemText(i).toStdString());
  // Kind 0 in Edit mode: the browser lists the maps and shows the first one.
  EXPECT_EQ(EditKind, 0);
  ASSERT_NE(Form1->FMap, nullptr);
  EXPECT_EQ(Form1->FMap->Name, "Catacombs");
  EXPECT_EQ(Form1->ComboBox2->currentText(), "Catacombs");
  // 39 pixels per cell is 13 times 3, the same per-cell width the zoom test checks as 13 ×
  // MapZoom.
  EXPECT_EQ(Form1->Image1->size(), QSize(Form1->FMap->SizeX * 39, Form1->FMap->SizeY * 39));
  // The grid is bound to the shown map's own parameter list, not to a copy.
  EXPECT_EQ(Form1->FParams, Form1->FMap->Params.get());
  EXPECT_GT(Form1->tblMain.RecordCount(), 0);
  // The code editor is docked, its completion list floats over the right part.
  EXPECT_TRUE(IsInside(frmCodeEdit->MemoEx1, Form1->Panel11));
  EXPECT_EQ(frmCodeEdit->Panel2->parentWidget(), Form1->Panel9);
  EXPECT_EQ(frmCodeEdit->CurrentElement, Form1->FMap);
  // The palette swatches exist for Lib mode; the help index is loaded.
  EXPECT_EQ(Form1->FPaletteButtons->buttons().size(), 34);
  EXPECT_FALSE(Form3->Catalogue().Entries().empty());
  EXPECT_EQ(Form1->FStatusMap->text(), "Catacombs");
  EXPECT_EQ(Form1->FStatusMode->text(), "Edit mode");
}

TEST_F(EditorOnSample, RelativeHelpFolderIsFoundBesideTheProgram) {
  // The current folder has no zq7lang: a start from the desktop.
  const QString before = QDir::currentPath();
  QTemporaryDir elsewhere;
  QDir::setCurrent(elsewhere.path());
  StartOnSample();
  QDir::setCurrent(before);
  EXPECT_TRUE(Form3->HelpFolder().startsWith(Game() + "/zq7lang"));
  EXPECT_FALSE(Form3->Catalogue().Entries().empty());
}

TEST_F(EditorOnSample, HelpPagesPlacedBesideTheBuiltProgramsAreFoundFromAnyFolder) {
  // The programs as the build leaves them, started from a folder of the user's,
  // on a game without help pages of its own (those would come first).
  SetProgramDir(QString());
  QDir(Game() + "/zq7lang").removeRecursively();
  const QString before = QDir::currentPath();
  QTemporaryDir elsewhere;
  QDir::setCurrent(elsewhere.path());
  StartOnSample();
  QDir::setCurrent(before);
  EXPECT_EQ(QDir::cleanPath(Form3->HelpFolder()), QDir::cleanPath(QCoreApplication::applicationDirPath() + "/zq7lang"));
  EXPECT_FALSE(Form3->Catalogue().Entries().empty());
  EXPECT_FALSE(Form1->StatusBar1->currentMessage().contains("help not found"));
}

TEST_F(EditorOnSample, MissingHelpFolderIsNamedInTheStatusBar) {
  const QString before = QDir::currentPath();
  QTemporaryDir elsewhere;
  QDir::setCurrent(elsewhere.path());
  // "/doc=nohelp" names a help folder that exists in none of the searched places.
  Start({"/doc=nohelp", Project()});
  QDir::setCurrent(before);
  ASSERT_TRUE(Form1->FReady);
  const QString message = Form1->StatusBar1->currentMessage();
  EXPECT_TRUE(message.startsWith("Script language help not found: no folder nohelp in ")) << message.toStdString();
  // Every place it was looked for: the current folder, the program's, the installed data.
  EXPECT_TRUE(message.contains(QDir::cleanPath(elsewhere.path()))) << message.toStdString();
  EXPECT_TRUE(message.contains(QDir::cleanPath(Game()))) << message.toStdString();
  // The message also names the option, so the user learns how to point the editor somewhere else.
  EXPECT_TRUE(message.contains("/doc=")) << message.toStdString();
  // Said once: the grid's own messages follow.
  Form1->XDBGrid1->setFocus();
  Form1->tblMain.Next();
  EXPECT_FALSE(Form1->StatusBar1->currentMessage().startsWith("Script language help")) ;
}

TEST_F(EditorOnSample, KindChangeFollowsKindAndMode) {
  StartOnSample();
  const int listSizes[] = {Maps->Count(), Walls->Count(), Floors->Count(), Ceilings->Count(),
                           Objects->Count(), ItemDefs->Count(), MonsterDefs->Count()};
  // Mode 0 is Edit and mode 2 is Lib. Each mode is walked through kinds 0 to 7.
  for (int mode : {0, 2}) {
    // The menu entry toggles the mode, so it is triggered only when the current mode differs from
    // the wanted one. The ASSERT stops the loop if the toggle did not take.
    if ((EditorMode == TEditorMode::Lib) != (mode == 2)) Form1->LibEditmode1->trigger();
    ASSERT_EQ(int(EditorMode), mode);
    for (int kind = 0; kind <= 7; ++kind) {
      SCOPED_TRACE("mode " + std::to_string(mode) + " kind " + std::to_string(kind));
      Form1->FKindButtons->button(kind)->click();
      EXPECT_EQ(EditKind, kind);
      EXPECT_EQ(Form1->ComboBox1->currentIndex(), kind);
      EXPECT_TRUE(Form1->FKindActions[size_t(kind)]->isChecked());
      EXPECT_TRUE(Form1->FKindButtons->button(kind)->isChecked());
      // New, remove and rename are always enabled in Lib mode. In Edit mode they are enabled only
      // for maps (0) and NPCs (7). For example, mode 0 with kind 3 gives false.
      const bool manage = mode == 2 || kind == 0 || kind == 7;
      EXPECT_EQ(Form1->ToolButton13->isEnabled(), manage);
      EXPECT_EQ(Form1->ToolButton14->isEnabled(), manage);
      EXPECT_EQ(Form1->ToolButton15->isEnabled(), manage);
      EXPECT_EQ(Form1->Image2->isHidden(), kind == 7 && mode == 0);  // NPC definitions have pictures
      // The element list shows only for kinds 5 and 6 in Edit mode, and the panel heading changes
      // together with it.
      EXPECT_EQ(Form1->ListBox2->isHidden(), !(mode == 0 && (kind == 5 || kind == 6)));
      EXPECT_EQ(Form1->Panel12->text(), mode == 0 && (kind == 5 || kind == 6) ? " Elements" : " Image");
      EXPECT_EQ(Form1->ToolBar4->isHidden(), mode == 0);
      EXPECT_EQ(Form1->TreeView1->dragEnabled(), mode == 0 && kind >= 5);
      // "__ Clear __" empties a layer: only for the layer kinds in Edit mode.
      const bool clear = TopLevelNodes(Form1->TreeView1).contains("__ Clear __");
      EXPECT_EQ(clear, mode == 0 && kind >= 1 && kind <= 4);
      // Kind 7 has no count, since listSizes holds seven entries for kinds 0..6. Only nodes with
      // an index of 0 or more are counted, so entries such as "__ Clear __" are left out.
      if (kind <= 6) {
        int elements = 0;
        for (QTreeWidgetItemIterator it(Form1->TreeView1); *it; ++it)
          if (TForm1::NodeIndex(*it) >= 0) ++elements;
        EXPECT_EQ(elements, listSizes[kind]);
      }
    }
  }
}

TEST_F(EditorOnSample, MenuEntriesAndButtonsSelectTheSameKind) {
  StartOnSample();
  // Menu entries are not in kind order: each is bound to its own kind.
  const struct {
    const char *caption;
    int kind;
  } entries[] = {{"&Map", 0},     {"&Walls", 1}, {"&Ceilings", 3},  {"&Floors", 2},
                 {"&Items", 5},   {"&Objects", 4}, {"Mon&sters", 6}, {"&NPC", 7}};
  for (const auto &e : entries) {
    QAction *a = Form1->FKindActions[size_t(e.kind)];
    EXPECT_EQ(a->text(), e.caption);
    a->trigger();
    EXPECT_EQ(EditKind, e.kind) << e.caption;
    EXPECT_TRUE(Form1->FKindButtons->button(e.kind)->isChecked()) << e.caption;
  }
  // Clicking a toolbar button must also check the menu entry of the same kind, here kind 2.
  Form1->ToolButton7->click();
  EXPECT_TRUE(Form1->FKindActions[2]->isChecked());
  EXPECT_EQ(Form1->FKindActions[2]->shortcut(), QKeySequence("Alt+F"));
}

TEST_F(EditorOnSample, EachKindSelectsAgainWhatWasSelectedLast) {
  StartOnSample();
  Form1->ToolButton6->click();
  Form1->SelectNodeByText("Mossy wall");
  EXPECT_EQ(Form1->TreeView1->currentItem()->text(0), "Mossy wall");
  // Switching to another kind and back must select again the node chosen before.
  Form1->ToolButton10->click();
  Form1->ToolButton6->click();
  ASSERT_NE(Form1->TreeView1->currentItem(), nullptr);
  EXPECT_EQ(Form1->TreeView1->currentItem()->text(0), "Mossy wall");
}

TEST_F(EditorOnSample, LibButtonAndMenuEntryShareOneState) {
  StartOnSample();
  // The toolbar button and the menu entry must show the same mode in both directions, together
  // with the label, the toolbar and the status text that follow the mode.
  Form1->ToolButton16->click();
  EXPECT_EQ(EditorMode, TEditorMode::Lib);
  EXPECT_TRUE(Form1->LibEditmode1->isChecked());
  EXPECT_EQ(Form1->ToolButton5->text(), "Game");
  EXPECT_FALSE(Form1->ToolBar4->isHidden());
  EXPECT_EQ(Form1->FStatusMode->text(), "Lib mode");
  Form1->LibEditmode1->trigger();
  EXPECT_EQ(EditorMode, TEditorMode::Edit);
  EXPECT_FALSE(Form1->ToolButton16->isChecked());
  EXPECT_EQ(Form1->ToolButton5->text(), "Maps");
  EXPECT_TRUE(Form1->ToolBar4->isHidden());
  EXPECT_EQ(Form1->LibEditmode1->shortcut(), QKeySequence(Qt::Key_F5));
}

TEST_F(EditorOnSample, LibModeSizesTheCanvasToThePattern) {
  StartOnSample();
  Form1->ToolButton6->click();
  Form1->ToolButton16->click();
  Form1->SelectNodeByText("Stone wall");
  int w = 0, h = 0;
  ASSERT_NE(Form1->FCurrent, nullptr);
  Form1->FCurrent->GetPatternSize(w, h);
  // The change handler is called directly, so the canvas is redrawn for the element just selected.
  Form1->ComboBox1Change();
  // In Lib mode the canvas is the element's pattern size times 6 on each side.
  EXPECT_EQ(Form1->Image1->size(), QSize(w * 6, h * 6));
  // Shared elements are read-only in Lib mode.
  EXPECT_FALSE(Form1->ToolButton1->isEnabled());
}

TEST_F(EditorOnSample, LibraryOnlyRunNeverLeavesLibMode) {
  // "/game=" pointing at the game's data folder starts a run that edits only the shared library,
  // beginning on kind 1.
  Start({"/game=" + Game() + "/data/"});
  ASSERT_TRUE(Form1->FReady);
  EXPECT_EQ(EditorMode, TEditorMode::Lib);
  EXPECT_EQ(EditKind, 1);
  EXPECT_FALSE(LoadingShared);
  EXPECT_TRUE(Form1->ToolButton5->isHidden());
  EXPECT_TRUE(Form1->ToolButton16->isHidden());
  EXPECT_TRUE(Form1->ToolButton6->isChecked());
  // Neither the mode entry nor "&Map" can bring up Edit mode or the maps.
  Form1->LibEditmode1->trigger();
  Form1->FKindActions[0]->trigger();
  Form1->SelectKind(0);
  EXPECT_EQ(EditorMode, TEditorMode::Lib);
  EXPECT_EQ(EditKind, 1);
  // The shared walls are the data being edited.
  EXPECT_FALSE(Walls->Item(0)->Shared);
  Form1->SelectNodeByText(ToDisplay(Walls->Item(0)->Name));
  EXPECT_TRUE(Form1->ToolButton1->isEnabled());
}

TEST_F(EditorOnSample, LibraryOnlyStartOnAProjectFolderIsRefused) {
  // A snapshot of every file before the start. An empty Changed list afterwards proves the refused
  // start wrote nothing.
  const auto before = Files();
  dialogs->Expect({DialogService::Message, DialogService::Ok, true, {}, {}, "is not the game's data folder"});
  Start({"/game=" + Project() + "/"});
  EXPECT_TRUE(Form1->FLoadFailed);
  EXPECT_FALSE(Form1->isVisible());
  EXPECT_FALSE(Walls);
  EXPECT_TRUE(Changed(Files(), before).empty()) << testing::PrintToString(Changed(Files(), before));
}

TEST_F(EditorOnSample, DamagedLibraryStopsTheLoadAndNothingIsWritten) {
  // A colour that is no number breaks the project's palette file.
  WriteAllBytes(Project() + "/def/mapColors.zq7", Bytes("12[AB]blue[AB]"));
  const auto before = Files();
  dialogs->Expect({DialogService::Message, DialogService::Ok, true, {}, {}, "blue"});
  Start({Project()});
  EXPECT_TRUE(Form1->FLoadFailed);
  EXPECT_FALSE(Form1->FReady);
  EXPECT_FALSE(frmLogo->isVisible());
  EXPECT_FALSE(Form1->isVisible());
  ASSERT_FALSE(DialogService::instance().Log().empty());
  EXPECT_EQ(DialogService::instance().Log().back().caption, "Tarnvale game editor");
  EXPECT_EQ(DialogService::instance().Log().back().icon, DialogService::Stop);
  // Save stays refused, whatever asks for it.
  dialogs->ExpectMessage(DialogService::Ok, "not loaded completely");
  EXPECT_FALSE(Form1->SaveProject());
  EXPECT_TRUE(Changed(Files(), before).empty()) << testing::PrintToString(Changed(Files(), before));
}

TEST_F(EditorOnSample, ViewsAndTheCodeMapSwitch) {
  StartOnSample();
  // Index 1 is the code view: the map panel is hidden and the code panel is shown.
  Form1->TabSet1->setCurrentIndex(1);
  EXPECT_TRUE(Form1->Panel10->isHidden());
  EXPECT_FALSE(Form1->Panel11->isHidden());
  // Code-map switches between Visual (0) and Code (1). Both mode (2) is reached only through its
  // own entry.
  Form1->Codemap1->trigger();  // from Code edit to Visual
  EXPECT_EQ(Form1->TabSet1->currentIndex(), 0);
  Form1->Codemap1->trigger();
  EXPECT_EQ(Form1->TabSet1->currentIndex(), 1);
  Form1->Bothmode1->trigger();
  EXPECT_EQ(Form1->TabSet1->currentIndex(), 2);
  // Before the splitter was ever moved, map and code share the height.
  ASSERT_EQ(Form1->FCodeEditHeight, 0);
  EXPECT_NEAR(Form1->Splitter4->sizes().value(0), Form1->Splitter4->sizes().value(1), 2);
  EXPECT_FALSE(Form1->Panel10->isHidden());
  EXPECT_FALSE(Form1->Panel11->isHidden());
  // In "Both", the focus decides: not in the source editor gives Visual.
  Form1->TreeView1->setFocus();
  Form1->Codemap1->trigger();
  EXPECT_EQ(Form1->TabSet1->currentIndex(), 0);
  const QList<QKeySequence> keys = Form1->Codemap1->shortcuts();
  EXPECT_TRUE(keys.contains(QKeySequence(Qt::ALT | Qt::Key_Return)));
  EXPECT_TRUE(keys.contains(QKeySequence(Qt::ALT | Qt::Key_Enter)));
  EXPECT_EQ(Form1->Bothmode1->shortcut(), QKeySequence(Qt::Key_F10));
}

TEST_F(EditorOnSample, ZoomBoundsEntriesAndCanvas) {
  StartOnSample();
  const int sx = Form1->FMap->SizeX;
  const struct {
    QAction *action;
    int expect;
  } steps[] = {{Form1->FZoomActions[5], 6}, {Form1->Increase1, 6}, {Form1->Decrease1, 5},
               {Form1->FZoomActions[0], 1}, {Form1->Decrease1, 1}, {Form1->Increase1, 2}};
  for (const auto &s : steps) {
    s.action->trigger();
    EXPECT_EQ(Form1->SpinEdit1->value(), s.expect) << s.action->text().toStdString();
    EXPECT_EQ(MapZoom, s.expect);
    EXPECT_TRUE(Form1->FZoomActions[size_t(s.expect - 1)]->isChecked());
    EXPECT_EQ(Form1->Image1->width(), sx * 13 * s.expect);
  }
  // The zoom was left at 2, so '+' gives 3 and '-' gives 2 again.
  Form1->FormKeyPress('+');
  EXPECT_EQ(MapZoom, 3);
  Form1->FormKeyPress('-');
  EXPECT_EQ(MapZoom, 2);
  EXPECT_EQ(Form1->Increase1->shortcut(), QKeySequence("Ctrl+9"));
  EXPECT_EQ(Form1->Decrease1->shortcut(), QKeySequence("Ctrl+0"));
  // Entries 1..6 carry the shortcuts Ctrl+1 to Ctrl+6.
  for (int z = 1; z <= 6; ++z)
    EXPECT_EQ(Form1->FZoomActions[size_t(z - 1)]->shortcut(), QKeySequence(QString("Ctrl+%1").arg(z)));
}

TEST_F(EditorOnSample, WheelStepsThroughTheMapsInEditModeOnly) {
  StartOnSample();
  // Selects Tarn at index 1 and applies the change.
  Form1->ComboBox2->setCurrentIndex(1);
  Form1->ComboBox2Change();
  ASSERT_EQ(Form1->FMap->Name, "Tarn");
  // Small touchpad deltas add up to one step.
  Form1->FormMouseWheel(40);
  Form1->FormMouseWheel(40);
  EXPECT_EQ(Form1->FMap->Name, "Tarn");
  Form1->FormMouseWheel(40);
  EXPECT_EQ(Form1->FMap->Name, "Catacombs");
  // At index 0 a further step up has nowhere to go.
  Form1->FormMouseWheel(120);  // at the top: nothing moves
  EXPECT_EQ(Form1->ComboBox2->currentIndex(), 0);
  // -240 is two steps down: Catacombs, then Tarn, then Village.
  Form1->FormMouseWheel(-240);
  EXPECT_EQ(Form1->FMap->Name, "Village");
  // A horizontal turn over the canvas is swallowed and changes nothing.
  QWheelEvent sideways(QPointF(5, 5), Form1->Image1->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(120, 0),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(Form1->Image1, &sideways);
  EXPECT_EQ(Form1->FMap->Name, "Village");
  // A vertical turn over the canvas does step the maps: one step up, from Village back to Tarn.
  QWheelEvent up(QPointF(5, 5), Form1->Image1->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                 Qt::NoModifier, Qt::NoScrollPhase, false);
  QApplication::sendEvent(Form1->Image1, &up);
  EXPECT_EQ(Form1->FMap->Name, "Tarn");
  // Lib mode leaves the map chooser alone.
  Form1->ToolButton16->click();
  Form1->FormMouseWheel(-120);
  EXPECT_EQ(Form1->ComboBox2->currentText(), "Tarn");
}

TEST_F(EditorOnSample, WheelScrollsTheMapAndCtrlWheelZoomsWhenConfigured) {
  StartOnSample();
  // Off by default: the wheel steps through the maps.
  EXPECT_FALSE(frmConfig->WheelScrollsMap());
  frmConfig->CheckBox5->setChecked(true);
  Form1->ApplyConfiguration();
  // A small window makes the map taller than its view, so there is a range to scroll.
  Form1->resize(700, 500);
  QApplication::processEvents();
  const QString map = Form1->ComboBox2->currentText();
  QScrollBar *bar = Form1->ScrollBox2->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0) << "the map fits: nothing to scroll";
  bar->setValue(0);
  // Sends one wheel event at (5, 5) inside the given widget, with a vertical delta of dy.
  auto wheel = [](QWidget *over, int dy, Qt::KeyboardModifiers mods) {
    QWheelEvent e(QPointF(5, 5), over->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, dy), Qt::NoButton, mods,
                  Qt::NoScrollPhase, false);
    QApplication::sendEvent(over, &e);
  };
  // Towards the user: down the map. (A wheel turn over the canvas reaches the
  // scroll area's view by propagation, which Qt gives only to the system's events.)
  wheel(Form1->ScrollBox2->viewport(), -120, Qt::NoModifier);
  EXPECT_GT(bar->value(), 0);
  EXPECT_EQ(Form1->ComboBox2->currentText(), map);
  const int zoom = MapZoom;
  // Ctrl with the wheel away from the user zooms in by one step, and towards the user zooms back
  // out. The map itself stays.
  wheel(Form1->Image1, 120, Qt::ControlModifier);
  EXPECT_EQ(MapZoom, zoom + 1);
  wheel(Form1->Image1, -120, Qt::ControlModifier);
  EXPECT_EQ(MapZoom, zoom);
  // Elsewhere the wheel is the widget's own: the map stays.
  wheel(Form1->TreeView1->viewport(), -120, Qt::NoModifier);
  wheel(Form1->TreeView1->viewport(), -120, Qt::ControlModifier);
  EXPECT_EQ(Form1->ComboBox2->currentText(), map);
  EXPECT_EQ(MapZoom, zoom);
  // Switched off again, the map chooser follows the wheel as before.
  frmConfig->CheckBox5->setChecked(false);
  Form1->ApplyConfiguration();
  // With the setting off, a plain turn over the canvas steps through the maps again.
  wheel(Form1->Image1, -120, Qt::NoModifier);
  EXPECT_NE(Form1->ComboBox2->currentText(), map);
}

TEST_F(EditorOnSample, SaveRightAfterTheStartChangesNoByte) {
  StartOnSample();
  const auto before = Files();
  // Modification times are kept as well, so a rewrite with the same bytes would also be caught.
  std::map<QString, QDateTime> dates;
  for (const auto &f : before) dates[f.first] = QFileInfo(f.first).lastModified();
  // Showing the first map filled the grid, which changes nothing: closing asks nothing.
  EXPECT_FALSE(Form1->FModified);
  // True means the window may close without asking; no dialog is expected here.
  EXPECT_TRUE(Form1->FormCloseQuery());
  EXPECT_TRUE(Form1->SaveProject());
  EXPECT_FALSE(Form1->FModified);
  EXPECT_FALSE(frmLogo->isVisible());
  EXPECT_TRUE(Changed(Files(), before).empty()) << testing::PrintToString(Changed(Files(), before));
  for (const auto &d : dates) EXPECT_EQ(QFileInfo(d.first).lastModified(), d.second) << d.first.toStdString();
  // Ctrl+S is the menu entry's.
  EXPECT_EQ(Form1->Save1->shortcut(), QKeySequence("Ctrl+S"));
}

TEST_F(EditorOnSample, SaveWritesWhatWasChanged) {
  StartOnSample();
  TMap *map = Form1->FMap;
  // A change made directly in the map needs Modified set, or the save would skip it.
  map->CellRef(0, 0).Floor = 1;
  map->Modified = true;
  // A value typed into the grid reaches the map at the save.
  ASSERT_TRUE(Form1->tblMain.LocateName("title"));
  Form1->tblMain.Edit();
  Form1->tblMain.SetValue("Deep catacombs");
  ASSERT_TRUE(Form1->tblMain.Post());
  ASSERT_TRUE(Form1->SaveProject());
  // The saved file reads back with both changes.
  auto again = TMap::CreateFromFile(map->Name + ".map", Maps.get());
  EXPECT_EQ(again->Cell(0, 0).Floor, 1);
  EXPECT_EQ(again->Params->GetValue("title"), "Deep catacombs");
}

TEST_F(EditorOnSample, CloseQuestionAnswers) {
  StartOnSample();
  const auto before = Files();
  ASSERT_TRUE(Form1->tblMain.LocateName("title"));
  Form1->tblMain.Edit();
  Form1->tblMain.SetValue("Deep catacombs");
  ASSERT_TRUE(Form1->tblMain.Post());
  ASSERT_TRUE(Form1->FModified);
  // Cancel keeps the window open. No then closes it without saving, so no file may change.
  dialogs->ExpectMessage(DialogService::Cancel, "Save changes?");
  Form1->Exit1->trigger();
  EXPECT_TRUE(Form1->isVisible());
  dialogs->ExpectMessage(DialogService::No, "Save changes?");
  Form1->close();
  EXPECT_FALSE(Form1->isVisible());
  EXPECT_TRUE(Changed(Files(), before).empty()) << testing::PrintToString(Changed(Files(), before));
  EXPECT_EQ(DialogService::instance().Log().back().icon, DialogService::Confirmation);
  EXPECT_EQ(Form1->Exit1->shortcut(), QKeySequence("Alt+X"));
}

TEST_F(EditorOnSample, CloseWithYesSavesAndAFailedSaveKeepsTheWindow) {
  StartOnSample();
  Form1->FMap->CellRef(1, 1).Floor = 2;
  Form1->FMap->Modified = true;
  Form1->FModified = true;
  // A folder in the way of a file makes the save fail.
  const QString names = Project() + "/def/names.zq7";
  ASSERT_TRUE(QFile::remove(names));
  ASSERT_TRUE(QDir().mkpath(names));
  // Yes starts a save. Its failure is reported naming the file, and the window stays open with the
  // changes still marked.
  dialogs->ExpectMessage(DialogService::Yes, "Save changes?");
  dialogs->ExpectMessage(DialogService::Ok, "names.zq7");
  Form1->close();
  EXPECT_TRUE(Form1->isVisible());
  EXPECT_TRUE(Form1->FModified);
  EXPECT_FALSE(frmLogo->isVisible());
  EXPECT_EQ(DialogService::instance().Log().back().icon, DialogService::Stop);
  // With the way clear, Yes saves and closes.
  ASSERT_TRUE(QDir().rmdir(names));
  dialogs->ExpectMessage(DialogService::Yes, "Save changes?");
  Form1->close();
  EXPECT_FALSE(Form1->isVisible());
  EXPECT_FALSE(Form1->FModified);
  EXPECT_TRUE(QFileInfo(names).isFile());
}

TEST_F(EditorOnSample, GameParamsEditsMarkTheProjectModified) {
  StartOnSample();
  ASSERT_TRUE(GameParams && GameParams->Count() > 0);
  // Queues a callback at 0 ms that runs once the modal dialog's event loop has started. With
  // change it edits the first parameter; either way it closes the dialog as accepted.
  auto runDialog = [](bool change) {
    QTimer::singleShot(0, frmParamEdit, [change] {
      if (change) {
        frmParamEdit->tblMain.First();
        frmParamEdit->tblMain.Edit();
        frmParamEdit->tblMain.SetValue("changed");
        frmParamEdit->tblMain.Post();
      }
      frmParamEdit->done(QDialog::Accepted);
    });
  };
  Form1->FModified = false;
  runDialog(false);
  // Accepting the dialog without an edit must leave the project unmodified.
  Form1->ToolButton18->click();
  EXPECT_FALSE(Form1->FModified);
  EXPECT_EQ(frmParamEdit->windowTitle(), "Game parameters");
  runDialog(true);
  // The menu entry opens the same dialog, and an edit made in it must mark the project modified.
  Form1->Namesedit1->trigger();
  EXPECT_TRUE(Form1->FModified);
}

TEST_F(EditorOnSample, EveryCommandHasANameForScreenReaders) {
  StartOnSample();
  for (QToolButton *b : Form1->findChildren<QToolButton *>()) {
    // Only tool buttons that have an object name and are not hidden are checked.
    if (b->objectName().isEmpty() || b->isHidden()) continue;
    EXPECT_FALSE(b->accessibleName().isEmpty()) << b->objectName().toStdString();
    EXPECT_FALSE(b->toolTip().isEmpty()) << b->objectName().toStdString();
  }
}

TEST_F(EditorOnSample, BrowserAndGridButtonsNameWhatTheyActOn) {
  StartOnSample();
  const struct {
    int kind;
    bool lib;
    const char *what;
  } cases[] = {{kiMaps, false, "map"},
               {kiWalls, true, "wall"},
               {kiFloors, true, "floor"},
               {kiCeilings, true, "ceiling"},
               {kiObjects, true, "object"},
               {kiItems, true, "item definition"},
               {kiMonsters, true, "monster definition"},
               {kiNPCs, true, "NPC definition"},
               {kiNPCs, false, "NPC"}};
  // Lib mode is toggled only when it differs from the case. kiNPCs appears twice: "NPC definition"
  // in Lib mode, "NPC" in Edit mode.
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    if (Form1->LibEditmode1->isChecked() != c.lib) Form1->LibEditmode1->trigger();
    Form1->SelectKind(c.kind);
    EXPECT_EQ(Form1->ToolButton13->accessibleName(), QString("New %1").arg(c.what));
    EXPECT_EQ(Form1->ToolButton14->accessibleName(), QString("Remove %1").arg(c.what));
    EXPECT_EQ(Form1->ToolButton15->accessibleName(), QString("Rename %1").arg(c.what));
    EXPECT_EQ(Form1->ToolButton15->toolTip(), Form1->ToolButton15->accessibleName());
  }
  EXPECT_EQ(Form1->ToolButton1->accessibleName(), "Add property");
  EXPECT_EQ(Form1->ToolButton2->accessibleName(), "Remove property");
  EXPECT_EQ(Form1->ToolButton4->accessibleName(), "Rename property");
  // Switching the property tabs to index 1 turns the property buttons into event buttons.
  Form1->TabControl1Change(1);
  EXPECT_EQ(Form1->ToolButton1->accessibleName(), "Add event");
}

TEST_F(EditorOnSample, ZoomInLibModeKeepsTheElementAndRedrawsItsPattern) {
  StartOnSample();
  Form1->LibEditmode1->trigger();
  Form1->SelectKind(kiWalls);
  Form1->SelectNodeByText("Wooden door");
  TListedItem *door = Walls->Item(Walls->IndexOfName("Wooden door"));
  ASSERT_EQ(Form1->FCurrent, door);
  const QSize pattern = Form1->Image1->size();
  // Neither zooming in, setting zoom 1 nor zooming out may change the selected element or the size
  // of its drawn pattern.
  for (QAction *a : {Form1->Increase1, Form1->FZoomActions[0], Form1->Decrease1}) {
    a->trigger();
    EXPECT_EQ(Form1->FCurrent, door);
    EXPECT_EQ(Form1->FEdited, door);
    EXPECT_EQ(frmCodeEdit->CurrentElement, door);
    EXPECT_EQ(Form1->TreeView1->currentItem()->text(0), "Wooden door");
    EXPECT_EQ(Form1->Image1->size(), pattern);
  }
  // Back in Edit mode the map takes the zoom.
  Form1->LibEditmode1->trigger();
  // Back in Edit mode the canvas follows 13 × MapZoom per cell again.
  EXPECT_EQ(Form1->Image1->width(), Form1->FMap->SizeX * 13 * MapZoom);
}

TEST_F(EditorOnSample, PlusAndMinusZoomUnlessTheFocusTakesText) {
  StartOnSample();
  Form1->activateWindow();
  QApplication::setActiveWindow(Form1);
  // Focuses the widget and sends it a '+' or '-' key press. The event goes to the widget that
  // really took the focus, or to w when no widget has it.
  auto type = [](QWidget *w, const QString &text) {
    w->setFocus(Qt::OtherFocusReason);
    QKeyEvent press(QEvent::KeyPress, text == "+" ? Qt::Key_Plus : Qt::Key_Minus, Qt::NoModifier, text);
    QApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : w, &press);
  };
  const struct {
    const char *where;
    QWidget *widget;
    bool zooms;
  } cases[] = {{"browser", Form1->TreeView1, true},
               {"grid", Form1->XDBGrid1, true},
               {"map chooser", Form1->ComboBox2, true},
               {"filter", Form1->EditFilter, false},
               {"zoom box", Form1->SpinEdit1, false},
               {"code editor", frmCodeEdit->MemoEx1, false}};
  // Both view keeps the code editor shown, so it can take the focus.
  if (Form1->TabSet1->currentIndex() != 2) Form1->Bothmode1Click();
  for (const auto &c : cases) {
    SCOPED_TRACE(c.where);
    // Zoom starts at 3 for each case. A widget that zooms goes to 4 after '+' and to 2 after two
    // '-'; a text widget leaves it at 3.
    Form1->SpinEdit1->setValue(3);
    const std::string code = frmCodeEdit->MemoEx1->toPlainText().toStdString();
    type(c.widget, "+");
    ASSERT_EQ(QApplication::focusWidget() != nullptr, true);
    EXPECT_EQ(MapZoom, c.zooms ? 4 : 3);
    type(c.widget, "-");
    type(c.widget, "-");
    EXPECT_EQ(MapZoom, c.zooms ? 2 : 3);
  }
  // An open cell editor takes the characters too.
  Form1->SpinEdit1->setValue(3);
  Form1->XDBGrid1->setFocus();
  int row = 0;
  while (row < Form1->tblMain.RecordCount() && Form1->tblMain.ShownRow(row).name.rfind('+', 0) == 0) ++row;
  ASSERT_LT(row, Form1->tblMain.RecordCount());
  const QModelIndex value = Form1->GridModel->index(row, 1);
  Form1->XDBGrid1->setCurrentIndex(value);
  // Opening the cell editor moves the focus into it, so the ASSERT checks that the focus has left
  // the grid itself.
  Form1->XDBGrid1->edit(value);
  QWidget *editor = QApplication::focusWidget();
  ASSERT_NE(editor, Form1->XDBGrid1);
  QKeyEvent minus(QEvent::KeyPress, Qt::Key_Minus, Qt::NoModifier, "-");
  QApplication::sendEvent(editor, &minus);
  EXPECT_EQ(MapZoom, 3);
  // Escape closes the cell editor without keeping the typed '-'.
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(editor, &escape);
}

TEST(ZoomMenu, TheStoredZoomIsTickedFromTheStart) {
  // "" writes nothing, so the default of 3 must be ticked. "3" and "5" are written to the store
  // first.
  for (const char *stored : {"", "3", "5"}) {
    SCOPED_TRACE(stored);
    TempRegistry reg;
    // Reset before each form, so a zoom read during the previous iteration cannot carry over.
    MapZoom = 3;
    if (*stored) RegistryStore().WriteString("zq7editor", "zoom", stored);
    TForm1 form;
    const int zoom = *stored ? QString(stored).toInt() : 3;
    // The tick is checked right after the form is built, before any show or load.
    EXPECT_TRUE(form.FZoomActions[size_t(zoom - 1)]->isChecked());
  }
}
