// The properties grid on the sample project: fill and write-back at each place,
// groups, read-only rules, checks, Add/Rename/Remove and the values that act on
// the rest of the window.
#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QLineEdit>
#include <QFontMetrics>
#include <QHeaderView>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include "defs/fields.h"
#include "editorfixture.h"
#include "mainwindow/tmapcanvas.h"
#include "mainwindow/tpropertiesgrid.h"
#include "platform/registrystore.h"
#include "platform/textcodec.h"
#include "script/codeeditsource.h"
#include "script/tfrmcodeedit.h"
#include "world/elementkinds.h"
#include "world/tmap.h"

namespace {

class Grid : public EditorOnSample {
protected:
  void StartGrid() {
    StartOnSample();
    map = Form1->FMap;
    ASSERT_NE(map, nullptr);
    // The expanded edit window is modal: tests answer for it.
    Form1->FExpandedEdit = [this](const QString &text, bool readOnly) {
      expandedShown = text;
      expandedReadOnly = readOnly;
      return expandedAnswer.isNull() ? text : expandedAnswer;
    };
  }
  void ShowMapAt(const std::string &suffix) { Form1->ShowParameters(map->Params.get(), map->Events.get(), suffix); }
  // Shows some other list, which writes the table back (a selection change).
  void ShowOther() {
    TListedItem *wall = Walls->Item(0);
    Form1->ShowParameters(wall->Params.get(), wall->Events.get(), std::string());
  }
  TPropertiesTable &T() { return Form1->tblMain; }
  bool Has(const std::string &name) {
    for (int i = 0; i < T().RecordCount(); ++i)
      if (T().VisibleRow(i).name == name) return true;
    return false;
  }
  int RowOf(const std::string &name) {
    for (int i = 0; i < T().RecordCount(); ++i)
      if (T().ShownRow(i).name == name) return i;
    return -1;
  }
  // Types a value into the grid's value cell of a row, as the cell editor commits it.
  void Type(const std::string &name, const QString &value) {
    const int row = RowOf(name);
    ASSERT_GE(row, 0) << name;
    ASSERT_TRUE(T().SetRecNo(row));
    ASSERT_TRUE(Form1->GridModel->setData(Form1->GridModel->index(row, 1), value));
  }

  // The line of the cell editor open on `cell` (itself or inside its "..." editor).
  QLineEdit *EditorLine(const QModelIndex &cell) const {
    QWidget *editor = Form1->XDBGrid1->indexWidget(cell);
    if (auto *line = qobject_cast<QLineEdit *>(editor)) return line;
    return editor ? editor->findChild<QLineEdit *>() : nullptr;
  }

