/*
 * Ties demand points to a junction or to a place on a pipe, slides that place along the pipe, and
 * turns it into a real junction. Two exclusive modes, selection and move, share the attachment
 * fields: starting a mode sets them, pointer moves refresh the preview, and a right-click writes
 * the hit to the hydraulic model and ends the mode. Outside both modes, a right-click on an
 * attachment handle opens a menu that leads to these modes, to the conversion or to detaching.
 */
#include <velto/app/live_ui_text.h>
#include <velto/map/geo_metric_projection.h>
#include <velto/map/map_canvas_entities.h>
#include <velto/map/map_model.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

namespace velto::map {

namespace {

using AttachmentType = model::HydraulicDemandPointAttachmentType;

// The context must stay the same as in the QT_TRANSLATE_NOOP marks below, otherwise the lookup
// fails and the source text is shown.
QString attachmentText(const char* source) {
  return QCoreApplication::translate("LiveUiText", source);
}

// Answers false for an empty optional too, so callers may dereference the demand point once this
// has returned true.
bool attachedToPipe(const std::optional<model::HydraulicDemandPoint>& demandPoint) {
  return demandPoint && demandPoint->attachment.type == AttachmentType::Pipe;
}

}  // namespace

void MapCanvasEntities::startDemandPointAttachmentSelection(const QUuid& uuid) {
  if (hydraulicData_ == nullptr || !hydraulicData_->demandPoint(uuid)) {
    return;
  }
  // Ends whatever interaction is running before the fields of the new mode are set, so that two
  // modes do not overlap.
  stopEntityPositioning();
  attachmentDemandPointUuid_ = uuid;
  attachmentSelectionActive_ = true;
  attachmentMoveActive_ = false;
  attachmentPreviewValid_ = false;
  selectMarker(uuid);
  updateCanvas();
}

void MapCanvasEntities::startDemandPointAttachmentMove(const QUuid& uuid) {
  if (hydraulicData_ == nullptr) {
    return;
  }
  const auto demandPoint = hydraulicData_->demandPoint(uuid);
  if (!attachedToPipe(demandPoint)) {
    return;
  }
  stopEntityPositioning();
  attachmentDemandPointUuid_ = uuid;
  attachmentMoveActive_ = true;
  attachmentSelectionActive_ = false;
  // The preview starts at the present attachment, so it can be drawn before the pointer moves. If
  // no coordinate can be found, the flag stays false and the default coordinate is only a filler.
  const auto start = demandPointAttachmentCoordinate(*demandPoint);
  attachmentPreviewValid_ = start.has_value();
  attachmentPreviewCoordinate_ = start.value_or(model::CoordinateWGS84{});
  selectMarker(uuid);
  updateCanvas();
}

// Consumes every pointer move while a mode is active. Move mode keeps the preview on the pipe the
// point is already attached to. Selection mode tries a junction, then a pipe, then the bare map
// position, the first two in the same order as the right-click handler, so the preview shows where
// a click would attach.
bool MapCanvasEntities::floatAttachmentPreview(const QPointF& point) {
  if (attachmentMoveActive_) {
    const auto demandPoint =
        hydraulicData_ != nullptr ? hydraulicData_->demandPoint(attachmentDemandPointUuid_) : std::nullopt;
    // The demand point can lose its pipe while the mode is running; the mode then ends instead of
    // previewing on a pipe that no longer applies.
    if (!attachedToPipe(demandPoint)) {
      clearAttachmentState();
    } else {
      const auto hit = pipes_->nearestPositionOnPipe(demandPoint->attachment.pipe_uuid, point, *markers_);
      attachmentPreviewValid_ = hit.isValid();
      if (attachmentPreviewValid_) {
        attachmentPreviewCoordinate_ = hit.coordinate;
      }
    }
    updateCanvas();
    return true;
  }
  attachmentPreviewValid_ = false;
  if (const auto junction = attachmentJunctionAt(point)) {
    if (const MapEntityMarker* marker = markers_->findMarker(junction->uuid)) {
      attachmentPreviewCoordinate_ = marker->coordinate;
      attachmentPreviewValid_ = true;
    }
  }
  if (!attachmentPreviewValid_) {
    const auto hit = demandAttachmentPipeHit(point);
    if (hit.isValid()) {
      attachmentPreviewCoordinate_ = hit.coordinate;
      attachmentPreviewValid_ = true;
    }
  }
  // This last choice only lets the preview follow the pointer. A right-click here finds neither
  // junction nor pipe and attaches nothing.
  if (!attachmentPreviewValid_ && mapModel_ != nullptr && !canvasSize().isEmpty()) {
    if (const auto coordinate = coordinateAt(point)) {
      attachmentPreviewCoordinate_ = *coordinate;
      attachmentPreviewValid_ = true;
    }
  }
  updateCanvas();
  return true;
}

std::optional<InfrastructureEntityReference> MapCanvasEntities::attachmentJunctionAt(
    const QPointF& point) const {
  if (projection_ == nullptr || !canvasWidget_) {
    return std::nullopt;
  }
  const auto hit = flatProjection() ? markers_->markerAt(point) : projection_->hitEntity(point, canvasSize());
  if (!hit || hit->kind != InfrastructureEntity::Junction) {
    return std::nullopt;
  }
  // The hit alone is not enough: the canvas must also hold a marker for this uuid, and that marker
  // must be a junction.
  const auto marker = markerByUuid(hit->uuid);
  if (!marker || marker->reference.kind != InfrastructureEntity::Junction) {
    return std::nullopt;
  }
  return hit;
}

// The screen search comes first. On the globe, a miss is followed by the projection's own picking,
// which names only the pipe; the position along it is then found with nearestPositionOnPipe. With
// no pipe at all, the invalid first hit is returned, so callers must check isValid.
MapCanvasPipes::PipePositionHit MapCanvasEntities::demandAttachmentPipeHit(const QPointF& point) const {
  const auto hit = pipes_->pipePositionAt(point, *markers_);
  if (hit.isValid() || flatProjection() || !canvasWidget_) {
    return hit;
  }
  const auto entity = projection_->hitEntity(point, canvasSize());
  if (entity && entity->kind == InfrastructureEntity::Pipe) {
    return pipes_->nearestPositionOnPipe(entity->uuid, point, *markers_);
  }
  return hit;
}

// Returns true when the click was used. In either mode the click ends the mode, even if it hits
// nothing, and the model is then left as it was.
bool MapCanvasEntities::handleDemandPointAttachmentRightClick(const QPointF& point,
                                                              const QPoint& globalPosition) {
  if (hydraulicData_ == nullptr) {
    return false;
  }
  // A copy, because the uuid is still needed after clearAttachmentState.
  const QUuid demandPointUuid = attachmentDemandPointUuid_;
  if (attachmentMoveActive_) {
    const auto demandPoint = hydraulicData_->demandPoint(demandPointUuid);
    if (attachedToPipe(demandPoint)) {
      const auto hit = pipes_->nearestPositionOnPipe(demandPoint->attachment.pipe_uuid, point, *markers_);
      if (hit.isValid()) {
        hydraulicData_->attachDemandPointToPipe(demandPointUuid, hit.pipeUuid, hit.position);
      }
    }
    clearAttachmentState();
    updateCanvas();
    return true;
  }
  if (attachmentSelectionActive_) {
    bool committed = false;
    if (const auto junction = attachmentJunctionAt(point)) {
      hydraulicData_->attachDemandPointToJunction(demandPointUuid, junction->uuid);
      committed = true;
    } else if (const auto hit = demandAttachmentPipeHit(point); hit.isValid()) {
      hydraulicData_->attachDemandPointToPipe(demandPointUuid, hit.pipeUuid, hit.position);
      committed = true;
    }
    clearAttachmentState();
    if (committed) {
      selectMarker(demandPointUuid);
    }
    updateCanvas();
    return true;
  }
  QUuid handle;
  if (!demandPointAttachmentHandleAt(point, &handle)) {
    return false;
  }
  selectMarker(handle);
  updateCanvas();
  showDemandPointAttachmentContextMenu(handle, globalPosition);
  return true;
}

// Finds the attachment handle under the pointer. A selected demand point wins whenever its handle
// is in reach, even if another is nearer: with the selected one 11 pixels away and another 2
// pixels away, the selected one is returned. This keeps overlapping handles reachable by
// selection.
bool MapCanvasEntities::demandPointAttachmentHandleAt(const QPointF& point, QUuid* uuid) const {
  if (hydraulicData_ == nullptr || mapModel_ == nullptr || canvasSize().isEmpty()) {
    return false;
  }
  // Squared, so that no root is needed; the reach is 12 pixels. An offset of (12, 0) gives 144 and
  // counts, (9, 8) gives 145 and does not.
  constexpr double kHandleRadiusSquared = 144.0;
  const auto handleDistance = [&](const model::HydraulicDemandPoint& demandPoint) -> std::optional<double> {
    if (demandPoint.attachment.type == AttachmentType::Unattached) {
      return std::nullopt;
    }
    const auto coordinate = demandPointAttachmentCoordinate(demandPoint);
    const auto screen = coordinate ? screenAt(*coordinate) : std::nullopt;
    if (!screen) {
      return std::nullopt;
    }
    const double dx = screen->x() - point.x();
    const double dy = screen->y() - point.y();
    const double squared = dx * dx + dy * dy;
    // Written as a negated comparison so that a NaN distance is turned away as well.
    if (!(squared <= kHandleRadiusSquared)) {
      return std::nullopt;
    }
    return squared;
  };
  const auto& demandPoints = hydraulicData_->networkHydraulic().demand_points;
  const auto selected = selectedDemandPointUuid();
  QUuid winner;
  if (selected) {
    for (const auto& demandPoint : demandPoints) {
      if (demandPoint.uuid == *selected && handleDistance(demandPoint)) {
        winner = demandPoint.uuid;
        break;
      }
    }
  }
  if (winner.isNull()) {
    // Starting at the limit together with the <= below lets a handle exactly 12 pixels away still
    // win.
    double best = kHandleRadiusSquared;
    for (const auto& demandPoint : demandPoints) {
      // The selected point has already failed the distance test above, so measuring it again would
      // gain nothing.
      if (selected && demandPoint.uuid == *selected) {
        continue;
      }
      const auto distance = handleDistance(demandPoint);
      // Ties go to the later demand point.
      if (distance && *distance <= best) {
        best = *distance;
        winner = demandPoint.uuid;
      }
    }
  }
  if (winner.isNull()) {
    return false;
  }
  if (uuid != nullptr) {
    *uuid = winner;
  }
  return true;
}

void MapCanvasEntities::showDemandPointAttachmentContextMenu(const QUuid& uuid,
                                                             const QPoint& globalPosition) {
  if (hydraulicData_ == nullptr) {
    return;
  }
  const auto demandPoint = hydraulicData_->demandPoint(uuid);
  if (!demandPoint || demandPoint->attachment.type == AttachmentType::Unattached) {
    return;
  }
  // popup returns at once, so the menu lives on the heap and deletes itself on closing. The slots
  // run later, which is why they capture the uuid by value and the code they reach looks up its
  // data again.
  auto* menu = new QMenu(canvasWidget_.data());
  menu->setAttribute(Qt::WA_DeleteOnClose);
  QList<std::pair<QAction*, const char*>> texts;
  const auto add = [&](const char* text, auto slot) {
    QAction* action = menu->addAction(QString());
    texts.append({action, text});
    connect(action, &QAction::triggered, this, slot);
  };
  if (demandPoint->attachment.type == AttachmentType::Pipe) {
    add(QT_TRANSLATE_NOOP("LiveUiText", "Move attachment"),
        [this, uuid] { startDemandPointAttachmentMove(uuid); });
    add(QT_TRANSLATE_NOOP("LiveUiText", "Convert to junction"), [this, uuid] {
      confirm(QT_TRANSLATE_NOOP("LiveUiText", "Convert demand-point attachment"),
              QT_TRANSLATE_NOOP("LiveUiText", "Do you really want to convert this attachment to a junction?"),
              [this, uuid] { convertDemandPointAttachmentToJunction(uuid); });
    });
  }
  add(QT_TRANSLATE_NOOP("LiveUiText", "Reattach"),
      [this, uuid] { startDemandPointAttachmentSelection(uuid); });
  add(QT_TRANSLATE_NOOP("LiveUiText", "Detach"), [this, uuid] {
    if (hydraulicData_ != nullptr) {
      hydraulicData_->clearDemandPointAttachment(uuid);
    }
    updateCanvas();
  });
  // One binding serves the whole menu. The list is captured by value because the local one is gone
  // when the texts are set again; the actions in it belong to the menu.
  velto::app::LiveUiText::bind(menu, [texts] {
    for (const auto& [action, text] : texts) {
      action->setText(attachmentText(text));
    }
  });
  menu->popup(globalPosition);
}

// Puts a junction at the attachment and moves the demand point onto it. An end of the pipe needs
// no split; elsewhere an existing vertex is reused or a new one inserted, and the pipe is split
// there. If the split fails, an inserted vertex is taken out again.
void MapCanvasEntities::convertDemandPointAttachmentToJunction(const QUuid& uuid) {
  if (hydraulicData_ == nullptr) {
    return;
  }
  const auto demandPoint = hydraulicData_->demandPoint(uuid);
  if (!attachedToPipe(demandPoint)) {
    return;
  }
  const QUuid pipe = demandPoint->attachment.pipe_uuid;
  const auto geometry = pipes_->geometryByUuid(pipe);
  const auto point = demandPointAttachmentCoordinate(*demandPoint);
  if (!geometry || !point) {
    return;
  }
  const double position = demandPoint->attachment.pipe_position;
  // Only a junction can take over the attachment. If the pipe ends at a reservoir or a tank, the
  // demand point keeps its pipe attachment.
  const auto attachAtEnd = [&](const InfrastructureEntityReference& node) {
    const MapEntityMarker* marker = markers_->findMarker(node.uuid);
    if (marker != nullptr && marker->reference.kind == InfrastructureEntity::Junction) {
      hydraulicData_->attachDemandPointToJunction(uuid, node.uuid);
    }
    updateCanvas();
  };
  // The position is a fraction of the pipe, 0 at the start node and 1 at the end node. The tiny
  // margin catches rounding, so 1e-13 still counts as the start and no zero-length piece is split
  // off.
  if (position <= 1e-12) {
    attachAtEnd(geometry->startNode);
    return;
  }
  if (position >= 0.999999999999) {
    attachAtEnd(geometry->endNode);
    return;
  }
  const auto screen = screenAt(*point);
  if (!screen) {
    return;
  }
  const auto hit = pipes_->nearestPositionOnPipe(pipe, *screen, *markers_);
  if (!hit.isValid()) {
    return;
  }
  int index = -1;
  bool inserted = false;
  const auto vertex = pipes_->pipeVertexAt(*screen);
  if (vertex.isValid() && vertex.pipeUuid == pipe) {
    const auto existing = pipes_->pipeVertexCoordinate(pipe, vertex.vertexIndex);
    // A vertex less than a millimetre away is the same place. Reusing it avoids two vertices on
    // one spot.
    if (existing && GeoMetricProjection::distanceMeters(*existing, *point) < 0.001) {
      index = vertex.vertexIndex;
    }
  }
  if (index < 0) {
    // The segment index serves as the insert position and then as the index of the new vertex. On
    // a pipe with vertices A and B, a hit between them is segment 1, and the list becomes A, new,
    // B.
    index = hit.segmentIndex;
    const QList<model::CoordinateWGS84> before = pipes_->intermediateVertices(pipe);
    if (!pipes_->addPipeVertex(pipe, index, *point)) {
      return;
    }
    // The canvas was changed first, so when the model refuses the list, the old vertices go back
    // to the canvas.
    if (!hydraulicData_->setPipeVertices(pipe, pipes_->intermediateVertices(pipe))) {
      pipes_->setIntermediateVertices(pipe, before);
      return;
    }
    inserted = true;
  }
  const QUuid junction = convertPipeVertexToJunctionInternal(pipe, index);
  if (!junction.isNull()) {
    hydraulicData_->attachDemandPointToJunction(uuid, junction);
    // The conversion has selected the new junction; this gives the selection back to the demand
    // point.
    selectMarker(uuid);
    updateCanvas();
  } else if (inserted) {
    deletePipeVertex(pipe, index);
  }
}

}  // namespace velto::map
