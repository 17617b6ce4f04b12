#include "picturewriter.h"

#include <QImage>
#include <QtEndian>
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <exception>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>
#include <isa-l/igzip_lib.h>
#include <zlib.h>

#include "platform/atomicfile.h"
#include "platform/helperthreads.h"
#include "platform/savefile.h"

namespace {
// Bytes of rows per strip: enough that joining strips costs nothing that
// shows, few enough that a large picture keeps every core busy.
constexpr size_t StripBytes = size_t(512) << 10;
constexpr size_t Window = 32768;  // deflate's reach back

void PutBig32(QByteArray &out, uint32_t v) {
  const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
  out.append(b, 4);
}

// A whole chunk: length, type, data, CRC of type and data.
QByteArray Chunk(const char *type, const QByteArray &data) {
  QByteArray out;
  out.reserve(data.size() + 12);
  PutBig32(out, uint32_t(data.size()));
  out.append(type, 4);
  out.append(data);
  uLong crc = crc32(0, reinterpret_cast<const Bytef *>(type), 4);
  crc = crc32_z(crc, reinterpret_cast<const Bytef *>(data.constData()), size_t(data.size()));
  PutBig32(out, uint32_t(crc));
  return out;
}

class TPngEncoder {
public:
  TPngEncoder(const QImage &picture, TPngCompression compression) {
    if (picture.isNull()) throw std::invalid_argument("a null picture has no PNG");
    FAlpha = picture.hasAlphaChannel();
    const QImage::Format format = FAlpha ? QImage::Format_ARGB32 : QImage::Format_RGB32;
    FImage = picture.format() == format ? picture : picture.convertToFormat(format);
    if (FImage.isNull()) throw std::bad_alloc();
    if (compression == TPngCompression::Auto)
      compression = qint64(FImage.width()) * FImage.height() >= AutoFastPixels ? TPngCompression::Fast
                                                                               : TPngCompression::Small;
    FFast = compression == TPngCompression::Fast;
    FChannels = FAlpha ? 4 : 3;
    FRowBytes = size_t(FImage.width()) * size_t(FChannels);
    FRowsPerStrip = int(std::clamp<size_t>(StripBytes / (FRowBytes + 1), 1, size_t(FImage.height())));
    FStrips = (FImage.height() + FRowsPerStrip - 1) / FRowsPerStrip;
  }

  // The file in pieces, in order: signature and header, one IDAT chunk per
  // strip, the stream's checksum and the end.
  std::vector<QByteArray> Pieces() {
    FFiltered = false;
    if (FFast) return Encode();
    // Map pictures come out smallest unfiltered; other pictures (gradients,
    // photographs) with the usual writers' row filters. Which one is told by
    // the fast compression of both, at a small part of the slow one's cost.
    FFast = true;
    const qsizetype unfiltered = Size(Encode());
    FFiltered = true;
    const qsizetype filtered = Size(Encode());
    FFast = false;
    FFiltered = filtered < unfiltered;
    return Encode();
  }

private:
  static qsizetype Size(const std::vector<QByteArray> &pieces) {
    qsizetype n = 0;
    for (const QByteArray &p : pieces) n += p.size();
    return n;
  }

  std::vector<QByteArray> Encode() {
    const size_t strips = size_t(FStrips);
    std::vector<QByteArray> idat(strips);
    std::vector<uLong> adler(strips);
    std::vector<z_off_t> length(strips);
    std::vector<std::exception_ptr> error(strips);
    std::atomic<int> next{0};
    auto work = [&] {
      for (int s; (s = next++) < FStrips;) {
        try {
          idat[size_t(s)] = Strip(s, adler[size_t(s)], length[size_t(s)]);
        } catch (...) {
          error[size_t(s)] = std::current_exception();
        }
      }
    };
    const int cores = int(std::max(1u, std::thread::hardware_concurrency()));
    {
      THelperThreads helpers(std::min({FStrips, cores, 8}) - 1, work);
      work();
    }
    for (const std::exception_ptr &e : error)
      if (e) std::rethrow_exception(e);

    uLong total = adler[0];
    for (size_t s = 1; s < strips; ++s) total = adler32_combine(total, adler[s], length[s]);

    std::vector<QByteArray> pieces;
    pieces.reserve(strips + 2);
    QByteArray head("\x89PNG\r\n\x1a\n", 8);
    QByteArray ihdr;
    PutBig32(ihdr, uint32_t(FImage.width()));
    PutBig32(ihdr, uint32_t(FImage.height()));
    const char rest[5] = {8, char(FAlpha ? 6 : 2), 0, 0, 0};  // depth, colour type, deflate, filters, no interlace
    ihdr.append(rest, 5);
    head.append(Chunk("IHDR", ihdr));
    pieces.push_back(head);
    for (QByteArray &chunk : idat) pieces.push_back(std::move(chunk));
    QByteArray checksum;
    PutBig32(checksum, uint32_t(total));
    pieces.push_back(Chunk("IDAT", checksum) + Chunk("IEND", QByteArray()));
    return pieces;
  }

