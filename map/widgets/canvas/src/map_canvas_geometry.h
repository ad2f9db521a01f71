#pragma once

// Screen arithmetic shared by the canvas collections: projecting a coordinate for the canvas
// widget's current size (NaN when the projection cannot show it), nearest points on segments, the
// geographic box that keeps flat-map hit tests from projecting every item, and degree shifts that
// stay inside the Web Mercator world.

#include <velto/map/geo_web_mercator.h>
#include <velto/map/map_canvas_projection.h>

#include <QHash>
#include <QPointF>
#include <QSize>
#include <QUuid>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace velto::map::canvas_geometry {

inline QPointF offScreenPoint() {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  return {nan, nan};
}

inline bool usable(const QPointF& point) {
  return std::isfinite(point.x()) && std::isfinite(point.y());
}

inline QSize viewportSize(const QWidget* widget) {
  return widget != nullptr ? widget->size() : QSize();
}

inline QPointF screenPoint(const MapCanvasProjection* projection, const QWidget* widget,
                           const model::CoordinateWGS84& coordinate, double wrapReferenceLongitude) {
  if (projection == nullptr || widget == nullptr) {
    return offScreenPoint();
  }
  const auto point = projection->screenFromCoordinate(coordinate, widget->size(), wrapReferenceLongitude);
  return point ? *point : offScreenPoint();
}

inline std::optional<model::CoordinateWGS84> coordinateAt(const MapCanvasProjection* projection,
                                                          const QWidget* widget, const QPointF& point) {
  // A pointer position that is not a number has no coordinate (the flat map would round it).
  if (projection == nullptr || widget == nullptr || !usable(point)) {
    return std::nullopt;
  }
  return projection->coordinateFromScreen(point, widget->size());
}

inline double squaredDistance(const QPointF& a, const QPointF& b) {
  const double dx = a.x() - b.x();
  const double dy = a.y() - b.y();
  return dx * dx + dy * dy;
}

struct SegmentNearest {
  double t = 0.0;
  QPointF point;
  double squaredDistance = 0.0;
};

// The point of segment a-b nearest p; a zero-length segment answers with a.
inline SegmentNearest nearestOnSegment(const QPointF& p, const QPointF& a, const QPointF& b) {
  const double ex = b.x() - a.x();
  const double ey = b.y() - a.y();
  const double length2 = ex * ex + ey * ey;
  SegmentNearest nearest;
  if (length2 > 0.0) {
    nearest.t = std::clamp(((p.x() - a.x()) * ex + (p.y() - a.y()) * ey) / length2, 0.0, 1.0);
  }
  nearest.point = QPointF(a.x() + nearest.t * ex, a.y() + nearest.t * ey);
  nearest.squaredDistance = squaredDistance(p, nearest.point);
  return nearest;
}

inline double clampLatitude(double latitude) {
  return std::clamp(latitude, -GeoWebMercator::kLatitudeLimitDeg, GeoWebMercator::kLatitudeLimitDeg);
}

// A move by degree deltas: the latitude stays on the map, the longitude wraps, the altitude stays.
inline model::CoordinateWGS84 shifted(model::CoordinateWGS84 coordinate, double deltaLongitude,
                                      double deltaLatitude) {
  coordinate.latitude_deg = clampLatitude(coordinate.latitude_deg + deltaLatitude);
  coordinate.longitude_deg = GeoWebMercator::normalizeLongitude(coordinate.longitude_deg + deltaLongitude);
  return coordinate;
}

// The point at fraction t from a to b, crossing the antimeridian the short way; no altitude.
inline model::CoordinateWGS84 interpolated(const model::CoordinateWGS84& a, const model::CoordinateWGS84& b,
                                           double t) {
  const double dLon = GeoWebMercator::normalizeLongitude(b.longitude_deg - a.longitude_deg);
  return {GeoWebMercator::normalizeLongitude(a.longitude_deg + dLon * t),
          a.latitude_deg + (b.latitude_deg - a.latitude_deg) * t, std::nullopt};
}

// A latitude range and a longitude window (centre and half span; a half span of 180 or more lets
// every longitude in) around a screen point.
struct GeoBox {
  double minLatitude = -90.0;
  double maxLatitude = 90.0;
  double centreLongitude = 0.0;
  double halfSpan = 180.0;

  bool allLongitudes() const { return halfSpan >= 180.0; }
  bool containsLatitude(double latitude) const { return !(latitude < minLatitude || latitude > maxLatitude); }
  bool containsLongitude(double longitude) const {
    return allLongitudes() ||
           std::abs(GeoWebMercator::normalizeLongitude(longitude - centreLongitude)) <= halfSpan;
  }
};

// The whole world unless the projection is the flat map and both corners of the square of
// half size h around the point convert.
inline GeoBox geoBoxAround(const MapCanvasProjection* projection, const QWidget* widget, const QPointF& point,
                           double halfSize) {
  GeoBox box;
  if (projection == nullptr || widget == nullptr || !projection->supportsMercatorHitBox()) {
    return box;
  }
  const QSize size = widget->size();
  const auto first = projection->coordinateFromScreen(
      QPointF(std::floor(point.x() - halfSize), std::floor(point.y() - halfSize)), size);
  const auto second = projection->coordinateFromScreen(
      QPointF(std::ceil(point.x() + halfSize), std::ceil(point.y() + halfSize)), size);
  if (!first || !second) {
    return box;
  }
  box.minLatitude = std::min(first->latitude_deg, second->latitude_deg);
  box.maxLatitude = std::max(first->latitude_deg, second->latitude_deg);
  const double span = GeoWebMercator::normalizeLongitude(second->longitude_deg - first->longitude_deg);
  if (span > 0.0) {
    box.halfSpan = span * 0.5;
    box.centreLongitude = GeoWebMercator::normalizeLongitude(first->longitude_deg + span * 0.5);
  }
  return box;
}

// A collection's UUID index rebuilt in list order, so that of two items with one UUID the later
// one is named.
template <typename List, typename UuidOf>
QHash<QUuid, int> uuidIndex(const List& items, UuidOf uuidOf) {
  QHash<QUuid, int> index;
  index.reserve(items.size());
  for (int i = 0; i < items.size(); ++i) {
    index.insert(uuidOf(items[i]), i);
  }
  return index;
}

}  // namespace velto::map::canvas_geometry
