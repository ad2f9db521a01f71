// Views and draws: the view settings, the draw state a submit records, and the frame that replays
// every view's draws in view order and presents.

#include "bgfx_gl_device.h"

#include <algorithm>
#include <array>

namespace velto::map::bgfx {

namespace internal {

namespace {

// Draw replay.
GLenum glBlendFactor(std::uint64_t factor) {
  // The switch has no default, so a value that names no enumerator falls out of it and becomes
  // GL_ONE at the end.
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

// Sets colour mask, depth, culling and blending from the packed state word. Each group is written
// or disabled on every call, so nothing carries over from the draw replayed before it.
void applyState(Device& d, std::uint64_t s) {
  auto* gl = d.gl;
  gl->glColorMask((s & state::WriteR) != 0, (s & state::WriteG) != 0, (s & state::WriteB) != 0,
                  (s & state::WriteA) != 0);
  gl->glDepthMask((s & state::WriteZ) != 0 ? GL_TRUE : GL_FALSE);
  // An empty depth field turns the test off. In GL that also stops depth writes, whatever
  // glDepthMask was given above.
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
    // GL culls by facing, not by winding. Under its default counter-clockwise front face,
    // clockwise triangles are back faces, so CullCw maps to GL_BACK.
    gl->glCullFace(cull == state::CullCw ? GL_BACK : GL_FRONT);
  }
  // The shifted field holds two factors: the low four bits are the source, the bits above them the
  // destination. A field of 0x21 gives source factor 1 and destination factor 2, and a field of 0
  // means no blending.
  const std::uint64_t blend = (s & state::BlendMask) >> state::kBlendShift;
  if (blend == 0) {
    gl->glDisable(GL_BLEND);
  } else {
    gl->glEnable(GL_BLEND);
    gl->glBlendFunc(glBlendFactor(blend & 0xf), glBlendFactor(blend >> 4));
  }
}

// Triangle lists are the default, so a state word with no primitive bits set draws triangles.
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

// Points the attributes of the bound vertex array at the draw's source and reports through
// available how many vertices that source holds. A transient source reports its own vertex count,
// a static or dynamic one the size of the whole buffer, and replayDraw clamps non-indexed draws
// against it.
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
  // The start vertex goes into the attribute pointers, so draw calls count from zero and index
  // values are relative to it. With startVertex 100, stride 20 and an element at offset 12, the
  // pointer becomes 2012.
  base += static_cast<std::uintptr_t>(source.startVertex) * stride;
  d.gl->glBindBuffer(GL_ARRAY_BUFFER, buffer);
  // The loop index doubles as the attribute location, which holds because linkProgram binds the
  // attribute names to the same numbers.
  for (int a = 0; a < static_cast<int>(Attrib::Count); ++a) {
    const auto& element = source.layout.element(static_cast<Attrib>(a));
    if (element.num == 0) {
      // One vertex array serves all draws, so an attribute enabled for an earlier layout has to be
      // switched off here, or it would still read from that draw's buffer.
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

// Replays one recorded draw. Handles are looked up again here because a resource may have been
// destroyed between submit and frame; a program that is gone drops the draw.
void replayDraw(Device& d, const Draw& draw) {
  Program* program = d.programs.get(draw.program);
  if (program == nullptr || !draw.vertices.set) {
    return;
  }
  auto* gl = d.gl;
  applyState(d, draw.state);
  gl->glUseProgram(program->name);
  for (std::uint32_t i = 0; i < draw.uniformCount; ++i) {
    // Values are found by offset into the arena rather than by pointer, since the arena can
    // reallocate while later submits append to it.
    const UniformValue& u = d.uniformValues[draw.firstUniform + i];
    const float* values = d.uniformArena.data() + u.offset;
    if (u.type == UniformType::Mat4) {
      gl->glUniformMatrix4fv(u.location, u.num, GL_FALSE, values);
    } else if (u.type == UniformType::Vec4) {
      gl->glUniform4fv(u.location, u.num, values);
    } else {
      // submit stores a sampler's texture stage as a float so that it can share the arena, and it
      // is turned back into an integer here.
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
    // UseTextureFlags defers to the flags kept with the texture; other values override them for
    // this binding. The last argument tells whether the texture has more than its base level.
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
      // Limits the count to the indices left after firstIndex. The inner min keeps the unsigned
      // subtraction from wrapping: with 300 indices, a first of 250 and a count of 100 leave 50,
      // and a first of 400 leaves 0.
      count = std::min(count, ib->indexCount - std::min(ib->indexCount, draw.indices.firstIndex));
    }
    const std::uint32_t size = draw.indices.index32 ? 4 : 2;
    // glDrawElements takes a byte offset into the bound buffer, so the first index is scaled by
    // its size: index 30 of a 16-bit buffer lies at byte 60.
    offset += static_cast<std::uintptr_t>(draw.indices.firstIndex) * size;
    gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    gl->glDrawElements(mode, static_cast<GLsizei>(count),
                       draw.indices.index32 ? GL_UNSIGNED_INT : GL_UNSIGNED_SHORT,
                       reinterpret_cast<const void*>(offset));
  } else {
    // A transient source's count already begins at its start vertex, so nothing is subtracted for
    // it. For other buffers, available covers the whole buffer: 100 vertices with a start of 90
    // leave 10, even if 20 were asked for.
    const std::uint32_t start = draw.vertices.transient ? 0 : draw.vertices.startVertex;
    const std::uint32_t count = std::min(draw.vertices.numVertices, available - std::min(available, start));
    // The first vertex is 0 because bindVertices has already moved the pointers to the start
    // vertex.
    gl->glDrawArrays(mode, 0, static_cast<GLsizei>(count));
  }
  ++d.stats.numDraw;
}

// The GL frame buffer a view draws into, with the pixel size needed to default and flip its
// rectangle.
struct BoundTarget {
  GLuint fbo = 0;
  int width = 0;
  int height = 0;
};

// Picks the view's own frame buffer if its handle resolves, otherwise the host's frame buffer in a
// host context, otherwise the device's back buffer.
BoundTarget targetOfView(Device& d, const View& view, GLuint hostFbo) {
  if (FrameBuffer* fb = d.frameBuffers.get(view.frameBuffer.idx)) {
    // frame() presents only frame buffers marked here, so a window that no view drew into this
    // frame is not swapped.
    fb->drawn = true;
    return {fb->target.fbo, fb->target.width, fb->target.height};
  }
  if (d.hostContext) {
    return {hostFbo, static_cast<int>(d.resolution.width), static_cast<int>(d.resolution.height)};
  }
  return {d.backBuffer.fbo, d.backBuffer.width, d.backBuffer.height};
}

// Binds the view's target, applies its rectangle and clear, then replays its draws. A view that
// was touched but has no draws still gets its clear; one with neither is skipped and not counted.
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
  // A width or height of zero stands for the full size of the target.
  const int width = view.width != 0 ? view.width : target.width;
  const int height = view.height != 0 ? view.height : target.height;
  // View rectangles count y from the top, GL from the bottom. In a target 600 high, a view at y 10
  // with height 100 starts at GL row 490.
  const int y = target.height - (view.y + height);
  gl->glViewport(view.x, y, width, height);
  if (view.clearFlags != clear::None) {
    // glClear ignores the viewport, so the scissor is what keeps the clear inside the view's
    // rectangle.
    gl->glEnable(GL_SCISSOR_TEST);
    gl->glScissor(view.x, y, width, height);
    GLbitfield bits = 0;
    if ((view.clearFlags & clear::Color) != 0) {
      // The colour is packed with red in the top byte and alpha in the lowest: 0xff8000ff is full
      // red, 128/255 green, no blue and full alpha.
      const std::uint32_t c = view.clearRgba;
      // Clears obey the write masks, and the previous draw may have left some channels off. The
      // depth and stencil branches open their masks for the same reason.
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
    // The scissor test is for the clear alone; left on, it would also cut whatever is drawn later,
    // including into other targets.
    gl->glDisable(GL_SCISSOR_TEST);
  }
  gl->glBindVertexArray(d.vertexArray);
  for (std::uint32_t index : list) {
    replayDraw(d, d.draws[index]);
  }
}

void resetDrawState(Device& d) {
  d.pending = Draw{};
}

// Every view once, by the position the order table gives it (a view the table does not name
// keeps its own); as the table is position -> view, a view named twice takes its last position.
std::array<ViewId, kMaxViews> replayOrder(const Device& d) {
  // Position starts as the identity, which is what a view absent from the table keeps.
  std::array<std::uint32_t, kMaxViews> position{};
  for (std::uint32_t v = 0; v < kMaxViews; ++v) {
    position[v] = v;
  }
  for (std::uint32_t p = 0; p < kMaxViews; ++p) {
    // Identity entries are skipped so that they cannot undo a move. If slot 2 names view 5 and
    // slot 5 still names view 5, view 5 stays at position 2.
    if (d.viewOrder[p] != p) {
      position[d.viewOrder[p]] = p;
    }
  }
  std::array<ViewId, kMaxViews> views{};
  for (std::uint32_t v = 0; v < kMaxViews; ++v) {
    views[v] = static_cast<ViewId>(v);
  }
  // Two views can share a position, and the stable sort then puts the lower id first: in the case
  // above, view 2 runs before view 5.
  std::stable_sort(views.begin(), views.end(), [&](ViewId a, ViewId b) { return position[a] < position[b]; });
  return views;
}

}  // namespace

}  // namespace internal

using namespace internal;

// Draws and presents what was submitted since the last call and returns the new frame number, or 0
// without a device. If the context cannot be made current, nothing is drawn, but the queued work
// is still dropped and the number still advances.
std::uint32_t frame(std::uint8_t flags) {
  Device* d = device();
  if (d == nullptr) {
    return 0;
  }
  if (makeCurrent(*d)) {
    auto* gl = d->gl;
    GLint hostFbo = 0;
    if (d->hostContext) {
      // The host's binding has to be read before the replay binds anything, as it is both the
      // default target of the views and what gets restored at the end.
      gl->glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &hostFbo);
    }
    d->stats.numDraw = 0;
    d->stats.numViews = 0;
    // Transient data must reach its GL buffers before the replay, because the recorded draws
    // source from them.
    if (d->transientVertices.used() > 0) {
      gl->glBindBuffer(GL_ARRAY_BUFFER, d->transientVertexBuffer);
      d->transientVertices.upload(gl, GL_ARRAY_BUFFER);
    }
    if (d->transientIndices.used() > 0) {
      gl->glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, d->transientIndexBuffer);
      d->transientIndices.upload(gl, GL_ELEMENT_ARRAY_BUFFER);
    }
    d->frameBuffers.forEach([](std::uint16_t, FrameBuffer& fb) { fb.drawn = false; });
    // Sorting draw indices into a list per view keeps the submission order within each view.
    for (std::uint32_t i = 0; i < d->draws.size(); ++i) {
      d->drawsByView[d->draws[i].view].push_back(i);
    }
    for (const ViewId view : replayOrder(*d)) {
      replayView(*d, view, static_cast<GLuint>(hostFbo));
    }
    // Debug text comes after the views, so it lies on top of them.
    drawDebugText(*d, d->hostContext ? static_cast<GLuint>(hostFbo) : d->backBuffer.fbo,
                  static_cast<int>(d->resolution.width), static_cast<int>(d->resolution.height));
    gl->glBindVertexArray(0);
    gl->glUseProgram(0);
    if (d->hostContext) {
      // In a host context the host presents, so its frame buffer is bound again and nothing is
      // swapped.
      gl->glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(hostFbo));
    } else if ((flags & kFrameNoSwap) == 0) {
      presentTarget(*d, d->window, d->backBuffer);
      // Frame buffers without a window pass through here too; presentTarget returns at once for a
      // null window.
      d->frameBuffers.forEach([&](std::uint16_t, FrameBuffer& fb) {
        if (fb.drawn) {
          presentTarget(*d, fb.window, fb.target);
        }
      });
      // Back on the device's own surface: a client's window may go away before the next frame.
      makeCurrentOnMainSurface(*d);
    } else {
      // Without a swap nothing else here pushes the commands out, so they are flushed explicitly.
      gl->glFlush();
    }
  }
  // From here on the cleanup runs even when the context was unavailable, otherwise draws would
  // pile up and be replayed in a later frame.
  for (auto& list : d->drawsByView) {
    list.clear();
  }
  for (auto& view : d->views) {
    // Only the touch lasts for a single frame. Rectangle, clear settings and frame buffer of a
    // view stay until they are set again.
    view.touched = false;
  }
  d->draws.clear();
  d->uniformValues.clear();
  d->uniformArena.clear();
  d->transientVertices.endFrame();
  d->transientIndices.endFrame();
  // State set but not submitted is dropped at the frame boundary too.
  resetDrawState(*d);
  return static_cast<std::uint32_t>(++d->stats.frameNumber);
}

