#pragma once

// The fields of every model record in image order: one list per record type, read by both the
// image writer and the image reader, so that the two cannot drift apart. Include this header to
// encode one member of a record exactly as its image holds it (encodeModelField).

#include <velto/model/hydraulic_collections.h>
#include <velto/model/model_image_stream.h>
#include <velto/model/network_hydraulic.h>

#include <concepts>

namespace velto::model {

// The type name written into a record's image: the record's class name.
template <class T>
struct ModelTypeName;

template <class R, class T>
concept RecordOf = std::same_as<std::remove_const_t<R>, T>;

// Defines a record's type name and its field list (the expressions name the members of r).
#define VELTO_MODEL_RECORD(Type, ...)      \
  template <>                              \
  struct ModelTypeName<Type> {             \
    static constexpr char value[] = #Type; \
  };                                       \
  template <class S, RecordOf<Type> R>     \
  void modelFields(S& s, R& r) {           \
    s.fields(__VA_ARGS__);                 \
  }

// Part of entity records.
VELTO_MODEL_RECORD(CoordinateWGS84, r.longitude_deg, r.latitude_deg, r.altitude_m)
VELTO_MODEL_RECORD(HydraulicLinkVertex, r.coordinate_wgs84)
VELTO_MODEL_RECORD(EntityMetadata, r.enabled, r.model_role, r.date_added, r.date_installed, r.description,
                   r.comment, r.tags)
VELTO_MODEL_RECORD(HydraulicDemand, r.category_name, r.base_demand_m3_per_h, r.pattern_mode, r.pattern_uuid,
                   r.source_method, r.note)
VELTO_MODEL_RECORD(HydraulicNodeJunctionEmitter, r.coefficient, r.pressure_exponent)
VELTO_MODEL_RECORD(HydraulicNodeQualitySource, r.type, r.chemical_concentration_mg_per_l,
                   r.chemical_mass_flow_mg_per_min, r.pattern_uuid)
VELTO_MODEL_RECORD(WaterQualityBulkReaction, r.coefficient, r.order)
VELTO_MODEL_RECORD(WaterQualityWallReaction, r.coefficient, r.order)
VELTO_MODEL_RECORD(HydraulicDemandPointAttachment, r.type, r.pipe_uuid, r.pipe_position,
                   r.pipe_allocation_mode, r.pipe_assigned_junction_uuid, r.junction_uuid)
VELTO_MODEL_RECORD(WaterMeter, r.id, r.uuid, r.manufacturer, r.model, r.serial_number, r.metadata)

// Entities.
VELTO_MODEL_RECORD(HydraulicNodeJunction, r.id, r.uuid, r.coordinate_wgs84, r.elevation_input_type,
                   r.elevation_m, r.terrain_elevation_m, r.elevation_offset_m, r.demands, r.emitter,
                   r.initial_chemical_concentration_mg_per_l, r.initial_water_age_h, r.quality_source,
                   r.metadata)
VELTO_MODEL_RECORD(HydraulicNodeReservoir, r.id, r.uuid, r.coordinate_wgs84, r.head_input_type,
                   r.hydraulic_head_m, r.terrain_elevation_m, r.hydraulic_head_offset_m, r.head_pattern_mode,
                   r.head_pattern_uuid, r.initial_chemical_concentration_mg_per_l, r.initial_water_age_h,
                   r.quality_source, r.metadata)
VELTO_MODEL_RECORD(HydraulicNodeTank, r.id, r.uuid, r.coordinate_wgs84, r.elevation_input_type,
                   r.bottom_elevation_m, r.terrain_elevation_m, r.bottom_offset_m, r.water_level_initial_m,
                   r.water_level_minimum_m, r.water_level_maximum_m, r.geometry_input_type, r.diameter_m,
                   r.cross_section_area_m2, r.volume_at_maximum_level_m3, r.minimum_volume_m3,
                   r.volume_curve_uuid, r.can_overflow, r.initial_chemical_concentration_mg_per_l,
                   r.initial_water_age_h, r.quality_source, r.mixing_model, r.mixing_fraction,
                   r.override_bulk_reaction, r.bulk_reaction, r.metadata)
VELTO_MODEL_RECORD(HydraulicLinkPipe, r.id, r.uuid, r.node_uuid_from, r.node_uuid_to, r.vertices,
                   r.length_calculated_m, r.length_measured_m, r.initial_status, r.diameter_mm,
                   r.material_uuid, r.roughness_mode, r.roughness_hazen_williams,
                   r.roughness_darcy_weisbach_mm, r.roughness_chezy_manning, r.minor_loss_coefficient,
                   r.override_bulk_reaction, r.bulk_reaction, r.override_wall_reaction, r.wall_reaction,
                   r.leak_area_mm2_per_100m, r.leak_area_expansion_per_pressure_head_mm2_per_m, r.metadata)
VELTO_MODEL_RECORD(HydraulicLinkPump, r.id, r.uuid, r.node_uuid_from, r.node_uuid_to, r.vertices,
                   r.definition_type, r.constant_power_kw, r.head_curve_uuid, r.initial_speed_ratio,
                   r.initial_status, r.speed_pattern_uuid, r.efficiency_input_type,
                   r.constant_efficiency_percent, r.efficiency_curve_uuid, r.energy_price_input_type,
                   r.energy_price_per_kw_h, r.price_pattern_uuid, r.metadata)
VELTO_MODEL_RECORD(HydraulicLinkValve, r.id, r.uuid, r.node_uuid_from, r.node_uuid_to, r.vertices, r.type,
                   r.setting_pressure_head_m, r.setting_flow_m3_per_h, r.setting_loss_coefficient,
                   r.setting_position_percent, r.head_loss_curve_uuid, r.characteristic_curve_uuid,
                   r.initial_status, r.diameter_mm, r.minor_loss_coefficient, r.metadata)
VELTO_MODEL_RECORD(HydraulicDemandPoint, r.id, r.uuid, r.coordinate_wgs84, r.attachment, r.demands, r.meter,
                   r.metadata)

// Libraries.
VELTO_MODEL_RECORD(HydraulicPatternTime, r.id, r.uuid, r.multipliers, r.comment)
VELTO_MODEL_RECORD(HydraulicPipeMaterialRoughnessAtAge, r.age_years, r.roughness_hazen_williams,
                   r.roughness_darcy_weisbach_mm, r.roughness_chezy_manning)
VELTO_MODEL_RECORD(HydraulicPipeMaterial, r.id, r.uuid, r.description, r.roughness_by_age)
VELTO_MODEL_RECORD(HydraulicCurveTankVolumePoint, r.water_level_m, r.volume_m3)
VELTO_MODEL_RECORD(HydraulicCurvePumpHeadPoint, r.flow_m3_per_h, r.head_gain_m)
VELTO_MODEL_RECORD(HydraulicCurvePumpEfficiencyPoint, r.flow_m3_per_h, r.efficiency_percent)
VELTO_MODEL_RECORD(HydraulicCurveValveHeadlossPoint, r.flow_m3_per_h, r.head_loss_m)
VELTO_MODEL_RECORD(HydraulicCurveValveCharacteristicPoint, r.position_percent, r.relative_flow_percent)
VELTO_MODEL_RECORD(HydraulicCurveGenericPoint, r.x, r.y)
VELTO_MODEL_RECORD(HydraulicCurveTankVolume, r.id, r.uuid, r.points, r.comment)
VELTO_MODEL_RECORD(HydraulicCurvePumpHead, r.id, r.uuid, r.points, r.comment)
VELTO_MODEL_RECORD(HydraulicCurvePumpEfficiency, r.id, r.uuid, r.points, r.comment)
VELTO_MODEL_RECORD(HydraulicCurveValveHeadloss, r.id, r.uuid, r.points, r.comment)
VELTO_MODEL_RECORD(HydraulicCurveValveCharacteristic, r.id, r.uuid, r.points, r.comment)
VELTO_MODEL_RECORD(HydraulicCurveGeneric, r.id, r.uuid, r.points, r.comment)

// Controls and labels.
VELTO_MODEL_RECORD(HydraulicControlLinkSetting, r.pump_speed_ratio, r.valve_pressure_head_m,
                   r.valve_flow_m3_per_h, r.valve_loss_coefficient, r.valve_position_percent)
VELTO_MODEL_RECORD(HydraulicControlSimple, r.id, r.uuid, r.type, r.link_uuid, r.action, r.setting,
                   r.trigger_node_uuid, r.trigger_water_level_m, r.trigger_pressure_head_m,
                   r.trigger_elapsed_time_s, r.trigger_time_of_day_s, r.enabled)
VELTO_MODEL_RECORD(HydraulicControlRulePremise, r.logical_operator, r.object_type, r.object_uuid, r.variable,
                   r.comparison, r.status, r.demand_m3_per_h, r.hydraulic_head_m, r.water_level_m,
                   r.pressure_head_m, r.flow_m3_per_h, r.link_setting, r.power_kw, r.elapsed_time_s,
                   r.time_of_day_s, r.fill_time_s, r.drain_time_s)
VELTO_MODEL_RECORD(HydraulicControlRuleAction, r.link_uuid, r.status, r.setting)
VELTO_MODEL_RECORD(HydraulicControlRule, r.id, r.uuid, r.premises, r.actions_then, r.actions_else, r.priority,
                   r.enabled)
VELTO_MODEL_RECORD(HydraulicMapLabel, r.id, r.uuid, r.coordinate_wgs84, r.text, r.anchor_node_uuid)

// Multi-species model.
VELTO_MODEL_RECORD(MultiSpeciesOptions, r.area_units, r.rate_units, r.solver, r.coupling, r.timestep_s,
                   r.peclet_number_threshold, r.maximum_segments, r.default_absolute_tolerance,
                   r.default_relative_tolerance)
VELTO_MODEL_RECORD(MultiSpeciesSpecies, r.id, r.uuid, r.type, r.units, r.absolute_tolerance,
                   r.relative_tolerance, r.molecular_diffusivity_m2_per_s,
                   r.longitudinal_dispersion_coefficient_m2_per_s, r.comment)
VELTO_MODEL_RECORD(MultiSpeciesConstant, r.id, r.uuid, r.value)
VELTO_MODEL_RECORD(MultiSpeciesParameter, r.id, r.uuid, r.default_value)
VELTO_MODEL_RECORD(MultiSpeciesParameterOverridePipe, r.pipe_uuid, r.parameter_uuid, r.value)
VELTO_MODEL_RECORD(MultiSpeciesParameterOverrideTank, r.tank_uuid, r.parameter_uuid, r.value)
VELTO_MODEL_RECORD(MultiSpeciesTerm, r.id, r.uuid, r.expression)
VELTO_MODEL_RECORD(MultiSpeciesReaction, r.uuid, r.species_uuid, r.location, r.type, r.expression)
VELTO_MODEL_RECORD(MultiSpeciesPattern, r.id, r.uuid, r.multipliers, r.comment)
VELTO_MODEL_RECORD(MultiSpeciesGlobalInitialQuality, r.species_uuid, r.value)
VELTO_MODEL_RECORD(MultiSpeciesNodeInitialQuality, r.node_uuid, r.species_uuid, r.value)
VELTO_MODEL_RECORD(MultiSpeciesPipeInitialQuality, r.pipe_uuid, r.species_uuid, r.value)
VELTO_MODEL_RECORD(MultiSpeciesNodeSource, r.node_uuid, r.species_uuid, r.type, r.value, r.pattern_uuid)
VELTO_MODEL_RECORD(NetworkMultiSpecies, r.options, r.species, r.constants, r.parameters,
                   r.parameter_overrides_pipes, r.parameter_overrides_tanks, r.terms, r.reactions, r.patterns,
                   r.initial_quality_global, r.initial_quality_nodes, r.initial_quality_pipes, r.sources)

// Network root options.
VELTO_MODEL_RECORD(HydraulicSolverOptions, r.headloss_formula, r.demand_model, r.minimum_pressure_head_m,
                   r.required_pressure_head_m, r.pressure_exponent, r.maximum_trials, r.accuracy,
                   r.unbalanced_action, r.unbalanced_extra_trials, r.check_frequency, r.maximum_check,
                   r.damping_limit, r.maximum_head_error_m, r.maximum_flow_change_m3_per_h,
                   r.demand_multiplier, r.default_demand_pattern_uuid, r.emitter_backflow_allowed,
                   r.specific_gravity, r.relative_viscosity)
VELTO_MODEL_RECORD(WaterQualityReactionOptions, r.global_pipe_bulk_reaction, r.global_pipe_wall_reaction,
                   r.global_tank_bulk_reaction, r.limiting_concentration_mg_per_l,
                   r.roughness_reaction_factor)
VELTO_MODEL_RECORD(PumpEnergyOptions, r.currency_iso4217, r.global_pump_efficiency_percent,
                   r.global_energy_price_per_kw_h, r.global_energy_price_pattern_uuid, r.demand_charge_per_kw)
VELTO_MODEL_RECORD(HydraulicSimulationReportSelection, r.mode, r.uuids)
VELTO_MODEL_RECORD(HydraulicSimulationReportField, r.enabled, r.precision)
VELTO_MODEL_RECORD(HydraulicSimulationReportFieldM, r.enabled, r.precision, r.below_m, r.above_m)
VELTO_MODEL_RECORD(HydraulicSimulationReportFieldM3PerH, r.enabled, r.precision, r.below_m3_per_h,
                   r.above_m3_per_h)
VELTO_MODEL_RECORD(HydraulicSimulationReportFieldMm, r.enabled, r.precision, r.below_mm, r.above_mm)
VELTO_MODEL_RECORD(HydraulicSimulationReportFieldMPerS, r.enabled, r.precision, r.below_m_per_s,
                   r.above_m_per_s)
VELTO_MODEL_RECORD(HydraulicSimulationReportFieldMPerKm, r.enabled, r.precision, r.below_m_per_km,
                   r.above_m_per_km)
VELTO_MODEL_RECORD(HydraulicSimulationReportFieldFrictionFactor, r.enabled, r.precision,
                   r.below_friction_factor, r.above_friction_factor)
VELTO_MODEL_RECORD(HydraulicSimulationReportNodeFields, r.elevation, r.demand, r.head, r.pressure, r.quality)
VELTO_MODEL_RECORD(HydraulicSimulationReportLinkFields, r.length, r.diameter, r.flow, r.velocity, r.headloss,
                   r.position, r.setting, r.reaction, r.friction)
VELTO_MODEL_RECORD(HydraulicSimulationReportOptions, r.page_size, r.status, r.summary, r.messages, r.energy,
                   r.selection_nodes, r.selection_links, r.fields_node, r.fields_link, r.backend_commands)
VELTO_MODEL_RECORD(HydraulicMapBackdrop, r.enabled, r.lower_left_wgs84, r.upper_right_wgs84, r.file,
                   r.offset_longitude_deg, r.offset_latitude_deg)

// The whole network: collections hold their elements as bare bodies, in collection index order.
#define VELTO_MODEL_NETWORK_COLLECTION(Record, member, Id, kind, word) r.member,
VELTO_MODEL_RECORD(NetworkHydraulic, r.name, r.uuid, r.title_line_1, r.title_line_2, r.title_line_3,
                   r.duration_s, r.timestep_hydraulic_s, r.timestep_quality_s, r.timestep_pattern_s,
                   r.start_pattern_s, r.timestep_report_s, r.start_report_s, r.timestep_rule_s,
                   r.start_time_of_day_s, r.report_statistic, r.options_hydraulic, r.options_reaction,
                   r.options_energy, r.options_report, r.multi_species,
                   VELTO_HYDRAULIC_COLLECTIONS(VELTO_MODEL_NETWORK_COLLECTION) r.map_backdrop)
#undef VELTO_MODEL_NETWORK_COLLECTION

#undef VELTO_MODEL_RECORD

// The bytes of one member value exactly as a record's image holds it (a record member as its bare
// fields); empty when the value cannot be written. Every successful encoding is at least one byte.
template <class T>
QByteArray encodeModelField(const T& value) {
  ModelImageWriter writer;
  writer.field(value);
  return writer.take();
}

}  // namespace velto::model
