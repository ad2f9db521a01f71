// The network model facade: start-up, whole-network replacement, revisions, bounding box, render
// snapshot cache, selection requests, capture failures, results and staleness, symbology.

#include <velto/app/hydraulic_data.h>
#include <velto/model/model_edit_transaction.h>

#include "hydraulic_data_test_support.h"
#include "network_test_support.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using namespace velto::model;
using namespace velto::simulation;
using velto::app::HydraulicData;
using velto::app::HydraulicGeometryBatch;
using velto::app::InfrastructureEntity;
using velto::app::NetworkSymbologySettings;
using velto::app::VisualLink;
using velto::app::VisualNode;
using velto::test::at;
using velto::test::SampleNetwork;
using velto::test::SignalLog;

TEST(HydraulicDataStartUpTest, StartsFromTheEventLoopAndReplacesWholeNetworks) {
  HydraulicData data;
  SignalLog log(data);
  EXPECT_EQ(data.geometryRevision(), 0u);
  EXPECT_FALSE(data.boundingBoxWgs84Valid());
  QCoreApplication::processEvents();
  EXPECT_EQ(log.entries, (QStringList{"box", "geometry:1", "loaded"}));
  EXPECT_EQ(data.visualRevision(), 1u);
  EXPECT_EQ(data.networkRenderSnapshot().geometryRevision, 1u);
  EXPECT_FALSE(data.boundingBoxWgs84Valid());  // an empty network

  const SampleNetwork s = velto::test::buildSampleNetwork(data);
  HydraulicSimulationResultTimeline timeline;
  timeline.validity = HydraulicSimulationResultValidity::Valid;
  timeline.results.append(HydraulicSimulationResult{});
  data.setSimulationResultTimeline(timeline);
  data.setLogicalEditCaptureEnabled(true);
  WaterQualitySolverOptions age;
  age.analysis_type = WaterQualityAnalysisType::WaterAge;
  WaterQualitySolverOptions trace1;
  trace1.analysis_type = WaterQualityAnalysisType::SourceTrace;
  trace1.source_trace_node_uuid = s.j1;
  WaterQualitySolverOptions trace2 = trace1;
  trace2.source_trace_node_uuid = s.j2;
  const quint64 geometry = data.geometryRevision();
  const quint64 visual = data.visualRevision();
  log.clear();
  data.replaceNetworkHydraulic(data.networkHydraulic(), {age, trace1, trace2});
  EXPECT_EQ(log.entries,
            (QStringList{"results:0", "index:-1", "box", "geometry:" + QString::number(geometry + 1),
                         "qualityOptions", "loaded"}));
  EXPECT_FALSE(data.logicalEditCaptureEnabled());
  EXPECT_EQ(data.sourceTraceOriginNodeUuid(), s.j1);
  EXPECT_EQ(data.visualRevision(), visual + 1);
  data.replaceNetworkHydraulic(data.networkHydraulic(), {age});
  EXPECT_TRUE(data.sourceTraceOriginNodeUuid().isNull());
}

class FacadeTest : public ::testing::Test {
protected:
  HydraulicData data;
  SampleNetwork s = velto::test::buildSampleNetwork(data);
};

TEST_F(FacadeTest, ChangeSignalsComeBeforeTheFrameAndRevisionsFollowTheChangeKind) {
  data.setLogicalEditCaptureEnabled(true);
  SignalLog log(data);
  const quint64 geometry = data.geometryRevision();
  const quint64 visual = data.visualRevision();
  ASSERT_TRUE(data.setTankWaterLevelInitialM(s.tank, 4.0));
  EXPECT_EQ(log.entries, (QStringList{"node:3", "recorded"}));
  EXPECT_EQ(data.geometryRevision(), geometry);
  EXPECT_EQ(data.visualRevision(), visual + 1);
  log.clear();
  ASSERT_TRUE(data.setReservoirHeadM(s.reservoir, 90.0));
  EXPECT_EQ(log.entries, (QStringList{"geometry:" + QString::number(geometry + 1), "node:2", "recorded"}));
  log.clear();
  ASSERT_TRUE(data.setTankWaterLevelInitialM(s.tank, 4.0));  // the same value: signalled, not recorded
  EXPECT_EQ(log.entries, (QStringList{"node:3"}));
  EXPECT_TRUE(data.timeChangedLast().isValid());
  EXPECT_EQ(data.timeChangedLast().timeSpec(), Qt::UTC);
}

