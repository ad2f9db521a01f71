/*
 * Builds compile-time records that pair a getter with the texts, unit and rounding needed to show
 * one number. A caller takes the constant for its record type, calls the value pointer with a
 * record, converts the result from the stored unit by the named quantity, and rounds it to the
 * table's or the inspector's decimals. Members that several record types share by name are
 * described by variable templates, and the others by constants tied to one type. The constants
 * hold no mutable state, so callers may read them in whatever order they like.
 */
#pragma once

// The numeric fields that both the entity tables and the inspectors show, each described once: its
// table column name, the unit it is stored in with the quantity it converts by, the decimals of a
// table cell, and the getter. A table makes its column header and cells from it; an inspector its
// row's caption, its editor's or label's unit and its value. The inspector's caption is a text of
// its own (its translation context is the inspector's, and some differ from the column's name:
// "Requested Demand" for the column "Demand Requested").

#include <velto/model/hydraulic_entity_records.h>
#include <velto/simulation/hydraulic_simulation_result.h>

#include <QCoreApplication>

namespace velto::app::entity_fields {

// An aggregate filled by position, so the order of its members is the order of the initializers
// below. Moving a member, or inserting one in the middle, shifts those initializers; a new member
// belongs at the end with a default. The text pointers refer to string literals, which live for
// the whole run and need no owner.
template <class Record>
struct NumberField {
  // QT_TRANSLATE_NOOP leaves the literal as it is and marks it for Qt's extraction tool. The
  // caller translates it at run time under the same context, since these constants are built at
  // compile time, before a translator can be installed.
  const char* name;      // the table column's name, marked for "HydraulicTableColumns"
  // Has to be a code that the conversion accepts for the quantity beside it. Both are plain
  // strings, so a pair that does not fit still compiles.
  const char* unit;      // the unit code the record stores the value in; null for a plain number
  // A reader tests this pointer and the unit's for null before using them as strings;
  // kPipeFrictionFactor leaves both null.
  const char* quantity;  // the unit quantity the shown value converts by; null when shown as stored
  int decimals;          // a table cell's decimals
  // A plain function pointer, so the lambda must capture nothing and must return exactly double:
  // one that returned a float or an optional would not convert to it. The number comes back in the
  // stored unit, before conversion.
  double (*value)(const Record&);
  const char* inspectorCaption = nullptr;  // the inspector's caption, marked for "LiveUiText"
  int inspectorDecimals = -1;              // a result row's decimals when they differ from `decimals`

