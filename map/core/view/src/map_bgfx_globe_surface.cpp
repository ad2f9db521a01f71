/*
 * Draws the globe's ground: sky, polar caps, a window of terrain tiles with imagery and heat map,
 * and an optional wireframe. Each frame first prepares the CPU geometry, uploads what changed and
 * picks a texture for each tile, and only then draws. Entry i of tileImagery belongs to entry i of
 * the preparation's windowTiles, so the two lists must be filled in the same frame. Work that does
 * not fit into a frame sets pending in the result, which tells the caller that another frame is
 * needed.
 */
#include <velto/map/map_bgfx_2d_imagery_gpu.h>
#include <velto/map/map_bgfx_globe_surface.h>
#include <velto/map/map_model.h>
#include <velto/map/map_render_diagnostics.h>
#include <velto/map/map_terrain_repository.h>
#include <velto/map/map_tile_repository.h>
#include <velto/map/velto_bgfx_embedded_shaders.h>

#include <QtDebug>

#include <algorithm>
#include <cmath>
#include <utility>

namespace velto::map {

namespace {

// The layout built in initialize must add up to this size: 12 bytes of position, 8 of texture
// coordinates and 4 of packed normal make 24.
constexpr std::uint64_t kGlobeSurfaceStride = sizeof(MapGlobeSurfaceVertex);
constexpr std::uint64_t kGlobeWireframeStride = sizeof(MapGlobeSurfaceWireframeVertex);

// The tile's share (i levels up) of ancestor rect u0, v0, u1, v1, as offset and scale.
std::array<float, 4> globeAncestorShare(const float rect[4], int x, int y, int levels) {
  // With levels = 1, x = 5 and y = 2, the low bits are 1 and 0, so the tile is the second half
  // across and the first half down. For the rect 0, 0, 0.5, 0.5 that gives offset 0.25, 0 and
  // scale 0.25, 0.25. With levels = 0 the mask is 0 and the whole rect comes back as offset and
  // scale.
  const double span = std::ldexp(1.0, levels);
  const std::int64_t mask = (std::int64_t{1} << levels) - 1;
  const double fx0 = double(std::int64_t{x} & mask) / span, fx1 = double((std::int64_t{x} & mask) + 1) / span;
  const double fy0 = double(std::int64_t{y} & mask) / span, fy1 = double((std::int64_t{y} & mask) + 1) / span;
  const double du = double(rect[2]) - rect[0], dv = double(rect[3]) - rect[1];
  return {float(rect[0] + fx0 * du), float(rect[1] + fy0 * dv), float((fx1 - fx0) * du),
          float((fy1 - fy0) * dv)};
}

// A zero vector is returned as it is, which avoids dividing by zero, and a vector already within
// 1e-5 of unit length is left unrounded.
QVector3D globeNormalizedOrZero(const QVector3D& v) {
  const float length = v.length();
  if (length == 0.0f || std::abs(length - 1.0f) <= 1e-5f) {
    return v;
  }
  return v / length;
}

MapBgfxGlobeTerrainGpu::Frame terrainFrame(const QMatrix4x4& projection,
                                           const GeoWgs84Ellipsoid::EcefPositionD& origin,
                                           const MapBgfxGlobeSurface::FrameInputs& inputs,
                                           bool hillshadeVisible) {
  MapBgfxGlobeTerrainGpu::Frame frame;
  // QMatrix4x4 stores its values column by column, and they are copied in that order.
  std::copy(projection.constData(), projection.constData() + 16, frame.viewProjection);
  frame.background[0] = float(inputs.background.redF());
  frame.background[1] = float(inputs.background.greenF());
  frame.background[2] = float(inputs.background.blueF());
  frame.background[3] = float(std::clamp(inputs.backgroundOpacity, 0.0, 1.0));
  // clamp lets NaN through, because every comparison with NaN is false, so it is caught separately
  // and treated as fully transparent.
  if (std::isnan(inputs.backgroundOpacity)) {
    frame.background[3] = 0.0f;
  }
  frame.origin[0] = float(origin.x);
  frame.origin[1] = float(origin.y);
  frame.origin[2] = float(origin.z);
  // The direction has unit length: 0.25 + 0.25 + 0.5 = 1.
  frame.light[0] = -0.5f;
  frame.light[1] = 0.5f;
  frame.light[2] = 0.70710677f;
  // A strength of zero switches the hillshade off without a second shader program.
  frame.shading[0] = hillshadeVisible ? 0.8f : 0.0f;
  frame.shading[1] = 0.70710677f;
  return frame;
}

}  // namespace

// The model pointer is stored as given and also handed to the preparation; the surface does not
// delete it, so the model has to outlive it.
MapBgfxGlobeSurface::MapBgfxGlobeSurface(MapModel* model_) : model(model_), preparation(model_) {}

// Only the terrain programs decide the result. Heat map and sky may fail with a warning, and the
// globe is then drawn without them.
bool MapBgfxGlobeSurface::initialize() {
  surfaceLayout.begin()
      .add(bgfx::Attrib::Position, 3, bgfx::AttribType::Float)
      .add(bgfx::Attrib::TexCoord0, 2, bgfx::AttribType::Float)
      .add(bgfx::Attrib::Normal, 4, bgfx::AttribType::Uint8, true)
      .end();
  if (surfaceLayout.getStride() != kGlobeSurfaceStride) {
    qWarning() << "bgfx globe surface: vertex layout does not match MapGlobeSurfaceVertex";
  }
  wireframeLayout.begin().add(bgfx::Attrib::Position, 3, bgfx::AttribType::Float).end();
  const MapBgfxGlobeProgramLoader loader =
      programLoader ? programLoader : MapBgfxGlobeProgramLoader(&MapBgfxBackend::loadProgram);
  terrainGpu.initialize(loader, kGlobeMissingTileColor, kGlobePolarCapColor);
  // Fresh pages hold nothing a cell could still show.
  heatmapCells.release();
  if (!heatmapGpu.initialize(loader)) {
    qWarning() << "bgfx globe heatmap unavailable";
  }
  if (!skyGpu.initialize(loader)) {
    qWarning() << "bgfx globe sky unavailable";
  }
  // Everything is marked for upload and the per-tile textures are forgotten, since handles kept
  // from before may no longer exist.
  windowDirty = capsDirty = wireframeDirty = true;
  tileImagery.clear();
  if (terrainGpu.ready()) {
    return true;
  }
  qWarning() << "bgfx globe surface unavailable: programs" << false;
  release();
  return false;
}

void MapBgfxGlobeSurface::release() {
  skyGpu.release();
  releaseHeatmap();
  bufferPool.release();
  indexPool.release();
  terrainGpu.release();
  tileImagery.clear();
}

// Drops the geometry buffers only; programs, heat map and sky stay loaded.
void MapBgfxGlobeSurface::destroyBuffers() {
  bufferPool.release();
  indexPool.release();
}

// The dirty flag is cleared only after a successful upload, so a failed one is tried again in the
// next frame. Caps and wireframe follow the same rule.
bool MapBgfxGlobeSurface::uploadWindowGeometry() {
  const auto& vertices = preparation.windowVertices;
  if (!bufferPool.uploadWindow(surfaceLayout, vertices.data(), vertices.size(), kGlobeSurfaceStride)) {
    return false;
  }
  windowDirty = false;
  return true;
}

// Chooses between sending the whole window and sending just the changed vertex ranges. The patches
// hold ranges, not data: the vertices are always read from the preparation's current window, so a
// full upload makes every waiting patch unnecessary.
void MapBgfxGlobeSurface::uploadWindowChanges(std::vector<MapGlobeSurfaceVertexPatch> patches) {
  // The filter may change the list in place, and it runs before the choice between full and
  // partial upload.
  if (windowPatchFilter) {
    windowPatchFilter(&patches);
  }
  if (windowDirty) {
    if (uploadWindowGeometry()) {
      ++windowFullUploads;
    }
    return;
  }
  if (!bgfx::isValid(bufferPool.windowBuffer)) {
    return;  // nothing to patch yet; the first upload carries these vertices
  }
  const auto& vertices = preparation.windowVertices;
  for (const MapGlobeSurfaceVertexPatch& patch : patches) {
    // Negative values are refused before the cast, as -1 would turn into a huge unsigned offset.
    if (patch.firstVertex < 0 || patch.vertexCount < 0 ||
        !bufferPool.patchWindow(vertices.data(), vertices.size(), std::uint64_t(patch.firstVertex),
                                std::uint64_t(patch.vertexCount), kGlobeSurfaceStride)) {
      // A patch that cannot apply is replaced by the whole window; the rest are in it.
      windowDirty = true;
      if (uploadWindowGeometry()) {
        ++windowFullUploads;
      }
      return;
    }
    ++windowPatchUploads;
  }
}

bool MapBgfxGlobeSurface::uploadCapGeometry() {
  const auto& vertices = preparation.capVertices();
  const auto& indices = preparation.capIndices();
  if (!bufferPool.uploadCaps(surfaceLayout, vertices.data(), vertices.size(), kGlobeSurfaceStride,
                             indices.data(), indices.size())) {
    return false;
  }
  capsDirty = false;
  return true;
}

bool MapBgfxGlobeSurface::uploadWireframe() {
  const auto& vertices = preparation.wireframeVertices();
  if (!bufferPool.uploadWireframe(wireframeLayout, vertices.data(), vertices.size(), kGlobeWireframeStride)) {
    return false;
  }
  wireframeDirty = false;
  return true;
}

// Returns an empty result, without touching the preparation, when the terrain programs, the model
// or a sensible viewport are missing. The drawing order is sky, caps, tiles, wireframe.
MapBgfxGlobeSurface::FrameResult MapBgfxGlobeSurface::render(bgfx::ViewId view, const MapGlobeCamera& camera,
                                                             MapBgfx2dImageryGpu* imageryGpu,
                                                             const FrameInputs& inputs) {
  FrameResult result;
  if (!terrainGpu.ready() || model == nullptr || inputs.viewportSize.width() < 0 ||
      inputs.viewportSize.height() < 0) {
    return result;
  }
  const GeoWgs84Ellipsoid::EcefPositionD origin = camera.renderOriginEcef();
  // Has to come before any drawing, as it moves the geometry to this frame's render origin and
  // fills the buffers and tile textures used below.
  prepareSurface(origin, imageryGpu, inputs, result);

  MapGlobeCameraBasis basis;
  QMatrix4x4 projection = camera.viewProjectionMatrix(&basis);
  const bgfx::Caps* caps = bgfx::getCaps();
  if (caps != nullptr && !caps->homogeneousDepth) {
    // Clip depth 0..1: z' = (z + w) / 2.
    projection.setRow(2, (projection.row(2) + projection.row(3)) * 0.5f);
  }
  // NaN would pass through clamp, so it becomes 0 here.
  const double heatmapOpacity =
      std::isnan(inputs.heatmapOpacity) ? 0.0 : std::clamp(inputs.heatmapOpacity, 0.0, 1.0);
  const std::array<float, 4> heatmapStyle = {float(heatmapOpacity), 0.0f, 0.0f, 0.0f};
  heatmapGpu.orderViews(view, heatmapBakeViewBase);

  const MapBgfxGlobeTerrainGpu::Frame frame = terrainFrame(projection, origin, inputs, hillshadeVisible);

  if (mapVisible) {
    if (skyGpu.ready()) {
      drawSky(view, basis, origin, inputs.viewportSize);
    }
    for (const MapGlobeSurfaceTile& cap : preparation.capTiles()) {
      if (cap.indexCount > 0) {
        terrainGpu.drawCap(view, bufferPool.capVertexBuffer, bufferPool.capIndexBuffer,
                           std::uint32_t(cap.firstIndex), std::uint32_t(cap.indexCount), frame);
      }
    }
    drawWindowTiles(view, frame, heatmapStyle, result);
  }
  // Outside the mapVisible block on purpose of control flow: the wireframe can be drawn while the
  // map itself is hidden.
  if (preparation.wireframeVisible() && !preparation.wireframeVertices().empty()) {
    terrainGpu.drawWireframe(view, bufferPool.wireframeBuffer,
                             std::uint32_t(preparation.wireframeVertices().size()), frame);
  }
  result.pending = result.pending || preparation.hasPendingTerrainMeshes();
  return result;
}

// Brings the surface up to the frame: the render origin, the caps, the visible window and its
// terrain meshes, and the uploads, imagery and heat map they need.
void MapBgfxGlobeSurface::prepareSurface(const GeoWgs84Ellipsoid::EcefPositionD& origin,
                                         MapBgfx2dImageryGpu* imageryGpu, const FrameInputs& inputs,
                                         FrameResult& result) {
  // Vertices are placed relative to the render origin, so a new origin makes caps and wireframe
  // stale. The window reports its own need for an upload through takeWindowVertexUploads below.
  if (preparation.setRenderOriginEcef(origin)) {
    ++terrainRevision;
    capsDirty = wireframeDirty = true;
  }
  if (preparation.ensureCapsBuilt()) {
    capsDirty = wireframeDirty = true;
  }
  if (preparation.prepareVisibleWindow(inputs.viewportSize)) {
    ++terrainRevision;
    wireframeDirty = true;
    // A new window holds other tiles, so their imagery has to be asked for again.
    imageryRequested = false;
  }
  std::vector<MapGlobeSurfaceVertexPatch> patches;
  bool fullUpload = false;
  preparation.takeWindowVertexUploads(&patches, &fullUpload);
  if (fullUpload) {
    windowDirty = true;
  }
  std::vector<MapGlobeSurfaceVertexPatch> applied;
  // Finished meshes are applied before the upload, and their ranges join the ones already taken,
  // so one call sends both and the buffer matches the final vertices of this frame.
  if (preparation.applyReadyTerrainMeshes(&applied)) {
    patches.insert(patches.end(), applied.begin(), applied.end());
    ++terrainRevision;
    wireframeDirty = true;
  }
  // Requests and mesh jobs are started after the finished ones were applied; what they produce is
  // picked up by the applyReadyTerrainMeshes call of a later frame.
  preparation.requestMissingTerrainTiles();
  preparation.scheduleReadyTerrainMeshes();

  uploadWindowChanges(std::move(patches));
  if (capsDirty) {
    uploadCapGeometry();
  }
  // While the wireframe is hidden the flag just stays set, and the upload waits until it is shown.
  if (preparation.wireframeVisible() && wireframeDirty) {
    uploadWireframe();
  }
  // A hidden map costs no tile requests, texture uploads or heat map work.
  if (mapVisible) {
    requestImagery();
    resolveImagery(imageryGpu, &result, inputs.imageryUploadBudget);
    resolveHeatmap(inputs.heatmapOpacity, &result);
  }
}

// The window's tiles, each with its imagery and heat map cell.
void MapBgfxGlobeSurface::drawWindowTiles(bgfx::ViewId view, const MapBgfxGlobeTerrainGpu::Frame& frame,
                                          const std::array<float, 4>& heatmapStyle, FrameResult& result) {
  if (!bgfx::isValid(bufferPool.windowBuffer)) {
    return;
  }
  const auto& tiles = preparation.windowTiles;
  // Both sizes limit the loop, because tileImagery is empty after a release and is sized again
  // only by resolveImagery.
  for (std::size_t i = 0; i < tiles.size() && i < tileImagery.size(); ++i) {
    const MapGlobeSurfaceTile& tile = tiles[i];
    if (tile.indexCount <= 0 || tile.vertexCount <= 0 || tile.firstVertex < 0) {
      continue;
    }
    // Index buffers are looked up by grid density alone, so tiles of equal density can use the
    // same one; firstVertex tells the draw where the tile's vertices start.
    const bgfx::IndexBufferHandle indices = indexPool.get(tile.gridSegments);
    if (!bgfx::isValid(indices)) {
      continue;
    }
    const TileImagery& imagery = tileImagery[i];
    MapBgfxGlobeTerrainGpu::Heatmap heatmap;
    if (imagery.heatmapPage >= 0) {
      heatmap = heatmapGpu.composite(imagery.heatmapPage, imagery.heatmapRect.data(), heatmapStyle.data());
    }
    // Without a heat map page, or without a valid program for it, the tile gets a null heat map
    // and is drawn with imagery only.
    if (terrainGpu.drawTile(view, bufferPool.windowBuffer, std::uint32_t(tile.firstVertex),
                            std::uint32_t(tile.vertexCount), indices, imagery.texture,
                            imagery.imageryRect.data(), frame,
                            bgfx::isValid(heatmap.program) ? &heatmap : nullptr)) {
      ++result.tilesDrawn;
    }
  }
}

// Builds the view ray vectors and the eye's position above the ellipsoid for the sky shader. If
// the eye cannot be turned into geodetic coordinates, no sky is drawn.
bool MapBgfxGlobeSurface::drawSky(bgfx::ViewId view, const MapGlobeCameraBasis& basis,
                                  const GeoWgs84Ellipsoid::EcefPositionD& renderOrigin,
                                  const QSize& viewportSize) {
  // The sum is made in double: near 6.4 million metres a float moves in steps of half a metre.
  GeoWgs84Ellipsoid::EcefPositionD eye = renderOrigin;
  eye.x += double(basis.eye.x());
  eye.y += double(basis.eye.y());
  eye.z += double(basis.eye.z());
  double longitude = 0.0, latitude = 0.0, height = 0.0;
  if (!GeoWgs84Ellipsoid::ecefToGeodetic(eye, &longitude, &latitude, &height)) {
    return false;
  }
  const QVector3D right = globeNormalizedOrZero(basis.right);
  const QVector3D up = globeNormalizedOrZero(basis.up);
  // Up cross right points into the scene; the opposite order would look backwards.
  const QVector3D forward = globeNormalizedOrZero(QVector3D::crossProduct(basis.up, basis.right));
  const double fieldOfView = model != nullptr ? model->globeFieldOfViewDeg() : 45.0;
  // The field of view is vertical, so the aspect ratio widens only the right vector. With 45
  // degrees, t is about 0.414, and a 1600 x 800 viewport scales right by about 0.828.
  const double t = std::tan(fieldOfView * 0.5 * M_PI / 180.0);
  const double aspect =
      double(std::max(viewportSize.width(), 1)) / double(std::max(viewportSize.height(), 1));
  const double length = std::sqrt(eye.x * eye.x + eye.y * eye.y + eye.z * eye.z);
  MapBgfxGlobeSkyGpu::Frame frame;
  const auto put = [](float* out, const QVector3D& v, double scale) {
    out[0] = float(double(v.x()) * scale);
    out[1] = float(double(v.y()) * scale);
    out[2] = float(double(v.z()) * scale);
    out[3] = 0.0f;
  };
  put(frame.forward, forward, 1.0);
  put(frame.right, right, aspect * t);
  put(frame.up, up, t);
  frame.vertical[0] = float(eye.x / length);
  frame.vertical[1] = float(eye.y / length);
  frame.vertical[2] = float(eye.z / length);
  // Both values are in kilometres. With the eye 1000 m above the equator, the length is 6379137 m,
  // so the height is 1 and the remaining radius 6378.137.
  frame.params[0] = float(height / 1000.0);
  frame.params[1] = float((length - height) / 1000.0);
  return skyGpu.draw(view, frame);
}

// Asks the repository for the window's missing tiles once; the flag stops further requests until
// the window, provider, repository or visibility changes.
void MapBgfxGlobeSurface::requestImagery() {
  if (tileRepository == nullptr || imageryRequested || model == nullptr) {
    return;
  }
  const QString batchName = QStringLiteral("bgfx-globe|%1").arg(model->tileSourcePath(1));
  const std::uint64_t batch = tileRepository->beginTileRequestBatch(this, batchName);
  for (const MapGlobeSurfaceTile& tile : preparation.windowTiles) {
    const int z = tile.zoom;
    const int iz = model->imageryTileZoom(z);
    // Imagery can end at a coarser zoom than the terrain. If it is finer instead, the shift below
    // would be negative, so such a tile is passed over, as is a zoom without a source.
    if (z < iz || model->tileSourcePath(iz).isEmpty()) {
      continue;
    }
    const int shift = z - iz;
    // A tile at zoom 7 with x 85 and y 42 and imagery at zoom 5 shifts by 2 and asks for 21, 10.
    const int ax = tile.keyX >> shift, ay = tile.y >> shift;
    const QString key = model->tileCacheKey(ax, ay, iz);
    if (tileRepository->tile(key) != nullptr) {
      continue;
    }
    // The priority uses the window tile's own position and zoom, not the ancestor's, together with
    // the map centre.
    const std::int32_t rank =
        mapGlobeSurfaceTileRequestPriority(tile.keyX, tile.y, z, model->centerLon(), model->centerLat());
    tileRepository->requestTile(model->tileEndpoint(ax, ay, iz), key, ax, ay, rank, batch, true);
  }
  imageryRequested = true;
}

// Gives every window tile a texture in two passes. The first uses only what is already in the
// atlas, so each tile has something to show; the second uploads finer images from the repository
// until the budget is spent.
void MapBgfxGlobeSurface::resolveImagery(MapBgfx2dImageryGpu* imageryGpu, FrameResult* result,
                                         std::int32_t budget) {
  const auto& tiles = preparation.windowTiles;
  tileImagery.resize(tiles.size());
  struct Unresolved {
    std::size_t tileIndex;
    int levels;
  };
  std::vector<Unresolved> unresolved;
  const auto lookUp = [&](int z, int x, int y, bgfx::TextureHandle* texture, float rect[4]) {
    return imageryGpu != nullptr && imageryGpu->atlasRect(MapBgfx2dImagery::TileId{z, x, y}, *texture, rect);
  };
  for (std::size_t j = 0; j < tiles.size(); ++j) {
    const MapGlobeSurfaceTile& tile = tiles[j];
    TileImagery& entry = tileImagery[j];
    // Starting with the missing-tile texture and the full rect means a tile without any imagery
    // still draws.
    entry.texture = terrainGpu.missingTileTexture;
    entry.imageryRect = {0.0f, 0.0f, 1.0f, 1.0f};
    const int z = tile.zoom, x = tile.keyX, y = tile.y;
    bgfx::TextureHandle texture;
    float rect[4] = {};
    if (lookUp(z, x, y, &texture, rect)) {
      entry.texture = texture;
      entry.imageryRect = globeAncestorShare(rect, x, y, 0);
      continue;
    }
    // The number of levels the second pass may try, from the tile itself upwards. A hit two levels
    // up leaves levels 0 and 1 to improve; without a hit, z + 1 covers everything up to zoom 0.
    int found = z + 1;
    for (int i = 1; i <= z; ++i) {
      if (lookUp(z - i, x >> i, y >> i, &texture, rect)) {
        entry.texture = texture;
        entry.imageryRect = globeAncestorShare(rect, x, y, i);
        found = i;
        break;
      }
    }
    unresolved.push_back({j, found});
  }
  if (tileRepository == nullptr || model == nullptr || imageryGpu == nullptr) {
    return;
  }
  for (const Unresolved& u : unresolved) {
    const MapGlobeSurfaceTile& tile = tiles[u.tileIndex];
    TileImagery& entry = tileImagery[u.tileIndex];
    const int z = tile.zoom, x = tile.keyX, y = tile.y;
    for (int k = 0; k < u.levels; ++k) {
      const MapBgfx2dImagery::TileId candidate{z - k, x >> k, y >> k};
      bgfx::TextureHandle texture;
      float rect[4] = {};
      // Asked again because an earlier tile in this loop may just have uploaded the same ancestor,
      // which then costs no budget.
      if (imageryGpu->atlasRect(candidate, texture, rect)) {
        entry.texture = texture;
        entry.imageryRect = globeAncestorShare(rect, x, y, k);
        break;
      }
      const QString key = k == 0 ? tile.imageryKey : model->tileCacheKey(x >> k, y >> k, z - k);
      const QImage* image = tileRepository->tile(key);
      // Not loaded yet, so the next coarser level is tried; the finest image at hand wins.
      if (image == nullptr || image->isNull()) {
        continue;
      }
      // The tile keeps what the first pass found, and pending asks for another frame to go on.
      if (result->imageryUploads >= budget) {
        result->pending = true;
        break;
      }
      if (imageryGpu->uploadTexture(candidate, *image) && imageryGpu->atlasRect(candidate, texture, rect)) {
        ++result->imageryUploads;
        if (MapRenderDiagnostics::enabled()) {
          MapRenderDiagnostics::count(MapRenderDiagnostics::TileGlobeUpload);
        }
        entry.texture = texture;
        entry.imageryRect = globeAncestorShare(rect, x, y, k);
      }
      // One upload attempt per tile: if it fails, the first pass's choice stays and no coarser
      // image is tried.
      break;
    }
  }
}

// Maps the window's tiles to cells on heat map pages, bakes the cells that need it, and stores
// page and rect for the draw. Requests are added one per tile in window order, which is why the
// assignments can be read back by index.
void MapBgfxGlobeSurface::resolveHeatmap(double opacity, FrameResult* result) {
  const auto& tiles = preparation.windowTiles;
  QList<MapGlobeHeatmapTileRequest> requests;
  requests.reserve(qsizetype(tiles.size()));
  for (const MapGlobeSurfaceTile& tile : tiles) {
    // Uses tile.x, where the imagery lookups use tile.keyX.
    requests.append({tile.zoom, tile.x, tile.y, tile.polarCap});
  }
  std::vector<MapBgfxGlobeHeatmapGpu::BakeVertex> clears, stamps;
  const auto bake = [&](int page, const QList<MapGlobeHeatmapBakeVertex>& vertices) {
    // A batch holds the clearing quads of the cells it starts and stamps; cells do not overlap and
    // stamps are cut at their cell's border, so all clears may go before all stamps.
    clears.clear();
    stamps.clear();
    stamps.reserve(std::size_t(vertices.size()));
    for (const MapGlobeHeatmapBakeVertex& v : vertices) {
      const MapBgfxGlobeHeatmapGpu::BakeVertex out = {
          {v.corner.x(), v.corner.y()},
          {v.stamp.x(), v.stamp.y(), v.stamp.z(), v.stamp.w()},
          {v.colour.x(), v.colour.y(), v.colour.z(), v.colour.w()},
          {v.cellOrigin.x(), v.cellOrigin.y()}};
      (v.stamp.w() < 0.0f ? clears : stamps).push_back(out);
    }
    // Each page is baked in a view of its own, numbered upwards from the base, so the ids after
    // the base must stay free for the pages.
    const bgfx::ViewId bakeView = bgfx::ViewId(heatmapBakeViewBase + page);
    // With no cell to start, the stamps are added to what the page already holds.
    if (clears.empty()) {
      return heatmapGpu.bakeStamps(bakeView, page, stamps.data(), std::uint32_t(stamps.size()));
    }
    return heatmapGpu.bakePage(bakeView, page, clears.data(), std::uint32_t(clears.size()), stamps.data(),
                               std::uint32_t(stamps.size()));
  };
  QList<MapGlobeHeatmapTileAssignment> assignments;
  const MapGlobeHeatmapCells::Result cells = heatmapCells.resolve(
      heatmapScene, requests, opacity, heatmapGpu.ready(),
      [this](int page) { return heatmapGpu.ensurePage(page); }, bake, &assignments);
  for (std::size_t i = 0; i < tileImagery.size(); ++i) {
    TileImagery& entry = tileImagery[i];
    // Reset on every pass, because resize keeps old entries and a tile could otherwise show the
    // cell of the tile that held this index before.
    entry.heatmapPage = -1;
    if (qsizetype(i) < assignments.size() && assignments.at(qsizetype(i)).page >= 0) {
      const QVector4D& rect = assignments.at(qsizetype(i)).rect;
      entry.heatmapPage = assignments.at(qsizetype(i)).page;
      entry.heatmapRect = {rect.x(), rect.y(), rect.z(), rect.w()};
    }
  }
  result->heatmapCellsBaked += cells.cellsBaked;
  result->heatmapTiles += cells.tiles;
  result->pending = result->pending || cells.pending;
}

// Cells and pages go together: a cell that outlived its page would be taken as baked while its
// pixels are gone.
void MapBgfxGlobeSurface::releaseHeatmap() {
  heatmapCells.release();
  heatmapGpu.release();
}

bool MapBgfxGlobeSurface::setHeatmapOverlay(const QList<MapGlobeHeatmapMarker>& markers, double radiusM,
                                            double solidFraction) {
  return heatmapScene.setOverlay(markers, radiusM, solidFraction);
}

// The repository is not owned here. Clearing the flag makes the next visible frame request the
// window's tiles from the new one.
void MapBgfxGlobeSurface::setTileRepository(MapTileRepository* repository) {
  tileRepository = repository;
  imageryRequested = false;
}

void MapBgfxGlobeSurface::setTerrainRepository(MapTerrainTileSource* repository) {
  preparation.setTerrainRepository(repository);
}

void MapBgfxGlobeSurface::notifyTerrainTileAvailable(const QString& key) {
  preparation.notifyTerrainTileAvailable(key);
}

// The keys are renewed first, since resolveImagery looks up a tile's own image by its stored key.
void MapBgfxGlobeSurface::providerChanged() {
  preparation.refreshImageryKeys();
  imageryRequested = false;
}

void MapBgfxGlobeSurface::requestTerrainForCurrentView(const QSize& size) {
  if (preparation.requestTerrainForCurrentView(size)) {
    wireframeDirty = true;
    imageryRequested = false;
  }
}

void MapBgfxGlobeSurface::invalidateTerrainView() {
  preparation.invalidateTerrainView();
}

void MapBgfxGlobeSurface::invalidateTerrain() {
  preparation.invalidateTerrain();
}

void MapBgfxGlobeSurface::setWireframeVisible(bool visible) {
  if (preparation.setWireframeVisible(visible)) {
    wireframeDirty = true;
  }
}

void MapBgfxGlobeSurface::setMapVisible(bool visible) {
  if (visible == mapVisible) {
    return;
  }
  mapVisible = visible;
  // Window changes while hidden sent no requests, so showing the map asks for the current window
  // once more.
  if (visible) {
    imageryRequested = false;
  }
}

bool MapBgfxGlobeSurface::hasPendingTerrainMeshes() const {
  return preparation.hasPendingTerrainMeshes();
}

void MapBgfxGlobeSurface::terrainMeshProgress(int* done, int* total, bool* busy) const {
  preparation.terrainMeshProgress(done, total, busy);
}

}  // namespace velto::map
