// Undo and redo onto archived history: a draft moves to any action position of a revision whose
// archive is proven to explain it. The target networks are rebuilt by replay, expressed as native
// records over the draft's base and read back before the draft service publishes them.

#include "hydraulic_action_replay.h"
#include "hydraulic_navigation_overlay.h"
#include "hydraulic_network_format.h"
#include "hydraulic_revision_reads.h"

#include <velto/model/model_codec.h>
#include <velto/model/model_edit_transaction.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>

namespace velto::zofta::hydraulic {
namespace {

using model::NetworkHydraulic;
using ArchiveNavigationPlan = VerifiedHydraulicActionNavigationPlan;

bool archiveSelectionAllowed(const WorkingCopyInfo& draft) {
  const bool navigated = draft.historyRevisionId.has_value();
  // At the start of a journal forked off an archive the draft holds the fork's state, which the
  // journal keeps: stepping back into the archive loses nothing.
  const bool forked = draft.forkRevisionId && draft.forkActionPosition && draft.forkOperationId;
  if (draft.eventCount != 0) {
    return draft.draftActionPosition == std::uint64_t{0} &&
           (navigated || forked || (!draft.dirty && draft.changes.empty()));
  }
  return !draft.dirty || navigated;
}

// The last plan made onto an archive, by repository, project, draft base and revision: the next
// step onto the same archive starts from it. What it holds follows from immutable revisions and
// the kept proof it was made with; a proof made again (another service, or one that fell out of
// the service's memory) makes a plan whole again.
struct KeptArchivePlan {
  std::string key;
  std::weak_ptr<const VerifiedHydraulicRevisionCoverage> coverage;
  std::uint64_t position = 0;
  std::vector<ModelChange> changes;
};

// A few archives, least recently used out: each plan holds at most a draft's changes.
class KeptArchivePlans {
public:
  static constexpr std::size_t capacity = 4;

  std::shared_ptr<const KeptArchivePlan> find(const std::string& key) {
    const std::lock_guard lock(mutex_);
    for (auto entry = entries_.begin(); entry != entries_.end(); ++entry) {
      if ((*entry)->key == key) {
        entries_.splice(entries_.begin(), entries_, entry);
        return entries_.front();
      }
    }
    return nullptr;
  }

