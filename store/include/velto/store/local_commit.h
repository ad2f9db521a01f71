#pragma once

// Local commits: a draft turned into exactly one revision of its branch under an operation id
// the client chose. Each operation is one durable record under "local-commits", written pending
// before the repository is touched and rewritten once with its outcome; it is never deleted.

#include <velto/store/history_types.h>
#include <velto/store/object_id.h>
#include <velto/store/revision_record.h>
#include <velto/store/working_copy.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velto::zofta {

enum class LocalCommitState : std::uint32_t {
  Pending = 0,
  Succeeded = 1,
  Rejected = 2,
};

// The outcome of one operation as the service returns it.
struct LocalCommitInfo {
  std::string operationId;
  std::string repository;
  std::string project;
  std::string branch;
  std::string draft;
  std::optional<RevisionId> expected;
  std::string revision;  // reserved for the commit; the new revision once succeeded
  std::uint64_t generation = 0;
  std::optional<std::string> forkRevision;
  std::optional<std::uint64_t> forkPosition;
  std::optional<std::string> forkOperation;
  std::string payloadDigest;
  LocalCommitState state = LocalCommitState::Pending;
  std::string rejection;  // "conflict", "invalid-input", "not-found" or empty

  friend bool operator==(const LocalCommitInfo&, const LocalCommitInfo&) = default;
};

// A succeeded operation's outcome with the edit events it archived, in journal order.
struct LocalCommitActionArchive : LocalCommitInfo {
  std::uint64_t committedAt = 0;
  std::vector<WorkingCopyEvent> actions;

  friend bool operator==(const LocalCommitActionArchive&, const LocalCommitActionArchive&) = default;
};

// One record in memory.
struct PersistedLocalCommit {
  std::string operationId;
  std::string repository;
  std::string project;
  std::string branch;
  std::string draft;
  std::optional<RevisionId> expected;
  std::string reserved;
  std::uint64_t generation = 0;
  std::optional<std::string> forkRevision;
  std::optional<std::uint64_t> forkPosition;
  std::optional<std::string> forkOperation;
  std::string payloadDigest;
  LocalCommitState state = LocalCommitState::Pending;
  std::string rejection;
  std::string requestDigest;
  std::vector<ModelChange> changes;       // strictly ascending by key
  std::vector<WorkingCopyEvent> actions;  // the draft's journal events
  CommitMetadata metadata;
  std::uint64_t committedAt = 0;  // milliseconds since the epoch, never 0

  friend bool operator==(const PersistedLocalCommit&, const PersistedLocalCommit&) = default;
};

LocalCommitInfo localCommitInfo(const PersistedLocalCommit& record);

// The lower-case hexadecimal SHA-256 of the bytes of `text`.
std::string localDigest(std::string_view text);

}  // namespace velto::zofta
