#pragma once

// The field encodings of the model record image, shared by the image codec and by whoever needs
// the bytes of one member (the field merge compares members by these bytes).
//
// Format of an image (big-endian throughout, no length prefix, no checksum, no padding):
//   magic "VMD5" | format version (i32) 1 | type name (text) | the fields in declared order
// Field encodings:
//   bool          1 byte, 1 or 0 (any non-zero byte reads as true)
//   i32, u64      4 and 8 bytes, two's complement / unsigned
//   f64           8 bytes IEEE-754; a NaN or an infinity fails the write and the read
//   enumeration   i32; a value outside the declared ones fails the write and the read
//   optional X    presence byte 0 or 1 (anything else fails the read), then X when 1
//   text          u32 byte count, then UTF-16 code units; null text: count FF FF FF FF; the
//                 count must be even
//   UUID          16 bytes in RFC 4122 order
//   date          i64 Julian Day Number; a null date is the smallest i64
//   list of X     i32 count (read as unsigned, at most 1,000,000), then the bare elements
//   list of text  u32 count (FF FF FF FF reads as empty, no limit of its own), then the texts
//   record        its fields inline, without a header
// The writer and reader fail sticky: after the first failure every later call does nothing.

#include <velto/model/model_enum.h>

#include <QByteArray>
#include <QByteArrayView>
#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>
#include <QtEndian>

#include <cstring>
#include <optional>
#include <type_traits>

namespace velto::model {

inline constexpr char kModelImageMagic[] = "VMD5";
inline constexpr qint32 kModelImageFormatVersion = 1;
inline constexpr qsizetype kModelImageMaximumBytes = 268'435'456;  // 256 MiB, accepted
inline constexpr quint32 kModelImageMaximumListCount = 1'000'000;

inline constexpr char kModelImageTooLargeMessage[] = "Model payload exceeds 256 MiB limit";
inline constexpr char kModelImageHeaderMessage[] = "Invalid model type or unsupported codec format";
inline constexpr char kModelImageBodyMessage[] =
    "Truncated, corrupted or extended model data, or a non-finite number or undeclared enumerator";

template <class T>
struct IsQList : std::false_type {};
template <class T>
struct IsQList<QList<T>> : std::true_type {};

template <class T>
struct IsOptional : std::false_type {};
template <class T>
struct IsOptional<std::optional<T>> : std::true_type {};

// Writes fields into one growing byte array.
class ModelImageWriter {
public:
  ModelImageWriter() = default;
  // The writer points into its own buffer: a copy would write into bytes it shares.
  ModelImageWriter(const ModelImageWriter&) = delete;
  ModelImageWriter& operator=(const ModelImageWriter&) = delete;

  bool failed() const { return failed_; }
  void fail() { failed_ = true; }

  // The bytes written so far, or an empty array once a write has failed.
  QByteArray take();

  void writeHeader(const QString& typeName);

  void field(bool value);
  void field(qint32 value);
  void field(quint64 value);
  void field(double value);
  void field(const QString& value);
  void field(const QUuid& value);
  void field(const QDate& value);
  void field(const QStringList& value);

  // Enumerations, optionals, lists and records (a record by its modelFields overload, found by
  // argument-dependent lookup in velto/model/model_fields.h).
  template <class T>
  void field(const T& value);

  template <class... Fields>
  void fields(const Fields&... values) {
    (field(values), ...);
  }

private:
  char* grow(qsizetype count);
  // Inline: a whole-network image writes a few fields per entity thousands of times.
  void writeRaw(const void* data, qsizetype count) {
    if (buffer_ != nullptr && count <= capacity_ - size_) {
      std::memcpy(buffer_ + size_, data, size_t(count));
      size_ += count;
      return;
    }
    std::memcpy(grow(count), data, size_t(count));
  }
  template <class U>
  void writeBigEndian(U value);

