/*
 * Keeps an owner's objects as files on a POSIX system, with durable replacement of single files
 * and one writer at a time per owner. openNativeBackend validates the path and builds a backend;
 * its lock() opens the owner directory and, in read-write mode, waits for the lock file before it
 * hands out a session. The session opens collections, and these read, write and delete entries
 * relative to their directory descriptor. Backend, sessions and collections share one Identity,
 * against which the owner and mode bits of opened files and directories are judged. Failures
 * travel back as Result errors built from errno.
 */
#include "posix_backend.h"

#include "backend_errors.h"

#include <velto/config/backend.h>
#include <velto/config/json.h>
#include <velto/config/object_id.h>

#include <dirent.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <thread>
#include <utility>

namespace velto::config::detail {
namespace {

constexpr std::string_view lockFileName = ".lock";
// A temporary name does not end in the entry suffix, so entryNames does not list a write in
// progress or a leftover of one.
constexpr std::string_view tempPrefix = ".tmp-";
constexpr std::size_t readChunkBytes = 8192;
constexpr std::size_t writePieceBytes = 1048576;
constexpr auto lockPollInterval = std::chrono::milliseconds(10);

// An owned file descriptor, closed on destruction.
class UniqueFd {
public:
  UniqueFd() = default;
  explicit UniqueFd(int fd) : fd_(fd) {}
  // The source is left at -1, so its destructor has nothing to close and the descriptor has one
  // owner at a time.
  UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
  UniqueFd& operator=(UniqueFd&& other) noexcept {
    // Without this test a self-move would close the descriptor it is meant to keep.
    if (this != &other) {
      reset();
      fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
  }
  UniqueFd(const UniqueFd&) = delete;
  UniqueFd& operator=(const UniqueFd&) = delete;
  ~UniqueFd() { reset(); }

  int get() const noexcept { return fd_; }
  bool valid() const noexcept { return fd_ >= 0; }
  // Gives up ownership without closing; the caller must close the returned descriptor. storeRecord
  // needs this to see the result of close.
  int release() noexcept { return std::exchange(fd_, -1); }
  void reset() {
    if (fd_ >= 0) {
      ::close(fd_);
      // Back to -1, so that a second reset or the destructor cannot close a number the system has
      // since given to another file.
      fd_ = -1;
    }
  }

private:
  int fd_ = -1;
};

// Who may own the store's files: the running user, and root (the counterpart of
// the system principals that may own a user's files).
struct Identity {
  uid_t user;
};

bool trustedOwner(const struct stat& status, const Identity& identity) {
  return status.st_uid == identity.user || status.st_uid == 0;
}

// Read-write: a trusted owner and no access at all for group or others.
// Read-only: others may read, but nobody else may write. The group bits also
// carry the mask of a POSIX ACL, so named ACL entries are covered too.
bool acceptable(const struct stat& status, BackendMode mode, const Identity& identity) {
  if (!trustedOwner(status, identity)) {
    return false;
  }
  // Mode 0640 is refused in read-write mode (0640 & 077 = 040) but accepted in read-only mode
  // (0640 & 022 = 0); 0660 is refused in both, as 0660 & 022 = 020.
  const mode_t forbidden = mode == BackendMode::ReadWrite ? 077 : 022;
  return (status.st_mode & forbidden) == 0;
}

Error unsafe(std::string_view message) {
  return makeError(ErrorCode::UnsafeStorage, message);
}

// Opens (and in read-write mode first creates) a directory below parentFd (or an
// absolute path with AT_FDCWD) without following a link in its place, and
// judges its owner and access rights.
Result<UniqueFd> directoryAt(int parentFd, const std::string& name, BackendMode mode,
                             const Identity& identity) {
  // Only a directory made by this call gets its mode set below. An existing one is judged as it
  // stands and its mode is not repaired.
  bool created = false;
  if (mode == BackendMode::ReadWrite) {
    if (::mkdirat(parentFd, name.c_str(), 0700) == 0) {
      // EEXIST is the normal case after the first run, and also covers another process that
      // creates the directory at the same moment.
      created = true;
    } else if (errno != EEXIST) {
      return operatingError("Create configuration directory", errno);
    }
  }
  UniqueFd fd(::openat(parentFd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.valid()) {
    // Saved at once, since later calls may change errno.
    const int error = errno;
    if (error == ENOENT) {
      return makeError(ErrorCode::NotFound, "Configuration directory does not exist");
    }
    // A link in the last position can show up as either number, because O_NOFOLLOW and O_DIRECTORY
    // are combined.
    if (error == ELOOP || error == ENOTDIR) {
      return unsafe("Configuration owner or collection directory is a reparse point or not a directory");
    }
    return operatingError("Open configuration directory", error);
  }
  // The umask may have taken bits away from the mode given to mkdir; what we
  // create is exactly 0700.
  if (created && ::fchmod(fd.get(), 0700) != 0) {
    return operatingError("Create configuration directory", errno);
  }
  struct stat status {};
  // Judges the open descriptor, not the name, so the result holds for the very directory that is
  // returned even if the name is changed meanwhile.
  if (::fstat(fd.get(), &status) != 0) {
    return operatingError("Inspect configuration directory", errno);
  }
  if (!S_ISDIR(status.st_mode)) {
    return unsafe("Configuration owner or collection directory is a reparse point or not a directory");
  }
  if (!acceptable(status, mode, identity)) {
    return makeError(
        ErrorCode::PermissionDenied,
        mode == BackendMode::ReadWrite
            ? "Configuration directory must be owned by this user and grant access to nobody else"
            : "Read-only configuration directory must have a trusted owner and grant write access to "
              "nobody else");
  }
  return fd;
}

// Makes the directory's entries durable. File systems that cannot flush a
// directory count as success.
Result<bool> flushDirectory(int dirFd) {
  if (::fsync(dirFd) != 0 && errno != EINVAL && errno != ENOTSUP) {
    return operatingError("Sync collection directory", errno);
  }
  // The value true carries no information. Callers test whether the Result holds an error, as with
  // the other Result<bool> helpers here.
  return true;
}

// Hands every entry name of the directory to the visitor; all file work
// happens after the walk.
Result<bool> forEachEntry(int dirFd, const std::function<void(std::string_view)>& visitor) {
  // closedir also closes the descriptor it was given, so the walk runs on a copy and the caller's
  // dirFd stays open. The copy shares its read position with the original, hence the rewinddir
  // below: without it a second walk would start where the first one ended.
  const int copy = ::fcntl(dirFd, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) {
    return operatingError("Enumerate collection", errno);
  }
  DIR* directory = ::fdopendir(copy);
  if (directory == nullptr) {
    // After a failed fdopendir the copy still belongs to this function; errno is saved before
    // close can change it.
    const int error = errno;
    ::close(copy);
    return operatingError("Enumerate collection", error);
  }
  ::rewinddir(directory);
  int error = 0;
  while (true) {
    // readdir returns null both at the end and on failure. Only an errno that was zero before the
    // call tells the two apart.
    errno = 0;
    const dirent* entry = ::readdir(directory);
    if (entry == nullptr) {
      error = errno;
      break;
    }
    // The name lies in a buffer that the next readdir may overwrite, so a visitor must copy what
    // it wants to keep. It also gets "." and "..".
    visitor(entry->d_name);
  }
  ::closedir(directory);
  if (error != 0) {
    return operatingError("Enumerate collection", error);
  }
  return true;
}

// Matches the names storeRecord makes: the prefix followed by a valid object ID. A name with the
// prefix but some other ending is left alone.
bool isOrphanTempName(std::string_view name) {
  if (name.size() <= 4 || !name.starts_with(tempPrefix)) {
    return false;
  }
  const std::string_view rest = name.substr(tempPrefix.size());
  return std::all_of(rest.begin(), rest.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }) &&
         ObjectId::parse(rest).ok();
}

// Removes temporary files left by a writer that died between creating and
// installing them. Runs inside a read-write owner session, so no other writer
// of the owner can be mid-write. An entry that is not a private regular file
// stops the clean-up: it was not made by this store.
Result<bool> removeOrphanTemps(int dirFd, const Identity& identity) {
  // Names are collected first and removed afterwards, so the directory does not change under the
  // running walk.
  std::vector<std::string> names;
  auto walked = forEachEntry(dirFd, [&](std::string_view name) {
    if (isOrphanTempName(name)) {
      names.emplace_back(name);
    }
  });
  if (!walked) {
    return walked;
  }
  for (const std::string& name : names) {
    // O_NONBLOCK keeps the open from hanging if the name leads to a FIFO without a writer.
    UniqueFd fd(::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid()) {
      // A file that is already gone needs no clean-up.
      if (errno == ENOENT) {
        continue;
      }
      if (errno == ELOOP) {
        return unsafe("Unsafe temporary entry in configuration collection");
      }
      return operatingError("Open orphan temporary file", errno);
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
      return operatingError("Inspect orphan temporary file", errno);
    }
    if (!S_ISREG(status.st_mode) || !acceptable(status, BackendMode::ReadWrite, identity)) {
      return unsafe("Unsafe temporary entry in configuration collection");
    }
    // Remove exactly the file that was tested: the name must still lead to it.
    struct stat current {};
    if (::fstatat(dirFd, name.c_str(), &current, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno == ENOENT) {
        continue;
      }
      return operatingError("Inspect orphan temporary file", errno);
    }
    // Device and inode number together identify a file, and the inode number cannot be reused
    // while fd holds the file open.
    if (current.st_dev != status.st_dev || current.st_ino != status.st_ino) {
      return unsafe("Unsafe temporary entry in configuration collection");
    }
    if (::unlinkat(dirFd, name.c_str(), 0) != 0 && errno != ENOENT) {
      return operatingError("Remove orphan temporary file", errno);
    }
  }
  // Without any orphan the directory was not changed, and the costly flush is left out.
  if (!names.empty()) {
    return flushDirectory(dirFd);
  }
  return true;
}

// Reads a whole object file after judging it through the open descriptor. A missing file gives the
// objectMissing error, a link, directory or wrongly owned file UnsafeStorage, and too many bytes
// TooLarge.
Result<std::string> readFile(int dirFd, const std::string& name, BackendMode mode, const Identity& identity) {
  UniqueFd fd(::openat(dirFd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (!fd.valid()) {
    // Kept because the fstatat below would overwrite errno, and the first error is the one to
    // report.
    const int error = errno;
    if (error == ENOENT) {
      return objectMissing();
    }
    struct stat status {};
    // This look at the name only picks the error: a link or directory is reported as
    // UnsafeStorage, anything else with the errno of the failed open.
    if (::fstatat(dirFd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
        (S_ISLNK(status.st_mode) || S_ISDIR(status.st_mode))) {
      return unsafe("Object file is a directory or reparse point");
    }
    return operatingError("Open object", error);
  }
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) {
    return operatingError("Inspect object", errno);
  }
  // A directory can be opened with O_RDONLY, so it gets this far and has to be turned away here.
  if (S_ISDIR(status.st_mode)) {
    return unsafe("Object file is a directory or reparse point");
  }
  if (!S_ISREG(status.st_mode) || !acceptable(status, mode, identity)) {
    return unsafe(
        mode == BackendMode::ReadWrite
            ? "Object file must be a regular file owned by this user and private to it"
            : "Read-only object file must be regular, have a trusted owner and not be writable by others");
  }
  // Tested before the reserve below, so that an oversized file does not cause an equally large
  // allocation.
  if (static_cast<std::uintmax_t>(status.st_size) > maxStoredObjectBytes) {
    return makeError(ErrorCode::TooLarge, "Stored object exceeds size limit");
  }
  ::posix_fadvise(fd.get(), 0, 0, POSIX_FADV_SEQUENTIAL);
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(status.st_size));
  char chunk[readChunkBytes];
  while (true) {
    // Reads until end of file and does not rely on st_size, which only sizes the buffer. A file
    // that shrinks or grows after fstat is read as far as it goes.
    const ssize_t got = ::read(fd.get(), chunk, sizeof chunk);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      return operatingError("Read object", errno);
    }
    if (got == 0) {
      break;
    }
    bytes.append(chunk, static_cast<std::size_t>(got));
    // The test follows each chunk, so at most 8192 bytes beyond the limit are ever held.
    if (bytes.size() > maxStoredObjectBytes) {  // the file grew meanwhile
      return makeError(ErrorCode::TooLarge, "Stored object exceeds size limit");
    }
  }
  return bytes;
}

// Repeats write until every byte is accepted, since one call may take fewer than offered. Empty
// input succeeds without a call.
Result<bool> writeAll(int fd, std::string_view bytes) {
  std::size_t written = 0;
  while (written < bytes.size()) {
    // If each call takes all it is offered, 2500000 bytes go out as 1048576, 1048576 and 402848.
    const std::size_t piece = std::min(writePieceBytes, bytes.size() - written);
    const ssize_t done = ::write(fd, bytes.data() + written, piece);
    if (done < 0 && errno == EINTR) {
      continue;
    }
    // A write that returns 0 sets no errno and would loop forever here, so it is reported as EIO.
    if (done <= 0) {
      return operatingError("Write object", done < 0 ? errno : EIO);
    }
    written += static_cast<std::size_t>(done);
  }
  return true;
}

// Publishes the complete temporary file under the final name. Without
// exclusive the rename replaces an existing file in one step; with it an
// existing file is never replaced.
Result<bool> install(int dirFd, const std::string& tempName, const std::string& finalName, bool exclusive) {
  int result = 0;
  if (!exclusive) {
    result = ::renameat(dirFd, tempName.c_str(), dirFd, finalName.c_str());
  } else {
    result = ::renameat2(dirFd, tempName.c_str(), dirFd, finalName.c_str(), RENAME_NOREPLACE);
    // EINVAL comes from a file system that does not know the flag, ENOSYS from a kernel without
    // the call. EEXIST does not enter this branch, so an existing object is reported and not
    // retried.
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
      // File systems without the no-replace rename: publish by a hard link,
      // which also fails when the name exists.
      result = ::linkat(dirFd, tempName.c_str(), dirFd, finalName.c_str(), 0);
      // After the link both names lead to the same file, and dropping the temporary one completes
      // the move. The result is ignored: the object is published, and a temporary name left over
      // is picked up by removeOrphanTemps.
      if (result == 0) {
        ::unlinkat(dirFd, tempName.c_str(), 0);
      }
    }
  }
  if (result != 0) {
    // Saved before unlinkat, which may set errno itself.
    const int error = errno;
    ::unlinkat(dirFd, tempName.c_str(), 0);
    // Both the no-replace rename and the link report an existing target as EEXIST, so callers get
    // Conflict on either path.
    if (exclusive && error == EEXIST) {
      return makeError(ErrorCode::Conflict, "Object ID already exists");
    }
    return operatingError("Install object", error);
  }
  // The rename changes the directory, not the file, so the directory needs a flush of its own
  // before the new name survives a crash.
  return flushDirectory(dirFd);
}

// Writes the bytes to a new private temporary file, makes them durable, and
// installs the file. A failure removes the temporary file and leaves the old
// object file untouched; a crash leaves the temporary file for the clean-up.
Result<bool> storeRecord(int dirFd, const ObjectId& id, std::string_view bytes, bool exclusive) {
  // The temporary name gets a fresh ID and not that of the object. Its form is what
  // isOrphanTempName looks for after a crash.
  auto tempId = ObjectId::generate();
  if (!tempId) {
    return std::move(tempId).error();
  }
  const std::string tempName = std::string(tempPrefix) + tempId->text();
  const std::string finalName = id.text() + std::string(entrySuffix);
  // O_EXCL makes an existing file of this name an error, so the bytes never go into a file that
  // this call did not create.
  UniqueFd fd(::openat(dirFd, tempName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd.valid()) {
    return operatingError("Create temporary object", errno);
  }
  // Takes a finished Error, so errno has already been read when reset and unlinkat run and may
  // change it.
  auto failWith = [&](Error error) -> Result<bool> {
    fd.reset();
    ::unlinkat(dirFd, tempName.c_str(), 0);
    return error;
  };
  // The umask may have reduced the mode given to openat; this sets exactly 0600.
  if (::fchmod(fd.get(), 0600) != 0) {
    return failWith(operatingError("Create temporary object", errno));
  }
  if (auto written = writeAll(fd.get(), bytes); !written) {
    return failWith(std::move(written).error());
  }
  // The data must reach the disk before the rename. In the reverse order a crash could leave the
  // final name on a file with missing content.
  if (::fsync(fd.get()) != 0) {
    return failWith(operatingError("Sync object", errno));
  }
  // release comes first, because the descriptor must not be closed again by failWith or the
  // destructor, even when close reports an error.
  if (::close(fd.release()) != 0) {
    return failWith(operatingError("Sync object", errno));
  }
  // From here install takes care of the temporary file, so its errors do not go through failWith.
  return install(dirFd, tempName, finalName, exclusive);
}

// One open collection directory. It owns its descriptor and does not refer back to the session
// that made it, so it does not keep the owner lock: writes are kept apart from other writers only
// while that session lives.
class PosixCollection final : public CollectionSession {
public:
  PosixCollection(UniqueFd directory, BackendMode mode, std::shared_ptr<const Identity> identity)
      : directory_(std::move(directory)), mode_(mode), identity_(std::move(identity)) {}

  Result<std::vector<std::string>> entryNames() const override {
    std::vector<std::string> names;
    // A missing collection in read-only mode looks like an empty one.
    if (!directory_.valid()) {
      return names;
    }
    auto walked = forEachEntry(directory_.get(), [&](std::string_view name) {
      if (name.size() > 4 && name.ends_with(entrySuffix)) {
        // A name that is not UTF-8 is still reported, as "?", so the entry shows up in the result
        // instead of vanishing; several such names give several "?".
        names.emplace_back(isValidUtf8(name) ? name : std::string_view("?"));
      }
    });
    if (!walked) {
      return std::move(walked).error();
    }
    return names;
  }

  Result<std::string> readEntry(const ObjectId& id) const override {
    if (!directory_.valid()) {
      return objectMissing();
    }
    return readFile(directory_.get(), id.text() + std::string(entrySuffix), mode_, *identity_);
  }

  Result<bool> writeEntry(const ObjectId& id, std::string_view bytes, bool exclusive) override {
    // Besides refusing the write, this test keeps a missing directory away from the calls below,
    // since an invalid descriptor occurs only in read-only mode. removeEntry relies on the same
    // rule.
    if (mode_ == BackendMode::ReadOnly) {
      return readOnlyWrite();
    }
    return storeRecord(directory_.get(), id, bytes, exclusive);
  }

  Result<bool> removeEntry(const ObjectId& id) override {
    if (mode_ == BackendMode::ReadOnly) {
      return readOnlyWrite();
    }
    const std::string name = id.text() + std::string(entrySuffix);
    // With flags 0 unlinkat does not remove directories, and a link is removed itself, not its
    // target.
    if (::unlinkat(directory_.get(), name.c_str(), 0) != 0) {
      if (errno == ENOENT) {
        return objectMissing();
      }
      return operatingError("Delete object", errno);
    }
    return flushDirectory(directory_.get());
  }

private:
  UniqueFd directory_;  // not valid for a missing collection of a read-only store
  BackendMode mode_;
  std::shared_ptr<const Identity> identity_;
};

// Holds the owner directory open and, in read-write mode, the lock for as long as it lives.
// Destroying it lets the next writer in.
class PosixOwnerSession final : public OwnerSessionImpl {
public:
  PosixOwnerSession(UniqueFd directory, UniqueFd lockFile, BackendMode mode,
                    std::shared_ptr<const Identity> identity)
      : directory_(std::move(directory)),
        lockFile_(std::move(lockFile)),
        mode_(mode),
        identity_(std::move(identity)) {}

  // Unlocks explicitly and does not leave it to the close: the lock belongs to the open file
  // description, so a copy of the descriptor in a forked child would otherwise keep it held.
  ~PosixOwnerSession() override {
    if (lockFile_.valid()) {
      ::flock(lockFile_.get(), LOCK_UN);
    }
  }

  PosixOwnerSession(const PosixOwnerSession&) = delete;
  PosixOwnerSession& operator=(const PosixOwnerSession&) = delete;

  Result<std::unique_ptr<CollectionSession>> collection(std::string_view name, bool create) override {
    auto directory = directoryAt(directory_.get(), std::string(name), mode_, *identity_);
    if (!directory) {
      // A read-only store cannot create the directory, so a missing collection becomes a session
      // without one. Its reads then report missing objects, not a missing directory.
      if (mode_ == BackendMode::ReadOnly && directory.error().code == ErrorCode::NotFound) {
        return std::unique_ptr<CollectionSession>(
            std::make_unique<PosixCollection>(UniqueFd(), mode_, identity_));
      }
      return std::move(directory).error();
    }
    // Orphans are removed only here, where the owner lock is held. If the clean-up fails, the
    // collection is not opened.
    if (create && mode_ == BackendMode::ReadWrite) {
      if (auto cleaned = removeOrphanTemps(directory->get(), *identity_); !cleaned) {
        return std::move(cleaned).error();
      }
    }
    return std::unique_ptr<CollectionSession>(
        std::make_unique<PosixCollection>(std::move(directory).value(), mode_, identity_));
  }

private:
  UniqueFd directory_;
  UniqueFd lockFile_;  // not valid in read-only mode
  BackendMode mode_;
  std::shared_ptr<const Identity> identity_;
};

class PosixBackend final : public OwnerBackend {
public:
  PosixBackend(OwnerPath path, BackendMode mode, std::chrono::milliseconds lockTimeout,
               std::shared_ptr<const Identity> identity)
      : path_(std::move(path)),
        mode_(mode),
        lockTimeout_(std::max(lockTimeout, std::chrono::milliseconds(0))),
        identity_(std::move(identity)) {}

  // The order matters: ancestors must exist before the owner directory can be made, and the lock
  // file lies inside that directory. When a step fails, the descriptors opened so far are closed
  // on return.
  Result<std::unique_ptr<OwnerSessionImpl>> lock() const override {
    if (auto ancestors = prepareAncestors(); !ancestors) {
      return std::move(ancestors).error();
    }
    auto directory = directoryAt(AT_FDCWD, path_.full, mode_, *identity_);
    if (!directory) {
      // directoryAt speaks of any directory; here the missing one is the root, so the message is
      // replaced.
      if (directory.error().code == ErrorCode::NotFound) {
        return makeError(ErrorCode::NotFound, "Configuration root does not exist");
      }
      return std::move(directory).error();
    }
    // Readers take no lock and may run beside a writer. Because install renames a complete file
    // into place, opening an object by name gives the old or the new content, not a half-written
    // one.
    if (mode_ == BackendMode::ReadOnly) {
      return session(std::move(directory).value(), UniqueFd());
    }
    auto lockFile = openLockFile(directory->get());
    if (!lockFile) {
      return std::move(lockFile).error();
    }
    if (auto held = waitForLock(lockFile->get()); !held) {
      return std::move(held).error();
    }
    return session(std::move(directory).value(), std::move(lockFile).value());
  }

  BackendMode mode() const override { return mode_; }

private:
  Result<std::unique_ptr<OwnerSessionImpl>> session(UniqueFd directory, UniqueFd lockFile) const {
    return std::unique_ptr<OwnerSessionImpl>(
        std::make_unique<PosixOwnerSession>(std::move(directory), std::move(lockFile), mode_, identity_));
  }

  // Existing ancestors are not judged (they may be shared folders such as the
  // home directory); missing ones are created private in read-write mode.
  Result<bool> prepareAncestors() const {
    std::string ancestor;
    // Stops before the last component, which directoryAt creates and judges. For /home/u/store the
    // loop visits /home and /home/u.
    for (std::size_t j = 0; j + 1 < path_.components.size(); ++j) {
      ancestor += '/';
      ancestor += path_.components[j];
      struct stat status {};
      // stat follows links, so a link to a directory is accepted as an ancestor.
      if (::stat(ancestor.c_str(), &status) == 0) {
        if (!S_ISDIR(status.st_mode)) {
          return unsafe("Configuration ancestor is not a directory");
        }
        continue;
      }
      if (errno != ENOENT) {
        return operatingError("Inspect configuration ancestor directory", errno);
      }
      if (mode_ == BackendMode::ReadOnly) {
        return makeError(ErrorCode::NotFound, "Configuration root does not exist");
      }
      if (::mkdir(ancestor.c_str(), 0700) == 0) {
        if (::chmod(ancestor.c_str(), 0700) != 0) {
          return operatingError("Create configuration ancestor directory", errno);
        }
      } else if (errno != EEXIST) {
        return operatingError("Create configuration ancestor directory", errno);
      }
    }
    return true;
  }

  Result<UniqueFd> openLockFile(int directoryFd) const {
    const std::string name(lockFileName);
    // Tries to create the file first, so that its mode is set only when it is new. The file stays
    // in place after use: if it were removed on unlock, two processes could hold locks on two
    // different files of the same name.
    UniqueFd fd(
        ::openat(directoryFd, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.valid()) {
      if (::fchmod(fd.get(), 0600) != 0) {
        return operatingError("Open owner lock", errno);
      }
    } else if (errno == EEXIST) {
      fd = UniqueFd(::openat(directoryFd, name.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
    }
    if (!fd.valid()) {
      // ELOOP stands for a link in place of the file, EISDIR for a directory, which cannot be
      // opened for writing.
      if (errno == ELOOP || errno == EISDIR) {
        return unsafe("Unsafe owner lock file");
      }
      return operatingError("Open owner lock", errno);
    }
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0) {
      return operatingError("Inspect owner lock", errno);
    }
    // Judged by the read-write rules, since lock() reaches this function only in that mode.
    if (!S_ISREG(status.st_mode) || !acceptable(status, BackendMode::ReadWrite, *identity_)) {
      return unsafe("Unsafe owner lock file");
    }
    return fd;
  }

  // flock(2) locks belong to the open file description, so a second handle in
  // this process is excluded like another process, and the kernel drops the
  // lock when the holder dies.
  Result<bool> waitForLock(int fd) const {
    // The steady clock does not jump when the system time is set, so the wait keeps its length.
    const auto deadline = std::chrono::steady_clock::now() + lockTimeout_;
    while (true) {
      if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        return true;
      }
      // A signal interrupted the call, which says nothing about the lock, so it is tried again at
      // once.
      if (errno == EINTR) {
        continue;
      }
      if (errno != EWOULDBLOCK) {
        return operatingError("Acquire owner lock", errno);
      }
      // Checked after an attempt, so a timeout of 0 still tries once. With 25 ms the attempts fall
      // at about 0, 10, 20 and 30 ms, and the last one gives Locked.
      if (std::chrono::steady_clock::now() >= deadline) {
        return makeError(ErrorCode::Locked, "Configuration is locked by another process; retry later");
      }
      std::this_thread::sleep_for(lockPollInterval);
    }
  }

  OwnerPath path_;
  BackendMode mode_;
  std::chrono::milliseconds lockTimeout_;
  std::shared_ptr<const Identity> identity_;
};

}  // namespace

Error operatingError(std::string_view operation, int errorNumber) {
  // operatingError("Read object", 5) gives SystemFailure with the text "Read object failed
  // (Windows error 5)"; EACCES or EPERM changes the code but not the form of the text.
  const ErrorCode code =
      errorNumber == EACCES || errorNumber == EPERM ? ErrorCode::PermissionDenied : ErrorCode::SystemFailure;
  const unsigned number =
      errorNumber < 0 ? static_cast<unsigned>(-errorNumber) : static_cast<unsigned>(errorNumber);
  return Error{code, std::string(operation) + " failed (Windows error " + std::to_string(number) + ")"};
}

// Splits an absolute path and joins it again in a normal form: "/home//x/" gives the components
// home and x and the full path "/home/x". The disk is not touched.
Result<OwnerPath> splitOwnerPath(const std::filesystem::path& path) {
  const std::string text = path.string();
  if (text.empty() || text.front() != '/') {
    return unsafe("Configuration root must be a local drive or UNC path");
  }
  OwnerPath result;
  std::size_t start = 0;
  // The bound includes start == size, where substr gives an empty piece. With a trailing slash the
  // loop thus ends without adding a component.
  while (start <= text.size()) {
    const std::size_t end = std::min(text.find('/', start), text.size());
    const std::string_view piece = std::string_view(text).substr(start, end - start);
    start = end + 1;
    if (piece.empty()) {
      continue;
    }
    // The cast matters where char is signed: the bytes of a UTF-8 name would otherwise be negative
    // and count as control characters.
    const bool control =
        std::any_of(piece.begin(), piece.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
    // ".." is refused and not resolved, because removing it from the text could name another
    // directory than the kernel would reach through a link.
    if (piece == "." || piece == ".." || control) {
      return unsafe("Invalid configuration root component");
    }
    result.components.emplace_back(piece);
    result.full += '/';
    result.full += piece;
  }
  if (result.components.empty()) {
    return unsafe("A drive or share root cannot be an owner directory");
  }
  return result;
}

Result<std::shared_ptr<const OwnerBackend>> openNativeBackend(const std::filesystem::path& ownerDirectory,
                                                              BackendMode mode,
                                                              std::chrono::milliseconds lockTimeout) {
  auto path = splitOwnerPath(ownerDirectory);
  if (!path) {
    return std::move(path).error();
  }
  // The effective user ID is taken once and shared, so later sessions judge files against the same
  // user even if the process changes its ID.
  auto identity = std::make_shared<const Identity>(Identity{::geteuid()});
  return std::shared_ptr<const OwnerBackend>(
      std::make_shared<const PosixBackend>(std::move(path).value(), mode, lockTimeout, std::move(identity)));
}

}  // namespace velto::config::detail
