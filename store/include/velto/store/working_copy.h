#pragma once

// Working copies ("drafts"): the private writable state of one branch of one project, as the
// project service returns it. A draft is a directory under "working-copies" whose one
// authoritative file, "meta", names its candidate change set and its edit-event journal.

#include <velto/store/history_types.h>
#include <velto/store/object_id.h>
#include <velto/store/storage_error.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velto::zofta {

// One journalled edit transaction: its UUIDv7 text and the whole "VELE" frame as received.
struct WorkingCopyEvent {
  std::string eventId;
  Bytes frame;

  friend bool operator==(const WorkingCopyEvent&, const WorkingCopyEvent&) = default;
};

struct WorkingCopyInfo {
  std::string draftId;
  std::string projectId;
  std::string branchId;
  std::optional<RevisionId> baseRevision;  // absent for an unborn branch
  std::string sessionId;                   // the session that created the draft
  std::uint64_t generation = 0;            // raised by every accepted save
  bool dirty = false;                      // the candidate holds at least one change
  std::vector<ModelChange> changes;        // filled by loads that read the candidate
  std::vector<WorkingCopyEvent> events;    // filled by full loads and by event saves
  std::uint64_t eventCount = 0;
  std::optional<std::string> lastSaveFingerprint;
  std::optional<std::string> historyRevisionId;
  std::optional<std::uint64_t> historyActionPosition;
  std::optional<std::string> historyArchiveOperationId;
  std::optional<std::uint64_t> draftActionPosition;
  std::optional<std::string> forkRevisionId;
  std::optional<std::uint64_t> forkActionPosition;
  std::optional<std::string> forkOperationId;
  std::optional<std::string> historyOperationId;
  std::optional<std::uint64_t> historySourceGeneration;
  std::optional<std::string> leaseSessionId;
  std::optional<std::string> fencingToken;
  std::uint64_t leaseExpiresAtMs = 0;  // 0 without a lease

  friend bool operator==(const WorkingCopyInfo&, const WorkingCopyInfo&) = default;
};

// What an acquisition hands the writer.
struct WorkingCopyLease {
  std::string token;
  std::uint64_t expiresAtMs = 0;
  std::uint64_t generation = 0;

  friend bool operator==(const WorkingCopyLease&, const WorkingCopyLease&) = default;
};

struct WorkingCopyPage {
  std::vector<WorkingCopyInfo> workingCopies;  // metadata only, ascending draft id
  std::optional<std::string> nextCursor;       // the last id, when more entries follow
};

// The limits of a draft.
inline constexpr std::uint64_t maxDraftChanges = 20000;
inline constexpr std::uint64_t maxDraftEvents = 4096;
inline constexpr std::uint64_t maxDraftFileBytes = 8388608;
inline constexpr std::uint64_t maxDraftMetaBytes = 4096;
inline constexpr std::size_t maxSaveBatchEvents = 128;
inline constexpr std::uint32_t maxLeaseSeconds = 120;

// The lower-case hexadecimal SHA-256 fingerprint of one save batch: the changes in key order
// (each key, encoded record length or 0, record) and the events in the given order (length,
// frame). `ProjectError` invalid "duplicate key in event save" for two changes of one key.
std::string saveBatchFingerprint(const std::vector<ModelChange>& changes,
                                 const std::vector<WorkingCopyEvent>& events);

// The candidate after one save: the last change of a key wins, a removal stays as an entry
// without record, ascending by key. `StorageError` limit exceeded over 20,000 entries.
std::vector<ModelChange> mergedCandidate(const std::vector<ModelChange>& candidate,
                                         const std::vector<ModelChange>& changes);
// The same merge, moving the records of `candidate` instead of copying them.
std::vector<ModelChange> mergedCandidate(std::vector<ModelChange>&& candidate,
                                         const std::vector<ModelChange>& changes);

}  // namespace velto::zofta
