#include "map_test_support.h"

#include <velto/map/geo_web_mercator.h>
#include <velto/map/map_globe_camera.h>
#include <velto/map/map_globe_surface_preparation.h>
#include <velto/map/map_globe_terrain_navigation.h>
#include <velto/map/map_model.h>
#include <velto/map/map_terrain_repository.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <tuple>
#include <utility>

namespace velto::map {
namespace {

using test::encodeTerrainTile;
using test::FakeClock;
using test::ScriptedTransport;
using test::TerrainTileSpec;
using test::TransportProbe;

const QByteArray kWindowCatalog =
    R"({"default_dataset":"dem-w","datasets":[{"dataset":"dem-w","provider":"p","nominal_resolution_m":30,"surface_model":"dtm","vertical_datum":"wgs84-ellipsoid","minimum_zoom":8,"maximum_zoom":12,"tile_grid_size":65}]})";

// Smooth hills, continuous across tiles, so neighbouring tiles agree at their edges.
double windowHillHeight(double lon, double lat) {
  return 600.0 + 400.0 * std::sin(lon * 9.0) * std::cos(lat * 7.0);
}

struct WindowTerrainKey {
  int z = 0;
  unsigned x = 0, y = 0;
};

WindowTerrainKey parseWindowTerrainKey(const QString& key) {
  const QStringList parts = key.split('/');  // terrain/v1/<dataset>/<z>/<x>/<y>
  return {parts.value(3).toInt(), parts.value(4).toUInt(), parts.value(5).toUInt()};
}

// The terrain repository over a scripted transport: tiles exist on demand, each with the hills
// and the datum the test chooses; requests are answered only when the test says so.
struct WindowTerrain {
  FakeClock clock;
  TransportProbe probe;
  std::unique_ptr<MapTerrainRepository> repo;
  QStringList asked;
  std::function<std::uint8_t(const WindowTerrainKey&)> datumOf = [](const WindowTerrainKey&) {
    return std::uint8_t(1);
  };

  WindowTerrain() {
    probe.setUp = [this](ScriptedTransport* t) {
      t->onDatasets = [](ScriptedTransport* self) {
        emit self->signalTerrainDatasetsReceived(kWindowCatalog);
      };
      t->onTerrainTile = [this](ScriptedTransport*, const QString& key) { asked.append(key); };
    };
    repo = std::make_unique<MapTerrainRepository>(probe.record(), nullptr, &clock);
  }

  QByteArray bytes(const WindowTerrainKey& k) const {
    TerrainTileSpec tileBytes;
    tileBytes.dataset = "dem-w";
    tileBytes.zoom = std::uint8_t(k.z);
    tileBytes.x = k.x;
    tileBytes.y = k.y;
    tileBytes.offset = 0.0f;
    tileBytes.scale = 0.5f;
    tileBytes.datum = datumOf(k);
    for (int j = 0; j < 65; ++j) {
      for (int i = 0; i < 65; ++i) {
        const double lon = GeoWebMercator::tileXToLon(k.x + i / 64.0, k.z);
        const double lat = GeoWebMercator::tileYToLat(k.y + j / 64.0, k.z);
        tileBytes.samples[std::size_t(j * 65 + i)] =
            std::uint16_t(std::lround(windowHillHeight(lon, lat) / 0.5));
      }
    }
    return encodeTerrainTile(tileBytes);
  }

  // Answers every request made so far.
  void answerAsked() {
    const QStringList keys = std::exchange(asked, {});
    for (const QString& key : keys) {
      emit probe.last()->signalTerrainTileDataReceived(key, bytes(parseWindowTerrainKey(key)));
    }
  }

  void load(const std::vector<WindowTerrainKey>& tiles) {
    for (const WindowTerrainKey& k : tiles) {
      repo->requestTile("dem-w", k.z, k.x, k.y);
    }
    answerAsked();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return std::all_of(tiles.begin(), tiles.end(),
                             [&](const WindowTerrainKey& k) { return repo->tile("dem-w", k.z, k.x, k.y); });
        },
        10000));
  }
};

// Counts what the window asks of the repository it wraps.
class WindowCountingTerrainSource final : public MapTerrainTileSource {
public:
  explicit WindowCountingTerrainSource(MapTerrainTileSource* inner) : inner_(inner) {}
  const MapTerrainTile* tile(const QString& key) const override { return inner_->tile(key); }
  const MapTerrainTile* tile(const QString& dataset, int z, std::uint32_t x, std::uint32_t y) const override {
    ++lookups[mapTerrainTileKey(dataset, {z, x, y})];
    return inner_->tile(dataset, z, x, y);
  }
  void requestTile(const QString& dataset, int z, std::uint32_t x, std::uint32_t y) override {
    requests.append(mapTerrainTileKey(dataset, {z, x, y}));
    inner_->requestTile(dataset, z, x, y);
  }
  const MapTerrainDatasetInfo* activeDataset() const override { return inner_->activeDataset(); }

  mutable std::map<QString, int> lookups;
  QStringList requests;

private:
  MapTerrainTileSource* inner_;
};

bool waitForTerrainMeshes(const MapGlobeSurfacePreparation& surface) {
  return QTest::qWaitFor([&] { return surface.meshScheduler()->idle(); }, 10000);
}

QString windowTerrainKey(int z, unsigned x, unsigned y) {
  return mapTerrainTileKey("dem-w", {z, x, y});
}

std::vector<MapGlobeQuadtreeLeaf> windowLeafBlock(int zoom, int x0, int y0, int columns, int rows) {
  std::vector<MapGlobeQuadtreeLeaf> leaves;
  for (int y = y0; y < y0 + rows; ++y) {
    for (int x = x0; x < x0 + columns; ++x) {
      leaves.push_back({zoom, x, y});
    }
  }
  return leaves;
}

const MapGlobeSurfaceTile* windowTileAt(const MapGlobeSurfacePreparation& surface, int zoom, int x, int y) {
  const auto found = surface.windowTileIndexByKey.constFind(MapGlobeSurfaceScene::positionKey(zoom, x, y));
  return found == surface.windowTileIndexByKey.constEnd() ? nullptr : &surface.windowTiles[found.value()];
}

// Slots of the window's tiles lie inside the handed-out vertices and never overlap; the key set
// and index match the tiles.
void expectWindowConsistent(const MapGlobeSurfacePreparation& surface) {
  std::vector<std::pair<std::int64_t, std::int64_t>> takenSlots;
  ASSERT_EQ(std::size_t(surface.windowPositionKeys().size()), surface.windowTiles.size());
  for (std::size_t i = 0; i < surface.windowTiles.size(); ++i) {
    const MapGlobeSurfaceTile& tile = surface.windowTiles[i];
    ASSERT_EQ(tile.windowIndex, int(i));
    const std::uint64_t key = MapGlobeSurfaceScene::positionKey(tile.zoom, tile.keyX, tile.y);
    ASSERT_TRUE(surface.windowPositionKeys().contains(key));
    ASSERT_EQ(surface.windowTileIndexByKey.value(key, -1), int(i));
    ASSERT_GE(tile.firstVertex, 0);
    takenSlots.emplace_back(tile.firstVertex, tile.vertexCount);
  }
  std::sort(takenSlots.begin(), takenSlots.end());
  for (std::size_t i = 0; i + 1 < takenSlots.size(); ++i) {
    ASSERT_LE(takenSlots[i].first + takenSlots[i].second, takenSlots[i + 1].first)
        << "slot " << takenSlots[i].first;
  }
  if (!takenSlots.empty()) {
    ASSERT_LE(takenSlots.back().first + takenSlots.back().second, surface.windowVertexEnd());
  }
  ASSERT_LE(surface.windowVertexEnd(), std::int64_t(surface.windowVertices.size()));
}

