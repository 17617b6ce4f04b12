/*
 * Starts the editor for the window benchmarks: StartEditorWithFullMap copies the sample game,
 * opens its quest.game through StartEditorOn, sets SpinEdit1 to 3 and adds an empty 256 x 256 map.
 */
#include "starteditor.h"

#include <QSpinBox>
#include <cstdio>

#include "defs/startupglobals.h"
#include "mainwindow/tform1.h"
#include "startup/editorwindows.h"
#include "world/dataset.h"
#include "world/mappalette.h"
#include "world/tmap.h"

#include "support/benchgame.h"

bool StartEditorOn(const QString &project) {
  ResetStartupGlobals();
  ResetDataSet();
  ResetPaletteGlobals();
  CreateEditorWindows();
  Form1->FArguments = {project};
  Form1->resize(1280, 1000);
  Form1->show();
  Form1->FormShow();
  // FReady is read right after FormShow returns, with no events processed in between.
  if (Form1->FReady) return true;
  std::fprintf(stderr, "the editor did not become ready\n");
  return false;
}

TMap *StartEditorWithFullMap(const QString &folder) {
  const QString sample = PrepareSampleGame(folder, QStringLiteral(ZQ7_SOURCE_DIR "/sample-game"));
  if (!StartEditorOn(sample + "/quest.game")) return nullptr;
  Form1->SpinEdit1->setValue(3);
  return static_cast<TMap *>(Maps->Add(TMap::CreateNew("Full", Maps.get(), 256, 256)));
}
