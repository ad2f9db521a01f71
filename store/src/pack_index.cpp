// The content pack and its index: appending records, loading verified payloads, and the
// in-memory open-addressing table that maps digests to sidecar entries.

#include "native_store.h"
#include "pack_format.h"
#include "store_io.h"

#include <velto/store/zofta_crypto.h>
#include <velto/store/zofta_sys.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace velto::zofta::detail {
namespace {

// Direct-mapped, 3 MiB once used, for the exact lookups (existence, the sidecar's answer when a
// payload's hash disproves its probable location); loads find payloads without it.
constexpr std::size_t cacheEntries = 65536;

}  // namespace

std::uint32_t NativeStore::indexFingerprint(const Digest& digest) {
  // Digests are SHA-256 outputs, uniform already: two of their words, folded, place the slot.
  std::uint64_t first;
  std::uint64_t second;
  std::memcpy(&first, digest.data(), sizeof first);
  std::memcpy(&second, digest.data() + 8, sizeof second);
  const std::uint64_t h = first ^ (second * 0x9E3779B97F4A7C15ull);
  return static_cast<std::uint32_t>(h ^ (h >> 32));
}

Digest NativeStore::store(const Bytes& bytes) {
  require(StorageErrorKind::LimitExceeded, bytes.size() <= format::maxObjectBytes,
          "content object exceeds size limit");
  const Digest digest = crypto::sha256(bytes.data(), bytes.size());
  storeHashed(bytes, digest);
  return digest;
}

void NativeStore::storeHashed(const Bytes& bytes, const Digest& digest) {
  storeHashed(bytes.data(), bytes.size(), digest);
}

void NativeStore::storeHashed(const std::uint8_t* bytes, std::size_t size, const Digest& digest) {
  require(StorageErrorKind::LimitExceeded, size <= format::maxObjectBytes,
          "content object exceeds size limit");
  if (indexLocation(digest)) {
    return;
  }
  const auto header = encodeRecordHeader(digest, size);
  pendingPack.insert(pendingPack.end(), header.begin(), header.end());
  pendingPack.insert(pendingPack.end(), bytes, bytes + size);
  const PackLocation location{packEnd + format::recordHeaderBytes, size};
  const auto entry = encodeIndexEntry(digest, location.offset, location.length);
  const std::uint64_t position = indexEnd + pendingIndexEntries.size();
  indexEntry(digest, position, indexFingerprint(digest), location);
  pendingIndexEntries.insert(pendingIndexEntries.end(), entry.begin(), entry.end());
  packEnd += size + format::recordHeaderBytes;
  // Small objects go out together: one write per few MiB rather than one per object, or per batch
  // (up to 64 MiB) while a tree update stores its nodes.
  const std::size_t bufferLimit = batchedPackAppend ? std::size_t{64} << 20 : std::size_t{4} << 20;
  if (pendingPack.size() >= bufferLimit) {
    flushPackBuffer();
    startPackWriteback();
  }
}

void NativeStore::storeHashedBatch(const std::vector<Bytes>& objects, const std::vector<Digest>& digests) {
  require(StorageErrorKind::Internal, objects.size() == digests.size(),
          "stored objects without their digests");
  constexpr std::size_t slotLookahead = 8;
  for (std::size_t i = 0; i < objects.size(); ++i) {
    if (i + slotLookahead < objects.size()) {
      prefetchSlot(indexFingerprint(digests[i + slotLookahead]));
    }
    storeHashed(objects[i], digests[i]);
  }
}

std::vector<Digest> NativeStore::storeBatch(const std::vector<Bytes>& objects) {
  for (const Bytes& object : objects) {
    require(StorageErrorKind::LimitExceeded, object.size() <= format::maxObjectBytes,
            "content object exceeds size limit");
  }
  std::vector<Digest> digests;
  crypto::sha256OfEach(
      objects, [](const Bytes& object) -> const Bytes& { return object; }, digests);
  storeHashedBatch(objects, digests);
  return digests;
}

