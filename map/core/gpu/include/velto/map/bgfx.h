#pragma once

// The map's small rendering layer over OpenGL 3.3 core (through Qt). One device per process, used
// single-threaded on the GUI thread: draw calls are recorded into views (256, each bound to the
// back buffer or to a frame buffer) and replayed in view order by frame(). Handles are 16-bit
// indices; 0xFFFF is the invalid handle and stands for "no handle".
//
// Windows are given as QWindow pointers (the native window handle of a surface); the one context
// is made current on them. A window's back buffer is a frame buffer of the layer (RGBA8, D24S8,
// multisampled from the reset flags) resolved into the window when the frame flips.

#include <QByteArrayView>
#include <QImage>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace velto::map::bgfx {

inline constexpr std::uint16_t kInvalidHandle = 0xFFFF;

#define VELTO_BGFX_HANDLE(Name)          \
  struct Name {                          \
    std::uint16_t idx = kInvalidHandle;  \
  };                                     \
  inline bool isValid(Name handle) {     \
    return handle.idx != kInvalidHandle; \
  }
VELTO_BGFX_HANDLE(VertexBufferHandle)
VELTO_BGFX_HANDLE(IndexBufferHandle)
VELTO_BGFX_HANDLE(ShaderHandle)
VELTO_BGFX_HANDLE(ProgramHandle)
VELTO_BGFX_HANDLE(UniformHandle)
VELTO_BGFX_HANDLE(TextureHandle)
VELTO_BGFX_HANDLE(FrameBufferHandle)
VELTO_BGFX_HANDLE(DynamicVertexBufferHandle)
VELTO_BGFX_HANDLE(DynamicIndexBufferHandle)
#undef VELTO_BGFX_HANDLE

using ViewId = std::uint16_t;
inline constexpr std::uint16_t kMaxViews = 256;

enum class RendererType : int { Noop, Direct3D11, Direct3D12, Metal, OpenGLES, OpenGL, Vulkan, Count };
const char* getRendererName(RendererType type);

// R8 is one byte per texel, sampled as red.
enum class TextureFormat : int { BGRA8, RGBA8, RGBA32F, D24S8, R8, Count };

// Reset flags of the back buffer.
namespace reset_flag {
inline constexpr std::uint32_t None = 0;
inline constexpr std::uint32_t MsaaX2 = 0x10;
inline constexpr std::uint32_t MsaaX4 = 0x20;
inline constexpr std::uint32_t MsaaX8 = 0x30;
inline constexpr std::uint32_t MsaaX16 = 0x40;
inline constexpr std::uint32_t MsaaMask = 0x70;
inline constexpr std::uint32_t Vsync = 0x80;
inline constexpr std::uint32_t FlipAfterRender = 0x4000;
}  // namespace reset_flag

// Samples of a multisampling reset flag (1 when none).
int msaaSamples(std::uint32_t resetFlags);

// frame() flags.
inline constexpr std::uint8_t kFrameNoSwap = 4;

struct PlatformData {
  void* nwh = nullptr;      // QWindow* the device draws its back buffer into
  void* ndt = nullptr;      // display; unused here
  void* context = nullptr;  // a host's current QOpenGLContext*; the device then creates none
  int type = 0;
};

struct Resolution {
  TextureFormat format = TextureFormat::RGBA8;
  std::uint32_t width = 1280;
  std::uint32_t height = 720;
  std::uint32_t reset = reset_flag::None;
};

struct Init {
  RendererType type = RendererType::Count;  // Count lets the layer choose
  PlatformData platformData;
  Resolution resolution;
  struct Limits {
    // The transient buffers' starting sizes, and the ceilings they may grow to within a frame
    // for what that frame draws (at most the starting size: they keep it).
    std::uint32_t transientVbSize = 6u << 20;
    std::uint32_t transientIbSize = 2u << 20;
    std::uint32_t transientVbCeiling = 0;
    std::uint32_t transientIbCeiling = 0;
  } limits;
};

