/*
 * Bridges Qt types and lower-level primitives: UUID text is judged by character position, Base64
 * by encoding the result again, and Qt paths become native file names before they reach the
 * store's file layer. No function keeps state between calls.
 */
#include "editing_support.h"

#include <velto/model/sha256.h>

#include <velto/store/zofta_sys.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <cerrno>

#include <cstddef>
#include <string>
#include <string_view>

namespace velto::app::editing_detail {

bool isUuidV7(const QUuid& uuid) {
  const QByteArray bytes = uuid.toRfc4122();
  // Byte 6 has the version in its high nibble and byte 8 the variant in its top two bits: 0x7A >>
  // 4 is 7, and 0xB3 & 0xC0 is 0x80.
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
  // The form check comes first, so that positions 14 and 19 exist and hold hexadecimal digits.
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
  // Encoding again catches what decoding may let pass: "QR==" carries the byte 0x41, whose own
  // encoding is "QQ==", so the texts differ.
  if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.toBase64() != text) {
    return std::nullopt;
  }
  return decoded.decoded;
}

bool syncDirectory(const QString& path) {
  return zofta::sys::syncDirectory(QFile::encodeName(path).toStdString());
}

DurableWrite writeFileDurably(const QString& path, const QByteArray& bytes) {
  return zofta::sys::writeFileDurably(
      QFile::encodeName(path).toStdString(),
      std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

bool failedForWantOfRoom(const QString& path, int error) {
  if (error == ENOSPC || error == EDQUOT) {
    return true;
  }
  // Less than a few pages: nothing more fits.
  constexpr qint64 kNoRoomBytes = 1024 * 1024;
  QFileInfo folder(QFileInfo(path).absolutePath());
  // The file's folder may itself be absent, so the walk climbs until a folder exists or the root
  // is reached.
  while (!folder.exists() && !folder.isRoot()) {
    folder.setFile(folder.absolutePath());
  }
  const QStorageInfo storage(folder.absoluteFilePath());
  return storage.isValid() && storage.isReady() && storage.bytesAvailable() < kNoRoomBytes;
}

bool removeFile(const QString& path) {
  return zofta::sys::unlink(QFile::encodeName(path).toStdString()) == 0;
}

bool removeFileDurably(const QString& path) {
  // False can also mean that the name is gone but its removal was not flushed.
  return removeFile(path) && syncDirectory(QFileInfo(path).absolutePath());
}

}  // namespace velto::app::editing_detail
