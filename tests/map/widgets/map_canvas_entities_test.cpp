// The canvas entities over a real network model: loading (shared networks and bad records),
// following others' edits, and every editing operation with the frames it records, their undo
// and replay.

#include "map_canvas_entities_test_support.h"
#include "test_paths.h"

#include <velto/map/map_editor_controller.h>

#include <velto/simulation/epanet_runner.h>

#include <QCursor>
#include <QSignalSpy>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

namespace velto::map::canvas_test {
namespace {

using app::InfrastructureEntity;

// Every Qt warning while alive.
class WarningCapture {
public:
  WarningCapture() {
    current() = this;
    previous_ = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
      if (type == QtWarningMsg && current() != nullptr) {
        current()->warnings << text;
      }
    });
  }
  ~WarningCapture() {
    qInstallMessageHandler(previous_);
    current() = nullptr;
  }
  QStringList warnings;

private:
  static WarningCapture*& current() {
    static WarningCapture* capture = nullptr;
    return capture;
  }
  QtMessageHandler previous_ = nullptr;
};

class CanvasEntitiesTest : public ::testing::Test, public CanvasFixture {
protected:
  // J1 --pipe (bend at 200,250)-- J2 --pipe-- J3, a pump J3 -> T and a demand point D.
  void buildNetwork() {
    j1 = data.addJunction(at(100, 300), std::nullopt);
    j2 = data.addJunction(at(300, 300), std::nullopt);
    j3 = data.addJunction(at(500, 300), std::nullopt);
    tank = data.addTank(at(500, 100), std::nullopt);
    pipe12 = data.addPipe(j1, j2, {at(200, 250)});
    pipe23 = data.addPipe(j2, j3, {});
    pump = data.addPump(j3, tank, at(500, 200));
    demandPoint = data.addDemandPoint(at(400, 450));
  }

  QUuid j1, j2, j3, tank, pipe12, pipe23, pump, demandPoint;
};

TEST_F(CanvasEntitiesTest, LoadsTheSharedNetworksWithoutWarnings) {
  for (const char* name : {"Net1.inp", "Net3.inp", "Net6.inp"}) {
    SCOPED_TRACE(name);
    const auto path = test::sharedNetwork(name);
    if (path.empty()) {
      ASSERT_FALSE(test::runningUnderCi()) << "shared networks missing";
      GTEST_SKIP() << "shared networks missing";
    }
    const auto imported = simulation::EpanetRunner().importInp(QString::fromStdString(path.string()));
    ASSERT_TRUE(imported.status.success);
    const model::NetworkHydraulic& network = imported.network;
    app::HydraulicData networkData;
    networkData.replaceNetworkHydraulic(network, {});
    WarningCapture capture;
    MapCanvasEntities canvasEntities(&mapModel, &networkData, canvas.get());
    EXPECT_TRUE(capture.warnings.isEmpty()) << capture.warnings.join('\n').toStdString();
    EXPECT_EQ(canvasEntities.markers().markers().size(),
              network.nodes_junctions.size() + network.nodes_reservoirs.size() + network.nodes_tanks.size() +
                  network.demand_points.size());
    EXPECT_EQ(canvasEntities.pipes().pipes().size(), network.links_pipes.size());
    EXPECT_EQ(canvasEntities.deviceLinks().items().size(),
              network.links_pumps.size() + network.links_valves.size());
    EXPECT_GT(canvasEntities.visualRevision(), 0u);
  }
}