// Capability flags.
namespace caps {
inline constexpr std::uint64_t SwapChain = 0x4000;  // frame buffers for further windows
inline constexpr std::uint64_t Index32 = 0x2;
}  // namespace caps
namespace caps_format {
inline constexpr std::uint16_t Texture2D = 0x1;
inline constexpr std::uint16_t TextureUpdate = 0x2;
inline constexpr std::uint16_t TextureMips = 0x4;
inline constexpr std::uint16_t FrameBuffer = 0x8;
inline constexpr std::uint16_t FrameBufferMsaa = 0x10;
}  // namespace caps_format

struct Caps {
  RendererType rendererType = RendererType::Noop;
  std::uint64_t supported = 0;
  bool homogeneousDepth = false;  // clip depth runs from -1 to 1 (else 0 to 1)
  bool originBottomLeft = false;  // frame buffer row 0 is the bottom one: texture v 0 samples it
  struct {
    std::uint32_t maxTextureSize = 0;
    std::uint16_t maxViews = kMaxViews;
  } limits;
  std::array<std::uint16_t, static_cast<std::size_t>(TextureFormat::Count)> formats{};
};

// Statistics of the last frame, and what the device did since it started.
struct Stats {
  std::uint32_t numDraw = 0;
  std::uint32_t numViews = 0;
  std::uint64_t frameNumber = 0;
  std::uint64_t numResets = 0;
  std::uint64_t dynamicBytesUpdated = 0;  // written into dynamic buffers by update, since the start
};

// The window a reset gives the back buffer: a swap chain in all but name, as the layer resolves
// its back buffer into the device's window.
struct SwapChainDesc {
  void* nwh = nullptr;  // QWindow*; must be the device's window (or null: the same one)
  void* ndt = nullptr;
  std::uint16_t width = 0;
  std::uint16_t height = 0;
  std::uint32_t msaa = reset_flag::None;  // reset bits 0x10 to 0x40
  TextureFormat colorFormat = TextureFormat::Count;
  TextureFormat depthFormat = TextureFormat::Count;
  std::uint8_t numBackBuffers = 2;
};

// Faults a test can make the next device show: no frame buffers for further windows (in the
// capabilities and at creation), every program refused at creation, and (when not 0) a largest
// texture side below the driver's, in the capabilities and at texture creation.
struct TestSwitches {
  bool noSecondSwapChain = false;
  bool refusePrograms = false;
  std::uint32_t maxTextureSize = 0;
};
TestSwitches& testSwitches();

// The device. init fails when a device exists or no OpenGL 3.3 core context can be made current.
std::uint8_t getSupportedRenderers(std::uint8_t max, RendererType* out);
bool init(const Init& init);
void shutdown();
// The OpenGL 3.3 core context that every device of the process draws with (one after another),
// made now: a program makes it at its start, before the user's work is at stake, rather than when
// a map first shows. Needs a QGuiApplication; kept until it goes. False when the machine gives no
// such context; `offered` then names the version it gave, or stays empty when it gave none.
bool prepareContext(QString* offered = nullptr);
// The context the device draws with, or the prepared one while no device exists; null without.
const void* contextHandle();
RendererType getRendererType();  // Noop while no device exists
const Caps* getCaps();           // null while no device exists
const Stats* getStats();
void reset(std::uint32_t width, std::uint32_t height, std::uint32_t flags,
           TextureFormat format = TextureFormat::Count);
// The back buffer at the swap chain's size with its MSAA bits over the given flags; a window
// other than the device's own is refused (false).
bool reset(std::uint32_t flags, const SwapChainDesc& swapChain);
// Replays the recorded views, then (unless kFrameNoSwap) resolves and flips every window drawn into.
// Returns the frame number.
std::uint32_t frame(std::uint8_t flags = 0);

// Views.
namespace clear {
inline constexpr std::uint16_t None = 0;
inline constexpr std::uint16_t Color = 1;
inline constexpr std::uint16_t Depth = 2;
inline constexpr std::uint16_t Stencil = 4;
}  // namespace clear
enum class ViewMode : int { Default, Sequential };
void setViewRect(ViewId view, std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height);
void setViewClear(ViewId view, std::uint16_t flags, std::uint32_t rgba = 0x000000ff, float depth = 1.0f,
                  std::uint8_t stencil = 0);
