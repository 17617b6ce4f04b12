#include "tmap.h"

#include <QPainter>
#include <stdexcept>
#include <unordered_map>

#include "dataset.h"
#include "defs/startupglobals.h"
#include "gdirect.h"
#include "mapblockcache.h"
#include "platform/savefile.h"
#include "platform/textcodec.h"
#include "platform/textutil.h"
#include "tmapstream.h"

uint8_t MapFileVersion = 2;

TListedList *LayerLibrary(int kind) {
  switch (kind) {
    case 0: return Walls.get();
    case 1: return Floors.get();
    case 2: return Ceilings.get();
    case 3: return Objects.get();
    default: return nullptr;
  }
}

const char *LayerTypeWord(int kind) {
  static const char *const words[4] = {"Wall", "Floor", "Ceiling", "Object"};
  return kind >= 0 && kind < 4 ? words[kind] : "";
}

TMap::TMap(TListedList *owner)
    : TListedItem(std::string(), owner),
      Items(std::make_unique<TItemList>()),
      Monsters(std::make_unique<TMonstersList>()) {
  auto params = std::make_unique<TMapParList>("map");
  params->OwnerMap = this;
  Params = std::move(params);
  Events = std::make_unique<TMapEventsList>("map");
}

TMap::~TMap() { ForgetMapBlocks(this); }

std::unique_ptr<TMap> TMap::CreateNew(const std::string &name, TListedList *maps, int sizeX, int sizeY) {
  auto map = std::make_unique<TMap>(maps);
  map->Name = name;
  map->Resize(sizeX, sizeY);
  map->Modified = false;
  return map;
}

std::unique_ptr<TMap> TMap::CreateFromFile(const std::string &fileName, TListedList *maps) {
  auto map = std::make_unique<TMap>(maps);
  map->LoadFromFile(ProjectDir + "maps/" + FileNameFromBytes(fileName));
  return map;
}

void TMap::LoadFromFile(const QString &path) {
  const std::string file = FileNameToBytes(path.section('/', -1));
  Name = file.size() >= 4 ? file.substr(0, file.size() - 4) : std::string();
  TZQFileStreamBinary stream(path, fmOpenRead);
  LoadFromStream(stream);
}

void TMap::SaveToFile(const QString &path) {
  TZQFileStreamBinary stream(path, fmCreate);
  SaveToStream(stream);
  stream.Commit();
  Modified = false;
}

QString TMap::MapFileName(const QString &folder) const { return folder + FileNameFromBytes(Name) + ".map"; }

namespace {
// File order of a cell record: walls of sides 2, 3, 0, 1, then floor, ceiling, object.
constexpr int FileWallSide[4] = {2, 3, 0, 1};

uint8_t *LayerByte(TMapCell &c, int kind, int side) {
  switch (kind) {
    case 0: return &c.Wall[side];
    case 1: return &c.Floor;
    case 2: return &c.Ceiling;
    default: return &c.Object;
  }
}
}  // namespace

namespace {
// Name -> first position of a library, a-z compared without case, as
// IndexOfName answers; built once per name table so that a map naming many
// elements does not scan its library once per name.
class TLibraryIndex {
public:
  explicit TLibraryIndex(const TListedList &library) {
    FFirst.reserve(size_t(library.Count()));
    for (int i = library.Count() - 1; i >= 0; --i) FFirst[UpperCaseAZ(library.Item(i)->Name)] = i;
  }
  int Find(const std::string &name) const {
    const auto it = FFirst.find(UpperCaseAZ(name));
    return it == FFirst.end() ? -1 : it->second;
  }

private:
  std::unordered_map<std::string, int> FFirst;
};
}  // namespace

