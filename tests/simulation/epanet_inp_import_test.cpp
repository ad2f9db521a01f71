// Input files read into the model, section by section, from small generated files: units, curves,
// pumps, valves, controls and rules, reactions, report directives; and what bad input gives.
#include <velto/simulation/epanet_inp_import.h>
#include <velto/simulation/epanet_runner.h>

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>

#include "epanet_inp_import_support.h"
#include "epanet_project.h"
#include "test_paths.h"

namespace velto::simulation {
namespace {

using namespace velto::model;
namespace E = HydraulicSimulationStatusEnums;

constexpr double kFoot = 0.3048;

template <typename List>
const typename List::value_type* byId(const List& list, const QString& id) {
  for (const auto& e : list) {
    if (e.id == id) {
      return &e;
    }
  }
  return nullptr;
}

class InpFiles : public testing::Test {
protected:
  QString write(const QString& name, const QByteArray& text) {
    const QString path = dir_.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    return path;
  }
  EpanetResultImport import(const QByteArray& text, const QString& name = QStringLiteral("net.inp")) {
    return importEpanetInp(write(name, text));
  }
  QTemporaryDir dir_;
};

// Two junctions, a reservoir and a pump between them, in the given flow units.
QByteArray unitNetwork(const char* units, const char* pressure) {
  return QByteArray(R"([JUNCTIONS]
J1 100 10
J2 90
[RESERVOIRS]
R1 50
[PIPES]
P1 J1 J2 1000 12 100
[PUMPS]
PU1 R1 J1 POWER 10
[OPTIONS]
Units )") +
         units + "\nPressure " + pressure + "\n[END]\n";
}

struct UnitCase {
  const char* units;
  double unitsPerCfs;
  bool us;
};

class InpUnits : public InpFiles, public testing::WithParamInterface<UnitCase> {};

TEST_P(InpUnits, ValuesBecomeCubicMetresPerHourAndMetres) {
  const UnitCase c = GetParam();
  const EpanetResultImport result = import(unitNetwork(c.units, c.us ? "PSI" : "METERS"));
  ASSERT_TRUE(result.status.success) << result.status.message.toStdString();
  const NetworkHydraulic& net = result.network;
  const HydraulicNodeJunction* j1 = byId(net.nodes_junctions, QStringLiteral("J1"));
  ASSERT_NE(j1, nullptr);
  EXPECT_NEAR(j1->elevation_m, c.us ? 100 * kFoot : 100, 1e-9);
  ASSERT_EQ(j1->demands.size(), 1);
  EXPECT_NEAR(j1->demands[0].base_demand_m3_per_h, 10 * 101.94064773120002 / c.unitsPerCfs,
              1e-3 * j1->demands[0].base_demand_m3_per_h);  // the toolkit rounds its factors
  // J2 has no demand column: no demand category at all.
  EXPECT_TRUE(byId(net.nodes_junctions, QStringLiteral("J2"))->demands.isEmpty());
  const HydraulicLinkPipe& pipe = net.links_pipes.at(0);
  EXPECT_NEAR(*pipe.length_measured_m, c.us ? 1000 * kFoot : 1000, 1e-9);
  EXPECT_NEAR(pipe.diameter_mm, c.us ? 12 * 25.4 : 12, 1e-9);
  // POWER is horsepower in a US file and kilowatts in an SI one.
  const HydraulicLinkPump& pump = net.links_pumps.at(0);
  EXPECT_EQ(pump.definition_type, HydraulicLinkPumpDefinitionType::ConstantPower);
  EXPECT_NEAR(pump.constant_power_kw, c.us ? 7.457 : 10.0, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Flow, InpUnits,
    testing::Values(UnitCase{"CFS", 1.0, true}, UnitCase{"GPM", 448.8311688311689, true},
                    UnitCase{"MGD", 0.6463168831168832, true}, UnitCase{"IMGD", 0.5381713836613002, true},
                    UnitCase{"AFD", 1.9834710743801653, true}, UnitCase{"LPS", 28.316846592000005, false},
                    UnitCase{"LPM", 1699.0107955200003, false}, UnitCase{"MLD", 2.4465755455488005, false},
                    UnitCase{"CMH", 101.94064773120002, false}, UnitCase{"CMD", 2446.5755455488006, false},
                    UnitCase{"CMS", 0.028316846592000004, false}),
    [](const auto& info) { return std::string(info.param.units); });

// Pressure units of an SI file reach the report limits: PRESSURE BELOW 20 in the file's units.
TEST_F(InpFiles, ReportPressureLimitsAreConvertedFromEveryPressureUnit) {
  const struct {
    const char* units;
    const char* pressure;
    double metres;
  } cases[] = {{"GPM", "PSI", 20 * kFoot / 0.4333},
               {"LPS", "KPA", 20 * kFoot / 2.9876035},
               {"LPS", "BAR", 20 * kFoot / 0.0298751684},
               {"LPS", "FEET", 20 * kFoot},
               {"LPS", "METERS", 20.0}};
  for (const auto& c : cases) {
    const EpanetResultImport result =
        import(unitNetwork(c.units, c.pressure).replace("[END]", "[REPORT]\nPRESSURE BELOW 20\n[END]"));
    ASSERT_TRUE(result.status.success) << c.pressure;
    const auto& limit = result.network.options_report.fields_node.pressure.below_m;
    ASSERT_TRUE(limit.has_value()) << c.pressure;
    EXPECT_NEAR(*limit, c.metres, 1e-9) << c.pressure;
  }
}

TEST_F(InpFiles, CurvesLandByKindAndPumpsAreDefinedByTheirHeadCurve) {
  const EpanetResultImport result = import(R"([JUNCTIONS]
J1 0 1
J2 0 1
J3 0 1
J4 0 1
J5 0 1
J6 0 1
[RESERVOIRS]
R1 100
[TANKS]
T1 10 2 0 5 10 0 VC
[PIPES]
P1 R1 J1 100 100 100
P2 J1 T1 100 100 100
[PUMPS]
PU1 J1 J2 HEAD H1
PU2 J1 J3 HEAD H2
PU3 J1 J4 HEAD H3
PU4 J1 J5 HEAD H5 SPEED 0.9
PU5 J2 J6 HEAD H4
[VALVES]
V1 J5 J6 100 GPV HL
V2 J4 J6 100 PCV 50 0 VV
[ENERGY]
Pump PU1 Efficiency EF
[CURVES]
H1 10 50
H2 10 50
H2 20 40
H3 0 60
H3 10 50
H3 20 30
H4 5 55
H4 10 50
H4 20 30
H5 0 60
H5 5 58
H5 10 50
H5 15 45
H5 20 30
VC 0 0
VC 5 100
EF 10 70
HL 10 2
VV 0 0
VV 100 100
G1 1 2
[OPTIONS]
Units CMH
[END]
)");
  ASSERT_TRUE(result.status.success) << result.status.message.toStdString();
  const NetworkHydraulic& net = result.network;
  EXPECT_EQ(net.curves_pump_head.size(), 5);
  ASSERT_EQ(net.curves_tank_volume.size(), 1);
  EXPECT_EQ(net.curves_tank_volume[0].points[1].water_level_m, 5);
  EXPECT_EQ(net.curves_tank_volume[0].points[1].volume_m3, 100);
  EXPECT_EQ(net.curves_pump_efficiency.size(), 1);
  EXPECT_EQ(net.curves_valve_headloss.size(), 1);
  EXPECT_EQ(net.curves_valve_characteristic.size(), 1);
  ASSERT_EQ(net.curves_generic.size(), 1);
  EXPECT_EQ(net.curves_generic[0].id, QStringLiteral("G1"));
  const struct {
    const char* pump;
    HydraulicLinkPumpDefinitionType type;
  } pumps[] = {{"PU1", HydraulicLinkPumpDefinitionType::OnePointCurve},
               {"PU2", HydraulicLinkPumpDefinitionType::MultiPointCurve},
               {"PU3", HydraulicLinkPumpDefinitionType::ThreePointCurve},
               {"PU4", HydraulicLinkPumpDefinitionType::MultiPointCurve},
               // three points from above zero flow: the toolkit runs them point by point
               {"PU5", HydraulicLinkPumpDefinitionType::MultiPointCurve}};
  for (const auto& p : pumps) {
    const HydraulicLinkPump* pump = byId(net.links_pumps, QString::fromLatin1(p.pump));
    ASSERT_NE(pump, nullptr);
    EXPECT_EQ(pump->definition_type, p.type) << p.pump;
    EXPECT_FALSE(pump->head_curve_uuid.isNull());
  }
  EXPECT_EQ(byId(net.links_pumps, QStringLiteral("PU4"))->initial_speed_ratio, 0.9);
  EXPECT_EQ(byId(net.links_pumps, QStringLiteral("PU1"))->efficiency_input_type,
            HydraulicLinkPumpEfficiencyInputType::Curve);
  const HydraulicNodeTank& tank = net.nodes_tanks.at(0);
  EXPECT_EQ(tank.geometry_input_type, HydraulicNodeTankGeometryInputType::VolumeCurve);
  EXPECT_EQ(tank.volume_curve_uuid, net.curves_tank_volume[0].uuid);
  EXPECT_NEAR(tank.cross_section_area_m2, M_PI * tank.diameter_m * tank.diameter_m / 4, 1e-9);
  EXPECT_EQ(byId(net.links_valves, QStringLiteral("V1"))->head_loss_curve_uuid,
            net.curves_valve_headloss[0].uuid);
  EXPECT_EQ(byId(net.links_valves, QStringLiteral("V2"))->characteristic_curve_uuid,
            net.curves_valve_characteristic[0].uuid);
}

TEST_F(InpFiles, ValveSettingsGoToTheFieldOfTheirKind) {
  const EpanetResultImport result = import(R"([JUNCTIONS]
J1 0 1
J2 0 1
[RESERVOIRS]
R1 100
[PIPES]
P1 R1 J1 100 100 100
[VALVES]
V1 J1 J2 100 PRV 30
V2 J1 J2 100 PSV 20
V3 J1 J2 100 PBV 5
V4 J1 J2 100 FCV 12
V5 J1 J2 100 TCV 3.5
[STATUS]
V5 CLOSED
[OPTIONS]
Units CMH
[END]
)");
  ASSERT_TRUE(result.status.success) << result.status.message.toStdString();
  const NetworkHydraulic& net = result.network;
  const struct {
    const char* id;
    HydraulicLinkValveType type;
    double HydraulicLinkValve::*field;
    double value;
  } cases[] = {{"V1", HydraulicLinkValveType::PRV, &HydraulicLinkValve::setting_pressure_head_m, 30},
               {"V2", HydraulicLinkValveType::PSV, &HydraulicLinkValve::setting_pressure_head_m, 20},
               {"V3", HydraulicLinkValveType::PBV, &HydraulicLinkValve::setting_pressure_head_m, 5},
               {"V4", HydraulicLinkValveType::FCV, &HydraulicLinkValve::setting_flow_m3_per_h, 12},
               {"V5", HydraulicLinkValveType::TCV, &HydraulicLinkValve::setting_loss_coefficient, 3.5}};
  for (const auto& c : cases) {
    const HydraulicLinkValve* valve = byId(net.links_valves, QString::fromLatin1(c.id));
    ASSERT_NE(valve, nullptr);
    EXPECT_EQ(valve->type, c.type) << c.id;
    EXPECT_NEAR(valve->*c.field, c.value, 1e-9) << c.id;
  }
  EXPECT_EQ(byId(net.links_valves, QStringLiteral("V1"))->initial_status,
            HydraulicLinkValveInitialStatus::Active);
  EXPECT_EQ(byId(net.links_valves, QStringLiteral("V5"))->initial_status,
            HydraulicLinkValveInitialStatus::Closed);
}

const char* const kControlledNetwork = R"([JUNCTIONS]
J1 0 1
J2 0 1
J3 0 1
[RESERVOIRS]
R1 100
[TANKS]
T1 10 2 0 5 10 0
[PIPES]
P1 R1 J1 100 100 100
P2 J2 T1 100 100 100
[PUMPS]
PU1 J1 J2 POWER 5
[VALVES]
G1 J2 J3 100 GPV HL
[CURVES]
HL 10 2
[CONTROLS]
LINK P1 open IF NODE T1 BELOW 1.5
LINK PU1 1.2 AT TIME 2:00
LINK P1 0.5 AT TIME 3:00
LINK P1 0 AT TIME 4:00

;comment only
[controls]
LINK P2 CLOSED IF NODE J3 ABOVE 40
[RULES]
RULE A
IF TANK T1 LEVEL > 3
OR SYSTEM CLOCKTIME >= 6:00
THEN LINK P2 STATUS IS CLOSED
PRIORITY 2
RULE B
IF LINK PU1 POWER > 1
THEN LINK P1 STATUS IS OPEN
RULE C
IF LINK G1 SETTING > 1
THEN LINK P1 STATUS IS OPEN
RULE D
IF TANK T1 FILLTIME > 2.5
THEN LINK PU1 SETTING = 0.8
ELSE LINK P2 STATUS IS OPEN
[OPTIONS]
Units CMH
[END]
)";

TEST_F(InpFiles, ControlsKeepTheirWordingAndRulesTheModelCannotHoldAreLeftOutWithAWarning) {
  const EpanetResultImport result = import(kControlledNetwork);
  ASSERT_TRUE(result.status.success) << result.status.message.toStdString();
  EXPECT_FALSE(result.complete);
  const NetworkHydraulic& net = result.network;
  ASSERT_EQ(net.controls_simple.size(), 5);
  const HydraulicControlSimple& open = net.controls_simple[0];
  EXPECT_EQ(open.id, QStringLiteral("CONTROL_1"));
  EXPECT_EQ(open.action, HydraulicControlActionType::TurnOn);
  EXPECT_NEAR(open.trigger_water_level_m, 1.5, 1e-9);
  const HydraulicControlSimple& speed = net.controls_simple[1];
  EXPECT_EQ(speed.action, HydraulicControlActionType::SetSpeed);
  EXPECT_EQ(speed.setting.pump_speed_ratio, 1.2);
  EXPECT_FALSE(speed.setting.valve_pressure_head_m.has_value());
  EXPECT_EQ(speed.trigger_elapsed_time_s, 7200u);
  // A number given a pipe is a status: any but zero opens it, zero closes it.
  EXPECT_EQ(net.controls_simple[2].action, HydraulicControlActionType::TurnOn);
  EXPECT_EQ(net.controls_simple[2].trigger_elapsed_time_s, 3u * 3600u);
  EXPECT_EQ(net.controls_simple[3].action, HydraulicControlActionType::TurnOff);
  EXPECT_EQ(net.controls_simple[3].trigger_elapsed_time_s, 4u * 3600u);
  const HydraulicControlSimple& closed = net.controls_simple[4];
  EXPECT_EQ(closed.action, HydraulicControlActionType::TurnOff);
  EXPECT_NEAR(closed.trigger_pressure_head_m, 40, 1e-9);

  // B (POWER) and C (SETTING on a GPV) are left out, each with one warning; D still comes.
  ASSERT_EQ(net.controls_rules.size(), 2);
  const HydraulicControlRule& a = net.controls_rules[0];
  EXPECT_EQ(a.id, QStringLiteral("A"));
  EXPECT_EQ(a.priority, 2);
  ASSERT_EQ(a.premises.size(), 2);
  EXPECT_EQ(a.premises[0].logical_operator, HydraulicControlRuleLogicalOperator::If);
  EXPECT_EQ(a.premises[1].logical_operator, HydraulicControlRuleLogicalOperator::Or);
  EXPECT_EQ(a.premises[1].time_of_day_s, 6u * 3600u);
  ASSERT_EQ(a.actions_then.size(), 1);
  EXPECT_EQ(a.actions_then[0].status, HydraulicControlRuleStatus::Closed);
  const HydraulicControlRule& d = net.controls_rules[1];
  EXPECT_EQ(d.id, QStringLiteral("D"));
  EXPECT_EQ(d.premises[0].fill_time_s, 9000u);
  EXPECT_EQ(d.actions_then[0].setting.pump_speed_ratio, 0.8);
  EXPECT_EQ(d.actions_else[0].status, HydraulicControlRuleStatus::Open);
  int leftOut = 0;
  for (const auto& diagnostic : result.diagnostics) {
    if (diagnostic.message.endsWith(QLatin1String("the rule was not imported."))) {
      ++leftOut;
      EXPECT_EQ(diagnostic.severity, HydraulicSimulationDiagnosticSeverity::Warning);
      EXPECT_EQ(diagnostic.entity_type, E::EntityType::Rule);
    }
  }
  EXPECT_EQ(leftOut, 2);
}

TEST_F(InpFiles, AControlLineOfTwoWordsStopsTheImport) {
  QByteArray text = kControlledNetwork;
  text.replace("LINK P2 CLOSED IF NODE J3 ABOVE 40", "LINK P2");
  const EpanetResultImport result = import(text);
  EXPECT_FALSE(result.status.success);
}

// A comment line longer than the reader's line is read in pieces, its tail a line of one token that
// the reference passes by in these sections: the import gives the network of the file without it.
TEST_F(InpFiles, ALongCommentLineImportsAsTheFileWithoutIt) {
  const QByteArray plain =
      "[JUNCTIONS]\nJ1 100 10\nJ2 90\n[RESERVOIRS]\nR1 50\n[PIPES]\nP1 J1 J2 1000 12 100\n@\n"
      "[PUMPS]\n@\nPU1 R1 J1 POWER 10 SPEED 1.2\n@\n[VALVES]\n@\n[QUALITY]\n@\n[REACTIONS]\n@\n"
      "GLOBAL BULK -0.5\n[MIXING]\n@\n[OPTIONS]\n@\nUnits LPS\nQuality Chlorine mg/L\n[COORDINATES]\nJ1 1 "
      "2\n@\n[VERTICES]\n@\n"
      "[END]\n";
  const QByteArray longLine = ";" + QByteArray(1100, 'x');
  const EpanetResultImport without =
      import(QByteArray(plain).replace("@\n", ""), QStringLiteral("plain.inp"));
  const EpanetResultImport with =
      import(QByteArray(plain).replace("@", longLine), QStringLiteral("long.inp"));
  ASSERT_TRUE(without.status.success) << without.status.message.toStdString();
  ASSERT_TRUE(with.status.success) << with.status.message.toStdString();
  EXPECT_EQ(with.diagnostics.size(), without.diagnostics.size());
  EXPECT_EQ(with.network.links_pipes.size(), 1);
  ASSERT_EQ(with.network.links_pumps.size(), 1);
  EXPECT_EQ(with.network.links_valves.size(), 0);
  EXPECT_EQ(with.network.links_pumps.first().initial_speed_ratio, 1.2);
  EXPECT_EQ(with.network.options_reaction.global_pipe_bulk_reaction.coefficient,
            without.network.options_reaction.global_pipe_bulk_reaction.coefficient);
  EXPECT_NE(with.network.options_reaction.global_pipe_bulk_reaction.coefficient, 0.0);
}

// A pattern line of its ID alone gives no factor: refused as the reference refuses it, the line named.
TEST_F(InpFiles, APatternLineOfItsIdAloneIsRefused) {
  const EpanetResultImport result = import(
      "[JUNCTIONS]\nJ1 0 10 P9\n[RESERVOIRS]\nR1 100\n[PIPES]\nP1 R1 J1 1000 300 "
      "100\n[PATTERNS]\nP9\n[END]\n");
  EXPECT_FALSE(result.status.success);
  EXPECT_EQ(result.status.backend_code, 200);
  const QString lines = result.status.details.join(QLatin1Char('\n'));
  EXPECT_TRUE(lines.contains(QStringLiteral("at line 8 of [PATTERNS] section"))) << lines.toStdString();
}

// A pattern line of more tokens than the reference engine reads keeps every factor written, and
// the import warns naming the line, its one warning (a second pattern of shorter lines brings
// none), so that the import is shown with it.
TEST_F(InpFiles, APatternLineLongerThanTheReferenceReadsKeepsEveryFactorAndWarns) {
  QByteArray factors;
  for (int i = 0; i < 45; ++i) {
    factors += " " + QByteArray::number(1.0 + i / 100.0);
  }
  const EpanetResultImport result = import(
      "[JUNCTIONS]\nJ1 0 10 LONG\nJ2 0 10 SHORT\n[RESERVOIRS]\nR1 100\n"
      "[PIPES]\nP1 R1 J1 1000 300 100\nP2 J1 J2 1000 300 100\n"
      "[PATTERNS]\nSHORT 1 2\nSHORT 3 4\nLONG" +
      factors + "\n[COORDINATES]\nJ1 10 50\nJ2 10.01 50\nR1 10 50.01\n[BACKDROP]\nUNITS DEGREES\n[END]\n");
  ASSERT_TRUE(result.status.success) << result.status.message.toStdString();
  EXPECT_FALSE(result.complete);
  const HydraulicPatternTime* pattern = byId(result.network.patterns_time, QStringLiteral("LONG"));
  ASSERT_NE(pattern, nullptr);
  ASSERT_EQ(pattern->multipliers.size(), 45);
  EXPECT_DOUBLE_EQ(pattern->multipliers.last(), 1.44);
  QList<HydraulicSimulationDiagnostic> warnings;
  for (const auto& diagnostic : result.diagnostics) {
    if (diagnostic.severity != HydraulicSimulationDiagnosticSeverity::Info) {
      warnings.append(diagnostic);
    }
  }
  ASSERT_EQ(warnings.size(), 1);
  EXPECT_EQ(warnings.first().severity, HydraulicSimulationDiagnosticSeverity::Warning);
  EXPECT_EQ(warnings.first().stage, E::Stage::OpenInput);
  EXPECT_EQ(warnings.first().message.toStdString(),
            "Warning: line 12 of [PATTERNS] section has 46 tokens: all 45 factors of pattern LONG are read, "
            "where EPANET reads only the first 40 tokens of a line");
}

TEST_F(InpFiles, ReactionsBecomeMilligramsPerLitreAndMetres) {
  // A GPM file in ug/L with a zero-order wall: the wall value is mass per square foot.
  const EpanetResultImport result = import(R"([JUNCTIONS]
J1 0 1
[RESERVOIRS]
R1 100
[TANKS]
T1 10 2 0 5 10 0
[PIPES]
P1 R1 J1 100 12 100
P2 J1 T1 100 12 100
P3 R1 T1 100 12 100
[REACTIONS]
Order Bulk 2
Order Wall 0
Global Bulk -0.5
Global Wall -2
Bulk P2 -0.8
Wall P3 -4
Tank T1 -0.3
[QUALITY]
J1 50
[SOURCES]
R1 MASS 20
[OPTIONS]
Units GPM
Quality Chlorine ug/L
[END]
)");
  ASSERT_TRUE(result.status.success) << result.status.message.toStdString();
  const NetworkHydraulic& net = result.network;
  ASSERT_EQ(result.quality_runs.size(), 1);
  EXPECT_EQ(result.quality_runs[0].analysis_type, WaterQualityAnalysisType::Chemical);
  EXPECT_EQ(result.quality_runs[0].chemical_name, QStringLiteral("Chlorine"));
  const double c = 0.001;
  const WaterQualityReactionOptions& r = net.options_reaction;
  EXPECT_NEAR(r.global_pipe_bulk_reaction.coefficient, -0.5 / c, 1e-9);  // second order: c^-1
  EXPECT_EQ(r.global_pipe_wall_reaction.order, 0.0);
  EXPECT_NEAR(r.global_pipe_wall_reaction.coefficient, -2 * c / 0.09290304, 1e-12);
  const HydraulicLinkPipe* p1 = byId(net.links_pipes, QStringLiteral("P1"));
  const HydraulicLinkPipe* p2 = byId(net.links_pipes, QStringLiteral("P2"));
  const HydraulicLinkPipe* p3 = byId(net.links_pipes, QStringLiteral("P3"));
  EXPECT_FALSE(p1->override_bulk_reaction);
  EXPECT_TRUE(p2->override_bulk_reaction);
  EXPECT_NEAR(p2->bulk_reaction.coefficient, -0.8 / c, 1e-9);
  EXPECT_TRUE(p3->override_wall_reaction);
  // The pipe's own wall value is in the file's length units, as the global one.
  EXPECT_NEAR(p3->wall_reaction.coefficient, -4 * c / 0.09290304, 1e-12);
  EXPECT_NEAR(p1->wall_reaction.coefficient, r.global_pipe_wall_reaction.coefficient, 1e-12);
  EXPECT_TRUE(net.nodes_tanks[0].override_bulk_reaction);
  EXPECT_NEAR(byId(net.nodes_junctions, QStringLiteral("J1"))->initial_chemical_concentration_mg_per_l, 0.05,
              1e-12);
  const HydraulicNodeQualitySource& source = net.nodes_reservoirs[0].quality_source;
  EXPECT_EQ(source.type, HydraulicNodeQualitySourceType::MassBooster);
  EXPECT_NEAR(source.chemical_mass_flow_mg_per_min, 0.02, 1e-12);
}

TEST_F(InpFiles, AFirstOrderWallOfAUsFileBecomesMetresPerDay) {
  const EpanetResultImport result = import(R"([JUNCTIONS]
J1 0 1
[RESERVOIRS]
R1 100
[PIPES]
P1 R1 J1 100 12 100
P2 R1 J1 100 12 100
[REACTIONS]
Global Wall -1
Wall P2 -2
[OPTIONS]
Units GPM
Quality Chlorine mg/L
[END]
)");
  ASSERT_TRUE(result.status.success) << result.status.message.toStdString();
  EXPECT_NEAR(result.network.options_reaction.global_pipe_wall_reaction.coefficient, -kFoot, 1e-12);
  EXPECT_NEAR(result.network.links_pipes[0].wall_reaction.coefficient, -kFoot, 1e-12);
  EXPECT_NEAR(result.network.links_pipes[1].wall_reaction.coefficient, -2 * kFoot, 1e-12);
}

TEST(InpReactionLines, PipeRangesFollowNumbersOrText) {
  const QStringList pipes = {QStringLiteral("9"),  QStringLiteral("10"),  QStringLiteral("15A"),
                             QStringLiteral("20"), QStringLiteral("100"), QStringLiteral("P1"),
                             QStringLiteral("P2"), QStringLiteral("P3"),  QStringLiteral("P10"),
                             QStringLiteral("p2")};
  const struct {
    QStringList words;
    QSet<QString> expected;
  } cases[] = {
      {{"BULK", "10", "20", "-1"}, {"10", "15A", "20"}},
      {{"BULK", "P1", "P3", "-1"}, {"P1", "P2", "P3", "P10"}},
      {{"BULK", "P2", "-1"}, {"P2"}},
      {{"BULK", "X", "-1"}, {}},
  };
  for (const auto& c : cases) {
    QSet<QString> ids;
    collectPipeReactionOverrideIds(pipes, c.words, ids);
    EXPECT_EQ(ids, c.expected) << c.words.join(QLatin1Char(' ')).toStdString();
  }
}

TEST_F(InpFiles, ReportDirectivesBecomeReportOptions) {
  const EpanetResultImport result = import(unitNetwork("GPM", "PSI").replace("[END]", R"([REPORT]
PAGESIZE 55.9
STATUS FULL
SUMMARY NO
ENERGY YES
NODES J1 J2 J1
LINKS ALL
FLOW ABOVE 100
ELEVATION YES
PRESSURE PRECISION 2.5
STATE BELOW 1
SETTING ABOVE 10
SETTING ABOVE 10
FILE out.rpt
[END]
)"));
  ASSERT_TRUE(result.status.success) << result.status.message.toStdString();
  const HydraulicSimulationReportOptions& o = result.network.options_report;
  EXPECT_EQ(o.page_size, 55);
  EXPECT_EQ(o.status, HydraulicSimulationReportStatus::Full);
  EXPECT_FALSE(o.summary);
  EXPECT_TRUE(o.energy);
  EXPECT_EQ(o.selection_nodes.mode, HydraulicSimulationReportSelectionMode::Listed);
  EXPECT_EQ(o.selection_nodes.uuids.size(), 2);
  EXPECT_EQ(o.selection_links.mode, HydraulicSimulationReportSelectionMode::All);
  EXPECT_NEAR(*o.fields_link.flow.above_m3_per_h, 22.712470704, 1e-6);
  EXPECT_TRUE(o.fields_node.elevation.enabled);
  EXPECT_EQ(o.fields_node.pressure.precision, 3);
  EXPECT_FALSE(o.fields_node.quality.enabled);  // the file runs no quality analysis
  EXPECT_EQ(o.backend_commands,
            QStringList({QStringLiteral("STATE BELOW 1"), QStringLiteral("FILE out.rpt")}));
  QStringList warnings;
  for (const auto& d : result.diagnostics) {
    if (d.entity_type == E::EntityType::Report) {
      warnings.append(d.message);
    }
  }
  // The SETTING limit of a GPM file cannot be converted: one warning for its two lines.
  EXPECT_EQ(warnings.size(), 1) << warnings.join(QLatin1Char('\n')).toStdString();
  EXPECT_FALSE(result.complete);
}

TEST_F(InpFiles, UnknownReportNamesWarnOncePerLine) {
  // The toolkit refuses a file that reports unknown names; the source-text reader meets them when
  // it reads [REPORT] against a project that lacks them. Each line warns once.
  QByteArray report = "[REPORT]\n";
  constexpr int kLines = 3000;
  for (int line = 0; line < kLines; ++line) {
    report += "NODES";
    for (int name = 0; name < 20; ++name) {
      report += " X" + QByteArray::number(line) + '_' + QByteArray::number(name);
    }
    report += '\n';
  }
  EpanetProject project;
  ASSERT_TRUE(project.create().success);
  EpanetResultImport result;
  const HydraulicSimulationStatus status =
      importEpanetInpReport(project, InpSourceText{report, {}}, result, EpanetInpSourceUnits{});
  ASSERT_TRUE(status.success) << status.message.toStdString();
  const HydraulicSimulationReportSelection& nodes = result.network.options_report.selection_nodes;
  EXPECT_EQ(nodes.mode, HydraulicSimulationReportSelectionMode::Listed);
  EXPECT_TRUE(nodes.uuids.isEmpty());
  int warnings = 0;
  for (const auto& d : result.diagnostics) {
    if (d.entity_type == E::EntityType::Report) {
      ++warnings;
      EXPECT_EQ(d.message,
                QStringLiteral("A selected EPANET report node could not be resolved and was skipped."));
    }
  }
  EXPECT_EQ(warnings, kLines);
  EXPECT_FALSE(result.complete);
}

TEST_F(InpFiles, OutOfRangeValuesFailInsteadOfOverflowing) {
  const struct {
    const char* replace;
    const char* with;
  } cases[] = {{"[END]", "[REPORT]\nPAGESIZE 1e12\n[END]"},
               {"[END]", "[REPORT]\nPRESSURE PRECISION 1e12\n[END]"}};
  for (const auto& c : cases) {
    const EpanetResultImport result = import(unitNetwork("LPS", "METERS").replace(c.replace, c.with));
    EXPECT_FALSE(result.status.success) << c.with;
  }
}

class SharedInput : public InpFiles {};

// What the toolkit refuses fails with its code and text; bad_times.inp is accepted by the toolkit's
// reader (as by the reference engine's) and imports as what it read. A file without nodes (empty,
// of NUL bytes, of options only) is refused as the reference refuses such a network.
TEST_F(SharedInput, BadInputFailsWithTheToolkitsCodeAndLeavesTheFileAlone) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  QList<std::pair<QString, bool>> cases;  // path, refused
  for (const char* name : {"bad_syntax.inp", "bad_values.inp"}) {
    cases.append({QString::fromStdString(test::sharedNetwork(name).string()), true});
  }
  cases.append({QString::fromStdString(test::sharedNetwork("bad_times.inp").string()), false});
  QFile net1(QString::fromStdString(test::sharedNetwork("Net1.inp").string()));
  ASSERT_TRUE(net1.open(QIODevice::ReadOnly));
  const QByteArray whole = net1.readAll();
  cases.append({write(QStringLiteral("empty.inp"), QByteArray()), true});
  cases.append({write(QStringLiteral("zeros.inp"), QByteArray(1 << 16, '\0')), true});
  cases.append({write(QStringLiteral("options.inp"), "[OPTIONS]\nUNITS LPS\n[END]\n"), true});
  // Cut in the middle of the tank's line (one cut in a pipe's line after its nodes, or before, the
  // reference reads, and so does the toolkit).
  cases.append({write(QStringLiteral("truncated.inp"),
                      whole.left(whole.indexOf("[TANKS]")) + "[TANKS]\n 2  850  120  100"),
                true});
  QByteArray binary = "[JUNCTIONS]\n";
  for (int i = 0; i < 4096; ++i) {
    binary.append(static_cast<char>((i * 7919) % 256));
  }
  cases.append({write(QStringLiteral("binary.inp"), binary), true});
  for (const auto& [path, refused] : cases) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray before = QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256);
    file.close();
    const EpanetResultImport result = EpanetRunner().importInp(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256), before)
        << path.toStdString();
    if (!refused) {
      EXPECT_TRUE(result.status.success) << path.toStdString() << ": " << result.status.message.toStdString();
      continue;
    }
    EXPECT_FALSE(result.status.success) << path.toStdString();
    EXPECT_FALSE(result.complete);
    EXPECT_EQ(result.status.stage, E::Stage::OpenInput);
    EXPECT_GE(result.status.backend_code, 100) << path.toStdString();
    EXPECT_FALSE(result.status.backend_message.isEmpty()) << path.toStdString();
    ASSERT_FALSE(result.diagnostics.isEmpty());
    EXPECT_EQ(result.diagnostics.last().message, result.status.message);
    EXPECT_EQ(result.network.name, QFileInfo(path).completeBaseName());
    EXPECT_TRUE(result.network.nodes_junctions.isEmpty());
  }
}