  QByteArray bytes_;
  char* buffer_ = nullptr;  // bytes_.data(), set by grow
  qsizetype capacity_ = 0;  // bytes_.size()
  qsizetype size_ = 0;
  bool failed_ = false;
};

// Reads fields from a byte range that must stay alive while the reader is in use. Reads never
// pass the end of the range and never set memory aside for more than the bytes that remain.
class ModelImageReader {
public:
  explicit ModelImageReader(QByteArrayView bytes) : data_(bytes.data()), end_(bytes.data() + bytes.size()) {}

  bool failed() const { return failed_; }
  void fail() { failed_ = true; }
  bool atEnd() const { return data_ == end_; }
  qsizetype remaining() const { return end_ - data_; }

  // True when the header is there and names exactly typeName.
  bool readHeader(const QString& typeName);

  void field(bool& value);
  void field(qint32& value);
  void field(quint64& value);
  void field(double& value);
  void field(QString& value);
  void field(QUuid& value);
  void field(QDate& value);
  void field(QStringList& value);

  template <class T>
  void field(T& value);

  template <class... Fields>
  void fields(Fields&... values) {
    (field(values), ...);
  }

private:
  const char* take(qsizetype count);
  template <class U>
  bool readBigEndian(U& value);

  const char* data_;
  const char* end_;
  bool failed_ = false;
};

template <class U>
void ModelImageWriter::writeBigEndian(U value) {
  if constexpr (sizeof(U) == 1) {
    writeRaw(&value, 1);
  } else {
    const U big = qToBigEndian(value);
    writeRaw(&big, sizeof(U));
  }
}

template <class T>
void ModelImageWriter::field(const T& value) {
  if (failed_) {
    return;
  }
  if constexpr (ModelEnumeration<T>) {
    if (!isDeclaredEnumValue(value)) {
      fail();
      return;
    }
    field(static_cast<qint32>(value));
  } else if constexpr (IsOptional<T>::value) {
    writeBigEndian<quint8>(value.has_value() ? 1 : 0);
    if (value) {
      field(*value);
    }
  } else if constexpr (IsQList<T>::value) {
    // Readers refuse longer lists, so such an image is never written.
    if (value.size() > qsizetype(kModelImageMaximumListCount)) {
      fail();
      return;
    }
    field(static_cast<qint32>(value.size()));
    for (const auto& element : value) {
      field(element);
      if (failed_) {
        return;
      }
    }
  } else {
    modelFields(*this, value);
  }
}

template <class U>
bool ModelImageReader::readBigEndian(U& value) {
  const char* source = take(sizeof(U));
  if (source == nullptr) {
    return false;
  }
  value = qFromBigEndian<U>(source);
  return true;
}

template <class T>
void ModelImageReader::field(T& value) {
  if (failed_) {
    return;
  }
  if constexpr (ModelEnumeration<T>) {
    quint32 raw = 0;
    if (!readBigEndian(raw)) {
      return;
    }
    if (raw >= quint32(ModelEnumInfo<T>::count)) {
      fail();
      return;
    }
    value = static_cast<T>(raw);
  } else if constexpr (IsOptional<T>::value) {
    quint8 presence = 0;
    if (!readBigEndian(presence)) {
      return;
    }
    if (presence > 1) {
      fail();
      return;
    }
    if (presence == 0) {
      value.reset();
      return;
    }
    typename T::value_type present{};
    field(present);
    if (!failed_) {
      value = std::move(present);
    }
  } else if constexpr (IsQList<T>::value) {
    quint32 count = 0;
    if (!readBigEndian(count)) {
      return;
    }
    // Every element takes at least one byte, so a count above the bytes left is truncation.
    if (count > kModelImageMaximumListCount || qsizetype(count) > remaining()) {
      fail();
      return;
    }
    T elements;
    for (quint32 i = 0; i < count && !failed_; ++i) {
      typename T::value_type element{};
      field(element);
      elements.append(std::move(element));
    }
    if (!failed_) {
      value = std::move(elements);
    }
  } else {
    modelFields(*this, value);
  }
}

}  // namespace velto::model