TEST_F(FacadeTest, ChangeSignalsCarryTheKindAndUuidOfTheChangedEntity) {
  QSignalSpy nodes(&data, &HydraulicData::signalNodeChanged);
  QSignalSpy links(&data, &HydraulicData::signalLinkChanged);
  QSignalSpy points(&data, &HydraulicData::signalDemandPointChanged);
  QSignalSpy geometry(&data, &HydraulicData::signalNetworkGeometryChanged);
  ASSERT_TRUE(data.setNodeEnabled(s.reservoir, false));
  ASSERT_TRUE(data.setLinkId(s.valve, QStringLiteral("V7")));
  ASSERT_TRUE(data.setPumpInitialSpeed(s.pump, 0.8));
  const QUuid point = data.addDemandPoint(at(0.001, 0.002));
  ASSERT_TRUE(data.setTankBottomElevationM(s.tank, 3.0));
  ASSERT_EQ(nodes.count(), 2);
  EXPECT_EQ(nodes.at(0).at(0).value<InfrastructureEntity>(), InfrastructureEntity::Reservoir);
  EXPECT_EQ(nodes.at(0).at(1).toUuid(), s.reservoir);
  EXPECT_EQ(nodes.at(1).at(0).value<InfrastructureEntity>(), InfrastructureEntity::Tank);
  ASSERT_EQ(links.count(), 2);
  EXPECT_EQ(links.at(0).at(0).value<InfrastructureEntity>(), InfrastructureEntity::Valve);
  EXPECT_EQ(links.at(0).at(1).toUuid(), s.valve);
  EXPECT_EQ(links.at(1).at(0).value<InfrastructureEntity>(), InfrastructureEntity::Pump);
  ASSERT_EQ(points.count(), 1);
  EXPECT_EQ(points.at(0).at(0).toUuid(), point);
  ASSERT_EQ(geometry.count(), 2);  // the new demand point and the tank's elevation
  EXPECT_EQ(geometry.at(1).at(0).toULongLong(), data.geometryRevision());
}

TEST_F(FacadeTest, NodeMovesRecordTheNodeAndItsPipesAndSignalThem) {
  data.setLogicalEditCaptureEnabled(true);
  SignalLog log(data);
  ASSERT_TRUE(data.setNodeCoordinate(s.j2, at(0.0009, 0.0)));
  EXPECT_EQ(log.only({"node", "link", "recorded"}), (QStringList{"node:1", "link:4", "link:4", "recorded"}));
  const auto transaction = ModelEditTransactionCodec::decode(log.frames.first());
  ASSERT_TRUE(transaction);
  EXPECT_EQ(transaction->edits.size(), 3);  // the junction and its two pipes
}

TEST_F(FacadeTest, ACaptureThatCannotFinishKeepsTheEditAndSwitchesCaptureOff) {
  // A second record with a pipe's UUID makes every image of it ambiguous.
  NetworkHydraulic network = data.networkHydraulic();
  HydraulicNodeTank twin = network.nodes_tanks.first();
  twin.uuid = s.pipe12;
  network.nodes_tanks.append(twin);
  data.replaceNetworkHydraulic(network, {});
  data.setLogicalEditCaptureEnabled(true);
  SignalLog log(data);
  EXPECT_TRUE(data.setPipeRoughnessHw(s.pipe12, 99.0));
  EXPECT_EQ(data.pipe(s.pipe12)->roughness_hazen_williams, 99.0);
  EXPECT_EQ(log.failures, QStringList{"Invalid, duplicate or ambiguous hydraulic entity watch"});
  EXPECT_FALSE(data.logicalEditCaptureEnabled());
  log.clear();
  EXPECT_TRUE(data.setPipeRoughnessHw(s.pipe23, 98.0));
  EXPECT_TRUE(log.frames.isEmpty());
  EXPECT_TRUE(log.failures.isEmpty());
}

