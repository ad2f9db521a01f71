/*
 * Holds the GPU side of the globe network: vertex layouts, mip chains, growing vertex and index
 * buffers, shader resources, and the pass that draws them. The two pools each copy their handles
 * into one MapBgfxGlobeGpuInput, which the draw pass reads without owning anything in it. A
 * stream's count is the common signal: it is zero unless the last upload succeeded, and the pass
 * skips streams with a zero count. Program and uniform indices are shared by position between the
 * tables here, so their orders must change together.
 */
#include <velto/map/map_bgfx_globe_network_gpu.h>
#include <velto/map/map_image_conversion.h>

#include <cstring>
#include <span>

namespace velto::map {

namespace {

// Resetting the handle after destroying it is what lets release run twice, as it does when a
// failed initialize is followed by the owner's own release. It relies on a default-made handle
// counting as invalid.
template <typename Handle>
void destroyGlobeNetworkHandle(Handle* handle) {
  if (bgfx::isValid(*handle)) {
    bgfx::destroy(*handle);
  }
  *handle = Handle{};
}

// Blends premultiplied colour with no depth test or write, so it paints over whatever is already
// there.
constexpr std::uint64_t kGlobeNetStateA =
    bgfx::state::WriteRgb | bgfx::state::WriteA | bgfx::state::BlendPremultiplied | bgfx::state::Msaa;
// Tests and writes depth: these draws hide behind nearer surfaces and also hide what comes later
// behind them.
constexpr std::uint64_t kGlobeNetStateB =
    kGlobeNetStateA | bgfx::state::WriteZ | bgfx::state::DepthTestLequal;
// Tests depth without writing it, so draws in this state are hidden by nearer surfaces but do not
// block later ones.
constexpr std::uint64_t kGlobeNetStateC = kGlobeNetStateA | bgfx::state::DepthTestLequal;
// Adds culling of clockwise faces to the depth-tested state; the model steps use it.
constexpr std::uint64_t kGlobeNetStateD = kGlobeNetStateB | bgfx::state::CullCw;

// The upper bound is the used bytes plus 255, because the padding is handed to skip() as an 8-bit
// number. For links that is 64 + 255 = 319; the multiple-of-four rule then makes 316 the largest
// stride that passes.
bool globeNetworkStrideFits(int stride, int used, int upper) {
  return stride >= used && stride <= upper && stride % 4 == 0;
}

}  // namespace

// There is no default case, so a compiler that checks switches can point out a new enumerator. The
// return at the end serves only values outside the enum.
MapBgfxGlobeStream mapBgfxGlobeStreamOf(MapGlobeStream stream) {
  switch (stream) {
    case MapGlobeStream::Links:
      return MapBgfxGlobeStream::Links;
    case MapGlobeStream::Nodes:
      return MapBgfxGlobeStream::Nodes;
    case MapGlobeStream::SelectedLinks:
      return MapBgfxGlobeStream::SelectedLinks;
    case MapGlobeStream::SelectedNodes:
      return MapBgfxGlobeStream::SelectedNodes;
    case MapGlobeStream::DiagnosticLinks:
      return MapBgfxGlobeStream::DiagnosticLinks;
    case MapGlobeStream::DiagnosticNodes:
      return MapBgfxGlobeStream::DiagnosticNodes;
    case MapGlobeStream::FlowDirections:
      return MapBgfxGlobeStream::FlowDirections;
    case MapGlobeStream::Icons:
      return MapBgfxGlobeStream::Icons;
    case MapGlobeStream::Tanks:
      return MapBgfxGlobeStream::Tanks;
    case MapGlobeStream::Reservoirs:
      return MapBgfxGlobeStream::Reservoirs;
    case MapGlobeStream::UndergroundLinks:
      return MapBgfxGlobeStream::UndergroundLinks;
    case MapGlobeStream::UndergroundJunctions:
      return MapBgfxGlobeStream::UndergroundJunctions;
    case MapGlobeStream::Junctions:
      return MapBgfxGlobeStream::Junctions;
  }
  return MapBgfxGlobeStream::Links;
}

// Layouts.

bool MapBgfxGlobeVertexLayouts::initialize(const Strides& strides) {
  valid_ = false;
  // Junctions must be exactly 40 bytes, since their layout has no padding step: 12 for the
  // position, 8 for two floats, 16 for the colour and 4 for one float.
  if (!globeNetworkStrideFits(strides.link, 64, 319) || !globeNetworkStrideFits(strides.node, 44, 299) ||
      !globeNetworkStrideFits(strides.icon, 44, 299) || strides.junction != 40 ||
      !globeNetworkStrideFits(strides.model, 36, 291)) {
    return false;
  }
  using bgfx::Attrib;
  using bgfx::AttribType;
  // Uses 64 bytes: 12 + 12 + 8 + 16 + 4 + 12. A link stride of 72 therefore skips the last 8.
  layouts_[std::size_t(Kind::Link)]
      .begin()
      .add(Attrib::Position, 3, AttribType::Float)
      .add(Attrib::TexCoord0, 3, AttribType::Float)
      .add(Attrib::TexCoord1, 2, AttribType::Float)
      .add(Attrib::Color0, 4, AttribType::Float)
      .add(Attrib::TexCoord2, 1, AttribType::Float)
      .add(Attrib::TexCoord3, 3, AttribType::Float)
      .skip(std::uint8_t(strides.link - 64))
      .end();
  layouts_[std::size_t(Kind::Node)]
      .begin()
      .add(Attrib::Position, 3, AttribType::Float)
      .add(Attrib::TexCoord1, 2, AttribType::Float)
      .add(Attrib::Color0, 4, AttribType::Float)
      .add(Attrib::TexCoord2, 1, AttribType::Float)
      .add(Attrib::TexCoord4, 1, AttribType::Float)
      .skip(std::uint8_t(strides.node - 44))
      .end();
  layouts_[std::size_t(Kind::Icon)]
      .begin()
      .add(Attrib::Position, 3, AttribType::Float)
      .add(Attrib::TexCoord1, 2, AttribType::Float)
      .add(Attrib::TexCoord5, 2, AttribType::Float)
      .add(Attrib::Color0, 4, AttribType::Float)
      .skip(std::uint8_t(strides.icon - 44))
      .end();
  layouts_[std::size_t(Kind::Junction)]
      .begin()
      .add(Attrib::Position, 3, AttribType::Float)
      .add(Attrib::TexCoord1, 2, AttribType::Float)
      .add(Attrib::Color0, 4, AttribType::Float)
      .add(Attrib::TexCoord2, 1, AttribType::Float)
      .end();
  // Uses 36 bytes: 12 + 12 + 8 + 4. A stride of 40 leaves 4 to skip.
  layouts_[std::size_t(Kind::Model)]
      .begin()
      .add(Attrib::Position, 3, AttribType::Float)
      .add(Attrib::Normal, 3, AttribType::Float)
      .add(Attrib::TexCoord5, 2, AttribType::Float)
      .add(Attrib::TexCoord2, 1, AttribType::Float)
      .skip(std::uint8_t(strides.model - 36))
      .end();
  // Compares what bgfx computed with what the caller asked for, so a layout that came out
  // different is caught before data is read with the wrong step. The plain indices rely on Kind
  // running link, node, icon, junction, model.
  valid_ = layouts_[0].getStride() == strides.link && layouts_[1].getStride() == strides.node &&
           layouts_[2].getStride() == strides.icon && layouts_[3].getStride() == strides.junction &&
           layouts_[4].getStride() == strides.model;
  return valid_;
}

const bgfx::VertexLayout& MapBgfxGlobeVertexLayouts::layoutFor(MapBgfxGlobeStream stream) const {
  switch (stream) {
    case MapBgfxGlobeStream::Nodes:
    case MapBgfxGlobeStream::SelectedNodes:
    case MapBgfxGlobeStream::DiagnosticNodes:
      return layout(Kind::Node);
    case MapBgfxGlobeStream::Icons:
      return layout(Kind::Icon);
    case MapBgfxGlobeStream::Junctions:
    case MapBgfxGlobeStream::UndergroundJunctions:
      return layout(Kind::Junction);
    case MapBgfxGlobeStream::Tanks:
    case MapBgfxGlobeStream::Reservoirs:
      return layout(Kind::Model);
    // Covers links, selected links, diagnostic links, flow directions and underground links, which
    // share the link vertex. A new stream lands here too unless it gets a case of its own.
    default:
      return layout(Kind::Link);
  }
}

// Mip textures.

std::uint64_t MapBgfxGlobeMipTexture::chainBytes(std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0) {
    return 0;
  }
  std::uint64_t bytes = 0;
  for (;;) {
    bytes += std::uint64_t(width) * height * 4;
    if (width == 1 && height == 1) {
      return bytes;
    }
    width = std::max<std::uint32_t>(width / 2, 1);
    height = std::max<std::uint32_t>(height / 2, 1);
  }
}

