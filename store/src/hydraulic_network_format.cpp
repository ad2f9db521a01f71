/*
 * Encodes a network's structure into stored bytes and decodes it again, refusing data that breaks
 * its rules. On a save, manifestFor splits a network into root fields and member lists,
 * buildChunks cuts those lists into chunk records and notes their UUIDs in the manifest, and
 * encodeManifest comes last because it writes those UUIDs and the serial counters. On a load,
 * decodeManifest and checkRoot settle which chunks belong to the network, and decodeChunk then
 * opens them one by one. Failures leave through throwStorage, so a returned value has passed its
 * function's checks.
 */
#include "hydraulic_network_format.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace velto::zofta::hydraulic {

namespace {

// The array also holds a terminating zero; the code writes and compares just the first four bytes.
constexpr char kManifestMagic[] = "VNX5";
constexpr std::uint32_t kManifestVersion = 2;
constexpr char kChunkMagic[] = "VCK2";
constexpr std::uint32_t kChunkVersion = 1;
constexpr char kChunkSeed[] = "velto-network-member-chunk-v2";

// High byte first: 258 is written as 00 00 01 02. FieldReader::u32 is the inverse.
void putU32(QByteArray& out, std::uint32_t value) {
  const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
  out.append(bytes, 4);
}

// The UUID's sixteen bytes in RFC 4122 order, from its fields: `toRfc4122` allocates an array,
// and a load or save converts every entity's and member's UUID.
ModelKey rfc4122Bytes(const QUuid& uuid) {
  ModelKey bytes{};
  bytes[0] = std::uint8_t(uuid.data1 >> 24);
  bytes[1] = std::uint8_t(uuid.data1 >> 16);
  bytes[2] = std::uint8_t(uuid.data1 >> 8);
  bytes[3] = std::uint8_t(uuid.data1);
  bytes[4] = std::uint8_t(uuid.data2 >> 8);
  bytes[5] = std::uint8_t(uuid.data2);
  bytes[6] = std::uint8_t(uuid.data3 >> 8);
  bytes[7] = std::uint8_t(uuid.data3);
  std::memcpy(bytes.data() + 8, uuid.data4, 8);
  return bytes;
}

void putUuid(QByteArray& out, const QUuid& uuid) {
  const ModelKey bytes = rfc4122Bytes(uuid);
  out.append(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

// Reads big-endian fields; once a read runs past the end it fails and every later read yields
// zeros, so that checks on the values pass and the caller reports the truncation.
class FieldReader {
public:
  // Keeps a reference, so the byte array must outlive the reader and the pointers that take
  // returns.
  explicit FieldReader(const QByteArray& bytes) : bytes_(bytes) {}

  bool failed() const { return failed_; }
  // A failed read leaves the position where it was, so this can be true after a failure; callers
  // check failed() as well.
  bool atEnd() const { return position_ == static_cast<std::size_t>(bytes_.size()); }
  std::size_t remaining() const { return failed_ ? 0 : static_cast<std::size_t>(bytes_.size()) - position_; }

  const char* take(std::size_t count) {
    // Comparing with what remains, rather than adding count to the position, means a huge count
    // cannot overflow.
    if (failed_ || count > remaining()) {
      failed_ = true;
      return nullptr;
    }
    const char* at = bytes_.constData() + position_;
    position_ += count;
    return at;
  }
  std::uint32_t u32() {
    const char* at = take(4);
    if (at == nullptr) {
      return 0;
    }
    // Read as unsigned, because a signed char of 0x80 or more would extend its sign into the
    // higher bits.
    const auto* b = reinterpret_cast<const unsigned char*>(at);
    return (std::uint32_t(b[0]) << 24) | (std::uint32_t(b[1]) << 16) | (std::uint32_t(b[2]) << 8) | b[3];
  }
  QUuid uuid() {
    const char* at = take(16);
    return at == nullptr ? QUuid() : QUuid::fromRfc4122(QByteArrayView(at, 16));
  }
  // `count` UUIDs, or an empty list (and failure) when they do not fit.
  QList<QUuid> uuids(std::uint32_t count) {
    QList<QUuid> list;
    // The product needs 64 bits: 0x10000000 UUIDs times 16 would wrap to 0 in 32 bits and pass.
    // The test also comes before the reserve, so a corrupt count cannot ask for a huge allocation.
    if (failed_ || std::uint64_t(count) * 16 > remaining()) {
      failed_ = true;
      return list;
    }
    list.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
      list.append(uuid());
    }
    return list;
  }

private:
  const QByteArray& bytes_;
  std::size_t position_ = 0;
  bool failed_ = false;
};

}  // namespace

// Does not return. Callers rely on that when they go on to use the value they have just checked.
void throwStorage(StorageErrorKind kind, const std::string& message) {
  throw StorageError(kind, message);
}

std::optional<std::size_t> collectionOfStorageKind(std::uint16_t kind) {
  for (std::size_t i = 0; i < kCollectionCount; ++i) {
    if (kHydraulicCollections[i].storageKind == kind) {
      return i;
    }
  }
  return std::nullopt;
}

// Refuses a null UUID with InvalidInput, even when it came from stored bytes; code that wants
// another error kind has to test for null first.
ModelKey keyFromUuid(const QUuid& uuid) {
  if (uuid.isNull()) {
    throwStorage(StorageErrorKind::InvalidInput, "VELTO model record requires a non-null UUID");
  }
  return rfc4122Bytes(uuid);
}

QUuid uuidFromKey(const ModelKey& key) {
  return QUuid::fromRfc4122(QByteArrayView(reinterpret_cast<const char*>(key.data()), qsizetype(key.size())));
}

Bytes bytesFromQByteArray(const QByteArray& bytes) {
  return Bytes(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
               reinterpret_cast<const std::uint8_t*>(bytes.constData()) + bytes.size());
}

QByteArray qByteArrayFromBytes(const Bytes& bytes) {
  return QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size()));
}

