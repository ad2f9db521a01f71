// The network model facade: start-up, whole-network replacement, look-ups, bounding box, render
// snapshot cache, selection requests and the edit sequence shared by every named operation.

#include <velto/app/hydraulic_data.h>
#include <velto/app/hydraulic_rule_dependencies.h>

#include "hydraulic_data_edit_sequence.h"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace velto::app {

using namespace velto::model;

namespace {

// Both box paths, extending and rebuilding, filter through this test, so one bad coordinate cannot
// stretch the box. The limits are inclusive: latitude 90 counts, 90.5 does not. The finite test
// matters because NaN compares false with everything; as the first point it would become an edge
// that no later value could replace.
bool countsForBoundingBox(const CoordinateWGS84& c) {
  return std::isfinite(c.latitude_deg) && std::isfinite(c.longitude_deg) && c.latitude_deg >= -90.0 &&
         c.latitude_deg <= 90.0 && c.longitude_deg >= -180.0 && c.longitude_deg <= 180.0;
}

// Works for each node record type that has these four members, and gives them one return type so
// that nodeCommonData can choose the record type in a switch. An empty optional stays empty, so an
// unknown UUID passes through as nullopt.
template <class Record>
std::optional<HydraulicNodeCommonData> nodeCommon(const std::optional<Record>& record) {
  if (!record) {
    return std::nullopt;
  }
  return HydraulicNodeCommonData{record->id, record->uuid, record->coordinate_wgs84, record->metadata};
}

// The link counterpart of nodeCommon. It carries no coordinate, since a link's position comes from
// its vertices.
template <class Record>
std::optional<HydraulicLinkCommonData> linkCommon(const std::optional<Record>& record) {
  if (!record) {
    return std::nullopt;
  }
  return HydraulicLinkCommonData{record->id, record->uuid, record->metadata};
}

}  // namespace

// Members are constructed in declaration order and the editor is given the address of the index,
// so index has to stay declared before editor. Both work on the network passed in, which must
// outlive this object.
struct HydraulicData::EditParts {
  explicit EditParts(NetworkHydraulic& network) : index(network), editor(network, &index) {}
  HydraulicEntityIndex index;
  HydraulicNetworkEditor editor;
};

// entityIndex_ and editor_ are initialised from inside the EditParts object, so editParts_ must be
// initialised before them, and networkHydraulic_ before it. C++ follows the order of declaration
// in the class here, not the order of this list; reordering the members in the header would break
// it.
HydraulicData::HydraulicData(QObject* parent)
    : QObject(parent),
      editParts_(std::make_unique<EditParts>(networkHydraulic_)),
      entityIndex_(editParts_->index),
      editor_(editParts_->editor) {
  // Registers the enum with Qt's meta-type system, which queued connections need in order to copy
  // signal arguments of this type.
  qRegisterMetaType<InfrastructureEntity>();
  // The zero timer delays startUp until control returns to the event loop, so objects that connect
  // right after construction still receive the first signals. With this as context object, the
  // call is dropped if the model is destroyed first.
  QTimer::singleShot(0, this, &HydraulicData::startUp);
}

// Defaulted here rather than in the header because unique_ptr needs the complete EditParts type to
// delete it.
HydraulicData::~HydraulicData() = default;

// Announces the initial network the way a replacement does: box first, then the geometry revision,
// then the loaded signal. The null UUID stands for the network as a whole instead of one entity.
void HydraulicData::startUp() {
  rebuildBoundingBoxWgs84();
  markNetworkChanged(NetworkChange::Geometry, QUuid());
  emit signalNetworkLoaded();
}

