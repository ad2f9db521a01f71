#pragma once

// A zero-filled table of a large operation's working state (visited sets, marks, summaries):
// held in memory up to 16 MiB, else in a budget-charged scratch file probed through a shared
// mapping, so that the page cache, not the heap, holds it. A file's pages each cost a fault and
// a block reservation when first written, several times what probing a small table costs.

#include "large_table_allocator.h"
#include "scratch_files.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <utility>

namespace velto::zofta {

// A read-write or read-only shared mapping of a scratch file.
class ScratchMapping {
public:
  ScratchMapping() = default;
  ~ScratchMapping() { reset(); }
  ScratchMapping(const ScratchMapping&) = delete;
  ScratchMapping& operator=(const ScratchMapping&) = delete;

  void map(int fd, std::uint64_t length, bool writable, const char* context);
  // Takes over the other's mapping.
  void adopt(ScratchMapping& other) noexcept {
    reset();
    data_ = std::exchange(other.data_, nullptr);
    length_ = std::exchange(other.length_, 0);
  }
  void reset() noexcept;
  std::uint8_t* data() const { return data_; }
  std::uint64_t length() const { return length_; }

private:
  std::uint8_t* data_ = nullptr;
  std::uint64_t length_ = 0;
};

class ScratchTable {
public:
  static constexpr std::uint64_t largestInMemoryBytes = std::uint64_t{16} << 20;

  ScratchTable() = default;
  // `purpose`: the scratch file's prefix; `reserveContext` and `mapContext`: the system errors
  // of reserving and of mapping it.
  ScratchTable(const std::filesystem::path& directory, const char* purpose, std::uint64_t length,
               const char* reserveContext, const char* mapContext);
  ScratchTable(ScratchTable&& other) noexcept { *this = std::move(other); }
  ScratchTable& operator=(ScratchTable&& other) noexcept {
    mapping_.adopt(other.mapping_);
    file_ = std::move(other.file_);
    memory_ = std::move(other.memory_);
    data_ = std::exchange(other.data_, nullptr);
    length_ = std::exchange(other.length_, 0);
    return *this;
  }

  std::uint8_t* data() const { return data_; }
  std::uint64_t length() const { return length_; }
  bool inScratchFile() const { return mapping_.data() != nullptr; }

private:
  AccountedScratchFile file_;
  ScratchMapping mapping_;
  std::unique_ptr<std::uint8_t, detail::LargeBlockDeleter> memory_;
  std::uint8_t* data_ = nullptr;
  std::uint64_t length_ = 0;
};

}  // namespace velto::zofta
