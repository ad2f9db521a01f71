/*
 * Writes and reads the binary image of a record: a header of magic, format version and type name,
 * followed by values in big-endian order without field names or type tags. A reader must therefore
 * request the same types in the same order as the writer stored them. Failure is sticky on both
 * sides: field calls after it do nothing, so callers can run through a whole record and check once
 * at the end. Texts and lists carry a 32-bit count in front, while the other values have a fixed
 * width.
 */
#include <velto/model/model_image_stream.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace velto::model {
namespace {

// Odd, so it can never be the byte count of a UTF-16 text, which is always even.
constexpr quint32 kNullTextCount = 0xFFFFFFFFu;
constexpr qsizetype kInitialCapacity = 256;

}  // namespace

// Cuts off the spare room that grow left behind size_, then resets the position and buffer. After
// a failure the result is empty, so a partial image never gets out.
QByteArray ModelImageWriter::take() {
  if (failed_) {
    return {};
  }
  bytes_.truncate(size_);
  size_ = 0;
  buffer_ = nullptr;
  capacity_ = 0;
  return std::move(bytes_);
}

// Reserves count bytes and counts them as written, so the caller must fill them all. With 250
// bytes used in a buffer of 256, asking for 20 needs 270 and doubles the buffer to 512.
char* ModelImageWriter::grow(qsizetype count) {
  const qsizetype needed = size_ + count;
  if (needed > bytes_.size()) {
    bytes_.resize(std::max(needed, std::max(kInitialCapacity, bytes_.size() * 2)));
  }
  // Fetched again after the resize, which may have moved the storage.
  buffer_ = bytes_.data();
  capacity_ = bytes_.size();
  char* out = buffer_ + size_;
  size_ = needed;
  return out;
}

void ModelImageWriter::writeHeader(const QString& typeName) {
  writeRaw(kModelImageMagic, 4);
  field(kModelImageFormatVersion);
  field(typeName);
}

void ModelImageWriter::field(bool value) {
  if (!failed_) {
    writeBigEndian<quint8>(value ? 1 : 0);
  }
}

void ModelImageWriter::field(qint32 value) {
  if (!failed_) {
    writeBigEndian(value);
  }
}

void ModelImageWriter::field(quint64 value) {
  if (!failed_) {
    writeBigEndian(value);
  }
}

void ModelImageWriter::field(double value) {
  if (failed_) {
    return;
  }
  // NaN and infinities fail the whole image; the reader refuses them as well.
  if (!std::isfinite(value)) {
    fail();
    return;
  }
  // Storing the bit pattern keeps the value exact, including the sign of zero.
  writeBigEndian(std::bit_cast<quint64>(value));
}

void ModelImageWriter::field(const QString& value) {
  if (failed_) {
    return;
  }
  if (value.isNull()) {
    writeBigEndian(kNullTextCount);
    return;
  }
  const qsizetype units = value.size();
  // The limit is 2147483647 units, or 4294967294 bytes, one below the null marker.
  if (units > qsizetype((kNullTextCount - 1) / 2)) {
    fail();  // the byte count would not fit its 32 bits
    return;
  }
  writeBigEndian(quint32(units * 2));
  // "ab" becomes the count 4 followed by the bytes 00 61 00 62.
  qToBigEndian<quint16>(value.utf16(), units, grow(units * 2));
}

void ModelImageWriter::field(const QUuid& value) {
  if (failed_) {
    return;
  }
  writeBigEndian(quint32(value.data1));
  writeBigEndian(quint16(value.data2));
  writeBigEndian(quint16(value.data3));
  writeRaw(value.data4, 8);
}

void ModelImageWriter::field(const QDate& value) {
  if (!failed_) {
    writeBigEndian(qint64(value.toJulianDay()));
  }
}

void ModelImageWriter::field(const QStringList& value) {
  if (failed_) {
    return;
  }
  if (value.size() >= qsizetype(kNullTextCount)) {
    fail();
    return;
  }
  writeBigEndian(quint32(value.size()));
  // A text that fails makes the remaining calls return at once.
  for (const QString& text : value) {
    field(text);
  }
}

