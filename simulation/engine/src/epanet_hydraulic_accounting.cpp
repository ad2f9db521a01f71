/*
 * Sums flows, pump energy and cost over the steps of a run and turns the sums into averages and
 * totals. The two accumulate functions are called per step with that step's length, and
 * writeEpanetRunSummary divides by the total weight or the hours afterwards. Pumps are matched by
 * position, so the network, the step records and the accumulators must keep the same pump order.
 */
#include "epanet_hydraulic_accounting.h"

#include <algorithm>
#include <cmath>

namespace velto::simulation {
namespace {

using namespace velto::model;

// 1e-6 cubic feet per second in m3/h: the floor of a pump's flow in its energy intensity.
constexpr double kMinimumPumpFlowM3PerH = 0.0001019406477312;

// The price of one kWh for this pump at this step, with the factor of its price pattern.
double energyPrice(const NetworkHydraulic& network, const HydraulicLinkPump& pump, qint64 timeS) {
  const PumpEnergyOptions& energy = network.options_energy;
  double price = pump.energy_price_per_kw_h;
  // The global pattern is the default even for a pump with its own price. Global input replaces
  // the price, Pattern input replaces the pattern but keeps the pump's price.
  QUuid pattern = energy.global_energy_price_pattern_uuid;
  if (pump.energy_price_input_type == HydraulicLinkPumpEnergyPriceInputType::Global) {
    price = energy.global_energy_price_per_kw_h;
  } else if (pump.energy_price_input_type == HydraulicLinkPumpEnergyPriceInputType::Pattern) {
    pattern = pump.price_pattern_uuid;
  }
  // Also keeps the division below from dividing by zero.
  if (pattern.isNull() || network.timestep_pattern_s == 0) {
    return price;
  }
  for (const HydraulicPatternTime& candidate : network.patterns_time) {
    if (candidate.uuid == pattern && !candidate.multipliers.isEmpty()) {
      // Patterns repeat from their start. At 7200 s with a pattern start of 3600 s and a pattern
      // step of 3600 s the period is 3; with two multipliers, 3 % 2 = 1 picks the second one.
      const quint64 period =
          (static_cast<quint64>(timeS) + network.start_pattern_s) / network.timestep_pattern_s;
      return price * candidate.multipliers[static_cast<qsizetype>(
                         period % static_cast<quint64>(candidate.multipliers.size()))];
    }
  }
  // A pattern that is not found or has no multipliers leaves the price unchanged.
  return price;
}

}  // namespace

void accumulateFlowBalance(const HydraulicSimulationResult& step, double weight,
                           FlowBalanceAccumulator& flow) {
  // The unweighted flows of this step; the weight is applied once at the end.
  FlowBalanceAccumulator s;
  for (const auto& junction : step.junctions) {
    const double delivered = junction.delivered_demand_m3_per_h;
    // A negative delivery is water entering the network and counts as inflow, not as negative
    // demand. Junctions delivering 10 and -4 give an outflow and consumer demand of 10 and an
    // inflow of 4.
    if (delivered < 0.0) {
      s.inflow -= delivered;
    } else {
      s.consumer_demand += delivered;
      s.outflow += delivered;
    }
    s.outflow += junction.emitter_flow_m3_per_h + junction.leakage_flow_m3_per_h;
    s.emitter_flow += junction.emitter_flow_m3_per_h;
    s.leakage_flow += junction.leakage_flow_m3_per_h;
    s.demand_deficit += junction.demand_deficit_m3_per_h;
  }
  for (const auto& reservoir : step.reservoirs) {
    if (reservoir.net_demand_m3_per_h >= 0.0) {
      s.outflow += reservoir.net_demand_m3_per_h;
    } else {
      s.inflow -= reservoir.net_demand_m3_per_h;
    }
  }
  for (const auto& tank : step.tanks) {
    // Kept signed and out of inflow and outflow: positive while tanks fill, negative while they
    // drain.
    s.storage_change += tank.net_demand_m3_per_h;
  }
  flow.weight += weight;
  flow.inflow += s.inflow * weight;
  flow.outflow += s.outflow * weight;
  flow.consumer_demand += s.consumer_demand * weight;
  flow.demand_deficit += s.demand_deficit * weight;
  flow.emitter_flow += s.emitter_flow * weight;
  flow.leakage_flow += s.leakage_flow * weight;
  flow.storage_change += s.storage_change * weight;
}

void accumulatePumpEnergy(const NetworkHydraulic& network, const HydraulicSimulationResult& step,
                          double hours, QList<PumpEnergyAccumulator>& pumps,
                          SystemEnergyAccumulator& system) {
  double runningPower = 0.0;
  // The shortest of the three lists bounds the loop, so no index runs past an end.
  const qsizetype count = std::min({step.pumps.size(), pumps.size(), network.links_pumps.size()});
  for (qsizetype i = 0; i < count; ++i) {
    const HydraulicSimulationResultLinkPump& record = step.pumps[i];
    // An efficiency that is zero, negative or NaN marks a pump that is not running; it adds
    // neither hours nor power.
    if (!(record.efficiency_percent > 0.0)) {
      continue;
    }
    PumpEnergyAccumulator& acc = pumps[i];
    acc.hours_online += hours;
    acc.efficiency_hours += record.efficiency_percent * hours;
    acc.energy_kw_h += record.power_kw * hours;
    // kW per m3/h is kWh per m3, weighted by time. A pump at 5 kW and 50 m3/h for 2 h adds 0.2,
    // which the summary divides by 2 h to get 0.1. The flow floor avoids a division by zero.
    acc.intensity_hours +=
        record.power_kw / std::max(std::fabs(record.flow_m3_per_h), kMinimumPumpFlowM3PerH) * hours;
    acc.peak_power_kw = std::max(acc.peak_power_kw, record.power_kw);
    acc.cost += energyPrice(network, network.links_pumps[i], step.time_s) * record.power_kw * hours;
    runningPower += record.power_kw;
  }
  // Compares the pumps' power within one step, not their separate peaks: 5 kW in one step and 4 kW
  // from another pump in the next give 5, not 9.
  system.peak_power_kw = std::max(system.peak_power_kw, runningPower);
}

void writeEpanetRunSummary(const NetworkHydraulic& network, const FlowBalanceAccumulator& flow,
                           const QList<PumpEnergyAccumulator>& pumps, const SystemEnergyAccumulator& system,
                           HydraulicSimulationResult& last) {
  const double hours = static_cast<double>(network.duration_s) / 3600.0;
  const QString& currency = network.options_energy.currency_iso4217;
  for (qsizetype i = 0; i < network.links_pumps.size(); ++i) {
    const HydraulicLinkPump& pump = network.links_pumps[i];
    const PumpEnergyAccumulator acc = i < pumps.size() ? pumps[i] : PumpEnergyAccumulator{};
    HydraulicSimulationResultLinkPumpEnergyUsage usage;
    usage.id = pump.id;
    usage.uuid = pump.uuid;
    usage.currency_iso4217 = currency;
    // A cost of 30 over 48 hours is 15 per day. A run without duration is accounted as one hour,
    // so its cost is multiplied by 24.
    if (hours > 0.0) {
      usage.time_online_percent = acc.hours_online / hours * 100.0;
      usage.cost_per_day = acc.cost * 24.0 / hours;
    } else {
      usage.time_online_percent = acc.hours_online > 0.0 ? 100.0 : 0.0;
      usage.cost_per_day = acc.cost * 24.0;
    }
    // Averages are over running time; a pump that never ran keeps the defaults of the usage
    // record.
    if (acc.hours_online > 0.0) {
      usage.average_efficiency_percent = acc.efficiency_hours / acc.hours_online;
      usage.average_energy_intensity_kw_h_per_m3 = acc.intensity_hours / acc.hours_online;
      usage.average_power_kw = acc.energy_kw_h / acc.hours_online;
    }
    usage.peak_power_kw = acc.peak_power_kw;
    // Adds to the record's own total and list, so the summary must be written once to a record
    // that has none yet.
    last.energy_pump_cost_per_day += usage.cost_per_day;
    last.pump_energy_usage.append(usage);
  }
  last.currency_iso4217 = currency;
  last.energy_peak_power_kw = system.peak_power_kw;
  last.energy_demand_charge = network.options_energy.demand_charge_per_kw * last.energy_peak_power_kw;
  last.energy_total_cost = last.energy_pump_cost_per_day + last.energy_demand_charge;
  // No weighted step means no averages; the flow balance fields stay as they are.
  if (!(flow.weight > 0.0)) {
    return;
  }
  last.flow_balance_total_inflow_m3_per_h = flow.inflow / flow.weight;
  last.flow_balance_total_outflow_m3_per_h = flow.outflow / flow.weight;
  last.flow_balance_consumer_demand_m3_per_h = flow.consumer_demand / flow.weight;
  last.flow_balance_demand_deficit_m3_per_h = flow.demand_deficit / flow.weight;
  last.flow_balance_emitter_flow_m3_per_h = flow.emitter_flow / flow.weight;
  last.flow_balance_leakage_flow_m3_per_h = flow.leakage_flow / flow.weight;
  last.flow_balance_storage_change_m3_per_h = flow.storage_change / flow.weight;
  double in = last.flow_balance_total_inflow_m3_per_h;
  double out = last.flow_balance_total_outflow_m3_per_h;
  const double storage = last.flow_balance_storage_change_m3_per_h;
  // Filling tanks count as water going out, draining tanks as water coming in. With inflow 10,
  // outflow 7 and storage 3, both sides are 10 and the ratio is 1.
  if (storage > 0.0) {
    out += storage;
  } else {
    in -= storage;
  }
  // Also covers a network without any flow, where 0 / 0 would be undefined. With outflow but no
  // inflow the ratio is left untouched.
  if (in == out) {
    last.flow_balance_ratio = 1.0;
  } else if (in > 0.0) {
    last.flow_balance_ratio = out / in;
  }
}

}  // namespace velto::simulation
