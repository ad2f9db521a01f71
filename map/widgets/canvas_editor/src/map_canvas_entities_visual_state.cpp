/*
 * Builds a MapEditorVisualState, a picture of the editor's current state taken from the selection,
 * placement, pipes, device links and hydraulic data. visualState fills the plain fields first,
 * then fillMoveVisuals adds the entities being moved and fillAttachments the demand point
 * attachments. The last step reads the selected marker UUIDs already stored in the state, so it
 * has to follow them. All three are const and leave out entities that can no longer be found.
 */
#include <velto/map/map_canvas_entities.h>

#include "map_canvas_entities_support.h"

#include <QSet>

namespace velto::map {

MapEditorVisualState MapCanvasEntities::visualState() const {
  MapEditorVisualState state;
  state.visualRevision = visualRevision_;
  state.selectedMarkerUuids = selection_->selectedMarkerUuids();
  state.selectedPipeUuids = pipes_->selectedPipeUuids();
  if (hydraulicData_ != nullptr) {
    state.simulationErrorEntities = hydraulicData_->simulationErrorEntities();
    state.staleDiagnosticEntityUuids = hydraulicData_->simulationStaleDiagnosticEntityUuids();
  }
  state.wrapReferenceLongitude = wrapReferenceLongitude_;
  state.entityWidth = markers_->appliedEntityWidth();
  state.creating = placement_->isCreating();
  // The flat map can show the floating marker without a valid mouse coordinate; on the globe it
  // stays hidden until there is one.
  state.floatingMarkerVisible = state.creating && placement_->floatingMarkerVisible() &&
                                (flatProjection() || placement_->mouseCoordinateValid());
  state.placementEntity = placement_->entity();
  state.connectionTargetUuid = placement_->connectionTargetUuid();
  state.pipeStartNodeUuid = pipes_->startNodeUuid();
  state.pipeIntermediateVertices = pipes_->intermediateVertices();
  state.deviceLinkStartNodeUuid = deviceLinks_->startNodeUuid();
  state.floatingWidth = placement_->floatingWidth();
  state.mousePosition = placement_->mousePosition();
  // The coordinate is worked out afresh from the mouse's pixel position, which needs a map model
  // and a canvas with a real size. Otherwise, or when the point yields no coordinate, both mouse
  // coordinate fields keep their defaults.
  if (mapModel_ != nullptr && canvasWidget_ && canvasWidget_->width() > 0 && canvasWidget_->height() > 0) {
    if (const auto coordinate = coordinateAt(placement_->mousePosition())) {
      state.mouseCoordinate = *coordinate;
      state.mouseCoordinateValid = true;
    }
  }
  state.moveVisualRevision = moveVisualRevision_;
  fillMoveVisuals(state);
  fillAttachments(state);
  return state;
}

// The move snapshot and the affected lists supply only UUIDs; positions are read from the live
// markers and geometry, so the result follows the move. On the globe nothing is filled in until
// the mouse coordinate is valid.
void MapCanvasEntities::fillMoveVisuals(MapEditorVisualState& state) const {
  if (!placement_->isMoving() || !(flatProjection() || placement_->mouseCoordinateValid())) {
    return;
  }
  state.moveActive = true;
  state.dynamicMarkers.reserve(moveSnapshotMarkers_.size());
  for (const MapEntityMarker& snapshot : moveSnapshotMarkers_) {
    const MapEntityMarker* live = markers_->findMarker(snapshot.reference.uuid);
    // Declared outside the if because live may point into it and is still read after that block.
    std::optional<MapEntityMarker> device;
    if (live == nullptr) {
      device = deviceLinks_->markerByUuid(snapshot.reference.uuid);
      if (!device) {
        continue;
      }
      live = &*device;
    }
    state.dynamicMarkers.append({live->reference, live->coordinate, live->pixmapPath});
  }
  state.dynamicLinks.reserve(moveAffectedPipeUuids_.size() + moveAffectedDeviceLinkUuids_.size());
  for (const QUuid& uuid : moveAffectedPipeUuids_) {
    const MapCanvasPipes::PipeCanvasItem* pipe = pipes_->pipeByUuid(uuid);
    if (pipe == nullptr) {
      continue;
    }
    const MapEntityMarker* start = markers_->findMarker(pipe->startNode.uuid);
    const MapEntityMarker* end = markers_->findMarker(pipe->endNode.uuid);
    if (start == nullptr || end == nullptr) {
      continue;
    }
    MapEditorDynamicLinkVisualState link{{InfrastructureEntity::Pipe, uuid}, {}};
    // Two more than the intermediate vertices, for the end nodes: a pipe with 3 vertices yields 5
    // coordinates, from start to end.
    link.coordinates.reserve(pipe->intermediateVertices.size() + 2);
    link.coordinates.append(start->coordinate);
    link.coordinates.append(pipe->intermediateVertices);
    link.coordinates.append(end->coordinate);
    state.dynamicLinks.append(std::move(link));
  }
  for (const QUuid& uuid : moveAffectedDeviceLinkUuids_) {
    const auto geometry = deviceLinks_->geometryByUuid(uuid);
    const auto marker = deviceLinks_->markerByUuid(uuid);
    // Without geometry both pointers become null, so the check below also covers the later use of
    // geometry->center.
    const MapEntityMarker* from = geometry ? markers_->findMarker(geometry->from.uuid) : nullptr;
    const MapEntityMarker* to = geometry ? markers_->findMarker(geometry->to.uuid) : nullptr;
    if (!marker || from == nullptr || to == nullptr) {
      continue;
    }
    state.dynamicLinks.append(
        {{marker->reference.kind, uuid}, {from->coordinate, geometry->center, to->coordinate}});
  }
}

void MapCanvasEntities::fillAttachments(MapEditorVisualState& state) const {
  if (hydraulicData_ == nullptr) {
    return;
  }
  const auto& demandPoints = hydraulicData_->networkHydraulic().demand_points;
  // A set keeps the lookup for each demand point cheap, instead of searching the selection list
  // every time.
  const QSet<QUuid> selected(state.selectedMarkerUuids.cbegin(), state.selectedMarkerUuids.cend());
  const bool interacting = attachmentSelectionActive_ || attachmentMoveActive_;
  state.demandPointAttachments.reserve(demandPoints.size());
  // The cache's lists are read with the same index as demandPoints, so entry n of each must belong
  // to demand point n. A position of -1 means the point has no marker and is skipped.
  const AttachmentCache& cache = attachmentCoordinates();
  const auto& markerList = markers_->markers();
  for (int index = 0; index < demandPoints.size(); ++index) {
    const auto& demandPoint = demandPoints[index];
    const int position = cache.markerPositions[index];
    if (position < 0) {
      continue;
    }
    const MapEntityMarker* marker = &markerList[position];
    // The demand point being edited gets an entry even while it is Unattached; other unattached
    // points are left out.
    const bool target = interacting && demandPoint.uuid == attachmentDemandPointUuid_;
    if (!target && demandPoint.attachment.type == model::HydraulicDemandPointAttachmentType::Unattached) {
      continue;
    }
    MapEditorDemandPointAttachmentVisualState entry;
    entry.visible = true;
    entry.selected = selected.contains(demandPoint.uuid);
    entry.attachmentSelectionActive = target && attachmentSelectionActive_;
    entry.attachmentMoveActive = target && attachmentMoveActive_;
    entry.attachedToPipe = demandPoint.attachment.type == model::HydraulicDemandPointAttachmentType::Pipe;
    entry.demandPointUuid = demandPoint.uuid;
    entry.demandPointCoordinate = marker->coordinate;
    // For the edited point a valid preview takes precedence over the cached coordinate. If neither
    // exists, the entry is still appended, with attachmentCoordinateValid left at its default.
    if (target && attachmentPreviewValid_) {
      entry.attachmentCoordinate = attachmentPreviewCoordinate_;
      entry.attachmentCoordinateValid = true;
    } else if (const auto& coordinate = cache.coordinates[index]) {
      entry.attachmentCoordinate = *coordinate;
      entry.attachmentCoordinateValid = true;
    }
    state.demandPointAttachments.append(entry);
  }
}

}  // namespace velto::map
