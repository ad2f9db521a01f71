// The OpenGL device's internals shared by its sources (bgfx_gl*.cpp): the resource pools, the
// draws a frame records, and the helpers one source gives the others.

#pragma once

#include <velto/map/bgfx.h>

#include <QByteArray>
#include <QHash>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions_3_3_Core>
#include <QWindow>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

namespace velto::map::bgfx::internal {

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

// The device while one is initialised, and the GL objects it holds (for leak checks).
extern std::int64_t g_liveGlObjects;
extern Device* g_device;

// bgfx_gl.cpp
Device* device();
bool makeCurrentOnMainSurface(Device& d);
bool makeCurrent(Device& d);
GLuint genBuffer(Device& d);
void deleteBuffer(Device& d, GLuint& name);
GLuint genTexture(Device& d);
void deleteTexture(Device& d, GLuint& name);
void deleteShader(Device& d, GLuint& name);
void deleteProgram(Device& d, GLuint& name);

// bgfx_gl_frame_buffers.cpp
void destroyTarget(Device& d, Target& target);
bool createTarget(Device& d, Target& target, int width, int height, int samples, bool withDepth);
void presentTarget(Device& d, QWindow* window, const Target& target);

// bgfx_gl_textures.cpp
void applySamplerFlags(Device& d, std::uint32_t flags, bool hasMips);

// bgfx_gl_programs.cpp
GLuint compileShader(Device& d, GLenum stage, const char* source, QByteArray* log);
GLuint linkProgram(Device& d, GLuint vertex, GLuint fragment);
void resolveProgramUniforms(Device& d, Program& program);

// bgfx_gl_debug_text.cpp
void resizeTextGrid(Device& d);
void drawDebugText(Device& d, GLuint targetFbo, int width, int height);

}  // namespace velto::map::bgfx::internal
