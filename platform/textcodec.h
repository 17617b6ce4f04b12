#pragma once
#include <QString>
#include <string>

// The one place where model bytes become widget text and back. Bytes that form
// valid UTF-8 are shown as such; anything else is shown byte for byte (Latin-1).
// Widgets that let the user edit a value should compare the edited text with
// ToDisplay(original) and keep the original bytes when nothing changed.
QString ToDisplay(const std::string &bytes);
std::string FromDisplay(const QString &text);
// File names on disk are local 8-bit (UTF-8 here).
QString FileNameFromBytes(const std::string &bytes);
std::string FileNameToBytes(const QString &name);
