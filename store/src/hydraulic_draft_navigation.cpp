// Undo and redo inside a draft's own journal: the network the journal starts from (the draft's
// base, the state of an archived fork, or the seed of an unborn draft) is rebuilt and proven, the
// journal is replayed from it and checked against what the draft persisted, and the target
// position becomes the draft's complete set of native changes, read back before publication.

#include "hydraulic_action_replay.h"
#include "hydraulic_indexed_edits.h"
#include "hydraulic_navigation_overlay.h"

#include <velto/model/model_codec.h>
#include <velto/model/model_edit_transaction.h>
#include <velto/store/hydraulic_network_persistence.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <iterator>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <tuple>

namespace velto::zofta::hydraulic {
namespace {

using model::ModelCodec;
using model::NetworkHydraulic;
using JournalNavigationPlan = VerifiedHydraulicDraftActionNavigationPlan;

constexpr std::uint64_t kJournalBaseScanBound = 65536;

// The records stored at the draft's base (none for an unborn draft), read in one bounded scan
// and kept for the next navigation on the same base.
std::shared_ptr<const RevisionRecords> journalBaseRecords(ProjectService& service,
                                                          const WorkingCopyInfo& draft,
                                                          const ProjectId& project) {
  if (!draft.baseRevision) {
    return std::make_shared<const RevisionRecords>();
  }
  return service.withRepository(draft.projectId, [&](Repository& repository) {
    std::shared_ptr<const RevisionRecords> records =
        keptRevisionRecords(repository, project, *draft.baseRevision);
    if (records->size() > kJournalBaseScanBound) {
      throw StorageError(StorageErrorKind::LimitExceeded, "Active history base exceeds bounded model scan");
    }
    return records;
  });
}

// The keys of the network roots stored at the base, in scan order, or, for an unborn draft,
// saved by it.
std::vector<ModelKey> journalNetworkRoots(const WorkingCopyInfo& draft,
                                          const std::map<ModelKey, ModelRecord>& baseRecords) {
  std::vector<ModelKey> roots;
  if (draft.baseRevision) {
    for (const auto& [key, record] : baseRecords) {
      if (record.kind == kNetworkRootKind) {
        roots.push_back(key);
      }
    }
    return roots;
  }
  for (const ModelChange& change : draft.changes) {
    if (change.record && change.record->kind == kNetworkRootKind) {
      roots.push_back(change.key);
    }
  }
  return roots;
}

const char* const kIneligibleJournal = "Active draft journal, generation or HEAD is not eligible";

bool refuseJournal(const HistoryFailure& fail, const QString& message) {
  fail(message);
  return false;
}

// What every target position of one journal shares: the draft as read, its base records, the
// network the journal starts from and the journal itself, replayed up to the persisted cursor
// and proven to explain the persisted draft.
struct PreparedJournal {
  WorkingCopyInfo draft;
  std::shared_ptr<const RevisionRecords> baseRecords;
  QUuid network;
  // Shared by the journals kept for later generations of the draft that do not change them.
  std::shared_ptr<const KeySet> baseKeys = std::make_shared<const KeySet>();
  std::shared_ptr<const KeySet> currentKeys = std::make_shared<const KeySet>();
  std::optional<NetworkHydraulic> start;
  NetworkHydraulic tip;
  // The members of `tip` for the validation of actions applied to it, taken when first needed.
  std::shared_ptr<const HydraulicReplayMembers> tipMembers;
  std::vector<Bytes> journal;
  std::uint64_t journalBytes = 0;
  // The networks at the positions asked for, from the same replay that proved the journal.
  std::map<std::uint64_t, NetworkHydraulic> atWanted;

