// The network builder's checks and refusals: every failure is one Error diagnostic on the project
// with the step's stage, operation, entity and message (and the toolkit's code and text when the
// toolkit refused), the build goes on, and the first failure is the result.

#include "epanet_network_builder.h"
#include "epanet_network_preparer.h"
#include "epanet_network_validator.h"
#include "epanet_project.h"
#include "epanet_project_initializer.h"
#include "epanet_report_collector.h"
#include "epanet_status_helpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "builder_test_network.h"
#include "qt_printers.h"
#include "test_numbers.h"

namespace velto::simulation {
namespace {

using namespace velto::model;
namespace Enums = HydraulicSimulationStatusEnums;
using Premise = HydraulicControlRulePremise;
using Variable = HydraulicControlRuleVariable;

using velto::test::kNaN;

// Finds a record by its ID and returns a reference into the list, so a refusal case can spoil one
// field of the network in place. The list must hold at least one record, because the fallback
// after a failed search is its front. The reference lasts only until the list is resized.
template <class T>
T& byId(QList<T>& list, const QString& id) {
  for (T& record : list) {
    if (record.id == id) {
      return record;
    }
  }
  // ADD_FAILURE marks the test as failed without leaving the function, which still has to return a
  // reference. A mistyped ID in a case therefore shows up by name, and the change lands on the
  // first record instead.
  ADD_FAILURE() << "no record " << id.toStdString();
  return list.front();
}

// A project initialised for the network, built once; the registry and the diagnostics stay.
struct Built {
  // Declared before the project, so it is destroyed after the project that was initialised with
  // it.
  EpanetReportCollector collector;
  EpanetProject project;
  EpanetIndexRegistry registry;
  HydraulicSimulationStatus result;

