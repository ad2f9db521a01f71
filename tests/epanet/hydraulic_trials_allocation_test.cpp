// Once a hydraulic run has solved its first period, the later periods' Newton trials (matrix
// assembly, factorisation, flow updates, status checks, controls) reuse what the first one
// allocated. The status report, which formats text, is switched off.
#include <gtest/gtest.h>
#include <velto_epanet.h>

#include <string>

#include "failing_allocations.h"
#include "test_paths.h"

namespace velto::test {
namespace {

TEST(HydraulicTrials, LaterPeriodsAllocateNothing) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  // Pumps, tanks, valves, simple controls and rules among them.
  for (const char* name : {"Net6.inp", "Net3.inp", "Net1.inp"}) {
    const std::string path = sharedNetwork(name).string();
    EN_Project ph = nullptr;
    ASSERT_EQ(EN_createproject(&ph), 0);
    ASSERT_EQ(EN_open(ph, path.c_str(), "", ""), 0) << name;
    ASSERT_EQ(EN_setstatusreport(ph, EN_NO_REPORT), 0);
    ASSERT_EQ(EN_openH(ph), 0);
    ASSERT_EQ(EN_initH(ph, EN_NOSAVE), 0);
    long t = 0;
    long step = 0;
    ASSERT_LT(EN_runH(ph, &t), 100);
    ASSERT_LT(EN_nextH(ph, &step), 100);
    long during = 0;
    int periods = 0;
    while (step > 0 && periods < 40) {
      const long before = allocations::count();
      const int code = EN_runH(ph, &t);
      during += allocations::count() - before;
      ASSERT_LT(code, 100) << name << " at " << t;
      ASSERT_LT(EN_nextH(ph, &step), 100);
      ++periods;
    }
    EXPECT_GT(periods, 0) << name;
    EXPECT_EQ(during, 0) << name << ": allocations in " << periods << " periods";
    EN_closeH(ph);
    EN_deleteproject(ph);
  }
}

}  // namespace
}  // namespace velto::test
