#include <velto/map/geo_angles.h>
#include <velto/map/geo_web_mercator.h>
#include <velto/map/map_globe_surface_preparation.h>
#include <velto/map/map_globe_terrain_navigation.h>
#include <velto/map/map_model.h>
#include <velto/map/map_terrain_repository.h>

#include <QDebug>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace velto::map {

namespace {

// Tiles without terrain follow the ellipsoid's curvature: coarse tiles need more cells.
int windowSegmentsWithoutTerrain(int zoom) {
  if (zoom <= 0) {
    return 32;
  }
  if (zoom == 1) {
    return 24;
  }
  if (zoom <= 3) {
    return 12;
  }
  if (zoom <= 6) {
    return 4;
  }
  return 2;
}

bool windowTerrainTileUsable(const MapTerrainTile* tile) {
  return tile != nullptr && tile->elevations.size() == MapTerrainTile::kSampleCount &&
         mapGlobeTerrainDatumUsable(tile->verticalDatum);
}

MapTerrainTileAddress windowTerrainAddress(const MapGlobeSurfaceTile& tile) {
  const int shift = std::clamp(tile.zoom - tile.terrainZoom, 0, 31);
  return {tile.terrainZoom, std::uint32_t(tile.keyX) >> shift, std::uint32_t(tile.y) >> shift};
}

std::uint64_t windowTileKey(const MapGlobeSurfaceTile& tile) {
  return MapGlobeSurfaceScene::positionKey(tile.zoom, tile.keyX, tile.y);
}

// The slot [first, first + count) lies inside the list.
bool windowSlotInside(std::int64_t first, std::int64_t count, std::size_t size) {
  return first >= 0 && first <= std::int64_t(size) && std::int64_t(size) - first >= count;
}

template <typename Vertex>
void copyIntoWindowSlot(std::vector<MapGlobeSurfaceVertex>& window, std::int64_t first,
                        const std::vector<Vertex>& vertices) {
  static_assert(sizeof(Vertex) == sizeof(MapGlobeSurfaceVertex));
  std::memcpy(static_cast<void*>(window.data() + first), vertices.data(),
              vertices.size() * sizeof(MapGlobeSurfaceVertex));
}

MapGlobeSurfaceWireframeVertex wireframePoint(const MapGlobeSurfaceVertex& vertex) {
  return {{vertex.position[0], vertex.position[1], vertex.position[2]}};
}

const char* const kOrthometricDatumWarning =
    "Globe terrain tiles use an orthometric EGM vertical datum; using it directly as local "
    "ellipsoid-normal displacement until the terrain service exposes WGS84-ellipsoid tile heights.";
const char* const kUnusableDatumWarning =
    "Globe terrain is ignoring terrain tiles with an unknown/local vertical datum because they cannot "
    "be interpreted as global height.";

}  // namespace

std::int32_t mapGlobeSurfaceTileRequestPriority(int x, int y, int zoom, double centreLongitude,
                                                double centreLatitude) {
  const double tileLon = GeoWebMercator::tileXToLon(double(x) + 0.5, zoom);
  const double tileLat = GeoWebMercator::tileYToLat(double(y) + 0.5, zoom);
  const double phiC = centreLatitude * kDegToRad;
  const double phiT = tileLat * kDegToRad;
  const double dLon = GeoWebMercator::normalizeLongitude(tileLon - centreLongitude) * kDegToRad;
  double c = std::cos(phiC) * std::cos(phiT) * std::cos(dLon) + std::sin(phiC) * std::sin(phiT);
  c = std::isfinite(c) ? std::clamp(c, -1.0, 1.0) : -1.0;
  return std::int32_t(std::lround((1.0 - c) * 1000000.0));
}

void sortByRequestPriority(
    std::vector<MapGlobeSurfaceTile*>& tiles, double centreLongitude, double centreLatitude,
    const std::function<bool(const MapGlobeSurfaceTile*, const MapGlobeSurfaceTile*)>& tieBreak) {
  std::vector<std::pair<std::int32_t, MapGlobeSurfaceTile*>> ranked;
  ranked.reserve(tiles.size());
  for (MapGlobeSurfaceTile* tile : tiles) {
    ranked.emplace_back(
        mapGlobeSurfaceTileRequestPriority(tile->keyX, tile->y, tile->zoom, centreLongitude, centreLatitude),
        tile);
  }
  std::sort(ranked.begin(), ranked.end(), [&](const auto& a, const auto& b) {
    if (a.first != b.first) {
      return a.first < b.first;
    }
    return tieBreak && tieBreak(a.second, b.second);
  });
  for (std::size_t i = 0; i < ranked.size(); ++i) {
    tiles[i] = ranked[i].second;
  }
}

MapGlobeSurfacePreparation::MapGlobeSurfacePreparation(MapModel* model,
                                                       MapTerrainMeshScheduler::Builder builder)
    : model_(model), meshScheduler_(std::make_unique<MapTerrainMeshScheduler>(std::move(builder))) {}

MapGlobeSurfacePreparation::~MapGlobeSurfacePreparation() {
  meshScheduler_.reset();
}

