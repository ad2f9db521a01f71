#pragma once

// The globe's network scene: turns the network render snapshot into draped link ribbons, node
// quads, icons, junction, tank and reservoir instances, flow arrows, highlights and the
// underground X-ray, all as float positions relative to a floating ECEF render origin. It knows
// which parts of its geometry each change invalidates and rebuilds only those. A plain class used
// on the GUI thread; the resolvers are called synchronously during rebuilds.

#include <velto/app/infrastructure_entity.h>
#include <velto/app/network_render_snapshot.h>
#include <velto/app/network_symbology_settings.h>
#include <velto/map/geo_wgs84_ellipsoid.h>
#include <velto/map/map_retained_network_scene.h>

#include <QColor>
#include <QHash>
#include <QList>
#include <QPointF>
#include <QSet>
#include <QUuid>
#include <QVector2D>
#include <QVector3D>
#include <QVector4D>
#include <QtGlobal>

#include <algorithm>
#include <array>
#include <functional>
#include <vector>

namespace velto::map {

using app::NetworkSymbologySizeUnit;

// One ribbon corner; the GPU widens the piece across the screen from both ends.
struct MapNetworkLinkVertex {
  QVector3D position;
  QVector3D otherEnd;
  QVector2D corner;  // along (0 start, 1 end), side (-1, +1)
  QVector4D color;   // (style index, 1 link style / 0 node style, direction sign, 1) or explicit
  float extraWidthPx = 0.0f;
  QVector3D widthDirection;
  quint32 renderId = 0;
  quint8 kind = 0;
};
static_assert(sizeof(MapNetworkLinkVertex) == 72);

struct MapNetworkNodeVertex {
  QVector3D position;
  QVector2D corner;
  QVector4D color;
  float extraSizePx = 0.0f;
  float billboard = 1.0f;
  quint32 renderId = 0;
  quint8 kind = 0;
};
static_assert(sizeof(MapNetworkNodeVertex) == 52);

struct MapNetworkIconVertex {
  QVector3D position;
  QVector2D offset;
  QVector2D atlasUv;
  QVector4D color;
  quint32 renderId = 0;
  quint8 kind = 0;
};
static_assert(sizeof(MapNetworkIconVertex) == 52);

struct MapGlobeJunctionInstance {
  quint32 renderId = 0;
  float styleIndex = 0.0f;
  QVector3D position;
  float radius = 1.0f;
};

struct MapGlobeTankInstance {
  quint32 renderId = 0;
  QVector3D position;
  QVector3D axisX;
  QVector3D axisY;
  QVector3D axisZ;
  QVector4D dimensions;  // radius, base height, shell height, roof height
  float selected = 0.0f;
};

struct MapGlobeReservoirInstance {
  quint32 renderId = 0;
  QVector3D position;
  QVector3D axisX;
  QVector3D axisY;
  QVector3D axisZ;
  QVector2D dimensions;  // radius, wall height
  float selected = 0.0f;
};

struct MapGlobeModelVertex {
  QVector3D position;
  QVector3D normal;
  QVector2D uv;
  float selected = 0.0f;
  quint32 renderId = 0;
};
static_assert(sizeof(MapGlobeModelVertex) == 40);
using MapGlobeTankModelVertex = MapGlobeModelVertex;
using MapGlobeReservoirModelVertex = MapGlobeModelVertex;

inline constexpr int kMapGlobeTankModelVertexCount = 17142;
inline constexpr int kMapGlobeReservoirModelVertexCount = 3174;

QList<MapGlobeTankModelVertex> mapGlobeBuildTankModelVertices(const QList<MapGlobeTankInstance>& instances);
QList<MapGlobeReservoirModelVertex> mapGlobeBuildReservoirModelVertices(
    const QList<MapGlobeReservoirInstance>& instances);
// The same into a list the caller keeps, reusing its storage.
void mapGlobeBuildTankModelVertices(const QList<MapGlobeTankInstance>& instances,
                                    QList<MapGlobeTankModelVertex>* out);
void mapGlobeBuildReservoirModelVertices(const QList<MapGlobeReservoirInstance>& instances,
                                         QList<MapGlobeReservoirModelVertex>* out);

struct MapGlobeFlowSegment {
  QVector3D start;
  QVector3D end;
  float lengthM = 0.0f;
};

struct MapGlobeFlowPath {
  quint32 renderId = 0;
  QList<MapGlobeFlowSegment> segments;
  double lengthM = 0.0;
  quint8 kind = 0;
};

struct MapGlobeFlowSettings {
  double pixelsPerMeter = 0.0;
  int arrowSizePx = 0;
  int linkThicknessPx = 0;
};

struct MapGlobeFlowFrame {
  GeoWgs84Ellipsoid::EcefPositionD renderOrigin;
  double equatorialRadiusM = GeoWgs84Ellipsoid::kEquatorialRadiusM;
  double polarRadiusM = GeoWgs84Ellipsoid::kPolarRadiusM;
};

struct MapGlobeFlowStroke {
  QVector3D from;
  QVector3D to;
  quint32 renderId = 0;
  float directionSign = 1.0f;
  float halfWidthPx = 0.0f;
};

namespace MapGlobeFlowGeometry {
int markerCount(const MapGlobeFlowPath& path, const MapGlobeFlowSettings& settings);
QVector3D ellipsoidNormalAt(const QVector3D& position, const MapGlobeFlowFrame& frame);
bool modelBasisAt(const QVector3D& position, const MapGlobeFlowFrame& frame, QVector3D* axisX,
                  QVector3D* axisY, QVector3D* up);
// maxMarkers caps the markers of the path (at least one stays); 0 means the plain count.
void emitStrokes(const MapGlobeFlowPath& path, bool isPipe, const MapGlobeFlowSettings& settings,
                 const MapGlobeFlowFrame& frame,
                 const std::function<void(const MapGlobeFlowStroke&)>& emitStroke, int maxMarkers = 0);
}  // namespace MapGlobeFlowGeometry

struct MapGlobeRibbonCorner {
  QVector3D start;
  QVector3D end;
  QVector3D widthDirection;
  float along = 0.0f;
  float side = 0.0f;
};

namespace MapGlobeLinkGeometry {
inline constexpr double kPieceLengthM = 5042.520030399553;
inline constexpr int kMaxPiecesPerSpan = 4096;
int curvedSegmentCount(double spanM);
// maxPieces caps the pieces (at least one stays); 0 means the plain count.
void emitCurvedSegments(const QVector3D& start, const QVector3D& end, double spanM,
                        const std::function<bool(double, QVector3D*)>& pointAt,
                        const std::function<void(const QVector3D&, const QVector3D&)>& emitSegment,
                        int maxPieces = 0);
QVector3D widthDirection(const QVector3D& start, const QVector3D& end, const QVector3D& up);
void emitRibbonCorners(const QVector3D& start, const QVector3D& end, const QVector3D& widthDirection,
                       const std::function<void(const MapGlobeRibbonCorner&)>& emitCorner);
}  // namespace MapGlobeLinkGeometry

struct MapGlobeGeodesicSpan {
  double geodesicDistanceM = 0.0;
  double startAzimuthDeg = 0.0;  // clockwise from north at the first point
};
// The WGS84 inverse problem; false for non-finite input or output.
bool mapGlobeGeodesicSpanBetween(const model::CoordinateWGS84& a, const model::CoordinateWGS84& b,
                                 MapGlobeGeodesicSpan* span);
// Moves a coordinate by (east, north) metres along the geodesic; the altitude is kept.
model::CoordinateWGS84 mapGlobeCoordinateWithDeclutterOffset(const model::CoordinateWGS84& coordinate,
                                                             const QPointF& offset);

namespace MapGlobeUndergroundGeometry {
int subdivisionCount(double lengthM, const std::function<double(double)>& sampleSpacingAt);
// A run starts at the sample before its first buried one and ends at the first unburied sample
// after it, so the stretch up to each crossing is covered.
void emitBuriedRuns(int count, const std::function<bool(double)>& isBuried,
                    const std::function<void(double, double)>& emitRun);
}  // namespace MapGlobeUndergroundGeometry

struct MapGlobeSceneInvalidation {
  bool geometry = false;
  bool icons = false;
  bool models = false;
  bool junctions = false;
  bool undergroundXRay = false;
  bool flowDirections = false;
  bool highlights = false;

