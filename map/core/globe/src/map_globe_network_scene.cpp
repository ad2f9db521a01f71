/*
 * Turns a retained network snapshot into the vertex and instance lists drawn on the globe, in
 * float positions relative to one render origin. Setters store a changed value and then either
 * rebuild everything or use an invalidation to redo just the lists that depend on it. The whole
 * rebuild also fills the icon and junction markers, the key of each entity by UUID, and the index
 * from entity to vertices. Partial rebuilds read those, so they rely on an earlier whole rebuild.
 * Highlights are recoloured copies of node and link vertices and must be redone whenever the
 * originals move.
 */
#include <velto/map/map_globe_network_scene.h>

#include <velto/map/map_icon_atlas.h>
#include <velto/map/map_node_declutter.h>
#include <velto/map/map_render_diagnostics.h>

#include <QLoggingCategory>
#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace velto::map {

using app::InfrastructureEntity;

namespace {

constexpr quint8 kGlobeSceneJunction = quint8(InfrastructureEntity::Junction);
constexpr quint8 kGlobeSceneReservoir = quint8(InfrastructureEntity::Reservoir);
constexpr quint8 kGlobeSceneTank = quint8(InfrastructureEntity::Tank);
constexpr quint8 kGlobeSceneDemandPoint = quint8(InfrastructureEntity::DemandPoint);

// Two triangles covering the square from -1 to 1. The six corners per quad are also the stride
// that picking uses to walk the node and icon lists.
constexpr float kGlobeSceneQuadCorners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};

// |a - b| · 10^12 <= min(|a|, |b|).
bool globeSceneFuzzyEqual(double a, double b) {
  // The tolerance is relative, so 0 equals nothing but 0. Callers compare 1 + a with 1 + b for
  // this reason: 0 and 1e-13 then differ by about 0.1 after scaling, which is below 1, and count
  // as equal.
  return std::abs(a - b) * 1e12 <= std::min(std::abs(a), std::abs(b));
}

