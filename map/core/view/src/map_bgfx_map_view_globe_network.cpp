// The map view's globe network: its resolvers on the terrain navigation, its GPU resources on the
// view's device, its frame after the terrain surface and the pick under a screen point.

#include <velto/map/map_bgfx_editor_icons.h>
#include <velto/map/map_bgfx_map_view.h>
#include <velto/map/map_model.h>

#include <QtDebug>

#include <cmath>

namespace velto::map {

void MapBgfxMapView::createGlobeNetwork() {
  globeNetwork_ = std::make_unique<MapBgfxGlobeNetwork>();
  MapGlobeTerrainNavigation* navigation = terrainNavigation_.get();
  globeNetwork_->setTerrainElevationResolver([navigation](const model::CoordinateWGS84& c, double* elevationM,
                                                          double* spacingM) {
    return navigation->terrainElevationAtCoordinate(c.longitude_deg, c.latitude_deg, elevationM, spacingM);
  });
  globeNetwork_->setSurfaceHeightResolver([navigation](const model::CoordinateWGS84& c, double* heightM) {
    return navigation->drawnSurfaceHeightAtCoordinate(c.longitude_deg, c.latitude_deg, heightM);
  });
  globeNetwork_->setModelImages(mapGlobeTankAlbedoImage(), mapGlobeReservoirAlbedoImage());
}

void MapBgfxMapView::initializeGlobeNetwork() {
  // A failure is logged by the network and leaves the terrain surface and the 2D map running.
  globeNetworkReady_ = globeNetwork_->initialize();
}

void MapBgfxMapView::renderGlobeNetwork(const QSize& viewport) {
  globeNetworkFrame_ = {};
  if (!globeNetworkReady_ || !distributionNetworkVisible_) {
    return;
  }
  globeNetwork_->intake().setUndergroundMode(static_cast<int>(undergroundMode_));
  globeNetwork_->intake().setUse3dIconModels(globe3dIcons_);
  if (model_ != nullptr &&
      model_->view3dVerticalExaggeration() != globeNetwork_->scene().verticalExaggeration()) {
    globeNetwork_->intake().setVerticalExaggeration(model_->view3dVerticalExaggeration());
  }
  globeNetwork_->setTerrainRevision(globeSurface_->terrainRevision);
  entityStyle_.setIconDefaultFill(globeSymbology().baseColor);
  synchronizeEntityStyle();
  globeNetworkFrame_ =
      globeNetwork_->render(viewRange_.first, globeCamera_, viewport, networkGpu_.iconAtlas(), entityStyle_);
}

MapBgfxEntityHit MapBgfxMapView::globeNetworkHitTest(const QPointF& point) const {
  if (!globeNetworkReady_ || model_ == nullptr) {
    return {};
  }
  // A fresh camera of the model as it is now, as the frame would build it.
  MapGlobeCamera camera;
  const QSize viewport = globeViewportSize();
  camera.setViewportSize(viewport);
  camera.syncFromMapModel(*model_);
  camera.updateRenderOrigin();
  const MapGlobeEntityHit hit = globeNetwork_->hitTest(point, camera, viewport);
  if (!hit.counts()) {
    return {};
  }
  return {hit.renderId, hit.kind, hit.uuid};
}

}  // namespace velto::map
