// The map view's globe reactions on a real window under X, with terrain over a scripted map
// server whose answers the test releases and a clock the test drives: the underground X-ray
// refreshed 500 ms after the terrain settles, the network's ground offset, and what each model
// change makes the terrain surface and the network do.

#include "map_gl_test_support.h"
#include "map_globe_network_test_support.h"
#include "map_test_support.h"

#include <velto/map/bgfx_device_manager.h>
#include <velto/map/geo_web_mercator.h>
#include <velto/map/map_bgfx_map_view.h>
#include <velto/map/map_terrain_repository.h>
#include <velto/map/map_tile_repository.h>

#include <QSignalSpy>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <vector>

namespace velto::map {
namespace {

using test::waitFor;

constexpr double kReactionHillLon = 7.5;
constexpr double kReactionHillLat = 46.0;

// A 400 m cone of 1 km radius on level ground at 0 m.
double reactionHillHeight(double lon, double lat) {
  const double perDegree = 6378137.0 * M_PI / 180.0;
  const double r =
      std::hypot((lon - kReactionHillLon) * perDegree * std::cos(kReactionHillLat * M_PI / 180.0),
                 (lat - kReactionHillLat) * perDegree);
  return std::max(0.0, 400.0 - 0.4 * r);
}

const QByteArray kReactionCatalog =
    R"({"default_dataset":"dem-a","datasets":[{"dataset":"dem-a","provider":"p","nominal_resolution_m":30,"surface_model":"dtm","vertical_datum":"wgs84-ellipsoid","minimum_zoom":8,"maximum_zoom":12,"tile_grid_size":65}]})";

// Two junctions on the level ground west and east of the hill, and the pipe between them, straight
// through it.
app::NetworkRenderSnapshot reactionPipeThroughTheHill() {
  using globe_test::link;
  using globe_test::node;
  app::NetworkRenderSnapshot snapshot;
  snapshot.geometryRevision = 1;
  snapshot.visualRevision = 1;
  const double west = kReactionHillLon - 0.02, east = kReactionHillLon + 0.02;
  snapshot.nodes = {node(1, app::InfrastructureEntity::Junction, west, kReactionHillLat),
                    node(2, app::InfrastructureEntity::Junction, east, kReactionHillLat)};
  snapshot.links = {link(1, app::InfrastructureEntity::Pipe, 1, 2,
                         {{west, kReactionHillLat}, {east, kReactionHillLat}}, {0.0, 0.0})};
  return snapshot;
}

// Imagery from source "new" under provider "q" and "old" under any other.
class ReactionProviderDirectory final : public MapImageryProviderDirectory {
public:
  bool isProviderEnabled(const QString&) const override { return true; }
  QString firstEnabledProviderId() const override { return QStringLiteral("p"); }
  QString sourceForZoom(const QString& provider, int) const override {
    return provider == QLatin1String("q") ? QStringLiteral("new") : QStringLiteral("old");
  }
  int maximumSourceZoom(const QString&) const override { return 19; }
  bool sourceZoomRange(const QString&, int* minimum, int* maximum) const override {
    *minimum = 0;
    *maximum = 19;
    return true;
  }
  QString builtinProviderId(MapProvider) const override { return QStringLiteral("p"); }
};

class MapViewGlobeReactionsTest : public ::testing::Test {
protected:
  void SetUp() override {
    VELTO_REQUIRE_GL();
    ASSERT_FALSE(BgfxDeviceManager::shared().hasOwner());
    baseline_ = bgfx::liveGlObjects();
    probe_.setUp = [this](test::ScriptedTransport* transport) {
      transport->onDatasets = [](test::ScriptedTransport* self) {
        emit self->signalTerrainDatasetsReceived(kReactionCatalog);
      };
      transport->onTerrainTile = [this](test::ScriptedTransport*, const QString& key) {
        if (!held_.contains(key) && !answered_.contains(key)) {
          held_.append(key);
        }
      };
    };
    terrain_ = std::make_unique<MapTerrainRepository>(probe_.record());
    // Imagery comes at once while the test says so, else waits in the repository's queue.
    tileProbe_.setUp = [this](test::ScriptedTransport* transport) {
      transport->onTile = [this](test::ScriptedTransport* self, const QString& key) {
        if (answerImagery_) {
          emit self->signalTileDataReceived(key, test::encodeImage(test::generatedTileImage(1, 2), "PNG"));
        }
      };
    };
    tiles_ = std::make_unique<MapTileRepository>(tileProbe_.record());
    // Set before the view exists: the view takes it from the model when it is built.
    model_.setView3dNetworkGroundOffsetM(12.0);
    host_ = std::make_unique<test::TestHost>(&model_, [this](MapBgfxMapView& view) {
      view.setGlobeClock(&clock_);
      view.setTerrainRepository(terrain_.get());
      view.setTileRepository(tiles_.get());
    });
    ASSERT_TRUE(host_->showAndWaitReady());
    ASSERT_TRUE(view().globeSurfaceReady());
    ASSERT_TRUE(view().globeNetworkReady());
  }
  void TearDown() override {
    if (host_ != nullptr) {
      host_->hide();
      host_.reset();
    }
    terrain_.reset();
    tiles_.reset();
    if (test::glUnavailableReason().isEmpty()) {
      EXPECT_FALSE(BgfxDeviceManager::shared().hasOwner());
      EXPECT_EQ(bgfx::liveGlObjects(), baseline_);
    }
  }

