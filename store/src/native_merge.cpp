// The generic three-way branch merge: the merge base from both ancestries, key decisions from
// the two tree differences against it, the caller's callbacks for keys both sides changed, the
// reference checks of the merged model, and one merge revision published on the target branch.
// A merge that reports conflicts writes nothing.

#include "history_support.h"
#include "store_io.h"

#include <velto/store/repository.h>

#include <algorithm>
#include <map>
#include <set>

namespace velto::zofta {
namespace {

using detail::OperationLock;
using Overlay = std::map<ModelKey, std::optional<ModelRecord>>;

// The value digests of one changed key at the base, on the target and on the source.
struct Values {
  // An empty digest means the key is absent from that revision's tree, so additions and deletions
  // compare with the same == as edits.
  std::optional<Digest> base;
  std::optional<Digest> target;
  std::optional<Digest> source;
};

// Carries all three digests, so the report shows which sides hold a value and which do not.
MergeConflict keyConflict(const ModelKey& key, const Values& values, std::string reason) {
  return {key, values.base, values.target, values.source, std::move(reason)};
}

// The default key and three empty digests mark a conflict that belongs to no single key, such as a
// validation message about the whole model.
MergeConflict wholeMergeConflict(std::string reason) {
  return {ModelKey{}, std::nullopt, std::nullopt, std::nullopt, std::move(reason)};
}

// The readers of one merge call over the repository's trees; they live only during the call.
class Snapshots {
public:
  explicit Snapshots(detail::NativeStore& store) : store_(store) {}

  // The envelope text goes through to modelValue, so each caller passes wording that names its own
  // stage of the merge.
  ModelRecord load(const Digest& digest, const char* envelope) {
    return detail::modelValue(store_.load(digest), envelope);
  }

  // Empty when the tree has no such key; a key that is present goes through load, so a bad record
  // is not reported as an absent one.
  std::optional<ModelRecord> read(const Digest& root, const ModelKey& key, const char* envelope) {
    const std::optional<Digest> digest = store_.lookup(root, key);
    if (!digest) {
      return std::nullopt;
    }
    return load(*digest, envelope);
  }

  // Lists the digests first and then loads one record per visit, so the whole model is not held in
  // memory at once.
  void forEach(const Digest& root, const MergeVisitor& visit, const char* envelope) {
    std::vector<std::pair<TreeKey, Digest>> hashes;
    store_.listHashes(root, hashes);
    for (const auto& [key, digest] : hashes) {
      visit(key, load(digest, envelope));
    }
  }

  // The merged state: the target tree overlaid by `overlay`, keys ascending, deletions hidden.
  void forEachMerged(const Digest& targetRoot, const Overlay& overlay, const MergeLookup& fallback,
                     const char* missing, const MergeVisitor& visit) {
    // A merge join of two key-ordered sequences, which relies on listHashes giving ascending keys.
    // With target keys 2, 4, 6 and an overlay of 1 (record), 4 (deleted), 7 (record), the visits
    // are 1, 2, 6, 7.
    std::vector<std::pair<TreeKey, Digest>> hashes;
    store_.listHashes(targetRoot, hashes);
    auto entry = overlay.begin();
    for (const auto& [key, digest] : hashes) {
      // Overlay keys that sort before the current target key are additions to the target and must
      // be visited first to keep the order ascending.
      for (; entry != overlay.end() && entry->first < key; ++entry) {
        if (entry->second) {
          visit(entry->first, *entry->second);
        }
      }
      // The overlay replaces the target's value for an equal key. An empty entry is a deletion, so
      // the key is passed over without a visit.
      if (entry != overlay.end() && entry->first == key) {
        if (entry->second) {
          visit(key, *entry->second);
        }
        // Steps past the used entry; otherwise the next target key would find it smaller and visit
        // it a second time.
        ++entry;
        continue;
      }
      // The key came from the target's own listing, so a lookup that finds nothing here means the
      // store contradicts itself, not that the key was deleted.
      const std::optional<ModelRecord> record = fallback(key);
      require(StorageErrorKind::Corruption, record.has_value(), missing);
      visit(key, *record);
    }
    // Overlay keys greater than the last target key are still pending here; with an empty target
    // tree this loop does all the visiting.
    for (; entry != overlay.end(); ++entry) {
      if (entry->second) {
        visit(entry->first, *entry->second);
      }
    }
  }

