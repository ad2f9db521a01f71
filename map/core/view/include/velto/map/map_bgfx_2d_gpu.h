#pragma once

// The water network on the 2D map, on the GPU: five programs, their uniforms, the icon atlas
// texture, static buffers per mesh chunk of the main mesh and of two highlight layers, and the
// per-frame draw (heat map, attachments, links, chevrons, highlight lines, nodes, highlight
// nodes, icons) culled by chunk.

#include <velto/map/bgfx.h>
#include <velto/map/map_bgfx_2d_mesh.h>
#include <velto/map/map_bgfx_entity_style.h>

#include <QImage>
#include <QList>

namespace velto::map {

class MapBgfx2dGpu {
public:
  struct ChunkBuffers {
    bgfx::VertexBufferHandle lineVertices;
    bgfx::IndexBufferHandle lineIndices;
    quint32 lineIndexCount = 0;
    bgfx::VertexBufferHandle attachmentVertices;
    bgfx::IndexBufferHandle attachmentIndices;
    quint32 attachmentIndexCount = 0;
    bgfx::VertexBufferHandle nodeVertices;
    quint32 nodeVertexCount = 0;
    bgfx::VertexBufferHandle iconVertices;
    quint32 iconVertexCount = 0;
    bgfx::VertexBufferHandle chevronVertices;
    bgfx::IndexBufferHandle chevronIndices;
    quint32 chevronIndexCount = 0;
  };
  struct HighlightLayer {
    MapBgfx2dMesh mesh{false};
    QList<ChunkBuffers> buffers;
    bool drawable() const { return mesh.prepared() && buffers.size() == mesh.chunks().size(); }
  };
  // Logical pixels; the sizes of one frame (chevron size 0 while flow arrows are off).
  using Style = MapBgfx2dSymbology::Sizes;
  struct FrameStats {
    int chunkCount = 0;
    int visibleChunkCount = 0;
    int drawCalls = 0;
  };

  MapBgfx2dGpu() = default;
  MapBgfx2dGpu(const MapBgfx2dGpu&) = delete;
  MapBgfx2dGpu& operator=(const MapBgfx2dGpu&) = delete;

  bool initialize(const QImage& iconAtlas);
  bgfx::TextureHandle iconAtlas() const { return atlas_; }
  // False only when an upload failed.
  bool synchronize(const MapBgfx2dScene& scene, const MapBgfx2dIconFunction& icon);
  bool setHighlights(const MapBgfx2dScene& primary, bool emphasis, const MapBgfx2dScene& secondary);
  FrameStats draw(bgfx::ViewId view, const MapBgfx2d::Camera& camera, const Style& style,
                  const MapBgfx2dStyleBinding& binding) const;
  void release();
  void releaseChunks();

  const MapBgfx2dMesh& mesh() const { return mesh_; }
  quint64 uploadCount() const { return uploadCount_; }
  quint64 uploadedBytes() const { return uploadedBytes_; }
  const HighlightLayer& layerA() const { return layerA_; }
  const HighlightLayer& layerB() const { return layerB_; }

  // The vertex strides of the four layouts (node, line, icon, chevron).
  static std::array<std::uint16_t, 4> layoutStrides();

private:
  static void releaseBuffers(QList<ChunkBuffers>& buffers);
  bool uploadMesh(const MapBgfx2dMesh& mesh, QList<ChunkBuffers>& buffers, quint64& bytes);
  bool setHighlightLayer(HighlightLayer& layer, const MapBgfx2dScene& scene);
  void setCameraUniforms(const MapBgfx2dMeshChunk& chunk, const MapBgfx2d::Camera& camera) const;

  // One frame's draw: its view, camera, sizes and style binding, the main mesh's chunks in view
  // and the counts it keeps. Each layer is drawn by a step of its own, in the order of the header.
  using StyleMode = MapBgfx2dStyleBinding::Mode;
  using StyleTable = MapBgfx2dStyleBinding::Table;
  struct DrawPass {
    bgfx::ViewId view;
    const MapBgfx2d::Camera& camera;
    const Style& style;
    const MapBgfx2dStyleBinding& binding;
    QList<qsizetype> visible;
    FrameStats* stats;
  };
  void submitChunk(const DrawPass& pass, const MapBgfx2dMeshChunk& chunk, StyleMode mode, StyleTable table,
                   bgfx::ProgramHandle program, std::uint64_t state) const;
  void drawHeatmap(const DrawPass& pass) const;
  void drawLines(const DrawPass& pass) const;
  void drawChevrons(const DrawPass& pass) const;
  void drawHighlightLines(const DrawPass& pass, const HighlightLayer& layer, double half,
                          StyleMode mode) const;
  void drawNodes(const DrawPass& pass) const;
  void drawHighlightNodes(const DrawPass& pass, const HighlightLayer& layer, double radius,
                          StyleMode mode) const;
  void drawIcons(const DrawPass& pass) const;
  bool createIconAtlas(const QImage& image);

  bgfx::VertexLayout nodeLayout_;
  bgfx::VertexLayout lineLayout_;
  bgfx::VertexLayout iconLayout_;
  bgfx::VertexLayout chevronLayout_;
  MapBgfx2dMesh mesh_{true};
  QList<ChunkBuffers> buffers_;
  HighlightLayer layerA_;
  HighlightLayer layerB_;
  bool emphasis_ = false;
  bgfx::ProgramHandle point_;
  bgfx::ProgramHandle line_;
  bgfx::ProgramHandle icon_;
  bgfx::ProgramHandle flow_;
  bgfx::ProgramHandle heatmap_;
  bgfx::UniformHandle cameraUniform_;
  bgfx::UniformHandle pixelUniform_;
  bgfx::UniformHandle lineStyle_;
  bgfx::UniformHandle markerStyle_;
  bgfx::UniformHandle iconStyle_;
  bgfx::UniformHandle flowStyle_;
  bgfx::UniformHandle flowLimits_;
  bgfx::UniformHandle heatmapStyle_;
  bgfx::UniformHandle atlasSampler_;
  bgfx::TextureHandle atlas_;
  quint64 uploadCount_ = 0;
  quint64 uploadedBytes_ = 0;
};

}  // namespace velto::map
