// The file layer over POSIX: the calls of the same names, with a 1 GiB cap per transfer call,
// and the dispatch to an installed backend.

#include <velto/store/zofta_crypto.h>
#include <velto/store/zofta_sys.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace velto::zofta::sys {
namespace {

// A larger request is shortened, not refused: asking for 3 GiB moves at most 1 GiB and returns the
// count moved, so callers have to loop.
constexpr std::uint64_t maxTransferBytes = std::uint64_t{1} << 30;

Stat fromNative(const struct ::stat& status) {
  Stat out;
  out.st_mode = static_cast<std::uint32_t>(status.st_mode);
  out.st_size = static_cast<std::int64_t>(status.st_size);
  out.st_nlink = static_cast<std::uint32_t>(status.st_nlink);
  out.st_dev = static_cast<std::uint64_t>(status.st_dev);
  out.st_ino = static_cast<std::uint64_t>(status.st_ino);
  // Seconds are widened to 64 bits before the multiplication; 5 s and 7 ns become 5'000'000'007.
  out.st_mtime_ns = static_cast<std::int64_t>(status.st_mtim.tv_sec) * 1'000'000'000 + status.st_mtim.tv_nsec;
  out.st_ctime_ns = static_cast<std::int64_t>(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec;
  return out;
}

// Leaves out untouched on failure. The status comes by reference and is read in the body, so it is
// seen filled whatever order the caller's arguments are evaluated in.
int statResult(int result, const struct ::stat& status, Stat* out) {
  if (result == 0) {
    *out = fromNative(status);
  }
  return result;
}

// Holds no state, so one instance serves all callers. Results and errno pass through as the system
// call left them, apart from the checks in open and flock.
class PosixBackend final : public Backend {
public:
  // Offset 0 with length 0 covers the file to its end. Writing is started but not waited for, so
  // success here says nothing about durability.
  int startWriteback(int fd) override { return ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE); }
  int open(const char* path, int flags, int mode) override {
    // Reads the first character, so the path must not be null.
    if (*path == '\0') {
      errno = ENOENT;
      return -1;
    }
    return ::open(path, flags, static_cast<mode_t>(mode));
  }
  int openat(int directory, const char* path, int flags, int mode) override {
    return ::openat(directory, path, flags, static_cast<mode_t>(mode));
  }
  int close(int fd) override { return ::close(fd); }
  std::int64_t read(int fd, void* buffer, std::uint64_t count) override {
    return ::read(fd, buffer, std::min(count, maxTransferBytes));
  }
  std::int64_t write(int fd, const void* buffer, std::uint64_t count) override {
    return ::write(fd, buffer, std::min(count, maxTransferBytes));
  }
  std::int64_t pread(int fd, void* buffer, std::uint64_t count, std::int64_t offset) override {
    return ::pread(fd, buffer, std::min(count, maxTransferBytes), offset);
  }
  std::int64_t pwrite(int fd, const void* buffer, std::uint64_t count, std::int64_t offset) override {
    return ::pwrite(fd, buffer, std::min(count, maxTransferBytes), offset);
  }
  int fstat(int fd, Stat* out) override {
    struct ::stat status {};
    return statResult(::fstat(fd, &status), status, out);
  }
  int lstat(const char* path, Stat* out) override {
    struct ::stat status {};
    return statResult(::lstat(path, &status), status, out);
  }
  int fstatat(int directory, const char* path, Stat* out, int flags) override {
    struct ::stat status {};
    return statResult(::fstatat(directory, path, &status, flags), status, out);
  }
  int ftruncate(int fd, std::int64_t length) override { return ::ftruncate(fd, length); }
  // Returns the error number itself rather than -1 with errno, so callers test for nonzero, not
  // for a negative result.
  int posix_fallocate(int fd, std::int64_t offset, std::int64_t length) override {
    return ::posix_fallocate(fd, offset, length);
  }
  int link(const char* existing, const char* created) override { return ::link(existing, created); }
  int linkat(int fromDirectory, const char* existing, int toDirectory, const char* created,
             int flags) override {
    return ::linkat(fromDirectory, existing, toDirectory, created, flags);
  }
  int unlink(const char* path) override { return ::unlink(path); }
  int unlinkat(int directory, const char* path, int flags) override {
    return ::unlinkat(directory, path, flags);
  }
  int rename(const char* from, const char* to) override { return ::rename(from, to); }
  int mkdir(const char* path, int mode) override { return ::mkdir(path, static_cast<mode_t>(mode)); }
  int mkdirat(int directory, const char* path, int mode) override {
    return ::mkdirat(directory, path, static_cast<mode_t>(mode));
  }
  // Failure is MAP_FAILED, not a null pointer.
  void* mmap(void* address, std::uint64_t length, int protection, int flags, int fd,
             std::int64_t offset) override {
    return ::mmap(address, length, protection, flags, fd, offset);
  }
  int munmap(void* address, std::uint64_t length) override { return ::munmap(address, length); }
  int fsync(int fd) override { return ::fsync(fd); }
  int flock(int fd, int operation) override {
    // Exactly one lock mode has to remain once the non-blocking flag is taken off: LOCK_EX |
    // LOCK_NB passes, LOCK_SH | LOCK_EX gives EINVAL.
    const int mode = operation & ~LOCK_NB;
    if (mode != LOCK_SH && mode != LOCK_EX && mode != LOCK_UN) {
      errno = EINVAL;
      return -1;
    }
    int result;
    // A signal during a blocking wait restarts it. With LOCK_NB a lock held elsewhere fails with
    // EWOULDBLOCK, which ends the loop at once.
    do {
      result = ::flock(fd, operation);
    } while (result < 0 && errno == EINTR);
    return result;
  }
  int fchmod(int fd, int mode) override { return ::fchmod(fd, static_cast<mode_t>(mode)); }
  int setModifiedTime(int fd, std::int64_t modifiedNs) override {
    // The first entry is the access time, left as it is. For the second, 1'500'000'000 ns splits
    // into 1 s and 500'000'000 ns.
    const struct ::timespec times[2] = {
        {0, UTIME_OMIT},
        {static_cast<::time_t>(modifiedNs / 1000000000), static_cast<long>(modifiedNs % 1000000000)}};
    return ::futimens(fd, times);
  }
  std::int64_t getpid() override { return ::getpid(); }
};

// Null stands for the POSIX backend. The pointer is not owned: an installed backend must outlive
// every call that may still use it.
std::atomic<Backend*> installed{nullptr};

// Looked up anew on each call, so a swap takes effect from the next call on. The acquire pairs
// with the exchange in installBackend, making the new backend's construction visible to other
// threads.
Backend& current() {
  Backend* backend = installed.load(std::memory_order_acquire);
  return backend != nullptr ? *backend : posixBackend();
}

}  // namespace

