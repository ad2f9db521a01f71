// A full run of Net6 (hydraulics and one water-age analysis) through the runner, against the same
// run made straight through the toolkit: once solving only, once reading and keeping the values
// the runner reads at every step. The counters show the steps each path kept, its page faults and
// the time freeing the kept steps took. The runner's overhead is its preparation, validation, build
// from the model and result records. Every run starts with freed memory handed back (cold), the
// warm variants reuse the memory of the run before. main() sets the application's allocation
// policy for every path (VELTO_BENCH_HEAP_POLICY=off leaves it out).
#include <benchmark/benchmark.h>
#include <velto/simulation/epanet_runner.h>
#include <velto/simulation/run_result_heap_policy.h>
#include <velto_epanet.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "process_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__unix__)
#include <sys/resource.h>
#endif

namespace {

using velto::bench::peakResidentMiB;

// The unit switch leaves a constant power as it stood (horsepower in a US file); the run engine's
// import stores kilowatts, so the toolkit path does the same to run the same network.
void keepPumpPowerInKilowatts(EN_Project ph, int links) {
  for (int i = 1; i <= links; ++i) {
    int type = 0;
    double power = 0.0;
    if (EN_getlinktype(ph, i, &type) == 0 && type == EN_PUMP &&
        EN_getlinkvalue(ph, i, EN_PUMP_POWER, &power) == 0 && power > 0.0) {
      EN_setlinkvalue(ph, i, EN_PUMP_POWER, power * 0.7457);
    }
  }
}

using namespace velto::simulation;

// Whether main() sets the application's allocation policy: always, unless VELTO_BENCH_HEAP_POLICY
// is "off" (to measure what it gains). It holds for every path alike.
bool heapPolicyWanted() {
  const char* policy = std::getenv("VELTO_BENCH_HEAP_POLICY");
  return policy == nullptr || std::string(policy) != "off";
}

// Hands the memory that earlier runs freed back to the system before a timed run, so that every
// path pays for first touching the pages it keeps: without it a path measured after another one
// reuses pages the first already faulted in, and looks cheaper than it is. Trimming gives the
// policy's reserved room back too, so it is reserved again, untouched.
// A warm run (`cold` false) reuses the memory of the run before it, as the application's second
// run does once the first one's results are dropped.
void startCold(benchmark::State& state, bool cold) {
  if (!cold) {
    return;
  }
  state.PauseTiming();
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
  if (heapPolicyWanted()) {
    reserveRunResultHeap();
  }
  state.ResumeTiming();
}

// Page faults of the process so far: a timed run's share shows how much memory it touched first.
double pageFaults() {
#if defined(__unix__)
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_minflt + usage.ru_majflt);
#else
  return 0.0;
#endif
}

// Milliseconds since `start`.
double millisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

std::string networkPath(const char* name) {
  const char* shared = std::getenv("VELTO_SHARED_DIR");
  const std::filesystem::path dir =
      shared != nullptr ? std::filesystem::path(shared) / "networks"
                        : std::filesystem::path(VELTO_SOURCE_DIR) / ".." / "shared" / "networks";
  return (dir / name).string();
}

void runThroughRunner(benchmark::State& state, const char* name, bool cold) {
  const EpanetRunner runner;
  const EpanetResultImport imported = runner.importInp(QString::fromStdString(networkPath(name)));
  if (!imported.status.success) {
    state.SkipWithError("cannot import the network");
    return;
  }
  EpanetRunRequest request;
  request.network = imported.network;
  WaterQualitySolverOptions age;
  age.analysis_type = WaterQualityAnalysisType::WaterAge;
  request.quality_runs = {age};
  for (auto _ : state) {
    startCold(state, cold);
    const double faultsBefore = pageFaults();
    EpanetResultRun result = runner.run(request);
    if (!result.hydraulics.status.success) {
      state.SkipWithError("the run failed");
      break;
    }
    // Steps kept, to compare with the toolkit path's: an analysis the toolkit cannot run stores none.
    state.counters["hydraulic_steps"] = static_cast<double>(result.hydraulics.results.size());
    state.counters["quality_steps"] =
        static_cast<double>(result.quality_results.first().timeline.results.size());
    benchmark::DoNotOptimize(result);
    // Freeing the kept steps is part of the run on both paths; the counter shows its share.
    const auto freeing = std::chrono::steady_clock::now();
    result = EpanetResultRun();
    state.counters["free_ms"] = millisecondsSince(freeing);
    state.counters["page_faults"] = pageFaults() - faultsBefore;
    state.counters["peak_rss_mib"] = peakResidentMiB();
  }
}

