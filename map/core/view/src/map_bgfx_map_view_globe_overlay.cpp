// The host's flat overlay over the globe: each globe frame hands the installed builder the
// projections of that frame's camera (onto the terrain as drawn, and at an elevation as the
// network is drawn) and the widened frustum, then draws the canvas it filled over the globe. The
// terrain projection of the last overlay frame stays for globeCoordinateToScreen. The globe
// network's symbology gives way to that overlay.

#include <velto/map/map_bgfx_map_view.h>
#include <velto/map/map_render_diagnostics.h>

#include <QPalette>

#include <algorithm>
#include <cmath>

namespace velto::map {

// Draws a caller-supplied flat canvas over the globe and answers where a coordinate lands on the
// screen. renderGlobeOverlay stores a view of the frame's camera, opens the height cache for the
// frame and only then runs the builder, whose terrain projection comes back through
// globeOverlayProjectOnTerrain to that view and cache. globeCoordinateToScreen takes the same path
// between frames, until forgetGlobeOverlayProjection drops the stored view. globeSymbology works
// apart from this path, on a copy of the symbology.
double MapBgfxMapView::globeOverlayTerrainHeight(double longitude, double latitude) const {
  const MapGlobeTerrainNavigation* navigation = terrainNavigation_.get();
  const double exaggeration = globeOverlayView_ ? globeOverlayView_->verticalExaggeration : 1.0;
  return globeHeightCache_.height(longitude, latitude, [navigation, exaggeration](double lon, double lat) {
    double height = 0.0;
    if (navigation->drawnSurfaceHeightAtCoordinate(lon, lat, &height) && std::isfinite(height)) {
      return std::optional<double>(height);  // as drawn, exaggeration included
    }
    double elevation = 0.0, spacing = 0.0;
    // The fallback elevation is unscaled, unlike the drawn height above, so the exaggeration is
    // applied here: 500 at a factor of 2 gives 1000.
    if (navigation->terrainElevationAtCoordinate(lon, lat, &elevation, &spacing) &&
        std::isfinite(elevation * exaggeration)) {
      return std::optional<double>(elevation * exaggeration);
    }
    return std::optional<double>();
  });
}

// Fails while no view is stored, that is before the first overlay frame and after
// forgetGlobeOverlayProjection. Non-finite coordinates are turned away before they reach the
// height lookup.
bool MapBgfxMapView::globeOverlayProjectOnTerrain(double longitude, double latitude, QPointF* point,
                                                  double* distance) const {
  if (!globeOverlayView_ || !std::isfinite(longitude) || !std::isfinite(latitude)) {
    return false;
  }
  return globeOverlayView_->project(longitude, latitude, globeOverlayTerrainHeight(longitude, latitude),
                                    point, distance);
}

void MapBgfxMapView::renderGlobeOverlay(const QSizeF& size) {
  if (!globeOverlayBuilder_ || !overlayGpu_.ready() || model_ == nullptr) {
    return;
  }
  prepareTextCache(overlayTextCache_);
  // Rounded to whole pixels and kept at 1 or more: a width of 800.5 becomes 801, and 0.3 becomes
  // 1.
  const QSize viewport(std::max(1, static_cast<int>(std::lround(size.width()))),
                       std::max(1, static_cast<int>(std::lround(size.height()))));
  globeCamera_.setViewportSize(viewport);
  // Must be set before beginFrame, which reads its exaggeration, and before the builder, whose
  // terrain projection fails without it.
  globeOverlayView_ = MapGlobeOverlayView::fromCamera(globeCamera_, model_->view3dVerticalExaggeration(),
                                                      model_->view3dNetworkGroundOffsetM());
  ++globeOverlayFrames_;
  globeHeightCache_.beginFrame(globeSurface_->terrainRevision, globeOverlayView_->verticalExaggeration);

  const GlobeProjection terrain = [this](double longitude, double latitude, MapBgfxHudPoint* point,
                                         double* distance) {
    QPointF screen;
    if (!globeOverlayProjectOnTerrain(longitude, latitude, &screen, distance)) {
      return false;
    }
    if (point != nullptr) {
      *point = MapBgfxHudPoint{screen.x(), screen.y()};
    }
    return true;
  };
  // A copy, so the elevated projection keeps this frame's camera whatever happens to the member;
  // the terrain projection above reads the member at each call.
  const MapGlobeOverlayView frameView = *globeOverlayView_;
  const GlobeAltitudeProjection elevated = [frameView](double longitude, double latitude, double altitude,
                                                       MapBgfxHudPoint* point, double* distance) {
    QPointF screen;
    if (!frameView.projectElevated(longitude, latitude, altitude, &screen, distance)) {
      return false;
    }
    if (point != nullptr) {
      *point = MapBgfxHudPoint{screen.x(), screen.y()};
    }
    return true;
  };
  MapBgfxGlobeIconIndex::Frustum frustum;
  frustum.planes = frameView.frustumPlanes();
  frustum.margin = frameView.frustumMarginM();
  frustum.valid = true;

  // Copied before the builder runs because the diagnostics add differences: 120 hits before and
  // 150 after count as 30 for this frame.
  const MapGlobeTerrainHeightCache::Counters before = globeHeightCache_.counters();
  overlayCanvas_.solidUv = overlayTextCache_.whiteUv;
  globeOverlayBuilder_(&overlayCanvas_, &overlayTextCache_, terrain, elevated, size, frustum);
  if (MapRenderDiagnostics::enabled()) {
    const MapGlobeTerrainHeightCache::Counters& after = globeHeightCache_.counters();
    MapRenderDiagnostics::add(MapRenderDiagnostics::GlobeTerrainHeightCacheHit, after.hits - before.hits);
    MapRenderDiagnostics::add(MapRenderDiagnostics::GlobeTerrainHeightSample, after.samples - before.samples);
    MapRenderDiagnostics::add(MapRenderDiagnostics::GlobeTerrainHeightUnavailableReuse,
                              after.unavailableReuses - before.unavailableReuses);
    MapRenderDiagnostics::add(MapRenderDiagnostics::GlobeTerrainHeightEviction,
                              after.evictions - before.evictions);
  }
  // The upload follows the builder, which is handed the text cache and can add glyphs to it, and
  // comes before the draw that samples them.
  overlayGpu_.uploadAtlas(&overlayTextCache_);
  overlayGpu_.draw(viewRange_.first, overlayCanvas_, size, QPointF());
}

app::MapNetworkRenderSymbology MapBgfxMapView::globeSymbology() const {
  app::MapNetworkRenderSymbology symbology = symbology_;
  if (globeFlatIcons_) {
    symbology.iconsVisible = false;
  }
  // Only this exact colour is swapped for a lighter one; any other base colour passes through
  // unchanged.
  if (symbology.baseColor == 0xff464646U) {
    symbology.baseColor = 0xffd2d2d2U;
    const QColor window =
        host_ != nullptr ? host_->mapViewPalette().color(QPalette::Window) : QColor(Qt::black);
    // Weighted brightness of the window colour on a 0 to 255 scale: a white window gives 255 and
    // takes this branch, while a grey of 50 gives 50 and keeps 0xffd2d2d2.
    if (0.2126 * window.red() + 0.7152 * window.green() + 0.0722 * window.blue() >= 128.0) {
      symbology.baseColor = 0xfff4aec2U;
    }
  }
  return symbology;
}

// Answers for the camera of the last overlay frame, not for the model's present state, so during a
// movement the point matches what was last drawn.
bool MapBgfxMapView::globeCoordinateToScreen(const model::CoordinateWGS84& coordinate, QPointF* out) const {
  if (out == nullptr || !globeSurfaceReady_ || model_ == nullptr ||
      model_->viewMode() != MapViewMode::Globe) {
    return false;
  }
  return globeOverlayProjectOnTerrain(coordinate.longitude_deg, coordinate.latitude_deg, out, nullptr);
}

void MapBgfxMapView::forgetGlobeOverlayProjection() {
  globeOverlayView_.reset();
}

}  // namespace velto::map