void HydraulicData::replaceNetworkHydraulic(NetworkHydraulic network,
                                            QList<simulation::WaterQualitySolverOptions> options) {
  clearSimulationResultTimeline();
  // Recording stops with the old network. If uncapturedEditsRefused_ is set, refuseUncapturedEdit
  // then turns edits away until capture is enabled again.
  logicalEditCaptureEnabled_ = false;
  networkHydraulic_ = std::move(network);
  ++networkGeneration_;
  // The index still describes the lists that were just replaced, so it is invalidated before
  // anything below can look up a UUID.
  entityIndex_.invalidate();
  simulationQualityRunOptions_ = std::move(options);
  sourceTraceOriginNodeUuid_ = QUuid();
  // The first SourceTrace option decides the origin; with two of them, the second is ignored.
  // Without one the origin keeps the null UUID set above, so no node of the old network lingers.
  for (const auto& option : simulationQualityRunOptions_) {
    if (option.analysis_type == simulation::WaterQualityAnalysisType::SourceTrace) {
      sourceTraceOriginNodeUuid_ = option.source_trace_node_uuid;
      break;
    }
  }
  // The box is rebuilt and the geometry revision raised before signalNetworkLoaded, so a slot on
  // that signal reads the new box and gets a freshly built render snapshot.
  rebuildBoundingBoxWgs84();
  markNetworkChanged(NetworkChange::Geometry, QUuid());
  emit signalWaterQualityOptionsChanged();
  emit signalNetworkLoaded();
}

// ---- look-ups ----

std::optional<HydraulicNodeJunction> HydraulicData::junction(const QUuid& uuid) const {
  // This and the look-ups below return the record by value, so changing the result does not change
  // the network. Changes have to go through the edit operations, which mark and publish them.
  return editor_.junction(uuid);
}
std::optional<HydraulicNodeReservoir> HydraulicData::reservoir(const QUuid& uuid) const {
  return editor_.reservoir(uuid);
}
std::optional<HydraulicNodeTank> HydraulicData::tank(const QUuid& uuid) const {
  return editor_.tank(uuid);
}
std::optional<HydraulicDemandPoint> HydraulicData::demandPoint(const QUuid& uuid) const {
  return editor_.demandPoint(uuid);
}
std::optional<HydraulicLinkPipe> HydraulicData::pipe(const QUuid& uuid) const {
  return editor_.pipe(uuid);
}
std::optional<HydraulicLinkPump> HydraulicData::pump(const QUuid& uuid) const {
  return editor_.pump(uuid);
}
std::optional<HydraulicLinkValve> HydraulicData::valve(const QUuid& uuid) const {
  return editor_.valve(uuid);
}

// A position of 0 or more means the collection holds the UUID. The first match wins, in the order
// junction, reservoir, tank.
std::optional<InfrastructureEntity> HydraulicData::nodeEntityType(const QUuid& uuid) const {
  using Collection = HydraulicEntityIndex::Collection;
  if (entityIndex_.position(Collection::NodesJunctions, uuid) >= 0) {
    return InfrastructureEntity::Junction;
  }
  if (entityIndex_.position(Collection::NodesReservoirs, uuid) >= 0) {
    return InfrastructureEntity::Reservoir;
  }
  if (entityIndex_.position(Collection::NodesTanks, uuid) >= 0) {
    return InfrastructureEntity::Tank;
  }
  return std::nullopt;
}

// Same scheme as nodeEntityType, in the order pipe, pump, valve. A node's UUID falls through to
// nullopt, which emitLinkChangedIfSuccessful treats as no link.
std::optional<InfrastructureEntity> HydraulicData::linkEntityType(const QUuid& uuid) const {
  using Collection = HydraulicEntityIndex::Collection;
  if (entityIndex_.position(Collection::LinksPipes, uuid) >= 0) {
    return InfrastructureEntity::Pipe;
  }
  if (entityIndex_.position(Collection::LinksPumps, uuid) >= 0) {
    return InfrastructureEntity::Pump;
  }
  if (entityIndex_.position(Collection::LinksValves, uuid) >= 0) {
    return InfrastructureEntity::Valve;
  }
  return std::nullopt;
}

std::optional<HydraulicNodeCommonData> HydraulicData::nodeCommonData(InfrastructureEntity kind,
                                                                     const QUuid& uuid) const {
  // A kind that is not a node gives nullopt instead of an error. requestEntityLocate relies on
  // this when it tries the node and the link variant with the same kind.
  switch (kind) {
    case InfrastructureEntity::Junction:
      return nodeCommon(junction(uuid));
    case InfrastructureEntity::Reservoir:
      return nodeCommon(reservoir(uuid));
    case InfrastructureEntity::Tank:
      return nodeCommon(tank(uuid));
    default:
      return std::nullopt;
  }
}

std::optional<HydraulicLinkCommonData> HydraulicData::linkCommonData(InfrastructureEntity kind,
                                                                     const QUuid& uuid) const {
  switch (kind) {
    case InfrastructureEntity::Pipe:
      return linkCommon(pipe(uuid));
    case InfrastructureEntity::Pump:
      return linkCommon(pump(uuid));
    case InfrastructureEntity::Valve:
      return linkCommon(valve(uuid));
    default:
      return std::nullopt;
  }
}

