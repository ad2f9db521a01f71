/*
 * Sizes, grows and walks the hash table behind the visited set. The inline `insert` turns to
 * `insertGrowing` at half load or at the object limit, which checks the limit, doubles the table
 * through `resize` if needed and places the hash.
 */
#include "disk_bundle_hashes.h"

#include "store_io.h"

#include <velto/store/bundle_limits.h>

#include <cstring>
#include <vector>

namespace velto::zofta {

DiskBundleHashes::DiskBundleHashes(std::filesystem::path scratchDirectory, std::uint64_t expectedCount)
    : directory_(std::move(scratchDirectory)) {
  // Room for the expected hashes at under half load, so that the table need not grow (each growth
  // rewrites it whole); never more than 16 MiB up front.
  constexpr std::uint64_t largestInitialCapacity = std::uint64_t{1} << 19;
  std::uint64_t capacity = initialCapacity;
  // Expecting 600 hashes, 1024 / 2 = 512 is too few, so 2048 is taken. Doubling keeps the power of
  // two that the mask in `homeSlot` needs.
  while (capacity < largestInitialCapacity && capacity / 2 <= expectedCount) {
    capacity *= 2;
  }
  resize(capacity, "export-visited");
}

void DiskBundleHashes::exhausted() {
  throw StorageError(StorageErrorKind::Internal, "full export hash table exhausted");
}

bool DiskBundleHashes::insertGrowing(const Digest& hash) {
  std::uint64_t index = slot(hash, table_.data(), capacity_).first;
  // Checked before growing, so a refused hash leaves the table as it was.
  require(StorageErrorKind::LimitExceeded, count_ <= bundleHardMaxObjects - 1,
          "bundle transfer limit: object count exceeded");
  if (count_ >= capacity_ / 2) {
    require(StorageErrorKind::LimitExceeded, capacity_ < (std::uint64_t{1} << 57),
            "temporary export hash table exceeds file size limit");
    resize(capacity_ * 2, "export-visited-grow");
    // Growth rehashes under a wider mask, so the earlier index is stale.
    index = slot(hash, table_.data(), capacity_).first;
  }
  std::memcpy(table_.data() + index * 32, hash.data(), 32);
  ++count_;
  return true;
}

void DiskBundleHashes::resize(std::uint64_t capacity, const char* purpose) {
  // The largest power of two let through, 2^57, makes 2^62 bytes.
  require(StorageErrorKind::LimitExceeded, capacity < (std::uint64_t{1} << 58),
          "temporary export hash table exceeds file size limit");
  ScratchTable grown(directory_, purpose, 32 * capacity, "size export visited table",
                     "map export visited table");
  if (capacity_ != 0) {
    // Walks the old table, since `table_` and `capacity_` change only after the copy.
    forEach([&](const Digest& hash) {
      const std::uint64_t index = slot(hash, grown.data(), capacity).first;
      std::memcpy(grown.data() + index * 32, hash.data(), 32);
    });
  }
  table_ = std::move(grown);
  capacity_ = capacity;
}

void DiskBundleHashes::forEach(const std::function<void(const Digest&)>& fn) {
  // `fn` must not insert: growth would replace the table during the walk.
  for (std::uint64_t i = 0; i < capacity_; ++i) {
    Digest hash;
    std::memcpy(hash.data(), table_.data() + i * 32, 32);
    if (!isZero(hash)) {
      fn(hash);
    }
  }
}

}  // namespace velto::zofta