bool TMap::LoadFromStream(TZQFileStream &stream) {
  TMapFileReader r(stream);
  MapFileVersion = r.Byte("version");
  FileVersion = MapFileVersion;
  r.Counted("header");

  // Local number -> library position, per layer; -1 for none.
  std::array<std::array<int, 256>, 4> position;
  for (int k = 0; k < 4; ++k) {
    position[size_t(k)].fill(-1);
    const int n = r.Byte("name table");
    TListedList *library = LayerLibrary(k);
    std::unique_ptr<TLibraryIndex> index;
    if (library && n > 8) index = std::make_unique<TLibraryIndex>(*library);
    for (int i = 1; i <= n; ++i) {
      const std::string name = r.Counted("name table");
      if (!library) continue;
      const int found = index ? index->Find(name) : -1;
      // A missing name goes through ResolveName: remembered answers, then the question.
      position[size_t(k)][size_t(i)] = found >= 0 ? found : library->ResolveName(LayerTypeWord(k), name);
    }
  }
  // Local number -> cell byte (position + 1, 0 for none); -1 where the position
  // does not fit a byte, which is an error only when a cell uses it.
  std::array<std::array<int, 256>, 4> translate;
  for (int k = 0; k < 4; ++k)
    for (int v = 0; v < 256; ++v) {
      const int pos = v == 0 ? -1 : position[size_t(k)][size_t(v)];
      translate[size_t(k)][size_t(v)] = pos + 1 > 255 ? -1 : pos + 1;
    }

  int sx, sy;
  if (MapFileVersion == 1) {
    sx = r.Byte("map size");
    sy = r.Byte("map size");
  } else {
    sx = r.Word("map size");
    sy = r.Word("map size");
  }
  if (sx > MaxMapSize || sy > MaxMapSize)
    r.Fail("map size " + std::to_string(sx) + " x " + std::to_string(sy) + " is larger than 256 x 256");
  r.Need(int64_t(sx) * sy * 8, "cells");
  const std::string block = stream.ReadBytes(size_t(sx) * size_t(sy) * 8);
  SizeX = sx;
  SizeY = sy;
  Cells.Clear();
  Cells.Reserve(sx, sy);
  auto cellByte = [&](int k, char local) {
    const int b = translate[size_t(k)][uint8_t(local)];
    if (b < 0)
      r.Fail(std::string(LayerTypeWord(k)) + " at library position " +
             std::to_string(position[size_t(k)][uint8_t(local)]) + " cannot be stored in a map cell");
    return uint8_t(b);
  };
  const char *p = block.data();
  for (int x = 0; x < sx; ++x) {
    TMapCell *column = Cells.Column(x);
    for (int y = 0; y < sy; ++y, p += 8) {
      TMapCell &c = column[y];
      for (int i = 0; i < 4; ++i) c.Wall[FileWallSide[i]] = cellByte(0, p[i]);
      c.Floor = cellByte(1, p[4]);
      c.Ceiling = cellByte(2, p[5]);
      c.Object = cellByte(3, p[6]);
      c.Orientation = uint8_t(p[7]);
      c.ItemCount = 0;
    }
  }

  Events = std::make_unique<TMapEventsList>("map");
  r.ParList(*Events, "map events");
  Items = std::make_unique<TItemList>();
  Items->LoadFromStream(stream);
  RecountItems();
  auto params = std::make_unique<TMapParList>("map");
  r.ParList(*params, "map parameters");
  Params = std::move(params);
  Monsters = std::make_unique<TMonstersList>();
  Monsters->LoadFromStream(stream);

  SetSizeParams();
  MapParams().OwnerMap = this;
  ApplyParams();
  Modified = false;
  return true;
}

