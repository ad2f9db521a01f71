#include "replacing_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace velto::epanet {

namespace {

// Old bytes up to this size are held in memory while the new ones are copied or written over
// them, so that no room on the disk is needed for them; a larger file's go to a file of their own
// (and a larger file a run makes again is renamed over rather than copied over).
constexpr off_t kHeldBytes = off_t{16} << 20;

// As many links as the system follows on one path before it calls the path a loop.
constexpr int kMaxLinks = 40;

// Follows the links of the path's last part (the system follows those of its folders), as an
// open would; false on a loop or a link that cannot be read. A name that does not exist ends it:
// a link that points nowhere makes the file it names.
bool followLinks(std::string& path) {
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
      return errno == ENOENT;
    if (!S_ISLNK(st.st_mode))
      return true;
    std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4095) + 1, '\0');
    const ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
    if (n <= 0)
      return false;
    link.resize(static_cast<std::size_t>(n));
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();
    path = link.front() == '/' || folder.empty() ? link : (folder / link).string();
  }
  errno = ELOOP;
  return false;
}

// A name of its own for a file beside the target: short, whatever the target's name, so that
// any name the system takes can be replaced.
void nameOfOwn(char (&name)[32], unsigned attempt) {
  const auto clock = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
  const std::uint64_t tag =
      (clock ^ (static_cast<std::uint64_t>(::getpid()) << 24)) + attempt * 0x9E3779B97F4A7C15u;
  std::snprintf(name, sizeof name, ".velto-%010llx", static_cast<unsigned long long>(tag & 0xFFFFFFFFFFu));
}

// Creates a file of its own in `dir` with `mode`; -1 when none can be made. Where the system
// allows, the file has no name until it is put in place (`name` stays empty), so that a program
// that ends before leaves nothing.
int createIn(int dir, mode_t mode, char (&name)[32], int access = O_WRONLY) {
  name[0] = '\0';
#if defined(O_TMPFILE)
  if (::access("/proc/self/fd", X_OK) == 0) {
    const int fd = ::openat(dir, ".", O_TMPFILE | access | O_CLOEXEC, mode);
    if (fd >= 0)
      return fd;
  }
#endif
  for (unsigned attempt = 0; attempt < 64; ++attempt) {
    nameOfOwn(name, attempt);
    const int fd = ::openat(dir, name, access | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0)
      return fd;
    if (errno != EEXIST)
      break;
  }
  name[0] = '\0';
  return -1;
}

// The names of a file's extended attributes (its ACL among them), each ending in a zero; empty
// where the file system keeps none. False when they cannot be read.
bool attributeNames(int fd, std::vector<char>& names) {
  for (;;) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) {
      names.clear();
      return errno == ENOTSUP;
    }
    names.resize(static_cast<std::size_t>(size));
    const ssize_t got = size == 0 ? 0 : ::flistxattr(fd, names.data(), names.size());
    if (got >= 0) {
      names.resize(static_cast<std::size_t>(got));
      return true;
    }
    if (errno != ERANGE)
      return false;
  }
}

bool hasName(const std::vector<char>& names, const char* name) {
  for (std::size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1)
    if (std::strcmp(names.data() + at, name) == 0)
      return true;
  return false;
}

// Gives `to` the extended attributes of `from`, and only those.
bool copyAttributes(int from, int to) {
  std::vector<char> names, own, value;
  if (!attributeNames(from, names) || !attributeNames(to, own))
    return false;
  for (std::size_t at = 0; at < names.size(); at += std::strlen(names.data() + at) + 1) {
    const char* name = names.data() + at;
    ssize_t size = ::fgetxattr(from, name, nullptr, 0);
    if (size < 0)
      return false;
    value.resize(static_cast<std::size_t>(size));
    size = size == 0 ? 0 : ::fgetxattr(from, name, value.data(), value.size());
    if (size < 0 || ::fsetxattr(to, name, value.data(), static_cast<std::size_t>(size), 0) != 0)
      return false;
  }
  for (std::size_t at = 0; at < own.size(); at += std::strlen(own.data() + at) + 1)
    if (!hasName(names, own.data() + at) && ::fremovexattr(to, own.data() + at) != 0)
      return false;
  return true;
}

// Gives the new file `fd` the old file's owner, group, mode, ACL and extended attributes; false
// when it cannot carry all of them.
bool carryOver(int fd, int old, const struct stat& was) {
  struct stat now {};
  if (::fstat(fd, &now) != 0)
    return false;
  // The owner first: a change of owner clears the set-id bits the mode then gives back.
  if ((now.st_uid != was.st_uid || now.st_gid != was.st_gid) && ::fchown(fd, was.st_uid, was.st_gid) != 0)
    return false;
  if (::fchmod(fd, was.st_mode & 07777) != 0 || !copyAttributes(old, fd) || ::fstat(fd, &now) != 0)
    return false;
  return now.st_uid == was.st_uid && now.st_gid == was.st_gid &&
         (now.st_mode & 07777) == (was.st_mode & 07777);
}

