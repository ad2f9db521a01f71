// Commits of raw and model changes. A commit writes, in this order: incoming-reference objects,
// value objects and tree nodes, the revision record (then a pack sync), its binding, and last
// the branch record, whose atomic replacement is the commit point.

#include "history_support.h"
#include "store_io.h"

#include <velto/store/repository.h>
#include <velto/store/zofta_crypto.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <iterator>

namespace velto::zofta {
namespace {

using detail::OperationLock;

constexpr std::uint64_t packLimit = 67108864;

bool zeroKey(const ModelKey& key) {
  return std::all_of(key.begin(), key.end(), [](std::uint8_t b) { return b == 0; });
}

// A key as its two big-endian words, which order as the key's bytes do: the sorts of a network
// save (tens of thousands of keys) compare and move these, not the byte arrays.
struct KeyWords {
  std::uint64_t high = 0;
  std::uint64_t low = 0;
  friend bool operator==(const KeyWords&, const KeyWords&) = default;
};

bool wordsBefore(const KeyWords& a, const KeyWords& b) {
  return a.high != b.high ? a.high < b.high : a.low < b.low;
}

KeyWords keyWords(const ModelKey& key) {
  return {getBigEndian64(key.data()), getBigEndian64(key.data() + 8)};
}

// Key order (bytewise) by the keys' words: `<` on the arrays is a library call per comparison.
// An object, not a function, so that the sorts that take it compare in place rather than
// through a pointer.
constexpr auto commitKeyBefore = [](const ModelKey& a, const ModelKey& b) {
  return wordsBefore(keyWords(a), keyWords(b));
};

ModelKey keyOf(const KeyWords& words) {
  ModelKey key;
  putBigEndian64(key.data(), words.high);
  putBigEndian64(key.data() + 8, words.low);
  return key;
}

// Ascending and without repeats, in key order.
void sortKeys(std::vector<ModelKey>& keys) {
  std::vector<KeyWords> words(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    words[i] = keyWords(keys[i]);
  }
  std::sort(words.begin(), words.end(), wordsBefore);
  words.erase(std::unique(words.begin(), words.end()), words.end());
  keys.resize(words.size());
  for (std::size_t i = 0; i < words.size(); ++i) {
    keys[i] = keyOf(words[i]);
  }
}

// A reference that a change drops or adds: the target's referrer list loses or gains `referrer`.
struct ReferrerEdit {
  KeyWords target;
  KeyWords referrer;
  bool added = false;
};

// A target's referrer list after the commit, ascending.
struct TargetReferrers {
  ModelKey target;
  std::vector<ModelKey> referrers;
};

Bytes encodeReferrers(const std::vector<ModelKey>& referrers) {
  require(StorageErrorKind::LimitExceeded, referrers.size() <= 0xffffffffu,
          "too many incoming model references");
  const std::uint64_t size = 8 + 16 * static_cast<std::uint64_t>(referrers.size());
  require(StorageErrorKind::LimitExceeded, size <= packLimit, "incoming model index exceeds pack limit");
  Bytes object(size);
  std::memcpy(object.data(), "INR1", 4);
  putBigEndian32(object.data() + 4, static_cast<std::uint32_t>(referrers.size()));
  std::size_t offset = 8;
  for (const ModelKey& key : referrers) {
    std::memcpy(object.data() + offset, key.data(), 16);
    offset += 16;
  }
  return object;
}

// The branch, its verified HEAD (when born), read under the locks.
struct BranchState {
  StoredBranch branch;
  std::optional<ResolvedRevision> head;
};

}  // namespace

Digest Repository::applyEncodedChangesLocked(const Digest& root, const std::vector<Change>& changes) {
  std::vector<const Change*> ordered;
  ordered.reserve(changes.size());
  for (const Change& change : changes) {
    ordered.push_back(&change);
  }
  // Changes often come in key order already.
  const auto before = [](const Change* a, const Change* b) { return commitKeyBefore(a->key, b->key); };
  if (!std::is_sorted(ordered.begin(), ordered.end(), before)) {
    std::stable_sort(ordered.begin(), ordered.end(), before);
  }
  std::vector<TreeUpdate> updates;
  std::vector<const Bytes*> values;
  updates.reserve(ordered.size());
  values.reserve(ordered.size());
  for (std::size_t i = 0; i < ordered.size(); ++i) {
    if (i + 1 < ordered.size() && ordered[i + 1]->key == ordered[i]->key) {
      continue;  // a later change of the same key wins
    }
    updates.push_back(TreeUpdate{ordered[i]->key, std::nullopt});
    if (ordered[i]->value) {
      values.push_back(&*ordered[i]->value);
    }
  }
  // The value objects are made and hashed first, then stored in key order together, so that the
  // table's slots can be asked for ahead of each store.
  std::vector<Bytes> objects(values.size());
  for (std::size_t i = 0; i < values.size(); ++i) {
    objects[i] = detail::valueObject(*values[i]);
  }
  const std::vector<Digest> digests = store_->storeBatch(objects);
  std::size_t next = 0;
  for (std::size_t i = 0, u = 0; i < ordered.size(); ++i) {
    if (i + 1 < ordered.size() && ordered[i + 1]->key == ordered[i]->key) {
      continue;
    }
    if (ordered[i]->value) {
      updates[u].hash = digests[next++];
    }
    ++u;
  }
  return store_->applyTree(root, updates, 0, updates.size(), 0);
}

namespace {

// The changes in key order (ties in their given order), moved through a table of their keys'
// words (a change is large to move); the table is returned and serves the look-ups of
// references' targets among the changes.
std::vector<KeyWords> sortChangesByKey(std::vector<ModelChange>& changes) {
  std::vector<KeyWords> changeWords(changes.size());
  std::vector<std::pair<KeyWords, std::size_t>> order(changes.size());
  for (std::size_t i = 0; i < changes.size(); ++i) {
    order[i] = {keyWords(changes[i].key), i};
  }
  std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? wordsBefore(a.first, b.first) : a.second < b.second;
  });
  std::vector<ModelChange> sorted;
  sorted.reserve(changes.size());
  for (std::size_t i = 0; i < order.size(); ++i) {
    changeWords[i] = order[i].first;
    sorted.push_back(std::move(changes[order[i].second]));
  }
  changes.swap(sorted);
  return changeWords;
}

