// Proof that a revision's archived MODEL actions explain, network by network, exactly the records
// the revision changed: each network's share of the actions must replay from its checkpoint to
// its committed state, and every changed record must be owned by a network whose actions account
// for it.

#include "hydraulic_action_replay.h"
#include "hydraulic_network_format.h"
#include "hydraulic_revision_reads.h"

#include <velto/model/model_codec.h>
#include <velto/model/model_edit_transaction.h>
#include <velto/store/hydraulic_collections.h>
#include <velto/store/hydraulic_history.h>

#include <QHash>
#include <QSet>

#include <atomic>
#include <list>
#include <map>
#include <mutex>
#include <stdexcept>

namespace velto::zofta {
namespace hydraulic {
namespace {

using model::NetworkHydraulic;

// Archived forks and first-parent walks look at no more than this many revisions or roots.
constexpr std::uint64_t kCoverageScanBound = 65536;

struct CoverageNetworkState {
  QUuid network;
  NetworkHydraulic checkpoint;
  NetworkHydraulic committed;
  std::set<ModelKey> rootKeys;
  std::set<ModelKey> chunkKeys;
  std::set<ModelKey> entityKeys;
  std::vector<Bytes> frames;
  std::vector<std::uint64_t> actionPositions;
  QSet<QUuid> editedEntities;
  bool rootEdited = false;
  bool membershipEdited = false;
};

// Every root, chunk and entity key met belongs to exactly one network.
struct CoverageOwners {
  std::map<ModelKey, std::size_t> records;
  QHash<QUuid, std::size_t> entities;

