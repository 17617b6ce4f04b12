/*
 * Holds a map as an element: a grid of cells (four wall bytes, floor, ceiling, object,
 * orientation, item count) plus items, monsters, events and parameters. LoadFromStream reads a
 * version byte, a header, and per-layer name tables that map local numbers to library positions.
 * It then reads the size and the cells column by column, translating them to cell bytes (position
 * + 1), and finally events, items, parameters and monsters. SaveToStream numbers the values by
 * first appearance and writes version 2 in the same order. Cell item counts follow from Items
 * through CountItems, and AddItem and MoveItem keep them in step. RemoveFromMaps renumbers cell
 * bytes in every map after a library element is removed.
 */
#include "tmap.h"

#include <QPainter>
#include <stdexcept>
#include <optional>

#include "dataset.h"
#include "defs/namelookup.h"
#include "defs/startupglobals.h"
#include "gdirect.h"
#include "mapblockcache.h"
#include "platform/savefile.h"
#include "platform/textcodec.h"
#include "platform/textutil.h"
#include "tmapstream.h"

// Per thread: maps are read on several threads at once.
thread_local uint8_t MapFileVersion = 2;

// The global library of a cell layer, or null for any other layer.
TListedList *LayerLibrary(TCellLayer layer) {
  switch (layer) {
    case clWalls: return Walls.get();
    case clFloors: return Floors.get();
    case clCeilings: return Ceilings.get();
    case clObjects: return Objects.get();
    default: return nullptr;
  }
}

// The layer value itself indexes the words; "" outside walls to objects.
const char *LayerTypeWord(TCellLayer layer) {
  static const char *const words[4] = {"Wall", "Floor", "Ceiling", "Object"};
  return layer >= clWalls && layer <= clObjects ? words[layer] : "";
}

// The base constructor's parameters are replaced by a map parameter list that points back at this
// map, and the events by a map events list.
TMap::TMap(TListedList *owner)
    : TListedItem(std::string(), owner),
      Items(std::make_unique<TItemList>()),
      Monsters(std::make_unique<TMonstersList>()) {
  auto params = std::make_unique<TMapParList>("map");
  params->OwnerMap = this;
  Params = std::move(params);
  Events = std::make_unique<TMapEventsList>("map");
}

// Drops the cached map blocks of this map.
TMap::~TMap() { ForgetMapBlocks(this); }

// Resize marks the map modified whenever the size changes, so the flag is cleared again
// afterwards; an invalid size throws before that.
std::unique_ptr<TMap> TMap::CreateNew(const std::string &name, TListedList *maps, int sizeX, int sizeY) {
  auto map = std::make_unique<TMap>(maps);
  map->Name = name;
  map->Resize(sizeX, sizeY);
  map->Modified = false;
  return map;
}

std::unique_ptr<TMap> TMap::CreateFromFile(const std::string &fileName, TListedList *maps) {
  auto map = std::make_unique<TMap>(maps);
  // The file name is relative to ProjectDir's maps folder.
  map->LoadFromFile(ProjectDir + "maps/" + FileNameFromBytes(fileName));
  return map;
}

void TMap::LoadFromFile(const QString &path) {
  // The name drops the last four characters: "town.map" gives "town". Names shorter than four
  // characters give an empty name.
  const std::string file = FileNameToBytes(path.section('/', -1));
  Name = file.size() >= 4 ? file.substr(0, file.size() - 4) : std::string();
  TZQFileStreamBinary stream(path, fmOpenRead);
  LoadFromStream(stream);
}

void TMap::SaveToFile(const QString &path) {
  TZQFileStreamBinary stream(path, fmCreate);
  SaveToStream(stream);
  CommitFile(stream);
}

void TMap::CommitFile(TZQFileStream &stream) {
  stream.Commit();
  // Inside a project save the file is in place only once the whole save is.
  TSaveBatch::WhenSaved([this] {
    Modified = false;
    LostNames = {};
  });
}