void TMap::SaveToStream(TZQFileStream &stream) {
  // Per layer: library value -> local number, by first appearance (x outer, y
  // inner, wall sides 0..3), and the values in that order.
  std::array<std::array<uint8_t, 256>, 4> local{};
  std::array<std::vector<uint8_t>, 4> order;
  auto number = [&](int k, uint8_t v) {
    if (v == 0 || local[size_t(k)][v] != 0) return;
    order[size_t(k)].push_back(v);
    local[size_t(k)][v] = uint8_t(order[size_t(k)].size());
  };
  for (int x = 0; x < SizeX; ++x)
    for (int y = 0; y < SizeY; ++y) {
      const TMapCell &c = Cells.Cell(x, y);
      for (int s = 0; s < 4; ++s) number(0, c.Wall[s]);
      number(1, c.Floor);
      number(2, c.Ceiling);
      number(3, c.Object);
    }

  MapFileVersion = 2;
  stream.WriteByte(2);
  stream.WriteCounted(std::string());
  for (int k = 0; k < 4; ++k) {
    const TListedList *library = LayerLibrary(k);
    stream.WriteByte(uint8_t(order[size_t(k)].size()));
    for (uint8_t v : order[size_t(k)]) {
      const bool known = library && v <= library->Count();
      stream.WriteCounted(known ? library->Item(v - 1)->Name : std::string("?"));
    }
  }
  stream.WriteWord(SizeX);
  stream.WriteWord(SizeY);

  std::string block(size_t(std::max(SizeX, 0)) * size_t(std::max(SizeY, 0)) * 8, '\0');
  char *p = block.data();
  for (int x = 0; x < SizeX; ++x)
    for (int y = 0; y < SizeY; ++y, p += 8) {
      const TMapCell &c = Cells.Cell(x, y);
      for (int i = 0; i < 4; ++i) p[i] = char(local[0][c.Wall[FileWallSide[i]]]);
      p[4] = char(local[1][c.Floor]);
      p[5] = char(local[2][c.Ceiling]);
      p[6] = char(local[3][c.Object]);
      p[7] = char(c.Orientation);
    }
  stream.WriteBytes(block);

  Events->SaveToStream(stream);
  Items->SaveToStream(stream);
  Params->SaveToStream(stream);
  Monsters->SaveToStream(stream);
}

bool TMap::ParamChanged(const std::string &name, const std::string &value) {
  if (name != "#orientation") return false;
  int v = 0;
  if (!TryParseInt(value, v)) throw EConvertError("'" + value + "' is not a valid integer value");
  CellRef(CursorX, CursorY).Orientation = uint8_t(std::clamp(v, 0, 3));
  return true;
}

void TMap::DrawAt(QPainter &canvas, int x, int y, int, int) {
  if (!Modified) return;
  canvas.save();
  canvas.setPen(QColor(Qt::black));
  canvas.setBrush(QColor(0xC0, 0xC0, 0xC0));
  GdiRectangle(canvas, x + 4, y + 4, x + 12, y + 12);
  canvas.restore();
}

bool TMap::HitTest(QPoint point, int &cellX, int &cellY, int &side) const {
  const int c = 13 * MapZoom;
  const int x = point.x(), y = point.y();
  if (c <= 0 || x < 0 || x > SizeX * c || y < 0 || y > SizeY * c) return false;
  cellX = x / c;
  cellY = SizeY - y / c - 1;
  const int mx = x % c, my = y % c;
  static const int sides[4] = {0, 1, 3, 2};
  side = sides[(my >= mx) * 2 + (my >= c - mx)];
  return true;
}

uint8_t *TMap::CursorCellByte(int layer) {
  if (layer < mlWall || layer > mlObject) return nullptr;
  TMapCell &c = CellRef(CursorX, CursorY);
  switch (layer) {
    case mlWall: return &c.Wall[std::clamp(CursorSide, 0, 3)];
    case mlFloor: return &c.Floor;
    case mlCeiling: return &c.Ceiling;
    default: return &c.Object;
  }
}

void TMap::SetCursorCellElement(int layer, int position) {
  const uint8_t value = CellByteOf(position);  // refuses 255 and more before anything changes
  uint8_t *b = CursorCellByte(layer);
  if (!b) return;
  *b = value;
  Modified = true;
}

void TMap::RecountItems() {
  const int ey = std::min(SizeY, Cells.ExtentY());
  for (int x = 0; x < std::min(SizeX, Cells.ExtentX()); ++x) {
    TMapCell *column = Cells.Column(x);
    for (int y = 0; y < ey; ++y) column[y].ItemCount = 0;
  }
  ++FItemMoves;
  for (int i = 0; i < Items->Count(); ++i) {
    TItem *item = Items->Item(i);
    if (item->X < 0 || item->X >= SizeX) item->X = 0;
    if (item->Y < 0 || item->Y >= SizeY) item->Y = 0;
    TMapCell &c = CellRef(item->X, item->Y);
    if (c.ItemCount == 255) throw std::overflow_error("More than 255 items on the map cell " + CellPlace(item->X, item->Y));
    ++c.ItemCount;
  }
}

