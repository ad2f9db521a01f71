// The network editor's look-ups, setters and new entities.

#include <velto/app/hydraulic_network_editor.h>

#include "network_test_support.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using namespace velto::model;
using velto::app::HydraulicNetworkEditor;
using velto::test::at;

// The editor works on the fixture's network itself, so the tests edit through the one and read the
// outcome in the other. The network is declared first because the editor is constructed from it.
class EditorTest : public ::testing::Test {
protected:
  NetworkHydraulic network;
  HydraulicNetworkEditor editor{network};

  QUuid junction(double lon = 0.0) { return editor.addJunction(at(lon, 0.0), std::nullopt); }
};

// A UUID of another kind, an unknown one and a null one are answered alike, with an empty
// optional.
TEST_F(EditorTest, LookupsFindOnlyTheirOwnKind) {
  const QUuid j = junction();
  EXPECT_TRUE(editor.junction(j).has_value());
  EXPECT_FALSE(editor.junction(QUuid()).has_value());
  EXPECT_FALSE(editor.tank(j).has_value());
  EXPECT_FALSE(editor.pipe(QUuid::createUuid()).has_value());
}

TEST_F(EditorTest, AnyNodeAndAnyLinkSettersSearchEveryKindOfTheirGroup) {
  const QUuid j = junction(0);
  const QUuid t = editor.addTank(at(1, 0), std::nullopt);
  const QUuid pu = editor.addPump(j, t, at(0.5, 0));
  EXPECT_TRUE(editor.setNodeEnabled(t, false));
  EXPECT_FALSE(network.nodes_tanks[0].metadata.enabled);
  // A pump's UUID is refused by the node setter, and further down a tank's by the link setter: the
  // search covers its own group and goes no further.
  EXPECT_FALSE(editor.setNodeEnabled(pu, false));
  EXPECT_TRUE(editor.setLinkId(pu, QStringLiteral("J1")));  // ids are not checked for uniqueness
  EXPECT_EQ(network.links_pumps[0].id, "J1");
  // An empty text id is accepted as well.
  EXPECT_TRUE(editor.setNodeId(j, QString()));
  EXPECT_FALSE(editor.setLinkEnabled(t, false));
  const QUuid dp = editor.addDemandPoint(at(0, 1));
  EXPECT_FALSE(editor.setNodeEnabled(dp, false));  // demand points are not nodes here
}

TEST_F(EditorTest, DemandEntriesAreAddressedByPosition) {
  const QUuid j = junction();
  for (const char* name : {"a", "b", "c"}) {
    HydraulicDemand demand;
    demand.category_name = QString::fromLatin1(name);
    ASSERT_TRUE(editor.addJunctionDemand(j, demand));
  }
  // With three entries the valid positions are 0 to 2, so 3 is the first one past the end.
  EXPECT_FALSE(editor.setJunctionDemandNote(j, 3, QStringLiteral("x")));
  EXPECT_FALSE(editor.setJunctionDemandNote(j, -1, QStringLiteral("x")));
  EXPECT_TRUE(editor.setJunctionDemandBaseDemandM3PerH(j, 2, 4.5));
  // Removing "a" moves the others up: "b" goes to 0 and "c", which got 4.5 at position 2, goes to
  // 1. A position held from before a removal may therefore name another entry.
  EXPECT_TRUE(editor.removeJunctionDemand(j, 0));
  ASSERT_EQ(network.nodes_junctions[0].demands.size(), 2);
  EXPECT_EQ(network.nodes_junctions[0].demands[0].category_name, "b");
  EXPECT_EQ(network.nodes_junctions[0].demands[1].base_demand_m3_per_h, 4.5);
  // Position 2 was valid before the removal and is now past the end.
  EXPECT_FALSE(editor.removeJunctionDemand(j, 2));
  EXPECT_FALSE(editor.addDemandPointDemand(j, HydraulicDemand{}));
}

TEST_F(EditorTest, RoughnessModeFollowsTheMaterial) {
  // C++ does not fix the order in which the two junction calls run, so either may become J1;
  // nothing below depends on it.
  const QUuid p = editor.addPipe(junction(0), junction(1), {});
  HydraulicPipeMaterial material;
  material.uuid = QUuid::createUuid();
  network.pipe_materials.append(material);

  // The mode needs a material to draw on. Without one the call is refused and the pipe keeps its
  // explicit roughness.
  EXPECT_FALSE(editor.setPipeRoughnessMode(p, HydraulicPipeRoughnessMode::MaterialAge));
  EXPECT_EQ(network.links_pipes[0].roughness_mode, HydraulicPipeRoughnessMode::Explicit);
  // A UUID that is not among the network's materials is refused, which keeps a dangling reference
  // out of the pipe.
  EXPECT_FALSE(editor.setPipeMaterialUuid(p, QUuid::createUuid()));
  EXPECT_TRUE(network.links_pipes[0].material_uuid.isNull());
  ASSERT_TRUE(editor.setPipeMaterialUuid(p, material.uuid));
  ASSERT_TRUE(editor.setPipeRoughnessMode(p, HydraulicPipeRoughnessMode::MaterialAge));
  // Clearing the material also puts the mode back to Explicit; otherwise the pipe would be left in
  // a mode that needs a material it no longer has.
  ASSERT_TRUE(editor.setPipeMaterialUuid(p, QUuid()));
  EXPECT_EQ(network.links_pipes[0].roughness_mode, HydraulicPipeRoughnessMode::Explicit);
  EXPECT_TRUE(editor.setPipeMeasuredLengthM(p, 12.0));
  EXPECT_TRUE(editor.setPipeMeasuredLengthM(p, std::nullopt));
  EXPECT_FALSE(network.links_pipes[0].length_measured_m.has_value());
}