// The renderer's frame with a GPU buffer replaced by a copy that sees only what is handed out.
struct ShadowFrame {
  std::vector<MapGlobeSurfaceVertex> shadow;
  int fullUploads = 0;
  std::int64_t patchedVertices = 0;
  int rebuilds = 0;

  void run(MapGlobeSurfacePreparation& surface, const MapGlobeCamera& camera, const QSize& size) {
    surface.setRenderOriginEcef(camera.renderOriginEcef());
    surface.ensureCapsBuilt();
    rebuilds += surface.prepareVisibleWindow(size) ? 1 : 0;
    std::vector<MapGlobeSurfaceVertexPatch> patches;
    bool full = false;
    surface.takeWindowVertexUploads(&patches, &full);
    std::vector<MapGlobeSurfaceVertexPatch> applied;
    surface.applyReadyTerrainMeshes(&applied);
    patches.insert(patches.end(), applied.begin(), applied.end());
    surface.requestMissingTerrainTiles();
    surface.scheduleReadyTerrainMeshes();
    if (full) {
      ASSERT_TRUE(patches.size() == applied.size());  // a full upload hands out no patches of its own
      shadow = surface.windowVertices;
      ++fullUploads;
      return;
    }
    ASSERT_EQ(shadow.size(), surface.windowVertices.size());  // growth always means a full upload
    for (const MapGlobeSurfaceVertexPatch& patch : patches) {
      ASSERT_GE(patch.firstVertex, 0);
      ASSERT_LE(patch.firstVertex + patch.vertexCount, std::int64_t(shadow.size()));
      std::copy_n(surface.windowVertices.begin() + patch.firstVertex, patch.vertexCount,
                  shadow.begin() + patch.firstVertex);
      patchedVertices += patch.vertexCount;
    }
  }
};

TEST(MapGlobeSurfaceWindow, AlongACameraPathSlotsStayDisjointAndTheUploadsRebuildTheVertexList) {
  WindowTerrain terrain;
  MapModel model;
  const QSize size(480, 360);
  model.setViewMode(MapViewMode::Globe, size);
  MapGlobeSurfacePreparation surface(&model);
  surface.setTerrainRepository(terrain.repo.get());
  QObject::connect(terrain.repo.get(), &MapTerrainRepository::signalTerrainTileAvailable,
                   [&](const QString& key) { surface.notifyTerrainTileAvailable(key); });
  MapGlobeCamera camera;
  camera.setViewportSize(size);
  ShadowFrame frame;
  int framesWithExactTerrain = 0;
  for (int i = 0; i < 500; ++i) {
    SCOPED_TRACE(i);
    // Descend from 3,000 km to 3 km while turning, pan at low height, then climb out.
    double distance = 0.0, lon = 7.45, lat = 46.0;
    if (i < 200) {
      distance = 3.0e6 * std::pow(1e-3, i / 199.0);
    } else if (i < 350) {
      distance = 3000.0 + 10.0 * (i - 200);
      lon += 0.0015 * (i - 200);
    } else {
      distance = 4500.0 * std::pow(100.0, (i - 350) / 149.0);
      lon += 0.225;
    }
    model.setCenter(lon, lat, size);
    model.setViewGlobeDistanceM(distance);
    model.setViewGlobeYawDeg(std::fmod(1.7 * i, 360.0));
    model.setViewGlobePitchDeg(i < 200 ? 0.3 * i : 60.0 - 0.2 * (i - 200) * (i < 350 ? 1 : 0));
    camera.syncFromMapModel(model);
    camera.updateRenderOrigin();
    ASSERT_NO_FATAL_FAILURE(frame.run(surface, camera, size));
    ASSERT_EQ(frame.shadow.size(), surface.windowVertices.size());
    ASSERT_EQ(std::memcmp(frame.shadow.data(), surface.windowVertices.data(),
                          frame.shadow.size() * sizeof(MapGlobeSurfaceVertex)),
              0);
    ASSERT_NO_FATAL_FAILURE(expectWindowConsistent(surface));
    framesWithExactTerrain += std::any_of(
        surface.windowTiles.begin(), surface.windowTiles.end(),
        [](const MapGlobeSurfaceTile& t) { return t.exactTerrainApplied && t.terrainMeshApplied; });
    terrain.answerAsked();
    QCoreApplication::processEvents();
  }

  // The path went through every way of handing vertices out.
  EXPECT_GT(frame.fullUploads, 1);
  EXPECT_GT(frame.patchedVertices, 0);
  EXPECT_GT(frame.rebuilds, frame.fullUploads);
  EXPECT_GT(framesWithExactTerrain, 0);

  // Held still low over the hills, the view's terrain all arrives and lands through the same
  // uploads.
  model.setCenter(7.6, 46.0, size);
  model.setViewGlobeDistanceM(6000.0);
  model.setViewGlobePitchDeg(30.0);
  camera.syncFromMapModel(model);
  camera.updateRenderOrigin();
  auto allExact = [&] {
    return std::all_of(surface.windowTiles.begin(), surface.windowTiles.end(),
                       [](const MapGlobeSurfaceTile& t) {
                         return t.terrainKey.isEmpty() || (t.exactTerrainApplied && t.terrainMeshApplied);
                       });
  };
  QElapsedTimer settling;
  settling.start();
  for (;;) {
    ASSERT_NO_FATAL_FAILURE(frame.run(surface, camera, size));
    if (allExact() || settling.elapsed() > 30000) {
      break;
    }
    terrain.answerAsked();
    QTest::qWait(5);
    ASSERT_TRUE(waitForTerrainMeshes(surface));
  }
  EXPECT_GT(std::count_if(surface.windowTiles.begin(), surface.windowTiles.end(),
                          [](const MapGlobeSurfaceTile& t) { return !t.terrainKey.isEmpty(); }),
            10);
  EXPECT_TRUE(allExact());
  EXPECT_EQ(std::memcmp(frame.shadow.data(), surface.windowVertices.data(),
                        frame.shadow.size() * sizeof(MapGlobeSurfaceVertex)),
            0);
}