TEST_F(CanvasEntitiesTest, SkipsEachBadRecordWithItsOneWarning) {
  const QUuid shared = QUuid::createUuid();
  const QUuid good = QUuid::createUuid();
  const QUuid demand = QUuid::createUuid();
  model::NetworkHydraulic network;
  network.uuid = QUuid::createUuid();
  model::HydraulicNodeJunction junction;
  junction.uuid = shared;
  junction.coordinate_wgs84 = at(100, 100);
  network.nodes_junctions << junction;
  junction.uuid = good;
  junction.coordinate_wgs84 = at(200, 100);
  network.nodes_junctions << junction;
  model::HydraulicNodeTank tankRecord;
  tankRecord.uuid = shared;  // the junction's UUID
  network.nodes_tanks << tankRecord;
  model::HydraulicDemandPoint point;
  point.uuid = good;  // a node's UUID
  network.demand_points << point;
  point.uuid = demand;
  network.demand_points << point;
  model::HydraulicLinkPipe pipe;
  pipe.uuid = QUuid::createUuid();
  pipe.node_uuid_from = shared;
  pipe.node_uuid_to = good;
  network.links_pipes << pipe;
  model::HydraulicLinkPipe toDemandPoint = pipe;
  toDemandPoint.uuid = QUuid::createUuid();
  toDemandPoint.node_uuid_to = demand;
  network.links_pipes << toDemandPoint;
  model::HydraulicLinkPump pumpRecord;
  pumpRecord.uuid = QUuid::createUuid();
  pumpRecord.node_uuid_from = good;
  pumpRecord.node_uuid_to = QUuid::createUuid();
  network.links_pumps << pumpRecord;

  start();
  WarningCapture capture;
  data.replaceNetworkHydraulic(network, {});
  const QStringList expected = {
      "Cannot load hydraulic node with invalid or duplicate UUID:",
      "Cannot load demand point with invalid or duplicate UUID:",
      "Cannot load pipe with missing endpoint node:",
      "Cannot load device link with missing endpoint node:",
  };
  ASSERT_EQ(capture.warnings.size(), expected.size()) << capture.warnings.join('\n').toStdString();
  for (int i = 0; i < expected.size(); ++i) {
    EXPECT_TRUE(capture.warnings[i].startsWith(expected[i])) << capture.warnings[i].toStdString();
  }
  // The pipe naming the shared UUID connects to the junction's marker.
  EXPECT_EQ(entities->markers().markers().size(), 3);
  ASSERT_EQ(entities->pipes().pipes().size(), 1);
  EXPECT_EQ(entities->pipes().pipes().first().startNode.kind, InfrastructureEntity::Junction);
  EXPECT_TRUE(entities->deviceLinks().items().isEmpty());
}

TEST_F(CanvasEntitiesTest, FollowsEditsOthersMakeAndNeverEchoesItsOwn) {
  buildNetwork();
  start();
  QSignalSpy revisions(entities, &MapCanvasEntities::signalVisualStateChanged);
  app::HydraulicGeometryBatch batch;
  batch.nodeCoordinates.insert(j1, at(120, 320));
  batch.pipeVertices.insert(pipe12, {at(210, 260), at(250, 270)});
  ASSERT_TRUE(data.applyGeometryBatch(batch));
  EXPECT_EQ(screenOf(j1), QPointF(120, 320));
  EXPECT_EQ(entities->pipes().intermediateVertices(pipe12).size(), 2);
  EXPECT_GE(revisions.size(), 1);

  // Its own drop: the one redraw of the commit, no echo of the batch's change signals.
  entities->startMarkerMove(j2, QPointF(300, 300));
  entities->floatEntity(QPointF(320, 310));
  const quint64 revisionBefore = entities->visualRevision();
  ASSERT_TRUE(entities->anchorMarker(QPointF(330, 310)));
  EXPECT_EQ(entities->visualRevision(), revisionBefore + 1);
  EXPECT_EQ(screenOf(j2), QPointF(330, 310));
  quint64 last = 0;
  for (const auto& arguments : revisions) {
    EXPECT_GT(arguments.at(0).toULongLong(), last);
    last = arguments.at(0).toULongLong();
  }
}

TEST_F(CanvasEntitiesTest, CreatesJunctionsAndHidesThePreviewUntilTenPixelsAway) {
  start();
  entities->startEntityPositioning(InfrastructureEntity::Junction);
  EXPECT_EQ(entities->visualState().floatingWidth, 150);
  entities->floatEntity(QPointF(200, 200));
  ASSERT_TRUE(entities->anchorMarker(QPointF(200, 200)));
  ASSERT_EQ(data.networkHydraulic().nodes_junctions.size(), 1);
  EXPECT_FALSE(data.networkHydraulic().nodes_junctions.first().coordinate_wgs84.altitude_m.has_value());
  EXPECT_EQ(entities->markers().markers().size(), 1);
  EXPECT_TRUE(entities->creatingPreviewActive());
  entities->floatEntity(QPointF(205, 205));  // 10 px Manhattan
  EXPECT_FALSE(entities->visualState().floatingMarkerVisible);
  entities->floatEntity(QPointF(206, 205));
  EXPECT_TRUE(entities->visualState().floatingMarkerVisible);
  entities->anchorMarker(QPointF(300, 200));
  EXPECT_EQ(operations(), QStringList({"hydraulic.junction.create", "hydraulic.junction.create"}));
  expectUndoAndReplay();
}

