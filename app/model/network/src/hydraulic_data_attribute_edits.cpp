// Attribute edits of existing entities and of the network root. Each operation is one logical
// edit under its fixed operation name: the scoped sequence (an EditScope on the entity) unless
// noted, the editor call, the change mark and one change signal, then the publication.

#include <velto/app/hydraulic_data.h>

#include "hydraulic_data_edit_sequence.h"

namespace velto::app {

using namespace velto::model;

namespace {

// A reference may be cleared (null) or name exactly one item of its library.
template <class Record>
bool libraryReferenceValid(const QList<Record>& list, const QUuid& uuid) {
  if (uuid.isNull()) {
    return true;
  }
  int count = 0;
  for (const auto& item : list) {
    count += item.uuid == uuid ? 1 : 0;
  }
  return count == 1;
}

}  // namespace

// The direct sequence: the operation drives its own capture and publishes only on success.
template <class Call>
bool HydraulicData::directNodeOrLinkEdit(const char* operation, const QUuid& uuid, bool node, Call&& call) {
  HydraulicEditTransactionCapture capture(QString::fromLatin1(operation), QString());
  if (logicalEditCaptureEnabled_) {
    capture.watch(entityIndex_, uuid);
  }
  const bool ok = node ? emitNodeChangedIfSuccessful(uuid, call(), NetworkChange::Geometry)
                       : emitLinkChangedIfSuccessful(uuid, call(), NetworkChange::Attribute);
  if (ok && logicalEditCaptureEnabled_) {
    publishCapturedEdit(capture);
  }
  return ok;
}

bool HydraulicData::setJunctionElevationM(const QUuid& uuid, double value) {
  return directNodeOrLinkEdit("hydraulic.junction.elevation", uuid, true,
                              [&] { return editor_.setJunctionElevationM(uuid, value); });
}

bool HydraulicData::setPipeDiameterMm(const QUuid& uuid, double value) {
  return directNodeOrLinkEdit("hydraulic.pipe.diameter", uuid, false,
                              [&] { return editor_.setPipeDiameterMm(uuid, value); });
}

bool HydraulicData::addJunctionDemand(const QUuid& uuid, const HydraulicDemand& demand) {
  return nodeEdit("hydraulic.addJunctionDemand", uuid, NetworkChange::Attribute,
                  [&] { return editor_.addJunctionDemand(uuid, demand); });
}

bool HydraulicData::removeJunctionDemand(const QUuid& uuid, int index) {
  return nodeEdit("hydraulic.removeJunctionDemand", uuid, NetworkChange::Attribute,
                  [&] { return editor_.removeJunctionDemand(uuid, index); });
}

// The render snapshot shows text ids, which an Attribute change would not refresh by itself.
bool HydraulicData::setNodeId(const QUuid& uuid, const QString& value) {
  return nodeEdit("hydraulic.setNodeId", uuid, NetworkChange::Attribute, [&] {
    const bool ok = editor_.setNodeId(uuid, value);
    if (ok) {
      refreshNetworkRenderSnapshotIds();
    }
    return ok;
  });
}

bool HydraulicData::setLinkId(const QUuid& uuid, const QString& value) {
  return linkEdit("hydraulic.setLinkId", uuid, [&] {
    const bool ok = editor_.setLinkId(uuid, value);
    if (ok) {
      refreshNetworkRenderSnapshotIds();
    }
    return ok;
  });
}

bool HydraulicData::setDemandPointId(const QUuid& uuid, const QString& value) {
  return demandPointEdit("hydraulic.setDemandPointId", uuid, NetworkChange::Attribute, [&] {
    const bool ok = editor_.setDemandPointId(uuid, value);
    if (ok) {
      refreshNetworkRenderSnapshotIds();
    }
    return ok;
  });
}

bool HydraulicData::setPumpEfficiencyInput(const QUuid& uuid, HydraulicLinkPumpEfficiencyInputType type,
                                           const QUuid& curve) {
  if (!libraryReferenceValid(networkHydraulic_.curves_pump_efficiency, curve)) {
    return false;
  }
  return linkEdit("hydraulic.setPumpEfficiencyInput", uuid,
                  [&] { return editor_.setPumpEfficiencyInput(uuid, type, curve); });
}

bool HydraulicData::setPumpEnergyPriceInput(const QUuid& uuid, HydraulicLinkPumpEnergyPriceInputType type,
                                            const QUuid& pattern) {
  if (!libraryReferenceValid(networkHydraulic_.patterns_time, pattern)) {
    return false;
  }
  return linkEdit("hydraulic.setPumpEnergyPriceInput", uuid,
                  [&] { return editor_.setPumpEnergyPriceInput(uuid, type, pattern); });
}

// The capture holds the control record, not the pump.
bool HydraulicData::setPumpSimpleControl(const QUuid& pump, const HydraulicControlSimple& control) {
  EditScope scope(*this, QStringLiteral("hydraulic.setPumpSimpleControl"), control.uuid);
  return emitLinkChangedIfSuccessful(pump, editor_.setPumpSimpleControl(pump, control),
                                     NetworkChange::Attribute);
}

bool HydraulicData::removePumpSimpleControl(const QUuid& pump, const QUuid& control) {
  EditScope scope(*this, QStringLiteral("hydraulic.removePumpSimpleControl"), control);
  return emitLinkChangedIfSuccessful(pump, editor_.removePumpSimpleControl(pump, control),
                                     NetworkChange::Attribute);
}

QUuid HydraulicData::addPumpSimpleControl(const QUuid& pump, HydraulicControlSimpleType type,
                                          const QUuid& triggerNode) {
  HydraulicEditTransactionCapture capture(QStringLiteral("hydraulic.addPumpSimpleControl"), QString());
  const QUuid control = editor_.addPumpSimpleControl(pump, type, triggerNode);
  if (control.isNull()) {
    return {};
  }
  markNetworkChanged(NetworkChange::Attribute, pump);
  emit signalLinkChanged(InfrastructureEntity::Pump, pump);
  if (logicalEditCaptureEnabled_) {
    capture.watchCreated(control);
    publishCapturedEdit(capture);
  }
  return control;
}

bool HydraulicData::addDemandPointDemand(const QUuid& uuid, const HydraulicDemand& demand) {
  return demandPointEdit("hydraulic.addDemandPointDemand", uuid, NetworkChange::Attribute,
                         [&] { return editor_.addDemandPointDemand(uuid, demand); });
}

bool HydraulicData::removeDemandPointDemand(const QUuid& uuid, int index) {
  return demandPointEdit("hydraulic.removeDemandPointDemand", uuid, NetworkChange::Attribute,
                         [&] { return editor_.removeDemandPointDemand(uuid, index); });
}

bool HydraulicData::addDemandPointMeter(const QUuid& uuid) {
  return demandPointEdit("hydraulic.addDemandPointMeter", uuid, NetworkChange::Attribute,
                         [&] { return editor_.addDemandPointMeter(uuid); });
}

bool HydraulicData::removeDemandPointMeter(const QUuid& uuid) {
  return demandPointEdit("hydraulic.removeDemandPointMeter", uuid, NetworkChange::Attribute,
                         [&] { return editor_.removeDemandPointMeter(uuid); });
}

// ---- the uniform operations ----

bool HydraulicData::setJunctionElevationInputType(const QUuid& uuid,
                                                  model::HydraulicNodeElevationInputType value) {
  return nodeEdit("hydraulic.setJunctionElevationInputType", uuid, NetworkChange::Geometry,
                  [&] { return editor_.setJunctionElevationInputType(uuid, value); });
}

bool HydraulicData::setJunctionTerrainElevationM(const QUuid& uuid, double value) {
  return nodeEdit("hydraulic.setJunctionTerrainElevationM", uuid, NetworkChange::Geometry,
                  [&] { return editor_.setJunctionTerrainElevationM(uuid, value); });
}

bool HydraulicData::setJunctionElevationOffsetM(const QUuid& uuid, double value) {
  return nodeEdit("hydraulic.setJunctionElevationOffsetM", uuid, NetworkChange::Geometry,
                  [&] { return editor_.setJunctionElevationOffsetM(uuid, value); });
}

bool HydraulicData::setJunctionEmitterCoefficient(const QUuid& uuid, double value) {
  return nodeEdit("hydraulic.setJunctionEmitterCoefficient", uuid, NetworkChange::Attribute,
                  [&] { return editor_.setJunctionEmitterCoefficient(uuid, value); });
}

bool HydraulicData::setJunctionEmitterPressureExponent(const QUuid& uuid, double value) {
  return nodeEdit("hydraulic.setJunctionEmitterPressureExponent", uuid, NetworkChange::Attribute,
                  [&] { return editor_.setJunctionEmitterPressureExponent(uuid, value); });
}

bool HydraulicData::setReservoirHeadInputType(const QUuid& uuid,
                                              model::HydraulicNodeElevationInputType value) {
  return nodeEdit("hydraulic.setReservoirHeadInputType", uuid, NetworkChange::Geometry,
                  [&] { return editor_.setReservoirHeadInputType(uuid, value); });
}

bool HydraulicData::setReservoirHeadM(const QUuid& uuid, double value) {
  return nodeEdit("hydraulic.setReservoirHeadM", uuid, NetworkChange::Geometry,
                  [&] { return editor_.setReservoirHeadM(uuid, value); });
}

bool HydraulicData::setReservoirTerrainElevationM(const QUuid& uuid, double value) {
  return nodeEdit("hydraulic.setReservoirTerrainElevationM", uuid, NetworkChange::Geometry,
                  [&] { return editor_.setReservoirTerrainElevationM(uuid, value); });
}

bool HydraulicData::setReservoirHeadOffsetM(const QUuid& uuid, double value) {
  return nodeEdit("hydraulic.setReservoirHeadOffsetM", uuid, NetworkChange::Geometry,
                  [&] { return editor_.setReservoirHeadOffsetM(uuid, value); });
}

bool HydraulicData::setReservoirHeadPatternMode(const QUuid& uuid, model::HydraulicTimePatternMode value) {
  return nodeEdit("hydraulic.setReservoirHeadPatternMode", uuid, NetworkChange::Attribute,
                  [&] { return editor_.setReservoirHeadPatternMode(uuid, value); });
}

bool HydraulicData::setReservoirHeadPatternUuid(const QUuid& uuid, const QUuid& value) {
  if (!libraryReferenceValid(networkHydraulic_.patterns_time, value)) {
    return false;
  }
  return nodeEdit("hydraulic.setReservoirHeadPatternUuid", uuid, NetworkChange::Attribute,
                  [&] { return editor_.setReservoirHeadPatternUuid(uuid, value); });
}

bool HydraulicData::setTankElevationInputType(const QUuid& uuid,
                                              model::HydraulicNodeElevationInputType value) {
  return nodeEdit("hydraulic.setTankElevationInputType", uuid, NetworkChange::Geometry,
                  [&] { return editor_.setTankElevationInputType(uuid, value); });
}

bool HydraulicData::setTankBottomElevationM(const QUuid& uuid, double value) {
  return nodeEdit("hydraulic.setTankBottomElevationM", uuid, NetworkChange::Geometry,
                  [&] { return editor_.setTankBottomElevationM(uuid, value); });
}

bool HydraulicData::setTankTerrainElevationM(const QUuid& uuid, double value) {
  return nodeEdit("hydraulic.setTankTerrainElevationM", uuid, NetworkChange::Geometry,
                  [&] { return editor_.setTankTerrainElevationM(uuid, value); });
}

bool HydraulicData::setTankBottomOffsetM(const QUuid& uuid, double value) {
  return nodeEdit("hydraulic.setTankBottomOffsetM", uuid, NetworkChange::Geometry,
                  [&] { return editor_.setTankBottomOffsetM(uuid, value); });
}

bool HydraulicData::setTankWaterLevelInitialM(const QUuid& uuid, double value) {
  return nodeEdit("hydraulic.setTankWaterLevelInitialM", uuid, NetworkChange::Attribute,
                  [&] { return editor_.setTankWaterLevelInitialM(uuid, value); });
}

bool HydraulicData::setTankWaterLevelMinimumM(const QUuid& uuid, double value) {
  return nodeEdit("hydraulic.setTankWaterLevelMinimumM", uuid, NetworkChange::Attribute,
                  [&] { return editor_.setTankWaterLevelMinimumM(uuid, value); });
}

bool HydraulicData::setTankWaterLevelMaximumM(const QUuid& uuid, double value) {
  return nodeEdit("hydraulic.setTankWaterLevelMaximumM", uuid, NetworkChange::Attribute,
                  [&] { return editor_.setTankWaterLevelMaximumM(uuid, value); });
}

bool HydraulicData::setTankGeometryInputType(const QUuid& uuid,
                                             model::HydraulicNodeTankGeometryInputType value) {
  return nodeEdit("hydraulic.setTankGeometryInputType", uuid, NetworkChange::Attribute,
                  [&] { return editor_.setTankGeometryInputType(uuid, value); });
}

bool HydraulicData::setTankDiameterM(const QUuid& uuid, double value) {
  return nodeEdit("hydraulic.setTankDiameterM", uuid, NetworkChange::Attribute,
                  [&] { return editor_.setTankDiameterM(uuid, value); });
}

bool HydraulicData::setTankCrossSectionAreaM2(const QUuid& uuid, double value) {
  return nodeEdit("hydraulic.setTankCrossSectionAreaM2", uuid, NetworkChange::Attribute,
                  [&] { return editor_.setTankCrossSectionAreaM2(uuid, value); });
}

bool HydraulicData::setTankVolumeAtMaximumLevelM3(const QUuid& uuid, double value) {
  return nodeEdit("hydraulic.setTankVolumeAtMaximumLevelM3", uuid, NetworkChange::Attribute,
                  [&] { return editor_.setTankVolumeAtMaximumLevelM3(uuid, value); });
}

bool HydraulicData::setTankMinimumVolumeM3(const QUuid& uuid, double value) {
  return nodeEdit("hydraulic.setTankMinimumVolumeM3", uuid, NetworkChange::Attribute,
                  [&] { return editor_.setTankMinimumVolumeM3(uuid, value); });
}

bool HydraulicData::setTankVolumeCurveUuid(const QUuid& uuid, const QUuid& value) {
  if (!libraryReferenceValid(networkHydraulic_.curves_tank_volume, value)) {
    return false;
  }
  return nodeEdit("hydraulic.setTankVolumeCurveUuid", uuid, NetworkChange::Attribute,
                  [&] { return editor_.setTankVolumeCurveUuid(uuid, value); });
}

bool HydraulicData::setTankCanOverflow(const QUuid& uuid, bool value) {
  return nodeEdit("hydraulic.setTankCanOverflow", uuid, NetworkChange::Attribute,
                  [&] { return editor_.setTankCanOverflow(uuid, value); });
}

bool HydraulicData::setTankQualityMixingModel(const QUuid& uuid, model::HydraulicNodeTankMixingModel value) {
  return nodeEdit("hydraulic.setTankQualityMixingModel", uuid, NetworkChange::Attribute,
                  [&] { return editor_.setTankQualityMixingModel(uuid, value); });
}

bool HydraulicData::setTankQualityMixingFraction(const QUuid& uuid, double value) {
  return nodeEdit("hydraulic.setTankQualityMixingFraction", uuid, NetworkChange::Attribute,
                  [&] { return editor_.setTankQualityMixingFraction(uuid, value); });
}

bool HydraulicData::setTankOverrideBulkReaction(const QUuid& uuid, bool value) {
  return nodeEdit("hydraulic.setTankOverrideBulkReaction", uuid, NetworkChange::Attribute,
                  [&] { return editor_.setTankOverrideBulkReaction(uuid, value); });
}

bool HydraulicData::setTankBulkReactionCoefficient(const QUuid& uuid, double value) {
  return nodeEdit("hydraulic.setTankBulkReactionCoefficient", uuid, NetworkChange::Attribute,
                  [&] { return editor_.setTankBulkReactionCoefficient(uuid, value); });
}

bool HydraulicData::setNodeModelRole(const QUuid& uuid, model::EntityModelRole value) {
  return nodeEdit("hydraulic.setNodeModelRole", uuid, NetworkChange::Attribute,
                  [&] { return editor_.setNodeModelRole(uuid, value); });
}

bool HydraulicData::setNodeDateAdded(const QUuid& uuid, const std::optional<QDate>& value) {
  return nodeEdit("hydraulic.setNodeDateAdded", uuid, NetworkChange::Attribute,
                  [&] { return editor_.setNodeDateAdded(uuid, value); });
}

bool HydraulicData::setNodeDateInstalled(const QUuid& uuid, const std::optional<QDate>& value) {
  return nodeEdit("hydraulic.setNodeDateInstalled", uuid, NetworkChange::Attribute,
                  [&] { return editor_.setNodeDateInstalled(uuid, value); });
}

bool HydraulicData::setNodeEnabled(const QUuid& uuid, bool value) {
  return nodeEdit("hydraulic.setNodeEnabled", uuid, NetworkChange::Attribute,
                  [&] { return editor_.setNodeEnabled(uuid, value); });
}

bool HydraulicData::setNodeInitialChemicalConcentrationMgPerL(const QUuid& uuid, double value) {
  return nodeEdit("hydraulic.setNodeInitialChemicalConcentrationMgPerL", uuid, NetworkChange::Attribute,
                  [&] { return editor_.setNodeInitialChemicalConcentrationMgPerL(uuid, value); });
}

bool HydraulicData::setNodeInitialWaterAgeH(const QUuid& uuid, double value) {
  return nodeEdit("hydraulic.setNodeInitialWaterAgeH", uuid, NetworkChange::Attribute,
                  [&] { return editor_.setNodeInitialWaterAgeH(uuid, value); });
}

bool HydraulicData::setNodeQualitySourceType(const QUuid& uuid, model::HydraulicNodeQualitySourceType value) {
  return nodeEdit("hydraulic.setNodeQualitySourceType", uuid, NetworkChange::Attribute,
                  [&] { return editor_.setNodeQualitySourceType(uuid, value); });
}

bool HydraulicData::setNodeQualitySourceChemicalConcentrationMgPerL(const QUuid& uuid, double value) {
  return nodeEdit("hydraulic.setNodeQualitySourceChemicalConcentrationMgPerL", uuid, NetworkChange::Attribute,
                  [&] { return editor_.setNodeQualitySourceChemicalConcentrationMgPerL(uuid, value); });
}

bool HydraulicData::setNodeQualitySourceMassFlowMgPerMin(const QUuid& uuid, double value) {
  return nodeEdit("hydraulic.setNodeQualitySourceMassFlowMgPerMin", uuid, NetworkChange::Attribute,
                  [&] { return editor_.setNodeQualitySourceMassFlowMgPerMin(uuid, value); });
}

bool HydraulicData::setNodeQualitySourcePatternUuid(const QUuid& uuid, const QUuid& value) {
  if (!libraryReferenceValid(networkHydraulic_.patterns_time, value)) {
    return false;
  }
  return nodeEdit("hydraulic.setNodeQualitySourcePatternUuid", uuid, NetworkChange::Attribute,
                  [&] { return editor_.setNodeQualitySourcePatternUuid(uuid, value); });
}

bool HydraulicData::setJunctionDemandCategoryName(const QUuid& uuid, int index, const QString& value) {
  return nodeEdit("hydraulic.setJunctionDemandCategoryName", uuid, NetworkChange::Attribute,
                  [&] { return editor_.setJunctionDemandCategoryName(uuid, index, value); });
}

bool HydraulicData::setJunctionDemandBaseDemandM3PerH(const QUuid& uuid, int index, double value) {
  return nodeEdit("hydraulic.setJunctionDemandBaseDemandM3PerH", uuid, NetworkChange::Attribute,
                  [&] { return editor_.setJunctionDemandBaseDemandM3PerH(uuid, index, value); });
}

bool HydraulicData::setJunctionDemandPatternMode(const QUuid& uuid, int index,
                                                 model::HydraulicTimePatternMode value) {
  return nodeEdit("hydraulic.setJunctionDemandPatternMode", uuid, NetworkChange::Attribute,
                  [&] { return editor_.setJunctionDemandPatternMode(uuid, index, value); });
}

bool HydraulicData::setJunctionDemandPatternUuid(const QUuid& uuid, int index, const QUuid& value) {
  if (!libraryReferenceValid(networkHydraulic_.patterns_time, value)) {
    return false;
  }
  return nodeEdit("hydraulic.setJunctionDemandPatternUuid", uuid, NetworkChange::Attribute,
                  [&] { return editor_.setJunctionDemandPatternUuid(uuid, index, value); });
}

bool HydraulicData::setJunctionDemandSourceMethod(const QUuid& uuid, int index,
                                                  model::HydraulicDemandSourceMethod value) {
  return nodeEdit("hydraulic.setJunctionDemandSourceMethod", uuid, NetworkChange::Attribute,
                  [&] { return editor_.setJunctionDemandSourceMethod(uuid, index, value); });
}

bool HydraulicData::setJunctionDemandNote(const QUuid& uuid, int index, const QString& value) {
  return nodeEdit("hydraulic.setJunctionDemandNote", uuid, NetworkChange::Attribute,
                  [&] { return editor_.setJunctionDemandNote(uuid, index, value); });
}

bool HydraulicData::setLinkModelRole(const QUuid& uuid, model::EntityModelRole value) {
  return linkEdit("hydraulic.setLinkModelRole", uuid, [&] { return editor_.setLinkModelRole(uuid, value); });
}

bool HydraulicData::setLinkDateAdded(const QUuid& uuid, const std::optional<QDate>& value) {
  return linkEdit("hydraulic.setLinkDateAdded", uuid, [&] { return editor_.setLinkDateAdded(uuid, value); });
}

bool HydraulicData::setLinkDateInstalled(const QUuid& uuid, const std::optional<QDate>& value) {
  return linkEdit("hydraulic.setLinkDateInstalled", uuid,
                  [&] { return editor_.setLinkDateInstalled(uuid, value); });
}

bool HydraulicData::setLinkEnabled(const QUuid& uuid, bool value) {
  return linkEdit("hydraulic.setLinkEnabled", uuid, [&] { return editor_.setLinkEnabled(uuid, value); });
}

bool HydraulicData::setPipeInitialStatus(const QUuid& uuid, model::HydraulicLinkPipeInitialStatus value) {
  return linkEdit("hydraulic.setPipeInitialStatus", uuid,
                  [&] { return editor_.setPipeInitialStatus(uuid, value); });
}

bool HydraulicData::setPipeMeasuredLengthM(const QUuid& uuid, const std::optional<double>& value) {
  return linkEdit("hydraulic.setPipeMeasuredLengthM", uuid,
                  [&] { return editor_.setPipeMeasuredLengthM(uuid, value); });
}

bool HydraulicData::setPipeMaterialUuid(const QUuid& uuid, const QUuid& value) {
  if (!libraryReferenceValid(networkHydraulic_.pipe_materials, value)) {
    return false;
  }
  return linkEdit("hydraulic.setPipeMaterialUuid", uuid,
                  [&] { return editor_.setPipeMaterialUuid(uuid, value); });
}

bool HydraulicData::setPipeRoughnessMode(const QUuid& uuid, model::HydraulicPipeRoughnessMode value) {
  return linkEdit("hydraulic.setPipeRoughnessMode", uuid,
                  [&] { return editor_.setPipeRoughnessMode(uuid, value); });
}

bool HydraulicData::setPipeRoughnessHw(const QUuid& uuid, double value) {
  return linkEdit("hydraulic.setPipeRoughnessHw", uuid,
                  [&] { return editor_.setPipeRoughnessHw(uuid, value); });
}

bool HydraulicData::setPipeRoughnessDwMm(const QUuid& uuid, double value) {
  return linkEdit("hydraulic.setPipeRoughnessDwMm", uuid,
                  [&] { return editor_.setPipeRoughnessDwMm(uuid, value); });
}

bool HydraulicData::setPipeRoughnessCm(const QUuid& uuid, double value) {
  return linkEdit("hydraulic.setPipeRoughnessCm", uuid,
                  [&] { return editor_.setPipeRoughnessCm(uuid, value); });
}

bool HydraulicData::setPipeMinorLoss(const QUuid& uuid, double value) {
  return linkEdit("hydraulic.setPipeMinorLoss", uuid, [&] { return editor_.setPipeMinorLoss(uuid, value); });
}

bool HydraulicData::setPipeOverrideBulkReaction(const QUuid& uuid, bool value) {
  return linkEdit("hydraulic.setPipeOverrideBulkReaction", uuid,
                  [&] { return editor_.setPipeOverrideBulkReaction(uuid, value); });
}

bool HydraulicData::setPipeOverrideWallReaction(const QUuid& uuid, bool value) {
  return linkEdit("hydraulic.setPipeOverrideWallReaction", uuid,
                  [&] { return editor_.setPipeOverrideWallReaction(uuid, value); });
}

bool HydraulicData::setPipeBulkReactionCoefficient(const QUuid& uuid, double value) {
  return linkEdit("hydraulic.setPipeBulkReactionCoefficient", uuid,
                  [&] { return editor_.setPipeBulkReactionCoefficient(uuid, value); });
}

bool HydraulicData::setPipeWallReactionCoefficient(const QUuid& uuid, double value) {
  return linkEdit("hydraulic.setPipeWallReactionCoefficient", uuid,
                  [&] { return editor_.setPipeWallReactionCoefficient(uuid, value); });
}

bool HydraulicData::setPumpDefinitionType(const QUuid& uuid, model::HydraulicLinkPumpDefinitionType value) {
  return linkEdit("hydraulic.setPumpDefinitionType", uuid,
                  [&] { return editor_.setPumpDefinitionType(uuid, value); });
}

bool HydraulicData::setPumpConstantPowerKw(const QUuid& uuid, double value) {
  return linkEdit("hydraulic.setPumpConstantPowerKw", uuid,
                  [&] { return editor_.setPumpConstantPowerKw(uuid, value); });
}

bool HydraulicData::setPumpInitialSpeed(const QUuid& uuid, double value) {
  return linkEdit("hydraulic.setPumpInitialSpeed", uuid,
                  [&] { return editor_.setPumpInitialSpeed(uuid, value); });
}

bool HydraulicData::setPumpInitialStatus(const QUuid& uuid, model::HydraulicLinkPumpInitialStatus value) {
  return linkEdit("hydraulic.setPumpInitialStatus", uuid,
                  [&] { return editor_.setPumpInitialStatus(uuid, value); });
}

bool HydraulicData::setPumpSpeedPatternUuid(const QUuid& uuid, const QUuid& value) {
  if (!libraryReferenceValid(networkHydraulic_.patterns_time, value)) {
    return false;
  }
  return linkEdit("hydraulic.setPumpSpeedPatternUuid", uuid,
                  [&] { return editor_.setPumpSpeedPatternUuid(uuid, value); });
}

bool HydraulicData::setPumpEnergyPricePerKwh(const QUuid& uuid, double value) {
  return linkEdit("hydraulic.setPumpEnergyPricePerKwh", uuid,
                  [&] { return editor_.setPumpEnergyPricePerKwh(uuid, value); });
}

bool HydraulicData::setValveType(const QUuid& uuid, model::HydraulicLinkValveType value) {
  return linkEdit("hydraulic.setValveType", uuid, [&] { return editor_.setValveType(uuid, value); });
}

bool HydraulicData::setValveSettingPressureHeadM(const QUuid& uuid, double value) {
  return linkEdit("hydraulic.setValveSettingPressureHeadM", uuid,
                  [&] { return editor_.setValveSettingPressureHeadM(uuid, value); });
}

bool HydraulicData::setValveSettingFlowM3PerH(const QUuid& uuid, double value) {
  return linkEdit("hydraulic.setValveSettingFlowM3PerH", uuid,
                  [&] { return editor_.setValveSettingFlowM3PerH(uuid, value); });
}

bool HydraulicData::setValveSettingLossCoefficient(const QUuid& uuid, double value) {
  return linkEdit("hydraulic.setValveSettingLossCoefficient", uuid,
                  [&] { return editor_.setValveSettingLossCoefficient(uuid, value); });
}

bool HydraulicData::setValveSettingPositionPercent(const QUuid& uuid, double value) {
  return linkEdit("hydraulic.setValveSettingPositionPercent", uuid,
                  [&] { return editor_.setValveSettingPositionPercent(uuid, value); });
}

bool HydraulicData::setValveHeadLossCurveUuid(const QUuid& uuid, const QUuid& value) {
  if (!libraryReferenceValid(networkHydraulic_.curves_valve_headloss, value)) {
    return false;
  }
  return linkEdit("hydraulic.setValveHeadLossCurveUuid", uuid,
                  [&] { return editor_.setValveHeadLossCurveUuid(uuid, value); });
}

bool HydraulicData::setValveCharacteristicCurveUuid(const QUuid& uuid, const QUuid& value) {
  if (!libraryReferenceValid(networkHydraulic_.curves_valve_characteristic, value)) {
    return false;
  }
  return linkEdit("hydraulic.setValveCharacteristicCurveUuid", uuid,
                  [&] { return editor_.setValveCharacteristicCurveUuid(uuid, value); });
}

bool HydraulicData::setValveInitialStatus(const QUuid& uuid, model::HydraulicLinkValveInitialStatus value) {
  return linkEdit("hydraulic.setValveInitialStatus", uuid,
                  [&] { return editor_.setValveInitialStatus(uuid, value); });
}

bool HydraulicData::setValveDiameterMm(const QUuid& uuid, double value) {
  return linkEdit("hydraulic.setValveDiameterMm", uuid,
                  [&] { return editor_.setValveDiameterMm(uuid, value); });
}

bool HydraulicData::setValveMinorLoss(const QUuid& uuid, double value) {
  return linkEdit("hydraulic.setValveMinorLoss", uuid,
                  [&] { return editor_.setValveMinorLoss(uuid, value); });
}

bool HydraulicData::setDemandPointModelRole(const QUuid& uuid, model::EntityModelRole value) {
  return demandPointEdit("hydraulic.setDemandPointModelRole", uuid, NetworkChange::Attribute,
                         [&] { return editor_.setDemandPointModelRole(uuid, value); });
}

bool HydraulicData::setDemandPointDateAdded(const QUuid& uuid, const std::optional<QDate>& value) {
  return demandPointEdit("hydraulic.setDemandPointDateAdded", uuid, NetworkChange::Attribute,
                         [&] { return editor_.setDemandPointDateAdded(uuid, value); });
}

bool HydraulicData::setDemandPointDateInstalled(const QUuid& uuid, const std::optional<QDate>& value) {
  return demandPointEdit("hydraulic.setDemandPointDateInstalled", uuid, NetworkChange::Attribute,
                         [&] { return editor_.setDemandPointDateInstalled(uuid, value); });
}

bool HydraulicData::setDemandPointEnabled(const QUuid& uuid, bool value) {
  return demandPointEdit("hydraulic.setDemandPointEnabled", uuid, NetworkChange::Attribute,
                         [&] { return editor_.setDemandPointEnabled(uuid, value); });
}

bool HydraulicData::setDemandPointDescription(const QUuid& uuid, const QString& value) {
  return demandPointEdit("hydraulic.setDemandPointDescription", uuid, NetworkChange::Attribute,
                         [&] { return editor_.setDemandPointDescription(uuid, value); });
}

bool HydraulicData::setDemandPointComment(const QUuid& uuid, const QString& value) {
  return demandPointEdit("hydraulic.setDemandPointComment", uuid, NetworkChange::Attribute,
                         [&] { return editor_.setDemandPointComment(uuid, value); });
}

bool HydraulicData::setDemandPointTags(const QUuid& uuid, const QStringList& value) {
  return demandPointEdit("hydraulic.setDemandPointTags", uuid, NetworkChange::Attribute,
                         [&] { return editor_.setDemandPointTags(uuid, value); });
}

bool HydraulicData::setDemandPointMeter(const QUuid& uuid, const model::WaterMeter& value) {
  return demandPointEdit("hydraulic.setDemandPointMeter", uuid, NetworkChange::Attribute,
                         [&] { return editor_.setDemandPointMeter(uuid, value); });
}

bool HydraulicData::setDemandPointPipeAllocationMode(const QUuid& uuid,
                                                     model::HydraulicDemandPointPipeAllocationMode value) {
  return demandPointEdit("hydraulic.setDemandPointPipeAllocationMode", uuid, NetworkChange::Attribute,
                         [&] { return editor_.setDemandPointPipeAllocationMode(uuid, value); });
}

bool HydraulicData::setDemandPointPipeAssignedJunction(const QUuid& uuid, const QUuid& value) {
  return demandPointEdit("hydraulic.setDemandPointPipeAssignedJunction", uuid, NetworkChange::Attribute,
                         [&] { return editor_.setDemandPointPipeAssignedJunction(uuid, value); });
}

bool HydraulicData::setDemandPointDemandCategoryName(const QUuid& uuid, int index, const QString& value) {
  return demandPointEdit("hydraulic.setDemandPointDemandCategoryName", uuid, NetworkChange::Attribute,
                         [&] { return editor_.setDemandPointDemandCategoryName(uuid, index, value); });
}

bool HydraulicData::setDemandPointDemandBaseDemandM3PerH(const QUuid& uuid, int index, double value) {
  return demandPointEdit("hydraulic.setDemandPointDemandBaseDemandM3PerH", uuid, NetworkChange::Attribute,
                         [&] { return editor_.setDemandPointDemandBaseDemandM3PerH(uuid, index, value); });
}

bool HydraulicData::setDemandPointDemandPatternMode(const QUuid& uuid, int index,
                                                    model::HydraulicTimePatternMode value) {
  return demandPointEdit("hydraulic.setDemandPointDemandPatternMode", uuid, NetworkChange::Attribute,
                         [&] { return editor_.setDemandPointDemandPatternMode(uuid, index, value); });
}

bool HydraulicData::setDemandPointDemandPatternUuid(const QUuid& uuid, int index, const QUuid& value) {
  if (!libraryReferenceValid(networkHydraulic_.patterns_time, value)) {
    return false;
  }
  return demandPointEdit("hydraulic.setDemandPointDemandPatternUuid", uuid, NetworkChange::Attribute,
                         [&] { return editor_.setDemandPointDemandPatternUuid(uuid, index, value); });
}

bool HydraulicData::setDemandPointDemandSourceMethod(const QUuid& uuid, int index,
                                                     model::HydraulicDemandSourceMethod value) {
  return demandPointEdit("hydraulic.setDemandPointDemandSourceMethod", uuid, NetworkChange::Attribute,
                         [&] { return editor_.setDemandPointDemandSourceMethod(uuid, index, value); });
}

bool HydraulicData::setDemandPointDemandNote(const QUuid& uuid, int index, const QString& value) {
  return demandPointEdit("hydraulic.setDemandPointDemandNote", uuid, NetworkChange::Attribute,
                         [&] { return editor_.setDemandPointDemandNote(uuid, index, value); });
}

}  // namespace velto::app
