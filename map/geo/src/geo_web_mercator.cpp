/*
 * Converts between longitude/latitude, fractional tile coordinates and world pixels of the Web
 * Mercator square, and derives ground sizes from them. At zoom z the world is 2^z tiles wide; x
 * grows eastward from 180 degrees west and y southward. Latitudes are clamped before projection,
 * while longitudes are wrapped only when converting back from world pixels.
 */
#include <velto/map/geo_web_mercator.h>
#include <velto/map/geo_wgs84_ellipsoid.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace velto::map {

namespace {

double tilesPerAxis(int z) {
  return std::ldexp(1.0, z);
}

double clampLatitude(double lat) {
  return std::clamp(lat, -GeoWebMercator::kLatitudeLimitDeg, GeoWebMercator::kLatitudeLimitDeg);
}

// The copy of t shifted by whole worlds of n units that lies nearest to r.
double nearestWrapped(double t, double r, double n) {
  // With t = 0.5, r = 7.8 and n = 8, round(7.3 / 8) = 1 gives 8.5, the copy just 0.7 away.
  return t + n * std::round((r - t) / n);
}

}  // namespace

double GeoWebMercator::normalizeLongitude(double lon) {
  // fmod keeps the sign of its dividend, hence the correction below: -190 gives -10, then 350, and
  // returns 170. The result lies in [-180, 180), so 180 becomes -180.
  double remainder = std::fmod(lon + 180.0, 360.0);
  if (remainder < 0.0) {
    remainder += 360.0;
  }
  return remainder - 180.0;
}

int GeoWebMercator::wrapTileX(int x, int z) {
  // z must not be negative. At z = 2, x = -1 wraps to 3.
  const qint64 n = qint64(1) << z;
  qint64 remainder = qint64(x) % n;
  if (remainder < 0) {
    remainder += n;
  }
  return int(remainder);
}

double GeoWebMercator::nearestWrappedTileX(double x, double reference, int z) {
  return nearestWrapped(x, reference, tilesPerAxis(z));
}

double GeoWebMercator::nearestWrappedWorldPixelX(double x, double reference, int z) {
  return nearestWrapped(x / kTileSizePx, reference / kTileSizePx, tilesPerAxis(z)) * kTileSizePx;
}

double GeoWebMercator::zoomScale(int a, int b) {
  return std::ldexp(1.0, a - b);
}

double GeoWebMercator::metersPerPixel(double lat, int z) {
  return std::cos(clampLatitude(lat) * kDegToRad) * kEquatorialCircumferenceM /
         (tilesPerAxis(z) * kTileSizePx);
}

double GeoWebMercator::tileWidthM(double latitudeRad, int z) {
  // The lower bound of 0 covers latitudes past a pole, where the cosine turns negative.
  return std::max(std::cos(latitudeRad), 0.0) * kEquatorialCircumferenceM / tilesPerAxis(z);
}

double GeoWebMercator::terrainGridSpacingM(int y, int z, double latitudeDeg, double segments) {
  const double northSouth =
      std::abs(tileYToLat(y, z) - tileYToLat(y + 1, z)) * kDegToRad * GeoWgs84Ellipsoid::kEquatorialRadiusM;
  // The longer side of the tile sets the spacing.
  return std::max(northSouth, tileWidthM(latitudeDeg * kDegToRad, z)) / segments;
}

double GeoWebMercator::lonToTileX(double lon, int z) {
  return (lon + 180.0) / 360.0 * tilesPerAxis(z);
}

double GeoWebMercator::latToTileY(double lat, int z) {
  // Without the clamp the logarithm below would grow without bound towards the poles.
  const double phi = clampLatitude(lat) * kDegToRad;
  return 0.5 * (1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / std::numbers::pi) * tilesPerAxis(z);
}

double GeoWebMercator::tileXToLon(double x, int z) {
  return x / tilesPerAxis(z) * 360.0 - 180.0;
}

double GeoWebMercator::tileYToLat(double y, int z) {
  return std::atan(std::sinh(std::numbers::pi - 2.0 * std::numbers::pi * y / tilesPerAxis(z))) * kRadToDeg;
}

QPointF GeoWebMercator::lonLatToWorldPixel(double lon, double lat, int z) {
  return {(lon + 180.0) / 360.0 * tilesPerAxis(z) * kTileSizePx, latToTileY(lat, z) * kTileSizePx};
}

model::CoordinateWGS84 GeoWebMercator::worldPixelToLonLat(double x, double y, int z) {
  const double n = tilesPerAxis(z);
  model::CoordinateWGS84 coordinate;
  coordinate.latitude_deg =
      std::atan(std::sinh(std::numbers::pi - (y / kTileSizePx) * 2.0 * std::numbers::pi / n)) * kRadToDeg;
  coordinate.longitude_deg = normalizeLongitude((x / kTileSizePx) / n * 360.0 - 180.0);
  return coordinate;
}

}  // namespace velto::map