QString TMap::MapFileName(const QString &folder) const { return folder + FileNameFromBytes(Name) + ".map"; }

namespace {
// File order of a cell record: walls of sides 2, 3, 0, 1, then floor, ceiling, object.
constexpr int FileWallSide[4] = {2, 3, 0, 1};

}  // namespace

bool TMap::LoadFromStream(TZQFileStream &stream) {
  TMapFileReader r(stream);
  MapFileVersion = r.Byte("version");
  FileVersion = MapFileVersion;
  // The header string is read and discarded.
  r.Counted("header");

  // Local number -> library position, per layer; -1 for none.
  std::array<std::array<int, 256>, 4> position;
  LostNames = {};
  for (TCellLayer k : CellLayers) {
    // Entry 0 stays -1, so byte 0 always means none.
    position[size_t(k)].fill(-1);
    // At most 255 names per layer, numbered 1 to n.
    const int n = r.Byte("name table");
    TListedList *library = LayerLibrary(k);
    // A map naming many elements must not scan its library once per name.
    std::optional<TNameLookup> lookup;
    if (library && n > 8) lookup.emplace(library);
    for (int i = 1; i <= n; ++i) {
      const std::string name = r.Counted("name table");
      // A missing name goes through ResolveName: remembered answers, then the question.
      if (library) position[size_t(k)][size_t(i)] = library->ResolveName(LayerTypeWord(k), name);
      // "?" stands for a value beyond its library, reported when it was saved.
      if (position[size_t(k)][size_t(i)] < 0 && name != "?") LostNames[size_t(k)].push_back(name);
    }
  }
  // Local number -> cell byte (position + 1, 0 for none), and whether the
  // position does not fit a byte, which is an error only when a cell uses it.
  std::array<std::array<uint8_t, 256>, 4> translate{};
  std::array<std::array<uint8_t, 256>, 4> unfit{};
  for (int k = 0; k < 4; ++k)
    for (int v = 1; v < 256; ++v) {
      // b is position + 1: -1 gives 0, 254 gives 255, and 255 gives 256, which is stored as 0 and
      // flagged unfit.
      const int b = position[size_t(k)][size_t(v)] + 1;
      translate[size_t(k)][size_t(v)] = uint8_t(b > 255 ? 0 : b);
      unfit[size_t(k)][size_t(v)] = b > 255;
    }

  int sx, sy;
  // Version 1 stores the size in bytes; later versions use words.
  if (MapFileVersion == 1) {
    sx = r.Byte("map size");
    sy = r.Byte("map size");
  } else {
    sx = r.Word("map size");
    sy = r.Word("map size");
  }
  if (sx > MaxMapSize || sy > MaxMapSize)
    r.Fail("map size " + std::to_string(sx) + " x " + std::to_string(sy) + " is larger than 256 x 256");
  // Checks for sx*sy*8 bytes before any cell is read; int64 keeps the product from overflowing
  // (256*256*8 = 524288).
  r.Need(int64_t(sx) * sy * 8, "cells");
  SizeX = sx;
  SizeY = sy;
  Cells.Clear();
  Cells.Reserve(sx, sy);
  // A whole map is 512 K bytes: translate them column by column straight from
  // the stream's buffer, with table lookups only.
  const auto &tw = translate[0], &tf = translate[1], &tc = translate[2], &to = translate[3];
  bool mayBeUnfit = false;
  // The per-byte scan below runs only when some name resolved to a position that doesn't fit.
  for (const auto &layer : unfit)
    for (uint8_t u : layer) mayBeUnfit |= u != 0;
  for (int x = 0; x < sx; ++x) {
    const std::string_view bytes = stream.ReadBytesView(size_t(sy) * 8);
    const uint8_t *p = reinterpret_cast<const uint8_t *>(bytes.data());
    if (mayBeUnfit)
      for (size_t i = 0; i < bytes.size(); ++i) {
        // Bytes 0-3 are walls. Byte 4 maps to layer 1 (floor), 5 to 2 (ceiling), 6 to 3 (object),
        // and byte 7, the orientation, is skipped.
        const int field = int(i % 8);
        const TCellLayer k = field < 4 ? clWalls : TCellLayer(field - 3);
        if (field == 7 || !unfit[size_t(k)][p[i]]) continue;
        r.Fail(std::string(LayerTypeWord(k)) + " at library position " +
               std::to_string(position[size_t(k)][p[i]]) + " cannot be stored in a map cell");
      }
    TMapCell *column = Cells.Column(x);
    for (int y = 0; y < sy; ++y, p += 8) {
      TMapCell &c = column[y];
      // File byte i goes to wall side FileWallSide[i], so byte 0 fills side 2.
      for (int i = 0; i < 4; ++i) c.Wall[FileWallSide[i]] = tw[p[i]];
      c.Floor = tf[p[4]];
      c.Ceiling = tc[p[5]];
      c.Object = to[p[6]];
      c.Orientation = p[7];
      // Counts start at zero and are filled by CountItems once the items are read.
      c.ItemCount = 0;
    }
  }

  // Events, items, parameters and monsters, in the order SaveToStream writes them.
  Events = std::make_unique<TMapEventsList>("map");
  r.ParList(*Events, "map events");
  Items = std::make_unique<TItemList>();
  Items->LoadFromStream(stream);
  CountItems();  // the cells were read with no items
  auto params = std::make_unique<TMapParList>("map");
  r.ParList(*params, "map parameters");
  Params = std::move(params);
  Monsters = std::make_unique<TMonstersList>();
  Monsters->LoadFromStream(stream);

  // sizeX and sizeY are overwritten from the size actually read. The new parameter list gets its
  // owner before ApplyParams runs.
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
  // Column pointers: every cell of a map lies inside the grid's extent.
  const bool whole = SizeX <= Cells.ExtentX() && SizeY <= Cells.ExtentY();
  std::vector<TMapCell> spare;
  auto column = [&](int x) -> const TMapCell * {
    if (whole) return Cells.Column(x);
    spare.resize(size_t(std::max(SizeY, 0)));
    for (int y = 0; y < SizeY; ++y) spare[size_t(y)] = Cells.Cell(x, y);
    return spare.data();
  };
  // Value 0 (none) looks numbered already, so a single test per byte skips it.
  for (auto &l : local) l[0] = 0xFF;
  // Local 0 means not yet numbered. Example: walls 5, 5, 3 give 5 the number 1 and 3 the number 2,
  // with order {5, 3}. At most 255 nonzero values exist, so each number fits a byte.
  auto number = [&](int k, uint8_t v) {
    if (local[size_t(k)][v] != 0) return;
    order[size_t(k)].push_back(v);
    local[size_t(k)][v] = uint8_t(order[size_t(k)].size());
  };
  for (int x = 0; x < SizeX; ++x) {
    const TMapCell *col = column(x);
    for (int y = 0; y < SizeY; ++y) {
      const TMapCell &c = col[y];
      for (int s = 0; s < 4; ++s) number(0, c.Wall[s]);
      number(1, c.Floor);
      number(2, c.Ceiling);
      number(3, c.Object);
    }
  }
  // Back to 0, so that none is written as 0.
  for (auto &l : local) l[0] = 0;

  // Always written as version 2, and the thread's MapFileVersion follows.
  MapFileVersion = 2;
  stream.WriteByte(2);
  stream.WriteCounted(std::string());
  for (TCellLayer k : CellLayers) {
    // CellLibraries overrides the global library of a layer when set.
    const TListedList *library = CellLibraries[size_t(k)] ? CellLibraries[size_t(k)] : LayerLibrary(k);
    stream.WriteByte(uint8_t(order[size_t(k)].size()));
    for (uint8_t v : order[size_t(k)]) {
      // Cell byte v names library position v - 1. A byte beyond the library is saved as "?", which
      // loading skips when it lists lost names.
      const bool known = library && v <= library->Count();
      stream.WriteCounted(known ? library->Item(v - 1)->Name : std::string("?"));
    }
  }
  stream.WriteWord(SizeX);
  stream.WriteWord(SizeY);

  // A column at a time through the stream's buffer: no block of the whole map.
  std::string bytes(size_t(std::max(SizeY, 0)) * 8, '\0');
  for (int x = 0; x < SizeX; ++x) {
    const TMapCell *col = column(x);
    char *p = bytes.data();
    for (int y = 0; y < SizeY; ++y, p += 8) {
      const TMapCell &c = col[y];
      for (int i = 0; i < 4; ++i) p[i] = char(local[0][c.Wall[FileWallSide[i]]]);
      p[4] = char(local[1][c.Floor]);
      p[5] = char(local[2][c.Ceiling]);
      p[6] = char(local[3][c.Object]);
      p[7] = char(c.Orientation);
    }
    stream.WriteBytes(bytes);
  }

  Events->SaveToStream(stream);
  Items->SaveToStream(stream);
  Params->SaveToStream(stream);
  Monsters->SaveToStream(stream);
}

