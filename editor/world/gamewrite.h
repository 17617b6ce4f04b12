#pragma once
#include <string>

#include "gamedata.h"

// The bytes the editor writes for a data file's contents, made with the
// editor's own writers (a map through TMap, a library through its element
// classes, ...): a merged file reads back in the editor and the engine as any
// file it saved. Touches none of the data-set globals. A map whose cells use
// more than 255 names of one layer cannot be written and throws EFileError
// naming `fileName`.
std::string WriteDataFileBytes(const TDataFile &file, const QString &fileName);
