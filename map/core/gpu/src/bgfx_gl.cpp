#include <velto/map/bgfx.h>

#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QOpenGLVersionFunctionsFactory>
#include <QPainter>
#include <QSurfaceFormat>
#include <QWindow>
#include <QtDebug>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace velto::map::bgfx {

namespace {

// Every 16-bit index but the invalid one; the pools grow one slot at a time up to it.
constexpr std::size_t kMaxHandles = kInvalidHandle;
constexpr int kTextureStages = 16;
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;

// A slot table with a free list; slot indices are the handles.
template <typename T>
class Pool {
public:
  std::uint16_t add(T value) {
    std::uint16_t index = kInvalidHandle;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else if (slots_.size() < kMaxHandles) {
      index = static_cast<std::uint16_t>(slots_.size());
      slots_.emplace_back();
    } else {
      return kInvalidHandle;
    }
    slots_[index].value = std::move(value);
    slots_[index].live = true;
    return index;
  }
  T* get(std::uint16_t index) {
    return index < slots_.size() && slots_[index].live ? &slots_[index].value : nullptr;
  }
  void remove(std::uint16_t index) {
    if (get(index) != nullptr) {
      slots_[index].live = false;
      slots_[index].value = T{};
      free_.push_back(index);
    }
  }
  template <typename F>
  void forEach(F&& f) {
    for (std::size_t i = 0; i < slots_.size(); ++i) {
      if (slots_[i].live) {
        f(static_cast<std::uint16_t>(i), slots_[i].value);
      }
    }
  }

private:
  struct Slot {
    T value{};
    bool live = false;
  };
  std::vector<Slot> slots_;
  std::vector<std::uint16_t> free_;
};

// A frame's transient bytes in blocks of one address space: a block added while the frame is
// built leaves the pointers handed out earlier valid, and each block sits in the one GL buffer
// at its start. At the frame's end the blocks become one of their whole size, up to the ceiling,
// so that the next frame like it fits in one.
class TransientArena {
public:
  void reset(std::uint32_t size, std::uint32_t ceiling) {
    blocks_.clear();
    ceiling_ = std::max(size, ceiling);
    addBlock(0, size);
  }
  // Room for items of `align` bytes each, growth included.
  std::uint32_t room(std::uint32_t align) const {
    const Block& last = blocks_.back();
    if (blocks_.size() == 1 && last.used == 0) {
      return std::max(last.capacity, ceiling_) / align;  // the empty block may be replaced
    }
    const std::uint64_t offset = roundUp(last.start + last.used, align);
    const std::uint64_t inLast =
        offset < last.start + last.capacity ? last.start + last.capacity - offset : 0;
    const std::uint64_t next = roundUp(last.start + last.capacity, align);
    const std::uint64_t grown = next < ceiling_ ? ceiling_ - next : 0;
    return static_cast<std::uint32_t>(std::max(inLast, grown) / align);
  }
  // `bytes` at a multiple of `align` in the address space; null when over the ceiling.
  std::byte* allocate(std::uint32_t bytes, std::uint32_t align, std::uint32_t* offsetOut) {
    Block* last = &blocks_.back();
    if (blocks_.size() == 1 && last->used == 0 && bytes > last->capacity) {
      if (bytes > ceiling_) {
        return nullptr;
      }
      // Nothing handed out yet: the block itself grows.
      const std::uint64_t capacity =
          std::min<std::uint64_t>(std::max<std::uint64_t>(bytes, 2ull * last->capacity), ceiling_);
      blocks_.clear();
      last = &addBlock(0, static_cast<std::uint32_t>(capacity));
    }
    std::uint64_t offset = roundUp(last->start + last->used, align);
    if (offset + bytes > last->start + last->capacity) {
      const std::uint64_t start = roundUp(last->start + last->capacity, align);
      const std::uint64_t total = last->start + last->capacity;
      const std::uint64_t capacity = std::min<std::uint64_t>(std::max<std::uint64_t>(bytes, total),
                                                             start < ceiling_ ? ceiling_ - start : 0);
      if (capacity < bytes) {
        return nullptr;
      }
      last = &addBlock(static_cast<std::uint32_t>(start), static_cast<std::uint32_t>(capacity));
      offset = start;
    }
    last->used = static_cast<std::uint32_t>(offset + bytes - last->start);
    *offsetOut = static_cast<std::uint32_t>(offset);
    return last->bytes.get() + (offset - last->start);
  }
  std::uint32_t used() const { return blocks_.back().start + blocks_.back().used; }
  std::uint32_t capacity() const { return blocks_.back().start + blocks_.back().capacity; }
  // Sends this frame's bytes to `target`'s bound buffer.
  void upload(QOpenGLFunctions_3_3_Core* gl, GLenum target) const {
    if (blocks_.size() == 1) {
      gl->glBufferData(target, used(), blocks_.front().bytes.get(), GL_STREAM_DRAW);
      return;
    }
    gl->glBufferData(target, used(), nullptr, GL_STREAM_DRAW);
    for (const Block& block : blocks_) {
      if (block.used > 0) {
        gl->glBufferSubData(target, block.start, block.used, block.bytes.get());
      }
    }
  }
  void endFrame() {
    if (blocks_.size() > 1) {
      const std::uint32_t size = std::min(capacity(), ceiling_);
      blocks_.clear();
      addBlock(0, size);
    }
    blocks_.back().used = 0;
  }

private:
  struct Block {
    std::unique_ptr<std::byte[]> bytes;  // left uninitialised: each frame writes what it draws
    std::uint32_t start = 0;
    std::uint32_t capacity = 0;
    std::uint32_t used = 0;
  };
  static std::uint64_t roundUp(std::uint64_t value, std::uint32_t align) {
    return (value + align - 1) / align * align;
  }
  Block& addBlock(std::uint32_t start, std::uint32_t capacity) {
    Block block;
    block.bytes.reset(new std::byte[std::max<std::uint32_t>(capacity, 1)]);
    block.start = start;
    block.capacity = capacity;
    blocks_.push_back(std::move(block));
    return blocks_.back();
  }
  std::vector<Block> blocks_;
  std::uint32_t ceiling_ = 0;
};

struct Target {
  GLuint fbo = 0;
  GLuint color = 0;
  GLuint depth = 0;
  GLuint resolveFbo = 0;  // single-sampled copy of a multisampled target
  GLuint resolveColor = 0;
  int width = 0;
  int height = 0;
  int samples = 1;
  std::uint16_t colorTexture = kInvalidHandle;  // a texture of the pool drawn into, in place of `color`
  bool ownsTexture = false;
};

struct VertexBuffer {
  GLuint name = 0;
  VertexLayout layout;
  std::uint32_t vertexCount = 0;
  std::uint64_t capacityBytes = 0;  // dynamic buffers: the GL buffer's size, at least the count's
  bool resizable = false;
};
struct IndexBuffer {
  GLuint name = 0;
  bool index32 = false;
  std::uint32_t indexCount = 0;
  std::uint64_t capacityBytes = 0;
  bool resizable = false;
};
struct Shader {
  GLuint name = 0;
  ShaderStage stage = ShaderStage::Vertex;
};
struct ProgramUniform {
  QByteArray name;
  GLint location = -1;
  bool sampler = false;
  std::uint16_t uniform = kInvalidHandle;  // resolved registry entry
};
struct Program {
  GLuint name = 0;
  std::vector<ProgramUniform> uniforms;
  std::uint64_t resolvedGeneration = 0;
};
struct Uniform {
  QByteArray name;
  UniformType type = UniformType::Vec4;
  std::uint16_t num = 1;
  int refs = 0;
  std::vector<float> values;
};
struct Texture {
  GLuint name = 0;
  TextureFormat format = TextureFormat::RGBA8;
  int width = 0;
  int height = 0;
  int mips = 1;
  std::uint32_t flags = 0;
};
struct FrameBuffer {
  QWindow* window = nullptr;
  Target target;
  bool drawn = false;
};
struct View {
  std::uint16_t x = 0, y = 0, width = 0, height = 0;
  std::uint16_t clearFlags = clear::None;
  std::uint32_t clearRgba = 0x000000ff;
  float clearDepth = 1.0f;
  std::uint8_t clearStencil = 0;
  FrameBufferHandle frameBuffer;
  bool touched = false;
};

struct VertexSource {
  bool transient = false;
  std::uint16_t buffer = kInvalidHandle;  // static buffer
  std::uint32_t byteOffset = 0;           // transient arena offset
  std::uint32_t startVertex = 0;
  std::uint32_t numVertices = 0xffffffff;
  VertexLayout layout;
  bool set = false;
  bool dynamic = false;
};
struct IndexSource {
  bool transient = false;
  std::uint16_t buffer = kInvalidHandle;
  std::uint32_t byteOffset = 0;
  std::uint32_t firstIndex = 0;
  std::uint32_t numIndices = 0xffffffff;
  bool index32 = false;
  bool set = false;
  bool dynamic = false;
};
struct TextureBinding {
  std::uint16_t texture = kInvalidHandle;
  std::uint16_t sampler = kInvalidHandle;
  std::uint32_t flags = sampler::UseTextureFlags;
};
struct UniformValue {
  GLint location = -1;
  UniformType type = UniformType::Vec4;
  std::uint16_t num = 1;
  std::uint32_t offset = 0;  // into the frame's float arena
};
struct Draw {
  ViewId view = 0;
  std::uint16_t program = kInvalidHandle;
  std::uint64_t state = state::Default;
  VertexSource vertices;
  IndexSource indices;
  std::array<TextureBinding, kTextureStages> textures{};
  std::uint32_t firstUniform = 0;
  std::uint32_t uniformCount = 0;
};

struct Device {
  QOpenGLContext* context = nullptr;
  bool hostContext = false;
  QWindow* window = nullptr;
  std::unique_ptr<QOffscreenSurface> offscreen;
  QOpenGLFunctions_3_3_Core* gl = nullptr;
  Resolution resolution;
  Caps caps;
  Stats stats;
  Target backBuffer;
  GLuint vertexArray = 0;
  GLuint transientVertexBuffer = 0;
  GLuint transientIndexBuffer = 0;
  TransientArena transientVertices;
  TransientArena transientIndices;

