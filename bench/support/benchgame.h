#pragma once
#include <QString>
#include <vector>

// Game folders for the benchmarks that start the editor on real files.

// Copies a folder with everything in it.
void CopyTree(const QString &from, const QString &to);
// Every file below `dir`.
std::vector<QString> FilesUnder(const QString &dir);

// A copy of the sample game `source` in `dir`, whose zq7game.def and help
// pages the programs find beside them, as in a build folder; the settings of
// the run stay in `dir` too. Returns the copy's folder.
QString PrepareSampleGame(const QString &dir, const QString &source);
