// Receiving a revision bundle: every byte is verified (format, identities, ancestry, logical
// graph, reachability) before the first object is stored; then objects, revisions (parents
// first) and the branch record are published in that order, so an interruption leaves the
// branch where it was.

#include "branch_records.h"
#include "buffered_file_writer.h"
#include "bundle_location_index.h"
#include "kept_objects.h"
#include "logical_graph_verification.h"
#include "native_store.h"
#include "revision_bundle_format.h"
#include "store_io.h"

#include <velto/store/repository.h>
#include <velto/store/zofta_crypto.h>
#include <velto/store/zofta_sys.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <exception>
#include <map>
#include <set>
#include <unordered_map>

namespace velto::zofta {

namespace {

using Clock = std::chrono::steady_clock;

double elapsedMs(Clock::time_point since) {
  return static_cast<double>(
             std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - since).count()) /
         1000000.0;
}

bool zeroUuid(const UuidV7& id) {
  return std::all_of(id.bytes.begin(), id.bytes.end(), [](std::uint8_t b) { return b == 0; });
}

// A canonical UUIDv7 as the bytes' text parses back, or nothing.
std::optional<UuidV7> validUuid(const UuidV7& id) {
  return UuidV7::parse(id.toString());
}

// Links a revision id to its record in the bundle. Ancestry walks go by id while objects are found
// by digest, so revisions_ joins the two; `location` is the payload, past the entry's 40-byte
// head.
struct BundledRevision {
  Digest hash{};
  BundleLocation location;
};

// One import: the bundle, its index and the readers over bundle and local store.
class BundleImport {
public:
  // `fd` is borrowed and is not closed here. `profile` may be null, so each use of it is guarded.
  BundleImport(detail::NativeStore& store, const ProjectId& project, int fd, BundleImportProfile* profile)
      : store_(store), project_(project), fd_(fd), profile_(profile) {}

  BundleImportResult run(const std::string& branch, const BundleLimits& limits);

private:
  void readHeader(const BundleLimits& limits);
  void checkIdentity(const std::string& branch);
  void checkBase();
  void scanObjects(const BundleLimits& limits);
  void checkAncestry();
  void searchAncestor(const RevisionId& wanted, bool bundleOnly, const char* budget, const char* unavailable,
                      const char* notFound, StorageErrorKind notFoundKind);
  void verifyGraph();
  BundleImportResult decideBranch(BundleImportStatus& status);
  std::uint64_t storeObjects();
  void publishRevisions();

  const KeptObjects::Entry* keptObject(const Digest& hash) const;
  Bytes readBundleObject(const Digest& hash);
  std::optional<Bytes> readLocalObject(const Digest& hash);
  std::optional<Bytes> loadRevision(const RevisionId& id);
  bool trustedParent(const RevisionParent& parent);
  Bytes graphObject(const Digest& hash);
  std::optional<ResolvedRevision> resolveLocal(const RevisionId& id);
  RevisionResolver& resolver();

