// GUI-thread costs of the pipe, valve and pump inspectors: each built, bound and filled; a pump
// with 200 simple controls built, and its controls table rebuilt; a pipe refreshed after its own
// edit; and, with 10,000 time patterns and curves in the network, a pump and a valve refreshed
// (their choice lists refilled).

#include <velto/app/hydraulic_data.h>
#include <velto/app/widgets/entity_details_pipe.h>
#include <velto/app/widgets/entity_details_pump.h>
#include <velto/app/widgets/entity_details_valve.h>

#include <QApplication>

#include <benchmark/benchmark.h>

#include "gui_bench_main.h"

#include <memory>

namespace {

using namespace velto::app;
using velto::model::NetworkHydraulic;

// Two junctions joined by a pipe, a GPV and a pump with `controls` elapsed-time controls;
// `library` time patterns, pump efficiency curves and valve head-loss curves.
NetworkHydraulic network(int controls, int library) {
  NetworkHydraulic net;
  for (int i = 0; i < 2; ++i) {
    velto::model::HydraulicNodeJunction junction;
    junction.id = QStringLiteral("J%1").arg(i);
    junction.uuid = QUuid::createUuid();
    junction.coordinate_wgs84 = {8.0 + 0.01 * i, 47.0, std::nullopt};
    net.nodes_junctions << junction;
  }
  const QUuid from = net.nodes_junctions.at(0).uuid;
  const QUuid to = net.nodes_junctions.at(1).uuid;
  for (int i = 0; i < library; ++i) {
    velto::model::HydraulicPatternTime pattern;
    pattern.id = QStringLiteral("PAT%1").arg(i);
    pattern.uuid = QUuid::createUuid();
    pattern.multipliers = {1.0};
    net.patterns_time << pattern;
    velto::model::HydraulicCurvePumpEfficiency efficiency;
    efficiency.id = QStringLiteral("E%1").arg(i);
    efficiency.uuid = QUuid::createUuid();
    net.curves_pump_efficiency << efficiency;
    velto::model::HydraulicCurveValveHeadloss headloss;
    headloss.id = QStringLiteral("HL%1").arg(i);
    headloss.uuid = QUuid::createUuid();
    net.curves_valve_headloss << headloss;
  }
  velto::model::HydraulicLinkPipe pipe;
  pipe.id = QStringLiteral("P1");
  pipe.uuid = QUuid::createUuid();
  pipe.node_uuid_from = from;
  pipe.node_uuid_to = to;
  net.links_pipes << pipe;
  velto::model::HydraulicLinkValve valve;
  valve.id = QStringLiteral("V1");
  valve.uuid = QUuid::createUuid();
  valve.node_uuid_from = from;
  valve.node_uuid_to = to;
  valve.type = velto::model::HydraulicLinkValveType::GPV;
  net.links_valves << valve;
  velto::model::HydraulicLinkPump pump;
  pump.id = QStringLiteral("PU1");
  pump.uuid = QUuid::createUuid();
  pump.node_uuid_from = from;
  pump.node_uuid_to = to;
  net.links_pumps << pump;
  for (int i = 0; i < controls; ++i) {
    velto::model::HydraulicControlSimple control;
    control.id = QStringLiteral("C%1").arg(i);
    control.uuid = QUuid::createUuid();
    control.type = velto::model::HydraulicControlSimpleType::ElapsedTime;
    control.link_uuid = pump.uuid;
    control.trigger_elapsed_time_s = quint64(60 * i);
    net.controls_simple << control;
  }
  return net;
}

struct Model {
  std::unique_ptr<HydraulicData> data = std::make_unique<HydraulicData>();
  Model(int controls, int library) {
    QCoreApplication::processEvents();
    data->replaceNetworkHydraulic(network(controls, library), {});
  }
  const NetworkHydraulic& net() const { return data->networkHydraulic(); }
};

template <class Inspector, class Record>
void built(benchmark::State& state, const Model& model, const Record& record) {
  for (auto _ : state) {
    Inspector inspector(model.data.get(), record, nullptr);
    benchmark::DoNotOptimize(&inspector);
  }
}

void pipeInspectorBuiltBoundFilled(benchmark::State& state) {
  const Model model(0, 0);
  built<EntityInspectorPipe>(state, model, model.net().links_pipes.first());
}
BENCHMARK(pipeInspectorBuiltBoundFilled)->Unit(benchmark::kMillisecond);

void valveInspectorBuiltBoundFilled(benchmark::State& state) {
  const Model model(0, 0);
  built<EntityInspectorValve>(state, model, model.net().links_valves.first());
}
BENCHMARK(valveInspectorBuiltBoundFilled)->Unit(benchmark::kMillisecond);

void pumpInspectorBuiltBoundFilled(benchmark::State& state) {
  const Model model(int(state.range(0)), 0);
  built<EntityInspectorPump>(state, model, model.net().links_pumps.first());
}
BENCHMARK(pumpInspectorBuiltBoundFilled)->Arg(0)->Arg(200)->Unit(benchmark::kMillisecond);

void pumpControlsTableOfTwoHundredRebuilt(benchmark::State& state) {
  const Model model(200, 0);
  EntityInspectorPump inspector(model.data.get(), model.net().links_pumps.first(), nullptr);
  for (auto _ : state) {
    inspector.refreshPumpControls();
  }
}
BENCHMARK(pumpControlsTableOfTwoHundredRebuilt)->Unit(benchmark::kMillisecond);

void pipeRefreshAfterItsOwnEdit(benchmark::State& state) {
  const Model model(0, 0);
  const QUuid uuid = model.net().links_pipes.first().uuid;
  EntityInspectorPipe inspector(model.data.get(), model.net().links_pipes.first(), nullptr);
  double diameter = 100.0;
  for (auto _ : state) {
    // The setter's change signal runs the refresh inside the call.
    model.data->setPipeDiameterMm(uuid, diameter);
    diameter = diameter == 100.0 ? 150.0 : 100.0;
  }
}
BENCHMARK(pipeRefreshAfterItsOwnEdit)->Unit(benchmark::kMicrosecond);

void pumpRefreshWithTenThousandPatternsAndCurves(benchmark::State& state) {
  const Model model(0, 10000);
  EntityInspectorPump inspector(model.data.get(), model.net().links_pumps.first(), nullptr);
  for (auto _ : state) {
    inspector.refreshPump();
  }
}
BENCHMARK(pumpRefreshWithTenThousandPatternsAndCurves)->Unit(benchmark::kMillisecond);

void valveRefreshWithTenThousandCurves(benchmark::State& state) {
  const Model model(0, 10000);
  EntityInspectorValve inspector(model.data.get(), model.net().links_valves.first(), nullptr);
  for (auto _ : state) {
    inspector.refreshValve();
  }
}
BENCHMARK(valveRefreshWithTenThousandCurves)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return runGuiBenchmarks(argc, argv);
}
