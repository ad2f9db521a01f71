#pragma once

// Hydraulic histories made through the real project service: leased drafts whose saves carry
// both the native record changes and the MODEL frame of each edit, local commits that archive
// those frames, and the network states after every action, kept as the tests' own oracle.

#include "hydraulic_network_support.h"
#include "local_commit_support.h"

#include <velto/model/model_edit_transaction.h>
#include <velto/store/hydraulic_history.h>

#include <functional>
#include <map>

namespace velto::zofta::test {

using model::NetworkHydraulic;

inline QUuid freshActionUuid() {
  return QUuid::fromString(QString::fromStdString(UuidV7::generate().toString()));
}

// The MODEL action that turns `before` into `after`: one edit per record whose image changed,
// plus a root edit when the root fields changed.
inline model::ModelEditTransaction actionBetween(const NetworkHydraulic& before,
                                                 const NetworkHydraulic& after) {
  model::ModelEditTransaction action{freshActionUuid(), QStringLiteral("hydraulic.edit"), QString(), {}};
  const QByteArray rootBefore = model::hydraulicRootImage(before);
  const QByteArray rootAfter = model::hydraulicRootImage(after);
  if (rootBefore != rootAfter) {
    action.edits.append(
        {after.uuid, QString::fromLatin1(model::kNetworkHydraulicRootEntityType), rootBefore, rootAfter});
  }
  hydraulic::forEachCollection([&](auto index) {
    constexpr std::size_t i = decltype(index)::value;
    using Record = hydraulic::EntityAt<i>;
    std::map<QString, std::pair<std::optional<QByteArray>, std::optional<QByteArray>>> images;
    for (const Record& record : hydraulic::collectionAt<i>(before)) {
      images[record.uuid.toString()].first = model::ModelCodec<Record>::encode(record);
    }
    for (const Record& record : hydraulic::collectionAt<i>(after)) {
      images[record.uuid.toString()].second = model::ModelCodec<Record>::encode(record);
    }
    for (const auto& [uuid, pair] : images) {
      if (pair.first != pair.second) {
        action.edits.append(
            {QUuid::fromString(uuid), model::ModelCodec<Record>::typeName(), pair.first, pair.second});
      }
    }
  });
  return action;
}

inline Bytes encodedAction(const model::ModelEditTransaction& action) {
  QString error;
  const QByteArray frame = model::ModelEditTransactionCodec::encode(action, &error);
  EXPECT_FALSE(frame.isEmpty()) << error.toStdString();
  return hydraulic::bytesFromQByteArray(frame);
}

inline model::ModelEditTransaction decodedAction(const Bytes& frame) {
  return *model::ModelEditTransactionCodec::decode(hydraulic::qByteArrayFromBytes(frame));
}

// The draft save that turns the records of `before` into those of `after`.
inline std::vector<ModelChange> recordDelta(const std::optional<NetworkHydraulic>& before,
                                            const NetworkHydraulic& after) {
  std::map<ModelKey, std::optional<ModelRecord>> old;
  if (before) {
    for (ModelChange& change : hydraulic::fullDraftHydraulicNetworkChanges(*before)) {
      old[change.key] = std::move(change.record);
    }
  }
  std::vector<ModelChange> changes;
  for (ModelChange& change : hydraulic::fullDraftHydraulicNetworkChanges(after)) {
    const auto found = old.find(change.key);
    if (found == old.end() || found->second != change.record) {
      changes.push_back(change);
    }
    if (found != old.end()) {
      old.erase(found);
    }
  }
  for (const auto& entry : old) {
    changes.push_back(ModelChange{entry.first, std::nullopt});
  }
  return changes;
}

inline QByteArray imageOf(const std::optional<NetworkHydraulic>& network) {
  return network ? canonicalImage(*network) : QByteArray();
}

// The network a draft persists: its saved changes over its base revision.
inline std::optional<NetworkHydraulic> draftNetwork(ProjectService& service, const WorkingCopyInfo& draft,
                                                    const QUuid& network) {
  std::map<ModelKey, std::optional<ModelRecord>> saved;
  for (const ModelChange& change : draft.changes) {
    saved[change.key] = change.record;
  }
  return hydraulic::loadDraftHydraulicNetwork(
      [&](const ModelKey& key) -> std::optional<ModelRecord> {
        if (const auto found = saved.find(key); found != saved.end()) {
          return found->second;
        }
        if (!draft.baseRevision) {
          return std::nullopt;
        }
        return service.getModelAtRevision(draft.projectId, *draft.baseRevision, key);
      },
      network);
}

// A leased draft that knows the network it persists and the network after each journal action.
struct HydraulicDraft {
  ProjectService* service = nullptr;
  std::string draftId;
  std::string session;
  std::string token;
  std::uint64_t generation = 0;
  std::optional<RevisionId> base;
  NetworkHydraulic network;
  std::vector<NetworkHydraulic> states;  // states[P]: after the first P journal actions