TEST(MapGlobeSurfaceWindow, GridSizesFollowTheZoomAndTheTerrainLag) {
  WindowTerrain terrain;
  MapModel model;
  MapGlobeSurfacePreparation surface(&model);
  const struct {
    int zoom, x, y;
    bool withTerrain;
    int reduction;
    int segments, vertices, indices, terrainZoom;
  } cases[] = {
      {0, 0, 0, false, 0, 32, 1221, 6912, -1},
      {1, 1, 0, false, 0, 24, 725, 4032, -1},
      {3, 4, 2, false, 0, 12, 221, 1152, -1},
      {5, 9, 11, false, 0, 4, 45, 192, -1},
      {7, 66, 45, false, 0, 2, 21, 72, -1},
      {15, 17000, 11600, true, 0, 8, 117, 576, 12},
      {12, 2133, 1448, true, 0, 64, 4485, 26112, 12},
      {12, 2133, 1448, true, 3, 8, 117, 576, 9},
      {7, 66, 45, true, 0, 2, 21, 72, -1},  // coarser than the dataset: no terrain
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.zoom);
    surface.setTerrainRepository(c.withTerrain ? terrain.repo.get() : nullptr);
    surface.setTerrainDetailReductionSource([r = c.reduction] { return r; });
    surface.refreshTerrainLevels();
    surface.rebuildWindow({{c.zoom, c.x, c.y}});
    ASSERT_EQ(surface.windowTiles.size(), 1u);
    const MapGlobeSurfaceTile& t = surface.windowTiles[0];
    EXPECT_EQ(t.gridSegments, c.segments);
    EXPECT_EQ(t.vertexCount, c.vertices);
    EXPECT_EQ(t.indexCount, c.indices);
    EXPECT_EQ(t.terrainZoom, c.terrainZoom);
    EXPECT_EQ(t.terrainGridSegments, c.terrainZoom >= 0 ? c.segments : 1);
    EXPECT_EQ(t.imageryKey, model.tileCacheKey(c.x, c.y, c.zoom));
    if (c.terrainZoom >= 0) {
      const int shift = c.zoom - c.terrainZoom;
      EXPECT_EQ(t.terrainKey,
                windowTerrainKey(c.terrainZoom, unsigned(c.x) >> shift, unsigned(c.y) >> shift));
    } else {
      EXPECT_TRUE(t.terrainKey.isEmpty());
    }
  }
}