  RecordLookup atBase() const {
    return [this](const ModelKey& key) -> std::optional<ModelRecord> {
      const auto found = baseRecords->find(key);
      return found != baseRecords->end() ? std::optional<ModelRecord>(found->second) : std::nullopt;
    };
  }
};

// The journal's persisted position in `draft`; false with the reason set when the journal is not
// eligible for a step to `position` at `generation`.
bool journalEligible(const WorkingCopyInfo& draft, std::uint64_t generation, std::uint64_t position,
                     std::uint64_t& current, const HistoryFailure& fail) {
  const QString ineligible = QString::fromLatin1(kIneligibleJournal);
  if (draft.generation != generation || draft.eventCount == 0 || draft.eventCount != draft.events.size() ||
      position > draft.eventCount) {
    return refuseJournal(fail, ineligible);
  }
  current = draft.eventCount;
  if (draft.historyRevisionId) {
    if (!draft.historyActionPosition || !draft.historyArchiveOperationId ||
        draft.draftActionPosition != std::uint64_t{0}) {
      return refuseJournal(fail, ineligible);
    }
    current = 0;
  } else if (draft.draftActionPosition) {
    if (*draft.draftActionPosition > draft.eventCount) {
      return refuseJournal(fail, QStringLiteral("Persisted draft cursor is outside the journal"));
    }
    current = *draft.draftActionPosition;
  }
  return true;
}

bool journalBranchUnmoved(ProjectService& service, const WorkingCopyInfo& draft, const HistoryFailure& fail) {
  const std::optional<RevisionGraphHead> branch = service.branchById(draft.projectId, draft.branchId);
  if (!branch || branch->revision != draft.baseRevision) {
    return refuseJournal(fail, QStringLiteral("Active draft branch HEAD has changed"));
  }
  return true;
}

// Fills `prepared` (kept in place: its base lookup refers to it) from `read`, the draft as just
// read whole; false with the reason set when the journal is not eligible (or shorter than
// `position`) or does not explain the draft.
bool prepareJournal(ProjectService& service, WorkingCopyInfo read, std::uint64_t generation,
                    std::uint64_t position, const std::vector<unsigned long long>& wanted,
                    PreparedJournal& prepared, const HistoryFailure& fail) {
  prepared.draft = std::move(read);
  const WorkingCopyInfo& draft = prepared.draft;
  const bool onArchive = draft.historyRevisionId.has_value();
  std::uint64_t current = 0;
  if (!journalEligible(draft, generation, position, current, fail)) {
    return false;
  }
  const std::optional<RevisionGraphHead> branch = service.branchById(draft.projectId, draft.branchId);
  if (!branch || branch->revision != draft.baseRevision) {
    return refuseJournal(fail, QStringLiteral("Active draft branch HEAD has changed"));
  }
  const std::optional<ProjectId> project = ProjectId::parse(draft.projectId);
  if (!project) {
    return refuseJournal(fail, QStringLiteral("Invalid draft project identity"));
  }
  // The base revision never changes: its one scan answers every later read at the base.
  prepared.baseRecords = journalBaseRecords(service, draft, *project);
  const std::vector<ModelKey> roots = journalNetworkRoots(draft, *prepared.baseRecords);
  if (roots.size() != 1) {
    return refuseJournal(fail,
                         QStringLiteral("Active journal replay requires one unambiguous hydraulic network"));
  }
  const QUuid network = uuidFromKey(roots.front());
  prepared.network = network;
  NativeOverlay saved;
  for (const ModelChange& change : draft.changes) {
    if (!saved.emplace(change.key, change.record).second) {
      return refuseJournal(fail, QStringLiteral("Active draft contains duplicate native keys"));
    }
  }
  const RecordLookup atBase = prepared.atBase();
  const RecordLookup persistedLookup = overlayLookup(saved, atBase);
  const std::optional<NetworkHydraulic> persisted = loadDraftHydraulicNetwork(persistedLookup, network);
  if (!persisted) {
    return refuseJournal(fail, QStringLiteral("Active draft cannot be loaded as its hydraulic network"));
  }
  // The navigation that follows starts from this network.
  keepDraftHydraulicNetwork(service, draft, *persisted);

  std::optional<NetworkHydraulic>& start = prepared.start;
  if (draft.baseRevision) {
    start = loadDraftHydraulicNetwork(atBase, network);
    if (!start) {
      return refuseJournal(fail, QStringLiteral("Active draft committed network base cannot be loaded"));
    }
    if (draft.forkRevisionId) {
      if (!draft.forkActionPosition || !draft.forkOperationId) {
        return refuseJournal(fail, QStringLiteral("Active journal has an incomplete History fork origin"));
      }
      const std::optional<RevisionId> fork = RevisionId::parse(*draft.forkRevisionId);
      if (!fork) {
        return refuseJournal(fail, QStringLiteral("Active journal fork revision is invalid"));
      }
      QString reason;
      const std::optional<VerifiedHydraulicRevisionCoverage> coverage =
          verifyHydraulicRevisionActionCoverage(service, draft.projectId, branch->name, *fork, &reason);
      if (!coverage || coverage->commitOperationId != *draft.forkOperationId ||
          coverage->networkTracks.size() != 1 || coverage->actionCount < *draft.forkActionPosition ||
          coverage->networkTracks.front().checkpoint.uuid != network) {
        return refuseJournal(fail,
                             QStringLiteral("Cannot verify the journal's archived fork source: ") + reason);
      }
      const VerifiedHydraulicNetworkActionTrack& track = coverage->networkTracks.front();
      const auto kept = std::count_if(track.actionPositions.begin(), track.actionPositions.end(),
                                      [&](std::uint64_t at) { return at < *draft.forkActionPosition; });
      // The coverage proof replayed and validated the track whole; the fork state is one it passed.
      start = provenHydraulicActionBoundary(track.checkpoint, track.frames, std::uint64_t(kept), &reason);
      if (!start) {
        return refuseJournal(
            fail, QStringLiteral("Cannot reconstruct the journal's archived fork state: ") + reason);
      }
    }
  }

  const char* badRoot = "Invalid active history network root";
  const char* badChunk = "Invalid active history membership chunk";
  if (draft.baseRevision) {
    prepared.baseKeys = std::make_shared<const KeySet>(networkKeySet(atBase, network, badRoot, badChunk));
  }
  prepared.currentKeys =
      std::make_shared<const KeySet>(networkKeySet(persistedLookup, network, badRoot, badChunk));
  for (const auto& [key, record] : saved) {
    const bool owned = prepared.baseKeys->count(key) != 0 || prepared.currentKeys->count(key) != 0;
    if (!owned && (record || atBase(key))) {
      return refuseJournal(fail, QStringLiteral("Unjournaled or unowned native draft record is present"));
    }
  }

  std::vector<Bytes>& journal = prepared.journal;
  journal.reserve(draft.events.size());
  for (const WorkingCopyEvent& event : draft.events) {
    QString reason;
    const std::optional<model::ModelEditTransaction> action =
        model::ModelEditTransactionCodec::decode(qByteArrayFromBytes(event.frame), &reason);
    if (!action ||
        action->transactionUuid.toString(QUuid::WithoutBraces) != QString::fromStdString(event.eventId)) {
      return refuseJournal(fail, QStringLiteral("Active MODEL journal identity mismatch: ") + reason);
    }
    journal.push_back(event.frame);
    prepared.journalBytes += event.frame.size();
  }
  if (!draft.baseRevision) {
    QString reason;
    const std::optional<std::vector<Bytes>> inverted = invertedHydraulicActions(journal, current, &reason);
    if (!inverted) {
      return refuseJournal(fail, reason);
    }
    // The seed's states are not validated on the way back: the forward replay below validates
    // the seed and every state after it and must end at the persisted draft, which is the proof.
    start = provenHydraulicActionBoundary(*persisted, *inverted, inverted->size(), &reason);
    if (!start) {
      return refuseJournal(fail, QStringLiteral("Cannot verify unborn network seed: ") + reason);
    }
  }

  QString reason;
  std::vector<unsigned long long> boundaries{current};
  for (const unsigned long long at : wanted) {
    if (at <= draft.eventCount) {
      boundaries.push_back(at);
    }
  }
  std::optional<std::vector<NetworkHydraulic>> replayed =
      replayHydraulicActionBoundaries(*start, nullptr, journal, boundaries, &prepared.tip, &reason);
  if (!replayed) {
    return refuseJournal(fail, QStringLiteral("Active MODEL journal cannot be replayed: ") + reason);
  }
  for (std::size_t i = 1; i < boundaries.size(); ++i) {
    prepared.atWanted.emplace(boundaries[i], std::move((*replayed)[i]));
  }
  const std::optional<NetworkHydraulic> atCurrent = std::move(replayed->front());
  // A draft parked on archived history holds the archive's records, not its journal's.
  if (!onArchive &&
      ModelCodec<NetworkHydraulic>::encode(*persisted) != ModelCodec<NetworkHydraulic>::encode(*atCurrent)) {
    return refuseJournal(fail,
                         QStringLiteral("Active MODEL actions do not explain the persisted draft model"));
  }
  return true;
}

// The plan of a step to `position` on a prepared journal, read back before it is handed out.
std::optional<JournalNavigationPlan> planOnJournal(const PreparedJournal& prepared, std::uint64_t position,
                                                   const HistoryFailure& fail) {
  const WorkingCopyInfo& draft = prepared.draft;
  if (position > draft.eventCount) {
    return fail(QString::fromLatin1(kIneligibleJournal));
  }
  QString reason;
  // A position the proving replay passed needs no replay of its own.
  std::optional<NetworkHydraulic> target;
  if (const auto found = prepared.atWanted.find(position); found != prepared.atWanted.end()) {
    target = found->second;
  } else {
    target = replayHydraulicActionBoundary(*prepared.start, &prepared.tip, prepared.journal, position,
                                           nullptr, &reason);
  }
  if (!target) {
    return fail(QStringLiteral("Selected active action cannot be reconstructed: ") + reason);
  }

  NativeOverlay replacement;
  KeySet targetKeys;
  for (ModelChange& change : fullDraftHydraulicNetworkChanges(*target)) {
    if (!targetKeys.insert(change.key).second) {
      return fail(QStringLiteral("Rebuilt active network contains duplicate native keys"));
    }
    replacement[change.key] = std::move(change.record);
  }
  for (const KeySet* keys : {prepared.baseKeys.get(), prepared.currentKeys.get()}) {
    for (const ModelKey& key : *keys) {
      if (targetKeys.count(key) == 0) {
        replacement[key] = std::nullopt;
      }
    }
  }
  if (replacement.size() > maxDraftChanges) {
    return fail(QStringLiteral("Active draft replacement exceeds native change limit"));
  }
  const RecordLookup atBase = prepared.atBase();
  std::vector<ModelChange> changes = prunedChanges(replacement, atBase);
  const std::optional<NetworkHydraulic> readBack =
      loadDraftHydraulicNetwork(overlayLookup(replacement, atBase), prepared.network);
  if (!readBack ||
      ModelCodec<NetworkHydraulic>::encode(*readBack) != ModelCodec<NetworkHydraulic>::encode(*target)) {
    return fail(QStringLiteral("Native active overlay differs from verified MODEL action state"));
  }
  return JournalNavigationPlan{draft.draftId, draft.baseRevision, draft.generation,
                               position,      std::move(changes), std::move(*readBack)};
}

// One entity's edit of a journal frame, in the direction a step takes it.
struct JournalFieldStep {
  QUuid uuid;
  ModelKey key;
  Bytes from;
  Bytes to;
};

// The edits of `frame` when each changes an entity in place (both images present), read forward
// or backward; nothing when the frame creates or deletes an entity (its membership changes).
std::optional<std::vector<JournalFieldStep>> journalFieldSteps(const model::ModelEditTransaction& action,
                                                               bool backward) {
  std::vector<JournalFieldStep> steps;
  for (const model::ModelEntityEdit& edit : action.edits) {
    if (!edit.before || !edit.after) {
      return std::nullopt;
    }
    Bytes before = bytesFromQByteArray(*edit.before);
    Bytes after = bytesFromQByteArray(*edit.after);
    steps.push_back({edit.entityUuid, keyFromUuid(edit.entityUuid), backward ? std::move(after) : before,
                     backward ? std::move(before) : std::move(after)});
  }
  return steps;
}

std::optional<std::vector<JournalFieldStep>> journalFieldSteps(const Bytes& frame, bool backward) {
  QString reason;
  const std::optional<model::ModelEditTransaction> action =
      model::ModelEditTransactionCodec::decode(qByteArrayFromBytes(frame), &reason);
  if (!action) {
    return std::nullopt;
  }
  return journalFieldSteps(*action, backward);
}

// A plan's whole replacement stays within the draft's change limit: for an unborn draft its
// changes are the target's records, and the persisted draft's keys the target lacks are deleted.
bool unbornPlanWithinLimit(const PreparedJournal& prepared, const std::vector<ModelChange>& changes) {
  std::size_t size = changes.size();
  for (const KeySet* keys : {prepared.baseKeys.get(), prepared.currentKeys.get()}) {
    for (const ModelKey& key : *keys) {
      const auto at =
          std::lower_bound(changes.begin(), changes.end(), key,
                           [](const ModelChange& change, const ModelKey& k) { return change.key < k; });
      if (at == changes.end() || at->key != key) {
        ++size;
      }
    }
  }
  return size <= maxDraftChanges;
}

// How far a plan is stepped from a nearby one before the plan is rebuilt whole instead: a few
// frames of any size, or, while the frames between stay small, as far as a burst of saves carries
// the cursor before the window reads it again (a whole rebuild costs the whole network).
constexpr std::uint64_t kMaxJournalPlanStep = 8;
constexpr std::uint64_t kMaxSmallJournalPlanStep = 40;
constexpr std::uint64_t kMaxSmallJournalPlanStepBytes = 256 * 1024;

bool journalPlanStepInReach(const std::vector<Bytes>& journal, std::uint64_t low, std::uint64_t high) {
  if (high - low <= kMaxJournalPlanStep) {
    return true;
  }
  if (high - low > kMaxSmallJournalPlanStep || high > journal.size()) {
    return false;
  }
  std::uint64_t bytes = 0;
  for (std::uint64_t at = low; at < high; ++at) {
    bytes += journal[at].size();
  }
  return bytes <= kMaxSmallJournalPlanStepBytes;
}

// The plan of a step to `position` from the plan of a nearby position on the same journal of an
// unborn draft: the frames between them are applied to that plan's network (its states were
// validated by the journal's proof) and, when they only change fields in place, the records of
// the entities they edit take their new images. Nothing when a frame is of another kind; the
// caller then rebuilds the plan whole. `fromMeasured`: `from` is known to be within the change
// limit on these key sets, and so is the plan, which changes the same keys.
std::optional<JournalNavigationPlan> steppedJournalPlan(const PreparedJournal& prepared,
                                                        const JournalNavigationPlan& from,
                                                        std::uint64_t position, bool fromMeasured) {
  const WorkingCopyInfo& draft = prepared.draft;
  if (draft.baseRevision || position > draft.eventCount || from.actionPosition > draft.eventCount ||
      from.workingCopyId != draft.draftId || from.expectedHead || position == from.actionPosition ||
      prepared.journal.size() != draft.eventCount) {
    return std::nullopt;
  }
  const bool backward = position < from.actionPosition;
  const std::uint64_t low = backward ? position : from.actionPosition;
  const std::uint64_t high = backward ? from.actionPosition : position;
  if (!journalPlanStepInReach(prepared.journal, low, high)) {
    return std::nullopt;
  }
  // The frames between the two positions, in journal order.
  const std::vector<Bytes> between(prepared.journal.begin() + std::ptrdiff_t(low),
                                   prepared.journal.begin() + std::ptrdiff_t(high));
  std::vector<ModelChange> changes = from.changes;
  for (std::size_t i = 0; i < between.size(); ++i) {
    const Bytes& frame = between[backward ? between.size() - 1 - i : i];
    const std::optional<std::vector<JournalFieldStep>> steps = journalFieldSteps(frame, backward);
    if (!steps) {
      return std::nullopt;
    }
    for (const JournalFieldStep& step : *steps) {
      const auto at =
          std::lower_bound(changes.begin(), changes.end(), step.key,
                           [](const ModelChange& change, const ModelKey& k) { return change.key < k; });
      if (at == changes.end() || at->key != step.key || !at->record || at->record->payload != step.from) {
        return std::nullopt;
      }
      std::optional<ModelRecord> next = fieldStepRecord(*at->record, step.uuid, step.to);
      if (!next) {
        return std::nullopt;
      }
      at->record = std::move(next);
    }
  }
  if (!fromMeasured && !unbornPlanWithinLimit(prepared, changes)) {
    return std::nullopt;
  }
  QString reason;
  std::vector<Bytes> applied = between;
  if (backward) {
    std::optional<std::vector<Bytes>> inverted = invertedHydraulicActions(between, between.size(), &reason);
    if (!inverted) {
      return std::nullopt;
    }
    applied = std::move(*inverted);
  }
  std::optional<NetworkHydraulic> target =
      provenHydraulicActionBoundary(from.target, applied, applied.size(), &reason);
  if (!target) {
    return std::nullopt;
  }
  return JournalNavigationPlan{draft.draftId, draft.baseRevision, draft.generation,
                               position,      std::move(changes), std::move(*target)};
}

// A save's journal hand-off, with how many unrun hand-offs of earlier saves it runs first.
struct PendingJournalHandOff {
  std::shared_future<void> run;
  std::size_t chained = 0;
};

// Journal hand-offs of saves not yet run, by draft key. A save replies before its hand-off runs;
// the first request that reads the kept journals or networks of that draft runs it first, on its
// own thread (a waiter that finds it running waits for it), so a request never sees the journal
// before the save it follows. A following save's hand-off takes the place of one not yet run and
// runs it first. The store keeps no threads of its own running (a bundle export joins the one
// it starts before it returns).
class PendingJournalHandOffs {
public:
  void start(const std::string& key, std::function<void()> work, std::size_t chained) {
    const std::lock_guard lock(mutex_);
    pending_[key] = {std::async(std::launch::deferred, std::move(work)).share(), chained};
  }