void TMap::RemoveElementRefs(int kind, int position) {
  if (kind < 0 || kind > 3 || position < 0 || position >= 255) return;
  const uint8_t gone = uint8_t(position + 1);
  // Cells outside a shrunk map are renumbered too, so that they still name the
  // same elements when the map grows back before it is saved.
  for (int x = 0; x < Cells.ExtentX(); ++x)
    for (int y = 0; y < Cells.ExtentY(); ++y) {
      TMapCell &c = Cells.CellRef(x, y);
      for (int s = 0; s < (kind == 0 ? 4 : 1); ++s) {
        uint8_t *b = LayerByte(c, kind, s);
        if (*b == gone) *b = 0;
        else if (*b > gone) --*b;
      }
    }
}

void TMap::Resize(int sizeX, int sizeY) {
  if (sizeX < 1 || sizeX > MaxMapSize || sizeY < 1 || sizeY > MaxMapSize)
    throw std::out_of_range("The map size must be 1 to 256 cells each way (asked: " + std::to_string(sizeX) +
                            " x " + std::to_string(sizeY) + ")");
  if (sizeX != SizeX || sizeY != SizeY) Modified = true;
  SizeX = sizeX;
  SizeY = sizeY;
  SetSizeParams();
}

void TMap::SetSizeParams() {
  Params->SetValue("sizeX", std::to_string(SizeX));
  Params->SetValue("sizeY", std::to_string(SizeY));
}

TItem *TMap::AddItem(TItemDef *definition, int x, int y) {
  TMapCell &c = CellRef(x, y);  // refuses cells outside 0..255
  if (c.ItemCount == 255) throw std::overflow_error("More than 255 items on the map cell " + CellPlace(x, y));
  Modified = true;
  auto item = std::make_unique<TItem>("item", Items.get());
  item->Def = definition;
  item->X = x;
  item->Y = y;
  const std::string defName = definition ? definition->Name : std::string();
  item->Name = defName;
  item->Params->SetValue("itemDef", defName);
  // An item dropped onto an object starts hidden.
  if (c.Object != 0) item->Params->SetValue("visible", "F");
  ++c.ItemCount;
  return static_cast<TItem *>(Items->Add(std::move(item)));
}

TMonster *TMap::AddMonster(TMonsterDef *definition, int x, int y) {
  Modified = true;
  auto monster = std::make_unique<TMonster>("monster", Monsters.get());
  const std::string defName = definition ? definition->Name : std::string();
  monster->Name = defName;
  monster->Params->SetValue("1monsterDef", defName);
  monster->Area = TArea{x, y, x, y};
  monster->Params->SetValue("x", std::to_string(x));
  monster->Params->SetValue("y", std::to_string(y));
  return static_cast<TMonster *>(Monsters->Add(std::move(monster)));
}

TItem *TMap::ItemAt(int x, int y) const {
  for (int i = 0; i < Items->Count(); ++i) {
    TItem *item = Items->Item(i);
    if (item->X == x && item->Y == y) return item;
  }
  return nullptr;
}

void TMap::MoveItem(TItem *item, int x, int y) {
  auto inRange = [](int v) { return v >= 0 && v < MaxMapSize; };
  if (!inRange(item->X) || !inRange(item->Y) || !inRange(x) || !inRange(y))
    throw std::out_of_range("Item position outside the map grid: " + CellPlace(x, y));
  // Both cells allocated first, so neither reference moves under the other.
  Cells.Reserve(std::max(item->X, x) + 1, std::max(item->Y, y) + 1);
  TMapCell &from = CellRef(item->X, item->Y);
  if (from.ItemCount == 0) throw std::overflow_error("Item count below 0 on the map cell " + CellPlace(item->X, item->Y));
  TMapCell &to = CellRef(x, y);
  if (&from != &to && to.ItemCount == 255)
    throw std::overflow_error("More than 255 items on the map cell " + CellPlace(x, y));
  --from.ItemCount;
  ++to.ItemCount;
  item->X = x;
  item->Y = y;
  ++FItemMoves;
}

size_t TMap::MemoryBytes() const {
  return sizeof(TMap) + Cells.MemoryBytes() + size_t(Items->Count()) * sizeof(TItem) +
         size_t(Monsters->Count()) * sizeof(TMonster);
}

void RemoveFromMaps(int kind, int position) {
  if (!Maps) return;
  for (int i = 0; i < Maps->Count(); ++i) Maps->Map(i)->RemoveElementRefs(kind, position);
}
