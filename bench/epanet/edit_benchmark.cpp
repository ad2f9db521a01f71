// What an edit of the network costs through the toolkit's API: a junction added and deleted again,
// a pipe added and deleted again, and a link in the middle of a large network given another type
// and then its own again (the first moves it from the middle to the end, the second retypes the
// last link). Each edit keeps the project as it was should it fail, which must not make it cost
// more than what it changes.
#include <benchmark/benchmark.h>
#include <velto_epanet.h>

#include <filesystem>
#include <functional>
#include <string>

#include "bench_networks.h"
#include "mesh_network.h"

namespace {

// A 150 x 150 grid of junctions (22,500, about 45,000 pipes), written once.
std::string largeMesh() {
  static const std::string path =
      velto::test::writeMeshNetwork(150, 24, std::filesystem::temp_directory_path()).string();
  return path;
}

EN_Project openProject(benchmark::State& state, const std::string& path) {
  EN_Project ph = nullptr;
  EN_createproject(&ph);
  if (EN_open(ph, path.c_str(), "", "") != 0) {
    state.SkipWithError(("cannot open " + path).c_str());
    EN_deleteproject(ph);
    return nullptr;
  }
  return ph;
}

// Runs `edit` on the project of `path` once an iteration; it answers whether the toolkit took it.
void timeEdit(benchmark::State& state, const std::string& path, const std::function<bool(EN_Project)>& edit) {
  EN_Project ph = openProject(state, path);
  if (ph == nullptr)
    return;
  for (auto _ : state) {
    if (!edit(ph)) {
      state.SkipWithError("the edit was refused");
      break;
    }
  }
  EN_deleteproject(ph);
}

void addAndDeleteJunction(benchmark::State& state, const std::string& path) {
  timeEdit(state, path, [](EN_Project ph) {
    int index = 0;
    return EN_addnode(ph, "bench_added_junction", EN_JUNCTION, &index) == 0 &&
           EN_deletenode(ph, index, EN_UNCONDITIONAL) == 0;
  });
}

// Between the first two nodes.
void addAndDeletePipe(benchmark::State& state, const std::string& path) {
  timeEdit(state, path, [](EN_Project ph) {
    char from[EN_MAXID + 1] = "", to[EN_MAXID + 1] = "";
    EN_getnodeid(ph, 1, from);
    EN_getnodeid(ph, 2, to);
    int index = 0;
    return EN_addlink(ph, "bench_added_pipe", EN_PIPE, from, to, &index) == 0 &&
           EN_deletelink(ph, index, EN_UNCONDITIONAL) == 0;
  });
}

// The pipe in the middle becomes a throttle valve, then a pipe again: two calls an iteration.
void retypeLink(benchmark::State& state, const std::string& path) {
  timeEdit(state, path, [](EN_Project ph) {
    int links = 0;
    EN_getcount(ph, EN_LINKCOUNT, &links);
    int index = links / 2;
    return EN_setlinktype(ph, &index, EN_TCV, EN_UNCONDITIONAL) == 0 &&
           EN_setlinktype(ph, &index, EN_PIPE, EN_UNCONDITIONAL) == 0;
  });
}

}  // namespace
BENCHMARK_CAPTURE(addAndDeleteJunction, Net1, velto::bench::sharedNetworkPath("Net1.inp"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(addAndDeleteJunction, Net6, velto::bench::sharedNetworkPath("Net6.inp"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(addAndDeleteJunction, mesh150, largeMesh())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(addAndDeletePipe, Net1, velto::bench::sharedNetworkPath("Net1.inp"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(addAndDeletePipe, Net6, velto::bench::sharedNetworkPath("Net6.inp"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(addAndDeletePipe, mesh150, largeMesh())->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(retypeLink, Net6, velto::bench::sharedNetworkPath("Net6.inp"))
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(retypeLink, mesh150, largeMesh())->Unit(benchmark::kMicrosecond);