  detail::NativeStore& store_;
  ProjectId project_;
  int fd_;
  BundleImportProfile* profile_;
  std::uint64_t fileSize_ = 0;
  bundle::Header header_;
  std::uint64_t headerSize_ = 0;
  // The local record that has the requested branch name, set by checkIdentity; empty when the
  // import is to create the branch.
  std::optional<StoredBranch> local_;
  std::optional<BranchId> originBranch_;
  std::optional<RevisionId> forkRevision_;
  std::optional<BundleLocationIndex> index_;
  // Built over index_ and declared after it, so it is destroyed first.
  std::optional<BundleVerificationTables> tables_;
  std::map<RevisionId, BundledRevision> revisions_;
  // Payloads hashed by the scan, for the graph check and the storing (bounded): read from the
  // bundle and hashed once, and safe from a bundle changed under the import.
  KeptObjects kept_;
  // Payload sizes plus a fixed charge for each kept object, held within the store's reuse budget.
  std::uint64_t keptBytes_ = 0;
  // Every object of the bundle is kept, in bundle order.
  bool keptAll_ = false;
  std::optional<RevisionResolver> resolver_;
  // Whether the repository already had a project when checkIdentity looked. It stays as it was
  // then, even after publishing.
  bool persisted_ = false;
  // Cleared once the branch decision is made, so that the profile's read counters cover the checks
  // and not the storing and publishing.
  bool counting_ = true;
  Clock::time_point start_ = Clock::now();
};

// Opened on first use and then shared. resolveLocal stays away from it while persisted_ is false,
// so in a repository without a project the first opening falls in publishRevisions, after all
// checks have passed.
RevisionResolver& BundleImport::resolver() {
  if (!resolver_) {
    resolver_.emplace(store_.rootDirectory, project_);
  }
  return *resolver_;
}

std::optional<ResolvedRevision> BundleImport::resolveLocal(const RevisionId& id) {
  // Nothing is published before the repository has a project; opening a resolver would bind one.
  if (!persisted_) {
    return std::nullopt;
  }
  return resolver().resolve(id, [this](const Digest& hash) { return readLocalObject(hash); });
}

const KeptObjects::Entry* BundleImport::keptObject(const Digest& hash) const {
  return kept_.find(hash);
}

// Returns a copy of the object, from the kept payloads if it is there, else from the file at the
// indexed location.
Bytes BundleImport::readBundleObject(const Digest& hash) {
  if (const KeptObjects::Entry* kept = keptObject(hash)) {
    if (counting_ && profile_ != nullptr) {
      ++profile_->bundleObjectsRead;
      profile_->bundleBytesRead += kept->second.size();
    }
    return kept->second;
  }
  const std::optional<std::uint64_t> position = index_ ? index_->find(hash) : std::nullopt;
  require(StorageErrorKind::Corruption, position.has_value(), "missing transferred object");
  Digest stored;
  BundleLocation location;
  index_->at(*position, stored, location);
  Bytes bytes(location.length);
  if (location.length != 0) {
    readExact(fd_, bytes.data(), location.length, location.offset);
  }
  // The scan hashed an earlier read of these bytes. The file may have been altered since, so a new
  // read has to be hashed again.
  require(StorageErrorKind::InvalidInput, sha256(bytes) == hash, "replication bundle changed during import");
  if (counting_ && profile_ != nullptr) {
    ++profile_->bundleObjectsRead;
    profile_->bundleBytesRead += location.length;
  }
  return bytes;
}

// Gives nothing for a zero digest or one the store does not index; faults of the load itself pass
// through. The bytes are not compared with the digest here, so graphObject does that for itself.
std::optional<Bytes> BundleImport::readLocalObject(const Digest& hash) {
  if (isZero(hash) || !store_.indexLocation(hash)) {
    return std::nullopt;
  }
  Bytes bytes = store_.load(hash);
  if (counting_ && profile_ != nullptr) {
    ++profile_->localObjectsRead;
    profile_->localBytesRead += bytes.size();
  }
  return bytes;
}

// The bundle's own record comes first. Only an incremental bundle may fall back on local history;
// in a full one, a parent that is not bundled comes back as nothing, and the callers treat that as
// a fault.
std::optional<Bytes> BundleImport::loadRevision(const RevisionId& id) {
  if (const auto it = revisions_.find(id); it != revisions_.end()) {
    return readBundleObject(it->second.hash);
  }
  if (!header_.incremental) {
    return std::nullopt;
  }
  try {
    const std::optional<ResolvedRevision> resolved = resolveLocal(id);
    if (!resolved) {
      return std::nullopt;
    }
    return encodeRevisionRecord(resolved->record);
  } catch (const StorageError& error) {
    // Local faults get a type of their own, so that handlers around the bundle checks can tell
    // them from faults of the bundle.
    throw LocalStorageFailure(error.kind(), error.what());
  }
}

// True only for a parent that an incremental bundle leaves out and that resolves locally to the
// very record digest the child names. An equal id with another digest is not enough, and a bundled
// parent always gets false.
bool BundleImport::trustedParent(const RevisionParent& parent) {
  if (!header_.incremental || revisions_.contains(parent.id)) {
    return false;
  }
  try {
    const std::optional<ResolvedRevision> resolved = resolveLocal(parent.id);
    return resolved && resolved->recordHash == parent.recordHash;
  } catch (const StorageError& error) {
    throw LocalStorageFailure(error.kind(), error.what());
  }
}

// Supplies objects to the graph check. The bundle is asked before the local store, so a digest
// present in both is read from the bundle, and revision records are handed over in their logical
// form.
Bytes BundleImport::graphObject(const Digest& hash) {
  Bytes bytes;
  if (index_ && index_->find(hash)) {
    bytes = readBundleObject(hash);
  } else if (header_.incremental) {
    std::optional<Bytes> local;
    try {
      local = readLocalObject(hash);
    } catch (const StorageError& error) {
      throw LocalStorageFailure(error.kind(), error.what());
    }
    // Local bytes take part in the proof of the incoming graph, so they are hashed like bundled
    // ones.
    if (!local || sha256(*local) != hash) {
      throw LocalStorageFailure(StorageErrorKind::Corruption, "missing or damaged local incremental object");
    }
    bytes = std::move(*local);
  } else {
    // A full bundle must hold its whole graph: an object it omits is a fault even if the local
    // store has it.
    throw StorageError(StorageErrorKind::Corruption, "bundle omits reachable object");
  }
  if (isRevisionRecord(bytes)) {
    return logicalRevisionFrom(bytes, project_);
  }
  return bytes;
}

// Reads the header in two steps, since its size depends on the form: eight bytes of magic first,
// then the whole header. The file size taken here bounds each later offset check.
void BundleImport::readHeader(const BundleLimits& limits) {
  sys::Stat status;
  if (fd_ < 0 || sys::fstat(fd_, &status) != 0) {
    if (fd_ < 0) {
      // fstat is not called for a negative descriptor, so errno would otherwise hold some earlier
      // error.
      errno = EBADF;
    }
    throwSystemError("stat revision bundle");
  }
  require(StorageErrorKind::InvalidInput,
          S_ISREG(status.st_mode) && status.st_size >= static_cast<std::int64_t>(bundle::minimumHeaderBytes),
          "invalid replication bundle file");
  fileSize_ = static_cast<std::uint64_t>(status.st_size);
  // The object count is not known yet, so only the file size is tested here; the call at the end
  // of this method repeats the test with the count.
  checkRevisionBundleLimit(fileSize_, 0, limits);
  std::uint8_t magic[8];
  readExact(fd_, magic, sizeof magic, 0);
  bool incremental = false;
  bool fork = false;
  bundle::decodeForm(magic, incremental, fork);
  headerSize_ = bundle::headerBytes(incremental, fork);
  // The first size check covers only the 96-byte form. An incremental fork header takes 176 bytes,
  // so a 100-byte file passes there and fails here.
  require(StorageErrorKind::InvalidInput, fileSize_ >= headerSize_, "truncated replication header");
  Bytes bytes(headerSize_);
  readExact(fd_, bytes.data(), bytes.size(), 0);
  header_ = bundle::decodeHeader(bytes.data(), incremental, fork);
  require(StorageErrorKind::InvalidInput,
          validUuid(header_.project) && validUuid(header_.branch) && validUuid(header_.head),
          "bundle has invalid UUIDv7 identity");
  require(StorageErrorKind::Conflict, header_.project == project_.value,
          "bundle project does not match explicitly expected project UUID");
  // The fork form must name a valid origin branch, while its fork revision is optional.
  if (fork) {
    const std::optional<UuidV7> origin = zeroUuid(header_.origin) ? std::nullopt : validUuid(header_.origin);
    require(StorageErrorKind::InvalidInput, origin.has_value(),
            "invalid UUIDv7 branch provenance in replication bundle");
    originBranch_ = BranchId{*origin};
    // A fork revision field that is not a UUIDv7 is read as absent.
    if (!zeroUuid(header_.forkRevision)) {
      if (const std::optional<UuidV7> revision = validUuid(header_.forkRevision)) {
        forkRevision_ = RevisionId{*revision};
      }
    }
  }
  // Dividing the space left avoids the overflow that multiplying an untested count could cause:
  // with 1000 bytes after the header, at most 1000 / 40 = 25 entries are accepted. Zero entries
  // are allowed only in an incremental bundle, where HEAD may equal the base.
  require(StorageErrorKind::InvalidInput,
          !isZero(header_.tip) && (fileSize_ - headerSize_) / bundle::entryHeadBytes >= header_.count &&
              (incremental || header_.count >= 1),
          "invalid bundle tip digest or count");
  checkRevisionBundleLimit(fileSize_, header_.count, limits);
}

// Keeps branch name and branch UUID bound one to one. The loop refuses an incoming UUID held under
// another name, and the check after it refuses a local name held by another UUID. It also sets
// persisted_ and local_, which the later steps depend on.
void BundleImport::checkIdentity(const std::string& branch) {
  const std::optional<ProjectId> persisted = persistedProject(store_.rootDirectory);
  persisted_ = persisted.has_value();
  require(StorageErrorKind::Conflict, !persisted || *persisted == project_,
          "cannot import revisions into a different project identity");
  for (StoredBranch& record : readStoredBranches(store_.rootDirectory)) {
    require(StorageErrorKind::Conflict, record.branchId.value != header_.branch || record.name == branch,
            "incoming branch UUID is assigned to a different name");
    if (record.name == branch) {
      local_ = std::move(record);
    }
  }
  if (!local_) {
    return;
  }
  require(StorageErrorKind::Conflict, local_->branchId.value == header_.branch,
          "replication would rebind branch UUID");
  // A bundle without the fork form says nothing of provenance, so there is nothing to compare, and
  // run() keeps the local values.
  if (header_.fork) {
    require(StorageErrorKind::Conflict,
            local_->originBranchId == originBranch_ && local_->forkRevisionId == forkRevision_,
            "replication branch fork provenance conflicts with local branch");
  }
}

// An incremental bundle needs a local branch that has a revision, so it can neither create a
// branch nor fill an unborn one. HEAD may stand at the base or already at the incoming tip, which
// lets the same bundle be imported twice.
void BundleImport::checkBase() {
  require(StorageErrorKind::InvalidInput, validUuid(header_.base).has_value(),
          "invalid incremental base UUID");
  require(StorageErrorKind::InvalidInput, !isZero(header_.baseDigest), "invalid incremental base digest");
  const bool atBase = local_ && local_->revision && local_->revision->value == header_.base &&
                      local_->recordHash == header_.baseDigest;
  const bool atHead = local_ && local_->revision && local_->revision->value == header_.head &&
                      local_->recordHash == header_.tip;
  require(StorageErrorKind::Conflict, atBase || atHead,
          "incremental recipient HEAD differs from pinned base");
  // The branch record only names a revision. The base must also resolve locally to the pinned
  // digest, even when HEAD is already at the tip, because later checks read history through it.
  const std::optional<ResolvedRevision> base = resolveLocal(RevisionId{header_.base});
  require(StorageErrorKind::Conflict, base && base->recordHash == header_.baseDigest,
          "incremental base UUID/SHA is missing or changed");
}

// Walks the entries once, each being a 32-byte digest, a big-endian 64-bit length and the payload.
// It checks order, sizes and checksums, and fills index_, revisions_ and kept_, on which all later
// steps rely. Nothing is written to the object store here.
void BundleImport::scanObjects(const BundleLimits& limits) {
  require(StorageErrorKind::LimitExceeded, header_.count < 384307168202282326ull,
          "replication bundle index exceeds addressable memory");
  index_.emplace(store_.scratchPath);
  BufferedFileReader reader(fd_, fileSize_);
  const std::uint64_t keptBudget = store_.reuseBudget;
  constexpr std::uint64_t keptOverhead = 96;
  // `bytes` are the object's, when it came into memory.
  const auto record = [&](const Digest& hash, std::uint64_t data, std::uint64_t length, Bytes* bytes) {
    index_->append(hash, data, length);
    // An object that does not fit is passed over, but a smaller one after it may still be kept, so
    // kept_ can have gaps. The charge of 96 makes even empty objects use up the budget: 1000 bytes
    // count as 1096.
    if (bytes && keptBytes_ + bytes->size() + keptOverhead <= keptBudget) {
      keptBytes_ += bytes->size() + keptOverhead;
      kept_.emplace(hash, std::move(*bytes));
    }
  };
  // Objects that fit the read window come into memory and are hashed several at a time; each is
  // indexed (and kept) in bundle order once its hash has been checked. Before anything else of a
  // later object is checked or reported, those before it are settled, so that a fault is
  // reported at the first object that has one, as when each was hashed on its own.
  struct Unchecked {
    Digest hash;
    std::uint64_t data;
    Bytes bytes;
  };
  std::vector<Unchecked> unchecked;
  std::uint64_t uncheckedBytes = 0;
  std::vector<Digest> found;
  std::vector<Unchecked> settling;
  const auto settle = [&] {
    // The batch leaves `unchecked` before it is hashed. If a mismatch throws, the handler below
    // calls settle() again, finds nothing waiting, and so rethrows the first fault.
    settling.swap(unchecked);
    unchecked.clear();
    uncheckedBytes = 0;
    crypto::sha256OfEach(
        settling, [](const Unchecked& object) -> const Bytes& { return object.bytes; }, found);
    for (std::size_t i = 0; i < settling.size(); ++i) {
      require(StorageErrorKind::InvalidInput, found[i] == settling[i].hash,
              "bundle object checksum mismatch");
      record(settling[i].hash, settling[i].data, settling[i].bytes.size(), &settling[i].bytes);
    }
    settling.clear();
  };
  constexpr std::size_t settleCount = 256;
  constexpr std::uint64_t settleBytes = 1 << 20;
  std::uint64_t offset = headerSize_;
  Digest previous{};
  for (std::uint64_t i = 0; i < header_.count; ++i) {
    try {
      // `offset` never passes fileSize_: it starts at the header's size, and each payload is
      // checked against the bytes left. The unsigned subtractions here and below therefore cannot
      // wrap.
      require(StorageErrorKind::InvalidInput, fileSize_ - offset >= bundle::entryHeadBytes,
              "truncated bundle object entry");
      std::uint8_t head[bundle::entryHeadBytes];
      reader.read(offset, sizeof head, head);
      Digest hash;
      std::memcpy(hash.data(), head, 32);
      const std::uint64_t length = getBigEndian64(head + 32);
      const std::uint64_t data = offset + bundle::entryHeadBytes;
      // Strictly ascending digests rule out duplicates and leave one possible order for a given
      // set of objects. The length is compared with the bytes left rather than added to `data`, so
      // a huge value cannot overflow.
      require(StorageErrorKind::InvalidInput,
              !isZero(hash) && (i == 0 || previous < hash) && length <= bundleHardMaxObjectBytes &&
                  fileSize_ - data >= length,
              "invalid bundle object order or size");
      require(StorageErrorKind::LimitExceeded, limits.maxObjectBytes == 0 || length <= limits.maxObjectBytes,
              "bundle object exceeds configured limit");
      // Two bytes are enough to recognise a revision record. A shorter object leaves the missing
      // tag bytes at zero.
      std::uint8_t tag[2] = {};
      if (length >= 2) {
        reader.read(data, 2, tag);
      }
      const bool revision = isRevisionRecord(tag, sizeof tag);
      const bool small = length <= BufferedFileReader::bufferBytes;
      // Revision records stay out of the batches because they are parsed at once, and that must
      // follow their own checksum.
      if (small && !revision) {
        Bytes bytes(length);
        if (length != 0) {
          reader.read(data, length, bytes.data());
        }
        unchecked.push_back({hash, data, std::move(bytes)});
        uncheckedBytes += length;
        // Whichever limit comes first ends the batch. With 300 objects of 100 bytes, 256 are
        // settled here and the other 44 by a later call. The last object added may carry the batch
        // past the byte limit.
        if (unchecked.size() == settleCount || uncheckedBytes >= settleBytes) {
          settle();
        }
      } else {
        settle();
        Bytes bytes;
        if (small) {
          bytes.resize(length);
          if (length != 0) {
            reader.read(data, length, bytes.data());
          }
        }
        // An object larger than the read window is hashed from the file without being held in
        // memory as a whole.
        require(StorageErrorKind::InvalidInput,
                (small ? crypto::sha256(bytes.data(), length) : sha256FileRegion(fd_, data, length)) == hash,
                "bundle object checksum mismatch");
        if (revision) {
          // A record larger than the window has only been hashed so far, so its bytes are loaded
          // for parsing.
          if (!small) {
            bytes.resize(length);
            readExact(fd_, bytes.data(), length, data);
          }
          RevisionRecord parsed;
          try {
            parsed = decodeRevisionRecord(bytes);
          } catch (...) {
            // A malformed record is a fault of the bundle, not of the local store.
            rethrowBundleFailure();
          }
          require(StorageErrorKind::InvalidInput,
                  parsed.project == project_ && !revisions_.contains(parsed.id),
                  "duplicate or cross-project revision in bundle");
          revisions_.emplace(parsed.id, BundledRevision{hash, {data, length}});
        }
        // Moving `bytes` into kept_ is possible now that parsing is done. Objects larger than the
        // window pass null and are never kept, which also leaves keptAll_ false.
        record(hash, data, length, small ? &bytes : nullptr);
      }
      previous = hash;
      offset = data + length;
    } catch (...) {
      // Objects still waiting lie before the one that failed. If one of them has a bad checksum,
      // settle() throws and that earlier fault replaces the current one.
      settle();
      throw;
    }
  }
  settle();
  require(StorageErrorKind::InvalidInput, offset == fileSize_, "bundle has trailing bytes");
  index_->finalize();
  // Equal counts suffice, since kept_ is filled only where an entry is also added to the index.
  keptAll_ = kept_.size() == index_->count();
  if (keptAll_) {
    // Kept in bundle order, one for each entry of the index: the same positions.
    index_->lookUpThrough(kept_);
  }
}

// Depth-first search from the bundle's HEAD through parent links, returning when `wanted` is met
// and throwing `notFound` when the links run out. The budget counts distinct revisions, so merges
// that share ancestors are not charged twice.
void BundleImport::searchAncestor(const RevisionId& wanted, bool bundleOnly, const char* budget,
                                  const char* unavailable, const char* notFound,
                                  StorageErrorKind notFoundKind) {
  std::vector<RevisionId> stack{RevisionId{header_.head}};
  std::set<RevisionId> visited;
  while (!stack.empty()) {
    const RevisionId id = stack.back();
    stack.pop_back();
    if (visited.contains(id)) {
      continue;
    }
    visited.insert(id);
    require(StorageErrorKind::LimitExceeded, visited.size() <= bundleAncestryBudget, budget);
    // Must come before the bundle-only test: an incremental base normally lies outside the bundle.
    // With HEAD C, parent B and base A, only C and B are bundled, yet A is matched here before it
    // would be dropped.
    if (id == wanted) {
      return;
    }
    if (bundleOnly && !revisions_.contains(id)) {
      continue;
    }
    const std::optional<Bytes> bytes = loadRevision(id);
    require(StorageErrorKind::InvalidInput, bytes.has_value(), unavailable);
    for (const RevisionParent& parent : decodeRevisionRecord(*bytes).parents) {
      stack.push_back(parent.id);
    }
  }
  throw StorageError(notFoundKind, notFound);
}

// Ties HEAD to the tip digest, checks the history behind it, then proves that the claimed fork
// revision and incremental base are ancestors. It needs the finished scan, as it looks revisions
// up in revisions_.
void BundleImport::checkAncestry() {
  const RevisionId head{header_.head};
  const auto bundled = revisions_.find(head);
  // The one case where HEAD need not be in the bundle: an incremental bundle with no objects whose
  // base is its HEAD. The record is then taken from the local store.
  const bool emptyIncremental = header_.incremental && header_.base == header_.head &&
                                header_.baseDigest == header_.tip && header_.count == 0;
  require(StorageErrorKind::InvalidInput,
          (bundled != revisions_.end() && bundled->second.hash == header_.tip) || emptyIncremental,
          "bundle does not authenticate its HEAD revision");
  try {
    Bytes headBytes;
    if (bundled != revisions_.end()) {
      headBytes = readBundleObject(bundled->second.hash);
    } else {
      const std::optional<ResolvedRevision> resolved = resolveLocal(head);
      require(StorageErrorKind::Conflict, resolved && resolved->recordHash == header_.tip,
              "incremental base UUID/SHA is missing or changed");
      headBytes = encodeRevisionRecord(resolved->record);
    }
    verifyRevisionAncestry(
        headBytes, [this](const RevisionId& id) { return loadRevision(id); }, bundleAncestryBudget,
        [this](const RevisionParent& parent) { return trustedParent(parent); });
  } catch (...) {
    rethrowBundleFailure();
  }
  // checkIdentity has already matched the provenance of an existing branch, so this search runs
  // when the branch is new here.
  if (forkRevision_ && (!local_ || local_->forkRevisionId != forkRevision_)) {
    searchAncestor(*forkRevision_, false, "bundle fork provenance exceeds ancestry budget",
                   "bundle fork ancestry has an unavailable revision",
                   "bundle fork revision is not an ancestor of branch HEAD", StorageErrorKind::InvalidInput);
  }
  // Confined to bundled revisions, so local history behind the base is not walked. In an empty
  // bundle HEAD is the base, and the search ends at its first step.
  if (header_.incremental) {
    searchAncestor(RevisionId{header_.base}, true, "incremental ancestry exceeds traversal budget",
                   "incremental history has an unavailable ancestor",
                   "incremental recipient base is not an ancestor of incoming HEAD",
                   StorageErrorKind::InvalidInput);
  }
}

// Checks the object graph from the tip downward and marks what it reaches; run() then asks tables_
// whether each bundled object was marked. The index must be finished before the tables are built
// on it.
void BundleImport::verifyGraph() {
  tables_.emplace(store_.scratchPath, *index_);
  const std::function<bool(const Digest&)> trusted = [this](const Digest& hash) {
    // A bundled digest gets false even when the local store has it too, so local presence does not
    // excuse an object the bundle carries.
    if (!header_.incremental || index_->find(hash)) {
      return false;
    }
    return store_.indexLocation(hash).has_value();
  };
  ExternalVerificationMarks marks = tables_->marks(trusted);
  LogicalVerificationProfile logical;
  try {
    // A full bundle's objects are all in the bundle: kept ones other than revision records
    // (which the verifier reads in their logical form) are read in place.
    LogicalObjectView view;
    // The index entry, summaries and kept payload entry a look-up of the object will most likely
    // read are asked for ahead.
    const LogicalObjectPrefetch prefetch = [this](const Digest& hash) {
      const std::uint64_t position = index_->prefetch(hash);
      // A position at or past the count has no entry, so nothing further is fetched ahead. These
      // are hints only and do not change the outcome.
      if (position < index_->count()) {
        tables_->prefetchSummaries(position);
        if (keptAll_) {
          __builtin_prefetch(&kept_.at(static_cast<std::size_t>(position)));
        }
      }
    };
    if (!header_.incremental && keptAll_) {
      // The pointers lead into kept_, which is not changed after the scan, so they stay valid for
      // the whole check. Null means that the object cannot be read in place.
      view = [this](const Digest& hash) -> const Bytes* {
        const KeptObjects::Entry* kept = keptObject(hash);
        if (kept == nullptr || isRevisionRecord(kept->second)) {
          return nullptr;
        }
        if (counting_ && profile_ != nullptr) {
          ++profile_->bundleObjectsRead;
          profile_->bundleBytesRead += kept->second.size();
        }
        return &kept->second;
      };
    }
    verifyLogicalGraph(
        {header_.tip}, [this](const Digest& hash) { return graphObject(hash); }, store_.scratchPath, marks,
        &logical, view, prefetch);
  } catch (...) {
    rethrowBundleFailure();
  }
  if (profile_ != nullptr) {
    profile_->verifyRevisionsMs = logical.revisionCheckMilliseconds;
  }
}

// Gives two answers. An up-to-date result tells run() to stop; otherwise the returned value is a
// placeholder and `status` holds what to report after publishing.
BundleImportResult BundleImport::decideBranch(BundleImportStatus& status) {
  const RevisionId head{header_.head};
  const BundleImportResult upToDate{BundleImportStatus::upToDate, head, 0};
  status = BundleImportStatus::created;
  if (!local_) {
    return {};
  }
  if (!local_->revision) {
    // An unborn branch of the same identity has nothing to lose: it takes the bundle's HEAD.
    status = BundleImportStatus::fastForward;
    return {};
  }
  const RevisionId localHead = *local_->revision;
  // Equal ids alone do not make equal heads; the record digests must agree as well.
  if (localHead == head) {
    require(StorageErrorKind::Conflict, local_->recordHash == header_.tip,
            "existing branch HEAD UUID/SHA differs from incoming");
    return upToDate;
  }
  // The local HEAD is part of the incoming history, because run() has already required everything
  // in the bundle to be reachable from its tip. The branch can therefore move forward without
  // losing anything.
  if (const auto it = revisions_.find(localHead); it != revisions_.end()) {
    require(StorageErrorKind::Conflict, it->second.hash == local_->recordHash,
            "existing branch ancestry checksum conflicts with incoming");
    status = BundleImportStatus::fastForward;
    return {};
  }
  // The base was shown to be an ancestor of the incoming HEAD in checkAncestry, so a local HEAD
  // standing exactly on it can advance.
  if (header_.incremental) {
    require(StorageErrorKind::Conflict,
            localHead.value == header_.base && local_->recordHash == header_.baseDigest,
            "stale incremental recipient HEAD");
    status = BundleImportStatus::fastForward;
    return {};
  }
  // What remains is a full bundle that does not contain the local HEAD. Local history is searched
  // for the incoming HEAD, in case the local branch is ahead: with local A, B, C and incoming HEAD
  // B, the walk goes from C to B and the branch stays at C.
  std::vector<RevisionId> stack{localHead};
  std::set<RevisionId> visited;
  while (!stack.empty()) {
    const RevisionId id = stack.back();
    stack.pop_back();
    if (!visited.insert(id).second) {
      continue;
    }
    require(StorageErrorKind::LimitExceeded, visited.size() <= bundleAncestryBudget,
            "replication ancestry budget exceeded");
    const std::optional<ResolvedRevision> resolved = resolveLocal(id);
    require(StorageErrorKind::Corruption, resolved.has_value(), "missing local revision ancestor");
    if (id == head) {
      require(StorageErrorKind::Conflict, resolved->recordHash == header_.tip,
              "local revision digest conflicts with incoming");
      return {BundleImportStatus::upToDate, localHead, 0};
    }
    for (const RevisionParent& parent : resolved->record.parents) {
      stack.push_back(parent.id);
    }
  }
  // Neither history contains the other's HEAD, so moving the branch would drop local revisions.
  throw StorageError(StorageErrorKind::Conflict, "replication would replace divergent branch history");
}

// Adds the bundle's objects to the store in index order and returns how many were new.
std::uint64_t BundleImport::storeObjects() {
  BufferedFileReader reader(fd_, fileSize_);
  std::uint64_t stored = 0;
  for (std::uint64_t position = 0; position < index_->count(); ++position) {
    Digest hash;
    BundleLocation location;
    index_->at(position, hash, location);
    // An object the store already has is not written again, but its local bytes are hashed, since
    // the new branch will depend on them.
    if (store_.indexLocation(hash)) {
      require(StorageErrorKind::Corruption, sha256(store_.load(hash)) == hash,
              "local immutable object checksum mismatch");
      continue;
    }
    // With all objects kept, index positions and positions in kept_ are the same, so no look-up by
    // digest is needed. storeHashed is given the digest that the scan checked.
    if (keptAll_) {
      store_.storeHashed(kept_.at(static_cast<std::size_t>(position)).second, hash);
      ++stored;
      continue;
    }
    if (const KeptObjects::Entry* kept = kept_.find(hash)) {
      store_.storeHashed(kept->second, hash);
      ++stored;
      continue;
    }
    Bytes bytes(location.length);
    if (location.length != 0) {
      reader.read(location.offset, location.length, bytes.data());
    }
    // This object was not kept, so it is read from the file a second time and must be hashed a
    // second time.
    require(StorageErrorKind::InvalidInput, sha256(bytes) == hash,
            "replication bundle changed during import");
    require(StorageErrorKind::Internal, store_.store(bytes) == hash,
            "imported object digest changed during storage");
    ++stored;
  }
  // Flushed before returning, so that the revisions published next refer to objects already
  // written out.
  store_.syncPack();
  return stored;
}

// Needs storeObjects to have run, since the resolver reads objects through the local store.
// Revisions are listed by a depth-first walk that meets each one twice: first to push its parents,
// then to list it once they are done.
void BundleImport::publishRevisions() {
  const ObjectReader reader = [this](const Digest& hash) { return readLocalObject(hash); };
  // The bundle's revisions, parents first; a fault met on the way ends the list, and what it
  // holds until then is published before the fault is reported.
  std::vector<Bytes> ordered;
  std::exception_ptr fault;
  try {
    std::set<RevisionId> listed;
    std::vector<std::pair<RevisionId, bool>> stack{{RevisionId{header_.head}, false}};
    while (!stack.empty()) {
      // Copied, not referenced: pushing parents may reallocate the stack, and popping removes the
      // entry.
      const auto [id, expanded] = stack.back();
      // A revision shared by several children can be on the stack more than once; later copies are
      // dropped.
      if (listed.contains(id)) {
        stack.pop_back();
        continue;
      }
      const auto bundled = revisions_.find(id);
      // History outside the bundle is acceptable only for an incremental import and only if it
      // resolves locally. It counts as listed but is not published again.
      if (bundled == revisions_.end()) {
        require(StorageErrorKind::Corruption,
                header_.incremental && resolver().resolve(id, reader).has_value(),
                "imported ancestry refers to an unpublished local revision");
        listed.insert(id);
        stack.pop_back();
        continue;
      }
      Bytes bytes = readBundleObject(bundled->second.hash);
      if (!expanded) {
        // Set before the parents are pushed, while this revision is still on top. For a merge M of
        // P and Q, Q is handled first, then P, and M is listed last.
        stack.back().second = true;
        for (const RevisionParent& parent : decodeRevisionRecord(bytes).parents) {
          if (!listed.contains(parent.id)) {
            stack.emplace_back(parent.id, false);
          }
        }
        continue;
      }
      require(StorageErrorKind::Corruption, sha256(bytes) == bundled->second.hash,
              "imported revision digest changed");
      ordered.push_back(std::move(bytes));
      listed.insert(id);
      stack.pop_back();
    }
  } catch (...) {
    fault = std::current_exception();
  }
  // Their bindings' files are flushed together, then named in this order.
  resolver().publishAllUnsynced(ordered, reader);
  // Rethrowing here skips the flush below, and run() then never reaches the branch record.
  if (fault) {
    std::rethrow_exception(fault);
  }
  // One directory flush for the batch, before the branch record names its HEAD.
  resolver().syncPublished();
}

// Runs the phases in a fixed order: header, identity, base, scan, ancestry, graph, branch
// decision, then storing and publishing. Each phase uses what earlier ones left in the members,
// and nothing is stored or published until all the checks have passed.
BundleImportResult BundleImport::run(const std::string& branch, const BundleLimits& limits) {
  if (profile_ != nullptr) {
    *profile_ = {};
  }
  checkBranch(branch);
  readHeader(limits);
  checkIdentity(branch);
  if (header_.incremental) {
    checkBase();
  }
  scanObjects(limits);
  Clock::time_point phase = Clock::now();
  if (profile_ != nullptr) {
    profile_->readMs = elapsedMs(start_);
  }
  checkAncestry();
  verifyGraph();
  if (profile_ != nullptr) {
    // verifyGraph ran inside this phase and reported its revision checks separately, so their time
    // is taken out to avoid counting it twice.
    profile_->verifyMs = elapsedMs(phase) - profile_->verifyRevisionsMs;
  }
  phase = Clock::now();
  // A bundle must carry nothing beyond what its tip needs; one object left unmarked refuses the
  // whole import.
  require(StorageErrorKind::InvalidInput, tables_->everyObjectMarked(),
          "bundle includes unreachable or redundant objects");
  if (profile_ != nullptr) {
    profile_->reachabilityMs = elapsedMs(phase);
  }
  phase = Clock::now();
  BundleImportStatus status = BundleImportStatus::created;
  const BundleImportResult early = decideBranch(status);
  if (profile_ != nullptr) {
    profile_->branchCheckMs = elapsedMs(phase);
  }
  counting_ = false;
  // Returns before the first write, with zero objects stored.
  if (early.status == BundleImportStatus::upToDate) {
    if (profile_ != nullptr) {
      profile_->totalMs = elapsedMs(start_);
    }
    return early;
  }
  phase = Clock::now();
  const std::uint64_t stored = storeObjects();
  if (profile_ != nullptr) {
    profile_->storeMs = elapsedMs(phase);
  }
  phase = Clock::now();
  publishRevisions();
  StoredBranch record;
  record.name = branch;
  record.branchId = BranchId{header_.branch};
  record.revision = RevisionId{header_.head};
  record.recordHash = header_.tip;
  // An existing branch keeps its provenance and metadata; only its HEAD and digest change. A new
  // branch takes its provenance from the bundle.
  if (local_) {
    record.originBranchId = local_->originBranchId;
    record.forkRevisionId = local_->forkRevisionId;
    record.metadata = local_->metadata;
  } else {
    record.originBranchId = originBranch_;
    record.forkRevisionId = forkRevision_;
  }
  // Comes last, so the branch names its new HEAD only once the objects and revisions behind it are
  // in place. The last argument is true when no local record of that name was found.
  publishStoredBranch(store_.rootDirectory, record, !local_.has_value());
  if (profile_ != nullptr) {
    profile_->publishMs = elapsedMs(phase);
    profile_->totalMs = elapsedMs(start_);
  }
  return {status, RevisionId{header_.head}, stored};
}

}  // namespace

BundleImportResult Repository::importRevisionBundle(const ProjectId& project, int fd,
                                                    const std::string& branch, const BundleLimits& limits,
                                                    BundleImportProfile* profile) {
  // Held across the whole of run(), from the reading of the branch record to the publishing of its
  // successor.
  const detail::OperationLock lock(*store_, true);
  BundleImport import(*store_, project, fd, profile);
  return import.run(branch, limits);
}

}  // namespace velto::zofta