TEST_F(FacadeTest, BoundingBoxGrowsIncrementallyAndRebuildsWhenAnEdgeMovesIn) {
  data.replaceNetworkHydraulic(NetworkHydraulic{}, {});
  SignalLog log(data);
  const QUuid a = data.addJunction(at(-180.0, 90.0), std::nullopt);
  const QUuid b = data.addJunction(at(0.0, 0.0), std::nullopt);
  data.addJunction(at(std::numeric_limits<double>::quiet_NaN(), 0.0), std::nullopt);
  EXPECT_TRUE(data.boundingBoxWgs84Valid());
  EXPECT_EQ(data.boundingBoxWgs84Minimum().longitude_deg, -180.0);
  EXPECT_EQ(data.boundingBoxWgs84Maximum().latitude_deg, 90.0);
  EXPECT_EQ(log.only({"box"}).size(), 2);
  ASSERT_TRUE(data.setNodeCoordinate(a, at(-170.0, 80.0)));  // leaves two edges inwards: rebuild
  EXPECT_EQ(data.boundingBoxWgs84Maximum().latitude_deg, 80.0);
  log.clear();
  ASSERT_TRUE(data.setNodeCoordinate(b, at(10.0, -5.0)));  // grows without a rebuild
  EXPECT_EQ(data.boundingBoxWgs84Minimum().latitude_deg, -5.0);
  EXPECT_EQ(data.boundingBoxWgs84Minimum().longitude_deg, -170.0);
  EXPECT_EQ(log.only({"box"}).size(), 1);
  log.clear();
  const QUuid pipe = data.addPipe(a, b, {at(50.0, 85.0), at(60.0, 85.0)});
  EXPECT_FALSE(pipe.isNull());
  EXPECT_EQ(log.only({"box"}).size(), 1);
  EXPECT_EQ(data.boundingBoxWgs84Maximum().longitude_deg, 60.0);
}

TEST_F(FacadeTest, RenderSnapshotIsRebuiltOnlyForGeometryAndIdChanges) {
  const auto* first = &data.networkRenderSnapshot();
  const auto nodes = first->nodes;
  ASSERT_TRUE(data.setTankDiameterM(s.tank, 7.0));
  ASSERT_TRUE(data.setTankDiameterM(s.tank, 8.0));
  const auto& same = data.networkRenderSnapshot();
  EXPECT_EQ(same.visualRevision, data.visualRevision());
  EXPECT_TRUE(same.nodes.constData() == nodes.constData());  // not rebuilt
  ASSERT_TRUE(data.setNodeId(s.tank, QStringLiteral("TX")));
  bool renamed = false;
  for (const auto& node : data.networkRenderSnapshot().nodes) {
    renamed = renamed || node.id == QLatin1String("TX");
  }
  EXPECT_TRUE(renamed);

  HydraulicGeometryBatch batch;
  batch.nodeCoordinates.insert(s.j4, at(0.0021, 0.0012));
  batch.pumpCenterCoordinates.insert(s.pump, at(0.0026, 0.0001));
  ASSERT_TRUE(data.applyGeometryBatch(batch));
  const auto& updated = data.networkRenderSnapshot();
  EXPECT_EQ(updated.geometryRevision, data.geometryRevision());
  const auto rebuilt = velto::app::buildNetworkRenderSnapshot(data.networkHydraulic(),
                                                              data.geometryRevision(), data.visualRevision());
  ASSERT_EQ(updated.links.size(), rebuilt.links.size());
  for (qsizetype i = 0; i < rebuilt.links.size(); ++i) {
    ASSERT_EQ(updated.links[i].points.size(), rebuilt.links[i].points.size());
    EXPECT_EQ(updated.links[i].pointElevationsM.size(), updated.links[i].points.size());
    for (qsizetype p = 0; p < rebuilt.links[i].points.size(); ++p) {
      EXPECT_EQ(updated.links[i].points[p].longitude_deg, rebuilt.links[i].points[p].longitude_deg);
      EXPECT_EQ(updated.links[i].points[p].latitude_deg, rebuilt.links[i].points[p].latitude_deg);
    }
  }
  HydraulicGeometryBatch withTerrain;
  withTerrain.nodeCoordinates.insert(s.j2, at(0.0009, 0.0));
  withTerrain.nodeTerrainElevationsM.insert(s.j2, 5.0);
  ASSERT_TRUE(data.applyGeometryBatch(withTerrain));
  EXPECT_EQ(data.networkRenderSnapshot().nodes[1].elevationM, 5.0);  // rebuilt on read
}

