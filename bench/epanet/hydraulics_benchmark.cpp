// Full hydraulic runs (EN_openH to EN_closeH) of the largest shared networks in our toolkit and,
// in the same benchmark program, in the reference engine (its engine calls timed inside Node by
// tests/reference/hydraulics_benchmark.mjs, Node's start-up and the engine's load left out).
// The reference needs `npm ci` in tests/reference; without it its benchmarks are skipped.
#include <benchmark/benchmark.h>
#include <velto_epanet.h>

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

// The reference engine's run times, one per repetition, from its Node script.
std::vector<double> referenceSeconds(const std::string& path, int& periods) {
  const std::string script = std::string(VELTO_SOURCE_DIR) + "/tests/reference/hydraulics_benchmark.mjs";
  const std::string command =
      "node \"" + script + "\" \"" + path + "\" " + std::to_string(kRepetitions) + " 2>/dev/null";
  std::vector<double> seconds;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return seconds;
  std::string output;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
    output += buffer;
  pclose(pipe);
  // {"seconds":[a,b,...],"steps":n}
  const auto open = output.find('[');
  const auto close = output.find(']');
  if (open == std::string::npos || close == std::string::npos)
    return seconds;
  const char* p = output.c_str() + open + 1;
  const char* end = output.c_str() + close;
  while (p < end) {
    char* next = nullptr;
    const double v = std::strtod(p, &next);
    if (next == p)
      break;
    seconds.push_back(v);
    p = next + 1;
  }
  const auto steps = output.find("\"steps\":");
  periods = steps == std::string::npos ? 0 : std::atoi(output.c_str() + steps + 8);
  return seconds;
}

void referenceHydraulics(benchmark::State& state, const char* name) {
  int periods = 0;
  const std::vector<double> seconds = referenceSeconds(networkPath(name), periods);
  if (seconds.empty()) {
    state.SkipWithError("the reference engine did not run (node, or npm ci in tests/reference)");
    for (auto _ : state) {
    }
    return;
  }
  std::size_t i = 0;
  for (auto _ : state)
    state.SetIterationTime(seconds[i++ % seconds.size()]);
  state.counters["periods"] = periods;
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
