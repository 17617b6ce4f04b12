#pragma once
#include <QString>
#include <stdexcept>
#include <string>

// Errors of file access reach the user interface as this exception; its message
// names the file and is shown as it stands.
class EFileError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

// Builds "<what>: <file>" texts in one style for every file error.
std::string FileErrorText(const QString &what, const QString &fileName);