// The values the runner reads per step, kept per step in storage reserved once for the step as the
// runner's records are, so that the comparison is about the run and not about how values are kept.
using Steps = std::vector<std::vector<double>>;

// Which entities get the values only their kind has: tank levels and volumes, pump states; and
// which are named by a control or rule, fixed for the run and asked once, as the runner does.
struct Kinds {
  std::vector<int> tanks;
  std::vector<int> pumps;
  std::vector<double> nodesInControl;
  std::vector<double> linksInControl;
};

Kinds kindsOf(EN_Project ph, int nodes, int links) {
  Kinds kinds;
  int type = 0;
  for (int i = 1; i <= nodes; ++i) {
    if (EN_getnodetype(ph, i, &type) == 0 && type == EN_TANK) {
      kinds.tanks.push_back(i);
    }
  }
  for (int i = 1; i <= links; ++i) {
    if (EN_getlinktype(ph, i, &type) == 0 && type == EN_PUMP) {
      kinds.pumps.push_back(i);
    }
  }
  kinds.nodesInControl.resize(static_cast<std::size_t>(nodes));
  for (int i = 1; i <= nodes; ++i) {
    EN_getnodevalue(ph, i, EN_NODE_INCONTROL, &kinds.nodesInControl[static_cast<std::size_t>(i - 1)]);
  }
  kinds.linksInControl.resize(static_cast<std::size_t>(links));
  for (int i = 1; i <= links; ++i) {
    EN_getlinkvalue(ph, i, EN_LINK_INCONTROL, &kinds.linksInControl[static_cast<std::size_t>(i - 1)]);
  }
  return kinds;
}

void readStep(EN_Project ph, int nodes, int links, const Kinds& kinds, Steps& steps) {
  constexpr int kNodeCodes[] = {EN_FULLDEMAND,  EN_DEMANDFLOW,  EN_DEMANDDEFICIT, EN_DEMAND,
                                EN_EMITTERFLOW, EN_LEAKAGEFLOW, EN_HEAD,          EN_PRESSURE};
  constexpr int kLinkCodes[] = {EN_FLOW, EN_LINK_LEAKAGE, EN_VELOCITY, EN_HEADLOSS, EN_STATUS, EN_SETTING};
  constexpr int kTankCodes[] = {EN_TANKLEVEL, EN_TANKVOLUME, EN_MIXZONEVOL};
  constexpr int kPumpCodes[] = {EN_PUMP_STATE, EN_PUMP_EFFIC, EN_ENERGY};
  constexpr int kStatistics[] = {EN_ITERATIONS,     EN_RELATIVEERROR,   EN_MAXHEADERROR, EN_MAXFLOWCHANGE,
                                 EN_DEFICIENTNODES, EN_DEMANDREDUCTION, EN_LEAKAGELOSS};
  std::vector<double>& sink = steps.emplace_back();
  sink.reserve((std::size(kNodeCodes) + 1) * static_cast<std::size_t>(nodes) +
               (std::size(kLinkCodes) + 1) * static_cast<std::size_t>(links) +
               std::size(kTankCodes) * kinds.tanks.size() + std::size(kPumpCodes) * kinds.pumps.size() +
               std::size(kStatistics) + 2);
  double v = 0.0;
  for (int i = 1; i <= nodes; ++i) {
    for (int code : kNodeCodes) {
      EN_getnodevalue(ph, i, code, &v);
      sink.push_back(v);
    }
    sink.push_back(kinds.nodesInControl[static_cast<std::size_t>(i - 1)]);
  }
  for (int i : kinds.tanks) {
    for (int code : kTankCodes) {
      EN_getnodevalue(ph, i, code, &v);
      sink.push_back(v);
    }
  }
  for (int i = 1; i <= links; ++i) {
    for (int code : kLinkCodes) {
      EN_getlinkvalue(ph, i, code, &v);
      sink.push_back(v);
    }
    sink.push_back(kinds.linksInControl[static_cast<std::size_t>(i - 1)]);
  }
  for (int i : kinds.pumps) {
    for (int code : kPumpCodes) {
      EN_getlinkvalue(ph, i, code, &v);
      sink.push_back(v);
    }
  }
  for (int code : kStatistics) {
    EN_getstatistic(ph, code, &v);
    sink.push_back(v);
  }
  int event = 0;
  long duration = 0;
  int element = 0;
  EN_timetonextevent(ph, &event, &duration, &element);
  sink.push_back(static_cast<double>(event));
  sink.push_back(static_cast<double>(duration));
}

