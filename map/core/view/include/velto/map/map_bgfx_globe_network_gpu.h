#pragma once

// The GPU side of the globe network: five vertex layouts over the scene's vertex structs, thirteen
// resizable stream buffers and one icon-order index buffer (whatever the network's size), the
// programs, uniforms, samplers and model textures, and the one draw pass of a frame in a fixed
// order. Each class starts with invalid handles; release() is idempotent and initialize() may
// follow it again. Failures are reported by results only. GUI thread only.

#include <velto/map/bgfx.h>
#include <velto/map/map_bgfx_entity_style.h>
#include <velto/map/map_bgfx_globe_surface_gpu.h>
#include <velto/map/map_globe_network_intake.h>

#include <QByteArray>
#include <QImage>

#include <array>
#include <cstdint>

namespace velto::map {

// Slots of the stream buffers; also the order of the draw input's stream pairs.
enum class MapBgfxGlobeStream : int {
  Links = 0,
  Nodes = 1,
  SelectedLinks = 2,
  SelectedNodes = 3,
  DiagnosticLinks = 4,
  DiagnosticNodes = 5,
  FlowDirections = 6,
  Icons = 7,
  UndergroundLinks = 8,
  Junctions = 9,
  UndergroundJunctions = 10,
  Tanks = 11,
  Reservoirs = 12,
};
inline constexpr int kMapBgfxGlobeStreamCount = 13;

MapBgfxGlobeStream mapBgfxGlobeStreamOf(MapGlobeStream stream);

class MapBgfxGlobeVertexLayouts {
public:
  enum class Kind : int { Link, Node, Icon, Junction, Model };
  struct Strides {
    int link = 72;
    int node = 52;
    int icon = 52;
    int junction = 40;
    int model = 40;
  };

  bool initialize(const Strides& strides);
  bool valid() const { return valid_; }
  const bgfx::VertexLayout& layout(Kind kind) const { return layouts_[std::size_t(kind)]; }
  const bgfx::VertexLayout& layoutFor(MapBgfxGlobeStream stream) const;

private:
  std::array<bgfx::VertexLayout, 5> layouts_{};
  bool valid_ = false;
};

// Every mip level of an RGBA8 premultiplied image, level 0 first, rows top to bottom.
struct MapBgfxGlobeMipTexture {
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  QByteArray bytes;

  bool isEmpty() const { return width == 0 || height == 0 || bytes.isEmpty(); }
  // The byte count of the whole chain for a width and height.
  static std::uint64_t chainBytes(std::uint32_t width, std::uint32_t height);
};
MapBgfxGlobeMipTexture mapBgfxGlobeMipTexture(const QImage& image);

struct MapBgfxGlobeStreamPair {
  bgfx::DynamicVertexBufferHandle buffer;
  std::uint32_t count = 0;
};

// The inputs of one draw pass.
struct MapBgfxGlobeGpuInput {
  bgfx::ViewId view = 0;
  std::array<MapBgfxGlobeStreamPair, kMapBgfxGlobeStreamCount> streams{};
  std::array<bgfx::ProgramHandle, 8> programs{};
  bgfx::UniformHandle viewProjectionUniform;
  std::array<bgfx::UniformHandle, 5> vecUniforms{};  // viewport, params, camera right, up, eye
  bgfx::TextureHandle iconTexture;
  bgfx::TextureHandle tankTexture;
  bgfx::TextureHandle reservoirTexture;
  bgfx::UniformHandle iconSampler;
  bgfx::UniformHandle albedoSampler;
  bgfx::DynamicIndexBufferHandle iconOrder;
  std::uint32_t iconOrderCount = 0;
  std::uint8_t undergroundDrawMode = 0;  // 0 see-through, 1 X-ray, 2 hidden
  bool junctionsVisible = true;
};

struct MapBgfxGlobeFrameUniforms {
  std::array<float, 16> viewProjection{};  // column-major
  std::array<float, 4> viewport{};         // width, height, link half-thickness, junction half-size
  std::array<float, 4> params{};           // orbit distance, icon size, depth scale, depth bias
  std::array<float, 4> cameraRight{};
  std::array<float, 4> cameraUp{};
  std::array<float, 4> cameraEye{};
};

class MapBgfxGlobeBufferPool {
public:
  static constexpr int kIconOrderSlot = 13;

  MapBgfxGlobeBufferPool() = default;
  MapBgfxGlobeBufferPool(const MapBgfxGlobeBufferPool&) = delete;
  MapBgfxGlobeBufferPool& operator=(const MapBgfxGlobeBufferPool&) = delete;

  // Bytes written, 0 on refusal (the stream then draws nothing until a later upload succeeds).
  std::uint64_t upload(MapBgfxGlobeStream stream, const bgfx::VertexLayout& layout, const void* data,
                       std::uint64_t count, std::uint64_t stride);
  std::uint64_t uploadIconOrder(const std::uint32_t* indices, std::uint64_t count);
  void populateInput(MapBgfxGlobeGpuInput* input) const;
  void release();

  std::uint32_t count(MapBgfxGlobeStream stream) const { return counts_[std::size_t(stream)]; }
  bgfx::DynamicVertexBufferHandle buffer(MapBgfxGlobeStream stream) const {
    return vertexBuffers_[std::size_t(stream)];
  }
  std::uint32_t iconOrderCount() const { return counts_[kIconOrderSlot]; }

private:
  std::array<bgfx::DynamicVertexBufferHandle, kMapBgfxGlobeStreamCount> vertexBuffers_{};
  bgfx::DynamicIndexBufferHandle iconOrder_;
  std::array<std::uint32_t, 14> counts_{};
};

class MapBgfxGlobeResourcePool {
public:
  MapBgfxGlobeResourcePool() = default;
  MapBgfxGlobeResourcePool(const MapBgfxGlobeResourcePool&) = delete;
  MapBgfxGlobeResourcePool& operator=(const MapBgfxGlobeResourcePool&) = delete;

  bool initialize(const MapBgfxGlobeProgramLoader& loader, const MapBgfxGlobeMipTexture& tank,
                  const MapBgfxGlobeMipTexture& reservoir);
  bool ready() const;
  void populateInput(MapBgfxGlobeGpuInput* input) const;
  void release();

  std::array<bgfx::ProgramHandle, 8> programs{};
  bgfx::UniformHandle viewProjectionUniform;
  std::array<bgfx::UniformHandle, 5> vecUniforms{};
  bgfx::UniformHandle iconSampler;
  bgfx::UniformHandle albedoSampler;
  bgfx::TextureHandle tankTexture;
  bgfx::TextureHandle reservoirTexture;
};

struct MapBgfxGlobeGpu {
  // The vertex and fragment shaders of the eight programs, in slot order.
  static const std::array<std::array<const char*, 2>, 8> kPrograms;
  // Submits the frame's draws on the input's view; returns how many were submitted.
  static int draw(const MapBgfxGlobeGpuInput& input, const MapBgfxGlobeFrameUniforms& uniforms,
                  const MapBgfx2dStyleBinding& style);
};

}  // namespace velto::map
