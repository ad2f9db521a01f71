/*
 * Turns a model record into one flat byte string and back: fixed fields, 16 bytes per reference,
 * the payload's length, then the payload. Writing puts the references in ascending order without
 * repeats, while reading returns them as stored and does not check their order. Both decoders
 * share one envelope check, so they refuse the same malformed bytes.
 */
#include "store_io.h"

#include <velto/store/model_record.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace velto::zofta {
namespace {

constexpr std::uint8_t magic[4] = {'V', 'E', 'M', 'D'};
constexpr std::uint64_t kModelRecordHeaderBytes = 15;  // magic, version, kind, count, payload length
constexpr std::uint64_t maxCount = 4294967295u;

// `cursor` must not exceed `size` on entry: the unsigned subtraction would wrap and let the read
// run past the end.
std::uint32_t read32(const std::uint8_t* data, std::size_t size, std::size_t& cursor) {
  require(StorageErrorKind::Corruption, size - cursor >= 4, "truncated native model record");
  const std::uint32_t value = getBigEndian32(data + cursor);
  cursor += 4;
  return value;
}

// Checks the whole envelope; fills the kind and references and returns where the payload starts.
std::size_t decodeEnvelope(const std::uint8_t* data, std::size_t size, ModelRecord& record) {
  // The size test comes first, so the fixed offsets read here and for the kind lie inside the
  // buffer.
  require(StorageErrorKind::Corruption,
          size >= kModelRecordHeaderBytes && std::memcmp(data, magic, 4) == 0 && data[4] == 1,
          "invalid native model record envelope");
  record.kind = static_cast<std::uint16_t>(data[5] << 8 | data[6]);
  require(StorageErrorKind::Corruption, record.kind != 0, "model record kind must be nonzero");
  std::size_t cursor = 7;
  const std::uint64_t count = read32(data, size, cursor);
  // Dividing what remains bounds the count before the resize allocates for it: with 47 bytes left,
  // a count of 3 is refused.
  require(StorageErrorKind::Corruption, (size - cursor) / 16 >= count, "truncated native model references");
  record.references.resize(static_cast<std::size_t>(count));
  for (ModelKey& key : record.references) {
    std::memcpy(key.data(), data + cursor, 16);
    cursor += 16;
  }
  const std::uint32_t length = read32(data, size, cursor);
  // Equality refuses trailing bytes as well as a cut payload.
  require(StorageErrorKind::Corruption, length == size - cursor, "invalid native model payload length");
  return cursor;
}

}  // namespace

// Appends after what `out` already holds, such as a tag byte; the checks run before `out` grows,
// so a refused record leaves it unchanged.
void appendModelRecord(Bytes& out, const ModelRecord& record) {
  require(StorageErrorKind::InvalidInput, record.kind != 0, "model record kind must be nonzero");
  require(StorageErrorKind::LimitExceeded,
          record.references.size() <= maxCount && record.payload.size() <= maxCount,
          "model record exceeds encoding limit");
  // A record read back from storage already holds its references sorted and unique.
  const bool canonical = std::adjacent_find(record.references.begin(), record.references.end(),
                                            [](const ModelKey& a, const ModelKey& b) { return !(a < b); }) ==
                         record.references.end();
  // Equal neighbours also count as out of order, so A, A, B is copied here and written as A, B;
  // the caller's record keeps its list.
  std::vector<ModelKey> sorted;
  if (!canonical) {
    sorted = record.references;
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
  }
  const std::vector<ModelKey>& references = canonical ? record.references : sorted;

  const std::size_t start = out.size();
  // Two references and a 5-byte payload add 52 bytes: references at 11, payload length at 43,
  // payload at 47.
  out.resize(start + kModelRecordHeaderBytes + 16 * references.size() + record.payload.size());
  // Taken after the resize, which may move the buffer.
  std::uint8_t* const at = out.data() + start;
  std::memcpy(at, magic, 4);
  at[4] = 1;
  at[5] = static_cast<std::uint8_t>(record.kind >> 8);
  at[6] = static_cast<std::uint8_t>(record.kind & 0xFF);
  putBigEndian32(at + 7, static_cast<std::uint32_t>(references.size()));
  std::size_t cursor = 11;
  for (const ModelKey& key : references) {
    std::memcpy(at + cursor, key.data(), 16);
    cursor += 16;
  }
  putBigEndian32(at + cursor, static_cast<std::uint32_t>(record.payload.size()));
  cursor += 4;
  // An empty vector's data may be null, which memcpy does not allow even for zero bytes.
  if (!record.payload.empty()) {
    std::memcpy(at + cursor, record.payload.data(), record.payload.size());
  }
}

Bytes encodeModelRecord(const ModelRecord& record) {
  Bytes out;
  appendModelRecord(out, record);
  return out;
}

ModelRecord decodeModelRecord(const Bytes& bytes) {
  ModelRecord record;
  const std::size_t payload = decodeEnvelope(bytes.data(), bytes.size(), record);
  record.payload.assign(bytes.begin() + static_cast<std::ptrdiff_t>(payload), bytes.end());
  return record;
}

// Spares the payload copy, yet still checks its length.
std::vector<ModelKey> decodeModelRecordReferences(const std::uint8_t* data, std::size_t size) {
  ModelRecord record;
  decodeEnvelope(data, size, record);
  return std::move(record.references);
}

}  // namespace velto::zofta
