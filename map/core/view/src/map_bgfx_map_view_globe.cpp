/*
 * Ties the globe mode of the map view together: it turns changes of the map model, the terrain
 * repository and the display settings into calls on the globe surface, the terrain navigation and
 * the network, and draws the globe frame. Most changes follow the same path: store the new state,
 * pass it to the part that draws it, correct the camera height if the ground matters, then request
 * a redraw. Work on the camera height waits for globeSurfaceReady_, and the navigation is given
 * the viewport size before it. The X-ray view of buried pipes is refreshed late, through a pending
 * flag and a token that lets only the newest scheduled check run.
 */
#include <velto/map/map_bgfx_map_view.h>
#include <velto/map/map_globe_heatmap_markers.h>
#include <velto/map/map_terrain_repository.h>
#include <velto/map/map_tile_repository.h>

#include <QPalette>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <utility>

namespace velto::map {

// Hands the navigation and the network their starting values, then connects the model's signals.
// The first two calls need no model, so they also happen when it is null. The connections use
// lambdas, which Qt cannot deduplicate, so a second call for the same model would make each
// reaction run twice.
void MapBgfxMapView::connectGlobeModelReactions() {
  terrainNavigation_->setSurfacePreparation(&globeSurface_->preparation);
  globeNetwork_->intake().setUndergroundMode(static_cast<int>(undergroundMode_));
  if (model_ == nullptr) {
    return;
  }
  // The network stands on the terrain the model describes: its offset above the ground and the
  // exaggeration of its heights come from the model from the start and follow its changes.
  globeNetwork_->intake().setGroundOffsetM(model_->view3dNetworkGroundOffsetM());
  globeNetwork_->intake().setVerticalExaggeration(model_->view3dVerticalExaggeration());
  connect(model_, &MapModel::view3dNetworkGroundOffsetChanged, this, [this](double offsetM) {
    globeNetwork_->intake().setGroundOffsetM(offsetM);
    requestRedraw();
  });
  connect(model_, &MapModel::viewModeChanged, this, [this](MapViewMode mode) {
    if (!globeSurfaceReady_) {
      return;
    }
    // Following stops on every mode switch, in both directions. The heatmap is then synced for
    // both modes too, because leaving the globe has to replace the markers with an empty overlay.
    terrainNavigation_->stopFollowing();
    syncGlobeHeatmap();
    if (mode == MapViewMode::Globe) {
      globeSurface_->invalidateTerrainView();
      syncGlobeCameraHeight(true);
    } else {
      // The 2D map has no terrain to lift the camera over, nor buried pipes to refresh.
      model_->setViewGlobeCameraCollisionLiftM(0.0);
      // Raising the token makes a check that is already scheduled stale, so it returns without
      // touching the network once its delay ends.
      ++xrayRefreshToken_;
      xrayRefreshPending_ = false;
    }
  });
  connect(model_, &MapModel::centerChangedWGS84, this, [this](const model::CoordinateWGS84&) {
    // While a terrain refresh is waiting, a move of the centre in globe mode also requests terrain
    // for the new view. It leaves the flag set, so further centre moves ask again until a
    // viewGlobeCameraChanged handled in globe mode clears it.
    if (globeTerrainRefreshPending_ && terrainRepository_ != nullptr) {
      if (!globeSurfaceReady_) {
        return;
      }
      if (model_->viewMode() == MapViewMode::Globe) {
        syncGlobeCameraHeight(true);
        globeSurface_->requestTerrainForCurrentView(globeViewportSize());
        return;
      }
    }
    syncGlobeCameraHeight(true);
  });
  connect(model_, &MapModel::viewGlobeCameraChanged, this, [this] {
    if (globeTerrainRefreshPending_ && terrainRepository_ != nullptr && globeSurfaceReady_ &&
        model_->viewMode() == MapViewMode::Globe) {
      // The first camera move after a network change asks for the terrain it now sees.
      globeTerrainRefreshPending_ = false;
      syncGlobeCameraHeight(true);
      globeSurface_->requestTerrainForCurrentView(globeViewportSize());
    } else {
      syncGlobeCameraHeight(true);
    }
    // Runs after the height sync in both branches; outside X-ray mode it returns at once.
    markGlobeUndergroundChanged();
  });
  connect(model_, &MapModel::view3dNavigationStateChanged, this, [this](MapView3dNavigationState state) {
    if (!globeSurfaceReady_ || model_->viewMode() != MapViewMode::Globe) {
      return;
    }
    terrainNavigation_->stopFollowing();
    // Rotation pins the orbit to the point under the crosshair and skips the height sync. The sync
    // is made up for by the next state that is not Rotating, after the anchor has been released in
    // Orbit mode.
    if (state == MapView3dNavigationState::Rotating) {
      terrainNavigation_->anchorOrbitAtCrosshair();
      return;
    }
    if (model_->viewGlobeCameraMode() == MapGlobeCameraMode::Orbit) {
      terrainNavigation_->releaseOrbitAnchor();
    }
    syncGlobeCameraHeight(true);
  });
  connect(model_, &MapModel::view3dVerticalExaggerationChanged, this, [this](double) {
    globeSurface_->invalidateTerrain();
    globeNetwork_->intake().setVerticalExaggeration(model_->view3dVerticalExaggeration());
    if (globeSurfaceReady_) {
      // Passes false so that the height is corrected without requesting missing terrain, unlike
      // the camera handlers above, which pass true.
      syncGlobeCameraHeight(false);
    }
    requestRedraw();
  });
  connect(model_, &MapModel::providerChanged, this, [this](MapProvider) {
    // Textures can only be dropped once the backend exists. The pending flag and the zeroed
    // signature are set in either case, so the change of provider is not lost before that.
    if (backendReady_) {
      imageryGpu_.clearTextures();
    }
    imageryRequestsPending_ = true;
    imagerySignature_ = 0;
    if (tileRepository_ != nullptr) {
      // Requests of the old provider stop occupying the queue.
      QSet<QString> sources;
      // Collects the new provider's source path for zoom levels 1 to 20. The set keeps a path
      // shared by several levels once.
      for (int z = 1; z <= 20; ++z) {
        sources.insert(model_->tileSourcePath(z));
      }
      tileRepository_->supersedeTileSources(sources);
    }
    globeSurface_->providerChanged();
    requestRedraw();
  });
}

// Keeps both sides at 1 or more, so a view not yet laid out, say 0 by 600, is reported as 1 by 600
// and later divisions by a side stay defined.
QSize MapBgfxMapView::globeViewportSize() const {
  const QSize size = viewLogicalPixels();
  return QSize(std::max(size.width(), 1), std::max(size.height(), 1));
}

void MapBgfxMapView::syncGlobeCameraHeight(bool requestMissing) {
  if (!globeSurfaceReady_) {
    return;
  }
  terrainNavigation_->setViewportSize(globeViewportSize());
  terrainNavigation_->syncCameraHeight(requestMissing);
}

// The unnamed last parameter is ignored: the result is the same for both of its values.
bool MapBgfxMapView::terrainCoordinateAtScreen(const QPointF& point, model::CoordinateWGS84* out, bool) {
  terrainNavigation_->setViewportSize(globeViewportSize());
  return terrainNavigation_->terrainCoordinateAtScreen(point, out);
}

bool MapBgfxMapView::cachedTerrainElevationAtCoordinate(const model::CoordinateWGS84& coordinate,
                                                        double* out) const {
  double spacing = 0.0;
  // A null out gives false before the navigation is asked. The spacing is required by the call but
  // dropped here.
  return out != nullptr && terrainNavigation_->terrainElevationAtCoordinate(
                               coordinate.longitude_deg, coordinate.latitude_deg, out, &spacing);
}

// Being const, this does not refresh the viewport size, so the point is read against the size the
// navigation was last given. globeSurfacePointAtScreen sets the size first.
bool MapBgfxMapView::globeSurfaceRayHitAtScreen(const QPointF& point, MapGlobeSurfaceHit* out) const {
  return terrainNavigation_->surfaceRayHitAtScreen(point, out);
}

// Writes to out only on a hit; before the surface is ready, or when the ray misses, it returns
// false and leaves the caller's value as it was.
bool MapBgfxMapView::globeSurfacePointAtScreen(const QPointF& point, GeoWgs84Ellipsoid::EcefPositionD* out) {
  if (!globeSurfaceReady_ || out == nullptr) {
    return false;
  }
  terrainNavigation_->setViewportSize(globeViewportSize());
  MapGlobeSurfaceHit hit;
  if (!terrainNavigation_->surfaceRayHitAtScreen(point, &hit)) {
    return false;
  }
  *out = hit.ecef;
  return true;
}

// Rounds the logical size to whole pixels and keeps each side at 1 or more: 799.6 by 0.2 becomes
// 800 by 1. The render origin is updated last, after the camera has taken the viewport and the
// model's state. The model must not be null here.
QSize MapBgfxMapView::syncGlobeCamera(const QSizeF& size) {
  const QSize viewport(std::max(1, static_cast<int>(std::lround(size.width()))),
                       std::max(1, static_cast<int>(std::lround(size.height()))));
  globeCamera_.setViewportSize(viewport);
  globeCamera_.syncFromMapModel(*model_);
  globeCamera_.updateRenderOrigin();
  return viewport;
}

// Draws one globe frame. The camera is synced first because the navigation, the surface and the
// network all work with the viewport it returns. The surface is rendered before the imagery frame
// is closed, and the network follows on top of that order. The result's pending state is kept in
// globeNeedsFrames_.
void MapBgfxMapView::renderGlobe(const QSizeF& size, bool cameraChanged) {
  const QSize viewport = syncGlobeCamera(size);
  terrainNavigation_->setViewportSize(viewport);

  MapBgfxGlobeSurface::FrameInputs inputs;
  inputs.viewportSize = viewport;
  inputs.background = host_ != nullptr ? host_->mapViewPalette().color(QPalette::Window) : QColor(Qt::black);
  // Opacities are stored as percentages and passed on as fractions, so 75 becomes 0.75. The
  // heatmap's becomes 0 when the network is hidden or no metric is chosen.
  inputs.backgroundOpacity = backgroundOpacity_ / 100.0;
  inputs.imageryUploadBudget = imageryUploadBudget(true, cameraChanged);
  inputs.heatmapOpacity = distributionNetworkVisible_ && symbology_.heatmapMetric != app::VisualHeatmap::None
                              ? symbology_.heatmapOpacity / 100.0
                              : 0.0;
  const MapBgfxGlobeSurface::FrameResult result =
      globeSurface_->render(viewRange_.first, globeCamera_, &imageryGpu_, inputs);
  imageryGpu_.endFrame();
  globeNeedsFrames_ = result.pending;
  globeTilesDrawn_ = result.tilesDrawn;
  renderGlobeNetwork(viewport);
}

// Rebuilds the heatmap from the retained nodes, leaving hidden entities to the marker builder.
// When the globe is not shown or nothing valid is retained, the list stays empty and the radius 0,
// and this is still sent so that the previous overlay is replaced. The radius depends on the
// camera distance and the viewport height.
void MapBgfxMapView::syncGlobeHeatmap() {
  QList<MapGlobeHeatmapMarker> markers;
  double radiusM = 0.0;
  if (globeSurfaceReady_ && model_ != nullptr && model_->viewMode() == MapViewMode::Globe &&
      retained_.valid) {
    markers = mapGlobeHeatmapMarkers(retained_.nodes, hiddenEntityUuids_, symbology_);
    if (!markers.isEmpty()) {
      radiusM =
          mapGlobeHeatmapRadiusM(symbology_, model_->viewGlobeDistanceM(), globeViewportSize().height());
    }
  }
  // Limits the solid centre to at most 0.9: a setting of 40 gives 0.4, while 95 gives 0.9, not
  // 0.95.
  const double solid = std::clamp(symbology_.heatmapSolidCenter / 100.0, 0.0, 0.9);
  globeSurface_->setHeatmapOverlay(markers, radiusM, solid);
  requestRedraw();
}

void MapBgfxMapView::setTerrainRepository(MapTerrainRepository* repository) {
  requestRedraw();
  if (repository == terrainRepository_) {
    return;
  }
  // The old repository's signals are cut before the pointer changes; otherwise its tiles would
  // keep driving the camera height and redraws of a view that now uses another source. Cached
  // heights go as well, since they belong to the old ground.
  for (const QMetaObject::Connection& connection : terrainConnections_) {
    QObject::disconnect(connection);
  }
  terrainConnections_.clear();
  terrainRepository_ = repository;
  globeHeightCache_.clear();
  globeSurface_->setTerrainRepository(repository);
  terrainNavigation_->setTerrainRepository(repository);
  if (repository != nullptr) {
    // Evaluated when a signal arrives, not when it is connected, so it follows later mode
    // switches. The slots capture it by copy because they outlive this function.
    const auto globeShown = [this] {
      return globeSurfaceReady_ && model_ != nullptr && model_->viewMode() == MapViewMode::Globe;
    };
    terrainConnections_.append(connect(repository, &MapTerrainRepository::signalTerrainTileAvailable, this,
                                       [this, globeShown](const QString& key) {
                                         globeSurface_->notifyTerrainTileAvailable(key);
                                         if (globeSurfaceReady_) {
                                           // A tile has just arrived, so the height is corrected
                                           // from what is loaded, without requesting more.
                                           syncGlobeCameraHeight(false);
                                         }
                                         // New ground may bury or uncover pipes.
                                         markGlobeUndergroundChanged();
                                         if (globeShown()) {
                                           requestRedraw();
                                         }
                                       }));
    terrainConnections_.append(connect(repository, &MapTerrainRepository::signalTerrainTileRetryReady, this,
                                       [this, globeShown](const QString&) {
                                         if (globeShown()) {
                                           requestRedraw();
                                         }
                                       }));
    const auto reload = [this] {
      if (globeSurfaceReady_) {
        terrainNavigation_->setViewportSize(globeViewportSize());
        terrainNavigation_->syncCameraHeight(true);
      }
      requestRedraw();
    };
    terrainConnections_.append(
        connect(repository, &MapTerrainRepository::signalTerrainTilesDeleted, this, reload));
    terrainConnections_.append(
        connect(repository, &MapTerrainRepository::signalTerrainDatasetChanged, this, reload));
  }
  // Also runs after the repository was set to null, so the camera height is worked out again
  // without the old terrain.
  syncGlobeCameraHeight(true);
}

MapTerrainRepository* MapBgfxMapView::terrainRepository() const {
  return terrainRepository_.data();
}

void MapBgfxMapView::setUndergroundMode(MapUndergroundMode mode) {
  requestRedraw();
  if (mode == undergroundMode_) {
    return;
  }
  // Must be stored before markGlobeUndergroundChanged is called, which returns early unless the
  // stored mode is XRay.
  undergroundMode_ = mode;
  globeNetwork_->intake().setUndergroundMode(static_cast<int>(mode));
  if (mode == MapUndergroundMode::XRay) {
    markGlobeUndergroundChanged();
    return;
  }
  // Without the X-ray a waiting check has nothing left to refresh.
  ++xrayRefreshToken_;
  xrayRefreshPending_ = false;
}

// Null selects the system clock, so globeClock_ can be used without a check. A check already
// scheduled stays with the clock it was started on.
void MapBgfxMapView::setGlobeClock(MapClock* clock) {
  globeClock_ = clock != nullptr ? clock : MapClock::system();
}

void MapBgfxMapView::markGlobeUndergroundChanged() {
  if (undergroundMode_ != MapUndergroundMode::XRay) {
    return;
  }
  // The flag is set even when the globe is hidden or the network is not ready. No check starts
  // then, but scheduleGlobeUndergroundRefresh can pick up the waiting change later.
  xrayRefreshPending_ = true;
  if (globeNetworkReady_ && model_ != nullptr && model_->viewMode() == MapViewMode::Globe) {
    startGlobeUndergroundRefreshCheck();
  }
}

bool MapBgfxMapView::globeUndergroundRefreshApplies() const {
  return xrayRefreshPending_ && globeNetworkReady_ && undergroundMode_ == MapUndergroundMode::XRay &&
         model_ != nullptr && model_->viewMode() == MapViewMode::Globe;
}

void MapBgfxMapView::scheduleGlobeUndergroundRefresh() {
  if (globeUndergroundRefreshApplies()) {
    startGlobeUndergroundRefreshCheck();
  }
}

// Each start takes a new token, so a burst of changes ends in one refresh. With changes at 0 and
// 300 on the clock taking tokens 5 and 6, the check at 500 finds token 6 current and returns, and
// the one at 800 does the work.
void MapBgfxMapView::startGlobeUndergroundRefreshCheck() {
  const std::uint64_t token = ++xrayRefreshToken_;
  globeClock_->singleShot(500, this, [this, token] { runGlobeUndergroundRefreshCheck(token); });
}

void MapBgfxMapView::runGlobeUndergroundRefreshCheck(std::uint64_t token) {
  // The conditions are tested again because the mode, the model's view or the pending flag may
  // have changed during the delay.
  if (token != xrayRefreshToken_ || !globeUndergroundRefreshApplies()) {
    return;
  }
  if (globeSurface_->hasPendingTerrainMeshes()) {
    // The ground is still settling: look again later rather than bury pipes twice.
    scheduleGlobeUndergroundRefresh();
    return;
  }
  // Cleared only once the terrain meshes have settled; while they are pending the flag has to stay
  // set, or the rescheduled check would find nothing to do.
  xrayRefreshPending_ = false;
  ++xrayRefreshes_;
  if (globeNetwork_->refreshUndergroundXRay()) {
    requestRedraw();
  }
}

// Outside globe mode nothing is requested and the flag is not raised. In globe mode terrain is
// requested at once for the current view, and again at the next camera move.
void MapBgfxMapView::noteGlobeNetworkChanged() {
  if (!globeSurfaceReady_ || model_ == nullptr || model_->viewMode() != MapViewMode::Globe) {
    return;
  }
  // The next camera move asks again for the terrain under the new network.
  globeTerrainRefreshPending_ = true;
  syncGlobeCameraHeight(true);
  globeSurface_->requestTerrainForCurrentView(globeViewportSize());
}

void MapBgfxMapView::setTerrainWireframeVisible(bool visible) {
  requestRedraw();
  // Kept here as well as in the surface because globeHudState reports it from this member; the map
  // tile and hillshade switches work the same way.
  terrainWireframe_ = visible;
  globeSurface_->setWireframeVisible(visible);
}

void MapBgfxMapView::setMapTilesVisible(bool visible) {
  requestRedraw();
  globeMapTiles_ = visible;
  globeSurface_->setMapVisible(visible);
}

void MapBgfxMapView::setTerrainHillshadeVisible(bool visible) {
  requestRedraw();
  terrainHillshade_ = visible;
  globeSurface_->setHillshadeVisible(visible);
}

void MapBgfxMapView::setGlobeFlatEntityIconsEnabled(bool enabled) {
  // An unchanged value returns before the symbology is rebuilt and, unlike in the neighbouring
  // setters, without a redraw.
  if (enabled == globeFlatIcons_) {
    return;
  }
  globeFlatIcons_ = enabled;
  // The network's own icons give way to the host's flat ones.
  globeNetwork_->intake().setSymbology(globeSymbology());
  requestRedraw();
}

void MapBgfxMapView::setGlobe3dIconsEnabled(bool enabled) {
  requestRedraw();
  globe3dIcons_ = enabled;
  globeNetwork_->intake().setUse3dIconModels(enabled);
}

void MapBgfxMapView::setGlobeOverlayBuilder(GlobeOverlayBuilder builder) {
  requestRedraw();
  // Drops the projection kept for the previous builder's overlay before the new builder takes its
  // place.
  forgetGlobeOverlayProjection();
  globeOverlayBuilder_ = std::move(builder);
}

// Outside the globe the HUD gets an inactive state with tiles and hillshade reported as on,
// whatever the globe's own switches say.
MapBgfxHud::Globe MapBgfxMapView::globeHudState(bool globeActive) const {
  MapBgfxHud::Globe globe;
  globe.mapTiles = true;
  globe.terrainHillshade = true;
  if (!globeActive) {
    return globe;
  }
  globe.active = true;
  if (globeHudStateProvider_ && model_ != nullptr) {
    // The provider fills the state first; the mode, switches and mesh progress below are written
    // afterwards, so the view's own values win over anything it put in those fields.
    globeHudStateProvider_(*model_, globeViewportSize(), &globe);
  }
  globe.undergroundMode = static_cast<int>(undergroundMode_);
  globe.terrainWireframe = terrainWireframe_;
  globe.mapTiles = globeMapTiles_;
  globe.terrainHillshade = terrainHillshade_;
  int done = 0, total = 0;
  bool busy = false;
  globeSurface_->terrainMeshProgress(&done, &total, &busy);
  globe.meshDone = done;
  globe.meshTotal = total;
  globe.meshBuilding = busy;
  return globe;
}

}  // namespace velto::map
