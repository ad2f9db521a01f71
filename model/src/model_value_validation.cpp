/*
 * Judges the numbers stored in hydraulic records, field by field, and leaves what their UUIDs
 * refer to aside. Overloads of one check function call each other from the root down to shared
 * sub-records, extending the path they were given so that an issue names the field. They share one
 * Rules object, which collects the issues in the caller's report, and no check stops at a failure.
 * The entry points start the same overloads at three depths: one entity, the root's own settings,
 * or the whole network.
 */
#include <velto/model/model_value_validation.h>

#include "validation_rules.h"

#include <cmath>

namespace velto::model {
namespace {

using Path = ValidationPath;
namespace table = value_rule_table;

// Shared sub-records.

void check(Rules& rules, const Path& path, const CoordinateWGS84& coordinate) {
  // Longitude and latitude have their limits written here, while altitude takes them from the
  // shared rule table. Where a rule comes through byRule, a change of limit belongs in that table
  // and reaches the checks that name the same entry.
  rules.between(path.field("longitude_deg"), coordinate.longitude_deg, -180.0, 180.0);
  rules.between(path.field("latitude_deg"), coordinate.latitude_deg, -90.0, 90.0);
  rules.byRule(path.field("altitude_m"), coordinate.altitude_m, table::kAltitude.store);
}

void check(Rules& rules, const Path& path, const WaterQualityBulkReaction& reaction) {
  // Coefficient and order just have to be finite, so a negative coefficient passes. The wall
  // overload below differs in its order, which goes through a rule of its own.
  rules.finite(path.field("coefficient"), reaction.coefficient);
  rules.finite(path.field("order"), reaction.order);
}

void check(Rules& rules, const Path& path, const WaterQualityWallReaction& reaction) {
  rules.finite(path.field("coefficient"), reaction.coefficient);
  rules.wallReactionOrder(path.field("order"), reaction.order);
}

void check(Rules& rules, const Path& path, const HydraulicNodeQualitySource& source) {
  // Both amounts are judged without looking at any other field of the source. Its pattern UUID is
  // left to the reference walk in model_validation.cpp.
  rules.atLeast(path.field("chemical_concentration_mg_per_l"), source.chemical_concentration_mg_per_l, 0.0);
  rules.atLeast(path.field("chemical_mass_flow_mg_per_min"), source.chemical_mass_flow_mg_per_min, 0.0);
}

void check(Rules& rules, const Path& path, const HydraulicControlLinkSetting& setting) {
  // Rules::present receives the rule as a member pointer, with the rule's bounds after the value:
  // 0.0 here is the lower limit that atLeast gets. Each setting is judged on its own, without
  // asking which kind of link the control acts on.
  rules.present(&Rules::atLeast, path.field("pump_speed_ratio"), setting.pump_speed_ratio, 0.0);
  // Pressure head need only be finite, so unlike the flow and loss settings it may be negative.
  rules.present(&Rules::finite, path.field("valve_pressure_head_m"), setting.valve_pressure_head_m);
  rules.present(&Rules::atLeast, path.field("valve_flow_m3_per_h"), setting.valve_flow_m3_per_h, 0.0);
  rules.present(&Rules::atLeast, path.field("valve_loss_coefficient"), setting.valve_loss_coefficient, 0.0);
  rules.present(&Rules::between, path.field("valve_position_percent"), setting.valve_position_percent, 0.0,
                100.0);
}

void checkDemands(Rules& rules, const Path& path, const QList<HydraulicDemand>& demands) {
  // The path carries the index, so with three demands and a bad last one the issue points to item
  // 2. Base demand has no lower limit here; -5 passes as long as it is finite.
  for (qsizetype i = 0; i < demands.size(); ++i) {
    rules.finite(path.item("demands", i).field("base_demand_m3_per_h"), demands[i].base_demand_m3_per_h);
  }
}

void checkVertices(Rules& rules, const Path& path, const QList<HydraulicLinkVertex>& vertices) {
  for (qsizetype i = 0; i < vertices.size(); ++i) {
    // Each vertex goes through the full coordinate check, altitude included; an empty list adds
    // nothing.
    check(rules, path.item("vertices", i).field("coordinate_wgs84"), vertices[i].coordinate_wgs84);
  }
}

template <class Node>
void checkInitialQuality(Rules& rules, const Path& path, const Node& node) {
  // Works for any node type that has these three members; junction, reservoir and tank use it,
  // which keeps their quality limits identical.
  rules.atLeast(path.field("initial_chemical_concentration_mg_per_l"),
                node.initial_chemical_concentration_mg_per_l, 0.0);
  rules.atLeast(path.field("initial_water_age_h"), node.initial_water_age_h, 0.0);
  check(rules, path.field("quality_source"), node.quality_source);
}

// Nodes and demand points.

void check(Rules& rules, const Path& path, const HydraulicNodeJunction& junction) {
  check(rules, path.field("coordinate_wgs84"), junction.coordinate_wgs84);
  rules.finite(path.field("elevation_m"), junction.elevation_m);
  rules.byRule(path.field("terrain_elevation_m"), junction.terrain_elevation_m,
               table::kJunctionTerrainElevation.store);
  rules.byRule(path.field("elevation_offset_m"), junction.elevation_offset_m,
               table::kJunctionElevationOffset.store);
  checkDemands(rules, path, junction.demands);
  // A coefficient of 0 is accepted, but the exponent has to be above 0, so an emitter with
  // coefficient 0 still needs a positive exponent.
  rules.atLeast(path.field("emitter").field("coefficient"), junction.emitter.coefficient, 0.0);
  rules.positive(path.field("emitter").field("pressure_exponent"), junction.emitter.pressure_exponent);
  checkInitialQuality(rules, path, junction);
}

void check(Rules& rules, const Path& path, const HydraulicNodeReservoir& reservoir) {
  check(rules, path.field("coordinate_wgs84"), reservoir.coordinate_wgs84);
  rules.finite(path.field("hydraulic_head_m"), reservoir.hydraulic_head_m);
  rules.byRule(path.field("terrain_elevation_m"), reservoir.terrain_elevation_m,
               table::kReservoirTerrainElevation.store);
  rules.byRule(path.field("hydraulic_head_offset_m"), reservoir.hydraulic_head_offset_m,
               table::kReservoirHeadOffset.store);
  checkInitialQuality(rules, path, reservoir);
}

void check(Rules& rules, const Path& path, const HydraulicNodeTank& tank) {
  check(rules, path.field("coordinate_wgs84"), tank.coordinate_wgs84);
  rules.finite(path.field("bottom_elevation_m"), tank.bottom_elevation_m);
  rules.byRule(path.field("terrain_elevation_m"), tank.terrain_elevation_m,
               table::kTankTerrainElevation.store);
  rules.byRule(path.field("bottom_offset_m"), tank.bottom_offset_m, table::kTankBottomOffset.store);
  // Kept in a variable because two checks report on it: the field's own rule and the comparison of
  // the three levels below.
  const Path initial = path.field("water_level_initial_m");
  rules.byRule(initial, tank.water_level_initial_m, table::kTankInitialLevel.store);
  rules.byRule(path.field("water_level_minimum_m"), tank.water_level_minimum_m,
               table::kTankMinimumLevel.store);
  rules.byRule(path.field("water_level_maximum_m"), tank.water_level_maximum_m,
               table::kTankMaximumLevel.store);
  // Strict comparisons: one that involves a NaN is false and adds nothing.
  if (tank.water_level_minimum_m > tank.water_level_initial_m ||
      tank.water_level_initial_m > tank.water_level_maximum_m) {
    // One issue is added even when both comparisons hold, as with minimum 4, initial 3 and maximum
    // 2; it is placed on the initial level. Equal levels pass, so 2, 2 and 2 raises nothing.
    rules.issue(initial, QStringLiteral("tank levels must satisfy minimum <= initial <= maximum"));
  }
  // Diameter, cross-section area and volume are judged one by one; whether they agree with each
  // other is not tested here.
  rules.byRule(path.field("diameter_m"), tank.diameter_m, table::kTankDiameter.store);
  rules.byRule(path.field("cross_section_area_m2"), tank.cross_section_area_m2,
               table::kTankCrossSectionArea.store);
  rules.byRule(path.field("volume_at_maximum_level_m3"), tank.volume_at_maximum_level_m3,
               table::kTankVolumeAtMaximumLevel.store);
  rules.atLeast(path.field("minimum_volume_m3"), tank.minimum_volume_m3, 0.0);
  checkInitialQuality(rules, path, tank);
  rules.between(path.field("mixing_fraction"), tank.mixing_fraction, 0.0, 1.0);
  check(rules, path.field("bulk_reaction"), tank.bulk_reaction);
}

void check(Rules& rules, const Path& path, const HydraulicDemandPoint& point) {
  check(rules, path.field("coordinate_wgs84"), point.coordinate_wgs84);
  // Judged whatever the attachment type is, whereas the reference walk looks at the position only
  // for points attached to a pipe.
  rules.between(path.field("attachment").field("pipe_position"), point.attachment.pipe_position, 0.0, 1.0);
  checkDemands(rules, path, point.demands);
}

// Links.

void check(Rules& rules, const Path& path, const HydraulicLinkPipe& pipe) {
  checkVertices(rules, path, pipe.vertices);
  rules.byRule(path.field("length_calculated_m"), pipe.length_calculated_m,
               table::kPipeCalculatedLength.store);
  rules.present(&Rules::positive, path.field("length_measured_m"), pipe.length_measured_m);
  rules.positive(path.field("diameter_mm"), pipe.diameter_mm);
  // All three roughness values are judged each time, without regard to which one a calculation
  // would use.
  rules.byRule(path.field("roughness_hazen_williams"), pipe.roughness_hazen_williams,
               table::kPipeRoughnessHazenWilliams.store);
  rules.byRule(path.field("roughness_darcy_weisbach_mm"), pipe.roughness_darcy_weisbach_mm,
               table::kPipeRoughnessDarcyWeisbach.store);
  rules.byRule(path.field("roughness_chezy_manning"), pipe.roughness_chezy_manning,
               table::kPipeRoughnessChezyManning.store);
  rules.atLeast(path.field("minor_loss_coefficient"), pipe.minor_loss_coefficient, 0.0);
  check(rules, path.field("bulk_reaction"), pipe.bulk_reaction);
  check(rules, path.field("wall_reaction"), pipe.wall_reaction);
  rules.byRule(path.field("leak_area_mm2_per_100m"), pipe.leak_area_mm2_per_100m, table::kPipeLeakArea.store);
  rules.byRule(path.field("leak_area_expansion_per_pressure_head_mm2_per_m"),
               pipe.leak_area_expansion_per_pressure_head_mm2_per_m, table::kPipeLeakExpansion.store);
}

void check(Rules& rules, const Path& path, const HydraulicLinkPump& pump) {
  checkVertices(rules, path, pump.vertices);
  rules.byRule(path.field("constant_power_kw"), pump.constant_power_kw, table::kPumpConstantPower.store);
  // A ratio of 0 passes, so a pump may start with no speed.
  rules.atLeast(path.field("initial_speed_ratio"), pump.initial_speed_ratio, 0.0);
  rules.byRule(path.field("constant_efficiency_percent"), pump.constant_efficiency_percent,
               table::kPumpConstantEfficiency.store);
  rules.byRule(path.field("energy_price_per_kw_h"), pump.energy_price_per_kw_h,
               table::kPumpEnergyPrice.store);
}

void check(Rules& rules, const Path& path, const HydraulicLinkValve& valve) {
  checkVertices(rules, path, valve.vertices);
  // As with a control's setting, pressure head has no lower limit beyond being finite, while the
  // other three settings take their limits from the table.
  rules.finite(path.field("setting_pressure_head_m"), valve.setting_pressure_head_m);
  rules.byRule(path.field("setting_flow_m3_per_h"), valve.setting_flow_m3_per_h,
               table::kValveSettingFlow.store);
  rules.byRule(path.field("setting_loss_coefficient"), valve.setting_loss_coefficient,
               table::kValveSettingLossCoefficient.store);
  rules.byRule(path.field("setting_position_percent"), valve.setting_position_percent,
               table::kValveSettingPosition.store);
  rules.byRule(path.field("diameter_mm"), valve.diameter_mm, table::kValveDiameter.store);
  rules.atLeast(path.field("minor_loss_coefficient"), valve.minor_loss_coefficient, 0.0);
}

// Libraries. Time patterns and multi-species patterns share the multiplier check.

void checkMultipliers(Rules& rules, const Path& path, const QList<double>& multipliers) {
  // An empty list passes, and so does a negative or zero multiplier; just NaN and infinities are
  // refused.
  for (qsizetype i = 0; i < multipliers.size(); ++i) {
    rules.finite(path.item("multipliers", i), multipliers[i]);
  }
}

void check(Rules& rules, const Path& path, const HydraulicPatternTime& pattern) {
  checkMultipliers(rules, path, pattern.multipliers);
}

void check(Rules& rules, const Path& path, const HydraulicPipeMaterial& material) {
  const QList<HydraulicPipeMaterialRoughnessAtAge>& rows = material.roughness_by_age;
  for (qsizetype i = 0; i < rows.size(); ++i) {
    const Path row = path.item("roughness_by_age", i);
    rules.integerAtLeast(row.field("age_years"), rows[i].age_years, 0);
    rules.byRule(row.field("roughness_hazen_williams"), rows[i].roughness_hazen_williams,
                 table::kMaterialRoughnessHazenWilliams.store);
    rules.byRule(row.field("roughness_darcy_weisbach_mm"), rows[i].roughness_darcy_weisbach_mm,
                 table::kMaterialRoughnessDarcyWeisbach.store);
    rules.byRule(row.field("roughness_chezy_manning"), rows[i].roughness_chezy_manning,
                 table::kMaterialRoughnessChezyManning.store);
    // Each row is compared with the one before it, not with the highest age so far. Counting rows
    // from 0, ages 0, 10, 5, 7 give one issue, on row 2, because 7 is above 5 again. Two
    // neighbours with equal ages are reported as well.
    if (i > 0 && rows[i - 1].age_years >= rows[i].age_years) {
      rules.issue(row, QStringLiteral("ages must strictly increase"));
    }
  }
}

// The two field rules of each point type, and its abscissa (the first field).
void checkPoint(Rules& rules, const Path& p, const HydraulicCurveTankVolumePoint& point) {
  // A new curve kind needs a checkPoint overload and an abscissa overload; the curve template
  // below calls both by point type.
  rules.byRule(p.field("water_level_m"), point.water_level_m, table::kTankVolumeCurveLevel.store);
  rules.byRule(p.field("volume_m3"), point.volume_m3, table::kTankVolumeCurveVolume.store);
}
void checkPoint(Rules& rules, const Path& p, const HydraulicCurvePumpHeadPoint& point) {
  rules.byRule(p.field("flow_m3_per_h"), point.flow_m3_per_h, table::kPumpHeadCurveFlow.store);
  rules.byRule(p.field("head_gain_m"), point.head_gain_m, table::kPumpHeadCurveHead.store);
}
void checkPoint(Rules& rules, const Path& p, const HydraulicCurvePumpEfficiencyPoint& point) {
  rules.byRule(p.field("flow_m3_per_h"), point.flow_m3_per_h, table::kPumpEfficiencyCurveFlow.store);
  rules.byRule(p.field("efficiency_percent"), point.efficiency_percent,
               table::kPumpEfficiencyCurveEfficiency.store);
}
void checkPoint(Rules& rules, const Path& p, const HydraulicCurveValveHeadlossPoint& point) {
  rules.byRule(p.field("flow_m3_per_h"), point.flow_m3_per_h, table::kValveHeadlossCurveFlow.store);
  rules.byRule(p.field("head_loss_m"), point.head_loss_m, table::kValveHeadlossCurveLoss.store);
}
void checkPoint(Rules& rules, const Path& p, const HydraulicCurveValveCharacteristicPoint& point) {
  rules.byRule(p.field("position_percent"), point.position_percent,
               table::kValveCharacteristicCurvePosition.store);
  rules.byRule(p.field("relative_flow_percent"), point.relative_flow_percent,
               table::kValveCharacteristicCurveFlow.store);
}
void checkPoint(Rules& rules, const Path& p, const HydraulicCurveGenericPoint& point) {
  rules.byRule(p.field("x"), point.x, table::kGenericCurveX.store);
  // y has no table entry: any finite number passes, negative ones included.
  rules.finite(p.field("y"), point.y);
}

double abscissa(const HydraulicCurveTankVolumePoint& point) {
  // The field that must increase from point to point. Here it is the water level; for the pump and
  // headloss curves it is the flow, and for the valve characteristic the position.
  return point.water_level_m;
}
double abscissa(const HydraulicCurvePumpHeadPoint& point) {
  return point.flow_m3_per_h;
}
double abscissa(const HydraulicCurvePumpEfficiencyPoint& point) {
  return point.flow_m3_per_h;
}
double abscissa(const HydraulicCurveValveHeadlossPoint& point) {
  return point.flow_m3_per_h;
}
double abscissa(const HydraulicCurveValveCharacteristicPoint& point) {
  return point.position_percent;
}
double abscissa(const HydraulicCurveGenericPoint& point) {
  return point.x;
}

// The six curve kinds: their points field by field, then the order of the points.
template <class Curve>
requires requires(const Curve& c) {
  // Admits types with a points member; a type without one is not considered and falls to its own
  // check overload. A later record type with a member of that name would land here and would then
  // need the two overloads above.
  c.points;
}
void check(Rules& rules, const Path& path, const Curve& curve) {
  const auto& points = curve.points;
  for (qsizetype i = 0; i < points.size(); ++i) {
    checkPoint(rules, path.item("points", i), points[i]);
  }
  // Only neighbours with finite abscissas are compared.
  for (qsizetype i = 1; i < points.size(); ++i) {
    const double previous = abscissa(points[i - 1]);
    const double current = abscissa(points[i]);
    // Written as !(current > previous) so that equal values are refused too: x values 0, 10, 10
    // give an issue on point 2. With 0, NaN, 0 neither pair is compared, and the order adds
    // nothing to what the field rule makes of the NaN.
    if (std::isfinite(previous) && std::isfinite(current) && !(current > previous)) {
      rules.issue(path.item("points", i), QStringLiteral("curve x values must strictly increase"));
    }
  }
  // The branch is compiled for the tank volume curve alone, as the other point types need not have
  // volume_m3. Equal neighbours pass: volumes 50, 50, 40 give one issue, on point 2. A NaN volume
  // makes the comparison false and adds nothing here.
  if constexpr (std::is_same_v<Curve, HydraulicCurveTankVolume>) {
    for (qsizetype i = 1; i < points.size(); ++i) {
      if (points[i - 1].volume_m3 > points[i].volume_m3) {
        rules.issue(path.item("points", i), QStringLiteral("tank volume must not decrease with level"));
      }
    }
  }
}

// Controls and labels.

void check(Rules& rules, const Path& path, const HydraulicControlSimple& control) {
  // The level, pressure and time triggers are all judged, without asking which one the control
  // uses.
  check(rules, path.field("setting"), control.setting);
  rules.byRule(path.field("trigger_water_level_m"), control.trigger_water_level_m,
               table::kSimpleControlTriggerLevel.store);
  rules.finite(path.field("trigger_pressure_head_m"), control.trigger_pressure_head_m);
  rules.timeOfDay(path.field("trigger_time_of_day_s"), control.trigger_time_of_day_s);
}

void check(Rules& rules, const Path& path, const HydraulicControlRulePremise& premise) {
  rules.present(&Rules::finite, path.field("demand_m3_per_h"), premise.demand_m3_per_h);
  rules.present(&Rules::finite, path.field("hydraulic_head_m"), premise.hydraulic_head_m);
  rules.byRule(path.field("water_level_m"), premise.water_level_m, table::kRulePremiseLevel.store);
  rules.present(&Rules::finite, path.field("pressure_head_m"), premise.pressure_head_m);
  rules.present(&Rules::finite, path.field("flow_m3_per_h"), premise.flow_m3_per_h);
  check(rules, path.field("link_setting"), premise.link_setting);
  rules.present(&Rules::atLeast, path.field("power_kw"), premise.power_kw, 0.0);
  // Tested here because the rule takes a plain value, and dereferencing an empty optional is
  // undefined. Premises have a time rule of their own, apart from the timeOfDay one used for the
  // network's start time and simple controls.
  if (premise.time_of_day_s) {
    rules.premiseTimeOfDay(path.field("time_of_day_s"), *premise.time_of_day_s);
  }
}

void check(Rules& rules, const Path& path, const HydraulicControlRule& rule) {
  for (qsizetype i = 0; i < rule.premises.size(); ++i) {
    check(rules, path.item("premises", i), rule.premises[i]);
  }
  for (qsizetype i = 0; i < rule.actions_then.size(); ++i) {
    // The reported path has an extra setting step, since the action itself is not checked, just
    // the setting inside it; the link it acts on is a matter for the reference walk.
    check(rules, path.item("actions_then", i).field("setting"), rule.actions_then[i].setting);
  }
  for (qsizetype i = 0; i < rule.actions_else.size(); ++i) {
    check(rules, path.item("actions_else", i).field("setting"), rule.actions_else[i].setting);
  }
  rules.finite(path.field("priority"), rule.priority);
}

void check(Rules& rules, const Path& path, const HydraulicMapLabel& label) {
  check(rules, path.field("coordinate_wgs84"), label.coordinate_wgs84);
}

template <class T>
ModelValidationReport entityReport(const T& record) {
  // Must be declared before rules, which writes into it. The static type of the record picks the
  // check overload, and entityPath gives the same path as the walk over the whole network, so an
  // issue reads alike from either.
  ModelValidationReport report;
  Rules rules(report);
  check(rules, entityPath(record), record);
  return report;
}

// The network root.

void checkTimes(Rules& rules, const Path& network, const NetworkHydraulic& n) {
  // Five steps are judged one by one; nothing here compares them, for instance the quality step
  // with the hydraulic one.
  rules.timeStep(network.field("timestep_hydraulic_s"), n.timestep_hydraulic_s);
  rules.timeStep(network.field("timestep_quality_s"), n.timestep_quality_s);
  rules.timeStep(network.field("timestep_pattern_s"), n.timestep_pattern_s);
  rules.timeStep(network.field("timestep_report_s"), n.timestep_report_s);
  rules.timeStep(network.field("timestep_rule_s"), n.timestep_rule_s);
  rules.timeOfDay(network.field("start_time_of_day_s"), n.start_time_of_day_s);
}

void check(Rules& rules, const Path& path, const HydraulicSolverOptions& options) {
  rules.byRule(path.field("minimum_pressure_head_m"), options.minimum_pressure_head_m,
               table::kMinimumPressureHead.store);
  const Path required = path.field("required_pressure_head_m");
  rules.byRule(required, options.required_pressure_head_m, table::kRequiredPressureHead.store);
  // Equal heads pass: 0 and 0 raises nothing, while a minimum of 20 against a required 10 puts an
  // issue on the required head. A NaN on either side makes the comparison false, which leaves the
  // matter to the field rules.
  if (options.minimum_pressure_head_m > options.required_pressure_head_m) {
    rules.issue(required, QStringLiteral("must not be below minimum_pressure_head_m"));
  }
  rules.byRule(path.field("pressure_exponent"), options.pressure_exponent, table::kPressureExponent.store);
  // At least one trial and a check frequency of at least 1 are demanded, while the extra trials
  // and the maximum check may be 0.
  rules.integerAtLeast(path.field("maximum_trials"), options.maximum_trials, 1);
  rules.byRule(path.field("accuracy"), options.accuracy, table::kAccuracy.store);
  rules.integerAtLeast(path.field("unbalanced_extra_trials"), options.unbalanced_extra_trials, 0);
  rules.integerAtLeast(path.field("check_frequency"), options.check_frequency, 1);
  rules.integerAtLeast(path.field("maximum_check"), options.maximum_check, 0);
  rules.byRule(path.field("damping_limit"), options.damping_limit, table::kDampingLimit.store);
  rules.byRule(path.field("maximum_head_error_m"), options.maximum_head_error_m,
               table::kMaximumHeadError.store);
  rules.byRule(path.field("maximum_flow_change_m3_per_h"), options.maximum_flow_change_m3_per_h,
               table::kMaximumFlowChange.store);
  rules.byRule(path.field("demand_multiplier"), options.demand_multiplier, table::kDemandMultiplier.store);
  rules.byRule(path.field("specific_gravity"), options.specific_gravity, table::kSpecificGravity.store);
  rules.byRule(path.field("relative_viscosity"), options.relative_viscosity, table::kRelativeViscosity.store);
}

void check(Rules& rules, const Path& path, const WaterQualityReactionOptions& options) {
  // Uses the same overloads as the pipe and tank records, so a global default and an individual
  // value obey equal limits; a tank has the bulk part alone.
  check(rules, path.field("global_pipe_bulk_reaction"), options.global_pipe_bulk_reaction);
  check(rules, path.field("global_pipe_wall_reaction"), options.global_pipe_wall_reaction);
  check(rules, path.field("global_tank_bulk_reaction"), options.global_tank_bulk_reaction);
  rules.atLeast(path.field("limiting_concentration_mg_per_l"), options.limiting_concentration_mg_per_l, 0.0);
  rules.finite(path.field("roughness_reaction_factor"), options.roughness_reaction_factor);
}

void check(Rules& rules, const Path& path, const PumpEnergyOptions& options) {
  rules.currencyCode(path.field("currency_iso4217"), options.currency_iso4217);
  rules.byRule(path.field("global_pump_efficiency_percent"), options.global_pump_efficiency_percent,
               table::kGlobalPumpEfficiency.store);
  rules.byRule(path.field("global_energy_price_per_kw_h"), options.global_energy_price_per_kw_h,
               table::kGlobalEnergyPrice.store);
  rules.byRule(path.field("demand_charge_per_kw"), options.demand_charge_per_kw, table::kDemandCharge.store);
}

// A report field with thresholds: its precision, then below and above (disabled ones too).
template <class Field>
void checkThresholds(Rules& rules, const Path& path, const Field& field, const char* belowKey,
                     std::optional<double> Field::*below, const char* aboveKey,
                     std::optional<double> Field::*above) {
  // The threshold members are named after their unit, so the caller passes a member pointer with
  // the matching key text; the two must agree or an issue would point to the wrong field. The
  // below and above values are judged apart from each other, with no ordering asked of them.
  rules.precision(path.field("precision"), field.precision);
  rules.present(&Rules::finite, path.field(belowKey), field.*below);
  rules.present(&Rules::finite, path.field(aboveKey), field.*above);
}

void check(Rules& rules, const Path& path, const HydraulicSimulationReportFieldM& field) {
  checkThresholds(rules, path, field, "below_m", &HydraulicSimulationReportFieldM::below_m, "above_m",
                  &HydraulicSimulationReportFieldM::above_m);
}

void check(Rules& rules, const Path& path, const HydraulicSimulationReportFieldM3PerH& field) {
  checkThresholds(rules, path, field, "below_m3_per_h", &HydraulicSimulationReportFieldM3PerH::below_m3_per_h,
                  "above_m3_per_h", &HydraulicSimulationReportFieldM3PerH::above_m3_per_h);
}

void check(Rules& rules, const Path& path, const HydraulicSimulationReportLinkFields& fields) {
  using Mm = HydraulicSimulationReportFieldMm;
  using MPerS = HydraulicSimulationReportFieldMPerS;
  using MPerKm = HydraulicSimulationReportFieldMPerKm;
  using Friction = HydraulicSimulationReportFieldFrictionFactor;
  // Length and flow go to the overloads above; the units used once in this function are passed
  // straight to checkThresholds with their own member pointers.
  check(rules, path.field("length"), fields.length);
  checkThresholds(rules, path.field("diameter"), fields.diameter, "below_mm", &Mm::below_mm, "above_mm",
                  &Mm::above_mm);
  check(rules, path.field("flow"), fields.flow);
  checkThresholds(rules, path.field("velocity"), fields.velocity, "below_m_per_s", &MPerS::below_m_per_s,
                  "above_m_per_s", &MPerS::above_m_per_s);
  checkThresholds(rules, path.field("headloss"), fields.headloss, "below_m_per_km", &MPerKm::below_m_per_km,
                  "above_m_per_km", &MPerKm::above_m_per_km);
  // For these three the precision is the sole value looked at, so they bypass checkThresholds.
  rules.precision(path.field("position").field("precision"), fields.position.precision);
  rules.precision(path.field("setting").field("precision"), fields.setting.precision);
  rules.precision(path.field("reaction").field("precision"), fields.reaction.precision);
  checkThresholds(rules, path.field("friction"), fields.friction, "below_friction_factor",
                  &Friction::below_friction_factor, "above_friction_factor",
                  &Friction::above_friction_factor);
}

void check(Rules& rules, const Path& path, const HydraulicSimulationReportOptions& options) {
  // A page size of 0 passes. The node and link selection lists are not looked at here; they hold
  // UUIDs and belong to the reference walk.
  rules.integerAtLeast(path.field("page_size"), options.page_size, 0);
  const Path node = path.field("fields_node");
  check(rules, node.field("elevation"), options.fields_node.elevation);
  check(rules, node.field("demand"), options.fields_node.demand);
  check(rules, node.field("head"), options.fields_node.head);
  check(rules, node.field("pressure"), options.fields_node.pressure);
  rules.precision(node.field("quality").field("precision"), options.fields_node.quality.precision);
  check(rules, path.field("fields_link"), options.fields_link);
}

template <class Entry, class Visit>
void forEachItem(const Path& path, const char* key, const QList<Entry>& entries, Visit visit) {
  // Gives visit the element and its indexed path, which lets the multi-species lists share one
  // loop.
  for (qsizetype i = 0; i < entries.size(); ++i) {
    visit(path.item(key, i), entries[i]);
  }
}

void check(Rules& rules, const Path& path, const NetworkMultiSpecies& model) {
  const Path options = path.field("options");
  // Issues found here are placed under network and multi_species, while the reference walk names
  // the same lists with paths that begin with msx, so one entry can turn up under two prefixes.
  rules.positive(options.field("timestep_s"), model.options.timestep_s);
  rules.byRule(options.field("peclet_number_threshold"), model.options.peclet_number_threshold,
               table::kPecletNumberThreshold.store);
  rules.integerAtLeast(options.field("maximum_segments"), model.options.maximum_segments, 1);
  rules.byRule(options.field("default_absolute_tolerance"), model.options.default_absolute_tolerance,
               table::kDefaultAbsoluteTolerance.store);
  rules.byRule(options.field("default_relative_tolerance"), model.options.default_relative_tolerance,
               table::kDefaultRelativeTolerance.store);
  forEachItem(path, "species", model.species, [&](const Path& p, const MultiSpeciesSpecies& species) {
    rules.atLeast(p.field("absolute_tolerance"), species.absolute_tolerance, 0.0);
    rules.atLeast(p.field("relative_tolerance"), species.relative_tolerance, 0.0);
    rules.present(&Rules::atLeast, p.field("molecular_diffusivity_m2_per_s"),
                  species.molecular_diffusivity_m2_per_s, 0.0);
    rules.present(&Rules::atLeast, p.field("longitudinal_dispersion_coefficient_m2_per_s"),
                  species.longitudinal_dispersion_coefficient_m2_per_s, 0.0);
  });
  // Generic lambdas, since the lists hold different types that have in common a member called
  // value. The first lets negative numbers through and serves constants and overrides; the second
  // serves initial qualities and sources: -1.5 passes as a constant and is reported as an initial
  // quality.
  const auto finiteValue = [&](const Path& p, const auto& entry) {
    rules.finite(p.field("value"), entry.value);
  };
  const auto valueAtLeastZero = [&](const Path& p, const auto& entry) {
    rules.atLeast(p.field("value"), entry.value, 0.0);
  };
  forEachItem(path, "constants", model.constants, finiteValue);
  forEachItem(path, "parameters", model.parameters,
              [&](const Path& p, const MultiSpeciesParameter& parameter) {
                rules.finite(p.field("default_value"), parameter.default_value);
              });
  forEachItem(path, "parameter_overrides_pipes", model.parameter_overrides_pipes, finiteValue);
  forEachItem(path, "parameter_overrides_tanks", model.parameter_overrides_tanks, finiteValue);
  forEachItem(path, "patterns", model.patterns, [&](const Path& p, const MultiSpeciesPattern& pattern) {
    checkMultipliers(rules, p, pattern.multipliers);
  });
  forEachItem(path, "initial_quality_global", model.initial_quality_global, valueAtLeastZero);
  forEachItem(path, "initial_quality_nodes", model.initial_quality_nodes, valueAtLeastZero);
  forEachItem(path, "initial_quality_pipes", model.initial_quality_pipes, valueAtLeastZero);
  forEachItem(path, "sources", model.sources, valueAtLeastZero);
}

template <class T>
void checkEntities(Rules& rules, const QList<T>& records) {
  // entityPath gets the record and not its position in the list, which is why a single entity can
  // be checked later under the same path.
  for (const T& record : records) {
    check(rules, entityPath(record), record);
  }
}

void check(Rules& rules, const Path& path, const HydraulicMapBackdrop& backdrop) {
  // Each corner is checked as an ordinary coordinate; lower left and upper right are not compared
  // with each other.
  check(rules, path.field("lower_left_wgs84"), backdrop.lower_left_wgs84);
  check(rules, path.field("upper_right_wgs84"), backdrop.upper_right_wgs84);
  rules.byRule(path.field("offset_longitude_deg"), backdrop.offset_longitude_deg,
               table::kBackdropOffsetLongitude.store);
  rules.byRule(path.field("offset_latitude_deg"), backdrop.offset_latitude_deg,
               table::kBackdropOffsetLatitude.store);
}

void checkRootSettings(Rules& rules, const Path& network, const NetworkHydraulic& n) {
  // Leaves out the map backdrop, which both callers check themselves. In the whole walk it comes
  // after the entities, so moving it in here would change the order of issues and, if the callers
  // stayed as they are, report it twice.
  checkTimes(rules, network, n);
  check(rules, network.field("options_hydraulic"), n.options_hydraulic);
  check(rules, network.field("options_reaction"), n.options_reaction);
  check(rules, network.field("options_energy"), n.options_energy);
  check(rules, network.field("options_report"), n.options_report);
  check(rules, network.field("multi_species"), n.multi_species);
}

void check(Rules& rules, const Path& network, const NetworkHydraulic& n) {
  checkRootSettings(rules, network, n);
  // The lists follow the numbering that validateChange uses, from 0 for materials to 17 for
  // labels. A new collection has to be added here and to the single-entity functions below as
  // well, or the two walks would judge different things.
  checkEntities(rules, n.pipe_materials);
  checkEntities(rules, n.patterns_time);
  checkEntities(rules, n.curves_tank_volume);
  checkEntities(rules, n.curves_pump_head);
  checkEntities(rules, n.curves_pump_efficiency);
  checkEntities(rules, n.curves_valve_headloss);
  checkEntities(rules, n.curves_valve_characteristic);
  checkEntities(rules, n.curves_generic);
  checkEntities(rules, n.nodes_reservoirs);
  checkEntities(rules, n.nodes_junctions);
  checkEntities(rules, n.nodes_tanks);
  checkEntities(rules, n.demand_points);
  checkEntities(rules, n.links_pipes);
  checkEntities(rules, n.links_pumps);
  checkEntities(rules, n.links_valves);
  checkEntities(rules, n.controls_simple);
  checkEntities(rules, n.controls_rules);
  checkEntities(rules, n.map_labels);
  check(rules, network.field("map_backdrop"), n.map_backdrop);
}

}  // namespace

// One public overload per record type, because the check functions have internal linkage and
// cannot be named from other source files. changedRecord calls them by the type of its list, so a
// collection without one would not compile there.
ModelValidationReport validateHydraulicEntityValues(const HydraulicNodeJunction& r) {
  return entityReport(r);
}
ModelValidationReport validateHydraulicEntityValues(const HydraulicNodeReservoir& r) {
  return entityReport(r);
}
ModelValidationReport validateHydraulicEntityValues(const HydraulicNodeTank& r) {
  return entityReport(r);
}
ModelValidationReport validateHydraulicEntityValues(const HydraulicDemandPoint& r) {
  return entityReport(r);
}
ModelValidationReport validateHydraulicEntityValues(const HydraulicLinkPipe& r) {
  return entityReport(r);
}
ModelValidationReport validateHydraulicEntityValues(const HydraulicLinkPump& r) {
  return entityReport(r);
}
ModelValidationReport validateHydraulicEntityValues(const HydraulicLinkValve& r) {
  return entityReport(r);
}
ModelValidationReport validateHydraulicEntityValues(const HydraulicPatternTime& r) {
  return entityReport(r);
}
ModelValidationReport validateHydraulicEntityValues(const HydraulicPipeMaterial& r) {
  return entityReport(r);
}
ModelValidationReport validateHydraulicEntityValues(const HydraulicCurveTankVolume& r) {
  return entityReport(r);
}
ModelValidationReport validateHydraulicEntityValues(const HydraulicCurvePumpHead& r) {
  return entityReport(r);
}
ModelValidationReport validateHydraulicEntityValues(const HydraulicCurvePumpEfficiency& r) {
  return entityReport(r);
}
ModelValidationReport validateHydraulicEntityValues(const HydraulicCurveValveHeadloss& r) {
  return entityReport(r);
}
ModelValidationReport validateHydraulicEntityValues(const HydraulicCurveValveCharacteristic& r) {
  return entityReport(r);
}
ModelValidationReport validateHydraulicEntityValues(const HydraulicCurveGeneric& r) {
  return entityReport(r);
}
ModelValidationReport validateHydraulicEntityValues(const HydraulicControlSimple& r) {
  return entityReport(r);
}
ModelValidationReport validateHydraulicEntityValues(const HydraulicControlRule& r) {
  return entityReport(r);
}
ModelValidationReport validateHydraulicEntityValues(const HydraulicMapLabel& r) {
  return entityReport(r);
}

ModelValidationReport validateHydraulicRootValues(const NetworkHydraulic& network) {
  ModelValidationReport report;
  Rules rules(report);
  const Path root = ValidationPath::word("network");
  // Entities are not read here. validateChange relies on that: it judges the changed records one
  // by one and calls this just when the root changed.
  checkRootSettings(rules, root, network);
  check(rules, root.field("map_backdrop"), network.map_backdrop);
  return report;
}

ModelValidationReport validateHydraulicValues(const NetworkHydraulic& network) {
  ModelValidationReport report;
  Rules rules(report);
  // Identity and references are not judged; NetworkReferenceValidator::validate appends this
  // report after its own issues.
  check(rules, ValidationPath::word("network"), network);
  return report;
}

}  // namespace velto::model
