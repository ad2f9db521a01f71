// Validation of a generated network of 10,000 junctions and 12,000 pipes with tanks, pumps,
// valves, patterns, curves and controls; the goal is under 20 ms per validation.

#include "epanet_network_advisories.h"
#include "epanet_network_validator.h"

#include <benchmark/benchmark.h>

namespace {

using namespace velto::model;

QUuid uuidFor(const char* kind, int index) {
  static const QUuid space = QUuid::fromString(QStringLiteral("0b8a7c56-1f0e-4b7e-9a39-7d0c1f2a4e55"));
  return QUuid::createUuidV5(space, QStringLiteral("%1-%2").arg(QLatin1String(kind)).arg(index));
}

QString idFor(const char* kind, int index) {
  return QStringLiteral("%1%2").arg(QLatin1String(kind)).arg(index);
}

template <class Record>
Record named(const char* kind, int index) {
  Record record;
  record.id = idFor(kind, index);
  record.uuid = uuidFor(kind, index);
  return record;
}

CoordinateWGS84 at(int index) {
  return {8.0 + 0.0001 * (index % 100), 47.0 + 0.0001 * (index / 100), {}};
}

// A grid of junctions fed by reservoirs, with tanks, pumps and valves between grid neighbours.
NetworkHydraulic generateNetwork() {
  constexpr int kJunctions = 10000;
  constexpr int kPipes = 12000;
  constexpr int kPatterns = 24;
  constexpr int kTanks = 10;
  constexpr int kPumps = 20;
  constexpr int kValves = 60;
  NetworkHydraulic network;
  network.name = QStringLiteral("generated");
  network.uuid = uuidFor("network", 0);
  for (int i = 0; i < kPatterns; ++i) {
    auto pattern = named<HydraulicPatternTime>("PAT", i);
    for (int h = 0; h < 24; ++h) {
      pattern.multipliers.append(0.5 + 0.05 * h);
    }
    network.patterns_time.append(pattern);
  }
  for (int i = 0; i < kPumps; ++i) {
    auto head = named<HydraulicCurvePumpHead>("CH", i);
    head.points = {{0.0, 60.0}, {100.0, 50.0}, {200.0, 30.0}};
    network.curves_pump_head.append(head);
    auto efficiency = named<HydraulicCurvePumpEfficiency>("CE", i);
    efficiency.points = {{50.0, 60.0}, {100.0, 75.0}, {200.0, 65.0}};
    network.curves_pump_efficiency.append(efficiency);
  }
  for (int i = 0; i < 4; ++i) {
    auto reservoir = named<HydraulicNodeReservoir>("R", i);
    reservoir.hydraulic_head_m = 120.0;
    reservoir.coordinate_wgs84 = at(i);
    network.nodes_reservoirs.append(reservoir);
  }
  for (int i = 0; i < kJunctions; ++i) {
    auto junction = named<HydraulicNodeJunction>("J", i);
    junction.coordinate_wgs84 = at(i);
    junction.elevation_m = 10.0 + (i % 37);
    HydraulicDemand demand;
    demand.base_demand_m3_per_h = 0.2;
    demand.pattern_mode = HydraulicTimePatternMode::TimePattern;
    demand.pattern_uuid = uuidFor("PAT", i % kPatterns);
    junction.demands = {demand};
    if (i % 50 == 0) {
      junction.emitter.coefficient = 0.1;
    }
    network.nodes_junctions.append(junction);
  }
  for (int i = 0; i < kTanks; ++i) {
    auto tank = named<HydraulicNodeTank>("T", i);
    tank.coordinate_wgs84 = at(i * 997);
    tank.bottom_elevation_m = 60.0;
    tank.water_level_initial_m = 3.0;
    tank.water_level_minimum_m = 1.0;
    tank.water_level_maximum_m = 6.0;
    tank.diameter_m = 15.0;
    network.nodes_tanks.append(tank);
  }
  // Pipes along the grid rows and columns, the first ones from the reservoirs and tanks.
  for (int i = 0; i < kPipes; ++i) {
    auto pipe = named<HydraulicLinkPipe>("P", i);
    const int from = i % kJunctions;
    const int to = i < kJunctions ? (from + 1) % kJunctions : (from + 100) % kJunctions;
    pipe.node_uuid_from =
        i < 4 ? uuidFor("R", i) : (i >= 4 && i < 4 + kTanks ? uuidFor("T", i - 4) : uuidFor("J", from));
    pipe.node_uuid_to = uuidFor("J", to);
    pipe.length_calculated_m = 50.0 + (i % 13);
    pipe.diameter_mm = 150.0;
    pipe.vertices = {HydraulicLinkVertex{at(from)}, HydraulicLinkVertex{at(to)}};
    network.links_pipes.append(pipe);
  }
  for (int i = 0; i < kPumps; ++i) {
    auto pump = named<HydraulicLinkPump>("PU", i);
    pump.node_uuid_from = uuidFor("J", 500 * i);
    pump.node_uuid_to = uuidFor("J", 500 * i + 1);
    pump.definition_type = HydraulicLinkPumpDefinitionType::ThreePointCurve;
    pump.head_curve_uuid = uuidFor("CH", i);
    pump.efficiency_input_type = HydraulicLinkPumpEfficiencyInputType::Curve;
    pump.efficiency_curve_uuid = uuidFor("CE", i);
    pump.speed_pattern_uuid = uuidFor("PAT", i % kPatterns);
    network.links_pumps.append(pump);

    auto control = named<HydraulicControlSimple>("C", i);
    control.type = HydraulicControlSimpleType::BelowLevel;
    control.link_uuid = pump.uuid;
    control.trigger_node_uuid = uuidFor("T", i % kTanks);
    control.action = HydraulicControlActionType::TurnOn;
    control.trigger_water_level_m = 2.0;
    network.controls_simple.append(control);

    auto rule = named<HydraulicControlRule>("RL", i);
    HydraulicControlRulePremise premise;
    premise.object_uuid = uuidFor("T", i % kTanks);
    premise.variable = HydraulicControlRuleVariable::Level;
    premise.water_level_m = 5.0;
    HydraulicControlRuleAction action;
    action.link_uuid = pump.uuid;
    action.setting.pump_speed_ratio = 0.8;
    rule.premises = {premise};
    rule.actions_then = {action};
    network.controls_rules.append(rule);
  }
  const HydraulicLinkValveType types[] = {HydraulicLinkValveType::PRV, HydraulicLinkValveType::PSV,
                                          HydraulicLinkValveType::FCV, HydraulicLinkValveType::TCV};
  for (int i = 0; i < kValves; ++i) {
    auto valve = named<HydraulicLinkValve>("V", i);
    valve.type = types[i % 4];
    valve.node_uuid_from = uuidFor("J", 150 * i + 10);
    valve.node_uuid_to = uuidFor("J", 150 * i + 11);
    valve.diameter_mm = 150.0;
    valve.setting_pressure_head_m = 40.0;
    network.links_valves.append(valve);
  }
  return network;
}

void BM_ValidateEpanetNetwork(benchmark::State& state) {
  const NetworkHydraulic network = generateNetwork();
  QList<velto::simulation::HydraulicSimulationStatus> failures;
  if (!velto::simulation::validateEpanetNetwork(network, &failures).success) {
    state.SkipWithError("the generated network does not pass validation");
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(velto::simulation::validateEpanetNetwork(network, &failures));
  }
}
BENCHMARK(BM_ValidateEpanetNetwork)->Unit(benchmark::kMillisecond);

void BM_CollectEpanetNetworkAdvisories(benchmark::State& state) {
  const NetworkHydraulic network = generateNetwork();
  for (auto _ : state) {
    benchmark::DoNotOptimize(velto::simulation::collectEpanetNetworkAdvisories(network));
  }
}
BENCHMARK(BM_CollectEpanetNetworkAdvisories)->Unit(benchmark::kMicrosecond);

}  // namespace
