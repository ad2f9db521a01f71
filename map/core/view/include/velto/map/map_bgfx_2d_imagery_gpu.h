#pragma once

// The imagery atlas on the GPU: one texture per atlas page, tile uploads with their border,
// the batched draw of a 2D imagery layout and the trimming at the end of each frame.

#include <velto/map/bgfx.h>
#include <velto/map/map_bgfx_2d_imagery.h>
#include <velto/map/map_bgfx_2d_imagery_atlas.h>

#include <QColor>
#include <QImage>
#include <QList>

namespace velto::map {

class MapBgfx2dImageryGpu {
public:
  static constexpr int kTileCapacity = 384;

  MapBgfx2dImageryGpu() = default;
  MapBgfx2dImageryGpu(const MapBgfx2dImageryGpu&) = delete;
  MapBgfx2dImageryGpu& operator=(const MapBgfx2dImageryGpu&) = delete;

  static quint64 keyFor(const MapBgfx2dImagery::TileId& tile);

  bool initialize();
  void release();
  void clearTextures();
  void destroyPage(int index);
  bool hasTexture(const MapBgfx2dImagery::TileId& tile) const;
  void markUsed(const MapBgfx2dImagery::Layout& layout);
  bool uploadTexture(const MapBgfx2dImagery::TileId& tile, const QImage& image);
  bool atlasRect(const MapBgfx2dImagery::TileId& tile, bgfx::TextureHandle& texture, float rect[4]);
  void draw(bgfx::ViewId view, const MapBgfx2dImagery::Layout& layout, double width, double height,
            const QColor& background, double opacity);
  void endFrame();

  const MapBgfx2dImageryAtlas& atlas() const { return atlas_; }
  quint64 uploads() const { return uploads_; }
  int drawCalls() const { return drawCalls_; }
  quint64 frame() const { return frame_; }

private:
  MapBgfx2dImageryAtlas atlas_;
  QList<bgfx::TextureHandle> pageTextures_;
  bgfx::VertexLayout layout_;
  bgfx::ProgramHandle program_;
  bgfx::UniformHandle tileSampler_;
  bgfx::UniformHandle backgroundUniform_;
  quint64 frame_ = 0;
  quint64 uploads_ = 0;
  int drawCalls_ = 0;
};

}  // namespace velto::map
