#include <velto/map/geo_web_mercator.h>
#include <velto/map/map_globe_picking.h>
#include <velto/map/map_globe_surface_preparation.h>
#include <velto/map/map_globe_surface_scene.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace velto::map {

namespace {

QVector3D surfaceVertexPosition(const MapGlobeSurfaceVertex& vertex) {
  return QVector3D(vertex.position[0], vertex.position[1], vertex.position[2]);
}

bool surfaceSlotHolds(const std::vector<MapGlobeSurfaceVertex>& vertices, const MapGlobeSurfaceTile& tile,
                      std::int64_t count) {
  return tile.firstVertex >= 0 && std::int64_t(vertices.size()) >= std::int64_t(tile.firstVertex) + count;
}

}  // namespace

bool MapGlobeSurfacePreparation::writeTileVertices(MapGlobeSurfaceTile* tile,
                                                   const std::vector<MapTerrainMeshVertex>& vertices) {
  if (tile == nullptr || std::int64_t(vertices.size()) != tile->vertexCount ||
      !surfaceSlotHolds(windowVertices, *tile, tile->vertexCount)) {
    return false;
  }
  static_assert(sizeof(MapGlobeSurfaceVertex) == 24 && sizeof(MapTerrainMeshVertex) == 24);
  std::memcpy(static_cast<void*>(windowVertices.data() + tile->firstVertex), vertices.data(),
              vertices.size() * sizeof(MapGlobeSurfaceVertex));
  return true;
}

void MapGlobeSurfacePreparation::updateTerrainRayBounds(MapGlobeSurfaceTile* tile) const {
  if (tile == nullptr) {
    return;
  }
  tile->terrainRayRowBounds.clear();
  tile->terrainRayBoundsValid = false;
  const int n = tile->gridSegments;
  if (!tile->terrainMeshApplied || tile->firstVertex < 0 || tile->vertexCount < 1 || n < 1 ||
      tile->vertexCount != (n + 1) * (n + 1) + 4 * n + 4 ||
      !surfaceSlotHolds(windowVertices, *tile, std::int64_t(n + 1) * (n + 1))) {
    return;
  }
  const MapGlobeSurfaceVertex* grid = windowVertices.data() + tile->firstVertex;
  const float inf = std::numeric_limits<float>::infinity();
  auto rowBox = [&](int firstRow, int lastRow) {
    MapGlobeSurfaceTerrainRayRowBounds box{QVector3D(inf, inf, inf), QVector3D(-inf, -inf, -inf)};
    for (int r = firstRow; r <= lastRow; ++r) {
      for (int c = 0; c <= n; ++c) {
        const QVector3D p = surfaceVertexPosition(grid[r * (n + 1) + c]);
        box.minimum = QVector3D(std::min(box.minimum.x(), p.x()), std::min(box.minimum.y(), p.y()),
                                std::min(box.minimum.z(), p.z()));
        box.maximum = QVector3D(std::max(box.maximum.x(), p.x()), std::max(box.maximum.y(), p.y()),
                                std::max(box.maximum.z(), p.z()));
      }
    }
    return box;
  };
  const MapGlobeSurfaceTerrainRayRowBounds whole = rowBox(0, n);
  tile->terrainRayBoundsMin = whole.minimum;
  tile->terrainRayBoundsMax = whole.maximum;
  tile->terrainRayBoundsValid = true;
  tile->terrainRayRowBounds.reserve(std::size_t(n));
  for (int j = 0; j < n; ++j) {
    tile->terrainRayRowBounds.push_back(rowBox(j, j + 1));
  }
}

bool MapGlobeSurfacePreparation::rayBoxDistanceRange(const QVector3D& origin, const QVector3D& direction,
                                                     const QVector3D& minimum, const QVector3D& maximum,
                                                     double* entry, double* exit) {
  double near = 0.0;
  double far = std::numeric_limits<double>::infinity();
  for (int axis = 0; axis < 3; ++axis) {
    const double o = origin[axis];
    const double d = direction[axis];
    const double lo = minimum[axis];
    const double hi = maximum[axis];
    if (std::abs(d) <= 1e-12) {
      if (o < lo || o > hi) {
        return false;
      }
      continue;
    }
    double t1 = (lo - o) / d;
    double t2 = (hi - o) / d;
    if (t1 > t2) {
      std::swap(t1, t2);
    }
    near = std::max(near, t1);
    far = std::min(far, t2);
    if (near > far) {
      return false;
    }
  }
  if (far <= 0.0 || !std::isfinite(near)) {
    return false;
  }
  *entry = near;
  *exit = far;
  return true;
}

