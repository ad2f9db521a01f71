/*
 * Fills a command target record with lambdas that forward HUD commands to the model, map widget,
 * surface and globe controller; they capture raw pointers, so the record must not outlive these
 * objects.
 */
#include <velto/map/map_bgfx_globe_hud_controller.h>
#include <velto/map/map_bgfx_map_view.h>
#include <velto/map/map_bgfx_surface.h>
#include <velto/map/map_widget.h>
#include <velto/map/map_widget_hud_targets.h>

#include <utility>

namespace velto::map {

MapHudCommandTargets mapWidgetHudTargets(MapModel* model, MapWidget* map, MapBgfxSurface* surface,
                                         MapBgfxGlobeHudController* globeHud,
                                         std::function<void()> toggleFullscreen) {
  MapHudCommandTargets targets;
  targets.model = model;
  // Asked anew on each call, so a globe surface that comes up later is noticed.
  targets.globeReady = [surface] { return surface != nullptr && surface->mapView().globeSurfaceReady(); };
  targets.viewSize = [map] { return map->size(); };
  targets.toggleFullscreen = std::move(toggleFullscreen);
  targets.zoomIn = [map] { map->zoomIn(); };
  targets.zoomOut = [map] { map->zoomOut(); };
  targets.globeControl = [globeHud](const MapBgfxHud::Command& c) { globeHud->handleCommand(c); };
  targets.joystickPress = [map](const QPointF& position) { map->beginJoystickPan(position); };
  // Without a surface the display switches are dropped silently, whereas `map` and `globeHud` are
  // used unchecked.
  targets.globeDisplay = [surface](const MapBgfxHud::Command& c) {
    if (surface != nullptr)
      surface->applyGlobeDisplayCommand(c);
  };
  return targets;
}

}  // namespace velto::map
