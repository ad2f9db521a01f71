// An allocation that fails inside a multi-species step comes back from MSXstep as error 501, never
// as an abort, on one thread or several, with the pipes' reactions batched or not; once memory is
// back the model steps on, and a run begun again gives the figures of a run that never failed. The
// global operator new is replaced to fail one chosen allocation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "failing_allocations.h"
#include "msx_api_state.h"
#include "msx_run_util.h"
#include "test_paths.h"
#include "velto_epanet_legacy.h"
#include "velto_epanetmsx.h"

namespace velto::test {
namespace {

// Every node's and link's species once the run has stepped to `until` (s).
std::vector<double> stepTo(double until, int nodes, int links, int species) {
  double t = 0.0;
  double left = 1.0;
  while (t < until && left > 0.0) {
    const int code = MSXstep(&t, &left);
    EXPECT_EQ(code, 0);
    if (code != 0)
      break;
  }
  std::vector<double> values;
  for (int s = 1; s <= species; ++s) {
    double v = 0.0;
    for (int n = 1; n <= nodes; ++n)
      values.push_back(MSXgetqual(MSX_NODE, n, s, &v) == 0 ? v : -1.0);
    for (int k = 1; k <= links; ++k)
      values.push_back(MSXgetqual(MSX_LINK, k, s, &v) == 0 ? v : -1.0);
  }
  return values;
}

TEST(EpanetMsxAllocationFailure, StepAnswers501AndTheModelGoesOn) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const velto::test::ScratchDir scratch = makeScratchDir("msx_allocation_failure");
  const std::string inp = sharedNetwork("msx_example.inp").string();
  const std::string hyd = (scratch.path() / "own.hyd").string();
  ASSERT_EQ(writeOwnHydraulics(inp, hyd), 0);
  const std::string model = readMsxText(sharedNetwork("msx_example.msx").string());
  const std::string solver = "SOLVER     RK5";
  ASSERT_NE(model.find(solver), std::string::npos);
  // Runge-Kutta takes the pipes in batches, Euler one by one; steps of 7 minutes cross the hourly
  // hydraulic periods, so that a step may fail in its second part.
  const std::string timestep = "TIMESTEP   360";
  ASSERT_NE(model.find(timestep), std::string::npos);
  for (const char* integrator : {"SOLVER RK5", "SOLVER EUL"}) {
    std::string text = model;
    text.replace(text.find(solver), solver.size(), integrator);
    text.replace(text.find(timestep), timestep.size(), "TIMESTEP 420");
    const std::string msx = (scratch.path() / "model.msx").string();
    writeMsxText(msx, text);
    for (const int threads : {1, 3}) {
      SCOPED_TRACE(std::string(integrator) + ", threads " + std::to_string(threads));
      epanet::msx::setMsxThreads(threads);
      ASSERT_EQ(MSXENopen(inp.c_str(), "", ""), 0);
      int nodes = 0, links = 0, species = 0;
      const auto open = [&] {
        ASSERT_EQ(MSXopen(msx.c_str()), 0);
        ASSERT_EQ(MSXusehydfile(hyd.c_str()), 0);
        ASSERT_EQ(ENgetcount(EN_NODECOUNT, &nodes), 0);
        ASSERT_EQ(ENgetcount(EN_LINKCOUNT, &links), 0);
        ASSERT_EQ(MSXgetcount(MSX_SPECIES, &species), 0);
      };
      // Two hours: the first hydraulic periods, with reactions and mixing.
      constexpr double kUntil = 7200.0;
      open();
      ASSERT_EQ(MSXinit(0), 0);
      const std::vector<double> expected = stepTo(kUntil, nodes, links, species);
      ASSERT_EQ(MSXclose(), 0);
      // The allocations of a new model's steps over that time: its work arrays, made in the first
      // step, and the parcels its transport adds as the water moves.
      open();
      ASSERT_EQ(MSXinit(0), 0);
      double t = 0.0, left = 1.0;
      const long before = allocations::count();
      while (t < kUntil && left > 0.0)
        ASSERT_EQ(MSXstep(&t, &left), 0);
      const long made = allocations::count() - before;
      ASSERT_EQ(MSXclose(), 0);
      ASSERT_GT(made, 0);
      for (long i = 0; i < made; ++i) {
        SCOPED_TRACE("allocation " + std::to_string(i) + " of " + std::to_string(made));
        open();
        ASSERT_EQ(MSXinit(0), 0);
        allocations::failAt(i);
        int code = 0;
        for (t = 0.0, left = 1.0; code == 0 && !allocations::chosenFailed() && t < kUntil && left > 0.0;)
          code = MSXstep(&t, &left);
        allocations::failNone();
        EXPECT_EQ(code, allocations::chosenFailed() ? 501 : 0);
        // Memory is back: a failed step left the water as it was and is simply taken again.
        EXPECT_EQ(stepTo(kUntil, nodes, links, species), expected);
        ASSERT_EQ(MSXclose(), 0);
      }
      EXPECT_EQ(MSXENclose(), 0);
    }
  }
  epanet::msx::setMsxThreads(1);
}

}  // namespace
}  // namespace velto::test