void setViewMode(ViewId view, ViewMode mode);
void setViewTransform(ViewId view, const float* viewMatrix, const float* projection);
// The invalid handle binds the view to the back buffer.
void setViewFrameBuffer(ViewId view, FrameBufferHandle frameBuffer);
void touch(ViewId view);
// Replay order: the view in position first + i is order[i], for num positions (cut at the last
// view); a null order puts those positions back to their own views. Kept across frames.
void setViewOrder(ViewId first = 0, std::uint16_t num = kMaxViews, const ViewId* order = nullptr);

// Vertex layouts.
enum class Attrib : int {
  Position,
  Normal,
  Color0,
  Color1,
  TexCoord0,
  TexCoord1,
  TexCoord2,
  TexCoord3,
  TexCoord4,
  TexCoord5,
  TexCoord6,
  TexCoord7,
  Count
};
enum class AttribType : int { Uint8, Int16, Float };
class VertexLayout {
public:
  VertexLayout& begin();
  VertexLayout& add(Attrib attrib, std::uint8_t num, AttribType type, bool normalized = false);
  VertexLayout& end();
  // Bytes of the vertex no attribute reads (a tail the CPU keeps for itself).
  VertexLayout& skip(std::uint8_t bytes) {
    stride_ = static_cast<std::uint16_t>(stride_ + bytes);
    return *this;
  }
  std::uint16_t getStride() const { return stride_; }
  bool has(Attrib attrib) const { return attributes_[static_cast<std::size_t>(attrib)].num != 0; }

  struct Element {
    std::uint8_t num = 0;
    AttribType type = AttribType::Float;
    bool normalized = false;
    std::uint16_t offset = 0;
  };
  const Element& element(Attrib attrib) const { return attributes_[static_cast<std::size_t>(attrib)]; }

private:
  std::array<Element, static_cast<std::size_t>(Attrib::Count)> attributes_{};
  std::uint16_t stride_ = 0;
};

// Buffers. Static buffers copy their data at creation; transient ones live until the next frame.
// Dynamic buffers are sized in elements at creation and rewritten in place by update from an
// element offset; with AllowResize an update past the end grows them, keeping what lies before.
// Static and dynamic buffers draw their handles from separate pools.
namespace buffer {
inline constexpr std::uint16_t None = 0;
inline constexpr std::uint16_t Index32 = 0x1;
inline constexpr std::uint16_t AllowResize = 0x800;
}  // namespace buffer
VertexBufferHandle createVertexBuffer(std::span<const std::byte> data, const VertexLayout& layout);
IndexBufferHandle createIndexBuffer(std::span<const std::byte> data, std::uint16_t flags = buffer::None);
void destroy(VertexBufferHandle handle);
void destroy(IndexBufferHandle handle);

DynamicVertexBufferHandle createDynamicVertexBuffer(std::uint32_t num, const VertexLayout& layout,
                                                    std::uint16_t flags = buffer::None);
DynamicIndexBufferHandle createDynamicIndexBuffer(std::uint32_t num, std::uint16_t flags = buffer::None);
// False (nothing written) for an unknown handle, data that is not whole elements, or an end past
// the buffer's size without AllowResize.
bool update(DynamicVertexBufferHandle handle, std::uint32_t startVertex, std::span<const std::byte> data);
bool update(DynamicIndexBufferHandle handle, std::uint32_t startIndex, std::span<const std::byte> data);
// Elements the buffer holds now (0 for an unknown handle).
std::uint32_t getSize(DynamicVertexBufferHandle handle);
std::uint32_t getSize(DynamicIndexBufferHandle handle);
void destroy(DynamicVertexBufferHandle handle);
void destroy(DynamicIndexBufferHandle handle);