// Each step's qualities and the cumulative mass balance, which the runner keeps with every step.
void readQualityStep(EN_Project ph, int nodes, int links, Steps& steps) {
  std::vector<double>& sink = steps.emplace_back();
  sink.reserve(static_cast<std::size_t>(nodes + links) + 1);
  double q = 0.0;
  for (int i = 1; i <= nodes; ++i) {
    EN_getnodevalue(ph, i, EN_QUALITY, &q);
    sink.push_back(q);
  }
  // All links' at once, as the runner's reader asks for them.
  sink.resize(sink.size() + static_cast<std::size_t>(links));
  EN_getlinkvalues(ph, EN_LINKQUAL, sink.data() + sink.size() - static_cast<std::size_t>(links));
  EN_getstatistic(ph, EN_MASSBALANCE, &q);
  sink.push_back(q);
}

void runThroughToolkit(benchmark::State& state, const char* name, bool read, bool cold) {
  const std::string path = networkPath(name);
  for (auto _ : state) {
    startCold(state, cold);
    const double faultsBefore = pageFaults();
    EN_Project ph = nullptr;
    EN_createproject(&ph);
    if (EN_open(ph, path.c_str(), "", "") >= 100) {
      state.SkipWithError("cannot open the network");
      EN_deleteproject(ph);
      break;
    }
    EN_setflowunits(ph, EN_CMH);
    EN_setoption(ph, EN_PRESS_UNITS, EN_METERS);
    int nodes = 0;
    int links = 0;
    EN_getcount(ph, EN_NODECOUNT, &nodes);
    EN_getcount(ph, EN_LINKCOUNT, &links);
    keepPumpPowerInKilowatts(ph, links);
    const Kinds kinds = kindsOf(ph, nodes, links);
    Steps hydraulicSteps;
    Steps qualitySteps;
    long t = 0;
    long step = 0;
    EN_openH(ph);
    EN_initH(ph, EN_SAVE_AND_INIT);
    do {
      if (EN_runH(ph, &t) >= 100) {
        state.SkipWithError("the hydraulic run failed");
        break;
      }
      if (read) {
        readStep(ph, nodes, links, kinds, hydraulicSteps);
      }
      EN_nextH(ph, &step);
    } while (step > 0);
    EN_closeH(ph);
    EN_saveH(ph);
    EN_setqualtype(ph, EN_AGE, "", "", "");
    // A toolkit without a quality solver fails EN_openQ: then no quality step is read or stored,
    // as in the runner, whose analysis fails the same way.
    const bool qualityOpen = EN_openQ(ph) < 100 && EN_initQ(ph, EN_SAVE) < 100;
    long left = 0;
    while (qualityOpen && EN_runQ(ph, &t) < 100) {
      if (read) {
        readQualityStep(ph, nodes, links, qualitySteps);
      }
      if (EN_stepQ(ph, &left) >= 100 || left <= 0) {
        break;
      }
    }
    EN_closeQ(ph);
    state.counters["hydraulic_steps"] = static_cast<double>(hydraulicSteps.size());
    state.counters["quality_steps"] = static_cast<double>(qualitySteps.size());
    benchmark::DoNotOptimize(hydraulicSteps);
    benchmark::DoNotOptimize(qualitySteps);
    EN_close(ph);
    EN_deleteproject(ph);
    const auto freeing = std::chrono::steady_clock::now();
    Steps().swap(hydraulicSteps);
    Steps().swap(qualitySteps);
    state.counters["free_ms"] = millisecondsSince(freeing);
    state.counters["page_faults"] = pageFaults() - faultsBefore;
  }
}

// What keeping the runner's records costs by itself, without the toolkit: the records of Net6's
// entities over its stored steps (608 hydraulic, 1,478 water-age; the counters of the runs above),
// built in place as the readers build them, against the same records without their id and UUID
// (plain doubles of the same remaining width) and against the values the toolkit path keeps.
enum class Kept { Records, RecordsWithoutIdentity, ToolkitValues };