// View settings are read when frame() replays, not at submit, so the last value set before frame()
// applies to all draws of the view, including those already submitted. The origin is the top left
// corner.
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

// A handle that resolves to no frame buffer sends the view back to the main target.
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

// Writes part of the position-to-view table and leaves slots outside the range alone. Passing {2,
// 0, 1} from slot 0 runs view 2 first, then view 0, then view 1; a null order puts the range back
// to the identity.
void setViewOrder(ViewId first, std::uint16_t num, const ViewId* order) {
  Device* d = device();
  if (d == nullptr || first >= kMaxViews) {
    return;
  }
  // Cuts the range at the end of the table: if kMaxViews were 256, a first of 250 with 20 entries
  // would write 6.
  const std::uint32_t count = std::min<std::uint32_t>(num, kMaxViews - first);
  for (std::uint32_t i = 0; i < count; ++i) {
    const ViewId view = order != nullptr ? order[i] : static_cast<ViewId>(first + i);
    // An id out of range falls back to the slot's own number, so replayOrder can index its array
    // with any entry.
    d->viewOrder[first + i] = view < kMaxViews ? view : static_cast<ViewId>(first + i);
  }
}

// Replaces the whole state word of the pending draw; it lasts until the next submit, discard or
// frame.
void setState(std::uint64_t s) {
  if (Device* d = device()) {
    d->pending.state = s;
  }
}