struct TransientVertexBuffer {
  std::byte* data = nullptr;
  std::uint32_t size = 0;
  std::uint32_t startVertex = 0;
  std::uint16_t stride = 0;
  VertexLayout layout;
};
struct TransientIndexBuffer {
  std::byte* data = nullptr;
  std::uint32_t size = 0;
  std::uint32_t startIndex = 0;
  bool isIndex16 = true;
};
std::uint32_t getAvailTransientVertexBuffer(std::uint32_t num, const VertexLayout& layout);
std::uint32_t getAvailTransientIndexBuffer(std::uint32_t num, bool index32 = false);
// Leave the buffer empty (data null) when not enough room is left in this frame.
void allocTransientVertexBuffer(TransientVertexBuffer* out, std::uint32_t num, const VertexLayout& layout);
void allocTransientIndexBuffer(TransientIndexBuffer* out, std::uint32_t num, bool index32 = false);

// Shaders and programs: GLSL 330 core source text.
enum class ShaderStage : int { Vertex, Fragment };
ShaderHandle createShader(ShaderStage stage, QByteArrayView source);
// With destroyShaders the program owns both shaders (also when linking fails).
ProgramHandle createProgram(ShaderHandle vertex, ShaderHandle fragment, bool destroyShaders = false);
void destroy(ShaderHandle handle);
void destroy(ProgramHandle handle);

// Uniforms; creating a name again returns the same handle with one more reference.
enum class UniformType : int { Sampler, Vec4, Mat4 };
UniformHandle createUniform(const char* name, UniformType type, std::uint16_t num = 1);
void destroy(UniformHandle handle);
void setUniform(UniformHandle handle, const void* value, std::uint16_t num = 1);

// Textures.
namespace sampler {
inline constexpr std::uint32_t None = 0;
inline constexpr std::uint32_t UClamp = 0x2;
inline constexpr std::uint32_t VClamp = 0x8;
inline constexpr std::uint32_t WClamp = 0x20;
inline constexpr std::uint32_t MinPoint = 0x40;
inline constexpr std::uint32_t MagPoint = 0x100;
inline constexpr std::uint32_t MipPoint = 0x400;
inline constexpr std::uint32_t Point = MinPoint | MagPoint | MipPoint;
inline constexpr std::uint32_t UvwClamp = UClamp | VClamp | WClamp;
inline constexpr std::uint32_t UseTextureFlags = 0xffffffff;
}  // namespace sampler
namespace texture {
// The texture may be a frame buffer's colour attachment (RGBA8 only).
inline constexpr std::uint32_t Rt = 0x40000000;
}  // namespace texture
// Initial data (optional) holds every level of the mip chain when hasMips, else level 0.
TextureHandle createTexture2D(std::uint16_t width, std::uint16_t height, bool hasMips,
                              std::uint16_t numLayers, TextureFormat format,
                              std::uint32_t flags = sampler::None, std::span<const std::byte> data = {});
// pitch 0xFFFF means width × bytes per texel.
void updateTexture2D(TextureHandle handle, std::uint16_t layer, std::uint8_t mip, std::uint16_t x,
                     std::uint16_t y, std::uint16_t width, std::uint16_t height,
                     std::span<const std::byte> data, std::uint16_t pitch = 0xFFFF);
void destroy(TextureHandle handle);
void setTexture(std::uint8_t stage, UniformHandle samplerUniform, TextureHandle texture,
                std::uint32_t flags = sampler::UseTextureFlags);

// Frame buffers: a swap chain of a window (QWindow*), or an off-screen colour target.
FrameBufferHandle createFrameBuffer(void* nwh, std::uint16_t width, std::uint16_t height,
                                    TextureFormat format = TextureFormat::Count,
                                    TextureFormat depthFormat = TextureFormat::Count);
FrameBufferHandle createFrameBuffer(std::uint16_t width, std::uint16_t height, TextureFormat format);
// A frame buffer drawing into render-target textures (one RGBA8 colour texture, no depth). Unless
// destroyTextures, the texture is not owned: destroying the frame buffer leaves it in place.
FrameBufferHandle createFrameBuffer(std::uint8_t num, const TextureHandle* textures,
                                    bool destroyTextures = false);
void destroy(FrameBufferHandle handle);
// The pixels of a frame buffer (invalid handle: the back buffer) as drawn by the last frame.
QImage readPixels(FrameBufferHandle handle);

