/*
 * Draws textured 2D triangle lists, one pipeline for the HUD and one for labels from a
 * distance-field atlas, on top of whatever the view already holds. Each frame a canvas built on
 * the CPU is copied into bgfx transient buffers by a shared helper, then submitted with the atlas
 * texture and a few uniforms. The atlases live longer: they are uploaded whole when their size
 * changes and otherwise only where a dirty rectangle says so. Both pipelines need initialize() and
 * an uploaded atlas before draw() submits anything, and release() while the bgfx device still
 * exists.
 */
#include <velto/map/map_bgfx_hud_gpu.h>

#include <velto/map/velto_bgfx_embedded_shaders.h>

#include <QDebug>

#include <cmath>
#include <cstring>
#include <vector>

namespace velto::map {
namespace {

// No depth test or depth write is set, so submission order alone decides what covers what.
// Premultiplied blending expects colours already multiplied by their alpha, as haloUniform()
// delivers them.
constexpr std::uint64_t kHudState =
    bgfx::state::WriteRgb | bgfx::state::WriteA | bgfx::state::BlendPremultiplied | bgfx::state::Msaa;

// The attributes add up to 20 bytes: two floats, two floats and four normalized colour bytes.
// Their order and size must match MapBgfxHudVertex, because bindCanvas() copies those structs
// straight into the buffer.
bgfx::VertexLayout hudVertexLayout() {
  bgfx::VertexLayout layout;
  layout.begin()
      .add(bgfx::Attrib::Position, 2, bgfx::AttribType::Float)
      .add(bgfx::Attrib::TexCoord0, 2, bgfx::AttribType::Float)
      .add(bgfx::Attrib::Color0, 4, bgfx::AttribType::Uint8, true)
      .end();
  return layout;
}

// Everything except R8 counts as four bytes, which holds for the two formats used here, RGBA8 and
// R8. A format of another size needs its own case, or packedRows() would read wrong offsets.
int bytesPerTexel(bgfx::TextureFormat format) {
  return format == bgfx::TextureFormat::R8 ? 1 : 4;
}

// The rows of `rect` tightly packed.
std::vector<std::byte> packedRows(const QImage& image, const QRect& rect, int texel) {
  // Image scan lines can carry padding that the texture update must not see. For a one-byte region
  // 5 wide and 3 high this yields 15 bytes, though the image may store 8 bytes per line. The
  // rectangle must lie inside the image.
  const std::size_t rowBytes = static_cast<std::size_t>(rect.width()) * static_cast<std::size_t>(texel);
  std::vector<std::byte> bytes(rowBytes * static_cast<std::size_t>(rect.height()));
  for (int row = 0; row < rect.height(); ++row) {
    std::memcpy(bytes.data() + rowBytes * static_cast<std::size_t>(row),
                image.constScanLine(rect.y() + row) + static_cast<std::ptrdiff_t>(rect.x()) * texel,
                rowBytes);
  }
  return bytes;
}

void destroyProgram(bgfx::ProgramHandle& program) {
  if (bgfx::isValid(program))
    bgfx::destroy(program);
  program = {};
}

void destroyUniform(bgfx::UniformHandle& uniform) {
  if (bgfx::isValid(uniform))
    bgfx::destroy(uniform);
  uniform = {};
}

// Copies the canvas into transient buffers (positions shifted by offset) and binds them; false,
// with one warning per pass, when the buffers cannot take it or the canvas is over the cap.
bool bindCanvas(const MapBgfxHudCanvas& canvas, const bgfx::VertexLayout& layout, const QPointF& offset,
                bool alwaysShift, bool& warned, const char* warning) {
  const auto indexCount = static_cast<std::uint32_t>(canvas.indices.size());
  const auto vertexCount = static_cast<std::uint32_t>(canvas.vertices.size());
  bgfx::TransientVertexBuffer vertices;
  bgfx::TransientIndexBuffer indices;
  // An over-large canvas is skipped with the same one-time warning as a shortage, so it is
  // never dropped silently.
  const bool fits = canvas.vertices.size() <= kMapBgfxHudMaxVertices &&
                    bgfx::getAvailTransientVertexBuffer(vertexCount, layout) >= vertexCount &&
                    bgfx::getAvailTransientIndexBuffer(indexCount, true) >= indexCount;
  // Space is checked before allocating, for vertices and indices together, so a canvas is drawn
  // whole or not at all.
  if (fits) {
    bgfx::allocTransientVertexBuffer(&vertices, vertexCount, layout);
    bgfx::allocTransientIndexBuffer(&indices, indexCount, true);
  }
  if (!fits || vertices.data == nullptr || indices.data == nullptr) {
    if (!warned) {
      qWarning().noquote() << warning << vertexCount << "vertices" << indexCount << "indices";
      warned = true;
    }
    return false;
  }
  auto* out = reinterpret_cast<MapBgfxHudVertex*>(vertices.data);
  // The plain copy needs a zero offset and a caller that permits it. The HUD pass does; the label
  // pass asks for the shift loop even at zero.
  if (!alwaysShift && offset.x() == 0.0 && offset.y() == 0.0) {
    std::memcpy(out, canvas.vertices.constData(), sizeof(MapBgfxHudVertex) * vertexCount);
  } else {
    const auto dx = static_cast<float>(offset.x());
    const auto dy = static_cast<float>(offset.y());
    for (std::uint32_t i = 0; i < vertexCount; ++i) {
      out[i] = canvas.vertices[i];
      out[i].x += dx;
      out[i].y += dy;
    }
  }
  // Indices are 32 bits wide, matching the `true` passed to the availability check and the
  // allocation.
  std::memcpy(indices.data, canvas.indices.constData(), sizeof(std::uint32_t) * indexCount);
  bgfx::setVertexBuffer(0, &vertices);
  bgfx::setIndexBuffer(&indices);
  return true;
}

QString validity(bool valid) {
  return valid ? QStringLiteral("valid") : QStringLiteral("invalid");
}

}  // namespace

void MapBgfxHudAtlasTexture::upload(const QImage& image, QRect& dirtyRect, bgfx::TextureFormat format,
                                    std::uint32_t flags) {
  // A null image leaves dirtyRect as it was, so the pending region is still uploaded by a later
  // call.
  if (image.isNull())
    return;
  const int texel = bytesPerTexel(format);
  if (bgfx::isValid(handle) && width == image.width() && height == image.height()) {
    // For a texture of matching size, a null rectangle means nothing changed since the last
    // upload.
    if (dirtyRect.isNull())
      return;
    // Clipping keeps packedRows() inside the image. In a 512x512 R8 atlas a dirty area at x 500
    // that is 40 wide and 20 high shrinks to 12x20, or 240 bytes.
    const QRect region = dirtyRect.intersected(image.rect());
    if (!region.isEmpty()) {
      const std::vector<std::byte> bytes = packedRows(image, region, texel);
      bgfx::updateTexture2D(handle, 0, 0, static_cast<std::uint16_t>(region.x()),
                            static_cast<std::uint16_t>(region.y()),
                            static_cast<std::uint16_t>(region.width()),
                            static_cast<std::uint16_t>(region.height()), bytes, 0xFFFF);
    }
    dirtyRect = QRect();
    return;
  }
  release();
  handle = bgfx::createTexture2D(static_cast<std::uint16_t>(image.width()),
                                 static_cast<std::uint16_t>(image.height()), false, 1, format, flags);
  // When creation fails, width and height stay 0 from release(), so the next call tries to create
  // the texture again.
  if (bgfx::isValid(handle)) {
    width = image.width();
    height = image.height();
    const std::vector<std::byte> bytes = packedRows(image, image.rect(), texel);
    bgfx::updateTexture2D(handle, 0, 0, 0, 0, static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(height), bytes, 0xFFFF);
  }
  // Clearing the rectangle loses nothing even after a failed creation, because a new texture is
  // filled from the whole image.
  dirtyRect = QRect();
}

void MapBgfxHudAtlasTexture::release() {
  if (bgfx::isValid(handle))
    bgfx::destroy(handle);
  handle = {};
  width = 0;
  height = 0;
}

bool MapBgfxHudGpu::initialize() {
  layout = hudVertexLayout();
  program = MapBgfxBackend::loadProgram("vs_hud", "fs_hud");
  viewportUniform = bgfx::createUniform("u_hud_viewport", bgfx::UniformType::Vec4);
  atlasSampler = bgfx::createUniform("s_hud_atlas", bgfx::UniformType::Sampler);
  // Creation is judged once at the end. After a failure the parts that did succeed are still held,
  // and release() has to free them.
  if (ready())
    return true;
  qWarning().noquote() << "bgfx HUD: program" << validity(bgfx::isValid(program)) << "uniforms"
                       << validity(bgfx::isValid(viewportUniform)) << validity(bgfx::isValid(atlasSampler));
  return false;
}

bool MapBgfxHudGpu::ready() const {
  return bgfx::isValid(program) && bgfx::isValid(viewportUniform) && bgfx::isValid(atlasSampler);
}

void MapBgfxHudGpu::uploadAtlas(MapBgfxHudTextCache* cache) {
  if (cache != nullptr)
    atlas.upload(cache->atlas, cache->dirtyRect, bgfx::TextureFormat::RGBA8, kAtlasSamplerFlags);
}

void MapBgfxHudGpu::draw(bgfx::ViewId view, const MapBgfxHudCanvas& canvas, const QSizeF& size,
                         const QPointF& offset) {
  // Returning here comes before any buffer is bound, so no half-set draw state leaks into the next
  // submit.
  if (!ready() || !bgfx::isValid(atlas.handle) || canvas.indices.isEmpty())
    return;
  if (!bindCanvas(canvas, layout, offset, false, warned,
                  "bgfx HUD/overlay draw list exceeds the transient buffers:")) {
    return;
  }
  // Canvas positions and this size must use the same unit, since the vertex stage gets no other
  // scale from here.
  const std::array<float, 4> viewport{static_cast<float>(size.width()), static_cast<float>(size.height()),
                                      0.0F, 0.0F};
  bgfx::setUniform(viewportUniform, viewport.data());
  bgfx::setTexture(0, atlasSampler, atlas.handle, kAtlasSamplerFlags);
  bgfx::setState(kHudState);
  bgfx::submit(view, program, 0);
}

void MapBgfxHudGpu::release() {
  atlas.release();
  destroyUniform(viewportUniform);
  destroyUniform(atlasSampler);
  destroyProgram(program);
}

// Multiplies each colour channel by alpha to suit kHudState. Half-transparent red, 0x80FF0000, has
// alpha 128/255 = 0.502 and becomes {0.502, 0, 0, 0.502}.
std::array<float, 4> MapBgfxLabelGpu::haloUniform(std::uint32_t haloArgb) {
  const float a = static_cast<float>((haloArgb >> 24) & 0xFFU) / 255.0F;
  return {static_cast<float>((haloArgb >> 16) & 0xFFU) / 255.0F * a,
          static_cast<float>((haloArgb >> 8) & 0xFFU) / 255.0F * a,
          static_cast<float>(haloArgb & 0xFFU) / 255.0F * a, a};
}

// The halo width grows with the scale: width 1.5 at scale 2 gives 3.0 in the first component. The
// other components are fixed.
std::array<float, 4> MapBgfxLabelGpu::paramsUniform(double haloWidth, double scale) {
  const double width = haloWidth > 0.0 ? haloWidth : 0.0;  // NaN and negative widths: no halo
  const double s = scale > 0.0 ? scale : 1.0;              // NaN and non-positive scales: 1
  return {static_cast<float>(width * s), 8.0F, 0.12F, 0.0F};
}

bool MapBgfxLabelGpu::initialize() {
  layout = hudVertexLayout();
  program = MapBgfxBackend::loadProgram("vs_hud", "fs_label_sdf");
  // The name is also used by MapBgfxHudGpu. bgfx returns one counted handle for a repeated uniform
  // name, so each createUniform() needs its own destroy in release().
  viewportUniform = bgfx::createUniform("u_hud_viewport", bgfx::UniformType::Vec4);
  haloUniformHandle = bgfx::createUniform("u_label_halo", bgfx::UniformType::Vec4);
  paramsUniformHandle = bgfx::createUniform("u_label_params", bgfx::UniformType::Vec4);
  atlasUniform = bgfx::createUniform("u_label_atlas", bgfx::UniformType::Vec4);
  sdfSampler = bgfx::createUniform("s_label_sdf", bgfx::UniformType::Sampler);
  if (ready())
    return true;
  qWarning().noquote() << "bgfx labels: program" << validity(bgfx::isValid(program)) << "uniforms"
                       << validity(bgfx::isValid(viewportUniform))
                       << validity(bgfx::isValid(haloUniformHandle))
                       << validity(bgfx::isValid(paramsUniformHandle))
                       << validity(bgfx::isValid(atlasUniform)) << validity(bgfx::isValid(sdfSampler));
  return false;
}

bool MapBgfxLabelGpu::ready() const {
  return bgfx::isValid(program) && bgfx::isValid(viewportUniform) && bgfx::isValid(haloUniformHandle) &&
         bgfx::isValid(paramsUniformHandle) && bgfx::isValid(atlasUniform) && bgfx::isValid(sdfSampler);
}

void MapBgfxLabelGpu::uploadAtlas(MapBgfxGlyphAtlas* atlas) {
  if (atlas != nullptr)
    distance.upload(atlas->image, atlas->dirtyRect, bgfx::TextureFormat::R8, kAtlasSamplerFlags);
}

void MapBgfxLabelGpu::draw(bgfx::ViewId view, const MapBgfxHudCanvas& canvas, const QSizeF& size,
                           std::uint32_t haloArgb, double haloWidth, double scale, const QPointF& offset) {
  if (!ready() || !bgfx::isValid(distance.handle) || canvas.indices.isEmpty())
    return;
  if (!bindCanvas(canvas, layout, offset, true, warned,
                  "bgfx label draw list exceeds the transient buffers:")) {
    return;
  }
  const std::array<float, 4> viewport{static_cast<float>(size.width()), static_cast<float>(size.height()),
                                      0.0F, 0.0F};
  const std::array<float, 4> halo = haloUniform(haloArgb);
  const std::array<float, 4> params = paramsUniform(haloWidth, scale);
  // The size is read from the uploaded texture, not from the glyph atlas image, so it describes
  // what the sampler really reads.
  const std::array<float, 4> atlasSize{static_cast<float>(distance.width),
                                       static_cast<float>(distance.height), 0.0F, 0.0F};
  bgfx::setUniform(viewportUniform, viewport.data());
  bgfx::setUniform(haloUniformHandle, halo.data());
  bgfx::setUniform(paramsUniformHandle, params.data());
  bgfx::setUniform(atlasUniform, atlasSize.data());
  bgfx::setTexture(0, sdfSampler, distance.handle, kAtlasSamplerFlags);
  bgfx::setState(kHudState);
  bgfx::submit(view, program, 0);
}

void MapBgfxLabelGpu::release() {
  distance.release();
  destroyUniform(viewportUniform);
  destroyUniform(haloUniformHandle);
  destroyUniform(paramsUniformHandle);
  destroyUniform(atlasUniform);
  destroyUniform(sdfSampler);
  destroyProgram(program);
}

}  // namespace velto::map
