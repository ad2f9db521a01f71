/*
 * Keeps a globe scene of links, nodes, icons, tanks and reservoirs in step with GPU buffers, draws
 * it, and answers hit tests against it. The intake brings the scene up to date and reports which
 * stream groups changed; those bits collect in dirtyStreams_ until render uploads them. Drawing
 * needs a successful initialize, while hit testing works from CPU vertices alone. Tank and
 * reservoir vertices carry a dirty flag of their own, because either path may be the first to need
 * them.
 */
#include <velto/map/map_bgfx_globe_network.h>
#include <velto/map/map_globe_render_frame.h>
#include <velto/map/map_image_conversion.h>
#include <velto/map/velto_bgfx_embedded_shaders.h>

#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace velto::map {

void MapBgfxGlobeNetwork::setTerrainElevationResolver(
    MapGlobeNetworkScene::TerrainElevationResolver resolver) {
  scene_.setTerrainElevationResolver(std::move(resolver));
}

void MapBgfxGlobeNetwork::setSurfaceHeightResolver(MapGlobeNetworkScene::SurfaceHeightResolver resolver) {
  scene_.setSurfaceHeightResolver(std::move(resolver));
}

// The converted copies are read only by initialize, so an image set afterwards shows up with the
// next initialize, not the next frame.
void MapBgfxGlobeNetwork::setModelImages(const QImage& tank, const QImage& reservoir) {
  tankImage_ = convertedImage(tank, QImage::Format_RGBA8888_Premultiplied);
  reservoirImage_ = convertedImage(reservoir, QImage::Format_RGBA8888_Premultiplied);
}

bool MapBgfxGlobeNetwork::initialize() {
  if (!layouts_.initialize({72, 52, 52, 40, 40})) {
    qWarning() << "bgfx globe network: vertex layouts do not match the scene's vertex structs";
    return false;
  }
  // An image no texture of this device can hold is refused on its own: the models then draw
  // untextured (white) rather than the whole network not at all.
  const bgfx::Caps* caps = bgfx::getCaps();
  // The cap of 65535 holds whatever the device reports, because the mip chain stores its sides as
  // 16-bit numbers and comes back empty above that.
  const int largest = caps != nullptr && caps->limits.maxTextureSize > 0
                          ? int(std::min<std::uint32_t>(caps->limits.maxTextureSize, 65535))
                          : 65535;
  const auto textureOf = [largest](const QImage& image, const char* name) {
    const bool tooLarge = !image.isNull() && (image.width() > largest || image.height() > largest);
    if (tooLarge) {
      qWarning().noquote()
          << QStringLiteral(
                 "bgfx globe network: the %1 model image of %2 x %3 pixels is larger than the "
                 "%4 pixels a texture side may have; the models are drawn without it")
                 .arg(QLatin1String(name))
                 .arg(image.width())
                 .arg(image.height())
                 .arg(largest);
    }
    if (image.isNull() || tooLarge) {
      // The resource pool refuses an empty mip chain and would fail as a whole, so a single white
      // pixel takes the image's place.
      QImage white(1, 1, QImage::Format_RGBA8888_Premultiplied);
      white.fill(Qt::white);
      return mapBgfxGlobeMipTexture(white);
    }
    return mapBgfxGlobeMipTexture(image);
  };
  // A loader set on this object wins over the backend's own.
  const MapBgfxGlobeProgramLoader loader =
      programLoader_ ? programLoader_ : MapBgfxGlobeProgramLoader(&MapBgfxBackend::loadProgram);
  if (!resources_.initialize(loader, textureOf(tankImage_, "tank"),
                             textureOf(reservoirImage_, "reservoir"))) {
    qWarning() << "bgfx globe network unavailable: shader programs, uniforms or model textures";
    release();
    return false;
  }
  // New programs say nothing about what the buffers hold, so the next render sends every stream
  // again.
  markDirty(kMapGlobeGroupAll);
  return true;
}

// The scene and the intake stay as they are. Marking everything dirty lets a later initialize and
// render refill the buffers without a change in the network.
void MapBgfxGlobeNetwork::release() {
  buffers_.release();
  resources_.release();
  iconOrderDirty_ = true;
  markDirty(kMapGlobeGroupAll);
}

// Bits outside the known groups are dropped, since a stray one would keep dirtyStreams_ non-zero
// and start an upload pass for nothing.
void MapBgfxGlobeNetwork::markDirty(quint32 groups) {
  dirtyStreams_ |= groups & kMapGlobeGroupAll;
  if (groups & kMapGlobeGroupIconsAndModels) {
    modelVerticesDirty_ = true;
  }
}