// Packs the levels from largest to smallest without gaps, the form makeGlobeModelTexture hands
// over in one piece. A null or oversized image gives an empty result, which the resource pool
// refuses.
MapBgfxGlobeMipTexture mapBgfxGlobeMipTexture(const QImage& image) {
  MapBgfxGlobeMipTexture out;
  if (image.isNull() || image.width() > 65535 || image.height() > 65535) {
    return out;
  }
  out.width = std::uint16_t(image.width());
  out.height = std::uint16_t(image.height());
  out.bytes.reserve(qsizetype(MapBgfxGlobeMipTexture::chainBytes(out.width, out.height)));
  QImage level = convertedImage(image, QImage::Format_RGBA8888_Premultiplied);
  for (;;) {
    // Rows are copied one by one at exactly four bytes a pixel, so any padding at the end of a
    // scan line stays out of the chain.
    const qsizetype rowBytes = qsizetype(level.width()) * 4;
    for (int y = 0; y < level.height(); ++y) {
      out.bytes.append(reinterpret_cast<const char*>(level.constScanLine(y)), rowBytes);
    }
    if (level.width() == 1 && level.height() == 1) {
      break;
    }
    // Each level from the one before, as the chain's definition asks.
    level = halvedImage(level);
  }
  return out;
}

// Buffer pool.

