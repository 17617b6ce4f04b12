#pragma once
#include <QString>
#include <string>
#include <string_view>

#include "defs/zqfilestream.h"

class TParList;

// Reading of the length-prefixed map and NPC files with their bounds checked.
// A file cut short, or announcing more than it holds (a long token past the end,
// a huge count), ends with an EFileError naming the file instead of reading
// zeros past the end or allocating what the damaged length says.
class TMapFileReader {
public:
  explicit TMapFileReader(TZQFileStream &stream) : FStream(stream) {}

  TZQFileStream &Stream() { return FStream; }
  int64_t Remaining() const { return FStream.Size() - FStream.Position(); }

  // Throws unless at least `count` bytes remain.
  void Need(int64_t count, const char *what);
  uint8_t Byte(const char *what);
  uint16_t Word(const char *what);
  std::string Counted(const char *what) { return std::string(CountedView(what)); }
  // The same without a copy; the view holds until the next read.
  std::string_view CountedView(const char *what);
  // A parameter or event list in its stored form (pairs of tokens closed by an
  // empty token), appended to `list`.
  void ParList(TParList &list, const char *what);

  [[noreturn]] void Fail(const std::string &what) const;

private:
  TZQFileStream &FStream;
};
