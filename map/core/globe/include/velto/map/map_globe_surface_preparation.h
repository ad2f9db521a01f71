#pragma once

// The prepared globe surface: the window of drawn tiles, each with a slot of vertices in one
// shared list (positions relative to the render origin) that keeps its place while the tile stays
// visible, so a frame uploads only the ranges that changed; the terrain of the window's tiles
// (requests nearest the view centre first, meshes built on a worker, ancestor meshes standing in
// until a tile's own terrain arrives); the two polar caps and the terrain wireframe; and the
// queries against the terrain as drawn. GUI thread only; the window must not change during a
// query.

#include <velto/map/geo_web_mercator.h>
#include <velto/map/geo_wgs84_ellipsoid.h>
#include <velto/map/map_globe_surface_scene.h>
#include <velto/map/map_globe_tile_topology.h>
#include <velto/map/map_terrain_mesh_scheduler.h>

#include <QHash>
#include <QSet>
#include <QSize>
#include <QString>
#include <QVector3D>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace velto::map {

// Byte for byte a terrain mesh vertex: the renderer uploads the list as it is.
struct MapGlobeSurfaceVertex {
  float position[3] = {0.0f, 0.0f, 0.0f};
  float texCoord[2] = {0.0f, 0.0f};
  std::uint8_t normal[4] = {128, 128, 255, 0};
};
static_assert(sizeof(MapGlobeSurfaceVertex) == sizeof(MapTerrainMeshVertex));

// A range of the window's vertex list written since the last upload.
struct MapGlobeSurfaceVertexPatch {
  std::int64_t firstVertex = 0;
  std::int64_t vertexCount = 0;

  friend bool operator==(const MapGlobeSurfaceVertexPatch&, const MapGlobeSurfaceVertexPatch&) = default;
};

// Consecutive pairs are line segments; positions relative to the render origin.
struct MapGlobeSurfaceWireframeVertex {
  float position[3] = {0.0f, 0.0f, 0.0f};
};
static_assert(sizeof(MapGlobeSurfaceWireframeVertex) == 12);

struct MapGlobeSurfaceTerrainRayRowBounds {
  QVector3D minimum;
  QVector3D maximum;
};

struct MapGlobeSurfaceTile {
  std::int32_t windowIndex = 0;
  std::int32_t x = 0;
  std::int32_t keyX = 0;
  std::int32_t y = 0;
  std::int32_t zoom = 0;
  bool polarCap = false;
  std::int32_t firstVertex = -1;
  std::int32_t vertexCount = 0;
  std::int32_t firstIndex = 0;
  std::int32_t indexCount = 0;
  std::int32_t gridSegments = 0;
  QString imageryKey;
  std::int32_t terrainZoom = -1;
  QString terrainKey;
  std::int32_t terrainGridSegments = 1;
  std::uint64_t meshRequestId = 0;
  bool exactTerrainApplied = false;
  std::int32_t missingNeighbours = 0;
  bool terrainMeshApplied = false;
  std::int32_t ancestorZoom = -1;
  QVector3D terrainRayBoundsMin;
  QVector3D terrainRayBoundsMax;
  bool terrainRayBoundsValid = false;
  std::vector<MapGlobeSurfaceTerrainRayRowBounds> terrainRayRowBounds;
};

enum class MapGlobeDrawnHeightStatus : int {
  Found = 0,
  NoDrawnTerrain = 1,  // no window tile covers the point, or its tile shows no terrain yet
  Undetermined = 2,    // not a finite coordinate, an inconsistent tile, or the probe missed
};

class MapModel;
class MapTerrainTileSource;

// Smaller is more urgent: (1 - cos of the angle at the earth's centre between the tile's centre
// and the view centre) * 1,000,000, rounded.
std::int32_t mapGlobeSurfaceTileRequestPriority(int x, int y, int zoom, double centreLongitude,
                                                double centreLatitude);
// Orders by priority (of keyX, y, zoom); equal priorities by the tie-break when given. Not stable.
void sortByRequestPriority(
    std::vector<MapGlobeSurfaceTile*>& tiles, double centreLongitude, double centreLatitude,
    const std::function<bool(const MapGlobeSurfaceTile*, const MapGlobeSurfaceTile*)>& tieBreak = {});

