// A run under a limited address space: each limit in a child process of its own, whose soft
// RLIMIT_AS is the child's own address space at its start plus the limit. The child prints how
// the run ended; the parent counts successes, failed runs and bySignal per limit. A child that
// aborts prints its stack (symbols with -rdynamic, lines with addr2line).
//
//   simulation_run_memory_sweep <side> <hours> <from MB> <to MB> <step MB> <repeats> [window-heap]
//
// The network is the toolkit tests' generated grid (side x side junctions, three sources) over
// `hours`, or with "plain" for hours a bare grid fed by one reservoir at a corner over a day; run
// with three analyses (water age, chlorine, a trace) on three threads. With "window-heap" the
// process first takes the heap policy the window's process takes at its start.
#include <velto/simulation/epanet_runner.h>
#include <velto/simulation/run_result_heap_policy.h>

#include <QByteArray>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <execinfo.h>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "mesh_network.h"

namespace {

using namespace velto::simulation;

void printStack(int signal) {
  void* frames[64];
  const int depth = backtrace(frames, 64);
  char line[64];
  const int length = std::snprintf(line, sizeof line, "signal %d, stack:\n", signal);
  (void)!write(STDERR_FILENO, line, static_cast<std::size_t>(length));
  backtrace_symbols_fd(frames, depth, STDERR_FILENO);
  std::signal(signal, SIG_DFL);
  std::raise(signal);
}

std::string plainGrid(int side) {
  std::string text = "[JUNCTIONS]\n";
  const auto id = [side](int r, int c) { return "J" + std::to_string(r * side + c); };
  for (int r = 0; r < side; ++r) {
    for (int c = 0; c < side; ++c) {
      text += id(r, c) + " 0 0.1\n";
    }
  }
  text += "[RESERVOIRS]\nR 60\n[PIPES]\nP0 R " + id(0, 0) + " 100 600 120\n";
  int pipe = 1;
  for (int r = 0; r < side; ++r) {
    for (int c = 0; c < side; ++c) {
      if (c + 1 < side) {
        text += "P" + std::to_string(pipe++) + " " + id(r, c) + " " + id(r, c + 1) + " 100 300 120\n";
      }
      if (r + 1 < side) {
        text += "P" + std::to_string(pipe++) + " " + id(r, c) + " " + id(r + 1, c) + " 100 300 120\n";
      }
    }
  }
  return text + "[TIMES]\nDuration 24:00\nHydraulic Timestep 1:00\n[OPTIONS]\nUnits LPS\n[END]\n";
}

long addressSpace() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0;
  statm >> pages;
  return pages * sysconf(_SC_PAGESIZE);
}

int runLimited(const EpanetRunRequest& request, long extraMb) {
  // backtrace() loads libgcc on first use: before the limit.
  void* warm[1];
  backtrace(warm, 1);
  std::signal(SIGABRT, printStack);
  std::signal(SIGSEGV, printStack);
  const rlimit limit{static_cast<rlim_t>(addressSpace() + extraMb * (1L << 20)), RLIM_INFINITY};
  setrlimit(RLIMIT_AS, &limit);
  const EpanetRunner runner(3);
  const EpanetResultRun result = runner.run(request);
  if (result.state == EpanetRunState::Succeeded || result.state == EpanetRunState::SucceededWithWarnings) {
    return 0;
  }
  std::fprintf(stderr, "+%ld MB: %s\n", extraMb, result.status.message.toUtf8().constData());
  return result.state == EpanetRunState::Failed ? 1 : 2;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 7 && argc != 8) {
    std::fprintf(stderr, "usage: %s <side> <hours> <from MB> <to MB> <step MB> <repeats> [window-heap]\n",
                 argv[0]);
    return 2;
  }
  const int side = std::atoi(argv[1]);
  const bool plain = std::string(argv[2]) == "plain";
  const int hours = std::atoi(argv[2]);
  const long from = std::atol(argv[3]);
  const long to = std::atol(argv[4]);
  const long step = std::max(std::atol(argv[5]), 1L);
  const int repeats = std::atoi(argv[6]);
  if (argc == 8 && std::string(argv[7]) == "window-heap" && !applyRunResultHeapPolicy()) {
    std::fprintf(stderr, "the heap policy could not be applied\n");
    return 1;
  }
  const std::string text = plain ? plainGrid(side) : velto::test::meshNetwork(side, hours);
  const EpanetRunner runner(3);
  const EpanetResultImport imported = runner.importInpText(
      QStringLiteral("grid.inp"), QByteArray::fromStdString(text), EpanetCancelCallback{});
  if (!imported.status.success) {
    std::fprintf(stderr, "import: %s\n", imported.status.message.toUtf8().constData());
    return 1;
  }
  EpanetRunRequest request;
  request.network = imported.network;
  WaterQualitySolverOptions age;
  age.analysis_type = WaterQualityAnalysisType::WaterAge;
  WaterQualitySolverOptions chlorine;
  chlorine.analysis_type = WaterQualityAnalysisType::Chemical;
  chlorine.chemical_name = QStringLiteral("Chlorine");
  WaterQualitySolverOptions trace;
  trace.analysis_type = WaterQualityAnalysisType::SourceTrace;
  trace.source_trace_node_uuid = imported.network.nodes_reservoirs.first().uuid;
  request.quality_runs = {age, chlorine, trace};
  std::printf(
      "nodes %lld, links %lld\n",
      static_cast<long long>(imported.network.nodes_junctions.size() +
                             imported.network.nodes_reservoirs.size() + imported.network.nodes_tanks.size()),
      static_cast<long long>(imported.network.links_pipes.size() + imported.network.links_pumps.size() +
                             imported.network.links_valves.size()));
  std::printf("address space before the runs: %ld MiB\n", addressSpace() >> 20);
  std::map<std::string, int> totals;
  for (long extra = from; extra <= to; extra += step) {
    int succeeded = 0;
    int failed = 0;
    int other = 0;
    std::map<int, int> bySignal;
    for (int r = 0; r < repeats; ++r) {
      std::fflush(nullptr);
      const pid_t child = fork();
      if (child == 0) {
        _exit(runLimited(request, extra));
      }
      int status = 0;
      waitpid(child, &status, 0);
      if (WIFSIGNALED(status)) {
        ++bySignal[WTERMSIG(status)];
      } else if (WEXITSTATUS(status) == 0) {
        ++succeeded;
      } else if (WEXITSTATUS(status) == 1) {
        ++failed;
      } else {
        ++other;
      }
    }
    std::printf("+%ld MB: %d succeeded, %d failed, %d other", extra, succeeded, failed, other);
    totals["succeeded"] += succeeded;
    totals["failed"] += failed;
    totals["other"] += other;
    for (const auto& [signal, n] : bySignal) {
      std::printf(", %d by signal %d", n, signal);
      totals["signal " + std::to_string(signal)] += n;
    }
    std::printf("\n");
  }
  std::printf("total:");
  for (const auto& [what, n] : totals) {
    std::printf(" %s %d;", what.c_str(), n);
  }
  std::printf("\n");
  return 0;
}
