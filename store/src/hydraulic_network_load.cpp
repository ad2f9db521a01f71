/*
 * Reads networks, single entities and member lists back out of a revision or a draft, and proves
 * that what it read is consistent. A whole load goes from the root record to its manifest, from
 * there through the chunks to the member UUIDs, then to the entity records, and ends with
 * validation and a comparison of references. Storage is reached through lookup functions, so the
 * same code serves revisions and drafts. Revision lookups remember the tree root found by their
 * first read, and some hold the repository's locks until they are destroyed. A small process-wide
 * list also keeps the decoded records of recently used revisions.
 */
#include "history_support.h"
#include "hydraulic_network_format.h"

#include <velto/store/revision_resolver.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <list>
#include <memory>
#include <mutex>
#include <string>

namespace velto::zofta::hydraulic {

namespace {

// Filled by position, so the order must follow LoadMessages. The texts ending in a colon can be
// followed by details.
constexpr LoadMessages kRevisionMessages{"hydraulic network root UUID mismatch",
                                         "missing or wrong-type hydraulic entity",
                                         "invalid hydraulic entity payload: ", "loaded network invalid: ",
                                         "stored hydraulic references differ from canonical model payload"};

constexpr LoadMessages kDraftMessages{"draft network root UUID mismatch",
                                      "missing or wrong-type draft hydraulic entity",
                                      "invalid draft hydraulic entity: ", "draft hydraulic network invalid: ",
                                      "draft hydraulic dependencies disagree with canonical model"};

// The whole network behind `lookup`, proven to be its canonical storage.
std::optional<model::NetworkHydraulic> loadNetworkUsing(const RecordLookup& lookup, const QUuid& network,
                                                        const LoadMessages& messages) {
  const std::optional<ModelRecord> root = lookup(keyFromUuid(network));
  // No root record, or one of another kind, means there is no such network and is not an error.
  // Past this point, contradictions in the stored data throw.
  if (!root || root->kind != kNetworkRootKind) {
    return std::nullopt;
  }
  Manifest manifest = decodeManifest(qByteArrayFromBytes(root->payload));
  if (manifest.network.uuid != network) {
    throwStorage(StorageErrorKind::Corruption, messages.rootMismatch);
  }
  // Settles that the manifest and the root's references name the same chunks before the first
  // chunk is read.
  checkRoot(manifest, *root);
  loadMembersUsing(lookup, manifest, std::nullopt);
  // Has to run after the members are loaded and before the move below, because memberKeys also
  // reads the network UUID from the manifest.
  const KeySet members = memberKeys(manifest);

  // decodeManifest has made sure the collections are empty, so the entities appended below are the
  // whole content.
  model::NetworkHydraulic result = std::move(manifest.network);
  // Gathers the reference pairs of all collections, since they are compared as one set at the end.
  std::vector<KeyPair> stored;
  forEachCollection([&](auto index) {
    constexpr std::size_t i = decltype(index)::value;
    restoreMembers(lookup, manifest.members[i], kHydraulicCollections[i].storageKind, collectionAt<i>(result),
                   stored, messages);
  });
  proveCombinedNetwork(result, members, stored, messages);
  return result;
}

// The decoded entity of a record whose storage kind names its collection.
HydraulicEntity decodeOwnedEntity(const ModelRecord& record, const QUuid& uuid) {
  const std::optional<std::size_t> collection = collectionOfStorageKind(record.kind);
  if (!collection) {
    throwStorage(StorageErrorKind::Corruption, "owned hydraulic entity has unknown storage kind");
  }
  std::optional<HydraulicEntity> result;
  forEachCollection([&](auto index) {
    constexpr std::size_t i = decltype(index)::value;
    if (i != *collection) {
      return;
    }
    QString error;
    auto entity = model::ModelCodec<EntityAt<i>>::decode(payloadView(record), &error);
    if (!entity || entity->uuid != uuid) {
      throwStorage(StorageErrorKind::Corruption, "invalid hydraulic entity payload: " + error.toStdString());
    }
    // Chosen by position, so the alternative held by the result has the same index as the
    // collection.
    result.emplace(std::in_place_index<i>, std::move(*entity));
  });
  // Set by now: the index found above matches one collection, whose turn either filled the result
  // or threw.
  return std::move(*result);
}

}  // namespace

void proveCombinedNetwork(const model::NetworkHydraulic& network, const KeySet& members,
                          std::vector<KeyPair>& stored, const LoadMessages& messages) {
  const model::HydraulicValidationResult validation =
      model::validateHydraulicNetworkWithDependencies(network);
  // One reported issue is enough to refuse the network.
  if (!validation.report.issues.isEmpty()) {
    throwStorage(StorageErrorKind::Corruption,
                 messages.invalidNetwork + validation.report.summary().toStdString());
  }
  const DependencyIndex canonical = indexedDependencies(validation.dependencies, members);
  // Brings the caller's pairs into the form of the computed index, sorted and without repeats:
  // (B,C), (A,B), (A,B) becomes (A,B), (B,C). Without this step, equal sets could compare as
  // different.
  std::sort(stored.begin(), stored.end());
  stored.erase(std::unique(stored.begin(), stored.end()), stored.end());
  // Equality works both ways: a stored pair that the model does not imply fails, and so does an
  // implied pair that was not stored.
  if (stored != canonical) {
    throwStorage(StorageErrorKind::Corruption, messages.references);
  }
}

namespace {

// The state of one revision lookup: the revision's tree root once the first read resolved it,
// and the repository's locks while a whole-network read holds them.
struct RevisionReadState {
  // Stays empty while the revision has not resolved, in which case the next read takes the fully
  // checked path again.
  std::optional<Digest> treeRoot;
  bool holdLocks = false;
  std::unique_ptr<detail::OperationLock> held;
};

RecordLookup makeRevisionLookup(Repository& repository, const ProjectId& project, const RevisionId& revision,
                                bool holdLocks) {
  // Shared, so copies of the returned function use one tree root and one lock; a held lock is
  // released when the last copy is gone.
  auto state = std::make_shared<RevisionReadState>();
  state->holdLocks = holdLocks;
  // The repository is captured by reference and must outlive the lookup; project and revision are
  // copied.
  return [&repository, project, revision, state](const ModelKey& key) -> std::optional<ModelRecord> {
    detail::NativeStore& store = detail::RepositoryAccess::native(repository);
    if (!state->treeRoot) {
      // The first read makes every check of a keyed read (revision known, model-indexed).
      std::optional<ModelRecord> record = repository.getModelAtRevision(project, revision, key);
      // Taken after the checked read has returned, so that read does not run under this lock;
      // resolving the revision does.
      auto lock = std::make_unique<detail::OperationLock>(store, true);
      RevisionResolver resolver(repository.rootDirectory(), project);
      if (const auto resolved = resolver.resolve(revision, repository.objectLoader())) {
        state->treeRoot = resolved->record.root;
      }
      // Without a tree root the lock is not kept and ends with this call. Once kept, it serves all
      // later reads.
      if (state->holdLocks && state->treeRoot) {
        state->held = std::move(lock);
      }
      return record;
    }
    // Declared outside the condition so that a lock taken for this one read lasts through both the
    // tree lookup and the object load.
    std::optional<detail::OperationLock> lock;
    if (!state->held) {
      lock.emplace(store, true);
    }
    const std::optional<Digest> digest = store.lookup(*state->treeRoot, key);
    // A key that is not in the tree is an ordinary miss.
    if (!digest) {
      return std::nullopt;
    }
    return detail::modelValue(store.load(*digest), "invalid model object envelope");
  };
}

}  // namespace

// A load reads thousands of records of one revision, whose tree never changes: after the first
// read, which goes through `getModelAtRevision` with all its checks, the lookup reuses the
// revision's tree root.
RecordLookup revisionLookup(Repository& repository, const ProjectId& project, const RevisionId& revision) {
  return makeRevisionLookup(repository, project, revision, false);
}

// As `revisionLookup`, but holding the repository's mutex and file lock from the first read until
// the lookup is destroyed, instead of taking them per read: per-read locking and index refreshes
// cost more than the reads. Nothing else may use the repository on this thread meanwhile.
RecordLookup heldRevisionLookup(Repository& repository, const ProjectId& project,
                                const RevisionId& revision) {
  return makeRevisionLookup(repository, project, revision, true);
}

namespace {

constexpr std::size_t kKeptRevisionCount = 4;
// 384 shifted left by 20 is 402653184 bytes, or 384 MiB. This bound and the count of four apply
// together.
constexpr std::size_t kKeptRevisionBytes = std::size_t{384} << 20;

struct KeptRevision {
  std::string key;
  std::shared_ptr<const RevisionRecords> records;
  // The amount charged to the list's total; the same amount is taken off when the entry leaves.
  std::size_t bytes = 0;
};

// The revisions kept by `keptRevisionRecords`, most recently used first.
struct KeptRevisionList {
  // Guards both the entries and their total, so each function that touches them locks it first.
  std::mutex mutex;
  std::list<KeptRevision> entries;
  // Must stay equal to the sum of the entries' own byte counts, or eviction would start too early
  // or too late.
  std::size_t bytes = 0;
};

KeptRevisionList& keptRevisionList() {
  // One list for the whole process, built on first use; the language makes that construction
  // thread-safe.
  static KeptRevisionList list;
  return list;
}

std::string keptRevisionKey(Repository& repository, const ProjectId& project, const RevisionId& revision) {
  // The directory is part of the key because repositories share the list, and the same project and
  // revision could be opened from two places.
  return repository.rootDirectory().string() + '\n' + project.toString() + '\n' + revision.toString();
}

std::shared_ptr<const RevisionRecords> findKeptRevision(const std::string& key) {
  KeptRevisionList& kept = keptRevisionList();
  const std::lock_guard lock(kept.mutex);
  for (auto entry = kept.entries.begin(); entry != kept.entries.end(); ++entry) {
    if (entry->key == key) {
      // Moves the entry to the front by relinking it, without copying records. The iterator stays
      // valid, so it can still be read on the next line.
      kept.entries.splice(kept.entries.begin(), kept.entries, entry);
      // The caller gets a share of the ownership, so its records survive even if the entry is
      // evicted straight afterwards.
      return entry->records;
    }
  }
  return nullptr;
}

// An estimate with a flat 96 bytes per record: a payload of 200 bytes with three 16-byte
// references counts as 96 + 200 + 48 = 344.
std::size_t keptRecordBytes(const ModelRecord& record) {
  return 96 + record.payload.size() + record.references.size() * sizeof(ModelKey);
}

std::atomic<std::uint64_t>& revisionsKeptFromParentCount() {
  static std::atomic<std::uint64_t> count{0};
  return count;
}

// Keeps `records` (of `bytes`) under `key` unless they pass the bound alone.
void keepRevision(const std::string& key, const std::shared_ptr<const RevisionRecords>& records,
                  std::size_t bytes) {
  KeptRevisionList& kept = keptRevisionList();
  // A revision too large for the whole bound is not kept and evicts nothing; the caller still has
  // its records.
  if (bytes <= kKeptRevisionBytes) {
    const std::lock_guard lock(kept.mutex);
    // Two threads can both miss the same key and build it, since the lock is not held in between.
    // Dropping the earlier entry avoids a duplicate and a double charge.
    std::erase_if(kept.entries, [&](const KeptRevision& entry) {
      if (entry.key == key) {
        kept.bytes -= entry.bytes;
        return true;
      }
      return false;
    });
    kept.entries.push_front(KeptRevision{key, records, bytes});
    kept.bytes += bytes;
    // Drops the least recently used entries first. With 200 and 150 MiB kept, adding 100 makes
    // 450, so the oldest goes. The new entry is at the front and fits both bounds alone, so it is
    // not evicted here.
    while (kept.entries.size() > kKeptRevisionCount || kept.bytes > kKeptRevisionBytes) {
      // The total is reduced first, because the entry's size is gone once it is popped.
      kept.bytes -= kept.entries.back().bytes;
      kept.entries.pop_back();
    }
  }
}

}  // namespace

// Returns null instead of reading the repository when the revision is not kept. A hit counts as a
// use and moves the entry to the front.
std::shared_ptr<const RevisionRecords> alreadyKeptRevisionRecords(Repository& repository,
                                                                  const ProjectId& project,
                                                                  const RevisionId& revision) {
  return findKeptRevision(keptRevisionKey(repository, project, revision));
}

std::shared_ptr<const RevisionRecords> keptRevisionRecords(Repository& repository, const ProjectId& project,
                                                           const RevisionId& revision) {
  const std::string key = keptRevisionKey(repository, project, revision);
  if (std::shared_ptr<const RevisionRecords> found = findKeptRevision(key)) {
    return found;
  }
  // Built without holding the list's lock, so a long scan does not block other users of the list.
  auto records = std::make_shared<RevisionRecords>();
  std::size_t bytes = 0;
  for (auto& [recordKey, image] : repository.scanAtRevision(project, revision)) {
    ModelRecord record = decodeModelRecord(image);
    // Must come before the record is moved into the map, which may leave it without its payload
    // and references.
    bytes += keptRecordBytes(record);
    // The end hint makes insertion cheap when keys arrive in ascending order; in another order the
    // map is still correct, just slower to fill.
    records->emplace_hint(records->end(), recordKey, std::move(record));
  }
  keepRevision(key, records, bytes);
  return records;
}

// Derives a revision's records from those of its parent instead of scanning. The differences must
// lead from exactly this parent to this revision: nothing here checks that, and the result is kept
// for later callers.
std::shared_ptr<const RevisionRecords> keptRevisionRecordsAfter(Repository& repository,
                                                                const ProjectId& project,
                                                                const RevisionId& revision,
                                                                const RevisionRecords& parent,
                                                                const std::vector<ModelChange>& differences) {
  const std::string key = keptRevisionKey(repository, project, revision);
  if (std::shared_ptr<const RevisionRecords> found = findKeptRevision(key)) {
    return found;
  }
  // A full copy, because the parent's map may be shared with the list and with other readers.
  auto records = std::make_shared<RevisionRecords>(parent);
  for (const ModelChange& change : differences) {
    // A change that carries a record adds or replaces it, and one without a record deletes the
    // key. If a key occurs twice, the later change wins.
    if (change.record) {
      (*records)[change.key] = *change.record;
    } else {
      records->erase(change.key);
    }
  }
  // Counted afresh over the whole result, since replaced and deleted records change the parent's
  // total.
  std::size_t bytes = 0;
  for (const auto& entry : *records) {
    bytes += keptRecordBytes(entry.second);
  }
  keepRevision(key, records, bytes);
  // Counts revisions built this way, including one too large to be kept; a revision found in the
  // list is not counted. Relaxed order is enough, as no other data depends on the number.
  revisionsKeptFromParentCount().fetch_add(1, std::memory_order_relaxed);
  return records;
}

std::uint64_t revisionsKeptFromTheirParent() {
  return revisionsKeptFromParentCount().load(std::memory_order_relaxed);
}

// The lookup owns a share of the records, so it keeps working after eviction. It hands out copies
// and treats an unknown key as a miss.
RecordLookup keptRecordLookup(std::shared_ptr<const RevisionRecords> records) {
  return [records = std::move(records)](const ModelKey& key) -> std::optional<ModelRecord> {
    const auto found = records->find(key);
    return found != records->end() ? std::optional<ModelRecord>(found->second) : std::nullopt;
  };
}

ReferrerLookup revisionReferrers(Repository& repository, const ProjectId& project,
                                 const RevisionId& revision) {
  // Shared between copies of the returned function, so the references root is resolved once for
  // all of them.
  auto referencesRoot = std::make_shared<std::optional<Digest>>();
  return [&repository, project, revision, referencesRoot](const ModelKey& key) -> std::vector<ModelKey> {
    // While no references root is known, each call takes this checked path.
    if (!*referencesRoot) {
      // The first read makes every check of a keyed read, as in `makeRevisionLookup`.
      std::vector<ModelKey> referrers = repository.referencingModelAtRevision(project, revision, key);
      const detail::OperationLock lock(detail::RepositoryAccess::native(repository), true);
      RevisionResolver resolver(repository.rootDirectory(), project);
      if (const auto resolved = resolver.resolve(revision, repository.objectLoader())) {
        *referencesRoot = resolved->record.referencesRoot;
      }
      return referrers;
    }
    // Locked per call and not held in between, so the repository can be used for other work from
    // one call to the next.
    const detail::OperationLock lock(detail::RepositoryAccess::native(repository), true);
    return repository.readReferrers(**referencesRoot, key);
  };
}

void loadMembersUsing(const RecordLookup& lookup, Manifest& manifest, std::optional<std::size_t> collection,
                      std::optional<std::uint64_t> limit) {
  // Covers the collections loaded by this call. When a single collection is asked for, repeats are
  // found within that collection alone.
  KeySet seen;
  for (std::size_t i = 0; i < kCollectionCount; ++i) {
    if (collection && *collection != i) {
      continue;
    }
    // Chunk order followed by the order inside each chunk gives back the original list order, so
    // neither may be changed.
    for (const QUuid& chunkId : manifest.chunks[i]) {
      const std::optional<ModelRecord> record = lookup(keyFromUuid(chunkId));
      if (!record) {
        throwStorage(StorageErrorKind::Corruption, "missing hydraulic membership chunk");
      }
      // Passing the expected network and collection makes a chunk listed under the wrong one fail.
      const MemberChunk chunk = decodeChunk(*record, manifest.network.uuid, i);
      for (const QUuid& member : chunk.members) {
        if (!seen.insert(keyFromUuid(member)).second) {
          throwStorage(StorageErrorKind::Corruption, "duplicate network member");
        }
        manifest.members[i].append(member);
      }
      // With a limit of 300 and full chunks, the second chunk brings the list to 512 and the load
      // stops before a third is read. A list of exactly 300 passes.
      if (limit && std::uint64_t(manifest.members[i].size()) > *limit) {
        throwStorage(StorageErrorKind::LimitExceeded,
                     "hydraulic entity collection exceeds the requested limit");
      }
    }
  }
}

void loadMembersAtRevision(Repository& repository, const ProjectId& project, const RevisionId& revision,
                           Manifest& manifest, std::optional<std::size_t> collection, std::uint64_t limit) {
  // The lookup is a temporary, so its locks are released as soon as the members are loaded.
  loadMembersUsing(heldRevisionLookup(repository, project, revision), manifest, collection, limit);
}

// Finds the owner through the reverse references, then confirms it in the manifest and in the
// chunk itself, so an index entry is not enough on its own.
std::optional<ModelKey> ownerChunkIn(const ModelRecord& root,
                                     const std::function<const Manifest&()>& manifestOf,
                                     const RecordLookup& lookup, const ReferrerLookup& referrers,
                                     const QUuid& network, const ModelKey& entity) {
  std::optional<ModelKey> owner;
  for (const ModelKey& referrer : referrers(entity)) {
    const std::optional<ModelRecord> record = lookup(referrer);
    // Referrers can also be other entities or chunks this root does not list; those are passed
    // over. The binary search needs the root's references in sorted order, as chunkKeys produces
    // them.
    if (!record || record->kind != kMembershipChunkKind ||
        !std::binary_search(root.references.begin(), root.references.end(), referrer)) {
      continue;
    }
    // Asked for once a referrer has passed the filter, so an entity without a chunk here costs no
    // manifest decoding.
    const Manifest& manifest = manifestOf();
    const QUuid chunkId = uuidFromKey(referrer);
    std::optional<std::size_t> collection;
    // The manifest tells which collection the chunk belongs to, and decodeChunk needs that to
    // check the payload.
    for (std::size_t i = 0; i < kCollectionCount && !collection; ++i) {
      if (manifest.chunks[i].contains(chunkId)) {
        collection = i;
      }
    }
    if (!collection) {
      throwStorage(StorageErrorKind::Corruption, "root references undeclared membership chunk");
    }
    if (!decodeChunk(*record, network, *collection).members.contains(uuidFromKey(entity))) {
      throwStorage(StorageErrorKind::Corruption, "reverse index claims member absent from chunk");
    }
    // The loop goes on after the first owner so that a second one is noticed; returning early
    // would hide it.
    if (owner) {
      throwStorage(StorageErrorKind::Corruption, "entity owned by multiple membership chunks");
    }
    owner = referrer;
  }
  return owner;
}

std::optional<ModelKey> ownerChunkUsing(const RecordLookup& lookup, const ReferrerLookup& referrers,
                                        const QUuid& network, const ModelKey& entity) {
  const std::optional<ModelRecord> root = lookup(keyFromUuid(network));
  if (!root || root->kind != kNetworkRootKind) {
    return std::nullopt;
  }
  // Decoded on the first request and reused for later ones. The lambda refers to these locals, so
  // it must not outlive this call.
  std::optional<Manifest> manifest;
  const auto manifestOf = [&]() -> const Manifest& {
    if (!manifest) {
      manifest = decodeManifest(qByteArrayFromBytes(root->payload));
    }
    return *manifest;
  };
  return ownerChunkIn(*root, manifestOf, lookup, referrers, network, entity);
}

std::optional<ModelKey> ownerChunkAtRevision(Repository& repository, const ProjectId& project,
                                             const RevisionId& revision, const QUuid& network,
                                             const ModelKey& entity) {
  // Uses the lookup that locks per read, because the referrer callback calls the repository
  // between reads, which a held lookup forbids.
  return ownerChunkUsing(
      revisionLookup(repository, project, revision),
      [&](const ModelKey& key) { return repository.referencingModelAtRevision(project, revision, key); },
      network, entity);
}

std::optional<HydraulicEntity> loadHydraulicEntityAtRevision(Repository& repository, const ProjectId& project,
                                                             const RevisionId& revision, const QUuid& network,
                                                             const QUuid& entity) {
  // Such arguments simply find nothing. Without this test, a null UUID would make keyFromUuid
  // throw.
  if (network.isNull() || entity.isNull() || entity == network) {
    return std::nullopt;
  }
  const ModelKey key = keyFromUuid(entity);
  // Ownership is checked before the record is read, so an entity that exists in the revision but
  // not in this network gives nothing.
  if (!ownerChunkAtRevision(repository, project, revision, network, key)) {
    return std::nullopt;
  }
  const std::optional<ModelRecord> record = repository.getModelAtRevision(project, revision, key);
  // A chunk has already claimed this entity, so a missing record is a contradiction in storage and
  // not a plain miss.
  if (!record) {
    throwStorage(StorageErrorKind::Corruption, "owned hydraulic entity payload is missing");
  }
  return decodeOwnedEntity(*record, entity);
}

std::optional<QList<QUuid>> listHydraulicEntityIdsAtRevisionLimited(
    Repository& repository, const ProjectId& project, const RevisionId& revision, const QUuid& network,
    HydraulicEntityType collection, std::uint64_t limit) {
  const auto index = static_cast<std::size_t>(collection);
  // The enum value may come from a cast number, so it is checked before it is used as an array
  // index.
  if (index >= kCollectionCount) {
    throwStorage(StorageErrorKind::InvalidInput, "unknown hydraulic entity collection");
  }
  const std::optional<ModelRecord> root =
      repository.getModelAtRevision(project, revision, keyFromUuid(network));
  if (!root || root->kind != kNetworkRootKind) {
    return std::nullopt;
  }
  Manifest manifest = decodeManifest(qByteArrayFromBytes(root->payload));
  if (manifest.network.uuid != network) {
    throwStorage(StorageErrorKind::Corruption, "hydraulic network root UUID mismatch");
  }
  checkRoot(manifest, *root);
  // Reads the chunks of the requested collection alone and no entity records, so the cost follows
  // the length of that list.
  loadMembersAtRevision(repository, project, revision, manifest, index, limit);
  // An empty list means the network exists but has no such entities; a network that does not exist
  // returned nothing above.
  return manifest.members[index];
}

template <class T>
void restoreEntities(Repository& repository, const ProjectId& project, const RevisionId& revision,
                     const QList<QUuid>& members, std::uint16_t kind, QList<T>& out,
                     std::vector<KeyPair>& references) {
  // The entities and reference pairs are appended to what the caller already has, so several
  // collections can share one list of pairs.
  restoreMembers(revisionLookup(repository, project, revision), members, kind, out, references,
                 kRevisionMessages);
}

// The template's body is in this source file, so other sources can link only to the instances
// created here. A new collection index needs its own line below.
#define VELTO_RESTORE_ENTITIES(I)                                                                     \
  template void restoreEntities<EntityAt<I>>(Repository&, const ProjectId&, const RevisionId&,        \
                                             const QList<QUuid>&, std::uint16_t, QList<EntityAt<I>>&, \
                                             std::vector<KeyPair>&);
VELTO_RESTORE_ENTITIES(0)
VELTO_RESTORE_ENTITIES(1)
VELTO_RESTORE_ENTITIES(2)
VELTO_RESTORE_ENTITIES(3)
VELTO_RESTORE_ENTITIES(4)
VELTO_RESTORE_ENTITIES(5)
VELTO_RESTORE_ENTITIES(6)
VELTO_RESTORE_ENTITIES(7)
VELTO_RESTORE_ENTITIES(8)
VELTO_RESTORE_ENTITIES(9)
VELTO_RESTORE_ENTITIES(10)
VELTO_RESTORE_ENTITIES(11)
VELTO_RESTORE_ENTITIES(12)
VELTO_RESTORE_ENTITIES(13)
VELTO_RESTORE_ENTITIES(14)
VELTO_RESTORE_ENTITIES(15)
VELTO_RESTORE_ENTITIES(16)
VELTO_RESTORE_ENTITIES(17)
#undef VELTO_RESTORE_ENTITIES

std::optional<model::NetworkHydraulic> loadHydraulicNetworkAtRevision(Repository& repository,
                                                                      const ProjectId& project,
                                                                      const RevisionId& revision,
                                                                      const QUuid& network) {
  keyFromUuid(network);  // a null UUID fails before any read
  // Holding the locks is allowed because loadNetworkUsing reaches storage through this lookup
  // alone. The temporary lives until the load returns or throws, and then releases them.
  return loadNetworkUsing(heldRevisionLookup(repository, project, revision), network, kRevisionMessages);
}

std::optional<model::NetworkHydraulic> loadDraftHydraulicNetwork(const RecordLookup& lookup,
                                                                 const QUuid& network) {
  if (network.isNull()) {
    throwStorage(StorageErrorKind::InvalidInput, "hydraulic network UUID is null");
  }
  // Runs the same checks as a revision load with the draft texts; what counts as stored is decided
  // by the caller's lookup.
  return loadNetworkUsing(lookup, network, kDraftMessages);
}

}  // namespace velto::zofta::hydraulic
