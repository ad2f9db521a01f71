// Every named operation of the network model, driven from one table: with capture on it
// publishes exactly one frame, under its operation name, that holds exactly the entities whose
// images changed, with their images before and after; a refused call changes and emits nothing;
// and the frames of a whole session, replayed in order on a copy of the starting network, give
// the live network byte for byte.

#include <velto/app/hydraulic_data.h>
#include <velto/app/hydraulic_edit_transaction_capture.h>
#include <velto/model/model_codec.h>
#include <velto/model/model_edit_transaction.h>
#include <velto/model/model_fields.h>

#include "hydraulic_data_test_support.h"
#include "network_test_support.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <functional>
#include <limits>
#include "test_numbers.h"

namespace {

using namespace velto::model;
using velto::app::HydraulicData;
using velto::app::HydraulicEditTransactionCapture;
using velto::app::HydraulicGeometryBatch;
using velto::test::at;
using velto::test::equatorAt;
using velto::test::SampleNetwork;
using velto::test::SignalLog;

using Call = std::function<bool(HydraulicData&, const SampleNetwork&)>;

struct Operation {
  const char* operation;  // the name its frame carries
  Call apply;             // succeeds and changes the network
  Call refuse;            // is refused
};

bool made(const QUuid& uuid) {
  return !uuid.isNull();
}
const QUuid kNobody = QUuid::fromString(QStringLiteral("{0190a000-0000-7000-8000-00000000dead}"));
using velto::test::kInf;
using velto::test::kNaN;

// A value past the declared enumerators, as a caller with a stale or corrupt index may pass one.
template <class Enum>
Enum off() {
  return static_cast<Enum>(99);
}

// A rule a run takes when its node and link exist: an ID of its own, the pressure its premise
// compares with and a status for its action.
HydraulicControlRule ruleOn(const QUuid& node, const QUuid& link) {
  HydraulicControlRule rule;
  rule.id = QStringLiteral("R2");
  HydraulicControlRulePremise premise;
  premise.object_uuid = node;
  premise.pressure_head_m = 10.0;
  rule.premises.append(premise);
  rule.actions_then.append(HydraulicControlRuleAction{link, HydraulicControlRuleStatus::Closed, {}});
  return rule;
}

HydraulicMapLabel labelAt(double lat) {
  HydraulicMapLabel label;
  label.coordinate_wgs84 = at(0.001, lat);
  return label;
}

// Attribute and topology edits first, deletions last, so that the table also runs as one session.
const QList<Operation>& operations() {
  using S = const SampleNetwork&;
  using D = HydraulicData&;
  static const QList<Operation> table = {
      {"hydraulic.setJunctionElevationInputType",
       [](D d, S s) {
         return d.setJunctionElevationInputType(s.j1,
                                                HydraulicNodeElevationInputType::TerrainElevationOffset);
       },
       [](D d, S s) {
         return d.setJunctionElevationInputType(s.tank,
                                                HydraulicNodeElevationInputType::TerrainElevationOffset);
       }},
      {"hydraulic.junction.elevation", [](D d, S s) { return d.setJunctionElevationM(s.j1, 12.0); },
       [](D d, S) { return d.setJunctionElevationM(kNobody, 12.0); }},
      {"hydraulic.setJunctionTerrainElevationM",
       [](D d, S s) { return d.setJunctionTerrainElevationM(s.j1, 3.0); },
       [](D d, S s) { return d.setJunctionTerrainElevationM(s.reservoir, 3.0); }},
      {"hydraulic.setJunctionElevationOffsetM",
       [](D d, S s) { return d.setJunctionElevationOffsetM(s.j1, 1.0); },
       [](D d, S) { return d.setJunctionElevationOffsetM(kNobody, 1.0); }},
      {"hydraulic.addJunctionDemand", [](D d, S s) { return d.addJunctionDemand(s.j1, HydraulicDemand{}); },
       [](D d, S s) { return d.addJunctionDemand(s.demandPoint, HydraulicDemand{}); }},
      {"hydraulic.removeJunctionDemand", [](D d, S s) { return d.removeJunctionDemand(s.j2, 0); },
       [](D d, S s) { return d.removeJunctionDemand(s.j2, 1); }},
      {"hydraulic.setJunctionDemandCategoryName",
       [](D d, S s) { return d.setJunctionDemandCategoryName(s.j2, 0, QStringLiteral("x")); },
       [](D d, S s) { return d.setJunctionDemandCategoryName(s.j2, -1, QStringLiteral("x")); }},
      {"hydraulic.setJunctionDemandBaseDemandM3PerH",
       [](D d, S s) { return d.setJunctionDemandBaseDemandM3PerH(s.j2, 0, 9.0); },
       [](D d, S s) { return d.setJunctionDemandBaseDemandM3PerH(s.j1, 0, 9.0); }},
      {"hydraulic.setJunctionDemandPatternMode",
       [](D d, S s) {
         return d.setJunctionDemandPatternMode(s.j2, 0, HydraulicTimePatternMode::TimePattern);
       },
       [](D d, S s) {
         return d.setJunctionDemandPatternMode(s.j2, 5, HydraulicTimePatternMode::TimePattern);
       }},
      {"hydraulic.setJunctionDemandPatternUuid",
       [](D d, S s) { return d.setJunctionDemandPatternUuid(s.j2, 0, s.pattern); },
       [](D d, S s) { return d.setJunctionDemandPatternUuid(s.j2, 0, s.tankCurve); }},
      {"hydraulic.setJunctionDemandSourceMethod",
       [](D d, S s) {
         return d.setJunctionDemandSourceMethod(s.j2, 0, HydraulicDemandSourceMethod::MeterData);
       },
       [](D d, S s) {
         return d.setJunctionDemandSourceMethod(s.j3, 0, HydraulicDemandSourceMethod::MeterData);
       }},
      {"hydraulic.setJunctionDemandNote",
       [](D d, S s) { return d.setJunctionDemandNote(s.j2, 0, QStringLiteral("n")); },
       [](D d, S s) { return d.setJunctionDemandNote(s.j2, 1, QStringLiteral("n")); }},
      {"hydraulic.setJunctionEmitterCoefficient",
       [](D d, S s) { return d.setJunctionEmitterCoefficient(s.j1, 0.2); },
       [](D d, S s) { return d.setJunctionEmitterCoefficient(s.tank, 0.2); }},
      {"hydraulic.setJunctionEmitterPressureExponent",
       [](D d, S s) { return d.setJunctionEmitterPressureExponent(s.j1, 0.6); },
       [](D d, S) { return d.setJunctionEmitterPressureExponent(QUuid(), 0.6); }},
      {"hydraulic.setReservoirHeadInputType",
       [](D d, S s) {
         return d.setReservoirHeadInputType(s.reservoir,
                                            HydraulicNodeElevationInputType::TerrainElevationOffset);
       },
       [](D d, S s) {
         return d.setReservoirHeadInputType(s.j1, HydraulicNodeElevationInputType::TerrainElevationOffset);
       }},
      {"hydraulic.setReservoirHeadM", [](D d, S s) { return d.setReservoirHeadM(s.reservoir, 80.0); },
       [](D d, S s) { return d.setReservoirHeadM(s.tank, 80.0); }},
      {"hydraulic.setReservoirTerrainElevationM",
       [](D d, S s) { return d.setReservoirTerrainElevationM(s.reservoir, 70.0); },
       [](D d, S) { return d.setReservoirTerrainElevationM(kNobody, 70.0); }},
      {"hydraulic.setReservoirHeadOffsetM",
       [](D d, S s) { return d.setReservoirHeadOffsetM(s.reservoir, 2.0); },
       [](D d, S) { return d.setReservoirHeadOffsetM(kNobody, 2.0); }},
      {"hydraulic.setReservoirHeadPatternMode",
       [](D d, S s) {
         return d.setReservoirHeadPatternMode(s.reservoir, HydraulicTimePatternMode::TimePattern);
       },
       [](D d, S s) { return d.setReservoirHeadPatternMode(s.j1, HydraulicTimePatternMode::TimePattern); }},
      {"hydraulic.setReservoirHeadPatternUuid",
       [](D d, S s) { return d.setReservoirHeadPatternUuid(s.reservoir, s.pattern); },
       [](D d, S s) { return d.setReservoirHeadPatternUuid(s.reservoir, kNobody); }},
      {"hydraulic.setTankElevationInputType",
       [](D d, S s) {
         return d.setTankElevationInputType(s.tank, HydraulicNodeElevationInputType::TerrainElevationOffset);
       },
       [](D d, S s) {
         return d.setTankElevationInputType(s.j1, HydraulicNodeElevationInputType::TerrainElevationOffset);
       }},
      {"hydraulic.setTankBottomElevationM", [](D d, S s) { return d.setTankBottomElevationM(s.tank, 30.0); },
       [](D d, S) { return d.setTankBottomElevationM(kNobody, 30.0); }},
      {"hydraulic.setTankTerrainElevationM",
       [](D d, S s) { return d.setTankTerrainElevationM(s.tank, 31.0); },
       [](D d, S) { return d.setTankTerrainElevationM(kNobody, 31.0); }},
      {"hydraulic.setTankBottomOffsetM", [](D d, S s) { return d.setTankBottomOffsetM(s.tank, 1.0); },
       [](D d, S) { return d.setTankBottomOffsetM(kNobody, 1.0); }},
      {"hydraulic.setNodeTerrainElevationInput",
       [](D d, S s) { return d.setNodeTerrainElevationInput(s.reservoir, 412.5); },
       [](D d, S s) { return d.setNodeTerrainElevationInput(s.tank, kNaN); }},
      {"hydraulic.setTankWaterLevelInitialM",
       [](D d, S s) { return d.setTankWaterLevelInitialM(s.tank, 3.0); },
       [](D d, S) { return d.setTankWaterLevelInitialM(kNobody, 3.0); }},
      {"hydraulic.setTankWaterLevelMinimumM",
       [](D d, S s) { return d.setTankWaterLevelMinimumM(s.tank, 0.5); },
       [](D d, S) { return d.setTankWaterLevelMinimumM(kNobody, 0.5); }},
      {"hydraulic.setTankWaterLevelMaximumM",
       [](D d, S s) { return d.setTankWaterLevelMaximumM(s.tank, 6.0); },
       [](D d, S) { return d.setTankWaterLevelMaximumM(kNobody, 6.0); }},
      {"hydraulic.setTankGeometryInputType",
       [](D d, S s) {
         return d.setTankGeometryInputType(s.tank, HydraulicNodeTankGeometryInputType::VolumeCurve);
       },
       [](D d, S) {
         return d.setTankGeometryInputType(kNobody, HydraulicNodeTankGeometryInputType::VolumeCurve);
       }},
      {"hydraulic.setTankDiameterM", [](D d, S s) { return d.setTankDiameterM(s.tank, 12.0); },
       [](D d, S) { return d.setTankDiameterM(kNobody, 12.0); }},
      {"hydraulic.setTankCrossSectionAreaM2",
       [](D d, S s) { return d.setTankCrossSectionAreaM2(s.tank, 100.0); },
       [](D d, S) { return d.setTankCrossSectionAreaM2(kNobody, 100.0); }},
      {"hydraulic.setTankVolumeAtMaximumLevelM3",
       [](D d, S s) { return d.setTankVolumeAtMaximumLevelM3(s.tank, 600.0); },
       [](D d, S) { return d.setTankVolumeAtMaximumLevelM3(kNobody, 600.0); }},
      {"hydraulic.setTankMinimumVolumeM3", [](D d, S s) { return d.setTankMinimumVolumeM3(s.tank, 5.0); },
       [](D d, S) { return d.setTankMinimumVolumeM3(kNobody, 5.0); }},
      {"hydraulic.setTankVolumeCurveUuid",
       [](D d, S s) { return d.setTankVolumeCurveUuid(s.tank, s.tankCurve); },
       [](D d, S s) { return d.setTankVolumeCurveUuid(s.tank, s.pattern); }},
      {"hydraulic.setTankCanOverflow", [](D d, S s) { return d.setTankCanOverflow(s.tank, true); },
       [](D d, S) { return d.setTankCanOverflow(kNobody, true); }},
      {"hydraulic.setTankQualityMixingModel",
       [](D d, S s) {
         return d.setTankQualityMixingModel(s.tank, HydraulicNodeTankMixingModel::TwoCompartment);
       },
       [](D d, S) {
         return d.setTankQualityMixingModel(kNobody, HydraulicNodeTankMixingModel::TwoCompartment);
       }},
      {"hydraulic.setTankQualityMixingFraction",
       [](D d, S s) { return d.setTankQualityMixingFraction(s.tank, 0.4); },
       [](D d, S) { return d.setTankQualityMixingFraction(kNobody, 0.4); }},
      {"hydraulic.setTankOverrideBulkReaction",
       [](D d, S s) { return d.setTankOverrideBulkReaction(s.tank, true); },
       [](D d, S) { return d.setTankOverrideBulkReaction(kNobody, true); }},
      {"hydraulic.setTankBulkReactionCoefficient",
       [](D d, S s) { return d.setTankBulkReactionCoefficient(s.tank, -0.1); },
       [](D d, S) { return d.setTankBulkReactionCoefficient(kNobody, -0.1); }},
      {"hydraulic.setNodeId", [](D d, S s) { return d.setNodeId(s.tank, QStringLiteral("T9")); },
       [](D d, S s) { return d.setNodeId(s.pipe12, QStringLiteral("T9")); }},
      {"hydraulic.setNodeModelRole",
       [](D d, S s) { return d.setNodeModelRole(s.reservoir, EntityModelRole::PlannedAsset); },
       [](D d, S s) { return d.setNodeModelRole(s.demandPoint, EntityModelRole::PlannedAsset); }},
      {"hydraulic.setNodeDateAdded", [](D d, S s) { return d.setNodeDateAdded(s.j1, std::nullopt); },
       [](D d, S) { return d.setNodeDateAdded(kNobody, std::nullopt); }},
      {"hydraulic.setNodeDateInstalled",
       [](D d, S s) { return d.setNodeDateInstalled(s.j1, QDate(2001, 2, 3)); },
       [](D d, S) { return d.setNodeDateInstalled(kNobody, QDate(2001, 2, 3)); }},
      {"hydraulic.setNodeEnabled", [](D d, S s) { return d.setNodeEnabled(s.tank, false); },
       [](D d, S s) { return d.setNodeEnabled(s.pump, false); }},
      {"hydraulic.setNodeInitialChemicalConcentrationMgPerL",
       [](D d, S s) { return d.setNodeInitialChemicalConcentrationMgPerL(s.j3, 0.3); },
       [](D d, S) { return d.setNodeInitialChemicalConcentrationMgPerL(kNobody, 0.3); }},
      {"hydraulic.setNodeInitialWaterAgeH", [](D d, S s) { return d.setNodeInitialWaterAgeH(s.j3, 2.0); },
       [](D d, S) { return d.setNodeInitialWaterAgeH(kNobody, 2.0); }},
      {"hydraulic.setNodeQualitySourceType",
       [](D d, S s) {
         return d.setNodeQualitySourceType(s.reservoir, HydraulicNodeQualitySourceType::Concentration);
       },
       [](D d, S) {
         return d.setNodeQualitySourceType(kNobody, HydraulicNodeQualitySourceType::Concentration);
       }},
      {"hydraulic.setNodeQualitySourceChemicalConcentrationMgPerL",
       [](D d, S s) { return d.setNodeQualitySourceChemicalConcentrationMgPerL(s.reservoir, 1.0); },
       [](D d, S) { return d.setNodeQualitySourceChemicalConcentrationMgPerL(kNobody, 1.0); }},
      {"hydraulic.setNodeQualitySourceMassFlowMgPerMin",
       [](D d, S s) { return d.setNodeQualitySourceMassFlowMgPerMin(s.reservoir, 3.0); },
       [](D d, S) { return d.setNodeQualitySourceMassFlowMgPerMin(kNobody, 3.0); }},
      {"hydraulic.setNodeQualitySourcePatternUuid",
       [](D d, S s) { return d.setNodeQualitySourcePatternUuid(s.reservoir, s.pattern); },
       [](D d, S s) { return d.setNodeQualitySourcePatternUuid(s.reservoir, s.genericCurve); }},
      {"hydraulic.setLinkId", [](D d, S s) { return d.setLinkId(s.valve, QStringLiteral("V9")); },
       [](D d, S s) { return d.setLinkId(s.j1, QStringLiteral("V9")); }},
      {"hydraulic.setLinkModelRole",
       [](D d, S s) { return d.setLinkModelRole(s.pump, EntityModelRole::RetiredAsset); },
       [](D d, S) { return d.setLinkModelRole(kNobody, EntityModelRole::RetiredAsset); }},
      {"hydraulic.setLinkDateAdded", [](D d, S s) { return d.setLinkDateAdded(s.pipe12, QDate(1999, 1, 1)); },
       [](D d, S) { return d.setLinkDateAdded(kNobody, QDate(1999, 1, 1)); }},
      {"hydraulic.setLinkDateInstalled",
       [](D d, S s) { return d.setLinkDateInstalled(s.valve, QDate(1999, 1, 1)); },
       [](D d, S) { return d.setLinkDateInstalled(kNobody, QDate(1999, 1, 1)); }},
      {"hydraulic.setLinkEnabled", [](D d, S s) { return d.setLinkEnabled(s.pipe23, false); },
       [](D d, S s) { return d.setLinkEnabled(s.tank, false); }},
      {"hydraulic.setPipeInitialStatus",
       [](D d, S s) { return d.setPipeInitialStatus(s.pipe12, HydraulicLinkPipeInitialStatus::CheckValve); },
       [](D d, S s) { return d.setPipeInitialStatus(s.pump, HydraulicLinkPipeInitialStatus::CheckValve); }},
      {"hydraulic.pipe.diameter", [](D d, S s) { return d.setPipeDiameterMm(s.pipe12, 150.0); },
       [](D d, S s) { return d.setPipeDiameterMm(s.valve, 150.0); }},
      {"hydraulic.setPipeMeasuredLengthM", [](D d, S s) { return d.setPipeMeasuredLengthM(s.pipe12, 101.0); },
       [](D d, S) { return d.setPipeMeasuredLengthM(kNobody, 101.0); }},
      {"hydraulic.setPipeMaterialUuid", [](D d, S s) { return d.setPipeMaterialUuid(s.pipe12, s.material); },
       [](D d, S s) { return d.setPipeMaterialUuid(s.pipe12, s.pattern); }},
      {"hydraulic.setPipeRoughnessMode",
       [](D d, S s) {
         return d.setPipeMaterialUuid(s.pipe23, s.material) &&
                d.setPipeRoughnessMode(s.pipe23, HydraulicPipeRoughnessMode::MaterialAge);
       },
       [](D d, S s) { return d.setPipeRoughnessMode(s.pipe34, HydraulicPipeRoughnessMode::MaterialAge); }},
      {"hydraulic.setPipeRoughnessHw", [](D d, S s) { return d.setPipeRoughnessHw(s.pipe12, 110.0); },
       [](D d, S) { return d.setPipeRoughnessHw(kNobody, 110.0); }},
      {"hydraulic.setPipeRoughnessDwMm", [](D d, S s) { return d.setPipeRoughnessDwMm(s.pipe12, 0.2); },
       [](D d, S) { return d.setPipeRoughnessDwMm(kNobody, 0.2); }},
      {"hydraulic.setPipeRoughnessCm", [](D d, S s) { return d.setPipeRoughnessCm(s.pipe12, 0.02); },
       [](D d, S) { return d.setPipeRoughnessCm(kNobody, 0.02); }},
      {"hydraulic.setPipeMinorLoss", [](D d, S s) { return d.setPipeMinorLoss(s.pipe12, 0.5); },
       [](D d, S) { return d.setPipeMinorLoss(kNobody, 0.5); }},
      {"hydraulic.setPipeOverrideBulkReaction",
       [](D d, S s) { return d.setPipeOverrideBulkReaction(s.pipe12, true); },
       [](D d, S) { return d.setPipeOverrideBulkReaction(kNobody, true); }},
      {"hydraulic.setPipeOverrideWallReaction",
       [](D d, S s) { return d.setPipeOverrideWallReaction(s.pipe12, true); },
       [](D d, S) { return d.setPipeOverrideWallReaction(kNobody, true); }},
      {"hydraulic.setPipeBulkReactionCoefficient",
       [](D d, S s) { return d.setPipeBulkReactionCoefficient(s.pipe12, -0.5); },
       [](D d, S) { return d.setPipeBulkReactionCoefficient(kNobody, -0.5); }},
      {"hydraulic.setPipeWallReactionCoefficient",
       [](D d, S s) { return d.setPipeWallReactionCoefficient(s.pipe12, -0.2); },
       [](D d, S) { return d.setPipeWallReactionCoefficient(kNobody, -0.2); }},
      {"hydraulic.setPumpDefinitionType",
       [](D d, S s) {
         return d.setPumpDefinitionType(s.pump, HydraulicLinkPumpDefinitionType::LibraryCurve);
       },
       [](D d, S s) {
         return d.setPumpDefinitionType(s.valve, HydraulicLinkPumpDefinitionType::LibraryCurve);
       }},
      {"hydraulic.setPumpConstantPowerKw", [](D d, S s) { return d.setPumpConstantPowerKw(s.pump, 15.0); },
       [](D d, S) { return d.setPumpConstantPowerKw(kNobody, 15.0); }},
      {"hydraulic.setPumpInitialSpeed", [](D d, S s) { return d.setPumpInitialSpeed(s.pump, 0.9); },
       [](D d, S) { return d.setPumpInitialSpeed(kNobody, 0.9); }},
      {"hydraulic.setPumpInitialStatus",
       [](D d, S s) { return d.setPumpInitialStatus(s.pump, HydraulicLinkPumpInitialStatus::Off); },
       [](D d, S) { return d.setPumpInitialStatus(kNobody, HydraulicLinkPumpInitialStatus::Off); }},
      {"hydraulic.setPumpSpeedPatternUuid",
       [](D d, S s) { return d.setPumpSpeedPatternUuid(s.pump, s.pattern); },
       [](D d, S s) { return d.setPumpSpeedPatternUuid(s.pump, s.material); }},
      {"hydraulic.setPumpEfficiencyInput",
       [](D d, S s) {
         return d.setPumpEfficiencyInput(s.pump, HydraulicLinkPumpEfficiencyInputType::Curve,
                                         s.pumpEfficiencyCurve);
       },
       [](D d, S s) {
         return d.setPumpEfficiencyInput(s.pump, HydraulicLinkPumpEfficiencyInputType::Global, s.tankCurve);
       }},
      {"hydraulic.setPumpEnergyPricePerKwh", [](D d, S s) { return d.setPumpEnergyPricePerKwh(s.pump, 0.2); },
       [](D d, S) { return d.setPumpEnergyPricePerKwh(kNobody, 0.2); }},
      {"hydraulic.setPumpEnergyPriceInput",
       [](D d, S s) {
         return d.setPumpEnergyPriceInput(s.pump, HydraulicLinkPumpEnergyPriceInputType::Pattern, s.pattern);
       },
       [](D d, S s) {
         return d.setPumpEnergyPriceInput(s.pump, HydraulicLinkPumpEnergyPriceInputType::Pattern, kNobody);
       }},
      {"hydraulic.setPumpSimpleControl",
       [](D d, S s) {
         HydraulicControlSimple control = d.networkHydraulic().controls_simple.first();
         control.trigger_water_level_m = 2.5;
         return d.setPumpSimpleControl(s.pump, control);
       },
       [](D d, S s) {
         HydraulicControlSimple control = d.networkHydraulic().controls_simple.first();
         control.link_uuid = s.valve;
         return d.setPumpSimpleControl(s.valve, control);
       }},
      {"hydraulic.addPumpSimpleControl",
       [](D d, S s) {
         return made(d.addPumpSimpleControl(s.pump, HydraulicControlSimpleType::AboveLevel, s.tank));
       },
       [](D d, S s) {
         return made(d.addPumpSimpleControl(s.valve, HydraulicControlSimpleType::AboveLevel, s.tank));
       }},
      {"hydraulic.setValveType",
       [](D d, S s) { return d.setValveType(s.valve, HydraulicLinkValveType::TCV); },
       [](D d, S s) { return d.setValveType(s.pump, HydraulicLinkValveType::TCV); }},
      {"hydraulic.setValveSettingPressureHeadM",
       [](D d, S s) { return d.setValveSettingPressureHeadM(s.valve, 30.0); },
       [](D d, S) { return d.setValveSettingPressureHeadM(kNobody, 30.0); }},
      {"hydraulic.setValveSettingFlowM3PerH",
       [](D d, S s) { return d.setValveSettingFlowM3PerH(s.valve, 10.0); },
       [](D d, S) { return d.setValveSettingFlowM3PerH(kNobody, 10.0); }},
      {"hydraulic.setValveSettingLossCoefficient",
       [](D d, S s) { return d.setValveSettingLossCoefficient(s.valve, 3.0); },
       [](D d, S) { return d.setValveSettingLossCoefficient(kNobody, 3.0); }},
      {"hydraulic.setValveSettingPositionPercent",
       [](D d, S s) { return d.setValveSettingPositionPercent(s.valve, 40.0); },
       [](D d, S) { return d.setValveSettingPositionPercent(kNobody, 40.0); }},
      {"hydraulic.setValveHeadLossCurveUuid",
       [](D d, S s) { return d.setValveHeadLossCurveUuid(s.valve, s.valveHeadlossCurve); },
       [](D d, S s) { return d.setValveHeadLossCurveUuid(s.valve, s.valveCharacteristicCurve); }},
      {"hydraulic.setValveCharacteristicCurveUuid",
       [](D d, S s) { return d.setValveCharacteristicCurveUuid(s.valve, s.valveCharacteristicCurve); },
       [](D d, S s) { return d.setValveCharacteristicCurveUuid(s.valve, s.valveHeadlossCurve); }},
      {"hydraulic.setValveInitialStatus",
       [](D d, S s) { return d.setValveInitialStatus(s.valve, HydraulicLinkValveInitialStatus::Closed); },
       [](D d, S) { return d.setValveInitialStatus(kNobody, HydraulicLinkValveInitialStatus::Closed); }},
      {"hydraulic.setValveDiameterMm", [](D d, S s) { return d.setValveDiameterMm(s.valve, 200.0); },
       [](D d, S s) { return d.setValveDiameterMm(s.pipe12, 200.0); }},
      {"hydraulic.setValveMinorLoss", [](D d, S s) { return d.setValveMinorLoss(s.valve, 0.3); },
       [](D d, S) { return d.setValveMinorLoss(kNobody, 0.3); }},
      {"hydraulic.setDemandPointId",
       [](D d, S s) { return d.setDemandPointId(s.demandPoint, QStringLiteral("C-1")); },
       [](D d, S s) { return d.setDemandPointId(s.j1, QStringLiteral("C-1")); }},
      {"hydraulic.setDemandPointModelRole",
       [](D d, S s) { return d.setDemandPointModelRole(s.demandPoint, EntityModelRole::TemporaryTesting); },
       [](D d, S) { return d.setDemandPointModelRole(kNobody, EntityModelRole::TemporaryTesting); }},
      {"hydraulic.setDemandPointDateAdded",
       [](D d, S s) { return d.setDemandPointDateAdded(s.demandPoint, std::nullopt); },
       [](D d, S) { return d.setDemandPointDateAdded(kNobody, std::nullopt); }},
      {"hydraulic.setDemandPointDateInstalled",
       [](D d, S s) { return d.setDemandPointDateInstalled(s.demandPoint, QDate(2020, 5, 6)); },
       [](D d, S) { return d.setDemandPointDateInstalled(kNobody, QDate(2020, 5, 6)); }},
      {"hydraulic.setDemandPointEnabled",
       [](D d, S s) { return d.setDemandPointEnabled(s.demandPoint, false); },
       [](D d, S) { return d.setDemandPointEnabled(kNobody, false); }},
      {"hydraulic.setDemandPointDescription",
       [](D d, S s) { return d.setDemandPointDescription(s.demandPoint, QStringLiteral("shop")); },
       [](D d, S) { return d.setDemandPointDescription(kNobody, QStringLiteral("shop")); }},
      {"hydraulic.setDemandPointComment",
       [](D d, S s) { return d.setDemandPointComment(s.demandPoint, QStringLiteral("c")); },
       [](D d, S) { return d.setDemandPointComment(kNobody, QStringLiteral("c")); }},
      {"hydraulic.setDemandPointTags",
       [](D d, S s) {
         return d.setDemandPointTags(s.demandPoint, {QStringLiteral("a"), QStringLiteral("a")});
       },
       [](D d, S) { return d.setDemandPointTags(kNobody, {QStringLiteral("a")}); }},
      {"hydraulic.addDemandPointDemand",
       [](D d, S s) { return d.addDemandPointDemand(s.demandPoint, HydraulicDemand{}); },
       [](D d, S s) { return d.addDemandPointDemand(s.j1, HydraulicDemand{}); }},
      {"hydraulic.removeDemandPointDemand",
       [](D d, S s) { return d.removeDemandPointDemand(s.demandPoint, 0); },
       [](D d, S s) { return d.removeDemandPointDemand(s.demandPoint, 1); }},
      {"hydraulic.setDemandPointDemandCategoryName",
       [](D d, S s) { return d.setDemandPointDemandCategoryName(s.demandPoint, 0, QStringLiteral("x")); },
       [](D d, S s) {
         return d.setDemandPointDemandCategoryName(s.demandPointOnPipe, 0, QStringLiteral("x"));
       }},
      {"hydraulic.setDemandPointDemandBaseDemandM3PerH",
       [](D d, S s) { return d.setDemandPointDemandBaseDemandM3PerH(s.demandPoint, 0, 4.0); },
       [](D d, S s) { return d.setDemandPointDemandBaseDemandM3PerH(s.demandPoint, -1, 4.0); }},
      {"hydraulic.setDemandPointDemandPatternMode",
       [](D d, S s) {
         return d.setDemandPointDemandPatternMode(s.demandPoint, 0, HydraulicTimePatternMode::TimePattern);
       },
       [](D d, S s) {
         return d.setDemandPointDemandPatternMode(s.demandPoint, 2, HydraulicTimePatternMode::TimePattern);
       }},
      {"hydraulic.setDemandPointDemandPatternUuid",
       [](D d, S s) { return d.setDemandPointDemandPatternUuid(s.demandPoint, 0, s.pattern); },
       [](D d, S s) { return d.setDemandPointDemandPatternUuid(s.demandPoint, 0, s.j1); }},
      {"hydraulic.setDemandPointDemandSourceMethod",
       [](D d, S s) {
         return d.setDemandPointDemandSourceMethod(s.demandPoint, 0, HydraulicDemandSourceMethod::Scenario);
       },
       [](D d, S) {
         return d.setDemandPointDemandSourceMethod(kNobody, 0, HydraulicDemandSourceMethod::Scenario);
       }},
      {"hydraulic.setDemandPointDemandNote",
       [](D d, S s) { return d.setDemandPointDemandNote(s.demandPoint, 0, QStringLiteral("n")); },
       [](D d, S s) { return d.setDemandPointDemandNote(s.demandPoint, 3, QStringLiteral("n")); }},
      {"hydraulic.addDemandPointMeter", [](D d, S s) { return d.addDemandPointMeter(s.demandPoint); },
       [](D d, S s) { return d.addDemandPointMeter(s.j1); }},
      {"hydraulic.setDemandPointMeter",
       [](D d, S s) {
         if (!d.addDemandPointMeter(s.demandPointOnPipe)) {
           return false;
         }
         WaterMeter meter = *d.demandPoint(s.demandPointOnPipe)->meter;
         meter.serial_number = QStringLiteral("SN");
         return d.setDemandPointMeter(s.demandPointOnPipe, meter);
       },
       [](D d, S s) { return d.setDemandPointMeter(s.demandPoint, WaterMeter{}); }},
      {"hydraulic.removeDemandPointMeter",
       [](D d, S s) {
         return d.addDemandPointMeter(s.demandPoint) && d.removeDemandPointMeter(s.demandPoint);
       },
       [](D d, S s) { return d.removeDemandPointMeter(s.demandPointOnPipe); }},
      {"hydraulic.setDemandPointPipeAllocationMode",
       [](D d, S s) {
         return d.setDemandPointPipeAllocationMode(s.demandPointOnPipe,
                                                   HydraulicDemandPointPipeAllocationMode::AssignedJunction);
       },
       [](D d, S s) {
         return d.setDemandPointPipeAllocationMode(s.demandPoint,
                                                   HydraulicDemandPointPipeAllocationMode::AssignedJunction);
       }},
      {"hydraulic.setDemandPointPipeAssignedJunction",
       [](D d, S s) {
         return d.setDemandPointPipeAllocationMode(
                    s.demandPointOnPipe, HydraulicDemandPointPipeAllocationMode::AssignedJunction) &&
                d.setDemandPointPipeAssignedJunction(s.demandPointOnPipe, s.j3);
       },
       [](D d, S s) { return d.setDemandPointPipeAssignedJunction(s.demandPointOnPipe, s.j3); }},
      {"hydraulic.junction.create", [](D d, S) { return made(d.addJunction(at(0.01, 0.01), 4.0)); },
       [](D d, S) { return made(d.addJunction(at(0.01, 0.01), kNaN)); }},
      {"hydraulic.reservoir.create",
       [](D d, S) { return made(d.addReservoir(at(-0.01, 0.01), std::nullopt)); },
       [](D d, S) { return made(d.addReservoir(at(-0.01, 0.01), std::numeric_limits<double>::infinity())); }},
      {"hydraulic.tank.create", [](D d, S) { return made(d.addTank(at(0.02, 0.0), 10.0)); },
       [](D d, S) { return made(d.addTank(at(0.02, 0.0), kNaN)); }},
      {"hydraulic.demand-point.create", [](D d, S) { return made(d.addDemandPoint(at(0.0, -0.01))); },
       nullptr},
      {"hydraulic.pipe.create", [](D d, S s) { return made(d.addPipe(s.j1, s.j4, {at(0.001, 0.002)})); },
       [](D d, S s) { return made(d.addPipe(s.j1, s.demandPoint, {})); }},
      {"hydraulic.pump.create", [](D d, S s) { return made(d.addPump(s.j2, s.j4, at(0.001, 0.0005))); },
       [](D d, S s) { return made(d.addPump(s.j2, s.j2, at(0.001, 0.0005))); }},
      {"hydraulic.valve.create", [](D d, S s) { return made(d.addValve(s.j1, s.j3, at(0.001, -0.0005))); },
       [](D d, S s) { return made(d.addValve(s.j1, QUuid(), at(0.001, -0.0005))); }},
      {"hydraulic.node.move", [](D d, S s) { return d.setNodeCoordinate(s.j2, at(0.0009, 0.0002)); },
       [](D d, S s) { return d.setNodeCoordinate(s.demandPoint, at(0.0009, 0.0002)); }},
      {"hydraulic.setDemandPointCoordinate",
       [](D d, S s) { return d.setDemandPointCoordinate(s.demandPoint, at(0.0001, 0.0001)); },
       [](D d, S s) { return d.setDemandPointCoordinate(s.j1, at(0.0001, 0.0001)); }},
      {"hydraulic.setPipeVertices",
       [](D d, S s) { return d.setPipeVertices(s.pipe12, {at(0.0004, 0.0004)}); },
       [](D d, S s) { return d.setPipeVertices(s.pump, {at(0.0004, 0.0004)}); }},
      {"hydraulic.setPipeVertexCoordinate",
       [](D d, S s) { return d.setPipeVertexCoordinate(s.pipe23, 1, at(0.0015, -0.0003)); },
       [](D d, S s) { return d.setPipeVertexCoordinate(s.pipe23, 2, at(0.0015, -0.0003)); }},
      {"hydraulic.setPumpCenterCoordinate",
       [](D d, S s) { return d.setPumpCenterCoordinate(s.pump, at(0.0026, 0.0)); },
       [](D d, S s) { return d.setPumpCenterCoordinate(s.valve, at(0.0026, 0.0)); }},
      {"hydraulic.setValveCenterCoordinate",
       [](D d, S s) { return d.setValveCenterCoordinate(s.valve, at(0.0026, 0.0012)); },
       [](D d, S) { return d.setValveCenterCoordinate(kNobody, at(0.0026, 0.0012)); }},
      {"hydraulic.attachDemandPointToPipe",
       [](D d, S s) { return d.attachDemandPointToPipe(s.demandPoint, s.pipe12, 0.25); },
       [](D d, S s) { return d.attachDemandPointToPipe(s.demandPoint, s.pipe12, 1.25); }},
      {"hydraulic.attachDemandPointToJunction",
       [](D d, S s) { return d.attachDemandPointToJunction(s.demandPointOnPipe, s.j3); },
       [](D d, S s) { return d.attachDemandPointToJunction(s.demandPointOnPipe, s.tank); }},
      {"hydraulic.clearDemandPointAttachment",
       [](D d, S s) { return d.clearDemandPointAttachment(s.demandPointOnPipe); },
       [](D d, S s) { return d.clearDemandPointAttachment(s.j1); }},
      {"hydraulic.pipe.split",
       [](D d, S s) {
         const QUuid junction = d.addJunction(equatorAt(130), std::nullopt);
         return made(d.splitPipeAtVertex(s.pipe23, 0, junction));
       },
       [](D d, S s) { return made(d.splitPipeAtVertex(s.pipe23, 2, s.j4)); }},
      {"hydraulic.pipe.rejoin",
       [](D d, S s) {
         const QUuid junction = d.addJunction(equatorAt(130), std::nullopt);
         const QUuid second = d.splitPipeAtVertex(s.pipe23, 0, junction);
         return d.undoPipeSplit(s.pipe23, second, junction);
       },
       [](D d, S s) { return d.undoPipeSplit(s.pipe23, s.pipe12, s.j2); }},
      {"hydraulic.geometry.batch",
       [](D d, S s) {
         HydraulicGeometryBatch batch;
         batch.nodeCoordinates.insert(s.j2, at(0.0009, -0.0001));
         batch.nodeCoordinates.insert(s.j3, at(0.0018, 0.0001));
         batch.nodeTerrainElevationsM.insert(s.j2, 21.0);
         batch.pipeVertices.insert(s.pipe23, {});
         batch.pumpCenterCoordinates.insert(s.pump, at(0.0024, 0.0001));
         batch.demandPointCoordinates.insert(s.demandPointOnPipe, at(0.0013, 0.0001));
         return d.applyGeometryBatch(batch);
       },
       [](D d, S s) {
         HydraulicGeometryBatch batch;
         batch.nodeCoordinates.insert(s.j2, at(0.0009, -0.0001));
         batch.nodeTerrainElevationsM.insert(s.j3, 21.0);  // direct elevation input
         return d.applyGeometryBatch(batch);
       }},
      {"hydraulic.network.root.update",
       [](D d, S) {
         NetworkHydraulic root = d.networkHydraulic();
         root.title_line_1 = QStringLiteral("Town");
         root.duration_s = 86400;
         return d.setNetworkRootMetadata(root);
       },
       [](D d, S) {
         NetworkHydraulic root = d.networkHydraulic();
         root.uuid = QUuid::createUuid();  // another network's root
         return d.setNetworkRootMetadata(root);
       }},
      {"hydraulic.library.pipe_materials.create",
       [](D d, S) {
         return made(d.addPipeMaterial(HydraulicPipeMaterial{QStringLiteral("DI"), {}, {}, {}}));
       },
       [](D d, S) {
         return made(d.addPipeMaterial(HydraulicPipeMaterial{{}, {}, {}, {{0, kNaN, {}, {}}}}));
       }},
      {"hydraulic.library.pipe_materials.update",
       [](D d, S s) {
         HydraulicPipeMaterial m = d.networkHydraulic().pipe_materials.first();
         m.description = QStringLiteral("polyethylene");
         return m.uuid == s.material && d.updatePipeMaterial(m);
       },
       [](D d, S s) {
         HydraulicPipeMaterial m = d.networkHydraulic().pipe_materials.first();
         m.uuid = s.pattern;
         return d.updatePipeMaterial(m);
       }},
      {"hydraulic.library.patterns_time.create",
       [](D d, S) {
         return made(d.addPatternTime(HydraulicPatternTime{QStringLiteral("P2"), {}, {0.5}, {}}));
       },
       [](D d, S) {
         return made(d.addPatternTime(HydraulicPatternTime{QStringLiteral("P2"), {}, {kNaN}, {}}));
       }},
      {"hydraulic.library.patterns_time.update",
       [](D d, S) {
         HydraulicPatternTime p = d.networkHydraulic().patterns_time.first();
         p.multipliers.append(0.8);
         return d.updatePatternTime(p);
       },
       [](D d, S s) {
         HydraulicPatternTime p = d.networkHydraulic().patterns_time.first();
         p.uuid = s.pumpHeadCurve;
         return d.updatePatternTime(p);
       }},
      {"hydraulic.library.curves_tank_volume.update",
       [](D d, S) {
         HydraulicCurveTankVolume c = d.networkHydraulic().curves_tank_volume.first();
         c.comment = QStringLiteral("c");
         return d.updateCurveTankVolume(c);
       },
       [](D d, S) { return d.updateCurveTankVolume(HydraulicCurveTankVolume{}); }},
      {"hydraulic.library.curves_pump_head.create",
       [](D d, S) {
         return made(d.addCurvePumpHead(HydraulicCurvePumpHead{QStringLiteral("H2"), {}, {{10, 30}}, {}}));
       },
       [](D d, S) {
         return made(d.addCurvePumpHead(HydraulicCurvePumpHead{{}, {}, {{kNaN, 1}}, {}}));
       }},
      {"hydraulic.library.curves_pump_efficiency.update",
       [](D d, S) {
         HydraulicCurvePumpEfficiency c = d.networkHydraulic().curves_pump_efficiency.first();
         c.points.append({20, 70});
         return d.updateCurvePumpEfficiency(c);
       },
       [](D d, S s) {
         return d.updateCurvePumpEfficiency(HydraulicCurvePumpEfficiency{{}, s.genericCurve, {}, {}});
       }},
      {"hydraulic.library.curves_valve_headloss.create",
       [](D d, S) {
         return made(
             d.addCurveValveHeadloss(HydraulicCurveValveHeadloss{QStringLiteral("V2"), {}, {{10, 1}}, {}}));
       },
       [](D d, S) {
         return made(d.addCurveValveHeadloss(HydraulicCurveValveHeadloss{{}, {}, {{1, kNaN}}, {}}));
       }},
      {"hydraulic.library.curves_valve_characteristic.update",
       [](D d, S) {
         HydraulicCurveValveCharacteristic c = d.networkHydraulic().curves_valve_characteristic.first();
         c.id = QStringLiteral("VC2");
         return d.updateCurveValveCharacteristic(c);
       },
       [](D d, S) { return d.updateCurveValveCharacteristic(HydraulicCurveValveCharacteristic{}); }},
      {"hydraulic.library.curves_generic.update",
       [](D d, S) {
         HydraulicCurveGeneric c = d.networkHydraulic().curves_generic.first();
         c.points.append({1, 2});
         return d.updateCurveGeneric(c);
       },
       [](D d, S s) {
         return d.updateCurveGeneric(HydraulicCurveGeneric{{}, s.label, {}, {}});
       }},
      {"hydraulic.library.curves_generic.create",
       [](D d, S) {
         return made(d.addCurveGeneric(HydraulicCurveGeneric{QStringLiteral("G2"), {}, {{1, 2}}, {}}));
       },
       [](D d, S) {
         return made(d.addCurveGeneric(HydraulicCurveGeneric{{}, {}, {{kNaN, 2}}, {}}));
       }},
      {"hydraulic.library.curves_pump_efficiency.create",
       [](D d, S) {
         return made(d.addCurvePumpEfficiency(
             HydraulicCurvePumpEfficiency{QStringLiteral("E2"), {}, {{10, 75}}, {}}));
       },
       [](D d, S) {
         return made(d.addCurvePumpEfficiency(HydraulicCurvePumpEfficiency{{}, {}, {{1, kNaN}}, {}}));
       }},
      {"hydraulic.library.curves_pump_head.update",
       [](D d, S) {
         HydraulicCurvePumpHead c = d.networkHydraulic().curves_pump_head.first();
         c.points.append({20, 25});
         return d.updateCurvePumpHead(c);
       },
       [](D d, S s) {
         return d.updateCurvePumpHead(HydraulicCurvePumpHead{{}, s.tankCurve, {}, {}});
       }},
      {"hydraulic.library.curves_tank_volume.create",
       [](D d, S) {
         return made(d.addCurveTankVolume(
             HydraulicCurveTankVolume{QStringLiteral("T2"), {}, {{0, 0}, {5, 100}}, {}}));
       },
       [](D d, S) {
         return made(d.addCurveTankVolume(HydraulicCurveTankVolume{{}, {}, {{kNaN, 0}}, {}}));
       }},
      {"hydraulic.library.curves_valve_characteristic.create",
       [](D d, S) {
         return made(d.addCurveValveCharacteristic(
             HydraulicCurveValveCharacteristic{QStringLiteral("C2"), {}, {{0, 0}, {100, 100}}, {}}));
       },
       [](D d, S) {
         return made(
             d.addCurveValveCharacteristic(HydraulicCurveValveCharacteristic{{}, {}, {{0, kNaN}}, {}}));
       }},
      {"hydraulic.library.curves_valve_headloss.update",
       [](D d, S) {
         HydraulicCurveValveHeadloss c = d.networkHydraulic().curves_valve_headloss.first();
         c.comment = QStringLiteral("v");
         return d.updateCurveValveHeadloss(c);
       },
       [](D d, S) { return d.updateCurveValveHeadloss(HydraulicCurveValveHeadloss{}); }},
      {"hydraulic.controls.rules.create",
       [](D d, S s) { return made(d.addRuleControl(ruleOn(s.j1, s.pipe12))); },
       [](D d, S s) { return made(d.addRuleControl(ruleOn(s.pipe12, s.pipe12))); }},
      {"hydraulic.controls.rules.update",
       [](D d, S s) {
         HydraulicControlRule rule = d.networkHydraulic().controls_rules.first();
         rule.priority = 3.0;
         rule.actions_else.clear();
         return rule.uuid == s.rule && d.updateRuleControl(rule);
       },
       [](D d, S) {
         HydraulicControlRule rule = d.networkHydraulic().controls_rules.first();
         rule.actions_then.clear();
         return d.updateRuleControl(rule);
       }},
      {"hydraulic.map.labels.create", [](D d, S) { return made(d.addMapLabel(labelAt(0.004))); },
       [](D d, S) {
         HydraulicMapLabel label = labelAt(0.004);
         label.coordinate_wgs84.altitude_m = kNaN;
         return made(d.addMapLabel(label));
       }},
      {"hydraulic.map.labels.update",
       [](D d, S) {
         HydraulicMapLabel label = d.networkHydraulic().map_labels.first();
         label.anchor_node_uuid = QUuid();
         return d.updateMapLabel(label);
       },
       [](D d, S s) {
         HydraulicMapLabel label = d.networkHydraulic().map_labels.first();
         label.anchor_node_uuid = s.demandPoint;
         return d.updateMapLabel(label);
       }},
      {"hydraulic.removePumpSimpleControl",
       [](D d, S s) { return d.removePumpSimpleControl(s.pump, s.control); },
       [](D d, S s) { return d.removePumpSimpleControl(s.valve, s.control); }},
      {"hydraulic.controls.rules.delete", [](D d, S s) { return d.removeRuleControl(s.rule); },
       [](D d, S s) { return d.removeRuleControl(s.tank); }},
      {"hydraulic.map.labels.delete", [](D d, S s) { return d.removeMapLabel(s.label); },
       [](D d, S) { return d.removeMapLabel(kNobody); }},
      {"hydraulic.library.curves_generic.delete",
       [](D d, S s) { return d.removeCurveGeneric(s.genericCurve); },
       [](D d, S s) { return d.removeCurveGeneric(s.pattern); }},
      {"hydraulic.library.curves_pump_head.delete",
       [](D d, S s) { return d.removeCurvePumpHead(s.pumpHeadCurve); },
       [](D d, S s) { return d.removeCurvePumpHead(s.tankCurve); }},
      {"hydraulic.library.curves_valve_headloss.delete",
       [](D d, S s) { return d.removeCurveValveHeadloss(s.valveHeadlossCurve); },
       [](D d, S) { return d.removeCurveValveHeadloss(QUuid()); }},
      {"hydraulic.library.curves_valve_characteristic.delete",
       [](D d, S s) { return d.removeCurveValveCharacteristic(s.valveCharacteristicCurve); },
       [](D d, S) { return d.removeCurveValveCharacteristic(kNobody); }},
      {"hydraulic.library.curves_pump_efficiency.delete",
       [](D d, S s) { return d.removeCurvePumpEfficiency(s.pumpEfficiencyCurve); },
       [](D d, S s) {
         return d.setPumpEfficiencyInput(s.pump, HydraulicLinkPumpEfficiencyInputType::Curve,
                                         s.pumpEfficiencyCurve) &&
                d.removeCurvePumpEfficiency(s.pumpEfficiencyCurve);
       }},
      {"hydraulic.library.curves_tank_volume.delete",
       [](D d, S s) { return d.removeCurveTankVolume(s.tankCurve); },
       [](D d, S s) {
         return d.setTankVolumeCurveUuid(s.tank, s.tankCurve) && d.removeCurveTankVolume(s.tankCurve);
       }},
      {"hydraulic.library.pipe_materials.delete", [](D d, S s) { return d.removePipeMaterial(s.material); },
       [](D d, S s) {
         return d.setPipeMaterialUuid(s.pipe34, s.material) && d.removePipeMaterial(s.material);
       }},
      {"hydraulic.library.patterns_time.delete",
       [](D d, S s) {
         return d.setReservoirHeadPatternUuid(s.reservoir, QUuid()) &&
                d.setPumpSpeedPatternUuid(s.pump, QUuid()) && d.removePatternTime(s.pattern);
       },
       [](D d, S s) {
         return d.setPumpSpeedPatternUuid(s.pump, s.pattern) && d.removePatternTime(s.pattern);
       }},
      {"hydraulic.deleteDemandPoint", [](D d, S s) { return d.deleteDemandPoint(s.demandPoint); },
       [](D d, S s) { return d.deleteDemandPoint(s.j1); }},
      {"hydraulic.deleteValve", [](D d, S s) { return d.deleteValve(s.valve); },
       [](D d, S s) { return d.deleteValve(s.pump); }},
      {"hydraulic.deletePump", [](D d, S s) { return d.deletePump(s.pump); },
       [](D d, S s) { return d.deletePump(s.valve); }},
      {"hydraulic.pipe.delete", [](D d, S s) { return d.deletePipe(s.pipe23); },
       [](D d, S s) { return d.deletePipe(s.j2); }},
      {"hydraulic.deleteTank", [](D d, S s) { return d.deleteTank(s.tank); },
       [](D d, S s) { return d.deleteTank(s.reservoir); }},
      {"hydraulic.deleteReservoir", [](D d, S s) { return d.deleteReservoir(s.reservoir); },
       [](D d, S s) { return d.deleteReservoir(s.tank); }},
      {"hydraulic.deleteJunction", [](D d, S s) { return d.deleteJunction(s.j3); },
       [](D d, S s) { return d.deleteJunction(s.tank); }},
  };
  return table;
}

class OperationsTest : public ::testing::Test {
protected:
  HydraulicData data;
  SampleNetwork sample = velto::test::buildSampleNetwork(data);
};

// The frame of the operation's own edit is the last one it published (some table rows set up
// their case with a first, separate edit).
TEST_F(OperationsTest, EveryOperationPublishesExactlyTheChangedEntities) {
  const NetworkHydraulic start = data.networkHydraulic();
  for (const Operation& op : operations()) {
    SCOPED_TRACE(op.operation);
    data.replaceNetworkHydraulic(start, {});
    data.setLogicalEditCaptureEnabled(true);
    SignalLog log(data);
    ASSERT_TRUE(op.apply(data, sample));
    ASSERT_TRUE(log.failures.isEmpty()) << log.failures.join(QLatin1Char(' ')).toStdString();
    ASSERT_FALSE(log.frames.isEmpty());
    const auto transaction = ModelEditTransactionCodec::decode(log.frames.last());
    ASSERT_TRUE(transaction.has_value());
    EXPECT_EQ(transaction->operation, QLatin1String(op.operation));
    QSet<QUuid> edited;
    for (const auto& edit : transaction->edits) {
      edited.insert(edit.entityUuid);
    }
    // Every frame of the row, replayed on the starting network, gives the live network.
    NetworkHydraulic replayed = start;
    for (const QByteArray& frame : log.frames) {
      ASSERT_TRUE(velto::test::applyFrame(replayed, frame));
    }
    EXPECT_EQ(velto::test::networkImage(replayed), velto::test::networkImage(data.networkHydraulic()));
    // The last frame holds exactly what changed between the network before it and after it.
    NetworkHydraulic previous = start;
    for (qsizetype i = 0; i + 1 < log.frames.size(); ++i) {
      ASSERT_TRUE(velto::test::applyFrame(previous, log.frames.at(i)));
    }
    EXPECT_EQ(edited, velto::test::changedEntities(previous, data.networkHydraulic()));
    for (const auto& edit : transaction->edits) {
      EXPECT_EQ(edit.before, HydraulicEditTransactionCapture::image(previous, edit.entityUuid).image);
      EXPECT_EQ(edit.after,
                HydraulicEditTransactionCapture::image(data.networkHydraulic(), edit.entityUuid).image);
    }
  }
}

// ---- golden frames ----
// The frames of every table row, byte for byte, kept in a file beside this test: a change to how
// the model performs an edit must leave what it records exactly as it was. UUIDs and today's date
// differ between runs, so they are replaced by stable stand-ins first: a UUID becomes its ordinal
// in order of first appearance (the starting network's UUIDs in image order, then new ones).

class GoldenFrameCanon {
public:
  QUuid uuid(const QUuid& value) {
    if (value.isNull()) {
      return value;
    }
    auto it = ordinals_.constFind(value);
    if (it == ordinals_.constEnd()) {
      it = ordinals_.insert(value, quint32(ordinals_.size() + 1));
    }
    return QUuid(*it, 0, 0x7000, 0x80, 0, 0, 0, 0, 0, 0, 0);
  }
  bool known(const QUuid& value) const { return ordinals_.contains(value); }

