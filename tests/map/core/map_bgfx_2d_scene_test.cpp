#include <velto/map/map_bgfx_2d_scene.h>
#include <velto/map/map_node_declutter.h>
#include <velto/map/map_retained_network_scene.h>

#include <gtest/gtest.h>

#include <QUuid>

#include <cmath>
#include <limits>
#include <numbers>
#include <random>
#include "test_numbers.h"

namespace velto::map {
namespace {

using app::InfrastructureEntity;
using velto::test::kInf;
using velto::test::kNaN;

app::NetworkRenderNode node(quint32 id, InfrastructureEntity kind, double lon, double lat,
                            QUuid uuid = QUuid::createUuid()) {
  app::NetworkRenderNode n;
  n.renderId = id;
  n.id = QStringLiteral("N%1").arg(id);
  n.uuid = uuid;
  n.kind = kind;
  n.coordinate.longitude_deg = lon;
  n.coordinate.latitude_deg = lat;
  return n;
}

app::NetworkRenderLink link(quint32 id, InfrastructureEntity kind, quint32 from, quint32 to,
                            QList<std::pair<double, double>> points) {
  app::NetworkRenderLink l;
  l.renderId = id;
  l.id = QStringLiteral("L%1").arg(id);
  l.uuid = QUuid::createUuid();
  l.kind = kind;
  l.fromNodeRenderId = from;
  l.toNodeRenderId = to;
  for (const auto& [lon, lat] : points) {
    model::CoordinateWGS84 c;
    c.longitude_deg = lon;
    c.latitude_deg = lat;
    l.points.append(c);
  }
  return l;
}

// --- Node decluttering ------------------------------------------------------------------------

TEST(MapNodeDeclutter, GroupsSpreadOnACircleWithNeighboursOneSpacingApart) {
  // Two at one spot: 0.5 either side of the centroid, the lower render id at +x.
  auto offsets = computeNodeDeclutterOffsets({{7, 3.0, 4.0}, {2, 3.0, 4.0}}, 1.0);
  ASSERT_EQ(offsets.size(), 2);
  EXPECT_NEAR(offsets[2].x(), 0.5, 1e-12);
  EXPECT_NEAR(offsets[2].y(), 0.0, 1e-12);
  EXPECT_NEAR(offsets[7].x(), -0.5, 1e-12);

  // Property over random groups: members of a group of n sit on a regular n-gon whose
  // neighbours (in render-id order) are exactly one spacing apart.
  std::mt19937 random(5);
  for (int round = 0; round < 50; ++round) {
    const int n = 2 + static_cast<int>(random() % 7);
    const double spacing = 0.5 + (random() % 100) / 10.0;
    QList<MapNodeDeclutterInput> nodes;
    for (int i = 0; i < n; ++i) {
      nodes.append({static_cast<quint32>(100 - i * 3), 50.0 + (random() % 10) * spacing * 0.01,
                    -20.0 + (random() % 10) * spacing * 0.01});
    }
    const auto result = computeNodeDeclutterOffsets(nodes, spacing);
    ASSERT_EQ(result.size(), n);
    QList<MapNodeDeclutterInput> sorted = nodes;
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    for (int i = 0; i < n; ++i) {
      const auto& a = sorted[i];
      const auto& b = sorted[(i + 1) % n];
      const double ax = a.x + result[a.id].x();
      const double ay = a.y + result[a.id].y();
      const double bx = b.x + result[b.id].x();
      const double by = b.y + result[b.id].y();
      EXPECT_NEAR(std::hypot(bx - ax, by - ay), spacing, 1e-9 * spacing) << "round " << round;
    }
  }
}

TEST(MapNodeDeclutter, ChainsJoinAndEdgeCasesGiveNothing) {
  // A-B and B-C closer than the spacing, A-C not: one group of three.
  EXPECT_EQ(computeNodeDeclutterOffsets({{1, 0.0, 0.0}, {2, 0.8, 0.0}, {3, 1.6, 0.0}}, 1.0).size(), 3);
  // Exactly one spacing apart is not close.
  EXPECT_TRUE(computeNodeDeclutterOffsets({{1, 0.0, 0.0}, {2, 1.0, 0.0}}, 1.0).isEmpty());
  EXPECT_TRUE(computeNodeDeclutterOffsets({}, 1.0).isEmpty());
  EXPECT_TRUE(computeNodeDeclutterOffsets({{1, 0.0, 0.0}}, 1.0).isEmpty());
  EXPECT_TRUE(computeNodeDeclutterOffsets({{1, 0.0, 0.0}, {2, 0.0, 0.0}}, 0.0).isEmpty());
  EXPECT_TRUE(computeNodeDeclutterOffsets({{1, 0.0, 0.0}, {2, 0.0, 0.0}}, -1.0).isEmpty());
}

TEST(MapNodeDeclutter, NonFiniteAndHugeCoordinatesTakeNoPart) {
  const auto offsets = computeNodeDeclutterOffsets(
      {{1, kNaN, 0.0}, {2, 0.0, kInf}, {3, 1e300, 0.0}, {4, 1e300, 0.0}, {5, 0.0, 0.0}, {6, 0.0, 0.0}},
      1e-10);
  EXPECT_EQ(offsets.size(), 2);
  EXPECT_TRUE(offsets.contains(5));
  EXPECT_TRUE(offsets.contains(6));
}

// --- Retained scene ----------------------------------------------------------------------------

TEST(MapRetainedNetworkScene, ChunkKeysAndUsableCoordinates) {
  struct Case {
    double lon, lat;
    quint64 latitudeCell, longitudeCell;
  };
  for (const Case& c : {Case{180.0, 0.0, 360, 0}, Case{-180.0, 0.0, 360, 0}, Case{0.0, 90.0, 719, 720},
                        Case{179.9, -90.0, 0, 1439}, Case{-179.8, 45.1, 540, 0}, Case{540.0, 0.0, 360, 0}}) {
    EXPECT_EQ(mapRetainedChunkKey(c.lon, c.lat), (c.latitudeCell << 32) | c.longitudeCell)
        << c.lon << " " << c.lat;
  }
  EXPECT_TRUE(mapCoordinateUsable(180.0, -90.0));
  EXPECT_FALSE(mapCoordinateUsable(0.0, 90.0001));
  EXPECT_FALSE(mapCoordinateUsable(kNaN, 0.0));
  EXPECT_FALSE(mapCoordinateUsable(0.0, kInf));
}

TEST(MapRetainedNetworkScene, SnapshotRule) {
  app::NetworkRenderSnapshot snapshot;
  snapshot.geometryRevision = 1;
  snapshot.visualRevision = 1;
  const QUuid shared = QUuid::createUuid();
  snapshot.nodes = {node(1, InfrastructureEntity::Junction, 10.0, 50.0, shared),
                    node(2, InfrastructureEntity::Tank, 10.0, kNaN, shared)};
  snapshot.links = {link(1, InfrastructureEntity::Pipe, 1, 2, {{10.0, kNaN}, {10.3, 50.0}})};

  MapRetainedNetworkScene scene;
  auto change = scene.assignSnapshot(snapshot);
  EXPECT_TRUE(change.geometry && change.names);
  // Duplicate UUIDs keep the later node; both stay in the lists.
  ASSERT_EQ(scene.nodeIndex.size(), 1);
  EXPECT_EQ(scene.nodeIndex[shared].renderId, 2u);
  EXPECT_EQ(scene.nodes.size(), 2);
  // The unusable node is in no chunk; the link sits in the chunk of its first usable vertex.
  EXPECT_EQ(scene.chunks[mapRetainedChunkKey(10.0, 50.0)].nodes, QList<qint64>{0});
  EXPECT_EQ(scene.chunks[mapRetainedChunkKey(10.3, 50.0)].links, QList<qint64>{0});

  change = scene.assignSnapshot(snapshot);
  EXPECT_FALSE(change.geometry || change.names);

  // A visual revision renames without touching the model's copy.
  app::NetworkRenderSnapshot renamed = snapshot;
  renamed.visualRevision = 2;
  renamed.nodes[0].id = QStringLiteral("renamed");
  change = scene.assignSnapshot(renamed);
  EXPECT_FALSE(change.geometry);
  EXPECT_TRUE(change.names);
  EXPECT_EQ(scene.nodes[0].id, QStringLiteral("renamed"));
  scene.nodes[0].id = QStringLiteral("retained only");
  EXPECT_EQ(renamed.nodes[0].id, QStringLiteral("renamed"));

  // Other counts: only the revision is stored.
  app::NetworkRenderSnapshot shorter = renamed;
  shorter.visualRevision = 3;
  shorter.nodes.removeLast();
  shorter.nodes[0].id = QStringLiteral("not taken");
  change = scene.assignSnapshot(shorter);
  EXPECT_TRUE(change.names);
  EXPECT_EQ(scene.visualRevision, 3u);
  EXPECT_EQ(scene.nodes[0].id, QStringLiteral("retained only"));

  // An empty snapshot with a new geometry revision empties everything.
  app::NetworkRenderSnapshot empty;
  empty.geometryRevision = 9;
  change = scene.assignSnapshot(empty);
  EXPECT_TRUE(change.geometry);
  EXPECT_TRUE(scene.nodeIndex.isEmpty() && scene.linkIndex.isEmpty() && scene.chunks.isEmpty());
  const MapBgfx2dNetworkInput input = mapBgfx2dNetworkInput(scene);
  EXPECT_TRUE(input.valid);
  EXPECT_EQ(input.revision, 9u);
  EXPECT_FALSE(mapBgfx2dNetworkInput(MapRetainedNetworkScene{}).valid);
}

// --- Scene preparation --------------------------------------------------------------------------

MapBgfx2dNetworkInput input(quint64 revision, QList<MapBgfx2dInputNode> nodes,
                            QList<MapBgfx2dInputLink> links,
                            QList<MapBgfx2dInputAttachment> attachments = {}) {
  return {true, revision, std::move(nodes), std::move(links), std::move(attachments)};
}

TEST(MapBgfx2dScene, Preparation) {
  struct Case {
    const char* name;
    QList<MapBgfx2dGeoPoint> points;
    QList<qsizetype> polylineSizes;
  };
  const Case cases[] = {
      {"two points", {{10, 50}, {10.1, 50}}, {2}},
      {"NaN in the middle of three", {{10, 50}, {kNaN, 50}, {10.2, 50}}, {}},
      {"NaN splits four into two", {{10, 50}, {10.1, 50}, {10.2, kNaN}, {10.3, 50}, {10.4, 50}}, {2, 2}},
      {"latitude beyond 90", {{10, 50}, {10, 91}, {10, 51}, {10, 52}}, {2}},
  };
  for (const Case& c : cases) {
    MapBgfx2dScene scene;
    scene.declutter = false;
    ASSERT_TRUE(scene.prepare(input(1, {}, {{1, InfrastructureEntity::Pipe, 0, 0, c.points, true}})))
        << c.name;
    QList<qsizetype> sizes;
    for (const auto& polyline : scene.links) {
      sizes.append(polyline.points.size());
    }
    EXPECT_EQ(sizes, c.polylineSizes) << c.name;
  }

  // Antimeridian continuity.
  MapBgfx2dScene scene;
  scene.declutter = false;
  ASSERT_TRUE(
      scene.prepare(input(1, {}, {{1, InfrastructureEntity::Pipe, 0, 0, {{179.9, 0}, {-179.9, 0}}, true}})));
  ASSERT_EQ(scene.links.size(), 1);
  EXPECT_NEAR(scene.links[0].points[0].x, 0.99972, 1e-5);
  EXPECT_NEAR(scene.links[0].points[1].x, 1.00028, 1e-5);
  // Same revision again: nothing; a not-valid input leaves the scene alone.
  const quint64 id = scene.preparationId;
  EXPECT_FALSE(scene.prepare(input(1, {}, {})));
  MapBgfx2dNetworkInput invalid;
  EXPECT_FALSE(scene.prepare(invalid));
  EXPECT_EQ(scene.preparationId, id);
  EXPECT_EQ(scene.links.size(), 1);
  EXPECT_TRUE(scene.prepare(input(2, {}, {})));
  EXPECT_GT(scene.preparationId, id);
  EXPECT_EQ(scene.generation, 2u);

  // World conversion at the edges.
  EXPECT_DOUBLE_EQ(MapBgfx2d::worldFromWgs84(-180, 0).x, 0.0);
  EXPECT_DOUBLE_EQ(MapBgfx2d::worldFromWgs84(180, 0).x, 0.0);
  EXPECT_DOUBLE_EQ(MapBgfx2d::worldFromWgs84(0, 0).y, 0.5);
  EXPECT_DOUBLE_EQ(MapBgfx2d::worldFromWgs84(0, 89).y, 0.0);
  EXPECT_DOUBLE_EQ(MapBgfx2d::worldFromWgs84(0, -89).y, 1.0);
}

TEST(MapBgfx2dScene, DeclutterMovesNodesAndOnlyTheLinkEndsAtThem) {
  const double lat = 47.0;
  MapBgfx2dScene scene;  // decluttering on by default
  ASSERT_TRUE(scene.prepare(
      input(1,
            {{1, InfrastructureEntity::Junction, 8.0, lat, true},
             {2, InfrastructureEntity::Junction, 8.0, lat, true},
             {3, InfrastructureEntity::Junction, 8.01, lat, true},
             {4, InfrastructureEntity::DemandPoint, kNaN, lat, false}},
            {{1, InfrastructureEntity::Pipe, 3, 1, {{8.01, lat}, {8.005, lat + 0.001}, {8.0, lat}}, true}},
            {{2, 8.0, lat, 8.01, lat}})));
  ASSERT_EQ(scene.nodes.size(), 3);  // the NaN demand point is left out
  const double metre = 1.0 / (std::cos(lat * std::numbers::pi / 180.0) * 40075016.68557849);
  const double apart = std::hypot(scene.nodes[0].x - scene.nodes[1].x, scene.nodes[0].y - scene.nodes[1].y);
  EXPECT_NEAR(apart / metre, 1.0, 1e-6);
  const MapBgfx2d::WorldPoint plain = MapBgfx2d::worldFromWgs84(8.0, lat);
  const MapBgfx2d::WorldPoint middle = MapBgfx2d::worldFromWgs84(8.005, lat + 0.001);
  const auto& points = scene.links[0].points;
  EXPECT_DOUBLE_EQ(points[2].x, scene.nodes[0].x);  // end node 1 moved
  EXPECT_DOUBLE_EQ(points[2].y, scene.nodes[0].y);
  EXPECT_NE(points[2].x, plain.x);
  EXPECT_DOUBLE_EQ(points[1].x, middle.x);  // the middle point stays
  EXPECT_DOUBLE_EQ(points[0].x, scene.nodes[2].x);
  // The attachment's demand-point end moves with node 2; its target does not.
  EXPECT_DOUBLE_EQ(scene.attachments[0].from.x, scene.nodes[1].x);
  EXPECT_DOUBLE_EQ(scene.attachments[0].to.x, MapBgfx2d::worldFromWgs84(8.01, lat).x);

  // filtered keeps exactly the requested keys, in order, never attachments.
  const QSet<quint64> keys{mapRenderKey(InfrastructureEntity::Junction, 2),
                           mapRenderKey(InfrastructureEntity::Pipe, 1),
                           mapRenderKey(InfrastructureEntity::Tank, 1)};
  const MapBgfx2dScene part = scene.filtered(keys);
  ASSERT_EQ(part.nodes.size(), 1);
  EXPECT_EQ(part.nodes[0].renderId, 2u);
  EXPECT_EQ(part.links.size(), 1);
  EXPECT_TRUE(part.attachments.isEmpty());
  EXPECT_EQ(part.generation, 1u);
  EXPECT_NE(part.preparationId, scene.preparationId);
  const MapBgfx2dScene none = scene.filtered({});
  EXPECT_TRUE(none.nodes.isEmpty() && none.links.isEmpty());
  EXPECT_NE(none.preparationId, part.preparationId);
}

TEST(MapBgfx2dSymbology, Sizes) {
  using app::NetworkSymbologySizeUnit;
  struct Case {
    const char* name;
    std::function<void(app::MapNetworkRenderSymbology&)> set;
    double latitude, zoom;
    std::function<double(const MapBgfx2dSymbology::Sizes&)> get;
    double expected;
  };
  const double metresPerPixelAtZero = 40075016.68557849 / 256.0;
  const Case cases[] = {
      {"node 10 px", [](auto& s) { s.nodeSizePixels = 10; }, 0, 0, [](const auto& z) { return z.nodeRadius; },
       5},
      {"node 1 px", [](auto& s) { s.nodeSizePixels = 1; }, 0, 0, [](const auto& z) { return z.nodeRadius; },
       1},
      {"link 0.5 m at zoom 0",
       [](auto& s) {
         s.linkThicknessUnit = NetworkSymbologySizeUnit::Metres;
         s.linkThicknessMetres = 0.5;
       },
       0, 0, [](const auto& z) { return z.linkWidth; }, 1},
      {"link 20 m at zoom 16",
       [](auto& s) {
         s.linkThicknessUnit = NetworkSymbologySizeUnit::Metres;
         s.linkThicknessMetres = 20;
       },
       0, 16, [](const auto& z) { return z.linkWidth; }, 20 / (metresPerPixelAtZero / 65536.0)},
      {"icon NaN metres",
       [](auto& s) {
         s.iconSizeUnit = NetworkSymbologySizeUnit::Metres;
         s.iconSizeMetres = kNaN;
       },
       0, 0, [](const auto& z) { return z.iconSize; }, 1},
      {"arrows 10", [](auto& s) { s.flowArrowSize = 10; }, 0, 0,
       [](const auto& z) { return z.chevronHalfStroke; }, 1},
      {"arrows 0 size", [](auto& s) { s.flowArrowSize = 0; }, 0, 0,
       [](const auto& z) { return z.chevronSize; }, 0},
      {"arrows 0 stroke", [](auto& s) { s.flowArrowSize = 0; }, 0, 0,
       [](const auto& z) { return z.chevronHalfStroke; }, 0.5},
      {"heat map off",
       [](auto& s) {
         s.heatmapValues = {kNaN, 1.0};
       },
       0, 0, [](const auto& z) { return z.heatmapRadius; }, 0},
      {"heat map 30 px",
       [](auto& s) {
         s.heatmapMetric = app::VisualHeatmap::Pressure;
         s.heatmapValues = {kNaN, 1.0};
         s.heatmapRadiusUnit = app::HeatmapRadiusUnit::Pixels;
         s.heatmapRadiusPixels = 30;
       },
       0, 0, [](const auto& z) { return z.heatmapRadius; }, 30},
      {"heat map without values", [](auto& s) { s.heatmapMetric = app::VisualHeatmap::Pressure; }, 0, 0,
       [](const auto& z) { return z.heatmapRadius; }, 0},
      {"solid centre clamps", [](auto& s) { s.heatmapSolidCenter = 100; }, 0, 0,
       [](const auto& z) { return z.heatmapSolidCenter; }, 0.9},
  };
  for (const Case& c : cases) {
    app::MapNetworkRenderSymbology symbology;
    c.set(symbology);
    EXPECT_NEAR(c.get(MapBgfx2dSymbology::sizes(symbology, c.latitude, c.zoom)), c.expected, 1e-9) << c.name;
  }
}

}  // namespace
}  // namespace velto::map
