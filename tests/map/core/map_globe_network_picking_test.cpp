// Picking on the globe against positions the test projects itself.

#include "../map_globe_network_test_support.h"

#include <velto/map/map_globe_network_intake.h>
#include <velto/map/map_globe_network_picking.h>

#include <gtest/gtest.h>

#include <cmath>

namespace velto::map {
namespace {

using namespace globe_test;

class MapGlobeNetworkPicking : public ::testing::Test {
protected:
  void SetUp() override {
    app::NetworkRenderSnapshot s;
    s.geometryRevision = 1;
    s.nodes = {node(1, InfrastructureEntity::Junction, 10.0, 50.0, 0.0),
               node(2, InfrastructureEntity::Junction, 10.01, 50.0, 0.0),
               node(3, InfrastructureEntity::Tank, 10.005, 50.002, 0.0)};
    s.links = {link(1, InfrastructureEntity::Pipe, 1, 2, {{10.0, 50.0}, {10.01, 50.0}}, {0.0, 0.0}),
               link(2, InfrastructureEntity::Pipe, 1, 3, {{10.0, 50.0}, {10.005, 50.002}}, {0.0, 0.0})};
    intake.setNetworkSnapshot(s);
    intake.synchronize(scene);
    camera.viewportSize = size;
    camera.centerLon = 10.005;
    camera.centerLat = 50.0;
    camera.pitchDeg = 90.0;
    camera.distanceM = 1000.0;
    context.scene = &scene;
    context.entityUuidByKey = &intake.entityUuidByKey();
    context.hiddenUuids = &hidden;
  }

  // The screen point of a geodetic position, projected here with the camera's matrix.
  QPointF screenOf(double lon, double lat, double height) const {
    const QMatrix4x4 m = camera.viewProjectionMatrixForOrigin(scene.renderOriginEcef());
    const QVector3D ndc = m.map(relative(ecef(lon, lat, height), scene.renderOriginEcef()));
    return {(ndc.x() + 1.0) * size.width() * 0.5, (1.0 - ndc.y()) * size.height() * 0.5};
  }

  MapGlobeEntityHit pick(const QPointF& p) const { return mapGlobeNetworkHitTest(context, p, camera, size); }

  MapGlobeNetworkScene scene;
  MapGlobeNetworkIntake intake;
  MapGlobeCamera camera;
  QSize size{800, 600};
  QSet<QUuid> hidden;
  MapGlobePickContext context;
};

TEST_F(MapGlobeNetworkPicking, TolerancesHoldAtTheirEdges) {
  const QPointF j1 = screenOf(10.0, 50.0, 2.0);
  const QPointF j2 = screenOf(10.01, 50.0, 2.0);
  ASSERT_LT(std::abs(j1.y() - j2.y()), 0.5);  // the first pipe runs across the screen
  const QPointF middle = (j1 + j2) / 2.0;
  const MapGlobeEntityHit pipe{1, InfrastructureEntity::Pipe, entityUuid(InfrastructureEntity::Pipe, 1)};
  const MapGlobeEntityHit junction{1, InfrastructureEntity::Junction,
                                   entityUuid(InfrastructureEntity::Junction, 1)};
  struct Case {
    const char* name;
    QPointF point;
    MapGlobeEntityHit expected;
  };
  // 1 m spans under a pixel here, so a junction's tolerance is 16 px; a 3 px pipe's is 12 px.
  const Case cases[] = {
      {"11 px from the pipe", middle + QPointF(0, 11), pipe},
      {"13 px from the pipe", middle + QPointF(0, 13), {}},
      {"15 px from the junction", j1 + QPointF(-15, 0), junction},
      {"17 px from the junction", j1 + QPointF(-17, 0), {}},
      {"on the junction and the pipe", j1 + QPointF(1, 0), junction},
      {"not finite", QPointF(qQNaN(), 10.0), {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(pick(c.point), c.expected) << c.name;
  }
}

TEST_F(MapGlobeNetworkPicking, HiddenAndSwitchedOffEntitiesFallThroughToTheNext) {
  const QPointF j1 = screenOf(10.0, 50.0, 2.0) + QPointF(3, 0);
  context.junctionsVisible = false;
  EXPECT_EQ(pick(j1).kind, InfrastructureEntity::Pipe);
  context.junctionsVisible = true;
  hidden = {entityUuid(InfrastructureEntity::Junction, 1)};
  EXPECT_EQ(pick(j1).kind, InfrastructureEntity::Pipe);
  hidden.insert(entityUuid(InfrastructureEntity::Pipe, 1));
  hidden.insert(entityUuid(InfrastructureEntity::Pipe, 2));
  EXPECT_FALSE(pick(j1).counts());
}

TEST_F(MapGlobeNetworkPicking, TankIconThenModelWinOverThePipeBeneath) {
  const QPointF tank = screenOf(10.005, 50.002, 2.0);
  const MapGlobeEntityHit expected{3, InfrastructureEntity::Tank, entityUuid(InfrastructureEntity::Tank, 3)};
  // As an icon: its box is at least 18 px each way and here at most about 20 px.
  EXPECT_EQ(pick(tank + QPointF(17, -17)), expected);
  EXPECT_NE(pick(tank + QPointF(26, 0)), expected);
  // As a model: the ray hits its roof although the second pipe ends beneath it.
  intake.setUse3dIconModels(true);
  intake.synchronize(scene);
  scene.setFlowDirectionPixelsPerMeter(size.height() / (1000.0 * 2.0 * 0.41421356237309503));
  ASSERT_EQ(scene.tankInstances().size(), 1);
  const QList<MapGlobeTankModelVertex> models = mapGlobeBuildTankModelVertices(scene.tankInstances());
  context.tankModelVertices = &models;
  EXPECT_EQ(pick(tank + QPointF(2, 2)), expected);
  // The node quad of a tank with a model is not a target of its own.
  context.tankModelVertices = nullptr;
  EXPECT_NE(pick(tank + QPointF(2, 2)), expected);
}

}  // namespace
}  // namespace velto::map
