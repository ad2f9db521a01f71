#pragma once

// External sorts of 32-byte keys with bounded memory: a buffer of sorted keys spills to one
// unlinked, budget-charged scratch file as sorted runs, and a k-way merge over a read-only
// mapping gives them back in ascending byte order. Nothing touches the disk while everything
// fits in the buffer.

#include "scratch_files.h"

#include <velto/store/storage_error.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace velto::zofta {

using SortKey = std::array<std::uint8_t, 32>;

// The texts and sizes of one use of the sorter.
struct ExternalSortProfile {
  std::size_t bufferKeys = 0;
  const char* scratchPrefix = "";
  const char* appendAfterFinalize = "";
  const char* finalizedTwice = "";
  const char* notFinalized = "";
  const char* tooManyKeys = "";    // LimitExceeded, more than 2^58 - 1 spilled keys
  const char* tooLargeToMap = "";  // LimitExceeded, 2^59 spilled keys or more at finalize
  const char* mapFailure = "";     // system error context of the mapping
};

class ExternalKeySorter {
public:
  ExternalKeySorter(std::filesystem::path directory, const ExternalSortProfile& profile);
  ~ExternalKeySorter();
  ExternalKeySorter(const ExternalKeySorter&) = delete;
  ExternalKeySorter& operator=(const ExternalKeySorter&) = delete;

  void append(const SortKey& key);
  void flush();
  void finalize();
  std::optional<SortKey> next();
  // Unmaps, closes and returns the charge; also done by the destructor.
  void release() noexcept;

  bool hasScratchFile() const { return file_.fd() >= 0; }
  std::size_t runCount() const { return runs_.size(); }

private:
  struct Run {
    std::uint64_t first = 0;
    std::uint64_t count = 0;
    std::uint64_t consumed = 0;
  };
  struct HeapEntry {
    SortKey key{};
    std::size_t run = 0;
  };
  void push(const HeapEntry& entry);
  HeapEntry pop();

  std::filesystem::path directory_;
  ExternalSortProfile profile_;
  AccountedScratchFile file_;
  const std::uint8_t* mapping_ = nullptr;
  bool finalized_ = false;
  std::uint64_t spilled_ = 0;
  std::uint64_t position_ = 0;
  std::vector<SortKey> buffer_;
  std::vector<Run> runs_;
  std::vector<HeapEntry> heap_;
};

// The sorter of the full reference-index check: reference edges (target UUID, referrer UUID),
// 8,192 of them in memory.
class SortedReferenceEdges : public ExternalKeySorter {
public:
  static constexpr std::size_t bufferEdges = 8192;
  explicit SortedReferenceEdges(std::filesystem::path directory);
};

// The sorter of a bundle export's object hashes, 2,048 of them in memory.
class SortedBundleHashes : public ExternalKeySorter {
public:
  static constexpr std::size_t bufferHashes = 2048;
  explicit SortedBundleHashes(std::filesystem::path directory);
};

}  // namespace velto::zofta
