#pragma once

// The records of the seven network entities that carry hydraulics (junctions, reservoirs, tanks,
// pipes, pumps, valves and customer demand points), the small records nested in them and their
// enumerations. Records are plain aggregates: no behaviour, no equality (a change is decided by
// comparing model images byte for byte), no ownership links. Fields are declared in image order.
// Values are SI or metric; a field name ends with the unit of its value.

#include <velto/model/coordinate_wgs84.h>
#include <velto/model/hydraulic_library_records.h>
#include <velto/model/model_enum.h>

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUuid>

#include <optional>

namespace velto::model {

enum class EntityModelRole : qint32 {
  Unspecified = 0,
  ExistingAsset = 1,
  PlannedAsset = 2,
  VirtualModelOnly = 3,
  BoundaryCondition = 4,
  TemporaryTesting = 5,
  RetiredAsset = 6,
};
VELTO_MODEL_ENUM_TEXTS(EntityModelRole, "Unspecified", "Existing Asset", "Planned Asset",
                       "Virtual / Model-Only", "Boundary Condition", "Temporary / Testing", "Retired Asset");

enum class HydraulicNodeElevationInputType : qint32 { DirectValue = 0, TerrainElevationOffset = 1 };
VELTO_MODEL_ENUM_TEXTS(HydraulicNodeElevationInputType, "Direct Value", "Terrain Elevation + Offset");

enum class HydraulicTimePatternMode : qint32 { Constant = 0, TimePattern = 1 };
VELTO_MODEL_ENUM_TEXTS(HydraulicTimePatternMode, "Constant", "Time Pattern");

enum class HydraulicDemandSourceMethod : qint32 { ManualEstimation = 0, MeterData = 1, Scenario = 2 };
VELTO_MODEL_ENUM_TEXTS(HydraulicDemandSourceMethod, "Manual Estimation", "Meter Data", "Scenario");

enum class HydraulicNodeQualitySourceType : qint32 {
  None = 0,
  Concentration = 1,
  MassBooster = 2,
  FlowPacedBooster = 3,
  SetpointBooster = 4,
};
VELTO_MODEL_ENUM_TEXTS(HydraulicNodeQualitySourceType, "None", "Concentration", "Mass Booster",
                       "Flow-Paced Booster", "Setpoint Booster");

enum class HydraulicNodeTankGeometryInputType : qint32 {
  Cylindrical = 0,
  UniformArea = 1,
  MaximumVolume = 2,
  VolumeCurve = 3,
};
VELTO_MODEL_ENUM_TEXTS(HydraulicNodeTankGeometryInputType, "Cylindrical", "Uniform Area", "Maximum Volume",
                       "Volume Curve");

enum class HydraulicNodeTankMixingModel : qint32 {
  CompleteMix = 0,
  TwoCompartment = 1,
  FirstInFirstOut = 2,
  LastInFirstOut = 3,
};
VELTO_MODEL_ENUM_TEXTS(HydraulicNodeTankMixingModel, "Complete Mix", "Two-Compartment", "First In, First Out",
                       "Last In, First Out");

enum class HydraulicLinkPipeInitialStatus : qint32 { Open = 0, Closed = 1, CheckValve = 2 };
VELTO_MODEL_ENUM_TEXTS(HydraulicLinkPipeInitialStatus, "Open", "Closed", "Check Valve");

enum class HydraulicPipeRoughnessMode : qint32 { Explicit = 0, MaterialAge = 1 };
VELTO_MODEL_ENUM_TEXTS(HydraulicPipeRoughnessMode, "Explicit", "Material + age");

enum class HydraulicLinkPumpDefinitionType : qint32 {
  ConstantPower = 0,
  OnePointCurve = 1,
  ThreePointCurve = 2,
  LibraryCurve = 3,
  MultiPointCurve = 4,
};
VELTO_MODEL_ENUM_TEXTS(HydraulicLinkPumpDefinitionType, "Constant Power", "1-Point Curve", "3-Point Curve",
                       "Library Curve", "Multi-Point Curve");

enum class HydraulicLinkPumpInitialStatus : qint32 { On = 0, Off = 1 };
VELTO_MODEL_ENUM_TEXTS(HydraulicLinkPumpInitialStatus, "On", "Off");

enum class HydraulicLinkPumpEfficiencyInputType : qint32 { Global = 0, Constant = 1, Curve = 2 };
VELTO_MODEL_ENUM_TEXTS(HydraulicLinkPumpEfficiencyInputType, "Global", "Constant", "Curve");

enum class HydraulicLinkPumpEnergyPriceInputType : qint32 { Global = 0, Constant = 1, Pattern = 2 };
VELTO_MODEL_ENUM_TEXTS(HydraulicLinkPumpEnergyPriceInputType, "Global", "Constant", "Pattern");

enum class HydraulicLinkValveType : qint32 { PRV = 0, PSV = 1, FCV = 2, PBV = 3, TCV = 4, GPV = 5, PCV = 6 };
VELTO_MODEL_ENUM_TEXTS(HydraulicLinkValveType, "PRV", "PSV", "FCV", "PBV", "TCV", "GPV", "PCV");

// The valve kinds in full, as the inspector lists them; "Unknown" for an undeclared value.
QString hydraulicLinkValveTypeLongText(HydraulicLinkValveType type);

enum class HydraulicLinkValveInitialStatus : qint32 { Active = 0, Open = 1, Closed = 2 };
VELTO_MODEL_ENUM_TEXTS(HydraulicLinkValveInitialStatus, "Active", "Open", "Closed");

enum class HydraulicDemandPointAttachmentType : qint32 { Unattached = 0, Pipe = 1, Junction = 2 };
VELTO_MODEL_ENUM_TEXTS(HydraulicDemandPointAttachmentType, "Unattached", "Pipe", "Junction");

enum class HydraulicDemandPointPipeAllocationMode : qint32 { SplitByPipePosition = 0, AssignedJunction = 1 };
VELTO_MODEL_ENUM_TEXTS(HydraulicDemandPointPipeAllocationMode, "Split by pipe position", "Assigned junction");

struct HydraulicLinkVertex {
  CoordinateWGS84 coordinate_wgs84;
};

struct EntityMetadata {
  bool enabled = true;  // false keeps the entity out of simulations only
  EntityModelRole model_role = EntityModelRole::Unspecified;
  std::optional<QDate> date_added;
  std::optional<QDate> date_installed;  // a pipe's age is counted from it
  QString description;
  QString comment;
  QStringList tags;
};

struct HydraulicDemand {
  QString category_name;
  double base_demand_m3_per_h = 0.0;
  HydraulicTimePatternMode pattern_mode = HydraulicTimePatternMode::Constant;
  QUuid pattern_uuid;
  HydraulicDemandSourceMethod source_method = HydraulicDemandSourceMethod::ManualEstimation;
  QString note;
};

// Q = C * h^n with Q in m3/h and h the pressure head in m; C = 0 means no emitter.
struct HydraulicNodeJunctionEmitter {
  double coefficient = 0.0;
  double pressure_exponent = 0.5;
};

struct HydraulicNodeQualitySource {
  HydraulicNodeQualitySourceType type = HydraulicNodeQualitySourceType::None;
  double chemical_concentration_mg_per_l = 0.0;
  double chemical_mass_flow_mg_per_min = 0.0;
  QUuid pattern_uuid;
};

struct WaterQualityBulkReaction {
  double coefficient = 0.0;
  double order = 1.0;
};

struct WaterQualityWallReaction {
  double coefficient = 0.0;
  double order = 1.0;  // 0 or 1
};

struct HydraulicNodeJunction {
  QString id;
  QUuid uuid;
  CoordinateWGS84 coordinate_wgs84;
  HydraulicNodeElevationInputType elevation_input_type = HydraulicNodeElevationInputType::DirectValue;
  double elevation_m = 0.0;
  double terrain_elevation_m = 0.0;
  double elevation_offset_m = 0.0;
  QList<HydraulicDemand> demands;
  HydraulicNodeJunctionEmitter emitter;
  double initial_chemical_concentration_mg_per_l = 0.0;
  double initial_water_age_h = 0.0;
  HydraulicNodeQualitySource quality_source;
  EntityMetadata metadata;
};

struct HydraulicNodeReservoir {
  QString id;
  QUuid uuid;
  CoordinateWGS84 coordinate_wgs84;
  HydraulicNodeElevationInputType head_input_type = HydraulicNodeElevationInputType::DirectValue;
  double hydraulic_head_m = 0.0;
  double terrain_elevation_m = 0.0;
  double hydraulic_head_offset_m = 0.0;
  HydraulicTimePatternMode head_pattern_mode = HydraulicTimePatternMode::Constant;
  QUuid head_pattern_uuid;
  double initial_chemical_concentration_mg_per_l = 0.0;
  double initial_water_age_h = 0.0;
  HydraulicNodeQualitySource quality_source;
  EntityMetadata metadata;
};

struct HydraulicNodeTank {
  QString id;
  QUuid uuid;
  CoordinateWGS84 coordinate_wgs84;
  HydraulicNodeElevationInputType elevation_input_type = HydraulicNodeElevationInputType::DirectValue;
  double bottom_elevation_m = 0.0;
  double terrain_elevation_m = 0.0;
  double bottom_offset_m = 0.0;
  double water_level_initial_m = 0.0;
  double water_level_minimum_m = 0.0;
  double water_level_maximum_m = 0.0;
  HydraulicNodeTankGeometryInputType geometry_input_type = HydraulicNodeTankGeometryInputType::Cylindrical;
  double diameter_m = 0.0;
  double cross_section_area_m2 = 0.0;
  double volume_at_maximum_level_m3 = 0.0;
  double minimum_volume_m3 = 0.0;
  QUuid volume_curve_uuid;
  bool can_overflow = false;
  double initial_chemical_concentration_mg_per_l = 0.0;
  double initial_water_age_h = 0.0;
  HydraulicNodeQualitySource quality_source;
  HydraulicNodeTankMixingModel mixing_model = HydraulicNodeTankMixingModel::CompleteMix;
  double mixing_fraction = 1.0;
  bool override_bulk_reaction = false;
  WaterQualityBulkReaction bulk_reaction;
  EntityMetadata metadata;
};

struct HydraulicLinkPipe {
  QString id;
  QUuid uuid;
  QUuid node_uuid_from;
  QUuid node_uuid_to;
  QList<HydraulicLinkVertex> vertices;  // from node_uuid_from towards node_uuid_to
  double length_calculated_m = 0.0;
  std::optional<double> length_measured_m;  // replaces the calculated length when present
  HydraulicLinkPipeInitialStatus initial_status = HydraulicLinkPipeInitialStatus::Open;
  double diameter_mm = 100.0;
  QUuid material_uuid;
  HydraulicPipeRoughnessMode roughness_mode = HydraulicPipeRoughnessMode::Explicit;
  double roughness_hazen_williams = 130.0;
  double roughness_darcy_weisbach_mm = 0.1;
  double roughness_chezy_manning = 0.013;
  double minor_loss_coefficient = 0.0;
  bool override_bulk_reaction = false;
  WaterQualityBulkReaction bulk_reaction;
  bool override_wall_reaction = false;
  WaterQualityWallReaction wall_reaction;
  double leak_area_mm2_per_100m = 0.0;
  double leak_area_expansion_per_pressure_head_mm2_per_m = 0.0;
  EntityMetadata metadata;
};

struct HydraulicLinkPump {
  QString id;
  QUuid uuid;
  QUuid node_uuid_from;  // suction side
  QUuid node_uuid_to;    // discharge side
  QList<HydraulicLinkVertex> vertices;
  HydraulicLinkPumpDefinitionType definition_type = HydraulicLinkPumpDefinitionType::ConstantPower;
  double constant_power_kw = 0.0;
  QUuid head_curve_uuid;
  double initial_speed_ratio = 1.0;
  HydraulicLinkPumpInitialStatus initial_status = HydraulicLinkPumpInitialStatus::On;
  QUuid speed_pattern_uuid;
  HydraulicLinkPumpEfficiencyInputType efficiency_input_type = HydraulicLinkPumpEfficiencyInputType::Global;
  double constant_efficiency_percent = 75.0;
  QUuid efficiency_curve_uuid;
  HydraulicLinkPumpEnergyPriceInputType energy_price_input_type =
      HydraulicLinkPumpEnergyPriceInputType::Global;
  double energy_price_per_kw_h = 0.0;
  QUuid price_pattern_uuid;
  EntityMetadata metadata;
};

// A valve holds all four settings and both curve references whatever its type; the type only
// decides which of them a run uses.
struct HydraulicLinkValve {
  QString id;
  QUuid uuid;
  QUuid node_uuid_from;
  QUuid node_uuid_to;
  QList<HydraulicLinkVertex> vertices;
  HydraulicLinkValveType type = HydraulicLinkValveType::PRV;
  double setting_pressure_head_m = 0.0;
  double setting_flow_m3_per_h = 0.0;
  double setting_loss_coefficient = 0.0;
  double setting_position_percent = 0.0;
  QUuid head_loss_curve_uuid;
  QUuid characteristic_curve_uuid;
  HydraulicLinkValveInitialStatus initial_status = HydraulicLinkValveInitialStatus::Active;
  double diameter_mm = 0.0;
  double minor_loss_coefficient = 0.0;
  EntityMetadata metadata;
};

struct HydraulicDemandPointAttachment {
  HydraulicDemandPointAttachmentType type = HydraulicDemandPointAttachmentType::Unattached;
  QUuid pipe_uuid;
  double pipe_position = 0.0;  // fraction of the pipe's length from its node_uuid_from end
  HydraulicDemandPointPipeAllocationMode pipe_allocation_mode =
      HydraulicDemandPointPipeAllocationMode::SplitByPipePosition;
  QUuid pipe_assigned_junction_uuid;
  QUuid junction_uuid;
};

struct WaterMeter {
  QString id;
  QUuid uuid;
  QString manufacturer;
  QString model;
  QString serial_number;
  EntityMetadata metadata;
};

struct HydraulicDemandPoint {
  QString id;
  QUuid uuid;
  CoordinateWGS84 coordinate_wgs84;
  HydraulicDemandPointAttachment attachment;
  QList<HydraulicDemand> demands;
  std::optional<WaterMeter> meter;
  EntityMetadata metadata;
};

// The elevation a node stands at, by its input type: terrain plus offset, else the direct value (a
// junction's elevation, a reservoir's head, a tank's bottom elevation), in metres.
double effectiveElevationM(const HydraulicNodeJunction& junction);
double effectiveElevationM(const HydraulicNodeReservoir& reservoir);
double effectiveElevationM(const HydraulicNodeTank& tank);

// Three head-curve points make a power curve only when the first stands at zero flow; from any
// other flow the toolkit runs them point by point, as it runs two or four and more.
bool isThreePointPumpCurve(const QList<HydraulicCurvePumpHeadPoint>& points);
// The curve-based definition a head curve's points give a pump that does not name one.
HydraulicLinkPumpDefinitionType pumpDefinitionForHeadCurve(const QList<HydraulicCurvePumpHeadPoint>& points);

}  // namespace velto::model
