// Opening and closing a repository, its locks, the project it is bound to and the removal of
// stale pack generations.

#include "branch_records.h"
#include "native_store.h"
#include "pack_format.h"
#include "scratch_files.h"
#include "store_io.h"

#include <velto/store/repository.h>
#include <velto/store/zofta_sys.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

namespace velto::zofta {
namespace {

// Empty text passes, so each caller fixes the length first. Upper-case digits are refused.
bool lowerHex(std::string_view text) {
  for (char c : text) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  return true;
}

// True for "objects.<32 hex>.pack" / ".idx"; the generation goes to `generation`.
bool generationFileName(std::string_view name, std::string& generation) {
  constexpr std::string_view prefix = "objects.";
  // The length is tested before the cuts below, so both stay in range. A name that ends right
  // after the 32 characters leaves an empty `rest` and is refused.
  if (!name.starts_with(prefix) || name.size() < prefix.size() + 32) {
    return false;
  }
  const std::string_view rest = name.substr(prefix.size() + 32);
  if (rest != ".pack" && rest != ".idx") {
    return false;
  }
  const std::string_view hex = name.substr(prefix.size(), 32);
  if (!lowerHex(hex)) {
    return false;
  }
  generation = std::string(hex);
  return true;
}

// The prefix has 17 characters, the hex part 32 and the suffix 4, which makes 53; with the length
// fixed, the hex part can only lie between the other two.
bool pointerTempName(std::string_view name) {
  constexpr std::string_view prefix = ".objects.current.";
  return name.size() == 53 && name.starts_with(prefix) && name.ends_with(".tmp") &&
         lowerHex(name.substr(prefix.size(), 32));
}

}  // namespace

// An empty generation stands for a root without a pointer file and gives the plain names, such as
// `objects.pack`.
std::filesystem::path packPath(const std::filesystem::path& rootDirectory, const std::string& generation,
                               bool index) {
  const char* suffix = index ? ".idx" : ".pack";
  if (generation.empty()) {
    return rootDirectory / (std::string("objects") + suffix);
  }
  return rootDirectory / ("objects." + generation + suffix);
}

std::string readActivePackPointer(const std::filesystem::path& rootDirectory) {
  const int fd = sys::open(rootDirectory / "objects.current", O_RDONLY | O_CLOEXEC);
  require(StorageErrorKind::Corruption, fd >= 0, "cannot read active pack pointer");
  // One byte more than a valid pointer tells a longer file apart.
  std::string text(format::pointerBytes + 1, '\0');
  std::size_t done = 0;
  // One read may return less than was asked for, so this goes on until the buffer is full or
  // nothing more comes. An interrupted read is repeated; any other error just ends the loop, and
  // the tests below judge the text read so far.
  while (done < text.size()) {
    const std::int64_t got = sys::read(fd, text.data() + done, text.size() - done);
    if (got < 0 && errno == EINTR) {
      continue;
    }
    if (got <= 0) {
      break;
    }
    done += static_cast<std::size_t>(got);
  }
  sys::close(fd);
  text.resize(done);
  require(
      StorageErrorKind::Corruption,
      text.size() == format::pointerBytes && text.starts_with(format::pointerPrefix) && text.back() == '\n',
      "invalid active pack pointer");
  const std::string generation = text.substr(format::pointerPrefix.size(), 32);
  require(StorageErrorKind::Corruption, lowerHex(generation), "invalid active pack generation");
  return generation;
}

// Returns nothing while the root has no revision directory, or has one with neither a manifest nor
// `ids`. A symbolic link in place of the directory or the manifest is refused, not followed.
std::optional<ProjectId> persistedProject(const std::filesystem::path& rootDirectory) {
  const std::filesystem::path dir = rootDirectory / "revision-v2";
  std::error_code error;
  const auto status = std::filesystem::symlink_status(dir, error);
  // The error code may also be set for a path that simply does not exist, so that value is let
  // through and `exists` decides.
  if (error && error != std::errc::no_such_file_or_directory) {
    throwFilesystemError("stat revision directory", error);
  }
  if (!std::filesystem::exists(status)) {
    return std::nullopt;
  }
  require(StorageErrorKind::Corruption, std::filesystem::is_directory(status), "unsafe revision directory");
  // O_NONBLOCK keeps the open from waiting if the name belongs to a FIFO; the test for a regular
  // file below then rejects it.
  const int fd = sys::open(dir / "project", O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    if (errno != ENOENT) {
      throwSystemError("open project identity manifest");
    }
    // A missing manifest is normal only while there are no identities. With `ids` present,
    // returning nothing would pass the repository off as one not yet bound to a project.
    const bool ids = std::filesystem::exists(std::filesystem::symlink_status(dir / "ids", error));
    if (error && error != std::errc::no_such_file_or_directory) {
      throwFilesystemError("stat revision identities", error);
    }
    require(StorageErrorKind::Corruption, !ids, "missing project identity manifest");
    return std::nullopt;
  }
  // Four bytes of tag and version followed by the 16 bytes of the UUID.
  std::uint8_t manifest[20];
  try {
    sys::Stat fileStatus;
    require(StorageErrorKind::Corruption,
            sys::fstat(fd, &fileStatus) == 0 && S_ISREG(fileStatus.st_mode) && fileStatus.st_size == 20,
            "invalid project identity manifest");
    readExact(fd, manifest, sizeof manifest, 0);
  } catch (...) {
    // The descriptor is a plain number that no object owns, so it has to be closed by hand before
    // the error goes on.
    sys::close(fd);
    throw;
  }
  sys::close(fd);
  require(StorageErrorKind::Corruption,
          manifest[0] == 'P' && manifest[1] == 'R' && manifest[2] == 'J' && manifest[3] == 0x02,
          "invalid project identity manifest");
  UuidV7 raw;
  std::memcpy(raw.bytes.data(), manifest + 4, 16);
  const std::optional<ProjectId> id = ProjectId::parse(raw.toString());
  require(StorageErrorKind::Corruption, id.has_value(), "invalid project UUID");
  return id;
}

// Waits until the exclusive lock is granted; the descriptor itself stays the caller's. An flock
// lock belongs to the open file, so it does not keep apart threads that share the descriptor,
// which is why `OperationLock` holds the store's mutex as well.
ScopedFileLock::ScopedFileLock(int fd) : fd_(fd) {
  if (sys::flock(fd, LOCK_EX) != 0) {
    throwSystemError("flock");
  }
}

ScopedFileLock::~ScopedFileLock() {
  sys::flock(fd_, LOCK_UN);
}

namespace detail {

// The mutex and the file lock are both held before the body runs, so the caches are compared with
// files that no other handle using these locks is writing. If the body throws, the destructor does
// not run, so `operationDepth` is raised last, when nothing can fail any more.
OperationLock::OperationLock(NativeStore& store, bool refresh)
    : store_(store), guard_(store.mutex), fileLock_(store.repoLockFd) {
  require(StorageErrorKind::Unavailable, !store.packWriteFailed,
          "repository must be reopened after a failed content pack write");
  store.validateReadCaches();
  if (refresh) {
    store.refreshIndex();
  }
  ++store.operationDepth;
}

// Identifies the open pack and index by size, device, inode and times, so that two equal stamps
// can be taken to mean no write in between. Returns nothing if either file cannot be examined.
std::optional<std::pair<PackFileStamp, PackFileStamp>> NativeStore::currentStamp() {
  std::pair<PackFileStamp, PackFileStamp> stamp;
  PackFileStamp* sides[] = {&stamp.first, &stamp.second};
  const int fds[] = {packFd, indexFd};
  for (int i = 0; i < 2; ++i) {
    sys::Stat status;
    if (fds[i] < 0 || sys::fstat(fds[i], &status) != 0) {
      return std::nullopt;
    }
    *sides[i] = PackFileStamp{status.st_size,     status.st_dev,      status.st_ino,
                              status.st_mtime_ns, status.st_ctime_ns, 0};
  }
  // The last four bytes of the index add some content to a stamp that otherwise rests on size and
  // times. An index without entries keeps 0 there. The sum is signed, so a file shorter than its
  // header gives a negative number and skips the read.
  const std::int64_t entries = stamp.second.size - static_cast<std::int64_t>(format::indexHeaderBytes);
  if (entries >= static_cast<std::int64_t>(format::indexEntryBytes)) {
    std::uint8_t checksum[4];
    const std::int64_t at = stamp.second.size - 4;
    if (sys::pread(indexFd, checksum, sizeof checksum, at) != static_cast<std::int64_t>(sizeof checksum)) {
      return std::nullopt;
    }
    stamp.second.lastChecksum = getBigEndian32(checksum);
  }
  return stamp;
}

void NativeStore::dropReadCaches() {
  // The node table keeps its slots: the next operation reads about as many nodes again.
  nodeCache.reset();
  objectCache.reset();
  objectCacheBytes = 0;
  valueReferences.reset();
  verifiedClosures.clear();
}

// Unlike `dropReadCaches`, this leaves `verifiedClosures` alone, so what was proven outlasts the
// release of the cached objects.
void NativeStore::releaseReadCaches() {
  nodeCache.clear();
  objectCache.clear();
  objectCacheBytes = 0;
  valueReferences.clear();
}

namespace {

// A file's stamp as lstat shows it, or nothing.
std::optional<PackFileStamp> lstatStampOf(const std::filesystem::path& path) {
  sys::Stat status;
  if (sys::lstat(path, &status) != 0) {
    return std::nullopt;
  }
  return PackFileStamp{status.st_size,     status.st_dev,      status.st_ino,
                       status.st_mtime_ns, status.st_ctime_ns, 0};
}

// File times advance by the kernel's clock tick: a stamp is trusted only once its file has been
// still for longer than any tick, so that the next change shows.
constexpr std::int64_t cacheStampSettledNs = 50'000'000;

std::int64_t cacheWallClockNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The later of the two times counts. A file changed 30 ms ago is not settled and one changed 50 ms
// ago is; a time ahead of the clock gives a negative age and is not settled either.
bool cacheStampSettled(const PackFileStamp& stamp, std::int64_t now) {
  return now - std::max(stamp.modifiedNs, stamp.changedNs) >= cacheStampSettledNs;
}

}  // namespace

// The outer optional is empty on a miss; an empty inner one is a cached answer that there is no
// head. An entry counts only while each source file and the pack still have the stamps kept with
// it.
std::optional<std::optional<RevisionId>> NativeStore::cachedHead(const std::string& key) {
  CachedHead kept;
  {
    const std::lock_guard guard(headCacheMutex);
    const auto it = headCache.find(key);
    if (it == headCache.end()) {
      return std::nullopt;
    }
    // Copied out so that `headCacheMutex` is not held during the file checks, nor together with
    // `mutex`.
    kept = it->second;
  }
  for (std::size_t i = 0; i < kept.sources.size(); ++i) {
    // A file that is gone gives an empty stamp, which equals no kept one, so a deletion is a miss
    // as well.
    if (lstatStampOf(kept.sources[i]) != kept.stamps[i]) {
      return std::nullopt;
    }
  }
  const std::lock_guard guard(mutex);
  if (packWriteFailed || currentStamp() != kept.packStamp) {
    return std::nullopt;
  }
  return kept.head;
}

// Keeps nothing unless all stamps have settled, because a file that changed a moment ago could
// change again under the same stamp and leave a stale head in use. The clock is read before the
// sources are stamped, so a source written in between shows a negative age and is not kept.
void NativeStore::rememberHead(const std::string& key, std::vector<std::filesystem::path> sources,
                               const std::optional<std::pair<PackFileStamp, PackFileStamp>>& packStamp,
                               const std::optional<RevisionId>& head) {
  const std::int64_t now = cacheWallClockNs();
  if (!packStamp || !cacheStampSettled(packStamp->first, now) || !cacheStampSettled(packStamp->second, now)) {
    return;
  }
  CachedHead entry{std::move(sources), {}, *packStamp, head};
  for (const std::filesystem::path& source : entry.sources) {
    const std::optional<PackFileStamp> stamp = lstatStampOf(source);
    if (!stamp || !cacheStampSettled(*stamp, now)) {
      return;
    }
    // Pushed in the order of `sources`, since `cachedHead` pairs the two lists by index.
    entry.stamps.push_back(*stamp);
  }
  const std::lock_guard guard(headCacheMutex);
  // A handle serves a few branches; the heads of a root with many more are read again.
  constexpr std::size_t keptHeads = 256;
  // Replacing a known key does not make the map grow, so only a new key at the limit empties it.
  if (headCache.size() >= keptHeads && !headCache.contains(key)) {
    headCache.clear();
  }
  headCache.insert_or_assign(key, std::move(entry));
}

// Records the closures only if the files still carry the stamp `before`; after a change, the proof
// might be about other contents.
void NativeStore::markVerifiedClosures(const std::vector<Digest>& closures,
                                       const std::optional<std::pair<PackFileStamp, PackFileStamp>>& before) {
  if (!before || currentStamp() != before) {
    return;
  }
  verifiedClosures.insert(closures.begin(), closures.end());
}

// With nothing cached there is nothing to protect, and the file calls are spared. A missing stamp
// on either side counts as a change.
void NativeStore::validateReadCaches() {
  if (nodeCache.empty() && objectCache.empty() && valueReferences.empty() && verifiedClosures.empty()) {
    return;
  }
  const auto stamp = currentStamp();
  if (!stamp || !cacheStamp || *stamp != *cacheStamp) {
    dropReadCaches();
  }
}

bool NativeStore::markFileTimes(int fd, PackFileStamp& stamp) {
  // The kernel's next time for a write is at least the one it gave the last write; a modification
  // time one nanosecond before that is one no later write leaves in place.
  const std::int64_t time = stamp.modifiedNs - 1;
  sys::Stat status;
  if (sys::setModifiedTime(fd, time) != 0 || sys::fstat(fd, &status) != 0) {
    return false;
  }
  // A file system that keeps coarser times may have rounded it onto the kernel's own.
  if (status.st_mtime_ns != time || status.st_size != stamp.size || status.st_ino != stamp.inode ||
      status.st_dev != stamp.device) {
    return false;
  }
  stamp.modifiedNs = time;
  // Setting the modification time moves the change time too, so the new value is read back. With
  // the old one, the next comparison would see a change and drop the caches.
  stamp.changedNs = status.st_ctime_ns;
  return true;
}

// Runs in the destructor of `OperationLock`, so no error may leave it. A failure leaves no stamp,
// and the next `validateReadCaches` then drops the caches instead of trusting them.
void NativeStore::recordCacheStamp() noexcept {
  try {
    cacheStamp = currentStamp();
    if (!cacheStamp) {
      return;
    }
    // File times advance by the kernel's clock tick, not by the nanosecond: a write within a tick
    // of the last one can leave both times as they were. A stamp is trusted once its files have
    // been still for longer than any tick, or once their modification time is one this handle set
    // (`markFileTimes`), which the next write to them replaces whenever it comes.
    const std::int64_t now = cacheWallClockNs();
    PackFileStamp* sides[] = {&cacheStamp->first, &cacheStamp->second};
    const int fds[] = {packFd, indexFd};
    for (std::size_t i = 0; i < 2; ++i) {
      PackFileStamp& side = *sides[i];
      // A side equal to the stamp this handle last marked has not been written since, so its times
      // need not be set again.
      if (markedStamps[i] == side || cacheStampSettled(side, now)) {
        continue;
      }
      if (!markFileTimes(fds[i], side)) {
        markedStamps[i].reset();
        cacheStamp.reset();
        return;
      }
      markedStamps[i] = side;
    }
  } catch (...) {
    cacheStamp.reset();
  }
}

NativeStore::NativeStore(std::filesystem::path root)
    : rootDirectory(std::move(root)), scratchPath(rootDirectory / "tmp") {
  makeOwnerDirectories(rootDirectory / "refs" / "heads", "create repository directory");
  maintenanceLockFd = sys::open(rootDirectory / "maintenance.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (maintenanceLockFd < 0) {
    throwSystemError("open maintenance lock");
  }
  try {
    // The shared lock lasts until the descriptor is closed. Many handles can hold it at once,
    // while a request for the exclusive lock has to wait for all of them.
    if (sys::flock(maintenanceLockFd, LOCK_SH) != 0) {
      throwSystemError("lock repository lifetime");
    }
    open();
  } catch (...) {
    // The destructor does not run when a constructor throws, so descriptors opened so far are
    // closed here.
    closeDescriptors();
    throw;
  }
}

// Holds the repository lock from the first look at the pointer to the last sync, so another handle
// that takes the same lock cannot change the files halfway through.
void NativeStore::open() {
  repoLockFd = sys::open(rootDirectory / "repo.lock", O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (repoLockFd < 0) {
    throwSystemError("open repository lock");
  }
  const ScopedFileLock lock(repoLockFd);
  prepareScratchDirectory();
  std::error_code error;
  const bool pointer =
      std::filesystem::exists(std::filesystem::symlink_status(rootDirectory / "objects.current", error));
  if (error && error != std::errc::no_such_file_or_directory) {
    throwFilesystemError("stat active pack pointer", error);
  }
  if (pointer) {
    packGeneration = readActivePackPointer(rootDirectory);
  }
  // Without a pointer, a missing pack means a new repository and is created. With one, the named
  // pack must exist, so its loss is an error and not an empty store. The index is created in both
  // cases.
  const int create = packGeneration.empty() ? O_CREAT : 0;
  packFd = sys::open(packPath(rootDirectory, packGeneration, false), O_RDWR | O_CLOEXEC | create, 0600);
  if (packFd < 0) {
    throwSystemError("open active content pack");
  }
  indexFd = sys::open(packPath(rootDirectory, packGeneration, true), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (indexFd < 0) {
    throwSystemError("open active content index");
  }
  refreshIndex();
  removeStageRemnants(rootDirectory / "refs" / "heads");
  removeStageRemnants(rootDirectory / "revision-v2");
  removeStageRemnants(rootDirectory / "revision-v2" / "ids");
  readStoredBranches(rootDirectory);
  // Files may have just been created here, and their names last through a crash only once the
  // directory is synced.
  syncDirectory(rootDirectory);
  syncDirectory(rootDirectory / "refs");
}

void NativeStore::closeDescriptors() noexcept {
  // The maintenance lock goes last, so it covers the closing of the others. A descriptor at -1 is
  // skipped, so a second call closes nothing twice.
  for (int* fd : {&indexFd, &packFd, &repoLockFd, &maintenanceLockFd}) {
    if (*fd != -1) {
      sys::close(*fd);
      *fd = -1;
    }
  }
}

// Writes the buffered appends while the locks are still held. If that fails, the error cannot
// leave a destructor: the buffer is discarded, the caches are dropped, and `packWriteFailed` makes
// each later `OperationLock` throw until the repository is reopened.
OperationLock::~OperationLock() {
  try {
    store_.flushPackBuffer();
  } catch (const StorageError&) {
    store_.pendingPack.clear();
    store_.packWriteFailed = true;
    store_.dropReadCaches();
  }
  --store_.operationDepth;
  // Taken while the repository lock is still held: no other handle has written since.
  store_.recordCacheStamp();
}

NativeStore::~NativeStore() {
  // Appends made outside an operation; whatever is not written stays unpublished.
  try {
    flushPackBuffer();
  } catch (const StorageError&) {
  }
  closeDescriptors();
}

// Collects the names first and deletes afterwards, so a fault while listing leaves all files in
// place. A failed deletion throws, with the files before it already gone. Returns the number of
// files removed.
std::uint64_t NativeStore::removeStalePackGenerations() {
  std::vector<std::filesystem::path> stale;
  for (const auto& entry : listDirectory(rootDirectory, "list repository directory")) {
    std::error_code error;
    // A directory or symbolic link with a matching name is left alone, as is an entry whose status
    // cannot be read.
    if (!std::filesystem::is_regular_file(entry.symlink_status(error)) || error) {
      continue;
    }
    const std::string name = entry.path().filename().string();
    std::string generation;
    // The plain names are stale only once a generation is active; until then they are the pack in
    // use. With generation A active, `objects.B.idx` goes and `objects.A.idx` stays.
    const bool initial = (name == "objects.pack" || name == "objects.idx") && !packGeneration.empty();
    const bool other = generationFileName(name, generation) && generation != packGeneration;
    if (initial || other || pointerTempName(name)) {
      stale.push_back(entry.path());
    }
  }
  for (const auto& path : stale) {
    if (sys::unlink(path) != 0) {
      throwSystemError("remove stale pack generation file");
    }
  }
  if (!stale.empty()) {
    syncDirectory(rootDirectory);
  }
  return stale.size();
}

}  // namespace detail

Repository::Repository(std::filesystem::path rootDirectory)
    : store_(std::make_unique<detail::NativeStore>(std::move(rootDirectory))) {}

Repository::~Repository() = default;

const std::filesystem::path& Repository::rootDirectory() const {
  return store_->rootDirectory;
}

std::optional<ProjectId> Repository::projectId() {
  // The project is read from its own manifest and not from the pack, so the index is not
  // refreshed.
  const detail::OperationLock lock(*store_, false);
  return persistedProject(store_->rootDirectory);
}

void Repository::verifyPack() {
  const detail::OperationLock lock(*store_, false);
  store_->verifyPackLocked();
}

std::uint64_t Repository::objectCount() {
  const detail::OperationLock lock(*store_, true);
  return store_->indexCount;
}

std::uint64_t Repository::packSize() {
  const detail::OperationLock lock(*store_, true);
  return store_->packEnd;
}

std::uint64_t Repository::recoveredPackTailBytes() {
  const std::lock_guard lock(store_->mutex);
  return store_->recoveredTailBytes;
}

bool Repository::needsReopening() {
  // Takes just the mutex, because an `OperationLock` throws after a failed write, the very case
  // this has to report.
  const std::lock_guard lock(store_->mutex);
  return store_->packWriteFailed;
}

const std::filesystem::path& Repository::scratchDirectory() const {
  return store_->scratchPath;
}

ScratchFile Repository::createScratchFile() const {
  return ScratchFile(zofta::createScratchFile(store_->scratchPath, "client"));
}

}  // namespace velto::zofta
