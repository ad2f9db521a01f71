// The globe network scene's geometry: ribbons, nodes, icons, junction instances, draping, the
// stream budget and bad input.

#include "../map_globe_network_test_support.h"

#include <velto/map/map_globe_network_scene.h>
#include <velto/map/map_icon_atlas.h>

#include <GeographicLib/Geodesic.hpp>

#include <QtGlobal>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <random>

namespace velto::map {
namespace {

using namespace globe_test;

void expectNear(const QVector3D& a, const QVector3D& b, float tolerance, const char* what) {
  EXPECT_NEAR(a.x(), b.x(), tolerance) << what;
  EXPECT_NEAR(a.y(), b.y(), tolerance) << what;
  EXPECT_NEAR(a.z(), b.z(), tolerance) << what;
}

// Every vertex is listed exactly once, under the key of its own kind and render id.
void expectIndexListsExact(const MapGlobeNetworkScene& scene) {
  QList<int> linkSeen(scene.linkVertices().size(), 0);
  const QHash<quint64, QList<int>> links = scene.linkVertexIndices();
  for (auto it = links.cbegin(); it != links.cend(); ++it) {
    for (int i : *it) {
      ASSERT_GE(i, 0);
      ASSERT_LT(i, scene.linkVertices().size());
      const MapNetworkLinkVertex& v = scene.linkVertices().at(i);
      EXPECT_EQ(mapGlobeEntityKey(v.kind, v.renderId), it.key());
      ++linkSeen[i];
    }
  }
  for (int seen : linkSeen) {
    EXPECT_EQ(seen, 1);
  }
  QList<int> nodeSeen(scene.nodeVertices().size(), 0);
  const QHash<quint64, QList<int>> nodes = scene.nodeVertexIndices();
  for (auto it = nodes.cbegin(); it != nodes.cend(); ++it) {
    for (int i : *it) {
      ASSERT_GE(i, 0);
      ASSERT_LT(i, scene.nodeVertices().size());
      const MapNetworkNodeVertex& v = scene.nodeVertices().at(i);
      EXPECT_EQ(mapGlobeEntityKey(v.kind, v.renderId), it.key());
      ++nodeSeen[i];
    }
  }
  for (int seen : nodeSeen) {
    EXPECT_EQ(seen, 1);
  }
}

app::NetworkRenderSnapshot twoJunctions(InfrastructureEntity linkKind) {
  app::NetworkRenderSnapshot s;
  s.geometryRevision = 1;
  s.nodes = {node(1, InfrastructureEntity::Junction, 10.0, 50.0, 100.0),
             node(2, InfrastructureEntity::Junction, 10.01, 50.0, 110.0)};
  s.links = {link(1, linkKind, 1, 2, {{10.0, 50.0}, {10.01, 50.0}}, {100.0, 110.0})};
  return s;
}

TEST(MapGlobeNetworkGeometry, TwoPointPipeAndPumpGiveTheGoldenRibbon) {
  for (InfrastructureEntity kind : {InfrastructureEntity::Pipe, InfrastructureEntity::Pump}) {
    SCOPED_TRACE(int(kind));
    MapGlobeNetworkScene scene;
    scene.setNetworkSnapshot(twoJunctions(kind));
    const auto origin = ecef(10.0, 50.0, 0.0);
    const QVector3D p0 = relative(ecef(10.0, 50.0, 102.0), origin);
    const QVector3D p1 = relative(ecef(10.01, 50.0, 112.0), origin);
    const QVector3D width = QVector3D::crossProduct(up(10.005, 50.0), p1 - p0).normalized();
    ASSERT_EQ(scene.linkVertices().size(), 6);
    const float corners[6][2] = {{0, -1}, {1, -1}, {1, 1}, {0, -1}, {1, 1}, {0, 1}};
    for (int i = 0; i < 6; ++i) {
      const MapNetworkLinkVertex& v = scene.linkVertices().at(i);
      expectNear(v.position, p0, 2e-3f, "start");
      expectNear(v.otherEnd, p1, 2e-3f, "end");
      EXPECT_EQ(v.corner, QVector2D(corners[i][0], corners[i][1]));
      EXPECT_EQ(v.color, QVector4D(1.0f, 1.0f, 0.0f, 1.0f));
      EXPECT_EQ(v.extraWidthPx, 0.0f);
      expectNear(v.widthDirection, width, 1e-4f, "width");
      EXPECT_EQ(v.renderId, 1u);
      EXPECT_EQ(v.kind, quint8(kind));
    }
    EXPECT_EQ(scene.linkVertexIndices().value(mapGlobeEntityKey(quint8(kind), 1)),
              (QList<int>{0, 1, 2, 3, 4, 5}));
    EXPECT_EQ(scene.entityKeyByUuid().value(entityUuid(kind, 1)), mapGlobeEntityKey(quint8(kind), 1));
    ASSERT_EQ(scene.linkPaths().size(), 1);
    EXPECT_NEAR(scene.linkPaths().at(0).lengthM, double((p1 - p0).length()), 1e-3);
    // Junctions are instances only: no node quads, no icons.
    EXPECT_TRUE(scene.nodeVertices().isEmpty());
    ASSERT_EQ(scene.junctionInstances().size(), 2);
    expectNear(scene.junctionInstances().at(1).position, p1, 2e-3f, "junction");
    EXPECT_EQ(scene.junctionInstances().at(1).styleIndex, 2.0f);
    EXPECT_EQ(scene.junctionInstances().at(1).radius, 1.0f);
    if (kind == InfrastructureEntity::Pump) {
      ASSERT_EQ(scene.iconMarkers().size(), 1);
      expectNear(scene.iconMarkers().at(0).position, (p0 + p1) * 0.5f, 2e-3f, "pump icon");
      ASSERT_EQ(scene.iconVertices().size(), 6);
      EXPECT_EQ(scene.iconVertices().at(0).color, QVector4D(1.0f, 1.0f, 0.0f, 1.0f));
      EXPECT_EQ(scene.iconVertices().at(0).kind, quint8(InfrastructureEntity::Pump));
    } else {
      EXPECT_TRUE(scene.iconMarkers().isEmpty());
    }
  }
}

TEST(MapGlobeNetworkGeometry, LongSpansFollowTheGeodesicWithWidthsAcrossUpAndPiece) {
  app::NetworkRenderSnapshot s;
  s.geometryRevision = 1;
  s.nodes = {node(1, InfrastructureEntity::Junction, 10.0, 50.0, 0.0),
             node(2, InfrastructureEntity::Junction, 10.15, 50.05, 40.0)};
  s.links = {link(1, InfrastructureEntity::Pipe, 1, 2, {{10.0, 50.0}, {10.15, 50.05}}, {0.0, 40.0})};
  MapGlobeNetworkScene scene;
  scene.setNetworkSnapshot(s);
  const GeographicLib::Geodesic& g = GeographicLib::Geodesic::WGS84();
  double distance = 0.0, azimuth = 0.0, azimuth2 = 0.0;
  g.Inverse(50.0, 10.0, 50.05, 10.15, distance, azimuth, azimuth2);
  const int pieces = int(std::ceil(distance / 5042.520030399553));
  ASSERT_EQ(pieces, 3);
  ASSERT_EQ(scene.linkVertices().size(), 6 * pieces);
  const auto origin = ecef(10.0, 50.0, 0.0);
  for (int i = 1; i < pieces; ++i) {
    double lat = 0.0, lon = 0.0;
    g.Direct(50.0, 10.0, azimuth, distance * i / pieces, lat, lon);
    const double height = 2.0 + 40.0 * i / pieces;
    const QVector3D expected = relative(ecef(lon, lat, height), origin);
    const MapNetworkLinkVertex& v = scene.linkVertices().at(6 * i);
    expectNear(v.position, expected, 1e-3f, "interior point");
    expectNear(scene.linkVertices().at(6 * i - 1).otherEnd, expected, 1e-3f, "previous piece's end");
  }
  for (int i = 0; i < pieces; ++i) {
    const MapNetworkLinkVertex& v = scene.linkVertices().at(6 * i);
    const double midLon = 10.0 + 0.15 * (i + 0.5) / pieces;
    const double midLat = 50.0 + 0.05 * (i + 0.5) / pieces;
    EXPECT_NEAR(v.widthDirection.length(), 1.0f, 1e-5f);
    EXPECT_NEAR(QVector3D::dotProduct(v.widthDirection, up(midLon, midLat)), 0.0f, 2e-4f);
    EXPECT_NEAR(QVector3D::dotProduct(v.widthDirection, (v.otherEnd - v.position).normalized()), 0.0f, 1e-5f);
  }
  EXPECT_EQ(MapGlobeLinkGeometry::curvedSegmentCount(5042.0), 1);
  EXPECT_EQ(MapGlobeLinkGeometry::curvedSegmentCount(10000.0), 2);
  EXPECT_EQ(MapGlobeLinkGeometry::curvedSegmentCount(qQNaN()), 1);
  EXPECT_EQ(MapGlobeLinkGeometry::curvedSegmentCount(1e12), 4096);
}

TEST(MapGlobeNetworkGeometry, PipeBendsDrapeOnTheDrawnSurfaceAndRefreshOnlyPastFiveCentimetres) {
  app::NetworkRenderSnapshot s;
  s.geometryRevision = 1;
  s.nodes = {node(1, InfrastructureEntity::Junction, 10.0, 50.0, 100.0),
             node(2, InfrastructureEntity::Junction, 10.01, 50.0, 110.0)};
  s.links = {link(1, InfrastructureEntity::Pipe, 1, 2, {{10.0, 50.0}, {10.005, 50.001}, {10.01, 50.0}},
                  {100, 1, 110}),
             link(2, InfrastructureEntity::Pump, 1, 2, {{10.0, 50.0}, {10.005, 49.999}, {10.01, 50.0}},
                  {100, 7, 110})};
  double lift = 0.0;
  const auto surface = [&lift](double lon) { return 300.0 + 1000.0 * (lon - 10.0) + lift; };
  for (double offset : {0.0, 10.0}) {
    SCOPED_TRACE(offset);
    lift = 0.0;
    MapGlobeNetworkScene scene;
    scene.setVerticalExaggeration(2.0);
    scene.setGroundOffsetM(offset);
    scene.setSurfaceHeightResolver([&](const model::CoordinateWGS84& c, double* h) {
      *h = surface(c.longitude_deg);
      return true;
    });
    scene.setNetworkSnapshot(s);
    const double g = std::max(2.0, offset);
    const auto origin = ecef(10.0, 50.0, 0.0);
    ASSERT_EQ(scene.linkVertices().size(), 24);
    // Pipe: ends at elevation × exaggeration + g, the bend at the surface + g.
    expectNear(scene.linkVertices().at(0).position, relative(ecef(10.0, 50.0, 200.0 + g), origin), 2e-3f,
               "end");
    expectNear(scene.linkVertices().at(6).position,
               relative(ecef(10.005, 50.001, surface(10.005) + g), origin), 2e-3f, "bend");
    expectNear(scene.linkVertices().at(6).otherEnd, relative(ecef(10.01, 50.0, 220.0 + g), origin), 2e-3f,
               "end");
    // Pump bends are never draped.
    expectNear(scene.linkVertices().at(18).position, relative(ecef(10.005, 49.999, 14.0 + g), origin), 2e-3f,
               "pump bend");
    ASSERT_EQ(scene.drapedPipeBends().size(), 1);
    EXPECT_DOUBLE_EQ(scene.drapedPipeBends().at(0).surfaceHeightM, surface(10.005));

    const int rebuilds = scene.rebuildCounts().geometry;
    lift = 0.049;
    EXPECT_FALSE(scene.refreshDrapedPipeBendHeights());
    EXPECT_EQ(scene.rebuildCounts().geometry, rebuilds);
    lift = 0.05;
    EXPECT_TRUE(scene.refreshDrapedPipeBendHeights());
    EXPECT_DOUBLE_EQ(scene.drapedPipeBends().at(0).surfaceHeightM, surface(10.005));
    expectNear(scene.linkVertices().at(6).position,
               relative(ecef(10.005, 50.001, surface(10.005) + g), origin), 2e-3f, "moved bend");
  }
}

void expectSameLinkVertices(const QList<MapNetworkLinkVertex>& a, const QList<MapNetworkLinkVertex>& b,
                            const char* what) {
  ASSERT_EQ(a.size(), b.size()) << what;
  for (qsizetype i = 0; i < a.size(); ++i) {
    const MapNetworkLinkVertex& x = a.at(i);
    const MapNetworkLinkVertex& y = b.at(i);
    ASSERT_TRUE(x.position == y.position && x.otherEnd == y.otherEnd && x.corner == y.corner &&
                x.color == y.color && x.extraWidthPx == y.extraWidthPx &&
                x.widthDirection == y.widthDirection && x.renderId == y.renderId && x.kind == y.kind)
        << what << " vertex " << i;
  }
}

// Moved bends are re-draped in place; the result is the whole rebuild's.
TEST(MapGlobeNetworkGeometry, MovedBendsRedrapeInPlaceAsAWholeRebuildWould) {
  app::NetworkRenderSnapshot s;
  s.geometryRevision = 1;
  s.nodes = {node(1, InfrastructureEntity::Junction, 10.0, 50.0, 100.0),
             node(2, InfrastructureEntity::Junction, 10.02, 50.0, 110.0),
             node(3, InfrastructureEntity::DemandPoint, 10.001, 50.002, qQNaN())};
  // A long bent pipe (geodesic pieces on both sides of its bends), a short one and a pump.
  s.links = {link(1, InfrastructureEntity::Pipe, 1, 2,
                  {{10.0, 50.0}, {10.08, 50.03}, {10.1, 50.0}, {10.02, 50.0}}, {100, 0, 0, 110}),
             link(2, InfrastructureEntity::Pipe, 2, 1, {{10.02, 50.0}, {10.01, 50.001}, {10.0, 50.0}},
                  {110, 0, 100}),
             link(3, InfrastructureEntity::Pump, 1, 2, {{10.0, 50.0}, {10.02, 50.0}}, {100, 110})};
  app::NetworkRenderDemandPointAttachment a;
  a.demandPointRenderId = 3;
  a.demandPointUuid = entityUuid(InfrastructureEntity::DemandPoint, 3);
  a.demandPointCoordinate = coordinate(10.001, 50.002);
  a.targetCoordinate = coordinate(10.0, 50.0);
  s.demandPointAttachments = {a};
  struct Case {
    const char* name;
    double lift;    // added to the surface east of 10.05°
    double global;  // added everywhere
    bool xray;
    int flowRebuilds;  // 0 when the chevrons were rewritten in place
  };
  const Case cases[] = {
      {"a bend moves by 1 m", 1.0, 0.0, false, 0},
      {"a bend moves by 30 km: the flow markers change", 30000.0, 0.0, false, 1},
      {"everything moves, demand point too", 0.0, 7.0, false, 0},
      {"with the X-ray the whole geometry is rebuilt", 1.0, 0.0, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    double lift = 0.0;
    double global = 0.0;
    const auto build = [&](MapGlobeNetworkScene& scene) {
      app::MapNetworkRenderSymbology symbology;
      symbology.linkFlowDirections = {1, 1, 1};
      scene.setSymbology(symbology);
      scene.setFlowDirectionPixelsPerMeter(0.05);
      scene.setSelectedEntity(InfrastructureEntity::Pipe, entityUuid(InfrastructureEntity::Pipe, 1));
      scene.setUndergroundXRayEnabled(c.xray);
      scene.setTerrainElevationResolver([](const model::CoordinateWGS84&, double* e, double* spacing) {
        *e = 0.0;
        *spacing = 30.0;
        return true;
      });
      scene.setSurfaceHeightResolver([&](const model::CoordinateWGS84& coordinate, double* h) {
        *h = 300.0 + global + (coordinate.longitude_deg > 10.05 ? lift : 0.0);
        return true;
      });
      scene.setNetworkSnapshot(s);
    };
    MapGlobeNetworkScene scene;
    build(scene);
    const int rebuilds = scene.rebuildCounts().geometry;
    const int flowRebuilds = scene.rebuildCounts().flowDirections;
    lift = c.lift;
    global = c.global;
    ASSERT_TRUE(scene.refreshDrapedPipeBendHeights());
    EXPECT_EQ(scene.rebuildCounts().geometry, rebuilds + (c.xray ? 1 : 0));
    EXPECT_EQ(scene.rebuildCounts().flowDirections, flowRebuilds + c.flowRebuilds);
    MapGlobeNetworkScene whole;
    build(whole);
    expectSameLinkVertices(scene.linkVertices(), whole.linkVertices(), "links");
    expectSameLinkVertices(scene.flowDirectionVertices(), whole.flowDirectionVertices(), "flow");
    expectSameLinkVertices(scene.selectedLinkVertices(), whole.selectedLinkVertices(), "selection");
    ASSERT_EQ(scene.linkPaths().size(), whole.linkPaths().size());
    for (qsizetype i = 0; i < scene.linkPaths().size(); ++i) {
      EXPECT_EQ(scene.linkPaths().at(i).lengthM, whole.linkPaths().at(i).lengthM);
    }
    ASSERT_EQ(scene.nodeVertices().size(), whole.nodeVertices().size());
    EXPECT_EQ(scene.nodeVertices().at(0).position, whole.nodeVertices().at(0).position);
    EXPECT_EQ(scene.drapedPipeBends().at(0).surfaceHeightM, whole.drapedPipeBends().at(0).surfaceHeightM);
    EXPECT_GT(scene.flowDirectionVertices().size(), 0);
  }
}

TEST(MapGlobeNetworkGeometry, DeclutterMovesLinkEndsWithTheirNodes) {
  app::NetworkRenderSnapshot s;
  s.geometryRevision = 1;
  s.nodes = {node(1, InfrastructureEntity::Junction, 10.0, 50.0, 5.0),
             node(2, InfrastructureEntity::Junction, 10.0, 50.0, 5.0),
             node(3, InfrastructureEntity::Tank, 10.01, 50.0, 5.0)};
  s.links = {link(1, InfrastructureEntity::Pipe, 1, 3, {{10.0, 50.0}, {10.01, 50.0}}, {5, 5}),
             link(2, InfrastructureEntity::Pipe, 3, 2, {{10.01, 50.0}, {10.0, 50.0}}, {5, 5})};
  MapGlobeNetworkScene scene;
  scene.setNetworkSnapshot(s);
  ASSERT_EQ(scene.declutterOffsets().size(), 2);
  const QVector3D j1 = scene.junctionMarkers().at(0).position;
  const QVector3D j2 = scene.junctionMarkers().at(1).position;
  EXPECT_GT((j1 - j2).length(), 0.5f);
  expectNear(scene.linkVertices().at(0).position, j1, 1e-3f, "first link start");
  expectNear(scene.linkVertices().at(6).otherEnd, j2, 1e-3f, "second link end");
  // The tank is not moved, and both links meet it at its quad.
  expectNear(scene.linkVertices().at(0).otherEnd, scene.nodeVertices().at(0).position, 1e-3f, "tank end");
  expectIndexListsExact(scene);

  scene.setNodeDeclutteringEnabled(false);
  EXPECT_TRUE(scene.declutterOffsets().isEmpty());
  expectNear(scene.junctionMarkers().at(0).position, scene.junctionMarkers().at(1).position, 1e-4f,
             "undecluttered");
}

TEST(MapGlobeNetworkGeometry, NonFiniteVerticesBreakTheRibbon) {
  app::NetworkRenderSnapshot s;
  s.geometryRevision = 1;
  s.nodes = {node(1, InfrastructureEntity::Junction, 10.0, 50.0),
             node(2, InfrastructureEntity::Junction, 10.004, 50.0)};
  s.links = {link(1, InfrastructureEntity::Pipe, 1, 2,
                  {{10.0, 50.0}, {10.001, 50.0}, {10.002, qQNaN()}, {10.003, 50.0}, {10.004, 50.0}}),
             link(2, InfrastructureEntity::Pipe, 1, 2, {{10.0, 50.0}})};
  MapGlobeNetworkScene scene;
  scene.setNetworkSnapshot(s);
  ASSERT_EQ(scene.linkVertices().size(), 12);
  ASSERT_EQ(scene.linkPaths().size(), 1);
  const auto& segments = scene.linkPaths().at(0).segments;
  ASSERT_EQ(segments.size(), 2);
  // The gap is not bridged: the second part starts where the third vertex is, not where the first ends.
  EXPECT_GT((segments.at(1).start - segments.at(0).end).length(), 100.0f);
  EXPECT_NEAR(scene.linkPaths().at(0).lengthM, double(segments.at(0).lengthM + segments.at(1).lengthM), 1e-4);
  // A one-vertex link has no geometry and no key.
  EXPECT_FALSE(scene.entityKeyByUuid().contains(entityUuid(InfrastructureEntity::Pipe, 2)));
}

TEST(MapGlobeNetworkGeometry, DemandPointRefreshMovesExactlyItsQuadLineEndAndIcon) {
  app::NetworkRenderSnapshot s;
  s.geometryRevision = 1;
  s.nodes = {node(1, InfrastructureEntity::Junction, 10.0, 50.0, 100.0),
             node(2, InfrastructureEntity::Reservoir, 10.01, 50.0, 120.0),
             node(3, InfrastructureEntity::DemandPoint, 10.001, 50.001, qQNaN())};
  s.links = {link(1, InfrastructureEntity::Pipe, 1, 2, {{10.0, 50.0}, {10.01, 50.0}}, {100, 120})};
  app::NetworkRenderDemandPointAttachment a;
  a.demandPointRenderId = 3;
  a.demandPointUuid = entityUuid(InfrastructureEntity::DemandPoint, 3);
  a.demandPointCoordinate = coordinate(10.001, 50.001);
  a.targetCoordinate = coordinate(10.0, 50.0);
  a.targetElevationM = 100.0;
  s.demandPointAttachments = {a};
  double height = 250.0;
  MapGlobeNetworkScene scene;
  scene.setSurfaceHeightResolver([&height](const model::CoordinateWGS84&, double* h) {
    *h = height;
    return true;
  });
  scene.setNetworkSnapshot(s);
  const auto origin = ecef(10.0, 50.0, 0.0);
  ASSERT_EQ(scene.drapedDemandPoints().size(), 1);
  const int icon = scene.drapedDemandPoints().at(0).iconIndex;
  ASSERT_GE(icon, 0);
  EXPECT_EQ(scene.iconMarkers().at(icon).renderId, 3u);
  const QList<int> quad = scene.nodeVertexIndices().value(mapGlobeEntityKey(7, 3));
  const QList<int> line = scene.linkVertexIndices().value(mapGlobeEntityKey(7, 3));
  ASSERT_EQ(quad.size(), 6);
  ASSERT_EQ(line.size(), 6);
  // Attachment line: starts at the draped point, ends at the target, is widened by -0.75 px.
  const QVector3D draped = relative(ecef(10.001, 50.001, 252.0), origin);
  expectNear(scene.nodeVertices().at(quad.first()).position, draped, 2e-3f, "draped quad");
  expectNear(scene.linkVertices().at(line.first()).position, draped, 2e-3f, "line start");
  const QVector3D target = relative(ecef(10.0, 50.0, 102.0), origin);
  expectNear(scene.linkVertices().at(line.first()).otherEnd, target, 2e-3f, "line end");
  EXPECT_EQ(scene.linkVertices().at(line.first()).extraWidthPx, -0.75f);
  EXPECT_EQ(scene.linkVertices().at(line.first()).color.y(), 0.0f);
  expectIndexListsExact(scene);

  const QList<MapNetworkLinkVertex> linksBefore = scene.linkVertices();
  const QList<MapNetworkNodeVertex> nodesBefore = scene.nodeVertices();
  height = 250.04;
  EXPECT_FALSE(scene.refreshDemandPointHeights());
  height = 255.0;
  const int rebuilds = scene.rebuildCounts().geometry;
  EXPECT_TRUE(scene.refreshDemandPointHeights());
  EXPECT_EQ(scene.rebuildCounts().geometry, rebuilds);
  const QVector3D moved = relative(ecef(10.001, 50.001, 257.0), origin);
  for (qsizetype i = 0; i < nodesBefore.size(); ++i) {
    if (quad.contains(int(i))) {
      expectNear(scene.nodeVertices().at(i).position, moved, 2e-3f, "moved quad");
    } else {
      EXPECT_EQ(scene.nodeVertices().at(i).position, nodesBefore.at(i).position);
    }
  }
  const QVector3D width = scene.linkWidthDirection(moved, target);
  for (qsizetype i = 0; i < linksBefore.size(); ++i) {
    if (line.contains(int(i))) {
      expectNear(scene.linkVertices().at(i).position, moved, 2e-3f, "moved line start");
      EXPECT_EQ(scene.linkVertices().at(i).otherEnd, linksBefore.at(i).otherEnd);
      EXPECT_EQ(scene.linkVertices().at(i).widthDirection, width);
    } else {
      EXPECT_EQ(scene.linkVertices().at(i).position, linksBefore.at(i).position);
      EXPECT_EQ(scene.linkVertices().at(i).widthDirection, linksBefore.at(i).widthDirection);
    }
  }
  expectNear(scene.iconMarkers().at(icon).position, moved, 2e-3f, "moved marker");
  bool iconMoved = false;
  for (const MapNetworkIconVertex& v : scene.iconVertices()) {
    iconMoved = iconMoved || (v.renderId == 3 && (v.position - moved).length() < 2e-3f);
  }
  EXPECT_TRUE(iconMoved);
}

TEST(MapGlobeNetworkGeometry, NodesIconsAndJunctionsFollowTheirSettings) {
  app::NetworkRenderSnapshot s;
  s.geometryRevision = 1;
  s.nodes = {node(1, InfrastructureEntity::Junction, 10.0, 50.0, qQNaN()),
             node(2, InfrastructureEntity::Reservoir, 10.01, 50.0, 40.0),
             node(3, InfrastructureEntity::Tank, 10.02, 50.0, 60.0),
             node(4, InfrastructureEntity::Junction, 10.03, 50.0, 10.0)};
  s.links = {link(1, InfrastructureEntity::Valve, 1, 2, {{10.0, 50.0}, {10.0, 50.0}})};
  MapGlobeNetworkScene scene;
  scene.setHiddenEntityUuids({entityUuid(InfrastructureEntity::Junction, 4)});
  scene.setNetworkSnapshot(s);
  // The hidden junction still counts for the minimum elevation, which the NaN junction takes.
  EXPECT_EQ(scene.minimumNodeElevationM(), 10.0);
  ASSERT_EQ(scene.junctionInstances().size(), 1);
  expectNear(scene.junctionInstances().at(0).position,
             relative(ecef(10.0, 50.0, 12.0), ecef(10.0, 50.0, 0.0)), 2e-3f, "minimum elevation");
  EXPECT_FALSE(scene.entityKeyByUuid().contains(entityUuid(InfrastructureEntity::Junction, 4)));
  EXPECT_EQ(scene.nodeVertices().size(), 12);  // reservoir and tank quads
  EXPECT_EQ(scene.nodeVertices().at(0).color, QVector4D(2.0f, 0, 0, 1));
  EXPECT_EQ(scene.nodeVertices().at(0).billboard, 1.0f);
  // A zero-length valve: one degenerate piece with no width and no icon.
  ASSERT_EQ(scene.linkVertices().size(), 6);
  EXPECT_EQ(scene.linkVertices().at(0).widthDirection, QVector3D());
  ASSERT_EQ(scene.iconMarkers().size(), 2);
  ASSERT_EQ(scene.iconVertices().size(), 12);
  const MapIconAtlasEntry tank = mapIconAtlasEntry(InfrastructureEntity::Tank);
  const MapNetworkIconVertex& lowerLeft = scene.iconVertices().at(6);
  const MapNetworkIconVertex& upperRight = scene.iconVertices().at(8);
  EXPECT_FLOAT_EQ(lowerLeft.atlasUv.x(), float(tank.u));
  EXPECT_FLOAT_EQ(lowerLeft.atlasUv.y(), float(tank.v + tank.height));
  EXPECT_FLOAT_EQ(upperRight.atlasUv.x(), float(tank.u + tank.width));
  EXPECT_FLOAT_EQ(upperRight.atlasUv.y(), float(tank.v));
  EXPECT_FLOAT_EQ(lowerLeft.offset.x(), float(-tank.aspectX / 2));
  EXPECT_EQ(lowerLeft.color.y(), 0.0f);

  EXPECT_TRUE(scene.setUse3dIconModels(true));
  EXPECT_TRUE(scene.iconVertices().isEmpty());
  EXPECT_TRUE(scene.setUse3dIconModels(false));
  EXPECT_EQ(scene.iconVertices().size(), 12);
  app::MapNetworkRenderSymbology symbology;
  symbology.iconsVisible = false;
  symbology.nodeSizeUnit = NetworkSymbologySizeUnit::Metres;
  scene.setSymbology(symbology);
  EXPECT_TRUE(scene.iconVertices().isEmpty());
  EXPECT_EQ(scene.junctionInstances().at(0).radius, 12.5f);
}

TEST(MapGlobeNetworkGeometry, StreamsShrinkInProportionToTheirBudgetWithOneWarning) {
  app::NetworkRenderSnapshot s;
  s.geometryRevision = 1;
  s.nodes = {node(1, InfrastructureEntity::Junction, 0.0, 0.0)};
  // Three spans of about 252 km (50 pieces each) and one short span.
  s.links = {link(1, InfrastructureEntity::Pipe, 1, 1, {{0.0, 0.0}, {2.264, 0.0}}),
             link(2, InfrastructureEntity::Pipe, 1, 1, {{0.0, 0.0}, {0.0, 2.28}}),
             link(3, InfrastructureEntity::Pipe, 1, 1, {{0.0, 0.0}, {-2.264, 0.0}}),
             link(4, InfrastructureEntity::Pipe, 1, 1, {{0.0, 0.0}, {0.001, 0.001}})};
  static QStringList warnings;
  warnings.clear();
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
        if (type == QtWarningMsg) {
          warnings.append(m);
        }
      });
  MapGlobeNetworkScene scene;
  scene.setStreamVertexBudget(600);
  app::MapNetworkRenderSymbology symbology;
  symbology.linkFlowDirections = {1, 1, 1, 1};
  scene.setSymbology(symbology);
  scene.setNetworkSnapshot(s);
  QList<int> pieces;
  for (const auto& path : scene.linkPaths()) {
    pieces.append(int(path.segments.size()));
  }
  EXPECT_EQ(pieces, (QList<int>{33, 33, 33, 1}));
  EXPECT_LE(scene.linkVertices().size(), 600);
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_TRUE(warnings.at(0).contains(QStringLiteral("links"))) << warnings.at(0).toStdString();
  EXPECT_TRUE(warnings.at(0).contains(QStringLiteral("600"))) << warnings.at(0).toStdString();
  EXPECT_TRUE(scene.reducedStreams().contains(QStringLiteral("links")));

