// Look-ups and attribute setters of the network editor.

#include <velto/app/hydraulic_network_editor.h>

#include "hydraulic_network_editor_support.h"

namespace velto::app {

using namespace velto::model;
using editor_support::editDemand;
using editor_support::editImageable;
using editor_support::entityByUuid;
using editor_support::hasModelImage;
using editor_support::indexOfUuid;

std::optional<HydraulicNodeJunction> HydraulicNetworkEditor::junction(const QUuid& uuid) const {
  return entityByUuid(index_, network_.nodes_junctions, uuid);
}
std::optional<HydraulicNodeReservoir> HydraulicNetworkEditor::reservoir(const QUuid& uuid) const {
  return entityByUuid(index_, network_.nodes_reservoirs, uuid);
}
std::optional<HydraulicNodeTank> HydraulicNetworkEditor::tank(const QUuid& uuid) const {
  return entityByUuid(index_, network_.nodes_tanks, uuid);
}
std::optional<HydraulicDemandPoint> HydraulicNetworkEditor::demandPoint(const QUuid& uuid) const {
  return entityByUuid(index_, network_.demand_points, uuid);
}
std::optional<HydraulicLinkPipe> HydraulicNetworkEditor::pipe(const QUuid& uuid) const {
  return entityByUuid(index_, network_.links_pipes, uuid);
}
std::optional<HydraulicLinkPump> HydraulicNetworkEditor::pump(const QUuid& uuid) const {
  return entityByUuid(index_, network_.links_pumps, uuid);
}
std::optional<HydraulicLinkValve> HydraulicNetworkEditor::valve(const QUuid& uuid) const {
  return entityByUuid(index_, network_.links_valves, uuid);
}

// The edit runs on the first node kind that holds the UUID; later kinds are not searched.
template <class Edit>
bool HydraulicNetworkEditor::editNode(const QUuid& uuid, Edit&& edit) {
  return editImageable(index_, network_.nodes_junctions, uuid, edit) ||
         editImageable(index_, network_.nodes_reservoirs, uuid, edit) ||
         editImageable(index_, network_.nodes_tanks, uuid, edit);
}

template <class Edit>
bool HydraulicNetworkEditor::editLink(const QUuid& uuid, Edit&& edit) {
  return editImageable(index_, network_.links_pipes, uuid, edit) ||
         editImageable(index_, network_.links_pumps, uuid, edit) ||
         editImageable(index_, network_.links_valves, uuid, edit);
}

// ---- junctions ----

bool HydraulicNetworkEditor::setJunctionElevationInputType(const QUuid& uuid,
                                                           HydraulicNodeElevationInputType value) {
  return editImageable(index_, network_.nodes_junctions, uuid,
                       [&](auto& r) { r.elevation_input_type = value; });
}
bool HydraulicNetworkEditor::setJunctionElevationM(const QUuid& uuid, double value) {
  return editImageable(index_, network_.nodes_junctions, uuid, [&](auto& r) { r.elevation_m = value; });
}
bool HydraulicNetworkEditor::setJunctionTerrainElevationM(const QUuid& uuid, double value) {
  return editImageable(index_, network_.nodes_junctions, uuid,
                       [&](auto& r) { r.terrain_elevation_m = value; });
}
bool HydraulicNetworkEditor::setJunctionElevationOffsetM(const QUuid& uuid, double value) {
  return editImageable(index_, network_.nodes_junctions, uuid,
                       [&](auto& r) { r.elevation_offset_m = value; });
}
bool HydraulicNetworkEditor::setJunctionEmitterCoefficient(const QUuid& uuid, double value) {
  return editImageable(index_, network_.nodes_junctions, uuid,
                       [&](auto& r) { r.emitter.coefficient = value; });
}
bool HydraulicNetworkEditor::setJunctionEmitterPressureExponent(const QUuid& uuid, double value) {
  return editImageable(index_, network_.nodes_junctions, uuid,
                       [&](auto& r) { r.emitter.pressure_exponent = value; });
}

// ---- demand entries of junctions and demand points ----

namespace {

template <class Record>
bool removeDemand(HydraulicEntityIndex* entities, QList<Record>& list, const QUuid& uuid, int index) {
  return editImageable(entities, list, uuid, [&](Record& record) {
    if (index < 0 || index >= record.demands.size()) {
      return false;
    }
    record.demands.removeAt(index);
    return true;
  });
}

}  // namespace

bool HydraulicNetworkEditor::removeJunctionDemand(const QUuid& uuid, int index) {
  return removeDemand(index_, network_.nodes_junctions, uuid, index);
}
bool HydraulicNetworkEditor::setJunctionDemandCategoryName(const QUuid& uuid, int index,
                                                           const QString& value) {
  return editDemand(index_, network_.nodes_junctions, uuid, index, [&](auto& d) { d.category_name = value; });
}
bool HydraulicNetworkEditor::setJunctionDemandBaseDemandM3PerH(const QUuid& uuid, int index, double value) {
  return editDemand(index_, network_.nodes_junctions, uuid, index,
                    [&](auto& d) { d.base_demand_m3_per_h = value; });
}
bool HydraulicNetworkEditor::setJunctionDemandPatternMode(const QUuid& uuid, int index,
                                                          HydraulicTimePatternMode value) {
  return editDemand(index_, network_.nodes_junctions, uuid, index, [&](auto& d) { d.pattern_mode = value; });
}
bool HydraulicNetworkEditor::setJunctionDemandPatternUuid(const QUuid& uuid, int index, const QUuid& value) {
  return editDemand(index_, network_.nodes_junctions, uuid, index, [&](auto& d) { d.pattern_uuid = value; });
}
bool HydraulicNetworkEditor::setJunctionDemandSourceMethod(const QUuid& uuid, int index,
                                                           HydraulicDemandSourceMethod value) {
  return editDemand(index_, network_.nodes_junctions, uuid, index, [&](auto& d) { d.source_method = value; });
}
bool HydraulicNetworkEditor::setJunctionDemandNote(const QUuid& uuid, int index, const QString& value) {
  return editDemand(index_, network_.nodes_junctions, uuid, index, [&](auto& d) { d.note = value; });
}
bool HydraulicNetworkEditor::removeDemandPointDemand(const QUuid& uuid, int index) {
  return removeDemand(index_, network_.demand_points, uuid, index);
}
bool HydraulicNetworkEditor::setDemandPointDemandCategoryName(const QUuid& uuid, int index,
                                                              const QString& value) {
  return editDemand(index_, network_.demand_points, uuid, index, [&](auto& d) { d.category_name = value; });
}
bool HydraulicNetworkEditor::setDemandPointDemandBaseDemandM3PerH(const QUuid& uuid, int index,
                                                                  double value) {
  return editDemand(index_, network_.demand_points, uuid, index,
                    [&](auto& d) { d.base_demand_m3_per_h = value; });
}
bool HydraulicNetworkEditor::setDemandPointDemandPatternMode(const QUuid& uuid, int index,
                                                             HydraulicTimePatternMode value) {
  return editDemand(index_, network_.demand_points, uuid, index, [&](auto& d) { d.pattern_mode = value; });
}
bool HydraulicNetworkEditor::setDemandPointDemandPatternUuid(const QUuid& uuid, int index,
                                                             const QUuid& value) {
  return editDemand(index_, network_.demand_points, uuid, index, [&](auto& d) { d.pattern_uuid = value; });
}
bool HydraulicNetworkEditor::setDemandPointDemandSourceMethod(const QUuid& uuid, int index,
                                                              HydraulicDemandSourceMethod value) {
  return editDemand(index_, network_.demand_points, uuid, index, [&](auto& d) { d.source_method = value; });
}
bool HydraulicNetworkEditor::setDemandPointDemandNote(const QUuid& uuid, int index, const QString& value) {
  return editDemand(index_, network_.demand_points, uuid, index, [&](auto& d) { d.note = value; });
}

// ---- reservoirs ----

bool HydraulicNetworkEditor::setReservoirHeadInputType(const QUuid& uuid,
                                                       HydraulicNodeElevationInputType value) {
  return editImageable(index_, network_.nodes_reservoirs, uuid, [&](auto& r) { r.head_input_type = value; });
}
bool HydraulicNetworkEditor::setReservoirHeadM(const QUuid& uuid, double value) {
  return editImageable(index_, network_.nodes_reservoirs, uuid, [&](auto& r) { r.hydraulic_head_m = value; });
}
bool HydraulicNetworkEditor::setReservoirTerrainElevationM(const QUuid& uuid, double value) {
  return editImageable(index_, network_.nodes_reservoirs, uuid,
                       [&](auto& r) { r.terrain_elevation_m = value; });
}
bool HydraulicNetworkEditor::setReservoirHeadOffsetM(const QUuid& uuid, double value) {
  return editImageable(index_, network_.nodes_reservoirs, uuid,
                       [&](auto& r) { r.hydraulic_head_offset_m = value; });
}
bool HydraulicNetworkEditor::setReservoirHeadPatternMode(const QUuid& uuid, HydraulicTimePatternMode value) {
  return editImageable(index_, network_.nodes_reservoirs, uuid,
                       [&](auto& r) { r.head_pattern_mode = value; });
}
bool HydraulicNetworkEditor::setReservoirHeadPatternUuid(const QUuid& uuid, const QUuid& value) {
  return editImageable(index_, network_.nodes_reservoirs, uuid,
                       [&](auto& r) { r.head_pattern_uuid = value; });
}

// ---- tanks ----

bool HydraulicNetworkEditor::setTankElevationInputType(const QUuid& uuid,
                                                       HydraulicNodeElevationInputType value) {
  return editImageable(index_, network_.nodes_tanks, uuid, [&](auto& r) { r.elevation_input_type = value; });
}
bool HydraulicNetworkEditor::setTankBottomElevationM(const QUuid& uuid, double value) {
  return editImageable(index_, network_.nodes_tanks, uuid, [&](auto& r) { r.bottom_elevation_m = value; });
}
bool HydraulicNetworkEditor::setTankTerrainElevationM(const QUuid& uuid, double value) {
  return editImageable(index_, network_.nodes_tanks, uuid, [&](auto& r) { r.terrain_elevation_m = value; });
}
bool HydraulicNetworkEditor::setTankBottomOffsetM(const QUuid& uuid, double value) {
  return editImageable(index_, network_.nodes_tanks, uuid, [&](auto& r) { r.bottom_offset_m = value; });
}
bool HydraulicNetworkEditor::setTankWaterLevelInitialM(const QUuid& uuid, double value) {
  return editImageable(index_, network_.nodes_tanks, uuid, [&](auto& r) { r.water_level_initial_m = value; });
}
bool HydraulicNetworkEditor::setTankWaterLevelMinimumM(const QUuid& uuid, double value) {
  return editImageable(index_, network_.nodes_tanks, uuid, [&](auto& r) { r.water_level_minimum_m = value; });
}
bool HydraulicNetworkEditor::setTankWaterLevelMaximumM(const QUuid& uuid, double value) {
  return editImageable(index_, network_.nodes_tanks, uuid, [&](auto& r) { r.water_level_maximum_m = value; });
}
bool HydraulicNetworkEditor::setTankGeometryInputType(const QUuid& uuid,
                                                      HydraulicNodeTankGeometryInputType value) {
  return editImageable(index_, network_.nodes_tanks, uuid, [&](auto& r) { r.geometry_input_type = value; });
}
bool HydraulicNetworkEditor::setTankDiameterM(const QUuid& uuid, double value) {
  return editImageable(index_, network_.nodes_tanks, uuid, [&](auto& r) { r.diameter_m = value; });
}
bool HydraulicNetworkEditor::setTankCrossSectionAreaM2(const QUuid& uuid, double value) {
  return editImageable(index_, network_.nodes_tanks, uuid, [&](auto& r) { r.cross_section_area_m2 = value; });
}
bool HydraulicNetworkEditor::setTankVolumeAtMaximumLevelM3(const QUuid& uuid, double value) {
  return editImageable(index_, network_.nodes_tanks, uuid,
                       [&](auto& r) { r.volume_at_maximum_level_m3 = value; });
}
bool HydraulicNetworkEditor::setTankMinimumVolumeM3(const QUuid& uuid, double value) {
  return editImageable(index_, network_.nodes_tanks, uuid, [&](auto& r) { r.minimum_volume_m3 = value; });
}
bool HydraulicNetworkEditor::setTankVolumeCurveUuid(const QUuid& uuid, const QUuid& value) {
  return editImageable(index_, network_.nodes_tanks, uuid, [&](auto& r) { r.volume_curve_uuid = value; });
}
bool HydraulicNetworkEditor::setTankCanOverflow(const QUuid& uuid, bool value) {
  return editImageable(index_, network_.nodes_tanks, uuid, [&](auto& r) { r.can_overflow = value; });
}
bool HydraulicNetworkEditor::setTankQualityMixingModel(const QUuid& uuid,
                                                       HydraulicNodeTankMixingModel value) {
  return editImageable(index_, network_.nodes_tanks, uuid, [&](auto& r) { r.mixing_model = value; });
}
bool HydraulicNetworkEditor::setTankQualityMixingFraction(const QUuid& uuid, double value) {
  return editImageable(index_, network_.nodes_tanks, uuid, [&](auto& r) { r.mixing_fraction = value; });
}
bool HydraulicNetworkEditor::setTankOverrideBulkReaction(const QUuid& uuid, bool value) {
  return editImageable(index_, network_.nodes_tanks, uuid,
                       [&](auto& r) { r.override_bulk_reaction = value; });
}
bool HydraulicNetworkEditor::setTankBulkReactionCoefficient(const QUuid& uuid, double value) {
  return editImageable(index_, network_.nodes_tanks, uuid,
                       [&](auto& r) { r.bulk_reaction.coefficient = value; });
}

// ---- any node ----

bool HydraulicNetworkEditor::setNodeId(const QUuid& uuid, const QString& value) {
  return editNode(uuid, [&](auto& r) { r.id = value; });
}
bool HydraulicNetworkEditor::setNodeModelRole(const QUuid& uuid, EntityModelRole value) {
  return editNode(uuid, [&](auto& r) { r.metadata.model_role = value; });
}
bool HydraulicNetworkEditor::setNodeDateAdded(const QUuid& uuid, const std::optional<QDate>& value) {
  return editNode(uuid, [&](auto& r) { r.metadata.date_added = value; });
}
bool HydraulicNetworkEditor::setNodeDateInstalled(const QUuid& uuid, const std::optional<QDate>& value) {
  return editNode(uuid, [&](auto& r) { r.metadata.date_installed = value; });
}
bool HydraulicNetworkEditor::setNodeEnabled(const QUuid& uuid, bool value) {
  return editNode(uuid, [&](auto& r) { r.metadata.enabled = value; });
}
bool HydraulicNetworkEditor::setNodeInitialChemicalConcentrationMgPerL(const QUuid& uuid, double value) {
  return editNode(uuid, [&](auto& r) { r.initial_chemical_concentration_mg_per_l = value; });
}
bool HydraulicNetworkEditor::setNodeInitialWaterAgeH(const QUuid& uuid, double value) {
  return editNode(uuid, [&](auto& r) { r.initial_water_age_h = value; });
}
bool HydraulicNetworkEditor::setNodeQualitySourceType(const QUuid& uuid,
                                                      HydraulicNodeQualitySourceType value) {
  return editNode(uuid, [&](auto& r) { r.quality_source.type = value; });
}
bool HydraulicNetworkEditor::setNodeQualitySourceChemicalConcentrationMgPerL(const QUuid& uuid,
                                                                             double value) {
  return editNode(uuid, [&](auto& r) { r.quality_source.chemical_concentration_mg_per_l = value; });
}
bool HydraulicNetworkEditor::setNodeQualitySourceMassFlowMgPerMin(const QUuid& uuid, double value) {
  return editNode(uuid, [&](auto& r) { r.quality_source.chemical_mass_flow_mg_per_min = value; });
}
bool HydraulicNetworkEditor::setNodeQualitySourcePatternUuid(const QUuid& uuid, const QUuid& value) {
  return editNode(uuid, [&](auto& r) { r.quality_source.pattern_uuid = value; });
}

// ---- any link ----

bool HydraulicNetworkEditor::setLinkId(const QUuid& uuid, const QString& value) {
  return editLink(uuid, [&](auto& r) { r.id = value; });
}
bool HydraulicNetworkEditor::setLinkModelRole(const QUuid& uuid, EntityModelRole value) {
  return editLink(uuid, [&](auto& r) { r.metadata.model_role = value; });
}
bool HydraulicNetworkEditor::setLinkDateAdded(const QUuid& uuid, const std::optional<QDate>& value) {
  return editLink(uuid, [&](auto& r) { r.metadata.date_added = value; });
}
bool HydraulicNetworkEditor::setLinkDateInstalled(const QUuid& uuid, const std::optional<QDate>& value) {
  return editLink(uuid, [&](auto& r) { r.metadata.date_installed = value; });
}
bool HydraulicNetworkEditor::setLinkEnabled(const QUuid& uuid, bool value) {
  return editLink(uuid, [&](auto& r) { r.metadata.enabled = value; });
}

// ---- pipes ----

bool HydraulicNetworkEditor::setPipeInitialStatus(const QUuid& uuid, HydraulicLinkPipeInitialStatus value) {
  return editImageable(index_, network_.links_pipes, uuid, [&](auto& r) { r.initial_status = value; });
}
bool HydraulicNetworkEditor::setPipeDiameterMm(const QUuid& uuid, double value) {
  return editImageable(index_, network_.links_pipes, uuid, [&](auto& r) { r.diameter_mm = value; });
}
bool HydraulicNetworkEditor::setPipeMeasuredLengthM(const QUuid& uuid, const std::optional<double>& value) {
  return editImageable(index_, network_.links_pipes, uuid, [&](auto& r) { r.length_measured_m = value; });
}
bool HydraulicNetworkEditor::setPipeMaterialUuid(const QUuid& uuid, const QUuid& material) {
  if (!material.isNull() && indexOfUuid(index_, network_.pipe_materials, material) < 0) {
    return false;
  }
  return editImageable(index_, network_.links_pipes, uuid, [&](HydraulicLinkPipe& r) {
    r.material_uuid = material;
    // A pipe never keeps the material-based roughness mode without a material.
    if (material.isNull() && r.roughness_mode == HydraulicPipeRoughnessMode::MaterialAge) {
      r.roughness_mode = HydraulicPipeRoughnessMode::Explicit;
    }
  });
}
bool HydraulicNetworkEditor::setPipeRoughnessMode(const QUuid& uuid, HydraulicPipeRoughnessMode value) {
  return editImageable(index_, network_.links_pipes, uuid, [&](HydraulicLinkPipe& r) {
    if (value == HydraulicPipeRoughnessMode::MaterialAge && r.material_uuid.isNull()) {
      return false;
    }
    r.roughness_mode = value;
    return true;
  });
}
bool HydraulicNetworkEditor::setPipeRoughnessHw(const QUuid& uuid, double value) {
  return editImageable(index_, network_.links_pipes, uuid,
                       [&](auto& r) { r.roughness_hazen_williams = value; });
}
bool HydraulicNetworkEditor::setPipeRoughnessDwMm(const QUuid& uuid, double value) {
  return editImageable(index_, network_.links_pipes, uuid,
                       [&](auto& r) { r.roughness_darcy_weisbach_mm = value; });
}
bool HydraulicNetworkEditor::setPipeRoughnessCm(const QUuid& uuid, double value) {
  return editImageable(index_, network_.links_pipes, uuid,
                       [&](auto& r) { r.roughness_chezy_manning = value; });
}
bool HydraulicNetworkEditor::setPipeMinorLoss(const QUuid& uuid, double value) {
  return editImageable(index_, network_.links_pipes, uuid,
                       [&](auto& r) { r.minor_loss_coefficient = value; });
}
bool HydraulicNetworkEditor::setPipeOverrideBulkReaction(const QUuid& uuid, bool value) {
  return editImageable(index_, network_.links_pipes, uuid,
                       [&](auto& r) { r.override_bulk_reaction = value; });
}
bool HydraulicNetworkEditor::setPipeOverrideWallReaction(const QUuid& uuid, bool value) {
  return editImageable(index_, network_.links_pipes, uuid,
                       [&](auto& r) { r.override_wall_reaction = value; });
}
bool HydraulicNetworkEditor::setPipeBulkReactionCoefficient(const QUuid& uuid, double value) {
  return editImageable(index_, network_.links_pipes, uuid,
                       [&](auto& r) { r.bulk_reaction.coefficient = value; });
}
bool HydraulicNetworkEditor::setPipeWallReactionCoefficient(const QUuid& uuid, double value) {
  return editImageable(index_, network_.links_pipes, uuid,
                       [&](auto& r) { r.wall_reaction.coefficient = value; });
}

// ---- pumps ----

bool HydraulicNetworkEditor::setPumpDefinitionType(const QUuid& uuid, HydraulicLinkPumpDefinitionType value) {
  return editImageable(index_, network_.links_pumps, uuid, [&](auto& r) { r.definition_type = value; });
}
bool HydraulicNetworkEditor::setPumpConstantPowerKw(const QUuid& uuid, double value) {
  return editImageable(index_, network_.links_pumps, uuid, [&](auto& r) { r.constant_power_kw = value; });
}
bool HydraulicNetworkEditor::setPumpInitialSpeed(const QUuid& uuid, double value) {
  return editImageable(index_, network_.links_pumps, uuid, [&](auto& r) { r.initial_speed_ratio = value; });
}
bool HydraulicNetworkEditor::setPumpInitialStatus(const QUuid& uuid, HydraulicLinkPumpInitialStatus value) {
  return editImageable(index_, network_.links_pumps, uuid, [&](auto& r) { r.initial_status = value; });
}
bool HydraulicNetworkEditor::setPumpSpeedPatternUuid(const QUuid& uuid, const QUuid& value) {
  return editImageable(index_, network_.links_pumps, uuid, [&](auto& r) { r.speed_pattern_uuid = value; });
}
bool HydraulicNetworkEditor::setPumpEfficiencyInput(const QUuid& uuid,
                                                    HydraulicLinkPumpEfficiencyInputType type,
                                                    const QUuid& curve) {
  return editImageable(index_, network_.links_pumps, uuid, [&](auto& r) {
    r.efficiency_input_type = type;
    r.efficiency_curve_uuid = curve;
  });
}
bool HydraulicNetworkEditor::setPumpEnergyPricePerKwh(const QUuid& uuid, double value) {
  return editImageable(index_, network_.links_pumps, uuid, [&](auto& r) { r.energy_price_per_kw_h = value; });
}
bool HydraulicNetworkEditor::setPumpEnergyPriceInput(const QUuid& uuid,
                                                     HydraulicLinkPumpEnergyPriceInputType type,
                                                     const QUuid& pattern) {
  return editImageable(index_, network_.links_pumps, uuid, [&](auto& r) {
    r.energy_price_input_type = type;
    r.price_pattern_uuid = pattern;
  });
}
bool HydraulicNetworkEditor::setPumpSimpleControl(const QUuid& pump, const HydraulicControlSimple& control) {
  if (indexOfUuid(index_, network_.links_pumps, pump) < 0 || control.uuid.isNull() ||
      control.link_uuid != pump || !hasModelImage(control)) {
    return false;
  }
  return editImageable(index_, network_.controls_simple, control.uuid, [&](HydraulicControlSimple& existing) {
    if (existing.link_uuid != pump) {
      return false;  // a control of another link is never moved to this pump
    }
    existing = control;
    return true;
  });
}

// ---- valves ----

bool HydraulicNetworkEditor::setValveType(const QUuid& uuid, HydraulicLinkValveType value) {
  return editImageable(index_, network_.links_valves, uuid, [&](auto& r) { r.type = value; });
}
bool HydraulicNetworkEditor::setValveSettingPressureHeadM(const QUuid& uuid, double value) {
  return editImageable(index_, network_.links_valves, uuid,
                       [&](auto& r) { r.setting_pressure_head_m = value; });
}
bool HydraulicNetworkEditor::setValveSettingFlowM3PerH(const QUuid& uuid, double value) {
  return editImageable(index_, network_.links_valves, uuid,
                       [&](auto& r) { r.setting_flow_m3_per_h = value; });
}
bool HydraulicNetworkEditor::setValveSettingLossCoefficient(const QUuid& uuid, double value) {
  return editImageable(index_, network_.links_valves, uuid,
                       [&](auto& r) { r.setting_loss_coefficient = value; });
}
bool HydraulicNetworkEditor::setValveSettingPositionPercent(const QUuid& uuid, double value) {
  return editImageable(index_, network_.links_valves, uuid,
                       [&](auto& r) { r.setting_position_percent = value; });
}
bool HydraulicNetworkEditor::setValveHeadLossCurveUuid(const QUuid& uuid, const QUuid& value) {
  return editImageable(index_, network_.links_valves, uuid, [&](auto& r) { r.head_loss_curve_uuid = value; });
}
bool HydraulicNetworkEditor::setValveCharacteristicCurveUuid(const QUuid& uuid, const QUuid& value) {
  return editImageable(index_, network_.links_valves, uuid,
                       [&](auto& r) { r.characteristic_curve_uuid = value; });
}
bool HydraulicNetworkEditor::setValveInitialStatus(const QUuid& uuid, HydraulicLinkValveInitialStatus value) {
  return editImageable(index_, network_.links_valves, uuid, [&](auto& r) { r.initial_status = value; });
}
bool HydraulicNetworkEditor::setValveDiameterMm(const QUuid& uuid, double value) {
  return editImageable(index_, network_.links_valves, uuid, [&](auto& r) { r.diameter_mm = value; });
}
bool HydraulicNetworkEditor::setValveMinorLoss(const QUuid& uuid, double value) {
  return editImageable(index_, network_.links_valves, uuid,
                       [&](auto& r) { r.minor_loss_coefficient = value; });
}

// ---- demand points ----

bool HydraulicNetworkEditor::setDemandPointId(const QUuid& uuid, const QString& value) {
  return editImageable(index_, network_.demand_points, uuid, [&](auto& r) { r.id = value; });
}
bool HydraulicNetworkEditor::setDemandPointModelRole(const QUuid& uuid, EntityModelRole value) {
  return editImageable(index_, network_.demand_points, uuid, [&](auto& r) { r.metadata.model_role = value; });
}
bool HydraulicNetworkEditor::setDemandPointDateAdded(const QUuid& uuid, const std::optional<QDate>& value) {
  return editImageable(index_, network_.demand_points, uuid, [&](auto& r) { r.metadata.date_added = value; });
}
bool HydraulicNetworkEditor::setDemandPointDateInstalled(const QUuid& uuid,
                                                         const std::optional<QDate>& value) {
  return editImageable(index_, network_.demand_points, uuid,
                       [&](auto& r) { r.metadata.date_installed = value; });
}
bool HydraulicNetworkEditor::setDemandPointEnabled(const QUuid& uuid, bool value) {
  return editImageable(index_, network_.demand_points, uuid, [&](auto& r) { r.metadata.enabled = value; });
}
bool HydraulicNetworkEditor::setDemandPointDescription(const QUuid& uuid, const QString& value) {
  return editImageable(index_, network_.demand_points, uuid,
                       [&](auto& r) { r.metadata.description = value; });
}
bool HydraulicNetworkEditor::setDemandPointComment(const QUuid& uuid, const QString& value) {
  return editImageable(index_, network_.demand_points, uuid, [&](auto& r) { r.metadata.comment = value; });
}
bool HydraulicNetworkEditor::setDemandPointTags(const QUuid& uuid, const QStringList& value) {
  return editImageable(index_, network_.demand_points, uuid, [&](auto& r) { r.metadata.tags = value; });
}
bool HydraulicNetworkEditor::setDemandPointMeter(const QUuid& uuid, const WaterMeter& meter) {
  if (!hasModelImage(meter)) {
    return false;
  }
  return editImageable(index_, network_.demand_points, uuid, [&](HydraulicDemandPoint& r) {
    if (!r.meter.has_value() || meter.uuid.isNull() || meter.uuid != r.meter->uuid) {
      return false;
    }
    r.meter = meter;
    return true;
  });
}
bool HydraulicNetworkEditor::removeDemandPointMeter(const QUuid& uuid) {
  return editImageable(index_, network_.demand_points, uuid, [&](HydraulicDemandPoint& r) {
    if (!r.meter.has_value()) {
      return false;
    }
    r.meter.reset();
    return true;
  });
}

}  // namespace velto::app