QByteArray encodeManifest(const Manifest& manifest) {
  const QByteArray image = model::ModelCodec<model::NetworkHydraulic>::encode(manifest.network);
  if (image.isEmpty()) {
    throwStorage(StorageErrorKind::Internal, "cannot encode hydraulic network metadata");
  }
  // 12 bytes cover magic, version and image length. Each collection adds 8 for its serial counter
  // and chunk count, and 16 per chunk: three chunks add 8 + 48 = 56.
  std::uint64_t size = 12 + std::uint64_t(image.size());
  for (const auto& chunks : manifest.chunks) {
    size += 8 + 16 * std::uint64_t(chunks.size());
  }
  // Checked before the buffer is reserved. The limit also keeps the image size and chunk counts
  // within the 32-bit fields they are cast to.
  if (size > kManifestLimit || std::uint64_t(image.size()) >= 0xFFFFFFFFu) {
    throwStorage(StorageErrorKind::LimitExceeded, "hydraulic network manifest exceeds encoding limit");
  }
  QByteArray out;
  out.reserve(qsizetype(size));
  out.append(kManifestMagic, 4);
  putU32(out, kManifestVersion);
  putU32(out, std::uint32_t(image.size()));
  out.append(image);
  // Empty collections are written too, since a collection is identified solely by its position in
  // this sequence.
  for (std::size_t i = 0; i < kCollectionCount; ++i) {
    putU32(out, manifest.nextSerial[i]);
    putU32(out, std::uint32_t(manifest.chunks[i].size()));
    for (const QUuid& chunk : manifest.chunks[i]) {
      putUuid(out, chunk);
    }
  }
  return out;
}

Manifest decodeManifest(const QByteArray& bytes) {
  if (std::uint64_t(bytes.size()) > kManifestLimit) {
    throwStorage(StorageErrorKind::LimitExceeded, "hydraulic network manifest too large");
  }
  FieldReader reader(bytes);
  const char* magic = reader.take(4);
  const std::uint32_t version = reader.u32();
  const std::uint32_t imageLength = reader.u32();
  // The encoder refuses to write an image length of 0xFFFFFFFF, so that value is made to fail here
  // by asking for one byte more than the whole input.
  const char* imageBytes =
      imageLength == 0xFFFFFFFFu ? reader.take(bytes.size() + 1) : reader.take(imageLength);
  // failed() has to be tested first: after a short read magic may be null, and memcmp must not see
  // it.
  if (reader.failed() || std::memcmp(magic, kManifestMagic, 4) != 0 || version != kManifestVersion) {
    throwStorage(StorageErrorKind::Corruption, "unsupported hydraulic network manifest");
  }
  QString error;
  auto network =
      model::ModelCodec<model::NetworkHydraulic>::decode(QByteArrayView(imageBytes, imageLength), &error);
  if (!network) {
    throwStorage(StorageErrorKind::Corruption, "invalid hydraulic network metadata: " + error.toStdString());
  }
  // Entities live in records of their own. A load appends them to these same lists, so inline ones
  // would end up mixed with those read through the chunks.
  forEachCollection([&](auto index) {
    constexpr std::size_t i = decltype(index)::value;
    if (!collectionAt<i>(*network).isEmpty()) {
      throwStorage(StorageErrorKind::Corruption,
                   std::string("network metadata contains inline ") + kHydraulicCollections[i].name);
    }
  });
  Manifest manifest;
  manifest.network = std::move(*network);
  // Shared by all collections, so one chunk cannot be listed twice, whether in the same collection
  // or in two.
  std::set<QUuid> seen;
  for (std::size_t i = 0; i < kCollectionCount; ++i) {
    manifest.nextSerial[i] = reader.u32();
    manifest.chunks[i] = reader.uuids(reader.u32());
    for (const QUuid& chunk : manifest.chunks[i]) {
      if (chunk.isNull() || chunk == manifest.network.uuid || !seen.insert(chunk).second) {
        throwStorage(StorageErrorKind::Corruption, "duplicate/invalid hydraulic membership chunk ID");
      }
    }
    // buildChunks uses up one serial per chunk, so three chunks need a counter of at least 3. A
    // lower counter could hand out a used serial again, and with it the same chunk UUID.
    if (std::uint64_t(manifest.nextSerial[i]) < std::uint64_t(manifest.chunks[i].size())) {
      throwStorage(StorageErrorKind::Corruption, "invalid hydraulic membership chunk serial");
    }
  }
  // Reports truncation that the loop let through as zeros and empty lists, and refuses bytes left
  // over after the last collection.
  if (reader.failed() || !reader.atEnd()) {
    throwStorage(StorageErrorKind::Corruption, "truncated or trailing hydraulic manifest bytes");
  }
  return manifest;
}

