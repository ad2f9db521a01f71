// Speed of the globe's CPU side: quadtree selections of a few hundred to about 800 leaves and
// one stopped by the leaf cap, a 64-segment terrain mesh, a ray over a window of about 500 meshed
// terrain tiles, a drawn-height query there and a terrain follow step; the surface's tile window:
// a rebuild adding 50 tiles while terrain streams in, one finished mesh written into its slot, and
// the surface's whole CPU frame with about 1,000 leaves, with and without a window change; the
// overlay's projection of 10,000 anchors a frame, on the terrain (heights cached or sampled anew)
// and at an elevation.

#include <velto/map/geo_web_mercator.h>
#include <velto/map/geo_wgs84_ellipsoid.h>
#include <velto/map/map_clock.h>
#include <velto/map/map_globe_overlay_projection.h>
#include <velto/map/map_globe_surface_preparation.h>
#include <velto/map/map_globe_surface_scene.h>
#include <velto/map/map_globe_terrain_navigation.h>
#include <velto/map/map_model.h>
#include <velto/map/map_terrain_mesh_scheduler.h>
#include <velto/map/map_terrain_repository.h>

#include <QHash>
#include <QQuaternion>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>

namespace {

using namespace velto::map;

// Heights stay between 500 and 1,300 m. The degrees go into the sine directly as radians, so a
// wave is about 0.052 degrees long from west to east, and a zoom-12 tile, 0.088 degrees wide,
// holds about 1.7 of them. The value depends on the position alone, so neighbouring tiles agree on
// their common edge.
double benchHeight(double lon, double lat) {
  return 900.0 + 400.0 * std::sin(lon * 120.0) * std::cos(lat * 150.0);
}

MapTerrainTile benchTile(int zoom, int x, int y) {
  MapTerrainTile tile;
  tile.address = {zoom, std::uint32_t(x), std::uint32_t(y)};
  tile.verticalDatum = MapTerrainVerticalDatum::Egm96;
  tile.elevations.resize(MapTerrainTile::kSampleCount);
  for (int j = 0; j < 65; ++j) {
    for (int k = 0; k < 65; ++k) {
      // Dividing by 64 puts the first and last of the 65 samples on the tile's edges: column 64 of
      // tile x is the same longitude as column 0 of tile x + 1. Rows are stored one after the
      // other from the north.
      tile.elevations[j * 65 + k] = float(benchHeight(GeoWebMercator::tileXToLon(x + k / 64.0, zoom),
                                                      GeoWebMercator::tileYToLat(y + j / 64.0, zoom)));
    }
  }
  // The limits of benchHeight, not the extremes of these samples; they enclose every tile it can
  // produce.
  tile.minimumElevationM = 500.0;
  tile.maximumElevationM = 1300.0;
  return tile;
}

// Gives the tile its four neighbours, with north at y - 1 because tile rows count southward.
// Neither x - 1 nor y - 1 wraps around, so both numbers must be at least 1. Terrain and tile share
// one zoom, so the mesh uses the tile's own samples. This generates five full tiles, so the
// benchmarks do it outside their timed loops.
MapTerrainMeshRequest benchRequest(int zoom, int x, int y, const GeoWgs84Ellipsoid::EcefPositionD& origin) {
  MapTerrainMeshRequest request;
  request.tile = benchTile(zoom, x, y);
  request.hasFullGrid = true;
  request.westTile = benchTile(zoom, x - 1, y);
  request.eastTile = benchTile(zoom, x + 1, y);
  request.northTile = benchTile(zoom, x, y - 1);
  request.southTile = benchTile(zoom, x, y + 1);
  request.x = request.terrainX = x;
  request.y = y;
  request.zoom = request.terrainZoom = zoom;
  request.renderOrigin[0] = origin.x;
  request.renderOrigin[1] = origin.y;
  request.renderOrigin[2] = origin.z;
  return request;
}

// Terrain in use but nothing loaded: every tile's sphere spans 0 to 9,000 m, as while it streams in.
class BenchEmptyTerrain final : public MapTerrainTileSource {
public:
  const MapTerrainTile* tile(const QString&) const override { return nullptr; }
  const MapTerrainTile* tile(const QString&, int, std::uint32_t, std::uint32_t) const override {
    return nullptr;
  }
  // Requests are dropped, so the terrain stays empty however often the selection runs.
  void requestTile(const QString&, int, std::uint32_t, std::uint32_t) override {}
  const MapTerrainDatasetInfo* activeDataset() const override { return nullptr; }
};

MapGlobeTerrainLevels benchLevels() {
  MapGlobeTerrainLevels levels;
  levels.dataset = QStringLiteral("bench");
  levels.minimumZoom = 8;
  levels.maximumZoom = 14;
  return levels;
}

// Arguments: distance (m), pitch (degrees), viewport height (16:9).
void BM_QuadtreeSelection(benchmark::State& state) {
  MapModel model;
  // Multiplying before dividing keeps the width exact: 1080 gives 1920 and 2160 gives 3840.
  const QSize size(int(state.range(2)) * 16 / 9, int(state.range(2)));
  model.setViewMode(MapViewMode::Globe, size);
  model.setCenter(7.5, 46.0, size);
  model.setViewGlobeDistanceM(double(state.range(0)));
  model.setViewGlobePitchDeg(double(state.range(1)));
  const BenchEmptyTerrain terrain;
  MapGlobeSurfaceScene scene;
  std::size_t leaves = 0;
  for (auto _ : state) {
    leaves = scene.selectVisibleLeaves(model, size, &terrain, benchLevels()).size();
    benchmark::DoNotOptimize(leaves);
  }
  state.counters["leaves"] = double(leaves);
  // Read after the loop, this is the count from the last selection; the view never changes, so it
  // describes the same work as the leaf count.
  state.counters["nodes"] = double(scene.lastVisitedNodes);
}
BENCHMARK(BM_QuadtreeSelection)
    ->Args({3000, 35, 1080})
    ->Args({800, 5, 1080})
    ->Args({3000, 10, 2160})
    ->Args({800, 5, 2160})
    ->Unit(benchmark::kMicrosecond);

void BM_QuadtreeSelectionAtTheLeafCap(benchmark::State& state) {
  MapModel model;
  const QSize size(1920, 1080);
  model.setViewMode(MapViewMode::Globe, size);
  const GeoWgs84Ellipsoid::EcefPositionD eye = GeoWgs84Ellipsoid::geodeticToEcefD(7.5, 46.0, 500.0);
  const GeoWgs84Ellipsoid::LocalFrame frame = GeoWgs84Ellipsoid::localFrameAtGeodetic(7.5, 46.0, 500.0);
  // Looks north and about 2 degrees below level, so the ground reaches far into the distance and,
  // with the zoom factor of 8, calls for many leaves.
  const QVector3D forward = (frame.north - frame.up * 0.035f).normalized();
  MapGlobeEyePose pose;
  pose.eyeX = eye.x;
  pose.eyeY = eye.y;
  pose.eyeZ = eye.z;
  // The axes are right, up and backward, as the camera looks along its negative z axis. East is
  // perpendicular to the view direction, so the cross product gives a unit up vector and the three
  // form a proper rotation.
  pose.orientation =
      QQuaternion::fromAxes(frame.east, QVector3D::crossProduct(frame.east, forward), -forward);
  pose.zoomFactor = 8.0;
  model.setGlobeEyePose(pose);
  const BenchEmptyTerrain terrain;
  MapGlobeSurfaceScene scene;
  std::size_t leaves = 0;
  for (auto _ : state) {
    leaves = scene.selectVisibleLeaves(model, size, &terrain, benchLevels()).size();
    benchmark::DoNotOptimize(leaves);
  }
  state.counters["leaves"] = double(leaves);
  state.counters["nodes"] = double(scene.lastVisitedNodes);
}
BENCHMARK(BM_QuadtreeSelectionAtTheLeafCap)->Unit(benchmark::kMicrosecond);

void BM_TerrainMesh64(benchmark::State& state) {
  // The request with its five tiles is prepared once; each iteration builds the complete mesh from
  // it again.
  const MapTerrainMeshRequest request =
      benchRequest(12, 2133, 1448, GeoWgs84Ellipsoid::geodeticToEcefD(7.5, 46.0, 0.0));
  for (auto _ : state) {
    MapTerrainMeshResult result = buildTerrainMeshResult(request);
    benchmark::DoNotOptimize(result.vertices.data());
  }
  state.counters["tiles/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_TerrainMesh64)->Unit(benchmark::kMicrosecond);

// About 500 meshed tiles (23 x 22 at zoom 12) around one point, all relative to its origin.
struct BenchWindow {
  MapGlobeSurfacePreparation window;
  double lon = 0.0;
  double lat = 0.0;

  // Fills the window by hand, without scheduler or worker, in the layout the surface's queries
  // read. The origin is set before the first mesh because all vertices are stored relative to it,
  // and half a tile is added to place it at the centre of the middle tile.
  BenchWindow() {
    const int zoom = 12;
    const int x0 = 2133;
    const int y0 = 1448;
    lon = GeoWebMercator::tileXToLon(x0 + 0.5, zoom);
    lat = GeoWebMercator::tileYToLat(y0 + 0.5, zoom);
    window.renderOrigin = GeoWgs84Ellipsoid::geodeticToEcefD(lon, lat, 0.0);
    // The rows run from y0 - 11 to y0 + 10 and the columns from x0 - 11 to x0 + 11, which makes 22
    // x 23 = 506 tiles.
    for (int y = y0 - 11; y < y0 + 11; ++y) {
      for (int x = x0 - 11; x <= x0 + 11; ++x) {
        const MapTerrainMeshResult mesh =
            buildTerrainMeshResult(benchRequest(zoom, x, y, window.renderOrigin));
        MapGlobeSurfaceTile tile;
        // Taken before the tile is appended, so it equals the tile's later position in
        // windowTiles. The key lookup below stores the same index.
        tile.windowIndex = int(window.windowTiles.size());
        tile.x = tile.keyX = x;
        tile.y = y;
        tile.zoom = zoom;
        tile.gridSegments = tile.terrainGridSegments = mesh.gridSegments;
        // Each tile's vertices follow those of the tiles before it, so the current size is where
        // this one's slot starts.
        tile.firstVertex = int(window.windowVertices.size());
        tile.vertexCount = int(mesh.vertices.size());
        tile.indexCount = int(mapGlobeTileIndices(mesh.gridSegments).size());
        tile.terrainKey = QStringLiteral("bench");
        tile.terrainZoom = zoom;
        tile.terrainMeshApplied = true;
        // The slot must exist before the vertices are written into it, and the ray bounds come
        // after them because they describe the written mesh.
        window.windowVertices.resize(window.windowVertices.size() + mesh.vertices.size());
        window.writeTileVertices(&tile, mesh.vertices);
        window.updateTerrainRayBounds(&tile);
        window.windowTileIndexByKey.insert(MapGlobeSurfaceScene::positionKey(zoom, x, y), tile.windowIndex);
        // The tile is appended last, as a copy; fields set on the local one after this would not
        // reach the window.
        window.windowTiles.push_back(tile);
      }
    }
  }
};

void BM_TerrainRayOverAWindow(benchmark::State& state) {
  // Built on the first call and kept, since the library may call this function several times while
  // it looks for an iteration count. The 506 meshes are never part of the timing.
  static const BenchWindow bench;
  // From 3 km up, looking down at 30 degrees toward the north-east.
  const GeoWgs84Ellipsoid::EcefPositionD eye =
      GeoWgs84Ellipsoid::geodeticToEcefD(bench.lon, bench.lat, 3000.0);
  const GeoWgs84Ellipsoid::LocalFrame frame =
      GeoWgs84Ellipsoid::localFrameAtGeodetic(bench.lon, bench.lat, 0.0);
  // The horizontal part is 0.85 against 0.5 downward, which makes the 30 degrees. From 3,000 m to
  // ground between 500 and 1,300 m the ray travels roughly 3 to 5 km.
  const QVector3D direction = (frame.east * 0.6f + frame.north * 0.6f - frame.up * 0.5f).normalized();
  GeoWgs84Ellipsoid::EcefPositionD hit;
  double distance = 0.0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(bench.window.visibleTerrainRayIntersection(eye, direction, &hit, &distance));
  }
  state.counters["tiles"] = double(bench.window.windowTiles.size());
  state.counters["distance_m"] = distance;
}
BENCHMARK(BM_TerrainRayOverAWindow)->Unit(benchmark::kMicrosecond);

void BM_DrawnHeightQuery(benchmark::State& state) {
  static const BenchWindow bench;
  double height = 0.0;
  int i = 0;
  for (auto _ : state) {
    // Steps through 100 points up to 0.0099 degrees from the centre. Half a tile is about 0.044
    // degrees wide and 0.03 high, so all of them lie in the middle tile.
    const double offset = double(i++ % 100) * 1e-4;
    benchmark::DoNotOptimize(
        bench.window.drawnSurfaceHeightAt(bench.lon + offset, bench.lat - offset, 46000.0, &height));
  }
}
BENCHMARK(BM_DrawnHeightQuery);

// Terrain tiles at zoom 12 as a repository holds them loaded.
class BenchLoadedTerrain final : public MapTerrainTileSource {
public:
  BenchLoadedTerrain() {
    info_.dataset = QStringLiteral("bench");
    info_.minimumZoom = 8;
    info_.maximumZoom = 12;
  }
  const MapTerrainTile* tile(const QString&) const override { return nullptr; }
  const MapTerrainTile* tile(const QString&, int z, std::uint32_t x, std::uint32_t y) const override {
    // Other zooms count as not loaded, even though the dataset's levels begin at 8.
    if (z != 12) {
      return nullptr;
    }
    const std::uint64_t key = MapGlobeSurfaceScene::positionKey(z, int(x), int(y));
    // A tile is generated on its first lookup and kept from then on, so only first lookups pay for
    // the 4,225 heights. The hash is mutable because the interface makes lookups const.
    auto found = tiles_.find(key);
    if (found == tiles_.end()) {
      found = tiles_.insert(key, benchTile(z, int(x), int(y)));
    }
    return &found.value();
  }
  void requestTile(const QString&, int, std::uint32_t, std::uint32_t) override {}
  const MapTerrainDatasetInfo* activeDataset() const override { return &info_; }

private:
  MapTerrainDatasetInfo info_;
  mutable QHash<std::uint64_t, MapTerrainTile> tiles_;
};

// Time stands still until a benchmark moves it, and callbacks handed to singleShot are dropped, so
// nothing delayed runs during a measurement.
class BenchClock final : public MapClock {
public:
  std::int64_t nowMs() const override { return now; }
  void singleShot(int, QObject*, std::function<void()>) override {}
  std::int64_t now = 0;
};

// One follow step while the camera keeps moving low over the window's terrain.
void BM_TerrainFollowStep(benchmark::State& state) {
  static const BenchWindow bench;
  BenchLoadedTerrain terrain;
  BenchClock clock;
  MapModel model;
  const QSize size(1920, 1080);
  model.setViewMode(MapViewMode::Globe, size);
  model.setCenter(bench.lon, bench.lat, size);
  model.setViewGlobeDistanceM(800.0);
  model.setViewGlobePitchDeg(20.0);
  // The navigation is given pointers to the model, clock, terrain and window; all are declared
  // before it and so outlive it.
  MapGlobeTerrainNavigation navigation(&model, &clock);
  navigation.setViewportSize(size);
  navigation.setTerrainRepository(&terrain);
  navigation.setSurfacePreparation(&bench.window);
  int step = 0;
  for (auto _ : state) {
    // Each step is 16 ms of simulated time, about one frame at 60 Hz, however long the step really
    // takes.
    clock.now += 16;
    // One degree of turn per step gives every step a new camera position to follow; after 360
    // steps the circle repeats.
    model.setViewGlobeYawDeg(double(step++ % 360));
    navigation.syncCameraHeight(false);
  }
}
BENCHMARK(BM_TerrainFollowStep)->Unit(benchmark::kMicrosecond);

// Terrain in use (levels 8..14) while none of it has arrived: tiles draw their flat meshes and the
// whole window is asked for every frame.
class BenchStreamingTerrain final : public MapTerrainTileSource {
public:
  BenchStreamingTerrain() {
    info_.dataset = QStringLiteral("bench");
    info_.minimumZoom = 8;
    info_.maximumZoom = 14;
  }
  const MapTerrainTile* tile(const QString&) const override { return nullptr; }
  const MapTerrainTile* tile(const QString&, int, std::uint32_t, std::uint32_t) const override {
    return nullptr;
  }
  // Counts the request and never answers it, so the same tiles are still missing in the next
  // frame.
  void requestTile(const QString&, int, std::uint32_t, std::uint32_t) override { ++requests; }
  const MapTerrainDatasetInfo* activeDataset() const override { return &info_; }
  int requests = 0;

private:
  MapTerrainDatasetInfo info_;
};

// Lists the block row by row from its north-west tile; the result has columns x rows leaves.
std::vector<MapGlobeQuadtreeLeaf> benchLeafBlock(int zoom, int x0, int y0, int columns, int rows) {
  std::vector<MapGlobeQuadtreeLeaf> leaves;
  for (int y = y0; y < y0 + rows; ++y) {
    for (int x = x0; x < x0 + columns; ++x) {
      leaves.push_back({zoom, x, y});
    }
  }
  return leaves;
}

// Argument: the terrain detail reduction (0: 64-segment tiles, 1, the default: 32 segments).
// 400 tiles stay, 50 leave and 50 others come in, by turns.
void BM_WindowRebuildAdding50Tiles(benchmark::State& state) {
  MapModel model;
  BenchStreamingTerrain terrain;
  MapGlobeSurfacePreparation surface(&model);
  surface.setRenderOriginEcef(GeoWgs84Ellipsoid::geodeticToEcefD(7.5, 46.0, 0.0));
  surface.setTerrainRepository(&terrain);
  const int reduction = int(state.range(0));
  surface.setTerrainDetailReductionSource([reduction] { return reduction; });
  // Comes after the terrain and the detail source are set, since it takes no arguments and has to
  // work from what the surface already holds.
  surface.refreshTerrainLevels();
  // The kept block covers columns 4256 to 4275. The two extra blocks start at 4276 and take rows
  // 2880 to 2884 and 2885 to 2889, so they overlap neither it nor each other, and both windows
  // hold 450 tiles.
  const std::vector<MapGlobeQuadtreeLeaf> kept = benchLeafBlock(13, 4256, 2880, 20, 20);
  std::vector<MapGlobeQuadtreeLeaf> windows[2] = {kept, kept};
  for (const MapGlobeQuadtreeLeaf& leaf : benchLeafBlock(13, 4276, 2880, 10, 5)) {
    windows[0].push_back(leaf);
  }
  for (const MapGlobeQuadtreeLeaf& leaf : benchLeafBlock(13, 4276, 2885, 10, 5)) {
    windows[1].push_back(leaf);
  }
  surface.rebuildWindow(windows[1]);
  int turn = 0;
  for (auto _ : state) {
    surface.rebuildWindow(windows[turn ^= 1]);
    benchmark::DoNotOptimize(surface.windowVertices.data());
  }
  surface.takeWindowVertexUploads(nullptr, nullptr);
  state.counters["segments"] = double(surface.windowTiles.back().gridSegments);
  state.counters["tiles"] = double(surface.windowTiles.size());
}
BENCHMARK(BM_WindowRebuildAdding50Tiles)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The loaded zoom-12 terrain found by key too, as the window looks its own tiles up.
class BenchKeyedTerrain final : public MapTerrainTileSource {
public:
  const MapTerrainTile* tile(const QString& key) const override {
    // A key such as terrain/v1/bench/12/2133/1448 splits into six parts, of which the last four
    // are the address. Any other number of parts finds nothing, and a zoom that is no number reads
    // as 0, for which the loaded terrain has no tile.
    const QStringList parts = key.split('/');  // terrain/v1/<dataset>/<z>/<x>/<y>
    return parts.size() == 6 ? loaded_.tile(parts[2], parts[3].toInt(), parts[4].toUInt(), parts[5].toUInt())
                             : nullptr;
  }
  const MapTerrainTile* tile(const QString& dataset, int z, std::uint32_t x, std::uint32_t y) const override {
    return loaded_.tile(dataset, z, x, y);
  }
  void requestTile(const QString&, int, std::uint32_t, std::uint32_t) override {}
  const MapTerrainDatasetInfo* activeDataset() const override { return loaded_.activeDataset(); }

private:
  BenchLoadedTerrain loaded_;
};

// One finished 64-segment mesh written into its slot of a 500-tile window (its ray bounds
// included); the worker's build is not timed.
void BM_WindowTilePatch(benchmark::State& state) {
  MapModel model;
  model.setCenter(7.5, 46.0, QSize(1920, 1080));
  BenchKeyedTerrain terrain;
  MapGlobeSurfacePreparation surface(&model);
  surface.setRenderOriginEcef(GeoWgs84Ellipsoid::geodeticToEcefD(7.5, 46.0, 0.0));
  surface.setTerrainRepository(&terrain);
  surface.setTerrainDetailReductionSource([] { return 0; });
  surface.refreshTerrainLevels();
  // The block has 23 x 22 = 506 tiles at zoom 12, the one zoom this terrain holds, so each tile
  // can get a mesh from its own samples.
  surface.rebuildWindow(benchLeafBlock(12, 2122, 1437, 23, 22));
  // Waits until the scheduler is idle, so that the apply step after it finds the finished mesh
  // instead of running too early.
  auto waitForWorker = [&] {
    while (!surface.meshScheduler()->idle()) {
      std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
  };
  std::vector<MapGlobeSurfaceVertexPatch> patches;
  // Repeats the cycle until every tile has its exact terrain, without assuming that one pass
  // schedules them all. After that, the loop below deals with one tile at a time.
  while (std::any_of(surface.windowTiles.begin(), surface.windowTiles.end(),
                     [](const MapGlobeSurfaceTile& t) { return !t.exactTerrainApplied; })) {
    surface.scheduleReadyTerrainMeshes();
    waitForWorker();
    surface.applyReadyTerrainMeshes(&patches);
  }
  std::size_t turn = 0;
  for (auto _ : state) {
    // Clearing the flag makes this one tile due again, so a single job is scheduled and a single
    // mesh comes back. The tiles take turns.
    surface.windowTiles[turn++ % surface.windowTiles.size()].exactTerrainApplied = false;
    surface.scheduleReadyTerrainMeshes();
    waitForWorker();
    // The clock starts only after the worker has finished, so scheduling, building and waiting
    // stay out of the reported time.
    const auto start = std::chrono::steady_clock::now();
    surface.applyReadyTerrainMeshes(&patches);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  state.counters["tiles"] = double(surface.windowTiles.size());
  // The patches are those of the last iteration. front() needs a non-empty list, hence the test.
  state.counters["patch_vertices"] = patches.empty() ? 0.0 : double(patches.front().vertexCount);
}
BENCHMARK(BM_WindowTilePatch)->UseManualTime()->Unit(benchmark::kMicrosecond);

// The surface renderer's CPU frame while terrain streams in: origin, caps, window, uploads,
// finished meshes, requests and jobs, from 500 m over the ground looking almost level toward the
// north. Arguments: whether the view turns by 4 degrees every frame (so the window changes each
// time), and ten times the zoom factor (12: about 1,000 leaves).
void BM_GlobeSurfaceFrame(benchmark::State& state) {
  MapModel model;
  const QSize size(3840, 2160);
  model.setViewMode(MapViewMode::Globe, size);
  model.setCenter(7.5, 46.0, size);
  const GeoWgs84Ellipsoid::EcefPositionD eye = GeoWgs84Ellipsoid::geodeticToEcefD(7.5, 46.0, 500.0);
  const GeoWgs84Ellipsoid::LocalFrame local = GeoWgs84Ellipsoid::localFrameAtGeodetic(7.5, 46.0, 0.0);
  // Turns the view clockwise from north by the given angle, tilted about 1.7 degrees downward. The
  // eye stays where it is, so only the direction can change which leaves are visible.
  auto lookAt = [&](double turnDeg) {
    const float t = float(turnDeg * 0.017453292519943295);
    const QVector3D ahead = local.north * std::cos(t) + local.east * std::sin(t);
    const QVector3D right = QVector3D::crossProduct(ahead, local.up).normalized();
    const QVector3D forward = (ahead - local.up * 0.03f).normalized();
    MapGlobeEyePose pose;
    pose.eyeX = eye.x;
    pose.eyeY = eye.y;
    pose.eyeZ = eye.z;
    pose.orientation = QQuaternion::fromAxes(right, QVector3D::crossProduct(right, forward), -forward);
    // Benchmark arguments are whole numbers, so the factor comes in tenths: 12 means 1.2.
    pose.zoomFactor = double(state.range(1)) / 10.0;
    model.setGlobeEyePose(pose);
  };
  lookAt(0.0);
  BenchStreamingTerrain terrain;
  MapGlobeSurfacePreparation surface(&model);
  surface.setTerrainRepository(&terrain);
  const bool turning = state.range(0) != 0;
  std::vector<MapGlobeSurfaceVertexPatch> patches, applied;
  bool full = false;
  int rebuilds = 0;
  std::int64_t patchedVertices = 0;
  int frame = 0;
  // One frame in the order the steps depend on: the origin first, because the vertices are
  // relative to it, then the window, whose changes the next call collects. Meshes are applied
  // before new jobs are scheduled, and their patches go to a separate list that the vertex count
  // leaves out.
  auto runFrame = [&] {
    surface.setRenderOriginEcef(eye);
    surface.ensureCapsBuilt();
    rebuilds += surface.prepareVisibleWindow(size) ? 1 : 0;
    surface.takeWindowVertexUploads(&patches, &full);
    surface.applyReadyTerrainMeshes(&applied);
    surface.requestMissingTerrainTiles();
    surface.scheduleReadyTerrainMeshes();
    for (const MapGlobeSurfaceVertexPatch& patch : patches) {
      patchedVertices += patch.vertexCount;
    }
  };
  // Two frames before the timing take the first build of caps and window. The counters are then
  // reset so that the averages cover timed frames only.
  runFrame();
  runFrame();
  rebuilds = 0;
  patchedVertices = 0;
  for (auto _ : state) {
    if (turning) {
      // The direction alternates between 4 and 0 degrees. The frames before the loop looked at 0,
      // so the first timed frame already differs from the one before it.
      lookAt(4.0 * (++frame % 2));
    }
    runFrame();
    benchmark::DoNotOptimize(patches.data());
  }
  state.counters["leaves"] = double(surface.windowTiles.size());
  // Averaged over the iterations: 1 means that every frame rebuilt the window, 0 that none did.
  state.counters["rebuilds"] = benchmark::Counter(double(rebuilds), benchmark::Counter::kAvgIterations);
  state.counters["patched_vertices"] =
      benchmark::Counter(double(patchedVertices), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_GlobeSurfaceFrame)->Args({0, 12})->Args({1, 12})->Unit(benchmark::kMillisecond);

// 10,000 anchors on a 100 x 100 grid over about 2 km: Arg 0 projects them on the terrain with
// every height cached (a steady frame), Arg 1 with the heights sampled anew (the first frame after
// a terrain change), Arg 2 at an elevation.
void BM_GlobeOverlayProjection(benchmark::State& state) {
  MapGlobeCamera camera;
  camera.setViewportSize(QSize(1920, 1080));
  camera.centerLon = 8.5;
  camera.centerLat = 47.3;
  camera.pitchDeg = 55.0;
  camera.distanceM = 2500.0;
  // Called once all camera fields are set and before the view is derived from the camera, so that
  // both use the final position.
  camera.updateRenderOrigin();
  const MapGlobeOverlayView view = MapGlobeOverlayView::fromCamera(camera, 1.0, 0.0);
  MapGlobeTerrainHeightCache cache;
  const MapGlobeTerrainHeightCache::Sampler sampler = [](double lon, double lat) {
    return std::optional<double>(benchHeight(lon, lat));
  };
  const int mode = int(state.range(0));
  std::uint64_t revision = 1;
  cache.beginFrame(revision, 1.0);
  std::size_t visible = 0;
  for (auto _ : state) {
    if (mode == 1) {
      // A new revision makes the cached heights stale, so all 10,000 are sampled again. The other
      // modes repeat the revision: mode 0 samples in its first iteration and reads the cache
      // afterwards.
      cache.beginFrame(++revision, 1.0);
    } else {
      cache.beginFrame(revision, 1.0);
    }
    for (int j = 0; j < 100; ++j) {
      for (int i = 0; i < 100; ++i) {
        // The steps are about 15 m east and 22 m north. The grid runs from 8.49 to 8.5098 and from
        // 47.29 to 47.3098, around the camera's centre.
        const double lon = 8.49 + i * 0.0002;
        const double lat = 47.29 + j * 0.0002;
        QPointF point;
        double distance = 0.0;
        // Mode 2 never evaluates the cache call, so its time contains no height lookup.
        const bool shown = mode == 2
                               ? view.projectElevated(lon, lat, 450.0, &point, &distance)
                               : view.project(lon, lat, cache.height(lon, lat, sampler), &point, &distance);
        visible += shown ? 1 : 0;
        benchmark::DoNotOptimize(point);
      }
    }
  }
  // The sum over all iterations is divided back to anchors per frame, at most 10,000.
  state.counters["visible"] = benchmark::Counter(double(visible) / double(state.iterations()));
}
BENCHMARK(BM_GlobeOverlayProjection)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond);

}  // namespace
