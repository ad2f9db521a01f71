#pragma once

// Which rule a number is held to where its rules are not one: the store's value validation keeps
// what can be edited and drawn, the run's validation refuses what the solver cannot take. Each row
// names a field, the store's rule, the run's rule and why they differ; both validations read their
// rule from the row, so a field's two rules are written once, side by side. A field without a row
// gets the same rule in both, written at its check.

#include <velto/model/value_rules.h>

#include <QtGlobal>

#include <span>

namespace velto::model {

enum class ValueRuleKind : quint8 {
  Unchecked,   // the place does not read the value
  Finite,      // value_rules::finite
  AtLeast,     // value_rules::atLeast(minimum)
  Positive,    // value_rules::positive
  Between,     // value_rules::between(minimum, maximum)
  Percentage,  // value_rules::percentage
};

struct ValueRule {
  ValueRuleKind kind = ValueRuleKind::Unchecked;
  double minimum = 0.0;
  double maximum = 0.0;

  static constexpr ValueRule unchecked() { return {}; }
  static constexpr ValueRule finite() { return {ValueRuleKind::Finite}; }
  static constexpr ValueRule atLeast(double minimum) { return {ValueRuleKind::AtLeast, minimum}; }
  static constexpr ValueRule nonNegative() { return atLeast(0.0); }
  static constexpr ValueRule positive() { return {ValueRuleKind::Positive}; }
  static constexpr ValueRule between(double minimum, double maximum) {
    return {ValueRuleKind::Between, minimum, maximum};
  }
  static constexpr ValueRule percentage() { return {ValueRuleKind::Percentage}; }