TEST_F(CanvasEntitiesTest, DrawsAPipeThroughTwoBendsAndPlacesAPumpInTwoClicks) {
  buildNetwork();
  start();
  entities->startEntityPositioning(InfrastructureEntity::Pipe);
  const auto click = [this](QPointF point) {
    entities->floatEntity(point);
    return entities->anchorMarker(point);
  };
  ASSERT_TRUE(click(QPointF(102, 298)));  // snaps to J1
  EXPECT_EQ(entities->visualState().pipeStartNodeUuid, j1);
  click(QPointF(100, 300));  // J1 again: nothing
  click(QPointF(150, 500));
  click(QPointF(250, 520));
  EXPECT_EQ(entities->visualState().pipeIntermediateVertices.size(), 2);
  click(QPointF(503, 297));  // J3
  ASSERT_EQ(data.networkHydraulic().links_pipes.size(), 3);
  const auto& pipe = data.networkHydraulic().links_pipes.last();
  EXPECT_EQ(pipe.node_uuid_from, j1);
  EXPECT_EQ(pipe.node_uuid_to, j3);
  ASSERT_EQ(pipe.vertices.size(), 2);
  EXPECT_EQ(entities->markers().screenFromWgs84(pipe.vertices[0].coordinate_wgs84), QPointF(150, 500));
  EXPECT_EQ(entities->pipes().pipes().size(), 3);

  entities->startEntityPositioning(InfrastructureEntity::Pump);
  click(QPointF(300, 300));
  // The start node is never its own target.
  entities->floatEntity(QPointF(301, 300));
  EXPECT_TRUE(entities->visualState().connectionTargetUuid.isNull());
  click(QPointF(100, 300));
  ASSERT_EQ(data.networkHydraulic().links_pumps.size(), 2);
  EXPECT_EQ(data.networkHydraulic().links_pumps.last().node_uuid_from, j2);
  EXPECT_EQ(entities->deviceLinks().items().size(), 2);
  // A click with no snapped node creates nothing and leaves nothing in the model.
  click(QPointF(700, 50));
  click(QPointF(700, 550));
  EXPECT_EQ(data.networkHydraulic().links_pumps.size(), 2);
  EXPECT_EQ(operations(), QStringList({"hydraulic.pipe.create", "hydraulic.pump.create"}));
  expectUndoAndReplay();
}

