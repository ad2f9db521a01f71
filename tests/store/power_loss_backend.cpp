/*
 * Forwards file calls to the POSIX backend while keeping an undo log of directory changes and, per
 * inode, a list of data operations not yet synced. A descriptor opened by path below the root is
 * registered in `open_`; writes and truncations through it append to its inode's pending list, and
 * a successful fsync makes the current content the new baseline and empties that list. Mutating
 * calls pass through `powered`, which counts them and switches the power off at the chosen one,
 * while the others ask `offline` without counting. `losePower` first undoes the tail of the
 * directory log, then rebuilds each affected file from baseline plus surviving operations, and
 * last resets the counters.
 */
#include "power_loss_backend.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <stdexcept>

namespace velto::zofta::test {
namespace fs = std::filesystem;

namespace {

sys::Backend& real() {
  return sys::posixBackend();
}

// The whole content of an open file, also of one opened write-only.
std::string readAll(int fd) {
  // Opening the /proc entry gives a second, read-only open of the same inode. It works even when
  // the file has since been renamed or unlinked, and it leaves the caller's file position alone.
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  const int reader = ::open(self.c_str(), O_RDONLY | O_CLOEXEC);
  struct ::stat status {};
  if (reader < 0 || ::fstat(reader, &status) != 0) {
    throw std::runtime_error("power loss backend: cannot read back a file");
  }
  std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t got = ::pread(reader, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done));
    // A return of 0 counts as a failure too: if the file became shorter after the fstat, the loop
    // would otherwise never reach the expected size.
    if (got <= 0) {
      ::close(reader);
      throw std::runtime_error("power loss backend: pread failed");
    }
    done += static_cast<std::size_t>(got);
  }
  ::close(reader);
  return bytes;
}

// Replays one write on an in-memory image of the file. A write past the end fills the gap with
// zeros, as a sparse file reads: "ab" with "xy" at offset 4 becomes six bytes, a, b, two zeros, x,
// y.
void apply(std::string& content, const std::string& bytes, std::uint64_t offset) {
  if (content.size() < offset + bytes.size()) {
    content.resize(static_cast<std::size_t>(offset + bytes.size()), '\0');
  }
  std::copy(bytes.begin(), bytes.end(), content.begin() + static_cast<std::ptrdiff_t>(offset));
}

bool nameExists(const fs::path& path) {
  struct ::stat status {};
  // lstat does not follow links, so a dangling symbolic link still counts as an existing name.
  return ::lstat(path.c_str(), &status) == 0;
}

}  // namespace

PowerLossBackend::PowerLossBackend(fs::path root, fs::path shadow)
    : root_(std::move(root)), shadow_(std::move(shadow)) {
  fs::create_directories(shadow_);
}

// Asks for the power state without counting a call, so reads and untracked operations do not shift
// the point at which the cut happens.
bool PowerLossBackend::offline() const {
  if (off_) {
    errno = EIO;
  }
  return off_;
}

bool PowerLossBackend::powered() {
  if (!off_) {
    ++calls_;
    // With `cutAt_` 3 and `calls_` starting at 0, calls 1 and 2 pass and the third fails before it
    // reaches the disk. Once the power is off the counter stands still, so it includes the failing
    // call but none after it.
    if (cutAt_ != 0 && calls_ >= cutAt_) {
      off_ = true;
    }
  }
  if (off_) {
    errno = EIO;
    return false;
  }
  return true;
}

// Compares text only and resolves no symbolic links. The root is used as given, so it has to be
// absolute and without a trailing slash. The root itself counts as below, which lets an fsync of
// that directory be tracked.
bool PowerLossBackend::below(const fs::path& path) const {
  const std::string text = fs::absolute(path).lexically_normal().string();
  const std::string base = root_.lexically_normal().string();
  // The character after the prefix must be a slash: with root /tmp/db, /tmp/db/x matches but
  // /tmp/db2 does not.
  return text.compare(0, base.size(), base) == 0 && (text.size() == base.size() || text[base.size()] == '/');
}

// Must run before the real write or truncation: the first call for an inode reads the file and
// takes that content as durable. Afterwards the new data would be in the baseline and could not be
// lost. Throws for a descriptor missing from `open_`.
PowerLossBackend::FileState& PowerLossBackend::track(int fd) {
  const Open& open = open_.at(fd);
  auto [it, inserted] = files_.try_emplace(open.inode);
  if (inserted) {
    it->second.durable = readAll(fd);
  }
  return it->second;
}