  template <class... Fields>
  void fields(Fields&... values) {
    (visit(values), ...);
  }
  void visit(QUuid& value) { value = uuid(value); }
  void visit(QDate& value) {
    if (value.isValid() && value == today_) {
      value = QDate(2000, 1, 1);
    }
  }
  template <class T>
  void visit(T& value) {
    if constexpr (std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, QString> ||
                  std::is_same_v<T, QStringList>) {
    } else if constexpr (IsOptional<T>::value) {
      if (value) {
        visit(*value);
      }
    } else if constexpr (IsQList<T>::value) {
      for (auto& element : value) {
        visit(element);
      }
    } else {
      modelFields(*this, value);
    }
  }

  // The image with every UUID and today's date replaced; empty when it does not decode.
  QByteArray image(const QString& type, const QByteArray& bytes) {
    if (type == QLatin1String(kNetworkHydraulicRootEntityType)) {
      auto root = decodeHydraulicRootImage(bytes);
      if (!root) {
        return {};
      }
      visit(*root);
      return hydraulicRootImage(*root);
    }
    QByteArray result;
    (void)(imageAs<HydraulicPipeMaterial>(type, bytes, result) ||
           imageAs<HydraulicPatternTime>(type, bytes, result) ||
           imageAs<HydraulicCurveTankVolume>(type, bytes, result) ||
           imageAs<HydraulicCurvePumpHead>(type, bytes, result) ||
           imageAs<HydraulicCurvePumpEfficiency>(type, bytes, result) ||
           imageAs<HydraulicCurveValveHeadloss>(type, bytes, result) ||
           imageAs<HydraulicCurveValveCharacteristic>(type, bytes, result) ||
           imageAs<HydraulicCurveGeneric>(type, bytes, result) ||
           imageAs<HydraulicNodeReservoir>(type, bytes, result) ||
           imageAs<HydraulicNodeJunction>(type, bytes, result) ||
           imageAs<HydraulicNodeTank>(type, bytes, result) ||
           imageAs<HydraulicDemandPoint>(type, bytes, result) ||
           imageAs<HydraulicLinkPipe>(type, bytes, result) ||
           imageAs<HydraulicLinkPump>(type, bytes, result) ||
           imageAs<HydraulicLinkValve>(type, bytes, result) ||
           imageAs<HydraulicControlSimple>(type, bytes, result) ||
           imageAs<HydraulicControlRule>(type, bytes, result) ||
           imageAs<HydraulicMapLabel>(type, bytes, result));
    return result;
  }

