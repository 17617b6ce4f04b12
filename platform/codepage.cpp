/*
 * Converts game text between stored bytes and QString for one code page. The offered names are the
 * single-byte code pages Qt's codecs know, plus UTF-8. Single-byte pages use a byte-to-character
 * table and a reverse map, both built by decoding each byte alone through Qt. UTF-8 is decoded and
 * encoded by hand. Any byte without a character, whether undefined in the table or not part of a
 * well-formed UTF-8 sequence, becomes U+F700 + byte on decoding, and EncodeChar turns it back into
 * that byte.
 */
#include "codepage.h"

#include <QTextCodec>

namespace {

// Single-byte code pages of the engine's platforms that Qt's codecs know.
const char *const kSingleByte[] = {
    "Windows-1250", "Windows-1251", "Windows-1252", "Windows-1253", "Windows-1254", "Windows-1255",
    "Windows-1256", "Windows-1257", "Windows-1258", "ISO-8859-1",   "ISO-8859-2",   "ISO-8859-3",
    "ISO-8859-4",   "ISO-8859-5",   "ISO-8859-6",   "ISO-8859-7",   "ISO-8859-8",   "ISO-8859-9",
    "ISO-8859-10",  "ISO-8859-13",  "ISO-8859-14",  "ISO-8859-15",  "ISO-8859-16",  "KOI8-R",
    "KOI8-U"};

const QString kUtf8 = QStringLiteral("UTF-8");

}  // namespace

QStringList TCodePage::Names() {
  // The list is built once. A name is left out when Qt has no codec for it, and UTF-8 is always
  // appended last.
  static const QStringList names = [] {
    QStringList out;
    for (const char *n : kSingleByte)
      if (QTextCodec::codecForName(n)) out << QString::fromLatin1(n);
    out << kUtf8;
    return out;
  }();
  return names;
}

QString TCodePage::Canonical(const QString &name) {
  const QStringList names = Names();
  for (const QString &n : names)
    if (n.compare(name, Qt::CaseInsensitive) == 0) return n;
  // An alias names the same codec as one of ours.
  const QByteArray wanted = name.toLatin1();
  // An alias is matched by codec identity: the alias is accepted when Qt returns the same codec
  // object for it as for one of the offered names.
  QTextCodec *codec = wanted.isEmpty() ? nullptr : QTextCodec::codecForName(wanted);
  if (!codec) return QString();
  for (const QString &n : names)
    if (QTextCodec::codecForName(n.toLatin1()) == codec) return n;
  return QString();
}

TCodePage::TCodePage(const QString &name) : FName(name), FUtf8(name.compare(kUtf8, Qt::CaseInsensitive) == 0) {
  // For UTF-8 the tables stay zero and unused.
  if (FUtf8) return;
  QTextCodec *codec = QTextCodec::codecForName(name.toLatin1());
  const bool windows = name.startsWith(QLatin1String("Windows-"), Qt::CaseInsensitive);
  for (int b = 0; b < 256; ++b) {
    const char byte = char(b);
    QTextCodec::ConverterState state(QTextCodec::ConvertInvalidToNull);
    const QString s = codec ? codec->toUnicode(&byte, 1, &state) : QString();
    char16_t c = Undefined;
    // A byte is defined only when it decodes alone to exactly one valid character other than
    // U+FFFD.
    if (s.size() == 1 && state.invalidChars == 0 && s[0] != QChar::ReplacementCharacter) c = s[0].unicode();
    // The holes of the Windows code pages come back as the C1 control of the
    // same number; their own tables, and Java's decoders, leave them undefined.
    if (windows && b >= 0x80 && b <= 0x9F && c == b) c = Undefined;
    if (c == Undefined) {
      FToChar[size_t(b)] = Undefined;
      continue;
    }
    FToChar[size_t(b)] = c;
    // When two bytes decode to the same character, emplace keeps the first, so encoding uses the
    // lower byte.
    FToByte.emplace(c, (unsigned char)b);
  }
}