  Pool<VertexBuffer> vertexBuffers;
  Pool<IndexBuffer> indexBuffers;
  Pool<VertexBuffer> dynamicVertexBuffers;
  Pool<IndexBuffer> dynamicIndexBuffers;
  Pool<Shader> shaders;
  Pool<Program> programs;
  Pool<Uniform> uniforms;
  QHash<QByteArray, std::uint16_t> uniformByName;
  std::uint64_t uniformGeneration = 1;
  Pool<Texture> textures;
  Pool<FrameBuffer> frameBuffers;
  std::array<View, kMaxViews> views{};
  std::array<ViewId, kMaxViews> viewOrder{};  // position -> view, as setViewOrder left it

  Draw pending;
  std::vector<Draw> draws;
  std::vector<UniformValue> uniformValues;
  std::vector<float> uniformArena;
  std::array<std::vector<std::uint32_t>, kMaxViews> drawsByView;

  std::uint32_t debugFlags = debug::None;
  std::vector<std::pair<char, std::uint8_t>> textCells;
  int textColumns = 0;
  int textRows = 0;
  bool textDirty = true;
  GLuint textProgram = 0;
  GLuint textTexture = 0;
  int textTextureWidth = 0;
  int textTextureHeight = 0;
};

std::int64_t g_liveGlObjects = 0;
Device* g_device = nullptr;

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
  if (d.hostContext || QOpenGLContext::currentContext() == d.context) {
    return true;
  }
  return makeCurrentOnMainSurface(d);
}

GLuint genBuffer(Device& d) {
  GLuint name = 0;
  d.gl->glGenBuffers(1, &name);
  g_liveGlObjects += name != 0 ? 1 : 0;
  return name;
}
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

void destroyTarget(Device& d, Target& target) {
  for (GLuint* fbo : {&target.fbo, &target.resolveFbo}) {
    if (*fbo != 0) {
      d.gl->glDeleteFramebuffers(1, fbo);
      --g_liveGlObjects;
      *fbo = 0;
    }
  }
  for (GLuint* rb : {&target.color, &target.depth, &target.resolveColor}) {
    if (*rb != 0) {
      d.gl->glDeleteRenderbuffers(1, rb);
      --g_liveGlObjects;
      *rb = 0;
    }
  }
  target.width = target.height = 0;
}

GLuint makeRenderbuffer(Device& d, GLenum format, int samples, int width, int height) {
  GLuint rb = 0;
  d.gl->glGenRenderbuffers(1, &rb);
  ++g_liveGlObjects;
  d.gl->glBindRenderbuffer(GL_RENDERBUFFER, rb);
  if (samples > 1) {
    d.gl->glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, width, height);
  } else {
    d.gl->glRenderbufferStorage(GL_RENDERBUFFER, format, width, height);
  }
  return rb;
}

GLuint makeFramebuffer(Device& d, GLuint color, GLuint depth) {
  GLuint fbo = 0;
  d.gl->glGenFramebuffers(1, &fbo);
  ++g_liveGlObjects;
  d.gl->glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  d.gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
  if (depth != 0) {
    d.gl->glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth);
  }
  return fbo;
}

bool createTarget(Device& d, Target& target, int width, int height, int samples, bool withDepth) {
  destroyTarget(d, target);
  GLint maxSamples = 1;
  d.gl->glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
  samples = std::clamp(samples, 1, std::max(1, static_cast<int>(maxSamples)));
  target.width = std::max(width, 1);
  target.height = std::max(height, 1);
  target.samples = samples;
  target.color = makeRenderbuffer(d, GL_RGBA8, samples, target.width, target.height);
  if (withDepth) {
    target.depth = makeRenderbuffer(d, GL_DEPTH24_STENCIL8, samples, target.width, target.height);
  }
  target.fbo = makeFramebuffer(d, target.color, target.depth);
  bool complete = d.gl->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (complete && samples > 1) {
    target.resolveColor = makeRenderbuffer(d, GL_RGBA8, 1, target.width, target.height);
    target.resolveFbo = makeFramebuffer(d, target.resolveColor, 0);
    complete = d.gl->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  d.gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!complete) {
    destroyTarget(d, target);
  }
  return complete;
}

// The single-sampled frame buffer holding the target's last picture.
GLuint resolveTarget(Device& d, const Target& target) {
  if (target.resolveFbo == 0) {
    return target.fbo;
  }
  d.gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, target.fbo);
  d.gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.resolveFbo);
  d.gl->glBlitFramebuffer(0, 0, target.width, target.height, 0, 0, target.width, target.height,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
  return target.resolveFbo;
}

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

struct GlFormat {
  GLint internal;
  GLenum format;
  GLenum type;
};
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

GLuint compileShader(Device& d, GLenum stage, const char* source, QByteArray* log) {
  GLuint name = d.gl->glCreateShader(stage);
  if (name == 0) {
    return 0;
  }
  ++g_liveGlObjects;
  d.gl->glShaderSource(name, 1, &source, nullptr);
  d.gl->glCompileShader(name);
  GLint ok = GL_FALSE;
  d.gl->glGetShaderiv(name, GL_COMPILE_STATUS, &ok);
  if (ok != GL_TRUE) {
    if (log != nullptr) {
      QByteArray text(1024, '\0');
      GLsizei length = 0;
      d.gl->glGetShaderInfoLog(name, static_cast<GLsizei>(text.size()), &length, text.data());
      *log = text.left(length);
    }
    deleteShader(d, name);
  }
  return name;
}

const char* attribName(Attrib attrib) {
  static constexpr std::array<const char*, static_cast<std::size_t>(Attrib::Count)> names = {
      "a_position",  "a_normal",    "a_color0",    "a_color1",    "a_texcoord0", "a_texcoord1",
      "a_texcoord2", "a_texcoord3", "a_texcoord4", "a_texcoord5", "a_texcoord6", "a_texcoord7"};
  return names[static_cast<std::size_t>(attrib)];
}

GLuint linkProgram(Device& d, GLuint vertex, GLuint fragment) {
  GLuint name = d.gl->glCreateProgram();
  if (name == 0) {
    return 0;
  }
  ++g_liveGlObjects;
  d.gl->glAttachShader(name, vertex);
  d.gl->glAttachShader(name, fragment);
  for (int a = 0; a < static_cast<int>(Attrib::Count); ++a) {
    d.gl->glBindAttribLocation(name, static_cast<GLuint>(a), attribName(static_cast<Attrib>(a)));
  }
  d.gl->glBindFragDataLocation(name, 0, "bgfx_FragColor");
  d.gl->glLinkProgram(name);
  d.gl->glDetachShader(name, vertex);
  d.gl->glDetachShader(name, fragment);
  GLint ok = GL_FALSE;
  d.gl->glGetProgramiv(name, GL_LINK_STATUS, &ok);
  if (ok != GL_TRUE) {
    QByteArray text(1024, '\0');
    GLsizei length = 0;
    d.gl->glGetProgramInfoLog(name, static_cast<GLsizei>(text.size()), &length, text.data());
    qWarning().noquote() << "bgfx: program link log:" << QString::fromUtf8(text.left(length)).trimmed();
    deleteProgram(d, name);
  }
  return name;
}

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
  d.caps.limits.maxTextureSize = static_cast<std::uint32_t>(std::max(maxTexture, 0));
  if (const std::uint32_t limit = testSwitches().maxTextureSize; limit != 0) {
    d.caps.limits.maxTextureSize = std::min(d.caps.limits.maxTextureSize, limit);
  }
  const std::uint16_t colour = caps_format::Texture2D | caps_format::TextureUpdate |
                               caps_format::TextureMips | caps_format::FrameBuffer |
                               caps_format::FrameBufferMsaa;
  d.caps.formats[static_cast<std::size_t>(TextureFormat::BGRA8)] = colour;
  d.caps.formats[static_cast<std::size_t>(TextureFormat::RGBA8)] = colour;
  d.caps.formats[static_cast<std::size_t>(TextureFormat::RGBA32F)] =
      caps_format::Texture2D | caps_format::TextureUpdate | caps_format::FrameBuffer;
  d.caps.formats[static_cast<std::size_t>(TextureFormat::D24S8)] = caps_format::FrameBuffer;
  d.caps.formats[static_cast<std::size_t>(TextureFormat::R8)] =
      caps_format::Texture2D | caps_format::TextureUpdate;
  hideFormats(d.caps, qEnvironmentVariable("VELTO_BGFX_HIDE_FORMATS"));
}