TEST_F(FacadeTest, SelectionAndLocateRequestsEmitOnlyForExistingEntitiesOfTheirKind) {
  SignalLog log(data);
  data.setSelectedUuid(InfrastructureEntity::Tank, s.tank);
  data.setSelectedUuid(InfrastructureEntity::Junction, s.tank);
  data.setSelectedUuid(InfrastructureEntity::None, s.tank);
  data.setSelectedUuid(InfrastructureEntity(8), s.tank);
  data.setSelectedUuid(InfrastructureEntity::DemandPoint, s.demandPoint);
  data.requestEntityLocate(InfrastructureEntity::DemandPoint, s.j1);
  data.requestEntityLocate(InfrastructureEntity::Valve, s.valve);
  data.requestEntityLocate(InfrastructureEntity(8), s.valve);
  data.requestDemandPointAttachmentSelection(s.demandPoint);
  data.requestDemandPointAttachmentSelection(s.j1);
  data.emitConnectedPipeChanges(s.j3);  // two pipes and a pump end there
  EXPECT_EQ(log.entries, (QStringList{"selectedTank", "selectedDemandPoint", "locate:6", "attachmentRequest",
                                      "link:4", "link:4"}));
  EXPECT_FALSE(data.emitNodeChangedIfSuccessful(s.pipe12, true, HydraulicData::NetworkChange::Attribute));
}

TEST_F(FacadeTest, DeletingTheSourceTraceOriginClearsIt) {
  WaterQualitySolverOptions trace;
  trace.analysis_type = WaterQualityAnalysisType::SourceTrace;
  data.replaceNetworkHydraulic(data.networkHydraulic(), {trace});
  EXPECT_FALSE(data.setSourceTraceOriginNodeUuid(s.pipe12));
  ASSERT_TRUE(data.setSourceTraceOriginNodeUuid(s.j4));
  EXPECT_EQ(data.simulationQualityRunOptions().first().source_trace_node_uuid, s.j4);
  SignalLog log(data);
  EXPECT_TRUE(data.setSourceTraceOriginNodeUuid(s.j4));
  EXPECT_TRUE(log.entries.isEmpty());
  ASSERT_TRUE(data.deleteJunction(s.j2));
  EXPECT_FALSE(log.entries.contains(QStringLiteral("qualityOptions")));
  ASSERT_TRUE(data.deleteJunction(s.j4));
  EXPECT_TRUE(log.entries.contains(QStringLiteral("qualityOptions")));
  EXPECT_TRUE(data.sourceTraceOriginNodeUuid().isNull());
}

TEST_F(FacadeTest, RootEditsAreValidatedCapturedAndAnnounced) {
  data.setLogicalEditCaptureEnabled(true);
  SignalLog log(data);
  data.setSimulationHeadlossFormula(HydraulicHeadlossFormula::HazenWilliams);  // the current one
  EXPECT_TRUE(log.entries.isEmpty());
  data.setSimulationHeadlossFormula(HydraulicHeadlossFormula::DarcyWeisbach);
  EXPECT_EQ(log.only({"recorded", "headloss", "captureFailed"}), (QStringList{"recorded", "headloss"}));
  EXPECT_EQ(data.networkHydraulic().options_hydraulic.headloss_formula,
            HydraulicHeadlossFormula::DarcyWeisbach);
  const auto transaction = ModelEditTransactionCodec::decode(log.frames.first());
  ASSERT_TRUE(transaction);
  EXPECT_EQ(transaction->operation, "hydraulic.network.root.update");
  EXPECT_EQ(transaction->edits.first().entityType, "NetworkHydraulicRoot");

  log.clear();
  NetworkHydraulic sameRoot = data.networkHydraulic();
  sameRoot.nodes_junctions.clear();  // collections play no part
  EXPECT_TRUE(data.setNetworkRootMetadata(sameRoot));
  EXPECT_TRUE(log.entries.isEmpty());
  NetworkHydraulic dangling = data.networkHydraulic();
  dangling.options_hydraulic.default_demand_pattern_uuid = QUuid::createUuid();
  const QByteArray before = velto::test::networkImage(data.networkHydraulic());
  EXPECT_FALSE(data.setNetworkRootMetadata(dangling));
  EXPECT_EQ(velto::test::networkImage(data.networkHydraulic()), before);
  EXPECT_TRUE(log.entries.isEmpty());

  // A network without its own UUID cannot name its root in a frame; validation refuses it first.
  NetworkHydraulic anonymous = data.networkHydraulic();
  anonymous.uuid = QUuid();
  data.replaceNetworkHydraulic(anonymous, {});
  data.setLogicalEditCaptureEnabled(true);
  log.clear();
  data.setSimulationHeadlossFormula(HydraulicHeadlossFormula::ChezyManning);
  EXPECT_EQ(log.failures.join(QLatin1Char('|')), "Invalid hydraulic headloss setting");
  EXPECT_EQ(data.networkHydraulic().options_hydraulic.headloss_formula,
            HydraulicHeadlossFormula::DarcyWeisbach);
}