  // Flow markers: 32 per long path at this scale, cut to the budget, never below one.
  scene.setFlowDirectionPixelsPerMeter(1.0);
  EXPECT_LE(scene.flowDirectionVertices().size(), 600);
  EXPECT_EQ(scene.flowDirectionVertices().size() % 24, 0);
  ASSERT_EQ(warnings.size(), 2);
  EXPECT_TRUE(warnings.at(1).contains(QStringLiteral("flow directions")));
  scene.setFlowDirectionPixelsPerMeter(1.5);  // still reduced: no second warning
  EXPECT_EQ(warnings.size(), 2);
  qInstallMessageHandler(previous);
}

TEST(MapGlobeNetworkGeometry, BadInputNeverBreaksTheStreams) {
  for (const GlobeBadInputCase& c : globeBadInputCases()) {
    SCOPED_TRACE(c.name);
    app::NetworkRenderSnapshot s = globeBadInputBase();
    c.mutate(s);
    s.geometryRevision = 2;
    MapGlobeNetworkScene scene;
    app::MapNetworkRenderSymbology symbology;
    symbology.linkFlowDirections = {1, 1};
    scene.setSymbology(symbology);
    scene.setFlowDirectionPixelsPerMeter(5.0);
    scene.setUse3dIconModels(true);
    scene.setUndergroundXRayEnabled(true);
    scene.setTerrainElevationResolver([](const model::CoordinateWGS84& c, double* e, double* spacing) {
      *e = 50.0 * std::sin(c.longitude_deg * 100.0);
      *spacing = 30.0;
      return true;
    });
    scene.setSurfaceHeightResolver([](const model::CoordinateWGS84&, double* h) {
      *h = qQNaN();
      return true;
    });
    scene.setSelectedEntity(InfrastructureEntity::Pipe, entityUuid(InfrastructureEntity::Pipe, 1));
    scene.setNetworkSnapshot(globeBadInputBase());
    scene.setNetworkSnapshot(s);
    scene.refreshDemandPointHeights();
    scene.refreshDrapedPipeBendHeights();
    const auto finiteLinks = [](const QList<MapNetworkLinkVertex>& list) {
      for (const MapNetworkLinkVertex& v : list) {
        if (!std::isfinite(v.position.x()) || !std::isfinite(v.otherEnd.z()) ||
            !std::isfinite(v.widthDirection.y())) {
          return false;
        }
      }
      return true;
    };
    for (const auto* list : {&scene.linkVertices(), &scene.flowDirectionVertices(),
                             &scene.undergroundLinkVertices(), &scene.selectedLinkVertices()}) {
      EXPECT_TRUE(finiteLinks(*list));
      EXPECT_LE(list->size(), MapGlobeNetworkScene::kStreamVertexBudget);
      EXPECT_EQ(list->size() % 6, 0);
    }
    for (const MapNetworkNodeVertex& v : scene.nodeVertices()) {
      EXPECT_TRUE(std::isfinite(v.position.x()) && std::isfinite(v.position.y()) &&
                  std::isfinite(v.position.z()));
    }
    for (const auto& path : scene.linkPaths()) {
      EXPECT_TRUE(std::isfinite(path.lengthM));
      EXPECT_LE(path.segments.size(), 4096 * 2);
    }
    EXPECT_EQ(mapGlobeBuildTankModelVertices(scene.tankInstances()).size(),
              kMapGlobeTankModelVertexCount * scene.tankInstances().size());
  }
}

}  // namespace
}  // namespace velto::map

