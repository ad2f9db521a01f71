#pragma once

// A file layer for tests that simulates a power cut. It passes every call to the real file
// system and remembers what is not yet durable: per file, the writes and truncations since its
// last fsync; per directory, the entries created, linked, renamed or removed since its last
// fsync. At a chosen call the power goes: that call and every later one fail with EIO (only
// closing still works). `losePower` then rewrites the real files to a state that a disk could
// hold after the cut: directory changes survive as a prefix of their order (metadata is
// journalled in order); of each file's pending writes a prefix, a random subset, or a prefix
// plus part of the next write survives.

#include <velto/store/zofta_sys.h>

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace velto::zofta::test {

class PowerLossBackend final : public sys::Backend {
public:
  enum class Loss { Prefix, Subset, TornLast };

  // Tracks files below `root`; keeps copies of replaced and removed names in `shadow` (same file
  // system, outside `root`).
  PowerLossBackend(std::filesystem::path root, std::filesystem::path shadow);

  // The `call`-th mutating call from now on fails and the power stays off (0: never).
  void cutPowerAt(std::uint64_t call) { cutAt_ = call; }
  bool powerIsOff() const { return off_; }
  std::uint64_t mutatingCalls() const { return calls_; }
  // Rewrites the files below `root` to what survives the cut. Call after every descriptor of the
  // workload is closed and the backend is no longer installed.
  void losePower(Loss loss, std::mt19937& random);

  int open(const char* path, int flags, int mode) override;
  int openat(int directory, const char* path, int flags, int mode) override;
  int close(int fd) override;
  std::int64_t read(int fd, void* buffer, std::uint64_t count) override;
  std::int64_t write(int fd, const void* buffer, std::uint64_t count) override;
  std::int64_t pread(int fd, void* buffer, std::uint64_t count, std::int64_t offset) override;
  std::int64_t pwrite(int fd, const void* buffer, std::uint64_t count, std::int64_t offset) override;
  int fstat(int fd, sys::Stat* out) override;
  int lstat(const char* path, sys::Stat* out) override;
  int fstatat(int directory, const char* path, sys::Stat* out, int flags) override;
  int ftruncate(int fd, std::int64_t length) override;
  int posix_fallocate(int fd, std::int64_t offset, std::int64_t length) override;
  int link(const char* existing, const char* created) override;
  int linkat(int fromDirectory, const char* existing, int toDirectory, const char* created,
             int flags) override;
  int unlink(const char* path) override;
  int unlinkat(int directory, const char* path, int flags) override;
  int rename(const char* from, const char* to) override;
  int mkdir(const char* path, int mode) override;
  int mkdirat(int directory, const char* path, int mode) override;
  void* mmap(void* address, std::uint64_t length, int protection, int flags, int fd,
             std::int64_t offset) override;
  int munmap(void* address, std::uint64_t length) override;
  int fsync(int fd) override;
  int flock(int fd, int operation) override;
  int fchmod(int fd, int mode) override;
  std::int64_t getpid() override;

private:
  using Inode = std::pair<dev_t, ino_t>;
  struct DataOp {
    bool truncate = false;
    std::uint64_t offset = 0;  // or the new length
    std::string bytes;
  };
  struct FileState {
    std::string durable;
    std::vector<DataOp> pending;
  };
  enum class DirKind { Create, Link, Rename, Unlink };
  struct DirOp {
    DirKind kind;
    std::filesystem::path directory;
    std::filesystem::path from;  // rename source
    std::filesystem::path to;    // the name made, replaced or removed
    std::optional<std::filesystem::path> backup;
  };
  struct Open {
    Inode inode;
    bool directory = false;
    std::filesystem::path path;
  };

  // Counts one mutating call; false (errno EIO) when the power is or goes off.
  bool powered();
  // True (errno EIO) once the power is off.
  bool offline() const;
  bool below(const std::filesystem::path& path) const;
  FileState& track(int fd);
  std::optional<std::filesystem::path> backupOf(const std::filesystem::path& path);
  void recordDir(DirKind kind, const std::filesystem::path& from, const std::filesystem::path& to,
                 std::optional<std::filesystem::path> backup);

  std::filesystem::path root_;
  std::filesystem::path shadow_;
  std::uint64_t cutAt_ = 0;
  std::uint64_t calls_ = 0;
  bool off_ = false;
  int backups_ = 0;
  std::map<int, Open> open_;
  std::map<Inode, FileState> files_;
  std::vector<DirOp> dirOps_;
};

}  // namespace velto::zofta::test