  bool passes(double value) const {
    switch (kind) {
      case ValueRuleKind::Unchecked:
        return true;
      case ValueRuleKind::Finite:
        return value_rules::finite(value);
      case ValueRuleKind::AtLeast:
        return value_rules::atLeast(value, minimum);
      case ValueRuleKind::Positive:
        return value_rules::positive(value);
      case ValueRuleKind::Between:
        return value_rules::between(value, minimum, maximum);
      case ValueRuleKind::Percentage:
        return value_rules::percentage(value);
    }
    return false;
  }
};

// When the run applies its rule.
enum class RunReads : quint8 {
  Always,    // whenever it judges the record
  WhenUsed,  // only while the record's mode, type or formula uses the value
  Never,     // never: the value is not given to the run
};

struct FieldValueRules {
  // The store's path of the field without UUIDs and list indices ("pipe.length_calculated_m"); a
  // leading "*" stands for any record ("*.altitude_m").
  const char* field;
  ValueRule store;
  // The store also judges the value against other values of its record (ordered curve points,
  // tank levels, the pressure range), which its own rule does not say.
  bool storeOrdersRecord;
  ValueRule run;
  RunReads runReads;
  // Why the two rules differ; null where they agree.
  const char* reason;
};

namespace value_rule_table {

inline constexpr const char* kRangeLeftToTheToolkit =
    "the run needs only a finite number here and leaves the range to the toolkit; the store keeps "
    "the physical range and the record's own order (tank levels, minimum and required pressure)";
inline constexpr const char* kValueOfAnUnusedMode =
    "the run reads only the value its input mode, formula or type uses (direct elevation, the "
    "tank's geometry kind, the network's headloss formula, global pump efficiency and price, the "
    "valve type's setting, a measured length); the store checks every value of the record";
inline constexpr const char* kRunDividesByIt =
    "the solver divides by it, so the run refuses 0; the store keeps 0 for a record that is drawn "
    "but not yet sized, or whose mode does not use the value (a valve's diameter may be 0)";
inline constexpr const char* kAltitudeUnread = "the run never reads an altitude; the store keeps it finite";
inline constexpr const char* kDemandPointPlacedByItsPipe =
    "a demand point attached to a pipe is placed by its pipe position; its own coordinate is "
    "never given to the run";
inline constexpr const char* kMaterialJudgedThroughItsPipes =
    "the run judges a material's roughness only once it is copied into a pipe that takes its "
    "roughness from the material; the store judges the material itself";
inline constexpr const char* kToleranceZeroMeansEngineDefault =
    "the run passes a zero default tolerance to the multi-species engine; the store asks for a "
    "positive default because a species tolerance of 0 stands for it";
inline constexpr const char* kPecletFromOne =
    "the multi-species engine needs a Peclet-number threshold of at least 1; the store keeps any "
    "threshold that is not negative";

using R = ValueRule;
using Reads = RunReads;

// ---- network options ----
inline constexpr FieldValueRules kMinimumPressureHead{"network.options_hydraulic.minimum_pressure_head_m",
                                                      R::nonNegative(),
                                                      true,
                                                      R::finite(),
                                                      Reads::Always,
                                                      kRangeLeftToTheToolkit};
inline constexpr FieldValueRules kRequiredPressureHead{"network.options_hydraulic.required_pressure_head_m",
                                                       R::nonNegative(),
                                                       true,
                                                       R::finite(),
                                                       Reads::Always,
                                                       kRangeLeftToTheToolkit};
inline constexpr FieldValueRules kPressureExponent{"network.options_hydraulic.pressure_exponent",
                                                   R::positive(),
                                                   false,
                                                   R::finite(),
                                                   Reads::Always,
                                                   kRangeLeftToTheToolkit};
inline constexpr FieldValueRules kAccuracy{"network.options_hydraulic.accuracy",
                                           R::positive(),
                                           false,
                                           R::finite(),
                                           Reads::Always,
                                           kRangeLeftToTheToolkit};
inline constexpr FieldValueRules kDampingLimit{"network.options_hydraulic.damping_limit",
                                               R::nonNegative(),
                                               false,
                                               R::finite(),
                                               Reads::Always,
                                               kRangeLeftToTheToolkit};
inline constexpr FieldValueRules kMaximumHeadError{"network.options_hydraulic.maximum_head_error_m",
                                                   R::nonNegative(),
                                                   false,
                                                   R::finite(),
                                                   Reads::Always,
                                                   kRangeLeftToTheToolkit};
inline constexpr FieldValueRules kMaximumFlowChange{"network.options_hydraulic.maximum_flow_change_m3_per_h",
                                                    R::nonNegative(),
                                                    false,
                                                    R::finite(),
                                                    Reads::Always,
                                                    kRangeLeftToTheToolkit};
inline constexpr FieldValueRules kDemandMultiplier{"network.options_hydraulic.demand_multiplier",
                                                   R::nonNegative(),
                                                   false,
                                                   R::finite(),
                                                   Reads::Always,
                                                   kRangeLeftToTheToolkit};
inline constexpr FieldValueRules kSpecificGravity{"network.options_hydraulic.specific_gravity",
                                                  R::positive(),
                                                  false,
                                                  R::finite(),
                                                  Reads::Always,
                                                  kRangeLeftToTheToolkit};
inline constexpr FieldValueRules kRelativeViscosity{"network.options_hydraulic.relative_viscosity",
                                                    R::positive(),
                                                    false,
                                                    R::finite(),
                                                    Reads::Always,
                                                    kRangeLeftToTheToolkit};
inline constexpr FieldValueRules kGlobalPumpEfficiency{
    "network.options_energy.global_pump_efficiency_percent",
    R::percentage(),
    false,
    R::finite(),
    Reads::Always,
    kRangeLeftToTheToolkit};
inline constexpr FieldValueRules kGlobalEnergyPrice{"network.options_energy.global_energy_price_per_kw_h",
                                                    R::nonNegative(),
                                                    false,
                                                    R::finite(),
                                                    Reads::Always,
                                                    kRangeLeftToTheToolkit};
inline constexpr FieldValueRules kDemandCharge{"network.options_energy.demand_charge_per_kw",
                                               R::nonNegative(),
                                               false,
                                               R::finite(),
                                               Reads::Always,
                                               kRangeLeftToTheToolkit};
inline constexpr FieldValueRules kPecletNumberThreshold{
    "network.multi_species.options.peclet_number_threshold",
    R::nonNegative(),
    false,
    R::atLeast(1.0),
    Reads::Always,
    kPecletFromOne};
inline constexpr FieldValueRules kDefaultAbsoluteTolerance{
    "network.multi_species.options.default_absolute_tolerance",
    R::positive(),
    false,
    R::nonNegative(),
    Reads::Always,
    kToleranceZeroMeansEngineDefault};
inline constexpr FieldValueRules kDefaultRelativeTolerance{
    "network.multi_species.options.default_relative_tolerance",
    R::positive(),
    false,
    R::nonNegative(),
    Reads::Always,
    kToleranceZeroMeansEngineDefault};
inline constexpr FieldValueRules kBackdropOffsetLongitude{"network.map_backdrop.offset_longitude_deg",
                                                          R::between(-360.0, 360.0),
                                                          false,
                                                          R::finite(),
                                                          Reads::WhenUsed,
                                                          kRangeLeftToTheToolkit};
inline constexpr FieldValueRules kBackdropOffsetLatitude{"network.map_backdrop.offset_latitude_deg",
                                                         R::between(-180.0, 180.0),
                                                         false,
                                                         R::finite(),
                                                         Reads::WhenUsed,
                                                         kRangeLeftToTheToolkit};

// ---- libraries ----
inline constexpr FieldValueRules kMaterialRoughnessHazenWilliams{
    "pipe_material.roughness_by_age.roughness_hazen_williams",
    R::positive(),
    false,
    R::unchecked(),
    Reads::Never,
    kMaterialJudgedThroughItsPipes};
inline constexpr FieldValueRules kMaterialRoughnessDarcyWeisbach{
    "pipe_material.roughness_by_age.roughness_darcy_weisbach_mm",
    R::nonNegative(),
    false,
    R::unchecked(),
    Reads::Never,
    kMaterialJudgedThroughItsPipes};
inline constexpr FieldValueRules kMaterialRoughnessChezyManning{
    "pipe_material.roughness_by_age.roughness_chezy_manning",
    R::positive(),
    false,
    R::unchecked(),
    Reads::Never,
    kMaterialJudgedThroughItsPipes};
inline constexpr FieldValueRules kTankVolumeCurveLevel{"curve_tank_volume.points.water_level_m",
                                                       R::nonNegative(),
                                                       true,
                                                       R::finite(),
                                                       Reads::Always,
                                                       kRangeLeftToTheToolkit};
inline constexpr FieldValueRules kTankVolumeCurveVolume{"curve_tank_volume.points.volume_m3",
                                                        R::nonNegative(),
                                                        true,
                                                        R::finite(),
                                                        Reads::Always,
                                                        kRangeLeftToTheToolkit};
inline constexpr FieldValueRules kPumpHeadCurveFlow{"curve_pump_head.points.flow_m3_per_h",
                                                    R::nonNegative(),
                                                    true,
                                                    R::finite(),
                                                    Reads::Always,
                                                    kRangeLeftToTheToolkit};
inline constexpr FieldValueRules kPumpHeadCurveHead{"curve_pump_head.points.head_gain_m",
                                                    R::nonNegative(),
                                                    false,
                                                    R::finite(),
                                                    Reads::Always,
                                                    kRangeLeftToTheToolkit};
inline constexpr FieldValueRules kPumpEfficiencyCurveFlow{"curve_pump_efficiency.points.flow_m3_per_h",
                                                          R::nonNegative(),
                                                          true,
                                                          R::finite(),
                                                          Reads::Always,
                                                          kRangeLeftToTheToolkit};
inline constexpr FieldValueRules kPumpEfficiencyCurveEfficiency{
    "curve_pump_efficiency.points.efficiency_percent",
    R::between(0.0, 100.0),
    false,
    R::finite(),
    Reads::Always,
    kRangeLeftToTheToolkit};
inline constexpr FieldValueRules kValveHeadlossCurveFlow{"curve_valve_headloss.points.flow_m3_per_h",
                                                         R::nonNegative(),
                                                         true,
                                                         R::finite(),
                                                         Reads::Always,
                                                         kRangeLeftToTheToolkit};
inline constexpr FieldValueRules kValveHeadlossCurveLoss{"curve_valve_headloss.points.head_loss_m",
                                                         R::nonNegative(),
                                                         false,
                                                         R::finite(),
                                                         Reads::Always,
                                                         kRangeLeftToTheToolkit};
inline constexpr FieldValueRules kValveCharacteristicCurvePosition{
    "curve_valve_characteristic.points.position_percent",
    R::between(0.0, 100.0),
    true,
    R::finite(),
    Reads::Always,
    kRangeLeftToTheToolkit};
inline constexpr FieldValueRules kValveCharacteristicCurveFlow{
    "curve_valve_characteristic.points.relative_flow_percent",
    R::between(0.0, 100.0),
    false,
    R::finite(),
    Reads::Always,
    kRangeLeftToTheToolkit};
inline constexpr FieldValueRules kGenericCurveX{
    "curve_generic.points.x", R::finite(), true, R::finite(), Reads::Always, kRangeLeftToTheToolkit};

// ---- nodes and demand points ----
inline constexpr FieldValueRules kAltitude{"*.altitude_m", R::finite(),  false,
                                           R::unchecked(), Reads::Never, kAltitudeUnread};
inline constexpr FieldValueRules kJunctionTerrainElevation{
    "junction.terrain_elevation_m", R::finite(), false, R::finite(), Reads::WhenUsed, kValueOfAnUnusedMode};
inline constexpr FieldValueRules kJunctionElevationOffset{
    "junction.elevation_offset_m", R::finite(), false, R::finite(), Reads::WhenUsed, kValueOfAnUnusedMode};
inline constexpr FieldValueRules kReservoirTerrainElevation{
    "reservoir.terrain_elevation_m", R::finite(), false, R::finite(), Reads::WhenUsed, kValueOfAnUnusedMode};
inline constexpr FieldValueRules kReservoirHeadOffset{"reservoir.hydraulic_head_offset_m",
                                                      R::finite(),
                                                      false,
                                                      R::finite(),
                                                      Reads::WhenUsed,
                                                      kValueOfAnUnusedMode};
inline constexpr FieldValueRules kTankTerrainElevation{
    "tank.terrain_elevation_m", R::finite(), false, R::finite(), Reads::WhenUsed, kValueOfAnUnusedMode};
inline constexpr FieldValueRules kTankBottomOffset{
    "tank.bottom_offset_m", R::finite(), false, R::finite(), Reads::WhenUsed, kValueOfAnUnusedMode};
inline constexpr FieldValueRules kTankInitialLevel{
    "tank.water_level_initial_m", R::nonNegative(), true, R::finite(), Reads::Always, kRangeLeftToTheToolkit};
inline constexpr FieldValueRules kTankMinimumLevel{
    "tank.water_level_minimum_m", R::nonNegative(), true, R::finite(), Reads::Always, kRangeLeftToTheToolkit};
inline constexpr FieldValueRules kTankMaximumLevel{
    "tank.water_level_maximum_m", R::nonNegative(), true, R::finite(), Reads::Always, kRangeLeftToTheToolkit};
inline constexpr FieldValueRules kTankDiameter{"tank.diameter_m", R::nonNegative(), false,
                                               R::positive(),     Reads::WhenUsed,  kRunDividesByIt};
inline constexpr FieldValueRules kTankCrossSectionArea{
    "tank.cross_section_area_m2", R::nonNegative(), false, R::positive(), Reads::WhenUsed,
    kValueOfAnUnusedMode};
inline constexpr FieldValueRules kTankVolumeAtMaximumLevel{"tank.volume_at_maximum_level_m3",
                                                           R::nonNegative(),
                                                           false,
                                                           R::positive(),
                                                           Reads::WhenUsed,
                                                           kValueOfAnUnusedMode};
inline constexpr FieldValueRules kDemandPointLongitude{"demand_point.coordinate_wgs84.longitude_deg",
                                                       R::between(-180.0, 180.0),
                                                       false,
                                                       R::unchecked(),
                                                       Reads::Never,
                                                       kDemandPointPlacedByItsPipe};
inline constexpr FieldValueRules kDemandPointLatitude{"demand_point.coordinate_wgs84.latitude_deg",
                                                      R::between(-90.0, 90.0),
                                                      false,
                                                      R::unchecked(),
                                                      Reads::Never,
                                                      kDemandPointPlacedByItsPipe};

// ---- links ----
inline constexpr FieldValueRules kPipeCalculatedLength{
    "pipe.length_calculated_m",
    R::nonNegative(),
    false,
    R::positive(),
    Reads::WhenUsed,
    "the solver divides by the length it uses, so the run refuses 0; a measured length leaves the "
    "calculated one unread; the store keeps 0 for a pipe that is drawn but not yet measured"};
inline constexpr FieldValueRules kPipeRoughnessHazenWilliams{
    "pipe.roughness_hazen_williams", R::positive(), false, R::finite(), Reads::WhenUsed,
    kRangeLeftToTheToolkit};
inline constexpr FieldValueRules kPipeRoughnessDarcyWeisbach{"pipe.roughness_darcy_weisbach_mm",
                                                             R::nonNegative(),
                                                             false,
                                                             R::finite(),
                                                             Reads::WhenUsed,
                                                             kValueOfAnUnusedMode};
inline constexpr FieldValueRules kPipeRoughnessChezyManning{
    "pipe.roughness_chezy_manning", R::positive(), false, R::finite(), Reads::WhenUsed, kValueOfAnUnusedMode};
// One rule in every place that judges a leak (the store, the run's validation and the builder).
inline constexpr FieldValueRules kPipeLeakArea{
    "pipe.leak_area_mm2_per_100m", R::nonNegative(), false, R::nonNegative(), Reads::Always, nullptr};
inline constexpr FieldValueRules kPipeLeakExpansion{"pipe.leak_area_expansion_per_pressure_head_mm2_per_m",
                                                    R::nonNegative(),
                                                    false,
                                                    R::nonNegative(),
                                                    Reads::Always,
                                                    nullptr};
inline constexpr FieldValueRules kPumpConstantPower{
    "pump.constant_power_kw", R::nonNegative(), false, R::positive(), Reads::WhenUsed, kRunDividesByIt};
inline constexpr FieldValueRules kPumpConstantEfficiency{"pump.constant_efficiency_percent",
                                                         R::percentage(),
                                                         false,
                                                         R::positive(),
                                                         Reads::WhenUsed,
                                                         kValueOfAnUnusedMode};
inline constexpr FieldValueRules kPumpEnergyPrice{
    "pump.energy_price_per_kw_h", R::nonNegative(), false, R::finite(), Reads::WhenUsed,
    kValueOfAnUnusedMode};
inline constexpr FieldValueRules kValveSettingFlow{
    "valve.setting_flow_m3_per_h", R::nonNegative(), false, R::finite(), Reads::WhenUsed,
    kValueOfAnUnusedMode};
inline constexpr FieldValueRules kValveSettingLossCoefficient{"valve.setting_loss_coefficient",
                                                              R::nonNegative(),
                                                              false,
                                                              R::finite(),
                                                              Reads::WhenUsed,
                                                              kValueOfAnUnusedMode};
inline constexpr FieldValueRules kValveSettingPosition{"valve.setting_position_percent",
                                                       R::between(0.0, 100.0),
                                                       false,
                                                       R::finite(),
                                                       Reads::WhenUsed,
                                                       kValueOfAnUnusedMode};
inline constexpr FieldValueRules kValveDiameter{"valve.diameter_mm", R::nonNegative(), false,
                                                R::positive(),       Reads::Always,    kRunDividesByIt};

// ---- controls ----
inline constexpr FieldValueRules kSimpleControlTriggerLevel{"control_simple.trigger_water_level_m",
                                                            R::nonNegative(),
                                                            false,
                                                            R::finite(),
                                                            Reads::WhenUsed,
                                                            kRangeLeftToTheToolkit};
inline constexpr FieldValueRules kRulePremiseLevel{"control_rule.premises.water_level_m",
                                                   R::nonNegative(),
                                                   false,
                                                   R::finite(),
                                                   Reads::Always,
                                                   kRangeLeftToTheToolkit};

}  // namespace value_rule_table

// Every row, in the order of the store's validation.
std::span<const FieldValueRules* const> valueRuleTable();

// The row whose field is the store path (UUIDs and indices removed), or null.
const FieldValueRules* valueRulesOf(const char* field);

}  // namespace velto::model
