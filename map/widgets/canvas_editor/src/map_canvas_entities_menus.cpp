/*
 * Builds the context menus for markers and carries out what they offer: moving, attaching,
 * deleting and editing pipe vertices. Menus and confirmation boxes do not block, so each action
 * runs later through a slot that holds uuids rather than pointers to entities. Deletions go to the
 * hydraulic model first and reach the canvas only if the model agrees, while vertex edits change
 * the canvas first and are taken back if the model refuses. Splitting a pipe touches both sides in
 * steps and undoes them in reverse order on failure.
 */
#include <velto/app/live_ui_text.h>
#include <velto/map/map_canvas_entities.h>

#include <QAction>
#include <QCoreApplication>
#include <QMenu>
#include <QMessageBox>

namespace velto::map {

namespace {

// Translates at the time of the call. The literals are only marked by QT_TRANSLATE_NOOP, so the
// same pointer can be translated again after a language change.
QString liveText(const char* source) {
  return QCoreApplication::translate("LiveUiText", source);
}

// An action whose text follows language changes.
QAction* addLiveAction(QMenu* menu, const char* source) {
  QAction* action = menu->addAction(QString());
  velto::app::LiveUiText::bind(menu, [action, source] { action->setText(liveText(source)); });
  return action;
}

}  // namespace

// Returns false when no menu was opened, so the caller can try something else at this point.
bool MapCanvasEntities::showMarkerContextMenuAt(const QPointF& point, const QPoint& globalPosition) {
  if (interactionBlocked()) {
    return false;
  }
  std::optional<InfrastructureEntityReference> hit;
  if (flatProjection()) {
    hit = markers_->markerAt(point);
    // On the flat map pumps and valves are kept apart from the other markers, so they are searched
    // second and lose to a node marker on the same spot.
    if (!hit) {
      hit = deviceLinks_->markerAt(point);
    }
  } else if (canvasWidget_) {
    hit = projection_->hitEntity(point, canvasSize());
    // Pumps, valves and pipes have no marker menu on the globe.
    if (hit && !isNodeEntity(hit->kind) && hit->kind != InfrastructureEntity::DemandPoint) {
      hit.reset();
    }
  }
  // The picked entity must also have a marker, since the menu reads its kind from there.
  if (!hit || !markerByUuid(hit->uuid)) {
    return false;
  }
  showMarkerContextMenu(hit->uuid, globalPosition, point);
  return true;
}

// The point of the right-click is handed on to the move actions, because by the time one is chosen
// the cursor rests on the menu item and not on the entity.
void MapCanvasEntities::showMarkerContextMenu(const QUuid& uuid, const QPoint& globalPosition,
                                              const QPointF& point) {
  const auto marker = markerByUuid(uuid);
  if (!marker) {
    return;
  }
  const bool demandPoint = marker->reference.kind == InfrastructureEntity::DemandPoint;
  bool attached = false;
  bool pipeAttached = false;
  // Without a model the demand point is treated as unattached, and the menu offers only to attach
  // it.
  if (demandPoint && hydraulicData_ != nullptr) {
    if (const auto record = hydraulicData_->demandPoint(uuid)) {
      using Type = model::HydraulicDemandPointAttachmentType;
      attached = record->attachment.type != Type::Unattached;
      pipeAttached = record->attachment.type == Type::Pipe;
    }
  }
  // The wider menu appears only if the clicked marker belongs to the selection. A right-click on
  // an unselected marker gets the single menu even while several others are selected.
  const bool severalSelected = selection_->isMarkerSelected(uuid) && selection_->selectedMarkerCount() > 1;
  auto* menu = new QMenu(canvasWidget_.data());
  menu->setAttribute(Qt::WA_DeleteOnClose);
  const auto onTriggered = [this](QAction* action, auto slot) {
    connect(action, &QAction::triggered, this, slot);
  };
  if (severalSelected) {
    onTriggered(addLiveAction(menu, QT_TRANSLATE_NOOP("LiveUiText", "Move this entity")),
                [this, uuid, point] { startMarkerMove(uuid, point); });
    onTriggered(addLiveAction(menu, QT_TRANSLATE_NOOP("LiveUiText", "Move selected entities")),
                [this, uuid, point] { startSelectedMarkerMove(uuid, point); });
    menu->addSeparator();
    onTriggered(addLiveAction(menu, QT_TRANSLATE_NOOP("LiveUiText", "Delete this entity")), [this, uuid] {
      confirm(QT_TRANSLATE_NOOP("LiveUiText", "Delete entity"),
              QT_TRANSLATE_NOOP("LiveUiText", "Do you really want to delete this entity?"), [this, uuid] {
                deleteMarker(uuid);
                updateCanvas();
              });
    });
    onTriggered(addLiveAction(menu, QT_TRANSLATE_NOOP("LiveUiText", "Delete selected entities")), [this] {
      confirm(QT_TRANSLATE_NOOP("LiveUiText", "Delete selected entities"),
              QT_TRANSLATE_NOOP("LiveUiText", "Do you really want to delete all selected entities?"),
              [this] { onMarkerSelectedDeleteRequested(); });
    });
  } else {
    onTriggered(addLiveAction(menu, QT_TRANSLATE_NOOP("LiveUiText", "Move")),
                [this, uuid, point] { startMarkerMove(uuid, point); });
    if (demandPoint) {
      menu->addSeparator();
      const char* attach = attached ? QT_TRANSLATE_NOOP("LiveUiText", "Reattach to network")
                                    : QT_TRANSLATE_NOOP("LiveUiText", "Attach to network");
      onTriggered(addLiveAction(menu, attach), [this, uuid] { startDemandPointAttachmentSelection(uuid); });
      // Sliding and converting need a place on a pipe; a point attached to a junction can only be
      // reattached or detached.
      if (pipeAttached) {
        onTriggered(addLiveAction(menu, QT_TRANSLATE_NOOP("LiveUiText", "Move attachment")),
                    [this, uuid] { startDemandPointAttachmentMove(uuid); });
        onTriggered(addLiveAction(menu, QT_TRANSLATE_NOOP("LiveUiText", "Convert attachment to junction")),
                    [this, uuid] {
                      confirm(
                          QT_TRANSLATE_NOOP("LiveUiText", "Convert demand-point attachment"),
                          QT_TRANSLATE_NOOP("LiveUiText",
                                            "Do you really want to convert this attachment to a junction?"),
                          [this, uuid] { convertDemandPointAttachmentToJunction(uuid); });
                    });
      }
      if (attached) {
        onTriggered(addLiveAction(menu, QT_TRANSLATE_NOOP("LiveUiText", "Detach from network")),
                    [this, uuid] {
                      if (hydraulicData_ != nullptr) {
                        hydraulicData_->clearDemandPointAttachment(uuid);
                      }
                      updateCanvas();
                    });
      }
    }
    menu->addSeparator();
    onTriggered(addLiveAction(menu, QT_TRANSLATE_NOOP("LiveUiText", "Delete")), [this, uuid] {
      confirm(QT_TRANSLATE_NOOP("LiveUiText", "Delete entity"),
              QT_TRANSLATE_NOOP("LiveUiText", "Do you really want to delete this entity?"), [this, uuid] {
                deleteMarker(uuid);
                updateCanvas();
              });
    });
  }
  menu->popup(globalPosition);
}

// Asks a yes-or-no question without blocking and calls onYes later, if at all. Callers must
// therefore capture by value. Both texts are kept as bare pointers for later translation, so they
// have to be string literals or live at least as long as the box.
void MapCanvasEntities::confirm(const char* title, const char* text, std::function<void()> onYes) {
  auto* box = new QMessageBox(canvasWidget_.data());
  box->setIcon(QMessageBox::Question);
  box->setStandardButtons(QMessageBox::Yes | QMessageBox::No);
  // Enter and Escape both answer No, so a deletion takes a deliberate choice.
  box->setDefaultButton(QMessageBox::No);
  box->setEscapeButton(QMessageBox::No);
  box->setAttribute(Qt::WA_DeleteOnClose);
  velto::app::LiveUiText::bind(box, [box, title, text] {
    box->setWindowTitle(liveText(title));
    box->setText(liveText(text));
  });
  connect(box, &QMessageBox::finished, this, [box, onYes = std::move(onYes)] {
    // Compares with the button itself, so closing the box in any other way counts as No.
    if (box->clickedButton() == box->button(QMessageBox::Yes)) {
      onYes();
    }
  });
  box->open();
}

bool MapCanvasEntities::showPipeContextMenuAt(const QPointF& point, const QPoint& globalPosition) {
  if (interactionBlocked()) {
    return false;
  }
  return pipes_->showContextMenuAt(point, globalPosition, *markers_);
}

// Deletes one entity from model and canvas. The canvas is cleaned up only after the model has
// agreed, so a refused deletion leaves the marker and its links in view. It clears the whole
// selection, so anyone deleting several must copy the list beforehand.
void MapCanvasEntities::deleteMarker(const QUuid& uuid) {
  const auto marker = markerByUuid(uuid);
  if (!marker) {
    return;
  }
  // An entity that is being placed or moved must be let go first, or the placement would go on
  // with a uuid that no longer exists.
  if (placement_->floatingUuid() == uuid) {
    stopEntityPositioning();
  }
  if (hydraulicData_ == nullptr) {
    return;
  }
  bool deleted = false;
  switch (marker->reference.kind) {
    case InfrastructureEntity::DemandPoint:
      // An attachment mode for this demand point would otherwise continue after the point is gone.
      if (attachmentDemandPointUuid_ == uuid) {
        clearAttachmentState();
      }
      deleted = hydraulicData_->deleteDemandPoint(uuid);
      break;
    case InfrastructureEntity::Junction:
      deleted = hydraulicData_->deleteJunction(uuid);
      break;
    case InfrastructureEntity::Reservoir:
      deleted = hydraulicData_->deleteReservoir(uuid);
      break;
    case InfrastructureEntity::Tank:
      deleted = hydraulicData_->deleteTank(uuid);
      break;
    case InfrastructureEntity::Pump:
      deleted = hydraulicData_->deletePump(uuid);
      break;
    case InfrastructureEntity::Valve:
      deleted = hydraulicData_->deleteValve(uuid);
      break;
    // Kinds without a case here, pipes among them, leave deleted false and change nothing.
    default:
      break;
  }
  if (!deleted) {
    return;
  }
  selection_->clear();
  // A link being drawn may refer to this node as its target or as its start. Both references are
  // dropped, so the next click cannot connect to a deleted node.
  if (placement_->connectionTargetUuid() == uuid) {
    placement_->clearConnectionTarget();
  }
  if (pipes_->startNodeUuid() == uuid) {
    pipes_->clearPlacement();
  }
  // Links that hung on the entity leave the canvas as well. For a junction with two pipes, both
  // disappear together with it.
  deviceLinks_->removeConnectedToUuid(uuid);
  pipes_->removeConnectedToUuid(uuid);
  // The reference longitude is worked out again only when a marker really went.
  if (markers_->removeMarker(uuid)) {
    recalculateWrapReferenceLongitude();
  }
}

void MapCanvasEntities::onMarkerSelectedDeleteRequested() {
  // Both lists are copied before the first deletion, because deleteMarker clears the selection and
  // the loops would lose their remaining entries.
  const QList<QUuid> markerUuids = selection_->selectedMarkerUuids();
  const QList<QUuid> pipeUuids = pipes_->selectedPipeUuids();
  for (const QUuid& uuid : markerUuids) {
    deleteMarker(uuid);
  }
  for (const QUuid& pipe : pipeUuids) {
    if (hydraulicData_ != nullptr) {
      // A pipe that went with one of its nodes simply answers false.
      hydraulicData_->deletePipe(pipe);
    }
    // Runs whatever the model answered, so a pipe already deleted with its node cannot stay on the
    // canvas.
    pipes_->removePipe(pipe);
  }
  selection_->clear();
  updateCanvas();
  emit signalEntityMarkerSelected(false);
}

// Touches the model only and leaves canvas and selection alone. A null uuid or a kind that is no
// node gives false.
bool MapCanvasEntities::deleteHydraulicNode(const InfrastructureEntityReference& reference) {
  if (hydraulicData_ == nullptr || reference.uuid.isNull()) {
    return false;
  }
  switch (reference.kind) {
    case InfrastructureEntity::Junction:
      return hydraulicData_->deleteJunction(reference.uuid);
    case InfrastructureEntity::Reservoir:
      return hydraulicData_->deleteReservoir(reference.uuid);
    case InfrastructureEntity::Tank:
      return hydraulicData_->deleteTank(reference.uuid);
    default:
      return false;
  }
}

// The counterpart for links, also without any canvas work. The anchor methods use it to take back
// a link that the canvas would not accept.
bool MapCanvasEntities::deleteHydraulicLink(const InfrastructureEntityReference& reference) {
  if (hydraulicData_ == nullptr || reference.uuid.isNull()) {
    return false;
  }
  switch (reference.kind) {
    case InfrastructureEntity::Pipe:
      return hydraulicData_->deletePipe(reference.uuid);
    case InfrastructureEntity::Pump:
      return hydraulicData_->deletePump(reference.uuid);
    case InfrastructureEntity::Valve:
      return hydraulicData_->deleteValve(reference.uuid);
    default:
      return false;
  }
}

// Expects the canvas to be changed already and the list from before that change. With A, B before
// and A, C, B on the canvas, a refusal by the model brings back A, B.
void MapCanvasEntities::replaceVertices(const QUuid& pipeUuid, const QList<model::CoordinateWGS84>& before) {
  // The canvas already shows the new list; the model gets it or the canvas goes back.
  if (hydraulicData_ == nullptr ||
      !hydraulicData_->setPipeVertices(pipeUuid, pipes_->intermediateVertices(pipeUuid))) {
    pipes_->setIntermediateVertices(pipeUuid, before);
  }
}

void MapCanvasEntities::addPipeVertex(const QUuid& pipeUuid, int insertIndex,
                                      const model::CoordinateWGS84& coordinate) {
  // Has to be read before the canvas changes, since afterwards the old list is gone.
  const QList<model::CoordinateWGS84> before = pipes_->intermediateVertices(pipeUuid);
  if (pipes_->addPipeVertex(pipeUuid, insertIndex, coordinate)) {
    replaceVertices(pipeUuid, before);
  }
}

void MapCanvasEntities::deletePipeVertex(const QUuid& pipeUuid, int vertexIndex) {
  const QList<model::CoordinateWGS84> before = pipes_->intermediateVertices(pipeUuid);
  if (pipes_->deletePipeVertex(pipeUuid, vertexIndex)) {
    replaceVertices(pipeUuid, before);
  }
}

// Turns a vertex into a junction and splits the pipe there. The order is junction, marker, split
// in the model, split on the canvas. Returns the new junction's uuid, or a null uuid once
// everything done so far has been undone.
QUuid MapCanvasEntities::convertPipeVertexToJunctionInternal(const QUuid& pipeUuid, int vertexIndex) {
  // Read first, while the index still refers to the unsplit pipe. An index without a vertex ends
  // here, before anything has been created.
  const auto coordinate = pipes_->pipeVertexCoordinate(pipeUuid, vertexIndex);
  if (!coordinate) {
    return {};
  }
  const QUuid junction = createHydraulicPointEntity(InfrastructureEntity::Junction, *coordinate);
  // Creation can fail on the globe for lack of terrain. Nothing has been added by then, so there
  // is nothing to undo.
  if (junction.isNull() || hydraulicData_ == nullptr) {
    return {};
  }
  const InfrastructureEntityReference junctionReference{InfrastructureEntity::Junction, junction};
  const MapEntityMarker marker = markers_->addMarker(
      junctionReference, *coordinate, markers_->pixmapPathForEntity(InfrastructureEntity::Junction),
      markers_->entityWidth());
  const QUuid newPipe = hydraulicData_->splitPipeAtVertex(pipeUuid, vertexIndex, junction);
  if (!newPipe.isNull()) {
    if (pipes_->splitPipeAtVertex(pipeUuid, vertexIndex, junctionReference,
                                  {InfrastructureEntity::Pipe, newPipe})) {
      selection_->replaceWithMarker(marker);
      emit signalEntityMarkerSelected(true);
      recalculateWrapReferenceLongitude();
      updateCanvas();
      return junction;
    }
    // The model was split but the canvas was not. The pipe is joined again before the junction is
    // deleted below, because until then both halves still end at it.
    hydraulicData_->undoPipeSplit(pipeUuid, newPipe, junction);
  }
  markers_->removeMarker(junction);
  hydraulicData_->deleteJunction(junction);
  return {};
}

void MapCanvasEntities::convertPipeVertexToJunction(const QUuid& pipeUuid, int vertexIndex) {
  convertPipeVertexToJunctionInternal(pipeUuid, vertexIndex);
}

}  // namespace velto::map
