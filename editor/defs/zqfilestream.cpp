/*
 * Implements both token stream forms over one buffered core. A reader keeps in FBuf a window of
 * the file starting at file offset FBufStart, reads from it at FBufPos, and moves the window
 * forward with Refill. A writer collects bytes in FOut, and FlushOut hands them to the
 * TAtomicFile, or appends them to FMemOut for a memory stream. The token readers first try to
 * return a view into the window, and when the token runs past it they collect it into FScratch
 * instead. Commit flushes first and then replaces the file; any write after it throws.
 */
#include "zqfilestream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "platform/savefile.h"
#include "platform/textcodec.h"

namespace {
// Only space, LF and CR count as blanks; tabs stay in a token.
inline bool IsBlank(char c) { return c == ' ' || c == '\n' || c == '\r'; }
}  // namespace

TZQFileStream::TZQFileStream(const QString &fileName, TStreamMode mode)
    : FFileName(fileName), FWriting(mode == fmCreate) {
  if (FWriting) {
    FOutFile = std::make_unique<TAtomicFile>(fileName);
    FOut.reserve(FlushSize);
  } else {
    FIn = std::make_unique<QFile>(fileName);
    if (!FIn->open(QIODevice::ReadOnly))
      throw EFileError(FileErrorText(QStringLiteral("Cannot open file"), fileName));
    // FSize is fixed when the file is opened; Refill only lowers it, if the file turns out
    // shorter.
    FSize = FIn->size();
  }
}

TZQFileStream::TZQFileStream(TInMemory, std::string bytes)
    : FMemory(true), FBuf(std::move(bytes)) {
  // A memory reader's window is the whole data from offset 0, and Refill returns false for it, so
  // the end of the buffer is the end of the data.
  FBufLen = FBuf.size();
  FSize = int64_t(FBufLen);
}

// FIn and FOutFile stay null here; every path that uses FOutFile first checks FMemory.
TZQFileStream::TZQFileStream(TInMemory) : FWriting(true), FMemory(true) {}

const std::string &TZQFileStream::Bytes() {
  // WriteByte puts bytes into FOut even for a memory stream, so they must be moved into FMemOut
  // before it is returned.
  if (FMemory && FWriting) FlushOut();
  return FMemOut;
}

// A writer destroyed without Commit is abandoned: its temporary file goes and
// the target keeps its old contents.
TZQFileStream::~TZQFileStream() = default;

bool TZQFileStream::IsBinary() const { return dynamic_cast<const TZQFileStreamBinary *>(this) != nullptr; }

void TZQFileStream::StartWriteOut() {
  if (!FWriting || FMemory || FCommitted) return;
  FlushOut();
  FOutFile->StartWriteOut();
}

void TZQFileStream::Commit() {
  if (!FWriting || FMemory || FCommitted) return;
  FlushOut();
  // The flag is set before the file's Commit, so even if that throws, later writes are refused.
  FCommitted = true;
  FOutFile->Commit();
}

int64_t TZQFileStream::Position() const {
  if (FWriting) return (FMemory ? int64_t(FMemOut.size()) : FWritten) + int64_t(FOut.size());
  return FBufStart + int64_t(FBufPos);
}

int64_t TZQFileStream::Size() const {
  if (FWriting) return Position();
  return FSize;
}

void TZQFileStream::Seek(int64_t position) {
  if (FWriting) throw std::logic_error("Seek on a stream opened for writing");
  // A target inside the window, including its end, only moves FBufPos: with the window at
  // 0..65536, seeking 1000 sets FBufPos to 1000 and reads nothing. A memory reader's window covers
  // 0..FSize, so it never reaches the file seek below.
  position = std::clamp<int64_t>(position, 0, FSize);
  if (position >= FBufStart && position <= FBufStart + int64_t(FBufLen)) {
    FBufPos = size_t(position - FBufStart);
    return;
  }
  // Outside the buffered window: start a new window there.
  if (!FIn->seek(position))
    throw EFileError(FileErrorText(QStringLiteral("Cannot read file"), FFileName));
  FBufStart = position;
  FBufPos = FBufLen = 0;
}