  bool empty() const {
    return !geometry && !icons && !models && !junctions && !undergroundXRay && !flowDirections && !highlights;
  }
  bool operator==(const MapGlobeSceneInvalidation&) const = default;
};

struct MapGlobeSceneSymbologyChanges {
  bool linkThicknessChanged = false;
  bool iconStyleChanged = false;
  bool nodeSizeChanged = false;
  bool flowStyleChanged = false;
  bool highlightStyleChanged = false;
  bool hasDemandPointAttachments = false;
  bool xrayEnabled = false;
};

namespace MapGlobeSceneSync {
MapGlobeSceneInvalidation forSnapshot(bool geometryChanged);
MapGlobeSceneInvalidation forSymbology(const MapGlobeSceneSymbologyChanges& changes);
MapGlobeSceneInvalidation forSelection();
MapGlobeSceneInvalidation forDiagnostics();
MapGlobeSceneInvalidation forIconModelMode();
MapGlobeSceneInvalidation forFlowScale(bool use3dIconModels, bool iconSizeInPixels);
MapGlobeSceneInvalidation merge(const MapGlobeSceneInvalidation& a, const MapGlobeSceneInvalidation& b);
}  // namespace MapGlobeSceneSync

// Which vertices of a stream belong to each entity, as runs of consecutive indices (an entity's
// vertices are appended together, so most have one run).
class MapGlobeVertexIndex {
public:
  void clear() {
    ends_.clear();
    runs_.clear();
  }
  void reserve(qsizetype keys) {
    ends_.reserve(keys);
    runs_.reserve(std::size_t(keys));
  }
  // Extends the key's last run when the new vertices follow it.
  void append(quint64 key, int first, int count);
  bool contains(quint64 key) const { return ends_.contains(key); }
  qsizetype keyCount() const { return ends_.size(); }
  // f(first, count) for each run of the key, in the order appended.
  template <typename F>
  void forEachRun(quint64 key, F&& f) const {
    const auto it = ends_.constFind(key);
    for (int r = it == ends_.cend() ? -1 : it->head; r >= 0; r = runs_[std::size_t(r)].next) {
      f(runs_[std::size_t(r)].first, runs_[std::size_t(r)].count);
    }
  }
  QList<int> indicesOf(quint64 key) const;
  QHash<quint64, QList<int>> toHash() const;

private:
  struct Run {
    int first = 0;
    int count = 0;
    int next = -1;
  };
  struct Ends {
    int head = -1;
    int tail = -1;
  };
  QHash<quint64, Ends> ends_;
  std::vector<Run> runs_;
};

// (kind & 0xff) << 32 | render id.
inline quint64 mapGlobeEntityKey(quint8 kind, quint32 renderId) {
  return (static_cast<quint64>(kind & 0xffu) << 32) | renderId;
}

class MapGlobeNetworkScene {
public:
  using TerrainElevationResolver = std::function<bool(const model::CoordinateWGS84&, double*, double*)>;
  using SurfaceHeightResolver = std::function<bool(const model::CoordinateWGS84&, double*)>;