  // Runs the whole road from creation through initialisation to the build, in that order, because
  // the builder adds to a project that is already open and configured. The setup steps use EXPECT
  // since GoogleTest's fatal assertions cannot stand in a constructor. The build's own outcome is
  // only stored, as many tests want it to fail.
  explicit Built(const NetworkHydraulic& network) {
    EXPECT_TRUE(project.create().success);
    EXPECT_TRUE(initializeEpanetProject(project, network, collector).success);
    // The builder lives only inside the constructor. What the tests look at afterwards is held
    // elsewhere: the indices in the registry, the diagnostics in the project.
    EpanetNetworkBuilder builder(project, registry);
    result = builder.build(network);
  }
  // The Error messages in the order the project recorded them, with diagnostics of other
  // severities skipped. Comparing this list with an expected one checks the number and the order
  // of the failures as well as their texts.
  QStringList errorMessages() const {
    QStringList messages;
    for (const auto& d : project.diagnostics()) {
      if (d.severity == HydraulicSimulationDiagnosticSeverity::Error) {
        messages.append(d.message);
      }
    }
    return messages;
  }
};

// One row of a refusal table: a change that spoils an otherwise buildable network, and the status
// the build must then give. The control and rule tables are also run against the validator, so a
// row there describes two checks at once.
struct RefusalCase {
  const char* name;
  // A plain function pointer, so the lambda that fills it must not capture anything; the change
  // can work only on the network it is handed.
  void (*change)(NetworkHydraulic&);
  Enums::Stage stage;
  Enums::Operation operation;
  // The ID as it stands after the change. When J2 is renamed to J1, the refused record is reported
  // as J1.
  const char* entityId;
  const char* message;
  bool byToolkit;  // the toolkit refused: its code and text are carried
};

class EpanetNetworkBuilderRefusalTest : public ::testing::TestWithParam<RefusalCase> {};

// Each run takes its own copy of the coverage network, applies one change and builds it. The
// result is compared with the row, and then the first diagnostic with the result, which ties the
// two reports of one failure together.
TEST_P(EpanetNetworkBuilderRefusalTest, FirstFailureIsTheResultAndAnErrorDiagnostic) {
  const RefusalCase& c = GetParam();
  NetworkHydraulic network = test::fullCoverageNetwork();
  c.change(network);
  Built built(network);
  const HydraulicSimulationStatus& result = built.result;
  // Fatal, because the fields compared below say nothing useful about a build that went through.
  ASSERT_FALSE(result.success);
  EXPECT_EQ(result.message, c.message);
  EXPECT_EQ(result.stage, c.stage);
  EXPECT_EQ(result.operation, c.operation);
  EXPECT_EQ(result.entity_id, c.entityId);
  EXPECT_EQ(result.backend, "EPANET");
  if (c.byToolkit) {
    // EPANET uses codes from 100 up for errors and small positive codes for warnings, so this also
    // rules out a warning being reported as a refusal. The text is compared with what the project
    // gives for the same code, which keeps the test free of the toolkit's wording.
    EXPECT_GE(result.backend_code, 100);
    EXPECT_FALSE(result.backend_operation.isEmpty());
    EXPECT_EQ(result.backend_message, built.project.errorMessage(result.backend_code));
  } else {
    // A refusal by the builder's own checks carries no toolkit code, and 0 is how that is told
    // apart from a toolkit error.
    EXPECT_EQ(result.backend_code, 0);
  }
  // Must hold before front() is called, which is not allowed on an empty list.
  ASSERT_FALSE(built.project.diagnostics().isEmpty());
  const HydraulicSimulationDiagnostic& first = built.project.diagnostics().front();
  EXPECT_EQ(first.severity, HydraulicSimulationDiagnosticSeverity::Error);
  EXPECT_EQ(first.message, result.message);
  EXPECT_EQ(first.entity_uuid, result.entity_uuid);
}

// Pastes the body into a captureless lambda whose parameter is called n, so the bodies below refer
// to the network by that name. A body may hold several statements separated by semicolons, but a
// comma outside parentheses would split it into two macro arguments. Stage and operation are given
// as bare enumerator names, since the macro adds their scope.
#define REFUSAL(name, body, stage, operation, id, message, toolkit)                                         \
  RefusalCase {                                                                                             \
    name, [](NetworkHydraulic& n) { body; }, Enums::Stage::stage, Enums::Operation::operation, id, message, \
        toolkit                                                                                             \
  }

// IDs are shared by all node kinds, so a tank named J2 collides with the junction J2. The pattern
// that has lost both UUID and ID is reported for the UUID, which is checked first, and its entity
// ID is empty. Of two rules with one UUID the later, R_B, is refused. The leakage fault sits in a
// pipe but is reported against the whole network. The trailing lambda names each test after its
// row, so names must be unique within one instantiation and usable as identifiers.
INSTANTIATE_TEST_SUITE_P(
    Registration, EpanetNetworkBuilderRefusalTest,
    ::testing::Values(REFUSAL("DuplicateJunctionId", byId(n.nodes_junctions, "J2").id = "J1", AddJunction,
                              ResolveEntity, "J1", "Junction ID is duplicated", false),
                      REFUSAL("TankReusesAJunctionId", byId(n.nodes_tanks, "T3").id = "J2", AddTank,
                              ResolveEntity, "J2", "Tank ID is duplicated", false),
                      REFUSAL("PatternWithoutUuidOrId", byId(n.patterns_time, "PAT_R").uuid = QUuid();
                              n.patterns_time[1].id.clear(), AddPattern, ResolveEntity, "",
                              "Time pattern has no UUID", false),
                      REFUSAL("DuplicateRuleUuid", n.controls_rules[1].uuid = n.controls_rules[0].uuid,
                              AddRule, ResolveEntity, "R_B", "Control rule UUID is duplicated", false),
                      REFUSAL("InvalidLeakage", byId(n.links_pipes, "P2").leak_area_mm2_per_100m = -1.0,
                              BuildNetwork, None, "coverage",
                              "Network contains invalid hydraulic leakage configuration", false)),
    [](const auto& info) { return std::string(info.param.name); });

// Most rows break a limit by a small step, such as 100.5 percent, or repeat a value where an
// increase is required. The last row copies the first pump and replaces the last four hex digits
// of its UUID. The ID of the internal efficiency curve is a 12-byte prefix and 19 hex digits, 31
// bytes in all, which is EPANET's limit. UUIDs that differ only at the end therefore give the same
// curve ID, and here it is the toolkit that refuses the second curve.
INSTANTIATE_TEST_SUITE_P(
    PatternsAndCurves, EpanetNetworkBuilderRefusalTest,
    ::testing::Values(
        REFUSAL("PatternWithoutFactors", byId(n.patterns_time, "PAT_G").multipliers.clear(), AddPattern, None,
                "PAT_G", "Time pattern requires at least one factor", false),
        REFUSAL("PumpHeadsMustDecrease", n.curves_pump_head[1].points[1].head_gain_m = 60.0, AddCurve, None,
                "H3", "Pump curve heads must decrease", false),
        REFUSAL("OnePointCurveNeedsHead", n.curves_pump_head[0].points[0].head_gain_m = 0.0, AddCurve, None,
                "H1", "One-point pump curve requires positive design head", false),
        REFUSAL("EfficiencyAbove100", n.curves_pump_efficiency[0].points[1].efficiency_percent = 100.5,
                AddCurve, None, "E1",
                "Pump efficiency curve requires non-negative flows and efficiencies in [0, 100] percent",
                false),
        REFUSAL("NegativeHeadloss", n.curves_valve_headloss[0].points[1].head_loss_m = -2.0, AddCurve, None,
                "G1", "Valve head-loss curve values cannot be negative", false),
        REFUSAL("CharacteristicAbove100", n.curves_valve_characteristic[0].points[1].position_percent = 101.0,
                AddCurve, None, "C1", "Valve characteristic curve values must be in [0, 100] percent", false),
        REFUSAL("GenericXRepeats", n.curves_generic[0].points[2].x = 2.0, AddCurve, None, "X1",
                "Generic curve x values must increase", false),
        REFUSAL("EmptyGenericCurve", n.curves_generic[0].points.clear(), AddCurve, None, "X1",
                "Generic curve requires at least one point", false),
        REFUSAL("VolumeLevelsRepeat", n.curves_tank_volume[0].points[1].water_level_m = 0.0, AddCurve, None,
                "TV1", "Tank volume curve levels must increase", false),
        REFUSAL("OnePointVolumeCurve", n.curves_tank_volume[0].points.resize(1), AddCurve, None, "TV1",
                "Tank volume curve requires at least two points", false),
        REFUSAL("TwoPumpsShareTheirEfficiencyCurveId", n.links_pumps.append(n.links_pumps.front());
                n.links_pumps.back().id = "PU9";
                n.links_pumps.back().uuid = QUuid(n.links_pumps.front().uuid.toString().replace(33, 4,
                                                                                                "ffff")),
                AddCurve, AddCurve, "__velto_eff_0000000000007000800",
                "Failed to add constant pump efficiency curve", true)),
    [](const auto& info) { return std::string(info.param.name); });

// A junction's first demand and its later ones fail with different messages, hence one row for
// demands[0] and one for demands[1]. The first of these uses an ID with a non-ASCII letter, which
// checks that the diagnostic returns such an ID unharmed. The 40-letter ID passes the builder's
// registration and is refused by the toolkit, so that row expects a toolkit code.
INSTANTIATE_TEST_SUITE_P(
    Nodes, EpanetNetworkBuilderRefusalTest,
    ::testing::Values(
        REFUSAL("UnknownDemandPattern",
                byId(n.nodes_junctions, "J1").demands[1].pattern_uuid = test::testUuid(999), AddJunction,
                ResolveEntity, "J1", "Could not resolve demand pattern UUID", false),
        REFUSAL(
            "UnknownPrimaryDemandPattern",
            byId(n.nodes_junctions, QStringLiteral("J3\u00e9")).demands[0].pattern_uuid = test::testUuid(999),
            AddJunction, ResolveEntity, "J3\u00e9", "Could not resolve primary demand pattern UUID", false),
        REFUSAL("ReservoirPatternModeWithoutPattern",
                byId(n.nodes_reservoirs, "R1").head_pattern_uuid = QUuid(), AddReservoir, ResolveEntity, "R1",
                "Reservoir head pattern mode is TimePattern, but no pattern UUID is set", false),
        REFUSAL("VolumeCurveTankWithoutCurve", byId(n.nodes_tanks, "T2").volume_curve_uuid = QUuid(), AddTank,
                None, "T2", "Volume-curve tank has no volume curve UUID", false),
        REFUSAL("JunctionIdTooLong", byId(n.nodes_junctions, "J2").id = QString(40, QLatin1Char('J')),
                AddJunction, AddNode, "JJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJJ", "Failed to add junction",
                true)),
    [](const auto& info) { return std::string(info.param.name); });

// EPANET fits a power function to a three-point head curve that starts at zero flow, and follows
// other curves with several points from point to point. Moving the first point to 0.1 therefore
// breaks a three-point pump, while a multi-point pump breaks on the same curve when it does start
// at zero. Null UUIDs count as unresolved wherever the chosen mode needs a reference. The zero
// diameter is caught by the toolkit when the pipe's data are set, after the name and end nodes
// were accepted.
INSTANTIATE_TEST_SUITE_P(
    Links, EpanetNetworkBuilderRefusalTest,
    ::testing::Values(
        REFUSAL("UnknownEndNode", byId(n.links_pipes, "P2").node_uuid_to = test::testUuid(999), AddPipe,
                ResolveEntity, "P2", "Could not resolve pipe end-node UUID", false),
        REFUSAL("PipeIdFarTooLong", byId(n.links_pipes, "P2").id = QString(60, QLatin1Char('P')), AddPipe,
                AddLink, "PPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPPP", "Failed to add pipe",
                true),
        REFUSAL("ZeroDiameterPipe", byId(n.links_pipes, "P2").diameter_mm = 0.0, AddPipe, AddLink, "P2",
                "Failed to set pipe data", true),
        REFUSAL("ZeroPower", byId(n.links_pumps, "PU1").constant_power_kw = 0.0, AddPump, SetEntityMetadata,
                "PU1", "Constant-power pump requires positive power", false),
        REFUSAL("OnePointPumpOnThreePoints",
                byId(n.links_pumps, "PU2").head_curve_uuid = n.curves_pump_head[1].uuid, AddPump,
                SetEntityMetadata, "PU2", "One-point pump definition requires exactly one head-curve point",
                false),
        // The curve itself stays buildable: the pump's definition names how the toolkit runs it.
        REFUSAL("ThreePointPumpOnThreePointsFromAboveZero",
                n.curves_pump_head[1].points[0].flow_m3_per_h = 0.1, AddPump, SetEntityMetadata, "PU3",
                "Three-point pump curve must start at zero flow", false),
        REFUSAL(
            "MultiPointPumpOnThreePointsFromZero",
            byId(n.links_pumps, "PU4").head_curve_uuid = n.curves_pump_head[1].uuid, AddPump,
            SetEntityMetadata, "PU4",
            "Multi-point pump definition requires two or at least four head-curve points, or three from a "
            "flow above zero",
            false),
        REFUSAL("CurvePumpWithoutCurve", byId(n.links_pumps, "PU5").head_curve_uuid = QUuid(), AddPump,
                ResolveEntity, "PU5", "Curve-based pump has no head curve UUID", false),
        REFUSAL("NegativeSpeed", byId(n.links_pumps, "PU3").initial_speed_ratio = -0.1, AddPump,
                SetEntityMetadata, "PU3", "Pump initial speed cannot be negative", false),
        REFUSAL("UnknownSpeedPattern", byId(n.links_pumps, "PU1").speed_pattern_uuid = test::testUuid(999),
                AddPump, ResolveEntity, "PU1", "Could not resolve pump speed pattern UUID", false),
        REFUSAL("EfficiencyAbove100", byId(n.links_pumps, "PU1").constant_efficiency_percent = 100.5, AddPump,
                SetEntityMetadata, "PU1", "Pump constant efficiency must be in (0, 100] percent", false),
        REFUSAL("ZeroOwnPrice", byId(n.links_pumps, "PU1").energy_price_per_kw_h = 0.0, AddPump,
                SetEntityMetadata, "PU1",
                "EPANET cannot represent a pump-specific zero energy price; zero selects the global price",
                false),
        REFUSAL("UnknownPricePattern", byId(n.links_pumps, "PU2").price_pattern_uuid = QUuid(), AddPump,
                ResolveEntity, "PU2", "Could not resolve pump energy-price pattern UUID", false),
        REFUSAL("UnknownEfficiencyCurve", byId(n.links_pumps, "PU2").efficiency_curve_uuid = QUuid(), AddPump,
                ResolveEntity, "PU2", "Could not resolve pump efficiency curve UUID", false),
        REFUSAL("UnsupportedValveType",
                byId(n.links_valves, "V_PRV").type = static_cast<HydraulicLinkValveType>(7), AddValve,
                AddLink, "V_PRV", "Unsupported valve type", false),
        REFUSAL("GpvWithoutCurve", byId(n.links_valves, "V_GPV").head_loss_curve_uuid = QUuid(), AddValve,
                ResolveEntity, "V_GPV", "Could not resolve GPV head-loss curve UUID", false),
        REFUSAL("PcvPositionAbove100", byId(n.links_valves, "V_PCV").setting_position_percent = 100.5,
                AddValve, SetEntityMetadata, "V_PCV", "PCV position must be in [0, 100] percent", false),
        REFUSAL("UnknownPcvCurve",
                byId(n.links_valves, "V_PCV").characteristic_curve_uuid = test::testUuid(999), AddValve,
                ResolveEntity, "V_PCV", "Could not resolve PCV characteristic curve UUID", false)),
    [](const auto& info) { return std::string(info.param.name); });

// Kept as a named array because both the builder and the validator suites run it. The rows for
// PumpSetByFlow and TwoSettings differ in one point: the first clears the setting before giving a
// flow, leaving a single value of the wrong quantity, while the second adds a flow to the setting
// already there. The time limits are hit exactly one past the end: 2147483648 is one more than a
// signed 32-bit integer holds, and 86400 is one more than 86399, the last second of a day.
const RefusalCase kSimpleControlRefusals[] = {
    REFUSAL("UnknownType", n.controls_simple[0].type = static_cast<HydraulicControlSimpleType>(9), AddControl,
            AddControl, "C1", "Unsupported simple control type", false),
    REFUSAL("UnknownLink", n.controls_simple[0].link_uuid = QUuid(), AddControl, ResolveEntity, "C1",
            "Could not resolve the link controlled by the simple control", false),
    REFUSAL("OpenWithASetting", n.controls_simple[0].setting.pump_speed_ratio = 1.0, AddControl, AddControl,
            "C1", "OPEN simple control action must not define a numeric setting", false),
    REFUSAL("CloseWithASetting", n.controls_simple[1].setting.valve_flow_m3_per_h = 1.0, AddControl,
            AddControl, "C2", "CLOSE simple control action must not define a numeric setting", false),
    REFUSAL("NegativeSpeed", n.controls_simple[2].setting.pump_speed_ratio = -0.5, AddControl, AddControl,
            "C3", "Simple control setting does not match the controlled pump or valve", false),
    REFUSAL("PumpSetByFlow", n.controls_simple[2].setting = {};
            n.controls_simple[2].setting.valve_flow_m3_per_h = 5.0, AddControl, AddControl, "C3",
            "Simple control setting does not match the controlled pump or valve", false),
    REFUSAL("TwoSettings", n.controls_simple[3].setting.valve_flow_m3_per_h = 5.0, AddControl, AddControl,
            "C4", "Simple control setting does not match the controlled pump or valve", false),
    REFUSAL("JunctionPressureNaN", n.controls_simple[1].trigger_pressure_head_m = kNaN, AddControl,
            AddControl, "C2", "Simple control trigger pressure head must be finite", false),
    REFUSAL("TankLevelInfinite",
            n.controls_simple[0].trigger_water_level_m = std::numeric_limits<double>::infinity(), AddControl,
            AddControl, "C1", "Simple control trigger water level must be finite", false),
    REFUSAL("LevelTriggerWithoutNode", n.controls_simple[0].trigger_node_uuid = QUuid(), AddControl,
            ResolveEntity, "C1", "A level control trigger must reference a junction, reservoir, or tank",
            false),
    REFUSAL("ElapsedTimeBeyondRange", n.controls_simple[2].trigger_elapsed_time_s = 2147483648ULL, AddControl,
            AddControl, "C3", "Simple control trigger time exceeds the EPANET time range", false),
    REFUSAL("TimeOfDayOfADay", n.controls_simple[4].trigger_time_of_day_s = 86400, AddControl, AddControl,
            "C5", "Time-of-day control trigger must be within one day", false),
};

// ValuesIn takes the rows from the array, so a new row in the table becomes a new test here
// without further changes.
INSTANTIATE_TEST_SUITE_P(SimpleControls, EpanetNetworkBuilderRefusalTest,
                         ::testing::ValuesIn(kSimpleControlRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// Each row spoils one of the rules R_A, R_B or R_C and leaves the rest of the network buildable.
// Rows such as StatusAndSetting and TwoNumbers add a second value to a premise or action that
// already has one, since exactly one is allowed. The 40-letter rule ID is refused by the builder
// itself, unlike the junction ID of the same length, so that row carries no toolkit code.
const RefusalCase kRuleRefusals[] = {
    REFUSAL("NoPremise", n.controls_rules[0].premises.clear(), AddRule, AddRule, "R_A",
            "Control rule requires at least one premise", false),
    REFUSAL("NoThen", n.controls_rules[0].actions_then.clear(), AddRule, AddRule, "R_A",
            "Control rule requires at least one THEN action", false),
    REFUSAL("PriorityNaN", n.controls_rules[0].priority = kNaN, AddRule, AddRule, "R_A",
            "Control rule priority must be finite", false),
    REFUSAL("SecondIf",
            n.controls_rules[0].premises[1].logical_operator = HydraulicControlRuleLogicalOperator::If,
            AddRule, AddRule, "R_A",
            "The first control-rule premise must use IF and later premises must use AND or OR", false),
    REFUSAL("UnknownComparison",
            n.controls_rules[0].premises[0].comparison = static_cast<HydraulicControlRuleOperator>(10),
            AddRule, AddRule, "R_A", "Control rule contains an unsupported premise enum value", false),
    REFUSAL("UnknownNode", n.controls_rules[0].premises[0].object_uuid = QUuid(), AddRule, ResolveEntity,
            "R_A", "Could not resolve a node referenced by a control-rule premise", false),
    REFUSAL("NodeFlow", n.controls_rules[0].premises[0].variable = Variable::Flow, AddRule, AddRule, "R_A",
            "Control-rule variable is not valid for its object type", false),
    REFUSAL("FillTimeOfAJunction", n.controls_rules[1].premises[0].variable = Variable::FillTime, AddRule,
            AddRule, "R_B", "FILLTIME and DRAINTIME premises require a tank", false),
    REFUSAL("LinkPower", n.controls_rules[2].premises[0].variable = Variable::Power, AddRule, AddRule, "R_C",
            "Pump POWER control-rule premises are not supported by the bundled EPANET 2.3 rule engine",
            false),
    REFUSAL("SystemWithAnEntity", n.controls_rules[0].premises[1].object_uuid = test::testUuid(1), AddRule,
            AddRule, "R_A", "A SYSTEM premise must not reference an entity UUID", false),
    REFUSAL("StatusBelow", n.controls_rules[2].premises[1].comparison = HydraulicControlRuleOperator::Below,
            AddRule, AddRule, "R_C", "A STATUS premise only supports equality or inequality comparisons",
            false),
    REFUSAL("StatusWithANumber", n.controls_rules[2].premises[1].flow_m3_per_h = 1.0, AddRule, AddRule, "R_C",
            "A STATUS premise requires one status value and no numeric value", false),
    REFUSAL("TwoNumbers", n.controls_rules[1].premises[0].hydraulic_head_m = 1.0, AddRule, AddRule, "R_B",
            "A numeric control-rule premise requires the quantity-specific value for its selected variable",
            false),
    REFUSAL("ClockTimeOfADay", n.controls_rules[0].premises[1].time_of_day_s = 86401, AddRule, AddRule, "R_A",
            "CLOCKTIME premise value must be within one day", false),
    REFUSAL("TimeBeyondRange", n.controls_rules[2].premises[3].elapsed_time_s = 2147483648ULL, AddRule,
            AddRule, "R_C", "Control-rule time value exceeds the EPANET time range", false),
    REFUSAL("ActionOnNoLink", n.controls_rules[0].actions_then[0].link_uuid = QUuid(), AddRule, ResolveEntity,
            "R_A", "Could not resolve a link referenced by a control-rule action", false),
    REFUSAL("ActivePump", n.controls_rules[0].actions_then[0].status = HydraulicControlRuleStatus::Active,
            AddRule, AddRule, "R_A", "An ACTIVE rule action requires a valve", false),
    REFUSAL("StatusAndSetting", n.controls_rules[0].actions_else[0].setting.pump_speed_ratio = 1.0, AddRule,
            AddRule, "R_A",
            "A control-rule action must define exactly one status or quantity-specific setting", false),
    REFUSAL("NegativeActionSetting", n.controls_rules[2].actions_then[0].setting.pump_speed_ratio = -1.0,
            AddRule, AddRule, "R_C", "A control-rule action setting must be finite and non-negative", false),
    REFUSAL("RuleIdTooLong", n.controls_rules[0].id = QString(40, QLatin1Char('R')), AddRule, AddRule,
            "RRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRRR",
            "Control rule ID is not a valid EPANET ID. An ID has 1 to 31 bytes and no spaces, tabs, double "
            "quotes or semicolons",
            false),
};

// Uses the same instantiation name as the validator's suite further down; that is allowed because
// the two belong to different fixtures.
INSTANTIATE_TEST_SUITE_P(Rules, EpanetNetworkBuilderRefusalTest, ::testing::ValuesIn(kRuleRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// The validator's control checks refuse what the builder refuses, with the builder's operation
// and message, before any project exists. Links and nodes that cannot be found are left to the
// reference checks and the builder.
class ControlRefusalBeforeBuildTest : public ::testing::TestWithParam<RefusalCase> {};

// Runs the rows of the builder's tables through the validator alone, with no project and no
// toolkit. It keeps the two sets of checks in step: if the wording or the operation changes on one
// side only, either this test or the builder's fails for the same row.
TEST_P(ControlRefusalBeforeBuildTest, TheValidatorRefusesWithTheBuildersMessage) {
  const RefusalCase& c = GetParam();
  NetworkHydraulic network = test::fullCoverageNetwork();
  c.change(network);
  const QList<HydraulicSimulationStatus> failures = EpanetNetworkValidatorParts::validateControls(network);
  // A reference that does not resolve is not the control check's business, so for these rows it
  // must stay silent. UnknownLink, for example, fails in the build with ResolveEntity and gives an
  // empty list here.
  if (c.operation == Enums::Operation::ResolveEntity || c.byToolkit) {
    // The streamed message is evaluated only if the expectation fails, that is, when the list has
    // a front to read.
    EXPECT_TRUE(failures.isEmpty()) << failures.front().message.toStdString();
    return;
  }
  // Exactly one failure, because each row spoils one thing. A second entry would mean that one
  // mistake is reported twice.
  ASSERT_EQ(failures.size(), 1);
  EXPECT_FALSE(failures[0].success);
  // The stage is the one field that differs from the row: the validator reports BuildNetwork where
  // the builder says AddControl or AddRule.
  EXPECT_EQ(failures[0].stage, Enums::Stage::BuildNetwork);
  EXPECT_EQ(failures[0].operation, c.operation);
  EXPECT_EQ(failures[0].entity_id, c.entityId);
  EXPECT_EQ(failures[0].message, c.message);
}

// The counterpart to the refusals: the unchanged network passes, so the failures above come from
// the changes and not from the network they start with.
TEST(ControlRefusalBeforeBuild, TheControlsTheBuilderAddsPass) {
  const NetworkHydraulic network = test::fullCoverageNetwork();
  // Without controls and rules the validator would have nothing to check and the last expectation
  // would hold for no reason.
  ASSERT_FALSE(network.controls_simple.isEmpty());
  ASSERT_FALSE(network.controls_rules.isEmpty());
  EXPECT_TRUE(EpanetNetworkValidatorParts::validateControls(network).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(SimpleControls, ControlRefusalBeforeBuildTest,
                         ::testing::ValuesIn(kSimpleControlRefusals),
                         [](const auto& info) { return std::string(info.param.name); });
INSTANTIATE_TEST_SUITE_P(Rules, ControlRefusalBeforeBuildTest, ::testing::ValuesIn(kRuleRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

// Follows one ID table and one index map through a fixed sequence of calls. The order matters, as
// later expectations rely on what earlier calls did or did not store.
TEST(EpanetNetworkBuilderSupportTest, BackendIdTables) {
  using EpanetNetworkBuilderSupport::registerBackendId;
  EpanetBackendIdTable table;
  const QUuid a = test::testUuid(1);
  const QUuid b = test::testUuid(2);
  const QUuid c = test::testUuid(3);
  // Gives only the message of the returned status, so an empty string stands for success in the
  // expectations below.
  auto registered = [&](const QUuid& uuid, const QString& id) {
    return registerBackendId(table, uuid, id, Enums::Stage::AddJunction, Enums::EntityType::Junction,
                             QStringLiteral("Junction"))
        .message;
  };
  // Both values are absent here and the UUID is the one reported, which fixes the order of the two
  // checks.
  EXPECT_EQ(registered(QUuid(), QString()), "Junction has no UUID");
  EXPECT_EQ(registered(a, QString()), "Junction has no ID");
  EXPECT_EQ(registered(a, QStringLiteral("J1")), "");
  // The UUID is refused although the new ID is free, and the earlier entry is not overwritten: the
  // lookup further down still gives J1.
  EXPECT_EQ(registered(a, QStringLiteral("J9")), "Junction UUID is duplicated");
  // A refused registration must leave no trace. If b had been stored here, the next call would
  // fail with a duplicated UUID instead of succeeding.
  EXPECT_EQ(registered(b, QStringLiteral("J1")), "Junction ID is duplicated");
  EXPECT_EQ(registered(b, QStringLiteral("j1")), "");  // IDs are case-sensitive
  EXPECT_EQ(table.value(a), "J1");
  // Five calls after the first, two entries: only the successful registrations count.
  EXPECT_EQ(table.ids.size(), 2);

  // The start value shows whether a call wrote to its output. A null UUID means that nothing is
  // referenced, which is a success with an empty ID. An unknown UUID is a failure and leaves the
  // output as it was.
  QByteArray id("kept");
  EXPECT_TRUE(EpanetNetworkBuilderSupport::resolveBackendId(table, QUuid(), id));
  EXPECT_TRUE(id.isEmpty());
  id = "kept";
  EXPECT_FALSE(EpanetNetworkBuilderSupport::resolveBackendId(table, c, id));
  EXPECT_EQ(id, "kept");
  EXPECT_TRUE(EpanetNetworkBuilderSupport::resolveBackendId(table, b, id));
  EXPECT_EQ(id, "j1");

  // The entry for b holds 0 on purpose. EPANET counts its objects from 1, so a stored 0 is no
  // index and must be treated as unresolved.
  const QHash<QUuid, int> indices{{a, 5}, {b, 0}};
  int index = -1;
  // As with the IDs, a null reference succeeds and writes the value for none, here 0 in place of
  // -1.
  EXPECT_TRUE(EpanetNetworkBuilderSupport::resolveBackendIndex(indices, QUuid(), index));
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(EpanetNetworkBuilderSupport::resolveBackendIndex(indices, c, index));
  EXPECT_EQ(index, 0);
  // The key is found but its value is 0, so the answer is the same as for an unknown UUID.
  EXPECT_FALSE(EpanetNetworkBuilderSupport::resolveBackendIndex(indices, b, index));
  EXPECT_TRUE(EpanetNetworkBuilderSupport::resolveBackendIndex(indices, a, index));
  EXPECT_EQ(index, 5);
}

// The lower end of the builder's input: no records at all is a success, with no diagnostics and
// without a pattern of the builder's own.
TEST(EpanetNetworkBuilderTest, EmptyNetworkBuildsNothing) {
  NetworkHydraulic network;
  // Makes sure the options refer to no pattern. A reference to a pattern that the network does not
  // contain would be an Error diagnostic.
  network.options_hydraulic.default_demand_pattern_uuid = QUuid();
  Built built(network);
  EXPECT_TRUE(built.result.success);
  EXPECT_TRUE(built.project.diagnostics().isEmpty());
  EXPECT_TRUE(built.registry.junctionIndices.isEmpty());
  // Starts at a value the toolkit cannot return, so the 0 expected below must have been written by
  // the call.
  int patterns = -1;
  ASSERT_EQ(EN_getcount(built.project.handle(), EN_PATCOUNT, &patterns), 0);
  EXPECT_EQ(patterns, 0);
}

// Spoils two pipes, a tank and a rule in one network and expects all of it reported in one build.
// The changes are made in a different order from the build's steps, so the list below reflects the
// steps.
TEST(EpanetNetworkBuilderTest, EveryFailedStepIsADiagnosticInStepOrderAndTheFirstIsTheResult) {
  NetworkHydraulic network = test::fullCoverageNetwork();
  byId(network.links_pipes, "P2").leak_area_mm2_per_100m = -1.0;
  byId(network.links_pipes, "P3").leak_area_expansion_per_pressure_head_mm2_per_m = kNaN;
  byId(network.nodes_tanks, "T2").volume_curve_uuid = QUuid();
  network.controls_rules[1].priority = kNaN;
  Built built(network);
  // The check of the whole network comes first and covers both pipes in one message. The tank
  // follows with the nodes, then each pipe fails again at its own step, and the rule comes last.
  // Four faults thus give five errors.
  EXPECT_EQ(built.errorMessages(),
            QStringList({"Network contains invalid hydraulic leakage configuration",
                         "Volume-curve tank has no volume curve UUID",
                         "Pipe fixed leakage area must be finite and non-negative",
                         "Pipe leakage expansion coefficient must be finite and non-negative",
                         "Control rule priority must be finite"}));
  EXPECT_EQ(built.result.message, "Network contains invalid hydraulic leakage configuration");
  EXPECT_EQ(built.result.entity_type, Enums::EntityType::Network);
  // The network-wide failure names no single pipe in its message, so the details list each one
  // with its own reason.
  EXPECT_EQ(built.result.details, QStringList({"Pipe P2 has an invalid fixed leakage area",
                                               "Pipe P3 has an invalid leakage expansion coefficient"}));
  // The refused pipes and the refused tank are in the project all the same, and the index
  // refresh finds them by their IDs.
  for (const char* pipe : {"P2", "P3"}) {
    // The toolkit's index, looked up by ID, is the reference here, and the registry must hold the
    // same number for the pipe's UUID.
    int index = 0;
    EXPECT_EQ(EN_getlinkindex(built.project.handle(), pipe, &index), 0);
    EXPECT_EQ(built.registry.pipeIndices.value(test::uuidOf(network, QString::fromLatin1(pipe))), index);
  }
  // value() gives 0 for a UUID that is not in the map, so a result above 0 proves both that the
  // tank is registered and that its index is usable.
  EXPECT_GT(built.registry.tankIndices.value(test::uuidOf(network, QStringLiteral("T2"))), 0);
  // A rule with a bad priority is refused before anything reaches the toolkit, so unlike the pipes
  // and the tank it gets no index.
  EXPECT_FALSE(built.registry.ruleIndices.contains(network.controls_rules[1].uuid));
}

// Junction indices are read back from the toolkit by ID after the nodes are added. This test
// covers the case where one ID is unknown there: that junction gets an error and no entry, while
// its neighbours keep correct indices.
TEST(EpanetNetworkBuilderTest, NodeTheToolkitNeverReceivedHasNoIndex) {
  NetworkHydraulic network;
  network.name = QStringLiteral("three");
  for (int i = 1; i <= 3; ++i) {
    HydraulicNodeJunction junction;
    junction.id = QStringLiteral("J%1").arg(i);
    junction.uuid = test::testUuid(i);
    junction.metadata.comment = QStringLiteral("c%1").arg(i);
    network.nodes_junctions.append(junction);
  }
  network.nodes_junctions[1].id = QString(32, QLatin1Char('x'));  // one byte too long for the toolkit
  Built built(network);
  // One bad junction gives two errors, the first when it is added and the second when its index is
  // looked up.
  EXPECT_EQ(built.errorMessages(),
            QStringList(
                {"Failed to add junction", "Failed to rebuild junction index after EPANET node reindexing"}));
  // The second diagnostic belongs to the lookup. It names the junction by UUID and the toolkit
  // function that failed, and keeps the stage of the junctions.
  const HydraulicSimulationDiagnostic& refresh = built.project.diagnostics().at(1);
  EXPECT_EQ(refresh.stage, Enums::Stage::AddJunction);
  EXPECT_EQ(refresh.operation, Enums::Operation::ResolveEntity);
  EXPECT_EQ(refresh.entity_uuid, test::testUuid(2));
  EXPECT_EQ(refresh.backend_operation, "EN_getnodeindex");
  EXPECT_GE(refresh.backend_code, 100);
  // J3 has index 2 and not 3, because the toolkit numbers only the junctions it accepted. Indices
  // counted from positions in the network's list would be off by one here.
  EXPECT_EQ(built.registry.junctionIndices,
            (QHash<QUuid, int>{{test::testUuid(1), 1}, {test::testUuid(3), 2}}));
}

// The smallest pattern the builder accepts: one factor of 1.0. The number becomes the UUID, so
// within one network it must differ from the numbers of other records.
HydraulicPatternTime flatPattern(const QString& id, int number) {
  HydraulicPatternTime pattern;
  pattern.id = id;
  pattern.uuid = test::testUuid(number);
  pattern.multipliers = {1.0};
  return pattern;
}

// EPANET applies the default demand pattern to a demand that names none. A demand meant to be
// constant would then vary, so the builder adds a pattern of its own for it, and only in that
// case.
TEST(EpanetNetworkBuilderTest, InternalConstantDemandPatternOnlyWhenNeededAndUnderAFreeId) {
  // The expected string is the ID of the builder's own pattern; empty means that none is added.
  struct Case {
    QStringList patternIds;
    bool defaultPattern;
    bool constantDemand;
    const char* expected;
  };
  // The second row takes the base name and the name with _1, so the search goes on to _2. The
  // third takes the base name in lower case, which does not count as taken because IDs are
  // case-sensitive. The last two each lack one of the conditions, a default pattern or a constant
  // demand, and need no extra pattern.
  const Case cases[] = {
      {{"P"}, true, true, "__VELTO_CONSTANT"},
      {{"P", "__VELTO_CONSTANT", "__VELTO_CONSTANT_1"}, true, true, "__VELTO_CONSTANT_2"},
      {{"P", "__velto_constant"}, true, true, "__VELTO_CONSTANT"},
      {{"P"}, false, true, ""},
      {{"P"}, true, false, ""},
  };
  for (const Case& c : cases) {
    NetworkHydraulic network;
    // Numbered from 100 so that the patterns' UUIDs stay clear of the junction's, which uses 1.
    for (int i = 0; i < c.patternIds.size(); ++i) {
      network.patterns_time.append(flatPattern(c.patternIds.at(i), 100 + i));
    }
    if (c.defaultPattern) {
      network.options_hydraulic.default_demand_pattern_uuid = network.patterns_time.front().uuid;
    }
    HydraulicNodeJunction junction;
    junction.id = QStringLiteral("J1");
    junction.uuid = test::testUuid(1);
    HydraulicDemand demand;
    // No pattern UUID is set in either mode. In the TimePattern row the demand simply follows the
    // default pattern, and the build must still succeed.
    demand.pattern_mode =
        c.constantDemand ? HydraulicTimePatternMode::Constant : HydraulicTimePatternMode::TimePattern;
    junction.demands = {demand};
    network.nodes_junctions = {junction};

    // The steps of Built are written out here because the builder has to stay alive to be asked
    // for its pattern ID.
    EpanetReportCollector collector;
    EpanetProject project;
    ASSERT_TRUE(project.create().success);
    ASSERT_TRUE(initializeEpanetProject(project, network, collector).success);
    EpanetIndexRegistry registry;
    EpanetNetworkBuilder builder(project, registry);
    ASSERT_TRUE(builder.build(network).success) << c.expected;
    EXPECT_EQ(builder.constantDemandPatternId(), c.expected);
    int count = 0;
    ASSERT_EQ(EN_getcount(project.handle(), EN_PATCOUNT, &count), 0);
    // The network's own patterns plus one if an internal pattern is expected. For the second row
    // that is 3 + 1 = 4.
    EXPECT_EQ(count, c.patternIds.size() + (QString::fromLatin1(c.expected).isEmpty() ? 0 : 1)) << c.expected;
    double option = -1.0;
    ASSERT_EQ(EN_getoption(project.handle(), EN_DEMANDPATTERN, &option), 0);
    // The option holds a pattern index as a number. The default is the first pattern in the list
    // and must have index 1, which also shows that the internal pattern does not push in front of
    // it. Without a default the option is 0.
    EXPECT_EQ(option, c.defaultPattern ? 1.0 : 0.0);
  }
}

// Two ways for an option to lose its pattern: PAT_D is in the network but was refused for having
// no factors, while the other UUID belongs to no record. Both options must fail, each with as much
// of a name as can be given.
TEST(EpanetNetworkBuilderTest, OptionPatternThatCouldNotBeAddedIsNamedInTheFailure) {
  NetworkHydraulic network = test::fullCoverageNetwork();
  byId(network.patterns_time, "PAT_D").multipliers.clear();
  network.options_energy.global_energy_price_pattern_uuid = test::testUuid(999);
  Built built(network);
  const QList<HydraulicSimulationDiagnostic>& diagnostics = built.project.diagnostics();
  // At least three, as records that use PAT_D may add failures later on. The three of interest
  // come first, because patterns and options are handled before the nodes.
  ASSERT_GE(diagnostics.size(), 3);
  EXPECT_EQ(diagnostics.at(0).message, "Time pattern requires at least one factor");
  EXPECT_EQ(diagnostics.at(1).message, "Could not resolve default demand pattern UUID");
  // The record still exists in the network, so its ID can be given although the toolkit has no
  // such pattern.
  EXPECT_EQ(diagnostics.at(1).entity_id, "PAT_D");
  EXPECT_EQ(diagnostics.at(2).message, "Could not resolve global energy-price pattern UUID");
  // No record has this UUID, so there is no ID to show and the UUID alone identifies the
  // reference.
  EXPECT_EQ(diagnostics.at(2).entity_id, "");
  EXPECT_EQ(diagnostics.at(2).entity_uuid, test::testUuid(999));
}

// The builder of the coverage network, kept alive to write rule texts with its tables.
struct RuleTexts {
  NetworkHydraulic network = test::fullCoverageNetwork();
  EpanetReportCollector collector;
  EpanetProject project;
  EpanetIndexRegistry registry;
  // Takes the project and the registry by reference, so it is declared after both and is destroyed
  // before them.
  EpanetNetworkBuilder builder{project, registry};

  // The full build has to run before a text is asked for: rules hold UUIDs, and the build fills
  // the tables that turn them into IDs such as T1 or PU1.
  RuleTexts() {
    EXPECT_TRUE(project.create().success);
    EXPECT_TRUE(initializeEpanetProject(project, network, collector).success);
    EXPECT_TRUE(builder.build(network).success);
  }
  QString text(const HydraulicControlRule& rule) {
    // A marker that no rule text can equal. It lets the check below tell a failed call that left
    // the output alone from one that wrote part of a rule.
    QString out = QStringLiteral("unchanged");
    const HydraulicSimulationStatus status = builder.buildControlRuleText(rule, out);
    EXPECT_TRUE(status.success || out == "unchanged") << "a failure leaves the text alone";
    return out;
  }
};

// Compares whole texts, so keywords, operators, units, number format and line breaks are all
// fixed. The first two rules come straight from the coverage network; the third is put together
// here for the forms those two do not use.
TEST(EpanetNetworkBuilderRuleTextTest, WritesTheRuleLanguage) {
  RuleTexts r;
  // Clock times are written in decimal hours, hence 8 for eight o'clock.
  EXPECT_EQ(r.text(r.network.controls_rules[0]),
            "RULE R_A\nIF NODE T1 LEVEL > 5.5\nAND SYSTEM CLOCKTIME >= 8\nTHEN LINK PU1 STATUS = OPEN\n"
            "AND LINK V_PRV SETTING = 30\nELSE LINK PU1 STATUS = CLOSED\nPRIORITY 2\n");
  // Word operators such as ABOVE, BELOW and IS are kept apart from the symbols > and =, as the
  // rule chose them. Numbers are written with up to 17 significant digits so that a double
  // survives the way through text: 0.9 becomes 0.90000000000000002, while 1.2 needs no extra
  // digits.
  EXPECT_EQ(
      r.text(r.network.controls_rules[2]),
      "RULE R_C\nIF LINK P1 FLOW ABOVE 50.5\nAND LINK P2 STATUS IS OPEN\nAND LINK PU3 SETTING BELOW 1.2\n"
      "OR SYSTEM TIME > 1.5\nAND SYSTEM DEMAND >= 100\nAND NODE J2 GRADE = 101\n"
      "THEN LINK PU3 SETTING = 0.90000000000000002\nAND LINK P2 STATUS = CLOSED\n"
      "ELSE LINK V_TCV SETTING = 2\nPRIORITY 1.5\n");

  HydraulicControlRule rule = r.network.controls_rules[1];
  // Cuts the rule down to its first premise, which already has the IF that the first premise must
  // have. The two added below use OR and AND.
  rule.premises = {rule.premises.front()};
  rule.premises[0].pressure_head_m = 0.1;
  HydraulicControlRulePremise clock;
  clock.logical_operator = HydraulicControlRuleLogicalOperator::Or;
  clock.object_type = HydraulicControlRuleObject::System;
  clock.variable = Variable::ClockTime;
  clock.comparison = HydraulicControlRuleOperator::Less;
  // The last second of a day: 86399 / 3600 gives the 23.999722222222221 hours expected in the
  // text.
  clock.time_of_day_s = 86399;
  HydraulicControlRulePremise drain;
  drain.logical_operator = HydraulicControlRuleLogicalOperator::And;
  drain.object_type = HydraulicControlRuleObject::Node;
  drain.object_uuid = test::uuidOf(r.network, QStringLiteral("T3"));
  drain.variable = Variable::DrainTime;
  drain.comparison = HydraulicControlRuleOperator::GreaterOrEqual;
  // 360000000 seconds, or 100000 hours. The text must show the plain number and not 1e+05. The ULL
  // suffix makes the product 64 bits wide.
  drain.drain_time_s = 3600ULL * 100000;
  rule.premises.append(clock);
  rule.premises.append(drain);
  rule.actions_then[0].status = HydraulicControlRuleStatus::Active;
  EXPECT_EQ(r.text(rule),
            "RULE R_B\nIF NODE J1 PRESSURE < 0.10000000000000001\nOR SYSTEM CLOCKTIME < "
            "23.999722222222221\nAND NODE T3 DRAINTIME >= 100000\n"
            "THEN LINK V_PSV STATUS = ACTIVE\nPRIORITY 0\n");
}

// The accepted side of the limits that the refusal tables exceed: a time one second below the
// refused 2147483648, and a speed of 0 where negative values are refused.
TEST(EpanetNetworkBuilderRuleTextTest, AcceptsTheLimitsOfEveryRange) {
  RuleTexts r;
  HydraulicControlRule rule = r.network.controls_rules[2];
  rule.premises[3].elapsed_time_s = 2147483647ULL;      // the largest toolkit time
  rule.actions_then[0].setting.pump_speed_ratio = 0.0;  // a setting of 0 is a setting
  // 2147483647 / 3600 hours, with enough digits for the toolkit to get back to the same second.
  EXPECT_TRUE(r.text(rule).contains("OR SYSTEM TIME > 596523.23527777777\n")) << r.text(rule).toStdString();
  EXPECT_TRUE(r.text(rule).contains("THEN LINK PU3 SETTING = 0\n"));
  // Correct text is not enough; the toolkit itself must also accept the rule at these limits. The
  // rule is added directly to a project that the build has already filled.
  EXPECT_TRUE(r.builder.addControlRule(rule).success);
}

// The road of a run: what preparation lets through, the builder takes without a diagnostic.
TEST(EpanetNetworkBuilderTest, PreparedNetworkBuildsAsTheRunEngineBuildsIt) {
  // Starts from the coverage network and adds a demand point, a record that preparation has to
  // turn into something the builder can add.
  NetworkHydraulic source = test::fullCoverageNetwork();
  source.controls_simple[0].trigger_pressure_head_m = 0.0;  // validation wants every value finite
  HydraulicDemandPoint point;
  point.id = QStringLiteral("DP1");
  point.uuid = test::testUuid(900);
  point.attachment.type = HydraulicDemandPointAttachmentType::Junction;
  // Attached by UUID to J2, where the demand is looked for at the end.
  point.attachment.junction_uuid = test::uuidOf(source, QStringLiteral("J2"));
  HydraulicDemand demand;
  demand.base_demand_m3_per_h = 1.25;
  point.demands = {demand};
  source.demand_points = {point};
  NetworkHydraulic derived;
  QList<HydraulicSimulationStatus> statuses;
  // Writes the network to build into derived and leaves source as the input. The assertion prints
  // the message, entity and details, since a refusal here would otherwise be hard to trace.
  const HydraulicSimulationStatus prepared = prepareEpanetNetwork(source, derived, &statuses);
  ASSERT_TRUE(prepared.success) << prepared.message.toStdString() << " " << prepared.entity_id.toStdString()
                                << " " << prepared.details.join(QLatin1Char(' ')).toStdString();
  // Builds the derived network, as source still holds the demand point in its unprepared form.
  Built built(derived);
  EXPECT_TRUE(built.result.success) << built.result.message.toStdString();
  EXPECT_TRUE(built.project.diagnostics().isEmpty());
  int j2 = 0;
  ASSERT_EQ(EN_getnodeindex(built.project.handle(), "J2", &j2), 0);
  double base = 0.0;
  // Demand categories are counted from 1 in the toolkit, so this reads the first one of J2.
  ASSERT_EQ(EN_getbasedemand(built.project.handle(), j2, 1, &base), 0);
  // Exact comparison is intended: the base demand passes through preparation and build without a
  // unit conversion, so 1.25 comes out as it went in.
  EXPECT_EQ(base, 1.25);
}

// A record without a UUID fails its registration but still reaches the toolkit and the registry;
// a null reference must not resolve to it.
TEST(EpanetNetworkBuilderTest, NullReferencesNeverResolve) {
  // Sets up two pairs in which both sides are null: a curve without a UUID and a pump or valve
  // that refers to a null UUID. A plain lookup by UUID could match them with each other.
  NetworkHydraulic network = test::fullCoverageNetwork();
  network.curves_valve_headloss[0].uuid = QUuid();
  byId(network.links_valves, "V_GPV").head_loss_curve_uuid = QUuid();
  network.curves_pump_efficiency[0].uuid = QUuid();
  byId(network.links_pumps, "PU2").efficiency_curve_uuid = QUuid();
  Built built(network);
  // Two registration failures first, as curves are added before links, then one failure for each
  // reference. If a null reference did resolve, the last two messages would be absent and the pump
  // and the valve would silently use the wrong curve.
  EXPECT_EQ(built.errorMessages(),
            QStringList({"Pump efficiency curve has no UUID", "Valve head-loss curve has no UUID",
                         "Could not resolve pump efficiency curve UUID",
                         "Could not resolve GPV head-loss curve UUID"}));
}

}  // namespace
}  // namespace velto::simulation
