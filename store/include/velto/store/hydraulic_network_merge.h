#pragma once

// The three-way merge of the hydraulic networks of two branches. The repository's generic merge
// decides each record by key; the functions here steer it: network roots and membership chunks
// merge as ordered member lists, entity records field by field with the user's field choices,
// object choices pick a whole side and bring chosen entities back into their network's membership,
// and the whole merged state is proven to be well-formed networks before anything is published.
// No state survives a call and no lock is taken here.

#include <velto/store/history_types.h>
#include <velto/store/hydraulic_network_persistence.h>

#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace velto::zofta::hydraulic {

// One field of one entity taken from a side.
struct HydraulicFieldChoice {
  QUuid entityUuid;
  QString field;  // as the field merge names it among its conflicts
  MergeChoiceSide side = MergeChoiceSide::target;
};

// A whole entity taken from a side (possibly its deletion).
struct HydraulicObjectChoice {
  QUuid entityUuid;
  MergeChoiceSide side = MergeChoiceSide::target;
};

struct HydraulicMergeSelections {
  RevisionId expectedTargetHead;
  RevisionId expectedSourceHead;
  QList<HydraulicFieldChoice> fieldChoices;
  QList<HydraulicObjectChoice> objectChoices;
};

using HydraulicObjectChoices = std::map<ModelKey, MergeChoiceSide>;

// Merges the source branch into the target branch, both of which must still be at their expected
// heads, and returns the generic merge's result. Bad metadata or choices, moved heads and unused
// or inapplicable choices throw `StorageError`; unresolved keys, reconciliation and validation
// failures come back as conflicts, and then nothing is published.
MergeResult mergeHydraulicBranches(Repository& repository, const ProjectId& project,
                                   std::string_view targetBranch, std::string_view sourceBranch,
                                   const HydraulicMergeSelections& selections,
                                   const CommitMetadata& metadata);

// Checks the choices, builds the merge callables over them and runs `run` once with them.
MergeResult mergeHydraulicWithChoices(const QList<HydraulicFieldChoice>& fieldChoices,
                                      const QList<HydraulicObjectChoice>& objectChoices,
                                      const std::function<MergeResult(const MergeOptions&)>& run);

// One key that both branches changed: roots and chunks by the membership merge, entities field by
// field (true in `fieldChoices`: the source's value). Throws only for invalid field choices.
MergeResolution resolveHydraulicRecord(const ModelKey& key, const ModelRecord& base,
                                       const ModelRecord& target, const ModelRecord& source,
                                       const QMap<QString, bool>& fieldChoices);

// A membership chunk that both branches created under one key: the target's members, then the
// source's new ones; nothing when the records are no such chunks or the result is too large.
std::optional<ModelRecord> mergeConcurrentHydraulicChunk(const ModelRecord& target,
                                                         const ModelRecord& source);

// The three-way merge of a network root or membership chunk; nothing when it needs a person.
std::optional<ModelRecord> mergeHydraulicMembershipRecord(const ModelRecord& base, const ModelRecord& target,
                                                          const ModelRecord& source);

// Base members both sides kept, in base order, then the target's additions, then the source's.
// `Conflict` when a side reordered the base members it kept or added one before them.
QList<QUuid> mergeOrderedMembers(const QList<QUuid>& base, const QList<QUuid>& target,
                                 const QList<QUuid>& source);

// Puts every object-chosen entity that the merged state holds but no network lists back into the
// membership of the network that held it on the chosen side. The first failure's text, or nothing.
std::optional<std::string> reconcileExplicitHydraulicMembership(const MergeCandidate& candidate,
                                                                const MergeSetter& writer,
                                                                const MergeLookup& targetHead,
                                                                const MergeLookup& sourceHead,
                                                                const HydraulicObjectChoices& objectChoices);

// The first reason why the merged state is not exactly a set of well-formed networks, each record
// owned by one of them; nothing when it is.
std::optional<std::string> validateMergedHydraulicSnapshot(const MergeCandidate& candidate);

}  // namespace velto::zofta::hydraulic