  void claim(const ModelKey& key, std::size_t network, std::set<ModelKey>& into) {
    const auto [found, inserted] = records.emplace(key, network);
    if (!inserted && found->second != network) {
      throw std::runtime_error("historical hydraulic network ownership collision");
    }
    into.insert(key);
  }
  void claimEntity(const ModelKey& key, std::size_t network, std::set<ModelKey>& into) {
    claim(key, network, into);
    entities.insert(uuidFromKey(key), network);
  }
};

void collectCoverageMembership(RevisionReadSet& reads, CoverageNetworkState& state, std::size_t index,
                               CoverageOwners& owners) {
  const ModelKey rootKey = keyFromUuid(state.network);
  const ModelRecord* root = reads.find(rootKey);
  if (!root || root->kind != kNetworkRootKind) {
    throw std::runtime_error("historical network root is missing or malformed");
  }
  owners.claim(rootKey, index, state.rootKeys);
  for (const ModelKey& chunkKey : root->references) {
    const ModelRecord* chunk = reads.find(chunkKey);
    if (!chunk || chunk->kind != kMembershipChunkKind) {
      throw std::runtime_error("historical network has an invalid membership chunk");
    }
    owners.claim(chunkKey, index, state.chunkKeys);
    for (const ModelKey& memberKey : chunk->references) {
      const ModelRecord* member = reads.find(memberKey);
      if (!member || member->kind == kNetworkRootKind || member->kind == kMembershipChunkKind) {
        throw std::runtime_error("historical membership references a non-entity");
      }
      owners.claimEntity(memberKey, index, state.entityKeys);
    }
  }
}

std::atomic<std::uint64_t>& parentsFromRevisionDeltaCount() {
  static std::atomic<std::uint64_t> count{0};
  return count;
}

// Only whether the proof holds matters here: a failure sends the caller to the whole load.
constexpr LoadMessages kParentByDeltaMessages{"parent root mismatch", "missing parent member",
                                              "invalid parent member", "invalid parent network",
                                              "parent references differ"};

// The network `committed` (loaded at the revision) as the revision's first parent stores it, when
// the revision changed none of its root and chunk records: the same members in the same order,
// those whose records the revision changed (`delta`) decoded from the parent's records with the
// checks a whole load makes of each, the rest the entities the revision's load decoded from the
// very same records; then the whole network proven as a load proves it (validation, and the stored
// references against the canonical dependencies). Nothing when the delta touches the root or a
// chunk, or any check fails: the whole load then decides, with its own reasons.
std::optional<NetworkHydraulic> parentFromRevisionDelta(const NetworkHydraulic& committed,
                                                        RevisionReadSet& revisionReads,
                                                        RevisionReadSet& parentReads,
                                                        const std::set<ModelKey>& delta) {
  const ModelKey rootKey = keyFromUuid(committed.uuid);
  const ModelRecord* root = revisionReads.find(rootKey);
  if (!root || root->kind != kNetworkRootKind || delta.count(rootKey) != 0) {
    return std::nullopt;
  }
  for (const ModelKey& chunkKey : root->references) {
    if (delta.count(chunkKey) != 0) {
      return std::nullopt;
    }
  }
  NetworkHydraulic parent = committed;
  KeySet members;
  std::vector<KeyPair> stored;
  bool sound = true;
  forEachCollection([&](auto index) {
    constexpr std::size_t i = decltype(index)::value;
    auto& entities = collectionAt<i>(parent);
    for (qsizetype at = 0; sound && at < entities.size(); ++at) {
      const ModelKey key = keyFromUuid(entities[at].uuid);
      const bool changed = delta.count(key) != 0;
      const ModelRecord* record = changed ? parentReads.find(key) : revisionReads.find(key);
      if (!record || !members.insert(key).second) {
        sound = false;
        break;
      }
      if (changed) {
        std::optional<EntityAt<i>> entity = model::ModelCodec<EntityAt<i>>::decode(payloadView(*record));
        if (record->kind != kHydraulicCollections[i].storageKind || !entity ||
            entity->uuid != entities[at].uuid ||
            model::ModelCodec<EntityAt<i>>::encode(*entity) != payloadView(*record)) {
          sound = false;
          break;
        }
        entities[at] = std::move(*entity);
      }
      for (const ModelKey& reference : record->references) {
        stored.emplace_back(key, reference);
      }
    }
  });
  if (!sound) {
    return std::nullopt;
  }
  try {
    proveCombinedNetwork(parent, members, stored, kParentByDeltaMessages);
  } catch (const StorageError&) {
    return std::nullopt;
  }
  parentsFromRevisionDeltaCount().fetch_add(1, std::memory_order_relaxed);
  return parent;
}

std::atomic<std::uint64_t>& revisionNetworksAsLoadedCount() {
  static std::atomic<std::uint64_t> count{0};
  return count;
}

// The fork source must be the first parent or one of its first-parent ancestors.
bool forkFollowsFirstParents(ProjectService& service, std::string_view project, const RevisionId& firstParent,
                             const RevisionId& fork) {
  std::optional<RevisionId> cursor = firstParent;
  for (std::uint64_t steps = 0;;) {
    if (*cursor == fork) {
      return true;
    }
    const RevisionGraphRevision entry = service.revision(project, *cursor);
    if (entry.parents.size() > 3) {
      return false;
    }
    cursor.reset();
    if (!entry.parents.empty()) {
      cursor = entry.parents.front().id;
    }
    if (++steps >= kCoverageScanBound || !cursor) {
      return false;
    }
  }
}

std::size_t trackPositionsBelow(const std::vector<std::uint64_t>& positions, std::uint64_t bound) {
  return std::size_t(std::count_if(positions.begin(), positions.end(),
                                   [bound](std::uint64_t position) { return position < bound; }));
}

std::shared_ptr<const VerifiedHydraulicRevisionCoverage> provenCoverage(
    RevisionReads& reads, ProjectService& service, std::string_view project, std::string_view branch,
    const RevisionId& revision, QString* error, bool* threw = nullptr,
    const LoadedAtRevision* loaded = nullptr);

// Entities the archive creates and deletes again are in no membership at either end; they
// belong to the network the rest of their creating action edits.
struct TransientSpan {
  bool createdFirst = false;
  bool deletedLast = false;
};

std::map<QUuid, TransientSpan> transientEntities(const std::vector<model::ModelEditTransaction>& actions,
                                                 const CoverageOwners& owners) {
  std::map<QUuid, TransientSpan> unowned;
  for (const model::ModelEditTransaction& action : actions) {
    for (const model::ModelEntityEdit& edit : action.edits) {
      if (edit.entityType == QLatin1String(model::kNetworkHydraulicRootEntityType) ||
          owners.entities.contains(edit.entityUuid)) {
        continue;
      }
      const auto [span, first] = unowned.try_emplace(edit.entityUuid);
      if (first) {
        span->second.createdFirst = !edit.before;
      }
      span->second.deletedLast = !edit.after;
    }
  }
  return unowned;
}

// The one network whose owned entities or root the action edits, or nothing when it edits none
// or several.
std::optional<std::size_t> soleActionOwner(const model::ModelEditTransaction& action,
                                           const CoverageOwners& owners, std::size_t networks) {
  if (networks == 1) {
    return 0;
  }
  std::optional<std::size_t> owner;
  for (const model::ModelEntityEdit& edit : action.edits) {
    std::optional<std::size_t> of;
    if (edit.entityType == QLatin1String(model::kNetworkHydraulicRootEntityType)) {
      if (const auto found = owners.records.find(keyFromUuid(edit.entityUuid));
          found != owners.records.end()) {
        of = found->second;
      }
    } else if (const auto found = owners.entities.constFind(edit.entityUuid);
               found != owners.entities.constEnd()) {
      of = *found;
    }
    if (of && owner && *of != *owner) {
      return std::nullopt;
    }
    owner = owner ? owner : of;
  }
  return owner;
}

// The reads of both revisions one proof makes, each network fetched whole once.
struct CoverageReads {
  RevisionReadSet& revision;
  RevisionReadSet* parent = nullptr;  // none for a branch's first revision
  RecordLookup atRevision;
  RecordLookup atParent;
  std::set<ModelKey> delta;  // the keys the revision changed against its first parent
};

// What one proof has gathered so far, network by network.
struct CoverageProof {
  bool unborn = false;
  std::optional<NetworkHydraulic> forkNetwork;
  CoverageOwners owners;
  std::vector<CoverageNetworkState> states;
};

struct CoverageRun {
  RevisionReads& reads;
  ProjectService& service;
  std::string_view project;
  std::string_view branch;
  QString* error;
  bool* unsure = nullptr;  // set when the refusal came from a failed read, which is not kept
  const LoadedAtRevision* loaded = nullptr;  // networks at the revision the caller loaded whole