// Copies `size` bytes from the start of `from` to the start of `to`.
bool copyBytes(int from, int to, off_t size) {
  off_t in = 0, out = 0;
  while (in < size) {
    const ssize_t n = ::copy_file_range(from, &in, to, &out, static_cast<std::size_t>(size - in), 0);
    if (n > 0)
      continue;
    if (n == 0)
      return false;
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
      return false;
    char chunk[16384];
    while (in < size) {
      const ssize_t got = ::pread(from, chunk, sizeof chunk, in);
      if (got <= 0)
        return false;
      for (ssize_t done = 0; done < got;) {
        const ssize_t put = ::pwrite(to, chunk + done, static_cast<std::size_t>(got - done), out);
        if (put <= 0)
          return false;
        done += put;
        out += put;
      }
      in += got;
    }
  }
  return true;
}

// A copy of the old bytes of `old`, in a file without a name (beside it where the folder
// allows, else in the folder of temporary files); -1 when none can be made.
int backupOf(int old, int dir, off_t size) {
  int fd = -1;
#if defined(O_TMPFILE)
  fd = ::openat(dir, ".", O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd < 0)
    fd = ::open(P_tmpdir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
#endif
  if (fd < 0) {
    char name[] = P_tmpdir "/.velto-XXXXXX";
    fd = ::mkostemp(name, O_CLOEXEC);
    if (fd >= 0)
      ::unlink(name);
  }
  if (fd >= 0 && !copyBytes(old, fd, size)) {
    ::close(fd);
    fd = -1;
  }
  return fd;
}

// Moves `size` bytes between `bytes` and the start of `fd` by `io` (pread or pwrite), as far as
// it takes.
template <typename Io, typename Byte>
bool wholeAt(Io io, int fd, Byte* bytes, off_t size) {
  for (off_t done = 0; done < size;) {
    const ssize_t n = io(fd, bytes + done, static_cast<std::size_t>(size - done), done);
    if (n <= 0)
      return false;
    done += n;
  }
  return true;
}

// A file just made beside the target, removed again unless released (an allocation that fails
// while it is given the old file's attributes included).
struct NewFile {
  NewFile(int dir, char (&name)[32], int made) : dir(dir), name(name), fd(made) {}
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile() {
    if (fd < 0)
      return;
    ::close(fd);
    if (name[0] != '\0')
      ::unlinkat(dir, name, 0);
    name[0] = '\0';
  }
  int release() { return std::exchange(fd, -1); }
  int dir;
  char (&name)[32];
  int fd;
};

void closeFd(int& fd) {
  if (fd >= 0)
    ::close(fd);
  fd = -1;
}

}  // namespace

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept {
  *this = std::move(other);
}

ReplacingFile& ReplacingFile::operator=(ReplacingFile&& other) noexcept {
  if (this != &other) {
    discard();
    file_ = std::exchange(other.file_, nullptr);
    target_ = std::move(other.target_);
    dir_ = std::exchange(other.dir_, -1);
    backup_ = std::exchange(other.backup_, -1);
    oldSize_ = other.oldSize_;
    held_ = std::move(other.held_);
    kept_ = std::exchange(other.kept_, false);
    keptFd_ = std::exchange(other.keptFd_, -1);
    std::memcpy(name_, other.name_, sizeof name_);
    other.name_[0] = '\0';
    targetName_ = std::move(other.targetName_);
    mode_ = other.mode_;
    replacement_ = other.replacement_;
    published_ = other.published_;
    failed_ = other.failed_;
  }
  return *this;
}

ReplacingFile::~ReplacingFile() {
  discard();
}

