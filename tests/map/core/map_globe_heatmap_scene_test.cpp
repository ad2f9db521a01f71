// The globe heat map scene: overlay revisions, bucket queries against a linear scan, cached
// layouts and the CPU stamp rendering.

#include <velto/map/map_globe_heatmap_scene.h>

#include <QtGlobal>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <numbers>
#include <random>
#include <set>

namespace velto::map {
namespace {

MapGlobeHeatmapMarker heatmapMarker(qint32 id, double lon, double lat, bool active = true,
                                    QColor color = QColor(200, 40, 10)) {
  return {id, lon, lat, active, color};
}

// The marker's Web Mercator position at zoom 0, computed here.
bool heatmapTestProjection(double lon, double lat, double* x, double* y) {
  if (!std::isfinite(lon) || !std::isfinite(lat) || std::abs(lat) >= 90.0) {
    return false;
  }
  const double phi = std::clamp(lat, -85.05112878, 85.05112878) * std::numbers::pi / 180.0;
  double wrapped = std::fmod(lon + 180.0, 360.0);
  if (wrapped < 0.0) {
    wrapped += 360.0;
  }
  *x = wrapped / 360.0;
  *y = (1.0 - std::log(std::tan(phi) + 1.0 / std::cos(phi)) / std::numbers::pi) / 2.0;
  return true;
}

TEST(MapGlobeHeatmapScene, OverlayChangesMoveTheRightRevisions) {
  MapGlobeHeatmapScene scene(20);
  EXPECT_EQ(scene.bucketLevelCount(), 0);
  EXPECT_FALSE(scene.setOverlay({}, 0.0, 0.0));  // empty over empty: nothing to build
  const QList<MapGlobeHeatmapMarker> markers = {heatmapMarker(1, 10.0, 50.0),
                                                heatmapMarker(2, 10.1, 50.0, false)};
  ASSERT_TRUE(scene.setOverlay(markers, 400.0, 0.7));
  EXPECT_EQ(scene.bucketLevelCount(), 21);
  EXPECT_EQ(scene.activeMarkerCount(), 1);
  QList<MapGlobeHeatmapMarker> recoloured = markers;
  recoloured[0].color = QColor(0, 0, 255);
  QList<MapGlobeHeatmapMarker> moved = markers;
  moved[1].latitude = 50.1;
  QList<MapGlobeHeatmapMarker> withNaN = markers;
  withNaN[0].longitude = qQNaN();
  struct Case {
    const char* name;
    QList<MapGlobeHeatmapMarker> markers;
    double radius, solid;
    bool changed, revision, layout;
    double storedRadius, storedSolid;
  };
  const Case cases[] = {
      {"same", markers, 400.0, 0.7, false, false, false, 400.0, 0.7},
      {"solid fraction", markers, 400.0, 0.5, true, true, false, 400.0, 0.5},
      {"solid fraction clamped", markers, 400.0, 1.5, true, true, false, 400.0, 0.9},
      {"solid fraction below 0", markers, 400.0, -0.2, true, true, false, 400.0, 0.0},
      {"radius", markers, 500.0, 0.0, true, true, true, 500.0, 0.0},
      {"colour", recoloured, 500.0, 0.0, true, true, false, 500.0, 0.0},
      {"position", moved, 500.0, 0.0, true, true, true, 500.0, 0.0},
      {"negative radius", moved, -5.0, 0.0, true, true, true, 0.0, 0.0},
      {"NaN radius, same as 0", moved, qQNaN(), 0.0, false, false, false, 0.0, 0.0},
      {"NaN coordinate", withNaN, 400.0, 0.0, true, true, true, 400.0, 0.0},
      {"NaN coordinate again, in a copy", QList<MapGlobeHeatmapMarker>(withNaN.cbegin(), withNaN.cend()),
       400.0, 0.0, false, false, false, 400.0, 0.0},
  };
  for (const Case& c : cases) {
    const quint64 revision = scene.revision();
    const quint64 layout = scene.layoutRevision();
    EXPECT_EQ(scene.setOverlay(c.markers, c.radius, c.solid), c.changed) << c.name;
    EXPECT_EQ(scene.revision() != revision, c.revision) << c.name;
    EXPECT_EQ(scene.layoutRevision() != layout, c.layout) << c.name;
    EXPECT_EQ(scene.radiusM(), c.storedRadius) << c.name;
    EXPECT_EQ(scene.solidFraction(), c.storedSolid) << c.name;
  }
  EXPECT_FALSE(scene.projections().at(0).valid);
}

TEST(MapGlobeHeatmapScene, TileStampsEqualALinearScanOverRandomMarkers) {
  std::mt19937 random(91);
  std::uniform_real_distribution<double> lon(-180.0, 180.0);
  std::uniform_real_distribution<double> lat(-89.0, 89.0);
  std::uniform_real_distribution<double> near(-0.02, 0.02);
  QList<MapGlobeHeatmapMarker> markers;
  for (qint32 i = 0; i < 3000; ++i) {
    const double x = lon(random);
    const double y = lat(random);
    markers.append(heatmapMarker(i + 1, x, y, i % 7 != 0));
  }
  // Clusters at the antimeridian, near the poles and at them, and some without a position.
  for (qint32 i = 0; i < 600; ++i) {
    const double side = i % 2 == 0 ? 179.995 : -179.995;
    const double antimeridianLon = side + near(random) * 0.2;
    const double antimeridianLat = 10.0 + near(random);
    markers.append(heatmapMarker(4000 + i, antimeridianLon, antimeridianLat));
    const double poleLon = 30.0 + near(random);
    const double poleLat = (i % 3 == 0 ? 89.0 : -86.0) + near(random);
    markers.append(heatmapMarker(5000 + i, poleLon, poleLat));
  }
  markers.append(heatmapMarker(7000, 0.0, 90.0));
  markers.append(heatmapMarker(7001, qInf(), 0.0));
  markers.append(heatmapMarker(7002, 0.0, qQNaN()));

  for (double radius : {400.0, 6000.0, 300000.0}) {
    MapGlobeHeatmapScene scene(20);
    ASSERT_TRUE(scene.setOverlay(markers, radius, 0.5));
    std::uniform_int_distribution<int> pickMarker(0, int(markers.size()) - 4);
    std::uniform_int_distribution<int> pickZoom(2, 22);
    std::uniform_int_distribution<int> shift(-1, 1);
    for (int round = 0; round < 400; ++round) {
      const MapGlobeHeatmapMarker& m = markers.at(pickMarker(random));
      double mx = 0.0, my = 0.0;
      ASSERT_TRUE(heatmapTestProjection(m.longitude, m.latitude, &mx, &my));
      MapGlobeHeatmapTile tile;
      tile.zoom = pickZoom(random);
      const qint64 n = qint64(1) << tile.zoom;
      tile.x = qint32((qint64(std::floor(mx * double(n))) + shift(random) + n) % n);
      tile.y = qint32(std::clamp<qint64>(qint64(std::floor(my * double(n))) + shift(random), 0, n - 1));
      MapGlobeHeatmapRasterStats stats;
      const QList<MapGlobeHeatmapStamp> stamps = scene.stampsForTile(tile, nullptr, &stats);

      // The scan: every active marker with a copy inside the tile widened by the stamp radius.
      const double latMid = (std::atan(std::sinh(std::numbers::pi * (1 - 2.0 * tile.y / double(n)))) +
                             std::atan(std::sinh(std::numbers::pi * (1 - 2.0 * (tile.y + 1) / double(n))))) /
                            2.0;
      const double mpp = 40075016.68557849 * std::cos(latMid) / (256.0 * double(n));
      const double margin = radius / mpp / 256.0;
      std::set<qint32> expected;
      for (qsizetype i = 0; i < markers.size(); ++i) {
        double x = 0.0, y = 0.0;
        if (!markers.at(i).active ||
            !heatmapTestProjection(markers.at(i).longitude, markers.at(i).latitude, &x, &y)) {
          continue;
        }
        const double ly = y * double(n) - tile.y;
        for (int world = -1; world <= 1; ++world) {
          const double lx = (x + world) * double(n) - tile.x;
          if (lx >= -margin && lx <= 1.0 + margin && ly >= -margin && ly <= 1.0 + margin) {
            expected.insert(qint32(i));
          }
        }
      }
      std::set<qint32> got;
      for (const MapGlobeHeatmapStamp& s : stamps) {
        EXPECT_TRUE(got.insert(s.markerIndex).second) << "stamped twice";
        EXPECT_NEAR(s.radiusPx, margin * 256.0, 1e-6 * margin * 256.0);
      }
      // Markers sitting exactly on the widened edge may fall either way by rounding.
      std::vector<qint32> missing;
      std::set_symmetric_difference(expected.begin(), expected.end(), got.begin(), got.end(),
                                    std::back_inserter(missing));
      for (qint32 i : missing) {
        double x = 0.0, y = 0.0;
        heatmapTestProjection(markers.at(i).longitude, markers.at(i).latitude, &x, &y);
        const double ly = y * double(n) - tile.y;
        double lx = x * double(n) - tile.x;
        lx -= std::round(lx / double(n)) * double(n);
        const double edge = std::min({std::abs(lx + margin), std::abs(lx - 1 - margin), std::abs(ly + margin),
                                      std::abs(ly - 1 - margin)});
        EXPECT_LT(edge, 1e-9) << "zoom " << tile.zoom << " tile " << tile.x << "," << tile.y << " marker "
                              << i;
      }
      EXPECT_EQ(stats.activeStampCount, quint32(stamps.size()));
      if (radius == 400.0 && tile.zoom >= 10) {
        EXPECT_LE(stats.bucketProbes, 25u);  // at most 5 × 5 cells
      }
    }
  }
}

TEST(MapGlobeHeatmapScene, CachedLayoutsSurviveColourAndValueChanges) {
  QList<MapGlobeHeatmapMarker> markers = {heatmapMarker(1, 10.0, 50.0), heatmapMarker(2, 10.001, 50.001),
                                          heatmapMarker(3, 10.002, 50.0, false)};
  MapGlobeHeatmapScene scene;
  scene.setOverlay(markers, 200.0, 0.0);
  const int z = 14;
  double x = 0.0, y = 0.0;
  heatmapTestProjection(10.0, 50.0, &x, &y);
  const MapGlobeHeatmapTile tile{z, qint32(std::floor(x * (1 << z))), qint32(std::floor(y * (1 << z))),
                                 false};
  MapGlobeHeatmapTileLayoutCache cache;
  MapGlobeHeatmapRasterStats stats;
  ASSERT_EQ(scene.stampsForTile(tile, &cache, &stats).size(), 2);
  EXPECT_FALSE(stats.layoutCacheHit);
  EXPECT_EQ(cache.stamps.size(), 3);  // inactive markers keep their place in the layout

  markers[0].color = QColor(0, 0, 255);
  markers[1].active = false;
  markers[2].active = true;
  ASSERT_TRUE(scene.setOverlay(markers, 200.0, 0.0));
  const QList<MapGlobeHeatmapStamp> recoloured = scene.stampsForTile(tile, &cache, &stats);
  EXPECT_TRUE(stats.layoutCacheHit);
  EXPECT_EQ(stats.candidateCount, 0u);  // no bucket query
  ASSERT_EQ(recoloured.size(), 2);
  EXPECT_EQ(recoloured.at(0).color, QColor(0, 0, 255));
  EXPECT_EQ(recoloured.at(1).markerKey, 3);

  // A layout whose markers no longer match is recomputed.
  cache.stamps[0].markerKey = 99;
  scene.stampsForTile(tile, &cache, &stats);
  EXPECT_FALSE(stats.layoutCacheHit);
  EXPECT_EQ(cache.stamps.at(0).markerKey, 1);

  // A skipped tile gets nothing and primes its cache for a hit.
  MapGlobeHeatmapTileLayoutCache skipCache;
  MapGlobeHeatmapTile skipped = tile;
  skipped.skip = true;
  EXPECT_TRUE(scene.stampsForTile(skipped, &skipCache, &stats).isEmpty());
  EXPECT_EQ(skipCache.layoutRevision, scene.layoutRevision());
  scene.stampsForTile(skipped, &skipCache, &stats);
  EXPECT_TRUE(stats.layoutCacheHit);
}

TEST(MapGlobeHeatmapScene, AntimeridianAndPoles) {
  MapGlobeHeatmapScene scene;
  scene.setOverlay({heatmapMarker(1, 179.9, 0.0), heatmapMarker(2, 0.0, 90.0), heatmapMarker(3, 5.0, 89.0)},
                   30000.0, 0.0);
  // The disc at 179.9° reaches into the westernmost column, left of its western edge.
  const int z = 6;
  const QList<MapGlobeHeatmapStamp> west = scene.stampsForTile({z, 0, 1 << (z - 1), false}, nullptr, nullptr);
  ASSERT_EQ(west.size(), 1);
  EXPECT_EQ(west.at(0).markerKey, 1);
  EXPECT_LT(west.at(0).x, 0.0);
  EXPECT_GT(west.at(0).x + west.at(0).radiusPx, 0.0);
  // The pole never; 89° in the top row of every level.
  EXPECT_FALSE(scene.projections().at(1).valid);
  for (int level = 0; level <= 20; level += 5) {
    double x = 0.0, y = 0.0;
    heatmapTestProjection(5.0, 89.0, &x, &y);
    const QList<qint32> candidates =
        scene.markerCandidates({level, qint32(std::floor(x * (1 << level))), 0, false}, 0.0, nullptr);
    EXPECT_TRUE(candidates.contains(2)) << level;
    EXPECT_FALSE(candidates.contains(1)) << level;
  }
  EXPECT_TRUE(scene.markerCandidates({3, 0, 0, false}, -1.0, nullptr).isEmpty());
  EXPECT_EQ(scene.markerCandidates({3, 0, 0, false}, 100.0, nullptr), (QList<qint32>{0, 2}));
}

TEST(MapGlobeHeatmapScene, RenderedStampsFollowTheDiscProfile) {
  MapGlobeHeatmapScene scene;
  scene.setOverlay({heatmapMarker(1, 0.0, 0.0)}, 100.0, 0.5);
  EXPECT_TRUE(scene.renderStamps({}).isNull());
  const QImage image = scene.renderStamps({{128.0, 128.0, 64.0, 0, 1, QColor(200, 40, 10)}});
  ASSERT_EQ(image.size(), QSize(256, 256));
  EXPECT_EQ(image.format(), QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(image.pixelColor(128, 128).rgba(), QColor(200, 40, 10).rgba());  // solid centre
  EXPECT_EQ(image.pixelColor(128 + 30, 128).alpha(), 255);                   // inside the solid half
  // Half strength at s + (1 - s) · 0.4375 of the radius.
  EXPECT_NEAR(image.pixelColor(128 + int(std::lround(64 * (0.5 + 0.5 * 0.4375))), 128).alpha(), 128, 6);
  EXPECT_EQ(image.pixelColor(128 + 66, 128).alpha(), 0);
  EXPECT_EQ(image.pixelColor(2, 2).alpha(), 0);
}

}  // namespace
}  // namespace velto::map