class MapGlobeSurfacePreparation {
public:
  static constexpr int kCapRingSegments = 48;
  static constexpr double kCapLatitudeDeg = GeoWebMercator::kLatitudeLimitDeg;
  // Released vertices are compacted away once they exceed half the handed-out ones and this.
  static constexpr std::int64_t kCompactionFloorVertices = 262144;
  // A rebuild builds loaded terrain on this thread only while it has spent less than this.
  static constexpr std::int64_t kSynchronousTerrainBudgetNs = 8'000'000;

  // The mesh builder runs on the scheduler's worker; buildTerrainMeshResult unless one is given.
  explicit MapGlobeSurfacePreparation(MapModel* model = nullptr,
                                      MapTerrainMeshScheduler::Builder builder = {});
  // Stops the mesh worker (after its queued jobs) before anything else goes.
  ~MapGlobeSurfacePreparation();
  MapGlobeSurfacePreparation(MapGlobeSurfacePreparation&&);
  MapGlobeSurfacePreparation& operator=(MapGlobeSurfacePreparation&&);
  MapGlobeSurfacePreparation(const MapGlobeSurfacePreparation&) = delete;
  MapGlobeSurfacePreparation& operator=(const MapGlobeSurfacePreparation&) = delete;

  // --- The window ---------------------------------------------------------------------------
  // True when this call rebuilt the window.
  bool prepareVisibleWindow(const QSize& viewport);
  void rebuildWindow(const std::vector<MapGlobeQuadtreeLeaf>& leaves);
  std::int32_t allocateWindowSlot(std::int32_t vertexCount);
  void releaseWindowSlot(std::int32_t firstVertex, std::int32_t vertexCount);
  void buildWindowTileVertices(MapGlobeSurfaceTile& tile, int gridSegments, bool allowSynchronousTerrain);
  MapGlobeSurfaceVertex makeTileVertex(double longitude, double latitude, float u, float v) const;
  // Either a full upload (no patches) or the ranges written since the last call, in write order.
  void takeWindowVertexUploads(std::vector<MapGlobeSurfaceVertexPatch>* patches, bool* fullUpload);
  // True when the origin changed: every tile is rebuilt and the caps too, jobs in flight dropped.
  bool setRenderOriginEcef(const GeoWgs84Ellipsoid::EcefPositionD& origin);
  void refreshImageryKeys();
  // Nanoseconds of a monotonic clock for the synchronous terrain budget (tests drive their own).
  void setRebuildClock(std::function<std::int64_t()> nowNs);

  MapModel* model() const { return model_; }
  const GeoWgs84Ellipsoid::EcefPositionD& renderOriginEcef() const { return renderOrigin; }
  const QSet<std::uint64_t>& windowPositionKeys() const { return windowPositionKeys_; }
  bool windowDirty() const { return windowDirty_; }
  std::int64_t windowVertexEnd() const { return windowVertexEnd_; }
  std::int64_t freeWindowVertexCount() const { return freeWindowVertexCount_; }
  const std::vector<MapGlobeSurfaceVertexPatch>& pendingVertexPatches() const {
    return pendingVertexPatches_;
  }
  bool fullVertexUploadPending() const { return fullVertexUploadPending_; }
  const MapGlobeSurfaceScene& scene() const { return scene_; }

  // --- Terrain of the window ----------------------------------------------------------------
  bool setTerrainRepository(MapTerrainTileSource* source);
  MapTerrainTileSource* terrainRepository() const { return terrainRepository_; }
  void setTerrainDetailReductionSource(std::function<int()> source);
  bool refreshTerrainLevels();
  const MapGlobeTerrainLevels& terrainLevels() const { return terrainLevels_; }
  void requestMissingTerrainTiles();
  void scheduleReadyTerrainMeshes();
  void scheduleAncestorTerrainStandIns();
  // Writes finished meshes into their slots; the written ranges go to patches (emptied first).
  bool applyReadyTerrainMeshes(std::vector<MapGlobeSurfaceVertexPatch>* patches);
  const MapTerrainTile* cachedAncestorTerrainTile(const MapGlobeSurfaceTile& tile, int aboveZoom) const;
  MapTerrainMeshRequest terrainMeshRequest(const MapGlobeSurfaceTile& tile,
                                           const MapTerrainTile& terrain) const;
  void notifyTerrainTileAvailable(const QString& terrainKey);
  void invalidateTerrain();
  void invalidateTerrainView();
  bool requestTerrainForCurrentView(const QSize& viewport);
  bool hasPendingTerrainMeshes() const;
  void terrainMeshProgress(int* ready, int* total, bool* pending) const;
  const MapTerrainMeshScheduler* meshScheduler() const { return meshScheduler_.get(); }