TEST_F(CanvasEntitiesTest, MovesCommitOneGeometryEditAndCancelledMovesNone) {
  buildNetwork();
  start();
  // Escape (cancel) puts everything back and records nothing.
  entities->startMarkerMove(j2, QPointF(300, 300));
  entities->floatEntity(QPointF(340, 340));
  EXPECT_TRUE(entities->visualState().moveActive);
  EXPECT_EQ(entities->visualState().dynamicLinks.size(), 2);
  EXPECT_EQ(screenOf(j2), QPointF(340, 340));
  EXPECT_TRUE(entities->cancelActiveMove());
  EXPECT_EQ(screenOf(j2), QPointF(300, 300));
  EXPECT_TRUE(log->frames.isEmpty());

  // One node, then the selection with a pipe whose two ends are selected, then a bend.
  entities->startMarkerMove(j2, QPointF(300, 300));
  entities->floatEntity(QPointF(310, 300));
  entities->floatEntity(QPointF(320, 300));
  EXPECT_TRUE(log->frames.isEmpty());
  ASSERT_TRUE(entities->anchorMarker(QPointF(320, 310)));
  EXPECT_EQ(screenOf(j2), QPointF(320, 310));

  entities->onRectangleSelect(QRect(QPoint(90, 290), QPoint(330, 320)), RectangleSelectMode::Replace);
  ASSERT_EQ(entities->selection().selectedMarkerCount(), 2);
  EXPECT_EQ(entities->pipes().selectedPipeUuids(), QList<QUuid>({pipe12}));
  // On the flat map the selection move starts from the live cursor, not from the menu's point.
  QCursor::setPos(canvas->mapToGlobal(QPoint(100, 300)));
  entities->startSelectedMarkerMove(j1, QPointF(0, 0));
  entities->floatEntity(QPointF(100, 300));
  entities->floatEntity(QPointF(110, 320));
  EXPECT_EQ(screenOf(j2), QPointF(330, 330));
  ASSERT_TRUE(entities->anchorMarker(QPointF(120, 320)));
  EXPECT_EQ(screenOf(j1), QPointF(120, 320));
  EXPECT_EQ(entities->markers().screenFromWgs84(data.pipe(pipe12)->vertices[0].coordinate_wgs84),
            QPointF(220, 270));

  entities->startPipeVertexMove(pipe12, 0);
  ASSERT_TRUE(entities->isMoveActive());
  entities->floatEntity(QPointF(230, 200));
  ASSERT_TRUE(entities->anchorMarker(QPointF(240, 200)));
  EXPECT_EQ(entities->markers().screenFromWgs84(data.pipe(pipe12)->vertices[0].coordinate_wgs84),
            QPointF(240, 200));
  EXPECT_EQ(operations(), QStringList({"hydraulic.geometry.batch", "hydraulic.geometry.batch",
                                       "hydraulic.geometry.batch"}));
  expectUndoAndReplay();
}

TEST_F(CanvasEntitiesTest, ClicksSelectTheTopmostEntityAndShiftToggles) {
  buildNetwork();
  start();
  QSignalSpy selected(entities, &MapCanvasEntities::signalEntityMarkerSelected);
  // The junction's icon lies over both of its pipes.
  ASSERT_TRUE(entities->selectEntityAt(QPointF(300, 302)));
  EXPECT_EQ(entities->selection().selectedMarkerUuids(), QList<QUuid>({j2}));
  ASSERT_TRUE(entities->selectEntityAt(QPointF(400, 304)));
  EXPECT_TRUE(entities->selection().selectedMarkerUuids().isEmpty());
  EXPECT_EQ(entities->pipes().selectedPipeUuids(), QList<QUuid>({pipe23}));
  // Beside the pump's icon but on its leg.
  ASSERT_TRUE(entities->selectEntityAt(QPointF(503, 150)));
  EXPECT_EQ(entities->selection().selectedMarkerUuids(), QList<QUuid>({pump}));
  EXPECT_FALSE(entities->selectEntityAt(QPointF(700, 500)));
  EXPECT_EQ(entities->selection().selectedMarkerUuids(), QList<QUuid>({pump}));
  // A repeated rectangle with the same result says nothing.
  entities->onRectangleSelect(QRect(QPoint(0, 0), QPoint(799, 599)), RectangleSelectMode::Replace);
  const qsizetype emitted = selected.size();
  entities->onRectangleSelect(QRect(QPoint(0, 0), QPoint(799, 599)), RectangleSelectMode::Replace);
  EXPECT_EQ(selected.size(), emitted);
  // Nothing is selected while placing.
  entities->startEntityPositioning(InfrastructureEntity::Junction);
  EXPECT_FALSE(entities->selectEntityAt(QPointF(300, 300)));
}

