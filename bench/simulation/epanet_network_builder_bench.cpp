// Preparation plus build of a generated network of 10,000 junctions, about 20,000 pipes (half of
// them with material-library roughness), 2,000 demand points on pipes, tanks, pumps, valves,
// patterns, curves, controls and rules; the goal is under 100 ms for the two together.

#include "epanet_network_builder.h"
#include "epanet_network_preparer.h"
#include "epanet_project.h"
#include "epanet_project_initializer.h"
#include "epanet_report_collector.h"

#include <benchmark/benchmark.h>

namespace {

using namespace velto::model;
using namespace velto::simulation;

constexpr int kSide = 100;  // junctions per grid row and column
constexpr int kPatterns = 24;
constexpr int kTanks = 10;
constexpr int kPumps = 20;
constexpr int kValves = 60;
constexpr int kDemandPoints = 2000;

QUuid uuidFor(const char* kind, int index) {
  static const QUuid space = QUuid::fromString(QStringLiteral("5f1d2c3b-8a7e-4c6d-9b1a-2e3f4a5b6c7d"));
  return QUuid::createUuidV5(space, QStringLiteral("%1-%2").arg(QLatin1String(kind)).arg(index));
}

template <class Record>
Record named(const char* kind, int index) {
  Record record;
  record.id = QStringLiteral("%1%2").arg(QLatin1String(kind)).arg(index);
  record.uuid = uuidFor(kind, index);
  return record;
}

CoordinateWGS84 at(int junction) {
  return {8.0 + 0.0001 * (junction % kSide), 47.0 + 0.0001 * (junction / kSide), {}};
}

void addLibraries(NetworkHydraulic& network) {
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
  auto material = named<HydraulicPipeMaterial>("M", 0);
  material.roughness_by_age = {{0, 140.0, 0.1, 0.011}, {10, 130.0, 0.2, 0.012}, {30, 110.0, 0.5, 0.014}};
  network.pipe_materials = {material};
}

void addNodes(NetworkHydraulic& network) {
  for (int i = 0; i < 4; ++i) {
    auto reservoir = named<HydraulicNodeReservoir>("R", i);
    reservoir.hydraulic_head_m = 120.0;
    reservoir.coordinate_wgs84 = at(i);
    network.nodes_reservoirs.append(reservoir);
  }
  for (int i = 0; i < kSide * kSide; ++i) {
    auto junction = named<HydraulicNodeJunction>("J", i);
    junction.coordinate_wgs84 = at(i);
    junction.elevation_m = 10.0 + (i % 37);
    HydraulicDemand demand;
    demand.base_demand_m3_per_h = 0.2;
    demand.pattern_mode = HydraulicTimePatternMode::TimePattern;
    demand.pattern_uuid = uuidFor("PAT", i % kPatterns);
    junction.demands = {demand};
    junction.metadata.comment = QStringLiteral("grid node");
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
}

HydraulicLinkPipe gridPipe(int number, const QUuid& from, const QUuid& to, int fromJunction, int toJunction) {
  auto pipe = named<HydraulicLinkPipe>("P", number);
  pipe.node_uuid_from = from;
  pipe.node_uuid_to = to;
  pipe.length_calculated_m = 50.0 + (number % 13);
  pipe.diameter_mm = 150.0;
  pipe.vertices = {HydraulicLinkVertex{at(fromJunction)}, HydraulicLinkVertex{at(toJunction)}};
  if (number % 2 == 0) {
    pipe.roughness_mode = HydraulicPipeRoughnessMode::MaterialAge;
    pipe.material_uuid = uuidFor("M", 0);
    pipe.metadata.date_installed = QDate(1990 + number % 30, 5, 1);
  }
  return pipe;
}

// Grid pipes along rows and columns, pipes from the reservoirs and tanks into the grid.
void addPipes(NetworkHydraulic& network) {
  int number = 0;
  for (int row = 0; row < kSide; ++row) {
    for (int column = 0; column < kSide; ++column) {
      const int j = row * kSide + column;
      if (column + 1 < kSide) {
        network.links_pipes.append(gridPipe(number++, uuidFor("J", j), uuidFor("J", j + 1), j, j + 1));
      }
      if (row + 1 < kSide) {
        network.links_pipes.append(
            gridPipe(number++, uuidFor("J", j), uuidFor("J", j + kSide), j, j + kSide));
      }
    }
  }
  for (int i = 0; i < 4; ++i) {
    network.links_pipes.append(gridPipe(number++, uuidFor("R", i), uuidFor("J", i * 2500), i, i * 2500));
  }
  for (int i = 0; i < kTanks; ++i) {
    network.links_pipes.append(
        gridPipe(number++, uuidFor("T", i), uuidFor("J", i * 997 + 1), i * 997, i * 997 + 1));
  }
}

// Pumps and valves join junctions of the last grid column to new junctions beyond it.
void addPumpsValvesAndControls(NetworkHydraulic& network) {
  auto outside = [&](const char* kind, int i) {
    auto junction = named<HydraulicNodeJunction>(kind, i);
    junction.coordinate_wgs84 = at(i);
    network.nodes_junctions.append(junction);
    return junction.uuid;
  };
  for (int i = 0; i < kPumps; ++i) {
    auto pump = named<HydraulicLinkPump>("PU", i);
    pump.node_uuid_from = uuidFor("J", (i + 1) * kSide - 1);
    pump.node_uuid_to = outside("JP", i);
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
    valve.node_uuid_from = uuidFor("J", (kPumps + i + 1) * kSide - 1);
    valve.node_uuid_to = outside("JV", i);
    valve.diameter_mm = 150.0;
    valve.setting_pressure_head_m = 40.0;
    valve.setting_flow_m3_per_h = 10.0;
    valve.setting_loss_coefficient = 2.0;
    network.links_valves.append(valve);
  }
}

void addDemandPoints(NetworkHydraulic& network) {
  for (int i = 0; i < kDemandPoints; ++i) {
    auto point = named<HydraulicDemandPoint>("DP", i);
    point.attachment.type = HydraulicDemandPointAttachmentType::Pipe;
    point.attachment.pipe_uuid = uuidFor("P", i * 9);
    point.attachment.pipe_position = 0.3;
    HydraulicDemand demand;
    demand.base_demand_m3_per_h = 0.05;
    point.demands = {demand};
    network.demand_points.append(point);
  }
}

NetworkHydraulic generateNetwork() {
  NetworkHydraulic network;
  network.name = QStringLiteral("generated");
  network.uuid = uuidFor("network", 0);
  addLibraries(network);
  addNodes(network);
  addPipes(network);
  addPumpsValvesAndControls(network);
  addDemandPoints(network);
  return network;
}

// One preparation and build as the run engine makes it: preparation, a fresh project, its
// initialisation, the build.
HydraulicSimulationStatus prepareAndBuild(const NetworkHydraulic& network) {
  NetworkHydraulic derived;
  QList<HydraulicSimulationStatus> statuses;
  HydraulicSimulationStatus status = prepareEpanetNetwork(network, derived, &statuses);
  if (!status.success) {
    return status;
  }
  EpanetReportCollector collector;
  EpanetProject project;
  if (status = project.create(); !status.success) {
    return status;
  }
  if (status = initializeEpanetProject(project, derived, collector); !status.success) {
    return status;
  }
  EpanetIndexRegistry registry;
  EpanetNetworkBuilder builder(project, registry);
  return builder.build(derived);
}

void BM_PrepareAndBuildEpanetNetwork(benchmark::State& state) {
  const NetworkHydraulic network = generateNetwork();
  const HydraulicSimulationStatus first = prepareAndBuild(network);
  if (!first.success) {
    state.SkipWithError((first.message + QLatin1Char(' ') + first.entity_id).toStdString().c_str());
    return;
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(prepareAndBuild(network));
  }
}
BENCHMARK(BM_PrepareAndBuildEpanetNetwork)->Unit(benchmark::kMillisecond);

void BM_PrepareEpanetNetwork(benchmark::State& state) {
  const NetworkHydraulic network = generateNetwork();
  for (auto _ : state) {
    NetworkHydraulic derived;
    benchmark::DoNotOptimize(prepareEpanetNetwork(network, derived, nullptr));
  }
}
BENCHMARK(BM_PrepareEpanetNetwork)->Unit(benchmark::kMillisecond);

void BM_BuildPreparedEpanetNetwork(benchmark::State& state) {
  NetworkHydraulic derived;
  prepareEpanetNetwork(generateNetwork(), derived, nullptr);
  for (auto _ : state) {
    EpanetReportCollector collector;
    EpanetProject project;
    project.create();
    initializeEpanetProject(project, derived, collector);
    EpanetIndexRegistry registry;
    EpanetNetworkBuilder builder(project, registry);
    benchmark::DoNotOptimize(builder.build(derived));
  }
}
BENCHMARK(BM_BuildPreparedEpanetNetwork)->Unit(benchmark::kMillisecond);

}  // namespace
