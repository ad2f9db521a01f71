// The results of the last simulation run held by the network model: installing and clearing,
// the current time step, staleness after edits, error entities and the source-trace origin.

#include <velto/app/hydraulic_data.h>

namespace velto::app {

using namespace velto::simulation;
using EngineEntity = HydraulicSimulationStatusEnums::EntityType;

namespace {

// A partial quality run counts as usable just like a complete one; any other validity makes the
// timeline unreadable.
bool qualityValidityUsable(WaterQualitySimulationResultValidity validity) {
  return validity == WaterQualitySimulationResultValidity::Complete ||
         validity == WaterQualitySimulationResultValidity::Partial;
}

// The index of the last quality result whose time is not later than t; -1 when the first one
// already is. Found by the steps' times alone: only the step answered is made into records.
qsizetype qualityStepAt(const WaterQualitySimulationResultTimeline& timeline, qint64 t) {
  // The search stops at the first later step, so the steps must be in ascending time. With steps
  // at 0, 300 and 600 and t = 450, found goes to 0, then 1, and the step at 600 ends the loop: the
  // answer is 1.
  qsizetype found = -1;
  for (qsizetype i = 0; i < timeline.results.size(); ++i) {
    if (quint64(timeline.results.summary(i).time_s) > quint64(t)) {
      break;
    }
    found = i;
  }
  return found;
}

}  // namespace

// Keeps one made record per timeline, so repeated reads of the same step cost only the search by
// time. The entry is keyed by the timeline's address: callers must pass a stored timeline, not a
// temporary copy, and the entries must be dropped whenever the stored timelines are replaced.
// Returns null when the timeline starts after t.
const WaterQualitySimulationResult* HydraulicData::heldQualityRecord(
    const WaterQualitySimulationResultTimeline& timeline, qint64 t) const {
  const qsizetype found = qualityStepAt(timeline, t);
  if (found < 0) {
    return nullptr;
  }
  for (auto& held : heldResultRecords_.quality) {
    if (held.timeline == &timeline) {
      // A change of step replaces the held record, so a pointer handed out for the earlier step
      // must not be kept across calls.
      if (held.step != found) {
        held.step = found;
        held.record = timeline.results.handle(found);
      }
      return held.record.get();
    }
  }
  heldResultRecords_.quality.push_back({&timeline, found, timeline.results.handle(found)});
  return heldResultRecords_.quality.back().record.get();
}

// The gate for reading hydraulic values. Stale results remain stored but fail here, and so does a
// timeline without a single step. The presence test has to come first because the later ones
// dereference the optional.
bool HydraulicData::hydraulicResultsUsable() const {
  // A run that stopped early is partial, but every step it has is whole and stays readable.
  return simulationResultTimeline_ && !simulationResultTimelineStale_ &&
         (simulationResultTimeline_->validity == HydraulicSimulationResultValidity::Valid ||
          simulationResultTimeline_->stop.has_value()) &&
         !simulationResultTimeline_->results.isEmpty();
}

// Quality results share the staleness flag of the hydraulic timeline, so an edit that makes the
// hydraulic results stale shuts off the quality results too.
bool HydraulicData::qualityTimelineUsable(const WaterQualitySimulationResultTimeline& timeline) const {
  return !simulationResultTimelineStale_ && !timeline.results.isEmpty() &&
         qualityValidityUsable(timeline.validity);
}

bool HydraulicData::hasSimulationResults() const {
  return hydraulicResultsUsable();
}

bool HydraulicData::hasWaterQualitySimulationResults() const {
  return waterQualitySimulationResultTimeline_ &&
         qualityTimelineUsable(*waterQualitySimulationResultTimeline_);
}

// Installs a run and lifts the staleness left by earlier edits. A timeline that is not usable is
// stored all the same, because its status and diagnostics are still read for the error entities.
// The quality timelines are not touched here.
void HydraulicData::setSimulationResultTimeline(const HydraulicSimulationResultTimeline& timeline) {
  heldResultRecords_ = {};
  simulationResultTimeline_ = timeline;
  simulationResultTimelineStale_ = false;
  simulationStaleDiagnosticEntityUuids_.clear();
  // Asked only after the new timeline and the cleared flag are in place, since the answer depends
  // on both. The index signal goes out even if the index was 0 before, as step 0 now belongs to
  // another run.
  const bool available = hydraulicResultsUsable();
  currentSimulationResultIndex_ = available ? 0 : -1;
  emit signalSimulationResultTimelineChanged(available);
  emit signalCurrentSimulationResultChanged(currentSimulationResultIndex_);
}

// Stores all timelines for lookup by analysis and a separate copy of the first for the calls that
// name no analysis. The signal tells the usability of the first one alone.
void HydraulicData::setWaterQualitySimulationResultTimelines(
    const QList<WaterQualitySimulationResultTimeline>& list) {
  // The held entries point at the timelines about to be replaced, so they go first.
  heldResultRecords_.quality.clear();
  waterQualitySimulationResultTimelines_ = list;
  if (list.isEmpty()) {
    waterQualitySimulationResultTimeline_.reset();
    emit signalWaterQualitySimulationResultTimelineChanged(false);
    return;
  }
  waterQualitySimulationResultTimeline_ = list.first();
  // This test reads the shared staleness flag: while the hydraulic results are stale it reports
  // false, so a new run's hydraulic timeline has to be installed before its quality timelines.
  emit signalWaterQualitySimulationResultTimelineChanged(qualityTimelineUsable(list.first()));
}

void HydraulicData::setWaterQualitySimulationResultTimeline(
    const WaterQualitySimulationResultTimeline& timeline) {
  setWaterQualitySimulationResultTimelines({timeline});
}

// Notes what was held before the reset, then signals only for the parts that change. The signals
// come after the whole state is reset, so a listener that reads back finds nothing left of the old
// run.
void HydraulicData::clearSimulationResultTimeline() {
  const bool hadHydraulic = simulationResultTimeline_.has_value();
  const bool hadQuality = waterQualitySimulationResultTimeline_.has_value();
  const int oldIndex = currentSimulationResultIndex_;
  heldResultRecords_ = {};
  simulationResultTimeline_.reset();
  waterQualitySimulationResultTimelines_.clear();
  waterQualitySimulationResultTimeline_.reset();
  simulationResultTimelineStale_ = false;
  currentSimulationResultIndex_ = -1;
  simulationStaleDiagnosticEntityUuids_.clear();
  if (hadHydraulic) {
    emit signalSimulationResultTimelineChanged(false);
  }
  if (hadQuality) {
    emit signalWaterQualitySimulationResultTimelineChanged(false);
  }
  if (oldIndex != -1) {
    emit signalCurrentSimulationResultChanged(-1);
  }
}

// Drops the quality results alone; the hydraulic results and the current step stay. Nothing is
// signalled when there was nothing to drop.
void HydraulicData::clearWaterQualitySimulationResultTimeline() {
  if (!waterQualitySimulationResultTimeline_ && waterQualitySimulationResultTimelines_.isEmpty()) {
    return;
  }
  heldResultRecords_.quality.clear();
  waterQualitySimulationResultTimelines_.clear();
  waterQualitySimulationResultTimeline_.reset();
  emit signalWaterQualitySimulationResultTimelineChanged(false);
}

// The status is available for failed and stale runs too. The pointer leads into the stored
// timeline and ends with its replacement or clearing.
const HydraulicSimulationStatus* HydraulicData::simulationStatus() const {
  return simulationResultTimeline_ ? &simulationResultTimeline_->status : nullptr;
}

const HydraulicSimulationStatus* HydraulicData::waterQualitySimulationStatus() const {
  return waterQualitySimulationResultTimeline_ ? &waterQualitySimulationResultTimeline_->status : nullptr;
}

// Refuses an index outside the results and any index while the results are unusable, so -1 cannot
// be set this way. Choosing the current step again succeeds without a signal.
bool HydraulicData::setCurrentSimulationResultIndex(int index) {
  if (!hydraulicResultsUsable() || index < 0 || index >= simulationResultTimeline_->results.size()) {
    return false;
  }
  if (index == currentSimulationResultIndex_) {
    return true;
  }
  currentSimulationResultIndex_ = index;
  // The held hydraulic record carries no step number, so it must be dropped here or the next read
  // would return the previous step.
  heldResultRecords_ = {};
  emit signalCurrentSimulationResultChanged(index);
  return true;
}

// Makes the record of the current step on first request and returns the same one until the step or
// the timeline changes. After an edit marks the results stale, the record may still be held, but
// the usability test keeps it from being returned.
const HydraulicSimulationResult* HydraulicData::currentSimulationResult() const {
  if (!hydraulicResultsUsable() || currentSimulationResultIndex_ < 0 ||
      currentSimulationResultIndex_ >= simulationResultTimeline_->results.size()) {
    return nullptr;
  }
  if (!heldResultRecords_.hydraulic) {
    heldResultRecords_.hydraulic = simulationResultTimeline_->results.handle(currentSimulationResultIndex_);
  }
  return heldResultRecords_.hydraulic.get();
}

// Quality and hydraulic steps are matched by time, not by index, since their spacing may differ.
// At a hydraulic time of 3600 with quality steps at 0, 3500 and 7200, the step at 3500 is
// returned.
const WaterQualitySimulationResult* HydraulicData::currentWaterQualitySimulationResult() const {
  const HydraulicSimulationResult* hydraulic = currentSimulationResult();
  if (!hasWaterQualitySimulationResults() || hydraulic == nullptr) {
    return nullptr;
  }
  return heldQualityRecord(*waterQualitySimulationResultTimeline_, hydraulic->time_s);
}

const WaterQualitySimulationResult* HydraulicData::currentWaterQualitySimulationResult(
    WaterQualityAnalysisType analysis) const {
  const HydraulicSimulationResult* hydraulic = currentSimulationResult();
  if (simulationResultTimelineStale_ || hydraulic == nullptr) {
    return nullptr;
  }
  // The first usable timeline of the wanted analysis answers. The loop variable must stay a
  // reference, because its address is the key of the held record.
  for (const auto& timeline : waterQualitySimulationResultTimelines_) {
    if (timeline.analysis_type == analysis && qualityTimelineUsable(timeline)) {
      return heldQualityRecord(timeline, hydraulic->time_s);
    }
  }
  return nullptr;
}

// A null UUID means no run, a successful run, or a failed run whose status names no entity.
QUuid HydraulicData::simulationErrorEntityUuid() const {
  if (!simulationResultTimeline_ || simulationResultTimeline_->status.success) {
    return {};
  }
  return simulationResultTimeline_->status.entity_uuid;
}

InfrastructureEntity HydraulicData::simulationErrorEntityType() const {
  const QUuid uuid = simulationErrorEntityUuid();
  if (uuid.isNull()) {
    return InfrastructureEntity::None;
  }
  return engineEntityKind(simulationResultTimeline_->status.entity_type, uuid);
}

// Collects entities from the diagnostics whatever the overall status says, so a successful run can
// contribute too. Diagnostics without an entity or with an unresolved kind are left out; if an
// entity is reported twice, the later kind replaces the earlier one.
QHash<QUuid, InfrastructureEntity> HydraulicData::simulationErrorEntities() const {
  QHash<QUuid, InfrastructureEntity> entities;
  if (!simulationResultTimeline_) {
    return entities;
  }
  for (const auto& diagnostic : simulationResultTimeline_->diagnostics) {
    if ((diagnostic.severity != HydraulicSimulationDiagnosticSeverity::Error &&
         diagnostic.severity != HydraulicSimulationDiagnosticSeverity::Fatal) ||
        diagnostic.entity_uuid.isNull()) {
      continue;
    }
    const InfrastructureEntity kind = engineEntityKind(diagnostic.entity_type, diagnostic.entity_uuid);
    if (kind != InfrastructureEntity::None) {
      entities.insert(diagnostic.entity_uuid, kind);
    }
  }
  return entities;
}

bool HydraulicData::simulationDiagnosticsStale() const {
  return simulationResultTimeline_ && simulationResultTimelineStale_;
}

bool HydraulicData::simulationDiagnosticEntityStale(const QUuid& uuid) const {
  return !uuid.isNull() && simulationStaleDiagnosticEntityUuids_.contains(uuid);
}

// Closes the results to reading but keeps the timeline, so its diagnostics can still be shown. A
// first call with entity A signals the timeline, any quality timeline and the lost index; a
// following call with B signals the timeline again, and a repeated call with A signals nothing.
void HydraulicData::markSimulationResultTimelineStale(const QUuid& uuid) {
  if (!simulationResultTimeline_) {
    return;
  }
  const bool wasStale = simulationResultTimelineStale_;
  simulationResultTimelineStale_ = true;
  const int oldIndex = currentSimulationResultIndex_;
  currentSimulationResultIndex_ = -1;
  bool announced = false;
  // Each newly edited entity is announced, even when the results were already stale, because its
  // own diagnostic changes state. It is inserted before the signal so that a listener asking about
  // it gets the new answer.
  if (!uuid.isNull() && !simulationStaleDiagnosticEntityUuids_.contains(uuid)) {
    simulationStaleDiagnosticEntityUuids_.insert(uuid);
    emit signalSimulationResultTimelineChanged(false);
    announced = true;
  }
  if (!wasStale) {
    if (!announced) {
      emit signalSimulationResultTimelineChanged(false);
    }
    if (waterQualitySimulationResultTimeline_) {
      emit signalWaterQualitySimulationResultTimelineChanged(false);
    }
  }
  if (oldIndex != -1) {
    emit signalCurrentSimulationResultChanged(-1);
  }
}

// Marks one entity's diagnostic as outdated while the result values and the current step stay
// readable.
void HydraulicData::markSimulationDiagnosticEntityStale(const QUuid& uuid) {
  if (!simulationResultTimeline_ || uuid.isNull() || simulationStaleDiagnosticEntityUuids_.contains(uuid)) {
    return;
  }
  simulationStaleDiagnosticEntityUuids_.insert(uuid);
  emit signalSimulationResultTimelineChanged(false);
}

// A null UUID removes the origin; any other must name an existing node. Setting the same origin
// again succeeds and keeps the quality results.
bool HydraulicData::setSourceTraceOriginNodeUuid(const QUuid& uuid) {
  if (!uuid.isNull() && !nodeEntityType(uuid)) {
    return false;
  }
  if (uuid == sourceTraceOriginNodeUuid_) {
    return true;
  }
  sourceTraceOriginNodeUuid_ = uuid;
  // The source-trace run options hold their own copy of the origin, which must follow the member.
  for (auto& option : simulationQualityRunOptions_) {
    if (option.analysis_type == WaterQualityAnalysisType::SourceTrace) {
      option.source_trace_node_uuid = uuid;
    }
  }
  // Results traced from the old origin no longer fit. The quality timelines of other analyses are
  // dropped along with them.
  clearWaterQualitySimulationResultTimeline();
  emit signalWaterQualityOptionsChanged();
  return true;
}

// The general Node and Link types are resolved in the live network, the specific ones are trusted
// so that an entity deleted since the run keeps its kind.
InfrastructureEntity HydraulicData::engineEntityKind(EngineEntity type, const QUuid& uuid) const {
  switch (type) {
    case EngineEntity::Node:
      // A node that is no longer in the network resolves to None, and simulationErrorEntities then
      // leaves it out.
      return nodeEntityType(uuid).value_or(InfrastructureEntity::None);
    case EngineEntity::Link:
      return linkEntityType(uuid).value_or(InfrastructureEntity::None);
    case EngineEntity::Junction:
      return InfrastructureEntity::Junction;
    case EngineEntity::Reservoir:
      return InfrastructureEntity::Reservoir;
    case EngineEntity::Tank:
      return InfrastructureEntity::Tank;
    case EngineEntity::Pipe:
      return InfrastructureEntity::Pipe;
    case EngineEntity::Pump:
      return InfrastructureEntity::Pump;
    case EngineEntity::Valve:
      return InfrastructureEntity::Valve;
    default:
      return InfrastructureEntity::None;
  }
}

}  // namespace velto::app
