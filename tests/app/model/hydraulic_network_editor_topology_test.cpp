// The network editor's demand-point attachment, deletion cascades, geometry, and pipe split and
// rejoin.

#include <velto/app/hydraulic_entity_index.h>
#include <velto/app/hydraulic_network_editor.h>
#include <velto/map/geo_metric_projection.h>

#include "network_test_support.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <iterator>
#include <limits>

namespace {

using namespace velto::model;
using velto::app::HydraulicGeometryBatch;
using velto::app::HydraulicNetworkEditor;
using velto::test::at;
using velto::test::equatorAt;
using Kind = HydraulicDemandPointAttachmentType;
using Mode = HydraulicDemandPointPipeAllocationMode;

// Nodes are placed by metres along the equator, so that pipe lengths and positions can be worked
// out by plain subtraction.
class TopologyTest : public ::testing::Test {
protected:
  NetworkHydraulic network;
  HydraulicNetworkEditor editor{network};

  QUuid junctionAt(double metres) { return editor.addJunction(equatorAt(metres), std::nullopt); }
  // Returns a reference into the network's list, so a result should be read at once and not held
  // across an edit that adds or removes points. An unknown UUID throws, so a mistake in a test
  // cannot pass as a default attachment.
  const HydraulicDemandPointAttachment& attachmentOf(const QUuid& point) const {
    for (const auto& p : network.demand_points) {
      if (p.uuid == point) {
        return p.attachment;
      }
    }
    throw std::logic_error("no such demand point");
  }
};

// The assigned junction follows three rules in turn: one that is already an end of the new pipe is
// kept, otherwise the nearer end is taken, and an end that is not a junction does not count.
TEST_F(TopologyTest, AttachingToAPipeKeepsOrChoosesTheAssignedJunction) {
  const QUuid j2 = junctionAt(0);
  const QUuid j5 = junctionAt(100);
  const QUuid j7 = junctionAt(200);
  const QUuid j8 = junctionAt(300);
  const QUuid r = editor.addReservoir(equatorAt(400), std::nullopt);
  const QUuid p25 = editor.addPipe(j2, j5, {});
  const QUuid p78 = editor.addPipe(j7, j8, {});
  const QUuid pr8 = editor.addPipe(r, j8, {});
  const QUuid dp = editor.addDemandPoint(equatorAt(50));

  // Positions run from 0 to 1, both included; 1.0 is accepted further down. NaN is listed because
  // it makes each comparison false, so a test for "below 0 or above 1" alone would let it through.
  for (const double bad : {-0.1, 1.5, std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_FALSE(editor.attachDemandPointToPipe(dp, p25, bad)) << bad;
  }
  ASSERT_TRUE(editor.attachDemandPointToJunction(dp, j2));
  EXPECT_FALSE(editor.attachDemandPointToJunction(dp, r));  // reservoirs are refused
  // Moving from a junction to a pipe clears the junction's UUID and starts in the mode that splits
  // by position.
  ASSERT_TRUE(editor.attachDemandPointToPipe(dp, p25, 1.0));
  EXPECT_EQ(attachmentOf(dp).type, Kind::Pipe);
  EXPECT_EQ(attachmentOf(dp).pipe_allocation_mode, Mode::SplitByPipePosition);
  EXPECT_TRUE(attachmentOf(dp).junction_uuid.isNull());

  ASSERT_TRUE(editor.setDemandPointPipeAllocationMode(dp, Mode::AssignedJunction));
  EXPECT_EQ(attachmentOf(dp).pipe_assigned_junction_uuid, j5);  // nearer end at position 1
  ASSERT_TRUE(editor.setDemandPointPipeAssignedJunction(dp, j2));
  EXPECT_FALSE(editor.setDemandPointPipeAssignedJunction(dp, j7));  // not an end of the pipe
  // Position 0.9 is nearer to j5, but the choice made by hand outlives the attachment to the same
  // pipe.
  ASSERT_TRUE(editor.attachDemandPointToPipe(dp, p25, 0.9));
  EXPECT_EQ(attachmentOf(dp).pipe_assigned_junction_uuid, j2);  // kept: it ends the new pipe
  // The junction j2 is no end of p78, so a new one has to be chosen; at exactly 0.5 neither end is
  // nearer.
  ASSERT_TRUE(editor.attachDemandPointToPipe(dp, p78, 0.5));
  EXPECT_EQ(attachmentOf(dp).pipe_assigned_junction_uuid, j7);  // the middle goes to the start
  ASSERT_TRUE(editor.setDemandPointPipeAssignedJunction(dp, j7));
  // Position 0.1 is close to the reservoir, yet that end cannot be assigned, so the far junction
  // is taken.
  ASSERT_TRUE(editor.attachDemandPointToPipe(dp, pr8, 0.1));
  EXPECT_EQ(attachmentOf(dp).pipe_assigned_junction_uuid, j8);  // the only junction end
  // Here both rules agree: j8 is already assigned and ends p78, and at 0.51 it is also the nearer
  // end.
  ASSERT_TRUE(editor.attachDemandPointToPipe(dp, p78, 0.51));
  EXPECT_EQ(attachmentOf(dp).pipe_assigned_junction_uuid, j8);

  // Leaving the mode drops the assigned junction, so a point in split mode holds no reference that
  // a later deletion would have to look after.
  ASSERT_TRUE(editor.setDemandPointPipeAllocationMode(dp, Mode::SplitByPipePosition));
  EXPECT_TRUE(attachmentOf(dp).pipe_assigned_junction_uuid.isNull());
  EXPECT_FALSE(editor.setDemandPointPipeAssignedJunction(dp, j7));  // mode 0
  ASSERT_TRUE(editor.clearDemandPointAttachment(dp));
  // Clearing a point that is already unattached succeeds as well.
  EXPECT_TRUE(editor.clearDemandPointAttachment(dp));
  EXPECT_EQ(attachmentOf(dp).type, Kind::Unattached);
  // The mode belongs to a pipe attachment, so an unattached point refuses it.
  EXPECT_FALSE(editor.setDemandPointPipeAllocationMode(dp, Mode::AssignedJunction));
}

// A pipe between a reservoir and a tank has no end junction: assigned-junction mode on it is
// refused and the point keeps its attachment as it was.
TEST_F(TopologyTest, AssignedJunctionModeWithoutAnEndJunctionIsRefusedUnchanged) {
  const QUuid j = junctionAt(0);
  const QUuid r = editor.addReservoir(equatorAt(100), std::nullopt);
  const QUuid t = editor.addTank(equatorAt(200), std::nullopt);
  const QUuid pj = editor.addPipe(j, r, {});
  const QUuid prt = editor.addPipe(r, t, {});
  const QUuid dp = editor.addDemandPoint(equatorAt(50));
  ASSERT_TRUE(editor.attachDemandPointToPipe(dp, pj, 0.3));
  ASSERT_TRUE(editor.setDemandPointPipeAllocationMode(dp, Mode::AssignedJunction));
  EXPECT_FALSE(editor.setDemandPointPipeAssignedJunction(dp, r));  // a reservoir, not a junction
  // The point is in assigned mode and the new pipe offers no junction. The whole call is refused,
  // so neither the pipe nor the junction changes, as the next two lines check.
  EXPECT_FALSE(editor.attachDemandPointToPipe(dp, prt, 0.5));
  EXPECT_EQ(attachmentOf(dp).pipe_uuid, pj);
  EXPECT_EQ(attachmentOf(dp).pipe_assigned_junction_uuid, j);

  const QUuid dp2 = editor.addDemandPoint(equatorAt(150));
  // The same pipe is accepted in split mode, which needs no junction; only the change of mode is
  // refused.
  ASSERT_TRUE(editor.attachDemandPointToPipe(dp2, prt, 0.5));
  EXPECT_FALSE(editor.setDemandPointPipeAllocationMode(dp2, Mode::AssignedJunction));
  EXPECT_EQ(attachmentOf(dp2).pipe_allocation_mode, Mode::SplitByPipePosition);
}

// The junction j has a pipe starting at it, a pipe ending at it and a pump, while the pipe from a
// to the tank does not touch it. That one pipe shows that the cascade stops where the references
// stop.
TEST_F(TopologyTest, DeletingAJunctionCascadesToItsLinksControlsRulesLabelsAndAttachments) {
  const QUuid j = junctionAt(0);
  const QUuid a = junctionAt(100);
  const QUuid t = editor.addTank(equatorAt(200), std::nullopt);
  ASSERT_FALSE(editor.addPipe(j, a, {}).isNull());
  // This pipe ends at j where the one above starts there, so a cascade that looks at one end only
  // would leave a dangling pipe.
  const QUuid p2 = editor.addPipe(t, j, {});
  const QUuid pu = editor.addPump(j, t, equatorAt(50));
  const QUuid far = editor.addPipe(a, t, {});
  // Despite its name, this control is expected to go: it belongs to the pump, which is deleted
  // along with j.
  const QUuid keep = editor.addPumpSimpleControl(pu, HydraulicControlSimpleType::BelowLevel, t);
  HydraulicControlSimple farControl;
  farControl.uuid = QUuid::createUuid();
  farControl.link_uuid = far;
  network.controls_simple.append(farControl);
  HydraulicControlRule elseRule;  // names the pump only in an ELSE action
  elseRule.uuid = QUuid::createUuid();
  elseRule.premises.append(HydraulicControlRulePremise{});
  // The premise and the THEN action name entities that survive, so the ELSE action alone decides.
  // The whole rule is removed and not just that action.
  elseRule.premises[0].object_uuid = t;
  elseRule.actions_then.append(HydraulicControlRuleAction{far, {}, {}});
  elseRule.actions_else.append(HydraulicControlRuleAction{pu, {}, {}});
  network.controls_rules.append(elseRule);
  HydraulicMapLabel label;
  label.uuid = QUuid::createUuid();
  // A label does not depend on its node: it stays in the network and loses only the anchor.
  label.anchor_node_uuid = j;
  network.map_labels.append(label);
  const QUuid atJunction = editor.addDemandPoint(equatorAt(1));
  editor.attachDemandPointToJunction(atJunction, j);
  const QUuid onPipe = editor.addDemandPoint(equatorAt(2));
  editor.attachDemandPointToPipe(onPipe, p2, 0.5);
  const QUuid assigned = editor.addDemandPoint(equatorAt(3));
  editor.attachDemandPointToPipe(assigned, far, 0.5);
  ASSERT_TRUE(editor.setDemandPointPipeAllocationMode(assigned, Mode::AssignedJunction));  // gets a
  const QUuid elsewhere = editor.addDemandPoint(equatorAt(4));
  editor.attachDemandPointToPipe(elsewhere, far, 0.2);

  EXPECT_FALSE(editor.deleteJunction(t));  // a tank is no junction
  ASSERT_TRUE(editor.deleteJunction(j));
  // Only a is left, the junction at the far end of the first pipe.
  EXPECT_EQ(network.nodes_junctions.size(), 1);
  ASSERT_EQ(network.links_pipes.size(), 1);
  EXPECT_EQ(network.links_pipes[0].uuid, far);
  EXPECT_TRUE(network.links_pumps.isEmpty());
  ASSERT_EQ(network.controls_simple.size(), 1);  // the pump's control went with the pump
  EXPECT_EQ(network.controls_simple[0].uuid, farControl.uuid);
  EXPECT_NE(network.controls_simple[0].uuid, keep);
  EXPECT_TRUE(network.controls_rules.isEmpty());
  ASSERT_EQ(network.map_labels.size(), 1);
  EXPECT_TRUE(network.map_labels[0].anchor_node_uuid.isNull());
  EXPECT_EQ(attachmentOf(atJunction).type, Kind::Unattached);
  EXPECT_EQ(attachmentOf(onPipe).type, Kind::Unattached);
  EXPECT_EQ(attachmentOf(assigned).type, Kind::Pipe);  // assigned to a, not to the deleted junction
  EXPECT_EQ(attachmentOf(elsewhere).pipe_uuid, far);
  EXPECT_EQ(network.nodes_tanks.size(), 1);  // far ends stay

  // Deleting a pipe detaches its points in either mode; the last simple control goes with it.
  ASSERT_TRUE(editor.deletePipe(far));
  // This point still had a valid junction in a, but its attachment names the deleted pipe, so it
  // is cleared as a whole.
  EXPECT_EQ(attachmentOf(assigned).type, Kind::Unattached);
  EXPECT_EQ(attachmentOf(elsewhere).type, Kind::Unattached);
  EXPECT_TRUE(network.controls_simple.isEmpty());
  // A second deletion of the same pipe finds nothing and says so.
  EXPECT_FALSE(editor.deletePipe(far));
  EXPECT_TRUE(editor.deleteDemandPoint(elsewhere));
  // Four points less the one just deleted: losing a pipe or a junction detaches a point and does
  // not remove it.
  EXPECT_EQ(network.demand_points.size(), 3);
}

// The three pipes start at j and end 100, 200 and 300 m away, so moving j to -100 makes each 100 m
// longer, and the first and last become 200 and 400.
TEST_F(TopologyTest, MovingANodeRecomputesOnlyItsPipes) {
  const QUuid j = junctionAt(0);
  QList<QUuid> pipes;
  for (const double metres : {100.0, 200.0, 300.0}) {
    pipes.append(editor.addPipe(j, junctionAt(metres), {}));
  }
  // The pump shares the moved node but has no calculated length; its centre vertex must survive
  // the move.
  const QUuid pump = editor.addPump(j, network.nodes_junctions[1].uuid, equatorAt(50));
  EXPECT_NEAR(network.links_pipes[1].length_calculated_m, 200.0, 1e-6);
  ASSERT_TRUE(editor.setNodeCoordinate(j, equatorAt(-100)));
  EXPECT_NEAR(network.links_pipes[0].length_calculated_m, 200.0, 1e-6);
  EXPECT_NEAR(network.links_pipes[2].length_calculated_m, 400.0, 1e-6);
  EXPECT_EQ(editor.pump(pump)->vertices.size(), 1);
  EXPECT_FALSE(editor.setNodeCoordinate(pump, equatorAt(0)));
  // An end that does not name a node gives a length of 0 and no error.
  EXPECT_EQ(editor.pipeLengthMeters(QUuid(), j, {}), 0.0);

  // The vertex lies on the straight line between the ends at -100 and 100, so the length stays at
  // 200.
  ASSERT_TRUE(editor.setPipeVertices(pipes[0], {equatorAt(-50)}));
  EXPECT_NEAR(network.links_pipes[0].length_calculated_m, 200.0, 1e-6);
  // The pipe has one vertex, so index 1 is already past the end.
  EXPECT_FALSE(editor.setPipeVertexCoordinate(pipes[0], 1, at(0, 1)));
  // The vertex keeps its longitude and moves off the equator, which bends the line and has to make
  // it longer.
  ASSERT_TRUE(
      editor.setPipeVertexCoordinate(pipes[0], 0, at(-50 / velto::test::kEquatorMetresPerDegree, 0.001)));
  EXPECT_GT(network.links_pipes[0].length_calculated_m, 200.0);

  // A pump without its centre vertex must get one from the setter, which cannot count on there
  // being an entry to overwrite.
  network.links_pumps[0].vertices.clear();
  ASSERT_TRUE(editor.setPumpCenterCoordinate(pump, equatorAt(7)));
  ASSERT_EQ(network.links_pumps[0].vertices.size(), 1);
  EXPECT_NEAR(network.links_pumps[0].vertices[0].coordinate_wgs84.longitude_deg, equatorAt(7).longitude_deg,
              1e-15);
}

// In the first pipe 30 of 40 m lie before the vertex, which gives 0.75. In the second both ends
// and the vertex share one spot, so there is no length to take a share of and the answer is empty,
// not a division by zero.
TEST_F(TopologyTest, VertexPositionIsTheShareOfLengthBeforeTheVertex) {
  const QUuid a = junctionAt(0);
  const QUuid b = junctionAt(40);
  const QUuid p = editor.addPipe(a, b, {equatorAt(30)});
  EXPECT_NEAR(*editor.pipeVertexPosition(*editor.pipe(p), 0), 0.75, 1e-9);
  EXPECT_FALSE(editor.pipeVertexPosition(*editor.pipe(p), 1).has_value());
  const QUuid c = junctionAt(0);
  const QUuid q = editor.addPipe(a, c, {equatorAt(0)});
  EXPECT_FALSE(editor.pipeVertexPosition(*editor.pipe(q), 0).has_value());  // zero length
}

TEST_F(TopologyTest, GeometryBatchIsAllOrNothing) {
  const QUuid j = junctionAt(0);
  const QUuid k = junctionAt(100);
  // The height given here puts the tank in the terrain offset type, so a batch may set its terrain
  // elevation. The junctions have a direct elevation and may not get one.
  const QUuid t = editor.addTank(equatorAt(200), 50.0);
  const QUuid p = editor.addPipe(j, k, {});
  const QUuid other = editor.addPipe(k, t, {});
  const QUuid pump = editor.addPump(j, t, equatorAt(20));

  EXPECT_TRUE(editor.applyGeometryBatch({}).applied);
  // Adds a valid move of j to each bad batch and then checks that j is still at longitude 0. A
  // batch applied piece by piece up to its first error could fail this, even if it reported the
  // refusal. The batch is taken by value, so the caller's own is not changed.
  const auto refused = [&](HydraulicGeometryBatch batch) {
    batch.nodeCoordinates.insert(j, equatorAt(-10));
    const auto result = editor.applyGeometryBatch(batch);
    return !result.applied && result.recalculatedPipeUuids.isEmpty() &&
           network.nodes_junctions[0].coordinate_wgs84.longitude_deg == 0.0;
  };
  HydraulicGeometryBatch badPipe;
  badPipe.pipeVertices.insert(QUuid::createUuid(), {});
  EXPECT_TRUE(refused(badPipe));
  // The tank's type allows a terrain elevation, but its coordinate is not in the batch; terrain
  // may only come with a move of the same node.
  HydraulicGeometryBatch terrainNotMoved;
  terrainNotMoved.nodeTerrainElevationsM.insert(t, 10.0);
  EXPECT_TRUE(refused(terrainNotMoved));
  // The lambda moves j in the same batch, so what is refused here is terrain on a node with a
  // direct elevation.
  HydraulicGeometryBatch directElevation;
  directElevation.nodeTerrainElevationsM.insert(j, 10.0);
  EXPECT_TRUE(refused(directElevation));
  HydraulicGeometryBatch nanTerrain;
  nanTerrain.nodeCoordinates.insert(t, equatorAt(210));
  nanTerrain.nodeTerrainElevationsM.insert(t, std::numeric_limits<double>::quiet_NaN());
  EXPECT_TRUE(refused(nanTerrain));
  // The UUID exists but is a pump's: each map of a batch accepts only its own kind.
  HydraulicGeometryBatch pumpAsValve;
  pumpAsValve.valveCenterCoordinates.insert(pump, equatorAt(30));
  EXPECT_TRUE(refused(pumpAsValve));

  HydraulicGeometryBatch onlyVertices;
  onlyVertices.pipeVertices.insert(other, {equatorAt(150)});
  const auto one = editor.applyGeometryBatch(onlyVertices);
  ASSERT_TRUE(one.applied);
  // The neighbour p shares junction k with this pipe but is not listed, because neither its ends
  // nor its vertices changed.
  EXPECT_EQ(one.recalculatedPipeUuids, QSet<QUuid>{other});

  // Pipe p now runs from -100 to 100 m, and the other from 100 through 150 to 300 m, so both come
  // to 200 m. The pump moves too and is absent from the recalculated set, which holds pipes only.
  HydraulicGeometryBatch move;
  move.nodeCoordinates.insert(j, equatorAt(-100));
  move.nodeCoordinates.insert(t, equatorAt(300));
  move.nodeTerrainElevationsM.insert(t, 61.0);
  move.pumpCenterCoordinates.insert(pump, equatorAt(1));
  const auto moved = editor.applyGeometryBatch(move);
  ASSERT_TRUE(moved.applied);
  EXPECT_EQ(moved.recalculatedPipeUuids, (QSet<QUuid>{p, other}));
  EXPECT_NEAR(network.links_pipes[0].length_calculated_m, 200.0, 1e-6);
  EXPECT_NEAR(network.links_pipes[1].length_calculated_m, 200.0, 1e-6);
  EXPECT_EQ(network.nodes_tanks[0].terrain_elevation_m, 61.0);
  EXPECT_NEAR(network.links_pumps[0].vertices[0].coordinate_wgs84.longitude_deg, equatorAt(1).longitude_deg,
              1e-15);
}

// Every coordinate, terrain elevation and calculated length a geometry batch may change.
QStringList geometryOf(const NetworkHydraulic& n) {
  // 17 significant digits are enough to tell any two different finite doubles apart, so equal text
  // means equal values and not just close ones.
  const auto c = [](const CoordinateWGS84& x) {
    return QString::number(x.longitude_deg, 'g', 17) + QLatin1Char(',') +
           QString::number(x.latitude_deg, 'g', 17);
  };
  // The lines follow the order of the lists, so a comparison also notices a record that is missing
  // or has changed places.
  QStringList out;
  for (const auto& x : n.nodes_junctions) {
    out << c(x.coordinate_wgs84) + QLatin1Char(' ') + QString::number(x.terrain_elevation_m, 'g', 17);
  }
  for (const auto& x : n.nodes_reservoirs) {
    out << c(x.coordinate_wgs84) + QLatin1Char(' ') + QString::number(x.terrain_elevation_m, 'g', 17);
  }
  for (const auto& x : n.nodes_tanks) {
    out << c(x.coordinate_wgs84) + QLatin1Char(' ') + QString::number(x.terrain_elevation_m, 'g', 17);
  }
  for (const auto& x : n.demand_points) {
    out << c(x.coordinate_wgs84);
  }
  for (const auto& x : n.links_pipes) {
    QString line = QString::number(x.length_calculated_m, 'g', 17);
    for (const auto& v : x.vertices) {
      line += QLatin1Char(' ') + c(v.coordinate_wgs84);
    }
    out << line;
  }
  for (const auto& x : n.links_pumps) {
    // A pump without a vertex still gives a line, though an empty one, so the lines after it stay
    // aligned.
    out << (x.vertices.isEmpty() ? QString() : c(x.vertices[0].coordinate_wgs84));
  }
  return out;
}

// An editor with the network's index applies every batch as one without it does: the same
// refusals, the same recalculated pipes and the same network afterwards.
TEST_F(TopologyTest, GeometryBatchThroughTheIndexMatchesTheScan) {
  const QUuid j = junctionAt(0);
  const QUuid k = junctionAt(100);
  const QUuid t = editor.addTank(equatorAt(200), 50.0);
  const QUuid r = editor.addReservoir(equatorAt(-50), 40.0);
  const QUuid p = editor.addPipe(j, k, {});
  const QUuid other = editor.addPipe(k, t, {equatorAt(150)});
  editor.addPipe(r, j, {});
  const QUuid pump = editor.addPump(j, t, equatorAt(20));
  const QUuid point = editor.addDemandPoint(equatorAt(50));
  // Builds each batch inside the table by handing an empty one to the case's lambda, which is
  // generic because the type is left to deduction.
  const auto batch = [](auto fill) {
    HydraulicGeometryBatch b;
    fill(b);
    return b;
  };
  const struct {
    const char* what;
    HydraulicGeometryBatch batch;
  } cases[] = {
      {"unknown pipe", batch([](auto& b) { b.pipeVertices.insert(QUuid::createUuid(), {}); })},
      {"unknown node", batch([](auto& b) { b.nodeCoordinates.insert(QUuid::createUuid(), equatorAt(1)); })},
      {"a pipe as a node", batch([&](auto& b) { b.nodeCoordinates.insert(p, equatorAt(1)); })},
      {"terrain of a node not moved", batch([&](auto& b) { b.nodeTerrainElevationsM.insert(t, 10.0); })},
      {"terrain of a direct elevation", batch([&](auto& b) {
         // Unlike the case above, the node is moved in the same batch, so what remains to refuse
         // is terrain on a direct elevation.
         b.nodeCoordinates.insert(j, equatorAt(-10));
         b.nodeTerrainElevationsM.insert(j, 10.0);
       })},
      {"pump as a valve", batch([&](auto& b) { b.valveCenterCoordinates.insert(pump, equatorAt(30)); })},
      {"a demand point as a node", batch([&](auto& b) { b.nodeCoordinates.insert(point, equatorAt(3)); })},
      {"vertices only", batch([&](auto& b) {
         b.pipeVertices.insert(other, {equatorAt(120), equatorAt(160)});
       })},
      {"nodes, terrain, a pump, a demand point", batch([&](auto& b) {
         // This case has to stay the last of the table, because the check after the loop takes the
         // last entry and expects it to apply. It moves all three kinds of node, with terrain for
         // the two that allow it.
         b.nodeCoordinates.insert(j, equatorAt(-100));
         b.nodeCoordinates.insert(t, equatorAt(300));
         b.nodeCoordinates.insert(r, equatorAt(-70));
         b.nodeTerrainElevationsM.insert(t, 61.0);
         b.nodeTerrainElevationsM.insert(r, 45.5);
         b.pumpCenterCoordinates.insert(pump, equatorAt(1));
         b.demandPointCoordinates.insert(point, equatorAt(55));
       })},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Both copies are taken anew for each case, so no case starts from what an earlier one left
    // behind.
    NetworkHydraulic scanned = network;
    NetworkHydraulic indexed = network;
    // The index must belong to the very network that its editor changes, so it is built on the
    // copy and not on the fixture's network.
    velto::app::HydraulicEntityIndex index{indexed};
    const auto a = HydraulicNetworkEditor(scanned).applyGeometryBatch(c.batch);
    const auto b = HydraulicNetworkEditor(indexed, &index).applyGeometryBatch(c.batch);
    EXPECT_EQ(a.applied, b.applied);
    EXPECT_EQ(a.recalculatedPipeUuids, b.recalculatedPipeUuids);
    EXPECT_EQ(geometryOf(scanned), geometryOf(indexed));
  }
  // The last batch applies, so the comparison above saw a real move.
  NetworkHydraulic moved = network;
  velto::app::HydraulicEntityIndex index{moved};
  EXPECT_TRUE(HydraulicNetworkEditor(moved, &index).applyGeometryBatch(std::end(cases)[-1].batch).applied);
  EXPECT_NE(geometryOf(moved), geometryOf(network));
}

// A batch of thousands of pipes, enough for the pass over the pipes and their lengths to be
// shared out among threads: every touched pipe's calculated length is the sum of its segments'
// geodesic lengths, exactly, and the pipes the batch does not touch keep theirs. Pipes are
// disjoint pairs of junctions so that each is touched by its own ends or vertices only.
TEST(GeometryBatchLengthsTest, EveryTouchedPipeOfALargeBatchGetsItsPolylineLengthExactly) {
  constexpr int kPipes = 16411;
  NetworkHydraulic network;
  // Built while the network is empty; the records are then appended straight to the lists without
  // a report, so the index has to catch up by itself when the batch first asks it.
  velto::app::HydraulicEntityIndex index{network};
  HydraulicNetworkEditor editor(network, &index);
  // Lays the points on a grid of 97 columns, 0.001 degrees apart: i = 100 gives column 3 and row
  // 1, so longitude 10.003 and latitude 45.001. The shift moves a point on both axes, by half as
  // much in latitude.
  const auto spot = [](int i, double shift) {
    return at(10.0 + (i % 97) * 0.001 + shift, 45.0 + (i / 97) * 0.001 + shift * 0.5);
  };
  for (int i = 0; i < 2 * kPipes; ++i) {
    HydraulicNodeJunction junction;
    junction.uuid = QUuid::createUuid();
    junction.coordinate_wgs84 = spot(i, 0.0);
    network.nodes_junctions.append(junction);
  }
  for (int i = 0; i < kPipes; ++i) {
    HydraulicLinkPipe pipe;
    pipe.uuid = QUuid::createUuid();
    // Pipe i takes junctions 2i and 2i + 1, so pipe 3 joins 6 and 7, and no junction serves two
    // pipes.
    pipe.node_uuid_from = network.nodes_junctions[2 * i].uuid;
    pipe.node_uuid_to = network.nodes_junctions[2 * i + 1].uuid;
    pipe.length_calculated_m = -1.0;  // untouched pipes must keep it
    network.links_pipes.append(pipe);
  }
  // By i % 5: untouched; its start moved; only reshaped; its end moved and reshaped; both moved.
  HydraulicGeometryBatch batch;
  QSet<QUuid> touched;
  for (int i = 0; i < kPipes; ++i) {
    const auto& pipe = network.links_pipes[i];
    const int kind = i % 5;
    if (kind == 1 || kind == 4) {
      batch.nodeCoordinates.insert(pipe.node_uuid_from, spot(2 * i, 0.0003));
    }
    if (kind == 3 || kind == 4) {
      batch.nodeCoordinates.insert(pipe.node_uuid_to, spot(2 * i + 1, -0.0002));
    }
    if (kind == 2 || kind == 3) {
      QList<CoordinateWGS84> vertices;
      // Adds one to three vertices depending on i: pipe 2 gets three, pipe 3 gets one and pipe 7
      // gets two. The count varies so that the work differs from pipe to pipe.
      for (int v = 0; v <= i % 3; ++v) {
        vertices.append(spot(2 * i + v, 0.0001 * (v + 1)));
      }
      batch.pipeVertices.insert(pipe.uuid, vertices);
    }
    if (kind != 0) {
      touched.insert(pipe.uuid);
    }
  }
  const auto result = editor.applyGeometryBatch(batch);
  ASSERT_TRUE(result.applied);
  EXPECT_EQ(result.recalculatedPipeUuids, touched);
  // Reads the coordinates after the batch. A move changes values and not places in the list, so
  // the index still gives the right positions.
  const auto nodeAt = [&](const QUuid& uuid) {
    return network.nodes_junctions
        .at(index.position(velto::app::HydraulicEntityIndex::Collection::NodesJunctions, uuid))
        .coordinate_wgs84;
  };
  for (int i = 0; i < kPipes; ++i) {
    const auto& pipe = network.links_pipes[i];
    SCOPED_TRACE(i);
    if (i % 5 == 0) {
      // No real length is negative, so -1.0 proves that the pipe was not calculated at all, which
      // a matching length could not.
      ASSERT_EQ(pipe.length_calculated_m, -1.0);
      continue;
    }
    // The sum runs from the start node through the vertices to the end node. The result is
    // compared for exact equality, and adding the same segments in another order could round
    // differently.
    double expected = 0.0;
    CoordinateWGS84 previous = nodeAt(pipe.node_uuid_from);
    for (const auto& vertex : pipe.vertices) {
      expected += velto::map::GeoMetricProjection::distanceMeters(previous, vertex.coordinate_wgs84);
      previous = vertex.coordinate_wgs84;
    }
    expected += velto::map::GeoMetricProjection::distanceMeters(previous, nodeAt(pipe.node_uuid_to));
    // Guards the comparison below from being met by two zeros.
    ASSERT_GT(expected, 0.0);
    ASSERT_EQ(pipe.length_calculated_m, expected);
  }
}

// A pipe UUID carried by two records must not make up for a vertex-map key that is no pipe.
TEST_F(TopologyTest, GeometryBatchRefusesAnUnknownPipeBesideAPipeCarriedTwice) {
  const QUuid j = junctionAt(0);
  const QUuid k = junctionAt(100);
  const QUuid p = editor.addPipe(j, k, {});
  // Two records now carry the UUID of p. The batch has two keys, p and an unknown one, and a count
  // of matching records also gives two, so comparing the numbers would wrongly accept it. Each key
  // has to be found for itself.
  network.links_pipes.append(network.links_pipes[0]);
  const QStringList before = geometryOf(network);
  HydraulicGeometryBatch batch;
  batch.pipeVertices.insert(p, {equatorAt(50)});
  batch.pipeVertices.insert(QUuid::createUuid(), {equatorAt(60)});
  NetworkHydraulic indexed = network;
  velto::app::HydraulicEntityIndex index{indexed};
  // Both ways of finding pipes, through the index and by scanning, have to refuse the batch and
  // leave the geometry as it was.
  EXPECT_FALSE(HydraulicNetworkEditor(indexed, &index).applyGeometryBatch(batch).applied);
  EXPECT_EQ(geometryOf(indexed), before);
  EXPECT_FALSE(editor.applyGeometryBatch(batch).applied);
  EXPECT_EQ(geometryOf(network), before);
}

TEST_F(TopologyTest, SplitAndRejoinRestoreTheOriginalPipe) {
  const QUuid a = junctionAt(0);
  const QUuid b = junctionAt(100);
  const QUuid p = editor.addPipe(a, b, {equatorAt(20), equatorAt(40), equatorAt(70)});
  // The measured length is 1.5 times the calculated 100 m, so the halves must show whether the
  // split keeps that ratio.
  ASSERT_TRUE(editor.setPipeMeasuredLengthM(p, 150.0));
  ASSERT_TRUE(editor.setPipeDiameterMm(p, 250.0));
  const QUuid before = editor.addDemandPoint(equatorAt(10));
  // The position passed here is what counts, not where the point lies: this one is drawn at 10 m
  // but attached at 0.2, which is 20 m along the pipe.
  editor.attachDemandPointToPipe(before, p, 0.2);
  const QUuid atVertex = editor.addDemandPoint(equatorAt(40));
  editor.attachDemandPointToPipe(atVertex, p, 0.4);
  const QUuid after = editor.addDemandPoint(equatorAt(85));
  editor.attachDemandPointToPipe(after, p, 0.85);
  editor.setDemandPointPipeAllocationMode(after, Mode::AssignedJunction);
  const QUuid junction = junctionAt(40);

  // With three vertices the last index is 2. This refusal and the next one leave the pipe whole,
  // as the count of two pipes after the real split shows.
  EXPECT_TRUE(editor.splitPipeAtVertex(p, 3, junction).isNull());
  EXPECT_TRUE(editor.splitPipeAtVertex(p, 1, QUuid()).isNull());
  // The vertex at 40 m becomes the junction, so it leaves both vertex lists: 20 stays with the
  // first half and 70 goes to the second. The first half keeps the UUID of p, and the second gets
  // a new one.
  const QUuid second = editor.splitPipeAtVertex(p, 1, junction);
  ASSERT_FALSE(second.isNull());
  ASSERT_EQ(network.links_pipes.size(), 2);
  const auto first = *editor.pipe(p);
  const auto tail = *editor.pipe(second);
  EXPECT_EQ(tail.id, "P2");
  EXPECT_EQ(first.node_uuid_to, junction);
  EXPECT_EQ(tail.node_uuid_from, junction);
  EXPECT_EQ(first.vertices.size(), 1);
  EXPECT_EQ(tail.vertices.size(), 1);
  EXPECT_NEAR(first.length_calculated_m, 40.0, 1e-6);
  EXPECT_NEAR(tail.length_calculated_m, 60.0, 1e-6);
  // The measured 150 m is shared out by calculated length: 150 * 40 / 100 = 60 and 150 * 60 / 100
  // = 90.
  EXPECT_NEAR(*first.length_measured_m, 60.0, 1e-9);
  EXPECT_NEAR(*tail.length_measured_m, 90.0, 1e-9);
  EXPECT_EQ(tail.diameter_mm, 250.0);
  // 20 m along the old pipe is half of the first 40 m.
  EXPECT_NEAR(attachmentOf(before).pipe_position, 0.5, 1e-9);
  // Position 0.4 falls exactly on the cut, so the point is attached to the new junction and not to
  // the end of either half.
  EXPECT_EQ(attachmentOf(atVertex).type, Kind::Junction);
  EXPECT_EQ(attachmentOf(atVertex).junction_uuid, junction);
  EXPECT_EQ(attachmentOf(after).pipe_uuid, second);
  // 85 m along the old pipe is 45 m into the second half, and 45 / 60 = 0.75. Its assigned
  // junction b ends that half and is therefore kept.
  EXPECT_NEAR(attachmentOf(after).pipe_position, 0.75, 1e-9);
  EXPECT_EQ(attachmentOf(after).pipe_assigned_junction_uuid, b);

  // The control is made on a pump, as the editor offers it, and then pointed at the second half by
  // hand. The rejoin removes that half, so the control must go as well.
  const QUuid control = editor.addPumpSimpleControl(editor.addPump(a, b, equatorAt(5)),
                                                    HydraulicControlSimpleType::BelowLevel, a);
  network.controls_simple[0].link_uuid = second;            // a control on the second half
  // The first half has to end at the junction and the second has to start there; swapped, they do
  // not meet and nothing is joined.
  EXPECT_FALSE(editor.undoPipeSplit(second, p, junction));  // wrong order
  ASSERT_TRUE(editor.undoPipeSplit(p, second, junction));
  ASSERT_EQ(network.links_pipes.size(), 1);
  const auto joined = network.links_pipes[0];
  EXPECT_EQ(joined.uuid, p);
  EXPECT_EQ(joined.node_uuid_to, b);
  // The place of the junction becomes a vertex again, between the one vertex that each half had.
  EXPECT_EQ(joined.vertices.size(), 3);
  EXPECT_NEAR(joined.length_calculated_m, 100.0, 1e-6);
  // The two measured lengths are added, 60 + 90.
  EXPECT_NEAR(*joined.length_measured_m, 150.0, 1e-9);
  // Positions go back through metres: 0.5 * 40 is 20 of 100 m, and for the last point 40 + 0.75 *
  // 60 is 85 of 100 m.
  EXPECT_NEAR(attachmentOf(before).pipe_position, 0.2, 1e-9);
  // A point attached to the split junction returns to the pipe at the junction's place, 40 of 100
  // m, so deleting the junction afterwards does not detach it.
  EXPECT_EQ(attachmentOf(atVertex).type, Kind::Pipe);
  EXPECT_NEAR(attachmentOf(atVertex).pipe_position, 0.4, 1e-9);
  EXPECT_EQ(attachmentOf(after).pipe_uuid, p);
  EXPECT_NEAR(attachmentOf(after).pipe_position, 0.85, 1e-9);
  EXPECT_EQ(attachmentOf(after).pipe_assigned_junction_uuid, b);
  EXPECT_TRUE(editor.junction(junction).has_value());  // the caller deletes it
  EXPECT_TRUE(network.controls_simple.isEmpty());
  EXPECT_NE(control, QUuid());
}

}  // namespace
