/*
 * Turns points and rectangles on the canvas into selection changes and answers what lies under a
 * point. Point calls first give up while interactionBlocked() holds; selectEntityAt and isEntityAt
 * then split by projection, with the globe asking globeEntityAt and the flat map asking markers,
 * device links and pipes in turn. Changes go to selection_, are announced through
 * signalEntityMarkerSelected and end in updateCanvas. A plain click also passes the chosen UUID to
 * hydraulicData_ if there is one, whereas a Shift toggle leaves that UUID as it was.
 */
#include <velto/map/map_canvas_entities.h>

#include <QGuiApplication>

namespace velto::map {

namespace {

bool shiftHeld() {
  return QGuiApplication::keyboardModifiers().testFlag(Qt::ShiftModifier);
}

}  // namespace

bool MapCanvasEntities::interactionBlocked() const {
  return !placement_->isIdle() || attachmentSelectionActive_ || attachmentMoveActive_;
}

bool MapCanvasEntities::selectEntityAt(const QPointF& point) {
  if (interactionBlocked()) {
    return false;
  }
  if (!flatProjection()) {
    const auto hit = globeEntityAt(point);
    if (!hit) {
      return false;
    }
    // selectMarker looks at Shift itself, but selectPipe always replaces the selection, so the
    // toggle for pipes has to be handled here.
    if (hit->kind != InfrastructureEntity::Pipe) {
      selectMarker(hit->uuid);
    } else if (shiftHeld()) {
      selection_->togglePipe(hit->uuid);
      emit signalEntityMarkerSelected(selection_->hasSelection());
      updateCanvas();
    } else {
      selectPipe(hit->uuid);
    }
    return true;
  }
  // The order decides which entity wins where several overlap: markers, device link markers,
  // device link lines, then pipes. A click on a node that sits at the end of a pipe therefore
  // selects the node.
  auto hit = markers_->markerAt(point);
  if (!hit) {
    hit = deviceLinks_->markerAt(point);
  }
  if (!hit) {
    hit = deviceLinks_->linkAt(point, *markers_);
  }
  if (hit) {
    selectMarker(hit->uuid);
    return true;
  }
  return selectPipeAt(point);
}

std::optional<InfrastructureEntityReference> MapCanvasEntities::globeEntityAt(const QPointF& point) const {
  if (!canvasWidget_) {
    return std::nullopt;
  }
  const auto hit = projection_->hitEntity(point, canvasSize());
  if (!hit) {
    return std::nullopt;
  }
  // The globe's picking may name what the canvas does not hold, or a UUID under another kind.
  if (hit->kind == InfrastructureEntity::Pipe) {
    return pipes_->geometryByUuid(hit->uuid) ? hit : std::nullopt;
  }
  const auto marker = markerByUuid(hit->uuid);
  // The conditional binds looser than && and ==, so the marker's existence and its matching kind
  // together form the condition for returning the hit.
  return marker && marker->reference.kind == hit->kind ? hit : std::nullopt;
}

bool MapCanvasEntities::isEntityAt(const QPointF& point) const {
  if (interactionBlocked()) {
    return false;
  }
  if (!flatProjection()) {
    return globeEntityAt(point).has_value();
  }
  return markers_->markerAt(point) || deviceLinks_->markerAt(point) ||
         deviceLinks_->linkAt(point, *markers_) || pipes_->pipeAt(point, *markers_);
}

bool MapCanvasEntities::isMarkerAt(const QPointF& point) const {
  return !interactionBlocked() && (markers_->markerAt(point) || deviceLinks_->markerAt(point));
}

bool MapCanvasEntities::isDeviceLinkAt(const QPointF& point) const {
  return !interactionBlocked() && deviceLinks_->linkAt(point, *markers_).has_value();
}

bool MapCanvasEntities::isPipeAt(const QPointF& point) const {
  return !interactionBlocked() && pipes_->pipeAt(point, *markers_).has_value();
}

// With Shift the signal carries what is left after the toggle, so removing the last selected
// entity emits false. Without Shift it is always true. An unknown UUID changes nothing and emits
// nothing.
void MapCanvasEntities::selectMarker(const QUuid& uuid) {
  const auto marker = markerByUuid(uuid);
  if (!marker) {
    return;
  }
  if (shiftHeld()) {
    selection_->toggleMarker(*marker);
    emit signalEntityMarkerSelected(selection_->hasSelection());
  } else {
    selection_->replaceWithMarker(*marker);
    emit signalEntityMarkerSelected(true);
    if (hydraulicData_ != nullptr) {
      hydraulicData_->setSelectedUuid(marker->reference.kind, uuid);
    }
  }
  updateCanvas();
}

bool MapCanvasEntities::selectMarkerAt(const QPointF& point) {
  if (interactionBlocked()) {
    return false;
  }
  auto hit = markers_->markerAt(point);
  if (!hit) {
    hit = deviceLinks_->markerAt(point);
  }
  if (!hit) {
    return false;
  }
  selectMarker(hit->uuid);
  return true;
}

bool MapCanvasEntities::selectDeviceLinkAt(const QPointF& point) {
  if (interactionBlocked()) {
    return false;
  }
  const auto hit = deviceLinks_->linkAt(point, *markers_);
  if (!hit) {
    return false;
  }
  selectMarker(hit->uuid);
  return true;
}

void MapCanvasEntities::selectPipe(const QUuid& uuid) {
  // A refused replacement ends here, before the signal, the data and the repaint.
  if (!selection_->replaceWithPipe(uuid)) {
    return;
  }
  emit signalEntityMarkerSelected(true);
  if (hydraulicData_ != nullptr) {
    hydraulicData_->setSelectedUuid(InfrastructureEntity::Pipe, uuid);
  }
  updateCanvas();
}

bool MapCanvasEntities::selectPipeAt(const QPointF& point) {
  if (interactionBlocked()) {
    return false;
  }
  const auto pipe = pipes_->pipeAt(point, *markers_);
  if (!pipe) {
    return false;
  }
  if (shiftHeld()) {
    selection_->togglePipe(pipe->uuid);
    // Unlike selectPipe, a refused replacement here still repaints and returns true, because the
    // result tells whether a pipe was hit, not whether the selection changed.
    emit signalEntityMarkerSelected(selection_->hasSelection());
  } else if (selection_->replaceWithPipe(pipe->uuid)) {
    emit signalEntityMarkerSelected(true);
    if (hydraulicData_ != nullptr) {
      hydraulicData_->setSelectedUuid(InfrastructureEntity::Pipe, pipe->uuid);
    }
  }
  updateCanvas();
  return true;
}

void MapCanvasEntities::onRectangleSelect(QRect rect, RectangleSelectMode mode) {
  // Copies taken before the call, so that the comparison below can tell whether the rectangle
  // changed anything. QList compares element by element, so the same UUIDs in another order count
  // as a change. An unchanged selection causes neither signal nor repaint.
  const QList<QUuid> markersBefore = selection_->selectedMarkerUuids();
  const QList<QUuid> pipesBefore = pipes_->selectedPipeUuids();
  selection_->selectInRectangle(rect, markers_->markers(), deviceLinks_->markers(),
                                mode == RectangleSelectMode::Replace);
  if (selection_->selectedMarkerUuids() == markersBefore && pipes_->selectedPipeUuids() == pipesBefore) {
    return;
  }
  emit signalEntityMarkerSelected(selection_->hasSelection());
  updateCanvas();
}

std::optional<QUuid> MapCanvasEntities::selectedDemandPointUuid() const {
  // Besides requiring a single marker, this check protects first(), which must not be called on an
  // empty list.
  if (selection_->selectedMarkerCount() != 1) {
    return std::nullopt;
  }
  const QUuid uuid = selection_->selectedMarkerUuids().first();
  const auto marker = markerByUuid(uuid);
  if (!marker || marker->reference.kind != InfrastructureEntity::DemandPoint) {
    return std::nullopt;
  }
  return uuid;
}

}  // namespace velto::map