MapGlobeSurfacePreparation::MapGlobeSurfacePreparation(MapGlobeSurfacePreparation&&) = default;
MapGlobeSurfacePreparation& MapGlobeSurfacePreparation::operator=(MapGlobeSurfacePreparation&&) = default;

void MapGlobeSurfacePreparation::setRebuildClock(std::function<std::int64_t()> nowNs) {
  rebuildClock_ = std::move(nowNs);
}

std::int64_t MapGlobeSurfacePreparation::nowNs() const {
  if (rebuildClock_) {
    return rebuildClock_();
  }
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

double MapGlobeSurfacePreparation::exaggeration() const {
  return model_ != nullptr ? model_->view3dVerticalExaggeration() : 1.0;
}

// --- The window -------------------------------------------------------------------------------

bool MapGlobeSurfacePreparation::prepareVisibleWindow(const QSize& viewport) {
  if (model_ == nullptr || viewport.width() < 0 || viewport.height() < 0) {
    return false;
  }
  refreshTerrainLevels();
  const std::vector<MapGlobeQuadtreeLeaf> leaves =
      scene_.selectVisibleLeaves(*model_, viewport, terrainRepository_, terrainLevels_);
  bool rebuild = windowDirty_ || leaves.size() != windowTiles.size() ||
                 std::size_t(windowPositionKeys_.size()) != windowTiles.size();
  for (std::size_t i = 0; !rebuild && i < leaves.size(); ++i) {
    rebuild = !windowPositionKeys_.contains(
        MapGlobeSurfaceScene::positionKey(leaves[i].zoom, leaves[i].x, leaves[i].y));
  }
  if (!rebuild) {
    return false;
  }
  rebuildWindow(leaves);
  return true;
}

MapGlobeSurfaceTile MapGlobeSurfacePreparation::makeWindowTile(const MapGlobeQuadtreeLeaf& leaf) const {
  MapGlobeSurfaceTile tile;
  tile.x = tile.keyX = leaf.x;
  tile.y = leaf.y;
  tile.zoom = leaf.zoom;
  if (model_ != nullptr) {
    tile.imageryKey = model_->tileCacheKey(tile.keyX, tile.y, tile.zoom);
  }
  int n = windowSegmentsWithoutTerrain(tile.zoom);
  if (terrainRepository_ != nullptr && !terrainLevels_.dataset.isEmpty() &&
      std::min(tile.zoom, terrainLevels_.maximumZoom) >= terrainLevels_.minimumZoom) {
    tile.terrainZoom =
        std::max(terrainLevels_.minimumZoom,
                 std::min(terrainLevels_.maximumZoom, tile.zoom - terrainLevels_.detailReduction));
    tile.terrainKey = mapTerrainTileKey(terrainLevels_.dataset, windowTerrainAddress(tile));
    n = kMapGlobeTileMaxSegments >> std::min(std::max(tile.zoom - tile.terrainZoom, 0), 6);
    tile.terrainGridSegments = n;
  }
  tile.gridSegments = n;
  tile.vertexCount = mapGlobeTileVertexCount(n);
  tile.indexCount = 6 * n * n + 24 * n;
  return tile;
}

void MapGlobeSurfacePreparation::rebuildWindow(const std::vector<MapGlobeQuadtreeLeaf>& leaves) {
  std::vector<MapGlobeSurfaceTile> oldTiles = std::move(windowTiles);
  windowTiles.clear();
  QHash<std::uint64_t, std::size_t> oldIndexByKey;
  if (!windowDirty_) {
    oldIndexByKey.reserve(qsizetype(oldTiles.size()));
    for (std::size_t i = 0; i < oldTiles.size(); ++i) {
      oldIndexByKey.insert(windowTileKey(oldTiles[i]), i);
    }
  }

  std::vector<MapGlobeSurfaceTile> newTiles;
  newTiles.reserve(leaves.size());
  QSet<std::uint64_t> seen;
  seen.reserve(qsizetype(leaves.size()));
  for (const MapGlobeQuadtreeLeaf& leaf : leaves) {
    const std::uint64_t key = MapGlobeSurfaceScene::positionKey(leaf.zoom, leaf.x, leaf.y);
    if (seen.contains(key)) {
      continue;
    }
    seen.insert(key);
    newTiles.push_back(makeWindowTile(leaf));
  }
  windowPositionKeys_ = std::move(seen);

  // A tile is reused only when everything its vertices depend on is unchanged.
  constexpr std::size_t kNoReuse = std::size_t(-1);
  std::vector<std::size_t> reuse(newTiles.size(), kNoReuse);
  std::vector<char> oldReused(oldTiles.size(), 0);
  std::int64_t total = 0;
  for (std::size_t i = 0; i < newTiles.size(); ++i) {
    const MapGlobeSurfaceTile& tile = newTiles[i];
    total += tile.vertexCount;
    const auto found = oldIndexByKey.constFind(windowTileKey(tile));
    if (found == oldIndexByKey.constEnd()) {
      continue;
    }
    const MapGlobeSurfaceTile& old = oldTiles[found.value()];
    if (old.zoom == tile.zoom && old.imageryKey == tile.imageryKey && old.terrainKey == tile.terrainKey &&
        old.terrainGridSegments == tile.terrainGridSegments && old.gridSegments == tile.gridSegments &&
        old.vertexCount == tile.vertexCount && old.firstVertex >= 0 &&
        std::int64_t(old.firstVertex) + old.vertexCount <= std::int64_t(windowVertices.size()) &&
        !oldReused[found.value()]) {
      reuse[i] = found.value();
      oldReused[found.value()] = 1;
    }
  }

  const bool compact =
      windowDirty_ || freeWindowVertexCount_ > std::max(windowVertexEnd_ / 2, kCompactionFloorVertices);
  if (!compact) {
    for (std::size_t j = 0; j < oldTiles.size(); ++j) {
      if (!oldReused[j]) {
        releaseWindowSlot(oldTiles[j].firstVertex, oldTiles[j].vertexCount);
      }
    }
    for (std::size_t i = 0; i < newTiles.size(); ++i) {
      if (reuse[i] != kNoReuse) {
        newTiles[i] = std::move(oldTiles[reuse[i]]);
      }
    }
  } else {
    const std::vector<MapGlobeSurfaceVertex> oldVertices = std::move(windowVertices);
    windowVertices.assign(std::size_t(total + total / 4), MapGlobeSurfaceVertex{});
    windowVertexEnd_ = 0;
    freeWindowSlots_.clear();
    freeWindowVertexCount_ = 0;
    fullVertexUploadPending_ = true;
    for (std::size_t i = 0; i < newTiles.size(); ++i) {
      if (reuse[i] == kNoReuse) {
        continue;
      }
      const std::int32_t oldFirst = oldTiles[reuse[i]].firstVertex;
      newTiles[i] = std::move(oldTiles[reuse[i]]);
      MapGlobeSurfaceTile& tile = newTiles[i];
      tile.firstVertex = allocateWindowSlot(tile.vertexCount);
      std::copy_n(oldVertices.begin() + oldFirst, tile.vertexCount,
                  windowVertices.begin() + tile.firstVertex);
    }
  }

  const std::int64_t started = nowNs();
  bool first = true;
  for (std::size_t i = 0; i < newTiles.size(); ++i) {
    if (reuse[i] != kNoReuse) {
      continue;
    }
    MapGlobeSurfaceTile& tile = newTiles[i];
    tile.firstVertex = allocateWindowSlot(tile.vertexCount);
    const bool allow = first || nowNs() - started < kSynchronousTerrainBudgetNs;
    first = false;
    buildWindowTileVertices(tile, tile.gridSegments, allow);
    updateTerrainRayBounds(&tile);
    if (!fullVertexUploadPending_) {
      pendingVertexPatches_.push_back({tile.firstVertex, tile.vertexCount});
    }
  }

  windowTiles = std::move(newTiles);
  windowTileIndexByKey.clear();
  windowTileIndexByKey.reserve(qsizetype(windowTiles.size()));
  for (std::size_t i = 0; i < windowTiles.size(); ++i) {
    windowTiles[i].windowIndex = std::int32_t(i);
    windowTileIndexByKey.insert(windowTileKey(windowTiles[i]), std::int32_t(i));
  }
  if (fullVertexUploadPending_) {
    pendingVertexPatches_.clear();
  }
  windowDirty_ = false;
  if (wireframeVisible_) {
    rebuildWireframeVertices();
  }
}

std::int32_t MapGlobeSurfacePreparation::allocateWindowSlot(std::int32_t vertexCount) {
  const auto free = freeWindowSlots_.find(vertexCount);
  if (free != freeWindowSlots_.end() && !free->empty()) {
    const std::int32_t slot = free->back();
    free->pop_back();
    freeWindowVertexCount_ -= vertexCount;
    return slot;
  }
  const std::int64_t start = windowVertexEnd_;
  windowVertexEnd_ += std::max(vertexCount, 0);
  if (windowVertexEnd_ > std::int64_t(windowVertices.size())) {
    const std::int64_t grown =
        std::max(windowVertexEnd_, std::int64_t(std::floor(1.5 * double(windowVertices.size()))));
    windowVertices.resize(std::size_t(grown), MapGlobeSurfaceVertex{});
    // The GPU buffer has to be made again at the new size.
    fullVertexUploadPending_ = true;
  }
  return std::int32_t(start);
}

void MapGlobeSurfacePreparation::releaseWindowSlot(std::int32_t firstVertex, std::int32_t vertexCount) {
  if (firstVertex < 0 || vertexCount <= 0) {
    return;
  }
  freeWindowSlots_[vertexCount].push_back(firstVertex);
  freeWindowVertexCount_ += vertexCount;
}

void MapGlobeSurfacePreparation::warnOrthometricDatum(MapTerrainVerticalDatum datum) {
  if ((datum == MapTerrainVerticalDatum::Egm96 || datum == MapTerrainVerticalDatum::Egm2008) &&
      !orthometricDatumWarned_) {
    qWarning().noquote() << kOrthometricDatumWarning;
    orthometricDatumWarned_ = true;
  }
}

void MapGlobeSurfacePreparation::buildWindowTileVertices(MapGlobeSurfaceTile& tile, int gridSegments,
                                                         bool allowSynchronousTerrain) {
  const int n = gridSegments;
  if (n < 1 || n > kMapGlobeTileMaxSegments) {
    return;
  }
  const std::int64_t side = n + 1;
  const std::int64_t count = side * side + 4 * side;
  if (!windowSlotInside(tile.firstVertex, count, windowVertices.size())) {
    return;
  }

  if (allowSynchronousTerrain && !tile.terrainKey.isEmpty() && terrainRepository_ != nullptr) {
    const MapTerrainTile* own = terrainRepository_->tile(tile.terrainKey);
    const bool exact = windowTerrainTileUsable(own);
    const MapTerrainTile* terrain = exact ? own : cachedAncestorTerrainTile(tile, -1);
    if (terrain != nullptr) {
      warnOrthometricDatum(terrain->verticalDatum);
      MapTerrainMeshRequest request = terrainMeshRequest(tile, *terrain);
      if (!exact) {
        request.ancestorZoom = terrain->address.z;
      }
      const MapTerrainMeshResult result = buildTerrainMeshResult(request);
      if (std::int64_t(result.vertices.size()) == count) {
        copyIntoWindowSlot(windowVertices, tile.firstVertex, result.vertices);
        tile.exactTerrainApplied = exact;
        tile.missingNeighbours = exact ? result.missingNeighbours : 0;
        tile.ancestorZoom = exact ? -1 : terrain->address.z;
        tile.terrainMeshApplied = true;
        return;
      }
    }
  }

  if (!tile.terrainKey.isEmpty()) {
    const MapTerrainMeshResult flat = buildTerrainMeshResult(terrainMeshRequest(tile, MapTerrainTile{}));
    if (std::int64_t(flat.vertices.size()) == count) {
      copyIntoWindowSlot(windowVertices, tile.firstVertex, flat.vertices);
      return;
    }
  }

  std::vector<MapGlobeSurfaceVertex> vertices;
  vertices.reserve(std::size_t(count));
  for (int i = 0; i <= n; ++i) {
    const double latitude = GeoWebMercator::tileYToLat(double(tile.y) + double(i) / n, tile.zoom);
    for (int j = 0; j <= n; ++j) {
      const double longitude = GeoWebMercator::tileXToLon(double(tile.x) + double(j) / n, tile.zoom);
      vertices.push_back(makeTileVertex(longitude, latitude, float(double(j) / n), float(double(i) / n)));
    }
  }
  const double k = exaggeration();
  const double depth =
      mapGlobeTileSkirtDepthM(tile.zoom, tile.y, n, std::isfinite(k) && k > 0.0 ? k : 1.0, 0.0);
  mapGlobeAppendTileSkirt(vertices, 0, n, depth, renderOrigin.x, renderOrigin.y, renderOrigin.z);
  copyIntoWindowSlot(windowVertices, tile.firstVertex, vertices);
}

MapGlobeSurfaceVertex MapGlobeSurfacePreparation::makeTileVertex(double longitude, double latitude, float u,
                                                                 float v) const {
  MapGlobeSurfaceVertex vertex;
  const GeoWgs84Ellipsoid::EcefPositionD ecef = GeoWgs84Ellipsoid::geodeticToEcefD(longitude, latitude, 0.0);
  vertex.position[0] = float(ecef.x - renderOrigin.x);
  vertex.position[1] = float(ecef.y - renderOrigin.y);
  vertex.position[2] = float(ecef.z - renderOrigin.z);
  vertex.texCoord[0] = u;
  vertex.texCoord[1] = v;
  const double lambda = longitude * kDegToRad;
  const double phi = latitude * kDegToRad;
  const double nx = std::cos(phi) * std::cos(lambda);
  const double ny = std::cos(phi) * std::sin(lambda);
  const double nz = std::sin(phi);
  const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (length > 0.0) {
    vertex.normal[0] = mapGlobePackNormalComponent(nx / length);
    vertex.normal[1] = mapGlobePackNormalComponent(ny / length);
    vertex.normal[2] = mapGlobePackNormalComponent(nz / length);
  }
  return vertex;
}

void MapGlobeSurfacePreparation::takeWindowVertexUploads(std::vector<MapGlobeSurfaceVertexPatch>* patches,
                                                         bool* fullUpload) {
  if (fullUpload != nullptr) {
    *fullUpload = fullVertexUploadPending_;
  }
  if (patches != nullptr) {
    patches->clear();
    if (!fullVertexUploadPending_) {
      patches->swap(pendingVertexPatches_);
    }
  }
  pendingVertexPatches_.clear();
  fullVertexUploadPending_ = false;
}

bool MapGlobeSurfacePreparation::setRenderOriginEcef(const GeoWgs84Ellipsoid::EcefPositionD& origin) {
  if (origin.x == renderOrigin.x && origin.y == renderOrigin.y && origin.z == renderOrigin.z) {
    return false;
  }
  renderOrigin = origin;
  for (MapGlobeSurfaceTile& tile : windowTiles) {
    tile.meshRequestId = 0;
  }
  windowDirty_ = true;
  capsBuilt_ = false;
  capVertices_.clear();
  capIndices_.clear();
  capTiles_.clear();
  return true;
}

void MapGlobeSurfacePreparation::refreshImageryKeys() {
  if (model_ == nullptr) {
    return;
  }
  for (MapGlobeSurfaceTile& tile : windowTiles) {
    if (!tile.polarCap) {
      tile.imageryKey = model_->tileCacheKey(tile.keyX, tile.y, tile.zoom);
    }
  }
}

// --- Terrain of the window --------------------------------------------------------------------

bool MapGlobeSurfacePreparation::setTerrainRepository(MapTerrainTileSource* source) {
  if (source == terrainRepository_) {
    return false;
  }
  terrainRepository_ = source;
  orthometricDatumWarned_ = false;
  unusableDatumWarned_ = false;
  windowDirty_ = true;
  return true;
}

void MapGlobeSurfacePreparation::setTerrainDetailReductionSource(std::function<int()> source) {
  terrainDetailReductionSource_ = std::move(source);
}

bool MapGlobeSurfacePreparation::refreshTerrainLevels() {
  const int reduction = std::clamp(mapGlobeTerrainDetailReduction(terrainDetailReductionSource_), 0, 3);
  MapGlobeTerrainLevels levels = mapGlobeTerrainLevels(terrainRepository_, reduction);
  if (levels.dataset == terrainLevels_.dataset && levels.minimumZoom == terrainLevels_.minimumZoom &&
      levels.maximumZoom == terrainLevels_.maximumZoom &&
      levels.detailReduction == terrainLevels_.detailReduction) {
    return false;
  }
  terrainLevels_ = std::move(levels);
  windowDirty_ = true;
  return true;
}

void MapGlobeSurfacePreparation::requestMissingTerrainTiles() {
  if (terrainRepository_ == nullptr || windowTiles.empty() || model_ == nullptr) {
    return;
  }
  std::vector<MapGlobeSurfaceTile*> candidates;
  for (MapGlobeSurfaceTile& tile : windowTiles) {
    if (tile.terrainZoom >= 0 && !tile.terrainKey.isEmpty()) {
      candidates.push_back(&tile);
    }
  }
  sortByRequestPriority(candidates, model_->centerLon(), model_->centerLat(),
                        [](const MapGlobeSurfaceTile* a, const MapGlobeSurfaceTile* b) {
                          if (a->terrainZoom != b->terrainZoom) {
                            return a->terrainZoom > b->terrainZoom;
                          }
                          if (a->y != b->y) {
                            return a->y < b->y;
                          }
                          return a->keyX < b->keyX;
                        });
  QSet<QString> requested;
  for (const MapGlobeSurfaceTile* tile : candidates) {
    if (requested.contains(tile->terrainKey) || terrainRepository_->tile(tile->terrainKey) != nullptr) {
      continue;
    }
    requested.insert(tile->terrainKey);
    const MapTerrainTileAddress address = windowTerrainAddress(*tile);
    terrainRepository_->requestTile(terrainLevels_.dataset, address.z, address.x, address.y);
  }
}

void MapGlobeSurfacePreparation::submitMeshJob(MapGlobeSurfaceTile& tile, MapTerrainMeshRequest request) {
  request.requestId = std::int64_t(nextMeshRequestId_);
  tile.meshRequestId = nextMeshRequestId_++;
  meshScheduler_->submit(request);
}

void MapGlobeSurfacePreparation::scheduleReadyTerrainMeshes() {
  if (terrainRepository_ == nullptr || meshScheduler_ == nullptr || model_ == nullptr) {
    return;
  }
  std::vector<MapGlobeSurfaceTile*> candidates;
  for (MapGlobeSurfaceTile& tile : windowTiles) {
    if (!tile.terrainKey.isEmpty() && !tile.exactTerrainApplied && tile.meshRequestId == 0 &&
        terrainRepository_->tile(tile.terrainKey) != nullptr) {
      candidates.push_back(&tile);
    }
  }
  sortByRequestPriority(candidates, model_->centerLon(), model_->centerLat());
  for (MapGlobeSurfaceTile* tile : candidates) {
    const MapTerrainTile* terrain = terrainRepository_->tile(tile->terrainKey);
    if (terrain == nullptr) {
      continue;
    }
    if (!mapGlobeTerrainDatumUsable(terrain->verticalDatum)) {
      if (!unusableDatumWarned_) {
        qWarning().noquote() << kUnusableDatumWarning;
        unusableDatumWarned_ = true;
      }
      // Given up: the tile keeps what it shows until its terrain is re-armed.
      tile->exactTerrainApplied = true;
      continue;
    }
    warnOrthometricDatum(terrain->verticalDatum);
    submitMeshJob(*tile, terrainMeshRequest(*tile, *terrain));
  }
  scheduleAncestorTerrainStandIns();
}

void MapGlobeSurfacePreparation::scheduleAncestorTerrainStandIns() {
  if (terrainRepository_ == nullptr || meshScheduler_ == nullptr || model_ == nullptr) {
    return;
  }
  std::vector<MapGlobeSurfaceTile*> candidates;
  for (MapGlobeSurfaceTile& tile : windowTiles) {
    if (!tile.terrainKey.isEmpty() && !tile.exactTerrainApplied && tile.meshRequestId == 0 &&
        tile.vertexCount > 0 && tile.ancestorZoom < tile.terrainZoom - 1 &&
        terrainRepository_->tile(tile.terrainKey) == nullptr) {
      candidates.push_back(&tile);
    }
  }
  if (candidates.empty()) {
    return;
  }
  sortByRequestPriority(candidates, model_->centerLon(), model_->centerLat());
  QHash<std::uint64_t, const MapTerrainTile*> ancestors;
  for (MapGlobeSurfaceTile* tile : candidates) {
    const MapTerrainTileAddress own = windowTerrainAddress(*tile);
    for (int level = tile->terrainZoom - 1; level >= terrainLevels_.minimumZoom; --level) {
      if (tile->ancestorZoom >= level) {
        break;
      }
      const int shift = own.z - level;
      const std::uint32_t ax = own.x >> shift;
      const std::uint32_t ay = own.y >> shift;
      const std::uint64_t key = MapGlobeSurfaceScene::positionKey(level, int(ax), int(ay));
      auto cached = ancestors.find(key);
      if (cached == ancestors.end()) {
        cached = ancestors.insert(key, terrainRepository_->tile(terrainLevels_.dataset, level, ax, ay));
      }
      const MapTerrainTile* ancestor = cached.value();
      if (windowTerrainTileUsable(ancestor)) {
        MapTerrainMeshRequest request = terrainMeshRequest(*tile, *ancestor);
        request.ancestorZoom = ancestor->address.z;
        submitMeshJob(*tile, std::move(request));
        break;
      }
    }
  }
}

bool MapGlobeSurfacePreparation::applyReadyTerrainMeshes(std::vector<MapGlobeSurfaceVertexPatch>* patches) {
  if (patches != nullptr) {
    patches->clear();
  }
  if (meshScheduler_ == nullptr) {
    return false;
  }
  std::vector<MapTerrainMeshResult> results;
  meshScheduler_->collectReady(&results);
  if (results.empty()) {
    return false;
  }
  QHash<std::uint64_t, std::size_t> tileByRequest;
  for (std::size_t i = 0; i < windowTiles.size(); ++i) {
    if (windowTiles[i].meshRequestId != 0 && !tileByRequest.contains(windowTiles[i].meshRequestId)) {
      tileByRequest.insert(windowTiles[i].meshRequestId, i);
    }
  }
  bool applied = false;
  for (const MapTerrainMeshResult& result : results) {
    const auto found = tileByRequest.constFind(std::uint64_t(result.requestId));
    if (result.requestId <= 0 || found == tileByRequest.constEnd()) {
      continue;  // the tile left the window, was rebuilt, or the origin moved
    }
    MapGlobeSurfaceTile& tile = windowTiles[found.value()];
    tileByRequest.erase(found);
    tile.meshRequestId = 0;
    const std::int64_t count = std::int64_t(result.vertices.size());
    if (!result.hasFullGrid || result.gridSegments != tile.terrainGridSegments || count != tile.vertexCount) {
      continue;
    }
    if (!windowSlotInside(tile.firstVertex, count, windowVertices.size())) {
      qWarning().noquote() << QStringLiteral(
                                  "Ignoring stale globe terrain mesh result outside the current vertex "
                                  "window: request=%1 first=%2 count=%3 window=%4")
                                  .arg(result.requestId)
                                  .arg(tile.firstVertex)
                                  .arg(count)
                                  .arg(qint64(windowVertices.size()));
      continue;
    }
    copyIntoWindowSlot(windowVertices, tile.firstVertex, result.vertices);
    const bool exact = result.ancestorZoom < 0;
    tile.exactTerrainApplied = exact;
    tile.missingNeighbours = exact ? result.missingNeighbours : 0;
    tile.ancestorZoom = result.ancestorZoom;
    tile.terrainMeshApplied = true;
    updateTerrainRayBounds(&tile);
    if (patches != nullptr) {
      patches->push_back({tile.firstVertex, count});
    }
    applied = true;
  }
  if (applied && wireframeVisible_) {
    rebuildWireframeVertices();
  }
  return applied;
}

const MapTerrainTile* MapGlobeSurfacePreparation::cachedAncestorTerrainTile(const MapGlobeSurfaceTile& tile,
                                                                            int aboveZoom) const {
  if (terrainRepository_ == nullptr || tile.terrainZoom < 0 || tile.terrainZoom > tile.zoom) {
    return nullptr;
  }
  const MapTerrainTileAddress own = windowTerrainAddress(tile);
  for (int level = tile.terrainZoom - 1; level >= terrainLevels_.minimumZoom && level > aboveZoom; --level) {
    const int shift = own.z - level;
    const MapTerrainTile* ancestor =
        terrainRepository_->tile(terrainLevels_.dataset, level, own.x >> shift, own.y >> shift);
    if (windowTerrainTileUsable(ancestor)) {
      return ancestor;
    }
  }
  return nullptr;
}

MapTerrainMeshRequest MapGlobeSurfacePreparation::terrainMeshRequest(const MapGlobeSurfaceTile& tile,
                                                                     const MapTerrainTile& terrain) const {
  MapTerrainMeshRequest request;
  request.terrainKey = tile.terrainKey;
  request.tile = terrain;
  request.hasFullGrid = terrain.elevations.size() == MapTerrainTile::kSampleCount;
  request.x = tile.x;
  request.terrainX = tile.keyX;
  request.y = tile.y;
  request.zoom = tile.zoom;
  request.terrainZoom = tile.terrainZoom;
  request.verticalExaggeration = exaggeration();
  request.renderOrigin[0] = renderOrigin.x;
  request.renderOrigin[1] = renderOrigin.y;
  request.renderOrigin[2] = renderOrigin.z;
  const int z = terrain.address.z;
  if (terrainRepository_ == nullptr || !request.hasFullGrid || z != tile.terrainZoom || z < 0 || z > 30) {
    return request;
  }
  const std::uint64_t count = std::uint64_t(1) << z;
  const std::uint64_t x = terrain.address.x;
  const std::uint64_t y = terrain.address.y;
  auto neighbour = [&](std::uint64_t nx, std::uint64_t ny, MapTerrainTile* into) {
    const MapTerrainTile* found =
        terrainRepository_->tile(terrainLevels_.dataset, z, std::uint32_t(nx), std::uint32_t(ny));
    if (found != nullptr && found->elevations.size() == MapTerrainTile::kSampleCount &&
        found->verticalDatum == terrain.verticalDatum) {
      *into = *found;
    }
  };
  if (y < count) {
    neighbour((x + count - 1) % count, y, &request.westTile);
    neighbour((x + 1) % count, y, &request.eastTile);
  }
  if (y >= 1) {
    neighbour(x, y - 1, &request.northTile);
  }
  if (y + 1 < count) {
    neighbour(x, y + 1, &request.southTile);
  }
  return request;
}

void MapGlobeSurfacePreparation::notifyTerrainTileAvailable(const QString& terrainKey) {
  if (terrainKey.isEmpty()) {
    return;
  }
  const MapTerrainTile* loaded =
      terrainRepository_ != nullptr ? terrainRepository_->tile(terrainKey) : nullptr;
  for (MapGlobeSurfaceTile& tile : windowTiles) {
    if (tile.terrainKey == terrainKey) {
      tile.meshRequestId = 0;
      tile.exactTerrainApplied = false;
      continue;
    }
    if (loaded == nullptr || !tile.exactTerrainApplied || tile.missingNeighbours == 0 ||
        tile.terrainZoom != loaded->address.z || tile.terrainZoom < 0 || tile.terrainZoom > 30) {
      continue;
    }
    const MapTerrainTileAddress own = windowTerrainAddress(tile);
    const std::uint64_t count = std::uint64_t(1) << tile.terrainZoom;
    const std::uint64_t lx = loaded->address.x;
    const std::uint64_t ly = loaded->address.y;
    std::int32_t bit = 0;
    if (ly == own.y && lx == (own.x + count - 1) % count) {
      bit = kMapTerrainMissingWest;
    } else if (ly == own.y && lx == (own.x + 1) % count) {
      bit = kMapTerrainMissingEast;
    } else if (lx == own.x && own.y >= 1 && ly == own.y - 1) {
      bit = kMapTerrainMissingNorth;
    } else if (lx == own.x && ly == std::uint64_t(own.y) + 1) {
      bit = kMapTerrainMissingSouth;
    }
    if ((tile.missingNeighbours & bit) != 0) {
      tile.meshRequestId = 0;
      tile.exactTerrainApplied = false;
    }
  }
}

void MapGlobeSurfacePreparation::invalidateTerrain() {
  for (MapGlobeSurfaceTile& tile : windowTiles) {
    if (!tile.terrainKey.isEmpty()) {
      tile.meshRequestId = 0;
      tile.exactTerrainApplied = false;
      tile.ancestorZoom = -1;
    }
  }
}

void MapGlobeSurfacePreparation::invalidateTerrainView() {
  windowDirty_ = true;
  scene_.clearVisibilityHistory();
}

bool MapGlobeSurfacePreparation::requestTerrainForCurrentView(const QSize& viewport) {
  if (model_ == nullptr || terrainRepository_ == nullptr || viewport.width() < 0 || viewport.height() < 0) {
    return false;
  }
  refreshTerrainLevels();
  rebuildWindow(scene_.selectVisibleLeaves(*model_, viewport, terrainRepository_, terrainLevels_));
  requestMissingTerrainTiles();
  return true;
}

bool MapGlobeSurfacePreparation::hasPendingTerrainMeshes() const {
  return std::any_of(windowTiles.begin(), windowTiles.end(),
                     [](const MapGlobeSurfaceTile& tile) { return tile.meshRequestId != 0; });
}

void MapGlobeSurfacePreparation::terrainMeshProgress(int* ready, int* total, bool* pending) const {
  int readyCount = 0;
  int totalCount = 0;
  bool anyPending = false;
  for (const MapGlobeSurfaceTile& tile : windowTiles) {
    if (tile.terrainKey.isEmpty()) {
      continue;
    }
    if (tile.exactTerrainApplied) {
      ++readyCount;
      ++totalCount;
    } else if (tile.meshRequestId != 0) {
      ++totalCount;
      anyPending = true;
    }
  }
  if (ready != nullptr) {
    *ready = readyCount;
  }
  if (total != nullptr) {
    *total = totalCount;
  }
  if (pending != nullptr) {
    *pending = anyPending;
  }
}

// --- Polar caps and wireframe -----------------------------------------------------------------

bool MapGlobeSurfacePreparation::ensureCapsBuilt() {
  if (capsBuilt_) {
    return false;
  }
  capVertices_.clear();
  capIndices_.clear();
  capTiles_.clear();
  buildPolarCap(true);
  buildPolarCap(false);
  capsBuilt_ = true;
  if (wireframeVisible_) {
    rebuildWireframeVertices();
  }
  return true;
}

void MapGlobeSurfacePreparation::buildPolarCap(bool north) {
  const double s = north ? 1.0 : -1.0;
  const std::uint32_t c = std::uint32_t(capVertices_.size());
  MapGlobeSurfaceTile cap;
  cap.windowIndex = std::int32_t(capTiles_.size());
  cap.polarCap = true;
  cap.firstVertex = std::int32_t(c);
  cap.firstIndex = std::int32_t(capIndices_.size());
  cap.terrainZoom = -1;
  cap.terrainGridSegments = 1;
  cap.ancestorZoom = -1;
  cap.gridSegments = 0;
  capVertices_.push_back(makeTileVertex(0.0, 90.0 * s, 0.5f, 0.5f));
  for (int k = 0; k <= kCapRingSegments; ++k) {
    capVertices_.push_back(
        makeTileVertex(double(k) * 360.0 / kCapRingSegments - 180.0, kCapLatitudeDeg * s, 0.5f, 0.5f));
  }
  // The south cap winds the other way round the ring, so both face away from the earth.
  for (std::uint32_t k = 1; k <= std::uint32_t(kCapRingSegments); ++k) {
    if (north) {
      capIndices_.insert(capIndices_.end(), {c, c + k, c + k + 1});
    } else {
      capIndices_.insert(capIndices_.end(), {c, c + k + 1, c + k});
    }
  }
  cap.vertexCount = std::int32_t(capVertices_.size() - c);
  cap.indexCount = std::int32_t(capIndices_.size()) - cap.firstIndex;
  capTiles_.push_back(std::move(cap));
}

void MapGlobeSurfacePreparation::rebuildWireframeVertices() {
  wireframeVertices_.clear();
  std::size_t reserve = capIndices_.size();
  for (const MapGlobeSurfaceTile& tile : windowTiles) {
    const std::size_t n = std::size_t(std::max(tile.gridSegments, 0));
    reserve += 6 * n * n;
  }
  wireframeVertices_.reserve(2 * reserve);
  auto addTriangle = [this](const MapGlobeSurfaceVertex& a, const MapGlobeSurfaceVertex& b,
                            const MapGlobeSurfaceVertex& c) {
    wireframeVertices_.insert(wireframeVertices_.end(),
                              {wireframePoint(a), wireframePoint(b), wireframePoint(b), wireframePoint(c),
                               wireframePoint(c), wireframePoint(a)});
  };
  for (const MapGlobeSurfaceTile& tile : windowTiles) {
    const int n = tile.gridSegments;
    if (n <= 0) {
      continue;
    }
    const std::vector<std::uint16_t>& indices = mapGlobeTileIndices(n);
    if (indices.empty() || std::size_t(tile.indexCount) != indices.size() || tile.firstVertex < 0) {
      continue;
    }
    const std::size_t first = std::size_t(tile.firstVertex);
    const std::size_t gridIndices = std::size_t(6 * n * n);
    for (std::size_t i = 0; i + 2 < gridIndices; i += 3) {
      const std::size_t a = first + indices[i];
      const std::size_t b = first + indices[i + 1];
      const std::size_t c = first + indices[i + 2];
      if (a < windowVertices.size() && b < windowVertices.size() && c < windowVertices.size()) {
        addTriangle(windowVertices[a], windowVertices[b], windowVertices[c]);
      }
    }
  }
  if (capIndices_.size() > 2) {
    for (std::size_t i = 0; i + 2 < capIndices_.size(); i += 3) {
      const std::size_t a = capIndices_[i];
      const std::size_t b = capIndices_[i + 1];
      const std::size_t c = capIndices_[i + 2];
      if (a < capVertices_.size() && b < capVertices_.size() && c < capVertices_.size()) {
        addTriangle(capVertices_[a], capVertices_[b], capVertices_[c]);
      }
    }
  }
}

bool MapGlobeSurfacePreparation::setWireframeVisible(bool visible) {
  if (visible == wireframeVisible_) {
    return false;
  }
  wireframeVisible_ = visible;
  if (visible) {
    rebuildWireframeVertices();
  }
  return true;
}

}  // namespace velto::map