// Results are merged, not assigned: several synchronize calls may pass between two frames, and
// changes reported by an earlier one must still reach the upload.
void MapBgfxGlobeNetwork::absorb(const MapGlobeNetworkIntake::Result& result) {
  dirtyStreams_ |= result.dirtyGroups;
  modelVerticesDirty_ = modelVerticesDirty_ || result.modelVerticesDirty;
}

void MapBgfxGlobeNetwork::synchronize() {
  absorb(intake_.synchronize(scene_));
}

// Synchronizing first makes the x-ray geometry follow the current network. Only the underground
// group is marked, so the other streams are not sent again.
bool MapBgfxGlobeNetwork::refreshUndergroundXRay() {
  synchronize();
  const bool changed = scene_.refreshUndergroundXRayGeometry();
  if (changed) {
    dirtyStreams_ |= kMapGlobeGroupUnderground;
  }
  return changed;
}

// Clears only the CPU flag. If a hit test builds the vertices between frames, the icon and model
// bits in dirtyStreams_ stay set and the next render still uploads them.
void MapBgfxGlobeNetwork::ensureModelVertices() {
  if (!modelVerticesDirty_) {
    return;
  }
  mapGlobeBuildTankModelVertices(scene_.tankInstances(), &tankModelVertices_);
  mapGlobeBuildReservoirModelVertices(scene_.reservoirInstances(), &reservoirModelVertices_);
  modelVerticesDirty_ = false;
}

std::uint64_t MapBgfxGlobeNetwork::uploadStreams() {
  if (dirtyStreams_ & kMapGlobeGroupIconsAndModels) {
    // The order buffer holds indices into the icon vertices, so new icons make the old order
    // invalid even when the eye has not moved.
    iconOrderDirty_ = true;
    ensureModelVertices();
  }
  const QList<MapGlobeStreamUpload> uploads =
      mapGlobeStreamUploads(scene_, dirtyStreams_, tankModelVertices_, reservoirModelVertices_,
                            &undergroundJunctionVertices_, &junctionVertices_);
  std::uint64_t bytes = 0;
  for (const MapGlobeStreamUpload& upload : uploads) {
    const MapBgfxGlobeStream stream = mapBgfxGlobeStreamOf(upload.stream);
    const std::uint64_t stride = std::uint64_t(upload.stride);
    // For example, 720 bytes at a stride of 72 are 10 vertices. A zero stride counts as an empty
    // stream instead of dividing by zero.
    const std::uint64_t count = stride == 0 ? 0 : std::uint64_t(upload.bytes) / stride;
    const std::uint64_t sent =
        buffers_.upload(stream, layouts_.layoutFor(stream), upload.data, count, stride);
    // Zero bytes sent is normal for an empty stream; only a stream that had vertices is reported.
    if (sent == 0 && count != 0) {
      qWarning().noquote() << QStringLiteral("bgfx globe network: stream %1 of %2 bytes was refused")
                                  .arg(int(stream))
                                  .arg(upload.bytes);
    }
    bytes += sent;
  }
  dirtyStreams_ = 0;
  return bytes;
}

std::uint64_t MapBgfxGlobeNetwork::updateIconDrawOrder(const QVector3D& eye) {
  // The eye is compared exactly, so a still camera costs nothing and the smallest move sorts
  // again.
  if (!iconOrderDirty_ && eye.x() == lastIconEye_.x() && eye.y() == lastIconEye_.y() &&
      eye.z() == lastIconEye_.z()) {
    return 0;
  }
  lastIconEye_ = eye;
  iconOrderDirty_ = false;
  const QList<quint32> order = mapGlobeIconDrawOrder(scene_.iconVertices(), eye);
  // An empty order draws the icons in buffer order.
  return buffers_.uploadIconOrder(order.constData(), std::uint64_t(order.size()));
}

