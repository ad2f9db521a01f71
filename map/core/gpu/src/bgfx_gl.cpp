// The device: its context and surfaces, the counted GL object helpers, the capabilities, and
// init, reset and shutdown.

#include "bgfx_gl_device.h"

#include <QCoreApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLVersionFunctionsFactory>
#include <QSurfaceFormat>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <utility>

#include <dlfcn.h>
#include <link.h>

namespace velto::map::bgfx {

namespace internal {

// Raised when a GL name is made and lowered when it is deleted; liveGlObjects() reports it.
std::int64_t g_liveGlObjects = 0;
// Null unless a device is running. init() hands its finished device over to this pointer and
// shutdown() deletes it.
Device* g_device = nullptr;
// The context between devices: made by prepareContext() or left by the last device, taken by the
// next. It goes in the application's first step of ending, while the platform can still free it.
QOpenGLContext* g_keptContext = nullptr;

void dropKeptContext() {
  delete g_keptContext;
  g_keptContext = nullptr;
}

void keepContext(std::unique_ptr<QOpenGLContext> context) {
  // The static's initializer runs once, so the exit routine is registered once however many
  // contexts are kept.
  static const bool dropRegistered = [] {
    qAddPostRoutine(&dropKeptContext);
    return true;
  }();
  (void)dropRegistered;
  // There is one slot: a context still in it is destroyed before the new one takes its place.
  delete g_keptContext;
  g_keptContext = context.release();
}

// The driver libraries the context loaded stay as long as the process, as the context does: the
// allocations they keep on purpose then reach a leak check at exit as theirs, not as frames of
// modules already unloaded with the display connection.
void keepDriversLoaded() {
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void*) {
        const char* name = info->dlpi_name;
        if (name != nullptr &&
            (std::strstr(name, "_dri.so") != nullptr || std::strstr(name, "libGLX_mesa") != nullptr ||
             std::strstr(name, "libglapi") != nullptr)) {
          // RTLD_NOLOAD finds the library only if it is already loaded, and RTLD_NODELETE then
          // pins it. The returned handle is not needed for that.
          dlopen(name, RTLD_LAZY | RTLD_NOLOAD | RTLD_NODELETE);
        }
        // Zero tells dl_iterate_phdr to go on to the next module.
        return 0;
      },
      nullptr);
}

// Empties the slot as it hands over ownership, so the exit routine cannot delete a context that a
// device has taken.
std::unique_ptr<QOpenGLContext> takeKeptContext() {
  return std::unique_ptr<QOpenGLContext>(std::exchange(g_keptContext, nullptr));
}

// A new OpenGL 3.3 core context, or null; `offered` names the version of one too old.
std::unique_ptr<QOpenGLContext> createCoreContext(bool vsync, QString* offered) {
  QSurfaceFormat format;
  format.setRenderableType(QSurfaceFormat::OpenGL);
  format.setVersion(3, 3);
  format.setProfile(QSurfaceFormat::CoreProfile);
  format.setSwapInterval(vsync ? 1 : 0);
  auto context = std::make_unique<QOpenGLContext>();
  context->setFormat(format);
  if (!context->create()) {
    return nullptr;
  }
  const QSurfaceFormat actual = context->format();
  // create() can succeed with something other than what was asked for. A 3.1 context fails the
  // first test, a 4.6 compatibility context the second; both report their version through offered,
  // while a failed create() leaves it unwritten.
  if (actual.version() < qMakePair(3, 3) ||
      (actual.version() >= qMakePair(3, 2) && actual.profile() != QSurfaceFormat::CoreProfile)) {
    if (offered != nullptr) {
      *offered = QStringLiteral("%1.%2").arg(actual.majorVersion()).arg(actual.minorVersion());
    }
    return nullptr;
  }
  return context;
}

Device* device() {
  return g_device;
}

// Makes the device's context current on its main surface unless it already is (a host context
// is current while its host calls in).
bool makeCurrentOnMainSurface(Device& d) {
  QSurface* surface = d.window != nullptr ? static_cast<QSurface*>(d.window) : d.offscreen.get();
  return surface != nullptr && d.context->makeCurrent(surface);
}

