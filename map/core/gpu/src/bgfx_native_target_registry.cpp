/*
 * Keeps the list of clients that draw into bgfx views, each with its own view and either the
 * default frame buffer or one made for a native window. The default client has to attach before a
 * window can, and each client and each view appears at most once. Frame buffers are created, bound
 * and destroyed through three replaceable functions, and the registry destroys the window buffers
 * it created. A failed attach or resize leaves the entries unchanged.
 */
#include <velto/map/bgfx_native_target_registry.h>

#include <algorithm>
#include <utility>

namespace velto::map {

BgfxNativeTargetRegistry::BgfxNativeTargetRegistry(CreateFunction create, BindFunction bind,
                                                   DestroyFunction destroy)
    : create_(std::move(create)), bind_(std::move(bind)), destroy_(std::move(destroy)) {
  // An empty function means the real bgfx call; passing others lets the bookkeeping run without a
  // device.
  if (!create_) {
    create_ = [](const BgfxNativeSurface& surface) {
      return bgfx::createFrameBuffer(surface.windowHandle, surface.width, surface.height,
                                     bgfx::TextureFormat::BGRA8, bgfx::TextureFormat::D24S8);
    };
  }
  if (!bind_) {
    bind_ = [](std::uint16_t view, bgfx::FrameBufferHandle handle) {
      bgfx::setViewFrameBuffer(view, handle);
    };
  }
  if (!destroy_) {
    destroy_ = [](bgfx::FrameBufferHandle handle) { bgfx::destroy(handle); };
  }
}

BgfxNativeTargetRegistry::Entry* BgfxNativeTargetRegistry::find(const void* client) {
  auto it =
      std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.client == client; });
  return it != entries_.end() ? &*it : nullptr;
}

const BgfxNativeTargetRegistry::Entry* BgfxNativeTargetRegistry::find(const void* client) const {
  // The cast only shares the search; the overload above changes nothing, and the result is const
  // again.
  return const_cast<BgfxNativeTargetRegistry*>(this)->find(client);
}

bool BgfxNativeTargetRegistry::contains(const void* client) const {
  return find(client) != nullptr;
}

bool BgfxNativeTargetRegistry::isDefault(const void* client) const {
  const Entry* entry = find(client);
  return entry != nullptr && entry->isDefault;
}

// Also true for an empty registry, since all_of over no entries is true.
bool BgfxNativeTargetRegistry::onlyClient(const void* client) const {
  return std::all_of(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.client == client; });
}

bool BgfxNativeTargetRegistry::attachDefault(const void* client, std::uint16_t view) {
  if (client == nullptr || contains(client)) {
    return false;
  }
  // Refuses a view already in use as well as a second default client.
  if (std::any_of(entries_.begin(), entries_.end(),
                  [&](const Entry& e) { return e.view == view || e.isDefault; })) {
    return false;
  }
  bind_(view, bgfx::FrameBufferHandle{});
  entries_.push_back({client, view, BgfxNativeSurface{}, bgfx::FrameBufferHandle{}, true});
  return true;
}

bool BgfxNativeTargetRegistry::attachWindow(const void* client, std::uint16_t view,
                                            const BgfxNativeSurface& surface, bool allowed) {
  if (client == nullptr || contains(client) || !surface.valid() || !allowed || entries_.empty()) {
    return false;
  }
  bool haveDefault = false;
  // One pass checks for a taken view, for a window that already has a target, and for the default
  // client that must exist. The default entry has an empty surface, hence the null test before
  // sameWindow.
  for (const Entry& e : entries_) {
    if (e.view == view) {
      return false;
    }
    if (e.surface.windowHandle != nullptr && e.surface.sameWindow(surface)) {
      return false;
    }
    haveDefault = haveDefault || e.isDefault;
  }
  if (!haveDefault) {
    return false;
  }
  const bgfx::FrameBufferHandle handle = create_(surface);
  if (!bgfx::isValid(handle)) {
    return false;
  }
  bind_(view, handle);
  entries_.push_back({client, view, surface, handle, false});
  return true;
}

// Works only for the same native window; moving a client to another window takes a release and a
// new attach. An unchanged size succeeds without a new buffer and without counting a resize.
bool BgfxNativeTargetRegistry::resizeWindow(const void* client, const BgfxNativeSurface& surface) {
  if (!surface.valid()) {
    return false;
  }
  Entry* entry = find(client);
  if (entry == nullptr || entry->isDefault || !entry->surface.sameWindow(surface)) {
    return false;
  }
  if (entry->surface.width == surface.width && entry->surface.height == surface.height) {
    return true;
  }
  const bgfx::FrameBufferHandle handle = create_(surface);
  if (!bgfx::isValid(handle)) {
    return false;
  }
  // The view is switched to the new buffer before the old one is destroyed, so it never refers to
  // a destroyed buffer. A failed creation has already returned, with the old buffer still bound.
  bind_(entry->view, handle);
  destroy_(entry->frameBuffer);
  entry->frameBuffer = handle;
  entry->surface = surface;
  ++resizes_;
  return true;
}

bool BgfxNativeTargetRegistry::release(const void* client) {
  auto it =
      std::find_if(entries_.begin(), entries_.end(), [&](const Entry& e) { return e.client == client; });
  if (it == entries_.end()) {
    return false;
  }
  // Copied because erase invalidates the iterator, and the view and buffer are still needed. As in
  // a resize, the view is unbound before its buffer goes.
  const Entry entry = *it;
  entries_.erase(it);
  bind_(entry.view, bgfx::FrameBufferHandle{});
  if (!entry.isDefault && bgfx::isValid(entry.frameBuffer)) {
    destroy_(entry.frameBuffer);
  }
  return true;
}

void BgfxNativeTargetRegistry::reset() {
  // Releases the newest entry first; clients are unique, so each call removes exactly the last
  // entry.
  while (!entries_.empty()) {
    release(entries_.back().client);
  }
}

}  // namespace velto::map
