/*
 * Owns the GPU resources of a globe renderer and issues its bgfx draws: terrain tiles, polar caps,
 * wireframe, sky and heat map pages. Vertices go into resizable buffers whose handles are passed
 * to the draw methods, while tile index lists are built once per resolution and cached. Programs
 * come from a loader callback, and draws return false until initialize has succeeded. A heat map
 * page is a render target created by ensurePage, filled by bakePage or bakeStamps, then bound
 * through composite into drawTile. orderViews places the bake views ahead of the surface view that
 * samples them.
 */
#include <velto/map/map_bgfx_globe_surface_gpu.h>
#include <velto/map/map_globe_tile_topology.h>

#include <cstring>
#include <span>

namespace velto::map {

namespace {

// No blend flag is set, so a fragment that passes the depth test replaces what lies beneath it. No
// cull flag is set either, so triangles of both windings are drawn.
constexpr std::uint64_t kGlobeSurfaceDrawState = bgfx::state::WriteRgb | bgfx::state::WriteA |
                                                 bgfx::state::WriteZ | bgfx::state::DepthTestLequal |
                                                 bgfx::state::Msaa;
// Depth is tested but not written, so lines hide behind nearer terrain without hiding anything
// drawn later. Less-or-equal lets a line pass where its depth equals the surface's.
constexpr std::uint64_t kGlobeWireframeDrawState = bgfx::state::WriteRgb | bgfx::state::WriteA |
                                                   bgfx::state::DepthTestLequal | bgfx::state::PtLines |
                                                   bgfx::state::Msaa;
// Added onto the cleared background, its alpha kept.
constexpr std::uint64_t kGlobeSkyDrawState =
    bgfx::state::WriteRgb | bgfx::state::BlendAdd | bgfx::state::Msaa;
// Without blending, the clear batch overwrites colour and alpha, and just where its triangles lie;
// the rest of the page keeps its contents.
constexpr std::uint64_t kGlobeBakeClearState = bgfx::state::WriteRgb | bgfx::state::WriteA;
constexpr std::uint64_t kGlobeBakeStampState =
    bgfx::state::WriteRgb | bgfx::state::WriteA | bgfx::state::BlendPremultiplied;
// Clamping keeps filtering at a texture's border from blending in texels of the opposite edge,
// which would show as seams between tiles.
constexpr std::uint32_t kGlobeTileSamplerFlags = bgfx::sampler::UClamp | bgfx::sampler::VClamp;

// Resetting the handle is what makes the release methods repeatable and turns ready() false
// afterwards. This relies on a default-constructed handle counting as invalid.
template <typename Handle>
void destroyGlobeHandle(Handle* handle) {
  if (bgfx::isValid(*handle)) {
    bgfx::destroy(*handle);
  }
  *handle = Handle{};
}

// The stride must equal the layout's, since the GPU steps through the data by the layout. The
// total is computed in 64 bits and must fit in 32: at a stride of 16, 268435455 vertices pass
// (4294967280 bytes) and 268435456 do not. Null data is accepted just for an empty upload.
bool globeVertexUploadFits(const bgfx::VertexLayout& layout, const void* data, std::uint64_t count,
                           std::uint64_t stride) {
  return stride != 0 && stride == layout.getStride() && count <= 0xffffffffull &&
         count * stride <= 0xffffffffull && (data != nullptr || count == 0);
}

// The limit is a byte limit in disguise: 0x3fffffff indices of 4 bytes make 0xfffffffc bytes, the
// largest whole number of indices that fits in 32 bits.
bool globeIndexUploadFits(const std::uint32_t* indices, std::uint64_t count) {
  return count <= 0x3fffffffull && (indices != nullptr || count == 0);
}

// A single texel gives the same colour at every texture coordinate, so a plain colour can go
// through the same shader path as an image. The bytes are in R, G, B, A order.
bgfx::TextureHandle makeGlobeColourTexture(const std::array<std::uint8_t, 4>& colour) {
  return bgfx::createTexture2D(1, 1, false, 1, bgfx::TextureFormat::RGBA8, bgfx::sampler::UvwClamp,
                               std::as_bytes(std::span(colour)));
}

}  // namespace

// Tile index pool.

bgfx::IndexBufferHandle MapBgfxGlobeTileIndexPool::get(int resolution) {
  // The resolution doubles as the array index, so this check must come before the lookup.
  if (resolution < 1 || resolution > kMapGlobeTileMaxSegments) {
    return {};
  }
  // Taken by reference so that a new buffer lands in the cache. The pool keeps ownership of the
  // returned handle. An empty list or a failed creation leaves the slot invalid, and the next call
  // tries again.
  bgfx::IndexBufferHandle& entry = indexBuffers[static_cast<std::size_t>(resolution)];
  if (!bgfx::isValid(entry)) {
    // The layer copies at creation, so the shared list need not outlive the buffer.
    const std::vector<std::uint16_t>& indices = mapGlobeTileIndices(resolution);
    if (indices.empty()) {
      return {};
    }
    entry = bgfx::createIndexBuffer(std::as_bytes(std::span(indices)));
  }
  return entry;
}

// Handles returned earlier by get are dead after this; a later get builds its buffer anew.
void MapBgfxGlobeTileIndexPool::release() {
  for (bgfx::IndexBufferHandle& handle : indexBuffers) {
    destroyGlobeHandle(&handle);
  }
}

// Terrain buffer pool.

bool MapBgfxGlobeTerrainBufferPool::replaceVertices(bgfx::DynamicVertexBufferHandle* handle,
                                                    const bgfx::VertexLayout& layout, const void* data,
                                                    std::uint64_t vertexCount, std::uint64_t stride) {
  if (handle == nullptr || !globeVertexUploadFits(layout, data, vertexCount, stride)) {
    return false;
  }
  // The first upload sets the initial size, with a minimum of one element so that an empty upload
  // still yields a valid buffer. Later uploads reuse the handle and depend on AllowResize to grow
  // it.
  if (!bgfx::isValid(*handle)) {
    *handle = bgfx::createDynamicVertexBuffer(static_cast<std::uint32_t>(vertexCount == 0 ? 1 : vertexCount),
                                              layout, bgfx::buffer::AllowResize);
    if (!bgfx::isValid(*handle)) {
      return false;
    }
  }
  const std::uint64_t bytes = vertexCount * stride;
  // An empty upload leaves the old vertices in the buffer, so callers must draw by their own
  // current count rather than by what the buffer holds.
  return bytes == 0 ||
         bgfx::update(*handle, 0,
                      std::span(static_cast<const std::byte*>(data), static_cast<std::size_t>(bytes)));
}

bool MapBgfxGlobeTerrainBufferPool::replaceIndices(bgfx::DynamicIndexBufferHandle* handle,
                                                   const std::uint32_t* indices, std::uint64_t indexCount) {
  if (handle == nullptr || !globeIndexUploadFits(indices, indexCount)) {
    return false;
  }
  // Index32 is required because cap indices are 32 bits wide, unlike the 16-bit tile lists in the
  // index pool.
  if (!bgfx::isValid(*handle)) {
    *handle = bgfx::createDynamicIndexBuffer(static_cast<std::uint32_t>(indexCount == 0 ? 1 : indexCount),
                                             bgfx::buffer::Index32 | bgfx::buffer::AllowResize);
    if (!bgfx::isValid(*handle)) {
      return false;
    }
  }
  return indexCount == 0 ||
         bgfx::update(*handle, 0, std::as_bytes(std::span(indices, static_cast<std::size_t>(indexCount))));
}

bool MapBgfxGlobeTerrainBufferPool::uploadWindow(const bgfx::VertexLayout& layout, const void* data,
                                                 std::uint64_t vertexCount, std::uint64_t stride) {
  if (!replaceVertices(&windowBuffer, layout, data, vertexCount, stride)) {
    return false;
  }
  // Recorded after a successful upload, because patchWindow compares against these values to
  // decide whether a partial update still matches the buffer.
  windowVertexCount = vertexCount;
  windowVertexStride = stride;
  return true;
}

bool MapBgfxGlobeTerrainBufferPool::uploadWireframe(const bgfx::VertexLayout& layout, const void* data,
                                                    std::uint64_t vertexCount, std::uint64_t stride) {
  return replaceVertices(&wireframeBuffer, layout, data, vertexCount, stride);
}

bool MapBgfxGlobeTerrainBufferPool::uploadCaps(const bgfx::VertexLayout& layout, const void* vertices,
                                               std::uint64_t vertexCount, std::uint64_t stride,
                                               const std::uint32_t* indices, std::uint64_t indexCount) {
  // Both arrays are checked before either is sent, so a bad index list cannot leave new vertices
  // paired with old indices.
  if (!globeVertexUploadFits(layout, vertices, vertexCount, stride) ||
      !globeIndexUploadFits(indices, indexCount)) {
    return false;
  }
  return replaceVertices(&capVertexBuffer, layout, vertices, vertexCount, stride) &&
         replaceIndices(&capIndexBuffer, indices, indexCount);
}

// Rewrites part of the window buffer in place. It works only while the window has the vertex count
// and stride of the last successful uploadWindow; on false after a size change, a full upload is
// needed.
bool MapBgfxGlobeTerrainBufferPool::patchWindow(const void* data, std::uint64_t vertexCount,
                                                std::uint64_t firstVertex, std::uint64_t patchVertexCount,
                                                std::uint64_t stride) {
  // firstVertex is compared with vertexCount before the subtraction, which would otherwise wrap
  // around. With 1000 vertices and firstVertex 900, a patch of 100 passes and one of 101 is
  // refused.
  if (!bgfx::isValid(windowBuffer) || vertexCount != windowVertexCount || stride == 0 ||
      stride != windowVertexStride || firstVertex > vertexCount ||
      patchVertexCount > vertexCount - firstVertex || vertexCount > 0xffffffffull ||
      patchVertexCount * stride > 0xffffffffull) {
    return false;
  }
  if (patchVertexCount == 0) {
    return true;
  }
  if (data == nullptr) {
    return false;
  }
  // data points to the start of the whole window, not of the patch. The source offset is in bytes
  // but the destination offset is in vertices: firstVertex 100 at stride 16 reads from byte 1600
  // and writes from vertex 100.
  const auto* bytes = static_cast<const std::byte*>(data) + firstVertex * stride;
  return bgfx::update(windowBuffer, static_cast<std::uint32_t>(firstVertex),
                      std::span(bytes, static_cast<std::size_t>(patchVertexCount * stride)));
}

void MapBgfxGlobeTerrainBufferPool::release() {
  destroyGlobeHandle(&windowBuffer);
  destroyGlobeHandle(&capVertexBuffer);
  destroyGlobeHandle(&capIndexBuffer);
  destroyGlobeHandle(&wireframeBuffer);
  // Zeroed together with the handles so that no patch can match the size of a destroyed window.
  windowVertexCount = 0;
  windowVertexStride = 0;
}

// Terrain programs.

bool MapBgfxGlobeTerrainGpu::initialize(const MapBgfxGlobeProgramLoader& loader,
                                        const std::array<std::uint8_t, 4>& missingTileColour,
                                        const std::array<std::uint8_t, 4>& polarCapColour) {
  // Releasing first makes a repeated initialize replace the old resources instead of leaking them.
  release();
  if (!loader) {
    return false;
  }
  surfaceProgram = loader("vs_globe_surface", "fs_globe_surface");
  wireframeProgram = loader("vs_globe_wireframe", "fs_globe_wireframe");
  viewProjectionUniform = bgfx::createUniform("u_globe_view_proj", bgfx::UniformType::Mat4);
  tileUniform = bgfx::createUniform("u_globe_tile", bgfx::UniformType::Vec4);
  backgroundUniform = bgfx::createUniform("u_globe_background", bgfx::UniformType::Vec4);
  originUniform = bgfx::createUniform("u_globe_origin", bgfx::UniformType::Vec4);
  lightUniform = bgfx::createUniform("u_globe_light", bgfx::UniformType::Vec4);
  shadingUniform = bgfx::createUniform("u_globe_shading", bgfx::UniformType::Vec4);
  tileSampler = bgfx::createUniform("s_globe_tile", bgfx::UniformType::Sampler);
  missingTileTexture = makeGlobeColourTexture(missingTileColour);
  polarCapTexture = makeGlobeColourTexture(polarCapColour);
  // Individual creations are not checked above; this one test covers them all, and a single
  // failure gives back everything that did succeed.
  if (!ready()) {
    release();
    return false;
  }
  return true;
}

bool MapBgfxGlobeTerrainGpu::ready() const {
  return bgfx::isValid(surfaceProgram) && bgfx::isValid(wireframeProgram) &&
         bgfx::isValid(viewProjectionUniform) && bgfx::isValid(tileUniform) &&
         bgfx::isValid(backgroundUniform) && bgfx::isValid(originUniform) && bgfx::isValid(lightUniform) &&
         bgfx::isValid(shadingUniform) && bgfx::isValid(tileSampler) && bgfx::isValid(missingTileTexture) &&
         bgfx::isValid(polarCapTexture);
}

// Sets the uniforms that tiles and caps share. bgfx applies them to the next submit, so this must
// run before it. tileRect is separate from the frame because it changes from tile to tile.
void MapBgfxGlobeTerrainGpu::bindSurface(const Frame& frame, const float* tileRect) const {
  bgfx::setUniform(viewProjectionUniform, frame.viewProjection);
  bgfx::setUniform(tileUniform, tileRect);
  bgfx::setUniform(backgroundUniform, frame.background);
  bgfx::setUniform(originUniform, frame.origin);
  bgfx::setUniform(lightUniform, frame.light);
  bgfx::setUniform(shadingUniform, frame.shading);
}

bool MapBgfxGlobeTerrainGpu::drawTile(bgfx::ViewId view, bgfx::DynamicVertexBufferHandle windowBuffer,
                                      std::uint32_t firstVertex, std::uint32_t vertexCount,
                                      bgfx::IndexBufferHandle indexBuffer, bgfx::TextureHandle texture,
                                      const float* tileRect, const Frame& frame,
                                      const Heatmap* heatmap) const {
  // Every refusal happens before the first bgfx set call. Otherwise a rejected tile would leave
  // buffers and textures bound for whichever draw is submitted next.
  if (!ready() || !bgfx::isValid(windowBuffer) || !bgfx::isValid(indexBuffer) || !bgfx::isValid(texture) ||
      tileRect == nullptr || vertexCount == 0) {
    return false;
  }
  // An incomplete heat map binding rejects the tile rather than drawing it plain. To draw without
  // a heat map, pass null.
  if (heatmap != nullptr &&
      (!bgfx::isValid(heatmap->program) || !bgfx::isValid(heatmap->sampler) ||
       !bgfx::isValid(heatmap->rectUniform) || !bgfx::isValid(heatmap->styleUniform) ||
       !bgfx::isValid(heatmap->texture) || heatmap->rect == nullptr || heatmap->style == nullptr)) {
    return false;
  }
  bgfx::setVertexBuffer(0, windowBuffer, firstVertex, vertexCount);
  bgfx::setIndexBuffer(indexBuffer);
  bgfx::setTexture(0, tileSampler, texture, kGlobeTileSamplerFlags);
  bindSurface(frame, tileRect);
  bgfx::setState(kGlobeSurfaceDrawState);
  // The heat map is mixed in by a different program within the same draw, not by a second pass. It
  // takes texture stage 1, since stage 0 holds the tile image.
  if (heatmap != nullptr) {
    bgfx::setTexture(1, heatmap->sampler, heatmap->texture, kGlobeTileSamplerFlags);
    bgfx::setUniform(heatmap->rectUniform, heatmap->rect);
    bgfx::setUniform(heatmap->styleUniform, heatmap->style);
    bgfx::submit(view, heatmap->program, 0);
  } else {
    bgfx::submit(view, surfaceProgram, 0);
  }
  return true;
}

// Caps use the tile shader with the one-texel cap texture, so they get the same light and
// background uniforms as tiles. The whole vertex buffer is bound and the index range picks the
// part to draw, which lets several caps share one pair of buffers.
bool MapBgfxGlobeTerrainGpu::drawCap(bgfx::ViewId view, bgfx::DynamicVertexBufferHandle capVertexBuffer,
                                     bgfx::DynamicIndexBufferHandle capIndexBuffer, std::uint32_t firstIndex,
                                     std::uint32_t indexCount, const Frame& frame) const {
  if (!ready() || !bgfx::isValid(capVertexBuffer) || !bgfx::isValid(capIndexBuffer) || indexCount == 0) {
    return false;
  }
  bgfx::setVertexBuffer(0, capVertexBuffer);
  bgfx::setIndexBuffer(capIndexBuffer, firstIndex, indexCount);
  bgfx::setTexture(0, tileSampler, polarCapTexture, kGlobeTileSamplerFlags);
  bindSurface(frame, kMapBgfxGlobeWholeTexture.data());
  bgfx::setState(kGlobeSurfaceDrawState);
  bgfx::submit(view, surfaceProgram, 0);
  return true;
}

// No index buffer is bound: with PtLines, consecutive vertex pairs form separate segments, so 6
// vertices draw 3 lines. Only the view-projection uniform is set here.
bool MapBgfxGlobeTerrainGpu::drawWireframe(bgfx::ViewId view, bgfx::DynamicVertexBufferHandle wireframeBuffer,
                                           std::uint32_t vertexCount, const Frame& frame) const {
  if (!ready() || !bgfx::isValid(wireframeBuffer) || vertexCount == 0) {
    return false;
  }
  bgfx::setVertexBuffer(0, wireframeBuffer, 0, vertexCount);
  bgfx::setUniform(viewProjectionUniform, frame.viewProjection);
  bgfx::setState(kGlobeWireframeDrawState);
  bgfx::submit(view, wireframeProgram, 0);
  return true;
}

void MapBgfxGlobeTerrainGpu::release() {
  destroyGlobeHandle(&surfaceProgram);
  destroyGlobeHandle(&wireframeProgram);
  destroyGlobeHandle(&viewProjectionUniform);
  destroyGlobeHandle(&tileUniform);
  destroyGlobeHandle(&backgroundUniform);
  destroyGlobeHandle(&originUniform);
  destroyGlobeHandle(&lightUniform);
  destroyGlobeHandle(&shadingUniform);
  destroyGlobeHandle(&tileSampler);
  destroyGlobeHandle(&missingTileTexture);
  destroyGlobeHandle(&polarCapTexture);
}

// Sky.

bool MapBgfxGlobeSkyGpu::initialize(const MapBgfxGlobeProgramLoader& loader) {
  release();
  if (!loader) {
    return false;
  }
  program = loader("vs_globe_sky", "fs_globe_sky");
  bgfx::VertexLayout layout;
  layout.begin().add(bgfx::Attrib::Position, 2, bgfx::AttribType::Float).end();
  vertexBuffer = bgfx::createVertexBuffer(std::as_bytes(std::span(kSkyTriangle)), layout);
  // The order must match the values array in draw, which pairs names and vectors by index alone.
  const std::array<const char*, 5> names = {"u_sky_forward", "u_sky_right", "u_sky_up", "u_sky_vertical",
                                            "u_sky_params"};
  for (std::size_t i = 0; i < names.size(); ++i) {
    uniforms[i] = bgfx::createUniform(names[i], bgfx::UniformType::Vec4);
  }
  if (!ready()) {
    release();
    return false;
  }
  return true;
}

bool MapBgfxGlobeSkyGpu::ready() const {
  bool valid = bgfx::isValid(program) && bgfx::isValid(vertexBuffer);
  for (const bgfx::UniformHandle& uniform : uniforms) {
    valid = valid && bgfx::isValid(uniform);
  }
  return valid;
}

bool MapBgfxGlobeSkyGpu::draw(bgfx::ViewId view, const Frame& frame) const {
  if (!ready()) {
    return false;
  }
  // The triangle has 2D positions and no matrix is passed; the view direction reaches the shader
  // through the vectors below.
  bgfx::setVertexBuffer(0, vertexBuffer);
  const std::array<const float*, 5> values = {frame.forward, frame.right, frame.up, frame.vertical,
                                              frame.params};
  for (std::size_t i = 0; i < values.size(); ++i) {
    bgfx::setUniform(uniforms[i], values[i]);
  }
  bgfx::setState(kGlobeSkyDrawState);
  bgfx::submit(view, program, 0);
  return true;
}

void MapBgfxGlobeSkyGpu::release() {
  destroyGlobeHandle(&program);
  destroyGlobeHandle(&vertexBuffer);
  for (bgfx::UniformHandle& uniform : uniforms) {
    destroyGlobeHandle(&uniform);
  }
}

// Heat map pages.

bool MapBgfxGlobeHeatmapGpu::initialize(const MapBgfxGlobeProgramLoader& loader) {
  release();
  if (!loader) {
    return false;
  }
  // BakeVertex must follow this layout field by field, because vertices are copied raw into the
  // transient buffer. The layout is 2 + 4 + 4 + 2 = 12 floats, or 48 bytes, and the size check
  // below rejects a struct of another size before anything is created.
  bakeLayout.begin()
      .add(bgfx::Attrib::Position, 2, bgfx::AttribType::Float)
      .add(bgfx::Attrib::TexCoord0, 4, bgfx::AttribType::Float)
      .add(bgfx::Attrib::Color0, 4, bgfx::AttribType::Float)
      .add(bgfx::Attrib::TexCoord1, 2, bgfx::AttribType::Float)
      .end();
  if (bakeLayout.getStride() != sizeof(BakeVertex)) {
    return false;
  }
  compositeProgram = loader("vs_globe_surface_heatmap", "fs_globe_surface_heatmap");
  bakeProgram = loader("vs_globe_heatmap_bake", "fs_globe_heatmap_bake");
  rectUniform = bgfx::createUniform("u_globe_heatmap", bgfx::UniformType::Vec4);
  styleUniform = bgfx::createUniform("u_globe_heatmap_style", bgfx::UniformType::Vec4);
  bakeUniform = bgfx::createUniform("u_heat_bake", bgfx::UniformType::Vec4);
  heatmapSampler = bgfx::createUniform("s_globe_heatmap", bgfx::UniformType::Sampler);
  if (!ready()) {
    release();
    return false;
  }
  return true;
}

// Covers programs and uniforms but not pages, which are created on demand and checked one by one.
bool MapBgfxGlobeHeatmapGpu::ready() const {
  return bgfx::isValid(compositeProgram) && bgfx::isValid(bakeProgram) && bgfx::isValid(rectUniform) &&
         bgfx::isValid(styleUniform) && bgfx::isValid(bakeUniform) && bgfx::isValid(heatmapSampler);
}

// Creates the page's render target on first use and returns true at once when it exists. It must
// succeed before bakePage, bakeStamps or composite can use the page, as those do not create it.
// New texels hold nothing defined until a bake writes them.
bool MapBgfxGlobeHeatmapGpu::ensurePage(int page) {
  if (!ready() || page < 0 || page >= kPageCount) {
    return false;
  }
  Page& p = pages[static_cast<std::size_t>(page)];
  if (bgfx::isValid(p.frameBuffer)) {
    return true;
  }
  p.texture = bgfx::createTexture2D(kPageSize, kPageSize, false, 1, bgfx::TextureFormat::RGBA8,
                                    bgfx::texture::Rt | bgfx::sampler::UClamp | bgfx::sampler::VClamp);
  if (!bgfx::isValid(p.texture)) {
    return false;
  }
  // The false argument leaves the texture's ownership with the page, so it has to be destroyed
  // separately, both here on failure and in release.
  p.frameBuffer = bgfx::createFrameBuffer(1, &p.texture, false);
  if (!bgfx::isValid(p.frameBuffer)) {
    destroyGlobeHandle(&p.texture);
    return false;
  }
  return true;
}

// A valid frame buffer is the sign of a complete page. The texture stays owned by the page, and
// the result is an invalid handle if the page is out of range or not created.
bgfx::TextureHandle MapBgfxGlobeHeatmapGpu::pageTexture(int page) const {
  if (page < 0 || page >= kPageCount || !bgfx::isValid(pages[static_cast<std::size_t>(page)].frameBuffer)) {
    return {};
  }
  return pages[static_cast<std::size_t>(page)].texture;
}

// Bundles what drawTile needs to overlay a page. On failure the binding comes back without its
// handles set.
MapBgfxGlobeTerrainGpu::Heatmap MapBgfxGlobeHeatmapGpu::composite(int page, const float* rect,
                                                                  const float* style) const {
  MapBgfxGlobeTerrainGpu::Heatmap binding;
  const bgfx::TextureHandle texture = pageTexture(page);
  if (!ready() || !bgfx::isValid(texture)) {
    return binding;
  }
  binding.program = compositeProgram;
  binding.sampler = heatmapSampler;
  binding.rectUniform = rectUniform;
  binding.styleUniform = styleUniform;
  binding.texture = texture;
  // Just the pointers are stored, so the caller's rect and style arrays must live until drawTile
  // has read them.
  binding.rect = rect;
  binding.style = style;
  return binding;
}

// Reorders the five view slots starting at surfaceView so that four bake views run first and the
// surface last; otherwise tiles would sample pages before they are baked. With surfaceView 2 and
// bakeViewBase 3, slots 2 to 6 run views 3, 4, 5, 6, 2. The list is a permutation of those slots
// only when bakeViewBase is surfaceView + 1.
void MapBgfxGlobeHeatmapGpu::orderViews(bgfx::ViewId surfaceView, bgfx::ViewId bakeViewBase) const {
  if (!ready()) {
    return;
  }
  const std::array<bgfx::ViewId, 5> order = {bakeViewBase, static_cast<bgfx::ViewId>(bakeViewBase + 1),
                                             static_cast<bgfx::ViewId>(bakeViewBase + 2),
                                             static_cast<bgfx::ViewId>(bakeViewBase + 3), surfaceView};
  bgfx::setViewOrder(surfaceView, static_cast<std::uint16_t>(order.size()), order.data());
}

void MapBgfxGlobeHeatmapGpu::setUpBakeView(bgfx::ViewId view, int page) const {
  bgfx::setViewFrameBuffer(view, pages[static_cast<std::size_t>(page)].frameBuffer);
  bgfx::setViewRect(view, 0, 0, kPageSize, kPageSize);
  // No automatic clear, because bakeStamps builds on what the page already holds and bakePage
  // clears by drawing triangles.
  bgfx::setViewClear(view, bgfx::clear::None, 0x000000ff, 1.0f, 0);
  // Sequential mode keeps submission order. Under bgfx's default sorting, the clear batch could
  // run after the stamps and erase them.
  bgfx::setViewMode(view, bgfx::ViewMode::Sequential);
  bgfx::setViewTransform(view, nullptr, nullptr);
}

// Callers must have confirmed the transient space first, since the copy below writes count
// vertices in full. The data is copied, so the caller's array may be reused after the return.
bool MapBgfxGlobeHeatmapGpu::submitBakeBatch(bgfx::ViewId view, const BakeVertex* vertices,
                                             std::uint32_t count, std::uint64_t state) const {
  bgfx::TransientVertexBuffer buffer;
  bgfx::allocTransientVertexBuffer(&buffer, count, bakeLayout);
  if (buffer.data == nullptr) {
    return false;
  }
  std::memcpy(buffer.data, vertices, std::size_t{count} * sizeof(BakeVertex));
  // The second value flips the vertical axis on backends whose render targets start at the bottom
  // left. Without it, pages there would be baked upside down.
  const bgfx::Caps* caps = bgfx::getCaps();
  // Page row 0 is always sampled at texture v 0.
  const std::array<float, 4> bake = {static_cast<float>(kPageSize),
                                     caps != nullptr && caps->originBottomLeft ? -1.0f : 1.0f, 0.0f, 0.0f};
  bgfx::setVertexBuffer(0, &buffer);
  bgfx::setUniform(bakeUniform, bake.data());
  bgfx::setState(state);
  bgfx::submit(view, bakeProgram, 0);
  return true;
}

// Redraws regions of a page: the clear triangles wipe them, then the stamps are blended on top. An
// empty clear batch is refused; bakeStamps handles additions without wiping.
bool MapBgfxGlobeHeatmapGpu::bakePage(bgfx::ViewId view, int page, const BakeVertex* clearVertices,
                                      std::uint32_t clearCount, const BakeVertex* stampVertices,
                                      std::uint32_t stampCount) const {
  // The sum is checked in 64 bits because the additions below are 32-bit: 0xffffffff + 1 would
  // wrap to 0 and pass the space check.
  if (!ready() || page < 0 || page >= kPageCount ||
      !bgfx::isValid(pages[static_cast<std::size_t>(page)].frameBuffer) || clearVertices == nullptr ||
      clearCount == 0 || (stampCount != 0 && stampVertices == nullptr) ||
      std::uint64_t{clearCount} + stampCount > 0xffffffffull) {
    return false;
  }
  // Both batches must fit, or nothing is submitted and the caller retries later.
  if (bgfx::getAvailTransientVertexBuffer(clearCount + stampCount, bakeLayout) < clearCount + stampCount) {
    return false;
  }
  setUpBakeView(view, page);
  if (!submitBakeBatch(view, clearVertices, clearCount, kGlobeBakeClearState)) {
    return false;
  }
  return stampCount == 0 || submitBakeBatch(view, stampVertices, stampCount, kGlobeBakeStampState);
}

// Blends more stamps over the page's present contents, so the page needs an earlier bakePage over
// that area. Repeating a stamp blends it twice.
bool MapBgfxGlobeHeatmapGpu::bakeStamps(bgfx::ViewId view, int page, const BakeVertex* stampVertices,
                                        std::uint32_t stampCount) const {
  if (!ready() || page < 0 || page >= kPageCount ||
      !bgfx::isValid(pages[static_cast<std::size_t>(page)].frameBuffer) || stampVertices == nullptr ||
      stampCount == 0 || bgfx::getAvailTransientVertexBuffer(stampCount, bakeLayout) < stampCount) {
    return false;
  }
  setUpBakeView(view, page);
  return submitBakeBatch(view, stampVertices, stampCount, kGlobeBakeStampState);
}

void MapBgfxGlobeHeatmapGpu::release() {
  // The frame buffer goes before the texture attached to it. Page contents are lost, so after a
  // new initialize the pages must be created and baked again.
  for (Page& page : pages) {
    destroyGlobeHandle(&page.frameBuffer);
    destroyGlobeHandle(&page.texture);
  }
  destroyGlobeHandle(&heatmapSampler);
  destroyGlobeHandle(&bakeUniform);
  destroyGlobeHandle(&styleUniform);
  destroyGlobeHandle(&rectUniform);
  destroyGlobeHandle(&bakeProgram);
  destroyGlobeHandle(&compositeProgram);
}

}  // namespace velto::map