TEST(MapGlobeSurfaceWindow, SlotsAreReusedByKeyAndSizeAndCompactedWhenFragmented) {
  using Leaves = std::vector<MapGlobeQuadtreeLeaf>;
  struct Expect {
    std::vector<int> keptFromFirst;  // indices (in the second window) that keep the first one's slot
    std::vector<std::pair<int, std::int64_t>> placedAt;  // second-window index, first vertex
    bool fullUpload;
    int patches;
  };
  const struct Case {
    const char* name;
    Leaves first, second;
    bool moveOrigin;
    Expect expect;
  } cases[] = {
      {"same leaves: nothing moves, nothing to upload",
       windowLeafBlock(7, 66, 45, 3, 1),
       windowLeafBlock(7, 66, 45, 3, 1),
       false,
       {{0, 1, 2}, {}, false, 0}},
      {"a duplicate leaf makes one tile",
       Leaves{{7, 66, 45}, {7, 66, 45}},
       Leaves{{7, 66, 45}},
       false,
       {{0}, {}, false, 0}},
      {"a new tile of the same size takes the slot released last",
       Leaves{{7, 66, 45}, {7, 67, 45}},
       Leaves{{7, 66, 45}, {7, 68, 45}},
       false,
       {{0}, {{1, 21}}, false, 1}},
      {"a released 1221-vertex slot is never split for 725-vertex tiles",
       Leaves{{0, 0, 0}},
       windowLeafBlock(1, 0, 0, 2, 1),
       false,
       {{}, {{0, 1221}, {1, 1221 + 725}}, true, 0}},
      // The takenSlots happen to be the same; the vertices are new (checked below).
      {"a moved render origin rebuilds every tile from vertex 0",
       windowLeafBlock(7, 66, 45, 2, 1),
       windowLeafBlock(7, 66, 45, 2, 1),
       true,
       {{0, 1}, {{0, 0}, {1, 21}}, true, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapModel model;
    MapGlobeSurfacePreparation surface(&model);
    surface.rebuildWindow(c.first);
    std::vector<MapGlobeSurfaceVertexPatch> patches;
    bool full = false;
    surface.takeWindowVertexUploads(&patches, &full);
    EXPECT_TRUE(full);  // the first window always goes up whole
    EXPECT_TRUE(patches.empty());
    std::map<std::uint64_t, std::int32_t> firstSlots;
    for (const MapGlobeSurfaceTile& t : surface.windowTiles) {
      firstSlots[MapGlobeSurfaceScene::positionKey(t.zoom, t.keyX, t.y)] = t.firstVertex;
    }
    const MapGlobeSurfaceVertex firstBefore = surface.windowVertices[0];
    if (c.moveOrigin) {
      EXPECT_TRUE(surface.setRenderOriginEcef({1000.0, 2000.0, 3000.0}));
      EXPECT_FALSE(surface.setRenderOriginEcef({1000.0, 2000.0, 3000.0}));
    }
    surface.rebuildWindow(c.second);
    if (c.moveOrigin) {
      EXPECT_NEAR(surface.windowVertices[0].position[0], firstBefore.position[0] - 1000.0f, 1.0f);
      EXPECT_NEAR(surface.windowVertices[0].position[2], firstBefore.position[2] - 3000.0f, 1.0f);
    }
    ASSERT_NO_FATAL_FAILURE(expectWindowConsistent(surface));
    for (std::size_t i = 0; i < surface.windowTiles.size(); ++i) {
      const MapGlobeSurfaceTile& t = surface.windowTiles[i];
      const auto before = firstSlots.find(MapGlobeSurfaceScene::positionKey(t.zoom, t.keyX, t.y));
      const bool kept = std::find(c.expect.keptFromFirst.begin(), c.expect.keptFromFirst.end(), int(i)) !=
                        c.expect.keptFromFirst.end();
      EXPECT_EQ(before != firstSlots.end() && before->second == t.firstVertex, kept) << i;
    }
    for (const auto& [index, first] : c.expect.placedAt) {
      ASSERT_LT(std::size_t(index), surface.windowTiles.size());
      EXPECT_EQ(surface.windowTiles[std::size_t(index)].firstVertex, first) << index;
    }
    surface.takeWindowVertexUploads(&patches, &full);
    EXPECT_EQ(full, c.expect.fullUpload);
    EXPECT_EQ(int(patches.size()), c.expect.patches);
    for (const MapGlobeSurfaceVertexPatch& p : patches) {
      EXPECT_TRUE(std::any_of(surface.windowTiles.begin(), surface.windowTiles.end(),
                              [&](const MapGlobeSurfaceTile& t) {
                                return t.firstVertex == p.firstVertex && t.vertexCount == p.vertexCount;
                              }));
    }
  }
}

// Without terrain loaded every tile with terrain gets the flat 64-segment mesh of 4,485 vertices:
// 64 of them replaced by 64 smaller ones leave more than 262,144 released vertices behind.
TEST(MapGlobeSurfaceWindow, CompactionKeepsReusedVerticesAndLeavesAQuarterOfHeadroom) {
  WindowTerrain terrain;
  MapModel model;
  MapGlobeSurfacePreparation surface(&model);
  surface.setTerrainRepository(terrain.repo.get());
  surface.setTerrainDetailReductionSource([] { return 0; });
  surface.refreshTerrainLevels();
  const auto coarse = windowLeafBlock(12, 2128, 1440, 8, 8);  // terrain zoom 12: 64 segments each
  surface.rebuildWindow(coarse);
  surface.takeWindowVertexUploads(nullptr, nullptr);
  auto fine = windowLeafBlock(13, 4256, 2880, 8, 8);  // 32 segments, 1221 vertices each
  surface.rebuildWindow(fine);
  bool full = false;
  surface.takeWindowVertexUploads(nullptr, &full);
  EXPECT_TRUE(full);  // the list grew; the released vertices are not compacted yet
  EXPECT_EQ(surface.freeWindowVertexCount(), 64 * 4485);
  EXPECT_EQ(surface.windowVertexEnd(), 64 * 4485 + 64 * 1221);

  const MapGlobeSurfaceTile kept = *windowTileAt(surface, 13, 4256, 2880);
  const std::vector<MapGlobeSurfaceVertex> keptVertices(
      surface.windowVertices.begin() + kept.firstVertex,
      surface.windowVertices.begin() + kept.firstVertex + kept.vertexCount);
  fine.push_back({13, 4300, 2900});
  surface.rebuildWindow(fine);
  std::vector<MapGlobeSurfaceVertexPatch> patches;
  surface.takeWindowVertexUploads(&patches, &full);
  EXPECT_TRUE(full);
  EXPECT_TRUE(patches.empty());
  ASSERT_NO_FATAL_FAILURE(expectWindowConsistent(surface));
  const std::int64_t total = 65 * 1221;
  EXPECT_EQ(surface.freeWindowVertexCount(), 0);
  EXPECT_EQ(surface.windowVertexEnd(), total);
  EXPECT_EQ(std::int64_t(surface.windowVertices.size()), total + total / 4);
  const MapGlobeSurfaceTile& moved = *windowTileAt(surface, 13, 4256, 2880);
  EXPECT_EQ(moved.firstVertex, 0);
  EXPECT_EQ(std::memcmp(surface.windowVertices.data(), keptVertices.data(),
                        keptVertices.size() * sizeof(MapGlobeSurfaceVertex)),
            0);
}

TEST(MapGlobeSurfaceWindow, TileVerticesLieOnTheEllipsoidWithTheirNormalsAndSkirts) {
  MapModel model;
  MapGlobeSurfacePreparation surface(&model);
  surface.setRenderOriginEcef(GeoWgs84Ellipsoid::geodeticToEcefD(7.0, 46.0, 0.0));
  surface.rebuildWindow({{7, 66, 45}});
  const MapGlobeSurfaceTile& tile = surface.windowTiles[0];
  const MapGlobeSurfaceVertex* v = surface.windowVertices.data() + tile.firstVertex;
  for (int i = 0; i <= 2; ++i) {
    for (int j = 0; j <= 2; ++j) {
      const GeoWgs84Ellipsoid::EcefPositionD e = GeoWgs84Ellipsoid::geodeticToEcefD(
          GeoWebMercator::tileXToLon(66 + j / 2.0, 7), GeoWebMercator::tileYToLat(45 + i / 2.0, 7), 0.0);
      const MapGlobeSurfaceVertex& g = v[i * 3 + j];
      EXPECT_NEAR(g.position[0] + surface.renderOrigin.x, e.x, 0.05);
      EXPECT_NEAR(g.position[1] + surface.renderOrigin.y, e.y, 0.05);
      EXPECT_NEAR(g.position[2] + surface.renderOrigin.z, e.z, 0.05);
      EXPECT_FLOAT_EQ(g.texCoord[0], j / 2.0f);
      EXPECT_FLOAT_EQ(g.texCoord[1], i / 2.0f);
    }
  }
  // Skirts hang straight toward the earth's centre by the skirt depth.
  const double depth = mapGlobeTileSkirtDepthM(7, 45, 2, 1.0, 0.0);
  const int edges[4][2] = {{0, 1}, {6, 1}, {0, 3}, {2, 3}};  // north, south, west, east: first, step
  for (int e = 0; e < 4; ++e) {
    for (int k = 0; k <= 2; ++k) {
      const MapGlobeSurfaceVertex& top = v[edges[e][0] + k * edges[e][1]];
      const MapGlobeSurfaceVertex& skirt = v[9 + e * 3 + k];
      const double gx = top.position[0] + surface.renderOrigin.x,
                   gy = top.position[1] + surface.renderOrigin.y,
                   gz = top.position[2] + surface.renderOrigin.z;
      const double sx = skirt.position[0] + surface.renderOrigin.x,
                   sy = skirt.position[1] + surface.renderOrigin.y,
                   sz = skirt.position[2] + surface.renderOrigin.z;
      EXPECT_NEAR(std::sqrt(gx * gx + gy * gy + gz * gz) - std::sqrt(sx * sx + sy * sy + sz * sz), depth,
                  0.05);
      EXPECT_EQ(std::memcmp(top.normal, skirt.normal, 4), 0);
    }
  }
  const struct {
    double lon, lat;
    std::uint8_t normal[3];
  } normals[] = {
      {0, 90, {128, 128, 255}}, {0, 0, {255, 128, 128}}, {90, 0, {128, 255, 128}}, {0, -90, {128, 128, 0}}};
  for (const auto& n : normals) {
    const MapGlobeSurfaceVertex p = surface.makeTileVertex(n.lon, n.lat, 0.5f, 0.5f);
    EXPECT_EQ(p.normal[0], n.normal[0]) << n.lon << "," << n.lat;
    EXPECT_EQ(p.normal[1], n.normal[1]) << n.lon << "," << n.lat;
    EXPECT_EQ(p.normal[2], n.normal[2]) << n.lon << "," << n.lat;
    EXPECT_EQ(p.normal[3], 0);
  }
}

TEST(MapGlobeSurfaceWindow, PrepareRebuildsOnlyWhenTheLeavesChange) {
  MapModel model;
  const QSize size(640, 480);
  model.setViewMode(MapViewMode::Globe, size);
  model.setCenter(7.45, 46.0, size);
  model.setViewGlobeDistanceM(400000.0);
  MapGlobeSurfacePreparation surface(&model);
  EXPECT_FALSE(surface.prepareVisibleWindow(QSize(-1, 480)));
  EXPECT_TRUE(surface.windowTiles.empty());
  EXPECT_TRUE(surface.prepareVisibleWindow(size));
  surface.takeWindowVertexUploads(nullptr, nullptr);
  const std::vector<MapGlobeSurfaceVertex> before = surface.windowVertices;
  EXPECT_FALSE(surface.prepareVisibleWindow(size));
  EXPECT_TRUE(surface.pendingVertexPatches().empty());
  EXPECT_EQ(surface.windowVertices.size(), before.size());
  model.setViewGlobeDistanceM(40000.0);
  EXPECT_TRUE(surface.prepareVisibleWindow(size));
  MapGlobeSurfacePreparation noModel;
  EXPECT_FALSE(noModel.prepareVisibleWindow(size));
}

// Each provider has a source of its own name, so its tiles have keys of their own.
class ProviderNamedImageryDirectory final : public MapImageryProviderDirectory {
public:
  bool isProviderEnabled(const QString&) const override { return true; }
  QString firstEnabledProviderId() const override { return QStringLiteral("p"); }
  QString sourceForZoom(const QString& provider, int) const override { return provider; }
  int maximumSourceZoom(const QString&) const override { return 19; }
  bool sourceZoomRange(const QString&, int* minimum, int* maximum) const override {
    *minimum = 0;
    *maximum = 19;
    return true;
  }
  QString builtinProviderId(MapProvider) const override { return QStringLiteral("p"); }
};

TEST(MapGlobeSurfaceWindow, ImageryKeysFollowTheProviderWithoutRebuildingTiles) {
  const ProviderNamedImageryDirectory directory;
  MapModel model(&directory);
  MapGlobeSurfacePreparation surface(&model);
  surface.rebuildWindow(windowLeafBlock(7, 66, 45, 2, 1));
  surface.takeWindowVertexUploads(nullptr, nullptr);
  const QString before = surface.windowTiles[0].imageryKey;
  model.setProviderId(QStringLiteral("another-provider"));
  ASSERT_NE(model.tileCacheKey(66, 45, 7), before);
  surface.refreshImageryKeys();
  for (const MapGlobeSurfaceTile& t : surface.windowTiles) {
    EXPECT_EQ(t.imageryKey, model.tileCacheKey(t.keyX, t.y, t.zoom));
  }
  // The refreshed keys keep the tiles: nothing to build or upload.
  surface.rebuildWindow(windowLeafBlock(7, 66, 45, 2, 1));
  std::vector<MapGlobeSurfaceVertexPatch> patches;
  bool full = true;
  surface.takeWindowVertexUploads(&patches, &full);
  EXPECT_FALSE(full);
  EXPECT_TRUE(patches.empty());
}

TEST(MapGlobeSurfaceTerrain, RequestPriorityIsTheAngleFromTheViewCentre) {
  const struct {
    int x, y, zoom;
    double lon, lat;
    std::int32_t priority;
  } cases[] = {
      {0, 0, 1, GeoWebMercator::tileXToLon(0.5, 1), GeoWebMercator::tileYToLat(0.5, 1), 0},
      {0, 0, 0, 180.0, 0.0, 2000000},  // the zoom-0 tile's centre is (0, 0)
      {0, 0, 0, 90.0, 0.0, 1000000},
      {0, 0, 0, -270.0, 0.0, 1000000},  // the longitude difference wraps
  };
  for (const auto& c : cases) {
    EXPECT_EQ(mapGlobeSurfaceTileRequestPriority(c.x, c.y, c.zoom, c.lon, c.lat), c.priority) << c.lon;
  }
}

struct TerrainWindowFixture {
  WindowTerrain terrain;
  WindowCountingTerrainSource counting{terrain.repo.get()};
  MapModel model;
  std::unique_ptr<MapGlobeSurfacePreparation> surface;
  explicit TerrainWindowFixture(MapTerrainMeshScheduler::Builder builder = {}, int reduction = 0) {
    const int zoom = 12;
    model.setCenter(GeoWebMercator::tileXToLon(2133.5, zoom), GeoWebMercator::tileYToLat(1448.5, zoom),
                    QSize(800, 600));
    surface = std::make_unique<MapGlobeSurfacePreparation>(&model, std::move(builder));
    surface->setTerrainRepository(&counting);
    surface->setTerrainDetailReductionSource([reduction] { return reduction; });
    surface->refreshTerrainLevels();
  }
  // A frame's terrain steps after the window, with the worker waited for.
  bool settle(std::vector<MapGlobeSurfaceVertexPatch>* patches = nullptr) {
    surface->scheduleReadyTerrainMeshes();
    if (!waitForTerrainMeshes(*surface)) {
      return false;
    }
    return surface->applyReadyTerrainMeshes(patches);
  }
};

TEST(MapGlobeSurfaceTerrain, MissingTilesAreRequestedNearestFirstEachOnce) {
  TerrainWindowFixture f({}, 1);
  // Zoom-13 tiles around the centre: four share each zoom-12 terrain tile (detail lag 1), and one
  // coarser zoom-12 tile stands beside them with its own terrain at 11.
  std::vector<MapGlobeQuadtreeLeaf> leaves = windowLeafBlock(13, 4264, 2894, 6, 6);
  leaves.push_back({12, 2140, 1448});
  f.surface->rebuildWindow(leaves);
  // The view centre on a column boundary: tiles mirrored across it tie on priority.
  f.model.setCenter(GeoWebMercator::tileXToLon(4267.0, 13), GeoWebMercator::tileYToLat(2896.5, 13),
                    QSize(800, 600));
  f.surface->requestMissingTerrainTiles();
  // The reference: every distinct terrain tile once, by priority, then finer, then row, then column.
  struct Want {
    std::int32_t priority;
    int terrainZoom, y, x;
    QString key;
  };
  std::vector<Want> want;
  std::set<QString> seen;
  std::vector<Want> all;
  for (const MapGlobeSurfaceTile& t : f.surface->windowTiles) {
    all.push_back(
        {mapGlobeSurfaceTileRequestPriority(t.keyX, t.y, t.zoom, f.model.centerLon(), f.model.centerLat()),
         t.terrainZoom, t.y, t.keyX, t.terrainKey});
  }
  std::sort(all.begin(), all.end(), [](const Want& a, const Want& b) {
    return std::make_tuple(a.priority, -a.terrainZoom, a.y, a.x) <
           std::make_tuple(b.priority, -b.terrainZoom, b.y, b.x);
  });
  int ties = 0;
  for (std::size_t i = 0; i + 1 < all.size(); ++i) {
    ties += all[i].priority == all[i + 1].priority && all[i].key != all[i + 1].key ? 1 : 0;
  }
  EXPECT_GT(ties, 0);
  QStringList expected;
  for (const Want& w : all) {
    if (seen.insert(w.key).second) {
      expected.append(w.key);
    }
  }
  EXPECT_EQ(f.counting.requests, expected);
  EXPECT_EQ(expected.size(), 10);  // 3 x 3 terrain tiles under the block and one for the coarse tile
  // Looking for stand-ins, 37 tiles climb through shared ancestors: each is asked once per call.
  f.counting.lookups.clear();
  f.surface->scheduleReadyTerrainMeshes();
  EXPECT_FALSE(f.counting.lookups.empty());
  for (const auto& [key, asked] : f.counting.lookups) {
    EXPECT_EQ(asked, 1) << key.toStdString();
  }

  // Loaded tiles are not asked for again; with all loaded nothing is.
  f.terrain.answerAsked();
  ASSERT_TRUE(QTest::qWaitFor([&] { return f.terrain.repo->tile(expected.front()) != nullptr; }, 10000));
  f.counting.requests.clear();
  f.surface->requestMissingTerrainTiles();
  EXPECT_FALSE(f.counting.requests.contains(expected.front()));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return std::all_of(expected.begin(), expected.end(),
                           [&](const QString& k) { return f.terrain.repo->tile(k) != nullptr; });
      },
      10000));
  f.counting.requests.clear();
  f.surface->requestMissingTerrainTiles();
  EXPECT_TRUE(f.counting.requests.isEmpty());
}

