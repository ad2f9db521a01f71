// Which fields of each step record are stored as columns and which switches are packed in the
// one byte per entity. Every field of a record is in one or the other, or in its identity.
#include <velto/simulation/hydraulic_simulation_result_timeline.h>
#include <velto/simulation/water_quality_simulation_result_timeline.h>

namespace velto::simulation {
namespace {

using Junction = HydraulicSimulationResultNodeJunction;
using Reservoir = HydraulicSimulationResultNodeReservoir;
using Tank = HydraulicSimulationResultNodeTank;
using Pipe = HydraulicSimulationResultLinkPipe;
using Pump = HydraulicSimulationResultLinkPump;
using Valve = HydraulicSimulationResultLinkValve;

// The value of one switch at its place in the byte: bit(true, 3) is 8 and bit(false, 3) is 0, so
// several can be joined with |.
constexpr quint8 bit(bool on, int at) {
  return static_cast<quint8>(on ? 1U << at : 0U);
}
// Reads back what bit() wrote: for flags 5, places 0 and 2 are set and place 1 is not.
constexpr bool isSet(quint8 flags, int at) {
  return ((flags >> at) & 1U) != 0;
}

// Node kinds pack only their control membership.
template <typename Node>
quint8 packInControl(const Node& n) {
  return bit(n.in_control, 0);
}
// Must read the same place that packInControl writes; the two are handed over as a pair in the
// node layouts below.
template <typename Node>
void unpackInControl(quint8 f, Node& n) {
  n.in_control = isSet(f, 0);
}

constexpr ResultColumn<Junction> kJunction[] = {
    {&Junction::requested_demand_m3_per_h},
    {&Junction::delivered_demand_m3_per_h},
    {&Junction::demand_deficit_m3_per_h},
    {&Junction::total_demand_m3_per_h},
    {&Junction::emitter_flow_m3_per_h},
    {&Junction::leakage_flow_m3_per_h},
    {&Junction::head_m},
    {&Junction::pressure_m},
};
constexpr ResultColumn<Reservoir> kReservoir[] = {
    {&Reservoir::net_demand_m3_per_h}, {&Reservoir::head_m}, {&Reservoir::pressure_m}};
constexpr ResultColumn<Tank> kTank[] = {
    {&Tank::net_demand_m3_per_h}, {&Tank::head_m},    {&Tank::pressure_m},
    {&Tank::water_level_m},       {&Tank::volume_m3}, {&Tank::mixing_zone_volume_m3},
};
// The two columns marked true are exactly the fields that deriveHydraulicPipeLosses works out from
// head loss, flow, length and diameter. The roughness fields are optional, so they use the second
// member pointer, and packPipe keeps whether each one has a value.
constexpr ResultColumn<Pipe> kPipe[] = {
    {&Pipe::flow_m3_per_h},
    {&Pipe::leakage_flow_m3_per_h},
    {&Pipe::velocity_m_per_s},
    {&Pipe::head_loss_m},
    {&Pipe::unit_head_loss_m_per_km, nullptr, true},
    {&Pipe::friction_factor, nullptr, true},
    {nullptr, &Pipe::roughness_hazen_williams},
    {nullptr, &Pipe::roughness_darcy_weisbach_mm},
    {nullptr, &Pipe::roughness_chezy_manning},
};
constexpr ResultColumn<Pump> kPump[] = {
    {&Pump::flow_m3_per_h}, {&Pump::velocity_m_per_s},   {&Pump::head_gain_m},
    {&Pump::speed},         {&Pump::efficiency_percent}, {&Pump::power_kw},
};
// The valve type and the open, active and control switches are not columns; packValve holds them.
constexpr ResultColumn<Valve> kValve[] = {
    {&Valve::flow_m3_per_h},
    {&Valve::velocity_m_per_s},
    {&Valve::head_loss_m},
    {&Valve::setting_pressure_head_m},
    {&Valve::setting_flow_m3_per_h},
    {&Valve::setting_loss_coefficient},
    {&Valve::setting_position_percent},
};

// A pipe's constants: its length in metres and its diameter in millimetres.
void derivePipe(const double* constants, Pipe& p) {
  // The order of the constants is fixed here: index 0 is the length and index 1 the diameter. The
  // count of 2 in the pipe layout has to match.
  deriveHydraulicPipeLosses(constants[0], constants[1], p);
}

// Places 2 to 4 record which roughness values are present, so that a missing roughness is told
// apart from one of 0.0. An open pipe outside any control that has only a Hazen-Williams roughness
// packs to 1 + 4 = 5.
quint8 packPipe(const Pipe& p) {
  return bit(p.open, 0) | bit(p.in_control, 1) | bit(p.roughness_hazen_williams.has_value(), 2) |
         bit(p.roughness_darcy_weisbach_mm.has_value(), 3) | bit(p.roughness_chezy_manning.has_value(), 4);
}
// The mirror of packPipe: 5 gives an open pipe, not in a control, with only the Hazen-Williams
// roughness engaged. A place changed in one of the two functions must change in the other.
void unpackPipe(quint8 f, Pipe& p) {
  p.open = isSet(f, 0);
  p.in_control = isSet(f, 1);
  // Engaged here; the stored columns then give the values (an absent column is all zero).
  p.roughness_hazen_williams = isSet(f, 2) ? std::optional<double>(0.0) : std::nullopt;
  p.roughness_darcy_weisbach_mm = isSet(f, 3) ? std::optional<double>(0.0) : std::nullopt;
  p.roughness_chezy_manning = isSet(f, 4) ? std::optional<double>(0.0) : std::nullopt;
}

// The operating state takes two bits (four values).
quint8 packPump(const Pump& p) {
  // The mask keeps the state inside places 2 and 3. An open pump outside any control with state 3
  // packs to 1 + 12 = 13; a state of 4 would be cut to 0, so a fifth state needs a wider mask here
  // and in unpackPump.
  return static_cast<quint8>(bit(p.open, 0) | bit(p.in_control, 1) |
                             ((static_cast<unsigned>(p.operating_state) & 3U) << 2));
}
void unpackPump(quint8 f, Pump& p) {
  p.open = isSet(f, 0);
  p.in_control = isSet(f, 1);
  // Shifting first brings the state down to the lowest two bits: 13 >> 2 is 3.
  p.operating_state = static_cast<HydraulicPumpOperatingState>((f >> 2) & 3U);
}

// The valve type takes three bits (seven types).
quint8 packValve(const Valve& v) {
  // Three switches come first, so the type starts at place 3. An open, active valve of type 5
  // outside any control packs to 1 + 2 + 40 = 43. Types 0 to 7 fit; 8 would read back as 0.
  return static_cast<quint8>(bit(v.open, 0) | bit(v.active, 1) | bit(v.in_control, 2) |
                             ((static_cast<unsigned>(v.valve_type) & 7U) << 3));
}
void unpackValve(quint8 f, Valve& v) {
  v.open = isSet(f, 0);
  v.active = isSet(f, 1);
  v.in_control = isSet(f, 2);
  // The shift and mask repeat those of packValve: 43 >> 3 is 5.
  v.valve_type = static_cast<velto::model::HydraulicLinkValveType>((f >> 3) & 7U);
}

// The columns of all analysis types are listed, since one layout serves every analysis; those that
// an analysis leaves at 0 carry no values.
constexpr ResultColumn<WaterQualitySimulationResultNode> kQualityNode[] = {
    {&WaterQualitySimulationResultNode::chemical_concentration_mg_per_l},
    {&WaterQualitySimulationResultNode::water_age_h},
    {&WaterQualitySimulationResultNode::source_trace_percent},
    {&WaterQualitySimulationResultNode::source_mass_flow_mg_per_min},
};
// Links have no source mass flow, so their table is one column shorter than that of the nodes.
constexpr ResultColumn<WaterQualitySimulationResultLink> kQualityLink[] = {
    {&WaterQualitySimulationResultLink::chemical_concentration_mg_per_l},
    {&WaterQualitySimulationResultLink::water_age_h},
    {&WaterQualitySimulationResultLink::source_trace_percent},
};

}  // namespace

using HydraulicLayout = ResultStepLayout<HydraulicSimulationResult>;
using QualityLayout = ResultStepLayout<WaterQualitySimulationResult>;

// The layout is a function-local static: it is built on the first call, safely even when threads
// race for it, and the returned reference stays valid until the program ends. The other layout
// functions work the same way.
const ResultKindLayout<Junction>& HydraulicLayout::junction() {
  static const ResultKindLayout<Junction> layout{kJunction, &packInControl<Junction>,
                                                 &unpackInControl<Junction>};
  return layout;
}
const ResultKindLayout<Reservoir>& HydraulicLayout::reservoir() {
  static const ResultKindLayout<Reservoir> layout{kReservoir, &packInControl<Reservoir>,
                                                  &unpackInControl<Reservoir>};
  return layout;
}
const ResultKindLayout<Tank>& HydraulicLayout::tank() {
  static const ResultKindLayout<Tank> layout{kTank, &packInControl<Tank>, &unpackInControl<Tank>};
  return layout;
}
const ResultKindLayout<Pipe>& HydraulicLayout::pipe() {
  // Pipes are the one kind with derived columns, so only this layout passes a derive function and
  // its number of constants.
  static const ResultKindLayout<Pipe> layout{kPipe, &packPipe, &unpackPipe, &derivePipe, 2};
  return layout;
}
const ResultKindLayout<Pump>& HydraulicLayout::pump() {
  static const ResultKindLayout<Pump> layout{kPump, &packPump, &unpackPump};
  return layout;
}
const ResultKindLayout<Valve>& HydraulicLayout::valve() {
  static const ResultKindLayout<Valve> layout{kValve, &packValve, &unpackValve};
  return layout;
}
const ResultKindLayout<WaterQualitySimulationResultNode>& QualityLayout::node() {
  // Quality records have no switches beside their identity and columns, so there is nothing to
  // pack or unpack.
  static const ResultKindLayout<WaterQualitySimulationResultNode> layout{kQualityNode, nullptr, nullptr};
  return layout;
}
const ResultKindLayout<WaterQualitySimulationResultLink>& QualityLayout::link() {
  static const ResultKindLayout<WaterQualitySimulationResultLink> layout{kQualityLink, nullptr, nullptr};
  return layout;
}

}  // namespace velto::simulation