TEST_F(CanvasEntitiesTest, DeletesWithDependantsAndEditsBendsAndSplits) {
  buildNetwork();
  start();
  entities->deleteMarker(j3);
  EXPECT_FALSE(entities->markerByUuid(j3));
  EXPECT_FALSE(entities->pipes().geometryByUuid(pipe23));
  EXPECT_TRUE(entities->deviceLinks().items().isEmpty());
  EXPECT_FALSE(data.pipe(pipe23));

  entities->addPipeVertex(pipe12, 1, at(260, 270));
  ASSERT_EQ(data.pipe(pipe12)->vertices.size(), 2);
  entities->deletePipeVertex(pipe12, 0);
  ASSERT_EQ(data.pipe(pipe12)->vertices.size(), 1);
  const QUuid junction = entities->convertPipeVertexToJunctionInternal(pipe12, 0);
  ASSERT_FALSE(junction.isNull());
  EXPECT_EQ(entities->selection().selectedMarkerUuids(), QList<QUuid>({junction}));
  EXPECT_EQ(entities->pipes().pipes().size(), 2);
  EXPECT_EQ(data.networkHydraulic().links_pipes.size(), 2);

  // The model refuses a split at a bend it does not have: the junction goes again.
  const model::NetworkHydraulic beforeRefusal = data.networkHydraulic();
  entities->pipes().setIntermediateVertices(pipe12, {at(150, 280)});
  EXPECT_TRUE(entities->convertPipeVertexToJunctionInternal(pipe12, 0).isNull());
  EXPECT_TRUE(test::changedEntities(beforeRefusal, data.networkHydraulic()).isEmpty());
  EXPECT_EQ(entities->markers().markers().size(), 5);
  EXPECT_EQ(operations(),
            QStringList({"hydraulic.deleteJunction", "hydraulic.setPipeVertices", "hydraulic.setPipeVertices",
                         "hydraulic.junction.create", "hydraulic.pipe.split", "hydraulic.junction.create",
                         "hydraulic.deleteJunction"}));
  expectUndoAndReplay();
}

TEST_F(CanvasEntitiesTest, AttachesSlidesDetachesAndConvertsADemandPoint) {
  buildNetwork();
  start();
  entities->startDemandPointAttachmentSelection(demandPoint);
  entities->floatEntity(QPointF(700, 500));  // the preview follows the pointer off the network
  auto state = entities->visualState();
  ASSERT_EQ(state.demandPointAttachments.size(), 1);
  EXPECT_TRUE(state.demandPointAttachments.first().attachmentCoordinateValid);
  ASSERT_TRUE(entities->handleDemandPointAttachmentRightClick(QPointF(300, 300), QPoint()));
  EXPECT_EQ(data.demandPoint(demandPoint)->attachment.junction_uuid, j2);

  entities->startDemandPointAttachmentSelection(demandPoint);
  ASSERT_TRUE(entities->handleDemandPointAttachmentRightClick(QPointF(400, 303), QPoint()));
  auto attachment = data.demandPoint(demandPoint)->attachment;
  EXPECT_EQ(attachment.pipe_uuid, pipe23);
  EXPECT_NEAR(attachment.pipe_position, 0.5, 1e-3);

  entities->startDemandPointAttachmentMove(demandPoint);
  entities->floatEntity(QPointF(450, 100));  // stays on its pipe whatever passes under the pointer
  state = entities->visualState();
  EXPECT_EQ(
      entities->markers().screenFromWgs84(state.demandPointAttachments.first().attachmentCoordinate).x(),
      450);
  ASSERT_TRUE(entities->handleDemandPointAttachmentRightClick(QPointF(450, 100), QPoint()));
  EXPECT_NEAR(data.demandPoint(demandPoint)->attachment.pipe_position, 0.75, 1e-3);

  entities->convertDemandPointAttachmentToJunction(demandPoint);
  attachment = data.demandPoint(demandPoint)->attachment;
  ASSERT_EQ(attachment.type, model::HydraulicDemandPointAttachmentType::Junction);
  EXPECT_EQ(screenOf(attachment.junction_uuid).x(), 450);
  EXPECT_EQ(data.networkHydraulic().links_pipes.size(), 3);
  ASSERT_TRUE(data.clearDemandPointAttachment(demandPoint));
  EXPECT_TRUE(entities->visualState().demandPointAttachments.isEmpty());
  EXPECT_EQ(operations().first(), "hydraulic.attachDemandPointToJunction");
  EXPECT_EQ(operations().last(), "hydraulic.clearDemandPointAttachment");
  expectUndoAndReplay();
}

