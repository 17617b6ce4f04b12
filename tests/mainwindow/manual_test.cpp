// The manual inside the editor: F1 opens it at the chapter of the part that has
// the keyboard, and the manual's keyboard reference is the window's own.
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QListWidget>
#include <QMenuBar>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>
#include <QTextFragment>
#include <QTreeWidget>

#include "editorfixture.h"
#include "mainwindow/keyboardreference.h"
#include "mainwindow/tmanualwindow.h"
#include "script/codeeditsource.h"
#include "script/tfrmcodeedit.h"
#include "world/tmap.h"

namespace {

class ManualKeys : public EditorOnSample {
protected:
  // The programs as the build leaves them (the built manual beside them), started
  // from a folder of the user's, on the map Village.
  void StartOnVillage() {
    SetProgramDir(QString());
    const QString before = QDir::currentPath();
    QDir::setCurrent(FElsewhere.path());
    StartOnSample();
    QDir::setCurrent(before);
    const int village = Form1->ComboBox2->findText("Village");
    ASSERT_GE(village, 0);
    Form1->ComboBox2->setCurrentIndex(village);
    Form1->ComboBox2Change();
    ASSERT_EQ(Form1->FMap->Name, "Village");
    Form1->activateWindow();
    QApplication::setActiveWindow(Form1);
  }
  void Focus(QWidget *w) {
    w->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), w);
  }
  void PressF1() { QTest::keyClick(Form1->windowHandle(), Qt::Key_F1); }

  // The pictures of the page shown, each loaded as the browser loads it.
  void ExpectPicturesShown(QTextBrowser *browser) {
    int pictures = 0;
    for (QTextBlock b = browser->document()->begin(); b.isValid(); b = b.next())
      for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextCharFormat format = it.fragment().charFormat();
        if (!format.isImageFormat()) continue;
        ++pictures;
        const QString name = format.toImageFormat().name();
        QImage image;
        image.loadFromData(browser->loadResource(QTextDocument::ImageResource, QUrl(name)).toByteArray());
        EXPECT_FALSE(image.isNull()) << name.toStdString();
      }
    EXPECT_GT(pictures, 0);
  }

  QTemporaryDir FElsewhere;
};

struct TPart {
  const char *name;
  const char *chapter;
  const char *heading;
};

class ManualF1 : public ManualKeys, public testing::WithParamInterface<TPart> {};

TEST_P(ManualF1, OpensTheChapterOfThePartWithTheKeyboard) {
  StartOnVillage();
  const std::string part = GetParam().name;
  if (part == "grid") {
    Focus(Form1->XDBGrid1);
  } else if (part == "map keys") {
    Focus(Form1->TreeView1);
  } else if (part == "code editor") {
    Focus(frmCodeEdit->MemoEx1);
  } else if (part == "lib mode") {
    QTest::keyClick(Form1->windowHandle(), Qt::Key_F5);
    ASSERT_EQ(EditorMode, TEditorMode::Lib);
    Focus(Form1->TreeView1);
  }
  PressF1();
  ASSERT_TRUE(dialogs->Log().empty()) << dialogs->Log().front().text.toStdString();
  ASSERT_NE(Form1->FManual, nullptr);
  EXPECT_TRUE(Form1->FManual->isVisible());
  EXPECT_EQ(Form1->FManual->Chapter().toStdString(), GetParam().chapter);
  // The page itself is shown, titled by its chapter, with its pictures.
  QTextBrowser *browser = Form1->FManual->Browser;
  EXPECT_TRUE(browser->documentTitle().startsWith(GetParam().heading)) << browser->documentTitle().toStdString();
  EXPECT_TRUE(browser->toPlainText().startsWith("Contents\n" + QString(GetParam().heading)))
      << browser->toPlainText().left(200).toStdString();
  ExpectPicturesShown(browser);
  // The editor's own state is untouched: the map and the mode stay.
  EXPECT_EQ(Form1->FMap->Name, "Village");
}

INSTANTIATE_TEST_SUITE_P(Parts, ManualF1,
                         testing::Values(TPart{"grid", "properties", "Properties"},
                                         TPart{"map keys", "painting", "Painting maps"},
                                         TPart{"code editor", "events", "Events and the code editor"},
                                         TPart{"lib mode", "libraries", "Libraries and patterns"}),
                         [](const testing::TestParamInfo<TPart> &info) {
                           return QString(info.param.name).remove(' ').toStdString();
                         });

TEST_F(ManualKeys, TheContentsAndBackLeadThroughTheManual) {
  StartOnVillage();
  Focus(Form1->XDBGrid1);
  PressF1();
  TManualWindow *manual = Form1->FManual;
  ASSERT_NE(manual, nullptr);
  manual->ToolButtonContents->trigger();
  EXPECT_EQ(manual->Chapter(), "index");
  EXPECT_TRUE(manual->ToolButtonBack->isEnabled());
  manual->ToolButtonBack->trigger();
  EXPECT_EQ(manual->Chapter(), "properties");
}

TEST_F(ManualKeys, AManualNotInstalledIsReportedAndNothingOpens) {
  // The fixture's program folder holds the kit's data but no manual.
  StartOnSample();
  Form1->activateWindow();
  QApplication::setActiveWindow(Form1);
  Focus(Form1->TreeView1);
  dialogs->ExpectMessage(DialogService::Ok, "The editor manual is not installed");
  PressF1();
  EXPECT_TRUE(dialogs->Pending().empty());
  EXPECT_TRUE(Form1->FManual == nullptr || !Form1->FManual->isVisible());
}

TEST_F(ManualKeys, HelpMenuSitsBeforeAboutWithTheManualOnF1) {
  StartOnSample();
  const QList<QAction *> bar = Form1->menuBar()->actions();
  ASSERT_GE(bar.size(), 2);
  EXPECT_EQ(bar.last(), Form1->About1);
  EXPECT_EQ(bar[bar.size() - 2]->menu(), Form1->Help1);
  EXPECT_EQ(Form1->Editormanual1->text(), "Editor manual");
  EXPECT_EQ(Form1->Editormanual1->shortcut(), QKeySequence(Qt::Key_F1));
}

// The rows of the manual's keyboard table (after its header).
QStringList ManualTable() {
  QFile file(QStringLiteral(ZQ7_SOURCE_DIR "/docs/manual/keyboard.md"));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QStringList lines = QString::fromUtf8(file.readAll()).split('\n');
  QStringList rows;
  bool body = false;
  for (const QString &line : lines) {
    if (line.startsWith("|---")) body = true;
    else if (body && line.startsWith('|')) rows << line;
  }
  return rows;
}

TEST_F(ManualKeys, TheManualsKeyboardTableIsTheWindows) {
  StartOnSample();
  const QStringList rows = KeyboardReferenceRows(*Form1);
  ASSERT_FALSE(rows.isEmpty());
  const QStringList manual = ManualTable();
  if (rows != manual) {
    // The table as the window has it, ready to replace the manual's.
    const QString fresh = QStringLiteral(ZQ7_BINARY_DIR "/keyboard-table.md");
    QFile out(fresh);
    if (out.open(QIODevice::WriteOnly)) out.write((rows.join('\n') + '\n').toUtf8());
    ADD_FAILURE() << "docs/manual/keyboard.md differs from the window's commands; the window's table is in "
                  << fresh.toStdString();
  }
  // Every tool and every entry with keys is there, by its caption.
  for (const char *entry : {"| Draw | Pencil | B |", "| Project | Save | Ctrl+S |", "| Help | Editor manual | F1 |"})
    EXPECT_TRUE(rows.contains(entry)) << entry;
}

}  // namespace