bool createBackBuffer(Device& d) {
  if (d.hostContext) {
    return true;
  }
  return createTarget(d, d.backBuffer, static_cast<int>(d.resolution.width),
                      static_cast<int>(d.resolution.height), msaaSamples(d.resolution.reset), true);
}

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

// Debug text.
QColor vgaColour(int index) {
  static constexpr std::array<QRgb, 16> palette = {
      0xff000000, 0xff0000aa, 0xff00aa00, 0xff00aaaa, 0xffaa0000, 0xffaa00aa, 0xffaa5500, 0xffaaaaaa,
      0xff555555, 0xff5555ff, 0xff55ff55, 0xff55ffff, 0xffff5555, 0xffff55ff, 0xffffff55, 0xffffffff};
  return QColor::fromRgba(palette[static_cast<std::size_t>(index & 15)]);
}

void resizeTextGrid(Device& d) {
  const int columns = static_cast<int>(d.resolution.width) / kCellWidth;
  const int rows = static_cast<int>(d.resolution.height) / kCellHeight;
  if (columns != d.textColumns || rows != d.textRows) {
    d.textColumns = columns;
    d.textRows = rows;
    d.textCells.assign(static_cast<std::size_t>(columns * rows), {' ', 0});
    d.textDirty = true;
  }
}

QImage renderTextImage(const Device& d) {
  QImage image(d.textColumns * kCellWidth, d.textRows * kCellHeight, QImage::Format_RGBA8888_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
  font.setPixelSize(kCellHeight - 3);
  font.setStyleHint(QFont::Monospace);
  painter.setFont(font);
  for (int row = 0; row < d.textRows; ++row) {
    for (int column = 0; column < d.textColumns; ++column) {
      const auto& [ch, attribute] = d.textCells[static_cast<std::size_t>(row * d.textColumns + column)];
      const QRect cell(column * kCellWidth, row * kCellHeight, kCellWidth, kCellHeight);
      if ((attribute >> 4) != 0) {
        painter.fillRect(cell, vgaColour(attribute >> 4));
      }
      if (ch != ' ' && ch != '\0') {
        painter.setPen(vgaColour(attribute & 15));
        painter.drawText(cell, Qt::AlignCenter, QString(QChar::fromLatin1(ch)));
      }
    }
  }
  return image;
}

void drawDebugText(Device& d, GLuint targetFbo, int width, int height) {
  if ((d.debugFlags & debug::Text) == 0 || d.textColumns == 0 || d.textRows == 0) {
    return;
  }
  if (d.textDirty) {
    const QImage image = renderTextImage(d);
    if (d.textTexture == 0 || d.textTextureWidth != image.width() || d.textTextureHeight != image.height()) {
      deleteTexture(d, d.textTexture);
      d.textTexture = genTexture(d);
      d.gl->glBindTexture(GL_TEXTURE_2D, d.textTexture);
      d.gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width(), image.height(), 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, nullptr);
      applySamplerFlags(d, sampler::Point | sampler::UvwClamp, false);
      d.textTextureWidth = image.width();
      d.textTextureHeight = image.height();
    }
    d.gl->glBindTexture(GL_TEXTURE_2D, d.textTexture);
    d.gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    d.gl->glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width(), image.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                          image.constBits());
    d.textDirty = false;
  }
  d.gl->glBindFramebuffer(GL_FRAMEBUFFER, targetFbo);
  d.gl->glViewport(0, height - d.textTextureHeight, d.textTextureWidth, d.textTextureHeight);
  (void)width;
  d.gl->glDisable(GL_SCISSOR_TEST);
  d.gl->glDisable(GL_DEPTH_TEST);
  d.gl->glDisable(GL_CULL_FACE);
  d.gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  d.gl->glEnable(GL_BLEND);
  d.gl->glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  d.gl->glUseProgram(d.textProgram);
  d.gl->glActiveTexture(GL_TEXTURE0);
  d.gl->glBindTexture(GL_TEXTURE_2D, d.textTexture);
  d.gl->glUniform1i(d.gl->glGetUniformLocation(d.textProgram, "s_text"), 0);
  d.gl->glBindVertexArray(d.vertexArray);
  d.gl->glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
  d.gl->glDisable(GL_BLEND);
}

// Draw replay.
GLenum glBlendFactor(std::uint64_t factor) {
  switch (static_cast<state::Blend>(factor)) {
    case state::Blend::Zero:
      return GL_ZERO;
    case state::Blend::One:
      return GL_ONE;
    case state::Blend::SrcAlpha:
      return GL_SRC_ALPHA;
    case state::Blend::InvSrcAlpha:
      return GL_ONE_MINUS_SRC_ALPHA;
    case state::Blend::DstAlpha:
      return GL_DST_ALPHA;
    case state::Blend::InvDstAlpha:
      return GL_ONE_MINUS_DST_ALPHA;
    case state::Blend::SrcColor:
      return GL_SRC_COLOR;
  }
  return GL_ONE;
}

void applyState(Device& d, std::uint64_t s) {
  auto* gl = d.gl;
  gl->glColorMask((s & state::WriteR) != 0, (s & state::WriteG) != 0, (s & state::WriteB) != 0,
                  (s & state::WriteA) != 0);
  gl->glDepthMask((s & state::WriteZ) != 0 ? GL_TRUE : GL_FALSE);
  const std::uint64_t depth = s & state::DepthTestMask;
  if (depth == 0) {
    gl->glDisable(GL_DEPTH_TEST);
  } else {
    gl->glEnable(GL_DEPTH_TEST);
    gl->glDepthFunc(depth == state::DepthTestLess     ? GL_LESS
                    : depth == state::DepthTestLequal ? GL_LEQUAL
                                                      : GL_ALWAYS);
  }
  const std::uint64_t cull = s & state::CullMask;
  if (cull == 0) {
    gl->glDisable(GL_CULL_FACE);
  } else {
    gl->glEnable(GL_CULL_FACE);
    gl->glCullFace(cull == state::CullCw ? GL_BACK : GL_FRONT);
  }
  const std::uint64_t blend = (s & state::BlendMask) >> state::kBlendShift;
  if (blend == 0) {
    gl->glDisable(GL_BLEND);
  } else {
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(glBlendFactor(blend & 0xf), glBlendFactor(blend >> 4));
  }
}

GLenum primitive(std::uint64_t s) {
  switch (s & state::PtMask) {
    case state::PtTriStrip:
      return GL_TRIANGLE_STRIP;
    case state::PtLines:
      return GL_LINES;
    case state::PtLineStrip:
      return GL_LINE_STRIP;
    case state::PtPoints:
      return GL_POINTS;
    default:
      return GL_TRIANGLES;
  }
}

void bindVertices(Device& d, const VertexSource& source, std::uint32_t* available) {
  GLuint buffer = d.transientVertexBuffer;
  std::uintptr_t base = source.byteOffset;
  *available = 0;
  if (!source.transient) {
    const VertexBuffer* vb =
        source.dynamic ? d.dynamicVertexBuffers.get(source.buffer) : d.vertexBuffers.get(source.buffer);
    if (vb == nullptr) {
      return;
    }
    buffer = vb->name;
    base = 0;
    *available = vb->vertexCount;
  } else {
    *available = source.numVertices;
  }
  const std::uint16_t stride = source.layout.getStride();
  base += static_cast<std::uintptr_t>(source.startVertex) * stride;
  d.gl->glBindBuffer(GL_ARRAY_BUFFER, buffer);
  for (int a = 0; a < static_cast<int>(Attrib::Count); ++a) {
    const auto& element = source.layout.element(static_cast<Attrib>(a));
    if (element.num == 0) {
      d.gl->glDisableVertexAttribArray(static_cast<GLuint>(a));
      continue;
    }
    const GLenum type = element.type == AttribType::Float   ? GL_FLOAT
                        : element.type == AttribType::Int16 ? GL_SHORT
                                                            : GL_UNSIGNED_BYTE;
    d.gl->glEnableVertexAttribArray(static_cast<GLuint>(a));
    d.gl->glVertexAttribPointer(static_cast<GLuint>(a), element.num, type,
                                element.normalized ? GL_TRUE : GL_FALSE, stride,
                                reinterpret_cast<const void*>(base + element.offset));
  }
}

