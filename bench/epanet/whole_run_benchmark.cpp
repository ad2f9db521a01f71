// A user's whole run (EN_open with the report the file asks for, hydraulics saved for quality,
// the file's water-quality analysis) of the largest shared networks (Net6 also over 300 h), of a
// generated 50,000-junction mesh, a 20,000-junction Darcy-Weisbach one and a branched
// Darcy-Weisbach town of 20,936 junctions whose dead-end streets run below turbulent flow, and of
// irregularly looped towns (the shared one of 1,388 junctions, two generated of 4,500), in our
// toolkit, in native EPANET (../shared/tools/epanet-native, its own run_ms) and in the WebAssembly
// reference (tests/reference/hydraulics_benchmark.mjs --whole --report-file, which times its run
// after a warm-up one), each in a process of its own every round. Ours runs in our driver
// (epanet_whole_run --twice), timed by wall clock from project creation to deletion as native's
// driver times itself: its first run, the first of a fresh process as native's is, is the
// benchmark's time and is set beside native's; its second, at once in the same process, beside
// the reference's run after its warm-up. Every engine writes the report the file asks for to a
// file (the reference into its in-memory file system). At least five rounds (more of the short
// networks, whose times a loaded machine scatters more). After the benchmarks the program prints,
// per network, the medians and each peer's time over ours, and the geometric means of those
// ratios (over the shared files, and over every row); a network whose HEADLOSS option is
// Darcy-Weisbach is marked "(D-W)".
// A peer that is missing (no native program; no `npm ci` in tests/reference) is left out of the
// table. With --every-shared-network, every shared input file that opens is timed too.
#include <benchmark/benchmark.h>

#include "reference_timings.h"

#include <algorithm>
#include <cerrno>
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
#include "velto_epanet.h"

