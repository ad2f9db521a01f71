#include <velto/map/geo_angles.h>
#include <velto/map/geo_web_mercator.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using velto::map::GeoWebMercator;

TEST(GeoWebMercatorTest, NormalizesLongitudesIntoHalfOpenRange) {
  const struct {
    double in;
    double out;
  } cases[] = {{180, -180}, {-180, -180}, {540, -180}, {-190, 170}, {179.5, 179.5}, {0, 0}, {725, 5}};
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(GeoWebMercator::normalizeLongitude(c.in), c.out) << c.in;
  }
  EXPECT_TRUE(std::isnan(GeoWebMercator::normalizeLongitude(std::numeric_limits<double>::quiet_NaN())));
}

TEST(GeoWebMercatorTest, WrapsTileColumnsAndFindsNearestCopy) {
  EXPECT_EQ(GeoWebMercator::wrapTileX(-1, 3), 7);
  EXPECT_EQ(GeoWebMercator::wrapTileX(8, 3), 0);
  EXPECT_EQ(GeoWebMercator::wrapTileX(-17, 3), 7);
  EXPECT_EQ(GeoWebMercator::wrapTileX(0, 0), 0);
  EXPECT_DOUBLE_EQ(GeoWebMercator::nearestWrappedTileX(1, 7, 3), 9);
  EXPECT_DOUBLE_EQ(GeoWebMercator::nearestWrappedTileX(0, 4, 3), 8);  // half a world: away from zero
  EXPECT_DOUBLE_EQ(GeoWebMercator::nearestWrappedTileX(0, -4, 3), -8);
  EXPECT_DOUBLE_EQ(GeoWebMercator::nearestWrappedTileX(7, 0, 3), -1);
  EXPECT_DOUBLE_EQ(GeoWebMercator::nearestWrappedWorldPixelX(256.0, 7 * 256.0, 3), 9 * 256.0);
  EXPECT_DOUBLE_EQ(GeoWebMercator::zoomScale(3, 5), 0.25);
  EXPECT_DOUBLE_EQ(GeoWebMercator::zoomScale(5, 3), 4.0);
}

TEST(GeoWebMercatorTest, TileCoordinatesOfKnownPlaces) {
  // The standard slippy-map tile of a point: floor of the tile coordinates.
  EXPECT_EQ(int(GeoWebMercator::lonToTileX(13.377, 10)), 550);
  EXPECT_EQ(int(GeoWebMercator::latToTileY(52.516, 10)), 335);
  EXPECT_DOUBLE_EQ(GeoWebMercator::latToTileY(0, 4), 8.0);
  EXPECT_NEAR(GeoWebMercator::latToTileY(85.05112878, 4), 0.0, 1e-8);
  EXPECT_DOUBLE_EQ(GeoWebMercator::latToTileY(90, 4), GeoWebMercator::latToTileY(85.05112878, 4));
  EXPECT_DOUBLE_EQ(GeoWebMercator::latToTileY(-90, 4), GeoWebMercator::latToTileY(-85.05112878, 4));
  EXPECT_NEAR(GeoWebMercator::tileYToLat(0, 7), 85.0511287798, 1e-9);
  EXPECT_DOUBLE_EQ(GeoWebMercator::tileXToLon(16, 4), 180.0);
  EXPECT_DOUBLE_EQ(GeoWebMercator::tileXToLon(0, 4), -180.0);
  EXPECT_DOUBLE_EQ(GeoWebMercator::lonToTileX(540, 1), 4.0);  // no wrapping
}

TEST(GeoWebMercatorTest, WorldPixelsRoundTripAndWrapAtTheRightEdge) {
  const QPointF pixel = GeoWebMercator::lonLatToWorldPixel(-73.9857, 40.7484, 12);
  const auto back = GeoWebMercator::worldPixelToLonLat(pixel.x(), pixel.y(), 12);
  EXPECT_NEAR(back.longitude_deg, -73.9857, 1e-9);
  EXPECT_NEAR(back.latitude_deg, 40.7484, 1e-9);
  EXPECT_FALSE(back.altitude_m.has_value());
  EXPECT_DOUBLE_EQ(GeoWebMercator::worldPixelToLonLat(256.0 * 8, 128.0 * 8, 3).longitude_deg, -180.0);
  EXPECT_NEAR(GeoWebMercator::worldPixelToLonLat(256.0 * 8, 128.0 * 8, 3).latitude_deg, 0.0, 1e-12);
}

TEST(GeoWebMercatorTest, GroundResolution) {
  EXPECT_DOUBLE_EQ(GeoWebMercator::metersPerPixel(0, 0), 40075016.68557849 / 256.0);
  EXPECT_NEAR(GeoWebMercator::metersPerPixel(0, 0), 156543.03392804097, 1e-8);
  EXPECT_NEAR(GeoWebMercator::metersPerPixel(60, 1), 156543.03392804097 / 4.0, 1e-6);
  EXPECT_DOUBLE_EQ(GeoWebMercator::metersPerPixel(89.9, 5), GeoWebMercator::metersPerPixel(85.05112878, 5));
}

// A tile's width shrinks with the cosine of the latitude and vanishes past the poles; a terrain
// grid's spacing is the larger of the row's north-south and east-west extents over its cells:
// the two agree where a tile is small, and north-south wins where it is not.
TEST(GeoWebMercatorTest, TileWidthAndTerrainGridSpacing) {
  const double c = GeoWebMercator::kEquatorialCircumferenceM;
  EXPECT_DOUBLE_EQ(GeoWebMercator::tileWidthM(0.0, 0), c);
  EXPECT_NEAR(GeoWebMercator::tileWidthM(M_PI / 3.0, 2), c / 8.0, 1e-6);
  EXPECT_EQ(GeoWebMercator::tileWidthM(M_PI * 0.75, 4), 0.0);
  EXPECT_TRUE(std::isnan(GeoWebMercator::tileWidthM(std::numeric_limits<double>::quiet_NaN(), 4)));

  const struct {
    int y;
    int z;
  } rows[] = {{2048, 12}, {1000, 12}, {40, 8}, {131071, 18}};
  for (const auto& row : rows) {
    const double lat = GeoWebMercator::tileYToLat(row.y + 0.5, row.z);
    const double spacing = GeoWebMercator::terrainGridSpacingM(row.y, row.z, lat, 64.0);
    const double width = GeoWebMercator::tileWidthM(lat * velto::map::kDegToRad, row.z) / 64.0;
    EXPECT_NEAR(spacing, width, width * 1e-3) << row.y;
    EXPECT_DOUBLE_EQ(GeoWebMercator::terrainGridSpacingM(row.y, row.z, lat, 32.0), 2.0 * spacing) << row.y;
  }
  // At the top row of zoom 1 the tile reaches the latitude limit: north-south wins over the width
  // at its edge.
  EXPECT_GT(GeoWebMercator::terrainGridSpacingM(0, 1, 85.0, 1.0),
            GeoWebMercator::tileWidthM(85.0 * velto::map::kDegToRad, 1));
}

}  // namespace
