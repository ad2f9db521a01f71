#include "spill_bytes.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <system_error>

#include "huge_pages.h"

#if defined(__unix__) || defined(__APPLE__)
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace velto::epanet {

namespace {

// Chunks of about this many bytes (one append at least).
constexpr std::size_t kSpillChunk = std::size_t{4} << 20;

bool writeSpillAsHeld(const ChunkedBytes& memory, std::FILE* f) {
  for (std::size_t i = 0; i < memory.chunks(); ++i) {
    const auto [bytes, n] = memory.chunk(i);
    if (std::fwrite(bytes, 1, n, f) != n)
      return false;
  }
  return true;
}

// Moves a stream to a byte position (files past 2 GB included).
bool seekSpillStream(std::FILE* f, std::int64_t position, int whence) {
#if defined(__unix__) || defined(__APPLE__)
  return ::fseeko(f, static_cast<off_t>(position), whence) == 0;
#else
  return std::fseek(f, static_cast<long>(position), whence) == 0;
#endif
}

}  // namespace

void ChunkedBytes::Chunk::Free::operator()(unsigned char* bytes) const noexcept {
  std::free(bytes);
}

unsigned char* ChunkedBytes::extend(std::size_t n) {
  if (chunks_.empty() || chunks_.back().capacity - chunks_.back().size < n) {
    // Chunks grow from small (a short run holds little) to kSpillChunk.
    Chunk chunk;
    const std::size_t previous = chunks_.empty() ? 0 : chunks_.back().capacity;
    chunk.capacity = std::max(n, std::min(std::max(2 * previous, std::size_t{64} << 10), kSpillChunk));
    void* bytes = nullptr;
#if defined(__linux__)
    // Large ones in whole huge pages, which the kernel may back as such: a long run's periods then
    // cost a few page faults instead of one per 4 kB.
    if (chunk.capacity >= kHugePage) {
      chunk.capacity = (chunk.capacity + kHugePage - 1) / kHugePage * kHugePage;
      bytes = std::aligned_alloc(kHugePage, chunk.capacity);
      if (bytes != nullptr)
        adviseHugePages(bytes, chunk.capacity);
    }
#endif
    if (bytes == nullptr)
      bytes = std::malloc(chunk.capacity);
    if (bytes == nullptr)
      throw std::bad_alloc();
    chunk.bytes.reset(static_cast<unsigned char*>(bytes));
    chunks_.push_back(std::move(chunk));
  }
  Chunk& last = chunks_.back();
  unsigned char* at = last.bytes.get() + last.size;
  last.size += n;
  size_ += n;
  return at;
}

void ChunkedBytes::clear() {
  chunks_.clear();
  chunks_.shrink_to_fit();
  size_ = 0;
}

const unsigned char* ChunkedBytes::take(std::size_t& chunk, std::size_t& offset, std::size_t n) const {
  if (chunk < chunks_.size() && chunks_[chunk].size - offset < n) {
    ++chunk;
    offset = 0;
  }
  if (chunk >= chunks_.size() || chunks_[chunk].size - offset < n)
    return nullptr;
  const unsigned char* at = chunks_[chunk].bytes.get() + offset;
  offset += n;
  return at;
}

std::FILE* openScratchFile() {
#if defined(__unix__) || defined(__APPLE__)
  // The temporary directory the user set (TMPDIR), else the system's.
  std::error_code error;
  const std::filesystem::path dir = std::filesystem::temp_directory_path(error);
  if (!error) {
    int fd = -1;
#if defined(O_TMPFILE)
    // A file that never has a name.
    fd = ::open(dir.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, S_IRUSR | S_IWUSR);
#endif
    if (fd < 0) {
      std::string name = (dir / "velto-scratch-XXXXXX").string();
      fd = ::mkstemp(name.data());
      if (fd >= 0)
        ::unlink(name.c_str());
    }
    if (fd >= 0) {
      if (std::FILE* f = ::fdopen(fd, "w+b"); f != nullptr)
        return f;
      ::close(fd);
    }
    return nullptr;
  }
#endif
  return std::tmpfile();
}

SpillBytes::~SpillBytes() {
  if (stream != nullptr)
    std::fclose(stream);
}

bool SpillBytes::append(const void* data, std::size_t n, SpillLayout layout) {
  if (stream == nullptr && memory.size() + n > memoryLimit) {
    stream = openScratchFile();
    if (stream == nullptr || !(layout != nullptr ? layout : writeSpillAsHeld)(memory, stream))
      return false;
    memory.clear();
  }
  if (stream != nullptr)
    return std::fwrite(data, 1, n, stream) == n;
  memory.append(static_cast<const unsigned char*>(data), n);
  return true;
}

const unsigned char* SpillReader::next(std::size_t n) {
  std::FILE* f = bytes_.stream;
  if (f == nullptr)
    return bytes_.memory.take(chunk_, offset_, n);
  // Seeking flushes what was appended; seeking back to the end lets appends follow the read.
  buffer_.resize(n);
  const bool read = seekSpillStream(f, position_, SEEK_SET) && std::fread(buffer_.data(), 1, n, f) == n;
  seekSpillStream(f, 0, SEEK_END);
  if (!read)
    return nullptr;
  position_ += static_cast<std::int64_t>(n);
  return buffer_.data();
}

}  // namespace velto::epanet
