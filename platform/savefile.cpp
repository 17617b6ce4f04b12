/*
 * Formats file error messages as the given text, a colon and the file name in native separators.
 */
#include "savefile.h"

#include <QDir>

std::string FileErrorText(const QString &what, const QString &fileName) {
  return (what + QStringLiteral(": ") + QDir::toNativeSeparators(fileName)).toStdString();
}
