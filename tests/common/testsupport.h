#pragma once
#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <string>

#include "platform/dialogservice.h"

// Points the registry store at a fresh file for the lifetime of the object.
class TempRegistry {
public:
  TempRegistry();
  ~TempRegistry();
  QString path() const { return FPath; }

private:
  QTemporaryDir FDir;
  QString FPath;
  QByteArray FOld;
  bool FHadOld = false;
};

// Scripted dialog answers for one test: any question not scripted, or an answer
// left unused at the end, fails the test.
class ScriptedDialogs {
public:
  ScriptedDialogs();
  ~ScriptedDialogs();
  DialogService &operator*() { return DialogService::instance(); }
  DialogService *operator->() { return &DialogService::instance(); }
};

// Byte helpers for file fixtures.
std::string ReadAllBytes(const QString &file);
void WriteAllBytes(const QString &file, const std::string &bytes);
// "[AB]", "[CR]", "[LF]", "[05]" style fixtures written as in the format notes.
std::string Bytes(const std::string &notation);

// The repository's sample game folder.
QString SampleGameDir();
// Copies a folder with everything in it; false when something could not be copied.
bool CopyTree(const QString &from, const QString &to);
