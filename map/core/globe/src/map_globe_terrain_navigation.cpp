/*
 * Answers ground height queries from loaded elevation tiles and the drawn surface, and uses them
 * to place the globe camera. Screen points become rays that are tested against the drawn terrain
 * first and the ellipsoid second. Two orbit calls re-pivot the camera along its centre ray, either
 * at the crosshair or at the height of the ground below the eye. The height sync takes the larger
 * of sampled and drawn ground as a floor, eases a vertical offset and a separate lift towards it,
 * and stores both in the model. Timer, free-look and re-entry state carries over between syncs, so
 * a motion is spread over repeated calls.
 */
#include <velto/map/geo_web_mercator.h>
#include <velto/map/map_clock.h>
#include <velto/map/map_globe_camera.h>
#include <velto/map/map_globe_surface_preparation.h>
#include <velto/map/map_globe_terrain_navigation.h>
#include <velto/map/map_model.h>
#include <velto/map/map_render_diagnostics.h>
#include <velto/map/map_terrain_mesh_scheduler.h>
#include <velto/map/map_terrain_repository.h>

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <limits>

namespace velto::map {

namespace {

// Start height of the downward probe. Drawn terrain has to lie below it to be hit, and the ray
// fallback subtracts the hit distance from it to get a height.
constexpr double kNavigationDrawnProbeM = 46000.0;

// Tile indices plus the fraction across that tile, u growing eastwards and v southwards, matching
// the column and row order of the sample grid.
struct NavigationTilePosition {
  int x = 0;
  int y = 0;
  double u = 0.0;
  double v = 0.0;
};

// A fractional tile coordinate of 5.25 gives index 5 and fraction 0.25. Columns wrap around the
// antimeridian, while rows have no neighbour beyond the poles and are clamped to the first or last
// one.
NavigationTilePosition navigationTilePosition(double lon, double lat, int zoom) {
  const double fx = GeoWebMercator::lonToTileX(lon, zoom);
  const double fy = GeoWebMercator::latToTileY(lat, zoom);
  const int last = (1 << zoom) - 1;
  NavigationTilePosition p;
  p.x = GeoWebMercator::wrapTileX(int(std::floor(fx)), zoom);
  p.y = int(std::clamp(std::floor(fy), 0.0, double(last)));
  p.u = fx - std::floor(fx);
  p.v = fy - std::floor(fy);
  return p;
}

// A non-finite, zero or negative factor falls back to 1.0, so heights scaled by the result keep
// their sign and finiteness.
double navigationExaggeration(const MapModel& model) {
  const double k = model.view3dVerticalExaggeration();
  return std::isfinite(k) && k > 0.0 ? k : 1.0;
}

// Takes offset and lift as arguments so the sync can ask where the eye would be without either of
// them. The height starts as NaN, so a conversion that writes nothing shows up in the caller's
// finite check.
double navigationEyeHeight(const MapModel& model, double pitch, double distance, double offset, double lift) {
  const GeoWgs84Ellipsoid::EcefPositionD eye = GeoWgs84Ellipsoid::orbitCameraEyeEcefD(
      model.centerLon(), model.centerLat(), model.viewGlobeYawDeg(), pitch, distance, offset, lift);
  double lon = 0.0;
  double lat = 0.0;
  double height = std::numeric_limits<double>::quiet_NaN();
  GeoWgs84Ellipsoid::ecefToGeodetic(eye, &lon, &lat, &height);
  return height;
}

}  // namespace

bool mapGlobeTerrainDatumUsable(MapTerrainVerticalDatum datum) {
  return datum == MapTerrainVerticalDatum::Wgs84Ellipsoid || datum == MapTerrainVerticalDatum::Egm96 ||
         datum == MapTerrainVerticalDatum::Egm2008;
}

// Calling an empty std::function throws, so an unset source yields a reduction of one level
// instead.
int mapGlobeTerrainDetailReduction(const std::function<int()>& source) {
  return source ? source() : 1;
}

// Limits the dataset's zooms to 8 through 20. A dataset covering 0 to 14 becomes 8 to 14, while
// one ending at 6 becomes 8 to 6, an empty range that callers must test for along with an empty
// dataset name.
MapGlobeTerrainLevels mapGlobeTerrainLevels(const MapTerrainTileSource* source, int detailReduction) {
  MapGlobeTerrainLevels levels;
  levels.detailReduction = std::clamp(detailReduction, 0, 3);
  if (source != nullptr) {
    if (const MapTerrainDatasetInfo* dataset = source->activeDataset()) {
      levels.dataset = dataset->dataset;
      levels.minimumZoom = std::max(dataset->minimumZoom, 8);
      levels.maximumZoom = std::min(dataset->maximumZoom, 20);
    }
  }
  return levels;
}

// Interpolates on the same triangles as the mesh rather than bilinearly, so the result follows the
// flat facets. NaN means no answer: a wrong sample count or an unusable corner.
double mapGlobeTerrainTileElevationAt(const MapTerrainTile& tile, double u, double v) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  if (tile.elevations.size() != MapTerrainTile::kSampleCount) {
    return nan;
  }
  // std::clamp lets NaN through and converting NaN to int is undefined, so NaN is replaced by 0
  // first.
  const double gx = std::clamp(std::isnan(u) ? 0.0 : u, 0.0, 1.0) * 64.0;
  const double gy = std::clamp(std::isnan(v) ? 0.0 : v, 0.0, 1.0) * 64.0;
  // Capping at 63 keeps the neighbour index c + 1 within 64. At u = 1 the position is 64, giving
  // cell 63 with a fraction of 1 instead of a cell past the edge.
  const int c = std::min(int(std::floor(gx)), 63);
  const int r = std::min(int(std::floor(gy)), 63);
  // Corner samples with implausible values dropped, as the mesh drops them.
  auto corner = [&](int column, int row) {
    // A NaN sample fails both comparisons and so is dropped as well.
    const double s = tile.elevations[row * MapTerrainTile::kGridSize + column];
    return s >= kMapTerrainLowestSampleM && s <= kMapTerrainHighestSampleM ? s : nan;
  };
  const double s00 = corner(c, r);
  const double s10 = corner(c + 1, r);
  const double s01 = corner(c, r + 1);
  const double s11 = corner(c + 1, r + 1);
  // One bad corner rejects the whole cell, even when the triangle under the point does not use
  // that corner.
  if (!std::isfinite(s00) || !std::isfinite(s10) || !std::isfinite(s01) || !std::isfinite(s11)) {
    return nan;
  }
  const double fx = std::clamp(gx - c, 0.0, 1.0);
  const double fy = std::clamp(gy - r, 0.0, 1.0);
  // The mesh splits each cell from its north-east to its south-west corner.
  if (fx + fy <= 1.0) {
    // North-west triangle. With s00 = 100, s10 = 120, s01 = 140 and both fractions 0.25, the
    // height is 100 + 5 + 10 = 115.
    return s00 + fx * (s10 - s00) + fy * (s01 - s00);
  }
  // South-east triangle, measured back from s11. With s11 = 200, the same two neighbours and both
  // fractions 0.75, the height is 200 - 15 - 20 = 165.
  return s11 + (1.0 - fx) * (s01 - s11) + (1.0 - fy) * (s10 - s11);
}

