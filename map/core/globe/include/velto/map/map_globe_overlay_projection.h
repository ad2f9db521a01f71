#pragma once

// How the host's flat overlay (icons, markers, selections drawn over the globe) finds its screen
// positions: a snapshot of one frame's globe camera that projects geodetic positions on the terrain
// as drawn or at an altitude, the frustum the overlay uses to skip anchors far outside the view,
// and a cache of terrain heights so that each coordinate is sampled once per terrain state. Plain
// values, GUI thread only.

#include <velto/map/geo_wgs84_ellipsoid.h>
#include <velto/map/map_globe_camera.h>

#include <QHash>
#include <QMatrix4x4>
#include <QPointF>
#include <QSize>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <utility>

namespace velto::map {

// The side planes of the overlay's frustum: left, right, bottom, top, each (a, b, c, d) with
// a·x + b·y + c·z + d ≥ 0 inside, in absolute earth-centred metres, not normalised.
using MapGlobeOverlayPlanes = std::array<std::array<double, 4>, 4>;

struct MapGlobeOverlayView {
  // The frustum passes this many logical pixels outside the viewport on every side.
  static constexpr double kFrustumWideningPx = 504.0;

  QMatrix4x4 viewProjection;  // relative to the render origin
  GeoWgs84Ellipsoid::EcefPositionD renderOrigin;
  GeoWgs84Ellipsoid::EcefPositionD eye;  // absolute
  QSize viewport{1, 1};
  double verticalExaggeration = 1.0;  // finite and above 0
  double groundOffsetM = 0.0;         // finite and at least 0

  // The camera of a frame: its viewport, matrix and eye for the camera's own render origin.
  // Exaggeration and offset count only when finite and above 0 (else 1 and 0).
  static MapGlobeOverlayView fromCamera(const MapGlobeCamera& camera, double exaggeration,
                                        double groundOffsetM);

  // A point at a height above the ellipsoid: false when anything is not finite, when the point's
  // foot faces away from the eye (beyond the horizon), when it lies behind the camera or projects
  // absurdly far off the screen. The screen point is in logical pixels from the top left; the
  // distance is from the eye to the point in metres.
  bool project(double longitude, double latitude, double heightM, QPointF* point, double* distanceM) const;
  // A network position at an elevation: raised by the exaggeration and at least 2 m of ground
  // offset, as the network scene draws it.
  bool projectElevated(double longitude, double latitude, double elevationM, QPointF* point,
                       double* distanceM) const;
  // The four side planes widened by kFrustumWideningPx, moved to absolute coordinates.
  MapGlobeOverlayPlanes frustumPlanes() const;
  // The height allowance of the frustum: 9000 m of exaggerated relief and 1000 m above it.
  double frustumMarginM() const { return 9000.0 * verticalExaggeration + 1000.0; }
};

// Heights of the terrain as drawn at the coordinates the overlay projects, per terrain state.
// Heights found stay until the state changes; a coordinate without one is sampled again after
// kRetryFrames overlay frames. At most kCapacity coordinates are kept, the oldest leaving first.
class MapGlobeTerrainHeightCache {
public:
  static constexpr std::uint64_t kRetryFrames = 8;
  static constexpr qsizetype kCapacity = 262144;

  // The height of the drawn terrain at a coordinate (metres, exaggeration included), when known.
  using Sampler = std::function<std::optional<double>(double longitude, double latitude)>;

  struct Counters {
    std::uint64_t hits = 0;
    std::uint64_t samples = 0;
    std::uint64_t unavailableReuses = 0;
    std::uint64_t evictions = 0;
  };

  // One overlay frame: counts it and empties the cache when the terrain state differs from the
  // one it was filled under.
  void beginFrame(std::uint64_t terrainRevision, double verticalExaggeration);
  // The height at a coordinate, 0 when none is known.
  double height(double longitude, double latitude, const Sampler& sampler);
  void clear();

  qsizetype size() const { return entries_.size(); }
  std::uint64_t frame() const { return frame_; }
  const Counters& counters() const { return counters_; }

private:
  struct Entry {
    double heightM = 0.0;
    std::uint64_t retryFrame = 0;
    bool valid = false;
  };
  using Key = std::pair<std::uint64_t, std::uint64_t>;

  QHash<Key, Entry> entries_;
  std::deque<Key> order_;
  std::uint64_t frame_ = 0;
  std::uint64_t revision_ = 0;
  double exaggeration_ = 0.0;
  bool initialised_ = false;
  Counters counters_;
};

}  // namespace velto::map
