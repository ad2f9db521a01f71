#pragma once

// The one meaning of the map HUD's commands, shared by the monitor and the editor: the view-mode
// buttons act on the map model here, the rest goes to the side's own targets. A side leaves a
// target empty for commands it does not take (the editor has no downloads, legend or palette).

#include <velto/map/map_bgfx_hud.h>

#include <QPointF>
#include <QSize>

#include <functional>

namespace velto::map {

class MapModel;

struct MapHudCommandTargets {
  MapModel* model = nullptr;
  // The globe may be shown only once its surface is up on the GPU (the HUD offers the button then).
  std::function<bool()> globeReady;
  // The map's size in pixels: the camera keeps the scale on screen across the switch.
  std::function<QSize()> viewSize;
  std::function<void()> toggleFullscreen;
  std::function<void()> zoomIn;
  std::function<void()> zoomOut;
  // Globe sliders and compass.
  std::function<void(const MapBgfxHud::Command&)> globeControl;
  std::function<void(const QPointF&)> joystickPress;
  // Terrain wireframe, map tiles on the globe, hillshade and underground mode.
  std::function<void(const MapBgfxHud::Command&)> globeDisplay;
  // Downloads, legend metric and palette.
  std::function<void(const MapBgfxHud::Command&)> monitorOnly;
};

void dispatchMapHudCommand(const MapBgfxHud::Command& command, const MapHudCommandTargets& targets);

}  // namespace velto::map
