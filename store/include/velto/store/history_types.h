#pragma once

// The values that the repository's history operations take and give: changes of a commit,
// branch heads and revisions of the revision graph, and the inputs, callbacks and outcome of a
// three-way branch merge.

#include <velto/store/branch_metadata.h>
#include <velto/store/model_record.h>
#include <velto/store/object_id.h>
#include <velto/store/revision_record.h>
#include <velto/store/storage_error.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velto::zofta {

// One raw (or encoded) change: a value under a key, or its removal when `value` is absent.
struct Change {
  ModelKey key{};
  std::optional<Bytes> value;

  friend bool operator==(const Change&, const Change&) = default;
};

// One model change under an entity UUID; an absent record deletes the key.
struct ModelChange {
  ModelKey key{};
  std::optional<ModelRecord> record;

  friend bool operator==(const ModelChange&, const ModelChange&) = default;
};

// The identity and time of a revision fixed by the caller before committing.
struct ReservedRevision {
  RevisionId id;
  std::int64_t committedAtMs = 0;  // never 0

  friend bool operator==(const ReservedRevision&, const ReservedRevision&) = default;
};

namespace detail {
struct PlannedTree;
}

// A checked batch of model changes: the value objects of its records with their digests (ascending
// by key), the record tree's update planned onto the tree it was checked against, and the root of
// the incoming-reference index after them (stored already).
struct PreparedModelCommit {
  std::vector<Bytes> valueObjects;
  std::vector<Digest> valueDigests;
  std::shared_ptr<detail::PlannedTree> tree;
  Digest referencesRoot{};
};

// One branch as the revision graph and `Repository::branchById` report it.
struct RevisionGraphHead {
  BranchId branchId;
  std::string name;
  std::optional<RevisionId> revision;  // absent while unborn
  Digest recordHash{};                 // all zero exactly when `revision` is absent
  std::optional<BranchId> originBranchId;
  std::optional<RevisionId> forkRevisionId;
  BranchMetadata metadata;

  friend bool operator==(const RevisionGraphHead&, const RevisionGraphHead&) = default;
};

// One revision of a history or revision-graph page.
struct RevisionGraphRevision {
  RevisionId id;
  Digest recordHash{};
  Digest root{};
  Digest referencesRoot{};
  bool modelIndexed = false;
  std::vector<RevisionParent> parents;
  UuidV7 authorId;
  std::string authorName;
  std::string message;  // as committed
  std::int64_t committedAtMs = 0;
  std::optional<std::string> displayMessage;  // the revision's display note, when one is set

  friend bool operator==(const RevisionGraphRevision&, const RevisionGraphRevision&) = default;
};

// Where the next graph page starts: the first page's heads snapshot and the revisions to skip.
struct RevisionGraphCursor {
  std::vector<RevisionGraphHead> heads;  // at most 1024
  std::uint64_t skip = 0;                // at most 250000

  friend bool operator==(const RevisionGraphCursor&, const RevisionGraphCursor&) = default;
};

struct RevisionGraphPage {
  std::vector<RevisionGraphHead> heads;  // ascending by name
  std::vector<RevisionGraphRevision> revisions;
  std::optional<RevisionGraphCursor> next;  // absent when the page completes the graph
};

// What a branch creation made.
struct CreatedBranch {
  BranchId branchId;
  RevisionId revision;
  std::optional<BranchId> originBranchId;
  std::optional<RevisionId> forkRevisionId;

  friend bool operator==(const CreatedBranch&, const CreatedBranch&) = default;
};

enum class MergeChoiceSide : std::uint8_t { target = 0, source = 1 };

// One unresolved key, or (all-zero key, no digests) a refusal of the whole merge.
struct MergeConflict {
  ModelKey key{};
  std::optional<Digest> base;
  std::optional<Digest> target;
  std::optional<Digest> source;
  std::string reason;

  friend bool operator==(const MergeConflict&, const MergeConflict&) = default;
};

struct MergeResolution {
  std::optional<ModelRecord> record;
  std::vector<std::string> conflictingFields;  // empty when the key merged
};

using MergeLookup = std::function<std::optional<ModelRecord>(const ModelKey&)>;
using MergeVisitor = std::function<void(const ModelKey&, const ModelRecord&)>;
using MergeSetter = std::function<void(const ModelKey&, std::optional<ModelRecord>)>;

// A read-only view of one snapshot; valid only during the callback it is given to.
struct MergeCandidate {
  MergeLookup lookup;
  std::function<void(const MergeVisitor&)> forEach;  // ascending by key
};

// The caller's part in a merge; every member may be empty. The callbacks run while the merge
// holds the repository's locks: they must not call the same `Repository`.
struct MergeOptions {
  std::function<std::optional<MergeChoiceSide>(const MergeConflict&)> chooseSide;
  std::function<MergeResolution(const ModelKey&, const ModelRecord& base, const ModelRecord& target,
                                const ModelRecord& source)>
      resolveThreeWay;
  std::function<MergeResolution(const ModelKey&, const ModelRecord& target, const ModelRecord& source)>
      resolveTwoWay;
  std::function<std::optional<std::string>()> unusedChoices;
  std::function<std::optional<std::string>(const MergeCandidate& merged, const MergeSetter& set,
                                           const MergeLookup& target, const MergeLookup& source)>
      reconcile;
  std::function<std::optional<std::string>(const MergeCandidate&)> validate;
};

enum class MergeStatus : std::uint8_t { upToDate = 0, fastForward = 1, merged = 2, conflicts = 3 };

struct MergeResult {
  MergeStatus status = MergeStatus::upToDate;
  std::optional<RevisionId> base;
  std::optional<RevisionId> targetBefore;
  std::optional<RevisionId> sourceHead;
  std::optional<RevisionId> head;
  std::vector<MergeConflict> conflicts;  // in the order found
};

}  // namespace velto::zofta
