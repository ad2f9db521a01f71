// The monitor's globe in a real window under Xvfb, walked as a user does: the HUD's 3D button
// shows the terrain of a cone served over a scripted map server, the wireframe, map and hillshade
// buttons change what is drawn, a middle-button drag orbits over the cone, and the 2D button
// returns to the map with the camera lift back at 0.

#include "../app/hydraulic_data_test_support.h"
#include "map_gl_test_support.h"
#include "map_test_support.h"
#include "settings_test_support.h"

#include <velto/app/hydraulic_data.h>
#include <velto/map/bgfx.h>
#include <velto/map/geo_web_mercator.h>
#include <velto/map/map_bgfx_surface.h>
#include <velto/map/map_model.h>
#include <velto/map/map_terrain_repository.h>
#include <velto/map/map_tile_repository.h>
#include <velto/map/map_widget.h>
#include <velto/map/tab_map_monitor_container.h>

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <memory>
#include <optional>

namespace velto::map {
namespace {

using test::waitFor;

constexpr double kConeLon = 7.5;
constexpr double kConeLat = 46.0;

double globeWalkConeHeight(double lon, double lat) {
  const double perDegree = 6378137.0 * M_PI / 180.0;
  const double r = std::hypot((lon - kConeLon) * perDegree * std::cos(kConeLat * M_PI / 180.0),
                              (lat - kConeLat) * perDegree);
  return std::max(0.0, 3000.0 - 0.4 * r);
}

const QByteArray kGlobeWalkCatalog =
    R"({"default_dataset":"dem-a","datasets":[{"dataset":"dem-a","provider":"p","nominal_resolution_m":30,"surface_model":"dtm","vertical_datum":"egm96","minimum_zoom":8,"maximum_zoom":12,"tile_grid_size":65}]})";

class MonitorGlobeWalkTest : public ::testing::Test {
protected:
  void SetUp() override {
    VELTO_REQUIRE_GL();
    velto::test::useMemoryGuiStore();
    // Terrain "terrain/v1/dem-a/z/x/y" and imagery ".../z/x/y" answered at once.
    terrainProbe_.setUp = [](test::ScriptedTransport* t) {
      t->onDatasets = [](test::ScriptedTransport* self) {
        emit self->signalTerrainDatasetsReceived(kGlobeWalkCatalog);
      };
      t->onTerrainTile = [](test::ScriptedTransport* self, const QString& key) {
        const QStringList parts = key.split(QLatin1Char('/'));
        const int n = int(parts.size());
        test::TerrainTileSpec spec;
        spec.dataset = "dem-a";
        spec.zoom = std::uint8_t(parts[n - 3].toInt());
        spec.x = parts[n - 2].toUInt();
        spec.y = parts[n - 1].toUInt();
        spec.offset = 0.0f;
        spec.scale = 1.0f;
        for (int j = 0; j < 65; ++j) {
          for (int k = 0; k < 65; ++k) {
            spec.samples[std::size_t(j * 65 + k)] = std::uint16_t(
                std::lround(globeWalkConeHeight(GeoWebMercator::tileXToLon(spec.x + k / 64.0, spec.zoom),
                                                GeoWebMercator::tileYToLat(spec.y + j / 64.0, spec.zoom))));
          }
        }
        emit self->signalTerrainTileDataReceived(key, test::encodeTerrainTile(spec));
      };
    };
    tileProbe_.setUp = [this](test::ScriptedTransport* t) {
      t->onTile = [this](test::ScriptedTransport* self, const QString& key) {
        if (tilesRefused_) {
          emit self->signalTileFailed(key);
          return;
        }
        const QStringList parts = key.split(QLatin1Char('/'));
        const int n = int(parts.size());
        emit self->signalTileDataReceived(
            key,
            test::encodeImage(test::generatedTileImage(parts[n - 2].toInt(), parts[n - 1].toInt()), "PNG"));
      };
    };
    // A clock that stands still: a refused tile is asked for again only when something says so.
    tiles_ = std::make_unique<MapTileRepository>(tileProbe_.record(), nullptr, &clock_);
    terrain_ = std::make_unique<MapTerrainRepository>(terrainProbe_.record());
    container_ =
        std::make_unique<MapMonitorContainer>(nullptr, &model_, tiles_.get(), terrain_.get(), &data_);
    container_->resize(640, 480);
    container_->show();
    ASSERT_TRUE(waitFor([&] { return container_->rendererReady(); })) << "the renderer did not start";
    ASSERT_TRUE(view().globeSurfaceReady());
    model_.setView(kConeLon, kConeLat - 0.12, 12.0, container_->mapWidget()->size());
  }

