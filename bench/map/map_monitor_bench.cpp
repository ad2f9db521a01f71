// The monitor container on a generated network of 100,000 junctions and 100,000 pipes with a
// 100-step result timeline, GUI-thread time with the renderer reported ready: a metric change
// (ranges, resolution, HUD legend, label formats), one size slider step on the coalesced fast path,
// and the activation that re-pushes the monitor's whole state to the surface.

#include <velto/app/hydraulic_data.h>
#include <velto/map/map_bgfx_surface.h>
#include <velto/map/map_model.h>
#include <velto/map/map_monitor_menu_widget.h>
#include <velto/map/tab_map_monitor_container.h>

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include "gui_bench_main.h"
#include "junction_pipe_bench_network.h"

#include <memory>

namespace {

using namespace velto::app;
using namespace velto::simulation;
using velto::map::MapMonitorContainer;
using velto::map::MapMonitorMenuWidget;

constexpr int count = 100'000;
constexpr int steps = 100;

struct Monitor {
  velto::map::MapModel model;
  HydraulicData data;
  std::unique_ptr<MapMonitorContainer> container;

  Monitor() {
    // The network model starts up in its first turn, which would mark the results stale.
    QCoreApplication::processEvents();
    const velto::model::NetworkHydraulic net = junctionPipeBenchNetwork(count);
    data.replaceNetworkHydraulic(net, {});
    // Two distinct steps, shared between the hundred (the result lists are implicitly shared).
    const HydraulicSimulationResult even = junctionPipeBenchStep(net, 0);
    const HydraulicSimulationResult odd = junctionPipeBenchStep(net, 1);
    HydraulicSimulationResultTimeline hydraulics;
    hydraulics.validity = HydraulicSimulationResultValidity::Valid;
    for (int step = 0; step < steps; ++step) {
      HydraulicSimulationResult result = step % 2 == 0 ? even : odd;
      result.time_s = step * 3600;
      hydraulics.results.append(result);
    }
    data.setSimulationResultTimeline(hydraulics);
    container = std::make_unique<MapMonitorContainer>(nullptr, &model, nullptr, nullptr, &data);
    // The HUD legend path of a started renderer; the offscreen platform draws nothing.
    emit container->surface()->mapView().signalRendererReady();
    QCoreApplication::processEvents();
    if (!data.hasSimulationResults() || data.networkRenderSnapshot().links.size() != count) {
      qFatal("the benchmark network has no usable results");
    }
  }
};

void metricChange(benchmark::State& state) {
  Monitor monitor;
  MapMonitorMenuWidget* menu = monitor.container->menu();
  bool pressure = false;
  for (auto _ : state) {
    pressure = !pressure;
    emit menu->signalNodeVisualClicked(pressure ? VisualNode::Pressure : VisualNode::Head);
  }
  state.counters["full_applies"] = monitor.container->symbologyFullApplies();
}
BENCHMARK(metricChange)->Unit(benchmark::kMillisecond);

void sizeSliderStepOnTheFastPath(benchmark::State& state) {
  Monitor monitor;
  MapMonitorMenuWidget* menu = monitor.container->menu();
  emit menu->signalNodeVisualClicked(VisualNode::Pressure);
  const int full = monitor.container->symbologyFullApplies();
  int size = 10;
  for (auto _ : state) {
    size = size == 10 ? 11 : 10;
    emit menu->signalNodeSizeChanged(NetworkSymbologySizeUnit::Pixels, size);
    monitor.container->flushSymbologyRefresh();
  }
  if (monitor.container->symbologyFullApplies() != full) {
    state.SkipWithError("a size step took the full path");
  }
}
BENCHMARK(sizeSliderStepOnTheFastPath)->Unit(benchmark::kMicrosecond);

void activateMonitorSurface(benchmark::State& state) {
  Monitor monitor;
  emit monitor.container->menu()->signalNodeVisualClicked(VisualNode::Pressure);
  for (auto _ : state) {
    monitor.container->activateMonitorSurface();
  }
}
BENCHMARK(activateMonitorSurface)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return runGuiBenchmarks(argc, argv);
}
