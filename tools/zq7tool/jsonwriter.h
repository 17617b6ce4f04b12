#pragma once
#include <string>
#include <string_view>
#include <vector>

// A small JSON writer that keeps keys in the order they are written. Texts from
// data files are written byte by byte as code points U+0000..U+00FF (UTF-8 out),
// so every byte of the data survives, unless a code page was chosen.
class JsonWriter {
public:
  JsonWriter &beginObject();
  JsonWriter &endObject();
  JsonWriter &beginArray();
  JsonWriter &endArray();
  JsonWriter &key(std::string_view k);
  JsonWriter &bytes(std::string_view v);  // a data text
  JsonWriter &utf8(std::string_view v);   // a text that is already UTF-8 (file names)
  JsonWriter &number(long long v);
  JsonWriter &boolean(bool v);
  JsonWriter &null();
  // [[name, value], ...] from any list of pairs of data texts.
  template <class Pairs>
  JsonWriter &pairs(const Pairs &p) {
    beginArray();
    for (const auto &kv : p) {
      beginArray();
      bytes(kv.first);
      bytes(kv.second);
      endArray();
    }
    return endArray();
  }
  const std::string &str() const { return FOut; }
  // zq7tool --code-page: data texts are shown as the code page's characters
  // (bytes it does not define as the editor's private-use stand-ins).
  static inline bool TextsThroughCodePage = false;
  std::string take() { FOut += '\n'; return std::move(FOut); }

private:
  void sep();
  void quoted(std::string_view v, bool latin1);
  std::string FOut;
  std::vector<bool> FFirst;  // per open container: nothing written yet
  bool FAfterKey = false;
  int FDepth = 0;
};
