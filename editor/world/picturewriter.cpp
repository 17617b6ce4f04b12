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
#include <zlib.h>

#include "platform/atomicfile.h"
#include "platform/helperthreads.h"
#include "platform/savefile.h"

namespace {
// Filtered rows per strip: enough that joining strips costs nothing that
// shows, small enough that a large picture keeps every core busy.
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

int PaethPredictor(int a, int b, int c) {
  const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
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
    for (size_t s = 1; s < adler.size(); ++s) total = adler32_combine(total, adler[s], length[s]);

    std::vector<QByteArray> pieces;
    pieces.reserve(idat.size() + 2);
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

private:
  // The bytes of row y: R, G, B (and A) per pixel.
  void RawRow(int y, uint8_t *out) const {
    const QRgb *p = reinterpret_cast<const QRgb *>(FImage.constScanLine(y));
    const int w = FImage.width();
    if (FAlpha) {
      for (int x = 0; x < w; ++x, out += 4)
        out[0] = uint8_t(qRed(p[x])), out[1] = uint8_t(qGreen(p[x])), out[2] = uint8_t(qBlue(p[x])),
        out[3] = uint8_t(qAlpha(p[x]));
    } else {
      for (int x = 0; x < w; ++x, out += 3)
        out[0] = uint8_t(qRed(p[x])), out[1] = uint8_t(qGreen(p[x])), out[2] = uint8_t(qBlue(p[x]));
    }
  }

  // One filtered row (filter byte, then the row) into `out`; `prior` is the
  // row above, zeros for the first.
  void FilterRow(const uint8_t *prior, const uint8_t *row, uint8_t *out) const {
    const size_t n = FRowBytes, bpp = size_t(FChannels);
    if (FFast) {
      // Map pictures repeat row after row: "Up" turns that into runs of zeros.
      out[0] = 2;
      for (size_t i = 0; i < n; ++i) out[1 + i] = uint8_t(row[i] - prior[i]);
      return;
    }
    // The usual writers' choice: the filter whose bytes, read as signed, sum
    // to the least.
    std::vector<uint8_t> &trial = FTrial;
    trial.resize(n + 1);
    uint64_t best = UINT64_MAX;
    for (int f = 0; f < 5; ++f) {
      uint64_t sum = 0;
      trial[0] = uint8_t(f);
      for (size_t i = 0; i < n; ++i) {
        const int a = i >= bpp ? row[i - bpp] : 0, b = prior[i], c = i >= bpp ? prior[i - bpp] : 0;
        int pred = 0;
        switch (f) {
          case 1: pred = a; break;
          case 2: pred = b; break;
          case 3: pred = (a + b) >> 1; break;
          case 4: pred = PaethPredictor(a, b, c); break;
          default: break;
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

  // Rows first..last-1 filtered, back to back.
  std::vector<uint8_t> FilteredRows(int first, int last) const {
    std::vector<uint8_t> out(size_t(last - first) * (FRowBytes + 1));
    std::vector<uint8_t> prior(FRowBytes, 0), row(FRowBytes);
    if (first > 0) RawRow(first - 1, prior.data());
    for (int y = first; y < last; ++y) {
      RawRow(y, row.data());
      FilterRow(prior.data(), row.data(), out.data() + size_t(y - first) * (FRowBytes + 1));
      std::swap(prior, row);
    }
    return out;
  }

  // Strip s as a complete IDAT chunk holding its deflate blocks: the rows
  // before it are given as the dictionary, so matches reach across the join
  // as in one stream, and every strip but the last ends on a byte boundary
  // with a non-final empty block, so the strips' blocks join into one stream.
  QByteArray Strip(int s, uLong &adler, z_off_t &length) const {
    const int first = s * FRowsPerStrip, last = std::min(FImage.height(), first + FRowsPerStrip);
    const int before = std::min(first, int((Window + FRowBytes) / (FRowBytes + 1)));
    const std::vector<uint8_t> rows = FilteredRows(first - before, last);
    const size_t skip = size_t(before) * (FRowBytes + 1);
    const uint8_t *data = rows.data() + skip;
    const size_t size = rows.size() - skip;
    adler = adler32_z(1, data, size);
    length = z_off_t(size);

    z_stream z{};
    const int level = FFast ? 1 : 6;
    if (deflateInit2(&z, level, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) throw std::bad_alloc();
    struct TEnd {
      z_stream &Z;
      ~TEnd() { deflateEnd(&Z); }
    } end{z};
    if (skip > 0) {
      const size_t dict = std::min(skip, Window);
      deflateSetDictionary(&z, rows.data() + skip - dict, uInt(dict));
    }
    QByteArray out;
    const bool lastStrip = last == FImage.height();
    // Room for the chunk's length and type, the stream header, the blocks and
    // the flush marker.
    const qsizetype start = 8 + (s == 0 ? 2 : 0);
    out.resize(start + qsizetype(deflateBound(&z, uLong(size))) + 16);
    z.next_in = const_cast<Bytef *>(data);
    z.avail_in = uInt(size);
    z.next_out = reinterpret_cast<Bytef *>(out.data() + start);
    z.avail_out = uInt(out.size() - start);
    for (;;) {
      const int rc = deflate(&z, lastStrip ? Z_FINISH : Z_SYNC_FLUSH);
      if (rc == Z_STREAM_END || (!lastStrip && rc == Z_OK && z.avail_out > 0)) break;
      if (rc != Z_OK && rc != Z_BUF_ERROR) throw std::runtime_error("deflate failed");
      const qsizetype used = qsizetype(reinterpret_cast<char *>(z.next_out) - out.data());
      out.resize(out.size() * 2);
      z.next_out = reinterpret_cast<Bytef *>(out.data() + used);
      z.avail_out = uInt(out.size() - used);
    }
    out.resize(qsizetype(reinterpret_cast<char *>(z.next_out) - out.data()));
    if (s == 0) {
      // The stream header: deflate with a 32 K window, the level's hint, and
      // the check bits that make it a multiple of 31.
      const int hint = level == 1 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
      const int cmf = 0x78, flg0 = hint << 6;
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

  QImage FImage;
  bool FAlpha = false;
  bool FFast = true;
  int FChannels = 3;
  size_t FRowBytes = 0;
  int FRowsPerStrip = 1;
  int FStrips = 1;
  static thread_local std::vector<uint8_t> FTrial;
};

thread_local std::vector<uint8_t> TPngEncoder::FTrial;
}  // namespace

QByteArray EncodePng(const QImage &picture, TPngCompression compression) {
  QByteArray out;
  for (const QByteArray &piece : TPngEncoder(picture, compression).Pieces()) out.append(piece);
  return out;
}

void WritePicturePng(const QImage &picture, const QString &path, TPngCompression compression) {
  if (picture.isNull()) throw EFileError(FileErrorText(QStringLiteral("No picture to write"), path));
  std::vector<QByteArray> pieces;
  try {
    pieces = TPngEncoder(picture, compression).Pieces();
  } catch (const std::bad_alloc &) {
    throw EFileError(FileErrorText(QStringLiteral("Not enough memory to write the picture"), path));
  }
  TAtomicFile file(path);
  for (const QByteArray &piece : pieces) file.Write(piece.constData(), size_t(piece.size()));
  file.Commit();
}
