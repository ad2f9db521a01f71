// The project wrapper, the report collector, the return-code rule and project initialisation.

#include "epanet_project.h"
#include "epanet_project_initializer.h"
#include "epanet_report_collector.h"
#include "epanet_status_helpers.h"

#include <gtest/gtest.h>

#include "qt_printers.h"
#include "test_paths.h"

namespace velto::simulation {
namespace {

namespace Enums = HydraulicSimulationStatusEnums;

// A project holds at most one toolkit handle. The second create() has to fail with a status that
// names the stage, operation and entity, and must leave the first handle as it was, because a
// replaced pointer would strand the EN_Project that callers already hold.
TEST(EpanetProjectTest, SecondCreateIsRefusedAndKeepsTheHandle) {
  EpanetProject project;
  ASSERT_TRUE(project.create().success);
  EN_Project first = project.handle();
  ASSERT_NE(first, nullptr);

  const HydraulicSimulationStatus again = project.create();
  EXPECT_FALSE(again.success);
  EXPECT_EQ(again.message, "EPANET project already exists");
  EXPECT_EQ(again.stage, Enums::Stage::CreateBackendContext);
  EXPECT_EQ(again.operation, Enums::Operation::CreateBackendContext);
  EXPECT_EQ(again.entity_type, Enums::EntityType::Project);
  EXPECT_EQ(project.handle(), first);
  EXPECT_FALSE(project.openInput(QStringLiteral("whatever.inp")).success);
}

// openInput() on a fresh object makes the handle itself, so no create() is needed here. After a
// failed open, handle() is set while inputOpened() is false: a non-null handle does not mean that
// a network is loaded.
TEST(EpanetProjectTest, OpenInputOfAMissingFileNamesThePath) {
  const QString path = QStringLiteral("/nonexistent/velto/missing.inp");
  EpanetProject project;
  const HydraulicSimulationStatus status = project.openInput(path);
  EXPECT_FALSE(status.success);
  EXPECT_EQ(status.message, "Failed to open EPANET INP file");
  EXPECT_EQ(status.entity_id, path);
  EXPECT_EQ(status.stage, Enums::Stage::OpenInput);
  EXPECT_EQ(status.backend_operation, "EN_open");
  // EPANET numbers its errors above 100 and its warnings far below that, so the bound proves a
  // real error without tying the test to one code.
  EXPECT_GE(status.backend_code, 100);
  EXPECT_FALSE(status.backend_message.isEmpty());
  EXPECT_FALSE(project.inputOpened());
  EXPECT_NE(project.handle(), nullptr);
}

TEST(EpanetProjectTest, OpenInputReadsASharedNetwork) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  EpanetProject project;
  const auto path = QString::fromStdString(test::sharedNetwork("Net1.inp").string());
  ASSERT_TRUE(project.openInput(path).success);
  EXPECT_TRUE(project.inputOpened());
  int nodes = 0;
  ASSERT_EQ(EN_getcount(project.handle(), EN_NODECOUNT, &nodes), 0);
  // EN_NODECOUNT counts junctions, reservoirs and tanks together, which for Net1 is 9 + 1 + 1 =
  // 11.
  EXPECT_EQ(nodes, 11);
}

// The texts can be had without create(), as no handle is made in this test. Code 0 gives a null
// string, which is stricter than an empty one, while error 200 and warning 6 both give text.
TEST(EpanetProjectTest, ErrorMessages) {
  EpanetProject project;
  EXPECT_TRUE(project.errorMessage(0).isNull());
  EXPECT_FALSE(project.errorMessage(200).isEmpty());
  EXPECT_FALSE(project.errorMessage(6).isEmpty());
}

// The rule maps 0 to plain success, 6 to success plus a warning kept on the project, and 200 or -1
// to a failed status. A caller that tests only success will not notice a warning unless it also
// reads diagnostics().
TEST(EpanetReturnCodeTest, CodesBecomeSuccessWarningsOrErrors) {
  EpanetProject project;
  ASSERT_TRUE(project.create().success);
  const QUuid uuid = QUuid::createUuid();
  // Everything but the code is held fixed, so a difference between the statuses below comes from
  // the code alone.
  auto process = [&](int code) {
    return processEpanetReturnCode(project, code, Enums::Stage::AddPipe, Enums::Operation::AddLink,
                                   QStringLiteral("EN_addlink"), Enums::EntityType::Pipe,
                                   QStringLiteral("P1"), uuid, QStringLiteral("Failed to add pipe"));
  };

  const HydraulicSimulationStatus ok = process(0);
  EXPECT_TRUE(ok.success);
  EXPECT_EQ(ok.backend, "EPANET");
  EXPECT_EQ(ok.backend_code, 0);
  EXPECT_TRUE(project.diagnostics().isEmpty());

  const HydraulicSimulationStatus warned = process(6);
  EXPECT_TRUE(warned.success);
  // With a warning, the failure text goes into the diagnostic and not into the returned status, so
  // a successful status carries no failure message.
  EXPECT_TRUE(warned.message.isEmpty());
  ASSERT_EQ(project.diagnostics().size(), 1);
  const HydraulicSimulationDiagnostic& warning = project.diagnostics().front();
  EXPECT_EQ(warning.severity, HydraulicSimulationDiagnosticSeverity::Warning);
  EXPECT_EQ(warning.backend_code, 6);
  EXPECT_EQ(warning.stage, Enums::Stage::AddPipe);
  EXPECT_EQ(warning.operation, Enums::Operation::AddLink);
  EXPECT_EQ(warning.entity_id, "P1");
  EXPECT_EQ(warning.entity_uuid, uuid);
  EXPECT_EQ(warning.message, "Failed to add pipe");
  EXPECT_EQ(warning.backend_operation, "EN_addlink");
  EXPECT_EQ(warning.backend_message, project.errorMessage(6));

  // Like the warnings, -1 lies below 100, so a bare "less than 100" check would let it pass as
  // one. It has to fail just as 200 does.
  for (int code : {200, -1}) {
    const HydraulicSimulationStatus failed = process(code);
    EXPECT_FALSE(failed.success) << code;
    EXPECT_EQ(failed.backend_code, code);
    EXPECT_EQ(failed.message, "Failed to add pipe");
    EXPECT_EQ(failed.entity_uuid, uuid);
    EXPECT_EQ(failed.backend_message, project.errorMessage(code));
  }
  // Still only the warning from code 6: an error is reported through the return value and is not
  // added to the project's list here. A caller that wants it kept there has to record it.
  EXPECT_EQ(project.diagnostics().size(), 1);
}

TEST(EpanetReportCollectorTest, CollectsLinesAndRestartsFromTheHeader) {
  EpanetReportCollector collector;
  // The first argument carries the collector as user data and the third the report text. If either
  // is null, the callback must return without adding a line, since a report callback has no return
  // value through which it could signal a failure.
  EpanetReportCollector::callback(nullptr, nullptr, "ignored");
  EpanetReportCollector::callback(&collector, nullptr, nullptr);
  EXPECT_TRUE(collector.lines().isEmpty());

  // No header has been preserved yet, so the restart falls back to an empty list.
  collector.restartFromHeader();
  EXPECT_TRUE(collector.lines().isEmpty());

  // The bytes C3 A4 are UTF-8 for ä, so the text must be decoded as UTF-8. The leading blanks have
  // to survive too, since the layout of a report depends on them.
  EpanetReportCollector::callback(&collector, nullptr, "  header \xc3\xa4");
  EpanetReportCollector::callback(&collector, nullptr, "");
  // The two lines collected so far become the header. "body" arrives later, so lines() has three
  // entries until restartFromHeader() cuts it back to two.
  collector.preserveHeader();
  EpanetReportCollector::callback(&collector, nullptr, "body");
  EXPECT_EQ(collector.lines(),
            QStringList({QStringLiteral("  header ä"), QString(), QStringLiteral("body")}));
  collector.restartFromHeader();
  EXPECT_EQ(collector.lines(), QStringList({QStringLiteral("  header ä"), QString()}));
}

class EpanetProjectInitializerTest : public ::testing::Test {
protected:
  // The initializer is given a project that already has its handle. A fatal failure in SetUp()
  // keeps the test body from running, so the tests never work on a null handle.
  void SetUp() override { ASSERT_TRUE(project.create().success); }

