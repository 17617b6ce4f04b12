/*
 * Turns a TDataFile back into file bytes: it rebuilds the editor's own objects and lets them save
 * themselves to a memory stream. WriteDataFileBytes picks the writer by kind. WriteMap builds a
 * TMap with fresh per-layer name tables, WriteLibrary fills a library of the given type, and NPC,
 * parameter and colour files are built inline. Fill and FillPlaced copy parameter lists and placed
 * things into the editor's list classes in their stored order.
 */
#include "gamewrite.h"

#include "dataset.h"
#include "elementkinds.h"
#include "platform/savefile.h"
#include "tmap.h"
#include "tplaced.h"

namespace {

// A layer's names as a list the map writer looks names up in.
class TNameTable : public TListedList {
public:
  // Items start unnamed; WriteMap sets each name after creating the item.
  std::unique_ptr<TLoadSaveItem> NewItem() override {
    return std::make_unique<TListedItem>(std::string(), this, TListedItem::TNoDefaults{});
  }
};

// Appends entries in their stored order, repeated names included.
void Fill(TParList &list, const TPairs &pairs) {
  for (const auto &[name, value] : pairs) list.Add(std::make_unique<TPar>(name, value));
}

template <class TPlaced, class TList>
void FillPlaced(TList &list, const std::vector<TPlacedData> &placed, const char *typeWord) {
  for (const TPlacedData &p : placed) {
    auto item = std::make_unique<TPlaced>(typeWord, &list, TListedItem::TNoDefaults{});
    // Every copy is marked not shared. Only items take the stored X and Y, and only NPCs take key
    // words.
    item->Shared = false;
    item->Name = p.Name;
    Fill(*item->Params, p.Params);
    Fill(*item->Events, p.Events);
    if constexpr (std::is_same_v<TPlaced, TItem>) {
      item->X = p.X;
      item->Y = p.Y;
    }
    if constexpr (std::is_same_v<TPlaced, TNPC>) Fill(*item->KeyWords, p.KeyWords);
    list.Add(std::move(item));
  }
}

std::string WriteMap(const TMapData &m, const QString &fileName) {
  std::array<TNameTable, 4> tables;
  // Per layer: the file's local number -> position + 1 in the table. Only the
  // names the cells use enter it, so a map of up to 255 of each can be written.
  std::array<std::vector<int>, 4> slot;
  // Sized by the file's table, so any local number a cell holds is a valid index; 0 stays 0,
  // meaning the empty field.
  for (size_t k = 0; k < 4; ++k) slot[k].assign(m.Names[k].size(), 0);
  for (const auto &c : m.Cells)
    for (int f = 0; f < 7; ++f) {
      const size_t k = size_t(TableOfField(f));
      const uint8_t v = c[size_t(f)];
      if (v == 0 || slot[k][v] != 0) continue;
      if (tables[k].Count() >= 255)
        throw EFileError(FileErrorText(QStringLiteral("More than 255 element names of one layer in a map"), fileName));
      auto e = tables[k].NewItem();
      e->Name = m.Names[k][v];
      tables[k].Add(std::move(e));
      // Count after Add is the new entry's position + 1. Example: if cells first use local 5 and
      // then local 2, they become 1 and 2.
      slot[k][v] = tables[k].Count();
    }

  TMap map(nullptr);
  map.Name = m.Name;
  for (size_t k = 0; k < 4; ++k) map.CellLibraries[k] = &tables[k];
  map.SizeX = m.SizeX;
  map.SizeY = m.SizeY;
  map.Cells.Reserve(m.SizeX, m.SizeY);
  for (int x = 0; x < m.SizeX; ++x)
    for (int y = 0; y < m.SizeY; ++y) {
      const auto &c = m.Cell(x, y);
      TMapCell &cell = map.CellRef(x, y);
      // Walls use table 0, the floor table 1, the ceiling table 2 and the object table 3. Each
      // local number is renumbered to its table position through slot.
      for (int s = 0; s < 4; ++s) cell.Wall[s] = uint8_t(slot[0][c[size_t(s)]]);
      cell.Floor = uint8_t(slot[1][c[cfFloor]]);
      cell.Ceiling = uint8_t(slot[2][c[cfCeiling]]);
      cell.Object = uint8_t(slot[3][c[cfObject]]);
      cell.Orientation = c[cfOrientation];
    }
  map.Events = std::make_unique<TMapEventsList>("map");
  Fill(*map.Events, m.Events);
  auto params = std::make_unique<TMapParList>("map");
  // The map parameter list is given its owning map before it is filled.
  params->OwnerMap = &map;
  Fill(*params, m.Params);
  map.Params = std::move(params);
  map.Items = std::make_unique<TItemList>();
  FillPlaced<TItem>(*map.Items, m.Items, "item");
  map.Monsters = std::make_unique<TMonstersList>();
  FillPlaced<TMonster>(*map.Monsters, m.Monsters, "monster");

  // Writing sets the version of the last map file; keep the reader's as it was.
  const uint8_t version = MapFileVersion;
  TZQFileStreamBinary stream(TInMemory{});
  map.SaveToStream(stream);
  MapFileVersion = version;
  return stream.Bytes();
}

template <class TLib>
std::string WriteLibrary(const std::vector<TElementData> &elements) {
  TLib library;
  for (const TElementData &e : elements) {
    std::unique_ptr<TLoadSaveItem> made = library.NewItem();
    auto *item = static_cast<TListedItem *>(made.get());
    item->Shared = false;
    item->Name = e.Name;
    for (size_t r = 0; r < e.Pattern.size(); ++r)
      for (size_t c = 0; c < e.Pattern[r].size(); ++c) item->Pattern[r][c] = e.Pattern[r][c];
    item->Params = std::make_unique<TParList>(library.TypeWord);
    item->Events = std::make_unique<TEventList>(library.TypeWord);
    Fill(*item->Params, e.Params);
    Fill(*item->Events, e.Events);
    if constexpr (std::is_same_v<TLib, TNPCsDef>) {
      // NPC definitions also get a key-word list, which is filled the same way as events.
      auto *npc = static_cast<TNPCDef *>(item);
      npc->KeyWords = std::make_unique<TEventList>("NPC");
      Fill(*npc->KeyWords, e.KeyWords);
    }
    library.Add(std::move(made));
  }
  TZQFileStream stream(TInMemory{});
  library.SaveToStream(stream);
  return stream.Bytes();
}

}  // namespace

