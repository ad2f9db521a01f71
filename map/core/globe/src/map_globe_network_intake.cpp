/*
 * Collects changes for the globe's network scene and applies them together once per frame. The
 * setters store a value and raise a pending flag; synchronize() then hands the flagged values to
 * the scene and reports which vertex groups became outdated. prepareFrame() runs synchronize()
 * first and adds what a moved render origin, new terrain or a different zoom changes. The reported
 * bits are the ones mapGlobeStreamUploads() reads to choose its streams. Two free helpers turn
 * junctions into quads and sort icons back to front.
 */
#include <velto/map/map_globe_network_intake.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace velto::map {

using app::InfrastructureEntity;

// Each junction becomes two triangles that share the diagonal from (-1,-1) to (1,1). All six
// vertices hold the same centre and radius and differ just in the corner, so the quad has no
// extent until the corner is applied. Two junctions give 12 vertices.
QList<MapGlobeJunctionVertex> mapGlobeJunctionVertices(const QList<MapGlobeJunctionInstance>& instances) {
  static constexpr float kImpostorCorners[6][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}};
  QList<MapGlobeJunctionVertex> out;
  out.reserve(6 * instances.size());
  for (const MapGlobeJunctionInstance& j : instances) {
    for (const auto& c : kImpostorCorners) {
      out.append(
          {j.position, QVector2D(c[0], c[1]), QVector4D(float(j.renderId), 0.0f, 0.0f, 1.0f), j.radius});
    }
  }
  return out;
}

namespace {

// Passes on the list's raw data pointer, so the list has to stay alive and unchanged until the
// upload has been read. The size is widened to 64 bits before the multiplication.
template <typename T>
MapGlobeStreamUpload globeIntakeUpload(MapGlobeStream stream, const QList<T>& list) {
  return {stream, list.constData(), qint64(list.size()) * qint64(sizeof(T)), int(sizeof(T))};
}

}  // namespace

// A selected group yields uploads even when its lists are empty, with a byte count of 0, so a
// stream that has run empty is still described. Junction vertices are built here, which is why the
// caller supplies the lists: the returned uploads point into them.
QList<MapGlobeStreamUpload> mapGlobeStreamUploads(
    const MapGlobeNetworkScene& scene, quint32 groups,
    const QList<MapGlobeTankModelVertex>& tankModelVertices,
    const QList<MapGlobeReservoirModelVertex>& reservoirModelVertices,
    QList<MapGlobeJunctionVertex>* undergroundJunctionVertices,
    QList<MapGlobeJunctionVertex>* junctionVertices) {
  QList<MapGlobeStreamUpload> out;
  if (groups & kMapGlobeGroupBase) {
    out.append(globeIntakeUpload(MapGlobeStream::Links, scene.linkVertices()));
    out.append(globeIntakeUpload(MapGlobeStream::Nodes, scene.nodeVertices()));
  }
  if (groups & kMapGlobeGroupHighlights) {
    out.append(globeIntakeUpload(MapGlobeStream::SelectedLinks, scene.selectedLinkVertices()));
    out.append(globeIntakeUpload(MapGlobeStream::SelectedNodes, scene.selectedNodeVertices()));
    out.append(globeIntakeUpload(MapGlobeStream::DiagnosticLinks, scene.diagnosticLinkVertices()));
    out.append(globeIntakeUpload(MapGlobeStream::DiagnosticNodes, scene.diagnosticNodeVertices()));
  }
  if (groups & kMapGlobeGroupFlow) {
    out.append(globeIntakeUpload(MapGlobeStream::FlowDirections, scene.flowDirectionVertices()));
  }
  if (groups & kMapGlobeGroupIconsAndModels) {
    out.append(globeIntakeUpload(MapGlobeStream::Icons, scene.iconVertices()));
    out.append(globeIntakeUpload(MapGlobeStream::Tanks, tankModelVertices));
    out.append(globeIntakeUpload(MapGlobeStream::Reservoirs, reservoirModelVertices));
  }
  // A null list skips the whole group, the underground links included.
  if ((groups & kMapGlobeGroupUnderground) && undergroundJunctionVertices) {
    out.append(globeIntakeUpload(MapGlobeStream::UndergroundLinks, scene.undergroundLinkVertices()));
    *undergroundJunctionVertices = mapGlobeJunctionVertices(scene.undergroundJunctionInstances());
    out.append(globeIntakeUpload(MapGlobeStream::UndergroundJunctions, *undergroundJunctionVertices));
  }
  if ((groups & kMapGlobeGroupJunctions) && junctionVertices) {
    *junctionVertices = mapGlobeJunctionVertices(scene.junctionInstances());
    out.append(globeIntakeUpload(MapGlobeStream::Junctions, *junctionVertices));
  }
  return out;
}