bool makeCurrent(Device& d) {
  // Only the context is compared, not the surface: a context current on some other window stays
  // there. Code that needs the main surface has to call makeCurrentOnMainSurface(). A host context
  // is taken to be current without asking.
  if (d.hostContext || QOpenGLContext::currentContext() == d.context) {
    return true;
  }
  return makeCurrentOnMainSurface(d);
}

GLuint genBuffer(Device& d) {
  GLuint name = 0;
  d.gl->glGenBuffers(1, &name);
  // Name 0 is not counted, which matches the delete helpers, as they skip 0.
  g_liveGlObjects += name != 0 ? 1 : 0;
  return name;
}

// Zeroes the caller's variable, so a second call on it neither deletes nor counts down again. The
// other delete helpers work the same way, which lets releaseEverything() run on a device that is
// only partly built.
void deleteBuffer(Device& d, GLuint& name) {
  if (name != 0) {
    d.gl->glDeleteBuffers(1, &name);
    --g_liveGlObjects;
    name = 0;
  }
}

GLuint genTexture(Device& d) {
  GLuint name = 0;
  d.gl->glGenTextures(1, &name);
  g_liveGlObjects += name != 0 ? 1 : 0;
  return name;
}

void deleteTexture(Device& d, GLuint& name) {
  if (name != 0) {
    d.gl->glDeleteTextures(1, &name);
    --g_liveGlObjects;
    name = 0;
  }
}

void deleteShader(Device& d, GLuint& name) {
  if (name != 0) {
    d.gl->glDeleteShader(name);
    --g_liveGlObjects;
    name = 0;
  }
}

void deleteProgram(Device& d, GLuint& name) {
  if (name != 0) {
    d.gl->glDeleteProgram(name);
    --g_liveGlObjects;
    name = 0;
  }
}

// Needs no vertex attributes: indices 0 to 3 give the four corners of the target. Index 1 gives
// corner (1, 0), position (1, -1) at the bottom right and texture coordinate (1, 1). The flipped v
// puts the first texture row at the top.
constexpr const char* kTextVertexShader = R"(#version 330 core
out vec2 v_uv;
void main() {
  vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1));
  v_uv = vec2(corner.x, 1.0 - corner.y);
  gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";
constexpr const char* kTextFragmentShader = R"(#version 330 core
in vec2 v_uv;
uniform sampler2D s_text;
out vec4 bgfx_FragColor;
void main() { bgfx_FragColor = texture(s_text, v_uv); }
)";

