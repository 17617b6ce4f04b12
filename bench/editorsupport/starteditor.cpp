#include "starteditor.h"

#include <cstdio>

#include "defs/startupglobals.h"
#include "mainwindow/tform1.h"
#include "startup/editorwindows.h"
#include "world/dataset.h"
#include "world/mappalette.h"

bool StartEditorOn(const QString &project) {
  ResetStartupGlobals();
  ResetDataSet();
  ResetPaletteGlobals();
  CreateEditorWindows();
  Form1->FArguments = {project};
  Form1->resize(1280, 1000);
  Form1->show();
  Form1->FormShow();
  if (Form1->FReady) return true;
  std::fprintf(stderr, "the editor did not become ready\n");
  return false;
}
