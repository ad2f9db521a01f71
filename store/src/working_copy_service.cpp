// The service's draft operations: creation, reading, listing and discarding drafts, writer
// leases with fencing tokens, and the fenced, exactly-once saves.

#include <velto/store/project_service.h>

#include "hydraulic_action_replay.h"
#include "hydraulic_network_format.h"
#include "project_files.h"
#include "service_checks.h"
#include "store_io.h"
#include "working_copy_files.h"

#include <velto/model/model_edit_transaction.h>
#include <velto/store/repository.h>
#include <velto/store/zofta_sys.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <system_error>
#include <utility>
#include <vector>

namespace velto::zofta {
namespace fs = std::filesystem;
using namespace working_copy;
using namespace service_checks;
using project_files::syscallChecked;

namespace {

bool holdsKeyTwice(const std::vector<ModelChange>& changes) {
  std::set<ModelKey> keys;
  for (const ModelChange& change : changes) {
    if (!keys.insert(change.key).second) {
      return true;
    }
  }
  return false;
}

// A record may not be of kind 0 nor name itself or the null key: its commit would refuse it for
// good, so the save that would store it refuses it with the commit's reason.
void refuseInvalidDraftReferences(const std::vector<ModelChange>& changes) {
  for (const ModelChange& change : changes) {
    if (!change.record) {
      continue;
    }
    require(StorageErrorKind::InvalidInput, change.record->kind != 0, "model kind must be nonzero");
    for (const ModelKey& target : change.record->references) {
      require(
          StorageErrorKind::InvalidInput,
          target != change.key && std::any_of(target.begin(), target.end(), [](auto b) { return b != 0; }),
          "invalid model UUID reference");
    }
  }
}

// The changes of a list by key, the last of a key where it repeats.
class ChangesByKey {
public:
  explicit ChangesByKey(const std::vector<ModelChange>& changes) {
    order_.reserve(changes.size());
    for (const ModelChange& change : changes) {
      order_.push_back(&change);
    }
    std::stable_sort(order_.begin(), order_.end(),
                     [](const ModelChange* a, const ModelChange* b) { return a->key < b->key; });
  }
  const ModelChange* find(const ModelKey& key) const {
    const auto after =
        std::upper_bound(order_.begin(), order_.end(), key,
                         [](const ModelKey& k, const ModelChange* change) { return k < change->key; });
    return after != order_.begin() && (*std::prev(after))->key == key ? *std::prev(after) : nullptr;
  }

private:
  std::vector<const ModelChange*> order_;
};

[[noreturn]] void refuseMissingReference(const ModelKey& referrer, const ModelKey& target,
                                         const char* where) {
  throw StorageError(StorageErrorKind::InvalidInput, "model record " + UuidV7{referrer}.toString() +
                                                         " references " + UuidV7{target}.toString() + ", " +
                                                         where);
}

// Every reference of a record the batch stores must name a record the draft will hold after the
// save: one of the batch, of the draft's kept changes, or of its base revision, and not one the
// batch or the draft deletes. The commit refuses anything else, and a draft saved with such a
// reference could never be committed, so the save refuses it, naming both records.
void refuseMissingDraftReferences(const ProjectService& service, const WorkingCopyInfo& draft,
                                  const std::vector<ModelChange>& batch) {
  const ChangesByKey batchChanges(batch);
  std::optional<ChangesByKey> keptChanges;
  std::vector<std::pair<ModelKey, ModelKey>> inBase;  // (target, referrer)
  for (const ModelChange& change : batch) {
    if (!change.record) {
      continue;
    }
    for (const ModelKey& target : change.record->references) {
      const ModelChange* found = batchChanges.find(target);
      if (found == nullptr && !draft.changes.empty()) {
        if (!keptChanges) {
          keptChanges.emplace(draft.changes);
        }
        found = keptChanges->find(target);
      }
      if (found != nullptr && !found->record) {
        refuseMissingReference(change.key, target, "which this draft deletes");
      }
      if (found == nullptr) {
        inBase.emplace_back(target, change.key);
      }
    }
  }
  if (inBase.empty()) {
    return;
  }
  // One look-up a target, however many records name it.
  std::sort(inBase.begin(), inBase.end());
  inBase.erase(std::unique(inBase.begin(), inBase.end(),
                           [](const auto& a, const auto& b) { return a.first == b.first; }),
               inBase.end());
  const char* nowhere = "which exists neither in this draft nor in its base revision";
  if (!draft.baseRevision) {
    refuseMissingReference(inBase.front().second, inBase.front().first, nowhere);
  }
  // A base without a model index holds no records a model commit could keep: an empty one holds
  // none, and a populated one takes no model commit at all (its commit says so).
  const RevisionGraphRevision base = service.revision(draft.projectId, *draft.baseRevision);
  if (!base.modelIndexed) {
    if (base.root == Digest{}) {
      refuseMissingReference(inBase.front().second, inBase.front().first, nowhere);
    }
    return;
  }
  std::vector<ModelKey> targets;
  targets.reserve(inBase.size());
  for (const auto& [target, referrer] : inBase) {
    targets.push_back(target);
  }
  const std::vector<std::optional<std::optional<ModelRecord>>> found =
      service.getModelsAtRevision(draft.projectId, *draft.baseRevision, targets);
  for (std::size_t i = 0; i < inBase.size(); ++i) {
    // A read that failed is read again alone, for its own error.
    const bool present =
        found[i] ? found[i]->has_value()
                 : service.getModelAtRevision(draft.projectId, *draft.baseRevision, targets[i]).has_value();
    if (!present) {
      refuseMissingReference(inBase[i].second, inBase[i].first, nowhere);
    }
  }
}

// The referrers of each of `targets` in the draft's base revision, read from its reverse index as
// the commit reads them before it deletes a record.
std::vector<std::vector<ModelKey>> baseReferrers(Repository& repository, const WorkingCopyInfo& draft,
                                                 const std::vector<ModelKey>& targets) {
  const std::optional<ProjectId> project = ProjectId::parse(draft.projectId);
  require(StorageErrorKind::Corruption, project.has_value(), "invalid working-copy project UUID");
  const hydraulic::ReferrerLookup referrers =
      hydraulic::revisionReferrers(repository, *project, *draft.baseRevision);
  std::vector<std::vector<ModelKey>> found;
  found.reserve(targets.size());
  for (const ModelKey& target : targets) {
    found.push_back(referrers(target));
  }
  return found;
}

using BaseReferrers = std::function<std::vector<std::vector<ModelKey>>(const std::vector<ModelKey>&)>;

// A record the batch deletes may not be named by a record the draft holds after the save: one of
// the draft's kept changes that the batch leaves, or one of its base revision that neither
// replaces (a batch record naming it was refused before). The commit would refuse the deletion,
// leaving a draft that could never be committed, so the save refuses it, naming both records.
// Only a batch that deletes something reads anything.
void refuseDeletingReferencedRecords(const ProjectService& service, const WorkingCopyInfo& draft,
                                     const std::vector<ModelChange>& batch,
                                     const BaseReferrers& referrersAtBase) {
  const ChangesByKey batchChanges(batch);
  std::vector<ModelKey> deleted;
  for (const ModelChange& change : batch) {
    if (!change.record && batchChanges.find(change.key) == &change) {
      deleted.push_back(change.key);
    }
  }
  if (deleted.empty()) {
    return;
  }
  std::sort(deleted.begin(), deleted.end());
  const char* deletes = "which this draft deletes";
  for (const ModelChange& change : draft.changes) {
    if (!change.record || batchChanges.find(change.key) != nullptr) {
      continue;
    }
    for (const ModelKey& target : change.record->references) {
      if (std::binary_search(deleted.begin(), deleted.end(), target)) {
        refuseMissingReference(change.key, target, deletes);
      }
    }
  }
  // A base without a model index holds no referrers a model commit could keep.
  if (!draft.baseRevision || !service.revision(draft.projectId, *draft.baseRevision).modelIndexed) {
    return;
  }
  const std::vector<std::vector<ModelKey>> referrers = referrersAtBase(deleted);
  std::optional<ChangesByKey> keptChanges;
  for (std::size_t i = 0; i < deleted.size(); ++i) {
    for (const ModelKey& referrer : referrers[i]) {
      if (batchChanges.find(referrer) != nullptr) {
        continue;
      }
      if (!keptChanges) {
        keptChanges.emplace(draft.changes);
      }
      if (keptChanges->find(referrer) == nullptr) {
        refuseMissingReference(referrer, deleted[i], deletes);
      }
    }
  }
}

void clearHistoryCursors(WorkingCopyInfo& info) {
  info.historyRevisionId.reset();
  info.historyActionPosition.reset();
  info.historyArchiveOperationId.reset();
  info.draftActionPosition.reset();
  info.historyOperationId.reset();
  info.historySourceGeneration.reset();
}

}  // namespace

std::shared_ptr<std::mutex> ProjectService::draftLock(std::string_view draftId) const {
  const std::lock_guard lock(draftLocksMutex_);
  std::erase_if(draftLocks_, [](const auto& entry) { return entry.second.expired(); });
  std::weak_ptr<std::mutex>& entry = draftLocks_[std::string(draftId)];
  std::shared_ptr<std::mutex> mutex = entry.lock();
  if (!mutex) {
    mutex = std::make_shared<std::mutex>();
    entry = mutex;
  }
  return mutex;
}

void ProjectService::rememberLease(const WorkingCopyInfo& info, std::uint32_t seconds) {
  const std::lock_guard lock(leaseMutex_);
  leases_[info.draftId] = {info.fencingToken.value_or(""),
                           clock_.steadyClock() + std::chrono::seconds(seconds)};
}

void ProjectService::forgetLease(std::string_view draftId) {
  const std::lock_guard lock(leaseMutex_);
  leases_.erase(std::string(draftId));
}

bool ProjectService::workingCopyLeaseLive(const WorkingCopyInfo& info) const {
  if (!info.leaseSessionId || !info.fencingToken) {
    return false;
  }
  {
    const std::lock_guard lock(leaseMutex_);
    const auto found = leases_.find(info.draftId);
    if (found != leases_.end() && found->second.first == *info.fencingToken) {
      return clock_.steadyClock() < found->second.second;
    }
  }
  return wallClockMs() < info.leaseExpiresAtMs;
}

WorkingCopyInfo ProjectService::createWorkingCopyForBranch(std::string_view projectId,
                                                           std::string_view branchId,
                                                           const std::optional<RevisionId>& baseRevision,
                                                           std::string_view sessionId,
                                                           std::optional<std::string_view> draftId) {
  requireArguments(validUuidV7(sessionId) && validUuidV7(branchId) && (!draftId || validUuidV7(*draftId)),
                   "invalid draft, session or branch UUIDv7");
  requirePrivateRepository("working copies require an explicitly private repository");
  WorkingCopyInfo info;
  info.draftId = draftId ? std::string(*draftId) : UuidV7::generate().toString();
  info.projectId = std::string(projectId);
  info.branchId = std::string(branchId);
  info.baseRevision = baseRevision;
  info.sessionId = std::string(sessionId);
  return withRepository(projectId, [&](Repository& repository) -> WorkingCopyInfo {
    const std::optional<ProjectId> project = ProjectId::parse(projectId);
    const std::optional<BranchId> branch = BranchId::parse(branchId);
    requireArguments(project && branch, "invalid project or branch UUIDv7");
    std::optional<RevisionGraphHead> head;
    try {
      head = repository.branchById(*project, *branch);
    } catch (const StorageError& error) {
      rethrowTranslated(error);
    }
    if (!head) {
      throw ProjectError(ProjectErrorKind::NotFound, "branch UUIDv7 not found");
    }
    const std::shared_ptr<std::mutex> mutex = draftLock(info.draftId);
    const std::lock_guard draftGuard(*mutex);
    checkHealthy();
    const fs::path directory = workingCopyDirectory(root_);
    const fs::path draftDirectory = directory / info.draftId;
    if (draftId && project_files::entryExists(draftDirectory)) {
      WorkingCopyInfo stored = readWorkingCopy(draftDirectory, DraftLoad::Changes);
      conflictUnless(stored.projectId == info.projectId && stored.branchId == info.branchId &&
                         stored.baseRevision == info.baseRevision && stored.sessionId == info.sessionId,
                     "draft UUIDv7 already identifies a different working copy");
      return stored;
    }
    conflictUnless(head->revision == baseRevision, "working-copy base must match current local HEAD");
    const fs::path staging = directory / (".creating-" + info.draftId);
    try {
      if (!project_files::entryExists(directory)) {
        syscallChecked(sys::mkdir(directory, 0700) == 0 || errno == EEXIST, "create working-copy directory");
        project_files::syncProjectDirectory(root_);
      }
      if (!project_files::plainDirectory(directory)) {
        throw StorageError(StorageErrorKind::Corruption, "invalid working-copy directory");
      }
      std::error_code ignored;
      fs::remove_all(staging, ignored);
      syscallChecked(sys::mkdir(staging, 0700) == 0, "stage working-copy directory");
      try {
        const std::string body = metaBody(info, DraftFiles{});
        working_copy::writeNewFile(staging / "meta", Bytes(body.begin(), body.end()));
        project_files::syncProjectDirectory(staging);
        syscallChecked(sys::rename(staging, draftDirectory) == 0, "publish working-copy record");
      } catch (...) {
        fs::remove_all(staging, ignored);
        throw;
      }
      project_files::syncProjectDirectory(directory);
    } catch (...) {
      markUncertain();
      throw;
    }
    return info;
  });
}

WorkingCopyInfo ProjectService::createWorkingCopy(std::string_view projectId, std::string_view branch,
                                                  const std::optional<RevisionId>& baseRevision,
                                                  std::string_view sessionId) {
  requireArguments(validUuidV7(sessionId) && validBranchName(branch), "invalid draft session or branch");
  const std::optional<BranchId> id = branchId(projectId, branch);
  if (!id) {
    throw ProjectError(ProjectErrorKind::NotFound, "branch does not exist");
  }
  return createWorkingCopyForBranch(projectId, id->toString(), baseRevision, sessionId);
}

WorkingCopyInfo ProjectService::workingCopy(std::string_view draftId, bool includeEvents) const {
  requireArguments(validUuidV7(draftId), "invalid working-copy UUIDv7");
  checkHealthy();
  return loadDraft(root_, draftId, includeEvents ? DraftLoad::Events : DraftLoad::Changes).info;
}

WorkingCopyInfo ProjectService::workingCopyMeta(std::string_view draftId) const {
  requireArguments(validUuidV7(draftId), "invalid working-copy UUIDv7");
  checkHealthy();
  return loadDraft(root_, draftId, DraftLoad::Meta).info;
}

void ProjectService::discardWorkingCopy(std::string_view draftId, std::string_view sessionId,
                                        std::string_view fencingToken, std::uint64_t expectedGeneration) {
  requireArguments(validUuidV7(draftId) && validUuidV7(sessionId) && validUuidV7(fencingToken),
                   "invalid draft discard parameters");
  const std::shared_ptr<std::mutex> mutex = draftLock(draftId);
  const std::lock_guard draftGuard(*mutex);
  requirePrivateRepository("draft requires a private repository");
  const StoredDraft draft = loadDraft(root_, draftId, DraftLoad::Meta);
  conflictUnless(draft.info.leaseSessionId == sessionId && draft.info.fencingToken == fencingToken &&
                     workingCopyLeaseLive(draft.info) && draft.info.generation == expectedGeneration,
                 "draft lease, fencing token or generation changed");
  try {
    deleteDraft(root_, draftId);
  } catch (...) {
    markUncertain();
    throw;
  }
  forgetLease(draftId);
}

std::vector<WorkingCopyInfo> ProjectService::listWorkingCopies() const {
  checkHealthy();
  const fs::path directory = workingCopyDirectory(root_);
  std::vector<WorkingCopyInfo> list;
  for (const std::string& id : publishedDraftIds(directory)) {
    list.push_back(readWorkingCopy(directory / id, DraftLoad::Meta));
  }
  return list;
}

WorkingCopyPage ProjectService::listWorkingCopies(std::optional<std::string_view> projectId,
                                                  std::uint64_t pageSize,
                                                  std::optional<std::string_view> cursor) const {
  requireArguments(pageSize >= 1 && pageSize <= 1000, "draft page size must be 1..1000");
  requireArguments((!projectId || validProjectId(*projectId)) && (!cursor || validUuidV7(*cursor)),
                   "invalid draft list project or cursor");
  checkHealthy();
  const fs::path directory = workingCopyDirectory(root_);
  WorkingCopyPage page;
  for (const std::string& id : publishedDraftIds(directory)) {
    if (cursor && id <= *cursor) {
      continue;
    }
    if (page.workingCopies.size() == pageSize) {
      page.nextCursor = page.workingCopies.back().draftId;
      break;
    }
    std::optional<StoredDraft> draft = readDraft(directory / id, DraftLoad::Meta);
    if (!draft || (projectId && draft->info.projectId != *projectId)) {
      continue;
    }
    page.workingCopies.push_back(std::move(draft->info));
  }
  return page;
}

WorkingCopyLease ProjectService::acquireWorkingCopyLease(std::string_view draftId, std::string_view sessionId,
                                                         std::uint32_t seconds) {
  requireArguments(
      validUuidV7(draftId) && validUuidV7(sessionId) && seconds >= 1 && seconds <= maxLeaseSeconds,
      "invalid draft lease parameters");
  const std::shared_ptr<std::mutex> mutex = draftLock(draftId);
  const std::lock_guard draftGuard(*mutex);
  requirePrivateRepository("draft requires a private repository");
  StoredDraft draft = loadDraft(root_, draftId, DraftLoad::Meta);
  const std::uint64_t now = wallClockMs();
  conflictUnless(!workingCopyLeaseLive(draft.info) || draft.info.leaseSessionId == sessionId,
                 "draft held by another writer session");
  WorkingCopyInfo next = draft.info;
  next.leaseSessionId = std::string(sessionId);
  next.fencingToken = UuidV7::generate().toString();
  next.leaseExpiresAtMs = now + std::uint64_t{seconds} * 1000;
  DraftUpdate update;
  try {
    updateDraft(workingCopyDirectory(root_) / next.draftId, draft, next, update);
  } catch (...) {
    markUncertain();
    throw;
  }
  rememberLease(next, seconds);
  return WorkingCopyLease{*next.fencingToken, next.leaseExpiresAtMs, next.generation};
}

void ProjectService::releaseWorkingCopyLease(std::string_view draftId, std::string_view sessionId,
                                             std::string_view fencingToken) {
  requireArguments(validUuidV7(draftId) && validUuidV7(sessionId) && validUuidV7(fencingToken),
                   "invalid draft lease identifiers");
  const std::shared_ptr<std::mutex> mutex = draftLock(draftId);
  const std::lock_guard draftGuard(*mutex);
  checkHealthy();
  StoredDraft draft = loadDraft(root_, draftId, DraftLoad::Meta);
  if (!draft.info.leaseSessionId && !draft.info.fencingToken) {
    return;
  }
  conflictUnless(draft.info.leaseSessionId == sessionId && draft.info.fencingToken == fencingToken,
                 "stale draft lease token");
  WorkingCopyInfo next = draft.info;
  next.leaseSessionId.reset();
  next.fencingToken.reset();
  next.leaseExpiresAtMs = 0;
  DraftUpdate update;
  try {
    updateDraft(workingCopyDirectory(root_) / next.draftId, draft, next, update);
  } catch (...) {
    markUncertain();
    throw;
  }
  forgetLease(draftId);
}

WorkingCopyInfo ProjectService::saveWorkingCopyTransactions(
    std::string_view draftId, std::string_view sessionId, std::string_view fencingToken,
    std::uint64_t expectedGeneration, const std::vector<ModelChange>& changes,
    const std::vector<Bytes>& frames, std::optional<std::string_view> fingerprint, const SaveCheck& checked,
    SaveReply reply, const std::vector<model::ModelEditTransaction>* decoded) {
  requireArguments(validUuidV7(draftId), "invalid working-copy UUIDv7");
  requireArguments(validUuidV7(sessionId) && validUuidV7(fencingToken) && !frames.empty() &&
                       frames.size() <= maxSaveBatchEvents,
                   "invalid draft event-save parameters");
  requireDraftRecordLimit(changes.size(), "draft save");
  std::vector<WorkingCopyEvent> events;
  std::set<std::string> batchIds;
  for (const Bytes& frame : frames) {
    events.push_back(verifiedEditEvent(frame));
    requireArguments(batchIds.insert(events.back().eventId).second, "duplicate edit event UUID");
  }
  if (fingerprint) {
    requireArguments(lowerHex64(*fingerprint), "invalid logical event request fingerprint");
  }
  const std::string batchFingerprint =
      fingerprint ? std::string(*fingerprint) : saveBatchFingerprint(changes, events);
  if (eventSaveSeam_) {
    eventSaveSeam_(false);
  }
  const std::shared_ptr<std::mutex> mutex = draftLock(draftId);
  const std::lock_guard draftGuard(*mutex);
  requirePrivateRepository("draft requires a private repository");
  std::vector<std::string> journalIds;
  StoredDraft draft = loadDraftForSave(root_, draftId, journalIds);
  // Until the merge takes the records, a save that ends early gives the kept state back.
  TakenDraftReturn giveBack{root_, draft};
  const WorkingCopyInfo& current = draft.info;
  conflictUnless(current.leaseSessionId == sessionId && current.fencingToken == fencingToken &&
                     workingCopyLeaseLive(current),
                 "stale draft writer lease");
  if (expectedGeneration != UINT64_MAX && expectedGeneration + 1 == current.generation) {
    // The reply of the last accepted save may have been lost: answer it from the record.
    conflictUnless(current.lastSaveFingerprint == batchFingerprint, "draft generation changed");
    returnTakenDraft(root_, draft, false);
    StoredDraft again = loadDraft(root_, draftId, DraftLoad::Events);
    conflictUnless(again.info.generation == current.generation && again.info.events.size() >= events.size(),
                   "draft generation changed");
    again.info.events.erase(again.info.events.begin(),
                            again.info.events.end() - static_cast<std::ptrdiff_t>(events.size()));
    return std::move(again.info);
  }
  conflictUnless(expectedGeneration == current.generation && current.generation != UINT64_MAX,
                 "draft generation changed");
  if (current.historyRevisionId) {
    conflictUnless(current.historyActionPosition && current.historyArchiveOperationId &&
                       (current.eventCount == 0 || current.draftActionPosition == std::uint64_t{0}),
                   "new edit requires a verified archived action boundary");
  }
  // The caller's checks see exactly the state this save is applied to.
  const std::vector<ModelChange> stored = checked ? checked(current) : changes;
  requireDraftRecordLimit(stored.size(), "draft save");
  refuseInvalidDraftReferences(stored);
  refuseMissingDraftReferences(*this, current, stored);
  refuseDeletingReferencedRecords(*this, current, stored, [&](const std::vector<ModelKey>& targets) {
    return readDirect(current.projectId,
                      [&](Repository& repository) { return baseReferrers(repository, current, targets); });
  });
  for (const WorkingCopyEvent& event : events) {
    conflictUnless(std::find(journalIds.begin(), journalIds.end(), event.eventId) == journalIds.end(),
                   "edit event already saved");
  }
  std::uint64_t kept = current.eventCount;
  bool rewrite = false;
  if (current.historyRevisionId) {
    kept = 0;
    rewrite = true;
  } else if (current.draftActionPosition && *current.draftActionPosition < current.eventCount) {
    kept = *current.draftActionPosition;
    rewrite = true;
  }
  require(StorageErrorKind::LimitExceeded, kept + events.size() <= maxDraftEvents,
          "draft event journal is full; commit or discard the draft");
  DraftUpdate update;
  if (rewrite) {
    // The journal's events are read through the kept state, which gets a copy of the records.
    returnTakenDraft(root_, draft, true);
    const StoredDraft again = loadDraft(root_, draftId, DraftLoad::Events);
    conflictUnless(again.info.generation == current.generation && again.info.eventCount == current.eventCount,
                   "draft journal changed during Save");
    update.events.assign(again.info.events.begin(),
                         again.info.events.begin() + static_cast<std::ptrdiff_t>(kept));
    update.resetJournal = true;
  }
  update.events.insert(update.events.end(), events.begin(), events.end());
  // The journal the last History request proved on this very draft, which the save extends
  // instead of leaving the next request to prove the whole journal again. Looked up before the
  // merge takes the draft's records. After an undo the rewritten journal is the proven one's
  // prefix up to the cursor and the batch, which it extends as well.
  std::shared_ptr<const void> provenJournal;
  if (!current.historyRevisionId) {
    try {
      provenJournal = hydraulic::keptJournalBeforeSave(*this, current, journalIds);
    } catch (const std::exception&) {
      provenJournal.reset();  // the next request proves the journal from the files
    }
  }
  // The merge moves the records this read copied instead of copying them again; the draft keeps
  // its fields, which are all the publication needs of it.
  giveBack.active = false;
  std::vector<ModelChange> merged = mergedCandidate(std::move(draft.info.changes), stored);
  draft.info.changes.clear();
  WorkingCopyInfo next = current;
  next.changes = std::move(merged);
  next.events = events;
  next.eventCount = kept + events.size();
  next.dirty = !next.changes.empty();
  next.lastSaveFingerprint = batchFingerprint;
  if (current.historyRevisionId) {
    next.forkRevisionId = current.historyRevisionId;
    next.forkActionPosition = current.historyActionPosition;
    next.forkOperationId = current.historyArchiveOperationId;
  }
  clearHistoryCursors(next);
  next.generation = current.generation + 1;
  if (!stored.empty()) {
    // Without records in the reply, the candidate moves to the kept state instead of being copied.
    update.changes = reply == SaveReply::WithRecords ? next.changes : std::move(next.changes);
  }
  if (!stored.empty() && draft.taken) {
    // Only the batch's records are encoded again; the rest of the kept candidate's bytes stay.
    std::vector<ModelKey> keys;
    keys.reserve(stored.size());
    for (const ModelChange& change : stored) {
      keys.push_back(change.key);
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    update.changedKeys = std::move(keys);
  }
  if (stored.empty() && draft.taken) {
    // The file stays as it is; its records go back to the kept state with the publication.
    update.unchangedCandidate = reply == SaveReply::WithRecords ? next.changes : std::move(next.changes);
  }
  if (reply == SaveReply::WithoutRecords) {
    next.changes.clear();
  }
  prepareDraftUpdate(draft, update);
  if (eventSaveSeam_) {
    eventSaveSeam_(true);
  }
  try {
    updateDraft(workingCopyDirectory(root_) / next.draftId, draft, next, update);
  } catch (...) {
    markUncertain();
    throw;
  }
  if (provenJournal) {
    // The hand-off needs the draft's fields, not its records: it gets a copy without them and
    // runs after the reply; the draft's next request waits for it.
    std::vector<ModelChange> candidate = std::move(next.changes);
    WorkingCopyInfo saved = next;
    next.changes = std::move(candidate);
    std::vector<model::ModelEditTransaction> actions;
    if (decoded != nullptr && decoded->size() == frames.size()) {
      actions = *decoded;
    }
    hydraulic::keepJournalAfterSaveLater(*this, std::move(provenJournal), stored, std::move(saved),
                                         std::move(actions));
  }
  return next;
}

WorkingCopyInfo ProjectService::saveWorkingCopyChanges(std::string_view draftId, std::string_view sessionId,
                                                       std::string_view fencingToken,
                                                       std::uint64_t expectedGeneration,
                                                       const std::vector<ModelChange>& changes) {
  requireArguments(validUuidV7(draftId) && validUuidV7(sessionId) && validUuidV7(fencingToken),
                   "invalid draft save parameters");
  requireDraftRecordLimit(changes.size(), "draft save");
  const std::shared_ptr<std::mutex> mutex = draftLock(draftId);
  const std::lock_guard draftGuard(*mutex);
  requirePrivateRepository("draft requires a private repository");
  StoredDraft draft = loadDraft(root_, draftId, DraftLoad::Changes);
  const WorkingCopyInfo& current = draft.info;
  conflictUnless(current.eventCount == 0, "journalled draft requires atomic event saves");
  conflictUnless(!current.historyRevisionId, "archived history edits require atomic MODEL event saves");
  conflictUnless(current.leaseSessionId == sessionId && current.fencingToken == fencingToken &&
                     workingCopyLeaseLive(current) && current.generation == expectedGeneration,
                 "draft lease, fencing token or generation changed");
  conflictUnless(expectedGeneration != UINT64_MAX, "draft generation exhausted");
  requireArguments(!holdsKeyTwice(changes), "duplicate key in draft save batch");
  refuseInvalidDraftReferences(changes);
  refuseMissingDraftReferences(*this, current, changes);
  refuseDeletingReferencedRecords(*this, current, changes, [&](const std::vector<ModelKey>& targets) {
    return readDirect(current.projectId,
                      [&](Repository& repository) { return baseReferrers(repository, current, targets); });
  });
  // The merge moves the records this read copied; the fields follow without them.
  std::vector<ModelChange> merged = mergedCandidate(std::move(draft.info.changes), changes);
  draft.info.changes.clear();
  WorkingCopyInfo next = current;
  next.changes = std::move(merged);
  next.dirty = !next.changes.empty();
  clearHistoryCursors(next);
  next.forkRevisionId.reset();
  next.forkActionPosition.reset();
  next.forkOperationId.reset();
  next.generation = current.generation + 1;
  DraftUpdate update;
  update.changes = next.changes;
  prepareDraftUpdate(draft, update);
  try {
    updateDraft(workingCopyDirectory(root_) / next.draftId, draft, next, update);
  } catch (...) {
    markUncertain();
    throw;
  }
  return next;
}

}  // namespace velto::zofta
