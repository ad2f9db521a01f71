/*
 * Describes a QWindow as a bgfx surface with its size in physical pixels.
 */
#include <velto/map/bgfx_native_surface.h>

#include <QWindow>

#include <cmath>

namespace velto::map {

std::uint16_t BgfxQtNativeSurface::physicalExtent(double logical, double ratio) {
  const double value = std::round(logical * ratio);  // half away from zero
  // Written as a negation so that NaN also gives 1.
  if (!(value >= 1.0)) {
    return 1;
  }
  return value > 65535.0 ? 65535 : static_cast<std::uint16_t>(value);
}

BgfxNativeSurface BgfxQtNativeSurface::capture(QWindow* window) {
  // handle() is tested before winId(), because winId() would create the native window.
  if (window == nullptr || window->handle() == nullptr || window->winId() == 0) {
    return {};
  }
  const double ratio = window->devicePixelRatio();
  BgfxNativeSurface surface;
  // Stores the QWindow pointer itself, not its winId.
  surface.windowHandle = window;
  surface.width = physicalExtent(window->geometry().width(), ratio);
  surface.height = physicalExtent(window->geometry().height(), ratio);
  return surface;
}

}  // namespace velto::map
