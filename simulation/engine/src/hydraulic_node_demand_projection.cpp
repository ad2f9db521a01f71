/*
 * Turns demand points into ordinary junction demands on a copy of the network. Each enabled point
 * with demands is resolved to one junction, or to both ends of a pipe, and its scaled entries are
 * appended behind the junction's own. A second pass merges the appended entries that share a key,
 * relying on that order to tell them from the junction's own, and the demand points are then
 * cleared. The first failure stops the work and leaves the output partly projected, so it should
 * be used only after success.
 */
#include "hydraulic_node_demand_projection.h"
#include "checked_list_detach.h"
#include "epanet_status_helpers.h"

#include <QHash>

#include <cmath>

namespace velto::simulation {

namespace {

namespace Enums = HydraulicSimulationStatusEnums;
using model::HydraulicDemand;
using model::HydraulicDemandPoint;
using model::HydraulicDemandPointAttachmentType;
using model::HydraulicDemandPointPipeAllocationMode;
using model::NetworkHydraulic;

using JunctionIndex = QHash<QUuid, qsizetype>;

QString uuidText(const QUuid& uuid) {
  return uuid.toString(QUuid::WithoutBraces);
}

// The entity is the demand point even where the trouble lies with a pipe or junction; those are
// named in the details. The backend field keeps its default.
HydraulicSimulationStatus demandPointFailure(const HydraulicDemandPoint& point, Enums::Operation operation,
                                             const QString& message, const QStringList& details = {}) {
  HydraulicSimulationStatus status;
  status.success = false;
  status.stage = Enums::Stage::BuildNetwork;
  status.operation = operation;
  status.entity_type = Enums::EntityType::DemandPoint;
  status.entity_id = point.id;
  status.entity_uuid = point.uuid;
  status.message = message;
  status.details = details;
  return status;
}

HydraulicSimulationStatus projectionSuccess() {
  return HydraulicSimulationStatus{};
}

// Maps UUIDs to list positions, not pointers, which hold as long as the junction list is neither
// reordered nor resized. Disabled junctions are left out, so a lookup that misses means unknown or
// disabled. If two enabled junctions share a UUID, the later one wins.
JunctionIndex enabledJunctionIndex(const NetworkHydraulic& network) {
  JunctionIndex index;
  index.reserve(network.nodes_junctions.size());
  for (qsizetype i = 0; i < network.nodes_junctions.size(); ++i) {
    const auto& junction = network.nodes_junctions.at(i);
    if (junction.metadata.enabled) {
      index.insert(junction.uuid, i);
    }
  }
  return index;
}

// Copies each entry of the point, scales its base demand and keeps category and pattern: 10 m3/h
// at fraction 0.25 appends 2.5. Entries must go to the end of the list, because
// aggregateProjectedDemands finds them by position. A failure at a later entry leaves the earlier
// ones appended.
HydraulicSimulationStatus appendScaledDemands(const HydraulicDemandPoint& point, NetworkHydraulic& output,
                                              const JunctionIndex& junctionIndex, const QUuid& junctionUuid,
                                              double fraction) {
  if (!std::isfinite(fraction) || fraction < 0.0 || fraction > 1.0) {
    return demandPointFailure(point, Enums::Operation::AddDemand,
                              QStringLiteral("Demand point contains an invalid derived allocation fraction"));
  }
  // Returns before the junction lookup, so an end that gets nothing adds no zero entries, and is
  // not checked here either.
  if (fraction == 0.0) {
    return projectionSuccess();
  }
  const auto found = junctionIndex.constFind(junctionUuid);
  if (found == junctionIndex.cend()) {
    return demandPointFailure(
        point, Enums::Operation::ResolveEntity,
        QStringLiteral("Demand point attachment does not resolve to an enabled hydraulic junction"),
        {QStringLiteral("junction_uuid: %1").arg(uuidText(junctionUuid))});
  }
  auto& demands = output.nodes_junctions[found.value()].demands;
  for (qsizetype i = 0; i < point.demands.size(); ++i) {
    HydraulicDemand entry = point.demands.at(i);
    if (!std::isfinite(entry.base_demand_m3_per_h)) {
      return demandPointFailure(point, Enums::Operation::AddDemand,
                                QStringLiteral("Demand point contains an invalid hydraulic demand"),
                                {QStringLiteral("demands[%1].base_demand_m3_per_h must be finite").arg(i)});
    }
    entry.base_demand_m3_per_h *= fraction;
    if (!std::isfinite(entry.base_demand_m3_per_h)) {
      return demandPointFailure(
          point, Enums::Operation::AddDemand,
          QStringLiteral("Demand point attachment overflows the projected junction demand"));
    }
    demands.append(entry);
  }
  return projectionSuccess();
}

// The first pipe of each UUID, so that finding a point's pipe does not scan the pipe list.
using PipeIndex = QHash<QUuid, const model::HydraulicLinkPipe*>;

// The index points into the network's own pipe list, so that list must stay unchanged while the
// index is in use.
PipeIndex firstPipeByUuid(const NetworkHydraulic& network) {
  PipeIndex index;
  index.reserve(network.links_pipes.size());
  for (const auto& pipe : network.links_pipes) {
    if (!index.contains(pipe.uuid)) {
      index.insert(pipe.uuid, &pipe);
    }
  }
  return index;
}

// The position runs from 0 at node_uuid_from to 1 at node_uuid_to, and the nearer end takes the
// larger share: at 0.25, a demand of 8 gives 6 to the first and 2 to the second. The position is
// checked in both allocation modes, although only the split uses it.
HydraulicSimulationStatus projectPipeAttachedPoint(const HydraulicDemandPoint& point, const PipeIndex& pipes,
                                                   NetworkHydraulic& output,
                                                   const JunctionIndex& junctionIndex) {
  const auto& attachment = point.attachment;
  const double position = attachment.pipe_position;
  if (!std::isfinite(position) || position < 0.0 || position > 1.0) {
    return demandPointFailure(
        point, Enums::Operation::ResolveEntity,
        QStringLiteral("Demand point pipe attachment position must be between 0 and 1"));
  }
  const QString pipeDetail = QStringLiteral("pipe_uuid: %1").arg(uuidText(attachment.pipe_uuid));
  const model::HydraulicLinkPipe* pipe = pipes.value(attachment.pipe_uuid, nullptr);
  if (pipe == nullptr || !pipe->metadata.enabled) {
    return demandPointFailure(
        point, Enums::Operation::ResolveEntity,
        QStringLiteral("Demand point pipe attachment does not reference an enabled hydraulic pipe"),
        {pipeDetail});
  }
  switch (attachment.pipe_allocation_mode) {
    case HydraulicDemandPointPipeAllocationMode::SplitByPipePosition: {
      // Both ends are checked up front because appendScaledDemands skips the lookup for a zero
      // share: at position 0 a disabled far end would otherwise go unnoticed. It also keeps the
      // first end from being changed before the second is found missing.
      if (!junctionIndex.contains(pipe->node_uuid_from) || !junctionIndex.contains(pipe->node_uuid_to)) {
        return demandPointFailure(point, Enums::Operation::ResolveEntity,
                                  QStringLiteral("Position-interpolated pipe demand point requires both pipe "
                                                 "endpoints to be enabled junctions"),
                                  {pipeDetail});
      }
      const HydraulicSimulationStatus fromStatus =
          appendScaledDemands(point, output, junctionIndex, pipe->node_uuid_from, 1.0 - position);
      if (!fromStatus.success) {
        return fromStatus;
      }
      return appendScaledDemands(point, output, junctionIndex, pipe->node_uuid_to, position);
    }
    case HydraulicDemandPointPipeAllocationMode::AssignedJunction: {
      const QUuid& assigned = attachment.pipe_assigned_junction_uuid;
      if (assigned.isNull()) {
        return demandPointFailure(
            point, Enums::Operation::ResolveEntity,
            QStringLiteral("Assigned-junction pipe demand point requires an assigned junction"),
            {pipeDetail});
      }
      // Whether the chosen end is an enabled junction is left to the lookup in
      // appendScaledDemands.
      if (assigned != pipe->node_uuid_from && assigned != pipe->node_uuid_to) {
        return demandPointFailure(
            point, Enums::Operation::ResolveEntity,
            QStringLiteral(
                "Assigned-junction pipe demand point must reference one of the attached pipe endpoints"),
            {pipeDetail, QStringLiteral("assigned_junction_uuid: %1").arg(uuidText(assigned))});
      }
      return appendScaledDemands(point, output, junctionIndex, assigned, 1.0);
    }
  }
  // Reached when the mode holds a value outside the cases above.
  return demandPointFailure(point, Enums::Operation::ResolveEntity,
                            QStringLiteral("Demand point has an unsupported pipe demand allocation mode"));
}

// Expects a point that is enabled and has demands, as the caller filters; that is why an
// unattached point is a failure here.
HydraulicSimulationStatus projectPoint(const HydraulicDemandPoint& point, const PipeIndex& pipes,
                                       NetworkHydraulic& output, const JunctionIndex& junctionIndex) {
  switch (point.attachment.type) {
    case HydraulicDemandPointAttachmentType::Junction:
      return appendScaledDemands(point, output, junctionIndex, point.attachment.junction_uuid, 1.0);
    case HydraulicDemandPointAttachmentType::Pipe:
      return projectPipeAttachedPoint(point, pipes, output, junctionIndex);
    case HydraulicDemandPointAttachmentType::Unattached:
      return demandPointFailure(
          point, Enums::Operation::ResolveEntity,
          QStringLiteral("Enabled demand point with hydraulic demands requires a network attachment"));
  }
  return demandPointFailure(point, Enums::Operation::ResolveEntity,
                            QStringLiteral("Demand point has an unsupported network attachment type"));
}

// The pattern UUID counts only in TimePattern mode, so entries in another mode match even if their
// UUIDs differ. The base demand is not part of the key, since it is what gets summed.
bool sameDemandKey(const HydraulicDemand& a, const HydraulicDemand& b) {
  if (a.category_name != b.category_name || a.pattern_mode != b.pattern_mode) {
    return false;
  }
  return a.pattern_mode != model::HydraulicTimePatternMode::TimePattern || a.pattern_uuid == b.pattern_uuid;
}

// Projected entries of one key are merged into one; a junction's own entries are kept apart.
HydraulicSimulationStatus aggregateProjectedDemands(const NetworkHydraulic& source,
                                                    NetworkHydraulic& output) {
  // The source still holds the lists as they were before projection, so each size is also the
  // index of the first projected entry in the output.
  QHash<QUuid, qsizetype> ownCounts;
  ownCounts.reserve(source.nodes_junctions.size());
  for (const auto& junction : source.nodes_junctions) {
    ownCounts.insert(junction.uuid, junction.demands.size());
  }
  for (auto& junction : output.nodes_junctions) {
    const qsizetype count = junction.demands.size();
    const qsizetype own = ownCounts.value(junction.uuid, count);
    // With at most one projected entry there is nothing to merge: 2 own entries and 3 in total are
    // skipped, 4 in total are not.
    if (own + 1 >= count) {
      continue;
    }
    QList<HydraulicDemand> merged = checkedMid(junction.demands, 0, own);
    for (qsizetype i = own; i < count; ++i) {
      const HydraulicDemand& entry = junction.demands.at(i);
      bool absorbed = false;
      // The search starts behind the junction's own entries, so a projected one is never added to
      // them. With one own entry and projected A 2, B 3, A 4, the result is the own entry, A 6, B
      // 3.
      for (qsizetype k = own; k < merged.size(); ++k) {
        if (sameDemandKey(merged.at(k), entry)) {
          merged[k].base_demand_m3_per_h += entry.base_demand_m3_per_h;
          // Two finite demands can still add up to infinity.
          if (!std::isfinite(merged.at(k).base_demand_m3_per_h)) {
            HydraulicSimulationStatus status;
            status.success = false;
            status.stage = Enums::Stage::BuildNetwork;
            status.operation = Enums::Operation::AddDemand;
            status.entity_type = Enums::EntityType::Junction;
            status.entity_id = junction.id;
            status.entity_uuid = junction.uuid;
            status.message = QStringLiteral("Projected demand aggregation overflowed a junction demand");
            return status;
          }
          absorbed = true;
          break;
        }
      }
      if (!absorbed) {
        merged.append(entry);
      }
    }
    junction.demands = merged;
  }
  return projectionSuccess();
}

}  // namespace

HydraulicSimulationStatus buildHydraulicNodeDemandProjection(const NetworkHydraulic& source,
                                                             NetworkHydraulic& output) {
  output = source;
  detachListChecked(output.nodes_junctions);
  const JunctionIndex junctionIndex = enabledJunctionIndex(output);
  const PipeIndex pipes = firstPipeByUuid(source);
  for (const auto& point : source.demand_points) {
    // Skipped before the attachment is looked at, so a disabled or empty point may be unattached
    // or refer to missing pipes without failing the projection.
    if (!point.metadata.enabled || point.demands.isEmpty()) {
      continue;
    }
    const HydraulicSimulationStatus status = projectPoint(point, pipes, output, junctionIndex);
    if (!status.success) {
      return status;
    }
  }
  const HydraulicSimulationStatus merged = aggregateProjectedDemands(source, output);
  if (!merged.success) {
    return merged;
  }
  // The junctions now carry these demands; keeping the points as well would count them twice if
  // the output were projected again.
  output.demand_points.clear();
  return projectionSuccess();
}

}  // namespace velto::simulation
