#include <velto/map/geo_web_mercator.h>
#include <velto/map/map_globe_surface_scene.h>
#include <velto/map/map_model.h>
#include <velto/map/map_terrain_repository.h>

#include <gtest/gtest.h>

#include <QHash>
#include <QQuaternion>

#include <algorithm>
#include <cmath>
#include <map>
#include <random>
#include <set>
#include <tuple>

namespace velto::map {
namespace {

// Terrain at levels 8..10 with a range that varies by tile; counts how often each tile is asked.
class CountingTerrainSource final : public MapTerrainTileSource {
public:
  const MapTerrainTile* tile(const QString&) const override { return nullptr; }
  const MapTerrainTile* tile(const QString& dataset, int z, std::uint32_t x, std::uint32_t y) const override {
    ++asked[MapGlobeSurfaceScene::positionKey(z, int(x), int(y))];
    if (dataset != QStringLiteral("dem") || z < 8 || z > 10) {
      return nullptr;
    }
    MapTerrainTile& held = tiles[MapGlobeSurfaceScene::positionKey(z, int(x), int(y))];
    held.address = {z, x, y};
    held.dataset = dataset;
    held.verticalDatum =
        z == 10 && x % 2 == 1 ? MapTerrainVerticalDatum::Local : MapTerrainVerticalDatum::Egm96;
    held.minimumElevationM = -50.0 + double((x * 7 + y * 3) % 11) * 10.0;
    held.maximumElevationM = held.minimumElevationM + double((x + y) % 5) * 900.0;
    return &held;
  }
  void requestTile(const QString&, int, std::uint32_t, std::uint32_t) override { ++requests; }
  const MapTerrainDatasetInfo* activeDataset() const override { return nullptr; }

