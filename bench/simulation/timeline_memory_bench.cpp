// What the kept timelines of a run cost in memory: Net6 over 96 h with hydraulics and water age,
// and a generated grid of about 50,000 junctions over a week at 15-minute steps (hydraulics, and
// hydraulics with water age). Counters:
// - kept_MB: heap bytes the run's result holds once the run is over (mallinfo2, all threads on
//   the one arena that main() asks for, so that the count sees the workers' allocations too);
// - values_MB: the bytes of the values the timelines hold, counted as the toolkit path of
//   simulation_runner_bench keeps them (per hydraulic step 9 values per node and 7 per link, per
//   quality step one per node and link and the mass balance);
// - kept_per_value: their ratio;
// - peak_rss_mib: the process's peak resident size so far (run one benchmark per process with
//   --benchmark_filter for a run's own peak).
// The ReadWhole cases then read every record of every step, hydraulic and quality, through the
// lists as a user scrubbing the whole timeline has the window do, and count the peak after it.
// VELTO_BENCH_HEAP_POLICY=off leaves the application's allocation policy out;
// VELTO_BENCH_GRID_SIDE and VELTO_BENCH_GRID_HOURS make the grid smaller or its run shorter, to
// look at the shape of its memory under a heap profiler.
#include <benchmark/benchmark.h>
#include <velto/simulation/epanet_runner.h>
#include <velto/simulation/run_result_heap_policy.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <QTemporaryDir>

#include "mesh_network.h"
#include "process_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

using velto::bench::peakResidentMiB;

using namespace velto::simulation;

bool heapPolicyWanted() {
  const char* policy = std::getenv("VELTO_BENCH_HEAP_POLICY");
  return policy == nullptr || std::string(policy) != "off";
}

double heapBytesInUse() {
#if defined(__GLIBC__)
  const struct mallinfo2 info = mallinfo2();
  return static_cast<double>(info.uordblks + info.hblkhd);
#else
  return 0.0;
#endif
}

std::string networkPath(const char* name) {
  const char* shared = std::getenv("VELTO_SHARED_DIR");
  const std::filesystem::path dir =
      shared != nullptr ? std::filesystem::path(shared) / "networks"
                        : std::filesystem::path(VELTO_SOURCE_DIR) / ".." / "shared" / "networks";
  return (dir / name).string();
}

// The toolkit path's count of the values a run's timelines hold, in bytes.
double valueBytes(const EpanetRunRequest& request, const EpanetResultRun& run) {
  const auto& n = request.network;
  const double nodes =
      static_cast<double>(n.nodes_junctions.size() + n.nodes_reservoirs.size() + n.nodes_tanks.size());
  const double links =
      static_cast<double>(n.links_pipes.size() + n.links_pumps.size() + n.links_valves.size());
  double values = static_cast<double>(run.hydraulics.results.size()) * (9.0 * nodes + 7.0 * links);
  for (const EpanetQualityResult& quality : run.quality_results) {
    values += static_cast<double>(quality.timeline.results.size()) * (nodes + links + 1.0);
  }
  return values * sizeof(double);
}

// Reads every record of every step; the sum keeps the reads from being left out.
template <typename Steps>
double readEveryRecord(const Steps& steps) {
  double sum = 0.0;
  for (qsizetype i = 0; i < steps.size(); ++i) {
    const auto& record = steps.at(i);
    sum += static_cast<double>(record.junctions.size() + record.pipes.size());
    if (!record.junctions.isEmpty()) {
      sum += record.junctions.constLast().id.size();
    }
  }
  return sum;
}