  // Saves `changes` and `frames` as they are (tampering included).
  void save(const std::vector<ModelChange>& changes, const std::vector<Bytes>& frames) {
    generation =
        service
            ->saveWorkingCopyTransactions(draftId, session, token, generation, changes, frames, std::nullopt)
            .generation;
  }
  // One edit saved as its native changes and its MODEL frame.
  Bytes edit(const std::function<void(NetworkHydraulic&)>& change) {
    NetworkHydraulic next = network;
    change(next);
    const Bytes frame = encodedAction(actionBetween(network, next));
    save(recordDelta(network, next), {frame});
    network = next;
    states.push_back(next);
    return frame;
  }
  // Records without a journal, as the first save of an unborn draft makes them.
  void seed(const NetworkHydraulic& seeded) {
    generation = service->saveWorkingCopyChanges(draftId, session, token, generation, recordDelta({}, seeded))
                     .generation;
    network = seeded;
    states = {seeded};
  }
  LocalCommitInfo commit() {
    const LocalCommitInfo info =
        CommitRequest{freshId(), draftId, session, token, generation, base}.send(*service);
    generation = service->workingCopy(draftId, false).generation;
    return info;
  }
  WorkingCopyInfo info() const { return service->workingCopy(draftId, false); }
  std::optional<NetworkHydraulic> persisted() const { return draftNetwork(*service, info(), network.uuid); }
};

// Edits of the seeded every-kind network.
inline void raiseFirstJunction(NetworkHydraulic& network) {
  network.nodes_junctions[0].elevation_m += 1.5;
}
// A new junction and a pipe to it from the first junction, created in one action.
inline void extendWithPipe(NetworkHydraulic& network) {
  model::HydraulicNodeJunction junction = network.nodes_junctions[0];
  junction.id = QStringLiteral("J-new");
  junction.uuid = freshActionUuid();
  model::HydraulicLinkPipe pipe = network.links_pipes[0];
  pipe.id = QStringLiteral("P-new");
  pipe.uuid = freshActionUuid();
  pipe.node_uuid_from = network.nodes_junctions[0].uuid;
  pipe.node_uuid_to = junction.uuid;
  network.nodes_junctions.append(junction);
  network.links_pipes.append(pipe);
}
inline void renameNetwork(NetworkHydraulic& network) {
  network.name += QStringLiteral(" (renamed)");
}
inline void widenFirstPipe(NetworkHydraulic& network) {
  network.links_pipes[0].diameter_mm += 25.0;
}
// Removes the pipe that `extendWithPipe` created (nothing refers to it).
inline void dropLastPipe(NetworkHydraulic& network) {
  network.links_pipes.removeLast();
}
inline void dropMapLabel(NetworkHydraulic& network) {
  network.map_labels.removeFirst();
}

// A leased draft of "main" on `base` whose persisted network is `network`.
inline HydraulicDraft openHydraulicDraft(DraftRoot& root, const std::optional<RevisionId>& base,
                                         const NetworkHydraulic& network) {
  HydraulicDraft draft;
  draft.service = root.service.get();
  draft.session = freshId();
  draft.base = base;
  draft.draftId =
      root.service->createWorkingCopyForBranch(root.projectId, root.branchId, base, draft.session).draftId;
  const WorkingCopyLease lease = root.service->acquireWorkingCopyLease(draft.draftId, draft.session, 120);
  draft.token = lease.token;
  draft.generation = lease.generation;
  draft.network = network;
  draft.states = {network};
  return draft;
}

// Project "network" on a private root: revision 1 stores the seeded network (no archive),
// revision 2 archives three actions (an update, a creation of a junction with its pipe, a root
// edit) and revision 3 two (an update, a removal). `states[r][P]` is revision r's network after
// P of its actions.
struct HydraulicHistory {
  explicit HydraulicHistory(const std::filesystem::path& path) : root(path) {
    HydraulicDraft first = open(std::nullopt, {});
    first.seed(seededNetwork(31, 1));
    record(first);
    HydraulicDraft second = open(revisions.back(), first.network);
    second.edit(raiseFirstJunction);
    second.edit(extendWithPipe);
    second.edit(renameNetwork);
    record(second);
    HydraulicDraft third = open(revisions.back(), second.network);
    third.edit(widenFirstPipe);
    third.edit(dropMapLabel);
    record(third);
  }

  ProjectService& service() { return *root.service; }
  const RevisionId& head() const { return revisions.back(); }
  const NetworkHydraulic& headNetwork() const { return states.back().back(); }
  QUuid networkId() const { return states.front().front().uuid; }

  HydraulicDraft open(const std::optional<RevisionId>& base, const NetworkHydraulic& network) {
    return openHydraulicDraft(root, base, network);
  }
  HydraulicDraft openOnHead() { return open(head(), headNetwork()); }
  void record(HydraulicDraft& draft) {
    const LocalCommitInfo info = draft.commit();
    revisions.push_back(*RevisionId::parse(info.revision));
    operations.push_back(info.operationId);
    states.push_back(draft.states);
  }

  DraftRoot root;
  std::vector<RevisionId> revisions;
  std::vector<std::string> operations;
  std::vector<std::vector<NetworkHydraulic>> states;
};

}  // namespace velto::zofta::test
