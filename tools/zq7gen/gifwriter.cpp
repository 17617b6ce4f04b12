/*
 * Encodes a QImage as a GIF89a byte stream. A palette is built with index 0 set aside for fully
 * transparent pixels, and the header, global colour table, a transparency extension when needed
 * and one image descriptor are written. The pixel data then follows as LZW codes that are all
 * literals, packed by TBitPacker. WriteGif encodes first and then saves the bytes through
 * QSaveFile, throwing EFileError when writing fails.
 */
#include "gifwriter.h"

#include <QHash>
#include <QSaveFile>
#include <stdexcept>
#include <vector>

#include "platform/savefile.h"

namespace {

// LZW codes packed least significant bit first into sub-blocks of up to 255 bytes.
class TBitPacker {
public:
  // Adds width bits above the pending ones and emits each full byte. With width at most 9 and
  // under 8 bits pending, the accumulator never holds more than 16 bits; code 256 at width 9 from
  // empty emits 0x00 and leaves one bit pending.
  void Put(unsigned code, int width) {
    FAcc |= uint32_t(code) << FBits;
    FBits += width;
    while (FBits >= 8) {
      Byte(uint8_t(FAcc & 0xFF));
      FAcc >>= 8;
      FBits -= 8;
    }
  }
  // Flushes the last partial byte, then prefixes each run of up to 255 bytes with its length and
  // ends with a zero-length block; 300 data bytes give blocks of 255 and 45.
  QByteArray Finish() {
    if (FBits > 0) Byte(uint8_t(FAcc & 0xFF));
    FAcc = 0;
    FBits = 0;
    QByteArray out;
    for (int i = 0; i < FData.size(); i += 255) {
      const int n = std::min<int>(255, int(FData.size()) - i);
      out.append(char(n));
      out.append(FData.constData() + i, n);
    }
    out.append(char(0));
    return out;
  }

private:
  void Byte(uint8_t b) { FData.append(char(b)); }
  QByteArray FData;
  uint32_t FAcc = 0;
  int FBits = 0;
};

// Low byte first, as GIF stores 16-bit fields.
void Word(QByteArray &out, int v) {
  out.append(char(v & 0xFF));
  out.append(char((v >> 8) & 0xFF));
}

}  // namespace

QByteArray EncodeGif(const QImage &source) {
  const QImage img = source.convertToFormat(QImage::Format_ARGB32);
  // Palette: index 0 is kept for transparency, colours follow in order of appearance.
  QHash<QRgb, int> index;
  std::vector<QRgb> colours{qRgb(0, 0, 0)};
  std::vector<uint8_t> pixels;
  pixels.reserve(size_t(img.width()) * size_t(img.height()));
  bool transparent = false;
  for (int y = 0; y < img.height(); ++y) {
    const QRgb *line = reinterpret_cast<const QRgb *>(img.constScanLine(y));
    for (int x = 0; x < img.width(); ++x) {
      if (qAlpha(line[x]) == 0) {
        transparent = true;
        pixels.push_back(0);
        continue;
      }
      // Alpha is forced opaque, so pixels with the same RGB and any nonzero alpha share one
      // palette entry.
      const QRgb c = line[x] | 0xFF000000u;
      auto it = index.find(c);
      if (it == index.end()) {
        // Index 0 is taken, so the 256 entries leave room for 255 colours.
        if (colours.size() >= 256) throw std::invalid_argument("a GIF holds at most 255 colours");
        it = index.insert(c, int(colours.size()));
        colours.push_back(c);
      }
      pixels.push_back(uint8_t(*it));
    }
  }
  // Smallest power of two holding all entries, at least 2: 5 entries give depth 3 and an 8-entry
  // table padded with black.
  int depth = 1;
  while ((1 << depth) < int(colours.size())) ++depth;
  const int tableSize = 1 << depth;

  QByteArray out("GIF89a");
  Word(out, img.width());
  Word(out, img.height());
  out.append(char(0x80 | ((depth - 1) << 4) | (depth - 1)));  // global table, its size
  out.append(char(0));                                          // background index
  out.append(char(0));                                          // aspect
  for (int i = 0; i < tableSize; ++i) {
    const QRgb c = i < int(colours.size()) ? colours[size_t(i)] : 0;
    out.append(char(qRed(c)));
    out.append(char(qGreen(c)));
    out.append(char(qBlue(c)));
  }
  if (transparent) {
    // Graphic control extension: transparent colour index 0.
    out.append("\x21\xF9\x04\x01\x00\x00\x00\x00", 8);
  }
  out.append(char(0x2C));
  Word(out, 0);
  Word(out, 0);
  Word(out, img.width());
  Word(out, img.height());
  out.append(char(0));

  // Literal codes only, with a clear code before the table would widen the codes:
  // larger than real LZW, but simple and valid for every decoder.
  const int minCode = std::max(2, depth);
  const unsigned clear = 1u << minCode, end = clear + 1;
  const int width = minCode + 1;
  // The decoder's table starts after end and grows by one entry per code, so limit literals fit
  // before it would need width+1 bits. Depth 8 gives clear 256, width 9 and limit 253; depth 1
  // gives clear 4, width 3 and limit 1, which puts a clear before every pixel after the first.
  const int limit = (1 << width) - int(clear) - 3;
  out.append(char(minCode));
  TBitPacker bits;
  bits.Put(clear, width);
  int run = 0;
  for (uint8_t p : pixels) {
    if (run == limit) {
      bits.Put(clear, width);
      run = 0;
    }
    bits.Put(p, width);
    ++run;
  }
  bits.Put(end, width);
  out.append(bits.Finish());
  out.append(char(0x3B));
  return out;
}

void WriteGif(const QImage &image, const QString &fileName) {
  QSaveFile f(fileName);
  // Encoding runs before the file is opened, so a palette overflow throws before anything is
  // written, and QSaveFile replaces the target only when commit succeeds.
  const QByteArray bytes = EncodeGif(image);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit())
    throw EFileError(FileErrorText(QStringLiteral("Cannot create file"), fileName));
}