  MapBgfxMapView& view() { return container_->surface()->mapView(); }
  std::optional<QPoint> hudButton(MapBgfxHud::Element element) {
    for (const MapBgfxHud::HitBox& box : view().hud().hitBoxes) {
      if (box.target.element == element && box.enabled) {
        return QPoint(int(box.rect.x + box.rect.width / 2), int(box.rect.y + box.rect.height / 2));
      }
    }
    return std::nullopt;
  }
  void click(MapBgfxHud::Element element, const char* name) {
    ASSERT_TRUE(waitFor([&] { return hudButton(element).has_value(); })) << name << " is not on the HUD";
    QTest::mouseClick(container_->mapWidget(), Qt::LeftButton, Qt::NoModifier, *hudButton(element));
  }
  // The picture once a frame after the last change has been drawn and nothing waits any more.
  QImage settledPicture() {
    const std::uint64_t frames = view().framesPresented();
    EXPECT_TRUE(waitFor([&] {
      return view().framesPresented() > frames && !view().globeNeedsFrames() && !view().redrawRequested() &&
             !view().imageryUploadsPending();
    }));
    return bgfx::readPixels({});
  }
  static int differingPixels(const QImage& a, const QImage& b) {
    if (a.size() != b.size()) {
      return a.width() * a.height();
    }
    int differing = 0;
    for (int y = 0; y < a.height(); ++y) {
      for (int x = 0; x < a.width(); ++x) {
        differing += a.pixel(x, y) != b.pixel(x, y) ? 1 : 0;
      }
    }
    return differing;
  }