std::uint64_t MapBgfxGlobeBufferPool::upload(MapBgfxGlobeStream stream, const bgfx::VertexLayout& layout,
                                             const void* data, std::uint64_t count, std::uint64_t stride) {
  const int slot = int(stream);
  if (slot < 0 || slot >= kMapBgfxGlobeStreamCount) {
    return 0;
  }
  // Cleared before the checks, so that after a refusal the stream is not drawn with a count that
  // belongs to older data.
  counts_[std::size_t(slot)] = 0;
  // Count and total size must both fit in 32 bits. The stride must equal the layout's, or each
  // vertex after the first would be read from the wrong place.
  if (count == 0 || count > 0xffffffffull || data == nullptr || stride == 0 ||
      count * stride > 0xffffffffull || stride != layout.getStride()) {
    return 0;
  }
  bgfx::DynamicVertexBufferHandle& handle = vertexBuffers_[std::size_t(slot)];
  if (!bgfx::isValid(handle)) {
    handle = bgfx::createDynamicVertexBuffer(std::uint32_t(count), layout, bgfx::buffer::AllowResize);
    if (!bgfx::isValid(handle)) {
      return 0;
    }
  }
  const std::uint64_t bytes = count * stride;
  if (!bgfx::update(handle, 0, std::span(static_cast<const std::byte*>(data), std::size_t(bytes)))) {
    return 0;
  }
  counts_[std::size_t(slot)] = std::uint32_t(count);
  return bytes;
}

