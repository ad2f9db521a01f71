#include <velto/map/geo_metric_projection.h>

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

using velto::map::CoordinateLocal;
using velto::map::CoordinateUTM;
using velto::map::GeoMetricProjection;
using velto::model::CoordinateWGS84;

CoordinateWGS84 at(double lon, double lat) {
  CoordinateWGS84 c;
  c.longitude_deg = lon;
  c.latitude_deg = lat;
  return c;
}

// Reference lengths on WGS84: one degree of the equator is a * pi / 180; the quarter meridian
// is 10001965.7293 m; the half meridian through a pole 20003931.4586 m.
TEST(GeoMetricProjectionTest, GeodesicDistancesOfKnownLengths) {
  EXPECT_NEAR(GeoMetricProjection::distanceMeters(at(0, 0), at(1, 0)), 111319.49079327357, 1e-6);
  EXPECT_NEAR(GeoMetricProjection::distanceMeters(at(0, 0), at(0, 90)), 10001965.7293, 1e-3);
  EXPECT_NEAR(GeoMetricProjection::distanceMeters(at(0, 0), at(180, 0)), 20003931.4586, 1e-3);
  // The documented library example, JFK to LHR.
  EXPECT_NEAR(GeoMetricProjection::distanceMeters(at(-73.8, 40.6), at(-0.5, 51.6)), 5551759.4, 0.5);
  EXPECT_DOUBLE_EQ(GeoMetricProjection::distanceMeters(at(8.5, 47.3), at(8.5, 47.3)), 0.0);
  CoordinateWGS84 high = at(1, 0);
  high.altitude_m = 5000.0;
  EXPECT_DOUBLE_EQ(GeoMetricProjection::distanceMeters(at(0, 0), high),
                   GeoMetricProjection::distanceMeters(at(0, 0), at(1, 0)));
}

TEST(GeoMetricProjectionTest, AzimuthsClockwiseFromNorth) {
  EXPECT_NEAR(GeoMetricProjection::azimuthDegrees(at(0, 0), at(0, 1)), 0.0, 1e-9);
  EXPECT_NEAR(GeoMetricProjection::azimuthDegrees(at(0, 0), at(1, 0)), 90.0, 1e-9);
  EXPECT_NEAR(GeoMetricProjection::azimuthDegrees(at(0, 0), at(-1, 0)), -90.0, 1e-9);
  EXPECT_NEAR(std::abs(GeoMetricProjection::azimuthDegrees(at(0, 1), at(0, 0))), 180.0, 1e-9);
}

TEST(GeoMetricProjectionTest, UtmOfPointsOnACentralMeridian) {
  // On a central meridian the easting is the false easting and the northing k0 times the
  // meridian arc (4984944.378 m to 45 degrees).
  const CoordinateUTM north = GeoMetricProjection::wgs84ToUtm(at(3, 45));
  EXPECT_EQ(north.zone, 31);
  EXPECT_TRUE(north.northernHemisphere);
  EXPECT_NEAR(north.easting, 500000.0, 1e-6);
  EXPECT_NEAR(north.northing, 0.9996 * 4984944.378, 1e-2);
  const CoordinateUTM south = GeoMetricProjection::wgs84ToUtm(at(3, -45));
  EXPECT_FALSE(south.northernHemisphere);
  EXPECT_NEAR(south.northing, 10000000.0 - 0.9996 * 4984944.378, 1e-2);
  const CoordinateWGS84 back = GeoMetricProjection::utmToWgs84(north);
  EXPECT_NEAR(back.longitude_deg, 3.0, 1e-9);
  EXPECT_NEAR(back.latitude_deg, 45.0, 1e-9);
  EXPECT_EQ(GeoMetricProjection::wgs84ToUtm(at(0, 89)).zone, 0);  // UPS near the pole
  const CoordinateUTM defaults;
  EXPECT_EQ(defaults.zone, 0);
  EXPECT_TRUE(defaults.northernHemisphere);
}

TEST(GeoMetricProjectionTest, LocalFrameAroundTheOrigin) {
  GeoMetricProjection projection;
  QSignalSpy changed(&projection, &GeoMetricProjection::originChanged);
  EXPECT_THROW(projection.wgs84ToLocal(at(3, 45)), std::logic_error);
  EXPECT_THROW(projection.localToWgs84({}), std::logic_error);
  EXPECT_THROW(projection.wgs84ToOriginZoneUtm(at(3, 45)), std::logic_error);

  CoordinateWGS84 origin = at(3, 45);
  origin.altitude_m = 12.0;
  projection.setOrigin(origin);
  projection.setOrigin(origin);
  EXPECT_EQ(changed.count(), 2);
  EXPECT_TRUE(projection.hasOrigin());
  EXPECT_EQ(projection.originWgs84().altitude_m, 12.0);
  EXPECT_EQ(projection.originUtm().zone, 31);

  // A point one degree of longitude east lies in zone 31 still; its local east offset is its
  // scaled grid distance and round-trips exactly.
  const CoordinateLocal local = projection.wgs84ToLocal(at(3.01, 45.01));
  EXPECT_GT(local.east, 700.0);
  EXPECT_LT(local.east, 800.0);
  EXPECT_GT(local.north, 1100.0);
  const CoordinateWGS84 back = projection.localToWgs84(local);
  EXPECT_NEAR(back.longitude_deg, 3.01, 1e-9);
  EXPECT_NEAR(back.latitude_deg, 45.01, 1e-9);
  // Forced to the origin's zone even across the zone border at 6 degrees.
  EXPECT_EQ(projection.wgs84ToOriginZoneUtm(at(6.5, 45)).zone, 31);
}

TEST(GeoMetricProjectionTest, RefusesThePointsOfTheOtherHemisphere) {
  GeoMetricProjection projection;
  projection.setOrigin(at(3, 0.001));
  EXPECT_THROW(projection.wgs84ToLocal(at(3, -0.001)), std::runtime_error);
  EXPECT_THROW(projection.wgs84ToOriginZoneUtm(at(3, -0.001)), std::runtime_error);
}

}  // namespace
