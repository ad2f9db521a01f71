#pragma once

// Which entity of a prepared 2D scene lies under a screen point: icons first, then node markers,
// then link segments. Pure, re-entrant, no allocation.

#include <velto/map/map_bgfx_2d_scene.h>

#include <QtGlobal>

namespace velto::map::MapBgfx2dPicking {

struct Options {
  double iconSize = 0.0;    // logical pixels
  double nodeRadius = 0.0;  // half the junction diameter
  double linkWidth = 0.0;
  bool iconsShown = true;
  bool junctionsPickable = true;
  bool (*hasIcon)(InfrastructureEntity) = nullptr;  // the icon pass runs only when set
};

// Render id in bits 0..31, kind in bits 32..39; 0 for nothing.
quint64 pick(const MapBgfx2dScene& scene, const MapBgfx2d::Camera& camera,
             const MapBgfx2d::ScreenPoint& point, const Options& options);

}  // namespace velto::map::MapBgfx2dPicking