namespace {

constexpr int kRepetitions = 5;            // at least, per engine and network
constexpr int kShortRepetitions = 15;      // networks whose whole run takes milliseconds
constexpr int kLargeSide = 224;            // 50,176 junctions
constexpr int kDarcyWeisbachSide = 144;    // 20,736 junctions, Darcy-Weisbach head loss
constexpr int kBranchedSide = 56;          // 20,936 junctions, 3,136 of them in the looped grid
constexpr int kIrregularJunctions = 4500;  // an irregularly looped town (irregular-<seed>)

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
  if (name == "branched-dw") {
    static const std::string branched =
        scratchFolder().empty() ? std::string()
                                : velto::test::writeBranchedNetwork(kBranchedSide, scratchFolder()).string();
    return branched;
  }
  if (name.starts_with("irregular-")) {
    static std::map<std::string, std::string> towns;
    std::string& town = towns[name];
    if (town.empty() && !scratchFolder().empty())
      town =
          velto::test::writeIrregularTown(std::stoull(name.substr(10)), kIrregularJunctions, scratchFolder())
              .string();
    return town;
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
  bool darcyWeisbach = false;  // the file's HEADLOSS option
};
std::map<std::string, WholeRunTimes>& wholeRunTimes() {
  static std::map<std::string, WholeRunTimes> times;
  return times;
}

bool darcyWeisbach(const std::string& path) {
  EN_Project ph = nullptr;
  EN_createproject(&ph);
  double form = -1.0;
  if (EN_open(ph, path.c_str(), "", "") < 100)
    EN_getoption(ph, EN_HEADLOSSFORM, &form);
  EN_deleteproject(ph);
  return form == static_cast<double>(EN_DW);
}

// Where an engine writes the report the file asks for: a file of the scratch folder, new every run
// (removed before it; our driver does that itself): a file written over costs the file system a
// flush of its blocks at its close (ext4's replace-by-truncate heuristic), disk latency that is no
// engine's work.
std::string reportPath(const char* engine) {
  const std::filesystem::path path = scratchFolder() / (std::string(engine) + ".rpt");
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  return path.string();
}

// A command's standard output (and error, with `2>&1` in it), and whether it exited with 0.
bool commandOutput(const std::string& command, std::string& output) {
  output.clear();
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return false;
  char buffer[512];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
    output += buffer;
  return pclose(pipe) == 0;
}

// Our driver's two runs of `path` in a fresh process: the first (cold, the only kind native's
// process has) and the second at once after it (warm). False with the driver's message when it
// failed.
bool oursSeconds(const std::string& path, double& first, double& second, int& periods, std::string& message) {
  const std::string command = std::string("\"") + VELTO_WHOLE_RUN_DRIVER + "\" --twice --rpt \"" +
                              reportPath("ours") + "\" \"" + path + "\" 2>&1";
  const bool ran = commandOutput(command, message);
  return ran && std::sscanf(message.c_str(), "{\"seconds\":%lf,\"second\":%lf,\"periods\":%d", &first,
                            &second, &periods) == 3;
}

// Native EPANET's own time of one whole run of `path` (its driver's run_ms, project creation to
// deletion, with the report written to a file as the file asks), in a process of its own;
// negative when the program is missing or the run failed.
double nativeSeconds(const std::string& path) {
  static const std::string program =
      (sharedFolder() / "tools" / "epanet-native" / "epanet-native-run").string();
  const std::string command = "\"" + program + "\" --time-only --timing --rpt \"" + reportPath("native") +
                              "\" \"" + path + "\" 2>&1 >/dev/null";
  std::string output;
  const bool ran = commandOutput(command, output);
  double ms = -1.0;
  if (const auto at = output.find("timing run_ms "); at != std::string::npos)
    ms = std::atof(output.c_str() + at + 14);
  return ran && ms >= 0.0 ? ms / 1e3 : -1.0;
}

// One round on a network: our driver's process (its first run is the benchmark's time, its second
// is kept beside the reference's), then native EPANET's and the reference's, each in a process of
// its own. Alternating the engines round by round lets a loaded machine's slow whiles fall on all
// three alike; pinned to one core (taskset), the child processes inherit it.
void wholeRunRounds(benchmark::State& state, const char* label, const char* name) {
  const std::string path = networkPath(name);
  WholeRunTimes& times = wholeRunTimes()[label];
  if (times.ours.empty())
    times.darcyWeisbach = darcyWeisbach(path);
  int periods = 0;
  for (auto _ : state) {
    double first = 0.0, second = 0.0;
    std::string message;
    if (!oursSeconds(path, first, second, periods, message)) {
      state.SkipWithError(("our run of " + path + " failed: " + message).c_str());
      break;
    }
    state.SetIterationTime(first);
    times.ours.push_back(first);
    times.oursWarm.push_back(second);
    if (const double native = nativeSeconds(path); native >= 0.0)
      times.native.push_back(native);
    // The script makes a warm-up run before the one it times.
    int referencePeriods = 0;
    const std::vector<double> reference =
        velto::bench::referenceSeconds(path, 1, " --whole --report-file", referencePeriods);
    if (!reference.empty())
      times.reference.push_back(reference.front());
  }
  state.counters["periods"] = periods;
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

// The geometric mean of each peer's ratios over a set of rows.
struct RatioMean {
  double logNative = 0.0, logReference = 0.0;
  int nativeCount = 0, referenceCount = 0;
  void add(const WholeRunTimes& times) {
    if (!times.native.empty()) {
      logNative += std::log(medianOf(times.native) / medianOf(times.ours));
      ++nativeCount;
    }
    if (!times.reference.empty()) {
      logReference += std::log(medianOf(times.reference) / medianOf(times.oursWarm));
      ++referenceCount;
    }
  }
  void print(const char* what) const {
    if (nativeCount == 0 && referenceCount == 0)
      return;
    const std::string label = std::string("geometric mean, ") + what + " (" +
                              std::to_string(std::max(nativeCount, referenceCount)) + ")";
    std::printf("  %-50s %10s %10s %10s %10s %8.2f %8.2f\n", label.c_str(), "", "", "", "",
                nativeCount > 0 ? std::exp(logNative / nativeCount) : 0.0,
                referenceCount > 0 ? std::exp(logReference / referenceCount) : 0.0);
  }
};

// Per network the medians of the rounds and each peer's time over ours (native over our cold run,
// the first of our process, the reference over our warm one), then the geometric means of the
// ratios: over the shared files alone (--every-shared-network) and over every row.
void printWholeRunRatios() {
  std::printf(
      "\nWhole run by wall clock, medians of alternated rounds (ms): ours (cold: first of a fresh "
      "process), ours (warm: second), native (cold), reference (warm); native / ours (cold), "
      "reference / ours (warm); rounds\n");
  RatioMean shared, every;
  for (const auto& [label, times] : wholeRunTimes()) {
    if (times.ours.empty())
      continue;
    const std::string name = times.darcyWeisbach ? label + " (D-W)" : label;
    std::printf("  %-50s %10s %10s %10s %10s %8s %8s %4zu\n", name.c_str(),
                cell(times.ours, "%.3f", 1e3).c_str(), cell(times.oursWarm, "%.3f", 1e3).c_str(),
                cell(times.native, "%.3f", 1e3).c_str(), cell(times.reference, "%.3f", 1e3).c_str(),
                ratio(times.native, times.ours).c_str(), ratio(times.reference, times.oursWarm).c_str(),
                times.ours.size());
    if (label.starts_with("shared/"))
      shared.add(times);
    every.add(times);
  }
  shared.print("the shared files");
  every.print("every row");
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
WHOLE_RUN(BranchedDarcyWeisbach21k, "branched-dw", kRepetitions);
WHOLE_RUN(LoopedTownIrregular, "looped_town_irregular.inp", kShortRepetitions);
WHOLE_RUN(IrregularTown4500Seed1, "irregular-1", kRepetitions);
WHOLE_RUN(IrregularTown4500Seed2, "irregular-2", kRepetitions);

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
