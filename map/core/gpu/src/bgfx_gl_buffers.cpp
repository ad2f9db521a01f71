// Vertex and index buffers: static, dynamic (resizable) and transient ones, and vertex layouts.

#include "bgfx_gl_device.h"

#include <algorithm>
#include <vector>

namespace velto::map::bgfx {

namespace internal {

namespace {

// A dynamic buffer's GL storage of `bytes`, zeroed, bound to the copy-write target.
GLuint makeDynamicStorage(Device& d, std::uint64_t bytes) {
  const GLuint name = genBuffer(d);
  if (name == 0) {
    return 0;
  }
  const std::vector<std::byte> zeros(static_cast<std::size_t>(bytes));
  // The copy-write target is no part of a vertex array's state, so filling an index buffer here
  // leaves the bound vertex array's element buffer alone. The new buffer is still bound on return,
  // and the growth step in updateDynamicBuffer relies on that.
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
  // The sums are 64-bit, so a start near the 32-bit limit cannot wrap past these tests. Count and
  // byte size must each fit in 32 bits, and a fixed-size buffer refuses a write ending past its
  // count.
  if (end > 0xffffffffull || end * elementSize > 0xffffffffull || (end > *count && !resizable)) {
    return false;
  }
  const std::uint64_t needed = end * elementSize;
  // A full buffer of 25 four-byte elements that gets one more at start 25 needs 104 bytes and
  // grows from 100 to 150, so the next eleven fit without a copy.
  if (needed > *capacityBytes) {
    const std::uint64_t grown =
        std::min<std::uint64_t>(std::max(needed, *capacityBytes + *capacityBytes / 2), 0xffffffffull);
    const GLuint replacement = makeDynamicStorage(d, grown);
    if (replacement == 0) {
      return false;
    }
    // Just the counted elements are copied. A write that starts past the old count leaves a gap,
    // which reads as zeros because the new storage was zeroed.
    const std::uint64_t kept = std::uint64_t{*count} * elementSize;
    if (kept > 0) {
      d.gl->glBindBuffer(GL_COPY_READ_BUFFER, *name);
      d.gl->glCopyBufferSubData(GL_COPY_READ_BUFFER, GL_COPY_WRITE_BUFFER, 0, 0,
                                static_cast<GLsizeiptr>(kept));
    }
    // The old buffer must outlive the copy above. The GL name changes here while the pool handle
    // stays the same, so a name kept from before a growing update is no longer valid.
    deleteBuffer(d, *name);
    *name = replacement;
    *capacityBytes = grown;
  }
  *count = std::max(*count, static_cast<std::uint32_t>(end));
  d.stats.dynamicBytesUpdated += data.size();
  // Empty data passes the tests above too: with start 10 on a resizable buffer of 4 elements it
  // raises the count to 10 and sends no bytes.
  if (!data.empty()) {
    d.gl->glBindBuffer(GL_COPY_WRITE_BUFFER, *name);
    d.gl->glBufferSubData(GL_COPY_WRITE_BUFFER, static_cast<GLintptr>(std::uint64_t{start} * elementSize),
                          static_cast<GLsizeiptr>(data.size()), data.data());
  }
  return true;
}

}  // namespace

}  // namespace internal

using namespace internal;

// The count starts at num, so getSize reports num before any update. With num 0 there is still
// storage for one vertex, but the count is 0, so without AllowResize a non-empty update is
// refused.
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
  // A full pool gives back the invalid index. No slot then owns the GL buffer, so it is deleted
  // here, and the caller receives an invalid handle.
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

// The start counts indices, not bytes: 6 means byte 12 with 16-bit indices and byte 24 with 32-bit
// ones. The width is the one chosen at creation.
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
  // If the context cannot be made current, the slot stays live, so the handle remains valid and
  // destroy can be called again. A handle whose slot is not live is ignored.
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

// Attributes are packed in call order without padding: three floats get offset 0 and bring the
// stride to 12, then four one-byte values get offset 12 and bring it to 16. Adding the same
// attribute again overwrites its element but still widens the stride.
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
  // The division drops a trailing partial vertex from the count: 50 bytes at stride 16 count as 3
  // vertices, though all 50 are uploaded. Capacity and resizability keep their defaults, as
  // updates go to the dynamic pools.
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
  // The request is met whole or not at all, and since the result was reset first, a refused caller
  // sees null data. Passing this test also means num * stride fits in 32 bits, because the room is
  // a 32-bit byte size divided by the stride.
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
  // The arena aligns to the stride itself, so this division is exact: with 100 bytes used and a
  // stride of 12, the offset is 108 and the first vertex is 9.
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
  // The pointer is good until the arena's endFrame, which reuses or replaces the block behind it,
  // so the indices have to be written before then.
  out->data = d->transientIndices.allocate(num * size, size, &offset);
  if (out->data == nullptr) {
    return;
  }
  out->size = num * size;
  out->startIndex = offset / size;
  out->isIndex16 = !index32;
}

}  // namespace velto::map::bgfx
