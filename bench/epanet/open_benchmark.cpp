// Reading the largest shared networks with EN_open (and writing them back).
// The shared networks are looked up in VELTO_SHARED_DIR/networks, else in
// ../shared/networks beside the source tree.
#include <benchmark/benchmark.h>
#include <velto_epanet.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

std::string networkPath(const char* name) {
  const char* shared = std::getenv("VELTO_SHARED_DIR");
  const std::filesystem::path dir =
      shared != nullptr ? std::filesystem::path(shared) / "networks"
                        : std::filesystem::path(VELTO_SOURCE_DIR) / ".." / "shared" / "networks";
  return (dir / name).string();
}

void openNetwork(benchmark::State& state, const char* name) {
  const std::string path = networkPath(name);
  for (auto _ : state) {
    EN_Project ph = nullptr;
    EN_createproject(&ph);
    const int code = EN_open(ph, path.c_str(), "", "");
    EN_deleteproject(ph);
    if (code != 0) {
      state.SkipWithError(("cannot open " + path).c_str());
      break;
    }
  }
}

// `flowUnits` >= 0 switches the network to those units first, so that every converted value
// carries the conversion's last bits.
void saveNetwork(benchmark::State& state, const char* name, int flowUnits) {
  const std::string path = networkPath(name);
  const std::string out = (std::filesystem::temp_directory_path() / "velto-bench-save.inp").string();
  EN_Project ph = nullptr;
  EN_createproject(&ph);
  if (EN_open(ph, path.c_str(), "", "") != 0) {
    state.SkipWithError(("cannot open " + path).c_str());
  } else if (flowUnits >= 0 && EN_setflowunits(ph, flowUnits) != 0) {
    state.SkipWithError("cannot switch the flow units");
  } else {
    for (auto _ : state)
      EN_saveinpfile(ph, out.c_str());
  }
  EN_deleteproject(ph);
  std::remove(out.c_str());
}

}  // namespace

BENCHMARK_CAPTURE(openNetwork, Net6, "Net6.inp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(openNetwork, ky4, "ky4.inp")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(saveNetwork, Net6, "Net6.inp", -1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(saveNetwork, Net6_in_LPS, "Net6.inp", EN_LPS)->Unit(benchmark::kMillisecond);