  mutable std::map<std::uint64_t, int> asked;
  mutable std::map<std::uint64_t, MapTerrainTile> tiles;
  int requests = 0;
};

MapGlobeTerrainLevels demLevels() {
  MapGlobeTerrainLevels levels;
  levels.dataset = QStringLiteral("dem");
  levels.minimumZoom = 8;
  levels.maximumZoom = 12;
  return levels;
}

// The reference judges each tile from scratch: a tile is drawn when every ancestor is in view and
// large enough to split and it is in view but small enough (or at level 20). The order is the
// sequence of each ancestor's rank among its siblings by distance from the eye.
struct ReferenceSelection {
  std::vector<MapGlobeQuadtreeLeaf> leaves;
  QSet<std::uint64_t> refined;
  bool splitAtLastLevel = false;
};

struct ReferenceCamera {
  GeoWgs84Ellipsoid::OrbitCameraBasis culling, detail;
  double height = 1, tanHalfFov = 1, cone = 1, exaggeration = 1;
  const CountingTerrainSource* terrain = nullptr;
  MapGlobeTerrainLevels levels;
};

MapGlobeTileSphere referenceSphere(const ReferenceCamera& camera, int zoom, int x, int y) {
  double low = 0, high = 0;
  if (camera.terrain != nullptr && std::min(zoom, camera.levels.maximumZoom) >= camera.levels.minimumZoom) {
    low = 0;
    high = 9000.0 * camera.exaggeration;
    for (int level = std::min(camera.levels.maximumZoom, zoom); level >= camera.levels.minimumZoom; --level) {
      const MapTerrainTile* t =
          camera.terrain->tile(camera.levels.dataset, level, std::uint32_t(x >> (zoom - level)),
                               std::uint32_t(y >> (zoom - level)));
      if (t != nullptr && t->verticalDatum != MapTerrainVerticalDatum::Local) {
        low = std::min(
            {t->minimumElevationM * camera.exaggeration, t->maximumElevationM * camera.exaggeration, 0.0});
        high = std::max(
            {t->minimumElevationM * camera.exaggeration, t->maximumElevationM * camera.exaggeration, 0.0});
        break;
      }
    }
  }
  MapGlobeTileSphere s = MapGlobeSurfaceScene::tileBoundingSphere(zoom, x, y, (low + high) / 2);
  s.radius += (high - low) / 2;
  return s;
}

bool referenceInView(const ReferenceCamera& camera, int zoom, const MapGlobeTileSphere& s) {
  const QVector3D d = s.centre - camera.culling.eye;
  const double l = d.length();
  QVector3D hit;
  if (l > std::max(s.radius, 1.0) &&
      GeoWgs84Ellipsoid::rayIntersection(camera.culling.eye, d / float(l), &hit) &&
      double((hit - camera.culling.eye).length()) < l - std::max(3 * s.radius, 1.0)) {
    return false;
  }
  if (zoom > 1 && s.radius < l) {
    const double theta =
        std::acos(std::clamp(double(QVector3D::dotProduct(d, camera.culling.forward)) / l, -1.0, 1.0));
    return theta <= std::asin(s.radius / l) + camera.cone + 0.1;
  }
  return true;
}

double referenceScreenSize(const ReferenceCamera& camera, int zoom, int x, int y) {
  const MapGlobeTileSphere s = MapGlobeSurfaceScene::tileBoundingSphere(zoom, x, y, 0.0);
  const QVector3D v = camera.detail.eye - s.centre;
  const double d = v.length();
  if (d <= s.radius + 1e-6) {
    return INFINITY;
  }
  const double size = camera.height / camera.tanHalfFov * s.radius / std::sqrt(d * d - s.radius * s.radius);
  if (s.centre.length() < 1e-3f) {
    return size;  // the two lowest levels: centred on the earth, no direction to graze
  }
  const double cosPhi =
      std::clamp(double(QVector3D::dotProduct(s.centre, v)) / (s.centre.length() * d), 0.0, 1.0);
  const double blend = std::clamp((d / s.radius - 2) / 2, 0.0, 1.0);
  return size * (1 + (std::max(std::sqrt(cosPhi), 0.125) - 1) * blend);
}

ReferenceSelection referenceLeaves(const ReferenceCamera& camera, const QSet<std::uint64_t>& previous,
                                   int lastLevel) {
  struct Node {
    int zoom, x, y;
    std::vector<int> path;
  };
  ReferenceSelection out;
  std::vector<std::pair<std::vector<int>, MapGlobeQuadtreeLeaf>> found;
  std::vector<Node> level = {{0, 0, 0, {}}};
  for (int zoom = 0; zoom <= lastLevel && !level.empty(); ++zoom) {
    std::vector<Node> next;
    for (const Node& node : level) {
      if (!referenceInView(camera, zoom, referenceSphere(camera, zoom, node.x, node.y))) {
        continue;
      }
      const std::uint64_t key = MapGlobeSurfaceScene::positionKey(zoom, node.x, node.y);
      const double threshold = previous.contains(key) ? 256.0 : 512.0;
      if (zoom == 20 || referenceScreenSize(camera, zoom, node.x, node.y) <= threshold) {
        found.push_back({node.path, {zoom, node.x, node.y}});
        continue;
      }
      if (zoom == lastLevel) {
        out.splitAtLastLevel = true;
        continue;
      }
      out.refined.insert(key);
      std::vector<std::pair<float, Node>> children;
      for (int c = 0; c < 4; ++c) {
        const int cx = 2 * node.x + c % 2, cy = 2 * node.y + c / 2;
        if (cy >= (1 << (zoom + 1))) {
          continue;
        }
        const float distanceSq =
            (referenceSphere(camera, zoom + 1, cx, cy).centre - camera.culling.eye).lengthSquared();
        children.push_back({distanceSq, {zoom + 1, cx, cy, node.path}});
      }
      std::stable_sort(children.begin(), children.end(),
                       [](const auto& a, const auto& b) { return a.first < b.first; });
      for (std::size_t rank = 0; rank < children.size(); ++rank) {
        children[rank].second.path.push_back(int(rank));
        next.push_back(children[rank].second);
      }
    }
    level = std::move(next);
  }
  std::stable_sort(found.begin(), found.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& leaf : found) {
    out.leaves.push_back(leaf.second);
  }
  return out;
}

ReferenceCamera referenceCameraFor(const MapModel& model, const QSize& size,
                                   const CountingTerrainSource* terrain) {
  ReferenceCamera camera;
  const double pitch = std::clamp(model.viewGlobePitchDeg(), -90.0, 90.0);
  const double distance = std::max(model.viewGlobeDistanceM(), 360.42);
  camera.culling = GeoWgs84Ellipsoid::orbitCameraBasis(
      model.centerLon(), model.centerLat(), model.viewGlobeYawDeg(), pitch, distance,
      model.viewGlobeVerticalOffsetM(), model.viewGlobeCameraCollisionLiftM());
  camera.detail = GeoWgs84Ellipsoid::orbitCameraBasis(model.centerLon(), model.centerLat(),
                                                      model.viewGlobeYawDeg(), pitch, distance, 0, 0);
  if (const auto& pose = model.globeEyePose()) {
    camera.culling.eye = QVector3D(float(pose->eyeX), float(pose->eyeY), float(pose->eyeZ));
    camera.culling.forward = pose->orientation.rotatedVector(QVector3D(0, 0, -1));
    camera.detail = camera.culling;
  }
  camera.height = size.height();
  camera.tanHalfFov = std::tan(model.globeFieldOfViewDeg() * M_PI / 360.0);
  camera.cone = std::atan(std::hypot(1.0, double(size.width()) / size.height()) * camera.tanHalfFov);
  camera.exaggeration = model.view3dVerticalExaggeration();
  camera.terrain = terrain;
  camera.levels = demLevels();
  return camera;
}

// A random camera whose eye is more than 100 km up: an orbit, or an eye pose looking near the
// earth's centre.
void placeHighCamera(MapModel* model, std::mt19937* random, bool pose) {
  std::uniform_real_distribution<double> lon(-180, 180), lat(-85, 85), yaw(0, 360), pitch(10, 90),
      distance(1.5e5, 1e7), tilt(-25, 25);
  model->setGlobeEyePose(std::nullopt);
  const double centerLon = lon(*random);
  const double centerLat = lat(*random);
  model->setCenter(centerLon, centerLat, QSize(800, 600));
  model->setViewGlobeYawDeg(yaw(*random));
  model->setViewGlobePitchDeg(pitch(*random));
  model->setViewGlobeDistanceM(distance(*random));
  if (pose) {
    const double altitude = 1.2e5 + std::abs(distance(*random));
    const GeoWgs84Ellipsoid::EcefPositionD eye =
        GeoWgs84Ellipsoid::geodeticToEcefD(model->centerLon(), model->centerLat(), altitude);
    const QVector3D down = -QVector3D(float(eye.x), float(eye.y), float(eye.z)).normalized();
    const float pitchDeg = float(tilt(*random));
    const float yawDeg = float(tilt(*random));
    const float rollDeg = float(tilt(*random));
    MapGlobeEyePose p;
    p.eyeX = eye.x;
    p.eyeY = eye.y;
    p.eyeZ = eye.z;
    p.orientation = QQuaternion::rotationTo(QVector3D(0, 0, -1), down) *
                    QQuaternion::fromEulerAngles(pitchDeg, yawDeg, rollDeg);
    p.zoomFactor = 1.0;
    model->setGlobeEyePose(p);
  }
}

double eyeAltitudeM(const MapModel& model) {
  MapGlobeScreenRay ray;
  double lon = 0, lat = 0, height = 0;
  if (!model.globeScreenRay(QPointF(0, 0), QSize(2, 2), &ray) ||
      !GeoWgs84Ellipsoid::ecefToGeodetic(ray.origin, &lon, &lat, &height)) {
    return 0.0;
  }
  return height;
}

TEST(MapGlobeSurfaceScene, HighCamerasSelectTheLeavesOfAPerTileReferenceInOrder) {
  std::mt19937 random(2024);
  const QSize size(800, 600);
  CountingTerrainSource terrain;
  int heldApart = 0;
  for (int i = 0; i < 24; ++i) {
    MapModel model;
    model.setViewMode(MapViewMode::Globe, size);
    do {
      placeHighCamera(&model, &random, i % 2 == 1);
    } while (eyeAltitudeM(model) <= 1e5);
    const bool withTerrain = i % 4 >= 2;
    if (withTerrain) {
      model.setView3dVerticalExaggeration(1.0 + double(i % 3));
    }
    SCOPED_TRACE(i);
    MapGlobeSurfaceScene scene;
    const ReferenceCamera camera = referenceCameraFor(model, size, withTerrain ? &terrain : nullptr);
    const ReferenceSelection first = referenceLeaves(camera, {}, 12);
    ASSERT_FALSE(first.splitAtLastLevel);
    terrain.asked.clear();
    EXPECT_EQ(scene.selectVisibleLeaves(model, size, withTerrain ? &terrain : nullptr, demLevels()),
              first.leaves);
    EXPECT_EQ(scene.visibilityHistory, first.refined);
    if (withTerrain) {
      for (const auto& [key, count] : terrain.asked) {
        EXPECT_EQ(count, 1) << key;
      }
      EXPECT_EQ(terrain.requests, 0);
    }
    // Farther out, what was split stays split down to 256 px; after clearing, 512 px applies.
    model.setViewGlobeDistanceM(model.viewGlobeDistanceM() * 1.5);
    if (model.globeEyePose()) {
      MapGlobeEyePose p = *model.globeEyePose();
      p.zoomFactor = 0.7;
      model.setGlobeEyePose(p);
    }
    const ReferenceCamera farther = referenceCameraFor(model, size, withTerrain ? &terrain : nullptr);
    const ReferenceSelection held = referenceLeaves(farther, first.refined, 12);
    const ReferenceSelection fresh = referenceLeaves(farther, {}, 12);
    EXPECT_EQ(scene.selectVisibleLeaves(model, size, withTerrain ? &terrain : nullptr, demLevels()),
              held.leaves);
    scene.clearVisibilityHistory();
    EXPECT_EQ(scene.selectVisibleLeaves(model, size, withTerrain ? &terrain : nullptr, demLevels()),
              fresh.leaves);
    EXPECT_GE(held.leaves.size(), fresh.leaves.size());
    heldApart += held.leaves.size() > fresh.leaves.size();
  }
  EXPECT_GT(heldApart, 6);
}

TEST(MapGlobeSurfaceScene, EveryGroundPointInViewLiesInExactlyOneLeaf) {
  std::mt19937 random(99);
  std::uniform_real_distribution<double> lon(-180, 180), lat(-80, 80), yaw(0, 360), pitch(25, 90),
      distance(500, 9e4);
  const QSize size(1024, 640);
  CountingTerrainSource terrain;
  int terrainAsked = 0;
  for (int i = 0; i < 30; ++i) {
    MapModel model;
    model.setViewMode(MapViewMode::Globe, size);
    const double centerLon = lon(random);
    const double centerLat = lat(random);
    model.setCenter(centerLon, centerLat, size);
    model.setViewGlobeYawDeg(yaw(random));
    model.setViewGlobePitchDeg(pitch(random));
    model.setViewGlobeDistanceM(distance(random));
    MapGlobeSurfaceScene scene;
    terrain.asked.clear();
    const auto leaves = scene.selectVisibleLeaves(model, size, i % 2 ? &terrain : nullptr, demLevels());
    SCOPED_TRACE(i);
    // Each terrain tile is asked once per selection, and only asked, never requested.
    for (const auto& [key, count] : terrain.asked) {
      EXPECT_EQ(count, 1) << key;
    }
    terrainAsked += int(terrain.asked.size());
    ASSERT_LT(scene.lastVisitedNodes, MapGlobeSurfaceScene::kNodeBudget);
    ASSERT_LT(int(leaves.size()), MapGlobeSurfaceScene::kLeafCap);
    int checked = 0;
    for (int py = 0; py <= 640; py += 64) {
      for (int px = 0; px <= 1024; px += 64) {
        MapGlobeScreenRay ray;
        GeoWgs84Ellipsoid::EcefPositionD hit;
        double along = 0;
        double hitLon = 0, hitLat = 0;
        if (!model.globeScreenRay(QPointF(px, py), size, &ray) ||
            !GeoWgs84Ellipsoid::rayIntersection(ray.origin, ray.direction, &hit, &along) ||
            !GeoWgs84Ellipsoid::ecefToGeodetic(hit, &hitLon, &hitLat, nullptr) || std::abs(hitLat) > 85.0) {
          continue;
        }
        int containing = 0;
        for (const MapGlobeQuadtreeLeaf& leaf : leaves) {
          const double tx = GeoWebMercator::lonToTileX(GeoWebMercator::normalizeLongitude(hitLon), leaf.zoom);
          const double ty = GeoWebMercator::latToTileY(hitLat, leaf.zoom);
          containing += int(std::floor(tx)) == leaf.x && int(std::floor(ty)) == leaf.y;
        }
        EXPECT_EQ(containing, 1) << px << "," << py;
        ++checked;
      }
    }
    EXPECT_GT(checked, 0);
  }
  EXPECT_GT(terrainAsked, 0);
  EXPECT_EQ(terrain.requests, 0);
}

TEST(MapGlobeSurfaceScene, AGrazingViewStopsAtTheLeafCapWithTheNearestLeaves) {
  // A narrow view along the ground from 500 m: without a cap it would draw far more tiles.
  MapModel model;
  const QSize size(1920, 1080);
  model.setViewMode(MapViewMode::Globe, size);
  model.setCenter(7.5, 46.0, size);
  const GeoWgs84Ellipsoid::EcefPositionD eye = GeoWgs84Ellipsoid::geodeticToEcefD(7.5, 46.0, 500.0);
  const GeoWgs84Ellipsoid::LocalFrame frame = GeoWgs84Ellipsoid::localFrameAtGeodetic(7.5, 46.0, 500.0);
  const QVector3D forward = (frame.north - frame.up * 0.035f).normalized();
  MapGlobeEyePose pose;
  pose.eyeX = eye.x;
  pose.eyeY = eye.y;
  pose.eyeZ = eye.z;
  pose.orientation =
      QQuaternion::fromAxes(frame.east, QVector3D::crossProduct(frame.east, forward), -forward);
  pose.zoomFactor = 8.0;
  model.setGlobeEyePose(pose);
  CountingTerrainSource terrain;
  MapGlobeSurfaceScene scene;
  const auto leaves = scene.selectVisibleLeaves(model, size, &terrain, demLevels());
  ASSERT_EQ(int(leaves.size()), MapGlobeSurfaceScene::kLeafCap);
  EXPECT_LT(scene.lastVisitedNodes, MapGlobeSurfaceScene::kNodeBudget);
  const ReferenceSelection all = referenceLeaves(referenceCameraFor(model, size, &terrain), {}, 20);
  ASSERT_GT(all.leaves.size(), leaves.size());
  EXPECT_TRUE(std::equal(leaves.begin(), leaves.end(), all.leaves.begin()));
}

TEST(MapGlobeSurfaceScene, EmptyViewportsAndViewsOfNothing) {
  MapModel model;
  model.setViewMode(MapViewMode::Globe, QSize(800, 600));
  model.setCenter(10.0, 45.0, QSize(800, 600));
  model.setViewGlobeDistanceM(1000.0);
  MapGlobeSurfaceScene scene;
  ASSERT_FALSE(scene.selectVisibleLeaves(model, QSize(800, 600), nullptr, {}).empty());
  const QSet<std::uint64_t> history = scene.visibilityHistory;
  ASSERT_FALSE(history.isEmpty());
  EXPECT_TRUE(scene.selectVisibleLeaves(model, QSize(-1, 600), nullptr, {}).empty());
  EXPECT_EQ(scene.visibilityHistory, history);
  // A zero-sized viewport counts as one pixel.
  MapGlobeSurfaceScene zero, one;
  EXPECT_EQ(zero.selectVisibleLeaves(model, QSize(0, 0), nullptr, {}),
            one.selectVisibleLeaves(model, QSize(1, 1), nullptr, {}));

  // An eye looking away from the earth: everything is culled, and the leaf under the centre at
  // the level of the camera distance stands in.
  MapGlobeEyePose pose;
  pose.eyeX = 6378137.0 + 5000.0;
  pose.orientation = QQuaternion::rotationTo(QVector3D(0, 0, -1), QVector3D(1, 0, 0));
  model.setGlobeEyePose(pose);
  const auto fallback = scene.selectVisibleLeaves(model, QSize(800, 600), nullptr, {});
  const int zoom = int(std::lround(MapModel::viewGlobeZoomLevelForDistanceM(1000.0, 45.0, 600)));
  ASSERT_EQ(fallback.size(), 1u);
  EXPECT_EQ(fallback[0], (MapGlobeQuadtreeLeaf{zoom, int(GeoWebMercator::lonToTileX(10.0, zoom)),
                                               int(GeoWebMercator::latToTileY(45.0, zoom))}));
}

// The scene keeps its tiles in maps by position key: each tile of every zoom the terrain reaches
// has a key of its own, the corner tiles of the deepest zooms included.
TEST(MapGlobeSurfaceScene, PositionKeysNameEachTileOnce) {
  std::set<std::uint64_t> keys;
  std::set<std::tuple<int, int, int>> tiles;
  for (const int zoom : {0, 1, 2, 12, 20, 22}) {
    const int last = (1 << zoom) - 1;
    for (const int x : {0, 1, last - 1, last}) {
      for (const int y : {0, 1, last - 1, last}) {
        if (x < 0 || y < 0 || x > last || y > last)
          continue;
        tiles.insert({zoom, x, y});
        keys.insert(MapGlobeSurfaceScene::positionKey(zoom, x, y));
      }
    }
  }
  EXPECT_EQ(keys.size(), tiles.size());
}

}  // namespace
}  // namespace velto::map
