/*
 * Checks UUID and Base64 text for its one canonical spelling and replaces or removes files so that
 * the change is flushed to disk. A durable write goes through a temporary file, a flush, a rename
 * and then a flush of the parent directory, and durable removal ends with the same directory
 * flush.
 */
#include "editing_support.h"

#include <velto/model/sha256.h>

#include <velto/store/zofta_sys.h>

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <cerrno>
#include <cstdint>
#include <string>

namespace velto::app::editing_detail {

bool isUuidV7(const QUuid& uuid) {
  const QByteArray bytes = uuid.toRfc4122();
  // Byte 6 holds the version in its high four bits and byte 8 the variant in its top two: 0x7A >>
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
    // Uppercase digits are refused, so equal UUIDs have equal text.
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
  // Index 19 is the first digit of byte 8; top bits 10 leave only 8 to b.
  const QChar variant = text.at(19);
  return variant == u'8' || variant == u'9' || variant == u'a' || variant == u'b';
}

QString sha256Hex(const QByteArray& bytes) {
  return QString::fromLatin1(model::sha256(bytes).toHex());
}

std::optional<QByteArray> decodeCanonicalBase64(const QByteArray& text) {
  const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
  // Encoding the result again rejects spellings that decode but differ from the encoder's output,
  // such as missing padding. Empty input is refused too.
  if (!decoded || decoded.decoded.isEmpty() || decoded.decoded.toBase64() != text) {
    return std::nullopt;
  }
  return decoded.decoded;
}

bool syncDirectory(const QString& path) {
  const int fd = zofta::sys::open(QFile::encodeName(path).toStdString(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  // Some file systems cannot flush a directory and say so; there the rename is all there is.
  const bool synced = zofta::sys::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
  zofta::sys::close(fd);
  return synced;
}

DurableWrite writeFileDurably(const QString& path, const QByteArray& bytes) {
  const std::string target = QFile::encodeName(path).toStdString();
  // The temporary file shares the target's directory, so the rename stays within one file system
  // and replaces the target in one step.
  std::string temporary = target + ".XXXXXX";
  const int fd = zofta::sys::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    return DurableWrite::NotWritten;
  }
  bool written = true;
  for (qsizetype done = 0; written && done < bytes.size();) {
    const std::int64_t n =
        zofta::sys::write(fd, bytes.constData() + done, static_cast<std::uint64_t>(bytes.size() - done));
    if (n < 0 && errno == EINTR) {
      continue;
    }
    // A write of zero bytes counts as failure, which keeps the loop from spinning.
    written = n > 0;
    done += written ? qsizetype(n) : 0;
  }
  written = written && zofta::sys::fsync(fd) == 0;
  // The close comes first in the expression so that the descriptor is released even after a failed
  // write.
  written = zofta::sys::close(fd) == 0 && written;
  if (!written || zofta::sys::rename(temporary, target) != 0) {
    zofta::sys::unlink(temporary);
    return DurableWrite::NotWritten;
  }
  // The new content is already in place here, so a failed directory flush gets its own result
  // instead of NotWritten.
  return syncDirectory(QFileInfo(path).absolutePath()) ? DurableWrite::Written
                                                       : DurableWrite::RenamedUnflushed;
}

bool removeFile(const QString& path) {
  return zofta::sys::unlink(QFile::encodeName(path).toStdString()) == 0;
}

bool removeFileDurably(const QString& path) {
  // False can also mean that the file is gone but the directory flush failed.
  return removeFile(path) && syncDirectory(QFileInfo(path).absolutePath());
}

}  // namespace velto::app::editing_detail