// Refuses null and repeated keys and kind 0; a record's references become ascending and unique.
void checkChangeKeys(std::vector<ModelChange>& changes) {
  for (std::size_t i = 0; i < changes.size(); ++i) {
    require(StorageErrorKind::InvalidInput, !zeroKey(changes[i].key), "null model UUID is not allowed");
    require(StorageErrorKind::InvalidInput, i == 0 || changes[i - 1].key != changes[i].key,
            "duplicate model UUID in commit");
    if (changes[i].record) {
      ModelRecord& record = *changes[i].record;
      require(StorageErrorKind::InvalidInput, record.kind != 0, "model kind must be nonzero");
      std::sort(record.references.begin(), record.references.end());
      record.references.erase(std::unique(record.references.begin(), record.references.end()),
                              record.references.end());
    }
  }
}

// The change of `key` in the commit, or null.
const ModelChange* changeOf(const std::vector<ModelChange>& changes, const std::vector<KeyWords>& changeWords,
                            const ModelKey& key) {
  const KeyWords words = keyWords(key);
  const auto found = std::lower_bound(changeWords.begin(), changeWords.end(), words, wordsBefore);
  return found != changeWords.end() && *found == words
             ? &changes[static_cast<std::size_t>(found - changeWords.begin())]
             : nullptr;
}

// The records are encoded and hashed first, so that planning the tree's update, which walks each
// changed key's path, also hands over the old values. A record that does not encode is marked in
// `unencoded` (reported later, in key order with the other encoding failures) and plans a
// placeholder: no plan is stored before every check has passed. Returns the tree's updates.
std::vector<TreeUpdate> encodeChangedRecords(const std::vector<ModelChange>& changes,
                                             PreparedModelCommit& prepared,
                                             std::vector<std::uint8_t>& unencoded) {
  unencoded.assign(changes.size(), 0);
  std::vector<TreeUpdate> updates(changes.size());
  std::vector<Bytes>& objects = prepared.valueObjects;
  objects.reserve(changes.size());
  for (std::size_t i = 0; i < changes.size(); ++i) {
    updates[i].key = changes[i].key;
    if (!changes[i].record) {
      continue;
    }
    Bytes object{detail::valueTag};
    try {
      appendModelRecord(object, *changes[i].record);
    } catch (const StorageError&) {
      unencoded[i] = 1;
    }
    objects.push_back(std::move(object));
  }
  crypto::sha256OfEach(
      objects, [](const Bytes& object) -> const Bytes& { return object; }, prepared.valueDigests);
  for (std::size_t i = 0, next = 0; i < changes.size(); ++i) {
    if (changes[i].record) {
      updates[i].hash = prepared.valueDigests[next++];
    }
  }
  return updates;
}

