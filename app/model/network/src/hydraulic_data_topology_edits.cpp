// Creation, deletion, moves, attachment, pipe split and rejoin, and the geometry batch: the edits
// that change what the network consists of and where its parts lie. Each watches every entity the
// editor may alter, keeps the bounding box, and marks a Geometry change.

#include <velto/app/hydraulic_data.h>
#include <velto/app/hydraulic_rule_dependencies.h>

#include "hydraulic_data_edit_sequence.h"

namespace velto::app {

using namespace velto::model;

namespace {

// The operation names are plain ASCII literals, so the Latin-1 conversion keeps each character.
QString name(const char* operation) {
  return QString::fromLatin1(operation);
}

QList<CoordinateWGS84> coordinatesOf(const QList<HydraulicLinkVertex>& vertices) {
  QList<CoordinateWGS84> coordinates;
  coordinates.reserve(vertices.size());
  for (const auto& vertex : vertices) {
    coordinates.append(vertex.coordinate_wgs84);
  }
  return coordinates;
}

}  // namespace

// ---- creation (direct sequence; the new entity is recorded with no before-image) ----

template <class Call>
QUuid HydraulicData::createEntity(const char* operation, const QList<CoordinateWGS84>& extent,
                                  bool demandPoint, Call&& call) {
  // Refusal comes before anything else, so a refused creation leaves the network, the box and the
  // signals alone and returns a null UUID, the same result as a failed editor call.
  if (refuseUncapturedEdit()) {
    return {};
  }
  HydraulicEditTransactionCapture capture(name(operation), QString());
  const QUuid created = call();
  // A null UUID is the editor's failure result. Leaving here skips the box, the change mark, the
  // signals and the publish, and the unused capture is simply dropped.
  if (created.isNull()) {
    return {};
  }
  bool grew = false;
  for (const auto& coordinate : extent) {
    // The call must stand to the left of ||. Written as `grew || extend...`, the first vertex to
    // widen the box would short-circuit the rest: with three vertices where the first one grows
    // it, the second and third would never be counted.
    grew = extendBoundingBoxWgs84(coordinate) || grew;
  }
  // One signal covers the whole extent, however many of its coordinates widened the box.
  if (grew) {
    emit signalBoundingBoxWgs84Changed();
  }
  markNetworkChanged(NetworkChange::Geometry, created);
  if (demandPoint) {
    emit signalDemandPointChanged(created);
  }
  if (logicalEditCaptureEnabled_) {
    // The UUID exists only once the editor has run, so the entity cannot be watched beforehand.
    // watchCreated stores an empty before-image, and it must come before the publish or the
    // creation would be missing from the transaction.
    capture.watchCreated(created);
    publishCapturedEdit(capture);
  }
  return created;
}

QUuid HydraulicData::addJunction(const CoordinateWGS84& coordinate, std::optional<double> terrainElevationM) {
  return createEntity("hydraulic.junction.create", {coordinate}, false,
                      [&] { return editor_.addJunction(coordinate, terrainElevationM); });
}

QUuid HydraulicData::addReservoir(const CoordinateWGS84& coordinate,
                                  std::optional<double> terrainElevationM) {
  return createEntity("hydraulic.reservoir.create", {coordinate}, false,
                      [&] { return editor_.addReservoir(coordinate, terrainElevationM); });
}

QUuid HydraulicData::addTank(const CoordinateWGS84& coordinate, std::optional<double> terrainElevationM) {
  return createEntity("hydraulic.tank.create", {coordinate}, false,
                      [&] { return editor_.addTank(coordinate, terrainElevationM); });
}

// The `true` makes createEntity send signalDemandPointChanged as well, which the other creations
// do not ask for.
QUuid HydraulicData::addDemandPoint(const CoordinateWGS84& coordinate) {
  return createEntity("hydraulic.demand-point.create", {coordinate}, true,
                      [&] { return editor_.addDemandPoint(coordinate); });
}

QUuid HydraulicData::addPipe(const QUuid& fromNode, const QUuid& toNode,
                             const QList<CoordinateWGS84>& vertices) {
  // The extent holds just the vertices between the two end nodes. An empty list is fine for a
  // straight pipe: the loop in createEntity then runs zero times and the box stays as it was.
  return createEntity("hydraulic.pipe.create", vertices, false,
                      [&] { return editor_.addPipe(fromNode, toNode, vertices); });
}

QUuid HydraulicData::addPump(const QUuid& fromNode, const QUuid& toNode, const CoordinateWGS84& centre) {
  return createEntity("hydraulic.pump.create", {centre}, false,
                      [&] { return editor_.addPump(fromNode, toNode, centre); });
}

QUuid HydraulicData::addValve(const QUuid& fromNode, const QUuid& toNode, const CoordinateWGS84& centre) {
  return createEntity("hydraulic.valve.create", {centre}, false,
                      [&] { return editor_.addValve(fromNode, toNode, centre); });
}

// ---- moves ----

bool HydraulicData::setNodeCoordinate(const QUuid& node, const CoordinateWGS84& coordinate) {
  if (refuseUncapturedEdit()) {
    return false;
  }
  HydraulicEditTransactionCapture capture(QStringLiteral("hydraulic.node.move"), QString());
  // Before-images have to be taken while the old state is still in place. After
  // editor_.setNodeCoordinate the capture would store the new position as the old one and see no
  // difference.
  if (logicalEditCaptureEnabled_) {
    capture.watch(entityIndex_, node);
    for (const auto& pipe : networkHydraulic_.links_pipes) {
      if (pipe.node_uuid_from == node || pipe.node_uuid_to == node) {
        capture.watch(entityIndex_, pipe.uuid);  // its calculated length follows the node
      }
    }
  }
  const auto kind = nodeEntityType(node);
  // The old position is read before the move because the box update below needs both ends of it.
  // Once the editor has run, this lookup would return the new coordinate.
  const auto old = editor_.nodeCoordinate(node);
  // An unknown node stops here, before the editor is called. The images captured above are
  // discarded without being published.
  if (!kind || !old) {
    return false;
  }
  if (!editor_.setNodeCoordinate(node, coordinate)) {
    return false;
  }
  updateBoundingBoxWgs84(*old, coordinate);
  markNetworkChanged(NetworkChange::Geometry, node);
  emit signalNodeChanged(*kind, node);
  // Pipes ending at this node change with it, so their listeners are told too, after the node's
  // own signal.
  emitConnectedPipeChanges(node);
  if (logicalEditCaptureEnabled_) {
    publishCapturedEdit(capture);
  }
  return true;
}

bool HydraulicData::setDemandPointCoordinate(const QUuid& uuid, const CoordinateWGS84& coordinate) {
  if (refuseUncapturedEdit()) {
    return false;
  }
  // The scope is opened before the editor call and, as a named local, lives until the function
  // returns. It therefore spans the edit, the box update and the signal; an unnamed temporary
  // would end on this line.
  EditScope scope(*this, name("hydraulic.setDemandPointCoordinate"), uuid);
  const auto point = editor_.demandPoint(uuid);
  if (!point || !editor_.setDemandPointCoordinate(uuid, coordinate)) {
    return false;
  }
  updateBoundingBoxWgs84(point->coordinate_wgs84, coordinate);
  markNetworkChanged(NetworkChange::Geometry, uuid);
  emit signalDemandPointChanged(uuid);
  return true;
}

bool HydraulicData::setPipeVertices(const QUuid& pipe, const QList<CoordinateWGS84>& vertices) {
  if (refuseUncapturedEdit()) {
    return false;
  }
  EditScope scope(*this, name("hydraulic.setPipeVertices"), pipe);
  if (!editor_.setPipeVertices(pipe, vertices)) {
    return false;
  }
  // The whole vertex list is replaced, so any number of old vertices may have held an edge of the
  // box. updateBoundingBoxWgs84 takes a single old and new pair, which cannot describe that, hence
  // the full rebuild.
  rebuildBoundingBoxWgs84();
  return emitLinkChangedIfSuccessful(pipe, true, NetworkChange::Geometry);
}

bool HydraulicData::setPipeVertexCoordinate(const QUuid& pipe, int index, const CoordinateWGS84& coordinate) {
  if (refuseUncapturedEdit()) {
    return false;
  }
  EditScope scope(*this, name("hydraulic.setPipeVertexCoordinate"), pipe);
  const auto record = editor_.pipe(pipe);
  // Valid indexes run from 0 to size - 1: with 3 vertices, 2 passes and 3 is refused. The same
  // check keeps the vertices.at(index) below within range.
  if (!record || index < 0 || index >= record->vertices.size()) {
    return false;
  }
  if (!editor_.setPipeVertexCoordinate(pipe, index, coordinate)) {
    return false;
  }
  // `record` was fetched before the edit, so its vertex at this index gives the position that the
  // box may have to give up.
  updateBoundingBoxWgs84(record->vertices.at(index).coordinate_wgs84, coordinate);
  return emitLinkChangedIfSuccessful(pipe, true, NetworkChange::Geometry);
}

template <class Record>
bool HydraulicData::moveCentre(const char* operation, const QUuid& uuid, const std::optional<Record>& link,
                               bool (HydraulicNetworkEditor::*move)(const QUuid&, const CoordinateWGS84&),
                               const CoordinateWGS84& coordinate) {
  if (refuseUncapturedEdit()) {
    return false;
  }
  EditScope scope(*this, name(operation), uuid);
  // `link` is looked up by the caller before this function runs, so it describes the link before
  // the move. It is empty when the editor found no such pump or valve, and then nothing is edited.
  if (!link || !(editor_.*move)(uuid, coordinate)) {
    return false;
  }
  // The first vertex is taken as the old centre. A link without vertices has no old position to
  // release, so the box can only grow; extendBoundingBoxWgs84 just reports the growth, and the
  // signal has to be sent here.
  if (!link->vertices.isEmpty()) {
    updateBoundingBoxWgs84(link->vertices.first().coordinate_wgs84, coordinate);
  } else if (extendBoundingBoxWgs84(coordinate)) {
    emit signalBoundingBoxWgs84Changed();
  }
  return emitLinkChangedIfSuccessful(uuid, true, NetworkChange::Geometry);
}

bool HydraulicData::setPumpCenterCoordinate(const QUuid& uuid, const CoordinateWGS84& coordinate) {
  // The pump lookup fixes the Record type of the template, and the member pointer picks the
  // matching editor call, so pumps and valves share one sequence of capture, move, box update and
  // signal.
  return moveCentre("hydraulic.setPumpCenterCoordinate", uuid, editor_.pump(uuid),
                    &HydraulicNetworkEditor::setPumpCenterCoordinate, coordinate);
}

bool HydraulicData::setValveCenterCoordinate(const QUuid& uuid, const CoordinateWGS84& coordinate) {
  return moveCentre("hydraulic.setValveCenterCoordinate", uuid, editor_.valve(uuid),
                    &HydraulicNetworkEditor::setValveCenterCoordinate, coordinate);
}

// ---- attachment (only the demand point changes) ----

bool HydraulicData::attachDemandPointToPipe(const QUuid& demandPoint, const QUuid& pipe, double position) {
  return demandPointEdit("hydraulic.attachDemandPointToPipe", demandPoint, NetworkChange::Geometry,
                         [&] { return editor_.attachDemandPointToPipe(demandPoint, pipe, position); });
}

bool HydraulicData::attachDemandPointToJunction(const QUuid& demandPoint, const QUuid& junction) {
  return demandPointEdit("hydraulic.attachDemandPointToJunction", demandPoint, NetworkChange::Geometry,
                         [&] { return editor_.attachDemandPointToJunction(demandPoint, junction); });
}

bool HydraulicData::clearDemandPointAttachment(const QUuid& demandPoint) {
  return demandPointEdit("hydraulic.clearDemandPointAttachment", demandPoint, NetworkChange::Geometry,
                         [&] { return editor_.clearDemandPointAttachment(demandPoint); });
}

// ---- split and rejoin ----

QUuid HydraulicData::splitPipeAtVertex(const QUuid& pipe, int index, const QUuid& junction) {
  if (refuseUncapturedEdit()) {
    return {};
  }
  HydraulicEditTransactionCapture capture(QStringLiteral("hydraulic.pipe.split"), QString());
  if (logicalEditCaptureEnabled_) {
    capture.watch(entityIndex_, pipe);
    // Demand points attached to this pipe are watched with it, since a split may change which pipe
    // they belong to and where along it they lie. Points attached to other pipes or to junctions
    // are left out.
    for (const auto& point : networkHydraulic_.demand_points) {
      if (point.attachment.type == HydraulicDemandPointAttachmentType::Pipe &&
          point.attachment.pipe_uuid == pipe) {
        capture.watch(entityIndex_, point.uuid);
      }
    }
  }
  const QUuid second = editor_.splitPipeAtVertex(pipe, index, junction);
  // A null UUID means that the editor refused the split, so nothing is marked or published.
  if (second.isNull()) {
    return {};
  }
  markNetworkChanged(NetworkChange::Geometry, pipe);
  if (logicalEditCaptureEnabled_) {
    // The second pipe comes into being during the edit and is recorded with no before-image, while
    // the first was watched earlier and gets a before and an after image.
    capture.watchCreated(second);
    publishCapturedEdit(capture);
  }
  return second;
}

bool HydraulicData::undoPipeSplit(const QUuid& firstPipe, const QUuid& secondPipe, const QUuid& junction) {
  if (refuseUncapturedEdit()) {
    return false;
  }
  HydraulicEditTransactionCapture capture(QStringLiteral("hydraulic.pipe.rejoin"), QString());
  if (logicalEditCaptureEnabled_) {
    const NetworkHydraulic& network = networkHydraulic_;
    // Both halves are watched before the edit, as the rejoin works on the two together.
    capture.watch(entityIndex_, firstPipe);
    capture.watch(entityIndex_, secondPipe);
    // Controls are matched on the second pipe alone, because a reference to it cannot stay as it
    // is once the halves are one. Those on the first pipe keep a valid link.
    for (const auto& control : network.controls_simple) {
      if (control.link_uuid == secondPipe) {
        capture.watch(entityIndex_, control.uuid);
      }
    }
    for (const auto& rule : network.controls_rules) {
      if (hydraulic_rule_dependencies::referencesEntity(rule, secondPipe)) {
        capture.watch(entityIndex_, rule.uuid);
      }
    }
    for (const auto& point : network.demand_points) {
      const auto& attachment = point.attachment;
      // Points on either half count. Even one whose pipe stays the first may need a new position,
      // because the pipe it is measured along becomes longer.
      const bool onPipes = attachment.type == HydraulicDemandPointAttachmentType::Pipe &&
                           (attachment.pipe_uuid == firstPipe || attachment.pipe_uuid == secondPipe);
      // A point attached to the splitting junction is watched too, because the rejoin can change
      // what it is attached to.
      const bool atJunction = attachment.type == HydraulicDemandPointAttachmentType::Junction &&
                              attachment.junction_uuid == junction;
      if (onPipes || atJunction) {
        capture.watch(entityIndex_, point.uuid);
      }
    }
  }
  if (!editor_.undoPipeSplit(firstPipe, secondPipe, junction)) {
    return false;
  }
  markNetworkChanged(NetworkChange::Geometry, firstPipe);
  // markNetworkChanged takes one UUID and has been given the first pipe, so the second pipe and
  // the junction need their own calls to have their diagnostics marked stale.
  markSimulationDiagnosticEntityStale(secondPipe);
  markSimulationDiagnosticEntityStale(junction);
  if (logicalEditCaptureEnabled_) {
    publishCapturedEdit(capture);
  }
  return true;
}

// ---- deletion ----

bool HydraulicData::deleteNode(const char* operation, const QUuid& uuid,
                               bool (HydraulicNetworkEditor::*remove)(const QUuid&)) {
  if (refuseUncapturedEdit()) {
    return false;
  }
  EditScope scope(*this, name(operation), uuid);
  // Dependents are found through their references to the node, so this has to run while the node
  // and those references still exist.
  scope.watchNodeDeletionDependents(uuid);
  // An unset trace origin is a null UUID. Without the isNull test, a call with a null UUID would
  // compare equal to it and count as deleting the origin.
  const bool wasOrigin = !uuid.isNull() && uuid == sourceTraceOriginNodeUuid_;
  if (!(editor_.*remove)(uuid)) {
    return false;
  }
  // The origin is cleared only after the removal has succeeded, so a refused deletion keeps the
  // water quality options. Left in place, it would name a node that no longer exists.
  if (wasOrigin) {
    sourceTraceOriginNodeUuid_ = QUuid();
    emit signalWaterQualityOptionsChanged();
  }
  // The removed node may have held an edge of the box, and shrinking needs the remaining
  // coordinates, so the box is computed afresh.
  rebuildBoundingBoxWgs84();
  markNetworkChanged(NetworkChange::Geometry, uuid);
  return true;
}

bool HydraulicData::deleteJunction(const QUuid& uuid) {
  return deleteNode("hydraulic.deleteJunction", uuid, &HydraulicNetworkEditor::deleteJunction);
}

bool HydraulicData::deleteReservoir(const QUuid& uuid) {
  return deleteNode("hydraulic.deleteReservoir", uuid, &HydraulicNetworkEditor::deleteReservoir);
}

bool HydraulicData::deleteTank(const QUuid& uuid) {
  return deleteNode("hydraulic.deleteTank", uuid, &HydraulicNetworkEditor::deleteTank);
}

bool HydraulicData::deleteDemandPoint(const QUuid& uuid) {
  if (refuseUncapturedEdit()) {
    return false;
  }
  EditScope scope(*this, name("hydraulic.deleteDemandPoint"), uuid);
  if (!editor_.deleteDemandPoint(uuid)) {
    return false;
  }
  rebuildBoundingBoxWgs84();
  markNetworkChanged(NetworkChange::Geometry, uuid);
  markSimulationDiagnosticEntityStale(uuid);
  return true;
}

bool HydraulicData::deletePipe(const QUuid& uuid) {
  if (refuseUncapturedEdit()) {
    return false;
  }
  HydraulicEditTransactionCapture capture(QStringLiteral("hydraulic.pipe.delete"), QString());
  // The three loops collect what refers to the pipe: simple controls by link, demand points by
  // attachment, and rules by any reference. They must run before the deletion, when the references
  // can still be found and the before-images still show them.
  if (logicalEditCaptureEnabled_) {
    const NetworkHydraulic& network = networkHydraulic_;
    capture.watch(entityIndex_, uuid);
    for (const auto& control : network.controls_simple) {
      if (control.link_uuid == uuid) {
        capture.watch(entityIndex_, control.uuid);
      }
    }
    for (const auto& point : network.demand_points) {
      if (point.attachment.type == HydraulicDemandPointAttachmentType::Pipe &&
          point.attachment.pipe_uuid == uuid) {
        capture.watch(entityIndex_, point.uuid);
      }
    }
    for (const auto& rule : network.controls_rules) {
      if (hydraulic_rule_dependencies::referencesEntity(rule, uuid)) {
        capture.watch(entityIndex_, rule.uuid);
      }
    }
  }
  if (!editor_.deletePipe(uuid)) {
    return false;
  }
  rebuildBoundingBoxWgs84();
  markNetworkChanged(NetworkChange::Geometry, uuid);
  // By now the pipe has a before-image and no current one, which the capture records as a
  // deletion. Dependents that the editor left alone compare equal and drop out.
  if (logicalEditCaptureEnabled_) {
    publishCapturedEdit(capture);
  }
  return true;
}

bool HydraulicData::deleteCentredLink(const char* operation, const QUuid& uuid,
                                      bool (HydraulicNetworkEditor::*remove)(const QUuid&)) {
  if (refuseUncapturedEdit()) {
    return false;
  }
  EditScope scope(*this, name(operation), uuid);
  // `enabled` guards the use of scope.capture. The null test matters because controls without a
  // link would otherwise match a null UUID and be watched for nothing. Demand points are not
  // searched, as the attachments handled here are to pipes and junctions.
  if (scope.enabled && !uuid.isNull()) {
    for (const auto& control : networkHydraulic_.controls_simple) {
      if (control.link_uuid == uuid) {
        scope.capture->watch(entityIndex_, control.uuid);
      }
    }
    for (const auto& rule : networkHydraulic_.controls_rules) {
      if (hydraulic_rule_dependencies::referencesEntity(rule, uuid)) {
        scope.capture->watch(entityIndex_, rule.uuid);
      }
    }
  }
  if (!(editor_.*remove)(uuid)) {
    return false;
  }
  rebuildBoundingBoxWgs84();
  markNetworkChanged(NetworkChange::Geometry, uuid);
  return true;
}

bool HydraulicData::deletePump(const QUuid& uuid) {
  return deleteCentredLink("hydraulic.deletePump", uuid, &HydraulicNetworkEditor::deletePump);
}

bool HydraulicData::deleteValve(const QUuid& uuid) {
  return deleteCentredLink("hydraulic.deleteValve", uuid, &HydraulicNetworkEditor::deleteValve);
}

// ---- geometry batch ----

bool HydraulicData::applyGeometryBatch(const HydraulicGeometryBatch& batch) {
  if (refuseUncapturedEdit()) {
    return false;
  }
  // An empty batch counts as success but marks no change and sends no signal, so callers need not
  // test for it first.
  if (batch.isEmpty()) {
    return true;
  }
  HydraulicEditTransactionCapture capture(QStringLiteral("hydraulic.geometry.batch"), QString());
  if (logicalEditCaptureEnabled_) {
    const NetworkHydraulic& network = networkHydraulic_;
    // The lambda is generic because the batch maps differ in value type: a single coordinate for
    // nodes, a vertex list for pipes. Only the keys are used.
    const auto watchKeys = [&](const auto& map) {
      for (auto it = map.cbegin(); it != map.cend(); ++it) {
        capture.watch(entityIndex_, it.key());
      }
    };
    watchKeys(batch.nodeCoordinates);
    watchKeys(batch.demandPointCoordinates);
    watchKeys(batch.pipeVertices);
    watchKeys(batch.pumpCenterCoordinates);
    watchKeys(batch.valveCenterCoordinates);
    // Pipes at a moved node are watched even when the batch does not name them, because their
    // length follows the node. A pipe that is also in batch.pipeVertices gets watched twice, which
    // is harmless: the second watch keeps the first image.
    for (const auto& pipe : network.links_pipes) {
      if (batch.nodeCoordinates.contains(pipe.node_uuid_from) ||
          batch.nodeCoordinates.contains(pipe.node_uuid_to)) {
        capture.watch(entityIndex_, pipe.uuid);
      }
    }
  }
  // This must be decided before the change is marked. With snapshot and model both at revision 7
  // the snapshot can be patched; with the snapshot at 5 and the model at 7, stamping it as current
  // would hide the edits in between. Terrain changes rule it out because the patch rewrites node
  // coordinates but not node elevations.
  const bool inPlace =
      renderSnapshotCache_.geometryRevision == geometryRevision_ && batch.nodeTerrainElevationsM.isEmpty();
  const HydraulicGeometryBatchResult result = editor_.applyGeometryBatch(batch);
  if (!result.applied) {
    return false;
  }
  rebuildBoundingBoxWgs84();
  // A null UUID is passed because no single entity stands for the batch. The moved entities are
  // therefore marked stale one by one below.
  markNetworkChanged(NetworkChange::Geometry, QUuid());
  const auto markKeys = [this](const auto& map) {
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
      markSimulationDiagnosticEntityStale(it.key());
    }
  };
  markKeys(batch.nodeCoordinates);
  markKeys(batch.demandPointCoordinates);
  markKeys(batch.pipeVertices);
  markKeys(batch.pumpCenterCoordinates);
  markKeys(batch.valveCenterCoordinates);
  // The patch stamps the snapshot with geometryRevision_, so it has to follow markNetworkChanged,
  // and it precedes the signals so that their listeners meet the patched snapshot.
  if (inPlace) {
    updateRenderSnapshotInPlace(batch, result.recalculatedPipeUuids);
  }
  // Each moved node's kind as the editor found it: a large drag costs what it moves, not a scan
  // of the network or a second look-up per node. Without an index (never the case here) the
  // kinds come from this model's own index.
  using Collection = HydraulicEntityIndex::Collection;
  // The counter runs in step with the map iterator, so movedNodeKinds is read in key order: with
  // two nodes and the kinds Junction and Tank, the second key gets index 1 and is signalled as a
  // Tank.
  std::size_t moved = 0;
  for (auto it = batch.nodeCoordinates.cbegin(); it != batch.nodeCoordinates.cend(); ++it, ++moved) {
    InfrastructureEntity kind = InfrastructureEntity::None;
    if (moved < result.movedNodeKinds.size()) {
      kind = result.movedNodeKinds[moved];
    } else if (entityIndex_.position(Collection::NodesJunctions, it.key()) >= 0) {
      kind = InfrastructureEntity::Junction;
    } else if (entityIndex_.position(Collection::NodesReservoirs, it.key()) >= 0) {
      kind = InfrastructureEntity::Reservoir;
    } else if (entityIndex_.position(Collection::NodesTanks, it.key()) >= 0) {
      kind = InfrastructureEntity::Tank;
    }
    // A node whose kind cannot be found gets no signal, since signalNodeChanged needs a kind.
    if (kind != InfrastructureEntity::None) {
      emit signalNodeChanged(kind, it.key());
    }
  }
  for (auto it = batch.demandPointCoordinates.cbegin(); it != batch.demandPointCoordinates.cend(); ++it) {
    emit signalDemandPointChanged(it.key());
  }
  for (auto it = batch.pumpCenterCoordinates.cbegin(); it != batch.pumpCenterCoordinates.cend(); ++it) {
    emit signalLinkChanged(InfrastructureEntity::Pump, it.key());
  }
  for (auto it = batch.valveCenterCoordinates.cbegin(); it != batch.valveCenterCoordinates.cend(); ++it) {
    emit signalLinkChanged(InfrastructureEntity::Valve, it.key());
  }
  // Pipe signals follow the editor's own set, not batch.pipeVertices, so pipes reshaped by a moved
  // end node are included. As a set it names a pipe once, even if both of its ends moved.
  for (const QUuid& pipe : result.recalculatedPipeUuids) {
    emit signalLinkChanged(InfrastructureEntity::Pipe, pipe);
  }
  if (logicalEditCaptureEnabled_) {
    publishCapturedEdit(capture);
  }
  return true;
}

