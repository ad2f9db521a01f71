#pragma once

// Every GPU object of the globe surface and its draw calls: the shared grid index buffers, the
// dynamic buffers of the tile window, the caps and the wireframe, the terrain and wireframe
// programs with their two 1x1 colour textures, the sky and the heat map pages. Each class starts
// with invalid handles; release() is idempotent and initialize() may follow it again. Failures are
// reported by results, never logged. GUI thread only (the device is single-threaded).

#include <velto/map/bgfx.h>

#include <array>
#include <cstdint>
#include <functional>

namespace velto::map {

// Vertex shader name, fragment shader name -> program (invalid on failure).
using MapBgfxGlobeProgramLoader = std::function<bgfx::ProgramHandle(const char*, const char*)>;

inline constexpr std::array<float, 4> kMapBgfxGlobeWholeTexture = {0.0f, 0.0f, 1.0f, 1.0f};

class MapBgfxGlobeTileIndexPool {
public:
  MapBgfxGlobeTileIndexPool() = default;
  MapBgfxGlobeTileIndexPool(const MapBgfxGlobeTileIndexPool&) = delete;
  MapBgfxGlobeTileIndexPool& operator=(const MapBgfxGlobeTileIndexPool&) = delete;

  // The grid index buffer of a resolution (segments per side, 1..64), made on first use.
  bgfx::IndexBufferHandle get(int resolution);
  void release();

  std::array<bgfx::IndexBufferHandle, 65> indexBuffers{};
};

class MapBgfxGlobeTerrainBufferPool {
public:
  MapBgfxGlobeTerrainBufferPool() = default;
  MapBgfxGlobeTerrainBufferPool(const MapBgfxGlobeTerrainBufferPool&) = delete;
  MapBgfxGlobeTerrainBufferPool& operator=(const MapBgfxGlobeTerrainBufferPool&) = delete;

  bool uploadWindow(const bgfx::VertexLayout& layout, const void* data, std::uint64_t vertexCount,
                    std::uint64_t stride);
  bool uploadWireframe(const bgfx::VertexLayout& layout, const void* data, std::uint64_t vertexCount,
                       std::uint64_t stride);
  bool uploadCaps(const bgfx::VertexLayout& layout, const void* vertices, std::uint64_t vertexCount,
                  std::uint64_t stride, const std::uint32_t* indices, std::uint64_t indexCount);
  // Rewrites vertices firstVertex..firstVertex + patchVertexCount - 1 of the window from `data`,
  // the whole window vertex array of vertexCount vertices (which must match the last upload).
  bool patchWindow(const void* data, std::uint64_t vertexCount, std::uint64_t firstVertex,
                   std::uint64_t patchVertexCount, std::uint64_t stride);
  // Creates the buffer (resizable) when the handle is invalid, then writes from element 0.
  static bool replaceVertices(bgfx::DynamicVertexBufferHandle* handle, const bgfx::VertexLayout& layout,
                              const void* data, std::uint64_t vertexCount, std::uint64_t stride);
  static bool replaceIndices(bgfx::DynamicIndexBufferHandle* handle, const std::uint32_t* indices,
                             std::uint64_t indexCount);
  void release();

  bgfx::DynamicVertexBufferHandle windowBuffer;
  bgfx::DynamicVertexBufferHandle capVertexBuffer;
  bgfx::DynamicIndexBufferHandle capIndexBuffer;
  bgfx::DynamicVertexBufferHandle wireframeBuffer;
  std::uint64_t windowVertexCount = 0;
  std::uint64_t windowVertexStride = 0;
};

class MapBgfxGlobeTerrainGpu {
public:
  // The uniforms shared by every terrain draw of one frame.
  struct Frame {
    float viewProjection[16] = {};  // column-major, for the render origin
    float background[4] = {};       // rgb 0..1, opacity 0..1
    float origin[4] = {};           // render origin, ECEF metres
    float light[4] = {};            // direction in the local east/north/up frame
    float shading[4] = {};          // hill-shade strength, normalisation divisor
  };
  // The heat map binding of one tile draw; the pointed-to floats must live until the submit.
  struct Heatmap {
    bgfx::ProgramHandle program;
    bgfx::UniformHandle sampler;
    bgfx::UniformHandle rectUniform;
    bgfx::UniformHandle styleUniform;
    bgfx::TextureHandle texture;
    const float* rect = nullptr;
    const float* style = nullptr;
  };

  MapBgfxGlobeTerrainGpu() = default;
  MapBgfxGlobeTerrainGpu(const MapBgfxGlobeTerrainGpu&) = delete;
  MapBgfxGlobeTerrainGpu& operator=(const MapBgfxGlobeTerrainGpu&) = delete;