  MapBgfxMapView& view() { return *host_->view; }
  // Looking straight down from south of the hill, whose ground at the centre stays level, so that
  // the camera never moves with the terrain.
  void showTheHill() {
    const QSize size = view().globeViewportSize();
    model_.setViewMode(MapViewMode::Globe, size);
    model_.setCenter(kReactionHillLon, kReactionHillLat - 0.03, size);
    model_.setViewGlobePitchDeg(90.0);
    model_.setViewGlobeDistanceM(15000.0);
  }
  bool settled() {
    return !view().globeNeedsFrames() && !view().redrawRequested() &&
           !view().globeSurface().hasPendingTerrainMeshes();
  }
  // Releases the first `count` held terrain requests with the hill's heights; true once the
  // repository announced each of them.
  bool answer(qsizetype count) {
    QSignalSpy arrived(terrain_.get(), &MapTerrainRepository::signalTerrainTileAvailable);
    const QStringList keys = held_.mid(0, count);
    held_.remove(0, keys.size());
    for (const QString& key : keys) {
      answered_.append(key);
      const QStringList parts = key.split(QLatin1Char('/'));
      const qsizetype n = parts.size();
      test::TerrainTileSpec spec;
      spec.zoom = std::uint8_t(parts[n - 3].toInt());
      spec.x = parts[n - 2].toUInt();
      spec.y = parts[n - 1].toUInt();
      spec.offset = 0.0f;
      spec.scale = 0.25f;
      for (int j = 0; j < 65; ++j) {
        for (int k = 0; k < 65; ++k) {
          const double h = reactionHillHeight(GeoWebMercator::tileXToLon(spec.x + k / 64.0, spec.zoom),
                                              GeoWebMercator::tileYToLat(spec.y + j / 64.0, spec.zoom));
          spec.samples[std::size_t(j * 65 + k)] = std::uint16_t(std::lround(h / 0.25));
        }
      }
      emit probe_.last()->signalTerrainTileDataReceived(key, test::encodeTerrainTile(spec));
    }
    return waitFor([&] { return arrived.count() >= keys.size(); });
  }

