#pragma once

// The pictograms of reservoirs, tanks, pumps, valves and demand points, painted once into one
// 1280 × 264 atlas image (premultiplied RGBA) that the renderers sample.

#include <velto/app/infrastructure_entity.h>

#include <QImage>

namespace velto::map {

struct MapIconAtlasEntry {
  bool valid = false;
  double u = 0.0;  // top-left corner of the cell, normalised
  double v = 0.0;
  double width = 0.0;  // cell size, normalised
  double height = 0.0;
  double aspectX = 1.0;  // the design size divided by its longer side
  double aspectY = 1.0;
};

inline constexpr int kMapIconAtlasWidth = 1280;
inline constexpr int kMapIconAtlasHeight = 264;

QImage mapIconAtlasImage();
MapIconAtlasEntry mapIconAtlasEntry(app::InfrastructureEntity kind);
bool mapHasIcon(app::InfrastructureEntity kind);

}  // namespace velto::map