std::uint64_t MapBgfxGlobeBufferPool::uploadIconOrder(const std::uint32_t* indices, std::uint64_t count) {
  counts_[kIconOrderSlot] = 0;
  // The limit keeps the byte size within 32 bits: 0x3fffffff indices of 4 bytes are 0xfffffffc
  // bytes.
  if (count == 0 || count > 0x3fffffffull || indices == nullptr) {
    return 0;
  }
  if (!bgfx::isValid(iconOrder_)) {
    // Index32 matches the 32-bit values in the span; the update below passes raw bytes, so the
    // width has to be right here.
    iconOrder_ = bgfx::createDynamicIndexBuffer(std::uint32_t(count),
                                                bgfx::buffer::Index32 | bgfx::buffer::AllowResize);
    if (!bgfx::isValid(iconOrder_)) {
      return 0;
    }
  }
  if (!bgfx::update(iconOrder_, 0, std::as_bytes(std::span(indices, std::size_t(count))))) {
    return 0;
  }
  counts_[kIconOrderSlot] = std::uint32_t(count);
  return count * 4;
}

void MapBgfxGlobeBufferPool::populateInput(MapBgfxGlobeGpuInput* input) const {
  if (input == nullptr) {
    return;
  }
  // Copies handles, not ownership. The input is good for one draw and must not be used after
  // release.
  for (std::size_t i = 0; i < vertexBuffers_.size(); ++i) {
    input->streams[i] = {vertexBuffers_[i], counts_[i]};
  }
  input->iconOrder = iconOrder_;
  input->iconOrderCount = counts_[kIconOrderSlot];
}

void MapBgfxGlobeBufferPool::release() {
  for (bgfx::DynamicVertexBufferHandle& handle : vertexBuffers_) {
    destroyGlobeNetworkHandle(&handle);
  }
  destroyGlobeNetworkHandle(&iconOrder_);
  counts_ = {};
}

// Resource pool.

const std::array<std::array<const char*, 2>, 8> MapBgfxGlobeGpu::kPrograms = {{
    {"vs_globe_link", "fs_globe_link"},
    {"vs_globe_link", "fs_globe_link_xray"},
    {"vs_globe_flow", "fs_globe_link"},
    {"vs_globe_node", "fs_globe_node"},
    {"vs_globe_junction", "fs_globe_junction"},
    {"vs_globe_junction", "fs_globe_junction_xray"},
    {"vs_globe_icon", "fs_globe_icon"},
    {"vs_globe_model", "fs_globe_model"},
}};

namespace {

// The byte count must equal the computed chain exactly, because the texture is created with all
// its mip levels from this one block and a short one would be read past its end.
bool globeMipTextureFits(const MapBgfxGlobeMipTexture& texture) {
  const std::uint64_t bytes = std::uint64_t(texture.bytes.size());
  return !texture.isEmpty() && bytes <= 0xffffffffull &&
         bytes == MapBgfxGlobeMipTexture::chainBytes(texture.width, texture.height);
}

bgfx::TextureHandle makeGlobeModelTexture(const MapBgfxGlobeMipTexture& texture) {
  // The layer copies at creation.
  return bgfx::createTexture2D(
      texture.width, texture.height, true, 1, bgfx::TextureFormat::RGBA8,
      bgfx::sampler::UClamp | bgfx::sampler::VClamp,
      std::as_bytes(std::span(texture.bytes.constData(), std::size_t(texture.bytes.size()))));
}

}  // namespace

bool MapBgfxGlobeResourcePool::initialize(const MapBgfxGlobeProgramLoader& loader,
                                          const MapBgfxGlobeMipTexture& tank,
                                          const MapBgfxGlobeMipTexture& reservoir) {
  // Releasing first makes a repeated initialize possible without leaking the old handles. Every
  // failure after this point also ends with an empty pool.
  release();
  if (!loader || !globeMipTextureFits(tank) || !globeMipTextureFits(reservoir)) {
    return false;
  }
  for (std::size_t i = 0; i < programs.size(); ++i) {
    programs[i] = loader(MapBgfxGlobeGpu::kPrograms[i][0], MapBgfxGlobeGpu::kPrograms[i][1]);
    if (!bgfx::isValid(programs[i])) {
      release();
      return false;
    }
  }
  viewProjectionUniform = bgfx::createUniform("u_net_view_proj", bgfx::UniformType::Mat4);
  // These names are in the order of the vectors array in the draw pass: viewport, params, right,
  // up, eye. Swapping two on one side only would feed a shader the wrong vector.
  static constexpr std::array<const char*, 5> kVecNames = {
      "u_net_viewport", "u_net_params", "u_net_camera_right", "u_net_camera_up", "u_net_camera_eye"};
  for (std::size_t i = 0; i < kVecNames.size(); ++i) {
    vecUniforms[i] = bgfx::createUniform(kVecNames[i], bgfx::UniformType::Vec4);
  }
  iconSampler = bgfx::createUniform("s_net_icons", bgfx::UniformType::Sampler);
  albedoSampler = bgfx::createUniform("s_net_albedo", bgfx::UniformType::Sampler);
  tankTexture = makeGlobeModelTexture(tank);
  reservoirTexture = makeGlobeModelTexture(reservoir);
  // The uniforms and textures are not checked one by one above; this single test covers them all,
  // and one invalid handle gives up the whole set.
  if (!ready()) {
    release();
    return false;
  }
  return true;
}

