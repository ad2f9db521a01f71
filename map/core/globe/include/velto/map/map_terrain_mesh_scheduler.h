#pragma once

// Terrain tiles become globe surface meshes (positions on the WGS84 ellipsoid relative to a
// render origin, normals, skirts) on one worker thread per surface: jobs are copied in, finished
// meshes polled out each frame in the order they were finished.

#include <velto/map/map_globe_tile_topology.h>
#include <velto/map/map_terrain_tile.h>

#include <QMutex>
#include <QString>
#include <QThread>
#include <QWaitCondition>

#include <cstdint>
#include <deque>
#include <functional>
#include <vector>

namespace velto::map {

// Samples outside this range are no data: a finite but absurd sample must not throw vertices
// (and a camera following them) thousands of kilometres out.
constexpr double kMapTerrainLowestSampleM = -12000.0;
constexpr double kMapTerrainHighestSampleM = 9000.0;

struct MapTerrainMeshRequest {
  std::int64_t requestId = 0;
  QString terrainKey;
  MapTerrainTile tile;
  bool hasFullGrid = false;
  MapTerrainTile westTile;
  MapTerrainTile eastTile;
  MapTerrainTile northTile;
  MapTerrainTile southTile;
  std::int32_t ancestorZoom = -1;
  std::int32_t x = 0;
  std::int32_t terrainX = 0;
  std::int32_t y = 0;
  std::int32_t zoom = 0;
  std::int32_t terrainZoom = 0;
  double verticalExaggeration = 1.0;
  double renderOrigin[3] = {0.0, 0.0, 0.0};
};

enum MapTerrainMissingNeighbour : std::int32_t {
  kMapTerrainMissingWest = 1,
  kMapTerrainMissingEast = 2,
  kMapTerrainMissingNorth = 4,
  kMapTerrainMissingSouth = 8,
};

struct MapTerrainMeshResult {
  std::int64_t requestId = 0;
  QString terrainKey;
  std::int32_t x = 0;
  std::int32_t y = 0;
  bool hasFullGrid = false;
  std::int32_t ancestorZoom = -1;
  std::int32_t gridSegments = 0;
  std::int32_t missingNeighbours = 0;
  std::vector<MapTerrainMeshVertex> vertices;
};

// Pure; callable on any thread.
MapTerrainMeshResult buildTerrainMeshResult(const MapTerrainMeshRequest& request);
// u and v are fractions of the tile (0..1 west to east, north to south); falls back to the
// nearest finite sample, or 0 when the tile has none.
double bilinearTerrainSample(const MapTerrainTile& tile, double u, double v);
MapTerrainTile mapTerrainTileFromAncestor(const MapTerrainTile& ancestor,
                                          const MapTerrainTileAddress& address);
// A copy with samples outside the plausible range turned into no data and the range recomputed
// from the finite samples left (both infinite when none is).
MapTerrainTile mapTerrainTileWithPlausibleSamples(const MapTerrainTile& tile);

class MapTerrainMeshScheduler final : public QThread {
public:
  using Builder = std::function<MapTerrainMeshResult(const MapTerrainMeshRequest&)>;

  // The builder is buildTerrainMeshResult unless one is given.
  explicit MapTerrainMeshScheduler(Builder builder = {});
  // Finishes the queued jobs, then drops their results.
  ~MapTerrainMeshScheduler() override;
  MapTerrainMeshScheduler(const MapTerrainMeshScheduler&) = delete;
  MapTerrainMeshScheduler& operator=(const MapTerrainMeshScheduler&) = delete;

  void submit(const MapTerrainMeshRequest& request);
  void collectReady(std::vector<MapTerrainMeshResult>* out);
  // No job queued or being built: every submitted job's result is collectable.
  bool idle() const;

protected:
  void run() override;

private:
  Builder builder_;
  mutable QMutex mutex_;
  QWaitCondition wake_;
  std::deque<MapTerrainMeshRequest> requests_;
  std::deque<MapTerrainMeshResult> results_;
  bool stopping_ = false;
  bool building_ = false;
};

}  // namespace velto::map
