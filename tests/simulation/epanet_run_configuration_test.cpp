// The report commands, the hydraulic run configuration and the water-quality configuration, as the
// toolkit project sees them afterwards.
#include "epanet_diagnostic_helpers.h"
#include "epanet_hydraulic_run_configurator.h"
#include "epanet_quality_run_configurator.h"
#include "epanet_report_configurator.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "qt_printers.h"
#include "run_engine_test_support.h"

namespace velto::simulation {
namespace {

using namespace velto::model;
namespace E = HydraulicSimulationStatusEnums;
using test::OpenedNetwork;

// Each test gets its own toolkit project, opened from a small input file, together with the
// matching model network and the registry that maps model UUIDs to toolkit indices. Tests change
// the model, run a configurator and read the result back from the toolkit.
class RunConfiguration : public testing::Test {
protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    opened_ = test::openNetwork(test::writeInputFile(dir_.path(), test::kSmallNetwork));
    ASSERT_NE(opened_, nullptr);
  }
  EN_Project ph() const { return opened_->project.handle(); }
  NetworkHydraulic& net() { return opened_->network; }
  // The lookup's return code is not checked, but toolkit indices start at 1. An unknown ID leaves
  // the index at 0, and the read that follows then fails the expectation.
  double linkValue(const QString& id, int property) const {
    int index = 0;
    EN_getlinkindex(ph(), id.toUtf8().constData(), &index);
    double v = -1;
    EXPECT_EQ(EN_getlinkvalue(ph(), index, property, &v), 0);
    return v;
  }
  double nodeValue(const QString& id, int property) const {
    int index = 0;
    EN_getnodeindex(ph(), id.toUtf8().constData(), &index);
    double v = -1;
    EXPECT_EQ(EN_getnodevalue(ph(), index, property, &v), 0);
    return v;
  }
  // Both helpers return references into the model, so a test edits the very network that the
  // configurator reads. They go by position, which shifts if an element is put in front.
  HydraulicNodeJunction& junction() { return net().nodes_junctions[0]; }
  HydraulicNodeTank& tank() { return net().nodes_tanks[0]; }