// The height sync dereferences the clock without a check, so a null argument has to be replaced
// here. A null model is accepted, and the methods that need it test for it.
MapGlobeTerrainNavigation::MapGlobeTerrainNavigation(MapModel* model, MapClock* clock)
    : model_(model), clock_(clock != nullptr ? clock : MapClock::system()) {}

// Tries the level drawn at this place first, so the value matches the screen, then the others from
// finest to coarsest. The elevation is written only on success, but the spacing may already be 0
// after a failure.
bool MapGlobeTerrainNavigation::terrainElevationAtCoordinate(double longitude, double latitude,
                                                             double* elevationM, double* spacingM) const {
  if (elevationM == nullptr || spacingM == nullptr || terrainSource_ == nullptr ||
      !std::isfinite(longitude) || !std::isfinite(latitude)) {
    return false;
  }
  *spacingM = 0.0;
  // Usable levels start at 8 or higher, so -1 can never pass for a drawn level below.
  int drawnZoom = -1;
  double drawnSpacing = 0.0;
  if (surface_ == nullptr ||
      !surface_->visibleTerrainSamplingAtCoordinate(longitude, latitude, &drawnZoom, &drawnSpacing)) {
    drawnZoom = -1;
  }
  const MapGlobeTerrainLevels levels =
      mapGlobeTerrainLevels(terrainSource_, mapGlobeTerrainDetailReduction(detailReductionSource_));
  if (levels.dataset.isEmpty() || levels.maximumZoom < levels.minimumZoom) {
    return false;
  }
  // Writes the outputs only once the tile exists and gives a finite sample, so a failed level
  // leaves nothing behind for the next.
  auto tryLevel = [&](int zoom) {
    const NavigationTilePosition p = navigationTilePosition(longitude, latitude, zoom);
    const MapTerrainTile* tile =
        terrainSource_->tile(levels.dataset, zoom, std::uint32_t(p.x), std::uint32_t(p.y));
    if (tile == nullptr) {
      return false;
    }
    const double sample = mapGlobeTerrainTileElevationAt(*tile, p.u, p.v);
    if (!std::isfinite(sample)) {
      return false;
    }
    double spacing = 0.0;
    // The surface reports its spacing for the drawn level alone; at other levels it is derived
    // from the tile row and latitude.
    if (zoom == drawnZoom && std::isfinite(drawnSpacing) && drawnSpacing > 0.0) {
      spacing = drawnSpacing;
    } else {
      spacing = GeoWebMercator::terrainGridSpacingM(p.y, zoom, latitude, 64.0);
    }
    // The coarser figure wins, since a dense grid adds no detail to coarse data: spacing 10 with
    // nominal 30 reports 30, and with nominal 5 it reports 10.
    const double nominal = tile->nominalResolutionM;
    *spacingM = std::isfinite(nominal) && nominal > 0.0 && nominal > spacing ? nominal : spacing;
    *elevationM = sample;
    return true;
  };
  // Gives the drawn level the first try without excluding the rest; the loop below still runs if
  // that try fails. A drawn level finer than the maximum is tried here only.
  const bool drawnOnly = drawnZoom >= levels.minimumZoom;
  if (drawnOnly && tryLevel(drawnZoom)) {
    return true;
  }
  for (int zoom = levels.maximumZoom; zoom >= levels.minimumZoom; --zoom) {
    if (drawnOnly && zoom == drawnZoom) {
      continue;
    }
    if (tryLevel(zoom)) {
      return true;
    }
  }
  return false;
}

