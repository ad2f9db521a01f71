/*
 * Keeps an on-disk index that binds each revision UUID once, for good, to the SHA-256 of its
 * record. Opening a resolver checks or creates a project manifest and an "ids" directory holding
 * one fixed-size file per bound revision. Lookups read the binding, fetch the record by hash
 * through the caller's reader, and check it against its own UUID, the project and its parents'
 * bindings. Publishing makes the same checks, then writes a staging file, flushes it and
 * hard-links it under the UUID. The public lookups and publications take an exclusive file lock
 * first; methods ending in "Locked" expect it to be held.
 */
#include "store_io.h"

#include <velto/store/revision_resolver.h>
#include <velto/store/zofta_sys.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace velto::zofta {
namespace {

constexpr std::size_t manifestBytes = 20;
// Four tag bytes, two 16-byte UUIDs and a 32-byte hash: 4 + 16 + 16 + 32 = 68. The offsets in
// bindingBytes and readBindingLocked must change together with it.
constexpr std::size_t bindingSize = 68;

class Descriptor {
public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) {
      sys::close(fd_);
    }
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Hands the descriptor to the caller and leaves -1, which the destructor skips, so it is closed
  // by one owner.
  int release() { return std::exchange(fd_, -1); }

private:
  int fd_;
};

// Holds an exclusive flock for a scope, borrowing the descriptor without closing it. The lock
// belongs to the open file description, so taking it again on the same descriptor succeeds at
// once, and the inner guard's destructor would drop it for the outer one. That is why the "Locked"
// methods never take it themselves.
class ResolverLock {
public:
  explicit ResolverLock(int fd) : fd_(fd) {
    if (sys::flock(fd_, LOCK_EX) != 0) {
      throwSystemError("lock revision resolver");
    }
  }
  ~ResolverLock() { sys::flock(fd_, LOCK_UN); }
  ResolverLock(const ResolverLock&) = delete;
  ResolverLock& operator=(const ResolverLock&) = delete;

private:
  int fd_;
};

// Reads errno, so call it straight after the failed open. O_NOFOLLOW or O_DIRECTORY makes openat
// fail this way on a symbolic link or a non-directory, which callers report as corruption instead
// of an ordinary system error.
bool linkInTheWay() {
  return errno == ELOOP || errno == ENOTDIR;
}

// Creates the directory when missing and opens it; the flag says whether it was created.
std::pair<int, bool> openDirectory(int parentFd, const char* name) {
  bool created = true;
  if (sys::mkdirat(parentFd, name, 0700) != 0) {
    // An existing entry is fine here, whatever its type; the open below refuses it if it is a link
    // or not a directory.
    if (errno != EEXIST) {
      throwSystemError("create revision resolver directory");
    }
    created = false;
  }
  const int fd = sys::openat(parentFd, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    require(StorageErrorKind::Corruption, !linkInTheWay(), "unsafe revision resolver directory");
    throwSystemError("open revision resolver directory");
  }
  return {fd, created};
}

void syncResolverDirectory(int fd) {
  if (sys::fsync(fd) != 0) {
    throwSystemError("sync revision resolver directory");
  }
}