MapBgfxGlobeNetwork::FrameResult MapBgfxGlobeNetwork::render(bgfx::ViewId view, const MapGlobeCamera& camera,
                                                             const QSize& viewport,
                                                             bgfx::TextureHandle iconAtlas,
                                                             const MapBgfx2dStyleBinding& style) {
  FrameResult result;
  if (!ready() || !style.ready() || viewport.width() < 0 || viewport.height() < 0) {
    return result;
  }
  // Runs before the empty-scene return, so changes found in this frame stay recorded in
  // dirtyStreams_ even if nothing is drawn.
  absorb(intake_.prepareFrame(scene_, camera, viewport, terrainRevision_));
  if (!scene_.hasGeometry()) {
    return result;
  }
  if (dirtyStreams_ != 0) {
    result.uploadedBytes += uploadStreams();
  }
  const app::MapNetworkRenderSymbology& symbology = intake_.appliedSymbology();
  const MapGlobeRenderFrame frame = mapGlobeBuildRenderFrame(camera, scene_, symbology, viewport, viewport);
  QMatrix4x4 matrix = frame.viewProjection;
  // Scale and bias turn clip z/w into a 0..1 depth. With -1..1 clip space, 0.5 and 0.5 map -1 to 0
  // and 1 to 1; after the remap below, z/w is already 0..1 and passes unchanged as 1 and 0.
  float depthScale = 0.5f;
  float depthBias = 0.5f;
  const bgfx::Caps* caps = bgfx::getCaps();
  if (caps != nullptr && !caps->homogeneousDepth) {
    // 0..1 clip depth: z' = 0.5 z + 0.5 w.
    QMatrix4x4 remap;
    remap(2, 2) = 0.5f;
    remap(2, 3) = 0.5f;
    matrix = remap * matrix;
    depthScale = 1.0f;
    depthBias = 0.0f;
  }
  MapBgfxGlobeFrameUniforms uniforms;
  std::copy(matrix.constData(), matrix.constData() + 16, uniforms.viewProjection.begin());
  const bool linkPixels = frame.linkThicknessUnit == NetworkSymbologySizeUnit::Pixels;
  const bool nodePixels = frame.nodeSizeUnit == NetworkSymbologySizeUnit::Pixels;
  const bool iconPixels = frame.iconSizeUnit == NetworkSymbologySizeUnit::Pixels;
  // The sign carries the unit: positive is half a size in pixels, negative half a size in metres.
  // A link 6 pixels thick gives 3, one 4 metres thick gives -2.
  uniforms.viewport = {float(viewport.width()), float(viewport.height()),
                       linkPixels ? 0.5f * float(frame.linkThicknessPx) : -0.5f * float(frame.linkThicknessM),
                       nodePixels ? 0.5f * float(frame.nodeSizePx) : -0.5f * float(frame.nodeSizeM)};
  // The icon size uses the same sign rule but is passed whole, not halved: 24 pixels give 24, 10
  // metres give -10.
  uniforms.params = {float(frame.orbitDistanceM),
                     iconPixels ? float(frame.iconSizePx) : -float(frame.iconSizeM), depthScale, depthBias};
  uniforms.cameraRight = {frame.basis.right.x(), frame.basis.right.y(), frame.basis.right.z(), 0.0f};
  uniforms.cameraUp = {frame.basis.up.x(), frame.basis.up.y(), frame.basis.up.z(), 0.0f};
  uniforms.cameraEye = {frame.basis.eye.x(), frame.basis.eye.y(), frame.basis.eye.z(), 0.0f};
  // Must follow uploadStreams, which may have replaced the icon vertices the order is built from.
  result.uploadedBytes += updateIconDrawOrder(frame.basis.eye);

  MapBgfxGlobeGpuInput input;
  input.view = view;
  buffers_.populateInput(&input);
  resources_.populateInput(&input);
  input.iconTexture = iconAtlas;
  input.junctionsVisible = frame.junctionsVisible;
  const int mode = intake_.undergroundMode();
  // Translates the intake's mode to the draw pass's numbering: 0 becomes 1 (x-ray streams), 1
  // becomes 2 (neither extra pass), 2 becomes 0 (network drawn without depth test first). Other
  // values fall back to x-ray.
  input.undergroundDrawMode = mode == 0 ? 1 : mode == 1 ? 2 : mode == 2 ? 0 : 1;
  result.drawCalls += MapBgfxGlobeGpu::draw(input, uniforms, style);
  return result;
}

MapGlobeEntityHit MapBgfxGlobeNetwork::hitTest(const QPointF& point, const MapGlobeCamera& camera,
                                               const QSize& viewport) {
  // Picking may come before the first frame or between frames, so it synchronizes by itself and
  // does not ask for ready().
  synchronize();
  if (!scene_.hasGeometry() || viewport.width() < 0 || viewport.height() < 0 || !std::isfinite(point.x()) ||
      !std::isfinite(point.y())) {
    return {};
  }
  ensureModelVertices();
  MapGlobePickContext context;
  context.scene = &scene_;
  context.entityUuidByKey = &intake_.entityUuidByKey();
  context.hiddenUuids = &intake_.hiddenEntityUuids();
  context.junctionsVisible = intake_.appliedSymbology().nodesVisible;
  context.tankModelVertices = &tankModelVertices_;
  context.reservoirModelVertices = &reservoirModelVertices_;
  return mapGlobeNetworkHitTest(context, point, camera, viewport);
}

}  // namespace velto::map