// Plans the record tree's update into `prepared` and returns the value each change replaces, at
// the change's position.
std::vector<std::optional<Digest>> planRecordTree(detail::NativeStore& store, const Digest& root,
                                                  const std::vector<TreeUpdate>& updates,
                                                  const std::vector<KeyWords>& changeWords,
                                                  PreparedModelCommit& prepared) {
  std::vector<std::optional<Digest>> oldValues(changeWords.size());
  std::vector<TreeUpdate> replaced;
  prepared.tree = store.planTree(root, updates, replaced);
  // The plan's walk hands them over in key order: each is found by moving forward.
  std::size_t at = 0;
  for (const TreeUpdate& old : replaced) {
    const KeyWords words = keyWords(old.key);
    while (at < changeWords.size() && changeWords[at] != words) {
      ++at;
    }
    if (at == changeWords.size()) {
      const auto found = std::lower_bound(changeWords.begin(), changeWords.end(), words, wordsBefore);
      require(StorageErrorKind::Internal, found != changeWords.end() && *found == words,
              "tree update replaced a key it was not given");
      at = static_cast<std::size_t>(found - changeWords.begin());
    }
    oldValues[at] = old.hash;
  }
  return oldValues;
}

// The references of the values a change replaces, at the change's position.
struct OldReferences {
  std::vector<std::vector<ModelKey>> lists;
  // 1 where `lists` holds what was read; a value the batched read could not hand over is
  // loaded (and reported) when its references are needed.
  std::vector<std::uint8_t> read;
};

// The old values' references are taken from the bytes as read (in batches by pack offset), and
// the paths of the references' targets are read the same way; the checks then read them from
// memory.
OldReferences readOldReferences(detail::NativeStore& store, const Digest& root,
                                const std::vector<ModelChange>& changes,
                                const std::vector<std::optional<Digest>>& oldValues) {
  OldReferences old{std::vector<std::vector<ModelKey>>(changes.size()),
                    std::vector<std::uint8_t>(changes.size())};
  std::vector<ModelKey> targets;
  for (const ModelChange& change : changes) {
    if (change.record) {
      targets.insert(targets.end(), change.record->references.begin(), change.record->references.end());
    }
  }
  sortKeys(targets);
  std::vector<Digest> values;
  std::vector<std::size_t> valueChanges;
  constexpr std::size_t lookahead = 8;
  for (std::size_t i = 0; i < oldValues.size(); ++i) {
    if (i + lookahead < oldValues.size() && oldValues[i + lookahead]) {
      store.prefetchValueReferences(*oldValues[i + lookahead]);
    }
    if (!oldValues[i]) {
      continue;
    }
    // A value this handle wrote or read keeps its references: only the others are read.
    if (store.keptValueReferences(*oldValues[i], old.lists[i])) {
      old.read[i] = 1;
      continue;
    }
    values.push_back(*oldValues[i]);
    valueChanges.push_back(i);
  }
  store.readVerified(values, [&](const Digest& digest, const std::uint8_t* data, std::uint64_t length) {
    const std::size_t change = valueChanges[static_cast<std::size_t>(&digest - values.data())];
    old.lists[change] =
        detail::modelValueReferences(data, static_cast<std::size_t>(length), "invalid model value object");
    old.read[change] = 1;
    store.rememberValueReferences(digest, old.lists[change]);
  });
  store.lookupMany(root, std::vector<TreeKey>(targets.begin(), targets.end()));
  return old;
}

