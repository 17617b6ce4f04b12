#include "dataset.h"

#include "mapblockcache.h"

std::unique_ptr<TWalls> Walls;
std::unique_ptr<TItemsDef> ItemDefs;
std::unique_ptr<TFloors> Floors;
std::unique_ptr<TCeilings> Ceilings;
std::unique_ptr<TObjects> Objects;
std::unique_ptr<TMonstersDef> MonsterDefs;
std::unique_ptr<TNPCsDef> NPCDefs;
std::shared_ptr<TMapList> Maps;
std::shared_ptr<TNPCsList> PlacedNPCs;
std::unique_ptr<TParList> GameNames;
std::unique_ptr<TParList> ProjectNames;
std::unique_ptr<TParList> GameParams;

void ResetDataSet() {
  // The kind lists point into the lists below: clear them first.
  for (auto &k : KindLists) k = nullptr;
  // Placed things and maps refer to library elements: drop them before the libraries.
  PlacedNPCs.reset();
  Maps.reset();
  NPCDefs.reset();
  MonsterDefs.reset();
  Objects.reset();
  Ceilings.reset();
  Floors.reset();
  ItemDefs.reset();
  Walls.reset();
  GameNames.reset();
  ProjectNames.reset();
  GameParams.reset();
  ResetPaletteGlobals();
  MapBlocks().Clear();
  MapBlocks().SetBudget(TMapBlockCache::DefaultBudget);
}