// Gives vertex indices that draw the icons farthest first. Icons are runs of six vertices; an
// empty list or one that is not a multiple of six gives an empty order.
QList<quint32> mapGlobeIconDrawOrder(const QList<MapNetworkIconVertex>& icons, const QVector3D& eye) {
  QList<quint32> order;
  if (icons.size() % 6 != 0 || icons.isEmpty()) {
    return order;
  }
  const qsizetype n = icons.size() / 6;
  std::vector<std::pair<double, quint32>> keyed(static_cast<std::size_t>(n));
  for (qsizetype i = 0; i < n; ++i) {
    // The first vertex of an icon stands for all six. Widening to double before subtracting keeps
    // close distances distinguishable.
    const QVector3D& p = icons.at(6 * i).position;
    const double dx = double(p.x()) - double(eye.x());
    const double dy = double(p.y()) - double(eye.y());
    const double dz = double(p.z()) - double(eye.z());
    keyed[std::size_t(i)] = {dx * dx + dy * dy + dz * dz, quint32(i)};
  }
  // Equal distances fall back to the icon index, because std::sort is not stable and tied icons
  // could otherwise swap places between frames.
  std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
    return a.first > b.first || (a.first == b.first && a.second < b.second);
  });
  order.resize(6 * n);
  quint32* out = order.data();
  // With squared distances 4 and 9 for icons 0 and 1, the order is 6 to 11 and then 0 to 5.
  for (const auto& k : keyed) {
    for (quint32 j = 0; j < 6; ++j) {
      *out++ = 6 * k.second + j;
    }
  }
  return order;
}

// Raises the flag without comparing, and a second call before synchronize() replaces the first
// snapshot.
void MapGlobeNetworkIntake::setNetworkSnapshot(const app::NetworkRenderSnapshot& snapshot) {
  pendingSnapshot_ = snapshot;
  snapshotPending_ = true;
}

// The comparison is with the last value set here, not with what the scene holds. Changing the set
// and changing it back before a frame therefore leaves the flag raised.
void MapGlobeNetworkIntake::setHiddenEntityUuids(const QSet<QUuid>& uuids) {
  if (uuids == hiddenUuids_) {
    return;
  }
  hiddenUuids_ = uuids;
  hiddenPending_ = true;
}

void MapGlobeNetworkIntake::setSymbology(const app::MapNetworkRenderSymbology& symbology) {
  pendingSymbology_ = symbology;
  symbologyPending_ = true;
}

void MapGlobeNetworkIntake::setSelectedEntity(InfrastructureEntity kind, const QUuid& uuid) {
  if (kind == selectedKind_ && uuid == selectedUuid_) {
    return;
  }
  selectedKind_ = kind;
  selectedUuid_ = uuid;
  selectionPending_ = true;
}

void MapGlobeNetworkIntake::setSimulationErrorEntities(const QHash<QUuid, InfrastructureEntity>& errors,
                                                       const QSet<QUuid>& stale) {
  if (errors == errors_ && stale == staleErrors_) {
    return;
  }
  errors_ = errors;
  staleErrors_ = stale;
  errorsPending_ = true;
}

void MapGlobeNetworkIntake::setUse3dIconModels(bool enabled) {
  if (enabled == use3dIconModels_) {
    return;
  }
  use3dIconModels_ = enabled;
  iconModelsPending_ = true;
}

void MapGlobeNetworkIntake::setNodeDeclutteringEnabled(bool enabled) {
  if (enabled == declutter_) {
    return;
  }
  declutter_ = enabled;
  declutterPending_ = true;
}

// No comparison here: the return value of the scene's own setter decides in synchronize() whether
// anything has to be uploaded.
void MapGlobeNetworkIntake::setGroundOffsetM(double offsetM) {
  groundOffsetM_ = offsetM;
  groundOffsetPending_ = true;
}

