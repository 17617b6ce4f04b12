#pragma once
#include <QString>
#include <string>

#include "toolcommand.h"

class TParList;

// Loads a game's data set as the editor's load driver does: the value
// definitions (--def or the program folder's zq7game.def), the shared library
// of GAME/data/def/ and, with a project, GAME/PROJECT.game/def/ and, when
// `withMaps`, every map and the placed NPCs. A library name a map refers to and
// the library lacks resolves to none and is reported once on stderr. Any read
// error becomes a ToolFailure (one line naming the file, exit status 1).
void ToolLoadGame(const ToolArgs &args, const QString &game, const QString &project, bool withMaps);

// The JSON form of a parameter or event list: [[name, value], ...].
class JsonWriter;
void WriteJsonPairs(JsonWriter &w, const TParList *list);
