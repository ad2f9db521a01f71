/*
 * Turns points of the supported EPSG codes into WGS84 degrees and describes those codes. The two
 * Kentucky codes share one inverse Lambert projection that works in metres; geographic codes pass
 * through after a range check. Both switches have to list the same codes, or a system would be
 * described but not converted.
 */
#include "epanet_coordinate_reference_transform.h"

#include <GeographicLib/LambertConformalConic.hpp>

#include <cmath>

namespace velto::simulation {

namespace {

constexpr double kUsSurveyFoot = 1200.0 / 3937.0;
constexpr double kFalseEasting = 1500000.0;
constexpr double kFalseNorthingMeters = 1000000.0;
// In metres, since feet are converted before the offset is removed: 3280833.333 US survey feet *
// 1200 / 3937 = 999999.9998984.
constexpr double kFalseNorthingFeet = 999999.9998983998;
constexpr double kCentralMeridian = -85.75;
constexpr double kOriginLatitude = 36.3333333333333;

// NAD83 / Kentucky Single Zone on GRS80; the parallels as the EPSG definition rounds them.
const GeographicLib::LambertConformalConic& kentuckySingleZoneProjection() {
  // Built once, on the first call, and shared by later calls.
  static const GeographicLib::LambertConformalConic projection(6378137.0, 1.0 / 298.257222101,
                                                               37.0833333333333, 38.6666666666667, 1.0);
  return projection;
}

bool validGeographic(double longitude, double latitude) {
  return std::isfinite(longitude) && std::isfinite(latitude) && longitude >= -180.0 && longitude <= 180.0 &&
         latitude >= -90.0 && latitude <= 90.0;
}

bool reverseKentuckySingleZone(double easting, double northing, double falseEasting, double falseNorthing,
                               velto::model::CoordinateWGS84& out) {
  const auto& projection = kentuckySingleZoneProjection();
  double x0 = 0.0;
  double y0 = 0.0;
  double gamma = 0.0;
  double k = 0.0;
  // GeographicLib counts y from its own origin latitude between the parallels, not from
  // kOriginLatitude. Projecting the zone's origin gives the shift: easting 1500000 and northing
  // 1000000 become exactly (x0, y0) and reverse to -85.75, 36.3333.
  projection.Forward(kCentralMeridian, kOriginLatitude, kCentralMeridian, x0, y0, gamma, k);
  const double x = easting + (x0 - falseEasting);
  const double y = northing + (y0 - falseNorthing);
  double latitude = 0.0;
  double longitude = 0.0;
  projection.Reverse(kCentralMeridian, x, y, latitude, longitude, gamma, k);
  // Checked before out is written, so a failed point leaves it untouched.
  if (!validGeographic(longitude, latitude)) {
    return false;
  }
  out.longitude_deg = longitude;
  out.latitude_deg = latitude;
  return true;
}

}  // namespace

bool epanetCoordinateReferenceDefinition(qint32 epsgCode, EpanetCoordinateReferenceDefinition& definition) {
  definition = EpanetCoordinateReferenceDefinition{};
  definition.epsgCode = epsgCode;
  switch (epsgCode) {
    // The geographic codes keep the unit Degrees that the reset above gave.
    case 4326:
      definition.name = "WGS 84";
      return true;
    case 4269:
      definition.name = "NAD83";
      definition.nad83 = true;
      return true;
    case 3088:
      definition.name = "NAD83 / Kentucky Single Zone";
      definition.unit = EpanetCoordinateReferenceUnit::Meters;
      definition.nad83 = true;
      return true;
    case 3089:
      definition.name = "NAD83 / Kentucky Single Zone (ftUS)";
      definition.unit = EpanetCoordinateReferenceUnit::UsSurveyFeet;
      definition.nad83 = true;
      return true;
    default:
      return false;
  }
}

bool transformEpanetEpsgToWgs84(qint32 epsgCode, double x, double y, velto::model::CoordinateWGS84& out) {
  if (!std::isfinite(x) || !std::isfinite(y)) {
    return false;
  }
  switch (epsgCode) {
    case 3088:
      return reverseKentuckySingleZone(x, y, kFalseEasting, kFalseNorthingMeters, out);
    case 3089:
      return reverseKentuckySingleZone(x * kUsSurveyFoot, y * kUsSurveyFoot, kFalseEasting,
                                       kFalseNorthingFeet, out);
    case 4269:
    case 4326:
      // x has to be the longitude. The range check cannot tell swapped axes: (38, -85) passes as
      // 38 east, 85 south.
      if (!validGeographic(x, y)) {
        return false;
      }
      out.longitude_deg = x;
      out.latitude_deg = y;
      return true;
    default:
      return false;
  }
}

}  // namespace velto::simulation
