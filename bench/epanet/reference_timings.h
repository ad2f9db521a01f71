#pragma once

// The reference engine's run times, one per repetition, as its Node script
// (tests/reference/hydraulics_benchmark.mjs) prints them: {"seconds":[a,b,...],"steps":n}.
// Shared by the benchmarks that set each of ours beside the reference in one program.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace velto::bench {

// Runs the script on `path` for `repetitions` runs, with `options` appended (such as " --whole");
// empty when Node or the reference package is missing.
inline std::vector<double> referenceSeconds(const std::string& path, int repetitions,
                                            const std::string& options, int& periods) {
  const std::string script = std::string(VELTO_SOURCE_DIR) + "/tests/reference/hydraulics_benchmark.mjs";
  const std::string command =
      "node \"" + script + "\" \"" + path + "\" " + std::to_string(repetitions) + options + " 2>/dev/null";
  std::vector<double> seconds;
  periods = 0;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return seconds;
  std::string output;
  char buffer[4096];
  while (std::fgets(buffer, sizeof buffer, pipe) != nullptr)
    output += buffer;
  pclose(pipe);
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

// Reports the reference's times as the benchmark's manual iteration times.
inline void replayReferenceSeconds(benchmark::State& state, const std::vector<double>& seconds, int periods) {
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

}  // namespace velto::bench
