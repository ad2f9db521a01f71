#pragma once

// The store's file layer: POSIX calls with POSIX meanings. Every call except `posix_fallocate`
// returns -1 (MAP_FAILED for `mmap`) and leaves the reason in errno; `posix_fallocate` returns
// the error number. Callers turn a failure into a `StorageError` at once with
// `throwSystemError`. Locks are whole-file `flock(2)` locks: they belong to the open file
// description, so two descriptors exclude each other even within one process, and closing one
// descriptor never drops another's lock.
//
// The calls go to a `Backend`. The process uses the POSIX backend unless a test installs
// another one (for instance a simulated disk that loses writes not yet flushed).

#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velto::zofta::sys {

// A path argument: UTF-8 text or a filesystem path, not copied (a walk opens thousands of
// names); it lives as long as the call it is passed to.
class PathArg {
public:
  PathArg(const char* text) : text_(text != nullptr ? text : "") {}
  PathArg(const std::string& text) : text_(text.c_str()) {}
  PathArg(const std::filesystem::path& path) : text_(path.c_str()) {}

  const char* c_str() const { return text_; }

private:
  const char* text_;
};

// What `fstat`, `lstat` and `fstatat` report.
struct Stat {
  std::uint32_t st_mode = 0;
  std::int64_t st_size = 0;
  std::uint32_t st_nlink = 0;
  // The file's identity and change times: a file rewritten or appended to by anyone shows a new
  // change time, which is how an in-memory copy of it is known to be stale.
  std::uint64_t st_dev = 0;
  std::uint64_t st_ino = 0;
  std::int64_t st_mtime_ns = 0;
  std::int64_t st_ctime_ns = 0;
};

// One implementation of the calls below. Descriptors are plain integers that the backend owns.
class Backend {
public:
  virtual ~Backend() = default;

  virtual int open(const char* path, int flags, int mode) = 0;
  virtual int openat(int directory, const char* path, int flags, int mode) = 0;
  virtual int close(int fd) = 0;
  virtual std::int64_t read(int fd, void* buffer, std::uint64_t count) = 0;
  virtual std::int64_t write(int fd, const void* buffer, std::uint64_t count) = 0;
  virtual std::int64_t pread(int fd, void* buffer, std::uint64_t count, std::int64_t offset) = 0;
  virtual std::int64_t pwrite(int fd, const void* buffer, std::uint64_t count, std::int64_t offset) = 0;
  virtual int fstat(int fd, Stat* out) = 0;
  virtual int lstat(const char* path, Stat* out) = 0;
  virtual int fstatat(int directory, const char* path, Stat* out, int flags) = 0;
  virtual int ftruncate(int fd, std::int64_t length) = 0;
  virtual int posix_fallocate(int fd, std::int64_t offset, std::int64_t length) = 0;
  virtual int link(const char* existing, const char* created) = 0;
  virtual int linkat(int fromDirectory, const char* existing, int toDirectory, const char* created,
                     int flags) = 0;
  virtual int unlink(const char* path) = 0;
  virtual int unlinkat(int directory, const char* path, int flags) = 0;
  virtual int rename(const char* from, const char* to) = 0;
  virtual int mkdir(const char* path, int mode) = 0;
  virtual int mkdirat(int directory, const char* path, int mode) = 0;
  virtual void* mmap(void* address, std::uint64_t length, int protection, int flags, int fd,
                     std::int64_t offset) = 0;
  virtual int munmap(void* address, std::uint64_t length) = 0;
  virtual int fsync(int fd) = 0;
  virtual int flock(int fd, int operation) = 0;
  virtual int fchmod(int fd, int mode) = 0;
  // Not every backend can set times: by default the call fails with ENOSYS.
  virtual int setModifiedTime(int fd, std::int64_t modifiedNs);
  virtual std::int64_t getpid() = 0;
  // Starts writing the file's dirty pages to disk without waiting for them (a hint: a later
  // `fsync` still decides durability). By default nothing is started.
  virtual int startWriteback(int fd);
};

// The real file system.
Backend& posixBackend();

