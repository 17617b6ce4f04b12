#pragma once
#include <string>
#include <vector>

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
// The second half: every map and the placed NPCs.
void LoadToolMaps();

// A library name a map file names and its library lacks.
struct TMissingName {
  QString File;
  std::string Kind;  // "Wall", "Floor"...
  std::string Name;
};
// Every missing name of every map file of the project, once per file, in file
// order; the libraries must be loaded. Nothing is remembered of the answers.
std::vector<TMissingName> FindMissingNames();

// [[name, value], ...] of a parameter or event list.
void WriteParList(JsonWriter &w, const TParList &list);
