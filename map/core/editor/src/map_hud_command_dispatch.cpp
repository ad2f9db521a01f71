#include "velto/map/map_hud_command_dispatch.h"

#include "velto/map/map_model.h"

#include <utility>

namespace velto::map {

namespace {

template <typename Target, typename... Args>
void callIfSet(const Target& target, Args&&... args) {
  if (target)
    target(std::forward<Args>(args)...);
}

void switchViewMode(MapViewMode mode, const MapHudCommandTargets& targets) {
  if (targets.model == nullptr || targets.model->viewMode() == mode)
    return;
  if (mode == MapViewMode::Globe && !(targets.globeReady && targets.globeReady()))
    return;
  targets.model->setViewMode(mode, targets.viewSize ? targets.viewSize() : QSize());
}

}  // namespace

void dispatchMapHudCommand(const MapBgfxHud::Command& command, const MapHudCommandTargets& targets) {
  using Action = MapBgfxHud::Action;
  switch (command.action) {
    case Action::ShowMap2d:
      switchViewMode(MapViewMode::View2d, targets);
      return;
    case Action::ShowGlobe:
      switchViewMode(MapViewMode::Globe, targets);
      return;
    case Action::ToggleFullscreen:
      callIfSet(targets.toggleFullscreen);
      return;
    case Action::ZoomIn:
      callIfSet(targets.zoomIn);
      return;
    case Action::ZoomOut:
      callIfSet(targets.zoomOut);
      return;
    case Action::GlobeSliderDrag:
    case Action::GlobeSliderReset:
    case Action::CompassDrag:
    case Action::CompassWheel:
      callIfSet(targets.globeControl, command);
      return;
    case Action::JoystickPress:
      callIfSet(targets.joystickPress, command.position);
      return;
    case Action::ToggleTerrainWireframe:
    case Action::ToggleGlobeMapTiles:
    case Action::ToggleTerrainHillshade:
    case Action::SetUndergroundMode:
      callIfSet(targets.globeDisplay, command);
      return;
    case Action::CancelTileDownloads:
    case Action::CancelTerrainDownloads:
    case Action::SelectLegendMetric:
    case Action::SelectPalette:
      callIfSet(targets.monitorOnly, command);
      return;
    case Action::None:
      return;
  }
}

}  // namespace velto::map
