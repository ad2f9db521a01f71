// Feeds arbitrary bytes to the decoders of a stored network's manifest and membership chunks.
// Nothing may crash and every refusal is corruption; a decoded manifest encodes to bytes that
// decode to the same manifest, and a decoded chunk encodes to exactly the record it came from.
// The first byte chooses the decoder and, for a chunk, its expected collection and whether the
// record carries the sorted keys of the UUIDs its payload lists.

#include "hydraulic_network_format.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

using namespace velto::zofta;
using namespace velto::zofta::hydraulic;

void check(bool condition) {
  if (!condition) {
    std::abort();
  }
}

void fuzzManifest(const QByteArray& bytes) {
  Manifest manifest;
  try {
    manifest = decodeManifest(bytes);
  } catch (const StorageError& error) {
    check(error.kind() == StorageErrorKind::Corruption);
    return;
  }
  const QByteArray encoded = encodeManifest(manifest);
  check(encodeManifest(decodeManifest(encoded)) == encoded);
}

void fuzzChunk(std::uint8_t selector, const QByteArray& payload) {
  ModelRecord record;
  record.kind = kMembershipChunkKind;
  record.payload = bytesFromQByteArray(payload);
  if ((selector & 0x80) != 0) {
    for (qsizetype at = 32; at + 16 <= payload.size(); at += 16) {
      const QUuid member = QUuid::fromRfc4122(QByteArrayView(payload.constData() + at, 16));
      if (!member.isNull()) {
        record.references.push_back(keyFromUuid(member));
      }
    }
    std::sort(record.references.begin(), record.references.end());
    record.references.erase(std::unique(record.references.begin(), record.references.end()),
                            record.references.end());
  }
  const QUuid network =
      payload.size() >= 24 ? QUuid::fromRfc4122(QByteArrayView(payload.constData() + 8, 16)) : QUuid();
  MemberChunk chunk;
  try {
    chunk = decodeChunk(record, network, (selector >> 1) % kCollectionCount);
  } catch (const StorageError& error) {
    check(error.kind() == StorageErrorKind::Corruption);
    return;
  }
  check(encodeChunk(chunk) == record);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    return 0;
  }
  const QByteArray rest(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
  if ((data[0] & 1) == 0) {
    fuzzManifest(rest);
  } else {
    fuzzChunk(data[0], rest);
  }
  return 0;
}