  test::FakeClock clock_;
  ReactionProviderDirectory directory_;
  MapModel model_{&directory_};
  test::TransportProbe probe_;
  test::TransportProbe tileProbe_;
  bool answerImagery_ = true;
  std::unique_ptr<MapTileRepository> tiles_;
  QStringList held_;
  QStringList answered_;
  std::unique_ptr<MapTerrainRepository> terrain_;
  std::unique_ptr<test::TestHost> host_;
  std::int64_t baseline_ = 0;
};

// A burst of terrain leads to one X-ray refresh 500 ms after its last tile, held back while
// terrain meshes are still being built; the refresh then finds the stretch inside the hill.
TEST_F(MapViewGlobeReactionsTest, XRayRefreshesOnce500MsAfterTheTerrainSettles) {
  showTheHill();
  view().setNetworkSnapshot(reactionPipeThroughTheHill());
  ASSERT_TRUE(waitFor([&] { return held_.size() >= 2 && settled(); })) << held_.size();
  const MapGlobeNetworkScene& scene = view().globeNetwork().scene();
  ASSERT_FALSE(scene.linkVertices().isEmpty()) << "the pipe is drawn";
  EXPECT_TRUE(view().globeUndergroundRefreshPending()) << "camera moves mark the X-ray";
  clock_.advance(499);
  EXPECT_EQ(view().globeUndergroundRefreshes(), 0u);
  clock_.advance(1);
  EXPECT_EQ(view().globeUndergroundRefreshes(), 1u) << "one refresh for the whole run of camera moves";
  EXPECT_FALSE(view().globeUndergroundRefreshPending());
  EXPECT_TRUE(scene.undergroundLinkVertices().isEmpty()) << "nothing is buried before the terrain";
  EXPECT_EQ(clock_.pendingTimers(), 0);

  const qsizetype total = held_.size();
  ASSERT_TRUE(answer(total / 2));
  EXPECT_TRUE(view().globeUndergroundRefreshPending());
  clock_.advance(300);
  ASSERT_TRUE(answer(total));
  clock_.advance(300);
  EXPECT_EQ(view().globeUndergroundRefreshes(), 1u) << "600 ms after the first tiles, 300 after the last";
  EXPECT_TRUE(view().globeUndergroundRefreshPending());
  ASSERT_TRUE(waitFor([&] { return settled(); }));
  EXPECT_TRUE(scene.undergroundLinkVertices().isEmpty()) << "the X-ray waits for its refresh";
  clock_.advance(200);
  EXPECT_EQ(view().globeUndergroundRefreshes(), 2u);
  EXPECT_FALSE(view().globeUndergroundRefreshPending());
  EXPECT_FALSE(scene.undergroundLinkVertices().isEmpty()) << "the stretch inside the hill shows";
  EXPECT_TRUE(view().redrawRequested());

  // New meshes of the same ground (another exaggeration) hold a check back until they are applied.
  view().setUndergroundMode(MapUndergroundMode::Hide);
  view().setUndergroundMode(MapUndergroundMode::XRay);
  model_.setView3dVerticalExaggeration(1.5);
  ASSERT_TRUE(waitFor([&] { return view().globeSurface().hasPendingTerrainMeshes(); }));
  clock_.advance(500);
  EXPECT_EQ(view().globeUndergroundRefreshes(), 2u);
  EXPECT_TRUE(view().globeUndergroundRefreshPending());
  EXPECT_EQ(clock_.pendingDelays(), std::vector<std::int64_t>{500}) << "the check looks again later";
  ASSERT_TRUE(waitFor([&] { return settled(); }));
  clock_.advance(500);
  EXPECT_EQ(view().globeUndergroundRefreshes(), 3u);
  EXPECT_EQ(clock_.pendingTimers(), 0) << "the chain ends once nothing is pending";
}

// The network stands on the model's ground offset from the first frame; each change of it rebuilds
// and uploads the whole network at the new height, never lower than 2 m above its elevation.
TEST_F(MapViewGlobeReactionsTest, NetworkFollowsTheModelsGroundOffset) {
  showTheHill();
  view().setNetworkSnapshot(reactionPipeThroughTheHill());
  const MapGlobeNetworkScene& scene = view().globeNetwork().scene();
  ASSERT_TRUE(waitFor([&] { return !scene.junctionInstances().isEmpty() && settled(); }));
  const auto drawnHeight = [&] {
    // The west junction's distance above its own point on the ellipsoid (elevation 0).
    const double west = kReactionHillLon - 0.02;
    const QVector3D ground =
        globe_test::relative(globe_test::ecef(west, kReactionHillLat, 0.0), scene.renderOriginEcef());
    return double((scene.junctionInstances().front().position - ground).length());
  };
  EXPECT_DOUBLE_EQ(scene.groundOffsetM(), 12.0);
  EXPECT_NEAR(drawnHeight(), 12.0, 0.02);

  struct Case {
    double set;
    double stored;
    double drawn;
  };
  for (const Case& c :
       {Case{30.0, 30.0, 30.0}, Case{1.0, 1.0, 2.0}, Case{0.0, 0.0, 2.0}, Case{80.0, 50.0, 50.0}}) {
    SCOPED_TRACE(c.set);
    const std::uint64_t frames = view().framesPresented();
    model_.setView3dNetworkGroundOffsetM(c.set);
    EXPECT_TRUE(view().redrawRequested());
    ASSERT_TRUE(waitFor([&] { return view().framesPresented() > frames && settled(); }));
    EXPECT_DOUBLE_EQ(scene.groundOffsetM(), c.stored);
    EXPECT_NEAR(drawnHeight(), c.drawn, 0.02);
  }
  // The last change uploaded every stream group; an unchanged frame uploads nothing.
  const std::uint64_t frames = view().framesPresented();
  model_.setView3dNetworkGroundOffsetM(20.0);
  ASSERT_TRUE(waitFor([&] { return view().framesPresented() > frames; }));
  const std::uint64_t linkBytes = std::uint64_t(scene.linkVertices().size()) * sizeof(MapNetworkLinkVertex);
  EXPECT_GE(view().globeNetworkFrame().uploadedBytes, linkBytes);
  EXPECT_EQ(view().globeNetwork().dirtyStreams(), 0u);
  const std::uint64_t again = view().framesPresented();
  view().requestRedraw();
  ASSERT_TRUE(waitFor([&] { return view().framesPresented() > again; }));
  EXPECT_EQ(view().globeNetworkFrame().uploadedBytes, 0u);
}

// What each model change makes the view's terrain surface and network do, in one live view: row
// by row the change, what holds at once, and what holds once a frame has been drawn.
TEST_F(MapViewGlobeReactionsTest, ModelReactionsOfTheSurfaceAndTheNetwork) {
  showTheHill();
  view().setNetworkSnapshot(reactionPipeThroughTheHill());
  const MapGlobeNetworkScene& scene = view().globeNetwork().scene();
  const MapGlobeSurfacePreparation& preparation = view().globeSurface().preparation;
  const auto settleAll = [&] {
    for (int round = 0; round < 50; ++round) {
      if (!held_.isEmpty()) {
        EXPECT_TRUE(answer(held_.size()));
      }
      // Time moves on only once the ground has settled, so that the X-ray check the settling armed
      // runs on settled ground: moved on while meshes were still being made, the check would find
      // them pending and arm itself again, and the loop would end with it never run.
      if (waitFor([&] { return settled(); }) && held_.isEmpty() && clock_.pendingTimers() == 0) {
        return;
      }
      clock_.advance(1000);
    }
    ADD_FAILURE() << "the globe did not settle";
  };
  const auto oneCheckArmed = [&] {
    const std::vector<std::int64_t> delays = clock_.pendingDelays();
    return !delays.empty() &&
           std::all_of(delays.begin(), delays.end(), [](std::int64_t d) { return d == 500; });
  };
  const auto windowCovers = [&](double lon, double lat) {
    return std::any_of(preparation.windowTiles.begin(), preparation.windowTiles.end(),
                       [&](const MapGlobeSurfaceTile& t) {
                         const double x = GeoWebMercator::lonToTileX(lon, t.zoom);
                         const double y = GeoWebMercator::latToTileY(lat, t.zoom);
                         return x >= t.keyX && x < t.keyX + 1 && y >= t.y && y < t.y + 1;
                       });
  };
  settleAll();
  ASSERT_TRUE(waitFor([&] {
    return tiles_->queuedRequestCount() == 0 && tiles_->inFlightCount() == 0 && settled();
  })) << "the imagery arrived";
  ASSERT_GT(view().imageryGpu().atlas().slotCount(), 0) << "imagery is in the atlas";
  answerImagery_ = false;
  ASSERT_FALSE(scene.undergroundLinkVertices().isEmpty());

  const auto windowKeys = [&] {
    std::set<std::uint64_t> keys;
    for (const MapGlobeSurfaceTile& t : preparation.windowTiles) {
      keys.insert(MapGlobeSurfaceScene::positionKey(t.zoom, t.keyX, t.y));
    }
    return keys;
  };
  std::set<std::uint64_t> keysBefore;
  double offsetBefore = 0.0;
  std::uint64_t refreshes = 0;
  struct Row {
    const char* name;
    std::function<void()> change;
    std::function<void()> atOnce;
    std::function<void()> afterFrame;
  };
  const Row rows[] = {
      {"ground offset: the network is rebuilt at it", [&] { model_.setView3dNetworkGroundOffsetM(25.0); },
       [&] { EXPECT_TRUE(view().redrawRequested()); },
       [&] { EXPECT_DOUBLE_EQ(scene.groundOffsetM(), 25.0); }},
      {"exaggeration: terrain meshes are made again, the network is exaggerated",
       [&] { model_.setView3dVerticalExaggeration(2.0); },
       [&] {
         int withTerrain = 0;
         for (const MapGlobeSurfaceTile& tile : preparation.windowTiles) {
           if (!tile.terrainKey.isEmpty()) {
             ++withTerrain;
             EXPECT_FALSE(tile.exactTerrainApplied);
           }
         }
         EXPECT_GT(withTerrain, 0);
       },
       [&] { EXPECT_DOUBLE_EQ(scene.verticalExaggeration(), 2.0); }},
      {"camera move with the X-ray: marked, one 500 ms check",
       [&] { model_.setViewGlobeYawDeg(10.0); },
       [&] {
         EXPECT_TRUE(view().globeUndergroundRefreshPending());
         EXPECT_TRUE(oneCheckArmed());
       },
       {}},
      {"hide while a check waits: the check does nothing, the X-ray goes",
       [&] {
         model_.setViewGlobeYawDeg(15.0);
         refreshes = view().globeUndergroundRefreshes();
         view().setUndergroundMode(MapUndergroundMode::Hide);
       },
       [&] {
         EXPECT_FALSE(view().globeUndergroundRefreshPending());
         clock_.advance(500);
         EXPECT_EQ(view().globeUndergroundRefreshes(), refreshes);
       },
       [&] { EXPECT_TRUE(scene.undergroundLinkVertices().isEmpty()); }},
      {"camera move without the X-ray: no check",
       [&] { model_.setViewGlobeYawDeg(20.0); },
       [&] {
         EXPECT_FALSE(view().globeUndergroundRefreshPending());
         EXPECT_EQ(clock_.pendingTimers(), 0);
       },
       {}},
      {"X-ray again: marked, checked, refreshed 500 ms later",
       [&] {
         refreshes = view().globeUndergroundRefreshes();
         view().setUndergroundMode(MapUndergroundMode::XRay);
       },
       [&] {
         EXPECT_TRUE(view().globeUndergroundRefreshPending());
         EXPECT_TRUE(oneCheckArmed());
         ASSERT_TRUE(waitFor([&] { return settled(); }));
         clock_.advance(500);
         EXPECT_EQ(view().globeUndergroundRefreshes(), refreshes + 1);
       },
       [&] { EXPECT_FALSE(scene.undergroundLinkVertices().isEmpty()); }},
      {"rotating over the hill's flank: the orbit pivots on the drawn ground under the crosshair",
       [&] {
         model_.setCenter(kReactionHillLon + 0.005, kReactionHillLat, view().globeViewportSize());
         ASSERT_TRUE(waitFor([&] { return settled(); }));
         model_.beginView3dRotateInteraction();
       },
       [&] {
         // 245 m of cone there, drawn twice as high.
         EXPECT_NEAR(model_.viewGlobeVerticalOffsetM(), 490.0, 40.0);
         offsetBefore = model_.viewGlobeVerticalOffsetM();
       },
       {}},
      {"back to idle: the pivot gives way to the follow height",
       [&] { model_.endView3dRotateInteraction(); },
       [&] { EXPECT_NE(model_.viewGlobeVerticalOffsetM(), offsetBefore); },
       {}},
      {"network change in the globe: terrain refresh pending",
       [&] {
         app::NetworkRenderSnapshot snapshot = reactionPipeThroughTheHill();
         snapshot.geometryRevision = 2;
         snapshot.nodes[1].coordinate.latitude_deg += 0.001;
         view().setNetworkSnapshot(snapshot);
       },
       [&] { EXPECT_TRUE(view().globeTerrainRefreshPending()); },
       {}},
      {"centre change while terrain refresh is pending: the window follows at once, still pending",
       [&] { model_.setCenter(kReactionHillLon + 0.4, kReactionHillLat, view().globeViewportSize()); },
       [&] {
         EXPECT_TRUE(windowCovers(kReactionHillLon + 0.4, kReactionHillLat));
         EXPECT_TRUE(view().globeTerrainRefreshPending());
       },
       {}},
      {"camera move while terrain refresh is pending: the window follows at once, no longer pending",
       [&] {
         keysBefore = windowKeys();
         model_.setViewGlobeDistanceM(60000.0);
       },
       [&] {
         EXPECT_NE(windowKeys(), keysBefore);
         EXPECT_FALSE(view().globeTerrainRefreshPending());
       },
       {}},
      {"camera move with nothing pending: the window waits for the frame",
       [&] {
         keysBefore = windowKeys();
         model_.setViewGlobeDistanceM(15000.0);
       },
       [&] { EXPECT_EQ(windowKeys(), keysBefore); }, [&] { EXPECT_NE(windowKeys(), keysBefore); }},
      {"2D while a check waits: no lift, the check does nothing",
       [&] {
         model_.setViewGlobeYawDeg(30.0);
         model_.setViewGlobeCameraCollisionLiftM(300.0);
         EXPECT_TRUE(oneCheckArmed());
         refreshes = view().globeUndergroundRefreshes();
         model_.setViewMode(MapViewMode::View2d, view().globeViewportSize());
       },
       [&] {
         EXPECT_EQ(model_.viewGlobeCameraCollisionLiftM(), 0.0);
         EXPECT_FALSE(view().globeUndergroundRefreshPending());
         clock_.advance(500);
         EXPECT_EQ(view().globeUndergroundRefreshes(), refreshes);
       },
       {}},
      {"back to the globe: the window is built afresh",
       [&] { model_.setViewMode(MapViewMode::Globe, view().globeViewportSize()); },
       [&] { EXPECT_TRUE(preparation.windowDirty()); },
       {}},
      {"provider change: the atlas empties, the old provider's requests go, keys of the new",
       [&] {
         ASSERT_GT(tiles_->queuedRequestCount() + tiles_->inFlightCount(), 0) << "imagery requests wait";
         model_.setProviderId(QStringLiteral("q"));
       },
       [&] {
         EXPECT_EQ(view().imageryGpu().atlas().slotCount(), 0);
         EXPECT_EQ(tiles_->queuedRequestCount() + tiles_->inFlightCount(), 0);
         ASSERT_FALSE(preparation.windowTiles.empty());
         for (const MapGlobeSurfaceTile& tile : preparation.windowTiles) {
           EXPECT_EQ(tile.imageryKey, model_.tileCacheKey(tile.keyX, tile.y, tile.zoom));
           EXPECT_TRUE(tile.imageryKey.startsWith(QLatin1String("new"))) << tile.imageryKey.toStdString();
         }
       },
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    row.change();
    row.atOnce();
    if (row.afterFrame) {
      const std::uint64_t frames = view().framesPresented();
      ASSERT_TRUE(waitFor([&] { return view().framesPresented() > frames && !view().redrawRequested(); }));
      row.afterFrame();
    }
    if (::testing::Test::HasFatalFailure()) {
      return;
    }
  }
}

// The globe's heat map follows the network, its symbology, the hidden entities and the view mode:
// one marker per visible node coloured by its heat value, none in 2D, and the tiles under the
// markers baked and drawn once frames run.
TEST_F(MapViewGlobeReactionsTest, TheHeatMapFollowsTheNetworkTheSymbologyAndTheViewMode) {
  showTheHill();
  view().setNetworkSnapshot(reactionPipeThroughTheHill());
  ASSERT_TRUE(waitFor([&] { return settled(); }));
  const MapGlobeHeatmapScene& heat = view().globeSurface().heatmapScene;
  EXPECT_EQ(heat.markerCount(), 0) << "no heat map metric yet";

  app::MapNetworkRenderSymbology symbology = view().symbology();
  symbology.heatmapMetric = app::VisualHeatmap::Elevation;
  symbology.heatmapValues = {std::nan(""), 10.0, 20.0};
  symbology.ranges.heatmapMinimum = 10.0;
  symbology.ranges.heatmapMaximum = 20.0;
  symbology.heatmapOpacity = 100;
  symbology.heatmapRadiusUnit = app::HeatmapRadiusUnit::Metres;
  symbology.heatmapRadiusMetres = 400;
  view().setSymbology(symbology);
  EXPECT_EQ(heat.markerCount(), 2);
  EXPECT_EQ(heat.activeMarkerCount(), 2);
  EXPECT_DOUBLE_EQ(heat.radiusM(), 400.0);
  ASSERT_TRUE(waitFor([&] { return settled() && !view().globeSurface().heatmapCells.cells().isEmpty(); }))
      << "the tiles under the markers are baked";

  // A node whose value is missing stays a marker without heat; a hidden one goes.
  symbology.heatmapValues = {std::nan(""), std::nan(""), 20.0};
  view().setSymbology(symbology);
  EXPECT_EQ(heat.markerCount(), 2);
  EXPECT_EQ(heat.activeMarkerCount(), 1);
  view().setHiddenEntityUuids({globe_test::entityUuid(app::InfrastructureEntity::Junction, 2)});
  EXPECT_EQ(heat.markerCount(), 1);

  const QSize size = view().globeViewportSize();
  model_.setViewMode(MapViewMode::View2d, size);
  EXPECT_EQ(heat.markerCount(), 0) << "2D hands the surface no markers";
  model_.setViewMode(MapViewMode::Globe, size);
  EXPECT_EQ(heat.markerCount(), 1);

  symbology.heatmapMetric = app::VisualHeatmap::None;
  view().setSymbology(symbology);
  EXPECT_EQ(heat.markerCount(), 0);
}

}  // namespace
}  // namespace velto::map