// On the globe nodes stand on the terrain: no terrain, no node and no commit of a terrain node's
// move; pumps and valves do not move there.
TEST_F(CanvasEntitiesTest, OnTheGlobeNodesNeedTerrain) {
  buildNetwork();
  ASSERT_TRUE(
      data.setJunctionElevationInputType(j1, model::HydraulicNodeElevationInputType::TerrainElevationOffset));
  start();
  entities->setProjection(std::make_unique<LinearProjection>(false));
  entities->startEntityPositioning(InfrastructureEntity::Junction);
  entities->floatEntity(QPointF(600, 500));
  EXPECT_TRUE(entities->anchorMarker(QPointF(600, 500)));
  EXPECT_TRUE(entities->creatingPreviewActive());
  EXPECT_EQ(data.networkHydraulic().nodes_junctions.size(), 3);
  entities->setTerrainElevationResolver([](const model::CoordinateWGS84&) { return std::optional(12.5); });
  EXPECT_TRUE(entities->anchorMarker(QPointF(600, 500)));
  ASSERT_EQ(data.networkHydraulic().nodes_junctions.size(), 4);
  EXPECT_EQ(data.networkHydraulic().nodes_junctions.last().terrain_elevation_m, 12.5);
  entities->stopEntityPositioning();

  entities->startMarkerMove(pump, QPointF(500, 200));
  EXPECT_FALSE(entities->isMoveActive());
  entities->setTerrainElevationResolver({});
  entities->startMarkerMove(j1, QPointF(100, 300));
  entities->floatEntity(QPointF(150, 350));
  EXPECT_FALSE(entities->anchorMarker(QPointF(150, 350)));
  EXPECT_EQ(screenOf(j1), QPointF(100, 300));
  // A node with a direct elevation moves without one.
  entities->startMarkerMove(j2, QPointF(300, 300));
  EXPECT_TRUE(entities->anchorMarker(QPointF(320, 300)));
  EXPECT_EQ(operations(), QStringList({"hydraulic.junction.create", "hydraulic.geometry.batch"}));
  expectUndoAndReplay();
}

TEST_F(CanvasEntitiesTest, GlobeRectanglesSelectOnlyWhenDraggedAndTileRangesCrossTheAntimeridian) {
  buildNetwork();
  start();
  const QSize size(kWidth, kHeight);
  entities->setProjection(std::make_unique<LinearProjection>(false));
  mapModel.setViewMode(MapViewMode::Globe, size);
  MapEditorController controller(&mapModel, entities);
  QSignalSpy canceled(&controller, &MapEditorController::signalRectangleSelectionCanceled);
  QSignalSpy selected(&controller, &MapEditorController::signalRectangleSelected);
  controller.startRectangleSelection(false, true);
  ASSERT_TRUE(controller.mousePress(QPointF(50, 200), QPoint(), Qt::RightButton, size));
  controller.mouseMove(QPointF(52, 201), size, false);
  ASSERT_TRUE(controller.mouseRelease(QPointF(52, 201), Qt::RightButton, size));
  EXPECT_EQ(canceled.size(), 1);
  ASSERT_TRUE(controller.mousePress(QPointF(50, 200), QPoint(), Qt::RightButton, size));
  controller.mouseMove(QPointF(350, 350), size, false);
  ASSERT_TRUE(controller.mouseRelease(QPointF(350, 350), Qt::RightButton, size));
  EXPECT_EQ(entities->selection().selectedMarkerUuids(), QList<QUuid>({j1, j2}));
  EXPECT_EQ(selected.size(), 0);  // no coordinates on the globe

  // Tiles: the pointer's globe coordinate runs from 179 degrees east to 179 west.
  controller.setGlobeCoordinateResolver([](const QPointF& point, model::CoordinateWGS84* coordinate) {
    *coordinate = {point.x() < 400 ? 179.0 : -179.0, 10.0 + point.y() / 100.0, std::nullopt};
    return true;
  });
  controller.startRectangleSelection(false, false);
  ASSERT_TRUE(controller.mousePress(QPointF(300, 100), QPoint(), Qt::RightButton, size));
  controller.mouseMove(QPointF(500, 300), size, false);
  ASSERT_TRUE(controller.mouseRelease(QPointF(500, 300), Qt::RightButton, size));
  const MapEditorTileSelectionRange overlay = controller.tileSelectionOverlay();
  ASSERT_TRUE(overlay.valid);
  const int n = 1 << overlay.zoom;
  EXPECT_TRUE(overlay.xMin < 0 || overlay.xMax >= n) << overlay.xMin << ".." << overlay.xMax;
  EXPECT_LT(overlay.xMax - overlay.xMin, n / 2);
  EXPECT_EQ(selected.size(), 1);
}