// True with 0 means there is no terrain to follow: no dataset, or a view coarser than its lowest
// level. False means terrain applies but no loaded tile could answer. Callers that treat both as 0
// lose that difference.
bool MapGlobeTerrainNavigation::cameraTerrainElevationAtCoordinate(double longitude, double latitude,
                                                                   double* elevationM,
                                                                   bool requestMissing) const {
  if (elevationM == nullptr || terrainSource_ == nullptr || model_ == nullptr || viewportSize_.width() < 0 ||
      viewportSize_.height() < 0 || !std::isfinite(longitude) || !std::isfinite(latitude)) {
    return false;
  }
  const MapGlobeTerrainLevels levels =
      mapGlobeTerrainLevels(terrainSource_, mapGlobeTerrainDetailReduction(detailReductionSource_));
  if (levels.dataset.isEmpty()) {
    *elevationM = 0.0;
    return true;
  }
  const double zoomLevel = model_->viewGlobeZoomLevel(viewportSize_);
  const int zoom = std::isfinite(zoomLevel) ? std::clamp(int(std::round(zoomLevel)), 0, 20) : 0;
  if (std::min(levels.maximumZoom, zoom) < levels.minimumZoom) {
    *elevationM = 0.0;
    return true;
  }
  // With levels 8 to 12 and a reduction of 1, view zoom 10 starts at 9 and view zoom 14 starts at
  // 12. View zoom 8 would start at 7 and is raised to 8.
  const int start = std::max(levels.minimumZoom, std::min(levels.maximumZoom, zoom - levels.detailReduction));
  for (int level = start; level >= levels.minimumZoom; --level) {
    const NavigationTilePosition p = navigationTilePosition(longitude, latitude, level);
    const MapTerrainTile* tile =
        terrainSource_->tile(levels.dataset, level, std::uint32_t(p.x), std::uint32_t(p.y));
    if (tile == nullptr) {
      if (level == start && requestMissing) {
        terrainSource_->requestTile(levels.dataset, level, std::uint32_t(p.x), std::uint32_t(p.y));
      }
      continue;
    }
    // A tile with another datum is passed over in favour of a coarser one, because its heights
    // could not be compared with the eye's height.
    if (!mapGlobeTerrainDatumUsable(tile->verticalDatum)) {
      continue;
    }
    const double sample = mapGlobeTerrainTileElevationAt(*tile, p.u, p.v);
    if (std::isfinite(sample)) {
      *elevationM = sample;
      return true;
    }
  }
  return false;
}

