// One whole run of an input file in a fresh process, for timing from outside (farm-bench or
// hyperfine) and for the whole-run benchmark's cold runs: what a user pays, first-run costs
// included.
//   epanet_whole_run [--rpt <file>] [--twice] <inp>
//        runs it with the report written to a new <file> (default /dev/null) and prints the engine
//        calls' seconds, project creation to deletion, as native EPANET's driver times its run;
//        --twice runs it once more at once in the same process and prints that run's as "second"
//   epanet_whole_run --reynolds <inp>
//        runs its hydraulics and prints, every 4 hours and over all periods, how many open pipes
//        run laminar (Reynolds number below 2000), transitional (to 4000) and turbulent
//   epanet_whole_run --large <side> <dir> [dw]
//        writes the generated 24-hour mesh network (dw: with Darcy-Weisbach head loss), prints its
//        path
//   epanet_whole_run --branched <side> <dir>
//        writes the generated branched Darcy-Weisbach network, prints its path
//   epanet_whole_run --irregular <seed> <junctions> <dir>
//        writes the generated irregularly looped town, prints its path
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "mesh_network.h"
#include "whole_run.h"

namespace {

// Each run writes its report to a new file: a file written over costs the file system a flush of
// its blocks when it is closed (ext4's replace-by-truncate heuristic), milliseconds of disk
// latency that no engine's work is.
double timedRun(const std::string& inp, const std::string& report, velto::bench::WholeRun& run) {
  std::error_code ignored;
  if (std::filesystem::is_regular_file(report, ignored))
    std::filesystem::remove(report, ignored);
  const auto start = std::chrono::steady_clock::now();
  EN_Project ph = nullptr;
  EN_createproject(&ph);
  run = velto::bench::runWhole(ph, inp, report);
  EN_deleteproject(ph);
  const std::chrono::duration<double> seconds = std::chrono::steady_clock::now() - start;
  return seconds.count();
}

// Open pipes by flow regime at one period or summed over many.
struct Regimes {
  long laminar = 0, transitional = 0, turbulent = 0;
  long total() const { return laminar + transitional + turbulent; }
};

void printRegimes(const char* when, const Regimes& r) {
  const double n = r.total() > 0 ? static_cast<double>(r.total()) : 1.0;
  std::printf(
      "%-10s laminar %7ld (%5.1f %%)  transitional %7ld (%5.1f %%)  turbulent %7ld (%5.1f %%)"
      "  below 4000 %5.1f %%\n",
      when, r.laminar, 100.0 * r.laminar / n, r.transitional, 100.0 * r.transitional / n, r.turbulent,
      100.0 * r.turbulent / n, 100.0 * (r.laminar + r.transitional) / n);
}

// Re = v D / nu from the toolkit's own velocity and diameter, in the file's units (SI: m/s and mm;
// US: ft/s and inches), with the water's kinematic viscosity of 1.1e-5 ft2/s times the file's
// relative viscosity.
Regimes regimesNow(EN_Project ph, const std::vector<int>& pipes, bool si, double viscosity) {
  Regimes r;
  for (int index : pipes) {
    double status = 0.0, velocity = 0.0, diameter = 0.0;
    EN_getlinkvalue(ph, index, EN_STATUS, &status);
    if (status == static_cast<double>(EN_CLOSED))
      continue;
    EN_getlinkvalue(ph, index, EN_VELOCITY, &velocity);
    EN_getlinkvalue(ph, index, EN_DIAMETER, &diameter);
    const double reynolds =
        si ? velocity * diameter / 1000.0 / (viscosity * 0.09290304) : velocity * diameter / 12.0 / viscosity;
    if (reynolds < 2000.0)
      ++r.laminar;
    else if (reynolds < 4000.0)
      ++r.transitional;
    else
      ++r.turbulent;
  }
  return r;
}

int countRegimes(const std::string& inp) {
  EN_Project ph = nullptr;
  EN_createproject(&ph);
  int code = EN_open(ph, inp.c_str(), "", "");
  if (code < 100)
    code = EN_openH(ph);
  if (code < 100)
    code = EN_initH(ph, EN_NOSAVE);
  int links = 0, units = 0;
  double relativeViscosity = 1.0, headLoss = 0.0;
  EN_getcount(ph, EN_LINKCOUNT, &links);
  EN_getflowunits(ph, &units);
  EN_getoption(ph, EN_SP_VISCOS, &relativeViscosity);
  EN_getoption(ph, EN_HEADLOSSFORM, &headLoss);
  std::vector<int> pipes;
  for (int i = 1; i <= links; ++i) {
    int type = 0;
    EN_getlinktype(ph, i, &type);
    if (type == EN_PIPE || type == EN_CVPIPE)
      pipes.push_back(i);
  }
  std::printf("%zu pipes, head loss %s\n", pipes.size(),
              headLoss == static_cast<double>(EN_DW) ? "D-W" : "not D-W");
  Regimes all;
  long t = 0, step = 0;
  int periods = 0;
  while (code < 100) {
    code = EN_runH(ph, &t);
    if (code >= 100)
      break;
    ++periods;
    const Regimes now = regimesNow(ph, pipes, units >= EN_LPS, 1.1e-5 * relativeViscosity);
    all.laminar += now.laminar;
    all.transitional += now.transitional;
    all.turbulent += now.turbulent;
    if (t % 14400 == 0) {
      char when[32];
      std::snprintf(when, sizeof when, "%02ld:00", t / 3600);
      printRegimes(when, now);
    }
    code = EN_nextH(ph, &step);
    if (step <= 0)
      break;
  }
  char every[32];
  std::snprintf(every, sizeof every, "%d periods", periods);
  printRegimes(every, all);
  EN_deleteproject(ph);
  if (code >= 100)
    std::fprintf(stderr, "error %d\n", code);
  return code >= 100 ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if ((args.size() == 3 || (args.size() == 4 && args[3] == "dw")) && args[0] == "--large") {
    const auto headLoss = args.size() == 4 ? velto::test::MeshHeadLoss::DarcyWeisbach
                                           : velto::test::MeshHeadLoss::HazenWilliams;
    std::printf("%s\n", velto::test::writeMeshNetwork(std::atoi(argv[2]), 24, argv[3], headLoss).c_str());
    return 0;
  }
  if (args.size() == 3 && args[0] == "--branched") {
    std::printf("%s\n", velto::test::writeBranchedNetwork(std::atoi(argv[2]), argv[3]).c_str());
    return 0;
  }
  if (args.size() == 4 && args[0] == "--irregular") {
    const auto seed = std::strtoull(argv[2], nullptr, 10);
    std::printf("%s\n", velto::test::writeIrregularTown(seed, std::atoi(argv[3]), argv[4]).c_str());
    return 0;
  }
  if (args.size() == 2 && args[0] == "--reynolds")
    return countRegimes(args[1]);
  std::string report = "/dev/null";
  bool twice = false;
  std::size_t i = 0;
  for (; i + 1 < args.size(); ++i) {
    if (args[i] == "--twice")
      twice = true;
    else if (args[i] == "--rpt" && i + 2 < args.size())
      report = args[++i];
    else
      break;
  }
  if (i + 1 != args.size()) {
    std::fprintf(stderr,
                 "usage: %s [--rpt <file>] [--twice] <inp> | --reynolds <inp> | --large <side> <dir> [dw] | "
                 "--branched <side> <dir> | --irregular <seed> <junctions> <dir>\n",
                 argv[0]);
    return 2;
  }
  velto::bench::WholeRun run;
  const double first = timedRun(args[i], report, run);
  const double second = twice && run.error == 0 ? timedRun(args[i], report, run) : 0.0;
  if (run.error != 0) {
    std::fprintf(stderr, "error %d\n", run.error);
    return 1;
  }
  if (twice)
    std::printf("{\"seconds\":%.6f,\"second\":%.6f,\"periods\":%d}\n", first, second, run.periods);
  else
    std::printf("{\"seconds\":%.6f,\"periods\":%d}\n", first, run.periods);
  return 0;
}