// The whole file of exactly `size` bytes, or nothing when it does not exist.
std::optional<Bytes> readFixed(int directoryFd, const char* name, std::size_t size) {
  // Non-blocking, so that a FIFO in the entry's place cannot stall the open.
  const Descriptor fd(sys::openat(directoryFd, name, O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK));
  if (fd.get() < 0) {
    if (errno == ENOENT) {
      return std::nullopt;
    }
    require(StorageErrorKind::Corruption, !linkInTheWay(), "unsafe revision resolver entry");
    throwSystemError("read revision resolver entry");
  }
  // The spare byte exposes an entry that is too long: for a size of 68, a 69-byte file answers 69
  // and fails the comparison, while a 40-byte file answers 40.
  Bytes bytes(size + 1);
  // One read asking for a byte more than the entry holds tells its size: a positioned read fails
  // on a FIFO, socket or terminal and a directory, and an entry that is neither those nor a
  // regular file is a device node, which only a privileged user can make. Anything but `size`
  // bytes is looked at as below, which names what is wrong.
  if (sys::pread(fd.get(), bytes.data(), size + 1, 0) == static_cast<std::int64_t>(size)) {
    bytes.pop_back();
    return bytes;
  }
  bytes.pop_back();
  sys::Stat status;
  if (sys::fstat(fd.get(), &status) != 0) {
    throwSystemError("stat revision resolver entry");
  }
  require(StorageErrorKind::Corruption,
          S_ISREG(status.st_mode) && status.st_size == static_cast<std::int64_t>(size),
          "bad revision resolver entry size or type");
  // Reached when the first read failed or came up short although the file has the right size.
  // pread does not move the file offset, so this loop starts at byte 0 and overwrites whatever was
  // read before.
  std::size_t done = 0;
  while (done < size) {
    const std::int64_t got = sys::read(fd.get(), bytes.data() + done, size - done);
    if (got < 0) {
      if (errno == EINTR) {
        continue;
      }
      throwSystemError("read revision resolver entry");
    }
    require(StorageErrorKind::Corruption, got > 0, "truncated revision resolver entry");
    done += static_cast<std::size_t>(got);
  }
  return bytes;
}

void writeAll(int fd, const std::uint8_t* bytes, std::size_t size) {
  std::size_t done = 0;
  while (done < size) {
    const std::int64_t wrote = sys::write(fd, bytes + done, size - done);
    if (wrote < 0) {
      if (errno == EINTR) {
        continue;
      }
      throwSystemError("write revision resolver record");
    }
    // A write that makes no progress becomes an error, since looping on it might never end.
    require(StorageErrorKind::Io, wrote > 0, "short revision resolver write");
    done += static_cast<std::size_t>(wrote);
  }
}

// A binding written under a private staging name in the directory, not flushed or named yet.
struct StagedBinding {
  std::string stage;
  int fd = -1;
};

// Drops the staging name and closes the file (a name linked already stays).
void discardStaged(int directoryFd, StagedBinding& staged) {
  // The descriptor doubles as the "still staged" mark: once it is -1, further calls do nothing, so
  // cleanup paths may overlap.
  if (staged.fd >= 0) {
    sys::unlinkat(directoryFd, staged.stage, 0);
    sys::close(staged.fd);
    staged.fd = -1;
  }
}

StagedBinding stageBinding(int directoryFd, const std::uint8_t* bytes, std::size_t size) {
  // The fresh UUID keeps staging names apart, and O_EXCL below refuses to reuse an existing one.
  // The ".stage-" prefix must match the one removeStageRemnants looks for, or files left by an
  // interrupted publication would stay behind.
  StagedBinding staged{".stage-" + UuidV7::generate().toString()};
  staged.fd =
      sys::openat(directoryFd, staged.stage, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (staged.fd < 0) {
    throwSystemError("stage revision resolver record");
  }
  try {
    writeAll(staged.fd, bytes, size);
  } catch (...) {
    discardStaged(directoryFd, staged);
    throw;
  }
  return staged;
}

// Names a flushed staging file `name` by a hard link, so that the name appears complete or not at
// all and is never replaced. Without `syncName` the caller flushes the directory later, before
// anything that names the binding is published.
void linkStaged(int directoryFd, StagedBinding& staged, const std::string& name, bool syncName) {
  try {
    // linkat fails with EEXIST where a rename would silently replace the target, and this is what
    // makes a name write-once.
    if (sys::linkat(directoryFd, staged.stage, directoryFd, name, 0) != 0) {
      require(StorageErrorKind::Conflict, errno != EEXIST, "revision UUID binding already exists");
      throwSystemError("publish revision resolver record");
    }
    if (syncName) {
      syncResolverDirectory(directoryFd);
    }
  } catch (...) {
    discardStaged(directoryFd, staged);
    throw;
  }
  discardStaged(directoryFd, staged);
}

// Publishes `bytes` under `name` once: staged, flushed, then linked.
void publishOnce(int directoryFd, const std::string& name, const std::uint8_t* bytes, std::size_t size) {
  StagedBinding staged = stageBinding(directoryFd, bytes, size);
  try {
    // The contents must reach the disk before the name exists; otherwise a crash could leave a
    // linked name whose bytes were never stored.
    if (sys::fsync(staged.fd) != 0) {
      throwSystemError("sync revision resolver record");
    }
  } catch (...) {
    discardStaged(directoryFd, staged);
    throw;
  }
  linkStaged(directoryFd, staged, name, true);
}

// Layout: bytes 0-3 are the tag and version, bytes 4-19 the project UUID, 20 in all.
std::array<std::uint8_t, manifestBytes> manifestOf(const ProjectId& project) {
  std::array<std::uint8_t, manifestBytes> manifest{'P', 'R', 'J', 0x02};
  std::memcpy(manifest.data() + 4, project.value.bytes.data(), 16);
  return manifest;
}

}  // namespace

