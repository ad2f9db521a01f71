#include <velto/map/geo_angles.h>
#include <velto/map/geo_web_mercator.h>
#include <velto/map/geo_wgs84_ellipsoid.h>
#include <velto/map/map_globe_surface_scene.h>
#include <velto/map/map_model.h>
#include <velto/map/map_terrain_mesh_scheduler.h>
#include <velto/map/map_terrain_repository.h>

#include <QHash>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace velto::map {

namespace {

QVector3D quadtreeGeodeticToEcef(double lonDeg, double latDeg, double height) {
  const double lon = lonDeg * kDegToRad;
  const double lat = latDeg * kDegToRad;
  const double sinLat = std::sin(lat);
  const double n = GeoWgs84Ellipsoid::kEquatorialRadiusM /
                   std::sqrt(1.0 - GeoWgs84Ellipsoid::kEccentricitySquared * sinLat * sinLat);
  return QVector3D(float((n + height) * std::cos(lat) * std::cos(lon)),
                   float((n + height) * std::cos(lat) * std::sin(lon)),
                   float((n * (1.0 - GeoWgs84Ellipsoid::kEccentricitySquared) + height) * sinLat));
}

bool quadtreeDatumUsable(MapTerrainVerticalDatum datum) {
  return datum == MapTerrainVerticalDatum::Wgs84Ellipsoid || datum == MapTerrainVerticalDatum::Egm96 ||
         datum == MapTerrainVerticalDatum::Egm2008;
}

// Terrain tiles asked for during one selection, null answers included, so each is asked once.
struct QuadtreeTerrainLookup {
  const MapTerrainTileSource* source = nullptr;
  MapGlobeTerrainLevels levels;
  QHash<std::uint64_t, const MapTerrainTile*> cache;

  const MapTerrainTile* tile(int zoom, int x, int y) {
    const std::uint64_t key = MapGlobeSurfaceScene::positionKey(zoom, x, y);
    const auto found = cache.constFind(key);
    if (found != cache.constEnd()) {
      return found.value();
    }
    const MapTerrainTile* answer = source->tile(levels.dataset, zoom, std::uint32_t(x), std::uint32_t(y));
    cache.insert(key, answer);
    return answer;
  }
};

MapGlobeTileSphere quadtreeVisibilitySphere(int zoom, int x, int y, double exaggeration,
                                            QuadtreeTerrainLookup* lookup) {
  const double k = std::isfinite(exaggeration) && exaggeration > 0.0 ? exaggeration : 1.0;
  double low = 0.0;
  double high = 0.0;
  if (lookup != nullptr && std::min(zoom, lookup->levels.maximumZoom) >= lookup->levels.minimumZoom) {
    const MapGlobeTerrainLevels& levels = lookup->levels;
    double e1 = 0.0;
    double e2 = 9000.0 * k;
    for (int level =
             std::max(levels.minimumZoom, std::min(levels.maximumZoom, zoom - levels.detailReduction));
         level >= levels.minimumZoom; --level) {
      const int shift = zoom - level;
      const MapTerrainTile* tile = shift >= 0 ? lookup->tile(level, x >> shift, y >> shift) : nullptr;
      if (tile != nullptr && quadtreeDatumUsable(tile->verticalDatum) &&
          std::isfinite(tile->minimumElevationM) && std::isfinite(tile->maximumElevationM)) {
        // The range a mesh can reach: implausible samples are dropped as no data.
        e1 = std::clamp(tile->minimumElevationM, kMapTerrainLowestSampleM, kMapTerrainHighestSampleM) * k;
        e2 = std::clamp(tile->maximumElevationM, kMapTerrainLowestSampleM, kMapTerrainHighestSampleM) * k;
        break;
      }
    }
    low = std::min({e1, e2, 0.0});
    high = std::max({e1, e2, 0.0});
  }
  MapGlobeTileSphere sphere = MapGlobeSurfaceScene::tileBoundingSphere(zoom, x, y, (low + high) * 0.5);
  sphere.radius += (high - low) * 0.5;
  return sphere;
}

struct QuadtreeWalk {
  std::vector<MapGlobeQuadtreeLeaf>* leaves = nullptr;
  int budget = MapGlobeSurfaceScene::kNodeBudget;
  GeoWgs84Ellipsoid::OrbitCameraBasis culling;
  GeoWgs84Ellipsoid::OrbitCameraBasis detail;
  QuadtreeTerrainLookup* lookup = nullptr;
  double exaggeration = 1.0;
  double height = 1.0;
  double tanHalfFov = 1.0;
  double coneHalfAngle = 1.0;
  const QSet<std::uint64_t>* previous = nullptr;
  QSet<std::uint64_t>* current = nullptr;