void MapGlobeNetworkIntake::setVerticalExaggeration(double exaggeration) {
  exaggeration_ = exaggeration;
  exaggerationPending_ = true;
}

void MapGlobeNetworkIntake::setUndergroundMode(int mode) {
  if (mode == undergroundMode_) {
    return;
  }
  undergroundMode_ = mode;
  undergroundPending_ = true;
}

// Clears each flag as it applies the value, so a second call without new input returns an empty
// result. The snapshot step must stay ahead of the symbology step, which reads
// snapshotHasAttachments_.
MapGlobeNetworkIntake::Result MapGlobeNetworkIntake::synchronize(MapGlobeNetworkScene& scene) {
  Result r;
  // Tank and reservoir vertices come from outside the scene, so they need their own flag beside
  // the group bits.
  const auto all = [&r] {
    r.dirtyGroups |= kMapGlobeGroupAll;
    r.modelVerticesDirty = true;
  };
  if (exaggerationPending_) {
    exaggerationPending_ = false;
    if (scene.setVerticalExaggeration(exaggeration_)) {
      all();
    }
  }
  if (groundOffsetPending_) {
    groundOffsetPending_ = false;
    if (scene.setGroundOffsetM(groundOffsetM_)) {
      all();
    }
  }
  if (declutterPending_) {
    declutterPending_ = false;
    if (scene.setNodeDeclutteringEnabled(declutter_)) {
      all();
    }
  }
  if (hiddenPending_) {
    hiddenPending_ = false;
    if (scene.setHiddenEntityUuids(hiddenUuids_)) {
      all();
    }
  }
  if (snapshotPending_) {
    snapshotPending_ = false;
    // Both values have to be read before the snapshot is handed over. A snapshot that leaves the
    // geometry revision unchanged causes no upload, unless it is the first valid one.
    const quint64 before = scene.geometryRevision();
    const bool hadSnapshot = scene.retainedScene().valid;
    scene.setNetworkSnapshot(pendingSnapshot_);
    if (scene.geometryRevision() != before || !hadSnapshot) {
      all();
    }
    snapshotHasAttachments_ = !pendingSnapshot_.demandPointAttachments.isEmpty();
    // Rebuilt for every snapshot, even when the geometry stayed the same, since uuids are looked
    // up by kind and render id together.
    entityUuidByKey_.clear();
    entityUuidByKey_.reserve(pendingSnapshot_.nodes.size() + pendingSnapshot_.links.size());
    for (const app::NetworkRenderNode& node : pendingSnapshot_.nodes) {
      entityUuidByKey_.insert(mapGlobeEntityKey(quint8(node.kind), node.renderId), node.uuid);
    }
    for (const app::NetworkRenderLink& link : pendingSnapshot_.links) {
      entityUuidByKey_.insert(mapGlobeEntityKey(quint8(link.kind), link.renderId), link.uuid);
    }
    // Drops the held copy; the key loops above still read from it, so this comes last.
    pendingSnapshot_ = {};
  }
  if (symbologyPending_) {
    symbologyPending_ = false;
    // Both are references, so all comparisons must be finished before appliedSymbology_ is
    // overwritten below.
    const app::MapNetworkRenderSymbology& s = pendingSymbology_;
    const app::MapNetworkRenderSymbology& o = appliedSymbology_;
    const bool first = !symbologyApplied_;
    // The size in metres counts only while metres are the unit: going from 2 to 3 m under another
    // unit leaves the junctions alone.
    const bool junction =
        first || s.nodeSizeUnit != o.nodeSizeUnit ||
        (s.nodeSizeUnit == NetworkSymbologySizeUnit::Metres && s.nodeSizeMetres != o.nodeSizeMetres);
    const bool thickness = first || s.linkThicknessUnit != o.linkThicknessUnit ||
                           s.linkThicknessPixels != o.linkThicknessPixels ||
                           s.linkThicknessMetres != o.linkThicknessMetres;
    const bool icon = first || s.iconSizeUnit != o.iconSizeUnit || s.iconSizePixels != o.iconSizePixels ||
                      s.iconSizeMetres != o.iconSizeMetres || s.iconsVisible != o.iconsVisible;
    const bool flow = first || s.flowArrowsVisible != o.flowArrowsVisible ||
                      s.flowArrowSize != o.flowArrowSize ||
                      s.linkFlowDirections.isEmpty() != o.linkFlowDirections.isEmpty() || thickness;
    const bool highlight = first || thickness || s.nodesVisible != o.nodesVisible;
    scene.setSymbology(s);
    appliedSymbology_ = s;
    symbologyApplied_ = true;
    if (junction) {
      r.dirtyGroups |= kMapGlobeGroupUnderground | kMapGlobeGroupJunctions;
    }
    if (highlight) {
      r.dirtyGroups |= kMapGlobeGroupHighlights;
    }
    // Attachment lines carry an extra width computed from the link thickness in their vertices, so
    // with attachments present a new thickness outdates more than the highlights and the flow.
    if (thickness && snapshotHasAttachments_) {
      all();
    }
    if (icon) {
      r.dirtyGroups |= kMapGlobeGroupIconsAndModels;
      r.modelVerticesDirty = true;
    }
    if (flow) {
      r.dirtyGroups |= kMapGlobeGroupFlow;
    }
  }
  if (selectionPending_) {
    selectionPending_ = false;
    scene.setSelectedEntity(selectedKind_, selectedUuid_);
    r.dirtyGroups |= kMapGlobeGroupHighlights | kMapGlobeGroupIconsAndModels;
    r.modelVerticesDirty = true;
  }
  if (errorsPending_) {
    errorsPending_ = false;
    scene.setSimulationErrorEntities(errors_, staleErrors_);
    r.dirtyGroups |= kMapGlobeGroupHighlights;
  }
  if (iconModelsPending_) {
    iconModelsPending_ = false;
    if (scene.setUse3dIconModels(use3dIconModels_)) {
      r.dirtyGroups |= kMapGlobeGroupIconsAndModels;
      r.modelVerticesDirty = true;
    }
  }
  if (undergroundPending_) {
    undergroundPending_ = false;
    // Mode 0 is the one that switches the X-ray on; moving between two other modes uploads nothing
    // if the scene reports no change.
    if (scene.setUndergroundXRayEnabled(undergroundMode_ == 0)) {
      r.dirtyGroups |= kMapGlobeGroupUnderground | kMapGlobeGroupJunctions;
    }
  }
  return r;
}

