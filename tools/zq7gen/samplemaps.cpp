// The sample project's maps and placed NPCs.
#include <functional>

#include "world/dataset.h"
#include "world/tmap.h"
#include "world/tplaced.h"
#include "samplegen.h"

namespace {

// Looks up an element's index in a library by its exact name. A name the library lacks throws
// invalid_argument, so no negative index ever reaches CellByteOf or Item and writing stops before
// SaveMaps.
int Pos(TListedList &list, const char *name) {
  const int p = list.IndexOfName(name);
  if (p < 0) throw std::invalid_argument(std::string("sample element missing: ") + name);
  return p;
}

// Location strings for map parameters and events: Place(7, 7) gives "[7,7]" for a cell, and
// Place(9, 3, 3) gives "[9,3,3]" for side 3 of that cell. The calls below pass "" for map-wide
// entries.
std::string Place(int x, int y) { return "[" + std::to_string(x) + "," + std::to_string(y) + "]"; }
std::string Place(int x, int y, int side) {
  return "[" + std::to_string(x) + "," + std::to_string(y) + "," + std::to_string(side) + "]";
}

// Creates the map with the global Maps list as owner, adds it to that list and returns the added
// item as a TMap. Maps must already exist, since it is dereferenced twice.
TMap &NewMap(const std::string &name, int sx, int sy) {
  return *static_cast<TMap *>(Maps->Add(TMap::CreateNew(name, Maps.get(), sx, sy)));
}

// Walls around the rectangle x0..x1, y0..y1 (inclusive), on the inner sides.
void Room(TMap &m, int x0, int y0, int x1, int y1, uint8_t wall) {
  // Sides run 0 up, 1 east (x1), 2 down (y0) and 3 west (x0). For example, Room(m, 1, 9, 5, 13, w)
  // sets side 0 along row 13, side 2 along row 9, side 3 down column 1 and side 1 down column 5.
  // Corner cells get two walls. Doors and windows must be set after Room, because Room overwrites
  // those sides.
  for (int x = x0; x <= x1; ++x) {
    m.CellRef(x, y1).Wall[0] = wall;  // row y1 is the top row: side 0 faces up
    m.CellRef(x, y0).Wall[2] = wall;
  }
  for (int y = y0; y <= y1; ++y) {
    m.CellRef(x0, y).Wall[3] = wall;
    m.CellRef(x1, y).Wall[1] = wall;
  }
}

// Both ranges are inclusive. Only floor and ceiling change, so walls, objects and orientation set
// earlier stay as they are.
void Fill(TMap &m, int x0, int y0, int x1, int y1, uint8_t floor, uint8_t ceiling) {
  for (int x = x0; x <= x1; ++x)
    for (int y = y0; y <= y1; ++y) {
      m.CellRef(x, y).Floor = floor;
      m.CellRef(x, y).Ceiling = ceiling;
    }
}

// Both lookups go through Pos, so a missing definition throws instead of casting a null or
// out-of-range item.
TItemDef *ItemDef(const char *name) { return static_cast<TItemDef *>(ItemDefs->Item(Pos(*ItemDefs, name))); }
TMonsterDef *MonsterDef(const char *name) {
  return static_cast<TMonsterDef *>(MonsterDefs->Item(Pos(*MonsterDefs, name)));
}

// A 16 x 16 map. Grass under sky, with a cobbled cross along row 7 and column 7 that meets at
// (7,7), where the fountain stands. Each house is filled with planks and beams, walled with Room,
// and then given its door and window on sides Room has just set.
void Village() {
  TMap &m = NewMap("Village", 16, 16);
  const uint8_t grass = CellByteOf(Pos(*Floors, "Grass")), cobbles = CellByteOf(Pos(*Floors, "Cobbles"));
  const uint8_t wood = CellByteOf(Pos(*Walls, "Wooden wall")), door = CellByteOf(Pos(*Walls, "Wooden door"));
  const uint8_t window = CellByteOf(Pos(*Walls, "Window")), sky = CellByteOf(Pos(*Ceilings, "Sky"));
  const uint8_t beams = CellByteOf(Pos(*Ceilings, "Beams")), planks = CellByteOf(Pos(*Floors, "Wooden floor"));
  Fill(m, 0, 0, 15, 15, grass, sky);
  for (int x = 0; x < 16; ++x) m.CellRef(x, 7).Floor = cobbles;
  for (int y = 0; y < 16; ++y) m.CellRef(7, y).Floor = cobbles;
  // Two houses with a door and a window each.
  Fill(m, 1, 9, 5, 13, planks, beams);
  Room(m, 1, 9, 5, 13, wood);
  // (3,9) lies on the first house's bottom row y0 = 9, so side 2 is its outer wall. The window
  // (5,11) is on the east column x1 = 5, side 1.
  m.CellRef(3, 9).Wall[2] = door;
  m.CellRef(5, 11).Wall[1] = window;
  Fill(m, 9, 1, 14, 5, planks, beams);
  Room(m, 9, 1, 14, 5, wood);
  // The second house spans 9..14 x 1..5. Its door is on the west column (side 3) and its window on
  // the top row y1 = 5 (side 0).
  m.CellRef(9, 3).Wall[3] = door;
  m.CellRef(12, 5).Wall[0] = window;
  m.CellRef(2, 12).Object = CellByteOf(Pos(*Objects, "Table"));
  m.CellRef(13, 2).Object = CellByteOf(Pos(*Objects, "Chest"));
  m.CellRef(13, 2).Orientation = 2;
  m.CellRef(7, 7).Object = CellByteOf(Pos(*Objects, "Fountain"));
  m.AddItem(ItemDef("Torch"), 2, 12);
  m.AddItem(ItemDef("Gold coins"), 13, 2);  // in the chest: starts hidden
  m.AddItem(ItemDef("Healing potion"), 4, 10);
  // The values are set first and ApplyParams is called after them, the same order as every placed
  // monster below.
  TMonster *rats = m.AddMonster(MonsterDef("Giant rat"), 12, 12);
  rats->Params->SetValue("sizeX", "1");
  rats->Params->SetValue("count", "3");
  rats->ApplyParams();
  m.Params->AddPar("title", "Tarnvale village", "");
  m.Params->AddPar("music", "village.ogg", "");
  m.Params->AddPar("nextMap", "Catacombs", "");
  m.Params->AddPar("message", "Cool water glitters in the fountain.", Place(7, 7));
  // Bound to the second house's door side, the same location as the onLook event below, so both
  // refer to the one door.
  m.Params->AddPar("writing", "Smithy - knock twice", Place(9, 3, 3));
  m.Events->AddPar("onEnter", "game.say(names.msgWelcome);", "");
  // A second onEnter: the first has no location and covers the map, this one is bound to the
  // fountain cell.
  m.Events->AddPar("onEnter", "player.heal(1);", Place(7, 7));
  m.Events->AddPar("onLook", "game.say(\"A sign hangs by the door.\");", Place(9, 3, 3));
}

void Catacombs() {
  TMap &m = NewMap("Catacombs", 64, 64);
  const uint8_t stone = CellByteOf(Pos(*Walls, "Stone wall")), mossy = CellByteOf(Pos(*Walls, "Mossy wall"));
  const uint8_t brick = CellByteOf(Pos(*Walls, "Brick wall")), gate = CellByteOf(Pos(*Walls, "Iron gate"));
  const uint8_t secret = CellByteOf(Pos(*Walls, "Secret door"));
  const uint8_t flag = CellByteOf(Pos(*Floors, "Flagstones")), marble = CellByteOf(Pos(*Floors, "Marble"));
  const uint8_t rock = CellByteOf(Pos(*Ceilings, "Rock ceiling")), vault = CellByteOf(Pos(*Ceilings, "Vault"));
  const uint8_t stal = CellByteOf(Pos(*Ceilings, "Stalactites"));
  // A grid of 8 x 8 rooms joined by corridors; walls vary with the room.
  for (int rx = 0; rx < 8; ++rx)
    for (int ry = 0; ry < 8; ++ry) {
      // Each room takes cells x0..x0+6 of an 8-cell stride, leaving column x0+7 and row y0+7 for
      // corridors. A room is a hall when (rx+ry)%5 == 0, for example (0,0), (1,4) and (2,3). For
      // rx=2, ry=1: it is not a hall, 2%3 gives rock, and (2+2)%3 = 1, then (2+1)%3 = 0, gives
      // brick walls.
      const int x0 = rx * 8, y0 = ry * 8;
      const bool hall = (rx + ry) % 5 == 0;
      Fill(m, x0, y0, x0 + 6, y0 + 6, hall ? marble : flag, hall ? vault : (rx * ry) % 3 ? rock : stal);
      Room(m, x0, y0, x0 + 6, y0 + 6, (rx + 2 * ry) % 3 == 0 ? stone : (rx + ry) % 3 == 1 ? mossy : brick);
      // Openings to the east and north, corridors through the gaps.
      if (rx < 7) {
        // The east wall's middle side becomes an iron gate when (rx+ry)%4 == 0, otherwise 0, an
        // opening. The corridor cell beyond it gets a floor, a ceiling and walls on its up and
        // down sides. The last column (rx = 7) has no opening.
        m.CellRef(x0 + 6, y0 + 3).Wall[1] = (rx + ry) % 4 == 0 ? gate : 0;
        m.CellRef(x0 + 7, y0 + 3).Floor = flag;
        m.CellRef(x0 + 7, y0 + 3).Ceiling = rock;
        m.CellRef(x0 + 7, y0 + 3).Wall[0] = stone;
        m.CellRef(x0 + 7, y0 + 3).Wall[2] = stone;
      }
      if (ry < 7) {
        // The north opening is a secret door when (rx*3+ry)%7 == 0, for example rooms (0,0) and
        // (2,1), otherwise 0. The corridor cell above is walled on its east and west sides.
        m.CellRef(x0 + 3, y0 + 6).Wall[0] = (rx * 3 + ry) % 7 == 0 ? secret : 0;
        m.CellRef(x0 + 3, y0 + 7).Floor = flag;
        m.CellRef(x0 + 3, y0 + 7).Ceiling = rock;
        m.CellRef(x0 + 3, y0 + 7).Wall[1] = stone;
        m.CellRef(x0 + 3, y0 + 7).Wall[3] = stone;
      }
      if (hall) {
        m.CellRef(x0 + 3, y0 + 3).Object = CellByteOf(Pos(*Objects, "Altar"));
        m.CellRef(x0 + 3, y0 + 3).Orientation = uint8_t(rx % 4);
        m.CellRef(x0 + 1, y0 + 1).Object = CellByteOf(Pos(*Objects, "Brazier"));
        m.CellRef(x0 + 5, y0 + 5).Object = CellByteOf(Pos(*Objects, "Pillar"));
      }
      // An item lies in rooms where (rx+ry)%3 == 0: (0,0) gets a healing potion (even sum), (1,2)
      // gets gold coins (odd sum).
      if ((rx + ry) % 3 == 0) m.AddItem(ItemDef((rx + ry) % 2 ? "Gold coins" : "Healing potion"), x0 + 2, y0 + 4);
      // Rooms with (rx*ry)%4 == 1, for example (1,1), (3,3) and (1,5), get a 2 x 2 monster at the
      // room's (2,2) cell.
      if ((rx * ry) % 4 == 1) {
        TMonster *mon = m.AddMonster(MonsterDef(rx % 2 ? "Skeleton" : "Goblin"), x0 + 2, y0 + 2);
        mon->Params->SetValue("sizeX", "2");
        mon->Params->SetValue("sizeY", "2");
        mon->ApplyParams();
      }
    }
  // Cells (35,35) and (36,36) lie in room (4,4), which starts at 32. That room is not a hall,
  // because (4+4)%5 = 3, so no altar takes its objects.
  m.CellRef(35, 35).Object = CellByteOf(Pos(*Objects, "Lever"));
  m.CellRef(36, 36).Object = CellByteOf(Pos(*Objects, "Pressure plate"));
  m.AddItem(ItemDef("Iron key"), 35, 35);  // under the lever: starts hidden
  // (60,60) is in room (7,7) and is also the cell of the teleport trap bound below.
  m.AddItem(ItemDef("Scroll of light"), 60, 60);
  m.AddItem(ItemDef("Scroll of light"), 60, 60);
  TMonster *chief = m.AddMonster(MonsterDef("Goblin chief"), 40, 40);
  chief->Params->SetValue("sizeX", "3");
  chief->Params->SetValue("respawn", "F");
  chief->ApplyParams();
  m.Params->AddPar("title", "The catacombs", "");
  m.Params->AddPar("dark", "T", "");
  m.Params->AddPar("defaultCeiling", "Rock ceiling", "");
  m.Params->AddPar("previousMap", "Village", "");
  m.Params->AddPar("nextMap", "Tarn", "");
  // Each location-bound parameter names its cell. The teleport entries all share [60,60], and
  // target (2,2) on Tarn, where the gold key lies.
  m.Params->AddPar("trap", "spikes", Place(36, 36));
  m.Params->AddPar("trap", "teleport", Place(60, 60));
  m.Params->AddPar("teleportTo", "Tarn", Place(60, 60));
  m.Params->AddPar("teleportX", "2", Place(60, 60));
  m.Params->AddPar("teleportY", "2", Place(60, 60));
  m.Params->AddPar("encounter", "Skeleton", Place(20, 20));
  // (3,6) side 0 is room (0,0)'s north opening, which holds a secret door because (0*3+0)%7 == 0.
  // The button, replaceWith and onPress entries all refer to that wall.
  m.Params->AddPar("button", "T", Place(3, 6, 0));
  m.Params->AddPar("replaceWith", "Wooden door", Place(3, 6, 0));
  m.Events->AddPar("onEnter", "game.say(names.msgDark);", "");
  m.Events->AddPar("onTurn", "if (game.turn % 50 == 0) { game.sound(\"drip.wav\"); }", "");
  m.Events->AddPar("onEnter", "map.cell(36, 36).trap();", Place(36, 36));
  m.Events->AddPar("onLeave", "game.say(\"The lever clicks back.\");", Place(35, 35));
  m.Events->AddPar("onPress", "map.wall(3, 6, 0).open();", Place(3, 6, 0));
}

void Tarn() {
  TMap &m = NewMap("Tarn", 24, 20);
  const uint8_t water = CellByteOf(Pos(*Floors, "Water")), sand = CellByteOf(Pos(*Floors, "Sand"));
  const uint8_t lava = CellByteOf(Pos(*Floors, "Lava")), tarngate = CellByteOf(Pos(*Walls, "Tarn gate"));
  const uint8_t crystal = CellByteOf(Pos(*Walls, "Crystal wall")), stars = CellByteOf(Pos(*Ceilings, "Starry vault"));
  for (int x = 0; x < 24; ++x)
    for (int y = 0; y < 20; ++y) {
      // Water where dx²+dy² < 30 around (12,10): for example (17,10) gives 25, so water, and
      // (18,10) gives 36, so not water. Outside the pool, a cell is lava when (x+y)%11 == 0, for
      // example (0,11), and sand otherwise.
      const int dx = x - 12, dy = y - 10;
      m.CellRef(x, y).Floor = dx * dx + dy * dy < 30 ? water : (x + y) % 11 == 0 ? lava : sand;
      m.CellRef(x, y).Ceiling = stars;
    }
  // Room only sets walls, so the shrine keeps the floor from the loop above. The tarn gate then
  // replaces the west wall's middle side (18,16), where the writing and onLook below are bound.
  Room(m, 18, 14, 22, 18, crystal);
  m.CellRef(18, 16).Wall[3] = tarngate;
  m.CellRef(20, 16).Object = CellByteOf(Pos(*Objects, "Altar"));
  m.CellRef(20, 16).Orientation = 3;
  m.AddItem(ItemDef("Amulet of Tarn"), 20, 16);
  m.AddItem(ItemDef("Gold key"), 2, 2);
  TMonster *wraith = m.AddMonster(MonsterDef("Tarn wraith"), 10, 8);
  wraith->Params->SetValue("sizeX", "4");
  wraith->Params->SetValue("sizeY", "3");
  wraith->ApplyParams();
  m.Params->AddPar("title", "The tarn", "");
  m.Params->AddPar("defaultFloor", "Sand", "");
  m.Params->AddPar("previousMap", "Catacombs", "");
  m.Params->AddPar("message", "The water is black and still.", Place(12, 10));
  m.Params->AddPar("writing", "Only the worthy pass", Place(18, 16, 3));
  m.Events->AddPar("onEnter", "game.say(\"A cold wind blows over the tarn.\");", "");
  m.Events->AddPar("onEnter", "player.hurt(2);", Place(0, 0));
  m.Events->AddPar("onLook", "game.say(\"Runes glow on the gate.\");", Place(18, 16, 3));
}

void PlaceNPC(const char *name, const char *definition, const char *map, int x, int y, int sx, int sy) {
  auto *npc = static_cast<TNPC *>(PlacedNPCs->Add(PlacedNPCs->NewItem()));
  npc->Name = name;
  npc->Params->SetValue("1monsterDef", "Human");
  npc->Params->SetValue("npcDef", definition);
  npc->Params->SetValue("title", name);
  npc->Params->SetValue("map", map);
  npc->Params->SetValue("sizeX", std::to_string(sx));
  npc->Params->SetValue("sizeY", std::to_string(sy));
  npc->SetPosition(x, y);
  npc->ApplyParams();
  npc->Events->SetValue("onTalk", std::string("npc.say(\"I am ") + name + ".\");");
  npc->KeyWords->SetValue("amulet", "npc.say(\"Seek it by the tarn.\");");
}

}  // namespace

// Builds the maps in order, then places the NPCs, then saves everything to mapsDir. A missing
// element throws before SaveMaps is reached.
void WriteSampleMaps(const QString &mapsDir) {
  Village();
  Catacombs();
  Tarn();
  PlaceNPC("Aldric the smith", "Villager", "Village", 10, 10, 0, 0);
  PlaceNPC("Mara", "Merchant", "Village", 4, 6, 0, 0);
  PlaceNPC("Watchman", "Guard", "Village", 7, 14, 1, 0);
  PlaceNPC("Tobin", "Old hermit", "Tarn", 3, 15, 0, 0);
  SaveMaps(mapsDir);
}