// Built on first use, so it also works during the initialisation of other static objects.
Backend& posixBackend() {
  static PosixBackend backend;
  return backend;
}

// Passing null goes back to POSIX. The result is never null: with nothing installed it is the
// POSIX backend, so it can be handed back later to restore the earlier state.
Backend* installBackend(Backend* backend) {
  Backend* previous = installed.exchange(backend, std::memory_order_acq_rel);
  return previous != nullptr ? previous : &posixBackend();
}

// Starts writing all files before waiting for any, so their transfers can overlap. The result
// matches fds by position, 0 meaning flushed: if the second of three fails, it is {0, EIO, 0} or
// whichever errno was set.
std::vector<int> fsyncEach(const std::vector<int>& fds) {
  // With a single file there is nothing to overlap; its flush starts the writing itself.
  if (fds.size() > 1) {
    for (const int fd : fds) {
      // Only a hint: a file whose writing could not be started is still flushed below.
      (void)current().startWriteback(fd);
    }
  }
  std::vector<int> errors(fds.size(), 0);
  for (std::size_t i = 0; i < fds.size(); ++i) {
    // Goes through the dispatching fsync of this namespace, so an installed backend sees it. A
    // failure does not stop the files after it.
    if (fsync(fds[i]) != 0) {
      // Zero means success in the result, so a failure that left errno at 0 must be given another
      // value.
      errors[i] = errno != 0 ? errno : EIO;
    }
  }
  return errors;
}

