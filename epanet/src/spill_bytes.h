#pragma once

// Bytes a run writes for later reads in the same project (its saved hydraulics, its reporting
// times' quality): held in memory while they are few, in a scratch file once they pass a limit,
// so that a long run of a large network does not keep them all resident.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

namespace velto::epanet {

// Bytes kept in memory before they go to a scratch file.
inline constexpr std::size_t kSpillMemoryLimit = std::size_t{256} << 20;

// Bytes in chunks of whole appends, so that growing never copies what is held (a long run's
// periods would otherwise be copied, and their pages touched, again at each doubling).
class ChunkedBytes {
public:
  void append(const unsigned char* data, std::size_t n) { std::memcpy(extend(n), data, n); }
  // Room for `n` more bytes at the end, for the caller to fill.
  unsigned char* extend(std::size_t n);
  bool empty() const { return size_ == 0; }
  std::size_t size() const { return size_; }
  void clear();
  // The `n` bytes of one append at a cursor (chunk, offset), moving the cursor past them; null
  // past the end.
  const unsigned char* take(std::size_t& chunk, std::size_t& offset, std::size_t n) const;
  // The chunks in order, each as its bytes and their count.
  std::size_t chunks() const { return chunks_.size(); }
  std::pair<const unsigned char*, std::size_t> chunk(std::size_t i) const {
    return {chunks_[i].bytes.get(), chunks_[i].size};
  }

private:
  struct Chunk {
    struct Free {
      void operator()(unsigned char* bytes) const noexcept;
    };
    std::unique_ptr<unsigned char, Free> bytes;
    std::size_t size = 0, capacity = 0;
  };
  std::vector<Chunk> chunks_;
  std::size_t size_ = 0;
};

// Writes what memory holds to a new scratch file, in the layout the file is to have.
using SpillLayout = bool (*)(const ChunkedBytes& memory, std::FILE* f);

// A scratch file open for reading and writing in the system's temporary directory, already
// removed from it: it goes when it is closed or the process ends, whatever path the run took.
// Null when it cannot be made.
std::FILE* openScratchFile();

// Appended bytes in `memory` up to `memoryLimit`, after that in the scratch file `stream`, which
// takes over what memory held.
struct SpillBytes {
  SpillBytes() = default;
  SpillBytes(const SpillBytes&) = delete;
  SpillBytes& operator=(const SpillBytes&) = delete;
  ~SpillBytes();

  // Where the bytes are: in `stream` when it is open, otherwise in `memory`.
  bool held() const { return stream != nullptr || !memory.empty(); }

  // Appends `n` bytes; the first append past the limit moves what memory held to a scratch file,
  // written by `layout` (as it is held, by default). False when the file cannot be made or
  // written.
  bool append(const void* data, std::size_t n, SpillLayout layout = nullptr);

  std::FILE* stream = nullptr;
  ChunkedBytes memory;
  std::size_t memoryLimit = kSpillMemoryLimit;
};

// Reads appends of a SpillBytes back in order, each as it was appended. A scratch file is read at
// the reader's own position and its stream left where it was, so that appends may follow.
class SpillReader {
public:
  explicit SpillReader(const SpillBytes& bytes) : bytes_(bytes) {}
  // The next `n` bytes, valid until the next call; null at the end or when they cannot be read.
  const unsigned char* next(std::size_t n);

private:
  const SpillBytes& bytes_;
  std::size_t chunk_ = 0, offset_ = 0;  // in memory
  std::int64_t position_ = 0;           // in the scratch file
  std::vector<unsigned char> buffer_;
};

}  // namespace velto::epanet
