// Committing a draft exactly once: the pending record and the index of its reserved revision
// are published before the repository is touched, the outcome after it, and a repeated request
// or a status query settles a pending record from the branch instead of committing twice.

#include <velto/store/project_service.h>

#include "branch_records.h"
#include "local_commit_records.h"
#include "project_files.h"
#include "service_checks.h"
#include "working_copy_files.h"

#include <functional>

namespace velto::zofta {
namespace fs = std::filesystem;
using namespace working_copy;
using namespace service_checks;
using namespace local_commit;

namespace {

struct RecordIds {
  ProjectId project;
  BranchId branch;
  RevisionId reserved;
};

RecordIds recordIds(const PersistedLocalCommit& record) {
  const std::optional<ProjectId> project = ProjectId::parse(record.project);
  const std::optional<BranchId> branch = BranchId::parse(record.branch);
  const std::optional<RevisionId> reserved = RevisionId::parse(record.reserved);
  if (!project || !branch || !reserved) {
    throw StorageError(StorageErrorKind::Corruption, "invalid local commit UUID identity");
  }
  return {*project, *branch, *reserved};
}

void publishOutcome(const fs::path& root, const PersistedLocalCommit& record,
                    const std::function<void()>& onPersistFailure, const std::string* payload = nullptr) {
  try {
    persistLocalCommit(root, record, false, payload);
  } catch (...) {
    onPersistFailure();
    throw;
  }
}

// Whether the branch holds the reserved revision, at its head or below it.
bool reservedOnBranch(Repository& repository, const RecordIds& ids) {
  const std::optional<RevisionGraphHead> head =
      translated([&] { return repository.branchById(ids.project, ids.branch); });
  return head && head->revision && (*head->revision == ids.reserved || translated([&] {
           return repository.revisionReachableFrom(ids.project, *head->revision, ids.reserved);
         }));
}

// Settles a pending record from the branch: true when it is final afterwards, false when the
// commit has not happened and may still be made.
bool resolvePendingLocalCommit(Repository& repository, PersistedLocalCommit& record, const fs::path& root,
                               const std::function<void()>& onPersistFailure) {
  if (record.state != LocalCommitState::Pending) {
    return true;
  }
  const RecordIds ids = recordIds(record);
  if (reservedOnBranch(repository, ids)) {
    record.state = LocalCommitState::Succeeded;
  } else {
    const std::optional<RevisionGraphHead> head =
        translated([&] { return repository.branchById(ids.project, ids.branch); });
    if (head && head->revision == record.expected) {
      return false;
    }
    record.state = LocalCommitState::Rejected;
    record.rejection = head ? "conflict" : "not-found";
  }
  publishOutcome(root, record, onPersistFailure);
  return true;
}

// Makes the reserved revision on the record's branch; the record's state follows the result.
void commitReserved(Repository& repository, PersistedLocalCommit& record) {
  const RecordIds ids = recordIds(record);
  const std::optional<RevisionGraphHead> head =
      translated([&] { return repository.branchById(ids.project, ids.branch); });
  if (!head) {
    record.state = LocalCommitState::Rejected;
    record.rejection = "not-found";
    return;
  }
  try {
    repository.commitModel(ids.project, head->name, record.changes, record.metadata, record.expected, true,
                           ReservedRevision{ids.reserved, static_cast<std::int64_t>(record.committedAt)});
    record.state = LocalCommitState::Succeeded;
  } catch (const StorageError& error) {
    switch (error.kind()) {
      case StorageErrorKind::Conflict:
        record.rejection = "conflict";
        break;
      case StorageErrorKind::NotFound:
        record.rejection = "not-found";
        break;
      case StorageErrorKind::InvalidInput:
        record.rejection = "invalid-input";
        break;
      default:
        throw;  // the record stays pending; the next request settles or commits it
    }
    record.state = LocalCommitState::Rejected;
  }
}

// Whether the branch record on the disk names the reserved revision as its head. Read from the
// files, not through the repository: a repository whose commit failed may refuse reads until it
// is opened again.
bool reservedIsStoredHead(const fs::path& repositoryDirectory, const RecordIds& ids) {
  for (const StoredBranch& branch : readStoredBranches(repositoryDirectory)) {
    if (branch.branchId == ids.branch) {
      return branch.revision == ids.reserved;
    }
  }
  return false;
}

// A repository commit that failed after its head was renamed into place (the folder flush that
// confirms the rename failed) left the revision on the branch, but not surely on the disk: a
// second flush proves nothing after a failed one. The record stays pending and the draft as it
// was, and the service stops, so that nothing is built on a head that a power cut could take
// back; the next start settles the record from the branch and moves the draft. A failure that
// left the branch as it was changes nothing: the same request commits later.
void commitReservedOrStop(Repository& repository, const fs::path& repositoryDirectory,
                          PersistedLocalCommit& record, const std::function<void()>& onUnconfirmed) {
  try {
    commitReserved(repository, record);
  } catch (...) {
    bool published = true;
    try {
      published = reservedIsStoredHead(repositoryDirectory, recordIds(record));
    } catch (...) {
      // Unknown counts as published: only a restart can read the branch again.
    }
    if (published) {
      onUnconfirmed();
    }
    throw;
  }
}

// Moves the draft onto a succeeded commit's revision, unless it has moved on already.
void rebaseCommittedDraft(const fs::path& root, const PersistedLocalCommit& record,
                          const std::function<void()>& onFailure) {
  if (record.state != LocalCommitState::Succeeded) {
    return;
  }
  try {
    const fs::path draftDirectory = workingCopyDirectory(root) / record.draft;
    std::optional<StoredDraft> draft = readDraft(draftDirectory, DraftLoad::Meta);
    const std::optional<RevisionId> revision = RevisionId::parse(record.reserved);
    if (!draft || !revision) {
      return;
    }
    const WorkingCopyInfo& current = draft->info;
    if (current.projectId != record.project || current.branchId != record.branch ||
        current.baseRevision != record.expected || current.generation != record.generation ||
        current.generation == UINT64_MAX) {
      return;
    }
    WorkingCopyInfo next = current;
    next.baseRevision = revision;
    next.changes.clear();
    next.events.clear();
    next.eventCount = 0;
    next.dirty = false;
    next.lastSaveFingerprint.reset();
    next.historyRevisionId.reset();
    next.historyActionPosition.reset();
    next.historyArchiveOperationId.reset();
    next.draftActionPosition.reset();
    next.forkRevisionId.reset();
    next.forkActionPosition.reset();
    next.forkOperationId.reset();
    next.historyOperationId.reset();
    next.historySourceGeneration.reset();
    next.generation = current.generation + 1;
    DraftUpdate update;
    update.changes = std::vector<ModelChange>{};
    update.resetJournal = true;
    prepareDraftUpdate(*draft, update);
    updateDraft(draftDirectory, *draft, next, update);
  } catch (...) {
    onFailure();
    throw;
  }
}

}  // namespace

LocalCommitInfo ProjectService::commitWorkingCopy(std::string_view operationId, std::string_view draftId,
                                                  std::string_view sessionId, std::string_view fencingToken,
                                                  std::uint64_t expectedGeneration,
                                                  const std::optional<RevisionId>& expectedHead,
                                                  const CommitMetadata& metadata) {
  translated([&] { validateCommitMetadata(metadata); });
  requireArguments(
      validUuidV7(operationId) && validUuidV7(draftId) && validUuidV7(sessionId) && validUuidV7(fencingToken),
      "invalid local commit operation identity");
  const fs::path recordPath = localCommitDirectory(root_) / std::string(operationId);
  requirePrivateRepository("local Commit requires a private repository");
  const std::string project = project_files::entryExists(recordPath)
                                  ? readLocalCommit(recordPath).project
                                  : loadDraft(root_, draftId, DraftLoad::Meta).info.projectId;
  const std::string digest = requestDigest(repositoryId_, draftId, sessionId, fencingToken,
                                           expectedGeneration, expectedHead, metadata);
  const std::function<void()> uncertain = [this] { markUncertain(); };
  // What the action path needs of the record once it is settled, without its changes and actions.
  PersistedLocalCommit settled;
  LocalCommitInfo committed = withRepository(project, [&](Repository& repository) -> LocalCommitInfo {
    const std::shared_ptr<std::mutex> mutex = draftLock(draftId);
    const std::lock_guard draftGuard(*mutex);
    requirePrivateRepository("not a private repository");
    PersistedLocalCommit record;
    std::optional<std::string> payload;
    if (project_files::entryExists(recordPath)) {
      record = readLocalCommit(recordPath);
      // A repeated request is answered from its record, whatever the draft did since.
      conflictUnless(
          record.repository == repositoryId_ && record.draft == draftId && record.requestDigest == digest,
          "local Commit UUIDv7 reused with a different request");
    } else {
      StoredDraft draft = loadDraft(root_, draftId, DraftLoad::Events);
      WorkingCopyInfo& info = draft.info;
      conflictUnless(info.projectId == project && info.baseRevision == expectedHead &&
                         info.leaseSessionId == sessionId && info.fencingToken == fencingToken &&
                         workingCopyLeaseLive(info) && info.generation == expectedGeneration,
                     "local Commit draft/base/lease/generation changed");
      conflictUnless(!info.draftActionPosition || *info.draftActionPosition >= info.eventCount,
                     "redo actions remain: return to journal tip before Commit");
      requireArguments(info.dirty && !info.changes.empty(), "local Commit requires a saved dirty candidate");
      requireArguments(ProjectId::parse(project).has_value() && BranchId::parse(info.branchId).has_value(),
                       "local Commit requires UUIDv7 project and branch");
      record.operationId = std::string(operationId);
      record.repository = repositoryId_;
      record.project = project;
      record.branch = info.branchId;
      record.draft = std::string(draftId);
      record.expected = expectedHead;
      record.reserved = UuidV7::generate().toString();
      record.generation = expectedGeneration;
      record.forkRevision = info.forkRevisionId;
      record.forkPosition = info.forkActionPosition;
      record.forkOperation = info.forkOperationId;
      record.requestDigest = digest;
      record.changes = std::move(info.changes);
      record.actions = std::move(info.events);
      record.metadata = metadata;
      record.committedAt = wallClockMs();
      record.payloadDigest = payloadDigest(record);
      try {
        publishLocalRevisionIndex(root_, {repositoryId_, project, record.reserved, record.operationId});
        payload = localCommitPayload(record);
        persistLocalCommit(root_, record, true, &*payload);
      } catch (...) {
        markUncertain();
        // Refused before the record was published (a full disk): the reservation is dead.
        if (!project_files::entryExists(recordPath)) {
          withdrawLocalRevisionIndex(root_, record.reserved);
        }
        throw;
      }
    }
    if (!resolvePendingLocalCommit(repository, record, root_, uncertain)) {
      commitReservedOrStop(repository, projectsRoot_ / project / "repository", record, uncertain);
      publishOutcome(root_, record, uncertain, payload ? &*payload : nullptr);
    }
    rebaseCommittedDraft(root_, record, uncertain);
    settled.operationId = record.operationId;
    settled.reserved = record.reserved;
    settled.state = record.state;
    settled.forkRevision = record.forkRevision;
    settled.forkPosition = record.forkPosition;
    settled.forkOperation = record.forkOperation;
    return localCommitInfo(record);
  });
  if (committed.state == LocalCommitState::Succeeded) {
    if (const std::optional<RevisionId> revision = RevisionId::parse(committed.revision)) {
      rememberCommittedLink(project, *revision, &settled);
    }
  }
  return committed;
}

LocalCommitInfo ProjectService::localCommitStatus(std::string_view operationId) {
  requireArguments(validUuidV7(operationId), "invalid local Commit operation ID");
  const fs::path recordPath = localCommitDirectory(root_) / std::string(operationId);
  checkHealthy();
  if (!project_files::entryExists(recordPath)) {
    throw ProjectError(ProjectErrorKind::NotFound, "local Commit operation not found");
  }
  const std::string project = readLocalCommit(recordPath).project;
  const std::function<void()> uncertain = [this] { markUncertain(); };
  return withRepository(project, [&](Repository& repository) -> LocalCommitInfo {
    checkHealthy();
    PersistedLocalCommit record = readLocalCommit(recordPath);
    conflictUnless(record.repository == repositoryId_, "local Commit belongs to another repository");
    const std::shared_ptr<std::mutex> mutex = draftLock(record.draft);
    const std::lock_guard draftGuard(*mutex);
    resolvePendingLocalCommit(repository, record, root_, uncertain);
    rebaseCommittedDraft(root_, record, uncertain);
    return localCommitInfo(record);
  });
}

LocalCommitActionArchive ProjectService::localCommitActionHistory(std::string_view operationId) {
  const LocalCommitInfo info = localCommitStatus(operationId);
  conflictUnless(info.state == LocalCommitState::Succeeded,
                 "actions are available only for a succeeded local Commit");
  PersistedLocalCommit record = readLocalCommit(localCommitDirectory(root_) / std::string(operationId));
  conflictUnless(record.state == LocalCommitState::Succeeded && record.repository == repositoryId_ &&
                     record.operationId == info.operationId && record.reserved == info.revision,
                 "local Commit history changed during reconciliation");
  LocalCommitActionArchive archive;
  static_cast<LocalCommitInfo&>(archive) = localCommitInfo(record);
  archive.committedAt = record.committedAt;
  archive.actions = std::move(record.actions);
  return archive;
}

}  // namespace velto::zofta