bool MapGlobeSurfacePreparation::visibleTerrainRayIntersection(const GeoWgs84Ellipsoid::EcefPositionD& origin,
                                                               const QVector3D& direction,
                                                               GeoWgs84Ellipsoid::EcefPositionD* hit,
                                                               double* distance) const {
  if (hit == nullptr || distance == nullptr || !(direction.lengthSquared() > 1e-12f)) {
    return false;
  }
  QVector3D dir = direction;
  if (std::abs(dir.length() - 1.0f) > 1e-5f) {
    dir.normalize();
  }
  const QVector3D o(float(origin.x - renderOrigin.x), float(origin.y - renderOrigin.y),
                    float(origin.z - renderOrigin.z));
  double nearest = std::numeric_limits<double>::infinity();
  bool found = false;
  for (const MapGlobeSurfaceTile& tile : windowTiles) {
    if (!tile.terrainMeshApplied || !tile.terrainRayBoundsValid || tile.indexCount <= 2) {
      continue;
    }
    double entry = 0.0;
    double exit = 0.0;
    if (!rayBoxDistanceRange(o, dir, tile.terrainRayBoundsMin, tile.terrainRayBoundsMax, &entry, &exit) ||
        entry >= nearest) {
      continue;
    }
    const int n = tile.gridSegments;
    const std::vector<std::uint16_t>& indices = mapGlobeTileIndices(n);
    if (n <= 0 || tile.indexCount != 6 * n * n + 24 * n || std::size_t(tile.indexCount) != indices.size() ||
        !surfaceSlotHolds(windowVertices, tile, tile.vertexCount)) {
      continue;
    }
    const MapGlobeSurfaceVertex* slot = windowVertices.data() + tile.firstVertex;
    auto testTriangles = [&](std::size_t first, std::size_t last) {
      for (std::size_t i = first; i + 2 < last + 1 && i + 2 < indices.size(); i += 3) {
        double t = 0.0;
        if (mapGlobeRayTriangleIntersectionDistance(o, dir, surfaceVertexPosition(slot[indices[i]]),
                                                    surfaceVertexPosition(slot[indices[i + 1]]),
                                                    surfaceVertexPosition(slot[indices[i + 2]]), &t) &&
            t > 0.0 && mapGlobeUpdateNearestHitDistance(t, &nearest)) {
          found = true;
        }
      }
    };
    const std::size_t gridIndices = std::size_t(6 * n * n);
    if (tile.terrainRayRowBounds.size() == std::size_t(n)) {
      for (int j = 0; j < n; ++j) {
        const MapGlobeSurfaceTerrainRayRowBounds& row = tile.terrainRayRowBounds[std::size_t(j)];
        if (rayBoxDistanceRange(o, dir, row.minimum, row.maximum, &entry, &exit) && entry < nearest) {
          testTriangles(std::size_t(j) * 6 * std::size_t(n),
                        std::min(std::size_t(j + 1) * 6 * std::size_t(n), gridIndices) - 1);
        }
      }
    } else {
      testTriangles(0, gridIndices - 1);
    }
  }
  if (!found) {
    return false;
  }
  *hit = {origin.x + double(dir.x()) * nearest, origin.y + double(dir.y()) * nearest,
          origin.z + double(dir.z()) * nearest};
  *distance = nearest;
  return true;
}

const MapGlobeSurfaceTile* MapGlobeSurfacePreparation::coveringTile(double fx, double fy, int* zoom) const {
  for (int z = MapGlobeSurfaceScene::kMaxZoom; z >= 0; --z) {
    const double scale = std::ldexp(1.0, z);
    const int last = (1 << z) - 1;
    const int column = GeoWebMercator::wrapTileX(int(std::floor(fx * scale)), z);
    const int row = int(std::clamp(std::floor(fy * scale), 0.0, double(last)));
    const auto found = windowTileIndexByKey.constFind(MapGlobeSurfaceScene::positionKey(z, column, row));
    if (found != windowTileIndexByKey.constEnd()) {
      *zoom = z;
      const std::int32_t index = found.value();
      return index >= 0 && std::size_t(index) < windowTiles.size() ? &windowTiles[std::size_t(index)]
                                                                   : nullptr;
    }
  }
  *zoom = -1;
  return nullptr;
}