// ---- bounding box ----

bool HydraulicData::extendBoundingBoxWgs84(const CoordinateWGS84& c) {
  // The result tells whether the box changed. Emitting the signal is left to the caller, so
  // several points can be added before one notification.
  if (!countsForBoundingBox(c)) {
    return false;
  }
  // The first point becomes both corners, giving a box of zero size that later points can widen.
  // The whole coordinate is copied, including fields other than latitude and longitude.
  if (!boundingBoxWgs84Valid_) {
    boundingBoxWgs84Minimum_ = c;
    boundingBoxWgs84Maximum_ = c;
    boundingBoxWgs84Valid_ = true;
    return true;
  }
  bool moved = false;
  const auto lower = [&moved](double& edge, double value) {
    if (value < edge) {
      edge = value;
      moved = true;
    }
  };
  const auto raise = [&moved](double& edge, double value) {
    if (value > edge) {
      edge = value;
      moved = true;
    }
  };
  // The four edges are tested independently and all calls run. With latitudes 10 to 20 and
  // longitudes 5 to 8, the point (12, 9) moves just the maximum longitude, to 9, and the result is
  // true. A point inside or exactly on an edge gives false.
  lower(boundingBoxWgs84Minimum_.latitude_deg, c.latitude_deg);
  lower(boundingBoxWgs84Minimum_.longitude_deg, c.longitude_deg);
  raise(boundingBoxWgs84Maximum_.latitude_deg, c.latitude_deg);
  raise(boundingBoxWgs84Maximum_.longitude_deg, c.longitude_deg);
  return moved;
}

void HydraulicData::rebuildBoundingBoxWgs84() {
  // Edges kept in locals: a geometry edit of a large network rebuilds the box after every drag,
  // and one tight pass over its points is what that costs. The first point that counts gives the
  // corners their other fields, as extending an empty box does.
  const CoordinateWGS84* first = nullptr;
  double minimumLatitude = 0.0;
  double minimumLongitude = 0.0;
  double maximumLatitude = 0.0;
  double maximumLongitude = 0.0;
  const auto extend = [&](const CoordinateWGS84& c) {
    if (!countsForBoundingBox(c)) {
      return;
    }
    if (first == nullptr) {
      // The pointer refers to a record inside networkHydraulic_; it stays valid because nothing in
      // this pass changes the lists.
      first = &c;
      minimumLatitude = maximumLatitude = c.latitude_deg;
      minimumLongitude = maximumLongitude = c.longitude_deg;
      return;
    }
    minimumLatitude = std::min(minimumLatitude, c.latitude_deg);
    minimumLongitude = std::min(minimumLongitude, c.longitude_deg);
    maximumLatitude = std::max(maximumLatitude, c.latitude_deg);
    maximumLongitude = std::max(maximumLongitude, c.longitude_deg);
  };
  const auto extendByNodes = [&extend](const auto& list) {
    for (const auto& record : list) {
      extend(record.coordinate_wgs84);
    }
  };
  const auto extendByVertices = [&extend](const auto& list) {
    for (const auto& link : list) {
      for (const auto& vertex : link.vertices) {
        extend(vertex.coordinate_wgs84);
      }
    }
  };
  // Iterating through a const reference keeps QList from detaching, which would copy a list whose
  // data is shared.
  const NetworkHydraulic& network = networkHydraulic_;
  extendByNodes(network.nodes_junctions);
  extendByNodes(network.nodes_reservoirs);
  extendByNodes(network.nodes_tanks);
  extendByNodes(network.demand_points);
  extendByVertices(network.links_pipes);
  extendByVertices(network.links_pumps);
  extendByVertices(network.links_valves);
  // Without a point that counts, both corners fall back to a default coordinate and the valid flag
  // is false, so readers must check the flag before using the corners.
  boundingBoxWgs84Minimum_ = first != nullptr ? *first : CoordinateWGS84{};
  boundingBoxWgs84Maximum_ = boundingBoxWgs84Minimum_;
  boundingBoxWgs84Valid_ = first != nullptr;
  if (boundingBoxWgs84Valid_) {
    boundingBoxWgs84Minimum_.latitude_deg = minimumLatitude;
    boundingBoxWgs84Minimum_.longitude_deg = minimumLongitude;
    boundingBoxWgs84Maximum_.latitude_deg = maximumLatitude;
    boundingBoxWgs84Maximum_.longitude_deg = maximumLongitude;
  }
  // Emitted after each rebuild, even when the edges come out the same.
  emit signalBoundingBoxWgs84Changed();
}