  // The bytes of row y: R, G, B (and A) per pixel.
  void RawRow(int y, uint8_t *o) const {
    const QRgb *p = reinterpret_cast<const QRgb *>(FImage.constScanLine(y));
    const int w = FImage.width();
    if (FAlpha) {
      for (int x = 0; x < w; ++x, o += 4)
        o[0] = uint8_t(qRed(p[x])), o[1] = uint8_t(qGreen(p[x])), o[2] = uint8_t(qBlue(p[x])),
        o[3] = uint8_t(qAlpha(p[x]));
    } else {
      for (int x = 0; x < w; ++x, o += 3)
        o[0] = uint8_t(qRed(p[x])), o[1] = uint8_t(qGreen(p[x])), o[2] = uint8_t(qBlue(p[x]));
    }
  }

  // The usual writers' filter choice for one row: of the five filters, the
  // one whose bytes, read as signed, sum to the least. `out` gets the filter
  // byte and the filtered row; `prior` is the row above (zeros for the first).
  void FilterRow(const uint8_t *prior, const uint8_t *row, uint8_t *out, std::vector<uint8_t> &trial) const {
    const size_t n = FRowBytes, bpp = size_t(FChannels);
    trial.resize(n + 1);
    uint64_t best = UINT64_MAX;
    for (int f = 0; f < 5; ++f) {
      uint64_t sum = 0;
      trial[0] = uint8_t(f);
      for (size_t i = 0; i < n; ++i) {
        const int a = i >= bpp ? row[i - bpp] : 0, b = prior[i], c = i >= bpp ? prior[i - bpp] : 0;
        int pred = 0;
        if (f == 1) pred = a;
        else if (f == 2) pred = b;
        else if (f == 3) pred = (a + b) >> 1;
        else if (f == 4) {
          const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
          pred = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
        }
        const uint8_t v = uint8_t(row[i] - pred);
        trial[1 + i] = v;
        sum += v < 128 ? v : 256 - v;
      }
      if (sum < best) {
        best = sum;
        std::copy(trial.begin(), trial.end(), out);
      }
    }
  }

  // Rows first..last-1 as the stream holds them: each a filter byte, then the
  // row. Map pictures are flat patches of few colours, which deflate finds as
  // repeats as they are; unfiltered they come out smallest.
  std::vector<uint8_t> Rows(int first, int last) const {
    std::vector<uint8_t> out(size_t(last - first) * (FRowBytes + 1));
    if (!FFiltered) {
      for (int y = first; y < last; ++y) RawRow(y, out.data() + size_t(y - first) * (FRowBytes + 1) + 1);
      return out;
    }
    std::vector<uint8_t> prior(FRowBytes, 0), row(FRowBytes), trial;
    if (first > 0) RawRow(first - 1, prior.data());
    for (int y = first; y < last; ++y) {
      RawRow(y, row.data());
      FilterRow(prior.data(), row.data(), out.data() + size_t(y - first) * (FRowBytes + 1), trial);
      std::swap(prior, row);
    }
    return out;
  }

  // Strip s as a complete IDAT chunk holding its deflate blocks. The rows
  // before it are the compressor's dictionary, so matches reach across the
  // join as in one stream; every strip but the last ends on a byte boundary
  // with a non-final empty block, so the strips' blocks make one stream.
  QByteArray Strip(int s, uLong &adler, z_off_t &length) const {
    const int first = s * FRowsPerStrip, last = std::min(FImage.height(), first + FRowsPerStrip);
    const int before = std::min(first, int((Window + FRowBytes) / (FRowBytes + 1)));
    std::vector<uint8_t> rows = Rows(first - before, last);
    const size_t skip = size_t(before) * (FRowBytes + 1);
    uint8_t *data = rows.data() + skip;
    const size_t size = rows.size() - skip;
    const size_t dict = std::min(skip, Window);
    adler = adler32_z(1, data, size);
    length = z_off_t(size);

    // Room for the chunk's length and type and the stream header (first strip).
    const qsizetype start = 8 + (s == 0 ? 2 : 0);
    QByteArray out;
    out.resize(start + qsizetype(size + size / 8 + 1024));
    const bool lastStrip = last == FImage.height();
    const size_t written = FFast ? DeflateFast(data - dict, dict, size, lastStrip, out, start)
                                 : DeflateSmall(data - dict, dict, size, lastStrip, out, start);
    out.resize(start + qsizetype(written));
    if (s == 0) {
      // Deflate with a 32 K window, the level hint, and the check bits that
      // make the header a multiple of 31.
      const int cmf = 0x78, flg0 = (FFast ? 0 : 2) << 6;
      out[8] = char(cmf);
      out[9] = char(flg0 + (31 - (cmf * 256 + flg0) % 31) % 31);
    }
    const uint32_t dataSize = uint32_t(out.size() - 8);
    qToBigEndian(dataSize, out.data());
    std::copy_n("IDAT", 4, out.data() + 4);
    const uLong crc = crc32_z(0, reinterpret_cast<const Bytef *>(out.constData() + 4), size_t(dataSize) + 4);
    PutBig32(out, uint32_t(crc));
    return out;
  }

