/*
 * Builds a table from object hashes to their places in a bundle, and keeps verification state
 * under the same positions. Entries are appended in ascending hash order, then `finalize` maps
 * them and builds the buckets; until then `find` answers nothing. The verification tables take
 * their size from the index, turn a hash into a position through `find`, and use it as an offset
 * into marks and summaries.
 */
#include "bundle_location_index.h"

#include "kept_objects.h"
#include "store_io.h"

#include <velto/store/zofta_sys.h>

#include <cstring>

namespace velto::zofta {

namespace {

constexpr std::uint64_t indexEntryBytes = 48;
constexpr std::uint64_t summaryEntryBytes = 60;
constexpr std::uint64_t summarySlotBytes = 20;
constexpr std::size_t pendingIndexBytes = std::size_t{64} << 10;

// Bytewise order of two 32-byte hashes, a big-endian word at a time (a library call per
// comparison cost more than the search around it).
int compareIndexedHash(const std::uint8_t* a, const std::uint8_t* b) {
  // Big-endian loads make integer order match byte order, so 00 ff... sorts before 01 00..., and
  // the first differing word settles it.
  for (std::size_t word = 0; word < 32; word += 8) {
    const std::uint64_t x = getBigEndian64(a + word);
    const std::uint64_t y = getBigEndian64(b + word);
    if (x != y) {
      return x < y ? -1 : 1;
    }
  }
  return 0;
}

}  // namespace

BundleLocationIndex::BundleLocationIndex(const std::filesystem::path& scratchDirectory)
    : file_(createScratchFile(scratchDirectory, "bundle-index")) {}

void BundleLocationIndex::append(const Digest& hash, std::uint64_t offset, std::uint64_t length) {
  require(StorageErrorKind::Internal, !finalized_, "cannot append to finalized replication index");
  const std::size_t at = pending_.size();
  pending_.resize(at + indexEntryBytes);
  std::uint8_t* entry = pending_.data() + at;
  std::memcpy(entry, hash.data(), 32);
  putBigEndian64(entry + 32, offset);
  putBigEndian64(entry + 40, length);
  ++count_;
  if (pending_.size() >= pendingIndexBytes) {
    writePending();
  }
}

void BundleLocationIndex::writePending() {
  if (pending_.empty()) {
    return;
  }
  // `count_` already includes the buffered entries, so subtracting their bytes gives the end of
  // the written part: the first batch of 1366 entries goes to 1366 * 48 - 65568 = 0, the next to
  // 65568.
  file_.write(pending_.data(), pending_.size(), count_ * indexEntryBytes - pending_.size());
  pending_.clear();
}

void BundleLocationIndex::finalize() {
  writePending();
  pending_.shrink_to_fit();
  finalized_ = true;
  // An empty index stays unmapped; `find` and `prefetch` test for that before they touch `recent_`
  // and `buckets_`, which then have no elements.
  if (count_ != 0) {
    mapping_.map(file_.fd(), count_ * indexEntryBytes, false, "map temporary replication index");
    require(StorageErrorKind::LimitExceeded, count_ <= UINT32_MAX, "replication index exceeds its capacity");
    recent_.assign(recentPositions, RecentPosition{});
    // One more than the 65536 two-byte prefixes, so that `prefix + 1` is a valid end even for
    // 0xffff.
    buckets_.assign(65537, 0);
    std::uint32_t bucket = 0;
    for (std::uint64_t i = 0; i < count_; ++i) {
      const std::uint8_t* entry = mapping_.data() + i * indexEntryBytes;
      const std::uint32_t prefix = std::uint32_t{entry[0]} << 8 | entry[1];
      // After an entry with prefix p, `bucket` is p + 1, so a lower prefix than the one before
      // fails here. Order within one prefix is not compared; the search relies on the appender for
      // it.
      require(StorageErrorKind::Internal, prefix + 1 >= bucket, "replication index is not in hash order");
      // Fills the entry's bucket and the empty ones before it. Prefixes 0, 0, 3 give start 0 for
      // bucket 0 and 2 for buckets 1 to 3; the loop below sets the rest to 3.
      while (bucket <= prefix) {
        buckets_[bucket++] = static_cast<std::uint32_t>(i);
      }
    }
    while (bucket <= 65536) {
      buckets_[bucket++] = static_cast<std::uint32_t>(count_);
    }
  }
}

void BundleLocationIndex::at(std::uint64_t position, Digest& hash, BundleLocation& location) const {
  require(StorageErrorKind::Internal, position < count_ && mapping_.data() != nullptr,
          "replication index lookup out of range");
  const std::uint8_t* entry = mapping_.data() + position * indexEntryBytes;
  std::memcpy(hash.data(), entry, 32);
  location.offset = getBigEndian64(entry + 32);
  location.length = getBigEndian64(entry + 40);
}

std::optional<std::uint64_t> BundleLocationIndex::find(const Digest& hash) const {
  if (mapping_.data() == nullptr) {
    return std::nullopt;
  }
  // Slot by bytes the bucket does not use; an all-zero hash (never indexed) marks an empty slot.
  RecentPosition& recent = recent_[(std::size_t{hash[8]} << 8 | hash[9]) % recentPositions];
  // The full hash is compared, so hashes that share a slot just replace each other. Bytes 03 05
  // give 773 % 512 = slot 261. This const method writes the slots, so concurrent calls on one
  // index need outside locking.
  if (sameDigest(recent.hash, hash) && !isZero(hash)) {
    return recent.position;
  }
  if (kept_ != nullptr) {
    const std::optional<std::size_t> position = kept_->positionOf(hash);
    // A miss is final: the mapped entries are not searched after it, so the table must hold every
    // object of the index.
    if (!position) {
      return std::nullopt;
    }
    recent.hash = hash;
    recent.position = *position;
    return *position;
  }
  const std::uint32_t prefix = std::uint32_t{hash[0]} << 8 | hash[1];
  std::uint64_t low = buckets_[prefix];
  std::uint64_t high = buckets_[prefix + 1];
  // Entries of the bucket before `low` are below the hash, those from `high` on are not. The
  // search may end at the bucket's end, which can lie past the last entry, hence the bound check
  // before the final comparison.
  while (low < high) {
    const std::uint64_t middle = low + (high - low) / 2;
    if (compareIndexedHash(mapping_.data() + middle * indexEntryBytes, hash.data()) < 0) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low < buckets_[prefix + 1] &&
      compareIndexedHash(mapping_.data() + low * indexEntryBytes, hash.data()) == 0) {
    recent.hash = hash;
    recent.position = low;
    return low;
  }
  return std::nullopt;
}

std::uint64_t BundleLocationIndex::prefetch(const Digest& hash) const {
  if (mapping_.data() == nullptr) {
    // `count_` is never a valid position, so it can stand for "none"; `prefetchSummaries` ignores
    // it.
    return count_;
  }
  if (kept_ != nullptr) {
    // The position is the table's answer, which is not at hand yet.
    kept_->prefetch(hash);
    return count_;
  }
  const std::uint32_t prefix = std::uint32_t{hash[0]} << 8 | hash[1];
  const std::uint64_t first = buckets_[prefix];
  if (first == buckets_[prefix + 1]) {
    return count_;
  }
  __builtin_prefetch(mapping_.data() + first * indexEntryBytes);
  // The entry is not compared with the hash, so this position does not show that the hash is
  // present.
  return first;
}

void BundleVerificationTables::prefetchSummaries(std::uint64_t position) const {
  if (summaries_.data() != nullptr && position < index_.count()) {
    const std::uint8_t* entry = summaries_.data() + position * summaryEntryBytes;
    // A 60-byte entry can straddle two 64-byte cache lines, so its first and last bytes are both
    // asked for.
    __builtin_prefetch(entry);
    __builtin_prefetch(entry + summaryEntryBytes - 1);
  }
}

BundleVerificationTables::BundleVerificationTables(const std::filesystem::path& scratchDirectory,
                                                   const BundleLocationIndex& index)
    : index_(index) {
  // Both tables are sized once from this count, so the index must have all its entries by now.
  const std::uint64_t count = index.count();
  if (count == 0) {
    return;
  }
  require(StorageErrorKind::LimitExceeded, count <= std::uint64_t{INT64_MAX},
          "verification marks exceed file address limits");
  marks_ = ScratchTable(scratchDirectory, "bundle-marks", count, "reserve temporary verification marks",
                        "map temporary verification marks");
  // The largest count let through, 0x222222222222222, times 60 is 0x7ffffffffffffff8, which still
  // fits a signed 64-bit size; one more would not.
  require(StorageErrorKind::LimitExceeded, count < 0x222222222222223ull,
          "replication trie summary table exceeds file address limits");
  summaries_ = ScratchTable(scratchDirectory, "trie-summaries", count * summaryEntryBytes,
                            "reserve temporary trie summary table", "map temporary trie summary table");
}

// Nothing means the hash is not in the bundle; 0 means it is, but has no mark yet.
std::optional<std::uint8_t> BundleVerificationTables::lookupMark(const Digest& hash) const {
  const std::optional<std::uint64_t> position = index_.find(hash);
  if (!position) {
    return std::nullopt;
  }
  require(StorageErrorKind::Internal, *position < marks_.length(), "verification mark index out of bounds");
  return marks_.data()[*position];
}

void BundleVerificationTables::storeMark(const Digest& hash, std::uint8_t mark) {
  const std::optional<std::uint64_t> position = index_.find(hash);
  require(StorageErrorKind::Internal, position.has_value(), "missing bundle verification mark");
  require(StorageErrorKind::Internal, *position < marks_.length(), "verification mark index out of bounds");
  require(StorageErrorKind::Internal, mark != 0, "empty verification mark");
  std::uint8_t& stored = marks_.data()[*position];
  // Only an object's first mark counts, so marking it again keeps `marked_` a count of distinct
  // objects, as `everyObjectMarked` needs. Refusing 0 above keeps a marked object from reading as
  // unmarked.
  if (stored == 0) {
    ++marked_;
  }
  stored = mark;
}

std::uint8_t* BundleVerificationTables::summarySlot(const Digest& hash, unsigned trieKind,
                                                    bool& inBundle) const {
  const std::optional<std::uint64_t> position = index_.find(hash);
  inBundle = position.has_value();
  if (!inBundle) {
    return nullptr;
  }
  require(
      StorageErrorKind::Internal,
      summaries_.data() != nullptr && trieKind <= 2 && *position < summaries_.length() / summaryEntryBytes,
      "replication trie summary lookup out of range");
  // For position 2 and kind 1 this is byte 2 * 60 + 1 * 20 = 140.
  return summaries_.data() + *position * summaryEntryBytes + trieKind * summarySlotBytes;
}

std::optional<TreeSummary> BundleVerificationTables::lookupSummary(const Digest& hash,
                                                                   unsigned trieKind) const {
  bool inBundle = false;
  const std::uint8_t* slot = summarySlot(hash, trieKind, inBundle);
  if (slot == nullptr || slot[0] == 0) {
    return std::nullopt;
  }
  TreeSummary summary;
  summary.leaf = slot[1] != 0;
  summary.depth = slot[2];
  std::memcpy(summary.key.data(), slot + 4, 16);
  return summary;
}

void BundleVerificationTables::storeSummary(const Digest& hash, unsigned trieKind,
                                            const TreeSummary& summary) {
  bool inBundle = false;
  std::uint8_t* slot = summarySlot(hash, trieKind, inBundle);
  require(StorageErrorKind::Internal, inBundle, "missing tree-summary entry");
  require(StorageErrorKind::Internal, slot[0] == 0, "duplicate replication trie summary");
  require(StorageErrorKind::Internal, summary.depth < 32, "invalid replication trie summary depth");
  // Slot layout: presence flag, leaf flag, depth, a zero byte, then the 16-byte key.
  // `lookupSummary` reads the same offsets and takes a zero flag as no summary.
  slot[0] = 1;
  slot[1] = summary.leaf ? 1 : 0;
  slot[2] = static_cast<std::uint8_t>(summary.depth);
  slot[3] = 0;
  std::memcpy(slot + 4, summary.key.data(), 16);
  ++summaryCount_;
}

void BundleVerificationTables::forEachMarkedRevision(const std::function<void(const Digest&)>& fn) const {
  for (std::uint64_t position = 0; position < index_.count(); ++position) {
    require(StorageErrorKind::Internal, position < marks_.length(), "verification mark index out of bounds");
    // Bit 0 of the mark selects the revisions; their hashes come out in index order.
    if ((marks_.data()[position] & 1) != 0) {
      Digest hash;
      BundleLocation location;
      index_.at(position, hash, location);
      fn(hash);
    }
  }
}

ExternalVerificationMarks BundleVerificationTables::marks(const std::function<bool(const Digest&)>& trusted) {
  ExternalVerificationMarks m;
  // The callbacks hold this object's address, so it must stay in place and outlive their use.
  m.lookupMark = [this](const Digest& hash) { return lookupMark(hash); };
  m.storeMark = [this](const Digest& hash, std::uint8_t mark) { storeMark(hash, mark); };
  m.markedObjectCount = [this] { return marked_; };
  m.lookupSummary = [this](const Digest& hash, unsigned kind) { return lookupSummary(hash, kind); };
  m.storeSummary = [this](const Digest& hash, unsigned kind, const TreeSummary& s) {
    storeSummary(hash, kind, s);
  };
  m.summaryCount = [this] { return summaryCount_; };
  m.forEachMarkedRevision = [this](const std::function<void(const Digest&)>& fn) {
    forEachMarkedRevision(fn);
  };
  m.isTrustedObject = trusted;
  return m;
}

void rethrowBundleFailure() {
  try {
    // Rethrows the exception being handled to sort it by type; with none active this would end in
    // `std::terminate`.
    throw;
  } catch (const LocalStorageFailure& failure) {
    // Sibling handlers do not catch this throw, so a local failure of kind `Corruption` keeps its
    // kind and is not blamed on the bundle.
    throw StorageError(failure.kind(), failure.what(), failure.systemError());
  } catch (const StorageError& error) {
    if (error.kind() == StorageErrorKind::Corruption) {
      throw StorageError(StorageErrorKind::InvalidInput,
                         std::string("invalid replication bundle: ") + error.what());
    }
    throw;
  }
}

}  // namespace velto::zofta