TEST_F(FacadeTest, EditScopesPublishOnlyWhenCaptureWasOnAtOpeningAndStillIsAtClosing) {
  SignalLog log(data);
  {
    HydraulicData::EditScope scope(data, QStringLiteral("hydraulic.setTankDiameterM"), s.tank);
    data.setLogicalEditCaptureEnabled(true);
    ASSERT_TRUE(data.setTankDiameterM(s.tank, 5.0));  // its own scope publishes
    data.setLogicalEditCaptureEnabled(false);
    ASSERT_TRUE(data.setTankDiameterM(s.tank, 6.0));
  }
  EXPECT_EQ(log.frames.size(), 1);
  data.setLogicalEditCaptureEnabled(true);
  {
    HydraulicData::EditScope scope(data, QStringLiteral("hydraulic.setTankDiameterM"), s.tank);
    ASSERT_TRUE(data.setTankDiameterM(s.tank, 7.0));
    data.setLogicalEditCaptureEnabled(false);
  }
  EXPECT_EQ(log.frames.size(), 2);
  EXPECT_TRUE(log.failures.isEmpty());
}

// The frame of a junction deletion holds exactly the reach of the cascade: its links, the
// controls and rules naming it or them, its label, the demand points at it, on its pipes or
// assigned to it; a demand point attached elsewhere is not part of it.
TEST_F(FacadeTest, NodeDeletionRecordsTheWholeCascadeAndNothingElse) {
  const QUuid assignedElsewhere = data.addDemandPoint(at(0.0015, 0.0));
  ASSERT_TRUE(data.attachDemandPointToPipe(assignedElsewhere, s.pipe34, 0.1));
  ASSERT_TRUE(data.setDemandPointPipeAllocationMode(
      assignedElsewhere, HydraulicDemandPointPipeAllocationMode::AssignedJunction));
  ASSERT_EQ(data.demandPoint(assignedElsewhere)->attachment.pipe_assigned_junction_uuid, s.j3);
  const QUuid unrelated = data.addDemandPoint(at(0.0015, 0.0));
  ASSERT_TRUE(data.attachDemandPointToPipe(unrelated, s.pipe12, 0.5));
  data.setLogicalEditCaptureEnabled(true);
  SignalLog log(data);
  const NetworkHydraulic before = data.networkHydraulic();
  ASSERT_TRUE(data.deleteJunction(s.j3));
  ASSERT_EQ(log.frames.size(), 1);
  EXPECT_EQ(log.only({"node", "link", "demandPoint"}), QStringList{});  // deletions emit no entity signal
  const auto transaction = ModelEditTransactionCodec::decode(log.frames.first());
  ASSERT_TRUE(transaction);
  QSet<QUuid> edited;
  for (const auto& edit : transaction->edits) {
    edited.insert(edit.entityUuid);
  }
  EXPECT_EQ(edited, velto::test::changedEntities(before, data.networkHydraulic()));
  EXPECT_TRUE(edited.contains(s.pump));
  EXPECT_TRUE(edited.contains(s.control));
  EXPECT_TRUE(edited.contains(s.rule));  // names pipe34 in its ELSE action
  EXPECT_TRUE(edited.contains(s.demandPointOnPipe));
  EXPECT_TRUE(edited.contains(assignedElsewhere));
  EXPECT_FALSE(edited.contains(unrelated));
  EXPECT_FALSE(edited.contains(s.tank));
}

