// A terrain tile made of arbitrary bytes (address, exaggeration and 65 x 65 samples, any float
// bit patterns) goes through the globe's mesh builder, its ray bounds, a ray and a drawn-height
// query, then through the surface's own window as the loaded terrain of a tile and of its
// neighbours (with the caps and the wireframe). Nothing may crash, and every vertex position and
// ray bound must stay finite.

#include <velto/map/geo_web_mercator.h>
#include <velto/map/map_globe_surface_preparation.h>
#include <velto/map/map_globe_surface_scene.h>
#include <velto/map/map_model.h>
#include <velto/map/map_terrain_mesh_scheduler.h>
#include <velto/map/map_terrain_repository.h>

#include <QHash>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

void checkGlobeMesh(bool condition) {
  if (!condition) {
    std::abort();
  }
}

struct GlobeMeshFuzzBytes {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;

  std::uint8_t byte() { return at < size ? data[at++] : 0; }
  float sample() {
    std::uint32_t bits = 0;
    for (int i = 0; i < 4; ++i) {
      bits = (bits << 8) | byte();
    }
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
};

bool finiteVector(const QVector3D& v) {
  return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z());
}

// Every tile of the fuzzed tile's level is that tile moved to the address asked for.
class GlobeFuzzTerrainSource final : public velto::map::MapTerrainTileSource {
public:
  explicit GlobeFuzzTerrainSource(const velto::map::MapTerrainTile& tile) : tile_(tile) {
    info_.dataset = QStringLiteral("fuzz");
    info_.minimumZoom = tile.address.z;
    info_.maximumZoom = tile.address.z;
  }
  const velto::map::MapTerrainTile* tile(const QString& key) const override {
    const QStringList parts = key.split('/');  // terrain/v1/<dataset>/<z>/<x>/<y>
    return parts.size() == 6 ? tile(parts[2], parts[3].toInt(), parts[4].toUInt(), parts[5].toUInt())
                             : nullptr;
  }
  const velto::map::MapTerrainTile* tile(const QString& dataset, int z, std::uint32_t x,
                                         std::uint32_t y) const override {
    if (dataset != info_.dataset || z != tile_.address.z) {
      return nullptr;
    }
    velto::map::MapTerrainTile& moved =
        moved_[velto::map::MapGlobeSurfaceScene::positionKey(z, int(x), int(y))];
    moved = tile_;
    moved.address = {z, x, y};
    return &moved;
  }
  void requestTile(const QString&, int, std::uint32_t, std::uint32_t) override {}
  const velto::map::MapTerrainDatasetInfo* activeDataset() const override { return &info_; }

private:
  velto::map::MapTerrainTile tile_;
  velto::map::MapTerrainDatasetInfo info_;
  mutable QHash<std::uint64_t, velto::map::MapTerrainTile> moved_;
};