MapGlobeNetworkIntake::Result MapGlobeNetworkIntake::prepareFrame(MapGlobeNetworkScene& scene,
                                                                  const MapGlobeCamera& camera,
                                                                  const QSize& viewport,
                                                                  quint64 terrainRevision) {
  Result r = synchronize(scene);
  // Vertex positions are stored relative to the render origin, so moving it outdates all of them.
  if (scene.setRenderOriginEcef(camera.renderOriginEcef())) {
    r.dirtyGroups |= kMapGlobeGroupAll;
    r.modelVerticesDirty = true;
  }
  // Leaves before the terrain revision is recorded, so terrain that arrived while there was no
  // geometry is still taken up on the first frame that has some.
  if (!scene.hasGeometry()) {
    return r;
  }
  if (terrainRevision != appliedTerrainRevision_) {
    appliedTerrainRevision_ = terrainRevision;
    // Re-draping bends already takes care of the demand points, so they are refreshed on their own
    // only when no bend moved.
    if (scene.refreshDrapedPipeBendHeights()) {
      r.dirtyGroups |= kMapGlobeGroupAll;
      r.modelVerticesDirty = true;
    } else if (scene.refreshDemandPointHeights()) {
      r.dirtyGroups |= kMapGlobeGroupBase | kMapGlobeGroupHighlights | kMapGlobeGroupIconsAndModels;
      r.modelVerticesDirty = true;
    }
  }
  // A viewport 828 pixels high at 1000 m gives 828 / 828.4, about 1 pixel per metre. The floor of
  // 1 m keeps the divisor above zero.
  const double pixelsPerMeter =
      double(viewport.height()) / (std::max(camera.orbitDistanceM(), 1.0) * 2.0 * 0.41421356237309503);
  if (scene.setFlowDirectionPixelsPerMeter(pixelsPerMeter)) {
    r.dirtyGroups |= kMapGlobeGroupFlow | kMapGlobeGroupIconsAndModels;
    r.modelVerticesDirty = true;
  }
  return r;
}

}  // namespace velto::map