TEST(MapGlobeSurfaceTerrain, AncestorsStandInUntilTheTilesOwnTerrainArrives) {
  TerrainWindowFixture f;
  f.surface->rebuildWindow({{12, 2133, 1448}});
  const MapGlobeSurfaceTile* tile = &f.surface->windowTiles[0];
  EXPECT_FALSE(tile->terrainMeshApplied);  // nothing loaded: the flat mesh
  EXPECT_FALSE(f.settle());                // and nothing to build from

  f.terrain.load({{9, 2133 >> 3, 1448 >> 3}, {11, 2133 >> 1, 1448 >> 1}});
  std::vector<MapGlobeSurfaceVertexPatch> patches;
  ASSERT_TRUE(f.settle(&patches));
  EXPECT_TRUE(tile->terrainMeshApplied);
  EXPECT_FALSE(tile->exactTerrainApplied);
  EXPECT_EQ(tile->ancestorZoom, 11);
  EXPECT_EQ(tile->missingNeighbours, 0);
  EXPECT_TRUE(tile->terrainRayBoundsValid);
  EXPECT_EQ(patches, (std::vector<MapGlobeSurfaceVertexPatch>{{tile->firstVertex, tile->vertexCount}}));
  double height = 0.0;
  const double lon = GeoWebMercator::tileXToLon(2133.5, 12), lat = GeoWebMercator::tileYToLat(1448.5, 12);
  ASSERT_EQ(f.surface->drawnSurfaceHeightAt(lon, lat, 46000.0, &height), MapGlobeDrawnHeightStatus::Found);
  EXPECT_NEAR(height, windowHillHeight(lon, lat), 5.0);
  // Standing in from the parent level already: no further interim job.
  f.surface->scheduleReadyTerrainMeshes();
  EXPECT_EQ(tile->meshRequestId, 0u);
  EXPECT_FALSE(f.surface->hasPendingTerrainMeshes());

  f.terrain.load({{12, 2133, 1448}});
  f.surface->notifyTerrainTileAvailable(windowTerrainKey(12, 2133, 1448));
  f.surface->scheduleReadyTerrainMeshes();
  EXPECT_NE(tile->meshRequestId, 0u);
  int ready = -1, total = -1;
  bool pending = false;
  f.surface->terrainMeshProgress(&ready, &total, &pending);
  EXPECT_EQ(ready, 0);
  EXPECT_EQ(total, 1);
  EXPECT_TRUE(pending);
  ASSERT_TRUE(waitForTerrainMeshes(*f.surface));
  ASSERT_TRUE(f.surface->applyReadyTerrainMeshes(nullptr));
  EXPECT_TRUE(tile->exactTerrainApplied);
  EXPECT_EQ(tile->ancestorZoom, -1);
  EXPECT_EQ(tile->missingNeighbours, 15);  // no neighbour loaded
  f.surface->terrainMeshProgress(&ready, &total, &pending);
  EXPECT_EQ(ready, 1);
  EXPECT_FALSE(pending);
}

