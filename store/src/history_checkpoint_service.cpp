// History navigation of drafts: checkpoint plans over a draft's base, their publication and the
// verified action navigations, each published once per operation id with the receipt that lets
// a client that lost the reply read the draft as it stood before; and the witness that a
// revision's archived actions belong to it.

#include <velto/store/hydraulic_network_persistence.h>
#include <velto/store/project_service.h>

#include "history_support.h"
#include "local_commit_records.h"
#include "service_checks.h"
#include "working_copy_files.h"

#include <algorithm>
#include <map>
#include <set>

namespace velto::zofta {
namespace fs = std::filesystem;
using namespace working_copy;
using namespace service_checks;

namespace {

void corruptUnless(bool ok, const char* message) {
  if (!ok) {
    throw StorageError(StorageErrorKind::Corruption, message);
  }
}

bool keysDistinct(const std::vector<ModelChange>& changes) {
  // Overlays come sorted by key: one pass over them decides, without a set of 10,000 keys.
  if (std::adjacent_find(changes.begin(), changes.end(),
                         [](const ModelChange& left, const ModelChange& right) {
                           return !(left.key < right.key);
                         }) == changes.end()) {
    return true;
  }
  std::vector<ModelKey> keys;
  keys.reserve(changes.size());
  for (const ModelChange& change : changes) {
    keys.push_back(change.key);
  }
  std::sort(keys.begin(), keys.end());
  return std::adjacent_find(keys.begin(), keys.end()) == keys.end();
}

bool sameRecord(const std::optional<ModelRecord>& left, const std::optional<ModelRecord>& right) {
  if (!left || !right) {
    return !left && !right;
  }
  return encodeModelRecord(*left) == encodeModelRecord(*right);
}

bool leaseHeld(const ProjectService& service, const WorkingCopyInfo& info, std::string_view sessionId,
               std::string_view fencingToken) {
  return info.leaseSessionId == sessionId && info.fencingToken == fencingToken &&
         service.workingCopyLeaseLive(info);
}

// The receipt of a navigation from `sourceGeneration` under `operationId` is the draft's latest.
bool receiptCurrent(const WorkingCopyInfo& info, std::string_view operationId,
                    std::uint64_t sourceGeneration) {
  return info.historyOperationId == operationId && info.historySourceGeneration == sourceGeneration &&
         sourceGeneration != UINT64_MAX && info.generation == sourceGeneration + 1;
}

// The draft's branch as the repository has it now.
std::optional<RevisionGraphHead> draftBranch(Repository& repository, const WorkingCopyInfo& info,
                                             const char* unparsable) {
  const std::optional<ProjectId> project = ProjectId::parse(info.projectId);
  const std::optional<BranchId> branch = BranchId::parse(info.branchId);
  requireArguments(project && branch, unparsable);
  return translated([&] { return repository.branchById(*project, *branch); });
}

// Runs `fn(repository, draft)` inside the draft's project repository operation with the draft's
// mutex held and the draft loaded with its candidate: the project's mutex first, the draft's
// second. A draft recreated in another project between the two reads is refused. The read takes
// the kept state out of memory as a save's does, so that a publication writes only the records
// it changes; it goes back when `fn` publishes nothing.
template <typename Fn>
auto underDraftLock(ProjectService& service, std::string_view draftId, Fn&& fn) {
  const std::string project = loadDraft(service.root(), draftId, DraftLoad::Meta).info.projectId;
  return service.withRepository(project, [&](Repository& repository) {
    const std::shared_ptr<std::mutex> mutex = service.draftLock(draftId);
    const std::lock_guard guard(*mutex);
    std::vector<std::string> eventIds;
    StoredDraft draft = loadDraftForSave(service.root(), draftId, eventIds);
    const TakenDraftReturn giveBack{service.root(), draft};
    conflictUnless(draft.info.projectId == project, "working copy changed project during history navigation");
    return fn(repository, draft);
  });
}

// The sorted keys whose records differ between two candidates sorted by key: those of either
// that the other lacks or holds otherwise.
std::vector<ModelKey> changedCandidateKeys(const std::vector<ModelChange>& before,
                                           const std::vector<ModelChange>& after) {
  std::vector<ModelKey> keys;
  auto was = before.begin();
  auto now = after.begin();
  while (was != before.end() || now != after.end()) {
    if (now == after.end() || (was != before.end() && was->key < now->key)) {
      keys.push_back((was++)->key);
    } else if (was == before.end() || now->key < was->key) {
      keys.push_back((now++)->key);
    } else {
      if (was->record != now->record) {
        keys.push_back(now->key);
      }
      ++was;
      ++now;
    }
  }
  return keys;
}

// The records of the new candidate `after`: the taken candidate's own (`before`, moved from) where
// `changed`, the keys whose records differ, leaves them as they were; copies of `after`'s elsewhere.
std::vector<ModelChange> recycledRecords(std::vector<ModelChange>& before,
                                         const std::vector<ModelChange>& after,
                                         const std::vector<ModelKey>& changed) {
  std::vector<ModelChange> records;
  records.reserve(after.size());
  auto was = before.begin();
  auto nextChanged = changed.begin();
  for (const ModelChange& change : after) {
    while (was != before.end() && was->key < change.key) {
      ++was;
    }
    while (nextChanged != changed.end() && *nextChanged < change.key) {
      ++nextChanged;
    }
    const bool same = was != before.end() && was->key == change.key &&
                      (nextChanged == changed.end() || *nextChanged != change.key);
    records.push_back(same ? std::move(*was) : change);
  }
  return records;
}

// The draft's fields without its records, which stay with it.
WorkingCopyInfo draftFields(StoredDraft& draft) {
  std::vector<ModelChange> records = std::move(draft.info.changes);
  draft.info.changes.clear();
  std::optional<WorkingCopyInfo> fields;
  try {
    fields = draft.info;
  } catch (...) {
    draft.info.changes = std::move(records);
    throw;
  }
  draft.info.changes = std::move(records);
  return std::move(*fields);
}

// Publishes `next` with `overlay` as its candidate; an unconfirmed publication leaves the service
// uncertain.
WorkingCopyInfo publishOverlay(ProjectService& service, StoredDraft& draft, WorkingCopyInfo next,
                               const std::vector<ModelChange>& overlay) {
  next.changes = overlay;
  const auto byKey = [](const ModelChange& left, const ModelChange& right) { return left.key < right.key; };
  if (!std::is_sorted(next.changes.begin(), next.changes.end(), byKey)) {
    std::sort(next.changes.begin(), next.changes.end(), byKey);
  }
  next.dirty = !next.changes.empty();
  next.events.clear();
  DraftUpdate update;
  if (draft.taken) {
    // Only the records the step changes are encoded again; the kept candidate's bytes stay, and so
    // do its records, moved out of the taken state: that state can no longer go back to the cache.
    update.changedKeys = changedCandidateKeys(draft.info.changes, next.changes);
    update.changes = recycledRecords(draft.info.changes, next.changes, *update.changedKeys);
  } else {
    update.changes = next.changes;
  }
  try {
    prepareDraftUpdate(draft, update);
  } catch (...) {
    draft.taken.reset();
    throw;
  }
  try {
    updateDraft(workingCopyDirectory(service.root()) / next.draftId, draft, next, update);
  } catch (...) {
    draft.taken.reset();
    service.markUncertain();
    throw;
  }
  return next;
}

// The overlay that shows `target` over the draft's base, which must be the branch HEAD.
HistoryCheckpointPlan buildHistoryCheckpointPlan(Repository& repository, const WorkingCopyInfo& draft,
                                                 const RevisionId& target) {
  const std::optional<ProjectId> project = ProjectId::parse(draft.projectId);
  const std::optional<BranchId> branch = BranchId::parse(draft.branchId);
  requireArguments(project && branch, "history checkpoint requires UUIDv7 project and branch");
  const std::optional<RevisionGraphHead> head =
      translated([&] { return repository.branchById(*project, *branch); });
  conflictUnless(head && head->revision && draft.baseRevision == head->revision,
                 "history draft is not based on the current branch HEAD");
  // Only its refusal matters: a target off the first-parent line fails here.
  translated([&] { return repository.history(*project, head->name, 1, target); });
  HistoryCheckpointPlan plan{draft.draftId,
                             draft.projectId,
                             draft.branchId,
                             target.toString(),
                             head->revision,
                             draft.generation,
                             {}};
  if (target == *head->revision) {
    return plan;
  }
  std::vector<Difference> differences;
  try {
    differences = repository.diffRevisions(*project, *head->revision, target, maxCheckpointChanges);
  } catch (const StorageError& error) {
    if (error.kind() == StorageErrorKind::LimitExceeded) {
      throw StorageError(StorageErrorKind::LimitExceeded, "history checkpoint exceeds draft overlay budget");
    }
    rethrowTranslated(error);
  }
  std::sort(differences.begin(), differences.end(),
            [](const Difference& left, const Difference& right) { return left.key < right.key; });
  // The differences name the target's value objects: loading them by hash spares a tree lookup
  // per key.
  const ObjectReader reader = repository.objectLoader();
  plan.changes.reserve(differences.size());
  for (const Difference& difference : differences) {
    std::optional<ModelRecord> record;
    if (difference.after) {
      std::optional<Bytes> object = reader(*difference.after);
      corruptUnless(object.has_value(), "missing model object of a checkpoint difference");
      record = detail::modelValue(std::move(*object), "invalid model object envelope");
    }
    plan.changes.push_back(ModelChange{difference.key, std::move(record)});
  }
  return plan;
}

std::vector<ModelKey> networkRootKeys(const hydraulic::RevisionRecords& snapshot) {
  corruptUnless(snapshot.size() <= maxWitnessRecords, "history snapshot exceeds bounded root scan");
  std::vector<ModelKey> keys;
  for (const auto& [key, record] : snapshot) {
    if (record.kind == networkRootKind) {
      keys.push_back(key);
    }
  }
  return keys;
}

// Fills the native delta and the root keys of a witness whose archive fields are filled, or
// refuses an archive that does not reproduce the revision.
void witnessNativeDelta(Repository& repository, const ProjectId& project, const RevisionId& revision,
                        const PersistedLocalCommit& record, RevisionNativeActionWitness& witness) {
  // One scan of each revision, kept: the proof that follows reads the same networks at both, and
  // a draft on the revision reads its base from them. A revision with a parent is kept from the
  // parent's records and the delta read below, without a scan of its own.
  const auto scan = [&](const RevisionId& at) {
    return translated([&] { return hydraulic::keptRevisionRecords(repository, project, at); });
  };
  std::shared_ptr<const hydraulic::RevisionRecords> parentSnapshot;
  std::set<ModelKey> delta;
  if (witness.parentRevision) {
    parentSnapshot = scan(*witness.parentRevision);
    const std::vector<Difference> differences = translated([&] {
      return repository.diffRevisions(project, *witness.parentRevision, revision, maxWitnessRecords);
    });
    for (const Difference& difference : differences) {
      delta.insert(difference.key);
    }
  }
  std::shared_ptr<const hydraulic::RevisionRecords> revisionSnapshot;
  if (!witness.parentRevision) {
    revisionSnapshot = scan(revision);
    corruptUnless(revisionSnapshot->size() <= maxWitnessRecords,
                  "initial archived native revision exceeds witness bound");
    for (const auto& entry : *revisionSnapshot) {
      delta.insert(entry.first);
    }
  }
  std::map<ModelKey, const ModelChange*> archived;
  for (const ModelChange& change : record.changes) {
    archived.emplace(change.key, &change);
  }
  const auto atRevision = [&](const ModelKey& key) {
    return translated([&] { return repository.getModelAtRevision(project, revision, key); });
  };
  for (const ModelKey& key : delta) {
    const auto found = archived.find(key);
    corruptUnless(found != archived.end(), "archived Commit omits an actual native revision delta key");
    std::optional<ModelRecord> stored = atRevision(key);
    corruptUnless(sameRecord(stored, found->second->record),
                  "published native revision bytes disagree with archived Commit candidate");
    witness.nativeKeys.push_back(key);
    witness.nativeChanges.push_back(ModelChange{key, std::move(stored)});
  }
  if (parentSnapshot) {
    revisionSnapshot = translated([&] {
      return hydraulic::keptRevisionRecordsAfter(repository, project, revision, *parentSnapshot,
                                                 witness.nativeChanges);
    });
  }
  std::set<ModelKey> roots;
  for (const ModelKey& key : networkRootKeys(*revisionSnapshot)) {
    roots.insert(key);
  }
  if (parentSnapshot) {
    for (const ModelKey& key : networkRootKeys(*parentSnapshot)) {
      roots.insert(key);
    }
  }
  witness.rootKeys.assign(roots.begin(), roots.end());
  for (const auto& [key, change] : archived) {
    if (delta.count(key) == 0) {
      corruptUnless(sameRecord(atRevision(key), change->record),
                    "archived no-op candidate does not match immutable revision");
    }
  }
}

}  // namespace

HistoryCheckpointPlan ProjectService::planHistoryCheckpoint(std::string_view draftId,
                                                            const RevisionId& target,
                                                            std::uint64_t expectedGeneration) {
  requireArguments(validUuidV7(draftId), "invalid history checkpoint draft UUIDv7");
  requirePrivateRepository("history checkpoint requires a private repository");
  return underDraftLock(*this, draftId, [&](Repository& repository, StoredDraft& draft) {
    conflictUnless(draft.info.generation == expectedGeneration,
                   "history draft changed; request a fresh checkpoint plan");
    return buildHistoryCheckpointPlan(repository, draft.info, target);
  });
}

WorkingCopyInfo ProjectService::navigateHistoryCheckpoint(
    std::string_view operationId, std::string_view draftId, std::string_view sessionId,
    std::string_view fencingToken, std::uint64_t expectedGeneration, const RevisionId& expectedHead,
    const RevisionId& target) {
  requireArguments(
      validUuidV7(operationId) && validUuidV7(draftId) && validUuidV7(sessionId) && validUuidV7(fencingToken),
      "invalid history navigation identity");
  requirePrivateRepository("history navigation requires a private repository");
  return underDraftLock(*this, draftId, [&](Repository& repository, StoredDraft& draft) -> WorkingCopyInfo {
    const WorkingCopyInfo& current = draft.info;
    conflictUnless(leaseHeld(*this, current, sessionId, fencingToken),
                   "history navigation requires the current draft lease");
    const std::optional<RevisionGraphHead> head =
        draftBranch(repository, current, "history checkpoint requires UUIDv7 project and branch");
    conflictUnless(head && head->revision == expectedHead && current.baseRevision == expectedHead,
                   "branch HEAD changed before history navigation");
    if (current.historyOperationId == operationId) {
      conflictUnless(current.historyRevisionId == target.toString() && !current.historyActionPosition &&
                         !current.historyArchiveOperationId &&
                         receiptCurrent(current, operationId, expectedGeneration),
                     "history navigation operation reused with different arguments");
      return current;
    }
    conflictUnless(current.generation == expectedGeneration && expectedGeneration != UINT64_MAX,
                   "history navigation draft generation changed");
    conflictUnless(current.eventCount == 0, "checkpoint navigation requires an empty draft MODEL journal");
    const HistoryCheckpointPlan plan = buildHistoryCheckpointPlan(repository, current, target);
    WorkingCopyInfo next = draftFields(draft);
    next.lastSaveFingerprint.reset();
    next.historyRevisionId = plan.targetRevisionId;
    next.historyActionPosition.reset();
    next.historyArchiveOperationId.reset();
    next.historyOperationId = std::string(operationId);
    next.historySourceGeneration = expectedGeneration;
    next.generation = expectedGeneration + 1;
    return publishOverlay(*this, draft, std::move(next), plan.changes);
  });
}

WorkingCopyInfo ProjectService::historyNavigationSource(std::string_view draftId,
                                                        std::string_view operationId,
                                                        std::uint64_t sourceGeneration) const {
  requireArguments(validUuidV7(draftId) && validUuidV7(operationId), "invalid history recovery identity");
  const std::shared_ptr<std::mutex> mutex = draftLock(draftId);
  const std::lock_guard guard(*mutex);
  checkHealthy();
  const StoredDraft draft = loadDraft(root_, draftId, DraftLoad::Meta);
  conflictUnless(receiptCurrent(draft.info, operationId, sourceGeneration),
                 "history navigation recovery receipt is no longer current");
  WorkingCopyInfo result = draft.info;
  result.generation = sourceGeneration;
  result.changes.clear();
  const DraftFiles& files = draft.files;
  if (files.historySourceCandidate != "-") {
    const std::optional<Bytes> bytes =
        readPrefix(workingCopyDirectory(root_) / std::string(draftId) / files.historySourceCandidate,
                   files.historySourceCandidateBytes);
    corruptUnless(bytes.has_value(), "missing retained history source candidate");
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    corruptUnless(localDigest(text) == files.historySourceCandidateDigest,
                  "history source candidate checksum mismatch");
    result.changes = decodeCandidate(*bytes, files.historySourceCandidateCount);
  }
  result.dirty = !result.changes.empty();
  return result;
}

WorkingCopyInfo ProjectService::publishVerifiedHistoryActionNavigation(
    std::string_view operationId, std::string_view draftId, std::string_view sessionId,
    std::string_view fencingToken, std::uint64_t expectedGeneration, const RevisionId& expectedHead,
    const RevisionId& target, std::string_view archiveOperationId, std::uint64_t actionPosition,
    const std::vector<ModelChange>& overlay) {
  requireArguments(validUuidV7(operationId) && validUuidV7(draftId) && validUuidV7(sessionId) &&
                       validUuidV7(fencingToken) && validUuidV7(archiveOperationId) &&
                       actionPosition <= maxNavigationActionPosition &&
                       overlay.size() <= maxCheckpointChanges,
                   "invalid verified history action publication request");
  requirePrivateRepository("history action publication requires a private repository");
  return underDraftLock(*this, draftId, [&](Repository& repository, StoredDraft& draft) -> WorkingCopyInfo {
    const WorkingCopyInfo& current = draft.info;
    conflictUnless(leaseHeld(*this, current, sessionId, fencingToken),
                   "history action navigation requires the current draft lease");
    const std::optional<RevisionGraphHead> head =
        draftBranch(repository, current, "invalid history action project or branch");
    conflictUnless(head && head->revision == expectedHead && current.baseRevision == expectedHead,
                   "branch HEAD changed before history action navigation");
    if (current.historyOperationId == operationId) {
      conflictUnless(current.historyRevisionId == target.toString() &&
                         current.historyActionPosition == actionPosition &&
                         current.historyArchiveOperationId == archiveOperationId &&
                         receiptCurrent(current, operationId, expectedGeneration),
                     "history action navigation ID reused with different arguments");
      return current;
    }
    conflictUnless(current.generation == expectedGeneration && expectedGeneration != UINT64_MAX,
                   "history action draft generation changed");
    const bool forked = current.forkRevisionId && current.forkActionPosition && current.forkOperationId;
    const bool navigated = current.historyRevisionId.has_value();
    bool boundary = false;
    if (current.eventCount == 0) {
      // A candidate of the draft's own that no navigation produced would be lost.
      boundary = !current.dirty || navigated;
    } else {
      boundary = current.draftActionPosition == std::uint64_t{0} &&
                 ((!current.dirty && current.changes.empty()) || navigated || forked);
    }
    conflictUnless(boundary, "history action navigation requires a clean suspended draft boundary");
    const std::optional<PersistedLocalCommit> archive =
        local_commit::indexedLocalCommit(root_, repositoryId_, current.projectId, target);
    conflictUnless(archive && archive->state == LocalCommitState::Succeeded &&
                       archive->operationId == archiveOperationId && archive->branch == current.branchId &&
                       !archive->actions.empty() && archive->actions.size() >= actionPosition,
                   "history action coordinate does not match a succeeded Commit archive");
    buildHistoryCheckpointPlan(repository, current, target);
    requireArguments(keysDistinct(overlay), "duplicate key in verified history action overlay");
    WorkingCopyInfo next = draftFields(draft);
    if (current.eventCount == 0) {
      next.lastSaveFingerprint.reset();
    }
    next.historyRevisionId = target.toString();
    next.historyActionPosition = actionPosition;
    next.historyArchiveOperationId = std::string(archiveOperationId);
    next.historyOperationId = std::string(operationId);
    next.historySourceGeneration = expectedGeneration;
    next.generation = expectedGeneration + 1;
    return publishOverlay(*this, draft, std::move(next), overlay);
  });
}

WorkingCopyInfo ProjectService::publishVerifiedDraftActionNavigation(
    std::string_view operationId, std::string_view draftId, std::string_view sessionId,
    std::string_view fencingToken, std::uint64_t expectedGeneration,
    const std::optional<RevisionId>& expectedHead, std::uint64_t actionPosition,
    const std::vector<ModelChange>& overlay) {
  requireArguments(validUuidV7(operationId) && validUuidV7(draftId) && validUuidV7(sessionId) &&
                       validUuidV7(fencingToken) && actionPosition <= maxNavigationActionPosition &&
                       overlay.size() <= maxCheckpointChanges,
                   "invalid draft action navigation request");
  requirePrivateRepository("draft action navigation requires a private repository");
  return underDraftLock(*this, draftId, [&](Repository& repository, StoredDraft& draft) -> WorkingCopyInfo {
    const WorkingCopyInfo& current = draft.info;
    conflictUnless(leaseHeld(*this, current, sessionId, fencingToken),
                   "draft action navigation requires the current lease");
    const std::optional<RevisionGraphHead> head =
        draftBranch(repository, current, "invalid draft action project or branch");
    conflictUnless(head && head->revision == expectedHead && current.baseRevision == expectedHead,
                   "draft branch HEAD changed during action navigation");
    if (current.historyOperationId == operationId) {
      conflictUnless(current.draftActionPosition == actionPosition && !current.historyRevisionId &&
                         !current.historyActionPosition &&
                         receiptCurrent(current, operationId, expectedGeneration),
                     "draft action operation reused with different arguments");
      return current;
    }
    conflictUnless(current.generation == expectedGeneration && expectedGeneration != UINT64_MAX,
                   "draft action generation changed");
    conflictUnless(current.eventCount >= 1 && current.eventCount >= actionPosition,
                   "draft action navigation requires a retained MODEL journal");
    if (current.historyRevisionId) {
      conflictUnless(
          current.draftActionPosition == std::uint64_t{0} && current.historyActionPosition && expectedHead,
          "draft journal must be suspended before resuming");
      const bool forkedHere = current.forkRevisionId == current.historyRevisionId &&
                              current.forkActionPosition == current.historyActionPosition &&
                              current.forkOperationId == current.historyArchiveOperationId;
      if (!forkedHere) {
        conflictUnless(*current.historyRevisionId == expectedHead->toString(),
                       "draft journal cannot resume from an unrelated archived checkpoint");
        const std::optional<PersistedLocalCommit> archive =
            local_commit::indexedLocalCommit(root_, repositoryId_, current.projectId, *expectedHead);
        conflictUnless(archive && archive->state == LocalCommitState::Succeeded &&
                           current.historyArchiveOperationId == archive->operationId &&
                           !archive->actions.empty() &&
                           *current.historyActionPosition + 1 >= archive->actions.size(),
                       "draft journal can resume only adjacent to its committed HEAD");
      }
    }
    requireArguments(keysDistinct(overlay), "duplicate verified draft action overlay key");
    WorkingCopyInfo next = draftFields(draft);
    next.draftActionPosition = actionPosition;
    next.historyRevisionId.reset();
    next.historyActionPosition.reset();
    next.historyArchiveOperationId.reset();
    next.historyOperationId = std::string(operationId);
    next.historySourceGeneration = expectedGeneration;
    next.generation = expectedGeneration + 1;
    return publishOverlay(*this, draft, std::move(next), overlay);
  });
}

RevisionNativeActionWitness ProjectService::verifiedRevisionNativeActionWitness(std::string_view projectId,
                                                                                std::string_view branch,
                                                                                const RevisionId& revision) {
  requireArguments(ProjectId::parse(projectId).has_value() && validBranchName(branch),
                   "invalid project or branch for revision history witness");
  history(projectId, branch, 1, revision);
  const auto lookUp = [&] {
    return local_commit::indexedLocalCommit(root_, repositoryId_, projectId, revision);
  };
  std::optional<PersistedLocalCommit> record = lookUp();
  conflictUnless(record.has_value(), "checkpoint has no indexed local action archive");
  if (record->state == LocalCommitState::Pending) {
    conflictUnless(localCommitStatus(record->operationId).state == LocalCommitState::Succeeded,
                   "indexed local Commit has not completed");
    record = lookUp();
  }
  corruptUnless(record && record->state == LocalCommitState::Succeeded && record->project == projectId &&
                    record->reserved == revision.toString(),
                "published revision does not match its archived local Commit");
  const RevisionGraphRevision published = this->revision(projectId, revision);
  corruptUnless(published.parents.size() <= 1 && published.parents.empty() == !record->expected &&
                    (published.parents.empty() || published.parents.front().id == *record->expected),
                "archived Commit parent does not match published first-parent revision");
  RevisionNativeActionWitness witness;
  witness.revisionId = revision.toString();
  witness.operationId = record->operationId;
  witness.parentRevision = record->expected;
  if (record->forkRevision) {
    witness.forkRevision = RevisionId::parse(*record->forkRevision);
    corruptUnless(witness.forkRevision.has_value(),
                  "published revision does not match its archived local Commit");
  }
  witness.forkActionPosition = record->forkPosition;
  witness.forkOperationId = record->forkOperation;
  witness.actions = record->actions;
  const ProjectId project = *ProjectId::parse(projectId);
  withRepository(projectId, [&](Repository& repository) {
    witnessNativeDelta(repository, project, revision, *record, witness);
  });
  return witness;
}

}  // namespace velto::zofta
