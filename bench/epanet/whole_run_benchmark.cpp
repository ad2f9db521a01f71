// A user's whole run (EN_open, hydraulics saved for quality, the file's water-quality analysis)
// of the largest shared networks (Net6 also over 300 h) and of a generated 50,000-node network, in our
// toolkit and, in the same benchmark program, in the reference engine. Like with like: both are timed by wall
// clock around the engine calls only (EN_open to EN_closeQ), each run on a fresh project, the
// first run of each engine discarded (the reference's module is loaded and compiled before it;
// tests/reference/hydraulics_benchmark.mjs --whole times its runs inside Node), at least five
// runs each (more of the short ones, whose times a loaded machine scatters more). After the
// benchmarks the program prints, per network, both medians, both fastest runs and the reference's
// time over ours for each.
// The reference needs `npm ci` in tests/reference; without it its benchmarks are skipped and no
// ratio is printed. With --every-shared-network, every shared input file that opens is timed too.
#include <benchmark/benchmark.h>

#include "reference_timings.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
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

constexpr int kRepetitions = 5;        // at least, per engine and network
constexpr int kShortRepetitions = 15;  // networks whose whole run takes milliseconds
constexpr int kLargeSide = 224;        // 50,176 junctions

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

std::string networkPath(const std::string& name) {
  if (name == "large") {
    static const std::string large =
        scratchFolder().empty() ? std::string()
                                : velto::test::writeMeshNetwork(kLargeSide, 24, scratchFolder()).string();
    return large;
  }
  const char* shared = std::getenv("VELTO_SHARED_DIR");
  const std::filesystem::path dir =
      shared != nullptr ? std::filesystem::path(shared) / "networks"
                        : std::filesystem::path(VELTO_SOURCE_DIR) / ".." / "shared" / "networks";
  if (name == "Net6-300h") {
    static const std::string long6 = longNet6Path(dir / "Net6.inp");
    return long6;
  }
  return (dir / name).string();
}

// Each engine's run times per network label, for the summary after the benchmarks.
struct WholeRunTimes {
  std::vector<double> ours, reference;
};
std::map<std::string, WholeRunTimes>& wholeRunTimes() {
  static std::map<std::string, WholeRunTimes> times;
  return times;
}

// One run on a fresh project, timed around the engine calls only.
double timedWholeRun(const std::string& path, velto::bench::WholeRun& run) {
  EN_Project ph = nullptr;
  EN_createproject(&ph);
  const auto start = std::chrono::steady_clock::now();
  run = velto::bench::runWhole(ph, path);
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  EN_deleteproject(ph);
  return seconds.count();
}

void oursWhole(benchmark::State& state, const char* label, const char* name, int /*repetitions*/) {
  const std::string path = networkPath(name);
  std::vector<double>& samples = wholeRunTimes()[label].ours;
  velto::bench::WholeRun run;
  if (samples.empty())
    timedWholeRun(path, run);  // the first run, discarded as the reference's is
  for (auto _ : state) {
    const double seconds = timedWholeRun(path, run);
    if (run.error != 0) {
      state.SkipWithError(("error " + std::to_string(run.error) + " in " + path).c_str());
      break;
    }
    state.SetIterationTime(seconds);
    samples.push_back(seconds);
  }
  state.counters["periods"] = run.periods;
}

void referenceWhole(benchmark::State& state, const char* label, const char* name, int repetitions) {
  // Node starts once per network for all repetitions; each repetition replays one of its runs.
  std::vector<double>& samples = wholeRunTimes()[label].reference;
  static std::map<std::string, std::pair<std::vector<double>, int>> runs;
  auto found = runs.find(label);
  if (found == runs.end()) {
    int periods = 0;
    std::vector<double> seconds =
        velto::bench::referenceSeconds(networkPath(name), repetitions, " --whole", periods);
    found = runs.emplace(label, std::pair{std::move(seconds), periods}).first;
  }
  const auto& [seconds, periods] = found->second;
  if (seconds.empty()) {
    velto::bench::replayReferenceSeconds(state, seconds, periods);
    return;
  }
  const double s = seconds[samples.size() % seconds.size()];
  for (auto _ : state)
    state.SetIterationTime(s);
  samples.push_back(s);
  state.counters["periods"] = periods;
}

double medianOf(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2.0;
}

// Beside the medians, each engine's fastest run: on a shared machine whose cores are now and then
// taken away for a while, a median of runs made minutes apart can catch one engine in such a
// while and not the other; the fastest runs are those that were left alone.
void printWholeRunRatios() {
  std::printf(
      "\nWhole run by wall clock (ms): median ours, reference, reference / ours; fastest ours, "
      "reference, reference / ours; runs each\n");
  for (const auto& [label, times] : wholeRunTimes()) {
    if (times.ours.empty() || times.reference.empty())
      continue;
    const double ours = medianOf(times.ours);
    const double reference = medianOf(times.reference);
    const double oursFastest = *std::min_element(times.ours.begin(), times.ours.end());
    const double referenceFastest = *std::min_element(times.reference.begin(), times.reference.end());
    std::printf("  %-44s %10.3f %10.3f %8.2f %10.3f %10.3f %8.2f %4zu\n", label.c_str(), ours * 1e3,
                reference * 1e3, reference / ours, oursFastest * 1e3, referenceFastest * 1e3,
                referenceFastest / oursFastest, times.ours.size());
  }
}

}  // namespace

#define WHOLE_RUN(label, file, repetitions)                           \
  BENCHMARK_CAPTURE(oursWhole, label, #label, file, repetitions)      \
      ->Unit(benchmark::kMillisecond)                                 \
      ->Iterations(1)                                                 \
      ->Repetitions(repetitions)                                      \
      ->UseManualTime();                                              \
  BENCHMARK_CAPTURE(referenceWhole, label, #label, file, repetitions) \
      ->Unit(benchmark::kMillisecond)                                 \
      ->Iterations(1)                                                 \
      ->Repetitions(repetitions)                                      \
      ->UseManualTime()

WHOLE_RUN(Net6, "Net6.inp", kRepetitions);
WHOLE_RUN(Net6Long, "Net6-300h", kRepetitions);
WHOLE_RUN(Net3, "Net3.inp", kShortRepetitions);
WHOLE_RUN(ky4, "ky4.inp", kShortRepetitions);
WHOLE_RUN(Large50k, "large", kRepetitions);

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
    for (const auto& [engine, function] :
         {std::pair{"oursWhole/", &oursWhole}, std::pair{"referenceWhole/", &referenceWhole}})
      benchmark::RegisterBenchmark((engine + std::string(label)).c_str(), function, label, name,
                                   kShortRepetitions)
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