// Keeps the inode alive under a second name with a hard link, which is why the shadow directory
// has to be on the same file system. Returns nothing when the name does not exist. The number in
// the backup name only counts up, also across `losePower`, so names do not collide within one
// object.
std::optional<fs::path> PowerLossBackend::backupOf(const fs::path& path) {
  if (!nameExists(path)) {
    return std::nullopt;
  }
  const fs::path backup = shadow_ / ("backup-" + std::to_string(backups_++));
  if (::link(path.c_str(), backup.c_str()) != 0) {
    throw std::runtime_error("power loss backend: cannot keep a copy of " + path.string());
  }
  return backup;
}

// Files the change under the parent directory of `to`. That path is normalized the same way as the
// path stored by `open`, because fsync finds the entries of a directory by comparing the two for
// equality.
void PowerLossBackend::recordDir(DirKind kind, const fs::path& from, const fs::path& to,
                                 std::optional<fs::path> backup) {
  dirOps_.push_back(
      DirOp{kind, fs::absolute(to).parent_path().lexically_normal(), from, to, std::move(backup)});
}

int PowerLossBackend::open(const char* path, int flags, int mode) {
  const bool tracked = below(path);
  // Has to be decided before the real open, since afterwards the name exists in either case. Only
  // an open that makes a new name below the root counts as a mutating call.
  const bool creates = (flags & O_CREAT) != 0 && !nameExists(path);
  if (tracked && creates && !powered()) {
    return -1;
  }
  if (offline()) {
    return -1;
  }
  const int fd = real().open(path, flags, mode);
  if (fd >= 0 && tracked) {
    struct ::stat status {};
    ::fstat(fd, &status);
    // Assignment replaces whatever was stored for this descriptor number, since the system hands
    // out numbers again.
    open_[fd] =
        Open{{status.st_dev, status.st_ino}, S_ISDIR(status.st_mode), fs::absolute(path).lexically_normal()};
    if (creates) {
      recordDir(DirKind::Create, {}, path, std::nullopt);
    }
  }
  return fd;
}

// The descriptor returned here is not entered in `open_`, so writes, truncations and syncs through
// it are forwarded without being recorded.
int PowerLossBackend::openat(int directory, const char* path, int flags, int mode) {
  if (offline()) {
    return -1;
  }
  return real().openat(directory, path, flags, mode);
}

int PowerLossBackend::close(int fd) {
  // Only the descriptor is forgotten. Pending writes are kept by inode in `files_`, so they
  // outlive the close and can still be lost.
  open_.erase(fd);
  return real().close(fd);
}

std::int64_t PowerLossBackend::read(int fd, void* buffer, std::uint64_t count) {
  if (offline()) {
    return -1;
  }
  return real().read(fd, buffer, count);
}

std::int64_t PowerLossBackend::write(int fd, const void* buffer, std::uint64_t count) {
  if (open_.count(fd) != 0) {
    // Positional writes are all the store makes; a streaming write is tracked at its position.
    const off_t at = ::lseek(fd, 0, SEEK_CUR);
    // This calls the member function, so the write is counted and recorded like a positional one.
    // pwrite does not move the file position, hence the seek that follows.
    const std::int64_t written = pwrite(fd, buffer, count, at);
    if (written > 0) {
      ::lseek(fd, at + written, SEEK_SET);
    }
    return written;
  }
  if (offline()) {
    return -1;
  }
  return real().write(fd, buffer, count);
}

std::int64_t PowerLossBackend::pread(int fd, void* buffer, std::uint64_t count, std::int64_t offset) {
  if (offline()) {
    return -1;
  }
  return real().pread(fd, buffer, count, offset);
}

std::int64_t PowerLossBackend::pwrite(int fd, const void* buffer, std::uint64_t count, std::int64_t offset) {
  if (open_.count(fd) == 0) {
    if (off_) {
      errno = EIO;
      return -1;
    }
    return real().pwrite(fd, buffer, count, offset);
  }
  if (!powered()) {
    return -1;
  }
  // The baseline is taken before the bytes reach the file.
  FileState& state = track(fd);
  const std::int64_t written = real().pwrite(fd, buffer, count, offset);
  // After a short write only the bytes that really arrived are logged; a failed one logs nothing.
  if (written > 0) {
    state.pending.push_back(
        DataOp{false, static_cast<std::uint64_t>(offset),
               std::string(static_cast<const char*>(buffer), static_cast<std::size_t>(written))});
  }
  return written;
}

