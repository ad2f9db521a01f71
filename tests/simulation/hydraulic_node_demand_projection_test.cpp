// Customer demand points becoming junction demand entries.

#include "hydraulic_node_demand_projection.h"
#include <velto/model/model_codec.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "qt_printers.h"
#include "validator_test_network.h"

namespace velto::simulation {
namespace {

using namespace velto::model;
namespace Enums = HydraulicSimulationStatusEnums;
using test::uuidOf;
using test::uuidTextOf;

// The UUID is computed from the id text, so the other helpers can refer to this junction just by
// writing the same text: pipeBetween("P12", "J1", "J2") points at junction("J1") without being
// handed it.
HydraulicNodeJunction junction(const char* id, bool enabled = true) {
  HydraulicNodeJunction j;
  j.id = QString::fromLatin1(id);
  j.uuid = uuidOf(id);
  j.metadata.enabled = enabled;
  return j;
}

// The order of the two ends matters to position-based splitting: position 0 is the `from` end.
// Neither end is looked up here, so a pipe may name a tank or a disabled junction.
HydraulicLinkPipe pipeBetween(const char* id, const char* from, const char* to, bool enabled = true) {
  HydraulicLinkPipe p;
  p.id = QString::fromLatin1(id);
  p.uuid = uuidOf(id);
  p.node_uuid_from = uuidOf(from);
  p.node_uuid_to = uuidOf(to);
  p.metadata.enabled = enabled;
  return p;
}

// Two calls that give only a base share one merge key: category "A", constant mode, null pattern.
// A test that wants separate entries must vary the category or the pattern.
HydraulicDemand demand(double base, const char* category = "A",
                       HydraulicTimePatternMode mode = HydraulicTimePatternMode::Constant,
                       QUuid pattern = {}) {
  HydraulicDemand d;
  d.category_name = QString::fromLatin1(category);
  d.base_demand_m3_per_h = base;
  d.pattern_mode = mode;
  d.pattern_uuid = pattern;
  return d;
}

// J1, J2 and a disabled J3; tank T1; pipes P12 (J1-J2), P1T (J1-T1), a disabled PD (J1-J2) and
// P13 (J1-J3). J1 has one own entry of 2 m3/h in category A.
NetworkHydraulic network() {
  NetworkHydraulic n;
  n.nodes_junctions = {junction("J1"), junction("J2"), junction("J3", false)};
  // Tests address junctions by list position, J1 at 0 and J2 at 1, so this order must stay. The
  // own entry has the default key on purpose of the merge test: a projected default demand matches
  // it and must still stay separate.
  n.nodes_junctions[0].demands = {demand(2.0)};
  HydraulicNodeTank tank;
  tank.id = QStringLiteral("T1");
  tank.uuid = uuidOf("T1");
  n.nodes_tanks = {tank};
  // PD is disabled between two enabled junctions, while P13 is enabled but ends at a disabled
  // junction. That lets a failure case hit the pipe check or the junction check on its own.
  n.links_pipes = {pipeBetween("P12", "J1", "J2"), pipeBetween("P1T", "J1", "T1"),
                   pipeBetween("PD", "J1", "J2", false), pipeBetween("P13", "J1", "J3")};
  return n;
}

// The junction is not checked for existence, so a test can make a dangling attachment by passing
// an id such as "J9" that the network lacks. An empty list gives a point with no demands.
HydraulicDemandPoint onJunction(const char* id, const char* junctionId, QList<HydraulicDemand> demands) {
  HydraulicDemandPoint p;
  p.id = QString::fromLatin1(id);
  p.uuid = uuidOf(id);
  p.attachment.type = HydraulicDemandPointAttachmentType::Junction;
  p.attachment.junction_uuid = uuidOf(junctionId);
  p.demands = std::move(demands);
  return p;
}

// Each pipe point carries a single demand of 4.0 with the default key, which keeps split shares
// easy to read: at position 0.25 the `from` end gets 4 * 0.75 = 3 and the `to` end gets 1.
HydraulicDemandPoint onPipe(const char* id, const char* pipeId, double position,
                            HydraulicDemandPointPipeAllocationMode mode, const char* assigned = nullptr) {
  HydraulicDemandPoint p;
  p.id = QString::fromLatin1(id);
  p.uuid = uuidOf(id);
  p.attachment.type = HydraulicDemandPointAttachmentType::Pipe;
  p.attachment.pipe_uuid = uuidOf(pipeId);
  p.attachment.pipe_position = position;
  p.attachment.pipe_allocation_mode = mode;
  // The null UUID means that no junction was assigned. The NoAssignedJunction case depends on it
  // by leaving out the last argument.
  p.attachment.pipe_assigned_junction_uuid = assigned == nullptr ? QUuid() : uuidOf(assigned);
  p.demands = {demand(4.0)};
  return p;
}

// Values come back in stored order, so a comparison checks the order of entries as well as their
// amounts: own entries first, then projected ones.
QList<double> bases(const NetworkHydraulic& n, int junction) {
  QList<double> values;
  for (const auto& d : n.nodes_junctions.at(junction).demands) {
    values.append(d.base_demand_m3_per_h);
  }
  return values;
}

TEST(HydraulicNodeDemandProjectionTest, NetworkWithoutDemandPointsIsCopied) {
  const NetworkHydraulic source = network();
  NetworkHydraulic output;
  EXPECT_TRUE(buildHydraulicNodeDemandProjection(source, output).success);
  // Comparing the encoded forms covers whatever the codec writes, without naming fields one by one
  // here.
  EXPECT_EQ(ModelCodec<NetworkHydraulic>::encode(output), ModelCodec<NetworkHydraulic>::encode(source));
}

TEST(HydraulicNodeDemandProjectionTest, MergesProjectedEntriesOfOneKeyButNeverWithOwnEntries) {
  NetworkHydraulic source = network();
  // These patterns are not added to the network. The projection is still expected to succeed, with
  // the pattern UUID serving only to tell keys apart.
  const QUuid p = uuidOf("PAT_P");
  const QUuid q = uuidOf("PAT_Q");
  struct Case {
    const char* name;
    QList<HydraulicDemandPoint> points;
    QList<double> expected;
  };
  const Case cases[] = {
      {"same key",
       {onJunction("D1", "J1", {demand(1.0)}), onJunction("D2", "J1", {demand(0.5)})},
       {2.0, 1.5}},
      {"other patterns",
       {onJunction("D1", "J1", {demand(1.0, "A", HydraulicTimePatternMode::TimePattern, p)}),
        onJunction("D2", "J1", {demand(0.5, "A", HydraulicTimePatternMode::TimePattern, q)})},
       {2.0, 1.0, 0.5}},
      {"one point", {onJunction("D1", "J1", {demand(1.0)})}, {2.0, 1.0}},
      {"other category",
       {onJunction("D1", "J1", {demand(1.0, "B")}), onJunction("D2", "J1", {demand(0.5)})},
       {2.0, 1.0, 0.5}},
      {"disabled and empty points add nothing", {}, {2.0}},
  };
  for (const Case& c : cases) {
    source.demand_points = c.points;
    // The empty list in the last row is a marker. Its two points are built here because they need
    // fields changed that the helpers take no argument for.
    if (c.points.isEmpty()) {
      // Both the pipe id and the position 7.0 would be rejected on an enabled point. Success
      // therefore shows that a disabled point is passed over before its attachment is examined.
      HydraulicDemandPoint disabled =
          onPipe("D1", "nowhere", 7.0, HydraulicDemandPointPipeAllocationMode::SplitByPipePosition);
      disabled.metadata.enabled = false;
      // This point is enabled and unattached, which is an error only when there are demands to
      // place. With an empty demand list it has to be ignored.
      HydraulicDemandPoint empty = onJunction("D2", "J1", {});
      empty.attachment.type = HydraulicDemandPointAttachmentType::Unattached;
      source.demand_points = {disabled, empty};
    }
    NetworkHydraulic output;
    const HydraulicSimulationStatus status = buildHydraulicNodeDemandProjection(source, output);
    // A failed status ends the whole test at this row, since the values below mean nothing without
    // an output. The row name and the message say which case it was.
    ASSERT_TRUE(status.success) << c.name << ": " << status.message.toStdString();
    EXPECT_EQ(bases(output, 0), c.expected) << c.name;
    // The points are gone from the output, even the ones that contributed nothing, so their demand
    // exists only as junction entries.
    EXPECT_TRUE(output.demand_points.isEmpty());
  }
}

TEST(HydraulicNodeDemandProjectionTest, MergedEntryKeepsTheFirstEntrysFields) {
  NetworkHydraulic source = network();
  HydraulicDemand first = demand(1.0);
  first.note = QStringLiteral("first");
  HydraulicDemand second = demand(0.5);
  second.note = QStringLiteral("second");
  // The second entry differs in note and source method, yet it is expected to merge. Neither field
  // is part of the key, and both are lost from the later entry.
  second.source_method = HydraulicDemandSourceMethod::MeterData;
  source.demand_points = {onJunction("D1", "J1", {first}), onJunction("D2", "J1", {second})};
  NetworkHydraulic output;
  ASSERT_TRUE(buildHydraulicNodeDemandProjection(source, output).success);
  // Index 0 is J1's own entry of 2.0, so the merged projection sits at index 1. Its sum 1.0 + 0.5
  // is exact in binary, which is why plain equality works.
  const HydraulicDemand& merged = output.nodes_junctions.at(0).demands.at(1);
  EXPECT_EQ(merged.base_demand_m3_per_h, 1.5);
  EXPECT_EQ(merged.note, "first");
  EXPECT_EQ(merged.source_method, HydraulicDemandSourceMethod::ManualEstimation);
}

TEST(HydraulicNodeDemandProjectionTest, PipePointsSplitByPositionOrGoToTheAssignedJunction) {
  NetworkHydraulic source = network();
  // Without J1's own entry the lists below hold projected amounts alone.
  source.nodes_junctions[0].demands.clear();
  source.demand_points = {
      onPipe("D1", "P12", 0.25, HydraulicDemandPointPipeAllocationMode::SplitByPipePosition),
      onPipe("D2", "P12", 0.0, HydraulicDemandPointPipeAllocationMode::SplitByPipePosition),
      onPipe("D3", "P1T", 0.9, HydraulicDemandPointPipeAllocationMode::AssignedJunction, "J1")};
  // A category of its own keeps D3 out of the merged "A" entry, so its 2.0 can be seen separately.
  // D3 sits on a pipe with a tank at one end, which assigned allocation accepts, and its position
  // of 0.9 does not reduce the amount.
  source.demand_points[2].demands = {demand(2.0, "C")};
  NetworkHydraulic output;
  const HydraulicSimulationStatus status = buildHydraulicNodeDemandProjection(source, output);
  ASSERT_TRUE(status.success) << status.message.toStdString();
  // J1: 3 from D1 and 4 from D2 merge (same key), then D3's own category; J2: 1 from D1 only.
  EXPECT_EQ(bases(output, 0), QList<double>({7.0, 2.0}));
  // D2 lies at position 0, so its share for J2 is 4 * 0 = 0 and J2 shows just the 1.0 from D1.
  EXPECT_EQ(bases(output, 1), QList<double>({1.0}));
}

// The point and the details are plain function pointers, so each row's lambdas must capture
// nothing. They run inside the test body, not while the table of cases is being set up.
struct ProjectionFailureCase {
  const char* name;
  HydraulicDemandPoint (*point)();
  Enums::Operation operation;
  const char* message;
  QStringList (*details)();
};

class HydraulicNodeDemandProjectionFailureTest : public ::testing::TestWithParam<ProjectionFailureCase> {};

TEST_P(HydraulicNodeDemandProjectionFailureTest, FirstProblemEndsTheProjection) {
  const ProjectionFailureCase& c = GetParam();
  NetworkHydraulic source = network();
  HydraulicDemandPoint second = onJunction("DX", "J9", {demand(1.0)});  // would fail too, never reached
  // The failing point comes first. If the projection went on after it, or reported the last
  // problem, the status would name DX and not D1.
  source.demand_points = {c.point(), second};
  NetworkHydraulic output;
  const HydraulicSimulationStatus status = buildHydraulicNodeDemandProjection(source, output);
  EXPECT_FALSE(status.success);
  EXPECT_EQ(status.message, c.message);
  EXPECT_EQ(status.details, c.details());
  // Stage, entity type and entity are the same in every row, so they are checked here and left out
  // of the table.
  EXPECT_EQ(status.stage, Enums::Stage::BuildNetwork);
  EXPECT_EQ(status.operation, c.operation);
  EXPECT_EQ(status.entity_type, Enums::EntityType::DemandPoint);
  EXPECT_EQ(status.entity_id, "D1");
  EXPECT_EQ(status.entity_uuid, uuidOf("D1"));
  EXPECT_TRUE(status.backend.isEmpty());
}

// Details are compared as whole strings, so the prefix and the UUID text must match exactly what
// the projection writes.
QStringList pipeDetail(const char* pipe) {
  return {QStringLiteral("pipe_uuid: ") + uuidTextOf(pipe)};
}

// Constants at namespace scope can be used in the lambdas below without a capture, which their
// conversion to function pointers requires.
constexpr auto kSplit = HydraulicDemandPointPipeAllocationMode::SplitByPipePosition;
constexpr auto kAssigned = HydraulicDemandPointPipeAllocationMode::AssignedJunction;

INSTANTIATE_TEST_SUITE_P(
    Cases, HydraulicNodeDemandProjectionFailureTest,
    ::testing::Values(
        ProjectionFailureCase{"Unattached",
                              [] {
                                // The point starts out valid and with a demand, and just the
                                // attachment type is changed. Without the demand this would be the
                                // case that is ignored, not an error.
                                HydraulicDemandPoint p = onJunction("D1", "J1", {demand(1.0)});
                                p.attachment.type = HydraulicDemandPointAttachmentType::Unattached;
                                return p;
                              },
                              Enums::Operation::ResolveEntity,
                              "Enabled demand point with hydraulic demands requires a network attachment",
                              [] { return QStringList(); }},
        ProjectionFailureCase{"UnknownAttachmentType",
                              [] {
                                HydraulicDemandPoint p = onJunction("D1", "J1", {demand(1.0)});
                                // The cast forces an attachment type that the projection must
                                // report as unsupported and not handle as one of the kinds it
                                // knows.
                                p.attachment.type = static_cast<HydraulicDemandPointAttachmentType>(5);
                                return p;
                              },
                              Enums::Operation::ResolveEntity,
                              "Demand point has an unsupported network attachment type",
                              [] { return QStringList(); }},
        ProjectionFailureCase{"PositionAboveOne", [] { return onPipe("D1", "P12", 1.5, kSplit); },
                              Enums::Operation::ResolveEntity,
                              "Demand point pipe attachment position must be between 0 and 1",
                              [] { return QStringList(); }},
        ProjectionFailureCase{
            "PositionNaN",
            [] { return onPipe("D1", "P12", std::numeric_limits<double>::quiet_NaN(), kSplit); },
            Enums::Operation::ResolveEntity, "Demand point pipe attachment position must be between 0 and 1",
            [] { return QStringList(); }},
        ProjectionFailureCase{"DisabledPipe", [] { return onPipe("D1", "PD", 0.5, kSplit); },
                              Enums::Operation::ResolveEntity,
                              "Demand point pipe attachment does not reference an enabled hydraulic pipe",
                              [] { return pipeDetail("PD"); }},
        ProjectionFailureCase{
            "PipeEndingAtATank", [] { return onPipe("D1", "P1T", 0.0, kSplit); },
            Enums::Operation::ResolveEntity,
            "Position-interpolated pipe demand point requires both pipe endpoints to be enabled "
            "junctions",
            [] { return pipeDetail("P1T"); }},
        ProjectionFailureCase{"NoAssignedJunction", [] { return onPipe("D1", "P12", 0.5, kAssigned); },
                              Enums::Operation::ResolveEntity,
                              "Assigned-junction pipe demand point requires an assigned junction",
                              [] { return pipeDetail("P12"); }},
        ProjectionFailureCase{
            "AssignedJunctionOffThePipe", [] { return onPipe("D1", "P12", 0.5, kAssigned, "J3"); },
            Enums::Operation::ResolveEntity,
            "Assigned-junction pipe demand point must reference one of the attached pipe endpoints",
            [] {
              // The lists are compared element by element, so the pipe has to come before the
              // assigned junction.
              return QStringList{pipeDetail("P12").front(),
                                 QStringLiteral("assigned_junction_uuid: ") + uuidTextOf("J3")};
            }},
        ProjectionFailureCase{
            "AssignedJunctionDisabled", [] { return onPipe("D1", "P13", 0.5, kAssigned, "J3"); },
            Enums::Operation::ResolveEntity,
            "Demand point attachment does not resolve to an enabled hydraulic junction",
            [] { return QStringList{QStringLiteral("junction_uuid: ") + uuidTextOf("J3")}; }},
        ProjectionFailureCase{
            "UnknownAllocationMode",
            [] { return onPipe("D1", "P12", 0.5, static_cast<HydraulicDemandPointPipeAllocationMode>(4)); },
            Enums::Operation::ResolveEntity, "Demand point has an unsupported pipe demand allocation mode",
            [] { return QStringList(); }},
        ProjectionFailureCase{
            "NotFiniteDemand",
            [] {
              // Two valid demands come first so that the index in the message is tested too: the
              // infinite one is third, reported zero-based as demands[2].
              return onJunction("D1", "J1",
                                {demand(1.0), demand(2.0), demand(std::numeric_limits<double>::infinity())});
            },
            Enums::Operation::AddDemand, "Demand point contains an invalid hydraulic demand",
            [] { return QStringList{QStringLiteral("demands[2].base_demand_m3_per_h must be finite")}; }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HydraulicNodeDemandProjectionTest, AggregationOverflowNamesTheJunction) {
  NetworkHydraulic source = network();
  const double huge = std::numeric_limits<double>::max();
  // Each value is finite and passes the check on single demands. Both have the default key on J2,
  // so they are added, and max + max becomes infinity.
  source.demand_points = {onJunction("D1", "J2", {demand(huge)}), onJunction("D2", "J2", {demand(huge)})};
  NetworkHydraulic output;
  const HydraulicSimulationStatus status = buildHydraulicNodeDemandProjection(source, output);
  EXPECT_FALSE(status.success);
  EXPECT_EQ(status.message, "Projected demand aggregation overflowed a junction demand");
  EXPECT_EQ(status.operation, Enums::Operation::AddDemand);
  // The sum belongs to no single demand point, so the status names the junction here, unlike in
  // the failure table above.
  EXPECT_EQ(status.entity_type, Enums::EntityType::Junction);
  EXPECT_EQ(status.entity_id, "J2");
  EXPECT_EQ(status.entity_uuid, uuidOf("J2"));
}

}  // namespace
}  // namespace velto::simulation
