#pragma once

// A native window as the GPU device sees it, and its capture from a Qt window.

#include <cstdint>

class QWindow;

namespace velto::map {

struct BgfxNativeSurface {
  void* windowHandle = nullptr;   // the QWindow the device's context is made current on
  void* displayHandle = nullptr;  // needed only by handle type 1
  std::int32_t handleType = 0;    // 0 default window handle, 1 Wayland surface
  std::uint16_t width = 0;        // physical pixels
  std::uint16_t height = 0;

  bool valid() const {
    return windowHandle != nullptr && width != 0 && height != 0 &&
           (handleType != 1 || displayHandle != nullptr);
  }
  bool sameWindow(const BgfxNativeSurface& other) const {
    return windowHandle == other.windowHandle && displayHandle == other.displayHandle &&
           handleType == other.handleType;
  }
};

namespace BgfxQtNativeSurface {
// The all-zero surface for a null window or one without a platform window.
BgfxNativeSurface capture(QWindow* window);
// Logical size × ratio, rounded half away from zero and clamped to 1..65535.
std::uint16_t physicalExtent(double logical, double ratio);
}  // namespace BgfxQtNativeSurface

}  // namespace velto::map