bool MapBgfxGlobeResourcePool::ready() const {
  for (const bgfx::ProgramHandle& program : programs) {
    if (!bgfx::isValid(program)) {
      return false;
    }
  }
  for (const bgfx::UniformHandle& uniform : vecUniforms) {
    if (!bgfx::isValid(uniform)) {
      return false;
    }
  }
  return bgfx::isValid(viewProjectionUniform) && bgfx::isValid(iconSampler) && bgfx::isValid(albedoSampler) &&
         bgfx::isValid(tankTexture) && bgfx::isValid(reservoirTexture);
}

void MapBgfxGlobeResourcePool::populateInput(MapBgfxGlobeGpuInput* input) const {
  if (input == nullptr) {
    return;
  }
  input->programs = programs;
  input->viewProjectionUniform = viewProjectionUniform;
  input->vecUniforms = vecUniforms;
  input->iconSampler = iconSampler;
  input->albedoSampler = albedoSampler;
  input->tankTexture = tankTexture;
  input->reservoirTexture = reservoirTexture;
}

void MapBgfxGlobeResourcePool::release() {
  for (bgfx::ProgramHandle& program : programs) {
    destroyGlobeNetworkHandle(&program);
  }
  destroyGlobeNetworkHandle(&viewProjectionUniform);
  for (bgfx::UniformHandle& uniform : vecUniforms) {
    destroyGlobeNetworkHandle(&uniform);
  }
  destroyGlobeNetworkHandle(&iconSampler);
  destroyGlobeNetworkHandle(&albedoSampler);
  destroyGlobeNetworkHandle(&tankTexture);
  destroyGlobeNetworkHandle(&reservoirTexture);
}

// Draw pass.

