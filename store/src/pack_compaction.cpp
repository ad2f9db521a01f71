// Compaction, which rewrites the pack with only what branch heads and published revisions
// reach, and the object delta of an incremental bundle.

#include "branch_records.h"
#include "buffered_file_writer.h"
#include "native_store.h"
#include "pack_format.h"
#include "published_audit.h"
#include "scratch_files.h"
#include "store_io.h"

#include <velto/store/bundle_limits.h>
#include <velto/store/repository.h>
#include <velto/store/zofta_crypto.h>
#include <velto/store/zofta_sys.h>

#include <array>
#include <cstring>
#include <unordered_set>

namespace velto::zofta {

namespace detail {

// Gathers what a receiver holding `base` lacks to have `head`. The first walk collects the
// ancestry of `base`, itself included; the second walks back from `head`, stops at that ancestry
// and adds each new revision record with its tree differences. With `head` equal to `base` the
// result is empty and `reachedBase` true; with `head` an older ancestor of `base` it is empty too,
// but `reachedBase` stays false.
std::set<Digest> NativeStore::collectDelta(const Digest& head, const Digest& base, std::uint64_t limit,
                                           bool& reachedBase) {
  std::set<Digest> baseAncestry;
  std::vector<Digest> stack{base};
  while (!stack.empty()) {
    const Digest digest = stack.back();
    stack.pop_back();
    if (!baseAncestry.insert(digest).second) {
      continue;
    }
    for (const RevisionParent& parent : decodeRevisionRecord(load(digest)).parents) {
      stack.push_back(parent.recordHash);
    }
  }
  reachedBase = false;
  std::set<Digest> result;
  std::set<Digest> visited;
  stack.assign(1, head);
  while (!stack.empty()) {
    const Digest digest = stack.back();
    stack.pop_back();
    // Tested before the ancestry check below, which would skip `base` without noting that it was
    // reached.
    if (digest == base) {
      reachedBase = true;
    }
    if (baseAncestry.contains(digest) || !visited.insert(digest).second) {
      continue;
    }
    const RevisionRecord record = decodeRevisionRecord(load(digest));
    insertBundleObject(result, digest, limit);
    Digest olderRoot{};
    Digest olderReferences{};
    // The first parent inside the base ancestry supplies the trees to compare with. If there is
    // none, both older roots stay zero; this happens for a revision whose parents are all new, and
    // overlaps between revisions merge in the set.
    for (const RevisionParent& parent : record.parents) {
      if (baseAncestry.contains(parent.recordHash)) {
        const RevisionRecord older = decodeRevisionRecord(load(parent.recordHash));
        olderRoot = older.root;
        olderReferences = older.referencesRoot;
        break;
      }
    }
    collectTreeDelta(olderRoot, record.root, result, limit);
    collectTreeDelta(olderReferences, record.referencesRoot, result, limit);
    for (const RevisionParent& parent : record.parents) {
      stack.push_back(parent.recordHash);
    }
  }
  return result;
}

namespace {

// Holds the maintenance lock exclusively while compaction runs; turns it back to shared on
// every exit.
class ExclusiveMaintenance {
public:
  // Expects `fd` to hold the shared lock. The exclusive request does not wait, so another handle's
  // shared lock makes it fail at once.
  explicit ExclusiveMaintenance(int fd) : fd_(fd) {
    if (sys::flock(fd_, LOCK_UN) != 0) {
      throwSystemError("release maintenance shared lock");
    }
    if (sys::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      // The destructor does not run when a constructor throws, so the shared lock has to be taken
      // back here before the conflict is reported.
      if (sys::flock(fd_, LOCK_SH) != 0) {
        throwSystemError("restore maintenance shared lock after refused compaction");
      }
      throw StorageError(StorageErrorKind::Conflict,
                         "compaction requires all other repository handles to be closed");
    }
  }
  ~ExclusiveMaintenance() { sys::flock(fd_, LOCK_SH); }
  ExclusiveMaintenance(const ExclusiveMaintenance&) = delete;
  ExclusiveMaintenance& operator=(const ExclusiveMaintenance&) = delete;

private:
  int fd_;
};

// Every object reachable from the branch heads and the published revisions, each loaded (and
// so verified) once.
std::unordered_set<Digest, NativeStore::DigestHash> markReachable(NativeStore& store,
                                                                  const PublishedAudit& audit) {
  enum class Entry { revision, node, object };
  std::vector<std::pair<Digest, Entry>> work;
  for (const StoredBranch& branch : readStoredBranches(store.rootDirectory)) {
    if (branch.revision) {
      // A branch that names a revision UUID must agree with the published record of the same hash,
      // before anything is marked from it.
      const auto bound = audit.revisionIds.find(branch.recordHash);
      require(StorageErrorKind::Corruption,
              bound != audit.revisionIds.end() && bound->second == *branch.revision,
              "branch HEAD UUID/SHA does not match the published revision");
    }
    if (!isZero(branch.recordHash)) {
      work.emplace_back(branch.recordHash, Entry::revision);
    }
  }
  // Published revisions are starting points in their own right, so one that no branch leads to any
  // more is kept as well.
  for (const Digest& digest : audit.recordHashes) {
    work.emplace_back(digest, Entry::revision);
  }
  // One set serves revisions, tree nodes and values, and becomes the list of records to copy.
  std::unordered_set<Digest, NativeStore::DigestHash> visited;
  visited.reserve(store.indexCount);
  // The revisions are in memory already; their trees are then read a level at a time, each
  // level's nodes and values in pack order with their hashes checked together.
  std::vector<Digest> nodes;
  std::vector<Digest> values;
  // Marks a digest when it is found, not when it is read, so a subtree shared by many revisions is
  // queued once. A zero digest stands for no object and is passed over.
  const auto reach = [&](const Digest& digest, std::vector<Digest>& level) {
    if (!isZero(digest) && visited.insert(digest).second) {
      level.push_back(digest);
    }
  };
  while (!work.empty()) {
    const auto [digest, kind] = work.back();
    work.pop_back();
    // Revisions are marked when taken off the stack, since the same one may be pushed as a branch
    // head, as a published record and as a parent.
    if (isZero(digest) || !visited.insert(digest).second) {
      continue;
    }
    const auto record = audit.records.find(digest);
    require(StorageErrorKind::Corruption, record != audit.records.end(),
            "unpublished UUIDv7 revision encountered during compaction");
    const Bytes& logical = record->second;
    // Two tree hashes lie at bytes 1 and 33, the number of parents at byte 66 and the parent
    // hashes from byte 67 on, 32 bytes each: the third parent starts at 67 + 64 = 131.
    reach(readHash(logical, 1), nodes);
    reach(readHash(logical, 33), nodes);
    for (std::uint64_t i = 0; i < logical[66]; ++i) {
      work.emplace_back(readHash(logical, 67 + 32 * i), Entry::revision);
    }
  }
  std::vector<Digest> level;
  // A leaf leads to one value, which has no children to follow; a branch adds its children to the
  // next level of nodes.
  const auto expand = [&](const std::uint8_t* data, std::uint64_t length) {
    const NativeStore::TreeNode node = NativeStore::decodeNode(data, static_cast<std::size_t>(length));
    if (node.leaf) {
      reach(node.hash, values);
    } else {
      for (const Digest& child : node.children) {
        reach(child, nodes);
      }
    }
  };
  while (!nodes.empty() || !values.empty()) {
    // `expand` appends to `nodes` while this level is being read, so the level must sit in a
    // vector of its own. The swap also keeps both buffers' memory for later rounds.
    level.swap(nodes);
    nodes.clear();
    // Missing or damaged ones are loaded alone, which reports them.
    for (const Digest& digest : store.readVerified(
             level,
             [&](const Digest&, const std::uint8_t*data, std::uint64_t length) { expand(data, length); })) {
      // A node that does load here is still expanded; otherwise its children would stay unmarked
      // and be left out of the new pack.
      const Bytes bytes = store.load(digest);
      expand(bytes.data(), bytes.size());
    }
    level.swap(values);
    values.clear();
    for (const Digest& digest :
         store.readVerified(level, [](const Digest&, const std::uint8_t*, std::uint64_t) {})) {
      // The bytes are not needed; the load is made for its checks alone.
      store.load(digest);
    }
  }
  store.dropReadCaches();
  return visited;
}

// Returns 16 random bytes as 32 lowercase hex digits, used in the names of the new pack, index and
// temporary marker.
std::string newGeneration() {
  std::array<std::uint8_t, 16> bytes{};
  require(StorageErrorKind::Internal, crypto::secureRandomBytes(bytes.data(), bytes.size()),
          "failed to generate pack generation identifier");
  static constexpr char digits[] = "0123456789abcdef";
  std::string text;
  for (std::uint8_t b : bytes) {
    text += digits[b >> 4];
    text += digits[b & 15];
  }
  return text;
}

// The content index's size in bytes.
std::uint64_t indexFileBytes(const NativeStore& store) {
  sys::Stat indexStatus;
  if (sys::fstat(store.indexFd, &indexStatus) != 0) {
    throwSystemError("stat content index");
  }
  require(StorageErrorKind::Corruption, indexStatus.st_size >= 0, "invalid index size");
  return static_cast<std::uint64_t>(indexStatus.st_size);
}

// Copies the reachable records of the pack, in pack order, into the new pack and index, both
// flushed to disk, and counts what was kept into `result`. The pack is read through a window; the
// kept records' payloads are hashed several at a time and written once checked. Before anything
// of a later record is checked, the earlier ones are settled, so that the first damaged record is
// the one reported.
void copyReachableRecords(NativeStore& store,
                          const std::unordered_set<Digest, NativeStore::DigestHash>& reachable, int packFd,
                          int indexFd, CompactionResult& result) {
  BufferedFileWriter packOut(packFd, 0, true);
  BufferedFileWriter indexOut(indexFd, 0, true);
  // The index starts with its magic header, so its end is counted from there, while the pack
  // starts directly with its first record.
  indexOut.append(reinterpret_cast<const std::uint8_t*>(format::indexMagic.data()), format::indexHeaderBytes);
  std::uint64_t newPackEnd = 0;
  std::uint64_t newIndexEnd = format::indexHeaderBytes;
  struct Kept {
    std::array<std::uint8_t, format::recordHeaderBytes> header;
    Digest digest;
    Bytes payload;
  };
  std::vector<Kept> unchecked;
  std::vector<Kept> settling;
  std::uint64_t uncheckedBytes = 0;
  std::vector<Digest> found;
  // Hashes the waiting batch together, then appends its records in order, each followed by its
  // index entry. A mismatch throws before the damaged record or any later one is appended.
  const auto settle = [&] {
    // The batch is moved out and `unchecked` emptied before anything can throw. If a checksum
    // fails here, the handler below calls this again, finds nothing waiting, and the original
    // error goes on.
    settling.swap(unchecked);
    unchecked.clear();
    uncheckedBytes = 0;
    crypto::sha256OfEach(
        settling, [](const Kept& record) -> const Bytes& { return record.payload; }, found);
    for (std::size_t i = 0; i < settling.size(); ++i) {
      const Kept& record = settling[i];
      require(StorageErrorKind::Corruption, found[i] == record.digest,
              "content checksum mismatch during read");
      packOut.append(record.header.data(), record.header.size());
      packOut.append(record.payload.data(), record.payload.size());
      // An index entry points at the payload, not at the record: the first record starts at 0, so
      // its entry holds the header's length as offset.
      const IndexEntry entry =
          encodeIndexEntry(record.digest, newPackEnd + format::recordHeaderBytes, record.payload.size());
      indexOut.append(entry.data(), entry.size());
      newIndexEnd += format::indexEntryBytes;
      newPackEnd += format::recordHeaderBytes + record.payload.size();
      ++result.objectsAfter;
    }
    settling.clear();
  };
  // A batch is settled at 256 records or 1 MiB of payload, whichever comes first. Memory held for
  // payloads thus stays under 1 MiB plus one object; a single 2 MiB object is settled as soon as
  // it is read.
  constexpr std::size_t settleCount = 256;
  constexpr std::uint64_t settleBytes = 1 << 20;
  BufferedFileReader reader(store.packFd, store.packEnd);
  for (std::uint64_t offset = 0; offset < store.packEnd;) {
    try {
      std::array<std::uint8_t, format::recordHeaderBytes> header;
      // A tail shorter than a header never passes as a record: if the read itself succeeds, the
      // magic check or the boundary check below rejects it.
      if (store.packEnd - offset >= header.size()) {
        reader.read(offset, header.size(), header.data());
      } else {
        readExact(store.packFd, header.data(), header.size(),
                  offset);  // past the window: read as it stands
      }
      require(StorageErrorKind::Corruption,
              std::memcmp(header.data(), format::recordMagic.data(), 4) == 0 &&
                  header[4] == format::recordVersion,
              "invalid existing pack header");
      // The header holds the magic in bytes 0 to 3, the version at 4, the digest from 5 to 36 and
      // the payload length from 37, high byte first.
      const std::uint64_t length = getBigEndian64(header.data() + 37);
      // The order of the tests matters: the subtraction of the header size is unsigned and would
      // wrap if less than a header remained. The size limit also keeps a damaged length from
      // reaching the payload allocation below.
      require(StorageErrorKind::Corruption,
              length <= format::maxObjectBytes && store.packEnd - offset >= format::recordHeaderBytes &&
                  store.packEnd - offset - format::recordHeaderBytes >= length,
              "invalid existing pack record boundary");
      Digest digest;
      std::memcpy(digest.data(), header.data() + 5, 32);
      if (reachable.contains(digest)) {
        // The index must name this very copy. A second record with the same digest lies at another
        // offset and is refused, so no object is written or counted twice.
        const std::optional<PackLocation> location = store.indexLocation(digest);
        require(
            StorageErrorKind::Corruption,
            location && location->offset == offset + format::recordHeaderBytes && location->length == length,
            "pack and index mismatch during compaction");
        Bytes payload(length);
        if (length != 0) {
          reader.read(offset + format::recordHeaderBytes, length, payload.data());
        }
        unchecked.push_back({header, digest, std::move(payload)});
        uncheckedBytes += length;
        if (unchecked.size() == settleCount || uncheckedBytes >= settleBytes) {
          settle();
        }
      }
      // An unreachable record is stepped over by its length, without reading its payload.
      offset += format::recordHeaderBytes + length;
    } catch (...) {
      // Records read before the failing one may still wait unchecked. If one of them is damaged,
      // its error leaves from here in place of the later one.
      settle();
      throw;
    }
  }
  // The last batch is usually below both limits and still waits here.
  settle();
  packOut.flush();
  indexOut.flush();
  // Each record written was reachable and none was written twice, so equal counts mean that every
  // reachable object was copied.
  require(StorageErrorKind::Corruption, result.objectsAfter == reachable.size(),
          "not all reachable objects were found in the pack");
  result.packBytesAfter = newPackEnd;
  result.indexBytesAfter = newIndexEnd;
  // Both files must be on disk before the marker names them, or a crash could leave an active pack
  // with lost contents.
  if (sys::fsync(packFd) != 0) {
    throwSystemError("sync compacted pack");
  }
  if (sys::fsync(indexFd) != 0) {
    throwSystemError("sync compacted index");
  }
}

// Names `generation` the active pack: its marker is written under `pointerTemp` (whose descriptor
// stays in `pointerFd` until closed, for the caller to close on failure) and renamed over the
// active one.
void publishPackMarker(const NativeStore& store, const std::filesystem::path& pointerTemp,
                       const std::string& generation, int& pointerFd) {
  pointerFd = sys::open(pointerTemp, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (pointerFd < 0) {
    throwSystemError("create temporary active-pack marker");
  }
  const std::string pointer = std::string(format::pointerPrefix) + generation + "\n";
  writeExact(pointerFd, pointer.data(), pointer.size(), 0);
  // Synced before the rename, so that the active name does not come to refer to a marker whose
  // text never reached the disk.
  if (sys::fsync(pointerFd) != 0) {
    throwSystemError("sync active-pack marker");
  }
  // Ownership is given up before closing: if the close fails, the caller sees -1 and does not
  // close a number that may already belong to another file.
  const int closing = std::exchange(pointerFd, -1);
  if (sys::close(closing) != 0) {
    throwSystemError("close active-pack marker");
  }
  // The rename replaces the old marker in one step, so a reader finds either the old generation or
  // the new one. Being the last step here, it is not done if this function throws.
  if (sys::rename(pointerTemp, store.rootDirectory / "objects.current") != 0) {
    throwSystemError("publish active-pack marker");
  }
}

// Serves from the published pack and index (taking over their descriptors) and removes the
// previous ones.
void switchToPack(NativeStore& store, const std::string& generation, int& packFd, int& indexFd) {
  // Both old paths are worked out now, because `packGeneration` is overwritten below.
  const std::filesystem::path oldPack = packPath(store.rootDirectory, store.packGeneration, false);
  const std::filesystem::path oldIndex = packPath(store.rootDirectory, store.packGeneration, true);
  sys::close(store.packFd);
  sys::close(store.indexFd);
  // The caller's variables become -1, so its cleanup no longer closes descriptors that the store
  // now owns.
  store.packFd = std::exchange(packFd, -1);
  store.indexFd = std::exchange(indexFd, -1);
  store.packGeneration = generation;
  // Everything held in memory describes offsets in the old files. The entries, pending data and
  // both ends are cleared first so that the refresh starts from the beginning of the new ones.
  store.clearIndex();
  store.pendingIndexEntries.clear();
  store.pendingPack.clear();
  store.packEnd = 0;
  store.indexEnd = 0;
  store.refreshIndex();
  // The old files go last, when the store already reads the new ones. A failure here reaches
  // `compact` after publication, so the new pack is kept.
  if (sys::unlink(oldPack) != 0) {
    throwSystemError("retire previous pack");
  }
  if (sys::unlink(oldIndex) != 0) {
    throwSystemError("retire previous index");
  }
}

}  // namespace

}  // namespace detail

// Marks what is reachable, copies it to a new generation, publishes that by renaming the marker,
// then switches over and removes the old files. Until the rename a failure leaves the old pack
// active; after it the new files must stay. The three locks are held throughout and released in
// reverse order.
CompactionResult Repository::compact() {
  detail::NativeStore& store = *store_;
  const std::lock_guard guard(store.mutex);
  const ScopedFileLock fileLock(store.repoLockFd);
  const detail::ExclusiveMaintenance maintenance(store.maintenanceLockFd);
  require(StorageErrorKind::Unavailable, !store.compactionInterrupted,
          "repository must be reopened after interrupted compaction");
  store.dropReadCaches();
  store.refreshIndex();
  const PublishedAudit audit = auditPublished(store.rootDirectory, store.objectReader());

  CompactionResult result;
  // Stale generations are removed before the new files are created, so this cleanup cannot meet
  // them.
  result.staleFilesRemoved = store.removeStalePackGenerations();
  result.objectsBefore = store.indexCount;
  result.packBytesBefore = store.packEnd;
  result.indexBytesBefore = detail::indexFileBytes(store);

  const auto reachable = detail::markReachable(store, audit);
  require(StorageErrorKind::Corruption, reachable.size() <= result.objectsBefore,
          "invalid reachable object count");

  const std::string generation = detail::newGeneration();
  const std::filesystem::path newPack = packPath(store.rootDirectory, generation, false);
  const std::filesystem::path newIndex = packPath(store.rootDirectory, generation, true);
  const std::filesystem::path pointerTemp = store.rootDirectory / (".objects.current." + generation + ".tmp");
  // A value of -1 means there is nothing to close, so the handler can tell at which step the work
  // stopped.
  int packFd = -1;
  int indexFd = -1;
  int pointerFd = -1;
  bool published = false;
  try {
    packFd = sys::open(newPack, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (packFd < 0) {
      throwSystemError("create compacted pack");
    }
    indexFd = sys::open(newIndex, O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (indexFd < 0) {
      throwSystemError("create compacted index");
    }
    detail::copyReachableRecords(store, reachable, packFd, indexFd, result);
    // Makes the directory entries of the new pack and index durable before a marker refers to
    // them.
    syncDirectory(store.rootDirectory);
    detail::publishPackMarker(store, pointerTemp, generation, pointerFd);
    published = true;
    // The rename has to be durable before the old files are unlinked; otherwise a crash could
    // bring back the old marker with its pack already gone.
    syncDirectory(store.rootDirectory);
    detail::switchToPack(store, generation, packFd, indexFd);
    syncDirectory(store.rootDirectory);
  } catch (...) {
    for (int fd : {pointerFd, packFd, indexFd}) {
      if (fd >= 0) {
        sys::close(fd);
      }
    }
    // Once published, the new files are the repository's data and are not deleted; this handle
    // refuses further compaction until reopened. Before that the marker still names the old pack,
    // so the partial files are removed.
    if (published) {
      store.compactionInterrupted = true;
    } else {
      sys::unlink(pointerTemp);
      sys::unlink(newPack);
      sys::unlink(newIndex);
    }
    throw;
  }
  return result;
}

}  // namespace velto::zofta