// The attachment points the visual state keeps between builds match a fresh computation after
// seeded random drags, drops and model edits.
TEST_F(CanvasEntitiesTest, KeptAttachmentPointsMatchAFreshComputation) {
  buildNetwork();
  QList<QUuid> points;
  for (int i = 0; i < 6; ++i) {
    points << data.addDemandPoint(at(150 + 60 * i, 400));
  }
  data.attachDemandPointToPipe(points[0], pipe12, 0.3);
  data.attachDemandPointToPipe(points[1], pipe23, 0.6);
  data.attachDemandPointToJunction(points[2], j2);
  data.attachDemandPointToJunction(points[3], j3);
  data.attachDemandPointToPipe(points[4], pipe23, 0.1);
  start();
  const auto expectFresh = [this] {
    for (const auto& entry : entities->visualState().demandPointAttachments) {
      const auto fresh = entities->demandPointAttachmentCoordinate(*data.demandPoint(entry.demandPointUuid));
      ASSERT_EQ(entry.attachmentCoordinateValid, fresh.has_value());
      if (fresh) {
        EXPECT_EQ(entry.attachmentCoordinate.longitude_deg, fresh->longitude_deg);
        EXPECT_EQ(entry.attachmentCoordinate.latitude_deg, fresh->latitude_deg);
      }
    }
  };
  std::mt19937 random(7);
  std::uniform_int_distribution<int> pixel(50, 750);
  const QList<QUuid> nodes = {j1, j2, j3};
  for (int round = 0; round < 40; ++round) {
    const QUuid node = nodes[round % nodes.size()];
    entities->startMarkerMove(node, screenOf(node));
    const auto floatX = pixel(random);
    const auto floatY = pixel(random) % 600;
    entities->floatEntity(QPointF(floatX, floatY));
    expectFresh();
    if (round % 3 == 0) {
      entities->cancelActiveMove();
    } else {
      const auto anchorX = pixel(random);
      const auto anchorY = pixel(random) % 600;
      entities->anchorMarker(QPointF(anchorX, anchorY));
    }
    expectFresh();
    if (round % 5 == 0) {
      data.attachDemandPointToPipe(points[5], round % 2 == 0 ? pipe12 : pipe23, 0.5);
      entities->addPipeVertex(pipe23, 0, at(pixel(random), 200));
      expectFresh();
    }
  }
}

TEST_F(CanvasEntitiesTest, AnswersBadInputAsDocumented) {
  buildNetwork();
  // Two attachments at positions no pipe has, as a damaged file may hold them.
  model::NetworkHydraulic network = data.networkHydraulic();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (const double position : {1.2, nan}) {
    model::HydraulicDemandPoint point;
    point.uuid = QUuid::createUuid();
    point.coordinate_wgs84 = at(400, 350);
    point.attachment.type = model::HydraulicDemandPointAttachmentType::Pipe;
    point.attachment.pipe_uuid = pipe23;
    point.attachment.pipe_position = position;
    network.demand_points << point;
  }
  data.replaceNetworkHydraulic(network, {});
  start();
  const quint64 revision = entities->visualRevision();
  entities->setProjection(nullptr);
  EXPECT_EQ(entities->visualRevision(), revision);
  const auto attachments = entities->visualState().demandPointAttachments;
  ASSERT_EQ(attachments.size(), 2);
  for (const auto& attachment : attachments) {
    EXPECT_FALSE(attachment.attachmentCoordinateValid);
    entities->convertDemandPointAttachmentToJunction(attachment.demandPointUuid);
  }
  EXPECT_FALSE(entities->demandPointAttachmentHandleAt(QPointF(400, 350)));

  EXPECT_FALSE(entities->selectEntityAt(QPointF(nan, nan)));
  EXPECT_FALSE(entities->isEntityAt(QPointF(nan, nan)));
  EXPECT_FALSE(entities->handleDemandPointAttachmentRightClick(QPointF(nan, nan), QPoint()));
  entities->startEntityPositioning(InfrastructureEntity::Junction);
  EXPECT_TRUE(entities->anchorMarker(QPointF(nan, nan)));  // no coordinate: nothing happens
  // A pump's second click on a demand point (no node) is refused; the start node stays.
  entities->startEntityPositioning(InfrastructureEntity::Pump);
  entities->floatEntity(QPointF(100, 300));
  entities->anchorMarker(QPointF(100, 300));
  entities->floatEntity(QPointF(400, 450));
  EXPECT_TRUE(entities->anchorMarker(QPointF(400, 450)));
  EXPECT_EQ(entities->visualState().deviceLinkStartNodeUuid, j1);
  entities->stopEntityPositioning();
  // A pipe is no marker to move.
  entities->startMarkerMove(pipe23, QPointF(400, 300));
  EXPECT_FALSE(entities->isMoveActive());
  EXPECT_TRUE(log->frames.isEmpty());
  EXPECT_EQ(data.networkHydraulic().links_pumps.size(), 1);
}

