#pragma once

// The two small GPU passes of the map's 2D draw lists, one draw call per canvas: MapBgfxHudGpu
// draws solid fills and sprites with the RGBA atlas of a text cache, MapBgfxLabelGpu draws
// signed-distance glyph quads with the glyph atlas, with a halo. Both keep their atlas texture
// in step by uploading only the changed rectangle. GUI thread only.

#include <velto/map/bgfx.h>
#include <velto/map/map_bgfx_glyph_atlas.h>
#include <velto/map/map_bgfx_hud_canvas.h>
#include <velto/map/map_bgfx_hud_text_cache.h>

#include <QPointF>
#include <QSizeF>

#include <cstdint>

namespace velto::map {

// A canvas with more vertices than this is not drawn.
inline constexpr qsizetype kMapBgfxHudMaxVertices = 600000;

// The atlas texture of a pass, re-created when the image size changes.
struct MapBgfxHudAtlasTexture {
  bgfx::TextureHandle handle;
  int width = 0;
  int height = 0;

  void upload(const QImage& image, QRect& dirtyRect, bgfx::TextureFormat format, std::uint32_t flags);
  void release();
};

class MapBgfxHudGpu {
public:
  static constexpr std::uint32_t kAtlasSamplerFlags = 0x54A;  // clamped, point filtered

  MapBgfxHudGpu() = default;
  MapBgfxHudGpu(const MapBgfxHudGpu&) = delete;
  MapBgfxHudGpu& operator=(const MapBgfxHudGpu&) = delete;

  bool initialize();
  bool ready() const;
  void uploadAtlas(MapBgfxHudTextCache* cache);
  void draw(bgfx::ViewId view, const MapBgfxHudCanvas& canvas, const QSizeF& size, const QPointF& offset);
  void release();

  bgfx::VertexLayout layout;
  bgfx::ProgramHandle program;
  bgfx::UniformHandle viewportUniform;
  bgfx::UniformHandle atlasSampler;
  MapBgfxHudAtlasTexture atlas;
  bool warned = false;
};

class MapBgfxLabelGpu {
public:
  static constexpr std::uint32_t kAtlasSamplerFlags = 0x40A;  // clamped, linear

  MapBgfxLabelGpu() = default;
  MapBgfxLabelGpu(const MapBgfxLabelGpu&) = delete;
  MapBgfxLabelGpu& operator=(const MapBgfxLabelGpu&) = delete;

  // The halo colour premultiplied, every channel in 0 to 1.
  static std::array<float, 4> haloUniform(std::uint32_t haloArgb);
  // (halo width in device pixels, distance span, bias, 0).
  static std::array<float, 4> paramsUniform(double haloWidth, double scale);

  bool initialize();
  bool ready() const;
  void uploadAtlas(MapBgfxGlyphAtlas* atlas);
  void draw(bgfx::ViewId view, const MapBgfxHudCanvas& canvas, const QSizeF& size, std::uint32_t haloArgb,
            double haloWidth, double scale, const QPointF& offset);
  void release();

  bgfx::VertexLayout layout;
  bgfx::ProgramHandle program;
  bgfx::UniformHandle viewportUniform;
  bgfx::UniformHandle haloUniformHandle;
  bgfx::UniformHandle paramsUniformHandle;
  bgfx::UniformHandle atlasUniform;
  bgfx::UniformHandle sdfSampler;
  MapBgfxHudAtlasTexture distance;
  bool warned = false;
};

}  // namespace velto::map