  void collect(int zoom, int x, int y, const MapGlobeTileSphere& sphere) {
    if (budget < 1 || int(leaves->size()) >= MapGlobeSurfaceScene::kLeafCap) {
      return;
    }
    --budget;
    const QVector3D toCentre = sphere.centre - culling.eye;
    const double distance = double(toCentre.length());
    const double r = sphere.radius;
    if (distance > std::max(r, 1.0)) {
      QVector3D hit;
      if (GeoWgs84Ellipsoid::rayIntersection(culling.eye, toCentre / float(distance), &hit)) {
        const double along = double((hit - culling.eye).length());
        if (along < distance - std::max(3.0 * r, 1.0)) {
          return;
        }
      }
    }
    if (zoom > 1 && r < distance) {
      const double alpha = std::asin(r / distance);
      const double theta = std::acos(
          std::clamp(double(QVector3D::dotProduct(toCentre, culling.forward)) / distance, -1.0, 1.0));
      if (theta > alpha + coneHalfAngle + 0.1) {
        return;
      }
    }
    const MapGlobeTileSphere plain = MapGlobeSurfaceScene::tileBoundingSphere(zoom, x, y, 0.0);
    const QVector3D fromCentre = detail.eye - plain.centre;
    const double d = double(fromCentre.length());
    double size = std::numeric_limits<double>::infinity();
    if (d > plain.radius + 1e-6) {
      size = height / (2.0 * tanHalfFov) * 2.0 * plain.radius /
             std::sqrt(std::max(d * d - plain.radius * plain.radius, 1e-12));
      const double centreLength = double(plain.centre.length());
      if (d > 1e-6 && centreLength > 1e-6 && plain.radius > 0.0) {
        const double cosPhi = std::clamp(
            double(QVector3D::dotProduct(plain.centre, fromCentre)) / (centreLength * d), 0.0, 1.0);
        const double s = std::max(std::sqrt(cosPhi), 0.125);
        const double blend = std::clamp((d / plain.radius - 2.0) * 0.5, 0.0, 1.0);
        size *= 1.0 + (s - 1.0) * blend;
      }
    }
    const std::uint64_t key = MapGlobeSurfaceScene::positionKey(zoom, x, y);
    const double threshold = previous->contains(key) ? MapGlobeSurfaceScene::kKeepRefinedAbovePx
                                                     : MapGlobeSurfaceScene::kRefineAbovePx;
    if (zoom >= MapGlobeSurfaceScene::kMaxZoom || size <= threshold) {
      leaves->push_back({zoom, x, y});
      return;
    }
    current->insert(key);
    struct Child {
      int x, y;
      MapGlobeTileSphere sphere;
      float distanceSq;
    };
    std::array<Child, 4> children{};
    int count = 0;
    const int rows = 1 << (zoom + 1);
    for (int dy = 0; dy < 2; ++dy) {
      const int cy = 2 * y + dy;
      if (cy < 0 || cy >= rows) {
        continue;
      }
      for (int dx = 0; dx < 2; ++dx) {
        Child& child = children[std::size_t(count++)];
        child.x = 2 * x + dx;
        child.y = cy;
        child.sphere = quadtreeVisibilitySphere(zoom + 1, child.x, child.y, exaggeration, lookup);
        child.distanceSq = (child.sphere.centre - culling.eye).lengthSquared();
      }
    }
    std::stable_sort(children.begin(), children.begin() + count,
                     [](const Child& a, const Child& b) { return a.distanceSq < b.distanceSq; });
    for (int i = 0; i < count; ++i) {
      collect(zoom + 1, children[std::size_t(i)].x, children[std::size_t(i)].y,
              children[std::size_t(i)].sphere);
    }
  }
};

}  // namespace

bool MapGlobeSurfaceScene::terrainUsable(const MapTerrainTileSource* terrain,
                                         const MapGlobeTerrainLevels& levels) {
  return terrain != nullptr && !levels.dataset.isEmpty() && levels.maximumZoom >= levels.minimumZoom;
}

