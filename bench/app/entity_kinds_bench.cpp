// GUI-thread costs of the pipe, valve, pump, tank and demand point inspectors: each built, bound
// and filled; a pump with 200 simple controls built, and its controls table rebuilt (unchanged,
// and in a shown inspector after every control changed its trigger type); a pipe
// refreshed after its own edit; with 10,000 time patterns and curves in the network, a pump and a
// valve refreshed (their choice lists refilled) and a tank refreshed (its curve list unchanged);
// and a tank volume looked up on a curve of 10,000 points.

#include <velto/app/hydraulic_data.h>
#include <velto/app/widgets/entity_details_demand_point.h>
#include <velto/app/widgets/entity_details_pipe.h>
#include <velto/app/widgets/entity_details_pump.h>
#include <velto/app/widgets/entity_details_tank.h>
#include <velto/app/widgets/entity_details_valve.h>

#include <QApplication>

#include <benchmark/benchmark.h>

#include "gui_bench_main.h"

#include <memory>

namespace {

using namespace velto::app;
using velto::model::NetworkHydraulic;

// Two junctions joined by a pipe, a GPV and a pump with `controls` elapsed-time controls; a tank
// on a volume curve and a demand point on the pipe with a water meter; `library` time patterns,
// pump efficiency curves, valve head-loss curves and tank volume curves.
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
    velto::model::HydraulicCurveTankVolume volume;
    volume.id = QStringLiteral("TV%1").arg(i);
    volume.uuid = QUuid::createUuid();
    volume.points = {{0.0, 0.0}, {10.0, 1000.0}};
    net.curves_tank_volume << volume;
  }
  velto::model::HydraulicNodeTank tank;
  tank.id = QStringLiteral("T1");
  tank.uuid = QUuid::createUuid();
  tank.coordinate_wgs84 = {8.005, 47.0, std::nullopt};
  tank.water_level_minimum_m = 1.0;
  tank.water_level_maximum_m = 6.0;
  tank.diameter_m = 10.0;
  if (!net.curves_tank_volume.isEmpty()) {
    tank.geometry_input_type = velto::model::HydraulicNodeTankGeometryInputType::VolumeCurve;
    tank.volume_curve_uuid = net.curves_tank_volume.last().uuid;
  }
  net.nodes_tanks << tank;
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
  velto::model::HydraulicDemandPoint point;
  point.id = QStringLiteral("DP1");
  point.uuid = QUuid::createUuid();
  point.coordinate_wgs84 = {8.005, 47.001, std::nullopt};
  point.attachment.type = velto::model::HydraulicDemandPointAttachmentType::Pipe;
  point.attachment.pipe_uuid = pipe.uuid;
  point.attachment.pipe_position = 0.5;
  point.meter = velto::model::WaterMeter{QStringLiteral("M1"), QUuid::createUuid(), {}, {}, {}, {}};
  net.demand_points << point;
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

// The rows near the view are made again: each control's trigger type flips between elapsed time
// and time of day before every rebuild (the model edits are not timed).
void pumpControlsTableOfTwoHundredRebuiltAfterEveryControlChanged(benchmark::State& state) {
  const Model model(200, 0);
  const QUuid pump = model.net().links_pumps.first().uuid;
  EntityInspectorPump inspector(model.data.get(), model.net().links_pumps.first(), nullptr);
  inspector.resize(420, 1000);
  inspector.setCurrentTabIndex(1);
  inspector.show();
  QCoreApplication::processEvents();
  for (auto _ : state) {
    state.PauseTiming();
    QCoreApplication::processEvents();  // the editors let go last time are deleted
    for (velto::model::HydraulicControlSimple control : model.net().controls_simple) {
      control.type = control.type == velto::model::HydraulicControlSimpleType::ElapsedTime
                         ? velto::model::HydraulicControlSimpleType::TimeOfDay
                         : velto::model::HydraulicControlSimpleType::ElapsedTime;
      model.data->setPumpSimpleControl(pump, control);
    }
    state.ResumeTiming();
    inspector.refreshPumpControls();
  }
}
BENCHMARK(pumpControlsTableOfTwoHundredRebuiltAfterEveryControlChanged)->Unit(benchmark::kMillisecond);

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

void tankInspectorBuiltBoundFilled(benchmark::State& state) {
  const Model model(0, 0);
  built<EntityInspectorTank>(state, model, model.net().nodes_tanks.first().uuid);
}
BENCHMARK(tankInspectorBuiltBoundFilled)->Unit(benchmark::kMillisecond);

void demandPointInspectorBuiltBoundFilled(benchmark::State& state) {
  const Model model(0, 0);
  built<EntityInspectorDemandPoint>(state, model, model.net().demand_points.first().uuid);
}
BENCHMARK(demandPointInspectorBuiltBoundFilled)->Unit(benchmark::kMillisecond);

void tankRefreshWithTenThousandCurvesUnchanged(benchmark::State& state) {
  const Model model(0, 10000);
  EntityInspectorTank inspector(model.data.get(), model.net().nodes_tanks.first().uuid, nullptr);
  for (auto _ : state) {
    inspector.refreshGeometry();
  }
}
BENCHMARK(tankRefreshWithTenThousandCurvesUnchanged)->Unit(benchmark::kMicrosecond);

void volumeCurveLookupOnTenThousandPoints(benchmark::State& state) {
  QList<velto::model::HydraulicCurveTankVolumePoint> points;
  for (int i = 0; i < 10000; ++i) {
    points << velto::model::HydraulicCurveTankVolumePoint{0.01 * i, 2.0 * i + 0.001 * i * i};
  }
  // Near the end: the walk checks every point before it interpolates.
  const double level = 0.01 * 9998.5;
  for (auto _ : state) {
    benchmark::DoNotOptimize(velto::app::tankVolumeCurveVolumeAtLevel(points, level));
  }
}
BENCHMARK(volumeCurveLookupOnTenThousandPoints)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return runGuiBenchmarks(argc, argv);
}