  void keep(std::shared_ptr<const KeptArchivePlan> plan) {
    const std::lock_guard lock(mutex_);
    entries_.remove_if(
        [&](const std::shared_ptr<const KeptArchivePlan>& kept) { return kept->key == plan->key; });
    entries_.push_front(std::move(plan));
    while (entries_.size() > capacity) {
      entries_.pop_back();
    }
  }

private:
  std::mutex mutex_;
  std::list<std::shared_ptr<const KeptArchivePlan>> entries_;
};

std::atomic<std::uint64_t>& wholeArchivePlanCount() {
  static std::atomic<std::uint64_t> count{0};
  return count;
}

std::atomic<bool>& archivePlansAlwaysWhole() {
  static std::atomic<bool> whole{false};
  return whole;
}

KeptArchivePlans& keptArchivePlans() {
  static KeptArchivePlans plans;
  return plans;
}

std::string keptArchivePlanKey(const ProjectService& service, const WorkingCopyInfo& draft,
                               const RevisionId& revision) {
  return service.root().string() + '\n' + draft.projectId + '\n' + draft.baseRevision->toString() + '\n' +
         revision.toString();
}

// The changes of a step to `position` from the plan kept at another position of the same proven
// archive, when every action between the two changes entities in place and only in fields no
// reference depends on: their records keep kind and references and take the image the step
// leaves them with. The images are the actions' own, which the proof's replay checked against
// every state it passed; each new record is decoded back (the same entity, canonical) before it
// is used, and every other record is the kept plan's, which was read back whole. Nothing when an
// action between creates, deletes or renames anything: the plan is then made whole.
std::optional<std::vector<ModelChange>> steppedArchiveChanges(
    const KeptArchivePlan& kept, const VerifiedHydraulicRevisionCoverage& coverage, std::uint64_t position,
    RevisionReadSet& baseReads) {
  const std::uint64_t low = std::min(kept.position, position);
  const std::uint64_t high = std::max(kept.position, position);
  const bool backward = position < kept.position;
  // Entity -> the image it holds at `position`: going back the before-image of its first edit
  // between the positions, going on the after-image of its last.
  std::map<QUuid, Bytes> images;
  for (const VerifiedHydraulicNetworkActionTrack& track : coverage.networkTracks) {
    if (track.frames.size() != track.actionPositions.size()) {
      return std::nullopt;
    }
    for (std::size_t i = 0; i < track.frames.size(); ++i) {
      if (track.actionPositions[i] < low || track.actionPositions[i] >= high) {
        continue;
      }
      const std::optional<model::ModelEditTransaction> action =
          model::ModelEditTransactionCodec::decode(qByteArrayFromBytes(track.frames[i]));
      if (!action) {
        return std::nullopt;
      }
      for (const model::ModelEntityEdit& edit : action->edits) {
        if (edit.entityType == QLatin1String(model::kNetworkHydraulicRootEntityType) || !edit.before ||
            !edit.after) {
          return std::nullopt;
        }
        Bytes image = bytesFromQByteArray(backward ? *edit.before : *edit.after);
        if (backward) {
          images.try_emplace(edit.entityUuid, std::move(image));
        } else {
          images[edit.entityUuid] = std::move(image);
        }
      }
    }
  }
  std::vector<ModelChange> changes = kept.changes;
  for (const auto& [uuid, image] : images) {
    const ModelKey key = keyFromUuid(uuid);
    const auto at =
        std::lower_bound(changes.begin(), changes.end(), key,
                         [](const ModelChange& change, const ModelKey& k) { return change.key < k; });
    const bool held = at != changes.end() && at->key == key;
    const std::optional<ModelRecord> base = baseReads.read(key);
    const std::optional<ModelRecord>& prior = held ? at->record : base;
    if (!prior) {
      return std::nullopt;
    }
    std::optional<ModelRecord> next = fieldStepRecord(*prior, uuid, image);
    if (!next) {
      return std::nullopt;
    }
    if (next == base) {
      if (held) {
        changes.erase(at);
      }
    } else if (held) {
      at->record = std::move(next);
    } else {
      changes.insert(at, ModelChange{key, std::move(next)});
    }
  }
  return changes;
}

// The records of every network of the archive at `position`, rebuilt by replay, over the first
// parent as seen from the draft's base; the rebuilt networks in `rebuilt`, in track order.
std::optional<NativeOverlay> archiveOverlay(ProjectService& service, std::string_view workingCopyId,
                                            const WorkingCopyInfo& draft,
                                            const VerifiedHydraulicRevisionCoverage& coverage,
                                            const RevisionId& revision, std::uint64_t position,
                                            std::uint64_t generation, RevisionReads& reads,
                                            std::vector<NetworkHydraulic>& rebuilt,
                                            const HistoryFailure& fail) {
  const std::uint64_t actionCount = coverage.actionCount;
  // A branch's first revision has no parent: the overlay starts from the revision itself, whose
  // networks are all replaced by their rebuilt states below.
  const RevisionId& start = coverage.parentRevision ? *coverage.parentRevision : revision;
  const HistoryCheckpointPlan checkpoint = service.planHistoryCheckpoint(workingCopyId, start, generation);
  if (checkpoint.head != draft.baseRevision || checkpoint.projectId != draft.projectId ||
      checkpoint.branchId != draft.branchId) {
    return fail(QStringLiteral("Historical action source checkpoint is stale"));
  }
  // The overlay starts as the first parent seen over the draft's base.
  NativeOverlay overlay;
  for (const ModelChange& change : checkpoint.changes) {
    if (!overlay.emplace(change.key, change.record).second) {
      return fail(QStringLiteral("Historical checkpoint contains duplicate record keys"));
    }
  }
  RevisionReadSet& parentReads = reads.at(start);
  const RecordLookup atParent = parentReads.lookup();
  for (const VerifiedHydraulicNetworkActionTrack& track : coverage.networkTracks) {
    if (track.frames.size() != track.actionPositions.size()) {
      return fail(QStringLiteral("Historical network action positions are inconsistent"));
    }
    std::size_t applied = 0;
    for (const std::uint64_t actionPosition : track.actionPositions) {
      if (actionPosition >= actionCount) {
        return fail(QStringLiteral("Historical action position is not part of the archive"));
      }
      applied += actionPosition < position ? 1 : 0;
    }
    QString reason;
    // The coverage proof replayed and validated this track whole; the boundary state is one it passed.
    std::optional<NetworkHydraulic> network =
        provenHydraulicActionBoundary(track.checkpoint, track.frames, applied, &reason);
    if (!network) {
      return fail(QStringLiteral("Historical action cannot be reconstructed: ") + reason);
    }
    std::vector<ModelChange> records = fullDraftHydraulicNetworkChanges(*network);
    KeySet rebuiltKeys;
    for (const ModelChange& change : records) {
      if (!rebuiltKeys.insert(change.key).second) {
        return fail(QStringLiteral("Historical rebuilt network has duplicate record keys"));
      }
    }
    parentReads.prefetchNetwork(track.checkpoint.uuid);
    KeySet parentKeys;
    try {
      parentKeys = networkKeySet(atParent, track.checkpoint.uuid, "Historical parent root is missing",
                                 "Invalid historical parent membership chunk",
                                 "Duplicate historical parent membership chunk");
    } catch (const StorageError& failure) {
      return fail(failure);
    }
    for (const ModelKey& key : parentKeys) {
      if (rebuiltKeys.count(key) == 0) {
        overlay[key] = std::nullopt;
      }
    }
    for (ModelChange& change : records) {
      overlay[change.key] = std::move(change.record);
    }
    rebuilt.push_back(std::move(*network));
  }
  if (overlay.size() > maxCheckpointChanges) {
    return fail(QStringLiteral("Historical action candidate exceeds draft record limit"));
  }
  std::vector<ModelKey> overlayKeys;
  overlayKeys.reserve(overlay.size());
  for (const auto& entry : overlay) {
    overlayKeys.push_back(entry.first);
  }
  reads.at(*draft.baseRevision).prefetch(overlayKeys);
  return overlay;
}

// The changes of a step to `position` made whole: every network of the archive rebuilt at the
// position, expressed as records over the draft's base and read back.
std::optional<std::vector<ModelChange>> wholeArchiveChanges(
    ProjectService& service, std::string_view workingCopyId, const WorkingCopyInfo& draft,
    const VerifiedHydraulicRevisionCoverage& coverage, const RevisionId& revision, std::uint64_t position,
    std::uint64_t generation, RevisionReads& reads, const HistoryFailure& fail) {
  wholeArchivePlanCount().fetch_add(1, std::memory_order_relaxed);
  std::vector<NetworkHydraulic> rebuilt;
  const std::optional<NativeOverlay> overlay = archiveOverlay(
      service, workingCopyId, draft, coverage, revision, position, generation, reads, rebuilt, fail);
  if (!overlay) {
    return std::nullopt;
  }
  const RecordLookup atBase = reads.at(*draft.baseRevision).lookup();
  const RecordLookup target = overlayLookup(*overlay, atBase);
  for (const NetworkHydraulic& network : rebuilt) {
    const std::optional<NetworkHydraulic> readBack = loadDraftHydraulicNetwork(target, network.uuid);
    if (!readBack || model::ModelCodec<NetworkHydraulic>::encode(*readBack) !=
                         model::ModelCodec<NetworkHydraulic>::encode(network)) {
      return fail(QStringLiteral("Historical native overlay disagrees with verified MODEL state"));
    }
  }
  return prunedChanges(*overlay, atBase);
}

// Whether every member of `network`, as loaded at the revision by the proof, is stored as a whole
// encoding writes it, without encoding it again: the load required each record to hold the
// canonical image of its entity under its collection's kind, and the stored reference pairs, taken
// together, to be the canonical dependencies. A record holds its canonical references exactly when
// they are also in order without repeats: the store writes them so, an object written elsewhere
// need not. The member keys go into `written`.
bool endMembersStoredAsWritten(const NetworkHydraulic& network, RevisionReadSet& atRevision,
                               KeySet& written) {
  if (network.uuid.isNull() || network.name.trimmed().isEmpty()) {
    return false;  // the whole plan refuses to write it
  }
  bool stored = true;
  forEachCollection([&](auto index) {
    constexpr std::size_t i = decltype(index)::value;
    for (const auto& entity : collectionAt<i>(network)) {
      if (!stored) {
        return;
      }
      const ModelKey key = keyFromUuid(entity.uuid);
      const ModelRecord* record = atRevision.find(key);
      if (!record || record->kind != kHydraulicCollections[i].storageKind || !written.insert(key).second ||
          std::adjacent_find(record->references.begin(), record->references.end(), std::greater_equal<>()) !=
              record->references.end()) {
        stored = false;
      }
    }
  });
  return stored;
}

// Whether `parent` holds the root record of `network` and every membership chunk it names exactly
// as `revision` does.
bool sameNetworkStructure(RevisionReadSet& parent, RevisionReadSet& revision, const QUuid& network) {
  const ModelKey rootKey = keyFromUuid(network);
  const ModelRecord* root = revision.find(rootKey);
  const ModelRecord* parentRoot = parent.find(rootKey);
  if (!root || !parentRoot || root->kind != kNetworkRootKind || !(*root == *parentRoot)) {
    return false;
  }
  for (const ModelKey& chunkKey : root->references) {
    const ModelRecord* chunk = revision.find(chunkKey);
    const ModelRecord* parentChunk = parent.find(chunkKey);
    if (!chunk || !parentChunk || !(*chunk == *parentChunk)) {
      return false;
    }
  }
  return true;
}

// With one network, whether the whole plan at the archive's end over the revision itself prunes to
// nothing, without the overlay built: the overlay holds the rebuilt records, removals of the
// parent's keys the rebuild does not write, and the checkpoint's other entries; it prunes to
// nothing exactly when every one of them is what the revision holds. False also where the whole
// plan would refuse (then it refuses with its reasons).
bool oneNetworkEndIsTheRevision(ProjectService& service, std::string_view workingCopyId,
                                const WorkingCopyInfo& draft,
                                const VerifiedHydraulicRevisionCoverage& coverage, const RevisionId& revision,
                                std::uint64_t generation, RevisionReads& reads) {
  const VerifiedHydraulicNetworkActionTrack& track = coverage.networkTracks.front();
  const RevisionId& start = coverage.parentRevision ? *coverage.parentRevision : revision;
  const HistoryCheckpointPlan checkpoint = service.planHistoryCheckpoint(workingCopyId, start, generation);
  if (checkpoint.head != draft.baseRevision || checkpoint.projectId != draft.projectId ||
      checkpoint.branchId != draft.branchId || track.frames.size() != track.actionPositions.size()) {
    return false;
  }
  for (const std::uint64_t actionPosition : track.actionPositions) {
    if (actionPosition >= coverage.actionCount) {
      return false;
    }
  }
  // The replay's end is the network the proof loaded at the revision: it found the two images equal.
  const NetworkHydraulic& network = track.committed;
  RevisionReadSet& atRevision = reads.at(revision);
  const auto holds = [&](const ModelKey& key, const std::optional<ModelRecord>& record) {
    const ModelRecord* stored = atRevision.find(key);
    return stored ? record == *stored : !record;
  };
  KeySet written;
  if (!endMembersStoredAsWritten(network, atRevision, written)) {
    return false;
  }
  for (const ModelChange& change : wholeNetworkStructureChanges(network)) {
    if (!written.insert(change.key).second || !holds(change.key, change.record)) {
      return false;
    }
  }
  RevisionReadSet& parentReads = reads.at(start);
  // A parent that stores the network's root and chunks as the revision does holds the revision's
  // keys, which the rebuild writes (the records just compared): none is left to remove.
  KeySet parentKeys;
  if (!sameNetworkStructure(parentReads, atRevision, track.checkpoint.uuid)) {
    parentReads.prefetchNetwork(track.checkpoint.uuid);
    parentKeys = networkKeySet(
        parentReads.lookup(), track.checkpoint.uuid, "Historical parent root is missing",
        "Invalid historical parent membership chunk", "Duplicate historical parent membership chunk");
  }
  std::size_t entries = written.size();
  for (const ModelKey& key : parentKeys) {
    if (written.count(key) == 0) {
      ++entries;
      if (!holds(key, std::nullopt)) {
        return false;
      }
    }
  }
  KeySet checkpointKeys;
  for (const ModelChange& change : checkpoint.changes) {
    if (!checkpointKeys.insert(change.key).second) {
      return false;
    }
    if (written.count(change.key) == 0 && parentKeys.count(change.key) == 0) {
      ++entries;
      if (!holds(change.key, change.record)) {
        return false;
      }
    }
  }
  return entries <= maxCheckpointChanges;
}

// A draft standing on the revision itself has the archive's end as its base. When the revision
// stores every network as the whole plan writes it, that plan changes nothing: the kept plan it
// would leave, from which the steps start. Its read back is the proof's: with nothing changed the
// overlay reads as the revision, whose networks the proof loaded and found to be the replay's end.
// Nothing, quietly, for anything else: the whole plan then decides, and refuses with its reasons.
std::optional<KeptArchivePlan> emptyPlanAtArchiveEnd(
    ProjectService& service, std::string_view workingCopyId, const WorkingCopyInfo& draft,
    const std::shared_ptr<const VerifiedHydraulicRevisionCoverage>& coverage, const RevisionId& revision,
    std::uint64_t generation, RevisionReads& reads, const std::string& keptKey) {
  if (draft.baseRevision != revision) {
    return std::nullopt;
  }
  QString ignored;
  std::vector<NetworkHydraulic> rebuilt;
  try {
    if (coverage->networkTracks.size() == 1) {
      if (!oneNetworkEndIsTheRevision(service, workingCopyId, draft, *coverage, revision, generation,
                                      reads)) {
        return std::nullopt;
      }
      return KeptArchivePlan{keptKey, coverage, coverage->actionCount, {}};
    }
    const std::optional<NativeOverlay> overlay =
        archiveOverlay(service, workingCopyId, draft, *coverage, revision, coverage->actionCount, generation,
                       reads, rebuilt, HistoryFailure{&ignored});
    if (!overlay || !prunedChanges(*overlay, reads.at(revision).lookup()).empty()) {
      return std::nullopt;
    }
  } catch (const std::exception&) {
    return std::nullopt;
  }
  return KeptArchivePlan{keptKey, coverage, coverage->actionCount, {}};
}

std::optional<ArchiveNavigationPlan> planArchiveNavigation(ProjectService& service,
                                                           std::string_view workingCopyId,
                                                           const RevisionId& revision, std::uint64_t position,
                                                           std::uint64_t generation, QString* error) {
  const HistoryFailure fail{error};
  const WorkingCopyInfo draft = service.workingCopy(workingCopyId, false);
  if (draft.generation != generation || !draft.baseRevision) {
    return fail(QStringLiteral("Historical action draft generation or HEAD is stale"));
  }
  if (!archiveSelectionAllowed(draft)) {
    return fail(QStringLiteral("Historical action selection requires a clean suspended draft or checkpoint"));
  }
  const std::optional<RevisionGraphHead> branch = service.branchById(draft.projectId, draft.branchId);
  if (!branch || branch->revision != draft.baseRevision) {
    return fail(QStringLiteral("Historical action draft no longer follows its branch HEAD"));
  }
  // The proof and the plan read the same immutable revisions: once each, for this plan only.
  RevisionReads reads(service, draft.projectId);
  // A clean draft on the revision reads the revision's records: a network kept from its last whole
  // load or navigation is the one a load at the revision gives.
  LoadedAtRevision loaded;
  if (draft.baseRevision == revision && draft.changes.empty()) {
    loaded = [&](const QUuid& network) { return keptDraftHydraulicNetwork(service, draft, network); };
  }
  const std::shared_ptr<const VerifiedHydraulicRevisionCoverage> coverage =
      keptHydraulicRevisionCoverage(reads, service, draft.projectId, branch->name, revision, error, loaded);
  if (!coverage) {
    return std::nullopt;
  }
  const std::uint64_t actionCount = coverage->actionCount;
  if (actionCount == 0 || position > actionCount || coverage->networkTracks.empty()) {
    return fail(QStringLiteral("Historical action boundary is outside a completely verified archive"));
  }
  const std::string keptKey = keptArchivePlanKey(service, draft, revision);
  std::optional<std::vector<ModelChange>> changes;
  const bool whole = archivePlansAlwaysWhole().load(std::memory_order_relaxed);
  if (const std::shared_ptr<const KeptArchivePlan> kept = whole ? nullptr : keptArchivePlans().find(keptKey);
      kept && kept->coverage.lock() == coverage) {
    changes = steppedArchiveChanges(*kept, *coverage, position, reads.at(*draft.baseRevision));
  } else if (const std::optional<KeptArchivePlan> atEnd =
                 whole ? std::nullopt
                       : emptyPlanAtArchiveEnd(service, workingCopyId, draft, coverage, revision, generation,
                                               reads, keptKey)) {
    changes = steppedArchiveChanges(*atEnd, *coverage, position, reads.at(*draft.baseRevision));
  }
  if (!changes) {
    changes = wholeArchiveChanges(service, workingCopyId, draft, *coverage, revision, position, generation,
                                  reads, fail);
    if (!changes) {
      return std::nullopt;
    }
  }
  const WorkingCopyInfo again = service.workingCopy(workingCopyId, false);
  const std::optional<RevisionGraphHead> branchAgain = service.branchById(draft.projectId, draft.branchId);
  if (again.generation != generation || again.baseRevision != draft.baseRevision || !branchAgain ||
      branchAgain->revision != draft.baseRevision) {
    return fail(QStringLiteral("Historical action draft changed during planning"));
  }
  keptArchivePlans().keep(
      std::make_shared<const KeptArchivePlan>(KeptArchivePlan{keptKey, coverage, position, *changes}));
  return ArchiveNavigationPlan{draft.draftId,      revision.toString(), coverage->commitOperationId, position,
                               draft.baseRevision, generation,          std::move(*changes)};
}

}  // namespace

std::uint64_t archivePlansMadeWhole() {
  return wholeArchivePlanCount().load(std::memory_order_relaxed);
}

void makeArchivePlansWhole(bool whole) {
  archivePlansAlwaysWhole().store(whole, std::memory_order_relaxed);
}

std::optional<VerifiedHydraulicActionNavigationPlan> planVerifiedHydraulicActionNavigation(
    ProjectService& service, std::string_view workingCopyId, const RevisionId& revision,
    unsigned long long actionPosition, unsigned long long expectedGeneration, QString* error) {
  if (error) {
    *error = QString();
  }
  try {
    return planArchiveNavigation(service, workingCopyId, revision, actionPosition, expectedGeneration, error);
  } catch (const std::exception& failure) {
    return HistoryFailure{error}(failure);
  }
}

std::optional<WorkingCopyInfo> navigateVerifiedHydraulicAction(
    ProjectService& service, std::string_view operationId, std::string_view workingCopyId,
    std::string_view sessionId, std::string_view fencingToken, const RevisionId& expectedHead,
    const RevisionId& revision, unsigned long long actionPosition, unsigned long long expectedGeneration,
    QString* error) {
  if (error) {
    *error = QString();
  }
  const HistoryFailure fail{error};
  try {
    const WorkingCopyInfo draft = service.workingCopy(workingCopyId, false);
    // A repeated request is answered by the service from what it recorded, without a new plan.
    if (draft.historyOperationId && *draft.historyOperationId == operationId) {
      return service.publishVerifiedHistoryActionNavigation(
          operationId, workingCopyId, sessionId, fencingToken, expectedGeneration, expectedHead, revision,
          draft.historyArchiveOperationId.value_or(std::string()), actionPosition, {});
    }
    const std::optional<VerifiedHydraulicActionNavigationPlan> planned =
        planVerifiedHydraulicActionNavigation(service, workingCopyId, revision, actionPosition,
                                              expectedGeneration, error);
    if (!planned) {
      return std::nullopt;
    }
    if (planned->expectedHead != expectedHead || planned->workingCopyId != workingCopyId ||
        planned->revisionId != revision.toString() || planned->actionPosition != actionPosition) {
      return fail(QStringLiteral("Verified navigation plan identity or HEAD mismatch"));
    }
    return service.publishVerifiedHistoryActionNavigation(
        operationId, workingCopyId, sessionId, fencingToken, expectedGeneration, expectedHead, revision,
        planned->commitOperationId, actionPosition, planned->changes);
  } catch (const std::exception& failure) {
    return fail(failure);
  }
}

}  // namespace velto::zofta::hydraulic