  // At most this many vertices (or instances) per stream; beyond it pieces per span and flow
  // markers per path shrink in proportion, never below one.
  static constexpr qsizetype kStreamVertexBudget = qsizetype(1) << 23;
  // A smaller budget for callers with less memory to spare; at least six vertices.
  void setStreamVertexBudget(qsizetype vertices) { streamVertexBudget_ = std::max<qsizetype>(vertices, 6); }
  qsizetype streamVertexBudget() const { return streamVertexBudget_; }

  struct IconMarker {
    quint8 kind = 0;
    quint32 renderId = 0;
    QVector3D position;
  };
  struct JunctionMarker {
    quint32 renderId = 0;
    QVector3D position;
  };
  using LinkPath = MapGlobeFlowPath;
  struct DrapedDemandPoint {
    quint32 renderId = 0;
    model::CoordinateWGS84 coordinate;
    double surfaceHeightM = 0.0;
    int iconIndex = -1;
  };
  struct DrapedPipeBend {
    model::CoordinateWGS84 coordinate;
    double surfaceHeightM = 0.0;
  };

  // How often each rebuild ran; the renderer's diagnostics and the tests read them.
  struct RebuildCounts {
    int geometry = 0;
    int icons = 0;
    int models = 0;
    int junctions = 0;
    int undergroundXRay = 0;
    int flowDirections = 0;
    int highlights = 0;
    bool operator==(const RebuildCounts&) const = default;
  };

