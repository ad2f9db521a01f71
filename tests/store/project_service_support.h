#pragma once

// Helpers of the project service tests.

#include "store_test_support.h"

#include <velto/store/project_service.h>
#include <velto/store/zofta_sys.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace velto::zofta::test {

// Runs `body` and returns the `ProjectError` it throws; fails the test when it throws nothing.
template <typename Body>
ProjectError captureProjectError(Body&& body) {
  try {
    body();
  } catch (const ProjectError& error) {
    return error;
  }
  ADD_FAILURE() << "no ProjectError was thrown";
  return ProjectError(ProjectErrorKind::Invalid, "<nothing thrown>");
}

// Every entry below `root` with its size (directories as -1), to show that nothing changed.
inline std::vector<std::pair<std::string, std::intmax_t>> treeOf(const std::filesystem::path& root) {
  std::vector<std::pair<std::string, std::intmax_t>> entries;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    const bool file = entry.is_regular_file();
    entries.emplace_back(entry.path().lexically_relative(root).string(),
                         file ? static_cast<std::intmax_t>(entry.file_size()) : -1);
  }
  std::sort(entries.begin(), entries.end());
  return entries;
}

// The real file system, with a switch that fails every `fsync` after the next `rename`: a
// publication that reached the disk but whose confirmation failed.
class FailingSyncBackend final : public sys::ForwardingBackend {
public:
  void failSyncAfterNextRename() { armed_ = true; }
  // Fails every `fsync` from now on with `error` (ENOSPC: a full disk).
  void failEverySync(int error) {
    error_ = error;
    failing_ = true;
  }

  int rename(const char* from, const char* to) override {
    const int result = real().rename(from, to);
    if (result == 0 && armed_) {
      failing_ = true;
    }
    return result;
  }
  int fsync(int fd) override {
    if (failing_) {
      errno = error_;
      return -1;
    }
    return real().fsync(fd);
  }

private:
  std::atomic<bool> armed_{false};
  std::atomic<bool> failing_{false};
  std::atomic<int> error_{EIO};
};

// The real file system on a disk that fills up: once `bytes` more bytes have been written,
// every write or allocation beyond them fails with ENOSPC (a write that crosses the edge is cut
// short there, as a real one is). `unlimited` gives the room back.
class FullDiskBackend final : public sys::ForwardingBackend {
public:
  void allowBytes(std::int64_t bytes) {
    room_ = bytes;
    limited_ = true;
  }
  void unlimited() { limited_ = false; }
  std::uint64_t refusals() const { return refusals_; }

  std::int64_t write(int fd, const void* buffer, std::uint64_t count) override {
    const std::uint64_t allowed = take(count);
    return allowed == 0 && count > 0 ? refuse() : real().write(fd, buffer, allowed);
  }
  std::int64_t pwrite(int fd, const void* buffer, std::uint64_t count, std::int64_t offset) override {
    const std::uint64_t allowed = take(count);
    return allowed == 0 && count > 0 ? refuse() : real().pwrite(fd, buffer, allowed, offset);
  }
  int posix_fallocate(int fd, std::int64_t offset, std::int64_t length) override {
    if (limited_ && length > room_) {
      ++refusals_;
      return ENOSPC;
    }
    return real().posix_fallocate(fd, offset, length);
  }

private:
  std::uint64_t take(std::uint64_t count) {
    if (!limited_) {
      return count;
    }
    const std::uint64_t allowed = std::min<std::uint64_t>(count, static_cast<std::uint64_t>(room_));
    room_ -= static_cast<std::int64_t>(allowed);
    return allowed;
  }
  std::int64_t refuse() {
    ++refusals_;
    errno = ENOSPC;
    return -1;
  }

  bool limited_ = false;
  std::int64_t room_ = 0;
  std::uint64_t refusals_ = 0;
};

// Installs a backend for its scope.
class InstalledBackend {
public:
  explicit InstalledBackend(sys::Backend& backend) : previous_(sys::installBackend(&backend)) {}
  ~InstalledBackend() { sys::installBackend(previous_ == &sys::posixBackend() ? nullptr : previous_); }
  InstalledBackend(const InstalledBackend&) = delete;
  InstalledBackend& operator=(const InstalledBackend&) = delete;

private:
  sys::Backend* previous_;
};

inline std::string freshId() {
  return UuidV7::generate().toString();
}

}  // namespace velto::zofta::test

#define EXPECT_PROJECT_ERROR(statement, expectedKind, expectedMessage)        \
  do {                                                                        \
    const ::velto::zofta::ProjectError velto_error =                          \
        ::velto::zofta::test::captureProjectError([&] { statement; });        \
    EXPECT_EQ(velto_error.kind(), expectedKind) << velto_error.what();        \
    EXPECT_EQ(std::string(velto_error.what()), std::string(expectedMessage)); \
  } while (false)