bool TZQFileStream::Refill() {
  if (FMemory || FWriting) return false;
  // The file's own position is always FBufStart+FBufLen, so the next window starts right after the
  // current one, even after a seek inside it.
  FBufStart += int64_t(FBufLen);
  FBufPos = FBufLen = 0;
  if (FBufStart >= FSize) return false;
  FBuf.resize(BufferSize);
  const qint64 n = FIn->read(FBuf.data(), qint64(BufferSize));
  if (n < 0) throw EFileError(FileErrorText(QStringLiteral("Cannot read file"), FFileName));
  FBufLen = size_t(n);
  // A file that shrank while open: take its new end as the end of the data.
  if (n == 0) FSize = FBufStart;
  return n > 0;
}

uint8_t TZQFileStream::ReadByteSlow() {
  if (!Refill()) return 0;
  return static_cast<uint8_t>(FBuf[FBufPos++]);
}

uint16_t TZQFileStream::ReadWord() {
  const uint16_t lo = ReadByte();
  const uint16_t hi = ReadByte();
  // Low byte first: 0x34 then 0x12 gives 0x1234. A byte missing at the end counts as 0.
  return uint16_t(lo + 256 * hi);
}

void TZQFileStream::CheckWriting() const {
  if (!FWriting) throw EFileError(FileErrorText(QStringLiteral("Stream is not open for writing"), FFileName));
  if (FCommitted) throw std::logic_error("write after Commit");
}

void TZQFileStream::FlushOut() {
  if (FMemory) {
    FMemOut += FOut;
    FOut.clear();
    return;
  }
  if (!FWriting || FOut.empty()) return;
  FOutFile->Write(FOut.data(), FOut.size());
  FWritten += int64_t(FOut.size());
  FOut.clear();
}

void TZQFileStream::WriteWord(int value) {
  if (value < 0 || value > 65535) throw std::out_of_range("Range check error: word value " + std::to_string(value));
  // 300 is written as 44, then 1.
  WriteByte(uint8_t(value % 256));
  WriteByte(uint8_t(value / 256));
}

std::string TZQFileStream::ReadBytes(size_t count) {
  std::string r;
  ReadBytesInto(count, r);
  return r;
}

void TZQFileStream::ReadBytesInto(size_t count, std::string &r) {
  r.clear();
  // Never reserve more than the data still holds: a length read from a damaged
  // file must not turn into a huge allocation.
  const int64_t remain = std::max<int64_t>(0, Size() - Position());
  r.reserve(size_t(std::min<int64_t>(int64_t(count), remain)));
  while (r.size() < count) {
    // Refills only when the window is used up; at the end of the data the result comes back
    // shorter than count.
    if (FBufPos >= FBufLen && !Refill()) break;
    const size_t take = std::min(count - r.size(), FBufLen - FBufPos);
    r.append(FBuf.data() + FBufPos, take);
    FBufPos += take;
  }
}

void TZQFileStream::WriteBytes(const std::string &bytes) {
  CheckWriting();
  // FOut is flushed first so that bytes written by WriteByte come before these.
  if (FMemory) {
    FlushOut();
    FMemOut += bytes;
    return;
  }
  // Pending bytes are flushed first so that output stays in order, including for a large block
  // written directly.
  if (FOut.size() + bytes.size() > FlushSize) FlushOut();
  if (bytes.size() >= FlushSize) {
    // Large blocks (a map's cells) go to the file without a copy.
    FOutFile->Write(bytes.data(), bytes.size());
    FWritten += int64_t(bytes.size());
  } else {
    FOut += bytes;
  }
}

