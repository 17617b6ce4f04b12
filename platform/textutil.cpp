/*
 * Byte-string helpers for the data files: trimming, cutting fields, quoting and case handling that
 * folds only ASCII letters. Because UpperAZ touches only a-z, bytes above 127 compare exactly.
 * Ordering treats bytes as unsigned.
 */
#include "textutil.h"

std::string IncludeTrailing(const std::string &text, char c) {
  // An empty text stays empty, so no lone separator appears.
  if (text.empty() || text.back() == c) return text;
  return text + c;
}

QString IncludeTrailing(const QString &text, QChar c) {
  if (text.isEmpty() || text.endsWith(c)) return text;
  return text + c;
}

std::string TrimBlanks(std::string_view text) {
  // Every byte 0..32 is blank, control characters included; the unsigned cast keeps bytes above
  // 127.
  size_t b = 0, e = text.size();
  while (b < e && static_cast<unsigned char>(text[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(text[e - 1]) <= 32) --e;
  return std::string(text.substr(b, e - b));
}

std::string QuoteCut(std::string_view text, size_t max) {
  // With max 40, a 45-byte text becomes its first 40 bytes plus "...", 43 bytes in all.
  if (text.size() <= max) return std::string(text);
  return std::string(text.substr(0, max)) + "...";
}

// Called repeatedly to split fields: "a, b,c" with ',' gives "a", "b", "c", and `text` is empty
// after the last.
std::string CutAt(std::string &text, char sep) {
  const size_t p = text.find(sep);
  std::string head;
  if (p == std::string::npos) {
    head = TrimBlanks(text);
    text.clear();
  } else {
    head = TrimBlanks(std::string_view(text).substr(0, p));
    // The separator is removed along with the head.
    text.erase(0, p + 1);
  }
  return head;
}

std::string UpperCaseAZ(std::string_view text) {
  std::string r(text);
  for (char &c : r) c = UpperAZ(c);
  return r;
}

bool SameText(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperAZ(a[i]) != UpperAZ(b[i])) return false;
  return true;
}

int CompareText(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = static_cast<unsigned char>(UpperAZ(a[i]));
    const unsigned char y = static_cast<unsigned char>(UpperAZ(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  // With a common prefix, the shorter text sorts first: "ab" comes before "ABC".
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

int CompareStr(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    // Compared unsigned, byte 0xE9 sorts after 'z', not before it as a signed char would.
    const unsigned char x = static_cast<unsigned char>(a[i]);
    const unsigned char y = static_cast<unsigned char>(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}
