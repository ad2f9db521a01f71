#pragma once

// Helpers of the project service tests.

#include "store_test_support.h"

#include <velto/store/project_service.h>
#include <velto/store/zofta_sys.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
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
class FailingSyncBackend final : public sys::Backend {
public:
  void failSyncAfterNextRename() { armed_ = true; }
  // Fails every `fsync` from now on with `error` (ENOSPC: a full disk).
  void failEverySync(int error) {
    error_ = error;
    failing_ = true;
  }

  int open(const char* path, int flags, int mode) override { return real().open(path, flags, mode); }
  int openat(int directory, const char* path, int flags, int mode) override {
    return real().openat(directory, path, flags, mode);
  }
  int close(int fd) override { return real().close(fd); }
  std::int64_t read(int fd, void* buffer, std::uint64_t count) override {
    return real().read(fd, buffer, count);
  }
  std::int64_t write(int fd, const void* buffer, std::uint64_t count) override {
    return real().write(fd, buffer, count);
  }
  std::int64_t pread(int fd, void* buffer, std::uint64_t count, std::int64_t offset) override {
    return real().pread(fd, buffer, count, offset);
  }
  std::int64_t pwrite(int fd, const void* buffer, std::uint64_t count, std::int64_t offset) override {
    return real().pwrite(fd, buffer, count, offset);
  }
  int fstat(int fd, sys::Stat* out) override { return real().fstat(fd, out); }
  int lstat(const char* path, sys::Stat* out) override { return real().lstat(path, out); }
  int fstatat(int directory, const char* path, sys::Stat* out, int flags) override {
    return real().fstatat(directory, path, out, flags);
  }
  int ftruncate(int fd, std::int64_t length) override { return real().ftruncate(fd, length); }
  int posix_fallocate(int fd, std::int64_t offset, std::int64_t length) override {
    return real().posix_fallocate(fd, offset, length);
  }
  int link(const char* existing, const char* created) override { return real().link(existing, created); }
  int linkat(int fromDirectory, const char* existing, int toDirectory, const char* created,
             int flags) override {
    return real().linkat(fromDirectory, existing, toDirectory, created, flags);
  }
  int unlink(const char* path) override { return real().unlink(path); }
  int unlinkat(int directory, const char* path, int flags) override {
    return real().unlinkat(directory, path, flags);
  }
  int rename(const char* from, const char* to) override {
    const int result = real().rename(from, to);
    if (result == 0 && armed_) {
      failing_ = true;
    }
    return result;
  }
  int mkdir(const char* path, int mode) override { return real().mkdir(path, mode); }
  int mkdirat(int directory, const char* path, int mode) override {
    return real().mkdirat(directory, path, mode);
  }
  void* mmap(void* address, std::uint64_t length, int protection, int flags, int fd,
             std::int64_t offset) override {
    return real().mmap(address, length, protection, flags, fd, offset);
  }
  int munmap(void* address, std::uint64_t length) override { return real().munmap(address, length); }
  int fsync(int fd) override {
    if (failing_) {
      errno = error_;
      return -1;
    }
    return real().fsync(fd);
  }
  int flock(int fd, int operation) override { return real().flock(fd, operation); }
  int fchmod(int fd, int mode) override { return real().fchmod(fd, mode); }
  std::int64_t getpid() override { return real().getpid(); }

private:
  static sys::Backend& real() { return sys::posixBackend(); }

  std::atomic<bool> armed_{false};
  std::atomic<bool> failing_{false};
  std::atomic<int> error_{EIO};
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
