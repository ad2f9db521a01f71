/*
 * Uploads the chunks of a 2D network mesh to bgfx buffers and draws them each frame as heat map,
 * lines, chevrons, markers and icons, with two highlight layers that have meshes of their own. The
 * programs, uniforms and atlas come from initialize, the buffers from synchronize and
 * setHighlights, and draw only reads both. A chunk and its buffers are tied together by index
 * alone, so a mesh and its buffer list have to change together. Draw computes the visible chunks
 * once and hands them to the passes, while the heat map and highlights cull for themselves with
 * their own margins. Each draw call goes through submitChunk, which sets the camera relative to
 * that chunk.
 */
#include <velto/map/map_bgfx_2d_gpu.h>
#include <velto/map/map_image_conversion.h>
#include <velto/map/velto_bgfx_embedded_shaders.h>

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <vector>

namespace velto::map {
namespace {

using bgfx::Attrib;
using bgfx::AttribType;

// Keeps both atlas sides well within the 16-bit width and height that the texture creation takes.
constexpr int kMaxAtlasEdge = 8192;
constexpr std::uint64_t kBlendState = bgfx::state::WriteRgb | bgfx::state::WriteA | bgfx::state::Msaa;

// Resets the handle after destroying it, so a second release finds it invalid and does not destroy
// the same buffer twice.
void destroyIfValid(bgfx::VertexBufferHandle& handle) {
  if (bgfx::isValid(handle)) {
    bgfx::destroy(handle);
  }
  handle = {};
}
void destroyIfValid(bgfx::IndexBufferHandle& handle) {
  if (bgfx::isValid(handle)) {
    bgfx::destroy(handle);
  }
  handle = {};
}

// The count is widened to 64 bits before the multiplication, so a huge list cannot wrap round to a
// small size. The byte size must stay below 4 GiB: 2^30 indices of 4 bytes are exactly 2^32 bytes
// and are refused.
template <typename T>
bool uploadable(const QList<T>& list) {
  return !list.isEmpty() && static_cast<quint64>(list.size()) * sizeof(T) < (quint64(1) << 32);
}

// An empty or oversized list yields an invalid handle without any message; uploadMesh tells the
// two apart by looking at the list again. The size is added to `bytes` before the device has
// accepted the buffer, so the sum counts only once the whole upload has succeeded.
template <typename T>
bgfx::VertexBufferHandle vertexBuffer(const QList<T>& list, const bgfx::VertexLayout& layout,
                                      quint64& bytes) {
  if (!uploadable(list)) {
    return {};
  }
  const auto data = std::as_bytes(std::span(list.constData(), static_cast<std::size_t>(list.size())));
  bytes += data.size();
  return bgfx::createVertexBuffer(data, layout);
}

bgfx::IndexBufferHandle indexBuffer(const QList<quint32>& list, quint64& bytes) {
  if (!uploadable(list)) {
    return {};
  }
  const auto data = std::as_bytes(std::span(list.constData(), static_cast<std::size_t>(list.size())));
  bytes += data.size();
  // The indices are 32 bits wide; without this flag bgfx would read them as 16-bit values.
  return bgfx::createIndexBuffer(data, bgfx::buffer::Index32);
}

// Tests a chunk's bounds, in world units where the world is 1 wide, against the viewport grown by
// a margin in pixels. Dividing by worldSize turns pixels into world units: a viewport 1000 pixels
// wide with no margin and a worldSize of 4000 reaches 0.125 to either side of the centre.
struct Visibility {
  const MapBgfx2d::Camera& camera;
  bool visible(const MapBgfx2dMeshChunk& chunk, double margin) const {
    const double ws = camera.worldSize;
    // Written as a negation so that NaN is rejected along with zero and negative sizes, before the
    // divisions below.
    if (!(ws > 0.0)) {
      return false;
    }
    // Whole worlds to shift the chunk by so that it lies nearest the camera: with the centre at
    // 1.02 and an origin at 0.1, round(0.92) gives 1 and the chunk is tested at 1.1.
    // setCameraUniforms has to use the same shift, or the copy tested would not be the copy drawn.
    const double dx = std::round(camera.centerX - chunk.originX);
    const double halfX = (0.5 * camera.viewportWidth + margin) / ws;
    const double halfY = (0.5 * camera.viewportHeight + margin) / ws;
    return chunk.minX + dx <= camera.centerX + halfX && chunk.maxX + dx >= camera.centerX - halfX &&
           chunk.minY <= camera.centerY + halfY && chunk.maxY >= camera.centerY - halfY;
  }
};

// Vec4 uniforms always take four floats, so components a caller leaves out are sent as zero.
// Values narrow to float only here, after the callers' arithmetic in double.
void vec4(bgfx::UniformHandle uniform, double a, double b = 0.0, double c = 0.0, double d = 0.0) {
  const float value[4] = {static_cast<float>(a), static_cast<float>(b), static_cast<float>(c),
                          static_cast<float>(d)};
  bgfx::setUniform(uniform, value);
}

}  // namespace

// Builds the layouts locally, so it needs neither initialize nor any member. The strides come in
// the order node, line, icon, chevron: 24, 24, 32 and 40 bytes, from 6, 6, 8 and 10 floats. The
// attributes have to be kept equal to those in initialize.
std::array<std::uint16_t, 4> MapBgfx2dGpu::layoutStrides() {
  bgfx::VertexLayout node;
  node.begin().add(Attrib::Position, 2, AttribType::Float).add(Attrib::TexCoord0, 2, AttribType::Float);
  node.add(Attrib::TexCoord1, 2, AttribType::Float).end();
  bgfx::VertexLayout icon;
  icon.begin().add(Attrib::Position, 2, AttribType::Float).add(Attrib::TexCoord0, 2, AttribType::Float);
  icon.add(Attrib::TexCoord1, 2, AttribType::Float).add(Attrib::TexCoord2, 2, AttribType::Float).end();
  bgfx::VertexLayout chevron;
  chevron.begin().add(Attrib::Position, 2, AttribType::Float).add(Attrib::TexCoord0, 2, AttribType::Float);
  chevron.add(Attrib::TexCoord1, 2, AttribType::Float).add(Attrib::TexCoord2, 2, AttribType::Float);
  chevron.add(Attrib::TexCoord3, 2, AttribType::Float).end();
  return {node.getStride(), node.getStride(), icon.getStride(), chevron.getStride()};
}

// Stops at the first stage that fails and undoes nothing; release() destroys whatever had been
// made by then. The layouts are checked first because that needs no device resources.
bool MapBgfx2dGpu::initialize(const QImage& iconAtlas) {
  nodeLayout_.begin()
      .add(Attrib::Position, 2, AttribType::Float)
      .add(Attrib::TexCoord0, 2, AttribType::Float)
      .add(Attrib::TexCoord1, 2, AttribType::Float)
      .end();
  lineLayout_ = nodeLayout_;
  iconLayout_.begin()
      .add(Attrib::Position, 2, AttribType::Float)
      .add(Attrib::TexCoord0, 2, AttribType::Float)
      .add(Attrib::TexCoord1, 2, AttribType::Float)
      .add(Attrib::TexCoord2, 2, AttribType::Float)
      .end();
  chevronLayout_.begin()
      .add(Attrib::Position, 2, AttribType::Float)
      .add(Attrib::TexCoord0, 2, AttribType::Float)
      .add(Attrib::TexCoord1, 2, AttribType::Float)
      .add(Attrib::TexCoord2, 2, AttribType::Float)
      .add(Attrib::TexCoord3, 2, AttribType::Float)
      .end();
  // The mesh's arrays are uploaded as raw bytes, so a stride that differs from its struct would
  // shift every vertex after the first. Only the sizes are compared: swapping two fields of equal
  // size in a struct would pass unnoticed.
  if (nodeLayout_.getStride() != sizeof(MapBgfx2dGpuVertex) ||
      lineLayout_.getStride() != sizeof(MapBgfx2dLineVertex) ||
      iconLayout_.getStride() != sizeof(MapBgfx2dIconVertex) ||
      chevronLayout_.getStride() != sizeof(MapBgfx2dChevronVertex)) {
    qWarning() << "bgfx network: vertex layouts do not match the mesh's vertex structs";
    return false;
  }
  point_ = MapBgfxBackend::loadProgram("vs_network_2d", "fs_marker_2d");
  line_ = MapBgfxBackend::loadProgram("vs_line_2d", "fs_network_2d");
  icon_ = MapBgfxBackend::loadProgram("vs_icon_2d", "fs_icon_2d");
  flow_ = MapBgfxBackend::loadProgram("vs_flow_2d", "fs_flow_2d");
  // Shares its vertex shader with the point program, which is why the same node buffers can feed
  // both the heat map and the markers.
  heatmap_ = MapBgfxBackend::loadProgram("vs_network_2d", "fs_heatmap_2d");
  if (!bgfx::isValid(point_) || !bgfx::isValid(line_) || !bgfx::isValid(icon_) || !bgfx::isValid(flow_) ||
      !bgfx::isValid(heatmap_)) {
    qWarning() << "bgfx network programs: point" << bgfx::isValid(point_) << "line" << bgfx::isValid(line_)
               << "icon" << bgfx::isValid(icon_) << "flow" << bgfx::isValid(flow_) << "heatmap"
               << bgfx::isValid(heatmap_);
    return false;
  }
  cameraUniform_ = bgfx::createUniform("u_network_camera", bgfx::UniformType::Vec4);
  pixelUniform_ = bgfx::createUniform("u_network_pixel", bgfx::UniformType::Vec4);
  lineStyle_ = bgfx::createUniform("u_line_style", bgfx::UniformType::Vec4);
  markerStyle_ = bgfx::createUniform("u_marker_style", bgfx::UniformType::Vec4);
  iconStyle_ = bgfx::createUniform("u_icon_style", bgfx::UniformType::Vec4);
  flowStyle_ = bgfx::createUniform("u_flow_style", bgfx::UniformType::Vec4);
  flowLimits_ = bgfx::createUniform("u_flow_limits", bgfx::UniformType::Vec4);
  heatmapStyle_ = bgfx::createUniform("u_heatmap_style", bgfx::UniformType::Vec4);
  atlasSampler_ = bgfx::createUniform("s_icon_atlas", bgfx::UniformType::Sampler);
  for (const bgfx::UniformHandle uniform :
       {cameraUniform_, pixelUniform_, lineStyle_, markerStyle_, iconStyle_, flowStyle_, flowLimits_,
        heatmapStyle_, atlasSampler_}) {
    if (!bgfx::isValid(uniform)) {
      qWarning() << "bgfx rejected a network uniform";
      return false;
    }
  }
  if (!createIconAtlas(iconAtlas)) {
    qWarning() << "bgfx rejected the icon atlas texture" << iconAtlas.size();
    return false;
  }
  return true;
}

// Builds the full mip chain on the CPU and passes it in one block, since the texture is created
// with mips and bgfx expects every level down to 1x1, largest first. A 4x2 atlas has levels of
// 4x2, 2x1 and 1x1, that is 11 pixels or 44 bytes.
bool MapBgfx2dGpu::createIconAtlas(const QImage& image) {
  if (image.isNull() || image.width() > kMaxAtlasEdge || image.height() > kMaxAtlasEdge) {
    return false;
  }
  std::vector<std::byte> data;
  // Converted before halving, so every level is 4 bytes a pixel as appendRows assumes, and fully
  // transparent pixels carry no colour into the smaller levels.
  QImage level = convertedImage(image, QImage::Format_RGBA8888_Premultiplied);
  // Copies row by row, width * 4 bytes each, because a QImage scan line may be followed by padding
  // that must not end up in the texture data.
  const auto appendRows = [&data](const QImage& img) {
    for (int y = 0; y < img.height(); ++y) {
      const auto* row = reinterpret_cast<const std::byte*>(img.constScanLine(y));
      data.insert(data.end(), row, row + static_cast<std::size_t>(img.width()) * 4);
    }
  };
  appendRows(level);
  // Runs until both sides are 1, so a long narrow atlas still gets its last levels after one side
  // has already reached 1.
  while (level.width() > 1 || level.height() > 1) {
    level = halvedImage(level);
    appendRows(level);
  }
  atlas_ = bgfx::createTexture2D(
      static_cast<std::uint16_t>(image.width()), static_cast<std::uint16_t>(image.height()), true, 1,
      bgfx::TextureFormat::RGBA8, bgfx::sampler::UClamp | bgfx::sampler::VClamp, data);
  return bgfx::isValid(atlas_);
}

// Clearing the list drops the index counts together with the handles, so no pass can find a count
// whose buffer is gone.
void MapBgfx2dGpu::releaseBuffers(QList<ChunkBuffers>& buffers) {
  for (ChunkBuffers& chunk : buffers) {
    destroyIfValid(chunk.lineVertices);
    destroyIfValid(chunk.lineIndices);
    destroyIfValid(chunk.attachmentVertices);
    destroyIfValid(chunk.attachmentIndices);
    destroyIfValid(chunk.nodeVertices);
    destroyIfValid(chunk.iconVertices);
    destroyIfValid(chunk.chevronVertices);
    destroyIfValid(chunk.chevronIndices);
  }
  buffers.clear();
}

// Replaces `buffers` by one entry per chunk, in the mesh's order, which is what lets the passes
// use one index for both lists. The old buffers go first, so a failed upload does not bring them
// back. On failure it stops at the chunk concerned and returns false with a partial list, still
// owned by the caller.
bool MapBgfx2dGpu::uploadMesh(const MapBgfx2dMesh& mesh, QList<ChunkBuffers>& buffers, quint64& bytes) {
  releaseBuffers(buffers);
  buffers.reserve(mesh.chunks().size());
  bool complete = true;
  for (const MapBgfx2dMeshChunk& chunk : mesh.chunks()) {
    ChunkBuffers b;
    b.lineVertices = vertexBuffer(chunk.lineVertices, lineLayout_, bytes);
    b.lineIndices = indexBuffer(chunk.lineIndices, bytes);
    // The counts also serve as the passes' skip test: an empty list gives a count of 0 and an
    // invalid handle, and the pass never touches that handle.
    b.lineIndexCount = static_cast<quint32>(chunk.lineIndices.size());
    b.attachmentVertices = vertexBuffer(chunk.attachmentVertices, lineLayout_, bytes);
    b.attachmentIndices = indexBuffer(chunk.attachmentIndices, bytes);
    b.attachmentIndexCount = static_cast<quint32>(chunk.attachmentIndices.size());
    b.nodeVertices = vertexBuffer(chunk.nodeVertices, nodeLayout_, bytes);
    b.nodeVertexCount = static_cast<quint32>(chunk.nodeVertices.size());
    b.iconVertices = vertexBuffer(chunk.iconVertices, iconLayout_, bytes);
    b.iconVertexCount = static_cast<quint32>(chunk.iconVertices.size());
    b.chevronVertices = vertexBuffer(chunk.chevronVertices, chevronLayout_, bytes);
    b.chevronIndices = indexBuffer(chunk.chevronIndices, bytes);
    b.chevronIndexCount = static_cast<quint32>(chunk.chevronIndices.size());
    // Appended before the check, so that when one buffer of this chunk fails the others are still
    // in the list and can be released.
    buffers.append(b);
    // An invalid handle is normal for an empty list; it is a failure only when there was something
    // to upload.
    const auto missing = [](bool nonEmpty, bool valid) { return nonEmpty && !valid; };
    if (missing(!chunk.lineVertices.isEmpty(), bgfx::isValid(b.lineVertices)) ||
        missing(!chunk.lineIndices.isEmpty(), bgfx::isValid(b.lineIndices)) ||
        missing(!chunk.attachmentVertices.isEmpty(), bgfx::isValid(b.attachmentVertices)) ||
        missing(!chunk.attachmentIndices.isEmpty(), bgfx::isValid(b.attachmentIndices)) ||
        missing(!chunk.nodeVertices.isEmpty(), bgfx::isValid(b.nodeVertices)) ||
        missing(!chunk.iconVertices.isEmpty(), bgfx::isValid(b.iconVertices)) ||
        missing(!chunk.chevronVertices.isEmpty(), bgfx::isValid(b.chevronVertices)) ||
        missing(!chunk.chevronIndices.isEmpty(), bgfx::isValid(b.chevronIndices))) {
      complete = false;
      break;
    }
  }
  return complete;
}

// True means that nothing failed, not that something was uploaded: it is also returned when the
// scene is not prepared or the mesh reports nothing to do, and the current buffers then stay in
// use. The upload counters grow only after a complete upload.
bool MapBgfx2dGpu::synchronize(const MapBgfx2dScene& scene, const MapBgfx2dIconFunction& icon) {
  if (!scene.prepared || !mesh_.prepare(scene, icon)) {
    return true;
  }
  quint64 bytes = 0;
  if (!uploadMesh(mesh_, buffers_, bytes)) {
    return false;
  }
  ++uploadCount_;
  uploadedBytes_ += bytes;
  return true;
}

// Rebuilds one highlight layer from scratch. Chevrons are switched off and no icon function is
// given, since highlights are drawn as lines and nodes only. An empty scene removes the highlight
// and counts as success; a failed upload leaves the layer without buffers rather than with a part
// of them.
bool MapBgfx2dGpu::setHighlightLayer(HighlightLayer& layer, const MapBgfx2dScene& scene) {
  layer.mesh.setChevronsEnabled(false);
  layer.mesh.clear();
  if (scene.links.isEmpty() && scene.nodes.isEmpty()) {
    releaseBuffers(layer.buffers);
    return true;
  }
  layer.mesh.prepare(scene, {});
  quint64 bytes = 0;
  if (!uploadMesh(layer.mesh, layer.buffers, bytes)) {
    releaseBuffers(layer.buffers);
    return false;
  }
  return true;
}

// Both layers are set before the results are combined; joining the calls themselves with && would
// leave the second layer at its old content whenever the first failed. The emphasis affects only
// the primary layer's width and radius in draw.
bool MapBgfx2dGpu::setHighlights(const MapBgfx2dScene& primary, bool emphasis,
                                 const MapBgfx2dScene& secondary) {
  emphasis_ = emphasis;
  const bool a = setHighlightLayer(layerA_, primary);
  const bool b = setHighlightLayer(layerB_, secondary);
  return a && b;
}

// Gives the shaders the chunk origin's clip position and the clip-space scale per world unit. The
// difference to the camera centre is taken in double and only then narrowed, which keeps detail at
// high zoom. With worldSize 1000, a viewport 500 wide, the centre at 0.5 and an origin at 0.25,
// the scale is 4 and the offset -1, the left edge. The y terms are negated because world y grows
// downwards and clip y upwards.
void MapBgfx2dGpu::setCameraUniforms(const MapBgfx2dMeshChunk& chunk, const MapBgfx2d::Camera& camera) const {
  const double ws = camera.worldSize;
  const double vw = camera.viewportWidth;
  const double vh = camera.viewportHeight;
  const double dx = std::round(camera.centerX - chunk.originX);
  vec4(cameraUniform_, (chunk.originX + dx - camera.centerX) * 2.0 * ws / vw,
       -(chunk.originY - camera.centerY) * 2.0 * ws / vh, 2.0 * ws / vw, -2.0 * ws / vh);
  vec4(pixelUniform_, 2.0 / vw, -2.0 / vh);
}

// Returns the statistics gathered so far when something needed is absent: all zero without
// programs or binding, only the chunk count when buffers and chunks do not match.
MapBgfx2dGpu::FrameStats MapBgfx2dGpu::draw(bgfx::ViewId view, const MapBgfx2d::Camera& camera,
                                            const Style& style, const MapBgfx2dStyleBinding& binding) const {
  FrameStats stats;
  for (const bgfx::ProgramHandle program : {point_, line_, icon_, flow_, heatmap_}) {
    if (!bgfx::isValid(program)) {
      return stats;
    }
  }
  if (!binding.ready()) {
    return stats;
  }
  const QList<MapBgfx2dMeshChunk>& chunks = mesh_.chunks();
  stats.chunkCount = static_cast<int>(chunks.size());
  // An upload that stopped early leaves fewer buffers than chunks, and indexing buffers_ by chunk
  // would run past its end. The worldSize test also protects the divisions and the logarithm in
  // the passes.
  if (buffers_.size() != chunks.size() || !(camera.worldSize > 0.0)) {
    return stats;
  }
  const Visibility culling{camera};
  // The farthest, in pixels, that a network symbol may reach beyond its chunk's bounds, so that
  // none vanishes while partly on screen. With chevron size 12 and half stroke 1.5, icon size 16,
  // node radius 5 and lines up to 4 wide, the candidates are 12.75, 16, 5 and 4, giving 16 + 2 =
  // 18.
  const double margin =
      std::max({(0.5 * style.chevronSize + style.chevronHalfStroke + 1.0) * 1.5, style.iconSize,
                style.nodeRadius,
                2.0 * std::max({0.5 * style.linkWidth, 0.5 * style.attachmentWidth, 0.5})}) +
      2.0;
  // Holds references to the arguments and a pointer to the local statistics, so it must not
  // outlive this call. The pointer is what lets the const passes count their draw calls.
  DrawPass pass{view, camera, style, binding, {}, &stats};
  for (qsizetype i = 0; i < chunks.size(); ++i) {
    if (culling.visible(chunks[i], margin)) {
      pass.visible.append(i);
    }
  }
  stats.visibleChunkCount = static_cast<int>(pass.visible.size());

  // Highlights are made wider than what they mark so that they show around it. A link width of 4
  // gives a half width of 3, or 5 with emphasis; very thin links still get 1.5.
  const double h = 0.5 * std::max(style.linkWidth + 2.0, 3.0);
  const double halfA = emphasis_ ? 0.5 * std::max(style.linkWidth + 6.0, 3.0) : h;
  const double halfB = h;
  const double radiusA = style.nodeRadius + (emphasis_ ? 5.0 : 2.0);
  const double radiusB = style.nodeRadius + 2.0;
  // From here the passes go from bottom to top: heat map, lines, chevrons, highlighted lines,
  // nodes, highlighted nodes, icons. They are blended, so changing the order changes what covers
  // what.
  if (style.heatmapRadius > 0.0 && style.heatmapOpacity > 0.0) {
    drawHeatmap(pass);
  }
  drawLines(pass);
  if (style.chevronSize > 0.0) {
    drawChevrons(pass);
  }
  drawHighlightLines(pass, layerA_, halfA, StyleMode::Selection);
  drawHighlightLines(pass, layerB_, halfB, StyleMode::Diagnostic);
  drawNodes(pass);
  drawHighlightNodes(pass, layerA_, radiusA, StyleMode::Selection);
  drawHighlightNodes(pass, layerB_, radiusB, StyleMode::Diagnostic);
  drawIcons(pass);
  return stats;
}

// The caller has to set the buffers and the pass's style uniform before this call. bgfx drops the
// buffers, textures and state with each submit, so everything is bound again for every chunk, and
// the camera uniforms differ per chunk anyway.
void MapBgfx2dGpu::submitChunk(const DrawPass& pass, const MapBgfx2dMeshChunk& chunk, StyleMode mode,
                               StyleTable table, bgfx::ProgramHandle program, std::uint64_t state) const {
  setCameraUniforms(chunk, pass.camera);
  pass.binding.bind(mode, table, false);
  bgfx::setState(state);
  bgfx::submit(pass.view, program, 0);
  ++pass.stats->drawCalls;
}

void MapBgfx2dGpu::drawHeatmap(const DrawPass& pass) const {
  const Visibility culling{pass.camera};
  const QList<MapBgfx2dMeshChunk>& chunks = mesh_.chunks();
  for (qsizetype i = 0; i < chunks.size(); ++i) {
    const ChunkBuffers& b = buffers_[i];
    // Goes through all chunks instead of pass.visible, because the heat radius is not part of
    // draw's margin: with a radius of 40, nodes up to 42 pixels outside the view still colour its
    // edge.
    if (b.nodeVertexCount == 0 || !culling.visible(chunks[i], pass.style.heatmapRadius + 2.0)) {
      continue;
    }
    vec4(markerStyle_, pass.style.heatmapRadius);
    vec4(heatmapStyle_, pass.style.heatmapOpacity, pass.style.heatmapSolidCenter);
    bgfx::setVertexBuffer(0, b.nodeVertices, 0, b.nodeVertexCount);
    submitChunk(
        pass, chunks[i], StyleMode::Heatmap, StyleTable::Nodes, heatmap_,
        bgfx::state::WriteRgb | bgfx::state::WriteA | bgfx::state::Msaa | bgfx::state::BlendPremultiplied);
  }
}

// The demand points' attachments, then the links.
void MapBgfx2dGpu::drawLines(const DrawPass& pass) const {
  const QList<MapBgfx2dMeshChunk>& chunks = mesh_.chunks();
  for (const qsizetype i : pass.visible) {
    const ChunkBuffers& b = buffers_[i];
    if (b.attachmentIndexCount == 0) {
      continue;
    }
    // Half the width, but at least 0.5, so a line never gets thinner than one pixel: a width of
    // 0.6 is drawn as 1.
    const double w = std::max(0.5, 0.5 * pass.style.attachmentWidth);
    vec4(lineStyle_, w, w);
    bgfx::setVertexBuffer(0, b.attachmentVertices);
    bgfx::setIndexBuffer(b.attachmentIndices, 0, b.attachmentIndexCount);
    submitChunk(pass, chunks[i], StyleMode::Network, StyleTable::Nodes, line_,
                kBlendState | bgfx::state::BlendAlpha);
  }
  // A second loop rather than one body per chunk, so the links of all chunks come after all
  // attachments; otherwise a later chunk's attachments could cover an earlier chunk's links.
  for (const qsizetype i : pass.visible) {
    const ChunkBuffers& b = buffers_[i];
    if (b.lineIndexCount == 0) {
      continue;
    }
    const double w = std::max(0.5, 0.5 * pass.style.linkWidth);
    vec4(lineStyle_, w, w);
    bgfx::setVertexBuffer(0, b.lineVertices);
    bgfx::setIndexBuffer(b.lineIndices, 0, b.lineIndexCount);
    submitChunk(pass, chunks[i], StyleMode::Network, StyleTable::Links, line_,
                kBlendState | bgfx::state::BlendAlpha);
  }
}

void MapBgfx2dGpu::drawChevrons(const DrawPass& pass) const {
  const QList<MapBgfx2dMeshChunk>& chunks = mesh_.chunks();
  // Zoom level of the chevron spacing: 0 when the base spacing measures 100 pixels on screen, 1 at
  // 50 pixels, -1 at 200. It falls by one each time worldSize doubles, and fractions are passed on
  // unrounded.
  const double level = std::log2(100.0 / (pass.camera.worldSize * MapBgfx2dMesh::kChevronBaseSpacing));
  for (const qsizetype i : pass.visible) {
    const ChunkBuffers& b = buffers_[i];
    if (b.chevronIndexCount == 0) {
      continue;
    }
    vec4(flowStyle_, pass.style.chevronSize, pass.style.chevronHalfStroke, level, pass.camera.worldSize);
    vec4(flowLimits_, 18.0);
    bgfx::setVertexBuffer(0, b.chevronVertices);
    bgfx::setIndexBuffer(b.chevronIndices, 0, b.chevronIndexCount);
    submitChunk(pass, chunks[i], StyleMode::Network, StyleTable::Links, flow_,
                kBlendState | bgfx::state::BlendAlpha);
  }
}

// The layer has its own chunks, so pass.visible, which holds indices into the network's chunks,
// must not be used here. The margin follows the highlight's width: a half width of 5 gives 12
// pixels.
void MapBgfx2dGpu::drawHighlightLines(const DrawPass& pass, const HighlightLayer& layer, double half,
                                      StyleMode mode) const {
  if (!layer.drawable()) {
    return;
  }
  const Visibility culling{pass.camera};
  const QList<MapBgfx2dMeshChunk>& layerChunks = layer.mesh.chunks();
  for (qsizetype i = 0; i < layerChunks.size(); ++i) {
    const ChunkBuffers& b = layer.buffers[i];
    if (b.lineIndexCount == 0 || !culling.visible(layerChunks[i], 2.0 * half + 2.0)) {
      continue;
    }
    vec4(lineStyle_, half, half);
    bgfx::setVertexBuffer(0, b.lineVertices);
    bgfx::setIndexBuffer(b.lineIndices, 0, b.lineIndexCount);
    submitChunk(pass, layerChunks[i], mode, StyleTable::Links, line_, kBlendState | bgfx::state::BlendAlpha);
  }
}

void MapBgfx2dGpu::drawNodes(const DrawPass& pass) const {
  const QList<MapBgfx2dMeshChunk>& chunks = mesh_.chunks();
  for (const qsizetype i : pass.visible) {
    const ChunkBuffers& b = buffers_[i];
    if (b.nodeVertexCount == 0) {
      continue;
    }
    vec4(markerStyle_, pass.style.nodeRadius);
    // Nodes are drawn without an index buffer, so the vertex count alone sets how many triangles
    // are drawn.
    bgfx::setVertexBuffer(0, b.nodeVertices, 0, b.nodeVertexCount);
    submitChunk(pass, chunks[i], StyleMode::Network, StyleTable::Nodes, point_,
                kBlendState | bgfx::state::BlendAlpha);
  }
}

void MapBgfx2dGpu::drawHighlightNodes(const DrawPass& pass, const HighlightLayer& layer, double radius,
                                      StyleMode mode) const {
  if (!layer.drawable()) {
    return;
  }
  const Visibility culling{pass.camera};
  const QList<MapBgfx2dMeshChunk>& layerChunks = layer.mesh.chunks();
  for (qsizetype i = 0; i < layerChunks.size(); ++i) {
    const ChunkBuffers& b = layer.buffers[i];
    // Culls the layer's own chunks by the highlight radius, which is larger than the node radius
    // that entered draw's margin.
    if (b.nodeVertexCount == 0 || !culling.visible(layerChunks[i], radius + 2.0)) {
      continue;
    }
    vec4(markerStyle_, radius);
    bgfx::setVertexBuffer(0, b.nodeVertices, 0, b.nodeVertexCount);
    submitChunk(pass, layerChunks[i], mode, StyleTable::Nodes, point_, kBlendState | bgfx::state::BlendAlpha);
  }
}

void MapBgfx2dGpu::drawIcons(const DrawPass& pass) const {
  const QList<MapBgfx2dMeshChunk>& chunks = mesh_.chunks();
  for (const qsizetype i : pass.visible) {
    const ChunkBuffers& b = buffers_[i];
    if (b.iconVertexCount == 0) {
      continue;
    }
    vec4(iconStyle_, pass.style.iconSize);
    // Bound inside the loop because the texture binding does not survive the submit of the
    // previous chunk.
    bgfx::setTexture(0, atlasSampler_, atlas_, bgfx::sampler::UClamp | bgfx::sampler::VClamp);
    bgfx::setVertexBuffer(0, b.iconVertices, 0, b.iconVertexCount);
    submitChunk(pass, chunks[i], StyleMode::Network, StyleTable::Nodes, icon_,
                kBlendState | bgfx::state::BlendAlpha);
  }
}

// Frees only the network's buffers; its mesh, the highlights, atlas and programs stay. While the
// mesh still has chunks, draw then stops at its size comparison and submits nothing.
void MapBgfx2dGpu::releaseChunks() {
  releaseBuffers(buffers_);
}

// Destroys everything the device holds for this object, so it has to run while bgfx is still
// initialised. Each handle is tested and then reset, so it works after an initialize that failed
// halfway and may be called repeatedly. The meshes are cleared with their buffers, which keeps
// both lists the same length.
void MapBgfx2dGpu::release() {
  releaseBuffers(buffers_);
  releaseBuffers(layerA_.buffers);
  releaseBuffers(layerB_.buffers);
  mesh_.clear();
  layerA_.mesh.clear();
  layerB_.mesh.clear();
  if (bgfx::isValid(atlas_)) {
    bgfx::destroy(atlas_);
  }
  atlas_ = {};
  for (bgfx::UniformHandle* uniform :
       {&atlasSampler_, &cameraUniform_, &pixelUniform_, &lineStyle_, &markerStyle_, &iconStyle_, &flowStyle_,
        &flowLimits_, &heatmapStyle_}) {
    if (bgfx::isValid(*uniform)) {
      bgfx::destroy(*uniform);
    }
    *uniform = {};
  }
  for (bgfx::ProgramHandle* program : {&point_, &line_, &icon_, &flow_, &heatmap_}) {
    if (bgfx::isValid(*program)) {
      bgfx::destroy(*program);
    }
    *program = {};
  }
}

}  // namespace velto::map