void NativeStore::startPackWriteback() {
  // Only a hint: the disk starts on what is written while the rest is put together, so that the
  // flush that makes the pack durable waits only for the tail.
  (void)sys::startWriteback(packFd);
}

void NativeStore::flushPackBuffer() {
  if (pendingPack.empty()) {
    return;
  }
  // In pieces of up to 256 KiB ending on 256 KiB boundaries of the file: a larger write makes the
  // page cache take large pages for the new tail, and finding those can cost ten times the copy (a
  // 10 MiB append took 25-70 ms in one write, 4-35 ms in 1 MiB pieces, about 4 ms in these).
  constexpr std::uint64_t pieceBytes = std::uint64_t{256} << 10;
  const std::uint64_t start = packEnd - pendingPack.size();
  try {
    for (std::uint64_t done = 0; done < pendingPack.size();) {
      const std::uint64_t at = start + done;
      const std::uint64_t piece =
          std::min<std::uint64_t>(pendingPack.size() - done, pieceBytes - at % pieceBytes);
      writeExact(packFd, pendingPack.data() + done, piece, at);
      done += piece;
    }
  } catch (...) {
    // What this write put beyond `start` (a full disk's cut record) is published nowhere: cut it
    // now, while the repository lock keeps other handles out, rather than leave a torn tail that
    // the next open would keep a copy of. Outside an operation the lock is not held.
    if (operationDepth > 0) {
      const int error = errno;
      (void)sys::ftruncate(packFd, static_cast<std::int64_t>(start));
      errno = error;
    }
    throw;
  }
  pendingPack.clear();
}

Bytes NativeStore::load(const Digest& digest) {
  return load(digest, true);
}

Bytes NativeStore::load(const Digest& digest, bool keep) {
  require(StorageErrorKind::Corruption, !isZero(digest), "attempted to load empty tree hash");
  std::optional<Bytes> bytes = loadIndexed(digest, keep);
  require(StorageErrorKind::Corruption, bytes.has_value(), "referenced content is missing from pack");
  return std::move(*bytes);
}

std::optional<Bytes> NativeStore::loadIndexed(const Digest& digest, bool keep) {
  if (reuseScopes > 0) {
    if (const KeptObjects::Entry* kept = reusedObjects.find(digest)) {
      return kept->second;
    }
  }
  if (operationDepth > 0) {
    if (const KeptObjects::Entry* cached = objectCache.find(digest)) {
      return cached->second;
    }
  }
  const auto readAt = [&](const PackLocation& location) {
    Bytes bytes(static_cast<std::size_t>(location.length));
    const std::uint64_t buffered = packEnd - pendingPack.size();
    if (bytes.empty()) {
      // nothing to read
    } else if (location.offset >= buffered) {
      std::memcpy(bytes.data(), pendingPack.data() + (location.offset - buffered), bytes.size());
    } else {
      readExact(packFd, bytes.data(), bytes.size(), location.offset);
    }
    return bytes;
  };
  // The payload's hash proves the probable location right; only when it does not is the sidecar
  // read to tell a missing object from a damaged one.
  Bytes bytes;
  bool verified = false;
  if (const std::optional<PackLocation> probable = probableLocation(digest)) {
    bytes = readAt(*probable);
    verified = crypto::sha256(bytes.data(), bytes.size()) == digest;
  }
  if (!verified) {
    const std::optional<PackLocation> location = indexLocation(digest);
    if (!location) {
      return std::nullopt;
    }
    bytes = readAt(*location);
    require(StorageErrorKind::Corruption, crypto::sha256(bytes.data(), bytes.size()) == digest,
            "content checksum mismatch during read");
  }
  if (reuseScopes > 0) {
    keepForReuse(digest, bytes.data(), bytes.size());
  }
  if (keep && operationDepth > 0) {
    rememberObject(digest, bytes);
  }
  return bytes;
}

