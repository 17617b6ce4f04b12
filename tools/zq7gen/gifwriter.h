#pragma once
#include <QImage>
#include <QString>

// Qt reads GIF files but cannot write them; the sample game's item icons are
// GIFs, so the generator writes them itself. At most 255 opaque colours; fully
// transparent pixels become the GIF's transparent index. Throws EFileError when
// the file cannot be written, std::invalid_argument for too many colours.
void WriteGif(const QImage &image, const QString &fileName);
// The bytes of that file.
QByteArray EncodeGif(const QImage &image);