  test::FakeClock clock_;
  bool tilesRefused_ = false;
  test::OneSourceImageryDirectory directory_;
  MapModel model_{&directory_};
  app::HydraulicData data_;
  test::TransportProbe terrainProbe_;
  test::TransportProbe tileProbe_;
  std::unique_ptr<MapTileRepository> tiles_;
  std::unique_ptr<MapTerrainRepository> terrain_;
  std::unique_ptr<MapMonitorContainer> container_;
};

TEST_F(MonitorGlobeWalkTest, ThreeDButtonShowsTheTerrainAndTwoDReturnsWithoutLift) {
  const QImage flat = settledPicture();
  click(MapBgfxHud::Element::View3d, "3D");
  ASSERT_TRUE(waitFor([&] { return model_.viewMode() == MapViewMode::Globe; }));
  // Low over the cone's foot, so that the cone stands in the picture and the camera follows it.
  model_.setViewGlobePitchDeg(12.0);
  model_.setViewGlobeDistanceM(9000.0);
  QImage picture = settledPicture();
  EXPECT_GT(differingPixels(flat, picture), picture.width() * picture.height() / 2);
  const MapGlobeSurfacePreparation& preparation = view().globeSurface().preparation;
  int withTerrain = 0;
  for (const MapGlobeSurfaceTile& tile : preparation.windowTiles) {
    withTerrain += tile.terrainMeshApplied ? 1 : 0;
  }
  EXPECT_GT(withTerrain, 0) << "the cone's terrain reached the drawn window";
  EXPECT_FALSE(terrainProbe_.last()->terrainCalls.isEmpty());
  EXPECT_FALSE(tileProbe_.last()->tileCalls.isEmpty());
  double height = 0.0;
  EXPECT_TRUE(view().terrainNavigation().drawnSurfaceHeightAtCoordinate(kConeLon, kConeLat, &height));
  EXPECT_NEAR(height, 3000.0, 60.0) << "the drawn cone's peak";

  // Each layer button changes the picture.
  struct Layer {
    MapBgfxHud::Element element;
    const char* name;
  };
  for (const Layer& layer : {Layer{MapBgfxHud::Element::TerrainWireframe, "wireframe"},
                             Layer{MapBgfxHud::Element::TerrainHillshade, "hillshade"},
                             Layer{MapBgfxHud::Element::GlobeMapTiles, "map"}}) {
    SCOPED_TRACE(layer.name);
    click(layer.element, layer.name);
    const QImage changed = settledPicture();
    EXPECT_GT(differingPixels(picture, changed), 100);
    picture = changed;
  }
  EXPECT_TRUE(view().terrainWireframeVisible());
  EXPECT_FALSE(view().terrainHillshadeVisible());
  EXPECT_FALSE(view().mapTilesVisible());

  // A middle-button drag orbits.
  const double yaw = model_.viewGlobeYawDeg();
  const QPoint centre(container_->mapWidget()->width() / 2, container_->mapWidget()->height() / 2);
  QTest::mousePress(container_->mapWidget(), Qt::MiddleButton, {}, centre);
  QTest::mouseMove(container_->mapWidget(), centre + QPoint(-40, 0));
  QTest::mouseRelease(container_->mapWidget(), Qt::MiddleButton, {}, centre + QPoint(-40, 0));
  EXPECT_GT(std::abs(model_.viewGlobeYawDeg() - yaw), 1.0);
  EXPECT_GT(differingPixels(picture, settledPicture()), 100);

  // Into the cone's flank: the terrain follow lifts the camera; the 2D map takes the lift away.
  model_.setCenter(kConeLon, kConeLat - 0.01, container_->mapWidget()->size());
  model_.setViewGlobeDistanceM(800.0);
  ASSERT_TRUE(waitFor([&] { return model_.viewGlobeCameraCollisionLiftM() > 100.0; }))
      << model_.viewGlobeCameraCollisionLiftM();
  click(MapBgfxHud::Element::View2d, "2D");
  ASSERT_TRUE(waitFor([&] { return model_.viewMode() == MapViewMode::View2d; }));
  EXPECT_EQ(model_.viewGlobeCameraCollisionLiftM(), 0.0);
}

// The globe HUD's ground offset slider and underground buttons, used with the mouse, reach the
// network drawn on the globe.
TEST_F(MonitorGlobeWalkTest, GroundOffsetSliderAndUndergroundButtonsReachTheGlobeNetwork) {
  // Wide enough that the legend's row keeps clear of the globe's buttons.
  container_->resize(1000, 700);
  click(MapBgfxHud::Element::View3d, "3D");
  ASSERT_TRUE(waitFor([&] { return model_.viewMode() == MapViewMode::Globe; }));
  const auto box = [&](MapBgfxHud::Element element, int item) -> std::optional<MapBgfxHudRect> {
    for (const MapBgfxHud::HitBox& b : view().hud().hitBoxes) {
      if (b.target.element == element && b.target.item == item && b.enabled) {
        return b.rect;
      }
    }
    return std::nullopt;
  };
  const auto point = [](const MapBgfxHudRect& r, double fy) {
    return QPoint(int(r.x + r.width / 2), int(r.y + r.height * fy));
  };
  const auto clickAt = [&](const QPoint& at) {
    QTest::mouseClick(container_->mapWidget(), Qt::LeftButton, {}, at);
  };
  ASSERT_TRUE(waitFor([&] { return box(MapBgfxHud::Element::GlobeSlider, 0).has_value(); }));
  const MapBgfxHudRect slider = *box(MapBgfxHud::Element::GlobeSlider, 0);
  // Pressed near the top of its track and released there: close to the 50 m at its end.
  QTest::mousePress(container_->mapWidget(), Qt::LeftButton, {}, point(slider, 0.1));
  QTest::mouseRelease(container_->mapWidget(), Qt::LeftButton, {}, point(slider, 0.1));
  ASSERT_TRUE(waitFor([&] { return model_.view3dNetworkGroundOffsetM() > 40.0; }))
      << model_.view3dNetworkGroundOffsetM();
  const MapGlobeNetworkScene& scene = view().globeNetwork().scene();
  ASSERT_TRUE(waitFor([&] { return scene.groundOffsetM() == model_.view3dNetworkGroundOffsetM(); }))
      << scene.groundOffsetM();

  // "Hide": the X-ray goes from the network and no refresh waits; "X-Ray" brings both back.
  ASSERT_TRUE(waitFor([&] { return box(MapBgfxHud::Element::UndergroundMode, 1).has_value(); }));
  clickAt(point(*box(MapBgfxHud::Element::UndergroundMode, 1), 0.5));
  ASSERT_TRUE(waitFor([&] { return view().undergroundMode() == MapUndergroundMode::Hide; }));
  EXPECT_FALSE(view().globeUndergroundRefreshPending());
  ASSERT_TRUE(waitFor([&] { return !scene.undergroundXRayEnabled(); }));
  clickAt(point(*box(MapBgfxHud::Element::UndergroundMode, 0), 0.5));
  ASSERT_TRUE(waitFor([&] { return view().undergroundMode() == MapUndergroundMode::XRay; }));
  ASSERT_TRUE(waitFor([&] { return scene.undergroundXRayEnabled(); }));
}

// The globe HUD's compass and sliders show the camera: an orbit turns the compass, every slider
// carries its thumb, its range and its value, and a slider dragged with the mouse moves its thumb
// with the network.
TEST_F(MonitorGlobeWalkTest, CompassAndSlidersShowTheCameraAndFollowADrag) {
  container_->resize(1000, 700);
  click(MapBgfxHud::Element::View3d, "3D");
  ASSERT_TRUE(waitFor([&] { return model_.viewMode() == MapViewMode::Globe; }));
  const MapBgfxHud::Globe& globe = view().hud().globe;
  ASSERT_TRUE(waitFor([&] { return globe.active && !globe.sliders[2].valueText.isEmpty(); }))
      << "the sliders carry no value";
  for (std::size_t i = 0; i < globe.sliders.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_FALSE(globe.sliders[i].topText.isEmpty());
    EXPECT_FALSE(globe.sliders[i].bottomText.isEmpty());
    EXPECT_FALSE(globe.sliders[i].tooltip.isEmpty());
  }
  EXPECT_EQ(globe.sliders[3].valueText, QStringLiteral("1.0×"));
  EXPECT_NEAR(globe.sliders[3].fraction, 5.0 / 45.0, 1e-9) << "exaggeration 1.0 on its 0.5 to 5 scale";
  EXPECT_GT(globe.sliders[2].fraction, 0.0);
  const QImage before = settledPicture();

  // An 80 px middle-button orbit: the compass turns with the camera and no longer reads north.
  const QPoint centre(container_->mapWidget()->width() / 2, container_->mapWidget()->height() / 2);
  QTest::mousePress(container_->mapWidget(), Qt::MiddleButton, {}, centre);
  QTest::mouseMove(container_->mapWidget(), centre + QPoint(80, 0));
  QTest::mouseRelease(container_->mapWidget(), Qt::MiddleButton, {}, centre + QPoint(80, 0));
  ASSERT_GT(std::abs(std::remainder(model_.viewGlobeYawDeg(), 360.0)), 5.0);
  ASSERT_TRUE(waitFor([&] { return globe.yawDeg == model_.viewGlobeYawDeg(); })) << globe.yawDeg;
  EXPECT_NE(MapBgfxHud::compassHeadingText(globe.yawDeg).left(3), QStringLiteral("N  "));
  const QImage orbited = settledPicture();
  const MapBgfxHudRect compass = view().hud().compassRect;
  const QRect compassArea(int(compass.x), int(compass.y), int(compass.width), int(compass.height));
  EXPECT_GT(differingPixels(before.copy(compassArea), orbited.copy(compassArea)), 50)
      << "the compass rose is drawn turned";

  // The network height slider dragged from its foot to near its top: the thumb goes along.
  const MapBgfxHudRect track = view().hud().sliderRects[0];
  ASSERT_GT(track.height, 0.0);
  const QRect trackArea(int(track.x), int(track.y), int(track.width), int(track.height));
  const QPoint foot(int(track.x + track.width / 2), int(track.y + track.height * 0.95));
  const QPoint top(int(track.x + track.width / 2), int(track.y + track.height * 0.1));
  QTest::mousePress(container_->mapWidget(), Qt::LeftButton, {}, foot);
  QTest::mouseMove(container_->mapWidget(), top);
  QTest::mouseRelease(container_->mapWidget(), Qt::LeftButton, {}, top);
  ASSERT_TRUE(waitFor([&] { return model_.view3dNetworkGroundOffsetM() > 35.0; }))
      << model_.view3dNetworkGroundOffsetM();
  ASSERT_TRUE(waitFor([&] {
    return std::abs(globe.sliders[0].fraction - model_.view3dNetworkGroundOffsetM() / 50.0) < 1e-9;
  })) << globe.sliders[0].fraction;
  EXPECT_GT(globe.sliders[0].fraction, 0.7);
  EXPECT_NE(globe.sliders[0].valueText, globe.sliders[0].bottomText);
  EXPECT_GT(differingPixels(orbited.copy(trackArea), settledPicture().copy(trackArea)), 50)
      << "the thumb is drawn where the slider was dragged";
}

// Imagery the server refused (direct downloads off) is asked for again as soon as the server says
// its sources changed, without waiting out the refused tiles' back-off or a new zoom.
TEST_F(MonitorGlobeWalkTest, ImageryRefusedBeforeIsFetchedOnceTheSourcesChange) {
  tilesRefused_ = true;
  click(MapBgfxHud::Element::View3d, "3D");
  ASSERT_TRUE(waitFor([&] { return model_.viewMode() == MapViewMode::Globe; }));
  model_.setViewGlobePitchDeg(30.0);
  model_.setViewGlobeDistanceM(20000.0);
  ASSERT_TRUE(waitFor([&] {
    return !tileProbe_.last()->tileCalls.isEmpty() && tiles_->inFlightCount() == 0 &&
           tiles_->queuedRequestCount() == 0;
  }));
  // Without imagery the globe may go on drawing (terrain meshes) or rest: the last frame shown.
  QTest::qWait(200);
  ASSERT_TRUE(waitFor([&] { return !view().redrawRequested(); }));
  const QImage without = bgfx::readPixels({});
  const qsizetype refused = tileProbe_.last()->tileCalls.size();
  // Nothing retries on its own while the clock stands still.
  QTest::qWait(300);
  EXPECT_EQ(tileProbe_.last()->tileCalls.size(), refused);

  tilesRefused_ = false;
  emit tileProbe_.last()->signalTileSourcesChanged();
  // The globe's window asks again for what it lacks (the 2D map's tiles from before stay behind).
  ASSERT_TRUE(waitFor([&] { return tileProbe_.last()->tileCalls.size() > refused + 20; }))
      << tileProbe_.last()->tileCalls.size() << " after " << refused;
  EXPECT_GT(differingPixels(without, settledPicture()), without.width() * without.height() / 4)
      << "the imagery is drawn on the globe";
}

}  // namespace
}  // namespace velto::map