namespace {

// Needs the context current. On failure it leaves what it has made in the device, and init()
// cleans up through releaseEverything().
bool createInternalObjects(Device& d) {
  d.gl->glGenVertexArrays(1, &d.vertexArray);
  ++g_liveGlObjects;
  d.transientVertexBuffer = genBuffer(d);
  d.transientIndexBuffer = genBuffer(d);
  GLuint vs = compileShader(d, GL_VERTEX_SHADER, kTextVertexShader, nullptr);
  GLuint fs = compileShader(d, GL_FRAGMENT_SHADER, kTextFragmentShader, nullptr);
  if (vs != 0 && fs != 0) {
    d.textProgram = linkProgram(d, vs, fs);
  }
  // The shader objects serve only the linking, so they go whether it worked or not; a linked
  // program keeps working without them.
  deleteShader(d, vs);
  deleteShader(d, fs);
  return d.textProgram != 0 && d.vertexArray != 0;
}

// VELTO_BGFX_HIDE_FORMATS ("RGBA32F", comma-separated names) makes the device report no support
// for those formats, so that the fallbacks of devices without them can be tried on any machine.
void hideFormats(Caps& caps, const QString& names) {
  static constexpr std::array<std::pair<TextureFormat, const char*>, 5> kNames{{
      {TextureFormat::BGRA8, "BGRA8"},
      {TextureFormat::RGBA8, "RGBA8"},
      {TextureFormat::RGBA32F, "RGBA32F"},
      {TextureFormat::D24S8, "D24S8"},
      {TextureFormat::R8, "R8"},
  }};
  // Blanks and case are ignored and unknown names match nothing: "rgba32f,, R8" hides RGBA32F and
  // R8.
  for (const QString& name : names.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
    for (const auto& [format, text] : kNames) {
      if (name.trimmed().compare(QLatin1String(text), Qt::CaseInsensitive) == 0) {
        caps.formats[static_cast<std::size_t>(format)] = 0;
      }
    }
  }
}

void fillCaps(Device& d) {
  d.caps = Caps{};
  d.caps.rendererType = RendererType::OpenGL;
  d.caps.supported = (testSwitches().noSecondSwapChain ? 0 : caps::SwapChain) | caps::Index32;
  // OpenGL's clip depth is -1..1 and its window row 0 the bottom one.
  d.caps.homogeneousDepth = true;
  d.caps.originBottomLeft = true;
  GLint maxTexture = 0;
  d.gl->glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  // GL reports a signed value; clamping at 0 first keeps a negative one from turning into a huge
  // unsigned limit.
  d.caps.limits.maxTextureSize = static_cast<std::uint32_t>(std::max(maxTexture, 0));
  if (const std::uint32_t limit = testSwitches().maxTextureSize; limit != 0) {
    // The switch can only lower the limit: where the driver reports 16384, 4096 takes effect and
    // 32768 does not.
    d.caps.limits.maxTextureSize = std::min(d.caps.limits.maxTextureSize, limit);
  }
  const std::uint16_t colour = caps_format::Texture2D | caps_format::TextureUpdate |
                               caps_format::TextureMips | caps_format::FrameBuffer |
                               caps_format::FrameBufferMsaa;
  d.caps.formats[static_cast<std::size_t>(TextureFormat::BGRA8)] = colour;
  d.caps.formats[static_cast<std::size_t>(TextureFormat::RGBA8)] = colour;
  // Neither mips nor multisampling is reported for this format, unlike the two colour formats
  // above.
  d.caps.formats[static_cast<std::size_t>(TextureFormat::RGBA32F)] =
      caps_format::Texture2D | caps_format::TextureUpdate | caps_format::FrameBuffer;
  d.caps.formats[static_cast<std::size_t>(TextureFormat::D24S8)] = caps_format::FrameBuffer;
  d.caps.formats[static_cast<std::size_t>(TextureFormat::R8)] =
      caps_format::Texture2D | caps_format::TextureUpdate;
  // Has to come last, since it clears entries filled in above.
  hideFormats(d.caps, qEnvironmentVariable("VELTO_BGFX_HIDE_FORMATS"));
}

bool createBackBuffer(Device& d) {
  // A host context gets no back buffer from here, and this still counts as success so that init()
  // and reset() carry on.
  if (d.hostContext) {
    return true;
  }
  return createTarget(d, d.backBuffer, static_cast<int>(d.resolution.width),
                      static_cast<int>(d.resolution.height), msaaSamples(d.resolution.reset), true);
}

// The context must be current, as the deletions are GL calls. The entries themselves stay in their
// pools with zeroed names; the callers destroy the device afterwards.
void releaseEverything(Device& d) {
  d.vertexBuffers.forEach([&](std::uint16_t, VertexBuffer& b) { deleteBuffer(d, b.name); });
  d.indexBuffers.forEach([&](std::uint16_t, IndexBuffer& b) { deleteBuffer(d, b.name); });
  d.dynamicVertexBuffers.forEach([&](std::uint16_t, VertexBuffer& b) { deleteBuffer(d, b.name); });
  d.dynamicIndexBuffers.forEach([&](std::uint16_t, IndexBuffer& b) { deleteBuffer(d, b.name); });
  d.shaders.forEach([&](std::uint16_t, Shader& s) { deleteShader(d, s.name); });
  d.programs.forEach([&](std::uint16_t, Program& p) { deleteProgram(d, p.name); });
  d.textures.forEach([&](std::uint16_t, Texture& t) { deleteTexture(d, t.name); });
  d.frameBuffers.forEach([&](std::uint16_t, FrameBuffer& f) { destroyTarget(d, f.target); });
  destroyTarget(d, d.backBuffer);
  deleteBuffer(d, d.transientVertexBuffer);
  deleteBuffer(d, d.transientIndexBuffer);
  deleteProgram(d, d.textProgram);
  deleteTexture(d, d.textTexture);
  if (d.vertexArray != 0) {
    d.gl->glDeleteVertexArrays(1, &d.vertexArray);
    --g_liveGlObjects;
    d.vertexArray = 0;
  }
}

}  // namespace

}  // namespace internal

using namespace internal;

