// The overlay's projection of geodetic positions over the globe, checked against positions the
// test projects itself (GeographicLib's earth-centred coordinates through the frame's matrix in
// double precision), and the terrain height cache behind it.

#include <velto/map/map_globe_overlay_projection.h>

#include <GeographicLib/Geocentric.hpp>

#include <gtest/gtest.h>

#include <QVector4D>

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <random>

namespace velto::map {
namespace {

struct OverlayTestCamera {
  MapGlobeCamera camera;
  MapGlobeOverlayView view;
};

OverlayTestCamera overlayTestCamera(double distanceM, double pitchDeg = 55.0) {
  OverlayTestCamera c;
  c.camera.setViewportSize(QSize(1200, 800));
  c.camera.centerLon = 8.5;
  c.camera.centerLat = 47.3;
  c.camera.yawDeg = 30.0;
  c.camera.pitchDeg = pitchDeg;
  c.camera.distanceM = distanceM;
  c.camera.updateRenderOrigin();
  c.view = MapGlobeOverlayView::fromCamera(c.camera, 1.0, 0.0);
  return c;
}

std::array<double, 3> overlayTestEcef(double lon, double lat, double h) {
  std::array<double, 3> p{};
  GeographicLib::Geocentric::WGS84().Forward(lat, lon, h, p[0], p[1], p[2]);
  return p;
}

// Clip coordinates of an absolute position through the frame's matrix, all in double.
std::array<double, 4> overlayTestClip(const MapGlobeOverlayView& view, const std::array<double, 3>& p) {
  const double r[4] = {p[0] - view.renderOrigin.x, p[1] - view.renderOrigin.y, p[2] - view.renderOrigin.z,
                       1.0};
  std::array<double, 4> clip{};
  for (int row = 0; row < 4; ++row) {
    for (int col = 0; col < 4; ++col) {
      clip[row] += double(view.viewProjection(row, col)) * r[col];
    }
  }
  return clip;
}

std::optional<QPointF> overlayTestScreen(const MapGlobeOverlayView& view, const std::array<double, 3>& p) {
  const std::array<double, 4> clip = overlayTestClip(view, p);
  if (clip[3] <= 1e-6) {
    return std::nullopt;
  }
  return QPointF((clip[0] / clip[3] + 1.0) * view.viewport.width() / 2.0,
                 (1.0 - clip[1] / clip[3]) * view.viewport.height() / 2.0);
}

TEST(MapGlobeOverlayProjection, PointsNearTheCameraLandWhereAnIndependentProjectionPutsThem) {
  const OverlayTestCamera c = overlayTestCamera(20000.0);
  const std::array<double, 3> eye{c.view.eye.x, c.view.eye.y, c.view.eye.z};
  std::mt19937 random(7);
  std::uniform_real_distribution<double> offset(-0.12, 0.12);
  std::uniform_real_distribution<double> height(-50.0, 3000.0);
  int inView = 0;
  for (int i = 0; i < 200; ++i) {
    const double lon = 8.5 + offset(random);
    const double lat = 47.3 + offset(random);
    const double h = height(random);
    const std::array<double, 3> p = overlayTestEcef(lon, lat, h);
    const std::optional<QPointF> expected = overlayTestScreen(c.view, p);
    QPointF point;
    double distance = 0.0;
    ASSERT_EQ(c.view.project(lon, lat, h, &point, &distance), expected.has_value()) << lon << " " << lat;
    if (!expected) {
      continue;
    }
    inView += QRectF(0, 0, 1200, 800).contains(*expected) ? 1 : 0;
    // Single precision relative to the render origin, a few km away: well under a tenth of a pixel.
    EXPECT_NEAR(point.x(), expected->x(), 0.1);
    EXPECT_NEAR(point.y(), expected->y(), 0.1);
    EXPECT_NEAR(distance, std::hypot(p[0] - eye[0], p[1] - eye[1], p[2] - eye[2]), 1e-3);
  }
  EXPECT_GT(inView, 50);
  // The camera's own centre is at the middle of the view, the reference of the whole test.
  QPointF centre;
  ASSERT_TRUE(c.view.project(8.5, 47.3, 0.0, &centre, nullptr));
  EXPECT_NEAR(centre.x(), 600.0, 1.0);
  EXPECT_NEAR(centre.y(), 400.0, 1.0);
}

TEST(MapGlobeOverlayProjection, RefusesTheFarSideBehindTheCameraAndWhatIsNotFinite) {
  // From 15,000 km the whole globe is in the picture: the far side's points fall inside the view
  // through the matrix alone, yet they are hidden.
  const OverlayTestCamera far = overlayTestCamera(1.5e7, 90.0);
  const double farSide[][2] = {{8.5 + 180.0, -47.3}, {8.5 + 130.0, 47.3}, {8.5 - 95.0, 10.0}};
  for (const auto& lonLat : farSide) {
    const std::optional<QPointF> throughMatrix =
        overlayTestScreen(far.view, overlayTestEcef(lonLat[0], lonLat[1], 0.0));
    ASSERT_TRUE(throughMatrix.has_value());
    EXPECT_TRUE(QRectF(0, 0, 1200, 800).contains(*throughMatrix)) << lonLat[0];
    EXPECT_FALSE(far.view.project(lonLat[0], lonLat[1], 0.0, nullptr, nullptr)) << lonLat[0];
  }
  EXPECT_TRUE(far.view.project(8.5 + 60.0, 47.3, 0.0, nullptr, nullptr));

  // Close to the ground: a point the camera looks away from lies behind it.
  const OverlayTestCamera near = overlayTestCamera(2000.0, 20.0);
  QPointF ahead;
  ASSERT_TRUE(near.view.project(8.5, 47.3, 0.0, &ahead, nullptr));
  const double behindLat = 47.3 - 0.05 * std::cos(30.0 * M_PI / 180.0);
  const double behindLon = 8.5 - 0.05 * std::sin(30.0 * M_PI / 180.0) / std::cos(47.3 * M_PI / 180.0);
  ASSERT_LE(overlayTestClip(near.view, overlayTestEcef(behindLon, behindLat, 0.0))[3], 0.0);
  EXPECT_FALSE(near.view.project(behindLon, behindLat, 0.0, nullptr, nullptr));

  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  for (const auto& [lon, lat, h] : {std::array{nan, 47.3, 0.0}, std::array{8.5, inf, 0.0},
                                    std::array{8.5, 47.3, nan}, std::array{8.5, 47.3, -inf}}) {
    EXPECT_FALSE(near.view.project(lon, lat, h, nullptr, nullptr));
    EXPECT_FALSE(near.view.projectElevated(lon, lat, h, nullptr, nullptr));
  }
}

TEST(MapGlobeOverlayProjection, ElevatedPositionsRiseByTheExaggerationAndAtLeastTwoMetres) {
  const OverlayTestCamera c = overlayTestCamera(5000.0);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double exaggeration, offset, elevation, height;
  };
  const Case cases[] = {
      {1.0, 0.0, 100.0, 102.0}, {3.0, 0.5, 100.0, 302.0},   {3.0, 10.0, 100.0, 310.0},
      {nan, nan, 250.0, 252.0}, {-2.0, -7.0, 250.0, 252.0}, {0.0, 40.0, -30.0, 10.0},
  };
  for (const Case& k : cases) {
    const MapGlobeOverlayView view = MapGlobeOverlayView::fromCamera(c.camera, k.exaggeration, k.offset);
    QPointF elevated, direct;
    double elevatedDistance = 0.0, directDistance = 0.0;
    ASSERT_TRUE(view.projectElevated(8.51, 47.31, k.elevation, &elevated, &elevatedDistance));
    ASSERT_TRUE(view.project(8.51, 47.31, k.height, &direct, &directDistance));
    SCOPED_TRACE(k.height);
    EXPECT_EQ(elevated, direct);
    EXPECT_EQ(elevatedDistance, directDistance);
    EXPECT_DOUBLE_EQ(view.frustumMarginM(), 9000.0 * view.verticalExaggeration + 1000.0);
  }
}

TEST(MapGlobeOverlayProjection, FrustumPlanesPassFiveHundredAndFourPixelsOutsideTheView) {
  for (const double distance : {3000.0, 400000.0}) {
    const OverlayTestCamera c = overlayTestCamera(distance);
    const MapGlobeOverlayPlanes planes = c.view.frustumPlanes();
    std::mt19937 random(11);
    const double spread = distance / 30000.0;
    std::uniform_real_distribution<double> offset(-spread, spread);
    int inside = 0, outside = 0;
    for (int i = 0; i < 4000; ++i) {
      const double lon = 8.5 + offset(random), lat = 47.3 + offset(random);
      const std::array<double, 3> p = overlayTestEcef(lon, lat, 0.0);
      const std::optional<QPointF> s = overlayTestScreen(c.view, p);
      if (!s) {
        continue;
      }
      const double gapX = std::min(s->x() + 504.0, 1200.0 + 504.0 - s->x());
      const double gapY = std::min(s->y() + 504.0, 800.0 + 504.0 - s->y());
      if (std::abs(gapX) < 1.0 || std::abs(gapY) < 1.0) {
        continue;  // too near an edge to tell in single precision
      }
      const bool expected = gapX > 0.0 && gapY > 0.0;
      bool inPlanes = true;
      for (const std::array<double, 4>& plane : planes) {
        inPlanes = inPlanes && plane[0] * p[0] + plane[1] * p[1] + plane[2] * p[2] + plane[3] >= 0.0;
      }
      EXPECT_EQ(inPlanes, expected) << s->x() << ", " << s->y();
      (expected ? inside : outside) += 1;
    }
    EXPECT_GT(inside, 100) << distance;
    EXPECT_GT(outside, 100) << distance;
  }
}

TEST(MapGlobeTerrainHeightCache, SamplesEachCoordinateOncePerTerrainStateAndRetriesMissingOnes) {
  MapGlobeTerrainHeightCache cache;
  int calls = 0;
  std::optional<double> answer = 120.0;
  const MapGlobeTerrainHeightCache::Sampler sampler = [&](double, double) {
    ++calls;
    return answer;
  };
  cache.beginFrame(1, 1.0);
  EXPECT_EQ(cache.height(8.5, 47.0, sampler), 120.0);
  EXPECT_EQ(cache.height(8.5, 47.0, sampler), 120.0);
  EXPECT_EQ(cache.height(-0.0, 0.0, sampler), 120.0);
  EXPECT_EQ(cache.height(0.0, -0.0, sampler), 120.0);  // the same key as (−0, 0)
  EXPECT_EQ(calls, 2);
  EXPECT_EQ(cache.counters().hits, 2u);

  // A missing height counts as 0 and is asked again only after eight frames.
  answer = std::nullopt;
  EXPECT_EQ(cache.height(9.0, 47.0, sampler), 0.0);
  for (int frame = 1; frame < 8; ++frame) {
    cache.beginFrame(1, 1.0);
    EXPECT_EQ(cache.height(9.0, 47.0, sampler), 0.0);
  }
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(cache.counters().unavailableReuses, 7u);
  answer = 55.0;
  cache.beginFrame(1, 1.0);
  EXPECT_EQ(cache.height(9.0, 47.0, sampler), 55.0);
  EXPECT_EQ(calls, 4);
  // A NaN from the sampler is no height.
  answer = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ(cache.height(9.5, 47.0, sampler), 0.0);
  EXPECT_EQ(cache.size(), 4);

  // A new terrain revision or exaggeration empties it; the same state keeps it.
  answer = 7.0;
  for (const auto& [revision, exaggeration, kept] :
       {std::tuple{1ull, 1.0, true}, std::tuple{2ull, 1.0, false}, std::tuple{2ull, 1.5, false}}) {
    const int before = calls;
    cache.beginFrame(revision, exaggeration);
    cache.height(8.5, 47.0, sampler);
    EXPECT_EQ(calls, kept ? before : before + 1) << revision << " " << exaggeration;
  }
  EXPECT_EQ(cache.counters().samples, std::uint64_t(calls));
}

TEST(MapGlobeTerrainHeightCache, TheOldestCoordinateLeavesAtCapacity) {
  MapGlobeTerrainHeightCache cache;
  int calls = 0;
  const MapGlobeTerrainHeightCache::Sampler sampler = [&](double lon, double) {
    ++calls;
    return std::optional<double>(lon);
  };
  cache.beginFrame(1, 1.0);
  for (qsizetype i = 0; i < MapGlobeTerrainHeightCache::kCapacity; ++i) {
    cache.height(double(i) * 1e-5, 0.0, sampler);
  }
  EXPECT_EQ(cache.size(), MapGlobeTerrainHeightCache::kCapacity);
  EXPECT_EQ(cache.counters().evictions, 0u);
  cache.height(-1.0, 0.0, sampler);
  EXPECT_EQ(cache.size(), MapGlobeTerrainHeightCache::kCapacity);
  EXPECT_EQ(cache.counters().evictions, 1u);
  const int before = calls;
  cache.height(1e-5, 0.0, sampler);  // the second one is still there
  EXPECT_EQ(calls, before);
  cache.height(0.0, 0.0, sampler);  // the first one left
  EXPECT_EQ(calls, before + 1);
}

}  // namespace
}  // namespace velto::map
