#include <velto/files/replacing_file.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <linux/fs.h>
#include <linux/magic.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace velto::files {

namespace {

// Old bytes up to this size are held in memory while the new ones are copied over them, so that
// no room on the disk is needed for them; more go to a file of their own (and a larger report is
// renamed over rather than copied over).
constexpr off_t kHeldBytes = off_t{16} << 20;

// As many links as the system follows on one path before it calls the path a loop.
constexpr int kMaxLinks = 40;

// Whether the link at `path` is one of the system's own (/proc/self/fd/1, where /dev/stdout
// leads): it names a file some process holds open, which an open reaches even once its name is
// gone or renamed over, and what it reads as is no path to follow.
bool isOpenFileLink(const std::string& path) {
  const int fd = ::open(path.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0)
    return false;
  struct statfs fs {};
  const bool proc = ::fstatfs(fd, &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC;
  ::close(fd);
  return proc;
}

// Follows the links of the path's last part (the system follows those of its folders), as an
// open would; false on a loop or a link that cannot be read. A name that does not exist ends it:
// a link that points nowhere makes the file it names. `held` tells that a link led to a file a
// process holds open.
bool followLinks(std::string& path, bool& held) {
  held = false;
  for (int hop = 0; hop <= kMaxLinks; ++hop) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
      return errno == ENOENT;
    if (!S_ISLNK(st.st_mode))
      return true;
    if (isOpenFileLink(path)) {
      held = true;
      return true;
    }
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

// Gives `to` the inode flags of `from` (chattr's: no dump, no access time, ...); true where the
// file system keeps none.
bool copyFlags(int from, int to) {
  int want = 0, have = 0;
  if (::ioctl(from, FS_IOC_GETFLAGS, &want) != 0)
    return errno == ENOTTY || errno == ENOTSUP || errno == EINVAL;
  if (::ioctl(to, FS_IOC_GETFLAGS, &have) != 0)
    return false;
  if (have == want)
    return true;
  return ::ioctl(to, FS_IOC_SETFLAGS, &want) == 0 && ::ioctl(to, FS_IOC_GETFLAGS, &have) == 0 && have == want;
}

// Gives the new file `fd` the old file's owner, group, mode, ACL, extended attributes and inode
// flags; false when it cannot carry all of them.
bool carryOver(int fd, int old, const struct stat& was) {
  struct stat now {};
  if (::fstat(fd, &now) != 0)
    return false;
  // The owner first: a change of owner clears the set-id bits the mode then gives back.
  if ((now.st_uid != was.st_uid || now.st_gid != was.st_gid) && ::fchown(fd, was.st_uid, was.st_gid) != 0)
    return false;
  if (::fchmod(fd, was.st_mode & 07777) != 0 || !copyAttributes(old, fd) || !copyFlags(old, fd) ||
      ::fstat(fd, &now) != 0)
    return false;
  return now.st_uid == was.st_uid && now.st_gid == was.st_gid &&
         (now.st_mode & 07777) == (was.st_mode & 07777);
}

// Copies the bytes from `start` up to `size` of `from` to the same place in `to`.
bool copyBytes(int from, int to, off_t size, off_t start = 0) {
  off_t in = start, out = start;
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

// A file without a name for bytes of the writer's own: in `dir` where it allows, else in the
// folder of temporary files, but never for want of room in `dir`. -1 (errno set) when none can be
// made.
int anonymousFile(int dir) {
  char name[32];
  int fd = createIn(dir, 0600, name, O_RDWR);
  if (fd >= 0) {
    if (name[0] != '\0')
      ::unlinkat(dir, name, 0);
    return fd;
  }
  if (lacksRoom(errno))
    return -1;
#if defined(O_TMPFILE)
  fd = ::open(P_tmpdir, O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0)
    return fd;
#endif
  char path[] = P_tmpdir "/.velto-XXXXXX";
  fd = ::mkostemp(path, O_CLOEXEC);
  if (fd >= 0)
    ::unlink(path);
  return fd;
}

// A copy of the first `size` bytes of `old` in a file without a name; -1 when none can be made.
int backupOf(int old, int dir, off_t size) {
  int fd = anonymousFile(dir);
  if (fd >= 0 && !copyBytes(old, fd, size)) {
    const int error = errno;
    ::close(fd);
    errno = error;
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

// Whether the new bytes are flushed to the disk itself before they replace the old ones.
bool bytesOnDisk(Replacement replacement) {
  return replacement == Replacement::kRenamedOnDisk || replacement == Replacement::kRenamedBytesOnDisk;
}

void closeFd(int& fd) {
  if (fd >= 0)
    ::close(fd);
  fd = -1;
}

}  // namespace

bool lacksRoom(int error) {
  return error == ENOSPC || error == EDQUOT;
}

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept {
  *this = std::move(other);
}

ReplacingFile& ReplacingFile::operator=(ReplacingFile&& other) noexcept {
  if (this != &other) {
    discard();
    file_ = std::exchange(other.file_, nullptr);
    target_ = std::move(other.target_);
    dir_ = std::exchange(other.dir_, -1);
    kept_ = std::exchange(other.kept_, false);
    held_ = std::move(other.held_);
    backup_ = std::exchange(other.backup_, -1);
    oldSize_ = other.oldSize_;
    heldSize_ = other.heldSize_;
    keptFd_ = std::exchange(other.keptFd_, -1);
    std::memcpy(name_, other.name_, sizeof name_);
    other.name_[0] = '\0';
    targetName_ = std::move(other.targetName_);
    mode_ = std::exchange(other.mode_, Mode::kBeside);
    replacement_ = other.replacement_;
    published_ = std::exchange(other.published_, false);
    failed_ = other.failed_;
    fresh_ = std::exchange(other.fresh_, false);
    made_ = std::exchange(other.made_, false);
    refused_ = other.refused_;
    heldOpen_ = std::exchange(other.heldOpen_, false);
    blind_ = std::exchange(other.blind_, false);
    error_ = other.error_;
  }
  return *this;
}

ReplacingFile::~ReplacingFile() {
  discard();
}

bool ReplacingFile::fail(int error) {
  if (!failed_ || error_ == 0)
    error_ = error;
  failed_ = true;
  return false;
}

// The target cannot be written as an open would write it, or there is no room for the new file.
bool ReplacingFile::refuse(int error) {
  refused_ = !lacksRoom(error);
  fail(error);
  discard();
  return false;
}

bool ReplacingFile::open(const std::string& target, Replacement replacement) {
  discard();
  replacement_ = replacement;
  failed_ = false;
  refused_ = false;
  error_ = 0;
  published_ = false;
  target_ = target;
  if (target.empty())
    return refuse(ENOENT);
  struct stat was {};
  const bool exists = ::stat(target.c_str(), &was) == 0;
  if (!exists && errno == ELOOP)
    return refuse(ELOOP);
  if (exists && !S_ISREG(was.st_mode)) {
    // A device or a pipe (/dev/null, a FIFO a program reads) is written where it is: renaming a
    // file over it would replace the device itself.
    mode_ = Mode::kDevice;
    published_ = true;
    const int fd = ::open(target.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
    return fd >= 0 ? openStream(fd) : refuse(errno);
  }
  return openTarget();
}

// The target a plain file or none: its folder, then the file as the caller may open it.
bool ReplacingFile::openTarget() {
  const std::string given = target_;
  bool held = false;
  if (!followLinks(target_, held))
    return refuse(errno);
  if (held)
    return openHeld(given);
  const std::filesystem::path path(target_);
  targetName_ = path.filename().string();
  if (targetName_.empty() || targetName_ == "." || targetName_ == "..")
    return refuse(EISDIR);
  const std::string folder = path.has_parent_path() ? path.parent_path().string() : ".";
  dir_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_ < 0)
    dir_ = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (dir_ < 0)
    return refuse(errno);
  // The caller's right to write the file itself decides, as it does for an open.
  int old = ::openat(dir_, targetName_.c_str(), O_RDWR | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  const bool readable = old >= 0 || errno != EACCES;
  if (!readable)
    old = ::openat(dir_, targetName_.c_str(), O_WRONLY | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC);
  if (old >= 0) {
    keptFd_ = old;
    struct stat was {};
    if (::fstat(old, &was) != 0)
      return refuse(errno);
    return S_ISREG(was.st_mode) ? openOld(old, readable, was) : refuse(EINVAL);
  }
  if (errno != ENOENT)
    return refuse(errno);
  mode_ = Mode::kBeside;
  fresh_ = true;
  const int fd = createIn(dir_, 0666, name_);
  return fd >= 0 ? openStream(fd) : refuse(errno);
}

// The way of writing over an existing plain file, `old`, as the table in the header gives it.
bool ReplacingFile::openOld(int old, bool readable, const struct stat& was) {
  oldSize_ = was.st_size;
  if (replacement_ == Replacement::kCopiedOver && readable && was.st_size <= kHeldBytes)
    return openStream(stage());
  // A new file is made with no more access than the old one gives, and the old one's owner,
  // group and mode only then.
  if (was.st_nlink == 1) {
    NewFile beside(dir_, name_, createIn(dir_, was.st_mode & 0600, name_, O_RDWR));
    if (beside.fd < 0 && lacksRoom(errno))
      return refuse(errno);
    if (beside.fd >= 0) {
      if (carryOver(beside.fd, old, was)) {
        mode_ = Mode::kBeside;
        closeFd(keptFd_);
        return openStream(beside.release());
      }
      if (lacksRoom(errno))
        return refuse(errno);
    }
  }
  // The same file must stay (a second name, an owner the caller cannot give, a folder the caller
  // cannot write): the new bytes are copied over the old ones once complete. Those of a file the
  // caller may write but not read (mode 0222) cannot be held to be put back.
  blind_ = !readable;
  return openStream(stage());
}

// A file some process holds open, reached through the system's link to it (standard output
// redirected to a file, named /dev/stdout): the new bytes are copied over the old ones, as the
// same open file, since a file renamed over it would leave the holder writing to the old one.
bool ReplacingFile::openHeld(const std::string& path) {
  heldOpen_ = true;
  int old = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  const bool readable = old >= 0 || errno != EACCES;
  if (!readable)
    old = ::open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (old < 0)
    return refuse(errno);
  keptFd_ = old;
  struct stat was {};
  if (::fstat(old, &was) != 0)
    return refuse(errno);
  if (!S_ISREG(was.st_mode))
    return refuse(EINVAL);
  oldSize_ = was.st_size;
  blind_ = !readable;
  return openStream(stage());
}

// A file of its own for the new bytes that are copied over the target; -1 when none can be made.
int ReplacingFile::stage() {
  mode_ = Mode::kCopy;
  const int fd = anonymousFile(dir_);
  if (fd < 0)
    refuse(errno);
  return fd;
}

bool ReplacingFile::openStream(int fd) {
  if (fd < 0)
    return failed_ ? false : refuse(errno);
  file_ = ::fdopen(fd, "wb");
  if (file_ == nullptr) {
    const int error = errno;
    ::close(fd);
    return refuse(error);
  }
  return true;
}

// Nothing is written once a step failed: the stream may by then be the target's.
bool ReplacingFile::write(std::string_view bytes) {
  if (failed_ || file_ == nullptr || std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size())
    fail(errno);
  return !failed_;
}

bool ReplacingFile::flush() {
  if (std::fflush(file_) != 0 || std::ferror(file_) != 0)
    fail(errno);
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
    if (errno != EEXIST)
      return fail(errno);
  }
  for (unsigned attempt = 0; attempt < 64; ++attempt) {
    nameOfOwn(name_, attempt);
    if (::linkat(AT_FDCWD, self, dir_, name_, AT_SYMLINK_FOLLOW) == 0)
      return true;
    if (errno != EEXIST)
      break;
  }
  name_[0] = '\0';
  return fail(errno);
}

bool ReplacingFile::syncFile() {
  if (bytesOnDisk(replacement_) && mode_ == Mode::kBeside && ::fsync(::fileno(file_)) != 0)
    fail(errno);
  return !failed_;
}

// Nothing here allocates: once the file is in place, the write has succeeded. `fd` is the file
// written, at its end.
bool ReplacingFile::putInPlace(int fd) {
  if (mode_ == Mode::kCopy)
    return copyOver(fd);
  if (!giveName(fd))
    return fail(errno);
  if (!published_ && ::renameat(dir_, name_, dir_, targetName_.c_str()) != 0) {
    // A file mounted on its name (a container's single bound file) cannot be renamed over: its
    // bytes are copied over instead.
    return errno == EBUSY ? copyOverTheMount(fd) : fail(errno);
  }
  name_[0] = '\0';
  if (replacement_ == Replacement::kRenamedOnDisk)
    (void)::fsync(dir_);  // the new name lasts once its folder is on disk too
  published_ = true;
  return true;
}

// The new file beside, `fd`, copied over a target that cannot be renamed over; the file beside
// goes.
bool ReplacingFile::copyOverTheMount(int fd) {
  const int error = errno;
  ::unlinkat(dir_, name_, 0);
  name_[0] = '\0';
  struct stat was {};
  keptFd_ = ::openat(dir_, targetName_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (fd < 0 || keptFd_ < 0 || ::fstat(keptFd_, &was) != 0 || !S_ISREG(was.st_mode))
    return fail(error);
  oldSize_ = was.st_size;
  mode_ = Mode::kCopy;
  return copyOver(fd);
}

// Copies the new bytes (`fd`, at its end) over the target's old ones. What can fail without
// touching an old byte comes first: the target's name checked, the room past the old length
// taken, the old bytes held, the stream turned to the target. The old bytes are put back as far
// as the copy went when any of the copy fails; those that cannot be read are not held.
bool ReplacingFile::copyOver(int fd) {
  const off_t length = ::lseek(fd, 0, SEEK_CUR);
  if (length < 0)
    return fail(errno);
  if (!heldOpen_ && !stillTheTarget())
    return false;
  if (length > oldSize_ && !takeRoom(fd, length)) {
    fail(errno);
    abandonMade();
    return false;
  }
  if (!blind_ && !keepOldBytes(std::min(length, oldSize_))) {
    fail(errno);
    abandonMade();
    return false;
  }
  // Writes after this go to the file itself, at its end; the copy reads the new bytes through a
  // descriptor of their own.
  int from = fd;
  if (file_ != nullptr) {
    from = ::dup(fd);
    if (from < 0 || ::lseek(keptFd_, length, SEEK_SET) != length || ::dup2(keptFd_, fd) < 0) {
      fail(errno);
      if (from >= 0)
        ::close(from);
      dropOldBytes();
      abandonMade();
      return false;
    }
  }
  // Bytes that cannot be put back are flushed to the disk, so that every error of their write
  // is seen.
  const bool onDisk = bytesOnDisk(replacement_) || blind_;
  const bool copied = copyBytes(from, keptFd_, length) && (!onDisk || ::fsync(keptFd_) == 0) &&
                      ::ftruncate(keptFd_, length) == 0;
  const int error = errno;
  if (from != fd) {
    if (!copied)
      (void)::dup2(from, fd);  // the stream writes its own file again, not the target
    ::close(from);
  }
  if (!copied) {
    fail(error);
    restore(length);
    abandonMade();
    return false;
  }
  if (onDisk && length < oldSize_)
    (void)::fsync(keptFd_);  // the shorter length too
  dropOldBytes();
  made_ = false;
  published_ = true;
  return true;
}

// Takes the room the target needs past its old length, `length` in all, before any old byte is
// touched. Where the file system takes none ahead, the new bytes past the old end are written
// first, and cut again if that fails.
bool ReplacingFile::takeRoom(int fd, off_t length) {
  if (::fallocate(keptFd_, FALLOC_FL_KEEP_SIZE, oldSize_, length - oldSize_) == 0)
    return true;
  if (errno != EOPNOTSUPP && errno != ENOSYS)
    return false;
  if (!blind_ || copyBytes(fd, keptFd_, length, oldSize_))
    return true;
  const int error = errno;
  (void)::ftruncate(keptFd_, oldSize_);
  errno = error;
  return false;
}

// Whether the file opened as the target is still the one of its name. One that was replaced or
// removed meanwhile (a long run's report an editor saved over) is judged again as a new target:
// a file the caller may not write is refused, one it may write takes the new bytes, keeping what
// it has, and a name that holds none gets a new file. Only a name that is gone or holds another
// file tells a replacement: any other error of the look is a failure.
bool ReplacingFile::stillTheTarget() {
  struct stat now {
  }, kept{};
  const bool named = ::fstatat(dir_, targetName_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
  if (!named && errno != ENOENT)
    return fail(errno);
  if (::fstat(keptFd_, &kept) != 0)
    return fail(errno);
  if (named && now.st_dev == kept.st_dev && now.st_ino == kept.st_ino)
    return true;
  int old = ::openat(dir_, targetName_.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (old < 0 && errno == ENOENT) {
    old = ::openat(dir_, targetName_.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    made_ = old >= 0;
  }
  struct stat was {};
  if (old < 0 || ::fstat(old, &was) != 0 || !S_ISREG(was.st_mode)) {
    const int error = old < 0 ? errno : EINVAL;
    if (old >= 0)
      ::close(old);
    refused_ = !lacksRoom(error);
    return fail(error);
  }
  closeFd(keptFd_);
  keptFd_ = old;
  oldSize_ = was.st_size;
  return true;
}

// A target made at the copy goes again when the copy fails: its name held none before.
void ReplacingFile::abandonMade() {
  if (std::exchange(made_, false))
    ::unlinkat(dir_, targetName_.c_str(), 0);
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
  // A close that fails may have lost what was written: the file waits for it. A copy is made from
  // a descriptor of its own, kept past the close (as is a file beside, which is copied where the
  // target cannot be renamed over).
  const bool copied = mode_ != Mode::kDevice && !published_;
  const int written = copied ? ::dup(::fileno(file_)) : -1;
  if (copied && written < 0)
    fail(errno);
  if (std::fclose(std::exchange(file_, nullptr)) != 0)
    fail(errno);
  if (!failed_ && !published_)
    putInPlace(written);
  else if (!failed_ && !wasPublished && replacement_ == Replacement::kRenamedOnDisk)
    (void)::fsync(dir_);
  // A new file that took the target's name before a close that failed goes again, as the target
  // was not there.
  if (failed_ && !wasPublished && published_ && mode_ == Mode::kBeside)
    ::unlinkat(dir_, targetName_.c_str(), 0);
  if (written >= 0)
    ::close(written);
  const bool done = !failed_;
  discard();
  return done;
}

// Holds the first `length` bytes of the target, the ones a copy of that length writes over.
bool ReplacingFile::keepOldBytes(off_t length) {
  heldSize_ = length;
  if (length <= kHeldBytes) {
    held_.resize(static_cast<std::size_t>(length));
    kept_ = wholeAt(::pread, keptFd_, held_.data(), length);
    if (!kept_ && errno == 0)
      errno = EIO;
  } else {
    backup_ = backupOf(keptFd_, dir_, length);
    kept_ = backup_ >= 0;
  }
  return kept_;
}

void ReplacingFile::dropOldBytes() {
  kept_ = false;
  heldSize_ = 0;
  std::string().swap(held_);
  closeFd(backup_);
}

// Puts back the old bytes as far as the new ones reached (beyond, nothing was written over them:
// under a file size limit, nothing could be), and the old length.
void ReplacingFile::restore(off_t reached) {
  if (!kept_ || keptFd_ < 0)
    return;
  const off_t length = std::min(reached, heldSize_);
  if (backup_ >= 0)
    (void)copyBytes(backup_, keptFd_, length);
  else
    (void)wholeAt(::pwrite, keptFd_, held_.data(), length);
  (void)::ftruncate(keptFd_, oldSize_);
  dropOldBytes();
}

void ReplacingFile::discard() {
  if (file_ != nullptr)
    std::fclose(std::exchange(file_, nullptr));
  if (!published_ && name_[0] != '\0' && dir_ >= 0)
    ::unlinkat(dir_, name_, 0);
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
  made_ = false;
  heldOpen_ = false;
  blind_ = false;
}

}  // namespace velto::files
