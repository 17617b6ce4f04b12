/*
 * Builds JSON in one string. Every value call goes through sep, which places commas using a stack
 * of per-container flags meaning "nothing written yet". A key sets FAfterKey so that its value
 * gets no comma. Each begin must be paired with an end, and each key must be followed by exactly
 * one value. Texts are escaped by quoted, either byte by byte as code points or through the chosen
 * code page.
 */
#include "jsonwriter.h"

#include <cstdio>

#include "platform/textcodec.h"

// For [1,2]: beginArray pushes true; 1 sees true, writes no comma and clears the flag; 2 sees
// false and writes ",".
void JsonWriter::sep() {
  if (FAfterKey) {
    FAfterKey = false;
    return;
  }
  if (!FFirst.empty()) {
    if (!FFirst.back()) FOut += ',';
    FFirst.back() = false;
  }
}

JsonWriter &JsonWriter::beginObject() { sep(); FOut += '{'; FFirst.push_back(true); return *this; }
JsonWriter &JsonWriter::endObject() { FOut += '}'; FFirst.pop_back(); return *this; }
JsonWriter &JsonWriter::beginArray() { sep(); FOut += '['; FFirst.push_back(true); return *this; }
JsonWriter &JsonWriter::endArray() { FOut += ']'; FFirst.pop_back(); return *this; }

JsonWriter &JsonWriter::key(std::string_view k) {
  sep();
  quoted(k, false);
  FOut += ':';
  FAfterKey = true;
  return *this;
}

void JsonWriter::quoted(std::string_view v, bool latin1) {
  FOut += '"';
  for (char ch : v) {
    const unsigned char c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': FOut += "\\\""; continue;
      case '\\': FOut += "\\\\"; continue;
      case '\n': FOut += "\\n"; continue;
      case '\r': FOut += "\\r"; continue;
      case '\t': FOut += "\\t"; continue;
      default: break;
    }
    if (c < 0x20 || c == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      FOut += buf;
    } else if (c >= 0x80 && latin1) {
      // Byte as code point, sent out as two UTF-8 bytes: 0xE9 gives 0xC3 0xA9.
      FOut += char(0xC0 | (c >> 6));
      FOut += char(0x80 | (c & 0x3F));
    } else {
      // Without latin1, bytes of 0x80 and above pass unchanged, as the input is already UTF-8.
      FOut += ch;
    }
  }
  FOut += '"';
}

JsonWriter &JsonWriter::bytes(std::string_view v) {
  sep();
  // Through the code page the bytes are converted to display text and then to UTF-8, so quoted
  // must not remap them.
  if (TextsThroughCodePage) {
    const QByteArray shown = ToDisplay(std::string(v)).toUtf8();
    quoted(std::string_view(shown.constData(), size_t(shown.size())), false);
  } else {
    quoted(v, true);
  }
  return *this;
}
JsonWriter &JsonWriter::utf8(std::string_view v) { sep(); quoted(v, false); return *this; }
JsonWriter &JsonWriter::number(long long v) { sep(); FOut += std::to_string(v); return *this; }
JsonWriter &JsonWriter::boolean(bool v) { sep(); FOut += v ? "true" : "false"; return *this; }
JsonWriter &JsonWriter::null() { sep(); FOut += "null"; return *this; }
