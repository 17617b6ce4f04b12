// The maps part of the data set: the maps folder and the placed NPCs.
#include <QDir>

#include "dataset.h"
#include "defs/namelookup.h"
#include "defs/startupglobals.h"
#include "platform/atomicfile.h"
#include "tmap.h"
#include "tplaced.h"

void ScanMaps(const QString &folder) {
  Maps = std::make_shared<TMapList>();
  // Every placed item and monster, and every name table, looks its element up by name.
  TNameLookup walls(Walls.get()), floors(Floors.get()), ceilings(Ceilings.get()), objects(Objects.get()),
      items(ItemDefs.get()), monsters(MonsterDefs.get());
  QDir dir(folder);
  const QStringList names =
      dir.exists() ? dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name) : QStringList();
  for (const QString &name : names) {
    // "x.mapx" matches the wildcard of the classic listing but is no map.
    const int dot = name.lastIndexOf('.');
    if (dot < 0 || name.mid(dot).toUpper() != QLatin1String(".MAP")) continue;
    auto map = std::make_unique<TMap>(Maps.get());
    map->LoadFromFile(folder + name);
    Maps->Add(std::move(map));
  }
  PlacedNPCs = CreateFromFile<TNPCsList>(folder + "defined.npcs", true);
  KindLists[6] = Maps.get();
  Maps->SortByName();
}

void SaveMaps(const QString &folder) {
  // A project whose maps folder went missing still saves its maps.
  QDir().mkpath(folder);
  TSaveBatch batch;
  if (Maps)
    for (int i = 0; i < Maps->Count(); ++i) {
      TMap *map = Maps->Map(i);
      map->SaveToFile(map->MapFileName(folder));
    }
  if (PlacedNPCs) {
    PlacedNPCs->SaveToFile(folder + "defined.npcs", true);
  } else {
    TNPCsList empty;
    empty.SaveToFile(folder + "defined.npcs", true);
  }
  batch.Commit();
}

TListedList *ListOfKind(int kind) {
  switch (kind) {
    case kiMaps: return Maps.get();
    case kiWalls: return Walls.get();
    case kiFloors: return Floors.get();
    case kiCeilings: return Ceilings.get();
    case kiObjects: return Objects.get();
    case kiItems: return ItemDefs.get();
    case kiMonsters: return MonsterDefs.get();
    case kiNPCs: return EditorMode == 2 ? static_cast<TListedList *>(NPCDefs.get()) : PlacedNPCs.get();
    default: return nullptr;
  }
}