bool ReplacingFile::open(const std::string& target, Replacement replacement) {
  discard();
  if (target.empty())
    return false;
  replacement_ = replacement;
  failed_ = false;
  published_ = false;
  target_ = target;
  int fd = -1;
  struct stat was {};
  const bool exists = ::stat(target.c_str(), &was) == 0;
  if (!exists && errno == ELOOP)
    return false;
  if (exists && !S_ISREG(was.st_mode)) {
    // A device or a pipe (/dev/null, a FIFO a program reads) is written where it is: renaming a
    // file over it would replace the device itself.
    mode_ = Mode::kDevice;
    published_ = true;
    fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  } else {
    if (!followLinks(target_))
      return false;
    const std::filesystem::path path(target_);
    targetName_ = path.filename().string();
    if (targetName_.empty() || targetName_ == "." || targetName_ == "..")
      return false;
    const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
    dir_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir_ < 0)
      dir_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (dir_ < 0)
      return false;
    // The caller's right to write the file itself decides, as it does for an open.
    int old = ::openat(dir_, targetName_.c_str(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    const bool readable = old >= 0 || errno != EACCES;
    if (!readable)
      old = ::openat(dir_, targetName_.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
    if (old < 0) {
      if (errno != ENOENT) {
        discard();
        return false;
      }
      mode_ = Mode::kBeside;
      fd = createIn(dir_, 0666, name_);
      fresh_ = true;
    } else {
      keptFd_ = old;
      if (::fstat(old, &was) != 0 || !S_ISREG(was.st_mode)) {
        discard();
        return false;
      }
      oldSize_ = was.st_size;
      if (replacement == Replacement::kCopiedOver && readable && was.st_size <= kHeldBytes &&
          keepOldBytes(old)) {
        // Written beside and copied over the old bytes, held meanwhile: the file stays the same
        // file (its owner, links and attributes with it), and the copy costs less than a rename.
        NewFile copy(dir_, name_, createIn(dir_, 0600, name_, O_RDWR));
        if (copy.fd >= 0 && name_[0] != '\0')
          ::unlinkat(dir_, name_, 0);  // never put in place by its name
        name_[0] = '\0';
        if (copy.fd >= 0) {
          mode_ = Mode::kCopy;
          return openStream(copy.release());
        }
        dropOldBytes();
      }
      // A new file is made with no more access than the old one gives, and the old one's
      // owner, group and mode only then.
      if (was.st_nlink == 1) {
        NewFile beside(dir_, name_, createIn(dir_, was.st_mode & 0600, name_));
        if (beside.fd >= 0 && carryOver(beside.fd, old, was))
          fd = beside.release();
      }
      if (fd >= 0) {
        mode_ = Mode::kBeside;
        closeFd(keptFd_);
      } else if (readable) {
        // Written in place, the old bytes kept aside until the new ones are complete.
        mode_ = Mode::kInPlace;
        fd = keepOldBytes(old) ? ::dup(old) : -1;
      }
    }
  }
  return openStream(fd);
}

bool ReplacingFile::openStream(int fd) {
  file_ = fd >= 0 ? ::fdopen(fd, "wb") : nullptr;
  if (file_ == nullptr) {
    if (fd >= 0)
      ::close(fd);
    discard();
    return false;
  }
  return true;
}

bool ReplacingFile::write(std::string_view bytes) {
  if (file_ == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
    failed_ = true;
  return !failed_;
}

bool ReplacingFile::flush() {
  if (std::fflush(file_) != 0 || std::ferror(file_) != 0)
    failed_ = true;
  return !failed_;
}

bool ReplacingFile::giveName(int fd) {
  if (name_[0] != '\0' || published_)
    return true;
  char self[48];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  // A file with no name for a target that did not exist takes the target's name itself: that
  // puts it in place.
  if (std::exchange(fresh_, false)) {
    if (::linkat(AT_FDCWD, self, dir_, targetName_.c_str(), AT_SYMLINK_FOLLOW) == 0) {
      published_ = true;
      return true;
    }
    if (errno != EEXIST) {
      failed_ = true;
      return false;
    }
  }
  for (unsigned attempt = 0; attempt < 64; ++attempt) {
    nameOfOwn(name_, attempt);
    if (::linkat(AT_FDCWD, self, dir_, name_, AT_SYMLINK_FOLLOW) == 0)
      return true;
    if (errno != EEXIST)
      break;
  }
  name_[0] = '\0';
  failed_ = true;
  return false;
}

bool ReplacingFile::syncFile() {
  if (replacement_ == Replacement::kRenamedOnDisk && ::fsync(::fileno(file_)) != 0)
    failed_ = true;
  return !failed_;
}

// Nothing here allocates: once the file is in place, the write has succeeded. `fd` is the
// target's descriptor when it is written in place; what was written up to its offset is the file.
bool ReplacingFile::putInPlace(int fd) {
  const bool onDisk = replacement_ == Replacement::kRenamedOnDisk;
  if (mode_ == Mode::kCopy && !stillTheTarget(fd))
    return false;
  if (mode_ == Mode::kCopy) {
    // What was written over the old bytes, then cut to its length; the old bytes are put back
    // as far as the copy went when any of it fails.
    const off_t length = ::lseek(fd, 0, SEEK_CUR);
    if (length < 0 || !copyBytes(fd, keptFd_, length) || ::ftruncate(keptFd_, length) != 0) {
      failed_ = true;
      restore(length < 0 ? oldSize_ : length);
      return false;
    }
    dropOldBytes();
    published_ = true;
    // Writes after this go to the file itself, at its end.
    if (file_ != nullptr &&
        (::lseek(keptFd_, length, SEEK_SET) != length || ::dup2(keptFd_, ::fileno(file_)) < 0))
      failed_ = true;
    return !failed_;
  }
  if (mode_ == Mode::kInPlace) {
    const off_t length = ::lseek(fd, 0, SEEK_CUR);
    if (length < 0 || ::ftruncate(fd, length) != 0 || (onDisk && ::fsync(fd) != 0)) {
      failed_ = true;
      return false;
    }
    dropOldBytes();
  } else {
    if (!giveName(fd) || (!published_ && ::renameat(dir_, name_, dir_, targetName_.c_str()) != 0)) {
      failed_ = true;
      return false;
    }
    name_[0] = '\0';
    if (onDisk)
      (void)::fsync(dir_);  // the new name lasts once its folder is on disk too
  }
  published_ = true;
  return true;
}

// Whether the file opened as the target is still the one of its name. One that was replaced or
// removed meanwhile (a long run's report an editor saved over) is not written: the new file
// then takes the name as a new file does, with the old one's mode, and is `fd` from then on.
bool ReplacingFile::stillTheTarget(int fd) {
  struct stat now {
  }, kept{};
  const bool named = ::fstatat(dir_, targetName_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
  if (::fstat(keptFd_, &kept) != 0) {
    failed_ = true;
    return false;
  }
  if (named && now.st_dev == kept.st_dev && now.st_ino == kept.st_ino)
    return true;
  if (::fchmod(fd, kept.st_mode & 07777) != 0) {
    failed_ = true;
    return false;
  }
  dropOldBytes();
  mode_ = Mode::kBeside;
  fresh_ = !named;
  return true;
}

bool ReplacingFile::publish() {
  if (file_ == nullptr || !flush())
    return false;
  return published_ || (syncFile() && putInPlace(::fileno(file_)));
}

bool ReplacingFile::commit() {
  if (file_ == nullptr)
    return false;
  // A file without a name takes one before it is closed, or it would be gone (a new target's
  // own name, which puts it in place).
  const bool wasPublished = published_;
  if (flush() && !published_ && mode_ == Mode::kBeside && syncFile())
    giveName(::fileno(file_));
  // A close that fails may have lost what was written: the file waits for it. A file written in
  // place is then cut to its new length through the descriptor kept for it, which shares the
  // stream's offset; a copy is made from a descriptor of its own, kept past the close.
  const bool copied = mode_ == Mode::kCopy && !published_;
  const int written = copied ? ::dup(::fileno(file_)) : keptFd_;
  if (copied && written < 0)
    failed_ = true;
  if (std::fclose(std::exchange(file_, nullptr)) != 0)
    failed_ = true;
  if (!failed_ && !published_)
    putInPlace(written);
  else if (!failed_ && !wasPublished && replacement_ == Replacement::kRenamedOnDisk)
    (void)::fsync(dir_);
  // A new file that took the target's name before a close that failed goes again, as the target
  // was not there.
  if (failed_ && !wasPublished && published_ && mode_ == Mode::kBeside)
    ::unlinkat(dir_, targetName_.c_str(), 0);
  if (copied && written >= 0)
    ::close(written);
  const bool done = !failed_;
  discard();
  return done;
}

bool ReplacingFile::keepOldBytes(int old) {
  if (oldSize_ <= kHeldBytes) {
    held_.resize(static_cast<std::size_t>(oldSize_));
    kept_ = wholeAt(::pread, old, held_.data(), oldSize_);
  } else {
    backup_ = backupOf(old, dir_, oldSize_);
    kept_ = backup_ >= 0;
  }
  return kept_;
}

void ReplacingFile::dropOldBytes() {
  kept_ = false;
  std::string().swap(held_);
  closeFd(backup_);
}

// Puts back the old bytes as far as the new ones reached (beyond, nothing was written over them:
// under a file size limit, nothing could be), and the old length.
void ReplacingFile::restore(off_t reached) {
  if (!kept_ || keptFd_ < 0)
    return;
  const off_t length = reached < 0 ? oldSize_ : std::min(reached, oldSize_);
  if (backup_ >= 0)
    (void)copyBytes(backup_, keptFd_, length);
  else
    (void)wholeAt(::pwrite, keptFd_, held_.data(), length);
  (void)::ftruncate(keptFd_, oldSize_);
}

void ReplacingFile::discard() {
  if (file_ != nullptr)
    std::fclose(std::exchange(file_, nullptr));
  if (!published_) {
    if (mode_ == Mode::kInPlace)
      restore(::lseek(keptFd_, 0, SEEK_CUR));
    if (name_[0] != '\0' && dir_ >= 0)
      ::unlinkat(dir_, name_, 0);
  }
  closeAll();
}

void ReplacingFile::closeAll() {
  name_[0] = '\0';
  closeFd(dir_);
  dropOldBytes();
  closeFd(keptFd_);
  mode_ = Mode::kBeside;
  published_ = false;
  fresh_ = false;
}

}  // namespace velto::epanet