// Asks the surface directly and casts a ray only when the answer is undetermined. A definite
// absence of drawn terrain returns at once, and failure leaves the height at 0 if the pointer is
// valid.
bool MapGlobeTerrainNavigation::drawnSurfaceHeightAtCoordinate(double longitude, double latitude,
                                                               double* heightM) const {
  if (heightM == nullptr) {
    return false;
  }
  *heightM = 0.0;
  if (surface_ == nullptr || !std::isfinite(longitude) || !std::isfinite(latitude)) {
    return false;
  }
  double height = 0.0;
  switch (surface_->drawnSurfaceHeightAt(longitude, latitude, kNavigationDrawnProbeM, &height)) {
    case MapGlobeDrawnHeightStatus::Found:
      *heightM = height;
      return true;
    case MapGlobeDrawnHeightStatus::NoDrawnTerrain:
      return false;
    case MapGlobeDrawnHeightStatus::Undetermined:
      break;
  }
  const GeoWgs84Ellipsoid::EcefPositionD probe =
      GeoWgs84Ellipsoid::geodeticToEcefD(longitude, latitude, kNavigationDrawnProbeM);
  const QVector3D down = -GeoWgs84Ellipsoid::localFrameAtGeodetic(longitude, latitude, 0.0).up;
  GeoWgs84Ellipsoid::EcefPositionD hit;
  double distance = 0.0;
  // The ray runs straight down, so distance converts directly to height: a hit after 45200 m means
  // 800 m.
  if (!surface_->visibleTerrainRayIntersection(probe, down, &hit, &distance)) {
    return false;
  }
  *heightM = kNavigationDrawnProbeM - distance;
  return true;
}

// Works on a local result and copies it out at the end, so a failure leaves the caller with a
// default hit, not a half-filled one.
bool MapGlobeTerrainNavigation::surfaceRayHitAtScreen(const QPointF& point, MapGlobeSurfaceHit* hit) const {
  if (hit == nullptr) {
    return false;
  }
  *hit = {};
  if (model_ == nullptr || viewportSize_.width() < 0 || viewportSize_.height() < 0) {
    return false;
  }
  MapGlobeCamera camera;
  camera.setViewportSize(viewportSize_);
  camera.syncFromMapModel(*model_);
  MapGlobeScreenRay ray;
  if (!camera.screenRay(point, &ray)) {
    return false;
  }
  MapGlobeSurfaceHit result;
  // Terrain has to be tested first: a ray that meets a mountain usually goes on to meet the
  // ellipsoid behind it.
  if (surface_ != nullptr &&
      surface_->visibleTerrainRayIntersection(ray.origin, ray.direction, &result.ecef, &result.distanceM)) {
    result.kind = MapGlobeSurfaceHit::Terrain;
  } else if (GeoWgs84Ellipsoid::rayIntersection(ray.origin, ray.direction, &result.ecef, &result.distanceM)) {
    result.kind = MapGlobeSurfaceHit::Ellipsoid;
  } else {
    return false;
  }
  if (!GeoWgs84Ellipsoid::ecefToGeodetic(result.ecef, &result.longitude, &result.latitude, &result.heightM)) {
    return false;
  }
  *hit = result;
  return true;
}