void NativeStore::rememberObject(const Digest& digest, const Bytes& bytes) {
  // Records of a network of some 20,000 entities fit; larger objects are not kept. Once full it
  // takes nothing more until the next change empties it: a read of more than fits would otherwise
  // only churn it.
  constexpr std::uint64_t largestKept = 4096;
  constexpr std::uint64_t cacheBudget = 32ull << 20;
  constexpr std::uint64_t entryOverhead = 80;
  if (bytes.size() > largestKept) {
    return;
  }
  const std::uint64_t cost = bytes.size() + entryOverhead;
  if (objectCacheBytes + cost > cacheBudget) {
    return;
  }
  if (objectCache.emplace(digest, bytes)) {
    objectCacheBytes += cost;
  }
}

void NativeStore::prefetch(const std::vector<Digest>& digests, bool nodes) {
  if (!nodes && operationDepth == 0) {
    return;
  }
  std::vector<Digest> wanted;
  wanted.reserve(digests.size());
  for (const Digest& digest : digests) {
    if (!isZero(digest) && !(nodes ? nodeCache.contains(digest) : objectCache.contains(digest))) {
      wanted.push_back(digest);
    }
  }
  readVerified(wanted, [&](const Digest& digest, const std::uint8_t* data, std::uint64_t length) {
    if (nodes) {
      decodeNode(data, static_cast<std::size_t>(length));
      rememberNode(digest, data, static_cast<std::size_t>(length));
    } else {
      rememberObject(digest, Bytes(data, data + length));
    }
  });
}

namespace {

using PackWindows = NativeStore::PackWindows;

// A written object the table places in the pack.
struct WantedObject {
  std::uint64_t offset;
  std::uint64_t length;
  const Digest* digest;
};

// The table's slots are asked for a few digests ahead, and `ahead` is told of each digest as many
// objects before its sink: their reads overlap instead of waiting on memory one after another.
constexpr std::size_t lookAhead = 16;

// Hashes the objects that lie in pieces of the pack held, or still allowed, where they lie and
// hands over those that check; returns the rest, to be read as without windows.
std::vector<WantedObject> handOverFromWindows(int packFd, std::uint64_t written, PackWindows& windows,
                                              const std::vector<WantedObject>& wanted,
                                              const NativeStore::VerifiedObjectSink& sink,
                                              const std::function<void(const Digest&)>& ahead,
                                              std::vector<Digest>& left) {
  // Objects in a piece held or still allowed are hashed where they lie; the rest are read below.
  std::vector<WantedObject> direct;
  std::vector<const WantedObject*> placed;
  std::vector<const std::uint8_t*> starts;
  std::vector<std::size_t> lengths;
  placed.reserve(wanted.size());
  starts.reserve(wanted.size());
  lengths.reserve(wanted.size());
  for (const WantedObject& object : wanted) {
    const std::uint64_t piece = object.offset / PackWindows::windowBytes;
    const std::uint64_t pieceStart = piece * PackWindows::windowBytes;
    if (piece >= windows.windows.size()) {
      windows.windows.resize(static_cast<std::size_t>(piece + 1));
    }
    PackWindows::Window& held = windows.windows[static_cast<std::size_t>(piece)];
    if (!held.bytes && object.offset + object.length <= pieceStart + PackWindows::windowBytes &&
        windows.heldBytes + PackWindows::windowBytes <= PackWindows::budgetBytes) {
      const std::uint64_t length = std::min(PackWindows::windowBytes, written - pieceStart);
      auto bytes = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(length));
      readExact(packFd, bytes.get(), length, pieceStart);
      windows.heldBytes += PackWindows::windowBytes;
      held.bytes = std::move(bytes);
      held.length = length;
    }
    if (!held.bytes || object.offset + object.length > pieceStart + held.length) {
      direct.push_back(object);
      continue;
    }
    placed.push_back(&object);
    starts.push_back(held.bytes.get() + (object.offset - pieceStart));
    lengths.push_back(static_cast<std::size_t>(object.length));
  }
  std::vector<Digest> found(starts.size());
  crypto::sha256Each(starts.data(), lengths.data(), starts.size(), found.data());
  if (ahead) {
    for (std::size_t i = 0; i < std::min(lookAhead, placed.size()); ++i) {
      ahead(*placed[i]->digest);
    }
  }
  for (std::size_t i = 0; i < placed.size(); ++i) {
    if (ahead && i + lookAhead < placed.size()) {
      ahead(*placed[i + lookAhead]->digest);
    }
    if (found[i] != *placed[i]->digest) {
      left.push_back(*placed[i]->digest);  // `load` reads it again and reports it
      continue;
    }
    sink(*placed[i]->digest, starts[i], placed[i]->length);
  }
  return direct;
}

