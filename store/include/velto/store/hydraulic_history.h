#pragma once

// Verified history of stored hydraulic networks: a revision's archived MODEL actions proven to
// explain what the revision changed, and undo/redo of a draft onto any position of such an
// archive or of the draft's own journal. Nothing is taken on trust: every target state is
// rebuilt by replay, turned into native records and read back before the draft service
// publishes it. None of these operations throws: a failure is an empty result and its message
// in `error` (when given; reset to a null string on entry).

#include <velto/model/network_hydraulic.h>
#include <velto/store/model_record.h>
#include <velto/store/object_id.h>
#include <velto/store/project_service.h>

#include <QList>
#include <QString>
#include <QUuid>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velto::zofta::hydraulic {

// The network after the first `boundary` frames, the whole archive proven to lead from
// `checkpoint` exactly to `expected`.
std::optional<model::NetworkHydraulic> previewVerifiedHydraulicActionBoundary(
    const model::NetworkHydraulic& checkpoint, const model::NetworkHydraulic& expected,
    const std::vector<Bytes>& frames, unsigned long long boundary, QString* error = nullptr);

// One network's share of a revision's archive: replaying all `frames` from `checkpoint` gives
// `committed`; `actionPositions[i]` is the archive position frame i came from.
struct VerifiedHydraulicNetworkActionTrack {
  model::NetworkHydraulic checkpoint;
  model::NetworkHydraulic committed;
  std::vector<Bytes> frames;
  std::vector<std::uint64_t> actionPositions;
};

struct VerifiedHydraulicRevisionCoverage {
  std::string revisionId;
  std::string commitOperationId;
  std::optional<RevisionId> parentRevision;  // none for a branch's first revision
  std::uint64_t actionCount = 0;
  QList<QUuid> journaledNetworkIds;  // ascending by model key
  std::vector<VerifiedHydraulicNetworkActionTrack> networkTracks;
};

// Proves, network by network (and through archived forks), that the archive of the local commit
// that published `revision` explains exactly what the revision changed. `branch` is the name.
std::optional<VerifiedHydraulicRevisionCoverage> verifyHydraulicRevisionActionCoverage(
    ProjectService& service, std::string_view project, std::string_view branch, const RevisionId& revision,
    QString* error = nullptr);

// The action count of `revision`'s archive when its proof holds, nothing when it is refused; the
// proof is made once and kept, so asking again costs no proof.
std::optional<std::uint64_t> verifiedHydraulicRevisionActionCount(ProjectService& service,
                                                                  std::string_view project,
                                                                  std::string_view branch,
                                                                  const RevisionId& revision);

// The native changes that put a draft onto a position of an archived revision.
struct VerifiedHydraulicActionNavigationPlan {
  std::string workingCopyId;
  std::string revisionId;
  std::string commitOperationId;
  std::uint64_t actionPosition = 0;
  std::optional<RevisionId> expectedHead;
  std::uint64_t expectedGeneration = 0;
  std::vector<ModelChange> changes;  // against the draft's base, ascending by key
};

std::optional<VerifiedHydraulicActionNavigationPlan> planVerifiedHydraulicActionNavigation(
    ProjectService& service, std::string_view workingCopyId, const RevisionId& revision,
    unsigned long long actionPosition, unsigned long long expectedGeneration, QString* error = nullptr);

// Plans and publishes; a repeated operation id returns the recorded navigation without planning.
std::optional<WorkingCopyInfo> navigateVerifiedHydraulicAction(
    ProjectService& service, std::string_view operationId, std::string_view workingCopyId,
    std::string_view sessionId, std::string_view fencingToken, const RevisionId& expectedHead,
    const RevisionId& revision, unsigned long long actionPosition, unsigned long long expectedGeneration,
    QString* error = nullptr);

// The complete native changes of a draft moved to a position of its own journal.
struct VerifiedHydraulicDraftActionNavigationPlan {
  std::string workingCopyId;
  std::optional<RevisionId> expectedHead;  // empty for an unborn draft
  std::uint64_t expectedGeneration = 0;
  std::uint64_t actionPosition = 0;
  std::vector<ModelChange> changes;  // replaces the draft's saved changes, ascending by key
  model::NetworkHydraulic target;    // what `changes` give over the base, as read back
};

std::optional<VerifiedHydraulicDraftActionNavigationPlan> planVerifiedHydraulicDraftActionNavigation(
    ProjectService& service, std::string_view workingCopyId, unsigned long long actionPosition,
    unsigned long long expectedGeneration, QString* error = nullptr);

// Whether a verified plan reaches each of `actionPositions`, as
// `planVerifiedHydraulicDraftActionNavigation` would answer for each alone; the journal's start and
// persisted state are proven once for all of them.
std::vector<bool> verifiedHydraulicDraftActionTargets(ProjectService& service, std::string_view workingCopyId,
                                                      const std::vector<unsigned long long>& actionPositions,
                                                      unsigned long long expectedGeneration);

// `published`, when given, receives the plan's proven network once a new navigation is published
// (a repeated request, answered from the record, leaves it empty). `read`, when given, is the
// draft as the caller read it whole (with its journal); at `expectedGeneration` the step takes it
// (moved from) instead of reading it again.
std::optional<WorkingCopyInfo> navigateVerifiedHydraulicDraftAction(
    ProjectService& service, std::string_view operationId, std::string_view workingCopyId,
    std::string_view sessionId, std::string_view fencingToken, std::optional<RevisionId> expectedHead,
    unsigned long long actionPosition, unsigned long long expectedGeneration, QString* error = nullptr,
    std::optional<model::NetworkHydraulic>* published = nullptr, WorkingCopyInfo* read = nullptr);

// The network `networkId` of `draft` (read with its records) as the database last loaded or
// navigated it, while the draft's base and records are exactly the ones kept with it; nothing
// otherwise. A navigation keeps the network it published, once its read-back records are the
// draft's; a caller that loads a draft network whole keeps it with keepDraftHydraulicNetwork.
std::optional<model::NetworkHydraulic> keptDraftHydraulicNetwork(const ProjectService& service,
                                                                 const WorkingCopyInfo& draft,
                                                                 const QUuid& networkId);
void keepDraftHydraulicNetwork(const ProjectService& service, const WorkingCopyInfo& draft,
                               const model::NetworkHydraulic& network);

}  // namespace velto::zofta::hydraulic
