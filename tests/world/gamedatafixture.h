#pragma once
#include <functional>

#include "mapfixture.h"
#include "world/gamedata.h"
#include "world/gamediff.h"
#include "world/gamemerge.h"
#include "world/gamewrite.h"

// A small level "Tarn" made and edited with the editor's own model, and its
// libraries; the diff and merge read the bytes the editor wrote.
using TEdit = std::function<void(TMap &)>;

class GameDataFixture : public MapFixture {
protected:

  void SetUp() override {
    MapFixture::SetUp();
    Fill(*Walls, {"Brick", "Stone", "Gate"});
    Fill(*Floors, {"Cobbles", "Lava", "Grass", "Sand"});
    Fill(*Ceilings, {"Vault"});
    Fill(*Objects, {"Chest", "Barrel"});
    Fill(*ItemDefs, {"Torch", "Key"});
    Fill(*MonsterDefs, {"Orc"});
    auto map = TMap::CreateNew("Tarn", Maps.get(), 6, 5);
    for (int x = 0; x < 6; ++x)
      for (int y = 0; y < 5; ++y) map->CellRef(x, y).Floor = 1;
    map->CellRef(0, 0).Wall[0] = 1;
    map->CellRef(1, 1).Object = 1;
    map->CellRef(1, 1).Orientation = 1;
    map->AddItem(static_cast<TItemDef *>(ItemDefs->Item(0)), 2, 2);
    map->AddItem(static_cast<TItemDef *>(ItemDefs->Item(1)), 4, 1);
    map->AddMonster(static_cast<TMonsterDef *>(MonsterDefs->Item(0)), 3, 3);
    map->MapParams().SetValue("darkness", "0");
    map->MapParams().AddPar("light", "5", "[3,4]");
    map->MapEvents().AddPar("onEnter", "say(1)\r\nsay(2)\r\nsay(3)", "");
    map->MapEvents().AddPar("onStep", "a\r\nb", "[2,2]");
    Base = Save(*map);
  }

  // The bytes the editor writes after `edits` on the base map, in order.
  std::string Edited(std::initializer_list<TEdit> edits) {
    auto map = Load(Base, "Tarn");
    for (const TEdit &e : edits) e(*map);
    return Save(*map);
  }
  static TDataFile Read(const std::string &bytes, const QString &name = "Tarn.map") {
    return ReadDataFile(bytes, DataFileKindOf(name), name);
  }

  static TPar *Entry(TParList &list, const std::string &name) {
    const int i = list.IndexOfName(name);
    return i < 0 ? nullptr : list.Par(i);
  }

  std::string Base;
};