  // Intake.
  void setNetworkSnapshot(const app::NetworkRenderSnapshot& snapshot);
  void setSymbology(const app::MapNetworkRenderSymbology& symbology);
  bool setHiddenEntityUuids(const QSet<QUuid>& uuids);
  bool setNodeDeclutteringEnabled(bool enabled);
  bool setGroundOffsetM(double offsetM);
  bool setVerticalExaggeration(double exaggeration);
  bool setRenderOriginEcef(const GeoWgs84Ellipsoid::EcefPositionD& origin);
  void setTerrainElevationResolver(TerrainElevationResolver resolver);
  void setSurfaceHeightResolver(SurfaceHeightResolver resolver);
  void applySceneInvalidation(const MapGlobeSceneInvalidation& invalidation);
  bool setSelectedEntity(app::InfrastructureEntity kind, const QUuid& uuid);
  void setSimulationErrorEntities(const QHash<QUuid, app::InfrastructureEntity>& errors,
                                  const QSet<QUuid>& staleUuids);
  bool setFlowDirectionPixelsPerMeter(double pixelsPerMeter);
  bool setUse3dIconModels(bool enabled);
  bool setUndergroundXRayEnabled(bool enabled);

  // Rebuilds.
  void rebuildNetworkGeometry();
  void rebuildIcons();
  void rebuildJunctionInstances();
  // The render id of the selected entity when it is of this kind, else 0.
  quint32 selectedRenderIdOfKind(InfrastructureEntity kind) const;
  void rebuildTankInstances();
  void rebuildReservoirInstances();
  void rebuildUndergroundXRayGeometry();
  void rebuildFlowDirections();
  void rebuildHighlights();
  bool refreshUndergroundXRayGeometry();
  bool refreshDrapedPipeBendHeights();
  bool refreshDemandPointHeights();
  void moveDemandPoint(quint32 renderId, int iconIndex, const QVector3D& position);

  // Streams.
  const QList<MapNetworkLinkVertex>& linkVertices() const { return linkVertices_; }
  const QList<MapNetworkNodeVertex>& nodeVertices() const { return nodeVertices_; }
  const QList<MapNetworkLinkVertex>& selectedLinkVertices() const { return selectedLinkVertices_; }
  const QList<MapNetworkNodeVertex>& selectedNodeVertices() const { return selectedNodeVertices_; }
  const QList<MapNetworkLinkVertex>& diagnosticLinkVertices() const { return diagnosticLinkVertices_; }
  const QList<MapNetworkNodeVertex>& diagnosticNodeVertices() const { return diagnosticNodeVertices_; }
  const QList<MapNetworkLinkVertex>& flowDirectionVertices() const { return flowDirectionVertices_; }
  const QList<MapNetworkIconVertex>& iconVertices() const { return iconVertices_; }
  const QList<MapNetworkLinkVertex>& undergroundLinkVertices() const { return undergroundLinkVertices_; }
  const QList<MapGlobeJunctionInstance>& undergroundJunctionInstances() const {
    return undergroundJunctionInstances_;
  }
  const QList<MapGlobeJunctionInstance>& junctionInstances() const { return junctionInstances_; }
  const QList<MapGlobeTankInstance>& tankInstances() const { return tankInstances_; }
  const QList<MapGlobeReservoirInstance>& reservoirInstances() const { return reservoirInstances_; }