  // `key`'s hand-off when it has not run yet.
  std::optional<PendingJournalHandOff> unrun(const std::string& key) {
    const std::lock_guard lock(mutex_);
    const auto at = pending_.find(key);
    if (at == pending_.end() ||
        at->second.run.wait_for(std::chrono::seconds(0)) == std::future_status::ready) {
      return std::nullopt;
    }
    return at->second;
  }

  // Forgets `key`'s hand-off without running it.
  void drop(const std::string& key) {
    const std::lock_guard lock(mutex_);
    pending_.erase(key);
  }

  void await(const std::string& key) {
    std::shared_future<void> pending;
    {
      const std::lock_guard lock(mutex_);
      const auto at = pending_.find(key);
      if (at == pending_.end()) {
        return;
      }
      pending = at->second.run;
    }
    pending.wait();  // runs it here unless another request already does
    dropFinished();
  }

  void awaitUnder(const std::string& prefix) {
    std::vector<std::shared_future<void>> pending;
    {
      const std::lock_guard lock(mutex_);
      for (const auto& [key, handOff] : pending_) {
        if (key.starts_with(prefix)) {
          pending.push_back(handOff.run);
        }
      }
    }
    for (const std::shared_future<void>& future : pending) {
      future.wait();
    }
    dropFinished();
  }

  // Forgets the hand-offs not yet run under `prefix` without running them: the next request
  // proves its journal from the files.
  void dropUnder(const std::string& prefix) {
    const std::lock_guard lock(mutex_);
    std::erase_if(pending_, [&](const auto& entry) { return entry.first.starts_with(prefix); });
  }

private:
  // Only those that have run: one not yet run stays for its draft's next request.
  void dropFinished() {
    const std::lock_guard lock(mutex_);
    std::erase_if(pending_, [](const auto& entry) {
      return entry.second.run.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
    });
  }

  std::mutex mutex_;
  std::map<std::string, PendingJournalHandOff> pending_;
};

PendingJournalHandOffs& pendingJournalHandOffs() {
  static PendingJournalHandOffs pending;
  return pending;
}

std::mutex journalHandOffSeamMutex;
std::function<void()> journalHandOffSeam;

// Journals proven for recent requests, with the steps planned on them. A journal is a function of
// the draft as read whole (its files), the base revision's records and the archives it forks from,
// which never change: a later request whose fresh read of the draft equals the kept one (lease
// fields aside) and whose branch HEAD has not moved is answered from it, and the cursor's planned
// undo and redo serve the navigation that follows. Anything else is proven again. Bounded: the
// least recently used journal goes first.
struct KeptJournal {
  std::string key;
  // prepared.draft is the draft it was kept for, lease fields aside: the input of the proof.
  PreparedJournal prepared;
  mutable std::mutex plansMutex;
  std::map<std::uint64_t, std::shared_ptr<const JournalNavigationPlan>> plans;
  // Positions of plans known to be within the change limit on this journal's key sets: made on it,
  // measured on it, or carried from a journal with the same key sets.
  std::set<std::uint64_t> measuredPlans;
};

WorkingCopyInfo journalInputs(WorkingCopyInfo draft) {
  draft.leaseSessionId.reset();
  draft.fencingToken.reset();
  draft.leaseExpiresAtMs = 0;
  return draft;
}

std::string keptJournalKey(const ProjectService& service, std::string_view draftId) {
  return service.root().string() + '\n' + std::string(draftId);
}

class KeptJournals {
public:
  std::shared_ptr<KeptJournal> find(const std::string& key, const WorkingCopyInfo& inputs) {
    pendingJournalHandOffs().await(key);
    const std::lock_guard lock(mutex_);
    for (auto at = entries_.begin(); at != entries_.end(); ++at) {
      if ((*at)->key == key) {
        std::shared_ptr<KeptJournal> found = *at;
        entries_.erase(at);
        if (found->prepared.draft != inputs) {
          return nullptr;  // the draft moved on: its old journal is of no further use
        }
        entries_.push_front(found);
        return found;
      }
    }
    return nullptr;
  }