int startWriteback(int fd) {
  return current().startWriteback(fd);
}

int open(const PathArg& path, int flags, int mode) {
  return current().open(path.c_str(), flags, mode);
}
int openat(int directory, const PathArg& path, int flags, int mode) {
  return current().openat(directory, path.c_str(), flags, mode);
}
int close(int fd) {
  return current().close(fd);
}
std::int64_t read(int fd, void* buffer, std::uint64_t count) {
  return current().read(fd, buffer, count);
}
std::int64_t write(int fd, const void* buffer, std::uint64_t count) {
  return current().write(fd, buffer, count);
}
std::int64_t pread(int fd, void* buffer, std::uint64_t count, std::int64_t offset) {
  return current().pread(fd, buffer, count, offset);
}
std::int64_t pwrite(int fd, const void* buffer, std::uint64_t count, std::int64_t offset) {
  return current().pwrite(fd, buffer, count, offset);
}
int fstat(int fd, Stat* out) {
  return current().fstat(fd, out);
}
int lstat(const PathArg& path, Stat* out) {
  return current().lstat(path.c_str(), out);
}
int fstatat(int directory, const PathArg& path, Stat* out, int flags) {
  return current().fstatat(directory, path.c_str(), out, flags);
}
int ftruncate(int fd, std::int64_t length) {
  return current().ftruncate(fd, length);
}
int posix_fallocate(int fd, std::int64_t offset, std::int64_t length) {
  return current().posix_fallocate(fd, offset, length);
}
int link(const PathArg& existing, const PathArg& created) {
  return current().link(existing.c_str(), created.c_str());
}
int linkat(int fromDirectory, const PathArg& existing, int toDirectory, const PathArg& created, int flags) {
  return current().linkat(fromDirectory, existing.c_str(), toDirectory, created.c_str(), flags);
}
int unlink(const PathArg& path) {
  return current().unlink(path.c_str());
}
int unlinkat(int directory, const PathArg& path, int flags) {
  return current().unlinkat(directory, path.c_str(), flags);
}
int rename(const PathArg& from, const PathArg& to) {
  return current().rename(from.c_str(), to.c_str());
}
int mkdir(const PathArg& path, int mode) {
  return current().mkdir(path.c_str(), mode);
}
int mkdirat(int directory, const PathArg& path, int mode) {
  return current().mkdirat(directory, path.c_str(), mode);
}
void* mmap(void* address, std::uint64_t length, int protection, int flags, int fd, std::int64_t offset) {
  return current().mmap(address, length, protection, flags, fd, offset);
}
int munmap(void* address, std::uint64_t length) {
  return current().munmap(address, length);
}
int fsync(int fd) {
  return current().fsync(fd);
}
int flock(int fd, int operation) {
  return current().flock(fd, operation);
}
int fchmod(int fd, int mode) {
  return current().fchmod(fd, mode);
}
int setModifiedTime(int fd, std::int64_t modifiedNs) {
  return current().setModifiedTime(fd, modifiedNs);
}

// Applies to a backend that does not override it: the call fails with ENOSYS instead of pretending
// the time was set.
int Backend::setModifiedTime(int, std::int64_t) {
  errno = ENOSYS;
  return -1;
}
// Succeeds without doing anything, since starting the writing early is optional.
int Backend::startWriteback(int) {
  return 0;
}
std::int64_t getpid() {
  return current().getpid();
}

