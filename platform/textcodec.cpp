#include "textcodec.h"

#include <QStringDecoder>

QString ToDisplay(const std::string &bytes) {
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString s = utf8.decode(QByteArrayView(bytes.data(), qsizetype(bytes.size())));
  if (!utf8.hasError()) return s;
  return QString::fromLatin1(bytes.data(), qsizetype(bytes.size()));
}

std::string FromDisplay(const QString &text) {
  // What the user types is stored as UTF-8; unedited values never come through
  // here (their original bytes are kept), so Latin-1 data is not rewritten.
  const QByteArray b = text.toUtf8();
  return std::string(b.constData(), size_t(b.size()));
}

QString FileNameFromBytes(const std::string &bytes) {
  return QString::fromLocal8Bit(bytes.data(), qsizetype(bytes.size()));
}

std::string FileNameToBytes(const QString &name) {
  const QByteArray b = name.toLocal8Bit();
  return std::string(b.constData(), size_t(b.size()));
}