  // The journal kept for `key`, whatever the draft holds now.
  std::shared_ptr<KeptJournal> peek(const std::string& key) {
    pendingJournalHandOffs().await(key);
    return peekKept(key);
  }

  // peek without running a pending hand-off: for the hand-off that runs after its predecessor.
  std::shared_ptr<KeptJournal> peekKept(const std::string& key) {
    const std::lock_guard lock(mutex_);
    for (const std::shared_ptr<KeptJournal>& kept : entries_) {
      if (kept->key == key) {
        return kept;
      }
    }
    return nullptr;
  }

  // `held`, the journal kept for `key`, out of the list when its caller's is the only other
  // reference: nothing else can reach it then, and the caller may move from it. Nothing otherwise,
  // and it stays.
  std::shared_ptr<KeptJournal> takeSole(const std::string& key, const std::shared_ptr<KeptJournal>& held) {
    const std::lock_guard lock(mutex_);
    for (auto at = entries_.begin(); at != entries_.end(); ++at) {
      if ((*at)->key == key) {
        if (*at != held || held.use_count() != 2) {
          return nullptr;
        }
        std::shared_ptr<KeptJournal> taken = std::move(*at);
        entries_.erase(at);
        return taken;
      }
    }
    return nullptr;
  }

  void keep(std::shared_ptr<KeptJournal> entry) {
    const std::lock_guard lock(mutex_);
    entries_.remove_if([&](const std::shared_ptr<KeptJournal>& kept) { return kept->key == entry->key; });
    entries_.push_front(std::move(entry));
    while (entries_.size() > kCapacity) {
      entries_.pop_back();
    }
  }

  std::size_t states() {
    pendingJournalHandOffs().awaitUnder(std::string());
    const std::lock_guard lock(mutex_);
    std::size_t count = 0;
    for (const std::shared_ptr<KeptJournal>& kept : entries_) {
      count += kept->prepared.atWanted.size();
    }
    return count;
  }

  void forget(const std::string& key) {
    const std::lock_guard lock(mutex_);
    entries_.remove_if([&](const std::shared_ptr<KeptJournal>& kept) { return kept->key == key; });
  }