  // One line for the frame: operation, the entities it holds and the digest of the whole frame
  // with stand-ins; the reason when it does not decode.
  QString line(const QByteArray& frame) {
    auto transaction = ModelEditTransactionCodec::decode(frame);
    if (!transaction) {
      return QStringLiteral("undecodable frame");
    }
    // New entities in frame order would follow their random UUIDs; known ones come first by
    // ordinal, new ones by creation time (UUIDv7).
    std::stable_sort(transaction->edits.begin(), transaction->edits.end(),
                     [&](const ModelEntityEdit& a, const ModelEntityEdit& b) {
                       const bool ka = known(a.entityUuid), kb = known(b.entityUuid);
                       if (ka != kb) {
                         return ka;
                       }
                       return ka ? ordinals_.value(a.entityUuid) < ordinals_.value(b.entityUuid)
                                 : a.entityUuid.toRfc4122() < b.entityUuid.toRfc4122();
                     });
    QStringList entities;
    for (ModelEntityEdit& edit : transaction->edits) {
      edit.entityUuid = uuid(edit.entityUuid);
      for (std::optional<QByteArray>* image : {&edit.before, &edit.after}) {
        if (*image) {
          **image = this->image(edit.entityType, **image);
          if ((*image)->isEmpty()) {
            return QStringLiteral("undecodable image of ") + edit.entityType;
          }
        }
      }
      entities << QStringLiteral("%1#%2").arg(edit.entityType).arg(edit.entityUuid.data1);
    }
    transaction->transactionUuid = QUuid(0xffffffffu, 0, 0x7000, 0x80, 0, 0, 0, 0, 0, 0, 0);
    const QByteArray canonical = ModelEditTransactionCodec::encode(*transaction);
    return QStringLiteral("%1 %2 %3")
        .arg(transaction->operation, entities.join(QLatin1Char(',')),
             QString::fromLatin1(QCryptographicHash::hash(canonical, QCryptographicHash::Sha256).toHex()));
  }

private:
  template <class Record>
  bool imageAs(const QString& type, const QByteArray& bytes, QByteArray& result) {
    if (type != ModelCodec<Record>::typeName()) {
      return false;
    }
    if (auto record = ModelCodec<Record>::decode(bytes)) {
      visit(*record);
      result = ModelCodec<Record>::encode(*record);
    }
    return true;
  }