TEST_F(EditorTest, PumpControlsAndMetersAreReplacedNeverMovedOrCreated) {
  const QUuid a = junction(0);
  const QUuid b = junction(1);
  const QUuid pump1 = editor.addPump(a, b, at(0.5, 0));
  // The second pump joins the same two nodes the other way round, so only the pump's UUID tells
  // whose control is meant.
  const QUuid pump2 = editor.addPump(b, a, at(0.5, 0.1));
  const QUuid c1 = editor.addPumpSimpleControl(pump1, HydraulicControlSimpleType::AboveLevel, b);
  const QUuid c2 = editor.addPumpSimpleControl(pump1, HydraulicControlSimpleType::ElapsedTime, b);
  ASSERT_FALSE(c1.isNull());
  EXPECT_EQ(network.controls_simple[0].id, "C1");
  EXPECT_EQ(network.controls_simple[1].id, "C2");
  // The action follows from the trigger type given at creation: AboveLevel turns the pump off,
  // ElapsedTime turns it on.
  EXPECT_EQ(network.controls_simple[0].action, HydraulicControlActionType::TurnOff);
  EXPECT_EQ(network.controls_simple[1].action, HydraulicControlActionType::TurnOn);
  EXPECT_TRUE(editor.addPumpSimpleControl(a, HydraulicControlSimpleType::BelowLevel, b).isNull());

  HydraulicControlSimple control = network.controls_simple[0];
  control.trigger_water_level_m = 3.5;
  // The control now claims pump2, but the stored record with its UUID belongs to pump1. The
  // refusal shows that the record's own link is checked too, so a control cannot change pumps this
  // way.
  control.link_uuid = pump2;
  EXPECT_FALSE(editor.setPumpSimpleControl(pump2, control));  // belongs to pump1
  control.link_uuid = pump1;
  control.uuid = QUuid::createUuid();
  EXPECT_FALSE(editor.setPumpSimpleControl(pump1, control));  // not in the collection
  control.uuid = c1;
  EXPECT_TRUE(editor.setPumpSimpleControl(pump1, control));
  EXPECT_EQ(network.controls_simple[0].trigger_water_level_m, 3.5);
  EXPECT_FALSE(editor.removePumpSimpleControl(pump2, c2));
  EXPECT_TRUE(editor.removePumpSimpleControl(pump1, c2));

  const QUuid dp1 = editor.addDemandPoint(at(0, 1));
  const QUuid dp2 = editor.addDemandPoint(at(0, 2));
  // Setting replaces an existing meter and does not create one, so a point without a meter refuses
  // it.
  EXPECT_FALSE(editor.setDemandPointMeter(dp1, WaterMeter{}));
  ASSERT_TRUE(editor.addDemandPointMeter(dp1));
  EXPECT_FALSE(editor.addDemandPointMeter(dp1));
  ASSERT_TRUE(editor.addDemandPointMeter(dp2));
  EXPECT_EQ(network.demand_points[0].meter->id, "M1");
  EXPECT_EQ(network.demand_points[1].meter->id, "M2");
  WaterMeter meter = *network.demand_points[0].meter;
  meter.serial_number = QStringLiteral("S-1");
  // A meter is replaced only by one with the same UUID, so dp2 cannot take over the meter of dp1.
  EXPECT_FALSE(editor.setDemandPointMeter(dp2, meter));  // another meter's UUID
  EXPECT_TRUE(editor.setDemandPointMeter(dp1, meter));
  EXPECT_TRUE(editor.removeDemandPointMeter(dp1));
  EXPECT_FALSE(editor.removeDemandPointMeter(dp1));
  // M1 went with the meter just removed and M2 is still in use, so the first free number is 1
  // again.
  EXPECT_EQ(editor.nextWaterMeterId(), "M1");
  // The repeated tag and the empty one are stored as given.
  const QStringList tags{QStringLiteral("a"), QStringLiteral("a"), QString()};
  ASSERT_TRUE(editor.setDemandPointTags(dp1, tags));
  EXPECT_EQ(network.demand_points[0].metadata.tags, tags);
}

