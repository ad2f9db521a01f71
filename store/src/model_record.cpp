#include "store_io.h"

#include <velto/store/model_record.h>

#include <algorithm>
#include <cstring>

namespace velto::zofta {
namespace {

constexpr std::uint8_t magic[4] = {'V', 'E', 'M', 'D'};
constexpr std::uint64_t headerBytes = 15;  // magic, version, kind, count, payload length
constexpr std::uint64_t maxCount = 4294967295u;

std::uint32_t read32(const Bytes& bytes, std::size_t& cursor) {
  require(StorageErrorKind::Corruption, bytes.size() - cursor >= 4, "truncated native model record");
  const std::uint32_t value = getBigEndian32(bytes.data() + cursor);
  cursor += 4;
  return value;
}

}  // namespace

Bytes encodeModelRecord(const ModelRecord& record) {
  require(StorageErrorKind::InvalidInput, record.kind != 0, "model record kind must be nonzero");
  require(StorageErrorKind::LimitExceeded,
          record.references.size() <= maxCount && record.payload.size() <= maxCount,
          "model record exceeds encoding limit");
  std::vector<ModelKey> references = record.references;
  std::sort(references.begin(), references.end());
  references.erase(std::unique(references.begin(), references.end()), references.end());

  Bytes out(headerBytes + 16 * references.size() + record.payload.size());
  std::memcpy(out.data(), magic, 4);
  out[4] = 1;
  out[5] = static_cast<std::uint8_t>(record.kind >> 8);
  out[6] = static_cast<std::uint8_t>(record.kind & 0xFF);
  putBigEndian32(out.data() + 7, static_cast<std::uint32_t>(references.size()));
  std::size_t cursor = 11;
  for (const ModelKey& key : references) {
    std::memcpy(out.data() + cursor, key.data(), 16);
    cursor += 16;
  }
  putBigEndian32(out.data() + cursor, static_cast<std::uint32_t>(record.payload.size()));
  cursor += 4;
  if (!record.payload.empty()) {
    std::memcpy(out.data() + cursor, record.payload.data(), record.payload.size());
  }
  return out;
}

ModelRecord decodeModelRecord(const Bytes& bytes) {
  require(StorageErrorKind::Corruption,
          bytes.size() >= headerBytes && std::memcmp(bytes.data(), magic, 4) == 0 && bytes[4] == 1,
          "invalid native model record envelope");
  ModelRecord record;
  record.kind = static_cast<std::uint16_t>(bytes[5] << 8 | bytes[6]);
  require(StorageErrorKind::Corruption, record.kind != 0, "model record kind must be nonzero");
  std::size_t cursor = 7;
  const std::uint64_t count = read32(bytes, cursor);
  require(StorageErrorKind::Corruption, (bytes.size() - cursor) / 16 >= count,
          "truncated native model references");
  record.references.resize(static_cast<std::size_t>(count));
  for (ModelKey& key : record.references) {
    std::memcpy(key.data(), bytes.data() + cursor, 16);
    cursor += 16;
  }
  const std::uint32_t length = read32(bytes, cursor);
  require(StorageErrorKind::Corruption, length == bytes.size() - cursor,
          "invalid native model payload length");
  record.payload.assign(bytes.begin() + static_cast<std::ptrdiff_t>(cursor), bytes.end());
  return record;
}

}  // namespace velto::zofta