  // `dict` bytes of dictionary, then `size` bytes to compress, at `in`; the
  // blocks go to `out` from `at` on (grown as needed). Bytes written.
  static size_t DeflateFast(uint8_t *in, size_t dict, size_t size, bool last, QByteArray &out, qsizetype at) {
    isal_zstream z;
    isal_deflate_init(&z);
    std::vector<uint8_t> levelBuf(ISAL_DEF_LVL1_DEFAULT);
    z.level = 1;
    z.level_buf = levelBuf.data();
    z.level_buf_size = uint32_t(levelBuf.size());
    z.gzip_flag = IGZIP_DEFLATE;
    z.flush = SYNC_FLUSH;
    z.end_of_stream = last ? 1 : 0;
    if (dict > 0 && isal_deflate_set_dict(&z, in, uint32_t(dict)) != COMP_OK)
      throw std::runtime_error("deflate failed");
    z.next_in = in + dict;
    z.avail_in = uint32_t(size);
    for (;;) {
      z.next_out = reinterpret_cast<uint8_t *>(out.data() + at + z.total_out);
      z.avail_out = uint32_t(out.size() - at - z.total_out);
      if (isal_deflate(&z) != COMP_OK) throw std::runtime_error("deflate failed");
      const bool done = last ? z.internal_state.state == ZSTATE_END
                             : z.avail_in == 0 && (z.avail_out > 0 || z.internal_state.state == ZSTATE_NEW_HDR);
      if (done) return z.total_out;
      out.resize(out.size() * 2);
    }
  }

  static size_t DeflateSmall(uint8_t *in, size_t dict, size_t size, bool last, QByteArray &out, qsizetype at) {
    z_stream z{};
    if (deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
    struct TEnd {
      z_stream &Z;
      ~TEnd() { deflateEnd(&Z); }
    } end{z};
    if (dict > 0) deflateSetDictionary(&z, in, uInt(dict));
    z.next_in = in + dict;
    z.avail_in = uInt(size);
    for (;;) {
      z.next_out = reinterpret_cast<Bytef *>(out.data() + at + z.total_out);
      z.avail_out = uInt(out.size() - at - qsizetype(z.total_out));
      const int rc = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
      if (rc == Z_STREAM_END || (!last && rc == Z_OK && z.avail_out > 0)) return z.total_out;
      if (rc != Z_OK && rc != Z_BUF_ERROR) throw std::runtime_error("deflate failed");
      out.resize(out.size() * 2);
    }
  }

  QImage FImage;
  bool FAlpha = false;
  bool FFast = true;
  bool FFiltered = false;  // rows with the usual writers' filters, else unfiltered
  int FChannels = 3;
  size_t FRowBytes = 0;
  int FRowsPerStrip = 1;
  int FStrips = 1;
};
}  // namespace

QByteArray EncodePng(const QImage &picture, TPngCompression compression) {
  const std::vector<QByteArray> pieces = TPngEncoder(picture, compression).Pieces();
  qsizetype size = 0;
  for (const QByteArray &piece : pieces) size += piece.size();
  QByteArray out;
  out.reserve(size);
  for (const QByteArray &piece : pieces) out.append(piece);
  return out;
}

void WritePicturePng(const QImage &picture, const QString &path, TPngCompression compression) {
  if (picture.isNull()) throw EFileError(FileErrorText(QStringLiteral("No picture to write"), path));
  std::vector<QByteArray> pieces;
  try {
    pieces = TPngEncoder(picture, compression).Pieces();
  } catch (const std::bad_alloc &) {
    throw EFileError(FileErrorText(QStringLiteral("Not enough memory to write the picture"), path));
  } catch (const std::exception &) {
    throw EFileError(FileErrorText(QStringLiteral("Cannot compress the picture"), path));
  }
  TAtomicFile file(path);
  for (const QByteArray &piece : pieces) file.Write(piece.constData(), size_t(piece.size()));
  file.Commit();
}