  // State.
  const QList<IconMarker>& iconMarkers() const { return iconMarkers_; }
  const QList<JunctionMarker>& junctionMarkers() const { return junctionMarkers_; }
  const QList<LinkPath>& linkPaths() const { return linkPaths_; }
  const QList<DrapedDemandPoint>& drapedDemandPoints() const { return drapedDemandPoints_; }
  const QList<DrapedPipeBend>& drapedPipeBends() const { return drapedPipeBends_; }
  const QHash<QUuid, quint64>& entityKeyByUuid() const { return entityKeyByUuid_; }
  const MapGlobeVertexIndex& linkVertexIndex() const { return linkVertexIndices_; }
  const MapGlobeVertexIndex& nodeVertexIndex() const { return nodeVertexIndices_; }
  // The same as plain lists, built on each call.
  QHash<quint64, QList<int>> linkVertexIndices() const { return linkVertexIndices_.toHash(); }
  QHash<quint64, QList<int>> nodeVertexIndices() const { return nodeVertexIndices_.toHash(); }
  const QHash<quint32, QPointF>& declutterOffsets() const { return declutterOffsets_; }
  const MapRetainedNetworkScene& retainedScene() const { return retainedScene_; }
  const app::MapNetworkRenderSymbology& symbology() const { return symbology_; }
  const QSet<QUuid>& hiddenEntityUuids() const { return hiddenEntityUuids_; }
  GeoWgs84Ellipsoid::EcefPositionD renderOriginEcef() const { return renderOrigin_; }
  bool hasRenderOrigin() const { return hasRenderOrigin_; }
  quint64 geometryRevision() const { return geometryRevision_; }
  double minimumNodeElevationM() const { return minimumNodeElevationM_; }
  double verticalExaggeration() const { return verticalExaggeration_; }
  double groundOffsetM() const { return groundOffsetM_; }
  double flowDirectionPixelsPerMeter() const { return flowDirectionPixelsPerMeter_; }
  bool undergroundXRayEnabled() const { return undergroundXRayEnabled_; }
  bool use3dIconModels() const { return use3dIconModels_; }
  bool nodeDeclutteringEnabled() const { return nodeDeclutteringEnabled_; }
  bool hasGeometry() const {
    return !linkVertices_.isEmpty() || !nodeVertices_.isEmpty() || !junctionInstances_.isEmpty();
  }
  // Names of the streams cut to the budget by the last rebuilds (one warning each was logged).
  const QSet<QString>& reducedStreams() const { return reducedStreams_; }
  const RebuildCounts& rebuildCounts() const { return rebuildCounts_; }

  NetworkSymbologySizeUnit nodeSizeUnit() const { return symbology_.nodeSizeUnit; }
  int nodeSizePx() const { return symbology_.nodeSizePixels; }
  double nodeSizeM() const { return symbology_.nodeSizeMetres; }
  NetworkSymbologySizeUnit iconSizeUnit() const { return symbology_.iconSizeUnit; }
  int iconSizePx() const { return symbology_.iconSizePixels; }
  double iconSizeM() const { return symbology_.iconSizeMetres; }
  NetworkSymbologySizeUnit linkThicknessUnit() const { return symbology_.linkThicknessUnit; }
  int linkThicknessPx() const { return symbology_.linkThicknessPixels; }
  double linkThicknessM() const { return symbology_.linkThicknessMetres; }

  // Geometry helpers (also used by picking and tests).
  QVector3D ecefPosition(const model::CoordinateWGS84& coordinate, double elevationM) const;
  QVector3D ecefPositionAtHeight(const model::CoordinateWGS84& coordinate, double heightM) const;
  double drapedHeightM(const model::CoordinateWGS84& coordinate, double* surfaceHeightOut) const;
  QVector3D linkWidthDirection(const QVector3D& start, const QVector3D& end) const;
  bool modelBasisAt(const QVector3D& position, QVector3D* axisX, QVector3D* axisY, QVector3D* up) const;

private:
  // One span between two chain vertices of a link, as the link pass measured it.
  struct LinkSpan {
    model::CoordinateWGS84 c0;
    model::CoordinateWGS84 c1;
    double h0 = 0.0;
    double h1 = 0.0;
    QVector3D p0;
    QVector3D p1;
    MapGlobeGeodesicSpan geodesic;
    bool geodesicOk = false;
    int pieces = 1;
    int bend0 = -1;  // index in drapedPipeBends of a draped end, or -1
    int bend1 = -1;
    int firstVertex = 0;  // where its pieces start in linkVertices
    int path = -1;        // its link path, and where its segments start there
    int firstSegment = 0;
  };