// A move can shrink the box only when the old point lay on an edge that it leaves inwards.
void HydraulicData::updateBoundingBoxWgs84(const CoordinateWGS84& oldCoordinate,
                                           const CoordinateWGS84& newCoordinate) {
  // The network must already hold the new coordinate when this is called, because a rebuild reads
  // the lists and not the arguments. An old point that never counted cannot have held an edge, so
  // that case goes straight to extending.
  if (boundingBoxWgs84Valid_ && countsForBoundingBox(oldCoordinate)) {
    // Exact comparison of doubles works here because the edges are unrounded copies of point
    // coordinates.
    const bool onMinLat = oldCoordinate.latitude_deg == boundingBoxWgs84Minimum_.latitude_deg;
    const bool onMinLon = oldCoordinate.longitude_deg == boundingBoxWgs84Minimum_.longitude_deg;
    const bool onMaxLat = oldCoordinate.latitude_deg == boundingBoxWgs84Maximum_.latitude_deg;
    const bool onMaxLon = oldCoordinate.longitude_deg == boundingBoxWgs84Maximum_.longitude_deg;
    // With a maximum latitude of 20, a point moving from 20 to 18 may shrink the box, but another
    // point could still lie at 20, so a full pass has to decide. Moving from 20 to 25 needs no
    // pass: extending sets the edge to 25. If the new coordinate does not count, the point leaves
    // the box altogether, and lying on any edge is enough.
    const bool mayShrink =
        countsForBoundingBox(newCoordinate)
            ? (onMinLat && newCoordinate.latitude_deg > oldCoordinate.latitude_deg) ||
                  (onMinLon && newCoordinate.longitude_deg > oldCoordinate.longitude_deg) ||
                  (onMaxLat && newCoordinate.latitude_deg < oldCoordinate.latitude_deg) ||
                  (onMaxLon && newCoordinate.longitude_deg < oldCoordinate.longitude_deg)
            : (onMinLat || onMinLon || onMaxLat || onMaxLon);
    if (mayShrink) {
      rebuildBoundingBoxWgs84();
      return;
    }
  }
  if (extendBoundingBoxWgs84(newCoordinate)) {
    emit signalBoundingBoxWgs84Changed();
  }
}

// ---- render snapshot ----

const NetworkRenderSnapshot& HydraulicData::networkRenderSnapshot() const {
  // The geometry revision alone decides whether the cache is rebuilt; an attribute change just
  // updates the visual revision stamped on it. The returned reference points at the cache itself,
  // so its content changes when a later call rebuilds it.
  if (renderSnapshotCache_.geometryRevision != geometryRevision_) {
    rebuildNetworkRenderSnapshot();
  }
  renderSnapshotCache_.visualRevision = visualRevision_;
  return renderSnapshotCache_;
}

void HydraulicData::rebuildNetworkRenderSnapshot() const {
  renderSnapshotCache_ = buildNetworkRenderSnapshot(networkHydraulic_, geometryRevision_, visualRevision_);
}

void HydraulicData::refreshNetworkRenderSnapshotIds() const {
  // A cache that is already behind the geometry revision is left alone, since the next
  // networkRenderSnapshot() call rebuilds it anyway. Only a current cache would otherwise go on
  // showing old ids.
  if (renderSnapshotCache_.geometryRevision == geometryRevision_) {
    rebuildNetworkRenderSnapshot();
  }
}

// ---- selection and view requests ----