// Checks and encodes one chunk. decodeChunk runs it again on what it has read, so a rule added
// here also applies to chunks already stored.
ModelRecord encodeChunk(const MemberChunk& chunk) {
  if (chunk.network.isNull() || chunk.collection >= kCollectionCount || chunk.members.isEmpty() ||
      std::size_t(chunk.members.size()) > kChunkCapacity) {
    throwStorage(StorageErrorKind::Corruption, "invalid membership chunk");
  }
  QByteArray payload;
  // The 32 bytes are magic 4, version 4, network UUID 16, collection 4 and count 4; a full chunk
  // of 256 members takes 4128.
  payload.reserve(32 + 16 * chunk.members.size());
  payload.append(kChunkMagic, 4);
  putU32(payload, kChunkVersion);
  putUuid(payload, chunk.network);
  putU32(payload, std::uint32_t(chunk.collection));
  putU32(payload, std::uint32_t(chunk.members.size()));
  KeySet keys;
  for (const QUuid& member : chunk.members) {
    // The null test comes before keyFromUuid, which would report InvalidInput instead of
    // Corruption.
    if (member.isNull() || member == chunk.network || !keys.insert(keyFromUuid(member)).second) {
      throwStorage(StorageErrorKind::Corruption, "invalid or duplicate member in chunk");
    }
    putUuid(payload, member);
  }
  ModelRecord record;
  record.kind = kMembershipChunkKind;
  // The payload keeps the members in list order, while the references are sorted by key because
  // they come from a set.
  record.references.assign(keys.begin(), keys.end());
  record.payload = bytesFromQByteArray(payload);
  return record;
}

MemberChunk decodeChunk(const ModelRecord& record, const QUuid& network, std::uint64_t collection) {
  if (record.kind != kMembershipChunkKind) {
    throwStorage(StorageErrorKind::Corruption, "wrong membership chunk kind");
  }
  // Needs a name of its own, since the reader only refers to it.
  const QByteArray payload = qByteArrayFromBytes(record.payload);
  FieldReader reader(payload);
  const char* magic = reader.take(4);
  const std::uint32_t version = reader.u32();
  MemberChunk chunk;
  chunk.network = reader.uuid();
  chunk.collection = reader.u32();
  chunk.members = reader.uuids(reader.u32());
  // The stored network and collection must equal the caller's, so a chunk cannot be read as part
  // of another network or list.
  if (reader.failed() || !reader.atEnd() || std::memcmp(magic, kChunkMagic, 4) != 0 ||
      version != kChunkVersion || chunk.network != network || chunk.collection != collection) {
    throwStorage(StorageErrorKind::Corruption, "invalid membership chunk payload");
  }
  // Encoding again repeats the capacity, null and duplicate checks, then gives the sorted
  // references that the record must carry exactly.
  if (encodeChunk(chunk).references != record.references) {
    throwStorage(StorageErrorKind::Corruption, "membership chunk reference index mismatch");
  }
  return chunk;
}