  std::optional<VerifiedHydraulicRevisionCoverage> fail(const QString& message) const {
    refuse(message);
    return std::nullopt;
  }

  // Keeps the refusal's reason; false, for the steps below to return.
  bool refuse(const QString& message) const {
    if (error) {
      *error = message;
    }
    return false;
  }

  std::optional<VerifiedHydraulicRevisionCoverage> run(const RevisionId& revision) const;

private:
  bool proveFork(const RevisionNativeActionWitness& witness, CoverageProof& proof) const;
  CoverageReads prefetch(const RevisionId& revision, const RevisionNativeActionWitness& witness,
                         bool unborn) const;
  bool addNetwork(const ModelKey& rootKey, const CoverageReads& at, CoverageProof& proof) const;
  std::optional<std::vector<model::ModelEditTransaction>> decodeActions(
      const RevisionNativeActionWitness& witness) const;
  bool shareAction(std::uint64_t position, const model::ModelEditTransaction& action,
                   const std::map<QUuid, TransientSpan>& unowned, CoverageProof& proof) const;
  bool seedUnbornNetworks(CoverageProof& proof) const;
  bool replayNetworks(CoverageProof& proof, VerifiedHydraulicRevisionCoverage& coverage) const;
  bool checkDeltaOwnership(const RevisionNativeActionWitness& witness, const CoverageProof& proof) const;
};

// The fork state the revision's networks start from: one the fork source's proven track passed.
bool CoverageRun::proveFork(const RevisionNativeActionWitness& witness, CoverageProof& proof) const {
  if (!forkFollowsFirstParents(service, project, *witness.parentRevision, *witness.forkRevision)) {
    return refuse(QStringLiteral("Archived fork does not follow immutable ancestry"));
  }
  // The source is verified by the whole operation: its failures, thrown or not, become this refusal.
  bool sourceThrew = false;
  const std::shared_ptr<const VerifiedHydraulicRevisionCoverage> source =
      provenCoverage(reads, service, project, branch, *witness.forkRevision, error, &sourceThrew);
  // A refusal that came from a failed read is not kept.
  if (sourceThrew && unsure) {
    *unsure = true;
  }
  if (!source || !witness.forkActionPosition || !witness.forkOperationId ||
      source->commitOperationId != *witness.forkOperationId ||
      source->actionCount < *witness.forkActionPosition || source->networkTracks.size() != 1 ||
      witness.rootKeys.size() != 1) {
    return refuse(QStringLiteral("Archived fork source is incomplete or ambiguous"));
  }
  const VerifiedHydraulicNetworkActionTrack& track = source->networkTracks.front();
  QString reason;
  // The source's proof replayed and validated its track whole; the fork state is one it passed.
  proof.forkNetwork = provenHydraulicActionBoundary(
      track.checkpoint, track.frames, trackPositionsBelow(track.actionPositions, *witness.forkActionPosition),
      &reason);
  if (!proof.forkNetwork) {
    return refuse(QStringLiteral("Cannot verify archived History fork: ") + reason);
  }
  return true;
}

// Each network is read whole at both revisions, twice over: batched, once each.
CoverageReads CoverageRun::prefetch(const RevisionId& revision, const RevisionNativeActionWitness& witness,
                                    bool unborn) const {
  RevisionReadSet& revisionReads = reads.at(revision);
  RevisionReadSet* parentReads = unborn ? nullptr : &reads.at(*witness.parentRevision);
  for (const ModelKey& rootKey : witness.rootKeys) {
    revisionReads.prefetchNetwork(uuidFromKey(rootKey));
    if (parentReads) {
      parentReads->prefetchNetwork(uuidFromKey(rootKey));
    }
  }
  CoverageReads at{revisionReads,
                   parentReads,
                   revisionReads.lookup(),
                   parentReads ? parentReads->lookup()
                               : RecordLookup([](const ModelKey&) { return std::optional<ModelRecord>(); }),
                   {}};
  for (const ModelChange& change : witness.nativeChanges) {
    at.delta.insert(change.key);
  }
  return at;
}

// One network's ends (its checkpoint and its committed state) and the records it owns.
bool CoverageRun::addNetwork(const ModelKey& rootKey, const CoverageReads& at, CoverageProof& proof) const {
  const std::size_t index = proof.states.size();
  CoverageNetworkState state;
  state.network = uuidFromKey(rootKey);
  std::optional<NetworkHydraulic> committed;
  if (loaded && *loaded) {
    committed = (*loaded)(state.network);
    if (committed) {
      revisionNetworksAsLoadedCount().fetch_add(1, std::memory_order_relaxed);
    }
  }
  if (!committed) {
    committed = loadDraftHydraulicNetwork(at.atRevision, state.network);
  }
  // Replaced by the undone actions' seed below.
  std::optional<NetworkHydraulic> parentNetwork;
  // Set when the parent holds this network's root and chunks as the revision does: the same keys
  // then belong to it at both, and the members the revision changed were checked on the way.
  bool membershipAsAtRevision = false;
  if (proof.unborn) {
    parentNetwork = committed;
  } else {
    if (committed) {
      parentNetwork = parentFromRevisionDelta(*committed, at.revision, *at.parent, at.delta);
      membershipAsAtRevision = parentNetwork.has_value();
    }
    if (!parentNetwork) {
      parentNetwork = loadDraftHydraulicNetwork(at.atParent, state.network);
    }
  }
  if (!parentNetwork || !committed) {
    return refuse(QStringLiteral("Network creation/removal is checkpoint-only until history support exists"));
  }
  const std::optional<NetworkHydraulic>& forkNetwork = proof.forkNetwork;
  state.checkpoint = forkNetwork ? *forkNetwork : std::move(*parentNetwork);
  state.committed = std::move(*committed);
  if (forkNetwork && state.checkpoint.uuid != state.committed.uuid) {
    return refuse(QStringLiteral("Archived fork belongs to a different network"));
  }
  if (!proof.unborn && !membershipAsAtRevision) {
    collectCoverageMembership(*at.parent, state, index, proof.owners);
  }
  collectCoverageMembership(at.revision, state, index, proof.owners);
  if (forkNetwork) {
    for (const ModelChange& change : fullDraftHydraulicNetworkChanges(*forkNetwork)) {
      if (!change.record) {
        continue;
      }
      if (change.record->kind == kNetworkRootKind) {
        proof.owners.claim(change.key, index, state.rootKeys);
      } else if (change.record->kind == kMembershipChunkKind) {
        proof.owners.claim(change.key, index, state.chunkKeys);
      } else {
        proof.owners.claimEntity(change.key, index, state.entityKeys);
      }
    }
  }
  proof.states.push_back(std::move(state));
  return true;
}

std::optional<std::vector<model::ModelEditTransaction>> CoverageRun::decodeActions(
    const RevisionNativeActionWitness& witness) const {
  const QString invalidAction =
      QStringLiteral("Historical MODEL archive contains invalid or duplicate action: ");
  QSet<QUuid> seenActions;
  std::vector<model::ModelEditTransaction> actions;
  actions.reserve(witness.actions.size());
  for (const WorkingCopyEvent& event : witness.actions) {
    QString reason;
    std::optional<model::ModelEditTransaction> action =
        model::ModelEditTransactionCodec::decode(qByteArrayFromBytes(event.frame), &reason);
    if (!action) {
      refuse(invalidAction + reason);
      return std::nullopt;
    }
    if (seenActions.contains(action->transactionUuid) ||
        action->transactionUuid.toString(QUuid::WithoutBraces) != QString::fromStdString(event.eventId)) {
      refuse(invalidAction);
      return std::nullopt;
    }
    seenActions.insert(action->transactionUuid);
    actions.push_back(std::move(*action));
  }
  return actions;
}

// Splits one action into a share per network it edits, appended to each network's frames.
bool CoverageRun::shareAction(std::uint64_t position, const model::ModelEditTransaction& action,
                              const std::map<QUuid, TransientSpan>& unowned, CoverageProof& proof) const {
  CoverageOwners& owners = proof.owners;
  std::vector<CoverageNetworkState>& states = proof.states;
  std::map<std::size_t, model::ModelEditTransaction> shares;
  for (const model::ModelEntityEdit& edit : action.edits) {
    std::size_t owner = 0;
    if (edit.entityType == QLatin1String(model::kNetworkHydraulicRootEntityType)) {
      const auto found = owners.records.find(keyFromUuid(edit.entityUuid));
      if (found == owners.records.end() || states[found->second].network != edit.entityUuid) {
        return refuse(QStringLiteral("Historical root event has no owning hydraulic network"));
      }
      owner = found->second;
      states[owner].rootEdited = true;
    } else {
      auto found = owners.entities.constFind(edit.entityUuid);
      if (found == owners.entities.constEnd()) {
        const auto span = unowned.find(edit.entityUuid);
        const std::optional<std::size_t> creator = soleActionOwner(action, owners, states.size());
        if (proof.unborn && span != unowned.end() && !span->second.createdFirst) {
          // With no parent only the seed held it: its place there is lost with it.
          return refuse(
              QStringLiteral("Cannot rebuild the first revision's network seed: Unborn draft "
                             "deletion needs original membership order"));
        }
        if (span == unowned.end() || !span->second.createdFirst || !span->second.deletedLast || !creator) {
          return refuse(QStringLiteral("Historical MODEL edit refers to an unowned entity"));
        }
        owners.claimEntity(keyFromUuid(edit.entityUuid), *creator, states[*creator].entityKeys);
        found = owners.entities.constFind(edit.entityUuid);
      }
      owner = *found;
      states[owner].editedEntities.insert(edit.entityUuid);
      if (!edit.before || !edit.after) {
        states[owner].membershipEdited = true;
      }
    }
    auto [share, created] = shares.try_emplace(owner);
    if (created) {
      share->second.transactionUuid = action.transactionUuid;
      share->second.operation = action.operation;
      share->second.label = action.label;
    }
    share->second.edits.append(edit);
  }
  if (shares.empty()) {
    return refuse(QStringLiteral("Historical MODEL action has no owned entity edits"));
  }
  for (const auto& [owner, share] : shares) {
    const QByteArray frame = model::ModelEditTransactionCodec::encode(share);
    if (frame.isEmpty()) {
      return refuse(QStringLiteral("Cannot encode a historical per-network MODEL action"));
    }
    states[owner].frames.push_back(bytesFromQByteArray(frame));
    states[owner].actionPositions.push_back(position);
  }
  return true;
}

// A first revision's networks start from the state its own actions, undone, lead back to.
bool CoverageRun::seedUnbornNetworks(CoverageProof& proof) const {
  for (CoverageNetworkState& state : proof.states) {
    QString reason;
    const std::optional<std::vector<Bytes>> undo =
        invertedHydraulicActions(state.frames, state.frames.size(), &reason);
    std::optional<NetworkHydraulic> seed;
    if (undo) {
      seed = replayHydraulicActionBoundary(state.committed, nullptr, *undo, undo->size(), nullptr, &reason);
    }
    if (!seed) {
      return refuse(QStringLiteral("Cannot rebuild the first revision's network seed: ") + reason);
    }
    state.checkpoint = std::move(*seed);
  }
  return true;
}

// Each network's share of the actions replays from its checkpoint to its committed state; one
// without actions did not change.
bool CoverageRun::replayNetworks(CoverageProof& proof, VerifiedHydraulicRevisionCoverage& coverage) const {
  for (CoverageNetworkState& state : proof.states) {
    if (state.frames.empty()) {
      if (model::ModelCodec<NetworkHydraulic>::encode(state.committed) !=
          model::ModelCodec<NetworkHydraulic>::encode(state.checkpoint)) {
        return refuse(QStringLiteral("An unjournaled hydraulic network changed in the revision"));
      }
      continue;
    }
    QString reason;
    // Without a fork or a seed, both ends were loaded as a load proves them (the lent network too).
    const bool endsProven = !proof.unborn && !proof.forkNetwork;
    if (!(endsProven ? replayHydraulicActionsBetweenProvenEnds(state.checkpoint, state.committed,
                                                               state.frames, &reason)
                     : replayHydraulicActionBoundary(state.checkpoint, &state.committed, state.frames,
                                                     state.frames.size(), nullptr, &reason))) {
      return refuse(QStringLiteral("Native revision MODEL replay is incomplete: ") + reason);
    }
    coverage.journaledNetworkIds.append(state.network);
  }
  return true;
}

// Every record the revision changed belongs to a network whose actions account for it.
bool CoverageRun::checkDeltaOwnership(const RevisionNativeActionWitness& witness,
                                      const CoverageProof& proof) const {
  for (const ModelChange& change : witness.nativeChanges) {
    const auto found = proof.owners.records.find(change.key);
    if (found == proof.owners.records.end()) {
      return refuse(QStringLiteral("Native revision has an unjournaled/non-hydraulic record delta"));
    }
    const CoverageNetworkState& state = proof.states[found->second];
    // Against no parent every record is new: the seed's replay above is the whole proof.
    if (proof.unborn) {
      continue;
    }
    if (state.frames.empty()) {
      return refuse(QStringLiteral("Native revision modified a network without any MODEL actions"));
    }
    // A fork's checkpoint is not the first parent, so the parent-relative delta proves nothing
    // about which actions touched what; the replay above already did.
    if (proof.forkNetwork) {
      continue;
    }
    if (state.rootKeys.count(change.key) != 0) {
      if (!state.rootEdited && !state.membershipEdited) {
        return refuse(QStringLiteral("Native root change lacks a metadata or membership action"));
      }
    } else if (state.chunkKeys.count(change.key) != 0) {
      if (!state.membershipEdited) {
        return refuse(QStringLiteral("Native chunk change lacks a membership action"));
      }
    } else if (!state.editedEntities.contains(uuidFromKey(change.key))) {
      return refuse(QStringLiteral("Native entity delta lacks a matching MODEL edit"));
    }
  }
  return true;
}

std::optional<VerifiedHydraulicRevisionCoverage> CoverageRun::run(const RevisionId& revision) const {
  const RevisionNativeActionWitness witness =
      service.verifiedRevisionNativeActionWitness(project, branch, revision);
  CoverageProof proof;
  // The first revision of a branch has no parent: its networks start from the state its own
  // actions, undone from the committed state, lead back to.
  proof.unborn = !witness.parentRevision;
  if (proof.unborn && (witness.actions.empty() || witness.forkRevision)) {
    return fail(QStringLiteral("Historical revision has no first-parent network snapshot"));
  }
  if (witness.rootKeys.size() > kCoverageScanBound) {
    return fail(QStringLiteral("Historical revision contains too many network roots"));
  }
  if (witness.forkRevision && !proveFork(witness, proof)) {
    return std::nullopt;
  }
  const CoverageReads at = prefetch(revision, witness, proof.unborn);
  proof.states.reserve(witness.rootKeys.size());
  for (const ModelKey& rootKey : witness.rootKeys) {
    if (!addNetwork(rootKey, at, proof)) {
      return std::nullopt;
    }
  }
  const std::optional<std::vector<model::ModelEditTransaction>> actions = decodeActions(witness);
  if (!actions) {
    return std::nullopt;
  }
  const std::map<QUuid, TransientSpan> unowned = transientEntities(*actions, proof.owners);
  for (std::uint64_t position = 0; position < actions->size(); ++position) {
    if (!shareAction(position, (*actions)[position], unowned, proof)) {
      return std::nullopt;
    }
  }
  if (proof.unborn && !seedUnbornNetworks(proof)) {
    return std::nullopt;
  }
  VerifiedHydraulicRevisionCoverage coverage;
  coverage.revisionId = witness.revisionId;
  coverage.commitOperationId = witness.operationId;
  coverage.parentRevision = witness.parentRevision;
  coverage.actionCount = witness.actions.size();
  if (!replayNetworks(proof, coverage) || !checkDeltaOwnership(witness, proof)) {
    return std::nullopt;
  }
  for (CoverageNetworkState& state : proof.states) {
    if (!state.frames.empty()) {
      coverage.networkTracks.push_back(
          VerifiedHydraulicNetworkActionTrack{std::move(state.checkpoint), std::move(state.committed),
                                              std::move(state.frames), std::move(state.actionPositions)});
    }
  }
  return coverage;
}

}  // namespace
}  // namespace hydraulic

// Keyed by project and revision: what a proof found is what a repeated proof would find. A proof
// that failed by an exception (a read error) is not kept.
class RevisionCoverageMemo {
public:
  static constexpr std::size_t capacity = 8;

