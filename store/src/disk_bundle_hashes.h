#pragma once

// The visited set of a full bundle export: an open-addressing hash set of 32-byte hashes in a
// scratch table (slot i at byte 32·i, all zero = empty), doubling at half load.

#include "scratch_table.h"

#include <velto/store/storage_error.h>

#include <cstdint>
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
  bool insert(const Digest& hash);
  bool contains(const Digest& hash);
  // Asks the processor for the hash's home slot ahead of an `insert` or `contains` of it.
  void prefetch(const Digest& hash) const;
  void forEach(const std::function<void(const Digest&)>& fn);

  std::uint64_t count() const { return count_; }
  std::uint64_t capacity() const { return capacity_; }
  // Whether the table lives in a scratch file (else in memory).
  bool inScratchFile() const { return table_.inScratchFile(); }

private:
  // The slot index and whether the hash is present there.
  static std::pair<std::uint64_t, bool> slot(const Digest& hash, const std::uint8_t* table,
                                             std::uint64_t capacity);
  void resize(std::uint64_t capacity, const char* purpose);

  std::filesystem::path directory_;
  ScratchTable table_;
  std::uint64_t capacity_ = 0;
  std::uint64_t count_ = 0;
};

}  // namespace velto::zofta
