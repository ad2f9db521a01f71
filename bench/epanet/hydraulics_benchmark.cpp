// Full hydraulic runs (EN_openH to EN_closeH) of the largest shared networks in our toolkit and,
// in the same benchmark program, in the reference engine (its engine calls timed inside Node by
// tests/reference/hydraulics_benchmark.mjs, Node's start-up and the engine's load left out).
// The reference needs `npm ci` in tests/reference; without it its benchmarks are skipped.
#include <benchmark/benchmark.h>

#include <velto_epanet.h>
#include "reference_timings.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr int kRepetitions = 5;

std::string networkPath(const char* name) {
  const char* shared = std::getenv("VELTO_SHARED_DIR");
  const std::filesystem::path dir =
      shared != nullptr ? std::filesystem::path(shared) / "networks"
                        : std::filesystem::path(VELTO_SOURCE_DIR) / ".." / "shared" / "networks";
  return (dir / name).string();
}

// One timed run; returns the number of hydraulic periods, or -1 when a call failed.
int runHydraulics(EN_Project ph) {
  if (EN_openH(ph) >= 100 || EN_initH(ph, EN_NOSAVE) >= 100)
    return -1;
  int periods = 0;
  long t = 0;
  long step = 0;
  do {
    if (EN_runH(ph, &t) >= 100)
      return -1;
    ++periods;
    if (EN_nextH(ph, &step) >= 100)
      return -1;
  } while (step > 0);
  EN_closeH(ph);
  return periods;
}

// Each timed run is made on a project opened afresh (not timed), as the reference's script does,
// so that nothing one run keeps for the next (the matrix ordering) makes ours look faster.
void oursHydraulics(benchmark::State& state, const char* name) {
  const std::string path = networkPath(name);
  int periods = 0;
  for (auto _ : state) {
    state.PauseTiming();
    EN_Project ph = nullptr;
    EN_createproject(&ph);
    const bool opened = EN_open(ph, path.c_str(), "", "") < 100;
    state.ResumeTiming();
    periods = opened ? runHydraulics(ph) : -1;
    state.PauseTiming();
    EN_deleteproject(ph);
    state.ResumeTiming();
    if (!opened) {
      state.SkipWithError(("cannot open " + path).c_str());
      break;
    }
    if (periods < 0) {
      state.SkipWithError("a hydraulic step failed");
      break;
    }
  }
  state.counters["periods"] = periods;
}

void referenceHydraulics(benchmark::State& state, const char* name) {
  int periods = 0;
  const std::vector<double> seconds =
      velto::bench::referenceSeconds(networkPath(name), kRepetitions, "", periods);
  velto::bench::replayReferenceSeconds(state, seconds, periods);
}

}  // namespace

BENCHMARK_CAPTURE(oursHydraulics, Net6, "Net6.inp")->Unit(benchmark::kMillisecond)->Iterations(kRepetitions);
BENCHMARK_CAPTURE(referenceHydraulics, Net6, "Net6.inp")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRepetitions)
    ->UseManualTime();
BENCHMARK_CAPTURE(oursHydraulics, ky4, "ky4.inp")->Unit(benchmark::kMillisecond)->Iterations(kRepetitions);
BENCHMARK_CAPTURE(referenceHydraulics, ky4, "ky4.inp")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(kRepetitions)
    ->UseManualTime();
