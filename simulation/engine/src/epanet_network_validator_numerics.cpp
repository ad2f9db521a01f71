/*
 * Checks the numbers of a hydraulic network against value rules and against what EPANET can hold,
 * and gathers one status per failing check instead of stopping at the first. The entry point at
 * the end hands one shared failure list to a fixed sequence of section checks, so the order of the
 * statuses follows the order of those calls and of the records within each list. Each section
 * binds an entity's type, name and UUID to a small helper, then passes it a value, a rule and a
 * field path. Disabled nodes and links are skipped, while patterns, curves, map labels, controls
 * and rules are examined without such a test. Where several input forms exist, just the fields of
 * the chosen form are judged, so leftover values in the others raise nothing.
 */
#include "epanet_network_validator.h"
#include "epanet_network_validator_support.h"

#include <velto/model/value_rules.h>

#include <cmath>
#include <initializer_list>
#include <utility>

namespace velto::simulation::EpanetNetworkValidatorParts {

using namespace EpanetNetworkValidatorSupport;
using namespace velto::model;
namespace table = velto::model::value_rule_table;

namespace {

// Values that the toolkit keeps once for the whole network differ from a record's own when they
// are further apart than this; a NaN difference never differs.
constexpr double kConsistencyTolerance = 1e-12;

bool differs(double value, double reference) {
  return std::fabs(value - reference) > kConsistencyTolerance;
}

// The checks of one entity: every failure names it. A failure is built only when a value fails,
// and so is an indexed field path, which keeps a clean network cheap to validate.
class EntityChecks {
public:
  // Name and UUID are kept by reference, so the record they come from must outlive this object.
  // Pass members of the network, as the callers here do, never a temporary string.
  EntityChecks(QList<HydraulicSimulationStatus>& failures, EntityType type, const QString& name,
               const QUuid& uuid)
      : failures_(failures), type_(type), name_(name), uuid_(uuid) {}