// Every referrer list the commit changes, gathered as edits and ordered once by target and
// referrer (a network save makes tens of thousands). Refuses a reference to the record itself,
// to a null key, or to a record that neither exists nor is written by the commit.
std::vector<ReferrerEdit> referrerEdits(detail::NativeStore& store, const Digest& root,
                                        const std::vector<ModelChange>& changes,
                                        const std::vector<KeyWords>& changeWords,
                                        const std::vector<std::optional<Digest>>& oldValues,
                                        OldReferences& old) {
  std::vector<ReferrerEdit> edits;
  for (std::size_t i = 0; i < changes.size(); ++i) {
    const ModelChange& change = changes[i];
    std::vector<ModelKey> oldReferences = std::move(old.lists[i]);
    if (const std::optional<Digest>& digest = oldValues[i]; digest && old.read[i] == 0) {
      oldReferences = detail::modelValue(store.load(*digest), "invalid model value object").references;
    }
    static const std::vector<ModelKey> none;
    const std::vector<ModelKey>& newReferences = change.record ? change.record->references : none;
    for (const ModelKey& target : oldReferences) {
      if (!std::binary_search(newReferences.begin(), newReferences.end(), target)) {
        edits.push_back({keyWords(target), keyWords(change.key), false});
      }
    }
    for (const ModelKey& target : newReferences) {
      require(StorageErrorKind::InvalidInput, !zeroKey(target) && target != change.key,
              "invalid model UUID reference");
      if (std::find(oldReferences.begin(), oldReferences.end(), target) == oldReferences.end()) {
        edits.push_back({keyWords(target), keyWords(change.key), true});
      }
      if (const ModelChange* targetChange = changeOf(changes, changeWords, target)) {
        require(StorageErrorKind::InvalidInput, targetChange->record.has_value(),
                "model reference target deleted by same commit");
      } else {
        require(StorageErrorKind::InvalidInput, store.lookup(root, target).has_value(),
                "model reference target does not exist");
      }
    }
  }
  std::sort(edits.begin(), edits.end(), [](const ReferrerEdit& a, const ReferrerEdit& b) {
    return a.target != b.target ? wordsBefore(a.target, b.target) : wordsBefore(a.referrer, b.referrer);
  });
  edits.erase(std::unique(edits.begin(), edits.end(),
                          [](const ReferrerEdit& a, const ReferrerEdit& b) {
                            return a.target == b.target && a.referrer == b.referrer && a.added == b.added;
                          }),
              edits.end());
  return edits;
}

// Asks for the stored referrer lists of the edits' targets ahead of their reads.
void prefetchReferrerLists(detail::NativeStore& store, const Digest& referencesRoot,
                           const std::vector<ReferrerEdit>& edits) {
  std::vector<TreeKey> targets;
  for (std::size_t i = 0; i < edits.size(); ++i) {
    if (i == 0 || edits[i].target != edits[i - 1].target) {
      targets.push_back(keyOf(edits[i].target));
    }
  }
  std::vector<Digest> indexes;
  for (const std::optional<Digest>& index : store.lookupMany(referencesRoot, targets)) {
    if (index) {
      indexes.push_back(*index);
    }
  }
  store.prefetch(indexes, false);
}

// Each edited target's referrer list after the commit, in target order: the stored list less the
// dropped referrers, with the added ones.
template <typename ReadReferrers>
std::vector<TargetReferrers> editedReferrerLists(const std::vector<ReferrerEdit>& edits,
                                                 const ReadReferrers& readReferrers) {
  std::vector<TargetReferrers> finalReferrers;
  for (std::size_t first = 0; first < edits.size();) {
    const KeyWords targetWords = edits[first].target;
    const ModelKey target = keyOf(targetWords);
    std::size_t last = first;
    std::vector<ModelKey> removed;
    std::vector<ModelKey> added;
    for (; last < edits.size() && edits[last].target == targetWords; ++last) {
      (edits[last].added ? added : removed).push_back(keyOf(edits[last].referrer));
    }
    std::vector<ModelKey> current = readReferrers(target);
    sortKeys(current);
    std::vector<ModelKey> kept;
    kept.reserve(current.size());
    std::set_difference(current.begin(), current.end(), removed.begin(), removed.end(),
                        std::back_inserter(kept), commitKeyBefore);
    TargetReferrers next{target, {}};
    next.referrers.reserve(kept.size() + added.size());
    std::set_union(kept.begin(), kept.end(), added.begin(), added.end(), std::back_inserter(next.referrers),
                   commitKeyBefore);
    finalReferrers.push_back(std::move(next));
    first = last;
  }
  return finalReferrers;
}

// Refuses the deletion of a record that something still references after the commit.
template <typename ReadReferrers>
void checkDeletionsUnreferenced(const std::vector<ModelChange>& changes,
                                const std::vector<TargetReferrers>& finalReferrers,
                                const ReadReferrers& readReferrers) {
  for (const ModelChange& change : changes) {
    if (change.record) {
      continue;
    }
    const auto found = std::lower_bound(
        finalReferrers.begin(), finalReferrers.end(), change.key,
        [](const TargetReferrers& entry, const ModelKey& key) { return commitKeyBefore(entry.target, key); });
    const bool referenced = found != finalReferrers.end() && found->target == change.key
                                ? !found->referrers.empty()
                                : !readReferrers(change.key).empty();
    require(StorageErrorKind::InvalidInput, !referenced, "cannot delete referenced model UUID");
  }
}