// Hands every call to the real file system: a base for a backend that changes or watches only a
// few calls.
class ForwardingBackend : public Backend {
public:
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
  int fstat(int fd, Stat* out) override { return real().fstat(fd, out); }
  int lstat(const char* path, Stat* out) override { return real().lstat(path, out); }
  int fstatat(int directory, const char* path, Stat* out, int flags) override {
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
  int rename(const char* from, const char* to) override { return real().rename(from, to); }
  int mkdir(const char* path, int mode) override { return real().mkdir(path, mode); }
  int mkdirat(int directory, const char* path, int mode) override {
    return real().mkdirat(directory, path, mode);
  }
  void* mmap(void* address, std::uint64_t length, int protection, int flags, int fd,
             std::int64_t offset) override {
    return real().mmap(address, length, protection, flags, fd, offset);
  }
  int munmap(void* address, std::uint64_t length) override { return real().munmap(address, length); }
  int fsync(int fd) override { return real().fsync(fd); }
  int startWriteback(int fd) override { return real().startWriteback(fd); }
  int flock(int fd, int operation) override { return real().flock(fd, operation); }
  int fchmod(int fd, int mode) override { return real().fchmod(fd, mode); }
  int setModifiedTime(int fd, std::int64_t modifiedNs) override {
    return real().setModifiedTime(fd, modifiedNs);
  }
  std::int64_t getpid() override { return real().getpid(); }

protected:
  static Backend& real() { return posixBackend(); }
};

// Makes `backend` serve every later call of this process (nullptr: the POSIX backend again) and
// returns the one it replaces. For tests: install before any descriptor is opened and restore
// after the last is closed.
Backend* installBackend(Backend* backend);

int open(const PathArg& path, int flags, int mode = 0);
int openat(int directory, const PathArg& path, int flags, int mode = 0);
int close(int fd);
// At most 1 GiB moves per transfer call; callers loop.
std::int64_t read(int fd, void* buffer, std::uint64_t count);
std::int64_t write(int fd, const void* buffer, std::uint64_t count);
std::int64_t pread(int fd, void* buffer, std::uint64_t count, std::int64_t offset);
std::int64_t pwrite(int fd, const void* buffer, std::uint64_t count, std::int64_t offset);
int fstat(int fd, Stat* out);
int lstat(const PathArg& path, Stat* out);
int fstatat(int directory, const PathArg& path, Stat* out, int flags);
int ftruncate(int fd, std::int64_t length);
int posix_fallocate(int fd, std::int64_t offset, std::int64_t length);
// Never replaces an existing name (EEXIST).
int link(const PathArg& existing, const PathArg& created);
int linkat(int fromDirectory, const PathArg& existing, int toDirectory, const PathArg& created, int flags);
// Refuses directories (EISDIR).
int unlink(const PathArg& path);
int unlinkat(int directory, const PathArg& path, int flags);
// Replaces an existing target in one step.
int rename(const PathArg& from, const PathArg& to);
int mkdir(const PathArg& path, int mode);
int mkdirat(int directory, const PathArg& path, int mode);
void* mmap(void* address, std::uint64_t length, int protection, int flags, int fd, std::int64_t offset);
int munmap(void* address, std::uint64_t length);
// Also flushes a directory opened with O_DIRECTORY (its entries).
int fsync(int fd);
// LOCK_SH, LOCK_EX (each optionally with LOCK_NB) or LOCK_UN; EWOULDBLOCK when LOCK_NB cannot
// have the lock at once.
int flock(int fd, int operation);
int fchmod(int fd, int mode);
// Flushes each file (`fsync`), having first started the writing of all of them: the writes of
// many small files overlap and share the file system's journal commits instead of waiting on
// the disk one after another. Returns each file's errno (0 when flushed).
std::vector<int> fsyncEach(const std::vector<int>& fds);
// Starts writing the file's dirty pages to disk without waiting for them (a hint: `fsync` still
// decides durability).
int startWriteback(int fd);
// Sets the file's modification time (nanoseconds since 1970), as futimens(2) with the access time
// left alone; the change time becomes the present.
int setModifiedTime(int fd, std::int64_t modifiedNs);
std::int64_t getpid();

// Creates a file exclusively (O_RDWR | O_CREAT | O_EXCL, plus O_CLOEXEC when asked), its name
// the template with the trailing "XXXXXX" replaced by six characters of [A-Za-z0-9]; the chosen
// name is left in the template. EINVAL for a template without six trailing X's, EIO when the
// random source fails, EEXIST after 128 names that all existed.
int mkostemp(char* pathTemplate, int flags);
int mkstemp(char* pathTemplate);

// Flushes the directory's entries to stable storage, so that a rename or removal in it survives a
// power loss; the rename alone can be undone by one. File systems that cannot flush a directory
// and say so (EINVAL, ENOTSUP) count as flushed: there the rename is all there is.
bool syncDirectory(const PathArg& directory);

enum class DurableWrite {
  Written,           // the file holds the bytes and its name survives a power loss
  NotWritten,        // nothing changed at the path (the temporary file is gone again)
  RenamedUnflushed,  // the path holds the bytes, but its directory could not be flushed
};

// Writes `bytes` to `path` atomically and durably, readable by the user alone: into a temporary
// sibling named after the path, a dot and six letters or digits, flushed, renamed over the path,
// then the directory flushed. A power loss before the rename leaves at most that temporary file;
// one after it, the whole file.
DurableWrite writeFileDurably(const std::filesystem::path& path, std::string_view bytes);

}  // namespace velto::zofta::sys