// Depends on nothing but its arguments: the same network, collection and serial give the same
// UUID, and a new chunk needs a new serial.
QUuid chunkUuid(const QUuid& network, std::uint64_t collection, std::uint32_t serial) {
  // The -1 leaves the string's terminating zero out of the hash input.
  Bytes input(kChunkSeed, kChunkSeed + sizeof kChunkSeed - 1);
  const QByteArray networkBytes = network.toRfc4122();
  input.insert(input.end(), networkBytes.begin(), networkBytes.end());
  for (const std::uint32_t value : {std::uint32_t(collection), serial}) {
    for (int shift = 24; shift >= 0; shift -= 8) {
      input.push_back(std::uint8_t(value >> shift));
    }
  }
  Digest digest = sha256(input);
  // Sets the UUID version to 8 and the variant bits to binary 10: 0x3C becomes 0x8C here, and 0xFF
  // becomes 0xBF on the next line. With these bits set the UUID cannot be null, so keyFromUuid
  // accepts it.
  digest[6] = std::uint8_t((digest[6] & 0x0F) | 0x80);
  digest[8] = std::uint8_t((digest[8] & 0x3F) | 0x80);
  ModelKey key{};
  std::copy_n(digest.begin(), key.size(), key.begin());
  return uuidFromKey(key);
}

// Chunk keys of all collections in sorted order, the order checkRoot compares and the binary
// search in ownerChunkIn depends on.
std::vector<ModelKey> chunkKeys(const Manifest& manifest) {
  KeySet keys;
  for (const auto& chunks : manifest.chunks) {
    for (const QUuid& chunk : chunks) {
      keys.insert(keyFromUuid(chunk));
    }
  }
  return {keys.begin(), keys.end()};
}

void checkRoot(const Manifest& manifest, const ModelRecord& root) {
  if (root.kind != kNetworkRootKind || root.references != chunkKeys(manifest)) {
    throwStorage(StorageErrorKind::Corruption, "hydraulic root/chunk references disagree");
  }
}

// One set for all collections: an entity UUID may occur once in the whole network and may not be
// the network's own.
KeySet memberKeys(const Manifest& manifest) {
  KeySet keys;
  for (const auto& members : manifest.members) {
    for (const QUuid& member : members) {
      const ModelKey key = keyFromUuid(member);
      if (member == manifest.network.uuid || !keys.insert(key).second) {
        throwStorage(StorageErrorKind::InvalidInput, "duplicate or network-owned hydraulic entity UUID");
      }
    }
  }
  return keys;
}

bool validCatalogueRecord(const ModelRecord& record, const QUuid& uuid) {
  if (record.kind < 8 || record.kind > 15 || !record.references.empty()) {
    return false;
  }
  const QByteArray payload = qByteArrayFromBytes(record.payload);
  // Dereferenced without a test, so the collection table must have an entry for each kind from 8
  // to 15.
  const std::size_t wanted = *collectionOfStorageKind(record.kind);
  bool valid = false;
  forEachCollection([&](auto index) {
    constexpr std::size_t i = decltype(index)::value;
    if (i == wanted) {
      // A payload that does not decode, or that holds another UUID, gives false here rather than
      // an exception.
      const auto entity = model::ModelCodec<EntityAt<i>>::decode(payload);
      valid = entity && entity->uuid == uuid;
    }
  });
  return valid;
}

Manifest manifestFor(const model::NetworkHydraulic& network) {
  Manifest manifest;
  manifest.network = network;
  model::clearHydraulicRootCollections(manifest.network);
  forEachCollection([&](auto index) {
    constexpr std::size_t i = decltype(index)::value;
    // Read from the argument, because the manifest's own copy has just been cleared.
    const auto& entities = collectionAt<i>(network);
    manifest.members[i].reserve(entities.size());
    for (const auto& entity : entities) {
      manifest.members[i].append(entity.uuid);
    }
  });
  return manifest;
}

void buildChunks(Manifest& manifest, std::vector<ModelChange>& changes) {
  for (std::size_t i = 0; i < kCollectionCount; ++i) {
    const QList<QUuid>& members = manifest.members[i];
    // 600 members give offsets 0, 256 and 512, so chunks of 256, 256 and 88. An empty collection
    // gets no chunk.
    for (qsizetype offset = 0; offset < members.size(); offset += qsizetype(kChunkCapacity)) {
      // The increment leaves the counter above the serial just used, as decodeManifest requires.
      const std::uint32_t serial = manifest.nextSerial[i]++;
      const QUuid uuid = chunkUuid(manifest.network.uuid, i, serial);
      manifest.chunks[i].append(uuid);
      MemberChunk chunk{manifest.network.uuid, i, members.mid(offset, qsizetype(kChunkCapacity))};
      changes.push_back({keyFromUuid(uuid), encodeChunk(chunk)});
    }
  }
}

}  // namespace velto::zofta::hydraulic