int PowerLossBackend::fstat(int fd, sys::Stat* out) {
  if (offline()) {
    return -1;
  }
  return real().fstat(fd, out);
}

int PowerLossBackend::lstat(const char* path, sys::Stat* out) {
  if (offline()) {
    return -1;
  }
  return real().lstat(path, out);
}

int PowerLossBackend::fstatat(int directory, const char* path, sys::Stat* out, int flags) {
  if (offline()) {
    return -1;
  }
  return real().fstatat(directory, path, out, flags);
}

int PowerLossBackend::ftruncate(int fd, std::int64_t length) {
  if (open_.count(fd) != 0) {
    if (!powered()) {
      return -1;
    }
    FileState& state = track(fd);
    const int result = real().ftruncate(fd, length);
    if (result == 0) {
      // For a truncation the offset field carries the new length.
      state.pending.push_back(DataOp{true, static_cast<std::uint64_t>(length), {}});
    }
    return result;
  }
  if (offline()) {
    return -1;
  }
  return real().ftruncate(fd, length);
}

int PowerLossBackend::posix_fallocate(int fd, std::int64_t offset, std::int64_t length) {
  if (off_) {
    // posix_fallocate reports its error as the return value and not through errno.
    return EIO;
  }
  return real().posix_fallocate(fd, offset, length);
}

int PowerLossBackend::link(const char* existing, const char* created) {
  if (below(created)) {
    if (!powered()) {
      return -1;
    }
    const int result = real().link(existing, created);
    if (result == 0) {
      recordDir(DirKind::Link, {}, created, std::nullopt);
    }
    return result;
  }
  if (offline()) {
    return -1;
  }
  return real().link(existing, created);
}

int PowerLossBackend::linkat(int fromDirectory, const char* existing, int toDirectory, const char* created,
                             int flags) {
  if (offline()) {
    return -1;
  }
  return real().linkat(fromDirectory, existing, toDirectory, created, flags);
}

int PowerLossBackend::unlink(const char* path) {
  if (below(path)) {
    if (!powered()) {
      return -1;
    }
    struct ::stat status {};
    const bool regular = ::lstat(path, &status) == 0 && S_ISREG(status.st_mode);
    // The extra link has to be made while the name still exists. Names that are not regular files
    // get no backup, so their removal is not undone. If the real unlink fails, the extra link is
    // dropped again.
    std::optional<fs::path> backup = regular ? backupOf(path) : std::nullopt;
    const int result = real().unlink(path);
    if (result == 0) {
      recordDir(DirKind::Unlink, {}, path, std::move(backup));
    } else if (backup) {
      ::unlink(backup->c_str());
    }
    return result;
  }
  if (offline()) {
    return -1;
  }
  return real().unlink(path);
}

int PowerLossBackend::unlinkat(int directory, const char* path, int flags) {
  if (offline()) {
    return -1;
  }
  return real().unlinkat(directory, path, flags);
}

int PowerLossBackend::rename(const char* from, const char* to) {
  if (below(to)) {
    if (!powered()) {
      return -1;
    }
    // Saves the file that the rename is about to replace; without it the old target could not be
    // brought back. Empty when the target name is new.
    std::optional<fs::path> backup = backupOf(to);
    const int result = real().rename(from, to);
    if (result == 0) {
      recordDir(DirKind::Rename, from, to, std::move(backup));
    } else if (backup) {
      ::unlink(backup->c_str());
    }
    return result;
  }
  if (offline()) {
    return -1;
  }
  return real().rename(from, to);
}

int PowerLossBackend::mkdir(const char* path, int mode) {
  if (offline()) {
    return -1;
  }
  // A new directory is neither counted nor logged, so it stays in place after a cut.
  return real().mkdir(path, mode);
}

int PowerLossBackend::mkdirat(int directory, const char* path, int mode) {
  if (offline()) {
    return -1;
  }
  return real().mkdirat(directory, path, mode);
}

void* PowerLossBackend::mmap(void* address, std::uint64_t length, int protection, int flags, int fd,
                             std::int64_t offset) {
  return real().mmap(address, length, protection, flags, fd, offset);
}

int PowerLossBackend::munmap(void* address, std::uint64_t length) {
  return real().munmap(address, length);
}

