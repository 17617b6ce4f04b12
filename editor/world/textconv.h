#pragma once
#include <string>

#include "gamedata.h"

// A data file as stable, line-oriented text for `git diff`: a map's size, one
// line per non-empty cell, one per placed thing, parameter and bound entry,
// events with their code one line each. Everything comes in a fixed order (the
// file's), so one change of the data moves one line. Needs no library: names
// are those the file holds.
std::string TextConv(const TDataFile &file);
// A data text quoted for these lines: "..." with \\, \", control bytes escaped.
std::string QuotedText(const std::string &text);