// Records the source in the pending draw without touching GL. Only stream 0 is supported, and an
// unknown handle leaves the earlier source in place. The range is not checked here; non-indexed
// draws are clamped at replay.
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
  // The count comes from the byte size, so 240 bytes at a stride of 24 are 10 vertices. There is
  // no handle, because transient draws share the device's one transient vertex buffer.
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
    // The extra trailing true marks the source as dynamic, which makes the replay look the handle
    // up in the dynamic table instead of the static one.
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
    // The index width is taken from the buffer here, since the replay needs it for both the byte
    // offset and the GL index type.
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
  // Turns bytes into an index count: 600 bytes hold 300 16-bit indices or 150 32-bit ones.
  const std::uint32_t size = buffer->isIndex16 ? 2 : 4;
  d->pending.indices =
      IndexSource{true, kInvalidHandle, 0, buffer->startIndex, buffer->size / size, !buffer->isIndex16, true};
}

// Turns the pending state into a recorded draw and copies the current uniform values into the
// arena, so a later setUniform does not alter draws already submitted. No GL call is made here;
// the program runs when frame() replays the draw.
void submit(ViewId view, ProgramHandle programHandle, std::uint32_t) {
  Device* d = device();
  if (d == nullptr) {
    return;
  }
  Program* program = d->programs.get(programHandle.idx);
  if (program == nullptr) {
    // A failed submit still uses up the pending state, so its buffers and textures do not leak
    // into the next draw.
    resetDrawState(*d);
    return;
  }
  Draw& draw = d->pending;
  draw.view = view;
  draw.program = programHandle.idx;
  // Must come before the loop, which relies on each program uniform holding a current registry
  // index.
  resolveProgramUniforms(*d, *program);
  draw.firstUniform = static_cast<std::uint32_t>(d->uniformValues.size());
  for (const ProgramUniform& pu : program->uniforms) {
    // GL gives location -1 to an active uniform that cannot be set by location, such as a member
    // of a uniform block.
    if (pu.location < 0) {
      continue;
    }
    if (pu.sampler) {
      // The sampler takes the stage its uniform was last given by setTexture in this draw.
      for (int stage = 0; stage < kTextureStages; ++stage) {
        // Without the validity test, a sampler name missing from the registry could match a stage
        // whose sampler is unset as well.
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
  // The draw's values lie in one unbroken run, so a first index and a count are enough to find
  // them at replay.
  draw.uniformCount = static_cast<std::uint32_t>(d->uniformValues.size()) - draw.firstUniform;
  d->draws.push_back(draw);
  resetDrawState(*d);
}

// Drops only the pending state; draws already submitted stay queued.
void discard() {
  if (Device* d = device()) {
    resetDrawState(*d);
  }
}

}  // namespace velto::map::bgfx