int PowerLossBackend::fsync(int fd) {
  const auto it = open_.find(fd);
  if (it == open_.end()) {
    if (off_) {
      errno = EIO;
      return -1;
    }
    return real().fsync(fd);
  }
  // The sync itself is a mutating call, so the cut can fall on it; then nothing it covers becomes
  // durable.
  if (!powered()) {
    return -1;
  }
  const int result = real().fsync(fd);
  if (result != 0) {
    return result;
  }
  if (it->second.directory) {
    const fs::path directory = it->second.path;
    // Drops the changes of this one directory and keeps the rest in their order, so entries of
    // other directories can still be undone.
    std::erase_if(dirOps_, [&](const DirOp& op) { return op.directory == directory; });
  } else {
    FileState& state = track(fd);
    state.durable = readAll(fd);
    state.pending.clear();
  }
  return 0;
}

int PowerLossBackend::flock(int fd, int operation) {
  // Unlocking works without power, so a workload can release its locks while it winds down.
  if (off_ && (operation & LOCK_UN) == 0) {
    errno = EIO;
    return -1;
  }
  return real().flock(fd, operation);
}

int PowerLossBackend::fchmod(int fd, int mode) {
  return real().fchmod(fd, mode);
}

std::int64_t PowerLossBackend::getpid() {
  return real().getpid();
}

void PowerLossBackend::losePower(Loss loss, std::mt19937& random) {
  // Directory changes: a prefix survives; the rest is undone, newest first.
  const std::size_t keptOps = random() % (dirOps_.size() + 1);
  for (std::size_t i = dirOps_.size(); i > keptOps; --i) {
    const DirOp& op = dirOps_[i - 1];
    switch (op.kind) {
      case DirKind::Create:
      case DirKind::Link:
        ::unlink(op.to.c_str());
        break;
      // The file moves back to its source name first, because link fails while the target name is
      // still taken.
      case DirKind::Rename:
        ::rename(op.to.c_str(), op.from.c_str());
        if (op.backup) {
          ::link(op.backup->c_str(), op.to.c_str());
        }
        break;
      case DirKind::Unlink:
        if (op.backup) {
          ::link(op.backup->c_str(), op.to.c_str());
        }
        break;
    }
  }
  dirOps_.clear();

  // File contents: what was durable plus what of the pending writes the disk happened to keep.
  std::map<Inode, fs::path> paths;
  // Names are collected after the undo, which may have moved or removed them. A file with several
  // links is stored under the first one found, and rewriting through that name reaches the shared
  // inode.
  for (const auto& entry : fs::recursive_directory_iterator(root_)) {
    struct ::stat status {};
    if (::lstat(entry.path().c_str(), &status) == 0 && S_ISREG(status.st_mode)) {
      paths.emplace(Inode{status.st_dev, status.st_ino}, entry.path());
    }
  }
  for (auto& [inode, state] : files_) {
    const auto where = paths.find(inode);
    // A file without a name has nothing to rewrite, and one without pending operations already
    // holds its durable content.
    if (where == paths.end() || state.pending.empty()) {
      continue;
    }
    std::string content = state.durable;
    const std::size_t count = state.pending.size();
    const std::size_t prefix = random() % (count + 1);
    for (std::size_t i = 0; i < count; ++i) {
      const DataOp& op = state.pending[i];
      bool keep = false;
      std::string bytes = op.bytes;
      switch (loss) {
        case Loss::Prefix:
          keep = i < prefix;
          break;
        case Loss::Subset:
          keep = random() % 2 == 0;
          break;
        case Loss::TornLast:
          // With three pending operations and a prefix of 1, the first survives whole, the second
          // is cut to a random length from zero to full, and the third is lost. A prefix of 3
          // keeps them all whole. A truncation at the cut is applied entirely.
          keep = i <= prefix;
          if (i == prefix && !op.truncate) {
            bytes.resize(random() % (bytes.size() + 1));
          }
          break;
      }
      if (!keep) {
        continue;
      }
      if (op.truncate) {
        content.resize(static_cast<std::size_t>(op.offset), '\0');
      } else {
        apply(content, bytes, op.offset);
      }
    }
    // Rewriting in place keeps the inode, so other hard links to the file see the same surviving
    // content.
    const int fd = ::open(where->second.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (fd < 0 || ::write(fd, content.data(), content.size()) != static_cast<ssize_t>(content.size())) {
      throw std::runtime_error("power loss backend: cannot rewrite " + where->second.string());
    }
    ::close(fd);
  }
  // What is on disk now is the starting point for the next round, and with `cutAt_` at 0 no cut
  // happens until one is set again.
  files_.clear();
  open_.clear();
  off_ = false;
  calls_ = 0;
  cutAt_ = 0;
}

}  // namespace velto::zofta::test