int MapBgfxGlobeGpu::draw(const MapBgfxGlobeGpuInput& input, const MapBgfxGlobeFrameUniforms& uniforms,
                          const MapBgfx2dStyleBinding& style) {
  if (!style.ready()) {
    return 0;
  }
  enum class Texture { None, Tank, Reservoir, Icons };
  struct Step {
    // A step whose condition is false is skipped before anything is bound.
    bool condition;
    MapBgfxGlobeStream stream;
    int program;
    // True binds the style in Network mode, false in VertexColour mode, which the selected,
    // diagnostic and model steps use.
    bool entityMode;
    std::uint64_t state;
    Texture texture;
  };
  // The see-through steps draw without depth test ahead of the normal ones, so the network shows
  // through the ground and the depth-tested pass then goes over its visible parts. X-ray instead
  // adds the separate underground streams near the end. Mode 2 does neither.
  const bool seeThrough = input.undergroundDrawMode == 0;
  const bool xray = input.undergroundDrawMode == 1;
  const bool junctions = input.junctionsVisible;
  using S = MapBgfxGlobeStream;
  const std::array<Step, 19> steps = {{
      {seeThrough, S::Links, 0, true, kGlobeNetStateA, Texture::None},
      {seeThrough, S::Nodes, 3, true, kGlobeNetStateA, Texture::None},
      {seeThrough && junctions, S::Junctions, 4, true, kGlobeNetStateA, Texture::None},
      {seeThrough, S::SelectedNodes, 3, false, kGlobeNetStateA, Texture::None},
      {seeThrough, S::DiagnosticLinks, 0, false, kGlobeNetStateA, Texture::None},
      {seeThrough, S::DiagnosticNodes, 3, false, kGlobeNetStateA, Texture::None},
      {true, S::Links, 0, true, kGlobeNetStateB, Texture::None},
      {true, S::FlowDirections, 2, true, kGlobeNetStateC, Texture::None},
      {true, S::Nodes, 3, true, kGlobeNetStateB, Texture::None},
      {junctions, S::Junctions, 4, true, kGlobeNetStateB, Texture::None},
      {true, S::Tanks, 7, false, kGlobeNetStateD, Texture::Tank},
      {true, S::Reservoirs, 7, false, kGlobeNetStateD, Texture::Reservoir},
      {true, S::SelectedLinks, 0, false, kGlobeNetStateA, Texture::None},
      {true, S::SelectedNodes, 3, false, kGlobeNetStateB, Texture::None},
      {true, S::DiagnosticLinks, 0, false, kGlobeNetStateB, Texture::None},
      {true, S::DiagnosticNodes, 3, false, kGlobeNetStateB, Texture::None},
      {xray, S::UndergroundLinks, 1, true, kGlobeNetStateA, Texture::None},
      {xray && junctions, S::UndergroundJunctions, 5, true, kGlobeNetStateA, Texture::None},
      {bgfx::isValid(input.iconTexture), S::Icons, 6, true, kGlobeNetStateA, Texture::Icons},
  }};
  const std::array<const float*, 5> vectors = {uniforms.viewport.data(), uniforms.params.data(),
                                               uniforms.cameraRight.data(), uniforms.cameraUp.data(),
                                               uniforms.cameraEye.data()};
  int submitted = 0;
  for (const Step& step : steps) {
    const MapBgfxGlobeStreamPair& pair = input.streams[std::size_t(step.stream)];
    const bgfx::ProgramHandle program = input.programs[std::size_t(step.program)];
    // All checks come before the first bind, so a skipped step leaves nothing set for the next one
    // to pick up.
    if (!step.condition || pair.count == 0 || !bgfx::isValid(pair.buffer) || !bgfx::isValid(program)) {
      continue;
    }
    bgfx::setVertexBuffer(0, pair.buffer);
    // Without a valid order the icons are drawn straight from the vertex buffer, so a refused
    // order upload costs only the sorting.
    if (step.stream == S::Icons && input.iconOrderCount > 0 && bgfx::isValid(input.iconOrder)) {
      bgfx::setIndexBuffer(input.iconOrder, 0, input.iconOrderCount);
    }
    style.bind(
        step.entityMode ? MapBgfx2dStyleBinding::Mode::Network : MapBgfx2dStyleBinding::Mode::VertexColour,
        MapBgfx2dStyleBinding::Table::Nodes, true);
    bgfx::setUniform(input.viewProjectionUniform, uniforms.viewProjection.data());
    for (std::size_t i = 0; i < vectors.size(); ++i) {
      bgfx::setUniform(input.vecUniforms[i], vectors[i]);
    }
    switch (step.texture) {
      case Texture::Tank:
        // A model without a usable texture or sampler is still submitted; just the texture bind is
        // left out.
        if (bgfx::isValid(input.tankTexture) && bgfx::isValid(input.albedoSampler)) {
          bgfx::setTexture(0, input.albedoSampler, input.tankTexture);
        }
        break;
      case Texture::Reservoir:
        if (bgfx::isValid(input.reservoirTexture) && bgfx::isValid(input.albedoSampler)) {
          bgfx::setTexture(0, input.albedoSampler, input.reservoirTexture);
        }
        break;
      case Texture::Icons:
        bgfx::setTexture(0, input.iconSampler, input.iconTexture);
        break;
      case Texture::None:
        break;
    }
    bgfx::setState(step.state);
    bgfx::submit(input.view, program, 0);
    ++submitted;
  }
  return submitted;
}

}  // namespace velto::map