// A run of neighbouring objects read together.
struct JoinedRead {
  std::size_t first;
  std::size_t last;
  std::uint64_t start;
  std::uint64_t end;
};

// Neighbours closer than a page or two are read together; a read stops growing at 1 MiB.
std::vector<JoinedRead> joinedReads(const std::vector<WantedObject>& wanted) {
  constexpr std::uint64_t joinGap = 8192;
  constexpr std::uint64_t largestRead = 1 << 20;
  std::vector<JoinedRead> reads;
  for (std::size_t first = 0; first < wanted.size();) {
    std::size_t last = first + 1;
    std::uint64_t end = wanted[first].offset + wanted[first].length;
    while (last < wanted.size() && wanted[last].offset <= end + joinGap &&
           wanted[last].offset + wanted[last].length - wanted[first].offset <= largestRead) {
      end = std::max(end, wanted[last].offset + wanted[last].length);
      ++last;
    }
    reads.push_back({first, last, wanted[first].offset, end});
    first = last;
  }
  return reads;
}

// Reads are gathered up to a few MiB, whose objects are then hashed together (a read holds only a
// few, too few to fill the hash's lanes), and checked and handed over in offset order.
void readAndHandOver(int packFd, const std::vector<WantedObject>& wanted,
                     const std::vector<JoinedRead>& reads, const NativeStore::VerifiedObjectSink& sink,
                     const std::function<void(const Digest&)>& ahead, std::vector<Digest>& left) {
  constexpr std::uint64_t gatheredBytes = 4 << 20;
  // Not zeroed: every byte handed over has been read first.
  std::unique_ptr<std::uint8_t[]> buffer;
  std::uint64_t capacity = 0;
  std::vector<const std::uint8_t*> starts;
  std::vector<std::size_t> lengths;
  std::vector<Digest> found;
  for (std::size_t firstRead = 0; firstRead < reads.size();) {
    std::size_t lastRead = firstRead + 1;
    std::uint64_t bytes = reads[firstRead].end - reads[firstRead].start;
    while (lastRead < reads.size() &&
           bytes + (reads[lastRead].end - reads[lastRead].start) <= gatheredBytes) {
      bytes += reads[lastRead].end - reads[lastRead].start;
      ++lastRead;
    }
    if (bytes > capacity) {
      capacity = std::max(bytes, std::min(2 * capacity, gatheredBytes));
      buffer = std::make_unique_for_overwrite<std::uint8_t[]>(static_cast<std::size_t>(capacity));
    }
    starts.clear();
    lengths.clear();
    std::uint8_t* at = buffer.get();
    for (std::size_t r = firstRead; r < lastRead; ++r) {
      const JoinedRead& read = reads[r];
      readExact(packFd, at, read.end - read.start, read.start);
      for (std::size_t i = read.first; i < read.last; ++i) {
        starts.push_back(at + (wanted[i].offset - read.start));
        lengths.push_back(static_cast<std::size_t>(wanted[i].length));
      }
      at += read.end - read.start;
    }
    found.resize(starts.size());
    crypto::sha256Each(starts.data(), lengths.data(), starts.size(), found.data());
    const std::size_t first = reads[firstRead].first;
    for (std::size_t i = first; i < reads[lastRead - 1].last; ++i) {
      if (ahead && i + lookAhead < wanted.size()) {
        ahead(*wanted[i + lookAhead].digest);
      }
      if (found[i - first] != *wanted[i].digest) {
        left.push_back(*wanted[i].digest);  // `load` reads it again and reports it
        continue;
      }
      sink(*wanted[i].digest, starts[i - first], wanted[i].length);
    }
    firstRead = lastRead;
  }
}

}  // namespace

