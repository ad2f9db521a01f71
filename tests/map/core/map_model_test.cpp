#include <velto/map/geo_web_mercator.h>
#include <velto/map/map_model.h>

#include <gtest/gtest.h>

#include "qt_printers.h"

#include <QHash>
#include <QStringList>

#include <cmath>
#include <functional>
#include <random>

namespace velto::map {
namespace {

const QString kArcGis = QStringLiteral("a0d790c2-f231-55fd-b95e-23c9bd6cb3fc");
const QString kOsm = QStringLiteral("0381bc44-67e9-5af9-aeb0-023ccba36658");

// A directory whose answers the tests set.
class FakeDirectory final : public MapImageryProviderDirectory {
public:
  QHash<QString, bool> enabled{{kArcGis, true}, {kOsm, true}, {QStringLiteral("custom"), true}};
  QString first = kArcGis;
  int minZoom = 3;
  int maxZoom = 17;
  bool isProviderEnabled(const QString& id) const override { return enabled.value(id, false); }
  QString firstEnabledProviderId() const override { return first; }
  QString sourceForZoom(const QString& id, int) const override { return id; }
  int maximumSourceZoom(const QString&) const override { return maxZoom; }
  bool sourceZoomRange(const QString& source, int* minimum, int* maximum) const override {
    if (!enabled.contains(source)) {
      return false;
    }
    *minimum = minZoom;
    *maximum = maxZoom;
    return true;
  }
  QString builtinProviderId(MapProvider provider) const override {
    return provider == MapProvider::ArcGis ? kArcGis : provider == MapProvider::Osm ? kOsm : QString();
  }
};

// Every signal of the model, in emission order, as short names.
QStringList* recordSignals(MapModel& model, QStringList& log) {
  QObject::connect(&model, &MapModel::view2dContinuousZoomChanged, [&log](double) { log << "zoom"; });
  QObject::connect(&model, &MapModel::centerChangedWGS84, [&log](model::CoordinateWGS84) { log << "wgs"; });
  QObject::connect(&model, &MapModel::centerChangedUTM, [&log](CoordinateUTM) { log << "utm"; });
  QObject::connect(&model, &MapModel::providerChanged, [&log](MapProvider) { log << "provider"; });
  QObject::connect(&model, &MapModel::providerIdChanged, [&log](QString) { log << "providerId"; });
  QObject::connect(&model, &MapModel::viewModeChanged, [&log](MapViewMode) { log << "mode"; });
  QObject::connect(&model, &MapModel::view3dVerticalExaggerationChanged,
                   [&log](double) { log << "exaggeration"; });
  QObject::connect(&model, &MapModel::view3dNavigationStateChanged,
                   [&log](MapView3dNavigationState) { log << "navigation"; });
  QObject::connect(&model, &MapModel::view3dNetworkGroundOffsetChanged, [&log](double) { log << "ground"; });
  QObject::connect(&model, &MapModel::viewGlobeCameraChanged, [&log] { log << "camera"; });
  QObject::connect(&model, &MapModel::viewGlobeCameraModeChanged,
                   [&log](MapGlobeCameraMode) { log << "cameraMode"; });
  QObject::connect(&model, &MapModel::viewGlobeTerrainHeightChanged, [&log] { log << "height"; });
  return &log;
}

const QSize kSize(800, 600);

struct SignalCase {
  const char* name;
  std::function<void(MapModel&)> arrange;
  std::function<void(MapModel&)> act;
  QStringList expected;
  std::function<void(const MapModel&)> check = nullptr;
};

void runCases(const std::vector<SignalCase>& cases) {
  for (const SignalCase& c : cases) {
    FakeDirectory directory;
    MapModel model(&directory);
    if (c.arrange) {
      c.arrange(model);
    }
    QStringList log;
    recordSignals(model, log);
    c.act(model);
    EXPECT_EQ(log, c.expected) << c.name;
    if (c.check) {
      c.check(model);
    }
  }
}

TEST(MapModel, NewModelState) {
  const MapModel model;
  EXPECT_EQ(model.viewMode(), MapViewMode::View2d);
  EXPECT_EQ(model.view2dContinuousZoom(), 18);
  EXPECT_EQ(model.centerLon(), 18.19331);
  EXPECT_EQ(model.centerLat(), 11.98119);
  EXPECT_EQ(model.provider(), MapProvider::ArcGis);
  EXPECT_EQ(model.providerId(), kArcGis);
  EXPECT_EQ(model.viewGlobePitchDeg(), 90);
  EXPECT_EQ(model.viewGlobeDistanceM(), 11810260);
  EXPECT_TRUE(model.viewGlobeYawHeldNorth());
}

TEST(MapModel, TwoDimensionalOperationsSignalInOrder) {
  const auto globe = [](MapModel& m) { m.setViewMode(MapViewMode::Globe, kSize); };
  runCases({
      {"setView clamps zoom and wraps longitude",
       nullptr,
       [](MapModel& m) { m.setView(190, 10, 25, kSize); },
       {"zoom", "wgs", "utm"},
       [](const MapModel& m) {
         EXPECT_EQ(m.view2dContinuousZoom(), 20);
         EXPECT_NEAR(m.centerLon(), -170, 1e-9);
       }},
      {"zoom below 1 stores 1",
       nullptr,
       [](MapModel& m) { m.setView2dContinuousZoom(0.5, QSize(-1, -1)); },
       {"zoom"},
       [](const MapModel& m) { EXPECT_EQ(m.view2dContinuousZoom(), 1); }},
      {"latitude 89 clamps to the Mercator limit",
       nullptr,
       [](MapModel& m) { m.setCenter(0, 89, QSize(-1, -1)); },
       {"wgs", "utm"},
       [](const MapModel& m) { EXPECT_EQ(m.centerLat(), GeoWebMercator::kLatitudeLimitDeg); }},
      {"a viewport taller than the world centres latitude 0",
       nullptr,
       [](MapModel& m) { m.setView(5, 40, 1, QSize(800, 1000)); },
       {"zoom", "wgs", "utm"},
       [](const MapModel& m) { EXPECT_NEAR(m.centerLat(), 0, 1e-12); }},
      {"the same centre emits nothing",
       nullptr,
       [](MapModel& m) { m.setCenter(18.19331, 11.98119, kSize); },
       {}},
      {"a change of 1e-13 emits nothing",
       nullptr,
       [](MapModel& m) { m.setCenter(18.19331 + 1e-13, 11.98119, kSize); },
       {}},
      {"non-finite zoom is ignored", nullptr, [](MapModel& m) { m.setView2dContinuousZoom(NAN, kSize); }, {}},
      {"pan by zero emits nothing",
       nullptr,
       [](MapModel& m) {
         m.panByPixels({0, 0}, kSize);
       },
       {}},
      {"pan moves the centre only",
       nullptr,
       [](MapModel& m) {
         m.panByPixels({10, -4}, kSize);
       },
       {"wgs", "utm"}},
      {"zoomByAt a tiny delta does nothing",
       nullptr,
       [](MapModel& m) {
         m.zoomByAt(1e-13, {1, 1}, kSize);
       },
       {}},
      {"zoomByAt at zoom 20 upwards does nothing",
       [](MapModel& m) { m.setView2dContinuousZoom(20, kSize); },
       [](MapModel& m) {
         m.zoomByAt(1, {1, 1}, kSize);
       },
       {}},
      {"zoomByAt off-centre zooms and moves",
       nullptr,
       [](MapModel& m) {
         m.zoomByAt(-1, {100, 50}, kSize);
       },
       {"zoom", "wgs", "utm"}},
      {"emitCenterChanged: WGS84 before UTM",
       nullptr,
       [](MapModel& m) { m.emitCenterChanged(); },
       {"wgs", "utm"}},
      {"fit of one point zooms to 20",
       nullptr,
       [](MapModel& m) {
         m.fitViewToBounds({10, 10, {}}, {10, 10, {}}, kSize, NAN, NAN);
       },
       {"zoom", "wgs", "utm"},
       [](const MapModel& m) { EXPECT_EQ(m.view2dContinuousZoom(), 20); }},
      {"fit across the antimeridian spans the short way",
       nullptr,
       [](MapModel& m) {
         m.fitViewToBounds({179, -1, {}}, {-179, 1, {}}, QSize(-1, -1), NAN, NAN);
       },
       {"zoom", "wgs", "utm"},
       [](const MapModel& m) {
         EXPECT_NEAR(std::abs(m.centerLon()), 180, 1e-6);
         EXPECT_GT(m.view2dContinuousZoom(), 7);
       }},
      {"fit on the globe also sets the distance",
       globe,
       [](MapModel& m) {
         m.fitViewToBounds({10, 10, {}}, {10.01, 10.01, {}}, kSize, 0, 100);
       },
       {"zoom", "wgs", "utm", "camera"}},
      {"to the globe from latitude 80 uses 75",
       [](MapModel& m) { m.setView(0, 80, 10, QSize(-1, -1)); },
       globe,
       {"mode", "camera"},
       [](const MapModel& m) {
         const double expected = std::cos(75 * M_PI / 180) * 40075016.68557849 / (std::pow(2, 10) * 256) *
                                 600 / 0.8284271247461901;
         EXPECT_NEAR(m.viewGlobeDistanceM(), expected, 1e-6);
       }},
      {"back to 2D from latitude 88 clamps and emits the centre",
       [](MapModel& m) {
         m.setViewMode(MapViewMode::Globe, kSize);
         m.setViewGlobeFocusAnchor(0, 88, 0, 0, 90, 1e6, 0, QSize(-1, -1));
       },
       [](MapModel& m) { m.setViewMode(MapViewMode::View2d, QSize(-1, -1)); },
       {"mode", "zoom", "wgs", "utm"},
       [](const MapModel& m) { EXPECT_EQ(m.centerLat(), GeoWebMercator::kLatitudeLimitDeg); }},
      {"leaving the globe in Look mode returns to Orbit first",
       [](MapModel& m) {
         m.setViewMode(MapViewMode::Globe, kSize);
         m.setViewGlobeCameraMode(MapGlobeCameraMode::Look);
         m.setViewGlobePitchDeg(-10);
         m.beginView3dRotateInteraction();
       },
       [](MapModel& m) { m.setViewMode(MapViewMode::View2d, kSize); },
       {"camera", "cameraMode", "navigation", "mode"}},
      {"the same mode does nothing",
       nullptr,
       [](MapModel& m) { m.setViewMode(MapViewMode::View2d, kSize); },
       {}},
      {"setProviderId selects, id before provider",
       nullptr,
       [](MapModel& m) { m.setProviderId(kOsm); },
       {"providerId", "provider"},
       [](const MapModel& m) { EXPECT_EQ(m.provider(), MapProvider::Osm); }},
      {"a custom id is ById",
       nullptr,
       [](MapModel& m) { m.setProviderId(QStringLiteral("custom")); },
       {"providerId", "provider"},
       [](const MapModel& m) { EXPECT_EQ(m.provider(), MapProvider::ById); }},
      {"current, empty or disabled ids do nothing",
       nullptr,
       [](MapModel& m) {
         m.setProviderId(kArcGis);
         m.setProviderId({});
         m.setProviderId(QStringLiteral("nope"));
         m.setProvider(MapProvider::ById);
         m.setProvider(MapProvider::ArcGis);
       },
       {}},
      {"setProvider by value",
       nullptr,
       [](MapModel& m) { m.setProvider(MapProvider::Osm); },
       {"providerId", "provider"}},
      {"fallback change re-announces the provider",
       nullptr,
       [](MapModel& m) { m.providerFallbackChanged(); },
       {"provider"}},
  });
}

TEST(MapModel, CatalogueChangeReselectsOnlyWhenTheProviderWentAway) {
  FakeDirectory directory;
  MapModel model(&directory);
  QStringList log;
  recordSignals(model, log);
  directory.enabled[kArcGis] = false;
  directory.first = kOsm;
  model.providerCatalogChanged();
  EXPECT_EQ(log, QStringList({"providerId", "provider"}));
  EXPECT_EQ(model.providerId(), kOsm);
  log.clear();
  directory.enabled[kOsm] = false;
  directory.first.clear();
  model.providerCatalogChanged();
  EXPECT_EQ(log, QStringList({"provider"}));
  EXPECT_EQ(model.providerId(), kOsm);
}

TEST(MapModel, TileAddressing) {
  FakeDirectory directory;
  MapModel model(&directory);
  const QString s = kArcGis;
  EXPECT_EQ(model.tileCacheKey(-1, 5, 3), s + "/3/7/5");
  EXPECT_EQ(model.tileCachePrefix(0), s + "/1/");
  EXPECT_EQ(model.tileCachePrefix(25), s + "/20/");
  EXPECT_EQ(model.tileEndpoint(9, 4, 3), "/" + s + "/3/1/4.png");
  EXPECT_EQ(model.imageryTileZoom(19), 17);
  EXPECT_EQ(model.imageryTileZoom(1), 3);
  EXPECT_EQ(model.imageryMaximumZoom(), 17);
  // A source text is taken verbatim, even when it looks like a placeholder.
  directory.enabled.insert("odd%1%2", true);
  model.setProviderId("odd%1%2");
  EXPECT_EQ(model.tileCacheKey(1, 2, 3), "odd%1%2/3/1/2");
  directory.enabled.remove("odd%1%2");
  // The endpoint carries the source as one percent-encoded segment.
  const struct {
    QString id;
    QString endpoint;
  } endpointCases[] = {
      {"odd%1%2", "/odd%251%252/3/1/2.png"},
      {"a/b", "/a%2Fb/3/1/2.png"},
      {"with space?#", "/with%20space%3F%23/3/1/2.png"},
      {QString::fromUtf8("\xc3\xa9t\xc3\xa9"), "/%C3%A9t%C3%A9/3/1/2.png"},
      {"plain-id_1.~", "/plain-id_1.~/3/1/2.png"},
  };
  for (const auto& endpointCase : endpointCases) {
    directory.enabled.insert(endpointCase.id, true);
    model.setProviderId(endpointCase.id);
    EXPECT_EQ(model.tileEndpoint(1, 2, 3), endpointCase.endpoint) << endpointCase.id.toStdString();
    directory.enabled.remove(endpointCase.id);
  }
  EXPECT_EQ(model.imageryTileZoom(12), 1);
  const MapModel alone;
  EXPECT_EQ(alone.tileSourcePath(5), QString());
  EXPECT_EQ(alone.imageryMaximumZoom(), 20);
  EXPECT_EQ(alone.imageryTileZoom(5), 1);
  EXPECT_EQ(alone.tileCachePrefix(5), "/5/");
}

TEST(MapModel, ScreenConversionsRoundTripAndZoomKeepsTheAnchor) {
  std::mt19937 random(11);
  // From zoom 2 the world is wider than the viewport, so each screen point has one copy.
  std::uniform_real_distribution<double> lon(-180, 180), lat(-80, 80), zoom(2, 20), px(0, 800), py(0, 600);
  for (int i = 0; i < 300; ++i) {
    MapModel model;
    const double viewLon = lon(random);
    const double viewLat = lat(random);
    const double viewZoom = zoom(random);
    model.setView(viewLon, viewLat, viewZoom, QSize(-1, -1));
    const int screenX = int(px(random));
    const int screenY = int(py(random));
    const QPoint screen(screenX, screenY);
    const model::CoordinateWGS84 p = model.wgs84FromScreen(screen, kSize);
    if (std::abs(p.latitude_deg) >= 85.0) {
      continue;  // outside the world's rows the screen point is clamped
    }
    const QPointF back = model.screenFromWgs84(p, kSize);
    const model::CoordinateWGS84 again = model.wgs84FromScreen(back.toPoint(), kSize);
    EXPECT_NEAR(back.x(), screen.x(), 1e-6) << i;
    EXPECT_NEAR(back.y(), screen.y(), 1e-6) << i;
    EXPECT_NEAR(again.latitude_deg, p.latitude_deg, 1e-9) << i;
    EXPECT_NEAR(std::remainder(again.longitude_deg - p.longitude_deg, 360.0), 0.0, 1e-9) << i;

    // Away from the poles and with the world wider than the viewport, so that neither the
    // latitude clamp nor a second copy of the world moves the anchor.
    const double anchorViewLon = lon(random);
    const double anchorViewLat = std::uniform_real_distribution<double>(-60, 60)(random);
    const double anchorViewZoom = std::uniform_real_distribution<double>(4, 17)(random);
    model.setView(anchorViewLon, anchorViewLat, anchorViewZoom, QSize(-1, -1));
    // Whole pixels: wgs84FromScreen takes integers.
    const int anchorX = int(px(random));
    const int anchorY = int(py(random));
    const QPointF anchor(anchorX, anchorY);
    const model::CoordinateWGS84 under = model.wgs84FromScreen(anchor.toPoint(), kSize);
    const QPointF before = model.screenFromWgs84(under, kSize);
    model.zoomByAt(std::uniform_real_distribution<double>(4 - model.view2dContinuousZoom(), 3)(random),
                   anchor, kSize);
    const QPointF after = model.screenFromWgs84(under, kSize);
    EXPECT_NEAR(after.x(), before.x(), 1e-6) << i;
    EXPECT_NEAR(after.y(), before.y(), 1e-6) << i;
  }
}

TEST(MapModel, ReferenceLongitudeKeepsShapesInOneCopyOfTheWorld) {
  MapModel model;
  model.setView(179, 0, 5, kSize);
  const QPointF east = model.screenFromWgs84(179.5, 0, kSize, 179.5);
  const QPointF west = model.screenFromWgs84(-179.5, 0, kSize, 179.5);
  EXPECT_NEAR(west.x() - east.x(), 256 * 32 / 360.0, 1e-6);
}

TEST(MapModel, ModeSwitchesBothWaysKeepTheGroundExtent) {
  for (const double zoom : {5.0, 10.5, 15.0}) {  // distances inside the globe's limits
    for (const double lat : {0.0, 45.0, 70.0}) {
      MapModel model;
      model.setView(7, lat, zoom, QSize(-1, -1));
      model.setViewMode(MapViewMode::Globe, kSize);
      model.setViewMode(MapViewMode::View2d, kSize);
      EXPECT_NEAR(model.view2dContinuousZoom(), zoom, 1e-9) << zoom << " " << lat;
      EXPECT_NEAR(model.centerLat(), lat, 1e-9);
    }
  }
}

TEST(MapModel, GlobeOperationsSignalInOrder) {
  const auto globe = [](MapModel& m) { m.setViewMode(MapViewMode::Globe, kSize); };
  const auto lookMode = [](MapModel& m) {
    m.setViewMode(MapViewMode::Globe, kSize);
    m.setViewGlobeCameraMode(MapGlobeCameraMode::Look);
  };
  runCases({
      {"distance 100 stores the minimum",
       nullptr,
       [](MapModel& m) { m.setViewGlobeDistanceM(100); },
       {"camera"},
       [](const MapModel& m) { EXPECT_EQ(m.viewGlobeDistanceM(), 360.42); }},
      {"distance 2e7 stores the maximum (unchanged)",
       nullptr,
       [](MapModel& m) { m.setViewGlobeDistanceM(2e7); },
       {}},
      {"infinite distance is ignored", nullptr, [](MapModel& m) { m.setViewGlobeDistanceM(INFINITY); }, {}},
      {"yaw -30 is 330",
       nullptr,
       [](MapModel& m) { m.setViewGlobeYawDeg(-30); },
       {"camera"},
       [](const MapModel& m) {
         EXPECT_EQ(m.viewGlobeYawDeg(), 330);
         EXPECT_FALSE(m.viewGlobeYawHeldNorth());
       }},
      {"yaw 720 is 0 and held north, without a signal",
       [](MapModel& m) {
         m.setViewGlobeYawDeg(10);
         m.setViewGlobeYawDeg(0.0 + 1e-13);
       },
       [](MapModel& m) { m.setViewGlobeYawDeg(720); },
       {},
       [](const MapModel& m) { EXPECT_TRUE(m.viewGlobeYawHeldNorth()); }},
      {"a non-finite yaw is ignored",
       nullptr,
       [](MapModel& m) {
         m.setViewGlobeYawDeg(NAN);
         m.setViewGlobeYawDeg(INFINITY);
       },
       {},
       [](const MapModel& m) { EXPECT_TRUE(m.viewGlobeYawHeldNorth()); }},
      {"orbit pitch -10 stores 0",
       nullptr,
       [](MapModel& m) { m.setViewGlobePitchDeg(-10); },
       {"camera"},
       [](const MapModel& m) { EXPECT_EQ(m.viewGlobePitchDeg(), 0); }},
      {"look pitch -10 stores -10, back to orbit raises it",
       lookMode,
       [](MapModel& m) {
         m.setViewGlobePitchDeg(-10);
         m.setViewGlobeCameraMode(MapGlobeCameraMode::Orbit);
       },
       {"camera", "camera", "cameraMode"},
       [](const MapModel& m) { EXPECT_EQ(m.viewGlobePitchDeg(), 0); }},
      {"terrain offsets lift below 0 stores 0",
       nullptr,
       [](MapModel& m) { m.setViewGlobeTerrainHeightOffsetsM(12, -3); },
       {"height"},
       [](const MapModel& m) { EXPECT_EQ(m.viewGlobeCameraCollisionLiftM(), 0); }},
      {"ground offset and exaggeration clamp",
       nullptr,
       [](MapModel& m) {
         m.setView3dNetworkGroundOffsetM(80);
         m.setView3dVerticalExaggeration(0.1);
         m.setView3dVerticalExaggeration(NAN);
       },
       {"ground", "exaggeration"},
       [](const MapModel& m) {
         EXPECT_EQ(m.view3dNetworkGroundOffsetM(), 50);
         EXPECT_EQ(m.view3dVerticalExaggeration(), 0.5);
       }},
      {"pointer orbit (10, 0) adds 3.5 degrees",
       nullptr,
       [](MapModel& m) {
         m.orbitViewGlobeByPointerDelta({10, 0}, true);
         m.orbitViewGlobeByPointerDelta({0, 10}, false);
       },
       {"camera"},
       [](const MapModel& m) {
         EXPECT_NEAR(m.viewGlobeYawDeg(), 3.5, 1e-12);
         EXPECT_FALSE(m.viewGlobeYawHeldNorth());
       }},
      {"rotate interactions nest",
       globe,
       [](MapModel& m) {
         m.beginView3dRotateInteraction();
         m.beginView3dRotateInteraction();
         m.endView3dRotateInteraction();
         m.endView3dRotateInteraction();
         m.endView3dRotateInteraction();
       },
       {"navigation", "navigation"}},
      {"rotate interaction in 2D does nothing",
       nullptr,
       [](MapModel& m) { m.beginView3dRotateInteraction(); },
       {}},
      {"eye pose and its zoom",
       nullptr,
       [](MapModel& m) {
         m.zoomGlobeEyeBy(1);  // no pose: nothing
         m.setGlobeEyePose(MapGlobeEyePose{});
         m.zoomGlobeEyeBy(5);  // clamped to 8
         m.zoomGlobeEyeBy(1);  // still 8: nothing
       },
       {"camera", "camera"},
       [](const MapModel& m) {
         EXPECT_EQ(m.globeEyePoseRevision(), 2u);
         EXPECT_NEAR(m.globeFieldOfViewDeg(), 2 * std::atan(std::tan(22.5 * M_PI / 180) / 8) * 180 / M_PI,
                     1e-9);
       }},
      {"orbit eye placement 300 m away is refused",
       globe,
       [](MapModel& m) {
         const auto target = GeoWgs84Ellipsoid::geodeticToEcefD(m.centerLon(), m.centerLat(), 0);
         const auto eye = GeoWgs84Ellipsoid::geodeticToEcefD(m.centerLon(), m.centerLat(), 300);
         EXPECT_FALSE(m.setViewGlobeOrbitEyeAndTarget(eye, target));
       },
       {}},
      {"orbit eye placement outside the globe is refused",
       nullptr,
       [](MapModel& m) {
         EXPECT_FALSE(m.setViewGlobeOrbitEyeAndTarget({7e6, 0, 0}, {6378137, 0, 0}));
       },
       {}},
      {"orbit eye placement moves centre and camera",
       globe,
       [](MapModel& m) {
         const auto target = GeoWgs84Ellipsoid::geodeticToEcefD(10, 20, 0);
         const auto eye = GeoWgs84Ellipsoid::orbitCameraEyeEcefD(10, 20, 45, 30, 5000, 0, 0);
         EXPECT_TRUE(m.setViewGlobeOrbitEyeAndTarget(eye, target));
       },
       {"wgs", "utm", "camera"},
       [](const MapModel& m) {
         EXPECT_NEAR(m.viewGlobeYawDeg(), 45, 1e-3);
         EXPECT_NEAR(m.viewGlobePitchDeg(), 30, 1e-3);
         EXPECT_NEAR(m.viewGlobeDistanceM(), 5000, 1e-3);
         EXPECT_EQ(m.viewGlobeOrbitPlacementRevision(), 1u);
       }},
      {"look at the maximum distance keeps the target on the horizon",
       [](MapModel& m) {
         m.setViewMode(MapViewMode::Globe, kSize);
         m.setViewGlobeDistanceM(2e7);
       },
       [](MapModel& m) { m.lookViewGlobe(0.1, 0.5, NAN); },
       {"cameraMode", "wgs", "utm", "camera"},
       [](const MapModel& m) { EXPECT_NEAR(m.viewGlobeLookDepressionDeg(), 0.0, 1e-6); }},
      {"keyboard pan at yaw 0 moves west",
       globe,
       [](MapModel& m) {
         m.panByPixelsGlobeKeyboard({10, 0}, kSize);
       },
       {"wgs", "utm"},
       [](const MapModel& m) { EXPECT_LT(m.centerLon(), 18.19331); }},
      {"pointer pan off the globe still rotates",
       globe,
       [](MapModel& m) {
         m.panByPixelsGlobe({5000, 0}, kSize, 0);
       },
       {"wgs", "utm"}},
      {"rotate with yaw held north keeps yaw 0 below 80 degrees",
       globe,
       [](MapModel& m) {
         m.rotateGlobe({0, 0, 1}, 0.3);
       },
       {"wgs", "utm"},
       [](const MapModel& m) { EXPECT_EQ(m.viewGlobeYawDeg(), 0); }},
  });
}

TEST(MapModel, GlobeZoomConversionsAndScreenQueries) {
  EXPECT_NEAR(MapModel::viewGlobeZoomLevelForDistanceM(MapModel::viewGlobeDistanceMForZoomLevel(12, 80, 700),
                                                       80, 700),
              12, 1e-9);
  EXPECT_EQ(MapModel::viewGlobeDistanceMForZoomLevel(12, 80, 700),
            MapModel::viewGlobeDistanceMForZoomLevel(12, 75, 700));
  MapModel model;
  EXPECT_EQ(model.viewGlobeZoomLevel(QSize(-1, -1)),
            MapModel::viewGlobeZoomLevelForDistanceM(model.viewGlobeDistanceM(), model.centerLat(), 1000));
  model.setViewMode(MapViewMode::Globe, kSize);
  model::CoordinateWGS84 centre;
  ASSERT_TRUE(model.globeCoordinateAtScreen({400, 300}, kSize, &centre));
  EXPECT_NEAR(centre.longitude_deg, model.centerLon(), 1e-6);
  EXPECT_NEAR(centre.latitude_deg, model.centerLat(), 1e-6);
  GeoWgs84Ellipsoid::EcefPositionD corner;
  EXPECT_TRUE(model.globeSpherePointAtScreen({0, 0}, kSize, 6e6, &corner));
  EXPECT_NEAR(std::hypot(corner.x, corner.y, corner.z), 6e6, 1e-3);  // silhouette point
}

TEST(MapModel, RotatingAcrossEightyDegreesReleasesYawNorth) {
  MapModel model;
  model.setViewMode(MapViewMode::Globe, kSize);
  model.setViewGlobeFocusAnchor(0, 79, 0, 0, 90, 1e6, 0, QSize(-1, -1));
  ASSERT_TRUE(model.viewGlobeYawHeldNorth());
  model.rotateGlobe({0, -1, 0}, 3 * M_PI / 180);  // northwards over longitude 0
  EXPECT_GT(model.centerLat(), 80);
  EXPECT_FALSE(model.viewGlobeYawHeldNorth());
}

}  // namespace
}  // namespace velto::map
