#pragma once

// The replay engine behind every verified history operation: archived MODEL actions re-applied
// one by one to a checkpoint network, each before-image matched byte for byte against what the
// network holds, each after-image proven canonical and the network validated after each action.

#include <velto/model/model_edit_transaction.h>
#include <velto/model/network_hydraulic.h>
#include <velto/model/uuid.h>
#include <velto/store/model_record.h>
#include <velto/store/project_service.h>

#include <QHash>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace velto::zofta::hydraulic {

// One replay takes at most this many actions and frame bytes.
inline constexpr std::size_t kMaxReplayActions = 4096;
inline constexpr std::uint64_t kMaxReplayFrameBytes = 8388608;

// The network after the first `boundary` frames. The whole archive is replayed and checked
// whatever the boundary; with `expected` it must end exactly there. `finalState` receives the
// network after all frames, only on success. Failures give nothing and the message in `error`;
// nothing is thrown.
std::optional<model::NetworkHydraulic> replayHydraulicActionBoundary(
    const model::NetworkHydraulic& checkpoint, const model::NetworkHydraulic* expected,
    const std::vector<Bytes>& frames, unsigned long long boundary, model::NetworkHydraulic* finalState,
    QString* error);

// `replayHydraulicActionBoundary` over all frames for a caller that loaded `checkpoint` and
// `expected` as a load proves them (validated whole, among other checks): they are not validated
// again; the state after every action still is, and the end must be `expected`.
std::optional<model::NetworkHydraulic> replayHydraulicActionsBetweenProvenEnds(
    const model::NetworkHydraulic& checkpoint, const model::NetworkHydraulic& expected,
    const std::vector<Bytes>& frames, QString* error);

// `replayHydraulicActionBoundary` giving the network after each of `boundaries` frames, in their
// order, from one replay.
std::optional<std::vector<model::NetworkHydraulic>> replayHydraulicActionBoundaries(
    const model::NetworkHydraulic& checkpoint, const model::NetworkHydraulic* expected,
    const std::vector<Bytes>& frames, const std::vector<unsigned long long>& boundaries,
    model::NetworkHydraulic* finalState, QString* error);

// The network after the first `boundary` frames of an archive that a proof already replayed
// whole from `checkpoint` (a verified coverage's track): the edits are applied with their images
// checked, the states not validated again.
std::optional<model::NetworkHydraulic> provenHydraulicActionBoundary(
    const model::NetworkHydraulic& checkpoint, const std::vector<Bytes>& frames, unsigned long long boundary,
    QString* error);

// The inverses of the first `count` frames, newest first: replayed from the network after those
// frames they lead back to the network before them. A deletion is inverted only for an entity an
// earlier frame created (re-creating an older entity would not restore its place in its
// collection). Nothing on failure, the message in `error`.
std::optional<std::vector<Bytes>> invertedHydraulicActions(const std::vector<Bytes>& frames,
                                                           unsigned long long count, QString* error);
// The same for frames decoded already.
std::optional<std::vector<Bytes>> invertedHydraulicActions(
    const std::vector<model::ModelEditTransaction>& actions, unsigned long long count, QString* error);

// A network's members for the replay's validation (the collections holding each UUID, a bit per
// collection), kept beside a proven network so that actions applied to it later are judged by
// what they touch.
using HydraulicReplayMembers = QHash<model::HashedUuid, quint32>;
HydraulicReplayMembers hydraulicReplayMembers(const model::NetworkHydraulic& network);

// `frames` applied to `proven`, a network a replay validated (a journal's proven tip) whose
// members are `members`: each before-image matched, each after-image proven canonical and the
// state after each action validated by what it touched, as the replay of the whole journal does,
// without judging `proven` again. The actions may only edit entities in place (one that creates
// or deletes fails), so `members` stay the result's. Nothing on failure, the message in `error`.
std::optional<model::NetworkHydraulic> extendedProvenHydraulicNetwork(const model::NetworkHydraulic& proven,
                                                                      const HydraulicReplayMembers& members,
                                                                      const std::vector<Bytes>& frames,
                                                                      QString* error);
// The same for frames decoded already.
std::optional<model::NetworkHydraulic> extendedProvenHydraulicNetwork(
    const model::NetworkHydraulic& proven, const HydraulicReplayMembers& members,
    const std::vector<model::ModelEditTransaction>& actions, QString* error);
// extendedProvenHydraulicNetwork applied to `network` itself, for a caller that owns it: no copy
// of its collections is made unless another network shares them. On failure (false, the message in
// `error`) `network` is left part-way and must be dropped.
bool extendProvenHydraulicNetworkInPlace(model::NetworkHydraulic& network,
                                         const HydraulicReplayMembers& members,
                                         const std::vector<Bytes>& frames, QString* error);
bool extendProvenHydraulicNetworkInPlace(model::NetworkHydraulic& network,
                                         const HydraulicReplayMembers& members,
                                         const std::vector<model::ModelEditTransaction>& actions,
                                         QString* error);

// The journal kept in memory for `draft` (an unborn draft at the end of its journal, read for a
// save under its lock, `journalIds` its events), when it was proven on exactly that draft; nothing
// otherwise.
std::shared_ptr<const void> keptJournalBeforeSave(const ProjectService& service, const WorkingCopyInfo& draft,
                                                  const std::vector<std::string>& journalIds);

// After a save published `saved` (its events the batch, `stored` the records it wrote) over the
// draft `proven` was kept for: when the batch only changes fields in place, the kept journal is
// extended by it, proven on the delta, so that the next request does not prove the journal whole.
// Anything else keeps nothing and the next request proves the draft from its files.
// `actions` are the batch's frames decoded (one per event, as the save decoded them), or empty
// when the caller has not decoded them.
void keepJournalAfterSave(ProjectService& service, const std::shared_ptr<const void>& proven,
                          const std::vector<ModelChange>& stored, const WorkingCopyInfo& saved,
                          const std::vector<model::ModelEditTransaction>& actions = {});

// keepJournalAfterSave deferred, so that the save replies without waiting for it: whatever reads
// the kept journals or networks of the draft next runs it first, on that request's thread; a save
// that comes first forgets it and the kept journal, and the next reader proves it from the files.
void keepJournalAfterSaveLater(ProjectService& service, std::shared_ptr<const void> proven,
                               std::vector<ModelChange> stored, WorkingCopyInfo saved,
                               std::vector<model::ModelEditTransaction> actions = {});

// Tests: `seam` runs where the hand-off runs, before it; an empty one runs nothing.
void setJournalHandOffSeam(std::function<void()> seam);

// Forgets, without running them, the hand-offs not yet run for drafts of the database at `root`
// (it closes: they would be of no use to anyone).
void dropJournalHandOffs(const std::filesystem::path& root);

// How many draft journals this process has proven whole from a draft's files (a diagnostic: a
// request answered from a kept or extended journal adds none).
std::uint64_t journalProofsFromFiles();

// How many whole networks the kept journals hold for positions away from their tips (a
// diagnostic: it stays bounded however far a draft is navigated).
std::size_t keptJournalStates();

// Drops the journals that navigation keeps in memory for the drafts of the database at `root`, so
// that the next request proves its journal from the draft's files.
void forgetKeptHydraulicJournals(const std::filesystem::path& root);

// True when a record of any collection carries the UUID (the network's own UUID is not looked at).
bool historicalMemberExists(const model::NetworkHydraulic& network, const QUuid& uuid);

}  // namespace velto::zofta::hydraulic