  struct Entry {
    std::shared_ptr<const hydraulic::VerifiedHydraulicRevisionCoverage> coverage;  // none when refused
    QString error;
  };

  std::optional<Entry> find(const std::string& key) {
    const std::lock_guard lock(mutex_);
    const auto found = entries_.find(key);
    if (found == entries_.end()) {
      return std::nullopt;
    }
    order_.splice(order_.begin(), order_, found->second.second);
    return found->second.first;
  }

  void keep(const std::string& key, Entry entry) {
    const std::lock_guard lock(mutex_);
    if (const auto found = entries_.find(key); found != entries_.end()) {
      order_.erase(found->second.second);
      entries_.erase(found);
    }
    order_.push_front(key);
    entries_.emplace(key, std::make_pair(std::move(entry), order_.begin()));
    while (entries_.size() > capacity) {
      entries_.erase(order_.back());
      order_.pop_back();
    }
  }

private:
  std::mutex mutex_;
  std::list<std::string> order_;
  std::map<std::string, std::pair<Entry, std::list<std::string>::iterator>> entries_;
};

std::shared_ptr<RevisionCoverageMemo> ProjectService::revisionCoverageMemo() const {
  const std::lock_guard lock(coverageMemoMutex_);
  if (!coverageMemo_) {
    coverageMemo_ = std::make_shared<RevisionCoverageMemo>();
  }
  return coverageMemo_;
}

namespace hydraulic {

std::optional<VerifiedHydraulicRevisionCoverage> verifyHydraulicRevisionActionCoverage(
    ProjectService& service, std::string_view project, std::string_view branch, const RevisionId& revision,
    QString* error) {
  RevisionReads reads(service, project);
  return verifyHydraulicRevisionActionCoverage(reads, service, project, branch, revision, error);
}

namespace {

// The kept proof of `revision`, made now when none is kept; nothing, with the reason, when refused.
std::shared_ptr<const VerifiedHydraulicRevisionCoverage> provenCoverage(
    RevisionReads& reads, ProjectService& service, std::string_view project, std::string_view branch,
    const RevisionId& revision, QString* error, bool* threw, const LoadedAtRevision* loaded) {
  if (error) {
    *error = QString();
  }
  const CoverageRun run{reads, service, project, branch, error};
  try {
    const std::shared_ptr<RevisionCoverageMemo> memo = service.revisionCoverageMemo();
    const std::string key = std::string(project) + '/' + revision.toString();
    if (std::optional<RevisionCoverageMemo::Entry> kept = memo->find(key)) {
      // The revision must still be on the branch's first-parent line; the rest never changes.
      service.history(project, branch, 1, revision);
      if (!kept->coverage) {
        run.fail(kept->error);
      }
      return kept->coverage;
    }
    QString reason;
    bool unsure = false;
    const CoverageRun own{reads, service, project, branch, &reason, &unsure, loaded};
    std::optional<VerifiedHydraulicRevisionCoverage> coverage = own.run(revision);
    std::shared_ptr<const VerifiedHydraulicRevisionCoverage> shared;
    if (coverage) {
      shared = std::make_shared<const VerifiedHydraulicRevisionCoverage>(std::move(*coverage));
    } else {
      run.fail(reason);
    }
    if (unsure) {
      if (threw) {
        *threw = true;
      }
    } else {
      memo->keep(key, RevisionCoverageMemo::Entry{shared, reason});
    }
    return shared;
  } catch (const std::exception& failure) {
    if (threw) {
      *threw = true;
    }
    run.fail(QString::fromUtf8(failure.what()));
    return nullptr;
  }
}

}  // namespace

std::optional<VerifiedHydraulicRevisionCoverage> verifyHydraulicRevisionActionCoverage(
    RevisionReads& reads, ProjectService& service, std::string_view project, std::string_view branch,
    const RevisionId& revision, QString* error) {
  const std::shared_ptr<const VerifiedHydraulicRevisionCoverage> coverage =
      provenCoverage(reads, service, project, branch, revision, error);
  if (!coverage) {
    return std::nullopt;
  }
  return *coverage;
}

std::shared_ptr<const VerifiedHydraulicRevisionCoverage> keptHydraulicRevisionCoverage(
    RevisionReads& reads, ProjectService& service, std::string_view project, std::string_view branch,
    const RevisionId& revision, QString* error, const LoadedAtRevision& loaded) {
  return provenCoverage(reads, service, project, branch, revision, error, nullptr, &loaded);
}

std::uint64_t revisionNetworksTakenAsLoaded() {
  return revisionNetworksAsLoadedCount().load(std::memory_order_relaxed);
}

std::uint64_t parentNetworksFromRevisionDelta() {
  return parentsFromRevisionDeltaCount().load(std::memory_order_relaxed);
}

std::optional<std::uint64_t> verifiedHydraulicRevisionActionCount(ProjectService& service,
                                                                  std::string_view project,
                                                                  std::string_view branch,
                                                                  const RevisionId& revision) {
  RevisionReads reads(service, project);
  const std::shared_ptr<const VerifiedHydraulicRevisionCoverage> coverage =
      provenCoverage(reads, service, project, branch, revision, nullptr);
  if (!coverage) {
    return std::nullopt;
  }
  return coverage->actionCount;
}

}  // namespace hydraulic
}  // namespace velto::zofta
