// The globe heat map's markers, colours and radius as the map view hands them to the surface.

#include <velto/app/network_symbology_palette.h>
#include <velto/map/map_globe_heatmap_markers.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velto::map {
namespace {

app::NetworkRenderNode heatNode(quint32 id, double lon, double lat) {
  app::NetworkRenderNode n;
  n.renderId = id;
  n.uuid = QUuid(id, 7, 7, 1, 2, 3, 4, 5, 6, 7, 8);
  n.coordinate.longitude_deg = lon;
  n.coordinate.latitude_deg = lat;
  return n;
}

TEST(MapGlobeHeatmapMarkers, ColoursFollowThePaletteStopsOverTheRange) {
  const auto stops = app::networkSymbologyPaletteColors(app::NetworkSymbologyPalette::Viridis);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    const char* name;
    double value, minimum, maximum;
    bool flipped;
    QColor expected;
  };
  const Case cases[] = {
      {"low end", 10.0, 10.0, 20.0, false, stops[0]},
      {"high end", 20.0, 10.0, 20.0, false, stops[6]},
      {"below the range", -5.0, 10.0, 20.0, false, stops[0]},
      {"above the range", 99.0, 10.0, 20.0, false, stops[6]},
      {"flipped", 20.0, 10.0, 20.0, true, stops[0]},
      {"a stop", 10.0 + 10.0 * 2.0 / 6.0, 10.0, 20.0, false, stops[2]},
      {"equal ends give the middle", 3.0, 5.0, 5.0, false, stops[3]},
      {"no value", nan, 10.0, 20.0, false, QColor()},
      {"no range", 15.0, 10.0, inf, false, QColor()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QColor got =
        mapGlobeHeatmapColor(c.value, c.minimum, c.maximum, app::NetworkSymbologyPalette::Viridis, c.flipped);
    EXPECT_EQ(got.isValid(), c.expected.isValid());
    if (c.expected.isValid()) {
      EXPECT_EQ(got.rgb(), c.expected.rgb());
    }
  }
  // Halfway between two stops, each channel rounded to the nearest integer.
  const QColor half =
      mapGlobeHeatmapColor(10.0 + 10.0 / 12.0, 10.0, 20.0, app::NetworkSymbologyPalette::Viridis, false);
  EXPECT_EQ(half.red(), int(std::lround((stops[0].red() + stops[1].red()) / 2.0)));
  EXPECT_EQ(half.green(), int(std::lround((stops[0].green() + stops[1].green()) / 2.0)));
  EXPECT_EQ(half.blue(), int(std::lround((stops[0].blue() + stops[1].blue()) / 2.0)));
}

TEST(MapGlobeHeatmapMarkers, VisibleNodesWithAPositionInRenderIdOrder) {
  app::MapNetworkRenderSymbology symbology;
  symbology.heatmapMetric = app::VisualHeatmap::Elevation;
  symbology.ranges.heatmapMinimum = 0.0;
  symbology.ranges.heatmapMaximum = 1.0;
  symbology.heatmapValues = {0.0, 1.0, 0.5, std::nan(""), 0.25};  // by render id
  const QList<app::NetworkRenderNode> nodes = {heatNode(4, 1.0, 2.0),          heatNode(2, 3.0, 4.0),
                                               heatNode(1, std::nan(""), 0.0), heatNode(3, 5.0, 6.0),
                                               heatNode(9, 7.0, 8.0),          heatNode(5, 9.0, 9.0)};
  const QList<MapGlobeHeatmapMarker> markers =
      mapGlobeHeatmapMarkers(nodes, {heatNode(5, 0, 0).uuid}, symbology);
  ASSERT_EQ(markers.size(), 4);
  const qint32 ids[] = {2, 3, 4, 9};
  const bool active[] = {true, false, true, false};  // 3 has no value, 9 lies beyond the list
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(markers[i].nodeId, ids[i]);
    EXPECT_EQ(markers[i].active, active[i]);
    EXPECT_EQ(markers[i].color.isValid(), active[i]);
  }
  EXPECT_DOUBLE_EQ(markers[0].longitude, 3.0);
  EXPECT_DOUBLE_EQ(markers[0].latitude, 4.0);

  symbology.heatmapMetric = app::VisualHeatmap::None;
  EXPECT_TRUE(mapGlobeHeatmapMarkers(nodes, {}, symbology).isEmpty());
}

TEST(MapGlobeHeatmapMarkers, ARadiusInPixelsGrowsWithTheCameraDistance) {
  app::MapNetworkRenderSymbology symbology;
  symbology.heatmapRadiusUnit = app::HeatmapRadiusUnit::Pixels;
  symbology.heatmapRadiusPixels = 50;
  const double near = mapGlobeHeatmapRadiusM(symbology, 1000.0, 800);
  EXPECT_NEAR(near, 1000.0 * 2.0 * 50.0 * std::tan(M_PI / 8.0) / 800.0, 1e-9);
  EXPECT_NEAR(mapGlobeHeatmapRadiusM(symbology, 4000.0, 800), 4.0 * near, 1e-9);
  EXPECT_NEAR(mapGlobeHeatmapRadiusM(symbology, 0.0, 0), 2.0 * 50.0 * std::tan(M_PI / 8.0), 1e-9)
      << "distance and height at least 1";
  symbology.heatmapRadiusUnit = app::HeatmapRadiusUnit::Metres;
  symbology.heatmapRadiusMetres = 400;
  EXPECT_DOUBLE_EQ(mapGlobeHeatmapRadiusM(symbology, 1000.0, 800), 400.0);
  symbology.heatmapRadiusMetres = -3;
  EXPECT_DOUBLE_EQ(mapGlobeHeatmapRadiusM(symbology, 1000.0, 800), 0.0);
}

}  // namespace
}  // namespace velto::map