void HydraulicData::setSelectedUuid(InfrastructureEntity kind, const QUuid& uuid) {
  // No selection is stored here; the request becomes a signal carrying a copy of the record. An
  // unknown UUID, or one that does not belong to the given kind, emits nothing.
  switch (kind) {
    case InfrastructureEntity::Junction:
      if (const auto record = junction(uuid)) {
        emit signalSelectedJunction(*record);
      }
      break;
    case InfrastructureEntity::Reservoir:
      if (const auto record = reservoir(uuid)) {
        emit signalSelectedReservoir(*record);
      }
      break;
    case InfrastructureEntity::Tank:
      if (const auto record = tank(uuid)) {
        emit signalSelectedTank(*record);
      }
      break;
    case InfrastructureEntity::Pipe:
      if (const auto record = pipe(uuid)) {
        emit signalSelectedPipe(*record);
      }
      break;
    case InfrastructureEntity::Pump:
      if (const auto record = pump(uuid)) {
        emit signalSelectedPump(*record);
      }
      break;
    case InfrastructureEntity::Valve:
      if (const auto record = valve(uuid)) {
        emit signalSelectedValve(*record);
      }
      break;
    case InfrastructureEntity::DemandPoint:
      if (const auto record = demandPoint(uuid)) {
        emit signalSelectedDemandPoint(*record);
      }
      break;
    default:
      break;
  }
}

void HydraulicData::requestEntityLocate(InfrastructureEntity kind, const QUuid& uuid) {
  // Demand points are looked up apart because neither common-data function covers their kind.
  const bool exists = kind == InfrastructureEntity::DemandPoint
                          ? demandPoint(uuid).has_value()
                          : nodeCommonData(kind, uuid).has_value() || linkCommonData(kind, uuid).has_value();
  if (exists) {
    emit signalEntityLocateRequested(kind, uuid);
  }
}

void HydraulicData::requestDemandPointAttachmentSelection(const QUuid& uuid) {
  if (demandPoint(uuid)) {
    emit signalDemandPointAttachmentSelectionRequested(uuid);
  }
}

void HydraulicData::emitConnectedPipeChanges(const QUuid& nodeUuid) {
  // A pipe with both ends on the node is announced once. The loop walks the live list while
  // emitting, so slots must not add or remove pipes.
  for (const auto& pipe : networkHydraulic_.links_pipes) {
    if (pipe.node_uuid_from == nodeUuid || pipe.node_uuid_to == nodeUuid) {
      emit signalLinkChanged(InfrastructureEntity::Pipe, pipe.uuid);
    }
  }
}

// ---- the edit sequence ----

bool HydraulicData::refuseUncapturedEdit() {
  // True tells the caller to stop. Edit operations ask before they change anything, so a refused
  // edit leaves the network, its revisions and the capture untouched.
  if (!uncapturedEditsRefused_ || logicalEditCaptureEnabled_) {
    return false;
  }
  emit signalEditRefused();
  return true;
}

void HydraulicData::publishCapturedEdit(const HydraulicEditTransactionCapture& capture) {
  QString reason;
  // Three outcomes: a reason means the capture failed, a frame is the recorded edit, and neither
  // means there is nothing to publish.
  const std::optional<QByteArray> frame = capture.finish(entityIndex_, &reason);
  if (!reason.isEmpty()) {
    // One failed capture ends recording, so no later edits are recorded on top of a gap. The edit
    // itself stays in the network.
    logicalEditCaptureEnabled_ = false;
    emit signalLogicalEditCaptureFailed(reason);
    return;
  }
  if (frame) {
    emit signalLogicalEditRecorded(*frame);
  }
}

// Has to run after the data changed and before the entity's change signal, so that slots see the
// new revisions. From visual 5 and geometry 3, an Attribute change gives 6 and 3, and a Geometry
// change after it gives 7 and 4, which also makes the render snapshot rebuild on its next read.
void HydraulicData::markNetworkChanged(NetworkChange change, const QUuid& uuid) {
  if (simulationResultTimeline_) {
    markSimulationResultTimelineStale(uuid);
  }
  symbologyStale_ = true;  // rebuilt on the next read, see symbology()
  ++visualRevision_;
  if (change == NetworkChange::Geometry) {
    ++geometryRevision_;
  }
  timeChangedLast_ = QDateTime::currentDateTimeUtc();
  // Kept apart from the increment above so that the time stamp is set too before a slot runs.
  if (change == NetworkChange::Geometry) {
    emit signalNetworkGeometryChanged(geometryRevision_);
  }
}

bool HydraulicData::emitNodeChangedIfSuccessful(const QUuid& uuid, bool ok, NetworkChange change) {
  if (!ok) {
    return false;
  }
  // Marking comes before the kind look-up, so a successful edit is counted even if the UUID is not
  // found among the nodes; then there is no node signal and the result is false.
  markNetworkChanged(change, uuid);
  const auto kind = nodeEntityType(uuid);
  if (!kind) {
    return false;
  }
  emit signalNodeChanged(*kind, uuid);
  return true;
}

