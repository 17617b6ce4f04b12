#pragma once
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "defs/startupglobals.h"
#include "defs/valuedefs.h"
#include "world/dataset.h"
#include "common/testsupport.h"

// Every world test starts from the start-up state of the data set and leaves it so.
class WorldTest : public ::testing::Test {
protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    ResetDataSet();
    ResetStartupGlobals();
    ValList.reset();
    SetReplacementQuestion(nullptr);
  }
  // Value definitions from text, as zq7game.def would hold them.
  static void Defs(const std::string &text) {
    ValList = std::make_unique<TValList>();
    ValList->LoadFromText(text);
  }
  QString Path(const QString &rel) const { return FDir.path() + "/" + rel; }
  QTemporaryDir FDir;
};