namespace velto::map {
namespace {

// A random network of every kind: junctions, reservoirs, tanks and demand points with their
// attachments; pipes with bends, pumps and valves; some entities hidden.
TEST(MapGlobeNetworkGeometry, GeneratedNetworksOfEveryKindKeepTheirInvariants) {
  for (unsigned seed : {1u, 2u, 3u}) {
    SCOPED_TRACE(seed);
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> offset(-0.05, 0.05);
    std::uniform_int_distribution<int> kindOf(0, 9);
    app::NetworkRenderSnapshot s;
    s.geometryRevision = seed;
    const InfrastructureEntity nodeKinds[] = {InfrastructureEntity::Junction, InfrastructureEntity::Reservoir,
                                              InfrastructureEntity::Tank, InfrastructureEntity::DemandPoint};
    for (quint32 id = 1; id <= 300; ++id) {
      const int k = kindOf(random);
      const InfrastructureEntity kind = nodeKinds[k < 6 ? 0 : k - 6];
      const double x = 10.0 + offset(random);
      const double y = 50.0 + offset(random);
      const double elevation =
          kind == InfrastructureEntity::DemandPoint ? qQNaN() : 100.0 + 10.0 * offset(random);
      s.nodes.append(node(id, kind, x, y, elevation));
      if (kind == InfrastructureEntity::DemandPoint) {
        app::NetworkRenderDemandPointAttachment a;
        a.demandPointRenderId = id;
        a.demandPointUuid = s.nodes.last().uuid;
        a.demandPointCoordinate = s.nodes.last().coordinate;
        a.targetCoordinate = s.nodes.first().coordinate;
        s.demandPointAttachments.append(a);
      }
    }
    std::uniform_int_distribution<int> endOf(0, 299);
    const InfrastructureEntity linkKinds[] = {InfrastructureEntity::Pipe, InfrastructureEntity::Pump,
                                              InfrastructureEntity::Valve};
    for (quint32 id = 1; id <= 400; ++id) {
      const app::NetworkRenderNode& a = s.nodes.at(endOf(random));
      const app::NetworkRenderNode& b = s.nodes.at(endOf(random));
      app::NetworkRenderLink l = link(id, linkKinds[id % 3], a.renderId, b.renderId, {});
      l.points = {
          a.coordinate,
          coordinate((a.coordinate.longitude_deg + b.coordinate.longitude_deg) / 2 + offset(random) / 10,
                     (a.coordinate.latitude_deg + b.coordinate.latitude_deg) / 2),
          b.coordinate};
      s.links.append(l);
    }
    QSet<QUuid> hidden;
    for (int i = 0; i < 20; ++i) {
      hidden.insert(s.nodes.at(endOf(random)).uuid);
      hidden.insert(s.links.at(endOf(random)).uuid);
    }
    MapGlobeNetworkScene scene;
    scene.setSurfaceHeightResolver([](const model::CoordinateWGS84& c, double* h) {
      *h = 300.0 + 100.0 * std::sin(c.longitude_deg * 300.0);
      return true;
    });
    scene.setHiddenEntityUuids(hidden);
    scene.setNetworkSnapshot(s);

    expectIndexListsExact(scene);
    qsizetype pieces = 0;
    for (const auto& path : scene.linkPaths()) {
      pieces += path.segments.size();
    }
    qsizetype attachments = 0;
    qsizetype junctions = 0;
    qsizetype quads = 0;
    qsizetype icons = 0;
    for (const app::NetworkRenderNode& n : s.nodes) {
      const bool drawn = !hidden.contains(n.uuid);
      EXPECT_EQ(scene.entityKeyByUuid().contains(n.uuid), drawn);
      junctions += drawn && n.kind == InfrastructureEntity::Junction ? 1 : 0;
      quads += drawn && n.kind != InfrastructureEntity::Junction ? 1 : 0;
      icons += drawn && n.kind != InfrastructureEntity::Junction ? 1 : 0;
      attachments += drawn && n.kind == InfrastructureEntity::DemandPoint ? 1 : 0;
    }
    for (const app::NetworkRenderLink& l : s.links) {
      EXPECT_EQ(scene.entityKeyByUuid().contains(l.uuid), !hidden.contains(l.uuid));
    }
    EXPECT_EQ(scene.linkVertices().size(), 6 * (pieces + attachments));
    EXPECT_EQ(scene.junctionInstances().size(), junctions);
    EXPECT_EQ(scene.nodeVertices().size(), 6 * quads);
    // Every drawn node with an icon has its marker; pumps and valves with length have theirs.
    qsizetype linkIcons = 0;
    for (const auto& marker : scene.iconMarkers()) {
      linkIcons += marker.kind == quint8(InfrastructureEntity::Pump) ||
                   marker.kind == quint8(InfrastructureEntity::Valve);
    }
    EXPECT_EQ(scene.iconMarkers().size() - linkIcons, icons);
    EXPECT_EQ(scene.iconVertices().size(), 6 * scene.iconMarkers().size());
    // Pipe bends are draped on the surface, 2 m above it.
    EXPECT_GT(scene.drapedPipeBends().size(), 0);
    for (const MapNetworkLinkVertex& v : scene.linkVertices()) {
      ASSERT_TRUE(std::isfinite(v.position.x()) && std::isfinite(v.otherEnd.y()));
    }
  }
}

}  // namespace
}  // namespace velto::map