std::vector<Digest> NativeStore::readVerified(const std::vector<Digest>& digests,
                                              const VerifiedObjectSink& sink,
                                              const std::function<void(const Digest&)>& ahead,
                                              PackWindows* windows) {
  std::vector<WantedObject> wanted;
  wanted.reserve(digests.size());
  std::vector<Digest> left;
  const std::uint64_t written = packEnd - pendingPack.size();
  for (std::size_t i = 0; i < std::min(lookAhead, digests.size()); ++i) {
    prefetchSlot(indexFingerprint(digests[i]));
  }
  for (std::size_t i = 0; i < digests.size(); ++i) {
    if (i + lookAhead < digests.size()) {
      prefetchSlot(indexFingerprint(digests[i + lookAhead]));
    }
    const Digest& digest = digests[i];
    if (isZero(digest)) {
      continue;
    }
    const std::optional<PackLocation> location = probableLocation(digest);
    if (location && location->offset + location->length <= written) {
      wanted.push_back({location->offset, location->length, &digest});
    } else {
      left.push_back(digest);
    }
  }
  std::sort(wanted.begin(), wanted.end(),
            [](const WantedObject& a, const WantedObject& b) { return a.offset < b.offset; });
  if (windows) {
    wanted = handOverFromWindows(packFd, written, *windows, wanted, sink, ahead, left);
  }
  if (ahead) {
    for (std::size_t i = 0; i < std::min(lookAhead, wanted.size()); ++i) {
      ahead(*wanted[i].digest);
    }
  }
  readAndHandOver(packFd, wanted, joinedReads(wanted), sink, ahead, left);
  return left;
}

const KeptObjects::Entry* NativeStore::keepForReuse(const Digest& digest, const std::uint8_t* data,
                                                    std::uint64_t length) {
  constexpr std::uint64_t entryOverhead = 96;
  const bool room = reusedBytes + length + entryOverhead <= reuseBudget;
  const std::size_t before = reusedObjects.size();
  const KeptObjects::Entry* entry = reusedObjects.findOrEmplace(digest, data, length, room);
  if (reusedObjects.size() != before) {
    reusedBytes += length + entryOverhead;
  }
  return entry;
}

ObjectReader NativeStore::objectReader() {
  // An object found where the index probably puts it is proven there by its hash, without the
  // index entry's own read.
  return [this](const Digest& digest) -> std::optional<Bytes> {
    if (isZero(digest)) {
      return std::nullopt;
    }
    return loadIndexed(digest, true);
  };
}

void NativeStore::syncPack() {
  flushPackBuffer();
  if (sys::fsync(packFd) != 0) {
    throwSystemError("fsync content pack");
  }
  if (!pendingIndexEntries.empty()) {
    writeExact(indexFd, pendingIndexEntries.data(), pendingIndexEntries.size(), indexEnd);
    indexEnd += pendingIndexEntries.size();
    pendingIndexEntries.clear();
  }
}

