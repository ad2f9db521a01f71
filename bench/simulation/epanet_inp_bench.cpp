// The INP import of the largest shared networks (epanet_open_benchmark times the toolkit's
// EN_open of the same files alone), and the INP export of Net6 (preparation, build and text).
#include <benchmark/benchmark.h>
#include <velto/simulation/epanet_runner.h>

#include "bench_networks.h"

namespace {

using velto::bench::sharedNetworkPath;

// The path is resolved once outside the loop, while each iteration repeats the whole import and
// also destroys its result.
void importNetwork(benchmark::State& state, const char* name) {
  const QString path = QString::fromStdString(sharedNetworkPath(name));
  for (auto _ : state) {
    const velto::simulation::EpanetResultImport result = velto::simulation::importEpanetInp(path);
    if (!result.status.success) {
      state.SkipWithError("import failed");
      // SkipWithError only marks the run as failed; the break is what leaves the loop.
      break;
    }
    benchmark::DoNotOptimize(result.network.nodes_junctions.size());
  }
}

// The import happens once, before timing, and the same request is exported in each iteration.
void exportNetwork(benchmark::State& state, const char* name) {
  const velto::simulation::EpanetRunner runner;
  const velto::simulation::EpanetResultImport imported =
      runner.importInp(QString::fromStdString(sharedNetworkPath(name)));
  velto::simulation::EpanetRunRequest request;
  request.network = imported.network;
  // Quality runs sit beside the network in the import result, so they have to be handed over
  // separately.
  request.quality_runs = imported.quality_runs;
  for (auto _ : state) {
    const velto::simulation::EpanetResultInp result = runner.retrieveInp(request);
    if (!result.status.success) {
      state.SkipWithError("export failed");
      break;
    }
    benchmark::DoNotOptimize(result.inp_text.size());
  }
}

}  // namespace

// The second argument only labels the benchmark in the output; the quoted file name is what
// reaches the function.
BENCHMARK_CAPTURE(importNetwork, Net6, "Net6.inp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(importNetwork, ky4, "ky4.inp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(exportNetwork, Net6, "Net6.inp")->Unit(benchmark::kMillisecond);
