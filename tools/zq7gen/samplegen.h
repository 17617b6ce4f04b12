#pragma once
#include <QString>
#include <string>
#include <vector>

// Writers of game folders through the editor's own model code, so that the
// editor and zq7tool read back exactly what was written: the sample game of the
// repository, and large synthetic projects for the benchmarks.

// The sample game's shared library (data/def/*.zq7, names, palette) and its
// pictures (data/images/...: PNG textures and monster pictures, GIF item icons).
// `defFile` is the zq7game.def whose defaults new elements take.
void WriteSampleLibrary(const QString &gameDir, const QString &defFile);
// The project quest.game: its own elements, names, game parameters, user
// colours, pictures, maps and placed NPCs. Reads the shared library first.
void WriteSampleProject(const QString &gameDir, const QString &defFile);

struct TLargeProjectOptions {
  int ElementsPerLibrary = 250;
  int Maps = 100;
  int MapSize = 256;
  int ItemsPerMap = 200;
  int MonstersPerMap = 60;
  int EventsPerMap = 100;  // events and parameters bound to cells and wall sides
  int NPCs = 100;
  unsigned Seed = 7;
};

// A synthetic game folder: data/def with ElementsPerLibrary elements in each
// library, and project `project`.game with Maps maps of MapSize x MapSize.
void WriteLargeGame(const QString &gameDir, const QString &project, const QString &defFile,
                    const TLargeProjectOptions &options);

// The maps and placed NPCs of the sample project (samplemaps.cpp), written with
// the project's data set loaded and ProjectDir set.
void WriteSampleMaps(const QString &mapsDir);