std::optional<PackLocation> NativeStore::indexLocation(const Digest& digest) {
  if (indexSlots.empty()) {
    return std::nullopt;
  }
  const std::uint32_t fingerprint = indexFingerprint(digest);
  // The slots first: a digest not stored yet (every object a commit writes) is answered by them
  // alone, without a second random access to the location cache.
  const std::size_t mask = indexSlots.size() - 1;
  for (std::size_t slot = fingerprint & mask;; slot = (slot + 1) & mask) {
    const std::uint64_t value = indexSlots[slot];
    if (value == 0) {
      return std::nullopt;
    }
    if (static_cast<std::uint32_t>(value >> 32) != fingerprint) {
      continue;
    }
    if (!locationCache.empty()) {
      const CachedLocation& cached = locationCache[fingerprint & (locationCache.size() - 1)];
      if (cached.offset != 0 && sameDigest(cached.digest, digest)) {
        return PackLocation{cached.offset, cached.length};
      }
    }
    std::uint8_t entry[format::indexEntryBytes];
    readIndexedEntry(value & 0xFFFFFFFFu, entry);
    if (std::memcmp(entry, digest.data(), 32) != 0) {
      continue;
    }
    const PackLocation location{getBigEndian64(entry + 32), getBigEndian64(entry + 40)};
    if (locationCache.empty()) {
      locationCache.assign(cacheEntries, CachedLocation{});
    }
    locationCache[fingerprint & (locationCache.size() - 1)] =
        CachedLocation{digest, location.offset, location.length};
    return location;
  }
}

void NativeStore::indexEntry(const Digest& digest, std::uint64_t entryOffset) {
  indexEntry(digest, entryOffset, indexFingerprint(digest));
}

void NativeStore::indexEntry(const Digest& digest, std::uint64_t entryOffset, std::uint32_t fingerprint) {
  require(StorageErrorKind::Corruption,
          entryOffset >= format::indexHeaderBytes &&
              (entryOffset - format::indexHeaderBytes) % format::indexEntryBytes == 0,
          "misaligned sidecar entry location");
  std::uint8_t entry[format::indexEntryBytes];
  readIndexedEntry((entryOffset - format::indexHeaderBytes) / format::indexEntryBytes + 1, entry);
  indexEntry(digest, entryOffset, fingerprint,
             PackLocation{getBigEndian64(entry + 32), getBigEndian64(entry + 40)});
}

void NativeStore::indexEntry(const Digest& digest, std::uint64_t entryOffset, std::uint32_t fingerprint,
                             const PackLocation& location) {
  require(StorageErrorKind::Corruption,
          entryOffset >= format::indexHeaderBytes &&
              (entryOffset - format::indexHeaderBytes) % format::indexEntryBytes == 0,
          "misaligned sidecar entry location");
  const std::uint64_t ordinal = (entryOffset - format::indexHeaderBytes) / format::indexEntryBytes + 1;
  require(StorageErrorKind::LimitExceeded, ordinal <= format::maxOrdinal,
          "physical index exceeds 32-bit sidecar ordinal capacity");
  require(StorageErrorKind::Corruption, location.length <= format::maxObjectBytes,
          "sidecar entry length exceeds object size limit");
  reserveIndexEntries(indexCount + 1);
  if (ordinalOffsets.size() < ordinal) {
    ordinalOffsets.resize(static_cast<std::size_t>(ordinal));
    ordinalLengths.resize(static_cast<std::size_t>(ordinal));
  }
  ordinalOffsets[ordinal - 1] = location.offset;
  ordinalLengths[ordinal - 1] = static_cast<std::uint32_t>(location.length);
  insertSlot(std::uint64_t{fingerprint} << 32 | ordinal, digest);
}

bool NativeStore::replaceSlot(std::size_t slot, std::uint64_t value, const Digest& digest) {
  if (indexedHash(indexSlots[slot] & 0xFFFFFFFFu) != digest) {
    return false;
  }
  // The later record of a digest wins; a cached location of the earlier one goes.
  indexSlots[slot] = value;
  if (!locationCache.empty()) {
    CachedLocation& cached = locationCache[(value >> 32) & (locationCache.size() - 1)];
    if (cached.offset != 0 && cached.digest == digest) {
      cached.offset = 0;
    }
  }
  return true;
}

