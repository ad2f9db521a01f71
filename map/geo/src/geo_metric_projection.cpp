/*
 * Projects WGS84 coordinates to UTM and to metre offsets from a stored origin, and measures
 * distance and azimuth along the geodesic. Setting the origin projects it once and keeps its
 * easting, northing, zone and hemisphere, which the local conversions then reuse. Those
 * conversions throw until an origin is set; the plain UTM and geodesic functions need none.
 * Coordinates that GeographicLib rejects surface as its exceptions.
 */
#include <velto/map/geo_metric_projection.h>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/UTMUPS.hpp>

#include <stdexcept>

namespace velto::map {

namespace {

using GeographicLib::UTMUPS;

// setZone is either a fixed zone number or UTMUPS::STANDARD, which lets GeographicLib pick the
// zone from the position.
CoordinateUTM forward(const model::CoordinateWGS84& coordinate, int setZone) {
  CoordinateUTM utm;
  UTMUPS::Forward(coordinate.latitude_deg, coordinate.longitude_deg, utm.zone, utm.northernHemisphere,
                  utm.easting, utm.northing, setZone, false);
  return utm;
}

model::CoordinateWGS84 reverse(int zone, bool northern, double easting, double northing) {
  model::CoordinateWGS84 coordinate;
  UTMUPS::Reverse(zone, northern, easting, northing, coordinate.latitude_deg, coordinate.longitude_deg,
                  false);
  return coordinate;
}

}  // namespace

GeoMetricProjection::GeoMetricProjection(QObject* parent) : QObject(parent) {}

void GeoMetricProjection::setOrigin(const model::CoordinateWGS84& origin) {
  // Projecting before any member is written keeps the previous origin whole when the projection
  // throws.
  const CoordinateUTM utm = forward(origin, UTMUPS::STANDARD);
  origin_ = origin;
  originEasting_ = utm.easting;
  originNorthing_ = utm.northing;
  originZone_ = utm.zone;
  originNorthern_ = utm.northernHemisphere;
  hasOrigin_ = true;
  emit originChanged();
}

CoordinateUTM GeoMetricProjection::originUtm() const {
  return {originEasting_, originNorthing_, originZone_, originNorthern_};
}

CoordinateUTM GeoMetricProjection::wgs84ToUtm(const model::CoordinateWGS84& coordinate) {
  return forward(coordinate, UTMUPS::STANDARD);
}

model::CoordinateWGS84 GeoMetricProjection::utmToWgs84(const CoordinateUTM& utm) {
  return reverse(utm.zone, utm.northernHemisphere, utm.easting, utm.northing);
}

void GeoMetricProjection::requireOrigin() const {
  if (!hasOrigin_) {
    throw std::logic_error("GeoMetricProjection origin has not been set.");
  }
}

CoordinateUTM GeoMetricProjection::wgs84ToOriginZoneUtm(const model::CoordinateWGS84& coordinate) const {
  requireOrigin();
  // Forcing the origin's zone keeps offsets continuous across zone borders: with an origin in zone
  // 31, a point at 6.1 degrees east is still projected in zone 31, not 32.
  const CoordinateUTM utm = forward(coordinate, originZone_);
  // Southern northings carry a false northing of 10,000,000 m, so a difference taken across the
  // equator would be wrong by that amount.
  if (utm.northernHemisphere != originNorthern_) {
    throw std::runtime_error("Coordinate is in a different UTM hemisphere than the local origin.");
  }
  return utm;
}

CoordinateLocal GeoMetricProjection::wgs84ToLocal(const model::CoordinateWGS84& coordinate) const {
  const CoordinateUTM utm = wgs84ToOriginZoneUtm(coordinate);
  return {utm.easting - originEasting_, utm.northing - originNorthing_};
}

model::CoordinateWGS84 GeoMetricProjection::localToWgs84(const CoordinateLocal& local) const {
  requireOrigin();
  return reverse(originZone_, originNorthern_, originEasting_ + local.east, originNorthing_ + local.north);
}

double GeoMetricProjection::distanceMeters(const model::CoordinateWGS84& a, const model::CoordinateWGS84& b) {
  double distance = 0.0;
  GeographicLib::Geodesic::WGS84().Inverse(a.latitude_deg, a.longitude_deg, b.latitude_deg, b.longitude_deg,
                                           distance);
  return distance;
}

double GeoMetricProjection::azimuthDegrees(const model::CoordinateWGS84& a, const model::CoordinateWGS84& b) {
  double distance = 0.0;
  double azimuthAtA = 0.0;
  double azimuthAtB = 0.0;
  GeographicLib::Geodesic::WGS84().Inverse(a.latitude_deg, a.longitude_deg, b.latitude_deg, b.longitude_deg,
                                           distance, azimuthAtA, azimuthAtB);
  // Clockwise from north at a: about 90 for a point just to the east, -90 to the west.
  return azimuthAtA;
}

}  // namespace velto::map
