#include "world/picturewriter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QImageReader>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <stdexcept>

#include "common/testsupport.h"
#include "platform/savefile.h"

namespace {
// A picture like a map's: cells repeating a few patterns (so the compressor
// finds matches, also across the strips' joins), with noise over some cells
// and, with alpha, every alpha value.
QImage MapLikePicture(int w, int h, bool alpha) {
  QImage img(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  unsigned r = 5;
  auto next = [&r] { return r = r * 1103515245u + 12345u, r >> 8; };
  QRgb tiles[4][13 * 13];
  for (auto &tile : tiles)
    for (QRgb &p : tile) p = qRgba(int(next() & 255), int(next() & 255), int(next() & 255), int(next() & 255));
  for (int y = 0; y < h; ++y) {
    QRgb *line = reinterpret_cast<QRgb *>(img.scanLine(y));
    for (int x = 0; x < w; ++x) {
      const int cell = (x / 13 * 7 + y / 13 * 3) % 5;
      QRgb p = cell == 4 ? QRgb(next()) : tiles[cell][(y % 13) * 13 + x % 13];
      line[x] = alpha ? p : (p | 0xFF000000u);
    }
  }
  return img;
}

// Smooth shades, which the row filters make smaller than they are.
QImage GradientPicture(int w, int h, bool alpha) {
  QImage img(w, h, alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.setPixel(x, y,
                   qRgba((x * 255) / w, (y * 255) / h, ((x + y) * 127) / (w + h), alpha ? 255 - (x * 200) / w : 255));
  return img;
}

// The picture's pixels as RGBA bytes, row after row.
QByteArray Rgba(const QImage &picture) {
  const QImage img = picture.convertToFormat(QImage::Format_RGBA8888);
  QByteArray out;
  for (int y = 0; y < img.height(); ++y)
    out.append(reinterpret_cast<const char *>(img.constScanLine(y)), img.width() * 4);
  return out;
}

QByteArray RunDecoder(const QString &program, const QStringList &args, QByteArray *err = nullptr) {
  QProcess p;
  p.start(program, args);
  if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    ADD_FAILURE() << program.toStdString() << " failed: " << p.readAllStandardError().toStdString();
    return {};
  }
  if (err) *err = p.readAllStandardError();
  return p.readAllStandardOutput();
}

struct PngCase {
  const char *name;
  int width, height;
  bool alpha;
  TPngCompression compression;
  int minIdat;  // strips (one IDAT chunk each) plus the checksum's chunk
  const char *filters = nullptr;  // the row filters used, when the case decides them
  bool gradient = false;
};

void PrintTo(const PngCase &c, std::ostream *os) { *os << c.name; }

class PictureWriterCases : public ::testing::TestWithParam<PngCase> {};

// Each case is decoded by Qt, by a decoder of our own (Python's zlib, every
// chunk, checksum and filter checked strictly) and by ImageMagick.
TEST_P(PictureWriterCases, DecodesToExactlyThePixelsPainted) {
  const PngCase c = GetParam();
  QTemporaryDir dir;
  const QString path = dir.filePath("p.png");
  const QImage picture =
      c.gradient ? GradientPicture(c.width, c.height, c.alpha) : MapLikePicture(c.width, c.height, c.alpha);
  WritePicturePng(picture, path, c.compression);

  QImageReader reader(path);
  EXPECT_EQ(reader.format(), QByteArray("png"));
  const QImage back = reader.read();
  ASSERT_FALSE(back.isNull()) << reader.errorString().toStdString();
  EXPECT_EQ(back.hasAlphaChannel(), c.alpha);
  ASSERT_EQ(back.size(), picture.size());
  EXPECT_TRUE(Rgba(back) == Rgba(picture)) << "Qt reads other pixels";

  const QString python = QStandardPaths::findExecutable("python3");
  ASSERT_FALSE(python.isEmpty()) << "python3 (scripts/deps.sh) is needed";
  QByteArray err;
  const QByteArray decoded =
      RunDecoder(python, {QStringLiteral(ZQ7_SOURCE_DIR "/tests/world/pngdecode.py"), path}, &err);
  EXPECT_TRUE(decoded == Rgba(picture)) << "our own decoder reads other pixels";
  const QList<QByteArray> report = err.trimmed().split(' ');  // IDAT n FILTERS f
  ASSERT_EQ(report.size(), 4) << err.toStdString();
  EXPECT_GE(report[1].toInt(), c.minIdat) << err.toStdString();
  if (c.filters) EXPECT_EQ(report[3], QByteArray(c.filters));

  // Debian's ImageMagick refuses sides over 16384 pixels.
  if (c.width > 16384 || c.height > 16384) return;
  const QString convert = QStandardPaths::findExecutable("convert");
  ASSERT_FALSE(convert.isEmpty()) << "ImageMagick (scripts/deps.sh) is needed";
  const QByteArray magick = RunDecoder(convert, {path, "-depth", "8", "rgba:-"});
  EXPECT_TRUE(magick == Rgba(picture)) << "ImageMagick reads other pixels";
}

// 512 K of rows make a strip: 700 x 800 RGB is 4 strips, 500 x 700 RGBA 3, one
// column of 300000 pixels 3 (rows of 4 bytes), one row a single strip.
// ImageMagick reads the pictures whose sides are 16384 pixels at most.
INSTANTIATE_TEST_SUITE_P(
    Pictures, PictureWriterCases,
    ::testing::Values(PngCase{"SeveralStripsFast", 700, 800, false, TPngCompression::Fast, 5, "0"},
                      PngCase{"SeveralStripsFilteredSmall", 700, 800, false, TPngCompression::Small, 5, nullptr, true},
                      PngCase{"SeveralStripsFilteredAlpha", 500, 700, true, TPngCompression::Small, 4, nullptr, true},
                      PngCase{"SeveralStripsSmall", 700, 800, false, TPngCompression::Small, 5},
                      PngCase{"SeveralStripsAlpha", 500, 700, true, TPngCompression::Fast, 4},
                      PngCase{"SeveralStripsAlphaSmall", 500, 700, true, TPngCompression::Small, 4},
                      PngCase{"OneColumn", 1, 16000, false, TPngCompression::Fast, 2},
                      PngCase{"OneColumnAlphaSmall", 1, 16000, true, TPngCompression::Small, 2},
                      PngCase{"OneColumnSeveralStrips", 1, 300000, false, TPngCompression::Fast, 4},
                      PngCase{"OneColumnSeveralStripsSmall", 1, 300000, true, TPngCompression::Small, 4},
                      PngCase{"OneRow", 16000, 1, false, TPngCompression::Fast, 2},
                      PngCase{"OneRowAlphaSmall", 16000, 1, true, TPngCompression::Small, 2},
                      PngCase{"OnePixel", 1, 1, false, TPngCompression::Auto, 2}),
    [](const auto &info) { return std::string(info.param.name); });

// Small writes rows unfiltered or filtered, whichever is smaller: a map
// picture unfiltered, smooth shades filtered.
TEST(PictureWriter, SmallChoosesFiltersByTheSizeTheyGive) {
  struct Case {
    QImage picture;
    bool filtered;
  };
  for (const Case &c : {Case{MapLikePicture(300, 200, false), false}, Case{GradientPicture(300, 200, false), true}}) {
    const QByteArray small = EncodePng(c.picture, TPngCompression::Small);
    EXPECT_LE(small.size(), EncodePng(c.picture, TPngCompression::Fast).size());
    const QImage back = QImage::fromData(small, "png");
    EXPECT_EQ(Rgba(back), Rgba(c.picture));
    QTemporaryDir dir;
    QFile f(dir.filePath("s.png"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(small);
    f.close();
    QByteArray err;
    RunDecoder(QStandardPaths::findExecutable("python3"),
               {QStringLiteral(ZQ7_SOURCE_DIR "/tests/world/pngdecode.py"), f.fileName()}, &err);
    EXPECT_EQ(!err.trimmed().endsWith("FILTERS 0"), c.filtered) << err.toStdString();
  }
}

TEST(PictureWriter, AutoIsFastForLargePicturesAndSmallBelow) {
  const QImage large = MapLikePicture(1000, 1000, false), small = MapLikePicture(999, 1000, false);
  EXPECT_EQ(EncodePng(large), EncodePng(large, TPngCompression::Fast));
  EXPECT_EQ(EncodePng(small), EncodePng(small, TPngCompression::Small));
  EXPECT_NE(EncodePng(large, TPngCompression::Fast), EncodePng(large, TPngCompression::Small));
}

TEST(PictureWriter, OtherFormatsAreWrittenAsTheyLook) {
  QImage premultiplied(40, 30, QImage::Format_ARGB32_Premultiplied);
  premultiplied.fill(QColor(200, 100, 50, 255));
  QImage indexed = MapLikePicture(40, 30, false).convertToFormat(QImage::Format_Indexed8);
  for (const QImage &picture : {premultiplied, indexed}) {
    const QImage back = QImage::fromData(EncodePng(picture), "png");
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(Rgba(back), Rgba(picture));
  }
}

TEST(PictureWriter, AFailedWriteNamesTheFileAndLeavesNothing) {
  QTemporaryDir dir;
  const QString missing = dir.filePath("no/such/folder/map.png");
  try {
    WritePicturePng(MapLikePicture(20, 20, false), missing);
    FAIL() << "no error";
  } catch (const EFileError &e) {
    EXPECT_NE(std::string(e.what()).find("map.png"), std::string::npos) << e.what();
  }
  EXPECT_FALSE(QFileInfo::exists(dir.filePath("no")));

  // A null picture replaces nothing: the old file stays as it was.
  const QString old = dir.filePath("old.png");
  WriteAllBytes(old, "old bytes");
  EXPECT_THROW(WritePicturePng(QImage(), old), EFileError);
  EXPECT_EQ(ReadAllBytes(old), "old bytes");
  EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"old.png"});
  EXPECT_THROW(EncodePng(QImage()), std::invalid_argument);
}
}  // namespace
