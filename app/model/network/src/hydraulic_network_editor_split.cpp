// Pipe split at an interior vertex and the rejoin of the two halves. All checks run before the
// first change; the joining node's own record is never changed here.

#include <velto/app/hydraulic_network_editor.h>
#include <velto/model/uuid.h>

#include "hydraulic_network_editor_support.h"

#include <cmath>

namespace velto::app {

using namespace velto::model;
using editor_support::indexOfUuid;
using editor_support::removeRuleControlsReferencing;
using editor_support::removeSimpleControlsReferencing;

namespace {

// A demand point counts as standing at the split vertex within this distance of positions.
constexpr double kSplitPositionTolerance = 1e-12;

bool isOnPipe(const HydraulicDemandPointAttachment& attachment, const QUuid& pipe) {
  return attachment.type == HydraulicDemandPointAttachmentType::Pipe && attachment.pipe_uuid == pipe;
}

bool isAssignedJunctionMode(const HydraulicDemandPointAttachment& attachment) {
  return attachment.pipe_allocation_mode == HydraulicDemandPointPipeAllocationMode::AssignedJunction;
}

}  // namespace

QUuid HydraulicNetworkEditor::splitPipeAtVertex(const QUuid& pipeUuid, int index, const QUuid& node) {
  const auto nodeAt = nodeCoordinate(node);
  const qsizetype pipeIndex = indexOfUuid(index_, network_.links_pipes, pipeUuid);
  if (!nodeAt || pipeIndex < 0) {
    return {};
  }
  const HydraulicLinkPipe original = network_.links_pipes.at(pipeIndex);
  const auto splitPosition = pipeVertexPosition(original, index);
  if (!splitPosition) {
    return {};
  }
  const double t = *splitPosition;

  HydraulicLinkPipe first = original;
  first.node_uuid_to = node;
  first.vertices = original.vertices.mid(0, index);
  first.length_calculated_m = pipeLengthMeters(first.node_uuid_from, node, first.vertices);

  HydraulicLinkPipe second = original;
  second.uuid = createUuidV7();
  second.id = nextLinkId(QStringLiteral("P"));
  second.node_uuid_from = node;
  second.vertices = original.vertices.mid(index + 1);
  second.length_calculated_m = pipeLengthMeters(node, second.node_uuid_to, second.vertices);

  // The measured length is shared in proportion to the calculated ones.
  if (original.length_measured_m.has_value()) {
    const double measured = *original.length_measured_m;
    const double sum = first.length_calculated_m + second.length_calculated_m;
    if (sum > 0.0) {
      first.length_measured_m = measured * first.length_calculated_m / sum;
      second.length_measured_m = measured - *first.length_measured_m;
    } else {
      first.length_measured_m.reset();
      second.length_measured_m.reset();
    }
  }

  network_.links_pipes[pipeIndex] = first;
  network_.links_pipes.append(second);
  reportAppended();

  for (qsizetype i = 0; i < network_.demand_points.size(); ++i) {
    if (!isOnPipe(network_.demand_points.at(i).attachment, pipeUuid)) {
      continue;
    }
    auto& point = network_.demand_points[i];
    auto& attachment = point.attachment;
    const double p = attachment.pipe_position;
    if (std::abs(p - t) <= kSplitPositionTolerance) {
      if (isAssignedJunctionMode(attachment)) {
        attachment.pipe_position = 1.0;
        assignDemandPointToNearestPipeJunction(point, first);
      } else {
        attachment = {};
        attachment.type = HydraulicDemandPointAttachmentType::Junction;
        attachment.junction_uuid = node;
      }
    } else if (p < t) {
      attachment.pipe_position = p / t;
      assignDemandPointToNearestPipeJunction(point, first);  // acts in assigned-junction mode only
    } else if (t < 1.0) {
      attachment.pipe_uuid = second.uuid;
      attachment.pipe_position = (p - t) / (1.0 - t);
      assignDemandPointToNearestPipeJunction(point, second);
    }
  }
  return second.uuid;
}

bool HydraulicNetworkEditor::undoPipeSplit(const QUuid& firstPipe, const QUuid& secondPipe,
                                           const QUuid& node) {
  const qsizetype firstIndex = indexOfUuid(index_, network_.links_pipes, firstPipe);
  const qsizetype secondIndex = indexOfUuid(index_, network_.links_pipes, secondPipe);
  const auto nodeAt = nodeCoordinate(node);
  if (firstIndex < 0 || secondIndex < 0 || !nodeAt || firstIndex == secondIndex) {
    return false;
  }
  const HydraulicLinkPipe first = network_.links_pipes.at(firstIndex);
  const HydraulicLinkPipe second = network_.links_pipes.at(secondIndex);
  const double total = first.length_calculated_m + second.length_calculated_m;
  if (first.node_uuid_to != node || second.node_uuid_from != node || !std::isfinite(total) || total <= 0.0) {
    return false;
  }
  const double w = first.length_calculated_m / total;

  HydraulicLinkPipe joined = first;
  joined.node_uuid_to = second.node_uuid_to;
  joined.vertices = first.vertices;
  joined.vertices.append(HydraulicLinkVertex{*nodeAt});
  joined.vertices.append(second.vertices);
  if (first.length_measured_m.has_value() && second.length_measured_m.has_value()) {
    joined.length_measured_m = *first.length_measured_m + *second.length_measured_m;
  } else {
    joined.length_measured_m.reset();
  }
  joined.length_calculated_m = pipeLengthMeters(joined.node_uuid_from, joined.node_uuid_to, joined.vertices);

  network_.links_pipes.removeAt(secondIndex);
  reportRemoved(network_.links_pipes, secondPipe);
  network_.links_pipes[secondIndex < firstIndex ? firstIndex - 1 : firstIndex] = joined;

  for (qsizetype i = 0; i < network_.demand_points.size(); ++i) {
    auto& point = network_.demand_points[i];
    auto& attachment = point.attachment;
    if (attachment.type == HydraulicDemandPointAttachmentType::Junction && attachment.junction_uuid == node) {
      attachment = {};
      attachment.type = HydraulicDemandPointAttachmentType::Pipe;
      attachment.pipe_uuid = firstPipe;
      attachment.pipe_position = w;
    } else if (isOnPipe(attachment, firstPipe)) {
      attachment.pipe_position = attachment.pipe_position * w;
      assignDemandPointToNearestPipeJunction(point, joined);
    } else if (isOnPipe(attachment, secondPipe)) {
      attachment.pipe_uuid = firstPipe;
      attachment.pipe_position = w + (1.0 - w) * attachment.pipe_position;
      assignDemandPointToNearestPipeJunction(point, joined);
    }
  }
  removeSimpleControlsReferencing(index_, network_, secondPipe);
  removeRuleControlsReferencing(index_, network_, secondPipe);
  return true;
}

}  // namespace velto::app
