#pragma once
#include <QSettings>
#include <QString>
#include <memory>

// The per-user configuration store that both programs share, seen as sections of
// text values like the Windows registry key it replaces. Every value is written
// as text ("1"/"0" for booleans); absent or unreadable values give the caller's
// default. Sections use "\" between subkeys ("zq7editor\config").
class RegistryStore {
public:
  // Opens the shared file: $TARNVALE_REGISTRY if set, otherwise
  // $XDG_CONFIG_HOME/Tarnvale/registry.ini (~/.config when unset).
  RegistryStore();
  explicit RegistryStore(const QString &filePath);
  ~RegistryStore();

  static QString defaultFilePath();
  QString filePath() const;

  QString ReadString(const QString &section, const QString &name, const QString &def) const;
  int ReadInteger(const QString &section, const QString &name, int def) const;
  bool ReadBool(const QString &section, const QString &name, bool def) const;
  bool ValueExists(const QString &section, const QString &name) const;

  void WriteString(const QString &section, const QString &name, const QString &value);
  void WriteInteger(const QString &section, const QString &name, int value);
  void WriteBool(const QString &section, const QString &name, bool value);

  // Flushes to disk; writes call it too, since the two programs share the file.
  void Sync();

private:
  QString key(const QString &section, const QString &name) const;
  std::unique_ptr<QSettings> FSettings;
};

// Reads a whole decimal integer as the registry layer does: optional sign, digits,
// nothing else. Returns false for anything else (the caller then uses its default).
bool ParseRegistryInteger(const QString &text, int &value);
