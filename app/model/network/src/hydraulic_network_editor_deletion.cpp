// Deletions and their cascades: no simple control, rule, map label anchor or demand-point
// attachment is left pointing at an entity that no longer exists. The capture of a node deletion
// (HydraulicData::EditScope::watchNodeDeletionDependents) watches exactly this reach; the two
// must stay in step.

#include <velto/app/hydraulic_network_editor.h>

#include "hydraulic_network_editor_support.h"

namespace velto::app {

using namespace velto::model;
using editor_support::indexOfUuid;
using editor_support::removeAllWhere;
using editor_support::removeRuleControlsReferencing;
using editor_support::removeSimpleControlsReferencing;

namespace {

// Removes the record alone; the cascade is left to the caller. A false result means that nothing
// was touched, which callers use to stop before the cascade.
template <class Record>
bool removeFirst(HydraulicEntityIndex* entities, QList<Record>& list, const QUuid& uuid) {
  const qsizetype i = indexOfUuid(entities, list, uuid);
  if (i < 0) {
    return false;
  }
  list.removeAt(i);
  // Reported after the removal and before any other list changes, because the index compares the
  // actual sizes with its own less one. Reported at another moment, the sizes would differ and the
  // index would have to be rebuilt.
  if (entities != nullptr) {
    entities->indexRemoved(list, uuid);
  }
  return true;
}

}  // namespace

// The labels stay and lose just their anchor. Reading with at() and writing with [] only on a
// match avoids detaching a shared list when no label is affected.
void HydraulicNetworkEditor::clearMapLabelAnchorsToNode(const QUuid& node) {
  for (qsizetype i = 0; i < network_.map_labels.size(); ++i) {
    if (network_.map_labels.at(i).anchor_node_uuid == node) {
      network_.map_labels[i].anchor_node_uuid = QUuid();
    }
  }
}

// Covers points directly at the junction and points on a pipe whose demand is assigned to it.
// Points that split their demand along a pipe are not matched here; they are cleared when the pipe
// itself is deleted with the node.
void HydraulicNetworkEditor::clearDemandPointAttachmentsToJunction(const QUuid& junction) {
  for (qsizetype i = 0; i < network_.demand_points.size(); ++i) {
    const auto& attachment = network_.demand_points.at(i).attachment;
    const bool atJunction = attachment.type == HydraulicDemandPointAttachmentType::Junction &&
                            attachment.junction_uuid == junction;
    const bool assignedToJunction =
        attachment.type == HydraulicDemandPointAttachmentType::Pipe &&
        attachment.pipe_allocation_mode == HydraulicDemandPointPipeAllocationMode::AssignedJunction &&
        attachment.pipe_assigned_junction_uuid == junction;
    if (atJunction || assignedToJunction) {
      network_.demand_points[i].attachment = {};
    }
  }
}

// The allocation mode does not matter here: without its pipe, neither mode has anything to refer
// to.
void HydraulicNetworkEditor::clearDemandPointAttachmentsToPipe(const QUuid& pipe) {
  for (qsizetype i = 0; i < network_.demand_points.size(); ++i) {
    const auto& attachment = network_.demand_points.at(i).attachment;
    if (attachment.type == HydraulicDemandPointAttachmentType::Pipe && attachment.pipe_uuid == pipe) {
      network_.demand_points[i].attachment = {};
    }
  }
}

// Deletes the links that start or end at the node, each with its own cascade, since controls and
// demand points may refer to the link and not to the node.
void HydraulicNetworkEditor::deleteConnectedLinks(const QUuid& node) {
  const auto endsAt = [&](const auto& link) {
    return link.node_uuid_from == node || link.node_uuid_to == node;
  };
  // Running backwards, a removal shifts only records that were already visited. Running forwards,
  // the link after a removed one would be skipped.
  for (qsizetype i = network_.links_pipes.size() - 1; i >= 0; --i) {
    if (endsAt(network_.links_pipes.at(i))) {
      // The UUID is copied because the record is gone after removeAt, while the report and the
      // cascade still need it.
      const QUuid pipe = network_.links_pipes.at(i).uuid;
      network_.links_pipes.removeAt(i);
      // Each removal is reported before the controls are cleaned up, as that may remove records
      // from other collections and the index accepts one removal per report.
      reportRemoved(network_.links_pipes, pipe);
      removeSimpleControlsReferencing(index_, network_, pipe);
      removeRuleControlsReferencing(index_, network_, pipe);
      clearDemandPointAttachmentsToPipe(pipe);
    }
  }
  // Pumps and valves go the same way as pipes, without the demand-point step: a point attaches to
  // a junction or a pipe.
  const auto removeLinks = [&](auto& list) {
    for (qsizetype i = list.size() - 1; i >= 0; --i) {
      if (endsAt(list.at(i))) {
        const QUuid link = list.at(i).uuid;
        list.removeAt(i);
        reportRemoved(list, link);
        removeSimpleControlsReferencing(index_, network_, link);
        removeRuleControlsReferencing(index_, network_, link);
      }
    }
  };
  removeLinks(network_.links_pumps);
  removeLinks(network_.links_valves);
}

// The node cascade; only a junction carries demand-point attachments of its own.
template <class Record>
bool HydraulicNetworkEditor::deleteNode(QList<Record>& list, const QUuid& uuid) {
  // The node goes first, so an unknown UUID returns before any control, label or link is changed.
  if (!removeFirst(index_, list, uuid)) {
    return false;
  }
  removeSimpleControlsReferencing(index_, network_, uuid);
  removeRuleControlsReferencing(index_, network_, uuid);
  clearMapLabelAnchorsToNode(uuid);
  // Decided at compile time from the record type, so reservoirs and tanks skip a scan that could
  // find nothing.
  if constexpr (std::is_same_v<Record, HydraulicNodeJunction>) {
    clearDemandPointAttachmentsToJunction(uuid);
  }
  deleteConnectedLinks(uuid);
  return true;
}

bool HydraulicNetworkEditor::deleteJunction(const QUuid& uuid) {
  return deleteNode(network_.nodes_junctions, uuid);
}
bool HydraulicNetworkEditor::deleteReservoir(const QUuid& uuid) {
  return deleteNode(network_.nodes_reservoirs, uuid);
}
bool HydraulicNetworkEditor::deleteTank(const QUuid& uuid) {
  return deleteNode(network_.nodes_tanks, uuid);
}

// Takes no cascade along. The point's demands, meter and attachment are part of the record and
// disappear with it.
bool HydraulicNetworkEditor::deleteDemandPoint(const QUuid& uuid) {
  return removeFirst(index_, network_.demand_points, uuid);
}

bool HydraulicNetworkEditor::deletePipe(const QUuid& uuid) {
  if (!removeFirst(index_, network_.links_pipes, uuid)) {
    return false;
  }
  removeSimpleControlsReferencing(index_, network_, uuid);
  removeRuleControlsReferencing(index_, network_, uuid);
  // Clears points in both allocation modes; they stay in the network unattached.
  clearDemandPointAttachmentsToPipe(uuid);
  return true;
}

// The cascade shared by pumps and valves, which differs from that of a pipe by having no attached
// demand points to clear.
template <class Record>
bool HydraulicNetworkEditor::deleteCentredLink(QList<Record>& list, const QUuid& uuid) {
  if (!removeFirst(index_, list, uuid)) {
    return false;
  }
  removeSimpleControlsReferencing(index_, network_, uuid);
  removeRuleControlsReferencing(index_, network_, uuid);
  return true;
}

bool HydraulicNetworkEditor::deletePump(const QUuid& uuid) {
  return deleteCentredLink(network_.links_pumps, uuid);
}
bool HydraulicNetworkEditor::deleteValve(const QUuid& uuid) {
  return deleteCentredLink(network_.links_valves, uuid);
}

bool HydraulicNetworkEditor::removePumpSimpleControl(const QUuid& pump, const QUuid& control) {
  if (indexOfUuid(index_, network_.links_pumps, pump) < 0) {
    return false;
  }
  // The control must belong to the given pump. A control of another link is left alone, even
  // though its UUID was found.
  const qsizetype i = indexOfUuid(index_, network_.controls_simple, control);
  if (i < 0 || network_.controls_simple.at(i).link_uuid != pump) {
    return false;
  }
  network_.controls_simple.removeAt(i);
  // Like the other removals, this one is reported at once so that the index can follow it without
  // a rebuild.
  reportRemoved(network_.controls_simple, control);
  return true;
}

}  // namespace velto::app
