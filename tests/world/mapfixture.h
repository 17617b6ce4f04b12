/*
 * Gives every map test a reset data set and startup globals, fresh libraries and an empty map
 * list. It also installs a replacement question that logs "kind:name" into Asked and answers with
 * Answer. TearDown removes the question and resets again. Save and Load pass a map through an
 * in-memory binary stream.
 */
#pragma once
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "common/testsupport.h"
#include "defs/startupglobals.h"
#include "world/dataset.h"
#include "world/tmap.h"

// A clean data set with small libraries whose names the tests choose, and a
// replacement question that records what it was asked.
class MapFixture : public ::testing::Test {
protected:
  void SetUp() override {
    ResetDataSet();
    ResetStartupGlobals();
    LoadingShared = false;
    NewLibraries();
    Maps = std::make_shared<TMapList>();
    // The question returns Answer, which stays -1 unless a test sets it.
    SetReplacementQuestion([this](const std::string &kind, const std::string &name, TLoadSaveList &) {
      Asked.push_back(kind + ":" + name);
      return Answer;
    });
  }
  void TearDown() override {
    SetReplacementQuestion(nullptr);
    ResetDataSet();
    ResetStartupGlobals();
  }

  template <class L>
  static void Fill(L &list, const std::vector<std::string> &names) {
    // Names are given in list order, so Element(0) carries the first name.
    for (const std::string &n : names) list.Add(list.NewItem())->Name = n;
  }

  static std::string Save(TMap &map) {
    TZQFileStreamBinary s{TInMemory{}};
    map.SaveToStream(s);
    return s.Bytes();
  }
  // The map is named before LoadFromStream reads into it.
  static std::unique_ptr<TMap> Load(const std::string &bytes, const std::string &name = "m") {
    auto map = std::make_unique<TMap>(Maps.get());
    map->Name = name;
    TZQFileStreamBinary s{TInMemory{}, bytes};
    map->LoadFromStream(s);
    return map;
  }

  std::vector<std::string> Asked;
  int Answer = -1;
  QTemporaryDir Dir;
};
