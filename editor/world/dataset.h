#pragma once
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

#include "defs/fields.h"    // KindLists
#include "defs/parlist.h"
#include "elementkinds.h"
#include "mappalette.h"     // MapPalette, FixedColors, MapZoom

// The project's data set: one of each for the whole program, loaded once at
// start-up and saved by the save command. ResetDataSet() puts every one of them
// back to the start-up state (tests call it between cases).
//
// The maps and the placed NPCs are held by shared_ptr so that this header needs
// no more than their class names: the deleter is fixed where each list is made.
// Each has a single owner all the same. ValList (the value definitions, ShareDir()
// + "zq7game.def") is declared with its class in defs/valuedefs.h.

class TMap;
class TMapList;   // the maps: a TListedList of TMap
class TNPCsList;  // the placed NPCs of "defined.npcs"

extern std::unique_ptr<TWalls> Walls;
extern std::unique_ptr<TItemsDef> ItemDefs;
extern std::unique_ptr<TFloors> Floors;
extern std::unique_ptr<TCeilings> Ceilings;
extern std::unique_ptr<TObjects> Objects;
extern std::unique_ptr<TMonstersDef> MonsterDefs;
extern std::unique_ptr<TNPCsDef> NPCDefs;
extern std::shared_ptr<TMapList> Maps;
extern std::shared_ptr<TNPCsList> PlacedNPCs;
extern std::unique_ptr<TParList> GameNames;     // type name "names"
extern std::unique_ptr<TParList> ProjectNames;  // type name "names"; none in a library-only start
extern std::unique_ptr<TParList> GameParams;    // type name "game params"; none in a library-only start
// KindLists (defs/fields.h): 0 ItemDefs, 1 MonsterDefs, 2 Walls, 3 Floors,
// 4 Ceilings, 5 NPCDefs, 6 Maps. MapPalette and MapZoom: mappalette.h.

// Every global above, ValList, KindLists (and the palette, zoom and drawing switches) back to the
// start-up state: no lists, no kind lists, fixed colours, black user colours.
void ResetDataSet();

// The seven libraries, new and empty (the lists a load or a generator fills).
void NewLibraries();

// Load steps, in the order the load driver calls them. Folders end with "/".
// Errors (a missing zq7game.def, a bad pattern character, a bad palette number,
// a cut-short file) are thrown and stop the step; a missing library, names,
// game parameter or palette file is not an error.
void LoadGameLibrary(const QString &folder);
// The same with the value definitions read from `defFile` (zq7tool --def).
void LoadGameLibrary(const QString &folder, const QString &defFile);
void LoadProjectDefs(const QString &folder);
void ScanMaps(const QString &folder);
// The same with the maps of `recovered` (an autosave's maps folder) read in
// place of the files of `folder` with the same names, and its "defined.npcs"
// in place of the project's; the project's listing decides which maps exist.
void ScanMaps(const QString &folder, const QString &recovered);
// Instead of ScanMaps, for a caller that needs one map (zq7tool render): reads
// only the map a whole load would find by `name` (a-z case ignored, the first
// in the maps list's order) from `folder`; no other map file and no placed NPCs
// are read. Maps := a list of that map alone; nullptr, with Maps empty, when
// no map file has that name. Read errors are thrown as ScanMaps throws them.
TMap *LoadOneMap(const QString &folder, const std::string &name);

// Save steps of the save command: libraries (project elements only), names,
// game parameters and user colours; then every map and "defined.npcs". Each file
// is replaced atomically, all of them after one sync (a save batch, which a
// caller saving both opens around them); an error stops the save at that file
// and is thrown, and the files before it keep their new contents.
void SaveDefs(const QString &folder);
// The files SaveDefs writes, in its order, handed to `sink` instead of the disk:
// each by its name in the folder, its form (length-prefixed or text) and the
// writer of its body. `folder` decides which names list is the project's.
using TDataFileWriter = std::function<void(TZQFileStream &)>;
using TDataFileSink = std::function<void(const QString &name, bool binary, const TDataFileWriter &write)>;
void SaveDefs(const QString &folder, const TDataFileSink &sink);
void SaveMaps(const QString &folder);
// The file of a map in `folder`: the one it was read from whatever the letter
// case of its ending ("Loud.MAP"), or folder + name + ".map" for a new map.
QString MapFileOf(const QString &folder, const TMap &map);
// The same among `files`, the map files of `folder` listed once (MapFiles).
QString MapFileOf(const QString &folder, const QStringList &files, const TMap &map);
// The map files of `folder` ("*.map" in any letter case), in the order they are read.
QStringList MapFiles(const QString &folder);
// The map whose file holds `owner`'s lists: the map itself, or the map a
// placed item or monster lies on; nullptr for library elements and placed NPCs.
TMap *MapOfOwner(const TBasicItem *owner);

// Entries 0..16 := FixedColors; 17 onwards from the file when it exists.
void LoadMapColors(const QString &fileName);
void SaveMapColors(const QString &fileName);
void WriteMapColors(TZQFileStream &stream);
// The same for the user colours of another palette than MapPalette.
void WriteMapColors(TZQFileStream &stream, const std::array<uint32_t, PaletteSize> &palette);

// Blanks (bytes 0..32) trimmed; empty gives 0; otherwise a signed 32-bit
// decimal, anything else throws EConvertError.
int TokenToInt(const std::string &text);

class EConvertError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};