  // --- Polar caps and wireframe -------------------------------------------------------------
  // True when it built them (once per render origin).
  bool ensureCapsBuilt();
  void buildPolarCap(bool north);
  void rebuildWireframeVertices();
  bool setWireframeVisible(bool visible);
  bool wireframeVisible() const { return wireframeVisible_; }
  const std::vector<MapGlobeSurfaceWireframeVertex>& wireframeVertices() const { return wireframeVertices_; }
  const std::vector<MapGlobeSurfaceVertex>& capVertices() const { return capVertices_; }
  const std::vector<std::uint32_t>& capIndices() const { return capIndices_; }
  const std::vector<MapGlobeSurfaceTile>& capTiles() const { return capTiles_; }
  std::vector<MapGlobeSurfaceTile>& capTiles() { return capTiles_; }

  // --- Queries against the terrain as drawn -------------------------------------------------
  // Copies a finished mesh's vertices into a tile's slot; false when the slot does not fit.
  bool writeTileVertices(MapGlobeSurfaceTile* tile, const std::vector<MapTerrainMeshVertex>& vertices);
  void updateTerrainRayBounds(MapGlobeSurfaceTile* tile) const;

  bool visibleTerrainRayIntersection(const GeoWgs84Ellipsoid::EcefPositionD& origin,
                                     const QVector3D& direction, GeoWgs84Ellipsoid::EcefPositionD* hit,
                                     double* distance) const;
  MapGlobeDrawnHeightStatus drawnSurfaceHeightAt(double longitude, double latitude, double probeHeightM,
                                                 double* height) const;
  bool visibleTerrainSamplingAtCoordinate(double longitude, double latitude, int* terrainZoom,
                                          double* spacingM) const;

  // Entry and exit along the ray of an axis-aligned box; false when it misses or lies behind.
  static bool rayBoxDistanceRange(const QVector3D& origin, const QVector3D& direction,
                                  const QVector3D& minimum, const QVector3D& maximum, double* entry,
                                  double* exit);

  // The window the renderer mirrors and the queries read. Open so that a window can be laid out
  // by hand (tests, fuzzing); the operations above keep its invariants: every tile with a slot
  // owns firstVertex .. firstVertex + vertexCount - 1, no two tiles overlap, and the index maps
  // each tile's position key to its place in windowTiles.
  std::vector<MapGlobeSurfaceTile> windowTiles;
  std::vector<MapGlobeSurfaceVertex> windowVertices;
  QHash<std::uint64_t, std::int32_t> windowTileIndexByKey;
  GeoWgs84Ellipsoid::EcefPositionD renderOrigin;

private:
  const MapGlobeSurfaceTile* coveringTile(double fx, double fy, int* zoom) const;
  MapGlobeSurfaceTile makeWindowTile(const MapGlobeQuadtreeLeaf& leaf) const;
  double exaggeration() const;
  void warnOrthometricDatum(MapTerrainVerticalDatum datum);
  void submitMeshJob(MapGlobeSurfaceTile& tile, MapTerrainMeshRequest request);
  std::int64_t nowNs() const;

  MapModel* model_ = nullptr;
  MapTerrainTileSource* terrainRepository_ = nullptr;
  std::function<int()> terrainDetailReductionSource_;
  MapGlobeTerrainLevels terrainLevels_;
  QHash<std::int32_t, std::vector<std::int32_t>> freeWindowSlots_;
  std::int64_t windowVertexEnd_ = 0;
  std::int64_t freeWindowVertexCount_ = 0;
  std::vector<MapGlobeSurfaceVertexPatch> pendingVertexPatches_;
  bool fullVertexUploadPending_ = true;
  QSet<std::uint64_t> windowPositionKeys_;
  bool windowDirty_ = true;
  MapGlobeSurfaceScene scene_;
  std::vector<MapGlobeSurfaceWireframeVertex> wireframeVertices_;
  bool wireframeVisible_ = false;
  std::vector<MapGlobeSurfaceVertex> capVertices_;
  std::vector<std::uint32_t> capIndices_;
  std::vector<MapGlobeSurfaceTile> capTiles_;
  bool capsBuilt_ = false;
  std::unique_ptr<MapTerrainMeshScheduler> meshScheduler_;
  std::uint64_t nextMeshRequestId_ = 1;
  bool orthometricDatumWarned_ = false;
  bool unusableDatumWarned_ = false;
  std::function<std::int64_t()> rebuildClock_;
};

}  // namespace velto::map
