// Undo and redo inside a draft's own journal: the network the journal starts from (the draft's
// base, the state of an archived fork, or the seed of an unborn draft) is rebuilt and proven, the
// journal is replayed from it and checked against what the draft persisted, and the target
// position becomes the draft's complete set of native changes, read back before publication.

#include "hydraulic_action_replay.h"
#include "hydraulic_navigation_overlay.h"

#include <velto/model/model_codec.h>
#include <velto/model/model_edit_transaction.h>

#include <algorithm>
#include <list>
#include <memory>
#include <mutex>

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
  KeySet baseKeys;
  KeySet currentKeys;
  std::optional<NetworkHydraulic> start;
  NetworkHydraulic tip;
  std::vector<Bytes> journal;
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
    prepared.baseKeys = networkKeySet(atBase, network, badRoot, badChunk);
  }
  prepared.currentKeys = networkKeySet(persistedLookup, network, badRoot, badChunk);
  for (const auto& [key, record] : saved) {
    const bool owned = prepared.baseKeys.count(key) != 0 || prepared.currentKeys.count(key) != 0;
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
  for (const KeySet* keys : std::initializer_list<const KeySet*>{&prepared.baseKeys, &prepared.currentKeys}) {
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

// Journals proven for recent requests, with the steps planned on them. A journal is a function of
// the draft as read whole (its files), the base revision's records and the archives it forks from,
// which never change: a later request whose fresh read of the draft equals the kept one (lease
// fields aside) and whose branch HEAD has not moved is answered from it, and the cursor's planned
// undo and redo serve the navigation that follows. Anything else is proven again. Bounded: the
// least recently used journal goes first.
struct KeptJournal {
  std::string key;
  WorkingCopyInfo inputs;
  PreparedJournal prepared;
  std::mutex plansMutex;
  std::map<std::uint64_t, std::shared_ptr<const JournalNavigationPlan>> plans;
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
    const std::lock_guard lock(mutex_);
    for (auto at = entries_.begin(); at != entries_.end(); ++at) {
      if ((*at)->key == key) {
        std::shared_ptr<KeptJournal> found = *at;
        entries_.erase(at);
        if (found->inputs != inputs) {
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
    const std::lock_guard lock(mutex_);
    for (const std::shared_ptr<KeptJournal>& kept : entries_) {
      if (kept->key == key) {
        return kept;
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

// The journal of the draft as it is now, kept or proven afresh; nothing with the reason set.
std::shared_ptr<KeptJournal> journalOf(ProjectService& service, std::string_view workingCopyId,
                                       std::uint64_t generation, std::uint64_t position,
                                       const std::vector<unsigned long long>& wanted,
                                       const HistoryFailure& fail) {
  WorkingCopyInfo draft = service.workingCopy(workingCopyId, true);
  const std::string key = keptJournalKey(service, workingCopyId);
  WorkingCopyInfo inputs = journalInputs(draft);
  if (std::shared_ptr<KeptJournal> kept = keptJournals().find(key, inputs)) {
    std::uint64_t current = 0;
    if (!journalEligible(kept->prepared.draft, generation, position, current, fail) ||
        !journalBranchUnmoved(service, kept->prepared.draft, fail)) {
      return nullptr;
    }
    return kept;
  }
  auto entry = std::make_shared<KeptJournal>();
  entry->key = key;
  entry->inputs = std::move(inputs);
  if (!prepareJournal(service, std::move(draft), generation, position, wanted, entry->prepared, fail)) {
    return nullptr;
  }
  keptJournals().keep(entry);
  return entry;
}

// After a step to `position` was published with `plan`, the journal proven before it explains
// the draft as it is now: same journal, base and fork, the cursor at `position` and the records the
// plan read back, whose network is the plan's. `now` is the draft read whole after the step; the
// journal is kept for it only when all of that is what it holds.
void keepJournalAfterStep(ProjectService& service, const KeptJournal& before, WorkingCopyInfo now,
                          const JournalNavigationPlan& plan) {
  const WorkingCopyInfo& was = before.prepared.draft;
  std::uint64_t current = 0;
  if (now.generation != plan.expectedGeneration + 1 || was.generation != plan.expectedGeneration ||
      now.draftId != was.draftId || now.projectId != was.projectId || now.branchId != was.branchId ||
      now.baseRevision != was.baseRevision || now.historyRevisionId || was.historyRevisionId ||
      now.forkRevisionId != was.forkRevisionId || now.forkActionPosition != was.forkActionPosition ||
      now.forkOperationId != was.forkOperationId || now.events != was.events || now.changes != plan.changes ||
      !journalEligible(now, now.generation, plan.actionPosition, current, HistoryFailure{nullptr}) ||
      current != plan.actionPosition) {
    return;
  }
  auto entry = std::make_shared<KeptJournal>();
  entry->key = before.key;
  entry->inputs = journalInputs(now);
  PreparedJournal& prepared = entry->prepared;
  prepared.draft = std::move(now);
  prepared.baseRecords = before.prepared.baseRecords;
  prepared.network = before.prepared.network;
  prepared.baseKeys = before.prepared.baseKeys;
  prepared.start = before.prepared.start;
  prepared.tip = before.prepared.tip;
  prepared.journal = before.prepared.journal;
  prepared.atWanted = before.prepared.atWanted;
  prepared.atWanted.insert_or_assign(plan.actionPosition, plan.target);
  NativeOverlay saved;
  for (const ModelChange& change : prepared.draft.changes) {
    saved.emplace(change.key, change.record);
  }
  const RecordLookup atBase = prepared.atBase();
  prepared.currentKeys =
      networkKeySet(overlayLookup(saved, atBase), prepared.network, "Invalid active history network root",
                    "Invalid active history membership chunk");
  for (const auto& [key, record] : saved) {
    const bool owned = prepared.baseKeys.count(key) != 0 || prepared.currentKeys.count(key) != 0;
    if (!owned && (record || atBase(key))) {
      return;
    }
  }
  (void)service;
  keptJournals().keep(std::move(entry));
}

std::optional<JournalNavigationPlan> planPreparedJournalNavigation(ProjectService& service, KeptJournal& kept,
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
    std::optional<JournalNavigationPlan> planned = planOnJournal(prepared, position, fail);
    if (!planned) {
      return std::nullopt;
    }
    plan = std::make_shared<const JournalNavigationPlan>(std::move(*planned));
    const std::lock_guard lock(kept.plansMutex);
    kept.plans.emplace(position, plan);
  }
  const WorkingCopyInfo again = service.workingCopy(draft.draftId, false);
  const std::optional<RevisionGraphHead> branchAgain = service.branchById(draft.projectId, draft.branchId);
  if (again.generation != prepared.draft.generation || again.baseRevision != draft.baseRevision ||
      !branchAgain || branchAgain->revision != draft.baseRevision) {
    return fail(QStringLiteral("Active draft changed while verifying navigation"));
  }
  return *plan;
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
  std::vector<ModelChange> changes;
  model::NetworkHydraulic network;
};

class KeptDraftNetworks {
public:
  std::optional<model::NetworkHydraulic> find(const std::string& key, const WorkingCopyInfo& draft,
                                              const QUuid& networkId) {
    const std::lock_guard lock(mutex_);
    for (const std::shared_ptr<const KeptDraftNetwork>& kept : entries_) {
      if (kept->key == key && kept->network.uuid == networkId && kept->base == draft.baseRevision &&
          kept->changes == draft.changes) {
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

}  // namespace

std::optional<model::NetworkHydraulic> keptDraftHydraulicNetwork(const ProjectService& service,
                                                                 const WorkingCopyInfo& draft,
                                                                 const QUuid& networkId) {
  return keptDraftNetworks().find(keptJournalKey(service, draft.draftId), draft, networkId);
}

void keepDraftHydraulicNetwork(const ProjectService& service, const WorkingCopyInfo& draft,
                               const model::NetworkHydraulic& network) {
  keptDraftNetworks().keep(std::make_shared<const KeptDraftNetwork>(
      KeptDraftNetwork{keptJournalKey(service, draft.draftId), draft.baseRevision, draft.changes, network}));
}

void forgetKeptHydraulicJournals(const std::filesystem::path& root) {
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
        reached[i] = planPreparedJournalNavigation(service, *kept, actionPositions[i], fail).has_value();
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
    std::optional<model::NetworkHydraulic>* published) {
  if (error) {
    *error = QString();
  }
  const HistoryFailure fail{error};
  try {
    const WorkingCopyInfo draft = service.workingCopy(workingCopyId, false);
    // A repeated request is answered by the service from what it recorded, without a new plan.
    if (draft.historyOperationId && *draft.historyOperationId == operationId) {
      return service.publishVerifiedDraftActionNavigation(operationId, workingCopyId, sessionId, fencingToken,
                                                          expectedGeneration, expectedHead, actionPosition,
                                                          {});
    }
    const std::optional<VerifiedHydraulicDraftActionNavigationPlan> planned =
        planVerifiedHydraulicDraftActionNavigation(service, workingCopyId, actionPosition, expectedGeneration,
                                                   error);
    if (!planned) {
      return std::nullopt;
    }
    if (planned->workingCopyId != workingCopyId || planned->expectedHead != expectedHead ||
        planned->expectedGeneration != expectedGeneration || planned->actionPosition != actionPosition) {
      return fail(QStringLiteral("Verified draft action plan identity or HEAD mismatch"));
    }
    WorkingCopyInfo result = service.publishVerifiedDraftActionNavigation(
        operationId, workingCopyId, sessionId, fencingToken, expectedGeneration, expectedHead, actionPosition,
        planned->changes);
    // The published records read back are the plan's: its proven network is the draft's network,
    // and the journal proven before the step explains the draft after it. The step is taken
    // whatever these reads meet; a failed one only keeps nothing.
    try {
      WorkingCopyInfo after = service.workingCopy(workingCopyId, true);
      if (after.generation == result.generation && after.baseRevision == planned->expectedHead &&
          after.changes == planned->changes) {
        keepDraftHydraulicNetwork(service, after, planned->target);
        if (const std::shared_ptr<KeptJournal> before =
                keptJournals().peek(keptJournalKey(service, workingCopyId))) {
          keepJournalAfterStep(service, *before, std::move(after), *planned);
        }
      }
    } catch (const std::exception&) {
    }
    if (published) {
      *published = planned->target;
    }
    return result;
  } catch (const std::exception& failure) {
    return fail(failure);
  }
}

}  // namespace velto::zofta::hydraulic