  // A fatal ASSERT cannot be used in a function that returns a value, so a failed read is recorded
  // with EXPECT and the test goes on.
  long timeParameter(int code) const {
    long value = -1;
    EXPECT_EQ(EN_gettimeparam(project.handle(), code, &value), 0);
    return value;
  }
  double option(int code) const {
    double value = -1.0;
    EXPECT_EQ(EN_getoption(project.handle(), code, &value), 0);
    return value;
  }

  EpanetProject project;
  EpanetReportCollector collector;
  model::NetworkHydraulic network;
};

// The times and options differ from EPANET's own defaults, such as a 3600 s hydraulic step, 200
// trials and 75 percent efficiency, so a setting that never reached the toolkit fails its
// comparison below.
TEST_F(EpanetProjectInitializerTest, AppliesUnitsTimesAndOptions) {
  network.name = QStringLiteral("net");
  network.title_line_1 = QStringLiteral("Ä first");
  network.duration_s = 86400;
  network.timestep_hydraulic_s = 900;
  network.timestep_pattern_s = 7200;
  network.start_pattern_s = 3600;
  network.start_time_of_day_s = 21600;
  network.report_statistic = model::HydraulicReportStatistic::Maximum;
  network.options_hydraulic.maximum_trials = 55;
  network.options_hydraulic.accuracy = 0.0005;
  network.options_hydraulic.unbalanced_action = model::HydraulicUnbalancedAction::Continue;
  network.options_hydraulic.unbalanced_extra_trials = 0;
  network.options_hydraulic.demand_multiplier = 1.25;
  network.options_hydraulic.demand_model = model::HydraulicDemandModel::PressureDriven;
  network.options_hydraulic.minimum_pressure_head_m = 2.0;
  network.options_hydraulic.required_pressure_head_m = 20.0;
  network.options_energy.global_pump_efficiency_percent = 80.0;
  network.options_energy.global_energy_price_per_kw_h = 0.12;
  // EPANET has one emitter exponent for the whole network, while the model stores one per
  // junction. The first junction leaves its emitter at the defaults and must not decide; 0.62 has
  // to come from the second, whose coefficient is 1.5.
  model::HydraulicNodeJunction plain;
  model::HydraulicNodeJunction emitting;
  emitting.emitter.coefficient = 1.5;
  emitting.emitter.pressure_exponent = 0.62;
  network.nodes_junctions = {plain, emitting};

  const HydraulicSimulationStatus status = initializeEpanetProject(project, network, collector);
  ASSERT_TRUE(status.success) << status.message.toStdString();

  int flowUnits = -1;
  ASSERT_EQ(EN_getflowunits(project.handle(), &flowUnits), 0);
  // CMH puts the project on SI units and pressure is set to metres, so the heads of 2.0 m and 20.0
  // m come back below with the same numbers.
  EXPECT_EQ(flowUnits, EN_CMH);
  EXPECT_EQ(option(EN_PRESS_UNITS), EN_METERS);
  EXPECT_EQ(timeParameter(EN_DURATION), 86400);
  EXPECT_EQ(timeParameter(EN_HYDSTEP), 900);
  EXPECT_EQ(timeParameter(EN_PATTERNSTEP), 7200);
  EXPECT_EQ(timeParameter(EN_PATTERNSTART), 3600);
  EXPECT_EQ(timeParameter(EN_STARTTIME), 21600);
  // EPANET counts its statistics from 0 for the full series, so the maximum is 3.
  EXPECT_EQ(timeParameter(EN_STATISTIC), 3);
  EXPECT_EQ(option(EN_TRIALS), 55);
  EXPECT_DOUBLE_EQ(option(EN_ACCURACY), 0.0005);
  // Zero extra trials still means "continue". Only a negative value tells EPANET to stop, which is
  // why 0 and -1 must not be mixed up.
  EXPECT_EQ(option(EN_UNBALANCED), 0);
  EXPECT_DOUBLE_EQ(option(EN_DEMANDMULT), 1.25);
  EXPECT_DOUBLE_EQ(option(EN_EMITEXPON), 0.62);
  EXPECT_DOUBLE_EQ(option(EN_GLOBALEFFIC), 80.0);
  EXPECT_DOUBLE_EQ(option(EN_GLOBALPRICE), 0.12);
  int model = -1;
  double pmin = 0, preq = 0, pexp = 0;
  ASSERT_EQ(EN_getdemandmodel(project.handle(), &model, &pmin, &preq, &pexp), 0);
  EXPECT_EQ(model, EN_PDA);
  EXPECT_DOUBLE_EQ(pmin, 2.0);
  EXPECT_DOUBLE_EQ(preq, 20.0);
  char line1[EN_MAXMSG + 1] = {}, line2[EN_MAXMSG + 1] = {}, line3[EN_MAXMSG + 1] = {};
  ASSERT_EQ(EN_gettitle(project.handle(), line1, line2, line3), 0);
  EXPECT_EQ(QString::fromUtf8(line1), network.title_line_1);
  // Equal lists mean the header was preserved after the last line had arrived, so a later restart
  // drops nothing that initialisation wrote.
  EXPECT_EQ(collector.header(), collector.lines());

  // The collector is the report callback from now on.
  const int before = static_cast<int>(collector.lines().size());
  ASSERT_EQ(EN_writeline(project.handle(), "velto line"), 0);
  ASSERT_EQ(collector.lines().size(), before + 1);
  EXPECT_EQ(collector.lines().back(), "velto line");
}

// With Stop, the 7 extra trials must be ignored: passing them on would make EPANET continue. The
// network has no junctions here, so no emitter supplies an exponent and 0.5 is used.
TEST_F(EpanetProjectInitializerTest, StopAndDefaultEmitterExponent) {
  network.options_hydraulic.unbalanced_action = model::HydraulicUnbalancedAction::Stop;
  network.options_hydraulic.unbalanced_extra_trials = 7;
  ASSERT_TRUE(initializeEpanetProject(project, network, collector).success);
  EXPECT_EQ(option(EN_UNBALANCED), -1);
  EXPECT_DOUBLE_EQ(option(EN_EMITEXPON), 0.5);
}

struct InitializerRefusal {
  const char* name;
  // A plain function pointer is enough because the lambdas below capture nothing. Each one spoils
  // a default network in one respect, so the expected message can have only that cause.
  void (*change)(model::NetworkHydraulic&);
  const char* message;
  Enums::EntityType entityType;
};

// WithParamInterface adds just the parameter. TestWithParam would bring in a second testing::Test
// base beside the one from the fixture.
class EpanetProjectInitializerRefusalTest : public EpanetProjectInitializerTest,
                                            public ::testing::WithParamInterface<InitializerRefusal> {};

TEST_P(EpanetProjectInitializerRefusalTest, RefusesValuesTheToolkitCannotTake) {
  GetParam().change(network);
  const HydraulicSimulationStatus status = initializeEpanetProject(project, network, collector);
  EXPECT_FALSE(status.success);
  EXPECT_EQ(status.message, GetParam().message);
  EXPECT_EQ(status.entity_type, GetParam().entityType);
  // Code 0 shows that the initializer itself turned the value down, and not the toolkit.
  EXPECT_EQ(status.backend_code, 0);
}

// 2147483648 is 2^31, one more than a signed 32-bit long can hold. 1ULL << 40 has only zeros in
// its low 32 bits, so a careless narrowing would turn it into a harmless-looking start time of 0;
// the range check must come before the cast.
INSTANTIATE_TEST_SUITE_P(
    Cases, EpanetProjectInitializerRefusalTest,
    ::testing::Values(
        InitializerRefusal{"Duration", [](model::NetworkHydraulic& n) { n.duration_s = 2147483648ULL; },
                           "A simulation time value exceeds the range supported by EPANET on this platform: "
                           "EN_DURATION",
                           Enums::EntityType::Network},
        InitializerRefusal{"StartTime",
                           [](model::NetworkHydraulic& n) { n.start_time_of_day_s = 1ULL << 40; },
                           "A simulation time value exceeds the range supported by EPANET on this platform: "
                           "EN_STARTTIME",
                           Enums::EntityType::Network},
        InitializerRefusal{"Statistic",
                           [](model::NetworkHydraulic& n) {
                             // The toolkit's statistics run from 0 to 4, so 5 is the first value
                             // with no counterpart.
                             n.report_statistic = static_cast<model::HydraulicReportStatistic>(5);
                           },
                           "Unsupported hydraulic report statistic", Enums::EntityType::Report},
        InitializerRefusal{"DemandModel",
                           [](model::NetworkHydraulic& n) {
                             n.options_hydraulic.demand_model = static_cast<model::HydraulicDemandModel>(2);
                           },
                           "Unsupported hydraulic demand model", Enums::EntityType::HydraulicSolver},
        InitializerRefusal{
            "NegativeTrials",
            [](model::NetworkHydraulic& n) {
              // Continue has to be set as well, because Stop ignores the trial count. Passed on
              // unchecked, -1 would silently mean "stop" to EPANET.
              n.options_hydraulic.unbalanced_action = model::HydraulicUnbalancedAction::Continue;
              n.options_hydraulic.unbalanced_extra_trials = -1;
            },
            "Unbalanced continuation trials cannot be negative", Enums::EntityType::HydraulicSolver},
        InitializerRefusal{"UnbalancedAction",
                           [](model::NetworkHydraulic& n) {
                             n.options_hydraulic.unbalanced_action =
                                 static_cast<model::HydraulicUnbalancedAction>(3);
                           },
                           "Unsupported unbalanced-action value", Enums::EntityType::HydraulicSolver}),
    [](const auto& info) { return std::string(info.param.name); });

// Here the value gets as far as EN_setoption and the toolkit refuses it, so the status carries a
// real code. The message is the same for different options; the name in parentheses in
// backend_operation tells which one failed.
TEST_F(EpanetProjectInitializerTest, ToolkitRefusalOfAnOptionCarriesItsCode) {
  network.options_hydraulic.accuracy = -1.0;
  const HydraulicSimulationStatus status = initializeEpanetProject(project, network, collector);
  ASSERT_FALSE(status.success);
  EXPECT_EQ(status.message, "Failed to configure an EPANET simulation option");
  EXPECT_EQ(status.backend_operation, "EN_setoption(EN_ACCURACY)");
  EXPECT_GE(status.backend_code, 100);
  EXPECT_EQ(status.backend_message, project.errorMessage(status.backend_code));
}

}  // namespace
}  // namespace velto::simulation
