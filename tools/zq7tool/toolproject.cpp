/*
 * Checks the game and project folders, resets the shared data set and startup globals, sets
 * DataDir and ProjectDir, then loads the game library and, when a project is named, its
 * definitions.
 */
#include "toolproject.h"

#include <QDir>
#include <QFileInfo>
#include <exception>

#include "defs/startupglobals.h"
#include "world/dataset.h"

void ToolLoadLibraries(const ToolArgs &args, const QString &game, const QString &project) {
  const QString root = QDir(game).absolutePath() + "/";
  // The folders are checked before anything is reset, so a bad path leaves the loaded state as it
  // was.
  if (!QFileInfo(root + "data").isDir()) throw ToolFailure{"game folder without data/: " + QDir::toNativeSeparators(game)};
  QString projectDir;
  if (!project.isEmpty()) {
    projectDir = root + project + ".game/";
    if (!QFileInfo(projectDir).isDir()) throw ToolFailure{"project folder not found: " + QDir::toNativeSeparators(projectDir)};
  }
  ResetDataSet();
  ResetStartupGlobals();
  DataDir = root + "data/";
  // With no project name, ProjectDir is data/ itself, so maps are read from data/maps/.
  ProjectDir = project.isEmpty() ? DataDir : projectDir;
  try {
    LoadGameLibrary(DataDir + "def/", ToolDefFile(args));
    if (!project.isEmpty()) LoadProjectDefs(ProjectDir + "def/");
  } catch (const std::exception &e) {
    throw ToolFailure{QString::fromUtf8(e.what())};
  }
}
