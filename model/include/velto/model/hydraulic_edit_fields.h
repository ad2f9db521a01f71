#pragma once

// The fields of the network's entities that an edit addresses one at a time: for each, the
// operation name its edit records, whether it changes how the entity is drawn (Geometry) or only
// what it holds (Attribute), the library a UUID value must name, and how the value is written into
// each record kind that has the field. The network model's field edit, its named setters and the
// store's indexed edits all read this one table, so a field is written down once.

#include <velto/model/network_hydraulic.h>

#include <QDate>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>
#include <type_traits>

namespace velto::model {

// What an edit of the field changes besides the record: Geometry moves the drawn network (a
// node's height counts), Attribute only the entity's values.
enum class HydraulicFieldChange : quint8 { Geometry, Attribute };

// The library whose item a non-null UUID value must name.
enum class HydraulicFieldReference : quint8 {
  None,
  TimePattern,
  TankVolumeCurve,
  PipeMaterial,
  ValveHeadlossCurve,
  ValveCharacteristicCurve,
};

// How writing a value into a record ended.
enum class HydraulicFieldWrite : quint8 {
  Written,
  NoEntry,  // a demand field with no demand entry at the given position
  Refused,  // the field's own rule refuses the value for this record
};

// The field on one record kind: the writer (null when the kind has no such field), the copy of the
// field from one record to another, and whether the store's physical edits may change it.
template <class Record>
struct HydraulicFieldOn {
  HydraulicFieldWrite (*write)(Record& record, int entry, const void* value) = nullptr;
  void (*copy)(Record& to, const Record& from) = nullptr;
  bool physical = false;
  explicit constexpr operator bool() const { return write != nullptr; }
};

struct HydraulicEditFieldInfo {
  const char* operation = nullptr;
  HydraulicFieldChange change = HydraulicFieldChange::Attribute;
  HydraulicFieldReference reference = HydraulicFieldReference::None;
  bool demandEntry = false;  // addressed by the position of a demand entry of the entity
  bool renderedId = false;   // the text id the render snapshot shows
  // The kinds, in the order an edit searches them: the first kind that holds the UUID is edited.
  HydraulicFieldOn<HydraulicNodeJunction> junction;
  HydraulicFieldOn<HydraulicNodeReservoir> reservoir;
  HydraulicFieldOn<HydraulicNodeTank> tank;
  HydraulicFieldOn<HydraulicDemandPoint> demandPoint;
  HydraulicFieldOn<HydraulicLinkPipe> pipe;
  HydraulicFieldOn<HydraulicLinkPump> pump;
  HydraulicFieldOn<HydraulicLinkValve> valve;

  template <class Record>
  constexpr HydraulicFieldOn<Record>& on() {
    if constexpr (std::is_same_v<Record, HydraulicNodeJunction>) {
      return junction;
    } else if constexpr (std::is_same_v<Record, HydraulicNodeReservoir>) {
      return reservoir;
    } else if constexpr (std::is_same_v<Record, HydraulicNodeTank>) {
      return tank;
    } else if constexpr (std::is_same_v<Record, HydraulicDemandPoint>) {
      return demandPoint;
    } else if constexpr (std::is_same_v<Record, HydraulicLinkPipe>) {
      return pipe;
    } else if constexpr (std::is_same_v<Record, HydraulicLinkPump>) {
      return pump;
    } else {
      static_assert(std::is_same_v<Record, HydraulicLinkValve>);
      return valve;
    }
  }
  template <class Record>
  constexpr const HydraulicFieldOn<Record>& on() const {
    return const_cast<HydraulicEditFieldInfo*>(this)->on<Record>();
  }
};

// A field with the type of its value, so that an edit cannot pass a value of another type.
template <class Value>
struct HydraulicEditField {
  using value_type = Value;
  HydraulicEditFieldInfo info;