// Layout: tag and version at 0, revision UUID at 4, project UUID at 20, record hash at 36 up to
// 68. Including the revision UUID lets a reader notice a binding file stored under the wrong name.
std::array<std::uint8_t, 68> bindingBytes(const RevisionId& revision, const ProjectId& project,
                                          const Digest& recordHash) {
  std::array<std::uint8_t, bindingSize> binding{'R', 'I', 'D', 0x02};
  std::memcpy(binding.data() + 4, revision.value.bytes.data(), 16);
  std::memcpy(binding.data() + 20, project.value.bytes.data(), 16);
  std::memcpy(binding.data() + 36, recordHash.data(), 32);
  return binding;
}

RevisionResolver::RevisionResolver(const std::filesystem::path& repositoryDirectory, const ProjectId& project)
    : project_(project) {
  sys::Stat repositoryStatus;
  // A failing lstat passes this check on purpose of order: the open below then reports the error
  // with its own errno.
  require(StorageErrorKind::Corruption,
          sys::lstat(repositoryDirectory, &repositoryStatus) != 0 || !S_ISLNK(repositoryStatus.st_mode),
          "symlinked revision repository");
  require(StorageErrorKind::InvalidInput, project.value.isVersion7(), "invalid project UUIDv7");
  const Descriptor repositoryFd(
      sys::open(repositoryDirectory, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (repositoryFd.get() < 0) {
    throwSystemError("open revision repository");
  }
  const auto [directoryFd, directoryCreated] = openDirectory(repositoryFd.get(), "revision-v2");
  Descriptor directory(directoryFd);
  // Flushing the parent makes the new directory entry itself durable; flushing the new directory
  // would not do that.
  if (directoryCreated) {
    syncResolverDirectory(repositoryFd.get());
  }
  Descriptor lock(sys::openat(directory.get(), "lock", O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (lock.get() < 0) {
    throwSystemError("open revision resolver lock");
  }
  sys::Stat lockStatus;
  if (sys::fstat(lock.get(), &lockStatus) != 0) {
    throwSystemError("stat revision resolver lock");
  }
  require(StorageErrorKind::Corruption, S_ISREG(lockStatus.st_mode), "invalid revision resolver lock file");

  // Held across the manifest check and the creation of "ids", so of two processes opening a new
  // repository at once, the second finds the finished manifest. Being declared after the
  // descriptors, the guard is destroyed before them and unlocks a file that is still open.
  const ResolverLock locked(lock.get());
  const auto manifest = manifestOf(project);
  bool published = false;
  if (const auto stored = readFixed(directory.get(), "project", manifestBytes)) {
    require(StorageErrorKind::Conflict, std::equal(stored->begin(), stored->end(), manifest.begin()),
            "revision repository project UUID mismatch");
  } else {
    // The manifest is published before "ids" is created, so an interrupted first open can leave a
    // manifest without "ids" but not the reverse. Finding "ids" alone therefore means the manifest
    // was lost, and writing a new one could attach existing bindings to another project.
    sys::Stat identities;
    if (sys::fstatat(directory.get(), "ids", &identities, AT_SYMLINK_NOFOLLOW) == 0) {
      throw StorageError(StorageErrorKind::Corruption,
                         "revision project manifest missing from existing index");
    }
    if (errno != ENOENT) {
      throwSystemError("check revision identity namespace");
    }
    publishOnce(directory.get(), "project", manifest.data(), manifest.size());
    published = true;
  }
  const auto [identitiesFd, identitiesCreated] = openDirectory(directory.get(), "ids");
  Descriptor identitiesDirectory(identitiesFd);
  if (identitiesCreated || published) {
    syncResolverDirectory(directory.get());
  }
  // Ownership moves to the members last, after everything that can throw. The class destructor
  // does not run when a constructor throws, so until here the local descriptors do the closing.
  identitiesFd_ = identitiesDirectory.release();
  directoryFd_ = directory.release();
  lockFd_ = lock.release();
}

RevisionResolver::~RevisionResolver() {
  sys::close(identitiesFd_);
  sys::close(directoryFd_);
  sys::close(lockFd_);
}

// Returns nothing only when no file has the revision's name; a file with wrong contents throws.
// Requires the lock.
std::optional<Digest> RevisionResolver::readBindingLocked(const RevisionId& revision) {
  require(StorageErrorKind::InvalidInput, revision.value.isVersion7(), "invalid revision UUIDv7 lookup");
  // UUID text has 36 characters; the zero-filled 37th ends the string. The spelling must equal
  // that of toString(), under which publish links the file.
  std::array<char, 37> name{};
  revision.value.writeText(name.data());
  const auto binding = readFixed(identitiesFd_, name.data(), bindingSize);
  if (!binding) {
    return std::nullopt;
  }
  // readFixed returned exactly 68 bytes, so the fixed indexes below are in range and the tail from
  // 36 is exactly a digest's 32 bytes.
  const Bytes& b = *binding;
  require(StorageErrorKind::Corruption, b[0] == 'R' && b[1] == 'I' && b[2] == 'D' && b[3] == 0x02,
          "invalid revision resolver binding version");
  require(StorageErrorKind::Corruption,
          std::equal(revision.value.bytes.begin(), revision.value.bytes.end(), b.begin() + 4) &&
              std::equal(project_.value.bytes.begin(), project_.value.bytes.end(), b.begin() + 20),
          "wrong UUID or project in revision resolver binding");
  Digest hash;
  std::copy(b.begin() + 36, b.end(), hash.begin());
  require(StorageErrorKind::Corruption, !isZero(hash), "zero revision SHA-256 binding");
  return hash;
}

// Fetches the record by hash and checks it in turn: present, bytes matching the hash, UUID and
// project as expected, and each parent bound to the hash the record states. The bytes are not
// hashed here when the caller passes ReaderAnswers::Hashed. An unbound parent yields an empty
// optional, which equals no digest, so it fails as well. Parents' own records are not loaded.
RevisionRecord RevisionResolver::loadVerifiedLocked(const RevisionId& revision, const Digest& recordHash,
                                                    const ObjectReader& reader, const char* mismatch,
                                                    const StagedHashes* staged, ReaderAnswers answers) {
  const std::optional<Bytes> stored = reader(recordHash);
  require(StorageErrorKind::Corruption,
          stored.has_value() && (answers == ReaderAnswers::Hashed || sha256(*stored) == recordHash),
          "missing or altered immutable revision record");
  RevisionRecord record = decodeRevisionRecord(*stored);
  require(StorageErrorKind::Corruption, record.id == revision && record.project == project_, mismatch);
  for (const RevisionParent& parent : record.parents) {
    require(StorageErrorKind::Corruption, boundLocked(parent.id, staged) == parent.recordHash,
            "parent UUID/SHA binding mismatch");
  }
  return record;
}

// Looks among the batch's staged bindings before the disk, because those have no name in "ids"
// yet.
std::optional<Digest> RevisionResolver::boundLocked(const RevisionId& revision, const StagedHashes* staged) {
  if (staged != nullptr) {
    if (const auto found = staged->find(revision); found != staged->end()) {
      return found->second;
    }
  }
  return readBindingLocked(revision);
}

bool RevisionResolver::contains(const RevisionId& revision) {
  const ResolverLock locked(lockFd_);
  return readBindingLocked(revision).has_value();
}

std::optional<ResolvedRevision> RevisionResolver::resolve(const RevisionId& revision,
                                                          const ObjectReader& reader) {
  require(StorageErrorKind::InvalidInput, static_cast<bool>(reader),
          "missing immutable revision object reader");
  const ResolverLock locked(lockFd_);
  const std::optional<Digest> bound = readBindingLocked(revision);
  if (!bound) {
    return std::nullopt;
  }
  return ResolvedRevision{
      loadVerifiedLocked(revision, *bound, reader, "resolved revision UUID or project mismatch"), *bound};
}

// Follows single parents from `from`, newest first, until `limit` records are gathered. A record
// with no parent or with several is included and ends the run; an unbound `from` or a limit of 0
// gives an empty run. For a chain C, B, A, where A is the root, the bindings are read three times:
// C's at the start, then B's and A's while their children are verified.
std::vector<ResolvedRevision> RevisionResolver::resolveFirstParentRun(const RevisionId& from,
                                                                      std::size_t limit,
                                                                      const ObjectReader& reader,
                                                                      ReaderAnswers answers) {
  require(StorageErrorKind::InvalidInput, static_cast<bool>(reader),
          "missing immutable revision object reader");
  const ResolverLock locked(lockFd_);
  std::vector<ResolvedRevision> run;
  // The parents' bindings the last record was verified against: a binding is published once and
  // never rewritten, and the lock is held, so they are what a read would find now.
  StagedHashes verified;
  std::optional<RevisionId> next = from;
  while (next && run.size() < limit) {
    const auto known = verified.find(*next);
    const std::optional<Digest> bound =
        known != verified.end() ? std::optional<Digest>(known->second) : readBindingLocked(*next);
    if (!bound) {
      break;
    }
    RevisionRecord record = loadVerifiedLocked(
        *next, *bound, reader, "resolved revision UUID or project mismatch", nullptr, answers);
    verified.clear();
    for (const RevisionParent& parent : record.parents) {
      verified.emplace(parent.id, parent.recordHash);
    }
    next.reset();
    // Read before the record is moved into the run below.
    if (record.parents.size() == 1) {
      next = record.parents.front().id;
    }
    run.push_back(ResolvedRevision{std::move(record), *bound});
  }
  return run;
}

Digest RevisionResolver::publish(const Bytes& recordBytes, const ObjectReader& reader) {
  require(StorageErrorKind::InvalidInput, static_cast<bool>(reader),
          "missing immutable revision object reader");
  // Decoding, the project check and hashing need no shared state, so they run before the lock and
  // malformed input never waits for it.
  const RevisionRecord record = decodeForPublication(recordBytes);
  const Digest hash = sha256(recordBytes);
  const ResolverLock locked(lockFd_);
  // The reader must already supply the record under its hash, and its parents must already be
  // bound, so store objects first and publish parents before children. Publishing an identical
  // record again writes nothing and returns the same hash.
  if (const std::optional<Binding> binding = checkPublicationLocked(record, hash, reader)) {
    publishOnce(identitiesFd_, record.id.toString(), binding->data(), binding->size());
  }
  return hash;
}

// Publishes many bindings with one flush of the files and none of the directory; the names are
// durable only after syncPublished. Parents must come before their children in `records`. If the
// third record is bad, the first two are still linked and then the third one's error is thrown.
std::vector<Digest> RevisionResolver::publishAllUnsynced(const std::vector<Bytes>& records,
                                                         const ObjectReader& reader) {
  require(StorageErrorKind::InvalidInput, static_cast<bool>(reader),
          "missing immutable revision object reader");
  const ResolverLock locked(lockFd_);
  // Checked and staged in order; the first failure ends the batch once the bindings before it
  // are published, as when each was published alone.
  std::vector<Digest> hashes;
  std::vector<std::pair<std::string, StagedBinding>> staged;
  // What the staged bindings will say: a record's parents may be among them.
  StagedHashes stagedHashes;
  std::exception_ptr failure;
  try {
    for (const Bytes& recordBytes : records) {
      const RevisionRecord record = decodeForPublication(recordBytes);
      const Digest hash = sha256(recordBytes);
      // A name met bound already was perhaps linked by an earlier batch that failed before its
      // flush: this batch flushes it too.
      unsyncedNames_ = true;
      if (const std::optional<Binding> binding =
              checkPublicationLocked(record, hash, reader, &stagedHashes)) {
        staged.emplace_back(record.id.toString(),
                            stageBinding(identitiesFd_, binding->data(), binding->size()));
        // Added only after staging succeeded, so later records cannot rely on a binding that has
        // no file. A repeated record in the batch is found here, adds no second file, and still
        // gets its hash in the result.
        stagedHashes.emplace(record.id, hash);
      }
      hashes.push_back(hash);
    }
  } catch (...) {
    failure = std::current_exception();
  }
  std::vector<int> files;
  files.reserve(staged.size());
  for (const auto& binding : staged) {
    files.push_back(binding.second.fd);
  }
  // Each file is flushed before its name is linked, and the names are linked in the batch's order.
  const std::vector<int> errors = sys::fsyncEach(files);
  std::size_t linked = 0;
  try {
    for (; linked < staged.size(); ++linked) {
      if (errors[linked] != 0) {
        // fsyncEach reports error numbers by position, while throwSystemError takes its cause from
        // errno.
        errno = errors[linked];
        throwSystemError("sync revision resolver record");
      }
      linkStaged(identitiesFd_, staged[linked].second, staged[linked].first, false);
    }
  } catch (...) {
    // Starts at the entry that failed. linkStaged has already discarded it if the link was at
    // fault, and discarding twice is harmless; after a flush error this is its only cleanup.
    for (std::size_t i = linked; i < staged.size(); ++i) {
      discardStaged(identitiesFd_, staged[i].second);
    }
    throw;
  }
  if (failure) {
    std::rethrow_exception(failure);
  }
  return hashes;
}

void RevisionResolver::syncPublished() {
  if (unsyncedNames_) {
    syncResolverDirectory(identitiesFd_);
    // Cleared only after a successful flush, so a failed call leaves the work pending for the next
    // one.
    unsyncedNames_ = false;
  }
}

RevisionRecord RevisionResolver::decodeForPublication(const Bytes& recordBytes) const {
  RevisionRecord record = decodeRevisionRecord(recordBytes);
  require(StorageErrorKind::InvalidInput, record.project == project_, "cross-project revision publication");
  return record;
}

// Returns the bytes to publish, or nothing when the UUID is already bound to this same hash. A
// different hash is a conflict, since bindings never change. An existing binding does not skip
// verification: the stored record and its parents are checked either way.
std::optional<RevisionResolver::Binding> RevisionResolver::checkPublicationLocked(
    const RevisionRecord& record, const Digest& hash, const ObjectReader& reader,
    const StagedHashes* staged) {
  const char* mismatch = "revision record UUID or project mismatch";
  if (const std::optional<Digest> bound = boundLocked(record.id, staged)) {
    require(StorageErrorKind::Conflict, *bound == hash, "attempt to rebind immutable revision UUID");
    loadVerifiedLocked(record.id, hash, reader, mismatch, staged);
    return std::nullopt;
  }
  loadVerifiedLocked(record.id, hash, reader, mismatch, staged);
  return bindingBytes(record.id, project_, hash);
}

}  // namespace velto::zofta