std::optional<PackLocation> NativeStore::probableLocation(const Digest& digest) const {
  if (indexSlots.empty()) {
    return std::nullopt;
  }
  const std::uint32_t fingerprint = indexFingerprint(digest);
  const std::size_t mask = indexSlots.size() - 1;
  for (std::size_t slot = fingerprint & mask;; slot = (slot + 1) & mask) {
    const std::uint64_t value = indexSlots[slot];
    if (value == 0) {
      return std::nullopt;
    }
    if (static_cast<std::uint32_t>(value >> 32) == fingerprint) {
      const std::uint64_t ordinal = value & 0xFFFFFFFFu;
      if (ordinal == 0 || ordinal > ordinalOffsets.size()) {
        return std::nullopt;
      }
      return PackLocation{ordinalOffsets[ordinal - 1], ordinalLengths[ordinal - 1]};
    }
  }
}

bool NativeStore::indexHoldsOrdinal(const Digest& digest, std::uint64_t ordinal) const {
  if (indexSlots.empty()) {
    return false;
  }
  const std::uint32_t fingerprint = indexFingerprint(digest);
  const std::uint64_t wanted = std::uint64_t{fingerprint} << 32 | ordinal;
  const std::size_t mask = indexSlots.size() - 1;
  for (std::size_t slot = fingerprint & mask;; slot = (slot + 1) & mask) {
    const std::uint64_t value = indexSlots[slot];
    if (value == 0) {
      return false;
    }
    if (value == wanted) {
      return true;
    }
  }
}

void NativeStore::readIndexedEntry(std::uint64_t ordinal, std::uint8_t* out) {
  require(StorageErrorKind::Corruption, ordinal != 0, "invalid empty sidecar ordinal");
  const std::uint64_t position = format::indexHeaderBytes + (ordinal - 1) * format::indexEntryBytes;
  if (position < indexEnd) {
    readExact(indexFd, out, format::indexEntryBytes, position);
  } else {
    require(StorageErrorKind::Corruption,
            position - indexEnd + format::indexEntryBytes <= pendingIndexEntries.size(),
            "physical index points outside pending sidecar entries");
    std::memcpy(out, pendingIndexEntries.data() + (position - indexEnd), format::indexEntryBytes);
  }
  require(StorageErrorKind::Corruption, indexChecksum(out, 48) == getBigEndian32(out + 48),
          "physical index sidecar entry checksum mismatch");
}

Digest NativeStore::indexedHash(std::uint64_t ordinal) {
  std::uint8_t entry[format::indexEntryBytes];
  readIndexedEntry(ordinal, entry);
  Digest digest{};
  std::memcpy(digest.data(), entry, 32);
  return digest;
}

void NativeStore::reserveIndexEntries(std::uint64_t n) {
  require(StorageErrorKind::LimitExceeded, n <= format::maxOrdinal,
          "physical index exceeds 32-bit sidecar ordinal capacity");
  const std::uint64_t need = 10 * n / 7 + 2;
  std::uint64_t count = indexSlots.empty() ? 16 : indexSlots.size();
  if (!indexSlots.empty() && count >= need) {
    return;
  }
  ordinalOffsets.reserve(static_cast<std::size_t>(n));
  ordinalLengths.reserve(static_cast<std::size_t>(n));
  while (count < need) {
    count *= 2;
  }
  std::vector<std::uint64_t, LargeTableAllocator<std::uint64_t>> grown(static_cast<std::size_t>(count), 0);
  const std::size_t mask = grown.size() - 1;
  for (std::uint64_t value : indexSlots) {
    if (value == 0) {
      continue;
    }
    std::size_t slot = static_cast<std::size_t>(value >> 32) & mask;
    while (grown[slot] != 0) {
      slot = (slot + 1) & mask;
    }
    grown[slot] = value;
  }
  indexSlots = std::move(grown);
}

void NativeStore::clearIndex() {
  indexSlots.clear();
  indexSlots.shrink_to_fit();
  ordinalOffsets.clear();
  ordinalOffsets.shrink_to_fit();
  ordinalLengths.clear();
  ordinalLengths.shrink_to_fit();
  locationCache.clear();
  indexCount = 0;
}

}  // namespace velto::zofta::detail
