#pragma once
#include <QByteArray>
#include <QString>

class QImage;

// The one place that writes pictures to files: zq7tool render and the editor's
// map export. A map at zoom 1 is millions of pixels, so the rows are
// compressed in strips on every core, joined into one standard PNG stream.

// Fast: a quick compression, for large pictures (map pictures about a fifth
// larger than Small). Small: zlib's default level, rows unfiltered or with the
// usual writers' filters, whichever the fast compression finds smaller (many
// times slower).
// Auto: Fast from AutoFastPixels pixels on, Small below.
enum class TPngCompression { Auto, Fast, Small };
constexpr qint64 AutoFastPixels = 1'000'000;

// The PNG file of `picture`: 8-bit RGB, or RGBA when the picture has an alpha
// channel (not premultiplied), not interlaced. A null picture
// throws std::invalid_argument. The strips follow from the picture's size, so
// the bytes do not depend on the number of cores.
QByteArray EncodePng(const QImage &picture, TPngCompression compression = TPngCompression::Auto);

// EncodePng written to `path`, which is replaced atomically: when anything
// fails the file is as it was (or still absent). Every error is an EFileError
// (platform/savefile.h) whose message names the file, to be shown as it stands.
void WritePicturePng(const QImage &picture, const QString &path, TPngCompression compression = TPngCompression::Auto);