  TMap *map = nullptr;
  QString expandedShown, expandedAnswer;
  bool expandedReadOnly = false;
};

bool NoHiddenNamesStored(const TParList &list) {
  for (int i = 0; i < list.Count(); ++i) {
    const std::string &n = list.Items(i)->Name;
    if (n.empty() || n[0] == '#' || n[0] == '+') return false;
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------- places

struct PlaceCase {
  const char *suffix;
  const char *row;        // a row typed into at that place
  const char *stored;     // the name the map list keeps it under
  const char *definedRow; // a defined row whose editor comes from the place's key
  TValueEditor::Kind editor;
};

class GridPlaces : public Grid, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(GridPlaces, FillAndWriteBackKeepTheListAsTheTableLeftIt) {
  StartGrid();
  const PlaceCase c = GetParam();
  ShowMapAt(c.suffix);
  EXPECT_EQ(PositionSuffix, c.suffix);
  EXPECT_EQ(Form1->StaticText1->text(), QString::fromStdString(map->Events->TypeName + " " + c.suffix));
  const int before = map->Params->Count();
  // The place's definitions: a choice list from "mapSquare"/"mapWall"/"map".
  const int defined = RowOf(c.definedRow);
  ASSERT_GE(defined, 0) << c.definedRow;
  EXPECT_EQ(Form1->ValueEditorFor(defined).kind, c.editor);
  Type(c.row, "Beware the dark");
  EXPECT_FALSE(T().Editing());
  ShowOther();
  EXPECT_EQ(map->Params->GetValue(c.stored), "Beware the dark");
  EXPECT_LE(map->Params->Count(), before + 1);
  EXPECT_TRUE(NoHiddenNamesStored(*map->Params));
  // Shown again, the row is there with its value.
  ShowMapAt(c.suffix);
  ASSERT_GE(RowOf(c.row), 0);
  EXPECT_EQ(T().ShownRow(RowOf(c.row)).value, "Beware the dark");
}

INSTANTIATE_TEST_SUITE_P(EachPlace, GridPlaces,
                         ::testing::Values(PlaceCase{"", "title", "title", "sizeX", TValueEditor::Line},
                                           PlaceCase{"[1,1]", "message", "message[1,1]", "trap", TValueEditor::Choice},
                                           PlaceCase{"[1,1,0]", "writing", "writing[1,1,0]", "button",
                                                     TValueEditor::Choice}));

TEST_F(Grid, AnUntouchedVisitWritesNothingBack) {
  StartGrid();
  ShowMapAt("[2,2]");
  const int count = map->Params->Count();
  ShowOther();
  ShowMapAt("");
  ShowOther();
  EXPECT_EQ(map->Params->Count(), count);
  EXPECT_TRUE(NoHiddenNamesStored(*map->Params));
}

// ---------------------------------------------------------------- groups and drawing

TEST_F(Grid, GroupsFoldAndUnfoldAndTheChoiceStaysAcrossElements) {
  StartGrid();
  ShowMapAt("");
  Form1->FOpenGroup = 0;
  T().Refresh();
  EXPECT_TRUE(Has("+Atmosphere"));
  EXPECT_TRUE(Has("+Links"));
  EXPECT_FALSE(Has("dark"));
  EXPECT_FALSE(Has("nextMap"));
  Form1->XDBGrid1CellClick(RowOf("+Atmosphere"));
  EXPECT_TRUE(Has("dark"));
  EXPECT_FALSE(Has("nextMap"));
  // Another header folds the first group and unfolds its own.
  Form1->XDBGrid1CellClick(RowOf("+Links"));
  EXPECT_FALSE(Has("dark"));
  EXPECT_TRUE(Has("nextMap"));
  Form1->XDBGrid1CellClick(RowOf("+Links"));
  EXPECT_FALSE(Has("nextMap"));
  EXPECT_EQ(Form1->FOpenGroup, 0);
  // The unfolded group stays unfolded when another map is shown.
  Form1->XDBGrid1CellClick(RowOf("+Atmosphere"));
  TMap *other = Maps->Map(Maps->Map(0) == map ? 1 : 0);
  Form1->ShowParameters(other->Params.get(), other->Events.get(), std::string());
  EXPECT_TRUE(Has("dark"));
  // Clicking an ordinary row changes nothing.
  const int open = Form1->FOpenGroup;
  Form1->XDBGrid1CellClick(RowOf("title"));
  EXPECT_EQ(Form1->FOpenGroup, open);
}

TEST_F(Grid, CellsShowHeadersBoldGroupedRowsIndentedAndShortValues) {
  StartGrid();
  ShowMapAt("");
  Form1->XDBGrid1CellClick(RowOf("+Atmosphere"));
  std::string longValue;
  for (int i = 0; i < 20; ++i) longValue += "line " + std::to_string(i) + "\r\n";
  const int row = RowOf("title");
  T().SetRecNo(row);
  T().Edit();
  T().SetValue(longValue);
  ASSERT_TRUE(T().Post());
  auto *m = Form1->GridModel;
  const QString shown = m->data(m->index(row, 1)).toString();
  EXPECT_EQ(shown.size(), 50);
  EXPECT_FALSE(shown.contains('\n') || shown.contains('\r'));
  EXPECT_TRUE(shown.startsWith("line 0line 1"));
  EXPECT_TRUE(m->data(m->index(RowOf("+Atmosphere"), 0), Qt::FontRole).value<QFont>().bold());
  EXPECT_EQ(m->data(m->index(RowOf("dark"), 0)).toString(), "   dark");
  EXPECT_EQ(m->data(m->index(RowOf("title"), 0)).toString(), "title");
  // A value of several lines is edited only through "...": the expanded edit shows it whole.
  expandedAnswer = "short";
  Form1->XDBGrid1EditButtonClick(row);
  EXPECT_EQ(FromDisplay(expandedShown), longValue);
  EXPECT_EQ(T().ShownRow(RowOf("title")).value, "short");
  EXPECT_GE(Form1->XDBGrid1->columnWidth(0), 70);
  EXPECT_LE(Form1->XDBGrid1->columnWidth(0), 100);
}

TEST_F(Grid, StatusShowsTheRowAndItsDescription) {
  StartGrid();
  ShowMapAt("[1,1]");
  T().SetRecNo(RowOf("message"));
  EXPECT_EQ(Form1->StatusBar1->currentMessage(), "[message]  Text shown when the player steps onto the square");
  // Events are described from the events section of the place.
  Form1->TabControl1->setCurrentIndex(1);
  ASSERT_GE(RowOf("onEnter"), 0);
  T().SetRecNo(RowOf("onEnter"));
  EXPECT_EQ(Form1->StatusBar1->currentMessage(), "[onEnter]  Runs when the player steps onto the square");
  EXPECT_EQ(Form1->ValueEditorFor(RowOf("onEnter")).kind, TValueEditor::Ellipsis);
  EXPECT_FALSE(Form1->ValueEditorFor(RowOf("onEnter")).typing);
}

// ---------------------------------------------------------------- read-only rules

TEST_F(Grid, DefinitionsAreReadOnlyInEditModeAndSharedElementsInLibMode) {
  StartGrid();
  TListedItem *def = ItemDefs->Item(0);
  Form1->ShowParameters(def->Params.get(), def->Events.get(), std::string());
  EXPECT_TRUE(Form1->FGridReadOnly);
  EXPECT_FALSE(Form1->ToolButton1->isEnabled());
  EXPECT_FALSE(Form1->ToolButton2->isEnabled());
  EXPECT_FALSE(Form1->ToolButton4->isEnabled());
  EXPECT_EQ(Form1->XDBGrid1->palette().color(QPalette::Base), Form1->palette().color(QPalette::Button));
  // Neither the expanded edit window nor "..." change a read-only row.
  int row = 0;
  while (row < T().RecordCount() && T().ShownRow(row).name[0] == '+') ++row;
  ASSERT_LT(row, T().RecordCount());
  const std::string value = T().ShownRow(row).value;
  expandedAnswer = "changed";
  Form1->XDBGrid1EditButtonClick(row);
  EXPECT_TRUE(expandedReadOnly);
  EXPECT_EQ(T().ShownRow(row).value, value);
  EXPECT_FALSE(Form1->GridModel->flags(Form1->GridModel->index(row, 1)) & Qt::ItemIsEditable);
  // A picture row asks nothing (an unexpected file question fails the test).
  T().First();
  for (int i = 0; i < T().RecordCount(); ++i)
    if (dynamic_cast<TPictureField *>(Form1->RowField(T().ShownRow(i).name))) Form1->XDBGrid1EditButtonClick(i);
  EXPECT_FALSE(T().Editing());

  // The map's own list is editable in Edit mode.
  ShowMapAt("");
  EXPECT_FALSE(Form1->FGridReadOnly);
  EXPECT_TRUE(Form1->ToolButton1->isEnabled());

  // Lib mode: a project wall is editable, a shared one is not.
  Form1->ToolButton6->click();
  Form1->ToolButton16->click();
  Form1->SelectNodeByText("Tarn gate");
  EXPECT_FALSE(Form1->FGridReadOnly);
  EXPECT_TRUE(Form1->ToolButton1->isEnabled());
  Form1->SelectNodeByText("Stone wall");
  EXPECT_TRUE(Form1->FGridReadOnly);
  EXPECT_FALSE(Form1->ToolButton1->isEnabled());
}

// ---------------------------------------------------------------- checks

struct InvalidCase {
  const char *suffix;
  const char *row;
  const char *value;
};

class GridInvalid : public Grid, public ::testing::WithParamInterface<std::tuple<InvalidCase, int>> {};

// How the refused row meets a write-back that does not check: 0 another
// selection, 1 the other page, 2 Save.
TEST_P(GridInvalid, RefusedWithTheMessageAndNeverStoredLater) {
  StartGrid();
  const auto [c, how] = GetParam();
  ShowMapAt(c.suffix);
  if (RowOf(c.row) < 0) Form1->XDBGrid1CellClick(RowOf("+Atmosphere"));
  const std::string stored = map->Params->GetValue(c.row);
  const int width = map->SizeX, height = map->SizeY;
  dialogs->ExpectMessage(DialogService::Ok, QString("Invalid value for field %1!").arg(c.row));
  Type(c.row, c.value);
  EXPECT_EQ(DialogService::instance().Log().back().icon, DialogService::Error);
  // The row stays in editing with the refused text.
  EXPECT_TRUE(T().Editing());
  EXPECT_EQ(T().Value(), c.value);
  switch (how) {
    case 0: ShowOther(); break;
    case 1: Form1->TabControl1->setCurrentIndex(1); break;
    default: ASSERT_TRUE(Form1->SaveProject()); break;
  }
  EXPECT_EQ(map->Params->GetValue(c.row), stored);
  EXPECT_FALSE(T().Editing());
  EXPECT_EQ(map->SizeX, width);
  EXPECT_EQ(map->SizeY, height);
}

INSTANTIATE_TEST_SUITE_P(Values, GridInvalid,
                         ::testing::Combine(::testing::Values(InvalidCase{"", "sizeX", "wide"},
                                                              InvalidCase{"", "sizeY", "0"},
                                                              InvalidCase{"", "sizeX", "300"},
                                                              InvalidCase{"", "dark", "maybe"}),
                                            ::testing::Values(0, 1, 2)));

TEST_F(Grid, TextTheFilesCannotHoldIsRefusedWhereItIsTyped) {
  StartGrid();
  ShowMapAt("");
  const std::string before = map->Params->GetValue("title");
  // A letter the game's code page (Windows-1252) does not hold is refused as it is typed.
  dialogs->ExpectMessage(DialogService::Ok, "cannot be stored");
  const int row = RowOf("title");
  ASSERT_GE(row, 0);
  ASSERT_TRUE(T().SetRecNo(row));
  EXPECT_FALSE(Form1->GridModel->setData(Form1->GridModel->index(row, 1), QString::fromUtf8("\u0416ar")));
  EXPECT_FALSE(T().Editing());
  // A letter it holds is stored as its one byte.
  Type("title", QString::fromUtf8("Zo\u00EB's tower"));
  ASSERT_TRUE(T().Post());
  ShowOther();
  EXPECT_EQ(map->Params->GetValue("title"), "Zo\xEB's tower");
  EXPECT_NE(before, map->Params->GetValue("title"));
}

// 9,000 bytes pasted into the cell editor, or given back by the expanded
// edit: refused naming the limit, the text stays in the cell editor, the map
// keeps its value. The limit counts the code page's bytes: 8,100 letters
// "é" are 8,100 bytes in Windows-1252 and go in.
TEST_F(Grid, AValueLongerThanTheFieldIsRefusedWherePastedAndLeftInTheEditor) {
  StartGrid();
  ShowMapAt("");
  const std::string before = map->Params->GetValue("title");
  const int row = RowOf("title");
  ASSERT_GE(row, 0);
  const QModelIndex cell = Form1->GridModel->index(row, 1);
  Form1->XDBGrid1->setCurrentIndex(cell);
  ASSERT_EQ(T().RecNo(), row);
  Form1->XDBGrid1->edit(cell);
  QLineEdit *line = EditorLine(cell);
  ASSERT_NE(line, nullptr);
  const QString long9000 = QString(9000, QChar('w'));
  QGuiApplication::clipboard()->setText(long9000);
  line->selectAll();
  line->paste();
  ASSERT_EQ(line->text().size(), 9000) << "the editor cut the paste";
  dialogs->ExpectMessage(DialogService::Ok, "a value holds at most 8100 bytes");
  EXPECT_FALSE(Form1->CommitGridEdit());
  QCoreApplication::processEvents();
  QLineEdit *again = EditorLine(cell);
  ASSERT_NE(again, nullptr) << "the cell editor did not stay";
  EXPECT_TRUE(again->text() == long9000) << again->text().size();
  // Given up with Escape, the stored value stays.
  QTest::keyClick(again, Qt::Key_Escape);
  QCoreApplication::processEvents();
  ShowOther();
  EXPECT_EQ(map->Params->GetValue("title"), before);

  // The expanded edit.
  ShowMapAt("");
  expandedAnswer = long9000;
  dialogs->ExpectMessage(DialogService::Ok, "a value holds at most 8100 bytes");
  Form1->XDBGrid1EditButtonClick(RowOf("title"));
  ShowOther();
  EXPECT_EQ(map->Params->GetValue("title"), before);

  // At the limit in the code page's bytes.
  ShowMapAt("");
  Type("title", QString(8100, QChar(0xE9)));
  ShowOther();
  EXPECT_TRUE(map->Params->GetValue("title") == std::string(8100, '\xE9')) << map->Params->GetValue("title").size();
}

// A value read from a file longer than a typed one may be is shown and
// written back whole, also when another row of its place is edited.
TEST_F(Grid, ALongValueFromAFileIsNeverCutByShowingIt) {
  StartGrid();
  const std::string text(9000, 'r');
  ShowOther();
  map->Params->SetValue("title", text);
  ShowMapAt("");
  const int row = RowOf("title");
  ASSERT_GE(row, 0);
  EXPECT_TRUE(T().ShownRow(row).value == text) << T().ShownRow(row).value.size();
  EXPECT_EQ(Form1->GridModel->index(row, 1).data(TPropertiesGridModel::FullValueRole).toString().size(), 9000);
  Form1->XDBGrid1CellClick(RowOf("+Atmosphere"));
  const std::string dark = map->Params->GetValue("dark") == "T" ? "F" : "T";
  Type("dark", QString::fromStdString(dark));
  ShowOther();
  EXPECT_EQ(map->Params->GetValue("dark"), dark);
  EXPECT_TRUE(map->Params->GetValue("title") == text) << map->Params->GetValue("title").size();
  // Opened in the expanded edit and closed unchanged, it stays whole.
  ShowMapAt("");
  expandedAnswer = QString();
  Form1->XDBGrid1EditButtonClick(RowOf("title"));
  EXPECT_EQ(expandedShown.size(), 9000);
  ShowOther();
  EXPECT_TRUE(map->Params->GetValue("title") == text) << map->Params->GetValue("title").size();
}

TEST_F(Grid, EventCodeIsNotCheckedAsAValueAndLongCodeSurvivesTheGrid) {
  StartGrid();
  std::string code;
  while (code.size() < TPropertiesTable::ValueSize + 900) code += "say(\"a long event of this map\");\r\n";
  map->Events->SetValue("onEnter", code);
  // The code editor shows it, as after the designer typed it there.
  frmCodeEdit->OpenEvents(map, map->Events.get(), "onEnter");
  ShowMapAt("");
  Form1->TabControl1->setCurrentIndex(1);
  const int row = RowOf("onEnter");
  ASSERT_GE(row, 0);
  // "..." opens the event in the code editor on the map and puts its code in the row.
  Form1->XDBGrid1EditButtonClick(row);
  EXPECT_EQ(frmCodeEdit->CurrentElement, map);
  EXPECT_EQ(frmCodeEdit->CurrentEventName, "onEnter");
  EXPECT_FALSE(T().Editing());
  Form1->TabControl1->setCurrentIndex(0);
  ShowOther();
  EXPECT_EQ(map->Events->GetValue("onEnter"), code);
}

TEST_F(Grid, AnEventOpenedFromTheGridOpensOnTheListsOwner) {
  StartGrid();
  // Whatever the browser selected last, the grid shows the map's cell.
  Form1->FEdited = Walls->Item(0);
  ShowMapAt("[1,1]");
  Form1->TabControl1->setCurrentIndex(1);
  Form1->XDBGrid1EditButtonClick(RowOf("onEnter"));
  EXPECT_EQ(frmCodeEdit->CurrentElement, map);
  EXPECT_EQ(frmCodeEdit->CurrentEvents, map->Events.get());
  EXPECT_EQ(frmCodeEdit->CurrentEventName, "onEnter[1,1]");
}

TEST_F(Grid, TheCodeEditorNeverMirrorsAMapEventIntoAnotherList) {
  StartGrid();
  TListedItem *wall = Walls->Item(0);
  Form1->TabControl1->setCurrentIndex(1);
  // The code editor holds a map event; the grid shows the wall's events.
  frmCodeEdit->StoreAndOpenEvents(map, map->Events.get(), "onEnter");
  Form1->ShowParameters(wall->Params.get(), wall->Events.get(), std::string());
  frmCodeEdit->LoadCode("map code");
  frmCodeEdit->MemoEx1->setPlainText("changed map code");
  frmCodeEdit->StoreCode();
  EXPECT_LT(RowOf("onEnter"), 0);
  Form1->TabControl1->setCurrentIndex(0);
  EXPECT_LT(wall->Events->IndexOfName("onEnter"), 0);
  EXPECT_NE(map->Events->GetValue("onEnter").find("changed map code"), std::string::npos);
}

// ---------------------------------------------------------------- add, rename, remove

TEST_F(Grid, AddAsksAgainForATakenNameAndEndsOnAnEmptyAnswer) {
  StartGrid();
  ShowMapAt("");
  const int rows = T().TotalCount();
  dialogs->ExpectInput(true, "title", "Name : ");
  dialogs->ExpectMessage(DialogService::Ok, "Field title already exist!");
  dialogs->ExpectInput(true, "", "Name : ");
  Form1->ToolButton1->click();
  EXPECT_EQ(T().TotalCount(), rows);
  const auto &log = DialogService::instance().Log();
  ASSERT_GE(log.size(), 3u);
  EXPECT_EQ(log[log.size() - 3].caption, "Enter new  value name");
  // The second question starts from the refused answer.
  dialogs->ExpectInput(false, "");
  Form1->ToolButton1->click();
}

struct NameCase {
  const char *name;
  const char *message;
};

class GridNames : public Grid, public ::testing::WithParamInterface<NameCase> {};

TEST_P(GridNames, AddRefusesNamesTheListCannotKeep) {
  StartGrid();
  ShowMapAt("");
  // A name added since the last write-back counts as taken.
  dialogs->ExpectInput(true, "lanternCount");
  Form1->ToolButton1->click();
  ASSERT_GE(RowOf("lanternCount"), 0);
  const int rows = T().TotalCount();
  dialogs->ExpectInput(true, GetParam().name);
  dialogs->ExpectMessage(DialogService::Ok, GetParam().message);
  dialogs->ExpectInput(false, "");
  Form1->ToolButton1->click();
  EXPECT_EQ(T().TotalCount(), rows);
  EXPECT_TRUE(dialogs->Pending().empty());
}

INSTANTIATE_TEST_SUITE_P(Names, GridNames,
                         ::testing::Values(NameCase{"LANTERNCOUNT", "already exist!"},
                                           NameCase{"dark", "Field dark already exist!"},  // defined, not set
                                           NameCase{"#secret", "\"#\" or \"+\""},
                                           NameCase{"+Group", "\"#\" or \"+\""},
                                           NameCase{"door[3,4]", "\"[\""},
                                           NameCase{"a123456789b123456789c123456789d123456789e", "40 bytes"}));

TEST_F(Grid, AddRenameAndRemoveReachTheListAtTheNextWriteBack) {
  StartGrid();
  ShowMapAt("[2,3]");
  dialogs->ExpectInput(true, "torches");
  Form1->ToolButton1->click();
  Type("torches", "3");
  ASSERT_GE(RowOf("message"), 0);
  Type("message", "Old words");
  ShowOther();
  EXPECT_EQ(map->Params->GetValue("torches[2,3]"), "3");
  EXPECT_EQ(map->Params->GetValue("message[2,3]"), "Old words");

  ShowMapAt("[2,3]");
  ASSERT_TRUE(T().SetRecNo(RowOf("torches")));
  dialogs->ExpectInput(true, "lamps");
  Form1->ToolButton4->click();
  EXPECT_EQ(DialogService::instance().Log().back().caption, "Enter new  name for value");
  ASSERT_TRUE(T().SetRecNo(RowOf("message")));
  dialogs->ExpectMessage(DialogService::No, "Remove this field ?");
  Form1->ToolButton2->click();
  EXPECT_GE(RowOf("message"), 0);
  dialogs->ExpectMessage(DialogService::Yes, "Remove this field ?");
  Form1->ToolButton2->click();
  EXPECT_LT(RowOf("message"), 0);
  ShowOther();
  EXPECT_EQ(map->Params->IndexOfName("torches[2,3]"), -1);
  EXPECT_EQ(map->Params->GetValue("lamps[2,3]"), "3");
  EXPECT_EQ(map->Params->IndexOfName("message[2,3]"), -1);
}

// ---------------------------------------------------------------- values acting on the window

TEST_F(Grid, OrientationReachesTheCursorCellAndIsNeverStored) {
  StartGrid();
  Form1->SelectKind(kiObjects);
  map->CursorX = 2;
  map->CursorY = 2;
  ShowMapAt("[2,2]");
  ASSERT_GE(RowOf("#orientation"), 0);
  Type("#orientation", "3");
  EXPECT_EQ(map->Cell(2, 2).Orientation, 3);
  ShowOther();
  for (int i = 0; i < map->Params->Count(); ++i) EXPECT_EQ(map->Params->Items(i)->Name.find("orientation"), std::string::npos);
}

TEST_F(Grid, SizeXResizesTheShownMapAtOnce) {
  StartGrid();
  Form1->SelectKind(kiMaps);
  ShowMapAt("");
  const int height = map->SizeY;
  const int zoom = Form1->SpinEdit1->value();
  Type("sizeX", "12");
  EXPECT_EQ(map->SizeX, 12);
  EXPECT_EQ(map->SizeY, height);
  EXPECT_EQ(Form1->Image1->width(), Form1->CanvasSize().width());
  EXPECT_GT(Form1->CanvasSize().width(), 11 * zoom);
  Type("sizeY", "7");
  EXPECT_EQ(map->SizeY, 7);
}

struct ParentCase {
  const char *newParent;
  const char *expectedParent;  // "" for the top level
};

class GridParent : public Grid, public ::testing::WithParamInterface<ParentCase> {};

TEST_P(GridParent, ReparentingKeepsEveryNodeAndNeverNestsANodeInItself) {
  StartGrid();
  QTreeWidget *tree = Form1->TreeView1;
  tree->clear();
  auto *other = new QTreeWidgetItem(tree, QStringList("Beasts"));
  auto *a = new QTreeWidgetItem(tree, QStringList("Undead"));
  auto *b = new QTreeWidgetItem(a, QStringList("Ghosts"));
  new QTreeWidgetItem(b, QStringList("Pale ghost"));
  new QTreeWidgetItem(a, QStringList("Tarn wraith"));
  (void)other;
  {
    const TReentry::TScope updating(Form1->FTreeUpdating);
    tree->setCurrentItem(a);
  }
  Form1->ReparentSelectedNode(GetParam().newParent);
  QTreeWidgetItem *moved = tree->currentItem();
  ASSERT_NE(moved, nullptr);
  EXPECT_EQ(moved->text(0), "Undead");
  EXPECT_EQ(moved->parent() ? moved->parent()->text(0) : QString(), GetParam().expectedParent);
  ASSERT_EQ(moved->childCount(), 2);
  EXPECT_EQ(moved->child(0)->text(0), "Ghosts");
  EXPECT_EQ(moved->child(0)->child(0)->text(0), "Pale ghost");
  EXPECT_EQ(moved->child(1)->text(0), "Tarn wraith");
  int nodes = 0;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) ++nodes;
  EXPECT_EQ(nodes, 5);
  EXPECT_FALSE(Form1->FTreeUpdating.Active());
}

INSTANTIATE_TEST_SUITE_P(Parents, GridParent,
                         ::testing::Values(ParentCase{"beasts", "Beasts"}, ParentCase{"Undead", ""},
                                           ParentCase{"Pale ghost", ""}, ParentCase{"Ghosts", ""},
                                           ParentCase{"nobody", ""}));

// ---------------------------------------------------------------- pictures, events, key words

TEST_F(Grid, LibModePreviewsAPictureWithItsFrameAtTheValuesOffsets) {
  StartGrid();
  Form1->ToolButton11->click();
  Form1->ToolButton16->click();
  Form1->SelectNodeByText("Tarn wraith");
  ASSERT_FALSE(Form1->FGridReadOnly);
  ASSERT_TRUE(T().SetRecNo(RowOf("image")));
  EXPECT_TRUE(Form1->LastPreviewPath.endsWith("images/monsters/wraith.png"));
  ASSERT_TRUE(Form1->Panel14->isVisibleTo(Form1));
  // The description begins with 64x96.
  EXPECT_EQ(Form1->Panel14->size(), QSize(64, 96));
  const QRect plain = Form1->Panel14->geometry();
  Type("image", "wraith.png,-8,-4");
  EXPECT_EQ(Form1->Panel14->geometry().topLeft(), plain.topLeft() + QPoint(8, 4));
  // A missing picture empties the preview.
  Type("image", "nothing.png");
  EXPECT_TRUE(Form1->LastPreviewPath.isEmpty());
  EXPECT_FALSE(Form1->Panel14->isVisibleTo(Form1));
}

TEST_F(Grid, ThePictureChooserStartsInTheBaseFolderAndStoresTheRelativeName) {
  StartGrid();
  Form1->ToolButton11->click();
  Form1->ToolButton16->click();
  Form1->SelectNodeByText("Tarn wraith");
  ASSERT_TRUE(QDir().mkpath(Project() + "/images/monsters/pale"));
  ASSERT_TRUE(QFile::copy(Project() + "/images/monsters/wraith.png", Project() + "/images/monsters/pale/ghost.png"));
  dialogs->Expect(DialogService::Answer{DialogService::OpenFile, DialogService::Ok, true,
                                        Project() + "/images/monsters/pale/ghost.png", {}, {}});
  Form1->XDBGrid1EditButtonClick(RowOf("image"));
  const auto &asked = DialogService::instance().Log().back();
  EXPECT_EQ(asked.caption, "Picture : 64x96 picture of the monster");
  EXPECT_TRUE(asked.text.startsWith(Project() + "/images/monsters/")) << asked.text.toStdString();
  EXPECT_EQ(T().ShownRow(RowOf("image")).value, "pale/ghost.png");
  EXPECT_FALSE(T().Editing());
}

TEST_F(Grid, DoubleClickOnAnEventOpensItInTheCodeView) {
  StartGrid();
  ShowMapAt("");
  Form1->TabControl1->setCurrentIndex(1);
  Form1->TabSet1->setCurrentIndex(0);
  Form1->XDBGrid1DblClick(RowOf("onLeave"));
  EXPECT_EQ(Form1->TabSet1->currentIndex(), 1);
  EXPECT_EQ(frmCodeEdit->CurrentEventName, "onLeave");
  EXPECT_EQ(frmCodeEdit->CurrentElement, map);
}

TEST_F(Grid, KeyWordsOpenTheNpcsKeyWordList) {
  StartGrid();
  Form1->ToolButton53->click();
  Form1->ToolButton16->click();
  ASSERT_GT(NPCDefs->Count(), 0);
  auto *npc = dynamic_cast<TNPCDef *>(NPCDefs->Item(0));
  ASSERT_NE(npc, nullptr);
  Form1->SelectNodeByText(QString::fromStdString(npc->Name));
  ASSERT_EQ(Form1->FEdited, npc);
  EXPECT_FALSE(Form1->BitBtn1->isHidden());
  Form1->TabSet1->setCurrentIndex(0);
  Form1->BitBtn1->click();
  EXPECT_EQ(Form1->TabSet1->currentIndex(), 1);
  EXPECT_EQ(frmCodeEdit->CurrentEvents, npc->KeyWords.get());
  // Other elements have no key words.
  Form1->ToolButton11->click();
  Form1->SelectNodeByText("Tarn wraith");
  EXPECT_TRUE(Form1->BitBtn1->isHidden());
}

TEST_F(Grid, TheNameColumnFitsItsLongestNameOrKeepsTheDesignersWidth) {
  StartGrid();
  // A grid wide enough that the names may take what they need.
  Form1->resize(1600, 1000);
  Form1->Splitter1->setSizes({700, 700});
  ShowMapAt("");
  Form1->XDBGrid1CellClick(RowOf("+Atmosphere"));
  // A long name: it is read whole, not cut at a hundred pixels.
  map->Params->SetValue("aVeryLongParameterNameIndeed", "1");
  ShowOther();
  ShowMapAt("");
  const QFontMetrics fm(Form1->XDBGrid1->font());
  EXPECT_GE(Form1->XDBGrid1->columnWidth(0), fm.horizontalAdvance("aVeryLongParameterNameIndeed"));
  // The designer's width wins over the fitted one, and is remembered.
  Form1->XDBGrid1->horizontalHeader()->resizeSection(0, 90);
  ShowOther();
  ShowMapAt("");
  EXPECT_EQ(Form1->XDBGrid1->columnWidth(0), 90);
  Form1->XDBGrid1->horizontalHeader()->resizeSection(0, 40);
  EXPECT_EQ(Form1->XDBGrid1->columnWidth(0), 70);  // never under 70
  Form1->WriteLayout();
  EXPECT_EQ(RegistryStore().ReadInteger("zq7editor", "nameColumnWidth", 0), 70);
}