// The difference is taken in double before narrowing; two large coordinates narrowed first would
// lose the small distance between them.
QVector3D globeSceneRelative(const GeoWgs84Ellipsoid::EcefPositionD& p,
                             const GeoWgs84Ellipsoid::EcefPositionD& o) {
  return QVector3D(float(p.x - o.x), float(p.y - o.y), float(p.z - o.z));
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Vertex index.

void MapGlobeVertexIndex::append(quint64 key, int first, int count) {
  // Each key owns a chain of runs inside the shared runs_ list, linked by index. A negative tail
  // means that the key has no run yet.
  Ends& ends = ends_[key];
  if (ends.tail >= 0) {
    Run& tail = runs_[std::size_t(ends.tail)];
    // Adjacent ranges are merged to keep chains short. Appending (0, 6) and then (6, 6) leaves one
    // run (0, 12), while a later (30, 6) starts a second run.
    if (tail.first + tail.count == first) {
      tail.count += count;
      return;
    }
  }
  // Links are indices because push_back may move the storage, which would break pointers into it.
  // The old tail is looked up again after the push for the same reason.
  const int index = int(runs_.size());
  runs_.push_back({first, count, -1});
  if (ends.tail >= 0) {
    runs_[std::size_t(ends.tail)].next = index;
  } else {
    ends.head = index;
  }
  ends.tail = index;
}

// Expands the runs in the order they were appended, so the first element is the first vertex
// recorded for the key. An unknown key is expected to visit no run and give an empty list.
QList<int> MapGlobeVertexIndex::indicesOf(quint64 key) const {
  QList<int> out;
  forEachRun(key, [&out](int first, int count) {
    for (int i = 0; i < count; ++i) {
      out.append(first + i);
    }
  });
  return out;
}

QHash<quint64, QList<int>> MapGlobeVertexIndex::toHash() const {
  QHash<quint64, QList<int>> out;
  for (auto it = ends_.cbegin(); it != ends_.cend(); ++it) {
    out.insert(it.key(), indicesOf(it.key()));
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Invalidation rules.

namespace MapGlobeSceneSync {

MapGlobeSceneInvalidation forSnapshot(bool geometryChanged) {
  MapGlobeSceneInvalidation r;
  r.geometry = geometryChanged;
  return r;
}

MapGlobeSceneInvalidation forSymbology(const MapGlobeSceneSymbologyChanges& c) {
  MapGlobeSceneInvalidation r;
  // Applying a partial invalidation does not run the attachment pass, so a new thickness with
  // attachments present needs the whole rebuild. That rebuild covers the remaining flags, which is
  // why they are not set.
  if (c.linkThicknessChanged && c.hasDemandPointAttachments) {
    r.geometry = true;
    return r;
  }
  r.icons = c.iconStyleChanged;
  r.models = c.iconStyleChanged;
  r.junctions = c.nodeSizeChanged;
  // With the x-ray view off its lists are kept empty, so there is nothing to refresh.
  r.undergroundXRay = c.nodeSizeChanged && c.xrayEnabled;
  r.flowDirections = c.flowStyleChanged;
  r.highlights = c.highlightStyleChanged;
  return r;
}

MapGlobeSceneInvalidation forSelection() {
  MapGlobeSceneInvalidation r;
  // Base node and link vertices stay as they are; a selection is shown through separate highlight
  // copies.
  r.icons = r.models = r.highlights = true;
  return r;
}

MapGlobeSceneInvalidation forDiagnostics() {
  MapGlobeSceneInvalidation r;
  r.highlights = true;
  return r;
}

MapGlobeSceneInvalidation forIconModelMode() {
  MapGlobeSceneInvalidation r;
  r.icons = r.models = true;
  return r;
}

MapGlobeSceneInvalidation forFlowScale(bool use3dIconModels, bool iconSizeInPixels) {
  MapGlobeSceneInvalidation r;
  // The scale in pixels per metre matters to the models only when they are in use and their size
  // is given in pixels.
  r.models = use3dIconModels && iconSizeInPixels;
  r.flowDirections = true;
  return r;
}

// Combines two invalidations so that one pass can serve both. Geometry absorbs everything else,
// since the whole rebuild also runs every partial step.
MapGlobeSceneInvalidation merge(const MapGlobeSceneInvalidation& a, const MapGlobeSceneInvalidation& b) {
  MapGlobeSceneInvalidation r;
  if (a.geometry || b.geometry) {
    r.geometry = true;
    return r;
  }
  r.icons = a.icons || b.icons;
  r.models = a.models || b.models;
  r.junctions = a.junctions || b.junctions;
  r.undergroundXRay = a.undergroundXRay || b.undergroundXRay;
  r.flowDirections = a.flowDirections || b.flowDirections;
  r.highlights = a.highlights || b.highlights;
  return r;
}

}  // namespace MapGlobeSceneSync

// ---------------------------------------------------------------------------------------------
// Intake.

void MapGlobeNetworkScene::setNetworkSnapshot(const app::NetworkRenderSnapshot& snapshot) {
  const MapRetainedNetworkScene::Change change = retainedScene_.assignSnapshot(snapshot);
  // An update that leaves the geometry unchanged keeps the current vertices and origin.
  if (!change.geometry) {
    return;
  }
  // The origin follows the network: its first finite coordinate at height 0.
  std::optional<model::CoordinateWGS84> first;
  // Nodes are searched first, then link points, then demand points of attachments. The later loops
  // test !first, so they do nothing once a usable coordinate is found.
  for (const app::NetworkRenderNode& node : retainedScene_.nodes) {
    if (mapCoordinateUsable(node.coordinate.longitude_deg, node.coordinate.latitude_deg)) {
      first = node.coordinate;
      break;
    }
  }
  for (qsizetype i = 0; !first && i < retainedScene_.links.size(); ++i) {
    for (const model::CoordinateWGS84& point : retainedScene_.links.at(i).points) {
      if (mapCoordinateUsable(point.longitude_deg, point.latitude_deg)) {
        first = point;
        break;
      }
    }
  }
  for (qsizetype i = 0; !first && i < retainedScene_.attachments.size(); ++i) {
    const app::NetworkRenderDemandPointAttachment& a = retainedScene_.attachments.at(i);
    if (mapCoordinateUsable(a.demandPointCoordinate.longitude_deg, a.demandPointCoordinate.latitude_deg)) {
      first = a.demandPointCoordinate;
    }
  }
  // With no usable coordinate, for example in an empty network, the previous origin stays in
  // force.
  if (first) {
    const GeoWgs84Ellipsoid::EcefPositionD o =
        GeoWgs84Ellipsoid::geodeticToEcefD(first->longitude_deg, first->latitude_deg, 0.0);
    if (std::isfinite(o.x) && std::isfinite(o.y) && std::isfinite(o.z)) {
      renderOrigin_ = o;
      hasRenderOrigin_ = true;
    }
  }
  // This must follow the origin update, because every position built here is stored relative to
  // it.
  rebuildNetworkGeometry();
}

void MapGlobeNetworkScene::setSymbology(const app::MapNetworkRenderSymbology& s) {
  const app::MapNetworkRenderSymbology& o = symbology_;
  MapGlobeSceneSymbologyChanges c;
  // The metre values are compared as !(a == b), so a NaN on either side counts as a change.
  c.linkThicknessChanged = s.linkThicknessUnit != o.linkThicknessUnit ||
                           s.linkThicknessPixels != o.linkThicknessPixels ||
                           !(s.linkThicknessMetres == o.linkThicknessMetres);
  c.iconStyleChanged = s.iconSizeUnit != o.iconSizeUnit || s.iconSizePixels != o.iconSizePixels ||
                       !(s.iconSizeMetres == o.iconSizeMetres) || s.iconsVisible != o.iconsVisible;
  // The size in pixels is left out on purpose of the comparison's result: in pixel mode junction
  // instances get a fixed radius of 1, so a new pixel size changes no instance data.
  c.nodeSizeChanged =
      s.nodeSizeUnit != o.nodeSizeUnit ||
      (s.nodeSizeUnit == NetworkSymbologySizeUnit::Metres && !(s.nodeSizeMetres == o.nodeSizeMetres));
  c.flowStyleChanged = s.flowArrowsVisible != o.flowArrowsVisible || s.flowArrowSize != o.flowArrowSize ||
                       s.linkFlowDirections.isEmpty() != o.linkFlowDirections.isEmpty() ||
                       c.linkThicknessChanged;
  // Halo widths are derived from the link thickness, and node visibility takes part in choosing
  // which node vertices are copied.
  c.highlightStyleChanged = c.linkThicknessChanged || s.nodesVisible != o.nodesVisible;
  c.hasDemandPointAttachments = !retainedScene_.attachments.isEmpty();
  c.xrayEnabled = undergroundXRayEnabled_;
  // o refers to symbology_, so all comparisons must be done before this assignment. The rebuilds
  // started below read the new values from the member.
  symbology_ = s;
  applySceneInvalidation(MapGlobeSceneSync::forSymbology(c));
}

bool MapGlobeNetworkScene::setHiddenEntityUuids(const QSet<QUuid>& uuids) {
  bool same = uuids.isEmpty() && hiddenEntityUuids_.isEmpty();
  // Sets of equal size are the same when every member of one is in the other. Returning early here
  // avoids a whole rebuild for an identical set.
  if (!same && uuids.size() == hiddenEntityUuids_.size()) {
    same = std::all_of(uuids.cbegin(), uuids.cend(),
                       [&](const QUuid& u) { return hiddenEntityUuids_.contains(u); });
  }
  if (same) {
    return false;
  }
  hiddenEntityUuids_ = uuids;
  rebuildNetworkGeometry();
  return true;
}

bool MapGlobeNetworkScene::setNodeDeclutteringEnabled(bool enabled) {
  if (enabled == nodeDeclutteringEnabled_) {
    return false;
  }
  nodeDeclutteringEnabled_ = enabled;
  rebuildNetworkGeometry();
  return true;
}

// The value is clamped before it is compared, so asking for 80 while 50 is stored changes nothing
// and returns false. Values below 2 are stored as given but drawn at 2, through
// effectiveGroundOffsetM.
bool MapGlobeNetworkScene::setGroundOffsetM(double offsetM) {
  if (!std::isfinite(offsetM)) {
    return false;
  }
  const double v = std::clamp(offsetM, 0.0, 50.0);
  if (globeSceneFuzzyEqual(1.0 + groundOffsetM_, 1.0 + v)) {
    return false;
  }
  groundOffsetM_ = v;
  rebuildNetworkGeometry();
  return true;
}

bool MapGlobeNetworkScene::setVerticalExaggeration(double exaggeration) {
  if (!std::isfinite(exaggeration)) {
    return false;
  }
  // Clamped before the comparison as well: 7 becomes 5, and returns false if 5 is already in
  // force.
  const double v = std::clamp(exaggeration, 0.5, 5.0);
  if (globeSceneFuzzyEqual(1.0 + verticalExaggeration_, 1.0 + v)) {
    return false;
  }
  verticalExaggeration_ = v;
  rebuildNetworkGeometry();
  return true;
}

// Supplies an origin only while none is set. A later snapshot with changed geometry and a usable
// coordinate still replaces it.
bool MapGlobeNetworkScene::setRenderOriginEcef(const GeoWgs84Ellipsoid::EcefPositionD& origin) {
  if (hasRenderOrigin_ || !std::isfinite(origin.x) || !std::isfinite(origin.y) || !std::isfinite(origin.z)) {
    return false;
  }
  renderOrigin_ = origin;
  hasRenderOrigin_ = true;
  if (retainedScene_.valid) {
    rebuildNetworkGeometry();
  }
  return true;
}

// Storing a resolver rebuilds nothing by itself; existing vertices keep their positions until a
// later rebuild.
void MapGlobeNetworkScene::setTerrainElevationResolver(TerrainElevationResolver resolver) {
  terrainElevationResolver_ = std::move(resolver);
}

// Demand points are recorded as draped only during a whole rebuild with this resolver set.
// Refreshing the heights therefore does nothing for points built before the first resolver was
// installed.
void MapGlobeNetworkScene::setSurfaceHeightResolver(SurfaceHeightResolver resolver) {
  surfaceHeightResolver_ = std::move(resolver);
}

void MapGlobeNetworkScene::applySceneInvalidation(const MapGlobeSceneInvalidation& inv) {
  // The whole rebuild already contains every step below, so continuing would do the work twice.
  if (inv.geometry) {
    rebuildNetworkGeometry();
    return;
  }
  if (inv.icons) {
    rebuildIcons();
  }
  if (inv.models) {
    rebuildTankInstances();
    rebuildReservoirInstances();
  }
  if (inv.junctions) {
    rebuildJunctionInstances();
  }
  if (inv.undergroundXRay) {
    rebuildUndergroundXRayGeometry();
  }
  if (inv.flowDirections) {
    rebuildFlowDirections();
  }
  if (inv.highlights) {
    rebuildHighlights();
  }
}

// Kind and UUID together identify the selection; a change in either one rebuilds. A null UUID
// leaves nothing highlighted.
bool MapGlobeNetworkScene::setSelectedEntity(InfrastructureEntity kind, const QUuid& uuid) {
  if (kind == selectedEntityKind_ && uuid == selectedEntityUuid_) {
    return false;
  }
  selectedEntityKind_ = kind;
  selectedEntityUuid_ = uuid;
  applySceneInvalidation(MapGlobeSceneSync::forSelection());
  return true;
}

// Rebuilds the highlights on every call, without comparing with the old sets. The second set
// affects only the colour: its members are drawn grey instead of red.
void MapGlobeNetworkScene::setSimulationErrorEntities(const QHash<QUuid, InfrastructureEntity>& errors,
                                                      const QSet<QUuid>& staleUuids) {
  simulationErrorEntities_ = errors;
  simulationErrorUuids_ = staleUuids;
  applySceneInvalidation(MapGlobeSceneSync::forDiagnostics());
}

bool MapGlobeNetworkScene::setUse3dIconModels(bool enabled) {
  if (enabled == use3dIconModels_) {
    return false;
  }
  use3dIconModels_ = enabled;
  applySceneInvalidation(MapGlobeSceneSync::forIconModelMode());
  return true;
}

bool MapGlobeNetworkScene::setUndergroundXRayEnabled(bool enabled) {
  if (enabled == undergroundXRayEnabled_) {
    return false;
  }
  undergroundXRayEnabled_ = enabled;
  if (enabled) {
    rebuildUndergroundXRayGeometry();
  } else {
    // Switching off needs no rebuild, just empty lists; switching on builds them again from the
    // current state.
    undergroundLinkVertices_.clear();
    undergroundJunctionInstances_.clear();
  }
  return true;
}

bool MapGlobeNetworkScene::setFlowDirectionPixelsPerMeter(double pixelsPerMeter) {
  // Zero stands for no usable scale, so NaN, infinity and negative input all end up there.
  const double v = std::isfinite(pixelsPerMeter) && pixelsPerMeter > 0.0 ? pixelsPerMeter : 0.0;
  if (globeSceneFuzzyEqual(1.0 + flowDirectionPixelsPerMeter_, 1.0 + v)) {
    return false;
  }
  flowDirectionPixelsPerMeter_ = v;
  applySceneInvalidation(MapGlobeSceneSync::forFlowScale(
      use3dIconModels_, symbology_.iconSizeUnit == NetworkSymbologySizeUnit::Pixels));
  return true;
}

// ---------------------------------------------------------------------------------------------
// Placement helpers.

double MapGlobeNetworkScene::effectiveGroundOffsetM() const {
  return std::max(2.0, groundOffsetM_);
}

// Exaggeration stretches the elevation but not the offset: 100 m at factor 2 with a 5 m offset is
// drawn at 205 m. A non-finite elevation counts as 0 and leaves just the offset.
double MapGlobeNetworkScene::drawnHeightM(double elevationM) const {
  return (std::isfinite(elevationM) ? elevationM : 0.0) * verticalExaggeration_ + effectiveGroundOffsetM();
}

// The result holds only for the current render origin, so a new origin makes all stored positions
// stale.
QVector3D MapGlobeNetworkScene::ecefPositionAtHeight(const model::CoordinateWGS84& c, double heightM) const {
  return globeSceneRelative(GeoWgs84Ellipsoid::geodeticToEcefD(c.longitude_deg, c.latitude_deg, heightM),
                            renderOrigin_);
}

QVector3D MapGlobeNetworkScene::ecefPosition(const model::CoordinateWGS84& c, double elevationM) const {
  return ecefPositionAtHeight(c, drawnHeightM(elevationM));
}

// Height for a point laid on the surface, with no vertical exaggeration applied here. The optional
// output receives the surface height without the offset, which refreshDemandPointHeights later
// compares against.
double MapGlobeNetworkScene::drapedHeightM(const model::CoordinateWGS84& c, double* surfaceHeightOut) const {
  double s = 0.0;
  // A resolver that fails or gives a non-finite value counts as height 0, so s cannot carry NaN
  // into the position.
  if (surfaceHeightResolver_ && (!surfaceHeightResolver_(c, &s) || !std::isfinite(s))) {
    s = 0.0;
  }
  if (surfaceHeightOut) {
    *surfaceHeightOut = s;
  }
  return s + effectiveGroundOffsetM();
}

QPointF MapGlobeNetworkScene::declutterOffsetOf(quint32 renderId) const {
  return declutterOffsets_.value(renderId, QPointF(0.0, 0.0));
}

// Warns once per stream until it recovers. A request for 900 with 600 kept logs a message, repeats
// stay silent, and a call where everything fits removes the name so that the next reduction is
// logged again.
void MapGlobeNetworkScene::noteReducedStream(const QString& name, qsizetype requested, qsizetype kept) {
  if (requested <= kept) {
    reducedStreams_.remove(name);
    return;
  }
  if (!reducedStreams_.contains(name)) {
    reducedStreams_.insert(name);
    qWarning().noquote() << QStringLiteral("globe network stream %1 reduced to %2 vertices (%3 asked for)")
                                .arg(name)
                                .arg(kept)
                                .arg(requested);
  }
}

// ---------------------------------------------------------------------------------------------
// Whole rebuild.

void MapGlobeNetworkScene::rebuildNetworkGeometry() {
  // Lists are cleared and refilled in dependency order. Nodes come first, because their markers,
  // keys and declutter offsets are read by the steps that follow.
  ++rebuildCounts_.geometry;
  const bool diagnostics = MapRenderDiagnostics::enabled();
  if (diagnostics) {
    MapRenderDiagnostics::add(MapRenderDiagnostics::DemandAttachmentsPrepared,
                              std::uint64_t(retainedScene_.attachments.size()));
  }
  MapRenderDiagnostics::Scope scope(MapRenderDiagnostics::GlobeGeometryRebuilt);

  linkVertices_.clear();
  nodeVertices_.clear();
  selectedLinkVertices_.clear();
  selectedNodeVertices_.clear();
  diagnosticLinkVertices_.clear();
  diagnosticNodeVertices_.clear();
  // flowDirectionVertices: rewritten in place by the flow rebuild below.
  iconVertices_.clear();
  iconMarkers_.clear();
  junctionMarkers_.clear();
  linkPaths_.clear();
  undergroundLinkVertices_.clear();
  drapedDemandPoints_.clear();
  drapedPipeBends_.clear();
  entityKeyByUuid_.clear();
  linkVertexIndices_.clear();
  nodeVertexIndices_.clear();
  entityKeyByUuid_.reserve(retainedScene_.nodes.size() + retainedScene_.links.size());
  linkVertexIndices_.reserve(retainedScene_.links.size() + retainedScene_.attachments.size());
  nodeVertexIndices_.reserve(retainedScene_.nodes.size());
  minimumNodeElevationM_ = 0.0;
  geometryRevision_ = retainedScene_.geometryRevision;

  const QList<app::NetworkRenderNode>& nodes = retainedScene_.nodes;
  // The lowest finite elevation replaces missing ones: with 40, NaN and 55 the middle node is
  // placed at 40. Hidden nodes take part too, so hiding one does not shift nodes without an
  // elevation.
  double minimum = std::numeric_limits<double>::infinity();
  for (const app::NetworkRenderNode& node : nodes) {
    if (std::isfinite(node.coordinate.longitude_deg) && std::isfinite(node.coordinate.latitude_deg) &&
        std::isfinite(node.elevationM)) {
      minimum = std::min(minimum, node.elevationM);
    }
  }
  minimumNodeElevationM_ = std::isfinite(minimum) ? minimum : 0.0;

  struct PreparedNode {
    qsizetype index = 0;
    double elevationM = 0.0;
  };
  QList<PreparedNode> prepared;
  prepared.reserve(nodes.size());
  qsizetype nonJunctions = 0;
  for (qsizetype i = 0; i < nodes.size(); ++i) {
    const app::NetworkRenderNode& node = nodes.at(i);
    // Nodes dropped here get no key, marker or vertex, which also keeps them out of the
    // highlights.
    if (hiddenEntityUuids_.contains(node.uuid) ||
        !mapCoordinateUsable(node.coordinate.longitude_deg, node.coordinate.latitude_deg)) {
      continue;
    }
    prepared.append({i, std::isfinite(node.elevationM) ? node.elevationM : minimumNodeElevationM_});
    nonJunctions += node.kind != InfrastructureEntity::Junction ? 1 : 0;
  }

  // Cleared even when decluttering is off, so that declutterOffsetOf then returns zero for every
  // node.
  declutterOffsets_.clear();
  if (nodeDeclutteringEnabled_ && prepared.size() > 1) {
    const app::NetworkRenderNode& firstNode = nodes.at(prepared.first().index);
    // Offsets are computed in a flat plane. Each node is measured from the first prepared one and
    // projected on that node's east and north axes, at height 0 so that elevation plays no part.
    const GeoWgs84Ellipsoid::EcefPositionD o = GeoWgs84Ellipsoid::geodeticToEcefD(
        firstNode.coordinate.longitude_deg, firstNode.coordinate.latitude_deg, 0.0);
    const GeoWgs84Ellipsoid::LocalFrame frame = GeoWgs84Ellipsoid::localFrameAtGeodetic(
        firstNode.coordinate.longitude_deg, firstNode.coordinate.latitude_deg, 0.0);
    QList<MapNodeDeclutterInput> inputs;
    inputs.reserve(prepared.size());
    for (const PreparedNode& p : prepared) {
      const app::NetworkRenderNode& node = nodes.at(p.index);
      const GeoWgs84Ellipsoid::EcefPositionD e = GeoWgs84Ellipsoid::geodeticToEcefD(
          node.coordinate.longitude_deg, node.coordinate.latitude_deg, 0.0);
      const double dx = e.x - o.x;
      const double dy = e.y - o.y;
      const double dz = e.z - o.z;
      const double east =
          double(frame.east.x()) * dx + double(frame.east.y()) * dy + double(frame.east.z()) * dz;
      const double north =
          double(frame.north.x()) * dx + double(frame.north.y()) * dy + double(frame.north.z()) * dz;
      inputs.append({node.renderId, east, north});
    }
    declutterOffsets_ = computeNodeDeclutterOffsets(inputs, 1.0);
  }

  // Junctions add no quad in appendNode, so only the other kinds need room.
  nodeVertices_.reserve(6 * nonJunctions);
  QHash<quint32, QVector3D> drapedDemandPositions;
  for (const PreparedNode& p : prepared) {
    const app::NetworkRenderNode& node = nodes.at(p.index);
    const quint8 kind = quint8(node.kind);
    const model::CoordinateWGS84 coordinate =
        mapGlobeCoordinateWithDeclutterOffset(node.coordinate, declutterOffsetOf(node.renderId));
    QVector3D position;
    // Only demand points follow the surface, and only with a resolver set; other nodes use their
    // own elevation with exaggeration.
    const bool draped = kind == kGlobeSceneDemandPoint && bool(surfaceHeightResolver_);
    double s = 0.0;
    if (draped) {
      position = ecefPositionAtHeight(coordinate, drapedHeightM(coordinate, &s));
      drapedDemandPositions.insert(node.renderId, position);
    } else {
      position = ecefPosition(coordinate, p.elevationM);
    }
    entityKeyByUuid_.insert(node.uuid, mapGlobeEntityKey(kind, node.renderId));
    appendNode(kind, node.renderId, position);
    // An index is kept rather than a pointer because iconMarkers_ can still grow. It lets
    // moveDemandPoint find the marker, and -1 means that there is no icon.
    int iconIndex = -1;
    if (mapHasIcon(node.kind)) {
      iconIndex = int(iconMarkers_.size());
      iconMarkers_.append({kind, node.renderId, position});
    }
    if (kind == kGlobeSceneJunction) {
      junctionMarkers_.append({node.renderId, position});
    }
    if (draped) {
      // The stored coordinate already includes the declutter offset, so a later height refresh
      // moves the point up or down without shifting it sideways.
      drapedDemandPoints_.append({node.renderId, coordinate, s, iconIndex});
    }
  }

  // Highlights stay at the end of this sequence because they copy node and link vertices; run
  // earlier, they would miss vertices added afterwards.
  runLinkPass();
  rebuildJunctionInstances();
  rebuildUndergroundXRayGeometry();
  rebuildFlowDirections();
  runAttachmentPass(drapedDemandPositions);
  rebuildIcons();
  rebuildTankInstances();
  rebuildReservoirInstances();
  rebuildHighlights();
}

// ---------------------------------------------------------------------------------------------
// Nodes, icons, junctions.

void MapGlobeNetworkScene::appendNode(quint8 kind, quint32 renderId, const QVector3D& position) {
  // Junctions are drawn as instances built from junctionMarkers_, so they have neither quad nor
  // entry in nodeVertexIndices_.
  if (kind == kGlobeSceneJunction) {
    return;
  }
  // The range is recorded before the vertices are added, so the current size is the index of the
  // first one.
  nodeVertexIndices_.append(mapGlobeEntityKey(kind, renderId), int(nodeVertices_.size()), 6);
  for (const auto& c : kGlobeSceneQuadCorners) {
    MapNetworkNodeVertex v;
    v.position = position;
    v.corner = QVector2D(c[0], c[1]);
    // The base colour carries the render id in its first component. A float holds whole numbers
    // exactly up to 16,777,216; the integer field beside it has no such limit.
    v.color = QVector4D(float(renderId), 0.0f, 0.0f, 1.0f);
    v.extraSizePx = 0.0f;
    v.billboard = 1.0f;
    v.renderId = renderId;
    v.kind = kind;
    nodeVertices_.append(v);
  }
}

void MapGlobeNetworkScene::appendIcon(const IconMarker& marker) {
  // Reservoirs and tanks shown as 3D models get no flat icon, otherwise both would appear at the
  // same place.
  if (use3dIconModels_ && (marker.kind == kGlobeSceneReservoir || marker.kind == kGlobeSceneTank)) {
    return;
  }
  const MapIconAtlasEntry entry = mapIconAtlasEntry(InfrastructureEntity(marker.kind));
  if (!entry.valid) {
    return;
  }
  // The second colour component tells node kinds, at 0, from all other kinds, at 1.
  const bool nodeKind = marker.kind == kGlobeSceneJunction || marker.kind == kGlobeSceneReservoir ||
                        marker.kind == kGlobeSceneTank || marker.kind == kGlobeSceneDemandPoint;
  for (const auto& c : kGlobeSceneQuadCorners) {
    MapNetworkIconVertex v;
    v.position = marker.position;
    // Offsets are in units of the icon size: an aspect of 1 gives corners at -0.5 and 0.5. Picking
    // scales the same offsets to get its hit box.
    v.offset = QVector2D(float(c[0] * entry.aspectX / 2.0), float(c[1] * entry.aspectY / 2.0));
    // Corners with negative y take the larger v, so the texture runs opposite to the vertical
    // corner axis.
    v.atlasUv = QVector2D(float(c[0] < 0 ? entry.u : entry.u + entry.width),
                          float(c[1] < 0 ? entry.v + entry.height : entry.v));
    v.color = QVector4D(float(marker.renderId), nodeKind ? 0.0f : 1.0f, 0.0f, 1.0f);
    v.renderId = marker.renderId;
    v.kind = marker.kind;
    iconVertices_.append(v);
  }
}

void MapGlobeNetworkScene::rebuildIcons() {
  ++rebuildCounts_.icons;
  iconVertices_.clear();
  // The list is already cleared, so hidden icons vanish, while the markers remain and can restore
  // them without a geometry rebuild.
  if (!symbology_.iconsVisible) {
    return;
  }
  iconVertices_.reserve(6 * iconMarkers_.size());
  for (const IconMarker& marker : iconMarkers_) {
    appendIcon(marker);
  }
}

void MapGlobeNetworkScene::rebuildJunctionInstances() {
  ++rebuildCounts_.junctions;
  junctionInstances_.clear();
  if (junctionMarkers_.isEmpty()) {
    return;
  }
  // In pixel mode the radius is a plain 1. In metres it is half the node size, so 3 m gives 1.5.
  const float radius = symbology_.nodeSizeUnit == NetworkSymbologySizeUnit::Pixels
                           ? 1.0f
                           : float(0.5 * symbology_.nodeSizeMetres);
  junctionInstances_.reserve(junctionMarkers_.size());
  for (const JunctionMarker& m : junctionMarkers_) {
    junctionInstances_.append({m.renderId, float(m.renderId), m.position, radius});
  }
}

// Moves a demand point in place: its quad, the link vertices filed under its key, and its icon
// marker. The icon vertices themselves stay old until rebuildIcons runs, which the caller does
// once after all moves.
void MapGlobeNetworkScene::moveDemandPoint(quint32 renderId, int iconIndex, const QVector3D& position) {
  const quint64 key = mapGlobeEntityKey(kGlobeSceneDemandPoint, renderId);
  for (int i : nodeVertexIndices_.indicesOf(key)) {
    if (i >= 0 && i < nodeVertices_.size()) {
      nodeVertices_[i].position = position;
    }
  }
  const QList<int> links = linkVertexIndices_.indicesOf(key);
  if (!links.isEmpty() && links.first() >= 0 && links.first() < linkVertices_.size()) {
    // Vertices under this key have the demand point as their position and keep their far end. One
    // width direction, taken from the first vertex, is therefore shared by all of them.
    const QVector3D w = linkWidthDirection(position, linkVertices_.at(links.first()).otherEnd);
    for (int i : links) {
      if (i >= 0 && i < linkVertices_.size()) {
        linkVertices_[i].position = position;
        linkVertices_[i].widthDirection = w;
      }
    }
  }
  if (iconIndex >= 0 && iconIndex < iconMarkers_.size()) {
    iconMarkers_[iconIndex].position = position;
  }
}

// Asks the resolver again for each draped point and moves those whose surface height changed,
// sparing a whole rebuild. Returns whether anything moved.
bool MapGlobeNetworkScene::refreshDemandPointHeights() {
  if (!surfaceHeightResolver_ || drapedDemandPoints_.isEmpty()) {
    return false;
  }
  bool moved = false;
  for (DrapedDemandPoint& point : drapedDemandPoints_) {
    double h = 0.0;
    // Uses the same fallback as drapedHeightM, so a point that still has no height compares 0 with
    // 0 and stays put.
    if (!surfaceHeightResolver_(point.coordinate, &h) || !std::isfinite(h)) {
      h = 0.0;
    }
    // The comparison is with the height last applied, so slow drift is not lost. From 10.00, a
    // height of 10.03 is ignored, but 10.06 moves the point.
    if (std::abs(h - point.surfaceHeightM) < 0.05) {
      continue;
    }
    point.surfaceHeightM = h;
    moveDemandPoint(point.renderId, point.iconIndex,
                    ecefPositionAtHeight(point.coordinate, h + effectiveGroundOffsetM()));
    moved = true;
  }
  // Icon vertices and highlights are copies that still hold the old positions. Redoing them once
  // here is cheaper than once per moved point.
  if (moved) {
    rebuildIcons();
    rebuildHighlights();
  }
  return moved;
}

// ---------------------------------------------------------------------------------------------
// Highlights.

void MapGlobeNetworkScene::appendEntityHighlight(quint8 kind, quint32 renderId, const QColor& colour,
                                                 float ribbonHalo, float nodeHalo,
                                                 QList<MapNetworkLinkVertex>* links,
                                                 QList<MapNetworkNodeVertex>* nodes) {
  // Highlights are copies of the entity's vertices with a new colour and halo, so the base lists
  // stay untouched. A null target list skips that half of the work.
  const quint64 key = mapGlobeEntityKey(kind, renderId);
  const QVector4D c(float(colour.redF()), float(colour.greenF()), float(colour.blueF()),
                    float(colour.alphaF()));
  if (links) {
    linkVertexIndices_.forEachRun(key, [&](int first, int count) {
      links->reserve(links->size() + count);
      for (int i = first; i < first + count; ++i) {
        if (i >= 0 && i < linkVertices_.size()) {
          MapNetworkLinkVertex v = linkVertices_.at(i);
          v.color = c;
          v.extraWidthPx = ribbonHalo;
          links->append(v);
        }
      }
    });
  }
  if (nodes && (kind != kGlobeSceneJunction || symbology_.nodesVisible)) {
    nodeVertexIndices_.forEachRun(key, [&](int first, int count) {
      nodes->reserve(nodes->size() + count);
      for (int i = first; i < first + count; ++i) {
        if (i >= 0 && i < nodeVertices_.size()) {
          MapNetworkNodeVertex v = nodeVertices_.at(i);
          v.color = c;
          v.extraSizePx = nodeHalo;
          nodes->append(v);
        }
      }
    });
  }
}

void MapGlobeNetworkScene::rebuildHighlights() {
  ++rebuildCounts_.highlights;
  selectedLinkVertices_.clear();
  selectedNodeVertices_.clear();
  diagnosticLinkVertices_.clear();
  diagnosticNodeVertices_.clear();
  const float k = float(symbology_.linkThicknessPixels);
  // The halo is the extra width on each side. At thickness 4 the normal halo is (6 - 4) / 2 = 1
  // and the wide one is 3; at 0.5 the minimum of 3 applies and the normal halo is 1.25.
  const float normalHalo = (std::max(3.0f, k + 2.0f) - k) / 2.0f;
  const float wideHalo = (std::max(3.0f, k + 6.0f) - k) / 2.0f;
  if (!selectedEntityUuid_.isNull() && selectedEntityKind_ != InfrastructureEntity::None) {
    const InfrastructureEntity errorKind =
        simulationErrorEntities_.value(selectedEntityUuid_, InfrastructureEntity::None);
    const auto it = entityKeyByUuid_.constFind(selectedEntityUuid_);
    // The key holds the kind in the eight bits above the low 32, which hold the render id. A
    // selection whose kind differs from the stored one is not highlighted.
    if (it != entityKeyByUuid_.cend() && quint8((*it >> 32) & 0xffu) == quint8(selectedEntityKind_)) {
      // A selected entity that is also in error gets the wide halo, because its diagnostic copy
      // uses the normal one and would otherwise have the same width.
      const bool wide = errorKind == selectedEntityKind_;
      const quint8 kind = quint8(selectedEntityKind_);
      QList<MapNetworkNodeVertex>* nodeList = &selectedNodeVertices_;
      // These kinds are not shown as flat quads here, so no node highlight is made for them; link
      // vertices under the key are still copied.
      if (kind == kGlobeSceneJunction ||
          (use3dIconModels_ && (kind == kGlobeSceneReservoir || kind == kGlobeSceneTank))) {
        nodeList = nullptr;
      }
      appendEntityHighlight(kind, quint32(*it & 0xffffffffu), QColor::fromRgba64(0x0000, 0xBEBE, 0xFFFF),
                            wide ? wideHalo : normalHalo, wide ? 5.0f : 2.0f, &selectedLinkVertices_,
                            nodeList);
    }
  }
  if (!entityKeyByUuid_.isEmpty()) {
    for (auto e = simulationErrorEntities_.cbegin(); e != simulationErrorEntities_.cend(); ++e) {
      const auto it = entityKeyByUuid_.constFind(e.key());
      // Errors for entities that are absent from the scene, or recorded with another kind, are
      // passed over.
      if (it == entityKeyByUuid_.cend() || quint8((*it >> 32) & 0xffu) != quint8(e.value())) {
        continue;
      }
      const QColor colour = simulationErrorUuids_.contains(e.key())
                                ? QColor::fromRgba64(0x8080, 0x8080, 0x8080)
                                : QColor::fromRgba64(0xFFFF, 0x0000, 0x0000);
      const quint8 kind = quint8(e.value());
      appendEntityHighlight(kind, quint32(*it & 0xffffffffu), colour, normalHalo, 2.0f,
                            &diagnosticLinkVertices_,
                            kind == kGlobeSceneJunction ? nullptr : &diagnosticNodeVertices_);
    }
  }
}

}  // namespace velto::map
