// Keeping a handle's index in step with the pack and sidecar on disk, and repairing what a
// crash can leave: a short or damaged sidecar is rebuilt, a partial last entry cut, unindexed
// whole records indexed, and a torn pack tail preserved and cut. Damage that a crash cannot
// cause (a valid record after a damaged one, a branch head inside the tail) is refused and
// changes nothing.

#include "branch_records.h"
#include "native_store.h"
#include "pack_format.h"
#include "scratch_files.h"
#include "store_io.h"

#include <velto/store/zofta_crypto.h>
#include <velto/store/zofta_sys.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>

namespace velto::zofta::detail {
namespace {

// Number of sidecar entries read and checked in one go. A sidecar of 20000 entries is handled as
// batches of 8192, 8192 and 3616, and the buffers of one batch serve the next.
constexpr std::uint64_t entryBatch = 8192;
constexpr std::uint64_t prefetchDistance = 16;
// Candidate offsets tried per read when the damaged tail is searched. Each read is 4 bytes longer
// than this, so that a five-byte record marker starting at the last candidate is still seen whole.
constexpr std::uint64_t windowOffsets = 1048576;
constexpr std::uint64_t copyChunk = 1048576;
// Window for the sequential passes over the pack. A record whose header and payload fit in 4 MiB
// is hashed from memory; a longer one is hashed from the file, so the window never has to grow to
// the size of a record.
constexpr std::uint64_t scanWindowBytes = 4194304;

std::uint64_t fileSize(int fd, const char* context, const char* negativeMessage) {
  sys::Stat status;
  if (sys::fstat(fd, &status) != 0) {
    throwSystemError(context);
  }
  // A negative size must stop here, since the cast below would turn it into a huge unsigned
  // length.
  require(StorageErrorKind::Corruption, status.st_size >= 0, negativeMessage);
  return static_cast<std::uint64_t>(status.st_size);
}

// Both refusals in `discardTornPackTail` come before the tail is copied or cut, so the pack bytes
// are still as they were found.
void unrepairable(const std::string& message) {
  throw StorageError(StorageErrorKind::Corruption, message);
}

// Sidecar entries read from disk with each one's slot fingerprint and computed checksum.
struct EntryBatch {
  // Raw entries, back to back. Element i of the two vectors below belongs to the entry at byte i *
  // indexEntryBytes.
  Bytes bytes;
  std::vector<std::uint32_t> fingerprints;
  std::vector<std::uint32_t> checksums;
};

// Reads `entries` whole entries from `position` of the sidecar into `batch` (whose memory the
// next batch reuses). Fingerprints and checksums are worked out before any entry is inserted, so
// that each slot can be fetched from memory a few entries ahead of its insertion (the table is
// large and its slots are random).
void prepareEntryBatch(int indexFd, std::uint64_t position, std::uint64_t entries, EntryBatch& batch) {
  batch.bytes.resize(static_cast<std::size_t>(entries * format::indexEntryBytes));
  readExact(indexFd, batch.bytes.data(), batch.bytes.size(), position);
  batch.fingerprints.resize(static_cast<std::size_t>(entries));
  batch.checksums.resize(static_cast<std::size_t>(entries));
  // The checksums are only computed here; `refreshIndex` compares them with the stored ones, entry
  // by entry and in order.
  indexChecksums(batch.bytes.data(), format::indexEntryBytes, batch.checksums.size(), batch.checksums.data());
  for (std::uint64_t i = 0; i < entries; ++i) {
    const std::uint8_t* entry = batch.bytes.data() + i * format::indexEntryBytes;
    Digest digest{};
    std::memcpy(digest.data(), entry, 32);
    batch.fingerprints[i] = NativeStore::indexFingerprint(digest);
  }
}

}  // namespace

// Reads only the sidecar entries past `indexEnd`, checks that they chain on from `packEnd` without
// gaps, and leaves pack bytes with no entry to `scanPackTail`. Payloads are not hashed on this
// path. Any disagreement falls back to `rebuildIndex`, which works from the pack alone.
void NativeStore::refreshIndex() {
  require(StorageErrorKind::Unavailable, !compactionInterrupted,
          "repository must be reopened after interrupted compaction");
  // The sizes below describe the files, so entries held only in memory are handed to `syncPack`
  // before anything is compared.
  if (!pendingIndexEntries.empty()) {
    syncPack();
  }
  const std::uint64_t packSize = fileSize(packFd, "stat content pack", "invalid storage size");
  const std::uint64_t sidecarSize = fileSize(indexFd, "stat content index", "invalid storage size");
  // Either file being shorter than what this handle has already read makes the known positions
  // useless. This also guards the unsigned subtractions below, which would wrap if `sidecarSize`
  // were less than `indexEnd`.
  if (sidecarSize < format::indexHeaderBytes || sidecarSize < indexEnd || packSize < packEnd) {
    rebuildIndex();
    return;
  }
  std::uint8_t header[format::indexHeaderBytes];
  readExact(indexFd, header, sizeof header, 0);
  if (std::memcmp(header, format::indexMagic.data(), sizeof header) != 0) {
    rebuildIndex();
    return;
  }
  // Zero means that no entry has been read yet; the first one starts right after the header.
  if (indexEnd == 0) {
    indexEnd = format::indexHeaderBytes;
  }
  reserveIndexEntries(indexCount + (sidecarSize - indexEnd) / format::indexEntryBytes);

  // Pack offset at which the next record's header must start. With `expected` at 0, the first
  // entry must point at `recordHeaderBytes`; if its length is 100, the second record must start at
  // `recordHeaderBytes` + 100.
  std::uint64_t expected = packEnd;
  std::uint64_t position = indexEnd;
  EntryBatch batch;
  while (sidecarSize - position >= format::indexEntryBytes) {
    prepareEntryBatch(indexFd, position,
                      std::min((sidecarSize - position) / format::indexEntryBytes, entryBatch), batch);
    const std::uint64_t entries = batch.fingerprints.size();
    // Each entry is checked below as `indexEntry` would; the table was reserved for all of them
    // above, and the ordinals' locations are sized once a batch.
    const std::uint64_t firstOrdinal = (position - format::indexHeaderBytes) / format::indexEntryBytes + 1;
    // Ordinals count from 1 and must fit the low 32 bits of a slot. A second full batch has
    // `firstOrdinal` 8193 and ends at ordinal 16384, whose location is kept at index 16383.
    require(StorageErrorKind::LimitExceeded, firstOrdinal - 1 + entries <= format::maxOrdinal,
            "physical index exceeds 32-bit sidecar ordinal capacity");
    if (ordinalOffsets.size() < firstOrdinal - 1 + entries) {
      ordinalOffsets.resize(static_cast<std::size_t>(firstOrdinal - 1 + entries));
      ordinalLengths.resize(static_cast<std::size_t>(firstOrdinal - 1 + entries));
    }
    for (std::uint64_t i = 0; i < entries; ++i, position += format::indexEntryBytes) {
      if (i + prefetchDistance < entries) {
        prefetchSlot(batch.fingerprints[i + prefetchDistance]);
      }
      const std::uint8_t* entry = batch.bytes.data() + i * format::indexEntryBytes;
      const std::uint64_t offset = getBigEndian64(entry + 32);
      const std::uint64_t length = getBigEndian64(entry + 40);
      Digest digest{};
      std::memcpy(digest.data(), entry, 32);
      // The order of the tests matters: `packSize >= offset` must hold before `packSize - offset`
      // is taken, or the subtraction would wrap and accept a payload beyond the end of the pack.
      const bool consistent = batch.checksums[i] == getBigEndian32(entry + 48) &&
                              offset == expected + format::recordHeaderBytes &&
                              length <= format::maxObjectBytes && packSize >= offset &&
                              packSize - offset >= length && !isZero(digest);
      if (!consistent) {
        // Entries already inserted by this loop need no undoing, because the rebuild begins by
        // clearing the index.
        rebuildIndex();
        return;
      }
      indexEnd = position + format::indexEntryBytes;
      const std::uint64_t ordinal = firstOrdinal + i;
      ordinalOffsets[ordinal - 1] = offset;
      ordinalLengths[ordinal - 1] = static_cast<std::uint32_t>(length);
      // Fingerprint in the high half, ordinal in the low half: fingerprint 0xABCD with ordinal 5
      // gives 0x0000ABCD00000005.
      insertSlot(std::uint64_t{batch.fingerprints[i]} << 32 | ordinal, digest);
      expected = offset + length;
    }
  }
  packEnd = expected;
  indexEnd = position;
  // Fewer bytes than one entry are left over. They are cut so that the next entry starts on an
  // entry boundary.
  if (sidecarSize > indexEnd && sys::ftruncate(indexFd, static_cast<std::int64_t>(indexEnd)) != 0) {
    throwSystemError("truncate incomplete index entry");
  }
  scanPackTail();
}

// Discards everything known about the index and derives it again from the pack. Setting `packEnd`
// to 0 makes `scanPackTail` read and hash every record, so the cost grows with the whole pack.
void NativeStore::rebuildIndex() {
  clearIndex();
  // These entries were encoded for positions in the old sidecar; the scan encodes the records
  // again.
  pendingIndexEntries.clear();
  packEnd = 0;
  indexEnd = format::indexHeaderBytes;
  if (sys::ftruncate(indexFd, 0) != 0) {
    throwSystemError("truncate damaged pack index");
  }
  writeExact(indexFd, format::indexMagic.data(), format::indexHeaderBytes, 0);
  scanPackTail();
  // For an empty pack the scan returns without calling `syncPack`, so this call is what puts the
  // fresh header on disk.
  if (sys::fsync(indexFd) != 0) {
    throwSystemError("sync rebuilt pack index");
  }
}

// The digest of a valid record at `offset`, or nothing.
std::optional<Digest> NativeStore::validRecordAt(std::uint64_t offset, std::uint64_t packSize) {
  // `offset` must not exceed `packSize`, or the subtraction wraps. The cheap header tests come
  // first, so a payload is hashed only when marker and length are plausible.
  if (packSize - offset < format::recordHeaderBytes) {
    return std::nullopt;
  }
  std::uint8_t header[format::recordHeaderBytes];
  readExact(packFd, header, sizeof header, offset);
  if (std::memcmp(header, format::recordMagic.data(), 4) != 0 || header[4] != format::recordVersion) {
    return std::nullopt;
  }
  const std::uint64_t length = getBigEndian64(header + 37);
  // Compared by subtraction because a garbage length could overflow `offset + length`.
  if (length > format::maxObjectBytes || length > packSize - offset - format::recordHeaderBytes) {
    return std::nullopt;
  }
  Digest digest{};
  std::memcpy(digest.data(), header + 5, 32);
  if (sha256FileRegion(packFd, offset + format::recordHeaderBytes, length) != digest) {
    return std::nullopt;
  }
  return digest;
}

// Walks the pack from `packEnd`, indexing each record whose header and hash hold, and stops at the
// first that fails. If that point is the end of the file nothing is damaged; otherwise the rest
// goes to `discardTornPackTail`.
void NativeStore::scanPackTail() {
  const std::uint64_t size = fileSize(packFd, "stat content pack", "invalid negative pack size");
  require(StorageErrorKind::Corruption, size >= packEnd, "content pack shrank while repository was open");
  // Records are read through a window of the pack, so that a scan of many small records costs
  // one read per window, not several per record; a record larger than the window is hashed
  // straight from the file.
  Bytes window;
  std::uint64_t windowStart = 0;
  const auto fill = [&](std::uint64_t from) {
    window.resize(static_cast<std::size_t>(std::min(scanWindowBytes, size - from)));
    readExact(packFd, window.data(), window.size(), from);
    windowStart = from;
  };
  std::uint64_t p = packEnd;
  while (size - p >= format::recordHeaderBytes) {
    // The window starts empty, so the first pass through the loop fills it.
    if (p < windowStart || p + format::recordHeaderBytes > windowStart + window.size()) {
      fill(p);
    }
    const std::uint8_t* header = window.data() + (p - windowStart);
    const std::uint64_t length = getBigEndian64(header + 37);
    if (std::memcmp(header, format::recordMagic.data(), 4) != 0 || header[4] != format::recordVersion ||
        length > format::maxObjectBytes || length > size - p - format::recordHeaderBytes) {
      break;
    }
    Digest digest{};
    std::memcpy(digest.data(), header + 5, 32);
    const std::uint64_t end = p + format::recordHeaderBytes + length;
    // Refills only when the record can fit. With 1 MiB of window left, a 3 MiB record is reloaded
    // from its start, while a 5 MiB one is left to the file hash. `header` must not be used after
    // this; length and digest were copied out above.
    if (end > windowStart + window.size() && end - p <= scanWindowBytes) {
      fill(p);
    }
    const bool inWindow = end <= windowStart + window.size();
    const Digest actual =
        inWindow ? crypto::sha256(window.data() + (p + format::recordHeaderBytes - windowStart), length)
                 : sha256FileRegion(packFd, p + format::recordHeaderBytes, length);
    if (actual != digest) {
      break;
    }
    const auto entry = encodeIndexEntry(digest, p + format::recordHeaderBytes, length);
    // Where the entry will land in the sidecar, behind those still pending. It has to be taken
    // before the insert, which would shift it by one entry.
    const std::uint64_t position = indexEnd + pendingIndexEntries.size();
    pendingIndexEntries.insert(pendingIndexEntries.end(), entry.begin(), entry.end());
    indexEntry(digest, position, indexFingerprint(digest),
               PackLocation{p + format::recordHeaderBytes, length});
    p = end;
  }
  if (p == size) {
    packEnd = size;
    if (!pendingIndexEntries.empty()) {
      syncPack();
    }
    return;
  }
  // `packEnd` moves only after the tail is gone, so a refusal or a failed copy leaves it
  // unchanged. The pack itself was cut, so `syncPack` runs even with no entry pending.
  discardTornPackTail(p, size);
  packEnd = p;
  syncPack();
}

std::uint64_t NativeStore::discardTornPackTail(std::uint64_t start, std::uint64_t end) {
  // A valid record after the damage means the damage is not a torn write: refuse.
  Bytes window;
  // The search starts at `start + 1` because the scan has already rejected `start`. With `start`
  // 100 and a long tail, the first window tries offsets 101 to 1048676 and the next begins at
  // 1048677, so no offset is skipped.
  for (std::uint64_t first = start + 1; first < end && end - first >= format::recordHeaderBytes;
       first += windowOffsets) {
    const std::uint64_t last = std::min(first + windowOffsets, end - format::recordHeaderBytes + 1);
    const std::uint64_t readLength = std::min(last - first + 4, end - first);
    window.resize(static_cast<std::size_t>(readLength));
    readExact(packFd, window.data(), window.size(), first);
    for (std::uint64_t i = first; i < last; ++i) {
      const std::uint8_t* at = window.data() + (i - first);
      if (std::memcmp(at, format::recordMagic.data(), 4) != 0 || at[4] != format::recordVersion) {
        continue;
      }
      if (validRecordAt(i, end)) {
        unrepairable("corrupt content pack record at offset " + std::to_string(start) +
                     " is followed by a valid record at offset " + std::to_string(i) +
                     "; refusing automatic repair (restore from backup)");
      }
    }
  }
  for (const StoredBranch& branch : readStoredBranches(rootDirectory)) {
    // Every whole record before `start` is indexed by now, so a branch hash that is not found must
    // have been lost to the damage. A zero hash names no record and is passed over.
    if (!isZero(branch.recordHash) && !indexLocation(branch.recordHash)) {
      unrepairable("branch '" + branch.name + "' references damaged pack tail at offset " +
                   std::to_string(start));
    }
  }
  // The copy must be durable before the cut. A crash between the two leaves the tail in the pack,
  // and the next run saves it again under another suffix.
  preserveDiscardedPackBytes(start, end);
  if (sys::ftruncate(packFd, static_cast<std::int64_t>(start)) != 0) {
    throwSystemError("discard torn trailing pack records");
  }
  recoveredTailBytes += end - start;
  return end - start;
}

void NativeStore::preserveDiscardedPackBytes(std::uint64_t start, std::uint64_t end) {
  const std::filesystem::path directory = rootDirectory / "recovered-pack-tails";
  std::error_code error;
  const bool exists = std::filesystem::exists(directory, error);
  if (error) {
    throwFilesystemError("stat recovered pack tails", error);
  }
  if (!exists) {
    // EEXIST is accepted because the directory may have been created since the check above.
    if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
      throwSystemError("create recovered pack tails");
    }
    syncDirectory(rootDirectory);
  }
  const std::string base = "pack-" + (packGeneration.empty() ? std::string("initial") : packGeneration) +
                           "-offset-" + std::to_string(start);
  int fd = -1;
  std::filesystem::path copy;
  // With no generation and `start` 4096 the names tried are pack-initial-offset-4096.bin, then -1
  // to -999 before the extension. O_EXCL keeps an earlier copy from being overwritten.
  for (int n = 0;; ++n) {
    require(StorageErrorKind::Internal, n <= 999, "too many preserved copies of one torn pack tail");
    copy = directory / (base + (n == 0 ? std::string() : "-" + std::to_string(n)) + ".bin");
    fd = sys::open(copy, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd >= 0) {
      break;
    }
    if (errno != EEXIST) {
      throwSystemError("create torn pack tail copy");
    }
  }
  try {
    Bytes buffer(static_cast<std::size_t>(std::min(end - start, copyChunk)));
    for (std::uint64_t done = 0; done < end - start;) {
      const std::uint64_t piece = std::min(end - start - done, copyChunk);
      readExact(packFd, buffer.data(), piece, start + done);
      writeExact(fd, buffer.data(), piece, done);
      done += piece;
    }
    if (sys::fsync(fd) != 0) {
      throwSystemError("sync torn pack tail copy");
    }
    const int closing = fd;
    // Cleared before closing, so that the handler below does not close the same descriptor twice.
    fd = -1;
    if (sys::close(closing) != 0) {
      throwSystemError("close torn pack tail copy");
    }
    syncDirectory(directory);
  } catch (...) {
    if (fd >= 0) {
      sys::close(fd);
    }
    // A partial copy is removed and the error passed on, so the caller never reaches its
    // truncation.
    sys::unlink(copy);
    throw;
  }
}