  // Pairs a key lookup with an ordered visit over the same merged state. Both closures hold the
  // overlay by reference, so it must outlive the candidate, and entries written to it later show
  // up in lookups.
  MergeCandidate mergedCandidate(const Digest& targetRoot, const Overlay& overlay, MergeLookup fallback,
                                 const char* missing) {
    // A key found in the overlay ends the search even when its entry is empty. Falling through to
    // the fallback there would bring a deleted record back from the target.
    MergeLookup lookup = [&overlay, fallback](const ModelKey& key) -> std::optional<ModelRecord> {
      const auto found = overlay.find(key);
      return found != overlay.end() ? found->second : fallback(key);
    };
    // Copies lookup into the closure, which is why the return below can move the original.
    auto forEach = [this, targetRoot, &overlay, lookup, missing](const MergeVisitor& visit) {
      forEachMerged(targetRoot, overlay, lookup, missing, visit);
    };
    return {std::move(lookup), std::move(forEach)};
  }

  // The same pair of closures over one stored tree with no overlay. They capture this, so the
  // candidate must not outlive its Snapshots.
  MergeCandidate snapshotCandidate(const Digest& root, const char* envelope) {
    return {[this, root, envelope](const ModelKey& key) { return read(root, key, envelope); },
            [this, root, envelope](const MergeVisitor& visit) { forEach(root, visit, envelope); }};
  }

private:
  detail::NativeStore& store_;
};

// Throws the caller's report of merge choices that named no conflicting key.
void checkUnusedChoices(const MergeOptions& options) {
  // On the main path this must run after decideKeys, because that is where chooseSide is asked
  // about the conflicting keys. The early returns and the fast forward decide no keys, so they
  // call it directly.
  if (options.unusedChoices) {
    if (std::optional<std::string> text = options.unusedChoices()) {
      throw StorageError(StorageErrorKind::InvalidInput, *text);
    }
  }
}

// Takes the result by value and adds to it, so the heads and base filled in earlier still reach
// the caller, and head stays at the target's old revision.
MergeResult refused(MergeResult result, MergeConflict conflict) {
  result.status = MergeStatus::conflicts;
  result.conflicts.push_back(std::move(conflict));
  return result;
}

// How the source's ancestry meets the target's: the target itself (a fast forward) or the
// common ancestors first reached from the source.
struct SourceWalk {
  bool fastForward = false;
  // The walk does not go past these, so older ancestors appear here only when the source also
  // reaches them by another path.
  std::set<RevisionId> common;
};

// The revision records one merge reads while walking both ancestries, each resolved once.
class MergeAncestry {
public:
  MergeAncestry(RevisionResolver& resolver, const ObjectReader& reader)
      : resolver_(resolver), reader_(reader) {}

  // The reference stays valid while more records are read, since std::map does not move its
  // elements on insertion.
  const RevisionRecord& record(const RevisionId& id) {
    auto found = records_.find(id);
    if (found == records_.end()) {
      std::optional<ResolvedRevision> resolved = resolver_.resolve(id, reader_);
      require(StorageErrorKind::Corruption, resolved.has_value(), "merge ancestry is missing a revision");
      found = records_.emplace(id, std::move(resolved->record)).first;
    }
    return found->second;
  }

