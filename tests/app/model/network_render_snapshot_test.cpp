#include <velto/app/network_render_snapshot.h>

#include "network_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace velto::model;
using velto::app::buildNetworkRenderSnapshot;
using velto::app::InfrastructureEntity;
using velto::test::at;

template <class Record>
Record node(double lon, double lat) {
  Record record;
  record.uuid = QUuid::createUuid();
  record.coordinate_wgs84 = at(lon, lat);
  return record;
}

HydraulicLinkPipe pipeBetween(const QUuid& from, const QUuid& to, QList<CoordinateWGS84> vertices = {}) {
  HydraulicLinkPipe pipe;
  pipe.uuid = QUuid::createUuid();
  pipe.node_uuid_from = from;
  pipe.node_uuid_to = to;
  for (const auto& c : vertices) {
    pipe.vertices.append(HydraulicLinkVertex{c});
  }
  return pipe;
}

TEST(NetworkRenderSnapshotTest, NumbersNodesAndLinksAndLeavesOutUnresolvedLinks) {
  NetworkHydraulic network;
  network.nodes_junctions = {node<HydraulicNodeJunction>(0, 0), node<HydraulicNodeJunction>(1, 0)};
  network.nodes_reservoirs = {node<HydraulicNodeReservoir>(2, 0)};
  network.nodes_tanks = {node<HydraulicNodeTank>(3, 0)};
  network.demand_points = {node<HydraulicDemandPoint>(4, 0)};
  const QUuid j1 = network.nodes_junctions[0].uuid;
  const QUuid j2 = network.nodes_junctions[1].uuid;
  network.links_pipes = {pipeBetween(j1, QUuid::createUuid()), pipeBetween(j1, j2),
                         pipeBetween(j1, network.demand_points[0].uuid)};
  HydraulicLinkValve valve;
  valve.uuid = QUuid::createUuid();
  valve.node_uuid_from = j2;
  valve.node_uuid_to = network.nodes_tanks[0].uuid;
  network.links_valves = {valve};

  const auto snapshot = buildNetworkRenderSnapshot(network, 7, 9);
  EXPECT_EQ(snapshot.geometryRevision, 7u);
  EXPECT_EQ(snapshot.visualRevision, 9u);
  ASSERT_EQ(snapshot.nodes.size(), 5);
  EXPECT_EQ(snapshot.nodes[2].renderId, 3u);
  EXPECT_EQ(snapshot.nodes[2].kind, InfrastructureEntity::Reservoir);
  EXPECT_EQ(snapshot.nodes[4].kind, InfrastructureEntity::DemandPoint);
  EXPECT_TRUE(std::isnan(snapshot.nodes[4].elevationM));
  ASSERT_EQ(snapshot.links.size(), 2);  // a missing end and a demand point end are left out
  EXPECT_EQ(snapshot.links[0].uuid, network.links_pipes[1].uuid);
  EXPECT_EQ(snapshot.links[0].renderId, 1u);
  EXPECT_EQ(snapshot.links[1].renderId, 2u);
  EXPECT_EQ(snapshot.links[1].kind, InfrastructureEntity::Valve);
  EXPECT_EQ(snapshot.links[1].fromNodeRenderId, 2u);
  EXPECT_EQ(snapshot.links[1].toNodeRenderId, 4u);
  EXPECT_TRUE(buildNetworkRenderSnapshot(NetworkHydraulic{}, 0, 0).nodes.isEmpty());
}

TEST(NetworkRenderSnapshotTest, InterpolatesElevationsAlongThePolyline) {
  NetworkHydraulic network;
  auto junction = node<HydraulicNodeJunction>(0, 0);
  junction.elevation_m = 10.0;
  junction.terrain_elevation_m = 999.0;  // ignored for direct input
  auto tank = node<HydraulicNodeTank>(2, 0);
  tank.elevation_input_type = HydraulicNodeElevationInputType::TerrainElevationOffset;
  tank.terrain_elevation_m = 20.0;
  tank.bottom_offset_m = 5.0;
  auto coincident = node<HydraulicNodeJunction>(0, 0);
  coincident.elevation_m = 30.0;
  network.nodes_junctions = {junction, coincident};
  network.nodes_tanks = {tank};
  network.links_pipes = {pipeBetween(junction.uuid, tank.uuid, {at(1, 0)}),
                         pipeBetween(junction.uuid, coincident.uuid, {at(0, 0)})};
  const auto snapshot = buildNetworkRenderSnapshot(network, 1, 1);
  EXPECT_EQ(snapshot.nodes[2].elevationM, 25.0);
  ASSERT_EQ(snapshot.links[0].pointElevationsM.size(), 3);
  EXPECT_DOUBLE_EQ(snapshot.links[0].pointElevationsM[1], 17.5);
  EXPECT_DOUBLE_EQ(snapshot.links[0].pointElevationsM[2], 25.0);
  EXPECT_DOUBLE_EQ(snapshot.links[1].pointElevationsM[1], 20.0);  // coincident points: by index
}

TEST(NetworkRenderSnapshotTest, DrawsDemandPointAttachmentsToTheirTargets) {
  NetworkHydraulic network;
  auto a = node<HydraulicNodeJunction>(179.0, 0);
  a.elevation_m = 10.0;
  auto b = node<HydraulicNodeJunction>(-179.0, 0);
  b.elevation_m = 30.0;
  auto tank = node<HydraulicNodeTank>(0, 1);
  network.nodes_junctions = {a, b};
  network.nodes_tanks = {tank};
  network.links_pipes = {pipeBetween(a.uuid, b.uuid)};
  const auto attached = [&](HydraulicDemandPointAttachmentType type, const QUuid& target, double position) {
    auto point = node<HydraulicDemandPoint>(0, 2);
    point.attachment.type = type;
    (type == HydraulicDemandPointAttachmentType::Pipe ? point.attachment.pipe_uuid
                                                      : point.attachment.junction_uuid) = target;
    point.attachment.pipe_position = position;
    return point;
  };
  using Type = HydraulicDemandPointAttachmentType;
  network.demand_points = {attached(Type::Pipe, network.links_pipes[0].uuid, 0.0),
                           attached(Type::Pipe, network.links_pipes[0].uuid, 0.75),
                           attached(Type::Pipe, network.links_pipes[0].uuid, 1.5),
                           attached(Type::Junction, tank.uuid, 0.0),
                           attached(Type::Junction, QUuid::createUuid(), 0.0),
                           attached(Type::Unattached, QUuid(), 0.0)};
  network.demand_points.append(attached(Type::Junction, network.demand_points[0].uuid, 0.0));

  const auto snapshot = buildNetworkRenderSnapshot(network, 1, 1);
  ASSERT_EQ(snapshot.demandPointAttachments.size(), 3);
  const auto& start = snapshot.demandPointAttachments[0];
  EXPECT_EQ(start.demandPointRenderId, 4u);
  EXPECT_DOUBLE_EQ(start.targetCoordinate.longitude_deg, 179.0);
  EXPECT_DOUBLE_EQ(start.targetElevationM, 10.0);
  const auto& across = snapshot.demandPointAttachments[1];  // across the 180 degree meridian
  EXPECT_NEAR(across.targetCoordinate.longitude_deg, -179.5, 1e-9);
  EXPECT_DOUBLE_EQ(across.targetElevationM, 25.0);
  EXPECT_FALSE(across.targetCoordinate.altitude_m.has_value());
  EXPECT_EQ(snapshot.demandPointAttachments[2].targetCoordinate.latitude_deg, 1.0);  // the tank
}

}  // namespace
