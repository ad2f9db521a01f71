#pragma once

// History navigation values: the overlay that shows an earlier first-parent revision over a
// draft's base, and a revision's archived edit actions proven against what it changed.

#include <velto/store/history_types.h>
#include <velto/store/object_id.h>
#include <velto/store/working_copy.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velto::zofta {

struct HistoryCheckpointPlan {
  std::string draftId;
  std::string projectId;
  std::string branchId;
  std::string targetRevisionId;      // canonical text of the checkpoint revision
  std::optional<RevisionId> head;    // the branch HEAD, equal to the draft's base
  std::uint64_t generation = 0;      // the draft generation the plan was made for
  std::vector<ModelChange> changes;  // ascending by key; a missing record removes the key

  friend bool operator==(const HistoryCheckpointPlan&, const HistoryCheckpointPlan&) = default;
};

struct RevisionNativeActionWitness {
  std::string revisionId;
  std::string operationId;  // the local commit that published the revision
  std::optional<RevisionId> parentRevision;
  std::optional<RevisionId> forkRevision;
  std::optional<std::uint64_t> forkActionPosition;
  std::optional<std::string> forkOperationId;
  std::vector<ModelChange> nativeChanges;  // the revision's delta to its parent, ascending
  std::vector<WorkingCopyEvent> actions;   // archived, in journal order
  std::vector<ModelKey> nativeKeys;        // the keys of `nativeChanges`
  std::vector<ModelKey> rootKeys;          // network roots at the parent or the revision, ascending

  friend bool operator==(const RevisionNativeActionWitness&, const RevisionNativeActionWitness&) = default;
};

// A checkpoint overlay holds at most as many changes as a draft candidate.
inline constexpr std::uint64_t maxCheckpointChanges = 20000;
// Native changes per witnessed revision, and records per scanned snapshot.
inline constexpr std::uint64_t maxWitnessRecords = 65536;
// The highest action position a navigation may name.
inline constexpr std::uint64_t maxNavigationActionPosition = 4096;
// The record kind of a hydraulic network root.
inline constexpr std::uint16_t networkRootKind = 100;

}  // namespace velto::zofta
