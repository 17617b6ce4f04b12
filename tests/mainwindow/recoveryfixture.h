#pragma once
// The editor on a copy of the sample game with autosaves and locks of the
// test's own, and the steps a designer's session takes around a crash.
#include <QDir>
#include <QTemporaryDir>

#include "editorfixture.h"
#include "mainwindow/tautosave.h"
#include "mainwindow/tedithistory.h"
#include "world/elementkinds.h"
#include "world/recovery.h"
#include "world/tmap.h"

using TFiles = std::map<QString, std::string>;
// The answers of the recovery question and of the lock's question.
enum TRecoveryAnswer { Restore = 0, KeepForLater = 1, Discard = 2 };
enum TLockAnswer { ReadOnly = 0, Quit = 1 };

class RecoveryOnSample : public EditorOnSample {
protected:
  void SetUp() override {
    EditorOnSample::SetUp();
    // Autosaves and locks of this test only.
    FOldState = qgetenv("XDG_STATE_HOME");
    qputenv("XDG_STATE_HOME", (FState.path()).toLocal8Bit());
  }
  void TearDown() override {
    EditorOnSample::TearDown();
    qputenv("XDG_STATE_HOME", FOldState);
  }
  QString RecoveryFolder() const { return RecoveryRoot() + RecoveryKey(Project() + "/") + "/"; }
  // The autosaves of the project (not those kept aside).
  QStringList Autosaves() const {
    QStringList out;
    for (const QString &name : QDir(RecoveryFolder()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
      if (!name.endsWith(".damaged")) out << RecoveryFolder() + name + "/";
    return out;
  }
  TAutosave &Autosave() { return *Form1->FAutosave; }
  // The editor goes without a clean end (the autosaves stay), then starts again.
  void Crash() {
    DestroyEditorWindows();
    ResetDataSet();
    ResetStartupGlobals();
    ResetPaletteGlobals();
    EditKind = 0;
    SetProgramDir(Game() + "/");
  }
  void Restart() {
    Crash();
    Start({Project()});
  }
  // Paints floor 1 of the library into cell (x, y) of the map, with the mouse.
  void Paint(TMap *map, int x, int y) {
    Form1->SelectKind(kiFloors);
    if (Form1->FMap != map) Form1->ShowMap(map);
    Form1->SelectNodeByIndex(1);
    const int c = 13 * MapZoom;
    const QPoint at(x * c + c / 2, (map->SizeY - 1 - y) * c + c / 2);
    Form1->Image1MouseDown(Qt::LeftButton, at);
    Form1->Image1MouseUp();
  }
  // An edit outside the history: a game parameter.
  void ChangeValue() {
    GameParams->SetValue("startMap", "Tarn");
    Form1->MarkOutsideEdit();
  }
  // Paints, changes a value and autosaves; returns the painted floor.
  int EditAndAutosave() {
    TMap *map = Maps->Map(1);
    Paint(map, 2, 3);
    ChangeValue();
    EXPECT_TRUE(Autosave().AutosaveNow());
    Autosave().WaitForWrite();
    EXPECT_EQ(Autosave().LastError(), "");
    return map->Cell(2, 3).Floor;
  }
  QTemporaryDir FState;
  QByteArray FOldState;
};

