#pragma once

// Pump energy and flow balance of a hydraulic run: every stored step is weighed by the time to
// the next step and summed; after the last step the sums become the run summary of the last
// stored result (pump energy usage, energy costs, time-averaged flow balance).

#include <velto/model/network_hydraulic.h>
#include <velto/simulation/hydraulic_simulation_result.h>

#include <QList>

namespace velto::simulation {

// Each flow sum is flow (m3/h) times step weight.
struct FlowBalanceAccumulator {
  double weight = 0.0;
  double inflow = 0.0;
  double outflow = 0.0;
  double consumer_demand = 0.0;
  double demand_deficit = 0.0;
  double emitter_flow = 0.0;
  double leakage_flow = 0.0;
  double storage_change = 0.0;
};

// One per network pump, in the network's pump order.
struct PumpEnergyAccumulator {
  double hours_online = 0.0;
  double efficiency_hours = 0.0;
  double intensity_hours = 0.0;
  double energy_kw_h = 0.0;
  double peak_power_kw = 0.0;
  double cost = 0.0;
};

struct SystemEnergyAccumulator {
  double peak_power_kw = 0.0;  // highest total power of the running pumps over the accounted steps
};

// Adds one step with weight w (seconds, or 1 for a steady-state run).
void accumulateFlowBalance(const HydraulicSimulationResult& step, double weight,
                           FlowBalanceAccumulator& flow);

// Adds one step of `hours` length; pump record i of the step belongs to accumulator i.
void accumulatePumpEnergy(const velto::model::NetworkHydraulic& network,
                          const HydraulicSimulationResult& step, double hours,
                          QList<PumpEnergyAccumulator>& pumps, SystemEnergyAccumulator& system);

// Writes the pump energy usage, the energy costs and the flow balance into the last stored step.
void writeEpanetRunSummary(const velto::model::NetworkHydraulic& network, const FlowBalanceAccumulator& flow,
                           const QList<PumpEnergyAccumulator>& pumps, const SystemEnergyAccumulator& system,
                           HydraulicSimulationResult& last);

}  // namespace velto::simulation
