// The network symbology on a generated network of 100,000 junctions and 100,000 pipes with two
// result steps: a resolve after a time-step change (the common path), the first resolve of a new
// resolver (render-id hashes and order caches built), and the legend content with both label
// value formats.

#include <velto/app/hydraulic_data.h>
#include <velto/map/map_bgfx_legend_content.h>
#include <velto/map/map_network_symbology_resolver.h>

#include <benchmark/benchmark.h>

#include "gui_bench_main.h"
#include "junction_pipe_bench_network.h"

namespace {

using namespace velto::app;
using namespace velto::simulation;
using velto::map::MapNetworkSymbologyResolver;

constexpr int count = 100'000;

std::unique_ptr<HydraulicData> generatedData() {
  const velto::model::NetworkHydraulic net = junctionPipeBenchNetwork(count);
  auto data = std::make_unique<HydraulicData>();
  data->replaceNetworkHydraulic(net, {});
  HydraulicSimulationResultTimeline hydraulics;
  hydraulics.validity = HydraulicSimulationResultValidity::Valid;
  for (int step = 0; step < 2; ++step) {
    hydraulics.results.append(junctionPipeBenchStep(net, step));
  }
  data->setSimulationResultTimeline(hydraulics);
  if (!data->hasSimulationResults() || data->networkRenderSnapshot().nodes.size() != count) {
    qFatal("the benchmark network has no usable results");
  }
  return data;
}

// Pressure on nodes, flow on links with flow arrows, and with `heatmap` head on the heat map.
NetworkSymbologySettings stepSettings(bool heatmap) {
  NetworkSymbologySettings settings;
  settings.nodeMetric = VisualNode::Pressure;
  settings.linkMetric = VisualLink::FlowRate;
  settings.heatmapMetric = heatmap ? VisualNode::Head : VisualNode::None;
  return settings;
}

void resolveOnATimeStepChange(benchmark::State& state) {
  const auto data = generatedData();
  const NetworkSymbologySettings settings = stepSettings(state.range(0) != 0);
  MapNetworkSymbologyResolver resolver;
  benchmark::DoNotOptimize(resolver.resolve(*data, settings, {}));
  int step = 0;
  for (auto _ : state) {
    state.PauseTiming();
    step = 1 - step;
    data->setCurrentSimulationResultIndex(step);
    state.ResumeTiming();
    benchmark::DoNotOptimize(resolver.resolve(*data, settings, {}));
  }
}
BENCHMARK(resolveOnATimeStepChange)->ArgName("heatmap")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void firstResolveOfANewResolver(benchmark::State& state) {
  const auto data = generatedData();
  const NetworkSymbologySettings settings = stepSettings(state.range(0) != 0);
  for (auto _ : state) {
    MapNetworkSymbologyResolver resolver;
    benchmark::DoNotOptimize(resolver.resolve(*data, settings, {}));
  }
}
BENCHMARK(firstResolveOfANewResolver)->ArgName("heatmap")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void legendContentAndBothLabelFormats(benchmark::State& state) {
  HydraulicData data;
  NetworkSymbologySettings settings = stepSettings(true);
  settings.linkMetric = VisualLink::Length;
  const NetworkSymbologyRanges ranges{20, 60, 10, 2500, 420, 480};
  for (auto _ : state) {
    benchmark::DoNotOptimize(velto::map::mapBgfxLegendContent(data, settings, ranges));
    benchmark::DoNotOptimize(velto::map::mapBgfxLabelValueFormat(data, settings, ranges, false));
    benchmark::DoNotOptimize(velto::map::mapBgfxLabelValueFormat(data, settings, ranges, true));
  }
}
BENCHMARK(legendContentAndBothLabelFormats)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  return runGuiBenchmarks(argc, argv);
}