// Rewrites the template in place and opens the file it then names, so the buffer must be writable
// and holds the created name on success. It opens through the dispatch, so an installed backend
// sees the creation too.
int mkostemp(char* pathTemplate, int flags) {
  static constexpr char alphabet[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  // A null template counts as length 0 and fails with EINVAL like one that is too short.
  const std::size_t length = pathTemplate != nullptr ? std::strlen(pathTemplate) : 0;
  if (length < 6 || std::strcmp(pathTemplate + length - 6, "XXXXXX") != 0) {
    errno = EINVAL;
    return -1;
  }
  // Of the caller's flags only O_CLOEXEC is kept. O_EXCL makes the open fail when the name exists,
  // so a file already there is never opened.
  const int openFlags = O_RDWR | O_CREAT | O_EXCL | (flags & O_CLOEXEC);
  for (int attempt = 0; attempt < 128; ++attempt) {
    std::uint8_t random[6];
    if (!crypto::secureRandomBytes(random, sizeof random)) {
      errno = EIO;
      return -1;
    }
    for (std::size_t i = 0; i < 6; ++i) {
      // Replaces just the last six characters: in a template of length 10 these are positions 4 to
      // 9.
      pathTemplate[length - 6 + i] = alphabet[random[i] % 62];
    }
    const int fd = sys::open(pathTemplate, openFlags, 0600);
    // Only a name already taken is worth another try; any other error goes to the caller with its
    // errno.
    if (fd >= 0 || errno != EEXIST) {
      return fd;
    }
  }
  errno = EEXIST;
  return -1;
}

int mkstemp(char* pathTemplate) {
  return mkostemp(pathTemplate, 0);
}

bool syncDirectory(const PathArg& directory) {
  const int fd = sys::open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  // EINVAL and ENOTSUP come from file systems that cannot flush a directory, and count as done.
  // errno has to be read here, before close can change it.
  const bool synced = sys::fsync(fd) == 0 || errno == EINVAL || errno == ENOTSUP;
  sys::close(fd);
  return synced;
}

// Writes a temporary file beside the target, flushes it and renames it over the target, so a
// reader sees the old content or the new, not a part. The same directory keeps the rename within
// one file system. The new file has the temporary's owner-only mode, not that of the file it
// replaces.
DurableWrite writeFileDurably(const std::filesystem::path& path, std::string_view bytes) {
  std::string temporary = path.string() + ".XXXXXX";
  const int fd = sys::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    return DurableWrite::NotWritten;
  }
  bool written = true;
  for (std::size_t done = 0; written && done < bytes.size();) {
    const std::int64_t n = sys::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) {
      continue;
    }
    written = n > 0;
    // A write that returns 0 counts as a failure, which ends the loop instead of repeating it
    // forever. Empty content skips the loop and still yields an empty, flushed file.
    done += written ? static_cast<std::size_t>(n) : 0;
  }
  // Must come before the rename; otherwise a power loss could leave the final name on content that
  // had not reached the disk.
  written = written && sys::fsync(fd) == 0;
  // close stands first so that it runs even after a failed write, and its own error counts too.
  written = sys::close(fd) == 0 && written;
  if (!written || sys::rename(temporary, path) != 0) {
    // The target still has its previous content here; only the temporary file is removed.
    sys::unlink(temporary);
    return DurableWrite::NotWritten;
  }
  // A bare name such as "plan.txt" has an empty parent, which stands for the current directory.
  const std::filesystem::path parent = path.parent_path();
  // By now the new content is in place under its name. RenamedUnflushed tells the caller that a
  // power loss may still undo the rename.
  return syncDirectory(parent.empty() ? std::filesystem::path(".") : parent) ? DurableWrite::Written
                                                                             : DurableWrite::RenamedUnflushed;
}

}  // namespace velto::zofta::sys