  QHash<QUuid, quint32> ordinals_;
  const QDate today_ = QDate::currentDate();
};

// Each row from the starting network, every frame it publishes, against the kept file. Set
// VELTO_GOLDEN_FRAMES_OUT to a path to have the lines of this run written there as well.
TEST_F(OperationsTest, EveryOperationRecordsTheGoldenFrames) {
  const NetworkHydraulic start = data.networkHydraulic();
  GoldenFrameCanon canon;
  NetworkHydraulic seed = start;
  canon.visit(seed);
  QStringList lines;
  for (const Operation& op : operations()) {
    data.replaceNetworkHydraulic(start, {});
    data.setLogicalEditCaptureEnabled(true);
    SignalLog log(data);
    ASSERT_TRUE(op.apply(data, sample)) << op.operation;
    for (const QByteArray& frame : log.frames) {
      lines << canon.line(frame);
    }
  }
  const QString out = qEnvironmentVariable("VELTO_GOLDEN_FRAMES_OUT");
  if (!out.isEmpty()) {
    QFile file(out);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(lines.join(QLatin1Char('\n')).toUtf8() + '\n');
  }
  QFile golden(QStringLiteral(VELTO_EDIT_GOLDEN_FRAMES));
  ASSERT_TRUE(golden.open(QIODevice::ReadOnly)) << VELTO_EDIT_GOLDEN_FRAMES;
  const QStringList expected =
      QString::fromUtf8(golden.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  ASSERT_EQ(expected.size(), lines.size());
  for (qsizetype i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(expected.at(i), lines.at(i)) << "frame " << i;
  }
}

TEST_F(OperationsTest, RefusedOperationsChangeAndEmitNothing) {
  const NetworkHydraulic start = data.networkHydraulic();
  for (const Operation& op : operations()) {
    if (!op.refuse) {
      continue;
    }
    SCOPED_TRACE(op.operation);
    data.replaceNetworkHydraulic(start, {});
    data.setLogicalEditCaptureEnabled(true);
    SignalLog log(data);
    NetworkHydraulic before = data.networkHydraulic();
    const quint64 visual = data.visualRevision();
    // A row may make a first, accepted edit to set up its refusal; only what follows counts.
    QObject::connect(&data, &HydraulicData::signalLogicalEditRecorded, &log.context, [&] {
      before = data.networkHydraulic();
      log.clear();
    });
    const quint64 visualBeforeRefusal = visual;
    EXPECT_FALSE(op.refuse(data, sample));
    EXPECT_TRUE(log.entries.isEmpty()) << log.entries.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(velto::test::networkImage(before), velto::test::networkImage(data.networkHydraulic()));
    if (velto::test::networkImage(start) == velto::test::networkImage(before)) {
      EXPECT_EQ(data.visualRevision(), visualBeforeRefusal);
    }
  }
}

// A meter, control or single value that has no model image (an undeclared enumerator, a
// non-finite number) is refused: stored, it would stop the recording of every later edit.
TEST_F(OperationsTest, AValueWithoutAnImageIsRefusedAndRecordingGoesOn) {
  data.setLogicalEditCaptureEnabled(true);
  ASSERT_TRUE(data.addDemandPointMeter(sample.demandPoint));
  const WaterMeter meter = *data.demandPoint(sample.demandPoint)->meter;
  const auto storedControl = [&] {
    for (const HydraulicControlSimple& control : data.networkHydraulic().controls_simple) {
      if (control.uuid == sample.control) {
        return control;
      }
    }
    return HydraulicControlSimple();
  };
  const HydraulicControlSimple control = storedControl();
  ASSERT_EQ(sample.control, control.uuid);
  struct Case {
    const char* what;
    std::function<bool()> store;
  };
  const auto withMeter = [&](const std::function<void(WaterMeter&)>& change) {
    return [&, change] {
      WaterMeter copy = meter;
      change(copy);
      return data.setDemandPointMeter(sample.demandPoint, copy);
    };
  };
  const QUuid j1 = sample.j1, j2 = sample.j2, reservoir = sample.reservoir, tank = sample.tank;
  const QUuid pipe = sample.pipe23, pump = sample.pump, valve = sample.valve, point = sample.demandPoint;
  using ElevationInput = HydraulicNodeElevationInputType;
  HydraulicDemand badDemand;
  badDemand.source_method = off<HydraulicDemandSourceMethod>();
  const auto withControl = [&](const std::function<void(HydraulicControlSimple&)>& change) {
    return [&, change] {
      HydraulicControlSimple copy = control;
      change(copy);
      return data.setPumpSimpleControl(sample.pump, copy);
    };
  };
  const std::vector<Case> cases = {
      {"meter role 9", withMeter([](WaterMeter& m) { m.metadata.model_role = EntityModelRole(9); })},
      {"meter role -1", withMeter([](WaterMeter& m) { m.metadata.model_role = EntityModelRole(-1); })},
      {"control type 9",
       withControl([](HydraulicControlSimple& c) { c.type = HydraulicControlSimpleType(9); })},
      {"control action 3",
       withControl([](HydraulicControlSimple& c) { c.action = HydraulicControlActionType(3); })},
      {"control level NaN", withControl([](HydraulicControlSimple& c) {
         c.trigger_water_level_m = std::numeric_limits<double>::quiet_NaN();
       })},
      // Single values, one row per setter.
      {"junction elevation input",
       [&] { return data.setJunctionElevationInputType(j1, off<ElevationInput>()); }},
      {"junction elevation", [&] { return data.setJunctionElevationM(j1, kNaN); }},
      {"junction terrain", [&] { return data.setJunctionTerrainElevationM(j1, kNaN); }},
      {"junction offset", [&] { return data.setJunctionElevationOffsetM(j1, kInf); }},
      {"emitter coefficient", [&] { return data.setJunctionEmitterCoefficient(j1, kNaN); }},
      {"emitter exponent", [&] { return data.setJunctionEmitterPressureExponent(j1, kNaN); }},
      {"junction demand added", [&] { return data.addJunctionDemand(j1, badDemand); }},
      {"junction base demand", [&] { return data.setJunctionDemandBaseDemandM3PerH(j2, 0, kNaN); }},
      {"junction demand pattern mode",
       [&] { return data.setJunctionDemandPatternMode(j2, 0, off<HydraulicTimePatternMode>()); }},
      {"junction demand source",
       [&] { return data.setJunctionDemandSourceMethod(j2, 0, off<HydraulicDemandSourceMethod>()); }},
      {"reservoir head input",
       [&] { return data.setReservoirHeadInputType(reservoir, off<ElevationInput>()); }},
      {"reservoir head", [&] { return data.setReservoirHeadM(reservoir, kNaN); }},
      {"reservoir terrain", [&] { return data.setReservoirTerrainElevationM(reservoir, kNaN); }},
      {"reservoir offset", [&] { return data.setReservoirHeadOffsetM(reservoir, kNaN); }},
      {"reservoir pattern mode",
       [&] { return data.setReservoirHeadPatternMode(reservoir, off<HydraulicTimePatternMode>()); }},
      {"tank elevation input", [&] { return data.setTankElevationInputType(tank, off<ElevationInput>()); }},
      {"tank bottom", [&] { return data.setTankBottomElevationM(tank, kNaN); }},
      {"tank terrain", [&] { return data.setTankTerrainElevationM(tank, kNaN); }},
      {"tank bottom offset", [&] { return data.setTankBottomOffsetM(tank, kNaN); }},
      {"tank initial level", [&] { return data.setTankWaterLevelInitialM(tank, kNaN); }},
      {"tank minimum level", [&] { return data.setTankWaterLevelMinimumM(tank, kNaN); }},
      {"tank maximum level", [&] { return data.setTankWaterLevelMaximumM(tank, kInf); }},
      {"tank geometry input",
       [&] { return data.setTankGeometryInputType(tank, off<HydraulicNodeTankGeometryInputType>()); }},
      {"tank diameter", [&] { return data.setTankDiameterM(tank, kNaN); }},
      {"tank area", [&] { return data.setTankCrossSectionAreaM2(tank, kNaN); }},
      {"tank volume at maximum", [&] { return data.setTankVolumeAtMaximumLevelM3(tank, kNaN); }},
      {"tank minimum volume", [&] { return data.setTankMinimumVolumeM3(tank, kNaN); }},
      {"tank mixing model",
       [&] { return data.setTankQualityMixingModel(tank, off<HydraulicNodeTankMixingModel>()); }},
      {"tank mixing fraction", [&] { return data.setTankQualityMixingFraction(tank, kNaN); }},
      {"tank bulk reaction", [&] { return data.setTankBulkReactionCoefficient(tank, kNaN); }},
      {"node role", [&] { return data.setNodeModelRole(j1, off<EntityModelRole>()); }},
      {"node concentration", [&] { return data.setNodeInitialChemicalConcentrationMgPerL(tank, kNaN); }},
      {"node water age", [&] { return data.setNodeInitialWaterAgeH(reservoir, kNaN); }},
      {"node source type",
       [&] { return data.setNodeQualitySourceType(j1, off<HydraulicNodeQualitySourceType>()); }},
      {"node source concentration",
       [&] { return data.setNodeQualitySourceChemicalConcentrationMgPerL(j1, kNaN); }},
      {"node source mass flow", [&] { return data.setNodeQualitySourceMassFlowMgPerMin(j1, kNaN); }},
      {"link role", [&] { return data.setLinkModelRole(valve, off<EntityModelRole>()); }},
      {"pipe status", [&] { return data.setPipeInitialStatus(pipe, off<HydraulicLinkPipeInitialStatus>()); }},
      {"pipe diameter", [&] { return data.setPipeDiameterMm(pipe, kNaN); }},
      {"pipe measured length", [&] { return data.setPipeMeasuredLengthM(pipe, kNaN); }},
      {"pipe roughness mode",
       [&] { return data.setPipeRoughnessMode(pipe, off<HydraulicPipeRoughnessMode>()); }},
      {"pipe Hazen-Williams", [&] { return data.setPipeRoughnessHw(pipe, kNaN); }},
      {"pipe Darcy-Weisbach", [&] { return data.setPipeRoughnessDwMm(pipe, kNaN); }},
      {"pipe Chezy-Manning", [&] { return data.setPipeRoughnessCm(pipe, kNaN); }},
      {"pipe minor loss", [&] { return data.setPipeMinorLoss(pipe, kNaN); }},
      {"pipe bulk reaction", [&] { return data.setPipeBulkReactionCoefficient(pipe, kNaN); }},
      {"pipe wall reaction", [&] { return data.setPipeWallReactionCoefficient(pipe, kNaN); }},
      {"pump definition",
       [&] { return data.setPumpDefinitionType(pump, off<HydraulicLinkPumpDefinitionType>()); }},
      {"pump power", [&] { return data.setPumpConstantPowerKw(pump, kNaN); }},
      {"pump speed", [&] { return data.setPumpInitialSpeed(pump, kNaN); }},
      {"pump status", [&] { return data.setPumpInitialStatus(pump, off<HydraulicLinkPumpInitialStatus>()); }},
      {"pump efficiency input",
       [&] { return data.setPumpEfficiencyInput(pump, off<HydraulicLinkPumpEfficiencyInputType>(), {}); }},
      {"pump energy price", [&] { return data.setPumpEnergyPricePerKwh(pump, kNaN); }},
      {"pump energy price input",
       [&] { return data.setPumpEnergyPriceInput(pump, off<HydraulicLinkPumpEnergyPriceInputType>(), {}); }},
      {"valve type", [&] { return data.setValveType(valve, off<HydraulicLinkValveType>()); }},
      {"valve pressure", [&] { return data.setValveSettingPressureHeadM(valve, kNaN); }},
      {"valve flow", [&] { return data.setValveSettingFlowM3PerH(valve, kNaN); }},
      {"valve loss coefficient", [&] { return data.setValveSettingLossCoefficient(valve, kNaN); }},
      {"valve position", [&] { return data.setValveSettingPositionPercent(valve, kNaN); }},
      {"valve status",
       [&] { return data.setValveInitialStatus(valve, off<HydraulicLinkValveInitialStatus>()); }},
      {"valve diameter", [&] { return data.setValveDiameterMm(valve, kNaN); }},
      {"valve minor loss", [&] { return data.setValveMinorLoss(valve, kNaN); }},
      {"demand point role", [&] { return data.setDemandPointModelRole(point, off<EntityModelRole>()); }},
      {"demand point demand added", [&] { return data.addDemandPointDemand(point, badDemand); }},
      {"demand point base demand", [&] { return data.setDemandPointDemandBaseDemandM3PerH(point, 0, kNaN); }},
      {"demand point pattern mode",
       [&] { return data.setDemandPointDemandPatternMode(point, 0, off<HydraulicTimePatternMode>()); }},
      {"demand point demand source",
       [&] { return data.setDemandPointDemandSourceMethod(point, 0, off<HydraulicDemandSourceMethod>()); }},
  };
  int round = 0;
  for (const Case& row : cases) {
    SCOPED_TRACE(row.what);
    data.setLogicalEditCaptureEnabled(true);  // each row on its own, whatever an earlier one did
    const QByteArray before = velto::test::networkImage(data.networkHydraulic());
    SignalLog log(data);
    EXPECT_FALSE(row.store());
    EXPECT_TRUE(log.entries.isEmpty()) << log.entries.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(before, velto::test::networkImage(data.networkHydraulic()));
    // An edit after the refusal is still recorded.
    ASSERT_TRUE(data.setLinkId(sample.pipe12, QStringLiteral("after-%1").arg(++round)));
    EXPECT_TRUE(log.failures.isEmpty()) << log.failures.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(1, log.frames.size());
  }
  // The next edits are recorded.
  SignalLog log(data);
  ASSERT_TRUE(data.removeDemandPointMeter(sample.demandPoint));
  HydraulicControlSimple lower = control;
  lower.trigger_water_level_m += 1.0;
  ASSERT_TRUE(data.setPumpSimpleControl(sample.pump, lower));
  EXPECT_TRUE(log.failures.isEmpty()) << log.failures.join(QLatin1Char(' ')).toStdString();
  QStringList operations;
  for (const QByteArray& frame : log.frames) {
    const auto transaction = ModelEditTransactionCodec::decode(frame);
    ASSERT_TRUE(transaction.has_value());
    operations << transaction->operation;
  }
  EXPECT_EQ(QStringList({"hydraulic.removeDemandPointMeter", "hydraulic.setPumpSimpleControl"}), operations);
}

// One session of every operation in table order: the frames, applied in order to a copy of the
// starting network, give the live network byte for byte.
TEST_F(OperationsTest, ReplayingTheFramesOfASessionGivesTheLiveNetwork) {
  const NetworkHydraulic start = data.networkHydraulic();
  data.setLogicalEditCaptureEnabled(true);
  SignalLog log(data);
  int applied = 0;
  for (const Operation& op : operations()) {
    applied += op.apply(data, sample) ? 1 : 0;
  }
  EXPECT_GT(applied, operations().size() * 9 / 10);
  EXPECT_TRUE(log.failures.isEmpty());
  NetworkHydraulic replayed = start;
  for (const QByteArray& frame : log.frames) {
    ASSERT_TRUE(velto::test::applyFrame(replayed, frame));
  }
  EXPECT_EQ(velto::test::networkImage(replayed), velto::test::networkImage(data.networkHydraulic()));
}

// A bound draft records every edit: while capture is off (its History position not yet verified,
// a step under way) every operation is refused and reported, and none leaves an unrecorded change;
// with capture on the same operations go through.
TEST_F(OperationsTest, WhileUncapturedEditsAreRefusedNoOperationChangesTheNetwork) {
  const NetworkHydraulic start = data.networkHydraulic();
  data.setUncapturedEditsRefused(true);
  for (const Operation& op : operations()) {
    SCOPED_TRACE(op.operation);
    data.replaceNetworkHydraulic(start, {});
    data.setLogicalEditCaptureEnabled(false);
    SignalLog log(data);
    int refusals = 0;
    QObject::connect(&data, &HydraulicData::signalEditRefused, &log.context, [&] { ++refusals; });
    const quint64 visual = data.visualRevision();
    EXPECT_FALSE(op.apply(data, sample));
    EXPECT_GE(refusals, 1);
    EXPECT_TRUE(log.frames.isEmpty());
    EXPECT_EQ(data.visualRevision(), visual);
    EXPECT_EQ(velto::test::networkImage(start), velto::test::networkImage(data.networkHydraulic()));
    data.setLogicalEditCaptureEnabled(true);
    refusals = 0;
    EXPECT_TRUE(op.apply(data, sample));
    EXPECT_EQ(refusals, 0);
    EXPECT_FALSE(log.frames.isEmpty());
  }
}

TEST_F(OperationsTest, WithCaptureOffOperationsChangeTheNetworkAndPublishNothing) {
  SignalLog log(data);
  ASSERT_TRUE(data.setTankDiameterM(sample.tank, 9.0));
  ASSERT_TRUE(made(data.addPatternTime(HydraulicPatternTime{QStringLiteral("Q"), {}, {1.0}, {}})));
  EXPECT_EQ(data.tank(sample.tank)->diameter_m, 9.0);
  EXPECT_TRUE(log.frames.isEmpty());
  EXPECT_TRUE(log.entries.contains(QStringLiteral("node:3")));
}

}  // namespace
