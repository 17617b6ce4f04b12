/*
 * Keeps the shared per-user settings in an INI file through QSettings, mapping backslash-separated
 * sections onto slash-separated keys. Integers and booleans are read back as strings and parsed
 * strictly, falling back to the caller's default. Each write flushes at once through Sync, which
 * first creates the file's folder.
 */
#include "registrystore.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

// The environment override wins; otherwise the XDG folder, or ~/.config when that variable is
// empty or unset.
QString RegistryStore::defaultFilePath() {
  const QByteArray over = qgetenv("TARNVALE_REGISTRY");
  if (!over.isEmpty()) return QString::fromLocal8Bit(over);
  QString base = QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"));
  if (base.isEmpty()) base = QDir::homePath() + "/.config";
  return base + "/Tarnvale/registry.ini";
}

RegistryStore::RegistryStore() : RegistryStore(defaultFilePath()) {}

RegistryStore::RegistryStore(const QString &filePath)
    : FSettings(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

RegistryStore::~RegistryStore() = default;

QString RegistryStore::filePath() const { return FSettings->fileName(); }

// Section "zq7editor\config" with name "x" gives "zq7editor/config/x"; an empty section puts the
// name at top level.
QString RegistryStore::key(const QString &section, const QString &name) const {
  QString s = section;
  s.replace('\\', '/');
  return s.isEmpty() ? name : s + '/' + name;
}

bool RegistryStore::ValueExists(const QString &section, const QString &name) const {
  return FSettings->contains(key(section, name));
}

QString RegistryStore::ReadString(const QString &section, const QString &name,
                                  const QString &def) const {
  const QVariant v = FSettings->value(key(section, name));
  // Only an absent key gives an invalid QVariant and so returns `def`.
  if (!v.isValid()) return def;
  // A list-valued entry (written by hand with commas) is not a string value.
  if (v.typeId() == QMetaType::QStringList) return v.toStringList().join(',');
  return v.toString();
}

// "42" and "-7" parse; " 42", "4x" and "" fail and leave `value` unchanged.
bool ParseRegistryInteger(const QString &text, int &value) {
  bool ok = false;
  const int v = text.toInt(&ok, 10);
  if (!ok) return false;
  // toInt accepts surrounding blanks; a registry number is the digits alone.
  if (text.isEmpty() || text.front().isSpace() || text.back().isSpace()) return false;
  value = v;
  return true;
}

int RegistryStore::ReadInteger(const QString &section, const QString &name, int def) const {
  if (!ValueExists(section, name)) return def;
  int v = 0;
  return ParseRegistryInteger(ReadString(section, name, QString()), v) ? v : def;
}

bool RegistryStore::ReadBool(const QString &section, const QString &name, bool def) const {
  // Any nonzero integer is true; text that does not parse, such as "true", gives `def`.
  return ReadInteger(section, name, def ? 1 : 0) != 0;
}

void RegistryStore::WriteString(const QString &section, const QString &name, const QString &value) {
  FSettings->setValue(key(section, name), value);
  Sync();
}

// Numbers are stored as decimal text, so ReadInteger can parse them back.
void RegistryStore::WriteInteger(const QString &section, const QString &name, int value) {
  WriteString(section, name, QString::number(value));
}

void RegistryStore::WriteBool(const QString &section, const QString &name, bool value) {
  WriteString(section, name, value ? QStringLiteral("1") : QStringLiteral("0"));
}

void RegistryStore::Sync() {
  // Makes sure the folder exists before flushing, so the first write to a fresh configuration
  // folder has somewhere to go.
  QDir().mkpath(QFileInfo(FSettings->fileName()).absolutePath());
  FSettings->sync();
}
