// An allocation that fails inside the toolkit comes back from the call that made it as error 101,
// without an exception reaching the caller, and the project goes on: it opens, solves and is
// deleted as before. The global operator new is replaced to fail one chosen allocation.
#include <gtest/gtest.h>
#include <velto_epanet.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "test_paths.h"

namespace {
// Allocations left before the one that fails; below zero, none fails.
std::atomic<long> allocationsLeft{-1};
std::atomic<bool> failed{false};

bool failsNow() {
  if (allocationsLeft.load(std::memory_order_relaxed) < 0)
    return false;
  if (allocationsLeft.fetch_sub(1, std::memory_order_relaxed) != 0)
    return false;
  failed.store(true, std::memory_order_relaxed);
  return true;
}
}  // namespace

// The replacements pair malloc with free themselves; the compiler cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  if (!failsNow()) {
    if (void* p = std::malloc(size == 0 ? 1 : size))
      return p;
  }
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return failsNow() ? nullptr : std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace velto::test {
namespace {

struct FailingCall {
  const char* name;
  std::function<int(EN_Project)> call;  // on a project that holds Net1
};

TEST(ToolkitAllocationFailure, CallAnswers101AndTheProjectGoesOn) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  const std::string net1 = sharedNetwork("Net1.inp").string();
  const ScratchDir scratch = makeScratchDir("velto-allocation-failure");
  const std::string saved = (scratch.path() / "saved.inp").string();
  const std::vector<FailingCall> calls = {
      {"open", [&](EN_Project ph) { return EN_open(ph, net1.c_str(), "", ""); }},
      {"solveH", [](EN_Project ph) { return EN_solveH(ph); }},
      {"solveQ",
       [](EN_Project ph) {
         const int code = EN_solveH(ph);
         return code >= 100 ? code : EN_solveQ(ph);
       }},
      {"addnode",
       [](EN_Project ph) {
         int index = 0;
         return EN_addnode(ph, "added", EN_JUNCTION, &index);
       }},
      {"saveinpfile", [&](EN_Project ph) { return EN_saveinpfile(ph, saved.c_str()); }},
  };
  for (const FailingCall& c : calls) {
    for (const long at : {0L, 3L, 40L, 400L, 4000L}) {
      SCOPED_TRACE(std::string(c.name) + ", allocation " + std::to_string(at));
      EN_Project ph = nullptr;
      ASSERT_EQ(EN_createproject(&ph), 0);
      ASSERT_EQ(EN_open(ph, net1.c_str(), "", ""), 0);
      failed = false;
      allocationsLeft = at;
      const int code = c.call(ph);
      allocationsLeft = -1;
      EXPECT_EQ(code, failed ? 101 : 0);
      // Usable again: it opens and solves as any project.
      EXPECT_EQ(EN_open(ph, net1.c_str(), "", ""), 0);
      EXPECT_EQ(EN_solveH(ph), 0);
      EXPECT_EQ(EN_solveQ(ph), 0);
      EXPECT_EQ(EN_deleteproject(ph), 0);
    }
  }
  // The handle itself: no project when its allocation fails.
  EN_Project ph = nullptr;
  allocationsLeft = 0;
  EXPECT_EQ(EN_createproject(&ph), 101);
  allocationsLeft = -1;
  EXPECT_EQ(ph, nullptr);
}

}  // namespace
}  // namespace velto::test
