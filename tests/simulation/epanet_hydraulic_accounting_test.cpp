// Pump energy, costs and flow balance of a run, summed over weighted steps.
#include "epanet_hydraulic_accounting.h"

#include <gtest/gtest.h>

namespace velto::simulation {
namespace {

using namespace velto::model;

NetworkHydraulic networkWithPumps(int count) {
  NetworkHydraulic net;
  for (int i = 0; i < count; ++i) {
    HydraulicLinkPump pump;
    pump.id = QStringLiteral("PU%1").arg(i);
    pump.uuid = QUuid::createUuid();
    net.links_pumps.append(pump);
  }
  return net;
}

HydraulicSimulationResult step(qint64 time, const QList<std::pair<double, double>>& pumpsFlowPower,
                               double efficiency = 80.0) {
  HydraulicSimulationResult r;
  r.time_s = time;
  for (const auto& [flow, power] : pumpsFlowPower) {
    HydraulicSimulationResultLinkPump p;
    p.flow_m3_per_h = flow;
    p.power_kw = power;
    p.efficiency_percent = power > 0 ? efficiency : 0.0;
    r.pumps.append(p);
  }
  return r;
}

struct Accounts {
  FlowBalanceAccumulator flow;
  QList<PumpEnergyAccumulator> pumps;
  SystemEnergyAccumulator system;
};

HydraulicSimulationResult summarise(const NetworkHydraulic& net, const Accounts& a) {
  HydraulicSimulationResult last;
  writeEpanetRunSummary(net, a.flow, a.pumps, a.system, last);
  return last;
}

TEST(EpanetHydraulicAccounting, SteadyStatePumpIsOnlineAllDay) {
  NetworkHydraulic net = networkWithPumps(1);
  net.options_energy.global_energy_price_per_kw_h = 0.2;
  net.options_energy.currency_iso4217 = QStringLiteral("EUR");
  Accounts a{{}, QList<PumpEnergyAccumulator>(1), {}};
  accumulatePumpEnergy(net, step(0, {{100.0, 50.0}}), 1.0, a.pumps, a.system);
  const HydraulicSimulationResult last = summarise(net, a);
  ASSERT_EQ(last.pump_energy_usage.size(), 1);
  const auto& usage = last.pump_energy_usage[0];
  EXPECT_EQ(usage.id, QStringLiteral("PU0"));
  EXPECT_EQ(usage.currency_iso4217, QStringLiteral("EUR"));
  EXPECT_DOUBLE_EQ(usage.time_online_percent, 100.0);
  EXPECT_DOUBLE_EQ(usage.average_power_kw, 50.0);
  EXPECT_DOUBLE_EQ(usage.average_efficiency_percent, 80.0);
  EXPECT_DOUBLE_EQ(usage.average_energy_intensity_kw_h_per_m3, 0.5);
  EXPECT_DOUBLE_EQ(usage.cost_per_day, 240.0);
  EXPECT_DOUBLE_EQ(last.energy_pump_cost_per_day, 240.0);
}

TEST(EpanetHydraulicAccounting, PeriodRunCountsHoursOnlineAndDemandCharge) {
  NetworkHydraulic net = networkWithPumps(2);
  net.duration_s = 24 * 3600;
  net.options_energy.global_energy_price_per_kw_h = 0.1;
  net.options_energy.demand_charge_per_kw = 3.0;
  Accounts a{{}, QList<PumpEnergyAccumulator>(2), {}};
  // Pump 0 runs 6 h at 60 kW then 18 h off; pump 1 never runs.
  accumulatePumpEnergy(net, step(0, {{10.0, 60.0}, {0.0, 0.0}}), 6.0, a.pumps, a.system);
  accumulatePumpEnergy(net, step(6 * 3600, {{0.0, 0.0}, {0.0, 0.0}}), 18.0, a.pumps, a.system);
  const HydraulicSimulationResult last = summarise(net, a);
  ASSERT_EQ(last.pump_energy_usage.size(), 2);
  EXPECT_DOUBLE_EQ(last.pump_energy_usage[0].time_online_percent, 25.0);
  EXPECT_DOUBLE_EQ(last.pump_energy_usage[0].cost_per_day, 0.1 * 60.0 * 6.0);
  EXPECT_DOUBLE_EQ(last.pump_energy_usage[0].peak_power_kw, 60.0);
  const auto& idle = last.pump_energy_usage[1];
  EXPECT_EQ(idle.time_online_percent, 0.0);
  EXPECT_EQ(idle.average_power_kw, 0.0);
  EXPECT_EQ(idle.cost_per_day, 0.0);
  EXPECT_DOUBLE_EQ(last.energy_peak_power_kw, 60.0);
  EXPECT_DOUBLE_EQ(last.energy_demand_charge, 180.0);
  EXPECT_DOUBLE_EQ(last.energy_total_cost, 36.0 + 180.0);
}

TEST(EpanetHydraulicAccounting, PricePatternsFollowThePumpsPriceType) {
  NetworkHydraulic net = networkWithPumps(2);
  net.duration_s = 2 * 3600;
  net.timestep_pattern_s = 3600;
  HydraulicPatternTime global{QStringLiteral("G"), QUuid::createUuid(), {1.0, 3.0}, {}};
  HydraulicPatternTime own{QStringLiteral("O"), QUuid::createUuid(), {5.0}, {}};
  net.patterns_time = {global, own};
  net.options_energy.global_energy_price_pattern_uuid = global.uuid;
  net.links_pumps[0].energy_price_input_type = HydraulicLinkPumpEnergyPriceInputType::Constant;
  net.links_pumps[0].energy_price_per_kw_h = 1.0;
  net.links_pumps[1].energy_price_input_type = HydraulicLinkPumpEnergyPriceInputType::Pattern;
  net.links_pumps[1].energy_price_per_kw_h = 1.0;
  net.links_pumps[1].price_pattern_uuid = own.uuid;
  Accounts a{{}, QList<PumpEnergyAccumulator>(2), {}};
  accumulatePumpEnergy(net, step(0, {{1.0, 10.0}, {1.0, 10.0}}), 1.0, a.pumps, a.system);
  accumulatePumpEnergy(net, step(3600, {{1.0, 10.0}, {1.0, 10.0}}), 1.0, a.pumps, a.system);
  // A constant price is still scaled by the global pattern: 10 * 1 + 10 * 3.
  EXPECT_DOUBLE_EQ(a.pumps[0].cost, 40.0);
  EXPECT_DOUBLE_EQ(a.pumps[1].cost, 100.0);
  EXPECT_DOUBLE_EQ(a.system.peak_power_kw, 20.0);
}

TEST(EpanetHydraulicAccounting, ZeroFlowUsesTheFloorNotInfinity) {
  NetworkHydraulic net = networkWithPumps(1);
  Accounts a{{}, QList<PumpEnergyAccumulator>(1), {}};
  accumulatePumpEnergy(net, step(0, {{0.0, 1.0}}), 1.0, a.pumps, a.system);
  EXPECT_DOUBLE_EQ(a.pumps[0].intensity_hours, 1.0 / 0.0001019406477312);
}

HydraulicSimulationResult balanceStep(double supply, const QList<double>& delivered, double tankFill) {
  HydraulicSimulationResult r;
  HydraulicSimulationResultNodeReservoir reservoir;
  reservoir.net_demand_m3_per_h = -supply;
  r.reservoirs.append(reservoir);
  for (double d : delivered) {
    HydraulicSimulationResultNodeJunction j;
    j.delivered_demand_m3_per_h = d;
    r.junctions.append(j);
  }
  HydraulicSimulationResultNodeTank tank;
  tank.net_demand_m3_per_h = tankFill;
  r.tanks.append(tank);
  return r;
}

TEST(EpanetHydraulicAccounting, FlowBalanceCountsStorageWithTheOutflow) {
  struct Case {
    double supply;
    QList<double> delivered;
    double tank;
    double inflow;
    double outflow;
    double ratio;
  };
  const Case cases[] = {
      {100.0, {60.0, 40.0}, 0.0, 100.0, 100.0, 1.0},
      {110.0, {100.0}, 10.0, 110.0, 100.0, 1.0},
      // A negative delivered demand is water entering the network there.
      {100.0, {120.0, -20.0}, 0.0, 120.0, 120.0, 1.0},
      {100.0, {90.0}, 0.0, 100.0, 90.0, 0.9},
  };
  for (const Case& c : cases) {
    NetworkHydraulic net;
    Accounts a;
    accumulateFlowBalance(balanceStep(c.supply, c.delivered, c.tank), 3600.0, a.flow);
    const HydraulicSimulationResult last = summarise(net, a);
    EXPECT_DOUBLE_EQ(last.flow_balance_total_inflow_m3_per_h, c.inflow);
    EXPECT_DOUBLE_EQ(last.flow_balance_total_outflow_m3_per_h, c.outflow);
    EXPECT_DOUBLE_EQ(last.flow_balance_storage_change_m3_per_h, c.tank);
    EXPECT_DOUBLE_EQ(last.flow_balance_ratio, c.ratio);
  }
}

TEST(EpanetHydraulicAccounting, WeightsAverageAndNoStepLeavesZeros) {
  NetworkHydraulic net;
  Accounts a;
  accumulateFlowBalance(balanceStep(100.0, {100.0}, 0.0), 3600.0, a.flow);
  accumulateFlowBalance(balanceStep(40.0, {40.0}, 0.0), 1800.0, a.flow);
  EXPECT_DOUBLE_EQ(summarise(net, a).flow_balance_consumer_demand_m3_per_h,
                   (100.0 * 3600 + 40.0 * 1800) / 5400);

  const HydraulicSimulationResult empty = summarise(networkWithPumps(0), Accounts{});
  EXPECT_TRUE(empty.pump_energy_usage.isEmpty());
  EXPECT_EQ(empty.flow_balance_ratio, 0.0);
  EXPECT_EQ(empty.flow_balance_total_inflow_m3_per_h, 0.0);
  EXPECT_EQ(empty.energy_total_cost, 0.0);
}

}  // namespace
}  // namespace velto::simulation
