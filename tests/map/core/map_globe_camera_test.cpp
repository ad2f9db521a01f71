#include <velto/map/map_globe_camera.h>
#include <velto/map/map_model.h>

#include <gtest/gtest.h>

#include <QQuaternion>
#include <QVector4D>

#include <cmath>
#include <random>

namespace velto::map {
namespace {

TEST(MapGlobeCamera, ClipPlanesAndRebaseThresholdMatchTheWorkedValues) {
  struct Case {
    double distance, pitch;
    int height;
    double altitude, horizon, nearPlane, farPlane, threshold;
  };
  const Case cases[] = {
      {1000.0, 55.0, 1000, 819.18, 102226.8, 1.0, 152226.8, 347467.5},
      {50000.0, 90.0, 1000, 50000.0, 800196.0, 50.0, 850196.0, 17373376.0},
      // Below the floor the distance counts as 360.42 m; pitch 120 counts as 90.
      {100.0, 120.0, 1080, 360.42, 67806.68, 0.36042, 117806.68, 115957.6},
  };
  for (const Case& c : cases) {
    MapGlobeCamera camera;
    camera.distanceM = c.distance;
    camera.pitchDeg = c.pitch;
    camera.viewportSize = QSize(1920, c.height);
    const MapGlobeCamera::ClipPlanes planes = camera.clipPlanes();
    SCOPED_TRACE(c.distance);
    EXPECT_NEAR(planes.eyeAltitudeM, c.altitude, 0.01);
    EXPECT_NEAR(planes.horizonDistanceM, c.horizon, 0.1);
    EXPECT_NEAR(planes.nearM, c.nearPlane, 1e-9);
    EXPECT_NEAR(planes.farM, c.farPlane, 0.1);
    EXPECT_NEAR(camera.renderOriginRebaseThresholdM(), c.threshold, 0.1);
  }
  MapGlobeCamera clamped;
  clamped.distanceM = 10.0;
  EXPECT_DOUBLE_EQ(clamped.orbitDistanceM(), 360.42);
  clamped.pitchDeg = -100.0;
  MapGlobeCamera floor = clamped;
  floor.pitchDeg = -90.0;
  floor.distanceM = 360.42;
  EXPECT_EQ(clamped.viewProjectionMatrixForOrigin({}), floor.viewProjectionMatrixForOrigin({}));
  // A zero viewport counts as 1 x 1: the threshold floor of 50 km is not reached by 360.42 m.
  MapGlobeCamera tiny;
  tiny.viewportSize = QSize(0, 0);
  tiny.distanceM = 360.42;
  EXPECT_NEAR(tiny.renderOriginRebaseThresholdM(), 360.42 * 2 * std::tan(M_PI / 8) * 0.05 * 8388608.0, 1e-3);
  tiny.distanceM = 0.0;
  tiny.viewportSize = QSize(100, 100000);
  EXPECT_DOUBLE_EQ(tiny.renderOriginRebaseThresholdM(), 50000.0);
}

TEST(MapGlobeCamera, FollowsTheModelAndRebasesOnlyBeyondTheThreshold) {
  MapModel model;
  model.setViewMode(MapViewMode::Globe, QSize(800, 600));
  model.setCenter(10.0, 45.0, QSize(800, 600));
  model.setViewGlobeDistanceM(1000.0);
  model.setViewGlobePitchDeg(40.0);
  model.setViewGlobeYawDeg(30.0);
  MapGlobeCamera camera;
  EXPECT_EQ(camera.viewportSize, QSize(-1, -1));
  const GeoWgs84Ellipsoid::EcefPositionD zero = camera.renderOriginEcef();
  EXPECT_EQ(zero.x, 0.0);
  EXPECT_EQ(zero.y, 0.0);
  EXPECT_EQ(zero.z, 0.0);
  camera.setViewportSize(QSize(800, 600));
  camera.syncFromMapModel(model);
  EXPECT_DOUBLE_EQ(camera.centerLon, 10.0);
  EXPECT_DOUBLE_EQ(camera.centerLat, 45.0);
  EXPECT_DOUBLE_EQ(camera.distanceM, 1000.0);
  EXPECT_DOUBLE_EQ(camera.pitchDeg, 40.0);
  EXPECT_DOUBLE_EQ(camera.yawDeg, 30.0);
  EXPECT_DOUBLE_EQ(camera.fieldOfViewDeg, 45.0);
  EXPECT_FALSE(camera.eyePose.has_value());

  camera.updateRenderOrigin();
  const GeoWgs84Ellipsoid::EcefPositionD first = camera.renderOriginEcef();
  const GeoWgs84Ellipsoid::EcefPositionD target = GeoWgs84Ellipsoid::geodeticToEcefD(10.0, 45.0, 0.0);
  EXPECT_EQ(first.x, target.x);
  EXPECT_EQ(first.z, target.z);
  // Threshold at 1000 m on 600 px: about 579 km; 1 degree (111 km) stays, 10 degrees moves.
  camera.centerLat = 46.0;
  camera.updateRenderOrigin();
  EXPECT_EQ(camera.renderOriginEcef().z, first.z);
  camera.centerLat = 55.0;
  camera.updateRenderOrigin();
  EXPECT_EQ(camera.renderOriginEcef().z, GeoWgs84Ellipsoid::geodeticToEcefD(10.0, 55.0, 0.0).z);
}

// The screen point of the ECEF point p through a view-projection built for an origin.
QPointF projectToScreen(const QMatrix4x4& viewProjection, const GeoWgs84Ellipsoid::EcefPositionD& p,
                        const GeoWgs84Ellipsoid::EcefPositionD& origin, const QSize& size) {
  const QVector4D clip =
      viewProjection * QVector4D(float(p.x - origin.x), float(p.y - origin.y), float(p.z - origin.z), 1.0f);
  const double x = double(clip.x()) / double(clip.w());
  const double y = double(clip.y()) / double(clip.w());
  return {(x + 1.0) * 0.5 * size.width(), (1.0 - y) * 0.5 * size.height()};
}

TEST(MapGlobeCamera, ARaysSurfaceHitProjectsBackToItsPixel) {
  std::mt19937 random(11);
  std::uniform_real_distribution<double> lon(-180, 180), lat(-80, 80), yaw(0, 360), pitch(20, 90),
      distance(400, 2e6), unit(0, 1), angle(-1, 1);
  int hits = 0;
  for (int i = 0; i < 200; ++i) {
    MapGlobeCamera camera;
    camera.viewportSize = QSize(1280, 720);
    camera.centerLon = lon(random);
    camera.centerLat = lat(random);
    camera.yawDeg = yaw(random);
    camera.pitchDeg = pitch(random);
    camera.distanceM = distance(random);
    if (i % 2 == 1) {
      // An eye pose looking down at the target from the orbit eye, tilted arbitrarily.
      const GeoWgs84Ellipsoid::OrbitCameraBasis basis = GeoWgs84Ellipsoid::orbitCameraBasis(
          camera.centerLon, camera.centerLat, camera.yawDeg, camera.pitchDeg, camera.distanceM, 0.0, 0.0);
      const GeoWgs84Ellipsoid::EcefPositionD eye = GeoWgs84Ellipsoid::orbitCameraEyeEcefD(
          camera.centerLon, camera.centerLat, camera.yawDeg, camera.pitchDeg, camera.distanceM, 0.0, 0.0);
      MapGlobeEyePose pose;
      pose.eyeX = eye.x;
      pose.eyeY = eye.y;
      pose.eyeZ = eye.z;
      const float pitch = float(angle(random) * 5);
      const float yaw = float(angle(random) * 5);
      const float roll = float(angle(random) * 20);
      pose.orientation = QQuaternion::fromAxes(basis.right, basis.up, -basis.forward) *
                         QQuaternion::fromEulerAngles(pitch, yaw, roll);
      camera.eyePose = pose;
      camera.fieldOfViewDeg = 30.0;
    }
    camera.updateRenderOrigin();
    const QMatrix4x4 matrix = camera.viewProjectionMatrix();
    for (int k = 0; k < 5; ++k) {
      const double x = unit(random) * 1280;
      const double y = 360 + unit(random) * 360;
      const QPointF pixel(x, y);
      MapGlobeScreenRay ray;
      ASSERT_TRUE(camera.screenRay(pixel, &ray));
      GeoWgs84Ellipsoid::EcefPositionD hit;
      double along = 0.0;
      if (!GeoWgs84Ellipsoid::rayIntersection(ray.origin, ray.direction, &hit, &along)) {
        continue;
      }
      ++hits;
      const QPointF back = projectToScreen(matrix, hit, camera.renderOriginEcef(), camera.viewportSize);
      EXPECT_NEAR(back.x(), pixel.x(), 0.01) << i;
      EXPECT_NEAR(back.y(), pixel.y(), 0.01) << i;
    }
  }
  EXPECT_GT(hits, 500);
}

TEST(MapGlobeCamera, AnEyePoseSetsTheViewButNotTheClipPlanes) {
  MapGlobeCamera camera;
  camera.viewportSize = QSize(640, 480);
  camera.distanceM = 1000.0;
  camera.pitchDeg = 55.0;
  const MapGlobeCamera::ClipPlanes orbitPlanes = camera.clipPlanes();
  MapGlobeEyePose pose;
  pose.eyeX = 7e6;
  pose.orientation = QQuaternion::fromAxisAndAngle(0, 1, 0, 90);
  camera.eyePose = pose;
  EXPECT_EQ(camera.clipPlanes().farM, orbitPlanes.farM);
  MapGlobeCameraBasis basis;
  camera.viewProjectionMatrixForOrigin({6e6, 0, 0}, &basis);
  EXPECT_FLOAT_EQ(basis.eye.x(), 1e6f);
  EXPECT_NEAR(basis.right.z(), -1.0f, 1e-6f);
  EXPECT_NEAR(basis.up.y(), 1.0f, 1e-6f);
  camera.updateRenderOrigin();
  EXPECT_EQ(camera.renderOriginEcef().x, 7e6);
}

}  // namespace
}  // namespace velto::map
