#pragma once
#include <QString>
#include <vector>

// Game folders for the benchmarks that start the editor on real files.

// Copies a folder with everything in it.
void CopyTree(const QString &from, const QString &to);
// Every file below `dir`.
std::vector<QString> FilesUnder(const QString &dir);