TEST(MapGlobeSurfaceTerrain, FinishedMeshesThatNoLongerFitAreDropped) {
  std::atomic<int> mode{0};
  auto builder = [&mode](const MapTerrainMeshRequest& request) {
    MapTerrainMeshResult result = buildTerrainMeshResult(request);
    if (mode == 1) {
      result.gridSegments /= 2;
    } else if (mode == 2) {
      result.vertices.pop_back();
    }
    return result;
  };
  const struct {
    const char* name;
    int mode;
    std::function<void(TerrainWindowFixture&)> meanwhile;
    bool warned;
    bool tileStays;
  } cases[] = {
      {"the tile left the window", 0,
       [](TerrainWindowFixture& f) {
         f.surface->rebuildWindow({{12, 2134, 1448}});
       },
       false, false},
      {"the render origin moved", 0,
       [](TerrainWindowFixture& f) {
         f.surface->setRenderOriginEcef({5.0, 0.0, 0.0});
       },
       false, true},
      {"another grid", 1, [](TerrainWindowFixture&) {}, false, true},
      {"another vertex count", 2, [](TerrainWindowFixture&) {}, false, true},
      {"the slot lies outside the vertex list", 0,
       [](TerrainWindowFixture& f) {
         f.surface->windowTiles[0].firstVertex = int(f.surface->windowVertices.size()) - 10;
       },
       true, true},
  };
  static int warnings = 0;
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
        if (type == QtWarningMsg && m.startsWith("Ignoring stale globe terrain mesh result")) {
          ++warnings;
        }
      });
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    warnings = 0;
    TerrainWindowFixture f(builder);
    f.surface->rebuildWindow({{12, 2133, 1448}});
    f.terrain.load({{12, 2133, 1448}});
    mode = c.mode;
    f.surface->scheduleReadyTerrainMeshes();
    const std::uint64_t id = f.surface->windowTiles[0].meshRequestId;
    ASSERT_NE(id, 0u);
    ASSERT_TRUE(waitForTerrainMeshes(*f.surface));
    c.meanwhile(f);
    const std::vector<MapGlobeSurfaceVertex> before = f.surface->windowVertices;
    std::vector<MapGlobeSurfaceVertexPatch> patches{{1, 1}};
    EXPECT_FALSE(f.surface->applyReadyTerrainMeshes(&patches));
    EXPECT_TRUE(patches.empty());
    EXPECT_EQ(std::memcmp(before.data(), f.surface->windowVertices.data(), before.size() * sizeof(before[0])),
              0);
    EXPECT_EQ(warnings, c.warned ? 1 : 0);
    if (!c.tileStays) {
      continue;
    }
    // A dropped result leaves its tile waiting: the next frame schedules it again.
    mode = 0;
    f.surface->scheduleReadyTerrainMeshes();
    const MapGlobeSurfaceTile& tile = f.surface->windowTiles[0];
    EXPECT_NE(tile.meshRequestId, 0u);
    EXPECT_GT(tile.meshRequestId, id);
  }
  qInstallMessageHandler(previous);
}

TEST(MapGlobeSurfaceTerrain, AnArrivingNeighbourRearmsOnlyTilesThatMissedIt) {
  TerrainWindowFixture f;
  const int zoom = 12, x = 2133, y = 1448;
  f.terrain.load({{zoom, unsigned(x), unsigned(y)}});
  const struct {
    const char* name;
    int dx, dy;
    int bit;
  } cases[] = {{"west", -1, 0, 1}, {"east", 1, 0, 2}, {"north", 0, -1, 4}, {"south", 0, 1, 8}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    f.surface->invalidateTerrainView();
    f.surface->rebuildWindow({{zoom, x, y}});
    MapGlobeSurfaceTile& tile = f.surface->windowTiles[0];
    ASSERT_TRUE(tile.exactTerrainApplied);  // built at once from the loaded tile
    ASSERT_EQ(tile.missingNeighbours & c.bit, c.bit);
    // A mask without this side is left alone.
    tile.missingNeighbours = 15 & ~c.bit;
    f.terrain.load({{zoom, unsigned(x + c.dx), unsigned(y + c.dy)}});
    const QString neighbour = windowTerrainKey(zoom, unsigned(x + c.dx), unsigned(y + c.dy));
    f.surface->notifyTerrainTileAvailable(neighbour);
    EXPECT_TRUE(tile.exactTerrainApplied);
    tile.missingNeighbours = 15;
    f.surface->notifyTerrainTileAvailable(neighbour);
    EXPECT_FALSE(tile.exactTerrainApplied);
    ASSERT_TRUE(f.settle());
    EXPECT_TRUE(tile.exactTerrainApplied);
    EXPECT_EQ(tile.missingNeighbours & c.bit, 0);
  }
  // invalidateTerrain forgets every mesh but keeps the vertices until new ones land.
  const std::vector<MapGlobeSurfaceVertex> before = f.surface->windowVertices;
  f.surface->invalidateTerrain();
  const MapGlobeSurfaceTile& tile = f.surface->windowTiles[0];
  EXPECT_FALSE(tile.exactTerrainApplied);
  EXPECT_TRUE(tile.terrainMeshApplied);
  EXPECT_EQ(tile.ancestorZoom, -1);
  EXPECT_EQ(std::memcmp(before.data(), f.surface->windowVertices.data(), before.size() * sizeof(before[0])),
            0);
}