  void emitSpanPieces(const LinkSpan& span,
                      const std::function<void(const QVector3D&, const QVector3D&)>& emitPiece) const;
  void writeLinkPiece(MapNetworkLinkVertex* out, quint8 kind, quint32 renderId, const QVector3D& start,
                      const QVector3D& end) const;
  bool redrapeMovedBends(const QList<int>& moved);
  bool rewriteFlowDirectionsOf(const QList<int>& paths);
  // indexed: the vertices are entered in linkVertexIndices at once (the link pass enters a
  // link's pieces together).
  void appendLinkSegment(quint8 kind, quint32 renderId, const QVector3D& start, const QVector3D& end,
                         bool indexed = true);
  void appendNode(quint8 kind, quint32 renderId, const QVector3D& position);
  void appendIcon(const IconMarker& marker);
  void appendEntityHighlight(quint8 kind, quint32 renderId, const QColor& colour, float ribbonHalo,
                             float nodeHalo, QList<MapNetworkLinkVertex>* links,
                             QList<MapNetworkNodeVertex>* nodes);
  void writeFlowDirectionStroke(MapNetworkLinkVertex* out, const QVector3D& from, const QVector3D& to,
                                quint32 renderId, float sign, float halfWidthPx) const;
  void appendUndergroundSubdivisions(quint8 kind, quint32 renderId, const model::CoordinateWGS84& c0,
                                     double e0, const QVector3D& p0, const model::CoordinateWGS84& c1,
                                     double e1, const QVector3D& p1);
  void appendUndergroundCurvedRun(quint8 kind, quint32 renderId, const model::CoordinateWGS84& c0, double e0,
                                  const QVector3D& p0, const model::CoordinateWGS84& c1, double e1,
                                  const QVector3D& p1);
  void appendUndergroundLinkSegment(quint8 kind, quint32 renderId, const QVector3D& start,
                                    const QVector3D& end);
  void runLinkPass();
  void runAttachmentPass(const QHash<quint32, QVector3D>& drapedDemandPositions);
  double drawnHeightM(double elevationM) const;
  double effectiveGroundOffsetM() const;
  double modelSizeM() const;
  QPointF declutterOffsetOf(quint32 renderId) const;
  void noteReducedStream(const QString& name, qsizetype requested, qsizetype kept);

  MapRetainedNetworkScene retainedScene_;
  QSet<QUuid> hiddenEntityUuids_;
  QList<MapNetworkLinkVertex> linkVertices_;
  QList<MapNetworkNodeVertex> nodeVertices_;
  QList<MapNetworkLinkVertex> selectedLinkVertices_;
  QList<MapNetworkNodeVertex> selectedNodeVertices_;
  QList<MapNetworkLinkVertex> diagnosticLinkVertices_;
  QList<MapNetworkNodeVertex> diagnosticNodeVertices_;
  QList<MapNetworkLinkVertex> flowDirectionVertices_;
  QList<MapNetworkIconVertex> iconVertices_;
  QList<IconMarker> iconMarkers_;
  QList<MapGlobeTankInstance> tankInstances_;
  QList<MapGlobeReservoirInstance> reservoirInstances_;
  QList<JunctionMarker> junctionMarkers_;
  QList<MapGlobeJunctionInstance> junctionInstances_;
  QList<LinkPath> linkPaths_;
  app::MapNetworkRenderSymbology symbology_;
  app::InfrastructureEntity selectedEntityKind_ = app::InfrastructureEntity::None;
  QUuid selectedEntityUuid_;
  QHash<QUuid, app::InfrastructureEntity> simulationErrorEntities_;
  QSet<QUuid> simulationErrorUuids_;
  QHash<QUuid, quint64> entityKeyByUuid_;
  MapGlobeVertexIndex linkVertexIndices_;
  MapGlobeVertexIndex nodeVertexIndices_;
  quint64 geometryRevision_ = 0;
  GeoWgs84Ellipsoid::EcefPositionD renderOrigin_;
  bool hasRenderOrigin_ = false;
  double verticalExaggeration_ = 1.0;
  double groundOffsetM_ = 0.0;
  double flowDirectionPixelsPerMeter_ = 0.0;
  TerrainElevationResolver terrainElevationResolver_;
  SurfaceHeightResolver surfaceHeightResolver_;
  QList<DrapedDemandPoint> drapedDemandPoints_;
  QList<DrapedPipeBend> drapedPipeBends_;
  bool undergroundXRayEnabled_ = false;
  bool use3dIconModels_ = false;
  bool nodeDeclutteringEnabled_ = true;
  QHash<quint32, QPointF> declutterOffsets_;
  double minimumNodeElevationM_ = 0.0;
  QList<MapNetworkLinkVertex> undergroundLinkVertices_;
  QList<MapGlobeJunctionInstance> undergroundJunctionInstances_;
  QSet<QString> reducedStreams_;
  RebuildCounts rebuildCounts_;
  std::vector<LinkSpan> drapedSpans_;                  // the spans with a draped end
  std::vector<std::array<int, 2>> bendSpans_;          // per bend: the spans ending and starting there
  std::vector<std::pair<qsizetype, int>> flowRanges_;  // per link path: first flow vertex, count
  bool flowReduced_ = false;
  qsizetype streamVertexBudget_ = kStreamVertexBudget;
};

}  // namespace velto::map
