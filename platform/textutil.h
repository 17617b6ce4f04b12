#pragma once
#include <QString>
#include <string>
#include <string_view>

// Text helpers shared by every part of the kit. Model texts are byte strings;
// file names are QStrings, so the folder helpers exist for both.

// Appends `c` unless the text is empty or already ends with it.
std::string IncludeTrailing(const std::string &text, char c);
QString IncludeTrailing(const QString &text, QChar c);

// Returns the part before the first `sep`, trimmed of bytes 0..32, and leaves the
// rest (after the separator) in `text`; without a separator returns the whole
// trimmed text and empties `text`.
std::string CutAt(std::string &text, char sep);

// Trims bytes 0..32 from both ends (the classic Trim of the data files).
std::string TrimBlanks(std::string_view text);

// A text of the data quoted in a message: at most `max` bytes, then "..." when it
// goes on, so that the garbage of a damaged file does not fill the message box.
std::string QuoteCut(std::string_view text, size_t max = 40);

// Case-insensitive only for the letters a-z, as every name lookup of the data.
inline char UpperAZ(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
std::string UpperCaseAZ(std::string_view text);
bool SameText(std::string_view a, std::string_view b);
// <0, 0, >0 like strcmp, with a-z folded to upper case; bytes compared unsigned.
int CompareText(std::string_view a, std::string_view b);
// Byte order (case-sensitive), unsigned.
int CompareStr(std::string_view a, std::string_view b);