  // A value of 0 counts as set and would show whole numbers; a negative one, such as the default
  // -1, falls back to the table's decimals. kPumpEfficiency holds 3 and 2, so 71.4286 reads 71.429
  // in a table and 71.43 in the inspector, while kPumpPower holds 3 and -1 and shows three
  // decimals in both.
  int shownDecimals() const { return inspectorDecimals >= 0 ? inspectorDecimals : decimals; }
};

using model::HydraulicLinkPipe;
using model::HydraulicLinkPump;
using model::HydraulicLinkValve;
using model::HydraulicNodeTank;
using JunctionResult = simulation::HydraulicSimulationResultNodeJunction;
using ReservoirResult = simulation::HydraulicSimulationResultNodeReservoir;
using TankResult = simulation::HydraulicSimulationResultNodeTank;
using PipeResult = simulation::HydraulicSimulationResultLinkPipe;
using PumpResult = simulation::HydraulicSimulationResultLinkPump;
using ValveResult = simulation::HydraulicSimulationResultLinkValve;
using PumpEnergy = simulation::HydraulicSimulationResultLinkPumpEnergyUsage;

// ---- inputs ----

inline constexpr NumberField<HydraulicLinkPipe> kPipeDiameter{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Diameter"),
    "mm",
    "link_diameter",
    3,
    [](const HydraulicLinkPipe& pipe) { return pipe.diameter_mm; },
    QT_TRANSLATE_NOOP("LiveUiText", "Diameter")};
// Ignores a measured length even where the pipe has one. With 100 m calculated and 120 m measured,
// this field gives 100 and kPipeEffectiveLength gives 120; with no measured length both give 100.
inline constexpr NumberField<HydraulicLinkPipe> kPipeCalculatedLength{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Length Calculated"),
    "m",
    "length",
    3,
    [](const HydraulicLinkPipe& pipe) { return pipe.length_calculated_m; },
    QT_TRANSLATE_NOOP("LiveUiText", "Calculated Length")};
// The length a run uses: the measured one where the pipe has it.
inline constexpr NumberField<HydraulicLinkPipe> kPipeEffectiveLength{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Length Effective"),
    "m",
    "length",
    3,
    [](const HydraulicLinkPipe& pipe) { return pipe.length_measured_m.value_or(pipe.length_calculated_m); },
    QT_TRANSLATE_NOOP("LiveUiText", "Measured Length")};
// Small heights in millimetres need the six decimals: 0.00152 mm shows as 0.001520, where three
// decimals would round it to 0.002. The inspector's caption contains an HTML line break, so it has
// to be shown as rich text.
inline constexpr NumberField<HydraulicLinkPipe> kPipeRoughnessDw{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Roughness DW"),
    "mm",
    "darcy_weisbach_roughness_height",
    6,
    [](const HydraulicLinkPipe& pipe) { return pipe.roughness_darcy_weisbach_mm; },
    QT_TRANSLATE_NOOP("LiveUiText", "Roughness<br>Darcy-Weisbach")};

// The power set on the pump as an input. The power a step computed is kPumpPower, which reads the
// result record and has the same inspector caption, so code must tell the two apart by the
// constant and not by the text.
inline constexpr NumberField<HydraulicLinkPump> kPumpConstantPower{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Power Constant"),
    "kW",
    "power",
    3,
    [](const HydraulicLinkPump& pump) { return pump.constant_power_kw; },
    QT_TRANSLATE_NOOP("LiveUiText", "Power")};

// Repeats the texts, unit and decimals of kPipeDiameter because the getter's type is bound to one
// record type. A change to how link diameters are shown has to be made in both.
inline constexpr NumberField<HydraulicLinkValve> kValveDiameter{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Diameter"),
    "mm",
    "link_diameter",
    3,
    [](const HydraulicLinkValve& valve) { return valve.diameter_mm; },
    QT_TRANSLATE_NOOP("LiveUiText", "Diameter")};

// The initial, minimum and maximum levels each convert by a quantity of their own, and the
// computed kTankWaterLevel by a fourth, "water_level". All four are stored in metres, yet editing
// one key affects that one field alone.
inline constexpr NumberField<HydraulicNodeTank> kTankInitialLevel{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Level Initial"),
    "m",
    "tank_initial_level",
    3,
    [](const HydraulicNodeTank& tank) { return tank.water_level_initial_m; },
    QT_TRANSLATE_NOOP("LiveUiText", "Initial Level")};
inline constexpr NumberField<HydraulicNodeTank> kTankMinimumLevel{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Level Minimum"),
    "m",
    "tank_minimum_level",
    3,
    [](const HydraulicNodeTank& tank) { return tank.water_level_minimum_m; },
    QT_TRANSLATE_NOOP("LiveUiText", "Minimum Level")};
inline constexpr NumberField<HydraulicNodeTank> kTankMaximumLevel{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Level Maximum"),
    "m",
    "tank_maximum_level",
    3,
    [](const HydraulicNodeTank& tank) { return tank.water_level_maximum_m; },
    QT_TRANSLATE_NOOP("LiveUiText", "Maximum Level")};
// Stored in metres, unlike the millimetres of pipes and valves, and converted by its own quantity.
// A 12 m tank gives 12 here while a 300 mm pipe gives 300 in kPipeDiameter, so copying the unit
// code from one to the other would be wrong by a factor of 1000.
inline constexpr NumberField<HydraulicNodeTank> kTankDiameter{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Diameter"),
    "m",
    "tank_diameter",
    3,
    [](const HydraulicNodeTank& tank) { return tank.diameter_m; },
    QT_TRANSLATE_NOOP("LiveUiText", "Diameter")};
// Reads the area the record holds; it is not worked out from kTankDiameter here, so a changed
// diameter does not show in this field until the record's area changes too.
inline constexpr NumberField<HydraulicNodeTank> kTankArea{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Area Cross-Section"),
    "m2",
    "area",
    3,
    [](const HydraulicNodeTank& tank) { return tank.cross_section_area_m2; },
    QT_TRANSLATE_NOOP("LiveUiText", "Cross-Section Area")};
inline constexpr NumberField<HydraulicNodeTank> kTankMinimumVolume{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Volume Minimum"),
    "m3",
    "tank_minimum_volume",
    3,
    [](const HydraulicNodeTank& tank) { return tank.minimum_volume_m3; },
    QT_TRANSLATE_NOOP("LiveUiText", "Minimum Volume")};
// Converts by the general "volume" quantity, which kTankVolume and kTankMixingZoneVolume use as
// well, while kTankMinimumVolume has a key of its own.
inline constexpr NumberField<HydraulicNodeTank> kTankMaximumVolume{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Volume Maximum"),
    "m3",
    "volume",
    3,
    [](const HydraulicNodeTank& tank) { return tank.volume_at_maximum_level_m3; },
    QT_TRANSLATE_NOOP("LiveUiText", "Maximum Volume")};

// The elevation inputs of the node kinds: the terrain, the offset above it and the elevation the
// model's rule resolves (a reservoir's is its head).
template <class Node>
inline constexpr NumberField<Node> kNodeTerrainElevation{
    // The getter's body is checked against a node type when the template is used with it. A type
    // without a double member of this name therefore fails to compile at the place of use, not
    // here; the same holds for the other templates below.
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Elevation Terrain"),
    "m",
    "elevation",
    3,
    [](const Node& node) { return node.terrain_elevation_m; },
    QT_TRANSLATE_NOOP("LiveUiText", "Terrain Elevation")};
// An offset is a difference in height, so it converts by "vertical_offset" and not by "elevation".
// A negative offset passes through unchanged.
inline constexpr NumberField<model::HydraulicNodeJunction> kJunctionElevationOffset{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Elevation Offset"),
    "m",
    "vertical_offset",
    3,
    [](const model::HydraulicNodeJunction& node) { return node.elevation_offset_m; },
    QT_TRANSLATE_NOOP("LiveUiText", "Elevation Offset")};
// Worked out by the model's function on each call and not read from a field, so it reflects the
// node as it is at that moment.
inline constexpr NumberField<model::HydraulicNodeJunction> kJunctionElevationResolved{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Elevation Resolved"),
    "m",
    "elevation",
    3,
    [](const model::HydraulicNodeJunction& node) { return model::effectiveElevationM(node); },
    QT_TRANSLATE_NOOP("LiveUiText", "Total Elevation")};
inline constexpr NumberField<model::HydraulicNodeReservoir> kReservoirHeadOffset{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Head Offset"),
    "m",
    "vertical_offset",
    3,
    [](const model::HydraulicNodeReservoir& node) { return node.hydraulic_head_offset_m; },
    QT_TRANSLATE_NOOP("LiveUiText", "Head Offset")};
// Makes the same call as the junction's resolved elevation, but the number is a head here and
// therefore converts by "hydraulic_head".
inline constexpr NumberField<model::HydraulicNodeReservoir> kReservoirHeadResolved{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Head Resolved"),
    "m",
    "hydraulic_head",
    3,
    [](const model::HydraulicNodeReservoir& node) { return model::effectiveElevationM(node); },
    QT_TRANSLATE_NOOP("LiveUiText", "Total Head")};
inline constexpr NumberField<HydraulicNodeTank> kTankBottomOffset{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Bottom Offset"),
    "m",
    "vertical_offset",
    3,
    [](const HydraulicNodeTank& node) { return node.bottom_offset_m; },
    QT_TRANSLATE_NOOP("LiveUiText", "Bottom Offset")};
// The resolved height of the tank's bottom. The water levels are separate numbers and are not
// added to it.
inline constexpr NumberField<HydraulicNodeTank> kTankBottomResolved{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Elevation Bottom Resolved"),
    "m",
    "elevation",
    3,
    [](const HydraulicNodeTank& node) { return model::effectiveElevationM(node); },
    QT_TRANSLATE_NOOP("LiveUiText", "Bottom Elevation")};

// The water-quality inputs every node kind holds.
template <class Node>
inline constexpr NumberField<Node> kNodeInitialChemical{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Initial Chemical"),
    "mg/L",
    "chemical_mass_concentration",
    6,
    [](const Node& node) { return node.initial_chemical_concentration_mg_per_l; },
    QT_TRANSLATE_NOOP("LiveUiText", "Initial Chemical Concentration")};
template <class Node>
inline constexpr NumberField<Node> kNodeInitialWaterAge{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Initial Water Age"),
    "h",
    "water_age",
    6,
    [](const Node& node) { return node.initial_water_age_h; },
    QT_TRANSLATE_NOOP("LiveUiText", "Initial Water Age")};
template <class Node>
inline constexpr NumberField<Node> kNodeSourceConcentration{
    // Reaches into the nested quality source with plain member access, so the node type must hold
    // the source directly; an optional source would not compile here.
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Quality Source Concentration"),
    "mg/L",
    "chemical_mass_concentration",
    6,
    [](const Node& node) { return node.quality_source.chemical_concentration_mg_per_l; },
    QT_TRANSLATE_NOOP("LiveUiText", "Source<br>Concentration")};
template <class Node>
inline constexpr NumberField<Node> kNodeSourceMassFlow{
    // Returned as stored, whatever the concentration beside it holds. It is a mass per time, so it
    // needs a quantity and unit of its own and cannot share those of the concentration.
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Quality Source Mass Flow"),
    "mg/min",
    "chemical_mass_flow_rate",
    6,
    [](const Node& node) { return node.quality_source.chemical_mass_flow_mg_per_min; },
    QT_TRANSLATE_NOOP("LiveUiText", "Source<br>Mass Flow")};

// ---- results of a step ----

// The head and pressure every node kind shows.
template <class Result>
inline constexpr NumberField<Result> kNodeHead{QT_TRANSLATE_NOOP("HydraulicTableColumns", "Head"),
                                               "m",
                                               "hydraulic_head",
                                               3,
                                               [](const Result& result) { return result.head_m; },
                                               QT_TRANSLATE_NOOP("LiveUiText", "Head")};
// Stored as metres of head and converted by "pressure_head". That conversion takes a specific
// gravity, as EmitterCoefficientUnits::flowAndHeadScale shows, so the displayed number can depend
// on the liquid as well as on the unit. kNodeHead is also in metres but converts by
// "hydraulic_head", so the two keys must not be swapped.
template <class Result>
inline constexpr NumberField<Result> kNodePressure{QT_TRANSLATE_NOOP("HydraulicTableColumns", "Pressure"),
                                                   "m",
                                                   "pressure_head",
                                                   3,
                                                   [](const Result& result) { return result.pressure_m; },
                                                   QT_TRANSLATE_NOOP("LiveUiText", "Pressure")};
template <class Result>
inline constexpr NumberField<Result> kNodeNetDemand{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Demand Net"),
    "m3/h",
    "volumetric_flow_rate",
    3,
    [](const Result& result) { return result.net_demand_m3_per_h; },
    QT_TRANSLATE_NOOP("LiveUiText", "Net Demand")};

// This field and the five junction flows after it are read as the result holds them; none is
// computed from the others here.
inline constexpr NumberField<JunctionResult> kJunctionRequestedDemand{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Demand Requested"),
    "m3/h",
    "volumetric_flow_rate",
    3,
    [](const JunctionResult& result) { return result.requested_demand_m3_per_h; },
    QT_TRANSLATE_NOOP("LiveUiText", "Requested Demand")};
inline constexpr NumberField<JunctionResult> kJunctionDeliveredDemand{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Demand Delivered"),
    "m3/h",
    "volumetric_flow_rate",
    3,
    [](const JunctionResult& result) { return result.delivered_demand_m3_per_h; },
    QT_TRANSLATE_NOOP("LiveUiText", "Delivered Demand")};
// Read and not subtracted, so rounded cells may disagree in the last digit: 10.0004 requested and
// 7.0006 delivered show as 10.000 and 7.001, while a deficit of 2.9998 shows as 3.000 and not
// 2.999.
inline constexpr NumberField<JunctionResult> kJunctionDemandDeficit{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Demand Deficit"),
    "m3/h",
    "volumetric_flow_rate",
    3,
    [](const JunctionResult& result) { return result.demand_deficit_m3_per_h; },
    QT_TRANSLATE_NOOP("LiveUiText", "Demand Deficit")};
inline constexpr NumberField<JunctionResult> kJunctionTotalDemand{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Demand Total"),
    "m3/h",
    "volumetric_flow_rate",
    3,
    [](const JunctionResult& result) { return result.total_demand_m3_per_h; },
    QT_TRANSLATE_NOOP("LiveUiText", "Total Demand")};
inline constexpr NumberField<JunctionResult> kJunctionEmitterFlow{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Flow Emitter"),
    "m3/h",
    "volumetric_flow_rate",
    3,
    [](const JunctionResult& result) { return result.emitter_flow_m3_per_h; },
    QT_TRANSLATE_NOOP("LiveUiText", "Emitter Flow")};
// Has the same texts as kPipeLeakageFlow but reads a junction's result; the record type tells them
// apart.
inline constexpr NumberField<JunctionResult> kJunctionLeakageFlow{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Flow Leakage"),
    "m3/h",
    "volumetric_flow_rate",
    3,
    [](const JunctionResult& result) { return result.leakage_flow_m3_per_h; },
    QT_TRANSLATE_NOOP("LiveUiText", "Leakage Flow")};

inline constexpr NumberField<TankResult> kTankWaterLevel{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Level Water"),
    "m",
    "water_level",
    3,
    [](const TankResult& result) { return result.water_level_m; },
    QT_TRANSLATE_NOOP("LiveUiText", "Water Level")};
inline constexpr NumberField<TankResult> kTankVolume{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Volume"),
    "m3",
    "volume",
    3,
    [](const TankResult& result) { return result.volume_m3; },
    QT_TRANSLATE_NOOP("LiveUiText", "Volume")};
inline constexpr NumberField<TankResult> kTankMixingZoneVolume{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Volume Mixing-Zone"),
    "m3",
    "volume",
    3,
    [](const TankResult& result) { return result.mixing_zone_volume_m3; },
    QT_TRANSLATE_NOOP("LiveUiText", "Mixing-Zone Volume")};

// The flow and velocity every link kind shows.
template <class Result>
inline constexpr NumberField<Result> kLinkFlow{QT_TRANSLATE_NOOP("HydraulicTableColumns", "Flow"),
                                               "m3/h",
                                               "volumetric_flow_rate",
                                               3,
                                               [](const Result& result) { return result.flow_m3_per_h; },
                                               QT_TRANSLATE_NOOP("LiveUiText", "Flow")};
template <class Result>
inline constexpr NumberField<Result> kLinkVelocity{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Velocity"),
    "m/s",
    "velocity",
    3,
    [](const Result& result) { return result.velocity_m_per_s; },
    QT_TRANSLATE_NOOP("LiveUiText", "Velocity")};
// For result types with a head_loss_m member. The head a pump adds is described by kPumpHeadGain,
// with another member and another quantity.
template <class Result>
inline constexpr NumberField<Result> kLinkHeadLoss{QT_TRANSLATE_NOOP("HydraulicTableColumns", "Head Loss"),
                                                   "m",
                                                   "head_loss",
                                                   3,
                                                   [](const Result& result) { return result.head_loss_m; },
                                                   QT_TRANSLATE_NOOP("LiveUiText", "Head Loss")};

inline constexpr NumberField<PipeResult> kPipeLeakageFlow{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Flow Leakage"),
    "m3/h",
    "volumetric_flow_rate",
    3,
    [](const PipeResult& result) { return result.leakage_flow_m3_per_h; },
    QT_TRANSLATE_NOOP("LiveUiText", "Leakage Flow")};
// A loss per kilometre of pipe, not the total of kLinkHeadLoss: 2 m lost over 500 m is 4 m/km. The
// getter returns the stored gradient and does not divide by a length.
inline constexpr NumberField<PipeResult> kPipeUnitHeadLoss{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Head Loss Unit"),
    "m/km",
    "head_loss_gradient",
    3,
    [](const PipeResult& result) { return result.unit_head_loss_m_per_km; },
    QT_TRANSLATE_NOOP("LiveUiText", "Unit Head Loss")};
// A plain ratio with neither unit nor quantity, so it is shown as stored. Six decimals keep small
// factors apart: 0.01852 and 0.01873 would both round to 0.019 with three.
inline constexpr NumberField<PipeResult> kPipeFrictionFactor{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Friction Factor"),
    nullptr,
    nullptr,
    6,
    [](const PipeResult& result) { return result.friction_factor; },
    QT_TRANSLATE_NOOP("LiveUiText", "Friction Factor")};

inline constexpr NumberField<PumpResult> kPumpHeadGain{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Head Gain"),
    "m",
    "head_gain",
    3,
    [](const PumpResult& result) { return result.head_gain_m; },
    QT_TRANSLATE_NOOP("LiveUiText", "Head Gain")};
// The last initializer sets the inspector's decimals to 2 while table cells keep 3. Being
// positional, it can be given only after the caption.
inline constexpr NumberField<PumpResult> kPumpEfficiency{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Efficiency"),
    "%",
    "efficiency",
    3,
    [](const PumpResult& result) { return result.efficiency_percent; },
    QT_TRANSLATE_NOOP("LiveUiText", "Efficiency"),
    2};
inline constexpr NumberField<PumpResult> kPumpPower{QT_TRANSLATE_NOOP("HydraulicTableColumns", "Power"),
                                                    "kW",
                                                    "power",
                                                    3,
                                                    [](const PumpResult& result) { return result.power_kw; },
                                                    QT_TRANSLATE_NOOP("LiveUiText", "Power")};

// The run's energy totals of a pump.
inline constexpr NumberField<PumpEnergy> kPumpTimeOnline{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Time Online"),
    "%",
    "operating_time_percentage",
    2,
    [](const PumpEnergy& usage) { return usage.time_online_percent; },
    QT_TRANSLATE_NOOP("LiveUiText", "Time Online")};
// Two decimals apply to both the table and the inspector, so no separate inspector value is needed
// as in kPumpEfficiency. This one reads the energy usage record of the run, not the result of a
// step.
inline constexpr NumberField<PumpEnergy> kPumpAverageEfficiency{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Efficiency Average"),
    "%",
    "efficiency",
    2,
    [](const PumpEnergy& usage) { return usage.average_efficiency_percent; },
    QT_TRANSLATE_NOOP("LiveUiText", "Average Efficiency")};
inline constexpr NumberField<PumpEnergy> kPumpAveragePower{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Power Average"),
    "kW",
    "power",
    3,
    [](const PumpEnergy& usage) { return usage.average_power_kw; },
    QT_TRANSLATE_NOOP("LiveUiText", "Average Power")};
// Shares unit, quantity and decimals with kPumpAveragePower and the step's kPumpPower, so the
// three figures can be compared directly.
inline constexpr NumberField<PumpEnergy> kPumpPeakPower{
    QT_TRANSLATE_NOOP("HydraulicTableColumns", "Power Peak"),
    "kW",
    "power",
    3,
    [](const PumpEnergy& usage) { return usage.peak_power_kw; },
    QT_TRANSLATE_NOOP("LiveUiText", "Peak Power")};

}  // namespace velto::app::entity_fields
