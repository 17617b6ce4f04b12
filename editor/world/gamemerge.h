#pragma once
#include <string>
#include <vector>

#include "conflictfile.h"
#include "gamedata.h"

// Three-way merge of game data by units: one cell layer or wall side (and a
// cell's object orientation), one placed thing, one bound map entry or map
// parameter, one parameter or event of a library element, an element's whole
// pattern, an NPC's key word, a user colour. Changes to different units merge;
// the same change on both sides is taken once; different changes to one unit
// are a conflict, and the merged file keeps OURS there. Every list keeps OURS'
// order, drops what was removed and appends THEIRS' additions in THEIRS'
// order. A map resized on one side merges when the other side changed nothing
// outside the area both sizes share; otherwise the whole map is one conflict
// (and the result is OURS).
struct TMergeResult {
  TDataFile Merged;
  std::vector<TConflict> Conflicts;
  // The whole file is OURS unchanged (a size conflict): write OURS' bytes.
  bool KeepOurs = false;
};

// All three of one kind. `label` names units in the conflicts ("Tarn").
TMergeResult MergeDataFiles(const TDataFile &base, const TDataFile &ours, const TDataFile &theirs);
