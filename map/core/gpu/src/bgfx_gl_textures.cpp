// Textures: formats, sampler state, creation, updates and binding to a draw's stages.

#include "bgfx_gl_device.h"

#include <algorithm>
#include <cmath>

namespace velto::map::bgfx {

namespace internal {

namespace {

int bytesPerTexel(TextureFormat format) {
  switch (format) {
    case TextureFormat::RGBA32F:
      return 16;
    case TextureFormat::R8:
      return 1;
    default:
      return 4;
  }
}

// The three arguments glTexImage2D needs for one format: `internal` is how GL stores the texels,
// while `format` and `type` describe the bytes the caller hands over.
struct GlFormat {
  GLint internal;
  GLenum format;
  GLenum type;
};

// Doubles as the test for supported formats: on false, `out` is left as it was. BGRA8 is stored as
// GL_RGBA8 just like RGBA8; only the byte order of uploads differs. Both public functions call
// this before bytesPerTexel, whose default of 4 would otherwise also answer for formats that have
// no entry here.
bool glFormat(TextureFormat format, GlFormat* out) {
  switch (format) {
    case TextureFormat::RGBA8:
      *out = {GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE};
      return true;
    case TextureFormat::BGRA8:
      *out = {GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE};
      return true;
    case TextureFormat::RGBA32F:
      *out = {GL_RGBA32F, GL_RGBA, GL_FLOAT};
      return true;
    case TextureFormat::R8:
      *out = {GL_R8, GL_RED, GL_UNSIGNED_BYTE};
      return true;
    default:
      return false;
  }
}

}  // namespace

// Sets parameters on whatever texture is bound to GL_TEXTURE_2D on the active unit, so the caller
// must bind first. Without mips the MipPoint flag is ignored. With mips, MinPoint alone gives
// GL_NEAREST_MIPMAP_LINEAR: nearest texel within a level, blended between two levels.
void applySamplerFlags(Device& d, std::uint32_t flags, bool hasMips) {
  const bool point = (flags & sampler::MinPoint) != 0;
  const bool mipPoint = (flags & sampler::MipPoint) != 0;
  GLint minFilter = point ? GL_NEAREST : GL_LINEAR;
  if (hasMips) {
    minFilter = point ? (mipPoint ? GL_NEAREST_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_LINEAR)
                      : (mipPoint ? GL_LINEAR_MIPMAP_NEAREST : GL_LINEAR_MIPMAP_LINEAR);
  }
  d.gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
  d.gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER,
                        (flags & sampler::MagPoint) != 0 ? GL_NEAREST : GL_LINEAR);
  d.gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S,
                        (flags & sampler::UClamp) != 0 ? GL_CLAMP_TO_EDGE : GL_REPEAT);
  d.gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T,
                        (flags & sampler::VClamp) != 0 ? GL_CLAMP_TO_EDGE : GL_REPEAT);
}

}  // namespace internal

using namespace internal;

TextureHandle createTexture2D(std::uint16_t width, std::uint16_t height, bool hasMips,
                              std::uint16_t numLayers, TextureFormat format, std::uint32_t flags,
                              std::span<const std::byte> data) {
  Device* d = device();
  GlFormat gf{};
  // makeCurrent stands last so that the context is switched only for arguments that already
  // passed. Render targets are limited to the two 8-bit four-channel formats, and array textures
  // are refused.
  if (d == nullptr || width == 0 || height == 0 || numLayers > 1 || !glFormat(format, &gf) ||
      width > d->caps.limits.maxTextureSize || height > d->caps.limits.maxTextureSize ||
      ((flags & texture::Rt) != 0 && format != TextureFormat::RGBA8 && format != TextureFormat::BGRA8) ||
      !makeCurrent(*d)) {
    return {};
  }
  Texture texture{0, format, width, height, 1, flags};
  if (hasMips) {
    // A full chain down to 1 × 1, counted from the longer side: 256 × 64 gives log2(256) = 8, so 9
    // levels.
    texture.mips = 1 + static_cast<int>(std::floor(std::log2(std::max<int>(width, height))));
  }
  // Initial data must hold every level it claims.
  std::size_t needed = 0;
  // Each side halves separately and stops at 1. A 4 × 2 RGBA8 texture with mips needs 32 + 8 + 4 =
  // 44 bytes.
  for (int level = 0, w = width, h = height; level < texture.mips;
       ++level, w = std::max(1, w / 2), h = std::max(1, h / 2)) {
    needed += static_cast<std::size_t>(w) * h * bytesPerTexel(format);
  }
  // Empty data is allowed and means storage without contents. Data that is too short is refused
  // here, before a GL name exists, so there is nothing to free.
  if (!data.empty() && data.size() < needed) {
    return {};
  }
  texture.name = genTexture(*d);
  auto* gl = d->gl;
  gl->glActiveTexture(GL_TEXTURE0);
  gl->glBindTexture(GL_TEXTURE_2D, texture.name);
  // Rows are tightly packed. With GL's default alignment of 4, an R8 row of 3 texels would be read
  // as 4 bytes and skew the image.
  gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  std::size_t offset = 0;
  for (int level = 0, w = width, h = height; level < texture.mips;
       ++level, w = std::max(1, w / 2), h = std::max(1, h / 2)) {
    // A null pointer makes GL allocate the level without filling it. The offset walks through the
    // levels in the order in which `needed` was summed, largest first.
    gl->glTexImage2D(GL_TEXTURE_2D, level, gf.internal, w, h, 0, gf.format, gf.type,
                     data.empty() ? nullptr : data.data() + offset);
    offset += static_cast<std::size_t>(w) * h * bytesPerTexel(format);
  }
  // GL's default maximum level is far above the real count, so it is lowered to the last level
  // that was specified.
  gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, texture.mips - 1);
  applySamplerFlags(*d, flags, texture.mips > 1);
  // When the table has no free slot the GL name would have no owner, so it is deleted, and the
  // returned handle carries kInvalidHandle.
  const std::uint16_t index = d->textures.add(texture);
  if (index == kInvalidHandle) {
    deleteTexture(*d, texture.name);
  }
  return {index};
}