TEST_F(CanvasEntitiesTest, ControllerMarksTileRangesAndEscapeEndsOneThingAtATime) {
  buildNetwork();
  start();
  const QSize size(kWidth, kHeight);
  mapModel.setView(10.0, 50.0, 12.0, size);
  MapEditorController controller(&mapModel, entities);
  QSignalSpy selected(&controller, &MapEditorController::signalRectangleSelected);
  QSignalSpy canceled(&controller, &MapEditorController::signalRectangleSelectionCanceled);
  controller.startRectangleSelection(false, false);
  ASSERT_TRUE(controller.mousePress(QPointF(100, 100), QPoint(), Qt::RightButton, size));
  ASSERT_TRUE(controller.mouseMove(QPointF(500, 400), size, true));
  ASSERT_TRUE(controller.mouseRelease(QPointF(500, 400), Qt::RightButton, size));
  EXPECT_EQ(selected.size(), 1);
  const MapEditorTileSelectionRange overlay = controller.tileSelectionOverlay();
  ASSERT_TRUE(overlay.valid);
  EXPECT_EQ(overlay.zoom, 12);
  // 400 x 300 pixels at a whole zoom span about 1.6 x 1.2 tiles.
  EXPECT_GE(overlay.xMax - overlay.xMin, 1);
  EXPECT_LE(overlay.xMax - overlay.xMin, 2);
  const MapEditorTileSelectionRange finer = controller.tileSelectionRange(13);
  EXPECT_EQ(finer.xMin, overlay.xMin * 2);
  EXPECT_EQ(finer.xMax, overlay.xMax * 2 + 1);
  const MapEditorTileSelectionRange coarse = controller.tileSelectionRange(1);
  EXPECT_TRUE(coarse.valid);
  EXPECT_GE(coarse.yMin, 0);
  EXPECT_LE(coarse.yMax, 1);
  for (int zoom : {0, 21}) {
    EXPECT_FALSE(controller.tileSelectionRange(zoom).valid) << zoom;
  }
  controller.setTileSelectionKind(MapEditorTileSelectionKind::Terrain);
  controller.setTerrainZoomRange(10, 14);
  mapModel.setView(10.0, 50.0, 17.0, size);
  EXPECT_EQ(controller.tileSelectionDisplayZoom(size), 14);

  // Escape ends the move first; the second ends the armed rectangle.
  entities->startMarkerMove(j2, QPointF(300, 300));
  entities->floatEntity(QPointF(350, 300));
  ASSERT_TRUE(controller.keyPress(Qt::Key_Escape));
  EXPECT_FALSE(entities->isMoveActive());
  EXPECT_TRUE(controller.rectangleSelectionActive());
  EXPECT_EQ(canceled.size(), 0);
  ASSERT_TRUE(controller.keyPress(Qt::Key_Escape));
  EXPECT_EQ(canceled.size(), 1);
  EXPECT_FALSE(controller.tileSelectionOverlay().valid);
  EXPECT_TRUE(controller.rectangleSelectionActive());  // armed until the tool is left
  EXPECT_TRUE(log->frames.isEmpty());
}

}  // namespace
}  // namespace velto::map::canvas_test