  // The same field, open to the store's physical edits on these kinds.
  template <class... Records>
  constexpr HydraulicEditField physicalOn() const {
    HydraulicEditField result = *this;
    ((result.info.template on<Records>().physical = true), ...);
    return result;
  }
};

namespace hydraulic_field_detail {

// Access: a stateless callable giving the member of a record (or of a demand entry); Rule: a
// stateless callable (Record&, const Value&) -> bool that writes the value or refuses it.
template <class Record, class Value, class Access>
constexpr HydraulicFieldOn<Record> member() {
  HydraulicFieldOn<Record> on;
  on.write = [](Record& record, int, const void* value) {
    Access{}(record) = *static_cast<const Value*>(value);
    return HydraulicFieldWrite::Written;
  };
  on.copy = [](Record& to, const Record& from) { Access{}(to) = Access{}(from); };
  return on;
}

template <class Record, class Value, class Access>
constexpr HydraulicFieldOn<Record> demandMember() {
  HydraulicFieldOn<Record> on;
  on.write = [](Record& record, int entry, const void* value) {
    if (entry < 0 || entry >= record.demands.size()) {
      return HydraulicFieldWrite::NoEntry;
    }
    Access{}(record.demands[entry]) = *static_cast<const Value*>(value);
    return HydraulicFieldWrite::Written;
  };
  on.copy = [](Record& to, const Record& from) { to.demands = from.demands; };
  return on;
}

template <class Record, class Value, class Access, class Rule>
constexpr HydraulicFieldOn<Record> ruled() {
  HydraulicFieldOn<Record> on = member<Record, Value, Access>();
  on.write = [](Record& record, int, const void* value) {
    return Rule{}(record, *static_cast<const Value*>(value)) ? HydraulicFieldWrite::Written
                                                             : HydraulicFieldWrite::Refused;
  };
  return on;
}

struct FieldTraits {
  const char* operation;
  HydraulicFieldChange change = HydraulicFieldChange::Attribute;
  HydraulicFieldReference reference = HydraulicFieldReference::None;
  bool renderedId = false;
};

template <class Value>
constexpr HydraulicEditField<Value> withTraits(const FieldTraits& traits, bool demandEntry) {
  HydraulicEditField<Value> field;
  field.info.operation = traits.operation;
  field.info.change = traits.change;
  field.info.reference = traits.reference;
  field.info.renderedId = traits.renderedId;
  field.info.demandEntry = demandEntry;
  return field;
}

}  // namespace hydraulic_field_detail

// A member of each of the record kinds.
template <class Value, class... Records, class Access>
constexpr HydraulicEditField<Value> hydraulicField(hydraulic_field_detail::FieldTraits traits, Access) {
  auto field = hydraulic_field_detail::withTraits<Value>(traits, false);
  ((field.info.template on<Records>() = hydraulic_field_detail::member<Records, Value, Access>()), ...);
  return field;
}

// A member of the demand entry at a position of the record's demands.
template <class Value, class Record, class Access>
constexpr HydraulicEditField<Value> hydraulicDemandField(hydraulic_field_detail::FieldTraits traits, Access) {
  auto field = hydraulic_field_detail::withTraits<Value>(traits, true);
  field.info.template on<Record>() = hydraulic_field_detail::demandMember<Record, Value, Access>();
  return field;
}

// A member written by a rule of its own, which may refuse the value.
template <class Value, class Record, class Access, class Rule>
constexpr HydraulicEditField<Value> hydraulicRuledField(hydraulic_field_detail::FieldTraits traits, Access,
                                                        Rule) {
  auto field = hydraulic_field_detail::withTraits<Value>(traits, false);
  field.info.template on<Record>() = hydraulic_field_detail::ruled<Record, Value, Access, Rule>();
  return field;
}

// The table. Entries name the member they write; a setter of the network model is one call of the
// field edit with one of these.
namespace hydraulic_fields {

using J = HydraulicNodeJunction;
using R = HydraulicNodeReservoir;
using T = HydraulicNodeTank;
using D = HydraulicDemandPoint;
using P = HydraulicLinkPipe;
using U = HydraulicLinkPump;
using V = HydraulicLinkValve;
using Elevation = HydraulicNodeElevationInputType;
using OptionalDate = std::optional<QDate>;
inline constexpr auto G = HydraulicFieldChange::Geometry;
inline constexpr auto A = HydraulicFieldChange::Attribute;
inline constexpr auto kPattern = HydraulicFieldReference::TimePattern;

#define VELTO_FIELD_MEMBER(path) \
  [](auto& r) -> auto& {         \
    return r.path;               \
  }

// ---- junctions ----
inline constexpr auto junctionElevationInputType = hydraulicField<Elevation, J>(
    {"hydraulic.setJunctionElevationInputType", G}, VELTO_FIELD_MEMBER(elevation_input_type));
inline constexpr auto junctionElevationM =
    hydraulicField<double, J>({"hydraulic.junction.elevation", G}, VELTO_FIELD_MEMBER(elevation_m));
inline constexpr auto junctionTerrainElevationM = hydraulicField<double, J>(
    {"hydraulic.setJunctionTerrainElevationM", G}, VELTO_FIELD_MEMBER(terrain_elevation_m));
inline constexpr auto junctionElevationOffsetM = hydraulicField<double, J>(
    {"hydraulic.setJunctionElevationOffsetM", G}, VELTO_FIELD_MEMBER(elevation_offset_m));
inline constexpr auto junctionEmitterCoefficient = hydraulicField<double, J>(
    {"hydraulic.setJunctionEmitterCoefficient"}, VELTO_FIELD_MEMBER(emitter.coefficient));
inline constexpr auto junctionEmitterPressureExponent = hydraulicField<double, J>(
    {"hydraulic.setJunctionEmitterPressureExponent"}, VELTO_FIELD_MEMBER(emitter.pressure_exponent));

// ---- demand entries (junctions and demand points) ----
#define VELTO_DEMAND_FIELDS(name, Owner, Record)                                                          \
  inline constexpr auto name##DemandCategoryName = hydraulicDemandField<QString, Record>(                 \
      {"hydraulic.set" #Owner "DemandCategoryName"}, VELTO_FIELD_MEMBER(category_name));                  \
  inline constexpr auto name##DemandBaseDemandM3PerH = hydraulicDemandField<double, Record>(              \
      {"hydraulic.set" #Owner "DemandBaseDemandM3PerH"}, VELTO_FIELD_MEMBER(base_demand_m3_per_h));       \
  inline constexpr auto name##DemandPatternMode = hydraulicDemandField<HydraulicTimePatternMode, Record>( \
      {"hydraulic.set" #Owner "DemandPatternMode"}, VELTO_FIELD_MEMBER(pattern_mode));                    \
  inline constexpr auto name##DemandPatternUuid = hydraulicDemandField<QUuid, Record>(                    \
      {"hydraulic.set" #Owner "DemandPatternUuid", A, kPattern}, VELTO_FIELD_MEMBER(pattern_uuid));       \
  inline constexpr auto name##DemandSourceMethod =                                                        \
      hydraulicDemandField<HydraulicDemandSourceMethod, Record>(                                          \
          {"hydraulic.set" #Owner "DemandSourceMethod"}, VELTO_FIELD_MEMBER(source_method));              \
  inline constexpr auto name##DemandNote = hydraulicDemandField<QString, Record>(                         \
      {"hydraulic.set" #Owner "DemandNote"}, VELTO_FIELD_MEMBER(note));
VELTO_DEMAND_FIELDS(junction, Junction, J)
VELTO_DEMAND_FIELDS(demandPoint, DemandPoint, D)
#undef VELTO_DEMAND_FIELDS

// ---- reservoirs ----
inline constexpr auto reservoirHeadInputType = hydraulicField<Elevation, R>(
    {"hydraulic.setReservoirHeadInputType", G}, VELTO_FIELD_MEMBER(head_input_type));
inline constexpr auto reservoirHeadM =
    hydraulicField<double, R>({"hydraulic.setReservoirHeadM", G}, VELTO_FIELD_MEMBER(hydraulic_head_m))
        .physicalOn<R>();
inline constexpr auto reservoirTerrainElevationM =
    hydraulicField<double, R>({"hydraulic.setReservoirTerrainElevationM", G},
                              VELTO_FIELD_MEMBER(terrain_elevation_m))
        .physicalOn<R>();
inline constexpr auto reservoirHeadOffsetM =
    hydraulicField<double, R>({"hydraulic.setReservoirHeadOffsetM", G},
                              VELTO_FIELD_MEMBER(hydraulic_head_offset_m))
        .physicalOn<R>();
inline constexpr auto reservoirHeadPatternMode = hydraulicField<HydraulicTimePatternMode, R>(
    {"hydraulic.setReservoirHeadPatternMode"}, VELTO_FIELD_MEMBER(head_pattern_mode));
inline constexpr auto reservoirHeadPatternUuid = hydraulicField<QUuid, R>(
    {"hydraulic.setReservoirHeadPatternUuid", A, kPattern}, VELTO_FIELD_MEMBER(head_pattern_uuid));

// ---- tanks ----
#define VELTO_TANK_NUMBER(name, change, member)                                                  \
  inline constexpr auto tank##name =                                                             \
      hydraulicField<double, T>({"hydraulic.setTank" #name, change}, VELTO_FIELD_MEMBER(member)) \
          .physicalOn<T>();
inline constexpr auto tankElevationInputType = hydraulicField<Elevation, T>(
    {"hydraulic.setTankElevationInputType", G}, VELTO_FIELD_MEMBER(elevation_input_type));
VELTO_TANK_NUMBER(BottomElevationM, G, bottom_elevation_m)
VELTO_TANK_NUMBER(TerrainElevationM, G, terrain_elevation_m)
VELTO_TANK_NUMBER(BottomOffsetM, G, bottom_offset_m)
VELTO_TANK_NUMBER(WaterLevelInitialM, A, water_level_initial_m)
VELTO_TANK_NUMBER(WaterLevelMinimumM, A, water_level_minimum_m)
VELTO_TANK_NUMBER(WaterLevelMaximumM, A, water_level_maximum_m)
inline constexpr auto tankGeometryInputType = hydraulicField<HydraulicNodeTankGeometryInputType, T>(
    {"hydraulic.setTankGeometryInputType"}, VELTO_FIELD_MEMBER(geometry_input_type));
VELTO_TANK_NUMBER(DiameterM, A, diameter_m)
VELTO_TANK_NUMBER(CrossSectionAreaM2, A, cross_section_area_m2)
VELTO_TANK_NUMBER(VolumeAtMaximumLevelM3, A, volume_at_maximum_level_m3)
VELTO_TANK_NUMBER(MinimumVolumeM3, A, minimum_volume_m3)
inline constexpr auto tankVolumeCurveUuid = hydraulicField<QUuid, T>(
    {"hydraulic.setTankVolumeCurveUuid", A, HydraulicFieldReference::TankVolumeCurve},
    VELTO_FIELD_MEMBER(volume_curve_uuid));
inline constexpr auto tankCanOverflow =
    hydraulicField<bool, T>({"hydraulic.setTankCanOverflow"}, VELTO_FIELD_MEMBER(can_overflow));
inline constexpr auto tankQualityMixingModel = hydraulicField<HydraulicNodeTankMixingModel, T>(
    {"hydraulic.setTankQualityMixingModel"}, VELTO_FIELD_MEMBER(mixing_model));
VELTO_TANK_NUMBER(QualityMixingFraction, A, mixing_fraction)
inline constexpr auto tankOverrideBulkReaction = hydraulicField<bool, T>(
    {"hydraulic.setTankOverrideBulkReaction"}, VELTO_FIELD_MEMBER(override_bulk_reaction));
inline constexpr auto tankBulkReactionCoefficient = hydraulicField<double, T>(
    {"hydraulic.setTankBulkReactionCoefficient"}, VELTO_FIELD_MEMBER(bulk_reaction.coefficient));
#undef VELTO_TANK_NUMBER

// ---- any node, link or demand point: identity and metadata ----
#define VELTO_METADATA_FIELDS(name, Kind, ...)                                                       \
  inline constexpr auto name##Id = hydraulicField<QString, __VA_ARGS__>(                             \
      {"hydraulic.set" #Kind "Id", A, HydraulicFieldReference::None, true}, VELTO_FIELD_MEMBER(id)); \
  inline constexpr auto name##ModelRole = hydraulicField<EntityModelRole, __VA_ARGS__>(              \
      {"hydraulic.set" #Kind "ModelRole"}, VELTO_FIELD_MEMBER(metadata.model_role));                 \
  inline constexpr auto name##DateAdded = hydraulicField<OptionalDate, __VA_ARGS__>(                 \
      {"hydraulic.set" #Kind "DateAdded"}, VELTO_FIELD_MEMBER(metadata.date_added));                 \
  inline constexpr auto name##DateInstalled = hydraulicField<OptionalDate, __VA_ARGS__>(             \
      {"hydraulic.set" #Kind "DateInstalled"}, VELTO_FIELD_MEMBER(metadata.date_installed));         \
  inline constexpr auto name##Enabled = hydraulicField<bool, __VA_ARGS__>(                           \
      {"hydraulic.set" #Kind "Enabled"}, VELTO_FIELD_MEMBER(metadata.enabled));
VELTO_METADATA_FIELDS(node, Node, J, R, T)
VELTO_METADATA_FIELDS(link, Link, P, U, V)
VELTO_METADATA_FIELDS(demandPoint, DemandPoint, D)
#undef VELTO_METADATA_FIELDS

// ---- any node: water quality ----
inline constexpr auto nodeInitialChemicalConcentrationMgPerL =
    hydraulicField<double, J, R, T>({"hydraulic.setNodeInitialChemicalConcentrationMgPerL"},
                                    VELTO_FIELD_MEMBER(initial_chemical_concentration_mg_per_l))
        .physicalOn<R>();
inline constexpr auto nodeInitialWaterAgeH =
    hydraulicField<double, J, R, T>({"hydraulic.setNodeInitialWaterAgeH"},
                                    VELTO_FIELD_MEMBER(initial_water_age_h))
        .physicalOn<R>();
inline constexpr auto nodeQualitySourceType = hydraulicField<HydraulicNodeQualitySourceType, J, R, T>(
    {"hydraulic.setNodeQualitySourceType"}, VELTO_FIELD_MEMBER(quality_source.type));
inline constexpr auto nodeQualitySourceChemicalConcentrationMgPerL =
    hydraulicField<double, J, R, T>({"hydraulic.setNodeQualitySourceChemicalConcentrationMgPerL"},
                                    VELTO_FIELD_MEMBER(quality_source.chemical_concentration_mg_per_l));
inline constexpr auto nodeQualitySourceMassFlowMgPerMin =
    hydraulicField<double, J, R, T>({"hydraulic.setNodeQualitySourceMassFlowMgPerMin"},
                                    VELTO_FIELD_MEMBER(quality_source.chemical_mass_flow_mg_per_min));
inline constexpr auto nodeQualitySourcePatternUuid =
    hydraulicField<QUuid, J, R, T>({"hydraulic.setNodeQualitySourcePatternUuid", A, kPattern},
                                   VELTO_FIELD_MEMBER(quality_source.pattern_uuid));

// ---- demand points ----
inline constexpr auto demandPointDescription = hydraulicField<QString, D>(
    {"hydraulic.setDemandPointDescription"}, VELTO_FIELD_MEMBER(metadata.description));
inline constexpr auto demandPointComment =
    hydraulicField<QString, D>({"hydraulic.setDemandPointComment"}, VELTO_FIELD_MEMBER(metadata.comment));
inline constexpr auto demandPointTags =
    hydraulicField<QStringList, D>({"hydraulic.setDemandPointTags"}, VELTO_FIELD_MEMBER(metadata.tags));

// ---- pipes ----
inline constexpr auto pipeInitialStatus = hydraulicField<HydraulicLinkPipeInitialStatus, P>(
    {"hydraulic.setPipeInitialStatus"}, VELTO_FIELD_MEMBER(initial_status));
inline constexpr auto pipeDiameterMm =
    hydraulicField<double, P>({"hydraulic.pipe.diameter"}, VELTO_FIELD_MEMBER(diameter_mm));
// An empty value clears the measured length; the calculated length is not touched.
inline constexpr auto pipeMeasuredLengthM = hydraulicField<std::optional<double>, P>(
    {"hydraulic.setPipeMeasuredLengthM"}, VELTO_FIELD_MEMBER(length_measured_m));
// Clearing the material leaves the material-based roughness mode: a pipe never keeps that mode
// without a material.
inline constexpr auto pipeMaterialUuid = hydraulicRuledField<QUuid, P>(
    {"hydraulic.setPipeMaterialUuid", A, HydraulicFieldReference::PipeMaterial},
    VELTO_FIELD_MEMBER(material_uuid), [](P& r, const QUuid& material) {
      r.material_uuid = material;
      if (material.isNull() && r.roughness_mode == HydraulicPipeRoughnessMode::MaterialAge) {
        r.roughness_mode = HydraulicPipeRoughnessMode::Explicit;
      }
      return true;
    });
// The material-based mode is refused while the pipe has no material.
inline constexpr auto pipeRoughnessMode = hydraulicRuledField<HydraulicPipeRoughnessMode, P>(
    {"hydraulic.setPipeRoughnessMode"}, VELTO_FIELD_MEMBER(roughness_mode),
    [](P& r, HydraulicPipeRoughnessMode mode) {
      if (mode == HydraulicPipeRoughnessMode::MaterialAge && r.material_uuid.isNull()) {
        return false;
      }
      r.roughness_mode = mode;
      return true;
    });
inline constexpr auto pipeRoughnessHw =
    hydraulicField<double, P>({"hydraulic.setPipeRoughnessHw"}, VELTO_FIELD_MEMBER(roughness_hazen_williams));
inline constexpr auto pipeRoughnessDwMm = hydraulicField<double, P>(
    {"hydraulic.setPipeRoughnessDwMm"}, VELTO_FIELD_MEMBER(roughness_darcy_weisbach_mm));
inline constexpr auto pipeRoughnessCm =
    hydraulicField<double, P>({"hydraulic.setPipeRoughnessCm"}, VELTO_FIELD_MEMBER(roughness_chezy_manning));
inline constexpr auto pipeMinorLoss =
    hydraulicField<double, P>({"hydraulic.setPipeMinorLoss"}, VELTO_FIELD_MEMBER(minor_loss_coefficient));
inline constexpr auto pipeOverrideBulkReaction = hydraulicField<bool, P>(
    {"hydraulic.setPipeOverrideBulkReaction"}, VELTO_FIELD_MEMBER(override_bulk_reaction));
inline constexpr auto pipeOverrideWallReaction = hydraulicField<bool, P>(
    {"hydraulic.setPipeOverrideWallReaction"}, VELTO_FIELD_MEMBER(override_wall_reaction));
inline constexpr auto pipeBulkReactionCoefficient = hydraulicField<double, P>(
    {"hydraulic.setPipeBulkReactionCoefficient"}, VELTO_FIELD_MEMBER(bulk_reaction.coefficient));
inline constexpr auto pipeWallReactionCoefficient = hydraulicField<double, P>(
    {"hydraulic.setPipeWallReactionCoefficient"}, VELTO_FIELD_MEMBER(wall_reaction.coefficient));

// ---- pumps ----
inline constexpr auto pumpDefinitionType = hydraulicField<HydraulicLinkPumpDefinitionType, U>(
    {"hydraulic.setPumpDefinitionType"}, VELTO_FIELD_MEMBER(definition_type));
inline constexpr auto pumpConstantPowerKw =
    hydraulicField<double, U>({"hydraulic.setPumpConstantPowerKw"}, VELTO_FIELD_MEMBER(constant_power_kw))
        .physicalOn<U>();
inline constexpr auto pumpInitialSpeed =
    hydraulicField<double, U>({"hydraulic.setPumpInitialSpeed"}, VELTO_FIELD_MEMBER(initial_speed_ratio))
        .physicalOn<U>();
inline constexpr auto pumpInitialStatus = hydraulicField<HydraulicLinkPumpInitialStatus, U>(
    {"hydraulic.setPumpInitialStatus"}, VELTO_FIELD_MEMBER(initial_status));
inline constexpr auto pumpSpeedPatternUuid = hydraulicField<QUuid, U>(
    {"hydraulic.setPumpSpeedPatternUuid", A, kPattern}, VELTO_FIELD_MEMBER(speed_pattern_uuid));
inline constexpr auto pumpConstantEfficiencyPercent =
    hydraulicField<double, U>({"hydraulic.setPumpConstantEfficiencyPercent"},
                              VELTO_FIELD_MEMBER(constant_efficiency_percent))
        .physicalOn<U>();
inline constexpr auto pumpEnergyPricePerKwh =
    hydraulicField<double, U>({"hydraulic.setPumpEnergyPricePerKwh"},
                              VELTO_FIELD_MEMBER(energy_price_per_kw_h))
        .physicalOn<U>();

// ---- valves ----
inline constexpr auto valveType =
    hydraulicField<HydraulicLinkValveType, V>({"hydraulic.setValveType"}, VELTO_FIELD_MEMBER(type));
#define VELTO_VALVE_NUMBER(name, member) \
  inline constexpr auto valve##name =    \
      hydraulicField<double, V>({"hydraulic.setValve" #name}, VELTO_FIELD_MEMBER(member)).physicalOn<V>();
VELTO_VALVE_NUMBER(SettingPressureHeadM, setting_pressure_head_m)
VELTO_VALVE_NUMBER(SettingFlowM3PerH, setting_flow_m3_per_h)
VELTO_VALVE_NUMBER(SettingLossCoefficient, setting_loss_coefficient)
VELTO_VALVE_NUMBER(SettingPositionPercent, setting_position_percent)
inline constexpr auto valveHeadLossCurveUuid = hydraulicField<QUuid, V>(
    {"hydraulic.setValveHeadLossCurveUuid", A, HydraulicFieldReference::ValveHeadlossCurve},
    VELTO_FIELD_MEMBER(head_loss_curve_uuid));
inline constexpr auto valveCharacteristicCurveUuid = hydraulicField<QUuid, V>(
    {"hydraulic.setValveCharacteristicCurveUuid", A, HydraulicFieldReference::ValveCharacteristicCurve},
    VELTO_FIELD_MEMBER(characteristic_curve_uuid));
inline constexpr auto valveInitialStatus = hydraulicField<HydraulicLinkValveInitialStatus, V>(
    {"hydraulic.setValveInitialStatus"}, VELTO_FIELD_MEMBER(initial_status));
VELTO_VALVE_NUMBER(DiameterMm, diameter_mm)
VELTO_VALVE_NUMBER(MinorLoss, minor_loss_coefficient)
#undef VELTO_VALVE_NUMBER

#undef VELTO_FIELD_MEMBER

// Every field of the table, for those that go through all of them (the store's physical edits
// copy the fields listed here; a field missing here is still editable, and each operation name
// appears once, which a test checks).
inline constexpr const HydraulicEditFieldInfo* kAll[] = {
    &junctionElevationInputType.info,
    &junctionElevationM.info,
    &junctionTerrainElevationM.info,
    &junctionElevationOffsetM.info,
    &junctionEmitterCoefficient.info,
    &junctionEmitterPressureExponent.info,
    &junctionDemandCategoryName.info,
    &junctionDemandBaseDemandM3PerH.info,
    &junctionDemandPatternMode.info,
    &junctionDemandPatternUuid.info,
    &junctionDemandSourceMethod.info,
    &junctionDemandNote.info,
    &demandPointDemandCategoryName.info,
    &demandPointDemandBaseDemandM3PerH.info,
    &demandPointDemandPatternMode.info,
    &demandPointDemandPatternUuid.info,
    &demandPointDemandSourceMethod.info,
    &demandPointDemandNote.info,
    &reservoirHeadInputType.info,
    &reservoirHeadM.info,
    &reservoirTerrainElevationM.info,
    &reservoirHeadOffsetM.info,
    &reservoirHeadPatternMode.info,
    &reservoirHeadPatternUuid.info,
    &tankElevationInputType.info,
    &tankBottomElevationM.info,
    &tankTerrainElevationM.info,
    &tankBottomOffsetM.info,
    &tankWaterLevelInitialM.info,
    &tankWaterLevelMinimumM.info,
    &tankWaterLevelMaximumM.info,
    &tankGeometryInputType.info,
    &tankDiameterM.info,
    &tankCrossSectionAreaM2.info,
    &tankVolumeAtMaximumLevelM3.info,
    &tankMinimumVolumeM3.info,
    &tankVolumeCurveUuid.info,
    &tankCanOverflow.info,
    &tankQualityMixingModel.info,
    &tankQualityMixingFraction.info,
    &tankOverrideBulkReaction.info,
    &tankBulkReactionCoefficient.info,
    &nodeId.info,
    &nodeModelRole.info,
    &nodeDateAdded.info,
    &nodeDateInstalled.info,
    &nodeEnabled.info,
    &linkId.info,
    &linkModelRole.info,
    &linkDateAdded.info,
    &linkDateInstalled.info,
    &linkEnabled.info,
    &demandPointId.info,
    &demandPointModelRole.info,
    &demandPointDateAdded.info,
    &demandPointDateInstalled.info,
    &demandPointEnabled.info,
    &nodeInitialChemicalConcentrationMgPerL.info,
    &nodeInitialWaterAgeH.info,
    &nodeQualitySourceType.info,
    &nodeQualitySourceChemicalConcentrationMgPerL.info,
    &nodeQualitySourceMassFlowMgPerMin.info,
    &nodeQualitySourcePatternUuid.info,
    &demandPointDescription.info,
    &demandPointComment.info,
    &demandPointTags.info,
    &pipeInitialStatus.info,
    &pipeDiameterMm.info,
    &pipeMeasuredLengthM.info,
    &pipeMaterialUuid.info,
    &pipeRoughnessMode.info,
    &pipeRoughnessHw.info,
    &pipeRoughnessDwMm.info,
    &pipeRoughnessCm.info,
    &pipeMinorLoss.info,
    &pipeOverrideBulkReaction.info,
    &pipeOverrideWallReaction.info,
    &pipeBulkReactionCoefficient.info,
    &pipeWallReactionCoefficient.info,
    &pumpDefinitionType.info,
    &pumpConstantPowerKw.info,
    &pumpInitialSpeed.info,
    &pumpInitialStatus.info,
    &pumpSpeedPatternUuid.info,
    &pumpConstantEfficiencyPercent.info,
    &pumpEnergyPricePerKwh.info,
    &valveType.info,
    &valveSettingPressureHeadM.info,
    &valveSettingFlowM3PerH.info,
    &valveSettingLossCoefficient.info,
    &valveSettingPositionPercent.info,
    &valveHeadLossCurveUuid.info,
    &valveCharacteristicCurveUuid.info,
    &valveInitialStatus.info,
    &valveDiameterMm.info,
    &valveMinorLoss.info,
};

}  // namespace hydraulic_fields

}  // namespace velto::model