// ---- results ----

HydraulicSimulationResult stepAt(qint64 time, double pressure) {
  HydraulicSimulationResult step;
  step.time_s = time;
  HydraulicSimulationResultNodeJunction junction;
  junction.pressure_m = pressure;
  junction.head_m = pressure + 10.0;
  step.junctions.append(junction);
  HydraulicSimulationResultNodeTank tank;
  tank.pressure_m = pressure * 2.0;
  tank.head_m = std::numeric_limits<double>::quiet_NaN();
  step.tanks.append(tank);
  HydraulicSimulationResultLinkPipe pipe;
  pipe.flow_m3_per_h = -3.0;
  pipe.head_loss_m = 1.0;
  step.pipes.append(pipe);
  HydraulicSimulationResultLinkPump pump;
  pump.flow_m3_per_h = 12.0;
  step.pumps.append(pump);
  return step;
}

WaterQualitySimulationResultTimeline ageTimeline(QList<qint64> times) {
  WaterQualitySimulationResultTimeline timeline;
  timeline.analysis_type = WaterQualityAnalysisType::WaterAge;
  timeline.validity = WaterQualitySimulationResultValidity::Partial;
  for (const qint64 time : times) {
    WaterQualitySimulationResult result;
    result.time_s = time;
    result.junctions.append(WaterQualitySimulationResultNode{{}, {}, 0.0, double(time) / 3600.0, 0.0, 0.0});
    result.tanks.append(WaterQualitySimulationResultNode{{}, {}, 0.0, 10.0, 0.0, 0.0});
    result.pipes.append(WaterQualitySimulationResultLink{{}, {}, 0.0, 4.0, 0.0});
    timeline.results.append(result);
  }
  return timeline;
}

TEST_F(FacadeTest, ResultsAreUsableOnlyWhenValidAndFresh) {
  SignalLog log(data);
  HydraulicSimulationResultTimeline partial;
  partial.validity = HydraulicSimulationResultValidity::Partial;
  for (int i = 0; i < 24; ++i) {
    partial.results.append(stepAt(i * 3600, 20.0));
  }
  data.setSimulationResultTimeline(partial);
  EXPECT_FALSE(data.hasSimulationResults());
  EXPECT_FALSE(data.setCurrentSimulationResultIndex(3));
  EXPECT_EQ(log.entries, (QStringList{"results:0", "index:-1"}));

  HydraulicSimulationResultTimeline valid;
  valid.validity = HydraulicSimulationResultValidity::Valid;
  valid.results = {stepAt(0, 20.0), stepAt(5400, 30.0)};
  log.clear();
  data.setSimulationResultTimeline(valid);
  data.setSimulationResultTimeline(valid);
  EXPECT_EQ(log.entries, (QStringList{"results:1", "index:0", "results:1", "index:0"}));
  data.setWaterQualitySimulationResultTimelines({ageTimeline({}), ageTimeline({0, 3600, 7200})});
  EXPECT_EQ(data.currentWaterQualitySimulationResult(), nullptr);  // the current one has no results
  ASSERT_TRUE(data.setCurrentSimulationResultIndex(1));
  const auto* age = data.currentWaterQualitySimulationResult(WaterQualityAnalysisType::WaterAge);
  ASSERT_NE(age, nullptr);
  EXPECT_EQ(age->time_s, 3600);
  EXPECT_EQ(data.currentWaterQualitySimulationResult(WaterQualityAnalysisType::Chemical), nullptr);

  // The first edit makes everything stale once; a new entity adds one more notice.
  log.clear();
  ASSERT_TRUE(data.setTankDiameterM(s.tank, 3.0));
  EXPECT_EQ(log.only({"results", "qualityResults", "index"}),
            (QStringList{"results:0", "qualityResults:0", "index:-1"}));
  log.clear();
  ASSERT_TRUE(data.setTankDiameterM(s.tank, 4.0));
  EXPECT_TRUE(log.only({"results", "qualityResults", "index"}).isEmpty());
  ASSERT_TRUE(data.setPipeMinorLoss(s.pipe12, 1.0));
  EXPECT_EQ(log.only({"results", "qualityResults", "index"}), QStringList{"results:0"});
  EXPECT_TRUE(data.simulationDiagnosticsStale());
  EXPECT_TRUE(data.simulationDiagnosticEntityStale(s.tank));
  EXPECT_FALSE(data.hasSimulationResults());
  EXPECT_EQ(data.currentSimulationResult(), nullptr);
  EXPECT_NE(data.simulationStatus(), nullptr);
  data.setSimulationResultTimeline(valid);
  EXPECT_TRUE(data.simulationStaleDiagnosticEntityUuids().isEmpty());
  EXPECT_TRUE(data.hasWaterQualitySimulationResults() == false);  // the current quality timeline is empty
  log.clear();
  data.clearSimulationResultTimeline();
  EXPECT_EQ(log.entries, (QStringList{"results:0", "qualityResults:0", "index:-1"}));
  log.clear();
  data.clearSimulationResultTimeline();
  EXPECT_TRUE(log.entries.isEmpty());
}