  // The result includes head itself, which mergeBranches and walkSource both rely on. An explicit
  // stack replaces recursion, so a long history does not deepen the call stack.
  std::set<RevisionId> ancestorsOf(const RevisionId& head) {
    std::set<RevisionId> ancestors;
    for (std::vector<RevisionId> stack{head}; !stack.empty();) {
      const RevisionId id = stack.back();
      stack.pop_back();
      // A revision reachable through several merges can be on the stack more than once; expanding
      // it again would repeat its whole ancestry.
      if (!ancestors.insert(id).second) {
        continue;
      }
      // Counts distinct revisions, head included: exactly ancestryBudget of them pass and one more
      // throws.
      require(StorageErrorKind::LimitExceeded, ancestors.size() <= detail::ancestryBudget,
              "merge ancestry limit exceeded");
      pushParents(id, stack);
    }
    return ancestors;
  }

  // Expects targetAncestors from ancestorsOf(target). The caller has already returned if the
  // source is in that set, so the walk starts on a revision the target lacks.
  SourceWalk walkSource(const RevisionId& source, const RevisionId& target,
                        const std::set<RevisionId>& targetAncestors) {
    SourceWalk walk;
    std::set<RevisionId> visited;
    std::uint64_t walked = 0;
    for (std::vector<RevisionId> stack{source}; !stack.empty() && !walk.fastForward;) {
      const RevisionId id = stack.back();
      stack.pop_back();
      if (!visited.insert(id).second) {
        continue;
      }
      // Must be tested before the set lookup: the target is in its own ancestor set, so the other
      // order would record it as a common ancestor and miss the fast forward.
      if (id == target) {
        walk.fastForward = true;
      } else if (targetAncestors.count(id) != 0) {
        // Its parents are not pushed, because everything behind a target ancestor is a target
        // ancestor too and cannot add a source-only revision.
        walk.common.insert(id);
      } else {
        // Only revisions found solely on the source side use up this budget; target ancestors met
        // on the way are not counted.
        require(StorageErrorKind::LimitExceeded, ++walked <= detail::ancestryBudget,
                "merge ancestry limit exceeded");
        pushParents(id, stack);
      }
    }
    return walk;
  }

  // The one common ancestor that no other common ancestor descends from.
  RevisionId singleBase(const std::set<RevisionId>& common) {
    // Removes from the set each ancestor that another one descends from. If the source reaches
    // both A and B, and A is a parent of B, the walk from B marks A as reached and B is left as
    // the base.
    require(StorageErrorKind::Conflict, !common.empty(), "branches have no common revision ancestor");
    std::set<RevisionId> reached;
    // Shared by all the starts: a revision already expanded has had its ancestry recorded, so
    // walking it again would add nothing. The ids met here are target ancestors, so ancestorsOf
    // has already bounded their number.
    std::set<RevisionId> visited;
    for (const RevisionId& ancestor : common) {
      std::vector<RevisionId> stack;
      // Starts from the parents rather than the ancestor itself, which would otherwise mark itself
      // as reached and leave no base.
      pushParents(ancestor, stack);
      while (!stack.empty()) {
        const RevisionId id = stack.back();
        stack.pop_back();
        if (!visited.insert(id).second) {
          continue;
        }
        if (common.count(id) != 0) {
          reached.insert(id);
        }
        pushParents(id, stack);
      }
    }
    std::vector<RevisionId> bases;
    // set_difference needs both inputs sorted the same way, which two std::set ranges over the
    // same key type provide.
    std::set_difference(common.begin(), common.end(), reached.begin(), reached.end(),
                        std::back_inserter(bases));
    // After criss-cross merges two ancestors can remain with neither descending from the other.
    // The merge then stops with an error rather than picking one.
    require(StorageErrorKind::Conflict, bases.size() == 1,
            "multiple independent merge bases require recursive merging");
    return bases.front();
  }

private:
  void pushParents(const RevisionId& id, std::vector<RevisionId>& stack) {
    for (const RevisionParent& parent : record(id).parents) {
      stack.push_back(parent.id);
    }
  }

