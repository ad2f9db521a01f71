#pragma once

// The HUD commands' targets on the map tab's widgets, the same for the monitor and the editor:
// the map widget zooms and pans, the surface shows the globe once its surface is up and applies
// the globe display switches, the globe HUD controller takes the sliders and compass.

#include <velto/map/map_hud_command_dispatch.h>

#include <functional>

namespace velto::map {

class MapBgfxGlobeHudController;
class MapBgfxSurface;
class MapModel;
class MapWidget;

// `surface` may be null (no globe then); `map` and `globeHud` live as long as the targets.
MapHudCommandTargets mapWidgetHudTargets(MapModel* model, MapWidget* map, MapBgfxSurface* surface,
                                         MapBgfxGlobeHudController* globeHud,
                                         std::function<void()> toggleFullscreen);

}  // namespace velto::map
