// The store's value validation and the run's validator over every number of the model's field
// table: each number of a network that both accept is set in turn to boundary values, and the two
// verdicts must agree unless the difference is one of the listed ones, each with its reason.

#include "../model/support/valid_network.h"

#include "epanet_network_preparer.h"

#include <velto/model/model_fields.h>
#include <velto/model/model_value_validation.h>

#include <gtest/gtest.h>

#include <QRegularExpression>

#include <limits>
#include <optional>
#include <type_traits>

namespace velto::simulation::test {
namespace {

using namespace velto::model;

template <class T>
struct IsAgreementList : std::false_type {};
template <class T>
struct IsAgreementList<QList<T>> : std::true_type {};

// Walks every double and every present optional double of a record through the field table, in
// table order, into sub-records and every list entry.
template <class Visit>
struct NumberWalk {
  Visit& visit;

  template <class... F>
  void fields(F&... members) {
    (walk(members), ...);
  }

  template <class T>
  void walk(T& member) {
    if constexpr (std::is_same_v<T, double>) {
      visit(member);
    } else if constexpr (std::is_same_v<T, std::optional<double>>) {
      // Setting an absent value would change which values the record holds, not a value.
      if (member) {
        visit(*member);
      }
    } else if constexpr (IsAgreementList<T>::value) {
      for (auto& entry : member) {
        walk(entry);
      }
    } else if constexpr (requires { modelFields(*this, member); }) {
      modelFields(*this, member);
    }
  }
};

template <class Visit>
void walkNumbers(NetworkHydraulic& network, Visit visit) {
  NumberWalk<Visit> walk{visit};
  walk.walk(network);
}

// The values each number is set to.
enum Probe { kProbeZero, kProbeMinusOne, kProbeNaN, kProbeInfinity, kProbeHuge, kProbeHalf, kProbeKinds };

constexpr double kProbeValues[kProbeKinds] = {
    0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(), 1e300, 0.5};
const char* const kProbeNames[kProbeKinds] = {"0", "-1", "NaN", "inf", "1e300", "0.5"};

NetworkHydraulic withNumberSetTo(const NetworkHydraulic& base, int slot, double value) {
  NetworkHydraulic network = base;
  int index = 0;
  walkNumbers(network, [&](auto& number) {
    if (index++ == slot) {
      number = value;
    }
  });
  return network;
}

bool storeRefusesValues(const NetworkHydraulic& network) {
  return !validateHydraulicValues(network).issues.isEmpty();
}

// What a run refuses before the builder: the validator on the network as given and on the one
// derived for the run (material roughness filled in, demand points projected onto junctions).
QList<HydraulicSimulationStatus> runPreparationFailures(const NetworkHydraulic& network) {
  NetworkHydraulic derived;
  QList<HydraulicSimulationStatus> failures;
  const HydraulicSimulationStatus status = prepareEpanetNetwork(network, derived, &failures);
  if (!status.success && failures.isEmpty()) {
    failures.append(status);
  }
  return failures;
}

QString runFailureLines(const QList<HydraulicSimulationStatus>& failures) {
  QStringList lines;
  for (const HydraulicSimulationStatus& failure : failures) {
    lines.append(failure.message + QLatin1String(" | ") + failure.details.join(QLatin1String("; ")));
  }
  return lines.join(QLatin1Char('\n'));
}

// The network both rule sets accept, with every record enabled so that the run judges it.
NetworkHydraulic networkBothAccept() {
  NetworkHydraulic n = velto::test::validNetwork();
  for (HydraulicNodeJunction& junction : n.nodes_junctions) {
    junction.metadata.enabled = true;
  }
  for (HydraulicLinkPipe& pipe : n.links_pipes) {
    pipe.length_calculated_m = 10.0;
  }
  n.links_valves[0].diameter_mm = 100.0;
  n.nodes_tanks[0].diameter_m = 10.0;
  n.links_pumps[0].constant_power_kw = 10.0;
  n.multi_species.species[0].id = QStringLiteral("S");
  n.multi_species.constants[0].uuid = velto::test::fixedUuid(100);
  n.multi_species.terms[0].uuid = velto::test::fixedUuid(101);
  n.multi_species.reactions[0].uuid = velto::test::fixedUuid(102);
  n.map_backdrop.enabled = true;
  // Every optional value present, so that each is judged.
  for (HydraulicNodeReservoir& reservoir : n.nodes_reservoirs) {
    reservoir.coordinate_wgs84.altitude_m = 400.0;
  }
  for (HydraulicNodeJunction& junction : n.nodes_junctions) {
    junction.coordinate_wgs84.altitude_m = 400.0;
  }
  for (HydraulicNodeTank& tank : n.nodes_tanks) {
    tank.coordinate_wgs84.altitude_m = 400.0;
  }
  for (HydraulicDemandPoint& point : n.demand_points) {
    point.coordinate_wgs84.altitude_m = 400.0;
  }
  for (HydraulicLinkPipe& pipe : n.links_pipes) {
    for (HydraulicLinkVertex& vertex : pipe.vertices) {
      vertex.coordinate_wgs84.altitude_m = 400.0;
    }
  }
  n.map_labels[0].coordinate_wgs84.altitude_m = 400.0;
  n.map_backdrop.lower_left_wgs84.altitude_m = 400.0;
  n.map_backdrop.upper_right_wgs84.altitude_m = 400.0;
  n.controls_simple[0].id = QStringLiteral("C");
  n.controls_rules[0].id = QStringLiteral("RU");
  n.map_labels[0].id = QStringLiteral("L");
  return n;
}

// A slot's name: the store's path of its NaN issue, without UUIDs and list indices
// (valve.diameter_mm, network.options_hydraulic.accuracy), else the run's field path.
QString numberSlotName(const NetworkHydraulic& base, int slot) {
  const NetworkHydraulic network = withNumberSetTo(base, slot, kProbeValues[kProbeNaN]);
  static const QRegularExpression brackets(QStringLiteral("\\[[^\\]]*\\]"));
  const ModelValidationReport report = validateHydraulicValues(network);
  if (!report.issues.isEmpty()) {
    return QString(report.issues.first().path).remove(brackets);
  }
  const QList<HydraulicSimulationStatus> failures = runPreparationFailures(network);
  if (!failures.isEmpty() && !failures.first().details.isEmpty()) {
    return QStringLiteral("run:") + failures.first().entity_id + QLatin1Char('.') +
           failures.first().details.first().section(QLatin1String(": "), 0, 0).remove(brackets);
  }
  return QStringLiteral("slot %1").arg(slot);
}

enum class Refuses { Store, Run };

struct ListedDifference {
  Refuses refuses;
  QList<Probe> probes;
  QStringList fields;
  const char* reason;
};

// Why the two may judge a number differently.
const char* const kRangeLeftToTheToolkit =
    "the run needs only a finite number here and leaves the range to the toolkit; the store keeps "
    "the physical range and the record's own order (tank levels, minimum and required pressure)";
const char* const kValueOfAnUnusedMode =
    "the run reads only the value its input mode, formula or type uses (direct elevation, the "
    "tank's geometry kind, the network's headloss formula, global pump efficiency and price, the "
    "valve type's setting, a measured length); the store checks every value of the record";
const char* const kRunDividesByIt =
    "the solver divides by it, so the run refuses 0; the store keeps 0 for a record that is drawn "
    "but not yet sized, or whose mode does not use the value (a valve's diameter may be 0)";
const char* const kAltitudeUnread = "the run never reads an altitude; the store keeps it finite";
const char* const kDemandPointPlacedByItsPipe =
    "a demand point attached to a pipe is placed by its pipe position; its own coordinate is "
    "never given to the run";
const char* const kMaterialJudgedThroughItsPipes =
    "the run judges a material's roughness only once it is copied into a pipe that takes its "
    "roughness from the material; the store judges the material itself";
const char* const kToleranceZeroMeansEngineDefault =
    "the run passes a zero default tolerance to the multi-species engine; the store asks for a "
    "positive default because a species tolerance of 0 stands for it";
const char* const kPecletFromOne =
    "the multi-species engine needs a Peclet-number threshold of at least 1; the store keeps any "
    "threshold that is not negative";

const QList<ListedDifference> kListedDifferences = {
    {Refuses::Store,
     {kProbeMinusOne, kProbeHuge, kProbeHalf},
     {"network.options_hydraulic.minimum_pressure_head_m"},
     kRangeLeftToTheToolkit},
    {Refuses::Store,
     {kProbeMinusOne},
     {"network.options_hydraulic.required_pressure_head_m"},
     kRangeLeftToTheToolkit},
    {Refuses::Store,
     {kProbeZero, kProbeMinusOne},
     {"network.options_hydraulic.pressure_exponent"},
     kRangeLeftToTheToolkit},
    {Refuses::Store,
     {kProbeZero, kProbeMinusOne},
     {"network.options_hydraulic.accuracy"},
     kRangeLeftToTheToolkit},
    {Refuses::Store, {kProbeMinusOne}, {"network.options_hydraulic.damping_limit"}, kRangeLeftToTheToolkit},
    {Refuses::Store,
     {kProbeMinusOne},
     {"network.options_hydraulic.maximum_head_error_m"},
     kRangeLeftToTheToolkit},
    {Refuses::Store,
     {kProbeMinusOne},
     {"network.options_hydraulic.maximum_flow_change_m3_per_h"},
     kRangeLeftToTheToolkit},
    {Refuses::Store,
     {kProbeMinusOne},
     {"network.options_hydraulic.demand_multiplier"},
     kRangeLeftToTheToolkit},
    {Refuses::Store,
     {kProbeZero, kProbeMinusOne},
     {"network.options_hydraulic.specific_gravity"},
     kRangeLeftToTheToolkit},
    {Refuses::Store,
     {kProbeZero, kProbeMinusOne},
     {"network.options_hydraulic.relative_viscosity"},
     kRangeLeftToTheToolkit},
    {Refuses::Store,
     {kProbeZero, kProbeMinusOne, kProbeHuge},
     {"network.options_energy.global_pump_efficiency_percent"},
     kRangeLeftToTheToolkit},
    {Refuses::Store,
     {kProbeMinusOne},
     {"network.options_energy.global_energy_price_per_kw_h"},
     kRangeLeftToTheToolkit},
    {Refuses::Store,
     {kProbeMinusOne},
     {"network.options_energy.demand_charge_per_kw"},
     kRangeLeftToTheToolkit},
    {Refuses::Run,
     {kProbeZero, kProbeHalf},
     {"network.multi_species.options.peclet_number_threshold"},
     kPecletFromOne},
    {Refuses::Store,
     {kProbeZero},
     {"network.multi_species.options.default_absolute_tolerance"},
     kToleranceZeroMeansEngineDefault},
    {Refuses::Store,
     {kProbeZero},
     {"network.multi_species.options.default_relative_tolerance"},
     kToleranceZeroMeansEngineDefault},
    {Refuses::Store,
     {kProbeZero, kProbeMinusOne, kProbeNaN, kProbeInfinity},
     {"pipe_material.roughness_by_age.roughness_hazen_williams"},
     kMaterialJudgedThroughItsPipes},
    {Refuses::Store,
     {kProbeMinusOne, kProbeNaN, kProbeInfinity},
     {"pipe_material.roughness_by_age.roughness_darcy_weisbach_mm"},
     kMaterialJudgedThroughItsPipes},
    {Refuses::Store,
     {kProbeZero, kProbeMinusOne, kProbeNaN, kProbeInfinity},
     {"pipe_material.roughness_by_age.roughness_chezy_manning"},
     kMaterialJudgedThroughItsPipes},
    {Refuses::Store,
     {kProbeZero, kProbeMinusOne, kProbeHuge},
     {"curve_tank_volume.points.water_level_m"},
     kRangeLeftToTheToolkit},
    {Refuses::Store,
     {kProbeMinusOne, kProbeHuge},
     {"curve_tank_volume.points.volume_m3"},
     kRangeLeftToTheToolkit},
    {Refuses::Store,
     {kProbeZero, kProbeMinusOne, kProbeHuge},
     {"curve_pump_head.points.flow_m3_per_h"},
     kRangeLeftToTheToolkit},
    {Refuses::Store, {kProbeMinusOne}, {"curve_pump_head.points.head_gain_m"}, kRangeLeftToTheToolkit},
    {Refuses::Store,
     {kProbeZero, kProbeMinusOne, kProbeHuge, kProbeHalf},
     {"curve_pump_efficiency.points.flow_m3_per_h"},
     kRangeLeftToTheToolkit},
    {Refuses::Store,
     {kProbeMinusOne, kProbeHuge},
     {"curve_pump_efficiency.points.efficiency_percent"},
     kRangeLeftToTheToolkit},
    {Refuses::Store,
     {kProbeZero, kProbeMinusOne, kProbeHuge},
     {"curve_valve_headloss.points.flow_m3_per_h"},
     kRangeLeftToTheToolkit},
    {Refuses::Store, {kProbeMinusOne}, {"curve_valve_headloss.points.head_loss_m"}, kRangeLeftToTheToolkit},
    {Refuses::Store,
     {kProbeZero, kProbeMinusOne, kProbeHuge},
     {"curve_valve_characteristic.points.position_percent"},
     kRangeLeftToTheToolkit},
    {Refuses::Store,
     {kProbeMinusOne, kProbeHuge},
     {"curve_valve_characteristic.points.relative_flow_percent"},
     kRangeLeftToTheToolkit},
    {Refuses::Store, {kProbeMinusOne, kProbeHuge}, {"curve_generic.points.x"}, kRangeLeftToTheToolkit},
    {Refuses::Store, {kProbeNaN, kProbeInfinity}, {"reservoir.coordinate_wgs84.altitude_m"}, kAltitudeUnread},
    {Refuses::Store, {kProbeNaN, kProbeInfinity}, {"reservoir.terrain_elevation_m"}, kValueOfAnUnusedMode},
    {Refuses::Store,
     {kProbeNaN, kProbeInfinity},
     {"reservoir.hydraulic_head_offset_m"},
     kValueOfAnUnusedMode},
    {Refuses::Store, {kProbeNaN, kProbeInfinity}, {"junction.coordinate_wgs84.altitude_m"}, kAltitudeUnread},
    {Refuses::Store, {kProbeNaN, kProbeInfinity}, {"junction.terrain_elevation_m"}, kValueOfAnUnusedMode},
    {Refuses::Store, {kProbeNaN, kProbeInfinity}, {"junction.elevation_offset_m"}, kValueOfAnUnusedMode},
    {Refuses::Store, {kProbeNaN, kProbeInfinity}, {"tank.coordinate_wgs84.altitude_m"}, kAltitudeUnread},
    {Refuses::Store, {kProbeNaN, kProbeInfinity}, {"tank.terrain_elevation_m"}, kValueOfAnUnusedMode},
    {Refuses::Store, {kProbeNaN, kProbeInfinity}, {"tank.bottom_offset_m"}, kValueOfAnUnusedMode},
    {Refuses::Store,
     {kProbeZero, kProbeMinusOne, kProbeHuge, kProbeHalf},
     {"tank.water_level_initial_m"},
     kRangeLeftToTheToolkit},
    {Refuses::Store, {kProbeMinusOne, kProbeHuge}, {"tank.water_level_minimum_m"}, kRangeLeftToTheToolkit},
    {Refuses::Store,
     {kProbeZero, kProbeMinusOne, kProbeHalf},
     {"tank.water_level_maximum_m"},
     kRangeLeftToTheToolkit},
    {Refuses::Run, {kProbeZero}, {"tank.diameter_m"}, kRunDividesByIt},
    {Refuses::Store,
     {kProbeMinusOne, kProbeNaN, kProbeInfinity},
     {"tank.cross_section_area_m2"},
     kValueOfAnUnusedMode},
    {Refuses::Store,
     {kProbeMinusOne, kProbeNaN, kProbeInfinity},
     {"tank.volume_at_maximum_level_m3"},
     kValueOfAnUnusedMode},
    {Refuses::Store,
     {kProbeNaN, kProbeInfinity, kProbeHuge},
     {"demand_point.coordinate_wgs84.longitude_deg"},
     kDemandPointPlacedByItsPipe},
    {Refuses::Store,
     {kProbeNaN, kProbeInfinity, kProbeHuge},
     {"demand_point.coordinate_wgs84.latitude_deg"},
     kDemandPointPlacedByItsPipe},
    {Refuses::Store,
     {kProbeNaN, kProbeInfinity},
     {"demand_point.coordinate_wgs84.altitude_m"},
     kAltitudeUnread},
    {Refuses::Store,
     {kProbeNaN, kProbeInfinity},
     {"pipe.vertices.coordinate_wgs84.altitude_m"},
     kAltitudeUnread},
    {Refuses::Run, {kProbeZero}, {"pipe.length_calculated_m"}, kRunDividesByIt},
    {Refuses::Store, {kProbeZero, kProbeMinusOne}, {"pipe.roughness_hazen_williams"}, kRangeLeftToTheToolkit},
    {Refuses::Store,
     {kProbeMinusOne, kProbeNaN, kProbeInfinity},
     {"pipe.roughness_darcy_weisbach_mm"},
     kValueOfAnUnusedMode},
    {Refuses::Store,
     {kProbeZero, kProbeMinusOne, kProbeNaN, kProbeInfinity},
     {"pipe.roughness_chezy_manning"},
     kValueOfAnUnusedMode},
    {Refuses::Store,
     {kProbeMinusOne, kProbeNaN, kProbeInfinity},
     {"pipe.length_calculated_m"},
     kValueOfAnUnusedMode},
    {Refuses::Run, {kProbeZero}, {"pump.constant_power_kw"}, kRunDividesByIt},
    {Refuses::Store,
     {kProbeZero, kProbeMinusOne, kProbeNaN, kProbeInfinity, kProbeHuge},
     {"pump.constant_efficiency_percent"},
     kValueOfAnUnusedMode},
    {Refuses::Store,
     {kProbeMinusOne, kProbeNaN, kProbeInfinity},
     {"pump.energy_price_per_kw_h"},
     kValueOfAnUnusedMode},
    {Refuses::Store,
     {kProbeMinusOne, kProbeNaN, kProbeInfinity},
     {"valve.setting_flow_m3_per_h"},
     kValueOfAnUnusedMode},
    {Refuses::Store,
     {kProbeMinusOne, kProbeNaN, kProbeInfinity},
     {"valve.setting_loss_coefficient"},
     kValueOfAnUnusedMode},
    {Refuses::Store,
     {kProbeMinusOne, kProbeNaN, kProbeInfinity, kProbeHuge},
     {"valve.setting_position_percent"},
     kValueOfAnUnusedMode},
    {Refuses::Run, {kProbeZero}, {"valve.diameter_mm"}, kRunDividesByIt},
    {Refuses::Store, {kProbeMinusOne}, {"control_simple.trigger_water_level_m"}, kRangeLeftToTheToolkit},
    {Refuses::Store, {kProbeMinusOne}, {"control_rule.premises.water_level_m"}, kRangeLeftToTheToolkit},
    {Refuses::Store, {kProbeNaN, kProbeInfinity}, {"map_label.coordinate_wgs84.altitude_m"}, kAltitudeUnread},
    {Refuses::Store,
     {kProbeNaN, kProbeInfinity},
     {"network.map_backdrop.lower_left_wgs84.altitude_m"},
     kAltitudeUnread},
    {Refuses::Store,
     {kProbeNaN, kProbeInfinity},
     {"network.map_backdrop.upper_right_wgs84.altitude_m"},
     kAltitudeUnread},
    {Refuses::Store, {kProbeHuge}, {"network.map_backdrop.offset_longitude_deg"}, kRangeLeftToTheToolkit},
    {Refuses::Store, {kProbeHuge}, {"network.map_backdrop.offset_latitude_deg"}, kRangeLeftToTheToolkit},
};

const ListedDifference* listedDifferenceFor(Refuses refuses, Probe probe, const QString& slot) {
  for (const ListedDifference& difference : kListedDifferences) {
    if (difference.refuses == refuses && difference.probes.contains(probe) &&
        difference.fields.contains(slot)) {
      return &difference;
    }
  }
  return nullptr;
}

TEST(ValueRuleAgreement, TheStoreAndTheRunJudgeEveryNumberAlikeOrForAListedReason) {
  const NetworkHydraulic base = networkBothAccept();
  ASSERT_TRUE(validateHydraulicValues(base).issues.isEmpty())
      << validateHydraulicValues(base).summary().toStdString();
  ASSERT_TRUE(runPreparationFailures(base).isEmpty())
      << runFailureLines(runPreparationFailures(base)).toStdString();

  int numbers = 0;
  NetworkHydraulic counted = base;
  walkNumbers(counted, [&](auto&) { ++numbers; });
  ASSERT_GT(numbers, 100);

  QStringList unlisted;
  QSet<const ListedDifference*> used;
  for (int slot = 0; slot < numbers; ++slot) {
    const QString name = numberSlotName(base, slot);
    for (int probe = 0; probe < kProbeKinds; ++probe) {
      const NetworkHydraulic network = withNumberSetTo(base, slot, kProbeValues[probe]);
      const bool store = storeRefusesValues(network);
      const QList<HydraulicSimulationStatus> failures = runPreparationFailures(network);
      const bool run = !failures.isEmpty();
      if (store == run) {
        continue;
      }
      const Refuses refuses = store ? Refuses::Store : Refuses::Run;
      if (const ListedDifference* listed = listedDifferenceFor(refuses, static_cast<Probe>(probe), name)) {
        used.insert(listed);
        continue;
      }
      unlisted.append(QStringLiteral("%1 = %2: refused only by the %3%4")
                          .arg(name, QLatin1String(kProbeNames[probe]),
                               store ? QStringLiteral("store (") +
                                           validateHydraulicValues(network).summary() + QLatin1Char(')')
                                     : QStringLiteral("run (") + runFailureLines(failures) + QLatin1Char(')'),
                               QString()));
    }
  }
  EXPECT_TRUE(unlisted.isEmpty()) << unlisted.join(QLatin1Char('\n')).toStdString();
  for (const ListedDifference& difference : kListedDifferences) {
    EXPECT_TRUE(used.contains(&difference)) << "no longer differs: " << difference.reason;
  }
}

}  // namespace
}  // namespace velto::simulation::test
