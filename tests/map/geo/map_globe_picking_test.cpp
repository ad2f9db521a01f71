/*
 * Checks the orbit camera and the picking built on it, from camera parameters to an eye and basis,
 * from a screen point to a ray, and from a ray to a hit on the ellipsoid, a triangle or a sphere.
 * The eye is compared with a second construction through GeographicLib, so an error in the
 * camera's own trigonometry can't hide in both. The remaining tests use poses simple enough to
 * work out by hand, plus inputs that must be refused with false.
 */
#include <velto/map/geo_wgs84_ellipsoid.h>
#include <velto/map/map_globe_picking.h>

#include <gtest/gtest.h>
#include <GeographicLib/Geocentric.hpp>
#include <GeographicLib/LocalCartesian.hpp>

#include <cmath>
#include <limits>
#include <random>

namespace velto::map {
namespace {

using Ecef = GeoWgs84Ellipsoid::EcefPositionD;

double distanceBetween(const Ecef& a, const Ecef& b) {
  return std::hypot(a.x - b.x, a.y - b.y, a.z - b.z);
}

// The eye placed independently: east/north/up offsets in a local Cartesian frame at the target.
Ecef referenceEye(double lon, double lat, double yaw, double pitch, double distance, double height,
                  double lift) {
  // GeographicLib takes latitude before longitude, the reverse of the calls under test.
  const GeographicLib::LocalCartesian frame(lat, lon, height);
  const double r = M_PI / 180.0;
  const double horizontal = std::cos(pitch * r) * distance;
  double x = 0, y = 0, z = 0;
  double outLat = 0, outLon = 0, outH = 0;
  // The eye stands off from the target against the view direction: yaw 0 puts it to the south and
  // yaw 90 to the east. Sine of pitch raises it, and the lift adds along the target's vertical.
  // Reverse turns these offsets into geodetic coordinates, which Forward then makes earth-centred.
  frame.Reverse(std::sin(yaw * r) * horizontal, -std::cos(yaw * r) * horizontal,
                lift + std::sin(pitch * r) * distance, outLat, outLon, outH);
  GeographicLib::Geocentric::WGS84().Forward(outLat, outLon, outH, x, y, z);
  return {x, y, z};
}

TEST(MapOrbitCamera, EyeAgreesWithAnIndependentLocalFrameOverRandomCameras) {
  // The fixed seed repeats the same cameras on each run, so the index printed on failure
  // identifies one. Latitudes stop at 89 degrees to keep clear of the poles, where east and north
  // are undefined.
  std::mt19937 random(7);
  std::uniform_real_distribution<double> lon(-180, 180), lat(-89, 89), yaw(0, 360), pitch(-90, 90),
      distance(1, 2e6), height(-400, 8000), lift(0, 500);
  for (int i = 0; i < 200; ++i) {
    // Declarators are initialised in order, so the draws have a fixed sequence; drawing inside a
    // call's argument list would leave the order to the compiler.
    const double a = lon(random), b = lat(random), c = yaw(random), d = pitch(random), e = distance(random),
                 f = height(random), g = lift(random);
    const Ecef eye = GeoWgs84Ellipsoid::orbitCameraEyeEcefD(a, b, c, d, e, f, g);
    EXPECT_LT(distanceBetween(eye, referenceEye(a, b, c, d, e, f, g)), 1e-4) << i;
  }
}

TEST(MapOrbitCamera, PitchNinetyIsStraightAboveAndNegativeDistanceCountsAsZero) {
  // At pitch 90 the horizontal part vanishes, so target height, distance and lift simply add up to
  // 1150 m and yaw no longer matters.
  const Ecef above = GeoWgs84Ellipsoid::geodeticToEcefD(10, 45, 100 + 1000 + 50);
  for (const double yaw : {0.0, 90.0, 217.0}) {
    EXPECT_LT(distanceBetween(GeoWgs84Ellipsoid::orbitCameraEyeEcefD(10, 45, yaw, 90, 1000, 100, 50), above),
              1e-6);
  }
  const Ecef target = GeoWgs84Ellipsoid::geodeticToEcefD(10, 45, 100);
  EXPECT_LT(distanceBetween(GeoWgs84Ellipsoid::orbitCameraEyeEcefD(10, 45, 30, 20, -5, 100, 0), target),
            1e-6);
  // Not-a-number distance and lift count as zero as well, which leaves the eye on the target.
  EXPECT_LT(distanceBetween(GeoWgs84Ellipsoid::orbitCameraEyeEcefD(10, 45, 30, 20, NAN, 100, NAN), target),
            1e-6);
}

TEST(MapOrbitCamera, YawZeroLooksNorthAndTheBasisIsOrthonormal) {
  const auto basis = GeoWgs84Ellipsoid::orbitCameraBasis(0, 0, 0, 0, 1000, 0, 0);
  // At (0, 0) north is +z and east is +y: the eye sits south, looking north.
  EXPECT_NEAR(basis.forward.z(), 1.0, 1e-5);
  EXPECT_NEAR(basis.right.y(), 1.0, 1e-5);
  EXPECT_NEAR(QVector3D::dotProduct(basis.forward, basis.up), 0.0, 1e-5);
  EXPECT_NEAR(basis.up.x(), 1.0, 1e-5);
  const Ecef origin = GeoWgs84Ellipsoid::geodeticToEcefD(0, 0, 0);
  const auto relative = GeoWgs84Ellipsoid::orbitCameraBasisRelativeToOrigin(0, 0, 0, 0, 1000, 0, origin, 0);
  // Relative to the target the eye is 1000 m south, which is -z here. Floats near 1000 resolve
  // well under a millimetre, but at earth-radius size they step by half a metre, so this tolerance
  // is only possible with the origin subtracted.
  EXPECT_NEAR(relative.eye.z(), -1000.0, 1e-3);
  EXPECT_NEAR(relative.target.length(), 0.0, 1e-3);
}

TEST(MapOrbitCamera, ScreenRayCentreIsForwardAndTopEdgeIsHalfTheFieldOfView) {
  const auto basis = GeoWgs84Ellipsoid::orbitCameraBasis(20, 40, 33, 25, 5000, 0, 0);
  QVector3D origin, direction;
  ASSERT_TRUE(GeoWgs84Ellipsoid::screenRay(basis, {400, 300}, {800, 600}, 45, &origin, &direction));
  EXPECT_LT((direction - basis.forward).length(), 1e-5);
  EXPECT_EQ(origin, basis.eye);
  // The middle of the top edge lies half the vertical field of view from forward: 45 / 2 = 22.5
  // degrees.
  ASSERT_TRUE(GeoWgs84Ellipsoid::screenRay(basis, {400, 0}, {800, 600}, 45, &origin, &direction));
  EXPECT_NEAR(std::acos(QVector3D::dotProduct(direction, basis.forward)) * 180 / M_PI, 22.5, 1e-3);
  EXPECT_FALSE(GeoWgs84Ellipsoid::screenRay(basis, {400, 0}, {-1, 600}, 45, &origin, &direction));
  EXPECT_FALSE(GeoWgs84Ellipsoid::screenRay(basis, {NAN, 0}, {800, 600}, 45, &origin, &direction));
  EXPECT_FALSE(GeoWgs84Ellipsoid::screenRay(basis, {0, 0}, {800, 600}, 45, nullptr, &direction));
}

TEST(MapGlobePicking, ScreenRayRefusesBadFieldsOfViewAndSizesAndHitsTheTarget) {
  MapGlobeScreenRayParameters p;
  p.longitude = 8;
  p.latitude = 47;
  p.pitch = 60;
  p.distance = 3000;
  MapGlobeScreenRay ray;
  // The field of view must lie strictly between 0 and 180 degrees, since the tangent of its half
  // is zero at one end and unbounded at the other.
  for (const double fov : {0.0, 180.0, -5.0, double(NAN)}) {
    p.verticalFieldOfView = fov;
    EXPECT_FALSE(mapGlobeBuildScreenRay({10, 10}, {100, 100}, p, &ray)) << fov;
  }
  p.verticalFieldOfView = 45;
  EXPECT_FALSE(mapGlobeBuildScreenRay({10, 10}, {-1, 100}, p, &ray));
  ASSERT_TRUE(mapGlobeBuildScreenRay({50, 50}, {100, 100}, p, &ray));
  Ecef hit;
  double distance = 0;
  ASSERT_TRUE(GeoWgs84Ellipsoid::rayIntersection(ray.origin, ray.direction, &hit, &distance));
  // The ray through the middle of the viewport must come back to the orbit target, at the camera's
  // distance of 3000 m.
  EXPECT_LT(distanceBetween(hit, GeoWgs84Ellipsoid::geodeticToEcefD(8, 47, 0)), 0.5);
  EXPECT_NEAR(distance, 3000, 0.5);
}

TEST(MapGlobePicking, EyePoseRayLooksDownTheRotatedMinusZ) {
  MapGlobeScreenRayParameters p;
  // A quarter turn about +y carries the eye's -z axis onto -x. The ray starts at the pose's own
  // position rather than at an orbit eye.
  p.eyePose = MapGlobeEyePose{1, 2, 3, QQuaternion::fromAxisAndAngle(0, 1, 0, 90), 1};
  MapGlobeScreenRay ray;
  ASSERT_TRUE(mapGlobeBuildScreenRay({50, 50}, {100, 100}, p, &ray));
  EXPECT_EQ(ray.origin.x, 1);
  EXPECT_NEAR(ray.direction.x(), -1.0, 1e-5);
}

TEST(MapGlobePicking, RayTriangleCases) {
  // The triangle covers x >= 0, y >= 0, x + y <= 1 in the plane z = 0, so (0.2, 0.2) is inside and
  // (2, 2) is outside.
  const QVector3D a(0, 0, 0), b(1, 0, 0), c(0, 1, 0);
  double t = -1;
  EXPECT_TRUE(mapGlobeRayTriangleIntersectionDistance({0.2f, 0.2f, 5}, {0, 0, -1}, a, b, c, &t));
  EXPECT_DOUBLE_EQ(t, 5);
  EXPECT_TRUE(
      mapGlobeRayTriangleIntersectionDistance({0.2f, 0.2f, -5}, {0, 0, 1}, a, b, c, &t));  // from behind
  EXPECT_TRUE(
      mapGlobeRayTriangleIntersectionDistance({0.5f, 0.0f, 2}, {0, 0, -1}, a, b, c, &t));        // on an edge
  // A ray running within the plane has no single crossing distance, so it counts as a miss.
  EXPECT_FALSE(mapGlobeRayTriangleIntersectionDistance({-1, 0.2f, 0}, {1, 0, 0}, a, b, c, &t));  // in plane
  EXPECT_FALSE(mapGlobeRayTriangleIntersectionDistance({2, 2, 5}, {0, 0, -1}, a, b, c, &t));
  EXPECT_FALSE(
      mapGlobeRayTriangleIntersectionDistance({0.2f, 0.2f, 5}, {0, 0, 1}, a, b, c, &t));  // behind origin
  EXPECT_FALSE(mapGlobeRayTriangleIntersectionDistance({0.2f, 0.2f, 5}, {0, 0, -1}, a, b, c, nullptr));
}

TEST(MapGlobePicking, RaySphereAndNearestHit) {
  double t = 0;
  // The sphere is entered at z = 2, 8 units away, and 8 / 2 = 4. Unlike the ellipsoid's ray test
  // this one doesn't normalise, so a caller who wants metres must pass a unit direction.
  EXPECT_TRUE(mapGlobeRaySphereIntersectionDistance({0, 0, 10}, {0, 0, -2}, {0, 0, 0}, 2, &t));
  EXPECT_DOUBLE_EQ(t, 4);  // in units of the direction's length
  // From the centre the entry point lies behind the origin, so the exit at distance 2 is returned.
  EXPECT_TRUE(mapGlobeRaySphereIntersectionDistance({0, 0, 0}, {0, 0, 1}, {0, 0, 0}, 2, &t));
  EXPECT_DOUBLE_EQ(t, 2);
  EXPECT_FALSE(mapGlobeRaySphereIntersectionDistance({0, 0, 10}, {0, 0, 1}, {0, 0, 0}, 2, &t));
  EXPECT_FALSE(mapGlobeRaySphereIntersectionDistance({0, 0, 10}, {0, 0, -1}, {0, 0, 0}, -1, &t));
  EXPECT_FALSE(mapGlobeRaySphereIntersectionDistance({0, 0, 10}, {0, 0, 0}, {0, 0, 0}, 1, &t));

  // Starting from infinity lets the first finite hit win. After that only a strictly smaller
  // distance replaces it, so the earlier of two equal hits stays, and negative or not-a-number
  // distances never get in.
  double nearest = std::numeric_limits<double>::infinity();
  EXPECT_TRUE(mapGlobeUpdateNearestHitDistance(5, &nearest));
  EXPECT_FALSE(mapGlobeUpdateNearestHitDistance(5, &nearest));
  EXPECT_FALSE(mapGlobeUpdateNearestHitDistance(-1, &nearest));
  EXPECT_FALSE(mapGlobeUpdateNearestHitDistance(NAN, &nearest));
  EXPECT_TRUE(mapGlobeUpdateNearestHitDistance(2, &nearest));
  EXPECT_EQ(nearest, 2);
  EXPECT_FALSE(mapGlobeUpdateNearestHitDistance(1, nullptr));
}

}  // namespace
}  // namespace velto::map
