/*
 * Holds the ellipsoid's conversions to values known in closed form: axis points, a right-angled
 * frame, one degree of the equator, the quarter meridian and rays along the axes. Angles are in
 * degrees with longitude first, and lengths are in metres. The double overloads are held to
 * micrometres, while checks on QVector3D positions in metres allow for float rounding. Fallible
 * calls return false and hand results back through pointers, so each success is asserted before
 * the outputs are read.
 */
#include <velto/map/geo_wgs84_ellipsoid.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using velto::map::GeoWgs84Ellipsoid;
using Ecef = GeoWgs84Ellipsoid::EcefPositionD;

constexpr double kA = 6378137.0;
constexpr double kB = 6356752.314245179;

TEST(GeoWgs84EllipsoidTest, GeodeticToEcefOfAxisPoints) {
  const Ecef origin = GeoWgs84Ellipsoid::geodeticToEcefD(0, 0, 0);
  EXPECT_NEAR(origin.x, kA, 1e-6);
  EXPECT_NEAR(origin.y, 0, 1e-6);
  EXPECT_NEAR(origin.z, 0, 1e-6);
  // Longitude 90 turns the equatorial radius from x onto y, and the height adds to it directly
  // because the normal at the equator is radial.
  const Ecef east = GeoWgs84Ellipsoid::geodeticToEcefD(90, 0, 100);
  EXPECT_NEAR(east.y, kA + 100, 1e-6);
  const Ecef pole = GeoWgs84Ellipsoid::geodeticToEcefD(0, 90, 0);
  EXPECT_NEAR(pole.z, kB, 1e-6);
  EXPECT_NEAR(pole.x, 0, 1e-6);
  const QVector3D single = GeoWgs84Ellipsoid::geodeticToEcef(0, 0, 0);
  EXPECT_FLOAT_EQ(single.x(), float(kA));
}

TEST(GeoWgs84EllipsoidTest, EcefToGeodeticRoundTripsAndRefusesTheCentre) {
  double lon = 0;
  double lat = 0;
  double height = -1;
  ASSERT_TRUE(GeoWgs84Ellipsoid::ecefToGeodetic(Ecef{kA, 0, 0}, &lon, &lat, &height));
  EXPECT_NEAR(lon, 0, 1e-12);
  EXPECT_NEAR(lat, 0, 1e-12);
  EXPECT_NEAR(height, 0, 1e-6);
  const Ecef p = GeoWgs84Ellipsoid::geodeticToEcefD(-122.4, 37.8, 350.0);
  // A null height pointer is accepted, whereas a null longitude is refused further down.
  ASSERT_TRUE(GeoWgs84Ellipsoid::ecefToGeodetic(p, &lon, &lat, nullptr));
  EXPECT_NEAR(lon, -122.4, 1e-9);
  EXPECT_NEAR(lat, 37.8, 1e-9);
  // The centre has no longitude and no single nearest surface point, so both overloads must refuse
  // it.
  EXPECT_FALSE(GeoWgs84Ellipsoid::ecefToGeodetic(Ecef{0, 0, 0}, &lon, &lat, &height));
  EXPECT_FALSE(GeoWgs84Ellipsoid::ecefToGeodetic(QVector3D(0, 0, 0), &lon, &lat, &height));
  EXPECT_FALSE(GeoWgs84Ellipsoid::ecefToGeodetic(Ecef{kA, 0, 0}, nullptr, &lat, &height));
  ASSERT_TRUE(GeoWgs84Ellipsoid::ecefToGeodetic(QVector3D(0, float(kA), 0), &lon, &lat, nullptr));
  EXPECT_NEAR(lon, 90, 1e-6);
}

TEST(GeoWgs84EllipsoidTest, LocalFrameAxes) {
  const auto frame = GeoWgs84Ellipsoid::localFrameAtGeodetic(0, 0, 0);
  EXPECT_NEAR(frame.origin.x(), kA, 1);
  EXPECT_NEAR(frame.east.y(), 1.0, 1e-6);
  EXPECT_NEAR(frame.north.z(), 1.0, 1e-6);
  EXPECT_NEAR(frame.up.x(), 1.0, 1e-6);
  const auto tilted = GeoWgs84Ellipsoid::localFrameAtGeodetic(90, 45, 0);
  EXPECT_NEAR(tilted.east.x(), -1.0, 1e-6);
  EXPECT_NEAR(tilted.up.y(), std::sqrt(0.5), 1e-6);
  EXPECT_NEAR(tilted.up.z(), std::sqrt(0.5), 1e-6);
}

TEST(GeoWgs84EllipsoidTest, GeodesicOffsets) {
  double lon = 0;
  double lat = 0;
  ASSERT_TRUE(GeoWgs84Ellipsoid::offsetGeodetic(0, 0, 111319.49079327357, 0, &lon, &lat));
  EXPECT_NEAR(lon, 1.0, 1e-9);
  EXPECT_NEAR(lat, 0.0, 1e-9);
  // The quarter meridian ends at the pole, where longitude has no meaning, so just the latitude is
  // checked.
  ASSERT_TRUE(GeoWgs84Ellipsoid::offsetGeodetic(0, 0, 0, 10001965.7293, &lon, &lat));
  EXPECT_NEAR(lat, 90.0, 1e-6);
  ASSERT_TRUE(GeoWgs84Ellipsoid::offsetGeodetic(7.1, 46.2, 0, 0, &lon, &lat));
  // A zero offset must return the input unchanged, hence the exact comparison.
  EXPECT_EQ(lon, 7.1);
  EXPECT_EQ(lat, 46.2);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_FALSE(GeoWgs84Ellipsoid::offsetGeodetic(0, 0, nan, 0, &lon, &lat));
  EXPECT_FALSE(GeoWgs84Ellipsoid::offsetGeodetic(0, 0, 1, 1, nullptr, &lat));
}

TEST(GeoWgs84EllipsoidTest, RayIntersections) {
  Ecef hit;
  double distance = 0;
  // The direction has length 2, yet the distance is expected in metres, 1e7 - 6378137 = 3621863,
  // so it must not scale with the direction.
  ASSERT_TRUE(GeoWgs84Ellipsoid::rayIntersection(Ecef{1e7, 0, 0}, QVector3D(-2, 0, 0), &hit, &distance));
  EXPECT_NEAR(hit.x, kA, 1e-6);
  EXPECT_NEAR(distance, 1e7 - kA, 1e-6);
  EXPECT_FALSE(GeoWgs84Ellipsoid::rayIntersection(Ecef{1e7, 0, 0}, QVector3D(1, 0, 0), &hit, &distance));
  EXPECT_FALSE(GeoWgs84Ellipsoid::rayIntersection(Ecef{1e7, 0, 0}, QVector3D(0, 0, 0), &hit, &distance));
  ASSERT_TRUE(GeoWgs84Ellipsoid::rayIntersection(Ecef{0, 0, 0}, QVector3D(0, 0, 1), &hit, &distance));
  EXPECT_NEAR(hit.z, kB, 1e-6);  // from inside: the exit point

  QVector3D single;
  ASSERT_TRUE(GeoWgs84Ellipsoid::rayIntersection(QVector3D(1e7, 0, 0), QVector3D(-1, 0, 0), &single));
  // Near 1e7 a float steps by a whole metre, so the single-precision hit gets a 2 m tolerance.
  EXPECT_NEAR(single.x(), kA, 2.0);
  EXPECT_FALSE(GeoWgs84Ellipsoid::rayIntersection(QVector3D(1e7, 0, 0), QVector3D(0, 1, 0), &single));
}

}  // namespace
