#pragma once

// Binds each client's view either to the device's back buffer (the owner's window) or to a
// swap-chain frame buffer made for the client's own window. GUI thread only.

#include <velto/map/bgfx.h>
#include <velto/map/bgfx_native_surface.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace velto::map {

class BgfxNativeTargetRegistry {
public:
  using CreateFunction = std::function<bgfx::FrameBufferHandle(const BgfxNativeSurface&)>;
  using BindFunction = std::function<void(std::uint16_t view, bgfx::FrameBufferHandle)>;
  using DestroyFunction = std::function<void(bgfx::FrameBufferHandle)>;

  // Empty functions are replaced by the device's own.
  BgfxNativeTargetRegistry(CreateFunction create = {}, BindFunction bind = {}, DestroyFunction destroy = {});

  bool contains(const void* client) const;
  bool isDefault(const void* client) const;
  bool onlyClient(const void* client) const;
  bool attachDefault(const void* client, std::uint16_t view);
  bool attachWindow(const void* client, std::uint16_t view, const BgfxNativeSurface& surface, bool allowed);
  bool resizeWindow(const void* client, const BgfxNativeSurface& surface);
  bool release(const void* client);
  void reset();
  // Window frame buffers re-made at a new size since the registry was built.
  std::uint64_t resizeCount() const { return resizes_; }

private:
  struct Entry {
    const void* client;
    std::uint16_t view;
    BgfxNativeSurface surface;
    bgfx::FrameBufferHandle frameBuffer;
    bool isDefault;
  };
  Entry* find(const void* client);
  const Entry* find(const void* client) const;

  CreateFunction create_;
  BindFunction bind_;
  DestroyFunction destroy_;
  std::vector<Entry> entries_;
  std::uint64_t resizes_ = 0;
};

}  // namespace velto::map
