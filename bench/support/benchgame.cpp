/*
 * Prepares a scratch copy of the sample game: PrepareSampleGame points TARNVALE_REGISTRY into the
 * folder, copies the tree with CopyTree and makes the copy the program directory.
 */
#include "benchgame.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include "defs/startupglobals.h"

void CopyTree(const QString &from, const QString &to) {
  QDir().mkpath(to);
  QDirIterator it(from, QDir::AllEntries | QDir::NoDotAndDotDot);
  while (it.hasNext()) {
    const QString f = it.next();
    const QString target = to + "/" + it.fileName();
    // QFile::copy does not overwrite, so a file already at the target stays as it was.
    if (QFileInfo(f).isDir()) CopyTree(f, target);
    else QFile::copy(f, target);
  }
}

std::vector<QString> FilesUnder(const QString &dir) {
  std::vector<QString> out;
  QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) out.push_back(it.next());
  return out;
}

QString PrepareSampleGame(const QString &dir, const QString &source) {
  // The settings of these runs stay out of the user's.
  qputenv("TARNVALE_REGISTRY", QFile::encodeName(dir + "/registry.ini"));
  const QString sample = dir + "/sample";
  CopyTree(source, sample);
  // The trailing slash matters because callers append file names directly to the program
  // directory.
  SetProgramDir(sample + "/");
  return sample;
}