TEST_F(EditorTest, TextIdsTakeTheFirstFreeNumberOfTheirGroup) {
  const QUuid j1 = junction(0);
  const QUuid j2 = junction(1);
  EXPECT_EQ(network.nodes_junctions[0].id, "J1");
  EXPECT_EQ(network.nodes_junctions[1].id, "J2");
  editor.addReservoir(at(2, 0), std::nullopt);
  EXPECT_EQ(network.nodes_reservoirs[0].id, "R1");
  editor.addPipe(j1, j2, {});
  editor.addPump(j1, j2, at(0.5, 0));
  editor.addValve(j1, j2, at(0.5, 0));
  EXPECT_EQ(network.links_pipes[0].id, "P1");
  EXPECT_EQ(network.links_pumps[0].id, "PU1");
  EXPECT_EQ(network.links_valves[0].id, "V1");
  // Ids are compared across the whole group and not per kind. Junction j2 now holds R2 beside
  // reservoir R1, so the next R is R3; the pump holds P2 beside pipe P1, so the next P is P3.
  editor.setNodeId(j2, QStringLiteral("R2"));
  editor.setLinkId(network.links_pumps[0].uuid, QStringLiteral("P2"));
  editor.setNodeId(j1, QStringLiteral("j3"));
  EXPECT_EQ(editor.nextNodeId(QStringLiteral("R")), "R3");
  EXPECT_EQ(editor.nextLinkId(QStringLiteral("P")), "P3");
  EXPECT_EQ(editor.nextNodeId(QStringLiteral("J")), "J1");  // j3 is not J3, and J1 is free again
  editor.addDemandPoint(at(0, 1));
  EXPECT_EQ(network.demand_points[0].id, "DP1");
}

TEST_F(EditorTest, NewEntitiesCarryTheirDefaults) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // A terrain elevation that is not finite is refused before anything is added, so both lists stay
  // empty.
  EXPECT_TRUE(editor.addJunction(at(0, 0), nan).isNull());
  EXPECT_TRUE(editor.addTank(at(0, 0), std::numeric_limits<double>::infinity()).isNull());
  EXPECT_TRUE(network.nodes_junctions.isEmpty());
  EXPECT_TRUE(network.nodes_tanks.isEmpty());

  const QUuid j = editor.addJunction(at(1, 2), 12.5);
  const auto& junction = network.nodes_junctions[0];
  // The top four bits of data3 hold the version of a UUID.
  EXPECT_EQ(junction.uuid.data3 >> 12, 7);  // version 7 (this Qt does not name it)
  // The elevation argument picks the input type: a given terrain height selects the offset type
  // with an offset of 0.0, while nullopt, as for the reservoir below, selects the direct value.
  EXPECT_EQ(junction.elevation_input_type, HydraulicNodeElevationInputType::TerrainElevationOffset);
  EXPECT_EQ(junction.terrain_elevation_m, 12.5);
  EXPECT_EQ(junction.elevation_m, 0.0);
  EXPECT_EQ(junction.emitter.pressure_exponent, 0.5);
  EXPECT_EQ(junction.metadata.date_added, QDate::currentDate());
  EXPECT_TRUE(junction.metadata.enabled);
  const QUuid r = editor.addReservoir(at(2, 2), std::nullopt);
  EXPECT_EQ(network.nodes_reservoirs[0].head_input_type, HydraulicNodeElevationInputType::DirectValue);
  const QUuid t = editor.addTank(at(3, 2), 7.0);
  EXPECT_EQ(network.nodes_tanks[0].mixing_fraction, 1.0);
  EXPECT_EQ(network.nodes_tanks[0].bulk_reaction.order, 1.0);

  const QUuid dp = editor.addDemandPoint(at(0, 0));
  // A pipe needs two different nodes that exist; a demand point does not count as one.
  EXPECT_TRUE(editor.addPipe(j, j, {}).isNull());
  EXPECT_TRUE(editor.addPipe(j, QUuid(), {}).isNull());
  EXPECT_TRUE(editor.addPipe(j, dp, {}).isNull());
  const QUuid p = editor.addPipe(j, r, {at(1.2, 2), at(1.4, 2), at(1.6, 2)});
  ASSERT_FALSE(p.isNull());
  const auto& pipe = network.links_pipes[0];
  // The vertices are only the points between the ends; the end positions come from the nodes.
  EXPECT_EQ(pipe.vertices.size(), 3);
  EXPECT_EQ(pipe.diameter_mm, 100.0);
  EXPECT_EQ(pipe.roughness_hazen_williams, 130.0);
  // The ends are one degree of longitude apart at latitude 2, which is a little over 111 km.
  EXPECT_GT(pipe.length_calculated_m, 111000.0);
  EXPECT_FALSE(pipe.length_measured_m.has_value());
  // A valve or pump is placed by its centre, which is kept as its only vertex.
  editor.addValve(r, t, at(2.5, 2));
  EXPECT_EQ(network.links_valves[0].vertices.size(), 1);
  EXPECT_EQ(network.links_valves[0].diameter_mm, 0.0);
  EXPECT_EQ(network.links_valves[0].type, HydraulicLinkValveType::PRV);
  editor.addPump(r, t, at(2.5, 2));
  EXPECT_EQ(network.links_pumps[0].initial_speed_ratio, 1.0);
  EXPECT_EQ(network.links_pumps[0].constant_efficiency_percent, 75.0);
}

}  // namespace