std::string WriteDataFileBytes(const TDataFile &file, const QString &fileName) {
  switch (file.Kind) {
    case TDataFileKind::Map: return WriteMap(file.Map, fileName);
    case TDataFileKind::Walls: return WriteLibrary<TWalls>(file.Elements);
    case TDataFileKind::Floors: return WriteLibrary<TFloors>(file.Elements);
    case TDataFileKind::Ceilings: return WriteLibrary<TCeilings>(file.Elements);
    case TDataFileKind::Objects: return WriteLibrary<TObjects>(file.Elements);
    case TDataFileKind::Items: return WriteLibrary<TItemsDef>(file.Elements);
    case TDataFileKind::Monsters: return WriteLibrary<TMonstersDef>(file.Elements);
    case TDataFileKind::NPCDefs: return WriteLibrary<TNPCsDef>(file.Elements);
    case TDataFileKind::Npcs: {
      TNPCsList list;
      FillPlaced<TNPC>(list, file.Npcs, "NPC");
      TZQFileStreamBinary stream(TInMemory{});
      list.SaveToStream(stream);
      return stream.Bytes();
    }
    case TDataFileKind::ParFile: {
      TParList list;
      Fill(list, file.Pars);
      TZQFileStream stream(TInMemory{});
      list.SaveToStream(stream);
      return stream.Bytes();
    }
    case TDataFileKind::Colors: {
      std::array<uint32_t, PaletteSize> palette{};
      // Only the user slots from FirstUserColor on are set; the rest of the palette is written as
      // zero.
      for (size_t i = 0; i < file.Colors.size(); ++i) palette[FirstUserColor + i] = file.Colors[i];
      TZQFileStream stream(TInMemory{});
      WriteMapColors(stream, palette);
      return stream.Bytes();
    }
    default: throw EFileError(FileErrorText(QStringLiteral("Not a data file of a known kind"), fileName));
  }
}
