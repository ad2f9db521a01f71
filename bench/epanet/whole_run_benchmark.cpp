// A user's whole run (EN_open with the report the file asks for, hydraulics saved for quality,
// the file's water-quality analysis) of the largest shared networks (Net6 also over 300 h), of a
// generated 50,000-junction mesh and of a 20,000-junction Darcy-Weisbach one, in our toolkit and,
// round by round, in native EPANET (../shared/tools/epanet-native, a process per run, its own
// run_ms) and in the WebAssembly reference (tests/reference/hydraulics_benchmark.mjs --whole, a
// Node process per run that times its run after a warm-up one). Ours is timed by wall clock
// from project creation to deletion, as native's driver times itself, twice a round: first after
// the peers' processes have had the core (cold caches, set beside native's run, the only one of
// its process), then at once again (warm, set beside the reference's run, which follows its
// warm-up run in one process). At least five rounds (more of the short networks, whose times a
// loaded machine scatters more). After the benchmarks the program prints, per network, the
// medians and each peer's time over ours, and the geometric means of those ratios.
// A peer that is missing (no native program; no `npm ci` in tests/reference) is left out of the
// table. With --every-shared-network, every shared input file that opens is timed too.
#include <benchmark/benchmark.h>

#include "reference_timings.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "mesh_network.h"
#include "whole_run.h"