const char* getRendererName(RendererType type) {
  switch (type) {
    case RendererType::Noop:
      return "Noop";
    case RendererType::Direct3D11:
      return "Direct3D 11";
    case RendererType::Direct3D12:
      return "Direct3D 12";
    case RendererType::Metal:
      return "Metal";
    case RendererType::OpenGLES:
      return "OpenGL ES 2.0+";
    case RendererType::OpenGL:
      return "OpenGL 3.3+";
    case RendererType::Vulkan:
      return "Vulkan";
    case RendererType::Count:
      break;
  }
  return "Unknown";
}

int msaaSamples(std::uint32_t resetFlags) {
  switch (resetFlags & reset_flag::MsaaMask) {
    case reset_flag::MsaaX2:
      return 2;
    case reset_flag::MsaaX4:
      return 4;
    case reset_flag::MsaaX8:
      return 8;
    case reset_flag::MsaaX16:
      return 16;
    // No MSAA bits, or a combination that matches none of the cases, means one sample per pixel.
    default:
      return 1;
  }
}

// Returns the number of entries written, at most one however large max is; with no room or no
// array nothing is written.
std::uint8_t getSupportedRenderers(std::uint8_t max, RendererType* out) {
  if (max == 0 || out == nullptr) {
    return 0;
  }
  out[0] = RendererType::OpenGL;
  return 1;
}

// Works in stages: context, GL functions, internal objects, back buffer, capabilities. g_device is
// set only at the very end, so a failure at any stage leaves no device behind. Count, the
// automatic choice, is accepted as well as OpenGL.
bool init(const Init& init) {
  if (g_device != nullptr) {
    return false;
  }
  if (init.type != RendererType::OpenGL && init.type != RendererType::Count) {
    return false;
  }
  auto d = std::make_unique<Device>();
  d->resolution = init.resolution;
  // A request for 0 x 600 becomes 1 x 600, so the back buffer is never made with a zero side.
  d->resolution.width = std::max<std::uint32_t>(d->resolution.width, 1);
  d->resolution.height = std::max<std::uint32_t>(d->resolution.height, 1);
  std::unique_ptr<QOpenGLContext> owned;
  // A failed init keeps its context for the next one; a device that starts takes it.
  struct KeepOnFailure {
    // Refers to the local owned, and is declared after both it and the device. It is therefore
    // destroyed first: the context is released while the device's offscreen surface still exists,
    // then moved to the slot. After a successful start owned is null and nothing happens.
    std::unique_ptr<QOpenGLContext>& context;
    ~KeepOnFailure() {
      if (context) {
        context->doneCurrent();
        keepContext(std::move(context));
      }
    }
  } keepOnFailure{owned};
  if (init.platformData.context != nullptr) {
    d->context = static_cast<QOpenGLContext*>(init.platformData.context);
    d->hostContext = true;
    // The host must have made its context current before calling; the device does not do it on the
    // host's behalf.
    if (QOpenGLContext::currentContext() != d->context) {
      return false;
    }
  } else {
    // The context made at the program's start, or the last device's, before a new one.
    owned = takeKeptContext();
    if (!owned) {
      owned = createCoreContext((init.resolution.reset & reset_flag::Vsync) != 0, nullptr);
    }
    if (!owned) {
      return false;
    }
    const QSurfaceFormat actual = owned->format();
    d->context = owned.get();
    d->window = static_cast<QWindow*>(init.platformData.nwh);
    if (d->window == nullptr) {
      d->offscreen = std::make_unique<QOffscreenSurface>();
      // Uses the format the context really got, not the one requested, so that the two are
      // compatible.
      d->offscreen->setFormat(actual);
      d->offscreen->create();
    } else if (d->window->handle() == nullptr || d->window->surfaceType() != QSurface::OpenGLSurface) {
      // The context can be made current only on a window that has a platform window and an OpenGL
      // surface type. The context goes back to the slot for the next attempt.
      return false;
    }
    if (!makeCurrent(*d)) {
      return false;
    }
  }
  d->gl = QOpenGLVersionFunctionsFactory::get<QOpenGLFunctions_3_3_Core>(d->context);
  if (d->gl == nullptr || !d->gl->initializeOpenGLFunctions()) {
    if (owned) {
      owned->doneCurrent();
    }
    return false;
  }
  // Remembered so that a failed start leaves the count exactly as it found it.
  const std::int64_t before = g_liveGlObjects;
  if (!createInternalObjects(*d) || !createBackBuffer(*d)) {
    releaseEverything(*d);
    g_liveGlObjects = before;
    if (owned) {
      owned->doneCurrent();
    }
    return false;
  }
  d->transientVertices.reset(init.limits.transientVbSize, init.limits.transientVbCeiling);
  d->transientIndices.reset(init.limits.transientIbSize, init.limits.transientIbCeiling);
  fillCaps(*d);
  for (std::size_t v = 0; v < kMaxViews; ++v) {
    d->viewOrder[v] = static_cast<ViewId>(v);
  }
  resizeTextGrid(*d);
  // From here the device holds its context as a plain pointer until shutdown() passes it on.
  // Without this release the guard above would put a context in use into the slot.
  owned.release();
  g_device = d.release();
  return true;
}