bool HydraulicData::emitLinkChangedIfSuccessful(const QUuid& uuid, bool ok, NetworkChange change) {
  if (!ok) {
    return false;
  }
  markNetworkChanged(change, uuid);
  const auto kind = linkEntityType(uuid);
  if (!kind) {
    return false;
  }
  emit signalLinkChanged(*kind, uuid);
  return true;
}

// ---- edit scope ----

HydraulicData::EditScope::EditScope(HydraulicData& model, QString operation, const QUuid& uuid)
    : data(model),
      capture(std::make_unique<HydraulicEditTransactionCapture>(std::move(operation), QString())),
      enabled(model.logicalEditCaptureEnabled()) {
  // The entity is watched while it is still unedited, which is why the scope must open before the
  // editor call. A null UUID watches nothing, leaving it to the caller to add entities.
  if (enabled && !uuid.isNull()) {
    capture->watch(model.entityIndex_, uuid);
  }
}

HydraulicData::EditScope::~EditScope() {
  // Capture must have been on at opening and still be on now. If it was switched on in between,
  // nothing was watched before the edit; if it was switched off, the edit is no longer to be
  // recorded.
  if (enabled && data.logicalEditCaptureEnabled()) {
    data.publishCapturedEdit(*capture);
  }
}

void HydraulicData::EditScope::watchNodeDeletionDependents(const QUuid& nodeUuid) {
  // Call this before the deletion, while links, controls, labels and demand points still name the
  // node and can be found through it.
  if (!enabled || nodeUuid.isNull()) {
    return;
  }
  const NetworkHydraulic& network = data.networkHydraulic();
  QSet<QUuid> pipes;
  QSet<QUuid> links;
  // Pipes are also collected in a set of their own because demand points attach to pipes, while
  // controls and rules may refer to any link.
  const auto watchLinks = [&](const auto& list, bool isPipe) {
    for (const auto& link : list) {
      if (link.node_uuid_from == nodeUuid || link.node_uuid_to == nodeUuid) {
        if (isPipe) {
          pipes.insert(link.uuid);
        }
        links.insert(link.uuid);
        capture->watch(data.entityIndex_, link.uuid);
      }
    }
  };
  watchLinks(network.links_pipes, true);
  watchLinks(network.links_pumps, false);
  watchLinks(network.links_valves, false);
  // Needs the complete links set, so the three passes above must come first. A control counts when
  // the node triggers it or when it acts on one of the node's links.
  for (const auto& control : network.controls_simple) {
    if (control.trigger_node_uuid == nodeUuid || links.contains(control.link_uuid)) {
      capture->watch(data.entityIndex_, control.uuid);
    }
  }
  for (const auto& rule : network.controls_rules) {
    bool referenced = hydraulic_rule_dependencies::referencesEntity(rule, nodeUuid);
    // Stops at the first link the rule refers to, and does not run at all if the rule names the
    // node itself.
    for (auto it = links.cbegin(); !referenced && it != links.cend(); ++it) {
      referenced = hydraulic_rule_dependencies::referencesEntity(rule, *it);
    }
    if (referenced) {
      capture->watch(data.entityIndex_, rule.uuid);
    }
  }
  for (const auto& label : network.map_labels) {
    if (label.anchor_node_uuid == nodeUuid) {
      capture->watch(data.entityIndex_, label.uuid);
    }
  }
  for (const auto& point : network.demand_points) {
    const auto& attachment = point.attachment;
    // A point on a pipe is affected in two ways: the pipe ends at the node, or the node is its
    // assigned junction. A point on a pipe from the node to another junction is therefore watched
    // even if that other junction is the assigned one.
    const bool onPipe =
        attachment.type == HydraulicDemandPointAttachmentType::Pipe &&
        (pipes.contains(attachment.pipe_uuid) || attachment.pipe_assigned_junction_uuid == nodeUuid);
    const bool atJunction = attachment.type == HydraulicDemandPointAttachmentType::Junction &&
                            attachment.junction_uuid == nodeUuid;
    if (onPipe || atJunction) {
      capture->watch(data.entityIndex_, point.uuid);
    }
  }
}

}  // namespace velto::app
