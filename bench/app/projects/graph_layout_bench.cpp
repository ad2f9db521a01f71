// Speed of the layered layout on a project's history: 10,000 revisions in 50 branches, a merge
// into the main line every 40 revisions. A merged branch starts again from the merge; one
// long-lived branch is merged only at the end, across some 2,000 layers.

#include <velto/app/projects/velto_graph_layout.h>

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace {

using velto::app::LayeredVertex;

std::vector<LayeredVertex> mergedHistory(int revisions, int branches, int mergeEvery) {
  std::vector<LayeredVertex> vertices;
  std::vector<std::string> tips(static_cast<std::size_t>(branches));
  const auto commit = [&](std::vector<std::string> parents) {
    vertices.push_back({"r" + std::to_string(vertices.size()), std::move(parents), 224, 84});
    return vertices.back().id;
  };
  tips[0] = commit({});
  int nextMerged = 1;
  for (int k = 1; k < revisions; ++k) {
    if (k % mergeEvery == 0 || k == revisions - 1) {
      const int branch = k == revisions - 1 ? 1 : nextMerged;
      if (k != revisions - 1) {
        nextMerged = nextMerged % (branches - 1) + 1;
        if (nextMerged == 1) {
          nextMerged = 2;
        }
      }
      std::vector<std::string> parents{tips[0]};
      if (!tips[std::size_t(branch)].empty()) {
        parents.push_back(tips[std::size_t(branch)]);
      }
      tips[0] = commit(parents);
      if (branch != 1) {
        tips[std::size_t(branch)] = tips[0];
      }
      continue;
    }
    // The main line takes every fifth revision, the branches share the rest in turn.
    const int branch = k % 5 == 0 ? 0 : 1 + (k % (branches - 1));
    std::string& tip = tips[std::size_t(branch)];
    tip = commit({tip.empty() ? tips[0] : tip});
  }
  return vertices;
}

void layoutLayeredDag(benchmark::State& state) {
  const std::vector<LayeredVertex> vertices = mergedHistory(10'000, 50, 40);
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
BENCHMARK(layoutLayeredDag)->Unit(benchmark::kMillisecond);

}  // namespace