TEST_F(FacadeTest, ErrorEntitiesNameOnlyErrorsOfKnownKinds) {
  HydraulicSimulationResultTimeline failed;
  failed.status.success = false;
  failed.status.entity_type = HydraulicSimulationStatusEnums::EntityType::Node;
  failed.status.entity_uuid = s.tank;
  const auto diagnostic = [](HydraulicSimulationDiagnosticSeverity severity,
                             HydraulicSimulationStatusEnums::EntityType type, const QUuid& uuid) {
    HydraulicSimulationDiagnostic d;
    d.severity = severity;
    d.entity_type = type;
    d.entity_uuid = uuid;
    return d;
  };
  using Type = HydraulicSimulationStatusEnums::EntityType;
  const QUuid gone = QUuid::createUuid();
  failed.diagnostics = {diagnostic(HydraulicSimulationDiagnosticSeverity::Warning, Type::Pipe, s.pipe12),
                        diagnostic(HydraulicSimulationDiagnosticSeverity::Error, Type::Link, s.valve),
                        diagnostic(HydraulicSimulationDiagnosticSeverity::Fatal, Type::Pump, gone),
                        diagnostic(HydraulicSimulationDiagnosticSeverity::Error, Type::Node, gone),
                        diagnostic(HydraulicSimulationDiagnosticSeverity::Error, Type::Curve, s.tankCurve)};
  data.setSimulationResultTimeline(failed);
  EXPECT_EQ(data.simulationErrorEntityUuid(), s.tank);
  EXPECT_EQ(data.simulationErrorEntityType(), InfrastructureEntity::Tank);
  const auto entities = data.simulationErrorEntities();
  EXPECT_EQ(entities.size(), 2);
  EXPECT_EQ(entities.value(s.valve), InfrastructureEntity::Valve);
  EXPECT_EQ(entities.value(gone), InfrastructureEntity::Pump);
}

// ---- symbology ----