// Encoding failures in key order: the first is the one reported (encoding the record again
// throws its reason); then the size limit of each value.
void checkEncodedValues(const std::vector<ModelChange>& changes, const std::vector<std::uint8_t>& unencoded,
                        const PreparedModelCommit& prepared) {
  for (std::size_t i = 0, next = 0; i < changes.size(); ++i) {
    if (!changes[i].record) {
      continue;
    }
    if (unencoded[i] != 0) {
      encodeModelRecord(*changes[i].record);
    }
    require(StorageErrorKind::LimitExceeded, prepared.valueObjects[next++].size() - 1 < packLimit,
            "encoded model value exceeds pack limit");
  }
}

// Stores the referrer lists (hashed together, then stored in key order; an empty list is
// removed) and returns the incoming-reference index's new root.
Digest storeReferrerLists(detail::NativeStore& store, const Digest& referencesRoot,
                          const std::vector<TargetReferrers>& finalReferrers) {
  std::vector<std::pair<ModelKey, std::optional<Bytes>>> objects;
  objects.reserve(finalReferrers.size());
  for (const auto& [target, referrers] : finalReferrers) {
    objects.emplace_back(target,
                         referrers.empty() ? std::nullopt : std::optional<Bytes>(encodeReferrers(referrers)));
  }
  std::vector<Bytes> lists;
  for (auto& [target, object] : objects) {
    if (object) {
      lists.push_back(std::move(*object));
    }
  }
  const std::vector<Digest> listDigests = store.storeBatch(lists);
  std::vector<TreeUpdate> referrerUpdates;
  referrerUpdates.reserve(objects.size());
  std::size_t next = 0;
  for (const auto& [target, object] : objects) {
    referrerUpdates.push_back({target, object ? std::optional<Digest>(listDigests[next++]) : std::nullopt});
  }
  return store.applyTree(referencesRoot, referrerUpdates, 0, referrerUpdates.size(), 0);
}

}  // namespace

PreparedModelCommit Repository::prepareModelCommitLocked(const Digest& root, const Digest& referencesRoot,
                                                         std::vector<ModelChange> changes) {
  detail::NativeStore& store = *store_;
  const std::vector<KeyWords> changeWords = sortChangesByKey(changes);
  checkChangeKeys(changes);
  PreparedModelCommit prepared;
  std::vector<std::uint8_t> unencoded;
  const std::vector<TreeUpdate> updates = encodeChangedRecords(changes, prepared, unencoded);
  const std::vector<std::optional<Digest>> oldValues =
      planRecordTree(store, root, updates, changeWords, prepared);
  OldReferences old = readOldReferences(store, root, changes, oldValues);
  const std::vector<ReferrerEdit> edits = referrerEdits(store, root, changes, changeWords, oldValues, old);
  prefetchReferrerLists(store, referencesRoot, edits);
  const auto storedReferrers = [&](const ModelKey& key) { return readReferrers(referencesRoot, key); };
  const std::vector<TargetReferrers> finalReferrers = editedReferrerLists(edits, storedReferrers);
  checkDeletionsUnreferenced(changes, finalReferrers, storedReferrers);
  checkEncodedValues(changes, unencoded, prepared);
  prepared.referencesRoot = storeReferrerLists(store, referencesRoot, finalReferrers);
  return prepared;
}

Digest Repository::storePreparedModelCommitLocked(PreparedModelCommit& prepared, bool modelValues) {
  // The values are stored in key order together, so that the table's slots can be asked for
  // ahead of each store, then the tree's nodes.
  store_->storeHashedBatch(prepared.valueObjects, prepared.valueDigests);
  if (modelValues) {
    constexpr std::size_t lookahead = 8;
    for (std::size_t i = 0; i < prepared.valueObjects.size(); ++i) {
      if (i + lookahead < prepared.valueDigests.size()) {
        store_->prefetchValueReferences(prepared.valueDigests[i + lookahead]);
      }
      const Bytes& object = prepared.valueObjects[i];
      store_->rememberValueReferences(
          prepared.valueDigests[i],
          detail::modelValueReferences(object.data(), object.size(), "invalid model value"));
    }
  }
  return store_->storePlannedTree(*prepared.tree);
}