TEST_F(SharedInput, TextsComeThroughUnchangedAlsoFromANonAsciiPath) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  QFile latin1(QString::fromStdString(test::sharedNetwork("latin1.inp").string()));
  ASSERT_TRUE(latin1.open(QIODevice::ReadOnly));
  const QString path = write(QStringLiteral("Wasserwerk Überlingen ß.inp"), latin1.readAll());
  const EpanetResultImport result = importEpanetInp(path);
  ASSERT_TRUE(result.status.success) << result.status.message.toStdString() << result.status.backend_code
                                     << result.status.backend_message.toStdString();
  EXPECT_EQ(result.network.name, QStringLiteral("Wasserwerk Überlingen ß"));
  EXPECT_FALSE(result.network.nodes_junctions.isEmpty());

  const QByteArray title = "Zürich – Straße 北京";
  const EpanetResultImport utf8 =
      import(QByteArray("[TITLE]\n") + title + "\n" + unitNetwork("LPS", "METERS"),
             QStringLiteral("district.old.inp"));
  ASSERT_TRUE(utf8.status.success) << utf8.status.message.toStdString() << " " << utf8.status.backend_code
                                   << " " << utf8.status.backend_message.toStdString();
  EXPECT_EQ(utf8.network.title_line_1, QString::fromUtf8(title));
  EXPECT_EQ(utf8.network.name, QStringLiteral("district.old"));
}

}  // namespace
}  // namespace velto::simulation
