// Writing one branch as a revision bundle: collect the objects, check every one, sort their
// hashes (in memory or on disk), then write header and entries. The whole graph of a full bundle
// is verified too, before the first entry is written.

#include "branch_records.h"
#include "buffered_file_writer.h"
#include "disk_bundle_hashes.h"
#include "logical_graph_verification.h"
#include "native_store.h"
#include "revision_bundle_format.h"
#include "scratch_files.h"
#include "sorted_reference_edges.h"
#include "store_io.h"

#include <velto/store/repository.h>
#include <velto/store/zofta_crypto.h>
#include <velto/store/zofta_sys.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>
#include <unordered_map>

namespace velto::zofta {

namespace {

// Hands `use` the verified bytes of a stored object: the copy the operation kept, or a read.
template <typename Use>
void withStoredObject(detail::NativeStore& store, const Digest& digest, const Use& use) {
  if (const Bytes* kept = store.reusedObject(digest)) {
    use(*kept);
  } else {
    use(store.load(digest));
  }
}

using KeptObject = KeptObjects::Entry;

// The hashes of a full bundle: everything reachable from the HEAD record. The graph is read a
// level at a time, each level's objects in pack order, and their checked bytes are kept for the
// later passes of the export; `kept` lists those kept (all of them unless the bundle is larger
// than the operation keeps) and `keptRevision` whether each is a revision record, told while its
// bytes are at hand (the checks then read only those of the revisions again).
void collectFull(detail::NativeStore& store, const Digest& head, DiskBundleHashes& visited,
                 std::vector<const KeptObject*>& kept, std::vector<std::uint8_t>& keptRevision) {
  enum : std::uint8_t { revision = 0, node = 1, value = 2 };
  // A level's digests and, at the same positions, their kinds.
  std::vector<Digest> digests{head};
  std::vector<std::uint8_t> kinds{revision};
  visited.insert(head);
  std::vector<Digest> nextDigests;
  std::vector<std::uint8_t> nextKinds;
  // The children met while a level is read, in the order met; they enter the visited set after
  // the level, a few ahead asked of the processor, so that the probes overlap.
  std::vector<std::pair<Digest, std::uint8_t>> reached;
  const auto enterReached = [&] {
    constexpr std::size_t lookAhead = 16;
    for (std::size_t i = 0; i < std::min(lookAhead, reached.size()); ++i) {
      visited.prefetch(reached[i].first);
    }
    for (std::size_t i = 0; i < reached.size(); ++i) {
      if (i + lookAhead < reached.size()) {
        visited.prefetch(reached[i + lookAhead].first);
      }
      if (visited.insert(reached[i].first)) {
        nextDigests.push_back(reached[i].first);
        nextKinds.push_back(reached[i].second);
      }
    }
    reached.clear();
  };
  const auto expand = [&](std::uint8_t kind, const Bytes& bytes) {
    const auto reach = [&](const Digest& child, std::uint8_t childKind) {
      if (!isZero(child)) {
        reached.emplace_back(child, childKind);
      }
    };
    if (kind == revision) {
      const RevisionRecord record = decodeRevisionRecord(bytes);
      reach(record.root, node);
      reach(record.referencesRoot, node);
      for (const RevisionParent& parent : record.parents) {
        reach(parent.recordHash, revision);
      }
    } else if (kind == node) {
      // Decoded without the operation's node cache: a whole history would fill it.
      const detail::NativeStore::TreeNode tree = detail::NativeStore::decodeNode(bytes);
      if (tree.leaf) {
        reach(tree.hash, value);
      } else {
        for (const Digest& child : tree.children) {
          reach(child, node);
        }
      }
    }
  };
  const auto use = [&](std::uint8_t kind, const Digest& digest, const Bytes& bytes) {
    if (const KeptObject* object = store.reusedEntry(digest)) {
      kept.push_back(object);
      keptRevision.push_back(isRevisionRecord(object->second) ? 1 : 0);
    }
    expand(kind, bytes);
  };
  // The levels together read most of the pack, each from all over it: each piece of it is read once.
  detail::NativeStore::PackWindows windows;
  while (!digests.empty()) {
    const std::vector<Digest> left = store.readVerified(
        digests,
        [&](const Digest& digest, const std::uint8_t* data, std::uint64_t length) {
          const std::uint8_t kind = kinds[static_cast<std::size_t>(&digest - digests.data())];
          if (const KeptObject* object = store.keepForReuse(digest, data, length)) {
            kept.push_back(object);
            keptRevision.push_back(isRevisionRecord(object->second) ? 1 : 0);
            expand(kind, object->second);
          } else {
            expand(kind, Bytes(data, data + length));
          }
        },
        [&](const Digest& digest) { store.reusedObjects.prefetch(digest); }, &windows);
    // Not where the table points, not written yet or damaged: `load` finds or reports them.
    for (const Digest& digest : left) {
      const auto at = std::find(digests.begin(), digests.end(), digest);
      use(kinds[static_cast<std::size_t>(at - digests.begin())], digest, store.load(digest));
    }
    enterReached();
    digests.swap(nextDigests);
    kinds.swap(nextKinds);
    nextDigests.clear();
    nextKinds.clear();
  }
}

// A file that closes its descriptor when it goes.
class BundleOutputFile {
public:
  explicit BundleOutputFile(int fd = -1) : fd_(fd) {}
  ~BundleOutputFile() {
    if (fd_ >= 0) {
      sys::close(fd_);
    }
  }
  BundleOutputFile(const BundleOutputFile&) = delete;
  BundleOutputFile& operator=(const BundleOutputFile&) = delete;
  int get() const { return fd_; }
  int release() { return std::exchange(fd_, -1); }

private:
  int fd_;
};

// Writes a new file at `path` through a private temporary name and a hard link, so that the
// name exists only for a complete, flushed bundle.
template <typename Export>
void publishBundleFile(const std::filesystem::path& path, const Export& exportInto) {
  const std::filesystem::path parent =
      path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
  const std::string name = path.filename().string();
  require(StorageErrorKind::InvalidInput, !name.empty() && name != "." && name != "..",
          "invalid replication bundle destination");
  BundleOutputFile directory(sys::open(parent, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (directory.get() < 0) {
    throwSystemError("open replication bundle destination directory");
  }
  std::string temporary = (parent / ".velto-export-XXXXXX").string();
  BundleOutputFile file(sys::mkostemp(temporary.data(), O_CLOEXEC));
  if (file.get() < 0) {
    throwSystemError("create private replication bundle");
  }
  const std::string temporaryName = std::filesystem::path(temporary).filename().string();
  bool named = true;
  try {
    exportInto(file.get());
    if (sys::linkat(directory.get(), temporaryName, directory.get(), name, 0) != 0) {
      if (errno == EEXIST) {
        throw StorageError(StorageErrorKind::Conflict, "replication bundle destination already exists");
      }
      throwSystemError("publish replication bundle");
    }
    if (sys::unlinkat(directory.get(), temporaryName, 0) != 0) {
      throwSystemError("remove private replication bundle name");
    }
    named = false;
    if (sys::fsync(directory.get()) != 0) {
      throwSystemError("sync replication bundle directory");
    }
    if (sys::close(file.release()) != 0) {
      throwSystemError("close replication bundle");
    }
    if (sys::close(directory.release()) != 0) {
      throwSystemError("close replication bundle directory");
    }
  } catch (...) {
    if (named) {
      sys::unlinkat(directory.get(), temporaryName, 0);
    }
    throw;
  }
}

// Adds the time of each phase of an export to its field of the profile, when there is one.
class ExportPhases {
public:
  explicit ExportPhases(BundleExportProfile* profile) : profile_(profile), start_(Clock::now()) {}
  // Adds the time since the last phase ended to `field`.
  void end(double BundleExportProfile::*field) {
    const auto now = Clock::now();
    if (profile_ != nullptr) {
      profile_->*field += std::chrono::duration<double, std::milli>(now - start_).count();
    }
    start_ = now;
  }

private:
  using Clock = std::chrono::steady_clock;
  BundleExportProfile* profile_;
  Clock::time_point start_;
};

void requireEmptyRegularFile(int fd) {
  sys::Stat status;
  if (fd < 0 || sys::fstat(fd, &status) != 0) {
    if (fd < 0) {
      errno = EBADF;
    }
    throwSystemError("stat bundle output");
  }
  require(StorageErrorKind::InvalidInput, S_ISREG(status.st_mode) && status.st_size == 0,
          "bundle export requires an empty regular file");
}

// The objects a bundle carries: the delta of an incremental bundle, or the closure of a full one
// with the objects whose checked bytes the operation kept.
struct CollectedObjects {
  std::set<Digest> delta;
  std::optional<DiskBundleHashes> visited;
  std::vector<const KeptObject*> kept;
  // Whether each of `kept` is a revision record, at the same positions (until the writing
  // orders `kept` by hash).
  std::vector<std::uint8_t> keptRevision;
  // Every object of a full bundle is in `kept`: the later passes need no reads and no pass over
  // `visited`. Told once after the collection (`visited` goes before the writing).
  bool allKept = false;

  void forEach(const std::function<void(const Digest&)>& fn) {
    if (allKept) {
      for (const KeptObject* object : kept) {
        fn(object->first);
      }
    } else if (visited) {
      visited->forEach(fn);
    } else {
      for (const Digest& digest : delta) {
        fn(digest);
      }
    }
  }
};

// Collects the objects of a bundle of `headDigest` from `base` (incremental) or whole, and fills
// the header's base and count.
void collectBundleObjects(detail::NativeStore& store, const Digest& headDigest,
                          const std::optional<RevisionId>& baseRevision, RevisionResolver& resolver,
                          const ObjectReader& reader, bundle::Header& header, CollectedObjects& collected) {
  if (baseRevision) {
    const std::optional<ResolvedRevision> base = resolver.resolve(*baseRevision, reader);
    require(StorageErrorKind::NotFound, base.has_value(), "incremental recipient base is not published");
    bool reached = false;
    collected.delta = store.collectDelta(headDigest, base->recordHash, bundleHardMaxObjects, reached);
    require(StorageErrorKind::Conflict, reached,
            "incremental recipient base is not an ancestor of source HEAD");
    header.base = baseRevision->value;
    header.baseDigest = base->recordHash;
    header.count = collected.delta.size();
  } else {
    // The closure holds at most every indexed object.
    collected.visited.emplace(store.scratchPath, store.indexCount);
    // So does the table of the kept objects (bounded: a wrong guess costs growth, not memory).
    store.reusedObjects.reserve(static_cast<std::size_t>(std::min<std::uint64_t>(store.indexCount, 1 << 20)));
    collectFull(store, headDigest, *collected.visited, collected.kept, collected.keptRevision);
    header.count = collected.visited->count();
  }
  collected.allKept = collected.visited && collected.kept.size() == collected.visited->count();
}

void setForkIdentity(const StoredBranch& branch, bundle::Header& header) {
  require(StorageErrorKind::Corruption, branch.originBranchId || !branch.forkRevisionId,
          "branch fork revision has no origin branch identity");
  header.fork = branch.originBranchId || branch.forkRevisionId;
  if (branch.originBranchId) {
    header.origin = branch.originBranchId->value;
  }
  if (branch.forkRevisionId) {
    header.forkRevision = branch.forkRevisionId->value;
  }
}

// Checks each object against the limits and, for a revision record, its project and binding,
// with the bundle's running size.
void checkBundleObjects(detail::NativeStore& store, CollectedObjects& collected, const bundle::Header& header,
                        const ProjectId& project, RevisionResolver& resolver, const ObjectReader& reader,
                        const BundleLimits& limits) {
  std::uint64_t running = bundle::headerBytes(header.incremental, header.fork);
  // Both sources of the bytes have checked them against the digest.
  const auto checkObject = [&](const Digest& digest, const Bytes& bytes, bool revision) {
    require(StorageErrorKind::LimitExceeded,
            bytes.size() <= bundleHardMaxObjectBytes &&
                (limits.maxObjectBytes == 0 || bytes.size() <= limits.maxObjectBytes),
            "bundle object is larger than configured limit");
    if (revision) {
      const RevisionRecord record = decodeRevisionRecord(bytes);
      require(StorageErrorKind::Corruption, record.project == project,
              "export revision belongs to another project");
      const std::optional<ResolvedRevision> bound = resolver.resolve(record.id, reader);
      require(StorageErrorKind::Corruption, bound && bound->recordHash == digest,
              "export contains inconsistent revision binding");
    }
    require(StorageErrorKind::LimitExceeded,
            running + bundle::entryHeadBytes + bytes.size() <= bundleHardMaxBytes,
            "export bundle exceeds hard size limit");
    running += bundle::entryHeadBytes + bytes.size();
    checkRevisionBundleLimit(running, header.count, limits);
  };
  if (collected.allKept) {
    // A size is the kept entry's own; only a revision's bytes are read again.
    for (std::size_t i = 0; i < collected.kept.size(); ++i) {
      checkObject(collected.kept[i]->first, collected.kept[i]->second, collected.keptRevision[i] != 0);
    }
  } else {
    collected.forEach([&](const Digest& digest) {
      withStoredObject(store, digest,
                       [&](const Bytes& bytes) { checkObject(digest, bytes, isRevisionRecord(bytes)); });
    });
  }
}

// Verifies the whole graph of a full bundle. With every object kept it reads only the kept copies
// (and the logical forms of the revision records made from them), never the store.
void verifyFullBundleGraph(detail::NativeStore& store, const Digest& headDigest, const ProjectId& project,
                           const CollectedObjects& collected, std::uint64_t count) {
  const LogicalObjectLoader loader = [&](const Digest& digest) -> Bytes {
    Bytes bytes = store.load(digest);
    if (isRevisionRecord(bytes)) {
      return logicalRevisionFrom(bytes, project);
    }
    return bytes;
  };
  // Kept objects are handed over to be read in place, each filed with the verifier's state of
  // it; revision records in the logical form the verifier reads, made once here (the checks have
  // decoded each and found it of this project).
  HeldObjectList held;
  std::vector<std::pair<Digest, Bytes>> revisions;
  if (collected.allKept) {
    for (std::size_t i = 0; i < collected.kept.size(); ++i) {
      if (collected.keptRevision[i] != 0) {
        revisions.emplace_back(collected.kept[i]->first,
                               logicalRevisionFrom(collected.kept[i]->second, project));
      }
    }
    held = [&](const std::function<void(const Digest&, const Bytes&)>& use) {
      for (std::size_t i = 0; i < collected.kept.size(); ++i) {
        if (collected.keptRevision[i] == 0) {
          use(collected.kept[i]->first, collected.kept[i]->second);
        }
      }
      for (const auto& [digest, logical] : revisions) {
        use(digest, logical);
      }
    };
  }
  verifyLogicalGraph({headDigest}, loader, store.scratchPath, {}, nullptr, {}, {}, count, held);
}

// The kept objects ordered by hash (a new list: the graph verification may be reading `kept`),
// so that each is written from its kept copy without a lookup. Ordered by their first eight
// bytes held beside each pointer (the whole hash only on a tie), so that the sort does not follow
// a pointer per comparison. Hashes are uniform: one counting pass places each by its first two
// bytes, leaving runs of one or two on average, each then sorted alone (instead of a comparison
// sort of them all).
std::vector<const KeptObject*> sortedByHash(const std::vector<const KeptObject*>& kept) {
  using Keyed = std::pair<std::uint64_t, const KeptObject*>;
  std::vector<std::uint32_t> bucketStart(65537, 0);
  for (const KeptObject* object : kept) {
    ++bucketStart[(std::size_t{object->first[0]} << 8 | object->first[1]) + 1];
  }
  for (std::size_t bucket = 1; bucket < bucketStart.size(); ++bucket) {
    bucketStart[bucket] += bucketStart[bucket - 1];
  }
  std::vector<Keyed> order(kept.size());
  {
    std::vector<std::uint32_t> next(bucketStart.begin(), bucketStart.end() - 1);
    for (const KeptObject* object : kept) {
      order[next[std::size_t{object->first[0]} << 8 | object->first[1]]++] = {
          getBigEndian64(object->first.data()), object};
    }
  }
  const auto before = [](const Keyed& a, const Keyed& b) {
    return a.first != b.first ? a.first < b.first
                              : std::memcmp(a.second->first.data(), b.second->first.data(), 32) < 0;
  };
  for (std::size_t bucket = 0; bucket + 1 < bucketStart.size(); ++bucket) {
    if (bucketStart[bucket + 1] - bucketStart[bucket] > 1) {
      std::sort(order.begin() + bucketStart[bucket], order.begin() + bucketStart[bucket + 1], before);
    }
  }
  std::vector<const KeptObject*> sorted(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    sorted[i] = order[i].second;
  }
  return sorted;
}

// Writes header and entries in hash order, flushed to disk: from the kept copies in `kept` (in
// hash order) when all are kept, else from `sorted` (the hashes ordered on disk) and the store.
void writeBundleEntries(detail::NativeStore& store, int fd, const bundle::Header& header,
                        const std::vector<const KeptObject*>* kept,
                        std::optional<SortedBundleHashes>& sorted) {
  const Bytes head = bundle::encodeHeader(header);
  BufferedFileWriter out(fd, 0, true);
  out.append(head.data(), head.size());
  std::uint8_t entry[bundle::entryHeadBytes];
  std::uint64_t entries = 0;
  const auto writeEntry = [&](const Digest& digest, const Bytes& bytes) {
    ++entries;
    std::memcpy(entry, digest.data(), 32);
    putBigEndian64(entry + 32, bytes.size());
    out.append(entry, sizeof entry);
    out.append(bytes.data(), bytes.size());
  };
  if (kept != nullptr) {
    // In hash order the objects lie all over the heap: each entry, then its bytes, are asked
    // for a few objects ahead, so that their misses overlap.
    constexpr std::size_t entriesAhead = 16;
    constexpr std::size_t bytesAhead = 8;
    for (std::size_t i = 0; i < kept->size(); ++i) {
      if (i + entriesAhead < kept->size()) {
        __builtin_prefetch((*kept)[i + entriesAhead]);
      }
      if (i + bytesAhead < kept->size()) {
        prefetchObjectBytes((*kept)[i + bytesAhead]->second);
      }
      writeEntry((*kept)[i]->first, (*kept)[i]->second);
    }
  } else {
    sorted->finalize();
    while (const std::optional<SortKey> digest = sorted->next()) {
      withStoredObject(store, *digest, [&](const Bytes& bytes) { writeEntry(*digest, bytes); });
    }
  }
  // A bundle whose entries fall short of its header's count would be refused by every reader.
  require(StorageErrorKind::Internal, entries == header.count, "bundle export lost collected objects");
  out.flush();
  if (sys::fsync(fd) != 0) {
    throwSystemError("sync UUIDv7 revision bundle");
  }
}

// Orders and writes the entries.
void writeOrdered(detail::NativeStore& store, int fd, const bundle::Header& header,
                  CollectedObjects& collected) {
  std::optional<SortedBundleHashes> sorted;
  std::vector<const KeptObject*> inHashOrder;
  if (collected.allKept) {
    collected.visited.reset();
    inHashOrder = sortedByHash(collected.kept);
  } else {
    sorted.emplace(store.scratchPath);
    collected.forEach([&](const Digest& digest) { sorted->append(digest); });
    collected.visited.reset();
  }
  writeBundleEntries(store, fd, header, collected.allKept ? &inHashOrder : nullptr, sorted);
}

}  // namespace

void Repository::exportRevisionBundleLocked(const ProjectId& project, const std::string& branchName,
                                            const std::optional<RevisionId>& baseRevision, int fd,
                                            const BundleLimits& limits, BundleExportProfile* profile) {
  detail::NativeStore& store = *store_;
  ExportPhases phases(profile);
  const auto stampBefore = store.currentStamp();
  // The collection, the checks, the graph verification and the writing read the same objects:
  // each is read from the pack and hashed once.
  const detail::ObjectReuse reuse(store);
  requireEmptyRegularFile(fd);
  const std::optional<StoredBranch> branch = findStoredBranch(store.rootDirectory, branchName);
  require(StorageErrorKind::NotFound, branch.has_value(), "bundle branch was not found");
  require(StorageErrorKind::Unavailable, branch->revision.has_value(),
          "replication requires UUIDv7 branch HEAD");
  const RevisionRecord headRecord = branchRevisionLocked(project, branchName);
  const Digest headDigest = hashRevisionRecord(headRecord);
  require(StorageErrorKind::Corruption,
          branch->recordHash == headDigest && *branch->revision == headRecord.id,
          "bundle HEAD UUID/SHA mismatch");
  RevisionResolver resolver(store.rootDirectory, project);
  const ObjectReader reader = store.objectReader();

  bundle::Header header;
  header.incremental = baseRevision.has_value();
  header.project = project.value;
  header.branch = branch->branchId.value;
  header.head = headRecord.id.value;
  header.tip = headDigest;
  CollectedObjects collected;
  collectBundleObjects(store, headDigest, baseRevision, resolver, reader, header, collected);
  phases.end(&BundleExportProfile::collectMs);
  setForkIdentity(*branch, header);
  checkBundleObjects(store, collected, header, project, resolver, reader, limits);
  store.releaseReadCaches();
  phases.end(&BundleExportProfile::checkMs);

  // A full bundle's graph is verified whole, unless this handle has verified the same closure
  // while the pack and index stayed as they are (the mark goes with the read caches).
  const bool verifyGraph = !baseRevision && !store.verifiedClosures.contains(headDigest);
  const auto verify = [&] { verifyFullBundleGraph(store, headDigest, project, collected, header.count); };
  // The export runs on the calling thread alone: the graph is proven before the first entry is
  // written, so a refused graph leaves the output as it found it.
  try {
    if (verifyGraph) {
      verify();
    }
    phases.end(&BundleExportProfile::verifyMs);
    writeOrdered(store, fd, header, collected);
    phases.end(&BundleExportProfile::writeMs);
  } catch (...) {
    sys::ftruncate(fd, 0);
    throw;
  }
  if (verifyGraph) {
    store.markVerifiedClosures({headDigest}, stampBefore);
  }
}

void Repository::exportRevisionBundle(const ProjectId& project, const std::string& branch, int fd,
                                      const BundleLimits& limits, BundleExportProfile* profile) {
  const detail::OperationLock lock(*store_, true);
  exportRevisionBundleLocked(project, branch, std::nullopt, fd, limits, profile);
}

void Repository::exportIncrementalRevisionBundle(const ProjectId& project, const std::string& branch,
                                                 const RevisionId& baseRevision, int fd,
                                                 const BundleLimits& limits) {
  const detail::OperationLock lock(*store_, true);
  exportRevisionBundleLocked(project, branch, baseRevision, fd, limits);
}

void Repository::exportRevisionBundle(const ProjectId& project, const std::string& branch,
                                      const std::filesystem::path& path, const BundleLimits& limits) {
  const detail::OperationLock lock(*store_, true);
  publishBundleFile(path,
                    [&](int fd) { exportRevisionBundleLocked(project, branch, std::nullopt, fd, limits); });
}

void Repository::exportIncrementalRevisionBundle(const ProjectId& project, const std::string& branch,
                                                 const RevisionId& baseRevision,
                                                 const std::filesystem::path& path,
                                                 const BundleLimits& limits) {
  const detail::OperationLock lock(*store_, true);
  publishBundleFile(path,
                    [&](int fd) { exportRevisionBundleLocked(project, branch, baseRevision, fd, limits); });
}

}  // namespace velto::zofta