namespace {

constexpr int kRepetitions = 5;          // at least, per engine and network
constexpr int kShortRepetitions = 15;    // networks whose whole run takes milliseconds
constexpr int kLargeSide = 224;          // 50,176 junctions
constexpr int kDarcyWeisbachSide = 144;  // 20,736 junctions, Darcy-Weisbach head loss

// The inputs this run generates, in a folder of its own that goes with the program: two runs at
// once (say from two work trees) must not write over each other's files while they read them.
class ScratchFolder {
public:
  ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velto-whole-run-XXXXXX").string();
    if (::mkdtemp(pattern.data()) != nullptr)
      path_ = pattern;
    else
      std::fprintf(stderr, "cannot make a scratch folder in %s: %s\n",
                   std::filesystem::temp_directory_path().c_str(), std::strerror(errno));
  }
  ~ScratchFolder() {
    std::error_code ignored;
    if (!path_.empty())
      std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  // Empty when the folder could not be made: the generated networks then have no path, and the
  // engines report the file missing.
  const std::filesystem::path& path() const { return path_; }

private:
  std::filesystem::path path_;
};

const std::filesystem::path& scratchFolder() {
  static const ScratchFolder folder;
  return folder.path();
}

// Net6 run over 300 h instead of its own 96 (608 hydraulic periods), as a long run; both engines
// read the same copy.
std::string longNet6Path(const std::filesystem::path& net6) {
  std::ifstream in(net6, std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto at = text.find("Duration 96:00");
  if (at == std::string::npos || scratchFolder().empty())
    return {};  // another Net6, or no scratch folder: the benchmark reports the file's error
  text.replace(at, 14, "Duration 300:00");
  const std::filesystem::path out = scratchFolder() / "velto-bench-net6-300h.inp";
  std::ofstream(out, std::ios::binary) << text;
  return out.string();
}

std::filesystem::path sharedFolder() {
  const char* shared = std::getenv("VELTO_SHARED_DIR");
  return shared != nullptr ? std::filesystem::path(shared)
                           : std::filesystem::path(VELTO_SOURCE_DIR) / ".." / "shared";
}

std::string networkPath(const std::string& name) {
  using velto::test::MeshHeadLoss;
  if (name == "large") {
    static const std::string large =
        scratchFolder().empty() ? std::string()
                                : velto::test::writeMeshNetwork(kLargeSide, 24, scratchFolder()).string();
    return large;
  }
  if (name == "large-dw") {
    static const std::string large =
        scratchFolder().empty() ? std::string()
                                : velto::test::writeMeshNetwork(kDarcyWeisbachSide, 24, scratchFolder(),
                                                                MeshHeadLoss::DarcyWeisbach)
                                      .string();
    return large;
  }
  const std::filesystem::path dir = sharedFolder() / "networks";
  if (name == "Net6-300h") {
    static const std::string long6 = longNet6Path(dir / "Net6.inp");
    return long6;
  }
  return (dir / name).string();
}

// Each engine's run times per network label, for the summary after the benchmarks.
struct WholeRunTimes {
  std::vector<double> ours, oursWarm, native, reference;
};
std::map<std::string, WholeRunTimes>& wholeRunTimes() {
  static std::map<std::string, WholeRunTimes> times;
  return times;
}

// One run on a fresh project, timed from its creation to its deletion as native EPANET's driver
// times its own.
double timedWholeRun(const std::string& path, velto::bench::WholeRun& run) {
  const auto start = std::chrono::steady_clock::now();
  EN_Project ph = nullptr;
  EN_createproject(&ph);
  run = velto::bench::runWhole(ph, path);
  EN_deleteproject(ph);
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  return seconds.count();
}

// Native EPANET's own time of one whole run of `path` (its driver's run_ms, project creation to
// deletion, with the report written to /dev/null as the file asks), in a process of its own;
// negative when the program is missing or the run failed.
double nativeSeconds(const std::string& path) {
  static const std::string program =
      (sharedFolder() / "tools" / "epanet-native" / "epanet-native-run").string();
  const std::string command = "\"" + program + "\" --time-only --timing \"" + path + "\" 2>&1 >/dev/null";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return -1.0;
  double ms = -1.0;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
    (void)std::sscanf(buffer, "timing run_ms %lf", &ms);
  return pclose(pipe) == 0 && ms >= 0.0 ? ms / 1e3 : -1.0;
}

// One round on a network: our run (the benchmark's time) and at once another, then native
// EPANET's and the reference's, each in a process of its own. Alternating the engines round by
// round lets a loaded machine's slow whiles fall on all three alike; pinned to one core
// (taskset), the child processes inherit it. The peers' processes leave the caches holding
// theirs: on the smallest files our first run of a round takes six or seven times as long as
// the one after it, so each peer is set beside our run measured as it is measured itself.
void wholeRunRounds(benchmark::State& state, const char* label, const char* name) {
  const std::string path = networkPath(name);
  WholeRunTimes& times = wholeRunTimes()[label];
  velto::bench::WholeRun run;
  if (times.ours.empty())
    timedWholeRun(path, run);  // the first run, discarded as the reference's warm-up run is
  for (auto _ : state) {
    const double seconds = timedWholeRun(path, run);
    if (run.error != 0) {
      state.SkipWithError(("error " + std::to_string(run.error) + " in " + path).c_str());
      break;
    }
    state.SetIterationTime(seconds);
    times.ours.push_back(seconds);
    times.oursWarm.push_back(timedWholeRun(path, run));
    if (const double native = nativeSeconds(path); native >= 0.0)
      times.native.push_back(native);
    int periods = 0;
    // The script makes a warm-up run before the one it times.
    const std::vector<double> reference = velto::bench::referenceSeconds(path, 1, " --whole", periods);
    if (!reference.empty())
      times.reference.push_back(reference.front());
  }
  state.counters["periods"] = run.periods;
}

double medianOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// "-" for an engine that did not run (no native program, or no npm ci in tests/reference).
std::string cell(const std::vector<double>& v, const char* format, double scale) {
  if (v.empty())
    return "-";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, format, medianOf(v) * scale);
  return buffer;
}

std::string ratio(const std::vector<double>& theirs, const std::vector<double>& ours) {
  if (theirs.empty() || ours.empty())
    return "-";
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.2f", medianOf(theirs) / medianOf(ours));
  return buffer;
}

// Per network the medians of the rounds and each peer's time over ours (native over our first
// run of the round, the reference over our second), then the geometric means of the ratios.
void printWholeRunRatios() {
  std::printf(
      "\nWhole run by wall clock, medians of alternated rounds (ms): ours (first of the round), ours "
      "(second), native, reference; native / ours (first), reference / ours (second); rounds\n");
  double logNative = 0.0, logReference = 0.0;
  int nativeCount = 0, referenceCount = 0;
  for (const auto& [label, times] : wholeRunTimes()) {
    if (times.ours.empty())
      continue;
    std::printf("  %-44s %10s %10s %10s %10s %8s %8s %4zu\n", label.c_str(),
                cell(times.ours, "%.3f", 1e3).c_str(), cell(times.oursWarm, "%.3f", 1e3).c_str(),
                cell(times.native, "%.3f", 1e3).c_str(), cell(times.reference, "%.3f", 1e3).c_str(),
                ratio(times.native, times.ours).c_str(), ratio(times.reference, times.oursWarm).c_str(),
                times.ours.size());
    if (!times.native.empty()) {
      logNative += std::log(medianOf(times.native) / medianOf(times.ours));
      ++nativeCount;
    }
    if (!times.reference.empty()) {
      logReference += std::log(medianOf(times.reference) / medianOf(times.oursWarm));
      ++referenceCount;
    }
  }
  if (nativeCount > 0 || referenceCount > 0)
    std::printf("  %-44s %10s %10s %10s %10s %8.2f %8.2f\n", "geometric mean", "", "", "", "",
                nativeCount > 0 ? std::exp(logNative / nativeCount) : 0.0,
                referenceCount > 0 ? std::exp(logReference / referenceCount) : 0.0);
}

}  // namespace