MapGlobeDrawnHeightStatus MapGlobeSurfacePreparation::drawnSurfaceHeightAt(double longitude, double latitude,
                                                                           double probeHeightM,
                                                                           double* height) const {
  const double fx = GeoWebMercator::lonToTileX(GeoWebMercator::normalizeLongitude(longitude), 0);
  const double fy = GeoWebMercator::latToTileY(latitude, 0);
  if (height == nullptr || !std::isfinite(fx) || !std::isfinite(fy) || !std::isfinite(probeHeightM)) {
    return MapGlobeDrawnHeightStatus::Undetermined;
  }
  int zoom = -1;
  const MapGlobeSurfaceTile* tile = coveringTile(fx, fy, &zoom);
  if (zoom < 0) {
    return MapGlobeDrawnHeightStatus::NoDrawnTerrain;
  }
  if (tile == nullptr) {
    return MapGlobeDrawnHeightStatus::Undetermined;
  }
  if (!tile->terrainMeshApplied) {
    return MapGlobeDrawnHeightStatus::NoDrawnTerrain;
  }
  const int n = tile->gridSegments;
  if (n <= 0 || tile->vertexCount != mapGlobeTileVertexCount(n) ||
      !surfaceSlotHolds(windowVertices, *tile, tile->vertexCount)) {
    return MapGlobeDrawnHeightStatus::Undetermined;
  }
  const double scale = std::ldexp(1.0, zoom);
  const double sx = fx * scale;
  const double cellX = (sx - std::floor(sx)) * n;
  const double cellY = std::clamp(fy * scale - double(tile->y), 0.0, 1.0) * n;
  const int c0 = std::clamp(int(std::floor(cellX)), 0, n - 1);
  const int r0 = std::clamp(int(std::floor(cellY)), 0, n - 1);
  const GeoWgs84Ellipsoid::EcefPositionD probe =
      GeoWgs84Ellipsoid::geodeticToEcefD(longitude, latitude, probeHeightM);
  const QVector3D o(float(probe.x - renderOrigin.x), float(probe.y - renderOrigin.y),
                    float(probe.z - renderOrigin.z));
  const QVector3D down = -GeoWgs84Ellipsoid::localFrameAtGeodetic(longitude, latitude, 0.0).up;
  const MapGlobeSurfaceVertex* slot = windowVertices.data() + tile->firstVertex;
  double nearest = std::numeric_limits<double>::infinity();
  auto testCell = [&](int r, int c) {
    const int tl = r * (n + 1) + c;
    const QVector3D a = surfaceVertexPosition(slot[tl]);
    const QVector3D b = surfaceVertexPosition(slot[tl + 1]);
    const QVector3D d = surfaceVertexPosition(slot[tl + n + 1]);
    const QVector3D e = surfaceVertexPosition(slot[tl + n + 2]);
    double t = 0.0;
    if (mapGlobeRayTriangleIntersectionDistance(o, down, a, d, b, &t) && t > 0.0) {
      mapGlobeUpdateNearestHitDistance(t, &nearest);
    }
    if (mapGlobeRayTriangleIntersectionDistance(o, down, b, d, e, &t) && t > 0.0) {
      mapGlobeUpdateNearestHitDistance(t, &nearest);
    }
  };
  testCell(r0, c0);
  if (!std::isfinite(nearest)) {
    for (int r = std::max(r0 - 1, 0); r <= std::min(r0 + 1, n - 1); ++r) {
      for (int c = std::max(c0 - 1, 0); c <= std::min(c0 + 1, n - 1); ++c) {
        if (r != r0 || c != c0) {
          testCell(r, c);
        }
      }
    }
  }
  if (!std::isfinite(nearest)) {
    return MapGlobeDrawnHeightStatus::Undetermined;
  }
  *height = probeHeightM - nearest;
  return MapGlobeDrawnHeightStatus::Found;
}

bool MapGlobeSurfacePreparation::visibleTerrainSamplingAtCoordinate(double longitude, double latitude,
                                                                    int* terrainZoom,
                                                                    double* spacingM) const {
  if (terrainZoom == nullptr || spacingM == nullptr || !std::isfinite(longitude) ||
      !std::isfinite(latitude)) {
    return false;
  }
  *terrainZoom = -1;
  *spacingM = 0.0;
  for (int z = MapGlobeSurfaceScene::kMaxZoom; z >= 0; --z) {
    const int last = (1 << z) - 1;
    const int column =
        GeoWebMercator::wrapTileX(int(std::floor(GeoWebMercator::lonToTileX(longitude, z))), z);
    const int row = int(std::clamp(std::floor(GeoWebMercator::latToTileY(latitude, z)), 0.0, double(last)));
    const auto found = windowTileIndexByKey.constFind(MapGlobeSurfaceScene::positionKey(z, column, row));
    if (found == windowTileIndexByKey.constEnd()) {
      continue;
    }
    const std::int32_t index = found.value();
    if (index < 0 || std::size_t(index) >= windowTiles.size()) {
      return false;
    }
    const MapGlobeSurfaceTile& tile = windowTiles[std::size_t(index)];
    if (tile.polarCap || tile.terrainKey.isEmpty() || tile.terrainZoom < 8 || tile.terrainGridSegments <= 0 ||
        !tile.terrainMeshApplied) {
      return false;
    }
    const double spacing =
        GeoWebMercator::terrainGridSpacingM(tile.y, tile.zoom, latitude, tile.terrainGridSegments);
    if (!std::isfinite(spacing) || spacing <= 0.0) {
      return false;
    }
    *terrainZoom = tile.terrainZoom;
    *spacingM = spacing;
    return true;
  }
  return false;
}

}  // namespace velto::map