  // Members are destroyed in reverse order, so the opened project goes before the directory that
  // holds its files. Swapping the two would remove the directory while the project still exists.
  QTemporaryDir dir_;
  std::unique_ptr<OpenedNetwork> opened_;
};

// With everything switched off, each option yields exactly one short command. A test can then turn
// on a single option and find its effect at a known position.
NetworkHydraulic quietReportNetwork() {
  NetworkHydraulic net;
  HydraulicSimulationReportOptions& r = net.options_report;
  r.page_size = 0;
  r.status = HydraulicSimulationReportStatus::No;
  r.summary = r.messages = r.energy = false;
  r.selection_nodes.mode = HydraulicSimulationReportSelectionMode::None;
  r.selection_links.mode = HydraulicSimulationReportSelectionMode::None;
  auto off = [](auto& field) { field.enabled = false; };
  off(r.fields_node.elevation), off(r.fields_node.demand), off(r.fields_node.head),
      off(r.fields_node.pressure);
  off(r.fields_node.quality), off(r.fields_link.length), off(r.fields_link.diameter), off(r.fields_link.flow);
  off(r.fields_link.velocity), off(r.fields_link.headloss), off(r.fields_link.position),
      off(r.fields_link.setting);
  off(r.fields_link.reaction), off(r.fields_link.friction);
  return net;
}

// The order is part of the contract: 5 general settings, 2 selections, 5 node fields and 9 link
// fields make 21. The next test relies on it when it reads positions 1, 5 and 6. The words are the
// toolkit's own, so position becomes STATE and friction becomes F-FACTOR.
TEST(EpanetReportCommands, QuietOptionsGiveTheTwentyOneCommandsInOrder) {
  QStringList commands;
  ASSERT_TRUE(epanetReportCommands(quietReportNetwork(), commands).success);
  EXPECT_EQ(commands, QStringList({"PAGESIZE 0",  "STATUS NO",   "SUMMARY NO",   "MESSAGES NO", "ENERGY NO",
                                   "NODES NONE",  "LINKS NONE",  "ELEVATION NO", "DEMAND NO",   "HEAD NO",
                                   "PRESSURE NO", "QUALITY NO",  "LENGTH NO",    "DIAMETER NO", "FLOW NO",
                                   "VELOCITY NO", "HEADLOSS NO", "STATE NO",     "SETTING NO",  "REACTION NO",
                                   "F-FACTOR NO"}));
}

TEST(EpanetReportCommands, SelectionsFieldOptionsAndFileDirectives) {
  NetworkHydraulic net = quietReportNetwork();
  for (const char* id : {"J1", "J7"}) {
    HydraulicNodeJunction j;
    j.id = QString::fromLatin1(id);
    j.uuid = QUuid::createUuid();
    net.nodes_junctions.append(j);
  }
  HydraulicSimulationReportOptions& r = net.options_report;
  // An unknown status value is not refused but falls back to YES, unlike an unknown headloss
  // formula, which is an error.
  r.status = static_cast<HydraulicSimulationReportStatus>(7);
  // UUIDs are turned into IDs in the order of the selection, not of the network, hence "NODES J7
  // J1".
  r.selection_nodes = {HydraulicSimulationReportSelectionMode::Listed,
                       {net.nodes_junctions[1].uuid, net.nodes_junctions[0].uuid}};
  r.selection_links.mode = HydraulicSimulationReportSelectionMode::All;
  // The members are enabled, precision, lower limit and upper limit. Each one that is set becomes
  // a command of its own, and they must directly follow the YES line in that order.
  r.fields_node.pressure = {true, 2, 20.0, 80.0};
  // A field that is off gives only its NO command; its precision and limits are dropped.
  r.fields_node.head = {false, 3, 1.0, 2.0};
  // Without a precision no PRECISION command is written. Limits are printed with 17 significant
  // digits, enough to restore the exact double: 0.1 becomes 0.10000000000000001, while 0.0001
  // stays short because its further digits round to zeros.
  r.fields_link.velocity = {true, std::nullopt, 0.1, 0.0001};
  // Raw commands are passed on unchanged, leading blank included, and come after all the generated
  // ones.
  r.backend_commands = {QStringLiteral(" FILE out.rpt")};
  QStringList commands;
  ASSERT_TRUE(epanetReportCommands(net, commands).success);
  EXPECT_EQ(commands[1], QStringLiteral("STATUS YES"));
  EXPECT_EQ(commands[5], QStringLiteral("NODES J7 J1"));
  EXPECT_EQ(commands[6], QStringLiteral("LINKS ALL"));
  EXPECT_TRUE(commands.contains(QStringLiteral("HEAD NO")));
  EXPECT_FALSE(commands.contains(QStringLiteral("HEAD PRECISION 3")));
  const qsizetype pressure = commands.indexOf(QStringLiteral("PRESSURE YES"));
  ASSERT_GE(pressure, 0);
  EXPECT_EQ(commands.mid(pressure, 4),
            QStringList({"PRESSURE YES", "PRESSURE PRECISION 2", "PRESSURE BELOW 20", "PRESSURE ABOVE 80"}));
  EXPECT_TRUE(commands.contains(QStringLiteral("VELOCITY BELOW 0.10000000000000001")));
  EXPECT_TRUE(commands.contains(QStringLiteral("VELOCITY ABOVE 0.0001")));
  EXPECT_EQ(commands.last(), QStringLiteral(" FILE out.rpt"));
}

TEST_F(RunConfiguration, AReportSelectionOfANonNodeFailsBeforeAnythingIsSent) {
  // The UUID belongs to a real pipe, yet a node selection is looked up among the nodes only, so it
  // cannot be resolved.
  net().options_report.selection_nodes = {HydraulicSimulationReportSelectionMode::Listed,
                                          {net().links_pipes[0].uuid}};
  net().options_report.page_size = 42;
  const HydraulicSimulationStatus status = configureEpanetReport(opened_->project, net());
  EXPECT_FALSE(status.success);
  EXPECT_EQ(status.operation, E::Operation::ResolveEntity);
  EXPECT_EQ(status.entity_type, E::EntityType::Node);
  EXPECT_EQ(status.entity_uuid, net().links_pipes[0].uuid);
  EXPECT_EQ(status.message, QStringLiteral("Could not resolve a selected report entity UUID"));
  // The failed lookup is only returned; configureEpanetReport() leaves no diagnostic on the
  // project for it.
  EXPECT_TRUE(opened_->project.diagnostics().isEmpty());
}

TEST_F(RunConfiguration, ARefusedReportCommandStopsTheConfiguration) {
  // An empty list has no UUID that could fail to resolve, so the command is built and it is
  // EN_setreport that refuses it. The status therefore carries a toolkit code, unlike the one in
  // the test before.
  net().options_report.selection_links = {HydraulicSimulationReportSelectionMode::Listed, {}};
  const HydraulicSimulationStatus status = configureEpanetReport(opened_->project, net());
  EXPECT_FALSE(status.success);
  EXPECT_EQ(status.operation, E::Operation::ConfigureReport);
  EXPECT_EQ(status.backend_operation, QStringLiteral("EN_setreport"));
  EXPECT_EQ(status.message, QStringLiteral("Failed to configure the EPANET report"));
  EXPECT_NE(status.backend_code, 0);
}

// Each pipe keeps a separate roughness per formula, and the formula decides which one is sent.
// EPANET converts a roughness by the formula in force at that moment, so the formula has to be set
// first. In SI units Darcy-Weisbach roughness is in millimetres, so 0.25 comes back as 0.25.
TEST_F(RunConfiguration, HeadlossFormulaAndItsRoughnessReachEveryPipe) {
  net().options_hydraulic.headloss_formula = HydraulicHeadlossFormula::DarcyWeisbach;
  net().links_pipes[0].roughness_darcy_weisbach_mm = 0.25;
  net().links_pipes[1].roughness_darcy_weisbach_mm = 1.5;
  ASSERT_TRUE(configureEpanetHydraulicRun(opened_->project, net(), opened_->registry).success);
  double formula = -1;
  EN_getoption(ph(), EN_HEADLOSSFORM, &formula);
  EXPECT_EQ(formula, 1.0);
  EXPECT_NEAR(linkValue(QStringLiteral("P1"), EN_ROUGHNESS), 0.25, 1e-9);
  EXPECT_NEAR(linkValue(QStringLiteral("P2"), EN_ROUGHNESS), 1.5, 1e-9);
  EXPECT_TRUE(opened_->project.diagnostics().isEmpty());
}

TEST_F(RunConfiguration, AnUnknownFormulaTouchesNothing) {
  // EPANET knows the formulas 0 to 2, so 3 and -1 test both sides of the range.
  for (const qint32 value : {3, -1}) {
    net().options_hydraulic.headloss_formula = static_cast<HydraulicHeadlossFormula>(value);
    const qsizetype before = opened_->project.diagnostics().size();
    const HydraulicSimulationStatus status =
        configureEpanetHydraulicRun(opened_->project, net(), opened_->registry);
    EXPECT_FALSE(status.success);
    EXPECT_EQ(status.message, QStringLiteral("Unsupported hydraulic headloss formula"));
    EXPECT_EQ(status.entity_type, E::EntityType::HydraulicSolver);
    // Unlike a failed report selection, this failure is also recorded on the project, once per
    // call.
    ASSERT_EQ(opened_->project.diagnostics().size(), before + 1);
    EXPECT_EQ(opened_->project.diagnostics().last().severity, HydraulicSimulationDiagnosticSeverity::Error);
  }
  // The roughness from the input file is still there, so the formula was refused before a pipe was
  // changed.
  EXPECT_NEAR(linkValue(QStringLiteral("P1"), EN_ROUGHNESS), 120.0, 1e-9);
}

// The pipe list becomes ghost, P1, P2. The first is absent from the registry, the second gets
// index 0, and only the third can be configured. One bad pipe must not stop the loop.
TEST_F(RunConfiguration, PipesMissingFromTheRegistryFailEachButTheOthersAreConfigured) {
  HydraulicLinkPipe extra = net().links_pipes[0];
  extra.id = QStringLiteral("ghost");
  extra.uuid = QUuid::createUuid();
  net().links_pipes.prepend(extra);
  // Inserting under an existing key replaces P1's index. Since valid indices start at 1, an entry
  // of 0 counts as unresolved, just like a missing one.
  opened_->registry.pipeIndices.insert(net().links_pipes[1].uuid, 0);
  net().links_pipes[2].roughness_hazen_williams = 95.0;
  const HydraulicSimulationStatus status =
      configureEpanetHydraulicRun(opened_->project, net(), opened_->registry);
  // The first failure is the one returned, here the ghost pipe; both failures are found in the
  // diagnostics.
  EXPECT_FALSE(status.success);
  EXPECT_EQ(status.entity_id, QStringLiteral("ghost"));
  EXPECT_EQ(status.operation, E::Operation::ResolveEntity);
  EXPECT_EQ(status.message, QStringLiteral("Failed to resolve pipe for hydraulic run configuration"));
  EXPECT_EQ(opened_->project.diagnostics().size(), 2);
  EXPECT_NEAR(linkValue(QStringLiteral("P2"), EN_ROUGHNESS), 95.0, 1e-9);
}

TEST_F(RunConfiguration, ChemicalAnalysisWithSourcesMixingAndReactions) {
  WaterQualitySolverOptions options;
  options.analysis_type = WaterQualityAnalysisType::Chemical;
  options.chemical_tolerance_mg_per_l = 0.05;
  junction().initial_chemical_concentration_mg_per_l = 0.7;
  // The source type picks the number to send: a mass booster takes the third member, 250.0, and
  // not the 1.0 before it. A null pattern UUID means no pattern and is not an error.
  junction().quality_source = {HydraulicNodeQualitySourceType::MassBooster, 1.0, 250.0, QUuid()};
  tank().quality_source = {HydraulicNodeQualitySourceType::SetpointBooster, 0.8, 0.0, QUuid()};
  tank().mixing_model = HydraulicNodeTankMixingModel::TwoCompartment;
  tank().mixing_fraction = 0.4;
  net().options_reaction.roughness_reaction_factor = -2.0;
  // Without an override the wall coefficient is derived from the roughness. For Hazen-Williams it
  // is the reaction factor divided by the roughness: -2.0 / 100 = -0.02.
  net().links_pipes[0].override_wall_reaction = false;
  net().links_pipes[0].roughness_hazen_williams = 100.0;
  net().links_pipes[1].override_bulk_reaction = true;
  net().links_pipes[1].bulk_reaction.coefficient = -0.3;
  ASSERT_TRUE(configureEpanetQualityRun(opened_->project, net(), opened_->registry, options).success);
  int type = -1;
  int traceNode = -1;
  char chemical[EN_MAXID + 1] = {};
  char units[EN_MAXID + 1] = {};
  ASSERT_EQ(EN_getqualinfo(ph(), &type, chemical, units, &traceNode), 0);
  EXPECT_EQ(type, EN_CHEM);
  // The name and units are fixed by the configurator, as the options set here supply neither.
  EXPECT_STREQ(chemical, "Chemical");
  EXPECT_STREQ(units, "mg/L");
  double tolerance = 0;
  EN_getoption(ph(), EN_TOLERANCE, &tolerance);
  EXPECT_NEAR(tolerance, 0.05, 1e-12);
  EXPECT_NEAR(nodeValue(QStringLiteral("J1"), EN_INITQUAL), 0.7, 1e-12);
  EXPECT_EQ(nodeValue(QStringLiteral("J1"), EN_SOURCETYPE), EN_MASS);
  EXPECT_NEAR(nodeValue(QStringLiteral("J1"), EN_SOURCEQUAL), 250.0, 1e-9);
  EXPECT_EQ(nodeValue(QStringLiteral("T1"), EN_SOURCETYPE), EN_SETPOINT);
  EXPECT_EQ(nodeValue(QStringLiteral("T1"), EN_MIXMODEL), EN_MIX2);
  EXPECT_NEAR(nodeValue(QStringLiteral("T1"), EN_MIXFRACTION), 0.4, 1e-12);
  EXPECT_NEAR(linkValue(QStringLiteral("P1"), EN_KWALL), -0.02, 1e-12);
  EXPECT_NEAR(linkValue(QStringLiteral("P2"), EN_KBULK), -0.3, 1e-12);
}

// Initial quality has one slot per node in the toolkit, and the analysis type decides which model
// field fills it. Water age takes the 5.0 hours and ignores the 0.7 mg/L.
TEST_F(RunConfiguration, WaterAgeSetsAgesAndSourceTraceNoInitialQuality) {
  junction().initial_chemical_concentration_mg_per_l = 0.7;
  junction().initial_water_age_h = 5.0;
  WaterQualitySolverOptions age;
  age.analysis_type = WaterQualityAnalysisType::WaterAge;
  ASSERT_TRUE(configureEpanetQualityRun(opened_->project, net(), opened_->registry, age).success);
  EXPECT_NEAR(nodeValue(QStringLiteral("J1"), EN_INITQUAL), 5.0, 1e-12);

  // The changed age would show up if the source trace wrote initial quality. It must not, so the
  // 5.0 from the earlier run on the same project stays in place.
  junction().initial_water_age_h = 9.0;
  WaterQualitySolverOptions trace;
  trace.analysis_type = WaterQualityAnalysisType::SourceTrace;
  trace.source_trace_node_uuid = tank().uuid;
  ASSERT_TRUE(configureEpanetQualityRun(opened_->project, net(), opened_->registry, trace).success);
  int type = -1;
  int traceNode = -1;
  char chemical[EN_MAXID + 1] = {};
  char units[EN_MAXID + 1] = {};
  EN_getqualinfo(ph(), &type, chemical, units, &traceNode);
  EXPECT_EQ(type, EN_TRACE);
  // The toolkit reports the trace node by index, so it is compared with the registry entry and not
  // with the UUID.
  EXPECT_EQ(traceNode, opened_->registry.tankIndices.value(tank().uuid));
  EXPECT_NEAR(nodeValue(QStringLiteral("J1"), EN_INITQUAL), 5.0, 1e-12);
}

// Analysis settings and reactions are configured independently: the unknown trace node makes the
// call fail, yet the bulk coefficient of P1 must still arrive.
TEST_F(RunConfiguration, AnAnalysisFailureStillLetsTheReactionsBeSet) {
  WaterQualitySolverOptions trace;
  trace.analysis_type = WaterQualityAnalysisType::SourceTrace;
  trace.source_trace_node_uuid = QUuid::createUuid();
  net().links_pipes[0].override_bulk_reaction = true;
  net().links_pipes[0].bulk_reaction.coefficient = -0.9;
  // This pattern UUID is unknown as well, but the first run stops at the trace node and does not
  // report it. Only once that node resolves does the second run come to the pattern.
  junction().quality_source = {HydraulicNodeQualitySourceType::Concentration, 1.0, 0.0, QUuid::createUuid()};
  const HydraulicSimulationStatus status =
      configureEpanetQualityRun(opened_->project, net(), opened_->registry, trace);
  EXPECT_FALSE(status.success);
  EXPECT_EQ(status.operation, E::Operation::ResolveEntity);
  EXPECT_EQ(status.message, QStringLiteral("Failed to resolve the source-trace node"));
  EXPECT_NEAR(linkValue(QStringLiteral("P1"), EN_KBULK), -0.9, 1e-12);

  trace.source_trace_node_uuid = junction().uuid;
  const HydraulicSimulationStatus pattern =
      configureEpanetQualityRun(opened_->project, net(), opened_->registry, trace);
  EXPECT_EQ(pattern.message, QStringLiteral("Failed to resolve node water-quality source pattern"));
  EXPECT_EQ(pattern.entity_id, QStringLiteral("J1"));
  // One diagnostic from each run. The list belongs to the project and is not cleared between
  // calls.
  ASSERT_EQ(opened_->project.diagnostics().size(), 2);
  EXPECT_EQ(opened_->project.diagnostics()[1].severity, HydraulicSimulationDiagnosticSeverity::Error);
}

}  // namespace
}  // namespace velto::simulation