namespace {

// Resolves the freshly written revision and replaces the branch record unless it moved.
void publishCommit(const std::filesystem::path& root, RevisionResolver& resolver, const ObjectReader& reader,
                   const BranchState& before, const RevisionId& revision, const char* unresolved,
                   const char* moved) {
  const std::optional<ResolvedRevision> written = resolver.resolve(revision, reader);
  require(StorageErrorKind::Internal, written.has_value(), unresolved);
  const std::optional<StoredBranch> again = findStoredBranch(root, before.branch.name);
  require(StorageErrorKind::Internal,
          again && again->branchId == before.branch.branchId && again->revision == before.branch.revision,
          moved);
  publishStoredBranch(root, detail::movedBranch(*again, revision, written->recordHash), false);
}

}  // namespace

RevisionId Repository::commit(const ProjectId& project, const std::string& branchName,
                              const std::vector<Change>& changes, const CommitMetadata& metadata,
                              const std::optional<RevisionId>& expectedHead) {
  validateCommitMetadata(metadata);
  const OperationLock lock(*store_, true);
  const std::filesystem::path& root = store_->rootDirectory;
  BranchState state{detail::requireBranch(root, branchName), std::nullopt};
  RevisionResolver resolver(root, project);
  const ObjectReader reader = objectLoader();
  if (state.branch.revision) {
    state.head = detail::verifiedHead(resolver, reader, state.branch);
  }
  if (expectedHead) {
    require(StorageErrorKind::Conflict, state.head && state.head->record.id == *expectedHead,
            "branch HEAD changed before commit");
  }
  require(StorageErrorKind::InvalidInput, !state.head || !state.head->record.modelIndexed,
          "raw edits cannot modify a model-indexed revision");
  const Digest headRoot = state.head ? state.head->record.root : Digest{};
  const Digest newRoot = applyEncodedChangesLocked(headRoot, changes);
  std::vector<RevisionId> parents;
  if (state.head) {
    parents.push_back(state.head->record.id);
  }
  const RevisionId revision = writeRevisionLocked(project, newRoot, Digest{}, false, parents, metadata);
  publishCommit(root, resolver, reader, state, revision, "new revision failed post-write verification",
                "branch changed during commit");
  return revision;
}

RevisionId Repository::commitModel(const ProjectId& project, const std::string& branchName,
                                   std::vector<ModelChange> changes, const CommitMetadata& metadata,
                                   const std::optional<RevisionId>& expectedHead, bool requireExactHead,
                                   const std::optional<ReservedRevision>& reservation) {
  validateCommitMetadata(metadata);
  require(StorageErrorKind::InvalidInput, !reservation || reservation->committedAtMs != 0,
          "a reserved revision needs its commit time");
  const OperationLock lock(*store_, true);
  const std::filesystem::path& root = store_->rootDirectory;
  BranchState state{detail::requireBranch(root, branchName), std::nullopt};
  RevisionResolver resolver(root, project);
  const ObjectReader reader = objectLoader();
  if (state.branch.revision) {
    state.head = detail::verifiedHead(resolver, reader, state.branch);
  }
  const std::optional<RevisionId> current =
      state.head ? std::optional<RevisionId>(state.head->record.id) : std::nullopt;
  const bool headMatches =
      requireExactHead ? current == expectedHead : (!expectedHead || current == expectedHead);
  require(StorageErrorKind::Conflict, headMatches, "branch HEAD changed since model edit was prepared");
  Digest headRoot{};
  Digest headReferences{};
  if (state.head) {
    const RevisionRecord& record = state.head->record;
    require(StorageErrorKind::InvalidInput, record.modelIndexed || isZero(record.root),
            "cannot enable model indexing on a populated raw branch");
    headRoot = record.root;
    headReferences = record.referencesRoot;
  }
  PreparedModelCommit prepared = prepareModelCommitLocked(headRoot, headReferences, std::move(changes));
  const Digest newRoot = storePreparedModelCommitLocked(prepared, true);
  std::vector<RevisionId> parents;
  if (current) {
    parents.push_back(*current);
  }
  const RevisionId revision =
      writeRevisionLocked(project, newRoot, prepared.referencesRoot, true, parents, metadata, reservation);
  publishCommit(root, resolver, reader, state, revision, "model revision did not resolve after write",
                "model branch HEAD changed during commit");
  return revision;
}

}  // namespace velto::zofta