void updateTexture2D(TextureHandle handle, std::uint16_t layer, std::uint8_t mip, std::uint16_t x,
                     std::uint16_t y, std::uint16_t width, std::uint16_t height,
                     std::span<const std::byte> data, std::uint16_t pitch) {
  Device* d = device();
  if (d == nullptr || layer != 0 || width == 0 || height == 0) {
    return;
  }
  Texture* texture = d->textures.get(handle.idx);
  GlFormat gf{};
  if (texture == nullptr || mip >= texture->mips || !glFormat(texture->format, &gf) || !makeCurrent(*d)) {
    return;
  }
  const int texel = bytesPerTexel(texture->format);
  // A pitch of 0xFFFF stands for tightly packed rows; any other value is the distance between row
  // starts in bytes.
  const std::size_t rowBytes = pitch == 0xFFFF ? static_cast<std::size_t>(width) * texel : pitch;
  const int levelWidth = std::max(1, texture->width >> mip);
  const int levelHeight = std::max(1, texture->height >> mip);
  // The sums are computed as int, so x + width cannot wrap at 65536. The pitch must be whole
  // texels because GL_UNPACK_ROW_LENGTH counts texels. The last row needs no padding: 2 × 3 texels
  // of R8 at pitch 4 need 4 × 2 + 2 = 10 bytes.
  if (x + width > levelWidth || y + height > levelHeight || rowBytes % static_cast<std::size_t>(texel) != 0 ||
      rowBytes < static_cast<std::size_t>(width) * texel ||
      data.size() < rowBytes * (height - 1) + static_cast<std::size_t>(width) * texel) {
    return;
  }
  auto* gl = d->gl;
  gl->glActiveTexture(GL_TEXTURE0);
  gl->glBindTexture(GL_TEXTURE_2D, texture->name);
  gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, static_cast<GLint>(rowBytes / static_cast<std::size_t>(texel)));
  gl->glTexSubImage2D(GL_TEXTURE_2D, mip, x, y, width, height, gf.format, gf.type, data.data());
  // Row length is context state, not texture state; left set, it would change how later uploads
  // read their rows.
  gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void destroy(TextureHandle handle) {
  Device* d = device();
  if (d == nullptr) {
    return;
  }
  // If the context cannot be made current, the entry stays in the table with its GL name. The name
  // is read through `t` before remove, because `t` points into the table.
  if (Texture* t = d->textures.get(handle.idx); t != nullptr && makeCurrent(*d)) {
    deleteTexture(*d, t->name);
    d->textures.remove(handle.idx);
  }
}

void setTexture(std::uint8_t stage, UniformHandle samplerUniform, TextureHandle texture,
                std::uint32_t flags) {
  Device* d = device();
  if (d == nullptr || stage >= kTextureStages) {
    return;
  }
  // Only records the choice in the pending draw state, without any GL call. A second call for the
  // same stage replaces the first.
  d->pending.textures[stage] = {texture.idx, samplerUniform.idx, flags};
}

}  // namespace velto::map::bgfx