void resolveProgramUniforms(Device& d, Program& program) {
  if (program.resolvedGeneration == d.uniformGeneration) {
    return;
  }
  for (auto& u : program.uniforms) {
    u.uniform = d.uniformByName.value(u.name, kInvalidHandle);
  }
  program.resolvedGeneration = d.uniformGeneration;
}

void replayDraw(Device& d, const Draw& draw) {
  Program* program = d.programs.get(draw.program);
  if (program == nullptr || !draw.vertices.set) {
    return;
  }
  auto* gl = d.gl;
  applyState(d, draw.state);
  gl->glUseProgram(program->name);
  for (std::uint32_t i = 0; i < draw.uniformCount; ++i) {
    const UniformValue& u = d.uniformValues[draw.firstUniform + i];
    const float* values = d.uniformArena.data() + u.offset;
    if (u.type == UniformType::Mat4) {
      gl->glUniformMatrix4fv(u.location, u.num, GL_FALSE, values);
    } else if (u.type == UniformType::Vec4) {
      gl->glUniform4fv(u.location, u.num, values);
    } else {
      gl->glUniform1i(u.location, static_cast<GLint>(values[0]));
    }
  }
  for (int stage = 0; stage < kTextureStages; ++stage) {
    const TextureBinding& binding = draw.textures[static_cast<std::size_t>(stage)];
    const Texture* texture = d.textures.get(binding.texture);
    if (texture == nullptr) {
      continue;
    }
    gl->glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(stage));
    gl->glBindTexture(GL_TEXTURE_2D, texture->name);
    applySamplerFlags(d, binding.flags == sampler::UseTextureFlags ? texture->flags : binding.flags,
                      texture->mips > 1);
  }
  std::uint32_t available = 0;
  bindVertices(d, draw.vertices, &available);
  const GLenum mode = primitive(draw.state);
  if (draw.indices.set) {
    GLuint buffer = d.transientIndexBuffer;
    std::uint32_t count = draw.indices.numIndices;
    std::uintptr_t offset = draw.indices.byteOffset;
    if (!draw.indices.transient) {
      const IndexBuffer* ib = draw.indices.dynamic ? d.dynamicIndexBuffers.get(draw.indices.buffer)
                                                   : d.indexBuffers.get(draw.indices.buffer);
      if (ib == nullptr) {
        return;
      }
      buffer = ib->name;
      count = std::min(count, ib->indexCount - std::min(ib->indexCount, draw.indices.firstIndex));
    }
    const std::uint32_t size = draw.indices.index32 ? 4 : 2;
    offset += static_cast<std::uintptr_t>(draw.indices.firstIndex) * size;
    gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    gl->glDrawElements(mode, static_cast<GLsizei>(count),
                       draw.indices.index32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(offset));
  } else {
    const std::uint32_t start = draw.vertices.transient ? 0 : draw.vertices.startVertex;
    const std::uint32_t count = std::min(draw.vertices.numVertices, available - std::min(available, start));
    gl->glDrawArrays(mode, 0, static_cast<GLsizei>(count));
  }
  ++d.stats.numDraw;
}

struct BoundTarget {
  GLuint fbo = 0;
  int width = 0;
  int height = 0;
};

BoundTarget targetOfView(Device& d, const View& view, GLuint hostFbo) {
  if (FrameBuffer* fb = d.frameBuffers.get(view.frameBuffer.idx)) {
    fb->drawn = true;
    return {fb->target.fbo, fb->target.width, fb->target.height};
  }
  if (d.hostContext) {
    return {hostFbo, static_cast<int>(d.resolution.width), static_cast<int>(d.resolution.height)};
  }
  return {d.backBuffer.fbo, d.backBuffer.width, d.backBuffer.height};
}

void replayView(Device& d, ViewId id, GLuint hostFbo) {
  View& view = d.views[id];
  const auto& list = d.drawsByView[id];
  if (!view.touched && list.empty()) {
    return;
  }
  ++d.stats.numViews;
  const BoundTarget target = targetOfView(d, view, hostFbo);
  auto* gl = d.gl;
  gl->glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
  const int width = view.width != 0 ? view.width : target.width;
  const int height = view.height != 0 ? view.height : target.height;
  const int y = target.height - (view.y + height);
  gl->glViewport(view.x, y, width, height);
  if (view.clearFlags != clear::None) {
    gl->glEnable(GL_SCISSOR_TEST);
    gl->glScissor(view.x, y, width, height);
    GLbitfield bits = 0;
    if ((view.clearFlags & clear::Color) != 0) {
      const std::uint32_t c = view.clearRgba;
      gl->glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
      gl->glClearColor(static_cast<float>((c >> 24) & 0xff) / 255.0f,
                       static_cast<float>((c >> 16) & 0xff) / 255.0f,
                       static_cast<float>((c >> 8) & 0xff) / 255.0f, static_cast<float>(c & 0xff) / 255.0f);
      bits |= GL_COLOR_BUFFER_BIT;
    }
    if ((view.clearFlags & clear::Depth) != 0) {
      gl->glDepthMask(GL_TRUE);
      gl->glClearDepth(view.clearDepth);
      bits |= GL_DEPTH_BUFFER_BIT;
    }
    if ((view.clearFlags & clear::Stencil) != 0) {
      gl->glStencilMask(0xff);
      gl->glClearStencil(view.clearStencil);
      bits |= GL_STENCIL_BUFFER_BIT;
    }
    gl->glClear(bits);
    gl->glDisable(GL_SCISSOR_TEST);
  }
  gl->glBindVertexArray(d.vertexArray);
  for (std::uint32_t index : list) {
    replayDraw(d, d.draws[index]);
  }
}

void presentTarget(Device& d, QWindow* window, const Target& target) {
  if (window == nullptr || !window->isExposed() || !d.context->makeCurrent(window)) {
    return;
  }
  const int width = std::max(1, static_cast<int>(std::lround(window->width() * window->devicePixelRatio())));
  const int height =
      std::max(1, static_cast<int>(std::lround(window->height() * window->devicePixelRatio())));
  // A multisampled target resolves straight into a window of its own size.
  const bool direct = target.width == width && target.height == height;
  const GLuint source = direct ? target.fbo : resolveTarget(d, target);
  d.gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
  d.gl->glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.context->defaultFramebufferObject());
  d.gl->glBlitFramebuffer(0, 0, target.width, target.height, 0, height - target.height, target.width, height,
                          GL_COLOR_BUFFER_BIT, GL_NEAREST);
  d.context->swapBuffers(window);
}

void resetDrawState(Device& d) {
  d.pending = Draw{};
}

// Every view once, by the position the order table gives it (a view the table does not name
// keeps its own); as the table is position -> view, a view named twice takes its last position.
std::array<ViewId, kMaxViews> replayOrder(const Device& d) {
  std::array<std::uint32_t, kMaxViews> position{};
  for (std::uint32_t v = 0; v < kMaxViews; ++v) {
    position[v] = v;
  }
  for (std::uint32_t p = 0; p < kMaxViews; ++p) {
    if (d.viewOrder[p] != p) {
      position[d.viewOrder[p]] = p;
    }
  }
  std::array<ViewId, kMaxViews> views{};
  for (std::uint32_t v = 0; v < kMaxViews; ++v) {
    views[v] = static_cast<ViewId>(v);
  }
  std::stable_sort(views.begin(), views.end(), [&](ViewId a, ViewId b) { return position[a] < position[b]; });
  return views;
}

// A dynamic buffer's GL storage of `bytes`, zeroed, bound to the copy-write target.
GLuint makeDynamicStorage(Device& d, std::uint64_t bytes) {
  const GLuint name = genBuffer(d);
  if (name == 0) {
    return 0;
  }
  const std::vector<std::byte> zeros(static_cast<std::size_t>(bytes));
  d.gl->glBindBuffer(GL_COPY_WRITE_BUFFER, name);
  d.gl->glBufferData(GL_COPY_WRITE_BUFFER, static_cast<GLsizeiptr>(bytes), zeros.data(), GL_DYNAMIC_DRAW);
  return name;
}

