// Reference and value validation: a valid network, then one mutation per rule with the exact
// paths and messages it must produce, the order of a multi-fault report and the collected
// references and dependencies.

#include "support/valid_network.h"

#include <velto/model/model_validation.h>
#include <velto/model/model_value_validation.h>

#include <gtest/gtest.h>

#include "qt_printers.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <utility>
#include <vector>
#include "test_numbers.h"

namespace velto::model {
namespace {

using namespace velto::test;
using Issues = std::vector<std::pair<QString, QString>>;

using velto::test::kNaN;
// Infinity satisfies a plain `>= 0` or `> 0` comparison, while NaN fails every ordered comparison.
// The cases use both, so a rule that compares bounds without testing finiteness fails at least one
// of them.
const double kInfinity = std::numeric_limits<double>::infinity();

// Reduces a report to path and message pairs in report order. Comparing two such vectors checks
// the number of issues, their order and their exact text in one step, so an extra issue fails a
// case just as a missing one does.
Issues issuesOf(const ModelValidationReport& report) {
  Issues issues;
  for (const ModelValidationIssue& issue : report.issues) {
    issues.emplace_back(issue.path, issue.message);
  }
  return issues;
}

// Puts each issue on its own line for failure output. An empty list becomes "(none)", so a case
// that expected an issue and got none still prints something readable.
std::string describe(const Issues& issues) {
  std::string text;
  for (const auto& [path, message] : issues) {
    text += "\n  " + path.toStdString() + ": " + message.toStdString();
  }
  return text.empty() ? "\n  (none)" : text;
}

// Builds the path of an entity field, for example `junction[<uuid>].elevation_m`, where the UUID
// stands without braces. The field part may hold dots and indexes of its own, such as
// `demands[0].base_demand_m3_per_h`, and is appended unchanged.
QString at(const char* kind, int id, const char* field) {
  return entityPath(kind, id) + QLatin1Char('.') + QString::fromLatin1(field);
}

// Root settings carry no UUID in their path, so the prefix is the fixed word `network`, as in
// `network.timestep_hydraulic_s`.
QString network(const char* field) {
  return QStringLiteral("network.") + QString::fromLatin1(field);
}

// One mutation of the valid network together with the complete list of issues it must raise. An
// empty `expected` states that the change has to be accepted, which pins down what a rule does not
// cover.
struct Case {
  const char* what;
  std::function<void(NetworkHydraulic&)> change;
  Issues expected;
};

// Each case starts from a newly built valid network, so no mutation reaches the next case. The
// whole validator runs even for pure value cases, which also shows that the change raises no
// reference issue on the side. EXPECT rather than ASSERT lets the remaining cases run after a
// mismatch, and the trace names the one that failed.
void runCases(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    NetworkHydraulic n = validNetwork();
    c.change(n);
    const Issues found = issuesOf(validateHydraulicNetwork(n));
    EXPECT_EQ(found, c.expected) << "found:" << describe(found) << "\nexpected:" << describe(c.expected);
  }
}

// These texts are compared character for character with the validator's messages, so rewording a
// message there means changing it here too. A value that is NaN or infinite gets the message of
// its field's own rule: a field that must be positive reports kPositive for NaN, not kFinite.
const QString kFinite = QStringLiteral("must be a finite number");
const QString kPositive = QStringLiteral("must be a finite number > 0");
const QString kAtLeastZero = QStringLiteral("must be a finite number >= 0");
const QString kPercent = QStringLiteral("must be between 0 and 100");
const QString kFraction = QStringLiteral("must be between 0 and 1");
const QString kLongitude = QStringLiteral("must be between -180 and 180");
const QString kLatitude = QStringLiteral("must be between -90 and 90");
// The upper bound is exclusive here and inclusive in the premise message below. 86400 is therefore
// rejected as a start time or a simple control's trigger, while a rule premise may name 24:00 and
// the test needs 90000 to break that rule.
const QString kTimeOfDay = QStringLiteral("must be a time of day below 86400 s");
const QString kPremiseTimeOfDay = QStringLiteral("must be a time of day of at most 86400 s (24:00)");
const QString kPrecision = QStringLiteral("must be an integer between 0 and 15");
const QString kCurrency = QStringLiteral("must be empty or three letters A-Z");
// Differs from kPercent at the lower end: 0 is rejected for a pump's constant efficiency and for
// the global one, whereas the points of an efficiency curve follow the 0 to 100 rule.
const QString kEfficiency = QStringLiteral("must be greater than 0 and at most 100");
const QString kIncreasing = QStringLiteral("curve x values must strictly increase");
// One message serves both a UUID that nothing holds and a UUID held by a record of the wrong type.
// `%1` takes the target UUID in braces, unlike the UUID inside a path.
const QString kDangling = QStringLiteral("Dangling or wrong-type reference to %1");

// The baseline for all mutation cases: they list every issue they expect, so a single issue in the
// unchanged network would break each of them. It covers the full validation, the value rules alone
// and the variant that also returns dependencies, and requires an empty summary when there is
// nothing to report.
TEST(ModelValidation, ValidNetworkHasNoIssues) {
  const NetworkHydraulic n = validNetwork();
  const ModelValidationReport report = validateHydraulicNetwork(n);
  EXPECT_TRUE(report.issues.isEmpty()) << describe(issuesOf(report));
  EXPECT_TRUE(report.summary().isEmpty());
  EXPECT_TRUE(validateHydraulicValues(n).issues.isEmpty());
  EXPECT_TRUE(validateHydraulicNetworkWithDependencies(n).report.issues.isEmpty());
}

// Expected issues stand in the order in which the validator visits the fields, which need not be
// the order of the assignments in the lambda. Where a case spoils several fields, each must be
// reported, so a rule that stopped at the first fault of a record would fail here.
TEST(ValueValidation, EntityRules) {
  const QString j1 = entityPath("junction", kJunction1);
  runCases({
      {"junction elevation NaN",
       [](auto& n) { n.nodes_junctions[0].elevation_m = kNaN; },
       {{at("junction", kJunction1, "elevation_m"), kFinite}}},
      {"junction longitude above 180",
       [](auto& n) { n.nodes_junctions[0].coordinate_wgs84.longitude_deg = 180.000001; },
       {{at("junction", kJunction1, "coordinate_wgs84.longitude_deg"), kLongitude}}},
      {"junction latitude below -90",
       [](auto& n) { n.nodes_junctions[1].coordinate_wgs84.latitude_deg = -90.5; },
       {{at("junction", kJunction2, "coordinate_wgs84.latitude_deg"), kLatitude}}},
      {"junction altitude infinite",
       [](auto& n) { n.nodes_junctions[0].coordinate_wgs84.altitude_m = kInfinity; },
       {{at("junction", kJunction1, "coordinate_wgs84.altitude_m"), kFinite}}},
      {"junction demand infinite",
       [](auto& n) { n.nodes_junctions[0].demands[0].base_demand_m3_per_h = kInfinity; },
       {{at("junction", kJunction1, "demands[0].base_demand_m3_per_h"), kFinite}}},
      {"emitter coefficient negative",
       [](auto& n) { n.nodes_junctions[0].emitter.coefficient = -1.0; },
       {{at("junction", kJunction1, "emitter.coefficient"), kAtLeastZero}}},
      {"emitter exponent 0",
       [](auto& n) { n.nodes_junctions[0].emitter.pressure_exponent = 0.0; },
       {{at("junction", kJunction1, "emitter.pressure_exponent"), kPositive}}},
      {"initial concentration below 0",
       [](auto& n) { n.nodes_junctions[0].initial_chemical_concentration_mg_per_l = -0.001; },
       {{at("junction", kJunction1, "initial_chemical_concentration_mg_per_l"), kAtLeastZero}}},
      {"initial age infinite",
       [](auto& n) { n.nodes_junctions[0].initial_water_age_h = kInfinity; },
       {{at("junction", kJunction1, "initial_water_age_h"), kAtLeastZero}}},
      {"quality source mass flow negative",
       [](auto& n) { n.nodes_reservoirs[0].quality_source.chemical_mass_flow_mg_per_min = -1.0; },
       {{at("reservoir", kReservoir, "quality_source.chemical_mass_flow_mg_per_min"), kAtLeastZero}}},
      {"reservoir head offset NaN",
       [](auto& n) { n.nodes_reservoirs[0].hydraulic_head_offset_m = kNaN; },
       {{at("reservoir", kReservoir, "hydraulic_head_offset_m"), kFinite}}},
      {"tank levels out of order",
       [](auto& n) {
         // Each level is acceptable by itself, so the order rule alone speaks: 2.0 <= 1.0 is
         // false. The issue is attached to the initial level whichever neighbour is at fault, as
         // the later case with a maximum of 1.5 shows. With a NaN initial level the order rule
         // stays silent and the number rule reports once.
         n.nodes_tanks[0].water_level_minimum_m = 2.0;
         n.nodes_tanks[0].water_level_initial_m = 1.0;
         n.nodes_tanks[0].water_level_maximum_m = 3.0;
       },
       {{at("tank", kTank, "water_level_initial_m"),
         QStringLiteral("tank levels must satisfy minimum <= initial <= maximum")}}},
      {"tank initial level NaN: no order issue",
       [](auto& n) { n.nodes_tanks[0].water_level_initial_m = kNaN; },
       {{at("tank", kTank, "water_level_initial_m"), kAtLeastZero}}},
      {"tank maximum below initial",
       [](auto& n) { n.nodes_tanks[0].water_level_maximum_m = 1.5; },
       {{at("tank", kTank, "water_level_initial_m"),
         QStringLiteral("tank levels must satisfy minimum <= initial <= maximum")}}},
      {"tank diameter negative",
       [](auto& n) { n.nodes_tanks[0].diameter_m = -1.0; },
       {{at("tank", kTank, "diameter_m"), kAtLeastZero}}},
      {"tank minimum volume negative",
       [](auto& n) { n.nodes_tanks[0].minimum_volume_m3 = -1.0; },
       {{at("tank", kTank, "minimum_volume_m3"), kAtLeastZero}}},
      {"tank mixing fraction 1.5",
       [](auto& n) { n.nodes_tanks[0].mixing_fraction = 1.5; },
       {{at("tank", kTank, "mixing_fraction"), kFraction}}},
      {"tank bulk order infinite",
       [](auto& n) { n.nodes_tanks[0].bulk_reaction.order = kInfinity; },
       {{at("tank", kTank, "bulk_reaction.order"), kFinite}}},
      {"pipe diameter 0",
       [](auto& n) { n.links_pipes[0].diameter_mm = 0.0; },
       {{at("pipe", kPipe1, "diameter_mm"), kPositive}}},
      {"pipe third vertex latitude 91",
       [](auto& n) { n.links_pipes[0].vertices[2].coordinate_wgs84.latitude_deg = 91; },
       {{at("pipe", kPipe1, "vertices[2].coordinate_wgs84.latitude_deg"), kLatitude}}},
      {"pipe measured length 0",
       [](auto& n) { n.links_pipes[1].length_measured_m = 0.0; },
       {{at("pipe", kPipe2, "length_measured_m"), kPositive}}},
      {"pipe calculated length negative",
       [](auto& n) { n.links_pipes[0].length_calculated_m = -1.0; },
       {{at("pipe", kPipe1, "length_calculated_m"), kAtLeastZero}}},
      {"pipe roughness values",
       [](auto& n) {
         // The three roughness fields have different lower bounds. Zero is already wrong for
         // Hazen-Williams and for Chezy-Manning, but allowed for Darcy-Weisbach, so that one needs
         // -0.1 to fail.
         n.links_pipes[0].roughness_hazen_williams = 0.0;
         n.links_pipes[0].roughness_darcy_weisbach_mm = -0.1;
         n.links_pipes[0].roughness_chezy_manning = kNaN;
       },
       {{at("pipe", kPipe1, "roughness_hazen_williams"), kPositive},
        {at("pipe", kPipe1, "roughness_darcy_weisbach_mm"), kAtLeastZero},
        {at("pipe", kPipe1, "roughness_chezy_manning"), kPositive}}},
      {"pipe wall order 0.5",
       [](auto& n) { n.links_pipes[0].wall_reaction.order = 0.5; },
       {{at("pipe", kPipe1, "wall_reaction.order"), QStringLiteral("wall reaction order must be 0 or 1")}}},
      {"pipe wall order NaN",
       [](auto& n) { n.links_pipes[0].wall_reaction.order = kNaN; },
       {{at("pipe", kPipe1, "wall_reaction.order"), QStringLiteral("wall reaction order must be 0 or 1")}}},
      {"pipe leakage values",
       [](auto& n) {
         // Zero is a legal value for both leakage fields, so only a negative number shows the rule
         // at work. Both issues are expected, in field order.
         n.links_pipes[0].leak_area_mm2_per_100m = -1.0;
         n.links_pipes[0].leak_area_expansion_per_pressure_head_mm2_per_m = -1.0;
       },
       {{at("pipe", kPipe1, "leak_area_mm2_per_100m"), kAtLeastZero},
        {at("pipe", kPipe1, "leak_area_expansion_per_pressure_head_mm2_per_m"), kAtLeastZero}}},
      {"pump efficiency 0",
       [](auto& n) { n.links_pumps[0].constant_efficiency_percent = 0.0; },
       {{at("pump", kPump, "constant_efficiency_percent"), kEfficiency}}},
      {"pump efficiency 100.5",
       [](auto& n) { n.links_pumps[0].constant_efficiency_percent = 100.5; },
       {{at("pump", kPump, "constant_efficiency_percent"), kEfficiency}}},
      {"pump speed and price negative",
       [](auto& n) {
         // Speed ratio and price accept 0, unlike the constant efficiency in the two cases before,
         // which must be above it.
         n.links_pumps[0].initial_speed_ratio = -1.0;
         n.links_pumps[0].energy_price_per_kw_h = -1.0;
       },
       {{at("pump", kPump, "initial_speed_ratio"), kAtLeastZero},
        {at("pump", kPump, "energy_price_per_kw_h"), kAtLeastZero}}},
      {"valve position 101",
       [](auto& n) { n.links_valves[0].setting_position_percent = 101.0; },
       {{at("valve", kValve, "setting_position_percent"), kPercent}}},
      {"valve pressure setting NaN",
       [](auto& n) { n.links_valves[0].setting_pressure_head_m = kNaN; },
       {{at("valve", kValve, "setting_pressure_head_m"), kFinite}}},
      {"demand point demand NaN",
       [](auto& n) { n.demand_points[0].demands[0].base_demand_m3_per_h = kNaN; },
       {{at("demand_point", kDemandPoint, "demands[0].base_demand_m3_per_h"), kFinite}}},
      {"pattern multiplier infinite",
       [](auto& n) { n.patterns_time[0].multipliers[1] = kInfinity; },
       {{at("pattern_time", kPattern, "multipliers[1]"), kFinite}}},
      {"material ages 5 and -1",
       [](auto& n) {
         // The second row breaks two rules with one number. -1 is below 0, reported at the field
         // `age_years`, and -1 does not exceed the 5 before it, reported at the row
         // `roughness_by_age[1]`. The field rule comes first.
         n.pipe_materials[0].roughness_by_age[0].age_years = 5;
         n.pipe_materials[0].roughness_by_age[1].age_years = -1;
       },
       {{at("pipe_material", kMaterial, "roughness_by_age[1].age_years"),
         QStringLiteral("must be an integer >= 0")},
        {at("pipe_material", kMaterial, "roughness_by_age[1]"),
         QStringLiteral("ages must strictly increase")}}},
      {"material row values",
       [](auto& n) {
         // The rows of a material follow the same bounds as a pipe's own roughness fields: above
         // 0, at least 0, above 0. The row index must appear in the path, so the second row is
         // spoiled rather than the first.
         n.pipe_materials[0].roughness_by_age[1].roughness_hazen_williams = 0.0;
         n.pipe_materials[0].roughness_by_age[1].roughness_darcy_weisbach_mm = -1.0;
         n.pipe_materials[0].roughness_by_age[1].roughness_chezy_manning = kInfinity;
       },
       {{at("pipe_material", kMaterial, "roughness_by_age[1].roughness_hazen_williams"), kPositive},
        {at("pipe_material", kMaterial, "roughness_by_age[1].roughness_darcy_weisbach_mm"), kAtLeastZero},
        {at("pipe_material", kMaterial, "roughness_by_age[1].roughness_chezy_manning"), kPositive}}},
      {"generic abscissas 0, 0, 1",
       [](auto& n) {
         // Equal neighbours already break the strict order. The issue names the later point of the
         // pair, index 1, and since 1 > 0 holds for the next pair there is no second issue.
         n.curves_generic[0].points = {{0, 0}, {0, 1}, {1, 2}};
       },
       {{at("curve_generic", kCurveGeneric, "points[1]"), kIncreasing}}},
      {"generic abscissas 0, NaN, 1",
       [](auto& n) {
         // A NaN abscissa has no order, so neither the pair 0, NaN nor the pair NaN, 1 may add an
         // order issue. What remains is the finite-number issue at `points[1].x`.
         n.curves_generic[0].points = {{0, 0}, {kNaN, 1}, {1, 2}};
       },
       {{at("curve_generic", kCurveGeneric, "points[1].x"), kFinite}}},
      {"tank volume decreasing, after the abscissa issue",
       [](auto& n) {
         // The point {1, 5} repeats the level 1 and drops the volume from 10 to 5. Both faults
         // carry the same path, `points[1]`, so the message and the fixed order, abscissa first,
         // are all that tells them apart.
         n.curves_tank_volume[0].points = {{1, 10}, {1, 5}};
       },
       {{at("curve_tank_volume", kCurveTankVolume, "points[1]"), kIncreasing},
        {at("curve_tank_volume", kCurveTankVolume, "points[1]"),
         QStringLiteral("tank volume must not decrease with level")}}},
      {"pump head negative",
       [](auto& n) { n.curves_pump_head[0].points[0].head_gain_m = -1.0; },
       {{at("curve_pump_head", kCurvePumpHead, "points[0].head_gain_m"), kAtLeastZero}}},
      {"pump efficiency point 101",
       [](auto& n) { n.curves_pump_efficiency[0].points[1].efficiency_percent = 101.0; },
       {{at("curve_pump_efficiency", kCurvePumpEfficiency, "points[1].efficiency_percent"), kPercent}}},
      {"valve headloss flow negative",
       [](auto& n) { n.curves_valve_headloss[0].points[0].flow_m3_per_h = -1.0; },
       {{at("curve_valve_headloss", kCurveValveHeadloss, "points[0].flow_m3_per_h"), kAtLeastZero}}},
      {"valve characteristic flow -1",
       [](auto& n) { n.curves_valve_characteristic[0].points[0].relative_flow_percent = -1.0; },
       {{at("curve_valve_characteristic", kCurveValveCharacteristic, "points[0].relative_flow_percent"),
         kPercent}}},
      {"simple control at 86400 s",
       [](auto& n) { n.controls_simple[0].trigger_time_of_day_s = 86400; },
       {{at("control_simple", kControlSimple, "trigger_time_of_day_s"), kTimeOfDay}}},
      {"simple control setting and thresholds",
       [](auto& n) {
         // The position is assigned before the flow but reported after it, because the report
         // follows the validator's field order.
         n.controls_simple[0].setting.valve_position_percent = 120.0;
         n.controls_simple[0].setting.valve_flow_m3_per_h = -1.0;
         n.controls_simple[0].trigger_water_level_m = -1.0;
       },
       {{at("control_simple", kControlSimple, "setting.valve_flow_m3_per_h"), kAtLeastZero},
        {at("control_simple", kControlSimple, "setting.valve_position_percent"), kPercent},
        {at("control_simple", kControlSimple, "trigger_water_level_m"), kAtLeastZero}}},
      {"rule premises, actions and priority",
       [](auto& n) {
         // The premises differ in kind: a water level, a time of day and a link setting. Each is
         // spoiled in the field that suits its kind, and the index in the path shows which one is
         // meant. 90000 exceeds the premise limit of 86400. The rule's own priority is reported
         // after its premises and actions.
         HydraulicControlRule& rule = n.controls_rules[0];
         rule.premises[0].water_level_m = -1.0;
         rule.premises[1].time_of_day_s = 90000;
         rule.premises[2].link_setting.valve_loss_coefficient = -1.0;
         rule.actions_else[0].setting.pump_speed_ratio = -1.0;
         rule.priority = kNaN;
       },
       {{at("control_rule", kControlRule, "premises[0].water_level_m"), kAtLeastZero},
        {at("control_rule", kControlRule, "premises[1].time_of_day_s"), kPremiseTimeOfDay},
        {at("control_rule", kControlRule, "premises[2].link_setting.valve_loss_coefficient"), kAtLeastZero},
        {at("control_rule", kControlRule, "actions_else[0].setting.pump_speed_ratio"), kAtLeastZero},
        {at("control_rule", kControlRule, "priority"), kFinite}}},
      {"map label longitude 200",
       [](auto& n) { n.map_labels[0].coordinate_wgs84.longitude_deg = 200.0; },
       {{at("map_label", kMapLabel, "coordinate_wgs84.longitude_deg"), kLongitude}}},
  });
}

// Covers values held by the network itself rather than by an entity, so the paths start with
// `network.` and show the way through the nested option structures.
TEST(ValueValidation, NetworkRootRules) {
  runCases({
      {"hydraulic time step 0",
       [](auto& n) { n.timestep_hydraulic_s = 0; },
       {{network("timestep_hydraulic_s"), QStringLiteral("must be greater than 0 s")}}},
      {"every time step 0",
       [](auto& n) {
         // The chained assignment sets four steps to 0 and leaves the hydraulic step valid, since
         // the case above handles it. Four separate issues are expected, in the order quality,
         // pattern, report, rule.
         n.timestep_quality_s = n.timestep_pattern_s = n.timestep_report_s = n.timestep_rule_s = 0;
       },
       {{network("timestep_quality_s"), QStringLiteral("must be greater than 0 s")},
        {network("timestep_pattern_s"), QStringLiteral("must be greater than 0 s")},
        {network("timestep_report_s"), QStringLiteral("must be greater than 0 s")},
        {network("timestep_rule_s"), QStringLiteral("must be greater than 0 s")}}},
      {"start at 86400 s",
       [](auto& n) { n.start_time_of_day_s = 86400; },
       {{network("start_time_of_day_s"), kTimeOfDay}}},
      {"minimum pressure above required",
       [](auto& n) {
         // Both heads are valid numbers, but 10 lies below 20. The issue belongs to the required
         // head even though raising the minimum alone could cause it. The next case sets the
         // required head to -1 and expects two issues at that one path: the value's own range
         // first, then the comparison with the minimum.
         n.options_hydraulic.minimum_pressure_head_m = 20.0;
         n.options_hydraulic.required_pressure_head_m = 10.0;
       },
       {{network("options_hydraulic.required_pressure_head_m"),
         QStringLiteral("must not be below minimum_pressure_head_m")}}},
      {"required pressure negative",
       [](auto& n) { n.options_hydraulic.required_pressure_head_m = -1.0; },
       {{network("options_hydraulic.required_pressure_head_m"), kAtLeastZero},
        {network("options_hydraulic.required_pressure_head_m"),
         QStringLiteral("must not be below minimum_pressure_head_m")}}},
      {"solver counts",
       [](auto& n) {
         // Each count is set to the nearest integer its rule rejects. Trials and check frequency
         // must be at least 1, so 0 fails; the extra trials and the maximum check may be 0, so
         // they need -1.
         n.options_hydraulic.maximum_trials = 0;
         n.options_hydraulic.unbalanced_extra_trials = -1;
         n.options_hydraulic.check_frequency = 0;
         n.options_hydraulic.maximum_check = -1;
       },
       {{network("options_hydraulic.maximum_trials"), QStringLiteral("must be an integer >= 1")},
        {network("options_hydraulic.unbalanced_extra_trials"), QStringLiteral("must be an integer >= 0")},
        {network("options_hydraulic.check_frequency"), QStringLiteral("must be an integer >= 1")},
        {network("options_hydraulic.maximum_check"), QStringLiteral("must be an integer >= 0")}}},
      {"solver numbers",
       [](auto& n) {
         // The exponent, the accuracy and the viscosity exclude 0, while the damping limit and the
         // demand multiplier allow it. That is why two of the fields are set to 0.0 and two to
         // -1.0.
         n.options_hydraulic.pressure_exponent = 0.0;
         n.options_hydraulic.accuracy = kNaN;
         n.options_hydraulic.damping_limit = -1.0;
         n.options_hydraulic.demand_multiplier = -1.0;
         n.options_hydraulic.relative_viscosity = 0.0;
       },
       {{network("options_hydraulic.pressure_exponent"), kPositive},
        {network("options_hydraulic.accuracy"), kPositive},
        {network("options_hydraulic.damping_limit"), kAtLeastZero},
        {network("options_hydraulic.demand_multiplier"), kAtLeastZero},
        {network("options_hydraulic.relative_viscosity"), kPositive}}},
      {"global wall order 2 and limiting concentration",
       [](auto& n) {
         // The global wall order obeys the same 0 or 1 rule as a pipe's own, which is tried with
         // 0.5 and NaN among the entity cases. Here a whole number outside the pair is used.
         n.options_reaction.global_pipe_wall_reaction.order = 2.0;
         n.options_reaction.limiting_concentration_mg_per_l = -1.0;
       },
       {{network("options_reaction.global_pipe_wall_reaction.order"),
         QStringLiteral("wall reaction order must be 0 or 1")},
        {network("options_reaction.limiting_concentration_mg_per_l"), kAtLeastZero}}},
      {"currency lower case",
       [](auto& n) { n.options_energy.currency_iso4217 = QStringLiteral("eur"); },
       {{network("options_energy.currency_iso4217"), kCurrency}}},
      {"currency four letters",
       [](auto& n) { n.options_energy.currency_iso4217 = QStringLiteral("EURO"); },
       {{network("options_energy.currency_iso4217"), kCurrency}}},
      {"currency with a digit",
       [](auto& n) { n.options_energy.currency_iso4217 = QStringLiteral("E1R"); },
       {{network("options_energy.currency_iso4217"), kCurrency}}},
      {"currency outside A-Z",
       [](auto& n) { n.options_energy.currency_iso4217 = QStringLiteral("ÄUR"); },
       {{network("options_energy.currency_iso4217"), kCurrency}}},
      {"empty currency passes", [](auto& n) { n.options_energy.currency_iso4217 = QString(); }, {}},
      {"global efficiency 0",
       [](auto& n) { n.options_energy.global_pump_efficiency_percent = 0.0; },
       {{network("options_energy.global_pump_efficiency_percent"), kEfficiency}}},
      {"report page size and precisions",
       [](auto& n) {
         // -1 and 16 are the integers just outside the permitted 0 to 15. The friction field is
         // switched off and still reported for its 99, so disabling a report field does not exempt
         // its precision. A page size of 0 would pass.
         n.options_report.page_size = -1;
         n.options_report.fields_node.quality.precision = -1;
         n.options_report.fields_link.velocity.precision = 16;
         n.options_report.fields_link.friction.enabled = false;
         n.options_report.fields_link.friction.precision = 99;
       },
       {{network("options_report.page_size"), QStringLiteral("must be an integer >= 0")},
        {network("options_report.fields_node.quality.precision"), kPrecision},
        {network("options_report.fields_link.velocity.precision"), kPrecision},
        {network("options_report.fields_link.friction.precision"), kPrecision}}},
      {"report thresholds",
       [](auto& n) {
         n.options_report.fields_node.pressure.below_m = kInfinity;
         n.options_report.fields_link.diameter.above_mm = kNaN;
       },
       {{network("options_report.fields_node.pressure.below_m"), kFinite},
        {network("options_report.fields_link.diameter.above_mm"), kFinite}}},
      {"multi-species options",
       [](auto& n) {
         n.multi_species.options.maximum_segments = 0;
         n.multi_species.options.default_absolute_tolerance = 0.0;
       },
       {{network("multi_species.options.maximum_segments"), QStringLiteral("must be an integer >= 1")},
        {network("multi_species.options.default_absolute_tolerance"), kPositive}}},
      {"multi-species lists",
       [](auto& n) {
         // Value issues in the multi-species lists use the prefix `network.multi_species.` and
         // give the index of the list entry. Reference issues in the same lists use the prefix
         // `msx.` and no index, as the reference cases show.
         n.multi_species.species[0].relative_tolerance = -1.0;
         n.multi_species.constants[0].value = kNaN;
         n.multi_species.patterns[0].multipliers[1] = kInfinity;
         n.multi_species.sources[0].value = -1.0;
       },
       {{network("multi_species.species[0].relative_tolerance"), kAtLeastZero},
        {network("multi_species.constants[0].value"), kFinite},
        {network("multi_species.patterns[0].multipliers[1]"), kFinite},
        {network("multi_species.sources[0].value"), kAtLeastZero}}},
      {"backdrop offsets and corner",
       [](auto& n) {
         // The offsets have twice the range of the coordinates, because the difference of two
         // longitudes within -180 to 180 can reach 360 and that of two latitudes can reach 180.
         // Hence -361 and 200 fail as offsets, while the corner's latitude of 95 already exceeds
         // its limit of 90.
         n.map_backdrop.lower_left_wgs84.latitude_deg = 95.0;
         n.map_backdrop.offset_longitude_deg = -361.0;
         n.map_backdrop.offset_latitude_deg = 200.0;
       },
       {{network("map_backdrop.lower_left_wgs84.latitude_deg"), kLatitude},
        {network("map_backdrop.offset_longitude_deg"), QStringLiteral("must be between -360 and 360")},
        {network("map_backdrop.offset_latitude_deg"), QStringLiteral("must be between -180 and 180")}}},
  });
}

// Reference paths name a field inside a list without an index, for example `demands.pattern_uuid`,
// and duplicate or null UUIDs are reported under the name of the collection. The cases with an
// empty list mark the limits of the rules and matter as much as the failing ones.
TEST(ReferenceValidation, ReferenceRules) {
  runCases({
      {"nil network uuid",
       [](auto& n) { n.uuid = QUuid(); },
       {{QStringLiteral("network.uuid"), QStringLiteral("Network UUID is required")}}},
      {"two junctions with one uuid",
       [](auto& n) { n.nodes_junctions.append(n.nodes_junctions[0]); },
       {{QStringLiteral("nodes_junctions"), QStringLiteral("Duplicate UUID: %1").arg(braced(kJunction1))}}},
      {"a tank with a junction's uuid",
       [](auto& n) {
         // Junctions and tanks share one set of node UUIDs, so a tank may not take a junction's.
         // The repeat is reported at the collection that comes later in the walk, `nodes_tanks`.
         // The copy lands at index 1 because the valid network holds one tank.
         n.nodes_tanks.append(n.nodes_tanks[0]);
         n.nodes_tanks[1].uuid = fixedUuid(kJunction2);
       },
       {{QStringLiteral("nodes_tanks"), QStringLiteral("Duplicate UUID: %1").arg(braced(kJunction2))}}},
      {"a pump with a pipe's uuid is no issue",
       [](auto& n) {
         // Links differ from nodes here: a pump and a pipe may carry the same UUID, since each
         // link collection is checked for repeats by itself. A UUID alone therefore does not
         // identify a link, which the random test further down has to allow for.
         n.links_pumps.append(n.links_pumps[0]);
         n.links_pumps[1].uuid = fixedUuid(kPipe1);
       },
       {}},
      {"a null junction uuid",
       [](auto& n) {
         // The null UUID goes to an appended copy, so the original junctions remain and no
         // reference to them breaks. Index 2 is that copy because the valid network holds two
         // junctions.
         n.nodes_junctions.append(n.nodes_junctions[0]);
         n.nodes_junctions[2].uuid = QUuid();
       },
       {{QStringLiteral("nodes_junctions"), QStringLiteral("Entity UUID must not be null")}}},
      {"a null curve uuid",
       [](auto& n) { n.curves_generic[0].uuid = QUuid(); },
       {{QStringLiteral("curves_generic"), QStringLiteral("Entity UUID must not be null")}}},
      {"pipe from a pattern",
       [](auto& n) { n.links_pipes[1].node_uuid_from = fixedUuid(kPattern); },
       {{at("pipe", kPipe2, "node_uuid_from"), kDangling.arg(braced(kPattern))}}},
      {"nil material is no issue", [](auto& n) { n.links_pipes[0].material_uuid = QUuid(); }, {}},
      {"every reference of nodes and links dangling",
       [](auto& n) {
         // The curves show that a reference must hit the right collection, not just an existing
         // record. The head curve gets an efficiency curve and the efficiency curve a head curve,
         // and both count as dangling although their targets exist. The remaining fields point at
         // a UUID that belongs to nothing. The expected order is junctions, reservoirs, tanks,
         // pipes, pumps, valves.
         const QUuid unknown = fixedUuid(kUnknown);
         n.nodes_junctions[0].demands[0].pattern_uuid = unknown;
         n.nodes_junctions[0].quality_source.pattern_uuid = unknown;
         n.nodes_reservoirs[0].head_pattern_uuid = unknown;
         n.nodes_tanks[0].volume_curve_uuid = fixedUuid(kCurveGeneric);
         n.links_pipes[1].material_uuid = unknown;
         n.links_pumps[0].head_curve_uuid = fixedUuid(kCurvePumpEfficiency);
         n.links_pumps[0].efficiency_curve_uuid = fixedUuid(kCurvePumpHead);
         n.links_pumps[0].price_pattern_uuid = unknown;
         n.links_valves[0].node_uuid_to = unknown;
         n.links_valves[0].characteristic_curve_uuid = fixedUuid(kCurveValveHeadloss);
       },
       {{at("junction", kJunction1, "demands.pattern_uuid"), kDangling.arg(braced(kUnknown))},
        {at("junction", kJunction1, "quality_source.pattern_uuid"), kDangling.arg(braced(kUnknown))},
        {at("reservoir", kReservoir, "head_pattern_uuid"), kDangling.arg(braced(kUnknown))},
        {at("tank", kTank, "volume_curve_uuid"), kDangling.arg(braced(kCurveGeneric))},
        {at("pipe", kPipe2, "material_uuid"), kDangling.arg(braced(kUnknown))},
        {at("pump", kPump, "head_curve_uuid"), kDangling.arg(braced(kCurvePumpEfficiency))},
        {at("pump", kPump, "efficiency_curve_uuid"), kDangling.arg(braced(kCurvePumpHead))},
        {at("pump", kPump, "price_pattern_uuid"), kDangling.arg(braced(kUnknown))},
        {at("valve", kValve, "node_uuid_to"), kDangling.arg(braced(kUnknown))},
        {at("valve", kValve, "characteristic_curve_uuid"), kDangling.arg(braced(kCurveValveHeadloss))}}},
      {"a reservoir as attached junction",
       [](auto& n) {
         // The attachment type decides which fields are checked, so it must be set to Junction
         // before the junction reference counts. A reservoir is a node but not a junction, hence
         // the wrong-type message.
         n.demand_points[0].attachment.type = HydraulicDemandPointAttachmentType::Junction;
         n.demand_points[0].attachment.junction_uuid = fixedUuid(kReservoir);
       },
       {{at("demand_point", kDemandPoint, "attachment.junction_uuid"), kDangling.arg(braced(kReservoir))}}},
      {"pipe position above 1: reference rule, then value rule",
       [](auto& n) { n.demand_points[0].attachment.pipe_position = 1.0000001; },
       {{at("demand_point", kDemandPoint, "attachment.pipe_position"),
         QStringLiteral("Pipe position must be finite and between 0 and 1")},
        {at("demand_point", kDemandPoint, "attachment.pipe_position"), kFraction}}},
      {"pipe position NaN",
       [](auto& n) { n.demand_points[0].attachment.pipe_position = kNaN; },
       {{at("demand_point", kDemandPoint, "attachment.pipe_position"),
         QStringLiteral("Pipe position must be finite and between 0 and 1")},
        {at("demand_point", kDemandPoint, "attachment.pipe_position"), kFraction}}},
      {"assigned junction at an end of another pipe",
       [](auto& n) { n.demand_points[0].attachment.pipe_uuid = fixedUuid(kPipe2); },
       {}},
      {"assigned junction J2 is no end of pipe 2",
       [](auto& n) {
         // Junction 2 exists and has the right type, so the reference itself holds. What fails is
         // the geometric rule: the assigned junction must be the start or the end of the attached
         // pipe.
         n.demand_points[0].attachment.pipe_uuid = fixedUuid(kPipe2);
         n.demand_points[0].attachment.pipe_assigned_junction_uuid = fixedUuid(kJunction2);
       },
       {{at("demand_point", kDemandPoint, "attachment.pipe_assigned_junction_uuid"),
         QStringLiteral("Assigned junction must be an endpoint of the attached pipe")}}},
      {"assigned reservoir at an end: only the wrong type",
       [](auto& n) {
         // Pipe 2 starts at the reservoir, so the endpoint rule has nothing to object to and the
         // type rule alone reports. With the case above, this shows that the two rules are judged
         // apart.
         n.demand_points[0].attachment.pipe_uuid = fixedUuid(kPipe2);
         n.demand_points[0].attachment.pipe_assigned_junction_uuid = fixedUuid(kReservoir);
       },
       {{at("demand_point", kDemandPoint, "attachment.pipe_assigned_junction_uuid"),
         kDangling.arg(braced(kReservoir))}}},
      {"a missing pipe: only the dangling pipe",
       [](auto& n) { n.demand_points[0].attachment.pipe_uuid = fixedUuid(kUnknown); },
       {{at("demand_point", kDemandPoint, "attachment.pipe_uuid"), kDangling.arg(braced(kUnknown))}}},
      {"unattached: the attachment is not checked",
       [](auto& n) {
         // Three unknown UUIDs and still no issue: with the type Unattached, none of the
         // attachment's references is looked at.
         n.demand_points[0].attachment.type = HydraulicDemandPointAttachmentType::Unattached;
         n.demand_points[0].attachment.pipe_uuid = fixedUuid(kUnknown);
         n.demand_points[0].attachment.junction_uuid = fixedUuid(kUnknown);
         n.demand_points[0].attachment.pipe_assigned_junction_uuid = fixedUuid(kUnknown);
       },
       {}},
      {"controls and labels",
       [](auto& n) {
         // Five references are changed but four issues expected. The unknown object of the system
         // premise is ignored, because the premise's kind decides whether its object counts and of
         // which type it must be.
         n.controls_simple[0].trigger_node_uuid = fixedUuid(kPump);
         n.controls_rules[0].premises[1].object_uuid = fixedUuid(kUnknown);    // a system premise
         n.controls_rules[0].premises[2].object_uuid = fixedUuid(kJunction1);  // a link premise
         n.controls_rules[0].actions_then[0].link_uuid = fixedUuid(kTank);
         n.map_labels[0].anchor_node_uuid = fixedUuid(kPipe1);
       },
       {{at("control_simple", kControlSimple, "trigger_node_uuid"), kDangling.arg(braced(kPump))},
        {at("control_rule", kControlRule, "premises.object_uuid"), kDangling.arg(braced(kJunction1))},
        {at("control_rule", kControlRule, "actions_then.link_uuid"), kDangling.arg(braced(kTank))},
        {at("map_label", kMapLabel, "anchor_node_uuid"), kDangling.arg(braced(kPipe1))}}},
      {"network options",
       [](auto& n) {
         // The multi-species pattern exists, but not among the network's time patterns, so it
         // cannot serve as the default demand pattern. The null UUID appended last to the link
         // selection is skipped without an issue; a null reference means that nothing is
         // referenced.
         n.options_hydraulic.default_demand_pattern_uuid = fixedUuid(kMsxPattern);
         n.options_report.selection_nodes.uuids.append(fixedUuid(kPipe1));
         n.options_report.selection_links.uuids.append(fixedUuid(kUnknown));
         n.options_report.selection_links.uuids.append(QUuid());
       },
       {{network("options_hydraulic.default_demand_pattern_uuid"), kDangling.arg(braced(kMsxPattern))},
        {network("options_report.selection_nodes.uuids"), kDangling.arg(braced(kPipe1))},
        {network("options_report.selection_links.uuids"), kDangling.arg(braced(kUnknown))}}},
      {"selection mode All ignores stale uuids",
       [](auto& n) {
         // With the mode All the list of UUIDs has no effect, so an entry that names nothing is no
         // fault. In other modes the entries are checked, as in the case above.
         n.options_report.selection_nodes.mode = HydraulicSimulationReportSelectionMode::All;
         n.options_report.selection_nodes.uuids.append(fixedUuid(kUnknown));
       },
       {}},
      {"two species with nil uuids",
       [](auto& n) {
         // Every offending nested record gets its own issue, so two null UUIDs yield two equal
         // entries. The message covers null and duplicate alike and names no UUID.
         n.multi_species.species.append({MultiSpeciesSpecies{}, MultiSpeciesSpecies{}});
       },
       {{QStringLiteral("msx.species"), QStringLiteral("Null or duplicate nested UUID")},
        {QStringLiteral("msx.species"), QStringLiteral("Null or duplicate nested UUID")}}},
      {"multi-species references",
       [](auto& n) {
         // Each reference points at an existing record of the wrong kind. The last line mirrors
         // the default demand pattern above: a multi-species source needs a multi-species pattern
         // and may not use a time pattern of the network.
         n.multi_species.parameters.append(n.multi_species.parameters[0]);
         n.multi_species.parameter_overrides_tanks[0].tank_uuid = fixedUuid(kJunction1);
         n.multi_species.reactions[0].species_uuid = fixedUuid(kParameter);
         n.multi_species.initial_quality_pipes[0].pipe_uuid = fixedUuid(kPump);
         n.multi_species.sources[0].pattern_uuid = fixedUuid(kPattern);
       },
       {{QStringLiteral("msx.parameters"), QStringLiteral("Null or duplicate nested UUID")},
        {QStringLiteral("msx.parameter_overrides_tanks.tank_uuid"), kDangling.arg(braced(kJunction1))},
        {QStringLiteral("msx.reactions.species_uuid"), kDangling.arg(braced(kParameter))},
        {QStringLiteral("msx.initial_quality_pipes.pipe_uuid"), kDangling.arg(braced(kPump))},
        {QStringLiteral("msx.sources.pattern_uuid"), kDangling.arg(braced(kPattern))}}},
  });
}

// Fixes the order of a report with faults from all stages. The network's own UUID and repeated
// UUIDs come first, then references, and after all of these the values: root settings, entities
// and finally the map backdrop. The faults are planted in a different order, so the result cannot
// come from the order of assignment.
TEST(ModelValidation, MultiFaultNetworkListsEveryIssueInWalkOrder) {
  NetworkHydraulic n = validNetwork();
  n.uuid = QUuid();
  n.timestep_hydraulic_s = 0;
  n.nodes_junctions[0].elevation_m = kNaN;
  // Pipe 1 gets a reference fault and a value fault. They end up apart in the report, at positions
  // 2 and 6 counted from 0, because the reference rules finish the whole network before the first
  // value rule runs.
  n.links_pipes[0].material_uuid = fixedUuid(kUnknown);
  n.links_pipes[0].diameter_mm = -1.0;
  // An exact copy of the tank has valid values and references, so the repeated UUID is its single
  // fault.
  n.nodes_tanks.append(n.nodes_tanks[0]);
  n.multi_species.sources[0].species_uuid = fixedUuid(kUnknown);
  n.map_backdrop.offset_longitude_deg = 400.0;
  const ModelValidationReport report = validateHydraulicNetwork(n);
  // The first four entries come from the reference rules and the last four from the value rules.
  // The slice further down starts at `begin() + 4` and depends on this split, so adding a
  // reference fault here means moving that offset.
  const Issues expected = {
      {QStringLiteral("network.uuid"), QStringLiteral("Network UUID is required")},
      {QStringLiteral("nodes_tanks"), QStringLiteral("Duplicate UUID: %1").arg(braced(kTank))},
      {at("pipe", kPipe1, "material_uuid"), kDangling.arg(braced(kUnknown))},
      {QStringLiteral("msx.sources.species_uuid"), kDangling.arg(braced(kUnknown))},
      {network("timestep_hydraulic_s"), QStringLiteral("must be greater than 0 s")},
      {at("junction", kJunction1, "elevation_m"), kFinite},
      {at("pipe", kPipe1, "diameter_mm"), kPositive},
      {network("map_backdrop.offset_longitude_deg"), QStringLiteral("must be between -360 and 360")},
  };
  EXPECT_EQ(issuesOf(report), expected) << describe(issuesOf(report));
  // The summary gives the first issue alone, as path and message joined by a colon, and does not
  // mention the other seven.
  EXPECT_EQ(report.summary(), QStringLiteral("network.uuid: Network UUID is required"));

  // The value issues alone, in the same order.
  const Issues values(expected.begin() + 4, expected.end());
  EXPECT_EQ(issuesOf(validateHydraulicValues(n)), values);
}

// Compares the plain list of references with the dependencies returned by the validation, then
// picks out entries whose source, target or path carries a rule: dangling targets, two references
// to one node, and the source recorded for settings that belong to no entity.
TEST(ReferenceValidation, ReferencesAndDependenciesOfTheWalk) {
  NetworkHydraulic n = validNetwork();
  n.links_pipes[1].node_uuid_to = fixedUuid(kReservoir);  // both ends at one node: two entries
  n.links_pipes[1].material_uuid = fixedUuid(kUnknown);   // dangling, still recorded
  const QList<HydraulicReference> references = hydraulicReferences(n);
  const HydraulicValidationResult result = validateHydraulicNetworkWithDependencies(n);
  // ASSERT stops the test here, because the loop below reads both lists with the same index and
  // would run past the shorter one.
  ASSERT_EQ(references.size(), result.dependencies.size());
  for (qsizetype i = 0; i < references.size(); ++i) {
    EXPECT_EQ(references[i].source_uuid, result.dependencies[i].source_uuid);
    EXPECT_EQ(references[i].target_uuid, result.dependencies[i].target_uuid);
    // Unset reference fields leave no entry, so a reader of the list need not test for null
    // targets.
    EXPECT_FALSE(references[i].target_uuid.isNull());
  }
  // Collecting dependencies must not alter the verdict, which is checked on a network that does
  // have an issue, namely the unknown material.
  EXPECT_EQ(issuesOf(result.report), issuesOf(validateHydraulicNetwork(n)));

  // The first references are junction 1's, in field order.
  ASSERT_GE(references.size(), 2);
  EXPECT_EQ(references[0].source_uuid, fixedUuid(kJunction1));
  EXPECT_EQ(references[0].target_uuid, fixedUuid(kPattern));
  EXPECT_EQ(references[0].path, at("junction", kJunction1, "demands.pattern_uuid"));
  EXPECT_EQ(references[1].path, at("junction", kJunction1, "quality_source.pattern_uuid"));

  // Counts entries that match both path and target. The path already contains the source's UUID,
  // so a match belongs to one field of one record.
  const auto count = [&](const QString& path, int target) {
    return std::count_if(references.begin(), references.end(), [&](const HydraulicReference& r) {
      return r.path == path && r.target_uuid == fixedUuid(target);
    });
  };
  // Pipe 2 already starts at the reservoir and now ends there too. The two fields must yield two
  // entries instead of being merged into one for the same pair of source and target.
  EXPECT_EQ(count(at("pipe", kPipe2, "node_uuid_from"), kReservoir) +
                count(at("pipe", kPipe2, "node_uuid_to"), kReservoir),
            2);
  EXPECT_EQ(count(at("pipe", kPipe2, "material_uuid"), kUnknown), 1);
  EXPECT_EQ(count(QStringLiteral("msx.sources.pattern_uuid"), kMsxPattern), 1);
  const auto networkSource =
      std::find_if(references.begin(), references.end(), [](const HydraulicReference& r) {
        return r.path == QStringLiteral("network.options_hydraulic.default_demand_pattern_uuid");
      });
  ASSERT_NE(networkSource, references.end());
  // A setting of the network has no entity as its owner, so the network's own UUID stands as the
  // source. The multi-species references checked next follow the same convention.
  EXPECT_EQ(networkSource->source_uuid, fixedUuid(kNetwork));
  const auto msxSource = std::find_if(references.begin(), references.end(), [](const HydraulicReference& r) {
    return r.path.startsWith(QStringLiteral("msx."));
  });
  ASSERT_NE(msxSource, references.end());
  EXPECT_EQ(msxSource->source_uuid, fixedUuid(kNetwork));

  // A network with empty collections yields only its own settings' references.
  NetworkHydraulic bare = validNetwork();
  // Clearing the collections leaves the root options with their UUIDs, although the targets are
  // gone. The references are still listed, since collecting them does not depend on whether the
  // target exists. The count of 4 reflects the options filled in by the valid network and changes
  // with them.
  clearHydraulicRootCollections(bare);
  bare.multi_species = NetworkMultiSpecies{};
  const QList<HydraulicReference> own = hydraulicReferences(bare);
  ASSERT_EQ(own.size(), 4);
  for (const HydraulicReference& reference : own) {
    EXPECT_TRUE(reference.path.startsWith(QStringLiteral("network.options_")));
    EXPECT_EQ(reference.source_uuid, fixedUuid(kNetwork));
  }
}

// The eighteen collections by their index in the network, for the random changes below.
template <class F>
void withValidationCollection(NetworkHydraulic& n, int index, F&& f) {
  // The index is used in three places that must agree: the `collection` of a changed entity, the
  // bit number in the member lookup and this switch. 12, for example, stands for pipes in all of
  // them. Each case passes a list of another record type, so `f` has to be a generic callable. The
  // default branch serves index 17, the map labels.
  switch (index) {
    case 0:
      f(n.pipe_materials);
      break;
    case 1:
      f(n.patterns_time);
      break;
    case 2:
      f(n.curves_tank_volume);
      break;
    case 3:
      f(n.curves_pump_head);
      break;
    case 4:
      f(n.curves_pump_efficiency);
      break;
    case 5:
      f(n.curves_valve_headloss);
      break;
    case 6:
      f(n.curves_valve_characteristic);
      break;
    case 7:
      f(n.curves_generic);
      break;
    case 8:
      f(n.nodes_reservoirs);
      break;
    case 9:
      f(n.nodes_junctions);
      break;
    case 10:
      f(n.nodes_tanks);
      break;
    case 11:
      f(n.demand_points);
      break;
    case 12:
      f(n.links_pipes);
      break;
    case 13:
      f(n.links_pumps);
      break;
    case 14:
      f(n.links_valves);
      break;
    case 15:
      f(n.controls_simple);
      break;
    case 16:
      f(n.controls_rules);
      break;
    default:
      f(n.map_labels);
      break;
  }
}

// One reference field of a record pointed at `target`, or one value made good or bad.
void retargetRecord(HydraulicNodeJunction& r, const QUuid& t, int pick) {
  (pick % 2 ? r.quality_source.pattern_uuid : r.demands[0].pattern_uuid) = t;
}
void retargetRecord(HydraulicNodeReservoir& r, const QUuid& t, int) {
  r.head_pattern_uuid = t;
}
void retargetRecord(HydraulicNodeTank& r, const QUuid& t, int) {
  r.volume_curve_uuid = t;
}
// `pick` runs from 0 to 5, so each branch gets two of the six values. The last branch must switch
// the type to Junction as well, since the junction reference is otherwise not checked. Nothing
// here switches the type back.
void retargetRecord(HydraulicDemandPoint& r, const QUuid& t, int pick) {
  if (pick % 3 == 0) {
    r.attachment.pipe_uuid = t;
  } else if (pick % 3 == 1) {
    r.attachment.pipe_assigned_junction_uuid = t;
  } else {
    r.attachment.type = HydraulicDemandPointAttachmentType::Junction;
    r.attachment.junction_uuid = t;
  }
}
// The part shared by pipes, pumps and valves: an odd `pick` moves the start of the link, an even
// one its end.
template <class Link>
void retargetLink(Link& r, const QUuid& t, int pick) {
  (pick % 2 ? r.node_uuid_from : r.node_uuid_to) = t;
}
// Picks 2 and 5 change the material. Of the others, 1 and 3 move the start and 0 and 4 the end, so
// two edits in three touch the pipe's connection. Pumps and valves divide their picks the same
// way, with a curve in place of the material.
void retargetRecord(HydraulicLinkPipe& r, const QUuid& t, int pick) {
  if (pick % 3 == 2) {
    r.material_uuid = t;
  } else {
    retargetLink(r, t, pick);
  }
}
void retargetRecord(HydraulicLinkPump& r, const QUuid& t, int pick) {
  if (pick % 3 == 2) {
    r.head_curve_uuid = t;
  } else {
    retargetLink(r, t, pick);
  }
}
void retargetRecord(HydraulicLinkValve& r, const QUuid& t, int pick) {
  if (pick % 3 == 2) {
    r.characteristic_curve_uuid = t;
  } else {
    retargetLink(r, t, pick);
  }
}
void retargetRecord(HydraulicControlSimple& r, const QUuid& t, int pick) {
  (pick % 2 ? r.link_uuid : r.trigger_node_uuid) = t;
}
// The first premise and the first action must exist, because both are indexed without a check.
// Records created in the random test are copies of existing rules and keep them.
void retargetRecord(HydraulicControlRule& r, const QUuid& t, int pick) {
  if (pick % 2) {
    r.premises[0].object_uuid = t;
  } else {
    r.actions_then[0].link_uuid = t;
  }
}
void retargetRecord(HydraulicMapLabel& r, const QUuid& t, int) {
  r.anchor_node_uuid = t;
}
// Patterns hold no reference, so the target is ignored and a value is changed instead: odd picks
// write NaN and make the step invalid, even picks write a good multiplier.
void retargetRecord(HydraulicPatternTime& r, const QUuid&, int pick) {
  r.multipliers[0] = pick % 2 ? kNaN : 1.0;
}
void retargetRecord(HydraulicCurvePumpHead& r, const QUuid&, int pick) {
  r.points[1].flow_m3_per_h = pick % 2 ? -1.0 : 100.0;  // also out of order
}
// Overload resolution prefers the non-template functions above for their exact types, so this
// template takes the remaining libraries. A new collection type without its own overload lands
// here unnoticed and gets no more than a changed id.
template <class T>
void retargetRecord(T& r, const QUuid&, int pick) {
  r.id = QString::number(pick);  // the other libraries: a harmless edit
}

// For a UUID, the collections holding it, from a walk over the network.
HydraulicMemberLookup lookupByWalk(const NetworkHydraulic& n) {
  // Maps a UUID to a bit mask with bit c set when collection c holds it. A UUID shared by a pipe
  // and a pump gets bits 12 and 13, which is 0x3000. Two records in the same collection set the
  // same bit, so the mask cannot show a repeat within one collection.
  QHash<QUuid, quint32> masks;
  // The cast is needed because the collection helper takes a mutable network. The lambda below
  // receives each list by const reference and only reads it.
  NetworkHydraulic& walked = const_cast<NetworkHydraulic&>(n);
  for (int c = 0; c < 18; ++c) {
    withValidationCollection(walked, c, [&](const auto& records) {
      for (const auto& record : records) {
        masks[record.uuid] |= 1u << c;
      }
    });
  }
  // The lookup owns a copy of the masks, so it outlives this function and stays a snapshot: later
  // edits of the network do not show in it. An unknown UUID yields 0, meaning no collection.
  return [masks](const QUuid& uuid) { return masks.value(uuid); };
}

// Seeded random changes of one to three edits each (removals, creations under fresh or taken
// UUIDs, retargeted references, spoiled and mended values, root settings) from a valid network: the
// change's validation must give the whole validation's report, and for a valid result the
// dependencies of the changed records, judged without the whole walk wherever no UUID repeats.
TEST(ReferenceValidation, ChangeValidationAgreesWithTheWholeNetworkOnRandomEdits) {
  // Counters that show what the random steps really exercised. Twelve seeds with 250 steps each
  // make 3000 steps, and every completed step counts as either valid or invalid.
  int valid = 0;
  int invalid = 0;
  int incremental = 0;
  for (unsigned seed = 1; seed <= 12; ++seed) {
    std::mt19937 random(seed);
    // Returns 0 to n - 1, so n must be above 0. The generator's raw output is reduced directly,
    // because the standard fixes the sequence of mt19937 but not that of its distributions; a seed
    // therefore replays the same edits on every platform.
    const auto pick = [&](int n) { return int(random() % unsigned(n)); };
    NetworkHydraulic n = validNetwork();
    // Created records get ids from 1001 upwards. The counter runs on through all steps of a seed,
    // including refused ones, so a fresh id is not handed out twice.
    int fresh = 1000;
    for (int step = 0; step < 250; ++step) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " step " << step);
      // The edits go into a copy. If the result is invalid the copy is dropped, so each step
      // starts from a valid network and its issues stem from this step's edits alone.
      NetworkHydraulic next = n;
      QList<HydraulicChangedEntity> changed;
      bool root = false;
      const int edits = 1 + pick(3);
      for (int e = 0; e < edits; ++e) {
        const int collection = pick(18);
        // One target in eight is null; the others are drawn from the fixed ids without regard to
        // type. A retargeted field can thus hit a proper record, one of the wrong kind or one that
        // an earlier step removed.
        const QUuid target = pick(8) == 0 ? QUuid() : fixedUuid(kMaterial + pick(kUnknown - 1));
        // Ten equal chances: 0 and 1 remove a record, 2 and 3 create one, 4 to 8 change a field
        // and 9 edits a root setting.
        const int kind = pick(10);
        if (kind == 9) {
          // The flag is set even when the override list is empty and nothing changes. Claiming a
          // root change that did not happen must not alter the verdict either.
          root = true;
          if (pick(3) == 0) {
            next.options_hydraulic.default_demand_pattern_uuid = target;
          } else if (pick(2) == 0) {
            next.options_report.selection_nodes.uuids = {target};
          } else if (!next.multi_species.parameter_overrides_tanks.isEmpty()) {
            next.multi_species.parameter_overrides_tanks[0].tank_uuid = target;
          }
          continue;
        }
        // A `return` inside the lambda drops this one edit and goes on with the next. A step can
        // therefore hold fewer edits than drawn, or none at all.
        withValidationCollection(next, collection, [&](auto& records) {
          if (records.isEmpty()) {
            return;
          }
          const qsizetype index = pick(int(records.size()));
          for (const HydraulicChangedEntity& done : std::as_const(changed)) {
            if (done.uuid == records[index].uuid) {
              return;  // one edit per entity and change
            }
          }
          if (kind < 2) {
            // The UUID has to be noted before the removal, because afterwards the index refers to
            // another record or to none.
            changed.append({records[index].uuid, quint16(collection)});
            records.removeAt(index);
          } else if (kind < 4) {
            auto created = records[index];
            // One creation in four takes a fixed id that may be in use already. This yields
            // duplicate UUIDs among nodes as well as the permitted sharing between link
            // collections.
            created.uuid = pick(4) == 0 ? fixedUuid(kMaterial + pick(kUnknown - 1)) : fixedUuid(++fresh);
            for (const HydraulicChangedEntity& done : std::as_const(changed)) {
              if (done.uuid == created.uuid) {
                return;
              }
            }
            changed.append({created.uuid, quint16(collection)});
            records.append(created);
          } else {
            changed.append({records[index].uuid, quint16(collection)});
            retargetRecord(records[index], target, pick(6));
          }
        });
      }
      // The full walk serves as the reference result. The change validation sees the network after
      // the edits and a lookup built from that same state, so the two agree about who holds which
      // UUID.
      const HydraulicValidationResult whole = validateHydraulicNetworkWithDependencies(next);
      const HydraulicValidationResult change =
          validateHydraulicNetworkChange(next, changed, root, lookupByWalk(next));
      // Compares order and text too, not just whether the network is valid. ASSERT ends the test
      // at the first difference, as later steps build on this one; the trace gives the seed and
      // step to replay.
      ASSERT_EQ(issuesOf(change.report), issuesOf(whole.report)) << describe(issuesOf(whole.report));
      if (!whole.report.issues.isEmpty()) {
        ++invalid;
        continue;  // the change is refused; the network stays as it was
      }
      ++valid;
      // Dependencies of the changed records that remain, held by one collection each.
      const HydraulicMemberLookup members = lookupByWalk(next);
      QSet<QUuid> sources;
      bool repeated = false;
      for (const HydraulicChangedEntity& entity : std::as_const(changed)) {
        const quint32 holders = members(entity.uuid);
        // `holders & (holders - 1)` clears the lowest set bit, so a rest means at least two
        // collections. 0x3000 & 0x2FFF leaves 0x2000 and counts as repeated, while 0x1000 & 0x0FFF
        // leaves 0.
        repeated = repeated || (holders & (holders - 1)) != 0;
        withValidationCollection(next, entity.collection, [&](const auto& records) {
          // Repeats within one collection do not show in the mask, so they are counted in the list
          // itself.
          repeated = repeated || std::count_if(records.begin(), records.end(), [&](const auto& record) {
                                   return record.uuid == entity.uuid;
                                 }) > 1;
        });
        // A removed record is still in `changed`, but its bit is clear, so no dependencies are
        // expected of it.
        if (((holders >> entity.collection) & 1u) != 0) {
          sources.insert(entity.uuid);
        }
      }
      // Dependencies name their source by UUID alone. With a shared UUID the entries of a changed
      // pump could not be told from those of an unchanged pipe, so the comparison is limited to
      // steps without repeats.
      if (!repeated) {
        EXPECT_FALSE(change.wholeNetwork);
        incremental += change.wholeNetwork ? 0 : 1;
        // Takes from the full result the entries of the changed records that remain. The network's
        // own UUID is not among the sources, so after a root change the change result must list no
        // dependencies of the settings either.
        std::vector<std::pair<std::string, std::string>> expected;
        for (const HydraulicDependency& dependency : whole.dependencies) {
          if (sources.contains(dependency.source_uuid)) {
            expected.emplace_back(dependency.source_uuid.toString().toStdString(),
                                  dependency.target_uuid.toString().toStdString());
          }
        }
        std::vector<std::pair<std::string, std::string>> found;
        for (const HydraulicDependency& dependency : change.dependencies) {
          found.emplace_back(dependency.source_uuid.toString().toStdString(),
                             dependency.target_uuid.toString().toStdString());
        }
        // Sorting makes the order irrelevant, while vectors instead of sets keep the number of
        // equal entries significant, such as a link with both ends at one node.
        std::sort(expected.begin(), expected.end());
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, expected);
      }
      // Accepted changes accumulate, so later steps work on networks that have moved away from the
      // valid starting point.
      n = std::move(next);
    }
  }
  // Both outcomes and the judgement by the change alone occur often enough to mean something.
  EXPECT_GT(valid, 600);
  EXPECT_GT(invalid, 600);
  EXPECT_GT(incremental, 400);
}