  RevisionResolver& resolver_;
  const ObjectReader& reader_;
  std::map<RevisionId, RevisionRecord> records_;
};

// The source's HEAD published on the target branch, after the caller's validation of it.
MergeResult fastForward(detail::NativeStore& store, const std::string& targetBranch,
                        const RevisionRecord& target, const RevisionRecord& source,
                        const MergeOptions& options, MergeResult result) {
  checkUnusedChoices(options);
  // The target is an ancestor of the source here, so it is itself the merge base.
  result.base = target.id;
  if (options.validate) {
    // The validator is handed model records, so a raw source cannot be checked and is refused.
    // Without a validator, a raw source can still be fast forwarded.
    if (!source.modelIndexed) {
      return refused(std::move(result),
                     wholeMergeConflict("cannot validate a non-model-indexed source snapshot"));
    }
    Snapshots snapshots(store);
    // Text returned by the validator is the reason for refusal; an empty optional lets the branch
    // move.
    if (std::optional<std::string> text = options.validate(
            snapshots.snapshotCandidate(source.root, "invalid model envelope in fast-forward validation"))) {
      return refused(std::move(result), wholeMergeConflict(*text));
    }
  }
  // Reads the stored branch again, since movedBranch builds on that entry, and requires it still
  // to be at the revision the decision was based on.
  const std::optional<StoredBranch> again = findStoredBranch(store.rootDirectory, targetBranch);
  require(StorageErrorKind::Internal, again && again->revision == target.id,
          "target branch disappeared before fast forward");
  // No merge revision is written: the branch takes the source's id together with the hash of the
  // source's record.
  publishStoredBranch(store.rootDirectory, detail::movedBranch(*again, source.id, hashRevisionRecord(source)),
                      false);
  result.status = MergeStatus::fastForward;
  result.head = source.id;
  return result;
}

// Every key either side changed since the base, with its digests on the three revisions.
std::map<ModelKey, Values> changedKeys(detail::NativeStore& store, const Digest& base, const Digest& target,
                                       const Digest& source) {
  // The largest 64-bit value, so neither difference is cut short; a missing source change would
  // look like a key the source left alone.
  constexpr std::uint64_t unlimited = ~std::uint64_t{0};
  std::vector<Difference> targetSide;
  std::vector<Difference> sourceSide;
  store.diffHashes(base, target, targetSide, unlimited);
  store.diffHashes(base, source, sourceSide, unlimited);
  std::map<ModelKey, Values> changed;
  for (const Difference& d : targetSide) {
    // The source digest starts as the base value, meaning unchanged, until the second loop finds
    // otherwise. For a key with digests a at the base, b on the target and c on the source, this
    // stores a, b, a and the next loop makes it a, b, c.
    changed[d.key] = {d.before, d.after, d.before};
  }
  for (const Difference& d : sourceSide) {
    const auto found = changed.find(d.key);
    if (found != changed.end()) {
      found->second.source = d.after;
    } else {
      // The target's difference did not list this key, so its target digest equals the base one.
      changed[d.key] = {d.before, d.before, d.after};
    }
  }
  return changed;
}

// What the merge does with the changed keys: source digests taken over the target, records the
// caller's callbacks merged, and the keys left in conflict.
struct KeyDecisions {
  // An empty digest here means the source deleted the key, and the merge must delete it too.
  std::map<ModelKey, std::optional<Digest>> taken;
  Overlay resolved;
  std::vector<MergeConflict> conflicts;
};

// The caller's field merge of a key both sides changed; false when it does not settle the key.
bool resolveByFields(const ModelKey& key, const Values& values, const MergeOptions& options, bool baseIndexed,
                     Snapshots& snapshots, KeyDecisions& decisions) {
  // Needs a value on all three revisions, so an edit against a deletion is not merged by fields.
  // The base must be model-indexed because its value is loaded as a model record.
  if (options.resolveThreeWay && baseIndexed && values.base && values.target && values.source) {
    const char* envelope = "invalid model envelope in merge conflict";
    const ModelRecord baseRecord = snapshots.load(*values.base, envelope);
    const ModelRecord targetRecord = snapshots.load(*values.target, envelope);
    const ModelRecord sourceRecord = snapshots.load(*values.source, envelope);
    if (baseRecord.kind != targetRecord.kind || targetRecord.kind != sourceRecord.kind) {
      return false;
    }
    MergeResolution resolution = options.resolveThreeWay(key, baseRecord, targetRecord, sourceRecord);
    // Returns true although the key stays in conflict, because the report is already recorded;
    // false would make decideKeys add a second, general one. Fields a and b give the suffix "a,
    // b".
    if (!resolution.conflictingFields.empty()) {
      std::string reason = "conflicting model fields: ";
      for (std::size_t i = 0; i < resolution.conflictingFields.size(); ++i) {
        reason += (i == 0 ? "" : ", ") + resolution.conflictingFields[i];
      }
      decisions.conflicts.push_back(keyConflict(key, values, std::move(reason)));
      return true;
    }
    // A missing record, or one whose kind differs from the inputs, does not settle the key, which
    // then falls back to the general conflict.
    if (resolution.record && resolution.record->kind == targetRecord.kind) {
      decisions.resolved[key] = std::move(resolution.record);
      return true;
    }
    return false;
  }
  // Both branches added the key, so there is no common value to compare with. Unlike the three-way
  // case, conflicting fields are not listed; they just leave the key unsettled.
  if (options.resolveTwoWay && !values.base && values.target && values.source) {
    const char* envelope = "invalid model envelope in concurrent addition";
    const ModelRecord targetRecord = snapshots.load(*values.target, envelope);
    const ModelRecord sourceRecord = snapshots.load(*values.source, envelope);
    MergeResolution resolution = options.resolveTwoWay(key, targetRecord, sourceRecord);
    if (resolution.record && resolution.conflictingFields.empty() && targetRecord.kind == sourceRecord.kind &&
        resolution.record->kind == targetRecord.kind) {
      decisions.resolved[key] = std::move(resolution.record);
      return true;
    }
  }
  return false;
}

KeyDecisions decideKeys(const std::map<ModelKey, Values>& changed, const MergeOptions& options, bool model,
                        bool baseIndexed, Snapshots& snapshots) {
  KeyDecisions decisions;
  for (const auto& [key, values] : changed) {
    // The target's value already stands if both sides agree or the source changed nothing. Two
    // deletions agree as well, since empty digests compare equal.
    if (values.target == values.source || values.source == values.base) {
      continue;
    }
    // Only the source moved away from the base, so its value wins without asking the caller. With
    // base a, target a and source c, c is taken; an empty source digest is taken as a deletion.
    if (values.target == values.base) {
      decisions.taken[key] = values.source;
      continue;
    }
    // An explicit choice comes before the field merge, so a chosen key does not reach the resolve
    // callbacks. An empty answer leaves the key to them.
    if (options.chooseSide && model) {
      const std::optional<MergeChoiceSide> side =
          options.chooseSide(keyConflict(key, values, "concurrent changes to the same UUID"));
      if (side) {
        // Choosing the target records nothing, because the merge is built on the target's tree and
        // its value is already there.
        if (*side == MergeChoiceSide::source) {
          decisions.taken[key] = values.source;
        }
        continue;
      }
    }
    // Raw histories skip both kinds of callback, so a key changed differently on both sides is a
    // conflict there.
    if (model && resolveByFields(key, values, options, baseIndexed, snapshots, decisions)) {
      continue;
    }
    decisions.conflicts.push_back(keyConflict(key, values, "both branches changed the same UUID"));
  }
  return decisions;
}

// The taken source values as raw changes of a tree that is not model-indexed.
std::vector<Change> rawChanges(detail::NativeStore& store,
                               const std::map<ModelKey, std::optional<Digest>>& taken) {
  std::vector<Change> changes;
  for (const auto& [key, digest] : taken) {
    // Unwraps the stored value to its bytes for applyEncodedChangesLocked; an empty optional
    // stands for the deletion of the key.
    changes.push_back({key, digest ? std::optional<Bytes>(detail::valueBytes(store.load(*digest),
                                                                             "invalid merged value envelope"))
                                   : std::nullopt});
  }
  return changes;
}

// The records the merge writes over the target: the callbacks' records and the taken values.
Overlay mergedOverlay(Snapshots& snapshots, KeyDecisions& decisions) {
  // Empties decisions.resolved. The loop cannot overwrite a callback's record, because decideKeys
  // puts a key in resolved or in taken, not in both.
  Overlay overlay = std::move(decisions.resolved);
  for (const auto& [key, digest] : decisions.taken) {
    overlay[key] = digest
                       ? std::optional<ModelRecord>(snapshots.load(*digest, "invalid merged value envelope"))
                       : std::nullopt;
  }
  return overlay;
}

// The caller's reconciliation of the whole merged model, which may add to the overlay.
std::optional<std::string> reconcileMerged(Snapshots& snapshots, const RevisionRecord& target,
                                           const RevisionRecord& source, const MergeOptions& options,
                                           Overlay& overlay) {
  const char* envelope = "invalid model envelope in merge reconciliation";
  // Reads the target's own tree without the overlay, so the callback can compare the merged state
  // with what the branch held before.
  const MergeLookup targetLookup = [&](const ModelKey& key) {
    return snapshots.read(target.root, key, envelope);
  };
  const MergeLookup sourceLookup = [&](const ModelKey& key) {
    return snapshots.read(source.root, key, envelope);
  };
  // Writes into the same overlay that the merged candidate reads, so a later lookup sees the new
  // record. It replaces an earlier decision for the key, and an empty record makes it a deletion.
  const MergeSetter set = [&overlay](const ModelKey& key, std::optional<ModelRecord> record) {
    overlay[key] = std::move(record);
  };
  const MergeCandidate merged =
      snapshots.mergedCandidate(target.root, overlay, targetLookup, "missing record in merge reconciliation");
  return options.reconcile(merged, set, targetLookup, sourceLookup);
}

// The overlay's records that point at no merged record, and its deletions that a surviving
// record still points at.
std::vector<MergeConflict> referenceConflicts(Repository& repository, detail::NativeStore& store,
                                              const RevisionRecord& target, const Overlay& overlay,
                                              const std::map<ModelKey, Values>& changed) {
  // Reconciliation can add keys that neither branch changed; those have no entry and are reported
  // with three empty digests.
  const auto digestsOf = [&](const ModelKey& key) {
    const auto found = changed.find(key);
    return found != changed.end() ? found->second : Values{};
  };
  // The overlay has the last word on existence, so a key deleted there is missing even though the
  // target's tree still holds it.
  const auto existsMerged = [&](const ModelKey& key) {
    const auto found = overlay.find(key);
    return found != overlay.end() ? found->second.has_value() : store.lookup(target.root, key).has_value();
  };
  std::vector<MergeConflict> conflicts;
  for (const auto& entry : overlay) {
    // Named apart: lambdas below capture the key.
    const ModelKey& key = entry.first;
    const std::optional<ModelRecord>& record = entry.second;
    if (record) {
      // A reference must not be the default key, must not point at its own record and must exist
      // after the merge. A record with no references passes.
      const bool valid =
          std::all_of(record->references.begin(), record->references.end(),
                      [&](const ModelKey& r) { return r != ModelKey{} && r != key && existsMerged(r); });
      if (!valid) {
        conflicts.push_back(
            keyConflict(key, digestsOf(key), "merged record has an invalid reference target"));
      }
      continue;
    }
    // The target's reference index finds the records that pointed at the deleted key before the
    // merge. A referrer new in the overlay need not be in it, but fails the check above because
    // its target is gone.
    const std::vector<ModelKey> referrers = repository.readReferrers(target.referencesRoot, key);
    const bool survives = std::any_of(referrers.begin(), referrers.end(), [&](const ModelKey& referrer) {
      const auto found = overlay.find(referrer);
      // The merge leaves this referrer as the target had it, so its reference remains. If B points
      // at A and only A is deleted, A is reported; deleting B as well, or dropping its reference,
      // clears it.
      if (found == overlay.end()) {
        return true;
      }
      if (!found->second) {
        return false;
      }
      const std::vector<ModelKey>& refs = found->second->references;
      return std::find(refs.begin(), refs.end(), key) != refs.end();
    });
    if (survives) {
      conflicts.push_back(
          keyConflict(key, digestsOf(key), "merged deletion leaves a surviving incoming reference"));
    }
  }
  return conflicts;
}

// Gives the validator the target seen through the final overlay, before any of it is stored, and
// returns its reason for refusal, if there is one.
std::optional<std::string> validateMerged(Snapshots& snapshots, const RevisionRecord& target,
                                          const MergeOptions& options, const Overlay& overlay) {
  const char* envelope = "invalid model envelope in merge validation";
  const MergeCandidate merged = snapshots.mergedCandidate(
      target.root, overlay, [&](const ModelKey& key) { return snapshots.read(target.root, key, envelope); },
      "missing model in merge preview");
  return options.validate(merged);
}

// Moves the records out and leaves the overlay's entries hollow, so this must be the overlay's
// last use.
std::vector<ModelChange> overlayChanges(Overlay& overlay) {
  std::vector<ModelChange> changes;
  changes.reserve(overlay.size());
  for (auto& [key, record] : overlay) {
    changes.push_back({key, std::move(record)});
  }
  return changes;
}

}  // namespace

MergeResult Repository::mergeBranches(const ProjectId& project, const std::string& targetBranch,
                                      const std::string& sourceBranch, const CommitMetadata& metadata,
                                      const std::optional<RevisionId>& expectedTargetHead,
                                      const std::optional<RevisionId>& expectedSourceHead,
                                      const MergeOptions& options) {
  validateCommitMetadata(metadata);
  // Held until the method returns, so reading the heads, deciding, writing and publishing all
  // happen under one lock.
  const OperationLock lock(*store_, true);
  const std::filesystem::path& root = store_->rootDirectory;
  const RevisionRecord target = branchRevisionLocked(project, targetBranch);
  const RevisionRecord source = branchRevisionLocked(project, sourceBranch);
  // An expected head is optional; when given, it stops a merge that the caller prepared against an
  // older state of the branch.
  require(StorageErrorKind::Conflict, !expectedTargetHead || *expectedTargetHead == target.id,
          "target HEAD advanced before merge");
  require(StorageErrorKind::Conflict, !expectedSourceHead || *expectedSourceHead == source.id,
          "source HEAD advanced before merge");

  MergeResult result;
  result.targetBefore = target.id;
  result.sourceHead = source.id;
  // Head starts at the target's revision, so each return that moves no branch already reports the
  // right one.
  result.head = target.id;
  if (target.id == source.id) {
    checkUnusedChoices(options);
    result.base = target.id;
    return result;
  }

  RevisionResolver resolver(root, project);
  const ObjectReader reader = objectLoader();
  MergeAncestry ancestry(resolver, reader);
  const std::set<RevisionId> targetAncestors = ancestry.ancestorsOf(target.id);
  // The source is already part of the target's history, so there is nothing to bring over, and the
  // source itself is the merge base.
  if (targetAncestors.count(source.id) != 0) {
    checkUnusedChoices(options);
    result.base = source.id;
    return result;
  }
  const SourceWalk walk = ancestry.walkSource(source.id, target.id, targetAncestors);
  if (walk.fastForward) {
    return fastForward(*store_, targetBranch, target, source, options, std::move(result));
  }
  result.base = ancestry.singleBase(walk.common);

  const RevisionRecord base = ancestry.record(*result.base);
  const bool model = target.modelIndexed;
  // Both heads must be of the same sort. A model merge also accepts a base that is not
  // model-indexed if its root is zero; three-way field merging is then off.
  require(StorageErrorKind::InvalidInput,
          source.modelIndexed == model && (base.modelIndexed == model || (model && isZero(base.root))),
          "incompatible raw and model histories");

  const std::map<ModelKey, Values> changed = changedKeys(*store_, base.root, target.root, source.root);
  Snapshots snapshots(*store_);
  KeyDecisions decisions = decideKeys(changed, options, model, base.modelIndexed, snapshots);
  result.conflicts = std::move(decisions.conflicts);
  // Runs before the conflicts are returned, so a choice that matched no key is thrown as an error
  // even if other keys still conflict.
  checkUnusedChoices(options);
  if (!result.conflicts.empty()) {
    result.status = MergeStatus::conflicts;
    return result;
  }

  // Raw merges leave the references digest at its zero value; only the model path sets it.
  Digest newRoot{};
  Digest newReferences{};
  if (!model) {
    newRoot = applyEncodedChangesLocked(target.root, rawChanges(*store_, decisions.taken));
  } else {
    Overlay overlay = mergedOverlay(snapshots, decisions);
    // Reconciliation comes before the reference checks and validation because it can still change
    // the overlay, and those must judge the final state.
    if (options.reconcile) {
      if (std::optional<std::string> text = reconcileMerged(snapshots, target, source, options, overlay)) {
        return refused(std::move(result), wholeMergeConflict(*text));
      }
    }
    result.conflicts = referenceConflicts(*this, *store_, target, overlay, changed);
    if (!result.conflicts.empty()) {
      result.status = MergeStatus::conflicts;
      return result;
    }
    if (options.validate) {
      if (std::optional<std::string> text = validateMerged(snapshots, target, options, overlay)) {
        return refused(std::move(result), wholeMergeConflict(*text));
      }
    }
    PreparedModelCommit prepared;
    try {
      prepared = prepareModelCommitLocked(target.root, target.referencesRoot, overlayChanges(overlay));
    } catch (const StorageError& error) {
      // Input that the preparation rejects becomes a conflict for the caller to read; other kinds
      // of storage error are passed on unchanged.
      if (error.kind() != StorageErrorKind::InvalidInput) {
        throw;
      }
      return refused(std::move(result), wholeMergeConflict(error.what()));
    }
    newRoot = storePreparedModelCommitLocked(prepared, false);
    newReferences = prepared.referencesRoot;
  }

  // The target is the first parent and the source the second. With both recorded, a later merge of
  // the same source head finds it among the target's ancestors and returns early.
  const RevisionId revision =
      writeRevisionLocked(project, newRoot, newReferences, model, {target.id, source.id}, metadata);
  // Reads the new revision back, both to confirm that it can be resolved and to get the record
  // hash the branch entry needs.
  const std::optional<ResolvedRevision> written = resolver.resolve(revision, reader);
  require(StorageErrorKind::Internal, written.has_value(), "merge record was not persisted");
  const std::optional<StoredBranch> again = findStoredBranch(root, targetBranch);
  require(StorageErrorKind::Internal, again && again->revision == target.id,
          "target branch disappeared before merge publication");
  // Publishing comes last, so a failure in an earlier step leaves the branch on its old revision.
  publishStoredBranch(root, detail::movedBranch(*again, revision, written->recordHash), false);
  result.status = MergeStatus::merged;
  result.head = revision;
  return result;
}

}  // namespace velto::zofta
