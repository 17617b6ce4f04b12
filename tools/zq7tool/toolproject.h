#pragma once
#include <QString>

#include "toolcommand.h"

// Loads a game's libraries as the editor's load driver does, without the maps:
// the value definitions (--def or the kit's own zq7game.def), the shared
// library of GAME/data/def/ and, with a project, GAME/PROJECT.game/def/. Any read
// error becomes a ToolFailure (one line naming the file, exit status 1).
void ToolLoadLibraries(const ToolArgs &args, const QString &game, const QString &project);
