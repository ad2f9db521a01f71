#pragma once

// Web Mercator arithmetic of the 2D map and of tile addressing: 256-pixel tiles, n = 2^z tiles
// per axis at zoom z (0 to 30), world pixels, wrap-around of longitudes and tile columns, ground
// resolution. Stateless and re-entrant; out-of-range latitudes are clamped where a function says
// so and otherwise pass through.

#include <velto/map/geo_angles.h>
#include <velto/model/coordinate_wgs84.h>

#include <QPointF>

namespace velto::map {

class GeoWebMercator {
public:
  static constexpr double kLatitudeLimitDeg = 85.05112878;
  static constexpr int kTileSizePx = 256;
  static constexpr double kEquatorialCircumferenceM = 40075016.68557849;
  static constexpr double kDegToRad = ::velto::map::kDegToRad;
  static constexpr double kRadToDeg = ::velto::map::kRadToDeg;

  // A longitude in [-180, 180): 180 becomes -180; NaN stays NaN.
  static double normalizeLongitude(double lon);
  // A tile column in 0 .. n-1.
  static int wrapTileX(int x, int z);
  // The copy of column x, shifted by whole worlds, nearest to the reference column (halves away
  // from zero).
  static double nearestWrappedTileX(double x, double reference, int z);
  // The same in world pixels.
  static double nearestWrappedWorldPixelX(double x, double reference, int z);
  // 2^(a - b).
  static double zoomScale(int a, int b);
  // Ground metres per pixel at a latitude (clamped to the limit).
  static double metersPerPixel(double lat, int z);
  // East-west ground width of a zoom-z tile at a latitude in radians; 0 past the poles, no
  // clamping.
  static double tileWidthM(double latitudeRad, int z);
  // Ground spacing of a terrain grid of `segments` cells across a tile of row y: the larger of
  // the row's north-south extent (on the equatorial sphere) and its east-west width at the
  // latitude (degrees), divided by the cells.
  static double terrainGridSpacingM(int y, int z, double latitudeDeg, double segments);
  static double lonToTileX(double lon, int z);  // no clamping, no wrapping
  static double latToTileY(double lat, int z);  // latitude clamped to the limit
  static double tileXToLon(double x, int z);    // no wrapping
  static double tileYToLat(double y, int z);    // no clamping
  static QPointF lonLatToWorldPixel(double lon, double lat, int z);
  // Longitude normalised, no altitude.
  static model::CoordinateWGS84 worldPixelToLonLat(double x, double y, int z);
};

}  // namespace velto::map