TEST_F(FacadeTest, StoredRangesFollowTheNetworkAndResultRangesTheCurrentStep) {
  // Resolved elevations: j2 follows the terrain (20 m); the rest are 0 m except the ones set here.
  ASSERT_TRUE(data.setJunctionElevationOffsetM(s.j2, -2.0));
  ASSERT_TRUE(data.setReservoirHeadM(s.reservoir, 120.0));
  // A non-finite elevation is refused as an edit but may come with a loaded network: it is skipped.
  const double nan = std::numeric_limits<double>::quiet_NaN();
  ASSERT_FALSE(data.setJunctionElevationM(s.j1, nan));
  NetworkHydraulic loaded = data.networkHydraulic();
  for (HydraulicNodeJunction& junction : loaded.nodes_junctions) {
    if (junction.uuid == s.j1) {
      junction.elevation_m = nan;
    }
  }
  data.replaceNetworkHydraulic(loaded, {});
  ASSERT_TRUE(std::isnan(data.junction(s.j1)->elevation_m));
  EXPECT_EQ(data.nodeElevationMMinimum(), 0.0);
  EXPECT_EQ(data.nodeElevationMMaximum(), 120.0);
  EXPECT_EQ(data.heatmapElevationMMaximum(), 120.0);
  EXPECT_EQ(data.nodeBaseDemandM3PerHMinimum(), 0.0);  // j1 and j3 have no demands
  EXPECT_EQ(data.nodeBaseDemandM3PerHMaximum(), 2.0);
  ASSERT_TRUE(data.setValveDiameterMm(s.valve, 300.0));
  ASSERT_TRUE(data.setPipeMeasuredLengthM(s.pipe12, 1000.0));
  EXPECT_EQ(data.linkDiameterMmMaximum(), 300.0);
  EXPECT_EQ(data.linkDiameterMmMinimum(), 100.0);
  EXPECT_EQ(data.linkLengthMMaximum(), 1000.0);

  data.setNodeHeadMMinimum(5.0);
  EXPECT_EQ(data.nodeHeadMMinimum(), 5.0);
  ASSERT_TRUE(data.setPipeRoughnessCm(s.pipe12, 0.02));
  EXPECT_EQ(data.nodeHeadMMinimum(), 0.0);  // reset by the next marked change

  NetworkSymbologySettings settings;
  settings.nodeMetric = VisualNode::Pressure;
  settings.linkMetric = VisualLink::FlowRate;
  settings.heatmapMetric = VisualNode::Elevation;
  auto ranges = data.symbologyRanges(settings);
  EXPECT_EQ(ranges.nodeMaximum, 0.0);  // no results
  EXPECT_EQ(ranges.heatmapMaximum, 120.0);

  HydraulicSimulationResultTimeline valid;
  valid.validity = HydraulicSimulationResultValidity::Valid;
  valid.results = {stepAt(0, 20.0)};
  data.setSimulationResultTimeline(valid);
  data.setWaterQualitySimulationResultTimeline(ageTimeline({0}));
  ranges = data.symbologyRanges(settings);
  EXPECT_EQ(ranges.nodeMinimum, 20.0);
  EXPECT_EQ(ranges.nodeMaximum, 40.0);
  EXPECT_EQ(ranges.linkMinimum, -3.0);
  EXPECT_EQ(ranges.linkMaximum, 12.0);
  settings.nodeMetric = VisualNode::Head;  // the tank's NaN head is skipped
  settings.linkMetric = VisualLink::WaterAge;
  settings.heatmapMetric = VisualNode::WaterAge;
  ranges = data.symbologyRanges(settings);
  EXPECT_EQ(ranges.nodeMinimum, 30.0);
  EXPECT_EQ(ranges.nodeMaximum, 30.0);
  EXPECT_EQ(ranges.heatmapMinimum, 0.0);
  EXPECT_EQ(ranges.heatmapMaximum, 10.0);
  EXPECT_EQ(ranges.linkMaximum, 4.0);
  settings.linkMetric = VisualLink::HeadLoss;
  EXPECT_EQ(data.symbologyRanges(settings).linkMaximum, 1.0);  // pumps take no part
}

TEST_F(FacadeTest, GeometryBatchSignalsInOrderAndMarksEveryMovedEntityStale) {
  HydraulicSimulationResultTimeline valid;
  valid.validity = HydraulicSimulationResultValidity::Valid;
  valid.results = {stepAt(0, 1.0)};
  data.setSimulationResultTimeline(valid);
  data.setLogicalEditCaptureEnabled(true);
  SignalLog log(data);
  HydraulicGeometryBatch batch;
  batch.nodeCoordinates.insert(s.j1, at(0.0, 0.0001));
  batch.valveCenterCoordinates.insert(s.valve, at(0.0025, 0.0011));
  ASSERT_TRUE(data.applyGeometryBatch(batch));
  const QString geometry = "geometry:" + QString::number(data.geometryRevision());
  EXPECT_EQ(log.only({"box", "geometry", "node", "link", "recorded"}),
            (QStringList{"box", geometry, "node:1", "link:6", "link:4", "link:4", "recorded"}));
  EXPECT_TRUE(data.simulationDiagnosticEntityStale(s.j1));
  EXPECT_TRUE(data.simulationDiagnosticEntityStale(s.valve));
  EXPECT_FALSE(data.simulationDiagnosticEntityStale(s.pipe12));
  log.clear();
  EXPECT_TRUE(data.applyGeometryBatch({}));
  HydraulicGeometryBatch refused = batch;
  refused.demandPointCoordinates.insert(s.j2, at(0, 0));
  EXPECT_FALSE(data.applyGeometryBatch(refused));
  EXPECT_TRUE(log.entries.isEmpty());
}

}  // namespace
