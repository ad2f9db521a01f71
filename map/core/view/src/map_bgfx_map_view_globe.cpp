#include <velto/map/map_bgfx_map_view.h>
#include <velto/map/map_terrain_repository.h>

#include <utility>

namespace velto::map {

void MapBgfxMapView::setTerrainRepository(MapTerrainRepository* repository) {
  requestRedraw();
  terrainRepository_ = repository;
}

MapTerrainRepository* MapBgfxMapView::terrainRepository() const {
  return terrainRepository_.data();
}

void MapBgfxMapView::setUndergroundMode(MapUndergroundMode mode) {
  requestRedraw();
  undergroundMode_ = mode;
}

void MapBgfxMapView::setTerrainWireframeVisible(bool visible) {
  requestRedraw();
  terrainWireframe_ = visible;
}

void MapBgfxMapView::setMapTilesVisible(bool visible) {
  requestRedraw();
  globeMapTiles_ = visible;
}

void MapBgfxMapView::setTerrainHillshadeVisible(bool visible) {
  requestRedraw();
  terrainHillshade_ = visible;
}

void MapBgfxMapView::setGlobeFlatEntityIconsEnabled(bool enabled) {
  if (enabled == globeFlatIcons_) {
    return;
  }
  globeFlatIcons_ = enabled;
  requestRedraw();
}

void MapBgfxMapView::setGlobe3dIconsEnabled(bool enabled) {
  requestRedraw();
  globe3dIcons_ = enabled;
}

void MapBgfxMapView::setGlobeOverlayBuilder(GlobeOverlayBuilder builder) {
  requestRedraw();
  globeOverlayBuilder_ = std::move(builder);
}

MapBgfxHud::Globe MapBgfxMapView::globeHudState(bool globeActive) const {
  MapBgfxHud::Globe globe;
  globe.mapTiles = true;
  globe.terrainHillshade = true;
  if (!globeActive) {
    return globe;
  }
  globe.active = true;
  globe.undergroundMode = static_cast<int>(undergroundMode_);
  globe.terrainWireframe = terrainWireframe_;
  globe.mapTiles = globeMapTiles_;
  globe.terrainHillshade = terrainHillshade_;
  return globe;
}

}  // namespace velto::map