// Checks pack, sidecar and in-memory table against each other in one pass from offset 0. A misfit
// that would merely end the scan in `scanPackTail` is an error here, because everything before
// `packEnd` has already been accepted.
void NativeStore::verifyPackLocked() {
  require(StorageErrorKind::Unavailable, !compactionInterrupted,
          "repository must be reopened after interrupted compaction");
  // This may itself rebuild the index or cut a torn tail, so the pass below judges the state after
  // such repairs.
  refreshIndex();
  // The pack is read through a window, not a read per header and per payload; a record larger
  // than the window is hashed straight from the file. Payloads verified here are kept for the
  // rest of the operation when it asked for that.
  Bytes window;
  std::uint64_t windowStart = 0;
  const auto fill = [&](std::uint64_t from) {
    window.resize(static_cast<std::size_t>(std::min(scanWindowBytes, packEnd - from)));
    readExact(packFd, window.data(), window.size(), from);
    windowStart = from;
  };
  Bytes sidecar;
  std::uint64_t sidecarFirst = 0;
  const auto readSidecarBatch = [&](std::uint64_t first) {
    const std::uint64_t position = format::indexHeaderBytes + first * format::indexEntryBytes;
    // `first` counts entries from 0. Pending entries are not in the file yet, so comparing the
    // file with the pack makes sense only when there are none.
    require(StorageErrorKind::Corruption, position < indexEnd && pendingIndexEntries.empty(),
            "index differs from content pack");
    const std::uint64_t entries = std::min(entryBatch, (indexEnd - position) / format::indexEntryBytes);
    require(StorageErrorKind::Corruption, entries > 0, "index differs from content pack");
    sidecar.resize(static_cast<std::size_t>(entries * format::indexEntryBytes));
    readExact(indexFd, sidecar.data(), sidecar.size(), position);
    sidecarFirst = first;
  };
  std::uint64_t p = 0;
  std::uint64_t count = 0;
  while (p < packEnd) {
    require(StorageErrorKind::Corruption, packEnd - p >= format::recordHeaderBytes, "truncated pack header");
    if (p < windowStart || p + format::recordHeaderBytes > windowStart + window.size()) {
      fill(p);
    }
    const std::uint8_t* header = window.data() + (p - windowStart);
    require(StorageErrorKind::Corruption,
            std::memcmp(header, format::recordMagic.data(), 4) == 0 && header[4] == format::recordVersion,
            "corrupt pack record header");
    const std::uint64_t length = getBigEndian64(header + 37);
    require(StorageErrorKind::Corruption,
            length <= format::maxObjectBytes && length <= packEnd - p - format::recordHeaderBytes,
            "invalid content pack object boundary");
    Digest digest{};
    std::memcpy(digest.data(), header + 5, 32);
    const std::uint64_t payload = p + format::recordHeaderBytes;
    if (payload + length > windowStart + window.size() &&
        length + format::recordHeaderBytes <= scanWindowBytes) {
      fill(p);
    }
    const bool inWindow = payload + length <= windowStart + window.size();
    const std::uint8_t* bytes = inWindow ? window.data() + (payload - windowStart) : nullptr;
    require(StorageErrorKind::Corruption,
            (inWindow ? crypto::sha256(bytes, length) : sha256FileRegion(packFd, payload, length)) == digest,
            "content pack checksum mismatch");
    // The sidecar is in pack order: entry `count` must be this record, and the table must map
    // the digest to that entry.
    if (count >= sidecarFirst + sidecar.size() / format::indexEntryBytes) {
      readSidecarBatch(count);
    }
    const std::uint8_t* entry = sidecar.data() + (count - sidecarFirst) * format::indexEntryBytes;
    // The checksum covers the 48 bytes before it: digest, offset and length.
    require(StorageErrorKind::Corruption, indexChecksum(entry, 48) == getBigEndian32(entry + 48),
            "physical index sidecar entry checksum mismatch");
    require(StorageErrorKind::Corruption,
            std::memcmp(entry, digest.data(), 32) == 0 && getBigEndian64(entry + 32) == payload &&
                getBigEndian64(entry + 40) == length && indexHoldsOrdinal(digest, count + 1),
            "index differs from content pack");
    // Records hashed straight from the file have no bytes in memory and are not kept.
    if (inWindow && reuseScopes > 0) {
      keepForReuse(digest, bytes, length);
    }
    ++count;
    p = payload + length;
  }
  // The loop compares only entries that have a record; the count catches any surplus in the index.
  require(StorageErrorKind::Corruption, p == packEnd && count == indexCount,
          "pack verification found inconsistent object count");
}

}  // namespace velto::zofta::detail
