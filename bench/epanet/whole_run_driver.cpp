// One whole run of an input file in a fresh process, for timing from outside (farm-bench or
// hyperfine): what a user pays, first-run costs included.
//   epanet_whole_run <inp>                 runs it; prints the engine calls' seconds
//   epanet_whole_run --large <side> <dir> [dw]
//                                          writes the generated 24-hour mesh network (dw: with
//                                          Darcy-Weisbach head loss), prints its path
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "mesh_network.h"
#include "whole_run.h"

int main(int argc, char** argv) {
  if ((argc == 4 || (argc == 5 && std::string(argv[4]) == "dw")) && std::string(argv[1]) == "--large") {
    const auto headLoss =
        argc == 5 ? velto::test::MeshHeadLoss::DarcyWeisbach : velto::test::MeshHeadLoss::HazenWilliams;
    std::printf("%s\n", velto::test::writeMeshNetwork(std::atoi(argv[2]), 24, argv[3], headLoss).c_str());
    return 0;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s <inp> | --large <side> <dir> [dw]\n", argv[0]);
    return 2;
  }
  const auto start = std::chrono::steady_clock::now();
  EN_Project ph = nullptr;
  EN_createproject(&ph);
  const velto::bench::WholeRun run = velto::bench::runWhole(ph, argv[1]);
  EN_deleteproject(ph);
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  if (run.error != 0) {
    std::fprintf(stderr, "error %d\n", run.error);
    return 1;
  }
  std::printf("{\"seconds\":%.4f,\"periods\":%d}\n", seconds.count(), run.periods);
  return 0;
}