int TCodePage::Utf8Sequence(const unsigned char *p, size_t n, char32_t &c) {
  const unsigned char b0 = p[0];
  if (b0 < 0x80) {
    c = b0;
    return 1;
  }
  int len;
  char32_t min;
  // Lead bytes C0 and C1 are rejected here because they could only start overlong forms. For C3
  // A9: c = 0x03, then (0x03 << 6) | 0x29 = 0xE9, which is at least min 0x80, so the result is
  // length 2.
  if (b0 >= 0xC2 && b0 <= 0xDF) len = 2, min = 0x80, c = b0 & 0x1F;
  else if (b0 >= 0xE0 && b0 <= 0xEF) len = 3, min = 0x800, c = b0 & 0x0F;
  else if (b0 >= 0xF0 && b0 <= 0xF4) len = 4, min = 0x10000, c = b0 & 0x07;
  else return 0;
  // A sequence cut off by the end of the input is not a character, so the caller escapes its first
  // byte.
  if (size_t(len) > n) return 0;
  for (int i = 1; i < len; ++i) {
    if ((p[i] & 0xC0) != 0x80) return 0;
    c = (c << 6) | (p[i] & 0x3F);
  }
  // Overlong forms, surrogates and values beyond U+10FFFF are not characters.
  if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return 0;
  return len;
}

QString TCodePage::Decode(std::string_view bytes) const {
  const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
  const size_t n = bytes.size();
  // Never more UTF-16 units than bytes: a character beyond U+FFFF takes four bytes.
  QString out(qsizetype(n), Qt::Uninitialized);
  char16_t *d = reinterpret_cast<char16_t *>(out.data());
  size_t o = 0;
  for (size_t i = 0; i < n;) {
    if (!FUtf8) {
      const char16_t t = FToChar[p[i]];
      d[o++] = t == Undefined ? char16_t(EscapeBase + p[i]) : t;
      ++i;
      continue;
    }
    if (p[i] < 0x80) {
      d[o++] = p[i++];
      continue;
    }
    char32_t c;
    const int len = Utf8Sequence(p + i, n - i, c);
    if (len == 0) {
      // Only the bad byte is consumed, and the following byte is tried again as the start of a
      // sequence.
      d[o++] = char16_t(EscapeBase + p[i]);
      i += 1;
    } else if (c > 0xFFFF) {
      d[o++] = QChar::highSurrogate(c);
      d[o++] = QChar::lowSurrogate(c);
      i += size_t(len);
    } else {
      d[o++] = char16_t(c);
      i += size_t(len);
    }
  }
  out.truncate(qsizetype(o));
  return out;
}

bool TCodePage::EncodeChar(char32_t c, std::string &out) const {
  if (IsEscape(c)) {
    // Escapes are handled before the UTF-8 branch, so U+F7A9 gives back the single byte 0xA9
    // rather than a three-byte UTF-8 form.
    out += char(c - EscapeBase);
    return true;
  }
  if (FUtf8) {
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
    return true;
  }
  // An ASCII character that the table maps to itself skips the hash lookup.
  if (c < 0x80 && FToChar[c] == c) {
    out += char(c);
    return true;
  }
  // The single-byte tables hold only characters up to U+FFFF.
  if (c > 0xFFFF) return false;
  const auto it = FToByte.find(char16_t(c));
  if (it == FToByte.end()) return false;
  out += char(it->second);
  return true;
}

std::string TCodePage::Encode(const QString &text, char replacement) const {
  std::string out;
  out.reserve(size_t(text.size()));
  ForEachCodePoint(text, [&](char32_t c, qsizetype) {
    // An unpaired surrogate from ForEachCodePoint also ends up as the replacement character.
    if (!EncodeChar(c, out)) out += replacement;
  });
  return out;
}

size_t TCodePage::FirstInvalid(std::string_view bytes) const {
  const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
  const size_t n = bytes.size();
  // Uses the same rules as Decode: the returned offset is where Decode would produce its first
  // escape character.
  for (size_t i = 0; i < n;) {
    if (FUtf8) {
      char32_t c;
      const int len = Utf8Sequence(p + i, n - i, c);
      if (len == 0) return i;
      i += size_t(len);
    } else {
      if (FToChar[p[i]] == Undefined) return i;
      ++i;
    }
  }
  return npos;
}
