#include <velto/model/value_rule_table.h>

#include <array>
#include <string_view>

namespace velto::model {

namespace {

using namespace value_rule_table;

constexpr std::array kRows = {
    &kMinimumPressureHead,
    &kRequiredPressureHead,
    &kPressureExponent,
    &kAccuracy,
    &kDampingLimit,
    &kMaximumHeadError,
    &kMaximumFlowChange,
    &kDemandMultiplier,
    &kSpecificGravity,
    &kRelativeViscosity,
    &kGlobalPumpEfficiency,
    &kGlobalEnergyPrice,
    &kDemandCharge,
    &kPecletNumberThreshold,
    &kDefaultAbsoluteTolerance,
    &kDefaultRelativeTolerance,
    &kBackdropOffsetLongitude,
    &kBackdropOffsetLatitude,
    &kMaterialRoughnessHazenWilliams,
    &kMaterialRoughnessDarcyWeisbach,
    &kMaterialRoughnessChezyManning,
    &kTankVolumeCurveLevel,
    &kTankVolumeCurveVolume,
    &kPumpHeadCurveFlow,
    &kPumpHeadCurveHead,
    &kPumpEfficiencyCurveFlow,
    &kPumpEfficiencyCurveEfficiency,
    &kValveHeadlossCurveFlow,
    &kValveHeadlossCurveLoss,
    &kValveCharacteristicCurvePosition,
    &kValveCharacteristicCurveFlow,
    &kGenericCurveX,
    &kAltitude,
    &kJunctionTerrainElevation,
    &kJunctionElevationOffset,
    &kReservoirTerrainElevation,
    &kReservoirHeadOffset,
    &kTankTerrainElevation,
    &kTankBottomOffset,
    &kTankInitialLevel,
    &kTankMinimumLevel,
    &kTankMaximumLevel,
    &kTankDiameter,
    &kTankCrossSectionArea,
    &kTankVolumeAtMaximumLevel,
    &kDemandPointLongitude,
    &kDemandPointLatitude,
    &kPipeCalculatedLength,
    &kPipeRoughnessHazenWilliams,
    &kPipeRoughnessDarcyWeisbach,
    &kPipeRoughnessChezyManning,
    &kPipeLeakArea,
    &kPipeLeakExpansion,
    &kPumpConstantPower,
    &kPumpConstantEfficiency,
    &kPumpEnergyPrice,
    &kValveSettingFlow,
    &kValveSettingLossCoefficient,
    &kValveSettingPosition,
    &kValveDiameter,
    &kSimpleControlTriggerLevel,
    &kRulePremiseLevel,
};

bool namesField(std::string_view pattern, std::string_view field) {
  if (pattern.starts_with('*')) {
    return field.ends_with(pattern.substr(1));
  }
  return pattern == field;
}

}  // namespace

std::span<const FieldValueRules* const> valueRuleTable() {
  return kRows;
}

const FieldValueRules* valueRulesOf(const char* field) {
  for (const FieldValueRules* row : valueRuleTable()) {
    if (namesField(row->field, field)) {
      return row;
    }
  }
  return nullptr;
}

}  // namespace velto::model