// Rewrites only the moved render nodes and the polylines (with their point elevations) of the
// links they or the batch reshaped, then stamps the snapshot as current. A batch that moves a
// demand point, or moves what a demand point is attached to, leaves the snapshot behind instead,
// so that the next read rebuilds it: a stamped snapshot counts as current, and its demand-point
// segments would otherwise stay where they were.
void HydraulicData::updateRenderSnapshotInPlace(const HydraulicGeometryBatch& batch,
                                                const QSet<QUuid>& recalculatedPipes) {
  if (!batch.demandPointCoordinates.isEmpty()) {
    return;
  }
  // Returning here leaves the old revision on the snapshot. Nothing in it has been altered yet, so
  // these checks must stay ahead of the first write.
  for (const auto& point : networkHydraulic_.demand_points) {
    const auto& attachment = point.attachment;
    if ((attachment.type == HydraulicDemandPointAttachmentType::Junction &&
         batch.nodeCoordinates.contains(attachment.junction_uuid)) ||
        (attachment.type == HydraulicDemandPointAttachmentType::Pipe &&
         recalculatedPipes.contains(attachment.pipe_uuid))) {
      return;
    }
  }
  NetworkRenderSnapshot& snapshot = renderSnapshotCache_;
  // Links name their end nodes by render id, so the moved nodes are collected in that form for the
  // link loop.
  QSet<quint32> movedRenderIds;
  // Nodes are updated before links, because the polylines below take their end points from
  // snapshot.nodes.
  for (auto& node : snapshot.nodes) {
    if (const auto moved = batch.nodeCoordinates.constFind(node.uuid);
        moved != batch.nodeCoordinates.cend()) {
      node.coordinate = moved.value();
      movedRenderIds.insert(node.renderId);
    }
  }
  const bool anyNodeMoved = !movedRenderIds.isEmpty();
  QHash<QUuid, QList<HydraulicLinkVertex>> pipes;
  QHash<QUuid, QList<HydraulicLinkVertex>> pumps;
  QHash<QUuid, QList<HydraulicLinkVertex>> valves;
  for (const auto& pipe : networkHydraulic_.links_pipes) {
    if (recalculatedPipes.contains(pipe.uuid)) {
      pipes.insert(pipe.uuid, pipe.vertices);
    }
  }
  // A moved node can affect any pump attached to it, so all pumps are gathered and the link loop
  // picks out those concerned. The vertex lists are implicitly shared, so inserting them copies no
  // vertices.
  if (!batch.pumpCenterCoordinates.isEmpty() || anyNodeMoved) {
    for (const auto& pump : networkHydraulic_.links_pumps) {
      pumps.insert(pump.uuid, pump.vertices);
    }
  }
  if (!batch.valveCenterCoordinates.isEmpty() || anyNodeMoved) {
    for (const auto& valve : networkHydraulic_.links_valves) {
      valves.insert(valve.uuid, valve.vertices);
    }
  }
  const auto nodeCount = quint32(snapshot.nodes.size());
  for (auto& link : snapshot.links) {
    // Render ids start at 1 and serve as index + 1: with 3 nodes, ids 1 to 3 map to positions 0 to
    // 2. An id of 0 would wrap around in the unsigned subtraction below, so such links are
    // skipped.
    if (link.fromNodeRenderId < 1 || link.fromNodeRenderId > nodeCount || link.toNodeRenderId < 1 ||
        link.toNodeRenderId > nodeCount) {
      continue;
    }
    const bool endMoved =
        movedRenderIds.contains(link.fromNodeRenderId) || movedRenderIds.contains(link.toNodeRenderId);
    const QList<HydraulicLinkVertex>* vertices = nullptr;
    // For a pipe, being in the hash is enough, as only recalculated pipes were put there. Pumps
    // and valves need the extra test because their hashes hold the whole collection.
    if (link.kind == InfrastructureEntity::Pipe) {
      const auto it = pipes.constFind(link.uuid);
      vertices = it != pipes.cend() ? &it.value() : nullptr;
    } else if (link.kind == InfrastructureEntity::Pump &&
               (endMoved || batch.pumpCenterCoordinates.contains(link.uuid))) {
      const auto it = pumps.constFind(link.uuid);
      vertices = it != pumps.cend() ? &it.value() : nullptr;
    } else if (link.kind == InfrastructureEntity::Valve &&
               (endMoved || batch.valveCenterCoordinates.contains(link.uuid))) {
      const auto it = valves.constFind(link.uuid);
      vertices = it != valves.cend() ? &it.value() : nullptr;
    }
    // No vertices were chosen, so this link was not reshaped and keeps its points and elevations.
    if (vertices == nullptr) {
      continue;
    }
    QList<CoordinateWGS84> points;
    // Two extra places are for the end nodes: a pipe with 2 vertices gives 4 points, and one with
    // none still gives a line of 2.
    points.reserve(vertices->size() + 2);
    points.append(snapshot.nodes.at(link.fromNodeRenderId - 1).coordinate);
    points.append(coordinatesOf(*vertices));
    points.append(snapshot.nodes.at(link.toNodeRenderId - 1).coordinate);
    // The elevations are computed from `points` before it is moved into the link; the other way
    // round they would be computed from a moved-from list.
    link.pointElevationsM =
        interpolateRenderLinkElevations(points, snapshot.nodes.at(link.fromNodeRenderId - 1).elevationM,
                                        snapshot.nodes.at(link.toNodeRenderId - 1).elevationM);
    link.points = std::move(points);
  }
  // Stamping comes last, after all nodes and links are rewritten, because equal revisions are what
  // mark the snapshot as current.
  snapshot.geometryRevision = geometryRevision_;
  snapshot.visualRevision = visualRevision_;
}

}  // namespace velto::app
