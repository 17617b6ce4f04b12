#pragma once
#include "toolcommand.h"

class JsonWriter;
class TParList;

// Loads GAME/data and GAME/PROJECT.game as the editor does: the libraries, then
// every map and the placed NPCs. Missing library names met in maps resolve to
// none and are reported once each on stderr. Errors become ToolFailure.
void LoadToolProject(const ToolArgs &args);
// The first half of LoadToolProject: the libraries, with missing names met
// afterwards in maps resolved and reported as there.
void LoadToolProjectDefs(const ToolArgs &args);

// [[name, value], ...] of a parameter or event list.
void WriteParList(JsonWriter &w, const TParList &list);
