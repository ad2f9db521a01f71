// A run whose memory fails ends as a failed run that says what failed, with its analyses settled;
// nothing is thrown and the process goes on. The next run, with memory back, gives what a run
// always gives. The global operator new is replaced to fail, in turn, each allocation of at least
// 4 KiB that a run of Net1 with three analyses on three threads makes: smaller ones are left
// alone, since Qt 6.4's hash tables allocate inside inserts that cannot let a failure out (the
// process ends there) and on Net1 they take less than that.
#include <gtest/gtest.h>
#include <velto/simulation/epanet_runner.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "test_paths.h"

namespace {
// Allocations left before the one that fails; below zero, none fails. Counted on every thread.
std::atomic<long> allocationsLeft{-1};
std::atomic<long> allocationsMade{0};
std::atomic<bool> failed{false};

constexpr std::size_t kLeast = 4096;

bool failsNow(std::size_t size) {
  if (size < kLeast) {
    return false;
  }
  allocationsMade.fetch_add(1, std::memory_order_relaxed);
  if (allocationsLeft.load(std::memory_order_relaxed) < 0) {
    return false;
  }
  if (allocationsLeft.fetch_sub(1, std::memory_order_relaxed) != 0) {
    return false;
  }
  failed.store(true, std::memory_order_relaxed);
  return true;
}
}  // namespace

// The replacements pair malloc with free themselves; the compiler cannot see that.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
  if (!failsNow(size)) {
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
      return p;
    }
  }
  throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return failsNow(size) ? nullptr : std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace velto::simulation {
namespace {

TEST(EpanetRunnerAllocationFailure, RunFailsWithItsReasonAndTheNextRunWorks) {
  VELTO_REQUIRE_SHARED_NETWORKS();
  // Three analyses on threads of their own, so that the threads' start and work are reached too.
  const EpanetRunner runner(3);
  const EpanetResultImport imported =
      runner.importInp(QString::fromStdString(velto::test::sharedNetwork("Net1.inp").string()));
  ASSERT_TRUE(imported.status.success) << imported.status.message.toStdString();
  EpanetRunRequest request;
  request.network = imported.network;
  WaterQualitySolverOptions age;
  age.analysis_type = WaterQualityAnalysisType::WaterAge;
  WaterQualitySolverOptions chlorine;
  chlorine.analysis_type = WaterQualityAnalysisType::Chemical;
  chlorine.chemical_name = QStringLiteral("Chlorine");
  WaterQualitySolverOptions trace;
  trace.analysis_type = WaterQualityAnalysisType::SourceTrace;
  trace.source_trace_node_uuid = imported.network.nodes_reservoirs.first().uuid;
  request.quality_runs = {age, chlorine, trace};

  const long before = allocationsMade.load();
  const EpanetResultRun reference = runner.run(request);
  const long perRun = allocationsMade.load() - before;
  ASSERT_EQ(reference.state, EpanetRunState::Succeeded) << reference.status.message.toStdString();
  ASSERT_GT(perRun, 0);

  int failedRuns = 0;
  for (long at = 0; at < perRun; ++at) {
    SCOPED_TRACE("allocation " + std::to_string(at) + " of " + std::to_string(perRun));
    failed = false;
    allocationsLeft = at;
    const EpanetResultRun result = runner.run(request);
    allocationsLeft = -1;
    if (!failed) {
      continue;  // the run took fewer of them this time
    }
    if (result.state == EpanetRunState::Failed) {
      ++failedRuns;
      EXPECT_FALSE(result.status.success);
      EXPECT_FALSE(result.status.message.isEmpty());
      EXPECT_FALSE(result.report_text.isEmpty());
      for (const EpanetQualityResult& quality : result.quality_results) {
        EXPECT_NE(quality.state, EpanetRunState::Pending);
        EXPECT_NE(quality.state, EpanetRunState::Running);
      }
    } else {
      EXPECT_EQ(result.report_text, reference.report_text);
    }
    const EpanetResultRun again = runner.run(request);
    EXPECT_EQ(again.state, EpanetRunState::Succeeded) << again.status.message.toStdString();
    EXPECT_EQ(again.report_text, reference.report_text);
  }
  EXPECT_GT(failedRuns, 0);
}

}  // namespace
}  // namespace velto::simulation
