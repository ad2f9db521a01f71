#pragma once

// A file layer for tests that fails chosen file calls with a chosen error while the process lives
// on, and names the call it failed.

#include <velto/store/zofta_sys.h>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <string>
#include <string_view>

namespace velto::zofta::test {

// Fails the `failAt`-th call that opens, changes or flushes a file with `error`, once, and counts
// them; or fails every call of one kind on one path.
class FailingFileCall final : public sys::ForwardingBackend {
public:
  FailingFileCall(std::uint64_t failAt, int error) : failAt_(failAt), error_(error) {}
  // Fails every call named `call` (as `failedCall` names it, without its path) on a path that
  // holds `pathPart`; with `afterCall`, only once a call so named on a path holding `afterPart`
  // has run.
  FailingFileCall(std::string call, std::string pathPart, int error, std::string afterCall = {},
                  std::string afterPart = {})
      : failAt_(0),
        error_(error),
        call_(std::move(call)),
        part_(std::move(pathPart)),
        afterCall_(std::move(afterCall)),
        afterPart_(std::move(afterPart)),
        armed_(afterCall_.empty()) {}
  std::uint64_t calls() const { return calls_; }
  bool failed() const { return failed_; }
  const std::string& failedCall() const { return failedCall_; }

  int open(const char* path, int flags, int mode) override {
    return fails("open", path) ? -1 : real().open(path, flags, mode);
  }
  int openat(int directory, const char* path, int flags, int mode) override {
    return fails("openat", path) ? -1 : real().openat(directory, path, flags, mode);
  }
  std::int64_t write(int fd, const void* buffer, std::uint64_t count) override {
    return fails("write", nullptr) ? -1 : real().write(fd, buffer, count);
  }
  std::int64_t pwrite(int fd, const void* buffer, std::uint64_t count, std::int64_t offset) override {
    return fails("pwrite", nullptr) ? -1 : real().pwrite(fd, buffer, count, offset);
  }
  int ftruncate(int fd, std::int64_t length) override {
    return fails("ftruncate", nullptr) ? -1 : real().ftruncate(fd, length);
  }
  int posix_fallocate(int fd, std::int64_t offset, std::int64_t length) override {
    if (fails("posix_fallocate", nullptr)) {
      errno = 0;
      return error_;
    }
    return real().posix_fallocate(fd, offset, length);
  }
  int link(const char* existing, const char* created) override {
    return fails("link", created) ? -1 : real().link(existing, created);
  }
  int linkat(int fromDirectory, const char* existing, int toDirectory, const char* created,
             int flags) override {
    return fails("linkat", created) ? -1
                                    : real().linkat(fromDirectory, existing, toDirectory, created, flags);
  }
  int unlink(const char* path) override { return fails("unlink", path) ? -1 : real().unlink(path); }
  int unlinkat(int directory, const char* path, int flags) override {
    return fails("unlinkat", path) ? -1 : real().unlinkat(directory, path, flags);
  }
  int rename(const char* from, const char* to) override {
    return fails("rename", to) ? -1 : real().rename(from, to);
  }
  int mkdir(const char* path, int mode) override {
    return fails("mkdir", path) ? -1 : real().mkdir(path, mode);
  }
  int mkdirat(int directory, const char* path, int mode) override {
    return fails("mkdirat", path) ? -1 : real().mkdirat(directory, path, mode);
  }
  int fsync(int fd) override {
    sys::Stat status{};
    const bool directory = real().fstat(fd, &status) == 0 && S_ISDIR(status.st_mode);
    return fails(directory ? "fsync of a folder" : "fsync", nullptr) ? -1 : real().fsync(fd);
  }

private:
  bool fails(const char* call, const char* path) {
    const std::uint64_t index = ++calls_;
    const bool chosen = failAt_ != 0 ? index == failAt_ : armed_ && matches(call, path, call_, part_);
    if (failAt_ == 0 && !armed_ && matches(call, path, afterCall_, afterPart_)) {
      armed_ = true;
    }
    if (!chosen) {
      return false;
    }
    failed_ = true;
    failedCall_ = std::string(call) + (path != nullptr ? std::string(" ") + path : std::string());
    errno = error_;
    return true;
  }

  static bool matches(std::string_view call, const char* path, std::string_view wanted,
                      std::string_view part) {
    const std::string_view named = path != nullptr ? std::string_view(path) : std::string_view();
    return call == wanted && named.find(part) != std::string_view::npos;
  }

  const std::uint64_t failAt_;
  const int error_;
  const std::string call_;
  const std::string part_;
  const std::string afterCall_;
  const std::string afterPart_;
  std::atomic<bool> armed_;
  std::atomic<std::uint64_t> calls_ = 0;
  std::atomic<bool> failed_ = false;
  std::string failedCall_;
};

}  // namespace velto::zofta::test
