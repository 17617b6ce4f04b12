#pragma once
#include <QFile>
#include <QString>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/atomicfile.h"

// Token streams of the engine's data files.
//
// TZQFileStream is the text form (every token is its bytes followed by TokenEnd);
// TZQFileStreamBinary the length-prefixed form (a length, then the bytes). Both
// also carry the single bytes and 16-bit words that the map format mixes with
// tokens. Records above this level are written once against ReadToken/WriteToken
// and work with either form.
//
// Reading and writing go through a buffer. A stream opened with fmCreate writes
// into a temporary file beside the target; Commit() puts it in place atomically.
// A writer destroyed without Commit() (for example because an exception left the
// save half-way) discards what it wrote and leaves the old file untouched.
// File errors are raised as EFileError naming the file; the streams catch nothing.

constexpr uint8_t TokenEnd = 0xAB;
constexpr uint8_t CommentMarker = '#';
constexpr uint8_t LongLengthMarker = 255;

enum TStreamMode { fmOpenRead, fmCreate };

// Tag for a stream over bytes in memory (tests, fuzzers, benchmarks, in-memory
// round trips): TZQFileStream(TInMemory{}, bytes) reads the given bytes,
// TZQFileStream(TInMemory{}) collects what is written in Bytes().
struct TInMemory {};

class TZQFileStream {
public:
  TZQFileStream(const QString &fileName, TStreamMode mode);
  TZQFileStream(TInMemory, std::string bytes);
  explicit TZQFileStream(TInMemory);
  virtual ~TZQFileStream();
  TZQFileStream(const TZQFileStream &) = delete;
  TZQFileStream &operator=(const TZQFileStream &) = delete;

  // Writers: flush the buffer and replace the target file with what was written.
  // Throws EFileError when the data cannot be written or the file not replaced.
  // Does nothing for readers and memory streams. After Commit nothing more may be
  // written.
  void Commit();
  // Writers to a file: hands what is written so far to the file and starts
  // writing it out to the disk, on the calling thread (a save that writes files
  // on helper threads keeps that wait off the thread committing them).
  void StartWriteOut();

  QString FileName() const { return FFileName; }
  bool Writing() const { return FWriting; }
  // Whether this stream is of the length-prefixed form.
  bool IsBinary() const;

  int64_t Position() const;
  int64_t Size() const;
  // Readers only: moves the read position (clamped to 0..Size()).
  void Seek(int64_t position);

  bool AtEnd() const {
    // Unread bytes in the buffer settle it without looking further (writers
    // keep the read buffer empty, so they always take the second test).
    if (FBufPos < FBufLen) return false;
    if (!FWriting) return FBufStart + int64_t(FBufPos) >= FSize;
    return true;  // a writer is always at its end
  }

  // 0 at the end of the data.
  uint8_t ReadByte() {
    if (FBufPos < FBufLen) return static_cast<uint8_t>(FBuf[FBufPos++]);
    return ReadByteSlow();
  }
  // Low byte first.
  uint16_t ReadWord();
  void WriteByte(uint8_t b) {
    if (!FWriting || FCommitted) CheckWriting();
    if (FOut.size() >= FlushSize) FlushOut();
    FOut.push_back(static_cast<char>(b));
  }
  // Low byte first; a value outside 0..65535 is a range error (std::out_of_range).
  void WriteWord(int value);

  // Up to `count` raw bytes (fewer at the end of the data); never more than remain.
  std::string ReadBytes(size_t count);
  void ReadBytesInto(size_t count, std::string &out);
  // The same bytes without a copy when the buffer holds them all; the view
  // holds only until the next read from the stream.
  std::string_view ReadBytesView(size_t count) {
    if (FBufLen - FBufPos >= count) {
      const char *p = FBuf.data() + FBufPos;
      FBufPos += count;
      return std::string_view(p, count);
    }
    ReadBytesInto(count, FScratch);
    return FScratch;
  }
  void WriteBytes(const std::string &bytes);

  std::string ReadDelimited(uint8_t terminator, bool skipComments) {
    std::string r;
    ReadDelimitedInto(terminator, skipComments, r);
    return r;
  }
  void ReadDelimitedInto(uint8_t terminator, bool skipComments, std::string &out);
  std::string_view ReadDelimitedView(uint8_t terminator);
  // The terminator cannot occur inside the text (the form has no escape): such a
  // text is refused with EFileError rather than written as two tokens.
  void WriteDelimited(uint8_t terminator, const std::string &text);
  std::string ReadCommentedToken() { return ReadDelimited(TokenEnd, true); }
  std::string ReadCounted() { return std::string(ReadCountedView()); }
  std::string_view ReadCountedView() {
    // Fast path: length and bytes lie in the buffer.
    const size_t avail = FBufLen - FBufPos;
    if (avail >= 3) {
      const char *p = FBuf.data() + FBufPos;
      size_t n = uint8_t(p[0]), head = 1;
      if (n == LongLengthMarker) {
        n = size_t(uint8_t(p[1])) + 256 * size_t(uint8_t(p[2]));
        head = 3;
      }
      if (avail >= head + n) {
        FBufPos += head + n;
        return std::string_view(p + head, n);
      }
    }
    ReadCountedSlow(FScratch);
    return FScratch;
  }
  // A text of 65536 bytes or more is a range error (std::out_of_range).
  void WriteCounted(const std::string &text);

  std::string ReadToken() { return std::string(ReadTokenView()); }
  // The same token into `out`, reusing its storage: a loop over many tokens
  // allocates nothing once `out` has grown.
  void ReadTokenInto(std::string &out) { out.assign(ReadTokenView()); }
  // The same token without a copy: the view points into the stream's buffer and
  // holds only until the next read from the stream.
  virtual std::string_view ReadTokenView() { return ReadDelimitedView(TokenEnd); }
  virtual void WriteToken(const std::string &text) { WriteDelimited(TokenEnd, text); }

  // Memory streams: everything written so far.
  const std::string &Bytes();

  static constexpr size_t BufferSize = 64 * 1024;

private:
  uint8_t ReadByteSlow();
  void ReadCountedSlow(std::string &out);
  bool Refill();
  void FlushOut();
  void CheckWriting() const;

  static constexpr size_t FlushSize = 64 * 1024;

  QString FFileName;
  bool FWriting = false;
  bool FMemory = false;
  bool FCommitted = false;
  std::unique_ptr<QFile> FIn;
  std::unique_ptr<TAtomicFile> FOutFile;

  // Read side: FBuf holds the bytes from file offset FBufStart on.
  std::string FBuf;
  size_t FBufPos = 0;
  size_t FBufLen = 0;
  int64_t FBufStart = 0;
  int64_t FSize = 0;

  // Write side.
  std::string FOut;     // pending bytes of a file writer
  int64_t FWritten = 0; // bytes already handed to the file
  std::string FMemOut;  // everything written to a memory stream
  std::string FScratch; // a token that did not lie whole in the buffer
};

class TZQFileStreamBinary final : public TZQFileStream {
public:
  using TZQFileStream::TZQFileStream;
  std::string_view ReadTokenView() override { return ReadCountedView(); }
  void WriteToken(const std::string &text) override { WriteCounted(text); }
};
