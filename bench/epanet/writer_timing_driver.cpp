// The toolkit's writers timed in a process of their own, for epanet_writers_benchmark:
//   epanet_writer_timing --report <inp> <rpt>
//       a user's whole run (velto::bench::runWhole) writing its report to <rpt>; prints
//       "run_ms X", the wall time from project creation to deletion (the report closed), as
//       native EPANET's driver times itself
//   epanet_writer_timing --save-inp <inp> <target> <repeats>
//   epanet_writer_timing --save-hyd <inp> <target> <repeats>
//       opens <inp> (and solves its hydraulics), then saves the input or the hydraulics file over
//       <target> <repeats> times; prints "save_ms X", the median of one save
// Exit 1 with "error N" on standard error when a call fails.
#include <velto_epanet.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "whole_run.h"

namespace {

using Clock = std::chrono::steady_clock;

double millisecondsSince(Clock::time_point start) {
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

int fail(int code) {
  std::fprintf(stderr, "error %d\n", code);
  return 1;
}

int timeReport(const std::string& inp, const std::string& rpt) {
  const Clock::time_point start = Clock::now();
  EN_Project ph = nullptr;
  if (EN_createproject(&ph) != 0)
    return fail(101);
  const velto::bench::WholeRun run = velto::bench::runWhole(ph, inp, rpt);
  const int deleted = EN_deleteproject(ph);
  const double ms = millisecondsSince(start);
  if (run.error != 0 || deleted != 0)
    return fail(run.error != 0 ? run.error : deleted);
  std::printf("run_ms %.4f\n", ms);
  return 0;
}

int timeSaves(bool input, const std::string& inp, const std::string& target, int repeats) {
  EN_Project ph = nullptr;
  if (EN_createproject(&ph) != 0)
    return fail(101);
  int code = EN_open(ph, inp.c_str(), "", "");
  if (code == 0 && !input)
    code = EN_solveH(ph);
  std::vector<double> times;
  for (int i = 0; code == 0 && i < repeats; ++i) {
    const Clock::time_point start = Clock::now();
    code = input ? EN_saveinpfile(ph, target.c_str()) : EN_savehydfile(ph, target.c_str());
    times.push_back(millisecondsSince(start));
  }
  EN_deleteproject(ph);
  if (code != 0 || times.empty())
    return fail(code);
  std::nth_element(times.begin(), times.begin() + times.size() / 2, times.end());
  std::printf("save_ms %.4f\n", times[times.size() / 2]);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "--report")
    return timeReport(args[1], args[2]);
  if (args.size() == 4 && (args[0] == "--save-inp" || args[0] == "--save-hyd"))
    return timeSaves(args[0] == "--save-inp", args[1], args[2], std::max(1, std::atoi(args[3].c_str())));
  std::fprintf(stderr,
               "usage: %s --report <inp> <rpt> | --save-inp <inp> <target> <repeats> | "
               "--save-hyd <inp> <target> <repeats>\n",
               argv[0]);
  return 2;
}
