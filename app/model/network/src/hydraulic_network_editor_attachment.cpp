// Demand-point attachment: at a junction, or at a position along a pipe whose demand is split by
// position or given wholly to one end junction. A cleared attachment has every field zero.

#include <velto/app/hydraulic_network_editor.h>

#include "hydraulic_network_editor_support.h"

#include <cmath>

namespace velto::app {

using namespace velto::model;
using editor_support::editEntity;
using editor_support::indexOfUuid;

namespace {

// The allocation mode, position and assigned junction have a meaning only for this type, so
// callers test it before or together with the mode.
bool isPipeAttachment(const HydraulicDemandPointAttachment& attachment) {
  return attachment.type == HydraulicDemandPointAttachmentType::Pipe;
}

bool isAssignedJunctionMode(const HydraulicDemandPointAttachment& attachment) {
  return attachment.pipe_allocation_mode == HydraulicDemandPointPipeAllocationMode::AssignedJunction;
}

}  // namespace

// Works on the point it is given and may change it even when it returns false, as the last branch
// clears the junction. Callers therefore pass a candidate copy and take over its attachment only
// on success. The point must already be attached to a pipe in assigned-junction mode.
bool HydraulicNetworkEditor::assignDemandPointToNearestPipeJunction(HydraulicDemandPoint& point,
                                                                    const HydraulicLinkPipe& pipe) const {
  auto& attachment = point.attachment;
  if (!isPipeAttachment(attachment) || !isAssignedJunctionMode(attachment)) {
    return false;
  }
  // A pipe may also end at a reservoir or tank, and those cannot take the demand. Each end is
  // therefore looked up among the junctions first.
  const bool fromIsJunction = indexOfUuid(index_, network_.nodes_junctions, pipe.node_uuid_from) >= 0;
  const bool toIsJunction = indexOfUuid(index_, network_.nodes_junctions, pipe.node_uuid_to) >= 0;
  if (fromIsJunction && toIsJunction) {
    // The position runs from 0 at the from node to 1 at the to node. A point at 0.3 goes to the
    // from junction, one at 0.7 to the to junction, and the exact middle 0.5 counts as from.
    attachment.pipe_assigned_junction_uuid =
        attachment.pipe_position <= 0.5 ? pipe.node_uuid_from : pipe.node_uuid_to;
  } else if (fromIsJunction || toIsJunction) {
    // With a single junction end distance no longer matters: on a pipe from a reservoir to a
    // junction, a point at 0.1 is still given to the junction at the far end.
    attachment.pipe_assigned_junction_uuid = fromIsJunction ? pipe.node_uuid_from : pipe.node_uuid_to;
  } else {
    attachment.pipe_assigned_junction_uuid = QUuid();
    return false;
  }
  return true;
}

// In assigned-junction mode a point keeps its junction when that is a junction at an end of the
// pipe, else takes the nearer end junction. When neither end is a junction the call refuses and
// the point stays as it was: an attachment in that mode without a junction cannot be simulated,
// and a refused edit must leave nothing changed behind.
bool HydraulicNetworkEditor::attachDemandPointToPipe(const QUuid& demandPoint, const QUuid& pipeUuid,
                                                     double position) {
  // The finite test is needed for NaN, which would pass both range comparisons. The ends 0 and 1
  // themselves are allowed.
  if (!std::isfinite(position) || position < 0.0 || position > 1.0) {
    return false;
  }
  // This is a copy of the pipe, so the lambda below can use it without depending on the pipe list.
  const auto pipeRecord = pipe(pipeUuid);
  if (!pipeRecord) {
    return false;
  }
  return editEntity(index_, network_.demand_points, demandPoint, [&](HydraulicDemandPoint& point) {
    const HydraulicDemandPointAttachment previous = point.attachment;
    HydraulicDemandPoint candidate = point;
    // Starts from an empty attachment so that no junction UUID or other field of the previous
    // attachment is carried over unnoticed. What should survive is copied explicitly below.
    candidate.attachment = {};
    candidate.attachment.type = HydraulicDemandPointAttachmentType::Pipe;
    candidate.attachment.pipe_uuid = pipeUuid;
    candidate.attachment.pipe_position = position;
    if (isPipeAttachment(previous) && isAssignedJunctionMode(previous)) {
      candidate.attachment.pipe_allocation_mode = previous.pipe_allocation_mode;
      const QUuid kept = previous.pipe_assigned_junction_uuid;
      // Being an end of the new pipe is not enough, because that end could be a reservoir or tank.
      // Moving a point from 0.2 to 0.9 on the same pipe keeps its junction, even though the other
      // end is now nearer.
      const bool keeps = (kept == pipeRecord->node_uuid_from || kept == pipeRecord->node_uuid_to) &&
                         indexOfUuid(index_, network_.nodes_junctions, kept) >= 0;
      if (keeps) {
        candidate.attachment.pipe_assigned_junction_uuid = kept;
      } else if (!assignDemandPointToNearestPipeJunction(candidate, *pipeRecord)) {
        return false;
      }
    } else if (isPipeAttachment(previous)) {
      // A point that was on a pipe in another mode keeps that mode and has no assigned junction. A
      // point that was at a junction or unattached gets the default mode.
      candidate.attachment.pipe_allocation_mode = previous.pipe_allocation_mode;
    }
    // The stored point is written only here, after every check has passed.
    point.attachment = candidate.attachment;
    return true;
  });
}

// Applies to points on a pipe only. The position and the pipe stay as they are; just the mode and
// the assigned junction change.
bool HydraulicNetworkEditor::setDemandPointPipeAllocationMode(const QUuid& demandPoint,
                                                              HydraulicDemandPointPipeAllocationMode mode) {
  return editEntity(index_, network_.demand_points, demandPoint, [&](HydraulicDemandPoint& point) {
    if (!isPipeAttachment(point.attachment)) {
      return false;
    }
    if (mode == HydraulicDemandPointPipeAllocationMode::SplitByPipePosition) {
      point.attachment.pipe_allocation_mode = mode;
      // The split needs no assigned junction, and a leftover one would later be mistaken for a
      // choice when the mode is switched back.
      point.attachment.pipe_assigned_junction_uuid = QUuid();
      return true;
    }
    // Turns away any value outside the two known modes, which a cast from a number could produce.
    if (mode != HydraulicDemandPointPipeAllocationMode::AssignedJunction) {
      return false;
    }
    const auto pipeRecord = pipe(point.attachment.pipe_uuid);
    if (!pipeRecord) {
      return false;
    }
    HydraulicDemandPoint candidate = point;
    candidate.attachment.pipe_allocation_mode = mode;
    // Choosing the mode again when it is already set keeps a junction picked by hand instead of
    // replacing it with the nearer one.
    const QUuid current = candidate.attachment.pipe_assigned_junction_uuid;
    const bool keeps = (current == pipeRecord->node_uuid_from || current == pipeRecord->node_uuid_to) &&
                       indexOfUuid(index_, network_.nodes_junctions, current) >= 0;
    if (!keeps && !assignDemandPointToNearestPipeJunction(candidate, *pipeRecord)) {
      return false;  // no junction at either end: unchanged, as above
    }
    point.attachment = candidate.attachment;
    return true;
  });
}

// Lets the nearer junction be overridden by hand. The point must already be in assigned-junction
// mode, and the chosen node must be a junction at one end of its pipe.
bool HydraulicNetworkEditor::setDemandPointPipeAssignedJunction(const QUuid& demandPoint,
                                                                const QUuid& junction) {
  const qsizetype pointIndex = indexOfUuid(index_, network_.demand_points, demandPoint);
  if (pointIndex < 0) {
    return false;
  }
  const auto& attachment = network_.demand_points.at(pointIndex).attachment;
  if (!isPipeAttachment(attachment) || !isAssignedJunctionMode(attachment)) {
    return false;
  }
  const auto pipeRecord = pipe(attachment.pipe_uuid);
  if (!pipeRecord || indexOfUuid(index_, network_.nodes_junctions, junction) < 0 ||
      (junction != pipeRecord->node_uuid_from && junction != pipeRecord->node_uuid_to)) {
    return false;
  }
  // All checks are done by now, so this single write needs no candidate copy.
  network_.demand_points[pointIndex].attachment.pipe_assigned_junction_uuid = junction;
  return true;
}

bool HydraulicNetworkEditor::attachDemandPointToJunction(const QUuid& demandPoint, const QUuid& junction) {
  if (indexOfUuid(index_, network_.nodes_junctions, junction) < 0) {
    return false;
  }
  // The attachment is reset before it is filled, so no pipe UUID, position or mode remains from an
  // earlier pipe attachment.
  return editEntity(index_, network_.demand_points, demandPoint, [&](HydraulicDemandPoint& point) {
    point.attachment = {};
    point.attachment.type = HydraulicDemandPointAttachmentType::Junction;
    point.attachment.junction_uuid = junction;
  });
}

// Resetting the whole attachment serves both kinds, so the type need not be looked at.
bool HydraulicNetworkEditor::clearDemandPointAttachment(const QUuid& demandPoint) {
  return editEntity(index_, network_.demand_points, demandPoint,
                    [](HydraulicDemandPoint& point) { point.attachment = {}; });
}

}  // namespace velto::app