bool TMap::ParamChanged(const std::string &name, const std::string &value) {
  // Only "#orientation" is handled: it sets the cursor cell's orientation, clamped so that "7"
  // gives 3 and "-1" gives 0. Text that isn't an integer throws EConvertError.
  if (name != "#orientation") return false;
  int v = 0;
  if (!TryParseInt(value, v)) throw EConvertError("'" + QuoteCut(value) + "' is not a valid integer value");
  CellRef(CursorX, CursorY).Orientation = uint8_t(std::clamp(v, 0, 3));
  return true;
}

void TMap::DrawAt(QPainter &canvas, int x, int y, int, int) {
  // A modified map shows an 8x8 grey square at (4, 4); an unmodified one draws nothing.
  if (!Modified) return;
  canvas.save();
  canvas.setPen(QColor(Qt::black));
  canvas.setBrush(QColor(0xC0, 0xC0, 0xC0));
  GdiRectangle(canvas, x + 4, y + 4, x + 12, y + 12);
  canvas.restore();
}

bool TMap::HitTest(QPoint point, int &cellX, int &cellY, int &side) const {
  // Cells are 13*MapZoom pixels and rows count from the bottom. The two diagonals split a cell
  // into four triangles: the top one is side 0, the right side 1, the bottom side 2 and the left
  // side 3. Example: with MapZoom 1 and SizeY 10, (20, 5) gives cell (1, 9), mx=7, my=5, index 0
  // and side 0.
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

uint8_t *TMap::CursorCellByte(int kind) {
  // Null for a kind that isn't a cell layer; the side is clamped to 0-3.
  if (!IsCellLayerKind(kind)) return nullptr;
  return &LayerByte(CellRef(CursorX, CursorY), CellLayerOfKind(kind), std::clamp(CursorSide, 0, 3));
}

void TMap::SetCursorCellElement(int kind, int position) {
  const uint8_t value = CellByteOf(position);  // refuses 255 and more before anything changes
  // The map is marked modified only when the kind names a layer.
  uint8_t *b = CursorCellByte(kind);
  if (!b) return;
  *b = value;
  Modified = true;
}

void TMap::RecountItems() {
  // Counts are cleared only within both the map size and the grid's extent, then rebuilt.
  const int ey = std::min(SizeY, Cells.ExtentY());
  for (int x = 0; x < std::min(SizeX, Cells.ExtentX()); ++x) {
    TMapCell *column = Cells.Column(x);
    for (int y = 0; y < ey; ++y) column[y].ItemCount = 0;
  }
  CountItems();
}

void TMap::CountItems() {
  ++FItemMoves;
  for (int i = 0; i < Items->Count(); ++i) {
    TItem *item = Items->Item(i);
    // Coordinates outside the map are reset to 0, each one on its own. A cell at 255 throws with
    // the earlier items already counted.
    if (item->X < 0 || item->X >= SizeX) item->X = 0;
    if (item->Y < 0 || item->Y >= SizeY) item->Y = 0;
    TMapCell &c = CellRef(item->X, item->Y);
    if (c.ItemCount == 255) throw std::overflow_error("More than 255 items on the map cell " + CellPlace(item->X, item->Y));
    ++c.ItemCount;
  }
}

void TMap::RemoveElementRefs(TCellLayer layer, int position) {
  // Invalid layers and positions are ignored.
  if (layer < clWalls || layer > clObjects || position < 0 || position >= 255) return;
  // Example: removing position 2 clears byte 3 to 0, lowers byte 5 to 4 and leaves byte 2 as it
  // is.
  const uint8_t gone = uint8_t(position + 1);
  // Cells outside a shrunk map are renumbered too, so that they still name the
  // same elements when the map grows back before it is saved.
  for (int x = 0; x < Cells.ExtentX(); ++x)
    for (int y = 0; y < Cells.ExtentY(); ++y) {
      TMapCell &c = Cells.CellRef(x, y);
      // Walls check four sides; other layers one byte.
      for (int s = 0; s < (layer == clWalls ? 4 : 1); ++s) {
        uint8_t &b = LayerByte(c, layer, s);
        if (b == gone) b = 0;
        else if (b > gone) --b;
      }
    }
}

void TMap::Resize(int sizeX, int sizeY) {
  // 1 to MaxMapSize each way. The cells themselves aren't touched, and Modified changes only when
  // the size does.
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
  // Checked before anything changes, so a full cell leaves the map as it was.
  if (c.ItemCount == 255) throw std::overflow_error("More than 255 items on the map cell " + CellPlace(x, y));
  Modified = true;
  auto item = std::make_unique<TItem>("item", Items.get());
  item->Def = definition;
  item->X = x;
  item->Y = y;
  const std::string defName = definition ? definition->Name : std::string();
  // The name and itemDef take the definition's name, or empty for a null definition.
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
  // A monster starts on a single cell, stored both in Area and in the x and y parameters. There is
  // no per-cell count.
  monster->Params->SetValue("1monsterDef", defName);
  monster->Area = TArea{x, y, x, y};
  monster->Params->SetValue("x", std::to_string(x));
  monster->Params->SetValue("y", std::to_string(y));
  return static_cast<TMonster *>(Monsters->Add(std::move(monster)));
}

// The first item in list order on the cell, or null.
TItem *TMap::ItemAt(int x, int y) const {
  for (int i = 0; i < Items->Count(); ++i) {
    TItem *item = Items->Item(i);
    if (item->X == x && item->Y == y) return item;
  }
  return nullptr;
}

void TMap::MoveItem(TItem *item, int x, int y) {
  auto inRange = [](int v) { return v >= 0 && v < MaxMapSize; };
  // Checks the grid range 0 to MaxMapSize - 1, not the map's own size.
  if (!inRange(item->X) || !inRange(item->Y) || !inRange(x) || !inRange(y))
    throw std::out_of_range("Item position outside the map grid: " + CellPlace(x, y));
  // Both cells allocated first, so neither reference moves under the other.
  Cells.Reserve(std::max(item->X, x) + 1, std::max(item->Y, y) + 1);
  TMapCell &from = CellRef(item->X, item->Y);
  // Both checks throw before any count changes. A move within one cell leaves its count as it was.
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

// Counts sizeof for the item and monster objects only, plus the cells.
size_t TMap::MemoryBytes() const {
  return sizeof(TMap) + Cells.MemoryBytes() + size_t(Items->Count()) * sizeof(TItem) +
         size_t(Monsters->Count()) * sizeof(TMonster);
}

void RemoveFromMaps(TCellLayer layer, int position) {
  // No map list means nothing to do; otherwise every map is renumbered.
  if (!Maps) return;
  for (int i = 0; i < Maps->Count(); ++i) Maps->Map(i)->RemoveElementRefs(layer, position);
}