// Returns a pointer into the image, not a copy. Too few bytes fail the reader and leave the
// position where it was.
const char* ModelImageReader::take(qsizetype count) {
  if (failed_ || remaining() < count) {
    fail();
    return nullptr;
  }
  const char* start = data_;
  data_ += count;
  return start;
}

bool ModelImageReader::readHeader(const QString& typeName) {
  const char* magic = take(4);
  qint32 version = 0;
  field(version);
  // The name's byte count is compared first, so a foreign image costs no large text.
  quint32 nameBytes = 0;
  readBigEndian(nameBytes);
  // A failed read of the magic or version also leads to nullptr here, so the memcmp below never
  // sees a null magic.
  const char* name =
      failed_ || nameBytes != quint32(typeName.size() * 2) ? nullptr : take(qsizetype(nameBytes));
  if (name == nullptr || std::memcmp(magic, kModelImageMagic, 4) != 0 ||
      version != kModelImageFormatVersion) {
    fail();
    return false;
  }
  for (qsizetype i = 0; i < typeName.size(); ++i) {
    if (qFromBigEndian<quint16>(name + 2 * i) != typeName.at(i).unicode()) {
      fail();
      return false;
    }
  }
  return true;
}

void ModelImageReader::field(bool& value) {
  quint8 byte = 0;
  // Any non-zero byte reads as true, although the writer only stores 0 or 1.
  if (readBigEndian(byte)) {
    value = byte != 0;
  }
}

void ModelImageReader::field(qint32& value) {
  readBigEndian(value);
}

void ModelImageReader::field(quint64& value) {
  readBigEndian(value);
}

void ModelImageReader::field(double& value) {
  quint64 bits = 0;
  if (!readBigEndian(bits)) {
    return;
  }
  const double number = std::bit_cast<double>(bits);
  if (!std::isfinite(number)) {
    fail();
    return;
  }
  value = number;
}

void ModelImageReader::field(QString& value) {
  quint32 count = 0;
  if (!readBigEndian(count)) {
    return;
  }
  if (count == kNullTextCount) {
    value = QString();
    return;
  }
  if (count % 2 != 0) {
    fail();
    return;
  }
  if (count == 0) {
    value = QStringLiteral("");  // empty, not null
    return;
  }
  // The length is checked against the remaining bytes before the string is allocated, so a huge
  // count in a short image costs no memory.
  const char* source = take(qsizetype(count));
  if (source == nullptr) {
    return;
  }
  QString text(qsizetype(count / 2), Qt::Uninitialized);
  qFromBigEndian<quint16>(source, qsizetype(count / 2), text.data());
  value = std::move(text);
}

void ModelImageReader::field(QUuid& value) {
  const char* source = take(16);
  if (source == nullptr) {
    return;
  }
  const auto* bytes = reinterpret_cast<const uchar*>(source);
  value = QUuid(qFromBigEndian<quint32>(bytes), qFromBigEndian<quint16>(bytes + 4),
                qFromBigEndian<quint16>(bytes + 6), bytes[8], bytes[9], bytes[10], bytes[11], bytes[12],
                bytes[13], bytes[14], bytes[15]);
}

void ModelImageReader::field(QDate& value) {
  qint64 julianDay = 0;
  if (readBigEndian(julianDay)) {
    // A day number outside QDate's range gives an invalid date and does not fail the reader.
    value = QDate::fromJulianDay(julianDay);
  }
}

void ModelImageReader::field(QStringList& value) {
  quint32 count = 0;
  if (!readBigEndian(count)) {
    return;
  }
  if (count == kNullTextCount) {
    value = QStringList();
    return;
  }
  // Every text takes at least its 4-byte count, which bounds what a forged count can cost.
  if (qsizetype(count) > remaining() / 4) {
    fail();
    return;
  }
  // Collected in a local list, so value stays untouched if one of the texts fails.
  QStringList texts;
  for (quint32 i = 0; i < count && !failed_; ++i) {
    QString text;
    field(text);
    texts.append(std::move(text));
  }
  if (!failed_) {
    value = std::move(texts);
  }
}

}  // namespace velto::model
