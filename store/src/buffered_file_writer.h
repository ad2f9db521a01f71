#pragma once

// Sequential writes and reads through one large buffer, for the passes that stream a whole
// file: one system call per megabyte instead of one or more per object.

#include "store_io.h"

#include <velto/store/storage_error.h>
#include <velto/store/zofta_sys.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace velto::zofta {

class BufferedFileWriter {
public:
  static constexpr std::uint64_t bufferBytes = 1 << 20;

  // With `startWriteback`, the disk is asked to start on each piece written (for a file that is
  // flushed once at its end).
  explicit BufferedFileWriter(int fd, std::uint64_t offset = 0, bool startWriteback = false)
      : fd_(fd), offset_(offset), startWriteback_(startWriteback), startedAt_(offset) {
    buffer_.reserve(bufferBytes);
  }

  void append(const std::uint8_t* data, std::uint64_t length) {
    if (buffer_.size() + length > bufferBytes) {
      flush();
    }
    if (length >= bufferBytes) {
      writeExact(fd_, data, length, offset_);
      offset_ += length;
      wroteSome();
      return;
    }
    buffer_.insert(buffer_.end(), data, data + length);
  }
  void flush() {
    if (!buffer_.empty()) {
      writeExact(fd_, buffer_.data(), buffer_.size(), offset_);
      offset_ += buffer_.size();
      buffer_.clear();
      wroteSome();
    }
  }

private:
  // The final flush then waits only for the last pieces.
  void wroteSome() {
    if (startWriteback_ && offset_ - startedAt_ >= writebackBytes) {
      (void)sys::startWriteback(fd_);
      startedAt_ = offset_;
    }
  }
  static constexpr std::uint64_t writebackBytes = std::uint64_t{2} << 20;

  int fd_;
  std::uint64_t offset_;
  bool startWriteback_;
  std::uint64_t startedAt_;
  Bytes buffer_;
};

// Reads regions of a file in ascending order through a window of `bufferBytes`.
class BufferedFileReader {
public:
  static constexpr std::uint64_t bufferBytes = 1 << 20;

  BufferedFileReader(int fd, std::uint64_t size) : fd_(fd), size_(size) {}

  // `length` bytes at `offset` (which must lie within the file) into `out`.
  void read(std::uint64_t offset, std::uint64_t length, std::uint8_t* out) {
    if (length > bufferBytes) {
      readExact(fd_, out, length, offset);
      return;
    }
    if (offset < start_ || offset + length > start_ + window_.size()) {
      const std::uint64_t n = std::min(bufferBytes, size_ - offset);
      window_.resize(n);
      readExact(fd_, window_.data(), n, offset);
      start_ = offset;
    }
    std::memcpy(out, window_.data() + (offset - start_), length);
  }

private:
  int fd_;
  std::uint64_t size_;
  std::uint64_t start_ = 0;
  Bytes window_;
};

}  // namespace velto::zofta