  // Colours are R, G, B, A bytes.
  bool initialize(const MapBgfxGlobeProgramLoader& loader,
                  const std::array<std::uint8_t, 4>& missingTileColour,
                  const std::array<std::uint8_t, 4>& polarCapColour);
  bool ready() const;
  void bindSurface(const Frame& frame, const float* tileRect) const;
  bool drawTile(bgfx::ViewId view, bgfx::DynamicVertexBufferHandle windowBuffer, std::uint32_t firstVertex,
                std::uint32_t vertexCount, bgfx::IndexBufferHandle indexBuffer, bgfx::TextureHandle texture,
                const float* tileRect, const Frame& frame, const Heatmap* heatmap = nullptr) const;
  bool drawCap(bgfx::ViewId view, bgfx::DynamicVertexBufferHandle capVertexBuffer,
               bgfx::DynamicIndexBufferHandle capIndexBuffer, std::uint32_t firstIndex,
               std::uint32_t indexCount, const Frame& frame) const;
  bool drawWireframe(bgfx::ViewId view, bgfx::DynamicVertexBufferHandle wireframeBuffer,
                     std::uint32_t vertexCount, const Frame& frame) const;
  void release();

  bgfx::ProgramHandle surfaceProgram;
  bgfx::ProgramHandle wireframeProgram;
  bgfx::UniformHandle viewProjectionUniform;
  bgfx::UniformHandle tileUniform;
  bgfx::UniformHandle backgroundUniform;
  bgfx::UniformHandle originUniform;
  bgfx::UniformHandle lightUniform;
  bgfx::UniformHandle shadingUniform;
  bgfx::UniformHandle tileSampler;
  bgfx::TextureHandle missingTileTexture;
  bgfx::TextureHandle polarCapTexture;
};

class MapBgfxGlobeSkyGpu {
public:
  // forward, right, up, vertical, params (eye height km, ground radius km, 0, 0).
  struct Frame {
    float forward[4] = {};
    float right[4] = {};
    float up[4] = {};
    float vertical[4] = {};
    float params[4] = {};
  };
  // One triangle over the whole clip square.
  static constexpr std::array<float, 6> kSkyTriangle = {-1.0f, -1.0f, 3.0f, -1.0f, -1.0f, 3.0f};

  MapBgfxGlobeSkyGpu() = default;
  MapBgfxGlobeSkyGpu(const MapBgfxGlobeSkyGpu&) = delete;
  MapBgfxGlobeSkyGpu& operator=(const MapBgfxGlobeSkyGpu&) = delete;

  bool initialize(const MapBgfxGlobeProgramLoader& loader);
  bool ready() const;
  bool draw(bgfx::ViewId view, const Frame& frame) const;
  void release();

  bgfx::ProgramHandle program;
  bgfx::VertexBufferHandle vertexBuffer;
  std::array<bgfx::UniformHandle, 5> uniforms{};  // forward, right, up, vertical, params
};

class MapBgfxGlobeHeatmapGpu {
public:
  static constexpr int kPageCount = 4;
  static constexpr int kPageSize = 2048;

  // One corner of a stamp (or of a cell's clearing quad) baked into a page.
  struct BakeVertex {
    float corner[2] = {};      // -1..1
    float stamp[4] = {};       // centre x, y and radius in cell texels; solid fraction or -1 to clear
    float colour[4] = {};      // rgba 0..1
    float cellOrigin[2] = {};  // the cell's top-left texel in the page
  };
  static_assert(sizeof(BakeVertex) == 48);

  struct Page {
    bgfx::TextureHandle texture;
    bgfx::FrameBufferHandle frameBuffer;
  };

  MapBgfxGlobeHeatmapGpu() = default;
  MapBgfxGlobeHeatmapGpu(const MapBgfxGlobeHeatmapGpu&) = delete;
  MapBgfxGlobeHeatmapGpu& operator=(const MapBgfxGlobeHeatmapGpu&) = delete;

  bool initialize(const MapBgfxGlobeProgramLoader& loader);
  bool ready() const;
  bool ensurePage(int page);
  bgfx::TextureHandle pageTexture(int page) const;
  MapBgfxGlobeTerrainGpu::Heatmap composite(int page, const float* rect, const float* style) const;
  // The four bake views run first, then the surface view.
  void orderViews(bgfx::ViewId surfaceView, bgfx::ViewId bakeViewBase) const;
  bool bakePage(bgfx::ViewId view, int page, const BakeVertex* clearVertices, std::uint32_t clearCount,
                const BakeVertex* stampVertices, std::uint32_t stampCount) const;
  // The stamp batch alone, composed over what the page holds: the rest of a cell whose stamps
  // did not fit the batch that cleared it.
  bool bakeStamps(bgfx::ViewId view, int page, const BakeVertex* stampVertices,
                  std::uint32_t stampCount) const;
  void release();

  bgfx::ProgramHandle compositeProgram;
  bgfx::ProgramHandle bakeProgram;
  bgfx::UniformHandle rectUniform;
  bgfx::UniformHandle styleUniform;
  bgfx::UniformHandle bakeUniform;
  bgfx::UniformHandle heatmapSampler;
  bgfx::VertexLayout bakeLayout;
  std::array<Page, kPageCount> pages{};

private:
  void setUpBakeView(bgfx::ViewId view, int page) const;
  bool submitBakeBatch(bgfx::ViewId view, const BakeVertex* vertices, std::uint32_t count,
                       std::uint64_t state) const;
};

}  // namespace velto::map
