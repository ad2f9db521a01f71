/*
 * Creates and moves entities with the pointer, on the flat map and on the globe. A start method
 * arms the placement, floatEntity follows the pointer, and anchorMarker commits at the click,
 * writing to model and canvas. Every move begins with a snapshot of the old coordinates, and a
 * commit that fails restores them, so the two sides do not drift apart. The snapshot also yields
 * the lists of affected links, so it must be taken before prepareMoveVisualState runs and be
 * cleared only after a possible restore.
 */
#include <velto/map/map_canvas_entities.h>
#include <velto/map/map_model.h>

#include "map_canvas_entities_support.h"

#include <QCursor>
#include <QSet>

#include <climits>
#include <cmath>
#include <utility>

namespace velto::map {

namespace {

// Turns a canvas position into whole pixels. Casting a double outside the int range is undefined,
// hence the clamp: 10.6 becomes 11, 3e10 becomes INT_MAX. NaN and infinity become 0, as neither
// can be rounded to a usable pixel.
QPoint roundedPoint(const QPointF& point) {
  const auto clampRound = [](double value) {
    if (!std::isfinite(value)) {
      return 0;
    }
    return static_cast<int>(
        std::clamp(std::round(value), static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
  };
  return {clampRound(point.x()), clampRound(point.y())};
}

bool isLinkKind(InfrastructureEntity kind) {
  return kind == InfrastructureEntity::Pipe || kind == InfrastructureEntity::Pump ||
         kind == InfrastructureEntity::Valve;
}

}  // namespace

// The attachment modes do not go through the placement object, so an idle placement alone does not
// mean that nothing is going on.
bool MapCanvasEntities::positioningActive() const {
  return !placement_->isIdle() || attachmentSelectionActive_ || attachmentMoveActive_;
}

void MapCanvasEntities::startEntityPositioning(InfrastructureEntity kind) {
  // Clears the previous interaction first, so that the new creation does not inherit its state.
  resetInteraction();
  placement_->startCreate(kind, markers_->pixmapPathForEntity(kind), creationWidth(kind));
}

void MapCanvasEntities::stopEntityPositioning() {
  resetInteraction();
}

// Ends an attachment mode or a move and tells whether there was one. A creation in progress is not
// touched and gives false.
bool MapCanvasEntities::cancelActiveMove() {
  if (attachmentSelectionActive_ || attachmentMoveActive_) {
    clearAttachmentState();
    updateCanvas();
    return true;
  }
  if (placement_->isMoving()) {
    stopEntityPositioning();
    return true;
  }
  return false;
}

// Adds a demand point or a node to the model and returns its uuid. A null uuid means that nothing
// was added: no model, a kind that is no point, no terrain, or a refusal by the model.
QUuid MapCanvasEntities::createHydraulicPointEntity(InfrastructureEntity kind,
                                                    const model::CoordinateWGS84& coordinate) {
  if (hydraulicData_ == nullptr) {
    return {};
  }
  if (kind == InfrastructureEntity::DemandPoint) {
    return hydraulicData_->addDemandPoint(coordinate);
  }
  if (!isNodeEntity(kind)) {
    return {};
  }
  // Stays empty on the flat map, where no terrain is asked, and is passed on to the model that
  // way.
  std::optional<double> elevation;
  if (!flatProjection()) {
    // On the globe a node stands on the terrain under it; without terrain there is no node.
    elevation = terrainElevationResolver_ ? terrainElevationResolver_(coordinate) : std::nullopt;
    if (!elevation || !std::isfinite(*elevation)) {
      return {};
    }
  }
  switch (kind) {
    case InfrastructureEntity::Junction:
      return hydraulicData_->addJunction(coordinate, elevation);
    case InfrastructureEntity::Reservoir:
      return hydraulicData_->addReservoir(coordinate, elevation);
    // Only node kinds get past the check above, so what is left here is taken as a tank. A new
    // node kind would need its own case.
    default:
      return hydraulicData_->addTank(coordinate, elevation);
  }
}

// The geometry must come from a finished start and end node. Any kind other than pump or valve
// yields a null uuid.
QUuid MapCanvasEntities::createHydraulicDeviceLink(InfrastructureEntity kind,
                                                   const DeviceLinkGeometry& geometry) {
  if (hydraulicData_ == nullptr) {
    return {};
  }
  if (kind == InfrastructureEntity::Pump) {
    return hydraulicData_->addPump(geometry.from.uuid, geometry.to.uuid, geometry.center);
  }
  if (kind == InfrastructureEntity::Valve) {
    return hydraulicData_->addValve(geometry.from.uuid, geometry.to.uuid, geometry.center);
  }
  return {};
}

// Follows the pointer during a placement; the return value tells whether the move was used. The
// branches go from special to general: attachment modes, no coordinate under the pointer, a moving
// selection, a pipe vertex, and last the single floating marker.
bool MapCanvasEntities::floatEntity(const QPointF& point) {
  if (attachmentMoveActive_ || attachmentSelectionActive_) {
    return floatAttachmentPreview(point);
  }
  if (placement_->isMoving()) {
    placement_->setMoveCursor(true);
  }
  const auto coordinate = coordinateAt(point);
  if (!coordinate) {
    if (!flatProjection() && !placement_->isIdle()) {
      // The pointer has left the globe, so the last coordinate no longer counts. The connection
      // target is still updated, because it is found by screen position and needs no coordinate.
      placement_->invalidateMousePosition(point);
      if (placement_->isCreating()) {
        updateConnectionTarget(point);
      }
    }
    updateCanvas();
    return true;
  }
  placement_->updateMousePosition(point, *coordinate);
  if (placement_->isMoving() && placement_->movingSelected()) {
    // A selection moves by the step between the last two pointer coordinates. Going from longitude
    // 10.0 to 10.2 shifts every selected entity by 0.2, so the pointer position has to be updated
    // beforehand.
    selection_->moveSelected(placement_->previousMouseCoordinate(), placement_->mouseCoordinate(),
                             moveSelectedPipeUuids_);
    updateCanvas();
    return true;
  }
  updateConnectionTarget(point);
  // Checked ahead of the floating marker, so that a vertex move does not depend on one being
  // there.
  if (placement_->isMoving() && pipes_->isPipeVertexMoveActive()) {
    if (!pipes_->updatePipeVertexMove(point)) {
      stopEntityPositioning();
    } else {
      updateCanvas();
    }
    return true;
  }
  if (!placement_->hasFloatingMarker() || !placement_->revealFloatingMarkerIfReady()) {
    return false;
  }
  if (placement_->isMoving()) {
    const QUuid uuid = placement_->floatingUuid();
    // Pumps and valves are tried first. If the uuid is not a device link in motion, it is handled
    // as an ordinary marker, and if that is missing too, the move ends.
    if (!deviceLinks_->updateMove(uuid, point)) {
      const auto again = coordinateAt(point);
      if (!again) {
        return true;
      }
      if (!markers_->setCoordinate(uuid, *again)) {
        stopEntityPositioning();
        return true;
      }
    }
  }
  updateCanvas();
  return true;
}

// Finds the node that a new pipe, pump or valve would snap to. In any other situation the target
// becomes null, which also clears one left from before.
void MapCanvasEntities::updateConnectionTarget(const QPointF& point) {
  QUuid target;
  const InfrastructureEntity kind = placement_->entity();
  if (placement_->isCreating() && isLinkKind(kind)) {
    // A device cannot end at its own start node, so that node is left out. A pipe keeps it as a
    // possible target, which lets anchorPipe recognise a click on the start and ignore it instead
    // of adding a vertex there.
    const QUuid excluded = kind == InfrastructureEntity::Pipe ? QUuid() : deviceLinks_->startNodeUuid();
    bool found = false;
    if (!flatProjection() && canvasWidget_) {
      const auto hit = projection_->hitEntity(point, canvasSize());
      if (hit && isNodeEntity(hit->kind) && hit->uuid != excluded &&
          markers_->findMarker(hit->uuid) != nullptr) {
        target = hit->uuid;
        found = true;
      }
    }
    // On the globe, direct picking goes first; a near miss still snaps to a node within the pixel
    // radius, as on the flat map.
    if (!found) {
      if (const auto nearest = markers_->nearestConnectionTarget(
              point, excluded, MapCanvasMarkers::kConnectionTargetRadiusPx)) {
        target = nearest->uuid;
      }
    }
  }
  // Repaints only when the target changes, as this runs for every pointer move.
  if (target != placement_->connectionTargetUuid()) {
    placement_->setConnectionTarget(target);
    updateCanvas();
  }
}

// Commits the current placement at the clicked point. True mostly means that the click is used up,
// even if nothing was created, as when the pointer is off the globe. A creation starts again
// afterwards, so several entities can be placed one after another.
bool MapCanvasEntities::anchorMarker(const QPointF& point) {
  if (anchorPipeVertexMove(point)) {
    return true;
  }
  if (!placement_->hasFloatingMarker()) {
    return false;
  }
  if (placement_->isMoving() && placement_->movingSelected()) {
    const auto coordinate = coordinateAt(point);
    if (!coordinate) {
      return true;
    }
    // Only the remaining step since the last pointer update may be added. If that went to
    // longitude 10.4 and the click is at 10.5, the selection moves by 0.1. Without a valid last
    // coordinate both ends are equal and the step is zero.
    const model::CoordinateWGS84 last =
        placement_->mouseCoordinateValid() ? placement_->mouseCoordinate() : *coordinate;
    QHash<QUuid, QList<model::CoordinateWGS84>> movedPipeVertices;
    movedPipeVertices.reserve(moveSelectedPipeUuids_.size());
    selection_->moveSelected(last, *coordinate, moveSelectedPipeUuids_, &movedPipeVertices);
    // The model takes the moved markers and pipe vertices together; if it refuses, the canvas
    // returns to the snapshot.
    if (!synchronizeSelectedGeometry(std::move(movedPipeVertices))) {
      restoreMoveSnapshot();
    }
    recalculateWrapReferenceLongitude();
    placement_->completeMove();
    clearMoveSnapshot();
    updateCanvas();
    return true;
  }
  const InfrastructureEntity kind = placement_->entity();
  if (placement_->isCreating() && kind == InfrastructureEntity::Pipe) {
    return anchorPipe(point);
  }
  if (placement_->isCreating() &&
      (kind == InfrastructureEntity::Pump || kind == InfrastructureEntity::Valve)) {
    return anchorDeviceLink(point);
  }
  const auto coordinate = coordinateAt(point);
  if (!coordinate) {
    return true;
  }
  if (placement_->isMoving()) {
    const QUuid uuid = placement_->floatingUuid();
    // The uuid belongs either to an ordinary marker or to a pump or valve, so the second call is
    // made only when the first finds nothing. The model is asked only after the canvas has moved.
    const bool moved =
        markers_->setCoordinate(uuid, *coordinate) || deviceLinks_->setCenterCoordinate(uuid, *coordinate);
    const bool committed = moved && synchronizeMarkerCoordinate(uuid);
    if (!committed) {
      restoreMoveSnapshot();
    }
    recalculateWrapReferenceLongitude();
    placement_->completeMove();
    clearMoveSnapshot();
    updateCanvas();
    return committed;
  }
  if (!placement_->isCreating()) {
    return false;
  }
  const QUuid uuid = createHydraulicPointEntity(kind, *coordinate);
  if (uuid.isNull()) {
    // On the flat map a failed creation ends the placement. On the globe it may just be missing
    // terrain at this spot, so the placement stays armed for another try.
    if (flatProjection()) {
      placement_->stop();
      return false;
    }
    return true;
  }
  const QString path = markers_->pixmapPathForEntity(kind);
  markers_->addMarker({kind, uuid}, *coordinate, path, markers_->entityWidth());
  recalculateWrapReferenceLongitude();
  // Hides the floating marker at the click position, so that the next one does not cover the
  // entity just placed.
  placement_->setFloatingHiddenUntil(roundedPoint(point));
  placement_->consumeCreatedMarker();
  placement_->rearmCreate(path, creationWidth(kind));
  updateCanvas();
  return true;
}

// Builds a pipe click by click: the first click on a node sets the start, clicks on empty ground
// add vertices, and a click on another node finishes it. Clicks that lead nowhere are still
// consumed.
bool MapCanvasEntities::anchorPipe(const QPointF& point) {
  const QUuid target = placement_->connectionTargetUuid();
  if (!pipes_->hasStartNode()) {
    const MapEntityMarker* marker = markers_->findMarker(target);
    if (!target.isNull() && marker != nullptr && isNodeEntity(marker->reference.kind)) {
      pipes_->startPipe(target);
      placement_->clearConnectionTarget();
      updateCanvas();
    }
    return true;
  }
  if (target.isNull()) {
    if (const auto coordinate = coordinateAt(point)) {
      pipes_->appendIntermediateVertex(*coordinate);
      updateCanvas();
    }
    return true;
  }
  // A pipe may not end where it starts. The click is ignored and the vertices drawn so far are
  // kept.
  if (target == pipes_->startNodeUuid()) {
    return true;
  }
  const MapEntityMarker* start = markers_->findMarker(pipes_->startNodeUuid());
  const MapEntityMarker* end = markers_->findMarker(target);
  if (start == nullptr || end == nullptr || !isNodeEntity(start->reference.kind) ||
      !isNodeEntity(end->reference.kind) || hydraulicData_ == nullptr) {
    return true;
  }
  // Copied by value, so that the calls below do not depend on the marker pointers staying valid.
  const InfrastructureEntityReference startReference = start->reference;
  const InfrastructureEntityReference endReference = end->reference;
  const QUuid pipe =
      hydraulicData_->addPipe(startReference.uuid, endReference.uuid, pipes_->intermediateVertices());
  if (pipe.isNull()) {
    return true;
  }
  if (pipes_->completePipe({InfrastructureEntity::Pipe, pipe}, startReference, endReference)) {
    placement_->setFloatingHiddenUntil(roundedPoint(point));
    placement_->consumeCreatedMarker();
    placement_->clearConnectionTarget();
    placement_->rearmCreate(markers_->pixmapPathForEntity(InfrastructureEntity::Pipe),
                            markers_->entityWidth());
    updateCanvas();
  } else {
    // The model must not keep a pipe the canvas does not show.
    deleteHydraulicLink({InfrastructureEntity::Pipe, pipe});
  }
  return true;
}

// The first click sets the start node, the second creates the link. The model comes first because
// the canvas needs the uuid it hands out; if the canvas then rejects the link, the model entry is
// removed again.
bool MapCanvasEntities::anchorDeviceLink(const QPointF& point) {
  const InfrastructureEntity kind = placement_->entity();
  InfrastructureEntityReference reference{kind, QUuid()};
  if (deviceLinks_->hasStartNode()) {
    if (const auto geometry =
            deviceLinks_->completionGeometry(placement_->connectionTargetUuid(), *markers_)) {
      // Reached only with a start node and a usable target. On the first click the reference keeps
      // its null uuid, and nothing is created in the model.
      const QUuid uuid = createHydraulicDeviceLink(kind, *geometry);
      if (uuid.isNull()) {
        return true;
      }
      reference.uuid = uuid;
    }
  }
  const QString path = markers_->pixmapPathForEntity(kind);
  switch (deviceLinks_->anchor(reference, placement_->connectionTargetUuid(), *markers_, path,
                               markers_->entityWidth())) {
    case DeviceLinkAnchorResult::StartNodeSet:
      placement_->clearConnectionTarget();
      // The start node is now excluded as a target, so the target under the pointer has to be
      // worked out afresh.
      updateConnectionTarget(point);
      updateCanvas();
      break;
    case DeviceLinkAnchorResult::LinkCreated:
      placement_->setFloatingHiddenUntil(roundedPoint(point));
      placement_->consumeCreatedMarker();
      placement_->clearConnectionTarget();
      placement_->rearmCreate(path, markers_->entityWidth());
      updateCanvas();
      break;
    case DeviceLinkAnchorResult::Rejected:
      // A null uuid means the model was never changed, so there is nothing to take back.
      if (!reference.uuid.isNull()) {
        deleteHydraulicLink(reference);
      }
      break;
  }
  return true;
}

// Starts the move of one marker. Without a pointer position the cursor is read instead. On the
// globe only nodes and demand points can be moved.
void MapCanvasEntities::startMarkerMove(const QUuid& uuid, std::optional<QPointF> pointer) {
  const auto marker = markerByUuid(uuid);
  if (!marker) {
    return;
  }
  const InfrastructureEntity kind = marker->reference.kind;
  if (!flatProjection() && !isNodeEntity(kind) && kind != InfrastructureEntity::DemandPoint) {
    return;
  }
  stopEntityPositioning();
  QPointF position;
  if (pointer) {
    position = *pointer;
  } else if (canvasWidget_) {
    position = QPointF(canvasWidget_->mapFromGlobal(QCursor::pos()));
  }
  auto coordinate = coordinateAt(position);
  if (!coordinate) {
    if (flatProjection()) {
      return;
    }
    // On the globe the start position may have no coordinate under it; the marker's own coordinate
    // then serves as the starting point.
    coordinate = marker->coordinate;
  }
  // Taken before the move starts, while the marker still has its old coordinate, and dropped again
  // if the move does not begin.
  captureMarkerMoveSnapshot(uuid);
  if (placement_->startMove(kind, uuid, marker->pixmapPath, markers_->entityWidth(), position, *coordinate)) {
    prepareMoveVisualState();
  } else {
    clearMoveSnapshot();
  }
  updateCanvas();
}

// Starts as a move of the clicked marker and is then widened to the selection. With fewer than two
// selected markers nothing happens.
void MapCanvasEntities::startSelectedMarkerMove(const QUuid& uuid, std::optional<QPointF> pointer) {
  if (!selection_->isMarkerSelected(uuid) || selection_->selectedMarkerCount() < 2) {
    return;
  }
  startMarkerMove(uuid, flatProjection() ? std::nullopt : pointer);
  // startMarkerMove returns nothing, so success is read from the placement. Without this check a
  // failed start would still be marked as a selection move.
  if (!placement_->isMoving() || placement_->floatingUuid() != uuid) {
    return;
  }
  // The order matters: the pipes must be selected before the snapshot can include them, and
  // prepareMoveVisualState needs both this flag and the finished snapshot. The lists from the
  // single move were cleared with the old snapshot.
  placement_->setMovingSelected(true);
  pipes_->selectPipesWithSelectedEndpoints(selection_->selectedMarkerUuids());
  captureSelectedMoveSnapshot();
  prepareMoveVisualState();
  updateCanvas();
}

void MapCanvasEntities::startPipeVertexMove(const QUuid& pipeUuid, int vertexIndex) {
  stopEntityPositioning();
  if (!pipes_->startPipeVertexMove(pipeUuid, vertexIndex)) {
    return;
  }
  clearMoveSnapshot();
  // Holds the full vertex list, not just the moved vertex, since restoring replaces the whole
  // list.
  moveSnapshotPipeVertices_.insert(pipeUuid, pipes_->intermediateVertices(pipeUuid));
  if (selection_->replaceWithPipe(pipeUuid)) {
    emit signalEntityMarkerSelected(true);
    if (hydraulicData_ != nullptr) {
      hydraulicData_->setSelectedUuid(InfrastructureEntity::Pipe, pipeUuid);
    }
    updateCanvas();
  }
  prepareMoveVisualState();
  std::optional<QPointF> position;
  if (canvasWidget_) {
    position = QPointF(canvasWidget_->mapFromGlobal(QCursor::pos()));
  }
  // On the globe the move starts from the vertex's own place on the screen and not from the
  // cursor. If the vertex cannot be projected, the position is empty and the move is cancelled
  // below.
  if (!flatProjection()) {
    const auto vertex = pipes_->pipeVertexCoordinate(pipeUuid, vertexIndex);
    position = vertex ? screenAt(*vertex) : std::nullopt;
  }
  const auto coordinate = position ? coordinateAt(*position) : std::nullopt;
  if (!coordinate) {
    pipes_->cancelPipeVertexMove();
    clearMoveSnapshot();
    return;
  }
  placement_->startVirtualMove(InfrastructureEntity::Pipe, *position, *coordinate);
}

bool MapCanvasEntities::anchorPipeVertexMove(const QPointF& point) {
  if (!placement_->isMoving() || !pipes_->isPipeVertexMoveActive()) {
    return false;
  }
  // Read before the move is finished, because afterwards there may be no active pipe to ask for.
  const auto pipe = pipes_->activePipeVertexMoveUuid();
  bool committed = false;
  // Counts as committed only if the canvas finished the move and the model accepted the batch. In
  // every other case the old vertices are restored.
  if (pipes_->finishPipeVertexMove(point) && pipe && hydraulicData_ != nullptr) {
    app::HydraulicGeometryBatch batch;
    batch.pipeVertices.insert(*pipe, pipes_->intermediateVertices(*pipe));
    committed = applyBatch(batch);
  }
  if (!committed) {
    restoreMoveSnapshot();
  }
  placement_->completeMove();
  clearMoveSnapshot();
  updateCanvas();
  return true;
}

void MapCanvasEntities::captureMarkerMoveSnapshot(const QUuid& uuid) {
  clearMoveSnapshot();
  if (const auto marker = markerByUuid(uuid)) {
    moveSnapshotMarkers_.append(*marker);
  }
}

void MapCanvasEntities::captureSelectedMoveSnapshot() {
  clearMoveSnapshot();
  for (const QUuid& uuid : selection_->selectedMarkerUuids()) {
    if (const auto marker = markerByUuid(uuid)) {
      moveSnapshotMarkers_.append(*marker);
    }
  }
  for (const QUuid& pipe : pipes_->selectedPipeUuids()) {
    moveSnapshotPipeVertices_.insert(pipe, pipes_->intermediateVertices(pipe));
  }
}

void MapCanvasEntities::capturePipeMoveSnapshot(const QUuid& pipeUuid) {
  clearMoveSnapshot();
  moveSnapshotPipeVertices_.insert(pipeUuid, pipes_->intermediateVertices(pipeUuid));
}

// Also empties the lists derived from the snapshot, so prepareMoveVisualState must run again after
// a new one is taken.
void MapCanvasEntities::clearMoveSnapshot() {
  moveSnapshotMarkers_.clear();
  moveSnapshotPipeVertices_.clear();
  moveAffectedPipeUuids_.clear();
  moveAffectedDeviceLinkUuids_.clear();
  moveSelectedPipeUuids_.clear();
}

// Changes the canvas only. Pumps and valves go through their own object, as the marker store does
// not hold their centres. The snapshot itself is kept and has to be cleared by the caller.
void MapCanvasEntities::restoreMoveSnapshot() {
  for (const MapEntityMarker& marker : moveSnapshotMarkers_) {
    const InfrastructureEntity kind = marker.reference.kind;
    if (kind == InfrastructureEntity::Pump || kind == InfrastructureEntity::Valve) {
      deviceLinks_->setCenterCoordinate(marker.reference.uuid, marker.coordinate);
    } else {
      markers_->setCoordinate(marker.reference.uuid, marker.coordinate);
    }
  }
  for (auto it = moveSnapshotPipeVertices_.cbegin(); it != moveSnapshotPipeVertices_.cend(); ++it) {
    pipes_->setIntermediateVertices(it.key(), it.value());
  }
}

// Works out from the snapshot which links change along with the move: pipes and devices connected
// to moved nodes, moved devices themselves, and the pipe whose vertex is dragged.
void MapCanvasEntities::prepareMoveVisualState() {
  moveAffectedPipeUuids_.clear();
  moveAffectedDeviceLinkUuids_.clear();
  moveSelectedPipeUuids_.clear();
  QSet<QUuid> nodes;
  for (const MapEntityMarker& marker : moveSnapshotMarkers_) {
    const InfrastructureEntity kind = marker.reference.kind;
    if (isNodeEntity(kind)) {
      nodes.insert(marker.reference.uuid);
    } else if (kind == InfrastructureEntity::Pump || kind == InfrastructureEntity::Valve) {
      moveAffectedDeviceLinkUuids_.append(marker.reference.uuid);
    }
  }
  if (!nodes.isEmpty()) {
    moveAffectedPipeUuids_ = pipes_->connectedPipeUuids(nodes);
    // A set keeps large selection moves linear.
    QSet<QUuid> listed(moveAffectedDeviceLinkUuids_.cbegin(), moveAffectedDeviceLinkUuids_.cend());
    // If pump P and node N are moved together and N carries P and valve V, the list becomes P, V;
    // P is not entered a second time.
    for (const QUuid& link : deviceLinks_->connectedLinkUuids(nodes)) {
      if (!listed.contains(link)) {
        listed.insert(link);
        moveAffectedDeviceLinkUuids_.append(link);
      }
    }
  }
  if (const auto pipe = pipes_->activePipeVertexMoveUuid(); pipe && !moveAffectedPipeUuids_.contains(*pipe)) {
    moveAffectedPipeUuids_.append(*pipe);
  }
  if (placement_->movingSelected()) {
    moveSelectedPipeUuids_ = pipes_->selectedPipeUuids();
  }
  // Raised on every call, even if the lists come out the same, so a changed number shows that they
  // were built anew.
  ++moveVisualRevision_;
}

}  // namespace velto::map
