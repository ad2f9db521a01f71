#pragma once

// The visited set of a full bundle export: an open-addressing hash set of 32-byte hashes in a
// scratch table (slot i at byte 32·i, all zero = empty), doubling at half load.

#include "scratch_table.h"
#include "store_io.h"

#include <velto/store/bundle_limits.h>
#include <velto/store/storage_error.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <utility>

namespace velto::zofta {

class DiskBundleHashes {
public:
  static constexpr std::uint64_t initialCapacity = 1024;

  // `expectedCount`: how many hashes the caller expects at most (it sizes the first table).
  explicit DiskBundleHashes(std::filesystem::path scratchDirectory, std::uint64_t expectedCount = 0);

  // Adds the hash; false when it was present. `LimitExceeded` "bundle transfer limit: object
  // count exceeded" when 1,000,000 hashes are held already.
  // Inline: a full export asks once for every edge of the graph, several times its objects.
  bool insert(const Digest& hash) {
    const auto [index, present] = slot(hash, table_.data(), capacity_);
    if (present) {
      return false;
    }
    if (count_ >= capacity_ / 2 || count_ >= bundleHardMaxObjects) {
      return insertGrowing(hash);
    }
    std::memcpy(table_.data() + index * 32, hash.data(), 32);
    ++count_;
    return true;
  }
  bool contains(const Digest& hash) { return slot(hash, table_.data(), capacity_).second; }
  // Asks the processor for the hash's home slot ahead of an `insert` or `contains` of it.
  void prefetch(const Digest& hash) const {
    if (capacity_ != 0) {
      __builtin_prefetch(table_.data() + homeSlot(hash, capacity_) * 32);
    }
  }
  void forEach(const std::function<void(const Digest&)>& fn);

  std::uint64_t count() const { return count_; }
  std::uint64_t capacity() const { return capacity_; }
  // Whether the table lives in a scratch file (else in memory).
  bool inScratchFile() const { return table_.inScratchFile(); }

private:
  static std::uint64_t homeSlot(const Digest& hash, std::uint64_t capacity) {
    return getBigEndian64(hash.data()) & (capacity - 1);
  }
  // The slot index and whether the hash is present there.
  static std::pair<std::uint64_t, bool> slot(const Digest& hash, const std::uint8_t* table,
                                             std::uint64_t capacity) {
    // Compared a word at a time in place: a call per comparison cost more than the probe itself.
    std::uint64_t wanted[4];
    std::memcpy(wanted, hash.data(), sizeof wanted);
    std::uint64_t index = homeSlot(hash, capacity);
    for (std::uint64_t probe = 0; probe < capacity; ++probe) {
      std::uint64_t stored[4];
      std::memcpy(stored, table + index * 32, sizeof stored);
      if ((stored[0] | stored[1] | stored[2] | stored[3]) == 0) {
        return {index, false};
      }
      if (stored[0] == wanted[0] && stored[1] == wanted[1] && stored[2] == wanted[2] &&
          stored[3] == wanted[3]) {
        return {index, true};
      }
      index = (index + 1) & (capacity - 1);
    }
    exhausted();
  }
  [[noreturn]] static void exhausted();
  // The insert of a new hash that meets the count limit or a full table: checked, grown, placed.
  bool insertGrowing(const Digest& hash);
  void resize(std::uint64_t capacity, const char* purpose);

  std::filesystem::path directory_;
  ScratchTable table_;
  std::uint64_t capacity_ = 0;
  std::uint64_t count_ = 0;
};

}  // namespace velto::zofta