// Shared gate for both orbit calls. It refuses outside globe mode and while an explicit eye pose
// is set, as there is no orbit pivot to move then.
bool MapGlobeTerrainNavigation::orbitCentreRay(MapGlobeScreenRay* ray) const {
  if (model_ == nullptr || model_->viewMode() != MapViewMode::Globe || model_->globeEyePose() ||
      viewportSize_.width() < 0 || viewportSize_.height() < 0) {
    return false;
  }
  MapGlobeCamera camera;
  camera.setViewportSize(viewportSize_);
  camera.syncFromMapModel(*model_);
  return camera.screenRay(QPointF(viewportSize_.width() / 2.0, viewportSize_.height() / 2.0), ray);
}

bool MapGlobeTerrainNavigation::anchorOrbitAtCrosshair() {
  MapGlobeScreenRay ray;
  if (!orbitCentreRay(&ray)) {
    return false;
  }
  MapGlobeSurfaceHit hit;
  // Uses the same centre point as the ray above, so the hit lies on the line of sight and the new
  // target stays under the crosshair.
  if (!surfaceRayHitAtScreen(QPointF(viewportSize_.width() / 2.0, viewportSize_.height() / 2.0), &hit)) {
    return false;
  }
  const bool anchored = model_->setViewGlobeOrbitEyeAndTarget(ray.origin, hit.ecef);
  if (MapRenderDiagnostics::enabled()) {
    qInfo().noquote() << "VELTO globe orbit: pivot at crosshair"
                      << (hit.kind == MapGlobeSurfaceHit::Terrain ? "terrain" : "ellipsoid") << "lon"
                      << hit.longitude << "lat" << hit.latitude << "height" << hit.heightM
                      << (anchored ? "anchored" : "kept");
  }
  return anchored;
}

// Moves the pivot to the point on the centre ray whose height equals the exaggerated ground height
// under the eye. The eye itself is passed on unchanged.
bool MapGlobeTerrainNavigation::releaseOrbitAnchor() {
  MapGlobeScreenRay ray;
  if (!orbitCentreRay(&ray)) {
    return false;
  }
  double eyeLon = 0.0;
  double eyeLat = 0.0;
  double eyeHeight = 0.0;
  if (!GeoWgs84Ellipsoid::ecefToGeodetic(ray.origin, &eyeLon, &eyeLat, &eyeHeight)) {
    return false;
  }
  double elevation = 0.0;
  // Does not request tiles. Without an answer the elevation is 0, which fails the height test
  // below and leaves the orbit as it was.
  if (terrainSource_ == nullptr || !cameraTerrainElevationAtCoordinate(eyeLon, eyeLat, &elevation, false) ||
      !std::isfinite(elevation)) {
    elevation = 0.0;
  }
  const double followHeight = navigationExaggeration(*model_) * elevation;
  const QVector3D direction = ray.direction.normalized();
  // The search needs a height strictly between the ellipsoid and the eye. The negated comparisons
  // also turn away NaN.
  if (direction.isNull() || !(followHeight > 0.0) || !(followHeight < eyeHeight)) {
    return false;
  }
  GeoWgs84Ellipsoid::EcefPositionD ground;
  double length = 0.0;
  if (!GeoWgs84Ellipsoid::rayIntersection(ray.origin, direction, &ground, &length)) {
    return false;
  }
  auto along = [&](double t) {
    return GeoWgs84Ellipsoid::EcefPositionD{ray.origin.x + double(direction.x()) * t,
                                            ray.origin.y + double(direction.y()) * t,
                                            ray.origin.z + double(direction.z()) * t};
  };
  double low = 0.0;
  double high = length;
  // Bisection that keeps low above the follow height and high at or below it. After 64 halvings a
  // 10 km span is far narrower than a double can resolve here, so no tolerance test is needed.
  for (int i = 0; i < 64; ++i) {
    const double middle = (low + high) * 0.5;
    double lon = 0.0;
    double lat = 0.0;
    double height = 0.0;
    GeoWgs84Ellipsoid::ecefToGeodetic(along(middle), &lon, &lat, &height);
    if (height > followHeight) {
      low = middle;
    } else {
      high = middle;
    }
  }
  const bool anchored = model_->setViewGlobeOrbitEyeAndTarget(ray.origin, along((low + high) * 0.5));
  if (MapRenderDiagnostics::enabled()) {
    qInfo().noquote() << "VELTO globe orbit: released at follow height" << followHeight
                      << (anchored ? "re-anchored" : "kept");
  }
  return anchored;
}