// Writes whole elements from `start`, growing a resizable buffer (by half again at least, so
// that steady growth copies rarely) and keeping the bytes before the write.
bool updateDynamicBuffer(Device& d, GLuint* name, std::uint32_t* count, std::uint64_t* capacityBytes,
                         bool resizable, std::uint32_t elementSize, std::uint32_t start,
                         std::span<const std::byte> data) {
  if (elementSize == 0 || data.size() % elementSize != 0 || !makeCurrent(d)) {
    return false;
  }
  const std::uint64_t end = std::uint64_t{start} + data.size() / elementSize;
  if (end > 0xffffffffull || end * elementSize > 0xffffffffull || (end > *count && !resizable)) {
    return false;
  }
  const std::uint64_t needed = end * elementSize;
  if (needed > *capacityBytes) {
    const std::uint64_t grown =
        std::min<std::uint64_t>(std::max(needed, *capacityBytes + *capacityBytes / 2), 0xffffffffull);
    const GLuint replacement = makeDynamicStorage(d, grown);
    if (replacement == 0) {
      return false;
    }
    const std::uint64_t kept = std::uint64_t{*count} * elementSize;
    if (kept > 0) {
      d.gl->glBindBuffer(GL_COPY_READ_BUFFER, *name);
      d.gl->glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0,
                                static_cast<GLsizeiptr>(kept));
    }
    deleteBuffer(d, *name);
    *name = replacement;
    *capacityBytes = grown;
  }
  *count = std::max(*count, static_cast<std::uint32_t>(end));
  d.stats.dynamicBytesUpdated += data.size();
  if (!data.empty()) {
    d.gl->glBindBuffer(GL_COPY_WRITE_BUFFER, *name);
    d.gl->glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(std::uint64_t{start} * elementSize),
                          static_cast<GLsizeiptr>(data.size()), data.data());
  }
  return true;
}

}  // namespace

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
    default:
      return 1;
  }
}

std::uint8_t getSupportedRenderers(std::uint8_t max, RendererType* out) {
  if (max == 0 || out == nullptr) {
    return 0;
  }
  out[0] = RendererType::OpenGL;
  return 1;
}

bool init(const Init& init) {
  if (g_device != nullptr) {
    return false;
  }
  if (init.type != RendererType::OpenGL && init.type != RendererType::Count) {
    return false;
  }
  auto d = std::make_unique<Device>();
  d->resolution = init.resolution;
  d->resolution.width = std::max<std::uint32_t>(d->resolution.width, 1);
  d->resolution.height = std::max<std::uint32_t>(d->resolution.height, 1);
  std::unique_ptr<QOpenGLContext> owned;
  if (init.platformData.context != nullptr) {
    d->context = static_cast<QOpenGLContext*>(init.platformData.context);
    d->hostContext = true;
    if (QOpenGLContext::currentContext() != d->context) {
      return false;
    }
  } else {
    QSurfaceFormat format;
    format.setRenderableType(QSurfaceFormat::OpenGL);
    format.setVersion(3, 3);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setSwapInterval((init.resolution.reset & reset_flag::Vsync) != 0 ? 1 : 0);
    owned = std::make_unique<QOpenGLContext>();
    owned->setFormat(format);
    if (!owned->create()) {
      return false;
    }
    const QSurfaceFormat actual = owned->format();
    if (actual.version() < qMakePair(3, 3) ||
        (actual.version() >= qMakePair(3, 2) && actual.profile() != QSurfaceFormat::CoreProfile)) {
      return false;
    }
    d->context = owned.get();
    d->window = static_cast<QWindow*>(init.platformData.nwh);
    if (d->window == nullptr) {
      d->offscreen = std::make_unique<QOffscreenSurface>();
      d->offscreen->setFormat(actual);
      d->offscreen->create();
    } else if (d->window->handle() == nullptr || d->window->surfaceType() != QSurface::OpenGLSurface) {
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
  owned.release();
  g_device = d.release();
  return true;
}

void shutdown() {
  Device* d = g_device;
  if (d == nullptr) {
    return;
  }
  if (makeCurrent(*d)) {
    releaseEverything(*d);
  }
  if (!d->hostContext) {
    d->context->doneCurrent();
    delete d->context;
  }
  g_device = nullptr;
  delete d;
}

RendererType getRendererType() {
  return g_device != nullptr ? RendererType::OpenGL : RendererType::Noop;
}

const Caps* getCaps() {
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
  if (d == nullptr || (swapChain.nwh != nullptr && swapChain.nwh != d->window)) {
    return false;
  }
  reset(swapChain.width, swapChain.height,
        (flags & ~reset_flag::MsaaMask) | (swapChain.msaa & reset_flag::MsaaMask), swapChain.colorFormat);
  return true;
}

TestSwitches& testSwitches() {
  static TestSwitches switches;
  return switches;
}

std::uint32_t frame(std::uint8_t flags) {
  Device* d = device();
  if (d == nullptr) {
    return 0;
  }
  if (makeCurrent(*d)) {
    auto* gl = d->gl;
    GLint hostFbo = 0;
    if (d->hostContext) {
      gl->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &hostFbo);
    }
    d->stats.numDraw = 0;
    d->stats.numViews = 0;
    if (d->transientVertices.used() > 0) {
      gl->glBindBuffer(GL_ARRAY_BUFFER, d->transientVertexBuffer);
      d->transientVertices.upload(gl, GL_ARRAY_BUFFER);
    }
    if (d->transientIndices.used() > 0) {
      gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d->transientIndexBuffer);
      d->transientIndices.upload(gl, GL_ELEMENT_ARRAY_BUFFER);
    }
    d->frameBuffers.forEach([](std::uint16_t, FrameBuffer& fb) { fb.drawn = false; });
    for (std::uint32_t i = 0; i < d->draws.size(); ++i) {
      d->drawsByView[d->draws[i].view].push_back(i);
    }
    for (const ViewId view : replayOrder(*d)) {
      replayView(*d, view, static_cast<GLuint>(hostFbo));
    }
    drawDebugText(*d, d->hostContext ? static_cast<GLuint>(hostFbo) : d->backBuffer.fbo,
                  static_cast<int>(d->resolution.width), static_cast<int>(d->resolution.height));
    gl->glBindVertexArray(0);
    gl->glUseProgram(0);
    if (d->hostContext) {
      gl->glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(hostFbo));
    } else if ((flags & kFrameNoSwap) == 0) {
      presentTarget(*d, d->window, d->backBuffer);
      d->frameBuffers.forEach([&](std::uint16_t, FrameBuffer& fb) {
        if (fb.drawn) {
          presentTarget(*d, fb.window, fb.target);
        }
      });
      // Back on the device's own surface: a client's window may go away before the next frame.
      makeCurrentOnMainSurface(*d);
    } else {
      gl->glFlush();
    }
  }
  for (auto& list : d->drawsByView) {
    list.clear();
  }
  for (auto& view : d->views) {
    view.touched = false;
  }
  d->draws.clear();
  d->uniformValues.clear();
  d->uniformArena.clear();
  d->transientVertices.endFrame();
  d->transientIndices.endFrame();
  resetDrawState(*d);
  return static_cast<std::uint32_t>(++d->stats.frameNumber);
}

void setViewRect(ViewId view, std::uint16_t x, std::uint16_t y, std::uint16_t width, std::uint16_t height) {
  if (Device* d = device()) {
    View& v = d->views[view];
    v.x = x;
    v.y = y;
    v.width = width;
    v.height = height;
  }
}

void setViewClear(ViewId view, std::uint16_t flags, std::uint32_t rgba, float depth, std::uint8_t stencil) {
  if (Device* d = device()) {
    View& v = d->views[view];
    v.clearFlags = flags;
    v.clearRgba = rgba;
    v.clearDepth = depth;
    v.clearStencil = stencil;
  }
}

void setViewMode(ViewId, ViewMode) {
  // Draws of a view are always replayed in submission order.
}

void setViewTransform(ViewId, const float*, const float*) {
  // The map's shaders take their transforms as uniforms.
}

void setViewFrameBuffer(ViewId view, FrameBufferHandle frameBuffer) {
  if (Device* d = device()) {
    d->views[view].frameBuffer = frameBuffer;
  }
}

void touch(ViewId view) {
  if (Device* d = device()) {
    d->views[view].touched = true;
  }
}

void setViewOrder(ViewId first, std::uint16_t num, const ViewId* order) {
  Device* d = device();
  if (d == nullptr || first >= kMaxViews) {
    return;
  }
  const std::uint32_t count = std::min<std::uint32_t>(num, kMaxViews - first);
  for (std::uint32_t i = 0; i < count; ++i) {
    const ViewId view = order != nullptr ? order[i] : static_cast<ViewId>(first + i);
    d->viewOrder[first + i] = view < kMaxViews ? view : static_cast<ViewId>(first + i);
  }
}

