/*
 * Projects geodetic positions to overlay pixels for one camera snapshot, and remembers sampled
 * terrain heights between frames. The snapshot copies the matrix, render origin and eye once, so
 * the projections and the culling planes agree with each other even if the camera moves on. The
 * matrix works on positions relative to the render origin, while the eye is absolute. The height
 * cache is independent of the snapshot: its frame counter, advanced by beginFrame, decides when
 * failed samples are tried again.
 */
#include <velto/map/geo_angles.h>
#include <velto/map/map_globe_overlay_projection.h>

#include <QVector4D>

#include <algorithm>
#include <bit>
#include <cmath>

namespace velto::map {

namespace {

// Cache keys compare bit patterns, so a lookup hits only for exactly equal degrees; nearby
// coordinates get entries of their own.
std::uint64_t overlayCoordinateBits(double degrees) {
  // −0.0 and +0.0 name the same place.
  return std::bit_cast<std::uint64_t>(degrees == 0.0 ? 0.0 : degrees);
}

std::array<double, 4> overlayMatrixRow(const QMatrix4x4& m, int row) {
  return {double(m(row, 0)), double(m(row, 1)), double(m(row, 2)), double(m(row, 3))};
}

}  // namespace

MapGlobeOverlayView MapGlobeOverlayView::fromCamera(const MapGlobeCamera& camera, double exaggeration,
                                                    double groundOffsetM) {
  MapGlobeOverlayView view;
  view.viewport = QSize(std::max(camera.viewportSize.width(), 1), std::max(camera.viewportSize.height(), 1));
  MapGlobeCameraBasis basis;
  view.viewProjection = camera.viewProjectionMatrix(&basis);
  view.renderOrigin = camera.renderOriginEcef();
  // The basis eye is relative to the render origin; adding the two in double gives an absolute
  // ECEF eye.
  view.eye = {view.renderOrigin.x + double(basis.eye.x()), view.renderOrigin.y + double(basis.eye.y()),
              view.renderOrigin.z + double(basis.eye.z())};
  // NaN, infinity, zero and negatives fall back to 1 here and to 0 for the offset.
  view.verticalExaggeration = std::isfinite(exaggeration) && exaggeration > 0.0 ? exaggeration : 1.0;
  view.groundOffsetM = std::isfinite(groundOffsetM) && groundOffsetM > 0.0 ? groundOffsetM : 0.0;
  return view;
}

bool MapGlobeOverlayView::project(double longitude, double latitude, double heightM, QPointF* point,
                                  double* distanceM) const {
  if (!std::isfinite(longitude) || !std::isfinite(latitude) || !std::isfinite(heightM)) {
    return false;
  }
  // Items on the far side of the globe vanish here: the overlay has no depth test.
  const double lambda = longitude * kDegToRad;
  const double phi = latitude * kDegToRad;
  const double nx = std::cos(phi) * std::cos(lambda);
  const double ny = std::cos(phi) * std::sin(lambda);
  const double nz = std::sin(phi);
  const GeoWgs84Ellipsoid::EcefPositionD foot = GeoWgs84Ellipsoid::geodeticToEcefD(longitude, latitude, 0.0);
  // The dot product is the eye's height above the tangent plane at the foot. The test ignores
  // heightM, so a tall point whose foot is past the horizon is hidden too.
  if (nx * (eye.x - foot.x) + ny * (eye.y - foot.y) + nz * (eye.z - foot.z) < 0.0) {
    return false;
  }
  // The height runs along the ellipsoid's normal: one conversion serves the foot and the point.
  const GeoWgs84Ellipsoid::EcefPositionD p{foot.x + heightM * nx, foot.y + heightM * ny,
                                           foot.z + heightM * nz};
  // Subtract in double before narrowing: a float at Earth-radius size resolves only about half a
  // metre.
  const QVector4D relative(float(p.x - renderOrigin.x), float(p.y - renderOrigin.y),
                           float(p.z - renderOrigin.z), 1.0f);
  const QVector4D clip = viewProjection * relative;
  // Written as a negated comparison so that NaN is rejected along with points behind the camera.
  if (!(clip.w() > 1e-6f)) {
    return false;
  }
  const double ndcX = double(clip.x()) / double(clip.w());
  const double ndcY = double(clip.y()) / double(clip.w());
  // Points moderately off screen still succeed: ndcX 1.5 in an 800 pixel wide viewport gives x =
  // 1000.
  if (!(std::abs(ndcX) < 10000.0) || !(std::abs(ndcY) < 10000.0)) {
    return false;
  }
  if (point != nullptr) {
    *point = QPointF((ndcX + 1.0) * viewport.width() * 0.5, (1.0 - ndcY) * viewport.height() * 0.5);
  }
  if (distanceM != nullptr) {
    *distanceM = std::sqrt((p.x - eye.x) * (p.x - eye.x) + (p.y - eye.y) * (p.y - eye.y) +
                           (p.z - eye.z) * (p.z - eye.z));
  }
  return true;
}

bool MapGlobeOverlayView::projectElevated(double longitude, double latitude, double elevationM,
                                          QPointF* point, double* distanceM) const {
  if (!std::isfinite(elevationM)) {
    return false;
  }
  // Only the elevation is exaggerated, not the lift: 100 m at factor 2 with offset 5 gives 205 m,
  // and with offset 0 gives 202 m.
  return project(longitude, latitude, elevationM * verticalExaggeration + std::max(2.0, groundOffsetM), point,
                 distanceM);
}

MapGlobeOverlayPlanes MapGlobeOverlayView::frustumPlanes() const {
  const std::array<double, 4> x = overlayMatrixRow(viewProjection, 0);
  const std::array<double, 4> y = overlayMatrixRow(viewProjection, 1);
  const std::array<double, 4> w = overlayMatrixRow(viewProjection, 3);
  // A margin of p pixels is 2p/width in NDC, so 50 pixels on a width of 1000 would give 1.1.
  const double kx = 1.0 + 2.0 * kFrustumWideningPx / std::max(viewport.width(), 1);
  const double ky = 1.0 + 2.0 * kFrustumWideningPx / std::max(viewport.height(), 1);
  MapGlobeOverlayPlanes planes{};
  for (int i = 0; i < 4; ++i) {
    // Left, right, bottom and top, in that order; a point is inside where the plane value is not
    // negative. The normals are not unit length, so the values are not metres.
    planes[0][i] = kx * w[i] + x[i];
    planes[1][i] = kx * w[i] - x[i];
    planes[2][i] = ky * w[i] + y[i];
    planes[3][i] = ky * w[i] - y[i];
  }
  for (std::array<double, 4>& plane : planes) {
    // Moves the planes from origin-relative to absolute ECEF: n·(p − o) + d equals n·p + (d −
    // n·o).
    plane[3] -= plane[0] * renderOrigin.x + plane[1] * renderOrigin.y + plane[2] * renderOrigin.z;
  }
  return planes;
}

void MapGlobeTerrainHeightCache::beginFrame(std::uint64_t terrainRevision, double verticalExaggeration) {
  ++frame_;
  if (!initialised_ || terrainRevision != revision_ || verticalExaggeration != exaggeration_) {
    clear();
    initialised_ = true;
    revision_ = terrainRevision;
    exaggeration_ = verticalExaggeration;
  }
}

// Keeps the frame counter and statistics; the next beginFrame clears again and adopts its
// arguments.
void MapGlobeTerrainHeightCache::clear() {
  entries_.clear();
  order_.clear();
  initialised_ = false;
}

// Returns 0.0 when no height is available, which callers cannot tell from a real height of zero.
double MapGlobeTerrainHeightCache::height(double longitude, double latitude, const Sampler& sampler) {
  const Key key{overlayCoordinateBits(longitude), overlayCoordinateBits(latitude)};
  auto found = entries_.find(key);
  if (found != entries_.end()) {
    if (found->valid) {
      ++counters_.hits;
      return found->heightM;
    }
    // With a retry span of 5, a failure in frame 10 is reused through frame 14 and sampled again
    // in frame 15.
    if (frame_ < found->retryFrame) {
      ++counters_.unavailableReuses;
      return 0.0;
    }
  }
  ++counters_.samples;
  // The iterator found is held across this call, so a sampler must not modify this cache.
  const std::optional<double> sampled = sampler ? sampler(longitude, latitude) : std::nullopt;
  const bool valid = sampled.has_value() && std::isfinite(*sampled);
  const Entry entry{valid ? *sampled : 0.0, frame_ + kRetryFrames, valid};
  // Overwriting in place leaves order_ alone, so each key stays queued once.
  if (found != entries_.end()) {
    *found = entry;
    return entry.heightM;
  }
  // Evicts the oldest inserted key, not the least recently used; hits do not move a key back.
  if (entries_.size() >= kCapacity && !order_.empty()) {
    entries_.remove(order_.front());
    order_.pop_front();
    ++counters_.evictions;
  }
  entries_.insert(key, entry);
  order_.push_back(key);
  return entry.heightM;
}

}  // namespace velto::map