TEST(MapGlobeSurfaceTerrain, ARebuildBuildsLoadedTerrainAtOnceOnlyWithinItsBudget) {
  const struct {
    const char* name;
    std::int64_t readingAfterStart;
    int builtAtOnce;
  } cases[] = {{"just under 8 ms", 7'999'999, 4}, {"8 ms spent", 8'000'000, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TerrainWindowFixture f;
    f.terrain.load({{12, 2133, 1448}, {12, 2134, 1448}, {12, 2133, 1449}, {12, 2134, 1449}});
    int calls = 0;
    f.surface->setRebuildClock(
        [&] { return calls++ == 0 ? std::int64_t(1000) : 1000 + c.readingAfterStart; });
    f.surface->rebuildWindow(windowLeafBlock(12, 2133, 1448, 2, 2));
    int exact = 0;
    for (const MapGlobeSurfaceTile& t : f.surface->windowTiles) {
      exact += t.exactTerrainApplied ? 1 : 0;
      EXPECT_EQ(t.terrainMeshApplied, t.exactTerrainApplied);
    }
    EXPECT_EQ(exact, c.builtAtOnce);
    EXPECT_TRUE(f.surface->windowTiles[0].exactTerrainApplied);  // the first tile always
    // The rest come through the worker.
    f.settle();
    for (const MapGlobeSurfaceTile& t : f.surface->windowTiles) {
      EXPECT_TRUE(t.exactTerrainApplied);
    }
  }
}

TEST(MapGlobeSurfaceTerrain, UnusableDatumsAreGivenUpWithOneWarning) {
  static QStringList warnings;
  warnings.clear();
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
        if (type == QtWarningMsg && m.startsWith("Globe terrain")) {
          warnings.append(m);
        }
      });
  TerrainWindowFixture f;
  f.terrain.datumOf = [](const WindowTerrainKey& k) {
    return std::uint8_t(k.x % 2 == 0 ? 4 : 2);
  };  // local, egm96
  f.surface->rebuildWindow(windowLeafBlock(12, 2132, 1448, 4, 1));
  f.terrain.load({{12, 2132, 1448}, {12, 2133, 1448}, {12, 2134, 1448}, {12, 2135, 1448}});
  ASSERT_TRUE(f.settle());
  for (const MapGlobeSurfaceTile& t : f.surface->windowTiles) {
    EXPECT_TRUE(t.exactTerrainApplied);
    EXPECT_EQ(t.terrainMeshApplied, t.keyX % 2 == 1) << t.keyX;
  }
  f.surface->scheduleReadyTerrainMeshes();
  EXPECT_FALSE(f.surface->hasPendingTerrainMeshes());  // given up, not asked again
  ASSERT_EQ(warnings.size(), 2);
  EXPECT_TRUE(warnings.filter("unknown/local").size() == 1);
  EXPECT_TRUE(warnings.filter("orthometric EGM").size() == 1);
  qInstallMessageHandler(previous);
}

TEST(MapGlobeSurfaceCaps, CapsCloseThePolesAndTheWireframeTracesGridAndCaps) {
  MapModel model;
  MapGlobeSurfacePreparation surface(&model);
  ASSERT_TRUE(surface.ensureCapsBuilt());
  EXPECT_FALSE(surface.ensureCapsBuilt());
  ASSERT_EQ(surface.capVertices().size(), 100u);
  ASSERT_EQ(surface.capIndices().size(), 288u);
  ASSERT_EQ(surface.capTiles().size(), 2u);
  const std::vector<std::uint32_t>& idx = surface.capIndices();
  EXPECT_EQ(std::vector<std::uint32_t>(idx.begin(), idx.begin() + 3), (std::vector<std::uint32_t>{0, 1, 2}));
  EXPECT_EQ(std::vector<std::uint32_t>(idx.begin() + 144, idx.begin() + 147),
            (std::vector<std::uint32_t>{50, 52, 51}));
  for (int cap = 0; cap < 2; ++cap) {
    const MapGlobeSurfaceTile& t = surface.capTiles()[std::size_t(cap)];
    EXPECT_TRUE(t.polarCap);
    EXPECT_EQ(t.windowIndex, cap);
    EXPECT_EQ(t.firstVertex, 50 * cap);
    EXPECT_EQ(t.firstIndex, 144 * cap);
    EXPECT_EQ(t.vertexCount, 50);
    EXPECT_EQ(t.indexCount, 144);
    EXPECT_EQ(t.terrainZoom, -1);
    const double sign = cap == 0 ? 1.0 : -1.0;
    for (int k = 0; k < 50; ++k) {
      const MapGlobeSurfaceVertex& v = surface.capVertices()[std::size_t(50 * cap + k)];
      EXPECT_FLOAT_EQ(v.texCoord[0], 0.5f);
      EXPECT_FLOAT_EQ(v.texCoord[1], 0.5f);
      const double lat = k == 0 ? 90.0 * sign : 85.05112878 * sign;
      const double lon = k == 0 ? 0.0 : (k - 1) * 7.5 - 180.0;
      const GeoWgs84Ellipsoid::EcefPositionD e = GeoWgs84Ellipsoid::geodeticToEcefD(lon, lat, 0.0);
      EXPECT_NEAR(v.position[0], e.x, 0.5);
      EXPECT_NEAR(v.position[1], e.y, 0.5);
      EXPECT_NEAR(v.position[2], e.z, 0.5);
    }
    // Seen from outside, each fan winds counter-clockwise: its normal points away from the earth.
    const auto& p = surface.capVertices();
    const std::size_t a = idx[std::size_t(144 * cap)], b = idx[std::size_t(144 * cap + 1)],
                      c = idx[std::size_t(144 * cap + 2)];
    const QVector3D pa(p[a].position[0], p[a].position[1], p[a].position[2]);
    const QVector3D pb(p[b].position[0], p[b].position[1], p[b].position[2]);
    const QVector3D pc(p[c].position[0], p[c].position[1], p[c].position[2]);
    EXPECT_GT(QVector3D::dotProduct(QVector3D::crossProduct(pb - pa, pc - pa), pa), 0.0f) << cap;
  }
  EXPECT_EQ(std::memcmp(surface.capVertices()[0].normal, "\x80\x80\xff", 3), 0);
  EXPECT_EQ(std::memcmp(surface.capVertices()[50].normal, "\x80\x80\x00", 3), 0);

  // The caps meet the outermost tile rows: a zoom-3 tile's 12-segment edge at the top (bottom)
  // row shares every second vertex with the north (south) ring.
  surface.rebuildWindow({{3, 2, 0}, {3, 5, 7}});
  for (int cap = 0; cap < 2; ++cap) {
    const MapGlobeSurfaceTile& edgeTile = surface.windowTiles[std::size_t(cap)];
    ASSERT_EQ(edgeTile.gridSegments, 12);
    const int row = cap == 0 ? 0 : 12;
    const double west = GeoWebMercator::tileXToLon(edgeTile.x, 3);
    for (int j = 0; j <= 12; j += 2) {
      const MapGlobeSurfaceVertex& edge =
          surface.windowVertices[std::size_t(edgeTile.firstVertex + row * 13 + j)];
      const int k = int(std::lround((west + j * 3.75 + 180.0) / 7.5));
      const MapGlobeSurfaceVertex& ring = surface.capVertices()[std::size_t(50 * cap + 1 + k)];
      for (int axis = 0; axis < 3; ++axis) {
        EXPECT_NEAR(edge.position[axis], ring.position[axis], 0.01) << cap << " " << j;
      }
    }
  }

  // The caps follow a moved origin.
  const GeoWgs84Ellipsoid::EcefPositionD origin{1000.0, -2000.0, 6.0e6};
  surface.setRenderOriginEcef(origin);
  EXPECT_TRUE(surface.capVertices().empty());
  ASSERT_TRUE(surface.ensureCapsBuilt());
  ASSERT_EQ(surface.capVertices().size(), 100u);
  EXPECT_NEAR(surface.capVertices()[0].position[2] + origin.z,
              GeoWgs84Ellipsoid::geodeticToEcefD(0.0, 90.0, 0.0).z, 0.5);

  // One 2-segment tile and both caps: 8 grid triangles and 96 cap triangles, three segments each.
  surface.rebuildWindow({{7, 66, 45}});
  EXPECT_TRUE(surface.wireframeVertices().empty());
  EXPECT_TRUE(surface.setWireframeVisible(true));
  EXPECT_FALSE(surface.setWireframeVisible(true));
  ASSERT_EQ(surface.wireframeVertices().size(), 624u);
  const MapGlobeSurfaceTile& tile = surface.windowTiles[0];
  const MapGlobeSurfaceVertex* grid = surface.windowVertices.data() + tile.firstVertex;
  const std::uint16_t first[3] = {0, 3, 1};  // the first grid triangle (TL, BL, TR)
  for (int s = 0; s < 3; ++s) {
    const MapGlobeSurfaceWireframeVertex& from = surface.wireframeVertices()[std::size_t(2 * s)];
    const MapGlobeSurfaceWireframeVertex& to = surface.wireframeVertices()[std::size_t(2 * s + 1)];
    EXPECT_EQ(std::memcmp(from.position, grid[first[s]].position, 12), 0) << s;
    EXPECT_EQ(std::memcmp(to.position, grid[first[(s + 1) % 3]].position, 12), 0) << s;
  }
  // While visible it follows every rebuild; hidden, it keeps its list.
  surface.rebuildWindow(windowLeafBlock(7, 66, 45, 2, 1));
  EXPECT_EQ(surface.wireframeVertices().size(), 624u + 48u);
  EXPECT_TRUE(surface.setWireframeVisible(false));
  surface.rebuildWindow({{7, 66, 45}});
  EXPECT_EQ(surface.wireframeVertices().size(), 624u + 48u);
}

}  // namespace
}  // namespace velto::map