#define WHOLE_RUN(label, file, rounds)                   \
  BENCHMARK_CAPTURE(wholeRunRounds, label, #label, file) \
      ->Unit(benchmark::kMillisecond)                    \
      ->Iterations(1)                                    \
      ->Repetitions(rounds)                              \
      ->UseManualTime()

WHOLE_RUN(Net6, "Net6.inp", kRepetitions);
WHOLE_RUN(Net6Long, "Net6-300h", kRepetitions);
WHOLE_RUN(Net3, "Net3.inp", kShortRepetitions);
WHOLE_RUN(ky4, "ky4.inp", kShortRepetitions);
WHOLE_RUN(Large50k, "large", kRepetitions);
WHOLE_RUN(DarcyWeisbach20k, "large-dw", kRepetitions);

namespace {

constexpr const char* kEveryNetworkFlag = "--every-shared-network";

// Whether the flag is on the command line; it is taken off before the benchmark library reads it.
bool takeEveryNetworkFlag(int& argc, char** argv) {
  bool found = false;
  int kept = 1;
  for (int i = 1; i < argc; ++i) {
    if (std::string(argv[i]) == kEveryNetworkFlag)
      found = true;
    else
      argv[kept++] = argv[i];
  }
  argc = kept;
  return found;
}

// Every input file of the shared folder that opens, as a short run of 15 repetitions of each
// engine (labels "shared/<file>"): the ratio on each network, not only on the largest.
void registerEverySharedNetwork() {
  const std::filesystem::path dir = std::filesystem::path(networkPath("Net6.inp")).parent_path();
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
    if (entry.path().extension() == ".inp")
      files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  // The labels and names outlive the registration (the benchmarks keep their pointers), and a
  // deque never moves what it holds.
  static std::deque<std::string> strings;
  for (const std::filesystem::path& file : files) {
    EN_Project ph = nullptr;
    EN_createproject(&ph);
    const int code = EN_open(ph, file.string().c_str(), "", "");
    EN_deleteproject(ph);
    if (code >= 100)
      continue;  // a file made to fail (bad syntax or values) has no run to time
    const char* label = strings.emplace_back("shared/" + file.filename().string()).c_str();
    const char* name = strings.emplace_back(file.filename().string()).c_str();
    benchmark::RegisterBenchmark((std::string("wholeRunRounds/") + label).c_str(), wholeRunRounds, label,
                                 name)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(1)
        ->Repetitions(kShortRepetitions)
        ->UseManualTime();
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (takeEveryNetworkFlag(argc, argv))
    registerEverySharedNetwork();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv))
    return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  printWholeRunRatios();
  return 0;
}