// The altitude is the tile sample, without vertical exaggeration, and not the height of the drawn
// hit. It stays unset when no sample is found, and the call still succeeds with the position
// alone.
bool MapGlobeTerrainNavigation::terrainCoordinateAtScreen(const QPointF& point,
                                                          model::CoordinateWGS84* coordinate) const {
  if (coordinate == nullptr || model_ == nullptr) {
    return false;
  }
  double elevation = 0.0;
  double spacing = 0.0;
  if (model_->viewMode() != MapViewMode::Globe) {
    if (viewportSize_.width() < 0 || viewportSize_.height() < 0) {
      return false;
    }
    const model::CoordinateWGS84 flat = model_->wgs84FromScreen(point.toPoint(), viewportSize_);
    if (!std::isfinite(flat.longitude_deg) || !std::isfinite(flat.latitude_deg)) {
      return false;
    }
    *coordinate = flat;
    coordinate->altitude_m.reset();
    if (terrainElevationAtCoordinate(flat.longitude_deg, flat.latitude_deg, &elevation, &spacing)) {
      coordinate->altitude_m = elevation;
    }
    return true;
  }
  MapGlobeSurfaceHit hit;
  if (!surfaceRayHitAtScreen(point, &hit)) {
    return false;
  }
  coordinate->longitude_deg = hit.longitude;
  coordinate->latitude_deg = hit.latitude;
  coordinate->altitude_m.reset();
  // A hit on the bare ellipsoid gets no altitude, even if a tile for that place is loaded.
  if (hit.kind == MapGlobeSurfaceHit::Terrain &&
      terrainElevationAtCoordinate(hit.longitude, hit.latitude, &elevation, &spacing)) {
    coordinate->altitude_m = elevation;
  }
  return true;
}

// Dropping the timer makes the next motion start with a nominal step. The free-look offset is left
// alone.
void MapGlobeTerrainNavigation::stopFollowing() {
  following_ = false;
  followTimerValid_ = false;
}

double MapGlobeTerrainNavigation::followFloorAt(double longitude, double latitude, double exaggeration,
                                                bool requestMissing) const {
  // The larger of the sampled terrain and the terrain as drawn: the drawn mesh may come from
  // another level or an interim ancestor, and the eye must never go under what is on screen.
  double sampled = 0.0;
  if (terrainSource_ == nullptr ||
      !cameraTerrainElevationAtCoordinate(longitude, latitude, &sampled, requestMissing) ||
      !std::isfinite(sampled)) {
    sampled = 0.0;
  }
  // Only the sample is scaled; the drawn height is compared as it is. A sample of 1000 at factor
  // 1.5 gives 1500, and a drawn height of 1520 then raises the floor to 1520.
  double floor = sampled * exaggeration;
  double drawn = 0.0;
  if (drawnSurfaceHeightAtCoordinate(longitude, latitude, &drawn) && std::isfinite(drawn)) {
    floor = std::max(floor, drawn);
  }
  return floor;
}