namespace velto::map {
namespace {

class LevelsOnlyTerrainSource final : public MapTerrainTileSource {
public:
  const MapTerrainTile* tile(const QString&) const override { return nullptr; }
  const MapTerrainTile* tile(const QString&, int, std::uint32_t, std::uint32_t) const override {
    return nullptr;
  }
  void requestTile(const QString&, int, std::uint32_t, std::uint32_t) override {}
  const MapTerrainDatasetInfo* activeDataset() const override { return &info; }
  MapTerrainDatasetInfo info;
};

TEST(MapGlobeSurfaceTerrain, LevelsFollowTheDatasetAndTheDetailReduction) {
  const struct {
    int datasetMinimum, datasetMaximum;
    std::function<int()> reduction;
    int minimum, maximum, detailReduction;
  } cases[] = {
      {4, 22, [] { return 5; }, 8, 20, 3},
      {10, 14, [] { return -2; }, 10, 14, 0},
      {8, 12, {}, 8, 12, 1},
  };
  for (const auto& c : cases) {
    LevelsOnlyTerrainSource source;
    source.info.dataset = QStringLiteral("dem");
    source.info.minimumZoom = c.datasetMinimum;
    source.info.maximumZoom = c.datasetMaximum;
    MapModel model;
    MapGlobeSurfacePreparation surface(&model);
    EXPECT_TRUE(surface.setTerrainRepository(&source));
    EXPECT_FALSE(surface.setTerrainRepository(&source));
    surface.setTerrainDetailReductionSource(c.reduction);
    EXPECT_TRUE(surface.refreshTerrainLevels());
    EXPECT_FALSE(surface.refreshTerrainLevels());
    EXPECT_EQ(surface.terrainLevels().dataset, "dem");
    EXPECT_EQ(surface.terrainLevels().minimumZoom, c.minimum);
    EXPECT_EQ(surface.terrainLevels().maximumZoom, c.maximum);
    EXPECT_EQ(surface.terrainLevels().detailReduction, c.detailReduction);
    surface.rebuildWindow({{12, 2133, 1448}});
    EXPECT_FALSE(surface.windowDirty());
    source.info.maximumZoom = 13;  // the dataset changed: the window is rebuilt
    EXPECT_TRUE(surface.refreshTerrainLevels());
    EXPECT_TRUE(surface.windowDirty());
  }
  EXPECT_EQ(mapGlobeTerrainDetailReduction([] { return 5; }), 5);
}

TEST(MapGlobeSurfaceTerrain, TheCurrentViewsTerrainIsRequestedOnDemand) {
  WindowTerrain terrain;
  WindowCountingTerrainSource counting(terrain.repo.get());
  MapModel model;
  const QSize size(640, 480);
  model.setViewMode(MapViewMode::Globe, size);
  model.setCenter(7.45, 46.0, size);
  model.setViewGlobeDistanceM(20000.0);
  MapGlobeSurfacePreparation surface(&model);
  EXPECT_FALSE(surface.requestTerrainForCurrentView(size));  // no source
  surface.setTerrainRepository(&counting);
  EXPECT_FALSE(surface.requestTerrainForCurrentView(QSize(640, -1)));
  EXPECT_TRUE(counting.requests.isEmpty());
  ASSERT_TRUE(surface.requestTerrainForCurrentView(size));
  ASSERT_FALSE(surface.windowTiles.empty());
  QSet<QString> keys;
  for (const MapGlobeSurfaceTile& t : surface.windowTiles) {
    keys.insert(t.terrainKey);
  }
  keys.remove(QString());
  EXPECT_EQ(int(counting.requests.size()), int(keys.size()));
  EXPECT_EQ(QSet<QString>(counting.requests.begin(), counting.requests.end()), keys);
}

}  // namespace
}  // namespace velto::map