// A member lookup out of step with the network proves nothing: the whole network is validated.
TEST(ReferenceValidation, ChangeValidationWithAStaleLookupWalksTheWholeNetwork) {
  // The lookup passed below comes from an untouched valid network and still reports pipe 1 in
  // collection 12, whereas the network no longer holds it. This contradiction is what the
  // validation has to notice.
  NetworkHydraulic n = validNetwork();
  n.links_pipes.removeAt(0);  // the demand point and other records still name it
  const QList<HydraulicChangedEntity> removed{{fixedUuid(kPipe1), 12}};
  const HydraulicValidationResult stale =
      validateHydraulicNetworkChange(n, removed, false, lookupByWalk(validNetwork()));
  // The flag tells the caller that the result came from a full walk. The two checks after it make
  // sure that the fallback gives the complete report and that the report really holds issues, so
  // the comparison is not between two empty lists.
  EXPECT_TRUE(stale.wholeNetwork);
  EXPECT_EQ(issuesOf(stale.report), issuesOf(validateHydraulicNetwork(n)));
  EXPECT_FALSE(stale.report.issues.isEmpty());
}

// These overloads see a single record without its network, so they can judge values but not
// references or repeated UUIDs.
TEST(ValueValidation, EntityOverloadsCheckOneRecord) {
  HydraulicNodeJunction junction;
  junction.elevation_m = kNaN;
  junction.metadata.enabled = false;  // disabled records are checked all the same
  // The junction has a null UUID, which appears as zeros in the path and raises no issue of its
  // own, since null UUIDs are a matter for the reference rules.
  EXPECT_EQ(
      issuesOf(validateHydraulicEntityValues(junction)),
      (Issues{{QStringLiteral("junction[00000000-0000-0000-0000-000000000000].elevation_m"), kFinite}}));

  HydraulicLinkValve valve;
  EXPECT_TRUE(validateHydraulicEntityValues(valve).issues.isEmpty()) << "a valve's diameter may be 0";
  HydraulicLinkPipe pipe;
  pipe.uuid = fixedUuid(kPipe1);
  // The same 0.0 that the default valve above may keep as its diameter is rejected for a pipe.
  pipe.diameter_mm = 0.0;
  EXPECT_EQ(issuesOf(validateHydraulicEntityValues(pipe)),
            (Issues{{at("pipe", kPipe1, "diameter_mm"), kPositive}}));

  HydraulicMapLabel label;
  label.uuid = fixedUuid(kMapLabel);
  label.coordinate_wgs84.latitude_deg = 90.5;
  EXPECT_EQ(issuesOf(validateHydraulicEntityValues(label)),
            (Issues{{at("map_label", kMapLabel, "coordinate_wgs84.latitude_deg"), kLatitude}}));

  const NetworkHydraulic n = validNetwork();
  // One record from each of the eighteen collections, so every overload is called at least once
  // and must accept a valid record. A new collection needs a line here as well.
  const std::vector<ModelValidationReport> valid = {
      validateHydraulicEntityValues(n.nodes_junctions[0]),
      validateHydraulicEntityValues(n.nodes_reservoirs[0]),
      validateHydraulicEntityValues(n.nodes_tanks[0]),
      validateHydraulicEntityValues(n.demand_points[0]),
      validateHydraulicEntityValues(n.links_pipes[0]),
      validateHydraulicEntityValues(n.links_pumps[0]),
      validateHydraulicEntityValues(n.links_valves[0]),
      validateHydraulicEntityValues(n.patterns_time[0]),
      validateHydraulicEntityValues(n.pipe_materials[0]),
      validateHydraulicEntityValues(n.curves_tank_volume[0]),
      validateHydraulicEntityValues(n.curves_pump_head[0]),
      validateHydraulicEntityValues(n.curves_pump_efficiency[0]),
      validateHydraulicEntityValues(n.curves_valve_headloss[0]),
      validateHydraulicEntityValues(n.curves_valve_characteristic[0]),
      validateHydraulicEntityValues(n.curves_generic[0]),
      validateHydraulicEntityValues(n.controls_simple[0]),
      validateHydraulicEntityValues(n.controls_rules[0]),
      validateHydraulicEntityValues(n.map_labels[0]),
  };
  for (const ModelValidationReport& report : valid) {
    EXPECT_TRUE(report.issues.isEmpty()) << describe(issuesOf(report));
  }
}

}  // namespace
}  // namespace velto::model
