/*
 * Test helpers built from a few independent pieces. One points the TARNVALE_REGISTRY variable at a
 * file in a temporary folder and restores the previous value afterwards. Another starts the dialog
 * service's scripted mode for the life of a test and ends it after. The rest are byte-exact file
 * reading and writing, a bracket notation for building byte fixtures, and a recursive folder copy.
 */
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdlib>

TempRegistry::TempRegistry() {
  FPath = FDir.path() + "/registry.ini";
  // Whether the variable was set is kept apart from its value, so an unset variable is unset again
  // rather than left empty.
  FHadOld = qEnvironmentVariableIsSet("TARNVALE_REGISTRY");
  FOld = qgetenv("TARNVALE_REGISTRY");
  qputenv("TARNVALE_REGISTRY", FPath.toLocal8Bit());
}

TempRegistry::~TempRegistry() {
  if (FHadOld) qputenv("TARNVALE_REGISTRY", FOld);
  else qunsetenv("TARNVALE_REGISTRY");
}

ScriptedDialogs::ScriptedDialogs() {
  // An unscripted dialog reports through ADD_FAILURE, so the test goes on and fails at its end.
  DialogService::instance().BeginScript([](const QString &why) { ADD_FAILURE() << why.toStdString(); });
}

ScriptedDialogs::~ScriptedDialogs() { DialogService::instance().EndScript(); }

std::string ReadAllBytes(const QString &file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return std::string();
  const QByteArray b = f.readAll();
  return std::string(b.constData(), size_t(b.size()));
}

void WriteAllBytes(const QString &file, const std::string &bytes) {
  // Missing parent folders are created first, so fixtures can name nested paths.
  QDir().mkpath(QFileInfo(file).absolutePath());
  QFile f(file);
  if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    ADD_FAILURE() << "cannot write " << file.toStdString();
    return;
  }
  f.write(bytes.data(), qint64(bytes.size()));
}

std::string Bytes(const std::string &n) {
  std::string out;
  for (size_t i = 0; i < n.size(); ++i) {
    if (n[i] == '[') {
      // Each '[' needs a closing ']'. A tag other than AB, CR or LF is read as hexadecimal, so
      // "[05]" gives the byte 5.
      const size_t e = n.find(']', i);
      const std::string tag = n.substr(i + 1, e - i - 1);
      if (tag == "AB") out += char(0xAB);
      else if (tag == "CR") out += '\r';
      else if (tag == "LF") out += '\n';
      else out += char(std::strtol(tag.c_str(), nullptr, 16));
      i = e;
    } else {
      out += n[i];
    }
  }
  return out;
}

QString SampleGameDir() { return QStringLiteral(ZQ7_SOURCE_DIR "/sample-game/"); }

bool CopyTree(const QString &from, const QString &to) {
  QDir source(from);
  if (!QDir().mkpath(to)) return false;
  for (const QFileInfo &info : source.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
    const QString target = to + "/" + info.fileName();
    if (info.isDir()) {
      if (!CopyTree(info.filePath(), target)) return false;
    } else if (!QFile::copy(info.filePath(), target)) {
      return false;
    }
  }
  return true;
}
