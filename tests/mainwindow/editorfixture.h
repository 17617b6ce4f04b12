#pragma once
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <string>
#include <vector>

#include "common/testsupport.h"
#include "defs/startupglobals.h"
#include "mainwindow/tform1.h"
#include "startup/editorwindows.h"
#include "world/dataset.h"
#include "world/mappalette.h"
#include "world/tmapevents.h"

// The editor started on a copy of the sample game, as a designer starts it:
// every window created, the command line naming the project, the show handler
// and the load driver run. Every question the editor asks must be scripted.
class EditorOnSample : public ::testing::Test {
protected:
  void SetUp() override {
    ResetStartupGlobals();
    ResetDataSet();
    ResetPaletteGlobals();
    EditKind = 0;
    ASSERT_TRUE(CopyTree(SampleGameDir(), Game()));
    // zq7game.def and the help pages are found beside the program.
    SetProgramDir(Game() + "/");
  }
  void TearDown() override {
    DestroyEditorWindows();
    ResetDataSet();
    ResetStartupGlobals();
    ResetPaletteGlobals();
    SetProgramDir(QString());
  }

  QString Game() const { return FDir.path() + "/game"; }
  QString Project() const { return Game() + "/quest.game"; }

  // Creates the windows and runs the start with these arguments.
  void Start(const QStringList &arguments) {
    CreateEditorWindows();
    Form1->FArguments = arguments;
    Form1->FAskProject = [] { return false; };
    Form1->show();
    Form1->FormShow();
  }
  void StartOnSample() {
    Start({Project()});
    ASSERT_TRUE(Form1->FReady);
  }

  // Every file of the game folder with its bytes.
  std::map<QString, std::string> Files() const {
    std::map<QString, std::string> out;
    Collect(Game(), out);
    return out;
  }

  // The files whose bytes differ between two readings (or exist in one only).
  static std::vector<std::string> Changed(const std::map<QString, std::string> &a,
                                          const std::map<QString, std::string> &b) {
    std::vector<std::string> out;
    for (const auto &f : a) {
      auto it = b.find(f.first);
      if (it == b.end() || it->second != f.second) out.push_back(f.first.toStdString());
    }
    for (const auto &f : b)
      if (!a.count(f.first)) out.push_back(f.first.toStdString());
    return out;
  }

  TempRegistry reg;
  ScriptedDialogs dialogs;

private:
  static void Collect(const QString &folder, std::map<QString, std::string> &out) {
    for (const QFileInfo &info : QDir(folder).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
      if (info.isDir()) Collect(info.filePath(), out);
      else out[info.filePath()] = ReadAllBytes(info.filePath());
    }
  }
  QTemporaryDir FDir;
};