void shutdown() {
  Device* d = g_device;
  if (d == nullptr) {
    return;
  }
  // The deletions need a current context; when it cannot be made current they are skipped and the
  // device record still goes.
  if (makeCurrent(*d)) {
    releaseEverything(*d);
  }
  // A host context belongs to its host and is left alone. The device's own context is released
  // before the device and its offscreen surface are deleted, then kept for the next init().
  if (!d->hostContext) {
    d->context->doneCurrent();
    keepContext(std::unique_ptr<QOpenGLContext>(d->context));
  }
  g_device = nullptr;
  delete d;
}

// Succeeds at once when a device runs or a context is already kept, so it can be called
// repeatedly. Otherwise a new context is kept only after it has been made current once.
bool prepareContext(QString* offered) {
  if (g_device != nullptr || g_keptContext != nullptr) {
    return true;
  }
  std::unique_ptr<QOpenGLContext> context = createCoreContext(false, offered);
  if (!context) {
    return false;
  }
  // Once current, as a map will make it: a context the machine cannot draw with fails here too.
  QOffscreenSurface surface;
  surface.setFormat(context->format());
  surface.create();
  if (!context->makeCurrent(&surface)) {
    return false;
  }
  // Comes before the return, which destroys the local surface the context is current on.
  context->doneCurrent();
  keepDriversLoaded();
  keepContext(std::move(context));
  return true;
}

const void* contextHandle() {
  // The running device's context, a host's included; otherwise the kept one, or null when there is
  // neither.
  return g_device != nullptr ? static_cast<const void*>(g_device->context) : g_keptContext;
}

RendererType getRendererType() {
  return g_device != nullptr ? RendererType::OpenGL : RendererType::Noop;
}

const Caps* getCaps() {
  // Points into the device, so the result must not be used after shutdown().
  return g_device != nullptr ? &g_device->caps : nullptr;
}

const Stats* getStats() {
  return g_device != nullptr ? &g_device->stats : nullptr;
}

void reset(std::uint32_t width, std::uint32_t height, std::uint32_t flags, TextureFormat format) {
  Device* d = device();
  if (d == nullptr) {
    return;
  }
  (void)format;
  // The new size and flags are stored first because createBackBuffer() reads them from the device.
  d->resolution.width = std::max<std::uint32_t>(width, 1);
  d->resolution.height = std::max<std::uint32_t>(height, 1);
  d->resolution.reset = flags;
  ++d->stats.numResets;
  if (makeCurrent(*d)) {
    createBackBuffer(*d);
  }
  resizeTextGrid(*d);
}

bool reset(std::uint32_t flags, const SwapChainDesc& swapChain) {
  Device* d = device();
  // Only the device's main window is accepted, named directly or by a null handle; another
  // window's swap chain is refused.
  if (d == nullptr || (swapChain.nwh != nullptr && swapChain.nwh != d->window)) {
    return false;
  }
  // The sample count comes from the swap chain and replaces the one in flags: MsaaX4 in flags with
  // MsaaX8 in the description gives 8 samples.
  reset(swapChain.width, swapChain.height,
        (flags & ~reset_flag::MsaaMask) | (swapChain.msaa & reset_flag::MsaaMask), swapChain.colorFormat);
  return true;
}

TestSwitches& testSwitches() {
  // One set for the whole process. fillCaps() reads the swap chain and texture size switches
  // during init(), so setting them later does not alter the capabilities of a running device.
  static TestSwitches switches;
  return switches;
}

std::int64_t liveGlObjects() {
  return g_liveGlObjects;
}

}  // namespace velto::map::bgfx