DynamicVertexBufferHandle createDynamicVertexBuffer(std::uint32_t num, const VertexLayout& layout,
                                                    std::uint16_t flags) {
  Device* d = device();
  const std::uint64_t bytes = std::uint64_t{std::max<std::uint32_t>(num, 1)} * layout.getStride();
  if (d == nullptr || layout.getStride() == 0 || bytes > 0xffffffffull || !makeCurrent(*d)) {
    return {};
  }
  VertexBuffer vb{makeDynamicStorage(*d, bytes), layout, num, bytes, (flags & buffer::AllowResize) != 0};
  if (vb.name == 0) {
    return {};
  }
  const std::uint16_t index = d->dynamicVertexBuffers.add(vb);
  if (index == kInvalidHandle) {
    deleteBuffer(*d, vb.name);
  }
  return {index};
}

DynamicIndexBufferHandle createDynamicIndexBuffer(std::uint32_t num, std::uint16_t flags) {
  Device* d = device();
  const bool index32 = (flags & buffer::Index32) != 0;
  const std::uint64_t bytes = std::uint64_t{std::max<std::uint32_t>(num, 1)} * (index32 ? 4 : 2);
  if (d == nullptr || bytes > 0xffffffffull || !makeCurrent(*d)) {
    return {};
  }
  IndexBuffer ib{makeDynamicStorage(*d, bytes), index32, num, bytes, (flags & buffer::AllowResize) != 0};
  if (ib.name == 0) {
    return {};
  }
  const std::uint16_t index = d->dynamicIndexBuffers.add(ib);
  if (index == kInvalidHandle) {
    deleteBuffer(*d, ib.name);
  }
  return {index};
}

bool update(DynamicVertexBufferHandle handle, std::uint32_t startVertex, std::span<const std::byte> data) {
  Device* d = device();
  VertexBuffer* vb = d != nullptr ? d->dynamicVertexBuffers.get(handle.idx) : nullptr;
  return vb != nullptr && updateDynamicBuffer(*d, &vb->name, &vb->vertexCount, &vb->capacityBytes,
                                              vb->resizable, vb->layout.getStride(), startVertex, data);
}

bool update(DynamicIndexBufferHandle handle, std::uint32_t startIndex, std::span<const std::byte> data) {
  Device* d = device();
  IndexBuffer* ib = d != nullptr ? d->dynamicIndexBuffers.get(handle.idx) : nullptr;
  return ib != nullptr && updateDynamicBuffer(*d, &ib->name, &ib->indexCount, &ib->capacityBytes,
                                              ib->resizable, ib->index32 ? 4 : 2, startIndex, data);
}

std::uint32_t getSize(DynamicVertexBufferHandle handle) {
  Device* d = device();
  const VertexBuffer* vb = d != nullptr ? d->dynamicVertexBuffers.get(handle.idx) : nullptr;
  return vb != nullptr ? vb->vertexCount : 0;
}

std::uint32_t getSize(DynamicIndexBufferHandle handle) {
  Device* d = device();
  const IndexBuffer* ib = d != nullptr ? d->dynamicIndexBuffers.get(handle.idx) : nullptr;
  return ib != nullptr ? ib->indexCount : 0;
}

void destroy(DynamicVertexBufferHandle handle) {
  Device* d = device();
  if (d == nullptr) {
    return;
  }
  if (VertexBuffer* vb = d->dynamicVertexBuffers.get(handle.idx); vb != nullptr && makeCurrent(*d)) {
    deleteBuffer(*d, vb->name);
    d->dynamicVertexBuffers.remove(handle.idx);
  }
}

void destroy(DynamicIndexBufferHandle handle) {
  Device* d = device();
  if (d == nullptr) {
    return;
  }
  if (IndexBuffer* ib = d->dynamicIndexBuffers.get(handle.idx); ib != nullptr && makeCurrent(*d)) {
    deleteBuffer(*d, ib->name);
    d->dynamicIndexBuffers.remove(handle.idx);
  }
}

VertexLayout& VertexLayout::begin() {
  attributes_ = {};
  stride_ = 0;
  return *this;
}

VertexLayout& VertexLayout::add(Attrib attrib, std::uint8_t num, AttribType type, bool normalized) {
  auto& element = attributes_[static_cast<std::size_t>(attrib)];
  element.num = num;
  element.type = type;
  element.normalized = normalized;
  element.offset = stride_;
  const int size = type == AttribType::Float ? 4 : type == AttribType::Int16 ? 2 : 1;
  stride_ = static_cast<std::uint16_t>(stride_ + num * size);
  return *this;
}

VertexLayout& VertexLayout::end() {
  return *this;
}

VertexBufferHandle createVertexBuffer(std::span<const std::byte> data, const VertexLayout& layout) {
  Device* d = device();
  if (d == nullptr || data.empty() || layout.getStride() == 0 || !makeCurrent(*d)) {
    return {};
  }
  VertexBuffer vb{genBuffer(*d), layout, static_cast<std::uint32_t>(data.size() / layout.getStride())};
  d->gl->glBindBuffer(GL_ARRAY_BUFFER, vb.name);
  d->gl->glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size()), data.data(), GL_STATIC_DRAW);
  const std::uint16_t index = d->vertexBuffers.add(vb);
  if (index == kInvalidHandle) {
    deleteBuffer(*d, vb.name);
  }
  return {index};
}

IndexBufferHandle createIndexBuffer(std::span<const std::byte> data, std::uint16_t flags) {
  Device* d = device();
  if (d == nullptr || data.empty() || !makeCurrent(*d)) {
    return {};
  }
  const bool index32 = (flags & buffer::Index32) != 0;
  IndexBuffer ib{genBuffer(*d), index32, static_cast<std::uint32_t>(data.size() / (index32 ? 4 : 2))};
  d->gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib.name);
  d->gl->glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size()), data.data(),
                      GL_STATIC_DRAW);
  const std::uint16_t index = d->indexBuffers.add(ib);
  if (index == kInvalidHandle) {
    deleteBuffer(*d, ib.name);
  }
  return {index};
}

void destroy(VertexBufferHandle handle) {
  Device* d = device();
  if (d == nullptr) {
    return;
  }
  if (VertexBuffer* vb = d->vertexBuffers.get(handle.idx); vb != nullptr && makeCurrent(*d)) {
    deleteBuffer(*d, vb->name);
    d->vertexBuffers.remove(handle.idx);
  }
}

void destroy(IndexBufferHandle handle) {
  Device* d = device();
  if (d == nullptr) {
    return;
  }
  if (IndexBuffer* ib = d->indexBuffers.get(handle.idx); ib != nullptr && makeCurrent(*d)) {
    deleteBuffer(*d, ib->name);
    d->indexBuffers.remove(handle.idx);
  }
}

std::uint32_t getAvailTransientVertexBuffer(std::uint32_t num, const VertexLayout& layout) {
  Device* d = device();
  const std::uint32_t stride = layout.getStride();
  if (d == nullptr || stride == 0) {
    return 0;
  }
  return std::min(num, d->transientVertices.room(stride));
}

std::uint32_t getAvailTransientIndexBuffer(std::uint32_t num, bool index32) {
  Device* d = device();
  if (d == nullptr) {
    return 0;
  }
  return std::min(num, d->transientIndices.room(index32 ? 4 : 2));
}

void allocTransientVertexBuffer(TransientVertexBuffer* out, std::uint32_t num, const VertexLayout& layout) {
  *out = TransientVertexBuffer{};
  Device* d = device();
  if (d == nullptr || num == 0 || getAvailTransientVertexBuffer(num, layout) < num) {
    return;
  }
  const std::uint32_t stride = layout.getStride();
  std::uint32_t offset = 0;
  out->data = d->transientVertices.allocate(num * stride, stride, &offset);
  if (out->data == nullptr) {
    return;
  }
  out->size = num * stride;
  out->startVertex = offset / stride;
  out->stride = static_cast<std::uint16_t>(stride);
  out->layout = layout;
}

void allocTransientIndexBuffer(TransientIndexBuffer* out, std::uint32_t num, bool index32) {
  *out = TransientIndexBuffer{};
  Device* d = device();
  if (d == nullptr || num == 0 || getAvailTransientIndexBuffer(num, index32) < num) {
    return;
  }
  const std::uint32_t size = index32 ? 4 : 2;
  std::uint32_t offset = 0;
  out->data = d->transientIndices.allocate(num * size, size, &offset);
  if (out->data == nullptr) {
    return;
  }
  out->size = num * size;
  out->startIndex = offset / size;
  out->isIndex16 = !index32;
}

