#pragma once

// The files of local commits: the operation record "VELTO-LOCAL-COMMIT-3" under
// "local-commits", and the revision index "VELTO-LOCAL-REVISION-INDEX-1" under
// "local-commit-revisions" that leads from a reserved revision back to its operation. Both are
// published once by an exclusive hard link; only a record's outcome replaces it, by rename.
// Nothing here locks: writers of one operation hold its draft's mutex.

#include <velto/store/local_commit.h>
#include <velto/store/object_id.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace velto::zofta::local_commit {

inline constexpr std::string_view recordMagic = "VELTO-LOCAL-COMMIT-3";
inline constexpr std::uint64_t maxRecordBytes = 42446848;
inline constexpr std::size_t maxRecordChanges = 20000;
inline constexpr std::size_t maxRecordActions = 4096;
inline constexpr std::uint64_t maxActionBytes = 8388608;  // frame lengths + 20 each

// The chained digest of the archived frames from an all-zero seed, as hex.
std::string actionChain(const std::vector<WorkingCopyEvent>& actions);
// `localDigest` of the request digest and the save fingerprint of the changes and actions.
std::string payloadDigest(const PersistedLocalCommit& record);

// The digest that tells whether a repeated request with one operation id is the same request.
std::string requestDigest(std::string_view repositoryId, std::string_view draftId, std::string_view sessionId,
                          std::string_view fencingToken, std::uint64_t expectedGeneration,
                          const std::optional<RevisionId>& expectedHead, const CommitMetadata& metadata);

// The record's change and action lines, checked as the writer checks them (limits, order, frames).
// They do not change with the record's state, so an outcome reuses those of its pending record.
std::string localCommitPayload(const PersistedLocalCommit& record);
// The record text, checked as the writer checks it (limits, order, frames, fork provenance);
// `payload`, when given, is `localCommitPayload(record)`.
std::string localCommitBody(const PersistedLocalCommit& record, const std::string* payload = nullptr);
// Parses and verifies a record text stored under the name `operationId`; corruption otherwise.
PersistedLocalCommit parseLocalCommit(std::string_view text, std::string_view operationId);

// Writes the record: `creating` publishes it once (fails when the name exists), otherwise the
// outcome replaces the record.
void persistLocalCommit(const std::filesystem::path& root, const PersistedLocalCommit& record, bool creating,
                        const std::string* payload = nullptr);
PersistedLocalCommit readLocalCommit(const std::filesystem::path& path);

// The revision index of one reserved revision.
struct LocalRevisionIndex {
  std::string repositoryId;
  std::string projectId;
  std::string revisionId;
  std::string operationId;

  friend bool operator==(const LocalRevisionIndex&, const LocalRevisionIndex&) = default;
};

inline constexpr std::string_view revisionIndexMagic = "VELTO-LOCAL-REVISION-INDEX-1";
inline constexpr std::uint64_t maxRevisionIndexBytes = 320;

std::filesystem::path revisionIndexDirectory(const std::filesystem::path& root);
std::string localRevisionIndexBody(const LocalRevisionIndex& index);
// Verifies an index text stored under `fileName`.
LocalRevisionIndex parseLocalRevisionIndex(std::string_view text, std::string_view fileName);
LocalRevisionIndex readLocalRevisionIndex(const std::filesystem::path& path);
// Publishes the index of a freshly reserved revision, or confirms an identical one.
void publishLocalRevisionIndex(const std::filesystem::path& root, const LocalRevisionIndex& index);
// Removes the index entry of a reserved revision whose local commit record was never published:
// nothing can make that revision any more. Failures are ignored (the entry only takes room).
void withdrawLocalRevisionIndex(const std::filesystem::path& root, std::string_view revisionId);

// Which revisions have an index, for a walk down the ancestry of a revision read before its
// first question, which asks about many revisions, most without one: the first are looked up
// one by one, and once the lookups pass what a listing of the directory costs, one listing
// answers the rest. An index is published before its revision is written, and a revision after
// its parents, so a listing taken once the walk's first revision was read names the index of
// every revision the walk can meet. A listing that cannot be taken leaves the lookups.
class RevisionIndexNames {
public:
  explicit RevisionIndexNames(std::filesystem::path root) : root_(std::move(root)) {}

  // False only when `revision` has no index.
  bool mayHave(const RevisionId& revision);

private:
  void list();

  std::filesystem::path root_;
  std::uint64_t asked_ = 0;
  std::uint64_t listAt_ = 0;  // 0: not weighed yet
  bool listed_ = false;
  std::unordered_set<RevisionId, ObjectIdHash> names_;
};

// The operation that reserved `revision`, cross-checked with its index; nothing when the
// revision has no index. `names`, when given, answers for revisions without one.
std::optional<PersistedLocalCommit> indexedLocalCommit(const std::filesystem::path& root,
                                                       std::string_view repositoryId,
                                                       std::string_view projectId, const RevisionId& revision,
                                                       RevisionIndexNames* names = nullptr);

}  // namespace velto::zofta::local_commit
