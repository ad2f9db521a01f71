// Once a hydraulic run has solved its first period, the later periods' Newton trials (matrix
// assembly, factorisation, flow updates, status checks, controls) reuse what the first one
// allocated. The status report, which formats text, is switched off.
#include <gtest/gtest.h>
#include <velto_epanet.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>

#include "test_paths.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

// The replacements pair malloc with free themselves; the compiler cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) {
    return p;
  }
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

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
      const long before = allocations.load();
      const int code = EN_runH(ph, &t);
      during += allocations.load() - before;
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