ShaderHandle createShader(ShaderStage stage, QByteArrayView source) {
  Device* d = device();
  if (d == nullptr || source.isEmpty() || !makeCurrent(*d)) {
    return {};
  }
  const QByteArray text = source.toByteArray();
  QByteArray log;
  GLuint name = compileShader(*d, stage == ShaderStage::Vertex ? GL_VERTEX_SHADER : GL_FRAGMENT_SHADER,
                              text.constData(), &log);
  if (name == 0) {
    qWarning().noquote() << "bgfx: shader compile log:" << QString::fromUtf8(log).trimmed();
    return {};
  }
  const std::uint16_t index = d->shaders.add(Shader{name, stage});
  if (index == kInvalidHandle) {
    deleteShader(*d, name);
  }
  return {index};
}

void destroy(ShaderHandle handle) {
  Device* d = device();
  if (d == nullptr) {
    return;
  }
  if (Shader* s = d->shaders.get(handle.idx); s != nullptr && makeCurrent(*d)) {
    deleteShader(*d, s->name);
    d->shaders.remove(handle.idx);
  }
}

ProgramHandle createProgram(ShaderHandle vertex, ShaderHandle fragment, bool destroyShaders) {
  Device* d = device();
  if (d == nullptr || !makeCurrent(*d)) {
    return {};
  }
  if (testSwitches().refusePrograms) {
    if (destroyShaders) {
      destroy(vertex);
      destroy(fragment);
    }
    return {};
  }
  const Shader* vs = d->shaders.get(vertex.idx);
  const Shader* fs = d->shaders.get(fragment.idx);
  Program program;
  if (vs != nullptr && fs != nullptr && vs->stage == ShaderStage::Vertex &&
      fs->stage == ShaderStage::Fragment) {
    program.name = linkProgram(*d, vs->name, fs->name);
  }
  if (destroyShaders) {
    destroy(vertex);
    destroy(fragment);
  }
  if (program.name == 0) {
    return {};
  }
  GLint count = 0;
  d->gl->glGetProgramiv(program.name, GL_ACTIVE_UNIFORMS, &count);
  for (GLint i = 0; i < count; ++i) {
    char name[128] = {};
    GLsizei length = 0;
    GLint size = 0;
    GLenum type = 0;
    d->gl->glGetActiveUniform(program.name, static_cast<GLuint>(i), sizeof(name), &length, &size, &type,
                              name);
    QByteArray uniformName(name, length);
    if (uniformName.endsWith("[0]")) {
      uniformName.chop(3);
    }
    const GLint location = d->gl->glGetUniformLocation(program.name, uniformName.constData());
    const bool isSampler = type == GL_SAMPLER_2D || type == GL_SAMPLER_3D || type == GL_SAMPLER_CUBE;
    program.uniforms.push_back({uniformName, location, isSampler, kInvalidHandle});
  }
  const std::uint16_t index = d->programs.add(std::move(program));
  if (index == kInvalidHandle) {
    return {};
  }
  return {index};
}

void destroy(ProgramHandle handle) {
  Device* d = device();
  if (d == nullptr) {
    return;
  }
  if (Program* p = d->programs.get(handle.idx); p != nullptr && makeCurrent(*d)) {
    deleteProgram(*d, p->name);
    d->programs.remove(handle.idx);
  }
}

UniformHandle createUniform(const char* name, UniformType type, std::uint16_t num) {
  Device* d = device();
  if (d == nullptr || name == nullptr || name[0] == '\0' || num == 0) {
    return {};
  }
  const QByteArray key(name);
  if (auto it = d->uniformByName.constFind(key); it != d->uniformByName.constEnd()) {
    Uniform* existing = d->uniforms.get(it.value());
    if (existing->type != type) {
      return {};
    }
    ++existing->refs;
    return {it.value()};
  }
  Uniform uniform{key, type, num, 1, {}};
  uniform.values.assign(static_cast<std::size_t>(num) * (type == UniformType::Mat4 ? 16 : 4), 0.0f);
  const std::uint16_t index = d->uniforms.add(std::move(uniform));
  if (index != kInvalidHandle) {
    d->uniformByName.insert(key, index);
    ++d->uniformGeneration;
  }
  return {index};
}

void destroy(UniformHandle handle) {
  Device* d = device();
  if (d == nullptr) {
    return;
  }
  if (Uniform* u = d->uniforms.get(handle.idx); u != nullptr && --u->refs <= 0) {
    d->uniformByName.remove(u->name);
    d->uniforms.remove(handle.idx);
    ++d->uniformGeneration;
  }
}

void setUniform(UniformHandle handle, const void* value, std::uint16_t num) {
  Device* d = device();
  if (d == nullptr || value == nullptr) {
    return;
  }
  if (Uniform* u = d->uniforms.get(handle.idx); u != nullptr && u->type != UniformType::Sampler) {
    const std::size_t count = std::min<std::size_t>(
        u->values.size(), static_cast<std::size_t>(num) * (u->type == UniformType::Mat4 ? 16 : 4));
    std::memcpy(u->values.data(), value, count * sizeof(float));
  }
}

TextureHandle createTexture2D(std::uint16_t width, std::uint16_t height, bool hasMips,
                              std::uint16_t numLayers, TextureFormat format, std::uint32_t flags,
                              std::span<const std::byte> data) {
  Device* d = device();
  GlFormat gf{};
  if (d == nullptr || width == 0 || height == 0 || numLayers > 1 || !glFormat(format, &gf) ||
      width > d->caps.limits.maxTextureSize || height > d->caps.limits.maxTextureSize ||
      ((flags & texture::Rt) != 0 && format != TextureFormat::RGBA8 && format != TextureFormat::BGRA8) ||
      !makeCurrent(*d)) {
    return {};
  }
  Texture texture{0, format, width, height, 1, flags};
  if (hasMips) {
    texture.mips = 1 + static_cast<int>(std::floor(std::log2(std::max<int>(width, height))));
  }
  // Initial data must hold every level it claims.
  std::size_t needed = 0;
  for (int level = 0, w = width, h = height; level < texture.mips;
       ++level, w = std::max(1, w / 2), h = std::max(1, h / 2)) {
    needed += static_cast<std::size_t>(w) * h * bytesPerTexel(format);
  }
  if (!data.empty() && data.size() < needed) {
    return {};
  }
  texture.name = genTexture(*d);
  auto* gl = d->gl;
  gl->glActiveTexture(GL_TEXTURE0);
  gl->glBindTexture(GL_TEXTURE_2D, texture.name);
  gl->glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  std::size_t offset = 0;
  for (int level = 0, w = width, h = height; level < texture.mips;
       ++level, w = std::max(1, w / 2), h = std::max(1, h / 2)) {
    gl->glTexImage2D(GL_TEXTURE_2D, level, gf.internal, w, h, 0, gf.format, gf.type,
                     data.empty() ? nullptr : data.data() + offset);
    offset += static_cast<std::size_t>(w) * h * bytesPerTexel(format);
  }
  gl->glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, texture.mips - 1);
  applySamplerFlags(*d, flags, texture.mips > 1);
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
  const std::size_t rowBytes = pitch == 0xFFFF ? static_cast<std::size_t>(width) * texel : pitch;
  const int levelWidth = std::max(1, texture->width >> mip);
  const int levelHeight = std::max(1, texture->height >> mip);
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
  gl->glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void destroy(TextureHandle handle) {
  Device* d = device();
  if (d == nullptr) {
    return;
  }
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
  d->pending.textures[stage] = {texture.idx, samplerUniform.idx, flags};
}

FrameBufferHandle createFrameBuffer(void* nwh, std::uint16_t width, std::uint16_t height,
                                    TextureFormat format, TextureFormat depthFormat) {
  Device* d = device();
  auto* window = static_cast<QWindow*>(nwh);
  (void)format;
  if (d == nullptr || d->hostContext || testSwitches().noSecondSwapChain || window == nullptr ||
      window->handle() == nullptr || window->surfaceType() != QSurface::OpenGLSurface || width == 0 ||
      height == 0 || !makeCurrent(*d)) {
    return {};
  }
  FrameBuffer fb;
  fb.window = window;
  if (!createTarget(*d, fb.target, width, height, 1, depthFormat != TextureFormat::Count)) {
    return {};
  }
  const std::uint16_t index = d->frameBuffers.add(fb);
  if (index == kInvalidHandle) {
    destroyTarget(*d, fb.target);
  }
  return {index};
}