  void forgetUnder(const std::string& prefix) {
    const std::lock_guard lock(mutex_);
    entries_.remove_if(
        [&](const std::shared_ptr<KeptJournal>& kept) { return kept->key.starts_with(prefix); });
  }

private:
  static constexpr std::size_t kCapacity = 2;  // each holds a few whole networks
  std::mutex mutex_;
  std::list<std::shared_ptr<KeptJournal>> entries_;
};

KeptJournals& keptJournals() {
  static KeptJournals journals;
  return journals;
}

std::atomic<std::uint64_t>& journalProofCount() {
  static std::atomic<std::uint64_t> count{0};
  return count;
}

// The journal of the draft as it is now, kept or proven afresh; nothing with the reason set.
// `read`, when given, is the draft read whole at `generation` by the caller, taken instead of
// reading it again: a draft that moved on since refuses the step that follows under its lock.
std::shared_ptr<KeptJournal> journalOf(ProjectService& service, std::string_view workingCopyId,
                                       std::uint64_t generation, std::uint64_t position,
                                       const std::vector<unsigned long long>& wanted,
                                       const HistoryFailure& fail, WorkingCopyInfo* read = nullptr) {
  // The proof does not look at the lease: the draft without it is both the key and the input.
  WorkingCopyInfo inputs =
      journalInputs(read && read->draftId == workingCopyId && read->generation == generation
                        ? std::move(*read)
                        : service.workingCopy(workingCopyId, true));
  const std::string key = keptJournalKey(service, workingCopyId);
  if (std::shared_ptr<KeptJournal> kept = keptJournals().find(key, inputs)) {
    std::uint64_t current = 0;
    if (!journalEligible(kept->prepared.draft, generation, position, current, fail) ||
        !journalBranchUnmoved(service, kept->prepared.draft, fail)) {
      return nullptr;
    }
    return kept;
  }
  journalProofCount().fetch_add(1, std::memory_order_relaxed);
  auto entry = std::make_shared<KeptJournal>();
  entry->key = key;
  if (!prepareJournal(service, std::move(inputs), generation, position, wanted, entry->prepared, fail)) {
    return nullptr;
  }
  keptJournals().keep(entry);
  return entry;
}

// Carries the plans of `before` near `current` into `into`, a journal of the same unborn draft with
// the same start and the same first `validUpTo` frames: such a plan is a function of those alone
// (its generation is answered afresh). Only the neighbourhood is kept: each plan holds a network.
void carryNearbyPlans(const KeptJournal& before, KeptJournal& into, std::uint64_t current,
                      std::uint64_t validUpTo) {
  if (into.prepared.draft.baseRevision || before.prepared.draft.baseRevision) {
    return;
  }
  const bool sameKeys = before.prepared.baseKeys == into.prepared.baseKeys &&
                        before.prepared.currentKeys == into.prepared.currentKeys;
  const std::lock_guard lock(before.plansMutex);
  // With none near, the nearest below stays, which a few saves in a row left behind: the next
  // read steps it to the cursor instead of rebuilding a plan whole.
  std::optional<std::uint64_t> nearestBelow;
  const auto carry = [&](std::uint64_t position, const std::shared_ptr<const JournalNavigationPlan>& plan) {
    into.plans.emplace(position, plan);
    if (sameKeys && before.measuredPlans.count(position) != 0) {
      into.measuredPlans.insert(position);
    }
  };
  for (const auto& [position, plan] : before.plans) {
    if (position <= validUpTo && position + 2 >= current && position <= current + 2) {
      carry(position, plan);
    } else if (position <= validUpTo && position + 2 < current &&
               position + kMaxSmallJournalPlanStep >= current) {
      nearestBelow = position;
    }
  }
  if (into.plans.empty() && nearestBelow) {
    carry(*nearestBelow, before.plans.at(*nearestBelow));
  }
}

// A journal kept for `now`, the draft that `before`'s journal was kept for moved on to: the same
// base, network and start; the caller sets what the move changed.
std::shared_ptr<KeptJournal> successorJournal(const KeptJournal& before, WorkingCopyInfo now) {
  auto entry = std::make_shared<KeptJournal>();
  entry->key = before.key;
  PreparedJournal& prepared = entry->prepared;
  prepared.draft = journalInputs(std::move(now));
  prepared.baseRecords = before.prepared.baseRecords;
  prepared.network = before.prepared.network;
  prepared.baseKeys = before.prepared.baseKeys;
  prepared.start = before.prepared.start;
  return entry;
}

// True when `after` holds the records of `before` under the same keys, each present in both or in
// neither, and the same network root and membership chunks: the network's key set, which those
// alone give, is unchanged.
bool sameMembership(const std::vector<ModelChange>& before, const std::vector<ModelChange>& after) {
  if (before.size() != after.size()) {
    return false;
  }
  const auto membership = [](const std::optional<ModelRecord>& record) {
    return record && (record->kind == kNetworkRootKind || record->kind == kMembershipChunkKind);
  };
  for (std::size_t i = 0; i < before.size(); ++i) {
    const ModelChange& a = before[i];
    const ModelChange& b = after[i];
    if (a.key != b.key || a.record.has_value() != b.record.has_value() ||
        ((membership(a.record) || membership(b.record)) && a.record != b.record)) {
      return false;
    }
  }
  return true;
}

// After a step from `generation` to `position` was published with `plan` (kept, so perhaps
// planned on an earlier generation), the journal proven before it explains
// the draft as it is now: same journal, base and fork, the cursor at `position` and the records the
// plan read back, whose network is the plan's. `now` is the draft read whole after the step, its
// records already found to be the plan's; the journal is kept for it only when all the rest is
// what it holds.
void keepJournalAfterStep(ProjectService& service, const KeptJournal& before, WorkingCopyInfo now,
                          const JournalNavigationPlan& plan, std::uint64_t generation) {
  const WorkingCopyInfo& was = before.prepared.draft;
  std::uint64_t current = 0;
  if (now.generation != generation + 1 || was.generation != generation || now.draftId != was.draftId ||
      now.projectId != was.projectId || now.branchId != was.branchId ||
      now.baseRevision != was.baseRevision || now.historyRevisionId || was.historyRevisionId ||
      now.forkRevisionId != was.forkRevisionId || now.forkActionPosition != was.forkActionPosition ||
      now.forkOperationId != was.forkOperationId || now.events != was.events ||
      !journalEligible(now, now.generation, plan.actionPosition, current, HistoryFailure{nullptr}) ||
      current != plan.actionPosition) {
    return;
  }
  std::shared_ptr<KeptJournal> entry = successorJournal(before, std::move(now));
  PreparedJournal& prepared = entry->prepared;
  prepared.tip = before.prepared.tip;
  prepared.journal = before.prepared.journal;
  prepared.journalBytes = before.prepared.journalBytes;
  prepared.tipMembers = before.prepared.tipMembers;
  // Only the step's neighbourhood is kept, as for the plans: each state is a whole network, and
  // a walk down the journal would otherwise keep one for every position it passed.
  for (const auto& [position, network] : before.prepared.atWanted) {
    if (position + 2 >= plan.actionPosition && position <= plan.actionPosition + 2) {
      prepared.atWanted.emplace(position, network);
    }
  }
  prepared.atWanted.insert_or_assign(plan.actionPosition, plan.target);
  if (sameMembership(was.changes, prepared.draft.changes)) {
    // The key sets are read from the membership alone, and the records' keys and presence are the
    // ones the journal before proved owned: both stay (and the plans measured on them, measured).
    prepared.currentKeys = before.prepared.currentKeys;
  } else {
    NativeOverlay saved;
    for (const ModelChange& change : prepared.draft.changes) {
      saved.emplace(change.key, change.record);
    }
    const RecordLookup atBase = prepared.atBase();
    prepared.currentKeys = std::make_shared<const KeySet>(
        networkKeySet(overlayLookup(saved, atBase), prepared.network, "Invalid active history network root",
                      "Invalid active history membership chunk"));
    if (*prepared.currentKeys == *before.prepared.currentKeys) {
      prepared.currentKeys = before.prepared.currentKeys;  // the plans measured on them stay measured
    }
    for (const auto& [key, record] : saved) {
      const bool owned = prepared.baseKeys->count(key) != 0 || prepared.currentKeys->count(key) != 0;
      if (!owned && (record || atBase(key))) {
        return;
      }
    }
  }
  (void)service;
  carryNearbyPlans(before, *entry, plan.actionPosition, entry->prepared.draft.eventCount);
  keptJournals().keep(std::move(entry));
}

// The plan of a step to `position` on a kept journal, as kept (a plan carried over from an earlier
// generation still names that generation); nothing with the reason set.
std::shared_ptr<const JournalNavigationPlan> keptJournalPlan(ProjectService& service, KeptJournal& kept,
                                                             std::uint64_t position,
                                                             const HistoryFailure& fail) {
  const PreparedJournal& prepared = kept.prepared;
  const WorkingCopyInfo& draft = prepared.draft;
  std::shared_ptr<const JournalNavigationPlan> plan;
  {
    const std::lock_guard lock(kept.plansMutex);
    if (const auto found = kept.plans.find(position); found != kept.plans.end()) {
      plan = found->second;
    }
  }
  if (!plan) {
    // A plan of a nearby position, the nearest first, gives this one by the frames between them.
    std::optional<JournalNavigationPlan> planned;
    for (std::uint64_t distance = 1; distance <= kMaxSmallJournalPlanStep && !planned; ++distance) {
      for (const bool below : {true, false}) {
        if ((below && distance > position) || (!below && position + distance > draft.eventCount)) {
          continue;
        }
        const std::uint64_t nearby = below ? position - distance : position + distance;
        std::shared_ptr<const JournalNavigationPlan> from;
        bool fromMeasured = false;
        {
          const std::lock_guard lock(kept.plansMutex);
          if (const auto found = kept.plans.find(nearby); found != kept.plans.end()) {
            from = found->second;
            fromMeasured = kept.measuredPlans.count(nearby) != 0;
          }
        }
        if (from && (planned = steppedJournalPlan(prepared, *from, position, fromMeasured))) {
          break;
        }
      }
    }
    if (!planned) {
      planned = planOnJournal(prepared, position, fail);
    }
    if (!planned) {
      return nullptr;
    }
    plan = std::make_shared<const JournalNavigationPlan>(std::move(*planned));
    const std::lock_guard lock(kept.plansMutex);
    kept.plans.emplace(position, plan);
    kept.measuredPlans.insert(position);
  } else if (plan->expectedGeneration != draft.generation && !draft.baseRevision) {
    // A plan carried over from an earlier generation is measured against the draft as it is now.
    bool measured = false;
    {
      const std::lock_guard lock(kept.plansMutex);
      measured = kept.measuredPlans.count(position) != 0;
    }
    if (!measured) {
      if (!unbornPlanWithinLimit(prepared, plan->changes)) {
        fail(QStringLiteral("Active draft replacement exceeds native change limit"));
        return nullptr;
      }
      const std::lock_guard lock(kept.plansMutex);
      kept.measuredPlans.insert(position);
    }
  }
  const WorkingCopyInfo again = service.workingCopyMeta(draft.draftId);
  const std::optional<RevisionGraphHead> branchAgain = service.branchById(draft.projectId, draft.branchId);
  if (again.generation != prepared.draft.generation || again.baseRevision != draft.baseRevision ||
      !branchAgain || branchAgain->revision != draft.baseRevision) {
    fail(QStringLiteral("Active draft changed while verifying navigation"));
    return nullptr;
  }
  return plan;
}

std::optional<JournalNavigationPlan> planPreparedJournalNavigation(ProjectService& service, KeptJournal& kept,
                                                                   std::uint64_t position,
                                                                   const HistoryFailure& fail) {
  const std::shared_ptr<const JournalNavigationPlan> plan = keptJournalPlan(service, kept, position, fail);
  if (!plan) {
    return std::nullopt;
  }
  // Plans carried over from the journal of an earlier generation are answered for this one.
  JournalNavigationPlan answer = *plan;
  answer.expectedGeneration = kept.prepared.draft.generation;
  return answer;
}

std::optional<JournalNavigationPlan> planJournalNavigation(ProjectService& service,
                                                           std::string_view workingCopyId,
                                                           std::uint64_t position, std::uint64_t generation,
                                                           QString* error) {
  const HistoryFailure fail{error};
  const std::shared_ptr<KeptJournal> kept =
      journalOf(service, workingCopyId, generation, position, {position}, fail);
  if (!kept) {
    return std::nullopt;
  }
  return planPreparedJournalNavigation(service, *kept, position, fail);
}

}  // namespace

namespace {

// The last network loaded or navigated per draft (two drafts, least recently used out), with the
// base and records it stems from: the network is a function of those alone.
struct KeptDraftNetwork {
  std::string key;
  std::optional<RevisionId> base;
  std::shared_ptr<const std::vector<ModelChange>> changes;
  model::NetworkHydraulic network;
};

class KeptDraftNetworks {
public:
  std::optional<model::NetworkHydraulic> find(const std::string& key, const WorkingCopyInfo& draft,
                                              const QUuid& networkId) {
    pendingJournalHandOffs().await(key);
    const std::lock_guard lock(mutex_);
    for (const std::shared_ptr<const KeptDraftNetwork>& kept : entries_) {
      if (kept->key == key && kept->network.uuid == networkId && kept->base == draft.baseRevision &&
          *kept->changes == draft.changes) {
        return kept->network;
      }
    }
    return std::nullopt;
  }

  void keep(std::shared_ptr<const KeptDraftNetwork> entry) {
    const std::lock_guard lock(mutex_);
    entries_.remove_if([&](const auto& kept) { return kept->key == entry->key; });
    entries_.push_front(std::move(entry));
    while (entries_.size() > 2) {
      entries_.pop_back();
    }
  }

  void forget(const std::string& key) {
    const std::lock_guard lock(mutex_);
    entries_.remove_if([&](const auto& kept) { return kept->key == key; });
  }

