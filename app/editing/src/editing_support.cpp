#include "editing_support.h"

#include <velto/model/sha256.h>

#include <QFile>

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

namespace velto::app::editing_detail {

bool isUuidV7(const QUuid& uuid) {
  const QByteArray bytes = uuid.toRfc4122();
  return (quint8(bytes.at(6)) >> 4) == 7 && (quint8(bytes.at(8)) & 0xC0) == 0x80;
}

QString uuidText(const QUuid& uuid) {
  return uuid.toString(QUuid::WithoutBraces);
}

bool isCanonicalUuidText(QStringView text) {
  if (text.size() != 36) {
    return false;
  }
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    const bool hyphen = i == 8 || i == 13 || i == 18 || i == 23;
    if (hyphen ? c != u'-' : !((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'))) {
      return false;
    }
  }
  return true;
}

bool isCanonicalUuidV7Text(QStringView text) {
  if (!isCanonicalUuidText(text) || text.at(14) != u'7') {
    return false;
  }
  const QChar variant = text.at(19);
  return variant == u'8' || variant == u'9' || variant == u'a' || variant == u'b';
}

QString sha256Hex(const QByteArray& bytes) {
  return QString::fromLatin1(model::sha256(bytes).toHex());
}

std::optional<QByteArray> decodeCanonicalBase64(const QByteArray& text) {
  const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.toBase64() != text) {
    return std::nullopt;
  }
  return decoded.decoded;
}

bool syncDirectory(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  // Some file systems cannot flush a directory and say so; there the rename is all there is.
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
  ::close(fd);
  return synced;
}

}  // namespace velto::app::editing_detail