// Render state.
namespace state {
inline constexpr std::uint64_t WriteR = 0x1;
inline constexpr std::uint64_t WriteG = 0x2;
inline constexpr std::uint64_t WriteB = 0x4;
inline constexpr std::uint64_t WriteA = 0x8;
inline constexpr std::uint64_t WriteRgb = WriteR | WriteG | WriteB;
inline constexpr std::uint64_t WriteZ = 0x10;
inline constexpr std::uint64_t DepthTestLess = 0x100;
inline constexpr std::uint64_t DepthTestLequal = 0x200;
inline constexpr std::uint64_t DepthTestAlways = 0x300;
inline constexpr std::uint64_t DepthTestMask = 0x300;
inline constexpr std::uint64_t CullCw = 0x1000;
inline constexpr std::uint64_t CullCcw = 0x2000;
inline constexpr std::uint64_t CullMask = 0x3000;
inline constexpr std::uint64_t PtTriStrip = 0x10000;
inline constexpr std::uint64_t PtLines = 0x20000;
inline constexpr std::uint64_t PtLineStrip = 0x30000;
inline constexpr std::uint64_t PtPoints = 0x40000;
inline constexpr std::uint64_t PtMask = 0x70000;
inline constexpr std::uint64_t Msaa = 0x100000;
inline constexpr int kBlendShift = 24;
inline constexpr std::uint64_t BlendMask = 0xffull << kBlendShift;
enum class Blend : std::uint64_t { Zero = 1, One, SrcAlpha, InvSrcAlpha, DstAlpha, InvDstAlpha, SrcColor };
constexpr std::uint64_t blendFunction(Blend source, Blend destination) {
  return (static_cast<std::uint64_t>(source) | (static_cast<std::uint64_t>(destination) << 4)) << kBlendShift;
}
inline constexpr std::uint64_t BlendAlpha = blendFunction(Blend::SrcAlpha, Blend::InvSrcAlpha);
inline constexpr std::uint64_t BlendPremultiplied = blendFunction(Blend::One, Blend::InvSrcAlpha);
inline constexpr std::uint64_t BlendAdd = blendFunction(Blend::One, Blend::One);
inline constexpr std::uint64_t Default = WriteRgb | WriteA | WriteZ | DepthTestLess | CullCw | Msaa;
}  // namespace state

// Draw state of the next submission; submit records the draw and discards the state.
void setState(std::uint64_t state);
void setVertexBuffer(std::uint8_t stream, VertexBufferHandle handle, std::uint32_t startVertex = 0,
                     std::uint32_t numVertices = 0xffffffff);
void setVertexBuffer(std::uint8_t stream, const TransientVertexBuffer* buffer);
void setVertexBuffer(std::uint8_t stream, DynamicVertexBufferHandle handle, std::uint32_t startVertex = 0,
                     std::uint32_t numVertices = 0xffffffff);
void setIndexBuffer(IndexBufferHandle handle, std::uint32_t firstIndex = 0,
                    std::uint32_t numIndices = 0xffffffff);
void setIndexBuffer(const TransientIndexBuffer* buffer);
void setIndexBuffer(DynamicIndexBufferHandle handle, std::uint32_t firstIndex = 0,
                    std::uint32_t numIndices = 0xffffffff);
void submit(ViewId view, ProgramHandle program, std::uint32_t depth = 0);
void discard();

// Debug text: an 8 × 16 pixel cell grid drawn over the back buffer while the text flag is set.
namespace debug {
inline constexpr std::uint32_t None = 0;
inline constexpr std::uint32_t Text = 0x8;
}  // namespace debug
void setDebug(std::uint32_t flags);
void dbgTextClear(std::uint8_t attribute = 0);
void dbgTextPrintf(std::uint16_t x, std::uint16_t y, std::uint8_t attribute, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// Destroys a valid handle and leaves the invalid one in its place.
template <typename Handle>
void destroyAndReset(Handle* handle) {
  if (isValid(*handle)) {
    destroy(*handle);
  }
  *handle = Handle{};
}

// OpenGL objects the layer holds now (buffers, shaders, programs, textures, frame buffers, render
// buffers, vertex arrays); a failed creation leaves the count unchanged.
std::int64_t liveGlObjects();

}  // namespace velto::map::bgfx
