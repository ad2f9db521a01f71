// A user's whole run (EN_open, hydraulics saved for quality, the file's water-quality analysis)
// of the largest shared networks and of a generated 50,000-node network, in our toolkit and, in
// the same benchmark program, in the reference engine (its engine calls timed inside Node by
// tests/reference/hydraulics_benchmark.mjs --whole). Each timed run uses a fresh project. The
// reference needs `npm ci` in tests/reference; without it its benchmarks are skipped.
#include <benchmark/benchmark.h>

#include "reference_timings.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "mesh_network.h"
#include "whole_run.h"

namespace {

constexpr int kRepetitions = 3;
constexpr int kLargeSide = 224;  // 50,176 junctions

std::string networkPath(const std::string& name) {
  if (name == "large") {
    static const std::string large =
        velto::test::writeMeshNetwork(kLargeSide, 24, std::filesystem::temp_directory_path()).string();
    return large;
  }
  const char* shared = std::getenv("VELTO_SHARED_DIR");
  const std::filesystem::path dir =
      shared != nullptr ? std::filesystem::path(shared) / "networks"
                        : std::filesystem::path(VELTO_SOURCE_DIR) / ".." / "shared" / "networks";
  return (dir / name).string();
}

void oursWhole(benchmark::State& state, const char* name) {
  const std::string path = networkPath(name);
  int periods = 0;
  for (auto _ : state) {
    state.PauseTiming();
    EN_Project ph = nullptr;
    EN_createproject(&ph);
    state.ResumeTiming();
    const velto::bench::WholeRun run = velto::bench::runWhole(ph, path);
    state.PauseTiming();
    EN_deleteproject(ph);
    state.ResumeTiming();
    if (run.error != 0) {
      state.SkipWithError(("error " + std::to_string(run.error) + " in " + path).c_str());
      break;
    }
    periods = run.periods;
  }
  state.counters["periods"] = periods;
}

void referenceWhole(benchmark::State& state, const char* name) {
  int periods = 0;
  const std::vector<double> seconds =
      velto::bench::referenceSeconds(networkPath(name), kRepetitions, " --whole", periods);
  velto::bench::replayReferenceSeconds(state, seconds, periods);
}

}  // namespace

#define WHOLE_RUN(label, file)                                                                        \
  BENCHMARK_CAPTURE(oursWhole, label, file)->Unit(benchmark::kMillisecond)->Iterations(kRepetitions); \
  BENCHMARK_CAPTURE(referenceWhole, label, file)                                                      \
      ->Unit(benchmark::kMillisecond)                                                                 \
      ->Iterations(kRepetitions)                                                                      \
      ->UseManualTime()

WHOLE_RUN(Net6, "Net6.inp");
WHOLE_RUN(Net3, "Net3.inp");
WHOLE_RUN(ky4, "ky4.inp");
WHOLE_RUN(Large50k, "large");