std::string_view TZQFileStream::ReadDelimitedView(uint8_t terminator) {
  // Fast path: the whole token lies in the buffer. The cleaning is then a trim
  // of both ends, so the token is a piece of the buffer.
  if (FBufPos < FBufLen) {
    const char *p = FBuf.data() + FBufPos;
    const char *end = FBuf.data() + FBufLen;
    const char *hit = static_cast<const char *>(std::memchr(p, terminator, size_t(end - p)));
    if (hit) {
      const char *b = p, *e = hit;
      while (b < e && IsBlank(*b)) ++b;
      while (e > b && IsBlank(e[-1])) --e;
      FBufPos = size_t(hit + 1 - FBuf.data());
      return std::string_view(b, size_t(e - b));
    }
  }
  // The token runs past the window, or has no terminator in it. The view then points into
  // FScratch, which the next slow read overwrites.
  ReadDelimitedInto(terminator, false, FScratch);
  return FScratch;
}

void TZQFileStream::ReadDelimitedInto(uint8_t terminator, bool skipComments, std::string &r) {
  r.clear();
  // Collect: leading blanks are skipped while nothing has been collected; then
  // everything up to the terminator, found a buffer at a time.
  for (;;) {
    if (FBufPos >= FBufLen && !Refill()) break;
    if (r.empty()) {
      while (FBufPos < FBufLen && IsBlank(FBuf[FBufPos]) && uint8_t(FBuf[FBufPos]) != terminator) ++FBufPos;
      if (FBufPos >= FBufLen) continue;
    }
    const char *start = FBuf.data() + FBufPos;
    const size_t avail = FBufLen - FBufPos;
    const void *hit = std::memchr(start, terminator, avail);
    // The terminator is consumed but not kept; if the data ends without one, what was collected is
    // the token.
    if (hit) {
      const size_t n = size_t(static_cast<const char *>(hit) - start);
      r.append(start, n);
      FBufPos += n + 1;
      break;
    }
    r.append(start, avail);
    FBufPos = FBufLen;
  }

  // Clean until nothing changes: comment lines at the start (when asked), then
  // blanks at both ends.
  for (;;) {
    const size_t before = r.size();
    if (skipComments) {
      while (!r.empty() && r[0] == char(CommentMarker)) {
        const size_t lf = r.find('\n');
        if (lf == std::string::npos)
          r.clear();
        else
          r.erase(0, lf + 1);
      }
    }
    size_t b = 0;
    while (b < r.size() && IsBlank(r[b])) ++b;
    size_t e = r.size();
    while (e > b && IsBlank(r[e - 1])) --e;
    r.erase(e);
    r.erase(0, b);
    if (r.size() == before) break;
  }
}

void TZQFileStream::WriteDelimited(uint8_t terminator, const std::string &text) {
  CheckWriting();
  // The message shows the terminator in hex and the first 40 bytes of the text.
  if (text.find(char(terminator)) != std::string::npos) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", unsigned(terminator));
    throw EFileError(FileErrorText(QStringLiteral("A value holds the byte %1 that ends every token and cannot be saved (\"%2\") in file")
                                       .arg(QLatin1String(hex))
                                       .arg(ToDisplay(text.substr(0, 40))),
                                   FFileName));
  }
  WriteBytes(text);
  WriteByte(terminator);
}

void TZQFileStream::ReadCountedSlow(std::string &out) {
  size_t n = ReadByte();
  // 255 marks a 16-bit length that follows; a 300-byte token starts FF 2C 01.
  if (n == LongLengthMarker) n = ReadWord();
  ReadBytesInto(n, out);
}

void TZQFileStream::WriteCounted(const std::string &text) {
  CheckWriting();
  const size_t n = text.size();
  if (n >= 65536) throw std::out_of_range("Range check error: token of " + std::to_string(n) + " bytes");
  // Lengths below 255 take one byte; 255 and above, up to 65535, take three.
  if (n < LongLengthMarker) {
    WriteByte(uint8_t(n));
  } else {
    WriteByte(LongLengthMarker);
    WriteWord(int(n));
  }
  WriteBytes(text);
}
