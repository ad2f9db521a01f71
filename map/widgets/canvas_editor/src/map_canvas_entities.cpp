/*
 * Keeps the canvas collections of point markers, device links and pipes in step with the hydraulic
 * data, in both directions. Loading a network rebuilds the collections, and later change signals
 * move single items. Edits made on the canvas go back as one geometry batch, during which a flag
 * makes the change handlers ignore the signals that the edit itself causes. The collections share
 * one projection and one wrap reference longitude, both of which are replaced through setters here
 * that pass them on. Visible changes raise a revision number before a repaint is requested.
 */
#include <velto/map/geo_web_mercator.h>
#include <velto/map/map_canvas_entities.h>
#include <velto/map/map_canvas_widget.h>
#include <velto/map/map_model.h>

#include "map_canvas_entities_support.h"

#include <QtDebug>

#include <cmath>
#include <utility>

namespace velto::map {

namespace es = canvas_entities_support;

// Builds the parts, gives them a projection, connects the signals and then loads the network.
// Without hydraulic data it stops after the model connection and the canvas stays empty.
MapCanvasEntities::MapCanvasEntities(MapModel* model, app::HydraulicData* hydraulicData,
                                     QWidget* canvasWidget)
    : QObject(canvasWidget), mapModel_(model), hydraulicData_(hydraulicData), canvasWidget_(canvasWidget) {
  // The three collections come before the selection, which receives their pointers in its
  // constructor.
  markers_ = new MapCanvasMarkers(model, canvasWidget, &pixmapRenderer_, this);
  deviceLinks_ = new MapCanvasDeviceLinks(model, canvasWidget, &pixmapRenderer_, this);
  pipes_ = new MapCanvasPipes(model, canvasWidget, this);
  selection_ = new MapCanvasSelection(model, canvasWidget, markers_, deviceLinks_, pipes_, this);
  placement_ = new MapCanvasPlacement(canvasWidget, this);
  attachmentCache_ = std::make_unique<AttachmentCache>();

  projection_ = std::make_unique<MapCanvasFlatProjection>(model);
  // Ownership stays with projection_; the collections get a raw pointer, so a new projection has
  // to be handed to all three again.
  markers_->setProjection(projection_.get());
  deviceLinks_->setProjection(projection_.get());
  pipes_->setProjection(projection_.get());
  setWrapReferenceLongitude(model != nullptr ? model->centerLon() : 0.0);

  connect(pipes_, &MapCanvasPipes::pipeSelectionRequested, this, &MapCanvasEntities::selectPipe);
  connect(pipes_, &MapCanvasPipes::pipeVertexAddRequested, this, &MapCanvasEntities::addPipeVertex);
  connect(pipes_, &MapCanvasPipes::pipeVertexDeleteRequested, this, &MapCanvasEntities::deletePipeVertex);
  connect(pipes_, &MapCanvasPipes::pipeVertexMoveRequested, this, &MapCanvasEntities::startPipeVertexMove);
  connect(pipes_, &MapCanvasPipes::pipeVertexConversionRequested, this,
          &MapCanvasEntities::convertPipeVertexToJunction);
  connect(pipes_, &MapCanvasPipes::signalCanvasUpdateRequested, this, &MapCanvasEntities::repaintCanvas);
  connect(deviceLinks_, &MapCanvasDeviceLinks::signalCanvasUpdateRequested, this,
          &MapCanvasEntities::repaintCanvas);
  if (model != nullptr) {
    // The zoom can change in many small steps; updateMarkerScale compares widths first, so steps
    // that leave the width alone cost little.
    connect(model, &MapModel::view2dContinuousZoomChanged, this, [this] { updateMarkerScale(); });
  }
  if (hydraulicData_ == nullptr) {
    return;
  }
  using app::HydraulicData;
  connect(hydraulicData_, &HydraulicData::signalNetworkLoaded, this,
          [this] { loadNetwork(hydraulicData_->networkHydraulic()); });
  connect(hydraulicData_, &HydraulicData::signalNodeChanged, this, &MapCanvasEntities::onNodeChanged);
  connect(hydraulicData_, &HydraulicData::signalDemandPointChanged, this,
          &MapCanvasEntities::onDemandPointChanged);
  connect(hydraulicData_, &HydraulicData::signalDemandPointAttachmentSelectionRequested, this,
          [this](const QUuid& uuid) {
            applyExternalSelection(InfrastructureEntity::DemandPoint, uuid);
            startDemandPointAttachmentSelection(uuid);
          });
  connect(hydraulicData_, &HydraulicData::signalLinkChanged, this, &MapCanvasEntities::onLinkChanged);
  // New results reload nothing here; raising the revision and repainting is enough.
  connect(hydraulicData_, &HydraulicData::signalSimulationResultTimelineChanged, this,
          [this] { updateCanvas(); });
  connect(hydraulicData_, &HydraulicData::signalEntityLocateRequested, this,
          &MapCanvasEntities::onEntityLocateRequested);
  connect(hydraulicData_, &HydraulicData::signalSelectedTank, this,
          [this](const auto& record) { applyExternalSelection(InfrastructureEntity::Tank, record.uuid); });
  connect(hydraulicData_, &HydraulicData::signalSelectedReservoir, this, [this](const auto& record) {
    applyExternalSelection(InfrastructureEntity::Reservoir, record.uuid);
  });
  connect(hydraulicData_, &HydraulicData::signalSelectedJunction, this, [this](const auto& record) {
    applyExternalSelection(InfrastructureEntity::Junction, record.uuid);
  });
  connect(hydraulicData_, &HydraulicData::signalSelectedPipe, this,
          [this](const auto& record) { applyExternalSelection(InfrastructureEntity::Pipe, record.uuid); });
  connect(hydraulicData_, &HydraulicData::signalSelectedPump, this,
          [this](const auto& record) { applyExternalSelection(InfrastructureEntity::Pump, record.uuid); });
  connect(hydraulicData_, &HydraulicData::signalSelectedValve, this,
          [this](const auto& record) { applyExternalSelection(InfrastructureEntity::Valve, record.uuid); });
  connect(hydraulicData_, &HydraulicData::signalSelectedDemandPoint, this, [this](const auto& record) {
    applyExternalSelection(InfrastructureEntity::DemandPoint, record.uuid);
  });
  // The data may already hold a network whose load signal came before the connection above, so the
  // current one is loaded directly.
  loadNetwork(hydraulicData_->networkHydraulic());
}

// Left to QObject, the children would be deleted after the members of this class, projection_ and
// the pixmap renderer among them. Deleting a child by hand also takes it off its parent's list, so
// it is not deleted twice. The selection goes before the collections it points to.
MapCanvasEntities::~MapCanvasEntities() {
  // The collections hold the raw projection; they go first.
  delete placement_;
  delete selection_;
  delete pipes_;
  delete deviceLinks_;
  delete markers_;
}

// A missing projection counts as flat, so addNodeEntry then asks for no terrain elevation.
bool MapCanvasEntities::flatProjection() const {
  return projection_ == nullptr || projection_->supportsMercatorHitBox();
}

QSize MapCanvasEntities::canvasSize() const {
  return canvasWidget_ ? canvasWidget_->size() : QSize();
}

// Gives no coordinate for NaN or infinite input, or once the canvas widget is gone, so callers
// must test the result.
std::optional<model::CoordinateWGS84> MapCanvasEntities::coordinateAt(const QPointF& point) const {
  if (projection_ == nullptr || !canvasWidget_ || !std::isfinite(point.x()) || !std::isfinite(point.y())) {
    return std::nullopt;
  }
  return projection_->coordinateFromScreen(point, canvasSize());
}

// Passes the same wrap reference that the collections hold, so a single point is placed by the
// same reference as the drawn items.
std::optional<QPointF> MapCanvasEntities::screenAt(const model::CoordinateWGS84& coordinate) const {
  if (projection_ == nullptr || !canvasWidget_) {
    return std::nullopt;
  }
  return projection_->screenFromCoordinate(coordinate, canvasSize(), wrapReferenceLongitude_);
}

// The preview coordinate is reset together with its valid flag, so no old position is left behind
// for the next attachment.
void MapCanvasEntities::clearAttachmentState() {
  attachmentDemandPointUuid_ = QUuid();
  attachmentSelectionActive_ = false;
  attachmentMoveActive_ = false;
  attachmentPreviewValid_ = false;
  attachmentPreviewCoordinate_ = model::CoordinateWGS84{};
}

// Rebuilds the canvas in order of dependency: running interactions end, the collections are
// emptied, point markers are added, and then the links that refer to them. A bad entry is logged
// and skipped, and the rest still loads.
void MapCanvasEntities::loadNetwork(const model::NetworkHydraulic& network) {
  clearAttachmentState();
  // A provisional reference from the map centre; the final one is computed once the new markers
  // exist.
  setWrapReferenceLongitude(mapModel_ != nullptr ? mapModel_->centerLon() : 0.0);
  // Placements and moves are ended before the collections are emptied, so none of them still
  // refers to an item that is gone.
  deviceLinks_->clearPlacement();
  pipes_->clearPlacement();
  pipes_->cancelPipeVertexMove();
  placement_->stop();
  clearMoveSnapshot();
  selection_->clear();
  deviceLinks_->clear();
  pipes_->clear();
  markers_->clear();

  QHash<QUuid, MapEntityMarker> nodes;
  const int width = markers_->entityWidth();
  const auto addNode = [&](InfrastructureEntity kind, const QUuid& uuid,
                           const model::CoordinateWGS84& coordinate) {
    // The first entry with a UUID wins. If a junction and a tank share one, the junction stays,
    // because junctions are added first.
    if (uuid.isNull() || nodes.contains(uuid)) {
      qWarning() << "Cannot load hydraulic node with invalid or duplicate UUID:" << uuid;
      return;
    }
    // The hash stores marker values, so the link lookups below do not depend on where the marker
    // list keeps its elements as it grows.
    nodes.insert(uuid,
                 markers_->addMarker({kind, uuid}, coordinate, markers_->pixmapPathForEntity(kind), width));
  };
  nodes.reserve(network.nodes_junctions.size() + network.nodes_reservoirs.size() +
                network.nodes_tanks.size());
  for (const auto& junction : network.nodes_junctions) {
    addNode(InfrastructureEntity::Junction, junction.uuid, junction.coordinate_wgs84);
  }
  for (const auto& reservoir : network.nodes_reservoirs) {
    addNode(InfrastructureEntity::Reservoir, reservoir.uuid, reservoir.coordinate_wgs84);
  }
  for (const auto& tank : network.nodes_tanks) {
    addNode(InfrastructureEntity::Tank, tank.uuid, tank.coordinate_wgs84);
  }
  const QString demandPointPath = markers_->pixmapPathForEntity(InfrastructureEntity::DemandPoint);
  for (const auto& demandPoint : network.demand_points) {
    // Demand points are checked against the marker collection, which catches a clash with a node
    // as well as with an earlier demand point. They are not put into nodes, so a link that names
    // one as its end is rejected below.
    if (demandPoint.uuid.isNull() || markers_->findMarker(demandPoint.uuid) != nullptr) {
      qWarning() << "Cannot load demand point with invalid or duplicate UUID:" << demandPoint.uuid;
      continue;
    }
    markers_->addMarker({InfrastructureEntity::DemandPoint, demandPoint.uuid}, demandPoint.coordinate_wgs84,
                        demandPointPath, width);
  }
  // Runs after the last point marker is added, so that nodes and demand points all count towards
  // the reference.
  recalculateWrapReferenceLongitude();

  for (const auto& pipe : network.links_pipes) {
    const auto from = nodes.constFind(pipe.node_uuid_from);
    const auto to = nodes.constFind(pipe.node_uuid_to);
    if (from == nodes.constEnd() || to == nodes.constEnd()) {
      qWarning() << "Cannot load pipe with missing endpoint node:" << pipe.uuid;
      continue;
    }
    if (!pipes_->addPipe({InfrastructureEntity::Pipe, pipe.uuid}, from->reference, to->reference,
                         es::vertexCoordinates(pipe.vertices))) {
      qWarning() << "Cannot load pipe:" << pipe.uuid;
    }
  }
  const auto addDevice = [&](InfrastructureEntity kind, const auto& link) {
    const auto from = nodes.constFind(link.node_uuid_from);
    const auto to = nodes.constFind(link.node_uuid_to);
    if (from == nodes.constEnd() || to == nodes.constEnd()) {
      qWarning() << "Cannot load device link with missing endpoint node:" << link.uuid;
      return;
    }
    // A device sits at its first vertex. With vertices A, B and C it is placed at A; with none, at
    // the midpoint of its end nodes. onLinkChanged follows the same rule.
    const model::CoordinateWGS84 center = link.vertices.isEmpty()
                                              ? es::midpoint(from->coordinate, to->coordinate)
                                              : link.vertices.first().coordinate_wgs84;
    if (!deviceLinks_->addDeviceLink({kind, link.uuid}, {from->reference, to->reference, center},
                                     markers_->pixmapPathForEntity(kind), width)) {
      qWarning() << "Cannot load device link:" << link.uuid;
    }
  };
  for (const auto& pump : network.links_pumps) {
    addDevice(InfrastructureEntity::Pump, pump);
  }
  for (const auto& valve : network.links_valves) {
    addDevice(InfrastructureEntity::Valve, valve);
  }
  // The selection was cleared above, so listeners are told that nothing is selected.
  emit signalEntityMarkerSelected(false);
  updateCanvas();
}

// The one place where the reference changes: it is normalized once and the same value goes to all
// three collections, which keeps their longitudes on a common reference.
void MapCanvasEntities::setWrapReferenceLongitude(double longitude) {
  wrapReferenceLongitude_ = GeoWebMercator::normalizeLongitude(longitude);
  markers_->setWrapReferenceLongitude(wrapReferenceLongitude_);
  deviceLinks_->setWrapReferenceLongitude(wrapReferenceLongitude_);
  pipes_->setWrapReferenceLongitude(wrapReferenceLongitude_);
}

// Derived from the markers, so it has to be repeated after a marker is added or moved, as the load
// and change handlers do.
void MapCanvasEntities::recalculateWrapReferenceLongitude() {
  setWrapReferenceLongitude(markersWrapReferenceLongitude(
      markers_->markers(), mapModel_ != nullptr ? mapModel_->centerLon() : 0.0));
}

// Pipes, pumps and valves use the normal entity width; other kinds get a width from the icon
// percentage. At 100 percent that is 150, at 33 percent 49.5 rounds to 50, and at 0 percent the
// lower bound gives 1, which still counts as a floating marker.
int MapCanvasEntities::creationWidth(InfrastructureEntity kind) const {
  if (kind == InfrastructureEntity::Pipe || kind == InfrastructureEntity::Pump ||
      kind == InfrastructureEntity::Valve) {
    return markers_->entityWidth();
  }
  return std::max(1, static_cast<int>(std::lround(markers_->iconSizePercent() * 150.0 / 100.0)));
}

void MapCanvasEntities::scaleMarkers() {
  const int width = markers_->entityWidth();
  // Remembered so that updateMarkerScale can tell whether the next zoom step changes anything.
  lastEntityWidth_ = width;
  markers_->scaleMarkers(width);
  deviceLinks_->scaleMarkers(width);
  if (placement_->hasFloatingMarker()) {
    const InfrastructureEntity kind = placement_->entity();
    // The floating marker has the creation width just while creating; during a move it has the
    // same width as the placed markers.
    const int floating = placement_->isCreating() ? creationWidth(kind) : width;
    placement_->scaleFloatingMarker(markers_->pixmapPathForEntity(kind), floating);
  }
  updateCanvas();
}

// Rescales without comparing widths, because the creation width follows the percentage directly
// and can change where the entity width does not.
void MapCanvasEntities::setIconSizePercent(int percent) {
  markers_->setIconSizePercent(percent);
  scaleMarkers();
}

void MapCanvasEntities::updateMarkerScale() {
  if (markers_->entityWidth() != lastEntityWidth_) {
    scaleMarkers();
  }
}

// The revision is raised before the signal, so listeners receive the new number. Call this when
// what is shown has changed; repaintCanvas alone leaves the revision as it is.
void MapCanvasEntities::updateCanvas() {
  ++visualRevision_;
  emit signalVisualStateChanged(visualRevision_);
  repaintCanvas();
}

void MapCanvasEntities::repaintCanvas() {
  // The cast gives null for a destroyed widget or one of another type, and the request is then
  // dropped.
  if (auto* widget = qobject_cast<MapCanvasWidget*>(canvasWidget_.data())) {
    widget->requestRenderUpdate();
  }
}

// Cancels whatever is in progress and puts moved items back. The snapshot is restored first and
// cleared last, since clearing it earlier would leave nothing to restore. loadNetwork drops it
// without restoring, as it replaces the items anyway.
void MapCanvasEntities::resetInteraction() {
  clearAttachmentState();
  restoreMoveSnapshot();
  deviceLinks_->clearPlacement();
  pipes_->clearPlacement();
  pipes_->cancelPipeVertexMove();
  placement_->stop();
  clearMoveSnapshot();
  updateCanvas();
}

void MapCanvasEntities::setProjection(std::unique_ptr<MapCanvasProjection> projection) {
  if (projection == nullptr) {
    return;
  }
  // Has to run while the old projection is still alive, because the collections keep pointing to
  // it until they are given the new one.
  resetInteraction();
  // This destroys the old projection. Until the next three calls are done the collections hold a
  // stale pointer, so nothing that uses them may be placed in between.
  projection_ = std::move(projection);
  markers_->setProjection(projection_.get());
  deviceLinks_->setProjection(projection_.get());
  pipes_->setProjection(projection_.get());
  updateCanvas();
}

void MapCanvasEntities::setTerrainElevationResolver(TerrainElevationResolver resolver) {
  terrainElevationResolver_ = std::move(resolver);
}

// Point markers are searched first, then device links. A pipe has no marker, so its UUID gives an
// empty result.
std::optional<MapEntityMarker> MapCanvasEntities::markerByUuid(const QUuid& uuid) const {
  if (auto marker = markers_->markerByUuid(uuid)) {
    return marker;
  }
  return deviceLinks_->markerByUuid(uuid);
}

// Works from the canvas positions of nodes and pipes, not from those in the data, so the result
// follows a drag before it is stored. It is empty for an unattached point or when the target is
// not found.
std::optional<model::CoordinateWGS84> MapCanvasEntities::demandPointAttachmentCoordinate(
    const model::HydraulicDemandPoint& demandPoint) const {
  using Type = model::HydraulicDemandPointAttachmentType;
  const auto& attachment = demandPoint.attachment;
  if (attachment.type == Type::Junction) {
    const MapEntityMarker* marker = markers_->findMarker(attachment.junction_uuid);
    // The UUID alone is not enough, because the same collection holds reservoirs, tanks and demand
    // points.
    if (marker != nullptr && marker->reference.kind == InfrastructureEntity::Junction) {
      return marker->coordinate;
    }
    return std::nullopt;
  }
  if (attachment.type == Type::Pipe) {
    return pipes_->coordinateAtPosition(attachment.pipe_uuid, attachment.pipe_position, *markers_);
  }
  return std::nullopt;
}

// Returns the cached coordinates when nothing changed, recomputes a few when just markers moved,
// and otherwise rebuilds the lot. hydraulicData_ must be set, and the reference shows new values
// after a later call.
const MapCanvasEntities::AttachmentCache& MapCanvasEntities::attachmentCoordinates() const {
  AttachmentCache& cache = *attachmentCache_;
  const auto& demandPoints = hydraulicData_->networkHydraulic().demand_points;
  // The marker revision is left out here and tested on its own, since it is the one difference
  // that can be handled without a rebuild.
  const bool sameNetwork = cache.valid && cache.networkGeneration == hydraulicData_->networkGeneration() &&
                           cache.networkRevision == hydraulicData_->visualRevision() &&
                           cache.pipesRevision == pipes_->revision() &&
                           cache.coordinates.size() == demandPoints.size();
  if (sameNetwork && cache.markersRevision == markers_->revision()) {
    return cache;
  }
  // An empty result means that the moves since that revision cannot be listed, which leads to the
  // full rebuild. Otherwise the cost follows the moved nodes: with 1000 demand points and one
  // moved junction that serves three, three coordinates are recomputed.
  const auto moved = sameNetwork ? markers_->movedSince(cache.markersRevision) : std::nullopt;
  if (moved) {
    const auto& markerList = markers_->markers();
    for (const int position : *moved) {
      const auto dependents = cache.dependentsOfNode.constFind(markerList[position].reference.uuid);
      if (dependents == cache.dependentsOfNode.constEnd()) {
        continue;
      }
      for (const int index : *dependents) {
        cache.coordinates[index] = demandPointAttachmentCoordinate(demandPoints[index]);
      }
    }
    cache.markersRevision = markers_->revision();
    return cache;
  }
  using Type = model::HydraulicDemandPointAttachmentType;
  cache.coordinates.clear();
  cache.coordinates.reserve(demandPoints.size());
  cache.markerPositions.clear();
  cache.markerPositions.reserve(demandPoints.size());
  cache.dependentsOfNode.clear();
  const MapEntityMarker* firstMarker = markers_->markers().constData();
  for (int index = 0; index < demandPoints.size(); ++index) {
    const auto& attachment = demandPoints[index].attachment;
    cache.coordinates.append(demandPointAttachmentCoordinate(demandPoints[index]));
    const MapEntityMarker* marker = markers_->findMarker(demandPoints[index].uuid);
    // The index is the distance from the first marker, so a marker at firstMarker + 7 gives 7, and
    // -1 stands for no marker. This needs findMarker to point into the same list that markers()
    // returns.
    cache.markerPositions.append(marker != nullptr ? static_cast<int>(marker - firstMarker) : -1);
    if (attachment.type == Type::Junction) {
      cache.dependentsOfNode[attachment.junction_uuid].append(index);
    } else if (attachment.type == Type::Pipe) {
      // A point on a pipe moves when either end node moves, so it is listed under both. If the
      // pipe is not found, its coordinate is empty and no node lists it; a new pipe revision
      // triggers a rebuild.
      if (const MapCanvasPipes::PipeCanvasItem* pipe = pipes_->pipeByUuid(attachment.pipe_uuid)) {
        cache.dependentsOfNode[pipe->startNode.uuid].append(index);
        cache.dependentsOfNode[pipe->endNode.uuid].append(index);
      }
    }
  }
  // The revisions are stamped after the content is complete, so they describe exactly what was
  // computed.
  cache.valid = true;
  cache.networkGeneration = hydraulicData_->networkGeneration();
  cache.networkRevision = hydraulicData_->visualRevision();
  cache.pipesRevision = pipes_->revision();
  cache.markersRevision = markers_->revision();
  return cache;
}

// Uses the end markers as they stand on the canvas, and gives nothing if one is missing.
std::optional<model::CoordinateWGS84> MapCanvasEntities::linkMidpoint(const QUuid& from,
                                                                      const QUuid& to) const {
  const MapEntityMarker* start = markers_->findMarker(from);
  const MapEntityMarker* end = markers_->findMarker(to);
  if (start == nullptr || end == nullptr) {
    return std::nullopt;
  }
  return es::midpoint(start->coordinate, end->coordinate);
}

// Follows a change made elsewhere. Changes from applyBatch are ignored, since the canvas already
// shows them, and nothing is redrawn if the node is unknown or setCoordinate returns false.
void MapCanvasEntities::onNodeChanged(InfrastructureEntity entity_type, QUuid uuid) {
  if (hydraulicData_ == nullptr || synchronizingGeometry_) {
    return;
  }
  const auto node = hydraulicData_->nodeCommonData(entity_type, uuid);
  if (node && markers_->setCoordinate(uuid, node->coordinate)) {
    recalculateWrapReferenceLongitude();
    updateCanvas();
  }
}

void MapCanvasEntities::onDemandPointChanged(QUuid uuid) {
  if (hydraulicData_ == nullptr || synchronizingGeometry_) {
    return;
  }
  const auto demandPoint = hydraulicData_->demandPoint(uuid);
  if (!demandPoint) {
    return;
  }
  // The result is not tested, unlike for nodes, so a change that leaves the coordinate alone still
  // raises the visual revision.
  markers_->setCoordinate(uuid, demandPoint->coordinate_wgs84);
  recalculateWrapReferenceLongitude();
  updateCanvas();
}

void MapCanvasEntities::onLinkChanged(InfrastructureEntity entity_type, QUuid uuid) {
  if (hydraulicData_ == nullptr || synchronizingGeometry_) {
    return;
  }
  // A generic lambda, so pumps and valves share it although their record types differ. If there is
  // no vertex and an end marker is missing, the device stays where it is.
  const auto followDevice = [&](const auto& link) {
    std::optional<model::CoordinateWGS84> center;
    if (!link.vertices.isEmpty()) {
      center = link.vertices.first().coordinate_wgs84;
    } else {
      center = linkMidpoint(link.node_uuid_from, link.node_uuid_to);
    }
    if (center) {
      deviceLinks_->setCenterCoordinate(uuid, *center);
    }
  };
  switch (entity_type) {
    case InfrastructureEntity::Pipe:
      if (const auto pipe = hydraulicData_->pipe(uuid)) {
        pipes_->setIntermediateVertices(uuid, es::vertexCoordinates(pipe->vertices));
      }
      break;
    case InfrastructureEntity::Pump:
      if (const auto pump = hydraulicData_->pump(uuid)) {
        followDevice(*pump);
      }
      break;
    case InfrastructureEntity::Valve:
      if (const auto valve = hydraulicData_->valve(uuid)) {
        followDevice(*valve);
      }
      break;
    default:
      break;
  }
}

bool MapCanvasEntities::applyBatch(const app::HydraulicGeometryBatch& batch) {
  if (hydraulicData_ == nullptr) {
    return false;
  }
  // The edit's own change signals must not move the canvas again.
  const es::ValueGuard guard(synchronizingGeometry_, true);
  // The guard lives until this function returns, so it covers signals delivered directly during
  // the call. A queued connection would deliver them later, when the handlers listen again.
  return hydraulicData_->applyGeometryBatch(batch);
}

// Adds one node to the batch, with a terrain elevation where the view and the node call for it.
// The coordinate goes in before the elevation is known, so after a false result the caller must
// drop the batch and not apply it.
bool MapCanvasEntities::addNodeEntry(const MapEntityMarker& marker,
                                     app::HydraulicGeometryBatch& batch) const {
  const QUuid& uuid = marker.reference.uuid;
  batch.nodeCoordinates.insert(uuid, marker.coordinate);
  if (flatProjection()) {
    return true;
  }
  const auto terrain = es::nodeUsesTerrainElevation(hydraulicData_, marker);
  // The optional has three outcomes: empty means the question could not be answered and fails,
  // false needs the coordinate alone, and true needs an elevation as well.
  if (!terrain) {
    return false;
  }
  if (!*terrain) {
    return true;
  }
  const auto elevation =
      terrainElevationResolver_ ? terrainElevationResolver_(marker.coordinate) : std::nullopt;
  // No resolver, no answer and a NaN or infinite height all end here, so such a value does not
  // reach the data.
  if (!elevation || !std::isfinite(*elevation)) {
    return false;
  }
  batch.nodeTerrainElevationsM.insert(uuid, *elevation);
  return true;
}

// Stores the canvas position of a single node, demand point or device. False means that nothing
// was applied or that the data refused the batch.
bool MapCanvasEntities::synchronizeMarkerCoordinate(const QUuid& uuid) {
  if (hydraulicData_ == nullptr || uuid.isNull()) {
    return false;
  }
  const auto marker = markerByUuid(uuid);
  if (!marker) {
    return false;
  }
  app::HydraulicGeometryBatch batch;
  if (!es::addMarkerEntry(*marker, batch,
                          [&](const MapEntityMarker& node) { return addNodeEntry(node, batch); })) {
    return false;
  }
  return applyBatch(batch);
}

// For callers that do not have the moved bends at hand: it reads them from the canvas pipe by
// pipe. The overload takes a hash that is already filled, such as the one
// MapCanvasSelection::moveSelected can hand back.
bool MapCanvasEntities::synchronizeSelectedGeometry() {
  QHash<QUuid, QList<model::CoordinateWGS84>> pipeVertices;
  pipeVertices.reserve(moveSelectedPipeUuids_.size());
  for (const QUuid& pipe : moveSelectedPipeUuids_) {
    pipeVertices.insert(pipe, pipes_->intermediateVertices(pipe));
  }
  return synchronizeSelectedGeometry(std::move(pipeVertices));
}

// The snapshot just tells which entities took part in the move; their new positions are read from
// the current markers. The batch is applied at the very end, so an early return leaves the data
// untouched.
bool MapCanvasEntities::synchronizeSelectedGeometry(
    QHash<QUuid, QList<model::CoordinateWGS84>> pipeVertices) {
  if (hydraulicData_ == nullptr) {
    return false;
  }
  app::HydraulicGeometryBatch batch;
  batch.nodeCoordinates.reserve(moveSnapshotMarkers_.size());
  batch.pipeVertices = std::move(pipeVertices);
  for (const MapEntityMarker& snapshot : moveSnapshotMarkers_) {
    // A node's or demand point's marker is read where it is; only a device link's is made.
    std::optional<MapEntityMarker> device;
    const MapEntityMarker* marker = markers_->findMarker(snapshot.reference.uuid);
    if (marker == nullptr) {
      device = deviceLinks_->markerByUuid(snapshot.reference.uuid);
      if (!device) {
        return false;
      }
      // Points into device, which is declared outside this block so that it is still alive when
      // the entry is added below.
      marker = &*device;
    }
    const bool known = es::addMarkerEntry(
        *marker, batch, [&](const MapEntityMarker& node) { return addNodeEntry(node, batch); });
    // A node that cannot be entered stops the whole move, since a missing elevation would store it
    // incomplete. For a demand point or device a false result is passed over and the others are
    // still stored.
    if (!known && isNodeEntity(marker->reference.kind)) {
      return false;
    }
  }
  return applyBatch(batch);
}

// Shows a selection made elsewhere, replacing the current one. If the UUID is unknown or belongs
// to another kind, such as a tank reported as a junction, the selection stays as it was and no
// signal is sent.
void MapCanvasEntities::applyExternalSelection(InfrastructureEntity kind, const QUuid& uuid) {
  if (uuid.isNull()) {
    return;
  }
  if (kind == InfrastructureEntity::Pipe) {
    if (!selection_->replaceWithPipe(uuid)) {
      return;
    }
  } else {
    const auto marker = markerByUuid(uuid);
    if (!marker || marker->reference.kind != kind) {
      return;
    }
    selection_->replaceWithMarker(*marker);
  }
  emit signalEntityMarkerSelected(true);
  updateCanvas();
}

// Centres the map on an entity without changing the selection. Nodes and demand points take their
// position from the data, while links use the markers of their end nodes.
void MapCanvasEntities::onEntityLocateRequested(InfrastructureEntity entity_type, QUuid uuid) {
  if (hydraulicData_ == nullptr || !canvasWidget_ || mapModel_ == nullptr) {
    return;
  }
  std::optional<model::CoordinateWGS84> target;
  switch (entity_type) {
    case InfrastructureEntity::DemandPoint:
      if (const auto demandPoint = hydraulicData_->demandPoint(uuid)) {
        target = demandPoint->coordinate_wgs84;
      }
      break;
    case InfrastructureEntity::Junction:
    case InfrastructureEntity::Reservoir:
    case InfrastructureEntity::Tank:
      if (const auto node = hydraulicData_->nodeCommonData(entity_type, uuid)) {
        target = node->coordinate;
      }
      break;
    case InfrastructureEntity::Pipe:
      if (const auto pipe = hydraulicData_->pipe(uuid)) {
        // Bends are ignored, so for a strongly bent pipe the centre can lie away from its drawn
        // line.
        target = linkMidpoint(pipe->node_uuid_from, pipe->node_uuid_to);
      }
      break;
    case InfrastructureEntity::Pump:
      if (const auto pump = hydraulicData_->pump(uuid)) {
        target = linkMidpoint(pump->node_uuid_from, pump->node_uuid_to);
      }
      break;
    case InfrastructureEntity::Valve:
      if (const auto valve = hydraulicData_->valve(uuid)) {
        target = linkMidpoint(valve->node_uuid_from, valve->node_uuid_to);
      }
      break;
    default:
      break;
  }
  // Without a target, for instance for an unknown UUID or a link with a missing end marker, the
  // view stays where it is.
  if (target) {
    mapModel_->setCenter(target->longitude_deg, target->latitude_deg, canvasSize());
  }
}

}  // namespace velto::map
