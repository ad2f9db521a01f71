// Speed of the layered layout on a project's history: 10,000 revisions in 50 branches, a merge
// into the main line every 40 revisions, some merges spanning 2,000 layers.

#include <velto/app/projects_client/velto_graph_layout.h>

#include <benchmark/benchmark.h>

#include "merged_history.h"

#include <string>
#include <vector>

namespace {

using velto::app::LayeredVertex;
using velto::bench::mergedHistory;

// Argument 0: branches interleaved, every merge long; 1: branches worked in bursts.
void layoutLayeredDag(benchmark::State& state) {
  const auto work =
      state.range(0) == 0 ? velto::bench::BranchWork::Interleaved : velto::bench::BranchWork::Bursts;
  const std::vector<LayeredVertex> vertices = mergedHistory(10'000, 50, 40, work);
  int maxLayer = 0;
  for (auto _ : state) {
    const velto::app::LayeredDag dag = velto::app::layoutLayeredDag(vertices, 48, 80);
    benchmark::DoNotOptimize(dag.ok);
    maxLayer = dag.layers.empty() ? 0 : dag.layers.back();
  }
  // Each edge crosses one gap more than the layers it spans: a measure of the dummies.
  const velto::app::LayeredDag dag = velto::app::layoutLayeredDag(vertices, 48, 80);
  double spans = 0;
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    for (const auto& route : dag.routes[i]) {
      const auto from = std::stoul(route.fromId.substr(1));
      spans += dag.layers[i] - dag.layers[from];
    }
  }
  state.counters["lastLayer"] = maxLayer;
  state.counters["layerSpans"] = spans;
}
BENCHMARK(layoutLayeredDag)->Arg(0)->Arg(1)->ArgNames({"bursts"})->Unit(benchmark::kMillisecond);

}  // namespace
