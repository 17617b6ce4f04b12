/*
 * Bounds-checked reads over a TZQFileStream: every read first asks Need whether enough bytes
 * remain, and any shortfall goes to Fail, which throws EFileError naming the file, or "(memory)"
 * when the stream has no name.
 */
#include "tmapstream.h"

#include "defs/parlist.h"
#include "platform/savefile.h"

void TMapFileReader::Fail(const std::string &what) const {
  const QString file = FStream.FileName().isEmpty() ? QStringLiteral("(memory)") : FStream.FileName();
  throw EFileError(FileErrorText(QString::fromStdString("Damaged file (" + what + ")"), file));
}

void TMapFileReader::Need(int64_t count, const char *what) {
  if (Remaining() < count) Fail(std::string("cut short in ") + what);
}

uint8_t TMapFileReader::Byte(const char *what) {
  Need(1, what);
  return FStream.ReadByte();
}

uint16_t TMapFileReader::Word(const char *what) {
  Need(2, what);
  return FStream.ReadWord();
}

std::string_view TMapFileReader::CountedView(const char *what) {
  size_t n = Byte(what);
  // A length byte equal to LongLengthMarker means the real length follows as a word.
  if (n == LongLengthMarker) n = Word(what);
  if (Remaining() < int64_t(n)) Fail(std::string("a text announces more than the file holds, in ") + what);
  return FStream.ReadBytesView(n);
}

void TMapFileReader::ParList(TParList &list, const char *what) {
  for (;;) {
    const std::string_view name = CountedView(what);
    // An empty name closes the list, and no value token follows it.
    if (name.empty()) return;
    auto par = std::make_unique<TPar>();
    par->Name.assign(name);
    par->Value.assign(CountedView(what));
    list.Add(std::move(par));
  }
}