  // A failing value is recorded and control returns to the caller, which goes on with its next
  // field. One entity can therefore yield several failures.
  void check(NumericRule rule, double value, const QString& fieldPath) const {
    if (!passesNumericRule(rule, value)) {
      invalid(fieldPath, numericRuleReason(rule));
    }
  }
  // By the run's rule of the field's row in the value rule table.
  void check(const FieldValueRules& row, double value, const QString& fieldPath) const {
    // A row may carry rules for other uses too; just its run rule is looked up here, then judged
    // by the overload above.
    check(numericRuleOf(row.run), value, fieldPath);
  }
  // fieldPath holds "%1", replaced by the index on failure.
  void checkAt(NumericRule rule, double value, const QString& fieldPath, qsizetype index) const {
    // The path template is filled in after the test has failed. With index 3, "multipliers[%1]"
    // becomes "multipliers[3]"; the index counts from zero, as in the list.
    if (!passesNumericRule(rule, value)) {
      invalid(fieldPath.arg(index), numericRuleReason(rule));
    }
  }
  void checkOptional(NumericRule rule, const std::optional<double>& value, const QString& fieldPath) const {
    if (value.has_value()) {
      check(rule, *value, fieldPath);
    }
  }
  // For a value that is wrong by itself. The reason is the caller's, so checks that no NumericRule
  // covers, such as the wall order, can report in the same form as the others.
  void invalid(const QString& fieldPath, const QString& reason) const {
    failures_.append(invalidNumeric(type_, name_, uuid_, fieldPath, reason));
  }
  // For a value that may be valid alone but clashes with one the network shares. The caller names
  // the operation it belongs to, and details can carry the two numbers that disagree.
  void inconsistent(Operation operation, const QString& message, const QStringList& details = {}) const {
    failures_.append(validationStatus(operation, type_, name_, uuid_, message, details));
  }
  // The toolkit accepts only first-order or zero-order wall reactions.
  void checkWallOrder(double order, const QString& fieldPath) const {
    // This test stands in for a NumericRule because the allowed values are two separate points,
    // not a range.
    if (!velto::model::value_rules::wallReactionOrder(order)) {
      invalid(fieldPath, QStringLiteral("must be either 0 or 1 for EPANET"));
    }
  }
  void checkCoordinate(const CoordinateWGS84& coordinate) const {
    // Longitude and latitude are judged separately, so a coordinate with both out of range gives
    // two failures, longitude first.
    check(NumericRule::LongitudeDeg, coordinate.longitude_deg,
          QStringLiteral("coordinate_wgs84.longitude_deg"));
    check(NumericRule::LatitudeDeg, coordinate.latitude_deg, QStringLiteral("coordinate_wgs84.latitude_deg"));
  }
  void checkVertices(const QList<HydraulicLinkVertex>& vertices) const {
    // An empty vertex list passes with no failure. Otherwise the index in the path tells which
    // bend of the link is wrong, for example "vertices[0].latitude_deg" for the first.
    for (qsizetype i = 0; i < vertices.size(); ++i) {
      const CoordinateWGS84& coordinate = vertices.at(i).coordinate_wgs84;
      checkAt(NumericRule::LongitudeDeg, coordinate.longitude_deg,
              QStringLiteral("vertices[%1].longitude_deg"), i);
      checkAt(NumericRule::LatitudeDeg, coordinate.latitude_deg, QStringLiteral("vertices[%1].latitude_deg"),
              i);
    }
  }
  // Applies one rule to many fields. The paths stay plain character pointers until a value fails,
  // so a list of passing values creates no QString. They are read as Latin-1 and used as they
  // stand, with no index put in.
  void checkList(NumericRule rule, std::initializer_list<std::pair<const char*, double>> values) const {
    for (const auto& [fieldPath, value] : values) {
      if (!passesNumericRule(rule, value)) {
        invalid(QString::fromLatin1(fieldPath), numericRuleReason(rule));
      }
    }
  }
  // One field for checkRows. The row is held by reference, so it must outlive the call; the
  // callers pass rows of the value rule table.
  struct RowValue {
    const char* fieldPath;
    double value;
    const FieldValueRules& row;
  };
  // Like checkList, except that each value brings its own table row and therefore its own rule and
  // reason.
  void checkRows(std::initializer_list<RowValue> values) const {
    for (const RowValue& entry : values) {
      const NumericRule rule = numericRuleOf(entry.row.run);
      if (!passesNumericRule(rule, entry.value)) {
        invalid(QString::fromLatin1(entry.fieldPath), numericRuleReason(rule));
      }
    }
  }

private:
  // Since this is a reference, the const methods can still append to the caller's list. Helpers
  // built for different entities all write to the same one.
  QList<HydraulicSimulationStatus>& failures_;
  EntityType type_;
  const QString& name_;
  const QUuid& uuid_;
};

// Sections 1 to 4: the network-wide options.
void checkReactionOptions(QList<HydraulicSimulationStatus>& failures, const NetworkHydraulic& network) {
  const WaterQualityReactionOptions& reaction = network.options_reaction;
  // These options are not a record with an identity of their own, so their failures carry the
  // network's name and UUID. The entity type and the path prefix tell them apart from other
  // network-level failures.
  const EntityChecks checks(failures, EntityType::QualitySolver, network.name, network.uuid);
  checks.checkList(
      NumericRule::Finite,
      {{"options_reaction.global_pipe_bulk_reaction.order", reaction.global_pipe_bulk_reaction.order},
       {"options_reaction.global_tank_bulk_reaction.order", reaction.global_tank_bulk_reaction.order},
       {"options_reaction.global_pipe_bulk_reaction.coefficient",
        reaction.global_pipe_bulk_reaction.coefficient},
       {"options_reaction.global_tank_bulk_reaction.coefficient",
        reaction.global_tank_bulk_reaction.coefficient},
       {"options_reaction.global_pipe_wall_reaction.coefficient",
        reaction.global_pipe_wall_reaction.coefficient}});
  // The wall order is kept out of the finite list above because it has the stricter rule of 0 or
  // 1. Listing it there as well would report a NaN twice.
  checks.checkWallOrder(reaction.global_pipe_wall_reaction.order,
                        QStringLiteral("options_reaction.global_pipe_wall_reaction.order"));
  checks.check(NumericRule::FiniteNonNegative, reaction.limiting_concentration_mg_per_l,
               QStringLiteral("options_reaction.limiting_concentration_mg_per_l"));
  checks.check(NumericRule::Finite, reaction.roughness_reaction_factor,
               QStringLiteral("options_reaction.roughness_reaction_factor"));
}

// Judges the hydraulic and the pump energy options by their table rows. Both groups are reported
// under the hydraulic solver type, with bare field names such as "accuracy" and no prefix for the
// options object.
void checkSolverOptions(QList<HydraulicSimulationStatus>& failures, const NetworkHydraulic& network) {
  const HydraulicSolverOptions& hydraulic = network.options_hydraulic;
  const PumpEnergyOptions& energy = network.options_energy;
  const EntityChecks checks(failures, EntityType::HydraulicSolver, network.name, network.uuid);
  checks.checkRows(
      {{"minimum_pressure_head_m", hydraulic.minimum_pressure_head_m, table::kMinimumPressureHead},
       {"required_pressure_head_m", hydraulic.required_pressure_head_m, table::kRequiredPressureHead},
       {"pressure_exponent", hydraulic.pressure_exponent, table::kPressureExponent},
       {"accuracy", hydraulic.accuracy, table::kAccuracy},
       {"damping_limit", hydraulic.damping_limit, table::kDampingLimit},
       {"maximum_head_error_m", hydraulic.maximum_head_error_m, table::kMaximumHeadError},
       {"maximum_flow_change_m3_per_h", hydraulic.maximum_flow_change_m3_per_h, table::kMaximumFlowChange},
       {"demand_multiplier", hydraulic.demand_multiplier, table::kDemandMultiplier},
       {"specific_gravity", hydraulic.specific_gravity, table::kSpecificGravity},
       {"relative_viscosity", hydraulic.relative_viscosity, table::kRelativeViscosity},
       {"global_pump_efficiency_percent", energy.global_pump_efficiency_percent,
        table::kGlobalPumpEfficiency},
       {"global_energy_price_per_kw_h", energy.global_energy_price_per_kw_h, table::kGlobalEnergyPrice},
       {"demand_charge_per_kw", energy.demand_charge_per_kw, table::kDemandCharge}});
}

void checkReportThresholds(QList<HydraulicSimulationStatus>& failures, const NetworkHydraulic& network) {
  const HydraulicSimulationReportNodeFields& node = network.options_report.fields_node;
  const HydraulicSimulationReportLinkFields& link = network.options_report.fields_link;
  // Pairs each path with a pointer to the optional inside the network, so nothing is copied and
  // the network must stay alive during the loop. A new threshold needs a line here to be checked
  // at all.
  const std::pair<const char*, const std::optional<double>*> thresholds[] = {
      {"fields_node.elevation.below_m", &node.elevation.below_m},
      {"fields_node.elevation.above_m", &node.elevation.above_m},
      {"fields_node.demand.below_m3_per_h", &node.demand.below_m3_per_h},
      {"fields_node.demand.above_m3_per_h", &node.demand.above_m3_per_h},
      {"fields_node.head.below_m", &node.head.below_m},
      {"fields_node.head.above_m", &node.head.above_m},
      {"fields_node.pressure.below_m", &node.pressure.below_m},
      {"fields_node.pressure.above_m", &node.pressure.above_m},
      {"fields_link.length.below_m", &link.length.below_m},
      {"fields_link.length.above_m", &link.length.above_m},
      {"fields_link.diameter.below_mm", &link.diameter.below_mm},
      {"fields_link.diameter.above_mm", &link.diameter.above_mm},
      {"fields_link.flow.below_m3_per_h", &link.flow.below_m3_per_h},
      {"fields_link.flow.above_m3_per_h", &link.flow.above_m3_per_h},
      {"fields_link.velocity.below_m_per_s", &link.velocity.below_m_per_s},
      {"fields_link.velocity.above_m_per_s", &link.velocity.above_m_per_s},
      {"fields_link.headloss.below_m_per_km", &link.headloss.below_m_per_km},
      {"fields_link.headloss.above_m_per_km", &link.headloss.above_m_per_km},
      {"fields_link.friction.below_friction_factor", &link.friction.below_friction_factor},
      {"fields_link.friction.above_friction_factor", &link.friction.above_friction_factor},
  };
  for (const auto& [fieldPath, threshold] : thresholds) {
    // The optional itself is passed on, not its value, because the called function treats an unset
    // threshold as valid.
    collectReportThresholdFailures(failures, *threshold, QString::fromLatin1(fieldPath), network);
  }
}

// Sections 5 to 8: patterns, curves and the map.
void checkPatterns(QList<HydraulicSimulationStatus>& failures, const NetworkHydraulic& network) {
  // Patterns have no enabled test here, so one that nothing refers to is still examined. A pattern
  // without multipliers yields no failure.
  for (const HydraulicPatternTime& pattern : network.patterns_time) {
    const EntityChecks checks(failures, EntityType::Pattern, pattern.id, pattern.uuid);
    for (qsizetype i = 0; i < pattern.multipliers.size(); ++i) {
      checks.checkAt(NumericRule::Finite, pattern.multipliers.at(i), QStringLiteral("multipliers[%1]"), i);
    }
  }
}

// xOf and yOf read the abscissa and the ordinate of a point of the curve kind.
// xRule and yRule are the run's rules of the two fields.
template <class Curve, class XOf, class YOf>
void checkCurves(QList<HydraulicSimulationStatus>& failures, const QList<Curve>& curves, const QString& xPath,
                 const QString& yPath, XOf xOf, YOf yOf, NumericRule xRule, NumericRule yRule) {
  for (const Curve& curve : curves) {
    const EntityChecks checks(failures, EntityType::Curve, curve.id, curve.uuid);
    for (qsizetype i = 0; i < curve.points.size(); ++i) {
      // Each point is judged alone. The loop does not compare neighbours, so it says nothing about
      // whether the abscissae rise.
      checks.checkAt(xRule, xOf(curve.points.at(i)), xPath, i);
      checks.checkAt(yRule, yOf(curve.points.at(i)), yPath, i);
    }
  }
}

void checkAllCurves(QList<HydraulicSimulationStatus>& failures, const NetworkHydraulic& network) {
  // Shared by the three curve kinds that have flow as their abscissa. The placeholder stays in the
  // text until a point fails, for example as "points[2].flow_m3_per_h".
  const QString flow = QStringLiteral("points[%1].flow_m3_per_h");
  checkCurves(
      failures, network.curves_tank_volume, QStringLiteral("points[%1].water_level_m"),
      QStringLiteral("points[%1].volume_m3"), [](const auto& p) { return p.water_level_m; },
      [](const auto& p) { return p.volume_m3; }, numericRuleOf(table::kTankVolumeCurveLevel.run),
      numericRuleOf(table::kTankVolumeCurveVolume.run));
  checkCurves(
      failures, network.curves_pump_head, flow, QStringLiteral("points[%1].head_gain_m"),
      [](const auto& p) { return p.flow_m3_per_h; }, [](const auto& p) { return p.head_gain_m; },
      numericRuleOf(table::kPumpHeadCurveFlow.run), numericRuleOf(table::kPumpHeadCurveHead.run));
  checkCurves(
      failures, network.curves_pump_efficiency, flow, QStringLiteral("points[%1].efficiency_percent"),
      [](const auto& p) { return p.flow_m3_per_h; }, [](const auto& p) { return p.efficiency_percent; },
      numericRuleOf(table::kPumpEfficiencyCurveFlow.run),
      numericRuleOf(table::kPumpEfficiencyCurveEfficiency.run));
  checkCurves(
      failures, network.curves_valve_headloss, flow, QStringLiteral("points[%1].head_loss_m"),
      [](const auto& p) { return p.flow_m3_per_h; }, [](const auto& p) { return p.head_loss_m; },
      numericRuleOf(table::kValveHeadlossCurveFlow.run), numericRuleOf(table::kValveHeadlossCurveLoss.run));
  checkCurves(
      failures, network.curves_valve_characteristic, QStringLiteral("points[%1].position_percent"),
      QStringLiteral("points[%1].relative_flow_percent"), [](const auto& p) { return p.position_percent; },
      [](const auto& p) { return p.relative_flow_percent; },
      numericRuleOf(table::kValveCharacteristicCurvePosition.run),
      numericRuleOf(table::kValveCharacteristicCurveFlow.run));
  checkCurves(
      failures, network.curves_generic, QStringLiteral("points[%1].x"), QStringLiteral("points[%1].y"),
      [](const auto& p) { return p.x; }, [](const auto& p) { return p.y; },
      numericRuleOf(table::kGenericCurveX.run), NumericRule::Finite);
}

void checkMap(QList<HydraulicSimulationStatus>& failures, const NetworkHydraulic& network) {
  for (const HydraulicMapLabel& label : network.map_labels) {
    // The label's own id and UUID identify it in the failure, which is why the path
    // "map_labels.coordinate_wgs84" needs no index. The entity type is Network, the same as for
    // the backdrop below.
    const EntityChecks checks(failures, EntityType::Network, label.id, label.uuid);
    checks.check(NumericRule::LongitudeDeg, label.coordinate_wgs84.longitude_deg,
                 QStringLiteral("map_labels.coordinate_wgs84.longitude_deg"));
    checks.check(NumericRule::LatitudeDeg, label.coordinate_wgs84.latitude_deg,
                 QStringLiteral("map_labels.coordinate_wgs84.latitude_deg"));
  }
  const HydraulicMapBackdrop& backdrop = network.map_backdrop;
  // This return leaves the whole function, so the labels have to be handled before it. A check
  // placed further down would be skipped for networks with the backdrop turned off.
  if (!backdrop.enabled) {
    return;
  }
  const EntityChecks checks(failures, EntityType::Network, network.name, network.uuid);
  checks.check(NumericRule::LongitudeDeg, backdrop.lower_left_wgs84.longitude_deg,
               QStringLiteral("map_backdrop.lower_left_wgs84.longitude_deg"));
  checks.check(NumericRule::LatitudeDeg, backdrop.lower_left_wgs84.latitude_deg,
               QStringLiteral("map_backdrop.lower_left_wgs84.latitude_deg"));
  checks.check(NumericRule::LongitudeDeg, backdrop.upper_right_wgs84.longitude_deg,
               QStringLiteral("map_backdrop.upper_right_wgs84.longitude_deg"));
  checks.check(NumericRule::LatitudeDeg, backdrop.upper_right_wgs84.latitude_deg,
               QStringLiteral("map_backdrop.upper_right_wgs84.latitude_deg"));
  // The offsets take their rules from the table, whereas the corners above use the plain longitude
  // and latitude rules, because an offset is a shift and not a position.
  checks.check(table::kBackdropOffsetLongitude, backdrop.offset_longitude_deg,
               QStringLiteral("map_backdrop.offset_longitude_deg"));
  checks.check(table::kBackdropOffsetLatitude, backdrop.offset_latitude_deg,
               QStringLiteral("map_backdrop.offset_latitude_deg"));
}

// Sections 9 to 12: the enabled nodes.
template <class Node>
void checkNodeQuality(const EntityChecks& checks, const Node& node) {
  checks.check(NumericRule::FiniteNonNegative, node.initial_chemical_concentration_mg_per_l,
               QStringLiteral("initial_chemical_concentration_mg_per_l"));
  checks.check(NumericRule::FiniteNonNegative, node.initial_water_age_h,
               QStringLiteral("initial_water_age_h"));
  // Both source values are examined whatever the source type.
  checks.check(NumericRule::FiniteNonNegative, node.quality_source.chemical_concentration_mg_per_l,
               QStringLiteral("quality_source.chemical_concentration_mg_per_l"));
  checks.check(NumericRule::FiniteNonNegative, node.quality_source.chemical_mass_flow_mg_per_min,
               QStringLiteral("quality_source.chemical_mass_flow_mg_per_min"));
}

// The value that the input form uses: terrain plus offset, or the direct value.
// terrainRow and offsetRow are the rows of the node kind's terrain elevation and offset.
void checkElevation(const EntityChecks& checks, HydraulicNodeElevationInputType type, double direct,
                    const QString& directPath, double terrain, double offset, const QString& offsetPath,
                    const FieldValueRules& terrainRow, const FieldValueRules& offsetRow) {
  // Terrain and offset are judged one by one and their sum is not. In this form the direct value
  // is left alone, even if it is NaN; in any other form the terrain and offset are left alone
  // instead.
  if (type == HydraulicNodeElevationInputType::TerrainElevationOffset) {
    checks.check(terrainRow, terrain, QStringLiteral("terrain_elevation_m"));
    checks.check(offsetRow, offset, offsetPath);
  } else {
    // directPath differs by node kind, since the direct value is an elevation for a junction, a
    // bottom elevation for a tank and a hydraulic head for a reservoir.
    checks.check(NumericRule::Finite, direct, directPath);
  }
}

void checkJunctions(QList<HydraulicSimulationStatus>& failures, const NetworkHydraulic& network) {
  for (const HydraulicNodeJunction& junction : network.nodes_junctions) {
    if (!junction.metadata.enabled) {
      continue;
    }
    const EntityChecks checks(failures, EntityType::Junction, junction.id, junction.uuid);
    checkNodeQuality(checks, junction);
    checkElevation(checks, junction.elevation_input_type, junction.elevation_m, QStringLiteral("elevation_m"),
                   junction.terrain_elevation_m, junction.elevation_offset_m,
                   QStringLiteral("elevation_offset_m"), table::kJunctionTerrainElevation,
                   table::kJunctionElevationOffset);
    checks.check(NumericRule::FiniteNonNegative, junction.emitter.coefficient,
                 QStringLiteral("emitter.coefficient"));
    // The exponent is judged even when the coefficient is 0 and the emitter has no effect. The
    // comparison between junctions further down leaves such emitters out.
    checks.check(NumericRule::FinitePositive, junction.emitter.pressure_exponent,
                 QStringLiteral("emitter.pressure_exponent"));
    checks.checkCoordinate(junction.coordinate_wgs84);
    // A junction may have no demands, which passes. Otherwise each category is reported by its
    // position, for example "demands[1].base_demand_m3_per_h" for the second.
    for (qsizetype i = 0; i < junction.demands.size(); ++i) {
      checks.checkAt(NumericRule::Finite, junction.demands.at(i).base_demand_m3_per_h,
                     QStringLiteral("demands[%1].base_demand_m3_per_h"), i);
    }
  }
}

// The toolkit has one emitter exponent for the whole network: every enabled emitter must use the
// exponent of the first one.
void checkCommonEmitterExponent(QList<HydraulicSimulationStatus>& failures, const NetworkHydraulic& network) {
  // Stays empty until the first emitter that takes part is found, and is not changed after that.
  // With exponents 0.5, 0.5 and 0.6 the third junction fails; with 0.6, 0.5 and 0.5 the second and
  // third do, since the order of the list decides which value is expected.
  std::optional<double> reference;
  for (const HydraulicNodeJunction& junction : network.nodes_junctions) {
    const double exponent = junction.emitter.pressure_exponent;
    // Written as a negated comparison so that a NaN coefficient is skipped as well as zero and
    // negative ones. Non-finite exponents are skipped because checkJunctions reports them, and
    // taking one as the reference would spoil the later comparisons.
    if (!junction.metadata.enabled || !(junction.emitter.coefficient > 0.0) || !std::isfinite(exponent)) {
      continue;
    }
    if (!reference.has_value()) {
      reference = exponent;
    } else if (differs(exponent, *reference)) {
      // A temporary is enough here: it is built just for a junction that disagrees and lasts until
      // the status has been appended.
      EntityChecks(failures, EntityType::Junction, junction.id, junction.uuid)
          .inconsistent(
              Operation::ConfigureHydraulics,
              QStringLiteral("Enabled junction emitters must use one common pressure exponent because "
                             "EPANET exposes a network-wide emitter exponent"),
              {QStringLiteral("emitter.pressure_exponent: %1; expected %2")
                   .arg(QString::number(exponent, 'g', 17), QString::number(*reference, 'g', 17))});
    }
  }
}

void checkReservoirs(QList<HydraulicSimulationStatus>& failures, const NetworkHydraulic& network) {
  for (const HydraulicNodeReservoir& reservoir : network.nodes_reservoirs) {
    if (!reservoir.metadata.enabled) {
      continue;
    }
    const EntityChecks checks(failures, EntityType::Reservoir, reservoir.id, reservoir.uuid);
    checkNodeQuality(checks, reservoir);
    // The same choice as for junctions, with the hydraulic head in the place of the elevation and
    // the head offset in the place of the elevation offset.
    checkElevation(checks, reservoir.head_input_type, reservoir.hydraulic_head_m,
                   QStringLiteral("hydraulic_head_m"), reservoir.terrain_elevation_m,
                   reservoir.hydraulic_head_offset_m, QStringLiteral("hydraulic_head_offset_m"),
                   table::kReservoirTerrainElevation, table::kReservoirHeadOffset);
    checks.checkCoordinate(reservoir.coordinate_wgs84);
  }
}

void checkTankGeometry(const EntityChecks& checks, const HydraulicNodeTank& tank) {
  // Judges the one dimension that the input form uses. A cylindrical tank with a diameter of 10
  // and a NaN cross-section area passes, because the area is not read for that form.
  switch (tank.geometry_input_type) {
    case HydraulicNodeTankGeometryInputType::Cylindrical:
      checks.check(table::kTankDiameter, tank.diameter_m, QStringLiteral("diameter_m"));
      break;
    case HydraulicNodeTankGeometryInputType::UniformArea:
      checks.check(table::kTankCrossSectionArea, tank.cross_section_area_m2,
                   QStringLiteral("cross_section_area_m2"));
      break;
    case HydraulicNodeTankGeometryInputType::MaximumVolume:
      checks.check(table::kTankVolumeAtMaximumLevel, tank.volume_at_maximum_level_m3,
                   QStringLiteral("volume_at_maximum_level_m3"));
      break;
    default:
      break;  // a volume curve holds the geometry
  }
}

void checkTanks(QList<HydraulicSimulationStatus>& failures, const NetworkHydraulic& network) {
  // Read once from the network, since the loop compares each overriding tank with this one value.
  const double networkOrder = network.options_reaction.global_tank_bulk_reaction.order;
  for (const HydraulicNodeTank& tank : network.nodes_tanks) {
    if (!tank.metadata.enabled) {
      continue;
    }
    const EntityChecks checks(failures, EntityType::Tank, tank.id, tank.uuid);
    checkNodeQuality(checks, tank);
    // The mixing fraction is judged for each enabled tank, whatever its mixing model, and has its
    // own reason text because the bounds are passed directly instead of through a NumericRule.
    if (!velto::model::value_rules::between(tank.mixing_fraction, 0.0, 1.0)) {
      checks.invalid(QStringLiteral("mixing_fraction"), QStringLiteral("must be finite and between 0 and 1"));
    }
    checks.check(NumericRule::Finite, tank.bulk_reaction.coefficient,
                 QStringLiteral("bulk_reaction.coefficient"));
    checks.check(NumericRule::Finite, tank.bulk_reaction.order, QStringLiteral("bulk_reaction.order"));
    // The order matters just when the tank overrides the network's reaction. With a network order
    // of 1, an overriding tank of order 2 fails, while the same tank without the override passes.
    // A non-finite tank order was reported a step earlier and is not reported again as a mismatch;
    // a NaN network order gives no mismatch either.
    if (tank.override_bulk_reaction && std::isfinite(tank.bulk_reaction.order) &&
        differs(tank.bulk_reaction.order, networkOrder)) {
      checks.inconsistent(
          Operation::ConfigureQuality,
          QStringLiteral("Tank bulk reaction order must match the network-wide EPANET tank reaction "
                         "order"));
    }
    checkElevation(checks, tank.elevation_input_type, tank.bottom_elevation_m,
                   QStringLiteral("bottom_elevation_m"), tank.terrain_elevation_m, tank.bottom_offset_m,
                   QStringLiteral("bottom_offset_m"), table::kTankTerrainElevation, table::kTankBottomOffset);
    // The three levels are judged one at a time by their rows and are not compared with each other
    // here.
    checks.checkRows({{"water_level_initial_m", tank.water_level_initial_m, table::kTankInitialLevel},
                      {"water_level_minimum_m", tank.water_level_minimum_m, table::kTankMinimumLevel},
                      {"water_level_maximum_m", tank.water_level_maximum_m, table::kTankMaximumLevel}});
    checks.check(NumericRule::FiniteNonNegative, tank.minimum_volume_m3, QStringLiteral("minimum_volume_m3"));
    checkTankGeometry(checks, tank);
    checks.checkCoordinate(tank.coordinate_wgs84);
  }
}

// Sections 13 to 15: the enabled links.
void checkPipeRoughness(const EntityChecks& checks, const HydraulicLinkPipe& pipe,
                        HydraulicHeadlossFormula formula) {
  switch (formula) {
    case HydraulicHeadlossFormula::HazenWilliams:
      checks.check(table::kPipeRoughnessHazenWilliams, pipe.roughness_hazen_williams,
                   QStringLiteral("roughness_hazen_williams"));
      break;
    case HydraulicHeadlossFormula::DarcyWeisbach:
      checks.check(table::kPipeRoughnessDarcyWeisbach, pipe.roughness_darcy_weisbach_mm,
                   QStringLiteral("roughness_darcy_weisbach_mm"));
      break;
    case HydraulicHeadlossFormula::ChezyManning:
      checks.check(table::kPipeRoughnessChezyManning, pipe.roughness_chezy_manning,
                   QStringLiteral("roughness_chezy_manning"));
      break;
    default:
      break;
  }
}

void checkPipes(QList<HydraulicSimulationStatus>& failures, const NetworkHydraulic& network) {
  // Pipes are compared with the global pipe orders, one for bulk and one for wall reactions; tanks
  // have a separate bulk order.
  const double bulkOrder = network.options_reaction.global_pipe_bulk_reaction.order;
  const double wallOrder = network.options_reaction.global_pipe_wall_reaction.order;
  const HydraulicHeadlossFormula formula = network.options_hydraulic.headloss_formula;
  for (const HydraulicLinkPipe& pipe : network.links_pipes) {
    if (!pipe.metadata.enabled) {
      continue;
    }
    const EntityChecks checks(failures, EntityType::Pipe, pipe.id, pipe.uuid);
    checks.check(NumericRule::Finite, pipe.bulk_reaction.coefficient,
                 QStringLiteral("bulk_reaction.coefficient"));
    // Coefficients and orders are judged for each enabled pipe, with or without an override. The
    // override flags below decide just whether an order must also match the network's.
    checks.check(NumericRule::Finite, pipe.bulk_reaction.order, QStringLiteral("bulk_reaction.order"));
    checks.check(NumericRule::Finite, pipe.wall_reaction.coefficient,
                 QStringLiteral("wall_reaction.coefficient"));
    checks.checkWallOrder(pipe.wall_reaction.order, QStringLiteral("wall_reaction.order"));
    if (pipe.override_bulk_reaction && std::isfinite(pipe.bulk_reaction.order) &&
        differs(pipe.bulk_reaction.order, bulkOrder)) {
      checks.inconsistent(
          Operation::ConfigureQuality,
          QStringLiteral("Pipe bulk reaction order must match the network-wide EPANET bulk reaction "
                         "order"));
    }
    // Separate from the 0 or 1 test above, so one value can give two failures: an overriding pipe
    // of wall order 2 in a network of order 1 is both invalid and inconsistent.
    if (pipe.override_wall_reaction && std::isfinite(pipe.wall_reaction.order) &&
        differs(pipe.wall_reaction.order, wallOrder)) {
      checks.inconsistent(
          Operation::ConfigureQuality,
          QStringLiteral("Pipe wall reaction order must match the network-wide EPANET wall reaction "
                         "order"));
    }
    // A measured length takes precedence, and the calculated one is judged just when there is no
    // measurement. Both are reported as "length_m", so the path does not tell which was used. A
    // bad measured length fails even if the calculated one is fine.
    checks.check(table::kPipeCalculatedLength, pipe.length_measured_m.value_or(pipe.length_calculated_m),
                 QStringLiteral("length_m"));
    checks.check(NumericRule::FinitePositive, pipe.diameter_mm, QStringLiteral("diameter_mm"));
    checkPipeRoughness(checks, pipe, formula);
    checks.check(NumericRule::FiniteNonNegative, pipe.minor_loss_coefficient,
                 QStringLiteral("minor_loss_coefficient"));
    checks.check(table::kPipeLeakArea, pipe.leak_area_mm2_per_100m, QStringLiteral("leak_area_mm2_per_100m"));
    checks.check(table::kPipeLeakExpansion, pipe.leak_area_expansion_per_pressure_head_mm2_per_m,
                 QStringLiteral("leak_area_expansion_per_pressure_head_mm2_per_m"));
    checks.checkVertices(pipe.vertices);
  }
}

void checkPumps(QList<HydraulicSimulationStatus>& failures, const NetworkHydraulic& network) {
  for (const HydraulicLinkPump& pump : network.links_pumps) {
    if (!pump.metadata.enabled) {
      continue;
    }
    const EntityChecks checks(failures, EntityType::Pump, pump.id, pump.uuid);
    // The power is read for constant-power pumps alone; a pump defined in another way may hold any
    // number there.
    if (pump.definition_type == HydraulicLinkPumpDefinitionType::ConstantPower) {
      checks.check(table::kPumpConstantPower, pump.constant_power_kw, QStringLiteral("constant_power_kw"));
    }
    checks.check(NumericRule::FiniteNonNegative, pump.initial_speed_ratio,
                 QStringLiteral("initial_speed_ratio"));
    // The constant efficiency is judged just for pumps that use it. The other efficiency inputs
    // draw on values checked elsewhere, such as the global efficiency in checkSolverOptions.
    if (pump.efficiency_input_type == HydraulicLinkPumpEfficiencyInputType::Constant) {
      checks.check(table::kPumpConstantEfficiency, pump.constant_efficiency_percent,
                   QStringLiteral("constant_efficiency_percent"));
    }
    // Unlike the two conditions above, this one excludes a single form: any price input other than
    // Global has the pump's own price judged.
    if (pump.energy_price_input_type != HydraulicLinkPumpEnergyPriceInputType::Global) {
      checks.check(table::kPumpEnergyPrice, pump.energy_price_per_kw_h,
                   QStringLiteral("energy_price_per_kw_h"));
    }
    checks.checkVertices(pump.vertices);
  }
}

void checkValveSetting(const EntityChecks& checks, const HydraulicLinkValve& valve) {
  // Which field is the setting depends on the valve type. The three pressure valves share the
  // pressure head, and the others that have a number use flow, loss coefficient or position. A new
  // type falls to the default and goes unchecked until it gets a case.
  switch (valve.type) {
    case HydraulicLinkValveType::PRV:
    case HydraulicLinkValveType::PSV:
    case HydraulicLinkValveType::PBV:
      checks.check(NumericRule::Finite, valve.setting_pressure_head_m,
                   QStringLiteral("setting_pressure_head_m"));
      break;
    case HydraulicLinkValveType::FCV:
      checks.check(table::kValveSettingFlow, valve.setting_flow_m3_per_h,
                   QStringLiteral("setting_flow_m3_per_h"));
      break;
    case HydraulicLinkValveType::TCV:
      checks.check(table::kValveSettingLossCoefficient, valve.setting_loss_coefficient,
                   QStringLiteral("setting_loss_coefficient"));
      break;
    case HydraulicLinkValveType::PCV:
      checks.check(table::kValveSettingPosition, valve.setting_position_percent,
                   QStringLiteral("setting_position_percent"));
      break;
    default:
      break;  // a GPV's curve is its setting
  }
}

void checkValves(QList<HydraulicSimulationStatus>& failures, const NetworkHydraulic& network) {
  for (const HydraulicLinkValve& valve : network.links_valves) {
    if (!valve.metadata.enabled) {
      continue;
    }
    const EntityChecks checks(failures, EntityType::Valve, valve.id, valve.uuid);
    // The diameter and the minor loss apply to all valve types, so they are judged before the type
    // decides which setting is read.
    checks.check(table::kValveDiameter, valve.diameter_mm, QStringLiteral("diameter_mm"));
    checks.check(NumericRule::FiniteNonNegative, valve.minor_loss_coefficient,
                 QStringLiteral("minor_loss_coefficient"));
    checkValveSetting(checks, valve);
    checks.checkVertices(valve.vertices);
  }
}

// Sections 16 and 17: controls and rules, enabled or not.
void collectLinkSettingFailures(const EntityChecks& checks, const HydraulicControlLinkSetting& setting,
                                const QString& prefix) {
  const std::pair<const char*, const std::optional<double>*> members[] = {
      {"pump_speed_ratio", &setting.pump_speed_ratio},
      {"valve_pressure_head_m", &setting.valve_pressure_head_m},
      {"valve_flow_m3_per_h", &setting.valve_flow_m3_per_h},
      {"valve_loss_coefficient", &setting.valve_loss_coefficient},
      {"valve_position_percent", &setting.valve_position_percent},
  };
  for (const auto& [member, value] : members) {
    // The pointer leads to an optional, so two dereferences reach the number. The test for a value
    // must stay on the left, because dereferencing an empty optional is undefined. An unset member
    // is valid.
    if (value->has_value() && !passesNumericRule(NumericRule::Finite, **value)) {
      checks.invalid(prefix + QLatin1String(member), numericRuleReason(NumericRule::Finite));
    }
  }
}

void checkControls(QList<HydraulicSimulationStatus>& failures, const NetworkHydraulic& network) {
  for (const HydraulicControlSimple& control : network.controls_simple) {
    const EntityChecks checks(failures, EntityType::Control, control.id, control.uuid);
    // For simple controls the setting is examined just with this action; other actions skip it.
    // Rule actions further down are examined whatever their action is.
    if (control.action == HydraulicControlActionType::SetSpeed) {
      collectLinkSettingFailures(checks, control.setting, QStringLiteral("setting."));
    }
    // Both trigger values are judged for either of the two level types, because the code does not
    // look up what kind of node the control watches. Other control types have neither value
    // examined.
    if (control.type == HydraulicControlSimpleType::BelowLevel ||
        control.type == HydraulicControlSimpleType::AboveLevel) {
      checks.check(table::kSimpleControlTriggerLevel, control.trigger_water_level_m,
                   QStringLiteral("trigger_water_level_m"));
      checks.check(NumericRule::Finite, control.trigger_pressure_head_m,
                   QStringLiteral("trigger_pressure_head_m"));
    }
  }
}

void checkPremise(const EntityChecks& checks, const HydraulicControlRulePremise& premise, qsizetype index) {
  // Built once for each premise and reused for its own fields and for the nested link setting. The
  // third premise gives "premises[2]." and, for a speed,
  // "premises[2].link_setting.pump_speed_ratio".
  const QString prefix = QStringLiteral("premises[%1].").arg(index);
  struct PremiseValue {
    const char* member;
    const std::optional<double>* value;
    NumericRule rule;
  };
  // The water level is the one entry with a rule from the value rule table; the others share the
  // Finite rule. The table holds pointers into the premise, so it must not outlive it.
  const PremiseValue values[] = {
      {"demand_m3_per_h", &premise.demand_m3_per_h, NumericRule::Finite},
      {"hydraulic_head_m", &premise.hydraulic_head_m, NumericRule::Finite},
      {"water_level_m", &premise.water_level_m, numericRuleOf(table::kRulePremiseLevel.run)},
      {"pressure_head_m", &premise.pressure_head_m, NumericRule::Finite},
      {"flow_m3_per_h", &premise.flow_m3_per_h, NumericRule::Finite},
      {"power_kw", &premise.power_kw, NumericRule::Finite},
  };
  for (const PremiseValue& entry : values) {
    // An unset field passes, so a premise needs to fill in just the quantity that it compares.
    if (entry.value->has_value() && !passesNumericRule(entry.rule, **entry.value)) {
      checks.invalid(prefix + QLatin1String(entry.member), numericRuleReason(entry.rule));
    }
  }
  collectLinkSettingFailures(checks, premise.link_setting, prefix + QStringLiteral("link_setting."));
}

void checkRules(QList<HydraulicSimulationStatus>& failures, const NetworkHydraulic& network) {
  // The same for all rules and for both branches, so it is made once, outside the loop.
  const QString actionPrefix = QStringLiteral("action.setting.");
  for (const HydraulicControlRule& rule : network.controls_rules) {
    const EntityChecks checks(failures, EntityType::Rule, rule.id, rule.uuid);
    checks.check(NumericRule::Finite, rule.priority, QStringLiteral("priority"));
    for (qsizetype i = 0; i < rule.premises.size(); ++i) {
      checkPremise(checks, rule.premises.at(i), i);
    }
    // The path carries no action index and does not tell THEN from ELSE: order tells them apart.
    for (const HydraulicControlRuleAction& action : rule.actions_then) {
      collectLinkSettingFailures(checks, action.setting, actionPrefix);
    }
    for (const HydraulicControlRuleAction& action : rule.actions_else) {
      collectLinkSettingFailures(checks, action.setting, actionPrefix);
    }
  }
}

}  // namespace

// Declared outside the unnamed namespace, so it can be called from other source files, while the
// section checks above cannot. It takes no EntityChecks and passes the network's name and UUID to
// the status itself.
void collectReportThresholdFailures(QList<HydraulicSimulationStatus>& failures,
                                    const std::optional<double>& threshold, const QString& fieldPath,
                                    const NetworkHydraulic& network) {
  // The reason text differs from the standard Finite one to make clear that leaving the threshold
  // unset is allowed.
  if (threshold.has_value() && !passesNumericRule(NumericRule::Finite, *threshold)) {
    failures.append(invalidNumeric(EntityType::Report, network.name, network.uuid, fieldPath,
                                   QStringLiteral("must be finite when configured")));
  }
}

// Returns an empty list when nothing failed. Changing the order of the calls changes the order of
// the failures that callers see, and a new section check has no effect until it is called here.
// The network is read but not changed.
QList<HydraulicSimulationStatus> validateNumerics(const NetworkHydraulic& network) {
  QList<HydraulicSimulationStatus> failures;
  checkReactionOptions(failures, network);
  checkSolverOptions(failures, network);
  checkReportThresholds(failures, network);
  checkPatterns(failures, network);
  checkAllCurves(failures, network);
  checkMap(failures, network);
  checkJunctions(failures, network);
  // Follows the junction checks because it passes over non-finite exponents and relies on them
  // being reported there. It is a separate pass, so mismatches come after the failures of all
  // junctions.
  checkCommonEmitterExponent(failures, network);
  checkReservoirs(failures, network);
  checkTanks(failures, network);
  checkPipes(failures, network);
  checkPumps(failures, network);
  checkValves(failures, network);
  checkControls(failures, network);
  checkRules(failures, network);
  return failures;
}

}  // namespace velto::simulation::EpanetNetworkValidatorParts