  void forgetUnder(const std::string& prefix) {
    const std::lock_guard lock(mutex_);
    entries_.remove_if([&](const auto& kept) { return kept->key.starts_with(prefix); });
  }

private:
  std::mutex mutex_;
  std::list<std::shared_ptr<const KeptDraftNetwork>> entries_;
};

KeptDraftNetworks& keptDraftNetworks() {
  static KeptDraftNetworks networks;
  return networks;
}

// keepDraftHydraulicNetwork with `changes`, the draft's records, held by someone else already.
void keepDraftHydraulicNetwork(const ProjectService& service,
                               std::shared_ptr<const std::vector<ModelChange>> changes,
                               const WorkingCopyInfo& draft, const model::NetworkHydraulic& network) {
  keptDraftNetworks().keep(std::make_shared<const KeptDraftNetwork>(KeptDraftNetwork{
      keptJournalKey(service, draft.draftId), draft.baseRevision, std::move(changes), network}));
}

}  // namespace

std::optional<model::NetworkHydraulic> keptDraftHydraulicNetwork(const ProjectService& service,
                                                                 const WorkingCopyInfo& draft,
                                                                 const QUuid& networkId) {
  return keptDraftNetworks().find(keptJournalKey(service, draft.draftId), draft, networkId);
}

void keepDraftHydraulicNetwork(const ProjectService& service, const WorkingCopyInfo& draft,
                               const model::NetworkHydraulic& network) {
  keepDraftHydraulicNetwork(service, std::make_shared<const std::vector<ModelChange>>(draft.changes), draft,
                            network);
}

namespace {

// Saves in a row whose hand-offs wait for one reader: past this many, the next save leaves the
// journal to be proven from the files, so that no reader runs an unbounded chain.
constexpr std::size_t kMaxChainedJournalHandOffs = 32;

// Every field of a draft but its records, its journal and its lease, for comparing what a save
// read with the draft a journal was kept for.
template <typename Draft>
auto journalDraftFields(Draft& draft) {
  return std::tie(draft.draftId, draft.projectId, draft.branchId, draft.baseRevision, draft.sessionId,
                  draft.generation, draft.dirty, draft.eventCount, draft.lastSaveFingerprint,
                  draft.historyRevisionId, draft.historyActionPosition, draft.historyArchiveOperationId,
                  draft.draftActionPosition, draft.forkRevisionId, draft.forkActionPosition,
                  draft.forkOperationId, draft.historyOperationId, draft.historySourceGeneration);
}

// What a save's hand-off extends: the journal kept for the draft the save read, or, when the hand-off
// of the save before it has not run yet, that hand-off, whose journal is checked against what this
// save read once it has run.
struct JournalSaveSource {
  std::shared_ptr<const KeptJournal> kept;
  std::optional<std::shared_future<void>> after;
  std::size_t chained = 0;
  WorkingCopyInfo read;  // the fields of the draft the save read, without records or journal
  std::vector<std::string> journalIds;
};

// True when `kept` was proven on the draft a save read (`read`, its records aside, and the ids of
// its journal): an unborn draft with its cursor in its own journal (below the end after an undo,
// when the save keeps the journal up to the cursor and drops the rest).
bool journalServesSave(const KeptJournal& kept, const WorkingCopyInfo& read,
                       const std::vector<std::string>& journalIds) {
  const WorkingCopyInfo& was = kept.prepared.draft;
  std::uint64_t current = 0;
  if (read.baseRevision || read.historyRevisionId || read.forkRevisionId ||
      !journalEligible(was, was.generation, was.eventCount, current, HistoryFailure{nullptr}) ||
      journalIds.size() != was.events.size() || journalDraftFields(read) != journalDraftFields(was)) {
    return false;
  }
  for (std::size_t i = 0; i < journalIds.size(); ++i) {
    if (journalIds[i] != was.events[i].eventId) {
      return false;
    }
  }
  return true;
}

// The network at `position` of `prepared`, a journal whose tip is there and whose members are
// `members`, taken from its nearest kept state below (out of `atWanted`) and stepped forward in
// place by the frames between, which must edit fields only; nothing when no kept state is near
// enough or a frame between changes the membership.
std::optional<NetworkHydraulic> keptStateSteppedTo(PreparedJournal& prepared,
                                                   const HydraulicReplayMembers& members,
                                                   std::uint64_t position) {
  auto at = prepared.atWanted.upper_bound(position);
  if (at == prepared.atWanted.begin() || position > prepared.journal.size()) {
    return std::nullopt;
  }
  --at;
  const std::uint64_t from = at->first;
  if (position - from > kMaxSmallJournalPlanStep) {
    return std::nullopt;
  }
  std::optional<NetworkHydraulic> network = std::move(at->second);
  prepared.atWanted.erase(at);
  const std::vector<Bytes> between(prepared.journal.begin() + std::ptrdiff_t(from),
                                   prepared.journal.begin() + std::ptrdiff_t(position));
  QString reason;
  if (!extendProvenHydraulicNetworkInPlace(*network, members, between, &reason)) {
    return std::nullopt;
  }
  return network;
}

// Decodes the batch's frames unless the save passed their transactions: each frame is decoded
// once. False when one does not decode.
bool decodeSavedActions(const WorkingCopyInfo& saved, std::vector<model::ModelEditTransaction>& actions) {
  if (actions.size() != saved.events.size()) {
    actions.clear();
    for (const WorkingCopyEvent& event : saved.events) {
      QString reason;
      std::optional<model::ModelEditTransaction> action =
          model::ModelEditTransactionCodec::decode(qByteArrayFromBytes(event.frame), &reason);
      if (!action) {
        return false;
      }
      actions.push_back(std::move(*action));
    }
  }
  return true;
}

// The batch's edits, entity by entity (the image each starts from and the one it ends at), with
// its frames, the journal's bytes after it and its events under their canonical identities.
struct SavedBatch {
  std::vector<Bytes> frames;
  std::uint64_t journalBytes = 0;
  std::map<ModelKey, std::pair<QUuid, std::pair<Bytes, Bytes>>> edited;
  std::vector<WorkingCopyEvent> events;
};

// Nothing when an action edits more than fields in place, an entity's steps do not chain, the
// journal would pass the replay's byte budget or an event's identity is not its action's or is
// one the journal has.
std::optional<SavedBatch> savedFieldEdits(const PreparedJournal& was, std::uint64_t keptBytes,
                                          const WorkingCopyInfo& saved,
                                          const std::vector<model::ModelEditTransaction>& actions) {
  SavedBatch batch;
  batch.journalBytes = keptBytes;
  std::vector<Bytes>& frames = batch.frames;
  std::uint64_t& journalBytes = batch.journalBytes;
  auto& edited = batch.edited;
  std::vector<WorkingCopyEvent>& events = batch.events;
  for (std::size_t i = 0; i < saved.events.size(); ++i) {
    const WorkingCopyEvent& event = saved.events[i];
    const model::ModelEditTransaction& action = actions[i];
    const std::optional<std::vector<JournalFieldStep>> steps = journalFieldSteps(action, false);
    if (!steps) {
      return std::nullopt;
    }
    for (const JournalFieldStep& step : *steps) {
      const auto [at, added] = edited.try_emplace(step.key, step.uuid, std::make_pair(step.from, step.to));
      if (!added) {
        if (at->second.second.second != step.from) {
          return std::nullopt;
        }
        at->second.second.second = step.to;
      }
    }
    // The whole journal stays within the replay's byte budget, and each action is its event, under
    // an identity no earlier one of the journal has.
    if (event.frame.empty() || event.frame.size() > kMaxReplayFrameBytes - journalBytes) {
      return std::nullopt;
    }
    journalBytes += event.frame.size();
    const std::optional<UuidV7> id = UuidV7::parse(event.eventId);
    if (!id ||
        action.transactionUuid.toString(QUuid::WithoutBraces) != QString::fromStdString(id->toString())) {
      return std::nullopt;
    }
    const std::string canonical = id->toString();
    if (std::any_of(was.draft.events.begin(), was.draft.events.end(),
                    [&](const WorkingCopyEvent& earlier) { return earlier.eventId == canonical; })) {
      return std::nullopt;
    }
    events.push_back({canonical, event.frame});
    frames.push_back(event.frame);
  }
  return batch;
}

// Where each record the save wrote stands among the draft's records before it, with its entity's
// final image (with the fields only); nothing unless every one is exactly the record the save
// wrote.
using ReplayedRecords = std::vector<std::pair<std::ptrdiff_t, ModelRecord>>;

std::optional<ReplayedRecords> replayedRecords(
    const PreparedJournal& was, const std::vector<ModelChange>& stored,
    const std::map<ModelKey, std::pair<QUuid, std::pair<Bytes, Bytes>>>& edited) {
  if (stored.size() != edited.size()) {
    return std::nullopt;
  }
  const auto findChange = [](const std::vector<ModelChange>& changes, const ModelKey& key) {
    const auto at =
        std::lower_bound(changes.begin(), changes.end(), key,
                         [](const ModelChange& change, const ModelKey& k) { return change.key < k; });
    return at != changes.end() && at->key == key ? at - changes.begin() : std::ptrdiff_t{-1};
  };
  ReplayedRecords expected;
  for (const ModelChange& change : stored) {
    const auto found = edited.find(change.key);
    const std::ptrdiff_t at = findChange(was.draft.changes, change.key);
    const ModelChange* prior = at >= 0 ? &was.draft.changes[std::size_t(at)] : nullptr;
    if (found == edited.end() || !change.record || !prior || !prior->record ||
        prior->record->payload != found->second.second.first || was.currentKeys->count(change.key) == 0) {
      return std::nullopt;
    }
    std::optional<ModelRecord> next =
        fieldStepRecord(*prior->record, found->second.first, found->second.second.second);
    ModelRecord asStored = *change.record;
    std::sort(asStored.references.begin(), asStored.references.end());
    asStored.references.erase(std::unique(asStored.references.begin(), asStored.references.end()),
                              asStored.references.end());
    if (!next || *next != asStored) {
      return std::nullopt;
    }
    expected.emplace_back(at, std::move(*next));
  }
  return expected;
}

// The draft the save left: the records before it with those replaced, its journal kept up to
// `kept` events and extended. Its fields are the save's, without the lease; its records and
// journal are built here (the records the save read are not copied). A journal nothing else holds
// gives its records over instead of copies.
WorkingCopyInfo draftAfterSave(const PreparedJournal& was, std::uint64_t kept, const WorkingCopyInfo& saved,
                               ReplayedRecords expected, std::vector<WorkingCopyEvent> events,
                               KeptJournal* spent) {
  WorkingCopyInfo now;
  journalDraftFields(now) = journalDraftFields(saved);
  if (spent) {
    now.changes = std::move(spent->prepared.draft.changes);
  } else {
    now.changes = was.draft.changes;
  }
  for (auto& [at, record] : expected) {
    now.changes[std::size_t(at)].record = std::move(record);
  }
  if (spent) {
    now.events = std::move(spent->prepared.draft.events);
  } else {
    now.events = was.draft.events;
  }
  now.events.resize(std::size_t(kept));
  now.events.insert(now.events.end(), std::make_move_iterator(events.begin()),
                    std::make_move_iterator(events.end()));
  now.dirty = !now.changes.empty();
  return now;
}

// True when every frame of `frames` from `from` on edits fields in place: dropping them leaves the
// network's membership as it was.
bool fieldEditsOnly(const std::vector<Bytes>& frames, std::uint64_t from) {
  for (std::uint64_t at = from; at < frames.size(); ++at) {
    if (!journalFieldSteps(frames[at], false)) {
      return false;
    }
  }
  return true;
}

// The journal `before` extended by the save that published `saved` (its events the batch, `stored`
// the records it wrote) over the draft `before` was kept for, when the batch only edits fields in
// place; nothing otherwise. It costs what the batch changes: the batch's actions are applied to the
// proven state at the cursor with each state validated by what it touched, every record the save
// wrote is checked to be its entity's final image, and the draft it explains is the one before the
// save with those records, which the next request compares with the files before it is used. With
// the cursor below the journal's end (after an undo) the save kept the journal up to the cursor and
// dropped the rest: the new journal is that prefix, which `before` proved, and the batch.
std::shared_ptr<KeptJournal> journalAfterSave(ProjectService& service, const KeptJournal& before,
                                              const std::vector<ModelChange>& stored,
                                              const WorkingCopyInfo& saved,
                                              std::vector<model::ModelEditTransaction> actions,
                                              KeptJournal* spent) {
  const PreparedJournal& was = before.prepared;
  std::uint64_t current = 0;
  if (!journalEligible(was.draft, was.draft.generation, was.draft.eventCount, current,
                       HistoryFailure{nullptr}) ||
      saved.draftId != was.draft.draftId || saved.generation != was.draft.generation + 1 ||
      saved.baseRevision || saved.historyRevisionId || saved.forkRevisionId || saved.draftActionPosition ||
      saved.eventCount != current + saved.events.size() || saved.eventCount > kMaxReplayActions ||
      was.journal.size() != was.draft.eventCount) {
    return nullptr;
  }
  const bool rewritten = current < was.draft.eventCount;
  if (!decodeSavedActions(saved, actions)) {
    return nullptr;
  }
  std::uint64_t keptBytes = was.journalBytes;
  if (rewritten) {
    keptBytes = 0;
    for (std::uint64_t at = 0; at < current; ++at) {
      keptBytes += was.journal[at].size();
    }
  }
  std::optional<SavedBatch> batch = savedFieldEdits(was, keptBytes, saved, actions);
  if (!batch) {
    return nullptr;
  }
  // The full proof inverts the whole journal to find the unborn seed; the new frames must invert too.
  QString reason;
  if (!invertedHydraulicActions(actions, actions.size(), &reason)) {
    return nullptr;
  }
  // The tip's members are the cursor's when the dropped frames only edited fields.
  std::shared_ptr<const HydraulicReplayMembers> members = was.tipMembers;
  if (rewritten && !fieldEditsOnly(was.journal, current)) {
    members.reset();
  }
  // The state before the save (the cursor's undo target after it) and the new tip. A journal nothing
  // else holds gives its tip over, extended in place, and the state before comes from its nearest
  // kept state below stepped forward: a row of saves copies the whole network once, not per save.
  // After an undo the state at the cursor is the one the step kept.
  std::optional<NetworkHydraulic> atCurrent;
  NetworkHydraulic tip;
  if (rewritten) {
    if (const auto found = was.atWanted.find(current); found != was.atWanted.end()) {
      atCurrent = found->second;
    } else {
      return nullptr;
    }
    if (!members) {
      members = std::make_shared<const HydraulicReplayMembers>(hydraulicReplayMembers(*atCurrent));
    }
    tip = *atCurrent;  // shares its collections until the edits below write to the tip's
  } else {
    if (!members) {
      members = std::make_shared<const HydraulicReplayMembers>(hydraulicReplayMembers(was.tip));
    }
    if (spent) {
      atCurrent = keptStateSteppedTo(spent->prepared, *members, current);
      tip = std::move(spent->prepared.tip);
    } else {
      tip = was.tip;
    }
    if (!atCurrent) {
      atCurrent = tip;  // shares its collections until the edits below write to the tip's
    }
  }
  if (!extendProvenHydraulicNetworkInPlace(tip, *members, actions, &reason)) {
    return nullptr;
  }
  // The saved records are the replayed network's: the persisted draft held the state at the cursor
  // before the save, and each record the save wrote takes its entity's final image with the fields
  // only.
  std::optional<ReplayedRecords> expected = replayedRecords(was, stored, batch->edited);
  if (!expected) {
    return nullptr;
  }
  WorkingCopyInfo now =
      draftAfterSave(was, current, saved, std::move(*expected), std::move(batch->events), spent);
  if (now.events.size() != now.eventCount) {
    return nullptr;
  }
  // A journal nothing else holds gives its journal and tip over instead of copies.
  std::shared_ptr<KeptJournal> entry = successorJournal(before, std::move(now));
  PreparedJournal& prepared = entry->prepared;
  prepared.currentKeys = was.currentKeys;
  if (spent) {
    prepared.journal = std::move(spent->prepared.journal);
  } else {
    prepared.journal = was.journal;
  }
  prepared.journal.resize(std::size_t(current));
  prepared.atWanted.emplace(current, std::move(*atCurrent));
  prepared.journal.insert(prepared.journal.end(), batch->frames.begin(), batch->frames.end());
  prepared.journalBytes = batch->journalBytes;
  prepared.tip = std::move(tip);
  prepared.tipMembers = std::move(members);
  carryNearbyPlans(before, *entry, prepared.draft.eventCount, current);
  (void)service;
  return entry;
}

}  // namespace

std::shared_ptr<const void> keptJournalBeforeSave(const ProjectService& service, const WorkingCopyInfo& draft,
                                                  const std::vector<std::string>& journalIds) {
  if (draft.baseRevision || draft.historyRevisionId || draft.forkRevisionId) {
    return nullptr;
  }
  const std::string key = keptJournalKey(service, draft.draftId);
  auto source = std::make_shared<JournalSaveSource>();
  if (std::optional<PendingJournalHandOff> pending = pendingJournalHandOffs().unrun(key)) {
    // The hand-off of the save before this one has not run: this one's runs after it, on the
    // journal it leaves, and checks that journal against what this save read.
    if (pending->chained + 1 >= kMaxChainedJournalHandOffs) {
      pendingJournalHandOffs().drop(key);
      keptJournals().forget(key);
      return nullptr;
    }
    source->after = pending->run;
    source->chained = pending->chained + 1;
    journalDraftFields(source->read) = journalDraftFields(draft);
    source->journalIds = journalIds;
    return source;
  }
  std::shared_ptr<const KeptJournal> kept = keptJournals().peek(key);
  // The draft as this save read it must be the one the journal was proven on.
  if (!kept || !journalServesSave(*kept, draft, journalIds) ||
      draft.changes != kept->prepared.draft.changes) {
    return nullptr;
  }
  source->kept = std::move(kept);
  return source;
}

void keepJournalAfterSave(ProjectService& service, const std::shared_ptr<const void>& proven,
                          const std::vector<ModelChange>& stored, const WorkingCopyInfo& saved,
                          const std::vector<model::ModelEditTransaction>& actions) {
  if (!proven || saved.events.empty()) {
    return;
  }
  const auto& source = *std::static_pointer_cast<const JournalSaveSource>(proven);
  const std::string key = keptJournalKey(service, saved.draftId);
  std::shared_ptr<const KeptJournal> before = source.kept;
  std::shared_ptr<KeptJournal> spent;
  if (source.after) {
    source.after->wait();  // runs the save before this one's hand-off first, unless it has run
    std::shared_ptr<KeptJournal> last = keptJournals().peekKept(key);
    if (!last || !journalServesSave(*last, source.read, source.journalIds)) {
      return;
    }
    // The journal the hand-off before left explains the draft before this save only: once its
    // network (which shares its records) is let go, this hand-off may take it over whole.
    keptDraftNetworks().forget(key);
    spent = keptJournals().takeSole(key, last);
    before = std::move(last);
  }
  if (!before) {
    return;
  }
  std::shared_ptr<KeptJournal> entry =
      journalAfterSave(service, *before, stored, saved, actions, spent.get());
  if (!entry) {
    return;
  }
  // The network kept for the draft shares the journal's records.
  keepDraftHydraulicNetwork(
      service, std::shared_ptr<const std::vector<ModelChange>>(entry, &entry->prepared.draft.changes),
      entry->prepared.draft, entry->prepared.tip);
  keptJournals().keep(std::move(entry));
}

void keepJournalAfterSaveLater(ProjectService& service, std::shared_ptr<const void> proven,
                               std::vector<ModelChange> stored, WorkingCopyInfo saved,
                               std::vector<model::ModelEditTransaction> actions) {
  if (!proven || saved.events.empty()) {
    return;
  }
  const std::string key = keptJournalKey(service, saved.draftId);
  const std::size_t chained = std::static_pointer_cast<const JournalSaveSource>(proven)->chained;
  std::function<void()> seam;
  {
    const std::lock_guard lock(journalHandOffSeamMutex);
    seam = journalHandOffSeam;
  }
  pendingJournalHandOffs().start(
      key,
      [&service, proven = std::move(proven), stored = std::move(stored), saved = std::move(saved),
       actions = std::move(actions), seam = std::move(seam)] {
        if (seam) {
          seam();
        }
        try {
          keepJournalAfterSave(service, proven, stored, saved, actions);
        } catch (const std::exception&) {
          // The save is published; the next request proves the journal from the files.
        }
      },
      chained);
}

void setJournalHandOffSeam(std::function<void()> seam) {
  const std::lock_guard lock(journalHandOffSeamMutex);
  journalHandOffSeam = std::move(seam);
}

void dropJournalHandOffs(const std::filesystem::path& root) {
  pendingJournalHandOffs().dropUnder(root.string() + '\n');
}

std::size_t keptJournalStates() {
  return keptJournals().states();
}

std::uint64_t journalProofsFromFiles() {
  return journalProofCount().load(std::memory_order_relaxed);
}

void forgetKeptHydraulicJournals(const std::filesystem::path& root) {
  pendingJournalHandOffs().dropUnder(root.string() + '\n');
  keptJournals().forgetUnder(root.string() + '\n');
  keptDraftNetworks().forgetUnder(root.string() + '\n');
}

std::optional<VerifiedHydraulicDraftActionNavigationPlan> planVerifiedHydraulicDraftActionNavigation(
    ProjectService& service, std::string_view workingCopyId, unsigned long long actionPosition,
    unsigned long long expectedGeneration, QString* error) {
  if (error) {
    *error = QString();
  }
  try {
    return planJournalNavigation(service, workingCopyId, actionPosition, expectedGeneration, error);
  } catch (const std::exception& failure) {
    return HistoryFailure{error}(failure);
  }
}

std::vector<bool> verifiedHydraulicDraftActionTargets(ProjectService& service, std::string_view workingCopyId,
                                                      const std::vector<unsigned long long>& actionPositions,
                                                      unsigned long long expectedGeneration) {
  std::vector<bool> reached(actionPositions.size(), false);
  try {
    const HistoryFailure fail{nullptr};
    const std::shared_ptr<KeptJournal> kept =
        journalOf(service, workingCopyId, expectedGeneration, 0, actionPositions, fail);
    if (!kept) {
      return reached;
    }
    for (std::size_t i = 0; i < actionPositions.size(); ++i) {
      try {
        reached[i] = keptJournalPlan(service, *kept, actionPositions[i], fail) != nullptr;
      } catch (const std::exception&) {
        reached[i] = false;
      }
    }
  } catch (const std::exception&) {
  }
  return reached;
}

std::optional<WorkingCopyInfo> navigateVerifiedHydraulicDraftAction(
    ProjectService& service, std::string_view operationId, std::string_view workingCopyId,
    std::string_view sessionId, std::string_view fencingToken, std::optional<RevisionId> expectedHead,
    unsigned long long actionPosition, unsigned long long expectedGeneration, QString* error,
    std::optional<model::NetworkHydraulic>* published, WorkingCopyInfo* read) {
  if (error) {
    *error = QString();
  }
  const HistoryFailure fail{error};
  try {
    // Its fields alone: the journal's read below takes the records.
    const WorkingCopyInfo draft = service.workingCopyMeta(workingCopyId);
    // A repeated request is answered by the service from what it recorded, without a new plan.
    if (draft.historyOperationId && *draft.historyOperationId == operationId) {
      return service.publishVerifiedDraftActionNavigation(operationId, workingCopyId, sessionId, fencingToken,
                                                          expectedGeneration, expectedHead, actionPosition,
                                                          {});
    }
    // The kept plan itself, not a copy of its records: the step publishes them and compares them.
    const std::shared_ptr<KeptJournal> kept =
        journalOf(service, workingCopyId, expectedGeneration, actionPosition, {actionPosition}, fail, read);
    const std::shared_ptr<const JournalNavigationPlan> plan =
        kept ? keptJournalPlan(service, *kept, actionPosition, fail) : nullptr;
    if (!plan) {
      return std::nullopt;
    }
    if (plan->workingCopyId != workingCopyId || plan->expectedHead != expectedHead ||
        kept->prepared.draft.generation != expectedGeneration || plan->actionPosition != actionPosition) {
      return fail(QStringLiteral("Verified draft action plan identity or HEAD mismatch"));
    }
    WorkingCopyInfo result = service.publishVerifiedDraftActionNavigation(
        operationId, workingCopyId, sessionId, fencingToken, expectedGeneration, expectedHead, actionPosition,
        plan->changes);
    // The published records read back are the plan's: its proven network is the draft's network,
    // and the journal proven before the step explains the draft after it. The step is taken
    // whatever these reads meet; a failed one only keeps nothing. The kept network shares the
    // plan's records, which equal the draft's.
    try {
      WorkingCopyInfo after = service.workingCopy(workingCopyId, true);
      if (after.generation == result.generation && after.baseRevision == plan->expectedHead &&
          after.changes == plan->changes) {
        keepDraftHydraulicNetwork(service,
                                  std::shared_ptr<const std::vector<ModelChange>>(plan, &plan->changes),
                                  after, plan->target);
        if (const std::shared_ptr<KeptJournal> before =
                keptJournals().peek(keptJournalKey(service, workingCopyId))) {
          keepJournalAfterStep(service, *before, std::move(after), *plan, expectedGeneration);
        }
      }
    } catch (const std::exception&) {
    }
    if (published) {
      *published = plan->target;
    }
    return result;
  } catch (const std::exception& failure) {
    return fail(failure);
  }
}

}  // namespace velto::zofta::hydraulic