void checkGlobeVertices(const std::vector<velto::map::MapGlobeSurfaceVertex>& vertices) {
  for (const velto::map::MapGlobeSurfaceVertex& vertex : vertices) {
    for (const float p : vertex.position) {
      checkGlobeMesh(std::isfinite(p));
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace velto::map;
  GlobeMeshFuzzBytes in{data, size};
  const int zoom = in.byte() % 21;
  const int terrainZoom = std::max(zoom - in.byte() % 8, 0);
  const std::uint32_t last = (1u << zoom) - 1u;
  const int x = int(((std::uint32_t(in.byte()) << 16) | (std::uint32_t(in.byte()) << 8) | in.byte()) & last);
  const int y = int(((std::uint32_t(in.byte()) << 16) | (std::uint32_t(in.byte()) << 8) | in.byte()) & last);
  const std::uint8_t exaggerationByte = in.byte();
  const std::uint8_t neighbours = in.byte();

  MapTerrainMeshRequest request;
  request.zoom = zoom;
  request.terrainZoom = terrainZoom;
  request.x = request.terrainX = x;
  request.y = y;
  // The view's exaggeration is a setting; 0 and NaN stand for a broken one.
  request.verticalExaggeration = exaggerationByte == 255 ? std::nan("") : exaggerationByte / 16.0;
  const int shift = zoom - terrainZoom;
  request.tile.address = {terrainZoom, std::uint32_t(x >> shift), std::uint32_t(y >> shift)};
  request.tile.verticalDatum = MapTerrainVerticalDatum(in.byte() % 5);
  request.tile.minimumElevationM = in.sample();
  request.tile.maximumElevationM = in.sample();
  request.tile.elevations.resize(MapTerrainTile::kSampleCount);
  for (float& sample : request.tile.elevations) {
    sample = in.sample();
  }
  request.hasFullGrid = true;
  MapTerrainTile* sides[4] = {&request.westTile, &request.eastTile, &request.northTile, &request.southTile};
  for (int i = 0; i < 4; ++i) {
    if (neighbours & (1 << i)) {
      *sides[i] = request.tile;
    }
  }
  const GeoWgs84Ellipsoid::EcefPositionD origin = GeoWgs84Ellipsoid::geodeticToEcefD(
      GeoWebMercator::tileXToLon(x + 0.5, zoom), GeoWebMercator::tileYToLat(y + 0.5, zoom), 0.0);
  request.renderOrigin[0] = origin.x;
  request.renderOrigin[1] = origin.y;
  request.renderOrigin[2] = origin.z;

  const MapTerrainMeshResult mesh = buildTerrainMeshResult(request);
  for (const MapTerrainMeshVertex& vertex : mesh.vertices) {
    for (const float p : vertex.position) {
      checkGlobeMesh(std::isfinite(p));
    }
  }
  if (mesh.gridSegments < 1) {
    return 0;
  }
  MapGlobeSurfacePreparation window;
  window.renderOrigin = origin;
  MapGlobeSurfaceTile tile;
  tile.x = tile.keyX = x;
  tile.y = y;
  tile.zoom = zoom;
  tile.gridSegments = tile.terrainGridSegments = mesh.gridSegments;
  tile.firstVertex = 0;
  tile.vertexCount = int(mesh.vertices.size());
  tile.indexCount = int(mapGlobeTileIndices(mesh.gridSegments).size());
  tile.terrainKey = QStringLiteral("fuzz");
  tile.terrainZoom = terrainZoom;
  tile.terrainMeshApplied = true;
  window.windowVertices.resize(mesh.vertices.size());
  checkGlobeMesh(window.writeTileVertices(&tile, mesh.vertices));
  window.updateTerrainRayBounds(&tile);
  checkGlobeMesh(tile.terrainRayBoundsValid);
  checkGlobeMesh(finiteVector(tile.terrainRayBoundsMin) && finiteVector(tile.terrainRayBoundsMax));
  window.windowTileIndexByKey.insert(MapGlobeSurfaceScene::positionKey(zoom, x, y), 0);
  window.windowTiles.push_back(tile);

  const double lon = GeoWebMercator::tileXToLon(x + in.byte() / 256.0, zoom);
  const double lat = GeoWebMercator::tileYToLat(y + in.byte() / 256.0, zoom);
  double height = 0.0;
  window.drawnSurfaceHeightAt(lon, lat, 46000.0, &height);
  checkGlobeMesh(std::isfinite(height));
  const GeoWgs84Ellipsoid::EcefPositionD eye = GeoWgs84Ellipsoid::geodeticToEcefD(lon, lat, 20000.0);
  const QVector3D down = -GeoWgs84Ellipsoid::localFrameAtGeodetic(lon, lat, 0.0).up;
  GeoWgs84Ellipsoid::EcefPositionD hit;
  double distance = 0.0;
  if (window.visibleTerrainRayIntersection(eye, down, &hit, &distance)) {
    checkGlobeMesh(std::isfinite(distance) && distance > 0.0);
  }

  // The window builds the first new tile from loaded terrain at once, its neighbours copied in.
  GlobeFuzzTerrainSource terrain(request.tile);
  MapModel model;
  model.setView3dVerticalExaggeration(request.verticalExaggeration);
  MapGlobeSurfacePreparation surface(&model);
  surface.setRenderOriginEcef(origin);
  surface.setTerrainRepository(&terrain);
  surface.setTerrainDetailReductionSource([shift] { return shift; });
  surface.refreshTerrainLevels();
  surface.setWireframeVisible(true);
  surface.ensureCapsBuilt();
  surface.rebuildWindow({{zoom, x, y}});
  checkGlobeVertices(surface.windowVertices);
  checkGlobeVertices(surface.capVertices());
  for (const MapGlobeSurfaceWireframeVertex& vertex : surface.wireframeVertices()) {
    checkGlobeMesh(std::isfinite(vertex.position[0]) && std::isfinite(vertex.position[1]) &&
                   std::isfinite(vertex.position[2]));
  }
  const MapGlobeSurfaceTile& drawn = surface.windowTiles.front();
  if (drawn.terrainRayBoundsValid) {
    checkGlobeMesh(finiteVector(drawn.terrainRayBoundsMin) && finiteVector(drawn.terrainRayBoundsMax));
  }
  surface.notifyTerrainTileAvailable(drawn.terrainKey);
  surface.requestMissingTerrainTiles();
  return 0;
}