void keepRun(benchmark::State& state, const EpanetRunRequest& request, bool readWhole = false) {
  const EpanetRunner runner;
  for (auto _ : state) {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
    const double before = heapBytesInUse();
    EpanetResultRun run = runner.run(request);
    if (!run.hydraulics.status.success) {
      state.SkipWithError("the run failed");
      break;
    }
    const double kept = heapBytesInUse() - before;
    const double values = valueBytes(request, run);
    state.counters["hydraulic_steps"] = static_cast<double>(run.hydraulics.results.size());
    state.counters["quality_steps"] =
        run.quality_results.isEmpty()
            ? 0.0
            : static_cast<double>(run.quality_results.first().timeline.results.size());
    state.counters["kept_MB"] = kept / 1e6;
    state.counters["values_MB"] = values / 1e6;
    state.counters["kept_per_value"] = kept / values;
    state.counters["peak_rss_mib"] = peakResidentMiB();
    if (readWhole) {
      double read = readEveryRecord(run.hydraulics.results);
      for (const EpanetQualityResult& quality : run.quality_results) {
        read += readEveryRecord(quality.timeline.results);
      }
      benchmark::DoNotOptimize(read);
      state.counters["read_peak_rss_mib"] = peakResidentMiB();
      state.counters["read_heap_MB"] = (heapBytesInUse() - before) / 1e6;
    }
    benchmark::DoNotOptimize(run);
  }
}

EpanetRunRequest requestFor(const QString& path, bool age, bool ownAnalysis = false) {
  EpanetRunRequest request;
  const EpanetResultImport imported = EpanetRunner().importInp(path);
  if (!imported.status.success) {
    return request;
  }
  request.network = imported.network;
  if (ownAnalysis) {
    request.quality_runs = imported.quality_runs;
  } else if (age) {
    WaterQualitySolverOptions options;
    options.analysis_type = WaterQualityAnalysisType::WaterAge;
    request.quality_runs = {options};
  }
  return request;
}

void net6(benchmark::State& state) {
  const EpanetRunRequest request = requestFor(QString::fromStdString(networkPath("Net6.inp")), true);
  if (request.network.nodes_junctions.isEmpty()) {
    state.SkipWithError("cannot import the network");
    return;
  }
  keepRun(state, request);
}

// Net6 over 96 h with the chemical analysis its file asks for, every record read.
void net6ChemicalReadWhole(benchmark::State& state) {
  const EpanetRunRequest request = requestFor(QString::fromStdString(networkPath("Net6.inp")), false, true);
  if (request.network.nodes_junctions.isEmpty() || request.quality_runs.isEmpty()) {
    state.SkipWithError("cannot import the network with its analysis");
    return;
  }
  keepRun(state, request, true);
}

int gridSetting(const char* name, int otherwise) {
  const char* value = std::getenv(name);
  const int parsed = value != nullptr ? std::atoi(value) : 0;
  return parsed > 0 ? parsed : otherwise;
}

// A 224 x 224 grid (50,176 junctions, about 100,000 pipes) over 168 h at 15-minute hydraulic and
// report steps.
void gridWeek(benchmark::State& state, bool age, bool readWhole = false) {
  QTemporaryDir dir;
  const std::filesystem::path path =
      velto::test::writeMeshNetwork(gridSetting("VELTO_BENCH_GRID_SIDE", 224),
                                    gridSetting("VELTO_BENCH_GRID_HOURS", 168), dir.path().toStdString());
  EpanetRunRequest request = requestFor(QString::fromStdString(path.string()), age);
  if (request.network.nodes_junctions.isEmpty()) {
    state.SkipWithError("cannot import the network");
    return;
  }
  request.network.timestep_hydraulic_s = 900;
  request.network.timestep_report_s = 900;
  request.network.timestep_quality_s = 900;
  keepRun(state, request, readWhole);
}

}  // namespace

BENCHMARK(net6)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(gridWeek, Hydraulics, false)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(gridWeek, HydraulicsAndAge, true)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(net6ChemicalReadWhole)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(gridWeek, HydraulicsAndAgeReadWhole, true, true)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // One arena for every thread, so that mallinfo2 counts what the runner's workers keep.
  mallopt(M_ARENA_MAX, 1);
#endif
  const bool applied = heapPolicyWanted() && velto::simulation::applyRunResultHeapPolicy();
  benchmark::AddCustomContext("run_result_heap_policy", applied ? "on" : "off");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