// Performs one easing step. It finds the floor under the current eye, derives the target offset,
// eases towards it, enforces the clearance and stores the result. Further calls are needed for as
// long as following_ stays true.
void MapGlobeTerrainNavigation::syncCameraHeight(bool requestMissing) {
  if (syncing_ || model_ == nullptr) {
    return;
  }
  syncing_ = true;
  // Clears the flag on every return path. Until then a nested call, for instance one triggered by
  // a model change, returns at once.
  struct Reset {
    bool* flag;
    ~Reset() { *flag = false; }
  } reset{&syncing_};

  if (model_->viewMode() != MapViewMode::Globe || model_->globeEyePose() || viewportSize_.width() < 0 ||
      viewportSize_.height() < 0) {
    stopFollowing();
    return;
  }
  const double k = navigationExaggeration(*model_);
  double pitch = model_->viewGlobePitchDeg();
  pitch = std::isnan(pitch) ? 0.0 : std::clamp(pitch, -90.0, 90.0);
  const double distance = std::max(model_->viewGlobeDistanceM(), MapModel::kMinGlobeDistanceM);
  const double f = model_->viewGlobeVerticalOffsetM();
  const double g = model_->viewGlobeCameraCollisionLiftM();
  const bool rotating = model_->view3dNavigationState() == MapView3dNavigationState::Rotating;
  const bool freeLook = model_->viewGlobeCameraMode() == MapGlobeCameraMode::Look;

  const GeoWgs84Ellipsoid::EcefPositionD eye = GeoWgs84Ellipsoid::orbitCameraEyeEcefD(
      model_->centerLon(), model_->centerLat(), model_->viewGlobeYawDeg(), pitch, distance, f, g);
  double eyeLon = 0.0;
  double eyeLat = 0.0;
  if (!GeoWgs84Ellipsoid::ecefToGeodetic(eye, &eyeLon, &eyeLat, nullptr)) {
    return;
  }
  // The floor is taken under the eye, not under the orbit centre, since the eye is what must clear
  // the ground.
  const double c = followFloorAt(eyeLon, eyeLat, k, requestMissing);
  const double unlifted = navigationEyeHeight(*model_, pitch, distance, 0.0, 0.0);
  if (!std::isfinite(unlifted)) {
    return;
  }

  // In free look the eye keeps the height above the floor that it had on entry, instead of
  // settling to the normal follow height.
  double freeLookOffset = 0.0;
  if (!freeLook) {
    freeLookFollowOffsetValid_ = false;
  } else if (rotating) {
    // A rotation uses a stored offset but never captures one, so a temporary lift is not recorded
    // as the chosen height.
    freeLookOffset = freeLookFollowOffsetValid_ ? freeLookFollowOffsetM_ : 0.0;
  } else if (freeLookFollowOffsetValid_ &&
             model_->viewGlobeOrbitPlacementRevision() == freeLookAnchorRevision_) {
    freeLookOffset = freeLookFollowOffsetM_;
  } else {
    freeLookAnchorRevision_ = model_->viewGlobeOrbitPlacementRevision();
    // Chosen so that the target first equals f + g and nothing moves. With f = 300, g = 0 and c =
    // 250 the offset is 50; if the floor rises to 400, the target becomes 450.
    freeLookFollowOffsetM_ = f + g - c;
    freeLookFollowOffsetValid_ = true;
    freeLookOffset = freeLookFollowOffsetM_;
    if (MapRenderDiagnostics::enabled()) {
      qInfo().noquote() << "VELTO globe follow: free-look follow height" << freeLookFollowOffsetM_;
    }
  }

  // Tolerance for ending a motion. It grows with distance and shrinks with viewport height: 10000
  // m at 1000 pixels gives about 2.07 m, and it never drops below 0.01 m. The inner maximum avoids
  // dividing by zero.
  const double epsilon = std::max(
      2.0 * distance * 0.41421356237309503 / double(std::max(viewportSize_.height(), 1)) * 0.25, 0.01);
  // If the eye clears the ellipsoid without any offset, the target in normal follow is just the
  // floor height c. Otherwise the shortfall is added on top.
  const double target = c + std::max(freeLookOffset, kEyeClearanceM - unlifted);

  double dt = 1.0 / 60.0;
  const std::int64_t now = clock_->nowMs();
  if (followTimerValid_) {
    // Caps the step, so a 500 ms pause counts as 33 ms and does not cause a jump. A clock that
    // runs backwards gives 0.
    dt = std::clamp(double(now - followStartedMs_) / 1000.0, 0.0, 1.0 / 30.0);
  }
  followStartedMs_ = now;
  followTimerValid_ = true;

  double offset = f;
  double lift = g;
  bool moving = false;
  // While rotating, the offset stays frozen and only the lift changes, so the orbit is not shifted
  // under the user's hand.
  if (rotating) {
    const double height = navigationEyeHeight(*model_, pitch, distance, f, 0.0);
    const double needed = std::max(kEyeClearanceM + c - height, 0.0);
    if (dt > 0.0) {
      // The exponential form makes the easing independent of call rate. A step of 1/60 s closes
      // about 10 percent of the gap.
      lift = g + (needed - g) * (1.0 - std::exp(-dt / 0.16));
    }
    if (std::abs(needed - lift) <= epsilon) {
      lift = needed;
    }
    moving = std::abs(needed - lift) > epsilon;
  } else {
    // What the decaying lift loses is handed to the offset, so the transfer alone does not change
    // the eye height. A lift of 100 becomes about 90.1 after 1/60 s, with 9.9 moved across.
    double lift1 = g * std::exp(-dt / 0.16);
    double moved = g - lift1;
    if (std::abs(lift1) <= epsilon) {
      moved = g;
      lift1 = 0.0;
    }
    const double start = f + moved;
    double eased = start + (target - start) * (1.0 - std::exp(-dt / 0.22));
    // Exponential easing never quite arrives, so a small remainder is snapped to the target;
    // otherwise following would not end.
    if (std::abs(target - eased) <= epsilon) {
      eased = target;
    }
    offset = eased;
    lift = lift1;
    moving = std::abs(target - eased) > epsilon || std::abs(lift1) > epsilon;
  }
  // Easing only above the floor: whatever the step, the eye ends at least the clearance above
  // the terrain under it. The deficit goes into the lift, which raises the eye alone.
  for (int pass = 0; pass < 4; ++pass) {
    const GeoWgs84Ellipsoid::EcefPositionD moved = GeoWgs84Ellipsoid::orbitCameraEyeEcefD(
        model_->centerLon(), model_->centerLat(), model_->viewGlobeYawDeg(), pitch, distance, offset, lift);
    double lon = 0.0;
    double lat = 0.0;
    double height = 0.0;
    if (!GeoWgs84Ellipsoid::ecefToGeodetic(moved, &lon, &lat, &height)) {
      break;
    }
    // The first pass reuses the floor already computed. Later passes look it up again, because
    // lifting can move the eye over different ground.
    const double floor = pass == 0 ? c : followFloorAt(lon, lat, k, false);
    const double deficit = floor + kEyeClearanceM - height;
    if (!(deficit > 0.0)) {
      break;
    }
    // The extra millimetre keeps rounding from leaving a tiny deficit that would cost another
    // pass.
    lift += deficit + 1e-3;
    moving = true;
  }
  model_->setViewGlobeTerrainHeightOffsetsM(offset, lift);
  following_ = moving;
  // Without this, the idle time until the next motion would count as its first step.
  if (!following_) {
    followTimerValid_ = false;
  }
}

}  // namespace velto::map