MapGlobeTileSphere MapGlobeSurfaceScene::tileBoundingSphere(int zoom, int x, int y, double height) {
  if (zoom <= 1) {
    return {QVector3D(0.0f, 0.0f, 0.0f), GeoWgs84Ellipsoid::kEquatorialRadiusM + std::max(height, 0.0)};
  }
  const double west = GeoWebMercator::tileXToLon(x, zoom);
  const double east = GeoWebMercator::tileXToLon(x + 1, zoom);
  const double north = GeoWebMercator::tileYToLat(y, zoom);
  const double south = GeoWebMercator::tileYToLat(y + 1, zoom);
  const std::array<QVector3D, 5> points = {
      quadtreeGeodeticToEcef(west, north, height), quadtreeGeodeticToEcef(east, north, height),
      quadtreeGeodeticToEcef(west, south, height), quadtreeGeodeticToEcef(east, south, height),
      quadtreeGeodeticToEcef((west + east) * 0.5, (north + south) * 0.5, height)};
  QVector3D centre;
  for (const QVector3D& point : points) {
    centre += point;
  }
  centre /= 5.0f;
  double radius = 0.0;
  for (const QVector3D& point : points) {
    radius = std::max(radius, double((point - centre).length()));
  }
  return {centre, radius};
}

std::vector<MapGlobeQuadtreeLeaf> MapGlobeSurfaceScene::selectVisibleLeaves(
    const MapModel& model, const QSize& viewport, const MapTerrainTileSource* terrain,
    const MapGlobeTerrainLevels& levels) {
  std::vector<MapGlobeQuadtreeLeaf> leaves;
  if (viewport.width() < 0 || viewport.height() < 0) {
    return leaves;
  }
  double pitch = model.viewGlobePitchDeg();
  pitch = std::isnan(pitch) ? 0.0 : std::clamp(pitch, -90.0, 90.0);
  const double distance = std::max(model.viewGlobeDistanceM(), MapModel::kMinGlobeDistanceM);
  const double lon = model.centerLon();
  const double lat = model.centerLat();
  const double yaw = model.viewGlobeYawDeg();

  QuadtreeWalk walk;
  walk.leaves = &leaves;
  walk.culling =
      GeoWgs84Ellipsoid::orbitCameraBasis(lon, lat, yaw, pitch, distance, model.viewGlobeVerticalOffsetM(),
                                          model.viewGlobeCameraCollisionLiftM());
  walk.detail = GeoWgs84Ellipsoid::orbitCameraBasis(lon, lat, yaw, pitch, distance, 0.0, 0.0);
  if (const std::optional<MapGlobeEyePose>& pose = model.globeEyePose()) {
    walk.culling.eye = QVector3D(float(pose->eyeX), float(pose->eyeY), float(pose->eyeZ));
    walk.culling.forward = pose->orientation.rotatedVector(QVector3D(0.0f, 0.0f, -1.0f));
    walk.culling.right = pose->orientation.rotatedVector(QVector3D(1.0f, 0.0f, 0.0f));
    walk.culling.up = pose->orientation.rotatedVector(QVector3D(0.0f, 1.0f, 0.0f));
    walk.detail = walk.culling;
  }
  const double h = std::max(viewport.height(), 1);
  const double w = std::max(viewport.width(), 1);
  walk.height = h;
  walk.tanHalfFov = std::tan(model.globeFieldOfViewDeg() * 0.5 * kDegToRad);
  walk.coneHalfAngle = std::atan(std::hypot(1.0, w / h) * walk.tanHalfFov);
  QuadtreeTerrainLookup lookup;
  if (terrainUsable(terrain, levels)) {
    lookup.source = terrain;
    lookup.levels = levels;
    walk.lookup = &lookup;
  }
  walk.exaggeration = model.view3dVerticalExaggeration();
  QSet<std::uint64_t> refined;
  walk.previous = &visibilityHistory;
  walk.current = &refined;
  walk.collect(0, 0, 0, quadtreeVisibilitySphere(0, 0, 0, walk.exaggeration, walk.lookup));
  lastVisitedNodes = kNodeBudget - walk.budget;
  visibilityHistory = std::move(refined);

  if (leaves.empty()) {
    const double zoomLevel =
        MapModel::viewGlobeZoomLevelForDistanceM(std::max(model.viewGlobeDistanceM(), 1.0), lat, h);
    const int zoom = std::isfinite(zoomLevel) ? std::clamp(int(std::lround(zoomLevel)), 0, kMaxZoom) : 0;
    const int last = (1 << zoom) - 1;
    const double tileX =
        std::floor(GeoWebMercator::lonToTileX(GeoWebMercator::normalizeLongitude(lon), zoom));
    const double tileY = std::floor(GeoWebMercator::latToTileY(lat, zoom));
    const int x = std::isfinite(tileX) ? int(std::clamp(tileX, 0.0, double(last))) : 0;
    const int y = std::isfinite(tileY) ? int(std::clamp(tileY, 0.0, double(last))) : 0;
    leaves.push_back({zoom, x, y});
  }
  return leaves;
}

}  // namespace velto::map