FrameBufferHandle createFrameBuffer(std::uint16_t width, std::uint16_t height, TextureFormat format) {
  Device* d = device();
  if (d == nullptr || width == 0 || height == 0 ||
      (format != TextureFormat::RGBA8 && format != TextureFormat::BGRA8) || !makeCurrent(*d)) {
    return {};
  }
  FrameBuffer fb;
  if (!createTarget(*d, fb.target, width, height, 1, true)) {
    return {};
  }
  const std::uint16_t index = d->frameBuffers.add(fb);
  if (index == kInvalidHandle) {
    destroyTarget(*d, fb.target);
  }
  return {index};
}

FrameBufferHandle createFrameBuffer(std::uint8_t num, const TextureHandle* textures, bool destroyTextures) {
  Device* d = device();
  if (d == nullptr || num != 1 || textures == nullptr || !makeCurrent(*d)) {
    return {};
  }
  const Texture* texture = d->textures.get(textures[0].idx);
  if (texture == nullptr || (texture->flags & texture::Rt) == 0) {
    return {};
  }
  FrameBuffer fb;
  fb.target.width = texture->width;
  fb.target.height = texture->height;
  fb.target.colorTexture = textures[0].idx;
  fb.target.ownsTexture = destroyTextures;
  d->gl->glGenFramebuffers(1, &fb.target.fbo);
  ++g_liveGlObjects;
  d->gl->glBindFramebuffer(GL_FRAMEBUFFER, fb.target.fbo);
  d->gl->glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture->name, 0);
  const bool complete = d->gl->glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  d->gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
  const std::uint16_t index = complete ? d->frameBuffers.add(fb) : kInvalidHandle;
  if (index == kInvalidHandle) {
    destroyTarget(*d, fb.target);
  }
  return {index};
}

void destroy(FrameBufferHandle handle) {
  Device* d = device();
  if (d == nullptr) {
    return;
  }
  if (FrameBuffer* fb = d->frameBuffers.get(handle.idx); fb != nullptr && makeCurrent(*d)) {
    if (fb->target.ownsTexture) {
      destroy(TextureHandle{fb->target.colorTexture});
    }
    destroyTarget(*d, fb->target);
    d->frameBuffers.remove(handle.idx);
    for (View& view : d->views) {
      if (view.frameBuffer.idx == handle.idx) {
        view.frameBuffer = {};
      }
    }
  }
}

QImage readPixels(FrameBufferHandle handle) {
  Device* d = device();
  if (d == nullptr || !makeCurrent(*d)) {
    return {};
  }
  const Target* target = &d->backBuffer;
  if (isValid(handle)) {
    const FrameBuffer* fb = d->frameBuffers.get(handle.idx);
    if (fb == nullptr) {
      return {};
    }
    target = &fb->target;
  }
  if (target->fbo == 0) {
    return {};
  }
  QImage image(target->width, target->height, QImage::Format_RGBA8888);
  d->gl->glBindFramebuffer(GL_READ_FRAMEBUFFER, resolveTarget(*d, *target));
  d->gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
  d->gl->glReadPixels(0, 0, target->width, target->height, GL_RGBA, GL_UNSIGNED_BYTE, image.bits());
  d->gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return image.mirrored(false, true);
}

void setState(std::uint64_t s) {
  if (Device* d = device()) {
    d->pending.state = s;
  }
}

void setVertexBuffer(std::uint8_t stream, VertexBufferHandle handle, std::uint32_t startVertex,
                     std::uint32_t numVertices) {
  Device* d = device();
  if (d == nullptr || stream != 0) {
    return;
  }
  const VertexBuffer* vb = d->vertexBuffers.get(handle.idx);
  if (vb == nullptr) {
    return;
  }
  d->pending.vertices = VertexSource{false, handle.idx, 0, startVertex, numVertices, vb->layout, true};
}

void setVertexBuffer(std::uint8_t stream, const TransientVertexBuffer* buffer) {
  Device* d = device();
  if (d == nullptr || stream != 0 || buffer == nullptr || buffer->data == nullptr) {
    return;
  }
  d->pending.vertices = VertexSource{
      true, kInvalidHandle, 0, buffer->startVertex, buffer->size / buffer->stride, buffer->layout, true};
}

void setVertexBuffer(std::uint8_t stream, DynamicVertexBufferHandle handle, std::uint32_t startVertex,
                     std::uint32_t numVertices) {
  Device* d = device();
  if (d == nullptr || stream != 0) {
    return;
  }
  if (const VertexBuffer* vb = d->dynamicVertexBuffers.get(handle.idx)) {
    d->pending.vertices =
        VertexSource{false, handle.idx, 0, startVertex, numVertices, vb->layout, true, true};
  }
}

void setIndexBuffer(DynamicIndexBufferHandle handle, std::uint32_t firstIndex, std::uint32_t numIndices) {
  Device* d = device();
  if (d == nullptr) {
    return;
  }
  if (const IndexBuffer* ib = d->dynamicIndexBuffers.get(handle.idx)) {
    d->pending.indices = IndexSource{false, handle.idx, 0, firstIndex, numIndices, ib->index32, true, true};
  }
}

void setIndexBuffer(IndexBufferHandle handle, std::uint32_t firstIndex, std::uint32_t numIndices) {
  Device* d = device();
  if (d == nullptr) {
    return;
  }
  if (const IndexBuffer* ib = d->indexBuffers.get(handle.idx)) {
    d->pending.indices = IndexSource{false, handle.idx, 0, firstIndex, numIndices, ib->index32, true};
  }
}

void setIndexBuffer(const TransientIndexBuffer* buffer) {
  Device* d = device();
  if (d == nullptr || buffer == nullptr || buffer->data == nullptr) {
    return;
  }
  const std::uint32_t size = buffer->isIndex16 ? 2 : 4;
  d->pending.indices =
      IndexSource{true, kInvalidHandle, 0, buffer->startIndex, buffer->size / size, !buffer->isIndex16, true};
}

void submit(ViewId view, ProgramHandle programHandle, std::uint32_t) {
  Device* d = device();
  if (d == nullptr) {
    return;
  }
  Program* program = d->programs.get(programHandle.idx);
  if (program == nullptr) {
    resetDrawState(*d);
    return;
  }
  Draw& draw = d->pending;
  draw.view = view;
  draw.program = programHandle.idx;
  resolveProgramUniforms(*d, *program);
  draw.firstUniform = static_cast<std::uint32_t>(d->uniformValues.size());
  for (const ProgramUniform& pu : program->uniforms) {
    if (pu.location < 0) {
      continue;
    }
    if (pu.sampler) {
      // The sampler takes the stage its uniform was last given by setTexture in this draw.
      for (int stage = 0; stage < kTextureStages; ++stage) {
        if (pu.uniform != kInvalidHandle &&
            draw.textures[static_cast<std::size_t>(stage)].sampler == pu.uniform) {
          const auto offset = static_cast<std::uint32_t>(d->uniformArena.size());
          d->uniformArena.push_back(static_cast<float>(stage));
          d->uniformValues.push_back({pu.location, UniformType::Sampler, 1, offset});
          break;
        }
      }
      continue;
    }
    const Uniform* u = d->uniforms.get(pu.uniform);
    if (u == nullptr) {
      continue;
    }
    const auto offset = static_cast<std::uint32_t>(d->uniformArena.size());
    d->uniformArena.insert(d->uniformArena.end(), u->values.begin(), u->values.end());
    d->uniformValues.push_back({pu.location, u->type, u->num, offset});
  }
  draw.uniformCount = static_cast<std::uint32_t>(d->uniformValues.size()) - draw.firstUniform;
  d->draws.push_back(draw);
  resetDrawState(*d);
}

void discard() {
  if (Device* d = device()) {
    resetDrawState(*d);
  }
}

void setDebug(std::uint32_t flags) {
  if (Device* d = device()) {
    d->debugFlags = flags;
  }
}

void dbgTextClear(std::uint8_t attribute) {
  Device* d = device();
  if (d == nullptr) {
    return;
  }
  for (auto& cell : d->textCells) {
    if (cell.first != ' ' || cell.second != attribute) {
      cell = {' ', attribute};
      d->textDirty = true;
    }
  }
}

void dbgTextPrintf(std::uint16_t x, std::uint16_t y, std::uint8_t attribute, const char* format, ...) {
  Device* d = device();
  if (d == nullptr || format == nullptr || y >= d->textRows) {
    return;
  }
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof(text), format, args);
  va_end(args);
  for (int i = 0; text[i] != '\0' && x + i < d->textColumns; ++i) {
    auto& cell = d->textCells[static_cast<std::size_t>(y * d->textColumns + x + i)];
    if (cell.first != text[i] || cell.second != attribute) {
      cell = {text[i], attribute};
      d->textDirty = true;
    }
  }
}

std::int64_t liveGlObjects() {
  return g_liveGlObjects;
}

}  // namespace velto::map::bgfx