constexpr int kNet6HydraulicSteps = 608;
constexpr int kNet6QualitySteps = 1478;

// A value record of `Record`'s width less its id and UUID.
template <typename Record>
struct WithoutIdentity {
  double values[(sizeof(Record) - sizeof(QString) - sizeof(QUuid)) / sizeof(double)] = {};
};

template <typename Record, typename Entity>
void keepRecords(const QList<Entity>& entities, Kept kept, QList<Record>& records,
                 QList<WithoutIdentity<Record>>& widths) {
  if (kept == Kept::Records) {
    records.reserve(entities.size());
    for (const Entity& entity : entities) {
      Record& record = records.emplaceBack();
      record.id = entity.id;
      record.uuid = entity.uuid;
    }
  } else {
    widths.resize(entities.size());
  }
}

// One step's lists, of one of the three kinds.
template <typename Step>
struct KeptStep {
  Step records;
  QList<WithoutIdentity<typename decltype(Step::junctions)::value_type>> junctions;
  QList<WithoutIdentity<typename decltype(Step::reservoirs)::value_type>> reservoirs;
  QList<WithoutIdentity<typename decltype(Step::tanks)::value_type>> tanks;
  QList<WithoutIdentity<typename decltype(Step::pipes)::value_type>> pipes;
  QList<WithoutIdentity<typename decltype(Step::pumps)::value_type>> pumps;
  QList<WithoutIdentity<typename decltype(Step::valves)::value_type>> valves;
  std::vector<double> values;
};

template <typename Step>
void keepStep(const velto::model::NetworkHydraulic& network, Kept kept, std::size_t toolkitValues,
              KeptStep<Step>& step) {
  if (kept == Kept::ToolkitValues) {
    step.values.assign(toolkitValues, 0.0);
    return;
  }
  keepRecords(network.nodes_junctions, kept, step.records.junctions, step.junctions);
  keepRecords(network.nodes_reservoirs, kept, step.records.reservoirs, step.reservoirs);
  keepRecords(network.nodes_tanks, kept, step.records.tanks, step.tanks);
  keepRecords(network.links_pipes, kept, step.records.pipes, step.pipes);
  keepRecords(network.links_pumps, kept, step.records.pumps, step.pumps);
  keepRecords(network.links_valves, kept, step.records.valves, step.valves);
}

// The bytes of one step's lists of `Step`.
template <typename Step>
double stepBytes(const velto::model::NetworkHydraulic& n, Kept kept) {
  const bool full = kept == Kept::Records;
  auto width = [full](auto record) {
    using Record = decltype(record);
    return static_cast<double>(full ? sizeof(Record) : sizeof(WithoutIdentity<Record>));
  };
  return width(typename decltype(Step::junctions)::value_type{}) *
             static_cast<double>(n.nodes_junctions.size()) +
         width(typename decltype(Step::reservoirs)::value_type{}) *
             static_cast<double>(n.nodes_reservoirs.size()) +
         width(typename decltype(Step::tanks)::value_type{}) * static_cast<double>(n.nodes_tanks.size()) +
         width(typename decltype(Step::pipes)::value_type{}) * static_cast<double>(n.links_pipes.size()) +
         width(typename decltype(Step::pumps)::value_type{}) * static_cast<double>(n.links_pumps.size()) +
         width(typename decltype(Step::valves)::value_type{}) * static_cast<double>(n.links_valves.size());
}

