#pragma once
#include <QString>
#include <QStringList>
#include <array>
#include <string>
#include <string_view>
#include <unordered_map>

// One code page of the game's texts: how stored bytes become characters and
// back. Single-byte code pages are two tables built once from Qt's codecs;
// UTF-8 is decoded here, strictly. A byte the code page does not define is
// shown as the private-use character U+F700 + byte and written back as that
// byte, so text nobody edited survives any number of round trips, even inside
// a value whose other parts were edited.
class TCodePage {
public:
  static constexpr char32_t EscapeBase = 0xF700;
  static constexpr size_t npos = std::string::npos;

  // The code pages offered, in the order a list shows them; "UTF-8" is last.
  static QStringList Names();
  // The offered name for `name` or one of its aliases ("cp1252", "latin1"),
  // case ignored; empty when no offered code page matches.
  static QString Canonical(const QString &name);

  // `name` must be one of Names().
  explicit TCodePage(const QString &name);

  const QString &Name() const { return FName; }
  bool IsUtf8() const { return FUtf8; }

  QString Decode(std::string_view bytes) const;
  // Appends the stored bytes of one character; false when the code page has
  // no such character. An escape character gives its byte back.
  bool EncodeChar(char32_t c, std::string &out) const;
  // Whole text; characters the code page lacks become `replacement`.
  std::string Encode(const QString &text, char replacement = '?') const;
  // Offset of the first byte that does not belong to a character of the code
  // page; npos when every byte does.
  size_t FirstInvalid(std::string_view bytes) const;

  static bool IsEscape(char32_t c) { return c >= EscapeBase && c <= EscapeBase + 0xFF; }

private:
  // Length of the well-formed UTF-8 sequence at p (at most n bytes), 0 for none.
  static int Utf8Sequence(const unsigned char *p, size_t n, char32_t &c);

  QString FName;
  bool FUtf8 = false;
  static constexpr char16_t Undefined = 0xFFFF;
  std::array<char16_t, 256> FToChar{};          // single-byte: byte -> character
  std::unordered_map<char16_t, unsigned char> FToByte;  // and back
};

// Calls f(code point, index of its first UTF-16 unit) for each character of
// text; an unpaired surrogate is passed as it stands.
template <class F>
void ForEachCodePoint(const QString &text, F &&f) {
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype at = i;
    char32_t c = text[i++].unicode();
    if (QChar::isHighSurrogate(c) && i < text.size() && text[i].isLowSurrogate())
      c = QChar::surrogateToUcs4(char16_t(c), text[i++].unicode());
    f(c, at);
  }
}
