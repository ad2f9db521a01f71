#pragma once

// The state of the network after one hydraulic time step: one value record per junction,
// reservoir, tank, pipe, pump and valve (network order), the solver statistics, the next event,
// and on the last step of a run only, the run's energy and flow balance summary. Values are in
// the model's units: m3/h, m, m3, m/s, kW.

#include <velto/model/hydraulic_entity_records.h>
#include <velto/simulation/hydraulic_simulation_status.h>

#include <QList>
#include <QString>
#include <QUuid>
#include <QtGlobal>

#include <optional>

namespace velto::simulation {

// The toolkit's own time-step event codes.
enum class HydraulicTimestepEventType : qint32 {
  ReportStep = 0,
  HydraulicStep = 1,
  QualityStep = 2,
  TankEvent = 3,
  ControlEvent = 4,
};

enum class HydraulicPumpOperatingState : qint32 {
  CannotDeliverHead = 0,
  Closed = 1,
  Open = 2,
  CannotDeliverFlow = 3,
};

struct HydraulicSimulationResultNodeJunction {
  QString id;
  QUuid uuid;
  double requested_demand_m3_per_h = 0.0;  // before pressure-driven reduction
  double delivered_demand_m3_per_h = 0.0;
  double demand_deficit_m3_per_h = 0.0;
  double total_demand_m3_per_h = 0.0;  // delivered demand, emitter flow and assigned leakage
  double emitter_flow_m3_per_h = 0.0;
  double leakage_flow_m3_per_h = 0.0;
  double head_m = 0.0;
  double pressure_m = 0.0;
  bool in_control = false;
};

struct HydraulicSimulationResultNodeReservoir {
  QString id;
  QUuid uuid;
  double net_demand_m3_per_h = 0.0;  // negative while the reservoir supplies the network
  double head_m = 0.0;
  double pressure_m = 0.0;
  bool in_control = false;
};

struct HydraulicSimulationResultNodeTank {
  QString id;
  QUuid uuid;
  double net_demand_m3_per_h = 0.0;  // positive while the tank fills
  double head_m = 0.0;
  double pressure_m = 0.0;
  double water_level_m = 0.0;
  double volume_m3 = 0.0;
  double mixing_zone_volume_m3 = 0.0;
  bool in_control = false;
};

struct HydraulicSimulationResultLinkPipe {
  QString id;
  QUuid uuid;
  double flow_m3_per_h = 0.0;
  double leakage_flow_m3_per_h = 0.0;
  double velocity_m_per_s = 0.0;
  double head_loss_m = 0.0;
  double unit_head_loss_m_per_km = 0.0;
  double friction_factor = 0.0;
  bool open = true;
  // At most one is set: the one of the network's headloss formula.
  std::optional<double> roughness_hazen_williams;
  std::optional<double> roughness_darcy_weisbach_mm;
  std::optional<double> roughness_chezy_manning;
  bool in_control = false;
};

// The unit head loss and the Darcy friction factor of `pipe` from its head loss and flow, for a
// pipe of `length_m` and `diameter_mm`; left as they are for a pipe of no length. One definition
// for the reader and the compact timelines, which recompute them instead of keeping them.
void deriveHydraulicPipeLosses(double length_m, double diameter_mm, HydraulicSimulationResultLinkPipe& pipe);

struct HydraulicSimulationResultLinkPump {
  QString id;
  QUuid uuid;
  double flow_m3_per_h = 0.0;
  double velocity_m_per_s = 0.0;
  double head_gain_m = 0.0;
  bool open = true;
  HydraulicPumpOperatingState operating_state = HydraulicPumpOperatingState::Closed;
  double speed = 0.0;  // relative speed
  double efficiency_percent = 0.0;
  double power_kw = 0.0;
  bool in_control = false;
};

struct HydraulicSimulationResultLinkValve {
  QString id;
  QUuid uuid;
  velto::model::HydraulicLinkValveType valve_type = velto::model::HydraulicLinkValveType::PRV;
  double flow_m3_per_h = 0.0;
  double velocity_m_per_s = 0.0;
  double head_loss_m = 0.0;
  bool open = true;
  bool active = false;  // true while the valve regulates
  double setting_pressure_head_m = 0.0;
  double setting_flow_m3_per_h = 0.0;
  double setting_loss_coefficient = 0.0;
  double setting_position_percent = 0.0;
  bool in_control = false;
};

// One pump's energy summary over the whole run.
struct HydraulicSimulationResultLinkPumpEnergyUsage {
  QString id;
  QUuid uuid;
  QString currency_iso4217;
  double time_online_percent = 0.0;
  double average_efficiency_percent = 0.0;
  double average_energy_intensity_kw_h_per_m3 = 0.0;
  double average_power_kw = 0.0;
  double peak_power_kw = 0.0;
  double cost_per_day = 0.0;
};

struct HydraulicSimulationResult {
  qint64 time_s = 0;  // seconds since the start of the simulation
  HydraulicSimulationStatus status;
  QList<HydraulicSimulationResultNodeJunction> junctions;
  QList<HydraulicSimulationResultNodeReservoir> reservoirs;
  QList<HydraulicSimulationResultNodeTank> tanks;
  QList<HydraulicSimulationResultLinkPipe> pipes;
  QList<HydraulicSimulationResultLinkPump> pumps;
  QList<HydraulicSimulationResultLinkValve> valves;
  // The run summary, written on the last stored step only.
  QList<HydraulicSimulationResultLinkPumpEnergyUsage> pump_energy_usage;
  double flow_balance_total_inflow_m3_per_h = 0.0;
  double flow_balance_total_outflow_m3_per_h = 0.0;
  double flow_balance_consumer_demand_m3_per_h = 0.0;
  double flow_balance_demand_deficit_m3_per_h = 0.0;
  double flow_balance_emitter_flow_m3_per_h = 0.0;
  double flow_balance_leakage_flow_m3_per_h = 0.0;
  double flow_balance_storage_change_m3_per_h = 0.0;
  double flow_balance_ratio = 0.0;  // outflow to inflow
  QString currency_iso4217;         // every stored step
  double energy_peak_power_kw = 0.0;
  double energy_pump_cost_per_day = 0.0;
  double energy_demand_charge = 0.0;
  double energy_total_cost = 0.0;
  // Solver statistics of this step.
  qint64 iteration_count = 0;
  double relative_error = 0.0;
  double maximum_head_error_m = 0.0;
  double maximum_flow_change_m3_per_h = 0.0;
  qint64 pressure_deficient_node_count = 0;
  double demand_reduction_percent = 0.0;
  double leakage_loss_percent = 0.0;
  // What ends this step, and when.
  HydraulicTimestepEventType next_event_type = HydraulicTimestepEventType::ReportStep;
  qint64 next_event_duration_s = 0;
  QString next_event_tank_id;
  QUuid next_event_tank_uuid;
  QString next_event_control_id;
  QUuid next_event_control_uuid;
};

}  // namespace velto::simulation