void keepRunRecords(benchmark::State& state, const char* name, Kept kept) {
  const EpanetResultImport imported = EpanetRunner().importInp(QString::fromStdString(networkPath(name)));
  if (!imported.status.success) {
    state.SkipWithError("cannot import the network");
    return;
  }
  const velto::model::NetworkHydraulic& network = imported.network;
  const auto nodes = static_cast<std::size_t>(network.nodes_junctions.size() +
                                              network.nodes_reservoirs.size() + network.nodes_tanks.size());
  const auto links = static_cast<std::size_t>(network.links_pipes.size() + network.links_pumps.size() +
                                              network.links_valves.size());
  const std::size_t hydraulicValues = 9 * nodes + 7 * links;
  const std::size_t qualityValues = nodes + links + 1;
  for (auto _ : state) {
    startCold(state, true);
    const double faultsBefore = pageFaults();
    QList<KeptStep<HydraulicSimulationResult>> hydraulics;
    QList<KeptStep<WaterQualitySimulationResult>> qualities;
    for (int i = 0; i < kNet6HydraulicSteps; ++i) {
      keepStep(network, kept, hydraulicValues, hydraulics.emplaceBack());
    }
    for (int i = 0; i < kNet6QualitySteps; ++i) {
      keepStep(network, kept, qualityValues, qualities.emplaceBack());
    }
    benchmark::DoNotOptimize(hydraulics);
    benchmark::DoNotOptimize(qualities);
    state.counters["page_faults"] = pageFaults() - faultsBefore;
  }
  const double bytes = kept == Kept::ToolkitValues
                           ? sizeof(double) * static_cast<double>(kNet6HydraulicSteps * hydraulicValues +
                                                                  kNet6QualitySteps * qualityValues)
                           : kNet6HydraulicSteps * stepBytes<HydraulicSimulationResult>(network, kept) +
                                 kNet6QualitySteps * stepBytes<WaterQualitySimulationResult>(network, kept);
  state.counters["kept_MB"] = bytes / 1e6;
}

}  // namespace

BENCHMARK_CAPTURE(runThroughRunner, Net6, "Net6.inp", true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runThroughToolkit, Net6SolveOnly, "Net6.inp", false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runThroughToolkit, Net6WithReads, "Net6.inp", true, true)->Unit(benchmark::kMillisecond);
// The same after one untimed run whose memory the timed one reuses.
BENCHMARK_CAPTURE(runThroughRunner, Net6Warm, "Net6.inp", false)
    ->MinWarmUpTime(0.001)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runThroughToolkit, Net6WithReadsWarm, "Net6.inp", true, false)
    ->MinWarmUpTime(0.001)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_CAPTURE(keepRunRecords, Net6Records, "Net6.inp", Kept::Records)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(keepRunRecords, Net6RecordsWithoutIdentity, "Net6.inp", Kept::RecordsWithoutIdentity)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(keepRunRecords, Net6ToolkitValues, "Net6.inp", Kept::ToolkitValues)
    ->Unit(benchmark::kMillisecond);

// Hydraulics and the analyses of `analyses` (a string of c = chemical, a = age, t = trace) through
// a runner allowed `threads` analyses at once. Hydraulics alone and each analysis alone give the
// parts the concurrent run is compared with: at best the hydraulics plus the slowest analysis.
void runAnalyses(benchmark::State& state, const char* name, const char* analyses, int threads) {
  const EpanetRunner runner(threads);
  const EpanetResultImport imported = runner.importInp(QString::fromStdString(networkPath(name)));
  if (!imported.status.success || imported.network.nodes_reservoirs.isEmpty()) {
    state.SkipWithError("cannot import the network");
    return;
  }
  EpanetRunRequest request;
  request.network = imported.network;
  for (const char* kind = analyses; *kind != '\0'; ++kind) {
    WaterQualitySolverOptions options;
    options.analysis_type = *kind == 'c'   ? WaterQualityAnalysisType::Chemical
                            : *kind == 'a' ? WaterQualityAnalysisType::WaterAge
                                           : WaterQualityAnalysisType::SourceTrace;
    options.chemical_name = QStringLiteral("Chlorine");
    options.source_trace_node_uuid = imported.network.nodes_reservoirs.first().uuid;
    request.quality_runs.append(options);
  }
  for (auto _ : state) {
    startCold(state, true);
    EpanetResultRun result = runner.run(request);
    if (result.state == EpanetRunState::Failed) {
      state.SkipWithError("the run failed");
      break;
    }
    benchmark::DoNotOptimize(result);
    state.counters["peak_rss_mib"] = peakResidentMiB();
    result = EpanetResultRun();
  }
}

BENCHMARK_CAPTURE(runAnalyses, Net6Hydraulics, "Net6.inp", "", 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(runAnalyses, Net6Chemical, "Net6.inp", "c", 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(runAnalyses, Net6Age, "Net6.inp", "a", 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(runAnalyses, Net6Trace, "Net6.inp", "t", 1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(runAnalyses, Net6ThreeOneAfterAnother, "Net6.inp", "cat", 1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(runAnalyses, Net6ThreeOnFourThreads, "Net6.inp", "cat", 4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The application's allocation policy, set once before anything runs, as its main() does.
int main(int argc, char** argv) {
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
